// Open files and file names: the origin kind of a path, the open-file test
// over every window slot and the text viewer, the save path of opened
// patterns, the open dialog's saved folder, the protected-folder test and
// unique working names that never collide and never leave FolderTemp.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"
#include "core/UI_RichText.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_OpenFiles.h"
#include "platform/Errors.h"

using namespace tme;
using tmtest::WriteFile;

namespace {

class OpenFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {FolderCyber, FolderDesigns, FolderRecover, FolderTemp, CfgFolderIN, SavedFolderIN};
        savedFilters_ = {CfgFilterIN, SavedFilterIN};
        savedViewerPaths_ = ViewerPaths;
        savedViewerCount_ = ViewerCount;
        WindowTableReset();
        FolderCyber = root_.file("app/Cyber");
        FolderDesigns = root_.file("prog/Designs");
        FolderRecover = root_.file("docs/Recover");
        FolderTemp = root_.file("temp");
        QDir().mkpath(QString::fromStdString(FolderTemp));
        SavedFolderIN.clear();
        SavedFilterIN = 0;
        ViewerPaths.assign(1, std::string());
        ViewerCount = 0;
    }
    void TearDown() override {
        FolderCyber = saved_[0];
        FolderDesigns = saved_[1];
        FolderRecover = saved_[2];
        FolderTemp = saved_[3];
        CfgFolderIN = saved_[4];
        SavedFolderIN = saved_[5];
        CfgFilterIN = savedFilters_[0];
        SavedFilterIN = savedFilters_[1];
        ViewerPaths = savedViewerPaths_;
        ViewerCount = savedViewerCount_;
        WindowTableReset();
    }
    // A window holding a file as the open command leaves it.
    int16_t OpenWindow(const std::string& path) {
        const int16_t s = WindowSlotNew(0);
        WindowTable[s].FileName = path;
        WindowTable[s].FolderKind = DesignFolderKind(path);
        return s;
    }

    tmtest::TempDir root_;
    std::vector<std::string> saved_;
    std::vector<int16_t> savedFilters_;
    std::vector<std::string> savedViewerPaths_;
    int16_t savedViewerCount_ = 0;
};

TEST_F(OpenFilesTest, OriginKind) {
    struct Case {
        std::string path;
        uint8_t kind;
    };
    const Case cases[] = {
        {FolderCyber + "/a.kxpat", 1},
        {FolderCyber + "/sub/a.kxpat", 1},
        {FolderDesigns + "/a.kxpat", 2},
        {FolderDesigns + "/deep/er/a.kxpat", 2},
        {FolderDesigns + "Old/a.kxpat", 0},   // a sibling folder with a longer name
        {root_.file("prog/designs/a.kxpat"), 0},   // letter case counts
        {"/elsewhere/a.kxpat", 0},
        {"", 0},
        {FolderDesigns, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DesignFolderKind(c.path), c.kind);
    }
    // An unset folder holds nothing.
    FolderCyber.clear();
    FolderDesigns.clear();
    EXPECT_EQ(DesignFolderKind("/any/a.kxpat"), 0);
    EXPECT_EQ(DesignFolderKind(""), 0);
}

TEST_F(OpenFilesTest, OpenInAWindow) {
    const std::string design = FolderDesigns + "/a.kxpat";
    const std::string elsewhere = root_.file("mine/a.kxpat");
    OpenWindow(design);
    // Two samples or downloads of the same name are the same file.
    EXPECT_EQ(FileIsOpen(FolderDesigns + "/sub/a.kxpat"), -1);
    EXPECT_EQ(FileIsOpen(design), -1);
    EXPECT_EQ(FileIsOpen(FolderCyber + "/a.kxpat"), 0);   // another origin
    EXPECT_EQ(FileIsOpen(root_.file("other/a.kxpat")), 0);
    EXPECT_EQ(FileIsOpen(FolderDesigns + "/A.kxpat"), 0);
    // Files from anywhere else only under the same full path.
    OpenWindow(elsewhere);
    EXPECT_EQ(FileIsOpen(elsewhere), -1);
    EXPECT_EQ(FileIsOpen(root_.file("mine2/a.kxpat")), 0);
    EXPECT_EQ(FileIsOpen(root_.file("mine/A.kxpat")), 0);
    // An empty path matches only a never-saved window of origin 0.
    EXPECT_EQ(FileIsOpen(""), 0);
    OpenWindow("");
    EXPECT_EQ(FileIsOpen(""), -1);
}

