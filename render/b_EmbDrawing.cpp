/*
 * Draws an object's stitches and runs as lines in their pen colours, then lays point circles and
 * shaded balls over them. EmbroideryDraw fixes the order: the line pass fills the frame's position
 * table and line width, and the point pass reads both. Both lists count from 1 and leave record 0
 * unused, and record coordinates are indexes into the position table. While lines are drawn,
 * EmbSlowRun can slow the work down, move a marker and a cursor along, and refresh the view.
 */
#include "render/b_EmbDrawing.h"
#include "core/b_Controls.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/c_GradFill.h"
#include "core/b_ProgramState.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_Overlay.h"
#include "render/b_ViewColors.h"
#include "render/b_ViewContext.h"

namespace tme {

namespace {

// Seconds on a monotonic clock (so the half-second refresh goes on over
// midnight).
double EmbDrawClock() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int EmbDrawPixelsX(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX)); }
int EmbDrawPixelsY(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY)); }

// The slow redraw of one drawing.
struct EmbSlowRun {
    c_Object& o;
    DrawSurface& canvas;
    // The delay found at the start. Finish tests this copy, because events handled during the
    // drawing may change SlowDraw[0] meanwhile.
    int16_t atStart = 0;
    bool liveRefresh = false;
    double lastRefresh = 0.0;

    void Refresh() {
        // Errors in refreshing are ignored so that they do not break off the drawing itself. The
        // time is noted only at full speed, since a slow drawing refreshes after each item anyway.
        IgnoreErrors([this] {
            canvas.Refresh();
            if (QWidget* view = o.ViewPicture[0].data()) FormOf(view)->update();
            if (o.SlowDraw[0] != 0) QCoreApplication::processEvents();
            else lastRefresh = EmbDrawClock();
        });
    }

    void Start() {
        // The refresh comes first: it may process events that change the delay read next, and at
        // full speed it starts the half-second count.
        Refresh();
        atStart = o.SlowDraw[0];
        liveRefresh = Render.Dpi <= 0 && Render.Active == 0;
    }

    void MoveMarker(float x, float y) {
        if (QWidget* marker = o.HandleShapes[1].data())
            marker->move(EmbDrawPixelsX(x - 120.0f), EmbDrawPixelsY(y - 120.0f));
    }

    void FirstPoint(float x, float y) {
        if (o.SlowDraw[0] == 0) return;
        MoveMarker(x, y);
        if (QWidget* marker = o.HandleShapes[1].data()) {
            const Color fill(0x80FFFF);
            marker->setProperty("FillColor", static_cast<uint>(ColorToQRgb(fill)));
            QPalette pal = marker->palette();
            pal.setColor(QPalette::Window, QColor::fromRgb(ColorToQRgb(fill)));
            marker->setPalette(pal);
            marker->setAutoFillBackground(true);
            marker->show();
        }
    }

    void CursorStep(int16_t pen, int32_t i) {
        QWidget* cursor = o.SlowIndicator[0].data();
        if (cursor == nullptr) return;
        // A pen without a block of the sequence table has no place on the strip.
        if (pen < 1 || static_cast<size_t>(pen) >= o.SlowRows.size()) return;
        const auto& block = o.SlowRows[static_cast<size_t>(pen)];
        // An empty block has to be left out here, because EmbSlowCursorTop raises a division error
        // for a count of 0.
        if (block[1] == 0) return;
        const float v = EmbSlowCursorTop(pen, i, block[0], block[1], TwipsPerPixelY);
        const int top = EmbDrawPixelsY(v);
        // Many records fall on the same pixel row, so the widget is moved only when its row
        // changes.
        if (cursor->y() != top) cursor->move(cursor->x(), top);
        // The strip scrolls against the cursor: a cursor top of 825 puts it at 0, and 1725 puts it
        // at -900. SlowValue is the lowest position allowed, and 0 switches the scrolling off.
        if (o.SlowValue != 0) {
            if (QWidget* strip = o.SequencePicture[0].data())
                strip->move(strip->x(), EmbDrawPixelsY(std::max(825.0f - v, static_cast<float>(o.SlowValue))));
        }
    }

