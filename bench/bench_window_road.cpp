// Opening a 1000 x 1000-cell pattern with 400 pens into a real pattern window
// until its view is drawn, and saving it from that window (Save as through
// the File menu's road), on the offscreen platform. The figures sit beside
// the pattern object's own load and save in bench_file_road.cpp.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include "BenchSupport.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "core/c_Recent.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/b_Wiring.h"
#include "mainwindow/b_FileCommands.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/c_Object.h"
#include "platform/FileLayer.h"
#include "platform/PictureBox.h"

namespace {

using namespace tme;

std::string WinRoadPath(const char* name) { return (QDir::tempPath() + "/" + name).toStdString(); }

struct WinRoadSetUp {
    tmbench::BenchTempFolder temp{"tm_bench_winroad"};
    std::string path = WinRoadPath("tm_bench_winroad.kxpat");
    WinRoadSetUp() {
        tmbench::EnsureApplication();
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
        FolderProgram = exe.parent_path().parent_path().string();
        FolderLanguages = FolderProgram + "/Languages";
        const QString recover = QDir::tempPath() + "/tm_bench_winroad_recover";
        QDir().mkpath(recover);
        FolderRecover = recover.toStdString();
        CfgLanguage = "English";
        LangLoad();
        ObjectTableReset();
        WindowTableReset();
        ObjectHostLink();
        CfgEncrypt = 0;
        CfgMkBackup = 0;
        SaveMinimumMs = 0;
        ConfigFile.clear();
        WindowKeepSize = true;
        ProgramWire();
        // The pattern file, written once through the object's own road.
        tmbench::LargeLivePattern();
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        SavePath = path;
        ok = PatternSaveAs(slot, false, true);
        PatternCloseRelease(slot);
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
    }
    ~WinRoadSetUp() {
        CloseAll();
        PatternWindowOpen = nullptr;
        PatternWindowClose = nullptr;
        SaveDialogLink = nullptr;
        WindowKeepSize = false;
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
    }
    static void CloseAll() {
        for (int16_t s = 1; s <= kWindowSlotMax; ++s)
            if (UI_Editor* f = EditorOfSlot(s)) {
                WindowFlagsClear(s, 0x80);
                f->CloseFromProgram();
            }
        QCoreApplication::processEvents();
        FileCloseAll();
        RecentList.fill({});
    }
    // Opens the file through the File menu and draws the window's view.
    UI_Editor* OpenDrawn() {
        PendingOpenPath = path;
        if (FileOpenCommand() != OpenOutcome::Opened) return nullptr;
        UI_Editor* f = EditorOfSlot(CurrentWindow);
        if (!f) return nullptr;
        f->resize(1600, 1000);
        QCoreApplication::processEvents();
        const QImage shown = f->grab().toImage();
        benchmark::DoNotOptimize(shown.constBits());
        return f;
    }
    bool ok = false;
};

void BM_WindowRoadOpenDrawn(benchmark::State& state) {
    WinRoadSetUp s;
    if (!s.ok) {
        state.SkipWithError("the pattern file could not be written");
        return;
    }
    for (auto _ : state) {
        if (!s.OpenDrawn()) state.SkipWithError("open failed");
        state.PauseTiming();
        WinRoadSetUp::CloseAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowRoadOpenDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowRoadSaveFromWindow(benchmark::State& state) {
    WinRoadSetUp s;
    if (!s.ok || !s.OpenDrawn()) {
        state.SkipWithError("open failed");
        return;
    }
    const std::string target = WinRoadPath("tm_bench_winroad_saved.kxpat");
    SaveDialogLink = [target](const SaveDialogRequest&) {
        FilterIndexChosen = 1;
        return target;
    };
    const int16_t slot = CurrentWindow;
    for (auto _ : state) {
        if (!PatternSaveAs(slot, true, false)) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(QFile(QString::fromStdString(target)).size());
}
BENCHMARK(BM_WindowRoadSaveFromWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
