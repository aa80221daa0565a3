// Undo of the pattern object: recording and undoing 1,000,000 single-cell
// edits under one group header (stacks spilling to files), and a
// whole-content snapshot (entry 21) of a 1000 x 1000-cell pattern.
#include <benchmark/benchmark.h>

#include <QDir>

#include "BenchSupport.h"
#include "core/b_ProgramState.h"
#include "pattern/c_Object.h"

namespace {

using namespace tme;

// Times the undo stack of a pattern object under single-cell edits and under a whole-pattern
// snapshot. The benchmarks share one small set-up of three pens and four cell records, in which a
// cell's value is the index of its record. The two edit benchmarks build a fresh object in every
// pass, so that set-up is part of their time; the snapshot benchmark keeps one object throughout.
void SizeGrid(c_Object& o) {
    o.Width = 1000;
    o.Height = 1000;
    o.CellGrid.Redim(1000, 1000);
    o.PenCount = 3;
    o.Pens.assign(4, PalEnt{});
    for (int i = 0; i <= 3; ++i) {
        o.Pens[size_t(i)].MakerCode[1] = "DMC";
        o.Pens[size_t(i)].FlossNo[1] = std::to_string(300 + i);
        o.Pens[size_t(i)].Strands[1] = 2;
    }
    o.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}, CellRecord{3, 3, 3, 3, 0}};
}

void BM_UndoMillionCellEdits(benchmark::State& state) {
    // Declared before the object, so the folder is still there when the object is destroyed.
    tmbench::BenchTempFolder tf("tm_bench_undo");
    const int n = 1000000;
    for (auto _ : state) {
        c_Object o;
        SizeGrid(o);
        for (int k = 0; k < n; ++k) {
            // Walks the grid row by row, counting from 1: k = 1234 gives x = 235, y = 2. Each cell
            // is edited exactly once.
            const int x = k % 1000 + 1, y = k / 1000 + 1;
            const CellRecord& r = o.CellRecords[size_t(o.CellGrid(x, y))];
            // The old pens and marks have to be saved before the next line overwrites the cell's
            // index.
            o.UndoSave(100, int16_t(x), int16_t(y), 0, 0, r.PenTL, r.PenTR, r.PenBL, r.PenBR, r.Marks);
            o.CellGrid(x, y) = int16_t(k % 3 + 1);
        }
        // The group header goes in after its edits and carries their number, n.
        o.UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, n);
        o.UndoLoad();
        benchmark::DoNotOptimize(o.UndoEntryCount);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UndoMillionCellEdits)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoRecordMillionCellEdits(benchmark::State& state) {
    tmbench::BenchTempFolder tf("tm_bench_undo");
    const int n = 1000000;
    for (auto _ : state) {
        c_Object o;
        SizeGrid(o);
        for (int k = 0; k < n; ++k) {
            const int x = k % 1000 + 1, y = k / 1000 + 1;
            // Passes zeros and leaves the grid alone, so reading and changing cells adds nothing
            // to the recording time.
            o.UndoSave(100, int16_t(x), int16_t(y), 0, 0, 0, 0, 0, 0, 0);
        }
        benchmark::DoNotOptimize(o.UndoEntryCount);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UndoRecordMillionCellEdits)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoSnapshotWholePattern(benchmark::State& state) {
    tmbench::BenchTempFolder tf("tm_bench_undo");
    c_Object o;
    SizeGrid(o);
    // Blocks of 7 by 5 cells cycle through records 0 to 3: x = 20, y = 13 gives (2 + 2) % 4 = 0.
    for (int y = 1; y <= 1000; ++y)
        for (int x = 1; x <= 1000; ++x) o.CellGrid(x, y) = int16_t((x / 7 + y / 5) % 4);
    for (auto _ : state) {
        o.UndoSave(21);
        o.UndoLoad();
        benchmark::DoNotOptimize(o.UndoEntryCount);
    }
}
BENCHMARK(BM_UndoSnapshotWholePattern)->Unit(benchmark::kMillisecond);

} // namespace
