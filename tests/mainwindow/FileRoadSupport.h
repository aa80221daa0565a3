#pragma once
// Shared pieces of the File-menu tests: a live pattern with every pen used,
// a window record (no form) that holds it, and the fixture the File-menu
// tests start from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QDir>

#include "TestSupport.h"
#include "WindowSupport.h"
#include "core/LangSupport.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_ReaderChoice.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "platform/FileLayer.h"
#include "platform/Process.h"

namespace ftest {

using namespace tme;

// A live pattern of w x h cells and `pens` pens, all used.
inline void FileRoadLive(int16_t w, int16_t h, int16_t pens, const std::string& title = "Harebell") {
    PatternReset(false);
    PatWidth = w;
    PatHeight = h;
    PatternReset(true);
    PatTitle = title;
    PenCount = pens;
    for (int16_t i = 1; i <= pens; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.MakerCode[1] = "DMC";
        p.FlossNo[1] = std::to_string(300 + i);
        p.Colors[0] = p.Colors[1] = Color(static_cast<uint32_t>((i * 90001u) & 0xFFFFFF));
        p.Strands[1] = 2;
        p.Wish = 47;
    }
    std::vector<CellRecord> records{CellRecord{}};
    for (int16_t i = 1; i <= pens; ++i) records.push_back(CellRecord{i, i, i, i, 0});
    CellRecords = std::move(records);
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x) CellGrid(x, y) = static_cast<int16_t>(1 + (x + y) % pens);
}

// A window (no form) of the live pattern, marked changed when asked.
inline int16_t FileRoadWindow(bool changed) {
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[slot].ObjIndex = doc;
    ObjectTable[doc].SizeW = PatWidth;
    ObjectTable[doc].SizeH = PatHeight;
    if (changed) WindowFlagsSet(slot, 0x80, false);
    return slot;
}

inline bool HaveArchiver() { return !FindProgram("7zz").empty(); }

// The program as a File-menu test meets it: its folders in a private
// temporary tree (temp, program, recover and the work folder the open
// dialog starts in), the English texts, empty tables and no live pattern,
// no recent files, and saves without a backup, encryption or a minimum
// time. A pattern window opens as the program opens it (offscreen).
// TearDown closes every window and file, unsets the links a test filled and
// gives the folders back.
class FileRoadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolders_ = {FolderTemp, FolderProgram, FolderRecover, CfgFolderIN};
        FolderTemp = dir_.file("temp");
        FolderProgram = dir_.file("program");
        FolderRecover = dir_.file("recover");
        for (const auto& f : {FolderTemp, FolderProgram, FolderRecover, dir_.file("work")})
            QDir().mkpath(QString::fromStdString(f));
        CfgFolderIN = dir_.file("work");
        // The English texts, so that messages can be checked by their words.
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        FolderAppData = dir_.path();
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        CfgShwHKeys = 0;
        LangLoad();
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        RecentList.fill({});
        CfgMkBackup = 0;
        CfgEncrypt = 0;
        CfgTinyGUI = 0;
        CfgFromZip = 0;
        CfgStandPal = 0;
        CfgFiltrOUT = {1, 1, 1, 1, 1};
        CfgFilterIN = 1;
        SaveMinimumMs = 0;
        PendingOpenPath.clear();
        InsideArchive = OpenNoRecent = 0;
    }
    void TearDown() override {
        tmtest::ShownWindowsClose();
        EXPECT_EQ(tmtest::StrayWindowsTakeDown(), 0) << "a window's slot was released under its form";
        FileCloseAll();
        SaveDialogLink = nullptr;
        OpenDialogLink = nullptr;
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        RecentList.fill({});
        FolderTemp = savedFolders_[0];
        FolderProgram = savedFolders_[1];
        FolderRecover = savedFolders_[2];
        CfgFolderIN = savedFolders_[3];
        CfgMkBackup = -1;
        CfgFiltrOUT = {1, 1, 1, 1, 0};
        SaveMinimumMs = 200;
    }

    // The save dialog answers path with the offered entry `entry` (1-based);
    // the request it was given is kept in lastSaveRequest_.
    void Answer(const std::string& path, int32_t entry = 1) {
        SaveDialogLink = [this, path, entry](const SaveDialogRequest& r) {
            lastSaveRequest_ = r;
            FilterIndexChosen = entry;
            return path;
        };
    }
    // File > Open of path, as the open dialog hands it over.
    static OpenOutcome Open(const std::string& path) {
        PendingOpenPath = path;
        FileMenuClick(kFileOpen);
        return LastOpenOutcome;
    }

    tmtest::TempDir dir_;
    tmtest::LangStateGuard langGuard_;
    SaveDialogRequest lastSaveRequest_;

private:
    std::vector<std::string> savedFolders_;
};

} // namespace ftest
