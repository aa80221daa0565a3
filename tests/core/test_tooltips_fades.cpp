// The tooltip helper (its settings and its tip window driven by hover
// events), the hint balloon (placement, growth, time-out on the monotonic
// clock, clicks) and the window fades.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "TestSupport.h"
#include "core/UI_Tooltip.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_ToolTip.h"
#include "core/c_WinTrans.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"

using namespace tme;

namespace {

void Hover(QWidget* w) {
    QEnterEvent enter(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(w, &enter);
}

void Leave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
}

void EventsFlush() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// ---------------------------------------------------------------------------
// Tooltip helper

TEST(ToolTip, NothingHappensWithoutATipWindow) {
    c_ToolTip tips;
    QPushButton b;
    EXPECT_EQ(tips.hWnd(), nullptr);
    EXPECT_FALSE(tips.AddTool(&b, "text"));
    EXPECT_FALSE(tips.RemoveTool(&b));
    EXPECT_EQ(tips.ToolCount(), 0);
    EXPECT_EQ(tips.ToolText(&b), "");
    EXPECT_EQ(tips.MaxTipWidth(), 0);
    EXPECT_EQ(tips.DelayTime(kTipDelayInitial), 0);
    tips.SetMargin(0, 5);
    EXPECT_EQ(tips.Margin(0), 0);
}

TEST(ToolTip, ToolsAndTheirTexts) {
    QWidget form;
    QPushButton a(&form), b(&form);
    c_ToolTip tips;
    ASSERT_TRUE(tips.Create(&form));
    QWidget* first = tips.hWnd();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(tips.Create(&form));
    EXPECT_EQ(tips.hWnd(), first);  // a second Create keeps the window
    EXPECT_EQ(tips.ToolTipHandle(), first);

    EXPECT_TRUE(tips.AddTool(&a, "short"));
    EXPECT_FALSE(tips.AddTool(&a, "again"));  // registered once
    EXPECT_EQ(tips.ToolCount(), 1);
    EXPECT_EQ(tips.ToolText(&a), "short");
    EXPECT_EQ(tips.LongestText(), 6);
    EXPECT_TRUE(tips.AddTool(&b, ""));
    EXPECT_EQ(tips.ToolCount(), 2);
    EXPECT_EQ(tips.ToolText(&b), "");

    const std::string longer = "a much longer text, with \xE9 and more";
    tips.SetToolText(&b, longer);
    EXPECT_EQ(tips.LongestText(), static_cast<int32_t>(longer.size()) + 1);
    EXPECT_EQ(tips.ToolText(&b), longer);  // read back whole
    QPushButton stranger;
    tips.SetToolText(&stranger, "nothing");
    EXPECT_EQ(tips.ToolText(&stranger), "");
    EXPECT_EQ(tips.ToolCount(), 2);

    EXPECT_TRUE(tips.RemoveTool(&a));
    EXPECT_FALSE(tips.RemoveTool(&a));
    EXPECT_EQ(tips.ToolCount(), 1);
    {
        QPushButton gone(&form);
        EXPECT_TRUE(tips.AddTool(&gone, "soon gone"));
        EXPECT_EQ(tips.ToolCount(), 2);
    }
    EXPECT_EQ(tips.ToolCount(), 1);  // a destroyed control is no tool any more
}

TEST(ToolTip, Settings) {
    QWidget form;
    c_ToolTip tips;
    tips.Create(&form);
    EXPECT_EQ(tips.MaxTipWidth(), 65535);
    tips.SetMaxTipWidth(300);
    EXPECT_EQ(tips.MaxTipWidth(), 300);
    tips.SetMaxTipWidth(0);
    EXPECT_EQ(tips.MaxTipWidth(), 65535);

    tips.SetMargin(1, 7);
    tips.SetMargin(4, 9);  // no such side: the rectangle stays
    EXPECT_EQ(tips.Margin(1), 7);
    EXPECT_EQ(tips.Margin(4), 0);
    for (int side : {0, 2, 3}) EXPECT_EQ(tips.Margin(side), 0);

    EXPECT_EQ(tips.DelayTime(kTipDelayInitial), 500);
    EXPECT_EQ(tips.DelayTime(kTipDelayAutoPop), 5000);
    EXPECT_EQ(tips.DelayTime(kTipDelayReshow), 100);
    tips.SetDelayTime(kTipDelayAutomatic, 400);
    EXPECT_EQ(tips.DelayTime(kTipDelayInitial), 400);
    EXPECT_EQ(tips.DelayTime(kTipDelayAutoPop), 4000);
    EXPECT_EQ(tips.DelayTime(kTipDelayReshow), 80);
    EXPECT_EQ(tips.DelayTime(kTipDelayAutomatic), 400);
    tips.SetDelayTime(4 + kTipDelayAutoPop, 1234);  // the kind is taken AND 3
    EXPECT_EQ(tips.DelayTime(kTipDelayAutoPop), 1234);
    tips.SetDelayTime(kTipDelayAutomatic, -1);
    EXPECT_EQ(tips.DelayTime(kTipDelayAutoPop), 5000);

    tips.SetBackColor(RGB(1, 2, 3));
    tips.SetForeColor(RGB(200, 100, 50));
    EXPECT_EQ(tips.BackColor(), RGB(1, 2, 3));
    EXPECT_EQ(tips.ForeColor(), RGB(200, 100, 50));
}

TEST(ToolTip, HoverShowsAndHidesTheTip) {
    QWidget form;
    form.resize(300, 200);
    QPushButton a(QStringLiteral("A"), &form), b(QStringLiteral("B"), &form), quiet(&form);
    b.move(100, 0);
    quiet.move(0, 100);
    // Away from the pointer, so that only the test's own events hover.
    form.move(300, 300);
    QCursor::setPos(1, 1);
    form.show();
    c_ToolTip tips;
    tips.Create(&form);
    tips.AddTool(&a, "Tip of A");
    tips.AddTool(&b, "first line\r\nsecond line, which is rather long");
    tips.AddTool(&quiet, "");
    tips.SetDelayTime(kTipDelayInitial, 200);
    tips.SetDelayTime(kTipDelayAutoPop, 300);
    tips.SetDelayTime(kTipDelayReshow, 10);
    tips.SetBackColor(RGB(255, 255, 0));
    tips.SetForeColor(RGB(0, 0, 255));
    auto* tip = qobject_cast<QLabel*>(tips.hWnd());
    ASSERT_NE(tip, nullptr);
    const auto shown = [tip] { return tip->isVisible(); };
    const auto gone = [tip] { return !tip->isVisible(); };

    // The pointer comes over the control with its entry.
    const auto over = [](QWidget* w) { QCursor::setPos(w->mapToGlobal(QPoint(2, 2))); };
    over(&a);
    Hover(&a);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tip->isVisible());  // not before the initial delay
    ASSERT_TRUE(QTest::qWaitFor(shown, 5000));
    EXPECT_EQ(tip->text(), QStringLiteral("Tip of A"));
    EXPECT_EQ(tip->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(tip->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(QTest::qWaitFor(gone, 5000)) << "auto-pop";

    Hover(&a);
    ASSERT_TRUE(QTest::qWaitFor(shown, 5000));
    Leave(&a);
    EXPECT_FALSE(tip->isVisible());

    // No maximum width: one line; with one, the text wraps and breaks lines.
    tips.SetDelayTime(kTipDelayAutoPop, 60000);
    over(&b);
    Hover(&b);
    ASSERT_TRUE(QTest::qWaitFor(shown, 5000));
    EXPECT_EQ(tip->text(), QStringLiteral("first line second line, which is rather long"));
    const int oneLine = tip->height();
    Leave(&b);
    tips.SetMaxTipWidth(120);
    Hover(&b);
    ASSERT_TRUE(QTest::qWaitFor(shown, 5000));
    EXPECT_EQ(tip->text(), QStringLiteral("first line\nsecond line, which is rather long"));
    EXPECT_GT(tip->height(), oneLine);
    EXPECT_LE(tip->width(), 120 + 20);
    Leave(&b);

    tips.SetDelayTime(kTipDelayInitial, 0);
    over(&quiet);
    Hover(&quiet);  // an empty text shows no tip
    QTest::qWait(100);
    EXPECT_FALSE(tip->isVisible());
}

// A tip belongs where the pointer is: an entry of a control that the pointer
// is no longer over (one the toolkit makes up after a menu closed, the
// pointer moved on by the program) brings no tip when its wait ends, and a
// shown tip goes once the pointer is off its control even when the control
// hears no leave.
TEST(ToolTip, ATipShowsAndStaysOnlyWhileThePointerIsOverItsControl) {
    QWidget form;
    form.resize(300, 200);
    QPushButton pen(QStringLiteral("A"), &form), list(QStringLiteral("list"), &form);
    pen.setGeometry(0, 0, 100, 40);
    list.setGeometry(0, 100, 300, 100);
    form.move(300, 300);
    QCursor::setPos(1, 1);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    c_ToolTip tips;
    tips.Create(&form);
    tips.AddTool(&pen, "Pen A");
    tips.SetDelayTime(kTipDelayInitial, 0);
    tips.SetDelayTime(kTipDelayAutoPop, 60000);
    QWidget* tip = tips.hWnd();
    // The entry with the pointer already on the list below: the wait of no
    // time ends at the next events, and no tip comes.
    QCursor::setPos(list.mapToGlobal(QPoint(50, 50)));
    Hover(&pen);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tip->isVisible());
    // The same with the pointer on the pen: the tip comes at once.
    QCursor::setPos(pen.mapToGlobal(QPoint(20, 20)));
    Hover(&pen);
    ASSERT_TRUE(QTest::qWaitFor([tip] { return tip->isVisible(); }, 2000));
    // The pointer taken onto the list, the pen told nothing (its leave is
    // lost): the tip goes long before its time-out.
    struct LeaveLost : QObject {
        bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Leave; }
    } lost;
    pen.installEventFilter(&lost);
    QCursor::setPos(list.mapToGlobal(QPoint(50, 50)));
    EXPECT_TRUE(QTest::qWaitFor([tip] { return !tip->isVisible(); }, 2000));
    // A new text for the pen (its strip redrawn) while the pointer is on
    // the list: the tip comes below the pointer for a moment at most.
    QCursor::setPos(pen.mapToGlobal(QPoint(20, 20)));
    Hover(&pen);
    ASSERT_TRUE(QTest::qWaitFor([tip] { return tip->isVisible(); }, 2000));
    QCursor::setPos(list.mapToGlobal(QPoint(60, 60)));
    tips.SetToolText(&pen, "Pen A, 2 colours");
    EXPECT_TRUE(QTest::qWaitFor([tip] { return !tip->isVisible(); }, 2000));
    pen.removeEventFilter(&lost);
}

