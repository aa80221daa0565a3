// The File menu's remaining paths: the main window fading out at Exit, New
// with a pending quilting kind, New and an own file whose window cannot be
// shown, the stitched-font question on open, captions that show a title's
// "&" once, and the close box of a window left in the quilting mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>

#include "FileRoadSupport.h"
#include "TestSupport.h"
#include "core/LangSupport.h"
#include "core/UI_AskMe.h"
#include "core/b_Dialogs.h"
#include "core/c_FileDialogs.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "core/c_WinTrans.h"
#include "editor/UI_Editor.h"
#include "editor/UI_ShowAll.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_FileCommands.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/c_Object.h"
#include "platform/FileLayer.h"
#include "platform/Process.h"
#include "platform/RegistryStore.h"
#include "quilting/b_Quilting.h"
#include "quilting/c_Qeditor.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::WhenShown;

namespace {

using ftest::HaveArchiver;

// ---------------------------------------------------------------------------
// Exit fades the main window out

class ExitFade : public ::testing::Test {
protected:
    // Registry store, temp folder and configuration file all point into the test's own folder
    // before a main window exists, so whatever the window writes while it closes stays out of the
    // real settings.
    void SetUp() override {
        oldStore_ = RegistryStorePath();
        SetRegistryStorePath(dir_.file("Registry.ini"));
        savedTemp_ = FolderTemp;
        FolderTemp = dir_.file("temp");
        QDir().mkpath(QString::fromStdString(FolderTemp));
        ConfigFile = dir_.file("ThreadmoorEdt.cfg");
        fadit_ = CfgWinFadit;
        CfgStartDlg = 0;
        ShuttingDown = 0;
        FadeAlpha = 0;
        FadeState = 0;
        // Translucent windows, as a windowing platform has them.
        LayeredChecked = -1;
        LayeredOk = -1;
    }
    // The store path, the temp folder and CfgWinFadit get their earlier values back. The other
    // globals get fixed values instead, so a test that needs something else there has to set it
    // itself.
    void TearDown() override {
        SetRegistryStorePath(oldStore_);
        FolderTemp = savedTemp_;
        ConfigFile.clear();
        CfgWinFadit = fadit_;
        CfgStartDlg = 1;
        ShuttingDown = 0;
        FadeAlpha = 0;
        FadeState = 0;
        LayeredChecked = 0;
        LayeredOk = 0;
    }
    tmtest::TempDir dir_;
    std::string oldStore_, savedTemp_;
    int16_t fadit_ = 0;
};

// Closes a main window once per case and records its opacity at each timer tick. The close box and
// File > Exit must act alike: a fading case leaves ten recorded steps, any other case leaves none
// and a fully opaque window. In every case the window ends hidden, with its timer stopped and
// ShuttingDown set.
TEST_F(ExitFade, TheMainWindowFadesOutOnTheTimersTicksUnlessFadingIsOffOrSkipped) {
    struct Case {
        const char* name;
        int16_t fadit;
        bool noFade;
        bool closeBox;  // the window's close box, else File > Exit
        bool fades;
    };
    const Case cases[] = {
        {"exit", -1, false, false, true},
        {"close box", -1, false, true, true},
        {"fading off", 0, false, false, false},
        {"after the update command", -1, true, false, false},
        {"close box, fading off", 0, false, true, false},
    };
    for (const Case& c : cases) {
        // The pass before ends with ShuttingDown at -1 and, if it faded, FadeAlpha at 90. Without
        // this reset the next window would start in the middle of a shutdown.
        ShuttingDown = 0;
        FadeAlpha = 0;
        FadeState = 0;
        CfgWinFadit = c.fadit;
        UI_Main w;
        w.show();
        QApplication::processEvents();
        w.NoFade = c.noFade;
        // Each tick of the main timer records the opacity it left.
        std::vector<int> ticks;
        // Qt runs slots in the order they were connected, so this one, added last, sees the
        // opacity after the window's own tick work. Rounding matters because 240/255 times 255 may
        // come out just under 240 as a double.
        QObject::connect(&w.cTim, &QTimer::timeout, &w, [&] { ticks.push_back(qRound(w.windowOpacity() * 255)); });
        // An interval of 0 fires whenever the event loop is idle, so the fade costs no real time
        // here.
        w.cTim.setInterval(0);
        w.cTim.start();
        // No event loop is run after the close, so the recorded ticks must come from inside the
        // closing call itself: it may not return before the fade is over.
        if (c.closeBox) w.close();
        else FileMenuClick(kFileExit);
        EXPECT_NE(ShuttingDown, 0) << c.name;
        EXPECT_FALSE(w.cTim.isActive()) << c.name;
        EXPECT_FALSE(w.isVisible()) << c.name;
        if (c.fades) {
            // Each tick takes 15 off: 255 - 15 = 240 after the first, and 255 - 150 = 105 after
            // the tenth.
            const std::vector<int> want{240, 225, 210, 195, 180, 165, 150, 135, 120, 105};
            EXPECT_EQ(ticks, want) << c.name;
            EXPECT_EQ(qRound(w.windowOpacity() * 255), 105) << c.name;
            // FadeAlpha ends one step below the last opacity shown: 105 - 15 = 90 is counted but
            // never set on the window.
            EXPECT_EQ(FadeAlpha, 90) << c.name;
        } else {
            // Without a fade the close must not wait for the timer even once, although the timer
            // is running with interval 0.
            EXPECT_TRUE(ticks.empty()) << c.name;
            EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0) << c.name;
        }
        ShuttingDown = -1;  // the window's destruction writes nothing more
    }
}

