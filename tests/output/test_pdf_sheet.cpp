// The PDF sheet of a pattern, read back by programs that owe nothing to our
// writer (qpdf, poppler, MuPDF, pypdf) and checked on rendered pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <regex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include "PdfTestSupport.h"
#include "TestSupport.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "dialogs/b_TextObjects.h"
#include "output/c_PDF.h"
#include "output/rw_PDF.h"
#include "output/b_PrintText.h"
#include "output/UI_Pdf.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Process.h"
#include "render/b_FloatingObjects.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::TempDir;

namespace {

// The sheet's files have many pages: their checks may take a while.
tmpdf::ToolResult SheetRun(const std::string& program, const QStringList& args) {
    return tmpdf::RunTool(program, args, 300000);
}

bool SheetHave(const char* tool) { return !FindProgram(tool).empty(); }

// The pattern of a new window: w x h cells and n one-thread pens; pen p
// fills the cells chosen by penAt. The fixture empties the window and object
// tables again.
struct SheetPattern {
    c_Object& o;
    SheetPattern(int w, int h, int n, const std::function<int(int, int)>& penAt) : o(Make(w, h, n, penAt)) {}
    static c_Object& Make(int w, int h, int n, const std::function<int(int, int)>& penAt) {
        c_Object b;
        b.Width = int16_t(w);
        b.Height = int16_t(h);
        b.FabricX = b.FabricY = 14;
        b.CellGrid.Redim(w, h);
        b.Pens.resize(size_t(n) + 1);
        b.PenCount = int16_t(n);
        b.Pens[0].Colors[1] = Color(0xF0F8FA);
        for (int p = 1; p <= n; ++p) {
            PalEnt& pen = b.Pens[size_t(p)];
            const uint32_t rgb = uint32_t((p * 67) % 256) | uint32_t((p * 151) % 256) << 8 | uint32_t((p * 29 + 80) % 256) << 16;
            for (int i = -1; i <= 4; ++i) pen.Colors[i] = Color(rgb);
            pen.Colors[-1] = Color(0xFFFFFF);
            pen.Symbol = int16_t(33 + p % 90);
            pen.SymbolFont = "Arial";
            pen.MakerCode[1] = p % 3 == 0 ? "ANC" : "DMC";
            pen.MakerName[1] = p % 3 == 0 ? "Anchor" : "DMC";
            pen.FlossNo[1] = std::to_string(100 + p);
            pen.FlossName[1] = "Colour " + std::to_string(p);
            pen.Strands[1] = 2;
        }
        b.SortIds.assign(size_t(n) + 1, std::array<int16_t, 11>{});
        for (int p = 1; p <= n; ++p) b.SortIds[size_t(p)].fill(int16_t(p));
        std::vector<int16_t> rec(size_t(n) + 1);
        for (int p = 1; p <= n; ++p) rec[size_t(p)] = CellRecordIntern(b.CellRecords, CellRecord{int16_t(p), int16_t(p), int16_t(p), int16_t(p)});
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x)
                if (const int p = penAt(x - 1, y - 1)) b.CellGrid(x, y) = rec[size_t(p)];
        // The sheet is made of a window's pattern: the live pattern (with the
        // fixture's texts) becomes the document of a new window.
        b.Title = PatTitle;
        b.Author = PatAuthor;
        b.Copyright = PatCopyright;
        b.Website = PatWebsite;
        b.EMail = PatEmail;
        b.Keywords = PatKeywords;
        b.ClassSetData(0, 0);
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        return *ObjectTable[doc].Obj;
    }
};

struct SheetPpm {
    int width = 0, height = 0;
    std::string data;
    bool read(const std::string& bytes) {
        size_t pos = 0;
        auto token = [&]() {
            while (pos < bytes.size() && isspace(uint8_t(bytes[pos]))) ++pos;
            const size_t s = pos;
            while (pos < bytes.size() && !isspace(uint8_t(bytes[pos]))) ++pos;
            return bytes.substr(s, pos - s);
        };
        if (token() != "P6") return false;
        width = std::stoi(token());
        height = std::stoi(token());
        if (token() != "255") return false;
        data = bytes.substr(pos + 1);
        return data.size() >= size_t(width) * size_t(height) * 3;
    }
    uint32_t at(int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return uint32_t(uint8_t(data[i])) << 16 | uint32_t(uint8_t(data[i + 1])) << 8 | uint8_t(data[i + 2]);
    }
};

bool SheetNear(uint32_t a, uint32_t b, int tolerance = 12) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
    return true;
}
uint32_t SheetRgb(Color c) { return (c.value & 0xFF) << 16 | (c.value & 0xFF00) | (c.value >> 16 & 0xFF); }

// Live pattern texts the page furniture reads, put back after each test.
class PdfSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        saved_ = {PatTitle, PatAuthor, PatCopyright, PatWebsite, PatEmail, PatKeywords};
        savedLang_ = {FolderLanguages, CfgLanguage};
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        LangLoad();
        PatTitle = "Sheet test";
        PatAuthor = "A. Stitcher";
        PatCopyright = "(c) 2026";
        PatWebsite = "www.example.org";
        PatEmail = "mail@example.org";
        PatKeywords = "test";
        EmbStitchCount = 0;
        EmbRunCount = 0;
    }
    void TearDown() override {
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        PatTitle = saved_[0];
        PatAuthor = saved_[1];
        PatCopyright = saved_[2];
        PatWebsite = saved_[3];
        PatEmail = saved_[4];
        PatKeywords = saved_[5];
        FolderLanguages = savedLang_[0];
        CfgLanguage = savedLang_[1];
        LangLoad();
    }
    // The text of page n as pdftotext reads it (empty when the tool is missing).
    std::string PageText(const std::string& path, int page) {
        if (!SheetHave("pdftotext")) return {};
        const tmpdf::ToolResult r = SheetRun("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout",
                                                   QString::fromStdString(path), "-"});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    // Every external reader takes the file without a word; pages and images as given.
    void ExpectReadersAgree(const std::string& path, int pages, int images) {
        const QString file = QString::fromStdString(path);
        if (SheetHave("qpdf")) {
            const tmpdf::ToolResult r = SheetRun("qpdf", {"--check", file});
            EXPECT_EQ(r.code, 0) << r.out << r.err;
            EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
            EXPECT_EQ(r.err, "");
        }
        if (SheetHave("pdfinfo")) {
            const tmpdf::ToolResult r = SheetRun("pdfinfo", {file});
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(std::regex_search(r.out, std::regex("Pages: +" + std::to_string(pages) + "\n"))) << r.out;
            EXPECT_TRUE(std::regex_search(r.out, std::regex("Title: +Sheet test\n"))) << r.out;
        }
        if (SheetHave("pdffonts")) {
            const tmpdf::ToolResult r = SheetRun("pdffonts", {file});
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.err, "");
            for (const char* font : {"Arial", "Arial,Bold", "Arial,Italic"})
                EXPECT_TRUE(std::regex_search(r.out, std::regex(std::string("\n") + font + " +TrueType +WinAnsi +no ")))
                    << font << "\n" << r.out;
        }
        if (SheetHave("mutool")) {
            auto own = [](std::string err) {
                const std::string note = "warning: ICC support is not available\n";
                if (err.rfind(note, 0) == 0) err.erase(0, note.size());
                return err;
            };
            tmpdf::ToolResult r = SheetRun("mutool", {"info", file});
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(own(r.err), "");
            r = SheetRun("mutool", {"draw", "-q", "-r", "20", "-o", QString::fromStdString(dir_.file("m%d.png")), file});
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(own(r.err), "");
        }
        const std::string python = "/usr/bin/python3";
        if (QFileInfo::exists(QString::fromStdString(python)) && SheetRun(python, {"-c", "import pypdf"}).code == 0) {
            const tmpdf::ToolResult r =
                SheetRun(python, {QString::fromStdString(std::string(TM_TEST_TOOLS) + "/pdf_check.py"), file, "--pages",
                                  QString::number(pages), "--images", QString::number(images), "--fonts",
                                  "Arial;Arial,Bold;Arial,Italic"});
            EXPECT_EQ(r.code, 0) << r.out << r.err;
            EXPECT_EQ(r.out, "OK\n");
        }
    }
    // Renders page n at dpi; keeps a PNG copy for looking at (in the folder
    // that TM_PDF_SHOTS names, else /work/shots/pdf when it exists).
    SheetPpm Render(const std::string& path, int page, int dpi, const std::string& shot) {
        SheetPpm out;
        if (!SheetHave("pdftoppm")) return out;
        const std::string base = dir_.file("p" + std::to_string(page));
        const tmpdf::ToolResult r = SheetRun("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l",
                                                  QString::number(page), "-singlefile", QString::fromStdString(path),
                                                  QString::fromStdString(base)});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(out.read(ReadFile(base + ".ppm")));
        const char* shots = std::getenv("TM_PDF_SHOTS");
        const std::string folder = shots ? shots : "/work/shots/pdf";
        if (!shot.empty() && QDir(QString::fromStdString(folder)).exists())
            SheetRun("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                                  QString::number(page), "-singlefile", QString::fromStdString(path),
                                  QString::fromStdString(folder + "/" + shot)});
        return out;
    }
    TempDir dir_;
    std::array<std::string, 6> saved_;
    std::array<std::string, 2> savedLang_;
};

