#pragma once
// The palette pop-up's own work beyond the panels: saving the pens or a
// palette list as a palette file, merging duplicate pens, the highlight,
// order and drag sub-menus, and the palette dialogs they open.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tme {

// The palette dialogs of the palette subsystem, shown modally. Until that
// subsystem installs them the commands that need one tell the user that the
// dialog is not there yet and change nothing.
struct PaletteDialogLinks {
    std::function<void()> ShowPalettes;  // the palette lists to offer
    std::function<void()> MyStock;       // the thread stock (loaded and listed first)
    std::function<void()> EditPalette;   // the palette-list editor; DialogKind non-zero asks to standardize
    std::function<void()> Usage;         // thread usage
    std::function<void()> SortPalette;   // the user-defined palette order
    std::function<void()> InBetween;     // in-between colours of the current and the dropped pen
    // The duplicate colour choice: the pens of DupList offered, the pen to
    // keep returned (0 cancelled).
    std::function<int16_t()> DuplicateChoice;
    // The pens replaced by the colours of the stock: "Use colours in stock".
    std::function<void()> UseStock;
};
inline PaletteDialogLinks PaletteDialogs;

// Tells the user that a dialog or service of the palette subsystem is not
// there yet: the main window's status line, and MenuNotAvailable's notice.
void PaletteNotThere(const std::string& what);

// Asks for a palette name (the text input dialog when there is one, else a
// plain line dialog): "" when cancelled.
std::string PaletteNameAsk(const std::string& proposed);

// "Save this palette...": the current pattern's pens as a palette file.
void PaletteSave();
// "Save range as palette": the pens made from a palette list.
void PaletteSaveFromRange(const std::string& code);

// Finds the pens of the active pattern that duplicate each other and merges
// each group; interactive asks first and reports the count.
void PaletteDupFind(bool interactive);

// Shows a palette list again in the available-colours panel when it is
// visible.
void AvailPaletteShow(const std::string& palette);

// The sub-menus of the palette pop-up and the drag pop-up.
void PalHighClick(int16_t index);
void PalOrderClick(int16_t index);
void PalDragOpClick(int16_t index);

// The legend object of a pen: its shape script and its text item by the
// content style (0..7), for a floss (kind 0) or bead (kind 1) pen, small
// (15 x 3 mm) or not (30 x 6 mm).
std::string LegendScript(int16_t pen, uint8_t firstKind, bool small);
std::string LegendText(int16_t pen, uint8_t style);
// m_PaletteOpLgd: 0..7 the content style, 9 and 10 the size, 12 create.
void LegendOpClick(int16_t index);
// Per window slot: 1 or 2 while a legend object of 30 x 6 or 15 x 3 mm is
// being placed, else 0.
inline std::array<uint8_t, 65> LegendPlacing{};

// Installs the handlers of the palette sub-menus and the panels' pop-ups.
void PaletteMenusInstall();

} // namespace tme