// A file in a higher slot stays open after a window in a lower slot closed:
// every slot is looked at, not as many slots as there are windows.
TEST_F(OpenFilesTest, FileInAHigherSlotAfterALowerOneClosed) {
    const std::string a = root_.file("a.kxpat");
    const std::string b = root_.file("b.kxpat");
    const std::string c = root_.file("c.kxpat");
    OpenWindow(a);                       // slot 1
    OpenWindow(b);                       // slot 2
    const int16_t third = OpenWindow(c); // slot 3
    ASSERT_EQ(third, 3);
    WindowSlotClear(1);
    WindowSlotClear(2);
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_EQ(FileIsOpen(c), -1);
    EXPECT_EQ(FileIsOpen(a), 0);
    EXPECT_EQ(FileIsOpen(b), 0);
    // Also when the window sits in the last slot of the table.
    for (int i = 1; i <= 63; ++i) OpenWindow(root_.file("f" + std::to_string(i)));
    const std::string last = root_.file("last.kxpat");
    WindowTable[64].FileName = last;
    for (int16_t s = 1; s <= 63; ++s)
        if (WindowTable[s].FileName != c) WindowSlotClear(s);
    EXPECT_EQ(FileIsOpen(last), -1);
    EXPECT_EQ(FileIsOpen(c), -1);
}

TEST_F(OpenFilesTest, TextFilesOpenInTheViewer) {
    const std::string txt = root_.file("notes.txt");
    ViewerPathAdd(txt);
    EXPECT_EQ(FileIsOpen(txt), -1);
    EXPECT_EQ(FileIsOpen(root_.file("notes.TXT")), 0);   // another path
    // Upper-case extension: still a text file, compared by the exact path.
    const std::string upper = root_.file("README.TXT");
    ViewerPathAdd(upper);
    EXPECT_EQ(FileIsOpen(upper), -1);
    // Only .txt files are looked up in the viewer list.
    const std::string pat = root_.file("p.kxpat");
    ViewerPathAdd(pat);
    EXPECT_EQ(FileIsOpen(pat), 0);
    // Entries beyond the count do not count, nor does a count beyond the list.
    ViewerPathRemove(txt);
    EXPECT_EQ(FileIsOpen(txt), 0);
    ViewerCount = 50;
    EXPECT_EQ(FileIsOpen(upper), -1);
}

TEST_F(OpenFilesTest, SavePathOfAnOpenedPattern) {
    const std::string mine = root_.file("mine/a.kxpat");
    EXPECT_EQ(PatternSaveName(mine), mine);
    EXPECT_EQ(PatternSaveName(FolderRecover + "/a.kxbpt"), "");
    // No open-dialog folder saved yet: no proposal, Save as asks.
    EXPECT_EQ(PatternSaveName(FolderDesigns + "/sub/a.kxpat"), "");
    CfgFolderIN = "/home/user/Patterns";
    CfgFilterIN = 4;
    OpenFolderSet(true, FolderRecover, -3);
    EXPECT_EQ(CfgFolderIN, FolderRecover);
    EXPECT_EQ(CfgFilterIN, -3);
    EXPECT_EQ(PatternSaveName(FolderDesigns + "/sub/a.kxpat"), "/home/user/Patterns/a.kxpat");
    EXPECT_EQ(PatternSaveName(FolderCyber + "/b.kxpat"), "/home/user/Patterns/b.kxpat");
    OpenFolderSet(false, "ignored", 99);
    EXPECT_EQ(CfgFolderIN, "/home/user/Patterns");
    EXPECT_EQ(CfgFilterIN, 4);
    // A saved folder that ends with "/" gets no second one.
    SavedFolderIN = "/x/";
    EXPECT_EQ(PatternSaveName(FolderDesigns + "/c.kxpat"), "/x/c.kxpat");
    // One level deep: a second save overwrites the first.
    CfgFolderIN = "/one";
    CfgFilterIN = 1;
    OpenFolderSet(true, "/two", 2);
    OpenFolderSet(true, "/three", 3);
    OpenFolderSet(false, "", 0);
    EXPECT_EQ(CfgFolderIN, "/two");
    EXPECT_EQ(CfgFilterIN, 2);
}

