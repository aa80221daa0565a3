// Printing a chart: the page measures, the print job drawn onto page
// pictures, the PDF printer read back by programs that owe nothing to us
// (qpdf, poppler), the knitting cards, and the print dialog with its page map.
#include <gtest/gtest.h>

#include <set>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QPushButton>

#include "TestSupport.h"
#include "core/UI_FloatMsg.h"
#include "core/b_Dialogs.h"
#include "core/b_Misc.h"
#include "core/b_Text.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "output/UI_Print.h"
#include "output/b_PrintJob.h"
#include "output/b_PrintText.h"
#include "output/rw_PDF.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Printer.h"
#include "platform/Process.h"
#include "platform/SafeFile.h"
#include "render/b_ViewContext.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::WriteFile;

namespace {

bool PrnHave(const char* tool) { return !FindProgram(tool).empty(); }

int PrnRun(const QString& program, const QStringList& args, std::string* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) return -1;
    if (out) *out = p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The share of pixels of the rectangle that are near the colour.
double ShareOf(const QImage& img, const QRect& r, QRgb colour, int tolerance = 24) {
    int64_t n = 0, hit = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x) {
            const QRgb p = img.pixel(x, y);
            ++n;
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                ++hit;
        }
    return n == 0 ? 0.0 : double(hit) / double(n);
}

// Pixels that are not white.
int64_t InkOf(const QImage& img, const QRect& r) {
    int64_t n = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLang_ = {FolderLanguages, CfgLanguage};
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        FolderTables = std::string(TM_SOURCE_DIR) + "/resources/Tables";
        CfgLanguage = "English";
        LangLoad();
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        kept_ = {PrintMrg, PrintRul, PrintPal, PrintScl, CfgDispGrdC, CfgDispStyl};
        PrintMrg = 7;
        PrintRul = 0;
        PrintPal = 0;
        PrintScl = 0;
        PrintCover = 0;
        PrintDuplex = 0;
        printer_.UsePageImages(100);
    }
    void TearDown() override {
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        PrintMrg = kept_[0];
        PrintRul = kept_[1];
        PrintPal = kept_[2];
        PrintScl = kept_[3];
        CfgDispGrdC = kept_[4];
        CfgDispStyl = kept_[5];
        FolderLanguages = savedLang_[0];
        CfgLanguage = savedLang_[1];
        LangLoad();
    }
    static void Pen(int16_t i, uint32_t colour, const std::string& no) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.MakerCode[1] = "DMC";
        p.MakerName[1] = "DMC";
        p.FlossNo[1] = no;
        p.FlossName[1] = "Thread " + no;
        for (int k = -1; k <= 4; ++k) p.Colors[k] = Color(colour);
        p.Strands[1] = 2;
        p.Symbol = static_cast<int16_t>(64 + i);
        p.SymbolFont = "Arial";
    }
    // A w x h pattern: pen 1 (red) on the left half, pen 2 (blue) on the
    // right half; pen 3 is in the palette but unused. Returns the window.
    int16_t Halves(int16_t w, int16_t h, int16_t fabric = 14) {
        PatWidth = w;
        PatHeight = h;
        PatternReset(true);
        PatFabricX = PatFabricY = fabric;
        PenCount = 3;
        Pen(0, 0xFFFFFF, "");
        Pens[0].MakerCode[1] = "";
        Pen(1, 0x0000E0, "321");
        Pen(2, 0xE00000, "820");
        Pen(3, 0x00A000, "701");
        CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}};
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x) CellGrid(x, y) = x <= w / 2 ? 1 : 2;
        PatTitle = "Rose garden";
        PatAuthor = "Ann Smith";
        PatCopyright = "(c) 2026 Ann Smith";
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        return slot;
    }
    int16_t Print(int16_t slot, int16_t across, int16_t down, int32_t options) {
        PrintPageList = PrintPageListOf(1, across * down);
        return ChartPagesRenderOf(printer_, *ObjectOfWindow(slot), slot, across, down, options, QImage());
    }

    PrinterObject printer_;
    tmtest::TempDir dir_;
    std::array<std::string, 2> savedLang_;
    std::array<int16_t, 6> kept_{};
};

} // namespace

// --- The page text routines -------------------------------------------------

TEST(PrintText, MarginsScalesPageListsAndPageDivision) {
    EXPECT_FLOAT_EQ(PrintMarginSizeOf(1), 360.0f);
    EXPECT_NEAR(PrintMarginSizeOf(2), 561.6f, 0.01f);
    EXPECT_NEAR(PrintMarginSizeOf(6), 1137.6f, 0.01f);
    EXPECT_FLOAT_EQ(PrintMarginSizeOf(7), 1440.0f);
    EXPECT_FLOAT_EQ(PrintScaleFactor(0), 15.0f);
    EXPECT_FLOAT_EQ(PrintScaleFactor(2), 0.3333f);
    EXPECT_FLOAT_EQ(PrintScaleFactor(6), 1.0f);
    EXPECT_FLOAT_EQ(PrintScaleFactor(15), 4.0f);
    // Scale code 15 fills bits 7 to 10 of the option word.
    EXPECT_EQ(15 * 128, 0x780);
    EXPECT_EQ(PrintOptScale(0x780 | kPrintOptKey), 15);
    // Pages 1, 2 and 5; all 4 pages of a 2 x 2 chart.
    EXPECT_EQ(std::string(",0001,0002,") + "0005,", PrintPageListOf(1, 2) + "0005,");
    EXPECT_EQ(PrintPageListOf(1, 4).size(), 21u);
    EXPECT_EQ(PrintPageListCount(PrintPageListOf(1, 4)), 4);
    EXPECT_TRUE(PrintPageChosen(",0007,", 7));
    EXPECT_FALSE(PrintPageChosen(",0007,", 70));
    // 11 cells on 3 pages: 0-2, 3-6, 7-10; the largest block is 4.
    EXPECT_EQ(PrintPartStart(11, 3, 1), 0);
    EXPECT_EQ(PrintPartStart(11, 3, 2), 3);
    EXPECT_EQ(PrintPartStart(11, 3, 3), 7);
    EXPECT_EQ(PrintPartStart(11, 3, 4), 11);
    EXPECT_EQ(PrintPartLargest(11, 3), 4);
    EXPECT_EQ(PrintPartLargest(10, 1), 10);
}

TEST(PrintText, CopyrightLineAsThePagesAndTheSheetPrintIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"    ", ""},
        {"2005 my designs", "\xA9 2005 my designs"},
        {"(c) 2005 my designs", "\xA9 2005 my designs"},
        {"Copyright (C) 2005", "\xA9 2005"},
        {"copyright 2005 my designs", "\xA9 2005 my designs"},
        {"Copyright", "\xA9"},
        {"CopyRight 2005", "\xA9 CopyRight 2005"},
        {"Copyrighted 2005", "\xA9 ed 2005"},
        {"( c ) 2005", "\xA9 ( c ) 2005"},
        {"(c)(c)", "\xA9\xA9"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(CopyrightLine(in), want) << in;
}

