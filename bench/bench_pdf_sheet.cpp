// The PDF sheet of a 500 x 500 pattern with 300 pens: the first page with
// its key pages and 117 coloured chart pages, written to a temporary file.
// Reports the file size in bytes as the counter "bytes".
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "BenchSupport.h"
#include "output/rw_PDF.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"

static void BM_PdfSheetLargePattern(benchmark::State& state) {
    using namespace tme;
    c_Object o;
    tmbench::LargeChartObject(o);
    const std::string path = (QDir::tempPath() + "/tm_bench_pdf_sheet.pdf").toStdString();
    int64_t bytes = 0;
    for (auto _ : state) {
        std::string name = path;
        const PdfSheetResult r = PdfSheetWrite(o, "", 0, 0, kPdfOptColoured, name);
        if (!r.Ok) {
            state.SkipWithError(r.Error.c_str());
            return;
        }
        bytes = QFileInfo(QString::fromStdString(path)).size();
    }
    state.counters["bytes"] = double(bytes);
    QFile::remove(QString::fromStdString(path));
}
BENCHMARK(BM_PdfSheetLargePattern)->Unit(benchmark::kMillisecond)->Iterations(1);
