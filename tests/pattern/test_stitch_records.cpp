// Stitch and point records: appending, finding and removing (with the pairs
// of the line list), the hit tests at their tolerance edges, the rectangle
// tests, and the line chains.
#include <cmath>

#include "LivePatternSupport.h"

using namespace tme;
using namespace tmtest;

namespace {

BSRecord Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t pen = 0, uint8_t style = 0) {
    BSRecord b;
    b.X1 = x1;
    b.Y1 = y1;
    b.X2 = x2;
    b.Y2 = y2;
    b.Pen = pen;
    b.Style = style;
    return b;
}

template <typename R>
void ExpectConsistent(const std::vector<R>& records, int32_t count) {
    EXPECT_EQ(records.size(), static_cast<size_t>(count) + 1);
    if (count == 0) EXPECT_EQ(records[0], R{});
}

} // namespace

TEST_F(LivePatternTest, BackStitchesAreAddedFoundAndRemoved) {
    BSRecordAdd(1.0f, 1.0f, 2.0f, 3.5f, BackStitches, BackStitchCount, 4, 8);
    ASSERT_EQ(BackStitchCount, 1);
    ExpectConsistent(BackStitches, BackStitchCount);
    EXPECT_EQ(BackStitches[1], Line(0, 0, 2, 5, 4, 8));
    BSRecordAdd(1.0f, 1.0f, 2.0f, 3.5f, BackStitches, BackStitchCount, 5, 0);
    BSRecordAdd(0.2f, 1.74f, 3.0f, 1.0f, BackStitches, BackStitchCount, 4, 0);
    EXPECT_EQ(BackStitches[3], Line(-2, 1, 4, 0, 4));  // floor, also below zero

    BSRecordRemovePen(0, 0, 2, 5, BackStitches, BackStitchCount, 9);  // another pen: nothing
    EXPECT_EQ(BackStitchCount, 3);
    BSRecordRemovePen(2, 5, 0, 0, BackStitches, BackStitchCount, 5);  // end points swapped: nothing
    EXPECT_EQ(BackStitchCount, 3);
    BSRecordRemovePen(0, 0, 2, 5, BackStitches, BackStitchCount, 5);
    ASSERT_EQ(BackStitchCount, 2);
    EXPECT_EQ(BackStitches[1].Pen, 4);
    EXPECT_EQ(BackStitches[2], Line(-2, 1, 4, 0, 4));
    ExpectConsistent(BackStitches, BackStitchCount);

    BSRecordRemovePen(0, 0, 2, 5, BackStitches, BackStitchCount, 4);
    BSRecordRemovePen(-2, 1, 4, 0, BackStitches, BackStitchCount, 4);
    EXPECT_EQ(BackStitchCount, 0);
    ExpectConsistent(BackStitches, BackStitchCount);
}

TEST_F(LivePatternTest, AppendsThatDoNotFitChangeNothing) {
    BSRecordAdd(1, 1, 2, 2, BackStitches, BackStitchCount, 1, 0);
    const auto before = BackStitches;
    EXPECT_THROW(BSRecordAdd(1, 1, 20000.0f, 2, BackStitches, BackStitchCount, 1, 0), RuntimeError);
    EXPECT_THROW(BSRecordAdd(1, 1, NAN, 2, BackStitches, BackStitchCount, 1, 0), RuntimeError);
    EXPECT_THROW(BSRecordAddInt(0, 0, 16384, 0, BackStitches, BackStitchCount, 0, 1), RuntimeError);
    EXPECT_THROW(PointRecordAdd(-20000.0f, 1, PointRecords, PointRecordCount, 1), RuntimeError);
    EXPECT_EQ(BackStitchCount, 1);
    EXPECT_EQ(BackStitches, before);
    EXPECT_EQ(PointRecordCount, 0);
    ExpectConsistent(PointRecords, PointRecordCount);

    BSRecordAddInt(16383, -16384, 0, 0, LineRecords, LineRecordCount, 0, 1);
    EXPECT_EQ(LineRecords[1], Line(32766, -32768, 0, 0, 0, 1));

    // A count that does not match the array is refused, never read past.
    int32_t wrong = 5;
    EXPECT_THROW(BSRecordAdd(1, 1, 2, 2, BackStitches, wrong, 1, 0), RuntimeError);
    EXPECT_THROW(BSRecordDelete(1, BackStitches, wrong), RuntimeError);
    EXPECT_THROW(BackStitchAtPoint(0, 0, BackStitches, wrong, {}), RuntimeError);
    int32_t negative = -1;
    EXPECT_THROW(PointRecordFind(0, 0, PointRecords, negative, false), RuntimeError);
    EXPECT_EQ(BackStitches, before);
}

