// Pens of the pattern object: removal keeps every reference valid, palette
// orders, thread usage against hand counts, duplicate colours, the colour
// highlight and what a save writes while it is shown.
#include <array>
#include <cmath>
#include <functional>
#include <set>

#include "ObjectTestSupport.h"
#include "core/SortedList.h"
#include "core/b_Colors.h"
#include "core/b_PaletteKeys.h"
#include "core/c_Config.h"
#include "pattern/c_Object.h"

namespace {

using namespace tme;
using tmtest::ObjectTest;

PalEnt Thread(const std::string& number, uint32_t colour, uint8_t strands = 2, const std::string& name = "") {
    PalEnt p;
    p.MakerCode[1] = "DMC";
    p.MakerName[1] = "DMC";
    p.FlossNo[1] = number;
    p.FlossName[1] = name.empty() ? "Colour " + number : name;
    p.Colors[1] = Color(colour);
    p.Strands[1] = strands;
    p.Wish = 47;
    p.SymbolFont = "TestSymbols";
    int sum = 0;
    for (char c : number) sum += static_cast<unsigned char>(c);
    p.Symbol = static_cast<int16_t>(33 + sum % 200);
    p.Colors[0] = PenColor(p);
    p.Colors[-1] = ContrastColor(p.Colors[0]);
    return p;
}

class PensTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        UsageTable.assign(1, UsageRec{});
        PalStripOrder = 0;
        savedOrder_ = CfgPalOrder;
    }
    void TearDown() override {
        CfgPalOrder = savedOrder_;
        ObjectTest::TearDown();
    }
    // Five pens; pen k draws: a full cross in cell (k, 1), a half in (k, 2)
    // beside a quarter of pen k % 5 + 1, a back stitch, a knot, a bead and a
    // machine stitch.
    void Fill(c_Object& o) {
        o.Width = 5;
        o.Height = 2;
        o.Pens.assign(1, Thread("", 0xF0F0F0));
        for (int k = 1; k <= 5; ++k) o.Pens.push_back(Thread(std::to_string(300 + k), 0x101010u * k));
        o.PenCount = 5;
        o.CellRecords.assign(1, CellRecord{});
        o.CellGrid.Redim(5, 2);
        o.BackStitches.assign(1, BSRecord{});
        o.PointRecords.assign(1, PointRecord{});
        o.Beads.assign(1, PointRecord{});
        o.EmbStitches.assign(1, PointRecord{});
        for (int16_t k = 1; k <= 5; ++k) {
            o.CellRecords.push_back(CellRecord{k, k, k, k, 0});
            o.CellGrid(k, 1) = static_cast<int16_t>(o.CellRecords.size() - 1);
            o.CellRecords.push_back(CellRecord{k, 0, 0, static_cast<int16_t>(k % 5 + 1), 9});
            o.CellGrid(k, 2) = static_cast<int16_t>(o.CellRecords.size() - 1);
            o.BackStitches.push_back(BSRecord{int16_t(2 * k - 2), int16_t(2 * k), 0, 2, k, 3});
            o.PointRecords.push_back(PointRecord{int16_t(2 * k), 1, k, 0});
            o.Beads.push_back(PointRecord{int16_t(2 * k), 3, k, 0});
            o.EmbStitches.push_back(PointRecord{int16_t(10 * k), 5, k, 0});
        }
        o.BackStitchCount = o.PointCount = o.BeadCount = o.EmbStitchCount = 5;
    }
    int16_t savedOrder_ = 0;
};

// Every pen reference of the object lies in 0..PenCount and names the
// thread it named before (by floss number), or the stitch is gone.
void ExpectReferencesValid(const c_Object& o, const std::set<std::string>& removed) {
    auto check = [&](int16_t pen, const char* what) {
        ASSERT_GE(pen, 0) << what;
        ASSERT_LE(pen, o.PenCount) << what;
        if (pen > 0) EXPECT_EQ(removed.count(o.Pens[static_cast<size_t>(pen)].FlossNo[1]), 0u) << what;
    };
    for (const CellRecord& c : o.CellRecords)
        for (int16_t q : {c.PenTL, c.PenTR, c.PenBL, c.PenBR}) check(q, "cell");
    for (int32_t i = 1; i <= o.BackStitchCount; ++i) check(o.BackStitches[static_cast<size_t>(i)].Pen, "back stitch");
    for (int32_t i = 1; i <= o.PointCount; ++i) check(o.PointRecords[static_cast<size_t>(i)].Pen, "knot");
    for (int32_t i = 1; i <= o.BeadCount; ++i) check(o.Beads[static_cast<size_t>(i)].Pen, "bead");
    for (int32_t i = 1; i <= o.EmbStitchCount; ++i) check(o.EmbStitches[static_cast<size_t>(i)].Pen, "machine stitch");
    for (int32_t y = 1; y <= o.Height; ++y)
        for (int32_t x = 1; x <= o.Width; ++x) {
            ASSERT_GE(o.CellGrid(x, y), 0);
            ASSERT_LT(static_cast<size_t>(o.CellGrid(x, y)), o.CellRecords.size());
        }
}

TEST_F(PensTest, RemovingAnyPenLeavesNoReferenceBeyondThePalette) {
    for (int16_t removed = 1; removed <= 5; ++removed) {
        SCOPED_TRACE("removed pen " + std::to_string(removed));
        c_Object o;
        Attach(o, 1, 1);
        Fill(o);
        WindowTable[1].CurPen = removed;
        const std::string gone = o.Pens[static_cast<size_t>(removed)].FlossNo[1];
        o.ColorRemove(0, 0, 0);
        EXPECT_EQ(o.PenCount, 4);
        ExpectReferencesValid(o, {gone});
        // Each other pen keeps one of each stitch kind.
        EXPECT_EQ(o.BackStitchCount, 4);
        EXPECT_EQ(o.PointCount, 4);
        EXPECT_EQ(o.BeadCount, 4);
        EXPECT_EQ(o.EmbStitchCount, 4);
        EXPECT_LE(WindowTable[1].CurPen, o.PenCount);
        // The machine stitch after the gap is reached by a jump.
        if (removed > 1 && removed < 5) EXPECT_NE(o.EmbStitches[static_cast<size_t>(removed)].Flag, 0);
        for (int32_t i = 1; i <= o.BackStitchCount; ++i) {
            const BSRecord& b = o.BackStitches[static_cast<size_t>(i)];
            // The stitch of pen k started at 2k - 2: its pen still names 300 + k.
            EXPECT_EQ(o.Pens[static_cast<size_t>(b.Pen)].FlossNo[1], std::to_string(300 + b.X1 / 2 + 1));
        }
    }
}

