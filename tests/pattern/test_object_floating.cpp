// Floating selections and floating objects of a pattern object: select all,
// pasting the clipboard object, cloning, pixel masks, tooltips, the handles
// of a back stitch, leaving the floating states and the back-stitch chain,
// and the undo entries of floating and placed objects.
#include <gtest/gtest.h>

#include <QWidget>

#include "AreaTestSupport.h"
#include "core/b_Controls.h"
#include "core/c_Lang.h"
#include "core/c_ToolTip.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/c_Sparkle.h"

using namespace tme;
using namespace tmtest;

namespace {

class FloatingTest : public AreaTest {
protected:
    // Places the object of slot in o at (x, y) with the record's size.
    static void Place(c_Object& o, int16_t slot, int16_t x, int16_t y) {
        ObjectSlot& r = ObjectTable[slot];
        r.PosX = x;
        r.PosY = y;
        ++o.CharmPlaceCount;
        o.CharmPlacements.resize(static_cast<size_t>(o.CharmPlaceCount) + 1);
        o.CharmPlacements[static_cast<size_t>(o.CharmPlaceCount)] = CharmPlace{slot, x, y, r.SizeW, r.SizeH, 0};
    }
    static std::vector<int16_t> PlacedSlots(const c_Object& o) {
        std::vector<int16_t> s;
        for (int32_t i = 1; i <= o.CharmPlaceCount; ++i) s.push_back(o.CharmPlacements[static_cast<size_t>(i)].Slot);
        return s;
    }
};

// ---------------------------------------------------------------------------
// Select all

TEST_F(FloatingTest, SelectAllLiftsTheWholePattern) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 1, 1, {"310"}, true);
    c_Object& d = Obj(doc);
    Cell(d, 1, 1, Full(1));
    ViewCalls view;
    const std::string before = Content(d);
    d.AreaSelectAll();
    EXPECT_EQ(d.SelRect, (std::array<int16_t, 5>{-1, 1, 1, 2, 2}));
    ASSERT_NE(d.SelObject, 0);
    const ObjectSlot& s = ObjectTable[d.SelObject];
    EXPECT_EQ(s.Name, "{S}");
    EXPECT_EQ(s.PosX, 1);
    EXPECT_EQ(s.PosY, 1);
    EXPECT_EQ(s.SizeW, 1);
    EXPECT_EQ(s.SizeH, 1);
    EXPECT_EQ(s.Owner, 1);
    EXPECT_EQ(CellAt(*s.Obj, 1, 1), Full(PenOf(*s.Obj, "310")));
    EXPECT_EQ(d.CellGrid(1, 1), 0);   // it has left the pattern
    EXPECT_EQ(view.Slots("DrawObject"), std::vector<int16_t>{d.SelObject});
    // Dropped back, the pattern is what it was; and so after every undo.
    d.LeaveAnySelected(0);
    EXPECT_EQ(d.SelRect[0], 0);
    EXPECT_EQ(Content(d), before);
    UndoTo(d, 0);
    EXPECT_EQ(Content(d), before);
}

TEST_F(FloatingTest, SelectAllToTheContentBoxAndThroughTheFilter) {
    OpenWindow();
    CfgBehavior = 64;
    WindowTable[1].SelExclude = 2;   // back stitches stay
    const int16_t doc = Make(1, "Doc", 12, 6, {"310"}, true);
    c_Object& d = Obj(doc);
    for (int x = 5; x <= 9; ++x) Cell(d, x, x % 2 ? 3 : 4, Full(1));
    BSRecordAdd(6, 3, 8, 4, d.BackStitches, d.BackStitchCount, 1, 0);
    const std::string before = Content(d);
    d.AreaSelectAll();
    EXPECT_EQ(d.SelRect, (std::array<int16_t, 5>{-1, 5, 3, 10, 5}));
    const ObjectSlot& s = ObjectTable[d.SelObject];
    EXPECT_EQ(s.PosX, 5);
    EXPECT_EQ(s.PosY, 3);
    EXPECT_EQ(s.SizeW, 5);
    EXPECT_EQ(s.SizeH, 2);
    EXPECT_EQ(s.Obj->BackStitchCount, 0);
    EXPECT_EQ(d.BackStitchCount, 1);
    for (int x = 5; x <= 9; ++x) EXPECT_EQ(d.CellGrid(x, x % 2 ? 3 : 4), 0);
    UndoTo(d, 0);
    EXPECT_EQ(Content(d), before);
}

TEST_F(FloatingTest, SelectAllOfAnEmptyContentBoxMakesNoSelection) {
    OpenWindow();
    CfgBehavior = 64;
    const int16_t doc = Make(1, "Doc", 4, 4, {"310"}, true);
    c_Object& d = Obj(doc);
    d.ToolPoints[0] = 3;
    d.SelGrab[0] = 1.5f;
    d.AreaSelectAll();
    EXPECT_EQ(d.SelRect[0], 0);
    EXPECT_EQ(d.SelObject, 0);
    EXPECT_EQ(d.ToolPoints[0], 0);
    EXPECT_EQ(d.SelGrab[0], 0.0f);
    EXPECT_EQ(d.UndoEntryCount, 2);   // 1012 with its snapshot below
    EXPECT_EQ(d.UndoLastCode, 1012);
}

// ---------------------------------------------------------------------------
// Pasting the clipboard object

