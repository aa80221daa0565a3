// Petite-stitch edits, clearing, the quarter probe, filling empty cells and
// the flood fill of the pattern object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FillTestSupport.h"
#include "core/UI_AskMe.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "platform/Ansi.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace tme;
using namespace tmtest;

namespace {

// ---------------------------------------------------------------------------
// Petite-stitch edits

TEST_F(FillTest, PetiteEditsChooseCellsByMode) {
    struct Case {
        int16_t mode;
        CellRecord cell;
        uint8_t marks;   // the petite byte afterwards
    };
    const Case cases[] = {
        {0, {3, 3, 3, 3, 0}, 15},   // a full cross
        {0, {5, 5, 5, 0, 2}, 2},    // three quarters: not a full cross
        {0, {1, 2, 3, 4, 0}, 0},    // four pens: neither full nor partial
        {1, {5, 5, 5, 0, 0}, 7},
        {1, {3, 3, 3, 3, 1}, 1},
        {1, {1, 2, 3, 4, 0}, 0},
        {2, {0, 0, 0, 0, 0}, 0},    // empty: nothing
        {2, {0, 6, 0, 6, 0}, 10},
        {3, {3, 3, 3, 3, 15}, 0},
        {3, {0, 0, 0, 0, 9}, 0},    // an empty cell loses its marks too
        {7, {3, 3, 3, 3, 4}, 4},    // another mode: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " cell " << c.cell.PenTL << c.cell.PenTR
                                        << c.cell.PenBL << c.cell.PenBR);
        c_Object o;
        Grid(o, 3, 2);
        Put(o, 2, 2, c.cell);
        o.AreaEdit(c.mode);
        CellRecord want = c.cell;
        want.Marks = c.marks;
        EXPECT_EQ(At(o, 2, 2), want);
        EXPECT_EQ(o.UndoEntryCount, 0);
    }
}

// ---------------------------------------------------------------------------
// Clearing

class ClearTest : public FillTest {
protected:
    void SetUp() override {
        FillTest::SetUp();
        Sample();
    }
    // The sample content, with no undo history and the window's filter and
    // pen cleared.
    void Sample() {
        o_.ClassUndoReset();
        Win().SelExclude = 0;
        Win().CurPen = 0;
        CellSelMask.Clear();
        SelMask.Clear();
        Grid(o_, 6, 5);
        Draw(o_, {"123...", "112233", "..4...", "5....6", "123456"});
        Put(o_, 3, 3, CellRecord{3, 4, 3, 0, 5});
        // Stitches: inside, across the edge, inside again (half-cell corners).
        o_.BackStitches = {BSRecord{}, BSRecord{2, 4, 2, 4, 1, 0}, BSRecord{0, 12, 0, 0, 2, 8},
                           BSRecord{4, 6, 6, 6, 3, 0}, BSRecord{8, 9, 8, 9, 3, 16}};
        o_.BackStitchCount = 4;
        o_.PointRecords = {PointRecord{}, PointRecord{3, 3, 1, 0}, PointRecord{11, 9, 2, 0}};
        o_.PointCount = 2;
        o_.Beads = {PointRecord{}, PointRecord{5, 5, 3, 0}, PointRecord{2, 2, 4, 1}};
        o_.BeadCount = 2;
    }
    // The cells, back stitches (pens), knots and beads as one text.
    std::string State() {
        std::string s = Picture(o_) + "bs";
        for (int32_t i = 1; i <= o_.BackStitchCount; ++i) s += " " + std::to_string(o_.BackStitches[size_t(i)].Pen);
        s += " kn";
        for (int32_t i = 1; i <= o_.PointCount; ++i) s += " " + std::to_string(o_.PointRecords[size_t(i)].Pen);
        s += " bd";
        for (int32_t i = 1; i <= o_.BeadCount; ++i) s += " " + std::to_string(o_.Beads[size_t(i)].Pen);
        return s;
    }
};

TEST_F(ClearTest, RectangleTakesEveryKindInsideAndKeepsTheOrderOfTheRest) {
    // Cells 2..4 x 1..3: corners 2..8 x 0..6.
    o_.AreaClear({2, 1, 4, 3}, 0, 0, 0, 0);
    EXPECT_EQ(State(), Joined({"1.....", "1...33", "......", "5....6", "123456"}) +
                           "bs 2 3 kn 2 bd");
    EXPECT_EQ(o_.UndoEntryCount, 0);
}

