// The specialty stitches panel opened from the tool palette of the running
// editor under a real X server, and an Options menu command reached from the
// menu bar with the keys: Options > Behaviours > Clock takes the clock away
// (screenshots build/shots/specialty_panel_x.png and options_menu_x.png).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "EditorTestSupport.h"
#include "pattern/b_SaveExport.h"
#include "platform/Process.h"

namespace {

using namespace etest;

class SpecialtyUnderX : public EditorTest {};

TEST_F(SpecialtyUnderX, ThePaletteOpensThePanelAndTheOptionsMenuSwitchesTheClock) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    // The user's stitch: 4 x 4 cells of two pens.
    LivePattern(4, 4, 2);
    const std::string stitch = dir_.file("work/Mine.kxpat");
    {
        const int16_t s = ObjectCreate(0, "Stitch", -1, 0, 0, 0, 0, 0, 0);
        ObjectTable[s].Obj->ClassContentSave(stitch, 0, 0);
        ObjectFree(s, true);
    }
    // The pattern the editor opens: 40 x 30 cells of three pens.
    LivePattern(40, 30, 3);
    PatTitle = "Stitches";
    const int16_t slot = WindowOfLive();
    const std::string path = dir_.file("work/Stitches.kxpat");
    SavePath = path;
    ASSERT_TRUE(PatternSaveAs(slot, false, true)) << SaveFailReason;
    ObjectTableReset();
    WindowTableReset();
    PatternReset(false);

    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_stitches_panel.py", "run", program.toStdString(), path, stitch,
         (build + QStringLiteral("/shots")).toStdString(), "Stitches", std::string(TM_SOURCE_DIR) + "/resources/Skins"},
        {}, 240000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool or xwd is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    std::printf("%s", out.c_str());   // what the session saw
}

} // namespace
