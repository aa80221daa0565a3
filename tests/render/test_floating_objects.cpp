// The floating object's toolbar and the operations on placed and floating
// objects: inserting a picked item (with its undo), the handle zones, the
// view and cut-region hit tests, and the floating box with its axis lines.
#include <gtest/gtest.h>

#include <QPoint>
#include <QWidget>

#include "pattern/AreaTestSupport.h"
#include "platform/PictureBox.h"
#include "render/RenderTestSupport.h"
#include "render/b_FloatingObjects.h"
#include "render/b_ObjectToolbar.h"
#include "render/b_ViewContext.h"

using namespace tme;

namespace {

// Checks the floating-object code against a real object table, with plain widgets standing for the
// view, the box and the toolbar. A test opens a window where it needs one, makes a document and
// its objects in table slots, calls one operation, then reads back the slot, the placement list or
// the widget's geometry and mask. Insertions are compared through the document's content before
// the call and after undo. The object table, the insert tables, Render and the display settings
// are shared global state, so each must be set before the call that reads it.
class FloatingObjectsTest : public tmtest::AreaTest {
protected:
    // A charm of window 1, kind 1 in the table; with a picture element
    // (editable) of that style when picture.
    int16_t Charm(bool picture, uint8_t style = 0, int32_t flags = 1) {
        const int16_t slot = Make(1, "Charm", 4, 4, {"310"});
        ObjectTable[slot].FloatKind = 1;
        c_Object& c = Obj(slot);
        if (picture) {
            CharmElement e{};
            e.Kind = 13;
            e.Style = style;
            // Element 0 is a filler because the list counts from 1. The vector therefore holds two
            // entries while the count below is 1.
            c.CharmElements = {CharmElement{}, e};
            c.CharmElementCount = 1;
        }
        c.CharmFlags = flags;
        return slot;
    }
    // Held for the whole life of the fixture, since widget sizes are given in twips while masks
    // are probed in pixels. At 15 twips a pixel, a bar 2700 wide covers 180 pixels.
    rtest::Tpp15 tpp_;
};

// ---------------------------------------------------------------------------
// Toolbar

TEST_F(FloatingObjectsTest, ToolbarLayoutsShapeAndSizeTheBar) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 40, 30, {"310"}, true);
    QWidget form;
    auto* view = new PictureBox(&form);
    // Large enough that the bar is not pushed back by the workspace edge in this test. Even the
    // tallest layout, 3000, could start as low as 6000 - 3000 + 360 = 3360, well below the
    // expected top of 840.
    view->Move(0, 0, 9000, 6000);
    Obj(doc).ViewPicture[0] = view;
    auto* object = new PictureBox(&form);
    auto* bar = new PictureBox(&form);
    object->Move(1500, 1200, 600, 600);

    struct Case {
        bool picture;
        uint8_t style;
        int32_t flags;
        int16_t mode;
        float w, h;
        QPoint in, out;   // a pixel inside and one outside the shape
    };
    // Sizes are twips, probe points are pixels. The two rows for mode 2 with a picture differ only
    // in style: 2400 twips end at pixel 160, so (70, 170) is outside, while style 32 gives 3000
    // twips, or 200 pixels, so (70, 190) is inside. An inside point of (-1, -1) marks a layout
    // that must come out empty and skips the checks that need a shape.
    const Case cases[] = {
        {true, 0, 1, 0, 2700, 600, QPoint(170, 10), QPoint(70, 30)},
        {true, 0, 1, 1, 2700, 1200, QPoint(50, 70), QPoint(70, 70)},
        {true, 0, 1, 2, 2700, 2400, QPoint(70, 150), QPoint(70, 170)},
        {true, 32, 1, 2, 2700, 3000, QPoint(70, 190), QPoint(70, 210)},
        {true, 0, 1, 3, 2700, 2400, QPoint(90, 150), QPoint(110, 150)},
        {true, 0, 1, 4, 2700, 3000, QPoint(110, 190), QPoint(90, 150)},
        {true, 0, 1, 5, 2700, 1500, QPoint(130, 90), QPoint(130, 110)},
        {true, 0, 1, 6, 2700, 900, QPoint(150, 50), QPoint(150, 70)},
        {true, 0, 1, 7, 2700, 1800, QPoint(170, 70), QPoint(150, 70)},
        {true, 0, 0, 0, 2400, 600, QPoint(170, 10), QPoint(10, 60)},   // charm flag off: narrower bar
        {false, 0, 1, 0, 2700, 600, QPoint(50, 10), QPoint(70, 10)},   // not editable
        {false, 0, 1, 1, 2700, 1200, QPoint(50, 70), QPoint(30, 70)},
        {false, 0, 1, 2, 2700, 0, QPoint(-1, -1), QPoint(10, 10)},     // no such layout: empty
        {true, 0, 1, 8, 2700, 0, QPoint(-1, -1), QPoint(10, 10)},
    };
    for (const Case& c : cases) {
        // A new charm for each row, so the layout stored in ObjectTool by the row before cannot
        // influence this one.
        const int16_t slot = Charm(c.picture, c.style, c.flags);
        c_Object& charm = Obj(slot);
        DrawObjectToolbar(charm, *object, *bar, c.mode);
        const std::string what = std::to_string(c.picture) + "/" + std::to_string(c.style) + "/" +
                                 std::to_string(c.flags) + " mode " + std::to_string(c.mode);
        EXPECT_EQ(charm.ObjectTool, c.mode) << what;
        if (c.h > 0) EXPECT_EQ(bar->Width(), c.w) << what;
        EXPECT_EQ(bar->Height(), c.h) << what;
        // The bar starts 360 twips left of and above the object, so that its inner corner meets
        // the object: 1500 - 360 = 1140 and 1200 - 360 = 840.
        EXPECT_EQ(bar->Left(), 1140.0f) << what;
        EXPECT_EQ(bar->Top(), 840.0f) << what;
        if (c.in.x() >= 0) EXPECT_TRUE(bar->mask().contains(c.in)) << what;
        EXPECT_FALSE(bar->mask().contains(c.out)) << what;
        // The cut corner and the strip left of the object.
        if (c.in.x() >= 0) {
            EXPECT_FALSE(bar->mask().contains(QPoint(0, 0))) << what;
            EXPECT_TRUE(bar->mask().contains(QPoint(10, 30))) << what;
        }
    }
}

