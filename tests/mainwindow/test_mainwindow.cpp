#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QStatusBar>
#include <QMainWindow>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>

#include "TestSupport.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_Recent.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/UI_Startup.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_MainClock.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/PictureBox.h"
#include "platform/RegistryStore.h"

using namespace tme;

namespace {

void MainClick(QWidget* w) {
    const QPointF p(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

TEST(StartupChoice, ResultCodesRunTheirCommands) {
    struct Case { int16_t code; std::string menu; int16_t index; };
    const Case cases[] = {{0, "", 0}, {1, "m_FileOp", 0}, {2, "m_FileOp", 2}, {3, "m_FileMoreOp", 0},
                          {4, "m_FileMoreOp", 1}, {5, "m_FileMoreOp", 11}, {6, "m_HelpOp", 1},
                          {101, "m_FileOp", 101}, {108, "m_FileOp", 108}, {109, "", 0}, {7, "", 0}};
    for (const Case& c : cases) {
        const auto got = StartupChoiceCommand(c.code);
        EXPECT_EQ(got.first, c.menu) << c.code;
        if (!c.menu.empty()) EXPECT_EQ(got.second, c.index) << c.code;
    }
}

class StartupDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecentList.fill({});
        RecentList[8] = "/p/first.kxpat";
        RecentList[9] = "/p/A&B.kxpat";
        RecentList[10] = "/p/third.kxpat";
        BusyCounter = 0;
        DialogKind = -7;
    }
    void TearDown() override { RecentList.fill({}); BusyCounter = 0; }
    // Shows the dialog and clicks the label that pick chooses.
    int16_t RunAndClick(const std::function<QLabel*(UI_Startup&)>& pick) {
        UI_Startup dlg;
        EXPECT_EQ(BusyCounter, 1);
        QTimer::singleShot(20, &dlg, [&] { MainClick(pick(dlg)); });
        dlg.Run();
        EXPECT_EQ(BusyCounter, 0);
        return DialogKind;
    }
};

TEST_F(StartupDialogTest, OnlyTheLabelUnderThePointerIsLitAndThePointerStartsOnNew) {
    UI_Startup dlg;
    dlg.show();
    // The activation runs after the show and puts the pointer on New.
    const auto onNew = [&] { return dlg.Cmd[1]->rect().contains(dlg.Cmd[1]->mapFromGlobal(QCursor::pos())); };
    EXPECT_TRUE(QTest::qWaitFor(onNew, 10000));
    EXPECT_TRUE(onNew());
    auto hover = [](QLabel* l) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(l, &enter);
    };
    hover(dlg.Cmd[2]);
    hover(dlg.Rec[1]);
    hover(dlg.Cmd[3]);
    EXPECT_TRUE(dlg.Cmd[3]->font().underline());
    EXPECT_FALSE(dlg.Cmd[2]->font().underline());
    EXPECT_FALSE(dlg.Rec[1]->font().underline());  // remembered, but dark
    EXPECT_EQ(dlg.RecHover, 1);
    EXPECT_EQ(dlg.CmdHover, 3);
    dlg.CloseWith(0);
}

TEST_F(StartupDialogTest, RecentFilesAreListedInOrder) {
    UI_Startup dlg;
    EXPECT_EQ(dlg.Rec[0]->text(), QStringLiteral("1  first.kxpat"));
    EXPECT_EQ(dlg.Rec[1]->text(), QStringLiteral("2  A&B.kxpat"));  // one ampersand on screen
    EXPECT_EQ(dlg.Rec[2]->text(), QStringLiteral("3  third.kxpat"));
    EXPECT_FALSE(dlg.Rec[2]->isHidden());
    EXPECT_TRUE(dlg.Rec[3]->isHidden());
    EXPECT_GT(dlg.height(), dlg.Rec[2]->geometry().bottom());
    dlg.CloseWith(0);
}

TEST_F(StartupDialogTest, ClicksGiveTheirCodesAndLowerTheBusyCounter) {
    EXPECT_EQ(RunAndClick([](UI_Startup& d) { return d.Rec[1]; }), 102);
    EXPECT_EQ(RunAndClick([](UI_Startup& d) { return d.Cmd[0]; }), 0);
    EXPECT_EQ(RunAndClick([](UI_Startup& d) { return d.Cmd[2]; }), 2);
}

