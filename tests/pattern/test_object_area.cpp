// Taking a piece into a pattern object, copying a rectangle into an object
// and pasting objects into a pattern: what lands where, what is dropped at
// the edges and in cut regions, the undo entries, and undo giving back the
// saved content byte for byte.
#include <gtest/gtest.h>

#include "AreaTestSupport.h"
#include "platform/Errors.h"

using namespace tme;
using namespace tmtest;

namespace {

class ObjectAreaTest : public AreaTest {};

// A piece with a new pen over a pattern: stitched quarters of the piece
// replace the quarters underneath with their petite bits, empty ones leave
// them; stitches are added (an equal one included); one undo takes it all
// back, the added pen too.
TEST_F(ObjectAreaTest, PasteMergesQuartersAndOneUndoGivesTheContentBack) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 6, 4, {"310", "321"}, true);
    c_Object& d = Obj(doc);
    Cell(d, 2, 2, Full(1));
    Cell(d, 3, 2, Full(2));
    BSRecordAdd(2, 2, 3, 3, d.BackStitches, d.BackStitchCount, 1, 0);
    PointRecordAdd(4, 4, d.PointRecords, d.PointCount, 2);
    BSRecordAdd(5, 1, 6, 2, d.BackStitches, d.BackStitchCount, 2, 0);

    const int16_t piece = Make(0, "Piece", 2, 2, {"310", "699"});
    c_Object& p = Obj(piece);
    Cell(p, 1, 1, CellRecord{2, 0, 0, 1, 1 | 8});   // top-left 699 and bottom-right 310, both petite
    Cell(p, 1, 2, Full(2));
    BSRecordAdd(1, 1, 2, 2, p.BackStitches, p.BackStitchCount, 1, 8);   // lands on the pattern's own stitch
    PointRecordAdd(2, 2, p.Beads, p.BeadCount, 2);

    const std::string before = Content(d);
    d.AreaPasteFromObject(2, 2, piece);
    const int16_t added = PenOf(d, "699");
    ASSERT_EQ(added, 3);
    EXPECT_EQ(CellAt(d, 2, 2), (CellRecord{added, 1, 1, 1, 9}));
    EXPECT_EQ(CellAt(d, 3, 2), Full(2));          // under an empty piece cell
    EXPECT_EQ(CellAt(d, 2, 3), Full(added));
    EXPECT_EQ(CellAt(d, 3, 3), CellRecord{});
    ASSERT_EQ(d.BackStitchCount, 3);
    EXPECT_EQ(d.BackStitches[3], (BSRecord{2, 4, 2, 4, 1, 8}));
    ASSERT_EQ(d.BeadCount, 1);
    EXPECT_EQ(d.Beads[1], (PointRecord{4, 4, added, 0}));
    // The pen count, four cells, a back stitch and a bead under one group.
    EXPECT_EQ(d.UndoEntryCount, 8);
    EXPECT_EQ(d.UndoLastCode, 1001);
    EXPECT_EQ(ObjectTable[piece].PosX, 2);
    EXPECT_TRUE(ObjectTable[piece].Obj);   // the source stays

    d.UndoLoad();
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(d.PenCount, 2);
    EXPECT_EQ(Content(d), before);
}

