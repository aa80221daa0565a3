// Cell records: interning, laying stitches, mirroring and turning records,
// position codes and back-stitch curve styles.
#include "LivePatternSupport.h"

using namespace tme;
using namespace tmtest;

namespace {

// Checks how cells share records through an interned table, and how records, position codes and
// back-stitch curves change when stitches are laid, mirrored or turned. CellRecordFindAdd looks a
// record up in CellRecords, appends it if it is new and writes its index into CellGrid, so equal
// cells point at one entry. The tests of laying, mirroring and turning work on plain values and
// compare what is returned, without using the table.
CellRecord Rec(int16_t tl, int16_t tr, int16_t bl, int16_t br, uint8_t marks = 0) {
    return CellRecord{tl, tr, bl, br, marks};
}

} // namespace

// Index 0 belongs to the empty record from the start, so the first cell adds nothing. Pens and
// marks both take part in the comparison: 3, 3, 3, 3 with mark 1 gets index 3 beside index 2
// without it.
TEST_F(LivePatternTest, InterningFindsEachRecordOnceAndAgain) {
    CellGrid.Redim(4, 4);
    EXPECT_EQ(CellRecordFindAdd(1, 1, CellGrid, CellRecords, Rec(0, 0, 0, 0)), 0);
    EXPECT_EQ(CellRecordFindAdd(2, 1, CellGrid, CellRecords, Rec(0, 0, 0, 0, 5)), 1);  // marks differ
    EXPECT_EQ(CellRecordFindAdd(3, 1, CellGrid, CellRecords, Rec(3, 3, 3, 3)), 2);
    EXPECT_EQ(CellRecordFindAdd(4, 1, CellGrid, CellRecords, Rec(3, 3, 3, 3, 1)), 3);
    EXPECT_EQ(CellRecordFindAdd(1, 2, CellGrid, CellRecords, Rec(3, 3, 3, 3)), 2);
    EXPECT_EQ(CellRecordFindAdd(2, 2, CellGrid, CellRecords, Rec(-1, 0, 0, 7)), 4);
    EXPECT_EQ(CellRecordFindAdd(3, 2, CellGrid, CellRecords, Rec(-1, 0, 0, 7)), 4);
    EXPECT_EQ(CellRecords.size(), 5u);
    EXPECT_EQ(CellGrid(1, 2), 2);
    EXPECT_EQ(CellGrid(3, 2), 4);
    EXPECT_EQ(CellRecords[4], Rec(-1, 0, 0, 7));
    // The pens alone decide emptiness: a record with nothing but marks counts as empty here, yet
    // marks alone were enough for an index of their own above.
    EXPECT_TRUE(CellRecordIsEmpty(Rec(0, 0, 0, 0, 15)));
    EXPECT_FALSE(CellRecordIsEmpty(Rec(0, 0, 0, 1)));
}

// A table read from a file may repeat a record: the first one is found, also
// after records were appended as they are; a copy interns on its own.
TEST_F(LivePatternTest, InterningFindsTheFirstOfRepeatedRecordsAndCopiesKeepApart) {
    CellRecordTable t{Rec(0, 0, 0, 0), Rec(5, 5, 5, 5), Rec(5, 5, 5, 5)};
    EXPECT_EQ(t.Intern(Rec(5, 5, 5, 5)), 1);
    t.push_back(Rec(6, 6, 6, 6));
    t.push_back(Rec(6, 6, 6, 6));
    EXPECT_EQ(t.Intern(Rec(6, 6, 6, 6)), 3);
    CellRecordTable copy = t;
    EXPECT_EQ(copy.Intern(Rec(7, 7, 7, 7)), 5);
    EXPECT_EQ(t.Intern(Rec(8, 8, 8, 8)), 5);
    EXPECT_EQ(copy[5], Rec(7, 7, 7, 7));
    EXPECT_EQ(t[5], Rec(8, 8, 8, 8));
    // A bulk edit in place: the records changed are found where they are now.
    t.Modify()[1] = Rec(9, 9, 9, 9);
    EXPECT_EQ(t.Intern(Rec(9, 9, 9, 9)), 1);
    // Entry 1 no longer holds pen 5, so the lookup has to move on to the duplicate at index 2
    // rather than return a remembered 1.
    EXPECT_EQ(t.Intern(Rec(5, 5, 5, 5)), 2);
    EXPECT_THROW(t.Set(99, Rec(1, 1, 1, 1)), RuntimeError);
}