TEST(PrintText, WrapMeasureAndLinkWords) {
    PrinterObject p;
    p.UsePageImages(300);
    p.SetFontName("Arial");
    p.SetFontSize(12);
    const float line = p.TextHeight("X");
    const float word = p.TextWidth("word");
    // Two paragraphs with an empty line between them: three lines.
    TextWrapMeasure(p, "word\r\n\r\nword", 10000, 100000);
    EXPECT_FLOAT_EQ(WrappedTextHeight, 3 * line);
    EXPECT_FLOAT_EQ(WrappedTextWidth, word);
    // Wrapped to a width of two words: the widest line, not the box.
    TextWrapMeasure(p, "word word word word word", p.TextWidth("word word") + 1, 100000);
    EXPECT_FLOAT_EQ(WrappedTextHeight, 3 * line);
    EXPECT_FLOAT_EQ(WrappedTextWidth, p.TextWidth("word word"));
    // An overlong first word goes on a new line: an empty line before it.
    TextWrapMeasure(p, "overlongword", 10, 100000);
    EXPECT_FLOAT_EQ(WrappedTextHeight, 2 * line);
    // Measuring stops at the line that reaches the box height (the line
    // break after "b" makes three lines).
    TextWrapMeasure(p, "a\r\nb\r\nc\r\nd\r\ne", 10000, 2 * line + 1);
    EXPECT_FLOAT_EQ(WrappedTextHeight, 2 * line);
    TextWrapMeasure(p, "a\r\nb\r\nc\r\nd\r\ne", 10000, 100000);
    EXPECT_FLOAT_EQ(WrappedTextHeight, 5 * line);

    for (const char* w : {"www.example.com", "www.example.com,", "(www.example.com)", "http://example.com",
                          "(http://x.org)", "ann@example.com", "ann@example.de"})
        EXPECT_TRUE(TextWordIsLink(w)) << w;
    for (const char* w : {"WWW.example.com", "HTTP://example.com", "ann@example.info", "example.com", "(www.x.com"})
        EXPECT_FALSE(TextWordIsLink(w)) << w;
}

TEST(PrintText, InitialsStandOutInSizeAndColour) {
    PrinterObject p;
    p.UsePageImages(300);
    p.SetFontName("Arial");
    p.SetCurrentX(0);
    p.SetCurrentY(0);
    // "cross-stitch (big)": c, s and b are initials (red), the rest blue and lower.
    PrintInitialsText(p, "cross-stitch (big)", Color(0x0000FF), Color(0xFF0000), 40, 20, 200);
    EXPECT_EQ(p.CurrentY(), 0.0f);
    p.EndDoc();
    ASSERT_EQ(p.PageImages().size(), 1u);
    const QImage& img = p.PageImages()[0];
    // The initials (red) start higher than the other letters (blue), which
    // are lowered by the drop; three initials, so a fair amount of red.
    const int dropPx = 200 * 300 / 1440;
    int redTop = -1, blueTop = -1, redCount = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 2400; ++x) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) {
                if (redTop < 0) redTop = y;
                ++redCount;
            }
            if (qBlue(c) > 200 && qGreen(c) < 80 && qRed(c) < 80 && blueTop < 0) blueTop = y;
        }
    EXPECT_GT(redCount, 300);
    ASSERT_GE(redTop, 0);
    EXPECT_GT(blueTop, redTop + dropPx / 2);
}

// --- The print job ---------------------------------------------------------------

TEST_F(PrintTest, AChartWithCoverKeyAndInformationPrintsItsPagesInOrder) {
    const int16_t slot = Halves(20, 10);
    PrintPal = 2;
    PrintRul = -1;
    ASSERT_EQ(Print(slot, 1, 1, kPrintOptKey | kPrintOptInfo | kPrintOptCover), 0);
    // Cover, one chart page, the key page and the information page.
    const auto& pages = printer_.PageImages();
    if (const char* d = getenv("TM_PRINT_SHOTS"))
        for (size_t i = 0; i < pages.size(); ++i) pages[i].save(QString(d) + QString("/print-page-%1.png").arg(i));
    ASSERT_EQ(pages.size(), 4u);
    // 20 x 10 cells on 14 count is wider than high: landscape.
    for (const QImage& img : pages) EXPECT_GT(img.width(), img.height());
    const PrintJobState& job = PrintJobLast;
    EXPECT_EQ(job.Page, 3);   // the information page is page 3 (chart pages count 1 x 1)
    EXPECT_EQ(job.ChartIndex, 1);
    // The chart lies centred in the chart area: red on the left, blue on the right.
    const QImage& chart = pages[1];
    const float tx = printer_.TwipsPerPixelX();
    const int x0 = int((job.Margin + job.Ruler) / tx) + job.OffX;
    const int y0 = int((job.Margin + job.Ruler + 480) / tx) + job.OffY;
    const double cell = job.CellTw[0] / TwipsPerPixelX;
    const QRect redCells(x0 + int(2 * cell), y0 + int(2 * cell), int(5 * cell), int(5 * cell));
    const QRect blueCells(x0 + int(12 * cell), y0 + int(2 * cell), int(5 * cell), int(5 * cell));
    EXPECT_GT(ShareOf(chart, redCells, qRgb(0xE0, 0, 0), 60), 0.5);
    EXPECT_GT(ShareOf(chart, blueCells, qRgb(0, 0, 0xE0), 60), 0.5);
    // The key column beside the chart: a red swatch in the first row.
    EXPECT_GT(job.KeyWidth, 720.0f);
    // The page frame: ink in the title corner and at the page number.
    EXPECT_GT(InkOf(chart, QRect(int(job.Margin / tx), int(job.Margin / tx), 200, 30)), 50);
    const int footer = int((chart.height() * tx - job.Margin - 200) / tx);
    EXPECT_GT(InkOf(chart, QRect(chart.width() - int(job.Margin / tx) - 60, footer, 60, 20)), 10);
    // The logo in the bottom left corner.
    EXPECT_GT(InkOf(chart, QRect(int(job.Margin / tx), footer - 20, 60, 40)), 10);
    // The cover shows the pattern's picture in the middle of the page.
    const QImage& cover = pages[0];
    EXPECT_GT(ShareOf(cover, QRect(cover.width() / 2 - 40, cover.height() / 2 - 10, 30, 20), qRgb(0xE0, 0, 0), 60),
              0.5);
    EXPECT_GT(ShareOf(cover, QRect(cover.width() / 2 + 10, cover.height() / 2 - 10, 30, 20), qRgb(0, 0, 0xE0), 60),
              0.5);
    // The key page: the first row's colour box at the margin below the header.
    const QImage& key = pages[2];
    const int m = int(job.Margin / tx), top = int((job.Margin + 763) / tx);
    EXPECT_GT(ShareOf(key, QRect(m + 3, top + 3, 12, 12), qRgb(0xE0, 0, 0), 60), 0.8);
    // Display settings are back.
    EXPECT_EQ(CfgDispGrdC, kept_[4]);
}

TEST_F(PrintTest, ChosenPagesOnlyAreDrawnAndFootersKeepTheirGridNumber) {
    const int16_t slot = Halves(11, 4);
    PrintPageList = ",0001,0003,";
    ASSERT_EQ(ChartPagesRenderOf(printer_, *ObjectOfWindow(slot), slot, 3, 1, kPrintOptInfo, QImage()), 0);
    // Pages 1 and 3 of the grid, then the information page numbered 4.
    EXPECT_EQ(printer_.PageImages().size(), 3u);
    EXPECT_EQ(PrintJobLast.ChartIndex, 3);
    EXPECT_EQ(PrintJobLast.Page, 4);
    // The last page drawn was page 3 of the grid: cells 7 to 10.
    EXPECT_EQ(PrintJobLast.C0, 7);
    EXPECT_EQ(PrintJobLast.NC, 4);
    EXPECT_EQ(PrintJobLast.BlockW, 4);
}

