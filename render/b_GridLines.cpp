// Grid lines, the grid around cut regions and size labels.
#include "render/b_GridLines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "core/b_Colors.h"
#include "core/b_Text.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_ViewContext.h"

namespace tme {

namespace {

// The part of the pattern a view shows: first column and row (0-based, the
// cells scrolled past) and the numbers of columns and rows shown.
struct GridViewArea {
    int32_t FirstCol = 0;
    int32_t FirstRow = 0;
    int32_t Cols = 0;
    int32_t Rows = 0;
};

// An off-view render names its area; a view takes it from its window record.
// A render of the whole pattern (no size given) and a view of no window cover
// the surface.
GridViewArea GridViewAreaOf(int16_t windowSlot, const DrawSurface& surface, float cellW, float cellH) {
    GridViewArea a;
    if (Render.Active != 0) {
        a.FirstCol = Render.OriginX;
        a.FirstRow = Render.OriginY;
        a.Cols = Render.CellsX;
        a.Rows = Render.CellsY;
    } else if (const WindowSlot* w = WindowIfUsed(windowSlot)) {
        a.FirstCol = w->ViewFirst[0];
        a.FirstRow = w->ViewFirst[1];
        a.Cols = w->ViewCount[0];
        a.Rows = w->ViewCount[1];
    }
    if (a.Cols <= 0) a.Cols = static_cast<int32_t>(std::ceil(surface.Width() / cellW));
    if (a.Rows <= 0) a.Rows = static_cast<int32_t>(std::ceil(surface.Height() / cellH));
    return a;
}

bool GridStepUsable(float step) { return std::isfinite(step) && step > 0.0f; }

// The grid's two colours and half line widths.
struct GridPens {
    Color Thin{0};
    Color Full{0};
    float HalfX = 0.0f;   // twips
    float HalfY = 0.0f;
    int16_t Width = 1;    // pixels
};

GridPens GridPensFor(DrawSurface& surface, int16_t lineWidth, Color colour) {
    GridPens p;
    p.Full = colour;
    p.Thin = ColorBlend(TranslateColor(surface.BackColor()), colour, 4, 1);
    p.Width = std::max<int16_t>(lineWidth, 1);
    const int16_t half = std::max<int16_t>(static_cast<int16_t>(p.Width / 2), 1);
    p.HalfX = half * TwipsPerPixelX;
    p.HalfY = half * TwipsPerPixelY;
    return p;
}

// Lines at 0, step, 2 step ... up to the limit (the position accumulated as
// a single, as the view was always drawn); stops when the position no longer
// grows.
template <typename F>
void GridStepsEach(float step, float limit, F&& line) {
    int32_t index = 0;
    for (float at = 0.0f; at <= limit; ++index) {
        line(at, index);
        const float next = at + step;
        if (!(next > at)) break;
        at = next;
    }
}

// The key of a position (hundredths of a half cell) in the break list: seven
// digits, so that text order is numeric order. A region's keys are held
// strictly between the list's two ends, which stay first and last.
std::string GridBreakKey(int64_t position) {
    const int64_t p = std::clamp<int64_t>(position, 1, 9999998);
    return PadNumber(p, 7, '0');
}

// One grid line of GridMeasuresDraw: the break list of the line at half-cell
// position p (horizontal: a row boundary; vertical: a column boundary), then
// its pieces between the cut regions, each handed to piece(from, to) in
// hundredths of a half cell.
template <typename F>
void GridMeasuresLine(bool horizontal, int32_t p, const std::vector<BSRecord>& records, int32_t count,
                      F&& piece) {
    SortedList& list = *SortList;
    list.Clear();
    list.AddItem("0000000", 1);
    list.AddItem("9999999", 0);
    for (int32_t i = 1; i <= count; ++i) {
        const BSRecord& r = records[static_cast<size_t>(i)];
        if (r.Style < 1 || r.Style > 3) continue;
        // Along the line: a (from a1 to a2); across it: b (from b1 to b2).
        const int32_t a1 = horizontal ? r.X1 : r.Y1, a2 = horizontal ? r.X2 : r.Y2;
        const int32_t b1 = horizontal ? r.Y1 : r.X1, b2 = horizontal ? r.Y2 : r.X2;
        if (p < b1 - 1 || p > b2 - 1) continue;   // not strictly inside the record
        if (r.Style == 3) {
            const double along = a2 - a1 + 2, across = b2 - b1 + 2;
            const double ca = RoundHalfEven((a1 + a2) / 2.0), cb = RoundHalfEven((b1 + b2) / 2.0);
            const double off = (along / across) * (cb - p - 1);
            const double half = std::sqrt(std::fabs(0.25 * along * along - off * off));
            list.AddItem(GridBreakKey(static_cast<int64_t>(std::floor((ca - half - 1) * 100 + 0.5))), 0);
            list.AddItem(GridBreakKey(static_cast<int64_t>(std::floor((ca + half - 1) * 100 + 0.5))), 1);
        } else {
            list.AddItem(GridBreakKey((static_cast<int64_t>(a1) - 2) * 100), 0);
            list.AddItem(GridBreakKey(static_cast<int64_t>(a2) * 100), 1);
        }
    }
    // The pieces run between the regions: a region begins at a key of tag 0
    // and ends at a key of tag 1. Regions are counted as they open and
    // close, so that a region nested in another, or several overlapping
    // ones, leave one gap spanning them all.
    const int32_t last = list.ListCount() - 1;
    const auto value = [&](int32_t i) { return std::strtol(list.List(i).c_str(), nullptr, 10); };
    int32_t open = 0;
    long from = value(0);
    for (int32_t i = 1; i < last; ++i) {
        if (list.ItemData(i) == 0) {
            if (open == 0) piece(from, value(i));
            ++open;
        } else if (open > 0 && --open == 0) {
            from = value(i);
        }
    }
    if (open == 0) piece(from, value(last));
}

// The pixel of a position in twips, as the surface places a line's ends.
int GridPixelOfTwips(float v, float tpp) {
    const double r = std::nearbyint(static_cast<double>(tpp));
    const double px = std::nearbyint(static_cast<double>(v) / (r < 1.0 ? 1.0 : r));
    if (!std::isfinite(px)) return 0;
    return static_cast<int>(std::clamp(px, -1.0e9, 1.0e9));
}

// The held rows y0 .. y1 - 1 of the picture not laid yet, laid.
void GridRowsLayHeld(GridFillPending& left, QImage& im, int y0, int y1) {
    const int top = std::max(y0, 0);
    const int bottom = std::min({y1, im.height(), static_cast<int>(left.RowOf.size())});
    if (top >= bottom || left.Rows.empty()) return;
    uchar* bits = im.bits();
    const qsizetype stride = im.bytesPerLine();
    const size_t bytes = std::min(static_cast<size_t>(im.width()), left.Rows.front().size()) * sizeof(uint32_t);
    for (int y = top; y < bottom; ++y) {
        uint8_t& of = left.RowOf[static_cast<size_t>(y)];
        if (of == kGridRowLaid) continue;
        std::memcpy(bits + stride * y, left.Rows[of].data(), bytes);
        of = kGridRowLaid;
    }
}

// A thin solid copying pen on a 32-bit picture measured in twips: its lines
// along a row or a column touch only the pixels of that row or column.
bool GridThinRuns(DrawSurface& surface) {
    const QImage& im = surface.Image();
    return surface.ScaleMode() == vbTwips && surface.DrawStyle() == PS_SOLID && surface.DrawWidth() <= 1 &&
           surface.DrawMode() == R2_COPYPEN && !im.isNull() && im.format() == QImage::Format_RGB32;
}

// Vertical lines from 0 to h at each x, as surface.Line draws them one by
// one. A thin solid copying pen on a 32-bit picture measured in twips lays
// the same pixels row by row (one pass over the picture instead of one per
// line); the last line is drawn by the surface, which leaves its pen and
// position as the lines one by one would. Rows held for the cell layer take
// the columns into their contents (the last one too: the surface draws it
// also on rows that are laid over later).
void GridColumnsDraw(DrawSurface& surface, const std::vector<float>& xs, float h, Color c) {
    GridFillPending& left = GridFillLeft;
    const bool held = left.Surface == &surface && !left.Rows.empty();
    if (xs.empty()) {
        if (!held) GridFillFlush();
        return;
    }
    QImage& im = surface.ImageRef();
    const bool rows = GridThinRuns(surface);
    const bool fill = left.Surface == &surface && left.Rows.empty();
    if (!rows || !(fill || held)) GridFillFlush();
    if (!rows) {
        for (const float x : xs) surface.Line(x, 0.0f, x, h, c);
        return;
    }
    const int iw = im.width(), ih = im.height();
    const int y0 = GridPixelOfTwips(0.0f, TwipsPerPixelY), y1 = GridPixelOfTwips(h, TwipsPerPixelY);
    // Rows y0 .. y1 - 1 going down, y1 + 1 .. y0 going up.
    const int64_t a = std::max<int64_t>(y0 < y1 ? y0 : static_cast<int64_t>(y1) + 1, 0);
    const int64_t b = std::min<int64_t>(y0 < y1 ? static_cast<int64_t>(y1) - 1 : y0, ih - 1);
    std::vector<int> cols;
    if (y0 != y1)
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            const int col = GridPixelOfTwips(xs[i], TwipsPerPixelX);
            if (col >= 0 && col < iw) cols.push_back(col);
        }
    const bool columns = !cols.empty() && a <= b;
    const uint32_t v = ColorToQRgb(TranslateColor(c));
    // The row contents with these columns, the last one included.
    const int lastCol = GridPixelOfTwips(xs.back(), TwipsPerPixelX);
    const bool lastIn = y0 != y1 && a <= b && lastCol >= 0 && lastCol < iw;
    const auto withColumns = [&](std::vector<uint32_t> row) {
        if (a <= b)
            for (const int col : cols) row[static_cast<size_t>(col)] = v;
        if (lastIn) row[static_cast<size_t>(lastCol)] = v;
        return row;
    };
    if (fill) {
        // The fill and the columns: each row a copy of the row they make
        // (the plain fill above and below the columns' rows).
        std::vector<uint32_t> plain(static_cast<size_t>(iw), left.Pixel);
        std::vector<uint32_t> lined = withColumns(plain);
        if (GridRowsWithCellsOn && GridRowsHold) {
            left.RowOf.assign(static_cast<size_t>(ih), 0);
            if (columns || lastIn)
                for (int64_t y = a; y <= b; ++y) left.RowOf[static_cast<size_t>(y)] = 1;
            left.Rows.clear();
            left.Rows.push_back(std::move(plain));
            left.Rows.push_back(std::move(lined));
        } else {
            left = {};
            uchar* bits = im.bits();
            const qsizetype stride = im.bytesPerLine();
            const size_t bytes = static_cast<size_t>(iw) * sizeof(uint32_t);
            for (int64_t y = 0; y < ih; ++y)
                std::memcpy(bits + stride * y, (columns && y >= a && y <= b ? lined : plain).data(), bytes);
        }
    } else if (held && (columns || lastIn)) {
        // Laid rows take the columns now (the last from the surface); the
        // others' contents take them all.
        std::vector<int> now(left.Rows.size(), -1);
        uchar* bits = im.bits();
        const qsizetype stride = im.bytesPerLine();
        for (int64_t y = a; y <= b && y < static_cast<int64_t>(left.RowOf.size()); ++y) {
            uint8_t& of = left.RowOf[static_cast<size_t>(y)];
            if (of == kGridRowLaid) {
                uint32_t* row = reinterpret_cast<uint32_t*>(bits + stride * y);
                for (const int col : cols) row[col] = v;
                continue;
            }
            int& to = now[of];
            if (to < 0) {
                to = static_cast<int>(left.Rows.size());
                left.Rows.push_back(withColumns(left.Rows[of]));
            }
            of = static_cast<uint8_t>(to);
        }
        // Rows of too many kinds to be worth holding are laid now.
        if (left.Rows.size() >= 64) GridFillFlush();
    } else if (columns) {
        uchar* bits = im.bits();
        const qsizetype stride = im.bytesPerLine();
        for (int64_t y = a; y <= b; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(bits + stride * y);
            for (const int col : cols) row[col] = v;
        }
    }
    surface.Line(xs.back(), 0.0f, xs.back(), h, c);
}

// Before a line along the row at y (twips) is drawn on the surface: a row
// held for the cell layer is laid first; a line that may touch more than its
// row lays them all.
void GridRowBeforeLine(DrawSurface& surface, float y) {
    if (!GridRowsHeld(surface)) return;
    if (!GridThinRuns(surface)) {
        GridFillFlush();
        return;
    }
    const int row = GridPixelOfTwips(y, TwipsPerPixelY);
    GridRowsLayHeld(GridFillLeft, surface.ImageRef(), row, row + 1);
}

// Horizontal lines from 0 to w at each y, as surface.Line draws them one by
// one. On rows held for the cell layer a thin solid copying pen on a 32-bit
// picture measured in twips does not lay them: each such row takes a held
// content of its own (its content with the line), which the later passes
// work on as on the others; rows laid already take the line in place. The
// last line is drawn by the surface on its laid row, which leaves its pen
// and position as the lines one by one would.
void GridRowsDraw(DrawSurface& surface, const std::vector<float>& ys, float w, Color c) {
    if (ys.empty()) return;
    size_t drawn = 0;
    if (GridRowsHeld(surface) && GridThinRuns(surface)) {
        GridFillPending& left = GridFillLeft;
        QImage& im = surface.ImageRef();
        const int iw = im.width();
        const int x0 = GridPixelOfTwips(0.0f, TwipsPerPixelX), x1 = GridPixelOfTwips(w, TwipsPerPixelX);
        // Pixels x0 .. x1 - 1 going right, x1 + 1 .. x0 going left.
        const int64_t a = std::max<int64_t>(x0 < x1 ? x0 : static_cast<int64_t>(x1) + 1, 0);
        const int64_t b = std::min<int64_t>(x0 < x1 ? static_cast<int64_t>(x1) - 1 : x0, iw - 1);
        const uint32_t v = (ColorToQRgb(TranslateColor(c)) & 0xFFFFFFu) | 0xFF000000u;
        const int rows = std::min(im.height(), static_cast<int>(left.RowOf.size()));
        std::array<int16_t, 256> now;
        now.fill(-1);
        for (; drawn + 1 < ys.size(); ++drawn) {
            const int row = GridPixelOfTwips(ys[drawn], TwipsPerPixelY);
            if (x0 == x1 || a > b || row < 0 || row >= rows) continue;
            uint8_t& of = left.RowOf[static_cast<size_t>(row)];
            if (of != kGridRowLaid && now[of] < 0 && left.Rows.size() < 64) {
                now[of] = static_cast<int16_t>(left.Rows.size());
                std::vector<uint32_t> lined = left.Rows[of];
                std::fill(lined.begin() + a, lined.begin() + b + 1, v);
                left.Rows.push_back(std::move(lined));
            }
            if (of != kGridRowLaid && now[of] >= 0) {
                of = static_cast<uint8_t>(now[of]);
                continue;
            }
            // Too many kinds of rows held: this one is laid.
            GridRowsLayHeld(left, im, row, row + 1);
            uint32_t* p = reinterpret_cast<uint32_t*>(im.scanLine(row));
            std::fill(p + a, p + b + 1, v);
        }
    }
    for (; drawn < ys.size(); ++drawn) {
        GridRowBeforeLine(surface, ys[drawn]);
        surface.Line(0.0f, ys[drawn], w, ys[drawn], c);
    }
}

} // namespace