TEST_F(LivePatternTest, InterningStaysRightWhenTheTableIsReplacedBehindItsBack) {
    CellGrid.Redim(2, 2);
    CellRecordFindAdd(1, 1, CellGrid, CellRecords, Rec(1, 1, 1, 1));
    CellRecordFindAdd(2, 1, CellGrid, CellRecords, Rec(2, 2, 2, 2));
    // Another pattern made live: the same vector, the same size, other records.
    CellRecords = {Rec(0, 0, 0, 0), Rec(2, 2, 2, 2), Rec(9, 9, 9, 9)};
    // Record 2, 2, 2, 2 was at index 2 before the swap and is at 1 now. The table has the same
    // address and size as before, so neither can tell a lookup that its remembered indexes are out
    // of date.
    EXPECT_EQ(CellRecordFindAdd(1, 2, CellGrid, CellRecords, Rec(2, 2, 2, 2)), 1);
    EXPECT_EQ(CellRecordFindAdd(2, 2, CellGrid, CellRecords, Rec(1, 1, 1, 1)), 3);
    EXPECT_EQ(CellRecords.size(), 4u);
    // A record written in place by a reader.
    CellRecords.Set(2, Rec(4, 4, 4, 4));
    EXPECT_EQ(CellRecordIntern(CellRecords, Rec(9, 9, 9, 9)), 4);
    EXPECT_EQ(CellRecordIntern(CellRecords, Rec(4, 4, 4, 4)), 2);
    // A second table, and back again.
    CellRecordTable other{CellRecord{}};
    EXPECT_EQ(CellRecordIntern(other, Rec(4, 4, 4, 4)), 1);
    EXPECT_EQ(CellRecordIntern(CellRecords, Rec(4, 4, 4, 4)), 2);
    EXPECT_EQ(CellRecordIntern(CellRecords, Rec(1, 1, 1, 1)), 3);
    // Shrunk by the caller.
    CellRecords.resize(2);
    // Indexes 0 and 1 are all that remain, so the record once at index 3 is added again at 2;
    // returning the old index would point past the end.
    EXPECT_EQ(CellRecordIntern(CellRecords, Rec(1, 1, 1, 1)), 2);
    // An empty vector becomes the table with the empty record.
    CellRecordTable none;
    EXPECT_EQ(CellRecordIntern(none, Rec(0, 0, 0, 0)), 0);
    EXPECT_EQ(none.size(), 1u);
}

TEST_F(LivePatternTest, InterningFailsCleanlyOutsideTheGridAndWhenFull) {
    CellGrid.Redim(2, 2);
    EXPECT_THROW(CellRecordFindAdd(3, 1, CellGrid, CellRecords, Rec(1, 1, 1, 1)), RuntimeError);
    EXPECT_THROW(CellRecordFindAdd(0, 1, CellGrid, CellRecords, Rec(1, 1, 1, 1)), RuntimeError);
    EXPECT_EQ(CellRecords.size(), 1u);  // nothing interned for a cell outside

    CellRecords.resize(kCellRecordsMax);
    // Using the index as the first pen makes the records differ, so 32767 can match nothing but
    // the last entry. A full table still finds what it holds; it is a new record that fails.
    for (size_t i = 1; i < CellRecords.size(); ++i)
        CellRecords.Modify()[i] = Rec(static_cast<int16_t>(i), 0, 0, 0);
    EXPECT_EQ(CellRecordFindAdd(1, 1, CellGrid, CellRecords, Rec(32767, 0, 0, 0)), 32767);
    try {
        CellRecordFindAdd(2, 2, CellGrid, CellRecords, Rec(1, 2, 3, 4));
        FAIL() << "a full table took another record";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number, ErrOverflow);
    }
    EXPECT_EQ(CellRecords.size(), size_t(kCellRecordsMax));
    EXPECT_EQ(CellGrid(2, 2), 0);
}

