// The whole view: the pattern drawn over the screen with its key, the cell
// cursor and bands, the keys, the wheel and what closing gives back.
#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>

#include "EditorTestSupport.h"
#include "editor/UI_WholeView.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/PictureBox.h"
#include "render/b_ViewContext.h"

using namespace tme;
using tmtest::WhenShown;

namespace {

class WholeViewTest : public etest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        saved_ = {CfgFullVwOp, CfgDispCenC, CfgDspEmbCe, CfgBehavior};
        savedTpp_ = {TwipsPerPixelX, TwipsPerPixelY};
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        CfgFullVwOp = 0;
        CfgDispCenC = 0;
        CfgDspEmbCe = 0;
        etest::LivePattern(60, 40, 4);
        PatZoom = 2.0f;
        slot_ = WindowOfLive();
    }
    void TearDown() override {
        CfgFullVwOp = saved_[0];
        CfgDispCenC = saved_[1];
        CfgDspEmbCe = saved_[2];
        CfgBehavior = saved_[3];
        TwipsPerPixelX = savedTpp_[0];
        TwipsPerPixelY = savedTpp_[1];
        EditorTest::TearDown();
    }
    std::array<int16_t, 4> saved_{};
    std::array<float, 2> savedTpp_{};
    int16_t slot_ = 0;
};

// The colour of pen p as the live pattern holds it.
QRgb PenRgb(int p) { return ColorToQRgb(Pens[size_t(p)].Colors[0]) | 0xFF000000u; }

} // namespace

