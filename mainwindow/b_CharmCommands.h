#pragma once
// The charm commands of the main window: the charm and button menu's
// designers (picture, empty and freehand charms), the "Make charm" menu of
// the floating object, and the end step that puts the current window into
// placing (tool 11) after a charm was made or back out of it after a cancel.
#include <cstdint>

namespace tme {

// The charm and button menu for index 1 (picture charm), 3 (empty charm)
// and 4 (freehand charm); false for the other indexes.
bool CharmMenuClick(int16_t index);
// "Make charm" of the floating object: 0 fabric colour, 1 transparent, 2 and
// 3 the same at 1:2.
void ObjectMakeCharmClick(int16_t index);
// "Make charm" of the selection's menu: the same for the floating area.
void SelectionMakeCharmClick(int16_t index);
// After a designer: made puts the window on tool 11; not made takes a window
// on tool 11 back to tool 0. An undo step on the document marks a change.
void CharmPlacingEnd(bool made);
// "Select" of the empty charm: puts the current window on the selection
// tool's button area (tool 0, SelItemMode 128) for the charm of the preset
// and outline. Without an area dragged in EmptyCharmAreaWaitMs the charm is
// dropped and the mode left.
inline int EmptyCharmAreaWaitMs = 20000;
void EmptyCharmAreaStart(int32_t preset, int16_t outline);
// True while an empty charm waits for its area.
bool EmptyCharmAreaPending();
// The dragged area of width x height cells: makes the waiting charm (and
// keeps the size as the last drawn one), then places it; nothing waits,
// nothing is made.
void EmptyCharmAreaDrawn(int16_t width, int16_t height, int16_t countX, int16_t countY);
// Installs the dialogs of the charm commands; their menus' handlers are
// installed with the menus (MenusBuild).
void CharmCommandsInstall();

} // namespace tme