void GridFillFlush() {
    GridFillPending left = std::exchange(GridFillLeft, {});
    DrawSurface* s = left.Surface;
    if (!s) return;
    QImage& im = s->ImageRef();
    if (im.isNull()) return;
    if (left.Rows.empty()) im.fill(left.Pixel);
    else GridRowsLayHeld(left, im, 0, im.height());
}

bool GridRowsHeld(const DrawSurface& surface) {
    return GridFillLeft.Surface == &surface && !GridFillLeft.Rows.empty();
}

void GridRowsLay(DrawSurface& surface, int y0, int y1) {
    if (GridRowsHeld(surface)) GridRowsLayHeld(GridFillLeft, surface.ImageRef(), y0, y1);
}

void GridLinesDraw(int16_t windowSlot, DrawSurface& surface, int16_t lineWidth, float cellW, float cellH,
                   int16_t emphasise, int16_t every, Color colour) {
    const GridPens pen = GridPensFor(surface, lineWidth, colour);
    surface.SetDrawWidth(pen.Width);
    if (!GridStepUsable(cellW) || !GridStepUsable(cellH)) GridFillFlush();
    if (GridStepUsable(cellW) && GridStepUsable(cellH)) {
        const float w = surface.Width(), h = surface.Height();
        const auto vertical = [&](Color c, int32_t first, bool emphasisOnly) {
            std::vector<float> xs;
            GridStepsEach(cellW, w, [&](float x, int32_t index) {
                if (emphasisOnly && (first + index) % every != 0) return;
                xs.push_back(x == w ? x - pen.HalfX : x);
            });
            GridColumnsDraw(surface, xs, h, c);
        };
        const auto horizontal = [&](Color c, int32_t first, bool emphasisOnly) {
            std::vector<float> ys;
            GridStepsEach(cellH, h, [&](float y, int32_t index) {
                if (emphasisOnly && (first + index) % every != 0) return;
                ys.push_back(y == h ? y - pen.HalfY : y);
            });
            GridRowsDraw(surface, ys, w, c);
        };
        vertical(pen.Thin, 0, false);
        horizontal(pen.Thin, 0, false);
        // An emphasis spacing below 1 emphasises nothing.
        if (emphasise != 0 && every >= 1) {
            const GridViewArea area = GridViewAreaOf(windowSlot, surface, cellW, cellH);
            vertical(pen.Full, area.FirstCol, true);
            horizontal(pen.Full, area.FirstRow, true);
        }
    }
    surface.SetDrawWidth(1);
}

