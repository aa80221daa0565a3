// The built editor under a real X server with a window manager, from an empty
// home: first start, pattern windows framed inside the main window (cascade,
// tile, maximise), scrolling by keys and wheel, the Edit and View menus and
// the status line after a save (tests/tools/xvfb_windows.py).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "TestSupport.h"
#include "platform/Process.h"

namespace {

TEST(EditorUnderX, PatternWindowsAreFramedInsideTheMainWindow) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::string out;
    const tme::ProcessResult r = tme::ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_windows.py", "session", program.toStdString(),
         std::string(TM_SOURCE_DIR) + "/resources/Designs", (build + QStringLiteral("/shots")).toStdString()},
        {}, 280000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xprop or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}

} // namespace