TEST_F(FloatingTest, PasteAsFloatingSelection) {
    OpenWindow(4, 2);
    WindowTable[1].Tool = 3;
    const int16_t doc = Make(1, "Doc", 30, 20, {"310"}, true);
    c_Object& d = Obj(doc);
    ClipboardSlot = Make(0, "Motif", 3, 2, {"699"});
    Cell(Obj(ClipboardSlot), 1, 1, Full(1));
    ViewCalls view;
    const std::string before = Content(d);
    d.AreaPasteClip(0);
    ASSERT_NE(d.SelObject, 0);
    const ObjectSlot& s = ObjectTable[d.SelObject];
    EXPECT_EQ(s.Name, "Motif{P}");
    EXPECT_EQ(s.PosX, 5);
    EXPECT_EQ(s.PosY, 3);
    EXPECT_EQ(s.Parent, doc);
    EXPECT_EQ(d.SelRect, (std::array<int16_t, 5>{-1, 5, 3, 7, 4}));
    EXPECT_EQ(WindowTable[1].Tool, 0);
    EXPECT_NE(WindowTable[1].UpdateFlags & 2, 0);
    EXPECT_EQ(PatWidth, 30);   // the pattern is the live one again
    EXPECT_EQ(view.Slots("DrawObject"), std::vector<int16_t>{d.SelObject});
    d.UndoLoad();   // the selection state and the tool
    EXPECT_EQ(WindowTable[1].Tool, 3);
    EXPECT_EQ(d.SelObject, 0);
    EXPECT_EQ(d.SelRect[0], 0);
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(Content(d), before);
}

TEST_F(FloatingTest, PasteAsPlacedObjectAndOneUndoTakesItBack) {
    OpenWindow(4, 2, 20, 10);
    const int16_t doc = Make(1, "Doc", 30, 20, {"310"}, true);
    c_Object& d = Obj(doc);
    ClipboardSlot = Make(0, "Motif", 3, 2, {"699"});
    Cell(Obj(ClipboardSlot), 1, 1, Full(1));

    // Refused before anything changes: no editor to pick it up, no clipboard.
    EXPECT_EQ(ErrorOf([&] { d.AreaPasteClip(1); }), ErrInvalidArgument);
    std::vector<std::array<float, 4>> pressed;
    c_Object::MouseDownLink = [&](c_Object& o, int16_t button, float x, float y, int16_t shift) {
        EXPECT_EQ(&o, &d);
        pressed.push_back({float(button), x, y, float(shift)});
    };
    const int16_t clip = ClipboardSlot;
    ClipboardSlot = 0;
    EXPECT_EQ(ErrorOf([&] { d.AreaPasteClip(1); }), ErrInvalidArgument);
    ClipboardSlot = clip;
    EXPECT_EQ(d.UndoEntryCount, 0);

    const std::string before = Content(d);
    d.AreaPasteClip(1);
    ASSERT_EQ(d.CharmPlaceCount, 1);
    const CharmPlace p = d.CharmPlacements[1];
    EXPECT_EQ(p.Slot, d.EditObject);
    EXPECT_EQ(p.X, 5);
    EXPECT_EQ(p.Y, 3);
    EXPECT_EQ(p.Width, 3);
    EXPECT_EQ(p.Height, 2);
    EXPECT_EQ(ObjectTable[p.Slot].PosX, 5);
    EXPECT_EQ(ObjectTable[p.Slot].Name, "Motif{P}");
    EXPECT_EQ(d.NearObject, 1);
    EXPECT_NE(PenOf(d, "699"), 0);   // the pasted pens joined the palette
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], (std::array<float, 4>{1.0f, 1.5f / 20.0f, 1.0f / 10.0f, 0.0f}));
    EXPECT_EQ(d.SelObject, 0);

    const int16_t pasted = p.Slot;
    d.UndoLoad();
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(d.CharmPlaceCount, 0);
    EXPECT_EQ(d.EditObject, 0);
    EXPECT_FALSE(ObjectTable[pasted].Obj);
    EXPECT_EQ(Content(d), before);
}

// ---------------------------------------------------------------------------
// Cloning the floating object

TEST_F(FloatingTest, CloneLandsOneCellOnWhereTheViewHasRoom) {
    OpenWindow(0, 0, 10, 10);
    const int16_t doc = Make(1, "Doc", 20, 20, {"310"}, true);
    c_Object& d = Obj(doc);
    const int16_t piece = Make(1, "Leaf", 3, 2, {"310"});
    Cell(Obj(piece), 2, 2, Full(1));
    Place(d, piece, 8, 4);
    d.EditObject = piece;
    d.NearObject = 1;
    Obj(piece).ObjectTool = 4;
    EXPECT_EQ(ErrorOf([&] { d.ObjectClone(); }), ErrInvalidArgument);   // nothing picks the copy up
    std::vector<std::array<float, 2>> pressed;
    c_Object::MouseDownLink = [&](c_Object& o, int16_t, float x, float y, int16_t) {
        pressed.push_back({x, y});
        o.EditObject = o.CharmPlacements[static_cast<size_t>(o.CharmPlaceCount)].Slot;
    };
    const std::string before = Content(d);
    d.ObjectClone();
    ASSERT_EQ(d.CharmPlaceCount, 2);
    const CharmPlace c = d.CharmPlacements[2];
    // At the right edge of the view it keeps its column; it moves one row down.
    EXPECT_EQ(c.X, 8);
    EXPECT_EQ(c.Y, 5);
    EXPECT_EQ(c.Width, 3);
    EXPECT_EQ(ObjectTable[c.Slot].Name, "Leaf");
    EXPECT_EQ(ObjectTable[c.Slot].PosY, 5);
    EXPECT_EQ(Obj(piece).ObjectTool, 0);
    EXPECT_EQ(d.NearObject, 2);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_FLOAT_EQ(pressed[0][0], 9.5f / 10.0f);
    EXPECT_FLOAT_EQ(pressed[0][1], 6.0f / 10.0f);
    EXPECT_EQ(CellAt(Obj(c.Slot), 2, 2), CellAt(Obj(piece), 2, 2));

    d.UndoLoad();
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(d.CharmPlaceCount, 1);
    EXPECT_EQ(d.EditObject, piece);
    EXPECT_FALSE(ObjectTable[c.Slot].Obj);
    EXPECT_EQ(Content(d), before);
}

