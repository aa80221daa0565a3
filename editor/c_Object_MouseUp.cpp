// The release of the pattern canvas: the frame, the placing of the
// symmetry centre, the end of a gesture and the point stitch writer.
#include <cmath>

#include "core/b_Text.h"
#include "editor/b_EditorTools.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Numeric.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "render/b_Redraw.h"
#include "render/c_Sparkle.h"

namespace tme {

namespace {

float ReleaseLimit(float v) {
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

void ReleaseRun(const c_Object::EditorLinks::Press& link, const char* what, c_Object& o, int16_t button, float x,
                float y, int16_t shift) {
    if (!link) RaiseError(ErrInvalidArgument, std::string(what) + " is not available");
    link(o, button, x, y, shift);
}

} // namespace

std::array<float, 2> c_Object::SymCentreUnder(float x, float y) const {
    // The half cell under the pointer, as the cell tools find it.
    const PointerCells p = PointerCellsOf(x, y);
    float cx = static_cast<float>(p.Column - 1) + 0.5f * static_cast<float>(p.HalfX);
    float cy = static_cast<float>(p.Row - 1) + 0.5f * static_cast<float>(p.HalfY);
    // The upper limit first: on a pattern narrower than 3 cells the centre
    // stays at 1.
    cx = std::max(std::min(cx, static_cast<float>(Width) - 1.5f), 1.0f);
    cy = std::max(std::min(cy, static_cast<float>(Height) - 1.5f), 1.0f);
    return {cx, cy};
}

void c_Object::MouseUp(int16_t button, float x, float y, int16_t shift) {
    if (FileBusy != 0 || LibraryBusy != 0) return;
    WindowSlot* w = WindowIfUsed(OwnerWindow);
    const int16_t tool = w ? w->Tool : int16_t(0);
    if (w && w->Sparkle && !(tool == 1 && ShapeKind > 0) && !(tool == 6 && ChainMode != 0))
        w->Sparkle->ClassPause(0);
    x = ReleaseLimit(x);
    y = ReleaseLimit(y);

    if (SymSel != 0) {
        const std::array<float, 2> c = SymCentreUnder(x, y);
        if (w) {
            w->SymAxisX = c[0] + 0.5f;
            w->SymAxisY = c[1] + 0.5f;
        }
        DrawSymmetryAxis(0, 0.0f, 0.0f);
        ClassSetSymSel(0);
        if (w && (w->Symmetry & 0x10) != 0) tme::Redraw(*this, 0, 0);
        return;
    }

    switch (tool) {
    case 0: ReleaseRun(Editor.SelectionRelease, "the selection tool", *this, button, x, y, shift); break;
    case 1:
        if (ShapeKind != 0) MouseDown(0, x, y, shift);
        break;
    case 6: ReleaseRun(Editor.BackStitchRelease, "the back-stitch tool", *this, button, x, y, shift); break;
    case 7:
    case 8: ReleaseRun(Editor.PointToolRelease, "the knot and bead tools", *this, button, x, y, shift); break;
    case 9:
    case 10:
    case 11:
    case 12: ReleaseRun(Editor.InsertRelease, "inserting an item", *this, button, x, y, shift); break;
    case 13: ReleaseRun(Editor.FillRelease, "the fill tool", *this, button, x, y, shift); break;
    case 14: ReleaseRun(Editor.PickerRelease, "the colour picker", *this, button, x, y, shift); break;
    default: break;
    }
    GestureUndoClose();
}

void c_Object::MouseGestureCancel() {
    // A line or shape that was not released is not laid.
    ShapeToolTrack(0, 0);
    ShapeAnchor[0] = 0;
    // Nor a selection, a back stitch, a knot or bead or a fill; a chain of
    // back stitches keeps its start.
    GestureTaken = 0;
    SelGrab[0] = 0.0f;
    EditGrab[0] = 0.0f;
    if (BandShown[0] != 0 || SelRect[0] == 0) {
        SelectionBandErase(*this);
        if (SelRect[0] == 0) ToolPoints[0] = 0;
    }
    BackStitchBandErase(*this);
    if (ChainMode == 0) ToolPoints[0] = 0;
    GestureUndoClose();
    if (WindowSlot* w = WindowIfUsed(OwnerWindow))
        if (w->Sparkle) w->Sparkle->ClassPause(0);
}

// ---------------------------------------------------------------------------
// Point stitch writer

void c_Object::ClassStitchWrite(int16_t anchorBase, std::vector<PointRecord>& records, int32_t& count,
                                int32_t& undoCount, int16_t undoOp) {
    if (anchorBase < 0 || anchorBase > 3) RaiseError(ErrSubscript, "position triple outside the tool's points");
    const size_t b = static_cast<size_t>(anchorBase);
    const int16_t code = ToolPoints[b + 2];
    const float px = static_cast<float>(ToolPoints[b]) + 0.5f * static_cast<float>(code % 3);
    const float py = static_cast<float>(ToolPoints[b + 1]) + 0.5f * static_cast<float>(code / 3);
    const int16_t hx = Narrow16(static_cast<int64_t>(std::floor((px - 1.0f) * 2.0f)));
    const int16_t hy = Narrow16(static_cast<int64_t>(std::floor((py - 1.0f) * 2.0f)));
    const WindowSlot* w = WindowIfUsed(OwnerWindow);
    const int16_t pen = w ? w->CurPen : int16_t(0);
    // The point stitch already there is recorded before it goes.
    if (const int32_t i = PointRecordFind(hx, hy, records, count, false); i > 0) {
        const PointRecord old = records.at(static_cast<size_t>(i));
        UndoSave(static_cast<int16_t>(undoOp + 1), old.X, old.Y, 0, 0, old.Pen);
        ++undoCount;
        PointRecordFind(hx, hy, records, count, true);
    }
    UndoSave(undoOp, hx, hy, 0, 0, pen);
    PointRecordAdd(px, py, records, count, pen);
    ++undoCount;
}

} // namespace tme
