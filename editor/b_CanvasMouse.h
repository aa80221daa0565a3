#pragma once
// The entries through which a pattern window hands the mouse events of its
// canvas to the document object of its window slot. x and y are fractions
// of the canvas's inner width and height (0 left or top edge, 1 right or
// bottom edge); button 1 left, 2 right; shift 1 Shift, 2 Ctrl, 4 Alt,
// summed. A slot without a window or without a document object is ignored.
#include <cstdint>

namespace tme {

// A press of button 1 or 2, and every move while one of them is held.
void CanvasMouseDown(int16_t slot, int16_t button, int16_t shift, float x, float y);
// A move with no button held.
void CanvasMouseMove(int16_t slot, int16_t shift, float x, float y);
// The release of button 1 or 2.
void CanvasMouseUp(int16_t slot, int16_t button, int16_t shift, float x, float y);
// The canvas lost the pointer while a button was held (another window or a
// dialog took it): the gesture ends without its release.
void CanvasMouseCancel(int16_t slot);
// A command id (-1 the Space key) for the document object of the slot.
void CanvasCommand(int16_t slot, int16_t cmdId);
// Escape outside the quilting editor: the floating selection or object is
// set down; then, in the current window, a pending second step of the
// selection tool (item mode 51) is given up (53) with a hover refresh, or a
// one-time pick of view kind 11 ends (kind and count back to 0, the window
// told that it left kind 11).
void CanvasEscape(int16_t slot);

} // namespace tme
