#pragma once
// The drawing of an object's charm elements (the vector description of a
// charm, button, shape or text object), tile by tile:
//   - the pass (b_CharmTiles.cpp): the tile plan, the object's pixel mask,
//     the two tile buffers (a mask, white with the covered pixels black, and
//     a colour picture, black with the covered pixels in colour), the walk of
//     the elements with their set-up, and the finishing of every tile
//     (smoothing, outline, transparency, composition, shadow);
//   - the kinds: circles, boxes, lines, flood fills, pens and ellipses
//     (b_CharmElements.cpp), text boxes and labels (b_CharmText.cpp),
//     pictures (b_CharmPictures.cpp).
// Every element is drawn into both buffers; the finishing lays the mask over
// the view with AND and the colour picture with OR.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QImage>

#include "platform/Color.h"

namespace tme {

class c_Object;
class DrawSurface;
struct CharmElement;
struct OverlayFrame;

// What one drawing of an object's elements shares among its tiles and
// elements.
struct CharmPass {
    c_Object* Obj = nullptr;
    OverlayFrame* Frame = nullptr;
    DrawSurface* Canvas = nullptr;
    DrawSurface* Mask = nullptr;     // tile mask: white, covered pixels black
    DrawSurface* Colors = nullptr;   // tile colour picture: black, covered pixels in colour

    // The current tile: indexes into TilesX / TilesY, size and drawing
    // origin (the object's centre from the tile's top-left corner), twips.
    size_t TileX = 1;
    size_t TileY = 1;
    float TileW = 0.0f;
    float TileH = 0.0f;
    float OriginX = 0.0f;
    float OriginY = 0.0f;
    float MmUnit = 0.0f;        // twips per millimetre
    int16_t BevelWidth = 1;     // pixels, 1..7
    std::array<int16_t, 2> SavedWidth{1, 1};   // line width of the mask [0] and colour picture [1]
    std::array<int16_t, 2> SavedStyle{0, 0};

    // The current element.
    float Unit = 0.0f;                 // twips per element unit
    std::array<Color, 4> C{};          // mask ink, element colour, outline colour, line colour
    bool SecondBase = false;           // coloured with the object's second base colour
    std::array<float, 4> P{};          // drawing coordinates in the tile, twips