TEST_F(ClearTest, SelectionFilterLeavesKindsAloneAndCurrentColourOnlyTakesOnePen) {
    Win().SelExclude = 14;   // crosses only
    o_.AreaClear({1, 1, 6, 5}, 0, 0, 0, 0);
    EXPECT_EQ(State(), Joined({"......", "......", "......", "......", "......"}) + "bs 1 2 3 3 kn 1 2 bd 3 4");

    Sample();
    Win().SelExclude = 32;   // every kind, current pen only
    Win().CurPen = 3;
    o_.AreaClear({1, 1, 6, 5}, 0, 0, 0, 0);
    EXPECT_EQ(State(), Joined({"12....", "1122..", "..*...", "5....6", "12.456"}) + "bs 1 2 kn 1 2 bd 4");
    // The cell 3, 4, 3, 0 with petite marks 5 keeps the quarter of pen 4
    // and loses the petite marks of the quarters it cleared.
    EXPECT_EQ(At(o_, 3, 3), (CellRecord{0, 4, 0, 0, 0}));
}

TEST_F(ClearTest, IslandMarksChooseCellsStitchesAndPoints) {
    CellSelMask.Redim(6, 5);
    CellSelMask.Set(1, 2, 255);
    CellSelMask.Set(2, 2, 255);
    SelMask.RedimFrom(0, 13, 11);
    for (int x = 0; x <= 4; ++x)
        for (int y = 2; y <= 4; ++y) SelMask.Set(x, y, 255);
    SelPen = 1;
    IslandMode = 0;   // single colour: stitches and knots of pen 1, no beads
    o_.AreaClear({1, 1, 6, 5}, 0, 0, 0, -1);
    EXPECT_EQ(State(), Joined({"123...", "..2233", "..*...", "5....6", "123456"}) + "bs 2 3 3 kn 2 bd 3 4");

    Sample();
    CellSelMask.Redim(6, 5);
    SelMask.RedimFrom(0, 13, 11);
    for (int x = 0; x <= 4; ++x)
        for (int y = 2; y <= 4; ++y) SelMask.Set(x, y, 255);
    IslandMode = 1;   // all colours: beads too
    o_.AreaClear({1, 1, 6, 5}, 0, 0, 0, -1);
    EXPECT_EQ(State(), Joined({"123...", "112233", "..*...", "5....6", "123456"}) + "bs 2 3 3 kn 2 bd 3");
}

TEST_F(ClearTest, UndoGivesBackTheContentByteForByteAndGroupsAsAsked) {
    // Items from the middle of every list: one undo gives back their order.
    const std::string before = Content(o_);
    o_.AreaClear({2, 1, 4, 3}, -1, 0, 0, 0);
    EXPECT_EQ(o_.UndoLastCode, 1002);
    EXPECT_NE(Content(o_), before);
    o_.UndoLoad();
    EXPECT_EQ(o_.UndoEntryCount, 0);
    EXPECT_EQ(Content(o_), before);

    // Exactly one item, no extra: one entry and no group.
    Sample();
    Win().SelExclude = 14;
    o_.AreaClear({1, 1, 1, 1}, -1, 0, 0, 0);
    EXPECT_EQ(o_.UndoEntryCount, 1);
    EXPECT_EQ(o_.UndoLastCode, 20);

    // One item and one entry of the caller: the group takes both back.
    Sample();
    Win().SelExclude = 14;
    const std::string start = Content(o_);
    o_.UndoSave(201, 2, 4, 6, 8, 2, 0);
    BSRecordAdd(2.0f, 3.0f, 4.0f, 5.0f, o_.BackStitches, o_.BackStitchCount, 2, 0);
    o_.AreaClear({1, 1, 1, 1}, -1, -1, 1, 0);
    EXPECT_EQ(o_.UndoEntryCount, 3);
    EXPECT_EQ(o_.UndoLastCode, 1002);
    o_.UndoLoad();
    EXPECT_EQ(o_.UndoEntryCount, 0);
    EXPECT_EQ(Content(o_), start);

    // Nothing in the area: nothing recorded.
    Sample();
    o_.AreaClear({1, 1, 0, 0}, -1, 0, 0, 0);
    EXPECT_EQ(o_.UndoEntryCount, 0);
}

TEST_F(ClearTest, RedrawsOnlyWhenAsked) {
    ViewCalls view;
    o_.AreaClear({1, 1, 2, 2}, 0, 0, 0, 0);
    EXPECT_EQ(view.Count("Redraw"), 0);
    o_.AreaClear({1, 1, 2, 2}, 0, -1, 0, 0);
    EXPECT_EQ(view.Count("Redraw"), 1);
}

// ---------------------------------------------------------------------------
// Quarter probe and empty cells

