// Placed objects: lifting, dragging, turning and locking them with the
// selection tool, placing new ones with the tools 9..12, and the commands of
// the floating object and of a charm's appearance.
#include "editor/b_PlacedObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_MenuItems.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "dialogs/b_ShapeLibrary.h"
#include "editor/b_EditorTools.h"
#include "editor/b_FloatingTurn.h"
#include "editor/b_RegionCommands.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/b_UndoMark.h"
#include "pattern/c_Object.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_CharmTiles.h"
#include "render/b_FloatingObjects.h"
#include "render/b_ObjectDrawing.h"
#include "render/b_ObjectToolbar.h"
#include "render/b_Redraw.h"
#include "render/b_ViewContext.h"
#include "render/b_Zoom.h"
#include "render/c_Sparkle.h"

namespace tme {

namespace {

// The object-table record of a slot that holds an object, or none.
ObjectSlot* PlacedLiveSlot(int16_t slot) {
    if (slot < 1 || !ObjectTable.Allocated() || slot > ObjectTableCount) return nullptr;
    ObjectSlot& r = ObjectTable[slot];
    return r.Obj ? &r : nullptr;
}

CharmPlace* PlacedAt(c_Object& o, int32_t index) {
    if (index < 1 || index > o.CharmPlaceCount || static_cast<size_t>(index) >= o.CharmPlacements.size())
        return nullptr;
    return &o.CharmPlacements[static_cast<size_t>(index)];
}

bool PlacedLocked(const ObjectSlot& r) { return (r.FloatState & 1) != 0; }

void PlacedCursor(c_Object& o, int16_t number) { CtlCursorSet(o.ViewPicture[0].data(), number, 0); }

// The floating object's box is redrawn and shown; the pointer goes to a
// point of it (twips of the box; -1 its middle).
void PlacedDraw(c_Object& o, int16_t mode) { tme::DrawObject(o, o.EditObject, mode, false); }

// Lifts placement NearObject into the floating box.
void PlacedLift(c_Object& o) {
    o.UndoSave(2012);
    ++o.PlacedGestureSteps;
    // Hiding the hover mark forgets the placement it marked.
    const int16_t marked = o.NearObject;
    tme::DrawObjectNear(o, 0);
    o.NearObject = marked;
    if ((CfgBehavior & 0x800) == 0)
        o.NearObject = ObjectStackMove(o.NearObject, o.CharmPlacements, o.CharmPlaceCount, 0);
    const CharmPlace* p = PlacedAt(o, o.NearObject);
    if (!p) return;
    o.EditObject = p->Slot;
    ObjectSlot* rec = PlacedLiveSlot(o.EditObject);
    if (!rec) {
        o.EditObject = 0;
        return;
    }
    rec->PosX = p->X;
    rec->PosY = p->Y;
    rec->Obj->ColorRemoveUnusedChild();
    o.ClassSetData(0, 0);
    PlacedDraw(o, 0);
    tme::ObjectSetBoxVisible(o, -1);
    tme::Redraw(o, 0, 0);
    o.EditGrab[0] = 0.0f;
}

// Puts the floating object down where it stands.
void PlacedPutDown(c_Object& o) {
    o.UndoSave(2011);
    ++o.PlacedGestureSteps;
    if (c_Object* f = c_Object::ObjectAtSlot(o.EditObject); f && f != &o) f->ClassResetToolbar();
    tme::ObjectDisplay(o, 0);
    o.NearObject = 0;
    o.EditGrab[0] = 0.0f;
    o.EditObject = 0;
    PlacedCursor(o, 2005);
    tme::Redraw(o, 0, 0);
}

// The waiting item of the placing tool of the object's window, or none.
ObjectSlot* PlacedWaitingItem(const c_Object& o, int16_t tool, int16_t* slotOut = nullptr) {
    if (tool < 9 || tool > 12 || o.OwnerWindow < 1 || o.OwnerWindow > 64) return nullptr;
    const int16_t slot = InsertObjectTables[static_cast<size_t>(tool - 9)][static_cast<size_t>(o.OwnerWindow)];
    if (slotOut) *slotOut = slot;
    return PlacedLiveSlot(slot);
}

// While an object floats, its placement stays the one the press and the
// commands work on: the redraws take the hover marks away, and with them
// NearObject.
struct PlacedKeep {
    c_Object& O;
    ~PlacedKeep() {
        if (O.EditObject == 0) return;
        for (int32_t k = 1; k <= O.CharmPlaceCount && static_cast<size_t>(k) < O.CharmPlacements.size(); ++k)
            if (O.CharmPlacements[static_cast<size_t>(k)].Slot == O.EditObject) {
                O.NearObject = static_cast<int16_t>(k);
                return;
            }
    }
};

int16_t PlacedWindowTool(const c_Object& o) {
    const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
    return w ? w->Tool : int16_t(0);
}

} // namespace

void PlacedGestureEnd(c_Object& o) {
    const int16_t steps = o.PlacedGestureSteps;
    o.PlacedGestureSteps = 0;
    if (steps > 1) o.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, steps);
}

