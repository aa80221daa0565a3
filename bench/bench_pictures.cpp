// Pictures in and out: a 1000 x 1000 picture turned into a pattern (scaled
// to 250 x 250 cells, 12 levels, with and without despeckle), and twenty
// full-HD frames merged into an animated GIF by gifsicle as the picture
// export does it.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "core/b_ProgramState.h"
#include "editor/b_PictureExport.h"
#include "platform/PictureBox.h"
#include "platform/Process.h"
#include "render/FreeImageWrap.h"
#include "render/b_PictureToPattern.h"

namespace {

using namespace tme;

// Two independent measurements, each with its input made before the timed loop, so that drawing
// and saving the test pictures stays out of the result. The first writes one PNG and converts it
// from its path in every pass, with the despeckle value taken from the benchmark argument. The
// second saves twenty GIF frames, then times only the gifsicle process that joins them.
void BM_PictureToPattern1000(benchmark::State& state) {
    tmbench::EnsureApplication();
    QTemporaryDir dir;
    QImage img(1000, 1000, QImage::Format_RGB32);
    // Red climbs across and green down, from 0 at the first pixel to 255 at 999, while x ^ y makes
    // blue jump between neighbours: a picture with a great many colours.
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) img.setPixel(x, y, qRgb((x * 255) / 999, (y * 255) / 999, ((x ^ y) & 255)));
    const std::string path = (dir.path() + QStringLiteral("/big.png")).toStdString();
    img.save(QString::fromStdString(path), "PNG");
    DrawSurface source, work;
    const int16_t despeckle = static_cast<int16_t>(state.range(0));
    for (auto _ : state) {
        // Cleared in every pass, so none begins with the value the pass before it left.
        RgbPaletteBuilt = 0;
        benchmark::DoNotOptimize(
            PictureToPattern(path, 12, source, work, 250, 0, 0, 0, 0, 0, 0, 1, 0, 0, despeckle, 0));
    }
}
BENCHMARK(BM_PictureToPattern1000)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_GifOfTwentyFullHdFrames(benchmark::State& state) {
    tmbench::EnsureApplication();
    if (FindProgram("gifsicle").empty()) {
        state.SkipWithError("gifsicle is not installed");
        return;
    }
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::string command = "gifsicle -m -d12";
    for (int f = 0; f < 20; ++f) {
        QImage frame(1920, 1080, QImage::Format_RGB32);
        frame.fill(qRgb(240, 235, 220));
        // The dots start 7 pixels further right per frame, wrapping at 40: frame 5 starts at 135,
        // frame 6 at 102.
        for (int y = 100; y < 980; y += 20)
            for (int x = 100 + (f * 7) % 40; x < 1820; x += 20) frame.setPixel(x, y, qRgb(200, 20, 60));
        PictureSaveAny(frame, folder + "/" + std::to_string(f) + ".gif");
        // Names without a folder, in frame order; the folder is handed to ProcessRun separately.
        command += " " + std::to_string(f) + ".gif";
    }
    const std::string out = folder + "/out.gif";
    for (auto _ : state) {
        const ProcessResult r = ProcessRun("gifsicle", GifArguments(command, out), folder, 120000);
        if (!r.ok()) state.SkipWithError("gifsicle failed");
    }
}
BENCHMARK(BM_GifOfTwentyFullHdFrames)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
