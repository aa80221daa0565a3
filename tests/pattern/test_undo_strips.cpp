// A block of changed cells along the rows given back a strip of columns at a
// time, against the walk up the grid's columns: the same cells, record table
// and redo after the undo (and after the redo), over several strips, with
// records the table no longer holds, damaged cells and a table that fills
// up on the way; and a fill among taken cells given back exactly.
#include <gtest/gtest.h>

#include <random>

#include <QPushButton>

#include "FillTestSupport.h"
#include "core/UI_AskMe.h"
#include "platform/Errors.h"

using namespace tme;
using namespace tmtest;

namespace {

// What an undo (and the redo after it) left.
struct StripOutcome {
    CellGridArray Grid, Redone;
    std::vector<CellRecord> Records, RedoneRecords;
    std::vector<c_Object::RedoCell> Redo;
    bool Failed = false;
};

bool SameRedoCells(const std::vector<c_Object::RedoCell>& a, const std::vector<c_Object::RedoCell>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].X != b[i].X || a[i].Y != b[i].Y || a[i].Index != b[i].Index || a[i].Count != b[i].Count ||
            !CellRecordEqual(a[i].Record, b[i].Record))
            return false;
    return true;
}

class UndoStripsTest : public FillTest {
protected:
    void TearDown() override {
        c_Object::UndoBlockByStrips = true;
        FillTest::TearDown();
    }
    // Sets up o through lay (which records one step of changed cells), then
    // undoes it and redoes it with the road chosen.
    template <typename Lay>
    StripOutcome Run(bool strips, Lay lay) {
        c_Object::UndoBlockByStrips = strips;
        c_Object o;
        Attach(o, win_, 3);
        lay(o);
        StripOutcome out;
        try {
            o.UndoLoad();
        } catch (const RuntimeError&) {
            out.Failed = true;
        }
        out.Grid = o.CellGrid;
        out.Records = o.CellRecords.Records();
        if (!o.RedoSteps.empty()) out.Redo = o.RedoSteps.back().Cells;
        if (!out.Failed) o.UndoRedo();
        out.Redone = o.CellGrid;
        out.RedoneRecords = o.CellRecords.Records();
        return out;
    }
    template <typename Lay>
    StripOutcome ExpectSameBothWays(Lay lay) {
        const StripOutcome a = Run(true, lay), b = Run(false, lay);
        EXPECT_EQ(a.Failed, b.Failed);
        EXPECT_TRUE(a.Grid == b.Grid);
        EXPECT_TRUE(a.Records == b.Records);
        EXPECT_TRUE(SameRedoCells(a.Redo, b.Redo));
        EXPECT_TRUE(a.Redone == b.Redone);
        EXPECT_TRUE(a.RedoneRecords == b.RedoneRecords);
        return a;
    }
};

// A w x h grid with a quarter of its cells taken at random by crosses of
// pens 1..5 (the first cell left free).
void TakenQuarter(c_Object& o, int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x)
            if ((x > 1 || y > 1) && rng() % 4 == 0) {
                const auto pen = static_cast<int16_t>(1 + rng() % 5);
                CellRecordFindAdd(x, y, o.CellGrid, o.CellRecords, CellRecord{pen, pen, pen, pen, 0});
            }
}

// A block of runs along the rows laid straight onto the undo stack over a
// w x h grid: runs of 1 to 9 cells with gaps of 0 to 4 between them, each of
// one of `kinds` records (half of them not in the table), the cells as they
// are now of records of the table, with a few of a negative record and a
// few past the table's end.
void RandomBlock(c_Object& o, int w, int h, uint32_t seed, int kinds) {
    std::mt19937 rng(seed);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) {
            const auto pen = static_cast<int16_t>(rng() % 7);
            CellRecordFindAdd(x, y, o.CellGrid, o.CellRecords, CellRecord{pen, pen, pen, pen, 0});
        }
    c_Object::UndoCellBlock block;
    block.AlongRows = true;
    for (int k = 0; k < kinds; ++k) {
        const auto pen = static_cast<int16_t>(k % 2 == 0 ? 1 + k % 6 : 20 + k);
        block.Records.push_back(CellRecord{pen, pen, static_cast<int16_t>(k % 3), pen, static_cast<uint8_t>(k % 16)});
    }
    const auto table = static_cast<int16_t>(o.CellRecords.size());
    o.UndoCellsForget();
    o.UndoCellsOpen(false);
    for (int y = 1; y <= h; ++y)
        for (int x = 1 + static_cast<int>(rng() % 5); x <= w;) {
            const int n = std::min(1 + static_cast<int>(rng() % 9), w - x + 1);
            block.Runs.push_back(c_Object::UndoCellRun{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                       static_cast<int16_t>(n), static_cast<uint16_t>(rng() % kinds)});
            for (int i = 0; i < n; ++i) {
                const uint32_t v = rng() % 50;
                o.CellGrid(x + i, y) = v == 0 ? int16_t(-2) : v == 1 ? static_cast<int16_t>(table + 3)
                                                                     : static_cast<int16_t>(v % 3);
            }
            x += n + static_cast<int>(rng() % 5);
        }
    o.UndoCellsSaveBlock(block);
    o.UndoCellsForget();
}

