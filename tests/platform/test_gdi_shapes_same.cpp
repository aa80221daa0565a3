// The drawing layer's lines and figures against the straightforward mask
// painter they are measured by: many random figures of every kind, pen and
// raster operation, drawn both ways on the same busy surface, must leave the
// very same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>

#include "platform/Gdi.h"
#include "platform/Gdi_Internal.h"

namespace before {

using namespace tme;
using namespace tme::gdi;

constexpr double kTwoPi = 6.283185307179586476925286766559;

inline double Reduce(double a) {
    double r = std::fmod(a, kTwoPi);
    if (r < 0) r += kTwoPi;
    return r;
}

// A plain mask: a fresh zeroed vector, every access bounds-checked.
struct Mask {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<uint8_t> cells;

    void Reset(int left, int top, int width, int height) {
        x0 = left;
        y0 = top;
        w = std::max(width, 0);
        h = std::max(height, 0);
        cells.assign(static_cast<size_t>(w) * static_cast<size_t>(h), kNone);
    }
    bool Inside(int x, int y) const { return x >= x0 && y >= y0 && x < x0 + w && y < y0 + h; }
    uint8_t Get(int x, int y) const { return Inside(x, y) ? cells[Index(x, y)] : kNone; }
    void Set(int x, int y, uint8_t v) {
        if (Inside(x, y)) cells[Index(x, y)] = v;
    }
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y - y0) * static_cast<size_t>(w) + static_cast<size_t>(x - x0);
    }
};

// The pixels of a line in order, the error terms kept in 128 bits.
template <typename F>
void OldLinePixels(int x0, int y0, int x1, int y1, bool includeLast, F&& f, const ClipBox* clip = nullptr) {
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
    int64_t n = major == 0 ? 0
                           : static_cast<int64_t>((static_cast<__int128>(2) * i0 * minor + major - 1) /
                                                  (static_cast<__int128>(2) * major));
    __int128 err = static_cast<__int128>(2) * minor - major + static_cast<__int128>(2) * i0 * minor -
                   static_cast<__int128>(2) * major * n;
    for (int64_t i = i0; i <= i1; ++i) {
        const int64_t px = xMajor ? x0 + sx * i : x0 + sx * n;
        const int64_t py = xMajor ? y0 + sy * n : y0 + sy * i;
        if (clip == nullptr || clip->Holds(px, py)) f(static_cast<int>(px), static_cast<int>(py), i);
        if (err > 0) {
            ++n;
            err -= static_cast<__int128>(2) * major;
        }
        err += static_cast<__int128>(2) * minor;
    }
}


void OldFromSpans(Mask& cov, int top, const Spans& spans, int margin, const Dc* clipTo) {
    int xmin = 0, xmax = -1;
    bool any = false;
    for (const auto& s : spans) {
        if (s.first > s.second) continue;
        if (!any) {
            xmin = s.first;
            xmax = s.second;
            any = true;
        } else {
            xmin = std::min(xmin, s.first);
            xmax = std::max(xmax, s.second);
        }
    }
    if (!any) {
        cov.Reset(0, 0, 0, 0);
        return;
    }
    int x0 = xmin - margin, y0 = top - margin;
    int x1 = xmax + margin, y1 = top + static_cast<int>(spans.size()) - 1 + margin;
    if (clipTo != nullptr) {
        // Cells beyond this reach cannot touch the surface; the edge the cut
        // makes lies outside it.
        const int reach = 2 * margin + 1;
        x0 = std::max(x0, -reach);
        y0 = std::max(y0, -reach);
        x1 = std::min(x1, clipTo->Width() - 1 + reach);
        y1 = std::min(y1, clipTo->Height() - 1 + reach);
        if (x1 < x0 || y1 < y0) {
            cov.Reset(0, 0, 0, 0);
            return;
        }
    }
    cov.Reset(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    for (size_t k = 0; k < spans.size(); ++k) {
        const int y = top + static_cast<int>(k);
        if (y < y0 || y > y1) continue;
        const auto& s = spans[k];
        for (int x = std::max(s.first, x0); x <= std::min(s.second, x1); ++x) cov.Set(x, y, kFill);
    }
}

void OldDot(Mask& cov, int x, int y, int width, uint8_t value) {
    if (width <= 1) {
        cov.Set(x, y, value);
        return;
    }
    const double off = (width - 1) / 2.0;
    const double r2 = (width / 2.0) * (width / 2.0) + 1e-9;
    const int base = (width - 1) / 2;
    for (int j = 0; j < width; ++j)
        for (int i = 0; i < width; ++i) {
            const double dx = i - off, dy = j - off;
            if (dx * dx + dy * dy <= r2) cov.Set(x - base + i, y - base + j, value);
        }
}

// Cells holding the filled shape whose 4-neighbours are not all in it.
std::vector<std::pair<int, int>> OldBoundary(const Mask& cov) {
    std::vector<std::pair<int, int>> out;
    const auto in = [&](int x, int y) {
        const uint8_t v = cov.Get(x, y);
        return v == kFill || v == kPen;
    };
    for (int y = cov.y0; y < cov.y0 + cov.h; ++y)
        for (int x = cov.x0; x < cov.x0 + cov.w; ++x) {
            if (cov.Get(x, y) != kFill) continue;
            if (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1))
                out.emplace_back(x, y);
        }
    return out;
}

