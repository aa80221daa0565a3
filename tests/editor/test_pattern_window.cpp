// The pattern window: its rules (keys, wheel, zoom button, hover text,
// docking, sequence strip, marker drag, recovery name, button states) and the
// window itself, opened through the File menu's real Open road: the view,
// scrolling and zooming with keys and wheel, closing a changed window, and
// the recovery copy of its timer (read back by the independent decoder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include "TestSupport.h"
#include "core/LangSupport.h"
#include "core/UI_AskMe.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "core/c_ToolTip.h"
#include "core/c_WinTrans.h"
#include "core/b_FormDressing.h"
#include "editor/UI_Editor.h"
#include "core/b_MenuItems.h"
#include "pattern/b_SaveQueue.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/b_FileCommands.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_MainClock.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/FileLayer.h"
#include "platform/PictureBox.h"
#include "platform/Process.h"
#include "render/b_CellStitches.h"
#include "render/b_GridCommands.h"
#include "render/b_ViewContext.h"
#include "render/c_Sparkle.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::WhenShown;

namespace {

// ---------------------------------------------------------------------------
// The rules

TEST(PatternWindowRules, ArrowKeysStepByModifiersAndStopAtTheEnds) {
    struct Case {
        int16_t shift;
        bool toStart;
        int32_t value, max;
        bool enabled;
        int32_t expect;
    };
    // small change 1, large change 10
    const Case cases[] = {
        {0, false, 5, 100, true, 6},     {1, false, 5, 100, true, 55},  {2, false, 5, 100, true, 15},
        {3, false, 5, 200, true, 105},   {3, false, 95, 100, true, 100}, {4, false, 5, 100, true, 6},
        {0, true, 0, 100, true, 0},      {3, true, 40, 100, true, 0},    {0, false, 100, 100, true, 100},
        {2, false, 5, 100, false, 5},
    };
    for (const Case& c : cases) {
        const int32_t step = ScrollKeyStep(c.shift, 1, 10);
        EXPECT_EQ(ScrollKeyValue(c.toStart, c.value, c.max, step, c.enabled), c.expect)
            << "shift " << c.shift << " from " << c.value;
    }
    EXPECT_EQ(ScrollCentre(7, 11), 12);
    EXPECT_EQ(ScrollCentre(32767, 200), 32767);   // kept in range
}

TEST(PatternWindowRules, WheelCommandRateLimitAnchorAndFollow) {
    // Toward the user (lines > 0) zooms out; bit 128 swaps.
    EXPECT_EQ(WheelZoomCommand(3, 0), 497);
    EXPECT_EQ(WheelZoomCommand(-3, 0), 496);
    EXPECT_EQ(WheelZoomCommand(3, 128 | 3), 496);
    EXPECT_EQ(WheelZoomCommand(-3, 128), 497);
    // Embroidery windows: one step in 25 ms; others never wait; a clock that
    // went back never blocks.
    EXPECT_TRUE(WheelRateLimited(1, 10.010, 10.0));
    EXPECT_FALSE(WheelRateLimited(0, 10.010, 10.0));
    EXPECT_FALSE(WheelRateLimited(1, 10.030, 10.0));
    EXPECT_FALSE(WheelRateLimited(1, 5.0, 86399.99));

    // A canvas of 300 x 150 pixels (4500 x 2250 twips) showing 30 x 15 cells
    // from (10, 20): pixel (155, 77) lies over cell 25.5, 27.7.
    const WheelPoint p = WheelAnchor(155, 77, 15, 15, 4500, 2250, 10, 20, 30, 15);
    EXPECT_NEAR(p.Fx, 25.5, 1e-9);
    EXPECT_NEAR(p.Fy, 27.7, 1e-9);
    EXPECT_EQ(p.AnchorX, 26);
    EXPECT_EQ(p.AnchorY, 28);
    // The same cell after a zoom in (15 x 7 cells from (18, 24)) lies at the
    // pixel whose half rounds to even.
    int32_t px = 0, py = 0;
    ASSERT_TRUE(WheelFollowPixel(p.Fx, p.Fy, 15, 15, 4500, 2250, 18, 24, 15, 7, px, py));
    EXPECT_EQ(px, 150);   // 7.5 cells of 20 px
    EXPECT_EQ(py, 79);    // 3.7 cells of 21.43 px = 79.29
    EXPECT_FALSE(WheelFollowPixel(p.Fx, p.Fy, 15, 15, 4500, 2250, 0, 0, 0, 7, px, py));
    // The top row gives no anchor row: the pointer is not moved back.
    EXPECT_EQ(WheelAnchor(40, 2, 15, 15, 4500, 2250, 0, 0, 30, 15).AnchorY, 0);
    // A wide view of a large pattern stays in range.
    const WheelPoint big = WheelAnchor(2000000000, 2000000000, 15, 15, 15, 15, 32000, 32000, 32767, 32767);
    EXPECT_EQ(big.AnchorX, 32767);
    EXPECT_EQ(big.AnchorY, 32767);
    // The pointer is put back on the canvas, never beyond it.
    ASSERT_TRUE(WheelFollowPixel(1e12, -1e12, 15, 15, 1e9f, 1e9f, 0, 0, 1, 1, px, py));
    EXPECT_EQ(px, static_cast<int32_t>(1e9f / 15) - 1);
    EXPECT_EQ(py, 0);
    ASSERT_TRUE(WheelFollowPixel(40.0, 3.0, 15, 15, 4500, 2250, 18, 0, 15, 7, px, py));
    EXPECT_EQ(px, 299);
}

TEST(PatternWindowRules, ZoomButtonDiagonalHoverTextAndPointerFractions) {
    // Positions beyond the canvas (a drag that left it) are kept on it.
    const float cases[][3] = {{150, 300, 0.5f}, {-40, 300, 0.0f}, {9e9f, 300, 1.0f}, {10, 0, 0.0f}, {NAN, 300, 0.0f}};
    for (const auto& c : cases) EXPECT_EQ(CanvasFraction(c[0], c[1]), c[2]) << c[0] << " of " << c[1];
    EXPECT_EQ(ZoomButtonCommand(30, 15), 498);   // upper right half: in
    EXPECT_EQ(ZoomButtonCommand(15, 30), 499);
    EXPECT_EQ(ZoomButtonCommand(20, 20), 499);   // on the diagonal: out
    const auto width = [](const std::string& s) { return static_cast<float>(s.size() * 10); };
    EXPECT_EQ(HoverTextFit("Column 3", 100, 30, width), "Column 3");
    EXPECT_EQ(HoverTextFit("Column 3, row 4: DMC 310 Black", 100, 30, width), "Column ...");
    // At least one character stays.
    EXPECT_EQ(HoverTextFit("Wide text", 5, 30, width), "W...");
}

TEST(PatternWindowRules, DockingMinimumSizeAndSequenceStrip) {
    const EditorDock d = EditorDockLayout(9000, 6000, 2000);
    EXPECT_EQ(d.SldvLeft, 8760);
    EXPECT_EQ(d.SldvHeight, 5760);
    EXPECT_EQ(d.SldhTop, 5760);
    EXPECT_EQ(d.SldhWidth, 8760);
    EXPECT_EQ(d.CutLeft, 8760);
    EXPECT_EQ(d.CutTop, 5760);
    EXPECT_EQ(d.InfoRight, 7500);
    EXPECT_EQ(d.PColLeft, 8310);
    EXPECT_EQ(d.PInfLeft, 8310 - 2000 - 150);
    EXPECT_EQ(EditorMinimumSize(false).Width, 3300);
    EXPECT_EQ(EditorMinimumSize(true).Width, 5580);
    EXPECT_EQ(EditorMinimumSize(true).Height, 3300);
    // Room for 4 rows: (h - 330 - 240 - 255) / 900 = 4.
    const float h = 4 * 900 + 330 + 240 + 255;
    const SequenceStripGeometry ten = SequenceStripLayout(h, 330, 240, 10);
    EXPECT_EQ(ten.Rows, 4);
    EXPECT_EQ(ten.FrameHeight, 3675);
    EXPECT_EQ(ten.SliderMax, 7);
    EXPECT_TRUE(ten.SliderEnabled);
    const SequenceStripGeometry three = SequenceStripLayout(h, 330, 240, 3);
    EXPECT_EQ(three.FrameHeight, 3675);
    EXPECT_FALSE(three.SliderEnabled);
}

TEST(PatternWindowRules, MarkerDragRecoveryNameAndPeriods) {
    EXPECT_EQ(MarkerDragPosition(0, -500, 3000), 15);
    EXPECT_EQ(MarkerDragPosition(2900, 400, 3000), 2970);
    EXPECT_EQ(MarkerDragPosition(1000.7f, 40, 3000), 1025);
    EXPECT_EQ(MarkerDragPosition(0, 0, 20), 15);   // crossed bounds: the lower wins
    EXPECT_EQ(RecoverFileName("/r", 2026, 3, 7, 9, 5, 4, 12), "/r/20260307-090504-12.kxbpt");
    struct Case {
        int32_t period;
        double now, last;
        bool tools;
        int32_t flags;
        bool due;
    };
    const Case cases[] = {{90, 100, 9, false, 0x80, true},   {90, 100, 11, false, 0x80, false},
                          {0, 1000, 0, false, 0x80, false},   {90, 100, 0, false, 0, false},
                          {90, 100, 0, true, 0x80, false}};
    for (const Case& c : cases) EXPECT_EQ(RecoveryDue(c.period, c.now, c.last, c.tools, c.flags), c.due);
    EXPECT_TRUE(ReminderDue(300, 400, 100, 0x80));
    EXPECT_FALSE(ReminderDue(0, 4000, 100, 0x80));
    EXPECT_FALSE(ReminderDue(300, 400, 100, 0));
}

TEST(PatternWindowRules, ButtonStatesByFamilyClipboardAndQuilting) {
    EditorTickFacts cross;
    cross.ClipboardObject = true;
    cross.UpdateFlags = 0x40;
    const EditorButtonStates c = EditorButtonStatesOf(cross);
    EXPECT_TRUE(c.Zps0 && c.Zps1 && c.Zsy && c.Zun && c.Bis && c.Zfv);
    EXPECT_FALSE(c.His || c.Eed || c.Seq);
    EXPECT_EQ(c.PasteBits, 3);

    EditorTickFacts emb = cross;
    emb.Family = 1;
    emb.ClipboardFamily = 1;
    const EditorButtonStates e = EditorButtonStatesOf(emb);
    EXPECT_TRUE(e.His && e.Eed && e.Seq);
    EXPECT_FALSE(e.Zsy || e.Zps0 || e.Zps1);

    // Quilting: undo follows the path editor; copied points allow pasting.
    EditorTickFacts q;
    q.QuiltMode = true;
    q.QuiltClipCount = 4;
    q.QuiltHasUndo = true;
    const EditorButtonStates s = EditorButtonStatesOf(q);
    EXPECT_TRUE(s.Zps0 && s.Zun);
    EXPECT_FALSE(s.Zps1 || s.Bis);
    // Busy: nothing that edits.
    EditorTickFacts busy = cross;
    busy.Working = true;
    const EditorButtonStates b = EditorButtonStatesOf(busy);
    EXPECT_FALSE(b.Zun || b.Zin || b.Zps0 || b.Bis);
    // A full view open disables its button.
    cross.UpdateFlags |= 0x20;
    EXPECT_FALSE(EditorButtonStatesOf(cross).Zfv);
}

// ---------------------------------------------------------------------------
// The window, opened through the File menu

class PatternWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {FolderTemp, FolderProgram, FolderRecover, CfgFolderIN};
        FolderTemp = dir_.file("temp");
        FolderProgram = dir_.file("program");
        FolderRecover = dir_.file("recover");
        for (const auto& f : {FolderTemp, FolderProgram, FolderRecover, dir_.file("work")})
            QDir().mkpath(QString::fromStdString(f));
        CfgFolderIN = dir_.file("work");
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        FolderAppData = dir_.path();
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        CfgShwHKeys = 0;
        LangLoad();
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        RecentList.fill({});
        CfgMkBackup = 0;
        CfgEncrypt = 0;
        CfgTinyGUI = 0;
        CfgFromZip = 0;
        CfgStandPal = 0;
        CfgBehavior = 0;
        CfgAuSv2Rec = 90;
        SaveMinimumMs = 0;
        ShuttingDown = 0;
        ConfigFile.clear();
        PendingOpenPath.clear();
        clock_ = 1000.0;
        EditorClockLink = [this] { return clock_; };
        WindowKeepSize = true;   // the window keeps the test's size
        PatternWindowInstall();
    }
    void TearDown() override {
        for (int16_t s = 1; s <= kWindowSlotMax; ++s)
            if (UI_Editor* f = EditorOfSlot(s)) {
                WindowFlagsClear(s, 0x80);
                f->CloseFromProgram();
            }
        QCoreApplication::processEvents();
        FileCloseAll();
        EditorClockLink = nullptr;
        WindowKeepSize = false;
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        RecentList.fill({});
        FolderTemp = saved_[0];
        FolderProgram = saved_[1];
        FolderRecover = saved_[2];
        CfgFolderIN = saved_[3];
        CfgMkBackup = -1;
        CfgBehavior = 303;
        SaveMinimumMs = 200;
    }

    // A w x h pattern of four pens saved as a pattern file (the program's
    // own save), then the tables emptied as at start.
    std::string MakePatternFile(const std::string& name, int16_t w = 40, int16_t h = 30) {
        PatternReset(false);
        PatWidth = w;
        PatHeight = h;
        PatternReset(true);
        PatTitle = "Meadow";
        PenCount = 4;
        for (int16_t i = 1; i <= 4; ++i) {
            PalEnt& p = Pens[static_cast<size_t>(i)];
            p.MakerCode[1] = "DMC";
            p.FlossNo[1] = std::to_string(300 + i);
            p.FlossName[1] = "Colour " + std::to_string(i);
            p.Colors[0] = p.Colors[1] = Color(static_cast<uint32_t>(0x2040C0 * i) & 0xFFFFFF);
            p.Strands[1] = 2;
        }
        std::vector<CellRecord> records{CellRecord{}};
        for (int16_t i = 1; i <= 4; ++i) records.push_back(CellRecord{i, i, i, i, 0});
        CellRecords = std::move(records);
        for (int32_t y = 1; y <= h; ++y)
            for (int32_t x = 1; x <= w; ++x) CellGrid(x, y) = static_cast<int16_t>(1 + (x / 5 + y / 5) % 4);
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        const std::string path = dir_.file("work/" + name);
        SavePath = path;
        EXPECT_TRUE(PatternSaveAs(slot, false, true)) << SaveFailReason;
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        return path;
    }

    UI_Editor* Open(const std::string& path) {
        PendingOpenPath = path;
        FileMenuClick(kFileOpen);
        EXPECT_EQ(LastOpenOutcome, OpenOutcome::Opened) << LastOpenReason;
        UI_Editor* f = EditorOfSlot(CurrentWindow);
        if (f) {
            f->resize(900, 640);
            QCoreApplication::processEvents();
        }
        return f;
    }

    void Wheel(UI_Editor& f, int dy, QPoint at) {
        QWheelEvent e(QPointF(at), QPointF(f.Prv->mapToGlobal(at)), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.Prv, &e);
    }

    bool Have7z() const { return !FindProgram("7zz").empty(); }

    tmtest::TempDir dir_;
    tmtest::LangStateGuard langGuard_;
    std::vector<std::string> saved_;
    double clock_ = 0.0;
};

