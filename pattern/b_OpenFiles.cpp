#include "pattern/b_OpenFiles.h"

#include <chrono>
#include <random>
#include <thread>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/UI_RichText.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

// True when path lies in folder: it begins with the folder and a "/" (or is
// the folder itself). An empty folder holds nothing.
bool InFolder(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (path == folder) return true;
    const std::string prefix = AddBackslash(folder);
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A plain file name: not empty, not "." or "..", no separator, no control
// character.
bool PlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
    return true;
}

bool PlainExtension(const std::string& ext) {
    if (ext.empty() || ext.size() > 16) return false;
    for (unsigned char c : ext)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// "UP" + 15 characters + "." + 3 characters.
bool UniqueForm(const std::string& name) {
    return name.size() == 21 && name[0] == 'U' && name[1] == 'P' && name[17] == '.';
}

// The attribute test of the file itself: read-only (no write permission for
// anyone, or none for this user) or hidden (a name beginning with "."). A
// file that does not exist is an error: true.
bool AttributesProtect(const std::string& path) {
    const QFileInfo info(AnsiPath(path));
    if (!info.exists()) return true;
    const QFile::Permissions anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const bool readOnly = (info.permissions() & anyWrite) == 0 || !info.isWritable();
    return readOnly || info.isHidden();
}

// A file can be created in the folder and removed again.
bool FolderWritable(const std::string& folder) {
    QTemporaryFile probe(AnsiPath(AddBackslash(folder)) + QStringLiteral("$kx$chk$.XXXXXX"));
    probe.setAutoRemove(false);
    if (!probe.open()) return false;
    const QString name = probe.fileName();
    probe.close();
    return QFile::remove(name);
}

// The entry exists (also a dangling link or a folder).
bool EntryExists(const std::string& path) {
    const QFileInfo info(AnsiPath(path));
    return info.exists() || info.isSymLink();
}

std::string Stamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss")).toStdString();
}

} // namespace

uint8_t DesignFolderKind(const std::string& path) {
    if (InFolder(path, FolderCyber)) return kFolderKindCyber;
    if (InFolder(path, FolderDesigns)) return kFolderKindDesigns;
    return kFolderKindOther;
}

int16_t FileIsOpen(const std::string& path) {
    const uint8_t kind = DesignFolderKind(path);
    const std::string name = kind == kFolderKindOther ? std::string() : FilePart(1, path);
    bool open = false;
    // Every slot: a window in a slot above a closed one still counts.
    for (int32_t s = 1; s <= kWindowSlotMax && !open; ++s) {
        const WindowSlot& w = WindowTable[s];
        if (w.InUse == 0 || w.FolderKind != kind) continue;
        if (kind == kFolderKindOther) open = w.FileName == path;
        else open = FilePart(1, w.FileName) == name;
    }
    if (AsciiLower(FilePart(9, path)) == "txt") {
        const int32_t last = std::min<int32_t>(ViewerCount, static_cast<int32_t>(ViewerPaths.size()) - 1);
        for (int32_t i = 1; i <= last; ++i)
            if (ViewerPaths[static_cast<size_t>(i)] == path) open = true;
    }
    return open ? -1 : 0;
}

std::string PatternSaveName(const std::string& path) {
    if (InFolder(path, FolderCyber) || InFolder(path, FolderDesigns)) {
        if (SavedFolderIN.empty()) return {};
        return AddBackslash(SavedFolderIN) + FilePart(1, path);
    }
    if (InFolder(path, FolderRecover)) return {};
    return path;
}

void OpenFolderSet(bool save, const std::string& folder, int16_t filter) {
    if (save) {
        SavedFolderIN = CfgFolderIN;
        SavedFilterIN = CfgFilterIN;
        CfgFolderIN = folder;
        CfgFilterIN = filter;
    } else {
        CfgFolderIN = SavedFolderIN;
        CfgFilterIN = SavedFilterIN;
    }
}

int16_t FolderIsProtected(const std::string& path) {
    try {
        if (path.empty()) return 0;
        const std::string shortPath = FilePart(16, path);
        if (path.find('/') == std::string::npos) return -1;   // no folder part
        const std::string folder = FilePart(2, path);
        if (folder.empty() && EndsWith(path, ".clipboard")) return 0;

        struct Shell {
            int32_t number;
            bool attributes;   // decided by the file's attributes; else protected
        };
        for (const Shell& shell : {Shell{5, true}, Shell{39, true}, Shell{-1, true}, Shell{28, false}}) {
            const std::string place = SystemFolder(shell.number, true);
            if (shortPath.empty() || !InFolder(shortPath, place)) continue;
            if (!shell.attributes) return -1;
            return AttributesProtect(path) ? -1 : 0;
        }
        if (AttributesProtect(path)) return -1;
        return FolderWritable(folder.empty() ? std::string("/") : folder) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

std::string UniqueFileName(const std::string& name) {
    if (FolderTemp.empty()) RaiseError(ErrPathNotFound, "no temporary folder");
    const std::string folder = AddBackslash(FolderTemp);
    if (UniqueForm(name) && PlainFileName(name)) return folder + name;

    static std::mt19937 random{std::random_device{}()};
    static std::unordered_set<std::string> handedOut;
    std::string ext = FilePart(9, name);
    if (!PlainExtension(ext)) ext.clear();
    for (;;) {
        const std::string stamp = Stamp();
        // Every number of this second from a random start; when all are
        // taken, the next second brings new names.
        const int32_t start = static_cast<int32_t>(random() % 1000);
        for (int32_t k = 0; k < 1000; ++k) {
            const int32_t number = (start + k) % 1000;
            const std::string candidate = folder + "UP" + stamp + PadNumber(number, 3, '0') + "." + ext;
            if (handedOut.count(candidate) != 0 || EntryExists(candidate)) continue;
            handedOut.insert(candidate);
            return candidate;
        }
        while (Stamp() == stamp) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

namespace {

std::mutex gToldNamesLock;
std::unordered_map<std::string, std::string>& ToldNames() {
    static std::unordered_map<std::string, std::string> names;
    return names;
}

} // namespace

void WorkingFileNameTell(const std::string& path, const std::string& name) {
    const std::lock_guard<std::mutex> hold(gToldNamesLock);
    if (name.empty()) ToldNames().erase(path);
    else ToldNames()[path] = name;
}

std::string WorkingFileToldName(const std::string& path) {
    {
        const std::lock_guard<std::mutex> hold(gToldNamesLock);
        const auto it = ToldNames().find(path);
        if (it != ToldNames().end()) return it->second;
    }
    return FilePart(1, path);
}

} // namespace tme
