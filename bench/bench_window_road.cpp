// Opening a 1000 x 1000-cell pattern with 400 pens into a real pattern window
// until its view is drawn, and saving it from that window (Save as through
// the File menu's road), on the offscreen platform. The figures sit beside
// the pattern object's own load and save in bench_file_road.cpp.
//
// The first open in a fresh process is measured in a child process (this
// program started again with TM_BENCH_FIRST_OPEN naming the file; with
// TM_BENCH_FIRST_OPEN_AREA=1 it opens into the main window's area, once for
// the first open and once more): it sets up
// as the editor does at its start (with the work its idle main window does
// before the user opens anything), opens the file once (the first open),
// closes it and opens it again (a warm open), and prints both times; the
// benchmark's time is the first open's extra time over the warm one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QPixmap>
#include <QScreen>
#include <QSet>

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
#include "pattern/b_Compress.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/c_Object.h"
#include "platform/FileLayer.h"
#include "platform/Folders.h"
#include "platform/PictureBox.h"

namespace {

using namespace tme;

std::string WinRoadPath(const std::string& name) {
    return (QDir::tempPath() + "/" + QString::fromStdString(name)).toStdString();
}

// What the screen shows of a top-level widget, read back from the screen
// itself (nothing is painted anew for it): true when its middle holds the
// many colours of the large pattern, so the open's own event handling has
// drawn the view and put it on the screen.
bool ScreenShowsPattern(QWidget& top) {
    const QImage shown = top.screen()->grabWindow(top.winId()).toImage();
    if (shown.width() < 400 || shown.height() < 400) return false;
    QSet<QRgb> colours;
    const int x0 = shown.width() / 2 - 200, y0 = shown.height() / 2 - 200;
    for (int y = y0; y < y0 + 400; y += 3)
        for (int x = x0; x < x0 + 400; x += 3) colours.insert(shown.pixel(x, y));
    return colours.size() > 50;
}

// The pattern file of the benchmarks: its pens without symbols, or each
// with a symbol as the program gives them; 1000 cells a side, or side.
std::string WinRoadFile(bool symbols, int side = 1000) {
    std::string name = symbols ? "tm_bench_winroad_symbols" : "tm_bench_winroad";
    if (side != 1000) name += "_" + std::to_string(side);
    return name + ".kxpat";
}

struct WinRoadSetUp {
    tmbench::BenchTempFolder temp{"tm_bench_winroad"};
    std::string path;
    // write: the pattern file is written first (else it is there already).
    explicit WinRoadSetUp(bool write = true, bool symbols = false, int side = 1000)
        : path(WinRoadPath(WinRoadFile(symbols, side))) {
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
        CfgEncrypt = 0;
        CfgMkBackup = 0;
        SaveMinimumMs = 0;
        ConfigFile.clear();
        WindowKeepSize = true;
        ProgramWire();
        if (!write) {
            ok = QFile::exists(QString::fromStdString(path));
            return;
        }
        // The pattern file, written once through the object's own road.
        tmbench::LargeLivePattern(symbols, side);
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
    // Opens the file through the File menu and handles the window's events
    // (its resize, painting and putting on the screen), as the program's
    // event loop does after the command. steps (when given): the
    // milliseconds of the open and of those events.
    void PendingOpen() const { PendingOpenPath = path; }
    UI_Editor* OpenDrawn(double* steps = nullptr) {
        QElapsedTimer clock;
        clock.start();
        PendingOpenPath = path;
        if (FileOpenCommand() != OpenOutcome::Opened) return nullptr;
        UI_Editor* f = EditorOfSlot(CurrentWindow);
        if (!f) return nullptr;
        if (steps) steps[0] = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        f->resize(1600, 1000);
        QCoreApplication::processEvents();
        if (steps) steps[1] = static_cast<double>(clock.nsecsElapsed()) / 1e6 - steps[0];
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
        UI_Editor* f = s.OpenDrawn();
        if (!f) {
            state.SkipWithError("open failed");
            break;
        }
        state.PauseTiming();
        const char* error = ScreenShowsPattern(*f) ? nullptr : "the screen does not show the pattern";
        WinRoadSetUp::CloseAll();
        if (error) {
            state.SkipWithError(error);
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowRoadOpenDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same open as the program makes it: the window a framed child of the
// main window's area (1600 x 1000), which it fills as it opens. The
// argument: the pattern's side (4000, the largest pattern).
void BM_WindowRoadOpenDrawnInArea(benchmark::State& state) {
    WinRoadSetUp s(true, false, int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("the pattern file could not be written");
        return;
    }
    QMdiArea area;
    area.resize(1600, 1000);
    area.show();
    QCoreApplication::processEvents();
    WindowKeepSize = false;
    EditorHost.Client = [&area] { return &area; };
    for (auto _ : state) {
        s.PendingOpen();
        if (FileOpenCommand() != OpenOutcome::Opened) {
            state.SkipWithError("open failed");
            break;
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        const bool shown = ScreenShowsPattern(area);
        WinRoadSetUp::CloseAll();
        if (!shown) {
            state.SkipWithError("the screen does not show the pattern");
            break;
        }
        state.ResumeTiming();
    }
    EditorHost.Client = nullptr;
}
BENCHMARK(BM_WindowRoadOpenDrawnInArea)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two floors of the open beside it, on the same file: its content
// unpacked alone (read and unpacked in memory, as the open does), and the
// pattern object's own load of that content alone.
void BM_WindowRoadUnpackAlone(benchmark::State& state) {
    WinRoadSetUp s;
    if (!s.ok) {
        state.SkipWithError("the pattern file could not be written");
        return;
    }
    std::string content;
    for (auto _ : state) {
        if (!PatternContentRead(s.path, content)) state.SkipWithError("unpacking failed");
        benchmark::DoNotOptimize(content.data());
    }
    state.counters["bytes"] = double(content.size());
}
BENCHMARK(BM_WindowRoadUnpackAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowRoadObjectLoadAlone(benchmark::State& state) {
    WinRoadSetUp s;
    std::string content;
    if (!s.ok || !PatternContentRead(s.path, content)) {
        state.SkipWithError("the pattern file could not be read");
        return;
    }
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[slot].ObjIndex = doc;
    std::shared_ptr<c_Object> obj = ObjectTable[doc].Obj;
    for (auto _ : state) {
        obj->ClassContentLoadData(content, 1, 0, 0, 0, 0, s.path);
        if (ContentLoadFailed) state.SkipWithError("load failed");
    }
    PatternCloseRelease(slot);
}
BENCHMARK(BM_WindowRoadObjectLoadAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each iteration a fresh process: the first open's time over the warm open's
// (manual time), with both as counters (milliseconds, averaged).
void BM_WindowRoadFirstOpen(benchmark::State& state) {
    {
        WinRoadSetUp s;   // writes the file
        if (!s.ok) {
            state.SkipWithError("the pattern file could not be written");
            return;
        }
    }
    double first = 0.0, warm = 0.0, steps[2] = {};
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TM_BENCH_FIRST_OPEN"), QString::fromStdString(WinRoadPath(WinRoadFile(false))));
        env.insert(QStringLiteral("TM_BENCH_FIRST_OPEN_IDLE"), state.range(0) != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("/proc/self/exe"), {});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        double f = 0.0, w = 0.0, t[4] = {};
        if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf %lf %lf", &f, &w, &t[0], &t[1],
                        &t[2], &t[3]) != 6) {
            state.SkipWithError("the child process printed no times");
            return;
        }
        first += f;
        warm += w;
        for (int k = 0; k < 2; ++k) steps[k] += t[2 * k] - t[2 * k + 1];
        state.SetIterationTime((f - w) / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["firstMs"] = first / n;
    state.counters["warmMs"] = warm / n;
    // Where the extra time goes: the open itself, the window's first events
    // with its painting (first minus warm).
    state.counters["openExtraMs"] = steps[0] / n;
    state.counters["eventsExtraMs"] = steps[1] / n;
}
// 0: without the work of the idle main window (the baseline), 1: with it.
BENCHMARK(BM_WindowRoadFirstOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The first open of the program as the user meets it, once per process:
// each iteration a fresh process that sets up as the editor does at its
// start (with the idle main window's work), shows the main window's area
// (1600 x 1000) and opens the file into it once, to the window drawn on the
// screen (manual time); it then opens the file a second time in the same
// process (the counter laterMs; slowestMs the slowest first open). Argument 0: the pattern whose pens have no
// symbols (the baseline), 1: each pen with a symbol, as users have them.
void BM_WindowRoadFirstOpenInArea(benchmark::State& state) {
    const bool symbols = state.range(0) != 0;
    {
        WinRoadSetUp s(true, symbols);   // writes the file
        if (!s.ok) {
            state.SkipWithError("the pattern file could not be written");
            return;
        }
    }
    double first = 0.0, later = 0.0, slowest = 0.0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TM_BENCH_FIRST_OPEN"), QString::fromStdString(WinRoadPath(WinRoadFile(symbols))));
        env.insert(QStringLiteral("TM_BENCH_FIRST_OPEN_AREA"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("/proc/self/exe"), {});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        double f = 0.0, l = 0.0;
        if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &f, &l) != 2) {
            state.SkipWithError("the child process printed no times");
            return;
        }
        first += f;
        later += l;
        slowest = std::max(slowest, f);
        state.SetIterationTime(f / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["laterMs"] = later / n;
    // The slowest first open of the processes.
    state.counters["slowestMs"] = slowest;
}
BENCHMARK(BM_WindowRoadFirstOpenInArea)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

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

namespace tmbench {

namespace {

// One open into the area, to the window drawn on the screen (milliseconds;
// negative when it failed or the screen does not show the pattern).
double OpenInAreaOnce(WinRoadSetUp& s, QMdiArea& area) {
    QElapsedTimer clock;
    clock.start();
    s.PendingOpen();
    if (FileOpenCommand() != OpenOutcome::Opened) return -1.0;
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const bool shown = ScreenShowsPattern(area);
    WinRoadSetUp::CloseAll();
    return shown ? ms : -1.0;
}

} // namespace

int FirstOpenChild(const char* path) {
    EnsureApplication();
    WinRoadSetUp s(false, std::string(path) == WinRoadPath(WinRoadFile(true)));
    if (!s.ok || s.path != path) return 2;
    const char* inArea = std::getenv("TM_BENCH_FIRST_OPEN_AREA");
    if (inArea != nullptr && std::string(inArea) == "1") {
        // The main window's area, shown and idle, then the first open and a
        // later one.
        QMdiArea area;
        area.resize(1600, 1000);
        area.show();
        WindowKeepSize = false;
        EditorHost.Client = [&area] { return &area; };
        // The program's private temporary folder, which its start makes
        // (with the folder tree).
        (void)SpecialFolderPath(SpecialFolder::Temp);
        StartupIdleWork();
        QCoreApplication::processEvents();
        const double first = OpenInAreaOnce(s, area);
        const double later = first < 0.0 ? -1.0 : OpenInAreaOnce(s, area);
        EditorHost.Client = nullptr;
        if (first < 0.0 || later < 0.0) return 3;
        std::printf("%.3f %.3f\n", first, later);
        std::fflush(stdout);
        return 0;
    }
    // As the editor does once its main window is up and idle.
    const char* idle = std::getenv("TM_BENCH_FIRST_OPEN_IDLE");
    if (idle == nullptr || std::string(idle) != "0") StartupIdleWork();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    double a[2] = {}, b[2] = {};
    clock.start();
    if (!s.OpenDrawn(a)) return 3;
    const double first = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    WinRoadSetUp::CloseAll();
    clock.restart();
    if (!s.OpenDrawn(b)) return 3;
    const double warm = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    WinRoadSetUp::CloseAll();
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", first, warm, a[0], b[0], a[1], b[1]);
    std::fflush(stdout);
    return 0;
}

} // namespace tmbench
