// The redraw of a view: the order of the layers in each drawing situation
// (recorded through the layer trace), the busy flag released on every way
// out, the timing, the sparkle set-up, the rulers' origin, the grid flag,
// and the links through which the pattern object asks for its drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "PipelineTestSupport.h"
#include "RenderTestSupport.h"
#include "core/c_Config.h"
#include "pattern/ObjectTestSupport.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_BackStitches.h"
#include "render/b_Redraw.h"
#include "render/b_ViewContext.h"
#include "render/b_Zoom.h"
#include "render/c_Sparkle.h"

using namespace tme;
using tmtest::ErrorOf;
using ptest::PipelineTest;
using ptest::Steps;

TEST_F(PipelineTest, AnObjectOfNoWindowOrWithoutItsViewIsNotDrawn) {
    doc_.DrawTime = 77;
    doc_.OwnerWindow = 0;
    EXPECT_TRUE(Run().empty());
    doc_.OwnerWindow = 1;
    doc_.ViewPicture[0] = nullptr;
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(doc_.Working, 0);
    EXPECT_EQ(doc_.DrawTime, 77);
}

TEST_F(PipelineTest, TheQuiltingPathEditorGetsBaseLayerRulersAndMarkersOnly) {
    WindowTable[1].QuiltMode = -1;
    doc_.DrawTime = -5;
    const Steps s = Run(-1);
    // The window's path editor makes it a quilting design: rulers in tenths.
    ASSERT_NE(WindowTable[1].Qeditor, nullptr);
    EXPECT_EQ(s, (Steps{"Begin", "DrawBaseItems", "Rulers 0.000000 0.000000 0.000000 0.000000 0.100000",
                        "DrawMarkers", "End"}));
    EXPECT_EQ(busyInside_, -1);
    EXPECT_EQ(doc_.Working, 0);
    EXPECT_GE(doc_.DrawTime, 0);
}

TEST_F(PipelineTest, AFailingLayerLeavesTheBusyFlagReleasedAndTheTimeAlone) {
    doc_.DrawTime = 123;
    for (const char* at : {"Redraw>Begin", "Redraw>DrawBaseItems", "Redraw>DrawUnderItems 0",
                           "Redraw>DrawCenterMark"}) {
        throwAt_ = at;
        EXPECT_THROW(Redraw(doc_, 0, 0), std::exception) << at;
        EXPECT_EQ(doc_.Working, 0) << at;
        EXPECT_EQ(doc_.DrawTime, 123) << at;
    }
    WindowTable[1].QuiltMode = -1;
    throwAt_ = "Redraw>DrawMarkers";
    EXPECT_THROW(Redraw(doc_, 0, 0), std::runtime_error);
    EXPECT_EQ(doc_.Working, 0);
}

TEST_F(PipelineTest, AFullRepaintRunsTheLayersInOrder) {
    REQUIRE_LAYERS();
    EXPECT_EQ(Run(), (Steps{"Begin", "SparkleConfig", "GridGap", "DrawBaseItems", "DrawUnderItems 0",
                            "Rulers 0.000000 0.000000 0.000000 0.000000 1.000000", "DrawOverItems 0",
                            "DrawMarkers", "DrawCenterMark", "SparkleBackground", "End"}));
    EXPECT_EQ(busyInside_, -1);
    EXPECT_EQ(doc_.Working, 0);
    EXPECT_NE(WindowTable[1].UpdateFlags & 0x1000000, 0);
    EXPECT_EQ(sparkle_->BackSize[0], 200);   // the finished view saved for the sparkles
    // The base layer chooses who draws the grid picture: after the stitches
    // on a chart page (1), after the markers for an embroidery design whose
    // grid lies over its stitches (2).
    Render.Active = -1;
    Render.ForPrint = 1;
    Steps s = Run();
    EXPECT_EQ(doc_.GridMode, 1);
    EXPECT_EQ(s[4], "DrawGridPicture");
    EXPECT_EQ(s[3], "DrawUnderItems 0");
    Render = RenderFlags{};
    const int16_t savedGa = CfgDspEmbGa;
    CfgDspEmbGa = 1;
    doc_.EmbStitches.resize(2);
    doc_.EmbStitchCount = 1;
    s = Run();
    CfgDspEmbGa = savedGa;
    EXPECT_EQ(doc_.GridMode, 2);
    ASSERT_GE(s.size(), 5u);
    EXPECT_EQ(s[s.size() - 4], "DrawGridPicture");
    EXPECT_EQ(s[s.size() - 5], "DrawMarkers");
}

