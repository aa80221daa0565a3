// The built editor under a real X server with a window manager: File > Open
// of a picture on which the picture library's decoder works for many seconds
// (an RLE Targa of 300 KB that claims 9999 x 9999 pixels) shows the wait
// window over the painted main window; its Cancel ends the reading at once,
// the notice says so, and the editor goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "TestSupport.h"
#include "platform/Process.h"

using namespace tme;

namespace {

TEST(PictureWaitUnderX, OpeningASlowPictureShowsTheWaitWindowAndItsCancelEndsIt) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    tmtest::TempDir dir;
    const std::string slow = dir.file("slow.tga");
    tmtest::WriteFile(slow, tmtest::SlowTarga(9999, 9999, 300'000));
    std::string out;
    const ProcessResult r =
        ProcessRun("python3",
                   {std::string(TM_TEST_TOOLS) + "/xvfb_picture_wait.py", program.toStdString(),
                    (build + QStringLiteral("/shots")).toStdString(), slow},
                   {}, 300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    EXPECT_NE(out.find("the wait window showed and its Cancel ended the reading"), std::string::npos) << out;
}

} // namespace
