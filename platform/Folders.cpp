#include "platform/Folders.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/Ansi.h"

namespace tme {

namespace fs = std::filesystem;

namespace {

std::string gTempRoot;  // empty: the system's temporary folder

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

void SetPrivateTempRoot(const std::string& root) { gTempRoot = root; }

std::string PrivateTempFolder() {
    const QString root = gTempRoot.empty() ? QDir::tempPath() : AnsiPath(gTempRoot);
    const QString path = root + QStringLiteral("/ThreadmoorEdt-") + QString::number(::getuid());
    if (!EnsurePrivateFolder(path)) return {};
    return StripSlash(PathToAnsi(path));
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
