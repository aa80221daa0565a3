#include "core/c_Recent.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>

#include <QString>

#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

// Equal after upper-casing both (Windows-1252 letters included).
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return AnsiToQString(a).toUpper() == AnsiToQString(b).toUpper();
}

size_t ListBase(int16_t list) { return static_cast<size_t>(list == 0 ? 0 : 1) * kRecentEntries; }

bool ListValid(int16_t list) { return list == 0 || list == 1; }

// True when folder is the path itself or one of the folders above it.
// An empty folder matches nothing.
bool FolderBegins(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    const std::string f = AddBackslash(folder);
    return AddBackslash(path).compare(0, f.size(), f) == 0;
}

// Milliseconds of a monotonic clock, kept to 32 bits.
uint32_t ClockMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

void RecentAdd(int16_t list, const std::string& entry, bool removeOnly) {
    if (!ListValid(list)) return;
    const size_t base = ListBase(list);
    // Drop every copy, closing the gap each leaves.
    for (int k = 0; k < kRecentEntries;) {
        if (!RecentList[base + k].empty() && SameIgnoringCase(RecentList[base + k], entry)) {
            for (int j = k; j < kRecentEntries - 1; ++j)
                RecentList[base + j] = RecentList[base + j + 1];
            RecentList[base + kRecentEntries - 1].clear();
        } else {
            ++k;
        }
    }
    if (!removeOnly && !entry.empty()) {
        for (int j = kRecentEntries - 1; j > 0; --j) RecentList[base + j] = RecentList[base + j - 1];
        RecentList[base] = entry;
    }
    RecentChanged[static_cast<size_t>(list)] = true;
}

void RecentSet(int16_t list, const std::string& entry) {
    if (!ListValid(list) || entry.empty()) return;
    if (list == 0) {
        // Two digits, 01 to 45: the filter index the folder was used with.
        const bool digits = entry.size() >= 2 && entry[0] >= '0' && entry[0] <= '9' &&
                            entry[1] >= '0' && entry[1] <= '9';
        const std::string prefix = entry.substr(0, 2);
        if (!digits || prefix > "45" || prefix < "01") return;
    }
    const size_t base = ListBase(list);
    for (int e = 0; e < kRecentEntries; ++e) {
        if (RecentList[base + e].empty()) {
            RecentList[base + e] = entry;
            break;
        }
    }
    RecentChanged[static_cast<size_t>(list)] = true;
}

std::string FolderDisplayName(const std::string& path, bool withName) {
    std::string result;
    if (FolderBegins(path, FolderCyber)) {
        result = "VorudEdudazove";
        if (withName) result += "/" + FilePart(1, path);
    } else {
        // The user's application data is its own folder here, so the folder
        // of all users is only named when it differs from it.
        const std::string userData = SystemFolder(26);
        std::string allData = SystemFolder(35);
        if (allData == userData) allData.clear();
        const struct {
            std::string folder;
            int16_t id;
        } folders[] = {
            {FolderDesigns, 0x1090},     {FolderUserFonts, 0x1093},   {SystemFolder(39), 0x1091},
            {SystemFolder(5), 0x1092},   {SystemFolder(46), 0x1094},  {allData, 0x1095},
            {userData, 0x1096},
        };
        const auto* match = std::find_if(std::begin(folders), std::end(folders),
                                         [&](const auto& f) { return FolderBegins(path, f.folder); });
        if (match == std::end(folders)) {
            result = path;
        } else {
            std::string p = withName ? path : AddBackslash(path);
            p.erase(0, AddBackslash(match->folder).size());
            result = LangText(match->id) + "/" + p;
        }
    }
    if (!result.empty() && result.back() == '/') result.pop_back();
    return result;
}

void Stopwatch(bool start) {
    if (start) {
        StopwatchMs = static_cast<int32_t>(ClockMs());
    } else {
        StopwatchMs = static_cast<int32_t>(ClockMs() - static_cast<uint32_t>(StopwatchMs));
    }
}

} // namespace tme
