#pragma once
// The library panel of the main window for the motif tool (tool 10): the
// chooser of pattern libraries, the strip of motif previews, picking a motif
// for the tool and the menu of a user library (rename, delete a motif,
// delete the library).
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

namespace tme {

constexpr int32_t kLibRowTwips = 1140;   // height of one row of the strip
constexpr int32_t kLibMotifWidth = 2100; // width of the motif strip

// The panel's state.
inline int16_t LibMotifSel = 1;      // the picked row (1-based)
inline std::string LibMotifName;     // the library last drawn
inline int16_t LibMotifFolderKind = 0;  // 1 the program's folder, 2 the user's
// The window's motif object ("LibItem") by window slot; 0 none yet.
inline std::vector<int16_t> WindowLibItem(65, 0);

// The libraries offered for a pattern kind: (display name, 1 program or 2
// user), program libraries first, each set in name order.
std::vector<std::pair<std::string, int16_t>> LibraryChoices(int16_t kind);
// The file of a library of the chooser.
std::string LibraryPathOf(const std::string& name, int16_t folderKind, int16_t kind);
// The picture of a pattern content (a whole pattern file) fitted into
// width x height pixels on white; null when the content cannot be read.
QImage LibraryContentPicture(const std::string& content, int width, int height);
// The strip of the index (LibraryEntries), one 1140-twip row a motif, with
// the picked row framed.
QImage LibraryStripPicture(const std::string& library, int16_t picked);
// The 1-based row under y (twips from the strip's top); 0 none.
int16_t LibraryRowAt(float y, int32_t count);

// Opens the panel for tool 10 (toggle: a second press closes it); true when
// it is open afterwards.
bool LibraryPanelOpen(int16_t tool, bool toggle);
// Draws the chosen library into the strip and picks the selected row.
void LibraryMotifsDraw();
// Picks row r: the motif becomes the current window's LibItem object.
void LibraryMotifPick(int16_t row, bool rightButton);
// The commands of the user library's menu (0 rename, 1 delete the motif,
// 51 delete the library).
void LibPnlOpClick(int16_t index);

} // namespace tme
