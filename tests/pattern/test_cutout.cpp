// Cutting around the pattern: the line records replaced by rectangles over
// the free inner cells, stitched cells of placed objects taken, the undo of
// both halves byte for byte, and the cover of random patterns.
#include "TransformTestSupport.h"

#include <random>

using namespace tme;
using namespace tmtest;

namespace {

class CutoutTest : public TransformTest {
protected:
    void SetUp() override {
        TransformTest::SetUp();
        ViewLayerTrace = [this](const char* layer) {
            if (std::string(layer) == "Redraw") ++redraws_;
        };
    }
    void Document(c_Object& o, int w, int h) {
        Blank(o, w, h);
        Attach(o, 1, 1);
        o.ColorSort();
    }
    static void AddLine(c_Object& o, int x1, int y1, int x2, int y2, int kind, int pen = 0) {
        o.LineRecords.push_back(BSRecord{static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y1),
                                         static_cast<int16_t>(y2), static_cast<int16_t>(pen), static_cast<uint8_t>(kind)});
        o.LineRecordCount = static_cast<int32_t>(o.LineRecords.size()) - 1;
    }
    static std::vector<BSRecord> Lines(const c_Object& o) {
        return std::vector<BSRecord>(o.LineRecords.begin() + 1, o.LineRecords.begin() + o.LineRecordCount + 1);
    }
    int redraws_ = 0;
};

// A rectangle of cells c1..c2, r1..r2 as the line record stores it.
BSRecord Rect(int c1, int r1, int c2, int r2) {
    return BSRecord{static_cast<int16_t>(2 * c1), static_cast<int16_t>(2 * c2), static_cast<int16_t>(2 * r1),
                    static_cast<int16_t>(2 * r2), 0, 1};
}

TEST_F(CutoutTest, APatternWithoutInnerCellsLosesItsLineRecordsAndGetsNoRectangle) {
    // Row 1, column 1 and the last row and column never take part: a
    // pattern two cells wide or high has no inner cell.
    c_Object o;
    Document(o, 2, 3);
    AddLine(o, 2, 2, 4, 4, 1);
    AddLine(o, 2, 2, 6, 6, 50, 3);
    AddLine(o, 2, 2, 6, 6, 51, 3);
    o.ClassContentCutout();
    EXPECT_EQ(o.LineRecordCount, 0);
    EXPECT_EQ(o.LineRecords.size(), 1u);
    EXPECT_EQ(o.UndoEntryCount, 4);   // three 502 and their 1003
    EXPECT_EQ(redraws_, 0);
    // Three by three has one.
    c_Object t;
    Document(t, 3, 3);
    t.ClassContentCutout();
    EXPECT_EQ(Lines(t), (std::vector<BSRecord>{Rect(2, 2, 2, 2)}));
    EXPECT_EQ(redraws_, 1);
}

TEST_F(CutoutTest, FreeAreasBecomeRectanglesRowByRow) {
    c_Object empty;
    Document(empty, 6, 5);
    empty.ClassContentCutout();
    EXPECT_EQ(Lines(empty), (std::vector<BSRecord>{BSRecord{4, 10, 4, 8, 0, 1}}));
    EXPECT_EQ(empty.UndoEntryCount, 1);
    EXPECT_EQ(redraws_, 1);

    // Row 2 free over columns 2..5, row 3 only in columns 2 and 3.
    c_Object l;
    Document(l, 6, 5);
    Lay(l, 4, 3, 1, 1);
    Lay(l, 5, 3, 5, 1);
    for (int x = 2; x <= 5; ++x) Lay(l, x, 4, 4, 2, 3);
    l.ClassContentCutout();
    EXPECT_EQ(Lines(l), (std::vector<BSRecord>{Rect(2, 2, 5, 2), Rect(2, 3, 3, 3)}));
    EXPECT_EQ(l.UndoEntryCount, 3);   // two 501 and their 1003

    c_Object full;
    Document(full, 5, 5);
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x) Lay(full, x, y, 1, 1);
    redraws_ = 0;
    full.ClassContentCutout();
    EXPECT_EQ(full.LineRecordCount, 0);
    EXPECT_EQ(redraws_, 0);
}