// Gives a 1-pixel styled outline its dashes, walking it by angle about the
// centre (the figures styled this way are convex).
void OldStyleByAngle(Mask& cov, const Pen& pen, double cx, double cy) {
    const std::vector<int>& pattern = DashPattern(pen.style);
    if (pattern.empty()) return;
    std::vector<std::pair<double, std::pair<int, int>>> cells;
    for (int y = cov.y0; y < cov.y0 + cov.h; ++y)
        for (int x = cov.x0; x < cov.x0 + cov.w; ++x)
            if (cov.Get(x, y) == kPen)
                cells.push_back({Reduce(std::atan2(-(y - cy), x - cx)), {x, y}});
    std::sort(cells.begin(), cells.end());
    const int total = std::accumulate(pattern.begin(), pattern.end(), 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        int pos = static_cast<int>(i % static_cast<size_t>(total));
        size_t k = 0;
        while (pos >= pattern[k]) {
            pos -= pattern[k];
            ++k;
        }
        if (k % 2 == 1) cov.Set(cells[i].second.first, cells[i].second.second, kGap);
    }
}

void OldOutline(Mask& cov, const Pen& pen) {
    if (pen.style == PS_NULL) return;
    const int w = PenWidth(pen);
    if (pen.style == PS_INSIDEFRAME && w > 1) {
        for (int layer = 0; layer < w; ++layer) {
            const auto ring = OldBoundary(cov);
            if (ring.empty()) break;
            for (const auto& c : ring) cov.Set(c.first, c.second, kPen);
        }
        return;
    }
    const auto ring = OldBoundary(cov);
    for (const auto& c : ring) OldDot(cov, c.first, c.second, w, kPen);
}

void OldLine(Mask& cov, int x0, int y0, int x1, int y1, const Pen& pen,
                  bool includeLast, int* phase) {
    if (pen.style == PS_NULL) return;
    const int w = PenWidth(pen);
    const ClipBox box{static_cast<int64_t>(cov.x0) - w, static_cast<int64_t>(cov.y0) - w,
                      static_cast<int64_t>(cov.x0) + cov.w - 1 + w, static_cast<int64_t>(cov.y0) + cov.h - 1 + w};
    if (w > 1) {
        OldLinePixels(x0, y0, x1, y1, true, [&](int x, int y, int64_t) { OldDot(cov, x, y, w, kPen); }, &box);
        return;
    }
    const std::vector<int>& pattern = DashPattern(pen.style);
    if (pattern.empty() || !PenIsStyled(pen)) {
        OldLinePixels(x0, y0, x1, y1, includeLast, [&](int x, int y, int64_t) { cov.Set(x, y, kPen); }, &box);
        return;
    }
    const int total = std::accumulate(pattern.begin(), pattern.end(), 0);
    const int64_t base = phase ? *phase : 0;
    OldLinePixels(
        x0, y0, x1, y1, includeLast,
        [&](int x, int y, int64_t i) {
            int pos = static_cast<int>((base + i) % total);
            size_t k = 0;
            while (pos >= pattern[k]) {
                pos -= pattern[k];
                ++k;
            }
            if (k % 2 == 0) cov.Set(x, y, kPen);
            else if (cov.Get(x, y) != kPen) cov.Set(x, y, kGap);
        },
        &box);
    if (phase) *phase = static_cast<int>((base + LineLength(x0, y0, x1, y1, includeLast)) % total);
}

void OldPaint(Dc& dc, const Mask& cov, const Pen& pen, const Brush& brush) {
    if (!dc.HasBitmap() || cov.w <= 0 || cov.h <= 0) return;
    const QImage& im = *dc.bitmap;
    const uint32_t penValue = DeviceValue(im, pen.color);
    const uint32_t backValue = DeviceValue(im, dc.bkColor);
    for (int y = cov.y0; y < cov.y0 + cov.h; ++y) {
        if (y < 0 || y >= im.height()) continue;
        const uint8_t* row = cov.cells.data() + static_cast<size_t>(y - cov.y0) * cov.w;
        int i = 0;
        while (i < cov.w) {
            const uint8_t v = row[i];
            int j = i + 1;
            while (j < cov.w && row[j] == v) ++j;
            const int xa = cov.x0 + i, xb = cov.x0 + j;
            switch (v) {
            case kFill: PaintBrushSpan(dc, brush, y, xa, xb, dc.rop2); break;
            case kPen: PaintSpan(dc, y, xa, xb, penValue, dc.rop2); break;
            case kGap:
                if (dc.bkMode == OPAQUE) PaintSpan(dc, y, xa, xb, backValue, dc.rop2);
                break;
            default: break;
            }
            i = j;
        }
    }
}

