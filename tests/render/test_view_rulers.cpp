// The rulers of a whole view: laid out by the view, drawn by the repaint,
// graduated along their whole length from the view's first shown cell.
#include <gtest/gtest.h>

#include <functional>

#include "PipelineTestSupport.h"
#include "RenderTestSupport.h"
#include "core/c_Config.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_GridCommands.h"

using namespace tme;
using ptest::PipelineTest;
using rtest::At;
using rtest::Hex6;

namespace {

const Color kViewRulerWhite{0xFFFFFF};
const Color kViewRulerBlack{0};

// Whether a pixel of the rectangle (right and bottom left out) passes the test.
bool ViewRulerAny(const DrawSurface& s, int x0, int x1, int y0, int y1, const std::function<bool(Color)>& test) {
    for (int y = std::max(y0, 0); y < std::min(y1, s.PixelHeight()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, s.PixelWidth()); ++x)
            if (test(At(s, x, y))) return true;
    return false;
}
bool ViewRulerRed(Color c) { return c.Red() > 150 && c.Green() < 100 && c.Blue() < 100; }
bool ViewRulerDark(Color c) { return c.Red() < 100 && c.Green() < 100 && c.Blue() < 100; }

class ViewRulerTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        savedRuler_ = CfgDspRuler;
        form_.resize(520, 380);
        doc_.FabricX = doc_.FabricY = 14;
        // Wider than the window: the view shows 32 of the 60 columns.
        doc_.Width = 60;
        doc_.CellGrid.Redim(60, 10);
        rulerH_ = new PictureBox(&form_);
        rulerV_ = new PictureBox(&form_);
        doc_.Ruler1[0] = rulerH_;
        doc_.Ruler2[0] = rulerV_;
        CfgDspRuler = 1;
        CfgStcRuler = -1;
        CfgOriRuler = 0;
    }
    void TearDown() override {
        CfgDspRuler = savedRuler_;
        PipelineTest::TearDown();
    }
    int16_t savedRuler_ = 0;
    PictureBox* rulerH_ = nullptr;
    PictureBox* rulerV_ = nullptr;
};

} // namespace

// Zoom 2 on 14-count fabric: cells of 210 twips, 14 pixels. The window is
// scrolled so that column 25 comes first; stitches are counted from the
// pattern's left and top edges.
TEST_F(ViewRulerTest, StripsCoverTheViewAndCountFromTheFirstShownCell) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    doc_.Zoom = 2.0f;
    WindowTable[1].ViewScroll = {40, 5};
    DrawGrid(doc_, view_, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
    ASSERT_EQ(WindowTable[1].ViewFirst[0], 24);
    ASSERT_EQ(view_->PixelWidth(), 32 * 14);
    ASSERT_EQ(view_->PixelHeight(), 10 * 14);

    // The strips are as long as the view and 22 pixels thick.
    const DrawSurface& h = *rulerH_;
    const DrawSurface& v = *rulerV_;
    EXPECT_EQ(h.PixelWidth(), view_->PixelWidth());
    EXPECT_EQ(h.PixelHeight(), 22);
    EXPECT_EQ(v.PixelWidth(), 22);
    EXPECT_EQ(v.PixelHeight(), view_->PixelHeight());
    EXPECT_EQ(rulerH_->x(), view_->x());
    EXPECT_EQ(rulerH_->y(), 390 / 15);
    EXPECT_EQ(rulerV_->x(), 390 / 15);
    EXPECT_EQ(rulerV_->y(), view_->y());

    // A tick at every cell edge along the whole strip (they start one pixel
    // down), white between them.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(Hex6(At(h, 14 * i, 2)), Hex6(kViewRulerBlack)) << "column edge " << i;
        EXPECT_EQ(Hex6(At(h, 14 * i + 7, 2)), Hex6(kViewRulerWhite)) << "column edge " << i;
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Hex6(At(v, 2, 14 * i)), Hex6(kViewRulerBlack)) << "row edge " << i;
        EXPECT_EQ(Hex6(At(v, 2, 14 * i + 7)), Hex6(kViewRulerWhite)) << "row edge " << i;
    }
    // Column edge 30 (pixel 84) is a tenth: 20 pixels long; edge 25
    // (pixel 14) a fifth: 6 pixels; edge 26 a single: 3 pixels.
    EXPECT_EQ(Hex6(At(h, 84, 19)), Hex6(kViewRulerBlack));
    EXPECT_EQ(Hex6(At(h, 14, 6)), Hex6(kViewRulerBlack));
    EXPECT_EQ(Hex6(At(h, 14, 8)), Hex6(kViewRulerWhite));
    EXPECT_EQ(Hex6(At(h, 28, 3)), Hex6(kViewRulerBlack));
    EXPECT_EQ(Hex6(At(h, 28, 5)), Hex6(kViewRulerWhite));
    EXPECT_EQ(Hex6(At(h, 447, 21)), Hex6(kViewRulerWhite));   // the strip's far end

    // Labels sit in the cell right of their tick: "30" black over column 31,
    // "50" red over column 51; no "0" (column 1 is scrolled off).
    EXPECT_TRUE(ViewRulerAny(h, 85, 98, 3, 22, ViewRulerDark));
    EXPECT_FALSE(ViewRulerAny(h, 72, 98, 0, 22, ViewRulerRed));
    EXPECT_TRUE(ViewRulerAny(h, 360, 383, 0, 22, ViewRulerRed));
    EXPECT_FALSE(ViewRulerAny(h, 0, 14, 0, 22, ViewRulerRed));
    // The vertical strip counts rows from the top: "0" red below its tick.
    EXPECT_TRUE(ViewRulerAny(v, 0, 22, 1, 14, ViewRulerRed));
}
