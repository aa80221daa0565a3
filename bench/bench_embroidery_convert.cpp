// A 300 x 300 cross-stitch pattern of 50 colours (patches of full crosses,
// halves and quarters, a back stitch and a knot in each patch) converted to
// a machine design.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "BenchSupport.h"
#include "embroidery/b_EmbConvert.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"

namespace {

constexpr int16_t kConvBenchSize = 300;
constexpr int16_t kConvBenchPens = 50;

void ConvBenchPattern() {
    tme::PatternReset(false);
    tme::PatWidth = kConvBenchSize;
    tme::PatHeight = kConvBenchSize;
    tme::CellGrid.Redim(kConvBenchSize, kConvBenchSize);
    tme::PenCount = kConvBenchPens;
    for (int16_t p = 1; p <= kConvBenchPens; ++p) {
        tme::Pens[static_cast<size_t>(p)].FlossNo[1] = std::to_string(100 + p);
        tme::Pens[static_cast<size_t>(p)].UsedBy = 1 | 2 | 4;
        tme::Pens[static_cast<size_t>(p)].Strands[1] = 2;
    }
    uint32_t seed = 777;
    tme::BackStitches.assign(1, tme::BSRecord{});
    tme::PointRecords.assign(1, tme::PointRecord{});
    for (int32_t y = 1; y <= kConvBenchSize; ++y)
        for (int32_t x = 1; x <= kConvBenchSize; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Patches of 6 x 6 cells, each its colour, with some noise.
            int16_t pen = static_cast<int16_t>(1 + ((x / 6) * 7 + (y / 6) * 13) % kConvBenchPens);
            if ((seed >> 16) % 10 == 0) pen = static_cast<int16_t>(1 + (seed >> 8) % kConvBenchPens);
            const int kind = static_cast<int>((seed >> 24) % 8);
            tme::CellRecord r{pen, pen, pen, pen, 0};
            if (kind == 0) r = tme::CellRecord{pen, 0, 0, pen, 0};
            if (kind == 1) r = tme::CellRecord{0, pen, 0, 0, 0};
            if ((seed >> 12) % 17 == 0) continue;
            tme::CellGrid(x, y) = tme::CellRecords.Intern(r);
            if (x % 6 == 0 && y % 6 == 0) {
                tme::BackStitches.push_back(tme::BSRecord{static_cast<int16_t>(2 * x), static_cast<int16_t>(2 * x + 4),
                                                          static_cast<int16_t>(2 * y), static_cast<int16_t>(2 * y + 2), pen,
                                                          static_cast<uint8_t>(x % 12 == 0 ? 8 : 0)});
                tme::PointRecords.push_back(tme::PointRecord{static_cast<int16_t>(2 * x - 1), static_cast<int16_t>(2 * y - 1), pen, 0});
            }
        }
    tme::BackStitchCount = static_cast<int32_t>(tme::BackStitches.size()) - 1;
    tme::PointRecordCount = static_cast<int32_t>(tme::PointRecords.size()) - 1;
}

void BM_EmbConvert300(benchmark::State& state) {
    ConvBenchPattern();
    tme::c_Object o;
    o.ClassGetData();
    tme::EmbCrossSize = 7;
    tme::EmbStrands = {1, 1, 1};
    tme::EmbCrossShape = 0;
    tme::EmbTrimPairs = 1;
    for (auto _ : state) {
        tme::EmbStitches.assign(1, tme::PointRecord{});
        tme::EmbStitchCount = 0;
        bool convert = true;
        tme::EmbConvertPattern(convert, o);
        benchmark::DoNotOptimize(tme::EmbStitchCount);
    }
    state.counters["records"] = tme::EmbStitchCount;
    state.counters["runs"] = tme::ExportPenCount;
}
BENCHMARK(BM_EmbConvert300)->Unit(benchmark::kMillisecond);

} // namespace