bool OldArcByAngles(Dc& dc, int l, int t, int r, int b, double start, double end, ArcKind kind,
                 bool fullWhenEqual) {
    if (!dc.HasBitmap()) return false;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const bool nullPen = dc.pen.style == PS_NULL;
    if (nullPen && kind == ArcKind::Arc) return true;
    if (nullPen) {
        --r;
        --b;
    }
    const int margin = PenWidth(dc.pen) / 2 + 1;
    int top = t;
    const Spans spans = EllipseSpans(l, t, r, b, &top, SurfaceRows(dc, 2 * margin + 1));
    if (spans.empty()) return true;
    Mask cov;
    OldFromSpans(cov, top, spans, margin, &dc);
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    const double s = Reduce(start);
    double span = Reduce(end - start);
    const bool full = span < 1e-12 && fullWhenEqual;
    const auto inRange = [&](int x, int y) {
        if (full) return true;
        if (x == cx && y == cy) return true;
        const double th = Reduce(std::atan2(-(y - cy), x - cx));
        return Reduce(th - s) <= span + 1e-9;
    };

    if (kind == ArcKind::Arc) {
        std::vector<std::pair<int, int>> ring = OldBoundary(cov);
        std::fill(cov.cells.begin(), cov.cells.end(), kNone);
        const int w = PenWidth(dc.pen);
        for (const auto& c : ring)
            if (inRange(c.first, c.second)) OldDot(cov, c.first, c.second, w, kPen);
    } else {
        // The sector (pie) or segment (chord) as the filled shape.
        double ax = 0, ay = 0, bx = 0, by = 0;
        if (kind == ArcKind::Chord && !full) {
            const double ra = std::max((r - l - 1) / 2.0, 0.5), rb = std::max((b - t - 1) / 2.0, 0.5);
            const auto onEllipse = [&](double th, double& px, double& py) {
                const double c = std::cos(th), sn = std::sin(th);
                const double k = 1.0 / std::sqrt(c * c / (ra * ra) + sn * sn / (rb * rb));
                px = k * c;
                py = k * sn;  // y up
            };
            onEllipse(s, ax, ay);
            onEllipse(s + span, bx, by);
        }
        for (int y = cov.y0; y < cov.y0 + cov.h; ++y)
            for (int x = cov.x0; x < cov.x0 + cov.w; ++x) {
                if (cov.Get(x, y) != kFill) continue;
                bool keep;
                if (kind == ArcKind::Pie || full) {
                    keep = inRange(x, y);
                } else {
                    const double px = x - cx, py = -(y - cy);
                    const double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
                    keep = cross <= 1e-9;
                }
                if (!keep) cov.Set(x, y, kNone);
            }
        if (!nullPen) OldOutline(cov, dc.pen);
    }
    if (PenIsStyled(dc.pen)) OldStyleByAngle(cov, dc.pen, cx, cy);
    OldPaint(dc, cov, dc.pen, kind == ArcKind::Arc ? NullBrush() : dc.brush);
    Changed(dc);
    return true;
}

namespace {

// Paints a polyline (closed or open) through the points in the pen.
bool OldPaintLines(Dc& dc, const QPoint* points, int count, bool closed) {
    if (!dc.HasBitmap() || count < 2) return false;
    if (dc.pen.style == PS_NULL) return true;
    const int w = PenWidth(dc.pen);
    int xmin = points[0].x(), xmax = xmin, ymin = points[0].y(), ymax = ymin;
    for (int i = 1; i < count; ++i) {
        xmin = std::min(xmin, points[i].x());
        xmax = std::max(xmax, points[i].x());
        ymin = std::min(ymin, points[i].y());
        ymax = std::max(ymax, points[i].y());
    }
    // Clip the work area to the surface (with room for the pen).
    const int m = w / 2 + 1;
    const int cx0 = std::max(xmin - m, -m), cy0 = std::max(ymin - m, -m);
    const int cx1 = std::min(xmax + m, dc.Width() + m), cy1 = std::min(ymax + m, dc.Height() + m);
    if (cx1 < cx0 || cy1 < cy0) return true;
    Mask cov;
    cov.Reset(cx0, cy0, cx1 - cx0 + 1, cy1 - cy0 + 1);
    int phase = 0;
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const QPoint a = points[i], b = points[(i + 1) % count];
        OldLine(cov, a.x(), a.y(), b.x(), b.y(), dc.pen, false, &phase);
    }
    OldPaint(dc, cov, dc.pen, NullBrush());
    Changed(dc);
    return true;
}

} // namespace