    void ItemDone(float x, float y, int16_t pen, int32_t i) {
        if (o.SlowDraw[0] != 0) {
            MoveMarker(x, y);
            CursorStep(pen, i);
            // A step below 1 counts as 1, which also keeps the remainder below from dividing by 0.
            // With a delay of 20 and a step of 5, the drawing sleeps 20 ms at records 5, 10, 15
            // and so on. A negative delay refreshes after each item without sleeping.
            const int32_t step = std::max<int32_t>(o.SlowDraw[1], 1);
            if (i % step == 0 && o.SlowDraw[0] > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(o.SlowDraw[0]));
            Refresh();
        } else if (liveRefresh && EmbDrawClock() - lastRefresh > 0.5) {
            Refresh();
        }
    }

    void Finish() {
        // Only a drawing that began slow is wound up. Setting the delay to 0 makes the next
        // drawing run at full speed unless it is set again.
        if (atStart == 0) return;
        if (QWidget* marker = o.HandleShapes[1].data()) marker->hide();
        o.SlowDraw[0] = 0;
        if (QWidget* cursor = o.SlowIndicator[0].data()) cursor->hide();
    }
};

// One list drawn: stitches (with pens and the layer filter) or runs (pen 1,
// no filter).
template <typename Record, typename PenOf, typename Shown>
void EmbDrawPass(const std::vector<Record>& records, int32_t count, DrawSurface& canvas, const OverlayFrame& f,
                 const std::vector<std::array<Color, 3>>& shades, const c_Object& o, int16_t colorSet, EmbSlowRun& slow,
                 PenOf penOf, Shown shown) {
    // The count is cut to what the list holds. With a positive count the list must contain at
    // least its unused record 0, because size() - 1 is unsigned.
    const size_t last = count <= 0 ? 0 : std::min(static_cast<size_t>(count), records.size() - 1);
    const size_t n = f.PtTable.size();
    const auto lastPen = static_cast<int16_t>(std::min<int32_t>(o.PenCount, static_cast<int32_t>(o.Pens.size()) - 1));
    bool first = true;
    for (size_t i = 1; i <= last; ++i) {
        const Record& r = records[i];
        const int16_t pen = penOf(r);
        // A record skipped here or by the range check below leaves the canvas position alone, so
        // the next line starts at the last point that was used.
        if (!shown(pen)) continue;
        if (r.X < 0 || r.Y < 0 || static_cast<size_t>(r.X) >= n || static_cast<size_t>(r.Y) >= n || pen < 0 ||
            pen > lastPen)
            continue;
        const float px = f.PtTable[static_cast<size_t>(r.X)][0];
        const float py = f.PtTable[static_cast<size_t>(r.Y)][1];
        const Color colour = o.Pens[static_cast<size_t>(pen)].Colors[colorSet];
        // The first usable record only sets the starting position, whatever its flag says.
        if (first) {
            canvas.SetCurrentX(px);
            canvas.SetCurrentY(py);
            slow.FirstPoint(px, py);
            first = false;
        } else if (r.Flag != 0) {
            if (CfgDspEmbJs != 0) {
                canvas.SetDrawWidth(1);
                canvas.SetDrawStyle(2);
                canvas.LineTo(px, py, colour);
                canvas.SetDrawStyle(0);
                canvas.SetDrawWidth(f.BsWidthPx);
            } else {
                canvas.SetCurrentX(px);
                canvas.SetCurrentY(py);
            }
        } else {
            const float sx = canvas.CurrentX(), sy = canvas.CurrentY();
            switch (CfgDspEmb3D) {
            case 1: {
                const auto& shade = shades[static_cast<size_t>(pen)];
                const float dx = px - sx, dy = py - sy;
                // Three wide lines, each shorter than the one before, shade the thread from its
                // ends to its middle. For a stitch from 0 to 60 they cover 0 to 60, about 10 to 50
                // and about 20 to 40, so the order matters. A thin line then runs over the full
                // length.
                canvas.SetDrawWidth(f.BsWidthPx);
                canvas.Line(sx, sy, px, py, shade[2]);
                canvas.Line(sx + 0.1666f * dx, sy + 0.1666f * dy, px - 0.1666f * dx, py - 0.1666f * dy, shade[0]);
                canvas.Line(sx + 0.3333f * dx, sy + 0.3333f * dy, px - 0.3333f * dx, py - 0.3333f * dy, shade[1]);
                canvas.SetDrawWidth(1);
                canvas.Line(sx, sy, px, py, shade[2]);
                break;
            }
            case 2:
            case 3: GradFillShape(canvas, sx, sy, px, py, pen, f.BsWidthPx, CfgDspEmb3D); break;
            default: canvas.LineTo(px, py, colour); break;
            }
        }
        slow.ItemDone(px, py, pen, static_cast<int32_t>(i));
    }
}

