// The live pattern's hot paths: interning the cells of a large pattern,
// appending many back stitches, and hit-testing them.
#include <benchmark/benchmark.h>

#include <vector>

#include "pattern/b_PatternDefinition.h"

namespace {

// The record of cell (x, y) of a busy 400-pen pattern: mostly full crosses,
// every fifth cell a pair of half stitches, every seventh a three-quarter
// stitch with a petite stitch.
tme::CellRecord BusyCell(int32_t x, int32_t y, int16_t pens) {
    const auto a = static_cast<int16_t>((x * 7 + y * 13) % pens + 1);
    const auto b = static_cast<int16_t>(a % pens + 1);
    tme::CellRecord r{};
    if ((x + y) % 7 == 0) {
        r = tme::CellStitchSet(2, a, static_cast<int16_t>(x % 4), r);
        return tme::CellStitchSet(5, b, static_cast<int16_t>(3 - x % 4), r);
    }
    if ((x + y) % 5 == 0) {
        r = tme::CellStitchSet(3, a, 0, r);
        return tme::CellStitchSet(3, b, 1, r);
    }
    return tme::CellStitchSet(1, a, 0, r);
}

} // namespace

static void BM_CellRecordInterning(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    const auto pens = static_cast<int16_t>(state.range(1));
    std::vector<tme::CellRecord> cells;
    cells.reserve(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int32_t y = 1; y <= side; ++y)
        for (int32_t x = 1; x <= side; ++x) cells.push_back(BusyCell(x, y, pens));
    size_t distinct = 0;
    for (auto _ : state) {
        tme::CellGridArray grid;
        grid.Redim(side, side);
        tme::CellRecordTable records{tme::CellRecord{}};
        size_t i = 0;
        for (int32_t y = 1; y <= side; ++y)
            for (int32_t x = 1; x <= side; ++x) tme::CellRecordFindAdd(x, y, grid, records, cells[i++]);
        distinct = records.size();
        benchmark::DoNotOptimize(grid(side, side));
    }
    state.counters["records"] = static_cast<double>(distinct);
    state.SetItemsProcessed(state.iterations() * side * side);
}
// Few distinct records (a plain pattern) and many (every cell of a 500 x 500
// pattern nearly its own record).
BENCHMARK(BM_CellRecordInterning)->Args({1000, 400})->Args({500, 400})->Args({500, 3000})->Unit(benchmark::kMillisecond);

static void BM_BackStitchAppend(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        std::vector<tme::BSRecord> records{tme::BSRecord{}};
        int32_t count = 0;
        for (int32_t i = 0; i < n; ++i) {
            const float x = 1.0f + static_cast<float>(i % 1000);
            const float y = 1.0f + static_cast<float>(i / 1000);
            tme::BSRecordAdd(x, y, x + 1.0f, y + 0.5f, records, count, static_cast<int16_t>(i % 400 + 1), 0);
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BackStitchAppend)->Arg(50000)->Unit(benchmark::kMillisecond);

static void BM_BackStitchHitTest(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    std::vector<tme::BSRecord> records{tme::BSRecord{}};
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        const float x = 1.0f + static_cast<float>(i % 1000);
        const float y = 1.0f + static_cast<float>(i / 1000);
        tme::BSRecordAdd(x, y, x + 1.0f, y + 0.5f, records, count, 1, 0);
    }
    const std::vector<tme::ArcRecord> arcs{tme::ArcRecord{}};
    for (auto _ : state) {
        // A point near the last stitch: the whole list is walked.
        benchmark::DoNotOptimize(tme::BackStitchAtPoint(1999.0f, 99.5f, records, count, arcs));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BackStitchHitTest)->Arg(50000);
