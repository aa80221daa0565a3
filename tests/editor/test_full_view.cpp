// The full view: the whole pattern scaled into the window with the frame of
// the pattern window's view, dragging the frame (one undo step, limited to
// the pattern), and the flags it follows to redraw and to close.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "EditorTestSupport.h"
#include "core/b_Controls.h"
#include "editor/UI_ShowAll.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/PictureBox.h"

using namespace tme;

namespace {

class FullViewTest : public etest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        savedTpp_ = {TwipsPerPixelX, TwipsPerPixelY};
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        etest::LivePattern(60, 40, 4);
        slot_ = WindowOfLive();
        // The pattern window shows 20 x 16 cells from column 10, row 6.
        WindowSlot& w = WindowTable[slot_];
        w.Form = &patternForm_;
        w.ViewFirst = {10, 6};
        w.ViewCount = {20, 16};
        w.ViewScroll = {20, 14};
    }
    void TearDown() override {
        if (view_) delete view_.data();
        TwipsPerPixelX = savedTpp_[0];
        TwipsPerPixelY = savedTpp_[1];
        EditorTest::TearDown();
    }
    // Opens the full view and lets its first tick draw.
    UI_ShowAll& Open() {
        view_ = FullViewOpen(slot_);
        EXPECT_TRUE(view_);
        view_->resize(480, 420);
        // The resize after showing asks for a drawing two ticks later.
        view_->TimerTick();
        view_->TimerTick();
        return *view_;
    }
    QWidget patternForm_;
    QPointer<UI_ShowAll> view_;
    std::array<float, 2> savedTpp_{};
    int16_t slot_ = 0;
};

} // namespace

TEST_F(FullViewTest, ShowsTheWholePatternWithTheFrameOfTheShownPart) {
    UI_ShowAll& f = Open();
    EXPECT_TRUE(WindowTable[slot_].UpdateFlags & kFvFullViewOpen);
    ASSERT_TRUE(f.Lst->isVisible());
    ASSERT_TRUE(f.Lst->HasPicture());
    // The preview keeps the pattern's proportions (60 x 40) within a pixel
    // and shows the pens' colours.
    EXPECT_NEAR(double(f.Lst->PixelWidth()) / f.Lst->PixelHeight(), 1.5, 0.05);
    const QImage img = f.Lst->Image();
    int colours = 0;
    for (int p = 1; p <= 4; ++p) {
        const QRgb want = ColorToQRgb(Pens[size_t(p)].Colors[0]) | 0xFF000000u;
        bool found = false;
        for (int y = 0; y < img.height() && !found; ++y)
            for (int x = 0; x < img.width() && !found; ++x) found = (img.pixel(x, y) | 0xFF000000u) == want;
        colours += found;
    }
    EXPECT_EQ(colours, 4);
    // The frame: a third of the width from a sixth in, 16/40 of the height.
    ASSERT_TRUE(f.Pan[0]->isVisible());
    EXPECT_NEAR(f.Pan[0]->LeftTw(), f.Lst->Width() * 10 / 60, 1.0);
    EXPECT_NEAR(f.Pan[0]->WidthTw(), f.Lst->Width() * 20 / 60, 1.0);
    EXPECT_NEAR(f.Pan[0]->TopTw(), f.Lst->Height() * 6 / 40, 1.0);
    EXPECT_NEAR(f.Pan[0]->HeightTw(), f.Lst->Height() * 16 / 40, 1.0);
    EXPECT_TRUE(f.Lst->isEnabled());
    Shot(f, "full-view.png");
}

TEST_F(FullViewTest, DraggingTheFrameMovesTheViewAsOneUndoStepWithinThePattern) {
    UI_ShowAll& f = Open();
    auto doc = ObjectOfWindow(slot_);
    const float l = f.Pan[0]->LeftTw(), t = f.Pan[0]->TopTw();
    const float cellW = f.Lst->Width() / 60, cellH = f.Lst->Height() / 40;
    // Grab the frame and release it without moving: nothing changes.
    f.LstMouseDown(1, l + 30, t + 30);
    ASSERT_TRUE(f.Dragging);
    f.LstMouseUp(0, 0);
    EXPECT_EQ(WindowTable[slot_].ViewScroll, (std::array<int16_t, 2>{20, 14}));
    EXPECT_FALSE(WindowTable[slot_].UpdateFlags & kFvViewMoved);
    EXPECT_EQ(doc->UndoEntryCount, 0);
    // Grab and drag five cells right and two down.
    f.LstMouseDown(1, l + 30, t + 30);
    const float gx = float(f.GrabPoint[0]), gy = float(f.GrabPoint[1]);
    f.LstMouseMove(1, gx + 5 * cellW, gy + 2 * cellH);
    f.LstMouseUp(0, 0);
    EXPECT_EQ(WindowTable[slot_].ViewScroll, (std::array<int16_t, 2>{25, 16}));
    EXPECT_TRUE(WindowTable[slot_].UpdateFlags & kFvViewMoved);
    EXPECT_EQ(doc->UndoEntryCount, 1);
    // Dragged far beyond the corner: the frame stops at the preview's edge
    // and the centre keeps the view inside the pattern.
    f.LstMouseDown(1, f.Pan[0]->LeftTw() + 30, f.Pan[0]->TopTw() + 30);
    f.LstMouseMove(1, float(f.GrabPoint[0]) + 100000, float(f.GrabPoint[1]) + 100000);
    EXPECT_NEAR(f.Pan[0]->LeftTw() + f.Pan[0]->WidthTw(), f.Lst->Width(), 1.0);
    EXPECT_NEAR(f.Pan[0]->TopTw() + f.Pan[0]->HeightTw(), f.Lst->Height(), 1.0);
    f.LstMouseUp(0, 0);
    EXPECT_EQ(WindowTable[slot_].ViewScroll, (std::array<int16_t, 2>{50, 32}));
    // Undo gives back the centre before the first drag.
    doc->UndoLoad();
    EXPECT_EQ(WindowTable[slot_].ViewScroll, (std::array<int16_t, 2>{20, 14}));
}