// With cTim never started, no tick can move the fade on, so a close that merely waited for ticks
// would hang. It must still reach the same end values as the ticking fade, 90 and 105.
TEST_F(ExitFade, WithoutTheTimerTheFadeStillEnds) {
    CfgWinFadit = -1;
    UI_Main w;
    w.show();
    QApplication::processEvents();
    // Guards the premise: if showing the window started the timer, this test would just repeat the
    // one above.
    ASSERT_FALSE(w.cTim.isActive());
    FileMenuClick(kFileExit);
    EXPECT_EQ(FadeAlpha, 90);
    EXPECT_EQ(qRound(w.windowOpacity() * 255), 105);
    EXPECT_FALSE(w.isVisible());
}

// ---------------------------------------------------------------------------
// New, Open and the window that shows them

class FileFixes : public ftest::FileRoadFixture {
protected:
    void SetUp() override {
        FileRoadFixture::SetUp();
        savedFonts_ = {FolderUserFonts, FolderFonts};
        FolderUserFonts.clear();
        FolderFonts.clear();
        QltInstallLinks();
        RecentChanged = {false, false};
        ShuttingDown = 0;
        PendingNewKind = 0;
        SoundSkipOnce = 0;
    }
    void TearDown() override {
        FileRoadFixture::TearDown();
        // The sound test installs a player that writes into a vector local to that test. It has to
        // go here, or a later sound would write into a vector that no longer exists.
        SoundPlayer = nullptr;
        FolderUserFonts = savedFonts_[0];
        FolderFonts = savedFonts_[1];
        PendingNewKind = 0;
        SoundSkipOnce = 0;
    }
    // A live pattern of w x h cells and `pens` pens, all used.
    static void Live(int16_t w, int16_t h, int16_t pens, const std::string& title = "Harebell") {
        ftest::FileRoadLive(w, h, pens, title);
    }
    // A window (no form) of the live pattern.
    static int16_t Window() { return ftest::FileRoadWindow(false); }
    // Saves the window under path in the own format and closes it.
    void SaveAndClose(int16_t slot, const std::string& path) {
        Answer(path);
        // A failing ASSERT leaves this helper but not the test that called it. The close and the
        // reset of the dialog link are then skipped, and the caller runs on.
        ASSERT_TRUE(PatternSaveAs(slot, true, false));
        PatternCloseRelease(slot);
        SaveDialogLink = nullptr;
    }
    // Runs f, answering every question with Refuse; the number asked.
    static int Refused(const std::function<void()>& f) {
        int asked = 0;
        // The watch has to exist before f runs, because the question is answered while f is still
        // waiting for it. Btn[0] is the refusing button, Btn[1] the confirming one.
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& form) {
            ++asked;
            form.Btn[0]->click();
        });
        f();
        watch->stop();
        return asked;
    }

    std::vector<std::string> savedFonts_;
};