// A shown tip whose text changes while the pointer moves over its control
// (the cells of a colour strip) comes up below the pointer again; the same
// text leaves it where it stands.
TEST(ToolTip, ANewTextComesUpBelowThePointer) {
    QWidget form;
    form.resize(400, 100);
    QPushButton strip(QStringLiteral("strip"), &form);
    strip.setGeometry(0, 0, 400, 40);
    form.move(200, 200);
    QCursor::setPos(1, 1);
    form.show();
    c_ToolTip tips;
    tips.Create(&form);
    tips.AddTool(&strip, "Colour 1");
    tips.SetDelayTime(kTipDelayInitial, 0);
    tips.SetDelayTime(kTipDelayAutoPop, 60000);
    QWidget* tip = tips.hWnd();
    const QPoint first = strip.mapToGlobal(QPoint(20, 20));
    QCursor::setPos(first);
    Hover(&strip);
    ASSERT_TRUE(QTest::qWaitFor([tip] { return tip->isVisible(); }, 5000));
    const QPoint at = tip->pos();
    EXPECT_LE(std::abs(at.x() - first.x()), 2);
    const QPoint later = strip.mapToGlobal(QPoint(320, 20));
    QCursor::setPos(later);
    tips.SetToolText(&strip, "Colour 1");
    EXPECT_EQ(tip->pos(), at);
    tips.SetToolText(&strip, "Colour 7");
    EXPECT_TRUE(tip->isVisible());
    EXPECT_LE(std::abs(tip->x() - later.x()), 2) << tip->x() << " " << later.x();
    EXPECT_GT(tip->y(), later.y());
    Leave(&strip);
}

