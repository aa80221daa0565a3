// The shape chooser in the running editor under a real X server with a
// window manager: reached from the shape tool's options on the tool
// palette, a click on a tile picks the shape that the next drag lays
// (screenshots build/shots/xvfb-chooser*.png).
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

class ChooserUnderX : public EditorTest {};

TEST_F(ChooserUnderX, ThePickedShapeIsTheOneLaid) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    // An empty 60 x 40 pattern of two pens.
    LivePattern(60, 40, 2);
    for (int32_t y = 1; y <= 40; ++y)
        for (int32_t x = 1; x <= 60; ++x) CellGrid(x, y) = 0;
    PatTitle = "Chooser";
    const int16_t slot = WindowOfLive();
    const std::string path = dir_.file("work/Chooser.kxpat");
    SavePath = path;
    ASSERT_TRUE(PatternSaveAs(slot, false, true)) << SaveFailReason;
    ObjectTableReset();
    WindowTableReset();
    PatternReset(false);

    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_chooser.py", "run", program.toStdString(), path,
         (build + QStringLiteral("/shots")).toStdString(), "Chooser", std::string(TM_SOURCE_DIR) + "/resources/Skins"},
        {}, 240000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    std::printf("%s", out.c_str());
}

} // namespace
