// Placed and floating objects.
#include "render/b_FloatingObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <QVariant>
#include <QWidget>

#include "core/b_Controls.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "render/b_ViewContext.h"

namespace tme {

namespace {

// The table record of slot obj as the object sees it; false for a slot
// without one.
bool FloatingRecordOf(int16_t obj, ObjectTableRecord& out) {
    // Both ways of having no record, from the lookup or from the slot itself, reach the caller as
    // false, so out may only be used after true.
    return ObjectRecordRead(obj, out);
}

} // namespace

// ---------------------------------------------------------------------------
// Inserting a picked item

void ObjectInsert(c_Object& host, int16_t kind, int16_t x, int16_t y) {
    // The checks up to the count run before anything is created, so an error raised by one of them
    // leaves nothing to take back.
    if (kind < 1 || kind > 4) RaiseError(ErrInvalidArgument, "no such kind of object to insert");
    const int16_t window = host.OwnerWindow;
    if (window < 1 || window > kWindowSlotMax) RaiseError(ErrSubscript, "the pattern has no window");
    const int16_t source = InsertObjectTables[static_cast<size_t>(kind - 1)][static_cast<size_t>(window)];
    if (source < 1 || !ObjectTable.Allocated() || source > ObjectTableCount || !ObjectTable[source].Obj)
        RaiseError(ErrInvalidArgument, "nothing picked to insert");
    const int32_t count = CheckedAdd<int32_t>(host.CharmPlaceCount, 1);

    // The copy first: it only adds a record to the object table, which the
    // undo entry takes away again together with the placement.
    int16_t copy = 0;
    // The host's data call follows the copy on both paths, so a failed copy leaves the host in the
    // same selection as a successful one.
    try {
        copy = ObjectDuplicate(source, window, host.ObjectId, std::string());
    } catch (...) {
        host.ClassSetData(0, 0);
        throw;
    }
    host.ClassSetData(0, 0);
    try {
        // Saved before the placement is appended, so the entry holds the list without it. If
        // saving fails, the copy is freed, since no placement would refer to it.
        host.UndoSave(2001);
    } catch (...) {
        ObjectFree(copy, false);
        throw;
    }

    const ObjectSlot& s = ObjectTable[source];
    // Placements count from 1 and element 0 is unused. With 2 placements the vector is cut or
    // grown to 3 elements, so the new one lands at index 3, which is the new count.
    host.CharmPlacements.resize(static_cast<size_t>(host.CharmPlaceCount) + 1);
    host.CharmPlacements.push_back(CharmPlace{copy, x, y, s.SizeW, s.SizeH, 0});
    host.CharmPlaceCount = count;
    ObjectSlot& n = ObjectTable[copy];
    n.PosX = x;
    n.PosY = y;
    n.Name = s.Name;
    n.Texts = s.Texts;
    if (kind == 3) {
        n.FloatKind = s.FloatKind;
        n.Layer = s.Layer;
    }
    if (kind == 2 || kind == 4) {
        // The pens of a motif or text join the host's palette.
        c_Object& picked = *s.Obj;
        // The picked object's usage is gathered before the host merges pens; the host's own data
        // call comes last, after the merge.
        picked.ClassGetUsage(0, 0);
        picked.ClassSetData(0, 0);
        host.PensMerge(-1);
    }
    host.ClassSetData(0, 0);
}

// ---------------------------------------------------------------------------
// Hit tests

bool ObjectHitTest(const c_Object& /*host*/, float x, float y, int16_t obj, int16_t part) {
    ObjectTableRecord r;
    if (!FloatingRecordOf(obj, r) || r.Kind != 0) return false;
    const float x0 = r.PosX, y0 = r.PosY, w = r.SizeW, h = r.SizeH;
    // A one-cell side gets half the tolerance so that its zones stay apart. At x0 = 10 and width 1
    // the left, centre and right zones are 9.75 to 10.125, 10.25 to 10.75 and 10.875 to 11.25;
    // with 0.5 the first two would overlap.
    const float tx = r.SizeW > 1 ? 0.5f : 0.25f;
    const float ty = r.SizeH > 1 ? 0.5f : 0.25f;
    auto in = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    const bool left = in(x, x0 - tx, x0 + tx / 2.0f);
    const bool centreColumn = in(x, x0 + w / 2.0f - tx, x0 + w / 2.0f + tx);
    const bool right = in(x, x0 + w - tx / 2.0f, x0 + w + tx);
    const bool top = in(y, y0 - ty, y0 + ty / 2.0f);
    const bool centreRow = in(y, y0 + h / 2.0f - ty, y0 + h / 2.0f + ty);
    const bool bottom = in(y, y0 + h - ty / 2.0f, y0 + h + ty);
    // Starts no higher than the top zone ends: for y0 = 10 and ty = 0.5 it spans 10.25 to 11,
    // while the top zone ends at 10.25. Parts 5 and 6 therefore meet the corner zones at most on
    // that edge.
    const bool firstRow = in(y, y0 + 0.5f - ty / 2.0f, y0 + 0.5f + ty);
    switch (part) {
    case 1: return (top || bottom) && left;
    case 2: return (top || bottom) && right;
    case 3: return (top || bottom) && centreColumn;
    case 4: return (left || right) && centreRow;
    case 5: return in(x, x0 + 0.5f - tx, x0 + 0.5f + tx / 2.0f) && firstRow;
    case 6: return in(x, x0 + w - 0.5f - tx / 2.0f, x0 + w - 0.5f + tx) && firstRow;
    default: return false;
    }
}

bool ObjectIsInView(const c_Object& host, int16_t obj) {
    if (Render.Active != 0) return true;
    ObjectTablePlace r;
    if (!ObjectPlaceRead(obj, r)) return false;
    const WindowSlot* w = WindowIfUsed(host.OwnerWindow);
    RECT view;
    if (w) {
        // ViewFirst counts the cells before the view, while object positions start at 1. With
        // ViewFirst 0 and 20 cells shown the range is 1 to 21, the end excluded, so an object
        // starting in column 21 is out of view.
        view.left = w->ViewFirst[0] + 1;
        view.top = w->ViewFirst[1] + 1;
        view.right = view.left + w->ViewCount[0];
        view.bottom = view.top + w->ViewCount[1];
    } else {
        // An empty rectangle meets nothing, so without a window the answer is false.
        view = RECT{1, 1, 1, 1};
    }
    const RECT object{r.PosX, r.PosY, int32_t(r.PosX) + r.SizeW, int32_t(r.PosY) + r.SizeH};
    RECT meet;
    return IntersectRect(meet, view, object) && !IsRectEmpty(meet);
}

// ---------------------------------------------------------------------------
// The floating box, its axis lines and its toolbar

namespace {

bool FloatingToolbarShown(const c_Object& host) {
    return host.PenWindowGet().CurrentTool == 0 && (CfgDispObOl & 8) != 0;
}

void FloatingShow(QWidget* w, bool visible) {
    if (w) w->setVisible(visible);
}

} // namespace

void ObjectSetBoxVisible(c_Object& host, int16_t show) {
    ViewLayerEnter("ObjectSetBoxVisible", {double(show)});
    // The axis lines are left as they are; ObjectDisplay handles those.
    FloatingShow(host.ObjectToolbar[0], show != 0 && FloatingToolbarShown(host));
    FloatingShow(host.ObjectBox[0], show != 0);
}

void ObjectDisplay(c_Object& host, int16_t mode) {
    ViewLayerEnter("ObjectDisplay", {double(mode)});
    // The first line stands for the whole set of bound controls.
    if (!host.AxisLines1[0]) return;
    QWidget* box = host.ObjectBox[0];
    QWidget* bar = host.ObjectToolbar[0];
    QWidget* lines[4] = {host.AxisLines1[0], host.AxisLines1[1], host.AxisLines2[0], host.AxisLines2[1]};
    if (mode == -1) {
        const int16_t width = ObjectBoxStyle == 2 ? 3 : 1;
        // isHidden tells whether the box itself was hidden, so a box whose parent is not yet on
        // screen still counts as shown.
        const bool shown = ObjectBoxStyle > 0 && (CfgDispObOl & 64) == 0 && box && !box->isHidden();
        if (box) {
            const float l = static_cast<float>(LeftTw(box)), t = static_cast<float>(TopTw(box));
            const float wb = static_cast<float>(WidthTw(box)), hb = static_cast<float>(HeightTw(box));
            // Two horizontal lines, then two vertical ones, each just inside the box. At 15 twips
            // per pixel, a box with top 150 and height 300 gets its horizontal lines at 165 and
            // 420.
            const float along[4] = {t + TwipsPerPixelY, t + hb - 2.0f * TwipsPerPixelY, l + TwipsPerPixelX,
                                    l + wb - 2.0f * TwipsPerPixelX};
            for (int k = 0; k < 4; ++k) {
                if (!lines[k]) continue;
                AxisLineEnds e = AxisLineGet(lines[k]);
                // Only the coordinate across the line moves; the ends along it keep their stored
                // values.
                if (k < 2) e.Y1 = e.Y2 = along[k];
                else e.X1 = e.X2 = along[k];
                AxisLineSet(lines[k], e, width);
            }
        }
        for (int k = 0; k < 4; ++k) {
            if (!lines[k]) continue;
            // Without a box the ends stay and only the width is renewed; the lines are then
            // hidden, because shown needs a box.
            if (!box) AxisLineSet(lines[k], AxisLineGet(lines[k]), width);
            lines[k]->setVisible(shown);
        }
        FloatingShow(bar, FloatingToolbarShown(host));
        return;
    }
    FloatingShow(box, mode == -2);
    FloatingShow(bar, false);
    for (QWidget* line : lines) FloatingShow(line, false);
}

// ---------------------------------------------------------------------------
// Axis line controls

AxisLineEnds AxisLineGet(const QWidget* line) {
    AxisLineEnds e;
    if (!line) return e;
    e.X1 = line->property("X1").toFloat();
    e.Y1 = line->property("Y1").toFloat();
    e.X2 = line->property("X2").toFloat();
    e.Y2 = line->property("Y2").toFloat();
    return e;
}

int16_t AxisLineWidth(const QWidget* line) {
    if (!line) return 0;
    const QVariant v = line->property("BorderWidth");
    // A control that never had a width set counts as 1 pixel wide, while a null control gives 0.
    return v.isValid() ? static_cast<int16_t>(v.toInt()) : int16_t(1);
}

void AxisLineSet(QWidget* line, const AxisLineEnds& e, int16_t borderWidth) {
    if (!line) return;
    line->setProperty("X1", e.X1);
    line->setProperty("Y1", e.Y1);
    line->setProperty("X2", e.X2);
    line->setProperty("Y2", e.Y2);
    // The width is stored as given; only the geometry below raises it to at least 1.
    line->setProperty("BorderWidth", static_cast<int>(borderWidth));
    // The control covers the line, its width centred on it.
    const int bw = std::max<int>(borderWidth, 1);
    int left = PixelsX(std::min(e.X1, e.X2)), top = PixelsY(std::min(e.Y1, e.Y2));
    const int length = std::max(PixelsX(std::fabs(e.X2 - e.X1)), PixelsY(std::fabs(e.Y2 - e.Y1)));
    // Equal extents count as across, so a line of no length becomes one pixel long and bw high.
    const bool across = std::fabs(e.X2 - e.X1) >= std::fabs(e.Y2 - e.Y1);
    if (across) {
        // Width 3 moves the control up 1 pixel; widths 1 and 2 leave it in place, so an even width
        // has its extra pixel below the line.
        top -= (bw - 1) / 2;
        line->setGeometry(left, top, std::max(length, 1), bw);
    } else {
        left -= (bw - 1) / 2;
        line->setGeometry(left, top, bw, std::max(length, 1));
    }
}

} // namespace tme
