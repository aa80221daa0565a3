// Shared main of the benchmarks: the program's memory settings, then every
// benchmark chosen on the command line.
#include <benchmark/benchmark.h>

#include "platform/Memory.h"

int main(int argc, char** argv) {
    tme::PlatformMemorySetup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