TEST_F(LivePatternTest, ArraysSizedWholeByAReaderKeepTheirRecords) {
    // A reader sized the array larger than its count.
    BackStitches.assign(6, Line(9, 9, 9, 9, 9));
    BackStitchCount = 2;
    BackStitches[1] = Line(1, 1, 1, 1, 1);
    BackStitches[2] = Line(2, 2, 2, 2, 2);
    BSRecordAdd(2.0f, 2.0f, 2.0f, 2.0f, BackStitches, BackStitchCount, 3, 0);
    ASSERT_EQ(BackStitchCount, 3);
    ExpectConsistent(BackStitches, BackStitchCount);
    EXPECT_EQ(BackStitches[2].Pen, 2);
    EXPECT_EQ(BackStitches[3], Line(2, 2, 2, 2, 3));

    std::vector<BSRecord> empty;  // no spare element at all
    int32_t n = 0;
    BSRecordAdd(1, 1, 1, 1, empty, n, 1, 0);
    EXPECT_EQ(n, 1);
    ExpectConsistent(empty, n);
}

TEST_F(LivePatternTest, LineItemsAreRemovedWithTheirPartners) {
    auto fill = [] {
        LineRecords.assign(1, BSRecord{});
        LineRecordCount = 0;
        BSRecordAddInt(0, 0, 1, 1, LineRecords, LineRecordCount, 0, 1);   // 1
        BSRecordAddInt(1, 1, 2, 2, LineRecords, LineRecordCount, 0, 50);  // 2
        BSRecordAddInt(3, 3, 4, 4, LineRecords, LineRecordCount, 0, 51);  // 3
        BSRecordAddInt(5, 5, 6, 6, LineRecords, LineRecordCount, 0, 2);   // 4
    };
    fill();
    BSRecordDelete(2, LineRecords, LineRecordCount);
    ASSERT_EQ(LineRecordCount, 2);
    EXPECT_EQ(LineRecords[1].Style, 1);
    EXPECT_EQ(LineRecords[2].Style, 2);

    fill();
    BSRecordDelete(3, LineRecords, LineRecordCount);
    ASSERT_EQ(LineRecordCount, 2);
    EXPECT_EQ(LineRecords[2].Style, 2);

    fill();
    BSRecordRemove(3, 3, 4, 4, LineRecords, LineRecordCount);  // counted from 0, compared doubled
    EXPECT_EQ(LineRecordCount, 2);
    ExpectConsistent(LineRecords, LineRecordCount);

    // A lone item goes alone: no unrelated neighbour, nothing read outside.
    LineRecords.assign(1, BSRecord{});
    LineRecordCount = 0;
    BSRecordAddInt(0, 0, 1, 1, LineRecords, LineRecordCount, 0, 51);
    BSRecordAddInt(0, 0, 1, 1, LineRecords, LineRecordCount, 0, 1);
    BSRecordAddInt(0, 0, 1, 1, LineRecords, LineRecordCount, 0, 50);
    BSRecordDelete(3, LineRecords, LineRecordCount);  // 50 at the end
    EXPECT_EQ(LineRecordCount, 2);
    BSRecordDelete(1, LineRecords, LineRecordCount);  // 51 at the start
    ASSERT_EQ(LineRecordCount, 1);
    EXPECT_EQ(LineRecords[1].Style, 1);
    BSRecordAddInt(0, 0, 1, 1, LineRecords, LineRecordCount, 0, 51);
    BSRecordDelete(2, LineRecords, LineRecordCount);  // 51 after a kind-1 item
    EXPECT_EQ(LineRecordCount, 1);

    EXPECT_THROW(BSRecordDelete(0, LineRecords, LineRecordCount), RuntimeError);
    EXPECT_THROW(BSRecordDelete(2, LineRecords, LineRecordCount), RuntimeError);
    EXPECT_THROW(BSRecordRemove(16384, 0, 0, 0, LineRecords, LineRecordCount), RuntimeError);
    EXPECT_EQ(LineRecordCount, 1);
    BSRecordRemove(9, 9, 9, 9, LineRecords, LineRecordCount);  // none: nothing
    EXPECT_EQ(LineRecordCount, 1);
}

