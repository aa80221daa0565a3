// Reading a 500 x 500 cell pattern from other programs' files: KWLIB charts
// (a PNG of 1000 x 1000 pixels to decode and split into pens and cells) and
// DigiStitch files (one coded record per cell).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <string>

#include "BenchSupport.h"
#include "core/c_Files.h"
#include "formats/b_DigiStitchReader.h"
#include "formats/b_KwlReader.h"
#include "formats/b_OwnFileTest.h"
#include "pattern/b_PatternDefinition.h"

namespace {

constexpr int kBenchCells = 500;

struct BenchBytes {
    std::string b;
    void I16(int v) { b.push_back(char(v & 0xFF)), b.push_back(char((v >> 8) & 0xFF)); }
    void I32(int64_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(char((uint64_t(v) >> (8 * k)) & 0xFF));
    }
    void Fixed(const std::string& t, size_t n) {
        std::string f = t.substr(0, n);
        f.resize(n, '\0');
        b += f;
    }
};

// 40 colours in bands, every quarter of a cell its own pixel.
uint32_t BenchColour(int x, int y) { return 0x0A0B0C * static_cast<uint32_t>(1 + ((x / 7 + y / 5) % 40)); }

std::string BenchKwlFile() {
    QImage image(2 * kBenchCells, 2 * kBenchCells, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, 0xFF000000u | BenchColour(x, y));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    BenchBytes f;
    f.b = tme::kKwlSignature1;
    f.I32(tme::kKwlShortEntries);
    f.b += tme::kKwlSignature2 + std::string(8, '\0');
    const auto block = [&f](const std::string& name, const std::string& body) {
        f.I32(static_cast<int64_t>(body.size()));
        f.b += std::string(16, '\0');
        f.I16(static_cast<int>(name.size()));
        f.b += name + body + std::string(4, '\0');
    };
    block("IMG", std::string(png.constData(), static_cast<size_t>(png.size())));
    BenchBytes table;
    table.I32(40);
    for (int i = 1; i <= 40; ++i) {
        const uint32_t c = 0x0A0B0C * static_cast<uint32_t>(i);
        table.I32(static_cast<int64_t>(((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16)));
        table.b += std::string(6, '\0');
        table.I32(3);
        table.b += std::to_string(100 + i).substr(0, 3);
        table.b += std::string(4, '\0');
    }
    block("CTBL", table.b);
    f.I32(0);
    return f.b;
}

std::string BenchPtnFile() {
    BenchBytes f;
    f.I16(3);
    f.b += tme::kDigiStitchSignature + std::string(42, '\0');
    f.I32(kBenchCells);
    f.I32(kBenchCells);
    f.I32(40);
    f.b += std::string(2500, '\0');
    f.Fixed("Font", 50);
    f.Fixed("Author", 50);
    f.Fixed("", 256);
    f.b += std::string(4, '\0');
    f.Fixed("Aida", 31);
    f.Fixed("White", 31);
    f.I32(14);
    f.b += std::string(496, '\0');
    for (int k = 1; k <= 108; ++k) {
        f.I32(k <= 40 ? 1 : 0);
        f.I32(0x0A0B0C * k);
        f.I16(64 + k);
        f.b += std::string(4, '\0');
        f.Fixed("Thread", 31);
        f.Fixed(std::to_string(100 + k), 6);
        f.Fixed("DMC", 16);
    }
    f.b += std::string(static_cast<size_t>(kBenchCells) * kBenchCells, '\0');
    static const uint8_t codes[] = {1, 2, 16, 240, 98, 0};
    for (int y = 0; y < kBenchCells; ++y)
        for (int x = 0; x < kBenchCells; ++x) {
            const uint8_t pen = static_cast<uint8_t>((x / 7 + y / 5) % 40);
            f.b.push_back(static_cast<char>(codes[(x + y) % 6]));
            for (int q = 0; q < 4; ++q) f.b.push_back(static_cast<char>((pen + q) % 40));
        }
    f.I32(1000);
    for (int i = 0; i < 1000; ++i) {
        f.I16(i % 40);
        f.I16(i % kBenchCells);
        f.I16(i % kBenchCells);
        f.I16(i % kBenchCells + 1);
        f.I16(i % kBenchCells + 1);
    }
    f.I32(0);
    return f.b;
}

void BenchForeignRead(benchmark::State& state, const std::string& bytes, const char* ext, int16_t (*reader)()) {
    tmbench::EnsureApplication();
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/bench." + ext;
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    for (auto _ : state) {
        tme::PatternReset(false);
        tme::ImportFileName = path;
        if (reader() != tme::kReaderTrue) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * kBenchCells * kBenchCells);
}

void BM_ReadKwl500(benchmark::State& state) { BenchForeignRead(state, BenchKwlFile(), "sth", tme::IKSoftRead); }
void BM_ReadDigiStitch500(benchmark::State& state) {
    BenchForeignRead(state, BenchPtnFile(), "ptn", tme::DigiStitchRead);
}

} // namespace

BENCHMARK(BM_ReadKwl500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDigiStitch500)->Unit(benchmark::kMillisecond);