// A click hides the tip; moving on to another part of the strip (its text
// changes, as the tool palette sets it for the button under the pointer)
// has that part's tip wait for its delay and come up, without leaving the
// strip. The same part's text again waits for nothing after the click, nor
// does a new text with the pointer off the control. (What waits is read
// before any event runs: the test platform sends the strip an entry of the
// pointer of its own after a click, which a screen does not.)
TEST(ToolTip, AfterAClickAnotherPartOfTheStripShowsItsTip) {
    QWidget form;
    form.resize(400, 100);
    QPushButton strip(QStringLiteral("strip"), &form);
    strip.setGeometry(0, 0, 400, 40);
    form.move(200, 200);
    QCursor::setPos(1, 1);
    form.show();
    c_ToolTip tips;
    tips.Create(&form);
    tips.AddTool(&strip, "Tool 1");
    tips.SetDelayTime(kTipDelayInitial, 50);
    tips.SetDelayTime(kTipDelayAutoPop, 60000);
    auto* tip = dynamic_cast<TipWindow*>(tips.hWnd());
    ASSERT_NE(tip, nullptr);
    const auto shown = [tip] { return tip->isVisible(); };
    // A press of the button where the pointer is (no pointer move with it).
    const auto press = [&strip](QPoint at) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), QPointF(strip.mapToGlobal(at)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(strip.mapToGlobal(at)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &up);
    };
    QCursor::setPos(strip.mapToGlobal(QPoint(20, 20)));
    Hover(&strip);
    ASSERT_TRUE(QTest::qWaitFor(shown, 5000));
    // The click on tool 1 hides its tip; tool 1's text again waits for none.
    press(QPoint(20, 20));
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(tip->Current(), nullptr);
    tips.SetToolText(&strip, "Tool 1");
    EXPECT_EQ(tip->Current(), nullptr);
    // On to tool 5: its tip waits for its delay and comes up.
    QCursor::setPos(strip.mapToGlobal(QPoint(220, 20)));
    tips.SetToolText(&strip, "Tool 5");
    EXPECT_EQ(tip->Current(), &strip);
    ASSERT_TRUE(QTest::qWaitFor(shown, 5000));
    EXPECT_EQ(tip->text(), QStringLiteral("Tool 5"));
    // A click again, then a new text with the pointer below the strip.
    press(QPoint(220, 20));
    EXPECT_FALSE(tip->isVisible());
    QCursor::setPos(strip.mapToGlobal(QPoint(220, 80)));
    tips.SetToolText(&strip, "Tool 6");
    EXPECT_EQ(tip->Current(), nullptr);
    Leave(&strip);
}