// Inside the main window the pattern windows are framed child windows of its
// area: titled with the pattern and its changed mark, active one at a time,
// cascaded and tiled by the Window menu and listed there, a maximised one
// joining its title to the main window's; the top strip with the tool
// palette and the colour strip is laid out as the first window opens; the
// canvas of the active window has the keys, and the arrows and Shift with
// the wheel scroll it.
TEST_F(PatternWindowTest, PatternWindowsAreFramedChildWindowsOfTheMainWindow) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    const std::string first = MakePatternFile("Meadow.kxpat", 120, 90);
    const std::string second = MakePatternFile("Orchard.kxpat", 120, 90);
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Threadmoor editor"));
    main.menuBar()->addMenu(QStringLiteral("File"));
    MainPanels* panels = MainPanelsCreate(&main);
    main.resize(1200, 800);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    WindowKeepSize = false;
    QMdiArea* area = panels->Area;
    ASSERT_NE(area, nullptr);
    // No pattern yet: the top strip is hidden (as the main timer keeps it).
    panels->UpPanel->hide();
    PanelsPlace();
    EXPECT_EQ(area->y(), 0);

    UI_Editor* a = Open(first);
    ASSERT_NE(a, nullptr);
    QMdiSubWindow* fa = a->SubFrame();
    ASSERT_NE(fa, nullptr);
    EXPECT_EQ(fa->mdiArea(), area);
    // The strips are there at once, and the window fills the room below them.
    EXPECT_FALSE(panels->UpPanel->isHidden());
    EXPECT_FALSE(panels->pPal->isHidden());
    EXPECT_FALSE(panels->cPal->isHidden());
    EXPECT_GE(area->y(), panels->UpPanel->height());
    EXPECT_EQ(fa->geometry(), QRect(QPoint(0, 0), area->viewport()->size()));
    EXPECT_TRUE(fa->windowTitle().contains(QStringLiteral("Meadow"))) << fa->windowTitle().toStdString();
    EXPECT_TRUE(fa->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    UI_Editor* b = Open(second);
    ASSERT_NE(b, nullptr);
    QMdiSubWindow* fb = b->SubFrame();
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(area->activeSubWindow(), fb);
    EXPECT_EQ(CurrentWindow, b->WinSlot);
    // Its own title.
    b->WinObject->ClassSetTitle("Orchard");
    WindowFlagsSet(b->WinSlot, 0x10, false);
    b->TimTick();
    b->TimTick();
    EXPECT_TRUE(fb->windowTitle().contains(QStringLiteral("Orchard"))) << fb->windowTitle().toStdString();

    // Activation through the area makes the window's pattern the live one.
    area->setActiveSubWindow(fa);
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentWindow, a->WinSlot);

    // The changed mark follows the pattern.
    WindowFlagsSet(a->WinSlot, 0x80, false);
    a->TimTick();
    a->TimTick();
    EXPECT_TRUE(fa->isWindowModified());
    WindowFlagsClear(a->WinSlot, 0x80);
    a->TimTick();
    a->TimTick();
    EXPECT_FALSE(fa->isWindowModified());

    // Cascade: each 24 pixels down and right of the one before; tile: side
    // by side without overlap, filling the area.
    WindowMenuClick(0);
    const QRect c0 = area->subWindowList(QMdiArea::CreationOrder)[0]->geometry();
    const QRect c1 = area->subWindowList(QMdiArea::CreationOrder)[1]->geometry();
    EXPECT_EQ(std::abs(c1.x() - c0.x()), 24);
    EXPECT_EQ(std::abs(c1.y() - c0.y()), 24);
    WindowMenuClick(1);
    const QRect t0 = fa->geometry(), t1 = fb->geometry();
    EXPECT_FALSE(t0.intersects(t1)) << t0.x() << "," << t0.width() << " " << t1.x() << "," << t1.width();
    EXPECT_EQ(t0.height(), area->viewport()->height());
    EXPECT_EQ(t0.width() + t1.width(), area->viewport()->width());

    // The Window menu lists both, the active one checked, a changed one
    // with its mark.
    WindowFlagsSet(b->WinSlot, 0x80, false);
    b->TimTick();
    b->TimTick();
    QMenu list;
    list.addAction(QStringLiteral("Cascade"));
    WindowListFill(&list);
    QStringList entries;
    std::vector<bool> checked;
    for (QAction* e : list.actions())
        if (!e->isSeparator() && e->text() != QStringLiteral("Cascade")) {
            entries << e->text();
            checked.push_back(e->isChecked());
        }
    ASSERT_EQ(entries.size(), 2) << entries.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(entries[0].contains(QStringLiteral("Meadow")));
    EXPECT_TRUE(entries[1].contains(QStringLiteral("Orchard")));
    EXPECT_FALSE(entries[0].contains(QLatin1Char('*'))) << entries[0].toStdString();
    EXPECT_TRUE(entries[1].contains(QLatin1Char('*'))) << entries[1].toStdString();
    EXPECT_FALSE(entries.join(QString()).contains(QStringLiteral("[*]")));
    EXPECT_EQ(checked, (std::vector<bool>{area->activeSubWindow() == fa, area->activeSubWindow() == fb}));
    EXPECT_EQ(area->activeSubWindow(), fa);
    WindowFlagsClear(b->WinSlot, 0x80);
    b->TimTick();
    b->TimTick();
    WindowListFill(&list);  // filled anew, not twice
    int listed = 0;
    for (QAction* e : list.actions()) listed += e->objectName().startsWith(QStringLiteral("WindowList")) ? 1 : 0;
    EXPECT_EQ(listed, 2);
    for (QAction* e : list.actions())
        if (e->text().contains(QStringLiteral("Orchard"))) e->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), fb);
    EXPECT_EQ(CurrentWindow, b->WinSlot);

    // Keys: the active canvas has the focus; the arrows scroll it, and so
    // does Shift with the wheel.
    b->Activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(b->focusWidget(), b->Prv);
    ASSERT_TRUE(b->Sldh->isEnabled());
    const int h0 = b->Sldh->value(), v0 = b->Sldv->value();
    QTest::keyClick(b->Prv, Qt::Key_Right);
    EXPECT_GT(b->Sldh->value(), h0);
    QTest::keyClick(b->Prv, Qt::Key_Down);
    EXPECT_GT(b->Sldv->value(), v0);
    const int h1 = b->Sldh->value();
    const QPoint at(b->Prv->width() / 2, b->Prv->height() / 2);
    QWheelEvent shiftWheel(QPointF(at), QPointF(b->Prv->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(b->Prv, &shiftWheel);
    EXPECT_GT(b->Sldh->value(), h1);

    // A maximised window joins its title to the main window's.
    fb->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.windowTitle().contains(QStringLiteral("Orchard"))) << main.windowTitle().toStdString();
    EXPECT_TRUE(main.windowTitle().startsWith(QStringLiteral("Threadmoor editor")));
    fb->showNormal();
    QCoreApplication::processEvents();

    // Closing one from its frame leaves the other active; the program's
    // close of the last one empties the area (nothing to save).
    WindowFlagsClear(b->WinSlot, 0x80);
    WindowFlagsClear(a->WinSlot, 0x80);
    fb->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(CurrentWindow, a->WinSlot);
    EXPECT_TRUE(a->CloseFromProgram());
    QCoreApplication::processEvents();
    EXPECT_TRUE(area->subWindowList().isEmpty());
    MainPanelsForget(panels);
    delete panels;
}

