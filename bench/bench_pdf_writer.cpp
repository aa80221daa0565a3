// The PDF writer: a document of 100 chart-like pages (a 2000 x 2000 colour
// picture drawn on each, a grid of 60 x 80 lines and 200 measured texts a
// page), written to a temporary file.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "output/c_PDF.h"

// Times the making of a whole document through c_PDF, from opening the file to closing it. The
// pixel buffer is filled once before the loop, so its cost is not counted. Fonts and picture are
// loaded under names before the first page, and the pages refer to them by those names. The
// counter holds the file size of the last iteration.
static void BM_PdfWriterChartPages(benchmark::State& state) {
    const std::string path = (QDir::tempPath() + "/tm_bench_pdf.pdf").toStdString();
    const int pages = static_cast<int>(state.range(0));
    std::string pixels(size_t(2000) * 2000 * 3, '\0');
    // Bands of 40 pixels step by 37 and the channels by 90, wrapped to a byte: pixel 40 gets 37,
    // 127 and 217.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>((i / 3 / 40) * 37 + (i % 3) * 90);
    int64_t bytes = 0;
    for (auto _ : state) {
        tme::c_PDF pdf;
        pdf.SetScaleMode(3);
        std::string name = path;
        pdf.InitPDFFile(name);
        if (!pdf.AccessOK()) {
            state.SkipWithError("cannot write the document");
            return;
        }
        pdf.LoadFont("Fnt1", "Arial", 0);
        pdf.LoadFont("Fnt2", "Arial", 1);
        pdf.LoadImgFromArray("Img1", pixels, {}, 2000, 2000, 24, 0);
        for (int p = 0; p < pages; ++p) {
            pdf.BeginPage();
            pdf.DrawImg("Img1", 1.5f, 28, 18, 24);
            pdf.SetLineWidth(0.01f);
            // 61 lines from 1.5 to 19.5 span the picture's width of 18; the 81 crossing lines span
            // its height of 24 likewise.
            for (int x = 0; x <= 60; ++x) {
                pdf.MoveTo(1.5f + x * 0.3f, 4);
                pdf.LineTo(1.5f + x * 0.3f, 28, 1);
            }
            for (int y = 0; y <= 80; ++y) {
                pdf.MoveTo(1.5f, 4 + y * 0.3f);
                pdf.LineTo(19.5f, 4 + y * 0.3f, 1);
            }
            for (int t = 0; t < 200; ++t) pdf.DrawText(10, 2 + (t % 10) * 0.1f, "Page " + std::to_string(p), "Fnt1", 8, 2, 0);
            pdf.EndPage();
        }
        pdf.ClosePDFFile();
        bytes = QFile(QString::fromStdString(path)).size();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    QFile::remove(QString::fromStdString(path));
}
BENCHMARK(BM_PdfWriterChartPages)->Arg(100)->Unit(benchmark::kMillisecond);
