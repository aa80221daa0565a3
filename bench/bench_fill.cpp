// The flood fill of a 1000 x 1000-cell pattern with 400 pens: the whole grid
// filled from one corner (an empty grid, and a grid of one pen, which the
// fill explores eight ways), the same on 2000 x 2000 cells for the growth,
// beside a plain scanline fill of a bare grid of 16-bit values of the same
// size; the undo of that fill, and the size question the fill asks on the
// way, alone. The same with a quarter of the cells taken at random by
// crosses of other pens, on 1000, 2000 and 4000 cells a side (the largest
// pattern): the fill of the empty cells around them and its undo, beside the
// plain scanline fill of the same bare grid with the same cells taken.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <cstddef>
#include <cstdint>
#include <vector>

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

constexpr int kFillSide = 1000;
constexpr int kFillPens = 400;

// An empty grid, or one full of crosses of pen 1, with 400 pens.
void FillPattern(c_Object& o, bool stitched, int side = kFillSide) {
    o.Width = side;
    o.Height = side;
    o.CellGrid.Redim(side, side);
    o.PenCount = kFillPens;
    o.Pens.assign(kFillPens + 1, PalEnt{});
    o.PenPositions.assign(kFillPens + 1, 0);
    for (int i = 0; i <= kFillPens; ++i) {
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
        for (int y = 1; y <= side; ++y)
            for (int x = 1; x <= side; ++x) o.CellGrid(x, y) = 1;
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

void FillWholeGrid(benchmark::State& state, bool stitched, int side) {
    tmbench::EnsureApplication();
    tmbench::BenchTempFolder tf("tm_bench_fill");
    AutoConfirm confirm;
    c_Object o;
    FillPattern(o, stitched, side);
    for (auto _ : state) {
        const bool done = o.AreaFill(2, 2, 7, 0, 0);
        state.PauseTiming();
        if (!done || o.CellRecords[size_t(o.CellGrid(side, side))].PenBR != 7) state.SkipWithError("fill failed");
        o.UndoLoad();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

void BM_FillWholeGrid(benchmark::State& state) { FillWholeGrid(state, state.range(0) != 0, kFillSide); }
BENCHMARK(BM_FillWholeGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The empty grid by its side, for the growth with the number of cells.
void BM_FillWholeGridSide(benchmark::State& state) { FillWholeGrid(state, false, int(state.range(0))); }
BENCHMARK(BM_FillWholeGridSide)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The baseline: a plain scanline flood fill of a bare grid of 16-bit values
// (filled with 7 from a corner, four ways), with a queue of line seeds; no
// undo, no cell records.
void PlainFlood(std::vector<int16_t>& grid, int side, std::vector<int32_t>& seeds) {
    const int16_t from = grid[0], to = 7;
    seeds.clear();
    seeds.push_back(0);
    size_t next = 0;
    while (next < seeds.size()) {
        const int32_t at = seeds[next++];
        const int y = at / side;
        int16_t* line = grid.data() + size_t(y) * size_t(side);
        int x0 = at % side;
        if (line[x0] != from) continue;
        while (x0 > 0 && line[x0 - 1] == from) --x0;
        int x1 = x0;
        while (x1 < side && line[x1] == from) line[x1++] = to;
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= side) continue;
            const int16_t* other = grid.data() + size_t(ny) * size_t(side);
            for (int x = x0; x < x1; ++x)
                if (other[x] == from && (x == x0 || other[x - 1] != from)) seeds.push_back(ny * side + x);
        }
        if (seeds.size() > 4096 && next > seeds.size() / 2) {
            seeds.erase(seeds.begin(), seeds.begin() + std::ptrdiff_t(next));
            next = 0;
        }
    }
}

// Every value 0.
void BM_FillPlainFlood(benchmark::State& state) {
    const int side = int(state.range(0));
    std::vector<int16_t> grid(size_t(side) * size_t(side));
    std::vector<int32_t> seeds;
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(grid.begin(), grid.end(), int16_t(0));
        state.ResumeTiming();
        PlainFlood(grid, side, seeds);
        benchmark::DoNotOptimize(grid.data());
        if (grid.back() != 7) state.SkipWithError("fill failed");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_FillPlainFlood)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// A quarter of the cells taken at random (the first cell of the grid and
// the last stay free), as pen numbers 1 to 400 of each taken cell; 0 free.
std::vector<int16_t> TakenCells(int side) {
    std::mt19937 rng(25);
    std::vector<int16_t> taken(size_t(side) * size_t(side), 0);
    for (size_t i = 1; i + 1 < taken.size(); ++i)
        if (rng() % 4 == 0) taken[i] = int16_t(1 + rng() % kFillPens);
    return taken;
}

// The pattern with those cells taken by crosses of their pens.
void FillPatternTaken(c_Object& o, int side = kFillSide) {
    FillPattern(o, false, side);
    o.CellRecords = {CellRecord{}};
    for (int p = 1; p <= kFillPens; ++p) o.CellRecords.push_back(CellRecord{int16_t(p), int16_t(p), int16_t(p), int16_t(p), 0});
    const std::vector<int16_t> taken = TakenCells(side);
    for (int y = 1; y <= side; ++y)
        for (int x = 1; x <= side; ++x) o.CellGrid(x, y) = taken[size_t(y - 1) * size_t(side) + size_t(x - 1)];
}

// The baseline of the fill among taken cells: the plain scanline fill of
// the bare grid with the same cells taken.
void BM_FillPlainFloodTaken(benchmark::State& state) {
    const int side = int(state.range(0));
    const std::vector<int16_t> taken = TakenCells(side);
    std::vector<int16_t> grid;
    std::vector<int32_t> seeds;
    int64_t filled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grid = taken;
        state.ResumeTiming();
        PlainFlood(grid, side, seeds);
        benchmark::DoNotOptimize(grid.data());
        state.PauseTiming();
        filled = std::count(grid.begin(), grid.end(), int16_t(7));
        if (grid[0] != 7) state.SkipWithError("fill failed");
        state.ResumeTiming();
    }
    state.counters["cells"] = double(filled);
}
BENCHMARK(BM_FillPlainFloodTaken)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The fill of the free cells from the first cell of the grid (four ways, as
// the fill of empty quarters goes), and its undo.
void BM_FillTaken(benchmark::State& state) {
    tmbench::EnsureApplication();
    tmbench::BenchTempFolder tf("tm_bench_fill");
    AutoConfirm confirm;
    const int side = int(state.range(0));
    c_Object o;
    FillPatternTaken(o, side);
    int32_t changed = 0;
    for (auto _ : state) {
        const bool done = o.AreaFill(2, 2, 7, 0, 0);
        state.PauseTiming();
        changed = o.AreaFillChanged;
        if (!done || o.CellRecords[size_t(o.CellGrid(1, 1))].PenBR != 7) state.SkipWithError("fill failed");
        o.UndoLoad();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(changed);
}
BENCHMARK(BM_FillTaken)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Second argument 1: the undo as the program gives it back (a strip of
// columns at a time), 0: walking up the grid's columns, for comparison.
void BM_FillUndoTaken(benchmark::State& state) {
    tmbench::EnsureApplication();
    tmbench::BenchTempFolder tf("tm_bench_fill");
    AutoConfirm confirm;
    c_Object o;
    FillPatternTaken(o, int(state.range(0)));
    c_Object::UndoBlockByStrips = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        o.AreaFill(2, 2, 7, 0, 0);
        state.ResumeTiming();
        o.UndoLoad();
        benchmark::DoNotOptimize(o.UndoEntryCount);
        state.PauseTiming();
        if (o.CellGrid(1, 1) != 0) state.SkipWithError("undo failed");
        state.ResumeTiming();
    }
    c_Object::UndoBlockByStrips = true;
}
BENCHMARK(BM_FillUndoTaken)->ArgsProduct({{1000, 2000, 4000}, {1, 0}})->Unit(benchmark::kMillisecond);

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