TEST_F(UndoStripsTest, AFillAmongTakenCellsOverSeveralStrips) {
    // 600 columns: two whole strips and part of a third; and one just past a
    // strip.
    for (const int w : {600, 257}) {
        SCOPED_TRACE(w);
        ExpectSameBothWays([&](c_Object& o) {
            Grid(o, w, 60);
            TakenQuarter(o, w, 60, 25);
            auto watch = WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
            ASSERT_TRUE(o.AreaFill(H(1), H(1), 4, 0, 0));
            ASSERT_GT(o.AreaFillChanged, 20000 * w / 600);
        });
    }
}

TEST_F(UndoStripsTest, ABlockWithRecordsTheTableLacksAndDamagedCells) {
    struct Case {
        int W, H, Kinds;
        uint32_t Seed;
    };
    for (const Case& k : {Case{700, 40, 9, 1}, Case{300, 7, 2, 2}, Case{256, 30, 40, 3}, Case{520, 3, 5, 4}}) {
        SCOPED_TRACE(k.W);
        size_t table = 0;
        const StripOutcome out = ExpectSameBothWays([&](c_Object& o) {
            Grid(o, k.W, k.H, 60);
            RandomBlock(o, k.W, k.H, k.Seed, k.Kinds);
            table = o.CellRecords.size();
        });
        // The records the table lacked came back (in the walk's order).
        EXPECT_GT(out.Records.size(), table);
        EXPECT_FALSE(out.Redo.empty());
    }
}

TEST_F(UndoStripsTest, ATableThatFillsUpOnTheWayStopsAtTheSameCell) {
    CellGridArray laid;
    const StripOutcome out = ExpectSameBothWays([&](c_Object& o) {
        Grid(o, 600, 20, 60);
        RandomBlock(o, 600, 20, 7, 9);
        // Room for one more record: the block's second new one fails.
        std::vector<CellRecord>& records = o.CellRecords.Modify();
        for (int16_t i = 0; records.size() < size_t(kCellRecordsMax) - 1; ++i)
            records.push_back(CellRecord{static_cast<int16_t>(100 + i % 200), static_cast<int16_t>(300 + i / 200), 0, 0, 0});
        laid = o.CellGrid;
    });
    // Some of the cells came back before the table was full.
    EXPECT_TRUE(out.Failed);
    EXPECT_FALSE(out.Grid == laid);
}

TEST_F(UndoStripsTest, AFillAndItsUndoGiveTheGridBackExactly) {
    for (const int side : {1000, 300}) {
        SCOPED_TRACE(side);
        c_Object o;
        Attach(o, win_, 3);
        Grid(o, side, side);
        TakenQuarter(o, side, side, 11);
        const CellGridArray before = o.CellGrid;
        const std::vector<CellRecord> records = o.CellRecords.Records();
        auto watch = WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        ASSERT_TRUE(o.AreaFill(H(1), H(1), 4, 0, 0));
        const CellGridArray filled = o.CellGrid;
        EXPECT_GT(o.AreaFillChanged, side * side / 2);
        o.UndoLoad();
        EXPECT_TRUE(o.CellGrid == before);
        EXPECT_TRUE(o.CellRecords == records);
        ASSERT_TRUE(o.UndoRedo());
        EXPECT_TRUE(o.CellGrid == filled);
    }
}

} // namespace
