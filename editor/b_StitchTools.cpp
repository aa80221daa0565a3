// The stitch tools of the pattern canvas beside the cross stitches: back
// stitches (single, chained, curved, automatic outlines, moving an end of a
// laid stitch, its context menu and commands), French knots and beads, the
// fill tool and the colour picker.
#include "editor/b_EditorTools.h"

#include <algorithm>
#include <cmath>

#include "core/b_Controls.h"
#include "core/b_FormDressing.h"
#include "core/b_MenuItems.h"
#include "core/b_ProgramState.h"
#include "core/c_Paths.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PaletteMatch.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_BackStitches.h"
#include "render/b_FloatingObjects.h"
#include "render/b_PointStitches.h"
#include "render/b_Redraw.h"
#include "render/b_ViewContext.h"
#include "render/c_Sparkle.h"
#include "core/c_Lang.h"

namespace tme {

namespace {

// Turns mouse presses, moves and releases on the pattern canvas into stitches, points, fills and
// picked colours. Most gestures begin with a press that stores its point in ToolPoints, where 0 in
// the first slot means nothing is under way, and end with a release that reads it back, changes
// the lists and redraws. The rubber band and the drag lines vanish when drawn a second time, so
// their stored coordinates must stay untouched until then. Moving an end and the menu commands
// work on the picked back stitch in SelLine and BsSelIndex. EditorToolsInstall hands the handlers
// to c_Object.
struct StView {
    float OriginX = 0.0f, OriginY = 0.0f;
};

// Reads the first visible column and row of the object's window. Without a used window slot the
// origin stays at 0, so view coordinates then equal pattern coordinates.
StView StViewOf(const c_Object& o) {
    StView v;
    if (const WindowSlot* w = WindowIfUsed(o.OwnerWindow)) {
        v.OriginX = static_cast<float>(w->ViewFirst[0]);
        v.OriginY = static_cast<float>(w->ViewFirst[1]);
    }
    return v;
}

// A snap point (cell and position code) in cells from the view origin.
std::array<float, 2> StSnapInView(const c_Object& o, int32_t column, int32_t row, int16_t code) {
    // The code packs two half-cell steps: code % 3 goes right and code / 3 goes down, each 0 to 2.
    // Cells count from 1, hence the final minus 1. With the origin at 0, column 5, row 3, code 4
    // gives 5 + 0.5 - 1 = 4.5 and 3 + 0.5 - 1 = 2.5.
    const StView v = StViewOf(o);
    return {static_cast<float>(column) + 0.5f * static_cast<float>(code % 3) - v.OriginX - 1.0f,
            static_cast<float>(row) + 0.5f * static_cast<float>(code / 3) - v.OriginY - 1.0f};
}

// The half-cell point (from 0) of a snap point.
std::array<int16_t, 2> StHalfCells(int32_t column, int32_t row, int16_t code) {
    // Gives each snap point one name, whichever cell it was reached from: the right edge of column
    // 5 (code 2) is 2 * 4 + 2 = 10, and the left edge of column 6 (code 0) is 2 * 5 + 0 = 10.
    // Comparisons and stored records rely on this.
    return {Narrow16(2 * (int64_t(column) - 1) + code % 3), Narrow16(2 * (int64_t(row) - 1) + code / 3)};
}

// The rubber band of the back stitch being laid: taken off the canvas.
void StBandErase(c_Object& o) {
    // A ChainPreview of -1 means that no band is on the canvas. Without a start point the band
    // cannot be drawn again, so only the mark is reset; callers must therefore erase before they
    // clear ToolPoints[0].
    if (o.ChainPreview == -1.0f || o.ToolPoints[0] == 0) {
        o.ChainPreview = -1.0f;
        return;
    }
    PictureBox* canvas = BoxOf(o.ViewPicture[0]);
    if (canvas) canvas->SetDrawWidth(o.BackStitchWidth);
    const std::array<float, 2> s = StSnapInView(o, o.ToolPoints[0], o.ToolPoints[1], o.ToolPoints[2]);
    // Drawing the same line again removes it. That works only with the width, start and end it was
    // drawn with, which is why StBandMove keeps the end in ChainAnchor.
    BackStitchPreviewOnView(o, s[0], s[1], ChainAnchor[0], ChainAnchor[1]);
    if (canvas) {
        canvas->SetDrawWidth(1);
        canvas->Refresh();
    }
    o.ChainPreview = -1.0f;
}

// The rubber band moved to the snap point (column, row, code).
void StBandMove(c_Object& o, int32_t column, int32_t row, int16_t code) {
    // The old band has to go first, since ChainAnchor still holds its end and is overwritten
    // below.
    StBandErase(o);
    PictureBox* canvas = BoxOf(o.ViewPicture[0]);
    if (canvas) canvas->SetDrawWidth(o.BackStitchWidth);
    const std::array<float, 2> s = StSnapInView(o, o.ToolPoints[0], o.ToolPoints[1], o.ToolPoints[2]);
    const std::array<float, 2> e = StSnapInView(o, column, row, code);
    BackStitchPreviewOnView(o, s[0], s[1], e[0], e[1]);
    if (canvas) {
        canvas->SetDrawWidth(1);
        canvas->Refresh();
    }
    ChainAnchor = e;
    o.ChainPreview = 0.0f;
}

// The two XOR lines of an end being moved, from the other end and from the
// moved end's old place to the point (twips of the canvas); drawn again
// they are gone.
void StDragLinesToggle(c_Object& o, float px, float py) {
    PictureBox* canvas = BoxOf(o.ViewPicture[0]);
    if (!canvas || o.BsDragEnd == 0) return;
    // HotRects holds the first end of the picked stitch from index 8 and the second from index 10.
    // With end 1 on the move, the solid line starts at 10 and the dotted one at 8.
    const size_t other = o.BsDragEnd == 1 ? 10 : 8, moved = o.BsDragEnd == 1 ? 8 : 10;
    const Color colour = o.SelLine.Pen >= 1 && o.SelLine.Pen <= o.PenCount
                             ? o.Pens.at(static_cast<size_t>(o.SelLine.Pen)).Colors[0]
                             : Color(0);
    // Mode 7 is XOR drawing. The plain mode 13, width 1 and style 0 are put back afterwards,
    // because other drawing on this canvas would otherwise inherit them.
    canvas->SetDrawMode(7);
    canvas->SetDrawWidth(o.BackStitchWidth);
    canvas->Line(o.HotRects[other], o.HotRects[other + 1], px, py, colour);
    canvas->SetDrawWidth(1);
    canvas->SetDrawStyle(2);
    canvas->Line(o.HotRects[moved], o.HotRects[moved + 1], px, py, colour);
    canvas->SetDrawStyle(0);
    canvas->SetDrawMode(13);
    canvas->Refresh();
}

// While an end is moved: the handle of the end that stays becomes a
// rounded square, the moved end's handle turns light yellow, and a small
// marker stands on the point (twips of the canvas) the end goes to.
void StDragHandlesShow(c_Object& o, float px, float py) {
    if (o.BsDragEnd != 1 && o.BsDragEnd != 2) return;
    // Handles 0 and 1 belong to ends 1 and 2. Moving end 1 gives 2 - 1 = 1 for the handle that
    // stays and 1 - 1 = 0 for the moved one; handle 2 is the marker.
    if (QWidget* still = o.HandleShapes[static_cast<size_t>(2 - o.BsDragEnd)].data()) still->setProperty("Shape", 5);
    if (auto* moved = dynamic_cast<ShapeFrame*>(o.HandleShapes[static_cast<size_t>(o.BsDragEnd - 1)].data()))
        moved->SetBorderColor(Color(0xC0FFFF));
    QWidget* marker = o.HandleShapes[2].data();
    if (!marker) return;
    const float left = px - o.ZoomX[0] / 4.0f, top = py - o.ZoomX[0] / 4.0f;
    if (auto* f = dynamic_cast<ShapeFrame*>(marker)) {
        f->SetLeftTw(left);
        f->SetTopTw(top);
    } else {
        MoveTw(marker, left, top);
    }
    marker->show();
}

// Toggles the lines off at the point they were last drawn to, then marks them as gone with -1. The
// early return matters: a toggle without lines on the canvas would draw them instead. BsDragEnd
// must still be set when this runs, because StDragLinesToggle does nothing once it is 0.
void StDragLinesHide(c_Object& o) {
    if (o.BsDragLines[0] == -1.0f) return;
    StDragLinesToggle(o, o.BsDragLines[0], o.BsDragLines[1]);
    o.BsDragLines[0] = -1.0f;
}

// Ends the laying of back stitches, knots and beads. The redraw with -1 is used only if
// ClassHasFlaggedCharm reports 0; otherwise the same redraw runs as after moving or deleting a
// stitch.
void StRepaint(c_Object& o) {
    if (o.ClassHasFlaggedCharm() != 0) tme::Redraw(o, 0, 0);
    else tme::Redraw(o, 0, -1);
}

// The mirror image of a snap point across the window's axes (mode 1 the
// vertical axis, 2 the horizontal one, 3 both).
std::array<int16_t, 3> StMirror(const WindowSlot& w, int16_t column, int16_t row, int16_t code, int16_t mode) {
    std::array<int16_t, 3> m{column, row, PositionCodeMirror(code, mode)};
    // Doubling the axis makes one between two cells a whole number: an axis at 10.5 gives 21, so
    // column 5 goes to 16 and column 10 to 11. Mode 3 has both bits set and passes through both
    // lines.
    if (mode & 1) m[0] = Narrow16(static_cast<int64_t>(std::lround(2.0 * w.SymAxisX)) - column);
    if (mode & 2) m[1] = Narrow16(static_cast<int64_t>(std::lround(2.0 * w.SymAxisY)) - row);
    return m;
}

// A snap point on the pattern (its border lines included) and outside the
// cut regions.
bool StPointValid(const c_Object& o, int16_t column, int16_t row, int16_t code) {
    const float px = static_cast<float>(column) + 0.5f * static_cast<float>(code % 3);
    const float py = static_cast<float>(row) + 0.5f * static_cast<float>(code / 3);
    // Coordinates equal to the width or height are still valid, as stitches may lie on the outer
    // border. In a pattern 100 wide, column 101 with code 0 gives 100 and passes, while code 1
    // gives 100.5 and fails.
    if (px - 1.0f < 0.0f || px - 1.0f > o.Width || py - 1.0f < 0.0f || py - 1.0f > o.Height) return false;
    const std::array<int16_t, 2> h = StHalfCells(column, row, code);
    return !tme::AreaHitTest(o, h[0], h[1], 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Back stitches

void BackStitchBandErase(c_Object& o) { StBandErase(o); }

// Handles a press and also later calls while the button is held: state left by the first call
// decides whether a gesture starts or goes on. The left button drags an end if a stitch is picked,
// else it sets the start point or moves the band. The right button ends a chain or picks a stitch.
// The list of stitches is not changed here; BackStitchRelease and BackStitchCommand do that.
void BackStitchPress(c_Object& o, int16_t button, float x, float y, int16_t shift) {
    const ToolPointer p = ToolPointerOf(o, x, y);
    if (BackStitchMode == 1 || BackStitchMode == 2) {
        // The outline modes only note where the press was, in half-cell steps, and leave the work
        // to the release. Column 5 gives 10, or 11 when the code marks its right side.
        o.ToolPoints[0] = Narrow16(2 * int64_t(p.Column) + (p.Code % 3 == 2 ? 1 : 0));
        o.ToolPoints[1] = Narrow16(2 * int64_t(p.Row) + (p.Code > 2 ? 1 : 0));
        return;
    }
    if (button == 1) {
        // Press, hover and release all map the raw position code in this same way, so the band and
        // the stitch that is laid meet at the same snap point.
        const int16_t k = c_Object::ClassMapTool(p.Code, 6);
        if (o.SelLine.Pen != 0) {
            // The press takes an end of the picked stitch.
            if (o.BsDragEnd == 0) o.BsDragEnd = o.HotRectHit(x, y);
            // With a stitch picked, a press that misses both of its ends does nothing, and no new
            // stitch can be started until the pick is dropped.
            if (o.BsDragEnd == 0) return;
            const StView v = StViewOf(o);
            const float px = (static_cast<float>(p.Column) + 0.5f * static_cast<float>(k % 3) - v.OriginX - 1.0f) *
                             o.ZoomX[0];
            const float py = (static_cast<float>(p.Row) + 0.5f * static_cast<float>(k / 3) - v.OriginY - 1.0f) *
                             o.ZoomY[0];
            // Two forms of the same point are kept: half cells for the record that the release
            // writes, and canvas twips for the lines and the marker.
            o.BsDragPoint = StHalfCells(p.Column, p.Row, k);
            StDragHandlesShow(o, px, py);
            // An unchanged point leaves the lines alone. Otherwise the old pair must be hidden
            // before BsDragLines takes the new point, since hiding needs the old one.
            if (o.BsDragLines[0] == px && o.BsDragLines[1] == py) return;
            StDragLinesHide(o);
            StDragLinesToggle(o, px, py);
            o.BsDragLines = {px, py};
            return;
        }
        if (o.ToolPoints[0] == 0) {
            // Column 0 cannot be stored as a start, because 0 in ToolPoints[0] stands for no start
            // at all.
            if (p.Column < 1 || p.Row < 1) return;
            SoundPlay(3, 0, false);
            o.ToolPoints[0] = static_cast<int16_t>(p.Column);
            o.ToolPoints[1] = static_cast<int16_t>(p.Row);
            o.ToolPoints[2] = k;
            o.ChainPreview = -1.0f;
            // A shift state of exactly 2 starts a chain, in which each stitch begins where the
            // last one ended until the right button is pressed.
            o.ChainMode = shift == 2 ? int16_t(-1) : int16_t(0);
            return;
        }
        StBandMove(o, p.Column, p.Row, k);
        return;
    }
    // The right button: ends a chain, else picks the stitch under the
    // pointer and opens its menu.
    if (o.ChainMode != 0) {
        o.LeaveChainMode(-1);
        StBandErase(o);
        o.ToolPoints[0] = 0;
        o.ChainMode = 0;
        return;
    }
    // The band must be erased while its start is still stored; StBandErase skips the drawing once
    // ToolPoints[0] is 0.
    StBandErase(o);
    o.ToolPoints[0] = 0;
    const int32_t hit =
        BackStitchAtPoint(2.0f * (p.Fx - 1.0f), 2.0f * (p.Fy - 1.0f), o.BackStitches, o.BackStitchCount, o.Arcs);
    // The old pick is dropped before the hit is looked at, so a right press on an empty place
    // deselects. Index 0 means no hit; the stitches themselves count from 1.
    o.SelectionLinesPlace(0);
    o.BsSelIndex = 0;
    if (hit == 0) return;
    o.SelectionLinesPlace(hit);
    o.BsSelIndex = hit;
    // With a shift key held the stitch is picked without opening the menu.
    if (shift != 0) return;
    WindowFlagsSet(o.OwnerWindow, 0x2000, false);
    const uint8_t s = o.BackStitches.at(static_cast<size_t>(hit)).Style;
    const int16_t pen = o.BackStitches.at(static_cast<size_t>(hit)).Pen;
    const uint8_t own = pen >= 0 && pen <= o.PenCount ? o.Pens.at(static_cast<size_t>(pen)).BSStyle : uint8_t(0);
    MenuChecked("m_BsStOp", 0, (s & 7) == own);
    // The low three bits of a style are the line style and the next three the curve. Style 18
    // holds line style 2 and curve 2, so entries 3 and 12 are ticked. Entry 0 is ticked as well if
    // the pen's own line style is the same.
    for (int16_t i = 1; i <= 7; ++i) MenuChecked("m_BsStOp", i, (s & 7) == i - 1);
    for (int16_t i = 10; i <= 14; ++i) MenuChecked("m_BsStOp", i, ((s & 0x38) >> 3) == i - 10);
    if (const std::shared_ptr<c_Sparkle> sparkle = WindowSparkle(o.OwnerWindow)) sparkle->ClassPause(0);
    ToolPopupShow("m_Backstitch");
    WindowFlagsClear(o.OwnerWindow, 0x2000);
}

// Finishes one of three gestures, tested in this order: an outline from a clicked point, the move
// of an end, or a new stitch with its mirror copies. Undo entries for the last two are written
// here, directly before the list changes.
void BackStitchRelease(c_Object& o, int16_t button, float x, float y, int16_t /*shift*/) {
    if (button == 2 && o.ChainMode != 0) return;
    if (BackStitchMode == 1 || BackStitchMode == 2) {
        const int16_t ax = o.ToolPoints[0], ay = o.ToolPoints[1];
        o.ToolPoints[0] = 0;
        if (ax != 0 && o.AreaFillBS(ax, ay, BackStitchMode)) tme::Redraw(o, 0, 0);
        return;
    }
    if (o.BsDragEnd != 0) {
        // Hiding comes before BsDragEnd is cleared and before the pick is dropped, because the
        // toggle needs the moved end, the handle positions and the colour from SelLine to hit the
        // lines it drew.
        StDragLinesHide(o);
        if (QWidget* marker = o.HandleShapes[2].data()) marker->hide();
        const int16_t end = o.BsDragEnd;
        o.BsDragEnd = 0;
        const int32_t i = o.BsSelIndex;
        const int16_t hx = o.BsDragPoint[0], hy = o.BsDragPoint[1];
        // Half cells run from 0 to twice the size, borders included: a pattern 100 wide accepts 0
        // to 200.
        const bool inPattern = hx >= 0 && hy >= 0 && hx <= 2 * o.Width && hy <= 2 * o.Height;
        bool moved = false;
        if (inPattern && i >= 1 && i <= o.BackStitchCount && !tme::AreaHitTest(o, hx, hy, 1)) {
            BSRecord& r = o.BackStitches.at(static_cast<size_t>(i));
            const bool same = end == 1 ? (r.X1 == hx && r.Y1 == hy) : (r.X2 == hx && r.Y2 == hy);
            if (!same) {
                // The entry takes all four old coordinates and the index before either end is
                // overwritten. An end put back where it was leaves no entry and causes no redraw.
                o.UndoSave(204, r.X1, r.Y1, r.X2, r.Y2, 0, 0, 0, 0, 0, i);
                if (end == 1) {
                    r.X1 = hx;
                    r.Y1 = hy;
                } else {
                    r.X2 = hx;
                    r.Y2 = hy;
                }
                moved = true;
            }
        }
        // The pick ends with the drag whether or not the end has moved.
        o.SelectionLinesPlace(0);
        o.BsSelIndex = 0;
        if (moved) tme::Redraw(o, 0, 0);
        return;
    }
    if (o.ToolPoints[0] == 0) return;
    const ToolPointer p = ToolPointerOf(o, x, y);
    const int16_t k = c_Object::ClassMapTool(p.Code, 6);
    StBandErase(o);
    const int16_t sc = o.ToolPoints[0], sr = o.ToolPoints[1], sk = o.ToolPoints[2];
    const int16_t ec = static_cast<int16_t>(p.Column), er = static_cast<int16_t>(p.Row);
    const std::array<int16_t, 2> hs = StHalfCells(sc, sr, sk), he = StHalfCells(ec, er, k);
    // Half cells are compared, not cells and codes, since neighbouring cells name their shared
    // edge differently. A stitch without length is not laid; in a chain the start is kept, so a
    // click can set the start and a later one the end.
    if (hs == he) {
        if (o.ChainMode == 0) o.ToolPoints[0] = 0;
        return;
    }
    // An end off the pattern or in a cut region gives up the stitch and also the chain it belongs
    // to.
    if (!StPointValid(o, sc, sr, sk) || !StPointValid(o, ec, er, k)) {
        o.ToolPoints[0] = 0;
        o.ChainMode = 0;
        return;
    }
    const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
    const int16_t pen = w ? w->CurPen : int16_t(0);
    const uint8_t penStyle =
        pen >= 0 && pen <= o.PenCount ? static_cast<uint8_t>(o.Pens.at(static_cast<size_t>(pen)).BSStyle & 7) : 0;
    // The curve goes into bits 3 to 5 of the style, above the line style: mode 4 gives (4 - 2) * 8
    // = 16, which is curve 2. Modes outside 3 to 6 lay straight stitches.
    const int16_t curve = BackStitchMode >= 3 && BackStitchMode <= 6 ? static_cast<int16_t>((BackStitchMode - 2) * 8) : 0;
    int32_t count = 0;
    // Lays one stitch and counts it. The undo entry gets half cells from 0, while BSRecordAdd gets
    // cells from 1 with fractions, so the same point appears in two scales: column 5 with code 1
    // is 9 in the first and 5.5 in the second.
    const auto lay = [&](int16_t c1, int16_t r1, int16_t k1, int16_t c2, int16_t r2, int16_t k2, int16_t curveCode) {
        const std::array<int16_t, 2> a = StHalfCells(c1, r1, k1), b = StHalfCells(c2, r2, k2);
        o.UndoSave(201, a[0], a[1], b[0], b[1], pen);
        BSRecordAdd(static_cast<float>(c1) + 0.5f * static_cast<float>(k1 % 3),
                    static_cast<float>(r1) + 0.5f * static_cast<float>(k1 / 3),
                    static_cast<float>(c2) + 0.5f * static_cast<float>(k2 % 3),
                    static_cast<float>(r2) + 0.5f * static_cast<float>(k2 / 3), o.BackStitches, o.BackStitchCount,
                    pen, static_cast<uint8_t>(penStyle + curveCode));
        ++count;
    };
    SoundPlay(3, 0, false);
    lay(sc, sr, sk, ec, er, k, curve);
    if (w) {
        const uint8_t sym = w->Symmetry & 3;
        for (int16_t mode : {int16_t(1), int16_t(2), int16_t(3)}) {
            // Mode 3, the diagonal copy, needs both axis bits. One axis therefore gives up to one
            // copy and both axes up to three.
            if ((sym & mode) != mode) continue;
            const std::array<int16_t, 3> ms = StMirror(*w, sc, sr, sk, mode);
            const std::array<int16_t, 3> me = StMirror(*w, ec, er, k, mode);
            // A copy that falls outside the pattern or into a cut region is left out on its own;
            // the stitch and its other copies stay.
            if (!StPointValid(o, ms[0], ms[1], ms[2]) || !StPointValid(o, me[0], me[1], me[2])) continue;
            const int16_t mc = mode == 1 ? curve : static_cast<int16_t>(StitchCodeMirror(curve));
            lay(ms[0], ms[1], ms[2], me[0], me[1], me[2], mc);
        }
    }
    // With copies laid, a closing entry carries the number of single entries before it, so that
    // the group belongs together.
    if (count > 1) o.UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, count);
    if (o.ChainMode != 0) {
        // The end becomes the start of the next chain stitch. The band was erased above, so the
        // next hover draws a fresh one from here.
        o.ToolPoints[0] = ec;
        o.ToolPoints[1] = er;
        o.ToolPoints[2] = k;
    } else {
        o.ToolPoints[0] = 0;
    }
    StRepaint(o);
}

// Chooses the cursor by priority: a handle of the picked stitch, then any stitch under the
// pointer, then the cursor of the current mode. In a chain it also pulls the band along with no
// button held.
void BackStitchHover(c_Object& o, float x, float y, int16_t /*shift*/) {
    const ToolPointer p = ToolPointerOf(o, x, y);
    o.ObjectTipText(static_cast<int16_t>(p.Column), static_cast<int16_t>(p.Row), p.Fx, p.Fy, 0);
    QWidget* canvas = o.ViewPicture[0].data();
    if (BackStitchMode == 1 || BackStitchMode == 2) {
        CtlCursorSet(canvas, 602, 0);
        return;
    }
    if (o.BsDragEnd != 0) return;
    const int16_t modeCursor = ToolKindCodeFor(BackStitchMode) != 0 ? ToolKindCodeFor(BackStitchMode) : int16_t(601);
    if (o.SelLine.Pen != 0 && o.HotRectHit(x, y) != 0) {
        CtlCursorSet(canvas, 2006, 0);
        return;
    }
    const bool over =
        BackStitchAtPoint(2.0f * (p.Fx - 1.0f), 2.0f * (p.Fy - 1.0f), o.BackStitches, o.BackStitchCount, o.Arcs) > 0;
    CtlCursorSet(canvas, over ? 2004 : modeCursor, 0);
    if (o.SelLine.Pen != 0) return;
    const int16_t code = c_Object::ClassMapTool(p.Code, 6);
    if (o.ChainMode == 0) {
        // No chain: a band left on the canvas goes, with the start it was
        // drawn from.
        const bool drawn = o.ChainPreview != -1.0f && o.ToolPoints[0] != 0;
        // Whether a band was drawn is read before this call, which may reset the state it is read
        // from.
        o.LeaveChainMode(-1);
        if (PictureBox* box = BoxOf(o.ViewPicture[0]); box && drawn) box->Refresh();
        return;
    }
    if (o.ToolPoints[0] == 0) return;
    StBandMove(o, p.Column, p.Row, code);
}

// Carries out a menu command on the picked stitch. Commands that change the record or delete it
// write undo first, then fall through to the end, where the pick is dropped and the view redrawn.
// A command that would change nothing returns early and keeps the pick.
void BackStitchCommand(c_Object& o, int16_t id, const std::string& /*text*/, int16_t /*value*/, float, float) {
    const int32_t i = o.BsSelIndex;
    if (o.SelLine.Pen == 0 || i < 1 || i > o.BackStitchCount) return;
    BSRecord& r = o.BackStitches.at(static_cast<size_t>(i));
    const BSRecord picked = o.SelLine;
    if (id == 50) {
        SoundPlay(4, 0, false);
        // The picked stitch goes: the one at its index while that is still
        // the stitch that was picked (a curve and a straight stitch of one
        // colour may share their ends), else the first stitch with the
        // picked end points and pen.
        const auto sameEnds = [&](const BSRecord& b) {
            return b.X1 == picked.X1 && b.Y1 == picked.Y1 && b.X2 == picked.X2 && b.Y2 == picked.Y2 &&
                   b.Pen == picked.Pen;
        };
        int32_t gone = sameEnds(r) && r.Style == picked.Style ? i : 0;
        for (int32_t j = 1; gone == 0 && j <= o.BackStitchCount; ++j)
            if (sameEnds(o.BackStitches.at(static_cast<size_t>(j)))) gone = j;
        if (gone != 0) {
            const BSRecord& b = o.BackStitches.at(static_cast<size_t>(gone));
            // The entry must be written before the erase, as b refers to the element that is about
            // to go.
            o.UndoSave(202, b.X1, b.Y1, b.X2, b.Y2, b.Pen, b.Style);
            // Slot 0 of the list is not a stitch, so the index counted from 1 is added to begin()
            // without a minus 1.
            o.BackStitches.erase(o.BackStitches.begin() + gone);
            --o.BackStitchCount;
        }
    } else if (id == 51) {
        const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
        const int16_t pen = w ? w->CurPen : int16_t(0);
        if (pen < 1 || pen > o.PenCount || pen == r.Pen) return;
        o.UndoSave(203, r.Pen, 0, 0, 0, 0, 0, 0, 0, 0, i);
        r.Pen = pen;
    } else if (id == 53 || id == 54) {
        // The index was copied to i on entry, so the pick can be cleared before the order changes
        // and stale indexes cannot remain.
        o.SelectionLinesPlace(0);
        o.BsSelIndex = 0;
        o.ClassChangeOrderBS(static_cast<int16_t>(id == 53 ? 3 : 4), i);
        return;
    } else if ((id >= 60 && id <= 67) || (id >= 70 && id <= 74)) {
        uint8_t s = r.Style;
        if (id == 60) {
            const uint8_t v = r.Pen >= 0 && r.Pen <= o.PenCount ? o.Pens.at(static_cast<size_t>(r.Pen)).BSStyle : 0;
            // The masks replace one part of the style and keep the other. From style 18, id 65
            // gives 16 + 4 = 20, a new line style with the old curve; id 73 gives 2 + 24 = 26, a
            // new curve with the old line style.
            s = static_cast<uint8_t>((s & 0xF8) + (v & 7));
        } else if (id <= 67) {
            s = static_cast<uint8_t>((s & 0xF8) + (id - 61));
        } else {
            s = static_cast<uint8_t>((s & 0xC7) + (id - 70) * 8);
        }
        if (s == r.Style) return;
        o.UndoSave(206, r.Style, 0, 0, 0, 0, 0, 0, 0, 0, i);
        r.Style = s;
    } else {
        return;
    }
    o.SelectionLinesPlace(0);
    o.BsSelIndex = 0;
    tme::Redraw(o, 0, 0);
}

// ---------------------------------------------------------------------------
// French knots and beads

void PointToolPress(c_Object& o, int16_t button, float x, float y, int16_t /*shift*/) {
    // Serves both point tools: tool 7 works on knots, any other on beads. The left button stores
    // the point and draws it straight onto the canvas as a preview, with the record following in
    // PointToolRelease. The right button deletes at once and leaves ToolPoints empty, so its
    // release has nothing to do.
    const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
    if (!w) return;
    const bool knot = w->Tool == 7;
    const ToolPointer p = ToolPointerOf(o, x, y);
    if (p.Column < 1 || p.Row < 1 || p.Column > o.Width || p.Row > o.Height) {
        // Beside the pattern only its right and bottom border lines take a point.
        if (p.Column < 1 || p.Row < 1 || p.Column > o.Width + 1 || p.Row > o.Height + 1) return;
    }
    const std::array<int16_t, 2> h = StHalfCells(p.Column, p.Row, p.Code);
    if (button == 1) {
        // While a point is waiting for its release, further calls do not move it.
        if (o.ToolPoints[0] != 0) return;
        if (!StPointValid(o, static_cast<int16_t>(p.Column), static_cast<int16_t>(p.Row), p.Code)) return;
        o.ToolPoints[0] = static_cast<int16_t>(p.Column);
        o.ToolPoints[1] = static_cast<int16_t>(p.Row);
        o.ToolPoints[2] = p.Code;
        PictureBox* canvas = BoxOf(o.ViewPicture[0]);
        const int16_t pen = w->CurPen;
        if (canvas && pen >= 0 && pen <= o.PenCount) {
            const std::array<float, 2> v = StSnapInView(o, p.Column, p.Row, p.Code);
            const PalEnt& record = o.Pens.at(static_cast<size_t>(pen));
            if (knot) KnotDraw(*canvas, w->ShowSymbols, v[0], v[1], o.ZoomX[0], o.ZoomY[0], record, w->ShowBlends, pen);
            else BeadDraw(*canvas, w->ShowSymbols, v[0], v[1], o.ZoomX[0], o.ZoomY[0], record, pen);
            canvas->Refresh();
        }
        return;
    }
    std::vector<PointRecord>& list = knot ? o.PointRecords : o.Beads;
    int32_t& count = knot ? o.PointCount : o.BeadCount;
    const int32_t at = PointRecordFind(h[0], h[1], list, count, false);
    if (at <= 0) return;
    // A copy is taken because the second search, called with true, removes the record whose
    // position and pen the undo entry needs.
    const PointRecord old = list.at(static_cast<size_t>(at));
    SoundPlay(4, 0, false);
    o.UndoSave(knot ? 302 : 402, old.X, old.Y, 0, 0, old.Pen);
    PointRecordFind(h[0], h[1], list, count, true);
    tme::Redraw(o, 0, 0);
}

// Writes the point stored by the press, then its mirror copies, and redraws. The pointer position
// is ignored, so moving the mouse before letting go does not shift the point.
void PointToolRelease(c_Object& o, int16_t /*button*/, float, float, int16_t) {
    const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
    if (!w || o.ToolPoints[0] == 0) return;
    const bool knot = w->Tool == 7;
    std::vector<PointRecord>& list = knot ? o.PointRecords : o.Beads;
    int32_t& count = knot ? o.PointCount : o.BeadCount;
    const int16_t op = knot ? 301 : 401;
    SoundPlay(3, 0, false);
    int32_t undo = 0;
    o.ClassStitchWrite(0, list, count, undo, op);
    const uint8_t sym = w->Symmetry & 3;
    for (int16_t mode : {int16_t(1), int16_t(2), int16_t(3)}) {
        if ((sym & mode) != mode) continue;
        const std::array<int16_t, 3> m = StMirror(*w, o.ToolPoints[0], o.ToolPoints[1], o.ToolPoints[2], mode);
        if (!StPointValid(o, m[0], m[1], m[2])) continue;
        // The first argument of ClassStitchWrite is an offset into ToolPoints: 0 is the point
        // itself, and 3 the mirror copy put here, overwritten for each mode.
        o.ToolPoints[3] = m[0];
        o.ToolPoints[4] = m[1];
        o.ToolPoints[5] = m[2];
        o.ClassStitchWrite(3, list, count, undo, op);
    }
    if (undo > 1) o.UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, undo);
    o.ToolPoints[0] = 0;
    StRepaint(o);
}

// ---------------------------------------------------------------------------
// Fill

void FillPress(c_Object& o, int16_t /*button*/, float x, float y, int16_t /*shift*/) {
    // The first point is kept while the button is held, so the fill starts where the press was and
    // not where the release is.
    if (o.ToolPoints[0] != 0) return;
    const ToolPointer p = ToolPointerOf(o, x, y);
    o.ToolPoints[0] = Narrow16(2 * int64_t(p.Column) + (p.Code % 3 == 2 ? 1 : 0));
    o.ToolPoints[1] = Narrow16(2 * int64_t(p.Row) + (p.Code > 2 ? 1 : 0));
}

void FillRelease(c_Object& o, int16_t button, float, float, int16_t) {
    const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
    const int16_t ax = o.ToolPoints[0], ay = o.ToolPoints[1];
    // Cleared before any return, so a release that does nothing cannot block the next press, which
    // ignores new points while one is stored.
    o.ToolPoints[0] = 0;
    if (!w || ax == 0) return;
    int16_t pen = 0, second = 0, style = 0;
    // A plain fill uses the current pen on the left button and pen 0 on the right. With a filling
    // pattern the right button swaps the two pens.
    if (FillMode == 0) {
        pen = button == 1 ? w->CurPen : int16_t(0);
    } else {
        pen = button == 1 ? FillPen1 : FillPen2;
        second = button == 1 ? FillPen2 : FillPen1;
        style = FillMode;
    }
    const bool laid = o.AreaFill(ax, ay, pen, second, style);
    if (laid) {
        SoundPlay(button == 1 ? 3 : 4, 0, false);
        tme::Redraw(o, 0, 0);
    }
    // A fill that changed no cell says so, and with a filling pattern
    // where its colours are chosen.
    if (laid && o.AreaFillChanged == 0) {
        if (FillMode == 0)
            MainStatusNotice(LangText(TextId(0x2C23)));
        else if (pen == 0 && second == 0)
            MainStatusNotice(LangText(TextId(0x2C24)));
        else
            MainStatusNotice(LangText(TextId(0x2C25)));
    }
}

// ---------------------------------------------------------------------------
// The colour picker

void PickerHover(c_Object& o, float x, float y, int16_t /*shift*/) {
    const ToolPointer p = ToolPointerOf(o, x, y);
    o.ObjectTipText(static_cast<int16_t>(p.Column), static_cast<int16_t>(p.Row), p.Fx, p.Fy, 0);
    CtlCursorSet(o.ViewPicture[0].data(), 1400, 0);
    // Refreshed on every hover, -1 included, because PickerRelease takes the colour from here and
    // does not read the picture again.
    o.PickedColour = UnderlayColourAt(o, x, y);
}

// Maps the pointer back through the last drawing of the background picture to one of its pixels.
// Every failure gives -1, which cannot be mistaken for a colour, as colours run from 0 to
// 0xFFFFFF.
int32_t UnderlayColourAt(const c_Object& o, float x, float y) {
    const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
    if (!w || w->PicNames[0].empty()) return -1;
    const PictureBox* under = BoxOf(o.UnderlayBox[0]);
    if (!under || under->Image().isNull()) return -1;
    // The pointer in twips from the canvas's corner, then the part of the
    // view that the picture covered when it was last drawn.
    const double px = double(x) * w->ViewCount[0] * o.ZoomX[0];
    const double py = double(y) * w->ViewCount[1] * o.ZoomY[0];
    const std::array<float, 8>& m = o.UnderlayMap;
    // A map without width or height means there is no drawn part to look in, and it would also
    // divide by zero below.
    if (!(m[6] > 0.0f && m[7] > 0.0f) || !std::isfinite(px) || !std::isfinite(py)) return -1;
    if (px < m[4] || px > double(m[4]) + m[6] || py < m[5] || py > double(m[5]) + m[7]) return -1;
    const int32_t tx = CLng(TwipsPerPixelX), ty = CLng(TwipsPerPixelY);
    if (tx <= 0 || ty <= 0) return -1;
    // Takes the share of the drawn width, scales it to the source part and turns twips into
    // pixels. With m[4] = 150, m[6] = 1500, m[2] = 3000, m[0] = 0 and 15 twips per pixel, px = 900
    // gives 0.5 * 3000 / 15 = pixel 100.
    const int32_t sx = CLng((px - m[4]) / m[6] * m[2] + m[0]) / tx;
    const int32_t sy = CLng((py - m[5]) / m[7] * m[3] + m[1]) / ty;
    const QImage& img = under->Image();
    // Still needed after the area test: at the far edge the share is 1, which can give an index
    // equal to the width or height.
    if (sx < 0 || sy < 0 || sx >= img.width() || sy >= img.height()) return -1;
    const QRgb q = img.pixel(sx, sy);
    return RGB(uint8_t(qRed(q)), uint8_t(qGreen(q)), uint8_t(qBlue(q))).ToLong();
}

// A stitch under the pointer wins: its pen becomes the current one. Only where no pen is found
// does the background colour count, and then a pen is made from it, located in the palette or
// added, and, if asked for, used at once for a stitch.
void PickerRelease(c_Object& o, int16_t button, float x, float y, int16_t shift) {
    WindowSlot* w = WindowIfUsed(o.OwnerWindow);
    if (!w) return;
    o.ClassFindPenInfo(x, y, 0);
    // The search leaves its result in shared globals, so both values are copied before anything
    // else can overwrite them.
    const PalEnt hover = InfoPenRecord;
    const int16_t hoverIndex = InfoPen;
    if (!hover.MakerCode[1].empty()) {
        int16_t index = 0;
        // The reported index is trusted only if its pen equals the found record; otherwise the
        // palette is searched, and a pen that is not in it changes nothing.
        if (hoverIndex >= 1 && hoverIndex <= o.PenCount && PenSame(o.Pens.at(static_cast<size_t>(hoverIndex)), hover))
            index = hoverIndex;
        for (int16_t i = 1; i <= o.PenCount && index == 0; ++i)
            if (PenSame(o.Pens.at(static_cast<size_t>(i)), hover)) index = i;
        if (index == 0) return;
        w->CurPen = index;
        o.PaletteScroll = static_cast<int16_t>(index - 1);
        WindowFlagsSet(o.OwnerWindow, 9, false);
        return;
    }
    // The low seven bits choose how a colour becomes a pen and bit 0x80 asks for a stitch as well:
    // 0x81 makes a custom pen and stitches with it.
    const int16_t capture = static_cast<int16_t>(PickerUnderlayMode & 0x7F);
    if (capture == 0 || o.PickedColour == -1) return;
    PalEnt pen;
    const Color colour(static_cast<uint32_t>(o.PickedColour));
    if (capture == 1) {
        char hex[16];
        // The mask keeps the text to six digits: a picked value of 255 gives the number 255 and
        // the name (#0000FF).
        std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(o.PickedColour) & 0xFFFFFFu);
        pen.Kind[1] = 0;
        pen.MakerCode[1] = "CUS";
        pen.MakerName[1] = "RGB";
        pen.FlossNo[1] = std::to_string(o.PickedColour);
        pen.FlossName[1] = std::string("(#") + hex + ")";
        pen.Colors[1] = colour;
        pen.Strands[1] = 2;
        pen.Wish = 47;
    } else {
        pen = PaletteDefaultNearest(colour);
        if (pen.MakerCode[1].empty()) return;
    }
    const int16_t index = o.ColorLocate(PenKey(pen, 0), 0, 1);
    // Compared with the later counts to see who wrote entries. Counts of 10, 11 and 12 mean a new
    // pen and then a stitch, which get joined; 10, 10 and 11 mean the pen was already there, so no
    // joint is needed.
    const int32_t entriesBefore = o.UndoEntryCount;
    if (index != 0) {
        w->CurPen = index;
        o.PaletteScroll = static_cast<int16_t>(index - 1);
    } else {
        o.ColorAdd(pen.Kind[1], pen.MakerCode[1], pen.MakerName[1], pen.FlossNo[1], pen.FlossName[1], pen.Colors[1],
                   pen.Wish, -1);
    }
    WindowFlagsSet(o.OwnerWindow, 9, false);
    if ((PickerUnderlayMode & 0x80) != 0) {
        // The tool follows the kind of the default palette list, whatever
        // the capture mode made of the pen.
        const bool bead = DefaultMatchList.Kind == 1;
        const int32_t penEntries = o.UndoEntryCount;
        w->Tool = bead ? int16_t(8) : int16_t(1);
        // Puts the picker, tool 14, back when the block is left, even by an exception. It looks
        // the window up again and does not reuse w, as the slot may no longer be in use after the
        // mouse calls.
        struct ToolBack {
            c_Object& o;
            ~ToolBack() {
                if (WindowSlot* again = WindowIfUsed(o.OwnerWindow)) again->Tool = 14;
            }
        } toolBack{o};
        o.MouseDown(button, x, y, shift);
        // Beads are recorded on release, so the press alone would leave only a preview on the
        // canvas.
        if (bead) o.MouseUp(button, x, y, shift);
        // The new pen and its stitch are one gesture: a joint over the
        // stitch's step takes the pen's entry back with it.
        if (penEntries > entriesBefore && o.UndoEntryCount > penEntries)
            o.UndoSave(4012, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    }
}

// ---------------------------------------------------------------------------

void EditorToolsInstall() {
    // The table belongs to the class, not to one pattern, so a single call serves all objects.
    // Commands is indexed by the kind of object: 1 for areas, 2 for back stitches.
    c_Object::EditorLinks& e = c_Object::Editor;
    e.RubberBandPress = SelectionBandPress;
    e.FloatingAreaPress = SelectionFloatingPress;
    e.SelectionRelease = SelectionRelease;
    e.SelectionHover = SelectionHover;
    e.BackStitchPress = BackStitchPress;
    e.BackStitchRelease = BackStitchRelease;
    e.BackStitchHover = BackStitchHover;
    e.PointToolPress = PointToolPress;
    e.PointToolRelease = PointToolRelease;
    e.FillPress = FillPress;
    e.FillRelease = FillRelease;
    e.PickerHover = PickerHover;
    e.PickerRelease = PickerRelease;
    e.Commands[1] = AreaObjectCommand;
    e.Commands[2] = BackStitchCommand;
}

} // namespace tme