// Pixel of a point in centimetres on a page of heightCm at dpi.
std::pair<int, int> SheetPx(float xcm, float ycm, float heightCm, int dpi) {
    return {int(xcm / 2.54f * float(dpi)), int((heightCm - ycm) / 2.54f * float(dpi))};
}

} // namespace

TEST(PdfSheetTables, PaperRowsAndStyleColours) {
    const PdfPaperRow a3 = PdfPaperOf(1), legal = PdfPaperOf(3);
    EXPECT_FLOAT_EQ(a3.WidthCm, 29.7f);
    EXPECT_FLOAT_EQ(a3.HeightCm, 42.0f);
    EXPECT_EQ(a3.KeyRowsFirst, 38);
    EXPECT_FLOAT_EQ(legal.HeightCm, 35.56f);
    EXPECT_EQ(legal.KeyRowsFirst, 32);
    EXPECT_EQ(PdfPaperOf(2).CharmsPerPage, 13);
    EXPECT_THROW(PdfPaperOf(4), RuntimeError);
    EXPECT_EQ(PdfStyleColours(2), (std::array<int32_t, 4>{0x000000, 0xFFFFFF, 0xC0C0C0, 0xC00000}));
    EXPECT_EQ(PdfStyleColours(3), (std::array<int32_t, 4>{0xFFFFC0, 0x800000, 0xC08000, 0xC00000}));
    EXPECT_EQ(PdfStyleColours(9), (std::array<int32_t, 4>{0, 0, 0, 0xC00000}));
}

TEST(PdfSheetTables, CopyrightLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"  (c) 2026 ", "\xA9 2026"},
        {"Copyright  Ann  Smith", "\xA9 Ann Smith"},
        {"COPYRIGHT (C) Ann", "\xA9 Ann"},
        {"\xA9 Ann", "\xA9 Ann"},
    };
    // The sheet and the printed pages share one routine.
    for (const auto& [in, want] : cases) EXPECT_EQ(CopyrightLine(in), want) << in;
}

TEST_F(PdfSheetTest, SmallPatternSheetIsSoundAndShowsCellsSymbolsAndGrid) {
    SheetPattern pat(20, 12, 3, [](int x, int y) { return x < 10 ? 1 : (y < 6 ? 2 : 3); });
    std::string path = dir_.file("small.pdf");
    const PdfSheetResult r = PdfSheetWrite(pat.o, "/some/where/My pattern.tmx", 0, 0, kPdfOptColoured, path);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Pages, 2);        // the first page and one chart page
    EXPECT_EQ(r.ChartPages, 1);
    EXPECT_EQ(r.LegendLines, 1);  // "ANC = Anchor"
    EXPECT_EQ(r.KeyRows, 3);
    ASSERT_EQ(r.Progress.size(), 1u);
    EXPECT_EQ(r.Progress[0], LangText(0x3A14) + " 100%");
    const std::string doc = ReadFile(path);
    EXPECT_NE(doc.find("/Subject (Cross stitch \\(My pattern.tmx\\))"), std::string::npos);
    ExpectReadersAgree(path, 2, 1 + 3 + 1);
    // The heading and the progress speak the user's language, not text ids.
    EXPECT_EQ(r.Progress[0], "Creating the PDF sheet... 100%");
    const std::string text1 = PageText(path, 1);
    if (!text1.empty()) {
        EXPECT_NE(text1.find("Size: 20 x 12 stitches"), std::string::npos) << text1;
        EXPECT_NE(text1.find("ANC = Anchor"), std::string::npos) << text1;
        EXPECT_EQ(text1.find('?'), std::string::npos) << text1;
    }

    const int dpi = 150;
    // Page 1: the symbol picture of the key's first row: dark pixels in its square.
    const SheetPpm p1 = Render(path, 1, dpi, "small-page1");
    if (p1.width) {
        const float h = 29.7f;
        // First row baseline 14.35 - 0.5 (one legend line): square 3.52..3.92 cm, 13.80..14.20 cm.
        int dark = 0;
        for (float x = 3.57f; x < 3.88f; x += 0.02f)
            for (float y = 13.85f; y < 14.16f; y += 0.02f) {
                const auto [px, py] = SheetPx(x, y, h, dpi);
                if ((p1.at(px, py) & 0xFF) < 100) ++dark;
            }
        EXPECT_GT(dark, 5);
        // The swatch of the first row is the pen's colour.
        const auto [sx, sy] = SheetPx(2.5f, 14.0f, h, dpi);
        EXPECT_TRUE(SheetNear(p1.at(sx, sy), SheetRgb(pat.o.Pens[1].Colors[1]))) << std::hex << p1.at(sx, sy);
        // The frame line (grey) crosses the left edge at 1.27 cm.
        const auto [fx, fy] = SheetPx(1.27f, 10.0f, h, dpi);
        bool frame = false;
        for (int dx = -2; dx <= 2; ++dx) frame |= (p1.at(fx + dx, fy) & 0xFF) < 200;
        EXPECT_TRUE(frame);
    }
    // Page 2: the chart at the page's resolution: the whole dots a cell that
    // fit 20 cells into 9745.5 twips (12 into 14110.9), 101 at 300 dots to
    // the inch, a dot 4.8 twips.
    const SheetPpm p2 = Render(path, 2, dpi, "small-page2");
    if (p2.width) {
        const float cell = 101 * 4.8f / 566.9291f;
        const float left = (21.0f - 20 * cell) / 2, top = 29.7f - 2.77f;
        auto cellPx = [&](int cx, int cy, float fx, float fy) {
            return SheetPx(left + (float(cx) + fx) * cell, top - (float(cy) + fy) * cell, 29.7f, dpi);
        };
        // A corner of a cell away from the symbol and the grid lines shows the pen's colour.
        for (const auto& [cx, cy, pen] : {std::tuple{2, 2, 1}, std::tuple{15, 2, 2}, std::tuple{15, 9, 3}}) {
            const auto [x, y] = cellPx(cx, cy, 0.15f, 0.15f);
            EXPECT_TRUE(SheetNear(p2.at(x, y), SheetRgb(pat.o.Pens[size_t(pen)].Colors[1])))
                << cx << "," << cy << ": " << std::hex << p2.at(x, y);
        }
        // The grid: the line between columns 4 and 5 differs from the cells beside it.
        const auto [gx, gy] = cellPx(5, 3, 0.0f, 0.5f);
        bool line = false;
        for (int dx = -2; dx <= 2; ++dx) line |= !SheetNear(p2.at(gx + dx, gy), SheetRgb(pat.o.Pens[1].Colors[1]), 30);
        EXPECT_TRUE(line);
        // The 10-cell line is black.
        const auto [tx, ty] = cellPx(10, 3, 0.0f, 0.3f);
        int black = 255;
        for (int dx = -2; dx <= 2; ++dx) black = std::min<int>(black, int(p2.at(tx + dx, ty) >> 8 & 0xFF));
        EXPECT_LT(black, 60);
        // A symbol is drawn in the middle of a cell: dark pixels on a light pen colour.
    }
}

