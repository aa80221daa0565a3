#pragma once
// What every layer reads and the start-up sets: fixed characters, screen
// units, the program's folders and the shared sorter. Set by the start-up
// before anything else runs.
#include <string>

#include "core/SortedList.h"

namespace tme {

inline const std::string CarriageReturn = "\r";
inline const std::string LineFeed = "\n";
inline const std::string LineBreak = "\r\n";
inline std::string ListSep = "\t";
inline const std::string QuoteMark = "\"";
inline const std::string TrimMark = std::string(1, '\0');

// Twips per screen pixel (15 at 96 dpi).
inline float TwipsPerPixelX = 15.0f;
inline float TwipsPerPixelY = 15.0f;

// Folders built at start-up (no trailing "/").
inline std::string FolderProgram;       // the folder of the executable
inline std::string FolderAppData;       // the program's folder in the user tree
inline std::string FolderTemp;          // the private temporary folder
inline std::string FolderLanguages;
inline std::string FolderHelp;
inline std::string FolderSounds;
inline std::string FolderTables;
inline std::string FolderPalettes;
inline std::string FolderFabrics;
inline std::string FolderDesigns;
inline std::string FolderUserPalettes;
inline std::string FolderUserFonts;
inline std::string FolderCyber;
inline std::string FolderCharms;       // the charm pictures beside the program
inline std::string FolderUserCharms;   // the user's own charm pictures
inline std::string FolderShapes;       // the shapes beside the program
inline std::string FolderMasks;        // the mask pictures of the shapes (FolderShapes/Masks)
inline std::string FolderArchive;     // FolderTemp/Archive: the files of an extracted archive
inline std::string FolderRecover;     // copies kept for recovery after a crash
inline std::string FolderGUI;         // the interface pictures beside the program
inline std::string FolderSkins;       // the skins beside the program

// The folders of interface pictures, shapes and skins: the folder the
// start-up set, or while it set none, "GUI", "Shapes" and "Skins" in
// FolderProgram.
std::string GuiFolder();
std::string ShapesFolder();
std::string SkinsFolder();

// The main window's hidden sorted list, used by several modules as a sorter.
inline SortedList XFerLS;
inline SortedList* SortList = &XFerLS;

} // namespace tme
