// The built editor under a real X server with a window manager: a PNG
// opened as a pattern, the wheel zooming its view a step a notch, and
// Tools > Picture creation tool writing the view as a BMP that the
// independent reader checks, the pattern saved and decoded, the wheel over
// the whole view (a zoom step a notch) and over the settings dialog (16
// pixels a notch).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "TestSupport.h"
#include "platform/Process.h"

using namespace tme;

namespace {

TEST(PicturesUnderX, APictureBecomesAPatternAndTheViewIsExported) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_pictures.py", "run", program.toStdString(),
         (build + QStringLiteral("/shots")).toStdString()},
        {}, 240000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}

} // namespace
