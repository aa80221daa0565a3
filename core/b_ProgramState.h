#pragma once
// What every layer reads and the start-up sets: fixed characters, screen
// units, the program's folders, the menus' run-time modes and the shared
// sorter. Set by the start-up before anything else runs.
#include <array>
#include <cstdint>
#include <string>

#include "core/SortedList.h"
#include "platform/Screen.h"

namespace tme {

inline const std::string CarriageReturn = "\r";
inline const std::string LineFeed = "\n";
inline const std::string LineBreak = "\r\n";
inline std::string ListSep = "\t";
inline const std::string QuoteMark = "\"";
inline const std::string TrimMark = std::string(1, '\0');

// -2 while the frames of an animated picture are recorded: the pattern
// object's commands and the pattern windows' input do nothing meanwhile.
inline int16_t EditLock = 0;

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

// More folders of the tree (no trailing "/").
inline std::string& FolderUser = FolderAppData;  // the user tree (same object)
inline std::string FolderBanners;     // pictures of the web-sites list
inline std::string FolderFonts;       // stitched fonts beside the program
inline std::string FolderPapers;      // background papers
inline std::string FolderStitches;    // specialty stitches beside the program
// Pattern libraries: 0 cross stitch, 1 unused (empty), 2 knitting, 3 latch hook.
inline std::array<std::string, 4> FolderLibraries{};
inline std::array<std::string, 4> FolderUserLibraries{};
inline std::string FolderAdvancedUser;
inline std::string FolderUserStitches;
inline std::string FolderLessons;
inline std::string FolderLinks;
inline std::string FolderAttachments; // FolderTemp/Attachments
inline std::string FolderSparkles;    // FolderTemp/Sparkles
inline std::string FolderDocuments;   // the program's folder in the documents
// The companion program's folders; empty when it is not installed.
inline std::string FolderCompanion;
inline std::string FolderCompanionPalettes;
inline std::string FolderCompanionUser;

// The folders of interface pictures, shapes and skins: the folder the
// start-up set, or while it set none, "GUI", "Shapes" and "Skins" in
// FolderProgram.
std::string GuiFolder();
std::string ShapesFolder();
std::string SkinsFolder();

// ---------------------------------------------------------------------------
// Run-time modes written by the click handlers of their menus and read by
// the editor (not stored in the settings file).

// m_PaletteOpLgd: bits 0..2 the legend style 0..7, bit value 8 the small size.
inline int16_t LegendOptions = 0;
// m_BSmode: the back-stitch creation mode 0..7.
inline int16_t BackStitchMode = 0;
// m_PickerOpUnl: bits 0..6 the capture mode 0..2, bit value 128 create a
// stitch or bead on click.
inline int16_t PickerUnderlayMode = 0;
// The fill tool's mode (0 a plain fill, else the motif row + 1, plus 16 for
// quarter stitches, 32 for petite stitches) and its two pens (0 the fabric):
// the left button lays the first where the motif is on, the right button
// exchanges them.
inline int16_t FillMode = 0;
inline int16_t FillPen1 = 0;
inline int16_t FillPen2 = 0;
// n_ViewOp: the simple view mode last chosen, 0..4.
inline int16_t SimpleViewMode = 0;

// Set while a docked panel of the main window slides; the main tick and the
// pattern windows' resizing then wait.
inline int16_t PanelSliding = 0;

// The main window's hidden sorted list, used by several modules as a sorter.
inline SortedList XFerLS;
inline SortedList* SortList = &XFerLS;

// Open-window flags, kept by the dialogs and help-text windows themselves.

// Twelve flags 0..11; 1, 2, 3 and 7 are help-text windows (2 the help
// contents, 3 the About page, 7 the "I want more!" page).
inline std::array<int16_t, 12> DialogOpen{};
// Number of open help-text windows of any kind.
inline int16_t HelpWindowCount = 0;
// True while a help-text window is the active child window.
inline bool HelpWindowActive = false;
// True while the help-text window of the change history is open.
inline bool HistoryWindowOpen = false;

// Program-wide update requests (the same bit values as a window's own
// requests); the main timer serves 0x800 and 0x8000.
inline int32_t UpdateFlagsAll = 0;

// Nesting count of long operations and open modal dialogs. While it is not 0
// the main timer neither shows the save reminder nor reads the request file of
// a second start.
inline int16_t BusyCounter = 0;

// 0 normally, -1 while a File-menu command runs, -2 while frames are
// captured; hover texts of the pattern windows are not built meanwhile.
inline int16_t BusyMode = 0;

// up: BusyCounter + 1, else - 1. Leaving the 16-bit range is an overflow error
// (RuntimeError ErrOverflow) and leaves the counter unchanged; going below 0
// is allowed.
void BusyCounterAdd(bool up);

} // namespace tme
