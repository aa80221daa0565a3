// Tool and size checks of the pattern object: the tool for the current pen,
// charm cells refitted to new fabric counts, and the pattern enlarged for a
// placed object.
#include <gtest/gtest.h>

#include <QPushButton>

#include "FillTestSupport.h"
#include "core/UI_AskMe.h"
#include "core/b_Dialogs.h"

using namespace tme;
using namespace tmtest;

namespace {

class ToolCheckTest : public FillTest {
protected:
    void SetUp() override {
        FillTest::SetUp();
        Grid(o_, 4, 4);
        Win().CurPen = 2;
        o_.Pens[2].Kind[1] = 0;
        o_.Pens[2].Wish = 47;
    }
    // The results for tools 0..14.
    std::vector<int16_t> All(uint8_t flags = 0) {
        std::vector<int16_t> out;
        for (int16_t t = 0; t <= 14; ++t) out.push_back(o_.CheckFunction(t, flags));
        return out;
    }
    void Family(uint8_t family) { tables_.Window(win_).CraftKind = family; }
};

TEST_F(ToolCheckTest, ThreadPenInACrossStitchPattern) {
    // Every tool a thread pen offers stays; the bead tool, which a thread
    // pen never offers, becomes the first tool its bits allow.
    EXPECT_EQ(All(), (std::vector<int16_t>{0, 1, 2, 3, 4, 5, 6, 7, 1, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(o_.CheckFunction(0, 1), 1);
    o_.Pens[2].Wish = 4 | 8;   // back stitches and knots only
    EXPECT_EQ(All(), (std::vector<int16_t>{0, 6, 6, 6, 6, 6, 6, 7, 6, 6, 10, 11, 12, 13, 14}));
    o_.Pens[2].Wish = 0;   // nothing: the charm tool
    EXPECT_EQ(o_.CheckFunction(1, 0), 10);
}

TEST_F(ToolCheckTest, KnittingPatternsAllowFullCrossesOnly) {
    Family(1);
    EXPECT_EQ(All(), (std::vector<int16_t>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 10, 1, 1, 13, 14}));
    EXPECT_EQ(o_.CheckFunction(0, 1), 1);
    // The fallback follows a set bit even where its tool is not allowed.
    o_.Pens[2].Wish = 2;
    Family(2);
    EXPECT_EQ(o_.CheckFunction(1, 0), 5);
    EXPECT_EQ(o_.CheckFunction(5, 0), 5);
    EXPECT_EQ(o_.CheckFunction(13, 0), 13);
}

TEST_F(ToolCheckTest, BeadPensQuiltingAndEmbroideryDesignsAndPictureConversion) {
    o_.Pens[2].Kind[1] = 1;
    EXPECT_EQ(All(), (std::vector<int16_t>{0, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 11, 8, 8, 14}));
    EXPECT_EQ(o_.CheckFunction(0, 1), 8);

    tables_.QuiltEditor(win_, true);   // a quilting design
    EXPECT_EQ(All(), (std::vector<int16_t>{1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    tables_.QuiltEditor(win_, false);

    o_.EmbStitchCount = 1;   // a machine-embroidery design
    EXPECT_EQ(All(), std::vector<int16_t>(15, 14));
    o_.EmbStitchCount = 0;
    Win().FromPicture = -1;   // the picture is being converted
    EXPECT_EQ(All(), std::vector<int16_t>(15, 14));
}

// A drawing tool ends the floating state (here, a requested island
// detection, which ending it drops); the pointer and unknown tools do not.
TEST_F(ToolCheckTest, FloatingStateEndsOnlyForADrawingTool) {
    for (const int16_t tool : {int16_t(15), int16_t(-1), int16_t(0)}) {
        IslandMode = 3;
        o_.CheckFunction(tool, 2);
        EXPECT_EQ(IslandMode, 3) << tool;
    }
    IslandMode = 3;
    EXPECT_EQ(o_.CheckFunction(6, 0), 6);
    EXPECT_EQ(IslandMode, 3);
    EXPECT_EQ(o_.CheckFunction(6, 2), 6);
    EXPECT_EQ(IslandMode, 1);
    IslandMode = 0;
}

// ---------------------------------------------------------------------------
// Charm cells at new fabric counts

class RefitTest : public FillTest {
protected:
    void SetUp() override {
        FillTest::SetUp();
        Grid(o_, 6, 6);
        o_.CharmExtentX = 10.0f;   // millimetres
        o_.CharmExtentY = 10.0f;
        o_.CharmElementCount = 1;
        o_.CharmElements = {CharmElement{}, CharmElement{}};
        tables_.Slot(2).PosX = 20;
        tables_.Slot(2).PosY = 30;
        tables_.Slot(2).SizeW = 6;
        tables_.Slot(2).SizeH = 6;
    }
};

TEST_F(RefitTest, TenMillimetresAtTwentyEightCountAndTheOriginParity) {
    ASSERT_EQ(o_.CheckSizeVSCounts(100, 100, 28, 28, 0), int16_t(-1));
    // floor(10 x 28 / 25.4 + 0.5) + 1 = 12, made odd.
    EXPECT_EQ(o_.Width, 13);
    EXPECT_EQ(o_.Height, 13);
    EXPECT_EQ(o_.CellGrid.Width(), 13);
    EXPECT_EQ(o_.FabricX, 28);
    const ObjectTableRecord& r = tables_.records[2];
    EXPECT_EQ(r.SizeW, 13);
    EXPECT_EQ(r.PosX, 20 - 4);   // floor((6 - 13) / 2)
    EXPECT_EQ(r.PosY, 30 - 4);

    o_.ClassOrigin(3);   // even sizes
    ASSERT_EQ(o_.CheckSizeVSCounts(100, 100, 28, 28, -1), int16_t(-1));
    EXPECT_EQ(o_.Width, 12);
    EXPECT_EQ(o_.Height, 12);
}

TEST_F(RefitTest, SameCountsUnforcedChangeNothingAndBadCountsAreRefused) {
    EXPECT_EQ(o_.CheckSizeVSCounts(100, 100, 14, 14, 0), int16_t(0));
    EXPECT_EQ(o_.CheckSizeVSCounts(100, 100, 0, 14, -1), int16_t(0));
    o_.CharmExtentX = 1e30f;
    EXPECT_EQ(o_.CheckSizeVSCounts(100, 100, 28, 28, -1), int16_t(0));
    EXPECT_EQ(o_.Width, 6);
    EXPECT_EQ(o_.FabricX, 14);
    EXPECT_EQ(tables_.records[2].SizeW, 6);
}

TEST_F(RefitTest, GridUnitsUnequalCountsAndASmallContainer) {
    o_.CharmElements[1].Flags = 1;   // drawn in cells
    o_.CharmExtentX = 5.0f;
    o_.CharmExtentY = 4.0f;
    ASSERT_EQ(o_.CheckSizeVSCounts(8, 8, 28, 14, 0), int16_t(-1));
    EXPECT_EQ(o_.Width, 7);    // 5 + 1, made odd
    EXPECT_EQ(o_.Height, 3);   // floor(4 x 14 / 28 + 0.5) + 1
    EXPECT_EQ(tables_.records[2].PosX, 2);   // limited to 8 - 7 + 1
    EXPECT_EQ(tables_.records[2].PosY, 6);
    ASSERT_EQ(o_.CheckSizeVSCounts(3, 3, 14, 14, 0), int16_t(-1));
    EXPECT_EQ(tables_.records[2].PosX, 1);   // the container is too small: 1 wins
}

// ---------------------------------------------------------------------------
// Enlarging the pattern for a placed object

TEST_F(FillTest, PatternGrowsForALargerObjectOnceAskedAndUndoes) {
    Grid(o_, 5, 4);
    Full(o_, 5, 4, 3);
    tables_.SetRecord(7, ObjectTableRecord{});
    tables_.Slot(7).SizeW = 8;
    tables_.Slot(7).SizeH = 3;
    tables_.Slot(7).Name = "Rose";
    int asked = 0;
    int16_t code = 0;
    const std::string before = Content(o_);
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            ++asked;
            code = DialogKind;
            f.Btn[1]->click();
        });
        o_.ClassLoadObjectCells(7);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(code, 10);
    EXPECT_EQ(o_.GrowDeclined, 0);
    EXPECT_EQ(o_.Width, 8);
    EXPECT_EQ(o_.Height, 4);
    EXPECT_EQ(At(o_, 5, 4), (CellRecord{3, 3, 3, 3, 0}));
    EXPECT_TRUE(CellRecordIsEmpty(At(o_, 8, 4)));
    EXPECT_EQ(PatWidth, 8);
    o_.ClassLoadObjectCells(7);   // the same object again: no question
    EXPECT_EQ(asked, 1);
    o_.UndoLoad();
    EXPECT_EQ(Content(o_), before);

    // Declined: the pattern stays and the answer is kept.
    tables_.Slot(7).SizeH = 9;
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            ++asked;
            f.Btn[0]->click();
        });
        o_.ClassLoadObjectCells(7);
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(o_.GrowDeclined, -1);
    EXPECT_EQ(o_.Height, 4);

    // An object that fits asks nothing.
    tables_.Slot(7).SizeW = 2;
    tables_.Slot(7).SizeH = 2;
    o_.ClassLoadObjectCells(7);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(o_.GrowDeclined, 0);
}

} // namespace