TEST_F(PipelineTest, PlacedObjectsAreDrawnByTheirKindLayerAndLifting) {
    REQUIRE_LAYERS();
    Place(2, 0, 0);      // 1: a pattern piece on top: under and over
    Place(3, 1, 2);      // 2: a charm of the middle layer: the base layer draws it
    Place(4, 1, 0);      // 3: a charm on top: over-items only
    Place(5, 0, 1);      // 4: lifted for editing: not drawn
    doc_.CharmPlacements.push_back(CharmPlace{9, 1, 1, 3, 3, 0});   // 5: a free slot
    doc_.CharmPlaceCount = 5;
    doc_.EditObject = 5;
    const Steps s = Run();
    const auto pos = [&](const std::string& step) { return std::find(s.begin(), s.end(), step) - s.begin(); };
    for (const char* absent : {"DrawUnderItems 2", "DrawUnderItems 3", "DrawUnderItems 4", "DrawUnderItems 5",
                               "DrawOverItems 2", "DrawOverItems 4", "DrawOverItems 5"})
        EXPECT_EQ(std::count(s.begin(), s.end(), absent), 0) << absent;
    EXPECT_LT(pos("DrawUnderItems 0"), pos("DrawUnderItems 1"));
    EXPECT_LT(pos("DrawUnderItems 1"), pos("DrawOverItems 0"));
    EXPECT_LT(pos("DrawOverItems 0"), pos("DrawOverItems 1"));
    EXPECT_LT(pos("DrawOverItems 1"), pos("DrawOverItems 3"));
    EXPECT_LT(pos("DrawOverItems 3"), pos("DrawMarkers"));
    // While rendering into a picture the lifted object's over-items are drawn.
    Render.Active = -1;
    const Steps r = Run();
    EXPECT_EQ(std::count(r.begin(), r.end(), "DrawOverItems 4"), 1);
    EXPECT_EQ(std::count(r.begin(), r.end(), "DrawUnderItems 4"), 0);
}

TEST_F(PipelineTest, OverOnlyRepaintStartsFromTheSavedView) {
    REQUIRE_LAYERS();
    EXPECT_EQ(Run(-1), (Steps{"Begin", "SparkleConfig", "GridGap", "SparkleRestore", "DrawOverItems 0",
                              "DrawMarkers", "DrawCenterMark", "SparkleBackground", "End"}));
}

TEST_F(PipelineTest, RenderedPicturesAndNestedDrawingsLeaveOutTheScreenWork) {
    REQUIRE_LAYERS();
    doc_.LineRecords = {BSRecord{}, BSRecord{0, 4, 0, 4, 0, 50}, BSRecord{0, 4, 0, 4, 0, 1},
                        BSRecord{0, 4, 0, 4, 0, 51}};
    doc_.LineRecordCount = 3;
    Render.Active = -1;
    EXPECT_EQ(Run(), (Steps{"Begin", "GridGap", "DrawBaseItems", "DrawUnderItems 0", "DrawOverItems 0",
                            "LineRecordDraw 1", "LineRecordDraw 3", "DrawCenterMark", "End"}));
    EXPECT_EQ(WindowTable[1].UpdateFlags & 0x1000000, 0x1000000);
    // A chart page skips the sparkles even without the picture flag.
    Render = RenderFlags{};
    Render.ForPrint = 1;
    Steps s = Run();
    EXPECT_EQ(std::count(s.begin(), s.end(), "SparkleConfig"), 0);
    EXPECT_EQ(std::count(s.begin(), s.end(), "SparkleBackground"), 0);
    // A nested drawing: no line records, no timing.
    Render = RenderFlags{};
    Render.NestedDrawing = -1;
    doc_.DrawTime = 55;
    s = Run();
    EXPECT_EQ(std::count(s.begin(), s.end(), "LineRecordDraw 1"), 0);
    EXPECT_EQ(doc_.DrawTime, 55);
    // A render origin beyond 16 bits is an overflow.
    Render = RenderFlags{};
    Render.Active = -1;
    Render.OriginX = 40000;
    EXPECT_EQ(ErrorOf([&] { Redraw(doc_, 0, 0); }), ErrOverflow);
    EXPECT_EQ(doc_.Working, 0);
}