TEST_F(FillTest, QuarterProbeReadsOneQuarterAndNeedsTheWorkGrid) {
    Grid(o_, 3, 3);
    Put(o_, 2, 2, CellRecord{1, 2, 3, 4, 0});
    EXPECT_THROW(o_.AreaGetQuarterPen(4, 4, 0), RuntimeError);   // no work grid
    o_.HalfGridColumns = 8;
    o_.HalfGridRows = 8;
    o_.HalfGrid.assign(64, 0);
    EXPECT_EQ(o_.AreaGetQuarterPen(4, 4, 0), 1);
    EXPECT_EQ(o_.AreaGetQuarterPen(5, 4, 0), 2);   // top-right of cell (2, 2)
    EXPECT_EQ(o_.AreaGetQuarterPen(4, 5, 0), 3);
    EXPECT_EQ(o_.AreaGetQuarterPen(5, 5, 0), 4);
    EXPECT_EQ(o_.AreaGetQuarterPen(2, 2, 0), 0);
    o_.HalfGrid[5 * 8 + 5] = -1;
    EXPECT_EQ(o_.AreaGetQuarterPen(5, 5, 0), 32767);   // marked
    EXPECT_THROW(o_.AreaGetQuarterPen(8, 2, 0), RuntimeError);
    InfoPen = 2;   // the warning of an empty quarter does not change the answer
    EXPECT_EQ(o_.AreaGetQuarterPen(2, 2, -1), 0);
}

TEST_F(FillTest, FillEmptyLaysFullCrossesOnEmptyCellsOnlyAndUndoes) {
    Grid(o_, 4, 3);
    Put(o_, 1, 1, CellRecord{0, 5, 0, 0, 2});
    Full(o_, 4, 3, 2);
    Win().CurPen = 3;
    const std::string before = Content(o_);
    EXPECT_TRUE(o_.AreaFillEmpty());
    EXPECT_EQ(At(o_, 1, 1), (CellRecord{0, 5, 0, 0, 2}));
    EXPECT_EQ(Picture(o_), Joined({"*333", "3333", "3332"}));
    EXPECT_EQ(o_.UndoLastCode, 20);
    EXPECT_EQ(PatWidth, 4);   // made current
    o_.UndoLoad();
    EXPECT_EQ(Content(o_), before);

    Win().CurPen = 7;   // not a pen of the object
    EXPECT_FALSE(o_.AreaFillEmpty());
    EXPECT_EQ(o_.UndoEntryCount, 0);
}

// ---------------------------------------------------------------------------
// Flood fill

// The work stack is empty and its files are gone; the work grid is freed.
void ExpectWorkDone(const c_Object& o) {
    EXPECT_EQ(o.UndoCounters[5 - 2][1], 0);
    EXPECT_EQ(o.UndoCounters[5 - 2][2], 0);
    EXPECT_EQ(o.UndoWorkMode, 0);
    EXPECT_EQ(o.HalfGrid.size(), 1u);
}

TEST_F(FillTest, PlainFillOfAnEmptyPatternMakesFullCrossesAndUndoesExactly) {
    Grid(o_, 7, 5);
    const std::string before = Content(o_);
    ASSERT_TRUE(o_.AreaFill(H(7) + 1, H(5) + 1, 3, 0, 0));   // from the bottom-right quarter
    EXPECT_EQ(Picture(o_), Joined({"3333333", "3333333", "3333333", "3333333", "3333333"}));
    // One step of the changed cells under its group.
    EXPECT_EQ(o_.UndoLastCode, 1002);
    ExpectWorkDone(o_);
    o_.UndoLoad();
    EXPECT_EQ(o_.UndoEntryCount, 0);
    EXPECT_EQ(Content(o_), before);
}

TEST_F(FillTest, RingWithAHoleAndAOneCellGap) {
    const std::vector<std::string> ring = {".......", ".11111.", ".1...1.", ".1.2.1.", ".1...1.", ".11111.", "......."};
    Grid(o_, 7, 7);
    Draw(o_, ring);
    // Outside: the ring holds, the hole stays empty.
    ASSERT_TRUE(o_.AreaFill(H(1), H(1), 4, 0, 0));
    EXPECT_EQ(Picture(o_), Joined({"4444444", "4111114", "41...14", "41.2.14", "41...14", "4111114", "4444444"}));
    // Inside the hole: around the cross of pen 2, which stays.
    ASSERT_TRUE(o_.AreaFill(H(3), H(3), 5, 0, 0));
    EXPECT_EQ(Picture(o_), Joined({"4444444", "4111114", "4155514", "4152514", "4155514", "4111114", "4444444"}));
    // The ring itself: one stitched region.
    ASSERT_TRUE(o_.AreaFill(H(2) + 1, H(6), 6, 0, 0));
    EXPECT_EQ(Picture(o_), Joined({"4444444", "4666664", "4655564", "4652564", "4655564", "4666664", "4444444"}));
    ExpectWorkDone(o_);

    // A gap of one cell in the ring lets the outside in.
    c_Object gap;
    Grid(gap, 7, 7);
    Draw(gap, {".......", ".11111.", ".1...1.", ".1.2...", ".1...1.", ".11111.", "......."});
    ASSERT_TRUE(gap.AreaFill(H(1), H(1), 4, 0, 0));
    EXPECT_EQ(Picture(gap), Joined({"4444444", "4111114", "4144414", "4142444", "4144414", "4111114", "4444444"}));
}

