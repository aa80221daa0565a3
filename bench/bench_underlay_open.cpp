// A 1000 x 1000 underlay picture (PNG, JPEG, BMP, TIFF, Targa of 32 and of
// 24 bits) read as the pattern window reads the underlay a pattern file
// brought: outside input, through the loader with the underlay's limit. Beside it the same file
// decoded by the picture library in this process, as a road without a
// reader of outside pictures would (the program itself no longer decodes
// files with the library, its own pictures neither): the ratio of the two,
// in one run, is the cost of the road that keeps decoders away from the
// program (the toolkit's readers for the plain JPEG, PNG and BMP, the reader
// of outside pictures for the rest).
// The last benchmark reads a small outside picture right after the reader of
// outside pictures was stopped: the cost of its start, paid on the first
// outside picture of a run.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "editor/UI_Underlay.h"
#include "platform/LibraryOnDemand.h"
#include "platform/PictureChild.h"
#include "render/FreeImageWrap.h"

namespace {

using namespace tme;

// The program writes its Targa and TIFF files of 32 bits; the last kind is
// a Targa of 24 bits, as most programs write one.
const char* const kUnderlayKinds[] = {"png", "jpg", "bmp", "tif", "tga", "tga24"};

// The picture as a file of that kind in folder; its path.
std::string UnderlayPicture(const QString& folder, const char* kind) {
    QImage img(1000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < 1000; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < 1000; ++x) line[x] = qRgb((x * 255) / 999, (y * 255) / 999, (x ^ y) & 255);
    }
    if (std::string(kind) == "tga24") {
        // Uncompressed, the rows from the bottom, blue, green and red.
        std::string bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, char(1000 & 255), char(1000 >> 8),
                             char(1000 & 255), char(1000 >> 8), 24, 0};
        for (int y = 999; y >= 0; --y)
            for (int x = 0; x < 1000; ++x) {
                const QRgb c = img.pixel(x, y);
                bytes += {char(qBlue(c)), char(qGreen(c)), char(qRed(c))};
            }
        const std::string path = (folder + "/underlay24.tga").toStdString();
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            return {};
        return path;
    }
    const std::string path = (folder + "/underlay." + kind).toStdString();
    PictureSaveAny(img, path);
    return path;
}

// The picture as the picture library decodes it in this process.
QImage LibraryHere(const std::string& path) {
    static LibraryOnDemand library({"libfreeimage.so.3", "libfreeimage.so"});
    static const auto type = library.Function<int (*)(const char*, int)>("FreeImage_GetFileType");
    static const auto load = library.Function<FIBITMAP* (*)(int, const char*, int)>("FreeImage_Load");
    if (!type || !load) return {};
    FIBITMAP* dib = load(type(path.c_str(), 0), path.c_str(), 0);
    QImage picture = ImageToPicture(dib);
    PictureBitmapFree(dib);
    return picture;
}

// Arg 0..5: the kind; arg 1: 0 the library in this process, 1 outside input.
void BM_UnderlayOpen1000(benchmark::State& state) {
    tmbench::EnsureApplication();
    QTemporaryDir outside;
    const bool here = state.range(1) == 0;
    const std::string path = UnderlayPicture(outside.path(), kUnderlayKinds[state.range(0)]);
    const auto read = [&] { return here ? LibraryHere(path) : PictureLoadChecked(path, kUnderlayMaxPixels); };
    // The first read opens what the road needs; the runs measure the reads after it.
    if (read().isNull()) state.SkipWithError("the picture was not read");
    for (auto _ : state) {
        const QImage picture = read();
        if (picture.width() != 1000) {
            state.SkipWithError("the picture was not read");
            break;
        }
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetLabel(std::string(kUnderlayKinds[state.range(0)]) + (here ? " library here" : " outside"));
}
BENCHMARK(BM_UnderlayOpen1000)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_OutsideReaderFirstPicture(benchmark::State& state) {
    tmbench::EnsureApplication();
    QTemporaryDir outside;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(qRgb(200, 40, 160));
    const std::string path = (outside.path() + "/small.tga").toStdString();
    PictureSaveAny(img, path);
    for (auto _ : state) {
        state.PauseTiming();
        if (const int reader = PictureChildReaderId(); reader > 0) {
            ::kill(reader, SIGKILL);
            // Gone before the run: its end is noticed, not waited for.
            while (::kill(reader, 0) == 0 && ::access(("/proc/" + std::to_string(reader) + "/exe").c_str(), F_OK) == 0)
                ::usleep(200);
        }
        state.ResumeTiming();
        if (PictureLoadAny(path).isNull()) {
            state.SkipWithError("the picture was not read");
            break;
        }
    }
}
BENCHMARK(BM_OutsideReaderFirstPicture)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
