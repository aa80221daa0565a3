// The press of the pattern canvas: the frame of every mouse press and of
// every move while a button is held, the cursor marker, the stitch kind by
// the modifier keys and the cross-stitch tools.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/b_Controls.h"
#include "core/b_Text.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "render/b_FloatingObjects.h"
#include "render/b_Redraw.h"
#include "render/c_Sparkle.h"

namespace tme {

namespace {

// A pointer fraction limited to the canvas.
float PressLimit(float v) {
    if (!(v >= 0.0f)) return 0.0f;   // also a value that is not a number
    return v > 1.0f ? 1.0f : v;
}

void PressSparklePause(int16_t window, int16_t paused) {
    if (WindowSlot* w = WindowIfUsed(window))
        if (w->Sparkle) w->Sparkle->ClassPause(paused);
}

void PressRun(const c_Object::EditorLinks::Press& link, const char* what, c_Object& o, int16_t button, float x,
              float y, int16_t shift) {
    if (!link) RaiseError(ErrInvalidArgument, std::string(what) + " is not available");
    link(o, button, x, y, shift);
}

} // namespace

// ---------------------------------------------------------------------------
// Pointer position

namespace {

// One axis of the pointer: the cell counted from the view's first one (0
// the first) and the half and third of that cell the point lies in.
struct PointerAxis {
    int64_t Cell = 0;
    int16_t Half = 0, Third = 0;
};

PointerAxis PointerAxisOf(float fraction, int16_t cells) {
    PointerAxis a;
    const double at = static_cast<double>(fraction) * static_cast<double>(cells);
    if (!std::isfinite(at)) return a;
    const double cell = std::floor(at);
    const double inside = at - cell;   // 0 <= inside < 1
    a.Cell = static_cast<int64_t>(std::clamp(cell, -1.0e9, 1.0e9));
    a.Half = static_cast<int16_t>(std::min(1.0, std::floor(2.0 * inside)));
    a.Third = static_cast<int16_t>(std::min(2.0, std::floor(3.0 * inside)));
    return a;
}

} // namespace

c_Object::PointerCells c_Object::PointerCellsOf(float x, float y) const {
    PointerCells p;
    const WindowSlot* w = WindowIfUsed(OwnerWindow);
    const int16_t vx = w ? w->ViewCount[0] : int16_t(0);
    const int16_t vy = w ? w->ViewCount[1] : int16_t(0);
    const int32_t ox = w ? w->ViewFirst[0] : 0;
    const int32_t oy = w ? w->ViewFirst[1] : 0;
    p.Fx = x * static_cast<float>(vx) + static_cast<float>(ox) + 1.0f;
    p.Fy = y * static_cast<float>(vy) + static_cast<float>(oy) + 1.0f;
    const PointerAxis across = PointerAxisOf(x, vx), down = PointerAxisOf(y, vy);
    // Kept within one cell around the pattern, so that a point off the
    // pattern stays off it and every cell number fits 16 bits.
    p.Column = static_cast<int32_t>(std::clamp<int64_t>(across.Cell + ox + 1, 0, int64_t(Width) + 1));
    p.Row = static_cast<int32_t>(std::clamp<int64_t>(down.Cell + oy + 1, 0, int64_t(Height) + 1));
    p.HalfX = across.Half;
    p.HalfY = down.Half;
    p.ThirdX = across.Third;
    p.ThirdY = down.Third;
    return p;
}

void c_Object::CanvasCursor(int16_t number) { CtlCursorSet(ViewPicture[0].data(), number, 0); }

// ---------------------------------------------------------------------------
// Stitch kind and cursor marker

int16_t c_Object::ClassToolForKind(int16_t defaultKind, int16_t shift) const {
    if (ClassIsTyp(-1) != 0) return defaultKind;
    switch (shift) {
    case 1: return 3;
    case 2: return 4;
    case 4: return 2;
    case 6: return 5;
    default: return defaultKind;
    }
}

int16_t c_Object::ClassMapTool(int16_t position, int16_t tool) {
    static constexpr int16_t kStrictCorners[9] = {0, 2, 2, 6, 8, 8, 6, 8, 8};
    if (tool == 6 && BackStitchMode == 7 && position >= 0 && position <= 8) return kStrictCorners[position];
    return position;
}

void c_Object::ClassViewCursorMove(float x, float y, int16_t tool) {
    QWidget* marker = HandleShapes[3].data();
    if (!marker) return;
    const WindowSlot* w = WindowIfUsed(OwnerWindow);
    // The point in cells from the canvas's left and top edges.
    const PointerAxis across = PointerAxisOf(x, w ? w->ViewCount[0] : int16_t(0));
    const PointerAxis down = PointerAxisOf(y, w ? w->ViewCount[1] : int16_t(0));
    const float a = static_cast<float>(across.Cell), b = static_cast<float>(down.Cell);
    float cx = 0.0f, cy = 0.0f;
    if (tool == 1) {
        cy = b + 0.5f;
        cx = a + 0.5f;
    } else if (tool >= 2 && tool <= 5) {
        cy = b + static_cast<float>(down.Half) * 0.5f + 0.25f;
        cx = a + static_cast<float>(across.Half) * 0.5f + 0.25f;
    } else if (tool >= 6 && tool <= 8) {
        const int16_t q = ClassMapTool(static_cast<int16_t>(3 * down.Third + across.Third), tool);
        cy = b + static_cast<float>(q / 3) * 0.5f;
        cx = a + static_cast<float>(q % 3) * 0.5f;
    } else {
        marker->setVisible(false);
        return;
    }
    MoveTw(marker, static_cast<double>(cx * ZoomX[0] - 60.0f), static_cast<double>(cy * ZoomY[0] - 60.0f));
    marker->setVisible(true);
}

// ---------------------------------------------------------------------------
// The press frame

void c_Object::MouseDown(int16_t button, float x, float y, int16_t shift) {
    if (FileBusy != 0 || LibraryBusy != 0) return;
    PressSparklePause(OwnerWindow, -1);
    if (SymSel != 0) return;
    x = PressLimit(x);
    y = PressLimit(y);
    const PointerCells p = PointerCellsOf(x, y);
    const WindowSlot* w = WindowIfUsed(OwnerWindow);
    const int16_t tool = w ? w->Tool : int16_t(0);
    ClassViewCursorMove(x, y, tool);

    switch (tool) {
    case 0:
        // The head of the selection tool.
        if (shift == 1 || (IslandMode & 2) != 0) return;
        if (SelItemMode == 0) SelRegion = 0;
        if (NearObject > CharmPlaceCount) NearObject = 0;
        if (SelRegion != 0) {
            if (button == 2) {
                PressSparklePause(OwnerWindow, 0);
                ContextMenuShow(5);
            }
            return;
        }
        if (NearObject > 0 && SelItemMode == 0)
            PressRun(Editor.PlacedObjectPress, "lifting a placed object", *this, button, x, y, shift);
        else if (SelRect[0] != 0)
            PressRun(Editor.FloatingAreaPress, "moving the floating area", *this, button, x, y, shift);
        else
            PressRun(Editor.RubberBandPress, "the selection frame", *this, button, x, y, shift);
        return;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: CrossStitchPress(button, x, y, shift, tool, p.Column, p.Row); return;
    case 6: PressRun(Editor.BackStitchPress, "the back-stitch tool", *this, button, x, y, shift); return;
    case 7:
    case 8: PressRun(Editor.PointToolPress, "the knot and bead tools", *this, button, x, y, shift); return;
    case 9:
    case 10:
    case 11:
    case 12: PressRun(Editor.PlacingPress, "placing an item", *this, button, x, y, shift); return;
    case 13: PressRun(Editor.FillPress, "the fill tool", *this, button, x, y, shift); return;
    default: return;
    }
}

// ---------------------------------------------------------------------------
// Cross-stitch tools

void c_Object::GestureUndoClose() {
    GestureUndoOpen = false;
    FreehandGoing = false;
    UndoCellsForget();
}

bool c_Object::CrossStitchCell(int32_t x, int32_t y, int16_t kind, int16_t pen, int16_t quarter, int16_t mirror,
                               int16_t button) {
    (void)button;
    if (x < 1 || x > Width || y < 1 || y > Height) return false;
    if (tme::AreaHitTest(*this, static_cast<int16_t>(x), static_cast<int16_t>(y), 0)) return false;
    const CellRecord old = CellRecords.at(static_cast<size_t>(CellGrid(x, y)));
    CellRecord r = old;
    // A mirror image: the stitch is laid into the mirrored cell and the
    // result mirrored back.
    if (mirror & 2) r = CellRecordMirror(r, false);
    if (mirror & 1) r = CellRecordMirror(r, true);
    r = CellStitchSet(kind, pen, quarter, r);
    if (mirror & 1) r = CellRecordMirror(r, true);
    if (mirror & 2) r = CellRecordMirror(r, false);
    if (CellRecordEqual(r, old)) return false;
    // One gesture is one undo step of the cells it changed: its first
    // change opens the step (or continues the one its last press closed),
    // each change records the cell as it was. An entry of anything else in
    // between starts a new step.
    if (UndoSuspended == 0 && !UndoCellsRecording()) {
        UndoCellsOpen(GestureUndoOpen);
        GestureUndoOpen = true;
    }
    UndoCellSave(x, y);
    CellRecordFindAdd(x, y, CellGrid, CellRecords, r);
    return true;
}

void c_Object::CrossStitchPress(int16_t button, float x, float y, int16_t shift, int16_t tool, int32_t column,
                                int32_t row) {
    WindowSlot* w = WindowIfUsed(OwnerWindow);
    const PointerCells at = PointerCellsOf(x, y);
    const int16_t quarter = static_cast<int16_t>(at.HalfX + 2 * at.HalfY);
    const int16_t currentPen = w ? w->CurPen : int16_t(0);
    int16_t pen = button == 1 ? currentPen : int16_t(0);
    int16_t c = static_cast<int16_t>(column);
    int16_t r = static_cast<int16_t>(row);

    std::vector<ShapeCell> cells;
    if (tool == 1 && ShapeKind > 0) {
        if (ShapeAnchor[0] == 0) {
            // The start of a line or shape; nothing is laid yet.
            ShapeAnchor[0] = c;
            ShapeAnchor[1] = r;
            ShapeAnchor[4] = pen;
            return;
        }
        int16_t limit = Height;
        if (button != 0) {
            if (shift == 2) DragSquareEnd(ShapeAnchor[0], ShapeAnchor[1], c, r, limit);
            ShapeToolTrack(c, r);
            return;
        }
        // The release: the line or shape is laid with the pen of its start.
        PressSparklePause(OwnerWindow, 0);
        const int16_t sx = ShapeAnchor[0], sy = ShapeAnchor[1];
        // The preview goes first, whatever follows.
        ShapeToolTrack(0, 0);
        ShapeAnchor[0] = 0;
        if (c == sx && r == sy) return;
        if (shift == 2) DragSquareEnd(sx, sy, c, r, limit);
        ShapeCellsCompute(sx, sy, c, r);
        cells.assign(ShapeCells.begin() + 1, ShapeCells.end());
        pen = ShapeAnchor[4];
    } else {
        // A drag step continues from the cell the last step laid: a pointer
        // that moved several cells between two events lays the cells between
        // as the line tool lays them (the last step's own cell not again).
        if (button != 0 && FreehandGoing && (FreehandLast[0] != c || FreehandLast[1] != r)) {
            const int16_t kind = ShapeKind;
            ShapeKind = 1;
            try {
                ShapeCellsCompute(FreehandLast[0], FreehandLast[1], c, r);
            } catch (...) {
                ShapeKind = kind;
                throw;
            }
            ShapeKind = kind;
            for (size_t k = 1; k < ShapeCells.size(); ++k) {
                const ShapeCell& between = ShapeCells[k];
                if ((between.X == FreehandLast[0] && between.Y == FreehandLast[1]) || (between.X == c && between.Y == r))
                    continue;
                cells.push_back(between);
            }
        }
        cells.push_back(ShapeCell{c, r});
        ShapeCells = {ShapeCell{}, ShapeCell{c, r}};
        if (button != 0) {
            FreehandLast = {c, r};
            FreehandGoing = true;
        }
    }

    // The press's changes close with their group, also when one fails.
    struct StepClose {
        c_Object& o;
        ~StepClose() {
            try {
                o.UndoCellsClose();
            } catch (...) {
            }
        }
    } stepClose{*this};
    // A freehand step, with the cells it continues over, takes the stitch
    // kind of the modifier keys; a line or shape of several cells full
    // stitches.
    const bool freehand = !(tool == 1 && ShapeKind > 0);
    const int16_t kind = freehand || cells.size() == 1 ? ClassToolForKind(tool, shift) : tool;
    const uint8_t sym = w ? w->Symmetry : uint8_t(0);
    const float axisX = w ? w->SymAxisX : 0.0f, axisY = w ? w->SymAxisY : 0.0f;
    std::vector<std::pair<int32_t, int32_t>> changed;
    bool sounded = false;
    for (const ShapeCell& cell : cells) {
        const int32_t cx = cell.X, cy = cell.Y;
        if (CrossStitchCell(cx, cy, kind, pen, quarter, 0, button)) {
            if (!sounded) {
                SoundPlay(button == 1 ? 3 : 4, 0, false);
                sounded = true;
            }
            changed.emplace_back(cx, cy);
        }
        // Mirror images about the axes (rounded half to even; whole numbers
        // when the centre lies on a half-cell step).
        const int32_t mx = static_cast<int32_t>(std::nearbyint(2.0 * static_cast<double>(axisX) - cx));
        const int32_t my = static_cast<int32_t>(std::nearbyint(2.0 * static_cast<double>(axisY) - cy));
        if ((sym & 1) && CrossStitchCell(mx, cy, kind, pen, quarter, 1, button)) changed.emplace_back(mx, cy);
        if ((sym & 2) && CrossStitchCell(cx, my, kind, pen, quarter, 2, button)) changed.emplace_back(cx, my);
        if ((sym & 3) == 3 && CrossStitchCell(mx, my, kind, pen, quarter, 3, button)) changed.emplace_back(mx, my);
    }
    // A step of a drag redraws the cells it changed; a single click or a
    // laid shape the whole view.
    if (changed.empty()) return;
    if (button != 0 && freehand) tme::RedrawChangedCells(*this, changed);
    else tme::Redraw(*this, 0, 0);
}

} // namespace tme
