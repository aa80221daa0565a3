// The flood fill of a 1000 x 1000-cell pattern with 400 pens: the whole grid
// filled from one corner (an empty grid, and a grid of one pen, which the
// fill explores eight ways), the undo of that fill, and the size question
// the fill asks on the way, alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include "BenchSupport.h"
#include "core/UI_AskMe.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "pattern/c_Object.h"

namespace {

using namespace tme;

constexpr int kSide = 1000;
constexpr int kPens = 400;

// An empty grid, or one full of crosses of pen 1, with 400 pens.
void FillPattern(c_Object& o, bool stitched) {
    o.Width = kSide;
    o.Height = kSide;
    o.CellGrid.Redim(kSide, kSide);
    o.PenCount = kPens;
    o.Pens.assign(kPens + 1, PalEnt{});
    o.PenPositions.assign(kPens + 1, 0);
    for (int i = 0; i <= kPens; ++i) {
        PalEnt& p = o.Pens[size_t(i)];
        p.MakerCode[1] = "DMC";
        p.MakerName[1] = "DMC";
        p.FlossNo[1] = std::to_string(100 + i);
        p.FlossName[1] = "Thread " + std::to_string(i);
        p.Colors[1] = Color(static_cast<uint32_t>(i) * 0x010203u & 0xFFFFFFu);
        p.Strands[1] = 2;
        if (i > 0) o.PenPositions[size_t(i)] = int16_t(i);
    }
    o.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    if (stitched)
        for (int y = 1; y <= kSide; ++y)
            for (int x = 1; x <= kSide; ++x) o.CellGrid(x, y) = 1;
}

// Answers the size question with its confirm button as soon as it shows.
struct AutoConfirm {
    QTimer timer;
    AutoConfirm() {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (auto* f = qobject_cast<UI_AskMe*>(QApplication::activeModalWidget())) f->Btn[1]->click();
        });
        timer.start();
    }
};

void BM_FillWholeGrid(benchmark::State& state) {
    tmbench::EnsureApplication();
    tmbench::BenchTempFolder tf("tm_bench_fill");
    AutoConfirm confirm;
    c_Object o;
    FillPattern(o, state.range(0) != 0);
    for (auto _ : state) {
        const bool done = o.AreaFill(2, 2, 7, 0, 0);
        state.PauseTiming();
        if (!done || o.CellRecords[size_t(o.CellGrid(kSide, kSide))].PenBR != 7) state.SkipWithError("fill failed");
        o.UndoLoad();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_FillWholeGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FillUndoWholeGrid(benchmark::State& state) {
    tmbench::EnsureApplication();
    tmbench::BenchTempFolder tf("tm_bench_fill");
    AutoConfirm confirm;
    c_Object o;
    FillPattern(o, false);
    for (auto _ : state) {
        state.PauseTiming();
        o.AreaFill(2, 2, 7, 0, 0);
        state.ResumeTiming();
        o.UndoLoad();
        benchmark::DoNotOptimize(o.UndoEntryCount);
    }
}
BENCHMARK(BM_FillUndoWholeGrid)->Unit(benchmark::kMillisecond);

// The question alone, as the fill shows and the timer above answers it.
void BM_FillSizeQuestion(benchmark::State& state) {
    tmbench::EnsureApplication();
    AutoConfirm confirm;
    for (auto _ : state) benchmark::DoNotOptimize(AskMe(9, 0, "200", std::string()));
}
BENCHMARK(BM_FillSizeQuestion)->Unit(benchmark::kMillisecond);

} // namespace

