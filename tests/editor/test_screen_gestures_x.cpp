// What the pattern window shows and what its gestures do, in the running
// editor under a real X server with a window manager, each reached from its
// menu, button or key and checked in the saved file and at chosen pixels of
// the screen (screenshots build/shots/xvfb-shows-*.png and
// xvfb-gestures-*.png).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "EditorTestSupport.h"
#include "core/c_Paths.h"
#include "pattern/b_SaveExport.h"
#include "platform/Process.h"

namespace {

using namespace etest;

class EditorUnderXTest : public EditorTest {
protected:
    // A 30 x 20 pattern: pen 1 (magenta) on the marker cells (2, 2) and
    // (14, 10), from which the drivers find the grid on the screen; pen 2
    // green and pen 4 yellow, unused; pen 3 (blue) a ring around the empty
    // cells 21..23 x 5..7 and one around 21..25 x 13..17. Saved as
    // work/<name>.kxpat; its path.
    std::string MarkedPattern(const std::string& name) {
        LivePattern(30, 20, 4);
        const uint32_t colours[5] = {0, 0xFF00FF, 0x00AA00, 0xC80000, 0x00DDDD};
        for (int16_t i = 1; i <= 4; ++i)
            for (int k = 0; k <= 4; ++k) Pens[static_cast<size_t>(i)].Colors[k] = Color(colours[i]);
        const auto ring = [](int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
            return x >= x1 && x <= x2 && y >= y1 && y <= y2 && (x == x1 || x == x2 || y == y1 || y == y2);
        };
        for (int32_t y = 1; y <= 20; ++y)
            for (int32_t x = 1; x <= 30; ++x)
                CellGrid(x, y) = ring(x, y, 20, 4, 24, 8) || ring(x, y, 20, 12, 26, 18) ? 3 : 0;
        CellGrid(2, 2) = 1;
        CellGrid(14, 10) = 1;
        BackStitchCount = 0;
        PointRecordCount = 0;
        BeadCount = 0;
        PatTitle = name;
        const int16_t slot = WindowOfLive();
        WindowTable[slot].Tool = 0;
        WindowTable[slot].CurPen = 1;
        const std::string path = dir_.file("work/" + name + ".kxpat");
        SavePath = path;
        EXPECT_TRUE(PatternSaveAs(slot, false, true)) << SaveFailReason;
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        return path;
    }
    // Runs a driver on the built editor; empty when it is not built.
    void Drive(const std::string& script, const std::string& pattern) {
        if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
        const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
        const QString program = build + QStringLiteral("/ThreadmoorEdt");
        if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
        std::string out;
        const ProcessResult r = ProcessRun(
            "python3",
            {std::string(TM_TEST_TOOLS) + "/" + script, "run", program.toStdString(), pattern,
             (build + QStringLiteral("/shots")).toStdString(), std::string(TM_SOURCE_DIR) + "/resources/Skins"},
            {}, 280000, &out);
        ASSERT_TRUE(r.started);
        ASSERT_TRUE(r.finished) << out;
        if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo, openbox or 7zz is not installed";
        EXPECT_EQ(r.exitCode, 0) << out;
        std::printf("%s", out.c_str());
    }
};

// Crosses, an erasing drag, the fill, the checkerboard fill, the text tool
// and a charm's soft-edge mask, each from the tool palette or the menus.
TEST_F(EditorUnderXTest, ScreenShowsUnderXWhatThePatternHolds) {
    Drive("xvfb_screen_shows.py", MarkedPattern("Shows"));
}

// A fast drag, a dragged selection, a back stitch and a knot on grid-line
// pixels, undo and redo past a pen choice, and Shift with the wheel.
TEST_F(EditorUnderXTest, GesturesUnderXDoWhatTheyShow) {
    Drive("xvfb_gestures.py", MarkedPattern("Gestures"));
}

} // namespace