TEST_F(CutoutTest, StitchedCellsOfPlacedObjectsAreTakenEvenOverTheEdge) {
    c_Object o, placed, wide;
    Document(o, 7, 4);
    Attach(placed, 0, 2, false);
    Blank(placed, 2, 2);
    Lay(placed, 2, 1, 1, 1);   // lands on (4, 2)
    Attach(wide, 0, 3, false);
    Blank(wide, 3, 3);
    Lay(wide, 1, 1, 1, 1);     // lands on (6, 3)
    Lay(wide, 3, 3, 1, 1);     // beyond the pattern
    o.CharmPlacements.push_back(CharmPlace{2, 3, 2, 2, 2, 0});
    o.CharmPlacements.push_back(CharmPlace{3, 6, 3, 3, 3, 0});
    o.CharmPlaceCount = 2;
    o.ClassContentCutout();
    EXPECT_EQ(Lines(o), (std::vector<BSRecord>{Rect(2, 2, 3, 3), Rect(5, 2, 6, 2), Rect(4, 3, 5, 3)}));
}

TEST_F(CutoutTest, BothHalvesAreUndoneByteForByteAndThePairKeepsItsOrder) {
    c_Object o;
    Document(o, 8, 6);
    Lay(o, 3, 3, 1, 1);
    AddLine(o, 2, 2, 8, 8, 1, 0);
    AddLine(o, 4, 4, 10, 10, 50, 2);
    AddLine(o, 4, 4, 10, 10, 51, 2);
    AddLine(o, 6, 2, 6, 12, 2, 0);
    const std::string before = Content(o);
    o.ClassContentCutout();
    ASSERT_GT(o.LineRecordCount, 1);
    const std::string cut = Content(o);
    o.UndoLoad();   // the rectangles go
    EXPECT_EQ(o.LineRecordCount, 0);
    o.UndoLoad();   // the line records come back, in their order
    EXPECT_EQ(o.UndoEntryCount, 0);
    EXPECT_TRUE(Content(o) == before);
    EXPECT_EQ(o.LineRecords[2].Style, 50);
    EXPECT_EQ(o.LineRecords[3].Style, 51);
    o.ClassContentCutout();
    EXPECT_TRUE(Content(o) == cut);
}

TEST_F(CutoutTest, TheRectanglesCoverEveryFreeInnerCellOnce) {
    std::mt19937 rng(20240613);
    for (int round = 0; round < 40; ++round) {
        const int w = 3 + static_cast<int>(rng() % 30), h = 3 + static_cast<int>(rng() % 30);
        const int density = static_cast<int>(rng() % 6);
        c_Object o;
        Document(o, w, h);
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x)
                if (static_cast<int>(rng() % 10) < density) Lay(o, x, y, 4, 1, static_cast<int>(rng() % 4));
        o.ClassContentCutout();
        std::vector<int> cover(static_cast<size_t>(w * h), 0);
        for (const BSRecord& r : Lines(o)) {
            ASSERT_EQ(r.Style, 1);
            ASSERT_TRUE(r.X1 % 2 == 0 && r.X2 % 2 == 0 && r.Y1 % 2 == 0 && r.Y2 % 2 == 0);
            for (int y = r.Y1 / 2; y <= r.Y2 / 2; ++y)
                for (int x = r.X1 / 2; x <= r.X2 / 2; ++x) ++cover[static_cast<size_t>((y - 1) * w + x - 1)];
        }
        for (int y = 1; y <= h; ++y) {
            for (int x = 1; x <= w; ++x) {
                const bool inner = x > 1 && x < w && y > 1 && y < h;
                const bool free = o.CellGrid(x, y) == 0;
                ASSERT_EQ(cover[static_cast<size_t>((y - 1) * w + x - 1)], inner && free ? 1 : 0)
                    << "round " << round << " cell " << x << ", " << y;
            }
        }
    }
}

} // namespace