void GridMeasuresDraw(int16_t windowSlot, DrawSurface& surface, int16_t lineWidth, float cellW, float cellH,
                      const std::vector<BSRecord>& records, int32_t count, int16_t emphasise, int16_t every,
                      Color colour) {
    const GridPens pen = GridPensFor(surface, lineWidth, colour);
    surface.SetDrawWidth(pen.Width);
    if (GridStepUsable(cellW) && GridStepUsable(cellH)) {
        // Records beyond the list (a damaged count) are not read.
        const int32_t n = std::clamp<int32_t>(count, 0, static_cast<int32_t>(records.size()) - 1);
        const GridViewArea area = GridViewAreaOf(windowSlot, surface, cellW, cellH);
        const float reachX = static_cast<float>(pen.Width) * TwipsPerPixelX;
        const float reachY = static_cast<float>(pen.Width) * TwipsPerPixelY;
        const auto pass = [&](Color c, bool emphasisOnly) {
            for (int32_t k = 0; k <= area.Rows; ++k) {
                const int64_t row = static_cast<int64_t>(area.FirstRow) + k;
                if (emphasisOnly && row % every != 0) continue;
                const float y = k * cellH - (k == area.Rows ? pen.HalfY : 0.0f);
                GridMeasuresLine(true, Narrow32(2 * row), records, n, [&](long a, long b) {
                    surface.Line((a / 200.0f - area.FirstCol) * cellW - reachX, y,
                                 (b / 200.0f - area.FirstCol) * cellW + reachX, y, c);
                });
            }
            for (int32_t k = 0; k <= area.Cols; ++k) {
                const int64_t col = static_cast<int64_t>(area.FirstCol) + k;
                if (emphasisOnly && col % every != 0) continue;
                const float x = k * cellW - (k == area.Cols ? pen.HalfX : 0.0f);
                GridMeasuresLine(false, Narrow32(2 * col), records, n, [&](long a, long b) {
                    surface.Line(x, (a / 200.0f - area.FirstRow) * cellH - reachY, x,
                                 (b / 200.0f - area.FirstRow) * cellH + reachY, c);
                });
            }
        };
        pass(pen.Thin, false);
        if (emphasise != 0 && every >= 1) pass(pen.Full, true);
        SortList->Clear();
        surface.PictureFromImage();
    }
    surface.SetDrawWidth(1);
}

