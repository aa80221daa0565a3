// The object toolbar's cells: hit tests, the commands of each cell, the hover
// texts and the pan drag with its undo grouping.
#include "editor/b_ObjectBar.h"

#include <cmath>

#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "pattern/c_Object.h"
#include "render/b_Zoom.h"

namespace tme {

namespace {

constexpr float kCell = 300.0f;

bool BarOutside(float x, float y, const ObjBarWindow& w) {
    return !(x >= 0.0f) || x > w.Width || !(y >= 0.0f) || y > w.Height;
}

// A cell in a list that is not open.
bool BarClosedList(const c_Object& obj, int16_t c, int16_t r) { return c >= 2 && r >= 1 && obj.ToolbarMode() + 1 != c; }

void BarSend(c_Object& obj, int16_t id, int16_t value = 0, float a = 0.0f, float b = 0.0f) {
    obj.MenuClick(id, std::string(), value, a, b);
}

void BarPointer(const ObjBarWindow& w, float x, float y) {
    if (w.PointerTo) w.PointerTo(x, y);
}

// Two or more pan commands of one drag become one undo step.
void BarDragClose(c_Object& obj, ObjBarDrag& d) {
    if (d.Steps == 0.0f) return;
    const int32_t n = static_cast<int32_t>(d.Steps);
    d.Steps = 0.0f;
    if (n > 1) obj.UndoSave(4011, 0, 0, 0, 0, 0, 0, 0, 0, 0, n);
}

} // namespace

int32_t ObjBarTextId(int16_t c, int16_t r, int16_t sel) {
    const auto pick = [r](std::initializer_list<int32_t> ids) -> int32_t {
        return r >= 0 && static_cast<size_t>(r) < ids.size() ? *(ids.begin() + r) : 0;
    };
    switch (c) {
    case 0:
        if (r == 0) return 0;
        if (r == 1) return 0x1402;
        if (r == 2) return sel == 1 ? 0x1409 : (sel == 0 || sel == 2) ? 0x140A : 0;
        return 0x1541;
    case 1: return sel == 1 ? 0x1403 : 0x1404;
    case 2: return pick({0x106D, 0x106F, 0x1070, 0x106E});
    case 3: return pick({0x105E, 0x1414, 0x1415, 0x1416, 0x1417, 0x1418, 0x15A5, 0x15A7, 0x1407, 0x1408});
    case 4:
        if (r >= 0 && r <= 4) return 0x1419 + r;
        if (r >= 5 && r <= 7) return 0x144A + r - 5;
        return 0;
    case 5:
        if (r >= 0 && r <= 8) return 0x1422 + r;
        return r == 9 ? 0x142E : 0;
    case 6: return pick({0x1075, 0x141A, 0x141B, 0x141C, 0x141D});
    case 7: return pick({0x1079, 0x1407, 0x1408});
    case 8: return pick({0x1072, 0x1050, 0x1051, 0x104D});
    default: return 0;
    }
}

void ObjBarMouseDown(c_Object& obj, ObjBarDrag& d, float x, float y, const ObjBarWindow& w) {
    if (BarOutside(x, y, w)) return;
    const int16_t c = static_cast<int16_t>(std::floor(x / kCell));
    const int16_t r = static_cast<int16_t>(std::floor(y / kCell));
    if (BarClosedList(obj, c, r)) return;
    const int16_t s = obj.ClassIsSel();
    const auto toggle = [&](int16_t column) { BarSend(obj, 166, static_cast<int16_t>(-(column - 1))); };
    switch (c) {
    case 0:
        BarSend(obj, 166, 0);
        if (r == 0) {
            if (w.Escape) w.Escape();
        } else if (r == 1) {
            BarSend(obj, s == 1 ? 1 : 101);
        } else if (r == 2) {
            BarSend(obj, s == 1 ? 21 : 121);
        } else if (obj.ClassSingleColSel() != 0) {
            BarSend(obj, s == 1 ? 19 : 114);
        }
        return;
    case 1:
        BarSend(obj, 166, 0);
        BarSend(obj, s == 1 ? 2 : 102);
        return;
    case 2:
        toggle(2);
        if (r >= 1 && r <= 3) BarSend(obj, static_cast<int16_t>(r == 3 ? 170 : 170 + r));
        BarPointer(w, 750.0f, 150.0f);
        return;
    case 3:
        if (r == 8 || r == 9) {
            const int32_t v = obj.ClassGetCharmValues(15, 0, true).Number ^ ((r - 7) * 4);
            BarSend(obj, 168, static_cast<int16_t>(v));
            BarPointer(w, 1050.0f, r * kCell + 150.0f);
            return;
        }
        if (r >= 10) {
            BarPointer(w, 1050.0f, r * kCell + 150.0f);
            return;
        }
        toggle(3);
        if (r >= 1 && r <= 7 && w.OutlineSet) w.OutlineSet(static_cast<int16_t>(r - 1));
        BarPointer(w, 1050.0f, 150.0f);
        return;
    case 4:
        toggle(4);
        if (r >= 1 && r <= 4) BarSend(obj, static_cast<int16_t>(145 + r));
        else if (r >= 5 && r <= 7) BarSend(obj, static_cast<int16_t>(275 + r));
        BarPointer(w, 1350.0f, 150.0f);
        return;
    case 5:
        toggle(5);
        if (r >= 1 && r <= 9) {
            if (r == 9) {
                // The gradient needs its colours: sent only when confirmed.
                DialogKind = 0;
                if (w.GradientDialog) w.GradientDialog();
                if (DialogKind != 0) BarSend(obj, 159);
            } else {
                BarSend(obj, static_cast<int16_t>(150 + r));
            }
        }
        BarPointer(w, 1650.0f, 150.0f);
        return;
    case 6:
        toggle(6);
        if (r >= 1 && r <= 4) BarSend(obj, static_cast<int16_t>(184 + r));
        BarPointer(w, 1950.0f, 150.0f);
        return;
    case 7:
        if (r == 0) {
            toggle(7);
            BarPointer(w, 2250.0f, 150.0f);
        } else if (r == 1 || r == 2) {
            const int32_t v = obj.ClassGetCharmValues(14, 0, true).Number ^ r;
            BarSend(obj, 167, static_cast<int16_t>(v));
            BarPointer(w, 2250.0f, r * kCell + 150.0f);
        } else {
            BarPointer(w, 2250.0f, r * kCell + 150.0f);
        }
        return;
    case 8:
        if (r == 3) {
            if (ClassGetZoomPic(obj, 3) > 0.0f) {
                d.Active = -1.0f;
                if (w.PanShow) w.PanShow(true);
                d.OriginX = x - 300.0f;
                d.OriginY = y - 300.0f;
                d.LastX = -1.0f;
                d.LastY = -1.0f;
                d.Steps = 0.0f;
                if (w.BarCursor) w.BarCursor(2006);
            } else {
                d.Active = 0.0f;
            }
            BarPointer(w, 2550.0f, 1050.0f);
        } else if (r == 0) {
            d.Active = 0.0f;
            toggle(8);
            BarPointer(w, 2550.0f, 150.0f);
        } else if (r == 1 || r == 2) {
            d.Active = 0.0f;
            BarSend(obj, r == 1 ? 180 : 181);
            BarPointer(w, 2550.0f, r * kCell + 150.0f);
        } else {
            BarPointer(w, 2550.0f, r * kCell + 150.0f);
        }
        return;
    default: return;
    }
}

std::string ObjBarMouseMove(c_Object& obj, ObjBarDrag& d, float x, float y, const ObjBarWindow& w, bool& hover) {
    hover = false;
    if (d.Active != 0.0f) {
        const float fx = std::fmin(std::fmax((x - d.OriginX) / 600.0f, 0.0f), 1.0f);
        const float fy = std::fmin(std::fmax((y - d.OriginY) / 600.0f, 0.0f), 1.0f);
        if (fx == d.LastX && fy == d.LastY) return {};
        BarSend(obj, 182, 0, fx, fy);
        d.LastX = fx;
        d.LastY = fy;
        d.Steps += 1.0f;
        return {};
    }
    BarDragClose(obj, d);
    if (w.PanShow) w.PanShow(false);
    if (BarOutside(x, y, w)) return {};
    hover = true;
    const int16_t c = static_cast<int16_t>(std::floor(x / kCell));
    const int16_t r = static_cast<int16_t>(std::floor(y / kCell));
    if (BarClosedList(obj, c, r)) return {};
    const int32_t t = ObjBarTextId(c, r, obj.ClassIsSel());
    if (t == 0) return {};
    return " " + StrReplace("&", "", LangText(static_cast<int16_t>(t))) + " ";
}

void ObjBarMouseUp(c_Object& obj, ObjBarDrag& d, const ObjBarWindow& w) {
    BarDragClose(obj, d);
    if (w.PanShow) w.PanShow(false);
    d.Active = 0.0f;
    if (w.BarCursor) w.BarCursor(2001);
}

} // namespace tme
