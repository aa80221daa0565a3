// The PDF sheet of a 500 x 500 pattern with 300 pens held by a window: the
// first page with its key pages and 117 coloured chart pages at 300 dots to
// the inch, written to a temporary file; and the same for larger patterns. Arg -1: the pictures made ready on
// other threads, one a processor the run may use (run it on several cores:
// taskset -c 2,3); arg 0: each on the calling thread as it is written.
// Reports the file size in bytes as the counter "bytes" and the threads.
//
// Beside it the yardstick: a plain chart of the same cells on the toolkit's
// own PDF writer, cut into the same 117 pieces drawn at the same resolution
// (cells filled in their pens' colours, a grid line every cell and a heavier
// one every ten), each piece one lossless picture on a page of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "BenchSupport.h"
#include "output/rw_PDF.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Workers.h"

// The sheet of a pattern side x side (the second argument; the first as
// above).
static void PdfSheetOf(benchmark::State& state, int side) {
    using namespace tme;
    c_Object& o = tmbench::LargeChartWindow(side);
    const std::string path = (QDir::tempPath() + "/tm_bench_pdf_sheet.pdf").toStdString();
    int64_t bytes = 0;
    const int16_t kept = PdfSheetThreads;
    PdfSheetThreads = int16_t(state.range(0));
    for (auto _ : state) {
        std::string name = path;
        const PdfSheetResult r = PdfSheetWrite(o, "", 0, 0, kPdfOptColoured, name);
        if (!r.Ok) {
            PdfSheetThreads = kept;
            state.SkipWithError(r.Error.c_str());
            return;
        }
        bytes = QFileInfo(QString::fromStdString(path)).size();
    }
    const int cpus = WorkerThreadsAvailable();
    state.counters["threads"] = double(state.range(0) >= 0 ? int(state.range(0)) : cpus >= 2 ? std::min(cpus, 8) : 0);
    PdfSheetThreads = kept;
    state.counters["bytes"] = double(bytes);
    QFile::remove(QString::fromStdString(path));
    ObjectTableReset();
    WindowTableReset();
}
static void BM_PdfSheetLargePattern(benchmark::State& state) { PdfSheetOf(state, 500); }
BENCHMARK(BM_PdfSheetLargePattern)->Arg(-1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The sheet of the largest pattern the program makes, 4000 x 4000 cells
// over 400 pens: about 6,900 coloured chart pages at 300 dots to the inch
// and some gigabytes, minutes of work; run only when the filter names it
// (--benchmark_filter=BM_LongPdfSheetLargestPattern). The pictures are made
// ready on other threads, one a processor the run may use. Reports the
// pages and the file size ("bytes"); the file is kept where
// TM_BENCH_KEEP_PDF names, for the readers, else removed.
static void BM_LongPdfSheetLargestPattern(benchmark::State& state) {
    using namespace tme;
    c_Object& o = tmbench::ChartWindowOf(4000, 4000, 400);
    const char* keep = std::getenv("TM_BENCH_KEEP_PDF");
    const std::string path = keep ? std::string(keep) : (QDir::tempPath() + "/tm_bench_pdf_largest.pdf").toStdString();
    int64_t bytes = 0;
    int32_t pages = 0;
    for (auto _ : state) {
        std::string name = path;
        const PdfSheetResult r = PdfSheetWrite(o, "", 0, 0, kPdfOptColoured, name);
        if (!r.Ok) {
            state.SkipWithError(r.Error.c_str());
            break;
        }
        pages = r.Pages;
        bytes = QFileInfo(QString::fromStdString(path)).size();
    }
    state.counters["pages"] = double(pages);
    state.counters["bytes"] = double(bytes);
    if (!keep) QFile::remove(QString::fromStdString(path));
    ObjectTableReset();
    WindowTableReset();
}
static const tmbench::LongRow kPdfSheetLargest([] {
    benchmark::RegisterBenchmark("BM_LongPdfSheetLargestPattern", BM_LongPdfSheetLargestPattern)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
});

// The growth with the pattern's side, the pictures made on the calling
// thread: 1000 x 1000 in every run; 2000 x 2000 (some 1,750 chart pages)
// and 4000 x 4000 (the largest pattern, some 7,000) take minutes and run
// only when the filter names them (--benchmark_filter=BM_LongPdfSheet).
static void BM_PdfSheetSide(benchmark::State& state) { PdfSheetOf(state, int(state.range(1))); }
BENCHMARK(BM_PdfSheetSide)->Args({0, 1000})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
static const tmbench::LongRow kPdfSheetLongRows([] {
    benchmark::RegisterBenchmark("BM_LongPdfSheetSide", BM_PdfSheetSide)
        ->Args({0, 2000})
        ->Args({0, 4000})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
});

static void BM_PdfPlainChartLargePattern(benchmark::State& state) {
    using namespace tme;
    c_Object o;
    tmbench::LargeChartObject(o);
    const QString path = QDir::tempPath() + "/tm_bench_pdf_plain.pdf";
    // The sheet's pieces on A4: the page less 3.81 cm across and 4.81 cm down.
    const float perCm = kPdfTwipsPerCm;
    const float limitW = 21.0f * perCm - 3 * 1.27f * perCm, limitH = 29.7f * perCm - (3 * 1.27f + 1) * perCm;
    const int across = int(std::ceil(o.Width * 240.0f / limitW)), down = int(std::ceil(o.Height * 240.0f / limitH));
    const int wx = o.Width / across, wy = o.Height / down;
    const float dot = 1440.0f / kPdfChartDpi;
    int64_t bytes = 0;
    for (auto _ : state) {
        QPdfWriter pdf(path);
        pdf.setResolution(kPdfChartDpi);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter page(&pdf);
        page.setRenderHint(QPainter::LosslessImageRendering, true);
        bool first = true;
        for (int r = 1; r <= down; ++r)
            for (int c = 1; c <= across; ++c) {
                const int c0 = (c - 1) * wx, r0 = (r - 1) * wy;
                const int cols = c < across ? wx : o.Width - c0, rows = r < down ? wy : o.Height - r0;
                const int cell = std::max(1, int(std::floor(std::min(limitW / cols, limitH / rows) / dot)));
                QImage img(cols * cell, rows * cell, QImage::Format_RGB32);
                {
                    QPainter g(&img);
                    for (int y = 0; y < rows; ++y)
                        for (int x = 0; x < cols; ++x) {
                            const CellRecord& rec = o.CellRecords[size_t(o.CellGrid(c0 + x + 1, r0 + y + 1))];
                            const uint32_t v = o.Pens[size_t(rec.PenTL)].Colors[1].value;
                            g.fillRect(x * cell, y * cell, cell, cell, QColor(v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF));
                        }
                    const QPen thin(QColor(160, 160, 160), 1), thick(Qt::black, 3);
                    for (int i = 0; i <= cols; ++i) {
                        g.setPen((c0 + i) % 10 == 0 ? thick : thin);
                        g.drawLine(i * cell, 0, i * cell, img.height());
                    }
                    for (int j = 0; j <= rows; ++j) {
                        g.setPen((r0 + j) % 10 == 0 ? thick : thin);
                        g.drawLine(0, j * cell, img.width(), j * cell);
                    }
                }
                if (!first) pdf.newPage();
                first = false;
                const int left = int((21.0f * perCm - float(img.width()) * dot) * 0.5f / dot);
                const int top = int(2.77f * perCm / dot);
                page.drawImage(QPoint(left, top), img);
            }
        page.end();
        bytes = QFileInfo(path).size();
    }
    state.counters["bytes"] = double(bytes);
    QFile::remove(path);
}
BENCHMARK(BM_PdfPlainChartLargePattern)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