// ---------------------------------------------------------------------------
// Pixel masks and tooltips

TEST_F(FloatingTest, CatchAndVisibleMasks) {
    c_Object lone;
    EXPECT_FALSE(lone.ObjectCatch(0, 0));   // no mask at all
    lone.PixelMask.Reset(3, 2);
    lone.PixelMask.At(1, 1) = 255;
    EXPECT_TRUE(lone.ObjectCatch(0, 0));
    EXPECT_TRUE(lone.ObjectCatch(3, 2));
    EXPECT_FALSE(lone.ObjectCatch(1, 1));
    EXPECT_FALSE(lone.ObjectCatch(-1, 0));
    EXPECT_FALSE(lone.ObjectCatch(4, 0));

    // A charm and the charms around it, 10 pixels per cell.
    const int16_t doc = Make(0, "Doc", 20, 20, {"310"});
    c_Object& d = Obj(doc);
    d.ZoomX[0] = 150.0f;
    d.ZoomY[0] = 150.0f;
    auto charm = [&](int16_t w, int16_t h, int32_t pw, int32_t ph) {
        const int16_t s = Make(0, "Charm", w, h, {"310"});
        ObjectTable[s].FloatKind = 1;
        Obj(s).PixelMask.Reset(pw - 1, ph - 1);
        return s;
    };
    const int16_t floating = charm(1, 1, 1, 1);
    const int16_t below = charm(2, 2, 20, 20);
    const int16_t base = charm(2, 1, 20, 10);
    const int16_t above = charm(2, 1, 20, 10);
    const int16_t unplaced = charm(1, 1, 5, 5);
    Place(d, floating, 2, 2);
    Place(d, below, 2, 2);
    Place(d, base, 2, 2);
    Place(d, above, 3, 2);
    Obj(above).PixelMask.At(5, 5) = 255;   // a transparent pixel of the upper charm

    MaskWork.Reset(0, 0);
    MaskWork.At(0, 0) = 7;
    d.ObjectMaskOp(0, unplaced, 0, 0);
    EXPECT_EQ(MaskWork.W, 0);
    EXPECT_EQ(MaskWork.At(0, 0), 7);

    d.ObjectMaskOp(0, base, 0, 0);
    ASSERT_EQ(MaskWork.W, 19);
    ASSERT_EQ(MaskWork.H, 9);
    for (int32_t y = 0; y <= 9; ++y)
        for (int32_t x = 0; x <= 19; ++x)
            EXPECT_EQ(MaskWork.At(x, y), x >= 10 && !(x == 15 && y == 5) ? 255 : 0) << x << "," << y;

    // The floating charm covers its pixel even when placed lower.
    d.EditObject = floating;
    d.ObjectMaskOp(0, base, 0, 0);
    EXPECT_EQ(MaskWork.At(0, 0), 255);
    EXPECT_EQ(MaskWork.At(1, 0), 0);
    // Operation 2 on its own, and an operation that does nothing.
    MaskWork.Reset(1, 1);
    Obj(floating).ObjectMaskOp(2, 0, 1, 1);
    EXPECT_EQ(MaskWork.At(1, 1), 255);
    EXPECT_EQ(MaskWork.At(0, 0), 0);
    Obj(floating).ObjectMaskOp(3, 0, 0, 0);
    EXPECT_EQ(MaskWork.W, 1);
}

TEST_F(FloatingTest, TooltipNamesTheObjectUnderThePointer) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 20, 20, {"310"}, true);
    c_Object& d = Obj(doc);
    d.ZoomX[0] = 150.0f;
    d.ZoomY[0] = 150.0f;
    QWidget form;
    QWidget view(&form);
    auto tip = std::make_shared<c_ToolTip>();
    ASSERT_TRUE(tip->Create(&form));
    ASSERT_TRUE(tip->AddTool(&view, "old"));
    WindowTable[1].ToolTip = tip;
    d.ViewPicture[0] = &view;

    const int16_t lower = Make(1, "Lower", 4, 3, {"310"});
    const int16_t upper = Make(1, "A&B", 4, 3, {"310"});
    const int16_t piece = Make(1, "Piece", 2, 2, {"310"});
    for (int16_t s : {lower, upper}) {
        ObjectTable[s].FloatKind = 1;
        Obj(s).PixelMask.Reset(39, 29);
    }
    // The upper charm covers only its first column of cells.
    for (int32_t y = 0; y <= 29; ++y)
        for (int32_t x = 10; x <= 39; ++x) Obj(upper).PixelMask.At(x, y) = 255;
    ObjectTable[upper].Texts = {"Ref", "$USR$", "Shop"};
    Place(d, piece, 10, 10);
    Place(d, lower, 2, 2);
    Place(d, upper, 3, 3);

    const std::string size = LineBreak + LangText(0x400F) + ": " + LangText(0x500E, "4x3");
    EXPECT_EQ(d.ObjectTipText(3, 3, 3.5f, 3.5f, -1), 3);
    EXPECT_EQ(d.TipPlacement, 3);
    EXPECT_EQ(tip->ToolText(&view), "Shop - " + LangText(0x1085) + LineBreak + "Ref - \xAB" "A&&&B\xBB" + size);
    EXPECT_EQ(d.ObjectTipText(4, 3, 4.5f, 3.5f, 0), 2);   // a transparent pixel of the upper charm
    EXPECT_EQ(d.TipPlacement, 3);
    EXPECT_EQ(tip->ToolText(&view), "\xABLower\xBB" + size);
    // A piece of pattern answers only where the pen under the pointer is its own.
    EXPECT_EQ(d.ObjectTipText(10, 10, 10.5f, 10.5f, -1), 0);
    EXPECT_EQ(d.TipPlacement, 0);
    EXPECT_EQ(tip->ToolText(&view), "");
    InfoObject = piece;
    EXPECT_EQ(d.ObjectTipText(10, 10, 10.5f, 10.5f, 0), 1);
    // Object tooltips switched off: no text, the placement is still found.
    CfgDispObOl = 32;
    EXPECT_EQ(d.ObjectTipText(3, 3, 3.5f, 3.5f, 0), 3);
    EXPECT_EQ(tip->ToolText(&view), "");
    CfgDispObOl = 0;

    // A flagged charm lists its text with the information keys filled in
    // from the window's pattern, line by line.
    c_Object& u = Obj(upper);
    u.CharmElements = {CharmElement{}, CharmElement{}};
    u.CharmElements[1].Style = 1 | 4;
    u.CharmElementCount = 1;
    u.CharmText = "\r\n from  @TIT \r\nby @AUT\r\n";
    ASSERT_EQ(WindowTable[1].ObjIndex, doc);
    d.Title = "Roses";
    d.Author = "Ann";
    d.ObjectTipText(3, 3, 3.5f, 3.5f, 0);
    EXPECT_EQ(tip->ToolText(&view), "Shop - " + LangText(0x1085) + LineBreak + "Ref - \xAB" "A&&&B\xBB" + size +
                                         "\r\n\r\nfrom Roses\r\nby Ann");
}

