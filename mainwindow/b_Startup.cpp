#include "mainwindow/b_Startup.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDeadlineTimer>
#include <QSysInfo>
#include <QThread>

#include "core/UI_FloatMsg.h"
#include "core/b_Dialogs.h"
#include "core/b_Skins.h"
#include "core/c_Config.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "platform/Memory.h"
#include "core/c_Paths.h"
#include "core/c_Registry.h"
#include "editor/UI_EditorChrome.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_MainClock.h"
#include "core/b_ProgramState.h"
#include "pattern/b_Compress.h"
#include "pattern/b_OpenFiles.h"
#include "pattern/b_FileKinds.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Folders.h"
#include "platform/Gdi.h"
#include "render/b_CellSymbols.h"
#include "render/b_Zoom.h"

namespace tme {

namespace {

namespace sfs = std::filesystem;

const char kStartupRequestName[] = "ThreadmoorEdt.req";

// The lock of the running editor: the open lock file with an exclusive
// lock of the system on it (gone with the process, however it ends), and the
// file's path.
struct InstanceLockHeld {
    int fd = -1;
    std::string path;
};
InstanceLockHeld& StartupInstanceLock() {
    static InstanceLockHeld lock;
    return lock;
}

// A member of a folder; none when there is no folder (never one of the root).
std::string StartupJoin(const std::string& folder, const std::string& name) {
    if (folder.empty()) return {};
    return AddBackslash(folder) + name;
}

// An existing regular file (symbolic links followed), given by a path that
// fits on one line of the request file.
bool StartupIsRequestablePath(const std::string& path) {
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos) return false;
    struct stat st{};
    return ::stat(SysPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes all bytes to an O_APPEND descriptor in one call, so that lines of
// two second starts never interleave.
bool StartupAppendLine(const std::string& file, const std::string& line) {
    const int fd = ::open(SysPath(file).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const ssize_t n = ::write(fd, line.data(), line.size());
    const bool ok = n == static_cast<ssize_t>(line.size());
    return ::close(fd) == 0 && ok;
}

} // namespace

FolderTreeRoots FolderTreeRootsDefault() {
    FolderTreeRoots r;
    r.Program = ProgramFolder();
    r.User = SpecialFolderPath(SpecialFolder::AppData);
    r.Temp = SpecialFolderPath(SpecialFolder::Temp);
    r.Documents = SystemFolder(5, false);
    r.Pictures = SystemFolder(39, false);
    return r;
}

void FolderTreeBuild(const FolderTreeRoots& roots) {
    // Program tree.
    FolderProgram = roots.Program;
    FolderBanners = StartupJoin(FolderProgram, "Banners");
    FolderCharms = StartupJoin(FolderProgram, "Charms");
    FolderDesigns = StartupJoin(FolderProgram, "Designs");
    FolderFabrics = StartupJoin(FolderProgram, "Fabrics");
    FolderFonts = StartupJoin(FolderProgram, "Fonts");
    FolderGUI = StartupJoin(FolderProgram, "GUI");
    FolderHelp = StartupJoin(FolderProgram, "Help");
    FolderLanguages = StartupJoin(FolderProgram, "Languages");
    FolderLibraries[0] = StartupJoin(FolderProgram, "Libraries");
    FolderLibraries[1].clear();
    FolderLibraries[2] = FolderLibraries[0] + ".knt";
    FolderLibraries[3] = FolderLibraries[0] + ".lhk";
    FolderPalettes = StartupJoin(FolderProgram, "Palettes");
    FolderPapers = StartupJoin(FolderProgram, "Papers");
    FolderShapes = StartupJoin(FolderProgram, "Shapes");
    FolderMasks = StartupJoin(FolderShapes, "Masks");
    FolderSkins = StartupJoin(FolderProgram, "Skins");
    FolderSounds = StartupJoin(FolderProgram, "Sounds");
    FolderStitches = StartupJoin(FolderProgram, "Stitches");
    FolderTables = StartupJoin(FolderProgram, "Tables");
    // User tree.
    FolderUser = roots.User;
    FolderUserPalettes = StartupJoin(FolderUser, "Palettes");
    FolderAdvancedUser = StartupJoin(FolderUser, "Advanced User");
    FolderUserCharms = StartupJoin(FolderUser, "Charms");
    FolderUserLibraries[0] = StartupJoin(FolderUser, "Libraries");
    FolderUserLibraries[1].clear();
    FolderUserLibraries[2] = FolderUserLibraries[0] + ".knt";
    FolderUserLibraries[3] = FolderUserLibraries[0] + ".lhk";
    FolderUserStitches = StartupJoin(FolderUser, "Stitches");
    FolderEmbeded = StartupJoin(FolderUser, "Embeded");
    FolderUserFonts = StartupJoin(FolderUser, "Fonts");
    FolderCyber = StartupJoin(FolderUser, "Vorudedudazove");
    FolderLessons = StartupJoin(FolderUser, "Lessons");
    FolderLinks = StartupJoin(FolderUser, "Links");
    // Temporary tree.
    FolderTemp = roots.Temp;
    FolderArchive = StartupJoin(FolderTemp, "Archive");
    FolderAttachments = StartupJoin(FolderTemp, "Attachments");
    FolderSparkles = StartupJoin(FolderTemp, "Sparkles");
    // Settings folders: shell defaults until the settings file is read.
    CfgFolderIN = roots.Documents;
    CfgFolderPI = roots.Pictures;
    CfgFolderPC = roots.Pictures;
    CfgFolderPT = roots.Pictures;
    // Documents.
    FolderDocuments = StartupJoin(roots.Documents, "Threadmoor editor");
    FolderRecover = StartupJoin(FolderDocuments, "Recover");
    // Companion program.
    SettingValue companion(std::string{});
    SettingGet("HKLM", "Software\\ThreadmoorFloss", "InstDir", "S", SettingValue(std::string()), companion);
    FolderCompanion = companion.Text();
    if (!FolderCompanion.empty()) {
        FolderCompanionPalettes = StartupJoin(FolderCompanion, "Palettes");
        FolderCompanionUser = StartupJoin(sfs::path(FolderUser).parent_path().string(), "ThreadmoorFloss");
    } else {
        FolderCompanionPalettes.clear();
        FolderCompanionUser.clear();
    }

    // Parents before children, so one level at a time is enough. A root
    // that could not be had (empty) makes nothing. The temporary folder's
    // own folders are made once it has been emptied (below).
    const std::string* const made[] = {
        &FolderProgram, &FolderBanners, &FolderCharms, &FolderDesigns, &FolderFabrics,
        &FolderFonts, &FolderGUI, &FolderHelp, &FolderLanguages, &FolderLibraries[0],
        &FolderLibraries[2], &FolderLibraries[3], &FolderPalettes, &FolderPapers,
        &FolderShapes, &FolderMasks, &FolderSkins, &FolderSounds, &FolderStitches,
        &FolderTables, &FolderTemp,
        &FolderUser, &FolderAdvancedUser, &FolderUserCharms, &FolderCyber, &FolderEmbeded,
        &FolderUserFonts, &FolderLessons, &FolderUserLibraries[0], &FolderUserLibraries[2],
        &FolderUserLibraries[3], &FolderLinks, &FolderUserPalettes, &FolderUserStitches,
        &FolderDocuments, &FolderRecover,
    };
    for (const std::string* folder : made) {
        if (folder->empty() || folder->front() != '/') continue;
        FolderCreate(*folder);
    }

    ConfigFile = FolderUser.empty() ? std::string() : StartupJoin(FolderUser, "ThreadmoorEdt.cfg");

    // The program's own temporary folder starts empty, folders included
    // (links removed, never followed; its lock stays); the folders that
    // programs no longer running left behind go.
    if (!FolderTemp.empty()) {
        std::error_code ec;
        for (sfs::directory_iterator it(SysFsPath(FolderTemp), ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == kTempLockName) continue;
            std::error_code ec2;
            sfs::remove_all(it->path(), ec2);
        }
        for (const std::string* folder : {&FolderArchive, &FolderAttachments, &FolderSparkles}) FolderCreate(*folder);
    }
    PrivateTempSweep();
}

std::string ThreadTablesDamagedText(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + Quoted(name, true);
    return LangText(TextId(0x3844), std::to_string(names.size()), list);
}

std::string CommandLineNormalize(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) line += ' ';
        line += args[i];
    }
    std::string text;
    for (char c : line)
        if (c != '"') text += c;
    if (text == "/I") return {};
    if (FileKindByExt(text, kFileKindOwnOrForeign) == 0) return {};
    return text;
}

std::string RequestFilePath() { return StartupJoin(FolderUser, kStartupRequestName); }

bool InstanceLockAcquire(const std::string& userFolder) {
    auto& lock = StartupInstanceLock();
    if (lock.fd >= 0) return true;
    if (userFolder.empty()) return true;  // no user tree: nothing to share
    const std::string path = SysPath(StartupJoin(userFolder, "ThreadmoorEdt.lock"));
    // The lock lives with the open file, so a lock of a process that ended is
    // no lock: nothing is stale, and nothing waits for the disk. An owner that
    // lets go removes the file: a lock taken on a file no longer of that name
    // is let go and taken again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // The lock file cannot be made (no rights): run alone rather than not at all.
        if (fd < 0) return true;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return !held;
        }
        struct stat mine{}, named{};
        if (::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
            mine.st_ino == named.st_ino) {
            // The owner, as lock files of the toolkit name it: process id,
            // program name and host, one a line.
            const std::string owner = std::to_string(::getpid()) + "\n" +
                                      QCoreApplication::applicationName().toStdString() + "\n" +
                                      QSysInfo::machineHostName().toStdString() + "\n";
            if (::ftruncate(fd, 0) == 0) {
                const ssize_t n = ::pwrite(fd, owner.data(), owner.size(), 0);
                (void)n;  // the lock is the system's; the text only names the owner
            }
            lock.fd = fd;
            lock.path = path;
            return true;
        }
        ::close(fd);
    }
    return true;
}

