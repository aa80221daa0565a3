// The used area of a pattern object and cropping or padding the pattern
// around it: what counts as work, how everything moves, line records and
// markers that leave the new size, the undo of the crop byte for byte, and
// sizes or shifts that are refused with nothing changed.
#include "TransformTestSupport.h"

using namespace tme;
using namespace tmtest;

namespace {

class UsedAreaTest : public TransformTest {
protected:
    void Document(c_Object& o, int w, int h) {
        Blank(o, w, h);
        Attach(o, 1, 1);
        tables_.Slot(1).SizeW = static_cast<int16_t>(w);
        tables_.Slot(1).SizeH = static_cast<int16_t>(h);
        o.ColorSort();
    }
    static void AddLine(c_Object& o, int x1, int y1, int x2, int y2, int kind, int pen = 0) {
        o.LineRecords.push_back(BSRecord{static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y1),
                                         static_cast<int16_t>(y2), static_cast<int16_t>(pen), static_cast<uint8_t>(kind)});
        o.LineRecordCount = static_cast<int32_t>(o.LineRecords.size()) - 1;
    }
};

using Area = std::array<int32_t, 4>;

TEST_F(UsedAreaTest, WhatCountsAsWork) {
    c_Object o;
    Blank(o, 10, 10);
    EXPECT_TRUE(o.ClassGetUsedArea());   // empty
    EXPECT_EQ(o.UsedArea, (Area{11, 11, 0, 0}));

    Lay(o, 5, 7, 4, 1, 2);
    EXPECT_TRUE(o.ClassGetUsedArea());
    EXPECT_EQ(o.UsedArea, (Area{5, 7, 5, 7}));

    // A record with a stray petite mark and no pen is no work.
    c_Object e;
    Blank(e, 10, 10);
    CellRecordFindAdd(2, 2, e.CellGrid, e.CellRecords, CellRecord{0, 0, 0, 0, 4});
    e.ClassGetUsedArea();
    EXPECT_EQ(e.UsedArea, (Area{11, 11, 0, 0}));

    // From the middle of cell (3, 3) to the top-right corner of cell (6, 3).
    c_Object b;
    Blank(b, 10, 10);
    AddStitch(b, 5, 5, 12, 4, 1, 0);
    b.ClassGetUsedArea();
    EXPECT_EQ(b.UsedArea, (Area{3, 3, 6, 3}));

    // Knots, beads, placed objects and filled line shapes; other line kinds
    // do not count.
    c_Object p;
    Blank(p, 20, 20);
    AddKnot(p, 7, 7, 1);
    AddBead(p, 30, 9, 1);
    p.CharmPlacements.push_back(CharmPlace{5, 2, 12, 3, 2, 0});
    p.CharmPlaceCount = 1;
    AddLine(p, 0, 0, 40, 40, 1);
    AddLine(p, 12, 30, 16, 34, 50);
    AddLine(p, 12, 30, 16, 34, 51);
    EXPECT_TRUE(p.ClassGetUsedArea());
    EXPECT_EQ(p.UsedArea, (Area{2, 4, 15, 17}));
    // Work that reaches the last column and starts in the first row.
    c_Object f;
    Blank(f, 4, 4);
    Lay(f, 4, 1, 1, 1);
    EXPECT_FALSE(f.ClassGetUsedArea());
}

TEST_F(UsedAreaTest, AMarginAroundOneStitch) {
    c_Object o;
    Document(o, 10, 10);
    Lay(o, 5, 7, 1, 1);
    o.ClassGetUsedArea();
    const std::string before = Content(o);
    o.ClassSetUsedArea(0, true);   // 0 x 0: nothing
    EXPECT_TRUE(Content(o) == before);
    o.ClassSetUsedArea(2, true);
    EXPECT_EQ(o.Width, 4);
    EXPECT_EQ(o.Height, 4);
    EXPECT_EQ(o.CellRecords[size_t(o.CellGrid(3, 3))].PenTL, 1);
    EXPECT_EQ(tables_.records[1].SizeW, 4);
    EXPECT_EQ(o.UndoEntryCount, 0);   // no line records: nothing of its own to record
}