TEST_F(FloatingObjectsTest, ToolbarTogglesAndStaysInsideTheWorkspace) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 40, 30, {"310"}, true);
    QWidget form;
    auto* view = new PictureBox(&form);
    view->Move(0, 0, 6000, 4500);
    Obj(doc).ViewPicture[0] = view;
    auto* object = new PictureBox(&form);
    auto* bar = new PictureBox(&form);
    c_Object& charm = Obj(Charm(true));

    // Subtracting 360 from this position would give -260 and -310, so both coordinates have to be
    // held at 0.
    object->Move(100, 50, 300, 300);
    charm.ObjectTool = 3;
    // A negative mode is a toggle for the layout of that number. It gives 0 when that layout is
    // already the stored one and selects it otherwise, so the result depends on ObjectTool as set
    // just before the call.
    DrawObjectToolbar(charm, *object, *bar, -3);   // open: folds
    EXPECT_EQ(charm.ObjectTool, 0);
    EXPECT_EQ(bar->Left(), 0.0f);
    EXPECT_EQ(bar->Top(), 0.0f);
    charm.ObjectTool = 2;
    DrawObjectToolbar(charm, *object, *bar, -3);   // another open: layout 3
    EXPECT_EQ(charm.ObjectTool, 3);
    DrawObjectToolbar(charm, *object, *bar, -3);
    EXPECT_EQ(charm.ObjectTool, 0);

    // Near the right and bottom edges the bar stops at the workspace size
    // less its own, plus the 360 of its inner corner.
    object->Move(5800, 4400, 300, 300);
    // Without the limit the bar would start at 5800 - 360 = 5440 and 4400 - 360 = 4040. The limits
    // are 3660 and 1860, which lets the bar reach 360 twips past the right and bottom edges of the
    // view.
    DrawObjectToolbar(charm, *object, *bar, 4);
    EXPECT_EQ(bar->Left(), 6000.0f - 2700.0f + 360.0f);
    EXPECT_EQ(bar->Top(), 4500.0f - 3000.0f + 360.0f);

    // A plain object ignores the mode and stores 0.
    c_Object& plain = Obj(Make(1, "Plain", 3, 3, {"310", "699"}));
    // A leftover layout number, so that the 0 expected below must have been written by the call
    // and was not simply there before.
    plain.ObjectTool = 5;
    DrawObjectToolbar(plain, *object, *bar, -2);
    EXPECT_EQ(plain.ObjectTool, 0);
    EXPECT_EQ(bar->Width(), 600.0f);
    EXPECT_TRUE(bar->Height() == 900.0f || bar->Height() == 1200.0f);
    EXPECT_TRUE(bar->mask().contains(QPoint(10, 70)));
    // The bar is 600 twips, or 40 pixels, wide, so this point is within its width and is left out
    // by the shape alone.
    EXPECT_FALSE(bar->mask().contains(QPoint(30, 70)));
}