// Files handed over by second starts: the running program picks one request
// at a time, oldest first; a minimised main window comes back, the file opens
// in a framed window and the windows are tiled; the open folder is put back.
TEST_F(PatternWindowTest, HandedOverFilesOpenOldestFirstAndAreTiled) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    const std::string first = MakePatternFile("Meadow.kxpat", 60, 40);
    const std::string second = MakePatternFile("Orchard.kxpat", 60, 40);
    const std::string keptUser = FolderUser;
    QWidget* const keptMain = MainForm;
    FolderUser = dir_.file("user");
    QDir().mkpath(QString::fromStdString(FolderUser));
    ASSERT_TRUE(RequestFileAppend(FolderUser, first, 0));
    ASSERT_TRUE(RequestFileAppend(FolderUser, second, 0));
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("File"));
    MainPanels* panels = MainPanelsCreate(&main);
    main.resize(1200, 800);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    MainForm = &main;
    WindowKeepSize = false;
    QMdiArea* area = panels->Area;
    ASSERT_NE(area, nullptr);
    main.showMinimized();
    ASSERT_TRUE(main.isMinimized());
    const std::string folder = CfgFolderIN;
    CfgFolderIN = "/somewhere";

    EXPECT_EQ(RequestFilePickUp(), RequestPickUp::Opened);
    EXPECT_FALSE(main.isMinimized());
    QCoreApplication::processEvents();
    EXPECT_EQ(RequestFilePickUp(), RequestPickUp::Opened);
    QCoreApplication::processEvents();
    EXPECT_EQ(CfgFolderIN, "/somewhere");
    // The write-back added a line break after the last request: one empty
    // line is left, which the next pick-up removes without opening anything.
    const RequestPickUp third = RequestFilePickUp();
    EXPECT_TRUE(third == RequestPickUp::Dropped || third == RequestPickUp::None);
    EXPECT_EQ(RequestFilePickUp(), RequestPickUp::None);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(RequestFilePath())));

    const QList<QMdiSubWindow*> frames = area->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(frames.size(), 2);
    std::vector<std::string> files;
    for (QMdiSubWindow* f : frames)
        if (auto* e = qobject_cast<UI_Editor*>(f->widget())) files.push_back(WindowTable[e->WinSlot].FileName);
    EXPECT_EQ(files, (std::vector<std::string>{first, second}));
    // Tiled: side by side without overlap, filling the area.
    const QRect t0 = frames[0]->geometry(), t1 = frames[1]->geometry();
    EXPECT_FALSE(t0.intersects(t1)) << t0.x() << "," << t0.width() << " " << t1.x() << "," << t1.width();
    EXPECT_EQ(t0.width() + t1.width(), area->viewport()->width());
    EXPECT_EQ(t0.height(), area->viewport()->height());

    for (int16_t s = 1; s <= kWindowSlotMax; ++s)
        if (UI_Editor* f = EditorOfSlot(s)) {
            WindowFlagsClear(s, 0x80);
            f->CloseFromProgram();
        }
    QCoreApplication::processEvents();
    MainPanelsForget(panels);
    delete panels;
    MainForm = keptMain;
    FolderUser = keptUser;
    CfgFolderIN = folder;
}