// Gives run records the field names that EmbDrawPass expects, so one template serves both lists.
struct EmbRunPoint {
    int32_t X = 0, Y = 0;
    uint8_t Flag = 0;
};

// The position of a coordinate pair in the table, or false outside it.
bool EmbDrawAt(const OverlayFrame& f, int64_t x, int64_t y, float& px, float& py) {
    // On failure px and py keep their old values, so callers draw only after a true result.
    if (x < 0 || y < 0 || static_cast<size_t>(x) >= f.PtTable.size() || static_cast<size_t>(y) >= f.PtTable.size())
        return false;
    px = f.PtTable[static_cast<size_t>(x)][0];
    py = f.PtTable[static_cast<size_t>(y)][1];
    return true;
}

// Seven discs over one another, shrinking, lighter and moving up and right.
void EmbDrawBall(DrawSurface& canvas, float x, float y, float r, float sx, float sy, uint32_t base, uint32_t step) {
    float dx = 0, dy = 0;
    // The radius falls from r/2 to r/8, so the largest disc must be painted first or it would
    // cover the others.
    for (uint32_t k = 2; k <= 8; ++k) {
        const Color c(base + k * step);
        canvas.SetFillColor(c);
        canvas.Circle(x + dx, y + dy, r / static_cast<float>(k), c);
        dx += sx;
        dy -= sy;
    }
}

// Base and step are matched so that no colour byte overflows into its neighbour: at k = 8, green
// reaches 0x8000 + 8 * 0xF00 = 0xF800, and red 0xF8.
constexpr uint32_t kEmbBallGreen = 0x8000, kEmbBallGreenStep = 0xF00;
constexpr uint32_t kEmbBallYellow = 0x8080, kEmbBallYellowStep = 0xF0F;
constexpr uint32_t kEmbBallRed = 0x80, kEmbBallRedStep = 0xF;

} // namespace

int16_t EmbLineWidthPx(float cellW) {
    // The value -1 fixes the width at 7 pixels at any zoom. Otherwise it follows the cell: 240
    // twips with CfgDspEmbWd = 1 at 15 twips per pixel gives 240 * 0.125 * 2 / 15 = 4. Thin
    // results are raised to 1.
    if (CfgDspEmbBH == -1) return 7;
    const double w = static_cast<double>(cellW) * 0.125 * (CfgDspEmbWd + 1) / TwipsPerPixelX;
    return std::max<int16_t>(1, CInt(w));
}

std::vector<std::array<float, 2>> EmbPositionTable(bool tenths, int16_t width, int16_t height, float cellW,
                                                   float cellH, int16_t offX, int16_t offY) {
    // One table serves both axes, x in column 0 and y in column 1, so it is sized by the longer
    // side. A width of 100 and a height of 80 give 1011 entries in tenths, or 11001 in hundredths.
    const int32_t size = std::max<int32_t>(std::max<int32_t>(width, height), 0);
    const int32_t n = tenths ? (size + 1) * 10 : (size + 10) * 100;
    std::vector<std::array<float, 2>> t(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i <= n; ++i) {
        // Tenths count from cell 1, hundredths from cell 0. With no offset, index 25 in tenths is
        // 1.5 cells from the edge, while index 250 in hundredths is 2.5 cells.
        if (tenths) {
            t[static_cast<size_t>(i)] = {static_cast<float>((i * 0.1 - offX - 1) * cellW),
                                         static_cast<float>((i * 0.1 - offY - 1) * cellH)};
        } else {
            t[static_cast<size_t>(i)] = {static_cast<float>((i * 0.01 - offX) * cellW),
                                         static_cast<float>((i * 0.01 - offY) * cellH)};
        }
    }
    return t;
}