// ---------------------------------------------------------------------------
// Inserting a picked item

TEST_F(FloatingObjectsTest, InsertedCharmKeepsNameTypeAndLayerAndUndoesExactly) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 12, 10, {"310"}, true);
    const int16_t src = Make(0, "Rose", 3, 2, {"310", "699"});
    ObjectTable[src].FloatKind = 1;
    ObjectTable[src].Layer = 2;
    ObjectTable[src].Texts = {"a", "b", "c"};
    // The first index is one less than the kind passed to ObjectInsert: kind 3 reads table 2 here,
    // and the motif test fills table 1 for kind 2.
    InsertObjectTables[2][1] = src;
    c_Object& d = Obj(doc);
    // Done before the content is recorded, so that whatever it changes belongs to the state undo
    // must return to.
    d.ClassSetData(0, 0);
    const std::string before = Content(d);
    const int16_t tableBefore = ObjectTableCount;
    ASSERT_EQ(d.CharmPlaceCount, 0);

    ObjectInsert(d, 3, 5, 4);
    ASSERT_EQ(d.CharmPlaceCount, 1);
    // Placements also count from 1, so one placement means two entries, the first unused.
    ASSERT_EQ(d.CharmPlacements.size(), 2u);
    const CharmPlace p = d.CharmPlacements[1];
    // The placement gets a slot of its own. The picked source stays in its slot, and the name,
    // texts, kind and layer are compared with it below.
    EXPECT_NE(p.Slot, src);
    EXPECT_EQ(p.X, 5);
    EXPECT_EQ(p.Y, 4);
    EXPECT_EQ(p.Width, 3);
    EXPECT_EQ(p.Height, 2);
    const ObjectSlot& n = ObjectTable[p.Slot];
    EXPECT_EQ(n.Name, "Rose");
    EXPECT_EQ(n.Texts, ObjectTable[src].Texts);
    EXPECT_EQ(n.FloatKind, 1);
    EXPECT_EQ(n.Layer, 2);
    EXPECT_EQ(n.PosX, 5);
    EXPECT_EQ(n.PosY, 4);
    EXPECT_EQ(d.PenCount, 1);   // a charm brings no pens
    EXPECT_EQ(d.UndoEntryCount, 1);

    d.UndoLoad();
    EXPECT_EQ(d.CharmPlaceCount, 0);
    EXPECT_EQ(Content(d), before);
    int16_t used = 0;
    // Counts the slots in use instead of comparing ObjectTableCount, so the check holds even if
    // the table keeps its longer length after undo. Slot 0 is not counted.
    for (int16_t s = 1; s <= ObjectTableCount; ++s)
        if (ObjectTable[s].InUse == -1) ++used;
    EXPECT_LE(used, tableBefore);
}