TEST_F(PrintTest, MirrorPrintsHaveNoFrameAndShowTheChartTurned) {
    const int16_t slot = Halves(20, 20);
    PrintRul = -1;
    ASSERT_EQ(Print(slot, 1, 1, kPrintOptMirror | kPrintOptKey | kPrintOptCover | kPrintOptInfo), 0);
    // Mirror printing: the chart page alone.
    ASSERT_EQ(printer_.PageImages().size(), 1u);
    const QImage& img = printer_.PageImages()[0];
    if (const char* d = getenv("TM_PRINT_SHOTS")) img.save(QString(d) + "/print-mirror.png");
    const PrintJobState& job = PrintJobLast;
    const float tx = printer_.TwipsPerPixelX();
    // No title, no page number.
    EXPECT_EQ(InkOf(img, QRect(int(job.Margin / tx), int(job.Margin / tx), 300, 30)), 0);
    EXPECT_EQ(InkOf(img, QRect(0, int((img.height() * tx - job.Margin - 200) / tx), img.width(), 25)), 0);
    // Cells at most at their true size: 14 to the inch.
    EXPECT_LE(job.CellTw[0] / TwipsPerPixelX, 100.0 / 14 + 1e-6);
    // Blue (the right half) now stands left of red: scan the middle row.
    int firstBlue = -1, firstRed = -1, blueRow = -1;
    for (int y = 0; y < img.height() && (firstBlue < 0 || firstRed < 0); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (firstBlue < 0 && qBlue(c) > 180 && qRed(c) < 80) {
                firstBlue = x;
                blueRow = y;
            }
            if (firstRed < 0 && qRed(c) > 180 && qBlue(c) < 80) firstRed = x;
        }
    ASSERT_GE(firstBlue, 0);
    ASSERT_GE(firstRed, 0);
    EXPECT_LT(firstBlue, firstRed);
    EXPECT_GT(ShareOf(img, QRect(firstBlue + 2, blueRow + 2, 40, 40), qRgb(0, 0, 0xE0), 60), 0.5);
}

TEST_F(PrintTest, TilesStayWithinTwoThousandPixelsASide) {
    // 40-pixel cells (15 count at 600 dpi, scale 100 %): tiles of 50 x 50 cells.
    const int16_t slot = Halves(100, 40, 15);
    printer_.UsePageImages(600);
    printer_.SetPaperSize(11);
    PrintMrg = 1;
    ASSERT_EQ(Print(slot, 1, 1, 6 * 128), 0);
    EXPECT_FLOAT_EQ(PrintJobLast.CellTw[0] / TwipsPerPixelX, 40.0f);
    EXPECT_EQ(PrintJobLast.Tiles, 2);
    EXPECT_EQ(PrintJobLast.TileMaxSide, 2000);
    // One empty cell on fabric of one stitch to the inch would be about
    // 2800 pixels wide: the cell is held to 2000 pixels, one tile.
    const int16_t one = Halves(1, 1, 1);
    CellRecords = {CellRecord{}};
    CellGrid(1, 1) = 0;
    ObjectOfWindow(one)->ClassGetData();
    printer_.SetPaperSize(9);
    ASSERT_EQ(Print(one, 1, 1, 0), 0);
    EXPECT_EQ(PrintJobLast.TileMaxSide, 2000);
    EXPECT_EQ(PrintJobLast.Tiles, 1);
}

// A chart page drawn in several tiles each way (40-pixel cells at 600 dpi:
// 60 x 60 cells are 2400 pixels a side) shows every cell where it lies:
// bands of ten cells in three colours, so that a tile showing the cells of
// another tile row or column shows the wrong colours.
TEST_F(PrintTest, APageOfSeveralTilesEachWayShowsEveryCellWhereItLies) {
    constexpr int kSide = 60;
    const int16_t slot = Halves(kSide, kSide, 15);
    CellRecords.push_back(CellRecord{3, 3, 3, 3, 0});
    auto penOf = [](int x, int y) { return int16_t(1 + ((x - 1) / 10 + 2 * ((y - 1) / 10)) % 3); };
    for (int y = 1; y <= kSide; ++y)
        for (int x = 1; x <= kSide; ++x) CellGrid(x, y) = penOf(x, y);
    ObjectOfWindow(slot)->ClassGetData();
    printer_.UsePageImages(600);
    printer_.SetPaperSize(11);
    PrintMrg = 1;
    ASSERT_EQ(Print(slot, 1, 1, 6 * 128), 0);
    ASSERT_EQ(printer_.PageImages().size(), 1u);
    const QImage img = printer_.PageImages()[0].convertToFormat(QImage::Format_RGB32);
    if (const char* d = getenv("TM_PRINT_SHOTS")) img.save(QString(d) + "/print-tiles.png");
    const QRgb colours[4] = {0, qRgb(0xE0, 0, 0), qRgb(0, 0, 0xE0), qRgb(0, 0xA0, 0)};
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 60 && std::abs(qGreen(a) - qGreen(b)) <= 60 &&
               std::abs(qBlue(a) - qBlue(b)) <= 60;
    };
    // The chart: the rows and columns of the page in which most pixels show
    // a pen's colour (the title's letters are far fewer).
    std::vector<int> inRow(size_t(img.height())), inColumn(size_t(img.width()));
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (near(line[x], colours[1]) || near(line[x], colours[2]) || near(line[x], colours[3])) {
                ++inRow[size_t(y)];
                ++inColumn[size_t(x)];
            }
    }
    auto span = [](const std::vector<int>& counts, int least) {
        int first = -1, last = -1;
        for (int i = 0; i < int(counts.size()); ++i)
            if (counts[size_t(i)] >= least) {
                if (first < 0) first = i;
                last = i;
            }
        return std::pair{first, last};
    };
    const auto [left, right] = span(inColumn, 1200);
    const auto [top, bottom] = span(inRow, 1200);
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    const QRect chart(QPoint(left, top), QPoint(right, bottom));
    ASSERT_GT(chart.width(), 2000);
    ASSERT_GT(chart.height(), 2000);
    const double cw = chart.width() / double(kSide), ch = chart.height() / double(kSide);
    EXPECT_NEAR(cw, 40.0, 1.0);
    EXPECT_NEAR(ch, 40.0, 1.0);
    int wrong = 0;
    for (int y = 1; y <= kSide; ++y)
        for (int x = 1; x <= kSide; ++x) {
            const QRect middle(chart.left() + int((x - 0.5) * cw) - 5, chart.top() + int((y - 0.5) * ch) - 5, 11, 11);
            if (ShareOf(img, middle, colours[penOf(x, y)], 60) < 0.8) {
                if (++wrong <= 5) ADD_FAILURE() << "cell " << x << ", " << y << " does not show pen " << penOf(x, y);
            }
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(PrintTest, ABadPatternEndsTheJobWithoutAFile) {
    const int16_t slot = Halves(10, 10);
    printer_.Select(kPdfPrinterName);
    const std::string target = dir_.file("chart.pdf");
    WriteFile(target, "old chart");
    printer_.SetOutputFile(target);
    ObjectOfWindow(slot)->FabricY = 0;
    EXPECT_EQ(Print(slot, 1, 1, kPrintOptCover), -1);
    EXPECT_EQ(ReadFile(target), "old chart");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FileWorkName(target))));
    EXPECT_FALSE(printer_.JobRunning());
}