// Kinds 1 to 3 give the craft one below them, so 3 gives craft 2. Kind 4 shares craft 0 with kind
// 1 and differs from it by its path editor and an object that reports type 7. New must also use
// the pending kind up, so that the next New does not inherit it.
TEST_F(FileFixes, NewWithAPendingKindGivesAQuiltingPatternItsPathEditor) {
    struct Case {
        int16_t pending;
        uint8_t craft;
        bool editor;
    };
    const Case cases[] = {{1, 0, false}, {2, 1, false}, {3, 2, false}, {4, 0, true}};
    for (const Case& c : cases) {
        PendingNewKind = c.pending;
        // Read anew in each pass, since the counter goes on rising from window to window.
        const int16_t counter = WindowCounter;
        FileMenuClick(kFileNew);
        EXPECT_EQ(PendingNewKind, 0);
        const int16_t slot = CurrentWindow;
        ASSERT_NE(WindowIfUsed(slot), nullptr) << c.pending;
        EXPECT_EQ(WindowCounter, counter + 1) << c.pending;
        EXPECT_EQ(WindowTable[slot].CraftKind, c.craft) << c.pending;
        EXPECT_EQ(QltEditorOf(slot) != nullptr, c.editor) << c.pending;
        EXPECT_EQ(ObjectOfWindow(slot)->ClassIsTyp(7) != 0, c.editor) << c.pending;
        EXPECT_EQ(tmtest::ShownWindows(), std::vector<int16_t>{slot}) << c.pending;
        // Closing here also lets the next pass expect its own slot as the single window shown.
        tmtest::WindowClose(slot);
        EXPECT_EQ(QltEditorOf(slot), nullptr) << "the editor goes with its window";
    }
}

// New whose window cannot be built leaves nothing of the new pattern and
// keeps the window counter.
TEST_F(FileFixes, NewWhoseWindowCannotShowLeavesNoPatternAndKeepsTheCounter) {
    WindowCounter = 4;
    PendingNewKind = 1;
    tmtest::ModalCloser closer;
    {
        tmtest::WindowBuildFails fails;
        FileMenuClick(kFileNew);
        // One try proves that New got as far as building the window, so the checks below look at a
        // real clean-up and not at an early refusal.
        EXPECT_EQ(fails.tries(), 1);
    }
    EXPECT_TRUE(closer.text().contains("window")) << closer.text().toStdString();
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(WindowCounter, 4);
    EXPECT_TRUE(tmtest::ShownWindows().empty());
    // Once the window can be built, New opens it.
    PendingNewKind = 1;
    FileMenuClick(kFileNew);
    EXPECT_EQ(tmtest::ShownWindows().size(), 1u);
    // 5 and not 6: the failed New used up no number.
    EXPECT_EQ(WindowCounter, 5);
}

