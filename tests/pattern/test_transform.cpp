// Mirrors and quarter turns of a pattern object, and repeats: a table of
// stitch kinds at the edges checked against the independent model, the
// round trip that the undo entries replay (byte for byte), repeats laid out,
// taken back and transformed, and refused or failing requests that change
// nothing.
#include "TransformTestSupport.h"

#include <functional>

using namespace tme;
using namespace tmtest;

namespace {

// Adds nothing to TransformTest; the work folder and the object tables used below are inherited
// from it.
class TransformOpsTest : public TransformTest {};

// The four transforms and the one that takes each back.
struct XformOp {
    const char* name;
    // Operation name and single argument under which the model knows the transform; both must
    // describe the same transform as apply.
    const char* model;
    int arg;
    std::function<void(c_Object&)> apply;
    // A mirror is its own inverse, so it is applied twice; a turn is taken back by the opposite
    // turn.
    std::function<void(c_Object&)> back;
};

// The order matters: the test of transformed repeats picks entries by index, 0 and 1 for the
// mirrors and 2 and 3 for the turns, so a new entry belongs at the end.
const std::vector<XformOp>& Ops() {
    static const std::vector<XformOp> ops = {
        {"mirror across", "flip", 1, [](c_Object& o) { o.AreaFlip(true); }, [](c_Object& o) { o.AreaFlip(true); }},
        {"mirror down", "flip", 0, [](c_Object& o) { o.AreaFlip(false); }, [](c_Object& o) { o.AreaFlip(false); }},
        {"turn clockwise", "rotate", 1, [](c_Object& o) { o.AreaRotate(true); }, [](c_Object& o) { o.AreaRotate(false); }},
        {"turn counter-clockwise", "rotate", 0, [](c_Object& o) { o.AreaRotate(false); },
         [](c_Object& o) { o.AreaRotate(true); }},
    };
    return ops;
}

// A 5 x 3 object (an odd width: the middle column mirrors in place) with
// one kind of work at its corners and edges.
struct Sample {
    const char* name;
    std::function<void(c_Object&)> fill;
};

// Gives the four corners and the centre different pens, and steps the position by one from corner
// to corner modulo 4. With position 1 the corners get 1, 2, 3 and 0, so a cell or quarter that
// lands in the wrong place changes the result.
void Corners(c_Object& o, int kind, int position) {
    Lay(o, 1, 1, kind, 1, position);
    Lay(o, 5, 1, kind, 2, (position + 1) % 4);
    Lay(o, 1, 3, kind, 3, (position + 2) % 4);
    Lay(o, 5, 3, kind, 4, (position + 3) % 4);
    Lay(o, 3, 2, kind, 5, position);
}

// Each fill runs on a fresh blank object once per transform, so it must not depend on earlier
// contents. Cells count from 1, while stitch, knot and bead coordinates count half cells from 0:
// the 5 x 3 object ends at (10, 6).
const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = {
        {"full stitches", [](c_Object& o) { Corners(o, 1, 0); }},
        {"three-quarter stitches", [](c_Object& o) { Corners(o, 2, 1); }},
        {"half stitches", [](c_Object& o) {
             Corners(o, 3, 0);
             Lay(o, 2, 2, 3, 6, 1);
         }},
        {"quarter stitches", [](c_Object& o) {
             Corners(o, 4, 0);
             // Corners already laid position 0 in this cell, so two quarters with pens 1 and 6
             // share one record and have to move together.
             Lay(o, 1, 1, 4, 6, 3);
         }},
        {"petite stitches", [](c_Object& o) {
             Corners(o, 5, 2);
             Lay(o, 5, 3, 4, 7, 1);   // a petite and a quarter stitch in one cell
         }},
        {"straight back stitches", [](c_Object& o) {
             AddStitch(o, 0, 0, 10, 0, 1, 0);     // the top edge
             AddStitch(o, 10, 0, 10, 6, 2, 3);    // the right edge, a style in the low bits
             AddStitch(o, 0, 6, 2, 4, 3, 5);
             AddStitch(o, 9, 3, 10, 6, 4, 0);
         }},
        {"curved back stitches", [](c_Object& o) {
             int pen = 1;
             // The four curve kinds differ in the bits from 8 upwards; the low bits carry the
             // style, which a transform has to keep. Each kind is drawn falling, rising, upright
             // and level because its change depends on the direction of the line.
             for (int kind : {8, 16, 24, 32}) {
                 AddStitch(o, 0, 0, 2, 2, pen, kind);          // falling
                 AddStitch(o, 8, 6, 10, 4, pen, kind | 2);     // rising, with a style
                 AddStitch(o, 4, 2, 4, 6, pen, kind);          // upright
                 AddStitch(o, 10, 3, 6, 3, pen, kind);         // level, leftwards
                 ++pen;
             }
         }},
        {"knots and beads", [](c_Object& o) {
             AddKnot(o, 0, 0, 1);
             AddKnot(o, 10, 6, 2);
             // The exact centre in half cells: a mirror across gives 10 - 5 = 5 and a mirror down
             // 6 - 3 = 3, so this knot stays put.
             AddKnot(o, 5, 3, 3);
             AddBead(o, 10, 0, 4);
             AddBead(o, 0, 6, 5);
             AddBead(o, 1, 5, 6);
         }},
    };
    return samples;
}

