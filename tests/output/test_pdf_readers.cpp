// Documents of the PDF writer read by programs that owe nothing to it: qpdf,
// poppler (pdfinfo, pdffonts, pdftoppm), MuPDF (mutool) and pypdf. Each
// document must pass every reader without an error or a warning, and a
// rendered page must show what was drawn, where it was drawn.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <regex>

#include <QFileInfo>
#include <QProcess>

#include "PdfTestSupport.h"
#include "platform/Process.h"

using namespace tme;
using namespace tmpdf;
using tmtest::ReadFile;
using tmtest::TempDir;
using tmtest::WriteFile;

namespace {


#define REQUIRE_TOOL(name)                                                           \
    if (FindProgram(name).empty()) GTEST_SKIP() << name << " is not installed"

const char* const kFamilies[4] = {"Arial", "Times New Roman", "Courier New", "Symbol"};
const char* const kBaseNames[4] = {"Arial", "TimesNewRoman", "CourierNew", "Symbol"};
const char* const kSuffixes[4] = {"", ",Bold", ",Italic", ",BoldItalic"};

std::string ExpectedFonts() {
    std::string s;
    for (const char* base : kBaseNames)
        for (const char* suffix : kSuffixes) s += std::string(s.empty() ? "" : ";") + base + suffix;
    return s + ";Helvetica";
}

// Colours of the 4 x 3 test picture, as shown: top row first.
const uint32_t kPicture[3][4] = {
    {0x00FF00, 0xFFFF00, 0x00FFFF, 0xFF00FF},
    {0x808080, 0x000000, 0xFFFFFF, 0xFF8000},
    {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF},
};

struct DocPlan {
    const char* name;
    bool compression = true;
    int pages = 1;          // 0: closed without a page
    bool rich = true;       // fonts, pictures, forms and drawings
    int32_t orientation = 0;
    float margin = 0;
};

// Writes the document; returns how many distinct pictures it draws.
int WriteDocPlan(const DocPlan& layout, const std::string& path, const std::string& folder) {
    c_PDF pdf;
    pdf.SetScaleMode(3);
    pdf.SetPaperSize(0);
    pdf.SetOrientation(layout.orientation);
    pdf.SetMargin(layout.margin);
    pdf.SetTitle("Chart (test) \\ one");
    pdf.SetAuthor("Writer tests");
    pdf.SetKeyWords("pdf");
    pdf.PictureCompression = layout.compression;
    std::string name = path;
    pdf.InitPDFFile(name);
    EXPECT_TRUE(pdf.AccessOK()) << pdf.LastError();
    int images = 0;
    if (layout.rich) {
        for (int f = 0; f < 4; ++f)
            for (int s = 0; s < 4; ++s) pdf.LoadFont("Fnt" + std::to_string(f * 4 + s + 1), kFamilies[f], s);
        pdf.LoadFontStandard("Std1", "Helvetica", 0);
        // The colour picture: rows bottom-up.
        std::string rgb;
        for (int r = 2; r >= 0; --r)
            for (int x = 0; x < 4; ++x)
                rgb += std::string{char(kPicture[r][x] >> 16), char(kPicture[r][x] >> 8), char(kPicture[r][x])};
        pdf.LoadImgFromArray("Img1", rgb, {}, 4, 3, 24, 0);
        std::string grey;
        for (int i = 0; i < 64 * 64; ++i) grey.push_back(char(i % 256));
        pdf.LoadImgFromArray("Img2", grey, {}, 64, 64, 24, 1);
        // BMP files of every depth the writer reads.
        std::vector<uint32_t> pal256(256), pal16(16);
        for (int i = 0; i < 256; ++i) pal256[size_t(i)] = uint32_t(i << 16 | (255 - i) << 8 | 128);
        for (int i = 0; i < 16; ++i) pal16[size_t(i)] = uint32_t(i * 17 * 0x010101);
        std::string rows8, rows4, rows1, rows24;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 12; ++x) rows8.push_back(char(x * 20 + y));
            for (int x = 0; x < 6; ++x) rows4.push_back(char((x * 2 + y) << 4 | (x * 2 + 1 + y) % 16));
            rows4 += std::string(2, '\0');
            rows1 += std::string(y % 2 ? "\xAA\x55\x00\x00" : "\x55\xAA\x00\x00", 4);
            for (int x = 0; x < 5; ++x) rows24 += std::string{char(x * 50), char(y * 25), char(200)};
            rows24.push_back('\0');
        }
        const std::string b8 = folder + "/p8.bmp", b4 = folder + "/p4.bmp", b1 = folder + "/p1.bmp",
                          b24 = folder + "/p24.bmp";
        WriteFile(b8, Bmp(8, 12, 10, pal256, rows8));
        WriteFile(b4, Bmp(4, 12, 10, pal16, rows4));
        WriteFile(b1, Bmp(1, 12, 10, {0x000080, 0xFFFFC0}, rows1));
        WriteFile(b24, Bmp(24, 5, 10, {}, rows24));
        EXPECT_TRUE(pdf.LoadImgFromBMPFile("Img3", b8, 0));
        EXPECT_TRUE(pdf.LoadImgFromBMPFile("Img4", b4, 0));
        EXPECT_TRUE(pdf.LoadImgFromBMPFile("Img5", b1, 1));
        EXPECT_TRUE(pdf.LoadImgFromBMPFile("Img6", b24, 0));
        EXPECT_TRUE(pdf.LoadImgFromBMPFile("Img7", b8, 1));
        images = 7;
        // Forms: a magenta square on every page, a green one on odd pages from page 3.
        pdf.StartObject("Frame", 7);
        pdf.SetColorFill(0xFF00FF);
        pdf.Rectangle(1, 1, 1, 1, 4, 0);
        pdf.SetColorStroke(-128);
        pdf.Rectangle(0.5f, 0.5f, 20, 28.7f, 1, 0.3f);
        pdf.DrawText(10.5f, 0.7f, "frame text", "Fnt1", 8, 2, 0);
        pdf.EndObject();
        pdf.StartObject("Odd", 4 | 8);
        pdf.SetColorFill(0x00FF00);
        pdf.Rectangle(3, 1, 1, 1, 4, 0);
        pdf.DrawImg("Img2", 5, 2, 1, 1);
        pdf.EndObject();
        pdf.StartObject("Nested", 0);
        pdf.DrawObject("Odd");
        pdf.EndObject();
    }
    for (int page = 1; page <= layout.pages; ++page) {
        pdf.BeginPage();
        if (layout.rich && page == 1) {
            pdf.SetColorFill(255);
            pdf.Rectangle(2, 20, 4, 4, 4, 0);  // red, 2..6 cm by 20..24 cm
            pdf.DrawImg("Img1", 10, 27, 8, 6);
            float y = 19;
            for (int f = 1; f <= 16; ++f, y -= 0.6f) {
                pdf.SetColorFill(f % 2 ? 0 : -100);
                pdf.DrawText(2, y, "Font " + std::to_string(f) + ": The quick (brown) fox \\ 0123 \xE9\xFC\x80",
                             "Fnt" + std::to_string(f), 11, 0, 0);
            }
            pdf.DrawText(19, 9, "right aligned", "Fnt2", 12, 1, 0);
            pdf.DrawText(15, 8, "centred and turned", "Fnt5", 12, 2, 30);
            pdf.DrawText(2, 8, "standard font", "Std1", 12, 0, 0);
            pdf.SetCharSpacing(0.5f);
            pdf.SetWordSpacing(3);
            pdf.SetTextHorizontalScaling(80);
            pdf.SetTextRenderingMode(1);
            pdf.DrawText(2, 7, "outlined spaced text", "Fnt2", 14, 0, 0);
            pdf.SetTextRenderingMode(0);
            pdf.SetColorStroke(0x0000FF);
            pdf.SetLineWidth(0.05f);
            pdf.SetDash(0.2f, 0.1f);
            pdf.SetLineCap(1);
            pdf.SetLineJoin(2);
            pdf.SetMiterLimit(4);
            pdf.MoveTo(2, 6);
            pdf.LineTo(8, 6, 0);
            pdf.Curve(9, 7, 10, 5, 11, 6, 1);
            pdf.SetDash(0, 0);
            pdf.Rectangle(12, 4, 4, 2, 7, 0.5f);
            pdf.DrawCircle(4, 3, 1, 5);
            pdf.Arc(8, 3, 1, 0, 270, 0.6f, false, 20, 15, 1);
            pdf.Arc(11, 3, 1, 30, 300, 1, true, 0, 10, 6);
            pdf.DrawImg("Img3", 13, 19, 3, 2.5f);
            pdf.DrawImg("Img4", 16.5f, 19, 3, 2.5f);
            pdf.DrawImg("Img5", 13, 16, 3, 2.5f);
            pdf.DrawImg("Img6", 16.5f, 16, 1.5f, 3);
            pdf.DrawImg("Img7", 18.2f, 16, 1.5f, 1.25f);
            pdf.DrawObject("Nested");
        } else if (layout.rich) {
            pdf.DrawText(2, 27, "Page " + std::to_string(page), "Fnt" + std::to_string(page % 16 + 1), 14, 0, 0);
            pdf.DrawImg("Img1", 2, 26, 2, 1.5f);
        }
        pdf.EndPage();
    }
    pdf.ClosePDFFile();
    return images;
}

