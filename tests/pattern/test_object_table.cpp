// The object table: slots created, reused and freed (with children), the
// records and the snapshots of new objects, duplicates and area objects, the
// transfer frame, display names, the layer order of placements, stacking
// moves and group positions, and the range checks of every index.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"

using namespace tme;
using tmtest::ErrorOf;

namespace {

// A live pattern of w x h cells, every cell a full cross of pen 1, pen 1
// DMC 310.
void LivePattern(int16_t w, int16_t h) {
    PatternReset(false);
    PatWidth = w;
    PatHeight = h;
    PatternReset(true);
    PenCount = 1;
    Pens[1].MakerCode[1] = "DMC";
    Pens[1].FlossNo[1] = "310";
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x) {
            CellRecord r{1, 1, 1, 1, 0};
            CellRecordFindAdd(x, y, CellGrid, CellRecords, r);
        }
}

class ObjectTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowTableReset();
        ObjectTableReset();
        ObjectHost = {};
        ObjectView = {};
        PatternReset(false);
    }
    void TearDown() override {
        ObjectView = {};
        ObjectTableReset();
        WindowTableReset();
        ObjectHost = {};
        PatternReset(false);
    }
    static int16_t Create(const std::string& name = "Obj", int16_t parent = -1, uint8_t layer = 0) {
        return ObjectCreate(0, name, parent, 0, 0, 1, 1, 0, layer);
    }
};