// ---------------------------------------------------------------------------
// The end-point handles of a back stitch

TEST_F(FloatingTest, HandlesOfASelectedBackStitch) {
    OpenWindow(2, 1, 20, 15);
    const int16_t doc = Make(1, "Doc", 20, 20, {"310"}, true);
    c_Object& d = Obj(doc);
    d.ZoomX[0] = 120.0f;
    d.ZoomY[0] = 120.0f;
    BSRecordAdd(3, 2, 5, 4, d.BackStitches, d.BackStitchCount, 1, 0);   // half cells 4, 2 to 8, 6
    QWidget form;
    ShapeFrame h0(&form), h1(&form), h2(&form);
    d.HandleShapes[0] = &h0;
    d.HandleShapes[1] = &h1;
    d.HandleShapes[2] = &h2;

    h0.hide();
    h1.hide();
    EXPECT_EQ(ErrorOf([&] { d.SelectionLinesPlace(2); }), ErrSubscript);
    d.SelectionLinesPlace(-1);   // nothing held: nothing shown
    EXPECT_TRUE(h0.isHidden());
    d.SelectionLinesPlace(1);
    EXPECT_EQ(d.SelLine, d.BackStitches[1]);
    EXPECT_EQ(d.HotRects, (std::array<float, 12>{-30, -30, 30, 30, 210, 210, 270, 270, 0, 0, 240, 240}));
    EXPECT_FALSE(h0.isHidden());
    EXPECT_FALSE(h1.isHidden());
    EXPECT_EQ(h1.LeftTw(), 210.0f);
    EXPECT_EQ(h1.WidthTw(), 60.0f);
    EXPECT_EQ(h2.HeightTw(), 60.0f);
    EXPECT_EQ(h0.BorderColor(), Color(0xC0C0FF));

    EXPECT_EQ(d.HotRectHit(0.0f, 0.0f), 1);
    EXPECT_EQ(d.HotRectHit(240.0f / 2400.0f, 240.0f / 1800.0f), 2);
    EXPECT_EQ(d.HotRectHit(0.5f, 0.5f), 0);   // after a hit, a miss is a miss

    WindowTable[1].UpdateFlags = 8192 | 1;
    d.SelectionLinesPlace(0);
    EXPECT_EQ(d.SelLine.Pen, 0);
    EXPECT_TRUE(h0.isHidden());
    EXPECT_TRUE(h1.isHidden());
    EXPECT_EQ(WindowTable[1].UpdateFlags, 1);
}

// ---------------------------------------------------------------------------
// Leaving the floating states and the chain

TEST_F(FloatingTest, LeavingWithNothingFloatingRestsPointerAndTooltip) {
    CursorFiles({2005, 1300, 1400, 4001, 101});
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 4, 4, {"310"}, true);
    c_Object& d = Obj(doc);
    QWidget form;
    QWidget view(&form);
    auto tip = std::make_shared<c_ToolTip>();
    ASSERT_TRUE(tip->Create(&form));
    ASSERT_TRUE(tip->AddTool(&view, "old"));
    WindowTable[1].ToolTip = tip;
    d.ViewPicture[0] = &view;
    IslandMode = 3;

    d.LeaveAnySelected(0);
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(IslandMode, 1);
    EXPECT_EQ(tip->ToolText(&view), "");
    EXPECT_EQ(LastCursor.Number, 2005);

    struct Case {
        int16_t tool;
        uint8_t craft;
        int16_t cursor;
    };
    for (const Case c : {Case{0, 2, 2005}, Case{3, 2, 4001}, Case{3, 0, 101}, Case{13, 2, 1300}, Case{14, 0, 1400}}) {
        LastCursor = {};
        WindowTable[1].Tool = c.tool;
        WindowTable[1].CraftKind = c.craft;
        d.LeaveAnySelected(0);
        EXPECT_EQ(LastCursor.Number, c.cursor) << c.tool << " " << int(c.craft);
    }
}

