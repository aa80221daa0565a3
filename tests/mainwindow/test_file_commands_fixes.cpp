// The File menu's remaining paths: the main window fading out at Exit, New
// with a pending quilting kind, an own file whose window cannot be shown, the
// stitched-font question on open, captions that show a title's "&" once, and
// the close box of a window left in the quilting mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>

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
#include "mainwindow/b_MainState.h"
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

bool FixHaveArchiver() { return !FindProgram("7zz").empty(); }

// ---------------------------------------------------------------------------
// Exit fades the main window out

class ExitFade : public ::testing::Test {
protected:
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
        QObject::connect(&w.cTim, &QTimer::timeout, &w, [&] { ticks.push_back(qRound(w.windowOpacity() * 255)); });
        w.cTim.setInterval(0);
        w.cTim.start();
        if (c.closeBox) w.close();
        else FileMenuClick(kFileExit);
        EXPECT_NE(ShuttingDown, 0) << c.name;
        EXPECT_FALSE(w.cTim.isActive()) << c.name;
        EXPECT_FALSE(w.isVisible()) << c.name;
        if (c.fades) {
            const std::vector<int> want{240, 225, 210, 195, 180, 165, 150, 135, 120, 105};
            EXPECT_EQ(ticks, want) << c.name;
            EXPECT_EQ(qRound(w.windowOpacity() * 255), 105) << c.name;
            EXPECT_EQ(FadeAlpha, 90) << c.name;
        } else {
            EXPECT_TRUE(ticks.empty()) << c.name;
            EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0) << c.name;
        }
        ShuttingDown = -1;  // the window's destruction writes nothing more
    }
}

TEST_F(ExitFade, WithoutTheTimerTheFadeStillEnds) {
    CfgWinFadit = -1;
    UI_Main w;
    w.show();
    QApplication::processEvents();
    ASSERT_FALSE(w.cTim.isActive());
    FileMenuClick(kFileExit);
    EXPECT_EQ(FadeAlpha, 90);
    EXPECT_EQ(qRound(w.windowOpacity() * 255), 105);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
