// Drawing-shape cells: the cells of a line, circle, rectangle or picked
// outline between two corner cells, squaring a drag, and point-list files.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QPoint>

#include "core/b_PaletteKeys.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/FileLayer.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// The largest shape, in cells of its bounding box (that of the largest
// pattern grid).
constexpr int64_t kShapeCellsMax = int64_t(4096) * 4096;

// A number of a point-list file as a 32-bit float.
float ShapeSingle(double v) {
    if (!(std::fabs(v) <= 3.4028234663852886e38)) RaiseError(ErrOverflow, "overflow");
    return static_cast<float>(v);
}

void ShapeBoxCheck(int64_t width, int64_t height) {
    if (width * height > kShapeCellsMax) RaiseError(ErrOverflow, "shape too large");
}

// The cells of the picked outline file drawn over the box xa..xb, ya..yb.
void ShapeOutlineCells(std::vector<ShapeCell>& cells, int32_t xa, int32_t ya, int32_t xb, int32_t yb, bool filled) {
    const int32_t n = xb - xa + 1, m = yb - ya + 1;
    // One pixel per cell and a pixel of frame before them: pixel 0 is the
    // column before xa, pixels 1..n the columns xa..xb (rows likewise). The
    // outline's units run from -0.5 to 0.5 across the cells.
    const int32_t w = n + 1, h = m + 1;
    MemoryDc dc(w, h);
    SelectObject(dc, CreatePen(PS_SOLID, 1, Color(0xFFFFFF)));
    SelectObject(dc, filled ? CreateSolidBrush(Color(0xFFFFFF)) : NullBrush());

    const int16_t fn = FreeFile();
    FileOpen(fn, ShapeToolFile, FileMode::Input, FileAccess::Read);
    FileGuard guard(fn);
    ReadTextField(fn);
    const float offX = (1.0f + static_cast<float>(n - 1) / 2.0f) * TwipsPerPixelX;
    const float offY = (1.0f + static_cast<float>(m - 1) / 2.0f) * TwipsPerPixelY;
    const float scaleX = static_cast<float>(n - 1) * TwipsPerPixelX;
    const float scaleY = static_cast<float>(m - 1) * TwipsPerPixelY;
    for (int outline = 0; outline < 8; ++outline) {
        if (outline > 0 && ShapeFileAtEnd(fn)) break;
        std::vector<ShapePoint> points;
        ShapePointsLoad(fn, points, offX, offY, scaleX, scaleY);
        std::vector<QPoint> polygon;
        polygon.reserve(points.size() + 1);
        for (const ShapePoint& p : points) polygon.emplace_back(p.X, p.Y);
        polygon.push_back(polygon.front());
        Polygon(dc, polygon);
    }
    const QImage& image = dc.own;
    for (int32_t c = 1; c <= w; ++c)
        for (int32_t r = 1; r <= h; ++r)
            if ((image.pixel(c - 1, r - 1) & 0xFFFFFFu) != 0)
                cells.push_back({Narrow16(int64_t(xa) + c - 2), Narrow16(int64_t(ya) + r - 2)});
}

} // namespace

