#pragma once
// The palette pop-up's own work beyond the panels: saving the pens or a
// palette list as a palette file, merging duplicate pens, the highlight,
// order and drag sub-menus, and the palette dialogs they open.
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

// Installs the handlers of the palette sub-menus and the panels' pop-ups.
void PaletteMenusInstall();

} // namespace tme