// Runs 8 samples through 4 transforms and collects the 32 cases, so that the model is run once for
// all of them. The three lists grow in step and are matched by index at the end.
TEST_F(TransformOpsTest, EveryStitchKindAtTheEdgesMatchesTheModelAndComesBackExactly) {
    QJsonArray cases;
    std::vector<QJsonObject> actual;
    std::vector<std::string> labels;
    for (const Sample& sample : Samples()) {
        for (const XformOp& op : Ops()) {
            const std::string label = std::string(sample.name) + ", " + op.name;
            c_Object o;
            Blank(o, 5, 3);
            sample.fill(o);
            // The save tidies the record list (equal records merged, unused
            // ones dropped): the model starts from the list as saved.
            const std::string before = Content(o);
            // Must come before the transform is applied: the model needs the object as it was and
            // works out the result on its own.
            cases.append(ModelCase(op.model, {op.arg}, o));
            op.apply(o);
            // With the record list and the grid of indexes: the numbering
            // that the saved bytes hold.
            actual.push_back(ModelOf(o, true));
            labels.push_back(label);
            // Undo replays the opposite transform.
            op.back(o);
            // The saved bytes are compared whole, so a record list numbered differently fails here
            // even if the picture is the same.
            EXPECT_TRUE(Content(o) == before) << label;
        }
    }
    const QJsonArray expected = RunModel(cases, work_.path());
    // Stops the test if the model returned another number of results, since the loop below pairs
    // them by index.
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(actual.size()));
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(Text(actual[i]), Text(expected[static_cast<qsizetype>(i)].toObject())) << labels[i];
}

TEST_F(TransformOpsTest, MirrorsMoveCellsQuartersAndCurveKinds) {
    c_Object o;
    Blank(o, 3, 1);
    Lay(o, 1, 1, 1, 1);
    Lay(o, 2, 1, 1, 2);
    Lay(o, 3, 1, 1, 3);
    o.AreaFlip(true);
    std::vector<int16_t> pens;
    // A grid entry is an index into CellRecords, not a pen, so the pen is read through the record.
    // Pens 1, 2, 3 from left to right come out as 3, 2, 1.
    for (int x = 1; x <= 3; ++x) pens.push_back(o.CellRecords[static_cast<size_t>(o.CellGrid(x, 1))].PenTL);
    EXPECT_EQ(pens, (std::vector<int16_t>{3, 2, 1}));

    // Pen 5 in the top-left quarter only, as a petite stitch.
    c_Object p;
    Blank(p, 2, 2);
    // The pen sits in the first field and the petite mark in the fifth. Mirroring moves the cell
    // from column 1 to column 2, the pen to the second field and the mark from 1 to 2; the cell
    // left behind gets index 0, which means empty.
    CellRecordFindAdd(1, 1, p.CellGrid, p.CellRecords, CellRecord{5, 0, 0, 0, 1});
    p.AreaFlip(true);
    EXPECT_EQ(p.CellGrid(1, 1), 0);
    EXPECT_EQ(p.CellRecords[static_cast<size_t>(p.CellGrid(2, 1))], (CellRecord{0, 5, 0, 0, 2}));

    c_Object q;
    Blank(q, 2, 2);
    // Four stitches on the same falling line, one per curve kind, each with 4 in the low bits. The
    // mirror across leaves kinds 8 and 16 as they are, the mirror down exchanges them (12 becomes
    // 20 and 20 becomes 12), and 24 and 32 stay through both.
    for (int kind : {8, 16, 24, 32}) AddStitch(q, 0, 0, 2, 2, 1, kind | 4);
    q.AreaFlip(true);
    EXPECT_EQ(q.BackStitches[1].Style, 8 | 4);
    EXPECT_EQ(q.BackStitches[2].Style, 16 | 4);
    q.AreaFlip(false);
    std::vector<int> kinds;
    for (int k = 1; k <= 4; ++k) kinds.push_back(q.BackStitches[static_cast<size_t>(k)].Style);
    EXPECT_EQ(kinds, (std::vector<int>{16 | 4, 8 | 4, 24 | 4, 32 | 4}));
}