// ---------------------------------------------------------------------------
// Removing the floating object from the placements

void c_Object::ClassRemoveCharm() {
    tme::ObjectDisplay(*this, 0);
    NearObject = 0;
    EditGrab[0] = 0.0f;
    std::vector<CharmPlace> kept{CharmPlace{}};
    for (int32_t i = 1; i <= CharmPlaceCount && static_cast<size_t>(i) < CharmPlacements.size(); ++i)
        if (CharmPlacements[static_cast<size_t>(i)].Slot != EditObject) kept.push_back(CharmPlacements[static_cast<size_t>(i)]);
    CharmPlaceCount = static_cast<int32_t>(kept.size()) - 1;
    CharmPlacements = std::move(kept);
    EditObject = 0;
    ClassSetData(0, 0);
    CtlCursorSet(ViewPicture[0].data(), 2005, 0);
}

void PlacedObjectSelect(c_Object& o, int16_t placement) {
    if (o.EditObject != 0 || !PlacedAt(o, placement)) return;
    PlacedKeep keep{o};
    o.NearObject = placement;
    PlacedLift(o);
}

// ---------------------------------------------------------------------------
// The press on a placed object

void PlacedObjectPress(c_Object& o, int16_t button, float x, float y, int16_t shift) {
    PlacedKeep keep{o};
    if (o.GestureTaken == 2) return;
    const bool first = o.GestureTaken == 0;
    o.GestureTaken = 1;
    CharmPlace* place = PlacedAt(o, o.NearObject);
    ObjectSlot* placed = place ? PlacedLiveSlot(place->Slot) : nullptr;
    if (!placed) {
        o.NearObject = 0;
        return;
    }
    // 1. A locked object is not lifted; its right press offers the unlock.
    if (PlacedLocked(*placed) && o.EditObject != place->Slot) {
        if (button == 2 && first) {
            o.LastMouse = {x, y};
            o.GestureTaken = 2;
            PlacedGestureEnd(o);
            if (const std::shared_ptr<c_Sparkle> s = WindowSparkle(o.OwnerWindow)) s->ClassPause(0);
            ToolPopupShow("m_ObjUnlckOp");
        }
        return;
    }
    // 2. Lifted by the first press when none floats.
    if (o.EditObject == 0) {
        if (!first) return;
        PlacedLift(o);
        if (o.EditObject == 0) return;
    }
    ObjectSlot* rec = PlacedLiveSlot(o.EditObject);
    if (!rec) return;
    const ToolPointer p = ToolPointerOf(o, x, y);

    if (button == 2) {
        // 4. The menu of the floating object; a press on another placed
        // object lifts that one first.
        if (!first) return;
        o.GestureTaken = 2;
        const int32_t found = o.ObjectTipText(static_cast<int16_t>(p.Column), static_cast<int16_t>(p.Row), p.Fx, p.Fy, -1);
        if (found > 0 && found != o.NearObject) {
            PlacedPutDown(o);
            o.NearObject = static_cast<int16_t>(found);
            o.GestureTaken = 0;
            PlacedObjectPress(o, 1, x, y, 0);
            o.GestureTaken = 2;
            o.EditGrab[0] = 0.0f;
            rec = PlacedLiveSlot(o.EditObject);
            if (!rec) return;
        }
        // The menu's commands are steps of their own.
        PlacedGestureEnd(o);
        if (rec->FloatKind == 0) {
            o.ContextMenuShow(2);
        } else if (rec->FloatKind == 1) {
            o.MenuClick(166, std::string(), 0, 0.0f, 0.0f);
            o.ContextMenuShow(3);
        }
        return;
    }
    if (button != 1) return;

    // 3.1 The handles answer the press itself, once.
    static constexpr int16_t kHandleCommand[7] = {0, 105, 104, 106, 107, 108, 109};
    for (int16_t kind = 1; kind <= 6 && first; ++kind) {
        if (!tme::ObjectHitTest(o, p.Fx, p.Fy, o.EditObject, kind)) continue;
        // The handle on the bottom edge (right edge for the side middles).
        const bool side = FloatingHandleSide(kind, p.Fx, p.Fy, rec->PosX, rec->PosY, rec->SizeW, rec->SizeH);
        o.GestureTaken = 2;
        o.MenuClick(kHandleCommand[kind], std::string(), 0, 0.0f, 0.0f);
        ++o.PlacedGestureSteps;
        PlacedGestureEnd(o);
        FloatingPointerToHandle(o, kind, side, rec->Obj->ClassSize(1), rec->Obj->ClassSize(2));
        return;
    }

    if (o.EditGrab[0] == 0.0f) {
        const bool inside = p.Column >= rec->PosX && p.Column <= int32_t(rec->PosX) + rec->SizeW - 1 &&
                            p.Row >= rec->PosY && p.Row <= int32_t(rec->PosY) + rec->SizeH - 1;
        if (inside) {
            // 3.2.1 The start of a drag: the cell the object is held by (its
            // centre, never 0).
            o.EditGrab = {static_cast<float>(p.Column) + 0.5f, static_cast<float>(p.Row) + 0.5f};
            return;
        }
        // 3.2.2 A press beside it puts it down and may lift another.
        int32_t found = o.ObjectTipText(static_cast<int16_t>(p.Column), static_cast<int16_t>(p.Row), p.Fx, p.Fy, -1);
        if (found == o.NearObject) found = 0;
        PlacedPutDown(o);
        if (found > 0) {
            o.ObjectNearSet(static_cast<int16_t>(found));
            o.GestureTaken = 0;
            PlacedObjectPress(o, button, x, y, shift);
            return;
        }
        // The rest of the gesture starts no rubber band.
        o.GestureTaken = 2;
        return;
    }

    // 3.3 A drag step: the object follows the pointer by whole cells, so
    // that the cell under the pointer stays the one it was over at the last
    // step (five cells a cell with Shift and Ctrl), however far the pointer
    // went between two events; the next step continues from the pointer.
    int32_t sx = p.Column - static_cast<int32_t>(std::floor(o.EditGrab[0]));
    int32_t sy = p.Row - static_cast<int32_t>(std::floor(o.EditGrab[1]));
    if (sx == 0 && sy == 0) return;
    o.EditGrab = {static_cast<float>(p.Column) + 0.5f, static_cast<float>(p.Row) + 0.5f};
    // A run of drag steps is given back as one.
    if (o.UndoLastCode != 2013) ++o.PlacedGestureSteps;
    o.UndoSave(2013);
    if (rec->FloatKind == 1 && shift == 2) {
        // Ctrl-drag of a charm: the origin bits turn, the charm grows
        // right or down (a move left or up keeps its place).
        c_Object& charm = *rec->Obj;
        // One step of growth a move, whatever its length.
        sx = sx > 0 ? 1 : (sx < 0 ? -1 : 0);
        sy = sy > 0 ? 1 : (sy < 0 ? -1 : 0);
        uint8_t origin = charm.ClassOrigin();
        if (sx != 0) {
            origin = static_cast<uint8_t>(origin ^ 1);
            if (sx < 0) sx = 0;
        }
        if (sy != 0) {
            origin = static_cast<uint8_t>(origin ^ 2);
            if (sy < 0) sy = 0;
        }
        charm.ClassOrigin(origin);
        charm.CheckSizeVSCounts(o.Width, o.Height, o.FabricX, o.FabricY, -1);
        o.ClassSetData(0, 0);
        rec->SizeW = charm.ClassSize(1);
        rec->SizeH = charm.ClassSize(2);
        place = PlacedAt(o, o.NearObject);
        if (place) {
            place->Width = rec->SizeW;
            place->Height = rec->SizeH;
        }
    } else if (shift == 3) {
        sx *= 5;
        sy *= 5;
    }
    const auto move = [](int32_t at, int32_t by, int32_t size, int32_t limit) {
        if (at + by < 1) return int32_t(1);
        if (at + by + size - 1 > limit) return std::max<int32_t>(1, limit - size + 1);
        return at + by;
    };
    rec->PosX = static_cast<int16_t>(move(rec->PosX, sx, rec->SizeW, o.Width));
    rec->PosY = static_cast<int16_t>(move(rec->PosY, sy, rec->SizeH, o.Height));
    place = PlacedAt(o, o.NearObject);
    if (place) {
        place->X = rec->PosX;
        place->Y = rec->PosY;
    }
    PlacedDraw(o, 8);
}

