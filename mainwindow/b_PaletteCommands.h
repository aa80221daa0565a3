#pragma once
// The palette pop-up of the main window (m_PaletteOp): opening the
// available-colours and colour-properties panels, deleting colours, merging
// duplicates, standardizing, the stock's colours, the palette strip's two
// display switches, saving the palette and the usage and stock dialogs.
#include <cstdint>
#include <string>
#include <vector>

#include "pattern/b_PatternDefinition.h"

namespace tme {

// The file names (no folder, no extension) of the palette lists shown in the
// available-colours panel's list box, by the entries' item data - 1.
inline std::vector<std::string> PaletteListFiles;
inline int16_t PaletteListFileCount = 0;

// A palette list of the program's palettes folder as the panel lists it.
struct PaletteListOffer {
    std::string File;   // name without extension
    std::string Title;  // the title inside the file
};
// The palette lists (*.plx, in directory order) that no ".hid" marker of
// the user's palettes folder hides, with their titles; a file that cannot
// be read gives an empty title.
std::vector<PaletteListOffer> PaletteListsShown(const std::string& programFolder, const std::string& userFolder);

// The Click handler of m_PaletteOp.
void PaletteOpClick(int16_t index);

} // namespace tme