TEST_F(UsedAreaTest, EverythingMovesWithTheWorkAndTheCropIsUndoneByteForByte) {
    c_Object o, placed;
    Document(o, 20, 16);
    Attach(placed, 0, 2, false);
    Blank(placed, 2, 2);
    tables_.Slot(2).PosX = 9;
    tables_.Slot(2).PosY = 8;
    o.CharmPlacements.push_back(CharmPlace{2, 9, 8, 2, 2, 0});
    o.CharmPlacements.push_back(CharmPlace{3, 1, 1, 1, 1, 0});   // lands outside; no table record
    o.CharmPlaceCount = 2;
    Lay(o, 6, 5, 1, 1);
    Lay(o, 8, 7, 3, 2, 1);
    Lay(o, 12, 10, 1, 3);
    AddStitch(o, 10, 8, 14, 12, 1, 8);
    AddKnot(o, 13, 13, 2);
    AddBead(o, 16, 10, 3);
    AddLine(o, 14, 12, 18, 16, 1);      // stays inside
    AddLine(o, 2, 2, 40, 32, 2);        // the old frame: leaves
    AddLine(o, 14, 12, 30, 16, 50, 4);  // a filled shape pair: leaves
    AddLine(o, 14, 12, 30, 16, 51, 4);
    o.Markers[0] = Marker{1, 7.5f, 0, 0, {}};    // horizontal: 7.5 - 5 = 2.5, to even: 2
    o.Markers[1] = Marker{2, 11.0f, 0, 0, {}};   // vertical: 11 - 6 = 5, the new width: stays
    o.Markers[2] = Marker{2, 2.0f, 0, 0, {}};    // vertical: -4: removed
    o.Markers[3] = Marker{1, 13.0f, 0, 0, {}};   // horizontal: 8, beyond 4: removed
    tables_.Window(1).UnderlayMode = 254;
    tables_.Window(1).UnderlayPos = {3, 10};
    tables_.Window(1).UnderlaySize = {5, 5};
    ViewCalls view;   // the lines of the markers that go are emptied

    const std::string before = Content(o);
    o.UsedArea = {6, 5, 12, 10};
    o.UndoSave(20);                 // what the pattern's properties command records
    o.ClassSetUsedArea(-1, true);   // a negative margin crops into the work

    // 12 - 6 - 2 + 1 = 5 across, 10 - 5 - 2 + 1 = 4 down; shift (-6, -5).
    EXPECT_EQ(o.Width, 5);
    EXPECT_EQ(o.Height, 4);
    EXPECT_EQ(o.CellRecords[size_t(o.CellGrid(2, 2))].PenTR, 2);   // cell (8, 7)
    int stitched = 0;
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 5; ++x) stitched += o.CellGrid(x, y) != 0;
    EXPECT_EQ(stitched, 1);   // cells (6, 5) and (12, 10) fall outside
    EXPECT_EQ(o.BackStitches[1], (BSRecord{-2, 2, -2, 2, 1, 8}));
    EXPECT_EQ(o.PointRecords[1].X, 1);
    EXPECT_EQ(o.Beads[1].Y, 0);
    EXPECT_EQ(o.CharmPlacements[1].X, 3);
    EXPECT_EQ(o.CharmPlacements[1].Y, 3);
    EXPECT_EQ(o.CharmPlacements[2].X, -5);   // outside, and there it stays
    EXPECT_EQ(tables_.records[2].PosX, 3);
    EXPECT_EQ(tables_.records[2].PosY, 3);
    EXPECT_EQ(tables_.records[1].SizeW, 5);
    EXPECT_EQ(tables_.records[1].SizeH, 4);
    EXPECT_EQ(tables_.windows[1].View.UnderlayPlace[0], 0);
    EXPECT_EQ(tables_.windows[1].View.UnderlayPlace[1], 5);
    EXPECT_EQ(o.Markers[0].Position, 2.0f);
    EXPECT_EQ(o.Markers[1].Kind, 2);
    EXPECT_EQ(o.Markers[1].Position, 5.0f);
    EXPECT_EQ(o.Markers[2].Kind, 0);
    EXPECT_EQ(o.Markers[3].Kind, 0);
    EXPECT_EQ(view.Slots("MarkerLineHide"), (std::vector<int16_t>{2, 3}));
    ASSERT_EQ(o.LineRecordCount, 1);
    EXPECT_EQ(o.LineRecords[1], (BSRecord{2, 6, 2, 6, 0, 1}));
    EXPECT_EQ(o.UndoEntryCount, 1 + 4);   // 20; three 502 and their 4010

    o.UndoLoad();   // the removed line records come back, the pair in its order
    ASSERT_EQ(o.LineRecordCount, 4);
    EXPECT_EQ(o.LineRecords[2], (BSRecord{2, 18, 2, 6, 4, 50}));
    EXPECT_EQ(o.LineRecords[3], (BSRecord{2, 18, 2, 6, 4, 51}));
    o.UndoLoad();
    EXPECT_TRUE(Content(o) == before);
    EXPECT_EQ(tables_.records[2].PosX, 9);
    EXPECT_EQ(tables_.windows[1].View.UnderlayPlace[0], 3);
}

