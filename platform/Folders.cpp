#include "platform/Folders.h"

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/Ansi.h"

namespace tme {

namespace fs = std::filesystem;

namespace {

std::string gTempRoot;  // empty: the system's temporary folder

// This program's own temporary folder and the descriptor of its held lock.
std::mutex gOwnTempMutex;
std::string gOwnTemp;
std::string gOwnParent;  // the system's name of gOwnTemp's parent
int gOwnTempLock = -1;

std::string StripSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Makes the folder (mode 0700) when missing and checks that it is a real
// folder owned by this user with no access for others.
bool EnsurePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
        if (::lstat(native.constData(), &st) != 0) return false;
    }
    if (!S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) return false;
    if (st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) return false;
    return true;
}

} // namespace

std::string SpecialFolderPath(SpecialFolder kind) {
    QString path;
    switch (kind) {
    case SpecialFolder::AppData:
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (path.isEmpty() || !EnsurePrivateFolder(path)) return {};
        break;
    case SpecialFolder::Documents:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case SpecialFolder::Pictures:
        path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        break;
    case SpecialFolder::Temp:
        return PrivateTempFolder();
    }
    return StripSlash(PathToAnsi(path));
}

std::string ProgramFolder() {
    if (QCoreApplication::instance())
        return StripSlash(PathToAnsi(QCoreApplication::applicationDirPath()));
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

namespace {

// A folder that is this user's alone: a real folder (not a link), owned by
// the user, with no access for anyone else.
bool FoIsPrivate(const std::string& native) {
    struct stat st {};
    return ::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 07777) == 0700;
}

// The folder, made (mode 0700) when missing, when it is this user's alone. A
// folder that exists and is not (another user's, open to others, a link, a
// file) is left exactly as it is: never used, emptied or changed.
bool FoPrivateFolder(const std::string& native) {
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0) {
        if (errno != ENOENT) return false;
        if (::mkdir(native.c_str(), 0700) == 0) {
            // Made just now by this program: the user's mask may have taken
            // bits off, never added any.
            if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
                ::chmod(native.c_str(), 0700);
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return FoIsPrivate(native);
}

// A folder in which only this user can make or remove names: a real folder
// owned by the user, writable by nobody else.
bool FoIsUsersBase(const std::string& native) {
    struct stat st {};
    return !native.empty() && native.front() == '/' && ::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 0022) == 0;
}

// Makes the folders of a path that are missing (mode 0700), one level at a
// time; nothing that exists is changed.
void FoMakePath(const std::string& native) {
    for (size_t at = 1; at <= native.size(); ++at) {
        if (at != native.size() && native[at] != '/') continue;
        const std::string part = native.substr(0, at);
        struct stat st {};
        if (::lstat(part.c_str(), &st) != 0) ::mkdir(part.c_str(), 0700);
    }
}

// The user's cache folder: XDG_CACHE_HOME, else ~/.cache.
std::string FoCacheBase() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return StripSlash(cache);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return StripSlash(std::string(home) + "/.cache");
    return {};
}

// The shared parent of the programs' folders; empty when none can be had
// safely. First the one in the system's temporary folder; when that name is
// taken by something that is not this user's alone (another user may make
// it first), a parent in the user's own run-time folder, else in the user's
// cache folder, made fresh (mkdtemp) should its usual name there be taken too.
std::string FoTempParentNative() {
    const QString root = gTempRoot.empty() ? QDir::tempPath() : AnsiPath(gTempRoot);
    const std::string name = "ThreadmoorEdt-" + std::to_string(::getuid());
    const std::string rootNative = StripSlash(QFile::encodeName(root).toStdString());
    FoMakePath(rootNative);
    const std::string shared = rootNative + "/" + name;
    if (FoPrivateFolder(shared)) return shared;
    std::vector<std::string> bases;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && run[0] == '/') bases.push_back(StripSlash(run));
    const std::string cache = FoCacheBase();
    if (!cache.empty()) {
        FoMakePath(cache);
        bases.push_back(cache);
    }
    for (const std::string& base : bases) {
        if (!FoIsUsersBase(base)) continue;
        const std::string usual = base + "/" + name;
        if (FoPrivateFolder(usual)) return usual;
        std::string fresh = base + "/" + name + "-XXXXXX";
        if (::mkdtemp(fresh.data()) && FoIsPrivate(fresh)) return fresh;
    }
    return {};
}

