// Opening and saving a 1000 x 1000-cell pattern with 400 pens through the
// File menu's road (the Open command with its reader choice and take-over;
// Save as with the working file, the compressed wrapper and the rename),
// beside the pattern object's own content load and save of the same pattern.
// The pattern window is a stand-in that shows nothing, and the save's
// minimum display time is off, so the figures are the file road's own work.
#include <benchmark/benchmark.h>

#include <random>

#include <QDir>
#include <QFile>

#include "BenchSupport.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Recent.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_MainState.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_Compress.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/c_Object.h"

namespace {

using namespace tme;

std::string RoadPath(const char* name) { return (QDir::tempPath() + "/" + name).toStdString(); }

// The live pattern: cells in stretches of 1 to 12 of one record out of 1200
// over 400 pens, a fifth of the stretches empty.
void RoadLivePattern() {
    std::mt19937 rng(11);
    PatternReset(false);
    PatWidth = 1000;
    PatHeight = 1000;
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
    std::vector<CellRecord> records{CellRecord{}};
    for (int i = 1; i <= 1200; ++i) {
        const int16_t a = int16_t(1 + rng() % 400), b = int16_t(1 + rng() % 400);
        records.push_back(i <= 400 ? CellRecord{int16_t(i), int16_t(i), int16_t(i), int16_t(i), 0}
                                   : CellRecord{a, b, a, b, uint8_t(rng() % 16)});
    }
    CellRecords = std::move(records);
    int16_t value = 0;
    int left = 0;
    for (int y = 1; y <= 1000; ++y)
        for (int x = 1; x <= 1000; ++x) {
            if (left == 0) {
                value = int16_t(rng() % 5 == 0 ? 0 : 1 + rng() % 1200);
                left = 1 + int(rng() % 12);
            }
            CellGrid(x, y) = value;
            --left;
        }
}

struct RoadSetUp {
    tmbench::BenchTempFolder temp{"tm_bench_road"};
    int16_t slot = 0;
    RoadSetUp() {
        tmbench::EnsureApplication();
        ObjectTableReset();
        WindowTableReset();
        ObjectHostLink();
        CfgEncrypt = 0;
        CfgMkBackup = 0;
        SaveMinimumMs = 0;
        ConfigFile.clear();
        PatternWindowOpen = [](int16_t) { return true; };
        RoadLivePattern();
        slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
    }
    ~RoadSetUp() {
        PatternWindowOpen = nullptr;
        SaveDialogLink = nullptr;
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
    }
};

void BM_FileRoadSaveAs(benchmark::State& state) {
    RoadSetUp s;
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
BENCHMARK(BM_FileRoadSaveAs)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FileRoadOpen(benchmark::State& state) {
    RoadSetUp s;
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
        PatternCloseRelease(CurrentWindow);
        RecentList.fill({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FileRoadOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// The pattern object alone: its content writer and reader on the
// uncompressed file, no wrapper, no window record, no reader choice.
void BM_FileRoadObjectSaveAlone(benchmark::State& state) {
    RoadSetUp s;
    const std::string path = RoadPath("tm_bench_road_alone.kxpat");
    std::shared_ptr<c_Object> obj = ObjectOfWindow(s.slot);
    for (auto _ : state) obj->ClassContentSave(path, 0, 0);
}
BENCHMARK(BM_FileRoadObjectSaveAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FileRoadObjectLoadAlone(benchmark::State& state) {
    RoadSetUp s;
    const std::string path = RoadPath("tm_bench_road_alone.kxpat");
    std::shared_ptr<c_Object> obj = ObjectOfWindow(s.slot);
    obj->ClassContentSave(path, 0, 0);
    for (auto _ : state) {
        obj->ClassContentLoad(path, 0, 0, 0, 0, 0);
        if (ContentLoadFailed) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_FileRoadObjectLoadAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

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