TEST_F(FloatingTest, LeavingAFloatingObject) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 10, 10, {"310"}, true);
    c_Object& d = Obj(doc);
    const int16_t piece = Make(1, "Leaf", 2, 2, {"310"});
    Place(d, piece, 3, 3);
    d.EditObject = piece;
    d.NearObject = 1;
    d.EditGrab = {2.5f, 1.5f};
    Obj(piece).ObjectTool = 6;
    ViewCalls view;
    d.LeaveAnySelected(0);
    EXPECT_EQ(Obj(piece).ObjectTool, 0);
    EXPECT_EQ(d.EditObject, 0);
    EXPECT_EQ(d.NearObject, 0);
    EXPECT_EQ(d.EditGrab[0], 0.0f);
    EXPECT_EQ(d.UndoLastCode, 2011);
    EXPECT_EQ(view.Count("Redraw"), 1);
    EXPECT_EQ(view.Slots("DrawObjectNear"), std::vector<int16_t>{0});
    // The entry was recorded while the object was still floating.
    d.UndoLoad();
    EXPECT_EQ(d.EditObject, piece);
    EXPECT_EQ(d.NearObject, 1);
    EXPECT_EQ(d.EditGrab, (std::array<float, 2>{2.5f, 1.5f}));
}

// The floating selection drops at its record's place; one undo makes it
// float again over the pattern as it was, with the snapshot recorded with
// the drop.
TEST_F(FloatingTest, LeavingAFloatingSelectionDropsItAndUndoLiftsItAgain) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 6, 6, {"310"}, true);
    c_Object& d = Obj(doc);
    Cell(d, 2, 2, Full(1));
    const int16_t sel = Make(1, "{S}", 2, 2, {"699"});
    Cell(Obj(sel), 1, 1, CellRecord{0, 1, 0, 0, 0});
    ObjectTable[sel].PosX = 2;
    ObjectTable[sel].PosY = 2;
    d.SelObject = sel;
    d.SelRect = {-1, 2, 2, 3, 3};
    d.SelGrab[0] = 4.0f;
    d.ZoomX[0] = 150.0f;
    d.ZoomY[0] = 120.0f;
    QWidget form;
    QWidget box(&form);
    d.ObjectBox[0] = &box;
    ViewCalls view;

    const std::string before = Content(d);
    d.LeaveAnySelected(0);
    EXPECT_EQ(CellAt(d, 2, 2), (CellRecord{1, PenOf(d, "699"), 1, 1, 0}));
    EXPECT_EQ(ObjectTable[sel].Link, -1);
    EXPECT_EQ(d.SelRect[0], 0);
    EXPECT_EQ(d.SelObject, 0);

    d.UndoLoad();
    EXPECT_EQ(d.SelRect[0], -1);
    EXPECT_EQ(d.SelObject, sel);
    EXPECT_EQ(d.SelGrab[0], 4.0f);
    EXPECT_EQ(LeftTw(&box), 150);
    EXPECT_EQ(TopTw(&box), 120);
    // The floating selection is drawn again (by the entry and by the
    // snapshot that goes back with it), and nothing else.
    const std::vector<int16_t> drawn = view.Slots("DrawObject");
    EXPECT_FALSE(drawn.empty());
    for (int16_t slot : drawn) EXPECT_EQ(slot, sel);
    EXPECT_EQ(Content(d), before);
    // The snapshot recorded with the drop went back in the same step.
    EXPECT_EQ(d.UndoEntryCount, 0);
}

// Whatever the floating selection holds and whatever lies under it, a drop
// followed by two undos gives the pattern back byte for byte.
TEST_F(FloatingTest, ADropAndTwoUndosGiveThePatternBackByteForByte) {
    struct Case {
        const char* name;
        CellRecord under;
        CellRecord lifted;
    };
    const std::vector<Case> cases = {
        {"a quarter onto a cross", Full(1), CellRecord{0, 1, 0, 0, 0}},
        {"a petite stitch onto an empty cell", CellRecord{}, CellRecord{1, 0, 0, 0, 1}},
        {"a cross onto a half cross", CellRecord{1, 0, 0, 1, 0}, Full(1)},
        {"an empty cell onto a cross", Full(1), CellRecord{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        OpenWindow();
        const int16_t doc = Make(1, "Doc", 5, 5, {"310", "550"}, true);
        c_Object& d = Obj(doc);
        Cell(d, 2, 2, c.under);
        Cell(d, 4, 4, Full(2));
        const int16_t sel = Make(1, "{S}", 2, 2, {"699"});
        Cell(Obj(sel), 1, 1, c.lifted);
        Cell(Obj(sel), 2, 2, Full(1));
        ObjectTable[sel].PosX = 2;
        ObjectTable[sel].PosY = 2;
        d.SelObject = sel;
        d.SelRect = {-1, 2, 2, 3, 3};
        const std::string before = Content(d);
        d.LeaveAnySelected(0);
        EXPECT_EQ(d.SelObject, 0);
        EXPECT_NE(Content(d), before);
        d.UndoLoad();
        d.UndoLoad();
        EXPECT_EQ(d.UndoEntryCount, 0);
        EXPECT_EQ(Content(d), before);
    }
}

// A drop whose entry cannot be recorded whole records nothing: the snapshot
// recorded below it goes too, and the selection still floats.
TEST_F(FloatingTest, AFailedDropEntryLeavesNoHalfEntry) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 4, 4, {"310"}, true);
    c_Object& d = Obj(doc);
    const int16_t sel = Make(1, "{S}", 1, 1, {"310"});
    d.SelObject = sel;
    d.SelRect[0] = -1;
    d.UndoSave(4000);
    // The snapshot's link and code fill the 16-bit chunk; the drop's first
    // value then spills into a file that cannot be written.
    while (d.UndoCounters[0][1] < d.UndoCounters[0][0] - 2) d.UndoPush(int16_t(7));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(d.UndoTempName(1, 2))));
    const auto counters = d.UndoCounters;
    EXPECT_NE(ErrorOf([&] { d.LeaveAnySelected(0); }), 0);
    EXPECT_EQ(d.UndoEntryCount, 1);
    EXPECT_EQ(d.UndoLastCode, 4000);
    EXPECT_EQ(d.UndoCounters, counters);
    EXPECT_EQ(d.UndoFileCount, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(d.UndoTempName(1, 0))));
    EXPECT_EQ(d.SelRect[0], -1);
    EXPECT_EQ(d.SelObject, sel);
}

