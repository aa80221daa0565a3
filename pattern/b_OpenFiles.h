#pragma once
// Small decisions about files that the opening of patterns needs: whether a
// file is open already, where a pattern came from (the program's sample
// designs and the downloads from the outside pattern site are never
// overwritten in place), which path an opened pattern is saved to, whether
// the folder of a file may be written to, the open dialog's folder switched
// for a moment and restored, and unique names for working files.
//
// A path lies in a folder when it begins with the folder followed by "/"
// (exact, case-sensitive); an unset (empty) folder holds nothing.
#include <cstdint>
#include <string>

namespace tme {


// Set by the open path of pattern files: non-zero makes the content reader
// refresh the pens it reads from the palette lists (PensKreinikNormalize).
inline int16_t LoadKreinikFix = 0;

// The open dialog's filter that lists every file of its folder ("All files"),
// whatever kind of pattern it holds: the samples' folder opens with it.
constexpr int16_t kOpenFilterEveryFile = -1;

// The open dialog's folder and filter saved by OpenFolderSet(true, ...).
inline std::string SavedFolderIN;
inline int16_t SavedFilterIN = 0;

// Origin kinds of a path.
constexpr uint8_t kFolderKindOther = 0;
constexpr uint8_t kFolderKindCyber = 1;     // downloads from the outside pattern site
constexpr uint8_t kFolderKindDesigns = 2;   // the program's sample designs

// 1 when path lies in FolderCyber, else 2 when it lies in FolderDesigns,
// else 0.
uint8_t DesignFolderKind(const std::string& path);

// -1 when the file is open in a pattern window (any used slot of the window
// table) of the same origin kind: for kind 0 with the same full path, for
// kinds 1 and 2 with the same file name; or, for a ".txt" file, when the text
// viewer lists it. Exact comparisons.
int16_t FileIsOpen(const std::string& path);

// The path under which a pattern opened from path is saved: for a sample
// design or a download the file name in the saved open-dialog folder (empty
// while no folder has been saved); empty for a file from the Recover folder
// (Save as asks); else path itself.
std::string PatternSaveName(const std::string& path);

// save true: keeps CfgFolderIN and CfgFilterIN and sets them to folder and
// filter; false: puts the kept pair back (folder and filter ignored). One
// level deep.
void OpenFolderSet(bool save, const std::string& folder, int16_t filter);

// -1 when the folder of path must not be written to: a path without a folder
// or that does not exist; a read-only or hidden file; a file in the user's
// data tree (local application data); outside the documents, pictures and
// temporary folders a folder in which no file can be created and removed.
// 0 for an empty path, a "/<name>.clipboard" pseudo-path, a writable visible
// file in the documents, pictures or temporary folder, and a file in a
// writable folder elsewhere. Never fails.
int16_t FolderIsProtected(const std::string& path);

// A path in FolderTemp for a working file. A name of the unique form
// "UP" + 15 characters + "." + 3 characters (a plain file name) keeps that
// name; any other name gets a new one: "UP" + yymmddhhnnss + three random
// digits + "." + the extension of name (left out when it is not a plain
// extension of letters, digits, "_" and "-" of at most 16 characters). A new
// name is never one handed out before in this run nor one that exists in
// FolderTemp. The result always lies directly in FolderTemp; an unset
// FolderTemp is ErrPathNotFound.
std::string UniqueFileName(const std::string& name);

// The name a working file of FolderTemp is told by in the notices about it:
// the name of the file it was made from (the name a pattern file carries its
// picture under, the picture the user took), as set when it was made; its
// own file name when none was set.
void WorkingFileNameTell(const std::string& path, const std::string& name);
std::string WorkingFileToldName(const std::string& path);

} // namespace tme
