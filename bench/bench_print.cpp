// The print-out of a 500 x 500 pattern with 300 pens held by a window to the
// PDF printer at 300 dots to the inch:
// cover page, 3 x 3 chart pages with rulers and the key column, the key
// pages and the information page. Reports the pages and the file size.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "BenchSupport.h"
#include "output/b_PrintJob.h"
#include "output/b_PrintText.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Printer.h"

static void BM_PrintLargePatternToPdf(benchmark::State& state) {
    using namespace tme;
    tmbench::EnsureApplication();
    c_Object& o = tmbench::LargeChartWindow();
    const std::string path = (QDir::tempPath() + "/tm_bench_print.pdf").toStdString();
    PrinterObject printer;
    printer.Select(kPdfPrinterName);
    printer.SetOutputFile(path);
    PrintRul = -1;
    PrintPal = 2;
    PrintPageList = PrintPageListOf(1, 9);
    int64_t bytes = 0;
    for (auto _ : state) {
        const int16_t r = ChartPagesRenderOf(printer, o, CurrentWindow, 3, 3, kPrintOptKey | kPrintOptInfo | kPrintOptCover,
                                             QImage());
        if (r != 0) {
            state.SkipWithError("the print job failed");
            return;
        }
        bytes = QFileInfo(QString::fromStdString(path)).size();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["pages"] = double(PrintJobLast.Page);
    QFile::remove(QString::fromStdString(path));
    ObjectTableReset();
    WindowTableReset();
}
BENCHMARK(BM_PrintLargePatternToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// The print-out of the largest pattern the program makes, 4000 x 4000 cells
// over 400 pens, to the PDF printer in the most pages the print dialog
// offers (99 x 99 chart pages) with the key column and the key pages:
// minutes of work, run only when the filter names it
// (--benchmark_filter=BM_LongPrintLargestPatternToPdf). Reports the pages and
// the file size; the file is kept where TM_BENCH_KEEP_PDF names, else
// removed.
static void BM_LongPrintLargestPatternToPdf(benchmark::State& state) {
    using namespace tme;
    c_Object& o = tmbench::ChartWindowOf(4000, 4000, 400);
    const char* keep = std::getenv("TM_BENCH_KEEP_PDF");
    const std::string path = keep ? std::string(keep) : (QDir::tempPath() + "/tm_bench_print_largest.pdf").toStdString();
    PrinterObject printer;
    printer.Select(kPdfPrinterName);
    printer.SetOutputFile(path);
    PrintRul = -1;
    PrintPal = 2;
    PrintPageList = PrintPageListOf(1, 99 * 99);
    int64_t bytes = 0;
    for (auto _ : state) {
        if (ChartPagesRenderOf(printer, o, CurrentWindow, 99, 99, kPrintOptKey, QImage()) != 0) {
            state.SkipWithError("the print job failed");
            break;
        }
        bytes = QFileInfo(QString::fromStdString(path)).size();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["pages"] = double(PrintJobLast.Page);
    if (!keep) QFile::remove(QString::fromStdString(path));
    ObjectTableReset();
    WindowTableReset();
}
static const tmbench::LongRow kPrintLargest([] {
    benchmark::RegisterBenchmark("BM_LongPrintLargestPatternToPdf", BM_LongPrintLargestPatternToPdf)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
});
