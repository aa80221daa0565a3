#pragma once
// Shared workings of the drawing layer (platform/Gdi*.cpp only): pixel access
// by surface kind, the raster operations, span painting with pen and brush,
// and coverage masks from which figures are painted once per pixel.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include <QImage>

#include "platform/Gdi.h"

namespace tme::gdi {

enum class Kind { Colour, Mono, Indexed, Other };

Kind KindOf(const QImage& image);

// Device values: a colour surface holds 0x00RRGGBB, a monochrome one 0xFFFFFF
// for bit 1 and 0 for bit 0; an indexed one reads as the colour of its table
// entry and stores the nearest entry.
uint32_t ReadPixel(const QImage& image, int x, int y);
void WritePixel(QImage& image, int x, int y, uint32_t value);
void ReadRow(const QImage& image, int x, int y, int n, uint32_t* out);
void WriteRow(QImage& image, int x, int y, int n, const uint32_t* values);

// Device value of a colour on the surface (monochrome: the nearer of black
// and white).
uint32_t DeviceValue(const QImage& image, Color color);
inline uint32_t Rgb24(Color c) {
    return (static_cast<uint32_t>(c.Red()) << 16) | (static_cast<uint32_t>(c.Green()) << 8) |
           c.Blue();
}
inline Color ColorOfRgb24(uint32_t v) {
    return RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
               static_cast<uint8_t>(v));
}

// Binary raster operation (R2_*) of pen and destination, on 24 bits.
inline uint32_t Rop2(int mode, uint32_t pen, uint32_t dst) {
    const unsigned t = static_cast<unsigned>(mode - 1) & 15u;
    uint32_t r = 0;
    if (t & 1u) r |= ~pen & ~dst;
    if (t & 2u) r |= ~pen & dst;
    if (t & 4u) r |= pen & ~dst;
    if (t & 8u) r |= pen & dst;
    return r & 0xFFFFFFu;
}