TEST_F(ObjectTableTest, NoTableBeforeTheFirstObject) {
    EXPECT_FALSE(ObjectTable.Allocated());
    EXPECT_EQ(ErrorOf([] { ObjectTable[0]; }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { ObjectFree(1, false); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { ObjectOfWindow(0); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { ObjectSetLink(1, -1); }), ErrSubscript);
    EXPECT_EQ(ObjectOfWindowIfAny(0), nullptr);
    EXPECT_EQ(ObjectOfWindowIfAny(99), nullptr);
}

TEST_F(ObjectTableTest, SlotsAreReusedAndTheTableOnlyGrows) {
    EXPECT_EQ(Create("a"), 1);
    EXPECT_EQ(Create("b"), 2);
    EXPECT_EQ(Create("c"), 3);
    EXPECT_EQ(ObjectTableCount, 3);
    std::weak_ptr<c_Object> second = ObjectTable[2].Obj;
    ObjectFree(2, false);
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(ObjectTableCount, 3);
    EXPECT_EQ(Create("d"), 2);
    EXPECT_EQ(ObjectTableCount, 3);
    EXPECT_EQ(ObjectTable[2].Name, "d");
    EXPECT_EQ(ObjectTable[2].Obj->ObjectId, 2);
    EXPECT_EQ(ObjectNewSlot, 2);
    EXPECT_EQ(Create("e"), 4);
    EXPECT_EQ(ObjectTableCount, 4);
    // Slot 0 is part of the table but never handed out.
    EXPECT_EQ(ObjectTable[0].InUse, 0);
    EXPECT_EQ(ErrorOf([] { ObjectTable[5]; }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { ObjectTable[-1]; }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { ObjectFree(5, true); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([] { ObjectFree(-3, false); }), ErrSubscript);
}

TEST_F(ObjectTableTest, AtMost32767Slots) {
    Create("first");
    ObjectTable.Grow(32767);
    ObjectTableCount = 32767;
    for (int32_t s = 1; s <= 32767; ++s) ObjectTable[s].InUse = -1;
    const ObjectSlot& first = ObjectTable[1];
    EXPECT_EQ(ErrorOf([] { Create("one too many"); }), ErrOverflow);
    EXPECT_EQ(ObjectTableCount, 32767);
    EXPECT_EQ(first.Name, "first");   // records stay where they are
    ObjectTable[20000].InUse = 0;
    EXPECT_EQ(Create("reused"), 20000);
}

TEST_F(ObjectTableTest, RecordOfANewObjectAndItsSnapshot) {
    LivePattern(5, 4);
    const int16_t win = WindowSlotNew(0);
    CurrentWindow = win;
    const int16_t s = ObjectCreate(17, "Charm", 3, 6, 7, 8, 9, 1, 2);
    const ObjectSlot& r = ObjectTable[s];
    EXPECT_EQ(r.InUse, -1);
    EXPECT_EQ(r.Owner, 17);
    EXPECT_EQ(r.Parent, 3);
    EXPECT_EQ(r.Name, "Charm");
    EXPECT_EQ(r.PosX, 6);
    EXPECT_EQ(r.PosY, 7);
    EXPECT_EQ(r.SizeW, 8);
    EXPECT_EQ(r.SizeH, 9);
    EXPECT_EQ(r.FloatKind, 1);
    EXPECT_EQ(r.FloatState, 0);
    EXPECT_EQ(r.Layer, 2);
    EXPECT_EQ(r.Link, 0);
    // The object takes the live pattern and records the current window.
    EXPECT_EQ(r.Obj->OwnerWindow, win);
    EXPECT_EQ(r.Obj->ObjectId, s);
    EXPECT_EQ(r.Obj->Width, 5);
    EXPECT_EQ(r.Obj->Height, 4);
    EXPECT_EQ(r.Obj->PenCount, 1);

    // An empty object while ObjectNoSnapshot is set.
    ObjectNoSnapshot = -1;
    const int16_t e = Create("Empty");
    ObjectNoSnapshot = 0;
    EXPECT_EQ(ObjectTable[e].Obj->Width, 0);
    EXPECT_EQ(ObjectTable[e].Obj->PenCount, 0);

    // The object reads and writes its table record through the links.
    ObjectTableRecord rec = r.Obj->TableRecordRead();
    EXPECT_EQ(rec.Name, "Charm");
    EXPECT_EQ(rec.PosX, 6);
    EXPECT_EQ(rec.Kind, 1);
    EXPECT_EQ(rec.Layer, 2);
    rec.Locked = 1;
    rec.Texts = {"ref", "as", "by"};
    rec.SizeW = 11;
    r.Obj->TableRecordWrite(rec);
    EXPECT_EQ(r.FloatState, 1);
    EXPECT_EQ(r.Texts[2], "by");
    EXPECT_EQ(r.SizeW, 11);
    EXPECT_EQ(c_Object::ObjectAtSlot(s), r.Obj.get());
    EXPECT_EQ(c_Object::ObjectAtSlot(99), nullptr);
}

TEST_F(ObjectTableTest, FreeingWithChildrenFreesExactlyTheChildren) {
    const int16_t p = Create("parent");          // 1
    const int16_t c1 = Create("child1", p);      // 2
    const int16_t o = Create("other", -1);       // 3
    const int16_t c2 = Create("child2", p);      // 4
    const int16_t g = Create("grandchild", c1);  // 5
    ObjectSetLink(c1, -1);
    ObjectTable[c2].Pics[0] = QImage(2, 2, QImage::Format_RGB32);
    ObjectFree(p, true);
    for (int16_t s : {p, c1, c2}) {
        SCOPED_TRACE(s);
        const ObjectSlot& r = ObjectTable[s];
        EXPECT_EQ(r.InUse, 0);
        EXPECT_FALSE(r.Obj);
        EXPECT_EQ(r.Parent, -1);
        EXPECT_EQ(r.Owner, -1);
        EXPECT_EQ(r.Link, 0);
        EXPECT_EQ(r.SizeW, 0);
        EXPECT_TRUE(r.Pics[0].isNull());
    }
    EXPECT_EQ(ObjectTable[p].Name, "parent");
    EXPECT_EQ(ObjectTable[c1].Name, "child1");
    EXPECT_EQ(ObjectTable[c2].Name, "child2");
    EXPECT_EQ(ObjectTable[o].InUse, -1);
    EXPECT_EQ(ObjectTable[g].InUse, -1);   // one generation only
    EXPECT_EQ(ObjectTable[g].Parent, c1);
    // A slot whose parent is a freed slot number is not freed again by an
    // unrelated object that later takes that number.
    const int16_t again = Create("new");
    EXPECT_EQ(again, p);
    ObjectFree(again, false);
    EXPECT_EQ(ObjectTable[g].InUse, -1);
}

TEST_F(ObjectTableTest, WindowDocument) {
    const int16_t w = WindowSlotNew(0);
    CurrentWindow = w;
    WindowTable[w].ObjIndex = Create("Pattern");
    EXPECT_EQ(ObjectOfWindow(w).get(), ObjectTable[1].Obj.get());
    EXPECT_EQ(ObjectOfWindowIfAny(w).get(), ObjectTable[1].Obj.get());
    // Window 0 names object 0, which no object holds.
    EXPECT_EQ(ObjectOfWindow(0), nullptr);
    WindowTable[w].ObjIndex = 40;
    EXPECT_EQ(ErrorOf([&] { ObjectOfWindow(w); }), ErrSubscript);
    EXPECT_EQ(ObjectOfWindowIfAny(w), nullptr);
    EXPECT_EQ(ErrorOf([] { ObjectOfWindow(65); }), ErrSubscript);
}

TEST_F(ObjectTableTest, DuplicateTakesTheWholeSourceAtCellOne) {
    LivePattern(6, 3);
    const int16_t src = ObjectCreate(0, "Source", -1, 4, 5, 6, 3, 1, 2);
    // Something else becomes the live pattern meanwhile.
    LivePattern(2, 2);
    const int16_t dup = ObjectDuplicate(src, 9, src, "");
    const ObjectSlot& r = ObjectTable[dup];
    EXPECT_EQ(r.Name, "Dupplicated");
    EXPECT_EQ(r.PosX, 1);
    EXPECT_EQ(r.PosY, 1);
    EXPECT_EQ(r.SizeW, 6);
    EXPECT_EQ(r.SizeH, 3);
    EXPECT_EQ(r.FloatKind, 1);
    EXPECT_EQ(r.Layer, 2);
    EXPECT_EQ(r.Owner, 9);
    EXPECT_EQ(r.Parent, src);
    EXPECT_EQ(r.Obj->Width, 6);
    EXPECT_EQ(r.Obj->Height, 3);
    // The source is the live pattern again.
    EXPECT_EQ(PatWidth, 6);
    EXPECT_EQ(PatHeight, 3);
    EXPECT_EQ(ObjectTable[ObjectDuplicate(src, 0, -1, "Copy")].Name, "Copy");
    // A free source is an error and creates nothing.
    ObjectFree(dup, false);
    const int16_t count = ObjectTableCount;
    EXPECT_EQ(ErrorOf([&] { ObjectDuplicate(dup, 0, -1, ""); }), ErrSubscript);
    EXPECT_EQ(ObjectTableCount, count);
    EXPECT_EQ(ObjectTable[dup].InUse, 0);
}

TEST_F(ObjectTableTest, AreaObjectHoldsTheRectangle) {
    LivePattern(20, 20);
    const int16_t src = Create("Source");
    LivePattern(1, 1);
    const int16_t a = ObjectCreateArea(3, src, {3, 4, 10, 12}, 0, "");
    const ObjectSlot& r = ObjectTable[a];
    EXPECT_EQ(r.Name, "Area");
    EXPECT_EQ(r.PosX, 3);
    EXPECT_EQ(r.PosY, 4);
    EXPECT_EQ(r.SizeW, 8);
    EXPECT_EQ(r.SizeH, 9);
    EXPECT_EQ(r.Parent, src);
    EXPECT_EQ(r.Owner, 3);
    EXPECT_EQ(r.FloatKind, 0);
    EXPECT_EQ(r.Layer, 0);
    EXPECT_EQ(r.Obj->Width, 8);
    EXPECT_EQ(r.Obj->Height, 9);
    EXPECT_EQ(AreaRect[0], 0);
    EXPECT_EQ(ObjectTable[ObjectCreateArea(0, src, {1, 1, 2, 2}, 127, "Named")].Name, "Named");
}

TEST_F(ObjectTableTest, AreaObjectFailuresChangeNothing) {
    LivePattern(4, 4);
    const int16_t src = Create("Source");
    const int16_t count = ObjectTableCount;
    struct Case {
        std::array<int32_t, 4> rect;
        uint8_t mode;
    };
    for (const Case& c : {Case{{1, 1, 40000, 2}, 0}, Case{{1, 1, 2, 32768}, 0}, Case{{-40000, 1, 2, 2}, 0},
                          Case{{1, 1, 2, 2}, 128}, Case{{1, 1, 2, 2}, 255}}) {
        SCOPED_TRACE(c.rect[2]);
        LivePattern(2, 2);
        EXPECT_EQ(ErrorOf([&] { ObjectCreateArea(0, src, c.rect, c.mode, ""); }), ErrOverflow);
        EXPECT_EQ(ObjectTableCount, count);
        EXPECT_EQ(AreaRect[0], 0);
        EXPECT_EQ(PatWidth, 2);   // the source was not made current
    }
    // A free or unknown source.
    EXPECT_EQ(ErrorOf([&] { ObjectCreateArea(0, 9, {1, 1, 2, 2}, 0, ""); }), ErrSubscript);
    EXPECT_EQ(AreaRect[0], 0);
    // Exactly 32767 cells wide fits.
    LivePattern(32767, 1);
    const int16_t wide = Create("Wide");
    LivePattern(1, 1);
    int16_t a = 0;
    EXPECT_EQ(ErrorOf([&] { a = ObjectCreateArea(0, wide, {1, 1, 32767, 1}, 0, ""); }), 0);
    EXPECT_EQ(ObjectTable[a].SizeW, 32767);
    EXPECT_EQ(ObjectTable[a].Obj->Width, 32767);
    EXPECT_EQ(AreaRect[0], 0);
    // An area beyond the source is the object's error; the area is cleared.
    EXPECT_NE(ErrorOf([&] { ObjectCreateArea(0, src, {1, 1, 9, 9}, 0, ""); }), 0);
    EXPECT_EQ(AreaRect[0], 0);
}

TEST_F(ObjectTableTest, TransferFrame) {
    LivePattern(3, 2);
    const int16_t src = ObjectCreate(0, "Piece", -1, 5, 6, 3, 2, 0, 0);
    LivePattern(10, 10);
    const int16_t dst = Create("Target");
    c_Object& target = *ObjectTable[dst].Obj;
    target.CellGrid.Redim(10, 10);   // an empty target
    ObjectTable[src].Pics[1] = QImage(1, 1, QImage::Format_RGB32);

    // The target takes the source at the source's position, through its
    // own area operation, with one undo step.
    ObjectTransfer(src, dst, true, -1);
    for (int32_t y = 1; y <= 10; ++y)
        for (int32_t x = 1; x <= 10; ++x)
            EXPECT_EQ(target.CellGrid(x, y) != 0, x >= 5 && x <= 7 && y >= 6 && y <= 7) << x << "," << y;
    EXPECT_EQ(target.UndoEntryCount, 7);   // six cells and their group
    EXPECT_EQ(target.UndoLastCode, 1001);
    EXPECT_EQ(AreaRect[0], 0);
    EXPECT_EQ(ObjectTable[src].Link, -1);
    EXPECT_TRUE(ObjectTable[src].Pics[1].isNull());
    EXPECT_EQ(PatWidth, 10);   // the target is the live pattern again

    // A failing area operation still clears the area: the target's stitch
    // count names more records than it holds (a damaged pattern).
    target.BackStitchCount = 5;
    EXPECT_EQ(ErrorOf([&] { ObjectTransfer(src, dst, false, 0); }), ErrSubscript);
    EXPECT_EQ(AreaRect[0], 0);
    target.BackStitchCount = 0;
    EXPECT_EQ(ErrorOf([&] { ObjectTransfer(src, 77, false, 0); }), ErrSubscript);
}

// A pattern with placed objects merges them through the table before an
// export and gets its own content back afterwards.
TEST_F(ObjectTableTest, MergeOfPlacedObjectsGoesThroughTheTransfer) {
    tmtest::TempDir temp;
    const std::string savedTemp = FolderTemp;
    FolderTemp = temp.path();
    LivePattern(2, 2);
    const int16_t piece = ObjectCreate(0, "Piece", -1, 3, 3, 2, 2, 0, 0);
    LivePattern(6, 6);
    const int16_t doc = Create("Doc");
    c_Object& o = *ObjectTable[doc].Obj;
    o.CellGrid.Redim(6, 6);
    o.CharmPlacements = {CharmPlace{}, CharmPlace{piece, 3, 3, 2, 2, 0}};
    o.CharmPlaceCount = 1;
    o.ClassContentMerge(true);
    for (int32_t y = 1; y <= 6; ++y)
        for (int32_t x = 1; x <= 6; ++x)
            EXPECT_EQ(o.CellGrid(x, y) != 0, x >= 3 && x <= 4 && y >= 3 && y <= 4) << x << "," << y;
    EXPECT_EQ(o.UndoEntryCount, 0);   // the merge records nothing
    FolderTemp = savedTemp;
}

TEST_F(ObjectTableTest, DisplayNames) {
    EXPECT_EQ(ObjectDisplayName("$USR$"), LangText(0x1085));
    EXPECT_EQ(ObjectDisplayName("$PST$"), LangText(0x1086));
    EXPECT_NE(ObjectDisplayName("$USR$"), "$USR$");
    EXPECT_EQ(ObjectDisplayName("$USR$x"), "$USR$x");
    EXPECT_EQ(ObjectDisplayName("$usr$"), "$usr$");
    EXPECT_EQ(ObjectDisplayName(""), "");
    EXPECT_EQ(ObjectDisplayName("Rose"), "Rose");
}

// Placements over objects of the given layers, slot i + 1 for layer i.
class PlacementTest : public ObjectTableTest {
protected:
    std::vector<CharmPlace> Place(const std::vector<uint8_t>& layers) {
        std::vector<CharmPlace> list(1);
        for (uint8_t layer : layers) {
            const int16_t s = Create("p", -1, layer);
            list.push_back(CharmPlace{s, s, 0, 1, 1, 0});
        }
        return list;
    }
    std::vector<uint8_t> Layers(const std::vector<CharmPlace>& list) {
        std::vector<uint8_t> out;
        for (size_t i = 1; i < list.size(); ++i) out.push_back(ObjectTable[list[i].Slot].Layer);
        return out;
    }
    std::vector<int16_t> Slots(const std::vector<CharmPlace>& list) {
        std::vector<int16_t> out;
        for (size_t i = 1; i < list.size(); ++i) out.push_back(list[i].Slot);
        return out;
    }
};

TEST_F(PlacementTest, OrderByLayer) {
    auto list = Place({0, 1, 2, 1});
    EXPECT_EQ(ObjectsOrderByLayer(1, list, 4), 4);
    EXPECT_EQ(Layers(list), (std::vector<uint8_t>{1, 1, 2, 0}));
    EXPECT_EQ(Slots(list), (std::vector<int16_t>{2, 4, 3, 1}));
    EXPECT_EQ(ObjectsOrderByLayer(0, list, 4), 0);
    // The whole records move.
    EXPECT_EQ(list[4].X, 1);

    // Through the object: the placement order of its content.
    c_Object& o = *ObjectTable[1].Obj;
    o.CharmPlacements = Place({0, 2, 1});
    o.CharmPlaceCount = 3;
    o.ClassContentReorder();
    EXPECT_EQ(Layers(o.CharmPlacements), (std::vector<uint8_t>{1, 2, 0}));
}

TEST_F(PlacementTest, OrderByLayerFailuresChangeNothing) {
    auto list = Place({0, 1, 2});
    const auto before = list;
    ObjectTable[2].Layer = 3;
    EXPECT_EQ(ErrorOf([&] { ObjectsOrderByLayer(0, list, 3); }), ErrSubscript);
    EXPECT_EQ(list, before);
    ObjectTable[2].Layer = 1;
    EXPECT_EQ(ErrorOf([&] { ObjectsOrderByLayer(0, list, 4); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { ObjectsOrderByLayer(4, list, 3); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { ObjectsOrderByLayer(-1, list, 3); }), ErrSubscript);
    list[2].Slot = 50;
    EXPECT_EQ(ErrorOf([&] { ObjectsOrderByLayer(0, list, 3); }), ErrSubscript);
    list[2].Slot = -1;
    EXPECT_EQ(ErrorOf([&] { ObjectsOrderByLayer(0, list, 3); }), ErrSubscript);
    std::vector<CharmPlace> empty(1);
    EXPECT_EQ(ObjectsOrderByLayer(0, empty, 0), 0);
}

TEST_F(PlacementTest, StackMoves) {
    // Mode 0 of the top placement: unchanged.
    auto list = Place({0, 0, 0});
    EXPECT_EQ(ObjectStackMove(3, list, 3, 0), 3);
    EXPECT_EQ(Slots(list), (std::vector<int16_t>{1, 2, 3}));
    // Mode 0 of the first: to the end, the others keep their order.
    EXPECT_EQ(ObjectStackMove(1, list, 3, 0), 3);
    EXPECT_EQ(Slots(list), (std::vector<int16_t>{2, 3, 1}));
    // Mode 3 of the last: to the start.
    EXPECT_EQ(ObjectStackMove(3, list, 3, 3), 1);
    EXPECT_EQ(Slots(list), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(ObjectStackMove(1, list, 3, 3), 1);
    // One up and one down.
    EXPECT_EQ(ObjectStackMove(1, list, 3, 1), 2);
    EXPECT_EQ(Slots(list), (std::vector<int16_t>{2, 1, 3}));
    EXPECT_EQ(ObjectStackMove(2, list, 3, 2), 1);
    EXPECT_EQ(Slots(list), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(ObjectStackMove(1, list, 3, 2), 1);
    // Other modes only order by layer and give 0.
    EXPECT_EQ(ObjectStackMove(2, list, 3, 4), 0);
    EXPECT_EQ(Slots(list), (std::vector<int16_t>{1, 2, 3}));
    // Fewer than two placements: nothing at all, whatever the index.
    std::vector<CharmPlace> one = Place({1});
    EXPECT_EQ(ObjectStackMove(9, one, 1, 0), 9);
    EXPECT_EQ(ErrorOf([&] { ObjectStackMove(4, list, 3, 0); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { ObjectStackMove(0, list, 3, 1); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { ObjectStackMove(1, list, 5, 1); }), ErrSubscript);
}

TEST_F(PlacementTest, StackMovesNeverLeaveTheLayer) {
    // A layer-1 placement just below a layer-2 one: swapped, then swapped back.
    auto list = Place({1, 2, 0});
    EXPECT_EQ(ObjectStackMove(1, list, 3, 1), 1);
    EXPECT_EQ(Slots(list), (std::vector<int16_t>{1, 2, 3}));
    // To the top inside its own layer only.
    auto list2 = Place({1, 1, 2});   // slots 4, 5, 6
    EXPECT_EQ(ObjectStackMove(1, list2, 3, 0), 2);
    EXPECT_EQ(Slots(list2), (std::vector<int16_t>{5, 4, 6}));
    // To the bottom of the top layer.
    auto list3 = Place({1, 0, 0});   // slots 7, 8, 9
    EXPECT_EQ(ObjectStackMove(3, list3, 3, 3), 2);
    EXPECT_EQ(Slots(list3), (std::vector<int16_t>{7, 9, 8}));
}

TEST_F(PlacementTest, GroupPosition) {
    auto list = Place({0, 1, 0, 2, 0});
    EXPECT_EQ(ObjectGroupPosition(1, list, 5), 3);
    EXPECT_EQ(ObjectGroupPosition(3, list, 5), 9);
    EXPECT_EQ(ObjectGroupPosition(5, list, 5), 12);
    EXPECT_EQ(ObjectGroupPosition(2, list, 5), 0);   // alone in its layer
    auto two = Place({2, 2});
    EXPECT_EQ(ObjectGroupPosition(1, two, 2), 1);
    EXPECT_EQ(ObjectGroupPosition(2, two, 2), 8);
    auto five = Place({1, 1, 1, 1, 1});
    EXPECT_EQ(ObjectGroupPosition(3, five, 5), 15);
    EXPECT_EQ(ObjectGroupPosition(1, list, 1), 0);
    EXPECT_EQ(ObjectGroupPosition(7, list, 1), 0);
    EXPECT_EQ(ErrorOf([&] { ObjectGroupPosition(6, list, 5); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { ObjectGroupPosition(1, list, 9); }), ErrSubscript);
}

} // namespace

// The place of a record (where the object lies, its kind, lock and layer) is
// read as the whole record gives it: of an object in its table slot, of a
// slot read by its number, and of an object outside the table (its own
// record); slot 0 or one past the table gives none.
TEST_F(ObjectTableTest, ThePlaceOfARecordIsWhatTheWholeRecordGives) {
    const auto same = [](const ObjectTablePlace& p, const ObjectTableRecord& r) {
        return p.PosX == r.PosX && p.PosY == r.PosY && p.SizeW == r.SizeW && p.SizeH == r.SizeH && p.Kind == r.Kind &&
               p.Locked == r.Locked && p.Layer == r.Layer;
    };
    const int16_t s = Create("Placed", -1, 2);
    ObjectSlot& slot = ObjectTable[s];
    ASSERT_TRUE(slot.Obj);
    slot.PosX = 6;
    slot.PosY = 9;
    slot.SizeW = 11;
    slot.SizeH = 4;
    for (const auto& [kind, state, layer] : {std::array<uint8_t, 3>{1, 1, 2}, {0, 0, 1}, {1, 0, 0}}) {
        slot.FloatKind = kind;
        slot.FloatState = state;
        slot.Layer = layer;
        const ObjectTableRecord whole = slot.Obj->TableRecordRead();
        EXPECT_TRUE(same(slot.Obj->TablePlaceRead(), whole)) << int(kind) << int(state) << int(layer);
        ObjectTablePlace byNumber;
        ASSERT_TRUE(ObjectPlaceRead(s, byNumber));
        EXPECT_TRUE(same(byNumber, whole)) << int(kind) << int(state) << int(layer);
        EXPECT_EQ(byNumber.PosX, 6);
        EXPECT_EQ(byNumber.Layer, layer);
    }
    c_Object outside;
    outside.OwnRecord.PosX = 3;
    outside.OwnRecord.PosY = 5;
    outside.OwnRecord.SizeW = 7;
    outside.OwnRecord.SizeH = 8;
    outside.OwnRecord.Kind = 1;
    outside.OwnRecord.Locked = 1;
    outside.OwnRecord.Layer = 2;
    EXPECT_TRUE(same(outside.TablePlaceRead(), outside.OwnRecord));
    ObjectTablePlace none;
    EXPECT_FALSE(ObjectPlaceRead(0, none));
    EXPECT_FALSE(ObjectPlaceRead(static_cast<int16_t>(ObjectTableCount + 1), none));
}