TEST(ToolTip, TheEndOfTheHelperEndsTheTipWindow) {
    QWidget form;
    QPointer<QWidget> tip;
    {
        c_ToolTip tips;
        tips.Create(&form);
        tip = tips.hWnd();
        ASSERT_FALSE(tip.isNull());
    }
    EXPECT_TRUE(tip.isNull());
    // And a form that goes first takes its tip window along without harm.
    auto* owner = new QWidget;
    c_ToolTip tips;
    tips.Create(owner);
    delete owner;
    EXPECT_EQ(tips.hWnd(), nullptr);
    EXPECT_EQ(tips.ToolCount(), 0);
}

// ---------------------------------------------------------------------------
// Hint balloon

TEST(Balloon, AnchorsAndTop) {
    BalloonFrame m;
    m.Left = 1500;
    m.Top = 750;
    m.Width = 15000;
    m.FrameWidth = 60;
    m.BarsHeight = 900;
    m.Panels = {3000, 2000, 2500, 3500, 2200, 1800};
    m.UpPanelHeight = 600;
    struct Case {
        int16_t k;
        float x;
        bool right;
    } cases[] = {{0, 1680, false},    {-1, 1680, false},   {3, 1680, false},   {4, 4680, false},
                 {5, 3680, false},    {6, 3680, false},    {7, 4180, false},   {8, 5180, false},
                 {9, 14120, true},    {10, 12320, true},   {11, 16320, true},  {12, 1680, false}};
    for (const auto& c : cases) {
        const BalloonAnchor a = BalloonAnchorFor(c.k, m);
        EXPECT_FLOAT_EQ(a.X, c.x) << c.k;
        EXPECT_EQ(a.RightAnchored, c.right) << c.k;
    }
    EXPECT_FLOAT_EQ(BalloonTopFor(m), 1770);
    m.PatternWindowsOpen = true;
    EXPECT_FLOAT_EQ(BalloonTopFor(m), 2370);

    const BalloonAnchor right{16320, true};
    const BalloonRect firstStep = BalloonStepRect(20, 4000, 2000, right);
    EXPECT_FLOAT_EQ(firstStep.Width, 200);
    EXPECT_FLOAT_EQ(firstStep.Height, 100);
    EXPECT_FLOAT_EQ(firstStep.Left, 16120);
    const BalloonRect last = BalloonStepRect(1, 4000, 2000, right);
    EXPECT_FLOAT_EQ(last.Width, 4000);
    EXPECT_FLOAT_EQ(last.Left, 12320);
    EXPECT_FLOAT_EQ(BalloonStepRect(1, 4000, 2000, BalloonAnchor{100, false}).Left, 100);

    const QRegion r = BalloonRegion(40, 20);
    EXPECT_FALSE(r.contains(QPoint(0, 0)));
    EXPECT_FALSE(r.contains(QPoint(39, 19)));
    EXPECT_TRUE(r.contains(QPoint(20, 10)));
    EXPECT_TRUE(r.contains(QPoint(0, 10)));
    EXPECT_TRUE(r.contains(QPoint(39, 10)));
    EXPECT_TRUE(BalloonRegion(0, 5).isEmpty());
    EXPECT_EQ(BalloonTextId(-1), 0x6FFF);
    EXPECT_EQ(BalloonTextId(11), 0x700B);
}

