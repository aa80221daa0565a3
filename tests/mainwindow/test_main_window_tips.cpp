// The plain tooltips of the main window's controls as a user meets them: a
// floating message of short work hands the activation back to the main
// window when it goes, and the pointer resting on a control shows its tip
// (the clock's, which it sets as the pointer moves over it) with no click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTime>
#include <QToolTip>

#include "MainWindowRunSupport.h"
#include "TestSupport.h"
#include "core/UI_FloatMsg.h"
#include "core/b_Dialogs.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_PanelControls.h"
#include "mainwindow/b_Pages.h"
#include "platform/PictureBox.h"

using namespace tme;

namespace {

// The pointer rests on the control (after coming from its parent's corner).
void RestOn(QWidget* control) {
    QTest::mouseMove(control->parentWidget(), QPoint(1, 1));
    QTest::mouseMove(control, control->rect().center() + QPoint(-1, 0));
    QTest::mouseMove(control, control->rect().center());
}

} // namespace

TEST(MainWindowTips, TheMainWindowIsActiveAgainOnceAFloatingMessageWent) {
    tmtest::TempDir dir;
    tmtest::MainWindowRun run(dir);
    UI_Main& main = *run.Main();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, 5000));
    FloatMsgShow(1, "Working", 0, 1);
    ASSERT_NE(FloatMsgForm(), nullptr);
    // Shown, it has the activation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == FloatMsgForm(); }, 5000));
    FloatMsgShow(0, "", 0, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, 5000));
}

TEST(MainWindowTips, TheActivationGoesBackToTheWindowThatHadIt) {
    tmtest::TempDir dir;
    tmtest::MainWindowRun run(dir);
    // Another window of the program over the main window has it when the
    // message comes: it has it again after the message.
    QWidget other(nullptr, Qt::Window);
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 5000));
    FloatMsgShow(1, "Working", 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == FloatMsgForm(); }, 5000));
    FloatMsgShow(0, "", 0, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 5000));
    // Closed by the program, it hands the activation on to the main window.
    other.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == run.Main().get(); }, 5000));
}

TEST(MainWindowTips, TheClocksTipShowsWithoutAClickAfterAFloatingMessage) {
    tmtest::TempDir dir;
    tmtest::MainWindowRun run(dir);
    UI_Main& main = *run.Main();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, 5000));
    PictureBox* clock = main.PanelSet ? main.PanelSet->Clock : nullptr;
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(clock->isVisible());
    FloatMsgShow(1, "Working", 0, 1);
    FloatMsgShow(0, "", 0, 0);
    RestOn(clock);
    // The tip is the time as the clock shows it (a minute may turn meanwhile).
    bool shown = QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000);
    ASSERT_TRUE(shown) << "no tip over the clock";
    const QTime now = QTime::currentTime();
    const QTime before = now.addSecs(-60);
    const std::string tip = QToolTip::text().toStdString();
    EXPECT_TRUE(tip == ClockTipText(now.hour(), now.minute()) || tip == ClockTipText(before.hour(), before.minute()))
        << tip;
    QToolTip::hideText();
}