TEST_F(WholeViewTest, DrawsThePatternWithItsKeyAndGivesEverythingBackOnEsc) {
    QWidget patternForm;
    WindowTable[slot_].Form = &patternForm;
    struct Seen {
        bool drawn = false, keyRight = false, keyDark = false, formTaken = false, centreMarks = false, busy = false;
        int penColours = 0;
        QString tipNoCursor, tipCursor;
        bool framesShown = false, bandsShown = false, bandsAfterSpace = false, framesAfterRight = true;
        int16_t colAfterLeftAtEdge = -1;
        float zoomBefore = 0, zoomAfter = 0;
    } seen;
    auto watch = WhenShown<UI_WholeView>([&](UI_WholeView& f) {
        const QImage img = f.Prv->Image();
        seen.drawn = f.Prv->HasPicture() && img.width() > 100;
        // Every pen's colour appears on the canvas.
        for (int p = 1; p <= 4; ++p) {
            bool found = false;
            for (int y = 0; y < img.height() && !found; y += 3)
                for (int x = 0; x < img.width() && !found; x += 3) found = (img.pixel(x, y) | 0xFF000000u) == PenRgb(p);
            seen.penColours += found ? 1 : 0;
        }
        seen.keyRight = f.Key->isVisible() && f.Key->x() + f.Key->width() >= f.width() - 2 &&
                        f.Key->x() >= f.Prv->x() + f.Prv->width() - 2;
        // The key's white texts stand on black: its ground is dark.
        {
            const QImage key = f.Key->Image();
            seen.keyDark = !key.isNull() && qGray(key.pixel(key.width() - 3, 2)) < 64;
        }
        seen.formTaken = WindowTable[slot_].Form == &f;
        seen.centreMarks = CfgDispCenC != 0 && CfgDspEmbCe != 0;
        seen.busy = BusyCounter == 1;
        etest::EditorTest::Shot(f, "whole-view.png");
        // No cursor: no frames, no tooltip.
        f.CanvasMouseMove(100, 100);
        seen.tipNoCursor = f.Prv->toolTip();
        // A cursor on the third visible cell of the second row; the pointer
        // three cells right and two down measures 3 , 2.
        const WindowSlot& w = WindowTable[slot_];
        const float cw = f.Prv->Width() / w.ViewCount[0], ch = f.Prv->Height() / w.ViewCount[1];
        f.CanvasMouseDown(1, 2.5f * cw, 1.5f * ch);
        seen.framesShown = f.Shp[4]->isVisible() && f.Shp[5]->isVisible();
        seen.bandsShown = f.CsrX->isVisible();
        f.CanvasMouseMove(5.5f * cw, 3.5f * ch);
        seen.tipCursor = f.Prv->toolTip();
        QTest::keyClick(&f, Qt::Key_Space);
        seen.bandsAfterSpace = f.CsrX->isVisible() && f.CsrY->isVisible();
        etest::EditorTest::Shot(f, "whole-view-cursor.png");
        f.CanvasMouseDown(2, 0, 0);
        seen.framesAfterRight = f.Shp[4]->isVisible() || f.CsrX->isVisible();
        // The view starts at the left edge: Left changes nothing.
        QTest::keyClick(&f, Qt::Key_Left);
        seen.colAfterLeftAtEdge = WindowTable[slot_].ViewFirst[0];
        // The key: names on (left click), larger text on (right click).
        f.KeyMouseDown(1);
        f.KeyMouseDown(2);
        seen.zoomBefore = ObjectOfWindow(slot_)->Zoom;
        QTest::keyClick(&f, Qt::Key_Plus);
        seen.zoomAfter = ObjectOfWindow(slot_)->Zoom;
        etest::EditorTest::Shot(f, "whole-view-zoomed.png");
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    WholeViewShow();
    EXPECT_TRUE(seen.drawn);
    EXPECT_EQ(seen.penColours, 4);
    EXPECT_TRUE(seen.keyRight);
    EXPECT_TRUE(seen.keyDark);
    EXPECT_TRUE(seen.formTaken);
    EXPECT_TRUE(seen.centreMarks);
    EXPECT_TRUE(seen.busy);
    EXPECT_EQ(seen.tipNoCursor, "");
    EXPECT_TRUE(seen.framesShown);
    EXPECT_FALSE(seen.bandsShown);   // bands start off (FullVwOp 0)
    EXPECT_EQ(seen.tipCursor, " 3 , 2 ");
    EXPECT_TRUE(seen.bandsAfterSpace);
    EXPECT_FALSE(seen.framesAfterRight);
    EXPECT_EQ(seen.colAfterLeftAtEdge, 0);
    EXPECT_GT(seen.zoomAfter, seen.zoomBefore);
    // Esc gives back the window's form, the settings and the busy counter,
    // and stores the three options (bands, names, large text: 7).
    EXPECT_EQ(WindowTable[slot_].Form.data(), &patternForm);
    EXPECT_EQ(CfgDispCenC, 0);
    EXPECT_EQ(CfgDspEmbCe, 0);
    EXPECT_EQ(CfgFullVwOp, 7);
    EXPECT_EQ(BusyCounter, 0);
    EXPECT_EQ(WholeViewActive, 0);
    // The next opening restores all three.
    bool restored = false;
    auto again = WhenShown<UI_WholeView>([&](UI_WholeView& f) {
        restored = f.ShowAxes && f.KeyNames && f.KeyLarge;
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    WholeViewShow();
    EXPECT_TRUE(restored);
}

TEST_F(WholeViewTest, KeysAndWheelFollowTheirTables) {
    // Key scrolling: a key taller than the window scrolls in steps of 300
    // within its limits; a key that fits only asks for a redraw, and Home
    // always goes to the top.
    struct KeyCase {
        int32_t key;
        float top, keyH, clientH;
        bool redraw;
        float newTop;
    } keys[] = {
        {33, -1000, 5000, 3000, false, -700}, {33, -100, 5000, 3000, false, 0},
        {34, -1000, 5000, 3000, false, -1300}, {34, -1900, 5000, 3000, false, -2000},
        {35, 0, 5000, 3000, false, -2000},     {36, -1500, 5000, 3000, false, 0},
        {33, 0, 2000, 3000, true, 0},          {35, 0, 2000, 3000, true, 0},
        {36, -50, 2000, 3000, false, 0},       {65, -50, 2000, 3000, false, -50},
    };
    for (const KeyCase& c : keys) {
        float top = c.top;
        EXPECT_EQ(WholeViewKeyScroll(c.key, top, c.keyH, c.clientH), c.redraw) << c.key << " " << c.top;
        EXPECT_EQ(top, c.newTop) << c.key << " " << c.top;
    }
    // Arrows: Left and Up stop at 0, Right and Down stop when the last
    // column or row is shown.
    WindowSlot w;
    w.ViewScroll = {0, 0};
    w.ViewFirst = {0, 0};
    w.ViewCount = {20, 10};
    EXPECT_TRUE(WholeViewArrowKey(w, 37, 60, 40));
    EXPECT_TRUE(WholeViewArrowKey(w, 38, 60, 40));
    EXPECT_EQ(w.ViewScroll, (std::array<int16_t, 2>{0, 0}));
    w.ViewScroll = {50, 35};
    w.ViewFirst = {40, 30};
    EXPECT_TRUE(WholeViewArrowKey(w, 39, 60, 40));
    EXPECT_TRUE(WholeViewArrowKey(w, 40, 60, 40));
    EXPECT_EQ(w.ViewScroll, (std::array<int16_t, 2>{50, 35}));
    w.ViewFirst = {39, 29};
    WholeViewArrowKey(w, 39, 60, 40);
    WholeViewArrowKey(w, 40, 60, 40);
    EXPECT_EQ(w.ViewScroll, (std::array<int16_t, 2>{51, 36}));
    EXPECT_FALSE(WholeViewArrowKey(w, 41, 60, 40));
    EXPECT_EQ(WholeViewOptionsPack(true, true, true), 7);
    EXPECT_EQ(WholeViewOptionsPack(true, false, false), 2);
    // Cells under a point.
    const WholeViewCell c = WholeViewCellAt(449, 300, 3000, 1500, 10, 4, 20, 10);
    EXPECT_EQ(c.Col, 12);
    EXPECT_EQ(c.Row, 6);
}

TEST_F(WholeViewTest, TheWheelOverTheCanvasZoomsAndTheCursorAnimates) {
    bool zoomedOut = false, touchZoomedIn = false;
    bool pulse = false;
    int16_t styleBefore = 0, styleAfter = 0;
    auto watch = WhenShown<UI_WholeView>([&](UI_WholeView& f) {
        const float before = ObjectOfWindow(slot_)->Zoom;
        f.MouseArea = 1;
        f.WheelAction(3, f.Prv->geometry().center());
        zoomedOut = ObjectOfWindow(slot_)->Zoom < before;
        // A touchpad's small steps away from the user add up to a notch,
        // which zooms in again.
        {
            const float out = ObjectOfWindow(slot_)->Zoom;
            const QPointF at(f.Prv->geometry().center());
            f.MouseArea = 1;
            bool early = false;
            for (int i = 0; i < 3; ++i) {
                QWheelEvent small(at, f.mapToGlobal(at), QPoint(), QPoint(0, 40), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(&f, &small);
                if (i < 2) early = early || ObjectOfWindow(slot_)->Zoom != out;
            }
            touchZoomedIn = !early && ObjectOfWindow(slot_)->Zoom > out;
        }
        f.CanvasMouseDown(1, 20, 20);
        styleBefore = f.Shp[5]->BorderStyle();
        PulseLevel = 200;
        f.TimerTick();
        styleAfter = f.Shp[5]->BorderStyle();
        pulse = f.Shp[4]->BorderColor() == RGB(200, 0, 55);
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    WholeViewShow();
    EXPECT_TRUE(zoomedOut);
    EXPECT_TRUE(touchZoomedIn);
    EXPECT_TRUE(pulse);
    EXPECT_EQ(styleAfter, 7 - styleBefore);
}