class ProtectedTest : public OpenFilesTest {
protected:
    void SetUp() override {
        OpenFilesTest::SetUp();
        const char* home = std::getenv("HOME");
        savedHome_ = home ? home : "";
        setenv("HOME", home_.path().c_str(), 1);
        QDir().mkpath(QString::fromStdString(home_.file("Documents")));
        QDir().mkpath(QString::fromStdString(home_.file("Pictures")));
        docs_ = SystemFolder(5);
        ASSERT_EQ(docs_, home_.file("Documents"));
    }
    void TearDown() override {
        setenv("HOME", savedHome_.c_str(), 1);
        OpenFilesTest::TearDown();
    }
    static std::string Make(const std::string& path, QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner) {
        WriteFile(path, "x");
        QFile::setPermissions(QString::fromStdString(path), perms);
        return path;
    }
    static bool ProbeLeft(const std::string& folder) {
        return !QDir(QString::fromStdString(folder)).entryList({"$kx$chk$*"}, QDir::Files | QDir::Hidden).isEmpty();
    }
    tmtest::TempDir home_;
    std::string savedHome_;
    std::string docs_;
};

TEST_F(ProtectedTest, ShellFoldersDecideByAttributes) {
    const std::string writable = Make(docs_ + "/w.kxpat");
    const std::string readOnly = Make(docs_ + "/r.kxpat", QFile::ReadOwner | QFile::ReadGroup);
    const std::string hidden = Make(docs_ + "/.h.kxpat");
    EXPECT_EQ(FolderIsProtected(writable), 0);
    EXPECT_EQ(FolderIsProtected(readOnly), -1);
    EXPECT_EQ(FolderIsProtected(hidden), -1);
    // No write test in the documents: a folder that cannot be written still
    // answers by the file alone.
    QFile::setPermissions(QString::fromStdString(docs_), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(FolderIsProtected(writable), 0);
    QFile::setPermissions(QString::fromStdString(docs_), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(ProbeLeft(docs_));
    // Pictures and the private temporary folder answer the same way.
    EXPECT_EQ(FolderIsProtected(Make(home_.file("Pictures/p.png"))), 0);
    EXPECT_EQ(FolderIsProtected(Make(home_.file("Pictures/q.png"), QFile::ReadOwner)), -1);
    const std::string temp = SystemFolder(-1);
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(FolderIsProtected(Make(temp + "/t.kxpat")), 0);
    EXPECT_EQ(FolderIsProtected(Make(temp + "/u.kxpat", QFile::ReadOwner)), -1);
    QFile::remove(QString::fromStdString(temp + "/t.kxpat"));
    QFile::remove(QString::fromStdString(temp + "/u.kxpat"));
    // A missing file in the documents is protected.
    EXPECT_EQ(FolderIsProtected(docs_ + "/missing.kxpat"), -1);
}

TEST_F(ProtectedTest, UserDataIsAlwaysProtected) {
    const std::string data = SystemFolder(28);
    ASSERT_FALSE(data.empty());
    const std::string f = Make(data + "/w.kxpat");
    EXPECT_EQ(FolderIsProtected(f), -1);
    QFile::remove(QString::fromStdString(f));
}

TEST_F(ProtectedTest, ElsewhereAWriteTest) {
    tmtest::TempDir other;
    const std::string f = Make(other.file("w.kxpat"));
    EXPECT_EQ(FolderIsProtected(f), 0);
    EXPECT_FALSE(ProbeLeft(other.path()));
    EXPECT_EQ(FolderIsProtected(Make(other.file("r.kxpat"), QFile::ReadOwner)), -1);
    EXPECT_EQ(FolderIsProtected(Make(other.file(".h.kxpat"))), -1);
    // A writable file in a folder where nothing can be created (also for
    // the superuser).
    EXPECT_EQ(FolderIsProtected("/proc/self/comm"), -1);
    // A test file of the same name as a user's file never touches it.
    const std::string users = Make(other.file("$kx$chk$.$$$"));
    WriteFile(users, "keep");
    EXPECT_EQ(FolderIsProtected(f), 0);
    EXPECT_EQ(tmtest::ReadFile(users), "keep");
    // A missing file.
    EXPECT_EQ(FolderIsProtected(other.file("missing.kxpat")), -1);
}

TEST_F(ProtectedTest, NamesWithoutAFolder) {
    EXPECT_EQ(FolderIsProtected(""), 0);
    EXPECT_EQ(FolderIsProtected("Pattern.clipboard"), -1);
    EXPECT_EQ(FolderIsProtected("a.kxpat"), -1);
    EXPECT_EQ(FolderIsProtected("/Pattern.clipboard"), 0);
    EXPECT_EQ(FolderIsProtected("/Pattern.Clipboard"), -1);   // missing, not the pseudo-name
}

TEST_F(OpenFilesTest, UniqueNamesHaveTheirFormAndStayInTheFolder) {
    const std::string folder = FolderTemp + "/";
    auto fileName = [&](const std::string& p) {
        EXPECT_EQ(p.compare(0, folder.size(), folder), 0) << p;
        return p.substr(folder.size());
    };
    const std::string four = fileName(UniqueFileName("/some/where/picture.jpeg"));
    EXPECT_EQ(four.size(), 17u + 1 + 4);
    EXPECT_EQ(four.substr(0, 2), "UP");
    EXPECT_EQ(four.substr(17), ".jpeg");
    for (size_t i = 2; i < 17; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(four[i]))) << four;
    // No extension: the name ends in the dot.
    const std::string none = fileName(UniqueFileName("noext"));
    EXPECT_EQ(none.size(), 18u);
    EXPECT_EQ(none.back(), '.');
    // The unique form is kept as it is.
    EXPECT_EQ(UniqueFileName("UP240102030405123.bmp"), folder + "UP240102030405123.bmp");
    EXPECT_EQ(UniqueFileName("UPabcdefghijklmno.png"), folder + "UPabcdefghijklmno.png");
    // Names read from files never lead out of the folder or into a sub-folder.
    const std::string hostile[] = {
        "UP" + std::string(15, '/') + "./..",   // the unique form, ending in ".."
        "UP/../../../../../..x.bmp",
        "UP..............\\.bmp",
        "UP/aaaaaaaaaaaaa.bmp",
        "../../etc/passwd",
        "x.b/../../c",
        "picture.\n",
        "a.ext/with/slash",
        "a.verylongextensionnamehere",
        std::string("UP12345678901234\0.bmp", 21),
        "",
    };
    for (const std::string& h : hostile) {
        SCOPED_TRACE(h);
        const std::string p = UniqueFileName(h);
        const std::string n = fileName(p);
        EXPECT_EQ(n.find('/'), std::string::npos);
        EXPECT_NE(n, "..");
        EXPECT_NE(n, ".");
        EXPECT_EQ(n.substr(0, 2), "UP");
        for (unsigned char c : n) EXPECT_GE(c, 32) << h;
        EXPECT_EQ(QFileInfo(QString::fromStdString(p)).absolutePath(), QFileInfo(QString::fromStdString(FolderTemp)).absoluteFilePath());
    }
    // The extension of a hostile name is dropped, a plain one kept.
    EXPECT_EQ(fileName(UniqueFileName("a.verylongextensionnamehere")).size(), 18u);
    EXPECT_EQ(fileName(UniqueFileName("a.tar-gz_1")).substr(17), ".tar-gz_1");
    // FolderTemp with its "/" already.
    FolderTemp += "/";
    EXPECT_EQ(UniqueFileName("UP240102030405123.bmp"), folder + "UP240102030405123.bmp");
    // No temporary folder: an error, never a name at the root.
    FolderTemp.clear();
    try {
        UniqueFileName("a.bmp");
        ADD_FAILURE() << "a name without a temporary folder";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number, ErrPathNotFound);
    }
}

