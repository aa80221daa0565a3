// Shared main of the benchmarks: the program's memory settings and the
// toolkit's application, then every benchmark chosen on the command line (or
// the child process of the first-open benchmark).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchSupport.h"
#include "platform/Memory.h"

int main(int argc, char** argv) {
    tme::PlatformMemorySetup();
    // The child of the first-open benchmark (bench_window_road.cpp).
    if (const char* path = std::getenv("TM_BENCH_FIRST_OPEN")) return tmbench::FirstOpenChild(path);
    // Every benchmark runs alone as well as with the others: the toolkit's
    // application is there before any of them makes a widget.
    tmbench::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
