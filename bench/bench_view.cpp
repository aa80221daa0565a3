// A full-HD pattern view (1920 x 1080 pixels) of a 500 x 500 pattern with
// symbols (and of larger ones, for the growth), at 10-pixel cells (zoom 1.5
// on fabric 14): the cell layer as the
// view draws it, beside a baseline measured in the same run, in which each
// pen's cell tile is drawn once with QPainter and copied to every cell.
//
// The pattern also carries 5,000 back stitches, 2,000 knots and 2,000 beads
// for the drawing of the whole view. A scroll by one cell is measured as the
// view can do it: the picture shifted by a block copy and the new column's
// cells drawn (no strip redraw of the over-items exists).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "BenchSupport.h"

#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Gdi.h"
#include "platform/PictureBox.h"
#include "render/b_CellStitches.h"
#include "render/b_CellSymbols.h"
#include "render/b_Overlay.h"
#include "render/b_Redraw.h"
#include "render/c_Sparkle.h"

namespace {

constexpr int kViewSide = 500;
constexpr int kViewPens = 300;
constexpr float kViewZoom = 150.0f;   // twips per cell: 10 pixels
constexpr int kViewW = 1920;
constexpr int kViewH = 1080;
constexpr int kViewCols = kViewW / 10;
constexpr int kViewRows = kViewH / 10;
constexpr int kViewOrigin = 150;      // first visible column and row minus 1

uint32_t ViewBenchRandom(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

// Mostly full crosses in regions of one pen (as a pattern made from a picture
// has them) with half and quarter stitches mixed in; pens with distinct
// colours and symbols 33..232, in "Arial" (so code 173 is the soft hyphen).
// 500 x 500 cells, or side x side with as many stitches, knots and beads
// for each cell.
tme::c_Object& ViewPattern(int side = kViewSide) {
    static std::map<int, std::unique_ptr<tme::c_Object>> made;
    std::unique_ptr<tme::c_Object>& o = made[side];
    if (o) return *o;
    o = std::make_unique<tme::c_Object>();
    o->Width = static_cast<int16_t>(side);
    o->Height = static_cast<int16_t>(side);
    o->ObjectId = 1;
    o->Pens.resize(kViewPens + 1);
    o->PenCount = kViewPens;
    for (int p = 1; p <= kViewPens; ++p) {
        tme::PalEnt& pen = o->Pens[static_cast<size_t>(p)];
        const tme::Color c = tme::RGB(static_cast<uint8_t>(p * 37), static_cast<uint8_t>(p * 91),
                                      static_cast<uint8_t>(p * 53));
        for (int i = 0; i <= 4; ++i) pen.Colors[i] = c;
        pen.Colors[-1] = tme::Color(p % 2 ? 0xFFFFFF : 0);
        pen.Symbol = static_cast<int16_t>(33 + p % 200);
        pen.SymbolFont = "Arial";
    }
    o->CellGrid.Redim(side, side);
    uint32_t seed = 2024;
    for (int y = 1; y <= side; ++y)
        for (int x = 1; x <= side; ++x) {
            const int16_t pen = static_cast<int16_t>(
                1 + ((x / 7) * 31 + (y / 5) * 17 + ViewBenchRandom(seed) % 3) % kViewPens);
            tme::CellRecord r{pen, pen, pen, pen, 0};
            const uint32_t kind = ViewBenchRandom(seed) % 20;
            if (kind == 0) r = {pen, 0, 0, pen, 0};
            else if (kind == 1)
                // (A larger pattern keeps the pairs of pens to a few per pen,
                // so that its records stay as many as the 500-cell one's.)
                r = {0,
                     static_cast<int16_t>(side == kViewSide ? 1 + ViewBenchRandom(seed) % kViewPens
                                                            : 1 + (pen + ViewBenchRandom(seed) % 100) % kViewPens),
                     pen, 0, 0};
            else if (kind == 2) r.Marks = 1;
            else if (kind == 3) continue;   // an empty cell
            o->CellGrid(x, y) = tme::CellRecordIntern(o->CellRecords, r);
        }
    // Back stitches, knots and beads (half-cell positions 2..2 x side).
    const auto half = [&] { return static_cast<int16_t>(2 + ViewBenchRandom(seed) % (2 * side - 2)); };
    const auto pen = [&] { return static_cast<int16_t>(1 + ViewBenchRandom(seed) % kViewPens); };
    const int scale = (side / kViewSide) * (side / kViewSide);
    const int stitches = 5000 * scale, points = 2000 * scale;
    o->BackStitches.resize(size_t(stitches) + 1);
    o->BackStitchCount = stitches;
    for (int i = 1; i <= stitches; ++i) {
        tme::BSRecord& b = o->BackStitches[static_cast<size_t>(i)];
        b.X1 = half();
        b.Y1 = half();
        b.X2 = static_cast<int16_t>(std::min<int>(b.X1 + 1 + ViewBenchRandom(seed) % 6, 2 * side));
        b.Y2 = static_cast<int16_t>(std::min<int>(b.Y1 + ViewBenchRandom(seed) % 6, 2 * side));
        b.Pen = pen();
    }
    o->PointRecords.resize(size_t(points) + 1);
    o->PointCount = points;
    o->Beads.resize(size_t(points) + 1);
    o->BeadCount = points;
    for (int i = 1; i <= points; ++i) {
        tme::PointRecord& k = o->PointRecords[static_cast<size_t>(i)];
        k.X = half();
        k.Y = half();
        k.Pen = pen();
        tme::PointRecord& b = o->Beads[static_cast<size_t>(i)];
        b.X = half();
        b.Y = half();
        b.Pen = pen();
    }
    return *o;
}

void ViewBenchSetUp() {
    tmbench::EnsureApplication();
    tme::TwipsPerPixelX = tme::TwipsPerPixelY = 15.0f;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    tme::FolderProgram = exe.parent_path().parent_path().string();   // the build folder holds GUI/
}

tme::CellLayerView ViewBenchWindow() {
    tme::CellLayerView view;
    view.PatternObject = 1;
    view.OriginX = kViewOrigin;
    view.OriginY = kViewOrigin;
    view.VisibleCols = kViewCols;
    view.VisibleRows = kViewRows;
    view.ShowSymbols = 1;
    return view;
}

// The cell layer of the view: the tile sheet of the used records, then every
// visible cell composed from it. Each redraw marks the symbol font stale, as
// the view's redraw does.
void BM_ViewCellLayer(benchmark::State& state) {
    ViewBenchSetUp();
    tme::c_Object& o = ViewPattern();
    const int16_t savedStyle = tme::CfgDispStyl;
    tme::CfgDispStyl = static_cast<int16_t>(state.range(0));
    const tme::CellLayerView view = ViewBenchWindow();
    tme::DrawSurface shown, work;
    shown.SetPixelSize(kViewW, kViewH);
    for (auto _ : state) {
        tme::SymbolFontStale = -1;
        tme::DrawSurface* w = &work;
        tme::DrawUnderItems(o, shown, w, kViewZoom, kViewZoom, -1, 0, 0, view, tme::RenderFlags{});
        benchmark::ClobberMemory();
    }
    state.counters["records"] = static_cast<double>(tme::CellLayerLastStats.TilesDrawn);
    state.counters["cells"] = static_cast<double>(tme::CellLayerLastStats.CellsPlaced);
    tme::CfgDispStyl = savedStyle;
}
// Style 0 (boxes) and 3 (black symbols).
BENCHMARK(BM_ViewCellLayer)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// A scroll by one cell to the right, as the view can do it without a strip
// redraw of its own: the view shifted one cell left onto itself (BitBlt),
// then the new column drawn by the cell layer into a one-column picture and
// copied to the right edge.
void BM_ViewScrollOneCell(benchmark::State& state) {
    ViewBenchSetUp();
    tme::c_Object& o = ViewPattern();
    const int16_t savedStyle = tme::CfgDispStyl;
    tme::CfgDispStyl = static_cast<int16_t>(state.range(0));
    tme::CellLayerView view = ViewBenchWindow();
    tme::DrawSurface shown, work, column;
    shown.SetPixelSize(kViewW, kViewH);
    column.SetPixelSize(10, kViewH);
    {
        tme::DrawSurface* w = &work;
        tme::DrawUnderItems(o, shown, w, kViewZoom, kViewZoom, -1, 0, 0, view, tme::RenderFlags{});
    }
    tme::CellLayerView strip = view;
    strip.VisibleCols = 1;
    int step = 0;
    for (auto _ : state) {
        tme::BitBlt(shown.hDC(), 0, 0, kViewW - 10, kViewH, &shown.hDC(), 10, 0, tme::SRCCOPY);
        strip.OriginX = static_cast<int16_t>(kViewOrigin + kViewCols + step);
        step = (step + 1) % 100;
        column.ImageRef().fill(0xFFFFFFFF);
        tme::SymbolFontStale = -1;
        tme::DrawSurface* w = &work;
        tme::DrawUnderItems(o, column, w, kViewZoom, kViewZoom, -1, 0, 0, strip, tme::RenderFlags{});
        tme::BitBlt(shown.hDC(), kViewW - 10, 0, 10, kViewH, &column.hDC(), 0, 0, tme::SRCCOPY);
        benchmark::ClobberMemory();
    }
    tme::CfgDispStyl = savedStyle;
}
BENCHMARK(BM_ViewScrollOneCell)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// The lean tile copy of the view's cells (see BM_ViewLeanTileCopy below).
class LeanTileCopy {
public:
    explicit LeanTileCopy(const tme::c_Object& o) : o_(o), blank_(kCell, kCell, QImage::Format_RGB32), tiles_(o.Pens.size()),
                                                    view_(kViewW, kViewH, QImage::Format_RGB32) {
        blank_.fill(Qt::white);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(8);
        f.setStyleStrategy(QFont::NoAntialias);
        for (size_t p = 1; p < o.Pens.size(); ++p) {
            const tme::PalEnt& pen = o.Pens[p];
            QImage tile(kCell, kCell, QImage::Format_RGB32);
            tile.fill(Qt::white);
            QPainter tp(&tile);
            tp.fillRect(1, 1, kCell - 1, kCell - 1, QColor(tme::ColorToQRgb(pen.Colors[0])));
            tp.setFont(f);
            tp.setPen(QColor(tme::ColorToQRgb(pen.Colors[-1])));
            tp.drawText(QRect(1, 1, kCell - 1, kCell - 1), Qt::AlignCenter, QString(QChar(pen.Symbol)));
            tp.end();
            tiles_[p] = std::move(tile);
        }
    }
    void Run() {
        uchar* const bits = view_.bits();
        const qsizetype stride = view_.bytesPerLine();
        constexpr size_t kRowBytes = kCell * sizeof(QRgb);
        for (int r = 0; r < kViewRows; ++r)
            for (int c = 0; c < kViewCols; ++c) {
                const QImage* tile = &blank_;
                const int16_t rec = o_.CellGrid(kViewOrigin + c + 1, kViewOrigin + r + 1);
                if (rec > 0) {
                    const tme::CellRecord& cr = o_.CellRecords[static_cast<size_t>(rec)];
                    const int16_t p = cr.PenTL != 0 ? cr.PenTL : cr.PenBL;
                    if (p > 0 && static_cast<size_t>(p) < tiles_.size()) tile = &tiles_[static_cast<size_t>(p)];
                }
                uchar* dst = bits + (r * kCell) * stride + c * static_cast<qsizetype>(kRowBytes);
                for (int y = 0; y < kCell; ++y)
                    std::memcpy(dst + y * stride, tile->constScanLine(y), kRowBytes);
            }
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
    }

private:
    static constexpr int kCell = 10;
    const tme::c_Object& o_;
    QImage blank_;
    std::vector<QImage> tiles_;
    QImage view_;
};

// What a run of the view's redraw draws.
enum class ViewDrawn {
    Whole,     // the whole redraw
    NoItems,   // the whole redraw of the pattern with no back stitches, knots or beads
    Items,     // the over-items alone, on the view as one whole redraw left it
    WholeAgainstLean,  // the whole redraw, each run followed by one lean tile copy
    OwnPixelsAgainstLean,  // as WholeAgainstLean, in turn drawn in the view's own pixels and into fresh ones
};

// The whole redraw of the view (base layer, cells, grid, over-items with
// the back stitches, knots and beads, markers, centre mark, the sparkle
// background) in its window, as the editor runs it after a change. NoItems
// draws the same view of the pattern with its back stitches, knots and beads
// taken away (what the lean tile copy below draws, too). Items draws only
// the over-items (back stitches, knots, beads with their sparkles, the view's
// decorations) over the view, each run starting a new sparkle configuration
// as the redraw does: their own work, without the cell layer's time around
// it. The rows the items write stay in the caches from one run to the next,
// as they do not after the cell layer has written the whole view: the whole
// redraw less NoItems is their cost with that traffic.
void ViewFullRedraw(benchmark::State& state, ViewDrawn drawn, int side = kViewSide) {
    const bool items = drawn != ViewDrawn::NoItems;
    ViewBenchSetUp();
    tme::c_Object& o = ViewPattern(side);
    const int32_t savedCounts[3] = {o.BackStitchCount, o.PointCount, o.BeadCount};
    if (!items) o.BackStitchCount = o.PointCount = o.BeadCount = 0;
    const int16_t savedStyle = tme::CfgDispStyl;
    tme::CfgDispStyl = static_cast<int16_t>(state.range(0));
    const bool savedKeep = tme::CellSheetKeepOn;
    tme::CellSheetKeepOn = state.range(1) != 0;
    tme::ObjectTableReset();
    tmbench::ObjectInTable(1, o);
    tme::WindowTableReset();
    tme::WindowSlot& w = tme::WindowTable[1];
    w.InUse = -1;
    w.ObjIndex = 1;
    w.ViewFirst = {kViewOrigin, kViewOrigin};
    w.ViewCount = {kViewCols, kViewRows};
    w.ShowSymbols = 1;
    w.Sparkle = std::make_shared<tme::c_Sparkle>();
    tme::DrawSurface sparkleBack, sparkleSprites;
    tme::SparkleSpritesMake(sparkleSprites);
    w.Sparkle->ClassIni(sparkleBack, sparkleSprites);
    auto view = std::make_unique<tme::PictureBox>();
    auto work = std::make_unique<tme::PictureBox>();
    view->SetPixelSize(kViewW, kViewH);
    o.OwnerWindow = 1;
    o.ZoomX[0] = o.ZoomY[0] = kViewZoom;
    o.ViewPicture[0] = view.get();
    o.DisplayPicture[0] = work.get();
    try {
        if (drawn == ViewDrawn::Items) {
            tme::Redraw(o, 0, 0);
            tme::DrawSurface* workPic = work.get();
            for (auto _ : state) {
                w.Sparkle->ClassNewConfig(0);
                tme::DrawOverItems(o, 0, *view, workPic, -1, kViewZoom, kViewZoom, 0, 0, o.ViewBackColor,
                                   o.ObjectBackColor);
                benchmark::ClobberMemory();
            }
            state.counters["sparkles"] = static_cast<double>(w.Sparkle->ItemCount);
        } else if (drawn == ViewDrawn::WholeAgainstLean) {
            // Each redraw is timed beside a lean copy run right after it, so
            // both meet the same load of the machine; the row's time is the
            // redraw's, and "ratio" the sum of the redraws over the sum of
            // the lean copies.
            LeanTileCopy lean(o);
            double redrawSum = 0, leanSum = 0;
            for (auto _ : state) {
                const auto t0 = std::chrono::steady_clock::now();
                tme::Redraw(o, 0, 0);
                benchmark::ClobberMemory();
                const auto t1 = std::chrono::steady_clock::now();
                lean.Run();
                const auto t2 = std::chrono::steady_clock::now();
                const double redrawS = std::chrono::duration<double>(t1 - t0).count();
                redrawSum += redrawS;
                leanSum += std::chrono::duration<double>(t2 - t1).count();
                state.SetIterationTime(redrawS);
            }
            if (leanSum > 0) {
                state.counters["leanMs"] = 1000.0 * leanSum / static_cast<double>(state.iterations());
                state.counters["ratio"] = redrawSum / leanSum;
            }
        } else if (drawn == ViewDrawn::OwnPixelsAgainstLean) {
            // Each run: the redraw in the view's own pixels and a lean copy,
            // then the redraw into a fresh picture beside the sparkles' kept
            // background and a lean copy. The row's time is the first redraw;
            // the counters give each redraw's and each lean copy's mean time
            // and the two ratios.
            LeanTileCopy lean(o);
            double sums[4] = {0, 0, 0, 0};
            const auto timed = [](double& sum, const auto& run) {
                const auto t0 = std::chrono::steady_clock::now();
                run();
                benchmark::ClobberMemory();
                const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                sum += s;
                return s;
            };
            for (auto _ : state) {
                tme::RedrawInOwnPixelsOn = true;
                const double own = timed(sums[0], [&] { tme::Redraw(o, 0, 0); });
                timed(sums[1], [&] { lean.Run(); });
                tme::RedrawInOwnPixelsOn = false;
                timed(sums[2], [&] { tme::Redraw(o, 0, 0); });
                timed(sums[3], [&] { lean.Run(); });
                state.SetIterationTime(own);
            }
            tme::RedrawInOwnPixelsOn = true;
            const double n = static_cast<double>(state.iterations());
            if (sums[1] > 0 && sums[3] > 0 && n > 0) {
                state.counters["ownMs"] = 1000.0 * sums[0] / n;
                state.counters["ownLeanMs"] = 1000.0 * sums[1] / n;
                state.counters["freshMs"] = 1000.0 * sums[2] / n;
                state.counters["freshLeanMs"] = 1000.0 * sums[3] / n;
                state.counters["ownRatio"] = sums[0] / sums[1];
                state.counters["freshRatio"] = sums[2] / sums[3];
            }
        } else {
            for (auto _ : state) {
                tme::Redraw(o, 0, 0);
                benchmark::ClobberMemory();
            }
            state.counters["drawnMs"] = static_cast<double>(o.DrawTime);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    o.ViewPicture[0] = nullptr;
    o.DisplayPicture[0] = nullptr;
    o.OwnerWindow = 0;
    tme::WindowTableReset();
    tme::ObjectTableReset();
    tme::CfgDispStyl = savedStyle;
    tme::CellSheetKeepOn = savedKeep;
    o.BackStitchCount = savedCounts[0];
    o.PointCount = savedCounts[1];
    o.BeadCount = savedCounts[2];
}
void BM_ViewFullRedraw(benchmark::State& state) { ViewFullRedraw(state, ViewDrawn::Whole); }
// Style 0 and 3 as the view draws them (second argument 1: the cell tile
// sheet kept between redraws), and style 3 with every redraw drawing its
// tile sheet anew (0).
BENCHMARK(BM_ViewFullRedraw)->Args({0, 1})->Args({3, 1})->Args({3, 0})->Unit(benchmark::kMillisecond);

// The same view (style 3, the sheet kept) of patterns of 1000, 2000 and 4000
// cells a side (the third argument) with as many stitches, knots and beads
// for each cell: the growth with the pattern, the view's size the same.
void BM_ViewFullRedrawSide(benchmark::State& state) {
    ViewFullRedraw(state, ViewDrawn::Whole, static_cast<int>(state.range(2)));
}
BENCHMARK(BM_ViewFullRedrawSide)
    ->Args({3, 1, 1000})
    ->Args({3, 1, 2000})
    ->Args({3, 1, 4000})
    ->Unit(benchmark::kMillisecond);

// Style 3 with its kept tile sheet, each redraw timed beside the lean tile
// copy (the ratio of the two under the same load).
void BM_ViewFullRedrawAgainstLean(benchmark::State& state) { ViewFullRedraw(state, ViewDrawn::WholeAgainstLean); }
BENCHMARK(BM_ViewFullRedrawAgainstLean)->Args({3, 1})->Unit(benchmark::kMillisecond)->UseManualTime();

// The same, the redraws in the view's own pixels and into fresh ones in turn.
void BM_ViewFullRedrawOwnPixels(benchmark::State& state) { ViewFullRedraw(state, ViewDrawn::OwnPixelsAgainstLean); }
BENCHMARK(BM_ViewFullRedrawOwnPixels)->Args({3, 1})->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ViewFullRedrawNoItems(benchmark::State& state) { ViewFullRedraw(state, ViewDrawn::NoItems); }
BENCHMARK(BM_ViewFullRedrawNoItems)->Args({3, 1})->Unit(benchmark::kMillisecond);

void BM_ViewOverItems(benchmark::State& state) { ViewFullRedraw(state, ViewDrawn::Items); }
BENCHMARK(BM_ViewOverItems)->Args({3, 1})->Unit(benchmark::kMillisecond);

// The baseline: one tile per pen (its colour and its symbol drawn with
// QPainter in a 9 x 9 box, a grid gap of one pixel), copied with QPainter to
// every visible cell by the pen of its top-left quarter.
void BM_ViewBaseline(benchmark::State& state) {
    ViewBenchSetUp();
    tme::c_Object& o = ViewPattern();
    QImage view(kViewW, kViewH, QImage::Format_RGB32);
    for (auto _ : state) {
        std::map<int16_t, QImage> tiles;
        QPainter out(&view);
        out.fillRect(view.rect(), Qt::white);
        for (int r = 0; r < kViewRows; ++r)
            for (int c = 0; c < kViewCols; ++c) {
                const int16_t rec = o.CellGrid(kViewOrigin + c + 1, kViewOrigin + r + 1);
                if (rec <= 0) continue;
                const tme::CellRecord& cr = o.CellRecords[static_cast<size_t>(rec)];
                const int16_t p = cr.PenTL != 0 ? cr.PenTL : cr.PenBL;
                if (p <= 0) continue;
                auto it = tiles.find(p);
                if (it == tiles.end()) {
                    const tme::PalEnt& pen = o.Pens[static_cast<size_t>(p)];
                    QImage tile(9, 9, QImage::Format_RGB32);
                    tile.fill(tme::ColorToQRgb(pen.Colors[0]));
                    QPainter tp(&tile);
                    QFont f(QStringLiteral("Arial"));
                    f.setPixelSize(8);
                    f.setStyleStrategy(QFont::NoAntialias);
                    tp.setFont(f);
                    tp.setPen(QColor(tme::ColorToQRgb(pen.Colors[-1])));
                    tp.drawText(tile.rect(), Qt::AlignCenter, QString(QChar(pen.Symbol)));
                    tp.end();
                    it = tiles.emplace(p, std::move(tile)).first;
                }
                out.drawImage(c * 10 + 1, r * 10 + 1, it->second);
            }
        out.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewBaseline)->Unit(benchmark::kMillisecond);

// The lean tile copy: every pen's tile (a 10 x 10 cell with its grid gap of
// one white pixel, its colour and its symbol) drawn before the timing, then
// each visible cell's tile (by the pen of its top-left quarter, read from the
// pattern in the timing) copied into the view row by row with memcpy, with no
// painter; a cell without a pen gets the white tile.
void BM_ViewLeanTileCopy(benchmark::State& state) {
    ViewBenchSetUp();
    LeanTileCopy lean(ViewPattern());
    for (auto _ : state) lean.Run();
}
BENCHMARK(BM_ViewLeanTileCopy)->Unit(benchmark::kMillisecond);

} // namespace