// Each file is opened twice from the same starting state, first with a working window and then
// with one that cannot be built. The first round shows that a good open does change the list or
// the counter, without which the second round's "unchanged" would prove nothing.
TEST_F(FileFixes, AnOwnFileWhoseWindowCannotShowLeavesTheRecentListAndTheCounterAsTheyWere) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"a listed file", dir_.file("work/Listed.kxpat")},  // third in the list before
        {"a new file", dir_.file("work/Unlisted.kxpat")},
        {"a recovery copy", dir_.file("recover/Lost.kxpat")},  // would take a window number
    };
    for (const Case& c : cases) {
        Live(6, 5, 2);
        SaveAndClose(Window(), c.path);
        // Filled after the save, so nothing the save may enter in the list gets into the starting
        // state. Index 8 is the first place of this list and index 10 the third.
        RecentList.fill({});
        RecentList[8] = dir_.file("work/a.kxpat");
        RecentList[9] = dir_.file("work/b.kxpat");
        RecentList[10] = dir_.file("work/Listed.kxpat");
        RecentChanged = {false, false};
        const auto recent = RecentList;
        WindowCounter = 7;
        tmtest::ModalCloser closer;
        // The open works while the window shows ...
        ASSERT_EQ(Open(c.path), OpenOutcome::Opened) << c.name << closer.text().toStdString();
        // No message so far means that the text checked further down belongs to the failed open.
        EXPECT_FALSE(closer.any()) << c.name;
        EXPECT_EQ(tmtest::ShownWindows().size(), 1u) << c.name;
        tmtest::ShownWindowsClose();
        ASSERT_EQ(WindowCount(), 0) << c.name;
        // Either change will do, because the cases differ in what they touch: a recovery copy
        // takes a window number, a listed file can alter the list alone.
        EXPECT_TRUE(RecentList != recent || WindowCounter != 7) << c.name;
        // ... and without the window nothing of it stays.
        RecentList = recent;
        RecentChanged = {false, false};
        WindowCounter = 7;
        {
            // The forced failure lasts as long as this object, hence the inner block: the next
            // case needs working windows again for its first open.
            tmtest::WindowBuildFails fails;
            EXPECT_EQ(Open(c.path), OpenOutcome::Failed) << c.name;
            EXPECT_EQ(fails.tries(), 1) << c.name;
        }
        EXPECT_TRUE(closer.text().contains("window")) << c.name;
        EXPECT_EQ(RecentList, recent) << c.name;
        EXPECT_FALSE(RecentChanged[1]) << c.name;
        EXPECT_EQ(WindowCounter, 7) << c.name;
        EXPECT_EQ(WindowCount(), 0) << c.name;
        EXPECT_TRUE(tmtest::ShownWindows().empty()) << c.name;
    }
}

// The same promise for a file read by an importer. The file is made by the Python encoder, so no
// archiver is needed and nothing is skipped.
TEST_F(FileFixes, AForeignFileWhoseWindowCannotShowKeepsItsPlaceInTheRecentList) {
    const std::string js = dir_.file("e.json");
    const std::string path = dir_.file("work/Listed.scc");
    tmtest::WriteFile(js, R"({"width": 3, "height": 2, "pens": [{"range": 1, "brand": 1, "number": "310",
        "colour": 0, "symbol": 20005}], "cells": {"1,1": 1, "3,2": 1}})");
    std::string log;
    ASSERT_TRUE(tmtest::RunPython("scc_codec.py", {"encode", js, path}, &log)) << log;
    RecentList[8] = dir_.file("work/a.kxpat");
    // The file stands between two others, so moving it up, moving it down or dropping it would
    // each show in the comparison.
    RecentList[9] = path;
    RecentList[10] = dir_.file("work/b.kxpat");
    const auto recent = RecentList;
    WindowCounter = 3;
    tmtest::WindowBuildFails fails;
    tmtest::ModalCloser closer;
    EXPECT_EQ(Open(path), OpenOutcome::Failed);
    EXPECT_EQ(fails.tries(), 1);
    EXPECT_TRUE(tmtest::ShownWindows().empty());
    EXPECT_TRUE(closer.text().contains("window")) << closer.text().toStdString();
    EXPECT_EQ(RecentList, recent);
    EXPECT_FALSE(RecentChanged[1]);
    EXPECT_EQ(WindowCounter, 3);
    EXPECT_EQ(WindowCount(), 0);
}

