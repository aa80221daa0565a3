#pragma once
// ThreadmoorMW, the mouse-wheel control ("Mouse wheel", version 1.0.0.12):
// a control without a face of its own that a window hosts. It hooks one
// window (its Hwnd; by default the window it sits on): every event of that
// window goes on as before, and each turn of the wheel over it is reported
// as WheelAction(wa_WheelMove, lines, focusIn, wheelOff), one report per
// notch (a touchpad's small steps are summed to whole notches).
//
// As the original component does, all controls share one receiver: the
// control that hooked last receives the wheel of every hooked window, and
// focusIn tells it whether the turn was over its own window. A handler that
// sets wheelOff for another window's turn makes its control unhook its own
// window. Writes of Hwnd and WheelOn from inside a handler are ignored.
#include <cstdint>
#include <functional>

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

#if defined(TMW_BUILDING)
#define TMW_EXPORT Q_DECL_EXPORT
#else
#define TMW_EXPORT Q_DECL_IMPORT
#endif

namespace tmw {

enum EnumWheelAction : int32_t {
    wa_WheelDown = 1,
    wa_WheelUP = 2,
    wa_WheelDoubleClick = 3,
    wa_WheelMove = 4,
};

// One wheel delta of a notch, as the desktop reports it.
constexpr int32_t kWheelDelta = 120;

class TMW_EXPORT ThreadmoorMW : public QObject {
public:
    // The control on its container window; at run time it hooks the
    // container at once (as a read of its stored properties does).
    explicit ThreadmoorMW(QWidget* container, int32_t scrollLines = 3);
    ~ThreadmoorMW() override;
    ThreadmoorMW(const ThreadmoorMW&) = delete;
    ThreadmoorMW& operator=(const ThreadmoorMW&) = delete;

    QWidget* Hwnd() const { return hwnd_; }
    // Ignored while WheelAction runs; otherwise unhooks, stores the window
    // and hooks it (none: stays unhooked). Writing the same window again
    // makes this control the receiver.
    void SetHwnd(QWidget* window);
    bool WheelOn() const { return wheelOn_; }
    // Ignored while WheelAction runs; false unhooks, true hooks unless on.
    void SetWheelOn(bool on);
    int32_t ScrollLines() const { return scrollLines_; }
    void SetScrollLines(int32_t lines) { scrollLines_ = lines; }

    // The event: action (always wa_WheelMove), lines (+ScrollLines toward
    // the user, -ScrollLines away), whether the turn was over this
    // control's own window, and wheelOff (false on entry).
    std::function<void(int32_t action, int32_t lines, bool focusIn, bool& wheelOff)> WheelAction;

    // What the window procedure passes on: the sign of the wheel delta
    // (-1, 0 or +1) of a notch over a hooked window.
    static void WheelMessage(QObject* window, int32_t sign);
    // The hooked window that a wheel over widget goes to: the widget itself
    // or its nearest hooked parent (null: none).
    static QObject* HookedWindowOf(QObject* widget);

    // The control that receives the wheel now (null: none).
    static ThreadmoorMW* Receiver();
    // While WheelAction runs for a turn of the wheel: the widget the wheel
    // was turned over and the pointer's place on the screen.
    static QObject* WheelWidget();
    static QPoint WheelGlobalPos();

private:
    void HookInstall();
    void HookRemove();
    void MouseWheelEvent(QObject* window, int32_t sign);

    QPointer<QWidget> container_;
    QPointer<QWidget> hwnd_;
    QObject* hooked_ = nullptr;   // the window counted in the hook table
    bool wheelOn_ = false;
    int32_t scrollLines_ = 3;
};

} // namespace tmw
