// The main window's tool palette and colour strip in the running editor,
// under a real X server: they are drawn for the pattern window that opens,
// and the shape tool chosen from the palette's pop-up shows its preview
// during a drag (screenshots build/shots/tool_strips.png, shape_preview.png
// and shape_laid.png).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "EditorTestSupport.h"
#include "pattern/b_SaveExport.h"
#include "platform/Process.h"

namespace {

using namespace etest;

class ToolStripsUnderX : public EditorTest {};

TEST_F(ToolStripsUnderX, PaletteStripAndShapePreviewAreShown) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    // A 60 x 40 pattern of four pens, saved by the program's own save.
    LivePattern(60, 40, 4);
    PatTitle = "Strips";
    std::string colours;
    for (int16_t i = 1; i <= PenCount; ++i) {
        const uint32_t c = Pens[static_cast<size_t>(i)].Colors[1].value;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        colours += (colours.empty() ? "" : ",") + std::string(hex);
    }
    const int16_t slot = WindowOfLive();
    const std::string path = dir_.file("work/Strips.kxpat");
    SavePath = path;
    ASSERT_TRUE(PatternSaveAs(slot, false, true)) << SaveFailReason;
    ObjectTableReset();
    WindowTableReset();
    PatternReset(false);

    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_tool_strips.py", "run", program.toStdString(), path,
         (build + QStringLiteral("/shots")).toStdString(), "Strips", std::string(TM_SOURCE_DIR) + "/resources/Skins",
         colours},
        {}, 240000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool or xwd is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    std::printf("%s", out.c_str());   // what the session saw
}

} // namespace
