// The hover of the pattern canvas: cursors by tool, the symmetry-centre
// preview, the outline of a detail window being placed, the cursor marker
// and the object tooltips.
#include "core/c_Config.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"

namespace tme {

namespace {

float HoverLimit(float v) {
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

} // namespace

void c_Object::MouseMove(float x, float y, int16_t shift) {
    if (FileBusy != 0 || LibraryBusy != 0) return;
    x = HoverLimit(x);
    y = HoverLimit(y);

    if (SymSel != 0) {
        CanvasCursor(2006);
        const std::array<float, 2> c = SymCentreUnder(x, y);
        DrawSymmetryAxis(-1, c[0], c[1]);
        return;
    }

    const PointerCells p = PointerCellsOf(x, y);
    const WindowSlot* w = WindowIfUsed(OwnerWindow);
    const int16_t tool = CfgTinyGUI != 0 ? int16_t(0) : (w ? w->Tool : int16_t(0));
    ClassViewCursorMove(x, y, tool);
    auto hover = [&](const std::function<void(c_Object&, float, float, int16_t)>& link) {
        if (link) link(*this, x, y, shift);
    };
    const bool family3 = ClassIsTyp(-1) == 3;

    switch (tool) {
    case 0:
        hover(Editor.SelectionHover);
        return;
    case 1:
        if (ShapeKind != 0) {
            CanvasCursor(family3 ? 4002 : 102);
            return;
        }
        CanvasCursor(family3 ? 4001 : 101);
        break;
    case 2:
    case 3:
    case 4:
    case 5: CanvasCursor(static_cast<int16_t>(100 * tool)); break;
    case 6: hover(Editor.BackStitchHover); return;
    case 7: CanvasCursor(700); break;
    case 8: CanvasCursor(800); break;
    case 9:
    case 10:
    case 11:
    case 12: hover(Editor.PlacingHover); return;
    case 13:
        ObjectTipText(static_cast<int16_t>(p.Column), static_cast<int16_t>(p.Row), p.Fx, p.Fy, 0);
        CanvasCursor(1300);
        return;
    case 14: hover(Editor.PickerHover); return;
    default: CanvasCursor(family3 ? 4001 : 101); return;
    }
    // Tools 1 (freehand), 2..5, 7 and 8: the tooltip of the object under
    // the pointer.
    ObjectTipText(static_cast<int16_t>(p.Column), static_cast<int16_t>(p.Row), p.Fx, p.Fy, 0);
}

} // namespace tme