// The edges: cells and stitches that land outside are dropped and not
// recorded; a stitch end on the right edge itself is inside.
TEST_F(ObjectAreaTest, PieceHalfOutsideKeepsWhatLandsInside) {
    const int16_t doc = Make(0, "Doc", 6, 4, {"310"});
    c_Object& d = Obj(doc);
    const int16_t piece = Make(0, "Piece", 3, 2, {"310"});
    c_Object& p = Obj(piece);
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x) Cell(p, x, y, Full(1));
    BSRecordAdd(1, 1, 3, 1, p.BackStitches, p.BackStitchCount, 1, 0);      // ends on column 7 = Width + 1
    BSRecordAdd(1, 2, 3.5f, 2, p.BackStitches, p.BackStitchCount, 1, 0);   // half a cell further: dropped
    PointRecordAdd(3, 3, p.PointRecords, p.PointCount, 1);                  // on the right edge
    PointRecordAdd(3.5f, 1, p.PointRecords, p.PointCount, 1);               // beyond it

    d.AreaPasteFromObject(5, 3, piece);
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 6; ++x) EXPECT_EQ(d.CellGrid(x, y) != 0, x >= 5 && y >= 3) << x << "," << y;
    ASSERT_EQ(d.BackStitchCount, 1);
    EXPECT_EQ(d.BackStitches[1], (BSRecord{8, 12, 4, 4, 1, 0}));
    ASSERT_EQ(d.PointCount, 1);
    EXPECT_EQ(d.PointRecords[1], (PointRecord{12, 8, 1, 0}));
    // Four cells, one back stitch, one knot: the group counts six.
    EXPECT_EQ(d.UndoEntryCount, 7);
    int16_t code = 0, prev = 0;
    int32_t count = 0;
    d.UndoPop(code);
    d.UndoPop(prev);
    d.UndoPop(count);
    EXPECT_EQ(code, 1001);
    EXPECT_EQ(count, 6);
    d.ClassUndoReset();

    // Completely outside: nothing recorded, the palette still sorted and
    // the view repainted when asked.
    ViewCalls view;
    const std::string kept = Content(d);
    d.SortIds.assign(1, {});
    p.ClassSetData(0, 0);
    p.ClassGetUsage(0, 0);
    AreaRect = {7, 1, 3, 2};
    d.ClassGetArea(-1);
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(d.SortIds.size(), 2u);
    EXPECT_EQ(view.Count("Redraw"), 1);
    EXPECT_EQ(Content(d), kept);
    AreaRect = {};
}

// A piece without stitches records every covered cell and changes nothing.
TEST_F(ObjectAreaTest, EmptyPieceRecordsItsCellsAndChangesNothing) {
    const int16_t doc = Make(0, "Doc", 4, 4, {"310"});
    c_Object& d = Obj(doc);
    Cell(d, 2, 2, CellRecord{1, 0, 0, 1, 8});
    const int16_t piece = Make(0, "Piece", 2, 3, {"310"});
    const std::string before = Content(d);
    d.AreaPasteFromObject(2, 2, piece);
    EXPECT_EQ(d.UndoEntryCount, 7);   // six cells and the group
    EXPECT_EQ(Content(d), before);
    d.UndoLoad();
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(Content(d), before);
}

// Cut regions (line records of kind 1) keep their cells and stitch ends.
TEST_F(ObjectAreaTest, CutRegionsAreLeftAlone) {
    const int16_t doc = Make(0, "Doc", 4, 4, {"310"});
    c_Object& d = Obj(doc);
    d.LineRecords = {BSRecord{}, BSRecord{0, 4, 0, 4, 0, 1}};
    d.LineRecordCount = 1;
    Cell(d, 1, 1, CellRecord{1, 0, 0, 0, 0});
    const int16_t piece = Make(0, "Piece", 4, 4, {"310"});
    c_Object& p = Obj(piece);
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) Cell(p, x, y, Full(1));
    BSRecordAdd(1, 1, 4, 4, p.BackStitches, p.BackStitchCount, 1, 0);
    BSRecordAdd(4, 1, 5, 2, p.BackStitches, p.BackStitchCount, 1, 0);

    const std::string before = Content(d);
    d.AreaPasteFromObject(1, 1, piece);   // the region covers cells 1..2 x 1..2
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x)
            EXPECT_EQ(CellAt(d, x, y), x > 2 || y > 2 ? Full(1) : (x == 1 && y == 1 ? CellRecord{1, 0, 0, 0, 0} : CellRecord{}))
                << x << "," << y;
    // The diagonal starts in the cut region; the short stitch does not touch it.
    ASSERT_EQ(d.BackStitchCount, 1);
    EXPECT_EQ(d.BackStitches[1].X1, 6);
    EXPECT_EQ(d.UndoEntryCount, 14);   // twelve cells, one stitch, the group
    d.UndoLoad();
    EXPECT_EQ(Content(d), before);
}

