// MD5 digest of a 16 MiB file.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "core/c_MD5.h"

static void BM_FileMd5(benchmark::State& state) {
    const std::string path = (QDir::tempPath() + "/tm_bench_md5.bin").toStdString();
    const int64_t size = state.range(0);
    {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot write the test file");
            return;
        }
        QByteArray block(1 << 16, '\0');
        uint32_t x = 12345;
        for (int64_t done = 0; done < size; done += block.size()) {
            for (auto& c : block) {
                x = x * 1103515245u + 12345u;
                c = static_cast<char>(x >> 24);
            }
            f.write(block);
        }
    }
    for (auto _ : state) {
        std::string digest = tme::FileMd5(path, 0);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * size);
    QFile::remove(QString::fromStdString(path));
}
BENCHMARK(BM_FileMd5)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
