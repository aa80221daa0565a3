#pragma once
// The recent folders and recent files, the names under which folders are
// shown, and a millisecond stopwatch.
#include <array>
#include <cstdint>
#include <string>

namespace tme {

constexpr int kRecentEntries = 8;

// List 0 (folders) at 0..7, list 1 (files) at 8..15; entry 0 of a list is the
// most recent; used entries are kept together at the front, empty texts mark
// unused ones. A folder entry is a two-digit filter index 01..45 followed by
// the folder path; a file entry is the file's full path.
inline std::array<std::string, 2 * kRecentEntries> RecentList{};
// Set when a list changed; the menu builder clears it.
inline std::array<bool, 2> RecentChanged{};

// Start time in ms while the stopwatch runs, the elapsed ms once stopped.
inline int32_t StopwatchMs = 0;

// Removes every copy of the entry (ignoring case) from the list and, unless
// removeOnly, puts it at the front.
void RecentAdd(int16_t list, const std::string& entry, bool removeOnly);
// Stores an entry read from the settings file in the first empty place.
void RecentSet(int16_t list, const std::string& entry);
// The text under which a folder (withName false) or a file path is shown.
std::string FolderDisplayName(const std::string& path, bool withName);
// Starts (true) or stops (false) the stopwatch.
void Stopwatch(bool start);

} // namespace tme
