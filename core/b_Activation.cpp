#include "core/b_Activation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "core/b_FormDressing.h"

namespace tme {

namespace {

// A window that can hold the activation: shown and not minimised, and no
// menu or tip (these never take it).
bool CanHold(const QWindow* w) {
    return w && w->isVisible() && !(w->windowStates() & Qt::WindowMinimized) && w->type() != Qt::Popup &&
           w->type() != Qt::ToolTip;
}

class ActivationReturn : public QObject {
public:
    explicit ActivationReturn(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("ActivationReturn"));
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) { Changed(w); });
        qApp->installEventFilter(this);
        Changed(QGuiApplication::focusWindow());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The program hides the window that holds the activation (a
        // minimised window is hidden by the window system: it keeps it).
        if (event->type() == QEvent::Hide && !event->spontaneous()) {
            const auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isWindow() && w->windowHandle() && w->windowHandle() == QGuiApplication::focusWindow())
                ReturnSoon();
        }
        return false;
    }

private:
    void Changed(QWindow* w) {
        if (CanHold(w)) {
            if (w != holder_) {
                before_ = holder_;
                holder_ = w;
            }
            return;
        }
        if (w) {
            // A hidden window took it; a menu or tip that shows takes
            // nothing away.
            if (!w->isVisible()) ReturnSoon();
            return;
        }
        // It left a window that is gone or hidden; it left a window that
        // still shows: the user went to another program, where it stays.
        if (!holder_ || !holder_->isVisible()) ReturnSoon();
    }

    // After the events of the moment, so that an activation the window
    // system gives meanwhile is the one that holds.
    void ReturnSoon() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            Return();
        });
    }

    void Return() {
        if (CanHold(QGuiApplication::focusWindow())) return;
        QWindow* to = nullptr;
        if (CanHold(holder_)) to = holder_;
        else if (CanHold(before_)) to = before_;
        else if (MainForm && CanHold(MainForm->windowHandle())) to = MainForm->windowHandle();
        if (to) to->requestActivate();
    }

    QPointer<QWindow> holder_;
    QPointer<QWindow> before_;
    bool pending_ = false;
};

QPointer<ActivationReturn>& Follower() {
    static QPointer<ActivationReturn> follower;
    return follower;
}

} // namespace

void ActivationReturnFollow() {
    if (Follower() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    Follower() = new ActivationReturn(qApp);
}

} // namespace tme
