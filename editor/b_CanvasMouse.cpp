// The canvas entries of the pattern windows.
#include "editor/b_CanvasMouse.h"

#include "core/b_ProgramState.h"

#include <memory>

#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"

namespace tme {

namespace {

std::shared_ptr<c_Object> CanvasDocument(int16_t slot) {
    if (EditLock == -2) return nullptr;  // an animated picture is being recorded
    if (slot < 1 || slot > kWindowSlotMax || !WindowIfUsed(slot)) return nullptr;
    return ObjectOfWindowIfAny(slot);
}

} // namespace

void CanvasMouseDown(int16_t slot, int16_t button, int16_t shift, float x, float y) {
    if (button != 1 && button != 2) return;
    if (const std::shared_ptr<c_Object> o = CanvasDocument(slot)) o->MouseDown(button, x, y, shift);
}

void CanvasMouseMove(int16_t slot, int16_t shift, float x, float y) {
    if (const std::shared_ptr<c_Object> o = CanvasDocument(slot)) o->MouseMove(x, y, shift);
}

void CanvasMouseUp(int16_t slot, int16_t button, int16_t shift, float x, float y) {
    if (button != 1 && button != 2) return;
    if (const std::shared_ptr<c_Object> o = CanvasDocument(slot)) o->MouseUp(button, x, y, shift);
}

void CanvasMouseCancel(int16_t slot) {
    if (const std::shared_ptr<c_Object> o = CanvasDocument(slot)) o->MouseGestureCancel();
}

void CanvasCommand(int16_t slot, int16_t cmdId) {
    if (const std::shared_ptr<c_Object> o = CanvasDocument(slot)) o->MenuClick(cmdId, std::string(), 0, 0.0f, 0.0f);
}

void CanvasEscape(int16_t slot) {
    const std::shared_ptr<c_Object> o = CanvasDocument(slot);
    if (!o) return;
    o->LeaveAnySelected(1);
    WindowSlot* current = CurrentWindow > 0 ? WindowIfUsed(CurrentWindow) : nullptr;
    if (!current) return;
    if (current->Tool == 0 && SelItemMode == 51) {
        SelItemMode = 53;
        o->MouseMove(0.0f, 0.0f, 0);
    } else if (current->Tool == 11 && current->PickOnce > 0) {
        current->Tool = 0;
        current->PickOnce = 0;
        WindowFlagsSet(CurrentWindow, 0x2000000, false);
    }
}

} // namespace tme
