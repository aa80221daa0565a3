// The selection tool: the rubber band that snaps to grid lines, the floating
// area it lifts out of the pattern (dragged in whole cells, turned and
// flipped by its handles, laid back by a press beside it) and the commands
// of the floating area.
#include "editor/b_EditorTools.h"
#include "editor/b_FloatingTurn.h"
#include "editor/b_PlacedObjects.h"

#include <algorithm>
#include <cmath>

#include <QCursor>

#include "core/UI_Input.h"
#include "editor/b_PatternWindow.h"
#include "editor/b_RegionCommands.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_ToolTip.h"
#include "core/c_Paths.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_PatternLibrary.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_FloatingObjects.h"
#include "render/b_ObjectDrawing.h"
#include "render/b_Redraw.h"
#include "render/b_ViewContext.h"
#include "render/b_XorFrame.h"
#include "render/b_Zoom.h"

namespace tme {

namespace {

// The object-table record of the floating area, or none.
ObjectSlot* SelAreaRecord(const c_Object& o) {
    if (o.SelObject < 1 || !ObjectTable.Allocated() || o.SelObject > ObjectTableCount) return nullptr;
    ObjectSlot& r = ObjectTable[o.SelObject];
    return r.Obj ? &r : nullptr;
}

// Draws (or, drawn again, takes back) the band between two absolute grid
// corners in the view v.
void SelBandToggle(c_Object& o, const std::array<int16_t, 4>& corners, const c_Object::PreviewView& v) {
    PictureBox* canvas = BoxOf(o.ViewPicture[0]);
    if (!canvas) return;
    const auto rel = [](int16_t c, float origin) {
        return Narrow16(static_cast<int64_t>(c) - static_cast<int64_t>(origin));
    };
    XorFrameDraw(*canvas, rel(corners[0], v.OriginX), rel(corners[1], v.OriginY), rel(corners[2], v.OriginX),
                 rel(corners[3], v.OriginY), v.CellW, v.CellH, -1);
    canvas->Refresh();
}

c_Object::PreviewView SelViewNow(const c_Object& o) {
    c_Object::PreviewView v;
    if (const WindowSlot* w = WindowIfUsed(o.OwnerWindow)) {
        v.OriginX = static_cast<float>(w->ViewFirst[0]);
        v.OriginY = static_cast<float>(w->ViewFirst[1]);
    }
    v.CellW = o.ZoomX[0];
    v.CellH = o.ZoomY[0];
    return v;
}

// The grid corner a pointer in a cell takes: the cell's left (top) edge in
// its left (upper) half, its right (bottom) edge in the other half; kept
// on the pattern (1 .. size + 1).
int16_t SelCorner(int32_t cell, int16_t half, int16_t size) {
    return static_cast<int16_t>(std::clamp<int32_t>(cell + half, 1, int32_t(size) + 1));
}

// Lays the floating area back into the pattern (one undo entry) and ends the
// floating state.
void SelAreaDrop(c_Object& o) {
    o.LeaveAnySelected(0);
    tme::Redraw(o, 0, 0);
}

// Ends the floating area without laying it back (cut, clear, made object).
void SelAreaForget(c_Object& o) {
    if (o.SelObject > 0) ObjectSetLink(o.SelObject, -1);
    tme::ObjectDisplay(o, 0);
    o.ToolPoints[0] = 0;
    o.SelRect[0] = 0;
    o.SelGrab[0] = 0.0f;
    o.SelObject = 0;
    CtlCursorSet(o.ViewPicture[0].data(), 2005, 0);
}

void SelAreaDraw(c_Object& o) {
    tme::DrawObject(o, o.SelObject, 0, false);
    tme::ObjectSetBoxVisible(o, -1);
}

// The island preview ends: its marks are emptied and its frame and size
// tooltip leave the canvas.
void SelIslandEnd(c_Object& o) {
    IslandShown = false;
    CellSelMask.Clear();
    SelMask.Clear();
    o.AreaShowSizeTip(0, 0);
}

// The size tooltip of a selected object of w x h cells: "Size: 12x8
// stitches", empty while the settings turn the object tips off.
std::string SelSizeTipText(int32_t w, int32_t h) {
    if ((CfgDispObOl & 32) != 0) return std::string();
    return LangText(0x400F) + ": " + LangText(0x500E, std::to_string(w) + "x" + std::to_string(h));
}

} // namespace

ToolPointer ToolPointerOf(const c_Object& o, float x, float y) {
    const c_Object::PointerCells at = o.PointerCellsOf(x, y);
    ToolPointer p;
    p.Fx = at.Fx;
    p.Fy = at.Fy;
    p.Column = at.Column;
    p.Row = at.Row;
    p.Quarter = static_cast<int16_t>(at.HalfX + 2 * at.HalfY);
    p.Code = static_cast<int16_t>(at.ThirdX + 3 * at.ThirdY);
    return p;
}

void SelectionBandErase(c_Object& o) {
    if (o.BandShown[0] == 0) return;
    SelBandToggle(o, o.BandShown, o.BandView);
    o.BandShown = {};
}

void SelectionBandShow(c_Object& o, const std::array<int16_t, 4>& corners) {
    SelectionBandErase(o);
    o.BandView = SelViewNow(o);
    SelBandToggle(o, corners, o.BandView);
    o.BandShown = corners;
}

// ---------------------------------------------------------------------------
// The rubber band

void SelectionBandPress(c_Object& o, int16_t button, float x, float y, int16_t /*shift*/) {
    if (button != 1 || o.GestureTaken == 2) return;
    const ToolPointer p = ToolPointerOf(o, x, y);
    if (o.ToolPoints[0] == 0) {
        // The first press: the corner where the band starts; nothing drawn.
        SelectionBandErase(o);
        o.ToolPoints[0] = static_cast<int16_t>(std::max<int32_t>(p.Column, 1));
        o.ToolPoints[1] = static_cast<int16_t>(std::max<int32_t>(p.Row, 1));
        o.ToolPoints[2] = p.Quarter;
        return;
    }
    // Placing or deleting a detail window draws no band.
    if (SelItemMode == 51 || SelItemMode == 52) return;
    const std::array<int16_t, 4> corners{
        SelCorner(o.ToolPoints[0], static_cast<int16_t>(o.ToolPoints[2] % 2), o.Width),
        SelCorner(o.ToolPoints[1], static_cast<int16_t>(o.ToolPoints[2] / 2), o.Height),
        SelCorner(p.Column, static_cast<int16_t>(p.Quarter % 2), o.Width),
        SelCorner(p.Row, static_cast<int16_t>(p.Quarter / 2), o.Height)};
    if (corners == o.BandShown) return;
    SelectionBandShow(o, corners);
}

// ---------------------------------------------------------------------------
// The floating area

void SelectionFloatingPress(c_Object& o, int16_t button, float x, float y, int16_t shift) {
    if (o.GestureTaken == 2) return;
    // The handles answer the press itself, not the moves of a drag.
    const bool first = o.GestureTaken == 0;
    o.GestureTaken = 1;
    ObjectSlot* rec = SelAreaRecord(o);
    if (!rec) {
        // A floating state whose object is gone: nothing left to lay back.
        o.SelRect[0] = 0;
        o.SelObject = 0;
        return;
    }
    const ToolPointer p = ToolPointerOf(o, x, y);
    const bool inside = p.Column >= rec->PosX && p.Column <= int32_t(rec->PosX) + rec->SizeW - 1 &&
                        p.Row >= rec->PosY && p.Row <= int32_t(rec->PosY) + rec->SizeH - 1;
    if (button == 2) {
        if (inside) o.ContextMenuShow(1);
        return;
    }
    if (button != 1) return;

    // The handles: turn (corners), flip (edge middles), the two symmetries
    // (inside the upper corners). One command per press.
    static constexpr int16_t kHandleCommand[7] = {0, 11, 10, 12, 13, 14, 15};
    for (int16_t kind = 1; kind <= 6 && first; ++kind) {
        if (!tme::ObjectHitTest(o, p.Fx, p.Fy, o.SelObject, kind)) continue;
        const bool side = FloatingHandleSide(kind, p.Fx, p.Fy, rec->PosX, rec->PosY, rec->SizeW, rec->SizeH);
        o.GestureTaken = 2;
        o.MenuClick(kHandleCommand[kind], std::string(), 0, 0.0f, 0.0f);
        // The pointer stays on the same handle of the changed area.
        if (const ObjectSlot* now = SelAreaRecord(o))
            FloatingPointerToHandle(o, kind, side, now->Obj->ClassSize(1), now->Obj->ClassSize(2));
        return;
    }

    if (o.SelGrab[0] == 0.0f) {
        if (inside) {
            // The cell the drag holds the area by (its centre, never 0).
            o.SelGrab = {static_cast<float>(p.Column) + 0.5f, static_cast<float>(p.Row) + 0.5f};
            return;
        }
        // A press beside the area lays it back; the rest of the gesture
        // starts no band.
        o.GestureTaken = 2;
        SelAreaDrop(o);
        return;
    }

    // A drag step: the area follows the pointer by whole cells, so that the
    // cell under the pointer stays the one it was over at the last step
    // (five cells a cell with Shift and Ctrl), however far the pointer went
    // between two events. The step then continues from the pointer.
    const int32_t sx0 = p.Column - static_cast<int32_t>(std::floor(o.SelGrab[0]));
    const int32_t sy0 = p.Row - static_cast<int32_t>(std::floor(o.SelGrab[1]));
    if (sx0 == 0 && sy0 == 0) return;
    const int32_t factor = shift == 3 ? 5 : 1;
    const auto place = [](int32_t at, int32_t by, int32_t size, int32_t limit) {
        if (at + by < 1) return int32_t(1);
        if (at + by + size - 1 > limit) return std::max<int32_t>(1, limit - size + 1);
        return at + by;
    };
    const int16_t nx = static_cast<int16_t>(place(rec->PosX, factor * sx0, rec->SizeW, o.Width));
    const int16_t ny = static_cast<int16_t>(place(rec->PosY, factor * sy0, rec->SizeH, o.Height));
    o.SelGrab = {static_cast<float>(p.Column) + 0.5f, static_cast<float>(p.Row) + 0.5f};
    if (nx == rec->PosX && ny == rec->PosY) return;
    o.UndoSave(1013);
    rec->PosX = nx;
    rec->PosY = ny;
    o.SelRect[1] = nx;
    o.SelRect[2] = ny;
    o.SelRect[3] = static_cast<int16_t>(nx + rec->SizeW);
    o.SelRect[4] = static_cast<int16_t>(ny + rec->SizeH);
    tme::DrawObject(o, o.SelObject, 8, false);
}

// ---------------------------------------------------------------------------
// The release

namespace {

// The island shown by the hover becomes the floating area: the cells,
// stitches, knots and beads it marks are lifted out of the pattern in one
// undo step, and the island detection asked for from the menu ends.
void SelIslandCapture(c_Object& o) {
    o.LeaveAnySelected(0);
    const std::array<int16_t, 4>& e = c_Object::AreaExtent;   // first, last column; first, last row
    const std::array<int32_t, 4> rect{e[0], e[2], e[1], e[3]};
    if (rect[0] < 1 || rect[1] < 1 || rect[2] < rect[0] || rect[3] < rect[1] || rect[2] > o.Width ||
        rect[3] > o.Height) {
        SelIslandEnd(o);
        return;
    }
    const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
    const uint8_t filter = w ? w->SelExclude : uint8_t(0);
    o.UndoSave(1012);
    o.SelObject = ObjectCreateArea(o.OwnerWindow, o.ObjectId, rect, static_cast<uint8_t>(filter | 64), "{S}");
    if (c_Object* area = c_Object::ObjectAtSlot(o.SelObject)) area->ColorRemoveUnusedChild();
    o.ClassSetData(0, 0);
    // The lift and the clearing are one undo step.
    o.AreaClear(rect, -1, -1, 1, -1);
    SelAreaDraw(o);
    o.SelRect = {-1, Narrow16(rect[0]), Narrow16(rect[1]), Narrow16(int64_t(rect[2]) + 1),
                 Narrow16(int64_t(rect[3]) + 1)};
    o.SelGrab[0] = 0.0f;
    IslandMode = static_cast<int16_t>(IslandMode & ~2);
    SelIslandEnd(o);
}

} // namespace

void SelectionRelease(c_Object& o, int16_t button, float x, float y, int16_t shift) {
    const bool taken = o.GestureTaken == 2;
    o.GestureTaken = 0;
    PlacedGestureEnd(o);
    if (shift == 1 || (IslandMode & 2) != 0) {
        if (IslandShown) SelIslandCapture(o);
        return;
    }
    if (o.EditObject != 0) {
        o.EditGrab[0] = 0.0f;
        return;
    }
    if (o.SelRect[0] != 0) {
        o.SelGrab[0] = 0.0f;
        return;
    }
    if (taken) return;
    // A click on an edge or corner of the selected region moves it one cell
    // that way.
    if (button == 1 && o.SelRegion > 0 && ((SelItemMode >= 2 && SelItemMode <= 6) || SelItemMode == 52)) {
        if ((o.RegionDrag[0] == 0 && o.RegionDrag[1] == 0) || o.SelRegion > o.LineRecordCount) return;
        const QPoint pointer = QCursor::pos();
        BSRecord& r = o.LineRecords.at(static_cast<size_t>(o.SelRegion));
        o.UndoSave(503, r.X1, r.Y1, r.X2, r.Y2, 0, 0, 0, 0, 0, o.SelRegion);
        r.X1 = Narrow16(int32_t(r.X1) + o.RegionDrag[0]);
        r.X2 = Narrow16(int32_t(r.X2) + o.RegionDrag[0]);
        r.Y1 = Narrow16(int32_t(r.Y1) + o.RegionDrag[1]);
        r.Y2 = Narrow16(int32_t(r.Y2) + o.RegionDrag[1]);
        tme::Redraw(o, 0, 0);
        // The pointer follows the region by its move (the offsets are in
        // half cells), so that it stays on the same edge or corner and a
        // further click moves the region again.
        const auto pixels = [](float zoom, int16_t drag, float perPixel) {
            const int32_t twips = CLng(static_cast<double>(zoom) * drag);
            const int32_t per = CLng(perPixel);
            return per > 0 ? (twips / per) / 2 : 0;
        };
        const QPoint by(pixels(o.ZoomX[0], o.RegionDrag[0], TwipsPerPixelX),
                        pixels(o.ZoomY[0], o.RegionDrag[1], TwipsPerPixelY));
        if (!by.isNull()) QCursor::setPos(pointer + by);
        return;
    }
    if (o.ToolPoints[0] == 0) return;
    if (SelItemMode == 51) {
        DetailWindowPlace(o);
        return;
    }
    const ToolPointer p = ToolPointerOf(o, x, y);
    if (SelItemMode != 51 && p.Column == o.ToolPoints[0] && p.Row == o.ToolPoints[1] && p.Quarter == o.ToolPoints[2]) {
        SelectionBandErase(o);
        o.ToolPoints[0] = 0;
        CtlCursorSet(o.ViewPicture[0].data(), 2005, 0);
        return;
    }
    std::array<int16_t, 4> c{SelCorner(o.ToolPoints[0], static_cast<int16_t>(o.ToolPoints[2] % 2), o.Width),
                             SelCorner(o.ToolPoints[1], static_cast<int16_t>(o.ToolPoints[2] / 2), o.Height),
                             SelCorner(p.Column, static_cast<int16_t>(p.Quarter % 2), o.Width),
                             SelCorner(p.Row, static_cast<int16_t>(p.Quarter / 2), o.Height)};
    SelectionBandErase(o);
    if (c[0] == c[2] || c[1] == c[3]) {
        o.ToolPoints[0] = 0;
        o.SelGrab[0] = 0.0f;
        return;
    }
    if (SelItemMode >= 1 && SelItemMode <= 6) {
        // A cut or hidden region or a drawn shape: a line record of the
        // rectangle's cells, when it keeps off the pattern's border rows and
        // columns. A cut region clears what the window's filter takes in it;
        // one undo step takes both back.
        const int16_t x1 = std::min(c[0], c[2]), y1 = std::min(c[1], c[3]);
        const int16_t x2 = static_cast<int16_t>(std::max(c[0], c[2]) - 1);
        const int16_t y2 = static_cast<int16_t>(std::max(c[1], c[3]) - 1);
        if (x2 <= o.Width - 1 && x1 != 1 && y1 != 1 && y2 <= o.Height - 1) {
            SoundPlay(3, 0, false);
            o.UndoSave(501, x1, y1, x2, y2, 0, SelItemMode);
            BSRecordAddInt(x1, y1, x2, y2, o.LineRecords, o.LineRecordCount, 0, static_cast<uint8_t>(SelItemMode));
            if (SelItemMode == 1) o.AreaClear({x1, y1, x2, y2}, -1, 0, 1, 0);
        }
        o.ToolPoints[0] = 0;
        o.SelGrab[0] = 0.0f;
        tme::Redraw(o, 0, 0);
        return;
    }
    if (SelItemMode == 50) {
        DetailWindowSource(o, c);
        return;
    }
    if (SelItemMode == 128) {
        // A button of the cells between the corners; it may touch the border.
        const int16_t bw = static_cast<int16_t>(std::max(c[0], c[2]) - std::min(c[0], c[2]));
        const int16_t bh = static_cast<int16_t>(std::max(c[1], c[3]) - std::min(c[1], c[3]));
        o.ToolPoints[0] = 0;
        o.SelGrab[0] = 0.0f;
        tme::Redraw(o, 0, 0);
        if (EditorHost.ButtonAreaDrawn) EditorHost.ButtonAreaDrawn(bw, bh, o.FabricX, o.FabricY);
        return;
    }
    // Plain selection: mode 0, 53 (the placing of a detail window given up)
    // and every mode without a gesture of its own.
    if (CfgBehavior & 64) {
        o.AreaUsedBounds(c[0], c[1], c[2], c[3]);
        if (o.UsedArea[2] == 0) {
            o.ToolPoints[0] = 0;
            o.SelGrab[0] = 0.0f;
            return;
        }
        c = {Narrow16(o.UsedArea[0]), Narrow16(o.UsedArea[1]), Narrow16(int64_t(o.UsedArea[2]) + 1),
             Narrow16(int64_t(o.UsedArea[3]) + 1)};
    }
    o.SelRect = {0, c[0], c[1], c[2], c[3]};
    const std::array<int32_t, 4> rect{std::min(c[0], c[2]), std::min(c[1], c[3]), std::max(c[0], c[2]) - 1,
                                      std::max(c[1], c[3]) - 1};
    const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
    const uint8_t filter = w ? w->SelExclude : uint8_t(0);
    o.UndoSave(1012);
    o.SelObject = ObjectCreateArea(o.OwnerWindow, o.ObjectId, rect, filter, "{S}");
    if (c_Object* area = c_Object::ObjectAtSlot(o.SelObject)) area->ColorRemoveUnusedChild();
    o.ClassSetData(0, 0);
    o.AreaClear(rect, -1, -1, 1, 0);
    SelAreaDraw(o);
    o.SelGrab[0] = 0.0f;
    o.SelRect[0] = -1;
}

namespace {

// The hover over and around the selected object of object-table slot obj
// (the floating placed object or the floating area): the cursor of the
// handle under the pointer (2007..2012 for parts 1..6), inside it 2006 with
// its size as the canvas tooltip, beside it 2002 (2001 for the area) over
// another placed object, else 2005.
void SelObjectHover(c_Object& o, const ToolPointer& p, int16_t obj, bool floatingObject) {
    QWidget* canvas = o.ViewPicture[0].data();
    if (obj < 1 || !ObjectTable.Allocated() || obj > ObjectTableCount || !ObjectTable[obj].Obj) {
        CtlCursorSet(canvas, 2005, 0);
        return;
    }
    const ObjectSlot& rec = ObjectTable[obj];
    // The marks of a neighbour leave the placement the selected object
    // stands for (NearObject) as it is: the next press is the selected
    // object's.
    const auto nearMark = [&o](int16_t placement) {
        const int16_t handled = o.NearObject;
        tme::DrawObjectNear(o, placement);
        o.NearObject = handled;
    };
    for (int16_t part = 1; part <= 6; ++part) {
        if (!tme::ObjectHitTest(o, p.Fx, p.Fy, obj, part)) continue;
        CtlCursorSet(canvas, static_cast<int16_t>(2006 + part), 0);
        return;
    }
    const bool inside = p.Column >= rec.PosX && p.Column <= int32_t(rec.PosX) + rec.SizeW - 1 &&
                        p.Row >= rec.PosY && p.Row <= int32_t(rec.PosY) + rec.SizeH - 1;
    if (inside) {
        CtlCursorSet(canvas, 2006, 0);
        nearMark(0);
        if (const std::shared_ptr<c_ToolTip> tips = WindowToolTip(o.OwnerWindow); tips && canvas)
            tips->SetToolText(canvas, SelSizeTipText(rec.SizeW, rec.SizeH));
        return;
    }
    const int32_t found =
        o.ObjectTipText(Narrow16(p.Column), Narrow16(p.Row), p.Fx, p.Fy, -1);
    if (found != 0) {
        CtlCursorSet(canvas, floatingObject ? int16_t(2002) : int16_t(2001), 0);
        nearMark(static_cast<int16_t>(found));
    } else {
        CtlCursorSet(canvas, 2005, 0);
        nearMark(0);
    }
}

} // namespace

void SelectionHover(c_Object& o, float x, float y, int16_t shift) {
    const ToolPointer p = ToolPointerOf(o, x, y);
    const int16_t column = Narrow16(p.Column), row = Narrow16(p.Row);
    QWidget* canvas = o.ViewPicture[0].data();
    const bool islandOn = shift == 1 || (IslandMode & 2) != 0;
    o.HotCursor = 2002;
    if (islandOn && SelItemMode == 0) {
        // The island of stitches under the pointer, with its frame and size.
        o.AreaIsland(column, row);
    } else if (o.EditObject != 0 || o.SelRect[0] != 0) {
        if (o.EditObject != 0) SelObjectHover(o, p, o.EditObject, true);
        else SelObjectHover(o, p, o.SelObject, false);
    } else {
        int16_t cursor = 2005, hot = 0;
        bool regionCursor = false;
        switch (SelItemMode) {
        case 0:
            // The placed object under the pointer, marked for the next
            // press; 2029 when it is locked.
            if (const int16_t placed = PlacedObjectHover(o, x, y)) {
                hot = 1;
                o.HotCursor = placed;
            }
            break;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 52:
            // The region hover answers its own cursor (the edge or corner
            // under the pointer, or the mode's).
            cursor = RegionHover(o, column, row);
            regionCursor = true;
            break;
        case 51: cursor = 2001; break;
        case 53:
            // Placing the detail window was given up: its outline goes.
            o.DrawCursorCell(0, 0);
            SelItemMode = 50;
            break;
        default: break;
        }
        if (!regionCursor) {
            if (CfgTinyGUI != 0) cursor = 2003;
            else if (hot != 0) cursor = o.HotCursor;
        }
        CtlCursorSet(canvas, cursor, 0);
        if (SelItemMode == 51 && int32_t(column) >= 1 && int32_t(row) >= 1 &&
            int32_t(column) <= int32_t(o.Width) - o.DetailWide + 1 &&
            int32_t(row) <= int32_t(o.Height) - o.DetailHigh + 1)
            o.DrawCursorCell(column, row);
    }
    // The island preview lasts while Shift is held or the detection is armed.
    if (!islandOn && IslandShown) SelIslandEnd(o);
}

// ---------------------------------------------------------------------------
// The commands of the floating area

void AreaObjectCommand(c_Object& o, int16_t id, const std::string& /*text*/, int16_t /*value*/, float, float) {
    ObjectSlot* rec = SelAreaRecord(o);
    if (!rec || o.SelRect[0] == 0) return;   // the commands need a floating area
    c_Object& area = *rec->Obj;
    switch (id) {
    case 0:
    case 1:
    case 2: {
        if (id != 2) {
            if (ClipboardSlot > 0 && ClipboardSlot <= ObjectTableCount && ObjectTable[ClipboardSlot].Obj)
                ObjectFree(ClipboardSlot, true);
            ClipboardSlot = ObjectDuplicate(o.SelObject, 0, -1, "{C}" + rec->Name);
            o.ClassSetData(0, 0);
            if (id == 1) return;
        }
        SoundPlay(4, 0, false);
        // The lifted stitches leave with the area; the undo step of the
        // selection gives them back. The canvas already shows the hole the
        // area left; only the detail windows, which copy the view, are drawn
        // again.
        SelAreaForget(o);
        if (DetailWindowsExist(o)) tme::Redraw(o, 0, 0);
        return;
    }
    case 4:
    case 5:
    case 6:
    case 7:
        area.AreaEdit(static_cast<int16_t>(id - 4));
        SelAreaDraw(o);
        return;
    case 9:
        if (!area.ClassContentResize(Narrow16(DialogInts[0]), Narrow16(DialogInts[1]))) return;
        rec->SizeW = area.ClassSize(1);
        rec->SizeH = area.ClassSize(2);
        SelAreaDraw(o);
        return;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: {
        FloatingTurnFlip(o, area, o.SelObject, static_cast<int16_t>(id - 10), kAreaTurnCodes, 0, nullptr);
        rec->SizeW = area.ClassSize(1);
        rec->SizeH = area.ClassSize(2);
        // A turned area stays on the pattern.
        rec->PosX = static_cast<int16_t>(std::clamp<int32_t>(rec->PosX, 1, std::max(1, o.Width - rec->SizeW + 1)));
        rec->PosY = static_cast<int16_t>(std::clamp<int32_t>(rec->PosY, 1, std::max(1, o.Height - rec->SizeH + 1)));
        o.ClassSetData(0, 0);
        SelAreaDraw(o);
        return;
    }
    case 16:
    case 17:
    case 18: {
        o.UndoSave(1013);
        if (id != 17) rec->PosX = static_cast<int16_t>(std::max(0, (o.Width - rec->SizeW) / 2) + 1);
        if (id != 16) rec->PosY = static_cast<int16_t>(std::max(0, (o.Height - rec->SizeH) / 2) + 1);
        if (!tme::ObjectIsInView(o, o.SelObject)) {
            if (WindowSlot* w = WindowIfUsed(o.OwnerWindow)) {
                o.UndoSave(3998);
                if (id != 17) w->ViewScroll[0] = static_cast<int16_t>(o.Width / 2);
                if (id != 16) w->ViewScroll[1] = static_cast<int16_t>(o.Height / 2);
                ChangeGrid(o, 0);
                // Closes the scroll, so that a later scroll is a step of
                // its own.
                o.UndoSave(0);
            }
        }
        SelAreaDraw(o);
        if (QWidget* box = o.ObjectBox[0].data()) CursorToControl(box, -1.0f, -1.0f);
        return;
    }
    case 19: {
        const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
        const int16_t pen = w ? w->CurPen : int16_t(0);
        if (pen < 1 || pen > o.PenCount) return;
        o.UndoSave(24);
        PenTransfer = o.Pens.at(static_cast<size_t>(pen));
        area.ClassXFerPalEnt(2);
        o.ClassSetData(0, 0);
        SelAreaDraw(o);
        return;
    }
    case 21: {
        o.UndoSave(2000);
        const int16_t slot = ObjectDuplicate(o.SelObject, o.OwnerWindow, o.ObjectId, "Object");
        if (c_Object* made = c_Object::ObjectAtSlot(slot)) made->ColorRemoveUnusedChild();
        const CharmPlace place{slot, rec->PosX, rec->PosY, rec->SizeW, rec->SizeH, 0};
        ObjectTable[slot].PosX = place.X;
        ObjectTable[slot].PosY = place.Y;
        o.CharmPlaceCount = CheckedAdd<int32_t>(o.CharmPlaceCount, 1);
        o.CharmPlacements.resize(static_cast<size_t>(o.CharmPlaceCount) + 1);
        o.CharmPlacements[static_cast<size_t>(o.CharmPlaceCount)] = place;
        o.ClassSetData(0, 0);
        SelAreaForget(o);
        tme::Redraw(o, 0, 0);
        // The new object is selected as a press on it selects it, without
        // starting a drag (and without the handles that the middle of a
        // one-cell object lies on); the command is one undo step.
        o.PlacedGestureSteps = 1;
        PlacedObjectSelect(o, static_cast<int16_t>(o.CharmPlaceCount));
        PlacedGestureEnd(o);
        // The rest of a press that opened the menu does nothing more.
        if (o.GestureTaken != 0) o.GestureTaken = 2;
        o.EditGrab[0] = 0.0f;
        return;
    }
    case 22:
    case 23: {
        const std::string name = InputText(id == 22 ? 4 : 5, 0, std::string(), false);
        if (name.empty()) return;
        const std::string base = ContentSafeBaseName(name);
        if (base.empty() || base != name) {
            TellMe(-100, LangText(TextId(0x2C26), name));
            return;
        }
        if (id == 22) {
            area.ClassContentSave(AddBackslash(FolderUserStitches) + base + ".kxpat", 0, 1);
            o.ClassSetData(0, 0);
            return;
        }
        // Save as motif: into the first library of the pattern's kind with
        // room, made when there is none.
        const int16_t category = o.ClassIsTyp(-1);
        const std::string library = category >= 0 && category <= 3 ? LibraryMotifSave(area, category, base) : "";
        o.ClassSetData(0, 0);
        if (library.empty()) {
            TellMe(-100, LangText(TextId(0x2C27), name));
        } else {
            MainStatusNotice(LangText(TextId(0x2C28), FilePart(5, library)));
        }
        return;
    }
    case 30:
    case 31:
    case 32:
    case 33:
        area.ClassChangeCStoBD(static_cast<int16_t>(id - 29), 0, -1);
        o.ColorSort();
        o.ClassSetData(0, 0);
        WindowFlagsSet(o.OwnerWindow, 1, false);
        SelAreaDraw(o);
        return;
    default: return;
    }
}

} // namespace tme
