// The start of the program to its first drawn main window, warm (the
// program's files in the system's cache, the user's folder made by a start
// before), beside a plain main window of the toolkit started the same way in
// the same run. Each start is a fresh process: this program started again
// with TM_BENCH_START naming what it shows ("plain" or "program"), on the
// offscreen platform, in a user folder of its own. The time runs from the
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
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include "BenchSupport.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_Startup.h"
#include "mainwindow/b_Wiring.h"
#include "platform/Folders.h"

namespace {

// The peak resident memory of this process, in KiB (0 when unknown).
long PeakKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Waits for the first painting of a top-level widget: its window's expose
// and update requests are handled here, and the first that paints the
// widget ends the wait.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& w) : widget_(w) { widget_.installEventFilter(this); }
    bool Painted() const { return painted_; }
    void WatchWindow() {
        if (window_ == nullptr && widget_.windowHandle() != nullptr) {
            window_ = widget_.windowHandle();
            window_->installEventFilter(this);
        }
    }
    std::function<void()> OnPainted;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == &widget_ && e->type() == QEvent::Paint) sawPaint_ = true;
        if (watched == window_ && !inside_ && !painted_ &&
            (e->type() == QEvent::Expose || e->type() == QEvent::UpdateRequest)) {
            inside_ = true;
            const bool handled = static_cast<QObject*>(window_)->event(e);
            inside_ = false;
            if (sawPaint_) {
                painted_ = true;
                if (OnPainted) OnPainted();
            }
            return handled;
        }
        if (watched == &widget_ && e->type() == QEvent::Show) WatchWindow();
        return false;
    }

private:
    QWidget& widget_;
    QWindow* window_ = nullptr;
    bool inside_ = false;
    bool sawPaint_ = false;
    bool painted_ = false;
};

// At the first painting the child prints "drawn" and its peak memory; once
// idle it adds the peak then and ends without its teardown.
void ReportDrawn() {
    std::printf("drawn %ld ", PeakKiB());
    std::fflush(stdout);
}
[[noreturn]] void ReportIdle() {
    std::printf("%ld\n", PeakKiB());
    std::fflush(stdout);
    _exit(0);
}

int PlainChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Plain"));
    for (const char* m : {"&File", "&Edit", "&View", "&Options", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(m));
        for (int i = 0; i < 8; ++i) menu->addAction(QStringLiteral("Item %1").arg(i));
    }
    window.setCentralWidget(new QLabel(QStringLiteral("Plain main window")));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(800, 600);
    FirstPaint watch(window);
    watch.OnPainted = [] {
        ReportDrawn();
        // The same idle time as the program's.
        QTimer::singleShot(200, [] { ReportIdle(); });
    };
    window.show();
    watch.WatchWindow();
    return app.exec();
}

// As main.cpp starts the editor: the application, the one wiring, the
// start-up and the main window.
int ProgramChild(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("ThreadmoorEdt"));
    const std::string user = tme::SpecialFolderPath(tme::SpecialFolder::AppData);
    if (!tme::InstanceLockAcquire(user)) return 3;
    tme::ProgramWire();
    tme::StartupPrepare({});
    tme::UI_Main window;
    FirstPaint watch(window);
    watch.OnPainted = [] {
        ReportDrawn();
        // The idle work of the main window runs on a zero timer of its first
        // activation; the second report comes after it.
        QTimer::singleShot(200, [] {
            tme::InstanceLockRelease();
            ReportIdle();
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
    child.start(QStringLiteral("/proc/self/exe"), {});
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
    if (std::string(kind) == "plain") return PlainChild(argc, argv);
    if (std::string(kind) == "program") return ProgramChild(argc, argv);
    return 2;
}

} // namespace tmbench