TEST_F(FileFixes, TheStitchedFontQuestionOnOpenComesWithoutItsSound) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    std::vector<std::string> played;
    SoundPlayer = [&](const std::string& wav, int16_t) { played.push_back(wav); };
    const int16_t sounds = CfgPlaySnds;
    CfgPlaySnds = -1;
    // The question plays its sound when nothing mutes it.
    EXPECT_EQ(Refused([] { AskMe(20, 0); }), 1);
    ASSERT_EQ(played.size(), 1u);
    // The question's sound is learned from a real run, so the test holds even if the question is
    // given another sound file.
    const std::string question = played.front();
    played.clear();

    Live(5, 7, 2);
    const int16_t slot = Window();
    // The font size makes this 5 x 7 pattern a stitched font, which is what brings up the question
    // when it is opened.
    WindowTable[slot].FontWidth = 5;
    WindowTable[slot].FontHeight = 7;
    const std::string path = dir_.file("work/Script.kxpat");
    SaveAndClose(slot, path);
    // Named after the save on purpose: saving a stitched font while a fonts folder is set asks a
    // question of its own, and nothing would answer it there.
    FolderUserFonts = dir_.file("fonts");
    QDir().mkpath(QString::fromStdString(FolderUserFonts));
    // Refusing declines the copy into the fonts folder, checked below, but the file itself still
    // opens.
    EXPECT_EQ(Refused([&] { EXPECT_EQ(Open(path), OpenOutcome::Opened); }), 1);
    // Only the opened window's own sound plays, after the question.
    EXPECT_EQ(played, std::vector<std::string>{SoundFileName(6)}) << question;
    EXPECT_EQ(std::count(played.begin(), played.end(), question), 0);
    // The one-time mute must be used up by now, or it would swallow the next sound that should be
    // heard.
    EXPECT_EQ(SoundSkipOnce, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderUserFonts + "/Script.kxpat")));
    CfgPlaySnds = sounds;
}

// ---------------------------------------------------------------------------
// The pattern window's captions and its close box

class WindowFixes : public FileFixes {
protected:
    void SetUp() override {
        FileFixes::SetUp();
        WindowKeepSize = true;
    }
    void TearDown() override {
        // Closes whatever a failed test left open. Slots count from 1, and flag 0x80 marks unsaved
        // changes, so it is cleared before the close to leave nothing to ask about.
        for (int16_t s = 1; s <= kWindowSlotMax; ++s)
            if (UI_Editor* f = EditorOfSlot(s)) {
                WindowFlagsClear(s, 0x80);
                WindowTable[s].QuiltMode = 0;
                f->CloseFromProgram();
            }
        // Lets events posted by the closes run before the base fixture takes its state down.
        QCoreApplication::processEvents();
        WindowKeepSize = false;
        FileFixes::TearDown();
    }
    // A real pattern window of a live pattern titled title.
    UI_Editor* Shown(const std::string& title) {
        Live(20, 15, 3, title);
        const int16_t slot = Window();
        PatternWindowInstall();
        // An EXPECT, because a fatal ASSERT cannot be used in a function that returns a value. The
        // result may therefore be null, and callers must check it before use.
        EXPECT_TRUE(PatternWindowShow(slot));
        UI_Editor* f = EditorOfSlot(slot);
        if (f) {
            f->resize(600, 400);
            QCoreApplication::processEvents();
        }
        return f;
    }
};

