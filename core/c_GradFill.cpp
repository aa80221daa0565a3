// Two-colour shading of cells and thread ribbons.
#include "core/c_GradFill.h"

#include <cmath>
#include <optional>

#include "core/b_Colors.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

// round(v) \ round(scale), or nothing when it does not fit a pixel coordinate.
std::optional<int32_t> ToPixel(double v, float scale) {
    // A scale that makes the division raise a RuntimeError gives no value instead of an exception,
    // so a fill with unusable coordinates is skipped and drawing goes on.
    try {
        const int64_t p = IntDiv(v, scale);
        if (p < INT32_MIN || p > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(p);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// NaN compares false with both bounds, so the finite test has to catch it before the cast. In the
// default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::optional<int32_t> RoundPixel(double v) {
    if (!std::isfinite(v) || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(std::nearbyint(v));
}

// Entry 0 is only a filler and never draws. GradTableBuild keeps both vectors at GradCount + 1
// elements, so an n accepted here can index either one without a further check.
bool EntryUsable(int16_t n) { return GradCount > 0 && n >= 1 && n <= GradCount; }

} // namespace

void ColorSplitRGB(uint16_t& red, uint16_t& green, uint16_t& blue, Color& color) {
    color = TranslateColor(color);
    // The shift puts the channel in the high byte, so 255 becomes 65280 and still fits 16 bits.
    red = static_cast<uint16_t>(color.Red() << 8);
    green = static_cast<uint16_t>(color.Green() << 8);
    blue = static_cast<uint16_t>(color.Blue() << 8);
}

void GradTableBuild(int16_t n, Color c1, Color c2) {
    if (n < 0) return;
    GradCount = n;
    if (n == 0) {
        // One zero pair stays behind, so GradTableGet(0, k) remains valid on an emptied table.
        GradColors.assign(1, {Color(0), Color(0)});
        GradVertexColors.assign(1, {GradVertexColor{}, GradVertexColor{}});
        GradTriangle = GRADIENT_TRIANGLE{0, 1, 2};
        return;
    }
    c1 = TranslateColor(c1);
    c2 = TranslateColor(c2);
    const int b1 = ColorComponent(3, c1.Red(), c1.Green(), c1.Blue());
    const int b2 = ColorComponent(3, c2.Red(), c2.Green(), c2.Blue());
    // Brightness 120 against 110 differs by 10, so c1 is moved; a difference of exactly 16 leaves
    // both colours alone. c2 is never changed.
    if (std::abs(b1 - b2) < 16) c1 = ColorBlend(c1, ContrastColor(c1), 3, 1);
    // Resizing both grows and cuts: building 5 after 3 leaves entry 4 as a zero pair that counts
    // as usable, and building 2 after 5 drops entries 3 to 5. Entries should therefore be built in
    // ascending order.
    GradColors.resize(static_cast<size_t>(n) + 1, {Color(0), Color(0)});
    GradVertexColors.resize(static_cast<size_t>(n) + 1, {GradVertexColor{}, GradVertexColor{}});
    auto& pair = GradColors[static_cast<size_t>(n)];
    auto& vc = GradVertexColors[static_cast<size_t>(n)];
    pair[0] = c1;
    pair[1] = c2;
    ColorSplitRGB(vc[0].Red, vc[0].Green, vc[0].Blue, pair[0]);
    ColorSplitRGB(vc[1].Red, vc[1].Green, vc[1].Blue, pair[1]);
}

Color GradTableGet(int16_t n, int16_t k) {
    if (n < 0 || static_cast<size_t>(n) >= GradColors.size() || k < 0 || k > 1)
        RaiseError(ErrSubscript, "gradient table index out of range");
    return GradColors[static_cast<size_t>(n)][static_cast<size_t>(k)];
}

// Note the parameter order: colour B comes before colour A. Each call overwrites the shared
// GradVertex, and a point index out of range draws nothing.
void GradFillTriangle(Dc& dc, const std::vector<QPoint>& points, int i0, int i1, int i2,
                      const GradVertexColor& colorB, const GradVertexColor& colorA) {
    const int n = static_cast<int>(points.size());
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) return;
    const auto set = [&](TRIVERTEX& v, const QPoint& p, const GradVertexColor& c) {
        v.x = p.x();
        v.y = p.y();
        v.Red = c.Red;
        v.Green = c.Green;
        v.Blue = c.Blue;
        v.Alpha = 0;
    };
    set(GradVertex[0], points[static_cast<size_t>(i0)], colorA);
    set(GradVertex[1], points[static_cast<size_t>(i1)], colorB);
    set(GradVertex[2], points[static_cast<size_t>(i2)], colorB);
    GradientFill(dc, GradVertex.data(), 3, &GradTriangle, 1, GRADIENT_FILL_TRIANGLE);
}

void GradFillRect(DrawSurface& target, float x1, float y1, float x2, float y2, int16_t n,
                  int16_t direction) {
    if (!EntryUsable(n)) return;
    if (direction != 1 && direction != 2) return;
    const auto left = ToPixel(x1, TwipsPerPixelX), top = ToPixel(y1, TwipsPerPixelY);
    const auto right = ToPixel(x2, TwipsPerPixelX), bottom = ToPixel(y2, TwipsPerPixelY);
    // The far edges grow by one pixel below, which would overflow at INT32_MAX.
    if (!left || !top || !right || !bottom || *right == INT32_MAX || *bottom == INT32_MAX) return;
    // Corners run clockwise from the top left. GDI fills leave out the right and bottom edges, so
    // the extra pixel brings them in: a right edge at pixel 10 puts the corner at 11.
    const std::vector<QPoint> p{QPoint(*left, *top), QPoint(*right + 1, *top),
                                QPoint(*right + 1, *bottom + 1), QPoint(*left, *bottom + 1)};
    const GradVertexColor& a = GradVertexColors[static_cast<size_t>(n)][0];
    const GradVertexColor& b = GradVertexColors[static_cast<size_t>(n)][1];
    Dc& dc = target.hDC();
    if (direction == 1) {
        // Both triangles give the shared diagonal 0-2 colour a at each end, so the halves join
        // evenly and only corners 1 and 3 take b.
        GradFillTriangle(dc, p, 1, 2, 0, a, b);
        GradFillTriangle(dc, p, 3, 0, 2, a, b);
    } else {
        GradFillTriangle(dc, p, 0, 3, 1, a, b);
        GradFillTriangle(dc, p, 2, 1, 3, a, b);
    }
}

void GradFillShape(DrawSurface& target, float x1, float y1, float x2, float y2, int16_t n,
                   int16_t w, int16_t style) {
    if (!EntryUsable(n)) return;
    if (x2 == x1 && y2 == y1) return;
    const float dx = x2 - x1, dy = y2 - y1;
    const auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
    float a, b;
    if (dy == 0.0f) {
        a = w * sign(dx);
        b = 0.0f;
    } else if (dx == 0.0f) {
        a = 0.0f;
        b = w * sign(dy);
    } else {
        // (a, b) has length w and points along the segment. With dx = -300, dy = 400 and w = 5 the
        // cosine is 0.6 and the sine 0.8, giving (-3, 4) and a sideways offset of (4, 3).
        const float t = std::atan(std::fabs(dy / dx));
        a = w * std::fabs(std::cos(t)) * sign(dx);
        b = w * std::fabs(std::sin(t)) * sign(dy);
    }
    // The side across the segment: (b, -a).
    const double ox = b, oy = -a;
    // Running the same segment from its other end flips r, so P and Q trade colours. Left to right
    // gives r = 0, and a vertical segment with y1 < y2 gives 1.
    const int r = dx == 0.0f ? (y1 < y2 ? 1 : 0) : (x2 < x1 ? 1 : 0);
    const GradVertexColor& P = GradVertexColors[static_cast<size_t>(n)][static_cast<size_t>(r)];
    const GradVertexColor& Q = GradVertexColors[static_cast<size_t>(n)][static_cast<size_t>(1 - r)];

    // The position moves before the pixel conversion, so it changes even when the conversion fails
    // or the style is unknown.
    target.SetCurrentX(x2);
    target.SetCurrentY(y2);
    const auto p1x = ToPixel(x1, TwipsPerPixelX), p1y = ToPixel(y1, TwipsPerPixelY);
    const auto p2x = ToPixel(x2, TwipsPerPixelX), p2y = ToPixel(y2, TwipsPerPixelY);
    if (!p1x || !p1y || !p2x || !p2y) return;
    // The sum is taken in 64 bits because two 32-bit coordinates can overflow.
    const int32_t mx = static_cast<int32_t>((static_cast<int64_t>(*p1x) + *p2x) / 2);
    const int32_t my = static_cast<int32_t>((static_cast<int64_t>(*p1y) + *p2y) / 2);
    bool ok = true;
    // Moves a point k offsets sideways: (100, 50) with offset (4, 3) gives (104, 53) for k = 1. A
    // failure returns a dummy point and clears ok, which must be tested before any triangle is
    // drawn.
    const auto at = [&](int32_t px, int32_t py, double k) {
        const auto qx = RoundPixel(px + k * ox), qy = RoundPixel(py + k * oy);
        if (!qx || !qy) {
            ok = false;
            return QPoint();
        }
        return QPoint(*qx, *qy);
    };
    Dc& dc = target.hDC();
    switch (style) {
    case 1: {
        const std::vector<QPoint> pt{at(*p1x, *p1y, 1), at(*p1x, *p1y, -1), at(*p2x, *p2y, 1),
                                     at(*p2x, *p2y, -1)};
        if (!ok) return;
        // Points 0 and 3 are each P in one triangle and Q in the other, so the shading runs in
        // opposite directions along their shared edge.
        GradFillTriangle(dc, pt, 0, 2, 3, Q, P);
        GradFillTriangle(dc, pt, 3, 1, 0, Q, P);
        break;
    }
    case 2: {
        const std::vector<QPoint> pt{QPoint(*p1x, *p1y), QPoint(*p2x, *p2y), at(mx, my, 1), at(mx, my, -1)};
        if (!ok) return;
        // Both tips are Q and the wide middle is P.
        GradFillTriangle(dc, pt, 0, 2, 3, P, Q);
        GradFillTriangle(dc, pt, 1, 2, 3, P, Q);
        break;
    }
    case 3: {
        // The ends are 0.8 of the middle's width: w = 10 gives 8 pixels either side there. Each
        // half takes three triangles. Point 3 is P throughout, while points 1, 4 and 6 change
        // colour between triangles, so the argument order of each call matters.
        const std::vector<QPoint> pt{at(*p1x, *p1y, 0.8), QPoint(*p1x, *p1y), at(*p1x, *p1y, -0.8),
                                     at(mx, my, 1),       at(mx, my, -1),     at(*p2x, *p2y, 0.8),
                                     QPoint(*p2x, *p2y), at(*p2x, *p2y, -0.8)};
        if (!ok) return;
        GradFillTriangle(dc, pt, 1, 0, 3, P, Q);
        GradFillTriangle(dc, pt, 2, 1, 4, P, Q);
        GradFillTriangle(dc, pt, 3, 4, 1, Q, P);
        GradFillTriangle(dc, pt, 6, 3, 5, P, Q);
        GradFillTriangle(dc, pt, 6, 7, 4, Q, P);
        GradFillTriangle(dc, pt, 4, 3, 6, P, Q);
        break;
    }
    default:
        break;
    }
}

} // namespace tme