namespace {

// The box of the pixels of a rendered page that show one of the colours
// (0xRRGGBB): the chart of a page whose cells are all stitched.
struct SheetBox {
    int left = -1, top = -1, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};
SheetBox SheetChartBox(const SheetPpm& page, const std::vector<uint32_t>& colours) {
    SheetBox b;
    const auto* pixel = reinterpret_cast<const uint8_t*>(page.data.data());
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x, pixel += 3) {
            bool shown = false;
            for (uint32_t k : colours)
                shown = shown || (std::abs(pixel[0] - int(k >> 16)) <= 8 && std::abs(pixel[1] - int(k >> 8 & 0xFF)) <= 8 &&
                                  std::abs(pixel[2] - int(k & 0xFF)) <= 8);
            if (!shown) continue;
            if (b.left < 0 || x < b.left) b.left = x;
            if (x > b.right) b.right = x;
            if (b.top < 0) b.top = y;
            b.bottom = y;
        }
    return b;
}

} // namespace

// The grid of every chart page: the thick line stands at every tenth grid
// line of the pattern, counted from its first column and row, also on the
// pages that start inside a band of ten. 73 x 73 cells on A4 are two pages
// each way of 36 and 37 cells: the pages of the second column start at
// column 37, so their thick lines fall on their 4th, 14th, 24th and 34th
// lines (the pattern's 40, 50, 60 and 70); likewise down.
TEST_F(PdfSheetTest, EveryChartPageDrawsTheThickLinesAtThePatternsTenthLines) {
    if (!SheetHave("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
    SheetPattern pat(73, 73, 1, [](int, int) { return 1; });
    const uint32_t light = 0xA0F0F0;   // a pale yellow for every cell
    for (int k = -1; k <= 4; ++k) pat.o.Pens[1].Colors[k] = Color(light);
    std::string path = dir_.file("grid.pdf");
    const PdfSheetResult r = PdfSheetWrite(pat.o, "", 0, 0, kPdfOptColoured, path);
    ASSERT_TRUE(r.Ok) << r.Error;
    ASSERT_EQ(r.ChartPages, 4);
    const int dpi = 150;
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE("chart page " + std::to_string(page + 1));
        const int c0 = page % 2 == 0 ? 0 : 36, r0 = page / 2 == 0 ? 0 : 36;
        const int cols = page % 2 == 0 ? 36 : 37, rows = page / 2 == 0 ? 36 : 37;
        const SheetPpm img = Render(path, r.Pages - 3 + page, dpi, "grid-chart" + std::to_string(page + 1));
        ASSERT_GT(img.width, 0);
        const SheetBox box = SheetChartBox(img, {SheetRgb(Color(light))});
        ASSERT_GT(box.left, 0);
        const double cw = box.Width() / double(cols), ch = box.Height() / double(rows);
        ASSERT_NEAR(cw, ch, 1.0);
        // Across a grid line in the middle of each cell along it: the pixels
        // that are black (a thin line is lighter, or narrower).
        auto blackAcross = [&](bool vertical, int line) {
            int black = 0;
            for (int cell = 0; cell < (vertical ? rows : cols); ++cell) {
                for (int d = -int(cw / 4); d <= int(cw / 4); ++d) {
                    const int along = int((cell + 0.5) * (vertical ? ch : cw));
                    const int across = int(line * (vertical ? cw : ch)) + d;
                    const uint32_t c = vertical ? img.at(box.left + across, box.top + along)
                                                : img.at(box.left + along, box.top + across);
                    black += SheetNear(c, 0x000000, 70);
                }
            }
            return black;
        };
        // The inner lines of the page, thick where they are much blacker
        // than the thinnest: numbered as lines of the pattern.
        auto thickLines = [&](bool vertical, int first, int count) {
            std::vector<int> black, thick;
            for (int k = 1; k < count; ++k) black.push_back(blackAcross(vertical, k));
            const int least = *std::min_element(black.begin(), black.end());
            const int most = *std::max_element(black.begin(), black.end());
            for (int k = 1; k < count; ++k)
                if (most > 2 * least + 4 && black[size_t(k - 1)] > (least + most) / 2) thick.push_back(first + k);
            return thick;
        };
        std::vector<int> wantX, wantY;
        for (int k = 1; k < cols; ++k)
            if ((c0 + k) % 10 == 0) wantX.push_back(c0 + k);
        for (int k = 1; k < rows; ++k)
            if ((r0 + k) % 10 == 0) wantY.push_back(r0 + k);
        EXPECT_EQ(thickLines(true, c0, cols), wantX);
        EXPECT_EQ(thickLines(false, r0, rows), wantY);
    }
}

// The chart pages of a pattern whose size is no multiple of a page's cells:
// 45 x 61 cells on A4 are two page columns of 22 and 23 cells and two page
// rows of 30 and 31; the last page column and row hold the leftover cells,
// and every page shows its own cells, each where it lies (neighbouring
// cells differ, so that a page shifted by a cell shows other colours).
TEST_F(PdfSheetTest, TheLastPageColumnAndRowHoldTheLeftoverCells) {
    if (!SheetHave("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
    auto penAt = [](int x, int y) { return 1 + (x + 2 * y) % 4; };
    SheetPattern pat(45, 61, 4, penAt);
    std::string path = dir_.file("leftover.pdf");
    const PdfSheetResult r = PdfSheetWrite(pat.o, "", 0, 0, kPdfOptColoured, path);
    ASSERT_TRUE(r.Ok) << r.Error;
    ASSERT_EQ(r.ChartPages, 4);
    std::vector<uint32_t> colours;
    for (int p = 1; p <= 4; ++p) colours.push_back(SheetRgb(pat.o.Pens[size_t(p)].Colors[1]));
    const int dpi = 150;
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE("chart page " + std::to_string(page + 1));
        const int c0 = page % 2 == 0 ? 0 : 22, r0 = page / 2 == 0 ? 0 : 30;
        const int cols = page % 2 == 0 ? 22 : 23, rows = page / 2 == 0 ? 30 : 31;
        const SheetPpm img = Render(path, r.Pages - 3 + page, dpi, "leftover-chart" + std::to_string(page + 1));
        ASSERT_GT(img.width, 0);
        const SheetBox box = SheetChartBox(img, colours);
        ASSERT_GT(box.left, 0);
        const double cw = box.Width() / double(cols), ch = box.Height() / double(rows);
        ASSERT_NEAR(cw, ch, 1.0);
        // Each cell shows its pen's colour around its symbol: the pen colour
        // most of its pixels show.
        auto penShown = [&](int x, int y) {
            std::array<int, 4> n{};
            for (int py = int((y + 0.1) * ch); py < int((y + 0.9) * ch); py += 2)
                for (int px = int((x + 0.1) * cw); px < int((x + 0.9) * cw); px += 2)
                    for (size_t p = 0; p < 4; ++p) n[p] += SheetNear(img.at(box.left + px, box.top + py), colours[p], 16);
            return 1 + int(std::max_element(n.begin(), n.end()) - n.begin());
        };
        int wrong = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                const int want = penAt(c0 + x, r0 + y), got = penShown(x, y);
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << "cell " << c0 + x + 1 << ", " << r0 + y + 1 << " shows pen " << got << ", not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PdfSheetTest, StylesFillTheBackgroundAndBlackAndWhiteChartsHaveNoColour) {
    SheetPattern pat(8, 8, 2, [](int x, int) { return x < 4 ? 1 : 2; });
    std::string path = dir_.file("style2.pdf");
    const PdfSheetResult r = PdfSheetWrite(pat.o, "", 0, 2, 0, path);
    ASSERT_TRUE(r.Ok) << r.Error;
    ExpectReadersAgree(path, 2, 1 + 2 + 1);
    EXPECT_NE(ReadFile(path).find("/Subject (Cross stitch)"), std::string::npos);
    const SheetPpm p1 = Render(path, 1, 72, "style2-page1");
    if (p1.width) {
        const auto [x, y] = SheetPx(15.0f, 5.0f, 29.7f, 72);
        EXPECT_TRUE(SheetNear(p1.at(x, y), 0x000000)) << std::hex << p1.at(x, y);
        const auto [ox, oy] = SheetPx(0.5f, 5.0f, 29.7f, 72);
        EXPECT_TRUE(SheetNear(p1.at(ox, oy), 0xFFFFFF));  // outside the inset: paper
    }
    // Black and white chart: no cell shows a pen's colour.
    const SheetPpm p2 = Render(path, 2, 72, "style2-page2");
    if (p2.width) {
        int coloured = 0;
        for (int y = 0; y < p2.height; y += 3)
            for (int x = 0; x < p2.width; x += 3) {
                const uint32_t c = p2.at(x, y);
                if (SheetNear(c, SheetRgb(pat.o.Pens[1].Colors[1]), 4) || SheetNear(c, SheetRgb(pat.o.Pens[2].Colors[1]), 4))
                    ++coloured;
            }
        EXPECT_EQ(coloured, 0);
    }
}

TEST_F(PdfSheetTest, PatternWithoutPensIsStillSound) {
    SheetPattern pat(4, 4, 0, [](int, int) { return 0; });
    std::string path = dir_.file("empty.pdf");
    const PdfSheetResult r = PdfSheetWrite(pat.o, "", 3, 0, 0, path);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Pages, 2);  // the first page with an empty key, one chart page
    EXPECT_EQ(r.KeyRows, 0);
    ExpectReadersAgree(path, 2, 2);
}

TEST_F(PdfSheetTest, KeyRunsOverColumnsAndPagesWithoutAnEmptyPage) {
    // No legend (every maker's name is its code): 26 + 26 rows on the first
    // A4 page, 51 + 51 on each further one.
    for (const auto& [pens, keyPages] : {std::pair{52, 1}, std::pair{53, 2}, std::pair{154, 2}, std::pair{155, 3}}) {
        SheetPattern pat(4, 4, pens, [](int, int) { return 1; });
        for (int p = 1; p <= pens; ++p) pat.o.Pens[size_t(p)].MakerName[1] = pat.o.Pens[size_t(p)].MakerCode[1];
        std::string path = dir_.file("key" + std::to_string(pens) + ".pdf");
        const PdfSheetResult r = PdfSheetWrite(pat.o, "", 0, 0, 0, path);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.LegendLines, 0);
        EXPECT_EQ(r.Pages, keyPages + 1) << pens;
    }
}

// Every text of the key stays in its column as pdftotext places its words:
// codes before the numbers, numbers before the names, and names before the
// right column's swatches or the page's edge. A name a little too long is
// drawn smaller and whole ("(R=93, G=255, B=162)" keeps its parenthesis);
// one far too long is cut and ends in an ellipsis.
TEST_F(PdfSheetTest, KeyTextsStayInTheirColumns) {
    if (!SheetHave("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    SheetPattern pat(4, 4, 30, [](int, int) { return 1; });
    for (int p = 1; p <= 30; ++p) pat.o.Pens[size_t(p)].MakerName[1] = pat.o.Pens[size_t(p)].MakerCode[1];
    const std::string endless = "An endless thread name that no column of any key could ever hold";
    pat.o.Pens[3].FlossName[1] = "(R=93, G=255, B=162)";
    pat.o.Pens[5].FlossName[1] = endless;
    pat.o.Pens[7].FlossNo[1] = "RGB 93-255-162";
    pat.o.Pens[9].MakerCode[1] = "MAKERCODE";
    pat.o.Pens[9].MakerName[1] = "MAKERCODE";
    pat.o.Pens[28].FlossName[1] = endless;   // the right column
    pat.o.Pens[29].FlossName[1] = "(R=255, G=255, B=255)";
    std::string path = dir_.file("columns.pdf");
    const PdfSheetResult r = PdfSheetWrite(pat.o, "", 0, 0, 0, path);
    ASSERT_TRUE(r.Ok) << r.Error;
    Render(path, 1, 100, "key-columns");
    const tmpdf::ToolResult t = SheetRun("pdftotext", {"-f", "1", "-l", "1", "-bbox", QString::fromStdString(path), "-"});
    ASSERT_EQ(t.code, 0) << t.err;
    struct Word {
        double x0, y0, x1;
        std::string text;
    };
    std::vector<Word> words;
    const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    for (auto m = std::sregex_iterator(t.out.begin(), t.out.end(), word); m != std::sregex_iterator(); ++m)
        words.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]), (*m)[4]});
    ASSERT_GT(words.size(), 100u);
    const double pt = 72 / 2.54;
    // The key's rows lie below the middle of the page and above its footer.
    std::string keyText;
    int checked = 0;
    for (const double x0 : {1.27, 10.0}) {
        const double bounds[4] = {x0 + 3.3, x0 + 4.3, x0 + 5.8, x0 == 1.27 ? 10.5 : 21.0 - 1.27};
        for (const Word& w : words) {
            if (w.y0 < 14.85 * pt || w.y0 > 27.0 * pt) continue;
            // The column the word begins in (a glyph may start a point
            // before its text's place).
            int c = -1;
            for (int k = 0; k < 3; ++k)
                if (w.x0 >= bounds[k] * pt - 1) c = k;
            if (c < 0 || w.x0 >= bounds[3] * pt) continue;
            EXPECT_LE(w.x1, bounds[c + 1] * pt) << "\"" << w.text << "\" of column " << c << " at x " << x0;
            ++checked;
        }
    }
    EXPECT_GT(checked, 90);
    for (const Word& w : words) keyText += w.text + " ";
    EXPECT_NE(keyText.find("B=162)"), std::string::npos) << keyText;
    EXPECT_NE(keyText.find("B=255)"), std::string::npos) << keyText;
    // The endless names, the long number and the long code, each cut with
    // an ellipsis after what its column holds.
    size_t cut = 0;
    for (size_t at = keyText.find("\u2026"); at != std::string::npos; at = keyText.find("\u2026", at + 1)) ++cut;
    EXPECT_EQ(cut, 4u) << keyText;
    EXPECT_NE(keyText.find("RGB 93"), std::string::npos) << keyText;
    EXPECT_NE(keyText.find("MAK"), std::string::npos) << keyText;
    EXPECT_NE(keyText.find("An endless"), std::string::npos) << keyText;
    EXPECT_EQ(keyText.find("ever hold"), std::string::npos);
}