// Every leave with the shape tool on erases its preview and forgets its
// point, also with no view to erase it on; only Escape ends the tool.
TEST_F(FloatingTest, LeavingForgetsTheShapePointAndEndsTheShapeToolOnlyOnEscape) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 4, 4, {"310"}, true);
    c_Object& d = Obj(doc);
    const std::array<float, 2> none{};
    ShapeMode = 3;
    d.ShapeTrack = {2.0f, 3.0f};
    d.LeaveAnySelected(0);   // no view linked
    EXPECT_EQ(d.ShapeTrack, none);
    EXPECT_EQ(ShapeMode, 3);

    int erased = 0;
    ObjectView.ShapePreviewHide = [&](c_Object&) { ++erased; };
    d.ShapeTrack = {2.0f, 3.0f};
    d.LeaveAnySelected(0);
    EXPECT_EQ(erased, 1);
    EXPECT_EQ(ShapeMode, 3);
    EXPECT_EQ(d.ShapeTrack, none);
    d.ShapeTrack = {5.0f, 1.0f};
    d.LeaveAnySelected(1);
    EXPECT_EQ(erased, 2);
    EXPECT_EQ(ShapeMode, 0);
    EXPECT_EQ(d.ShapeTrack, none);
    d.LeaveAnySelected(0);   // the tool is off: no preview to erase
    EXPECT_EQ(erased, 2);
}

// Leaving a floating selection drops it and resumes the window's paused
// sparkle animation.
TEST_F(FloatingTest, LeavingASelectionResumesTheWindowsSparkles) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 4, 4, {"310"}, true);
    c_Object& d = Obj(doc);
    const int16_t sel = Make(1, "{S}", 1, 1, {"310"});
    Cell(Obj(sel), 1, 1, Full(1));
    d.SelObject = sel;
    d.SelRect = {-1, 1, 1, 1, 1};
    const auto sparkle = std::make_shared<c_Sparkle>();
    sparkle->ClassPause(-1);
    WindowTable[1].Sparkle = sparkle;
    d.LeaveAnySelected(0);
    EXPECT_EQ(sparkle->Paused, 0);
    EXPECT_EQ(d.SelObject, 0);
    EXPECT_EQ(CellAt(d, 1, 1), Full(PenOf(d, "310")));
}

TEST_F(FloatingTest, LeavingTheChain) {
    OpenWindow(2, 3);
    const int16_t doc = Make(1, "Doc", 10, 10, {"310"}, true);
    c_Object& d = Obj(doc);
    QWidget form;
    PictureBox view(&form);
    d.ViewPicture[0] = &view;
    d.BackStitchWidth = 3;
    ChainAnchor = {7.5f, 8.5f};
    // Each preview drawn: its ends and the view's pen width at that time.
    std::vector<std::string> drawn;
    ViewLayerTrace = [&](const char* layer) {
        const std::string s(layer);
        if (s.rfind("BackStitchPreviewOnView ", 0) == 0) drawn.push_back(s.substr(24) + " " + std::to_string(view.DrawWidth()));
    };
    d.ChainMode = -1;
    d.ChainPreview = 0.5f;
    d.ToolPoints = {4, 6, 4, 0, 0, 0};   // the middle of cell (4, 6)

    d.LeaveChainMode(0);   // erases the line, keeps the chain
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], "1.5 2.5 7.5 8.5 3");   // (4 - 2 - 0.5, 6 - 3 - 0.5) to the anchor, at width 3
    EXPECT_EQ(view.DrawWidth(), 1);
    EXPECT_EQ(d.ChainMode, -1);
    EXPECT_EQ(d.ChainPreview, 0.5f);
    EXPECT_EQ(d.ToolPoints[0], 4);

    d.LeaveAnySelected(0);   // ends the chain
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_EQ(d.ChainMode, 0);
    EXPECT_EQ(d.ChainPreview, -1.0f);
    EXPECT_EQ(d.ToolPoints[0], 0);

    // No preview on the screen: the chain stays on even when asked to end.
    d.ChainMode = -1;
    d.ToolPoints[0] = 4;
    d.LeaveChainMode(-1);
    EXPECT_EQ(d.ChainMode, -1);
    EXPECT_EQ(drawn.size(), 2u);
    d.ChainMode = 0;
    d.ChainPreview = 0.5f;
    d.LeaveChainMode(0);   // neither on nor asked: nothing
    EXPECT_EQ(drawn.size(), 2u);
    ViewLayerTrace = nullptr;
}

// ---------------------------------------------------------------------------
// Undo entries of floating and placed objects

TEST_F(FloatingTest, ThreeDragsAreUndoneByOneUndo) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 10, 10, {"310"}, true);
    c_Object& d = Obj(doc);
    const int16_t sel = Make(1, "{S}", 2, 2, {"310"});
    QWidget form;
    QWidget box(&form);
    d.ObjectBox[0] = &box;
    MoveTw(&box, 300, 450);
    ObjectTable[sel].PosX = 3;
    ObjectTable[sel].PosY = 4;
    d.SelObject = sel;
    d.SelRect[0] = -1;
    d.UndoSave(4000);   // an entry of something else below
    for (int k = 1; k <= 3; ++k) {
        d.UndoSave(1013);
        ObjectTable[sel].PosX = static_cast<int16_t>(3 + k);
        ObjectTable[sel].PosY = static_cast<int16_t>(4 + k);
        MoveTw(&box, 300 + 150 * k, 450 + 150 * k);
    }
    d.SelObject = 0;   // the entries know which object moved
    d.UndoLoad();
    EXPECT_EQ(d.SelObject, sel);
    EXPECT_EQ(ObjectTable[sel].PosX, 3);
    EXPECT_EQ(ObjectTable[sel].PosY, 4);
    EXPECT_EQ(LeftTw(&box), 300);
    EXPECT_EQ(TopTw(&box), 450);
    EXPECT_EQ(d.UndoEntryCount, 1);
    EXPECT_EQ(d.UndoLastCode, 4000);
}

