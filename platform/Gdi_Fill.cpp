// Fills: rectangles, flood fills and gradient fills.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Gdi_Internal.h"

namespace tme {

using namespace gdi;

// Paints areas of the bitmap held by a device context, returning false when there is none.
// Rectangle and flood fills take a brush and reach the surface through PaintBrushSpan, except that
// a plain rectangle on a colour surface is written straight into its rows. Gradients work out a
// colour per pixel and store it with WritePixel. Colours compared or written here pass through
// DeviceValue first, so they match the form the surface reads back. A fill that runs to its end
// calls Changed once, even when clipping left nothing to paint.
bool FillRect(Dc& dc, const RECT& rect, const Brush& brush) {
    if (!dc.HasBitmap()) return false;
    QImage& im = *dc.bitmap;
    if (brush.style != BS_HATCHED && KindOf(im) == Kind::Colour) {
        // A plain brush on a colour surface: the rows cut to the surface,
        // each filled with the brush's value (the cells of a drawing's
        // tiles are many small rectangles).
        const int x0 = std::max(rect.left, 0), x1 = std::min(rect.right, im.width());
        const int y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, im.height());
        // Inverted or off-surface rectangles end here, since std::fill needs x0 <= x1. They and a
        // null brush still count as success.
        if (brush.style != BS_NULL && x0 < x1 && y0 < y1) {
            // The top byte is set in stored pixels but not in device values: 0x00123456 is written
            // as 0xFF123456.
            const uint32_t v = (DeviceValue(im, brush.color) & 0xFFFFFFu) | 0xFF000000u;
            uchar* const bits = im.bits();
            const qsizetype stride = im.bytesPerLine();
            for (int y = y0; y < y1; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(bits + stride * y);
                std::fill(row + x0, row + x1, v);
            }
        }
        Changed(dc);
        return true;
    }
    // (Rows off the surface paint nothing.)
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, im.height()); ++y)
        PaintBrushSpan(dc, brush, y, rect.left, rect.right, R2_COPYPEN);
    Changed(dc);
    return true;
}

// Collects the connected region around (x, y) as row runs, then paints it with the context's own
// brush. FLOODFILLBORDER spreads until it meets the colour, FLOODFILLSURFACE only across pixels of
// that colour. A start pixel that does not qualify returns false with nothing painted.
bool ExtFloodFill(Dc& dc, int x, int y, Color color, int kind) {
    if (!dc.HasBitmap()) return false;
    const QImage& im = *dc.bitmap;
    const int W = im.width(), H = im.height();
    if (x < 0 || y < 0 || x >= W || y >= H) return false;
    if (kind != FLOODFILLBORDER && kind != FLOODFILLSURFACE) return false;
    const uint32_t key = DeviceValue(im, color);
    // A copy of the surface in device values, rows packed W apart, so pixel (px, py) is at py * W
    // + px.
    std::vector<uint32_t> pixels(static_cast<size_t>(W) * static_cast<size_t>(H));
    for (int r = 0; r < H; ++r) ReadRow(im, 0, r, W, pixels.data() + static_cast<size_t>(r) * W);
    const auto at = [&](int px, int py) { return pixels[static_cast<size_t>(py) * W + px]; };
    const auto qualifies = [&](int px, int py) {
        const uint32_t v = at(px, py);
        return kind == FLOODFILLBORDER ? v != key : v == key;
    };
    if (!qualifies(x, y)) return false;

    // Scan-line fill over 4-connected pixels; the region is found first and
    // painted afterwards, so the brush colour never feeds back.
    std::vector<uint8_t> seen(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
    struct Run {
        int y, x0, x1;
    };
    std::vector<Run> runs;
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        const auto [sx, sy] = stack.back();
        stack.pop_back();
        // Runs above and below can both seed the same stretch, so a seed may already be covered
        // when it is popped.
        if (seen[static_cast<size_t>(sy) * W + sx] || !qualifies(sx, sy)) continue;
        int x0 = sx, x1 = sx;
        while (x0 > 0 && !seen[static_cast<size_t>(sy) * W + x0 - 1] && qualifies(x0 - 1, sy)) --x0;
        while (x1 < W - 1 && !seen[static_cast<size_t>(sy) * W + x1 + 1] && qualifies(x1 + 1, sy)) ++x1;
        // Marked before the neighbouring rows are searched, so each pixel belongs to one run at
        // most.
        for (int i = x0; i <= x1; ++i) seen[static_cast<size_t>(sy) * W + i] = 1;
        runs.push_back(Run{sy, x0, x1});
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= H) continue;
            bool inRun = false;
            for (int i = x0; i <= x1; ++i) {
                const bool ok = !seen[static_cast<size_t>(ny) * W + i] && qualifies(i, ny);
                // One seed per open stretch is enough, as the popped seed widens both ways. Under
                // a run 2..7 with only column 4 blocked, seeds go in at 2 and 5.
                if (ok && !inRun) stack.emplace_back(i, ny);
                inRun = ok;
            }
        }
    }
    // Runs are inclusive while spans exclude their end, hence the + 1.
    for (const Run& r : runs) PaintBrushSpan(dc, dc.brush, r.y, r.x0, r.x1 + 1, R2_COPYPEN);
    Changed(dc);
    return true;
}

bool FloodFill(Dc& dc, int x, int y, Color border) {
    return ExtFloodFill(dc, x, y, border, FLOODFILLBORDER);
}