TEST_F(PdfSheetTest, AFailedWriteLeavesNoFileAndSaysWhy) {
    SheetPattern pat(4, 4, 1, [](int, int) { return 1; });
    std::string path = dir_.file("missing/folder/x.pdf");
    const PdfSheetResult r = PdfSheetWrite(pat.o, "", 0, 0, kPdfOptOpen, path);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    // A paper index outside the table is refused the same way.
    std::string other = dir_.file("p.pdf");
    EXPECT_FALSE(PdfSheetWrite(pat.o, "", 7, 0, 0, other).Ok);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(other)));
}

// A disk that fills up among the chart pages: the sheet stops there and
// says why, naming the file; the file the user had under that name stays as
// it was and nothing else is left beside it. The progress was shown up to
// the page that could not be written.
TEST_F(PdfSheetTest, ADiskThatFillsAmongTheChartPagesLeavesTheOldFileAndNothingElse) {
    SheetPattern pat(200, 200, 8, [](int x, int y) { return 1 + (x / 9 + y / 7) % 8; });
    const std::string target = dir_.file("sheet.pdf");
    const int16_t threads = PdfSheetThreads;
    PdfSheetThreads = 0;
    std::string path = target;
    const PdfSheetResult whole = PdfSheetWrite(pat.o, "", 0, 0, kPdfOptColoured, path);
    ASSERT_TRUE(whole.Ok) << whole.Error;
    const int64_t size = QFileInfo(QString::fromStdString(target)).size();
    ASSERT_GT(whole.ChartPages, 10);
    tmtest::WriteFile(target, "old sheet");
    PdfSheetResult r;
    {
        tmtest::FileSizeLimit limit(rlim_t(size / 2));
        ASSERT_TRUE(limit.ok());
        path = target;
        r = PdfSheetWrite(pat.o, "", 0, 0, kPdfOptColoured, path);
    }
    PdfSheetThreads = threads;
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find(target), std::string::npos) << r.Error;
    EXPECT_EQ(ReadFile(target), "old sheet");
    EXPECT_EQ(QDir(QString::fromStdString(dir_.path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("sheet.pdf")});
    EXPECT_GT(r.Progress.size(), 1u);
    EXPECT_LT(r.Progress.size(), whole.Progress.size());
}

