// Drawing-shape cells: the cells of each shape kind, squaring a drag and
// point-list files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Errors.h"

using namespace tme;
using namespace tmtest;

namespace {

class ShapeCellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShapeKind = 0;
        ShapeToolFile.clear();
        ShapeCells.assign(1, ShapeCell{});
    }
    void TearDown() override { SetUp(); }

    // ShapeCells without its element 0.
    static std::vector<std::pair<int, int>> Cells() {
        std::vector<std::pair<int, int>> out;
        for (size_t i = 1; i < ShapeCells.size(); ++i) out.emplace_back(ShapeCells[i].X, ShapeCells[i].Y);
        return out;
    }
    static std::vector<std::pair<int, int>> Of(int16_t kind, int x1, int y1, int x2, int y2) {
        ShapeKind = kind;
        ShapeCellsCompute(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
        return Cells();
    }
    using Cells_t = std::vector<std::pair<int, int>>;

    TempDir dir_;
};

TEST_F(ShapeCellsTest, SingleCellLinesAndRectangles) {
    EXPECT_EQ(Of(0, 4, 5, 9, 9), (Cells_t{{4, 5}}));
    EXPECT_EQ(Of(1, 5, 5, 5, 5), (Cells_t{{5, 5}}));
    EXPECT_EQ(Of(1, 3, 7, 3, 5), (Cells_t{{3, 5}, {3, 6}, {3, 7}}));
    EXPECT_EQ(Of(1, 6, 2, 4, 2), (Cells_t{{4, 2}, {5, 2}, {6, 2}}));
    // Both passes, each in its own order, repeats kept.
    EXPECT_EQ(Of(1, 0, 0, 3, 1), (Cells_t{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {0, 0}, {3, 1}}));
    // A steep line from the lower end: no row is left out.
    const Cells_t steep = Of(1, 2, 6, 3, 1);
    std::set<int> rows;
    for (const auto& c : steep) rows.insert(c.second);
    EXPECT_EQ(rows, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Of(4, 2, 2, 2, 2), (Cells_t{{2, 2}, {2, 2}, {2, 2}, {2, 2}}));
    EXPECT_EQ(Of(4, 3, 2, 1, 3), (Cells_t{{1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}, {1, 2}, {1, 3}, {3, 2}, {3, 3}}));
    EXPECT_EQ(Of(5, 2, 3, 1, 1), (Cells_t{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}}));
    EXPECT_EQ(Of(9, 1, 1, 2, 2), Cells_t{});   // no such kind
}