TEST_F(StartupDialogTest, CloseBoxGivesZeroAndLowersTheBusyCounter) {
    UI_Startup dlg;
    QTimer::singleShot(20, &dlg, [&] { dlg.close(); });
    dlg.Run();
    EXPECT_EQ(DialogKind, 0);
    EXPECT_EQ(BusyCounter, 0);
}

// The dialog draws its own border, " ? " and " X ": the window system adds
// no title bar (which cut the program's name) above its own row.
TEST_F(StartupDialogTest, TheDialogHasNoTitleBarOfTheWindowSystem) {
    UI_Startup dlg;
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dlg.Cmd[0]->text().trimmed(), QStringLiteral("X"));
    dlg.CloseWith(0);
}

// A first start takes most of the work area, centred, and never less than
// the window's minimum.
TEST(MainWindowPlace, AFirstStartIsCentredAtASizeThatSuitsTheScreen) {
    std::array<int32_t, 4> area{};
    WorkAreaGet(area);
    ASSERT_GT(area[2] - area[0], 0);
    WindowPlaceDefault();
    const int32_t areaW = area[2] - area[0], areaH = area[3] - area[1];
    EXPECT_GE(CfgWindowWidth, 12000);
    EXPECT_GE(CfgWindowHeight, 9000);
    if (areaW * 0.85 > 12000) EXPECT_NEAR(CfgWindowWidth, areaW * 0.85, 2.0);
    if (areaH * 0.85 > 9000) EXPECT_NEAR(CfgWindowHeight, areaH * 0.85, 2.0);
    if (areaW > CfgWindowWidth) EXPECT_NEAR(CfgWindowLeft - area[0], area[2] - (CfgWindowLeft + CfgWindowWidth), 2.0);
    if (areaH > CfgWindowHeight) EXPECT_NEAR(CfgWindowTop - area[1], area[3] - (CfgWindowTop + CfgWindowHeight), 2.0);
    // A work area that does not start at the screen's corner (a panel at the
    // top and one at the left), and one smaller than the window's minimum.
    struct Case {
        std::array<int32_t, 4> area;
        std::array<int32_t, 4> want;   // left, top, width, height
    };
    const Case cases[] = {
        {{900, 420, 28800, 16200}, {2993, 1604, 23715, 13413}},
        {{0, 600, 28800, 17280}, {2160, 1851, 24480, 14178}},
        {{300, 200, 10300, 8200}, {300, 200, 12000, 9000}},
    };
    for (const Case& c : cases) {
        WindowPlaceIn(c.area);
        EXPECT_EQ((std::array<int32_t, 4>{CfgWindowLeft, CfgWindowTop, CfgWindowWidth, CfgWindowHeight}), c.want)
            << c.area[0] << "," << c.area[1];
    }
}

// A notice in the status line goes at the user's next key or mouse press,
// not at the press that raised it (it also goes by itself after a few
// seconds, the status bar's own timeout).
TEST(MainStatusLine, ANoticeClearsAtTheNextActionOrByItself) {
    QMainWindow main;
    QLineEdit edit(&main);
    main.setCentralWidget(&edit);
    main.show();
    QWidget* before = MainForm;
    MainForm = &main;
    MainStatusFollowInput(&main);
    MainStatusNotice("This tool or command is not available here.");
    EXPECT_EQ(main.statusBar()->currentMessage(), QStringLiteral("This tool or command is not available here."));
    // The press that raised it, at once, leaves it.
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_FALSE(main.statusBar()->currentMessage().isEmpty());
    QTest::qWait(500);
    QTest::keyClick(&edit, Qt::Key_Shift);   // a modifier alone is no action
    EXPECT_FALSE(main.statusBar()->currentMessage().isEmpty());
    QTest::keyClick(&edit, Qt::Key_B);
    EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty());
    MainStatusNotice("Saved.");
    // Clicks until the notice has settled: the first click after it takes
    // it (and not the notice's own timeout).
    bool byClick = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (main.statusBar()->currentMessage().isEmpty()) return true;
            QTest::mouseClick(&edit, Qt::LeftButton);
            byClick = main.statusBar()->currentMessage().isEmpty();
            return byClick;
        },
        10000));
    EXPECT_TRUE(byClick);
    EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty());
    // Without any action it goes by itself after a few seconds (shortened
    // here).
    EXPECT_GE(StatusNoticeMs, 2000);
    EXPECT_LE(StatusNoticeMs, 10000);
    const int notice = StatusNoticeMs;
    StatusNoticeMs = 300;
    MainStatusNotice("This command is not available here.");
    EXPECT_FALSE(main.statusBar()->currentMessage().isEmpty());
    QTest::qWait(100);
    EXPECT_FALSE(main.statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.statusBar()->currentMessage().isEmpty(); }, 10000));
    StatusNoticeMs = notice;
    MainForm = before;
}