TEST_F(TransformOpsTest, UprightAndLevelCurvedStitchesKeepTheirKindSoThatATurnIsTakenBack) {
    // Drawn straight whatever their kind; a turn and the turn back must give
    // the same stitch.
    for (bool cw : {true, false}) {
        // BSRecord is initialised in the order X1, X2, Y1, Y2, while AddStitch takes X1, Y1, X2,
        // Y2. So {4, 4, 2, 6} is an upright line at x 4 from y 2 to y 6, and {2, 8, 3, 3} a level
        // one at y 3.
        for (const BSRecord& s : {BSRecord{4, 4, 2, 6, 1, 8}, BSRecord{4, 4, 6, 2, 1, 16}, BSRecord{2, 8, 3, 3, 1, 8 | 2},
                                  BSRecord{8, 2, 3, 3, 1, 16}}) {
            EXPECT_EQ(BackStitchStyleRotate(s, cw).Style, s.Style);
            c_Object o;
            Blank(o, 5, 4);
            AddStitch(o, s.X1, s.Y1, s.X2, s.Y2, s.Pen, s.Style);
            o.AreaRotate(cw);
            o.AreaRotate(!cw);
            EXPECT_EQ(o.BackStitches[1], s);
        }
    }
}

// In a clockwise turn of a 4 x 2 object, cell (x, y) goes to (3 - y, x): (1, 1) lands on (2, 1)
// and (4, 2) on (1, 4). In half cells a point goes to (4 - y, x), which takes the knot from (0, 0)
// to (4, 0). The falling stitch becomes a rising one, so its kind changes from 8 to 16.
TEST_F(TransformOpsTest, QuarterTurnSwapsTheSizeAndItsTableRecord) {
    c_Object o;
    Attach(o, 0, 7);
    // The table record keeps its own copy of the size; it is filled by hand here so that the turn
    // has a matching 4 x 2 to swap.
    tables_.Slot(7).SizeW = 4;
    tables_.Slot(7).SizeH = 2;
    Blank(o, 4, 2);
    Lay(o, 1, 1, 1, 1);
    Lay(o, 4, 2, 1, 2);
    AddKnot(o, 0, 0, 1);
    AddStitch(o, 0, 0, 2, 2, 1, 8);
    o.AreaRotate(true);
    EXPECT_EQ(o.Width, 2);
    EXPECT_EQ(o.Height, 4);
    EXPECT_EQ(tables_.records[7].SizeW, 2);
    EXPECT_EQ(tables_.records[7].SizeH, 4);
    EXPECT_EQ(o.CellRecords[static_cast<size_t>(o.CellGrid(2, 1))].PenTL, 1);
    EXPECT_EQ(o.CellRecords[static_cast<size_t>(o.CellGrid(1, 4))].PenTL, 2);
    EXPECT_EQ(o.PointRecords[1].X, 4);
    EXPECT_EQ(o.PointRecords[1].Y, 0);
    EXPECT_EQ(o.BackStitches[1].Style, 16);
    o.AreaRotate(false);
    EXPECT_EQ(o.BackStitches[1], (BSRecord{0, 2, 0, 2, 1, 8}));
    EXPECT_EQ(tables_.records[7].SizeW, 4);
}

