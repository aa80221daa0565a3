#include "editor/b_FloatingTurn.h"

#include "core/b_Controls.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"

#include <QWidget>

namespace tme {

bool FloatingTurnFlip(c_Object& o, c_Object& floating, int16_t slot, int16_t step, const FloatingTurnCodes& codes,
                      int16_t placement, CharmPlace* place) {
    const auto turn = [&](bool clockwise) {
        o.UndoSave(clockwise ? codes.Clockwise : codes.CounterClockwise, slot, clockwise ? -1 : 0, placement);
        floating.AreaRotate(clockwise);
        if (place) std::swap(place->Width, place->Height);
    };
    const auto flip = [&](bool leftRight) {
        o.UndoSave(leftRight ? codes.LeftRight : codes.TopBottom, slot, leftRight ? -1 : 0, placement);
        floating.AreaFlip(leftRight);
    };
    switch (step) {
    case 0: turn(true); return true;
    case 1: turn(false); return true;
    case 2: flip(true); return true;
    case 3: flip(false); return true;
    case 4:
    case 5:
        turn(step == 5);
        flip(false);
        o.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
        return true;
    default: return false;
    }
}

std::pair<float, float> FloatingHandlePoint(int16_t kind, bool side, float W, float H, int16_t w, int16_t h) {
    const float cw = w > 0 ? W / static_cast<float>(w) : W;
    const float ch = h > 0 ? H / static_cast<float>(h) : H;
    switch (kind) {
    case 1: return {0.0f, side ? H : 0.0f};
    case 2: return {W, side ? H : 0.0f};
    case 3: return {W / 2.0f, side ? H : 0.0f};
    case 4: return {side ? W : 0.0f, H / 2.0f};
    case 5: return {cw / 2.0f, ch / 2.0f};
    default: return {W - cw / 2.0f, ch / 2.0f};
    }
}

bool FloatingHandleSide(int16_t kind, float fx, float fy, int16_t x, int16_t y, int16_t w, int16_t h) {
    return kind == 4 ? fx > x + w / 2.0f : fy > y + h / 2.0f;
}

void FloatingPointerToHandle(c_Object& o, int16_t kind, bool side, int16_t w, int16_t h) {
    QWidget* box = o.ObjectBox[0].data();
    if (!box) return;
    const auto* b = qobject_cast<PictureBox*>(box);
    const float W = b ? b->Width() : 0.0f, H = b ? b->Height() : 0.0f;
    const auto at = FloatingHandlePoint(kind, side, W, H, w, h);
    CursorToControl(box, at.first, at.second);
}

} // namespace tme
