// Opening and saving a 1000 x 1000-cell pattern with 400 pens (and the same
// on 2000 and 4000 cells a side, the largest pattern, for the growth) through the
// File menu's road (the Open command with its reader choice and take-over;
// Save as with the working file, the compressed wrapper and the rename),
// beside the pattern object's own content load and save of the same pattern.
// The Open command builds the program's own pattern window offscreen (closed
// again outside the timed part), and the save's minimum display time is off.
// bench_window_road measures the window's own steps.
#include <benchmark/benchmark.h>


#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

#include "BenchSupport.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Recent.h"
#include "editor/UI_Editor.h"
#include "mainwindow/b_FileCommands.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_Compress.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/c_Object.h"

namespace {

using namespace tme;

// Closes every pattern window that shows, its changes dropped.
void PatternWindowsClose() {
    for (int16_t s = 1; s <= kWindowSlotMax; ++s)
        if (UI_Editor* f = EditorOfSlot(s)) {
            WindowFlagsClear(s, 0x80);
            f->CloseFromProgram();
        }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::string RoadPath(const char* name) { return (QDir::tempPath() + "/" + name).toStdString(); }

struct RoadSetUp {
    tmbench::BenchTempFolder temp{"tm_bench_road"};
    int16_t slot = 0;
    explicit RoadSetUp(int side = 1000) {
        tmbench::EnsureApplication();
        ObjectTableReset();
        WindowTableReset();
        CfgEncrypt = 0;
        CfgMkBackup = 0;
        SaveMinimumMs = 0;
        ConfigFile.clear();
        tmbench::LargeLivePattern(false, side);
        slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
    }
    ~RoadSetUp() {
        PatternWindowsClose();
        SaveDialogLink = nullptr;
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
    }
};

// The argument: the pattern's side.
void BM_FileRoadSaveAs(benchmark::State& state) {
    RoadSetUp s(int(state.range(0)));
    const std::string path = RoadPath("tm_bench_road.kxpat");
    SaveDialogLink = [path](const SaveDialogRequest&) {
        FilterIndexChosen = 1;
        return path;
    };
    for (auto _ : state) {
        if (!PatternSaveAs(s.slot, true, false)) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(QFile(QString::fromStdString(path)).size());
}
BENCHMARK(BM_FileRoadSaveAs)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FileRoadOpen(benchmark::State& state) {
    RoadSetUp s(int(state.range(0)));
    const std::string path = RoadPath("tm_bench_road_open.kxpat");
    SaveDialogLink = [path](const SaveDialogRequest&) {
        FilterIndexChosen = 1;
        return path;
    };
    if (!PatternSaveAs(s.slot, true, false)) state.SkipWithError("save failed");
    PatternCloseRelease(s.slot);
    for (auto _ : state) {
        PendingOpenPath = path;
        if (FileOpenCommand() != OpenOutcome::Opened) state.SkipWithError("open failed");
        state.PauseTiming();
        PatternWindowsClose();
        RecentList.fill({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FileRoadOpen)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The pattern object alone: its content writer and reader on the
// uncompressed file, no wrapper, no window record, no reader choice.
void BM_FileRoadObjectSaveAlone(benchmark::State& state) {
    RoadSetUp s(int(state.range(0)));
    const std::string path = RoadPath("tm_bench_road_alone.kxpat");
    std::shared_ptr<c_Object> obj = ObjectOfWindow(s.slot);
    for (auto _ : state) obj->ClassContentSave(path, 0, 0);
}
BENCHMARK(BM_FileRoadObjectSaveAlone)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FileRoadObjectLoadAlone(benchmark::State& state) {
    RoadSetUp s(int(state.range(0)));
    const std::string path = RoadPath("tm_bench_road_alone.kxpat");
    std::shared_ptr<c_Object> obj = ObjectOfWindow(s.slot);
    obj->ClassContentSave(path, 0, 0);
    for (auto _ : state) {
        obj->ClassContentLoad(path, 0, 0, 0, 0, 0);
        if (ContentLoadFailed) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_FileRoadObjectLoadAlone)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The compressed wrapper alone (the outside archiver packing and unpacking).
void BM_FileRoadWrapperAlone(benchmark::State& state) {
    RoadSetUp s;
    const std::string path = RoadPath("tm_bench_road_wrap.kxpat");
    std::shared_ptr<c_Object> obj = ObjectOfWindow(s.slot);
    for (auto _ : state) {
        state.PauseTiming();
        obj->ClassContentSave(path, 0, 0);
        state.ResumeTiming();
        if (PatternCompressSave(path) != kCompressOk) state.SkipWithError("packing failed");
        if (PatternCompressLoad(path).empty()) state.SkipWithError("unpacking failed");
        ContentTmpKill();
    }
}
BENCHMARK(BM_FileRoadWrapperAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