float EmbSlowCursorTop(int16_t pen, int32_t i, int32_t blockStart, int32_t blockCount, float tppY) {
    if (blockCount == 0) RaiseError(ErrDivisionByZero, "empty colour block");
    // Each pen has 900 twips on the strip, and the record's place in its block is scaled to them.
    // Pen 2, block start 101, count 50 and record 126 give 1800 + 450 - 75 = 2175.
    float v = static_cast<float>(
        std::floor(pen * 900.0 + (static_cast<double>(i) - blockStart) * 900.0 / blockCount + 0.5) - 75.0);
    // Lowers the result to a whole pixel: 2175 at 12 twips per pixel becomes 2172. A pixel size
    // that rounds to 0 skips this, as the remainder would divide by 0.
    const int32_t a = CLng(v);
    const int32_t b = CLng(tppY);
    if (b != 0) v -= static_cast<float>(a % b);
    return v;
}

void EmbDrawStitchesAndRuns(c_Object& o, DrawSurface& canvas, OverlayFrame& f) {
    const CellLayerView view = CellLayerViewOf(o);
    // A colour choice outside -1 to 4 falls back to set 0.
    const int16_t colorSet = view.ColorChoice >= -1 && view.ColorChoice <= 4 ? view.ColorChoice : int16_t{0};
    f.BsWidthPx = EmbLineWidthPx(f.CellW);
    // The unit is chosen once for both lists: tenths as soon as there are stitches, hundredths
    // when there are only runs.
    const bool tenths = o.EmbStitchCount > 0;
    f.PtTable = EmbPositionTable(tenths, o.Width, o.Height, f.CellW, f.CellH, f.OffX, f.OffY);
    const auto lastPen = static_cast<int16_t>(std::min<int32_t>(o.PenCount, static_cast<int32_t>(o.Pens.size()) - 1));
    // The table is indexed by pen and has at least one entry, even without pens. It is filled only
    // for display mode 1, the one mode that reads it.
    std::vector<std::array<Color, 3>> shades(static_cast<size_t>(std::max<int16_t>(lastPen, 0)) + 1);
    if (CfgDspEmb3D == 1) {
        for (int16_t k = 1; k <= lastPen; ++k) {
            const Color c = o.Pens[static_cast<size_t>(k)].Colors[colorSet];
            shades[static_cast<size_t>(k)] = {c, ColorShade(c, 1), ColorShade(c, 4)};
        }
    }
    canvas.SetDrawWidth(f.BsWidthPx);
    EmbSlowRun slow{o, canvas};
    slow.Start();
    EmbDrawPass(
        o.EmbStitches, o.EmbStitchCount, canvas, f, shades, o, colorSet, slow,
        [](const PointRecord& r) { return r.Pen; },
        [&](int16_t pen) { return ClassIsLayerShown(pen, view.LayerStep, view.LayerStepMode); });
    if (o.EmbRunCount > 0) {
        // Starts with one blank record, so that the runs keep counting from 1 as EmbDrawPass
        // requires. A run's Kind is passed on as Flag, so a nonzero Kind is drawn as a jump.
        std::vector<EmbRunPoint> runs(1);
        const size_t last = std::min(static_cast<size_t>(o.EmbRunCount), o.EmbRuns.size() - 1);
        runs.reserve(last + 1);
        for (size_t i = 1; i <= last; ++i) runs.push_back({o.EmbRuns[i].X, o.EmbRuns[i].Y, o.EmbRuns[i].Kind});
        EmbDrawPass(
            runs, static_cast<int32_t>(last), canvas, f, shades, o, colorSet, slow,
            [](const EmbRunPoint&) { return int16_t{1}; }, [](int16_t) { return true; });
    }
    // Called after both passes, so one slow drawing covers stitches and runs.
    slow.Finish();
    canvas.SetDrawWidth(1);
}