TEST_F(PipelineTest, TheGridGapFollowsZoomStyleAndKind) {
    REQUIRE_LAYERS();
    struct Case {
        float zoom;
        int16_t style;
        int16_t noGrid;
        const char* expected;
    };
    for (const Case& c : {Case{0.49f, 2, 0, "NoGridGap"}, Case{0.5f, 4, 0, "NoGridGap"}, Case{0.5f, 2, 0, "GridGap"},
                          Case{1.5f, 0, 0, "NoGridGap"}, Case{1.5f, 3, -1, "NoGridGap"}}) {
        doc_.Zoom = c.zoom;
        CfgDispGrdC = c.style;
        Render.NoGrid = c.noGrid;
        const Steps s = Run();
        EXPECT_EQ(s[2], c.expected) << c.zoom << " " << c.style;
    }
}

TEST_F(PipelineTest, RulersMeasureFromTheChosenOrigin) {
    REQUIRE_LAYERS();
    doc_.Width = 100;
    doc_.Height = 80;
    WindowTable[1].ViewFirst = {10, 0};
    doc_.RulerScale = {1.5f, 1.25f};
    CfgOriRuler = 3;
    Steps s = Run();
    EXPECT_EQ(s[5], "Rulers 1.500000 1.250000 13500.000000 0.000000 1.000000");
    CfgStcRuler = 1;
    s = Run();
    EXPECT_EQ(s[5], "Rulers 150.000000 150.000000 13500.000000 0.000000 1.000000");
    CfgOriRuler = 1;   // stitches are not counted from the centre
    s = Run();
    EXPECT_EQ(s[5], "DrawOverItems 0");
    CfgOriRuler = 7;
    CfgStcRuler = 0;
    s = Run();
    EXPECT_EQ(s[5], "DrawOverItems 0");
}

TEST_F(PipelineTest, SparklingPensAreRegisteredPerEntry) {
    REQUIRE_LAYERS();
    doc_.Pens.resize(4);
    doc_.PenCount = 3;
    doc_.Pens[2].Kind[1] = 1;
    doc_.Pens[2].Colors[0] = Color(0x00FFFF);
    c_Object& p = Place(2, 0, 0);
    p.Pens.resize(3);
    p.PenCount = 2;
    p.Pens[1].Kind[1] = 1;
    p.Pens[1].Colors[0] = Color(0x00FFFF);
    p.Pens[2].Kind[1] = 1;
    p.Pens[2].Colors[0] = Color(0x0000FF);
    Run();
    EXPECT_EQ(sparkle_->EntryCount, 1);
    ASSERT_EQ(sparkle_->Colours.size(), 3u);
    EXPECT_EQ(sparkle_->ColourOfPen[0][2], 1);
    EXPECT_EQ(sparkle_->ColourOfPen[1][1], 1);
    EXPECT_EQ(sparkle_->ColourOfPen[1][2], 2);
    EXPECT_EQ(sparkle_->ColourOfPen[0][1], 0);
}

TEST_F(PipelineTest, BackStitchWidthAndTheRedrawnFlagFollowTheView) {
    REQUIRE_LAYERS();
    doc_.ZoomX[0] = 30.0f;
    Run();
    EXPECT_EQ(doc_.BackStitchWidth, std::max<int16_t>(1, CInt(BackStitchWidthFactor(0) * 2.0f)));
    // Pushed controls (drawing elsewhere): the view-redrawn flag stays clear.
    WindowTable[1].UpdateFlags = 0;
    doc_.ClassPushControls();
    Run();
    EXPECT_EQ(WindowTable[1].UpdateFlags & 0x1000000, 0);
    doc_.ClassPopControls();
}

// The pattern object's own requests reach the view: leaving a floating
// state resumes the window's sparkles and repaints; a changed grid lays the
// view out and repaints it.
TEST_F(PipelineTest, ThePatternObjectsRequestsReachTheView) {
    REQUIRE_LAYERS();
    WindowTable[1].QuiltMode = -1;   // the shortest repaint
    sparkle_->ClassPause(-1);
    doc_.EditObject = 0;
    doc_.LeaveAnySelected(0);
    EXPECT_EQ(sparkle_->Paused, 0);

    steps_.clear();
    all_.clear();
    ChangeGrid(doc_, 0);
    ASSERT_FALSE(all_.empty());
    EXPECT_EQ(all_.front(), "DrawGrid");
    ASSERT_FALSE(steps_.empty());
    EXPECT_EQ(steps_.front(), "Begin");
    EXPECT_EQ(steps_.back(), "End");
}