TEST_F(PensTest, RemovingUnusedPensRenumbersEverythingAndKeepsAtLeastOnePen) {
    c_Object o;
    Attach(o, 1, 1);
    Fill(o);
    // Pens 2 and 4 lose every stitch: the cells of the second row all use
    // pen 1 and the stitch lists hold pens 1, 3 and 5 only.
    for (int x = 1; x <= 5; ++x) o.CellGrid(x, 2) = 0;
    o.CellGrid(2, 1) = 0;
    o.CellGrid(4, 1) = 0;
    auto keepOdd = [](auto& list, auto& count) {
        std::remove_reference_t<decltype(list)> out{list[0]};
        for (int32_t i = 1; i <= count; ++i)
            if (list[static_cast<size_t>(i)].Pen % 2 == 1) out.push_back(list[static_cast<size_t>(i)]);
        list = out;
        count = static_cast<int32_t>(out.size() - 1);
    };
    keepOdd(o.BackStitches, o.BackStitchCount);
    keepOdd(o.PointRecords, o.PointCount);
    keepOdd(o.Beads, o.BeadCount);
    keepOdd(o.EmbStitches, o.EmbStitchCount);
    o.ColorRemove(-1, 0, 0);
    ASSERT_EQ(o.PenCount, 3);
    EXPECT_EQ(o.Pens[1].FlossNo[1], "301");
    EXPECT_EQ(o.Pens[2].FlossNo[1], "303");
    EXPECT_EQ(o.Pens[3].FlossNo[1], "305");
    ExpectReferencesValid(o, {"302", "304"});
    EXPECT_EQ(o.EmbStitchCount, 3);

    // A pattern that uses nothing keeps the fabric and gets DMC 310.
    c_Object e;
    Attach(e, 2, 2);
    e.Width = e.Height = 2;
    e.CellGrid.Redim(2, 2);
    e.Pens = {Thread("", 0xFFFFFF), Thread("500", 0x00FF00), Thread("501", 0x0000FF)};
    e.PenCount = 2;
    WindowTable[2].CurPen = 2;
    e.ColorRemove(-1, 0, 0);
    ASSERT_EQ(e.PenCount, 1);
    EXPECT_EQ(e.Pens[1].FlossNo[1], "310");
    EXPECT_EQ(e.Pens[1].FlossName[1], "Black");
    EXPECT_EQ(WindowTable[2].CurPen, 1);
    EXPECT_EQ(WindowTable[2].Tool, 1);
}

TEST_F(PensTest, RemoveRecordsItsUndoEntriesInOrder) {
    c_Object o;
    Attach(o, 1, 1);
    Fill(o);
    WindowTable[1].CurPen = 2;
    const int32_t before = o.UndoEntryCount;
    o.ColorRemove(0, -1, 0);
    EXPECT_EQ(o.UndoEntryCount, before + 3);
    EXPECT_EQ(o.UndoLastCode, 4007);
    o.ColorRemove(0, 0, 0);
    EXPECT_EQ(o.UndoEntryCount, before + 3);
    o.ColorChangeWish(3, 1, 0, -1);
    EXPECT_EQ(o.UndoLastCode, 4006);
}

TEST_F(PensTest, ExchangeTwiceRestoresAndReplaceLeavesTheTargetAlone) {
    c_Object o;
    Attach(o, 1, 1);
    Fill(o);
    const auto cells = o.CellRecords;
    const auto stitches = o.BackStitches;
    o.ColorChangeTwo(0, 1, 3, 0, 0);
    EXPECT_EQ(o.BackStitches[1].Pen, 3);
    EXPECT_EQ(o.BackStitches[3].Pen, 1);
    o.ColorChangeTwo(0, 1, 3, 0, 0);
    EXPECT_EQ(o.CellRecords, cells);
    EXPECT_EQ(o.BackStitches, stitches);
    o.ColorChangeTwo(1, 1, 3, 0, 0);
    EXPECT_EQ(o.BackStitches[1].Pen, 3);
    EXPECT_EQ(o.BackStitches[3].Pen, 3);
}

TEST_F(PensTest, BlendThreadsAddInsertAndRemove) {
    c_Object o;
    Attach(o, 1, 1);
    Fill(o);
    PalEnt& p = o.Pens[1];
    // The pen's own first thread: nothing changes.
    const PalEnt before = p;
    o.ColorAddSubEntry(0, "DMC", "DMC", "301", "x", Color(1), 1, -1, 0, 0);
    EXPECT_EQ(PenChangeDone, 0);
    EXPECT_EQ(o.Pens[1], before);
    // Automatic: positions fill 2, 3, 4; a thread already there gains a
    // strand up to 6; a fourth new thread replaces position 2.
    o.ColorAddSubEntry(0, "DMC", "DMC", "700", "a", Color(0x00FF00), 1, -1, 0, 0);
    o.ColorAddSubEntry(0, "ANC", "Anchor", "9", "b", Color(0xFF0000), 1, -1, 0, 0);
    for (int i = 0; i < 6; ++i) o.ColorAddSubEntry(0, "ANC", "Anchor", "9", "b", Color(0xFF0000), 1, -1, 0, 0);
    EXPECT_EQ(o.Pens[1].Strands[3], 6);
    o.ColorAddSubEntry(0, "DMC", "DMC", "800", "c", Color(0x0000FF), 1, -1, 0, 0);
    EXPECT_EQ(o.Pens[1].FlossNo[4], "800");
    o.ColorAddSubEntry(0, "DMC", "DMC", "900", "d", Color(0x00FFFF), 1, -1, 0, 0);
    EXPECT_EQ(o.Pens[1].FlossNo[2], "900");
    EXPECT_EQ(o.Pens[1].Strands[2], 1);
    // Insert at -2 moves 2, 3 to 3, 4 and loses the old fourth.
    o.ColorAddSubEntry(0, "DMC", "DMC", "111", "e", Color(0x0F0F0F), 1, -2, 0, 3);
    EXPECT_EQ(o.Pens[1].FlossNo[2], "111");
    EXPECT_EQ(o.Pens[1].FlossNo[3], "900");
    EXPECT_EQ(o.Pens[1].FlossNo[4], "9");
    EXPECT_EQ(o.Pens[1].Colors[0], PenColor(o.Pens[1]));
    // Removing position 1 makes the old second thread the first.
    o.ColorRemoveSubEntry(1, 1, 0);
    EXPECT_EQ(o.Pens[1].FlossNo[1], "111");
    EXPECT_TRUE(o.Pens[1].MakerCode[4].empty());
    EXPECT_EQ(o.Pens[1].Strands[4], 0);
    // Out of range positions are errors of the caller.
    EXPECT_THROW(o.ColorRemoveSubEntry(5, 1, 0), RuntimeError);
    EXPECT_THROW(o.ColorChange("DMC", "DMC", "1", "n", Color(0), 9, 0, 0), RuntimeError);
}