namespace {

// A one-pixel solid line along a row or a column of a colour surface, the
// last pixel left out: the same pixels as the line walk, painted as a run
// (x0, y0 the first pixel, n pixels in the direction dx, dy).
void OldStraightRun(QImage& im, int x0, int y0, int x1, int y1, uint32_t value, int rop2) {
    const int w = im.width(), h = im.height();
    uchar* bits = im.bits();
    const qsizetype stride = im.bytesPerLine();
    const uint32_t v = value & 0xFFFFFFu;
    if (y0 == y1) {
        if (y0 < 0 || y0 >= h) return;
        // Pixels x0 .. x1 - 1 going right, x1 + 1 .. x0 going left.
        int64_t a = x0 < x1 ? x0 : static_cast<int64_t>(x1) + 1;
        int64_t b = x0 < x1 ? static_cast<int64_t>(x1) - 1 : x0;
        a = std::max<int64_t>(a, 0);
        b = std::min<int64_t>(b, w - 1);
        if (a > b) return;
        uint32_t* p = reinterpret_cast<uint32_t*>(bits + stride * y0);
        if (rop2 == R2_COPYPEN) {
            std::fill(p + a, p + b + 1, v | 0xFF000000u);
        } else {
            for (int64_t i = a; i <= b; ++i) p[i] = Rop2(rop2, v, p[i] & 0xFFFFFFu) | 0xFF000000u;
        }
        return;
    }
    if (x0 < 0 || x0 >= w) return;
    int64_t a = y0 < y1 ? y0 : static_cast<int64_t>(y1) + 1;
    int64_t b = y0 < y1 ? static_cast<int64_t>(y1) - 1 : y0;
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, h - 1);
    for (int64_t yy = a; yy <= b; ++yy) {
        uint32_t& px = reinterpret_cast<uint32_t*>(bits + stride * yy)[x0];
        px = rop2 == R2_COPYPEN ? (v | 0xFF000000u) : (Rop2(rop2, v, px & 0xFFFFFFu) | 0xFF000000u);
    }
}

} // namespace

bool OldLineTo(Dc& dc, int x, int y) {
    if (!dc.HasBitmap()) {
        dc.position = QPoint(x, y);
        return false;
    }
    const QPoint from = dc.position;
    dc.position = QPoint(x, y);
    if (dc.pen.style == PS_NULL) return true;
    if (PenWidth(dc.pen) == 1 && !PenIsStyled(dc.pen)) {
        const uint32_t v = DeviceValue(*dc.bitmap, dc.pen.color);
        // Grid lines and the like: a row or column run.
        if ((from.y() == y || from.x() == x) && KindOf(*dc.bitmap) == Kind::Colour) {
            if (dc.rop2 != R2_NOP && from != QPoint(x, y)) OldStraightRun(*dc.bitmap, from.x(), from.y(), x, y, v, dc.rop2);
            Changed(dc);
            return true;
        }
        const ClipBox box{0, 0, dc.Width() - 1, dc.Height() - 1};
        OldLinePixels(
            from.x(), from.y(), x, y, false, [&](int px, int py, int64_t) { PaintPixel(dc, px, py, v, dc.rop2); },
            &box);
        Changed(dc);
        return true;
    }
    const QPoint pts[2] = {from, QPoint(x, y)};
    return OldPaintLines(dc, pts, 2, false);
}

bool OldPolyline(Dc& dc, const QPoint* points, int count) {
    if (count >= 1) dc.position = points[count - 1];
    return OldPaintLines(dc, points, count, false);
}

bool OldPolyline(Dc& dc, const std::vector<QPoint>& points) {
    return OldPolyline(dc, points.data(), static_cast<int>(points.size()));
}

namespace {

bool OldFigure(Dc& dc, int top, const Spans& spans, double cx, double cy) {
    if (spans.empty()) return true;
    Mask cov;
    OldFromSpans(cov, top, spans, PenWidth(dc.pen) / 2 + 1, &dc);
    OldOutline(cov, dc.pen);
    if (PenIsStyled(dc.pen)) OldStyleByAngle(cov, dc.pen, cx, cy);
    OldPaint(dc, cov, dc.pen, dc.brush);
    Changed(dc);
    return true;
}

} // namespace

bool OldEllipse(Dc& dc, int l, int t, int r, int b) {
    if (!dc.HasBitmap()) return false;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (dc.pen.style == PS_NULL) {
        --r;
        --b;
    }
    int top = t;
    const Spans spans = EllipseSpans(l, t, r, b, &top, SurfaceRows(dc, PenWidth(dc.pen) + 3));
    return OldFigure(dc, top, spans, (l + r - 1) / 2.0, (t + b - 1) / 2.0);
}

