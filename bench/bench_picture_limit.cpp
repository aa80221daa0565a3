// A picture file of 40 bytes that announces one 65535 x 65535 frame on an
// 8 x 8 screen, loaded through the program's picture loader: measured from
// its headers and refused, never decoded. Run with /usr/bin/time -v
// (--benchmark_filter=PictureBomb) for the peak memory beside the time.
//
// The measure of the headers on the worst files of 64 KB: Exif thumbnails
// three deep whose every directory names the same inner JPEG (measured),
// and thumbnails that start two bytes apart in one run of markers (the
// work its bytes allow runs out: not measured); from a file and from bytes.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "platform/PictureSize.h"
#include "render/FreeImageWrap.h"

namespace {

using namespace tme;

// GIF89a, an 8 x 8 screen without colours, one image descriptor of 65535 x
// 65535, code size 2, the clear and end codes, the trailer.
const unsigned char kGifBomb[] = {'G',  'I',  'F',  '8',  '9',  'a',  8,    0,    8,    0,    0,    0,    0,    0x2C,
                                  0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0,    2,    2,    0x44, 1,    0,
                                  0x3B};

void BM_PictureBombRefused(benchmark::State& state) {
    tmbench::EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bomb.gif");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no temporary file");
        return;
    }
    f.write(reinterpret_cast<const char*>(kGifBomb), sizeof kGifBomb);
    f.close();
    const std::string name = path.toStdString();
    for (auto _ : state) {
        const QImage picture = PictureLoadAny(name);
        if (!picture.isNull() || PictureLastRefusal() != PictureRefusal::TooLarge) {
            state.SkipWithError("the picture was not refused");
            return;
        }
    }
}
BENCHMARK(BM_PictureBombRefused)->Unit(benchmark::kMicrosecond);

std::string Le(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

std::string Be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

std::string Sof(uint32_t w, uint32_t h) {
    return std::string("\xFF\xC0", 2) + Be16(17) + '\x08' + Be16(h) + Be16(w) +
           std::string("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10);
}

// A TIFF structure of an empty first directory and one directory for each
// (offset, length) of a thumbnail, the parts (offsets from the directories'
// end) following, inside an Exif segment at the start of a JPEG of w x h.
std::string JpegWithThumbnails(const std::vector<std::pair<uint32_t, uint32_t>>& thumbs, const std::string& parts,
                               uint32_t w, uint32_t h) {
    const uint32_t first = 8, start = first + 6 + 30 * static_cast<uint32_t>(thumbs.size());
    std::string tiff = std::string("II*\0", 4) + Le(first, 4) + Le(0, 2) + Le(thumbs.empty() ? 0 : first + 6, 4);
    for (size_t i = 0; i < thumbs.size(); ++i) {
        const uint32_t next = i + 1 < thumbs.size() ? first + 6 + 30 * static_cast<uint32_t>(i + 1) : 0;
        tiff += Le(2, 2) + Le(513, 2) + Le(4, 2) + Le(1, 4) + Le(start + thumbs[i].first, 4);
        tiff += Le(514, 2) + Le(4, 2) + Le(1, 4) + Le(thumbs[i].second, 4) + Le(next, 4);
    }
    const std::string app1 = std::string("Exif\0\0", 6) + tiff + parts;
    return std::string("\xFF\xD8\xFF\xE1", 4) + Be16(static_cast<uint32_t>(app1.size() + 2)) + app1 + Sof(w, h) +
           std::string("\xFF\xD9", 2);
}

std::string ExifNest() {
    const uint32_t dirs = 725;
    std::string inner = std::string("\xFF\xD8", 2) + Sof(300, 200) + std::string("\xFF\xD9", 2);
    for (int level = 0; level < 3; ++level)
        inner = JpegWithThumbnails(std::vector<std::pair<uint32_t, uint32_t>>(
                                       dirs, {0u, static_cast<uint32_t>(inner.size())}),
                                   inner, 8, 8);
    return inner;
}

std::string SoiRun() {
    const uint32_t count = 2000;
    std::string run;
    for (uint32_t i = 0; i < count; ++i) run += std::string("\xFF\xD8", 2);
    run += Sof(8, 8) + std::string("\xFF\xD9", 2);
    std::vector<std::pair<uint32_t, uint32_t>> thumbs;
    for (uint32_t i = 0; i < count; ++i) thumbs.emplace_back(2 * i, static_cast<uint32_t>(run.size()) - 2 * i);
    return JpegWithThumbnails(thumbs, run, 8, 8);
}

void MeasureHostile(benchmark::State& state, const std::string& bytes, bool measured) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/hostile.jpg");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no temporary file");
        return;
    }
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();
    const std::string name = path.toStdString();
    const bool fromFile = state.range(0) == 1;
    int64_t work = 0;
    for (auto _ : state) {
        const PictureExtent e = fromFile ? PictureMeasureFile(name) : PictureMeasureBytes(bytes);
        if (e.Measured != measured) {
            state.SkipWithError("not measured as it should be");
            return;
        }
        work = e.Work;
        benchmark::DoNotOptimize(e);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["steps"] = static_cast<double>(work);
}

void BM_PictureMeasureExifNest(benchmark::State& state) { MeasureHostile(state, ExifNest(), true); }
BENCHMARK(BM_PictureMeasureExifNest)->Arg(0)->Arg(1)->ArgName("file")->Unit(benchmark::kMicrosecond);

void BM_PictureMeasureWorkRunsOut(benchmark::State& state) { MeasureHostile(state, SoiRun(), false); }
BENCHMARK(BM_PictureMeasureWorkRunsOut)->Arg(0)->Arg(1)->ArgName("file")->Unit(benchmark::kMicrosecond);

} // namespace
