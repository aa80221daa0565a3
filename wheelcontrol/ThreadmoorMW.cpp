// The mouse-wheel control (see ThreadmoorMW.h).
//
// The hook: one filter on the application sees every wheel event; one over
// a hooked window (or over any widget inside it, up to the nearest hooked
// window) is summed to whole notches and each notch becomes one message to
// the receiver. The wheel event itself is then consumed, so that no widget
// scrolls a second time on its own.
#include "wheelcontrol/ThreadmoorMW.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace tmw {

namespace {

class WheelHub : public QObject {
public:
    QHash<QObject*, int32_t> hooks;       // hooked windows and how many controls hook each
    QHash<QObject*, QList<ThreadmoorMW*>> owners;   // the controls hooking each window, last hooked last
    QPointer<QObject> wheelWidget;        // where the wheel being reported was turned
    QPoint wheelGlobal;
    QHash<QObject*, int32_t> remainders;  // touchpad steps not yet a notch, per window

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        QObject* window = ThreadmoorMW::HookedWindowOf(watched);
        if (!window) return false;
        auto* we = static_cast<QWheelEvent*>(event);
        const int32_t dy = we->angleDelta().y() != 0 ? we->angleDelta().y() : we->angleDelta().x();
        // A sideways turn, or the wheel with Shift, is not a wheel notch of
        // the control: the window handles it as it always did.
        if (dy == 0 || we->angleDelta().x() != 0 || (we->modifiers() & Qt::ShiftModifier)) return false;
        int32_t& rest = remainders[window];
        if ((rest > 0 && dy < 0) || (rest < 0 && dy > 0)) rest = 0;   // the turn changed its way
        rest += dy;
        wheelWidget = watched;
        wheelGlobal = we->globalPosition().toPoint();
        while (rest >= kWheelDelta || rest <= -kWheelDelta) {
            const int32_t sign = rest > 0 ? 1 : -1;
            rest -= sign * kWheelDelta;
            ThreadmoorMW::WheelMessage(window, sign);
        }
        event->accept();
        return true;
    }
};

WheelHub* Hub() {
    static QPointer<WheelHub> hub;
    if (!hub && QCoreApplication::instance()) {
        hub = new WheelHub;
        hub->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(hub);
    }
    return hub.data();
}

// The receiver of the wheel and whether its event is being raised.
ThreadmoorMW* gReceiver = nullptr;
bool gRaising = false;

} // namespace

ThreadmoorMW::ThreadmoorMW(QWidget* container, int32_t scrollLines)
    : QObject(container), container_(container), scrollLines_(scrollLines) {
    SetWheelOn(true);
}

ThreadmoorMW::~ThreadmoorMW() {
    HookRemove();
    gReceiver = nullptr;   // no control receives until one hooks again
}

ThreadmoorMW* ThreadmoorMW::Receiver() { return gReceiver; }

QObject* ThreadmoorMW::WheelWidget() {
    WheelHub* hub = Hub();
    return hub ? hub->wheelWidget.data() : nullptr;
}

QPoint ThreadmoorMW::WheelGlobalPos() {
    WheelHub* hub = Hub();
    return hub ? hub->wheelGlobal : QPoint();
}

QObject* ThreadmoorMW::HookedWindowOf(QObject* widget) {
    WheelHub* hub = Hub();
    if (!hub) return nullptr;
    for (QObject* o = widget; o; o = o->parent())
        if (hub->hooks.value(o, 0) > 0) return o;
    return nullptr;
}

void ThreadmoorMW::SetHwnd(QWidget* window) {
    if (gRaising) return;
    if (wheelOn_) HookRemove();
    hwnd_ = window;
    if (window) HookInstall();
    else HookRemove();
}

void ThreadmoorMW::SetWheelOn(bool on) {
    if (gRaising) return;
    if (!on) HookRemove();
    else if (!wheelOn_) HookInstall();
}

void ThreadmoorMW::HookInstall() {
    if (!hwnd_) hwnd_ = container_;
    WheelHub* hub = Hub();
    if (!hwnd_ || !hub) {
        wheelOn_ = false;
        return;
    }
    hooked_ = hwnd_.data();
    ++hub->hooks[hooked_];
    hub->owners[hooked_].append(this);
    gReceiver = this;
    wheelOn_ = true;
}

void ThreadmoorMW::HookRemove() {
    WheelHub* hub = Hub();
    if (hooked_ && hub) {
        hub->owners[hooked_].removeAll(this);
        if (hub->owners[hooked_].isEmpty()) hub->owners.remove(hooked_);
        if (--hub->hooks[hooked_] <= 0) {
            hub->hooks.remove(hooked_);
            hub->remainders.remove(hooked_);
        }
    }
    hooked_ = nullptr;
    wheelOn_ = false;
}

void ThreadmoorMW::WheelMessage(QObject* window, int32_t sign) {
    if (gRaising) return;
    // Every window here gets its own wheel: the control that hooked the
    // window last for itself receives it; a window hooked by a control of
    // another window goes to the receiver, which is told so (focusIn false).
    ThreadmoorMW* to = gReceiver;
    if (WheelHub* hub = Hub()) {
        const QList<ThreadmoorMW*> mine = hub->owners.value(window);
        for (auto it = mine.crbegin(); it != mine.crend(); ++it)
            if ((*it)->hwnd_.data() == window) {
                to = *it;
                break;
            }
    }
    if (to) to->MouseWheelEvent(window, sign);
}

void ThreadmoorMW::MouseWheelEvent(QObject* window, int32_t sign) {
    const int32_t lines = sign < 0 ? scrollLines_ : -scrollLines_;
    bool wheelOff = false;
    const bool focusIn = window == hwnd_.data();
    gRaising = true;
    try {
        if (WheelAction) WheelAction(wa_WheelMove, lines, focusIn, wheelOff);
    } catch (...) {
        // A failing handler is the host's business; the notch is handled.
    }
    gRaising = false;
    if (wheelOff && !focusIn) HookRemove();
}

} // namespace tmw