void InstanceLockRelease() {
    // The count of this start is written before the next start may read it.
    LaunchCountStorePending();
    auto& lock = StartupInstanceLock();
    if (lock.fd < 0) return;
    ::unlink(lock.path.c_str());
    ::close(lock.fd);
    lock = InstanceLockHeld{};
}

bool RequestFileAppend(const std::string& userFolder, const std::string& path, int waitMs) {
    if (userFolder.empty() || !StartupIsRequestablePath(path)) return false;
    const std::string file = StartupJoin(userFolder, kStartupRequestName);
    const std::string line = path + "\r\n";
    if (StartupAppendLine(file, line)) return true;
    // Once more after a pause in which window events keep running.
    QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return StartupAppendLine(file, line);
}

RequestPickUp RequestFilePickUp() {
    if (FolderUser.empty()) return RequestPickUp::None;
    const std::string file = RequestFilePath();
    std::error_code ec;
    if (!sfs::is_regular_file(sfs::symlink_status(SysFsPath(file), ec))) return RequestPickUp::None;

    std::string s;
    {
        std::ifstream in(SysFsPath(file), std::ios::binary);
        if (!in) return RequestPickUp::None;
        s.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return RequestPickUp::None;
    }
    std::string first;
    const size_t p = s.find("\r\n");
    if (p != std::string::npos) {
        first = s.substr(0, p);
        s.erase(0, p + 2);
    } else {
        first = s;
        s.clear();
    }
    sfs::remove(SysFsPath(file), ec);
    // The remaining requests go back in their order.
    if (s.find_first_not_of(" \r\n") != std::string::npos) StartupAppendLine(file, s + "\r\n");
    if (FileKindByExt(first, kFileKindOwnOrForeign) == 0 || !StartupIsRequestablePath(first))
        return RequestPickUp::Dropped;
    MainWindowRestore();
    PendingOpenPath = first;
    NoCursorMoveOnce = -1;
    OpenFolderSet(true, CfgFolderIN, 1);
    std::fprintf(stderr, "ThreadmoorEdt: handed over by a second start: %s\n",
                 AnsiToQString(first).toLocal8Bit().constData());
    FileMenuClick(kFileOpen);
    OpenFolderSet(false, std::string(), 1);
    WindowMenuClick(1);   // Window > Tile
    return RequestPickUp::Opened;
}

