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

// The private temporary folder: <system temp>/ThreadmoorEdt-<uid>, mode 0700,
// owned by this user and never a symbolic link. Empty when it cannot be made
// safe. The location can be overridden for tests.
std::string PrivateTempFolder();
void SetPrivateTempRoot(const std::string& root);

// Deletes everything inside the folder (not the folder itself). Symbolic
// links are removed, never followed. Returns false when something stayed.
bool FolderEmpty(const std::string& folder);

} // namespace tme