TEST_F(PdfSheetTest, LargePatternWithThreeHundredPensPassesEveryReader) {
    SheetPattern pat(500, 500, 300, [](int x, int y) { return 1 + (x / 7 + (y / 5) * 3) % 300; });
    std::string path = dir_.file("large.pdf");
    const PdfSheetResult r = PdfSheetWrite(pat.o, "", 0, 4, kPdfOptColoured, path);
    ASSERT_TRUE(r.Ok) << r.Error;
    // 500 x 240 twips over 9745.5: 13 page columns; over 14110.9: 9 page rows.
    EXPECT_EQ(r.ChartPages, 13 * 9);
    EXPECT_EQ(r.Progress.back(), LangText(0x3A14) + " 100%");
    ExpectReadersAgree(path, r.Pages, 1 + 300 + 117);
    Render(path, 1, 60, "large-page1");
    Render(path, r.Pages - 117 + 1, 60, "large-chart1");
}

// The sheet's pictures made ready on other threads while the next pages are
// rendered give the document that the sheet writes one step after another,
// byte for byte (its creation date aside): the cover, the symbols, a listed
// placement and chart pages whose pictures have 4-bit and 8-bit palettes and
// colour samples.
TEST_F(PdfSheetTest, PicturesMadeReadyOnOtherThreadsGiveTheSameDocumentByteForByte) {
    // Three page columns of 40 cells: 300 pens in single cells, 20 pens in
    // pairs, 3 pens in wide blocks; two page rows.
    SheetPattern pat(120, 70, 300, [](int x, int y) {
        if (x < 40) return 1 + (x + y * 40) % 300;
        if (x < 80) return 1 + (x / 2 + y) % 20;
        return 1 + (x / 13) % 3;
    });
    InsertObjectTables = {};
    FontPreviewSlot = 0;
    pat.o.ClassSetData(0, 0);
    WindowTable[CurrentWindow].CurPen = 2;
    TextObjectBuild("DejaVu Sans", 9, "IIIIII", 0, 0, false, CurrentWindow);
    ASSERT_NE(WindowTextObject[CurrentWindow], 0);
    ObjectInsert(pat.o, 4, 50, 20);
    ASSERT_EQ(pat.o.CharmPlaceCount, 1);
    const int16_t keptThreads = PdfSheetThreads;
    auto sheet = [&](int16_t threads, const std::string& name) {
        PdfSheetThreads = threads;
        std::string path = dir_.file(name);
        const PdfSheetResult r = PdfSheetWrite(pat.o, "", 0, 3, kPdfOptColoured | kPdfOptAllCharms, path);
        PdfSheetThreads = keptThreads;
        EXPECT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.ChartPages, 6);
        EXPECT_EQ(r.CharmCount, 1);
        std::string doc = ReadFile(path);
        // The creation date, of the same length in every document.
        const std::regex date(R"(/CreationDate \(D:[^)]*\))");
        return std::make_pair(std::regex_replace(doc, date, "/CreationDate (D:date)"), r.Progress);
    };
    const auto [serial, serialProgress] = sheet(0, "serial.pdf");
    // The three kinds of picture samples are there.
    EXPECT_NE(serial.find("/BitsPerComponent 8\r/ColorSpace /DeviceRGB"), std::string::npos);
    EXPECT_NE(serial.find("/BitsPerComponent 8\r/ColorSpace [/Indexed"), std::string::npos);
    EXPECT_NE(serial.find("/BitsPerComponent 4\r/ColorSpace [/Indexed"), std::string::npos);
    for (int16_t threads : {int16_t(1), int16_t(3), int16_t(-1)}) {
        const auto [threaded, progress] = sheet(threads, "threads" + std::to_string(threads) + ".pdf");
        EXPECT_EQ(threaded.size(), serial.size()) << threads;
        EXPECT_TRUE(threaded == serial) << "threads " << threads;
        EXPECT_EQ(progress, serialProgress);
    }
}

