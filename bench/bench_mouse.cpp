// One step of a freehand drag of the cross-stitch tool on a 500 x 500
// pattern in a full-HD view (1920 x 1080 pixels, 10-pixel cells): the press
// frame lays a full cross of another pen into the next cell and the view is
// redrawn, as each mouse move with the button held does (beside the same
// steps with nothing kept between drawings). Each step records the cell it
// changed in the gesture's undo step; a single click (press and release) is
// measured on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "BenchSupport.h"

#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_CellStitches.h"
#include "render/b_Redraw.h"
#include "render/c_Sparkle.h"

namespace {

constexpr int kMouseSide = 500;
constexpr int kMousePens = 40;
constexpr int kMouseViewW = 1920;
constexpr int kMouseViewH = 1080;
constexpr int kMouseCols = kMouseViewW / 10;
constexpr int kMouseRows = kMouseViewH / 10;
constexpr int kMouseOrigin = 150;

struct MouseBenchWindow {
    bool app = (tmbench::EnsureApplication(), true);
    tme::c_Object o;
    std::unique_ptr<tme::PictureBox> view = std::make_unique<tme::PictureBox>();
    std::unique_ptr<tme::PictureBox> work = std::make_unique<tme::PictureBox>();
    tmbench::BenchTempFolder temp{"tm_bench_mouse"};

    MouseBenchWindow() {
        tme::TwipsPerPixelX = tme::TwipsPerPixelY = 15.0f;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
        tme::FolderProgram = exe.parent_path().parent_path().string();
        o.Width = kMouseSide;
        o.Height = kMouseSide;
        o.ObjectId = 1;
        o.Pens.resize(kMousePens + 1);
        o.PenCount = kMousePens;
        o.PenPositions.resize(kMousePens + 1);
        for (int p = 1; p <= kMousePens; ++p) {
            tme::PalEnt& pen = o.Pens[static_cast<size_t>(p)];
            const tme::Color c = tme::RGB(static_cast<uint8_t>(p * 37), static_cast<uint8_t>(p * 91),
                                          static_cast<uint8_t>(p * 53));
            for (int i = 0; i <= 4; ++i) pen.Colors[i] = c;
            o.PenPositions[static_cast<size_t>(p)] = static_cast<int16_t>(p);
        }
        o.CellGrid.Redim(kMouseSide, kMouseSide);
        for (int p = 1; p <= kMousePens; ++p) o.CellRecords.push_back(tme::CellRecord{int16_t(p), int16_t(p), int16_t(p), int16_t(p), 0});
        for (int y = 1; y <= kMouseSide; ++y)
            for (int x = 1; x <= kMouseSide; ++x) o.CellGrid(x, y) = static_cast<int16_t>(1 + (x / 7 + y / 5) % kMousePens);
        tme::ObjectTableReset();
        tmbench::ObjectInTable(1, o);
        tme::WindowTableReset();
        tme::WindowSlot& w = tme::WindowTable[1];
        w.InUse = -1;
        w.ObjIndex = 1;
        w.ViewFirst = {kMouseOrigin, kMouseOrigin};
        w.ViewCount = {kMouseCols, kMouseRows};
        w.Tool = 1;
        view->SetPixelSize(kMouseViewW, kMouseViewH);
        o.OwnerWindow = 1;
        o.ZoomX[0] = o.ZoomY[0] = 150.0f;
        o.ViewPicture[0] = view.get();
        o.DisplayPicture[0] = work.get();
    }
    ~MouseBenchWindow() {
        o.ViewPicture[0] = nullptr;
        o.DisplayPicture[0] = nullptr;
        o.ClassUndoReset();
        tme::WindowTableReset();
        tme::ObjectTableReset();
    }
    // The pointer over cell step of the view's middle row.
    static float X(int step) { return (static_cast<float>(step % kMouseCols) + 0.5f) / kMouseCols; }
};

// Arg 0: as the editor draws a step (the changed cells on the kept layers);
// Arg 1: nothing kept between drawings, every step draws the whole view.
void BM_MouseDragStep(benchmark::State& state) {
    MouseBenchWindow b;
    const bool savedKeep = tme::CellSheetKeepOn;
    tme::CellSheetKeepOn = state.range(0) == 0;
    int step = 0, cellsOnly = 0;
    try {
        for (auto _ : state) {
            tme::WindowTable[1].CurPen = static_cast<int16_t>(1 + (step / kMouseCols) % kMousePens);
            b.o.MouseDown(1, MouseBenchWindow::X(step), 0.5f, 0);
            cellsOnly += tme::RedrawLastPartial;
            ++step;
            benchmark::ClobberMemory();
        }
        state.counters["drawnMs"] = static_cast<double>(b.o.DrawTime);
        // The share of the steps that drew only their cells.
        state.counters["cellsOnly"] = static_cast<double>(cellsOnly) / static_cast<double>(std::max(step, 1));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    tme::CellSheetKeepOn = savedKeep;
}
BENCHMARK(BM_MouseDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MouseClickGesture(benchmark::State& state) {
    MouseBenchWindow b;
    int step = 0;
    try {
        for (auto _ : state) {
            tme::WindowTable[1].CurPen = static_cast<int16_t>(1 + (step / kMouseCols) % kMousePens);
            b.o.MouseDown(1, MouseBenchWindow::X(step), 0.5f, 0);
            b.o.MouseUp(1, MouseBenchWindow::X(step), 0.5f, 0);
            ++step;
            benchmark::ClobberMemory();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_MouseClickGesture)->Unit(benchmark::kMillisecond);

} // namespace
