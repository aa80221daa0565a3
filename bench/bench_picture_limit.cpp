// A picture file of 40 bytes that announces one 65535 x 65535 frame on an
// 8 x 8 screen, loaded through the program's picture loader: measured from
// its headers and refused, never decoded. Run with /usr/bin/time -v
// (--benchmark_filter=PictureBomb) for the peak memory beside the time.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "BenchSupport.h"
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

} // namespace