int16_t PlacedObjectHover(c_Object& o, float x, float y) {
    const ToolPointer p = ToolPointerOf(o, x, y);
    const int32_t found = o.ObjectTipText(static_cast<int16_t>(p.Column), static_cast<int16_t>(p.Row), p.Fx, p.Fy, -1);
    const int16_t hot = static_cast<int16_t>(found);
    if (hot != o.NearObject || hot != o.NearObjectShown) o.ObjectNearSet(hot);
    if (hot == 0) return 0;
    const CharmPlace* place = PlacedAt(o, hot);
    const ObjectSlot* rec = place ? PlacedLiveSlot(place->Slot) : nullptr;
    return rec && PlacedLocked(*rec) ? int16_t(2029) : int16_t(2002);
}

// ---------------------------------------------------------------------------
// The placing tools

CellPos PlacingCell(int32_t column, int32_t row, int32_t w, int32_t h, int32_t width, int32_t height) {
    // At most the high limit, then at least the low one (an item larger
    // than the pattern goes to 1).
    const auto clamp = [](int32_t v, int32_t low, int32_t high) { return std::max(low, std::min(v, high)); };
    return CellPos{static_cast<int16_t>(clamp(column - w / 2, 1, width - w + 1)),
                   static_cast<int16_t>(clamp(row - h / 2, 1, height - h + 1))};
}

