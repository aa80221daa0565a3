// The PDF sheet's chart pages as a user gets them: a pattern of a window with
// cells, a back stitch and a text laid with the text tool, cut into two
// pages; every page's picture (read back with poppler's pdfimages, pixel for
// pixel) shows what lies on its cells, at the resolution of the page.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <regex>

#include "TestSupport.h"
#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "dialogs/b_TextObjects.h"
#include "output/rw_PDF.h"
#include "pattern/AreaTestSupport.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Process.h"
#include "render/b_FloatingObjects.h"

using namespace tme;

namespace {

int ChartRun(const QString& program, const QStringList& args, std::string* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) return -1;
    if (out) *out = p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QRgb Rgb(Color c) { return qRgb(int(c.value & 0xFF), int(c.value >> 8 & 0xFF), int(c.value >> 16 & 0xFF)); }

bool Near(QRgb a, QRgb b, int tolerance = 16) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Every colour entry of every pen of o, so that what the view shows of a pen
// is the colour chosen here.
void Colour(c_Object& o, int16_t pen, uint32_t bgr) {
    for (int k = -1; k <= 4; ++k) o.Pens[size_t(pen)].Colors[k] = Color(bgr);
}

class PdfChartPages : public tmtest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        savedLang_ = {FolderLanguages, CfgLanguage};
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        LangLoad();
        kept_ = {CfgDispGrdC, CfgDispStyl};
        InsertObjectTables = {};
        FontPreviewSlot = 0;
    }
    void TearDown() override {
        CfgDispGrdC = kept_[0];
        CfgDispStyl = kept_[1];
        FolderLanguages = savedLang_[0];
        CfgLanguage = savedLang_[1];
        LangLoad();
        AreaTest::TearDown();
    }
    std::array<std::string, 2> savedLang_;
    std::array<int16_t, 2> kept_{};
};

} // namespace

TEST_F(PdfChartPages, EveryStitchKindOfACellIsOnThePageThatShowsItAtThePagesResolution) {
    if (FindProgram("pdfimages").empty()) GTEST_SKIP() << "poppler-utils is not installed";
    // 44 x 16 cells: 44 x 240 twips do not fit one A4 width (9745.5), so two
    // page columns of 22 cells each.
    OpenWindow(0, 0, 44, 16);
    const int16_t slot = Make(1, "Pattern", 44, 16, {"310", "321", "550"}, true);
    c_Object& doc = Obj(slot);
    Colour(doc, 1, 0x30A030);   // cells: green
    Colour(doc, 3, 0x7A1FD0);   // the back stitch: a dark red
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 44; ++x) Cell(doc, x, y, Full(1));
    // A back stitch along the line below row 10, over both pages.
    BSRecordAddInt(2, 10, 42, 10, doc.BackStitches, doc.BackStitchCount, 3, 0);
    // The text tool: a text of the window's pen 2 laid over the page
    // boundary between columns 22 and 23 (counted from 1).
    doc.ClassSetData(0, 0);
    WindowTable[1].CurPen = 2;
    TextObjectBuild("DejaVu Sans", 9, "IIIIII", 0, 0, false, 1);
    ASSERT_NE(WindowTextObject[1], 0);
    const int16_t textW = Obj(WindowTextObject[1]).Width;
    ASSERT_GT(textW, 6);
    const int16_t textX = int16_t(23 - textW / 2), textY = 5;
    ObjectInsert(doc, 4, textX, textY);
    ASSERT_EQ(doc.CharmPlaceCount, 1);
    c_Object* text = doc.PlacedObjectAt(1);
    ASSERT_NE(text, nullptr);
    for (int16_t p = 1; p <= text->PenCount; ++p) Colour(*text, p, 0xD06010);   // a strong blue
    ASSERT_LT(textX, 23);
    ASSERT_GT(textX + text->Width - 1, 23);

    std::string path = work_.file("text.pdf");
    const PdfSheetResult r = PdfSheetWrite(doc, "", 0, 0, kPdfOptColoured, path);
    ASSERT_TRUE(r.Ok) << r.Error;
    ASSERT_EQ(r.ChartPages, 2);
    const int first = r.Pages - 1;   // the first chart page
    // Both chart pictures hold at least 300 dots to the inch of the page.
    std::string list;
    ASSERT_EQ(ChartRun("pdfimages", {"-list", "-f", QString::number(first), QString::fromStdString(path)}, &list), 0);
    const std::regex row(R"(\n\s*(\d+)\s+\d+\s+image\s+(\d+)\s+(\d+)\s+(?:rgb|index)\s+\d+\s+\d+\s+\S+\s+\S+\s+\d+\s+\d+\s+(\d+)\s+(\d+))");
    int images = 0;
    for (auto m = std::sregex_iterator(list.begin(), list.end(), row); m != std::sregex_iterator(); ++m) {
        ++images;
        EXPECT_GE(std::stoi((*m)[4]), 299) << list;
        EXPECT_GE(std::stoi((*m)[5]), 299) << list;
    }
    EXPECT_EQ(images, 2) << list;

    const std::string base = work_.file("chart");
    ASSERT_EQ(ChartRun("pdfimages", {"-f", QString::number(first), "-png", QString::fromStdString(path),
                                     QString::fromStdString(base)}), 0);
    const QRgb green = Rgb(doc.Pens[1].Colors[1]), blue = Rgb(text->Pens[1].Colors[1]),
               red = Rgb(doc.Pens[3].Colors[1]);
    for (int page = 0; page < 2; ++page) {
        // The sheet stores its pictures bottom-up and draws them flipped.
        const QImage img = QImage(QString::fromStdString(base + "-00" + std::to_string(page) + ".png"))
                               .convertToFormat(QImage::Format_RGB32)
                               .mirrored(false, true);
        ASSERT_FALSE(img.isNull());
        QDir().mkpath(tmtest::ShotsDir());
        img.save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/pdf-chart-text-" +
                                        std::to_string(page + 1) + ".png"));
        const int c0 = page * 22;
        ASSERT_EQ(img.width() % 22, 0);
        const int cell = img.width() / 22;
        EXPECT_EQ(img.height(), 16 * cell);
        auto at = [&](int column, int rowFrom1, double fx, double fy) {   // column counted from 1 in the pattern
            return img.pixel(int((column - 1 - c0 + fx) * cell), int((rowFrom1 - 1 + fy) * cell));
        };
        // The cells of the first rows.
        EXPECT_TRUE(Near(at(c0 + 3, 2, 0.2, 0.2), green)) << std::hex << at(c0 + 3, 2, 0.2, 0.2);
        // The text's stitches on this page's columns show the text's pen.
        int textCells = 0, shown = 0;
        for (int y = 1; y <= text->Height; ++y)
            for (int x = 1; x <= text->Width; ++x) {
                if (text->CellGrid(x, y) == 0) continue;
                const int column = textX + x - 1;
                if (column <= c0 || column > c0 + 22) continue;
                ++textCells;
                shown += Near(at(column, textY + y - 1, 0.2, 0.2), blue);
            }
        EXPECT_GT(textCells, 3) << page;
        EXPECT_EQ(shown, textCells) << "page " << page + 1;
        // The back stitch on the line below row 10 crosses the whole page.
        int stitched = 0;
        for (int column = c0 + 3; column <= std::min(c0 + 22, 41); ++column) {
            bool hit = false;
            for (int dy = -cell / 8; dy <= cell / 8 && !hit; ++dy)
                hit = Near(img.pixel(int((column - 1 - c0 + 0.5) * cell), 10 * cell + dy), red, 40);
            stitched += hit;
        }
        EXPECT_EQ(stitched, std::min(c0 + 22, 41) - (c0 + 3) + 1) << "page " << page + 1;
    }
}

