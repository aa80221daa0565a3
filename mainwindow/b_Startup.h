#pragma once
// The first steps of a start: the folder tree, the command line, the
// single-instance hand-over to a running editor through the request file, and
// the running editor's pick-up of that file.
//
// Request file: FolderUser/ThreadmoorEdt.req, lines of 8-bit text, each the
// full path of a file to open followed by CR LF. Second starts append; the
// running editor serves the first line per pick-up and writes the rest back.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/b_HandlerFonts.h"
#include "core/b_ProgramState.h"

namespace tme {

// The roots the folder tree is built from. Empty members are taken from the
// system (FolderTreeRootsDefault).
struct FolderTreeRoots {
    std::string Program;    // the folder of the executable
    std::string User;       // the program's folder in the user tree
    std::string Temp;       // the private temporary folder
    std::string Documents;  // the user's documents
    std::string Pictures;   // the user's pictures
};
FolderTreeRoots FolderTreeRootsDefault();

// Sets every folder variable, creates the missing folders of the program,
// user, temporary and documents trees (one level each, errors ignored), sets
// ConfigFile and deletes the files directly in FolderTemp (its subfolders
// stay). The settings folders get their shell defaults; the companion
// program's folders are read from the registry store ("InstDir" of
// Software\ThreadmoorFloss) and never created.
void FolderTreeBuild(const FolderTreeRoots& roots);

// The thread tables the start found damaged (file names): their makers'
// threads are missing. Told once, when the main window is first activated.
inline std::vector<std::string> ThreadTablesDamaged;
// The notice that names them.
std::string ThreadTablesDamagedText(const std::vector<std::string>& names);

// The path that the File menu's Open command opens next without its dialog;
// empty when there is nothing to open.
inline std::string PendingOpenPath;

// The command line (the arguments after the program's name, joined by one
// space) with its double quotes removed; empty for "/I" and for a path whose
// extension the open command does not accept.
std::string CommandLineNormalize(const std::vector<std::string>& args);

// Raised before a handed-over file is opened: the next activation of a
// pattern window leaves the mouse pointer where it is, and clears it.
inline int16_t NoCursorMoveOnce = 0;

// The request file's path.
std::string RequestFilePath();

// The per-user lock that marks the running editor. Acquire takes it (a lock
// file left by a process that no longer runs holds no lock); it returns
// false while another live process holds it. The lock is held until
// InstanceLockRelease or the end of the process.
bool InstanceLockAcquire(const std::string& userFolder);
void InstanceLockRelease();

// What a second start does with its command line: appends it to the request
// file of userFolder when it names an existing regular file (and holds no
// line break). Opening the file is retried once after waitMs. Returns true
// when the line was written.
bool RequestFileAppend(const std::string& userFolder, const std::string& path, int waitMs = 2000);

// The symbols new pens take (in the settings' symbol font) rendered ahead,
// as a pattern window shows them at the zoom of a new cross-stitch pattern
// on the settings' fabric, whole cells and quarters: a first view at that
// zoom draws them without rendering one.
void StartupSymbolsPrepare();

// Work done once the main window is up and idle, so that the first pattern
// opened does not wait for it: the font database and the fonts the views,
// rulers, window titles and messages draw with, the symbols of new pens
// (StartupSymbolsPrepare), the built-in message pictures, the floating
// message form's widgets and the archive library of the compressed
// patterns. Safe to call more than once: it runs once a start
// (StartupIdleWorkDone, which the start's preparation clears).
void StartupIdleWork();
inline bool StartupIdleWorkDone = false;

// Results of a pick-up.
enum class RequestPickUp {
    None,       // no request file, or it could not be read (left for later)
    Dropped,    // the first line named nothing the editor opens; it is gone
    Opened,     // the first line was handed to the Open command
};

// One pick-up of the request file (once a second, while nothing is busy):
// a minimised main window comes back, the file is named on the error stream
// and opens through the File menu's Open command, and the pattern windows
// are tiled.
RequestPickUp RequestFilePickUp();

} // namespace tme