void PlacingHover(c_Object& o, float x, float y, int16_t /*shift*/) {
    const int16_t tool = PlacedWindowTool(o);
    CtlSetFocus(o.ViewPicture[0].data());
    int16_t slot = 0;
    ObjectSlot* rec = PlacedWaitingItem(o, tool, &slot);
    if (!rec) {
        // Nothing picked in the panel yet.
        PlacedCursor(o, 2003);
        return;
    }
    o.ClassLoadObjectCells(slot);
    if (o.GrowDeclined != 0) {
        PlacedCursor(o, 2003);
        return;
    }
    rec = PlacedLiveSlot(slot);
    if (!rec) return;
    const ToolPointer p = ToolPointerOf(o, x, y);
    const CellPos at = PlacingCell(p.Column, p.Row, rec->SizeW, rec->SizeH, o.Width, o.Height);
    if (rec->PosX != at.X || rec->PosY != at.Y) {
        rec->PosX = at.X;
        rec->PosY = at.Y;
        tme::DrawObject(o, slot, 8, false);
        tme::ObjectDisplay(o, -2);
    } else if (QWidget* box = o.ObjectBox[0].data(); box && !box->isVisible()) {
        // Back over the canvas after leaving it: shown where it was.
        tme::DrawObject(o, slot, 8, false);
        tme::ObjectDisplay(o, -2);
    }
    if (tool != 11) {
        PlacedCursor(o, 2002);
    } else if (rec->Obj) {
        PlacedCursor(o, rec->Obj->ClassIsChaEditable(4, 0, 0) != 0 ? int16_t(2002) : int16_t(2001));
    }
}