// A request line that names nothing the editor opens (gone, a folder, a file
// of another kind) is dropped, one a pick-up; the last line needs no line
// break. The main timer picks up once a second and only while nothing is
// busy.
TEST_F(PatternWindowTest, HandedOverLinesThatNameNoPatternAreDroppedAndTheTickWaitsWhileBusy) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    const std::string a = MakePatternFile("Meadow.kxpat", 30, 20);
    const std::string keptUser = FolderUser;
    FolderUser = dir_.file("user");
    QDir().mkpath(QString::fromStdString(FolderUser));
    QDir().mkpath(QString::fromStdString(dir_.file("dir.kxpat")));
    tmtest::WriteFile(RequestFilePath(), dir_.file("gone.kxpat") + "\r\n" + dir_.file("dir.kxpat") +
                                             "\r\n/etc/passwd\r\n" + a);  // no final CR LF
    const auto windows = [] {
        std::vector<std::string> files;
        for (int16_t s = 1; s <= WindowSlotCount; ++s)
            if (EditorOfSlot(s)) files.push_back(WindowTable[s].FileName);
        return files;
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RequestFilePickUp(), RequestPickUp::Dropped) << i;
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(RequestFilePickUp(), RequestPickUp::Opened);
    EXPECT_EQ(windows(), (std::vector<std::string>{a}));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(RequestFilePath())));
    for (int16_t s = 1; s <= kWindowSlotMax; ++s)
        if (UI_Editor* f = EditorOfSlot(s)) f->CloseFromProgram();
    QCoreApplication::processEvents();
    ASSERT_TRUE(windows().empty());

    ASSERT_TRUE(RequestFileAppend(FolderUser, a, 0));
    TickPhase = 0;
    PanelSliding = FadeState = ShuttingDown = 0;
    UsageStart = 1e9;  // no usage store in this test
    BusyCounter = 1;   // a dialog is open: the request waits
    for (int i = 0; i < 20; ++i) MainTick(0);
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(RequestFilePath())));
    BusyCounter = 0;
    int picks = 0;
    for (int i = 0; i < 19; ++i) picks += MainTick(0).PickedUp ? 1 : 0;
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(windows(), (std::vector<std::string>{a}));
    UsageStart = 0;
    FolderUser = keptUser;
}

// The samples a new user opens from File > Open more > Sample pattern: each
// opens in a window with what it promises (cross stitch with back stitches,
// knots and beads; a knitting chart; a machine design), the pattern files
// decode with the independent reader, and the build put them beside the
// program.
TEST_F(PatternWindowTest, TheSamplePatternsOpenWithWhatTheyPromise) {
    const std::string samples = std::string(TM_SOURCE_DIR) + "/resources/Designs/";
    struct Case {
        const char* file;
        uint8_t craft;
        bool crosses, backStitches, knots, beads, machine;
    };
    const Case cases[] = {{"Strawberry.kxpat", 0, true, true, true, true, false},
                          {"Knitted heart.kxpat", 1, true, false, false, false, false},
                          {"Machine star.dst", 0, false, false, false, false, true}};
    for (const Case& c : cases) {
        const std::string path = samples + c.file;
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path))) << path;
        UI_Editor* f = Open(path);
        ASSERT_NE(f, nullptr) << c.file;
        EXPECT_EQ(WindowTable[f->WinSlot].CraftKind, c.craft) << c.file;
        bool cells = false;
        for (int32_t y = 1; y <= PatHeight && !cells; ++y)
            for (int32_t x = 1; x <= PatWidth && !cells; ++x) cells = CellGrid(x, y) != 0;
        EXPECT_EQ(cells, c.crosses) << c.file;
        EXPECT_EQ(BackStitchCount > 0, c.backStitches) << c.file;
        EXPECT_EQ(PointRecordCount > 0, c.knots) << c.file;
        EXPECT_EQ(BeadCount > 0, c.beads) << c.file;
        EXPECT_EQ(EmbStitchCount > 0, c.machine) << c.file;
        if (std::string(c.file).ends_with(".kxpat")) {
            EXPECT_FALSE(PatTitle.empty()) << c.file;
            std::string json;
            EXPECT_TRUE(tmtest::RunPython("kxpat_decode.py", {"decode", path}, &json)) << json;
        }
        WindowFlagsClear(f->WinSlot, 0x80);
        f->CloseFromProgram();
        QCoreApplication::processEvents();
        // Installed beside the program by the build.
        const QString installed =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../Designs/") + QString::fromUtf8(c.file);
        EXPECT_TRUE(QFileInfo::exists(installed)) << installed.toStdString();
    }
}

TEST_F(PatternWindowTest, OpeningAFileShowsItsPatternInAWindow) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    const std::string path = MakePatternFile("Meadow.kxpat");
    UI_Editor* f = Open(path);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle().toStdString().find("Meadow") != std::string::npos, true)
        << f->windowTitle().toStdString();
    const WindowSlot& w = WindowTable[f->WinSlot];
    EXPECT_EQ(w.Form.data(), f);
    EXPECT_EQ(CurrentWindow, f->WinSlot);
    EXPECT_GT(w.ViewCount[0], 0);
    EXPECT_GT(w.ViewCount[1], 0);
    // The canvas shows the pattern: its pixels carry the pens' colours.
    const QImage& img = f->Prv->Image();
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(img.width(), 20);
    std::set<QRgb> seen;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) seen.insert(img.pixel(x, y) & 0xFFFFFF);
    int pens = 0;
    for (int16_t i = 1; i <= 4; ++i) pens += seen.count(ColorToQRgb(Pens[static_cast<size_t>(i)].Colors[0]) & 0xFFFFFF) != 0;
    EXPECT_GE(pens, 2) << "distinct colours on the canvas: " << seen.size();
    // The scroll bars carry the part that is not shown.
    EXPECT_EQ(f->Sldh->isEnabled(), w.ViewCount[0] < 40);
}

