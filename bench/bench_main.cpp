// Shared main of the benchmarks: the program's memory settings, then every
// benchmark chosen on the command line (or the child process of the
// first-open or the start-up benchmark).
//
// The widget application is made before any benchmark runs, so that each
// benchmark runs alone as well as among the others (a benchmark that draws
// text or makes a widget would otherwise depend on one run before it).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchSupport.h"
#include "platform/Memory.h"

int main(int argc, char** argv) {
    tme::PlatformMemorySetup();
    // The child of the first-open benchmark (bench_window_road.cpp).
    if (const char* path = std::getenv("TM_BENCH_FIRST_OPEN")) return tmbench::FirstOpenChild(path);
    // The child of the start-up benchmark (bench_startup.cpp): a process of
    // its own that makes its own application.
    if (const char* kind = std::getenv("TM_BENCH_START")) return tmbench::StartChild(kind, argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tmbench::EnsureApplication();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