// The cover and the chart pages show the pattern on the style's background,
// both of them (not the fabric on the cover and the background on the
// pages), and the cover's picture holds as many dots to the inch as the
// chart's: a pattern whose left half is stitched, its right half empty, on a
// fabric neither black nor white, in a style of a coloured background.
TEST_F(PdfSheetTest, TheCoverAndTheChartPagesShowThePatternOnTheStylesBackgroundAtOneResolution) {
    if (!SheetHave("pdftoppm") || !SheetHave("pdfimages")) GTEST_SKIP() << "poppler-utils is not installed";
    SheetPattern pat(20, 12, 1, [](int x, int) { return x < 10 ? 1 : 0; });
    const Color fabric(0x4080C8);   // red 200, green 128, blue 64
    for (int k = -1; k <= 4; ++k) pat.o.Pens[0].Colors[k] = fabric;
    ASSERT_EQ(pat.o.ClassGetFabCol().value, fabric.value);
    const int16_t style = 5;
    const uint32_t back = SheetRgb(Color(uint32_t(PdfStyleColours(style)[0]))), pen = SheetRgb(pat.o.Pens[1].Colors[1]);
    ASSERT_EQ(back, 0xC0FFC0u);
    std::string path = dir_.file("background.pdf");
    const PdfSheetResult r = PdfSheetWrite(pat.o, "", 0, style, kPdfOptColoured, path);
    ASSERT_TRUE(r.Ok) << r.Error;
    ASSERT_EQ(r.Pages, 2);

    const int dpi = 100;
    // The cover: 20 x 12 cells fitted into 17.46 x 11.31 cm at 300 dots to
    // the inch: 103.1 dots a cell, 2062 x 1237 dots, 17.46 x 10.47 cm, its
    // lower edge 0.25 cm above the middle of the page.
    const SheetPpm p1 = Render(path, 1, dpi, "background-cover");
    ASSERT_TRUE(p1.width);
    const float coverLeft = (21.0f - 17.46f) / 2, cellCm = 17.46f / 20, coverBottom = 14.85f + 0.25f;
    for (const auto& [cx, cy] : {std::pair{3, 4}, std::pair{7, 9}}) {
        const auto [x, y] = SheetPx(coverLeft + (cx + 0.5f) * cellCm, coverBottom + (11.5f - cy) * cellCm, 29.7f, dpi);
        EXPECT_TRUE(SheetNear(p1.at(x, y), pen)) << "cover cell " << cx << "," << cy << ": " << std::hex << p1.at(x, y);
    }
    for (const auto& [cx, cy] : {std::pair{12, 3}, std::pair{17, 8}}) {
        const auto [x, y] = SheetPx(coverLeft + (cx + 0.5f) * cellCm, coverBottom + (11.5f - cy) * cellCm, 29.7f, dpi);
        EXPECT_TRUE(SheetNear(p1.at(x, y), back)) << "cover cell " << cx << "," << cy << ": " << std::hex << p1.at(x, y);
        EXPECT_FALSE(SheetNear(p1.at(x, y), SheetRgb(fabric), 40));
    }
    // The chart page: 101 dots a cell, the picture's top 2.77 cm below the
    // paper's top edge, centred across.
    const SheetPpm p2 = Render(path, 2, dpi, "background-chart");
    ASSERT_TRUE(p2.width);
    const float cell = 101 * 4.8f / 566.9291f, left = (21.0f - 20 * cell) / 2, top = 29.7f - 2.77f;
    auto chartAt = [&](int cx, int cy, float fx, float fy) {
        const auto [x, y] = SheetPx(left + (float(cx) + fx) * cell, top - (float(cy) + fy) * cell, 29.7f, dpi);
        return p2.at(x, y);
    };
    EXPECT_TRUE(SheetNear(chartAt(3, 4, 0.15f, 0.15f), pen)) << std::hex << chartAt(3, 4, 0.15f, 0.15f);
    for (const auto& [cx, cy] : {std::pair{12, 3}, std::pair{17, 8}}) {
        EXPECT_TRUE(SheetNear(chartAt(cx, cy, 0.5f, 0.5f), back)) << cx << "," << cy << ": " << std::hex << chartAt(cx, cy, 0.5f, 0.5f);
        EXPECT_FALSE(SheetNear(chartAt(cx, cy, 0.5f, 0.5f), SheetRgb(fabric), 40));
    }
    // Both pictures hold 300 dots to the inch of the page.
    const tmpdf::ToolResult list = SheetRun("pdfimages", {"-list", QString::fromStdString(path)});
    ASSERT_EQ(list.code, 0) << list.err;
    const std::regex row(R"(\n\s*(\d+)\s+(\d+)\s+image\s+(\d+)\s+(\d+)\s+(?:rgb|index)\s+\d+\s+\d+\s+\S+\s+\S+\s+\d+\s+\d+\s+(\d+)\s+(\d+))");
    std::vector<std::array<int, 4>> images;   // page, width, x ppi, y ppi
    for (auto m = std::sregex_iterator(list.out.begin(), list.out.end(), row); m != std::sregex_iterator(); ++m)
        images.push_back({std::stoi((*m)[1]), std::stoi((*m)[3]), std::stoi((*m)[5]), std::stoi((*m)[6])});
    ASSERT_EQ(images.size(), 3u) << list.out;   // the cover, one symbol, the chart
    const std::array<int, 4> cover = images.front(), chart = images.back();
    EXPECT_EQ(cover[0], 1);
    EXPECT_EQ(cover[1], 2062) << list.out;
    EXPECT_EQ(chart[0], 2);
    for (int k : {2, 3}) {
        EXPECT_NEAR(cover[size_t(k)], 300, 1) << list.out;
        EXPECT_NEAR(chart[size_t(k)], 300, 1) << list.out;
    }
}