// The view an opened window shows is the one a whole drawing gives, pixel
// for pixel, as it opens (a window of its own, and a framed window that
// fills the main window's area) and after a resize: on the canvas as it is
// painted and in the sparkles' saved background. The layout it opened with
// is the one a new layout at its size makes.
TEST_F(PatternWindowTest, AnOpenedWindowShowsTheViewAWholeDrawingGives) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    const auto differ = [](const QImage& a, const QImage& b) {
        const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
        if (x.size() != y.size()) return -1;
        int n = 0;
        for (int r = 0; r < x.height(); ++r)
            for (int c = 0; c < x.width(); ++c) n += (x.pixel(c, r) & 0xFFFFFF) != (y.pixel(c, r) & 0xFFFFFF);
        return n;
    };
    struct Case {
        int16_t behavior;   // 4: opened patterns show their symbols
        bool inArea;
        QSize then;
    };
    const std::string path = MakePatternFile("Whole.kxpat", 300, 200);
    QMdiArea area;
    area.resize(900, 640);
    area.show();
    for (const Case& c : {Case{0, false, QSize(700, 520)}, Case{4, false, QSize(1000, 700)}, Case{0, true, QSize(640, 480)},
                          Case{4, true, QSize(980, 720)}}) {
        SCOPED_TRACE(std::to_string(c.behavior) + (c.inArea ? " in the area" : " of its own"));
        CfgBehavior = c.behavior;
        UI_Editor* f = nullptr;
        if (c.inArea) {
            WindowKeepSize = false;
            EditorHost.Client = [&area] { return &area; };
            PendingOpenPath = path;
            FileMenuClick(kFileOpen);
            EditorHost.Client = nullptr;
            WindowKeepSize = true;
            ASSERT_EQ(LastOpenOutcome, OpenOutcome::Opened) << LastOpenReason;
            f = EditorOfSlot(CurrentWindow);
            ASSERT_NE(f, nullptr);
            ASSERT_NE(f->SubFrame(), nullptr);
            QCoreApplication::processEvents();
        } else {
            f = Open(path);
        }
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(WindowTable[f->WinSlot].ShowSymbols, c.behavior != 0 ? 1 : 0);
        const std::shared_ptr<c_Sparkle> sparkle = WindowSparkle(f->WinSlot);
        ASSERT_TRUE(sparkle && sparkle->BackBox);
        for (int step = 0; step < 2; ++step) {
            SCOPED_TRACE(step == 0 ? "as opened" : "resized");
            if (step == 1) {
                f->Frame()->resize(c.then);
                QCoreApplication::processEvents();
            }
            const QImage shown = f->Prv->Image().copy();
            ASSERT_GT(shown.width(), 100);
            // The canvas as its own painting shows it (the handles and
            // frames over it left out).
            QImage painted(f->Prv->size(), QImage::Format_RGB32);
            f->Prv->render(&painted, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            EXPECT_EQ(differ(painted, shown), 0) << "the painted canvas";
            EXPECT_EQ(differ(sparkle->BackBox->Image(), shown), 0) << "the sparkles' background";
            // A new layout at this size moves nothing.
            const std::vector<QRect> placed = {f->Prv->geometry(), f->PInf->geometry(), f->Sldh->geometry(),
                                               f->Sldv->geometry(), f->Zpc->geometry()};
            f->EditorResize();
            EXPECT_EQ((std::vector<QRect>{f->Prv->geometry(), f->PInf->geometry(), f->Sldh->geometry(),
                                          f->Sldv->geometry(), f->Zpc->geometry()}),
                      placed);
            EXPECT_EQ(differ(f->Prv->Image(), shown), 0) << "a new layout";
            // A whole drawing, nothing kept from before, over pixels that no
            // drawing of the pattern gives: one it left unwritten would show.
            CellSheetKeptRelease();
            f->Prv->ImageRef().fill(qRgb(255, 0, 255));
            DrawGrid(*f->WinObject, f->Prv, f->Prs, f->Sldh, f->Sldv, f->Dsp, f->Unl, 1);
            EXPECT_EQ(differ(f->Prv->Image(), shown), 0) << "a whole drawing";
        }
        WindowFlagsClear(f->WinSlot, 0x80);
        f->CloseFromProgram();
        QCoreApplication::processEvents();
    }
}

// A damaged or foreign file opened through the File menu into the main
// window's area is told by name with the reason that reading it gives,
// opens no window, not even a hidden frame, and leaves nothing behind; a
// sound file beside them opens.
TEST_F(PatternWindowTest, ADamagedOrForeignFileIsToldAsItsReadTellsIt) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    QMdiArea area;
    area.resize(700, 500);
    area.show();
    WindowKeepSize = false;
    EditorHost.Client = [&area] { return &area; };
    const std::string sound = MakePatternFile("Sound.kxpat", 60, 40);
    const std::string whole = ReadFile(sound);
    const auto file = [&](const std::string& name, const std::string& bytes) {
        const std::string path = dir_.file("work/" + name);
        tmtest::WriteFile(path, bytes);
        return path;
    };
    struct Case {
        std::string path;
        bool opens;
    };
    const std::vector<Case> cases = {
        {file("Cut.kxpat", whole.substr(0, whole.size() / 2)), false},
        {file("Short.kxpat", whole.substr(0, whole.size() - 12)), false},
        {file("Foreign.kxpat", whole.substr(0, 31) + std::string(800, 'x')), false},
        {file("Stranger.kxpat", std::string("PK\x03\x04") + std::string(400, 'z')), false},
        {sound, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string content;
        const bool readable = PatternContentRead(c.path, content);
        const std::string detail = CompressDetail;
        const auto used = [] {
            int n = 0;
            if (ObjectTable.Allocated())
                for (int16_t i = 1; i <= ObjectTableCount; ++i) n += ObjectTable[i].InUse != 0;
            return n;
        };
        const int objects = used();
        tmtest::ModalCloser closer;
        PendingOpenPath = c.path;
        FileMenuClick(kFileOpen);
        const std::string told = closer.text().toStdString();
        QCoreApplication::processEvents();
        if (c.opens) {
            EXPECT_EQ(LastOpenOutcome, OpenOutcome::Opened) << LastOpenReason;
            EXPECT_EQ(WindowCount(), 1);
            EXPECT_EQ(area.subWindowList().size(), 1);
            if (UI_Editor* f = EditorOfSlot(CurrentWindow)) {
                WindowFlagsClear(f->WinSlot, 0x80);
                f->CloseFromProgram();
                QCoreApplication::processEvents();
            }
            continue;
        }
        EXPECT_TRUE(area.subWindowList().isEmpty());
        EXPECT_EQ(LastOpenOutcome, OpenOutcome::Failed);
        EXPECT_NE(told.find(FilePart(1, c.path)), std::string::npos) << told;
        if (!readable) {
            // The archive's own words, as a read on the spot gives them.
            EXPECT_FALSE(detail.empty());
            EXPECT_NE(told.find(detail), std::string::npos) << told;
            EXPECT_NE(LastOpenReason.find(detail), std::string::npos) << LastOpenReason;
        }
        EXPECT_EQ(WindowCount(), 0);
        EXPECT_EQ(used(), objects);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderTemp + "/Content.tmp")));
    }
    EditorHost.Client = nullptr;
    WindowKeepSize = true;
}

// Looking at a pattern is not changing it: zooming by the wheel and the
// menu, fitting it, and scrolling by keys and bars leave the pattern
// unchanged, so closing asks nothing.
// The scroll bars are as thick as the style draws them, at the window's
// right and bottom edges, and the view never lies under them.
TEST_F(PatternWindowTest, ScrollBarsFollowTheStyle) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    const float saved = TwipsPerPixelX;
    TwipsPerPixelX = TwipsPerPixelY = 20.0f;   // a 72-dpi screen: 240 twips would be 12 pixels
    UI_Editor* f = Open(MakePatternFile("Bars.kxpat", 300, 300));
    ASSERT_NE(f, nullptr);
    const int extent = f->Sldv->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, f->Sldv);
    EXPECT_GE(f->Sldv->width(), extent);
    EXPECT_GE(f->Sldh->height(), extent);
    EXPECT_GE(f->Sldv->x() + f->Sldv->width(), f->width() - 1);
    EXPECT_LE(f->Prv->geometry().right(), f->Sldv->x());
    EXPECT_LE(f->Prv->geometry().bottom(), f->Sldh->y());
    WindowFlagsClear(f->WinSlot, 0x80);
    f->CloseFromProgram();
    TwipsPerPixelX = TwipsPerPixelY = saved;
}