void PlacingPress(c_Object& o, int16_t button, float x, float y, int16_t /*shift*/) {
    if (o.GrowDeclined != 0) return;
    const int16_t tool = PlacedWindowTool(o);
    if (button == 1) {
        if (o.ToolAnchor[0] != 0) return;   // fixed for this gesture already
        const ObjectSlot* rec = PlacedWaitingItem(o, tool);
        if (!rec) return;
        const ToolPointer p = ToolPointerOf(o, x, y);
        const CellPos at = PlacingCell(p.Column, p.Row, rec->SizeW, rec->SizeH, o.Width, o.Height);
        o.ToolAnchor = {at.X, at.Y};
        return;
    }
    if (button != 2 || o.GestureTaken == 2) return;
    o.GestureTaken = 2;   // one menu per press, not one per move of it
    if (tool == 11) {
        const ObjectSlot* rec = PlacedWaitingItem(o, tool);
        if (!rec || !rec->Obj || rec->Obj->ClassIsChaEditable(4, 0, 0) == 0) return;
    }
    if (const std::shared_ptr<c_Sparkle> s = WindowSparkle(o.OwnerWindow)) s->ClassPause(0);
    static const char* const kMenus[4] = {"m_SpecialtyOp", "m_LibraryOp", "m_LibChaOp", "m_TextOp"};
    if (tool == 11) o.PopupIni(4, -1);
    if (tool >= 9 && tool <= 12) ToolPopupShow(kMenus[tool - 9]);
}

void InsertRelease(c_Object& o, int16_t /*button*/, float /*x*/, float /*y*/, int16_t /*shift*/) {
    o.GestureTaken = 0;
    if (o.ToolAnchor[0] == 0 || o.GrowDeclined != 0) return;
    const int16_t tool = PlacedWindowTool(o);
    const std::array<int16_t, 2> at = o.ToolAnchor;
    o.ToolAnchor[0] = 0;
    if (tool < 9 || tool > 12 || !PlacedWaitingItem(o, tool)) return;
    SoundPlay(3, 0, false);
    ObjectInsert(o, static_cast<int16_t>(tool - 8), at[0], at[1]);
    // A legend is placed once: its placing ends with it, as Escape ends it,
    // and nothing is left waiting that a later re-selection of the charm
    // tool could make again.
    if (WindowSlot* w = WindowIfUsed(o.OwnerWindow); w && tool == 11 && w->PickOnce > 0) {
        int16_t& waiting = InsertObjectTables[2][static_cast<size_t>(o.OwnerWindow)];
        tme::ObjectDisplay(o, 0);
        if (PlacedLiveSlot(waiting)) ObjectFree(waiting, true);
        waiting = 0;
        o.ClassSetData(0, 0);
        w->PickOnce = 0;
        w->Tool = 0;
        WindowFlagsSet(o.OwnerWindow, 0x2000000, false);
    }
    tme::Redraw(o, 0, 0);
}

