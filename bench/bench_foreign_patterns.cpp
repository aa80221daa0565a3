// Reading a 500 x 500 cell pattern from other programs' files: KWLIB charts
// (a PNG of 1000 x 1000 pixels to decode and split into pens and cells),
// DigiStitch files (one coded record per cell), I.L.Soft R-XP files (a token
// stream over their fixed 1000 x 1000 grid, thread texts completed, the
// pattern cropped) and StitchCraft files (one Integer per cell).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <string>

#include "BenchSupport.h"
#include "core/c_Files.h"
#include "formats/b_DigiStitchReader.h"
#include "formats/b_ILSoftReader.h"
#include "formats/b_KwlReader.h"
#include "formats/b_OwnFileTest.h"
#include "formats/b_StitchCraft.h"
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

// An R-XP file: 500 x 500 stitched cells (token 1 and four bytes each) in
// the top-left corner of the 1000 x 1000 grid, empty runs of 25 elsewhere.
std::string BenchRxpFile() {
    BenchBytes f;
    f.I16(5);
    f.I16(0);
    f.b += tme::kILSoftSignatureRxp + std::string(68, '\0');
    f.I16(0);
    f.I16(0);
    f.b += std::string(188, '\0');
    int p = 0, l = 0;
    const auto wrap = [&p, &l] {
        if (p > 999) {
            ++l;
            p -= 1000;
        }
    };
    while (!(l >= 999 && p >= 999)) {
        wrap();
        if (l < kBenchCells && p < kBenchCells) {
            const int pen = 1 + (p / 7 + l / 5) % 40;
            f.b += std::string{char(1), char(pen), char(0), char(0), char(1)};
            ++p;
        } else {
            f.b += std::string{char(128), char(0)};
            p += 25;
        }
    }
    for (int i = 0; i < 200; ++i) f.I32(0x0A0B0C * i);
    f.b += std::string(400, '\0');
    for (int i = 0; i < 200; ++i) f.Fixed(i % 3 ? "DMC: " + std::to_string(300 + i) : "Anchor: 403", 50);
    f.b += std::string(2500, '\0');
    f.I16(0);
    f.b += std::string(12 + 308 + 500 + 1250 + 600 + 2000 + 16 + 240, '\0');
    return f.b;
}

// A StitchCraft file written by the program's own writer.
std::string BenchSccFile(const std::string& folder) {
    tme::PatternReset(false);
    tme::PatWidth = kBenchCells;
    tme::PatHeight = kBenchCells;
    tme::CellGrid.Redim(kBenchCells, kBenchCells);
    tme::PenCount = 40;
    for (int y = 1; y <= kBenchCells; ++y)
        for (int x = 1; x <= kBenchCells; ++x) {
            const auto pen = static_cast<int16_t>(1 + (x / 7 + y / 5) % 40);
            tme::CellRecordFindAdd(x, y, tme::CellGrid, tme::CellRecords, tme::CellRecord{pen, pen, pen, pen, 0});
        }
    tme::ExportFileName = folder + "/source.scc";
    tme::StitchCraftWrite();
    QFile file(QString::fromStdString(tme::ExportFileName));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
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

void BM_ReadILSoft500(benchmark::State& state) { BenchForeignRead(state, BenchRxpFile(), "pt5", tme::ILSoftRead); }
void BM_ReadStitchCraft500(benchmark::State& state) {
    tmbench::EnsureApplication();
    QTemporaryDir dir;
    BenchForeignRead(state, BenchSccFile(dir.path().toStdString()), "scc", tme::StitchCraftRead);
}

} // namespace

BENCHMARK(BM_ReadKwl500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDigiStitch500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadILSoft500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStitchCraft500)->Unit(benchmark::kMillisecond);