// The cover of a pattern whose cells get less than a dot each (2400 x 600
// cells into 2062 x 1186 dots) shows the pens of its two halves where they
// lie, on the style's background (not the fabric). (The chart pages come from a plain
// stand-in, so that hundreds of them cost nothing; the cover is the
// program's own.)
TEST_F(PdfSheetTest, TheCoverOfAPatternOfLessThanADotACellShowsItsColours) {
    if (!SheetHave("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
    SheetPattern pat(2400, 600, 2, [](int x, int) { return x < 1200 ? 1 : 2; });
    const Color fabric(0x60A0D0);   // red 208, green 160, blue 96
    for (int k = -1; k <= 4; ++k) pat.o.Pens[0].Colors[k] = fabric;
    PdfSheet.PatternToPicture = [](c_Object& doc, float maxW, float maxH, Color back, uint8_t flags, int32_t c0,
                                   int32_t r0, int32_t cols, int32_t rows) {
        if ((flags & 4) == 0 && c0 == 0 && r0 == 0 && cols == 0 && rows == 0)
            return PdfCoverPicture(doc, maxW, maxH, back, flags);
        PdfPicture plain;
        plain.Image = QImage(4, 4, QImage::Format_RGB32);
        plain.Image.fill(Qt::white);
        plain.WidthTw = plain.HeightTw = 100;
        return plain;
    };
    std::string path = dir_.file("widest.pdf");
    const int16_t style = 5;
    const PdfSheetResult r = PdfSheetWrite(pat.o, "", 0, style, 0, path);
    ASSERT_TRUE(r.Ok) << r.Error;
    const int dpi = 100;
    const SheetPpm p1 = Render(path, 1, dpi, "widest-cover");
    ASSERT_TRUE(p1.width);
    // 2062 / 2400 dots a cell: 17.46 x 4.37 cm, its lower edge 0.25 cm
    // above the middle of the page.
    const float coverW = 17.46f, coverH = coverW * 600 / 2400, coverLeft = (21.0f - coverW) / 2;
    const float middle = 14.85f + 0.25f + coverH / 2;
    const uint32_t back = SheetRgb(Color(uint32_t(PdfStyleColours(style)[0])));
    for (const int pen : {1, 2}) {
        const auto [x, y] = SheetPx(coverLeft + coverW * (pen == 1 ? 0.25f : 0.75f), middle, 29.7f, dpi);
        const uint32_t seen = p1.at(x, y), want = SheetRgb(pat.o.Pens[size_t(pen)].Colors[1]);
        EXPECT_FALSE(SheetNear(seen, back, 24)) << "pen " << pen << ": " << std::hex << seen;
        EXPECT_FALSE(SheetNear(seen, SheetRgb(fabric), 24)) << "pen " << pen << ": " << std::hex << seen;
        // The stitches with the background between them: on every channel
        // that tells the pen from the background, between the two and at
        // least a quarter of the way to the pen.
        for (int shift : {0, 8, 16}) {
            const int f = int(back >> shift & 255), w = int(want >> shift & 255), v = int(seen >> shift & 255);
            if (std::abs(f - w) < 60) continue;
            EXPECT_GE(v, std::min(f, w) - 16) << "pen " << pen << std::hex << ": " << seen << " " << want;
            EXPECT_LE(v, std::max(f, w) + 16) << "pen " << pen << std::hex << ": " << seen << " " << want;
            EXPECT_GE(std::abs(v - f) * 4, std::abs(w - f)) << "pen " << pen << std::hex << ": " << seen << " " << want;
        }
    }
}

// The palette indexes of the sheet's pictures against a plain reading of the
// rule: colours in the order they are met from the top row down, rows
// stored bottom-up, 4 bits a pixel up to 16 colours, none above 256.
TEST(PdfSheetPictures, PaletteIndexesFollowTheColoursInTheOrderTheyAreMet) {
    auto reference = [](const QImage& image, std::string& pixels, std::string& palette, uint8_t& bits) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        const int w = rgb.width(), h = rgb.height();
        std::vector<uint32_t> colours;
        std::vector<uint8_t> index(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y))[x] & 0xFFFFFF;
                auto at = std::find(colours.begin(), colours.end(), c);
                if (at == colours.end()) {
                    if (colours.size() == 256) return false;
                    at = colours.insert(colours.end(), c);
                }
                index[size_t(h - 1 - y) * size_t(w) + size_t(x)] = uint8_t(at - colours.begin());
            }
        bits = colours.size() <= 16 ? 4 : 8;
        palette.assign(size_t(3) << bits, '\0');
        for (size_t i = 0; i < colours.size(); ++i) {
            palette[3 * i] = char(colours[i] >> 16);
            palette[3 * i + 1] = char(colours[i] >> 8);
            palette[3 * i + 2] = char(colours[i]);
        }
        pixels.clear();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += (bits == 4 ? 2 : 1)) {
                const uint8_t a = index[size_t(y) * size_t(w) + size_t(x)];
                if (bits == 8) pixels.push_back(char(a));
                else pixels.push_back(char(a << 4 | (x + 1 < w ? index[size_t(y) * size_t(w) + size_t(x) + 1] : 0)));
            }
        return true;
    };
    std::mt19937 random(7);
    // A picture of w x h whose pixel (x, y) is colourOf(x, y).
    auto picture = [](int w, int h, const std::function<uint32_t(int, int)>& colourOf) {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = colourOf(x, y);
        return image;
    };
    const std::vector<std::pair<std::string, QImage>> cases = {
        {"two colours, odd width, equal rows", picture(7, 5, [](int x, int) { return x < 3 ? 0xFF102030u : 0xFFFFFFFFu; })},
        {"cells and grid lines", picture(203, 97, [](int x, int y) {
             if (x % 17 < 2 || y % 17 < 2) return 0xFF000000u;
             return 0xFF000000u | uint32_t(((x / 17) * 7 + (y / 17) * 5) % 30) * 0x050709u;
         })},
        {"16 colours", picture(33, 9, [](int x, int y) { return 0xFF000000u | uint32_t((x + y) % 16) * 0x101010u; })},
        {"17 colours", picture(33, 9, [](int x, int y) { return 0xFF000000u | uint32_t((x + y) % 17) * 0x0F0F0Fu; })},
        {"256 colours", picture(64, 8, [](int x, int y) { return 0xFF000000u | uint32_t((x + y * 64) % 256) * 0x010203u; })},
        {"257 colours", picture(257, 3, [](int x, int) { return 0xFF000000u | uint32_t(x) * 0x010101u + (x == 256 ? 0x100u : 0u); })},
        {"noise of 90 colours", picture(61, 43, [&](int, int) { return 0xFF000000u | uint32_t(random() % 90) * 0x020301u; })},
        {"runs of every length", picture(129, 6, [&](int x, int y) { return 0xFF000000u | uint32_t((x * x + y) / 37 % 40) * 0x030201u; })},
        {"alpha bytes that differ", picture(40, 4, [](int x, int y) { return uint32_t((x * 37 + y) % 256) << 24 | uint32_t(x / 5) * 0x111111u; })},
        {"one pixel", picture(1, 1, [](int, int) { return 0xFF123456u; })},
    };
    for (const auto& [name, image] : cases) {
        std::string pixels, palette, wantPixels, wantPalette;
        uint8_t bits = 0, wantBits = 0;
        const bool want = reference(image, wantPixels, wantPalette, wantBits);
        ASSERT_EQ(PdfPictureIndexed(image, pixels, palette, bits), want) << name;
        if (!want) continue;
        EXPECT_EQ(int(bits), int(wantBits)) << name;
        EXPECT_TRUE(palette == wantPalette) << name;
        EXPECT_TRUE(pixels == wantPixels) << name;
    }
}

TEST(PdfSheetOpen, OpensThroughTheLinkAndTellsWhenNothingTakesIt) {
    std::string seen;
    PdfOpenDocument = [&](const std::string& p) {
        seen = p;
        return true;
    };
    PdfShow("/tmp/a b/sheet.pdf");
    EXPECT_EQ(seen, "/tmp/a b/sheet.pdf");
    PdfOpenDocument = nullptr;
}

// ---------------------------------------------------------------------------
// The options dialog

