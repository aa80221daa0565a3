// The built editor under a real X server with a window manager: every item
// of the Help menu, chosen with the pointer at a first start without a
// network, opens a page with text or shows a plain message; none says that
// it is not available.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "TestSupport.h"
#include "platform/Process.h"

using namespace tme;

namespace {

TEST(HelpMenuUnderX, EveryItemOpensAPageOrSaysWhatItCannotDo) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::string out;
    const ProcessResult r = ProcessRun("python3",
                                       {std::string(TM_TEST_TOOLS) + "/xvfb_help_menu.py", program.toStdString(),
                                        (build + QStringLiteral("/shots")).toStdString()},
                                       {}, 300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    EXPECT_NE(out.find("every item of the Help menu showed its page or said what it could not do"), std::string::npos)
        << out;
}

} // namespace