TEST_F(FullViewTest, AWholePatternOnScreenHasNoFrameAndThePreviewIgnoresTheMouse) {
    WindowSlot& w = WindowTable[slot_];
    w.ViewFirst = {0, 0};
    w.ViewCount = {60, 40};
    UI_ShowAll& f = Open();
    EXPECT_FALSE(f.Pan[0]->isVisible());
    EXPECT_FALSE(f.Lst->isEnabled());
    f.LstMouseDown(1, 100, 100);
    EXPECT_FALSE(f.Dragging);
}

TEST_F(FullViewTest, FollowsTheWindowFlagsAndKeepsItsMinimumSize) {
    UI_ShowAll& f = Open();
    // A resize below 3600 twips grows back; the preview waits two quiet ticks.
    f.resize(100, 100);
    EXPECT_GE(WidthTw(&f), 3600);
    EXPECT_GE(HeightTw(&f), 3600);
    f.Activated = true;
    f.resize(300, 300);
    EXPECT_FALSE(f.Lst->isVisible());
    f.resize(320, 320);
    f.TimerTick();
    EXPECT_FALSE(f.Lst->isVisible());
    f.TimerTick();
    EXPECT_TRUE(f.Lst->isVisible());
    // A redraw request is taken and cleared.
    WindowFlagsSet(slot_, kFvFullViewRedraw, false);
    f.TimerTick();
    EXPECT_FALSE(WindowTable[slot_].UpdateFlags & kFvFullViewRedraw);
    EXPECT_EQ(f.RedrawCountdown, 1);
    // A whole view's close request closes it within one tick.
    WindowFlagsSet(slot_, kFvFullViewClose, false);
    f.TimerTick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(WindowTable[slot_].UpdateFlags & (kFvFullViewClose | kFvFullViewOpen));
    EXPECT_TRUE(WindowTable[slot_].UpdateFlags & kFvOnTopChanged);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view_.isNull());   // unloaded
}

TEST_F(FullViewTest, MinimizingThePatternWindowClosesItsFullView) {
    UI_ShowAll& f = Open();
    patternForm_.showMinimized();
    f.TimerTick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(WindowTable[slot_].UpdateFlags & kFvFullViewOpen);
}

TEST_F(FullViewTest, TheFrameCentreIsLimitedToKeepTheViewInThePattern) {
    struct Case {
        float left, top;
        std::array<int16_t, 2> centre;
    } cases[] = {
        {0, 0, {10, 8}},          // top-left corner: half the view in
        {3000, 2000, {50, 32}},   // bottom-right
        {750, 500, {25, 18}},     // inside: the frame's middle cell
    };
    // A preview of 3000 x 2000 twips for 60 x 40 cells: 50 twips a cell;
    // the frame is 20 x 16 cells (1000 x 800 twips).
    for (const Case& c : cases)
        EXPECT_EQ(FullViewCentre(c.left, c.top, 1000, 800, 3000, 2000, 60, 40, 20, 16), c.centre) << c.left;
    // Halves go to even: a frame centre on 20.5 cells gives 20.
    EXPECT_EQ(FullViewCentre(500, 0, 1000, 800, 3000, 2000, 60, 40, 20, 16)[0], 20);
    const auto frame = FullViewFrame(3000, 2000, 60, 40, 10, 6, 20, 16);
    EXPECT_EQ(frame, (std::array<float, 4>{500, 300, 1000, 800}));
    const FullViewPlace p = FullViewPlaceFor(200, 100, 600, 400, 15, 15);
    EXPECT_EQ(p.W, 150);
    EXPECT_EQ(p.H, 100);
    EXPECT_EQ(p.LeftTw, 25 * 15 + 150);
    EXPECT_EQ(p.TopTw, 150);
}