TEST_F(TransformOpsTest, ACoordinateBeyondSixteenBitsFailsAndChangesNothing) {
    // A knot far outside the pattern, as a damaged file may hold it: its
    // mirror 2 x 4 + 32760 does not fit 16 bits.
    c_Object o;
    Blank(o, 4, 3);
    Lay(o, 1, 1, 1, 1);
    AddStitch(o, 0, 0, 2, 2, 1, 8);
    AddKnot(o, -32760, 0, 1);
    const std::string before = Content(o);
    // Copied after Content, because the save may tidy the record list and a copy taken earlier
    // could then differ without any transform.
    const auto records = o.CellRecords;
    EXPECT_EQ(ErrorOf([&] { o.AreaFlip(true); }), ErrOverflow);
    // The mirror puts the knot's x at 8 + 32760 = 32768, one past the 16-bit limit. The
    // counter-clockwise turn puts the same number in y. A clockwise turn would keep -32760 as y,
    // which still fits.
    EXPECT_EQ(ErrorOf([&] { o.AreaRotate(false); }), ErrOverflow);
    EXPECT_EQ(o.CellRecords, records);
    EXPECT_TRUE(Content(o) == before);
    EXPECT_NO_THROW(o.AreaFlip(false));   // the knot's row stays
}

TEST_F(TransformOpsTest, AFullRecordTableFailsAndChangesNothing) {
    // 32767 records in use, each cell a different pen pair: mirroring needs
    // new records that no longer fit.
    c_Object o;
    Blank(o, 200, 164);
    for (int y = 1; y <= 164; ++y)
        for (int x = 1; x <= 200; ++x) {
            const int n = (y - 1) * 200 + x;
            // There are 200 x 164 = 32800 cells, more than the table can hold, so the last few
            // stay empty.
            if (n >= kCellRecordsMax) continue;
            // The remainder and the quotient by 999 make every pair unique, so no two cells share
            // a record. Mirroring swaps the first two pens: (500, 1) needs (1, 500), which is not
            // in the list because the second pen stays at 33 or below.
            o.CellRecords.push_back(CellRecord{static_cast<int16_t>(n % 999 + 1), static_cast<int16_t>(n / 999 + 1), 0, 0, 0});
            o.CellGrid(x, y) = static_cast<int16_t>(o.CellRecords.size() - 1);
        }
    const auto records = o.CellRecords;
    const auto grid = o.CellGrid;
    EXPECT_EQ(ErrorOf([&] { o.AreaFlip(true); }), ErrOverflow);
    // The failure has to leave both the records and the grid untouched, since grid entries are
    // positions in the record list and would point to wrong records if only one had changed.
    EXPECT_EQ(o.CellRecords, records);
    EXPECT_EQ(o.CellGrid, grid);
}

// ---------------------------------------------------------------------------
// Repeats

// A 10 x 8 motif with a cell in column 1 and a back stitch from (0, 0) to
// (2, 2).
void Motif(c_Object& o, int style = 0) {
    Blank(o, 10, 8);
    Lay(o, 1, 1, 1, 1);
    Lay(o, 1, 2, 4, 2, 0);
    AddStitch(o, 0, 0, 2, 2, 1, style);
    AddKnot(o, 1, 1, 2);
    // In half cells the motif ends at (20, 16), so this bead sits in the last cell, opposite the
    // knot, and shows whether a copy keeps its far corner.
    AddBead(o, 19, 15, 3);
}