TEST_F(PensTest, AddedBeadAndChangedRosPen) {
    c_Object o;
    Attach(o, 1, 1);
    Fill(o);
    o.ColorAdd(1, "MHB", "Mill", "00123", "Bead", Color(0x123456), 16, 0);
    ASSERT_EQ(o.PenCount, 6);
    const PalEnt& b = o.Pens[6];
    EXPECT_EQ(b.Strands[1], 0);
    EXPECT_EQ(b.FlossNo[2], "310");
    EXPECT_EQ(b.Strands[2], 2);
    EXPECT_EQ(WindowTable[1].CurPen, 6);
    EXPECT_EQ(o.SortIds.size(), 7u);
    o.Pens[2].MakerCode[1] = "ROS";
    o.Pens[2].SymbolFont = "Arial";
    o.Pens[2].Symbol = 0x4142;
    o.ColorChange("DMC", "DMC", "666", "Red", Color(0x0000FF), 2, 0, 0);
    EXPECT_EQ(PenChangeDone, -1);
    EXPECT_EQ(o.Pens[2].SymbolFont, "Arial");
    EXPECT_EQ(o.Pens[2].Symbol, 0x42);
}

TEST_F(PensTest, PlacedObjectFollowsEveryPenWithTheSameKey) {
    c_Object o, charm;
    Attach(o, 1, 1);
    Attach(charm, 1, 2, false);
    Fill(o);
    charm.Pens = {Thread("", 0), o.Pens[3], Thread("999", 0x999999), o.Pens[3]};
    charm.PenCount = 3;
    o.CharmPlacements = {CharmPlace{}, CharmPlace{2, 1, 1, 1, 1, 0}};
    o.CharmPlaceCount = 1;
    o.ColorChangeWish(5, 3, 0, 0);
    EXPECT_EQ(charm.Pens[1].Wish, 5);
    EXPECT_EQ(charm.Pens[3].Wish, 5);
    EXPECT_EQ(charm.Pens[2].Wish, 47);
}

// A thread inserted into a blend reaches the same pen of a placed object,
// whichever way the position is given.
TEST_F(PensTest, ThreadPutIntoABlendReachesThePlacedPen) {
    for (int16_t position : {2, 3, -1, -2, -3, -4}) {
        SCOPED_TRACE("position " + std::to_string(position));
        c_Object o, charm;
        Attach(o, 1, 1);
        Attach(charm, 1, 2, false);
        Fill(o);
        PalEnt& p = o.Pens[3];
        p.MakerCode[2] = "ANC";
        p.MakerName[2] = "Anchor";
        p.FlossNo[2] = "9";
        p.FlossName[2] = "Nine";
        p.Colors[2] = Color(0x0000FF);
        p.Strands[2] = 1;
        p.Colors[0] = PenColor(p);
        charm.Pens = {Thread("", 0), Thread("999", 0x999999), o.Pens[3]};
        charm.PenCount = 2;
        o.CharmPlacements = {CharmPlace{}, CharmPlace{2, 1, 1, 1, 1, 0}};
        o.CharmPlaceCount = 1;
        o.ColorAddSubEntry(0, "MHB", "Mill", "8", "Eight", Color(0x0A0B0C), 3, position, 0, 1);
        EXPECT_EQ(PenChangeDone, -1);
        EXPECT_NE(o.Pens[3], charm.Pens[1]);
        EXPECT_EQ(charm.Pens[2], o.Pens[3]);
        EXPECT_EQ(charm.Pens[1], Thread("999", 0x999999));
    }
}

