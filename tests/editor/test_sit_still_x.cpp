// The built editor under a real X server with a window manager: the main
// window keeps its size from start to start; a tooltip that changes its
// text under a moving pointer comes up below the pointer again; panels that
// open and close beside a zoomed pattern window leave its cells where they
// stood on the screen (tests/tools/xvfb_sit_still.py). And the exit
// questions: Escape or the question's close box keeps that window with its
// changes (tests/tools/xvfb_exit_questions.py).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "EditorTestSupport.h"
#include "pattern/b_SaveExport.h"
#include "platform/Process.h"

namespace {

using namespace etest;

QString Program() {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    return build + QStringLiteral("/ThreadmoorEdt");
}

QString Shots() {
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../shots")).absolutePath();
}

class SitStillUnderXTest : public EditorTest {
protected:
    // A pattern of w x h empty cells and three pens (magenta, green, blue),
    // pen 1 in the given cells, saved in the own format.
    std::string Fixture(const std::string& name, int16_t w, int16_t h, const std::vector<std::pair<int, int>>& marks) {
        LivePattern(w, h, 3);
        const uint32_t colours[4] = {0, 0xFF00FF, 0x00AA00, 0xE60000};
        for (int16_t i = 1; i <= 3; ++i)
            for (int k = 0; k <= 4; ++k) Pens[static_cast<size_t>(i)].Colors[k] = Color(colours[i]);
        for (int32_t y = 1; y <= h; ++y)
            for (int32_t x = 1; x <= w; ++x) CellGrid(x, y) = 0;
        for (const auto& [x, y] : marks) CellGrid(x, y) = 1;
        const int16_t slot = WindowOfLive();
        WindowTable[slot].Tool = 0;
        WindowTable[slot].CurPen = 1;
        const std::string path = dir_.file("work/" + name + ".kxpat");
        SavePath = path;
        EXPECT_TRUE(PatternSaveAs(slot, false, true)) << SaveFailReason;
        return path;
    }
    void Drive(const std::vector<std::string>& args) {
        std::string out;
        const ProcessResult r = ProcessRun("python3", args, {}, 280000, &out);
        ASSERT_TRUE(r.started);
        ASSERT_TRUE(r.finished) << out;
        if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo, openbox or 7zz is not installed";
        EXPECT_EQ(r.exitCode, 0) << out;
    }
};

TEST_F(SitStillUnderXTest, TheMainWindowTooltipsAndPatternCellsStayWhereTheyAre) {
    if (!QFileInfo::exists(Program())) GTEST_SKIP() << "the editor is not built";
    const std::string pattern = Fixture("Still", 80, 60, {{36, 28}, {44, 32}});
    Drive({std::string(TM_TEST_TOOLS) + "/xvfb_sit_still.py", "session", Program().toStdString(), pattern,
           Shots().toStdString()});
}

// Exit with two changed patterns: Escape or the close box on a question
// keeps that window with its changes and the program running; a later
// question of the same exit never closes it.
TEST_F(SitStillUnderXTest, ExitQuestionsLeftWithEscapeOrTheirCloseBoxKeepTheirWindow) {
    if (!QFileInfo::exists(Program())) GTEST_SKIP() << "the editor is not built";
    Drive({std::string(TM_TEST_TOOLS) + "/xvfb_exit_questions.py", "session", Program().toStdString(),
           std::string(TM_SOURCE_DIR) + "/resources/Designs", Shots().toStdString()});
}

} // namespace