TEST_F(FloatingTest, DragsOfAPlacedObjectAreUndoneTogether) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 10, 10, {"310"}, true);
    c_Object& d = Obj(doc);
    const int16_t a = Make(1, "A", 2, 2, {"310"});
    const int16_t b = Make(1, "B", 2, 2, {"310"});
    Place(d, a, 1, 1);
    Place(d, b, 5, 6);
    d.EditObject = b;
    d.NearObject = 2;
    const std::string before = Content(d);
    for (int k = 1; k <= 2; ++k) {
        d.UndoSave(2013);
        d.CharmPlacements[2].X = static_cast<int16_t>(5 + k);
        ObjectTable[b].PosX = static_cast<int16_t>(5 + k);
    }
    d.NearObject = 0;
    d.UndoLoad();
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(d.NearObject, 2);
    EXPECT_EQ(d.CharmPlacements[2].X, 5);
    EXPECT_EQ(ObjectTable[b].PosX, 5);
    EXPECT_EQ(Content(d), before);
}

// Undoing the erase of the second of three placements puts it back in its
// place in the stacking order, handled in place again.
TEST_F(FloatingTest, UndoOfAnEraseRestoresThePlacementWhereItWas) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 10, 10, {"310"}, true);
    c_Object& d = Obj(doc);
    const int16_t a = Make(1, "A", 2, 2, {"310"});
    const int16_t b = Make(1, "B", 3, 1, {"310"});
    const int16_t c = Make(1, "C", 1, 2, {"310"});
    Place(d, a, 1, 1);
    Place(d, b, 4, 2);
    Place(d, c, 6, 6);
    const std::string before = Content(d);

    d.EditObject = 99;   // no placement holds it: nothing is recorded
    EXPECT_EQ(ErrorOf([&] { d.UndoSave(2002); }), ErrSubscript);
    EXPECT_EQ(d.UndoEntryCount, 0);

    d.EditObject = b;
    d.UndoSave(2002);
    d.CharmPlacements.erase(d.CharmPlacements.begin() + 2);
    d.CharmPlaceCount = 2;
    ObjectSetLink(b, -1);
    d.EditObject = 0;
    d.UndoLoad();
    EXPECT_EQ(PlacedSlots(d), (std::vector<int16_t>{a, b, c}));
    EXPECT_EQ(d.CharmPlacements[2], (CharmPlace{b, 4, 2, 3, 1, 0}));
    EXPECT_EQ(d.EditObject, b);
    EXPECT_EQ(d.NearObject, 2);
    EXPECT_EQ(ObjectTable[b].Link, 0);
    EXPECT_EQ(Content(d), before);
}

TEST_F(FloatingTest, UndoOfAStackingMoveRestoresTheOrder) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 10, 10, {"310"}, true);
    c_Object& d = Obj(doc);
    const int16_t a = Make(1, "A", 2, 2, {"310"});
    const int16_t b = Make(1, "B", 2, 2, {"310"});
    const int16_t c = Make(1, "C", 2, 2, {"310"});
    Place(d, a, 1, 1);
    Place(d, b, 3, 3);
    Place(d, c, 5, 5);
    d.EditObject = b;
    d.NearObject = 2;
    d.EditGrab = {1.0f, 2.0f};
    const std::string before = Content(d);
    d.UndoSave(2012);
    d.NearObject = ObjectStackMove(2, d.CharmPlacements, d.CharmPlaceCount, 0);
    d.EditObject = 0;
    d.EditGrab = {};
    EXPECT_EQ(PlacedSlots(d), (std::vector<int16_t>{a, c, b}));
    d.UndoLoad();
    EXPECT_EQ(PlacedSlots(d), (std::vector<int16_t>{a, b, c}));
    EXPECT_EQ(d.EditObject, b);
    EXPECT_EQ(d.NearObject, 2);
    EXPECT_EQ(d.EditGrab, (std::array<float, 2>{1.0f, 2.0f}));
    EXPECT_EQ(Content(d), before);
}

// Making an object of the selection is undone with the group of entries
// recorded before it.
TEST_F(FloatingTest, UndoOfMakingAnObjectTakesTheGroupBelow) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 6, 6, {"310"}, true);
    c_Object& d = Obj(doc);
    Cell(d, 1, 1, Full(1));
    Cell(d, 2, 1, Full(1));
    const std::string before = Content(d);
    for (int x = 1; x <= 2; ++x) {
        const CellRecord r = CellAt(d, x, 1);
        d.UndoSave(100, static_cast<int16_t>(x), 1, 0, 0, r.PenTL, r.PenTR, r.PenBL, r.PenBR, r.Marks);
        Cell(d, x, 1, CellRecord{});
    }
    d.UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
    const int16_t sel = Make(1, "{S}", 2, 1, {"310"});
    d.SelObject = sel;
    d.UndoSave(2000);
    const int16_t made = Make(1, "{O}", 2, 1, {"310"});
    Place(d, made, 1, 1);
    ObjectSetLink(sel, -1);
    d.SelObject = 0;
    d.UndoLoad();
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(d.CharmPlaceCount, 0);
    EXPECT_FALSE(ObjectTable[made].Obj);
    EXPECT_EQ(d.SelObject, sel);
    EXPECT_EQ(ObjectTable[sel].Link, 0);
    EXPECT_EQ(Content(d), before);
}