TEST_F(LivePatternTest, LayingStitches) {
    struct Case {
        int16_t kind, pen, position;
        CellRecord before, after;
    };
    const CellRecord all = Rec(1, 2, 3, 4, 15);
    // With pens 1, 2, 3, 4, a three-quarter stitch at position p leaves the pen of quarter 3 - p,
    // so position 0 keeps pen 4. A half covers a diagonal, which makes positions 0 and 3 equal,
    // and likewise 1 and 2. A quarter with pen 0 erases, and the mark goes with the pen: marks 3
    // become 1. A position outside 0 to 3 returns the record as it was, except for a full stitch,
    // which ignores the position.
    const std::vector<Case> cases = {
        {1, 7, 9, all, Rec(7, 7, 7, 7, 0)},
        {2, 5, 0, all, Rec(5, 5, 5, 4, 1 | 2 | 4)},
        {2, 5, 1, all, Rec(5, 5, 3, 5, 1 | 2 | 8)},
        {2, 5, 2, all, Rec(5, 2, 5, 5, 1 | 4 | 8)},
        {2, 5, 3, all, Rec(1, 5, 5, 5, 2 | 4 | 8)},
        {2, 5, 1, Rec(0, 0, 6, 0, 4), Rec(5, 5, 6, 5, 0)},  // the petite keeps its pen, not its mark
        {3, 9, 0, all, Rec(9, 2, 3, 9, 2 | 4)},
        {3, 9, 3, all, Rec(9, 2, 3, 9, 2 | 4)},
        {3, 9, 1, all, Rec(1, 9, 9, 4, 1 | 8)},
        {3, 9, 2, all, Rec(1, 9, 9, 4, 1 | 8)},
        {5, 3, 2, Rec(0, 0, 0, 0), Rec(0, 0, 3, 0, 4)},
        {4, 3, 2, Rec(0, 0, 3, 0, 4), Rec(0, 0, 3, 0, 0)},
        {5, 8, 0, Rec(0, 2, 0, 0, 0xF0 | 2), Rec(8, 2, 0, 0, 1 | 2)},
        {4, 0, 1, Rec(1, 2, 0, 0, 3), Rec(1, 0, 0, 0, 1)},
        {6, 5, 0, Rec(1, 0, 0, 0, 0xF0 | 2 | 1), Rec(1, 0, 0, 0, 1)},  // unknown kind: only the clean-up
        {2, 5, 4, all, all},
        {3, 5, -1, all, all},
        {4, 5, 4, all, all},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellStitchSet(c.kind, c.pen, c.position, c.before), c.after)
            << "kind " << c.kind << " position " << c.position;
    }
}

TEST_F(LivePatternTest, MirrorAndTurnTransforms) {
    const CellRecord r = Rec(1, 2, 3, 4, 0xF0 | 1 | 8);  // bits above 8 go
    // The flag true swaps left and right, false top and bottom. Either way the marks 1 and 8 on
    // one diagonal end up as 2 and 4 on the other.
    EXPECT_EQ(CellRecordMirror(r, true), Rec(2, 1, 4, 3, 2 | 4));
    EXPECT_EQ(CellRecordMirror(r, false), Rec(3, 4, 1, 2, 4 | 2));
    EXPECT_EQ(CellRecordRotate(r, true), Rec(3, 1, 4, 2, 2 | 4));
    EXPECT_EQ(CellRecordRotate(r, false), Rec(2, 4, 1, 3, 2 | 4));

    for (uint8_t marks = 0; marks < 16; ++marks) {
        const CellRecord c = Rec(11, 12, 13, 14, static_cast<uint8_t>(marks | 0x30));
        const CellRecord clean = Rec(11, 12, 13, 14, marks);
        EXPECT_EQ(CellRecordMirror(CellRecordMirror(c, true), true), clean);
        EXPECT_EQ(CellRecordMirror(CellRecordMirror(c, false), false), clean);
        EXPECT_EQ(CellRecordRotate(CellRecordRotate(c, true), false), clean);
        CellRecord cw = c, ccw = c;
        for (int i = 0; i < 4; ++i) {
            cw = CellRecordRotate(cw, true);
            ccw = CellRecordRotate(ccw, false);
        }
        EXPECT_EQ(cw, clean);
        EXPECT_EQ(ccw, clean);
        // Each quarter's mark travels with its pen.
        const CellRecord t = CellRecordRotate(clean, true);
        const int16_t pens[4] = {t.PenTL, t.PenTR, t.PenBL, t.PenBR};
        // Pens 11 to 14 name the quarter they came from. After the clockwise turn the first
        // quarter holds 13, so its mark bit must equal the old bit 2.
        for (int q = 0; q < 4; ++q) {
            const int old = pens[q] - 11;  // the old quarter of this pen
            EXPECT_EQ((t.Marks >> q) & 1, (marks >> old) & 1);
        }
    }
}