void EmbDrawPointsAndBalls(const c_Object& o, DrawSurface& canvas, const OverlayFrame& f) {
    const CellLayerView view = CellLayerViewOf(o);
    auto shown = [&](int16_t pen) { return ClassIsLayerShown(pen, view.LayerStep, view.LayerStepMode); };
    const size_t n = o.EmbStitchCount <= 0 ? 0 : std::min(static_cast<size_t>(o.EmbStitchCount), o.EmbStitches.size() - 1);
    const size_t m = o.EmbRunCount <= 0 ? 0 : std::min(static_cast<size_t>(o.EmbRunCount), o.EmbRuns.size() - 1);
    float px = 0, py = 0;
    if (CfgDspEmbSp != 0) {
        canvas.SetFillColor(Color(0xE0E0E0));
        canvas.SetFillStyle(vbFSSolid);
        // Half the line width in whole pixels, at least 1, turned into twips: width 7 gives 3
        // pixels, or 45 twips at 15 per pixel.
        const int16_t radius = CInt(std::max(f.BsWidthPx / 2, 1) * static_cast<double>(TwipsPerPixelX));
        // Runs get circles only when there are no stitches, and they pass no layer filter.
        if (n > 0) {
            for (size_t i = 1; i <= n; ++i) {
                const PointRecord& r = o.EmbStitches[i];
                if (shown(r.Pen) && EmbDrawAt(f, r.X, r.Y, px, py)) canvas.Circle(px, py, radius, Color(0));
            }
        } else {
            for (size_t i = 1; i <= m; ++i)
                if (EmbDrawAt(f, o.EmbRuns[i].X, o.EmbRuns[i].Y, px, py)) canvas.Circle(px, py, radius, Color(0));
        }
        canvas.SetFillStyle(vbFSTransparent);
    }
    if (CfgDspEmbCm != 0) {
        if (n > 0) {
            const float r = f.CellW, sx = f.CellW / 32.0f, sy = f.CellH / 32.0f;
            canvas.SetFillStyle(vbFSSolid);
            // The first and last stitches get their balls even when their layer is hidden; only
            // the colour changes between them are filtered. With a single stitch, red is painted
            // over green.
            const PointRecord& a = o.EmbStitches[1];
            if (EmbDrawAt(f, a.X, a.Y, px, py)) EmbDrawBall(canvas, px, py, r, sx, sy, kEmbBallGreen, kEmbBallGreenStep);
            for (size_t i = 2; i < n; ++i) {
                const PointRecord& s = o.EmbStitches[i];
                // The pen is compared with the record just before, whether that one is shown or
                // not.
                if (shown(s.Pen) && s.Pen != o.EmbStitches[i - 1].Pen && EmbDrawAt(f, s.X, s.Y, px, py))
                    EmbDrawBall(canvas, px, py, r, sx, sy, kEmbBallYellow, kEmbBallYellowStep);
            }
            const PointRecord& z = o.EmbStitches[n];
            if (EmbDrawAt(f, z.X, z.Y, px, py)) EmbDrawBall(canvas, px, py, r, sx, sy, kEmbBallRed, kEmbBallRedStep);
            canvas.SetFillStyle(vbFSTransparent);
        } else if (m > 0) {
            // Five times the stitch ball in every measure: the offset of 1/6.4 cell is 5/32, so
            // the shading keeps its proportions.
            const float r = 5.0f * f.CellW, sx = f.CellW / 6.4f, sy = f.CellH / 6.4f;
            canvas.SetFillStyle(vbFSSolid);
            if (EmbDrawAt(f, o.EmbRuns[1].X, o.EmbRuns[1].Y, px, py))
                EmbDrawBall(canvas, px, py, r, sx, sy, kEmbBallGreen, kEmbBallGreenStep);
            if (EmbDrawAt(f, o.EmbRuns[m].X, o.EmbRuns[m].Y, px, py))
                EmbDrawBall(canvas, px, py, r, sx, sy, kEmbBallRed, kEmbBallRedStep);
            canvas.SetFillStyle(vbFSTransparent);
        }
    }
}

void EmbroideryDraw(c_Object& object, DrawSurface& canvas, OverlayFrame& frame) {
    // This must come first: the second call takes its positions and circle size from the frame
    // filled here, and its marks have to lie over the lines.
    EmbDrawStitchesAndRuns(object, canvas, frame);
    EmbDrawPointsAndBalls(object, canvas, frame);
}

} // namespace tme
