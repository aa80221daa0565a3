#pragma once
// The program as a user runs it, for the span of one test: its own folders,
// default settings and English texts, with a main window shown; and a small
// pattern window of two pens opened as File > New opens it. Everything it
// set is put back when the run ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>

#include <gtest/gtest.h>

#include "core/LangSupport.h"
#include "TestSupport.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_MainTick.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/c_Object.h"
#include "platform/Printer.h"

namespace tmtest {

class MainWindowRun {
public:
    // beforeWindow runs once the settings and texts are loaded, before the
    // main window is made.
    explicit MainWindowRun(TempDir& dir, const std::function<void()>& beforeWindow = {}) : dir_(dir) {
        using namespace tme;
        saved_ = {FolderTemp, FolderProgram, FolderAppData, FolderLanguages, ConfigFile, CfgFolderIN};
        for (const char* sub : {"temp", "program", "user", "work"})
            QDir().mkpath(QString::fromStdString(dir_.file(sub)));
        FolderTemp = dir_.file("temp");
        FolderProgram = dir_.file("program");
        FolderAppData = dir_.file("user");
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        ConfigFile.clear();
        ConfigDefaults();
        CfgFolderIN = dir_.file("work");
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        LangLoad();
        CfgStartDlg = 0;
        CfgAutoChk = 0;
        CfgWinFadit = 0;
        CfgPopHelp = 0;
        WindowTableReset();
        ObjectTableReset();
        PatternReset(false);
        ShuttingDown = 0;
        if (beforeWindow) beforeWindow();
        main_ = std::make_unique<UI_Main>();
        main_->show();
        QApplication::processEvents();
    }
    ~MainWindowRun() {
        using namespace tme;
        for (int16_t s = 1; s <= kWindowSlotMax; ++s) {
            if (!WindowIfUsed(s)) continue;
            WindowFlagsClear(s, 0x80);
            if (UI_Editor* f = EditorOfSlot(s)) f->CloseFromProgram();
        }
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShuttingDown = -1;   // the window's end writes no settings
        main_.reset();
        ShuttingDown = 0;
        SaveDialogLink = nullptr;
        Printer().SetOutputFile(std::string());
        WindowTableReset();
        ObjectTableReset();
        PatternReset(false);
        CurrentWindow = 0;
        FolderTemp = saved_[0];
        FolderProgram = saved_[1];
        FolderAppData = saved_[2];
        FolderLanguages = saved_[3];
        ConfigFile = saved_[4];
        CfgFolderIN = saved_[5];
        ConfigDefaults();
    }
    // The main window, which a test may close, end and make anew.
    std::unique_ptr<tme::UI_Main>& Main() { return main_; }

    MainWindowRun(const MainWindowRun&) = delete;
    MainWindowRun& operator=(const MainWindowRun&) = delete;

    // A pattern window of width x height cells in two pens, in bands of
    // five columns and three rows, shown as File > New shows it, with no
    // change to save.
    int16_t OpenPattern(int16_t width, int16_t height, const std::string& title) {
        using namespace tme;
        PatternReset(false);
        PatWidth = width;
        PatHeight = height;
        PatternReset(true);
        PatTitle = title;
        PenCount = 2;
        for (int16_t i = 1; i <= 2; ++i) {
            PalEnt& p = Pens[static_cast<size_t>(i)];
            p.MakerCode[1] = "DMC";
            p.FlossNo[1] = std::to_string(300 + i);
            for (int k = -1; k <= 4; ++k) p.Colors[k] = Color(i == 1 ? 0x305070u : 0x7080C0u);
            p.Strands[1] = 2;
            p.Wish = 47;
        }
        CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}};
        for (int y = 1; y <= height; ++y)
            for (int x = 1; x <= width; ++x) CellGrid(x, y) = int16_t(1 + (x / 5 + y / 3) % 2);
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        WindowTable[slot].CurPen = 1;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        EXPECT_TRUE(PatternWindowShow(slot));
        QApplication::processEvents();
        WindowFlagsClear(slot, 0x80);
        return slot;
    }

private:
    TempDir& dir_;
    LangStateGuard langGuard_;
    std::unique_ptr<tme::UI_Main> main_;
    std::vector<std::string> saved_;
};

} // namespace tmtest