TEST_F(PatternWindowTest, ZoomingAndScrollingLeaveThePatternUnchanged) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    UI_Editor* f = Open(MakePatternFile("Look.kxpat", 200, 150));
    ASSERT_NE(f, nullptr);
    const WindowSlot& w = WindowTable[f->WinSlot];
    ASSERT_EQ(w.UpdateFlags & 128, 0);
    const QPoint middle(f->Prv->width() / 2, f->Prv->height() / 2);
    for (int cmd : {498, 499, 550, 506}) f->WinObject->MenuClick(static_cast<int16_t>(cmd), std::string(), 0, 0.0f, 0.0f);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.UpdateFlags & 128, 0) << "menu zoom";
    for (int i = 0; i < 3; ++i) {
        f->WheelZoomTime = -1;
        Wheel(*f, 120, middle);
    }
    EXPECT_EQ(w.UpdateFlags & 128, 0) << "wheel";
    ASSERT_TRUE(f->Sldh->isEnabled());
    ASSERT_TRUE(f->Sldv->isEnabled());
    QTest::keyClick(f->Prv, Qt::Key_Right);
    QTest::keyClick(f->Prv, Qt::Key_Down);
    EXPECT_EQ(f->WinObject->UndoLastCode, 3998);
    f->Sldh->setValue(f->Sldh->value() + 3);
    f->Sldv->setValue(f->Sldv->value() + 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.UpdateFlags & 128, 0) << "scrolling";
    // The window's own timer serves what the view asked for.
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(30);
        EXPECT_EQ(w.UpdateFlags & 128, 0) << "timer " << i;
    }
    EXPECT_FALSE(f->isWindowModified());
    // Undoing the view steps leaves it unchanged too.
    f->WinObject->UndoLoad();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.UpdateFlags & 128, 0) << "undo";
    f->CloseFromProgram();
}

TEST_F(PatternWindowTest, WheelZoomsAboutThePointerAndKeysScroll) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    UI_Editor* f = Open(MakePatternFile("Wheel.kxpat", 200, 150));
    ASSERT_NE(f, nullptr);
    c_Object& o = *f->WinObject;
    const float start = o.Zoom;
    const WindowSlot& w = WindowTable[f->WinSlot];
    const int16_t colsBefore = w.ViewCount[0];
    const QPoint middle(f->Prv->width() / 2, f->Prv->height() / 2);
    // A turn away from the user zooms in about the cell under the pointer:
    // fewer cells shown, and that cell is the middle of the new view.
    const QPoint offCentre(f->Prv->width() * 3 / 4, f->Prv->height() * 3 / 4);
    const double cellX = w.ViewFirst[0] + double(offCentre.x()) / f->Prv->width() * w.ViewCount[0];
    const double cellY = w.ViewFirst[1] + double(offCentre.y()) / f->Prv->height() * w.ViewCount[1];
    Wheel(*f, 120, offCentre);
    EXPECT_GT(o.Zoom, start);
    EXPECT_LT(w.ViewCount[0], colsBefore);
    EXPECT_NEAR(w.ViewFirst[0] + w.ViewCount[0] / 2.0, cellX, 1.5);
    EXPECT_NEAR(w.ViewFirst[1] + w.ViewCount[1] / 2.0, cellY, 1.5);
    EXPECT_EQ(ZoomAnchorY, -1);   // taken by the view's layout
    const float zoomedIn = o.Zoom;
    // Toward the user zooms out again.
    f->WheelZoomTime = -1;
    Wheel(*f, -120, middle);
    EXPECT_EQ(o.Zoom, start);
    // With bit 128 of Behavior the directions swap.
    CfgBehavior = 128;
    Wheel(*f, -120, middle);
    EXPECT_EQ(o.Zoom, zoomedIn);
    CfgBehavior = 0;

    // Keys: Right scrolls one column, Ctrl+Shift+Right ten large steps,
    // stopping at the end; every change records its view position.
    QScrollBar* h = f->Sldh;
    ASSERT_TRUE(h->isEnabled());
    h->setValue(0);
    const int before = h->value();
    const int16_t centreBefore = w.ViewScroll[0];
    QTest::keyClick(f->Prv, Qt::Key_Right);
    EXPECT_EQ(h->value(), before + 1);
    EXPECT_EQ(w.ViewScroll[0], centreBefore + 1);
    EXPECT_EQ(o.UndoLastCode, 3998);
    QTest::keyClick(f->Prv, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_LT(before + 101, h->maximum());
    EXPECT_EQ(h->value(), before + 101);
    QTest::keyClick(f->Prv, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(h->value(), h->maximum());
    EXPECT_EQ(w.ViewFirst[0], h->maximum());
    // Left at 0 does nothing.
    h->setValue(0);
    const int32_t entries = o.UndoEntryCount;
    QTest::keyClick(f->Prv, Qt::Key_Left);
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(o.UndoEntryCount, entries);
    // A steps the look of the floating object's box round in three presses;
    // Ctrl+G switches the grid off and back to its default.
    const int16_t style = ObjectBoxStyle;
    QTest::keyClick(f->Prv, Qt::Key_A);
    EXPECT_NE(ObjectBoxStyle, style);
    QTest::keyClick(f->Prv, Qt::Key_A);
    QTest::keyClick(f->Prv, Qt::Key_A);
    EXPECT_EQ(ObjectBoxStyle, style);
    const int16_t grid = CfgDispGrdC;
    CfgDfltGrdC = 3;
    CfgDispGrdC = 3;
    QTest::keyClick(f->Prv, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(CfgDispGrdC, 0);
    QTest::keyClick(f->Prv, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(CfgDispGrdC, 3);
    CfgDispGrdC = grid;
    // A wheel turn in a busy window is dropped.
    BusyMode = -1;
    const float z = o.Zoom;
    Wheel(*f, 120, middle);
    EXPECT_EQ(o.Zoom, z);
    BusyMode = 0;
}

TEST_F(PatternWindowTest, CanvasPassesPressesDragsAndReleasesOnAsFractions) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    UI_Editor* f = Open(MakePatternFile("Mouse.kxpat"));
    ASSERT_NE(f, nullptr);
    std::vector<std::string> calls;
    const auto text = [](const char* what, int16_t slot, int16_t b, float fx, float fy, int16_t s) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s %d %d %.2f %.2f %d", what, slot, b, fx, fy, s);
        return std::string(buf);
    };
    CanvasMouseDownLink = [&](int16_t slot, int16_t b, float fx, float fy, int16_t s) {
        calls.push_back(text("down", slot, b, fx, fy, s));
    };
    CanvasMouseMoveLink = [&](int16_t slot, float fx, float fy, int16_t s) {
        calls.push_back(text("move", slot, 0, fx, fy, s));
    };
    CanvasMouseUpLink = [&](int16_t slot, int16_t b, float fx, float fy, int16_t s) {
        calls.push_back(text("up", slot, b, fx, fy, s));
    };
    const float w = f->Prv->Width(), h = f->Prv->Height();
    const int16_t slot = f->WinSlot;
    f->CanvasMouseDown(4, 0, w / 2, h / 2);             // the middle button reaches nothing
    f->CanvasMouseDown(1, 1, w / 4, h / 2);
    f->CanvasMouseMove(1, 1, -300, h * 3);              // a drag beyond the canvas repeats the press, kept on it
    f->CanvasMouseUp(1, 1, w, h / 4);
    f->CanvasMouseMove(0, 2, w / 2, h / 2);              // a move without a button
    const std::string s = std::to_string(slot);
    const std::vector<std::string> expected = {
        "down " + s + " 1 0.25 0.50 1", "down " + s + " 1 0.00 1.00 1", "up " + s + " 1 1.00 0.25 1",
        "move " + s + " 0 0.50 0.50 2"};
    EXPECT_EQ(calls, expected);
    // The hover text names the cell under the pointer.
    EXPECT_NE(f->PInf->text().indexOf(QStringLiteral("Column")), -1) << f->PInf->text().toStdString();
    // The simple interface passes no presses.
    calls.clear();
    CfgTinyGUI = -1;
    f->CanvasMouseDown(1, 0, w / 2, h / 2);
    CfgTinyGUI = 0;
    EXPECT_TRUE(calls.empty());
    // A press whose release goes to another window ends its gesture once;
    // the late release passes nothing on.
    int cancels = 0;
    CanvasMouseCancelLink = [&](int16_t s2) { cancels += s2 == slot ? 1 : 100; };
    f->CanvasMouseDown(1, 0, w / 2, h / 2);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(f->Prv, &out);
    QApplication::sendEvent(f->Prv, &out);
    EXPECT_EQ(cancels, 1);
    calls.clear();
    f->CanvasMouseUp(1, 0, w / 2, h / 2);
    EXPECT_TRUE(calls.empty());
    CanvasMouseCancelLink = nullptr;
    CanvasMouseDownLink = nullptr;
    CanvasMouseMoveLink = nullptr;
    CanvasMouseUpLink = nullptr;
}

TEST_F(PatternWindowTest, ClicksOnTheCanvasStitchAndOneUndoTakesTheGestureBack) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    UI_Editor* f = Open(MakePatternFile("Stitch.kxpat"));
    ASSERT_NE(f, nullptr);
    const int16_t slot = f->WinSlot;
    auto doc = ObjectOfWindowIfAny(slot);
    ASSERT_NE(doc, nullptr);
    const auto content = [&] {
        const std::string file = dir_.file("content.bin");
        doc->ClassContentSave(file, 0, 0);
        return tmtest::ReadFile(file);
    };
    WindowTable[slot].Tool = 1;  // full crosses
    WindowTable[slot].CurPen = 4;
    const std::string before = content();
    // A drag along the canvas with the real mouse, press to release.
    const QPoint a(f->Prv->width() / 4, f->Prv->height() / 3), b(f->Prv->width() / 2, f->Prv->height() / 3);
    QTest::mousePress(f->Prv, Qt::LeftButton, Qt::NoModifier, a);
    QMouseEvent drag(QEvent::MouseMove, QPointF(b), QPointF(f->Prv->mapToGlobal(b)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(f->Prv, &drag);
    QTest::mouseRelease(f->Prv, Qt::LeftButton, Qt::NoModifier, b);
    const std::string after = content();
    EXPECT_NE(after, before);
    doc->UndoLoad(0);
    EXPECT_EQ(content(), before);
}

TEST_F(PatternWindowTest, ZoomButtonRulersAndMarkerHandles) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    UI_Editor* f = Open(MakePatternFile("Rulers.kxpat", 120, 90));
    ASSERT_NE(f, nullptr);
    c_Object& o = *f->WinObject;
    // The zoom button: above its diagonal in, on it out.
    const float z = o.Zoom;
    f->ZpcMouseDown(1, 0, 200, 100);
    EXPECT_GT(o.Zoom, z);
    f->ZpcMouseDown(1, 0, 150, 150);
    EXPECT_EQ(o.Zoom, z);
    // Its hover text: Ctrl adds the canvas size in pixels.
    f->ZpcMouseMove(2, 200, 100);
    const std::string tip = f->WinTips->ToolText(f->Zpc);
    EXPECT_NE(tip.find(LangText(0x4003)), std::string::npos) << tip;
    EXPECT_NE(tip.find(" pixels"), std::string::npos) << tip;
    f->ZpcMouseMove(3, 100, 200);
    EXPECT_EQ(f->WinTips->ToolText(f->Zpc).find(" pixels"), std::string::npos);

    // A left click on a ruler adds a marker of its direction there.
    CfgDspRuler = 3;
    const WindowSlot& w = WindowTable[f->WinSlot];
    f->RulerMouseDown(0, 1, 1000, 10);
    f->RulerMouseDown(1, 1, 10, 1000);
    std::vector<const Marker*> made;
    for (const Marker& m : o.Markers)
        if (m.Kind != 0) made.push_back(&m);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Kind, 2);
    EXPECT_NEAR(made[0]->Position, 1000.0f / o.ZoomX[0] + w.ViewFirst[0], 0.5f);
    EXPECT_EQ(made[1]->Kind, 1);
    EXPECT_NEAR(made[1]->Position, 1000.0f / o.ZoomY[0] + w.ViewFirst[1], 0.5f);
    EXPECT_NE(w.UpdateFlags & 0x80, 0);   // the markers are part of the pattern
    // Dragging the column marker's handle far left stops at 15 twips.
    const int k = static_cast<int>(made[0] - o.Markers.data());
    f->MrkTriMouseMove(k, 1, -100000, 0);
    EXPECT_NEAR(made[0]->Position, 15.0f / o.ZoomX[0] + w.ViewFirst[0], 0.5f);
    EXPECT_EQ(f->WinTips->ToolText(f->MrkTri[static_cast<size_t>(k)]), "");
    f->MrkTriMouseMove(k, 0, 0, 0);
    EXPECT_NE(f->WinTips->ToolText(f->MrkTri[static_cast<size_t>(k)]).find(LangText(0x102D)), std::string::npos);
}

