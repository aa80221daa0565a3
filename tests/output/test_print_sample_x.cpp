// The shipped Strawberry sample printed from File > Print to the "PDF file"
// printer in the built editor under an X server, every choice as it comes:
// the rendered page (pdftoppm) shows white fabric, the thick grid line every
// ten cells and the sample's black back stitches, each at a pixel computed
// from the chart's place on the page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "TestSupport.h"
#include "platform/Process.h"

using namespace tme;

namespace {

int LumaAt(const QImage& img, int x, int y) {
    const QRgb c = img.pixel(x, y);
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// The darkest pixel within two pixels of (x, y).
QRgb DarkestNear(const QImage& img, int x, int y) {
    QRgb best = 0xFFFFFFFF;
    int bestL = 256;
    for (int j = y - 2; j <= y + 2; ++j)
        for (int i = x - 2; i <= x + 2; ++i)
            if (i >= 0 && j >= 0 && i < img.width() && j < img.height() && LumaAt(img, i, j) < bestL) {
                bestL = LumaAt(img, i, j);
                best = img.pixel(i, j);
            }
    return best;
}

// The length of the run of inked (not white) pixels through (x, y), down
// (vertical) or across.
int InkRun(const QImage& img, int x, int y, bool vertical) {
    const auto dark = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < img.width() && j < img.height() && LumaAt(img, i, j) < 235;
    };
    if (!dark(x, y)) return 0;
    int n = 1;
    for (int k = 1; dark(vertical ? x : x + k, vertical ? y + k : y); ++k) ++n;
    for (int k = 1; dark(vertical ? x : x - k, vertical ? y - k : y); ++k) ++n;
    return n;
}

} // namespace

TEST(PrintSampleTest, TheStrawberrySamplePrintedUnderXShowsWhiteFabricTheGridAndItsBackStitches) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    if (FindProgram("pdftoppm").empty()) GTEST_SKIP() << "no poppler-utils";
    tmtest::TempDir dir;
    const std::string sample = dir.file("Strawberry.kxpat");
    ASSERT_TRUE(QFile::copy(QString(TM_SOURCE_DIR) + "/resources/Designs/Strawberry.kxpat",
                            QString::fromStdString(sample)));
    const std::string pdf = dir.file("strawberry.pdf");
    const std::string shots = (build + QStringLiteral("/shots")).toStdString();
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3", {std::string(TM_TEST_TOOLS) + "/xvfb_print_default.py", program.toStdString(), sample, pdf, shots},
        {}, 400000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    ASSERT_EQ(r.exitCode, 0) << out;
    std::string log;
    const std::string stem = shots + "/xvfb-print-default-page";
    ASSERT_TRUE(ProcessRun("pdftoppm", {"-f", "1", "-l", "1", "-r", "100", "-png", "-singlefile", pdf, stem}, {},
                           60000, &log)
                    .ok())
        << log;
    const QImage page = QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());

    // The chart's frame: the outermost long lines across the middle of the
    // page (the sample's 36 columns and rows leave the outer cells bare).
    const int midY = page.height() / 2;
    int x0 = -1, x1 = -1;
    for (int x = 0; x < page.width() && x0 < 0; ++x)
        if (InkRun(page, x, midY, true) > 150) x0 = x;
    for (int x = page.width() - 1; x >= 0 && x1 < 0; --x)
        if (InkRun(page, x, midY, true) > 150) x1 = x;
    ASSERT_GE(x0, 0) << "no chart on the page";
    ASSERT_GT(x1, x0 + 100);
    int y0 = -1, y1 = -1;
    for (int y = 0; y < page.height() && y0 < 0; ++y)
        if (InkRun(page, x0 + 3, y, false) > 150) y0 = y;
    for (int y = page.height() - 1; y >= 0 && y1 < 0; --y)
        if (InkRun(page, x0 + 3, y, false) > 150) y1 = y;
    ASSERT_GT(y1, y0 + 100);
    const double cw = (x1 - x0) / 36.0, ch = (y1 - y0) / 36.0;
    EXPECT_NEAR(cw, ch, 0.3);   // 14 count both ways: square cells
    const auto px = [&](double cells) { return int(std::lround(x0 + cells * cw)); };
    const auto py = [&](double cells) { return int(std::lround(y0 + cells * ch)); };

    // White fabric in the bare corner cells.
    for (const auto& [cx, cy] : {std::pair{0.5, 0.5}, {35.5, 0.5}, {0.5, 35.5}, {35.5, 35.5}, {2.5, 20.5}}) {
        const QRgb c = page.pixel(px(cx), py(cy));
        EXPECT_TRUE(qRed(c) >= 245 && qGreen(c) >= 245 && qBlue(c) >= 245)
            << "fabric at cell " << cx << ", " << cy << ": " << std::hex << (c & 0xFFFFFF);
    }
    // The grid: a dark line every ten cells from the first, a light grey one
    // between them, across the bare top rows and down the bare left columns.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_LT(qGray(DarkestNear(page, px(10 * k), py(2.5))), 130) << "column line " << 10 * k;
        EXPECT_LT(qGray(DarkestNear(page, px(2.5), py(10 * k))), 130) << "row line " << 10 * k;
    }
    for (const int k : {5, 15, 25}) {
        const int thin = qGray(DarkestNear(page, px(k), py(2.5)));
        EXPECT_GT(thin, 150) << "column line " << k << " is a thin one";
        EXPECT_LT(thin, 240) << "column line " << k << " is there";
    }
    // The black back stitches around the berry: along column line 6 and 29
    // in row 15, along row line 22 in column 9.
    for (const auto& [cx, cy] : {std::pair{6.0, 14.5}, {29.0, 14.5}, {8.5, 22.0}}) {
        const QRgb c = DarkestNear(page, px(cx), py(cy));
        EXPECT_TRUE(qRed(c) < 70 && qGreen(c) < 70 && qBlue(c) < 70)
            << "back stitch at " << cx << ", " << cy << ": " << std::hex << (c & 0xFFFFFF);
    }
}