TEST_F(FillTest, DiagonalOfQuartersClosesAnEmptyRegionButNotAStitchedOne) {
    // Half stitches from the top-left to the bottom-right corner.
    Grid(o_, 5, 5);
    for (int k = 1; k <= 5; ++k) Put(o_, k, k, CellRecord{1, 0, 0, 1, 0});
    ASSERT_TRUE(o_.AreaFill(H(1), H(5), 2, 0, 0));
    EXPECT_EQ(At(o_, 2, 2), (CellRecord{1, 0, 2, 1, 0}));   // the lower quarter only
    EXPECT_EQ(At(o_, 1, 5), (CellRecord{2, 2, 2, 2, 0}));
    EXPECT_TRUE(CellRecordIsEmpty(At(o_, 5, 1)));

    // The same diagonal left empty in a stitched area: the fill goes across.
    c_Object stitched;
    Grid(stitched, 5, 5);
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x) Full(stitched, x, y, 3);
    for (int k = 1; k <= 5; ++k) Put(stitched, k, k, CellRecord{0, 3, 3, 0, 0});
    ASSERT_TRUE(stitched.AreaFill(H(1), H(5), 4, 0, 0));
    EXPECT_EQ(At(stitched, 5, 1), (CellRecord{4, 4, 4, 4, 0}));
    EXPECT_EQ(At(stitched, 3, 3), (CellRecord{0, 4, 4, 0, 0}));
}

TEST_F(FillTest, TheLastHalfColumnIsReachedDiagonally) {
    Grid(o_, 2, 1);
    Full(o_, 1, 1, 1);
    Put(o_, 2, 1, CellRecord{0, 1, 1, 0, 0});   // (5, 2) only touches (4, 3) at a corner
    ASSERT_TRUE(o_.AreaFill(H(1), H(1), 2, 0, 0));
    EXPECT_EQ(At(o_, 2, 1), (CellRecord{0, 2, 2, 0, 0}));
}

TEST_F(FillTest, FillWithTheStartPenChangesNothingButIsAStep) {
    Grid(o_, 4, 4);
    Draw(o_, {"11..", "1...", "....", "...2"});
    const std::string before = Content(o_);
    ASSERT_TRUE(o_.AreaFill(H(1), H(1), 1, 0, 0));
    EXPECT_EQ(Content(o_), before);
    EXPECT_EQ(o_.UndoEntryCount, 1);
}

TEST_F(FillTest, EmptyingARegionDropsItsPetiteMarks) {
    Grid(o_, 3, 1);
    Put(o_, 1, 1, CellRecord{2, 2, 2, 2, 15});
    Put(o_, 2, 1, CellRecord{2, 2, 0, 0, 3});
    ASSERT_TRUE(o_.AreaFill(H(1), H(1), 0, 0, 0));
    EXPECT_EQ(o_.CellGrid(1, 1), 0);   // the empty record again
    EXPECT_EQ(o_.CellGrid(2, 1), 0);
    Win().CurPen = 1;
    ASSERT_TRUE(o_.AreaFillEmpty());   // so empty cells take crosses
    EXPECT_EQ(Picture(o_), "111\n");
}

// The quarters of the grid as text, one line per half-cell row: the pen
// digit of each quarter ('.' empty).
std::string QuarterPicture(const c_Object& o) {
    std::string s;
    for (int y = 1; y <= o.Height; ++y)
        for (int half = 0; half < 2; ++half) {
            for (int x = 1; x <= o.Width; ++x) {
                const CellRecord r = o.CellRecords[static_cast<size_t>(o.CellGrid(x, y))];
                const int16_t a = half == 0 ? r.PenTL : r.PenBL, b = half == 0 ? r.PenTR : r.PenBR;
                s += a == 0 ? '.' : static_cast<char>('0' + a);
                s += b == 0 ? '.' : static_cast<char>('0' + b);
            }
            s += '\n';
        }
    return s;
}

// The petite bits of the grid as text, like QuarterPicture: 'p' where the
// quarter's petite bit is set, '-' where not.
std::string PetitePicture(const c_Object& o) {
    std::string s;
    for (int y = 1; y <= o.Height; ++y)
        for (int half = 0; half < 2; ++half) {
            for (int x = 1; x <= o.Width; ++x) {
                const uint8_t m = o.CellRecords[static_cast<size_t>(o.CellGrid(x, y))].Marks;
                s += (m & (half == 0 ? 1 : 4)) ? 'p' : '-';
                s += (m & (half == 0 ? 2 : 8)) ? 'p' : '-';
            }
            s += '\n';
        }
    return s;
}