TEST_F(OpenFilesTest, UniqueNamesNeverCollide) {
    // More names than one second has numbers: every one is new, none names
    // a file that exists, none was handed out before.
    std::set<std::string> names;
    const std::string taken = UniqueFileName("a.tmp");
    WriteFile(taken, "taken");
    names.insert(taken);
    for (int i = 0; i < 1500; ++i) {
        const std::string n = UniqueFileName("a.tmp");
        ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(n))) << n;
        ASSERT_TRUE(names.insert(n).second) << n;
        if (i % 3 == 0) WriteFile(n, "x");   // some are made, some are not
    }
    // A name that exists under any kind of entry is passed by.
    const std::string stamp = UniqueFileName("b.x").substr(FolderTemp.size() + 1, 14);
    for (int k = 0; k < 1000; ++k) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03d", k);
        const std::string p = FolderTemp + "/" + stamp + digits + ".lnk";
        if (k % 2) QFile::link(QStringLiteral("/nonexistent"), QString::fromStdString(p));
        else QDir().mkpath(QString::fromStdString(p));
    }
    const std::string after = UniqueFileName("c.lnk");
    EXPECT_FALSE(QFileInfo(QString::fromStdString(after)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(after)));
    EXPECT_NE(after.substr(FolderTemp.size() + 1, 14), stamp.substr(0, 14)) << "all names of that second are taken";
}

} // namespace
