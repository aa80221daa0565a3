#pragma once
// Picture effects on picture boxes: rotation, tint ramps and shape cuts,
// skews and brightness, masked blends and edge shading, shading and
// brightening tables, perspective views, bevelled edges, greyscale ramps,
// cross-fades, tone adjustments, four-corner gradients, the charm outline
// and smoothing passes and the depth shading of charm text.
//
// Every operation that changes pixels reads the whole image once into a
// pixel array (b_Bitmaps.h), works in memory and writes the array back once
// at its end, then makes the image the box's picture; an error raised on the
// way (RuntimeError) therefore leaves the picture as it was. New picture
// sizes are computed in 64 bits and refused (ErrOverflow) beyond the 16-bit
// pixel sizes that pixel arrays take, before anything is allocated.
//
// The lookup tables below are module state, built on first use and kept
// until their parameters change (one thread only).
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "render/b_Bitmaps.h"

class QImage;

namespace tme {

class DrawSurface;
struct PixelMaskGrid;

// ---------------------------------------------------------------------------
// Rotation, tint ramps and shape cuts

// Turns the box's image a quarter turn (clockwise or counter-clockwise); the
// box's width and height are exchanged.
void PictureRotate90(DrawSurface& box, bool clockwise);

// Turns the image by the angle (degrees, positive counter-clockwise on
// screen) into its bounding box; pixels that fall outside the turned image
// take the background pixel value (blue in the low byte). The sampling
// position advances by single-precision additions, so results depend on it
// at the last bit. A bounding box beyond 32767 pixels is ErrOverflow.
void PictureRotatePixels(DrawSurface& box, float angle, uint32_t background);

// Recolours the image by brightness into one of six tone ramps: 1 black to
// red to white, 2 black to blue to white, 3 warm, 4 brownish, 5 and 6 rose
// monochromes of the luma. Any other mode leaves the pixels as they are.
void PictureTintRamp(DrawSurface& box, int16_t mode);

// Keeps the part of the image inside a shape and paints the rest white:
// 1 ellipse, 2 rounded rectangle, 3 rectangle with fully rounded ends,
// 4 diamond; any other kind whitens the whole picture.
void PictureShapeCut(DrawSurface& box, int16_t kind);

// ---------------------------------------------------------------------------
// Skew and brightness

// Shears the image sideways: the box is widened by height x tan(|angle|)
// (the new strip painted with the background colour) and each row is moved
// right, the top row furthest for a positive angle ("/"), the bottom row
// for zero or negative ("\"). Pixels left behind take the background.
void PictureSkewHorizontal(DrawSurface& box, float angle, Color background);
// The same downwards: the box grows in height and the columns move down,
// the leftmost furthest for a positive angle, the rightmost otherwise.
void PictureSkewVertical(DrawSurface& box, float angle, Color background);
// Red, green and blue of every pixel times the factor, rounded half to
// even; results outside 0..255 are limited to it.
void PictureScaleBrightness(DrawSurface& box, float factor);

// ---------------------------------------------------------------------------
// Blend and edge-shading tables

// The table of the current blend mode: BlendTable[i][j] = i x f + j x (1 - f)
// rounded, f the mode's weight (modes 1..21); BlendTableMode the mode it
// holds (0: none yet).
inline std::array<std::array<uint8_t, 256>, 256> BlendTable{};
inline int16_t BlendTableMode = 0;

// The weight f of a blend mode 1..21 (ErrSubscript for any other).
float BlendModeWeight(int16_t mode);
// Makes BlendTable hold the mode's table (nothing to do when it does). A
// mode outside 1..21 is ErrSubscript and keeps the table.
void BlendTableBuild(int16_t mode);

// Blends the source into the target where the mask (the target's size) is
// black: target pixel (tx, ty) pairs with source pixel (tx + offsetX,
// ty + offsetY), both 1-based; pairs outside either picture are skipped.
// The source counts with the mode's weight. A mask smaller than the target
// is ErrSubscript.
void PictureBlendMasked(const DrawSurface& source, const DrawSurface& mask, DrawSurface& target,
                        int16_t offsetX, int16_t offsetY, int16_t mode);

// The tables of edge shading.
struct EdgeTableStateValue {
    int16_t ProductBuilt = 0;   // -1 once EdgeProductTable is built
    int32_t W = 0;              // box size the profiles are built for
    int32_t H = 0;
    int16_t Softness1 = 0;      // softness + 1 the dome is built for
};
// [weight][value] = floor(value x weight / 255).
inline std::array<std::array<uint8_t, 256>, 256> EdgeProductTable{};
// Index 1..W (1..H): the box column (row) scaled to 1..255; index 0 unused.
inline std::vector<int16_t> EdgeColumnProfile;
inline std::vector<int16_t> EdgeRowProfile;
// [a][b], a and b 1..255: 255 in the middle, 0 outside the inscribed ellipse.
inline std::array<std::array<uint8_t, 256>, 256> EdgeDomeTable{};
inline EdgeTableStateValue EdgeTableState;

// Makes the edge tables fit the box size (pixels, 1 or more) and the
// softness (0 widest full-weight middle .. 2 none). A size below 1 or a
// softness outside 0..2 is ErrSubscript and changes nothing.
void EdgeTableBuild(int32_t w, int32_t h, int16_t softness);

// Shades the target towards the source where the mask is black, by the
// dome weight of the target pixel's place (x0 + tx, y0 + ty) in a box of
// w x h pixels: the target shows in the middle, the source on and outside
// the inscribed ellipse. Pairs and skipping as PictureBlendMasked; a place
// outside the box is ErrSubscript and writes nothing.
void PictureShadeEdges(const DrawSurface& source, const DrawSurface& mask, DrawSurface& target,
                       int16_t offsetX, int16_t offsetY, int32_t w, int32_t h, int32_t x0, int32_t y0,
                       int16_t softness);

// ---------------------------------------------------------------------------
// Image type

// The file extension (lower case, no dot) of picture data by its first
// bytes: "bmp", "gif", "jpg", "png" or "tif" (little-endian only); empty
// when none matches.
std::string ImageTypeFromHeader(const std::string& data);

// ---------------------------------------------------------------------------
// Shading and brightening tables

// [value][step] = value x (0.5 + step / 192), steps 0..95 (half to full
// brightness); built by ShadeTableBuild(true), freed by (false).
inline std::vector<std::array<uint8_t, 96>> ShadeTable;
inline bool ShadeTableBuilt = false;
void ShadeTableBuild(bool build);

// Darkens the picture line by line, from half brightness on the first line
// to nearly full on the last: rows from the top when vertical, else columns
// from the left; reverse starts at the other end.
void PictureShadeGradient(DrawSurface& box, bool vertical, bool reverse);

// value -> min(value + 32, 255).
inline std::array<uint8_t, 256> BrightenTable{};
inline bool BrightenTableBuilt = false;
// The pixels the last brightening with keep saved: columns X1..X2 and rows
// Y1..Y2 (one-based, as clipped), row after row.
struct BrightenBackupValue {
    int32_t X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;
    std::vector<uint32_t> Pixels;
    bool Covers(int32_t x, int32_t y) const { return x >= X1 && x <= X2 && y >= Y1 && y <= Y2; }
    uint32_t& At(int32_t x, int32_t y) {
        return Pixels[static_cast<size_t>(y - Y1) * static_cast<size_t>(X2 - X1 + 1) + static_cast<size_t>(x - X1)];
    }
};
inline BrightenBackupValue BrightenBackup;

// brighten true: brightens the pixels of the rectangle x1..x2, y1..y2
// (pixels, one-based; its first column and row are left out) whose mask
// byte is 0, mask column 0 and row 0 governing pixel (x1 + 1, y1 + 1); with
// keep the whole rectangle is saved first. brighten false: puts the saved
// pixels back. The rectangle is clipped to the picture and to the mask.
// Ends quietly, writing nothing, when the mask is empty, the saved pixels
// do not cover the rectangle, or the picture cannot be read.
void PictureBrighten(DrawSurface& box, const PixelMaskGrid& mask, bool brighten, int16_t x1, int16_t y1,
                     int16_t x2, int16_t y2, bool keep);

// ---------------------------------------------------------------------------
// Perspective views

// The destination takes a view of the source lying on a plane tilted away
// from the viewer: kinds 1..5 put the far edge at the top (vertical) or the
// left, 6..10 mirrored at the bottom or right; 1 and 10 tilt most. Wave
// kind 1..3 then curls it (0: flat) by half the pattern's width (vertical)
// or height in pixels. Another kind is ErrInvalidArgument.
void PicturePerspective(DrawSurface& source, DrawSurface& dest, bool vertical, int16_t kind, int16_t wave);

// The destination takes the source's size and the background colour, and
// each column (rows when rowFlag) of the source squeezed about its middle to
// a scale: shape 0 from the given scale on the first line walked (the
// first, or the last with direction 1) growing to nearly full on the last;
// shape 1 narrow ends and a full middle, -1 full ends and a narrow middle.
void PictureTaper(DrawSurface& source, DrawSurface& dest, float scale, bool rowFlag, int16_t direction,
                  Color background, int16_t shape);

// The destination takes the source with its columns (vertical) or rows
// shifted along a sine of amplitude pixels: kind 1 one period, 2 one and a
// half, 3 one arch of twice the amplitude; a non-zero mirror shifts the
// other way. It is larger by twice the amplitude and black where nothing
// falls. Another kind is ErrInvalidArgument.
void PictureWave(DrawSurface& source, DrawSurface& dest, int16_t amplitude, bool vertical, int16_t mirror,
                 int16_t kind);

// ---------------------------------------------------------------------------
// Bevelled edges

// Shades a band of width + 1 one-pixel outlines along the upper-left rim of
// a shape, darkest outside: black in the first picture, the eight shades of
// the colour (60 % .. 95 % of its luma) in the second. Shapes (x, y, third,
// fourth in twips): 1 upper-left half circle about (x, y) of radius third;
// 2 left edge at x from y to fourth; 3 top edge at y from x to third; 4 a
// top-left corner from (third, y) to (x, y) to (x, fourth). Other shapes
// change nothing. The skin's shades are put back before it returns.
void PictureBevelFrame(DrawSurface& first, DrawSurface& second, int16_t shape, Color colour, int16_t width,
                       float x, float y, float third, float fourth);

// ---------------------------------------------------------------------------
// Greyscale and tint ramps

// Six ramps of 256 colours (blue, green, red, 0) by grey level: ramp t
// (1 sepia, 2 red, 3 green, 4 blue, 5 violet, 6 yellow) at entries
// (t - 1) x 256 .. (t - 1) x 256 + 255.
inline std::vector<RGBQUAD> GreyTintTable;
inline bool GreyTintTableBuilt = false;
void GreyTintTableBuild();

// The destination's picture becomes the grey picture (8 bits with a grey
// colour table) of the source's picture (its image when it keeps none),
// recoloured by ramp tint 1..6; tint 0, or one without a ramp, leaves it
// grey. A picture the library cannot convert is ErrInvalidArgument.
void PictureToGreyscale(const DrawSurface& source, DrawSurface& dest, int16_t tint);

// ---------------------------------------------------------------------------
// Cross-fade frames

// Writes the mix of two picture files (the first with the weight 0..1, the
// second with 1 - weight) as a third: pictures of different sizes are
// centred on the larger size, black where neither reaches. A file that
// cannot be loaded is ErrFileNotFound and nothing is written; the format of
// the output follows its name (PictureSaveAny).
void PictureCrossFade(const std::string& firstFile, const std::string& secondFile, const std::string& outputFile,
                      float weight);

// ---------------------------------------------------------------------------
// Tone adjustments and colour count

// Darkens the target through the grey rings of the mask (the same size or
// larger): where the mask's red byte is 255 the pixel stays; elsewhere its
// luma is scaled by level / 255 of that grey when the grey is one of the
// band set's levels (1: 128..224 step 16, 2: 120..240 step 12, 3: 128..240
// step 8, other: 1..254), by 0 when it is not; the chroma is kept. A mask
// smaller than the target is ErrSubscript.
void PictureScaleLuma(DrawSurface& target, const DrawSurface& mask, int16_t bandSet);
// The same scaling done in place on the part of a 32-bit colour view that a
// mask (a 32-bit colour picture) laid at (x0, y0) covers, clipped to the
// view; the covered pixels the mask leaves (255) are only made opaque, as a
// copy through a picture and back makes them. False (nothing done) for
// pictures of another format.
bool PictureScaleLumaOnto(QImage& view, int32_t x0, int32_t y0, const QImage& mask, int16_t bandSet);

// Such a mask as it is kept for laying it again: its size and, row by row,
// the runs of the pixels whose red byte is below 255 with those levels.
struct LumaLevelRuns {
    struct Run {
        int32_t Y = 0;
        int32_t X = 0;
        int32_t Len = 0;
        uint32_t Offset = 0;   // into Levels
    };
    std::vector<Run> Runs;        // by row, then by column
    std::vector<uint8_t> Levels;
    int32_t Width = 0;
    int32_t Height = 0;
    bool Valid = false;           // made of a 32-bit colour picture
    // Given when the runs are made, never again (0: none): what is worked
    // out from the runs is known by it, which a later picture's runs made
    // at the same address do not have. The runs are not changed once made.
    uint64_t Id = 0;

