// Machine designs of 100,000 stitches written and read in DST, JEF, KSM and
// 10O, and read from PES.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "BenchSupport.h"
#include "core/c_Files.h"
#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "pattern/b_PatternDefinition.h"

namespace {

constexpr int32_t kBenchStitches = 100000;

// A walk of short stitches over a 20 cm square, a jump every 500 stitches and
// a new pen every 5,000.
void BenchDesign() {
    tme::PatternReset(false);
    tme::EmbStitches.assign(1, tme::PointRecord{});
    tme::EmbStitches.reserve(kBenchStitches + 1);
    uint32_t seed = 12345;
    int32_t x = 1000, y = 1000;
    for (int32_t i = 1; i <= kBenchStitches; ++i) {
        seed = seed * 1103515245u + 12345u;
        const bool jump = i % 500 == 0;
        const int32_t step = jump ? 150 : 40;
        x = std::clamp<int32_t>(x + static_cast<int32_t>((seed >> 8) % (2 * step + 1)) - step, 0, 2000);
        y = std::clamp<int32_t>(y + static_cast<int32_t>((seed >> 20) % (2 * step + 1)) - step, 0, 2000);
        tme::EmbStitches.push_back(tme::PointRecord{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                    static_cast<int16_t>(1 + (i - 1) / 5000),
                                                    static_cast<uint8_t>(jump ? 1 : 0)});
    }
    tme::EmbStitchCount = kBenchStitches;
    tme::PenCount = static_cast<int16_t>(1 + (kBenchStitches - 1) / 5000);
    for (int16_t p = 1; p <= tme::PenCount; ++p) tme::Pens[static_cast<size_t>(p)].Colors[1] = tme::Color(0x10203 * p);
}

void BenchWrite(benchmark::State& state, int16_t code, const char* ext) {
    tmbench::EnsureApplication();
    QTemporaryDir dir;
    BenchDesign();
    tme::ExportFileName = dir.path().toStdString() + "/bench." + ext;
    for (auto _ : state) {
        if (!tme::MachineExport(code, 0)) state.SkipWithError(tme::EmbWriteMessage.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kBenchStitches);
}

void BenchRead(benchmark::State& state, int16_t code, const char* ext, int16_t (*reader)()) {
    tmbench::EnsureApplication();
    QTemporaryDir dir;
    BenchDesign();
    tme::ExportFileName = dir.path().toStdString() + "/bench." + ext;
    if (!tme::MachineExport(code, 0)) state.SkipWithError(tme::EmbWriteMessage.c_str());
    for (auto _ : state) {
        tme::PatternReset(false);
        tme::ImportFileName = tme::ExportFileName;
        if (reader() != -1) state.SkipWithError(tme::EmbReadMessage.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kBenchStitches);
}

void PutI16(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// A version-1 PES file of the bench design: one stitch block per pen run,
// each opened by a jump block.
std::string BenchPesBytes() {
    BenchDesign();
    std::string s = "#PES0001";
    s.append(8, '\0');
    s += std::string(1, '\4') + "Walk";
    s.append(8, '\0');
    s += "CEmbOne";
    s.append(46, '\0');
    PutI16(s, 2000);
    PutI16(s, 2000);
    s.append(10, '\0');
    s += "CSewSeg";
    s.append(2, '\0');
    int32_t i = 1;
    bool first = true;
    while (i <= tme::EmbStitchCount) {
        const int16_t pen = tme::EmbStitches[static_cast<size_t>(i)].Pen;
        int32_t end = i;
        while (end + 1 <= tme::EmbStitchCount && tme::EmbStitches[static_cast<size_t>(end + 1)].Pen == pen) ++end;
        const auto& start = tme::EmbStitches[static_cast<size_t>(i)];
        if (!first) {
            PutI16(s, 0x8003);
            PutI16(s, 1);
        }
        first = false;
        PutI16(s, pen);   // jump block to the run's start
        PutI16(s, 2);
        PutI16(s, start.X);
        PutI16(s, start.Y);
        PutI16(s, start.X);
        PutI16(s, start.Y);
        PutI16(s, 0x8003);
        PutI16(s, 0);
        PutI16(s, pen);
        PutI16(s, end - i + 1);
        for (int32_t k = i; k <= end; ++k) {
            PutI16(s, tme::EmbStitches[static_cast<size_t>(k)].X);
            PutI16(s, tme::EmbStitches[static_cast<size_t>(k)].Y);
        }
        i = end + 1;
    }
    PutI16(s, 1);
    PutI16(s, 0);
    PutI16(s, 0);
    s.append(16, '\0');
    const auto pec = static_cast<int32_t>(s.size());
    for (int k = 0; k < 4; ++k) s[8 + k] = static_cast<char>((pec >> (8 * k)) & 0xFF);
    s.append(48, ' ');
    s.push_back(static_cast<char>(tme::PenCount - 1));
    s.append(16, '\0');
    return s;
}

} // namespace

static void BM_EmbWriteDst(benchmark::State& state) { BenchWrite(state, tme::kEmbExportDst, "dst"); }
static void BM_EmbReadDst(benchmark::State& state) { BenchRead(state, tme::kEmbExportDst, "dst", tme::EmbReadDst); }
static void BM_EmbWriteJef(benchmark::State& state) { BenchWrite(state, tme::kEmbExportJef, "jef"); }
static void BM_EmbReadJef(benchmark::State& state) { BenchRead(state, tme::kEmbExportJef, "jef", tme::EmbReadJef); }
static void BM_EmbWriteKsm(benchmark::State& state) { BenchWrite(state, tme::kEmbExportKsm, "ksm"); }
static void BM_EmbReadKsm(benchmark::State& state) { BenchRead(state, tme::kEmbExportKsm, "ksm", tme::EmbReadKsm); }
static void BM_EmbWrite10o(benchmark::State& state) { BenchWrite(state, tme::kEmbExport10o, "10o"); }
static void BM_EmbRead10o(benchmark::State& state) { BenchRead(state, tme::kEmbExport10o, "10o", tme::EmbRead10o); }

static void BM_EmbReadPes(benchmark::State& state) {
    tmbench::EnsureApplication();
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/bench.pes";
    const std::string bytes = BenchPesBytes();
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write the PES file");
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();
    for (auto _ : state) {
        tme::PatternReset(false);
        tme::ImportFileName = path;
        if (tme::EmbReadPes() != -1) state.SkipWithError(tme::EmbReadMessage.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kBenchStitches);
}

BENCHMARK(BM_EmbWriteDst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbReadDst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbReadPes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbWriteJef)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbReadJef)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbWriteKsm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbReadKsm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbWrite10o)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbRead10o)->Unit(benchmark::kMillisecond);