// The patterns laid on a whole empty grid: pen 1 where the pattern is on,
// pen 2 where it is off, quarter by quarter. The pictures were worked out by
// hand from the table of the patterns (cell column C = x \\ 2 for cells, the
// quarter's own x for quarters; pattern 12 rings around the start).
TEST_F(FillTest, EachPatternLaysItsQuartersOnCells) {
    struct Case {
        int style;
        std::vector<std::string> quarters;
    };
    // A 5 x 4 grid filled from the quarter (7, 4).
    const Case cases[] = {
        {2, {"1122112211", "1122112211", "2222222222", "2222222222", "1122112211", "1122112211", "2222222222", "2222222222"}},
        {3, {"1122112211", "1122112211", "1122112211", "1122112211", "1122112211", "1122112211", "1122112211", "1122112211"}},
        {4, {"1111111111", "1111111111", "2222222222", "2222222222", "1111111111", "1111111111", "2222222222", "2222222222"}},
        {5, {"2211222211", "2112222112", "1122221122", "1222211222", "2222112222", "2221122221", "2211222211", "2112222112"}},
        {6, {"1122221122", "1112222112", "2111222211", "2211122221", "2221112222", "2222111222", "1222211122", "1122221112"}},
        {9, {"1111221111", "1111221111", "1111221111", "1111221111", "2222112222", "2222112222", "1111221111", "1111221111"}},
        {10, {"2211221122", "2211221122", "2211221122", "2211221122", "1122112211", "1122112211", "2211221122", "2211221122"}},
        {11, {"2222112222", "2222112222", "1111221111", "1111221111", "2222112222", "2222112222", "1111221111", "1111221111"}},
        {12, {"2222111112", "2211222221", "2211222221", "2211222221", "2211222221", "2211222221", "2222111112", "2222111112"}},
        {13, {"1111221111", "1111221111", "1122221122", "1122221122", "2222222222", "2222222222", "1111221111", "1111221111"}},
        {14, {"1111221111", "1111221111", "2211222211", "2211222211", "2222222222", "2222222222", "1111221111", "1111221111"}},
        {15, {"1122221122", "1122221122", "1111221111", "1111221111", "2222222222", "2222222222", "1122221122", "1122221122"}},
        {16, {"2211222211", "2211222211", "1111221111", "1111221111", "2222222222", "2222222222", "2211222211", "2211222211"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        c_Object o;
        Grid(o, 5, 4);
        const std::string before = Content(o);
        ASSERT_TRUE(o.AreaFill(7, 4, 1, 2, static_cast<int16_t>(c.style)));
        EXPECT_EQ(QuarterPicture(o), Joined(c.quarters));
        EXPECT_EQ(PetitePicture(o), Joined(std::vector<std::string>(8, "----------")));
        o.UndoLoad();
        EXPECT_EQ(Content(o), before);
    }
}

// A fill that makes several new kinds of cell adds their records in the
// order they first appear going down the columns from the left, whatever
// the pattern: the saved file is the same however the fill reads the grid.
TEST_F(FillTest, NewCellKindsJoinTheTableColumnByColumn) {
    for (int style : {6, 21, 22, 24, 28}) {
        SCOPED_TRACE(style);
        c_Object o;
        Grid(o, 6, 5);
        const size_t before = o.CellRecords.size();
        ASSERT_TRUE(o.AreaFill(2, 2, 1, 2, static_cast<int16_t>(style)));
        auto firstSeen = [&](bool byColumns) {
            std::vector<int16_t> seen;
            for (int a = 1; a <= (byColumns ? 6 : 5); ++a)
                for (int b = 1; b <= (byColumns ? 5 : 6); ++b) {
                    const int16_t i = byColumns ? o.CellGrid(a, b) : o.CellGrid(b, a);
                    if (std::find(seen.begin(), seen.end(), i) == seen.end()) seen.push_back(i);
                }
            return seen;
        };
        const std::vector<int16_t> byColumns = firstSeen(true);
        ASSERT_EQ(byColumns.size(), o.CellRecords.size() - before);
        for (size_t k = 0; k < byColumns.size(); ++k) EXPECT_EQ(size_t(byColumns[k]), before + k);
        if (style == 22) {
            // Row by row the kinds come in another order here.
            ASSERT_GE(byColumns.size(), 3u);
            EXPECT_NE(firstSeen(false), byColumns);
        }
    }
}

TEST_F(FillTest, EachPatternLaysItsQuartersOnQuarterStitches) {
    struct Case {
        int style;
        std::vector<std::string> quarters;
    };
    // A 4 x 3 grid filled from the quarter (5, 4); styles 18..32 are the
    // patterns 2..16 on quarters (21 is pattern 5, 28 the rings of 12).
    const Case cases[] = {
        {18, {"22222222", "21212121", "22222222", "21212121", "22222222", "21212121"}},
        {19, {"21212121", "21212121", "21212121", "21212121", "21212121", "21212121"}},
        {20, {"22222222", "11111111", "22222222", "11111111", "22222222", "11111111"}},
        {21, {"22122122", "21221221", "12212212", "22122122", "21221221", "12212212"}},
        {22, {"12212212", "21221221", "22122122", "12212212", "21221221", "22122122"}},
        {23, {"21212121", "12121212", "21212121", "12121212", "21212121", "12121212"}},
        {24, {"22211122", "21212121", "22211122", "11122211", "12121212", "11122211"}},
        {25, {"12112112", "21221221", "12112112", "12112112", "21221221", "12112112"}},
        {26, {"12121212", "21212121", "12121212", "12121212", "21212121", "12121212"}},
        {27, {"12112112", "21221221", "12112112", "21221221", "12112112", "21221221"}},
        {28, {"21222212", "12211221", "12122121", "12122121", "12211221", "21222212"}},
        {29, {"22122122", "22222222", "12112112", "22122122", "22222222", "12112112"}},
        {30, {"12212212", "22222222", "12112112", "12212212", "22222222", "12112112"}},
        {31, {"12112112", "22222222", "22122122", "12112112", "22222222", "22122122"}},
        {32, {"12112112", "22222222", "12212212", "12112112", "22222222", "12212212"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        c_Object o;
        Grid(o, 4, 3);
        ASSERT_TRUE(o.AreaFill(5, 4, 1, 2, static_cast<int16_t>(c.style)));
        EXPECT_EQ(QuarterPicture(o), Joined(c.quarters));
        // The same pattern on petite stitches (16 styles on): the quarters of
        // both pens become petite stitches.
        c_Object p;
        Grid(p, 4, 3);
        ASSERT_TRUE(p.AreaFill(5, 4, 1, 2, static_cast<int16_t>(c.style + 16)));
        EXPECT_EQ(QuarterPicture(p), Joined(c.quarters));
        EXPECT_EQ(PetitePicture(p), Joined(std::vector<std::string>(6, "pppppppp")));
    }
}

// Pattern 7 on cells is a checkerboard of whole cells; on quarters (23) of
// quarters. Pattern 8 on petite stitches (40) without a second pen: the on
// quarters become petite stitches, the off ones stay empty.
TEST_F(FillTest, CheckerboardsAndPetiteStitchesWithoutASecondPen) {
    Grid(o_, 6, 4);
    ASSERT_TRUE(o_.AreaFill(H(1), H(1), 1, 2, 7));
    EXPECT_EQ(Picture(o_), Joined({"212121", "121212", "212121", "121212"}));

    c_Object q;
    Grid(q, 3, 2);
    ASSERT_TRUE(q.AreaFill(H(2), H(2), 1, 2, 23));
    EXPECT_EQ(QuarterPicture(q), Joined({"212121", "121212", "212121", "121212"}));

    c_Object p;
    Grid(p, 4, 3);
    ASSERT_TRUE(p.AreaFill(H(1), H(1), 5, 0, 40));
    // Pattern 8 on quarters x = 2..9, y = 2..7.
    EXPECT_EQ(QuarterPicture(p), Joined({"...555..", ".5.5.5.5", "...555..", "555...55", "5.5.5.5.", "555...55"}));
    EXPECT_EQ(PetitePicture(p), Joined({"---ppp--", "-p-p-p-p", "---ppp--", "ppp---pp", "p-p-p-p-", "ppp---pp"}));
    // The second pen's quarters get their petite bits too.
    c_Object b;
    Grid(b, 4, 3);
    ASSERT_TRUE(b.AreaFill(H(1), H(1), 5, 6, 40));
    EXPECT_EQ(QuarterPicture(b), Joined({"66655566", "65656565", "66655566", "55566655", "56565656", "55566655"}));
    EXPECT_EQ(PetitePicture(b), Joined(std::vector<std::string>(6, "pppppppp")));
}

// A style outside 0..48 is no fill: refused before the undo entry, nothing
// changed.
TEST_F(FillTest, AStyleOutsideTheTableIsRefusedWithNothingChanged) {
    for (int style : {-1, 49, 200}) {
        SCOPED_TRACE(style);
        c_Object o;
        Grid(o, 3, 3);
        Draw(o, {"1..", "...", "..2"});
        const std::string before = Content(o);
        EXPECT_FALSE(o.AreaFill(H(2), H(2), 1, 2, static_cast<int16_t>(style)));
        EXPECT_EQ(o.UndoEntryCount, 0);
        EXPECT_EQ(Content(o), before);
    }
}

// A user's own pattern wider than one: bit (c mod W) of row (r mod H), bit 0
// the lowest; cells count c and r from the cell, quarters from x - 1, y - 1.
TEST_F(FillTest, UserPatternsWiderThanOneReadTheirBitsFromTheLowest) {
    const auto savedSize = FillSize;
    const auto savedRows = FillRows;
    const int16_t savedIndex = FillSlot;
    FillSlot = 1;
    FillSize[1] = {3, 2};
    FillRows[1][0] = 3;   // bits 0 and 1
    FillRows[1][1] = 4;   // bit 2
    Grid(o_, 6, 2);
    ASSERT_TRUE(o_.AreaFill(H(1), H(1), 1, 2, 1));
    EXPECT_EQ(Picture(o_), Joined({"212212", "121121"}));
    c_Object q;
    Grid(q, 3, 1);
    ASSERT_TRUE(q.AreaFill(H(1), H(1), 1, 2, 17));
    EXPECT_EQ(QuarterPicture(q), Joined({"212212", "121121"}));
    FillSize = savedSize;
    FillRows = savedRows;
    FillSlot = savedIndex;
}

TEST_F(FillTest, UserPatternOfWidthOneAndUnusablePatterns) {
    const auto savedSize = FillSize;
    const auto savedRows = FillRows;
    const int16_t savedIndex = FillSlot;
    FillSlot = 2;
    FillSize[2] = {1, 2};   // one column: row 0 set, row 1 clear
    FillRows[2][0] = 1;
    FillRows[2][1] = 0;
    // On cells: the even rows are on.
    Grid(o_, 3, 4);
    ASSERT_TRUE(o_.AreaFill(H(1), H(1), 1, 2, 1));
    EXPECT_EQ(Picture(o_), Joined({"222", "111", "222", "111"}));
    // On quarters (style 17): the bottom halves are on.
    c_Object q;
    Grid(q, 2, 2);
    ASSERT_TRUE(q.AreaFill(H(1), H(1), 1, 2, 17));
    EXPECT_EQ(At(q, 2, 2), (CellRecord{2, 2, 1, 1, 0}));

    // A pattern never set (width 0) or wider or higher than the 30 cells the
    // dialog shows: refused, with nothing recorded.
    for (const std::array<uint8_t, 2> size : {std::array<uint8_t, 2>{0, 3}, std::array<uint8_t, 2>{32, 3},
                                              std::array<uint8_t, 2>{31, 3}, std::array<uint8_t, 2>{3, 31}}) {
        FillSize[2] = size;
        c_Object r;
        Grid(r, 2, 2);
        EXPECT_FALSE(r.AreaFill(H(1), H(1), 1, 2, 33));
        EXPECT_EQ(r.UndoEntryCount, 0);
        EXPECT_TRUE(CellRecordIsEmpty(At(r, 1, 1)));
    }
    // The widest the dialog shows: 30 cells, column 29 its last.
    FillSize[2] = {30, 1};
    FillRows[2][0] = 1 << 29;
    c_Object wide;
    Grid(wide, 31, 1);
    ASSERT_TRUE(wide.AreaFill(H(1), H(1), 1, 2, 1));
    EXPECT_EQ(Picture(wide), Joined({std::string(28, '2') + "122"}));
    FillSize = savedSize;
    FillRows = savedRows;
    FillSlot = savedIndex;
}

TEST_F(FillTest, BadStartsAndPensAreRefusedWithNothingRecorded) {
    Grid(o_, 3, 3);
    EXPECT_FALSE(o_.AreaFill(1, 2, 1, 0, 0));
    EXPECT_FALSE(o_.AreaFill(2, H(3) + 2, 1, 0, 0));
    EXPECT_FALSE(o_.AreaFill(H(1), H(1), 7, 0, 0));
    EXPECT_FALSE(o_.AreaFill(H(1), H(1), 1, -1, 3));
    EXPECT_EQ(o_.UndoEntryCount, 0);
}

TEST_F(FillTest, AWideRegionAsksOnceAndADeclineFillsWhatWasExplored) {
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "declined");
        c_Object o;
        Attach(o, win_, 3);
        Grid(o, 260, 3);
        int asked = 0;
        int16_t code = 0;
        std::string argument;
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            ++asked;
            code = DialogKind;
            argument = DialogTexts[0];
            f.Btn[accept ? 1 : 0]->click();
        });
        ASSERT_TRUE(o.AreaFill(H(1), H(1), 1, 0, 0));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(code, 9);   // "This will change more than %1 cells. Go on?"
        EXPECT_EQ(argument, "200");
        int filled = 0;
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 260; ++x) filled += CellRecordIsEmpty(At(o, x, y)) ? 0 : 1;
        if (accept) {
            EXPECT_EQ(filled, 780);
        } else {
            // Explored up to 400 half cells across: about 200 columns.
            EXPECT_GT(filled, 0);
            EXPECT_LT(filled, 780);
            EXPECT_TRUE(CellRecordIsEmpty(At(o, 260, 3)));
        }
        ExpectWorkDone(o);
    }
}

