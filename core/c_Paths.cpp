/*
 * Takes paths apart, tests and lists files and folders, and hands sounds, web addresses and
 * programs to the outside world. Paths travel as single-byte texts and are converted just before a
 * system or Qt call; names that Qt returns are converted back. Sounds and web pages go through a
 * replaceable function when one is set, else through the built-in one. SoundSkipOnce and
 * FileCheckedName carry state from one call to later ones.
 */
#include "core/c_Paths.h"

#include <cctype>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include "core/SortedList.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

namespace tme {

namespace {

// The bytes live in the returned object, so a constData() pointer taken from it is good only
// within the same full expression.
QByteArray NativePath(const std::string& path) { return QByteArray::fromStdString(SysPath(path)); }

// The size test keeps the root: "/tmp//" becomes "/tmp", but "/" stays.
std::string StripTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Accepts folders and special files too, even unreadable ones, unlike FileExists. A link whose
// target is gone counts as missing.
bool PathExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    return ::stat(NativePath(path).constData(), &st) == 0;
}

// Upper-case letters are refused, so FilePart lowers them before it asks.
bool SafeNameChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '(' || c == ')' || c == '-' ||
           c == '.' || c == '[' || c == ']' || c == '{' || c == '}';
}

void DefaultSoundPlayer(const std::string& wavPath, int16_t) {
    if (!FileExists(wavPath)) return;
    // The "--" ends the options, so a path starting with "-" is still taken as a file name.
    ProcessStart("aplay", {"-q", "--", wavPath});
}

bool DefaultWebPageOpener(const std::string& address) {
    return QDesktopServices::openUrl(QUrl(AnsiToQString(address), QUrl::StrictMode));
}

} // namespace

std::string AddBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + "/";
}

// Each step works on the result of the one before. Flags 37 turn "/a/My File.TXT" into "My
// File.TXT", then "My File", then "my_file".
std::string FilePart(int16_t flags, const std::string& path) {
    std::string t = path;
    if (flags & 16) t = PathExists(t) ? t : std::string();
    if (flags & (1 | 2)) {
        const size_t slash = t.rfind('/');
        if (flags & 1) {
            if (slash != std::string::npos) t = t.substr(slash + 1);
        } else {
            // With flag 16 a missing path is already empty here, so 16 + 2 raises this error for
            // it.
            if (slash == std::string::npos) RaiseError(ErrInvalidArgument, "path without a folder");
            t = t.substr(0, slash);
        }
    }
    if (flags & (4 | 8)) {
        const size_t dot = t.rfind('.');
        // A point inside a folder name does not count: "/a.b/file" has no extension.
        const bool hasExt = dot != std::string::npos && t.find('/', dot) == std::string::npos;
        if (flags & 4) {
            if (hasExt) t = t.substr(0, dot);
        } else {
            t = hasExt ? t.substr(dot + 1) : std::string();
        }
    }
    // Flag 32 works only together with 1 and 4; without both it changes nothing.
    if ((flags & (1 | 4 | 32)) == (1 | 4 | 32)) {
        for (char& ch : t) {
            unsigned char c = static_cast<unsigned char>(ch);
            if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
            ch = SafeNameChar(c) ? static_cast<char>(c) : '_';
        }
    }
    return t;
}