TEST_F(PatternWindowTest, TimerServesTheWindowsRequests) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    UI_Editor* f = Open(MakePatternFile("Timer.kxpat"));
    ASSERT_NE(f, nullptr);
    const int16_t slot = f->WinSlot;
    WindowSlot& w = WindowTable[slot];
    std::vector<std::string> opened;
    EditorDialogLink = [&](UI_Editor& form, const std::string& button) {
        EXPECT_EQ(&form, f);
        opened.push_back(button + (form.RelayedClick ? " relayed" : ""));
        return true;
    };
    const auto fullTick = [&] {
        f->TimTick();
        f->TimTick();
    };
    // Menu commands press the window's buttons: relayed ones leave the pointer.
    // The property button opens the new-pattern dialog itself (closed as it
    // comes).
    tmtest::ModalCloser closer;
    WindowFlagsSet(slot, 0x80000 | 0x100000 | 0x40000 | 0x20000, false);
    fullTick();
    const std::vector<std::string> expected = {"Zfv", "Zup relayed", "Zin relayed"};
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(closer.seen().size(), 1u);
    EXPECT_FALSE(f->RelayedClick);
    EXPECT_EQ(w.UpdateFlags & (0x80000 | 0x100000 | 0x40000 | 0x20000), 0);
    // A caption request waits while a full view is open.
    WindowFlagsSet(slot, 0x10 | 0x20, false);
    fullTick();
    EXPECT_NE(w.UpdateFlags & 0x10, 0);
    WindowFlagsClear(slot, 0x20);
    fullTick();
    EXPECT_EQ(w.UpdateFlags & 0x10, 0);
    EXPECT_NE(f->windowTitle().indexOf(QStringLiteral("Meadow")), -1);
    // The save reminder: only with changes and after its period.
    CfgAutoSave = 300;
    w.SaveTime = WindowClock() - 400.0f;
    fullTick();
    EXPECT_EQ(w.UpdateFlags & 0x400, 0);
    WindowFlagsSet(slot, 0x80, false);
    fullTick();
    EXPECT_NE(w.UpdateFlags & 0x400, 0);
    CfgAutoSave = 0;
    WindowFlagsClear(slot, 0x400);
    fullTick();
    EXPECT_EQ(w.UpdateFlags & 0x400, 0);
    // A view moved from outside is drawn again.
    WindowFlagsSet(slot, 0x100, false);
    fullTick();
    EXPECT_EQ(w.UpdateFlags & 0x100, 0);
    // The button states: undo after an undo entry, the corner button always.
    WindowFlagsSet(slot, 0x40, false);
    fullTick();
    EXPECT_TRUE(f->Zun->isEnabled());
    EXPECT_TRUE(f->Cut->isEnabled());
    EXPECT_FALSE(f->His->isEnabled());   // a cross-stitch pattern
    EditorDialogLink = nullptr;
    WindowFlagsClear(slot, 0x80);
}

TEST_F(PatternWindowTest, ClosingAChangedWindowAsksAndCancelKeepsIt) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    UI_Editor* f = Open(MakePatternFile("Close.kxpat"));
    ASSERT_NE(f, nullptr);
    const int16_t slot = f->WinSlot;
    QPointer<UI_Editor> form(f);
    WindowFlagsSet(slot, 0x80, false);
    int asked = 0;
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& d) {
            ++asked;
            EXPECT_TRUE(d.Btn[2]->isVisible());   // the user's own close: three answers
            d.Btn[2]->click();                     // Cancel
        });
        EXPECT_FALSE(f->close());
    }
    EXPECT_EQ(asked, 1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(WindowTable[slot].InUse, 0);
    EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
    EXPECT_TRUE(form->Tim.isActive());
    // Exit asks with two answers; a save cancelled in its dialog keeps the
    // window and stops the exit.
    SaveDialogLink = [](const SaveDialogRequest&) { return std::string(); };
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& d) {
            ++asked;
            EXPECT_FALSE(d.Btn[2]->isVisible());
            d.Btn[1]->click();   // save
        });
        EXPECT_FALSE(ExitRun());
    }
    SaveDialogLink = nullptr;
    EXPECT_EQ(asked, 2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form);
    EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
    ShuttingDown = 0;
    // Refusing to save closes the window and frees its slot and objects.
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& d) {
            ++asked;
            EXPECT_FALSE(d.Btn[2]->isVisible());
            d.Btn[0]->click();   // do not save
        });
        EXPECT_TRUE(ExitRun());
    }
    EXPECT_EQ(asked, 3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form);
    EXPECT_EQ(WindowCount(), 0);
    ShuttingDown = 0;
}

