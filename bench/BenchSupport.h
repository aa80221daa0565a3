#pragma once
// Shared pieces of the benchmarks.
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"

namespace tmbench {

// A pattern object of the chart benchmarks (PDF sheet, printing): w x h
// cells in blocks of 7 x 5 over n pens of distinct colours, symbols and
// threads.
inline void ChartObjectOf(tme::c_Object& o, int w, int h, int n) {
    using namespace tme;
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
}

// The large chart pattern as the document of window 1 (the sheet and the
// print-out are made of a window's pattern, drawn through its view); the
// window and object tables are emptied first.
// Puts an object the benchmark owns into slot of the object table (grown to
// it), as the table's object in use there.
inline void ObjectInTable(int16_t slot, tme::c_Object& o) {
    using namespace tme;
    if (slot > ObjectTableCount) {
        ObjectTable.Grow(slot);
        ObjectTableCount = slot;
    }
    ObjectTable[slot].Obj = std::shared_ptr<c_Object>(&o, [](c_Object*) {});
    ObjectTable[slot].InUse = -1;
}

// The chart pattern of w x h cells over n pens as the document of a window.
inline tme::c_Object& ChartWindowOf(int w, int h, int n) {
    using namespace tme;
    ObjectTableReset();
    WindowTableReset();
    PatternReset(false);
    c_Object o;
    ChartObjectOf(o, w, h, n);
    for (int k = -1; k <= 4; ++k) o.Pens[0].Colors[k] = Color(0xFFFFFF);   // white fabric
    o.FabricX = o.FabricY = 14;
    o.Title = "Large chart";
    o.ClassSetData(0, 0);
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[slot].ObjIndex = doc;
    ObjectTable[doc].SizeW = PatWidth;
    ObjectTable[doc].SizeH = PatHeight;
    return *ObjectTable[doc].Obj;
}

// The large chart pattern of the PDF sheet and print benchmarks: 500 x 500
// cells (or side x side) over 300 pens.
inline void LargeChartObject(tme::c_Object& o, int side = 500) { ChartObjectOf(o, side, side, 300); }
inline tme::c_Object& LargeChartWindow(int side = 500) { return ChartWindowOf(side, side, 300); }

// The large live pattern of the file benchmarks: 1000 x 1000 cells (or
// side x side) in stretches of 1 to 12 of one record out of 1200 over 400
// pens, a fifth of the stretches empty. With symbols, every pen has one in
// the symbol font of the settings, as the program gives them to a palette
// of new pens (the codes from 33 up, then round again).
inline void LargeLivePattern(bool symbols = false, int side = 1000) {
    using namespace tme;
    std::mt19937 rng(11);
    PatternReset(false);
    PatWidth = int16_t(side);
    PatHeight = int16_t(side);
    PatternReset(true);
    PatTitle = "Large";
    PenCount = 400;
    for (int i = 0; i <= 400; ++i) {
        PalEnt& p = Pens[size_t(i)];
        p.MakerCode[1] = "DMC";
        p.MakerName[1] = "DMC";
        p.FlossNo[1] = std::to_string(100 + i);
        p.FlossName[1] = "Colour " + std::to_string(i);
        p.Colors[0] = p.Colors[1] = Color(rng() & 0xFFFFFF);
        p.Strands[1] = 2;
        p.Wish = 47;
    }
    if (symbols)
        for (int i = 1; i <= 400; ++i) {
            PalEnt& p = Pens[size_t(i)];
            p.SymbolFont = CfgSymbFont;
            p.Symbol = SymbolUnused(i == 1 ? int16_t(-1) : int16_t(0));
        }
    std::vector<CellRecord> records{CellRecord{}};
    for (int i = 1; i <= 1200; ++i) {
        const int16_t a = int16_t(1 + rng() % 400), b = int16_t(1 + rng() % 400);
        records.push_back(i <= 400 ? CellRecord{int16_t(i), int16_t(i), int16_t(i), int16_t(i), 0}
                                   : CellRecord{a, b, a, b, uint8_t(rng() % 16)});
    }
    CellRecords = std::move(records);
    int16_t value = 0;
    int left = 0;
    for (int y = 1; y <= side; ++y)
        for (int x = 1; x <= side; ++x) {
            if (left == 0) {
                value = int16_t(rng() % 5 == 0 ? 0 : 1 + rng() % 1200);
                left = 1 + int(rng() % 12);
            }
            CellGrid(x, y) = value;
            --left;
        }
}

// The application object for benchmarks that draw text or show dialogs:
// a widget application on the offscreen platform, made once and kept to the
// end of the process (never destroyed after the toolkit's own statics).
inline void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tm_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// The program's temporary folder set to QDir::tempPath()/name (made when
// missing) while it lives, then put back.
class BenchTempFolder {
public:
    explicit BenchTempFolder(const std::string& name) {
        const QString dir = QDir::tempPath() + "/" + QString::fromStdString(name);
        QDir().mkpath(dir);
        tme::FolderTemp = dir.toStdString();
    }
    ~BenchTempFolder() { tme::FolderTemp = saved_; }
    BenchTempFolder(const BenchTempFolder&) = delete;
    BenchTempFolder& operator=(const BenchTempFolder&) = delete;

private:
    std::string saved_ = tme::FolderTemp;
};

// Rows that take minutes (the PDF sheet of the largest patterns): each
// adds its rows when the run's filter names its kind ("BM_Long" and more),
// so that a run of every row leaves them out.
inline std::vector<std::function<void()>>& LongRows() {
    static std::vector<std::function<void()>> rows;
    return rows;
}
struct LongRow {
    explicit LongRow(std::function<void()> add) { LongRows().push_back(std::move(add)); }
};

// The child process of the first-open benchmark: opens the pattern file at
// path twice in this fresh process and prints the two times (milliseconds);
// the exit code is 0 when both opens succeeded.
int FirstOpenChild(const char* path);

// The child process of the start-up benchmark: kind "plain" shows a plain
// main window of the toolkit, "program" starts the editor as its main does;
// either prints the milliseconds from its start to the first drawn window
// and its peak memory (KiB), then ends at once.
int StartChild(const char* kind, int argc, char** argv);

} // namespace tmbench
