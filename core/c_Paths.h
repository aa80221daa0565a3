#pragma once
// Paths, files and processes: building paths, testing for files and folders,
// creating folders, listing a folder into a list, the program's sounds,
// opening a web address and running an outside program to its end.
//
// Paths are POSIX texts of Windows-1252 bytes: folders are separated by "/",
// absolute paths start with "/", there are no drive letters and no short
// names (the short form of a path is the path itself). No path is ever
// upper-cased.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Process.h"

namespace tme {

class SortedList;

// The name last tested by FileExists when it was asked to remember it.
inline std::string FileCheckedName;
// When set, the next SoundPlay plays nothing; every SoundPlay clears it.
inline int16_t SoundSkipOnce = 0;

// The path with "/" appended unless it already ends with "/" ("" gives "/").
std::string AddBackslash(const std::string& path);

// Parts of a path, by flags, applied in this order:
//   16  the short form: the path itself when it names an existing file or
//       folder, otherwise the empty text;
//   1   the name after the last "/" (the whole text when there is none);
//   2   (without 1) the text before the last "/"; no "/" is an
//       invalid-argument error;
//   4   without the extension ("." and what follows, unless a "/" follows);
//   8   (without 4) the extension without its point;
//   1+4+32  lower case, every character outside
//       "()-.0123456789[]abcdefghijklmnopqrstuvwxyz{}" made "_".
// Used combinations: 1 name, 2 folder, 4 without extension, 5 name without
// extension, 8 extension, 9 extension of the name, 16 short path, 37 safe name.
std::string FilePart(int16_t flags, const std::string& path);

// True when the file can be opened for reading (a regular file; never a
// folder). With remember set, the name is first kept in FileCheckedName.
// Never fails.
bool FileExists(const std::string& name, bool remember = false);

// True when the path is absolute and names a folder that can be listed.
// Relative paths give false. Never fails.
bool FolderExists(const std::string& path);

// Creates the folder (one level). Every error is ignored.
void FolderCreate(const std::string& path);

// The path of a shell folder by its number, without a trailing "/", or the
// empty text: 5 and 46 documents, 26, 28 and 35 the user tree (application
// data), 39 pictures, 20 the user's font folder, -1 the private temporary
// folder. With shortForm, FilePart(16, ...) of it. Unknown numbers give "".
std::string SystemFolder(int32_t number, bool shortForm = false);

// Any list that ListFillDir can fill: list boxes, combo boxes, sorted lists.
class ListLike {
public:
    virtual ~ListLike() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& text) = 0;
    // Index of the item added last.
    virtual int32_t NewIndex() const = 0;
    virtual void SetItemData(int32_t index, int32_t data) = 0;
};

// A SortedList seen as a ListLike.
class SortedListRef final : public ListLike {
public:
    explicit SortedListRef(SortedList& list) : list_(list) {}
    void Clear() override;
    void AddItem(const std::string& text) override;
    int32_t NewIndex() const override;
    void SetItemData(int32_t index, int32_t data) override;
private:
    SortedList& list_;
};

// Adds the folder's entries whose name matches pattern (wildcards "*" and
// "?", letter case ignored; "*.*" matches every name) to the list, sorted by
// name. Flags: 1 empty the list first; 2 folders only (else files only);
// 4 names without extension; 8 give each new item itemData. Each item is
// prefix + name. An empty folder text adds nothing.
void ListFillDir(ListLike& list, const std::string& folder, const std::string& pattern,
                 uint8_t flags, int16_t itemData, const std::string& prefix);

// The path of the file that ListFillDir listed without extension as `name`
// for a pattern "*." + extension: the folder's file named name + "." and the
// extension in any letter case ("Script.KXPAT"), the extension as given first.
// When the folder holds none, folder + name + "." + extension.
std::string ListedFilePath(const std::string& folder, const std::string& name, const std::string& extension);

// The player of the program's sounds: given the sound file's path and the
// play flags. Empty: the built-in player, which plays an existing .wav file
// through the outside program aplay when there is one, without waiting.
using SoundPlayerFn = std::function<void(const std::string& wavPath, int16_t playFlags)>;
inline SoundPlayerFn SoundPlayer;

// The sound file of a number: FolderSounds/ThreadmoorEdt<upper hex>.wav.
std::string SoundFileName(int16_t number);

// Plays sound number when sounds are on (CfgPlaySnds) or force is set, and
// SoundSkipOnce is not set; then clears SoundSkipOnce. A missing file plays
// nothing.
void SoundPlay(int16_t number, int16_t playFlags = 0, bool force = false);

// True when the address is a valid http or https address with a host.
bool WebAddressAllowed(const std::string& address);

// Opens a web address in the user's browser. Empty: QDesktopServices::openUrl.
// Returns false when the address could not be opened.
using WebPageOpenerFn = std::function<bool(const std::string& address)>;
inline WebPageOpenerFn WebPageOpener;

// Opens an http or https address in the user's browser. Any other address,
// or one that cannot be opened, is shown in a notice (TellMe -3) so that the
// user can copy it.
void WebPageOpen(const std::string& address);

// Runs program with its arguments (no shell, no command line) and waits,
// without a time limit, until it ends. No events are processed meanwhile.
// A program that cannot be started ends the call at once (started false).
ProcessResult ProcessWait(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workDir = {});

} // namespace tme