bool OldRoundRect(Dc& dc, int l, int t, int r, int b, int ellipseWidth, int ellipseHeight) {
    if (!dc.HasBitmap()) return false;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (dc.pen.style == PS_NULL) {
        --r;
        --b;
    }
    int top = t;
    const Spans spans = RoundRectSpans(l, t, r, b, ellipseWidth, ellipseHeight, &top,
                                       SurfaceRows(dc, PenWidth(dc.pen) + 3));
    return OldFigure(dc, top, spans, (l + r - 1) / 2.0, (t + b - 1) / 2.0);
}

bool OldPolygon(Dc& dc, const QPoint* points, int count) {
    if (!dc.HasBitmap() || points == nullptr || count < 2) return false;
    int top = 0;
    const std::vector<Spans> rows =
        PolygonSpans(points, count, dc.polyFillMode, &top, SurfaceRows(dc, PenWidth(dc.pen) + 3));
    int xmin = points[0].x(), xmax = xmin, ymin = points[0].y(), ymax = ymin;
    for (int i = 1; i < count; ++i) {
        xmin = std::min(xmin, points[i].x());
        xmax = std::max(xmax, points[i].x());
        ymin = std::min(ymin, points[i].y());
        ymax = std::max(ymax, points[i].y());
    }
    const int m = PenWidth(dc.pen) / 2 + 1;
    const int cx0 = std::max(xmin - m, -m), cy0 = std::max(ymin - m, -m);
    const int cx1 = std::min(xmax + m, dc.Width() + m), cy1 = std::min(ymax + m, dc.Height() + m);
    if (cx1 < cx0 || cy1 < cy0) return true;
    Mask cov;
    cov.Reset(cx0, cy0, cx1 - cx0 + 1, cy1 - cy0 + 1);
    for (size_t k = 0; k < rows.size(); ++k) {
        const int y = top + static_cast<int>(k);
        if (y < cy0 || y > cy1) continue;
        for (const auto& s : rows[k])
            for (int x = std::max(s.first, cx0); x <= std::min(s.second, cx1); ++x)
                cov.Set(x, y, kFill);
    }
    int phase = 0;
    for (int i = 0; i < count; ++i) {
        const QPoint a = points[i], b = points[(i + 1) % count];
        OldLine(cov, a.x(), a.y(), b.x(), b.y(), dc.pen, false, &phase);
    }
    OldPaint(dc, cov, dc.pen, dc.brush);
    Changed(dc);
    return true;
}

bool OldPolygon(Dc& dc, const std::vector<QPoint>& points) {
    return OldPolygon(dc, points.data(), static_cast<int>(points.size()));
}

namespace {

double OldRayAngle(int l, int t, int r, int b, int x, int y) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    if (x == cx && y == cy) return 0.0;
    return std::atan2(-(y - cy), x - cx);
}

bool OldArcFamily(Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
    return OldArcByAngles(dc, l, t, r, b, OldRayAngle(l, t, r, b, xs, ys), OldRayAngle(l, t, r, b, xe, ye),
                       kind, true);
}

} // namespace

