// What a fresh, confined decoding process costs each outside picture.
//
// BM_DecoderFork forks a process that ends at once and waits for it; with
// arg 1 the process first sets no-new-privileges and the decoding process's
// system-call filter (picturereader/DecoderSandbox.h): the difference is
// what the filter costs. They fork this benchmark program, which holds far
// more than the reader does (the toolkit and the whole library), so they
// are a bound from above for the reader's fork. The reader forks and
// confines the process of the next picture while the one before decodes,
// so that neither is on a picture's way unless pictures come faster than
// that.
//
// BM_OutsideTinyPicture reads a 1 x 1 Targa file outside the program's
// folder, one after another: the whole road of one outside picture through
// the running reader (the request, the hand-over to a ready decoding
// process, the library's decoding of nothing much, the process's end, the
// answer and the checks), which is what every outside picture pays on top
// of its decoding.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "picturereader/DecoderSandbox.h"
#include "render/FreeImageWrap.h"

namespace {

using namespace tme;

void BM_DecoderFork(benchmark::State& state) {
    const bool filter = state.range(0) == 1;
    for (auto _ : state) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (filter && !picturereader::DecoderSandboxEnter(3)) ::_exit(1);
            ::_exit(0);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the process did not end as it should");
            break;
        }
    }
    state.SetLabel(filter ? "fork, filter, end" : "fork, end");
}
BENCHMARK(BM_DecoderFork)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OutsideTinyPicture(benchmark::State& state) {
    tmbench::EnsureApplication();
    QTemporaryDir outside;
    QImage img(1, 1, QImage::Format_RGB32);
    img.fill(qRgb(20, 140, 60));
    const std::string path = (outside.path() + "/tiny.tga").toStdString();
    PictureSaveAny(img, path);
    // The reader is running before the runs.
    if (PictureLoadAny(path).isNull()) state.SkipWithError("the picture was not read");
    for (auto _ : state) {
        if (PictureLoadAny(path).isNull()) {
            state.SkipWithError("the picture was not read");
            break;
        }
    }
}
BENCHMARK(BM_OutsideTinyPicture)->Unit(benchmark::kMicrosecond);

} // namespace
