// Regions from the drawing layer's spans, their combinations and window shapes.
#include "platform/Regions.h"

#include <algorithm>

#include <QWidget>

#include "platform/Gdi_Internal.h"

namespace tme {

using namespace gdi;

namespace {

// Rows a region can reach.
constexpr RowWindow kRegionRows{-(1 << 16), 1 << 16};

// A region of one span list per row (rows from top), spans sorted by x.
// Runs of rows with the same spans become one band of rectangles, so a
// rectangle-shaped polygon is one rectangle.
QRegion FromRows(int top, const std::vector<Spans>& rows) {
    std::vector<QRect> rects;
    size_t k = 0;
    while (k < rows.size()) {
        size_t end = k + 1;
        while (end < rows.size() && rows[end] == rows[k]) ++end;
        const int height = static_cast<int>(end - k);
        for (const auto& s : rows[k])
            if (s.first <= s.second)
                rects.emplace_back(s.first, top + static_cast<int>(k), s.second - s.first + 1, height);
        k = end;
    }
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

QRegion FromSpans(int top, const Spans& spans) {
    std::vector<Spans> rows;
    rows.reserve(spans.size());
    for (const auto& s : spans) rows.push_back(Spans{s});
    return FromRows(top, rows);
}

} // namespace

QRegion CreateRectRgn(int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (r <= l || b <= t) return QRegion();
    return QRegion(l, t, r - l, b - t);
}

QRegion CreateEllipticRgn(int l, int t, int r, int b) {
    int top = 0;
    const Spans spans = EllipseSpans(l, t, r, b, &top, kRegionRows);
    return FromSpans(top, spans);
}

QRegion CreateRoundRectRgn(int l, int t, int r, int b, int ellipseWidth, int ellipseHeight) {
    int top = 0;
    const Spans spans = RoundRectSpans(l, t, r, b, ellipseWidth, ellipseHeight, &top, kRegionRows);
    return FromSpans(top, spans);
}

QRegion CreatePolygonRgn(const QPoint* points, int count, int fillMode) {
    if (points == nullptr || count < 3) return QRegion();
    int top = 0;
    const std::vector<Spans> rows =
        PolygonSpans(points, count, fillMode == WINDING ? WINDING : ALTERNATE, &top, kRegionRows);
    return FromRows(top, rows);
}

QRegion CreatePolygonRgn(const std::vector<QPoint>& points, int fillMode) {
    return CreatePolygonRgn(points.data(), static_cast<int>(points.size()), fillMode);
}

int CombineRgn(QRegion& dest, const QRegion& a, const QRegion& b, int mode) {
    switch (mode) {
    case RGN_AND: dest = a.intersected(b); break;
    case RGN_OR: dest = a.united(b); break;
    case RGN_XOR: dest = a.xored(b); break;
    case RGN_DIFF: dest = a.subtracted(b); break;
    case RGN_COPY: dest = a; break;
    default: return RGN_ERROR;
    }
    if (dest.isEmpty()) return NULLREGION;
    return dest.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool PtInRegion(const QRegion& region, int x, int y) { return region.contains(QPoint(x, y)); }

int OffsetRgn(QRegion& region, int dx, int dy) {
    region.translate(dx, dy);
    if (region.isEmpty()) return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool FillRgn(Dc& dc, const QRegion& region, const Brush& brush) {
    if (!dc.HasBitmap()) return false;
    for (const QRect& r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            PaintBrushSpan(dc, brush, y, r.left(), r.right() + 1, R2_COPYPEN);
    Changed(dc);
    return true;
}

bool SetWindowRgn(QWidget* window, const QRegion& region, bool redraw) {
    if (window == nullptr) return false;
    // A mask of no pixels would mean "no mask" to the toolkit: an empty
    // region keeps one pixel outside the window instead, so nothing shows.
    if (region.isEmpty()) window->setMask(QRegion(-1, -1, 1, 1));
    else window->setMask(region);
    if (redraw) window->update();
    return true;
}

bool SetWindowRgn(QWidget* window, std::nullptr_t, bool redraw) {
    if (window == nullptr) return false;
    window->clearMask();
    if (redraw) window->update();
    return true;
}

} // namespace tme
