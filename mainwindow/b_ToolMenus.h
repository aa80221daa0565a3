#pragma once
// The options of the editing tools in the main window's menus: the Tools
// menu's six tool submenus (shapes, auto back stitch, charms and buttons,
// fill, colour picker, symmetry) and their items, the island-detection
// options, and the Edit menu with its submenus. The same item lists are the
// tool palette's pop-ups; a submenu title that opens under the menu bar
// presses its tool on the palette with the right button, having set the
// tool's ToolPopupFlags entry so that the palette selects the tool without
// showing the pop-up a second time.
#include <cstdint>
#include <functional>

namespace tme {

// Click handlers, by menu.
void ToolsMenuClick();                 // m_Tools drops down
void EditMenuClick();                  // m_Edition drops down
void ToolTitleClick(int16_t flag);     // m_CSshapes (2), m_ChBt (4), m_Fill (5), m_Picker (6) open
void BSmodeClick(int16_t index);
void CSmodeClick(int16_t index);
void FillOpClick(int16_t index);
void IslModeClick(int16_t index);
void PickerOpUnlClick(int16_t index);
void SymmetryOpClick(int16_t index);
void EditClick(int16_t index);
void Edit2Click(int16_t index);
// The Tools menu's own items: the batch conversion tool (0); the tools of
// other parts through the menu command link.
void ToolsOpClick(int16_t index);
void ToolsMoreOpClick(int16_t index);
// The selection-mode menu: the kinds a selection takes (0..3, 5), select
// and deselect all (51, 52), cut regions (72); hidden regions, drawn shapes
// and detail windows in its submenus. SelModeSet sets the selection tool's
// mode.
void SelItemsOpClick(int16_t index);
void SelItemsOpShpClick(int16_t index);
void SelItemsOpDrwClick(int16_t index);
void SelItemsOpVPClick(int16_t index);
void SelModeSet(int16_t mode);

// The Tools and Edit menus closed: the tool pop-up flags they set and no
// palette press took are dropped, so that the next right press on the
// palette shows its pop-up.
void ToolMenusClosed();

// Installs the handlers of the tool menus, the palette pop-up and the
// pop-up forwarding of the editor's context menus.
void ToolMenusHandlersInstall();

} // namespace tme
