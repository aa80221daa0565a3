#include <gtest/gtest.h>

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "TestSupport.h"
#include "platform/Process.h"

namespace {

// The built editor under a real X server: main window with its welcome page,
// a second start handing its file over, the close box, the saved window size.
TEST(EditorUnderX, StartsHandsOverAndClosesWithItsCloseBox) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::string out;
    const tme::ProcessResult r = tme::ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_session.py", "session", program.toStdString(),
         (build + QStringLiteral("/shots")).toStdString()},
        {}, 240000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool or xwd is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}

// File > Open more... > File browser...: the sample designs show their
// thumbnails, and a double click on one opens its pattern.
TEST(EditorUnderX, FileBrowserOpensAPatternFromItsThumbnail) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::string out;
    const tme::ProcessResult r = tme::ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_file_browser.py", program.toStdString(),
         (build + QStringLiteral("/shots")).toStdString()},
        {}, 300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool or xwd is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}

// File > Open more... > Free pattern... with the library's host of the
// settings on the loopback server: the list is fetched after the question,
// a pattern opens from its row, and an error page for a pattern is refused
// with a message (screenshots build/shots/xvfb-online-*.png).
TEST(EditorUnderX, OnlineLibraryFetchesFromTheHostOfTheSettings) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::string out;
    const tme::ProcessResult r = tme::ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_online_library.py", program.toStdString(),
         (build + QStringLiteral("/shots")).toStdString(), std::string(TM_SOURCE_DIR) + "/resources/Designs"},
        {}, 300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    std::printf("%s", out.c_str());
}

} // namespace
