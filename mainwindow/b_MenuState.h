#pragma once
// The state of the main window's menus: the check marks, enabled state,
// visibility and computed captions that follow the settings, the run-time
// modes and the pattern of the active pattern window.
//
// Two mechanisms keep them: the pop-up lists are set just before they open
// (MenusUpdateState with the code of their group), and the main timer sets
// the menu bar's items on every tick (MenusTickState) and once per second
// (MenusSecondState, PalettePopupState).
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/b_ProgramState.h"

namespace tme {

// The number of language items 0..count-1 in m_OptionsLang.
inline int16_t LanguageItemCount = 0;

// ---------------------------------------------------------------------------
// What the menu state reads of the docked panels and of a pattern window's
// form. Without the main window's panels, a panel counts as hidden.

struct MenuPanelFacts {
    bool ToolPaletteShown = false;  // pPal
    bool AvailShown = false;        // AvPanel
    bool PropsShown = false;        // CpPanel
    bool SpecialtyShown = false;    // CsPanel
    bool SpecialtyOwnFile = false;  // its selected stitch lies in the user's stitches folder
    bool LibraryShown = false;      // LbPanel
    bool LibraryOwnItem = false;    // the selected library filter entry's item data is 2
    bool TextShown = false;         // TxPanel
    bool OwnFontSelected = false;   // TxStf enabled and its selected entry's item data is 2
};
MenuPanelFacts MenuPanelFactsRead();

struct MenuWindowFacts {
    uint8_t PasteBits = 0;  // bit value 1: paste as selection possible; 2: as object
    int16_t ViewKind = 0;   // what the window's view shows (10 a library item, 11 an object being placed)
};
// The facts of the pattern window of a slot: the paste state its form keeps
// in the window table and the view kind (CurrentViewKind); nothing for a
// slot that is not in use.
MenuWindowFacts MenuWindowFactsOf(int16_t slot);

// Shows or hides the main window's panels that follow the tick (upper
// panel, tool palette, colour strip); nothing without the panels.
struct MenuTickPanels {
    bool UpPanelVisible = false;
    bool UpPanelEnabled = true;
    bool ToolPaletteVisible = false;
    bool ColourStripVisible = false;
};
void MenuTickPanelsApply(const MenuTickPanels& p);
// Whether the system clipboard holds a picture; unset: the Qt clipboard is
// asked.
inline std::function<bool()> ClipboardHasPictureLink;

// ---------------------------------------------------------------------------

// Sets the items of a pop-up group from the current state: -15 objects, -14
// charms, -13 mount, -12 symmetry, -11 beads, -10 rulers, -9 embroidery
// stitches, -8 embroidery grid, -7 back stitches, -6 cross stitches, -5
// cross-stitch grid, -4 fading, -3 3-D views, -2 zoom, -1 palette, 0
// selection, 1 back-stitch mode, 13 fill, 14 colour picker; other codes
// change nothing. Groups that read the active window need one open.
void MenusUpdateState(int16_t code);

// The per-tick menu state (undo item, panels, the two menu bars, the Window
// menu).
void MenusTickState();
// The once-per-second menu state (the main menus' items).
void MenusSecondState();
// The palette pop-up items set on every tick.
void PalettePopupState();
// Everything the main timer does for the menus in one tick (per tick, once
// per second when TickPhase is 19, the palette items).
void MenusTimerTick();

// Refill the recent-folder menu (m_FileFldOp 0..7) and the recent-file items
// of the File menu (m_FileOp 100..109) from RecentList; each clears its
// RecentChanged entry (core/c_Recent.h), which the main timer reads.
void RecentFoldersMenuFill();
void RecentFilesMenuFill();
// Refills m_OptionsLang 0.. with the language files and sets
// LanguageItemCount.
void LanguageMenuFill();

// The scale factor of selection window size code 0..2 as the menu shows it:
// "1", "1.5", "2".
std::string MenuSizeFactorText(int16_t code);

} // namespace tme
