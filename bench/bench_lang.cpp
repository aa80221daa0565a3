// Language texts: loading a language of 6000 texts from its file and from its
// cache, and the lookups that nearly every window and message makes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"

namespace {

// A language folder and user tree with a language of n texts.
struct BenchLanguage {
    QTemporaryDir dir;
    explicit BenchLanguage(int n) {
        const std::string root = dir.path().toStdString();
        QDir().mkpath(QString::fromStdString(root + "/Languages"));
        QDir().mkpath(QString::fromStdString(root + "/data"));
        tme::FolderLanguages = root + "/Languages";
        tme::FolderAppData = root + "/data";
        std::string text = "; bench\n";
        char id[8];
        for (int i = 0; i < n; ++i) {
            std::snprintf(id, sizeof id, "%04X", (i * 7919) % 0x7FFF);
            text += std::string(id) + "\r\n&Open the %1 @1(file,files) of the pattern\r\n\\N\r\nsecond line\r\n";
        }
        text += "7FFF\r\n";
        QFile f(QString::fromStdString(root + "/Languages/Bench.lng"));
        if (f.open(QIODevice::WriteOnly)) f.write(text.data(), static_cast<qint64>(text.size()));
        tme::CfgLanguage = "Bench";
    }
};

} // namespace

static void BM_LangLoadFile(benchmark::State& state) {
    BenchLanguage lang(6000);
    tme::CfgLngCmpl = 0;
    for (auto _ : state) tme::LangLoad();
    state.SetItemsProcessed(state.iterations() * tme::LangCount);
}
BENCHMARK(BM_LangLoadFile)->Unit(benchmark::kMillisecond);

static void BM_LangLoadCache(benchmark::State& state) {
    BenchLanguage lang(6000);
    tme::CfgLngCmpl = -1;
    tme::LangLoad();  // writes the cache
    for (auto _ : state) tme::LangLoad();
    state.SetItemsProcessed(state.iterations() * tme::LangCount);
    tme::CfgLngCmpl = 0;
}
BENCHMARK(BM_LangLoadCache)->Unit(benchmark::kMillisecond);

static void BM_LangText(benchmark::State& state) {
    BenchLanguage lang(6000);
    tme::CfgLngCmpl = 0;
    tme::LangLoad();
    const int16_t id = tme::LangTable[static_cast<size_t>(tme::LangCount / 2)].Code;
    const std::string arg = state.range(0) ? "3" : "";
    for (auto _ : state) {
        std::string s = tme::LangText(id, arg);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_LangText)->Arg(0)->Arg(1);
