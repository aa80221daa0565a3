// The built editor under a real X server with a window manager, from its
// menus and buttons: a legend placed from the colour strip's menu and the
// saves after it, the fill dialog's motif row cut at the list's bottom, a
// pen's tooltip after its menu, and the motif panel on two screen sizes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "TestSupport.h"
#include "platform/Process.h"

using namespace tme;

namespace {

void RunLegendDriver(const std::vector<std::string>& args) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::vector<std::string> line{std::string(TM_TEST_TOOLS) + "/xvfb_legend_lists.py", args[0], program.toStdString(),
                                  (build + QStringLiteral("/shots")).toStdString()};
    line.insert(line.end(), args.begin() + 1, args.end());
    std::string out;
    const ProcessResult r = ProcessRun("python3", line, {}, 290000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo, xprop, openbox or 7zz is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}

TEST(LegendListsUnderX, APlacedLegendStaysAloneThroughSavesAndTheFillTakesTheRowClicked) {
    RunLegendDriver({"legend-fill"});
}

TEST(LegendListsUnderX, TheMotifPanelFitsAboveTheLinksOnAWideScreen) { RunLegendDriver({"panels", "1920", "1080"}); }

TEST(LegendListsUnderX, TheMotifPanelFitsAboveTheLinksOnASmallScreen) { RunLegendDriver({"panels", "1366", "768"}); }

} // namespace
