// The undo cost of the cross-stitch tool's gestures on a 100 x 100 and on a
// 1000 x 1000 pattern of 400 pens: a click and a 50-cell drag, each one undo
// step of the cells it changed. Recorded: the time of the gesture with its
// recording, the time of taking it back, and the bytes the step holds on
// the undo stacks (in memory and spilled) and in undo files on disk.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>

#include "BenchSupport.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"

namespace {

using namespace tme;

constexpr int kUndoPens = 400;

struct UndoBenchPattern {
    bool app = (tmbench::EnsureApplication(), true);
    tmbench::BenchTempFolder temp{"tm_bench_undo_cells"};
    c_Object o;
    int side;

    explicit UndoBenchPattern(int n) : side(n) {
        o.Width = static_cast<int16_t>(n);
        o.Height = static_cast<int16_t>(n);
        o.ObjectId = 1;
        o.Pens.resize(kUndoPens + 1);
        o.PenCount = kUndoPens;
        o.PenPositions.resize(kUndoPens + 1);
        for (int p = 1; p <= kUndoPens; ++p) {
            PalEnt& pen = o.Pens[static_cast<size_t>(p)];
            const Color c = RGB(static_cast<uint8_t>(p * 37), static_cast<uint8_t>(p * 91), static_cast<uint8_t>(p * 53));
            for (int i = 0; i <= 4; ++i) pen.Colors[i] = c;
            pen.MakerCode[1] = "DMC";
            pen.FlossNo[1] = std::to_string(100 + p);
            o.PenPositions[static_cast<size_t>(p)] = static_cast<int16_t>(p);
        }
        o.CellGrid.Redim(n, n);
        for (int p = 1; p <= kUndoPens; ++p)
            o.CellRecords.push_back(CellRecord{int16_t(p), int16_t(p), int16_t(p), int16_t(p), 0});
        for (int y = 1; y <= n; ++y)
            for (int x = 1; x <= n; ++x) o.CellGrid(x, y) = static_cast<int16_t>(1 + (x / 7 + y / 5) % kUndoPens);
        ObjectTableReset();
        tmbench::ObjectInTable(1, o);
        WindowTableReset();
        WindowSlot& w = WindowTable[1];
        w.InUse = -1;
        w.ObjIndex = 1;
        w.ViewFirst = {0, 0};
        w.ViewCount = {static_cast<int16_t>(n), static_cast<int16_t>(n)};
        w.Tool = 1;
        o.OwnerWindow = 1;
    }
    ~UndoBenchPattern() {
        o.ClassUndoReset();
        WindowTableReset();
        ObjectTableReset();
    }
    // The pointer over the middle of cell (x, y).
    float X(int x) const { return (static_cast<float>(x) - 0.5f) / static_cast<float>(side); }
    float Y(int y) const { return (static_cast<float>(y) - 0.5f) / static_cast<float>(side); }
    // The bytes of the values on the fixed-size stacks (in memory and in
    // spill files) and the texts counted by their lengths.
    int64_t StackBytes() const {
        int64_t total = 0;
        const int sizes[][2] = {{2, 2}, {3, 4}, {4, 4}, {5, 2}, {17, 1}};
        for (const auto& s : sizes) {
            const auto& row = o.UndoCounters[static_cast<size_t>(s[0] - 2)];
            total += (int64_t(row[1]) + int64_t(row[2]) * row[0]) * s[1];
        }
        return total;
    }
    int64_t DiskBytes() const {
        int64_t total = 0;
        const QDir dir(AnsiPath(FolderTemp));
        for (const QFileInfo& f : dir.entryInfoList(QStringList{AnsiPath("Undo-" + o.UndoData.Tag + "-*.tmp")}, QDir::Files)) total += f.size();
        return total;
    }
    // One gesture of the tool: a click (cells 1) or a drag over a row.
    void Gesture(int step, int cells) {
        // A pen period prime to the cells' period: every gesture changes
        // its cells, however often a cell comes round again.
        WindowTable[1].CurPen = static_cast<int16_t>(1 + step % (kUndoPens - 1));
        const int y = 1 + (step / 40) % side;
        const int x0 = 1 + (step % 40);
        for (int k = 0; k < cells; ++k) o.MouseDown(1, X(x0 + k), Y(y), 0);
        o.MouseUp(1, X(x0 + cells - 1), Y(y), 0);
    }
};

void Counters(benchmark::State& state, const UndoBenchPattern& b, int64_t stackBefore, int64_t steps) {
    const double n = static_cast<double>(std::max<int64_t>(steps, 1));
    state.counters["stackBytesPerStep"] = static_cast<double>(b.StackBytes() - stackBefore) / n;
    state.counters["diskBytesPerStep"] = static_cast<double>(b.DiskBytes()) / n;
}

// The gesture with its recording, the steps left on the stacks.
void BM_UndoCellsRecord(benchmark::State& state) {
    UndoBenchPattern b(static_cast<int>(state.range(0)));
    const int cells = static_cast<int>(state.range(1));
    const int64_t before = b.StackBytes();
    int step = 0;
    try {
        for (auto _ : state) {
            b.Gesture(step++, cells);
            benchmark::ClobberMemory();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    Counters(state, b, before, step);
}
BENCHMARK(BM_UndoCellsRecord)
    ->ArgNames({"side", "cells"})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({100, 50})
    ->Args({1000, 50})
    ->Unit(benchmark::kMicrosecond);

// Taking the gesture back (the gesture itself is not timed).
void BM_UndoCellsTakeBack(benchmark::State& state) {
    UndoBenchPattern b(static_cast<int>(state.range(0)));
    const int cells = static_cast<int>(state.range(1));
    int step = 0;
    int64_t stepBytes = 0;
    try {
        for (auto _ : state) {
            state.PauseTiming();
            const int64_t before = b.StackBytes();
            b.Gesture(step++, cells);
            stepBytes += b.StackBytes() - before;
            state.ResumeTiming();
            b.o.UndoLoad(0);
            benchmark::ClobberMemory();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["stackBytesPerStep"] = static_cast<double>(stepBytes) / static_cast<double>(std::max(step, 1));
    state.counters["stepsLeft"] = static_cast<double>(b.o.UndoEntryCount);
}
BENCHMARK(BM_UndoCellsTakeBack)
    ->ArgNames({"side", "cells"})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({100, 50})
    ->Args({1000, 50})
    ->Unit(benchmark::kMicrosecond);

// A thousand clicks taken back one after the other (Ctrl+Z held down); the
// clicks themselves are not timed.
void BM_UndoCellsThousandStepsBack(benchmark::State& state) {
    UndoBenchPattern b(static_cast<int>(state.range(0)));
    constexpr int kSteps = 1000;
    int step = 0;
    try {
        for (auto _ : state) {
            state.PauseTiming();
            for (int k = 0; k < kSteps; ++k) b.Gesture(step++, 1);
            state.ResumeTiming();
            for (int k = 0; k < kSteps; ++k) b.o.UndoLoad(0);
            benchmark::ClobberMemory();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["stepsLeft"] = static_cast<double>(b.o.UndoEntryCount);
}
BENCHMARK(BM_UndoCellsThousandStepsBack)->ArgNames({"side"})->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// For comparison: the same click recorded as a whole-content snapshot
// (entry 20), as the tools did before.
void BM_UndoWholeContentStep(benchmark::State& state) {
    UndoBenchPattern b(static_cast<int>(state.range(0)));
    int64_t steps = 0;
    try {
        for (auto _ : state) {
            b.o.UndoSave(20);
            ++steps;
            state.PauseTiming();
            state.counters["diskBytesPerStep"] = static_cast<double>(b.DiskBytes());
            b.o.UndoLoad(0);
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_UndoWholeContentStep)->ArgNames({"side"})->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
