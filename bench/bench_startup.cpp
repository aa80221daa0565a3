// The start of the program to its first drawn main window, warm (the
// program's files in the system's cache, the user's folder made by a start
// before), beside a plain main window of the toolkit started the same way in
// the same run. Each start is a fresh process, on the offscreen platform, in
// a user folder of its own: the editor is this program started again with
// TM_BENCH_START=program (it loads every library the editor loads), the
// plain window the small program tm_plain_window, which links the widgets
// alone as a plain program of the toolkit does. The time runs from the
// start of the process to the end of the first painting of the window; the
// counter peakMiB is the process's peak memory at that moment, and
// idlePeakMiB its peak once the work of the idle main window is done too.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include "BenchSupport.h"
#include "FirstPaint.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_Startup.h"
#include "mainwindow/b_Wiring.h"
#include "platform/Folders.h"

namespace {

// As main.cpp starts the editor: the application, the one wiring, the
// start-up and the main window.
int ProgramChild(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("ThreadmoorEdt"));
    const std::string user = tme::SpecialFolderPath(tme::SpecialFolder::AppData);
    if (!tme::InstanceLockAcquire(user)) return 3;
    tme::ProgramWire();
    // The program's files (skins, languages, cursors) are those beside the
    // editor in the build folder, one up from this program: the start loads
    // and draws what the editor's own start does.
    tme::FolderTreeRoots roots = tme::FolderTreeRootsDefault();
    QDir build = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).dir();
    build.cdUp();
    roots.Program = build.absolutePath().toStdString();
    tme::StartupPrepare({}, roots);
    tme::UI_Main window;
    tmbench::FirstPaint watch(window);
    watch.OnPainted = [] {
        tmbench::ReportDrawn();
        // The idle work of the main window runs on a zero timer of its first
        // activation; the second report comes after it.
        QTimer::singleShot(200, [] {
            tme::InstanceLockRelease();
            tmbench::ReportIdle();
        });
    };
    window.StartupRun();
    watch.WatchWindow();
    return app.exec();
}

// A user folder tree for the children, made once per benchmark.
struct StartTree {
    QTemporaryDir root;
    QProcessEnvironment Env(const char* kind) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString r = root.path();
        env.insert(QStringLiteral("TM_BENCH_START"), QString::fromLatin1(kind));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), r);
        env.insert(QStringLiteral("THREADMOOR_OFFLINE"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), r + "/data");
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), r + "/config");
        env.insert(QStringLiteral("XDG_CACHE_HOME"), r + "/cache");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), r + "/runtime");
        QDir().mkpath(r + "/runtime");
        QFile::setPermissions(r + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return env;
    }
};

// One start: the milliseconds to the first drawn window (negative on a
// failure) and the peaks (KiB).
double StartOnce(const StartTree& tree, const char* kind, long& peak, long& idlePeak) {
    QProcess child;
    child.setProcessEnvironment(tree.Env(kind));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    // The editor starts as this program again; the plain window is the
    // small program beside it.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    child.start(std::string(kind) == "plain" ? QFileInfo(self).absolutePath() + QStringLiteral("/tm_plain_window") : self,
                {});
    QByteArray out;
    double drawnMs = -1.0;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        if (!child.waitForReadyRead(60000) && child.state() == QProcess::NotRunning && child.bytesAvailable() == 0) break;
        out += child.readAllStandardOutput();
        if (drawnMs < 0.0 && out.startsWith("drawn ")) drawnMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (out.count(' ') >= 2 && out.endsWith('\n')) break;
        if (clock.elapsed() > 60000) break;
    }
    child.waitForFinished(60000);
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    if (std::sscanf(out.constData(), "drawn %ld %ld", &peak, &idlePeak) != 2) return -1.0;
    return drawnMs;
}

// Arg 0: the plain main window (the baseline), 1: the program.
void BM_StartToDrawnWindow(benchmark::State& state) {
    const char* kind = state.range(0) != 0 ? "program" : "plain";
    StartTree tree;
    long peak = 0, idlePeak = 0;
    // The cold start that makes the user folder and fills the caches.
    if (StartOnce(tree, kind, peak, idlePeak) < 0.0) {
        state.SkipWithError("the first start failed");
        return;
    }
    double peaks = 0.0, idlePeaks = 0.0;
    for (auto _ : state) {
        const double ms = StartOnce(tree, kind, peak, idlePeak);
        if (ms < 0.0) {
            state.SkipWithError("the start failed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        peaks += static_cast<double>(peak);
        idlePeaks += static_cast<double>(idlePeak);
    }
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["peakMiB"] = peaks / n / 1024.0;
    state.counters["idlePeakMiB"] = idlePeaks / n / 1024.0;
}
BENCHMARK(BM_StartToDrawnWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

namespace tmbench {

int StartChild(const char* kind, int argc, char** argv) {
    if (std::string(kind) == "program") return ProgramChild(argc, argv);
    return 2;
}

} // namespace tmbench