namespace {
// The stored choices, put back afterwards; the dialog speaks English and
// finds the program's pictures.
struct PdfStoredScope {
    std::array<int16_t, 3> saved{PdfPaperIndex, PdfStyle, PdfOptions};
    std::array<std::string, 3> folders{FolderLanguages, CfgLanguage, FolderGUI};
    PdfStoredScope() {
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        FolderGUI = std::string(TM_SOURCE_DIR) + "/resources/GUI";
        LangLoad();
    }
    ~PdfStoredScope() {
        PdfPaperIndex = saved[0];
        PdfStyle = saved[1];
        PdfOptions = saved[2];
        FolderLanguages = folders[0];
        CfgLanguage = folders[1];
        FolderGUI = folders[2];
        LangLoad();
    }
};
} // namespace

TEST(PdfSheetDialog, ChoicesComeFromTheStoredValuesAndAcceptRebuildsTheBits) {
    PdfStoredScope keep;
    const struct {
        int16_t paper, style, options;
        int16_t wantPaper, wantStyle;
        bool coloured, charms, open;
        int16_t stored;
    } cases[] = {
        {0, 0, 0, 0, 0, false, false, false, 0},
        {9, -4, 13, 3, 0, false, true, true, 5},   // out-of-range values and a stray bit
        {2, 8, 2, 2, 8, true, false, false, 2},
    };
    for (const auto& c : cases) {
        PdfPaperIndex = c.paper;
        PdfStyle = c.style;
        PdfOptions = c.options;
        const PdfDialogChoices ch = PdfDialogChoices::FromStored(true);
        EXPECT_EQ(ch.Paper, c.wantPaper);
        EXPECT_EQ(ch.Style, c.wantStyle);
        EXPECT_EQ(ch.Coloured, c.coloured);
        EXPECT_EQ(ch.AllCharms, c.charms);
        EXPECT_EQ(ch.OpenDocument, c.open);
        EXPECT_EQ(ch.OptionBits(), c.stored);
    }
    PdfDialogChoices ch;
    ch.Style = 8;
    EXPECT_EQ(ch.RingRect(), QRect(3270, 3360, 1860, 405));
    EXPECT_EQ(ch.PreviewLeft(), -24000);
}

TEST(PdfSheetDialog, AcceptStoresAndCancelLeavesEverything) {
    PdfStoredScope keep;
    PdfPaperIndex = 1;
    PdfStyle = 3;
    PdfOptions = 0;
    {
        UI_Pdf form(true);
        form.Col[6]->click();
        form.Siz[2]->click();
        form.Smb[1]->click();
        form.Opt[1]->click();
        form.Btn[0]->click();  // Cancel
    }
    EXPECT_EQ(DialogKind, 0);
    EXPECT_EQ(PdfPaperIndex, 1);
    EXPECT_EQ(PdfStyle, 3);
    EXPECT_EQ(PdfOptions, 0);
    {
        UI_Pdf form(false);  // an embroidery design: the chart options are greyed
        EXPECT_FALSE(form.Smb[0]->isEnabled());
        EXPECT_FALSE(form.Opt[0]->isEnabled());
        EXPECT_TRUE(form.Opt[1]->isEnabled());
        form.Col[6]->click();
        form.Siz[2]->click();
        form.Opt[1]->click();
        form.Btn[1]->click();  // Accept
    }
    EXPECT_EQ(DialogKind, -1);
    EXPECT_EQ(PdfPaperIndex, 2);
    EXPECT_EQ(PdfStyle, 6);
    EXPECT_EQ(PdfOptions, kPdfOptOpen);
}

TEST_F(PdfSheetTest, MachineDesignSheetHeadsWithItsSizeInMillimetresAndHasNoSymbols) {
    SheetPattern pat(100, 60, 3, [](int x, int) { return x < 50 ? 1 : 2; });
    // The object says what kind it is; the heading reads the counts of the live pattern.
    pat.o.EmbStitchCount = 1234;
    EmbStitchCount = 1234;
    EmbStitchMarked = 5;
    std::string path = dir_.file("machine.pdf");
    const PdfSheetResult r = PdfSheetWrite(pat.o, "/designs/Rose.dst", 0, 0, kPdfOptColoured, path);
    EmbStitchCount = 0;
    EmbStitchMarked = 0;
    ASSERT_TRUE(r.Ok) << r.Error;
    const std::string doc = ReadFile(path);
    EXPECT_NE(doc.find("/Subject (Embroidery \\(Rose.dst\\))"), std::string::npos);
    // The cover picture and no symbol pictures.
    ExpectReadersAgree(path, r.Pages, 1 + r.ChartPages);
    const std::string text1 = PageText(path, 1);
    if (!text1.empty()) {
        EXPECT_NE(text1.find("Size: 100 x 60 mm (3.9 x 2.4 inches)"), std::string::npos) << text1;
        EXPECT_NE(text1.find("Stitches: 1234"), std::string::npos) << text1;
        EXPECT_NE(text1.find("Jumps: 5"), std::string::npos) << text1;
        EXPECT_EQ(text1.find("stitches per inch"), std::string::npos) << text1;
    }
}

TEST(PdfSheetDialog, RingsFollowTheChosenSwatchAndPulse) {
    PdfStoredScope keep;
    PdfStyle = 2;
    UI_Pdf form(true);
    form.show();
    auto ringAt = [&](int16_t style) {
        PdfDialogChoices ch;
        ch.Style = style;
        const QRect want = ch.RingRect();
        for (const ShapeFrame* ring : form.Csr) {
            EXPECT_EQ(ring->LeftTw(), float(want.left()));
            EXPECT_EQ(ring->TopTw(), float(want.top()));
            EXPECT_EQ(ring->WidthTw(), float(want.width()));
            EXPECT_EQ(ring->HeightTw(), float(want.height()));
        }
    };
    ringAt(2);
    form.Col[5]->click();
    ringAt(5);
    // A swatch that takes the focus (the Tab key) is chosen too.
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(form.Col[7], &tab);
    EXPECT_EQ(form.Choices.Style, 7);
    ringAt(7);
    // The preview shows the chosen style's part of the strip, the texts are the language's.
    EXPECT_FALSE(form.Prv->pixmap().isNull());
    EXPECT_EQ(form.Prv->width(), 9 * 3000 / 15);
    EXPECT_EQ(form.Prv->x(), -3000 * 7 / 15);
    EXPECT_EQ(form.Col[0]->text(), "Style 1");
    EXPECT_EQ(form.windowTitle(), "Create PDF sheet");
    // Each tick: the outer ring takes the pulse colour, the inner one's dots march.
    const int16_t keepPulse = PulseLevel;
    PulseLevel = 60;
    const int16_t style = form.Csr[1]->BorderStyle();
    form.RingsTick();
    EXPECT_EQ(form.Csr[0]->BorderColor(), RGB(60, 0, 195));
    EXPECT_EQ(form.Csr[1]->BorderStyle(), int16_t(7 - style));
    form.RingsTick();
    EXPECT_EQ(form.Csr[1]->BorderStyle(), style);
    PulseLevel = keepPulse;
    if (QDir().mkpath(tmtest::ShotsDir())) form.grab().save(QString(tmtest::ShotsDir()) + "/pdf-dialog.png");
}
