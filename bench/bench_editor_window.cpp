// One step of a freehand drag of the cross-stitch tool in a real pattern
// window of 1920 x 1080 pixels (a 500 x 500 pattern of 40 pens, 10-pixel
// cells), on the offscreen platform: a mouse move with the left button held
// goes to the window's canvas, and the step ends when the window has handled
// it and painted what changed (the event loop has nothing left to do). This
// is what the user waits for between two moves of the pointer; the drag
// step of bench_mouse.cpp is the same work without a widget.
//
// The drag runs along the rows of the view, one cell a step; each row is a
// gesture of its own (press at its start, release at its end, not timed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>

#include "BenchSupport.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_Wiring.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_Redraw.h"
#include "render/b_Zoom.h"

namespace {

using namespace tme;

constexpr int kWinSide = 500;
constexpr int kWinPens = 40;

// The live pattern: blocks of 7 x 5 cells over 40 pens of distinct colours.
void WindowBenchPattern() {
    PatternReset(false);
    PatWidth = kWinSide;
    PatHeight = kWinSide;
    PatternReset(true);
    PenCount = kWinPens;
    for (int16_t i = 1; i <= kWinPens; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.MakerCode[1] = "DMC";
        p.MakerName[1] = "DMC";
        p.FlossNo[1] = std::to_string(100 + i);
        p.FlossName[1] = "Colour " + std::to_string(i);
        const Color c = RGB(static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 91), static_cast<uint8_t>(i * 53));
        for (int k = 0; k <= 4; ++k) p.Colors[k] = c;
        p.Strands[1] = 2;
        p.Symbol = static_cast<int16_t>(64 + i);
    }
    std::vector<CellRecord> records{CellRecord{}};
    for (int16_t i = 1; i <= kWinPens; ++i) records.push_back(CellRecord{i, i, i, i, 0});
    CellRecords = std::move(records);
    for (int y = 1; y <= kWinSide; ++y)
        for (int x = 1; x <= kWinSide; ++x) CellGrid(x, y) = static_cast<int16_t>(1 + (x / 7 + y / 5) % kWinPens);
}

struct WindowBench {
    tmbench::BenchTempFolder temp{"tm_bench_editor_window"};
    int16_t slot = 0;
    UI_Editor* form = nullptr;
    std::shared_ptr<c_Object> doc;
    bool ok = false;

    WindowBench() {
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
        FolderProgram = exe.parent_path().parent_path().string();
        FolderLanguages = FolderProgram + "/Languages";
        CfgLanguage = "English";
        LangLoad();
        ObjectTableReset();
        WindowTableReset();
        ConfigFile.clear();
        WindowKeepSize = true;
        ProgramWire();
        PatternWindowInstall();
        WindowBenchPattern();
        slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t d = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = d;
        ObjectTable[d].SizeW = PatWidth;
        ObjectTable[d].SizeH = PatHeight;
        if (!PatternWindowShow(slot)) return;
        form = EditorOfSlot(slot);
        doc = ObjectOfWindowIfAny(slot);
        if (!form || !doc) return;
        form->resize(1920, 1080);
        QCoreApplication::processEvents();
        // Zoom 1.5 on fabric 14: 10-pixel cells.
        ZoomMenuCommand(*doc, 510);
        QCoreApplication::processEvents();
        WindowTable[slot].Tool = 1;
        ok = true;
    }
    ~WindowBench() {
        if (UI_Editor* f = EditorOfSlot(slot)) {
            WindowFlagsClear(slot, 0x80);
            f->CloseFromProgram();
        }
        QCoreApplication::processEvents();
        WindowKeepSize = false;
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
    }
    // The middle of cell (col, row) of the view, on the canvas.
    QPoint At(int col, int row) const {
        const WindowSlot& w = WindowTable[slot];
        const double fx = (col + 0.5) / std::max<int>(w.ViewCount[0], 1);
        const double fy = (row + 0.5) / std::max<int>(w.ViewCount[1], 1);
        return QPoint(static_cast<int>(fx * form->Prv->width()), static_cast<int>(fy * form->Prv->height()));
    }
    void Send(QEvent::Type type, QPoint q, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget* canvas = form->Prv;
        QMouseEvent e(type, QPointF(q), QPointF(canvas->mapToGlobal(q)), button, held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    }
};

void BM_EditorWindowDragStep(benchmark::State& state) {
    WindowBench b;
    if (!b.ok) {
        state.SkipWithError("the pattern window could not be opened");
        return;
    }
    const WindowSlot& w = WindowTable[b.slot];
    const int cols = std::max<int>(w.ViewCount[0], 2), rows = std::max<int>(w.ViewCount[1], 2);
    int col = 0, row = rows / 4, gesture = 0;
    auto press = [&] {
        WindowTable[b.slot].CurPen = static_cast<int16_t>(1 + gesture % kWinPens);
        b.Send(QEvent::MouseButtonPress, b.At(0, row), Qt::LeftButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        col = 0;
    };
    press();
    for (auto _ : state) {
        ++col;
        b.Send(QEvent::MouseMove, b.At(col, row), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        if (col + 1 >= cols) {
            state.PauseTiming();
            b.Send(QEvent::MouseButtonRelease, b.At(col, row), Qt::LeftButton, Qt::NoButton);
            QCoreApplication::processEvents();
            ++gesture;
            row = rows / 4 + gesture % (rows / 2);
            press();
            state.ResumeTiming();
        }
    }
    b.Send(QEvent::MouseButtonRelease, b.At(col, row), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    state.counters["canvasW"] = b.form->Prv->width();
    state.counters["canvasH"] = b.form->Prv->height();
    state.counters["cellPx"] = static_cast<double>(b.form->Prv->width()) / cols;
    state.counters["cellsOnly"] = RedrawLastPartial;
}
BENCHMARK(BM_EditorWindowDragStep)->Unit(benchmark::kMillisecond);

} // namespace