// Ctrl+S that the File menu's Save did not take (its item still off, the
// menu state not yet caught up with the change) saves a pattern that has a
// file into that file, without asking; one without a file goes to Save as.
TEST_F(PatternWindowTest, CtrlSSavesIntoTheFileEvenBeforeTheMenuCatchesUp) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    const std::string path = MakePatternFile("Keys.kxpat");
    UI_Editor* f = Open(path);
    ASSERT_NE(f, nullptr);
    const int16_t slot = f->WinSlot;
    ASSERT_FALSE(MenuIsEnabled("m_FileOp", 6));
    int asked = 0;
    SaveDialogLink = [&](const SaveDialogRequest&) {
        ++asked;
        return std::string();
    };
    QFile::remove(QString::fromStdString(path));
    WindowFlagsSet(slot, 0x80, false);
    QTest::keyClick(f->Prv, Qt::Key_S, Qt::ControlModifier);
    SaveJobsWait(slot);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    EXPECT_EQ(WindowTable[slot].UpdateFlags & 0x80, 0);
    // Without a file: the save dialog asks (and its cancel keeps the change).
    WindowTable[slot].FileName.clear();
    WindowFlagsSet(slot, 0x80, false);
    QTest::keyClick(f->Prv, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
    // Unchanged: nothing to save, nothing asked.
    WindowFlagsClear(slot, 0x80);
    QTest::keyClick(f->Prv, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    SaveDialogLink = nullptr;
}

TEST_F(PatternWindowTest, RecoveryCopyIsAWholeFileBesideAndGoesAtClose) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    UI_Editor* f = Open(MakePatternFile("Recover.kxpat"));
    ASSERT_NE(f, nullptr);
    const int16_t slot = f->WinSlot;
    const std::string recover = f->RecoverPath;
    EXPECT_EQ(recover.rfind(FolderRecover + "/", 0), 0u) << recover;
    // Unchanged: no copy however long it waits.
    clock_ += 1000;
    f->TimTick();
    f->TimTick();
    EXPECT_FALSE(std::filesystem::exists(recover));
    // Changed and the period passed: one whole copy, the window still changed
    // and still its own file's.
    WindowFlagsSet(slot, 0x80, false);
    const std::string own = WindowTable[slot].FileName;
    f->TimTick();
    f->TimTick();
    ASSERT_TRUE(std::filesystem::exists(recover));
    EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
    EXPECT_EQ(WindowTable[slot].FileName, own);
    EXPECT_EQ(f->windowTitle().toStdString().find("A U T O"), std::string::npos);
    // Nothing but the copy in the recovery folder (the work file was renamed).
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(FolderRecover)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    // The copy is a whole pattern file: the independent decoder reads it.
    const std::string data = ReadFile(recover);
    ASSERT_GE(data.size(), 31u);
    EXPECT_EQ(data.substr(0, 17), "Threadmoor editor");
    const std::string archive = dir_.file("check.7z");
    tmtest::WriteFile(archive, data.substr(31));
    const std::string out = dir_.file("unpacked");
    std::string log;
    ASSERT_TRUE(ProcessRun("7zz", {"x", "-y", "-o" + out, archive}, {}, 60000, &log).ok()) << log;
    std::string json;
    ASSERT_TRUE(tmtest::RunPython("kxpat_decode.py", {"decode", out + "/Content.tmp"}, &json)) << json;
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object()["Body"].toObject();
    EXPECT_EQ(body["Width"].toInt(), 40);
    EXPECT_EQ(body["Height"].toInt(), 30);
    EXPECT_EQ(body["PenCount"].toInt(), 4);
    // The next copy waits a whole period.
    std::filesystem::remove(recover);
    clock_ += 10;
    f->TimTick();
    f->TimTick();
    EXPECT_FALSE(std::filesystem::exists(recover));
    clock_ += 90;
    f->TimTick();
    f->TimTick();
    EXPECT_TRUE(std::filesystem::exists(recover));
    // A clean close removes it.
    WindowFlagsClear(slot, 0x80);
    EXPECT_TRUE(f->CloseFromProgram());
    EXPECT_FALSE(std::filesystem::exists(recover));
    // An unchanged window closes without a question and frees its slot.
    EXPECT_EQ(WindowCount(), 0);
}

} // namespace

namespace {

// The built editor under a real X server: started with a pattern file, its
// pattern window is shown (screenshot build/shots/pattern_window.png),
// zoomed by two wheel turns and closed with its close box.
TEST_F(PatternWindowTest, UnderXTheWindowShowsZoomsAndCloses) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    const std::string path = MakePatternFile("Meadow.kxpat", 120, 90);
    // The window's caption, as the editor will show it.
    std::string title;
    {
        UI_Editor* f = Open(path);
        ASSERT_NE(f, nullptr);
        // The title as the window system shows it (without the changed mark).
        title = QStringToAnsi(f->windowTitle().remove(QStringLiteral("[*]")));
        f->CloseFromProgram();
    }
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_pattern_window.py", "show", program.toStdString(), path,
         (build + QStringLiteral("/shots")).toStdString(), title},
        {}, 240000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool or xwd is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}

} // namespace

namespace tme {
namespace {

TEST(WindowMenu, PlacesOfCascadeAndTiles) {
    const WindowPlace area{0, 40, 900, 600};
    // Side by side: three equal columns, the last takes the rest.
    EXPECT_EQ(WindowArrangePlaces(1, area, 3),
              (std::vector<WindowPlace>{{0, 40, 300, 600}, {300, 40, 300, 600}, {600, 40, 300, 600}}));
    EXPECT_EQ(WindowArrangePlaces(3, area, 2), WindowArrangePlaces(1, area, 2));
    const auto rows = WindowArrangePlaces(2, {0, 0, 800, 601}, 2);
    EXPECT_EQ(rows, (std::vector<WindowPlace>{{0, 0, 800, 300}, {0, 300, 800, 301}}));
    // Cascade: steps of 24 pixels, two thirds of the area, back to the
    // corner before a window would leave it.
    const auto cascade = WindowArrangePlaces(0, {0, 0, 300, 300}, 6);
    ASSERT_EQ(cascade.size(), 6u);
    EXPECT_EQ(cascade[0], (WindowPlace{0, 0, 200, 200}));
    EXPECT_EQ(cascade[1], (WindowPlace{24, 24, 200, 200}));
    for (const WindowPlace& p : cascade) {
        EXPECT_LE(p.X + p.W, 300);
        EXPECT_LE(p.Y + p.H, 300);
    }
    EXPECT_TRUE(WindowArrangePlaces(1, area, 0).empty());
    EXPECT_TRUE(WindowArrangePlaces(7, area, 2).empty());
    // More windows than pixels still gives every window a place.
    for (const WindowPlace& p : WindowArrangePlaces(1, {0, 0, 3, 10}, 5)) EXPECT_GE(p.W, 1);
}

} // namespace
} // namespace tme

namespace {

// The recovery copy survives a crash: under a real X server a changed
// pattern gets its copy after the 90-second period, the editor is killed,
// and the copy is a whole pattern file with the change.
TEST_F(PatternWindowTest, UnderXTheRecoveryCopySurvivesAKill) {
    if (!Have7z()) GTEST_SKIP() << "7zz is not installed";
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    const std::string path = MakePatternFile("Crash.kxpat", 60, 40);
    std::string title;
    {
        UI_Editor* f = Open(path);
        ASSERT_NE(f, nullptr);
        // The title as the window system shows it (without the changed mark).
        title = QStringToAnsi(f->windowTitle().remove(QStringLiteral("[*]")));
        f->CloseFromProgram();
    }
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3", {std::string(TM_TEST_TOOLS) + "/xvfb_pattern_window.py", "crash", program.toStdString(), path, title},
        {}, 300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool or xwd is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}

} // namespace
