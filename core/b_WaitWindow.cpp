// Waiting on the window's thread with its events running, and the wait
// window that lets the user end the wait.
#include "core/b_WaitWindow.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

// The first moments of a wait block the thread: most answers come within
// them, and no event runs for those.
constexpr int64_t kWaitQuietMs = 30;

// The steady clock never runs backwards, so a change of the system time neither shortens nor
// lengthens a wait.
int64_t WwNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// True when fd can be read within ms milliseconds (0: now).
bool WwReadable(int fd, int64_t ms) {
    // poll also reports a hang-up or an error on fd, and r > 0 counts those as readable, so the
    // caller's next read meets the end of the stream instead of waiting on.
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, static_cast<int>(ms));
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

// Hands the picture reader's waits to one WindowWait. That object lives as long as this one, so
// the 400 ms before the window comes count from its making and not from each call of Wait.
class PictureWindowWait final : public PictureChildWaiting {
public:
    explicit PictureWindowWait(const std::string& file)
        : wait_(kPictureWaitName, file, LangText(TextId(0x3868), Quoted(file, true))) {}
    int Wait(int fd, int64_t ms) override { return wait_.Until(fd, ms); }

private:
    WindowWait wait_;
};

} // namespace

// With an active window the dialog is that window's child and goes with it; without one it has no
// parent and the caller has to delete it.
QDialog* WaitWindowMake(const char* objectName, const QString& title, const QString& text, QPointer<QLabel>* label) {
    QWidget* over = QApplication::activeWindow();
    auto* d = new QDialog(over);
    d->setObjectName(objectName);
    d->setWindowTitle(title);
    d->setWindowModality(Qt::ApplicationModal);
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(d);
    auto* line = new QLabel(text, d);
    line->setObjectName("Msg");
    line->setMinimumWidth(280);
    layout->addWidget(line);
    auto* cancel = new QPushButton(AnsiToQString(LangText(TextId(0x360E))), d);
    cancel->setObjectName("BtnCancel");
    // Enter must not press Cancel by accident, which an auto-default button in a dialog would
    // allow.
    cancel->setAutoDefault(false);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    if (label) *label = line;
    return d;
}

WindowWait::WindowWait(std::string objectName, std::string title, std::string text)
    : name_(std::move(objectName)), title_(std::move(title)), text_(std::move(text)), startMs_(WwNowMs()) {
    // busy_ records that the counter really was raised, so the destructor lowers it only then. An
    // exception here does not stop the wait itself.
    try {
        BusyCounterAdd(true);
        busy_ = true;
    } catch (const std::exception&) {
    }
}

// The signals are cut before the window is hidden, because the lambda connected in Until holds
// this object. deleteLater leaves the deletion to the event loop, as an event of the window may
// still be on the stack.
WindowWait::~WindowWait() {
    if (window_) {
        QObject::disconnect(window_, nullptr, nullptr, nullptr);
        window_->hide();
        window_->deleteLater();
    }
    if (busy_) {
        try {
            BusyCounterAdd(false);
        } catch (const std::exception&) {
        }
    }
}

QDialog* WindowWait::Window() const { return window_.data(); }

int WindowWait::Until(int fd, int64_t ms) {
    if (cancelled_) return -1;
    const int64_t end = WwNowMs() + (ms > 0 ? ms : 0);
    // What is left of the first 30 ms since the making: an Until called 10 ms after it gets 20,
    // one called after 50 ms gets none and goes straight to the event loop.
    const int64_t quiet = startMs_ + kWaitQuietMs - WwNowMs();
    if (fd >= 0 && quiet > 0 && WwReadable(fd, std::min(quiet, end - WwNowMs()))) return 1;
    for (;;) {
        // Asked before cancel and time, so an answer that came during the last events still
        // counts.
        if (fd >= 0 && WwReadable(fd, 0)) return 1;
        if (cancelled_) return -1;
        const int64_t now = WwNowMs();
        if (now >= end) return 0;
        // window_ is also null again when the parent window took the dialog with it; the next
        // round then makes a new one.
        if (!window_ && now - startMs_ >= kWaitWindowAfterMs) {
            window_ = WaitWindowMake(name_.c_str(), AnsiToQString(title_), AnsiToQString(text_), nullptr);
            QObject::connect(window_, &QDialog::rejected, window_, [this] { cancelled_ = true; });
            window_->show();
            window_->raise();
            window_->activateWindow();
        }
        QEventLoop loop;
        QTimer late;
        late.setSingleShot(true);
        QObject::connect(&late, &QTimer::timeout, &loop, &QEventLoop::quit);
        // At most 60 s a round, which also keeps the value within int. A wait of 150 s runs as
        // rounds of 60, 60 and 30 s if nothing else ends them.
        late.start(static_cast<int>(std::min<int64_t>(end - now, 60'000)));
        QTimer show;
        if (!window_) {
            show.setSingleShot(true);
            QObject::connect(&show, &QTimer::timeout, &loop, &QEventLoop::quit);
            // Ends the round when the window is due: 120 ms after the start this timer runs 280
            // ms.
            show.start(static_cast<int>(std::max<int64_t>(0, startMs_ + kWaitWindowAfterMs - now)));
        }
        std::unique_ptr<QSocketNotifier> note;
        if (fd >= 0) {
            note = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            // Once: events that run longer (a dialog of their own) would
            // hear it again and again.
            QSocketNotifier* n = note.get();
            QObject::connect(n, &QSocketNotifier::activated, &loop, [n, &loop] {
                n->setEnabled(false);
                loop.quit();
            });
        }
        if (window_) QObject::connect(window_, &QDialog::rejected, &loop, &QEventLoop::quit);
        // Before the wait window shows, the user's input waits; with it, it
        // goes to the wait window alone.
        loop.exec(window_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
}

std::unique_ptr<PictureChildWaiting> PictureWaitMake(const std::string& name) {
    QCoreApplication* app = QCoreApplication::instance();
    // A wait window needs a widget application and its own thread. With no application the cast
    // gives null, and the test returns before app->thread() is reached.
    if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread()) return nullptr;
    const std::string file = FilePart(1, name).empty() ? name : FilePart(1, name);
    return std::make_unique<PictureWindowWait>(file);
}

} // namespace tme
