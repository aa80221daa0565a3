#pragma once
// The palette pop-up of the main window (m_PaletteOp): opening the
// available-colours panel, deleting colours, standardizing the palette and
// the palette strip's two display switches. The items whose work belongs to
// other modules (colour properties, duplicates, stock, palette file, usage
// and stock dialogs) go to MenuCommandLink, else the user is told that the
// command is not available here.
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

// The file names (no folder, no extension) of the palette lists shown in the
// available-colours panel's list box, by the entries' item data - 1.
inline std::vector<std::string> PaletteListFiles;
inline int16_t PaletteListFileCount = 0;

// A palette list of the program's palettes folder as the panel lists it.
struct PaletteListTitle {
    std::string File;   // name without extension
    std::string Title;  // the title inside the file
};
// The palette lists (*.plx, in directory order) that no ".hid" marker of
// the user's palettes folder hides, with their titles; a file that cannot
// be read gives an empty title.
std::vector<PaletteListTitle> PaletteListsShown(const std::string& programFolder, const std::string& userFolder);

// The Click handler of m_PaletteOp.
void PaletteOpClick(int16_t index);

} // namespace tme
