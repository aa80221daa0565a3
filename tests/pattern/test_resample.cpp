// Resizing a pattern object by resampling: cells at quarter resolution with
// their petite marks, back stitches, knots and beads scaled, checked against
// the independent model; sizes beyond the grid refused with a message; the
// undo of a resize byte for byte; failures that change nothing.
#include "TransformTestSupport.h"

using namespace tme;
using namespace tmtest;

namespace {

class ResampleTest : public TransformTest {};

// A 6 x 4 object with every kind of cell, stitches (one half a cell long),
// knots and beads.
void Rich(c_Object& o) {
    Blank(o, 6, 4);
    Lay(o, 1, 1, 1, 1);
    Lay(o, 2, 1, 2, 2, 1);
    Lay(o, 3, 2, 3, 3, 0);
    Lay(o, 6, 4, 4, 4, 3);
    Lay(o, 5, 3, 5, 5, 2);
    Lay(o, 5, 3, 4, 6, 0);
    Lay(o, 4, 4, 5, 7, 1);
    AddStitch(o, 0, 0, 12, 8, 1, 8);
    AddStitch(o, 3, 3, 4, 3, 2, 0);   // half a cell
    AddStitch(o, 11, 1, 7, 5, 3, 2);
    AddKnot(o, 0, 0, 1);
    AddKnot(o, 12, 8, 2);
    AddBead(o, 5, 3, 3);
    AddBead(o, 6, 3, 4);
}

TEST_F(ResampleTest, NewSizesMatchTheModel) {
    const std::vector<std::array<int, 2>> sizes = {{12, 8}, {3, 2}, {6, 4}, {10, 7}, {4, 9}, {1, 1}, {13, 3}, {37, 29}};
    QJsonArray cases;
    std::vector<QJsonObject> actual;
    for (const auto& s : sizes) {
        c_Object o;
        Rich(o);
        cases.append(ModelCase("resample", {s[0], s[1]}, o));
        ASSERT_TRUE(o.ClassContentResize(static_cast<int16_t>(s[0]), static_cast<int16_t>(s[1])));
        actual.push_back(ModelOf(o));
    }
    const QJsonArray expected = RunModel(cases, work_.path());
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(actual.size()));
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(Text(actual[i]), Text(expected[static_cast<qsizetype>(i)].toObject()))
            << sizes[i][0] << " x " << sizes[i][1];
}

TEST_F(ResampleTest, DoublingSpreadsEachQuarterOverFourCellsAndHalvingTakesEverySecondQuarter) {
    c_Object o;
    Blank(o, 1, 1);
    CellRecordFindAdd(1, 1, o.CellGrid, o.CellRecords, CellRecord{1, 2, 3, 4, 8});
    ASSERT_TRUE(o.ClassContentResize(2, 2));
    EXPECT_EQ(o.CellRecords[size_t(o.CellGrid(1, 1))], (CellRecord{1, 1, 1, 1, 0}));
    EXPECT_EQ(o.CellRecords[size_t(o.CellGrid(2, 1))], (CellRecord{2, 2, 2, 2, 0}));
    EXPECT_EQ(o.CellRecords[size_t(o.CellGrid(1, 2))], (CellRecord{3, 3, 3, 3, 0}));
    EXPECT_EQ(o.CellRecords[size_t(o.CellGrid(2, 2))], (CellRecord{4, 4, 4, 4, 15}));   // the petite quarter
    ASSERT_TRUE(o.ClassContentResize(1, 1));
    EXPECT_EQ(o.CellRecords[size_t(o.CellGrid(1, 1))], (CellRecord{1, 2, 3, 4, 8}));
}

TEST_F(ResampleTest, AStitchThatShrinksToAPointIsDroppedAndTheOthersKeepTheirOrder) {
    c_Object o;
    Blank(o, 8, 8);
    AddStitch(o, 0, 0, 4, 4, 1, 0);
    AddStitch(o, 2, 2, 3, 2, 2, 0);
    AddStitch(o, 8, 8, 16, 0, 3, 16);
    AddKnot(o, 3, 3, 1);
    AddKnot(o, 3, 3, 2);   // two knots on one point both stay
    ASSERT_TRUE(o.ClassContentResize(2, 2));
    ASSERT_EQ(o.BackStitchCount, 2);
    EXPECT_EQ(o.BackStitches[1], (BSRecord{0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(o.BackStitches[2], (BSRecord{2, 4, 2, 0, 3, 16}));
    EXPECT_EQ(o.PointCount, 2);
    c_Object p;
    Blank(p, 8, 8);
    AddStitch(p, 2, 2, 3, 2, 2, 0);
    ASSERT_TRUE(p.ClassContentResize(2, 2));
    EXPECT_EQ(p.BackStitchCount, 0);
    EXPECT_EQ(p.BackStitches.size(), 1u);
}

TEST_F(ResampleTest, TheSameSizeChangesNothing) {
    c_Object o;
    Rich(o);
    o.ColorSort();
    const std::string before = Content(o);
    ASSERT_TRUE(o.ClassContentResize(6, 4));
    EXPECT_TRUE(Content(o) == before);
}

TEST_F(ResampleTest, ASizeBeyondTheGridIsRefusedWithAMessageAndNothingChanges) {
    c_Object o;
    Rich(o);
    const std::string before = Content(o);
    for (auto s : {std::array<int16_t, 2>{4001, 10}, {10, 4001}, {0, 5}, {5, -3}, {32767, 32767}}) {
        ModalCloser closer;
        EXPECT_FALSE(o.ClassContentResize(s[0], s[1]));
        EXPECT_NE(closer.text().indexOf("at most 4000 by 4000"), -1) << s[0] << " " << s[1];
    }
    EXPECT_TRUE(Content(o) == before);
    EXPECT_TRUE(o.ClassContentResize(4000, 1));
    EXPECT_EQ(o.Width, 4000);
    // The resampling itself holds to the same limits.
    int16_t w = o.Width, h = o.Height;
    int32_t n = 0;
    EXPECT_EQ(ErrorOf([&] {
                  CellsResample(4001, 1, w, h, o.CellRecords, o.CellGrid, n, o.BackStitches, n, o.PointRecords, n,
                                o.Beads);
              }),
              ErrInvalidArgument);
}

TEST_F(ResampleTest, AResizeIsUndoneByItsSnapshotByteForByte) {
    c_Object o;
    Attach(o, 1, 1);
    Rich(o);
    o.ColorSort();
    const std::string before = Content(o);
    o.UndoSave(21);   // what the size command records first
    ASSERT_TRUE(o.ClassContentResize(11, 5));
    EXPECT_FALSE(Content(o) == before);
    o.UndoLoad();
    EXPECT_TRUE(Content(o) == before);
}

TEST_F(ResampleTest, ACoordinateBeyondSixteenBitsFailsAndChangesNothing) {
    c_Object o;
    Rich(o);
    AddBead(o, 20000, 1, 1);   // far outside, as a damaged file may hold it
    const std::string before = Content(o);
    const auto records = o.CellRecords;
    EXPECT_EQ(ErrorOf([&] { o.ClassContentResize(12, 8); }), ErrOverflow);
    EXPECT_EQ(o.CellRecords, records);
    EXPECT_TRUE(Content(o) == before);
}

} // namespace