// ---------------------------------------------------------------------------
// The commands of the floating placed object

void PlacedObjectCommand(c_Object& o, int16_t id, const std::string& /*text*/, int16_t value, float, float) {
    PlacedKeep keep{o};
    if (id == 124) {
        // Lock and unlock: the object under the pointer need not float.
        CharmPlace* place = PlacedAt(o, o.NearObject);
        if (!place) return;
        ObjectSlot* locked = PlacedLiveSlot(place->Slot);
        if (!locked) return;
        o.UndoSave(7);
        locked->FloatState = static_cast<uint8_t>(locked->FloatState ^ 1);
        if (value == 0) {
            o.LeaveAnySelected(0);
        } else if (value == 2) {
            // Unlocked and lifted: one undo step.
            o.GestureTaken = 0;
            o.PlacedGestureSteps = 1;
            o.MouseDown(1, o.LastMouse[0], o.LastMouse[1], 0);
            PlacedGestureEnd(o);
            o.GestureTaken = 0;
            o.EditGrab[0] = 0.0f;
        }
        return;
    }
    ObjectSlot* rec = PlacedLiveSlot(o.EditObject);
    if (!rec) return;   // the other commands need a floating object
    c_Object& floating = *rec->Obj;
    CharmPlace* place = PlacedAt(o, o.NearObject);
    switch (id) {
    case 100:
    case 101:
        if (PlacedLiveSlot(ClipboardSlot)) ObjectFree(ClipboardSlot, true);
        ClipboardSlot = ObjectDuplicate(o.EditObject, 0, -1, "{C}" + rec->Name);
        o.ClassSetData(0, 0);
        if (id == 101) return;
        SoundPlay(4, 0, false);
        o.UndoSave(2002);
        ObjectSetLink(o.EditObject, -1);
        o.ClassRemoveCharm();
        return;
    case 102:
        SoundPlay(4, 0, false);
        o.UndoSave(2002);
        ObjectSetLink(o.EditObject, -1);
        o.ClassRemoveCharm();
        if (DetailWindowsExist(o)) tme::Redraw(o, 0, 0);
        return;
    case 121: {
        // Its stitches join the pattern's; one undo step takes both back.
        const int32_t before = o.UndoEntryCount;
        ObjectTransfer(o.EditObject, o.ObjectId, true, -1);
        const int32_t merged = o.UndoEntryCount - before;
        o.UndoSave(2002);
        ObjectSetLink(o.EditObject, -1);
        o.ClassRemoveCharm();
        if (merged > 0) o.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
        tme::Redraw(o, 0, 0);
        return;
    }
    case 104:
    case 105:
    case 106:
    case 107:
    case 108:
    case 109: {
        FloatingTurnFlip(o, floating, o.EditObject, static_cast<int16_t>(id - 104), kPlacedTurnCodes, o.NearObject,
                         place);
        rec->SizeW = floating.ClassSize(1);
        rec->SizeH = floating.ClassSize(2);
        o.ClassSetData(0, 0);
        PlacedDraw(o, 0);
        return;
    }
    case 110:
    case 111:
    case 112: {
        o.UndoSave(2013);
        tme::ObjectDisplay(o, 0);
        if (id != 111) rec->PosX = static_cast<int16_t>(std::max(0, (o.Width - rec->SizeW) / 2) + 1);
        if (id != 110) rec->PosY = static_cast<int16_t>(std::max(0, (o.Height - rec->SizeH) / 2) + 1);
        if (place) {
            place->X = rec->PosX;
            place->Y = rec->PosY;
        }
        if (!tme::ObjectIsInView(o, o.EditObject)) {
            if (WindowSlot* w = WindowIfUsed(o.OwnerWindow)) {
                o.UndoSave(3998);
                if (id != 111) w->ViewScroll[0] = static_cast<int16_t>(o.Width / 2);
                if (id != 110) w->ViewScroll[1] = static_cast<int16_t>(o.Height / 2);
                ChangeGrid(o, 0);
                // Closes the scroll, so that a later scroll or move is a
                // step of its own.
                o.UndoSave(0);
            }
        }
        PlacedDraw(o, 0);
        tme::ObjectSetBoxVisible(o, -1);
        if (QWidget* box = o.ObjectBox[0].data()) CursorToControl(box, -1.0f, -1.0f);
        return;
    }
    case 114: {
        const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
        const int16_t pen = w ? w->CurPen : int16_t(0);
        if (pen < 1 || pen > o.PenCount) return;
        o.UndoSave(23);
        PenTransfer = o.Pens.at(static_cast<size_t>(pen));
        floating.ClassXFerPalEnt(2);
        o.ClassSetData(0, 0);
        PlacedDraw(o, 0);
        return;
    }
    case 123: o.ObjectClone(); return;
    case 150: {
        // A refused repeat leaves no step behind.
        UndoMark mark = UndoMarkTake(o);
        o.UndoSave(22);
        bool repeated = false;
        try {
            repeated = floating.ObjectRepeat(DialogInts[0], DialogInts[2], DialogInts[1], DialogInts[3], DialogInts[4]);
        } catch (...) {
            UndoBackToMark(o, mark);
            throw;
        }
        if (!repeated) {
            UndoBackToMark(o, mark);
            return;
        }
        rec->SizeW = floating.ClassSize(1);
        rec->SizeH = floating.ClassSize(2);
        if (place) {
            place->Width = rec->SizeW;
            place->Height = rec->SizeH;
        }
        o.ClassSetData(0, 0);
        PlacedDraw(o, 0);
        return;
    }
    case 170:
    case 171:
    case 172:
        o.UndoSave(906, o.EditObject);
        rec->Layer = static_cast<uint8_t>(id - 170);
        return;
    case 700:
    case 701:
    case 702:
    case 703:
        if (o.NearObject < 1) return;
        o.NearObject = ObjectStackMove(o.NearObject, o.CharmPlacements, o.CharmPlaceCount, static_cast<int16_t>(id - 700));
        return;
    default: return;
    }
}