TEST_F(FillTest, AThousandByThousandPatternFilledFromOneCornerFinishesAndEmptiesTheWorkStack) {
    Grid(o_, 1000, 1000);
    int asked = 0;
    auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
        ++asked;
        f.Btn[1]->click();
    });
    ASSERT_TRUE(o_.AreaFill(H(1), H(1), 2, 0, 0));
    EXPECT_EQ(asked, 1);
    const CellRecord full{2, 2, 2, 2, 0};
    bool all = true;
    for (int y = 1; y <= 1000 && all; ++y)
        for (int x = 1; x <= 1000 && all; ++x) all = At(o_, x, y) == full;
    EXPECT_TRUE(all);
    ExpectWorkDone(o_);
    // No spill file of the work stack is left behind.
    EXPECT_TRUE(QDir(AnsiPath(FolderTemp)).entryList(QStringList{"Undo-*-5-*.tmp"}, QDir::Files).isEmpty());
}

// The region of the quarter (sx, sy) found the plain way: every quarter
// reached through quarters of its pen, eight ways when it is stitched, four
// when it is empty.
std::vector<std::vector<bool>> ReferenceRegion(const c_Object& o, int sx, int sy) {
    const int w2 = 2 * o.Width, h2 = 2 * o.Height;
    auto pen = [&](int hx, int hy) {
        const CellRecord r = o.CellRecords[size_t(o.CellGrid(hx / 2, hy / 2))];
        return (hy & 1) ? ((hx & 1) ? r.PenBR : r.PenBL) : ((hx & 1) ? r.PenTR : r.PenTL);
    };
    const int16_t p0 = pen(sx, sy);
    std::vector<std::vector<bool>> in(static_cast<size_t>(w2 + 2), std::vector<bool>(static_cast<size_t>(h2 + 2)));
    std::vector<std::pair<int, int>> todo{{sx, sy}};
    in[size_t(sx)][size_t(sy)] = true;
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if ((dx == 0 && dy == 0) || (p0 == 0 && dx != 0 && dy != 0)) continue;
                const int nx = x + dx, ny = y + dy;
                if (nx < 2 || ny < 2 || nx > w2 + 1 || ny > h2 + 1 || in[size_t(nx)][size_t(ny)]) continue;
                if (pen(nx, ny) != p0) continue;
                in[size_t(nx)][size_t(ny)] = true;
                todo.emplace_back(nx, ny);
            }
    }
    return in;
}