namespace {
constexpr size_t kStartupHeapWarmBytes = 48u * 1024u * 1024u;
} // namespace

void StartupSymbolsPrepare() {
    c_Object blank;
    blank.Zoom = KindFactor(1);
    blank.FabricX = CfgPatDefHc[0] > 0 ? CfgPatDefHc[0] : int16_t(14);
    blank.FabricY = CfgPatDefVc[0] > 0 ? CfgPatDefVc[0] : int16_t(14);
    float w = 0.0f, h = 0.0f;
    ZoomCellSize(blank, blank.Zoom, w, h);
    CellSymbolsPrepare(CfgSymbFont, w, h);
}

void StartupIdleWork() {
    // A count waiting to be written is written by every call (a second call
    // finds none waiting); the rest is done once a start.
    LaunchCountStorePending();
    if (StartupIdleWorkDone || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    StartupIdleWorkDone = true;
    // The font database is set up on its first use.
    (void)QFontDatabase::families();
    // The fonts of the forms, the symbols and the cell numbers.
    for (const char* family : {"Arial", "Liberation Sans", "Times New Roman"}) {
        QFont f(QString::fromLatin1(family));
        f.setPointSizeF(9.75);
        (void)QFontMetrics(f).height();
    }
    if (!CfgSymbFont.empty()) (void)QFontMetrics(QFont(AnsiToQString(CfgSymbFont))).height();
    // The rulers' labels of a pattern window, plain and emphasised, and the
    // title of a pattern window in the main window's area.
    for (const bool bold : {false, true})
        (void)QFontMetrics(MakeFont("Small Fonts", 7.0, bold)).horizontalAdvance(QStringLiteral("0123456789"));
    StartupSymbolsPrepare();
    // The toolkit's random numbers (the folder's write test names its probe
    // file with them) and the pointers of a pattern window's buttons and
    // rulers.
    (void)QRandomGenerator::global()->generate();
    CursorsPrepare({2001, 2002, 2014, 2015});
    {
        QMdiArea area;
        area.addSubWindow(new QWidget)->setWindowTitle(AnsiToQString(LangText(TextId(0x4001), "1")));
    }
    // The archive library that reads the program's own compressed patterns,
    // and the skin pictures of a pattern window.
    (void)ArchiveLibraryOpen();
    PanelPicturesPrepare();
    // The message pictures, then the floating message form built ahead
    // with the open's message laid out in it (the first open's message
    // takes it), unless one is up.
    (void)BuiltInPicture(0);
    (void)BuiltInPicture(1);
    FloatMsgPrepare(LangText(0x3A08));
    // The memory of a first view's pictures (a full-screen view and its
    // work pictures are some 8 MB each).
    PlatformHeapWarm(kStartupHeapWarmBytes);
}

} // namespace tme
