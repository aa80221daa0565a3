// The quilting path editor on a path of 20,000 points: cutting it into
// machine stitches (the pattern's quilting line) and redrawing its view.
#include <benchmark/benchmark.h>

#include <cmath>

#include "pattern/b_PatternDefinition.h"
#include "platform/PictureBox.h"
#include "quilting/c_Qeditor.h"

namespace {

constexpr int32_t kBenchEdPoints = 20000;

// A spiral of lines and arcs over a 300 mm square (every fourth point the
// middle of an arc).
void BenchEdPath(tme::c_Qeditor& e) {
    e.Path.assign(1, tme::QltPathPoint{-1, 0, 0});
    for (int32_t i = 0; i < kBenchEdPoints; ++i) {
        const double t = i * 0.05;
        const double r = 10 + i * 0.0065;
        e.Path.push_back(tme::QltPathPoint{static_cast<float>(150 + r * std::cos(t)),
                                           static_cast<float>(150 + r * std::sin(t)),
                                           static_cast<uint8_t>(i % 4 == 2 ? 1 : 0)});
    }
    e.PathCount = kBenchEdPoints;
}

void BM_QuiltEditorStitchRuns(benchmark::State& state) {
    tme::c_Qeditor e(0);
    e.Init(4500.0f, 4500.0f, 300, 300, 0, 0, 300, 300, 0xFF0000, 0x202020, 0x303030, false);
    BenchEdPath(e);
    e.StitchLength(static_cast<float>(state.range(0)) / 100.0f);
    for (auto _ : state) {
        e.QedStitchRuns();
        benchmark::DoNotOptimize(tme::EmbRunCount);
    }
    state.SetLabel(std::to_string(tme::EmbRunCount) + " stitches");
    state.SetItemsProcessed(state.iterations() * kBenchEdPoints);
}
BENCHMARK(BM_QuiltEditorStitchRuns)->Arg(100)->Arg(254)->Unit(benchmark::kMillisecond);

void BM_QuiltEditorRedraw(benchmark::State& state) {
    tme::DrawSurface view;
    view.SetPixelSize(900, 900);
    tme::c_Qeditor e(0);
    e.Init(&view, 300, 300, 0, 0, 300, 300, 0xFF0000, 0x202020, 0x303030, false);
    BenchEdPath(e);
    e.BehaveB = static_cast<int16_t>(state.range(0));
    for (auto _ : state) {
        e.QedDraw(0, true);
        benchmark::DoNotOptimize(e.PathAltCount);
    }
    state.SetLabel(state.range(0) == 1 ? "grid and path" : "grid, path and point marks");
    state.SetItemsProcessed(state.iterations() * kBenchEdPoints);
}
BENCHMARK(BM_QuiltEditorRedraw)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