    size_t Bytes() const { return Runs.size() * sizeof(Run) + Levels.size(); }
};
// The runs of a 32-bit colour mask; not Valid for a picture of another format.
LumaLevelRuns LumaLevelRunsOf(const QImage& mask);
// A new id for runs just made (1, 2, 3, ... in the program's run).
uint64_t NewRunsId();
// PictureScaleLumaOnto with the mask's runs: the same pixels; only those of
// the view's rows rowFrom .. rowTo - 1.
bool PictureScaleLumaRunsOnto(QImage& view, int32_t x0, int32_t y0, const LumaLevelRuns& runs, int16_t bandSet,
                              int32_t rowFrom = INT32_MIN, int32_t rowTo = INT32_MAX);

// Multiplies the saturation of every pixel (hue and lightness kept; 1 or
// more counts as 1).
void PictureScaleSaturation(DrawSurface& picture, float factor);

// Stretches each colour channel between two cut levels: lowPercent of the
// pixels fall at or below the low cut, highPercent above the high cut. A
// cut that would pass level 255 or 0 is ErrSubscript, a level that does not
// fit a byte ErrOverflow; the picture then stays as it was.
void PictureAutoLevels(DrawSurface& picture, int16_t lowPercent, int16_t highPercent);

// The number of distinct colours of the picture.
int32_t PictureCountColors(const DrawSurface& picture);

// ---------------------------------------------------------------------------
// Picture blending

// Blends the source (at least the target's size) into the target pixel for
// pixel through BlendTable[target][source] of the mode, and writes the
// result into output (the target when output is null on entry; output is
// then set to it). A smaller source is ErrSubscript.
void PictureBlend(DrawSurface& target, const DrawSurface& source, int16_t mode, DrawSurface*& output);

// Blends the source, repeated as a tile, into the rectangle of the target
// from (x0, y0) (zero-based) of width x height pixels (0: up to the right
// or bottom edge) where the mask is black; source pixel ((x + offsetX) mod
// Ws, (y + offsetY) mod Hs) pairs with target pixel (x, y). A rectangle that
// is empty or leaves the target or the mask, or a negative tile position,
// is ErrSubscript and changes nothing.
void PictureBlendArea(const DrawSurface& mask, DrawSurface& target, const DrawSurface& source, int16_t mode,
                      int16_t x0, int16_t y0, int16_t width, int16_t height, int16_t offsetX, int16_t offsetY);

// ---------------------------------------------------------------------------
// Four-corner gradients

// The pixel value of a colour (red into bits 16-23, blue into 0-7).
uint32_t ColorToQuad(Color c);

// The pixels of the last GradientPixelsBuild: w x h, zero-based (column,
// row), emptied after each PictureGradientApply.
inline PixelArray GradientPixels;

// Fills GradientPixels with the bilinear mix of the corner colours c1 top
// left, c2 top right, c3 bottom left, c4 bottom right. A side of 1 takes
// the left (top) colours; a side below 1 is ErrSubscript.
void GradientPixelsBuild(Color c1, Color c2, Color c3, Color c4, int16_t w, int16_t h);

// Fills the picture box with the gradient, resized to width x height pixels
// (0: its current width or height).
void PictureGradientApply(DrawSurface& picture, Color c1, Color c2, Color c3, Color c4, int16_t width,
                          int16_t height);

// ---------------------------------------------------------------------------
// Charm outline and smoothing passes

// The smoothing pass: walks every 3 x 3 window of the mask (black 0 where
// the charm is) in a serpentine over rows 1..H-3, removes the centre of a
// convex 2 x 2 corner (mask white, picture black) and fills a concave
// corner's three pixels diagonally (mask black, picture colours taken from
// the outer neighbours). Both pictures are at least 3 x 3 pixels and the
// mask covers the picture, else ErrSubscript.
void PictureEdgeCodes(DrawSurface& mask, DrawSurface& picture);

// [i][j] = (i - j)^2 while a grey fill runs (one element otherwise).
inline std::vector<int32_t> SquareDiffTable(1, 0);

// The RGB distance of two pixel values; SquareDiffTable must be built
// (ErrSubscript otherwise).
float PixelDistance(uint32_t p, uint32_t q);

// The outline pass. mode bits 0-1: 0 nothing, 1 blacken the picture along
// borders between mask colours, 2 fill the region grid from the mask's low
// bytes only, 3 fill it and blacken along its borders; bits 2-3: inside
// fill 4 white, 8 grey (0xD0D0D0, when more than 220 from the left
// neighbour as already rewritten) or white. The grid is indexed (column,
// row) from (cx0, cy0) for the picture's pixel (0, 0) and must cover the
// picture (ErrSubscript). The picture is written back unless the mode is 2.
void PictureColorDistancePass(const DrawSurface& mask, DrawSurface& picture, Array2D<uint8_t>& regionGrid,
                              int16_t mode, int16_t cx0, int16_t cy0);

// ---------------------------------------------------------------------------
// Depth shading of charm text

// Colours each black pixel of a black-on-white text picture by its depth in
// the strokes (the largest radius 1..40 whose disc around it holds no white
// pixel and stays inside the picture) through colour ramp scheme 0..7
// (grey, red, orange, green, blue, cyan, yellow, violet; other: black);
// every other pixel takes the key colour. The depth map is kept in
// FolderTemp's "Greyscale.tmp": with reuse and a sound stored map, it is
// used instead (the picture takes its size). The floating message shows
// the progress while the map is computed. The scratch box is not needed
// (discs are the offsets with i^2 + j^2 <= r^2) and is left as it is.
void CharmTextEffect(DrawSurface& textPicture, DrawSurface& scratchPicture, int16_t scheme, Color keyColour,
                     bool reuse);

// The last progress figure CharmTextEffect showed (percent).
inline int16_t CharmTextProgress = 0;

} // namespace tme