namespace {

// For example, 65280 / 4 gives (130560 + 4) / 8 = 16320, whose high byte is 63.
inline uint32_t Channel8(int64_t num, int64_t den) {
    // num / den rounded to nearest, as a 16-bit channel; its high byte.
    if (den < 0) {
        // Triangles wound the other way have a negative den; flipping both signs keeps the
        // quotient and lets the rounding assume a positive divisor.
        num = -num;
        den = -den;
    }
    int64_t v = (2 * num + den) / (2 * den);
    if (2 * num + den < 0) v = -1;
    v = std::clamp<int64_t>(v, 0, 0xFFFF);
    return static_cast<uint32_t>(v >> 8);
}

} // namespace

bool GradientFill(Dc& dc, const TRIVERTEX* vertices, uint32_t vertexCount,
                  const GRADIENT_TRIANGLE* triangles, uint32_t count, uint32_t mode) {
    if (!dc.HasBitmap() || vertices == nullptr || triangles == nullptr) return false;
    if (mode != GRADIENT_FILL_TRIANGLE) return false;
    QImage& im = *dc.bitmap;
    // Called for its side effect: Qt detaches shared pixel data here, before the pixel writes.
    im.bits();
    for (uint32_t n = 0; n < count; ++n) {
        const GRADIENT_TRIANGLE& tri = triangles[n];
        if (tri.Vertex1 >= vertexCount || tri.Vertex2 >= vertexCount || tri.Vertex3 >= vertexCount)
            return false;
        const TRIVERTEX& a = vertices[tri.Vertex1];
        const TRIVERTEX& b = vertices[tri.Vertex2];
        const TRIVERTEX& c = vertices[tri.Vertex3];
        // Twice the signed area of the triangle, and the total of the three corner weights below.
        const int64_t den = static_cast<int64_t>(b.y - c.y) * (a.x - c.x) +
                            static_cast<int64_t>(c.x - b.x) * (a.y - c.y);
        // Corners on one line enclose no area and would divide by zero.
        if (den == 0) continue;
        const QPoint pts[3] = {QPoint(a.x, a.y), QPoint(b.x, b.y), QPoint(c.x, c.y)};
        int top = 0;
        // Only rows on the surface are worked out. Right and bottom edges are left out, so
        // triangles sharing an edge do not both paint its pixels.
        const std::vector<Spans> rows = PolygonSpans(pts, 3, ALTERNATE, &top, SurfaceRows(dc, 0));
        for (size_t k = 0; k < rows.size(); ++k) {
            const int y = top + static_cast<int>(k);
            if (y < 0 || y >= im.height()) continue;
            for (const auto& s : rows[k]) {
                for (int x = std::max(s.first, 0); x <= std::min(s.second, im.width() - 1); ++x) {
                    // Each weight equals den at its own corner and 0 at the other two, so a corner
                    // shows its exact colour.
                    const int64_t wa = static_cast<int64_t>(b.y - c.y) * (x - c.x) +
                                       static_cast<int64_t>(c.x - b.x) * (y - c.y);
                    const int64_t wb = static_cast<int64_t>(c.y - a.y) * (x - c.x) +
                                       static_cast<int64_t>(a.x - c.x) * (y - c.y);
                    // Taken as the remainder, so the weights sum to den exactly and three equal
                    // corners give a flat colour.
                    const int64_t wc = den - wa - wb;
                    const uint32_t r = Channel8(wa * a.Red + wb * b.Red + wc * c.Red, den);
                    const uint32_t g = Channel8(wa * a.Green + wb * b.Green + wc * c.Green, den);
                    const uint32_t bl = Channel8(wa * a.Blue + wb * b.Blue + wc * c.Blue, den);
                    WritePixel(im, x, y, DeviceValue(im, RGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                                             static_cast<uint8_t>(bl))));
                }
            }
        }
    }
    Changed(dc);
    return true;
}

bool GradientFill(Dc& dc, const TRIVERTEX* vertices, uint32_t vertexCount,
                  const GRADIENT_RECT* rects, uint32_t count, uint32_t mode) {
    if (!dc.HasBitmap() || vertices == nullptr || rects == nullptr) return false;
    if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) return false;
    QImage& im = *dc.bitmap;
    im.bits();
    for (uint32_t n = 0; n < count; ++n) {
        if (rects[n].UpperLeft >= vertexCount || rects[n].LowerRight >= vertexCount) return false;
        const TRIVERTEX* p = &vertices[rects[n].UpperLeft];
        const TRIVERTEX* q = &vertices[rects[n].LowerRight];
        const int x0 = std::min(p->x, q->x), x1 = std::max(p->x, q->x);
        const int y0 = std::min(p->y, q->y), y1 = std::max(p->y, q->y);
        // The colour runs from the vertex on the left (or top) side.
        const bool across = mode == GRADIENT_FILL_RECT_H;
        // Only the colour ends swap; the box is already ordered, so t = 0 belongs to p.
        if (across ? (p->x > q->x) : (p->y > q->y)) std::swap(p, q);
        const int64_t len = across ? (x1 - x0) : (y1 - y0);
        if (len <= 0 || x1 <= x0 || y1 <= y0) continue;
        for (int y = std::max(y0, 0); y < std::min(y1, im.height()); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, im.width()); ++x) {
                // Measured from the uncut edge, so clipping does not shift the colours: with x0 =
                // -10 and len = 20, column 0 is already halfway.
                const int64_t t = across ? (x - x0) : (y - y0);
                const uint32_t r = Channel8(p->Red * (len - t) + q->Red * t, len);
                const uint32_t g = Channel8(p->Green * (len - t) + q->Green * t, len);
                const uint32_t bl = Channel8(p->Blue * (len - t) + q->Blue * t, len);
                WritePixel(im, x, y, DeviceValue(im, RGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                                         static_cast<uint8_t>(bl))));
            }
    }
    Changed(dc);
    return true;
}

} // namespace tme