// A PDF file that passes the largest size the printing writes (here set to
// 40 KB; 1.5 GiB in the program, below the 2 GiB past which the toolkit's
// writer would name its objects' places wrongly) stops the job at the next
// page: the file the user had stays as it was, no work file is left, and
// the job says why, naming the size. The same job within the size writes a
// file that qpdf takes.
TEST_F(PrintTest, APdfFilePastTheLargestSizeStopsTheJobAndLeavesTheOldFile) {
    const int64_t kept = PdfPrinterBytesMax;
    const int16_t slot = Halves(60, 40);
    printer_.Select(kPdfPrinterName);
    const std::string target = dir_.file("chart.pdf");
    WriteFile(target, "old chart");
    printer_.SetOutputFile(target);
    PrintPal = 2;
    PdfPrinterBytesMax = 40 << 10;
    EXPECT_EQ(Print(slot, 4, 4, kPrintOptKey | kPrintOptCover), -1);
    PdfPrinterBytesMax = kept;
    EXPECT_TRUE(printer_.PdfLimitPassed());
    // The notice names the file and the size it stopped at.
    EXPECT_NE(PrintJobFailure.find(LangText(TextId(0x2C13), Quoted(target, true))), std::string::npos)
        << PrintJobFailure;
    EXPECT_NE(PrintJobFailure.find(LangText(0x3A44, "40 KB")), std::string::npos) << PrintJobFailure;
    EXPECT_EQ(ReadFile(target), "old chart");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FileWorkName(target))));
    EXPECT_EQ(QDir(QString::fromStdString(dir_.path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_FALSE(printer_.JobRunning());
    // Within the size.
    ASSERT_EQ(Print(slot, 4, 4, kPrintOptKey | kPrintOptCover), 0);
    EXPECT_FALSE(printer_.PdfLimitPassed());
    EXPECT_TRUE(PrintJobFailure.empty()) << PrintJobFailure;
    EXPECT_GT(QFileInfo(QString::fromStdString(target)).size(), 40 << 10);
    if (PrnHave("qpdf")) {
        std::string out;
        EXPECT_EQ(PrnRun("qpdf", {"--check", QString::fromStdString(target)}, &out), 0) << out;
    }
}

// An error on the second chart page (the drawing runs out of memory there)
// ends the job: on a printer the document is ended, so the cover and the
// first chart page, and the second as far as it was drawn, come out; the PDF
// printer leaves the file the user had under that name as it was. The
// display settings are the user's again and no job is left running. The
// knitting cards printed alone end their job the same way.
TEST_F(PrintTest, AnErrorInTheJobEndsTheDocumentWithThePagesPrintedSoFar) {
    struct Case {
        const char* name;
        bool pdf;
        size_t pages;   // page pictures left
    };
    const Case cases[] = {{"printer", false, 3}, {"PDF printer", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectTableReset();
        WindowTableReset();
        const int16_t slot = Halves(20, 10);
        const std::string target = dir_.file("chart.pdf");
        if (c.pdf) {
            printer_.Select(kPdfPrinterName);
            WriteFile(target, "old chart");
            printer_.SetOutputFile(target);
        } else {
            printer_.UsePageImages(60);
        }
        CfgDispGrdC = 2;
        int tiles = 0;
        ViewLayerTrace = [&tiles](const char* layer) {
            // The tiles of the second page column start at its first cell.
            if (std::string(layer) != "DrawGrid") return;
            ++tiles;
            if (Render.OriginX > 0) RaiseError(ErrOutOfMemory, "out of memory");
        };
        EXPECT_EQ(Print(slot, 2, 1, kPrintOptCover | kPrintOptInfo), -1);
        ViewLayerTrace = nullptr;
        EXPECT_GE(tiles, 2);
        EXPECT_EQ(PrintJobLast.Page, 3);   // the second chart page (after the cover) was begun
        EXPECT_FALSE(printer_.JobRunning());
        EXPECT_EQ(CfgDispGrdC, 2);
        EXPECT_EQ(Render.ForPrint, 0);
        if (c.pdf) {
            EXPECT_EQ(ReadFile(target), "old chart");
            EXPECT_FALSE(QFile::exists(QString::fromStdString(FileWorkName(target))));
            printer_.UsePageImages(60);
            continue;
        }
        const auto& pages = printer_.PageImages();
        ASSERT_EQ(pages.size(), c.pages);
        // The first chart page is whole: red cells in its middle.
        const QImage& first = pages[1];
        EXPECT_GT(ShareOf(first, QRect(first.width() / 2 - 10, first.height() / 2 - 5, 20, 10), qRgb(0xE0, 0, 0), 60),
                  0.5);
    }

    // Knitting cards alone: a cell of no pen in the top row stops the last
    // card row; the cards before it come out.
    Halves(41, 200);
    PenCount = 1;
    CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{}, CellRecord{5, 5, 5, 5, 0}};
    CellGrid(1, 1) = 3;
    ObjectOfWindow(CurrentWindow)->ClassGetData();
    printer_.UsePageImages(60);
    const int32_t rows = static_cast<int32_t>(CardMeasure(printer_, 7));
    ASSERT_GT(rows, 0);
    const int32_t down = 200 / rows + (200 % rows > 0 ? 1 : 0);
    ASSERT_GE(down, 2);
    EXPECT_EQ(InfoCardRender(printer_, *ObjectOfWindow(CurrentWindow), CurrentWindow, false), -1);
    EXPECT_FALSE(printer_.JobRunning());
    // Both cards of every card row below the top one, and the page begun
    // for the top row's first card.
    EXPECT_EQ(static_cast<int32_t>(printer_.PageImages().size()), 2 * (down - 1) + 1);
}

// --- The PDF printer, read back by other programs -------------------------------

TEST_F(PrintTest, ThePdfPrinterWritesPagesThatOtherReadersAccept) {
    if (!PrnHave("qpdf") || !PrnHave("pdfinfo") || !PrnHave("pdftotext") || !PrnHave("pdftoppm"))
        GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    const int16_t slot = Halves(30, 20);
    PatNotes = "Stitch with two strands. See www.example.com for more.";
    ObjectOfWindow(slot)->ClassGetData();
    printer_.Select(kPdfPrinterName);
    const std::string target = dir_.file("Rose garden.pdf");
    printer_.SetOutputFile(target);
    PrintPal = 2;
    ASSERT_EQ(Print(slot, 2, 1, kPrintOptKey | kPrintOptInfo | kPrintOptCover), 0);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(target)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FileWorkName(target))));
    std::string out;
    EXPECT_EQ(PrnRun("qpdf", {"--check", QString::fromStdString(target)}, &out), 0) << out;
    ASSERT_EQ(PrnRun("pdfinfo", {QString::fromStdString(target)}, &out), 0) << out;
    // Cover, two chart pages, key and information page.
    EXPECT_NE(out.find("Pages:           5"), std::string::npos) << out;
    // The document carries the pattern's title.
    EXPECT_NE(out.find("Title:           Rose garden\n"), std::string::npos) << out;
    ASSERT_EQ(PrnRun("pdftotext", {"-layout", QString::fromStdString(target), "-"}, &out), 0);
    for (const char* t : {"Page 1", "Page 2", "Page 3", "Page 4", "Rose", "Smith", "DMC 321", "820", "not used",
                          "30 x 20 stitches", "www.example.com"})
        EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
    EXPECT_NE(out.find("\xC2\xA9 2026 Ann Smith"), std::string::npos) << out;   // the copyright line
    // The second chart page rendered: blue cells (the right half) in its middle.
    const std::string png = dir_.file("page");
    ASSERT_EQ(PrnRun("pdftoppm", {"-f", "3", "-l", "3", "-r", "50", "-png", QString::fromStdString(target),
                                  QString::fromStdString(png)}, &out), 0) << out;
    QImage page(QString::fromStdString(png + "-3.png"));
    if (page.isNull()) page = QImage(QString::fromStdString(png + "-03.png"));
    ASSERT_FALSE(page.isNull());
    page = page.convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(ShareOf(page, QRect(page.width() / 2 - 10, page.height() / 2 - 10, 20, 20), qRgb(0, 0, 0xE0), 60), 0.5);
}

