// What a started window reports to the start-up benchmark (bench_startup.cpp):
// at its first painting "drawn" and the process's peak memory, once idle
// the peak then, and the end of the process without its teardown. Shared by
// the editor's start inside the benchmark program and the plain main window
// of the toolkit, a small program of its own (plain/plain_window.cpp).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

namespace tmbench {

// The peak resident memory of this process, in KiB (0 when unknown).
inline long PeakKiB() {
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
// TM_BENCH_EXIT_AT_DRAWN ends the process at the first painting, so that a
// profile of the start holds the start alone.
inline void ReportDrawn() {
    std::printf("drawn %ld ", PeakKiB());
    std::fflush(stdout);
    if (std::getenv("TM_BENCH_EXIT_AT_DRAWN") != nullptr) _exit(0);
}
[[noreturn]] inline void ReportIdle() {
    std::printf("%ld\n", PeakKiB());
    std::fflush(stdout);
    _exit(0);
}

} // namespace tmbench
