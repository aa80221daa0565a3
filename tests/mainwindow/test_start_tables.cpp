// The start with a damaged thread-maker table: the table is left out (its
// maker has no threads), the other tables load, and the user is told once,
// when the main window is first activated, which tables are damaged and that
// their threads are missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "core/b_TablesLoad.h"
#include "core/c_Config.h"
#include "core/c_Floss.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_Startup.h"
#include "platform/Ansi.h"
#include "platform/RegistryStore.h"

using namespace tme;

namespace {

namespace fs = std::filesystem;

class StartTables : public ::testing::Test {
protected:
    tmtest::TempDir dir_;
    FolderTreeRoots roots_;
    std::string oldStore_;

    void SetUp() override {
        oldStore_ = RegistryStorePath();
        SetRegistryStorePath(dir_.file("Registry.ini"));
        roots_.Program = dir_.file("program");
        roots_.User = dir_.file("user");
        roots_.Temp = dir_.file("temp");
        roots_.Documents = dir_.file("documents");
        roots_.Pictures = dir_.file("pictures");
        for (const std::string& d : {roots_.Program, roots_.User, roots_.Temp, roots_.Documents, roots_.Pictures})
            fs::create_directories(d);
        const fs::path shipped = fs::path(TM_SOURCE_DIR) / "resources";
        fs::copy(shipped / "Languages", roots_.Program + "/Languages", fs::copy_options::recursive);
        fs::copy(shipped / "Tables", roots_.Program + "/Tables", fs::copy_options::recursive);
        // No dialog at the start: the last pattern opens, and there is none.
        std::ofstream(roots_.User + "/ThreadmoorEdt.cfg", std::ios::binary) << "[Threadmoor Editor]\r\nStartDlg=8\r\n";
        ShuttingDown = 0;
        FirstActivationDone = false;
        StartupBusy = false;
        PendingOpenPath.clear();
    }
    void TearDown() override {
        ThreadTablesReset();
        ThreadTablesDamaged.clear();
        SetRegistryStorePath(oldStore_);
        ShuttingDown = 0;
        ConfigFile.clear();
    }
    // The file of the copied tables, cut to its first n bytes.
    void Cut(const char* name, size_t n) {
        const std::string path = roots_.Program + "/Tables/" + name;
        tmtest::WriteFile(path, tmtest::ReadFile(path).substr(0, n));
    }
};

} // namespace

TEST_F(StartTables, ADamagedMakerTableIsToldOnceWithItsThreadsMissing) {
    // The Anchor table cut to 100 bytes: its count promises 442 entries.
    Cut("AncFls1.tbl", 100);
    StartupPrepare({}, roots_);
    EXPECT_EQ(FlossCounts[4], 0);      // Anchor: none of its threads
    EXPECT_GT(FlossDmcCount, 0);       // the other tables load
    EXPECT_GT(FlossKeyCount, 1);
    CfgStartDlg = 8;
    {
        UI_Main window;
        tmtest::ModalCloser closer;
        window.FirstActivation();
        ASSERT_EQ(closer.seen().size(), 1u);
        EXPECT_EQ(QStringToAnsi(closer.text()),
                  "The thread table \xAB" "AncFls1.tbl\xBB is damaged, so the threads of its maker are missing.");
        ShuttingDown = -1;  // no settings written by the window's end
    }
    // Told once: another window of the same run does not tell it again.
    FirstActivationDone = false;
    {
        UI_Main window;
        tmtest::ModalCloser closer;
        window.FirstActivation();
        EXPECT_FALSE(closer.any()) << closer.text().toStdString();
    }
}

TEST_F(StartTables, SeveralDamagedTablesAreNamedInOneNoticeAndSoundOnesInNone) {
    Cut("DmcFls2.tbl", 7);
    Cut("PalKeys.tbl", 30);
    StartupPrepare({}, roots_);
    EXPECT_EQ(ThreadTablesDamagedText(ThreadTablesDamaged),
              "The thread tables \xABPalKeys.tbl\xBB, \xAB" "DmcFls2.tbl\xBB are damaged, so the threads of their makers "
              "are missing.");
    ThreadTablesDamaged.clear();
    ShuttingDown = -1;
    // The shipped tables, whole: nothing to tell.
    fs::remove_all(roots_.Program + "/Tables");
    fs::copy(fs::path(TM_SOURCE_DIR) / "resources" / "Tables", roots_.Program + "/Tables", fs::copy_options::recursive);
    ThreadTablesReset();
    StartupPrepare({}, roots_);
    EXPECT_TRUE(ThreadTablesDamaged.empty());
    FirstActivationDone = false;
    CfgStartDlg = 8;
    UI_Main window;
    tmtest::ModalCloser closer;
    window.FirstActivation();
    EXPECT_FALSE(closer.any()) << closer.text().toStdString();
}
