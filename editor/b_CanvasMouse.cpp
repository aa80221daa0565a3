// The canvas entries of the pattern windows.
#include "editor/b_CanvasMouse.h"

#include <memory>

#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"

namespace tme {

namespace {

std::shared_ptr<c_Object> CanvasDocument(int16_t slot) {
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

} // namespace tme