// --- Knitting cards --------------------------------------------------------------

TEST_F(PrintTest, KnittingCardsAreCountedAndPrintedBottomStripFirst) {
    Halves(41, 30);
    PenCount = 1;
    CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{}};
    ObjectOfWindow(CurrentWindow)->ClassGetData();
    ObjectOfWindow(CurrentWindow)->ClassSetData(0, 0);
    // 41 stitches: two cards across; all rows of a page per card with two colours.
    const int32_t rows = static_cast<int32_t>(CardMeasure(printer_, 7));
    ASSERT_GT(rows, 0);
    const int32_t down = 30 / rows + (30 % rows > 0 ? 1 : 0);
    EXPECT_EQ(PrintPagesCount(printer_), 2 * down);
    EXPECT_NE(PrintPagesText(printer_).find(std::to_string(2 * down)), std::string::npos);
    // A4 is wide enough for portrait cards.
    EXPECT_EQ(CardMeasure(printer_, 8), 1.0f);
    EXPECT_NEAR(CardMeasure(printer_, 0), 3.75f * 56.692913f, 0.01f);
    EXPECT_EQ(InfoCardRender(printer_, *ObjectOfWindow(CurrentWindow), CurrentWindow, false), 0);
    EXPECT_EQ(static_cast<int32_t>(printer_.PageImages().size()), 2 * down);
    if (const char* d = getenv("TM_PRINT_SHOTS")) printer_.PageImages()[0].save(QString(d) + "/print-card.png");
    // Cards after the chart: one job.
    EXPECT_EQ(Print(CurrentWindow, 1, 1, kPrintOptCards), 0);
    EXPECT_EQ(static_cast<int32_t>(printer_.PageImages().size()), 1 + 2 * down);
    // With mirror printing no cards follow.
    EXPECT_EQ(Print(CurrentWindow, 1, 1, kPrintOptCards | kPrintOptMirror), 0);
    EXPECT_EQ(printer_.PageImages().size(), 1u);
}

// --- Margins and the page map ---------------------------------------------------

