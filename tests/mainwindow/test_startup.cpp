#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QWidget>

#include "FileRoadSupport.h"
#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_FormDressing.h"
#include "core/c_WinTrans.h"
#include "mainwindow/b_MainClock.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_Startup.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveQueue.h"
#include "core/b_Skins.h"
#include "platform/RegistryStore.h"

namespace fs = std::filesystem;
using namespace tme;

namespace {

bool IsDir(const std::string& p) { return fs::is_directory(p); }
bool Exists(const std::string& p) { return fs::exists(fs::symlink_status(p)); }

class StartupTest : public ::testing::Test {
protected:
    tmtest::TempDir dir_;
    std::string oldStore_;
    void SetUp() override {
        oldStore_ = RegistryStorePath();
        SetRegistryStorePath(dir_.file("Registry.ini"));
        roots_.Program = dir_.file("prog");
        roots_.User = dir_.file("user");
        roots_.Temp = dir_.file("temp");
        roots_.Documents = dir_.file("docs");
        roots_.Pictures = dir_.file("pics");
        for (const auto& p : {roots_.Program, roots_.Temp, roots_.Documents, roots_.Pictures})
            fs::create_directories(p);
        PendingOpenPath.clear();
        BusyCounter = 0;
    }
    void TearDown() override {
        InstanceLockRelease();
        SetRegistryStorePath(oldStore_);
        FolderUser.clear();
    }
    // A pattern file the open command accepts.
    std::string Pattern(const std::string& name) {
        const std::string p = dir_.file(name);
        tmtest::WriteFile(p, "x");
        return p;
    }
    FolderTreeRoots roots_;
};

TEST_F(StartupTest, FolderTreeIsMadeOnAFirstStart) {
    FolderTreeBuild(roots_);
    for (const std::string& f : {FolderUser, FolderAdvancedUser, FolderUserCharms, FolderCyber,
                                 FolderEmbeded, FolderUserFonts, FolderLessons, FolderLinks,
                                 FolderUserPalettes, FolderUserStitches, FolderUserLibraries[0],
                                 FolderUserLibraries[2], FolderUserLibraries[3], FolderMasks,
                                 FolderLibraries[2], FolderArchive, FolderAttachments, FolderSparkles, FolderRecover})
        EXPECT_TRUE(IsDir(f)) << f;
    EXPECT_EQ(FolderAdvancedUser, roots_.User + "/Advanced User");
    EXPECT_EQ(FolderLibraries[3], roots_.Program + "/Libraries.lhk");
    EXPECT_TRUE(FolderLibraries[1].empty());
    EXPECT_TRUE(FolderUserLibraries[1].empty());
    EXPECT_EQ(ConfigFile, roots_.User + "/ThreadmoorEdt.cfg");
    EXPECT_EQ(FolderRecover, roots_.Documents + "/Threadmoor editor/Recover");
    EXPECT_EQ(CfgFolderIN, roots_.Documents);
    EXPECT_EQ(CfgFolderPT, roots_.Pictures);
    // No companion program: its paths stay empty and nothing is made for them.
    EXPECT_TRUE(FolderCompanion.empty());
    EXPECT_TRUE(FolderCompanionUser.empty());
}

// Without a private temporary folder the temporary tree is empty: never the
// root folder and folders made in it.
TEST_F(StartupTest, WithoutATemporaryFolderTheTemporaryTreeIsEmpty) {
    roots_.Temp.clear();
    const bool rootArchive = Exists("/Archive");
    FolderTreeBuild(roots_);
    EXPECT_EQ(FolderTemp, "");
    EXPECT_EQ(FolderArchive, "");
    EXPECT_EQ(FolderAttachments, "");
    EXPECT_EQ(FolderSparkles, "");
    EXPECT_EQ(Exists("/Archive"), rootArchive);
    EXPECT_TRUE(IsDir(FolderUserCharms));
}

TEST_F(StartupTest, CompanionFoldersComeFromTheStoreAndAreNotMade) {
    RegValue v;
    v.text = dir_.file("floss");
    ASSERT_EQ(RegistryWrite("HKLM", "Software\\ThreadmoorFloss", "InstDir", v), kRegOk);
    FolderTreeBuild(roots_);
    EXPECT_EQ(FolderCompanionPalettes, dir_.file("floss") + "/Palettes");
    EXPECT_EQ(FolderCompanionUser, dir_.path() + "/ThreadmoorFloss");
    EXPECT_FALSE(Exists(FolderCompanionPalettes));
    EXPECT_FALSE(Exists(FolderCompanionUser));
}

TEST_F(StartupTest, TheProgramsOwnTemporaryFolderStartsEmptyFoldersIncluded) {
    fs::create_directories(roots_.Temp + "/Archive");
    tmtest::WriteFile(roots_.Temp + "/old.tmp", "a");
    tmtest::WriteFile(roots_.Temp + "/Archive/gone.tmp", "b");
    // A folder left where a working file belongs would stop every later save.
    fs::create_directories(roots_.Temp + "/Content.tmp");
    tmtest::WriteFile(roots_.Temp + "/Content.tmp/MyLogo1.bmp", "planted");
    tmtest::WriteFile(roots_.Temp + "/.lock", "");
    const std::string outside = dir_.file("outside.txt");
    tmtest::WriteFile(outside, "c");
    fs::create_symlink(outside, roots_.Temp + "/link");
    fs::create_directory_symlink(dir_.file("docs"), roots_.Temp + "/dirlink");
    FolderTreeBuild(roots_);
    EXPECT_FALSE(Exists(roots_.Temp + "/old.tmp"));
    EXPECT_FALSE(Exists(roots_.Temp + "/link"));
    EXPECT_FALSE(Exists(roots_.Temp + "/dirlink"));
    EXPECT_FALSE(Exists(roots_.Temp + "/Archive/gone.tmp"));
    EXPECT_TRUE(IsDir(roots_.Temp + "/Archive"));   // made again, empty
    EXPECT_FALSE(Exists(roots_.Temp + "/Content.tmp"));
    EXPECT_TRUE(Exists(roots_.Temp + "/.lock"));     // the lock of the running program stays
    EXPECT_TRUE(Exists(outside));   // a link is removed, never followed
    EXPECT_TRUE(IsDir(dir_.file("docs")));
}

TEST_F(StartupTest, SettingsFoldersThatVanishedAreCorrected) {
    FolderTreeBuild(roots_);
    CfgFolderIN = dir_.file("gone");
    CfgFolderXP = dir_.file("gone too");
    CfgFolderPI = roots_.Documents;
    ConfigRepair();
    EXPECT_EQ(CfgFolderIN, SystemFolder(5, true));
    EXPECT_EQ(CfgFolderXP, CfgFolderIN);      // follows the corrected value
    EXPECT_EQ(CfgFolderPI, roots_.Documents); // an existing folder stays
}

TEST_F(StartupTest, CommandLineIsNormalised) {
    struct Case { std::vector<std::string> args; std::string want; };
    const Case cases[] = {
        {{}, ""},
        {{"/I"}, ""},
        {{"\"/I\""}, ""},
        {{"/i.kxpat"}, "/i.kxpat"},
        {{"\"/home/a b/My pattern.kxpat\""}, "/home/a b/My pattern.kxpat"},
        {{"/home/a/notes.doc"}, ""},
        // Several paths are one text, which names no file: the hand-over and
        // the pick-up drop it.
        {{"/home/a/one.kxpat", "/home/a/two.kxpat"}, "/home/a/one.kxpat /home/a/two.kxpat"},
        {{"/home/a/one.doc", "/home/a/two.doc"}, ""},
        {{"/home/a/two", "words.kxpat"}, "/home/a/two words.kxpat"},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandLineNormalize(c.args), c.want);
}

TEST_F(StartupTest, HandOverQueuesExistingFilesOnly) {
    fs::create_directories(roots_.User);
    const std::string a = Pattern("a b.kxpat");
    const std::string b = Pattern("b.kxpat");
    const std::string req = roots_.User + "/ThreadmoorEdt.req";
    EXPECT_FALSE(RequestFileAppend(roots_.User, dir_.file("missing.kxpat"), 0));
    EXPECT_FALSE(RequestFileAppend(roots_.User, dir_.path(), 0));  // a folder
    EXPECT_FALSE(RequestFileAppend(roots_.User, "", 0));
    EXPECT_FALSE(Exists(req));
    EXPECT_TRUE(RequestFileAppend(roots_.User, a, 0));
    EXPECT_TRUE(RequestFileAppend(roots_.User, b, 0));
    EXPECT_EQ(tmtest::ReadFile(req), a + "\r\n" + b + "\r\n");
    // A name with a line break would split into two requests.
    const std::string odd = Pattern("x\ny.kxpat");
    EXPECT_FALSE(RequestFileAppend(roots_.User, odd, 0));
}

// A single instance per user: the lock is held by one owner at a time; a
// second process sees it held; a lock left by a process that ended is taken.
TEST_F(StartupTest, InstanceLockBetweenTwoProcesses) {
    fs::create_directories(roots_.User);
    // The lock names its owner by program name, which a live owner's process
    // must carry; in this test the owner is the test program.
    const QString oldName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    ASSERT_TRUE(InstanceLockAcquire(roots_.User));
    QCoreApplication::setApplicationName(oldName);
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile other(QString::fromStdString(roots_.User + "/ThreadmoorEdt.lock"));
        other.setStaleLockTime(0);
        const bool got = other.tryLock(0) || (other.removeStaleLockFile() && other.tryLock(0));
        ::_exit(got ? 1 : 0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second process took a held lock";
    InstanceLockRelease();

    // A lock left behind by a process that is gone.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, &status, 0);
    tmtest::WriteFile(roots_.User + "/ThreadmoorEdt.lock",
                      std::to_string(dead) + "\nThreadmoorEdt\n" +
                          QSysInfo::machineHostName().toStdString() + "\n");
    EXPECT_TRUE(InstanceLockAcquire(roots_.User));
}

// The lock goes with its owner: while the owning process runs nobody else
// takes it; once it has ended, however it ended (here without letting go),
// the next start takes it at once and names itself in the lock file; letting
// go removes the file.
TEST_F(StartupTest, InstanceLockEndsWithItsOwningProcess) {
    fs::create_directories(roots_.User);
    const std::string file = roots_.User + "/ThreadmoorEdt.lock";
    const QString oldName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    int held[2], done[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t owner = ::fork();
    if (owner == 0) {
        const char got = InstanceLockAcquire(roots_.User) ? 'y' : 'n';
        (void)!::write(held[1], &got, 1);
        char c = 0;
        (void)!::read(done[0], &c, 1);
        ::_exit(0);  // ends without letting go of the lock
    }
    char got = 0;
    ASSERT_EQ(::read(held[0], &got, 1), 1);
    EXPECT_EQ(got, 'y');
    EXPECT_FALSE(InstanceLockAcquire(roots_.User)) << "a lock of a running process was taken";
    EXPECT_FALSE(InstanceLockAcquire(roots_.User));
    (void)!::write(done[1], "x", 1);
    int status = -1;
    ASSERT_EQ(::waitpid(owner, &status, 0), owner);
    for (int fd : {held[0], held[1], done[0], done[1]}) ::close(fd);
    EXPECT_TRUE(InstanceLockAcquire(roots_.User)) << "the lock of an ended process was not taken";
    QCoreApplication::setApplicationName(oldName);
    const std::string text = tmtest::ReadFile(file);
    EXPECT_EQ(text.substr(0, text.find('\n')), std::to_string(::getpid()));
    InstanceLockRelease();
    EXPECT_FALSE(Exists(file));
}

class MainClockTest : public StartupTest {};

TEST_F(MainClockTest, UsageTimeAddsTheRunAndNeverGoesBack) {
    struct Case { std::string stored; int32_t want; };
    const Case cases[] = {{"", 60}, {"abc", 60}, {"100", 160}, {"-120", 180}, {"2147483647", 2147483647}};
    for (const Case& c : cases) {
        RegValue v;
        v.text = c.stored;
        ASSERT_EQ(RegistryWrite("HKLM", "Software\\ThreadmoorEdt", "Time", v), kRegOk);
        UsageStart = MainClockNow() - 60.2;
        EXPECT_TRUE(UsageTimeGet(true).empty());
        RegValue out;
        ASSERT_EQ(RegistryRead("HKLM", "Software\\ThreadmoorEdt", "Time", out), kRegOk);
        EXPECT_EQ(out.text, std::to_string(c.want)) << c.stored;
        EXPECT_GE(MainClockNow() - UsageStart, 0.0);
    }
    // A start value ahead of the clock (a changed system time) adds nothing
    // and takes nothing away.
    RegValue v;
    v.text = "500";
    RegistryWrite("HKLM", "Software\\ThreadmoorEdt", "Time", v);
    UsageStart = MainClockNow() + 3600;
    UsageTimeGet(true);
    RegValue out;
    RegistryRead("HKLM", "Software\\ThreadmoorEdt", "Time", out);
    EXPECT_EQ(out.text, "500");
    UsageStart = MainClockNow();
    EXPECT_EQ(UsageTimeSeconds(), 500);
    EXPECT_FALSE(UsageTimeGet(false).empty());
}

TEST_F(MainClockTest, AlarmSoundsOnceWhenDue) {
    // Sound 1 plays even with the sounds off.
    std::vector<std::string> sounds;
    SoundPlayer = [&](const std::string& wav, int16_t) { sounds.push_back(wav); };
    const int16_t keptSounds = CfgPlaySnds;
    CfgPlaySnds = 0;
    AlarmTime = 100.0;
    EXPECT_FALSE(AlarmTick(99.5));
    EXPECT_TRUE(AlarmTick(100.0));
    EXPECT_FALSE(AlarmTick(200.0));
    EXPECT_EQ(sounds, (std::vector<std::string>{SoundFileName(1)}));
    AlarmTime = 5.0;  // already passed when set: sounds on the next tick
    PanelSliding = FadeState = ShuttingDown = 0;
    UsageStart = 1e9;
    EXPECT_TRUE(MainTick(50.0).AlarmSounded);
    EXPECT_EQ(sounds.size(), 2u);
    SoundPlayer = nullptr;
    CfgPlaySnds = keptSounds;
    UsageStart = 0;
}

// The save reminder of a changed pattern window, with the File menu's Save as
// behind a yes (the save dialog answers a file of the work folder).
class SaveReminderTest : public ftest::FileRoadFixture {};

TEST_F(SaveReminderTest, AsksOnceRestoresTheMainWindowFirstAndSavesOnlyOnYes) {
    if (!ftest::HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    ftest::FileRoadLive(6, 5, 2);
    const int16_t slot = ftest::FileRoadWindow(true);
    QWidget main;
    QWidget* const keptMain = MainForm;
    MainForm = &main;
    main.showMinimized();
    ASSERT_TRUE(main.isMinimized());
    const std::string target = dir_.file("work/Reminded.kxpat");
    Answer(target);
    std::vector<int16_t> answers{1, 0};
    size_t asked = 0;
    bool minimisedWhenAsked = true;
    ReminderAskLink = [&](const std::string&, const std::string&) {
        minimisedWhenAsked = main.isMinimized();
        return answers[asked++];
    };
    // No reminder due, or the program busy: nothing is asked.
    EXPECT_FALSE(SaveReminderServe());
    WindowTable[slot].UpdateFlags |= 0x400;
    BusyCounter = 1;
    EXPECT_FALSE(SaveReminderServe());
    BusyCounter = 0;
    EXPECT_EQ(asked, 0u);
    // Yes: the main window is restored first, Save as writes the pattern, the
    // request is served.
    EXPECT_TRUE(SaveReminderServe());
    SaveJobsWait(0);
    EXPECT_FALSE(minimisedWhenAsked);
    EXPECT_EQ(tmtest::ReadFile(target).substr(0, 17), "Threadmoor editor");
    EXPECT_EQ(WindowTable[slot].FileName, target);
    EXPECT_EQ(WindowTable[slot].UpdateFlags & 0x400, 0);
    EXPECT_FALSE(SaveReminderServe());  // once per request
    // No: nothing is saved, and the request is served all the same.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(target)));
    WindowFlagsSet(slot, 0x80, false);
    WindowTable[slot].UpdateFlags |= 0x400;
    EXPECT_TRUE(SaveReminderServe());
    SaveJobsWait(0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
    EXPECT_EQ(WindowTable[slot].UpdateFlags & 0x400, 0);
    EXPECT_EQ(asked, 2u);
    ReminderAskLink = nullptr;
    MainForm = keptMain;
}

TEST_F(MainClockTest, TickDoesNothingWhileSlidingFadingOrShuttingDown) {
    AlarmTime = 1.0;
    TickPhase = 3;
    for (int which = 0; which < 3; ++which) {
        PanelSliding = which == 0 ? -1 : 0;
        ShuttingDown = which == 2 ? -1 : 0;
        FadeState = which == 1 ? 2 : 0;
        FadeAlpha = 10;  // below the floor: the fade ends at once
        const MainTickResult r = MainTick(10.0);
        EXPECT_FALSE(r.Ran);
        EXPECT_EQ(TickPhase, 3);
        EXPECT_EQ(AlarmTime, 1.0);
    }
    PanelSliding = ShuttingDown = FadeState = 0;
    AlarmTime = 0;
}

TEST_F(MainClockTest, PulseCyclesInStepsOfFifteen) {
    PanelSliding = FadeState = ShuttingDown = 0;
    UsageStart = 1e9;
    PulseLevel = 255;
    PulseDirection = -1;
    std::vector<int> seen;
    for (int i = 0; i < 34; ++i) {
        MainTick(0);
        seen.push_back(PulseLevel);
    }
    EXPECT_EQ(seen[0], 240);
    EXPECT_EQ(seen[16], 0);
    EXPECT_EQ(seen[17], 15);
    EXPECT_EQ(seen[33], 255);
    UsageStart = 0;
}

TEST_F(MainClockTest, TickStoresUsageOnceAMinute) {
    PanelSliding = FadeState = ShuttingDown = 0;
    UsageStart = MainClockNow() - 61;
    EXPECT_TRUE(MainTick(MainClockNow()).UsageStored);
    EXPECT_FALSE(MainTick(MainClockNow()).UsageStored);
}

} // namespace

namespace {

// The current window closed without the current slot moving on: the tick
// makes the lowest open window current, raises its palette, tool and
// available-colours flags, brings its window back maximised and leaves the
// rest of its work to the next tick.
TEST_F(MainClockTest, TheTickRepairsACurrentWindowWhoseFormIsGone) {
    ObjectTableReset();
    WindowTableReset();
    PatternReset(false);
    PanelSliding = FadeState = ShuttingDown = 0;
    TickPhase = 18;   // the next tick would pick the request file up
    QWidget form;
    const int16_t closed = WindowSlotNew(1), first = WindowSlotNew(1), second = WindowSlotNew(1);
    const int16_t doc = ObjectCreate(first, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[first].ObjIndex = doc;
    ObjectTable[doc].SizeW = PatWidth;
    ObjectTable[doc].SizeH = PatHeight;
    ASSERT_TRUE(PatternWindowShow(first));
    UI_Editor* editor = EditorOfSlot(first);
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(PatternWindowMaximized(first));
    WindowTable[first].UpdateFlags = 0x80;
    WindowTable[second].Form = &form;
    WindowTable[second].UpdateFlags = 0;
    WindowSlotClear(closed);
    CurrentWindow = closed;
    const MainTickResult r = MainTick(0);
    EXPECT_TRUE(r.Ran);
    EXPECT_TRUE(r.WindowRepaired);
    EXPECT_FALSE(r.PickedUp);
    EXPECT_EQ(CurrentWindow, first);
    EXPECT_EQ(WindowTable[first].UpdateFlags, 0x80 | 1 | 2 | 4);
    EXPECT_EQ(WindowTable[second].UpdateFlags, 0);
    EXPECT_TRUE(PatternWindowMaximized(first));
    // A current window that has its form is left alone.
    PatternWindowStateSet(first, 0);
    const MainTickResult again = MainTick(0);
    EXPECT_FALSE(again.WindowRepaired);
    EXPECT_EQ(CurrentWindow, first);
    EXPECT_FALSE(PatternWindowMaximized(first));
    WindowTable[first].UpdateFlags = 0;
    editor->CloseFromProgram();
    QCoreApplication::processEvents();
    ObjectTableReset();
    WindowTableReset();
    CurrentWindow = 0;
}

} // namespace
