// Turning and mirroring a floating object: the selection's floating area and
// a lifted placed object go through one routine and differ only in the undo
// codes they record. Each step is checked cell by cell against the turn or
// mirror worked out here, with the undo entries it leaves, the placement
// record of a placed object, and one undo giving the object back; and the
// pointer's point on each handle after a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/b_FloatingTurn.h"
#include "pattern/AreaTestSupport.h"

using namespace tme;

namespace {

class FloatingTurnTest : public tmtest::AreaTest {
protected:
    static constexpr int16_t kRows = 2, kCols = 3;
    // The document of window 1 and a floating object of 3 x 2 cells, each
    // cell a pen of its own (pen = 1 + row * 3 + column, from 0).
    void SetUp() override {
        AreaTest::SetUp();
        OpenWindow();
        doc_ = Make(1, "Doc", 12, 10, {"310"}, true);
        item_ = Make(1, "Item", kCols, kRows, {"1", "2", "3", "4", "5", "6"});
        for (int16_t r = 0; r < kRows; ++r)
            for (int16_t c = 0; c < kCols; ++c) Cell(Obj(item_), c + 1, r + 1, Full(Pen(r, c)));
        ObjectTable[item_].PosX = 4;
        ObjectTable[item_].PosY = 3;
        Obj(doc_).ClassSetData(0, 0);
    }
    static int16_t Pen(int16_t r, int16_t c) { return static_cast<int16_t>(1 + r * kCols + c); }

    // The grid of pens of the object, row by row.
    static std::vector<std::vector<int16_t>> Grid(const c_Object& o) {
        std::vector<std::vector<int16_t>> g(static_cast<size_t>(o.Height), std::vector<int16_t>(static_cast<size_t>(o.Width)));
        for (int32_t y = 1; y <= o.Height; ++y)
            for (int32_t x = 1; x <= o.Width; ++x) g[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)] = CellAt(o, x, y).PenTL;
        return g;
    }
    // Where the step takes the cell at row r, column c of the rows x columns
    // object, and the size it gives.
    struct Expect {
        int16_t rows, cols;
        std::vector<std::vector<int16_t>> grid;
    };
    static Expect Expected(int16_t step) {
        const bool turned = step == 0 || step == 1 || step == 4 || step == 5;
        Expect e{turned ? kCols : kRows, turned ? kRows : kCols, {}};
        e.grid.assign(static_cast<size_t>(e.rows), std::vector<int16_t>(static_cast<size_t>(e.cols)));
        for (int16_t r = 0; r < kRows; ++r)
            for (int16_t c = 0; c < kCols; ++c) {
                int16_t nr = r, nc = c;
                switch (step) {
                case 0: nr = c; nc = static_cast<int16_t>(kRows - 1 - r); break;               // clockwise
                case 1: nr = static_cast<int16_t>(kCols - 1 - c); nc = r; break;               // counter-clockwise
                case 2: nc = static_cast<int16_t>(kCols - 1 - c); break;                       // left to right
                case 3: nr = static_cast<int16_t>(kRows - 1 - r); break;                       // top to bottom
                case 4: nr = c; nc = r; break;                                                 // "Symmetry /"
                default: nr = static_cast<int16_t>(kCols - 1 - c); nc = static_cast<int16_t>(kRows - 1 - r); break;
                }
                e.grid[static_cast<size_t>(nr)][static_cast<size_t>(nc)] = Pen(r, c);
            }
        return e;
    }
    int16_t doc_ = 0, item_ = 0;
};

