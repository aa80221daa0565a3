// A quilting line of 20,000 points written in each longarm machine format.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <string>

#include "core/c_Files.h"
#include "pattern/b_PatternDefinition.h"
#include "quilting/b_Quilting.h"

namespace {

// Fills the program's global pattern state with one long spiral and times writing it out in the
// format the benchmark argument picks. The line and the target file name are set once before the
// loop, so each pass writes the same points to the same path.
constexpr int32_t kBenchQuiltPoints = 20000;

// A spiral over a 300 mm square.
void BenchQuiltLine() {
    tme::PatternReset(false);
    tme::PatWidth = 300;
    tme::PatHeight = 300;
    tme::PatIsQuilting = -1;
    // Entry 0 is a filler and the points start at 1, so the vector holds one entry more than
    // EmbRunCount says.
    tme::EmbRuns.assign(1, tme::PathPoint{});
    tme::EmbRuns.reserve(kBenchQuiltPoints + 1);
    for (int32_t i = 0; i < kBenchQuiltPoints; ++i) {
        const double t = i * 0.01;
        // The radius grows from 1000 to about 12999 around the centre 15000, which keeps both
        // coordinates between about 2000 and 28000.
        const double r = 1000 + i * 0.6;
        tme::EmbRuns.push_back(tme::PathPoint{static_cast<int32_t>(15000 + r * std::cos(t)),
                                              static_cast<int32_t>(15000 + r * std::sin(t)), 0});
    }
    tme::EmbRunCount = kBenchQuiltPoints;
    tme::PatNotes = "A spiral";
}

void BM_QuiltWrite(benchmark::State& state) {
    const auto format = static_cast<int16_t>(state.range(0));
    // Indexed by the format number; the empty entry fills place 0, as the runs go from 1 to 6.
    static const char* const names[] = {"", "q.txt", "q.cmd", "q.cqp", "q.hqf", "q.pat", "q.ssd"};
    BenchQuiltLine();
    QTemporaryDir dir;
    tme::ExportFileName = dir.filePath(names[format]).toStdString();
    for (auto _ : state) {
        const std::string r = tme::QltSaveFile(format, false, 0x3A04);
        if (r.empty()) state.SkipWithError(tme::QltWriteMessage.c_str());
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(tme::QltFormatName(format));
    state.SetItemsProcessed(state.iterations() * kBenchQuiltPoints);
}
BENCHMARK(BM_QuiltWrite)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

} // namespace