TEST_F(LivePatternTest, PointsAreFoundAndRemoved) {
    PointRecordAdd(1.5f, 1.5f, PointRecords, PointRecordCount, 3);
    EXPECT_EQ(PointRecords[1].X, 1);
    EXPECT_EQ(PointRecords[1].Y, 1);
    EXPECT_EQ(PointRecords[1].Flag, 0);
    PointRecordAdd(2.0f, 1.5f, PointRecords, PointRecordCount, 4);
    PointRecordAdd(1.5f, 1.5f, PointRecords, PointRecordCount, 5);
    EXPECT_EQ(PointRecordFind(1, 1, PointRecords, PointRecordCount, false), 1);
    EXPECT_EQ(PointRecordFind(7, 7, PointRecords, PointRecordCount, false), 0);
    EXPECT_EQ(PointRecordFind(7, 7, PointRecords, PointRecordCount, true), 0);

    StitchPointRemove(1, 1, PointRecords, PointRecordCount, 5);
    ASSERT_EQ(PointRecordCount, 2);
    EXPECT_EQ(PointRecords[1].Pen, 3);

    EXPECT_EQ(PointRecordFind(1, 1, PointRecords, PointRecordCount, true), -1);
    EXPECT_EQ(PointRecordBuf.Pen, 3);
    ASSERT_EQ(PointRecordCount, 1);
    EXPECT_EQ(PointRecords[1].Pen, 4);
    EXPECT_EQ(PointRecordFind(2, 1, PointRecords, PointRecordCount, true), -1);
    EXPECT_EQ(PointRecordCount, 0);
    ExpectConsistent(PointRecords, PointRecordCount);
}

TEST_F(LivePatternTest, BackStitchHitTestAtTheToleranceEdges) {
    std::vector<BSRecord> s{BSRecord{}};
    s.push_back(Line(2, 4, 10, 4));   // 1 horizontal
    s.push_back(Line(20, 0, 20, 8));  // 2 vertical
    s.push_back(Line(30, 0, 40, 10)); // 3 diagonal, straight
    s.push_back(Line(50, 0, 60, 10)); // 4 diagonal with an arc
    const int32_t n = 4;
    ArcRecord arc;
    arc.Key = 4;
    arc.CentreX1 = 50;
    arc.CentreY1 = 10;
    arc.Radius1 = 10;
    arc.Start1 = 0.0f;
    arc.End1 = 1.6f;
    arc.CentreX2 = 200;
    arc.CentreY2 = 200;
    arc.Radius2 = 1;
    arc.Start2 = 9;
    arc.End2 = 9;
    std::vector<ArcRecord> arcs{ArcRecord{}, arc};

    struct Case {
        float x, y;
        int32_t hit;
    };
    const std::vector<Case> cases = {
        {6, 4.29f, 1},  {6, 4.31f, 0},  {6, 3.71f, 1},  {6, 3.69f, 0},  {6, 4.3f, 0},
        {2, 4.2f, 1},   {10, 4.0f, 1},  {10.5f, 4, 0},  {1.9f, 4, 0},
        {20.29f, 5, 2}, {19.71f, 5, 2}, {20.31f, 5, 0}, {20, 8.01f, 0}, {20, 0, 2},
        {35, 5.2f, 3},  {35, 5.31f, 0}, {35.25f, 5, 3},
        {29.9f, 0.0f, 0}, {41, 11, 0},  // beyond the box of a straight diagonal
        {57.0f, 2.95f, 4}, {55, 5, 0},  // on the arc, and on the chord but off the arc
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackStitchAtPoint(c.x, c.y, s, n, arcs), c.hit) << c.x << "," << c.y;
    // Without its arc the fourth stitch is straight again.
    EXPECT_EQ(BackStitchAtPoint(55, 5, s, n, {}), 4);
    EXPECT_EQ(ArcRecordFind(arcs, 4), 1);
    EXPECT_EQ(ArcRecordFind(arcs, 3), 0);
    EXPECT_EQ(BackStitchAtPoint(6, 4, s, 0, arcs), 0);
}