// One pixel of a binary PPM (P6) file.
struct Ppm {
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

// Pixel of a point given in centimetres, at 72 dpi (one pixel a point).
std::pair<int, int> Px(float xcm, float ycm) {
    return {int(xcm * 72 / 2.54f), int(842 - ycm * 72 / 2.54f)};
}

bool ReaderNear(uint32_t a, uint32_t b, int tolerance = 8) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
    return true;
}

class PdfReaders : public ::testing::TestWithParam<DocPlan> {
protected:
    void SetUp() override {
        path_ = dir_.file(std::string(GetParam().name) + ".pdf");
        images_ = WriteDocPlan(GetParam(), path_, dir_.path());
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path_)));
        if (const char* keep = std::getenv("TM_PDF_KEEP"))
            WriteFile(std::string(keep) + "/" + GetParam().name + ".pdf", ReadFile(path_));
    }
    int pages() const { return std::max(1, GetParam().pages); }
    TempDir dir_;
    std::string path_;
    int images_ = 0;
};

TEST_P(PdfReaders, QpdfFindsNoErrorOrWarning) {
    REQUIRE_TOOL("qpdf");
    const ToolResult r = RunTool("qpdf", {"--check", QString::fromStdString(path_)});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("No syntax or stream encoding errors found"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_P(PdfReaders, PopplerReadsInfoAndFonts) {
    REQUIRE_TOOL("pdfinfo");
    ToolResult r = RunTool("pdfinfo", {QString::fromStdString(path_)});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    for (const std::string& field : {"Pages: +" + std::to_string(pages()) + "\n", std::string("Title: +Chart \\(test\\) \\\\ one\n"),
                                     std::string("PDF version: +1\\.3\n"),
                                     std::string("Creator: +Threadmoor editor version 1\\.47\n")})
        EXPECT_TRUE(std::regex_search(r.out, std::regex(field))) << field << "\n" << r.out;

    REQUIRE_TOOL("pdffonts");
    r = RunTool("pdffonts", {QString::fromStdString(path_)});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    if (!GetParam().rich) return;
    const std::string fonts = ExpectedFonts();
    size_t start = 0;
    int count = 0;
    while (start < fonts.size()) {
        const size_t end = std::min(fonts.find(';', start), fonts.size());
        const std::string font = fonts.substr(start, end - start);
        start = end + 1;
        ++count;
        // name, type, encoding, embedded: "Arial,Bold  TrueType  WinAnsi  no"
        const std::regex line("\n" + font + " +(TrueType|Type 1) +WinAnsi +no +no +no ");
        EXPECT_TRUE(std::regex_search(r.out, line)) << font << "\n" << r.out;
    }
    EXPECT_EQ(count, 17);
}

TEST_P(PdfReaders, MuPdfInfoAndDrawSayNothingOnStandardError) {
    REQUIRE_TOOL("mutool");
    // Debian's MuPDF says this about itself for every file it opens.
    const auto own = [](std::string err) {
        const std::string note = "warning: ICC support is not available\n";
        if (err.rfind(note, 0) == 0) err.erase(0, note.size());
        return err;
    };
    ToolResult r = RunTool("mutool", {"info", QString::fromStdString(path_)});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(own(r.err), "");
    EXPECT_NE(r.out.find("Pages: " + std::to_string(pages())), std::string::npos) << r.out;
    r = RunTool("mutool", {"draw", "-q", "-r", "36", "-o", QString::fromStdString(dir_.file("m%d.png")),
                           QString::fromStdString(path_)});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(own(r.err), "");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir_.file("m" + std::to_string(pages()) + ".png"))));
}

