#pragma once
// The special folders of the user and the program's private temporary folder.
#include <string>

namespace tme {

enum class SpecialFolder {
    AppData,    // the user tree: settings, caches, the registry store (mode 0700)
    Documents,
    Pictures,
    Temp,       // the private temporary folder
};

// The folder's path without a trailing "/", or empty when it cannot be had.
// AppData and Temp are created when missing.
std::string SpecialFolderPath(SpecialFolder kind);

// The folder of the running program (the program tree).
std::string ProgramFolder();

// The private temporary folder of this running program:
// <system temp>/ThreadmoorEdt-<uid>/p<process id>. Both levels are mode 0700,
// owned by this user and never symbolic links. Every running program has a
// folder of its own, so that two programs (also two with different user
// trees) never meet in their working files; the program holds a lock on its
// folder's ".lock" file for as long as it runs, which tells a live folder
// from one whose program is gone, whatever process ids the system hands out
// again. Made on the first call and the same for the whole run; empty when it
// cannot be made safe. The location of the shared parent can be overridden
// for tests (which also forgets the folder of an earlier root).
std::string PrivateTempFolder();
void SetPrivateTempRoot(const std::string& root);
// The name of the lock file that marks a live program's folder.
inline constexpr const char* kTempLockName = ".lock";

// Deletes, below the shared parent of PrivateTempFolder, the folders whose
// program no longer runs (their lock is free), with everything in them;
// symbolic links are removed, never followed. The folders of running
// programs and anything that is not a program's folder stay. Returns the
// number of folders deleted.
int PrivateTempSweep();

// Deletes everything inside the folder (not the folder itself). Symbolic
// links are removed, never followed. Returns false when something stayed.
bool FolderEmpty(const std::string& folder);

} // namespace tme