bool OldArc(Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return OldArcFamily(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}
bool OldPie(Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return OldArcFamily(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}
bool OldChord(Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return OldArcFamily(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}


} // namespace before

namespace {

using namespace tme;

// A surface of the given depth whose pixels all differ, so that every raster
// operation shows.
QImage Busy(int w, int h, int bits, std::mt19937& rng) {
    QImage im = CreateBitmap(w, h, 1, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = static_cast<uint32_t>(rng());
            if (bits == 1) im.setPixel(x, y, v & 1u);
            else im.setPixel(x, y, 0xFF000000u | (v & 0xFFFFFFu));
        }
    return im;
}

// Mostly on the surface, often across its edges, now and then far beyond it
// or huge.
int Coord(std::mt19937& rng, int extent) {
    const uint32_t pick = rng() % 20;
    if (pick == 0) return (rng() % 2 ? 1 : -1) * static_cast<int>(rng() % 2000000000u);
    if (pick == 1) return (rng() % 2 ? 1 : -1) * static_cast<int>(rng() % 100000u);
    if (pick < 8) return static_cast<int>(rng() % static_cast<uint32_t>(extent + 25)) - 12;
    return static_cast<int>(rng() % static_cast<uint32_t>(extent));
}

// The far corner of a box from (x, y): often small (1 to 6 pixels either way).
int Corner(std::mt19937& rng, int from, int extent) {
    if (rng() % 3 == 0) return Coord(rng, extent);
    return from + static_cast<int>(rng() % 13) - 6;
}

enum Figure { kLineTo, kPolyline, kPolygon, kEllipse, kRoundRect, kArc, kPie, kChord, kAngles, kFigures };

struct DcState {
    Pen pen;
    Brush brush;
    Color bkColor{0};
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    QPoint brushOrigin;
    void Apply(Dc& dc) const {
        dc.pen = pen;
        dc.brush = brush;
        dc.bkColor = bkColor;
        dc.bkMode = bkMode;
        dc.rop2 = rop2;
        dc.polyFillMode = polyFillMode;
        dc.brushOrigin = brushOrigin;
    }
};

DcState RandomState(std::mt19937& rng) {
    static const int kStyles[] = {PS_SOLID, PS_SOLID, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT,
                                  PS_NULL, PS_INSIDEFRAME, PS_INSIDEFRAME};
    static const int kWidths[] = {0, 1, 1, 2, 2, 2, 3, 4, 5, 6, 7, 8, 9, 12, 17, 33, 48, 65};
    DcState s;
    s.pen.style = kStyles[rng() % std::size(kStyles)];
    s.pen.width = kWidths[rng() % std::size(kWidths)];
    s.pen.color = Color(static_cast<uint32_t>(rng()) & 0xFFFFFFu);
    switch (rng() % 3) {
    case 0: s.brush = CreateSolidBrush(Color(static_cast<uint32_t>(rng()) & 0xFFFFFFu)); break;
    case 1: s.brush = CreateHatchBrush(static_cast<int>(rng() % 6), Color(static_cast<uint32_t>(rng()) & 0xFFFFFFu)); break;
    default: s.brush = NullBrush(); break;
    }
    s.bkColor = Color(static_cast<uint32_t>(rng()) & 0xFFFFFFu);
    s.bkMode = rng() % 2 ? OPAQUE : TRANSPARENT;
    s.rop2 = rng() % 2 ? R2_COPYPEN : static_cast<int>(1 + rng() % 16);
    s.polyFillMode = rng() % 2 ? ALTERNATE : WINDING;
    s.brushOrigin = QPoint(static_cast<int>(rng() % 9), static_cast<int>(rng() % 9));
    return s;
}

// Draws one random figure through fn (the drawing layer or the plain mask
// painter); the same generator state gives the same figure.
struct Drawn {
    bool ok = false;
    QPoint position;
};

template <bool kOld>
Drawn DrawFigure(Dc& dc, Figure figure, std::mt19937 rng) {
    using namespace before;
    const int W = dc.Width(), H = dc.Height();
    Drawn d;
    const int l = Coord(rng, W), t = Coord(rng, H);
    const int r = Corner(rng, l, W), b = Corner(rng, t, H);
    std::vector<QPoint> pts(2 + rng() % 5);
    for (auto& p : pts) p = QPoint(Coord(rng, W), Coord(rng, H));
    if (rng() % 4 == 0) pts[1] = pts[0];  // zero-length segments
    const int xs = Coord(rng, W), ys = Coord(rng, H), xe = Coord(rng, W), ye = Coord(rng, H);
    const double a0 = (static_cast<double>(rng() % 2001) - 1000.0) / 100.0;
    const double a1 = rng() % 4 == 0 ? a0 : (static_cast<double>(rng() % 2001) - 1000.0) / 100.0;
    const bool fullWhenEqual = rng() % 2;
    const auto kind = static_cast<gdi::ArcKind>(rng() % 3);
    switch (figure) {
    case kLineTo:
        dc.position = QPoint(l, t);
        d.ok = kOld ? OldLineTo(dc, r, b) : LineTo(dc, r, b);
        break;
    case kPolyline:
        d.ok = kOld ? OldPolyline(dc, pts.data(), static_cast<int>(pts.size()))
                    : Polyline(dc, pts.data(), static_cast<int>(pts.size()));
        break;
    case kPolygon:
        d.ok = kOld ? OldPolygon(dc, pts.data(), static_cast<int>(pts.size()))
                    : Polygon(dc, pts.data(), static_cast<int>(pts.size()));
        break;
    case kEllipse: d.ok = kOld ? OldEllipse(dc, l, t, r, b) : Ellipse(dc, l, t, r, b); break;
    case kRoundRect: {
        const int ew = static_cast<int>(rng() % 20) - 2, eh = static_cast<int>(rng() % 20) - 2;
        d.ok = kOld ? OldRoundRect(dc, l, t, r, b, ew, eh) : RoundRect(dc, l, t, r, b, ew, eh);
        break;
    }
    case kArc: d.ok = kOld ? OldArc(dc, l, t, r, b, xs, ys, xe, ye) : Arc(dc, l, t, r, b, xs, ys, xe, ye); break;
    case kPie: d.ok = kOld ? OldPie(dc, l, t, r, b, xs, ys, xe, ye) : Pie(dc, l, t, r, b, xs, ys, xe, ye); break;
    case kChord:
        d.ok = kOld ? OldChord(dc, l, t, r, b, xs, ys, xe, ye) : Chord(dc, l, t, r, b, xs, ys, xe, ye);
        break;
    case kAngles:
        d.ok = kOld ? OldArcByAngles(dc, l, t, r, b, a0, a1, kind, fullWhenEqual)
                    : gdi::ArcByAngles(dc, l, t, r, b, a0, a1, kind, fullWhenEqual);
        break;
    default: break;
    }
    d.position = dc.position;
    return d;
}

const char* kFigureNames[] = {"LineTo", "Polyline", "Polygon", "Ellipse", "RoundRect",
                              "Arc",    "Pie",      "Chord",   "ArcByAngles"};

} // namespace

TEST(GdiShapesSame, RandomFiguresPaintTheSamePixelsAsThePlainMaskPainter) {
    struct Surface {
        int w, h, bits;
    } const surfaces[] = {{40, 30, 32}, {7, 5, 32}, {1, 1, 32}, {2, 3, 32}, {200, 120, 32}, {37, 23, 1}};
    std::mt19937 rng(20261220);
    int compared = 0, painted = 0;
    for (const Surface& s : surfaces) {
        const int figures = s.w * s.h > 10000 ? 60 : 80;
        for (int f = 0; f < kFigures; ++f)
            for (int n = 0; n < figures; ++n) {
                const QImage start = Busy(s.w, s.h, s.bits, rng);
                const DcState setup = RandomState(rng);
                const std::mt19937 figureRng(static_cast<uint32_t>(rng()));
                QImage mine = start, plain = start;
                mine.detach();
                plain.detach();
                Dc a, b;
                a.bitmap = &mine;
                b.bitmap = &plain;
                setup.Apply(a);
                setup.Apply(b);
                const Drawn got = DrawFigure<false>(a, static_cast<Figure>(f), figureRng);
                const Drawn want = DrawFigure<true>(b, static_cast<Figure>(f), figureRng);
                const std::string what = std::string(kFigureNames[f]) + " #" + std::to_string(n) + " on " +
                                         std::to_string(s.w) + "x" + std::to_string(s.h) + "x" +
                                         std::to_string(s.bits) + ", pen style " + std::to_string(setup.pen.style) +
                                         " width " + std::to_string(setup.pen.width) + ", rop2 " +
                                         std::to_string(setup.rop2);
                ASSERT_EQ(got.ok, want.ok) << what;
                ASSERT_EQ(got.position, want.position) << what;
                for (int y = 0; y < s.h; ++y)
                    for (int x = 0; x < s.w; ++x)
                        ASSERT_EQ(mine.pixel(x, y), plain.pixel(x, y)) << what << " at " << x << "," << y;
                ++compared;
                if (mine != start) ++painted;
            }
    }
    EXPECT_EQ(compared, 6 * kFigures * 80 - kFigures * 20);
    // Many figures change the surface: the comparison is of drawn pixels.
    EXPECT_GT(painted, compared * 2 / 5) << painted << " of " << compared;
}

TEST(GdiShapesSame, DashedLinesAlongARowOrAColumnPaintTheSamePixelsAsTheMask) {
    // Dashed and dotted lines of one pixel along a row or a column (the
    // crosses over a cell's marked quarters among them), each way, from and
    // into the surface, across its edges, huge, of no length and wholly
    // off it, under every background mode and raster operation.
    struct Line {
        int x0, y0, x1, y1;
    } const lines[] = {
        {0, 3, 40, 3},   {39, 3, -1, 3},   {5, 0, 5, 30},    {5, 29, 5, -1},  {-7, 10, 17, 10},
        {17, 10, -7, 10}, {12, -9, 12, 45}, {12, 45, 12, -9}, {3, 7, 4, 7},    {3, 7, 3, 8},
        {8, 8, 8, 8},    {-5, -1, 60, -1}, {-5, 30, 60, 30}, {-1, 0, -1, 29}, {40, 0, 40, 29},
        {-2000000000, 14, 2000000000, 14}, {21, 2000000000, 21, -2000000000}, {60, 5, 90, 5},
        {2, -40, 2, -3}};
    const int styles[] = {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    const int rops[] = {R2_COPYPEN, R2_XORPEN, R2_NOT, R2_NOP, R2_MASKPEN, R2_MERGENOTPEN};
    std::mt19937 rng(68);
    int compared = 0, painted = 0;
    for (const Line& line : lines)
        for (const int style : styles)
            for (const int rop2 : rops)
                for (const int bkMode : {OPAQUE, TRANSPARENT}) {
                    const QImage start = Busy(40, 30, 32, rng);
                    QImage mine = start, plain = start;
                    mine.detach();
                    plain.detach();
                    Dc a, b;
                    a.bitmap = &mine;
                    b.bitmap = &plain;
                    for (Dc* dc : {&a, &b}) {
                        dc->pen = CreatePen(style, 1, Color(0x3C7A19));
                        dc->bkColor = Color(0xC0D0E0);
                        dc->bkMode = bkMode;
                        dc->rop2 = rop2;
                        MoveToEx(*dc, line.x0, line.y0);
                    }
                    const std::string what = "line " + std::to_string(line.x0) + "," + std::to_string(line.y0) +
                                             " to " + std::to_string(line.x1) + "," + std::to_string(line.y1) +
                                             ", style " + std::to_string(style) + ", rop2 " + std::to_string(rop2) +
                                             ", background mode " + std::to_string(bkMode);
                    ASSERT_EQ(LineTo(a, line.x1, line.y1), before::OldLineTo(b, line.x1, line.y1)) << what;
                    ASSERT_EQ(a.position, b.position) << what;
                    for (int y = 0; y < 30; ++y)
                        for (int x = 0; x < 40; ++x)
                            ASSERT_EQ(mine.pixel(x, y), plain.pixel(x, y)) << what << " at " << x << "," << y;
                    ++compared;
                    if (mine != start) ++painted;
                }
    EXPECT_GT(painted, compared / 2) << painted << " of " << compared;
}

// Rectangles filled row by row through the brush's spans, as every fill
// was: the fill of a plain brush on a colour surface must leave the same
// pixels.
TEST(GdiShapesSame, FilledRectanglesPaintTheSamePixelsAsTheSpanFill) {
    struct Surface {
        int w, h, bits;
    } const surfaces[] = {{40, 30, 32}, {7, 5, 32}, {1, 1, 32}, {200, 120, 32}, {37, 23, 1}};
    std::mt19937 rng(6801);
    int compared = 0, painted = 0;
    for (const Surface& s : surfaces)
        for (int n = 0; n < 300; ++n) {
            const QImage start = Busy(s.w, s.h, s.bits, rng);
            const Color c(static_cast<uint32_t>(rng()) & 0xFFFFFFu);
            Brush brush;
            switch (rng() % 4) {
            case 0: brush = CreateHatchBrush(static_cast<int>(rng() % 6), c); break;
            case 1: brush = NullBrush(); break;
            default: brush = CreateSolidBrush(c); break;
            }
            int l = Coord(rng, s.w), t = Coord(rng, s.h), r = Corner(rng, l, s.w), b = Corner(rng, t, s.h);
            // Mostly in order, now and then turned over (no pixels).
            if (n % 4 != 0) {
                if (l > r) std::swap(l, r);
                if (t > b) std::swap(t, b);
            }
            const RECT rect{l, t, r, b};
            QImage mine = start, plain = start;
            mine.detach();
            plain.detach();
            Dc a, plainDc;
            a.bitmap = &mine;
            plainDc.bitmap = &plain;
            a.bkColor = Color(static_cast<uint32_t>(rng()) & 0xFFFFFFu);
            for (Dc* dc : {&a, &plainDc}) {
                dc->bkColor = a.bkColor;
                dc->bkMode = n % 2 ? OPAQUE : TRANSPARENT;
                dc->brushOrigin = QPoint(n % 9, n % 7);
            }
            const std::string what = "rect " + std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
                                     std::to_string(rect.right) + "," + std::to_string(rect.bottom) + " brush " +
                                     std::to_string(brush.style) + " on " + std::to_string(s.w) + "x" +
                                     std::to_string(s.h) + "x" + std::to_string(s.bits);
            ASSERT_TRUE(FillRect(a, rect, brush)) << what;
            // The fill as it was: every row of the rectangle through the
            // brush's span.
            for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, s.h); ++y)
                tme::gdi::PaintBrushSpan(plainDc, brush, y, rect.left, rect.right, R2_COPYPEN);
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x)
                    ASSERT_EQ(mine.pixel(x, y), plain.pixel(x, y)) << what << " at " << x << "," << y;
            ++compared;
            if (mine != start) ++painted;
        }
    EXPECT_GT(painted, compared / 4) << painted << " of " << compared;
}

