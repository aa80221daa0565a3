// Area copy and paste of the pattern object on a 1000 x 1000-cell pattern
// with 400 pens: a 500 x 500 rectangle copied into an object of its own and
// pasted back at another place (AreaCopyToObject + AreaPasteFromObject), and
// the undo of that paste.
#include <benchmark/benchmark.h>

#include <QDir>

#include "BenchSupport.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"

namespace {

using namespace tme;

// The pattern: every cell stitched, full crosses, half crosses and petite
// stitches of 400 pens (a few thousand distinct cell records), a back stitch
// every fifth cell of every tenth row and a knot every 50th cell.
int16_t AreaBenchPattern() {
    ObjectTableReset();
    WindowTableReset();
    PatternReset(false);
    PatWidth = 1000;
    PatHeight = 1000;
    PatternReset(true);
    PenCount = 400;
    for (int i = 1; i <= 400; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.MakerCode[1] = "DMC";
        p.FlossNo[1] = std::to_string(1000 + i);
        p.Colors[1] = Color(static_cast<uint32_t>(i * 40503) & 0xFFFFFF);
        p.Strands[1] = 2;
        p.Wish = 47;
    }
    for (int32_t y = 1; y <= 1000; ++y)
        for (int32_t x = 1; x <= 1000; ++x) {
            const auto a = static_cast<int16_t>((x * 7 + y * 13) % 400 + 1);
            const auto b = static_cast<int16_t>((a * 37 + x % 3) % 400 + 1);
            CellRecord r{a, a, a, a, 0};
            if ((x + y) % 5 == 0) r = CellRecord{a, b, b, a, 0};
            if ((x * y) % 11 == 0) r = CellRecord{a, 0, 0, b, 9};
            CellRecordFindAdd(x, y, CellGrid, CellRecords, r);
            if (y % 10 == 0 && x % 5 == 0 && x < 1000)
                BSRecordAdd(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                            static_cast<float>(y + 1), BackStitches, BackStitchCount, a, 0);
            if ((x + 1000 * y) % 50 == 0) PointRecordAdd(x + 0.5f, y + 0.5f, PointRecords, PointRecordCount, b);
        }
    return ObjectCreate(0, "Doc", -1, 1, 1, 1000, 1000, 0, 0);
}

void BM_AreaCopyAndPaste(benchmark::State& state) {
    tmbench::BenchTempFolder folder("tm_bench_area");
    const int16_t doc = AreaBenchPattern();
    c_Object& d = *ObjectTable[doc].Obj;
    for (auto _ : state) {
        const int16_t piece = d.AreaCopyToObject(1, 1, 500, 500, "Piece");
        d.AreaPasteFromObject(301, 401, piece);
        state.PauseTiming();
        d.UndoLoad();
        ObjectFree(piece, false);
        state.ResumeTiming();
    }
    state.counters["cells"] = 250000;
    ObjectTableReset();
}
BENCHMARK(BM_AreaCopyAndPaste)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AreaCopy(benchmark::State& state) {
    tmbench::BenchTempFolder folder("tm_bench_area");
    const int16_t doc = AreaBenchPattern();
    c_Object& d = *ObjectTable[doc].Obj;
    for (auto _ : state) {
        const int16_t piece = d.AreaCopyToObject(1, 1, 500, 500, "Piece");
        state.PauseTiming();
        ObjectFree(piece, false);
        state.ResumeTiming();
    }
    ObjectTableReset();
}
BENCHMARK(BM_AreaCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AreaPasteUndo(benchmark::State& state) {
    tmbench::BenchTempFolder folder("tm_bench_area");
    const int16_t doc = AreaBenchPattern();
    c_Object& d = *ObjectTable[doc].Obj;
    for (auto _ : state) {
        state.PauseTiming();
        const int16_t piece = d.AreaCopyToObject(1, 1, 500, 500, "Piece");
        d.AreaPasteFromObject(301, 401, piece);
        state.ResumeTiming();
        d.UndoLoad();
        state.PauseTiming();
        ObjectFree(piece, false);
        state.ResumeTiming();
    }
    ObjectTableReset();
}
BENCHMARK(BM_AreaPasteUndo)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