// Undoing a pen edit gives the pen back in the placed objects that hold it
// (and in theirs) as well, and refreshes the live palette where the edit
// itself would.
TEST_F(PensTest, UndoingAPenEditReachesThePlacedObjects) {
    struct Case {
        const char* name;
        std::function<void(c_Object&)> edit;
        bool refreshesPalette;
    };
    const std::vector<Case> cases = {
        {"first thread", [](c_Object& o) { o.ColorChange("ANC", "Anchor", "1", "One", Color(0x00FF00), 3, 0, -1); },
         false},
        {"symbol", [](c_Object& o) { o.ColorChangeSymbol("Other", 77, 3, 0, -1); }, false},
        {"tool bits", [](c_Object& o) { o.ColorChangeWish(5, 3, 0, -1); }, true},
        {"strands", [](c_Object& o) { o.ColorChangeSubEntry(2, 4, 3, -1); }, true},
        {"thread written", [](c_Object& o) {
             o.ColorAddSubEntry(0, "MHB", "Mill", "8", "Eight", Color(0x0A0B0C), 3, 2, -1, 1);
         }, true},
        {"thread inserted", [](c_Object& o) {
             o.ColorAddSubEntry(0, "MHB", "Mill", "8", "Eight", Color(0x0A0B0C), 3, -2, -1, 1);
         }, true},
        {"thread removed", [](c_Object& o) { o.ColorRemoveSubEntry(1, 3, -1); }, true},
        {"back-stitch style", [](c_Object& o) { o.ColorChangeBSStyle(5, 3, 0, -1); }, true},
        {"latch-hook cut", [](c_Object& o) { o.ColorChangeLHCut(9, 3, 0, -1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c_Object o, charm, inner;
        Attach(o, 1, 1);
        Attach(charm, 1, 2, false);
        Attach(inner, 1, 3, false);
        Fill(o);
        PalEnt& p = o.Pens[3];
        p.MakerCode[2] = "ANC";
        p.MakerName[2] = "Anchor";
        p.FlossNo[2] = "9";
        p.FlossName[2] = "Nine";
        p.Colors[2] = Color(0x0000FF);
        p.Strands[2] = 1;
        p.BSStyle = 3;
        p.LHCut = 1;
        p.Colors[0] = PenColor(p);
        p.Colors[-1] = ContrastColor(p.Colors[0]);
        // The charm holds the pen twice and another pen between; the object
        // placed in the charm holds it once.
        for (c_Object* x : {&charm, &inner}) {
            x->Width = x->Height = 1;
            x->CellGrid.Redim(1, 1);
            x->CellRecords = {CellRecord{}, CellRecord{1, 1, 2, 2, 0}};
            x->CellGrid(1, 1) = 1;
        }
        charm.Pens = {Thread("", 0), o.Pens[3], Thread("999", 0x999999), o.Pens[3]};
        charm.PenCount = 3;
        charm.BackStitches = {BSRecord{}, BSRecord{0, 2, 0, 2, 1, 3}, BSRecord{0, 2, 2, 0, 2, 3},
                              BSRecord{0, 0, 0, 2, 3, 11}};
        charm.BackStitchCount = 3;
        charm.CharmPlacements = {CharmPlace{}, CharmPlace{3, 1, 1, 1, 1, 0}};
        charm.CharmPlaceCount = 1;
        inner.Pens = {Thread("", 0), o.Pens[3]};
        inner.PenCount = 1;
        o.CharmPlacements = {CharmPlace{}, CharmPlace{2, 1, 1, 1, 1, 0}};
        o.CharmPlaceCount = 1;
        o.ColorSort();
        o.ClassContentCleanup(0);
        const std::string oFile = work_.path() + "/o.bin", charmFile = work_.path() + "/charm.bin";
        auto content = [](c_Object& x, const std::string& f) {
            x.ClassContentSave(f, 0, 0);
            return tmtest::ReadFile(f);
        };
        const std::string oBefore = content(o, oFile), charmBefore = content(charm, charmFile);
        const std::vector<PalEnt> charmPens = charm.Pens, innerPens = inner.Pens;
        const std::vector<BSRecord> charmStitches = charm.BackStitches;

        c.edit(o);
        ASSERT_EQ(o.UndoEntryCount, 1);
        EXPECT_NE(charm.Pens[1], charmPens[1]);
        EXPECT_NE(inner.Pens[1], innerPens[1]);
        tme::Pens.assign(1, PalEnt{});   // the live palette, to see it refreshed
        tme::PenCount = 0;
        o.UndoLoad();
        EXPECT_EQ(o.UndoEntryCount, 0);
        EXPECT_EQ(charm.Pens, charmPens);
        EXPECT_EQ(inner.Pens, innerPens);
        EXPECT_EQ(charm.BackStitches, charmStitches);
        EXPECT_EQ(content(o, oFile), oBefore);
        EXPECT_EQ(content(charm, charmFile), charmBefore);
        if (c.refreshesPalette) {
            EXPECT_EQ(tme::PenCount, o.PenCount);
            if (tme::Pens.size() > 3) EXPECT_EQ(tme::Pens[3], o.Pens[3]);
        }
    }
}

TEST_F(PensTest, PaletteOrdersAndUserOrderPermutation) {
    c_Object o;
    Attach(o, 1, 1);
    o.Width = o.Height = 1;
    o.CellGrid.Redim(1, 1);
    o.Pens = {Thread("", 0xFFFFFF), Thread("3865", 0xFFFFFF), Thread("B5201", 0x000000), Thread("310", 0x000000),
              Thread("B5200", 0x808080)};
    o.PenCount = 4;
    o.PenPositions = {0, 2, 2, 1, 4};   // not a permutation
    PalStripOrder = 1;
    o.ColorSort();
    // Order 1: 310, 3865, B5200, B5201.
    EXPECT_EQ(o.ClassGetSortID(1, 1), 3);
    EXPECT_EQ(o.ClassGetSortID(2, 1), 1);
    EXPECT_EQ(o.ClassGetSortID(3, 1), 4);
    EXPECT_EQ(o.ClassGetSortID(4, 1), 2);
    // The damaged user order was rebuilt from the order shown.
    EXPECT_EQ(o.PenPositions, (std::vector<int16_t>{0, 3, 1, 4, 2}));
    for (int p = 1; p <= 4; ++p) {
        std::set<int16_t> seen;
        for (int r = 1; r <= 4; ++r) seen.insert(o.ClassGetSortID(static_cast<int16_t>(r), static_cast<int16_t>(p)));
        EXPECT_EQ(seen, (std::set<int16_t>{1, 2, 3, 4})) << "order " << p;
    }
    EXPECT_EQ(CfgPalOrder, savedOrder_);
    // A valid user order is taken as it is.
    o.PenPositions = {0, 4, 3, 2, 1};
    o.ColorSort();
    PalStripOrder = 10;
    EXPECT_EQ(o.ColorPenFromPos(1), 4);
    EXPECT_EQ(o.ColorPosFromPen(4), 1);
    EXPECT_EQ(o.ColorPosFromPen(0), 0);
    EXPECT_EQ(o.ColorPenFromPos(-3), 4);
    EXPECT_EQ(o.ColorPenFromPos(99), 1);
    // Adding a pen while the user order is shown restarts it in pen order.
    o.ColorAdd(0, "DMC", "DMC", "700", "Green", Color(0x00FF00), 47, 0);
    EXPECT_EQ(o.PenPositions, (std::vector<int16_t>{0, 1, 2, 3, 4, 5}));
    // Order 2 names the nameless pens _0000, _0001 in pen order.
    c_Object n;
    n.Pens = {Thread("", 0), Thread("2", 0), Thread("1", 0), Thread("0", 0)};
    n.Pens[1].FlossName[1].clear();
    n.Pens[2].FlossName[1].clear();
    n.Pens[3].FlossName[1] = "!";
    n.PenCount = 3;
    n.ColorSort();
    EXPECT_EQ(n.ClassGetSortID(1, 2), 3);
    EXPECT_EQ(n.ClassGetSortID(2, 2), 1);
    EXPECT_EQ(n.ClassGetSortID(3, 2), 2);
}

TEST_F(PensTest, UsageAgainstHandCounts) {
    c_Object o;
    Attach(o, 1, 1);
    o.Width = 2;
    o.Height = 1;
    o.Pens = {Thread("", 0xFFFFFF), Thread("310", 0), Thread("321", 0x0000FF)};
    o.PenCount = 2;
    o.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    o.CellGrid.Redim(2, 1);
    o.CellGrid(1, 1) = 1;
    // One cell long (counted once, in cells) and three cells long (over two
    // grid points: counted in half cells).
    o.BackStitches = {BSRecord{}, BSRecord{0, 2, 0, 0, 2, 0}, BSRecord{0, 6, 2, 2, 2, 0}};
    o.BackStitchCount = 2;
    o.PointRecords.assign(11, PointRecord{0, 0, 2, 0});
    o.PointCount = 10;
    o.EmbStitches = {PointRecord{}, PointRecord{0, 0, 1, 0}, PointRecord{30, 40, 1, 0}, PointRecord{90, 40, 1, 1}};
    o.EmbStitchCount = 3;
    o.ClassGetUsage(0, 0);
    ASSERT_EQ(UsageTable.size(), 3u);
    EXPECT_EQ(UsageTable[1].QuarterCount, 4);
    EXPECT_EQ(UsageTable[0].QuarterCount, 4);
    EXPECT_NEAR(UsageTable[1].CrossLength, 2 * (std::sqrt(2.0) + 1), 1e-5);
    EXPECT_EQ(UsageTable[2].BackStitchNum, 2);
    EXPECT_NEAR(UsageTable[2].BackLength, 1.0 + 6.0, 1e-5);
    EXPECT_EQ(UsageTable[2].KnotNum, 10);
    EXPECT_NEAR(UsageTable[2].KnotLength, 61.89, 1e-4);
    EXPECT_EQ(UsageTable[1].EmbNum, 3);
    EXPECT_NEAR(UsageTable[1].EmbLength, 5.0, 1e-5);   // only the first distance: 50 tenths
    EXPECT_EQ(UsageTable[1].UsedFlag, -1);
    EXPECT_EQ(UsageTable[2].UsedFlag, -1);
    EXPECT_EQ(o.ClassGetPalUsed(1, 0), 1 | 16);
    EXPECT_EQ(o.ClassGetPalUsed(2, 0), 2 | 4);

    // A pen used only by a placed charm.
    c_Object charm;
    Attach(charm, 1, 2, false);
    charm.Width = charm.Height = 1;
    charm.Pens = {Thread("", 0), Thread("999", 0x999999)};
    charm.PenCount = 1;
    charm.Beads = {PointRecord{}, PointRecord{1, 1, 1, 0}};
    charm.BeadCount = 1;
    o.Pens.push_back(Thread("999", 0x999999));
    o.PenCount = 3;
    o.CharmPlacements = {CharmPlace{}, CharmPlace{2, 1, 1, 1, 1, 0}};
    o.CharmPlaceCount = 1;
    o.ClassGetUsage(0, 0);
    EXPECT_EQ(UsageTable[3].UsedFlag, -1);
    EXPECT_EQ(UsageTable[3].ObjectsUsing, 1);
    EXPECT_EQ(UsageTable[3].BeadNum, 1);
    EXPECT_EQ(o.ClassGetPalUsed(3, -1), 8);
    EXPECT_EQ(UsageTable.size(), 4u);   // still this object's table
    EXPECT_EQ(o.ClassGetPalUsed(3, 0), 0);
}

TEST_F(PensTest, DuplicateGroupsAndMapping) {
    c_Object o;
    Attach(o, 1, 1);
    Fill(o);
    o.Pens[2] = Thread("310", 0, 1);
    o.Pens[3] = Thread("310", 0, 2);
    o.Pens[4] = Thread("310", 0, 1);
    o.Pens[4].Wish = 16;
    o.Pens[2].Symbol = 70;
    o.Pens[4].Symbol = 71;
    EXPECT_EQ(o.ColorFindDup(1, 0, -1), 0);
    EXPECT_EQ(o.ColorFindDup(2, 0, 0), -1);
    EXPECT_EQ(DupList, (std::vector<int16_t>{2, 3, 4}));
    EXPECT_EQ(DupAllSame, 0);
    // A pen taken by an earlier group is never returned again.
    EXPECT_EQ(o.ColorFindDup(3, 0, 0), 0);
    EXPECT_EQ(DupList, (std::vector<int16_t>{3}));
    // Strict: blends, strands and tool bits must agree.
    o.Pens[4].Wish = 47;
    EXPECT_EQ(o.ColorFindDup(2, -1, -1), -1);
    EXPECT_EQ(DupList, (std::vector<int16_t>{2, 4}));
    EXPECT_EQ(DupAllSame, -1);
    o.Pens[4].Wish = 16;

    DupMap = {0, 1, 2, 2, 2, 5};
    o.ColorMapDup(0);
    for (const CellRecord& c : o.CellRecords)
        for (int16_t q : {c.PenTL, c.PenTR, c.PenBL, c.PenBR}) EXPECT_TRUE(q != 3 && q != 4);
    for (int32_t i = 1; i <= o.BackStitchCount; ++i) {
        EXPECT_NE(o.BackStitches[static_cast<size_t>(i)].Pen, 3);
        EXPECT_NE(o.BackStitches[static_cast<size_t>(i)].Pen, 4);
    }
    EXPECT_EQ(o.Pens[2].Wish, 47 | 16);
    DupMap = {0, 9};
    EXPECT_THROW(o.ColorMapDup(0), RuntimeError);
}

TEST_F(PensTest, HighlightFadesRestoresAndNeverReachesASave) {
    c_Object o, charm;
    Attach(o, 1, 1);
    Attach(charm, 1, 2, false);
    Fill(o);
    charm.Pens = {Thread("", 0), Thread("999", 0x999999), o.Pens[3]};
    charm.PenCount = 2;
    o.CharmPlacements = {CharmPlace{}, CharmPlace{2, 1, 1, 1, 1, 0}};
    o.CharmPlaceCount = 1;
    o.ColorNormalize();
    o.ClassContentCleanup(0);
    const std::string plain = (work_.path() + "/plain.kxpat");
    o.ClassContentSave(plain, 0, 2);
    const std::vector<PalEnt> truePens = o.Pens;
    const std::vector<PalEnt> trueCharm = charm.Pens;

    // Nothing highlighted: switching off does nothing.
    o.ColorHighlight(0, -1, 0, 0);
    EXPECT_EQ(o.Pens, truePens);

    o.ColorHighlight(3, -1, 0, 0);
    EXPECT_EQ(WindowTable[1].HighPen, 3);
    EXPECT_EQ(o.Pens[3].Colors[1], Color(255));
    EXPECT_NE(o.Pens[1].Colors[1], truePens[1].Colors[1]);
    EXPECT_EQ(charm.Pens[2].Colors[1], Color(255));
    EXPECT_NE(charm.Pens[1].Colors[1], trueCharm[1].Colors[1]);
    EXPECT_EQ(tmtest::ReadFile(o.HighlightFile()).size(), 5u * 4u);

    // Moving the highlight fades pen 3 once, from its true colours.
    o.ColorHighlight(5, -1, 0, 0);
    EXPECT_EQ(o.Pens[5].Colors[1], Color(255));
    EXPECT_EQ(o.Pens[3].Colors[0], ColorBlend(truePens[0].Colors[1], truePens[3].Colors[0], 8, 1));

    // A save while it is shown writes the true colours, and the highlight
    // stays on screen afterwards; an explicit lift around it changes nothing.
    const std::string lit = (work_.path() + "/lit.kxpat");
    o.ClassContentSave(lit, 0, 2);
    EXPECT_EQ(o.Pens[5].Colors[1], Color(255));
    EXPECT_EQ(tmtest::ReadFile(lit), tmtest::ReadFile(plain));
    const std::string lifted = (work_.path() + "/lifted.kxpat");
    o.ColorHighlightLift(true);
    o.ClassContentSave(lifted, 0, 2);
    o.ColorHighlightLift(false);
    EXPECT_EQ(o.Pens[5].Colors[1], Color(255));
    EXPECT_EQ(tmtest::ReadFile(lifted), tmtest::ReadFile(plain));

    o.ColorHighlight(0, -1, 0, 0);
    EXPECT_EQ(WindowTable[1].HighPen, 0);
    for (int i = 0; i <= 5; ++i)
        for (int c = -1; c <= 4; ++c)
            EXPECT_EQ(o.Pens[static_cast<size_t>(i)].Colors[c], truePens[static_cast<size_t>(i)].Colors[c])
                << "pen " << i << " colour " << c;
    EXPECT_EQ(charm.Pens, trueCharm);
}

TEST_F(PensTest, LocateReduceAndBestBack) {
    c_Object o;
    Attach(o, 1, 1);
    o.Width = 4;
    o.Height = 4;
    o.Pens = {Thread("", 0xFFFFFF), Thread("1", 0x000000), Thread("2", 0x101010), Thread("3", 0xF0F0F0),
              Thread("4", 0xFFFFFF)};
    o.PenCount = 4;
    o.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}, CellRecord{3, 3, 3, 3, 0},
                     CellRecord{4, 4, 4, 4, 0}};
    o.CellGrid.Redim(4, 4);
    // Pen 1 on 7 cells, pen 4 on 6, pen 2 on 2, pen 3 on 1.
    const int counts[5] = {0, 7, 2, 1, 6};
    int cell = 0;
    for (int pen = 1; pen <= 4; ++pen)
        for (int k = 0; k < counts[pen]; ++k, ++cell) o.CellGrid(cell % 4 + 1, cell / 4 + 1) = static_cast<int16_t>(pen);
    EXPECT_EQ(o.ColorLocate(PenKey(o.Pens[3], -1), -1, 1), 3);
    EXPECT_EQ(o.ColorLocate(PenKey(o.Pens[3], -1), -1, 4), 0);

    c_Object black;
    black.Pens = {Thread("", 0x123456), Thread("310", 0)};
    black.PenCount = 1;
    black.Width = black.Height = 1;
    black.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    black.CellGrid.Redim(1, 1);
    EXPECT_EQ(black.ColorBestBack(), Color(0x123456));   // no stitches: the fabric
    black.CellGrid(1, 1) = 1;
    EXPECT_EQ(black.ColorBestBack(), Color(0xFFFFFF));

    EXPECT_FALSE(o.ColorReduce(0));
    ASSERT_TRUE(o.ColorReduce(2));
    ASSERT_EQ(o.PenCount, 2);
    // Pen 2 (dark) went into pen 1 (black), pen 3 (light) into pen 4 (white);
    // each staying pen is named by its new colour.
    EXPECT_EQ(o.Pens[1].FlossName[1].substr(0, 3), "(R=");
    EXPECT_EQ(o.Pens[1].FlossNo[1].size(), 6u);
    EXPECT_LT(o.Pens[1].Colors[1].Red(), 0x10);
    EXPECT_GT(o.Pens[2].Colors[1].Red(), 0xF0);
    ExpectReferencesValid(o, {});
    o.ClassGetUsage(0, 0);
    EXPECT_EQ(UsageTable[1].QuarterCount, 4 * 9);
    EXPECT_EQ(UsageTable[2].QuarterCount, 4 * 7);
}

TEST_F(PensTest, PenUnderAPointAndPenMerge) {
    c_Object o;
    Attach(o, 1, 1);
    o.Width = 2;
    o.Height = 2;
    o.Pens = {Thread("", 0xFFFFFF), Thread("310", 0), Thread("321", 0x0000FF), Thread("3865", 0xEEEEEE)};
    o.Pens[3].MakerCode[2] = "DMC";
    o.Pens[3].MakerName[2] = "DMC";
    o.Pens[3].FlossNo[2] = "310";
    o.Pens[3].FlossName[2] = "Black";
    o.PenCount = 3;
    o.CellRecords = {CellRecord{}, CellRecord{3, 0, 0, 0, 0}};
    o.CellGrid.Redim(2, 2);
    o.CellGrid(1, 1) = 1;
    o.Beads = {PointRecord{}, PointRecord{3, 3, 2, 0}};   // the middle of cell (2, 2)
    o.BeadCount = 1;
    WindowTable[1].ViewCount[0] = 2;
    WindowTable[1].ViewCount[1] = 2;
    InfoPen = 77;
    EXPECT_EQ(o.ClassFindPenInfo(1.5f, 0.1f, 0), "");
    EXPECT_EQ(InfoPen, 77);
    const std::string tl = o.ClassFindPenInfo(0.1f, 0.1f, 0);
    EXPECT_EQ(InfoPen, 3);
    EXPECT_EQ(InfoObject, 1);
    EXPECT_EQ(tl.rfind("TestSymbols;" + std::to_string(o.Pens[3].Symbol) + "\t" +
                           std::to_string(o.Pens[3].Colors[0].ToLong()) + "\t",
                       0),
              0u)
        << tl;
    o.ClassFindPenInfo(0.4f, 0.1f, 0);
    EXPECT_EQ(InfoPen, 0);
    o.ClassFindPenInfo(0.75f, 0.75f, 0);
    EXPECT_EQ(InfoPen, 2);

    // The live pattern uses pen 1 (known) and pen 2 (new); pen 3 unused.
    PatternReset(false);
    tme::Pens[1] = o.Pens[1];
    tme::Pens[2] = Thread("700", 0x00FF00);
    tme::Pens[3] = Thread("701", 0x00FF00);
    tme::PenCount = 3;
    UsageTable.assign(4, UsageRec{});
    UsageTable[1].UsedFlag = UsageTable[2].UsedFlag = -1;
    o.PensMerge(0);
    EXPECT_EQ(o.PenMap, (std::vector<int16_t>{0, 1, 4, 0}));
    ASSERT_EQ(o.PenCount, 4);
    EXPECT_EQ(o.Pens[4].FlossNo[1], "700");
    // The merge made the object's palette the live one: merging again
    // finds every used pen and appends nothing.
    EXPECT_EQ(tme::PenCount, 4);
    UsageTable.assign(5, UsageRec{});
    UsageTable[2].UsedFlag = UsageTable[4].UsedFlag = -1;
    o.SortIds.clear();
    o.PensMerge(0);
    EXPECT_EQ(o.PenCount, 4);
    EXPECT_TRUE(o.SortIds.empty());   // nothing appended, nothing sorted
    EXPECT_EQ(o.PenMap, (std::vector<int16_t>{0, 0, 2, 0, 4}));
}

// The orders 1 to 9 as the sorted list gives them, pen by pen, for the pens
// and the thread lengths of UsageTable as they are now.
std::vector<std::array<int16_t, 10>> PlainOrders(const c_Object& o) {
    const int16_t saved = CfgPalOrder;
    std::vector<std::array<int16_t, 10>> out(static_cast<size_t>(o.PenCount) + 1);
    SortedList list;
    for (int16_t ord = 1; ord <= 9; ++ord) {
        CfgPalOrder = ord;
        PalOrderCounter = 0;
        list.Clear();
        for (int16_t i = 1; i <= o.PenCount; ++i) {
            const PalEnt& pen = o.Pens[static_cast<size_t>(i)];
            float length = 0.0f;
            if (ord >= 8 && static_cast<size_t>(i) < UsageTable.size()) {
                const UsageRec& u = UsageTable[static_cast<size_t>(i)];
                length = u.CrossLength + u.BackLength + u.KnotLength + u.BeadLength + u.EmbLength;
            }
            list.AddItem(PalOrderKey(pen.FlossNo[1], pen.FlossName[1], pen.Colors[1], length), i);
        }
        for (int16_t p = 1; p <= o.PenCount; ++p)
            out[static_cast<size_t>(p)][static_cast<size_t>(ord)] = static_cast<int16_t>(list.ItemData(p - 1));
    }
    CfgPalOrder = saved;
    return out;
}

TEST_F(PensTest, SortAfterEditsEqualsAPlainSort) {
    // Numbers, names and colours that tie, differ only in case (also in the
    // upper half of Windows-1252), or are missing; lengths that tie.
    const std::vector<std::string> numbers = {"310", "b5200", "B5200", "\xC9" "cru", "\xE9" "cru", "3865",
                                              "", "\x8A" "a", "\x9A" "A", "blanc", "BLANC", "0-1/2"};
    const std::vector<std::string> names = {"", "White", "white", "\xC0" "ir", "\xE0" "IR", "Snow"};
    const std::vector<uint32_t> colours = {0x000000, 0xFFFFFF, 0x3060A0, 0xA06030, 0x3060A0, 0x10F010};
    uint32_t seed = 7;
    const auto next = [&seed](size_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<size_t>((seed >> 16) % n);
    };
    const auto newPen = [&]() {
        PalEnt p = Thread(numbers[next(numbers.size())], colours[next(colours.size())]);
        p.FlossName[1] = names[next(names.size())];
        return p;
    };
    const auto setLength = [&](int16_t pen) {
        UsageTable[static_cast<size_t>(pen)].CrossLength = static_cast<float>(next(4)) * 1.5f;
        UsageTable[static_cast<size_t>(pen)].BackLength = static_cast<float>(next(3)) * 0.1f;
    };
    c_Object o;
    o.Pens.assign(1, Thread("", 0));
    for (int k = 0; k < 60; ++k) o.Pens.push_back(newPen());
    o.PenCount = 60;
    UsageTable.assign(61, UsageRec{});
    for (int16_t i = 1; i <= 60; ++i) setLength(i);

    struct Step {
        const char* what;
        std::function<void()> edit;
    };
    const std::vector<Step> steps = {
        {"first sort", [] {}},
        {"nothing changed", [] {}},
        {"two lengths", [&] { setLength(5), setLength(41); }},
        {"a length to a tie", [&] { UsageTable[9] = UsageTable[10]; }},
        {"every length", [&] { for (int16_t i = 1; i <= o.PenCount; ++i) setLength(i); }},
        {"a number's case", [&] { o.Pens[12].FlossNo[1] = "B5200"; o.Pens[13].FlossNo[1] = "b5200"; }},
        {"a name", [&] { o.Pens[20].FlossName[1] = ""; }},
        {"a colour", [&] { o.Pens[33].Colors[1] = Color(0x3060A0); }},
        {"a pen added", [&] {
             o.Pens.push_back(newPen());
             o.PenCount = 61;
             UsageTable.push_back(UsageRec{});
             setLength(61);
         }},
        {"a pen removed", [&] {
             o.Pens.pop_back();
             o.PenCount = 60;
             UsageTable.pop_back();
         }},
        {"pens and lengths", [&] {
             o.Pens[2] = newPen();
             setLength(2);
             setLength(3);
         }},
    };
    for (const Step& step : steps) {
        step.edit();
        o.PenPositions.clear();
        o.ColorSort();
        const auto plain = PlainOrders(o);
        ASSERT_EQ(o.SortIds.size(), plain.size()) << step.what;
        for (int16_t ord = 1; ord <= 9; ++ord)
            for (int16_t p = 1; p <= o.PenCount; ++p)
                ASSERT_EQ(o.ClassGetSortID(p, ord),
                          plain[static_cast<size_t>(p)][static_cast<size_t>(ord)])
                    << step.what << ": order " << ord << ", place " << p;
    }
    EXPECT_EQ(CfgPalOrder, savedOrder_);
}

// An order is the order of the pens as they were at the last sort, however
// late it is first read and whatever was read before it: pens changed (or
// the palette order set, or a pen counter left running) after the sort and
// before the read change nothing, until the next sort.
TEST_F(PensTest, OrdersReadLateAreThoseOfTheLastSort) {
    const auto pens = [] {
        std::vector<PalEnt> p = {Thread("", 0),          Thread("b5200", 0xFFFFFF), Thread("B5200", 0xFFFFFF),
                                 Thread("310", 0x3060A0), Thread("\xC9" "cru", 0xA06030), Thread("\xE9" "cru", 0x3060A0),
                                 Thread("", 0x10F010),   Thread("0-1/2", 0x000000),  Thread("2", 0x808080)};
        // A name like those the nameless pens are sorted by ("_0000" on).
        const char* names[] = {"", "White", "white", "", "\xC0" "ir", "\xE0" "IR", "", "Snow", "_0001"};
        for (size_t i = 0; i < p.size(); ++i) p[i].FlossName[1] = names[i];
        return p;
    };
    struct Case {
        const char* what;
        std::vector<int16_t> readFirst;           // orders read at once after the first sort
        std::function<void(c_Object&)> between;   // after the first sort, before the reads
        bool sortAgain;                           // a second sort before the reads
    };
    const std::vector<Case> cases = {
        {"nothing read before", {}, [](c_Object&) {}, false},
        {"pens renamed after the sort", {},
         [](c_Object& o) {
             o.Pens[1].FlossNo[1] = "0";
             o.Pens[4].FlossName[1] = "zz";
             o.Pens[6].Colors[1] = Color(0xFFFFFF);
         },
         false},
        {"the palette order and counter set", {3},
         [](c_Object&) {
             CfgPalOrder = 5;
             PalOrderCounter = 17;
         },
         false},
        {"some read, then the same pens sorted", {2, 6}, [](c_Object&) {}, true},
        {"some read, then pens changed and sorted", {1, 7},
         [](c_Object& o) { o.Pens[2].FlossNo[1] = "a"; },
         true},
    };
    for (const Case& c : cases) {
        c_Object o;
        o.Pens = pens();
        o.PenCount = static_cast<int16_t>(o.Pens.size() - 1);
        UsageTable.assign(o.Pens.size(), UsageRec{});
        o.ColorSort();
        auto expected = PlainOrders(o);
        for (int16_t ord : c.readFirst) o.ClassGetSortID(1, ord);
        const int16_t order = CfgPalOrder;
        c.between(o);
        const int16_t orderBetween = CfgPalOrder, counterBetween = PalOrderCounter;
        if (c.sortAgain) {
            o.ColorSort();
            expected = PlainOrders(o);
        }
        for (int16_t ord = 1; ord <= 7; ++ord)
            for (int16_t p = 1; p <= o.PenCount; ++p)
                ASSERT_EQ(o.ClassGetSortID(p, ord), expected[static_cast<size_t>(p)][static_cast<size_t>(ord)])
                    << c.what << ": order " << ord << ", place " << p;
        // Reading leaves the program's palette order and counter as they were.
        EXPECT_EQ(CfgPalOrder, orderBetween) << c.what;
        if (!c.sortAgain) EXPECT_EQ(PalOrderCounter, counterBetween) << c.what;
        CfgPalOrder = order;
        PalOrderCounter = 0;
    }
}

// The strip shown in an order by number, name or colour, with the user's
// positions kept: the pen at each place and the place of each pen are those
// of the order as a plain sort gives it, read right after the sort (nothing
// else read the order before).
TEST_F(PensTest, TheStripInAnOrderOfThePensGivesThatOrdersPlaces) {
    const int16_t strip = PalStripOrder;
    for (int16_t ord = 1; ord <= 7; ++ord) {
        for (const bool placeFirst : {true, false}) {
            c_Object o;
            o.Pens = {Thread("", 0),          Thread("3799", 0x808080), Thread("310", 0x000000),
                      Thread("B5200", 0xFFFFFF), Thread("321", 0x2020E0), Thread("12", 0x20E020)};
            const char* names[] = {"", "Grey", "Black", "White", "Red", "Green"};
            for (size_t i = 0; i < o.Pens.size(); ++i) o.Pens[i].FlossName[1] = names[i];
            o.PenCount = static_cast<int16_t>(o.Pens.size() - 1);
            o.PenPositions = {0, 5, 4, 3, 2, 1};
            UsageTable.assign(o.Pens.size(), UsageRec{});
            PalStripOrder = ord;
            o.ColorSort();
            const auto plain = PlainOrders(o);
            for (int16_t p = 1; p <= o.PenCount; ++p) {
                const int16_t pen = plain[static_cast<size_t>(p)][static_cast<size_t>(ord)];
                if (placeFirst) {
                    EXPECT_EQ(o.ColorPosFromPen(pen), p) << "order " << ord << ", pen " << pen;
                    EXPECT_EQ(o.ColorPenFromPos(p), pen) << "order " << ord << ", place " << p;
                } else {
                    EXPECT_EQ(o.ColorPenFromPos(p), pen) << "order " << ord << ", place " << p;
                    EXPECT_EQ(o.ColorPosFromPen(pen), p) << "order " << ord << ", pen " << pen;
                }
            }
        }
    }
    PalStripOrder = strip;
}

TEST_F(PensTest, CellCountsFollowEditsOfTheGrid) {
    c_Object o;
    Attach(o, 1, 1);
    o.Width = 70;
    o.Height = 9;
    o.Pens = {Thread("", 0xFFFFFF), Thread("310", 0), Thread("321", 0x0000FF)};
    o.PenCount = 2;
    o.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}, CellRecord{1, 2, 2, 1, 0}};
    o.CellGrid.Redim(70, 9);
    const auto expectHandCount = [&o](const char* what) {
        std::vector<int32_t> hand(o.CellRecords.size(), 0);
        for (int16_t v : o.CellGrid.Cells())
            if (v >= 0 && static_cast<size_t>(v) < hand.size()) ++hand[static_cast<size_t>(v)];
        o.ClassGetUsage(0, 0);
        EXPECT_EQ(o.PenUsage, hand) << what;
    };
    expectHandCount("empty grid");
    o.CellGrid(1, 1) = 1;
    o.CellGrid(70, 9) = 2;
    o.CellGrid(64, 1) = 3;   // the first cell of a second run of 64
    expectHandCount("three cells");
    o.CellGrid(1, 1) = 2;
    o.CellGrid(70, 9) = 0;
    expectHandCount("one cell changed, one cleared");
    expectHandCount("nothing changed");
    for (int16_t y = 1; y <= 9; ++y)
        for (int16_t x = 1; x <= 70; ++x) o.CellGrid(x, y) = static_cast<int16_t>((x * 3 + y) % 4);
    expectHandCount("every cell");
    o.CellGrid.Redim(30, 4);
    o.Width = 30;
    o.Height = 4;
    o.CellGrid(30, 4) = 1;
    o.CellGrid(2, 1) = -1;   // a value no record has counts nowhere
    expectHandCount("another size");
    // Runs of 1 to 12 equal cells, across the rows' ends, counted whole.
    o.CellGrid.Redim(37, 11);
    o.Width = 37;
    o.Height = 11;
    int run = 0;
    int16_t v = 0;
    for (int16_t y = 1; y <= 11; ++y)
        for (int16_t x = 1; x <= 37; ++x) {
            if (run == 0) {
                v = static_cast<int16_t>((v + 1 + x % 3) % 4);
                run = 1 + (x * 5 + y * 7) % 12;
            }
            o.CellGrid(x, y) = v;
            --run;
        }
    expectHandCount("runs of another size");
}

} // namespace
