// The built editor under a real X server with a window manager: a picture
// charm made from a PNG through the charm menu's designer and its file
// dialog, and a freehand charm dragged on its canvas; the pictures and the
// work file the editor wrote are read back (the work file by the
// independent decoder).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "TestSupport.h"
#include "platform/Process.h"

using namespace tme;

namespace {

TEST(CharmDesignersUnderX, PictureAndFreehandCharmsFromTheMenu) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::string out;
    const ProcessResult r = ProcessRun("python3",
                                       {std::string(TM_TEST_TOOLS) + "/xvfb_charms.py", program.toStdString(),
                                        (build + QStringLiteral("/shots")).toStdString()},
                                       {}, 240000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    EXPECT_NE(out.find("picture and freehand charms made under X"), std::string::npos) << out;
}

// Both charms placed on a new pattern's canvas with a click, the picture
// charm restyled ("Gold") and tinted by a gradient from its pop-up menu's
// style and colour dialogs, saved with File > Save as, read back by the
// independent decoder and style checker, and drawn again when the saved
// pattern is opened.
TEST(CharmDesignersUnderX, CharmsPlacedSavedAndReopened) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::string out;
    const ProcessResult r = ProcessRun("python3",
                                       {std::string(TM_TEST_TOOLS) + "/xvfb_charm_round_trip.py", program.toStdString(),
                                        (build + QStringLiteral("/shots")).toStdString()},
                                       {}, 480000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo, openbox or 7zz is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    EXPECT_NE(out.find("charms placed, saved and drawn again"), std::string::npos) << out;
}

} // namespace
