// Saving and loading the content of a 1000 x 1000-cell pattern with 400 pens
// and 50,000 back stitches, beside reading the same bytes whole.
#include <benchmark/benchmark.h>

#include <random>

#include <QDir>
#include <QFile>

#include "pattern/c_Object.h"
#include "platform/FileLayer.h"

namespace {

using namespace tme;

// Times the saving of one large c_Object and three ways of reading the saved file back: as an
// object, as one block of bytes and as single 16-bit fields. Large builds the object once and the
// benchmarks share it, along with the one path given here. Each reading benchmark saves the file
// itself before its timed loop, so it can run alone under a filter. Rates come from the file's
// size times the iterations.
std::string BenchPath() { return (QDir::tempPath() + "/tm_bench_object.kxpat").toStdString(); }

// Cells in stretches of 1 to 12 of one record, records drawn from 1200
// distinct ones over 400 pens; stitches spread over the pattern.
void FillLarge(c_Object& o) {
    // The fixed seed gives the same content in every run, so timings stay comparable; adding,
    // dropping or reordering a draw changes what follows it.
    std::mt19937 rng(7);
    o.Width = 1000;
    o.Height = 1000;
    o.PenCount = 400;
    o.Pens.assign(401, PalEnt{});
    for (int i = 0; i <= 400; ++i) {
        PalEnt& p = o.Pens[size_t(i)];
        p.MakerCode[1] = "DMC";
        p.MakerName[1] = "DMC";
        p.FlossNo[1] = std::to_string(100 + i);
        p.FlossName[1] = "Colour " + std::to_string(i);
        p.Colors[1] = Color(rng() & 0xFFFFFF);
        p.Strands[1] = 2;
        p.SymbolFont = "Symbols";
        p.Symbol = int16_t(33 + i % 200);
    }
    o.CellRecords.assign(1, CellRecord{});
    for (int i = 1; i <= 1200; ++i) {
        const int16_t a = int16_t(1 + rng() % 400), b = int16_t(1 + rng() % 400);
        // Records 1 to 400 hold one pen each, so each pen occurs in at least one record; the later
        // ones alternate two drawn pens.
        o.CellRecords.push_back(i <= 400 ? CellRecord{int16_t(i), int16_t(i), int16_t(i), int16_t(i), 0}
                                         : CellRecord{a, b, a, b, uint8_t(rng() % 16)});
    }
    o.CellGrid.Redim(1000, 1000);
    int16_t value = 0;
    // Not reset at a row's end, so a stretch can wrap: with 5 cells left at x = 998 it fills 998
    // to 1000, then 1 and 2 of the next row.
    int left = 0;
    for (int y = 1; y <= 1000; ++y)
        for (int x = 1; x <= 1000; ++x) {
            if (left == 0) {
                // About one stretch in five gets 0, the default record; the rest get 1 to 1200,
                // the last index of CellRecords.
                value = int16_t(rng() % 5 == 0 ? 0 : 1 + rng() % 1200);
                left = 1 + int(rng() % 12);
            }
            o.CellGrid(x, y) = value;
            --left;
        }
    o.BackStitches.assign(1, BSRecord{});
    for (int i = 0; i < 50000; ++i) {
        // Starts run from 0 to 1998 and ends reach 1999 at most, below twice the 1000 cells of a
        // side.
        const int16_t x = int16_t(rng() % 1999), y = int16_t(rng() % 1999);
        o.BackStitches.push_back(BSRecord{x, int16_t(x + 1), y, int16_t(y + 1), int16_t(1 + rng() % 400), 0});
    }
    // The count leaves out the default entry at index 0, as PenCount does.
    o.BackStitchCount = 50000;
}

c_Object& Large() {
    static c_Object o;
    static bool filled = false;
    if (!filled) {
        FillLarge(o);
        filled = true;
    }
    return o;
}

void BM_ObjectContentSave(benchmark::State& state) {
    c_Object& o = Large();
    const std::string path = BenchPath();
    for (auto _ : state) o.ClassContentSave(path, 0, 0);
    state.SetBytesProcessed(state.iterations() * QFile(QString::fromStdString(path)).size());
}
BENCHMARK(BM_ObjectContentSave)->Unit(benchmark::kMillisecond);

void BM_ObjectContentLoad(benchmark::State& state) {
    const std::string path = BenchPath();
    Large().ClassContentSave(path, 0, 0);
    for (auto _ : state) {
        // A new object for each iteration, so its construction and destruction are timed with the
        // load.
        c_Object o;
        o.ClassContentLoad(path, 0, 0, 0, 0, 0);
        if (ContentLoadFailed) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(o.CellGrid);
    }
    state.SetBytesProcessed(state.iterations() * QFile(QString::fromStdString(path)).size());
}
BENCHMARK(BM_ObjectContentLoad)->Unit(benchmark::kMillisecond);

// The bytes alone, read whole through the numbered-file layer.
void BM_ObjectContentReadBytes(benchmark::State& state) {
    const std::string path = BenchPath();
    Large().ClassContentSave(path, 0, 0);
    for (auto _ : state) {
        const int16_t fn = FreeFile();
        FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
        std::string bytes = FileGetBytes(fn, size_t(FileLOF(fn)));
        FileClose(fn);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * QFile(QString::fromStdString(path)).size());
}
BENCHMARK(BM_ObjectContentReadBytes)->Unit(benchmark::kMillisecond);

// The same bytes read as 16-bit fields one call at a time, as a reader that
// asked the numbered-file layer for every field would.
void BM_ObjectContentReadFieldByField(benchmark::State& state) {
    const std::string path = BenchPath();
    Large().ClassContentSave(path, 0, 0);
    for (auto _ : state) {
        const int16_t fn = FreeFile();
        FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
        // Whole fields only: an odd last byte would stay unread, 7 bytes giving 3 fields.
        const int64_t fields = FileLOF(fn) / 2;
        int32_t sum = 0;
        for (int64_t i = 0; i < fields; ++i) sum += FileGetInt16(fn);
        FileClose(fn);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * QFile(QString::fromStdString(path)).size());
    QFile::remove(QString::fromStdString(path));
}
BENCHMARK(BM_ObjectContentReadFieldByField)->Unit(benchmark::kMillisecond);

} // namespace