TEST_F(FillTest, RandomMazesFillExactlyTheRegionWhileTheWorkStackSpillsAndComesBack) {
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        c_Object o;
        Grid(o, 24, 18);
        for (int y = 1; y <= 18; ++y)
            for (int x = 1; x <= 24; ++x) {
                CellRecord r;
                int16_t* q[4] = {&r.PenTL, &r.PenTR, &r.PenBL, &r.PenBR};
                for (int k = 0; k < 4; ++k) *q[k] = static_cast<int16_t>(next() % 3 == 0 ? 0 : 1 + next() % 2);
                Put(o, x, y, r);
            }
        // A work stack of four values to a chunk: the way back spills to
        // files and is read back many times.
        o.UndoCounters[5 - 2][0] = 4;
        const int sx = 2 + static_cast<int>(next() % 48), sy = 2 + static_cast<int>(next() % 36);
        const auto region = ReferenceRegion(o, sx, sy);
        c_Object before;
        Grid(before, 24, 18);
        before.CellGrid = o.CellGrid;
        before.CellRecords = o.CellRecords;
        ASSERT_TRUE(o.AreaFill(static_cast<int16_t>(sx), static_cast<int16_t>(sy), 6, 0, 0));
        for (int hy = 2; hy <= 37; ++hy)
            for (int hx = 2; hx <= 49; ++hx) {
                const CellRecord a = At(o, hx / 2, hy / 2), b = At(before, hx / 2, hy / 2);
                const int k = ((hy & 1) << 1) | (hx & 1);
                const int16_t qa[4] = {a.PenTL, a.PenTR, a.PenBL, a.PenBR};
                const int16_t qb[4] = {b.PenTL, b.PenTR, b.PenBL, b.PenBR};
                ASSERT_EQ(qa[k], region[size_t(hx)][size_t(hy)] ? 6 : qb[k]) << hx << "," << hy;
            }
        ExpectWorkDone(o);
    }
    EXPECT_TRUE(QDir(AnsiPath(FolderTemp)).entryList(QStringList{"Undo-*-5-*.tmp"}, QDir::Files).isEmpty());
}

} // namespace
