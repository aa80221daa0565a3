// Every picture the program ships beside it (the build folder's skins,
// program pictures, charms, papers, shapes and banners: PNG, BMP and JPEG)
// read as the program reads them, through the loader, once each: the cost of
// the road the program's own pictures take. The label gives the count of
// pictures and of pixels.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "BenchSupport.h"
#include "core/b_ProgramState.h"
#include "render/FreeImageWrap.h"

namespace {

using namespace tme;

// The build folder: one up from this program.
std::string ShippedFolder() {
    QDir build = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).dir();
    build.cdUp();
    return build.absolutePath().toStdString();
}

std::vector<std::string> ShippedPictures(const std::string& root) {
    std::vector<std::string> files;
    for (const char* folder : {"GUI", "Skins", "Charms", "Papers", "Shapes", "Banners"}) {
        QDirIterator it(QString::fromStdString(root + "/" + folder), {"*.png", "*.bmp", "*.jpg"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) files.push_back(it.next().toStdString());
    }
    return files;
}

void BM_ShippedPicturesRead(benchmark::State& state) {
    tmbench::EnsureApplication();
    const std::string before = FolderProgram;
    FolderProgram = ShippedFolder();
    const std::vector<std::string> files = ShippedPictures(FolderProgram);
    if (files.empty()) state.SkipWithError("no shipped pictures");
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels = 0;
        for (const std::string& file : files) {
            const QImage picture = PictureLoadAny(file);
            if (picture.isNull()) {
                state.SkipWithError(("not read: " + file).c_str());
                break;
            }
            pixels += int64_t(picture.width()) * picture.height();
        }
    }
    state.SetLabel(std::to_string(files.size()) + " pictures, " + std::to_string(pixels) + " pixels");
    FolderProgram = before;
}
BENCHMARK(BM_ShippedPicturesRead)->Unit(benchmark::kMillisecond);

} // namespace