TEST_F(FloatingTest, UndoOfAnInsertedObjectTakesItsPensAndPlacement) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 6, 6, {"310"}, true);
    c_Object& d = Obj(doc);
    const std::string before = Content(d);
    const int16_t charm = Make(1, "Charm", 2, 2, {"699"});
    d.UndoSave(2001);
    Place(d, charm, 2, 2);
    d.Pens.push_back(AreaPen("699"));
    d.PenCount = 2;
    d.EditObject = charm;
    d.NearObject = 1;
    d.UndoLoad();
    EXPECT_EQ(d.CharmPlaceCount, 0);
    EXPECT_EQ(d.PenCount, 1);
    EXPECT_EQ(d.EditObject, 0);   // no longer names a freed slot
    EXPECT_EQ(d.NearObject, 0);
    EXPECT_FALSE(ObjectTable[charm].Obj);
    EXPECT_NE(WindowTable[1].UpdateFlags & 1, 0);
    EXPECT_EQ(Content(d), before);
}

TEST_F(FloatingTest, UndoOfANewFloatingObjectRestoresTheSelectionState) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 6, 6, {"310"}, true);
    c_Object& d = Obj(doc);
    QWidget form;
    QWidget box(&form);
    d.ObjectBox[0] = &box;
    MoveTw(&box, 75, 90);
    d.SelObject = 4;
    d.UndoSave(3000);
    d.SelObject = 9;
    d.SelRect[0] = -1;
    d.ToolPoints[0] = 2;
    d.SelGrab[0] = 1.0f;
    d.NearObject = 3;
    MoveTw(&box, 0, 0);
    ViewCalls view;
    d.UndoLoad();
    EXPECT_EQ(d.SelObject, 4);
    EXPECT_EQ(d.SelRect[0], 0);
    EXPECT_EQ(d.ToolPoints[0], 0);
    EXPECT_EQ(d.SelGrab[0], 0.0f);
    EXPECT_EQ(d.NearObject, 0);
    EXPECT_EQ(LeftTw(&box), 75);
    EXPECT_EQ(TopTw(&box), 90);
    EXPECT_EQ(view.Slots("ObjectDisplay"), std::vector<int16_t>{0});
}

// A placed object of 3 x 5 turned clockwise is turned back by the undo and
// gets its 3 x 5 placement again; the symmetry command of the floating
// selection (a quarter turn and a flip) goes back in one undo.
TEST_F(FloatingTest, UndoOfTurnsAndFlips) {
    OpenWindow();
    const int16_t doc = Make(1, "Doc", 10, 10, {"310"}, true);
    c_Object& d = Obj(doc);
    const int16_t placed = Make(1, "Tall", 3, 5, {"310", "321"});
    Cell(Obj(placed), 1, 1, Full(1));
    Cell(Obj(placed), 3, 5, CellRecord{2, 0, 0, 2, 1});
    Place(d, placed, 2, 2);
    d.EditObject = placed;
    d.NearObject = 1;
    const std::string placedBefore = Content(Obj(placed));
    d.UndoSave(2007, placed, -1, 1);
    Obj(placed).AreaRotate(true);
    std::swap(d.CharmPlacements[1].Width, d.CharmPlacements[1].Height);
    d.UndoLoad();
    EXPECT_EQ(d.CharmPlacements[1].Width, 3);
    EXPECT_EQ(d.CharmPlacements[1].Height, 5);
    EXPECT_EQ(Content(Obj(placed)), placedBefore);

    const int16_t sel = Make(1, "{S}", 4, 2, {"310", "321"});
    Cell(Obj(sel), 1, 1, CellRecord{1, 0, 2, 0, 4});
    BSRecordAdd(1, 1, 3, 2, Obj(sel).BackStitches, Obj(sel).BackStitchCount, 2, 0);
    d.SelObject = sel;
    const std::string selBefore = Content(Obj(sel));
    d.UndoSave(2004, sel, 0);
    Obj(sel).AreaRotate(false);
    d.UndoSave(2006, sel, 0);
    Obj(sel).AreaFlip(false);
    d.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
    d.UndoLoad();
    EXPECT_EQ(d.UndoEntryCount, 0);
    EXPECT_EQ(Content(Obj(sel)), selBefore);
    EXPECT_EQ(ObjectTable[sel].SizeW, 4);
    EXPECT_EQ(ObjectTable[sel].SizeH, 2);
}

// Undoing a chained back stitch moves the chain back to its first end; the
// chain ends after the undo unless the back-stitch tool is still chosen.
TEST_F(FloatingTest, UndoOfAChainedStitchMovesTheChainBack) {
    OpenWindow(1, 2);
    WindowTable[1].Tool = 6;
    const int16_t doc = Make(1, "Doc", 10, 10, {"310"}, true);
    c_Object& d = Obj(doc);
    d.ChainMode = -1;
    d.ChainPreview = 0.5f;
    auto chainStitch = [&] {
        d.UndoSave(201, 4, 8, 6, 8, 1);
        BSRecordAdd(3, 5, 4, 5, d.BackStitches, d.BackStitchCount, 1, 0);
        d.ToolPoints = {4, 5, 0, 0, 0, 0};
    };
    chainStitch();
    d.UndoLoad();
    EXPECT_EQ(d.BackStitchCount, 0);
    EXPECT_EQ(d.ToolPoints[0], 3);
    EXPECT_EQ(d.ToolPoints[1], 5);
    EXPECT_EQ(d.ToolPoints[2], 0);
    EXPECT_EQ(ChainAnchor, (std::array<float, 2>{2.5f - 1 - 0.5f, 4.5f - 2 - 0.5f}));
    EXPECT_EQ(d.ChainMode, -1);

    ViewCalls view;
    WindowTable[1].Tool = 0;
    chainStitch();
    d.UndoLoad();
    EXPECT_EQ(d.ChainMode, 0);
    EXPECT_EQ(d.ToolPoints[0], 0);
    EXPECT_EQ(view.Count("BackStitchPreviewOnView"), 1);
}

} // namespace