// A piece that does not hold its area, and a source that is no object, are
// refused before anything changes.
TEST_F(ObjectAreaTest, BadPiecesAreRefusedUnchanged) {
    const int16_t doc = Make(0, "Doc", 4, 4, {"310"});
    c_Object& d = Obj(doc);
    const int16_t piece = Make(0, "Piece", 2, 2, {"310", "699"});
    Cell(Obj(piece), 1, 1, Full(2));
    const std::string before = Content(d);
    Obj(piece).ClassSetData(0, 0);
    Obj(piece).ClassGetUsage(0, 0);
    AreaRect = {1, 1, 3, 3};   // larger than the piece
    EXPECT_EQ(ErrorOf([&] { d.ClassGetArea(0); }), ErrSubscript);
    AreaRect = {};
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(d.PenCount, 1);
    EXPECT_EQ(Content(d), before);
    EXPECT_EQ(ErrorOf([&] { d.AreaPasteFromObject(1, 1, 99); }), ErrSubscript);
    ObjectFree(piece, false);
    EXPECT_EQ(ErrorOf([&] { d.AreaPasteFromObject(1, 1, piece); }), ErrSubscript);
    EXPECT_EQ(Content(d), before);
}

// A rectangle copied into an object of its own: its cells and the stitches
// inside it, the name as given (also empty), at 1, 1; nothing recorded.
TEST_F(ObjectAreaTest, CopyToObject) {
    const int16_t doc = Make(0, "Doc", 6, 5, {"310", "321"});
    c_Object& d = Obj(doc);
    Cell(d, 3, 2, Full(1));
    Cell(d, 4, 3, CellRecord{2, 0, 0, 0, 1});
    BSRecordAdd(3, 2, 5, 4, d.BackStitches, d.BackStitchCount, 2, 0);   // inside
    BSRecordAdd(1, 1, 3, 2, d.BackStitches, d.BackStitchCount, 1, 0);   // starts outside
    const int16_t count = ObjectTableCount;

    const int16_t a = d.AreaCopyToObject(3, 2, 4, 3, "Glyph");
    EXPECT_EQ(ObjectTable[a].Name, "Glyph");
    EXPECT_EQ(ObjectTable[a].PosX, 1);
    EXPECT_EQ(ObjectTable[a].PosY, 1);
    EXPECT_EQ(ObjectTable[a].SizeW, 2);
    EXPECT_EQ(ObjectTable[a].SizeH, 2);
    EXPECT_EQ(ObjectTable[a].Parent, doc);
    const c_Object& o = Obj(a);
    ASSERT_EQ(o.Width, 2);
    ASSERT_EQ(o.Height, 2);
    EXPECT_EQ(o.Pens[static_cast<size_t>(CellAt(o, 1, 1).PenTL)].FlossNo[1], "310");
    EXPECT_EQ(o.Pens[static_cast<size_t>(CellAt(o, 2, 2).PenTL)].FlossNo[1], "321");
    EXPECT_EQ(CellAt(o, 2, 2).Marks, 1);
    EXPECT_EQ(CellAt(o, 2, 1), CellRecord{});
    ASSERT_EQ(o.BackStitchCount, 1);
    EXPECT_EQ(o.BackStitches[1], (BSRecord{0, 4, 0, 4, o.BackStitches[1].Pen, 0}));
    EXPECT_EQ(d.UndoEntryCount, 0);

    const int16_t e = d.AreaCopyToObject(1, 1, 1, 1, "");
    EXPECT_EQ(ObjectTable[e].Name, "");
    EXPECT_EQ(ObjectTable[e].PosX, 1);

    // Outside the pattern or the corners the wrong way round: no object.
    const int16_t made = ObjectTableCount;
    for (const auto& r : std::vector<std::array<int16_t, 4>>{{0, 1, 2, 2}, {1, 1, 7, 2}, {3, 3, 2, 4}, {1, 1, 6, 32767}})
        EXPECT_EQ(ErrorOf([&] { d.AreaCopyToObject(r[0], r[1], r[2], r[3], "x"); }), ErrSubscript);
    EXPECT_EQ(ObjectTableCount, made);
    EXPECT_GT(made, count);
}

} // namespace