namespace {

// A size in cells as its shortest decimal text ("3", "2.5", ".5").
std::string GridSizeText(double v) {
    if (v == std::floor(v)) return std::to_string(static_cast<int64_t>(v));
    std::string s = std::to_string(v);   // fixed, six decimals
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    return s;
}

} // namespace

void SizeLabelPrint(DrawSurface& surface, const BSRecord& record, float cellW, float cellH, int16_t originX,
                    int16_t originY, Color colour) {
    const int corner = record.Pen & 7;
    if (corner == 0) return;
    const double w = (record.X2 - record.X1) / 2.0 + 1.0;
    const double h = (record.Y2 - record.Y1) / 2.0 + 1.0;
    const std::string text = GridSizeText(w) + "\xD7" + GridSizeText(h) + " ";

    surface.SetFontName("Arial");
    // A cell narrower than a pixel still gets the smallest font.
    const double points = std::floor(cellW * 0.75 / TwipsPerPixelX + 0.5);
    surface.SetFontSize(static_cast<float>(std::clamp(points, 1.0, 2160.0)));
    surface.SetFontItalic(true);
    surface.SetFontBold(false);
    surface.SetFontUnderline(false);
    const Color fore = surface.ForeColor();
    surface.SetForeColor(colour);

    float x = 0.0f, y = 0.0f;
    if (corner % 2 == 1) x = static_cast<float>((record.X1 / 2.0 - originX - 0.75) * cellW);
    else x = static_cast<float>((record.X2 / 2.0 - originX) * cellW) - surface.TextWidth(text);
    if (corner >= 3) y = static_cast<float>((record.Y2 / 2.0 - originY) * cellH) - surface.TextHeight(text);
    else y = static_cast<float>((record.Y1 / 2.0 - originY - 0.9) * cellH);
    surface.SetCurrentX(x);
    surface.SetCurrentY(y);
    surface.Print(text);
    surface.SetForeColor(fore);
}

} // namespace tme