TEST_F(FloatingTurnTest, EachStepTurnsOrMirrorsTheCellsWithTheCodesOfItsKind) {
    struct Kind {
        const char* name;
        FloatingTurnCodes codes;
        bool placed;
    };
    const Kind kinds[] = {{"area", kAreaTurnCodes, false}, {"placed", kPlacedTurnCodes, true}};
    for (const Kind& k : kinds) {
        for (int16_t step = 0; step <= 5; ++step) {
            SCOPED_TRACE(std::string(k.name) + " step " + std::to_string(step));
            c_Object& doc = Obj(doc_);
            c_Object& item = Obj(item_);
            const std::string before = Content(item);
            doc.ClassSetData(0, 0);
            // A placed object has its placement in the document's list.
            doc.CharmPlacements = {CharmPlace{}, CharmPlace{item_, 4, 3, kCols, kRows, 0}};
            doc.CharmPlaceCount = 1;
            if (k.placed) {
                doc.EditObject = item_;
                doc.NearObject = 1;
            } else {
                doc.SelObject = item_;
                doc.SelRect = {-1, 4, 3, 4 + kCols, 3 + kRows};
            }
            const int32_t entries = doc.UndoEntryCount;
            CharmPlace* place = k.placed ? &doc.CharmPlacements[1] : nullptr;
            ASSERT_TRUE(FloatingTurnFlip(doc, item, item_, step, k.codes, k.placed ? int16_t(1) : int16_t(0), place));
            const Expect e = Expected(step);
            EXPECT_EQ(item.Width, e.cols);
            EXPECT_EQ(item.Height, e.rows);
            EXPECT_EQ(Grid(item), e.grid);
            // The undo entries: one per change, the symmetries closed by a
            // group of two.
            const bool two = step >= 4;
            EXPECT_EQ(doc.UndoEntryCount, entries + (two ? 3 : 1));
            const int16_t single[4] = {k.codes.Clockwise, k.codes.CounterClockwise, k.codes.LeftRight,
                                       k.codes.TopBottom};
            EXPECT_EQ(doc.UndoLastCode, two ? int16_t(4008) : single[step]);
            // A turn swaps the placement's size; the area has none.
            const CharmPlace& p = doc.CharmPlacements[1];
            const bool swapped = k.placed && (step == 0 || step == 1 || step >= 4);
            EXPECT_EQ(p.Width, swapped ? kRows : kCols);
            EXPECT_EQ(p.Height, swapped ? kCols : kRows);
            // One undo step gives the object back as it was.
            ObjectTable[item_].SizeW = item.Width;
            ObjectTable[item_].SizeH = item.Height;
            doc.UndoLoad();
            EXPECT_EQ(doc.UndoEntryCount, entries);
            EXPECT_EQ(Content(item), before);
            EXPECT_EQ(doc.CharmPlacements[1].Width, kCols);
            doc.SelObject = 0;
            doc.SelRect[0] = 0;
            doc.EditObject = 0;
            doc.NearObject = 0;
        }
    }
    EXPECT_FALSE(FloatingTurnFlip(Obj(doc_), Obj(item_), item_, 6, kAreaTurnCodes, 0, nullptr));
    EXPECT_EQ(Obj(doc_).UndoEntryCount, 0);
}

TEST(FloatingHandlePoint, TheSameHandleOfTheChangedPicture) {
    // A picture of 600 x 300 twips holding 4 x 2 cells.
    struct Case {
        int16_t kind;
        bool side;
        float x, y;
    };
    const Case cases[] = {
        {1, false, 0, 0},     {1, true, 0, 300},      // left corners
        {2, false, 600, 0},   {2, true, 600, 300},    // right corners
        {3, false, 300, 0},   {3, true, 300, 300},    // top and bottom middles
        {4, false, 0, 150},   {4, true, 600, 150},    // left and right middles
        {5, false, 75, 75},   {6, false, 525, 75},    // the top-left and top-right cells' centres
    };
    for (const Case& c : cases) {
        const auto at = FloatingHandlePoint(c.kind, c.side, 600.0f, 300.0f, 4, 2);
        EXPECT_EQ(at.first, c.x) << c.kind << "/" << c.side;
        EXPECT_EQ(at.second, c.y) << c.kind << "/" << c.side;
    }
    // The bottom handle lies below the middle row, the right one right of
    // the middle column (an object at 4, 3 of 4 x 2 cells).
    EXPECT_TRUE(FloatingHandleSide(1, 4.0f, 5.0f, 4, 3, 4, 2));
    EXPECT_FALSE(FloatingHandleSide(1, 4.0f, 3.9f, 4, 3, 4, 2));
    EXPECT_TRUE(FloatingHandleSide(4, 8.0f, 4.0f, 4, 3, 4, 2));
    EXPECT_FALSE(FloatingHandleSide(4, 4.0f, 4.0f, 4, 3, 4, 2));
}

} // namespace