// The full-grown balloon kept on the screen area (here 0..12000 by
// 0..9000 twips): pushed back from the edge it would pass, or to the left
// and top edges when it is larger than the area.
TEST(Balloon, KeptOnTheScreen) {
    struct Case {
        BalloonAnchor anchor;
        float top, width, height;
        float x, y;   // the anchor and top afterwards
    } cases[] = {
        {{1000, false}, 500, 4000, 2000, 1000, 500},     // on the screen: as it is
        {{10000, false}, 500, 4000, 2000, 8000, 500},    // past the right edge: grows from 8000
        {{11000, true}, 500, 4000, 2000, 11000, 500},    // right-anchored, inside
        {{3000, true}, 500, 4000, 2000, 4000, 500},      // right-anchored past the left edge
        {{14000, true}, 500, 4000, 2000, 12000, 500},    // right-anchored past the right edge
        {{-500, false}, 500, 4000, 2000, 0, 500},        // past the left edge
        {{1000, false}, 8000, 4000, 2000, 1000, 7000},   // past the bottom
        {{1000, false}, -100, 4000, 2000, 1000, 0},      // above the top
        {{500, false}, 500, 13000, 2000, 0, 500},        // wider than the screen: from its left edge
    };
    for (const Case& c : cases) {
        const BalloonPlace p = BalloonPlaceOnScreen(c.anchor, c.top, c.width, c.height, 0, 0, 12000, 9000);
        EXPECT_FLOAT_EQ(p.Anchor.X, c.x) << c.anchor.X << ", " << c.top;
        EXPECT_EQ(p.Anchor.RightAnchored, c.anchor.RightAnchored);
        EXPECT_FLOAT_EQ(p.Top, c.y) << c.anchor.X << ", " << c.top;
    }
}