// Checks four captions under both hot key settings. A title passed on with its single "&" would
// lose it with hot keys hidden, and one doubled without passing through the step would show "&&";
// the search for "Salt & Pepper" fails on both.
TEST_F(WindowFixes, CaptionsShowTheTitlesAmpersandOnce) {
    // The captions come through the texts' ampersand step, which turns "&&"
    // into one "&" and drops a single "&" (kept with the hot keys shown).
    for (int16_t hotKeys : {int16_t(0), int16_t(-1)}) {
        CfgShwHKeys = hotKeys;
        UI_Editor* f = Shown("Salt & Pepper");
        ASSERT_NE(f, nullptr);
        const auto once = [hotKeys](const QString& caption, const char* what) {
            EXPECT_TRUE(caption.contains(QStringLiteral("Salt & Pepper"))) << what << " " << hotKeys << ": "
                                                                           << caption.toStdString();
        };
        once(f->windowTitle(), "pattern window");
        // Set again by the timer after a change of the title.
        WindowFlagsSet(f->WinSlot, 0x10, false);
        // Called directly, so the test need not wait for the window's timer.
        f->TimTick();
        once(f->windowTitle(), "pattern window, timer");
        f->CutMouseDown();
        ASSERT_TRUE(f->CompanionForms[0]);
        once(f->CompanionForms[0]->windowTitle(), "usage report");
        // The guarded pointer turns null if the form is deleted, where a plain one would dangle.
        QPointer<UI_ShowAll> full(FullViewOpen(f->WinSlot));
        ASSERT_TRUE(full);
        once(full->windowTitle(), "full view");
        full->close();
        QCoreApplication::processEvents();
        WindowFlagsClear(f->WinSlot, 0x80);
        f->CloseFromProgram();
        QCoreApplication::processEvents();
    }
    CfgShwHKeys = 0;
}

// Only the close box with a path editor takes two closes: the first leaves the quilting mode, the
// second closes the window. A close by the program goes through at once, and a window in the mode
// without an editor must not get stuck waiting for one.
TEST_F(WindowFixes, AWindowLeftInTheQuiltingModeAlwaysCloses) {
    struct Case {
        const char* name;
        bool editor;  // a path editor takes the close
        bool userClose;
        bool closesAtOnce;
    };
    const Case cases[] = {
        {"no path editor, close box", false, true, true},
        {"no path editor, program", false, false, true},
        {"path editor, close box", true, true, false},
        {"path editor, program", true, false, true},
    };
    for (const Case& c : cases) {
        UI_Editor* f = Shown("Quilt");
        ASSERT_NE(f, nullptr) << c.name;
        const int16_t slot = f->WinSlot;
        QPointer<UI_Editor> form(f);
        // The Edit menu's path command puts the window in the quilting mode.
        f->WinObject->ClassContentChange(12, false, false);
        ASSERT_NE(WindowTable[slot].QuiltMode, 0) << c.name;
        WindowFlagsClear(slot, 0x80);
        // Shares ownership, so the editor's Mode can still be read after the window and its slot
        // are gone.
        std::shared_ptr<c_Qeditor> editor;
        if (c.editor) {
            QltEditorCreate(slot);
            editor = WindowTable[slot].Qeditor;
            editor->Mode = 2;  // a drawing mode the close leaves
        } else {
            // Drops any editor the mode change may have made, leaving the mode set with nobody to
            // handle the close.
            WindowTable[slot].Qeditor.reset();
        }
        const bool closed = c.userClose ? f->close() : f->CloseFromProgram();
        QCoreApplication::processEvents();
        EXPECT_EQ(closed, c.closesAtOnce) << c.name;
        // Holds for both editor cases: the editor leaves its drawing mode 2 for -1 even when the
        // program's close goes on to shut the window.
        if (editor) EXPECT_EQ(editor->Mode, -1) << c.name << ": the path editor took the close";
        if (!closed) {
            ASSERT_TRUE(form) << c.name;
            EXPECT_EQ(WindowTable[slot].QuiltMode, 0) << c.name;
            EXPECT_TRUE(form->close()) << c.name << ": the second close closes";
            QCoreApplication::processEvents();
        }
        // However many closes it took, the slot must be free again at the end.
        EXPECT_EQ(WindowIfUsed(slot), nullptr) << c.name;
    }
}

} // namespace