// The widths of what the view renderer draws in page dots, a cut-out's frame
// here, follow the page's resolution: a frame of the widest outline is a band
// of nine dots at 300 dots to the inch, with a line of the fabric three dots
// wide down its middle, where the screen draws three pixels with one.
TEST_F(PdfChartPages, ACutOutsFrameOnAChartPageIsAsWideAsThePagesResolutionMakesIt) {
    if (FindProgram("pdfimages").empty()) GTEST_SKIP() << "poppler-utils is not installed";
    OpenWindow(0, 0, 20, 12);
    const int16_t slot = Make(1, "Pattern", 20, 12, {"310"}, true);
    c_Object& doc = Obj(slot);
    Colour(doc, 1, 0x30A030);
    for (int x = 1; x <= 20; ++x) Cell(doc, x, 12, Full(1));
    // A rectangular source frame of outline 3 over columns 3..9, rows 2..8.
    BSRecordAddInt(3, 2, 9, 8, doc.LineRecords, doc.LineRecordCount, int16_t(0 | (0 << 2) | (3 << 4)), 50);

    std::string path = work_.file("frame.pdf");
    const PdfSheetResult r = PdfSheetWrite(doc, "", 0, 0, kPdfOptColoured, path);
    ASSERT_TRUE(r.Ok) << r.Error;
    ASSERT_EQ(r.ChartPages, 1);
    const std::string base = work_.file("frame");
    ASSERT_EQ(ChartRun("pdfimages", {"-f", QString::number(r.Pages), "-png", QString::fromStdString(path),
                                     QString::fromStdString(base)}), 0);
    const QImage img = QImage(QString::fromStdString(base + "-000.png"))
                           .convertToFormat(QImage::Format_RGB32)
                           .mirrored(false, true);
    ASSERT_FALSE(img.isNull());
    QDir().mkpath(tmtest::ShotsDir());
    img.save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/pdf-chart-frame.png"));
    ASSERT_EQ(img.width() % 20, 0);
    const int cell = img.width() / 20;
    // Across the frame's left edge at the middle of row 7: the contrast, the
    // fabric line (under the grid line of that cell edge), the contrast.
    const int y = int(6.5 * cell), edge = 2 * cell;
    const QRgb fabric = img.pixel(edge + cell / 2, y);
    const QRgb contrast = Rgb(ContrastColor(doc.ViewBackColor));
    EXPECT_FALSE(Near(fabric, contrast));
    int first = -1, last = -1, dark = 0;
    for (int x = edge - cell / 4; x <= edge + cell / 4; ++x) {
        if (Near(img.pixel(x, y), fabric, 8)) continue;
        if (first < 0) first = x;
        last = x;
        dark += Near(img.pixel(x, y), contrast, 8);
    }
    EXPECT_EQ(last - first + 1, 9) << std::hex << fabric;
    EXPECT_EQ(dark, 6);
    EXPECT_TRUE(Near(img.pixel(edge - 4, y), contrast, 8));
    EXPECT_TRUE(Near(img.pixel(edge + 4, y), contrast, 8));
    EXPECT_FALSE(Near(img.pixel(edge, y), contrast, 8));
}
