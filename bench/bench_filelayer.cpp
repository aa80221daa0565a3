// Reading and writing fields through the numbered-file layer.
#include <benchmark/benchmark.h>

#include <QDir>

#include "platform/FileLayer.h"

static void BM_FileLayerWriteRead(benchmark::State& state) {
    const std::string path = (QDir::tempPath() + "/tm_bench_fields.bin").toStdString();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        tme::FileOpen(1, path, tme::FileMode::Output);
        for (int i = 0; i < n; ++i) tme::FilePutInt32(1, i);
        tme::FileClose(1);
        tme::FileOpen(1, path, tme::FileMode::Binary, tme::FileAccess::Read);
        int64_t sum = 0;
        for (int i = 0; i < n; ++i) sum += tme::FileGetInt32(1);
        tme::FileClose(1);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
    QFile::remove(QString::fromStdString(path));
}
BENCHMARK(BM_FileLayerWriteRead)->Arg(1 << 16);