void ShapeCellsCompute(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    std::vector<ShapeCell> cells{ShapeCell{}};
    auto add = [&](int64_t x, int64_t y) { cells.push_back({Narrow16(x), Narrow16(y)}); };
    const int32_t xa = std::min(x1, x2), xb = std::max(x1, x2);
    const int32_t ya = std::min(y1, y2), yb = std::max(y1, y2);
    switch (ShapeKind) {
    case 0: add(x1, y1); break;
    case 1: {
        ShapeBoxCheck(xb - xa + 1, 1);
        ShapeBoxCheck(1, yb - ya + 1);
        if (x1 == x2) {
            for (int32_t y = ya; y <= yb; ++y) add(x1, y);
        } else if (y1 == y2) {
            for (int32_t x = xa; x <= xb; ++x) add(x, y1);
        } else {
            // Both ways, so that steep and flat lines have no gaps.
            int32_t ax = x1, ay = y1, bx = x2, by = y2;
            if (ax > bx) {
                std::swap(ax, bx);
                std::swap(ay, by);
            }
            const double slope = static_cast<double>(by - ay) / static_cast<double>(bx - ax);
            for (int32_t x = ax; x <= bx; ++x) add(x, static_cast<int64_t>(std::floor((x - ax) * slope)) + ay);
            if (ay > by) {
                std::swap(ax, bx);
                std::swap(ay, by);
            }
            for (int32_t y = ay; y <= by; ++y)
                add(static_cast<int64_t>(std::floor(static_cast<double>(y - ay) * (bx - ax) / (by - ay))) + ax, y);
        }
        break;
    }
    case 2:
    case 3: {
        const double dx = x2 - x1, dy = y2 - y1;
        const int64_t r = static_cast<int64_t>(std::floor(std::sqrt(dx * dx + dy * dy)));
        ShapeBoxCheck(2 * r + 1, 2 * r + 1);
        if (ShapeKind == 2) {
            const int64_t last = static_cast<int64_t>(std::nearbyint(static_cast<double>(r) * 0.75));
            for (int64_t i = 0; i <= last; ++i) {
                const int64_t j = static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(r * r - i * i))));
                add(x1 + i, y1 + j);
                add(x1 - i, y1 + j);
                add(x1 + i, y1 - j);
                add(x1 - i, y1 - j);
                add(x1 + j, y1 + i);
                add(x1 - j, y1 + i);
                add(x1 + j, y1 - i);
                add(x1 - j, y1 - i);
            }
        } else {
            for (int64_t j = -r; j <= r; ++j) {
                const int64_t w = static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(r * r - j * j))));
                for (int64_t x = x1 - w; x <= x1 + w; ++x) add(x, y1 + j);
            }
        }
        break;
    }
    case 4:
        ShapeBoxCheck(xb - xa + 1, 1);
        ShapeBoxCheck(1, yb - ya + 1);
        for (int32_t x = xa; x <= xb; ++x) add(x, ya);
        for (int32_t x = xa; x <= xb; ++x) add(x, yb);
        for (int32_t y = ya; y <= yb; ++y) add(xa, y);
        for (int32_t y = ya; y <= yb; ++y) add(xb, y);
        break;
    case 5:
        ShapeBoxCheck(xb - xa + 1, yb - ya + 1);
        for (int32_t y = ya; y <= yb; ++y)
            for (int32_t x = xa; x <= xb; ++x) add(x, y);
        break;
    case 6:
    case 7:
        ShapeBoxCheck(xb - xa + 2, yb - ya + 2);
        ShapeOutlineCells(cells, xa, ya, xb, yb, ShapeKind == 7);
        break;
    default: break;
    }
    ShapeCells = std::move(cells);
}

void DragSquareEnd(int16_t otherStart, int16_t anchor, int16_t otherEnd, int16_t& movingEnd, int16_t& limit) {
    const int32_t d = std::abs(int32_t(otherEnd) - int32_t(otherStart));
    if (movingEnd < anchor) movingEnd = static_cast<int16_t>(std::max<int32_t>(anchor - d, 1));
    else movingEnd = static_cast<int16_t>(std::min<int32_t>(anchor + d, limit));
}

void PointsFileRead(const std::string& path, std::vector<ShapeFilePoint>& points) {
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Input, FileAccess::Read);
    FileGuard guard(fn);
    ReadTextField(fn);
    const int16_t n = CInt(ReadNumberField(fn));
    if (n < 0) RaiseError(ErrInvalidArgument, "negative point count");
    std::vector<ShapeFilePoint> read(n == 0 ? 1 : static_cast<size_t>(n));
    for (int16_t i = 0; i < n; ++i) {
        read[static_cast<size_t>(i)].X = ShapeSingle(ReadNumberField(fn));
        read[static_cast<size_t>(i)].Y = ShapeSingle(ReadNumberField(fn));
    }
    points = std::move(read);
}

} // namespace tme
