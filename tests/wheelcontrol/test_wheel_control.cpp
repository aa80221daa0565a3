// ThreadmoorMW, the mouse-wheel control: one WheelAction a notch (touchpad
// steps summed), the lines by ScrollLines and the turn, the hook's life
// (Hwnd, WheelOn, the end of a control) and the receiver's wheelOff.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include "wheelcontrol/ThreadmoorMW.h"

namespace {

using tmw::ThreadmoorMW;

struct Report {
    int32_t action, lines;
    bool focusIn;
};

void Turn(QWidget* w, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier, int dx = 0) {
    QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(dx, dy), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

TEST(WheelControl, OneReportANotchWithTheLinesOfItsTurn) {
    QWidget window;
    auto* child = new QWidget(&window);
    std::vector<Report> seen;
    auto* wheel = new ThreadmoorMW(&window);
    wheel->WheelAction = [&](int32_t a, int32_t l, bool f, bool&) { seen.push_back({a, l, f}); };
    EXPECT_TRUE(wheel->WheelOn());
    EXPECT_EQ(wheel->Hwnd(), &window);
    Turn(child, -120);   // toward the user, over a widget inside the window
    Turn(&window, 240);  // two notches away
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].action, tmw::wa_WheelMove);
    EXPECT_EQ(seen[0].lines, 3);
    EXPECT_TRUE(seen[0].focusIn);
    EXPECT_EQ(seen[1].lines, -3);
    EXPECT_EQ(seen[2].lines, -3);
    EXPECT_EQ(ThreadmoorMW::WheelWidget(), &window);
    // A touchpad's small steps make one report a notch.
    seen.clear();
    for (int i = 0; i < 7; ++i) Turn(child, -40);
    EXPECT_EQ(seen.size(), 2u);
    // ScrollLines as it is, even 0 or negative.
    seen.clear();
    wheel->SetScrollLines(-2);
    Turn(child, -120);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].lines, -2);
    // A sideways turn or Shift with the wheel is the window's own.
    seen.clear();
    Turn(child, -120, Qt::ShiftModifier);
    Turn(child, 0, Qt::NoModifier, 120);
    EXPECT_TRUE(seen.empty());
}

TEST(WheelControl, TheHookFollowsHwndAndWheelOn) {
    QWidget window, other;
    std::vector<Report> seen;
    auto* wheel = new ThreadmoorMW(&window);
    wheel->WheelAction = [&](int32_t a, int32_t l, bool f, bool&) { seen.push_back({a, l, f}); };
    wheel->SetHwnd(nullptr);
    EXPECT_FALSE(wheel->WheelOn());
    EXPECT_EQ(wheel->Hwnd(), nullptr);
    Turn(&window, -120);
    EXPECT_TRUE(seen.empty());
    wheel->SetWheelOn(true);   // the container again
    EXPECT_EQ(wheel->Hwnd(), &window);
    Turn(&window, -120);
    EXPECT_EQ(seen.size(), 1u);
    wheel->SetHwnd(&other);
    Turn(&window, -120);
    EXPECT_EQ(seen.size(), 1u);
    Turn(&other, -120);
    EXPECT_EQ(seen.size(), 2u);
    // Writes from inside the handler are ignored.
    wheel->WheelAction = [&](int32_t, int32_t, bool, bool&) { wheel->SetWheelOn(false); };
    Turn(&other, -120);
    EXPECT_TRUE(wheel->WheelOn());
}

TEST(WheelControl, AMessageOfAnotherWindowMayUnhookTheReceiver) {
    QWidget a, b, stranger;
    int countA = 0;
    auto* wa = new ThreadmoorMW(&a);
    wa->WheelAction = [&](int32_t, int32_t, bool, bool&) { ++countA; };
    auto* wb = new ThreadmoorMW(&b);
    std::vector<Report> seenB;
    wb->WheelAction = [&](int32_t ac, int32_t l, bool f, bool& off) {
        seenB.push_back({ac, l, f});
        if (!f) off = true;
    };
    EXPECT_EQ(ThreadmoorMW::Receiver(), wb);
    // Each window's wheel goes to its own control.
    Turn(&a, -120);
    EXPECT_EQ(countA, 1);
    EXPECT_TRUE(seenB.empty());
    // A message of a window no control owns reaches the receiver, which is
    // told so and takes its own hook off; the other window stays hooked.
    ThreadmoorMW::WheelMessage(&stranger, 0);
    ASSERT_EQ(seenB.size(), 1u);
    EXPECT_FALSE(seenB[0].focusIn);
    EXPECT_EQ(seenB[0].lines, -3);   // a sign of 0 counts as a turn away
    EXPECT_FALSE(wb->WheelOn());
    EXPECT_TRUE(wa->WheelOn());
    Turn(&a, -120);
    EXPECT_EQ(countA, 2);
    // The end of a control stops the receiver's reports until one hooks.
    delete wb;
    EXPECT_EQ(ThreadmoorMW::Receiver(), nullptr);
    wa->SetHwnd(&a);
    EXPECT_EQ(ThreadmoorMW::Receiver(), wa);
}

} // namespace