TEST_F(LivePatternTest, VectorAngles) {
    const float pi = 3.14159265f;
    EXPECT_FLOAT_EQ(VectorAngle(0, 1), pi / 2);
    EXPECT_FLOAT_EQ(VectorAngle(0, -1), 3 * pi / 2);
    EXPECT_FLOAT_EQ(VectorAngle(-1, 0), pi);
    EXPECT_FLOAT_EQ(VectorAngle(1, 0), 0);
    EXPECT_FLOAT_EQ(VectorAngle(0, 0), 0);
    EXPECT_FLOAT_EQ(VectorAngle(1, -1), 7 * pi / 4);
    EXPECT_FLOAT_EQ(VectorAngle(-1, 1), 3 * pi / 4);
    EXPECT_FLOAT_EQ(VectorAngle(-1, -1), 5 * pi / 4);
    EXPECT_FLOAT_EQ(VectorAngle(1, 1), pi / 4);
}

TEST_F(LivePatternTest, MachineStitchHitTestSearchesFromTheEnd) {
    auto pt = [](int16_t x, int16_t y, uint8_t flag = 0) {
        PointRecord p;
        p.X = x;
        p.Y = y;
        p.Pen = 1;
        p.Flag = flag;
        return p;
    };
    std::vector<PointRecord> p{PointRecord{}, pt(0, 0), pt(100, 0), pt(100, 100), pt(0, 0, 1), pt(0, 100)};
    EXPECT_EQ(EmbStitchAtPoint(50, 2.9f, p, 5), 2);
    EXPECT_EQ(EmbStitchAtPoint(50, 3.0f, p, 5), 0);
    EXPECT_EQ(EmbStitchAtPoint(102, 50, p, 5), 3);
    EXPECT_EQ(EmbStitchAtPoint(50, 50, p, 5), 0);     // the jump to point 4 is no line
    EXPECT_EQ(EmbStitchAtPoint(1, 50, p, 5), 5);      // the line 4 -> 5
    EXPECT_EQ(EmbStitchAtPoint(100, 1, p, 5), 3);     // two lines within reach: the later one
    EXPECT_EQ(EmbStitchAtPoint(50, 0, p, 1), 0);
    EXPECT_TRUE(EmbStitchPenUsed(p, 5, 0));
    EXPECT_TRUE(EmbStitchPenUsed(p, 5, 1));
    EXPECT_FALSE(EmbStitchPenUsed(p, 5, 2));
    std::vector<PointRecord> jumps{PointRecord{}, pt(0, 0, 1)};
    jumps[1].Pen = 2;
    EXPECT_FALSE(EmbStitchPenUsed(jumps, 1, 2));
}

TEST_F(LivePatternTest, RectangleTests) {
    const RectL r{2, 4, 10, 12};
    EXPECT_TRUE(LineInRect(Line(2, 4, 10, 12), r));
    EXPECT_FALSE(LineInRect(Line(2, 4, 11, 12), r));
    EXPECT_FALSE(LineInRect(Line(1, 4, 10, 12), r));
    EXPECT_FALSE(LineInRect(Line(2, 3, 10, 12), r));
    EXPECT_TRUE(PointInRect(10, 12, r));
    EXPECT_FALSE(PointInRect(10, 13, r));
}

// ---------------------------------------------------------------------------
// Line chains

namespace {

std::vector<RunRecord> Runs() { return std::vector<RunRecord>(RunList.begin() + 1, RunList.end()); }

} // namespace

