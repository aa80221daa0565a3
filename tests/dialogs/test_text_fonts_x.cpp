// The built editor under a real X server with a window manager: stitched
// fonts made from the Tools menu (an empty one and one drawn from a system
// font, saved and read back by the independent decoder), the fill pattern
// dialog from the Fill menu, and the text panel from the tool palette; then
// on a new pattern a word of a stitched font placed with the text tool, a
// charm given a text with bold and italic codes, and a checkerboard fill,
// saved and read back by the independent decoder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "TestSupport.h"
#include "platform/Process.h"

using namespace tme;

namespace {

TEST(TextFontsUnderX, FontsFillPatternsAndTheTextPanel) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_text_fonts.py", program.toStdString(),
         (build + QStringLiteral("/shots")).toStdString()},
        {}, 290000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo, openbox or 7zz is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}

} // namespace