TEST_F(LivePatternTest, PositionCodesAndCurveCodes) {
    // Read as three rows of three, the codes are reversed within each row for axis 1, and the
    // outer rows change places for axis 2. Both together give 8 - c, so code 1 goes to 7.
    const int16_t lr[9] = {2, 1, 0, 5, 4, 3, 8, 7, 6};
    const int16_t tb[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
    for (int16_t c = 0; c <= 8; ++c) {
        EXPECT_EQ(PositionCodeMirror(c, 1), lr[c]);
        EXPECT_EQ(PositionCodeMirror(c, 2), tb[c]);
        EXPECT_EQ(PositionCodeMirror(c, 3), 8 - c);
        EXPECT_EQ(PositionCodeMirror(c, 0), 0);
    }
    EXPECT_THROW(PositionCodeMirror(9, 1), RuntimeError);
    EXPECT_THROW(PositionCodeMirror(-1, 2), RuntimeError);

    EXPECT_EQ(StitchCodeMirror(8), 16);
    EXPECT_EQ(StitchCodeMirror(16), 8);
    EXPECT_EQ(StitchCodeMirror(24), 24);
    EXPECT_EQ(StitchCodeMirror(255), 255);
    EXPECT_EQ(StitchCodeMirror(-5), 0);
    EXPECT_THROW(StitchCodeMirror(256), RuntimeError);
}

TEST_F(LivePatternTest, BackStitchCurvesKeepTheirSideWhenTurned) {
    auto stitch = [](int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t style) {
        BSRecord b;
        b.X1 = x1;
        b.Y1 = y1;
        b.X2 = x2;
        b.Y2 = y2;
        b.Pen = 3;
        b.Style = style;
        return b;
    };
    // Right and down (does not rise): a clockwise turn exchanges, the other keeps.
    const BSRecord down = stitch(0, 0, 4, 4, 8 | 1 | 128);
    EXPECT_EQ(BackStitchStyleRotate(down, true).Style, 16 | 1 | 128);
    EXPECT_EQ(BackStitchStyleRotate(down, false).Style, 8 | 1 | 128);
    // Right and up (rises): the other way round.
    const BSRecord up = stitch(0, 4, 4, 0, 16);
    EXPECT_EQ(BackStitchStyleRotate(up, true).Style, 16);
    EXPECT_EQ(BackStitchStyleRotate(up, false).Style, 8);
    for (bool cw : {true, false}) {
        // Curves 24 and 32 change places in both directions of turn. The values 40 and 56 come out
        // with no curve at all, while the other bits, such as 2 and 4, are kept.
        EXPECT_EQ(BackStitchStyleRotate(stitch(0, 0, 4, 4, 24), cw).Style, 32);
        EXPECT_EQ(BackStitchStyleRotate(stitch(0, 0, 4, 4, 32 | 2), cw).Style, 24 | 2);
        EXPECT_EQ(BackStitchStyleRotate(stitch(0, 0, 4, 4, 40 | 4), cw).Style, 4);
        EXPECT_EQ(BackStitchStyleRotate(stitch(0, 0, 4, 4, 56), cw).Style, 0);
        const BSRecord straight = stitch(1, 2, 3, 4, 7);
        EXPECT_EQ(BackStitchStyleRotate(straight, cw), straight);
    }
    // Four turns in one direction bring every curve back.
    for (uint8_t s : {8, 16, 24, 32}) {
        for (bool cw : {true, false}) {
            BSRecord b = stitch(2, 2, 6, 10, s);
            for (int i = 0; i < 4; ++i) {
                // The style goes first, because it depends on the slope before the turn. The line
                // falls and rises alternately, so 8 and 16 are exchanged twice in four turns and
                // come back.
                b = BackStitchStyleRotate(b, cw);
                // The stitch turns with the cells: clockwise x' = 2W - y, y' = x (W = 10).
                const BSRecord t = b;
                // The copy t is needed because X1 is overwritten before Y1 takes its old value.
                // Clockwise, the start (2, 2) goes to (18, 2), (18, 18), (2, 18) and back.
                if (cw) {
                    b.X1 = static_cast<int16_t>(20 - t.Y1);
                    b.Y1 = t.X1;
                    b.X2 = static_cast<int16_t>(20 - t.Y2);
                    b.Y2 = t.X2;
                } else {
                    b.X1 = t.Y1;
                    b.Y1 = static_cast<int16_t>(20 - t.X1);
                    b.X2 = t.Y2;
                    b.Y2 = static_cast<int16_t>(20 - t.X2);
                }
            }
            EXPECT_EQ(b.Style, s) << int(s) << " " << cw;
            EXPECT_EQ(b.X1, 2);
            EXPECT_EQ(b.Y2, 10);
        }
    }
}