TEST_F(TransformOpsTest, RepeatLaysCopiesAcrossWithGapsAndMirrors) {
    c_Object o;
    Motif(o);
    // The arguments are copies across, copies down, gap across, gap down and mirror mode. Copies
    // do not count the motif itself: 3 x 10 + 2 x 3 = 36 columns. Each copy starts 13 columns, or
    // 26 half cells, after the one before, hence the cells at 1, 14 and 27.
    ASSERT_TRUE(o.ObjectRepeat(2, 0, 3, 0, 0));
    EXPECT_EQ(o.Width, 36);
    EXPECT_EQ(o.Height, 8);
    for (int x : {1, 14, 27}) EXPECT_NE(o.CellGrid(x, 1), 0) << x;
    EXPECT_EQ(o.BackStitchCount, 3);
    EXPECT_EQ(o.BackStitches[2], (BSRecord{26, 28, 0, 2, 1, 0}));
    EXPECT_EQ(o.BackStitches[3], (BSRecord{52, 54, 0, 2, 1, 0}));
    EXPECT_EQ(o.Repeat.CopiesX, 2);
    EXPECT_EQ(o.Repeat.GapX, 3);
    EXPECT_EQ(o.Repeat.MotifWidth, 10);

    c_Object m;
    Motif(m);
    // Mode 1 mirrors every other copy left to right. The first copy fills columns 14 to 23, so
    // motif column 1 lands on 23. Its stitch starts at 26 + 20 - 0 = 46 and ends at 26 + 20 - 2 =
    // 44.
    ASSERT_TRUE(m.ObjectRepeat(2, 0, 3, 0, 1));
    EXPECT_NE(m.CellGrid(23, 1), 0);   // motif column 1 in the mirrored copy
    EXPECT_EQ(m.CellGrid(14, 1), 0);
    EXPECT_NE(m.CellGrid(27, 1), 0);   // the second copy is plain
    EXPECT_EQ(m.BackStitches[2], (BSRecord{46, 44, 0, 2, 1, 0}));

    c_Object c;
    Motif(c, 8 | 1);
    // Mode 2 turns the copy upside down. As with a mirror down, kind 8 becomes 16 and keeps its
    // low bit, while kind 24 below is unchanged.
    ASSERT_TRUE(c.ObjectRepeat(1, 0, 0, 0, 2));
    EXPECT_EQ(c.BackStitches[2].Style, 16 | 1);
    c_Object d;
    Motif(d, 24);
    ASSERT_TRUE(d.ObjectRepeat(1, 0, 0, 0, 2));
    EXPECT_EQ(d.BackStitches[2].Style, 24);
}

TEST_F(TransformOpsTest, RepeatLayoutsMatchTheModel) {
    struct Layout {
        int cx, cy, gx, gy, mode;
    };
    // Covers copies in one and in both directions, several combinations of the mirror bits up to
    // all four (15), and negative gaps. The gaps -9 and -7 are the least allowed for a 10 x 8
    // motif and leave a step of one cell.
    const std::vector<Layout> layouts = {
        {2, 0, 3, 0, 0}, {2, 0, 3, 0, 1}, {1, 0, 0, 0, 2}, {3, 2, 1, 2, 3},  {0, 1, 0, 0, 4},
        {2, 1, 0, 1, 15}, {3, 0, -9, 0, 1}, {0, 3, 0, -7, 8}, {2, 2, -4, -3, 6}, {1, 1, 2, 0, 12},
    };
    QJsonArray cases;
    std::vector<QJsonObject> actual;
    for (const Layout& l : layouts) {
        c_Object o;
        Motif(o, 16);
        Lay(o, 10, 8, 2, 4, 3);
        Lay(o, 6, 3, 5, 5, 1);
        AddStitch(o, 20, 16, 14, 12, 2, 8);
        AddKnot(o, 20, 0, 3);
        cases.append(ModelCase("repeat", {l.cx, l.cy, l.gx, l.gy, l.mode}, o));
        ASSERT_TRUE(o.ObjectRepeat(static_cast<int16_t>(l.cx), static_cast<int16_t>(l.cy), static_cast<int16_t>(l.gx),
                                   static_cast<int16_t>(l.gy), static_cast<int16_t>(l.mode)));
        // Taken without the record list and grid, unlike the test of single transforms, so the
        // numbering of records is not compared here.
        actual.push_back(ModelOf(o));
    }
    const QJsonArray expected = RunModel(cases, work_.path());
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(actual.size()));
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(Text(actual[i]), Text(expected[static_cast<qsizetype>(i)].toObject())) << "layout " << i;
}

