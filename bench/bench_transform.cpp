// Whole-content transforms of the pattern object on a 1000 x 1000-cell
// pattern with 400 pens: a quarter turn, the turn back that the undo of a
// turn replays, and a mirror.
#include <benchmark/benchmark.h>

#include "pattern/c_Object.h"

namespace {

using namespace tme;

// 400 pens; every cell a full cross, every seventh a three-quarter stitch
// over it, every thirteenth a petite stitch: about 1,600 distinct records.
// 20,000 back stitches (a fifth of them curved), 5,000 knots and beads.
void BenchPattern(c_Object& o) {
    const int w = 1000, h = 1000, pens = 400;
    o.Width = w;
    o.Height = h;
    o.PenCount = pens;
    o.Pens.assign(static_cast<size_t>(pens) + 1, PalEnt{});
    for (int i = 1; i <= pens; ++i) {
        o.Pens[size_t(i)].MakerCode[1] = "DMC";
        o.Pens[size_t(i)].FlossNo[1] = std::to_string(100 + i);
        o.Pens[size_t(i)].Strands[1] = 2;
    }
    o.CellGrid.Redim(w, h);
    o.CellRecords.assign(1, CellRecord{});
    for (int y = 1; y <= h; ++y) {
        for (int x = 1; x <= w; ++x) {
            const int n = x * 7 + y * 3;
            const auto pen = static_cast<int16_t>((x / 25 + y / 25 * 40) % pens + 1);
            CellRecord r = CellStitchSet(1, pen, 0, CellRecord{});
            if (n % 7 == 0) r = CellStitchSet(2, static_cast<int16_t>(pen % pens + 1), int16_t(n % 4), r);
            if (n % 13 == 0) r = CellStitchSet(5, pen, int16_t(n % 4), r);
            CellRecordFindAdd(x, y, o.CellGrid, o.CellRecords, r);
        }
    }
    o.BackStitches.assign(1, BSRecord{});
    for (int k = 0; k < 20000; ++k) {
        const auto x = static_cast<int16_t>(k * 37 % (2 * w));
        const auto y = static_cast<int16_t>(k * 53 % (2 * h));
        o.BackStitches.push_back(BSRecord{x, static_cast<int16_t>(x + 2), y, static_cast<int16_t>(y + (k % 3) - 1),
                                          static_cast<int16_t>(k % pens + 1), static_cast<uint8_t>(k % 5 == 0 ? 8 * (k % 4 + 1) : 0)});
    }
    o.BackStitchCount = 20000;
    o.PointRecords.assign(1, PointRecord{});
    o.Beads.assign(1, PointRecord{});
    for (int k = 0; k < 5000; ++k) {
        o.PointRecords.push_back(PointRecord{static_cast<int16_t>(k * 41 % (2 * w)), static_cast<int16_t>(k * 59 % (2 * h)),
                                             static_cast<int16_t>(k % pens + 1), 0});
        o.Beads.push_back(PointRecord{static_cast<int16_t>(k * 43 % (2 * w)), static_cast<int16_t>(k * 61 % (2 * h)),
                                      static_cast<int16_t>(k % pens + 1), 0});
    }
    o.PointCount = 5000;
    o.BeadCount = 5000;
}

void BM_TransformQuarterTurn(benchmark::State& state) {
    c_Object o;
    BenchPattern(o);
    for (auto _ : state) {
        o.AreaRotate(true);
        benchmark::DoNotOptimize(o.CellGrid.Cells().data());
    }
    state.counters["records"] = static_cast<double>(o.CellRecords.size() - 1);
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_TransformQuarterTurn)->Unit(benchmark::kMillisecond);

// The undo of a clockwise turn (entries 2003 and 2007) turns back
// counter-clockwise: each iteration turns and is undone.
void BM_TransformQuarterTurnAndUndo(benchmark::State& state) {
    c_Object o;
    BenchPattern(o);
    for (auto _ : state) {
        o.AreaRotate(true);
        o.AreaRotate(false);
        benchmark::DoNotOptimize(o.CellGrid.Cells().data());
    }
    state.SetItemsProcessed(state.iterations() * 2000000);
}
BENCHMARK(BM_TransformQuarterTurnAndUndo)->Unit(benchmark::kMillisecond);

void BM_TransformMirrorAcross(benchmark::State& state) {
    c_Object o;
    BenchPattern(o);
    for (auto _ : state) {
        o.AreaFlip(true);
        benchmark::DoNotOptimize(o.CellGrid.Cells().data());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_TransformMirrorAcross)->Unit(benchmark::kMillisecond);

} // namespace
