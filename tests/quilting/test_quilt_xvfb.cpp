// The quilting path editor as a user meets it: the built editor under a real
// X server, a path of lines, an arc and a word drawn with the pointer, an
// undo, the editor closed and the pattern saved. The saved file is read back
// here, its path checked, its stitches compared with the independent python
// computation and written to a longarm machine file that the independent
// decoder reads.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fstream>

#include "../pattern/ObjectTestSupport.h"
#include "core/b_Text.h"
#include "core/c_Files.h"
#include "pattern/b_Compress.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/Process.h"
#include "quilting/b_QltFont.h"
#include "quilting/b_Quilting.h"
#include "quilting/c_Qeditor.h"

using namespace tme;
using namespace tmtest;

namespace {

class QuiltUnderX : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        WindowTable[3].Qeditor.reset();
        QltInstallLinks();
    }
    void TearDown() override {
        WindowTable[3].Qeditor.reset();
        ObjectTest::TearDown();
    }
};

TEST_F(QuiltUnderX, APathOfLinesAnArcAndAWordDrawnWithThePointerIsSavedAndExported) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    TempDir dir;
    const std::string saved = dir.file("Drawn path.kxpat");
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_quilting.py", program.toStdString(), saved,
         (build + QStringLiteral("/shots")).toStdString()},
        {}, 240000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    ASSERT_EQ(r.exitCode, 0) << out;

    // The path read back with the pattern.
    std::string content;
    ASSERT_TRUE(PatternContentRead(saved, content)) << CompressDetail;
    const std::string plain = dir.file("content.bin");
    std::ofstream(plain, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    c_Object back;
    Attach(back, 3, 6);
    back.ClassContentLoad(plain, 1, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    c_Qeditor* e = QltEditorOf(3);
    ASSERT_NE(e, nullptr);
    QltFontFile = std::string(TM_SOURCE_DIR) + "/resources/Fonts/Default.kxqff";
    FontLoaded = false;
    std::vector<QltPathPoint> word;
    int32_t letters = 0;
    QltFontLoadDefault("hello", word, letters, 0);
    QltFontFile.clear();
    FontLoaded = false;
    // Seven clicked points (the undone one clicked again) and the word.
    ASSERT_EQ(e->PathCount, 7 + letters);
    const float want[7][2] = {{10, 60}, {40, 60}, {40, 40}, {55, 25}, {70, 40}, {90, 55}, {15, 72}};
    for (int i = 1; i <= 7; ++i) {
        EXPECT_NEAR(e->Path[static_cast<size_t>(i)].X, want[i - 1][0], 0.75) << i;
        EXPECT_NEAR(e->Path[static_cast<size_t>(i)].Y, want[i - 1][1], 0.75) << i;
        EXPECT_EQ(e->Path[static_cast<size_t>(i)].Kind, i == 4 ? 1 : 0) << i;
    }
    // The word ends where the user clicked its end.
    EXPECT_NEAR(e->Path[static_cast<size_t>(e->PathCount)].X, 85, 0.75);
    EXPECT_NEAR(e->Path[static_cast<size_t>(e->PathCount)].Y, 72, 0.75);
    EXPECT_FLOAT_EQ(e->RefW, 100.0f);
    EXPECT_FLOAT_EQ(e->RefH, 80.0f);

    // Its stitches against the independent computation.
    e->ViewH = e->RefH;
    e->QedStitchRuns();
    QJsonArray path;
    for (int32_t i = 1; i <= e->PathCount; ++i)
        path.append(QJsonArray{e->Path[static_cast<size_t>(i)].X, e->Path[static_cast<size_t>(i)].Y,
                               e->Path[static_cast<size_t>(i)].Kind});
    const std::string job = dir.file("path.json");
    std::ofstream(job) << QJsonDocument(QJsonObject{{"path", path}, {"stitch", e->StitchLen}}).toJson().toStdString();
    ASSERT_TRUE(RunPython("qlt_path_check.py", {job}, &out)) << out;
    const QJsonArray stitches = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
    ASSERT_EQ(EmbRunCount, stitches.size());
    for (int32_t i = 1; i <= EmbRunCount; ++i) {
        const QJsonArray p = stitches[i - 1].toArray();
        ASSERT_NEAR(EmbRuns[static_cast<size_t>(i)].X, p[0].toDouble() * 100.0, 1.01) << i;
        ASSERT_NEAR(EmbRuns[static_cast<size_t>(i)].Y, p[1].toDouble() * 100.0, 1.01) << i;
    }

    // Written to an HQ Pro-Stitcher file, read by the independent decoder.
    QJsonArray pts;
    for (int32_t i = 1; i <= EmbRunCount; ++i)
        pts.append(QJsonArray{EmbRuns[static_cast<size_t>(i)].X, EmbRuns[static_cast<size_t>(i)].Y,
                              EmbRuns[static_cast<size_t>(i)].Kind});
    const std::string expect = dir.file("expect.json");
    std::ofstream(expect) << QJsonDocument(QJsonObject{{"points", pts}, {"height", PatHeight}}).toJson().toStdString();
    ExportFileName = dir.file("drawn.hqf");
    EXPECT_FALSE(QltSaveFile(4, false, 0x3A04).empty()) << QltWriteMessage;
    EXPECT_TRUE(RunPython("qlt_check.py", {"decode", "hqf", ExportFileName, expect}, &out)) << out;
}

} // namespace