TEST_F(TransformOpsTest, MirroredRowsDownCopyTheWholeFirstBand) {
    c_Object o;
    Blank(o, 3, 2);
    Lay(o, 1, 1, 1, 1);
    // The first band is 3 + 1 + 3 = 7 columns wide with cells at 1 and 5. The band below is
    // mirrored over the full 7 columns, x to 8 - x, so they land on 7 and 3, in row 3 because the
    // motif is 2 rows high.
    ASSERT_TRUE(o.ObjectRepeat(1, 1, 1, 0, 4));   // rows down mirrored left to right
    EXPECT_EQ(o.Width, 7);
    EXPECT_EQ(o.Height, 4);
    EXPECT_NE(o.CellGrid(1, 1), 0);
    EXPECT_NE(o.CellGrid(5, 1), 0);
    EXPECT_NE(o.CellGrid(7, 3), 0);   // column 1 across the full width
    EXPECT_NE(o.CellGrid(3, 3), 0);   // column 5
}

TEST_F(TransformOpsTest, TakingARepeatBackAndLayingItTwiceGiveTheSameContent) {
    c_Object o;
    Motif(o, 8);
    SyncMotif(o);
    const std::string bare = Content(o);
    ASSERT_TRUE(o.ObjectRepeat(2, 1, 3, 2, 5));
    const std::string laid = Content(o);
    // The second call starts again from the motif, not from the laid copies; otherwise the 36 x 18
    // result would itself be repeated and the bytes would differ.
    ASSERT_TRUE(o.ObjectRepeat(2, 1, 3, 2, 5));
    EXPECT_TRUE(Content(o) == laid);
    // Zero copies in both directions takes the repeat back: size, stitches, knots and beads shrink
    // to the motif. Copies, gaps and mirror mode return to 0, but the motif counts stay, as
    // MotifBeads 1 shows.
    ASSERT_TRUE(o.ObjectRepeat(0, 0, 0, 0, 0));
    EXPECT_EQ(o.Width, 10);
    EXPECT_EQ(o.Height, 8);
    EXPECT_EQ(o.BackStitchCount, 1);
    EXPECT_EQ(o.PointCount, 1);
    EXPECT_EQ(o.BeadCount, 1);
    EXPECT_EQ(o.Repeat.CopiesX, 0);
    EXPECT_EQ(o.Repeat.GapY, 0);
    EXPECT_EQ(o.Repeat.MirrorMode, 0);
    EXPECT_EQ(o.Repeat.MotifBeads, 1);
    EXPECT_TRUE(Content(o) == bare);
}

TEST_F(TransformOpsTest, ANegativeGapOverlapsAndTheLastCopyWins) {
    c_Object o;
    Blank(o, 3, 1);
    Lay(o, 1, 1, 1, 1);
    Lay(o, 2, 1, 1, 2);   // column 3 empty
    // The step is 3 - 2 = 1 column, so the copies start at columns 1, 2 and 3 and the width is 3 x
    // 3 - 2 x 2 = 5. Column 2 gets pen 2 from the motif and then pen 1 from the first copy. Column
    // 5 matches the empty motif column and reads pen 0 through record 0.
    ASSERT_TRUE(o.ObjectRepeat(2, 0, -2, 0, 0));
    EXPECT_EQ(o.Width, 5);
    std::vector<int16_t> pens;
    for (int x = 1; x <= 5; ++x) pens.push_back(o.CellRecords[static_cast<size_t>(o.CellGrid(x, 1))].PenTL);
    EXPECT_EQ(pens, (std::vector<int16_t>{1, 1, 1, 2, 0}));
}

