// Shared main of the benchmarks: the program's memory settings, then every
// benchmark chosen on the command line (or the child process of the
// first-open or the start-up benchmark).
//
// The widget application is made before any benchmark runs, so that each
// benchmark runs alone as well as among the others (a benchmark that draws
// text or makes a widget would otherwise depend on one run before it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "platform/Memory.h"

int main(int argc, char** argv) {
    tme::PlatformMemorySetup();
    // The child of the first-open benchmark (bench_window_road.cpp).
    if (const char* path = std::getenv("TM_BENCH_FIRST_OPEN")) return tmbench::FirstOpenChild(path);
    // The child of the start-up benchmark (bench_startup.cpp): a process of
    // its own that makes its own application.
    if (const char* kind = std::getenv("TM_BENCH_START")) return tmbench::StartChild(kind, argc, argv);
    // The benchmarks' files go to a folder of this run's own (children get
    // it by the environment), so that runs side by side do not write over
    // each other's files.
    std::string own = (std::filesystem::temp_directory_path() / "tm_bench_XXXXXX").string();
    if (::mkdtemp(own.data()) != nullptr)
        ::setenv("TMPDIR", own.c_str(), 1);
    else
        own.clear();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        std::error_code ec;
        if (!own.empty()) std::filesystem::remove_all(own, ec);
        return 1;
    }
    tmbench::EnsureApplication();
    if (benchmark::GetBenchmarkFilter().find("BM_Long") != std::string::npos)
        for (const auto& add : tmbench::LongRows()) add();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!own.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(own, ec);
    }
    return 0;
}