class BalloonForm : public ::testing::Test {
protected:
    void SetUp() override {
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        CfgSkinTyp = 0;
        SkinColorsSet();
        CfgPopHelp = -1;
        LangTable.assign(1, CodeName{});
        LangTable.push_back(CodeName{TextId(0x7000), "Click here to switch these hints off."});
        LangTable.push_back(CodeName{TextId(0x7004), "The specialty stitches panel."});
        LangTable.push_back(CodeName{TextId(0x700B), "The symbols panel\r\nlists the symbols of the pens."});
        LangCount = 3;
    }
    void TearDown() override {
        TooltipUnload();
        EventsFlush();
        MainForm = nullptr;
        LangTable.assign(1, CodeName{});
        LangCount = 0;
        CfgPopHelp = -1;
    }
};

TEST_F(BalloonForm, GrowsLeftwardsAndClosesTenSecondsAfterFullSize) {
    QMainWindow main;
    main.setMenuBar(new QMenuBar);
    main.menuBar()->addMenu(QStringLiteral("File"));
    // Wholly on the screen (800 x 600 offscreen): the balloon grows from its edge.
    main.setGeometry(100, 80, 600, 400);
    main.show();
    MainForm = &main;
    DialogKind = 11;
    QPointer<UI_Tooltip> b = TooltipLoad();
    b->Tim->stop();  // the test drives the ticks
    EXPECT_EQ(b->Lbl[0]->text(), QStringLiteral("The symbols panel\nlists the symbols of the pens."));
    EXPECT_EQ(b->Lbl[1]->text(), QStringLiteral("Click here to switch these hints off."));
    EXPECT_TRUE(b->Anchor().RightAnchored);
    const float anchorX = b->Anchor().X;
    EXPECT_FLOAT_EQ(anchorX, (main.frameGeometry().right() + 1) * 15.0f -
                                 (main.geometry().x() - main.frameGeometry().x()) * 15.0f - 120);
    EXPECT_FLOAT_EQ(b->TopTw(), main.frameGeometry().y() * 15.0f + 120 +
                                    (main.geometry().y() - main.frameGeometry().y() + main.menuBar()->height()) * 15.0f);
    EXPECT_FALSE(b->Lbl[0]->isVisible());
    EXPECT_FALSE(b->Cl->isVisible());
    EXPECT_EQ(b->palette().color(QPalette::Window), QColor::fromRgb(ColorToQRgb(SkinColors[4])));

    const int64_t t0 = 86'399'000;  // one second before midnight
    int lastWidth = 0;
    for (int i = 0; i < 20; ++i) {
        b->Tick(t0 + i * 10);
        EXPECT_GT(b->width(), lastWidth);
        lastWidth = b->width();
        // The right edge stays at the anchor.
        EXPECT_NEAR(TwipsX(b->x() + b->width()), anchorX, 16.0f);
        EXPECT_FALSE(AnimationRunning);
    }
    EXPECT_EQ(b->GrowthStep(), -1);
    EXPECT_NEAR(b->width(), PixelsX(b->FullWidth()), 1);
    EXPECT_TRUE(b->Lbl[0]->isVisible());
    EXPECT_TRUE(b->Lbl[1]->isVisible());
    ASSERT_TRUE(b->Cl->isVisible());
    EXPECT_EQ(b->Cl->x(), PixelsX(TwipsX(b->width()) - 285));
    EXPECT_FALSE(b->mask().contains(QPoint(0, 0)));
    const int64_t full = t0 + 190;
    b->Tick(full + 9'999);
    EXPECT_FALSE(b->Closed());
    b->Tick(full + 10'000);  // after midnight on the wall clock; the monotonic one goes on
    EXPECT_TRUE(b->Closed());
    EventsFlush();
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(TooltipForm.isNull());
}

TEST_F(BalloonForm, WithoutAMainWindowItSitsAtTheLeftOfTheScreen) {
    DialogKind = 4;
    QPointer<UI_Tooltip> b = TooltipLoad();
    b->Tim->stop();
    const BalloonFrame screen = BalloonFrameOfMain();
    EXPECT_FALSE(b->Anchor().RightAnchored);
    EXPECT_FLOAT_EQ(b->Anchor().X, screen.Left + 120);
    EXPECT_EQ(b->x(), PixelsX(screen.Left + 120));
}

// The hint of the available colours beside a wide panel, with the main
// window at the right of the screen: full-grown, the balloon lies on the
// screen, its right edge at the screen's.
TEST_F(BalloonForm, AHintBesideAWidePanelStaysOnTheScreen) {
    LangTable.push_back(CodeName{TextId(0x7008), "The available colours: a click selects a thread, Add puts it "
                                                 "into the palette of the pattern."});
    LangCount = 4;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    main.setMenuBar(new QMenuBar);
    main.menuBar()->addMenu(QStringLiteral("File"));
    auto* panel = new QWidget(&main);
    panel->setObjectName(QStringLiteral("AvPanel"));
    panel->resize(300, 200);
    main.setGeometry(area.right() - 500, area.top() + 40, 480, 300);
    main.show();
    MainForm = &main;
    DialogKind = 8;
    QPointer<UI_Tooltip> b = TooltipLoad();
    b->Tim->stop();
    const float unmoved = BalloonAnchorFor(8, BalloonFrameOfMain()).X;
    ASSERT_GT(PixelsX(unmoved + b->FullWidth()), area.right() + 1);   // it would reach past the edge
    for (int i = 0; i < 20; ++i) {
        b->Tick(i * 10);
        EXPECT_TRUE(area.contains(b->geometry())) << i;
    }
    EXPECT_EQ(b->GrowthStep(), -1);
    EXPECT_NEAR(b->geometry().right(), area.right(), 1);
    EXPECT_FALSE(b->Anchor().RightAnchored);
}

TEST_F(BalloonForm, ClicksClose) {
    for (int where = 0; where < 4; ++where) {
        DialogKind = 4;
        QPointer<UI_Tooltip> b = TooltipLoad();
        b->Tim->stop();
        for (int i = 0; i < 20; ++i) b->Tick(i * 10);
        QWidget* target = where == 0 ? static_cast<QWidget*>(b->Cl)
                          : where == 1 ? static_cast<QWidget*>(b->Lbl[0])
                          : where == 2 ? static_cast<QWidget*>(b.data())
                                       : static_cast<QWidget*>(b->Lbl[1]);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(b.isNull() || b->Closed()) << where;
        EXPECT_EQ(CfgPopHelp, where == 3 ? 0 : -1) << where;  // only the last line switches hints off
        EventsFlush();
        EXPECT_TRUE(b.isNull());
    }
}

TEST_F(BalloonForm, OneAtATimeAndTheRealTimer) {
    DialogKind = 4;
    QPointer<UI_Tooltip> first = TooltipLoad();
    DialogKind = 11;
    QPointer<UI_Tooltip> second = TooltipLoad();
    EventsFlush();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(TooltipForm.data(), second.data());
    EXPECT_EQ(second->Tim->interval(), 10);
    // Twenty ticks of 10 ms grow it to its full size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull() || second->GrowthStep() == -1; }, 10000));
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->GrowthStep(), -1);
    second->close();  // closed some other way: the timer stops
    EventsFlush();
    EXPECT_TRUE(second.isNull());
}

// ---------------------------------------------------------------------------
// Window fades

class Fades : public ::testing::Test {
protected:
    void SetUp() override {
        FadeAlpha = 0;
        FadeState = 0;
        LayeredChecked = 0;
        LayeredOk = 0;
    }
    void TearDown() override { SetUp(); }
    // Translucency as a windowing platform has it.
    static void Layered(bool ok) {
        LayeredChecked = -1;
        LayeredOk = ok ? -1 : 0;
    }
};

TEST_F(Fades, FadeInFromNinety) {
    Layered(true);
    QWidget w;
    w.show();
    std::vector<int> applied;
    WinFadeInStep(&w, 90);
    applied.push_back(qRound(w.windowOpacity() * 255));
    EXPECT_EQ(FadeState, 1);
    int ticks = 0;
    while (FadeState != 0 && ticks < 50) {
        WinFadeTick(&w);
        ++ticks;
        if (FadeState != 0) applied.push_back(qRound(w.windowOpacity() * 255));
    }
    EXPECT_EQ(ticks, 11);
    const std::vector<int> expected{90, 105, 120, 135, 150, 165, 180, 195, 210, 225, 240};
    EXPECT_EQ(applied, expected);
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);  // 255 applied, then opaque
    EXPECT_FALSE(w.property("Layered").toBool());
    EXPECT_EQ(FadeAlpha, 270);
    WinFadeTick(&w);  // idle: nothing
    EXPECT_EQ(FadeAlpha, 270);
}