TEST_F(LivePatternTest, LineChainsFromTheLeft) {
    // The start rectangle spans x 10..20, y 4..12.
    std::vector<BSRecord> r{BSRecord{}, Line(10, 4, 20, 12, 0, 1)};
    // At the left edge of the pattern: its whole span.
    std::vector<BSRecord> edge{BSRecord{}, Line(2, 4, 20, 12, 0, 1)};
    LineChainCollectX(1, edge, 1);
    EXPECT_EQ(Runs(), (std::vector<RunRecord>{{4, 12}}));
    // No neighbour on the left.
    LineChainCollectX(1, r, 1);
    EXPECT_TRUE(Runs().empty());

    // A neighbour ending one cell before, covering the upper half.
    r.push_back(Line(0, 0, 8, 8, 0, 1));
    LineChainCollectX(1, r, 2);
    EXPECT_EQ(Runs(), (std::vector<RunRecord>{{4, 8}}));

    // The lower half from a second neighbour beginning one cell after: joined.
    r.push_back(Line(0, 10, 8, 20, 0, 1));
    LineChainCollectX(1, r, 3);
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(RunList[1], (RunRecord{0, 8}));  // made void
    EXPECT_EQ(RunList[2], (RunRecord{4, 12}));

    // Other kinds, and one inside the span, count too only when kind 1.
    r.push_back(Line(0, 0, 8, 30, 0, 2));
    r.push_back(Line(0, 6, 8, 7, 0, 1));
    LineChainCollectX(1, r, 5);
    EXPECT_EQ(Runs().size(), 3u);
    EXPECT_EQ(RunList[3], (RunRecord{6, 7}));

    // One covering the whole span ends the search, whatever came before.
    r.push_back(Line(0, 0, 8, 30, 0, 1));
    r.push_back(Line(0, 5, 8, 6, 0, 1));
    LineChainCollectX(1, r, 7);
    EXPECT_EQ(Runs(), (std::vector<RunRecord>{{4, 12}}));

    // The start item never contributes; a start outside the list is refused.
    LineChainCollectX(2, r, 2);
    EXPECT_TRUE(Runs().empty());
    EXPECT_THROW(LineChainCollectX(8, r, 7), RuntimeError);
    EXPECT_THROW(LineChainCollectX(1, r, 9), RuntimeError);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(LivePatternTest, LineChainsFromAbove) {
    std::vector<BSRecord> r{BSRecord{}, Line(4, 10, 12, 20, 0, 1)};
    r.push_back(Line(0, 0, 8, 8, 0, 1));   // left half, ending one cell above
    r.push_back(Line(10, 0, 20, 8, 0, 1)); // right part
    LineChainCollectY(1, r, 3);
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(RunList[1], (RunRecord{0, 8}));
    EXPECT_EQ(RunList[2], (RunRecord{4, 12}));
    std::vector<BSRecord> top{BSRecord{}, Line(4, 2, 12, 20, 0, 1)};
    LineChainCollectY(1, top, 1);
    EXPECT_EQ(Runs(), (std::vector<RunRecord>{{4, 12}}));
}

TEST_F(LivePatternTest, RunsMergeIsOneDoublePass) {
    RunList = {RunRecord{}, {10, 14}, {2, 8}, {16, 20}};
    RunsMerge();
    // Run 1 takes run 2's start; run 3 then takes run 1's start.
    EXPECT_EQ(RunList[1], (RunRecord{0, 14}));
    EXPECT_EQ(RunList[2], (RunRecord{0, 8}));
    EXPECT_EQ(RunList[3], (RunRecord{2, 20}));

    RunList = {RunRecord{}, {2, 8}, {16, 20}, {10, 14}};
    RunsMerge();
    // Run 2 is extended backwards after run 1's visit: the two stay apart
    // although they now follow each other.
    EXPECT_EQ(RunList[1], (RunRecord{2, 8}));
    EXPECT_EQ(RunList[2], (RunRecord{10, 20}));
    EXPECT_EQ(RunList[3], (RunRecord{0, 14}));

    RunList = {RunRecord{}, {2, 32766}, {5, 6}};
    EXPECT_THROW(RunsMerge(), RuntimeError);
}