// Removes a folder with everything in it, links never followed.
void FoRemoveTree(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Takes the lock of a program's folder: the open descriptor, or -1 when
// another live program holds it (or it cannot be opened).
int FoLockFolder(const fs::path& dir, bool create) {
    const std::string lock = (dir / kTempLockName).native();
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    const int fd = ::open(lock.c_str(), flags, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True for the names of programs' folders: "p" and digits.
bool FoIsProgramFolderName(const std::string& name) {
    if (name.size() < 2 || name[0] != 'p') return false;
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// A folder whose program is gone: its lock can be taken (or it has none).
// Deleted while the lock is held, so that no program starting meanwhile can
// take it for its own.
bool FoSweepFolder(const fs::path& dir) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(dir, ec);
    if (ec) return false;
    if (!fs::is_directory(st)) return false;
    const int fd = FoLockFolder(dir, false);
    if (fd < 0) {
        // Held by a live program; or no lock file at all, which a program
        // makes before its folder gets its name: then the process that the
        // name gives decides.
        struct stat lst {};
        if (::lstat((dir / kTempLockName).c_str(), &lst) == 0) return false;
        const std::string name = dir.filename().native();
        const long pid = std::strtol(name.c_str() + 1, nullptr, 10);
        if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return false;
        FoRemoveTree(dir);
        return true;
    }
    FoRemoveTree(dir);
    ::close(fd);
    return true;
}

} // namespace

void SetPrivateTempRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(gOwnTempMutex);
    gTempRoot = root;
    if (gOwnTempLock >= 0) ::close(gOwnTempLock);
    gOwnTempLock = -1;
    gOwnTemp.clear();
    gOwnParent.clear();
}

std::string PrivateTempFolder() {
    std::lock_guard<std::mutex> lock(gOwnTempMutex);
    if (!gOwnTemp.empty()) {
        // Still ours and still a real folder: the same one for the whole run.
        struct stat st {};
        const std::string native = SysPath(gOwnTemp);
        if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) return gOwnTemp;
        if (gOwnTempLock >= 0) ::close(gOwnTempLock);
        gOwnTempLock = -1;
        gOwnTemp.clear();
    }
    if (gOwnParent.empty() || !FoIsPrivate(gOwnParent)) gOwnParent = FoTempParentNative();
    if (gOwnParent.empty()) return {};
    const fs::path base(gOwnParent);
    const fs::path own = base / ("p" + std::to_string(::getpid()));
    // Made under a passing name with its lock held, then given its name: a
    // sweep of another program never sees a program's folder without a lock.
    std::string pattern = (base / "new-XXXXXX").native();
    if (!::mkdtemp(pattern.data())) return {};
    const fs::path fresh(pattern);
    const int fd = FoLockFolder(fresh, true);
    if (fd < 0) {
        FoRemoveTree(fresh);
        return {};
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::rename(fresh.c_str(), own.c_str()) == 0) {
            gOwnTempLock = fd;
            gOwnTemp = StripSlash(PathFromSys(own.native()));
            return gOwnTemp;
        }
        // A folder of an earlier program that had the same process id.
        if (!FoSweepFolder(own)) break;
    }
    ::close(fd);
    FoRemoveTree(fresh);
    return {};
}

int PrivateTempSweep() {
    std::string own, parent;
    {
        std::lock_guard<std::mutex> lock(gOwnTempMutex);
        own = gOwnTemp;
        if (gOwnParent.empty() || !FoIsPrivate(gOwnParent)) gOwnParent = FoTempParentNative();
        parent = gOwnParent;
    }
    if (parent.empty()) return 0;
    const fs::path base(parent);
    const fs::path ownPath = own.empty() ? fs::path() : SysFsPath(own);
    int swept = 0;
    std::error_code ec;
    std::vector<fs::path> candidates;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().native();
        if (it->path() == ownPath) continue;
        if (FoIsProgramFolderName(name)) {
            candidates.push_back(it->path());
        } else if (name.rfind("new-", 0) == 0) {
            // A folder whose program stopped while making it: old enough
            // that no program is still naming it.
            struct stat st {};
            if (::lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                ::time(nullptr) - st.st_mtime > 60)
                candidates.push_back(it->path());
        }
    }
    for (const fs::path& dir : candidates)
        if (FoSweepFolder(dir)) ++swept;
    return swept;
}

bool FolderEmpty(const std::string& folder) {
    std::error_code ec;
    const fs::path dir(QFile::encodeName(AnsiPath(folder)).toStdString());
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return false;
    bool ok = true;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::error_code rec;
        fs::remove_all(entry.path(), rec);  // does not follow symbolic links
        if (rec) ok = false;
    }
    return ok && !ec;
}

} // namespace tme