TEST_F(UsedAreaTest, LineRecordsThatLeaveTheNewSizeGoAsPairsOrAlone) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 5>> lines;   // x1, y1, x2, y2, kind
        int32_t left;
        int32_t entries;
    };
    // The new size is 4 x 4 cells: 2..8 half cells each way.
    const std::vector<Case> cases = {
        {"a single record", {{2, 2, 10, 4, 1}}, 0, 1},
        {"a pair by its first", {{2, 2, 12, 4, 50}, {2, 2, 12, 4, 51}}, 0, 3},
        {"a pair by its second, the next one tested too", {{2, 2, 4, 4, 50}, {4, 4, 12, 4, 51}, {0, 2, 4, 4, 1}}, 0, 4},
        {"odd end points", {{3, 3, 9, 5, 2}, {2, 2, 4, 4, 3}}, 1, 1},
        {"a kind 50 without its partner", {{2, 2, 12, 4, 50}, {2, 2, 4, 4, 1}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c_Object o;
        Document(o, 6, 4);
        for (const auto& l : c.lines) AddLine(o, l[0], l[1], l[2], l[3], l[4]);
        o.UsedArea = {1, 1, 4, 4};   // a crop to 4 x 4 without a shift
        o.ClassSetUsedArea(0, true);
        ASSERT_EQ(o.Width, 4);
        EXPECT_EQ(o.LineRecordCount, c.left);
        EXPECT_EQ(o.UndoEntryCount, c.entries);
    }
}

TEST_F(UsedAreaTest, ASizeBeyondTheGridIsRefusedAndAShiftBeyondSixteenBitsFailsWithNothingChanged) {
    c_Object o;
    Document(o, 10, 10);
    Lay(o, 2, 2, 1, 1);
    o.UsedArea = {1, 1, 3990, 2};
    const std::string before = Content(o);
    {
        ModalCloser closer;
        o.ClassSetUsedArea(10, true);
        EXPECT_NE(closer.text().indexOf("4010 by 22 cells"), -1) << closer.text().toStdString();
    }
    EXPECT_TRUE(Content(o) == before);

    AddKnot(o, 32760, 0, 1);
    o.UsedArea = {2, 2, 2, 2};
    const std::string withKnot = Content(o);
    EXPECT_EQ(ErrorOf([&] { o.ClassSetUsedArea(10, true); }), ErrOverflow);   // +18 half cells
    EXPECT_TRUE(Content(o) == withKnot);
    EXPECT_EQ(o.UndoEntryCount, 0);
}

} // namespace
