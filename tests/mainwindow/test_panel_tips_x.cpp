// The built editor under a real X server with a window manager: after File >
// New and the motif tool, whose library shows the floating message while it
// loads, the pointer resting on the panel's close "X", on a row of its motif
// list and on the pattern window's Full view button shows each one's
// tooltip, and Ctrl+N opens the new-pattern dialog, with no click in the
// main window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "TestSupport.h"
#include "platform/Process.h"

using namespace tme;

TEST(PanelTipsUnderX, ThePanelAndThePatternWindowShowTheirTipsAndTheKeysAnswerWithoutAClick) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    const std::vector<std::string> line{std::string(TM_TEST_TOOLS) + "/xvfb_panel_tips.py", "tips",
                                        program.toStdString(), (build + QStringLiteral("/shots")).toStdString()};
    std::string out;
    const ProcessResult r = ProcessRun("python3", line, {}, 290000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo, xprop or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}
