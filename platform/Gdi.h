#pragma once
// The program's Windows-style drawing layer: device contexts over QImage
// surfaces and the graphics operations the program makes on them, with exact
// pixels and no antialiasing.
//
// Surfaces
// --------
// A device context (`Dc`) is a bitmap (a QImage it does not own) plus the
// drawing state GDI keeps with a context: pen, brush, font, text and
// background colours, background mode, mix mode (ROP2), stretch mode,
// polygon fill mode and the current position. Bitmaps come in three kinds:
//   - colour: QImage::Format_RGB32 (also ARGB32; alpha is kept opaque);
//   - monochrome: QImage::Format_Mono, bit 1 white, bit 0 black (what
//     CreateBitmap(w, h, 1, 1) makes);
//   - 8-bit with a colour table: QImage::Format_Indexed8, the stand-in for a
//     DIB section (SetDIBColorTable / GetDIBColorTable). Drawing into one
//     stores the nearest colour of its table.
// Colours are tme::Color (0x00BBGGRR); pixels are QRgb and meet colours only
// through ColorToQRgb / ColorFromQRgb.
//
// Coordinates are device pixels. Filled figures (Rectangle, Ellipse,
// RoundRect, Pie, Chord, Polygon interiors, regions) leave out their right and
// bottom edge; LineTo leaves out the last pixel. Every figure touches each
// pixel once, so a figure drawn twice with R2_XORPEN or R2_NOT restores the
// surface.
//
// Copies between kinds follow GDI: colour to monochrome gives 1 where the
// source pixel equals the source context's background colour and 0
// elsewhere; monochrome to colour gives the destination context's background
// colour for 1 and its text colour for 0.
//
// All operations return false (or 0) when the context has no bitmap; nothing
// here throws.
#include <cstdint>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>

#include "platform/Color.h"

class QWidget;

namespace tme {

// ---------------------------------------------------------------------------
// Constants (values as GDI defines them)

// Ternary raster operations of BitBlt, StretchBlt and PatBlt. Any of the 256
// codes works; these are the named ones.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t SRCINVERT = 0x00660046;
constexpr uint32_t SRCERASE = 0x00440328;
constexpr uint32_t NOTSRCCOPY = 0x00330008;
constexpr uint32_t NOTSRCERASE = 0x001100A6;
constexpr uint32_t MERGECOPY = 0x00C000CA;
constexpr uint32_t MERGEPAINT = 0x00BB0226;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t PATPAINT = 0x00FB0A09;
constexpr uint32_t PATINVERT = 0x005A0049;
constexpr uint32_t DSTINVERT = 0x00550009;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

// Binary raster operations (mix modes); the same numbers as a picture box's
// DrawMode.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Stretch modes.
constexpr int BLACKONWHITE = 1;   // AND of the source pixels that meet on one target pixel
constexpr int WHITEONBLACK = 2;   // OR of them
constexpr int COLORONCOLOR = 3;   // nearest source pixel
constexpr int HALFTONE = 4;       // area average

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Pen styles (the same numbers as a picture box's DrawStyle).
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// Brush styles and hatches.
constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;
constexpr int BS_HATCHED = 2;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;   // downward: top-left to bottom-right
constexpr int HS_BDIAGONAL = 3;   // upward: bottom-left to top-right
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Flood fill kinds.
constexpr int FLOODFILLBORDER = 0;
constexpr int FLOODFILLSURFACE = 1;

// Gradient fill modes.
constexpr uint32_t GRADIENT_FILL_RECT_H = 0;
constexpr uint32_t GRADIENT_FILL_RECT_V = 1;
constexpr uint32_t GRADIENT_FILL_TRIANGLE = 2;

// GetPixel / SetPixel outside the surface.
constexpr Color CLR_INVALID = Color(0xFFFFFFFFu);

// System colour indexes (GetSysColor); a colour 0x800000nn names system
// colour nn (TranslateColor).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;

// ---------------------------------------------------------------------------
// Records

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A colour-table entry: blue, green, red, reserved (memory order).
struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};

inline RGBQUAD QuadFromColor(Color c) {
    RGBQUAD q;
    q.rgbBlue = c.Blue();
    q.rgbGreen = c.Green();
    q.rgbRed = c.Red();
    q.rgbReserved = 0;
    return q;
}

// A vertex of GradientFill: position in pixels, channels as 16-bit values
// (the channel in the high byte).
struct TRIVERTEX {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t Red = 0;
    uint16_t Green = 0;
    uint16_t Blue = 0;
    uint16_t Alpha = 0;
};

struct GRADIENT_TRIANGLE {
    uint32_t Vertex1 = 0;
    uint32_t Vertex2 = 0;
    uint32_t Vertex3 = 0;
};

struct GRADIENT_RECT {
    uint32_t UpperLeft = 0;
    uint32_t LowerRight = 0;
};

// A pen: style PS_*, width in pixels (0 counts as 1), colour.
struct Pen {
    int style = PS_SOLID;
    int width = 1;
    Color color{0};
};

// A brush: style BS_*, hatch HS_* (for BS_HATCHED), colour.
struct Brush {
    int style = BS_SOLID;
    int hatch = HS_HORIZONTAL;
    Color color{0xFFFFFF};
};

inline Pen CreatePen(int style, int width, Color color) { return Pen{style, width, color}; }
inline Brush CreateSolidBrush(Color color) { return Brush{BS_SOLID, HS_HORIZONTAL, color}; }
inline Brush CreateHatchBrush(int hatch, Color color) { return Brush{BS_HATCHED, hatch, color}; }
inline Brush NullBrush() { return Brush{BS_NULL, HS_HORIZONTAL, Color(0)}; }

// ---------------------------------------------------------------------------
// Device contexts

struct Dc {
    QImage* bitmap = nullptr;          // the surface drawn on (not owned)
    QWidget* widget = nullptr;         // repainted after each change, when set
    Pen pen;                           // black, solid, 1 pixel
    Brush brush;                       // white, solid
    QFont font;
    Color bkColor{0xFFFFFF};
    Color textColor{0};
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    QPoint position;                   // current position (MoveToEx / LineTo)
    QPoint brushOrigin;                // hatch alignment