// ---------------------------------------------------------------------------
// The appearance commands of a floating charm

namespace {

// The numeric value at the start of a text ("12-heart" gives 12).
int16_t PlacedLeadingNumber(const std::string& s) {
    const long v = std::strtol(s.c_str(), nullptr, 10);
    return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767));
}

} // namespace

void CharmCommand(c_Object& o, int16_t id, const std::string& text, int16_t value, float x, float y) {
    PlacedKeep keep{o};
    if (id == 183) {
        CharmPermanentSizeCommand(o);
        return;
    }
    ObjectSlot* rec = PlacedLiveSlot(o.EditObject);
    if (!rec) return;   // the commands need a floating charm
    c_Object& charm = *rec->Obj;
    const int16_t f = o.EditObject;
    const auto edit = [&](int16_t code, const std::string& t, uint8_t v, int16_t number = 0, float a = 0.0f,
                          float b = 0.0f, int32_t colour = 0) { charm.ClassEditCharm(code, t, v, number, a, b, colour); };
    const auto undo = [&](int16_t code) { o.UndoSave(code, f); };
    switch (id) {
    case 166: {
        if (o.ClassIsSel() <= 1) return;
        PictureBox* box = BoxOf(o.ObjectBox[0]);
        PictureBox* bar = BoxOf(o.ObjectToolbar[0]);
        if (box && bar) DrawObjectToolbar(charm, *box, *bar, value);
        return;
    }
    case 189: {
        std::string address;
        charm.ClassGetCharmText(2, address);
        o.ClassSetData(0, 0);
        if (!address.empty()) WebPageOpen(address);
        return;
    }
    case 131: undo(901); edit(1, std::string(), 0); break;
    case 132: undo(902); edit(2, std::string(), 0); break;
    case 138: undo(908); edit(12, text, 0); break;
    case 140:
    case 141:
    case 142:
    case 143:
    case 144:
    case 145:
        undo(903);
        edit(5, std::string(), static_cast<uint8_t>((id - 140) * 8));
        edit(7, text, 0);
        break;
    case 165: {
        const int16_t mask = value >= 1 && static_cast<size_t>(value) < ShapeList.size()
                                 ? PlacedLeadingNumber(ShapeList[static_cast<size_t>(value)].Name)
                                 : int16_t(0);
        undo(903);
        edit(5, std::string(), 48, mask);
        edit(7, text, 0);
        break;
    }
    case 146:
    case 147:
    case 148:
    case 149: undo(904); edit(6, std::string(), static_cast<uint8_t>(id - 146)); break;
    case 280:
    case 281:
    case 282:
    case 283: undo(904); edit(6, std::string(), static_cast<uint8_t>(id - 276)); break;
    case 151:
    case 152:
    case 153:
    case 154:
    case 155:
    case 156:
    case 157:
    case 158:
        if (value == 0) undo(905);
        edit(8, std::string(), static_cast<uint8_t>((id - 151) * 16));
        break;
    case 159:
        // A non-zero value (the live changes of the gradient dialog after
        // its first) changes the gradient without new undo records.
        if (value == 0) undo(905);
        edit(8, std::string(), 128);
        if (value == 0) undo(911);
        for (int16_t k = 0; k <= 3; ++k)
            edit(static_cast<int16_t>(14 + k), std::string(), 0, 0, 0.0f, 0.0f, DialogValues[static_cast<size_t>(k)]);
        edit(18, std::string(), static_cast<uint8_t>(std::clamp<int32_t>(DialogValues[4], 0, 31) * 8));
        // The colour and its gradient are one undo step.
        if (value == 0) o.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
        break;
    case 167: undo(912); edit(20, std::string(), static_cast<uint8_t>(value)); break;
    case 168: undo(913); edit(21, std::string(), static_cast<uint8_t>(value)); break;
    case 180:
    case 181: {
        const float zoomStep = ClassGetZoomPic(charm, 2);
        if (id == 180 ? !(zoomStep < 19.0f) : !(zoomStep > 0.0f)) return;
        undo(908);
        edit(9, std::string(), 0, id == 180 ? int16_t(-1) : int16_t(0));
        break;
    }
    case 182:
        if (!(ClassGetZoomPic(charm, 2) > 0.0f)) return;
        undo(908);
        edit(10, std::string(), 0, 0, x, y);
        break;
    case 185:
    case 186:
    case 187:
    case 188: undo(909); edit(19, std::string(), static_cast<uint8_t>((id - 185) * 64)); break;
    case 190:
    case 191:
    case 192:
    case 193:
    case 194:
    case 195:
    case 196:
    case 197: undo(910); edit(13, std::string(), static_cast<uint8_t>(id - 190)); break;
    case 270: undo(914); edit(22, std::string(), static_cast<uint8_t>(value)); break;
    default:
        if (id >= 250 && id <= 269) {
            undo(908);
            edit(11, std::string(), 0, static_cast<int16_t>(id - 250));
            break;
        }
        return;
    }
    o.ClassSetData(0, 0);
    PlacedDraw(o, 8);
}

// ---------------------------------------------------------------------------

void PlacedObjectToolsInstall() {
    c_Object::EditorLinks& e = c_Object::Editor;
    e.PlacedObjectPress = PlacedObjectPress;
    e.PlacingPress = PlacingPress;
    e.InsertRelease = InsertRelease;
    e.PlacingHover = PlacingHover;
    e.Commands[3] = PlacedObjectCommand;
    e.Commands[4] = CharmCommand;
}

} // namespace tme