TEST_F(Fades, FadeOutFrom255) {
    Layered(true);
    QWidget w;
    w.show();
    FadeAlpha = 255;
    std::vector<int> applied;
    WinFadeOutStep(&w);
    applied.push_back(qRound(w.windowOpacity() * 255));
    while (FadeAlpha >= kFadeOutFloor) {
        WinFadeTick(&w);
        applied.push_back(qRound(w.windowOpacity() * 255));
    }
    const std::vector<int> expected{255, 240, 225, 210, 195, 180, 165, 150, 135, 120, 105, 90};
    EXPECT_EQ(applied, expected);
    EXPECT_TRUE(w.property("Layered").toBool());
    EXPECT_EQ(FadeState, 2);  // left set: the program is closing
    WinFadeTick(&w);
    EXPECT_EQ(qRound(w.windowOpacity() * 255), 90);
    // A fade-out asked for below the floor ends it.
    WinFadeOutStep(&w);
    EXPECT_EQ(FadeState, 0);
    // From above 255 it restarts at 255.
    FadeAlpha = 300;
    WinFadeOutStep(&w);
    EXPECT_EQ(qRound(w.windowOpacity() * 255), 255);
}

TEST_F(Fades, WithoutTranslucencyTheCounterStillRuns) {
    // The offscreen platform has no translucent windows.
    EXPECT_FALSE(WinLayeredSupported());
    EXPECT_EQ(LayeredChecked, -1);
    QWidget w;
    w.show();
    EXPECT_FALSE(WinSetAlpha(&w, 100));
    EXPECT_FALSE(WinSetOpaque(&w));
    FadeAlpha = 255;
    WinFadeOutStep(&w);
    int ticks = 0;
    while (FadeAlpha > kFadeOutFloor && ticks < 100) {
        WinFadeTick(&w);
        ++ticks;
    }
    EXPECT_EQ(ticks, 10);  // the exit still waits about ten ticks
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);
    EXPECT_EQ(WinFadeInStep(&w, 250), 265);
    EXPECT_EQ(FadeState, 0);
}

TEST_F(Fades, TopVisibleParent) {
    Layered(true);
    QWidget top;
    auto* middle = new QWidget(&top);
    auto* inner = new QWidget(middle);
    top.show();
    EXPECT_EQ(WinTopVisibleParent(inner), &top);
    middle->hide();
    EXPECT_EQ(WinTopVisibleParent(inner), inner);
    EXPECT_EQ(WinTopVisibleParent(nullptr), nullptr);
    middle->show();
    EXPECT_TRUE(WinSetAlpha(inner, 128));
    EXPECT_EQ(qRound(top.windowOpacity() * 255), 128);
    EXPECT_TRUE(WinSetOpaque(inner));
    EXPECT_DOUBLE_EQ(top.windowOpacity(), 1.0);
}