TEST_F(TransformOpsTest, ARepeatBeyondTheGridIsRefusedWithAMessageAndNothingChanges) {
    c_Object o;
    Motif(o);
    const std::string before = Content(o);
    const RepeatSet repeat = o.Repeat;
    {
        // Must exist before the call, because the refusal shows a message that has to be closed.
        // The block ends this closer before the next request gets its own.
        ModalCloser closer;
        EXPECT_FALSE(o.ObjectRepeat(255, 0, 6, 0, 0));   // 256 x 10 + 255 x 6 = 4090 columns
        EXPECT_NE(closer.text().indexOf("4090 by 8 cells"), -1) << closer.text().toStdString();
        EXPECT_NE(closer.text().indexOf("4000 by 4000"), -1);
    }
    EXPECT_TRUE(Content(o) == before);
    EXPECT_EQ(o.Repeat, repeat);
    {
        ModalCloser closer;
        // The same limit holds downwards: 256 x 8 + 255 x 100 = 27548 rows.
        EXPECT_FALSE(o.ObjectRepeat(0, 255, 0, 100, 0));
        EXPECT_TRUE(closer.any());
    }
    // The limit is inclusive: 2 x 10 + 3980 = 4000 columns are accepted.
    EXPECT_TRUE(o.ObjectRepeat(1, 0, 3980, 0, 0));   // exactly 4000
    EXPECT_EQ(o.Width, 4000);
}