TEST_F(FloatingObjectsTest, InsertedMotifBringsItsPensAndUndoTakesThemBack) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 12, 10, {"310"}, true);
    const int16_t charm = Make(0, "Rose", 2, 2, {"310"});
    ObjectTable[charm].FloatKind = 1;
    InsertObjectTables[2][1] = charm;
    const int16_t src = Make(0, "Leaf", 2, 3, {"310", "699"});
    // Puts the second pen into a cell, so that 699 is used by the motif's pattern and not merely
    // listed among its pens.
    Cell(Obj(src), 1, 1, Full(2));
    InsertObjectTables[1][1] = src;
    c_Object& d = Obj(doc);
    // One placement already there: the new one goes after it.
    ObjectInsert(d, 3, 1, 1);
    d.ClassSetData(0, 0);
    const std::string before = Content(d);
    // Recorded after the charm went in, so that undoing to this count takes back the motif alone,
    // however many entries its insertion made, and leaves the first placement standing.
    const int32_t entries = d.UndoEntryCount;
    ObjectInsert(d, 2, 7, 8);
    ASSERT_EQ(d.CharmPlaceCount, 2);
    EXPECT_EQ(d.CharmPlacements[1].X, 1);
    EXPECT_EQ(d.CharmPlacements[2].X, 7);
    EXPECT_EQ(d.CharmPlacements[2].Y, 8);
    EXPECT_EQ(d.CharmPlacements[2].Width, 2);
    EXPECT_EQ(d.CharmPlacements[2].Height, 3);
    EXPECT_EQ(ObjectTable[d.CharmPlacements[2].Slot].Name, "Leaf");
    // The motif has two pens, but 310 is already in the document and is shared. Only 699 is added:
    // 1 + 1 = 2.
    EXPECT_EQ(d.PenCount, 2);
    EXPECT_NE(PenOf(d, "699"), 0);
    UndoTo(d, entries);
    EXPECT_EQ(d.CharmPlaceCount, 1);
    EXPECT_EQ(d.PenCount, 1);
    EXPECT_EQ(Content(d), before);
}

TEST_F(FloatingObjectsTest, InsertWithoutAPickedItemChangesNothing) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 12, 10, {"310"}, true);
    c_Object& d = Obj(doc);
    d.ClassSetData(0, 0);
    const std::string before = Content(d);
    InsertObjectTables[0][1] = 0;
    EXPECT_EQ(tmtest::ErrorOf([&] { ObjectInsert(d, 1, 2, 2); }), ErrInvalidArgument);
    InsertObjectTables[3][1] = 99;   // a slot beyond the table
    EXPECT_EQ(tmtest::ErrorOf([&] { ObjectInsert(d, 4, 2, 2); }), ErrInvalidArgument);
    EXPECT_EQ(tmtest::ErrorOf([&] { ObjectInsert(d, 5, 2, 2); }), ErrInvalidArgument);
    // Kind 1 still has no picked item at this point, which gave ErrInvalidArgument for the
    // document. Getting ErrSubscript here shows that an object outside the table is rejected
    // before the picked item is looked at.
    c_Object lone;
    EXPECT_EQ(tmtest::ErrorOf([&] { ObjectInsert(lone, 1, 2, 2); }), ErrSubscript);
    // The refused calls must fail before they touch the undo list, the placements or the content.
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(d.CharmPlaceCount, 0);
    EXPECT_EQ(Content(d), before);
}

// ---------------------------------------------------------------------------
// Hit tests