// Ternary raster operation (the code's index byte) of pattern, source and
// destination, on 24 bits.
inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        const uint32_t pp = (i & 4) ? p : ~p;
        const uint32_t ss = (i & 2) ? s : ~s;
        const uint32_t dd = (i & 1) ? d : ~d;
        r |= pp & ss & dd;
    }
    return r & 0xFFFFFFu;
}
inline bool RopUsesSource(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
inline bool RopUsesPattern(uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }
inline bool RopUsesDest(uint8_t code) { return ((code >> 1) & 0x55) != (code & 0x55); }

// True where the hatch pattern (8 x 8, aligned to the brush origin) is set.
bool HatchBit(int hatch, int x, int y);

// The pattern value of the brush at a pixel (hatch gaps in the background
// colour), for raster operations that use the pattern.
uint32_t PatternValue(const Dc& dc, const Brush& brush, int x, int y);

// Pixels x0..x1-1 of a colour surface's row mixed with the value by the
// mode (no clipping).
inline void MixColourRun(uint32_t* p, int x0, int x1, uint32_t value, int rop2) {
    const uint32_t v = value & 0xFFFFFFu;
    switch (rop2) {
    case R2_COPYPEN: std::fill(p + x0, p + x1, v | 0xFF000000u); return;
    case R2_XORPEN:
        for (int x = x0; x < x1; ++x) p[x] ^= v;
        return;
    case R2_NOT:
        for (int x = x0; x < x1; ++x) p[x] ^= 0xFFFFFFu;
        return;
    default:
        for (int x = x0; x < x1; ++x) p[x] = Rop2(rop2, v, p[x] & 0xFFFFFFu) | 0xFF000000u;
        return;
    }
}

// Tells the context's widget that its surface changed.
void Changed(Dc& dc);

// Paints pixels x0..x1-1 of row y with the value mixed by the mode (clipped).
void PaintSpan(Dc& dc, int y, int x0, int x1, uint32_t value, int rop2);
// Paints the span with the brush mixed by the mode (hatch gaps in the
// background colour when the background mode is OPAQUE).
void PaintBrushSpan(Dc& dc, const Brush& brush, int y, int x0, int x1, int rop2);
// One pixel in the pen value, mixed by the mode (clipped).
void PaintPixel(Dc& dc, int x, int y, uint32_t value, int rop2);

// Dash pattern of a pen style: alternating on and off lengths, empty for solid.
const std::vector<int>& DashPattern(int style);
// True when the pen draws with its style (a 1-pixel pen of a dashed style).
bool PenIsStyled(const Pen& pen);
inline int PenWidth(const Pen& pen) { return pen.width < 1 ? 1 : pen.width; }

// An inclusive box of pixels.
struct ClipBox {
    int64_t x0, y0, x1, y1;
    bool Holds(int64_t x, int64_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Number of pixels of a line from (x0, y0) to (x1, y1), with or without the
// last one.
inline int64_t LineLength(int x0, int y0, int x1, int y1, bool includeLast) {
    const int64_t dx = std::abs(static_cast<int64_t>(x1) - x0), dy = std::abs(static_cast<int64_t>(y1) - y0);
    return (dx > dy ? dx : dy) + (includeLast ? 1 : 0);
}

// The pixels of that line in order, f(x, y, i) with i counted from the first
// pixel; with a box, only the pixels inside it, and no more steps than the box
// is long (a line of any length costs what shows of it).
template <typename F>
void LinePixels(int x0, int y0, int x1, int y1, bool includeLast, F&& f, const ClipBox* clip = nullptr) {
    const int64_t dx = std::abs(static_cast<int64_t>(x1) - x0), dy = std::abs(static_cast<int64_t>(y1) - y0);
    const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int64_t i0 = 0, i1 = major + (includeLast ? 1 : 0) - 1;
    if (clip != nullptr) {
        // The steps whose major coordinate lies in the box.
        const int64_t m0 = xMajor ? x0 : y0, s = xMajor ? sx : sy;
        const int64_t lo = xMajor ? clip->x0 : clip->y0, hi = xMajor ? clip->x1 : clip->y1;
        i0 = std::max(i0, s > 0 ? lo - m0 : m0 - hi);
        i1 = std::min(i1, s > 0 ? hi - m0 : m0 - lo);
    }
    if (i0 > i1) return;
    // Minor steps taken before pixel i: floor((2 i minor + major - 1) / (2 major)).
    // Skipping to i0 needs 128 bits; the error term afterwards stays within a
    // few times major of zero, which 64 bits hold.
    int64_t n = 0;
    int64_t err = 2 * minor - major;
    if (i0 != 0 && major != 0) {
        const __int128 skipped = static_cast<__int128>(2) * i0 * minor;
        n = static_cast<int64_t>((skipped + major - 1) / (static_cast<__int128>(2) * major));
        err = static_cast<int64_t>(static_cast<__int128>(2) * minor - major + skipped -
                                   static_cast<__int128>(2) * major * n);
    }
    const int64_t twoMajor = 2 * major, twoMinor = 2 * minor;
    for (int64_t i = i0; i <= i1; ++i) {
        const int64_t px = xMajor ? x0 + sx * i : x0 + sx * n;
        const int64_t py = xMajor ? y0 + sy * n : y0 + sy * i;
        if (clip == nullptr || clip->Holds(px, py)) f(static_cast<int>(px), static_cast<int>(py), i);
        if (err > 0) {
            ++n;
            err -= twoMajor;
        }
        err += twoMinor;
    }
}

// A coverage mask: which pixels a figure paints and with what.
constexpr uint8_t kNone = 0, kFill = 1, kPen = 2, kGap = 3;

struct Coverage {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<uint8_t> cells;
    // Per row, the cells written so far lie in columns first..second-1
    // (counted from x0); every cell outside is kNone.
    std::vector<std::pair<int, int>> written;

    void Reset(int left, int top, int width, int height);
    bool Inside(int x, int y) const { return x >= x0 && y >= y0 && x < x0 + w && y < y0 + h; }
    uint8_t Get(int x, int y) const { return Inside(x, y) ? cells[Index(x, y)] : kNone; }
    void Set(int x, int y, uint8_t v) {
        if (!Inside(x, y)) return;
        cells[Index(x, y)] = v;
        Wrote(y - y0, x - x0, x - x0 + 1);
    }
    // Notes cells from..to-1 of row k (from y0) as written.
    void Wrote(int k, int from, int to) {
        auto& span = written[static_cast<size_t>(k)];
        span.first = std::min(span.first, from);
        span.second = std::max(span.second, to);
    }
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y - y0) * static_cast<size_t>(w) + static_cast<size_t>(x - x0);
    }
};

// Row spans (inclusive x ranges) of a filled shape; first > second is empty.
using Spans = std::vector<std::pair<int, int>>;

// The rows a figure is worked out for (the rest cannot show), so that a
// figure of any size costs no more than the surface it lands on.
struct RowWindow {
    int from = -(1 << 20);
    int to = 1 << 20;
};
// The surface's rows with reach rows to spare on either side.
RowWindow SurfaceRows(const Dc& dc, int reach);

// Spans of the ellipse in (l, t)-(r, b), one per row from *top on (rows
// inside the window only).
Spans EllipseSpans(int l, int t, int r, int b, int* top, RowWindow rows = {});
// Spans of the rectangle with rounded corners (corner ellipse ew x eh).
Spans RoundRectSpans(int l, int t, int r, int b, int ew, int eh, int* top, RowWindow rows = {});
// Spans of a polygon by fill mode; rows from *top on.
std::vector<Spans> PolygonSpans(const QPoint* points, int count, int fillMode, int* top,
                                RowWindow rows = {});

// Coverage of spans (rows from top) with margin pixels on each side; with a
// surface given, only the part that can reach the surface is kept.
void CoverageFromSpans(Coverage& cov, int top, const Spans& spans, int margin,
                       const Dc* clipTo = nullptr);
// Marks the outline of the filled cells for the pen: its width across the
// edge (centred, or inside for PS_INSIDEFRAME).
void CoverageOutline(Coverage& cov, const Pen& pen);
// A pen pixel of width w (a disc) centred on (x, y).
void CoverageDot(Coverage& cov, int x, int y, int width, uint8_t value);
// The line in the pen (styled for a 1-pixel dashed pen: gaps as kGap; the
// dash phase runs on in *phase when given).
void CoverageLine(Coverage& cov, int x0, int y0, int x1, int y1, const Pen& pen,
                  bool includeLast, int* phase);
// Paints the coverage: fills with the brush, pen pixels with the pen colour,
// gaps with the background colour in OPAQUE mode.
void PaintCoverage(Dc& dc, const Coverage& cov, const Pen& pen, const Brush& brush);

// The arc family by angles (radians, counter-clockwise, 0 to the right) on
// the ellipse in (l, t)-(r, b): kind 0 arc, 1 pie, 2 chord; equal angles
// (after reduction) draw the whole ellipse. Used by Arc, Pie, Chord and a
// picture box's Circle.
enum class ArcKind { Arc, Pie, Chord };
bool ArcByAngles(Dc& dc, int l, int t, int r, int b, double start, double end, ArcKind kind,
                 bool fullWhenEqual);

} // namespace tme::gdi