TEST(PrintMargins, RulesFromTheMarginsFile) {
    tmtest::TempDir dir;
    const std::string file = dir.file("Margins.txt");
    WriteFile(file, "; comment\r\n   ; indented comment\r\n\r\nno comma here\nHP*,2\r\nCANON ,1\nWIDE*,9\n");
    const std::vector<MarginRule> rules = MarginsFileLoad(file);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].Pattern, "HP*");
    EXPECT_EQ(rules[2].Minimum, 6);   // clamped
    bool found = false;
    EXPECT_EQ(MarginMinimum(rules, "hp LaserJet", found), 2);
    EXPECT_TRUE(found);
    EXPECT_EQ(MarginMinimum(rules, "Canon", found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(MarginMinimum(rules, "canon ", found), 1);
    EXPECT_TRUE(found);
    EXPECT_TRUE(MarginsFileLoad(dir.file("none.txt")).empty());
    // The shipped table knows the PDF printer.
    const std::vector<MarginRule> shipped = MarginsFileLoad(std::string(TM_SOURCE_DIR) + "/resources/Tables/Margins.txt");
    EXPECT_EQ(MarginMinimum(shipped, kPdfPrinterName, found), 0);
    EXPECT_TRUE(found);
}

TEST(PrintPaper, TheCodesAgreeWithThePdfSheetsPaperTable) {
    PrinterObject p;
    const std::pair<int16_t, int16_t> same[] = {{9, 0}, {8, 1}, {1, 2}, {5, 3}};   // A4, A3, Letter, Legal
    for (const auto& [code, sheet] : same) {
        p.SetPaperSize(code);
        const PdfPaperRow row = PdfPaperOf(sheet);
        EXPECT_NEAR(p.Width(), row.WidthCm * kPdfTwipsPerCm, 15.0f) << code;
        EXPECT_NEAR(p.Height(), row.HeightCm * kPdfTwipsPerCm, 15.0f) << code;
    }
    EXPECT_EQ(PaperSizeText(9), "A4 (21 x 29.7 cm)");
    EXPECT_EQ(p.PaperCodesAccepted().size(), 13u);
    EXPECT_EQ(tmtest::ErrorOf([&] { p.SetPaperSize(14); }), ErrInvalidArgument);
}

TEST(PrintPageMap, LabelsPagesAndScale) {
    LangLoad();
    PageMapInput in;
    in.Width = 101;
    in.Height = 60;
    in.Across = 2;
    in.MaxAcross = 99;
    in.MaxDown = 60;
    PageMapResult r = PageMapCompute(in);
    EXPECT_NE(r.PerPageW.find("50"), std::string::npos) << r.PerPageW;
    EXPECT_EQ(r.Across, 2);
    // A fixed scale adds pages across first, then down, until the chart fits.
    in.Width = 400;
    in.Height = 300;
    in.Scale = 6;   // 100 %: 400 / 14 = 28.6 in wide
    in.Across = in.Down = 1;
    r = PageMapCompute(in);
    const float usableW = r.UsableW, usableH = r.UsableH;
    EXPECT_GE(r.Across * usableW, 400 * 1440.0f / 14);
    EXPECT_LT((r.Across - 1) * usableW, 400 * 1440.0f / 14);
    EXPECT_GE(r.Down * usableH, 300 * 1440.0f / 14);
    // Mirror printing: the percentage of the real size, never above 100.
    in = PageMapInput{};
    in.Width = in.Height = 10;
    in.Mirror = true;
    EXPECT_EQ(PageMapCompute(in).MirrorPct, 100);
    in.Width = in.Height = 1000;
    EXPECT_LT(PageMapCompute(in).MirrorPct, 100);
    // Rulers take 320 twips of both sides; a key column its width plus 720.
    in = PageMapInput{};
    const PageMapResult plain = PageMapCompute(in);
    in.Rulers = true;
    in.KeyText = 1000;
    const PageMapResult less = PageMapCompute(in);
    EXPECT_FLOAT_EQ(plain.UsableW - less.UsableW, 320 + 1720);
    EXPECT_FLOAT_EQ(plain.UsableH - less.UsableH, 320);
    // Unchosen pages are hatched grey in the map.
    in = PageMapInput{};
    in.Across = 2;
    in.Width = 40;
    const PageMapResult two = PageMapCompute(in);
    const QImage map = PageMapDraw(QImage(), two, ",0002,", false, 15);
    const int sheetW = int(two.W / 15);
    EXPECT_GT(ShareOf(map, QRect(3, 3, sheetW / 4, 20), qRgb(128, 128, 128), 10), 0.1);
    EXPECT_EQ(ShareOf(map, QRect(sheetW + 3, 3, sheetW / 4, 20), qRgb(128, 128, 128), 10), 0.0);
}

TEST_F(PrintTest, TheDialogFillsItsListsAndHandsOverTheRequest) {
    const int16_t slot = Halves(30, 20);
    PrinterList.assign(1, PrinterEntry{});
    PrinterList.push_back(PrinterEntry{kPdfPrinterName, -1});
    PrintDev.clear();
    PrintPap = "A4 (21 x 29.7 cm)";
    UI_Print form(slot);
    EXPECT_EQ(PrintDev, kPdfPrinterName);
    EXPECT_EQ(form.Dev->count(), 1);
    EXPECT_EQ(form.Qua->count(), 13);
    EXPECT_EQ(form.Qua->currentText().trimmed().toStdString(), "A4 (21 x 29.7 cm)");
    EXPECT_EQ(form.Mrg->count(), 7);
    EXPECT_EQ(form.Scl->count(), 16);
    EXPECT_EQ(form.Pgh->count(), 30);
    EXPECT_EQ(form.Pgv->count(), 20);
    EXPECT_TRUE(form.Scl->itemText(0).contains("%"));
    // Two pages across, the second row mode needs two rows: 2 x 2.
    form.Pgh->setCurrentIndex(1);
    form.Pgv->setCurrentIndex(1);
    EXPECT_EQ(form.Opm[0]->count(), 4);
    form.Opm[0]->setCurrentIndex(2);   // one row of pages
    form.Opm[2]->setCurrentIndex(1);   // the second row
    EXPECT_EQ(PrintPageList, ",0003,0004,");
    form.Opm[0]->setCurrentIndex(3);   // one column
    form.Opm[2]->setCurrentIndex(1);
    EXPECT_EQ(PrintPageList, ",0002,0004,");
    // A click on the map chooses the page under the mouse in page mode.
    form.Opm[0]->setCurrentIndex(1);
    form.MapMouseDown(form.Map->width() * 0.75f, form.Map->height() * 0.75f);
    EXPECT_EQ(PrintPageList, ",0004,");
    // Mirror printing puts the scale and pages back to one page.
    form.Opt[6]->setChecked(true);
    form.OptClick(6);
    EXPECT_EQ(form.Pgh->currentIndex(), 0);
    EXPECT_EQ(form.Scl->currentIndex(), 0);
    EXPECT_FALSE(form.Scl->itemText(0).contains("%"));
    form.Opt[6]->setChecked(false);
    form.OptClick(6);
    // Options into the option word; a fixed scale clears mirror printing.
    form.Opt[1]->setChecked(true);
    form.Opt[11]->setChecked(true);
    form.Scl->setCurrentIndex(15);
    EXPECT_EQ(PrintScl, 15);
    EXPECT_EQ(form.OptionWord(), kPrintOptKey | kPrintOptCharms | 0x780);
    form.CloseWith(1);
    EXPECT_EQ(DialogKind, -1);
    EXPECT_EQ(DialogValues[2], kPrintOptKey | kPrintOptCharms | 0x780);
    EXPECT_GE(DialogValues[0], 1);
    PrintScl = 0;
}

// File > Print in the built editor under a real X server: the dialog offers
// the PDF printer, the map follows two pages across, Print asks for the
// file, and the file is a sound PDF of the chart pages and the key page.
TEST_F(PrintTest, FilePrintUnderXWritesThePdfChosenInTheDialog) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    if (!PrnHave("qpdf") || !PrnHave("pdfinfo") || !PrnHave("pdftoppm")) GTEST_SKIP() << "no qpdf or poppler-utils";
    const int16_t slot = Halves(30, 20);
    const std::string path = dir_.file("work/Rose garden.kxpat");
    QDir().mkpath(QString::fromStdString(dir_.file("work")));
    QDir().mkpath(QString::fromStdString(dir_.file("temp")));
    const std::string keptTemp = FolderTemp;
    FolderTemp = dir_.file("temp");
    QDir().mkpath(QString::fromStdString(dir_.file("out")));
    SavePath = path;
    const bool saved = PatternSaveAs(slot, false, true);
    FolderTemp = keptTemp;
    ASSERT_TRUE(saved) << SaveFailReason;
    const std::string pdf = dir_.file("out/chart.pdf");
    const std::string shots = (build + QStringLiteral("/shots")).toStdString();
    std::string out;
    const ProcessResult r =
        ProcessRun("python3", {std::string(TM_TEST_TOOLS) + "/xvfb_print.py", program.toStdString(), path, pdf, shots},
                   {}, 300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    ASSERT_EQ(r.exitCode, 0) << out;
    std::string log;
    EXPECT_EQ(PrnRun("qpdf", {"--check", QString::fromStdString(pdf)}, &log), 0) << log;
    ASSERT_EQ(PrnRun("pdfinfo", {QString::fromStdString(pdf)}, &log), 0) << log;
    // Two chart pages and the key page.
    EXPECT_NE(log.find("Pages:           3"), std::string::npos) << log;
    // The first page, for a person to look at.
    EXPECT_EQ(PrnRun("pdftoppm", {"-f", "1", "-l", "3", "-r", "40", "-png", QString::fromStdString(pdf),
                                  QString::fromStdString(shots + "/xvfb-print-page")}, &log), 0) << log;
}

// A 500 x 500 pattern with a placed charm, printed at a fixed scale to the
// PDF printer: the pages across and down that the page map chose, a cover,
// the key page, the charm page and the information page; qpdf accepts it.
TEST_F(PrintTest, ALargePatternWithCharmsPrintsThePagesThePageMapPredicted) {
    if (!PrnHave("qpdf") || !PrnHave("pdfinfo") || !PrnHave("pdftotext")) GTEST_SKIP() << "no qpdf or poppler-utils";
    // The charm: a 4 x 4 piece of pen 1.
    const int16_t slot = Halves(4, 4);
    const int16_t charm = ObjectCreate(slot, "Heart", -1, 0, 0, 4, 4, 1, 0);
    ObjectTable[charm].FloatKind = 1;
    ObjectTable[charm].Texts = {"Shop", "AS", "BY"};
    // The pattern.
    PatWidth = 500;
    PatHeight = 500;
    PatternReset(true);
    PenCount = 3;
    Pen(1, 0x0000E0, "321");
    Pen(2, 0xE00000, "820");
    Pen(3, 0x00A000, "701");
    CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}};
    for (int y = 1; y <= 500; ++y)
        for (int x = 1; x <= 500; ++x) CellGrid(x, y) = int16_t(1 + ((x / 7 + y / 5) & 1));
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[slot].ObjIndex = doc;
    ObjectTable[doc].SizeW = 500;
    ObjectTable[doc].SizeH = 500;
    c_Object& o = *ObjectOfWindow(slot);
    o.CharmPlacements = {CharmPlace{}, CharmPlace{charm, 10, 10, 4, 4, 0}, CharmPlace{charm, 300, 200, 4, 4, 0}};
    o.CharmPlaceCount = 2;
    // The page map at 100 %: 500 stitches on 14 count need several pages.
    printer_.Select(kPdfPrinterName);
    PageMapInput in;
    in.Width = in.Height = 500;
    in.PaperW = printer_.Width();
    in.PaperH = printer_.Height();
    in.Scale = 6;
    in.MaxAcross = in.MaxDown = 99;
    const PageMapResult map = PageMapCompute(in);
    ASSERT_GT(map.Across * map.Down, 4);
    const std::string target = dir_.file("large.pdf");
    printer_.SetOutputFile(target);
    PrintPageList = PrintPageListOf(1, map.Across * map.Down);
    const int32_t options = kPrintOptKey | kPrintOptInfo | kPrintOptCover | kPrintOptCharms | kPrintOptAllCharms |
                            6 * 128;
    ASSERT_EQ(ChartPagesRenderOf(printer_, o, slot, int16_t(map.Across), int16_t(map.Down), options, QImage()), 0);
    if (const char* d = getenv("TM_PRINT_SHOTS")) QFile::copy(QString::fromStdString(target), QString(d) + "/large.pdf");
    std::string out;
    EXPECT_EQ(PrnRun("qpdf", {"--check", QString::fromStdString(target)}, &out), 0) << out;
    ASSERT_EQ(PrnRun("pdfinfo", {QString::fromStdString(target)}, &out), 0) << out;
    const int expected = map.Across * map.Down + 4;   // cover, key, charms, information
    EXPECT_NE(out.find("Pages:           " + std::to_string(expected)), std::string::npos) << expected << "\n" << out;
    ASSERT_EQ(PrnRun("pdftotext", {QString::fromStdString(target), "-"}, &out), 0);
    EXPECT_NE(out.find("Heart"), std::string::npos) << out.substr(0, 2000);
    EXPECT_NE(out.find("2x"), std::string::npos);
}