bool FileExists(const std::string& name, bool remember) {
    // Comes before the tests, so a name that fails them is remembered too.
    if (remember) FileCheckedName = name;
    if (name.empty()) return false;
    // Non-blocking, so that a named pipe never holds the caller.
    const int fd = ::open(NativePath(name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // Opening for reading also succeeds on a folder, so the type must be checked. It is asked of
    // the open descriptor, so the answer concerns the very file that was opened.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return ok;
}

bool FolderExists(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    DIR* d = ::opendir(NativePath(path).constData());
    if (!d) return false;
    ::closedir(d);
    return true;
}

void FolderCreate(const std::string& path) {
    if (path.empty()) return;
    ::mkdir(NativePath(path).constData(), 0777);  // errors are ignored
}

std::string SystemFolder(int32_t number, bool shortForm) {
    std::string p;
    switch (number) {
    case -1: p = SpecialFolderPath(SpecialFolder::Temp); break;
    case 5:
    case 46: p = SpecialFolderPath(SpecialFolder::Documents); break;
    case 26:
    case 28:
    case 35: p = SpecialFolderPath(SpecialFolder::AppData); break;
    case 39: p = SpecialFolderPath(SpecialFolder::Pictures); break;
    case 20: p = PathToAnsi(QStandardPaths::writableLocation(QStandardPaths::FontsLocation)); break;
    default: return {};
    }
    p = StripTrailingSlash(p);
    // A folder that does not exist yet becomes the empty text here, while the long form still
    // returns its path.
    if (shortForm) p = FilePart(16, p);
    return p;
}

void SortedListRef::Clear() { list_.Clear(); }
void SortedListRef::AddItem(const std::string& text) { list_.AddItem(text); }
int32_t SortedListRef::NewIndex() const { return list_.NewIndex(); }
void SortedListRef::SetItemData(int32_t index, int32_t data) { list_.SetItemData(index, data); }

void ListFillDir(ListLike& list, const std::string& folder, const std::string& pattern,
                 uint8_t flags, int16_t itemData, const std::string& prefix) {
    // Done before the folder test, so an empty folder text still leaves an emptied list.
    if (flags & 1) list.Clear();
    if (folder.empty()) return;
    // As a Qt wildcard "*.*" demands a point and would miss a name like "Makefile".
    const QString filter = (pattern.empty() || pattern == "*.*") ? QStringLiteral("*") : AnsiToQString(pattern);
    QDir dir(AnsiPath(folder));
    dir.setNameFilters({filter});
    dir.setFilter(((flags & 2) ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QString& entry : dir.entryList()) {
        std::string name = PathToAnsi(entry);
        // Folder names are cut as well: with flags 2 and 4, "v1.2" is listed as "v1".
        if (flags & 4) name = FilePart(4, name);
        list.AddItem(prefix + name);
        // The index is asked after each AddItem, since a sorted list need not put the new item
        // last.
        if (flags & 8) list.SetItemData(list.NewIndex(), itemData);
    }
}

std::string ListedFilePath(const std::string& folder, const std::string& name, const std::string& extension) {
    const std::string exact = AddBackslash(folder) + name + "." + extension;
    if (folder.empty() || FileExists(exact)) return exact;
    // The point belongs to the stem, so "Rose" does not match "Rosebud.kxp".
    const std::string stem = name + ".";
    const auto sameLetters = [](const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    QDir dir(AnsiPath(folder));
    dir.setFilter(QDir::Files);
    // The fixed order decides which file wins when several differ only in the letter case of the
    // extension.
    dir.setSorting(QDir::Name);
    for (const QString& entry : dir.entryList()) {
        const std::string file = PathToAnsi(entry);
        // The name itself must match in exact case; only the extension is compared loosely.
        if (file.size() <= stem.size() || file.compare(0, stem.size(), stem) != 0) continue;
        if (sameLetters(file.substr(stem.size()), extension)) return AddBackslash(folder) + file;
    }
    return exact;
}

std::string SoundFileName(int16_t number) {
    static const char* digits = "0123456789ABCDEF";
    // Unsigned, so that the shifts bring in zeros and the loop ends for negative numbers: -1 gives
    // FFFF. The loop runs at least once, so 0 gives "0".
    uint16_t v = static_cast<uint16_t>(number);
    std::string hex;
    do {
        hex.insert(hex.begin(), digits[v & 15]);
        v = static_cast<uint16_t>(v >> 4);
    } while (v);
    return AddBackslash(FolderSounds) + "ThreadmoorEdt" + hex + ".wav";
}

void SoundPlay(int16_t number, int16_t playFlags, bool force) {
    // SoundSkipOnce outranks force, so a forced sound is skipped too.
    if ((force || CfgPlaySnds) && !SoundSkipOnce) {
        // Asynchronous, no fallback sound.
        const int16_t flags = static_cast<int16_t>(playFlags | 1 | 2);
        if (SoundPlayer) SoundPlayer(SoundFileName(number), flags);
        else DefaultSoundPlayer(SoundFileName(number), flags);
    }
    // Cleared even when sounds are off, so a skip never lingers until a later sound.
    SoundSkipOnce = 0;
}

bool WebAddressAllowed(const std::string& address) {
    const QUrl url(AnsiToQString(address), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    return !url.host().isEmpty();
}

void WebPageOpen(const std::string& address) {
    bool opened = false;
    if (WebAddressAllowed(address))
        opened = WebPageOpener ? WebPageOpener(address) : DefaultWebPageOpener(address);
    // Covers both a refused address, which never reaches an opener, and an opener that failed.
    if (!opened) TellMe(-3, address);
}

ProcessResult ProcessWait(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workDir) {
    // The -1 stands for no time limit, so the caller is held for as long as the program runs.
    return ProcessRun(program, args, workDir, -1);
}

} // namespace tme