TEST_P(PdfReaders, PypdfCheckerFindsTheFileSound) {
    const std::string python = "/usr/bin/python3";
    if (!QFileInfo::exists(QString::fromStdString(python)) ||
        RunTool(python, {"-c", "import pypdf"}).code != 0)
        GTEST_SKIP() << "python3-pypdf is not installed";
    QStringList args{QString::fromStdString(std::string(TM_TEST_TOOLS) + "/pdf_check.py"),
                     QString::fromStdString(path_), "--pages", QString::number(pages()), "--images",
                     QString::number(images_)};
    if (GetParam().rich) args << "--fonts" << QString::fromStdString(ExpectedFonts());
    const ToolResult r = RunTool(python, args);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "OK\n");
}

TEST_P(PdfReaders, RenderedPagesShowTheDrawingWhereItWasDrawn) {
    REQUIRE_TOOL("pdftoppm");
    if (!GetParam().rich || GetParam().orientation != 0) {
        const ToolResult r = RunTool("pdftoppm", {"-cropbox", "-r", "72", "-f", "1", "-l", "1", QString::fromStdString(path_),
                                                  QString::fromStdString(dir_.file("s"))});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        Ppm page;
        ASSERT_TRUE(page.read(ReadFile(dir_.file("s-" + std::string(std::to_string(pages()).size() - 1, '0') +
                                                 "1.ppm"))));
        if (!GetParam().rich) {
            // An empty page: white paper everywhere.
            EXPECT_TRUE(page.width == 595 || page.width == 596) << page.width;
            for (int y = 0; y < page.height; y += 7)
                for (int x = 0; x < page.width; x += 7) ASSERT_EQ(page.at(x, y), 0xFFFFFFu) << x << "," << y;
            return;
        }
        // Turned a quarter clockwise and cropped by the margin: the page's
        // (x, y) in points shows at (y - margin, x - margin).
        const float m = GetParam().margin * 72 / 2.54f;
        EXPECT_NEAR(page.width, 842 - 2 * m, 1.5);
        EXPECT_NEAR(page.height, 595.2 - 2 * m, 1.5);
        const float x = 4 * 72 / 2.54f, y = 22 * 72 / 2.54f;  // the red square's centre
        EXPECT_TRUE(ReaderNear(page.at(int(y - m), int(x - m)), 0xFF0000)) << std::hex << page.at(int(y - m), int(x - m));
        return;
    }
    const int last = std::min(3, pages());
    const ToolResult r = RunTool("pdftoppm", {"-r", "72", "-f", "1", "-l", QString::number(last),
                                              QString::fromStdString(path_), QString::fromStdString(dir_.file("r"))});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // pdftoppm numbers its files with as many digits as the document's page count has.
    const std::string suffix = "-" + std::string(std::to_string(pages()).size() - 1, '0');
    Ppm page1;
    ASSERT_TRUE(page1.read(ReadFile(dir_.file("r" + suffix + "1.ppm"))));
    EXPECT_TRUE(page1.width == 595 || page1.width == 596) << page1.width;  // 595.2 points
    auto at = [&](const Ppm& p, float x, float y) {
        const auto [px, py] = Px(x, y);
        return p.at(px, py);
    };
    EXPECT_TRUE(ReaderNear(at(page1, 4, 22), 0xFF0000)) << std::hex << at(page1, 4, 22);     // the red square
    EXPECT_TRUE(ReaderNear(at(page1, 1.5f, 1.5f), 0xFF00FF)) << std::hex << at(page1, 1.5f, 1.5f);  // form on every page
    EXPECT_TRUE(ReaderNear(at(page1, 3.5f, 1.5f), 0xFF00FF) == false);
    // The nested form paints the odd-page square by hand on page 1.
    EXPECT_TRUE(ReaderNear(at(page1, 3.5f, 1.5f), 0x00FF00)) << std::hex << at(page1, 3.5f, 1.5f);
    // The 4 x 3 picture stands upright: 2 cm a cell, top edge at 27 cm.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            const uint32_t got = at(page1, 10 + 2 * col + 1, 27 - 2 * row - 1);
            EXPECT_TRUE(ReaderNear(got, kPicture[row][col])) << row << "," << col << ": " << std::hex << got;
        }
    // Text leaves dark pixels on its line; the paper around stays white.
    int dark = 0;
    for (int x = Px(2, 0).first; x < Px(12, 0).first; ++x)
        for (int y = Px(0, 19.4f).second; y < Px(0, 18.9f).second; ++y)
            if ((page1.at(x, y) & 0xFF) < 100) ++dark;
    EXPECT_GT(dark, 50);
    EXPECT_TRUE(ReaderNear(at(page1, 8, 25), 0xFFFFFF));
    if (last >= 3) {
        Ppm page2, page3;
        ASSERT_TRUE(page2.read(ReadFile(dir_.file("r" + suffix + "2.ppm"))));
        ASSERT_TRUE(page3.read(ReadFile(dir_.file("r" + suffix + "3.ppm"))));
        EXPECT_TRUE(ReaderNear(at(page2, 1.5f, 1.5f), 0xFF00FF));
        EXPECT_TRUE(ReaderNear(at(page2, 3.5f, 1.5f), 0xFFFFFF));  // not on even pages
        EXPECT_TRUE(ReaderNear(at(page3, 3.5f, 1.5f), 0x00FF00));  // odd pages from 3 on
        EXPECT_TRUE(ReaderNear(at(page3, 2.25f, 25.75f), kPicture[0][0]));  // the small picture's top-left cell
    }
}