class MainWindowTest : public ::testing::Test {
protected:
    tmtest::TempDir dir_;
    std::string oldStore_;
    void SetUp() override {
        oldStore_ = RegistryStorePath();
        SetRegistryStorePath(dir_.file("Registry.ini"));
        ShuttingDown = 0;
        FirstActivationDone = false;
        StartupBusy = false;
        PendingOpenPath.clear();
        ConfigFile = dir_.file("ThreadmoorEdt.cfg");
    }
    void TearDown() override {
        SetRegistryStorePath(oldStore_);
        ShuttingDown = 0;
        MenuCommandLink = nullptr;
        ConfigFile.clear();
    }
};

TEST_F(MainWindowTest, LaunchCountCountsAndRestartsOnGarbage) {
    EXPECT_EQ(LaunchCountNext(), 1);
    EXPECT_EQ(LaunchCountNext(), 2);
    RegValue v;
    v.text = "x12";
    RegistryWrite("HKLM", "Software\\ThreadmoorEdt", "Counter", v);
    EXPECT_EQ(LaunchCountNext(), 1);
}

TEST_F(MainWindowTest, FirstActivationOpensTheCommandLineFileAndSkipsTheStartAction) {
    std::vector<std::pair<std::string, int16_t>> ran;
    MenuCommandLink = [&](const std::string& m, int16_t i) { ran.emplace_back(m, i); return true; };
    PendingOpenPath = "/p/a.kxpat";
    CfgStartDlg = 1;
    UI_Main w;
    w.FirstActivation();
    EXPECT_TRUE(w.cTim.isActive());
    EXPECT_EQ(w.cTim.interval(), 50);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], (std::pair<std::string, int16_t>{"m_FileOp", 2}));
    w.FirstActivation();  // only once
    EXPECT_EQ(ran.size(), 1u);
    ShuttingDown = -1;  // no settings written by the destructor path
}