TEST_F(FloatingObjectsTest, HandleZonesTakeTheirBandsInclusive) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 20, 20, {"310"}, true);
    const int16_t o = Make(1, "Box", 4, 2, {"310"});
    ObjectSlot& r = ObjectTable[o];
    r.PosX = 5;
    r.PosY = 3;
    r.SizeW = 4;
    r.SizeH = 2;
    const c_Object& host = Obj(doc);
    // Parts 1 and 2 are the left and right bands crossed with the top or bottom band, part 3 the
    // centre column with top or bottom, and part 4 the centre row with left or right. Parts 5 and
    // 6 lie further in, on the left and right side. Numbers 0 and 7 have no zone. Values such as
    // 5.25 and 5.26 sit on either side of a limit, so changing an inclusive comparison to a strict
    // one fails a row.
    struct Case {
        float x, y;
        int16_t part;
        bool hit;
    };
    // W 4, H 2: tolerance 0.5 both ways. Left band 4.5..5.25, centre column
    // 6.5..7.5, right 8.75..9.5; top 2.5..3.25, centre row 3.5..4.5,
    // bottom 4.75..5.5.
    const Case cases[] = {
        {4.5f, 2.5f, 1, true},   {5.25f, 3.25f, 1, true},  {5.26f, 3.0f, 1, false}, {4.49f, 3.0f, 1, false},
        {5.0f, 5.5f, 1, true},   {5.0f, 5.51f, 1, false},  {9.5f, 3.0f, 2, true},   {8.75f, 5.0f, 2, true},
        {8.74f, 5.0f, 2, false}, {7.0f, 3.0f, 3, true},    {6.5f, 5.5f, 3, true},   {6.49f, 3.0f, 3, false},
        {5.0f, 4.0f, 4, true},   {9.0f, 3.5f, 4, true},    {7.0f, 4.0f, 4, false},  {5.5f, 3.5f, 5, true},
        {5.0f, 3.25f, 5, true},  {5.75f, 3.5f, 5, true},   {5.76f, 3.5f, 5, false}, {5.5f, 3.24f, 5, false},
        {8.5f, 4.0f, 6, true},   {8.25f, 3.5f, 6, true},   {8.24f, 3.5f, 6, false}, {5.0f, 3.0f, 7, false},
        {5.0f, 3.0f, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectHitTest(host, c.x, c.y, o, c.part), c.hit) << c.x << "," << c.y << " part " << c.part;
    // A corner point hits part 1 before 3 or 4 in the callers' order.
    EXPECT_TRUE(ObjectHitTest(host, 5.0f, 3.0f, o, 1));

    // One cell wide and high: 0.25 across and down.
    r.SizeW = 1;
    // The tolerance shrinks with the object: the outer limits move from 0.5 to 0.25 outside the
    // position, so 5 - 0.25 = 4.75 across and 3 - 0.25 = 2.75 down still hit.
    r.SizeH = 1;
    EXPECT_TRUE(ObjectHitTest(host, 4.75f, 2.75f, o, 1));
    EXPECT_FALSE(ObjectHitTest(host, 4.74f, 3.0f, o, 1));
    EXPECT_FALSE(ObjectHitTest(host, 5.0f, 2.74f, o, 1));
    // Another type has no zones; nor has a slot without a record.
    r.SizeW = 4;
    r.SizeH = 2;
    r.FloatKind = 1;
    for (int16_t part = 1; part <= 6; ++part) EXPECT_FALSE(ObjectHitTest(host, 5.0f, 3.0f, o, part));
    EXPECT_FALSE(ObjectHitTest(host, 5.0f, 3.0f, 0, 1));
    EXPECT_FALSE(ObjectHitTest(host, 5.0f, 3.0f, 250, 1));
}

