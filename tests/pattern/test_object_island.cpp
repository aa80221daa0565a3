// Island detection, its frame and size tooltip, and the automatic back-stitch
// outline of the pattern object.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include <QWidget>

#include "FillTestSupport.h"
#include "core/c_ToolTip.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"

using namespace tme;
using namespace tmtest;

namespace {

// ---------------------------------------------------------------------------
// Island detection

class IslandTest : public FillTest {
protected:
    void SetUp() override {
        FillTest::SetUp();
        IslandMode = 0;
        IslandShown = false;
        c_Object::AreaExtent = {};
    }
    void TearDown() override {
        IslandMode = 0;
        IslandShown = false;
        CellSelMask.Clear();
        SelMask.Clear();
        FillTest::TearDown();
    }
    // The marked cells as a picture ('#' marked).
    std::string Marked() const {
        std::string s;
        for (int y = 1; y <= o_.Height; ++y) {
            for (int x = 1; x <= o_.Width; ++x) s += CellSelMask.Get(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    // The marked corner points, as a list.
    std::vector<std::pair<int, int>> Corners() const {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y <= 2 * o_.Height + 1; ++y)
            for (int x = 0; x <= 2 * o_.Width + 1; ++x)
                if (SelMask.Get(x, y)) out.emplace_back(x, y);
        return out;
    }
};

TEST_F(IslandTest, OneFullCrossMarksItsCellAndItsNineCorners) {
    Grid(o_, 8, 9);
    Full(o_, 5, 7, 2);
    Full(o_, 6, 7, 3);   // another pen beside it: not part of it
    o_.AreaIsland(5, 7);
    EXPECT_TRUE(IslandShown);
    EXPECT_EQ(SelPen, 2);
    EXPECT_EQ(c_Object::AreaExtent, (std::array<int16_t, 4>{5, 5, 7, 7}));
    EXPECT_EQ(CellSelMask.Get(5, 7), 255);
    EXPECT_EQ(CellSelMask.Get(6, 7), 0);
    std::vector<std::pair<int, int>> want;
    for (int y = 12; y <= 14; ++y)
        for (int x = 8; x <= 10; ++x) want.emplace_back(x, y);
    EXPECT_EQ(Corners(), want);
    EXPECT_EQ(o_.HalfGrid.size(), 1u);
    EXPECT_EQ(o_.UndoCounters[5 - 2][1], 0);
    EXPECT_EQ(o_.UndoEntryCount, 0);
}

TEST_F(IslandTest, OneQuarterIslandTakesOnlyTheStitchAlongItsOwnEdge) {
    Grid(o_, 8, 9);
    Put(o_, 5, 7, CellRecord{4, 0, 0, 0, 0});
    o_.BackStitches = {BSRecord{}, BSRecord{8, 9, 12, 12, 4, 0}, BSRecord{8, 10, 12, 12, 4, 0}};
    o_.BackStitchCount = 2;
    o_.AreaIsland(5, 7);
    EXPECT_EQ(Corners(), (std::vector<std::pair<int, int>>{{8, 12}, {9, 12}, {8, 13}, {9, 13}}));
    // Lifting the island takes the half-cell stitch, not the whole-cell one.
    o_.AreaClear({5, 7, 5, 7}, 0, 0, 0, -1);
    EXPECT_TRUE(CellRecordIsEmpty(At(o_, 5, 7)));
    ASSERT_EQ(o_.BackStitchCount, 1);
    EXPECT_EQ(o_.BackStitches[1].X2, 10);
}

TEST_F(IslandTest, DiagonalTouchJoinsAndPensSeparateByMode) {
    Grid(o_, 6, 4);
    Draw(o_, {"11....", "..1...", "..23..", "......"});
    o_.AreaIsland(1, 1);   // single colour: the 1s touching at a corner
    EXPECT_EQ(Marked(), Joined({"##....", "..#...", "......", "......"}));
    EXPECT_EQ(c_Object::AreaExtent, (std::array<int16_t, 4>{1, 3, 1, 2}));

    IslandMode = 1;   // all colours: the 2 and 3 join, only empty cells separate
    IslandShown = false;
    o_.AreaIsland(1, 1);
    EXPECT_EQ(Marked(), Joined({"##....", "..#...", "..##..", "......"}));
    EXPECT_EQ(SelPen, 1);   // left as the single-colour detection set it
}

TEST_F(IslandTest, EmptyTopLeftQuarterStartsNoIslandAndDropsTheShownOne) {
    Grid(o_, 4, 4);
    Full(o_, 1, 1, 1);
    Put(o_, 3, 3, CellRecord{0, 2, 2, 2, 0});
    o_.AreaIsland(1, 1);
    ASSERT_TRUE(IslandShown);
    o_.AreaIsland(3, 3);
    EXPECT_FALSE(IslandShown);
    EXPECT_EQ(CellSelMask.Width(), 0);
    EXPECT_EQ(SelMask.Width(), 0);
    o_.AreaIsland(0, 2);   // outside the pattern: no island either
    EXPECT_FALSE(IslandShown);
}

TEST_F(IslandTest, MovingInsideAShownIslandKeepsItAndMovingOutReplacesIt) {
    Grid(o_, 6, 3);
    Draw(o_, {"11..2.", "11..2.", "......"});
    o_.AreaIsland(1, 1);
    IslandMode = 1;   // a new detection would now take all colours
    Full(o_, 3, 1, 1);   // and would find a wider island
    o_.AreaIsland(2, 2);
    EXPECT_EQ(Marked(), Joined({"##....", "##....", "......"}));
    o_.AreaIsland(5, 1);
    EXPECT_EQ(Marked(), Joined({"....#.", "....#.", "......"}));
    EXPECT_EQ(c_Object::AreaExtent, (std::array<int16_t, 4>{5, 5, 1, 2}));
}

TEST_F(IslandTest, FrameAndTooltipShowTheIslandsSize) {
    Grid(o_, 10, 8);
    Draw(o_, {"..........", "..........", "...111....", "....11....", ".........."});
    QWidget form;
    auto* view = new QWidget(&form);
    auto* frameA = new ShapeFrame(view);
    auto* frameB = new ShapeFrame(view);
    frameA->hide();
    frameB->hide();
    o_.BindCanvas(view, nullptr, nullptr, nullptr, nullptr, nullptr);
    o_.ClassDefShapes(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, frameA, frameB, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    o_.ZoomX[0] = 150.0f;
    o_.ZoomY[0] = 120.0f;
    Win().ViewFirst = {3, 1};   // columns from 4, rows from 2 are in view
    auto tips = std::make_shared<c_ToolTip>();
    ASSERT_TRUE(tips->Create(&form));
    tips->AddTool(view, "before");
    Win().ToolTip = tips;

    o_.AreaIsland(4, 3);
    EXPECT_EQ(c_Object::AreaExtent, (std::array<int16_t, 4>{4, 6, 3, 4}));
    EXPECT_FALSE(frameA->isHidden());
    EXPECT_FALSE(frameB->isHidden());
    EXPECT_FLOAT_EQ(frameA->LeftTw(), 0.0f);   // the first visible column
    EXPECT_FLOAT_EQ(frameA->TopTw(), 120.0f);
    EXPECT_FLOAT_EQ(frameA->WidthTw(), 3 * 150.0f + TwipsPerPixelX);
    EXPECT_FLOAT_EQ(frameA->HeightTw(), 2 * 120.0f + TwipsPerPixelY);
    // The texts' ids come from the language file; the joints are fixed.
    const std::string tip = tips->ToolText(view);
    EXPECT_NE(tip.find("\r\n"), std::string::npos);
    EXPECT_NE(tip.find(": "), std::string::npos);

    o_.AreaShowSizeTip(0, 0);
    EXPECT_TRUE(frameA->isHidden());
    EXPECT_TRUE(frameB->isHidden());
    EXPECT_EQ(tips->ToolText(view), "");
    Win().ToolTip.reset();
}

// ---------------------------------------------------------------------------
// Automatic back-stitch outline

// The back stitches as sorted end points in half-cell corners, each with
// its smaller end first.
using Stitch = std::tuple<int, int, int, int>;
std::vector<Stitch> Stitches(const c_Object& o) {
    std::vector<Stitch> out;
    for (int32_t i = 1; i <= o.BackStitchCount; ++i) {
        const BSRecord& b = o.BackStitches[size_t(i)];
        Stitch s{b.X1, b.Y1, b.X2, b.Y2};
        if (std::make_pair(b.X2, b.Y2) < std::make_pair(b.X1, b.Y1)) s = {b.X2, b.Y2, b.X1, b.Y1};
        out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A stitch from cell-unit corners (c spans c to c + 1) as half-cell corners.
Stitch S(int x1, int y1, int x2, int y2) { return {2 * (x1 - 1), 2 * (y1 - 1), 2 * (x2 - 1), 2 * (y2 - 1)}; }

std::vector<Stitch> Sorted(std::vector<Stitch> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class OutlineTest : public FillTest {
protected:
    void SetUp() override {
        FillTest::SetUp();
        Win().CurPen = 5;
    }
};

TEST_F(OutlineTest, OneCrossGetsASquareOfFourStitchesOfTheCurrentPen) {
    Grid(o_, 4, 4);
    o_.Pens[5].BSStyle = 3;
    Full(o_, 2, 3, 1);
    ASSERT_TRUE(o_.AreaFillBS(H(2), H(3), 1));
    EXPECT_EQ(Stitches(o_), Sorted({S(2, 3, 3, 3), S(2, 4, 3, 4), S(2, 3, 2, 4), S(3, 3, 3, 4)}));
    for (int32_t i = 1; i <= o_.BackStitchCount; ++i) {
        EXPECT_EQ(o_.BackStitches[size_t(i)].Pen, 5);
        EXPECT_EQ(o_.BackStitches[size_t(i)].Style, 3);
    }
    EXPECT_EQ(o_.FillSegmentCount, 0);
    EXPECT_EQ(o_.HalfGrid.size(), 1u);
}

TEST_F(OutlineTest, SideBySideCrossesAndThePensOfTheTwoModes) {
    Grid(o_, 5, 3);
    Draw(o_, {".....", ".11..", "....."});
    ASSERT_TRUE(o_.AreaFillBS(H(2), H(2), 1));
    EXPECT_EQ(Stitches(o_), Sorted({S(2, 2, 4, 2), S(2, 3, 4, 3), S(2, 2, 2, 3), S(4, 2, 4, 3)}));

    c_Object two;
    Attach(two, win_, 3);
    Grid(two, 5, 3);
    Draw(two, {".....", ".34..", "....."});
    ASSERT_TRUE(two.AreaFillBS(H(2), H(2), 1));   // pen 3 only
    EXPECT_EQ(Stitches(two), Sorted({S(2, 2, 3, 2), S(2, 3, 3, 3), S(2, 2, 2, 3), S(3, 2, 3, 3)}));
    two.BackStitches.assign(1, BSRecord{});
    two.BackStitchCount = 0;
    ASSERT_TRUE(two.AreaFillBS(H(2), H(2), 2));   // both pens
    EXPECT_EQ(Stitches(two), Sorted({S(2, 2, 4, 2), S(2, 3, 4, 3), S(2, 2, 2, 3), S(4, 2, 4, 3)}));
}

TEST_F(OutlineTest, CornerTouchJoinsTheSidesThatMeetThere) {
    Grid(o_, 3, 3);
    Full(o_, 1, 1, 1);
    Full(o_, 2, 2, 1);
    ASSERT_TRUE(o_.AreaFillBS(H(1), H(1), 1));
    // Along the pattern's edge, and across the shared corner in one piece.
    EXPECT_EQ(Stitches(o_), Sorted({S(2, 1, 2, 3), S(1, 2, 3, 2), S(1, 1, 2, 1), S(1, 1, 1, 2), S(3, 2, 3, 3),
                                    S(2, 3, 3, 3)}));
}

TEST_F(OutlineTest, RingGetsStitchesAroundItsHoleAndUndoIsExact) {
    Grid(o_, 5, 5);
    Draw(o_, {".....", ".111.", ".1.1.", ".111.", "....."});
    const std::string before = Content(o_);
    ASSERT_TRUE(o_.AreaFillBS(H(2), H(2), 1));
    EXPECT_EQ(Stitches(o_), Sorted({S(2, 2, 5, 2), S(2, 5, 5, 5), S(2, 2, 2, 5), S(5, 2, 5, 5), S(3, 3, 4, 3),
                                    S(3, 4, 4, 4), S(3, 3, 3, 4), S(4, 3, 4, 4)}));
    EXPECT_EQ(o_.UndoLastCode, 20);
    o_.UndoLoad();
    EXPECT_EQ(Content(o_), before);
}

// The back stitches as they were laid: in order, each end as stored
// (half-cell corners).
std::vector<Stitch> StitchesAsLaid(const c_Object& o) {
    std::vector<Stitch> out;
    for (int32_t i = 1; i <= o.BackStitchCount; ++i) {
        const BSRecord& b = o.BackStitches[size_t(i)];
        out.emplace_back(b.X1, b.Y1, b.X2, b.Y2);
    }
    return out;
}

// The pieces are collected row by row, each quarter's left, right, top and
// bottom side; vertical pieces run downward, horizontal ones to the right,
// and the joined stitches keep that direction.
TEST_F(OutlineTest, PiecesRunDownwardAndToTheRightInTheirOrder) {
    Grid(o_, 2, 2);
    Full(o_, 1, 1, 1);
    ASSERT_TRUE(o_.AreaFillBS(H(1), H(1), 1));
    EXPECT_EQ(StitchesAsLaid(o_), (std::vector<Stitch>{{0, 0, 0, 2}, {0, 0, 2, 0}, {2, 0, 2, 2}, {0, 2, 2, 2}}));
}

// A pass of the joining ends when the last segment it examined absorbed
// nothing, even if an earlier one did: a piece that an earlier segment's
// growth would reach stays a stitch of its own. Eight quarters of one pen
// (worked out step by step from the outline's rules): the bottom edge of the two
// quarters at the left stays apart from the piece (2,2)-(4,2) it meets.
TEST_F(OutlineTest, APassEndsWhenItsLastSegmentAbsorbedNothing) {
    Grid(o_, 3, 2);
    Put(o_, 1, 2, CellRecord{1, 1, 0, 1, 0});
    Put(o_, 2, 1, CellRecord{1, 0, 0, 1, 0});
    Put(o_, 2, 2, CellRecord{1, 0, 0, 0, 0});
    Put(o_, 3, 1, CellRecord{0, 0, 1, 0, 0});
    Put(o_, 3, 2, CellRecord{1, 0, 0, 0, 0});
    ASSERT_TRUE(o_.AreaFillBS(4, 2, 1));
    EXPECT_EQ(StitchesAsLaid(o_), (std::vector<Stitch>{{2, 0, 2, 1}, {3, 0, 3, 3}, {2, 0, 3, 0}, {2, 1, 5, 1},
                                                        {2, 2, 4, 2}, {5, 1, 5, 3}, {0, 2, 0, 3}, {0, 2, 2, 2},
                                                        {0, 3, 1, 3}, {2, 3, 3, 3}, {4, 2, 4, 3}, {4, 3, 5, 3},
                                                        {1, 3, 1, 4}, {2, 3, 2, 4}, {1, 4, 2, 4}}));
}

TEST_F(OutlineTest, EmptyStartRecordsNothing) {
    Grid(o_, 3, 3);
    Full(o_, 2, 2, 1);
    InfoPen = 1;   // the warning is shown (for no time in tests)
    EXPECT_FALSE(o_.AreaFillBS(H(1), H(1), 1));
    EXPECT_FALSE(o_.AreaFillBS(H(2), H(2), 3));   // no such mode
    EXPECT_EQ(o_.UndoEntryCount, 0);
    EXPECT_EQ(o_.BackStitchCount, 0);
    Win().CurPen = 9;   // not a pen of the object
    EXPECT_FALSE(o_.AreaFillBS(H(2), H(2), 1));
    EXPECT_EQ(o_.UndoEntryCount, 0);
}

TEST_F(OutlineTest, AddSegmentGrowsTheList) {
    o_.AreaFillBSAddSegment(1.0f, 2.0f, 3.0f, 4.0f);
    o_.AreaFillBSAddSegment(-1.0f, 0.5f, 0.5f, 0.5f);
    ASSERT_EQ(o_.FillSegmentCount, 2);
    ASSERT_EQ(o_.FillSegments.size(), 3u);
    EXPECT_EQ(o_.FillSegments[1], (std::array<float, 4>{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(o_.FillSegments[2][0], -1.0f);
}

} // namespace