// The printed charm pages and the PDF sheet's charm list follow one rule:
// the first charm style of the print dialog and the sheet without "List all
// buttons and charms" list the charms that carry a description (the third
// text after the name, a charm library's maker); the second style and the
// sheet with it list everything placed, a library motif too. A daisy charm
// placed twice and a star motif placed once.
TEST_F(PrintTest, ThePrintedCharmPagesAndThePdfSheetsCharmListFollowOneRule) {
    if (!PrnHave("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    const int16_t slot = Halves(30, 20);
    const int16_t daisy = ObjectCreate(slot, "Daisy", -1, 0, 0, 4, 4, 1, 0);
    ObjectTable[daisy].FloatKind = 1;
    ObjectTable[daisy].Texts = {"F-07", "", "Charm maker"};
    const int16_t star = ObjectCreate(slot, "Star", -1, 0, 0, 4, 4, 0, 0);
    ObjectTable[star].Texts = {"", "", ""};
    c_Object& o = *ObjectOfWindow(slot);
    o.CharmPlacements = {CharmPlace{}, CharmPlace{daisy, 2, 2, 4, 4, 0}, CharmPlace{star, 10, 5, 4, 4, 0},
                         CharmPlace{daisy, 20, 12, 4, 4, 0}};
    o.CharmPlaceCount = 3;
    // The names on the charm pages: the lines of the last printed pages
    // (the printed pages) or of the sheet's charm page.
    auto listed = [&](const std::string& text) {
        std::set<std::string> names;
        for (const char* name : {"Daisy", "Star"})
            if (text.find(std::string(" - ") + name) != std::string::npos || text.find(std::string("\n") + name) != std::string::npos)
                names.insert(name);
        return names;
    };
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all" : "described");
        // Printed: cover, chart, charm pages; the charm page is the last.
        const std::string printed = dir_.file(std::string("print-") + (all ? "all" : "described") + ".pdf");
        printer_.Select(kPdfPrinterName);
        printer_.SetOutputFile(printed);
        ASSERT_EQ(Print(slot, 1, 1, kPrintOptCharms | (all ? kPrintOptAllCharms : 0)), 0);
        std::string printedText;
        ASSERT_EQ(PrnRun("pdftotext", {"-f", "2", QString::fromStdString(printed), "-"}, &printedText), 0);
        // The sheet: first page, charm page, chart page.
        std::string sheet = dir_.file(std::string("sheet-") + (all ? "all" : "described") + ".pdf");
        const PdfSheetResult r = PdfSheetWrite(o, "", 0, 0, all ? kPdfOptAllCharms : 0, sheet);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.CharmCount, all ? 2 : 1);
        std::string sheetText;
        ASSERT_EQ(PrnRun("pdftotext", {"-f", "2", "-l", "2", QString::fromStdString(sheet), "-"}, &sheetText), 0);
        const std::set<std::string> want = all ? std::set<std::string>{"Daisy", "Star"} : std::set<std::string>{"Daisy"};
        EXPECT_EQ(listed(printedText), want) << printedText;
        EXPECT_EQ(listed(sheetText), want) << sheetText;
        // Both count the daisy's two placements.
        EXPECT_NE(printedText.find("2x"), std::string::npos) << printedText;
        EXPECT_NE(sheetText.find("2x"), std::string::npos) << sheetText;
    }
}

// While a chart prints, the program goes on handling its events (a timer of
// the window keeps firing) and the progress window names the page and how
// much of it is drawn.
TEST_F(PrintTest, PrintingKeepsTheProgramAnsweringAndSaysHowFarItIs) {
    const int16_t slot = Halves(80, 40);
    FloatMsgShow(1, "start", -1, 0);
    if (!FloatMsgForm()) GTEST_SKIP() << "no screen for the progress window";
    FloatMsgShow(0, std::string());
    bool running = false;
    std::set<std::string> seen;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (running && FloatMsgForm()) seen.insert(FloatMsgForm()->Msg->text().toStdString());
    });
    timer.start();
    running = true;
    ASSERT_EQ(Print(slot, 2, 1, 0), 0);
    running = false;
    timer.stop();
    EXPECT_EQ(printer_.PageImages().size(), 2u);
    for (const char* page : {"Page 1", "Page 2"}) {
        bool found = false;
        for (const std::string& text : seen)
            found = found || (text.rfind("Printing the chart...", 0) == 0 && text.find(page) != std::string::npos &&
                              text.find('%') != std::string::npos);
        EXPECT_TRUE(found) << page;
    }
    EXPECT_EQ(FloatMsgForm(), nullptr);   // closed at the end of the job
}

// The key pages break only between rows, and never after the last row: 27
// one-thread rows of 450 twips fill the first page of A4 with 1-inch margins
// to below its bottom limit, so a 28th pen starts the second page.
TEST_F(PrintTest, KeyPagesBreakBetweenRowsAndNeverAfterTheLast) {
    for (const int pens : {27, 28}) {
        SCOPED_TRACE(pens);
        ObjectTableReset();
        WindowTableReset();
        const int16_t slot = Halves(10, 10);
        PenCount = int16_t(pens);
        for (int p = 4; p <= pens; ++p) Pen(int16_t(p), 0x008080, std::to_string(900 + p));
        ObjectOfWindow(slot)->ClassGetData();
        ASSERT_EQ(ObjectOfWindow(slot)->PenCount, pens);
        PrintPal = 0;
        ASSERT_EQ(Print(slot, 1, 1, kPrintOptKey), 0);
        EXPECT_EQ(printer_.PageImages().size(), pens == 27 ? 2u : 3u);
    }
}

// Long notes continue on new pages, each with the frame and the label again.
TEST_F(PrintTest, LongNotesContinueOnNewPagesWithTheirLabel) {
    const int16_t slot = Halves(10, 10);
    std::string notes;
    for (int i = 0; i < 70; ++i) notes += "Paragraph " + std::to_string(i) + " of the notes.\r\n";
    PatNotes = notes;
    ObjectOfWindow(slot)->ClassGetData();
    ASSERT_EQ(Print(slot, 1, 1, kPrintOptInfo), 0);
    const auto& pages = printer_.PageImages();
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(PrintJobLast.Page, int16_t(pages.size()));
    // The continuation page: the label in bold at the margin below the header.
    const float tx = printer_.TwipsPerPixelX();
    const int m = int(PrintJobLast.Margin / tx), top = int((PrintJobLast.Margin + 763) / tx);
    EXPECT_GT(InkOf(pages[2], QRect(m, top, 40, 14)), 20);
    // Nothing printed below the bottom limit but the footer.
    const int limit = int((pages[1].height() * tx - PrintJobLast.Margin - 200) / tx);
    EXPECT_EQ(InkOf(pages[1], QRect(m + 100, limit + 18, 300, int(PrintJobLast.Margin / tx) - 20)), 0);
}