// The checker is no rubber stamp: a name missing from the resources, a
// cross-reference entry off by one byte and a short picture are all found.
TEST(PdfChecker, FindsBrokenFiles) {
    const std::string python = "/usr/bin/python3";
    if (!QFileInfo::exists(QString::fromStdString(python)) || RunTool(python, {"-c", "import pypdf"}).code != 0)
        GTEST_SKIP() << "python3-pypdf is not installed";
    TempDir dir;
    const std::string good = WriteDoc(
        dir.file("g.pdf"), [](c_PDF& p) { p.PictureCompression = false; },
        [](c_PDF& p) {
            p.LoadFont("Fnt1", "Arial", 0);
            p.LoadImgFromArray("Img1", std::string(12, '\x40'), {}, 2, 2, 24, 0);
        },
        {[](c_PDF& p) {
            p.DrawText(1, 1, "x", "Fnt1", 10, 0, 0);
            p.DrawImg("Img1", 1, 10, 1, 1);
        }});
    auto check = [&](const std::string& bytes) {
        WriteFile(dir.file("c.pdf"), bytes);
        return RunTool(python, {QString::fromStdString(std::string(TM_TEST_TOOLS) + "/pdf_check.py"),
                                QString::fromStdString(dir.file("c.pdf")), "--pages", "1"});
    };
    ASSERT_EQ(check(good).out, "OK\n");
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string b = good;
        const size_t at = b.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) b.replace(at, from.size(), to);
        return b;
    };
    ToolResult r = check(replaced("/Img1 Do", "/Img8 Do"));
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.out.find("XObject /Img8 is not in the resources"), std::string::npos) << r.out;
    r = check(replaced("/Fnt1 10 Tf", "/Fnt2 10 Tf"));
    EXPECT_NE(r.out.find("font /Fnt2 is not in the resources"), std::string::npos) << r.out;
    r = check(replaced("0000000010 00000 n", "0000000011 00000 n"));
    EXPECT_NE(r.out.find("entry of object 1 does not point at its object"), std::string::npos) << r.out;
    r = check(replaced("/Width 2\r", "/Width 9\r"));
    EXPECT_NE(r.out.find("image /Img1: 12 sample bytes"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, PdfReaders,
    ::testing::Values(DocPlan{"rich_compressed", true, 3}, DocPlan{"rich_uncompressed", false, 3},
                      DocPlan{"many_pages", true, 120}, DocPlan{"no_page", true, 0, false},
                      DocPlan{"plain_page", true, 1, false}, DocPlan{"landscape_margin", true, 2, true, 1, 1.5f}),
    [](const ::testing::TestParamInfo<DocPlan>& info) { return std::string(info.param.name); });

} // namespace