TEST_F(ShapeCellsTest, CirclesAndFilledCircles) {
    EXPECT_EQ(Of(2, 4, 4, 4, 4), Cells_t(8, {4, 4}));   // r = 0: the centre eight times
    EXPECT_EQ(Of(3, 5, 5, 6, 5), (Cells_t{{5, 4}, {4, 5}, {5, 5}, {6, 5}, {5, 6}}));
    // r = 2: rows i = 0..CInt(1.5) = 2; r = 6: i = 0..CInt(4.5) = 4 (halves to even).
    EXPECT_EQ(Of(2, 0, 0, 2, 0).size(), 24u);
    EXPECT_EQ(Of(2, 10, 10, 16, 10).size(), 40u);
    const Cells_t ring = Of(2, 0, 0, 2, 0);
    EXPECT_EQ((Cells_t{ring.begin() + 8, ring.begin() + 12}), (Cells_t{{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}));
}

TEST_F(ShapeCellsTest, ShapesBeyondTheLimitsAreRefusedAndLeaveTheListAlone) {
    const Cells_t before = Of(0, 1, 1, 0, 0);
    ShapeKind = 5;
    EXPECT_THROW(ShapeCellsCompute(1, 1, 5000, 5000), RuntimeError);
    ShapeKind = 2;
    EXPECT_THROW(ShapeCellsCompute(32767, 0, 32767, 5), RuntimeError);   // beyond 16 bits
    EXPECT_EQ(Cells(), before);
}

TEST_F(ShapeCellsTest, PickedOutlineFilledAndNot) {
    const std::string file = dir_.file("Square.csh");
    WriteFile(file, "\"Square\"\r\n5\r\n-0.5,-0.5\r\n0.5,-0.5\r\n0.5,0.5\r\n-0.5,0.5\r\n-0.5,-0.5\r\n");
    ShapeToolFile = file;
    Cells_t all;
    for (int x = 3; x <= 7; ++x)
        for (int y = 4; y <= 8; ++y) all.emplace_back(x, y);
    EXPECT_EQ(Of(7, 7, 8, 3, 4), all);   // column by column, inside the corners
    Cells_t border;
    for (const auto& c : all)
        if (c.first == 3 || c.first == 7 || c.second == 4 || c.second == 8) border.push_back(c);
    EXPECT_EQ(Of(6, 3, 4, 7, 8), border);

    // Two outlines: both are drawn.
    WriteFile(file, "hdr\r\n4\r\n-0.5,-0.5\r\n-0.5,0.5\r\n0,0\r\n-0.5,-0.5\r\n4\r\n0.5,-0.5\r\n0.5,0.5\r\n0,0\r\n0.5,-0.5\r\n\r\n");
    const Cells_t two = Of(7, 1, 1, 5, 5);
    std::set<std::pair<int, int>> seen(two.begin(), two.end());
    EXPECT_TRUE(seen.count({1, 3}) && seen.count({5, 3}) && seen.count({3, 3}));
    EXPECT_FALSE(seen.count({3, 1}));

    const Cells_t before = Cells();
    ShapeToolFile = dir_.file("Missing.csh");
    EXPECT_THROW(Of(7, 1, 1, 5, 5), RuntimeError);
    WriteFile(file, "hdr\r\n4\r\n-0.5,-0.5\r\n0.5\r\n");   // ends early
    ShapeToolFile = file;
    EXPECT_THROW(Of(6, 1, 1, 5, 5), RuntimeError);
    EXPECT_EQ(Cells(), before);
}

TEST_F(ShapeCellsTest, DragSquareEndFollowsTheOtherAxis) {
    struct Case {
        int16_t otherStart, anchor, otherEnd, moving, limit, want;
    };
    const Case cases[] = {
        {10, 3, 4, 1, 50, 1},    // max(3 - 6, 1)
        {10, 9, 4, 2, 50, 3},    // 9 - 6
        {2, 3, 7, 4, 6, 6},      // min(3 + 5, 6)
        {2, 3, 7, 3, 50, 8},     // not before the anchor: anchor + 5
        {5, 3, 5, 9, 50, 3},     // no span
    };
    for (const Case& c : cases) {
        int16_t moving = c.moving, limit = c.limit;
        DragSquareEnd(c.otherStart, c.anchor, c.otherEnd, moving, limit);
        EXPECT_EQ(moving, c.want) << c.otherStart << " " << c.anchor << " " << c.otherEnd << " " << c.moving;
        EXPECT_EQ(limit, c.limit);
    }
}

TEST_F(ShapeCellsTest, PointListFiles) {
    const std::string file = dir_.file("points.txt");
    std::vector<ShapeFilePoint> points{{9.0f, 9.0f}, {8.0f, 8.0f}};
    WriteFile(file, "\"Header, with a comma\"\r\n3\r\n1.5,2\r\n-3,4\r\n0.25,0\r\n");
    PointsFileRead(file, points);
    EXPECT_EQ(points, (std::vector<ShapeFilePoint>{{1.5f, 2.0f}, {-3.0f, 4.0f}, {0.25f, 0.0f}}));
    WriteFile(file, "Header\r\n0\r\n");
    PointsFileRead(file, points);
    EXPECT_EQ(points, (std::vector<ShapeFilePoint>{{0.0f, 0.0f}}));

    const std::vector<ShapeFilePoint> kept = points;
    for (const std::string& bad : {std::string("Header\r\n2\r\n1,2\r\n3\r\n"), std::string("Header\r\n-1\r\n"),
                                   std::string("Header\r\n1\r\n1e99,0\r\n"), std::string("Header\r\n")}) {
        WriteFile(file, bad);
        EXPECT_THROW(PointsFileRead(file, points), RuntimeError) << bad;
        EXPECT_EQ(points, kept);
    }
    EXPECT_THROW(PointsFileRead(dir_.file("none.txt"), points), RuntimeError);
}

} // namespace