TEST(PrintMargins, TheFirstMatchingRuleWins) {
    const std::vector<MarginRule> rules{{"HP*", 2}, {"HP LASER*", 4}};
    bool found = false;
    EXPECT_EQ(MarginMinimum(rules, "HP LaserJet", found), 2);
    EXPECT_EQ(MarginMinimum({{"HP LASER*", 4}, {"HP*", 2}}, "hp laserjet", found), 4);
}

// Rulers: grid-line numbers every ten cells, counted from the pattern's first
// cell, the first left-aligned at the chart's edge; none at the fives.
TEST_F(PrintTest, RulerNumbersStandAtEveryTenthGridLine) {
    const int16_t slot = Halves(30, 20);
    PrintRul = -1;
    PrintPageList = ",0002,";
    ASSERT_EQ(ChartPagesRenderOf(printer_, *ObjectOfWindow(slot), slot, 3, 1, 0, QImage()), 0);
    ASSERT_EQ(printer_.PageImages().size(), 1u);
    const QImage& img = printer_.PageImages()[0];
    const PrintJobState& job = PrintJobLast;
    ASSERT_EQ(job.C0, 10);
    const float tx = printer_.TwipsPerPixelX();
    const double cell = job.CellTw[0] / TwipsPerPixelX;   // printer pixels
    const int x0 = int((job.Margin + job.Ruler) / tx) + job.OffX;
    const int bandTop = int((job.Margin + 480) / tx) + job.OffY;
    const int band = int(job.Ruler / tx);
    auto inkAtLine = [&](int line) {
        const int x = x0 + int(line * cell);
        return InkOf(img, QRect(x - 6, bandTop, 13, band));
    };
    // The page holds cells 10 to 19: "10" at its first line, "20" at its last.
    EXPECT_GT(inkAtLine(0), 5);
    EXPECT_GT(inkAtLine(10), 5);
    EXPECT_EQ(inkAtLine(5), 0);
    EXPECT_EQ(inkAtLine(3), 0);
    // Row numbers left of the chart: 0, 10 and 20, not 5.
    const int y0 = int((job.Margin + job.Ruler + 480) / tx) + job.OffY;
    const double cellY = job.CellTw[1] / TwipsPerPixelY;
    auto inkAtRow = [&](int line) {
        const int y = y0 + int(line * cellY);
        return InkOf(img, QRect(int(job.Margin / tx) + job.OffX, y - 5, band, 11));
    };
    EXPECT_GT(inkAtRow(10), 5);
    EXPECT_EQ(inkAtRow(5), 0);
}

TEST(PrintPageMap, SheetsLieForChartsWiderThanHigh) {
    PageMapInput in;
    in.Width = 200;
    in.Height = 100;
    PageMapResult r = PageMapCompute(in);
    EXPECT_TRUE(r.Landscape);
    EXPECT_GT(r.W, r.H);
    EXPECT_GT(r.PW, r.PH);   // the paper turned to match
    in.Width = 100;
    in.Height = 200;
    r = PageMapCompute(in);
    EXPECT_FALSE(r.Landscape);
    EXPECT_LT(r.W, r.H);
    // Two pages across of a 200 x 150 chart: 100 x 150 a page, upright.
    in.Width = 200;
    in.Height = 150;
    in.Across = 2;
    EXPECT_FALSE(PageMapCompute(in).Landscape);
}

// The margin list guards the printer: a rule's minimum replaces a smaller
// margin; a printer that no rule names warns below one inch.
TEST_F(PrintTest, TheMarginListKeepsToThePrintersRule) {
    const int16_t slot = Halves(30, 20);
    PrinterList.assign(1, PrinterEntry{});
    PrinterList.push_back(PrinterEntry{kPdfPrinterName, -1});
    PrintDev = kPdfPrinterName;
    UI_Print form(slot);
    form.MarginRules = {{"PDF*", 2}};
    form.Mrg->setCurrentIndex(0);
    EXPECT_EQ(form.Mrg->currentIndex(), 2);
    EXPECT_EQ(PrintMrg, 3);
    EXPECT_TRUE(form.MrgBox->isHidden());
    // No rule for the printer: a warning below one inch, none at one inch.
    form.MarginRules.clear();
    form.Mrg->setCurrentIndex(1);
    EXPECT_EQ(PrintMrg, 2);
    EXPECT_FALSE(form.MrgBox->isHidden());
    EXPECT_FALSE(form.Wrn->isHidden());
    EXPECT_EQ(form.Wrn->pixmap().size(), QSize(16, 16));   // the warning sign
    EXPECT_FALSE(form.Btn[1]->toolTip().isEmpty());
    form.Mrg->setCurrentIndex(6);
    EXPECT_TRUE(form.MrgBox->isHidden());
    EXPECT_TRUE(form.Wrn->isHidden());
    EXPECT_TRUE(form.Btn[1]->toolTip().isEmpty());
    form.CloseWith(0);
    EXPECT_EQ(DialogKind, 0);
}

// The cover with the page map: the page numbers over the pattern's picture,
// red for the chosen pages and pink for the others, and dotted red lines.
TEST_F(PrintTest, TheCoverShowsTheMapOfTheChosenPages) {
    const int16_t slot = Halves(60, 40);
    PrintCover = 0x20;
    PrintPageList = ",0001,0005,";
    ASSERT_EQ(ChartPagesRenderOf(printer_, *ObjectOfWindow(slot), slot, 3, 2, kPrintOptCover, QImage()), 0);
    const auto& pages = printer_.PageImages();
    ASSERT_EQ(pages.size(), 3u);   // the cover and chart pages 1 and 5
    if (const char* d = getenv("TM_PRINT_SHOTS")) pages[0].save(QString(d) + "/print-cover-map.png");
    // Somewhere on the cover: light red (pink) digits and full red ones.
    int pink = 0, red = 0;
    const QImage& c = pages[0];
    const QRect picture(c.width() / 2 - 150, c.height() / 2 - 100, 300, 200);
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x) {
            const QRgb p = c.pixel(x, y);
            if (qRed(p) > 230 && qGreen(p) > 100 && qGreen(p) < 160 && qBlue(p) > 100 && qBlue(p) < 160) ++pink;
            if (qRed(p) > 230 && qGreen(p) < 40 && qBlue(p) < 40) ++red;
        }
    EXPECT_GT(pink, 20);
    EXPECT_GT(red, 20);
    // Without the map option: no pink.
    PrintCover = 0;
    ASSERT_EQ(ChartPagesRenderOf(printer_, *ObjectOfWindow(slot), slot, 3, 2, kPrintOptCover, QImage()), 0);
    pink = 0;
    const QImage& plain = printer_.PageImages()[0];
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x) {
            const QRgb p = plain.pixel(x, y);
            if (qRed(p) > 230 && qGreen(p) > 100 && qGreen(p) < 160 && qBlue(p) > 100 && qBlue(p) < 160) ++pink;
        }
    EXPECT_EQ(pink, 0);
}