TEST(GdiShapesSame, PenDotsOfEveryWidthCoverTheSameCellsClippedAtEveryEdge) {
    std::mt19937 rng(7);
    for (int n = 0; n < 3000; ++n) {
        const int width = static_cast<int>(rng() % 24);
        const int left = static_cast<int>(rng() % 21) - 10, top = static_cast<int>(rng() % 21) - 10;
        const int w = static_cast<int>(rng() % 30), h = static_cast<int>(rng() % 30);
        const int x = left + static_cast<int>(rng() % 50) - 15, y = top + static_cast<int>(rng() % 50) - 15;
        const uint8_t value = static_cast<uint8_t>(1 + rng() % 3);
        tme::gdi::Coverage mine;
        before::Mask plain;
        mine.Reset(left, top, w, h);
        plain.Reset(left, top, w, h);
        // Cells already set stay unless the dot covers them.
        for (int k = 0; k < 5; ++k) {
            const int cx = left + static_cast<int>(rng() % 30), cy = top + static_cast<int>(rng() % 30);
            mine.Set(cx, cy, tme::gdi::kFill);
            plain.Set(cx, cy, tme::gdi::kFill);
        }
        tme::gdi::CoverageDot(mine, x, y, width, value);
        before::OldDot(plain, x, y, width, value);
        ASSERT_EQ(mine.cells, plain.cells) << "width " << width << " at " << x << "," << y << " in " << left << ","
                                           << top << " " << w << "x" << h;
    }
}