TEST_F(FloatingObjectsTest, ObjectIsInViewOnlyWhenItMeetsTheVisibleCells) {
    OpenWindow(10, 5, 20, 15);   // columns 11..30, rows 6..20
    const int16_t doc = Make(1, "Doc", 60, 60, {"310"}, true);
    const int16_t o = Make(1, "Box", 2, 2, {"310"});
    const c_Object& host = Obj(doc);
    ObjectSlot& r = ObjectTable[o];
    r.SizeW = 2;
    r.SizeH = 2;
    struct Case {
        int16_t x, y;
        bool in;
    };
    // The object covers cells x and x + 1. At x = 9 it ends at column 10, just before the first
    // visible column 11, and at x = 10 it shows one column. On the far side x = 30 still meets the
    // last column and 31 does not. Rows work the same way against 6..20.
    const Case cases[] = {{9, 10, false}, {10, 10, true}, {30, 10, true}, {31, 10, false},
                          {15, 4, false}, {15, 5, true},  {15, 20, true}, {15, 21, false}};
    for (const Case& c : cases) {
        r.PosX = c.x;
        r.PosY = c.y;
        EXPECT_EQ(ObjectIsInView(host, o), c.in) << c.x << "," << c.y;
    }
    RenderScope scope;
    // The last row left the object at row 21, out of view, so a true result can only come from the
    // active rendering, which bypasses the comparison with the visible cells.
    Render.Active = -1;
    EXPECT_TRUE(ObjectIsInView(host, o));
    Render.Active = 0;
    EXPECT_FALSE(ObjectIsInView(host, 300));
}

