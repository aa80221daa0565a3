// The commands that did nothing useful in the running program, driven from
// their menus in the built editor under a real X server with a window
// manager: View > Zoom > Whole pattern, File > Copy to clipboard over the
// user's text, File > Convert to knitting through the palette choice and
// File > Convert to embroidery with its settings, a new window and the saved
// design read back by the independent decoder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "EditorTestSupport.h"
#include "pattern/b_SaveExport.h"
#include "platform/Process.h"

using namespace tme;
using namespace etest;

namespace {

class DeadCommandsUnderXTest : public EditorTest {};

TEST_F(DeadCommandsUnderXTest, WholePatternCopyAndConvertFromTheirMenus) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    // A 20 x 20 pattern of magenta full crosses, to be found on the screen.
    LivePattern(20, 20, 1);
    for (int k = 0; k <= 4; ++k) Pens[1].Colors[k] = Color(0xFF00FF);
    for (int32_t y = 1; y <= 20; ++y)
        for (int32_t x = 1; x <= 20; ++x) CellGrid(x, y) = 1;
    const int16_t slot = WindowOfLive();
    WindowTable[slot].Tool = 0;
    const std::string path = dir_.file("work/Magenta square.kxpat");
    SavePath = path;
    ASSERT_TRUE(PatternSaveAs(slot, false, true)) << SaveFailReason;
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_dead_commands.py", "run", program.toStdString(), path,
         (build + QStringLiteral("/shots")).toStdString()},
        {}, 300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo, openbox, xclip or 7zz is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}

} // namespace