TEST_F(MainWindowTest, StartActionsRunTheirCommands) {
    std::vector<std::pair<std::string, int16_t>> ran;
    std::vector<bool> allRecent;
    MenuCommandLink = [&](const std::string& m, int16_t i) {
        ran.emplace_back(m, i);
        allRecent.push_back(OpenAllRecent);
        return true;
    };
    RecentList.fill({});
    RecentList[8] = "/p/1.kxpat";
    RecentList[9] = "/p/2.kxpat";
    RecentList[10] = "/p/3.kxpat";
    CfgStartDlg = 9;
    CfgTinyGUI = 0;
    {
        UI_Main w;
        w.FirstActivation();
    }
    // Oldest first; the Window menu's own handler tiles them afterwards.
    const std::vector<std::pair<std::string, int16_t>> want{{"m_FileOp", 103}, {"m_FileOp", 102}, {"m_FileOp", 101}};
    EXPECT_EQ(ran, want);
    // The recent files open with OpenAllRecent raised.
    EXPECT_EQ(allRecent, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(OpenAllRecent);

    // Actions 4..7: File > New with the kind preset (cross stitch 1 .. quilting 4).
    for (int16_t action = 4; action <= 7; ++action) {
        ran.clear();
        PendingNewKind = 0;
        int16_t preset = -1;
        MenuCommandLink = [&](const std::string& m, int16_t i) {
            ran.emplace_back(m, i);
            preset = PendingNewKind;
            return true;
        };
        CfgStartDlg = action;
        FirstActivationDone = false;
        UI_Main w;
        w.FirstActivation();
        EXPECT_EQ(ran, (std::vector<std::pair<std::string, int16_t>>{{"m_FileOp", 0}})) << action;
        EXPECT_EQ(preset, action - 3);
        PendingNewKind = 0;
    }
    RecentList.fill({});
    CfgStartDlg = 1;
}

TEST_F(MainWindowTest, ClosingWritesTheWindowSizeAndSpringsBackToTheMinimum) {
    CfgStartDlg = 0;  // the activation on show runs no dialog
    UI_Main w;
    w.show();
    w.resize(100, 100);  // below 12000 x 9000 twips
    QApplication::processEvents();
    EXPECT_GE(w.width(), static_cast<int>(12000 / TwipsPerPixelX));
    w.resize(1000, 700);
    w.move(40, 30);
    QApplication::processEvents();
    // The stored place is the outer rectangle, frame included.
    const QRect outer = w.frameGeometry();
    w.close();
    EXPECT_NE(ShuttingDown, 0);
    const std::string cfg = tmtest::ReadFile(ConfigFile);
    EXPECT_NE(cfg.find("WindowSz"), std::string::npos);
    EXPECT_EQ(CfgWindowLeft, static_cast<int32_t>(outer.x() * TwipsPerPixelX));
    EXPECT_EQ(CfgWindowTop, static_cast<int32_t>(outer.y() * TwipsPerPixelY));
    EXPECT_EQ(CfgWindowWidth, static_cast<int32_t>(outer.width() * TwipsPerPixelX));
    EXPECT_EQ(CfgWindowHeight, static_cast<int32_t>(outer.height() * TwipsPerPixelY));
    CfgStartDlg = 1;
}

TEST_F(MainWindowTest, SitesPanelAndClockAlarmThroughTheMenus) {
    CfgStartDlg = 0;
    const int16_t down = CfgDownPanl;
    CfgDownPanl = 0;
    UI_Main w;
    w.resize(1000, 720);
    w.show();
    QApplication::processEvents();
    ASSERT_NE(Panels, nullptr);
    Panels->DnPanel->hide();
    // Help > Web sites panel: the banners are built and the strip shows.
    MenuCommandRun("m_HelpOp", 3);
    EXPECT_TRUE(QTest::qWaitFor([] { return Panels->DnPanel->isVisible(); }, 10000));
    EXPECT_NE(CfgDownPanl, 0);
    ASSERT_NE(Panels->DnSite[5], nullptr);
    EXPECT_TRUE(Panels->DnSite[5]->isVisible());
    MenuCommandRun("m_HelpOp", 3);
    EXPECT_TRUE(QTest::qWaitFor([] { return !Panels->DnPanel->isVisible(); }, 10000));
    EXPECT_EQ(CfgDownPanl, 0);
    // The simple interface's Help menu slides the same panel.
    MenuCommandRun("n_HelpOp", 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return Panels->DnPanel->isVisible(); }, 10000));
    EXPECT_NE(CfgDownPanl, 0);
    MenuCommandRun("n_HelpOp", 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return !Panels->DnPanel->isVisible(); }, 10000));
    EXPECT_EQ(CfgDownPanl, 0);

    // The clock's alarm menu sets the warning ahead of now; it sounds once.
    AlarmTime = 0;
    const double now = MainClockNow();
    MenuCommandRun("m_ClockOp", 2);
    EXPECT_NEAR(AlarmTime, now + 600, 1.0);
    MenuCommandRun("m_ClockOp", 9);  // no such warning: unchanged
    EXPECT_NEAR(AlarmTime, now + 600, 1.0);
    MenuCommandRun("m_ClockOp", 0);
    EXPECT_NEAR(AlarmTime, now + 1, 1.0);
    AlarmTime = 0;
    ShuttingDown = -1;
    CfgDownPanl = down;
    CfgStartDlg = 1;
}

TEST_F(MainWindowTest, TheWindowComesBackWhereItWasLeft) {
    // A stored place is taken at the next start and stored again unchanged:
    // the window does not creep by its frame from one run to the next.
    const int16_t autoChk = CfgAutoChk, welcome = CfgWelcomeW;
    CfgStartDlg = 0;
    CfgAutoChk = 0;
    CfgWelcomeW = 0;
    CfgMaximize = 0;
    CfgWindowLeft = 600;
    CfgWindowTop = 450;
    CfgWindowWidth = 15000;
    CfgWindowHeight = 10500;
    const std::array<int32_t, 4> before{CfgWindowLeft, CfgWindowTop, CfgWindowWidth, CfgWindowHeight};
    FirstActivationDone = false;
    {
        UI_Main w;
        w.StartupRun();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 10000));
        w.close();
    }
    const std::array<int32_t, 4> after{CfgWindowLeft, CfgWindowTop, CfgWindowWidth, CfgWindowHeight};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(after[i], before[i], TwipsPerPixelX) << i;
    CfgStartDlg = 1;
    CfgAutoChk = autoChk;
    CfgWelcomeW = welcome;
}

} // namespace