    bool HasBitmap() const { return bitmap != nullptr && !bitmap->isNull(); }
    int Width() const { return HasBitmap() ? bitmap->width() : 0; }
    int Height() const { return HasBitmap() ? bitmap->height() : 0; }
    bool IsMono() const;
};

// A memory device context with a bitmap of its own (CreateCompatibleDC with
// a bitmap selected). The default is GDI's: a 1 x 1 monochrome bitmap.
class MemoryDc : public Dc {
public:
    MemoryDc();
    // A colour (RGB32) or monochrome bitmap of w x h pixels, all black.
    MemoryDc(int w, int h, bool monochrome = false);
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    QImage own;
};

// Selection of drawing objects; each returns the object it replaced.
Pen SelectObject(Dc& dc, const Pen& pen);
Brush SelectObject(Dc& dc, const Brush& brush);
QFont SelectObject(Dc& dc, const QFont& font);
QImage* SelectObject(Dc& dc, QImage* bitmap);

// Context state; each returns the previous value (SetStretchBltMode returns 0
// for an unknown mode and keeps the old one).
int SetROP2(Dc& dc, int mode);
int GetROP2(const Dc& dc);
int SetBkMode(Dc& dc, int mode);
Color SetBkColor(Dc& dc, Color color);
Color SetTextColor(Dc& dc, Color color);
int SetStretchBltMode(Dc& dc, int mode);
int GetStretchBltMode(const Dc& dc);
int SetPolyFillMode(Dc& dc, int mode);
QPoint SetBrushOrgEx(Dc& dc, int x, int y);

// ---------------------------------------------------------------------------
// Bitmaps

// A w x h bitmap: 1 bit per pixel gives a monochrome bitmap, 32 a colour one,
// 8 an indexed one with a grey table; all pixels 0 (black).
QImage CreateBitmap(int w, int h, int planes, int bitsPerPixel);
// A bitmap of the kind of the context's bitmap (monochrome for a monochrome
// context, else colour), all black.
QImage CreateCompatibleBitmap(const Dc& dc, int w, int h);
// An 8-bit bitmap with the given colour table (up to 256 entries).
QImage CreateDIBSection8(int w, int h, const std::vector<RGBQUAD>& table);

// Colour table of an 8-bit (or 1-bit) bitmap: entries start..start+count-1
// (those that exist). Returns the number of entries read or written; 0 for a
// bitmap without a table.
int GetDIBColorTable(const QImage& bitmap, int start, int count, RGBQUAD* entries);
int SetDIBColorTable(QImage& bitmap, int start, int count, const RGBQUAD* entries);

// 32-bit device-independent copies: rows of `width` values (bits 0-7 blue,
// 8-15 green, 16-23 red, 24-31 zero). height > 0: bottom-up rows; height < 0:
// top-down rows. Scan lines start..start+count-1 (counted from the bottom for
// bottom-up, from the top for top-down) are copied; parts outside the bitmap
// read as 0 and are not written. Returns the number of scan lines copied.
int GetDIBits(const QImage& bitmap, int startScan, int scanCount, uint32_t* bits, int width,
              int height);
int SetDIBits(QImage& bitmap, int startScan, int scanCount, const uint32_t* bits, int width,
              int height);

// ---------------------------------------------------------------------------
// Block copies

// Copies a w x h block of the source at (xs, ys) to (x, y) with the raster
// operation. Source and destination may be the same surface, overlapping in
// any direction: the whole source is read first. The block is clipped to both
// surfaces; pixels whose source lies outside the source surface stay as they
// were. A raster operation that does not use the source needs no source
// context (pass nullptr).
bool BitBlt(Dc& dst, int x, int y, int w, int h, const Dc* src, int xs, int ys, uint32_t rop);
bool BitBlt(Dc& dst, int x, int y, int w, int h, const Dc& src, int xs, int ys, uint32_t rop);
// The w x h block at (0, 0) of a 32-bit colour picture onto (0, 0) of
// another (both RGB32, both at least that large, two pictures), pixel by
// pixel by the key colour (compared on its 24 colour bits): with keyPixels
// false every pixel but the key colour's is copied, with keyPixels true
// only those; the other pixels stay. False, with nothing drawn, for any
// other pictures.
bool KeyColorCopy(Dc& dst, const Dc& src, int w, int h, Color key, bool keyPixels);
// The mask laid with SRCAND, then the colour picture with SRCPAINT, both from
// (xs, ys): the same pixels as the two copies, in one pass where it can.
void BitBltMaskThenPaint(Dc& dst, int x, int y, int w, int h, const Dc& mask, const Dc& colours, int xs, int ys);
// The same with the mask read from (mxs, mys) and the colours from (cxs, cys)
// (the two may be one picture).
void BitBltMaskThenPaint(Dc& dst, int x, int y, int w, int h, const Dc& mask, int mxs, int mys, const Dc& colours,
                         int cxs, int cys);
// Asks the processor to fetch the rows of a block of the surface (cut to it)
// into its cache ahead of a copy onto it; changes nothing.
void BlockPrefetch(const Dc& dc, int x, int y, int w, int h);
// A raster operation of pattern (the brush) and destination only.
bool PatBlt(Dc& dst, int x, int y, int w, int h, uint32_t rop);
// Copies the source rectangle onto the destination rectangle, scaled by the
// destination's stretch mode; a negative width or height (on one side only)
// mirrors. Same-size copies are BitBlt.
bool StretchBlt(Dc& dst, int x, int y, int w, int h, const Dc& src, int xs, int ys, int ws,
                int hs, uint32_t rop);
// Whether StretchBlt's area average (HALFTONE) of a colour picture onto
// another sums straight from flat tables of its weights (on by default;
// off takes the general way of every mode, as a check: the same pixels).
inline bool StretchBltDirect = true;
// A halftone copy of a colour picture onto a colour picture whose targets
// all read inside the source sums the source straight from its rows (on by
// default); off, it takes the walk every stretch takes. The pixels are the
// same.
inline bool HalftoneRowsOn = true;
// A dashed or dotted line one pixel wide along a row or a column of a
// colour surface is mixed straight into its rows (on by default); off, it
// is worked out in a mask as every other figure. The pixels are the same.
inline bool StyledStraightLinesOn = true;

// StretchBltRows sums the middle of a target's run of whole source pixels
// plainly and weights it once (on by default); off, every source pixel is
// weighted alone. The pixels are the same.
inline bool HalftoneRowsMiddleOn = true;
// StretchBltRows divides its sums by a product with a fixed-point reciprocal
// of the weight where that is exact (on by default); off, it divides by a
// floating reciprocal put right by steps. The pixels are the same.
inline bool HalftoneRowsQuotientOn = true;

// A picture given by its distinct rows: row y (0 .. Height - 1) is
// Rows[RowOf[y]], each row Width pixels of 0x00RRGGBB (the top byte as a
// 32-bit picture keeps it).
struct RowPicture {
    int Width = 0, Height = 0;
    std::vector<std::vector<uint32_t>> Rows;
    std::vector<int32_t> RowOf;
    // Whether every row is named and Width long.
    bool Valid() const;
    // The picture itself (32-bit RGB).
    QImage Image() const;
};
// StretchBlt(dst, x, y, w, h, picture, 0, 0, Width, Height, SRCCOPY) of the
// whole of such a picture onto a 32-bit colour picture in the HALFTONE
// stretch mode: the same pixels, with each distinct row summed across once
// (a row that many rows repeat costs one). False, with nothing written, when
// the copy is not of that kind (another mode or picture, a mirror, no size,
// rows that are not Valid).
bool StretchBltRows(Dc& dst, int x, int y, int w, int h, const RowPicture& src);

// ---------------------------------------------------------------------------
// Pixels, lines and figures

Color SetPixel(Dc& dc, int x, int y, Color color);     // the colour set, or CLR_INVALID
Color GetPixel(const Dc& dc, int x, int y);            // CLR_INVALID outside

bool MoveToEx(Dc& dc, int x, int y, QPoint* previous = nullptr);
// A line in the pen from the current position to (x, y), last pixel left out;
// (x, y) becomes the current position.
bool LineTo(Dc& dc, int x, int y);
bool Polyline(Dc& dc, const QPoint* points, int count);
bool Polyline(Dc& dc, const std::vector<QPoint>& points);

// Outlined with the pen, filled with the brush, inside (l, t)-(r, b) with the
// right and bottom edge left out (a null pen makes the figure one pixel
// smaller each way, as in GDI).
bool Rectangle(Dc& dc, int l, int t, int r, int b);
bool Ellipse(Dc& dc, int l, int t, int r, int b);
bool RoundRect(Dc& dc, int l, int t, int r, int b, int ellipseWidth, int ellipseHeight);
// Closed polygon: outline through all points, interior by the polygon fill
// mode (pixels on the left and top edges in, on the right and bottom out).
bool Polygon(Dc& dc, const QPoint* points, int count);
bool Polygon(Dc& dc, const std::vector<QPoint>& points);
// Elliptic arcs of the ellipse in (l, t)-(r, b), counter-clockwise from the
// ray through (xs, ys) to the ray through (xe, ye); equal rays give the whole
// ellipse. Arc draws the curve, Pie the closed sector, Chord the closed
// segment.
bool Arc(Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
bool Pie(Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
bool Chord(Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);

// ---------------------------------------------------------------------------
// Fills

// The rectangle (right and bottom left out) in the brush, mixed by copy.
bool FillRect(Dc& dc, const RECT& rect, const Brush& brush);
// Border fill: from (x, y) every 4-connected pixel that is not the colour;
// surface fill: every 4-connected pixel that is the colour. Painted with the
// brush. False when the start lies outside or does not qualify.
bool ExtFloodFill(Dc& dc, int x, int y, Color color, int kind);
bool FloodFill(Dc& dc, int x, int y, Color border);
// Shaded triangles (GRADIENT_FILL_TRIANGLE, colours interpolated between the
// vertices) or rectangles (GRADIENT_FILL_RECT_H / _V, from the upper-left to
// the lower-right vertex). The mix mode does not apply.
bool GradientFill(Dc& dc, const TRIVERTEX* vertices, uint32_t vertexCount,
                  const GRADIENT_TRIANGLE* triangles, uint32_t count, uint32_t mode);
bool GradientFill(Dc& dc, const TRIVERTEX* vertices, uint32_t vertexCount,
                  const GRADIENT_RECT* rects, uint32_t count, uint32_t mode);

// ---------------------------------------------------------------------------
// Text

// A font as the program asks for it: family, size in points, styles; never
// antialiased. Its pixel size follows TwipsPerPixelY (points x 20 twips).
QFont MakeFont(const std::string& family, double points, bool bold = false, bool italic = false,
               bool underline = false, bool strikeOut = false);
// Text (Windows-1252) in the text colour with the top of its cell at y; in
// OPAQUE mode the cell is first filled with the background colour. The mix
// mode does not apply to text.
bool TextOut(Dc& dc, int x, int y, const std::string& text);
// Width and height of one line of text in the context's font.
QSize GetTextExtentPoint32(const Dc& dc, const std::string& text);

// ---------------------------------------------------------------------------
// Rectangles and system colours

bool IntersectRect(RECT& result, const RECT& a, const RECT& b);
bool IsRectEmpty(const RECT& rect);
// A system colour from the application's palette (fixed classic values when
// there is no application).
Color GetSysColor(int index);
// A colour 0x800000nn becomes system colour nn; any other keeps its low 24 bits.
Color TranslateColor(Color color);

} // namespace tme