TEST_F(TransformOpsTest, RepeatArgumentsOutsideTheirDomainAreErrorsThatChangeNothing) {
    c_Object o;
    Motif(o);
    const std::string before = Content(o);
    // Unlike a repeat that is merely too large, which returns false with a message, an argument
    // outside its range raises an error. Copies run from 0 to 255 and the mode from 0 to 15.
    EXPECT_EQ(ErrorOf([&] { o.ObjectRepeat(256, 0, 0, 0, 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { o.ObjectRepeat(-1, 0, 0, 0, 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { o.ObjectRepeat(1, 0, 0, 0, 16); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { o.ObjectRepeat(1, 0, -10, 0, 0); }), ErrInvalidArgument);   // 1 - 10 = -9 is the least
    // The motif is 8 rows high, so a gap of -8 would put the copy exactly on the motif; -7 is the
    // least.
    EXPECT_EQ(ErrorOf([&] { o.ObjectRepeat(0, 1, 0, -8, 0); }), ErrInvalidArgument);
    // A repeat whose motif record does not fit its content (a damaged file).
    c_Object d;
    Motif(d);
    d.Repeat.CopiesX = 1;
    // One copy marks the object as a repeat, and a motif of 11 columns cannot lie in a width of
    // 10. Taking the repeat back and mirroring both have to notice this before they change
    // anything.
    d.Repeat.MotifWidth = 11;
    d.Repeat.MotifHeight = 8;
    EXPECT_EQ(ErrorOf([&] { d.ObjectRepeat(0, 0, 0, 0, 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { d.AreaFlip(true); }), ErrInvalidArgument);
    EXPECT_EQ(d.Width, 10);
    EXPECT_TRUE(Content(o) == before);
}

TEST_F(TransformOpsTest, AnObjectTurnedSinceItsLastLayoutRepeatsItsTurnedContent) {
    c_Object o;
    Blank(o, 3, 2);
    o.Repeat.MotifWidth = 3;   // as ClassGetData keeps them
    o.Repeat.MotifHeight = 2;
    Lay(o, 3, 1, 1, 1);
    o.AreaRotate(true);   // 2 x 3 now; the motif fields are not a repeat's
    // With no copies laid, the motif size is taken afresh from the turned object, 2 x 3, not from
    // the stored 3 x 2. The cell at (3, 1) has turned to (2, 3), and its copy lies two columns on
    // at (4, 3).
    ASSERT_TRUE(o.ObjectRepeat(1, 0, 0, 0, 0));
    EXPECT_EQ(o.Width, 4);
    EXPECT_EQ(o.Height, 3);
    EXPECT_EQ(o.Repeat.MotifWidth, 2);
    EXPECT_EQ(o.Repeat.MotifHeight, 3);
    EXPECT_NE(o.CellGrid(2, 3), 0);
    EXPECT_NE(o.CellGrid(4, 3), 0);
}

TEST_F(TransformOpsTest, TurningARepeatTurnsItsMotifAndSwapsItsAxes) {
    c_Object o;
    Attach(o, 0, 3);
    Blank(o, 3, 2);
    Lay(o, 1, 1, 1, 1);
    AddStitch(o, 0, 0, 2, 2, 1, 8);
    ASSERT_TRUE(o.ObjectRepeat(1, 0, 1, 0, 0));
    tables_.Slot(3).SizeW = 7;
    tables_.Slot(3).SizeH = 2;
    ASSERT_EQ(o.Width, 7);
    const std::string before = Content(o);
    // The turn works on the motif and lays it out again with the axes exchanged: one copy across
    // with gap 1 becomes one copy down with gap 1, and the height is 2 x 3 + 1 = 7.
    o.AreaRotate(true);
    EXPECT_EQ(o.Repeat.CopiesX, 0);
    EXPECT_EQ(o.Repeat.CopiesY, 1);
    EXPECT_EQ(o.Repeat.GapY, 1);
    EXPECT_EQ(o.Repeat.MotifWidth, 2);
    EXPECT_EQ(o.Repeat.MotifHeight, 3);
    EXPECT_EQ(o.Width, 2);
    EXPECT_EQ(o.Height, 7);
    EXPECT_EQ(tables_.records[3].SizeW, 2);
    EXPECT_EQ(tables_.records[3].SizeH, 7);
    o.AreaRotate(false);
    EXPECT_TRUE(Content(o) == before);
}

// Needs two runs of the model: the first transforms the bare motifs, the second lays out those
// results. The object under test goes the other way, being repeated first and then transformed,
// and both ways must meet in the same content.
TEST_F(TransformOpsTest, TransformsOfARepeatMatchTheModelOfTheTransformedMotif) {
    QJsonArray motifCases;
    std::vector<QJsonObject> actual;
    struct Case {
        int op;   // index into Ops()
        int cx, cy, gx, gy, mode;
    };
    const std::vector<Case> list = {{0, 2, 1, 1, 0, 5}, {1, 1, 2, 0, 2, 6}, {2, 2, 1, 1, 0, 5}, {3, 1, 2, 1, 2, 13}};
    for (const Case& c : list) {
        const XformOp& op = Ops()[static_cast<size_t>(c.op)];
        c_Object o;
        Motif(o, 16);
        Lay(o, 10, 8, 2, 4, 3);
        // Recorded before the repeat is laid, so that the model receives only the motif.
        motifCases.append(ModelCase(op.model, {op.arg}, o));
        ASSERT_TRUE(o.ObjectRepeat(static_cast<int16_t>(c.cx), static_cast<int16_t>(c.cy), static_cast<int16_t>(c.gx),
                                   static_cast<int16_t>(c.gy), static_cast<int16_t>(c.mode)));
        const std::string before = Content(o);
        op.apply(o);
        // Has to be read between the transform and its reversal, since op.back restores the
        // earlier state.
        actual.push_back(ModelOf(o));
        op.back(o);
        EXPECT_TRUE(Content(o) == before) << op.name;
    }
    // The model transforms the motif first, then lays it out (axes swapped
    // for a turn).
    const QJsonArray motifs = RunModel(motifCases, work_.path());
    QJsonArray layoutCases;
    for (size_t i = 0; i < list.size(); ++i) {
        const Case& c = list[i];
        const bool turn = std::string(Ops()[static_cast<size_t>(c.op)].model) == "rotate";
        // For a turn, copies and gaps change places: {2, 1, 1, 0} becomes {1, 2, 0, 1}. The mode
        // is passed on as it is.
        QJsonArray args = turn ? QJsonArray{c.cy, c.cx, c.gy, c.gx, c.mode} : QJsonArray{c.cx, c.cy, c.gx, c.gy, c.mode};
        QJsonObject motif = motifs[static_cast<qsizetype>(i)].toObject();
        // The results compared below hold no record list or grid of indexes, so both are dropped
        // before the motif goes into the second run.
        motif.remove("records");
        motif.remove("grid");
        layoutCases.append(QJsonObject{{"op", "repeat"}, {"args", args}, {"object", motif}});
    }
    const QJsonArray expected = RunModel(layoutCases, work_.path());
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(actual.size()));
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(Text(actual[i]), Text(expected[static_cast<qsizetype>(i)].toObject())) << i;
}

} // namespace