    // Kept across the elements of one drawing.
    int16_t TextBackIndex = 0;         // text settings: 0 transparent text, else background colour index
    float TextTop = 0.0f;              // text settings: top offset of the first line, element units
    int16_t TextResolution = 1;        // 2: the last text box drew at double resolution
    float TopOffset = 0.0f;            // pixels of the text picture where the first line starts
    int16_t Transparency = 0;          // of the last picture element: 0..7
    int16_t Shadow = 0;                // of the last picture element: 0..3
    // False once an element drew something that must be looked at again on
    // the next drawing (a picture that was not found): the finished tile is
    // then not kept.
    bool Keepable = true;
    bool PictureDrawn = false;         // a picture element was drawn (it sets the object's PicDpi)
};

// The element's length unit, colours and coordinates.
void CharmElementSetUp(CharmPass& pass, const CharmElement& e);
// Kinds 1 to 10.
void CharmShapeDraw(CharmPass& pass, const CharmElement& e);
// Kinds 11 and 12 (text box, default text), 14 (text settings), 50 to 60
// (labels).
void CharmTextBoxDraw(CharmPass& pass, const CharmElement& e);
void CharmTextSettings(CharmPass& pass, const CharmElement& e);
void CharmLabelDraw(CharmPass& pass, const CharmElement& e);
// Kind 13.
void CharmPictureDraw(CharmPass& pass, const CharmElement& e);
// Appends to out what names the files a picture element reads (the
// picture, its mask picture, its canvas texture): each path found with its
// size, times of change and file number. False when one of them changed in
// the last two seconds (its times cannot tell a change right after).
bool CharmPictureFilesStamp(const c_Object& o, const CharmElement& e, std::string& out);

// While one lives (the drawing of a view, which lays many charms, often of
// the same picture files), each picture file the charms name is looked for,
// asked about and read once: the charms drawn meanwhile see the files as
// they were when the first of them asked. Scopes nest; the last to go
// forgets what was asked.
class CharmFilesScope {
public:
    CharmFilesScope();
    ~CharmFilesScope();
    CharmFilesScope(const CharmFilesScope&) = delete;
    CharmFilesScope& operator=(const CharmFilesScope&) = delete;
};

// What the alike elements of one drawing of a view share while a
// CharmFilesScope lives, each under a key of everything its pixels are made
// of: the two pictures a picture element lays into the tile buffers (made
// of the same picture with the same zoom, mirrors, colour style and shape)
// and the text pictures of text boxes and labels (the same words in the same
// font and size, in any colours). The elements that find theirs here lay it and
// leave the work pictures as making it would have left them.
struct CharmLaid {
    QImage Source;            // the charm's picture they were made of (held: its cache key names these pixels)
    QImage Mask;              // white, the picture's opaque pixels black
    QImage Colours;           // black where the picture is transparent
    int32_t SourceW = 0;      // the work picture's size as the source left it
    int32_t SourceH = 0;
    bool Zoomed = false;      // the zoom stretched the work picture
    bool Clipped = false;     // the picture was cut to a shape
    bool KeyedStyle = false;  // a colour style put the transparent pixels of the picture back
};
struct CharmTextDrawn {
    QImage Picture;           // the text picture after the drawing
    uint32_t Ink = 0;         // the value of its glyph pixels
    uint32_t Back = 0;        // and of every other pixel
    float EndX = 0.0f;        // where the drawing left the current position
    float EndY = 0.0f;
    bool Bold = false;        // and the font
    bool Italic = false;
    bool Underline = false;
};
struct CharmShared {
    std::unordered_map<std::string, CharmLaid> Laid;
    std::unordered_map<std::string, CharmTextDrawn> Texts;
    size_t Bytes = 0;
    // Whether pictures of so many more bytes may still be kept (at most
    // 64 MB in all).
    bool Room(size_t more) const { return Bytes + more <= (size_t(64) << 20); }
    void Clear() {
        Laid.clear();
        Texts.clear();
        Bytes = 0;
    }
};
// The shared pictures of the drawing under way; null outside a
// CharmFilesScope or with CharmShareOn off (every element makes its own, as
// a check).
inline bool CharmShareOn = true;
CharmShared* CharmSharedNow();
// The elements that laid what an alike element made: pictures, texts.
inline uint64_t CharmSharedPictureUses = 0;
inline uint64_t CharmSharedTextUses = 0;

// Lays the object's text out in the text picture from the top offset
// (twips): words wrapped at the picture's width, the inline codes "/b",
// "/i" and "/u" switching bold, italic and underline, field keys expanded
// through the library link; stops once a word lands on a line at or below
// the picture's bottom.
void CharmTextLayout(DrawSurface& picture, const std::string& text, int16_t windowSlot, float top);

// The font family the drawing uses for a requested name: the name itself
// when the system has it, else "Liberation Sans" for "Arial" and
// "Liberation Serif" for "Times New Roman" when those exist, else the name
// (the font system then chooses its own substitute).
std::string CharmFontFamily(const std::string& name);

// The picture effects the charm drawing uses (b_CharmEffects.cpp), under the
// names the drawing gives them.
struct PixelMaskGrid;
// Shades the upper-left rim of a figure in both tile buffers (shape 1 the
// upper-left half of a circle, 2 a left edge, 3 a top edge, 4 both).
void CharmBevelFrame(DrawSurface& mask, DrawSurface& colors, int16_t shape, Color colour, int16_t width, float x,
                     float y, float third, float fourth);
// destination := the source in greys (mode 0) or greys through ramp 1..6.
void CharmToGreyscale(DrawSurface& source, DrawSurface& destination, int16_t mode);
// The picture sized w x h pixels and filled with the four-corner gradient.
void CharmGradientApply(DrawSurface& picture, Color c0, Color c1, Color c2, Color c3, int16_t w, int16_t h);
// destination := picture x f + overlay x (1 - f), f of the blend mode.
void CharmBlend(DrawSurface& picture, DrawSurface& overlay, int16_t mode, DrawSurface& destination);
// The texture, repeated, blended into the colour picture where the mask is
// black inside the rectangle.
void CharmBlendArea(DrawSurface& mask, DrawSurface& colors, DrawSurface& texture, int16_t mode, int16_t x, int16_t y,
                    int16_t w, int16_t h, int16_t offsetX, int16_t offsetY);
// The smoothing of staircase edges in both tile buffers.
void CharmEdgeCodes(DrawSurface& mask, DrawSurface& colors);
// The outline pass (and, with mode bit 2, the covered pixels recorded in the
// object's pixel mask at the tile's start).
void CharmColorDistancePass(DrawSurface& mask, DrawSurface& colors, PixelMaskGrid& pixelMask, int16_t mode,
                            int32_t startX, int32_t startY);
// The same pass with the tile's covered pixels handed back (w x h bytes, row
// by row, in covered) instead of recorded; CharmPixelMaskRecord records them
// into the object's pixel mask at the tile's start. Mode 2 (the covered
// pixels alone) reads them straight from the mask's rows while
// CharmCoveredDirect is on (off: through the pass's pixel arrays, as a
// check).
inline bool CharmCoveredDirect = true;
void CharmColorDistancePass(DrawSurface& mask, DrawSurface& colors, std::vector<uint8_t>& covered, int16_t mode);
void CharmPixelMaskRecord(PixelMaskGrid& pixelMask, const std::vector<uint8_t>& covered, int32_t w, int32_t h,
                          int32_t startX, int32_t startY);
// The view pixels under the tile blended into the colour picture where the
// mask is black (transparency 1..3).
void CharmBlendMasked(DrawSurface& view, DrawSurface& mask, DrawSurface& colors, int16_t x0, int16_t y0, int16_t mode);
// The colour picture faded towards the view near the edges of the whole
// drawing (edge masks 0..2).
void CharmShadeEdges(DrawSurface& view, DrawSurface& mask, DrawSurface& colors, int16_t x0, int16_t y0, int32_t w,
                     int32_t h, int32_t startX, int32_t startY, int16_t softness);
// Scales the luma of the target's pixels under the greys of the shade
// picture (level 1..3).
void CharmScaleLuma(DrawSurface& target, const DrawSurface& shade, int16_t level);

} // namespace tme
