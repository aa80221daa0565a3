#pragma once
// The file dialogs: open (one or many files), save, choose a folder, their
// list-filling wrappers, the lookup of the program associated with a file, and
// the filter lists of every dialog family.
//
// A filter list is a text of pairs, description then pattern list ("*.a;*.b"),
// each member followed by a NUL character. A filter index counts the pairs from 1.
#include <cstdint>
#include <string>
#include <vector>

#include <QStringList>

class QWidget;

namespace tme {

// Result of the last open or save dialog: paths at 1..FileCount (entry 0 unused).
inline std::vector<std::string> FileList(1);
inline int16_t FileCount = 0;
// The filter index selected when the last open or save dialog was confirmed
// (unchanged by a cancelled dialog).
inline int32_t FilterIndexChosen = 0;
// The program found by the last successful FileFindProgram.
inline std::string AssociatedProgram;

// The filter list of a dialog family. withForeign matters for kinds 1, 3 and 7
// only, item for kind -2 only (item 0: the count "45"; item 1..45: the name of
// that entry of the main open list). Unknown kinds give an empty text.
//   -3 backup patterns, -2 names of the main open list, -1 all files,
//    0 main open dialog, 1 cross-stitch save, 2 pictures, 3 embroidery save,
//    4 thread usage/stock, 5 picture export, 6 GIF export, 7 knitting save,
//    8 latch-hook save, 9 PDF, 14 quilting save, 15 palette import, 16 documents.
std::string FileFilter(int16_t kind, bool withForeign, int16_t item);

// The filter list as the name filters of a file dialog, one per pair:
// "description (*.a *.b)", in the list's order.
QStringList FileFilterToNameFilters(const std::string& filter);

// A multi-select buffer factor outside 4..63 becomes 4.
void FileBufferFactorCheck(int32_t& bufferFactor);

// The open dialog. Empty when cancelled; otherwise sets FilterIndexChosen and
// returns the path (one file chosen), or the folder followed by every chosen
// name, each followed by ";" (several files chosen in a multi-select dialog).
// The folder of the chosen path must exist; with multiSelect or mustExist the
// files must exist.
std::string FileOpenDialog(QWidget* owner, const std::string& folder, bool multiSelect,
                           const std::string& filter, int16_t filterIndex,
                           int32_t& bufferFactor, const std::string& fileName, bool mustExist,
                           const std::string& title);

// FileOpenDialog that fills FileList/FileCount and returns the folder of the
// chosen files (with a trailing "/" when several were chosen); after a cancel
// FileCount is 0 and the result is folder.
std::string FileOpenDialogList(QWidget* owner, const std::string& folder, bool multiSelect,
                               const std::string& filter, int16_t filterIndex,
                               int32_t& bufferFactor, const std::string& fileName,
                               bool mustExist, const std::string& title);

// The save dialog (asks before replacing an existing file; no extension is
// added). Empty when cancelled; otherwise sets FilterIndexChosen and returns
// the chosen path.
std::string FileSaveDialog(QWidget* owner, const std::string& folder, const std::string& filter,
                           int16_t filterIndex, int32_t& bufferFactor,
                           const std::string& fileName, const std::string& title);

// FileSaveDialog that sets FileList to the one chosen path (FileCount 1) and
// returns its folder; after a cancel FileCount is 0 and the result is folder.
std::string FileSaveDialogList(QWidget* owner, const std::string& folder,
                               const std::string& filter, int16_t filterIndex,
                               int32_t& bufferFactor, const std::string& fileName,
                               const std::string& title);

// The folder dialog, starting at the special folder numbered root (0 desktop,
// 5 documents, 17 the whole file system, 39 pictures; others: no start
// folder). Flag 1 (file-system folders only) is what the dialog always does.
// Returns the chosen folder, or empty when cancelled.
std::string FolderBrowse(QWidget* owner, const std::string& title, int32_t flags, int32_t root);

// FolderBrowse with flags 1 and root 17.
std::string FolderChoose(QWidget* owner, const std::string& title);

// The program the desktop associates with the file's type (its full path), or
// empty when none is found or the file does not exist. The program is only
// looked up, never started. With deleteFile the file is deleted afterwards,
// whatever the outcome. A found program is also kept in AssociatedProgram.
std::string FileFindProgram(const std::string& fileName, bool deleteFile);

} // namespace tme
