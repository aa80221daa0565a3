// The print-out of a 500 x 500 pattern with 300 pens to the PDF printer:
// cover page, 3 x 3 chart pages with rulers and the key column, the key
// pages and the information page. Reports the pages and the file size.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "BenchSupport.h"
#include "output/b_PrintJob.h"
#include "output/b_PrintText.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Printer.h"

static void BM_PrintLargePatternToPdf(benchmark::State& state) {
    using namespace tme;
    tmbench::EnsureApplication();
    const int w = 500, h = 500, n = 300;
    c_Object o;
    o.Width = w;
    o.Height = h;
    o.CellGrid.Redim(w, h);
    o.Pens.resize(n + 1);
    o.PenCount = n;
    o.SortIds.assign(n + 1, std::array<int16_t, 11>{});
    std::vector<int16_t> rec(n + 1);
    for (int p = 1; p <= n; ++p) {
        PalEnt& pen = o.Pens[size_t(p)];
        const uint32_t rgb = uint32_t((p * 67) % 256) | uint32_t((p * 151) % 256) << 8 | uint32_t((p * 29 + 80) % 256) << 16;
        for (int i = -1; i <= 4; ++i) pen.Colors[i] = Color(rgb);
        pen.Symbol = int16_t(33 + p % 90);
        pen.SymbolFont = "Arial";
        pen.MakerCode[1] = p % 3 ? "DMC" : "ANC";
        pen.MakerName[1] = p % 3 ? "DMC" : "Anchor";
        pen.FlossNo[1] = std::to_string(100 + p);
        pen.FlossName[1] = "Colour " + std::to_string(p);
        pen.Strands[1] = 2;
        o.SortIds[size_t(p)].fill(int16_t(p));
        rec[size_t(p)] = CellRecordIntern(o.CellRecords, CellRecord{int16_t(p), int16_t(p), int16_t(p), int16_t(p)});
    }
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) o.CellGrid(x, y) = rec[size_t(1 + ((x - 1) / 7 + ((y - 1) / 5) * 3) % n)];
    o.ObjectId = 1;
    const std::string path = (QDir::tempPath() + "/tm_bench_print.pdf").toStdString();
    PrinterObject printer;
    printer.Select(kPdfPrinterName);
    printer.SetOutputFile(path);
    PrintRul = -1;
    PrintPal = 2;
    PrintPageList = PrintPageListOf(1, 9);
    int64_t bytes = 0;
    for (auto _ : state) {
        const int16_t r = ChartPagesRenderOf(printer, o, 0, 3, 3, kPrintOptKey | kPrintOptInfo | kPrintOptCover,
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
}
BENCHMARK(BM_PrintLargePatternToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
