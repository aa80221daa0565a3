// The built editor under a real X server with a window manager, at a first
// start with an empty home: the library panel lists the shipped motifs, one
// is placed with a click and saved (read back by the independent decoder),
// and the charm panel lists the shipped charms, of which one is placed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "TestSupport.h"
#include "platform/Process.h"

using namespace tme;

namespace {

TEST(ShippedLibrariesUnderX, MotifsAndCharmsOfTheProgramArePlacedAtAFirstStart) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::string out;
    const ProcessResult r = ProcessRun("python3",
                                       {std::string(TM_TEST_TOOLS) + "/xvfb_shipped_libraries.py", program.toStdString(),
                                        (build + QStringLiteral("/Libraries")).toStdString(),
                                        (build + QStringLiteral("/shots")).toStdString()},
                                       {}, 300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo, openbox or 7zz is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    EXPECT_NE(out.find("shipped motifs and charms listed, placed and saved under X"), std::string::npos) << out;
}

} // namespace