TEST_F(FloatingObjectsTest, AreaHitTestTakesOnlyCutRegions) {
    c_Object o;
    EXPECT_FALSE(AreaHitTest(o, 1, 1, 0));   // no records
    // A region over cells 1..2 x 1..2 (half cells 0..4), one over cells
    // 5..6 that is no cut region, and one given right to left.
    o.LineRecords = {BSRecord{}, BSRecord{0, 4, 0, 4, 0, 1}, BSRecord{8, 12, 0, 4, 0, 50},
                     BSRecord{20, 16, 8, 4, 0, 1}};
    o.LineRecordCount = 3;
    struct Case {
        int16_t x, y, mode;
        bool hit;
    };
    // In mode 0 the point is a cell, and the rows fit a test of twice its number against the
    // region's limits: cell 2 gives 4 and hits 0..4, cell 3 gives 6 and misses. In mode 1 it is a
    // half cell, and the rows fit the number plus one: 3 gives 4 and hits, 4 gives 5 and misses.
    // Cell 5 gives 10, inside 8..12, yet misses because that record has style 50. Cells 9 and 10
    // hit the reversed record, so its limits must be put in order first.
    const Case cases[] = {
        {1, 1, 0, true},  {2, 2, 0, true},   {3, 1, 0, false}, {5, 1, 0, false}, {9, 3, 0, true},
        {10, 4, 0, true}, {12, 3, 0, false}, {0, 0, 0, true},   // the cell left of and above the first region touches it
        {3, 3, 1, true},  {4, 3, 1, false},  {-1, -1, 1, true}, {17, 5, 1, true}, {9, 1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreaHitTest(o, c.x, c.y, c.mode), c.hit) << c.x << "," << c.y << " mode " << c.mode;
    // A count beyond the list reads no further than the list.
    o.LineRecordCount = 40;
    EXPECT_TRUE(AreaHitTest(o, 1, 1, 0));
    EXPECT_FALSE(AreaHitTest(o, 30, 30, 0));
}

// ---------------------------------------------------------------------------
// The floating box and its lines

TEST_F(FloatingObjectsTest, BoxToolbarAndAxisLinesFollowTheSettings) {
    OpenWindow();
    c_Object& host = Obj(Make(1, "Doc", 20, 20, {"310"}, true));
    // The style is global and is changed by the loop below, so it is kept here and put back at the
    // end for later tests.
    const int16_t savedStyle = ObjectBoxStyle;
    QWidget form;
    auto* view = new PictureBox(&form);
    auto* box = new PictureBox(view);
    auto* bar = new PictureBox(&form);
    QWidget* lines[4];
    for (auto*& l : lines) l = new QWidget(view);
    // Without axis lines bound nothing happens.
    host.ObjectBox[0] = box;
    host.ObjectToolbar[0] = bar;
    box->setVisible(true);
    ObjectDisplay(host, 0);
    EXPECT_FALSE(box->isHidden());
    host.AxisLines1[0] = lines[0];
    host.AxisLines1[1] = lines[1];
    host.AxisLines2[0] = lines[2];
    host.AxisLines2[1] = lines[3];

    CfgDispObOl = 8;
    // With a tool chosen, showing the box must leave the toolbar hidden. Setting Tool back to 0
    // and repeating the same call brings the toolbar up.
    WindowTable[1].Tool = 3;
    ObjectSetBoxVisible(host, -1);
    EXPECT_FALSE(box->isHidden());
    EXPECT_TRUE(bar->isHidden());   // a tool is chosen
    WindowTable[1].Tool = 0;
    ObjectSetBoxVisible(host, -1);
    EXPECT_FALSE(bar->isHidden());
    ObjectSetBoxVisible(host, 0);
    EXPECT_TRUE(box->isHidden());
    EXPECT_TRUE(bar->isHidden());

    box->Move(300, 150, 600, 450);
    ObjectSetBoxVisible(host, -1);
    // Style 0 hides the lines, style 1 shows them one pixel wide and style 2 three pixels wide.
    // The width is checked for style 0 as well, where it must be 1 even though the lines are
    // hidden.
    for (int style = 0; style <= 2; ++style) {
        ObjectBoxStyle = static_cast<int16_t>(style);
        ObjectDisplay(host, -1);
        for (QWidget* l : lines) {
            EXPECT_EQ(l->isHidden(), style == 0) << style;
            EXPECT_EQ(AxisLineWidth(l), style == 2 ? 3 : 1) << style;
        }
    }
    // The lines run just inside the box at 300, 150 sized 600 by 450: one pixel in from the top
    // and left, 150 + 15 = 165 and 300 + 15 = 315, and two pixels in from the bottom and right,
    // 150 + 450 - 30 = 570 and 300 + 600 - 30 = 870.
    EXPECT_EQ(AxisLineGet(lines[0]).Y1, 165.0f);
    EXPECT_EQ(AxisLineGet(lines[0]).Y2, 165.0f);
    EXPECT_EQ(AxisLineGet(lines[1]).Y1, 570.0f);
    EXPECT_EQ(AxisLineGet(lines[2]).X1, 315.0f);
    EXPECT_EQ(AxisLineGet(lines[3]).X2, 870.0f);
    EXPECT_FALSE(bar->isHidden());
    // The style is still 2 from the loop, so it is the added 64 that keeps the lines hidden.
    CfgDispObOl = 8 | 64;
    ObjectDisplay(host, -1);
    for (QWidget* l : lines) EXPECT_TRUE(l->isHidden());

    CfgDispObOl = 8;
    // Brings the toolbar and the lines back first, so that the next call, with -2, is seen to hide
    // them while leaving the box visible.
    ObjectDisplay(host, -1);
    ObjectDisplay(host, -2);
    EXPECT_FALSE(box->isHidden());
    EXPECT_TRUE(bar->isHidden());
    for (QWidget* l : lines) EXPECT_TRUE(l->isHidden());
    ObjectDisplay(host, 0);
    EXPECT_TRUE(box->isHidden());
    ObjectBoxStyle = savedStyle;
}

// The pattern object's own calls reach the floating box: leaving the
// floating state hides it.
TEST_F(FloatingObjectsTest, LeavingTheFloatingStateHidesTheBox) {
    OpenWindow();
    c_Object& host = Obj(Make(1, "Doc", 20, 20, {"310"}, true));
    QWidget form;
    auto* box = new PictureBox(&form);
    host.ObjectBox[0] = box;
    // Bound because ObjectDisplay does nothing for a host without axis lines, as the test above
    // shows. The box could otherwise not change.
    host.AxisLines1[0] = new QWidget(&form);
    ObjectSetBoxVisible(host, -1);
    EXPECT_FALSE(box->isHidden());
    host.LeaveAnySelected(0);
    EXPECT_TRUE(box->isHidden());
}

} // namespace
