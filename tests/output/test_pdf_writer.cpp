// The PDF writer: file structure, page set-up and numbers, pages, text,
// graphics, pictures, form objects, fonts and the built-in metrics, as the
// bytes of the written file show them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>

#include <QDir>
#include <QFileInfo>

#include <zlib.h>

#include "PdfTestSupport.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

using namespace tme;
using namespace tmpdf;
using namespace std::string_literals;
using tmtest::ErrorOf;
using tmtest::ReadFile;
using tmtest::TempDir;
using tmtest::WriteFile;

namespace {

using Draw = std::function<void(c_PDF&)>;

// The content lines of page 1 of a document whose fonts, pictures and forms
// `between` registers.
std::vector<std::string> PageLines(const Draw& draw, const Draw& between = {}, int32_t scaleMode = 0) {
    // The document lives in a temporary folder of its own, so every call reads back a file that it
    // has just written itself.
    TempDir dir;
    const std::string doc = WriteDoc(dir.file("a.pdf"), [&](c_PDF& p) { p.SetScaleMode(scaleMode); },
                                     between, {draw});
    // The page's content stream follows its page object: the first stream
    // object after the last registered object.
    const std::regex pageRe("(\\d+) 0 obj\r\n<<\r/Type /Page\r");
    // The first match is page 1, whatever number it got. With nothing registered the page is
    // object 5 and its stream object 6; with one standard font in object 5 they move to 6 and 7.
    std::smatch m;
    // Without a page object the result is empty, so a comparison with expected lines fails instead
    // of the number conversion throwing.
    if (!std::regex_search(doc, m, pageRe)) return {};
    return Lines(StreamOf(doc, std::stoi(m[1]) + 1));
}

using L = std::vector<std::string>;

// Sets TZ for one scope.
class ZoneScope {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the variable changes. tzset is needed since localtime_r, unlike
    // localtime, need not look at TZ again by itself.
    explicit ZoneScope(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        // An unset TZ and an empty one mean different things to the C library, so the flag decides
        // between putting the old text back and removing the variable.
        if (had_) setenv("TZ", old_.c_str(), 1); else unsetenv("TZ");
        tzset();
    }
private:
    bool had_ = false;
    std::string old_;
};

// Cross-reference check made from the file's bytes alone: every entry points
// at the start of its object, startxref at the table.
void ExpectXrefSound(const std::string& doc) {
    // The search runs from the end of the file, so the same bytes inside an earlier stream cannot
    // be taken for the real keyword.
    const size_t sx = doc.rfind("startxref\r");
    ASSERT_NE(sx, std::string::npos);
    // "startxref" and its CR are 10 characters, so the decimal offset begins at sx + 10; stoul
    // stops at the first character that is no digit.
    const size_t xref = std::stoul(doc.substr(sx + 10));
    ASSERT_EQ(doc.compare(xref, 6, "xref\r\n"), 0);
    const std::vector<std::string> lines = Lines(doc.substr(xref));
    // The second line of the table reads like "0 8": first object number, then the number of
    // entries. Skipping two characters leaves the count, which includes the free entry 0.
    const int count = std::stoi(lines[1].substr(2));
    EXPECT_EQ(lines[2], "0000000000 65535 f");
    for (int n = 1; n < count; ++n) {
        const std::string& e = lines[static_cast<size_t>(n) + 2];
        // An entry is 10 digits, a space, 5 digits, a space and a letter, 18 characters. With its
        // CR LF it takes the fixed 20 bytes that let a reader jump straight to any entry.
        ASSERT_EQ(e.size(), 18u);
        EXPECT_EQ(e.substr(10), " 00000 n");
        const size_t off = std::stoul(e.substr(0, 10));
        // The whole header is compared at the stored offset, number included, so an entry that
        // points at the start of some other object fails too.
        const std::string head = std::to_string(n) + " 0 obj\r\n";
        EXPECT_EQ(doc.compare(off, head.size(), head), 0) << "object " << n;
    }
    // The trailer's size must be the same count as in the table, that is, the highest object
    // number plus one.
    EXPECT_NE(doc.find("/Size " + std::to_string(count) + "\r"), std::string::npos);
}

} // namespace

// ---------------------------------------------------------------------------
// Document and file structure

TEST(PdfStructure, MinimalDocumentHasTheFixedObjectsTableAndTrailer) {
    TempDir dir;
    // An empty Draw still makes a page but puts nothing on it, so what follows is the least the
    // writer produces: objects 1 to 7, with the page in 5, its stream in 6 and the stream's length
    // in 7.
    const std::string doc = WriteDoc(dir.file("m.pdf"), {}, {}, {Draw{}});
    // The header line takes 10 bytes, which is why the table further down must give offset
    // 0000000010 for object 1.
    EXPECT_EQ(doc.substr(0, 18), "%PDF-1.3\r\n1 0 obj\r");
    EXPECT_EQ(Obj(doc, 1).substr(0, 55), "<<\r/Title ()\r/Author ()\r/Subject ()\r/Keywords ()\r/Creat");
    EXPECT_NE(Obj(doc, 1).find("\r/Creator  (Threadmoor editor version 1.47)\r/Producer (Threadmoor editor - Copyright "),
              std::string::npos);
    EXPECT_EQ(Obj(doc, 2),
              "<<\r/Type /Catalog\r/Pages 3 0 R\r/PageLayout /OneColumn\r/PageMode /UseThumbs\r/Lang (en) \r"
              "/ViewerPreferences << /HideToolbar false /FitWindow true /DisplayDocTitle true /HideWindowUI false "
              ">>\r>>\r\n");
    EXPECT_EQ(Obj(doc, 5), "<<\r/Type /Page\r/Parent 3 0 R\r/Contents 6 0 R\r>>\r\n");
    EXPECT_EQ(Obj(doc, 6), "<< /Length 7 0 R >>\rstream\r\nendstream\r\n");
    // The length has an object of its own because it is known only after the stream has been
    // written. The page object and the stream's dictionary go out first and refer ahead to it.
    EXPECT_EQ(Obj(doc, 7), "0\r\n");
    EXPECT_EQ(Obj(doc, 4), "<<\r/ProcSet [/PDF /Text ]\r>>\r\n");
    EXPECT_EQ(Obj(doc, 3),
              "<<\r/Type /Pages\r/Count 1\r/MediaBox [0 0 595.2 842]\r/CropBox [0 0 595.2 842]\r\r"
              "/Kids [5 0 R  ]\r/Resources 4 0 R\r>>\r\n");
    // Objects 3 and 4 come last in the file.
    EXPECT_LT(doc.find("\n7 0 obj"), doc.find("\n4 0 obj"));
    // The page list and the resources can be completed only when the last page and the last
    // registered object are known. Their numbers 3 and 4 are fixed from the start, so that pages
    // can name them before they exist.
    EXPECT_LT(doc.find("\n4 0 obj"), doc.find("\n3 0 obj"));
    EXPECT_NE(doc.find("xref\r\n0 8\r\n0000000000 65535 f\r\n0000000010 00000 n\r\n"), std::string::npos);
    EXPECT_NE(doc.find("trailer\r<<\r/Size 8\r/Info 1 0 R\r/Root 2 0 R\r>>\r\nstartxref\r"), std::string::npos);
    EXPECT_EQ(doc.substr(doc.size() - 8), "%%EOF\r\r\n");
    ExpectXrefSound(doc);
}

// No BeginPage is called here. Closing adds an empty page itself, since the page tree would
// otherwise have no children, and GetPages counts that page as well.
TEST(PdfStructure, ADocumentWithoutPagesStillGetsOnePage) {
    TempDir dir;
    c_PDF pdf;
    std::string name = dir.file("none.pdf");
    pdf.InitPDFFile(name);
    pdf.ClosePDFFile();
    const std::string doc = ReadFile(name);
    EXPECT_NE(Obj(doc, 3).find("/Count 1\r"), std::string::npos);
    EXPECT_NE(Obj(doc, 3).find("/Kids [5 0 R  ]"), std::string::npos);
    EXPECT_EQ(pdf.GetPages(), 1);
    ExpectXrefSound(doc);
}

// For each zone the expected suffix is worked out from the C library's own offset and compared
// with the one in the file. Where the offset never changes, a literal suffix checks the
// calculation in the test as well.
TEST(PdfStructure, InformationIsEscapedAndTheDateCarriesTheRealZone) {
    TempDir dir;
    // Zones without daylight saving have a fixed suffix; the others follow
    // the system's own offset for today.
    struct Case { const char* zone; const char* suffix; };
    for (const Case& c : {Case{"Asia/Kolkata", "+05'30'"}, Case{"America/New_York", nullptr},
                          Case{"UTC", "+00'00'"}, Case{"Europe/Berlin", nullptr}, Case{"Pacific/Chatham", nullptr}}) {
        // A zone that is not installed is skipped, because the C library would quietly fall back
        // to UTC and the case would prove nothing.
        if (!QFileInfo::exists(QString("/usr/share/zoneinfo/") + c.zone)) continue;
        ZoneScope zone(c.zone);
        std::tm t{};
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &t);
        // tm_gmtoff counts seconds east of UTC. For Kolkata it is 19800, which makes 330 minutes
        // and so +05'30'.
        const long minutes = t.tm_gmtoff / 60;
        char expect[16];
        // The sign is printed apart from the absolute values. Dividing the signed number would put
        // a minus on the minutes as well: -210 has to become -03'30', not -03'-30'.
        std::snprintf(expect, sizeof expect, "%c%02ld'%02ld'", minutes < 0 ? '-' : '+', std::labs(minutes) / 60,
                      std::labs(minutes) % 60);
        const std::string doc = WriteDoc(dir.file("i.pdf"),
                                         [](c_PDF& p) {
                                             // Parentheses delimit a PDF string and the backslash
                                             // escapes, so each of them must come out with a
                                             // backslash in front.
                                             p.SetTitle("a(b)\\c");
                                             p.SetAuthor("Ann");
                                             p.SetSubject("S");
                                             p.SetKeyWords("k1 k2");
                                         },
                                         {}, {Draw{}});
        const std::string info = Obj(doc, 1);
        EXPECT_NE(info.find("/Title (a\\(b\\)\\\\c)\r/Author (Ann)\r/Subject (S)\r/Keywords (k1 k2)\r"),
                  std::string::npos);
        std::smatch m;
        // Group 1 takes the 14 digits from year to seconds, group 2 all that is left up to the
        // closing parenthesis. The closing part of the pattern also requires the date to be the
        // last entry of the dictionary.
        ASSERT_TRUE(std::regex_search(info, m, std::regex("/CreationDate \\(D:(\\d{14})([^)]*)\\)\r>>")));
        EXPECT_EQ(m[2].str(), expect) << c.zone;
        if (c.suffix) EXPECT_EQ(m[2].str(), c.suffix);
        ExpectXrefSound(doc);
    }
}

// InitPDFFile takes the name by reference and writes the one it made up back into it, which is how
// the caller learns where the document went.
TEST(PdfStructure, AnEmptyNameIsMadeUpInTheProgramFolder) {
    c_PDF pdf;
    std::string name;
    pdf.InitPDFFile(name);
    ASSERT_TRUE(pdf.AccessOK()) << pdf.LastError();
    pdf.ClosePDFFile();
    const QFileInfo info(QString::fromStdString(name));
    EXPECT_TRUE(info.exists());
    EXPECT_EQ(info.absolutePath(), QDir(QString::fromStdString(ProgramFolder())).absolutePath());
    const std::string file = info.fileName().toStdString();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(file, m, std::regex("~([0-9A-F]+)\\.pdf")));
    // Day of month, hour, minutes, seconds and one digit.
    const std::string digits = std::to_string(std::stoull(m[1].str(), nullptr, 16));
    EXPECT_TRUE(digits.size() == 8 || digits.size() == 9) << digits;
    // This file stands in the program folder and not in a TempDir, so nothing else would remove
    // it.
    QFile::remove(info.absoluteFilePath());
}

// The first document has a finished page but was never closed. Opening the second must discard it
// and also reset the object numbers, or the second file would start with gaps in its table.
TEST(PdfStructure, ASecondOpeningDropsTheFirstDocumentAndNumbersAfresh) {
    TempDir dir;
    c_PDF pdf;
    std::string a = dir.file("a.pdf"), b = dir.file("b.pdf");
    pdf.InitPDFFile(a);
    pdf.BeginPage();
    pdf.EndPage();
    pdf.InitPDFFile(b);
    // Numbers 1 to 4 are taken as soon as a document is opened, so the first page, font, picture
    // or form gets number 5.
    EXPECT_EQ(pdf.LastObject, 4);
    pdf.ClosePDFFile();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(a)));  // never half written
    EXPECT_EQ(ReadFile(b).substr(0, 18), "%PDF-1.3\r\n1 0 obj\r");
    // A single entry in the folder shows that no working file of the dropped document was left
    // under another name either.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files).size(), 1);
}

TEST(PdfStructure, OrientationAndResourceDictionaries) {
    TempDir dir;
    // Orientation 1 adds a rotation to the page tree, where all pages inherit it. With 2 its place
    // stays empty and only the CR remains.
    std::string doc = WriteDoc(dir.file("r.pdf"), [](c_PDF& p) { p.SetOrientation(1); }, {}, {Draw{}});
    EXPECT_NE(Obj(doc, 3).find("/CropBox [0 0 595.2 842]\r/Rotate 90\r/Kids"), std::string::npos);
    doc = WriteDoc(dir.file("r.pdf"), [](c_PDF& p) { p.SetOrientation(2); }, {}, {Draw{}});
    EXPECT_NE(Obj(doc, 3).find("842]\r\r/Kids"), std::string::npos);

    // Pictures only.
    doc = WriteDoc(dir.file("r.pdf"), {},
                   [](c_PDF& p) { p.LoadImgFromArray("Img1", std::string(3, '\x7f'), {}, 1, 1, 24, 0); }, {Draw{}});
    // A picture brings in the three image procedure sets. Pictures and forms share the /XObject
    // dictionary, pictures first, and a lone CR marks the place of whichever list is empty.
    EXPECT_EQ(Obj(doc, 4), "<<\r/ProcSet [/PDF /Text /ImageB /ImageC /ImageI ]\r/XObject <<\r/Img1 5 0 R \r\r>>\r>>\r\n");
    // Forms only.
    doc = WriteDoc(dir.file("r.pdf"), {},
                   [](c_PDF& p) {
                       // Flags of 0 register the form without painting it on any page, so only the
                       // resource dictionary shows it.
                       p.StartObject("Frm1", 0);
                       p.EndObject();
                   },
                   {Draw{}});
    EXPECT_EQ(Obj(doc, 4), "<<\r/ProcSet [/PDF /Text ]\r/XObject <<\r\r/Frm1 5 0 R \r>>\r>>\r\n");
    // Fonts.
    doc = WriteDoc(dir.file("r.pdf"), {}, [](c_PDF& p) { p.LoadFontStandard("F1", "Helvetica", 0); }, {Draw{}});
    EXPECT_EQ(Obj(doc, 4), "<<\r/Font <<\r/F1 5 0 R \r>>\r/ProcSet [/PDF /Text ]\r>>\r\n");
    ExpectXrefSound(doc);
}

TEST(PdfStructure, AFileThatCannotBeCreatedIsReportedWithItsReason) {
    // The English texts (the test main puts the language back after each test).
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    CfgLanguage = "English";
    LangLoad();
    TempDir dir;
    // A failed opening does not throw. It is reported by AccessOK and LastError, and only the
    // calls that need the file raise an error afterwards.
    c_PDF pdf;
    std::string name = dir.file("missing/folder/x.pdf");
    pdf.InitPDFFile(name);
    EXPECT_FALSE(pdf.AccessOK());
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    // The system's reason may follow the text and differs from system to system.
    EXPECT_EQ(pdf.LastError().rfind(LangText(0x3A46, Quoted(name, true)), 0), 0u) << pdf.LastError();
    EXPECT_EQ(ErrorOf([&] { pdf.BeginPage(); }), ErrBadFileNumber);
    EXPECT_EQ(ErrorOf([&] { pdf.ClosePDFFile(); }), ErrBadFileNumber);
}

// The target exists before the writer starts. It may be replaced only once a document has been
// completed, so an error on the way must leave the old bytes untouched.
TEST(PdfStructure, AFailedWriteLeavesTheOldFileAndNoHalfFile) {
    TempDir dir;
    const std::string target = dir.file("old.pdf");
    WriteFile(target, "old content");
    c_PDF pdf;
    std::string name = target;
    pdf.InitPDFFile(name);
    ASSERT_TRUE(pdf.AccessOK());
    // The picture needs 1024 * 1365 * 3 = 4193280 bytes and the buffer has 4194304, so the samples
    // are long enough and the call cannot fail for that reason.
    std::string noise(4 << 20, '\0');
    uint32_t x = 12345;
    // A fixed seed gives the same bytes in every run. The top byte of each step is taken because
    // the low bits of such a generator repeat after short periods; the unsigned multiplication
    // wraps by definition.
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    int32_t error = 0;
    {
        // The limit of 1 MiB is far below the picture's 4 MiB, so writing must fail. It holds for
        // this block alone, so that the checks afterwards run under normal conditions.
        tmtest::FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.ok());
        pdf.PictureCompression = false;
        // Both calls stand in one lambda because buffering decides whether the error shows up
        // while the picture is written or only on closing.
        error = ErrorOf([&] {
            pdf.LoadImgFromArray("Img1", noise, {}, 1024, 1365, 24, 0);
            pdf.ClosePDFFile();
        });
    }
    EXPECT_EQ(error, ErrDeviceIO);
    EXPECT_FALSE(pdf.LastError().empty());
    EXPECT_FALSE(pdf.AccessOK());
    EXPECT_EQ(ReadFile(target), "old content");
    // Hidden files are listed too, so a working file whose name starts with a dot would be counted
    // as a second entry.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(PdfStructure, AWriterDroppedBeforeClosingLeavesNothing) {
    TempDir dir;
    const std::string target = dir.file("gone.pdf");
    {
        // The inner block ends the writer's life while a page is still open. Its destructor has to
        // discard what was written and must not complete the document.
        c_PDF pdf;
        std::string name = target;
        pdf.InitPDFFile(name);
        pdf.BeginPage();
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
    EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// ---------------------------------------------------------------------------
// Page set-up, units, number text and compression

TEST(PdfSetup, NumberText) {
    // Three decimals at most, no trailing zeros and no minus on a zero. The double nearest to
    // 1.0005 lies a little below that value and rounds down to 1, whereas the one nearest to
    // 0.0005 lies a little above and gives 0.001.
    struct Case { double v; const char* text; };
    for (const Case& c : {Case{842, "842"}, Case{0.5, "0.5"}, Case{-2.25, "-2.25"}, Case{-0.0004, "0"},
                          Case{0.0005, "0.001"}, Case{12.3456, "12.346"}, Case{1.0005, "1"},
                          Case{128.0 / 255.0, "0.502"}, Case{595.27557, "595.276"}, Case{12.0, "12"},
                          Case{-0.0, "0"}, Case{1e-9, "0"}})
        EXPECT_EQ(c_PDF::PdfNumFmt(c.v, 3), c.text) << c.v;
    // PDF has no notation for infinity and none with an exponent, so such values are refused
    // instead of written.
    EXPECT_EQ(ErrorOf([] { c_PDF::PdfNumFmt(1.0 / 0.0, 3); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { c_PDF::PdfNumFmt(2e15, 3); }), ErrOverflow);
}

TEST(PdfSetup, PaperSizesAndUnits) {
    c_PDF p;
    EXPECT_FLOAT_EQ(p.GetPaperWidth(), 595.2f);
    EXPECT_FLOAT_EQ(p.GetPaperHeight(), 842.0f);
    // Mode 3 counts in centimetres: 595.2 / 72 * 2.54 = 20.997, hence the tolerance. In the other
    // direction 21 cm give 595.276 points, so the default size is not exactly 21 cm wide.
    p.SetScaleMode(3);
    EXPECT_NEAR(p.GetPaperWidth(), 21.0, 0.01);
    EXPECT_NEAR(p.GetPaperHeight(), 29.7, 0.01);
    EXPECT_FLOAT_EQ(p.PdfToPoints(21.0f), 595.27557f);
    EXPECT_FLOAT_EQ(p.PdfToPoints(29.7f), 841.88977f);
    // Mode 1 counts in inches, 8.5 * 72 = 612, and mode 2 in millimetres, where 25.4 make one inch
    // or 72 points.
    p.SetScaleMode(1);
    EXPECT_FLOAT_EQ(p.PdfToPoints(8.5f), 612.0f);
    p.SetScaleMode(2);
    EXPECT_NEAR(p.PdfToPoints(25.4f), 72.0f, 1e-4);
    EXPECT_NEAR(p.PdfFromPoints(72.0f), 25.4f, 1e-4);
    // An unknown mode is accepted by the setter, and both conversions then return 0.
    p.SetScaleMode(7);
    EXPECT_EQ(p.PdfToPoints(5.0f), 0.0f);
    EXPECT_EQ(p.PdfFromPoints(5.0f), 0.0f);

    struct Case { int32_t code; float w, h; };
    for (const Case& c : {Case{0, 595.2f, 842}, Case{1, 842, 1190.5f}, Case{2, 612, 792}, Case{3, 612, 864}}) {
        c_PDF q;
        // Size 2 is set first so that code 0 has something to change. On a new object its 595.2 by
        // 842 would already be there as the default.
        q.SetPaperSize(2);
        q.SetPaperSize(c.code);
        EXPECT_EQ(q.PaperWidth, c.w);
        EXPECT_EQ(q.PaperHeight, c.h);
    }
    c_PDF q;
    q.SetPaperSize(2);
    q.SetPaperSize(9);  // no size: unchanged
    EXPECT_EQ(q.PaperWidth, 612.0f);
    // The unit in force when a size is set counts.
    q.SetPaperWidth(100);
    // The width was given as 100 points and is stored in points, so a later change of unit must
    // not convert it again. Setting a measure by hand also moves the size code to 255, as no
    // listed size applies any more.
    q.SetScaleMode(3);
    EXPECT_EQ(q.PaperWidth, 100.0f);
    EXPECT_EQ(q.PaperSize, 255);

    TempDir dir;
    const std::string doc = WriteDoc(dir.file("s.pdf"),
                                     [](c_PDF& p) {
                                         p.SetScaleMode(3);
                                         p.SetPaperWidth(21);
                                         p.SetPaperHeight(29.7f);
                                         p.SetMargin(1);
                                     },
                                     {}, {Draw{}});
    // The margin of 1 cm is 28.346 points and is taken off on all four sides: 595.276 - 28.346
    // leaves 566.929 and 841.89 - 28.346 leaves 813.543, both rounded from the unrounded values.
    EXPECT_NE(Obj(doc, 3).find("/MediaBox [0 0 595.276 841.89]\r/CropBox [28.346 28.346 566.929 813.543]"),
              std::string::npos);
}

TEST(PdfSetup, CompressionGivesAZlibStream) {
    // The three inputs are the edge cases: nothing at all, which must still give a valid stream, a
    // long run that shrinks greatly, and text with a zero byte that must not end it early.
    for (const std::string& in : {std::string(), std::string(100000, 'x'), std::string("abc\0def", 7)}) {
        const std::string z = c_PDF::CompressStream(in);
        ASSERT_FALSE(z.empty());
        // One byte more than needed keeps the buffer from being empty for the empty input. It also
        // leaves room for a surplus byte, which the comparison would then reveal.
        std::string back(in.size() + 1, '\0');
        uLongf n = back.size();
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &n, reinterpret_cast<const Bytef*>(z.data()),
                             z.size()),
                  Z_OK);
        EXPECT_EQ(back.substr(0, n), in);
    }
}

// ---------------------------------------------------------------------------
// Pages

TEST(PdfPages, NumberingReferencesAndStreamLengths) {
    // Each standard font takes one object, 5 and 6 here, and each page three: page, stream and
    // length. The pages therefore start at 7, 10 and 13.
    TempDir dir;
    c_PDF pdf;
    std::string name = dir.file("p.pdf");
    pdf.InitPDFFile(name);
    pdf.LoadFontStandard("F1", "Helvetica", 0);
    pdf.LoadFontStandard("F2", "Courier", 1);
    EXPECT_EQ(pdf.BeginPage(), 1);
    pdf.EndPage();
    // After EndPage this field holds the length of the finished stream, no longer a position in
    // the file. The form tests use it in the same way.
    EXPECT_EQ(pdf.StreamStart, 0);
    pdf.BeginPage();
    pdf.SetLineWidth(1);  // "1 w": 3 characters
    pdf.EndPage();
    // The three characters of "1 w" and the CR LF behind them make 5 bytes. Object 12, the length
    // object of page 2, must show the same number.
    EXPECT_EQ(pdf.StreamStart, 5);
    EXPECT_EQ(pdf.BeginPage(), 3);
    pdf.EndPage();
    EXPECT_EQ(pdf.PageRefs, "7 0 R 10 0 R 13 0 R ");
    EXPECT_EQ(pdf.GetPages(), 3);
    pdf.ClosePDFFile();
    const std::string doc = ReadFile(name);
    EXPECT_EQ(Obj(doc, 7), "<<\r/Type /Page\r/Parent 3 0 R\r/Contents 8 0 R\r>>\r\n");
    EXPECT_EQ(Obj(doc, 8), "<< /Length 9 0 R >>\rstream\r\nendstream\r\n");
    EXPECT_EQ(Obj(doc, 12), "5\r\n");
    EXPECT_NE(Obj(doc, 3).find("/Count 3\r"), std::string::npos);
    ExpectXrefSound(doc);
}

TEST(PdfPages, CallsOutOfOrderAreRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    c_PDF pdf;
    std::string name = dir.file("o.pdf");
    // Before a file is opened the error is the one for a bad file number. Once it is open, a call
    // in the wrong order gives ErrInvalidArgument instead.
    EXPECT_EQ(ErrorOf([&] { pdf.BeginPage(); }), ErrBadFileNumber);
    pdf.InitPDFFile(name);
    EXPECT_EQ(ErrorOf([&] { pdf.EndPage(); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.SetLineWidth(1); }), ErrInvalidArgument);  // no page open
    pdf.BeginPage();
    // The position is taken with the page open and compared after all the refusals. A check made
    // too late, after the first bytes had gone out, would move it and damage the page's stream.
    const int64_t at = pdf.FilePosition();
    EXPECT_EQ(ErrorOf([&] { pdf.BeginPage(); }), ErrInvalidArgument);
    // Fonts, pictures and forms are objects of their own and cannot start inside the stream of an
    // open page, so they must be registered before or between pages.
    EXPECT_EQ(ErrorOf([&] { pdf.LoadFont("F1", "Arial", 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.LoadImgFromArray("I", "abc", {}, 1, 1, 24, 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.StartObject("X", 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.EndObject(); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.ClosePDFFile(); }), ErrInvalidArgument);
    EXPECT_EQ(pdf.FilePosition(), at);
    // The refused calls must not have changed the state either: the page can still be ended and
    // the document closed with a correct table.
    pdf.EndPage();
    pdf.ClosePDFFile();
    ExpectXrefSound(ReadFile(name));
}

// ---------------------------------------------------------------------------
// Text

TEST(PdfText, DrawTextWritesOneTextObject) {
    // The arguments are x, y, text, font name, size, alignment and angle. In centimetres 2 and 3
    // become 56.693 and 85.039 points, but the size stays 10, as it is always given in points.
    const Draw font = [](c_PDF& p) { p.LoadFont("Fnt1", "Arial", 0); };
    EXPECT_EQ(PageLines([](c_PDF& p) { p.DrawText(2, 3, "Key", "Fnt1", 10, 0, 0); }, font, 3),
              (L{"BT", "/Fnt1 10 Tf", "56.693 85.039 Td", "(Key) Tj", "ET"}));
    // Turned text needs a full matrix in place of the plain offset, made of cos, sin, -sin, cos
    // and the position. For 90 degrees that is 0 1 -1 0.
    EXPECT_EQ(PageLines([](c_PDF& p) { p.DrawText(2, 3, "Key", "Fnt1", 10, 0, 90); }, font, 3)[2],
              "0 1 -1 0 56.693 85.039 Tm");
    EXPECT_EQ(PageLines([](c_PDF& p) { p.DrawText(0, 0, "", "Fnt1", 12, 0, 180); }, font),
              (L{"BT", "/Fnt1 12 Tf", "-1 0 0 -1 0 0 Tm", "() Tj", "ET"}));
    // Only an angle of exactly 0 takes the short form with Td. A full turn goes through the
    // matrix, and the tiny remainder of its sine must be written as 0 without a minus.
    for (float angle : {360.0f, -360.0f})
        EXPECT_EQ(PageLines([&](c_PDF& p) { p.DrawText(1, 2, "x", "Fnt1", 12, 0, angle); }, font)[2],
                  "1 0 0 1 1 2 Tm");
    EXPECT_EQ(PageLines([](c_PDF& p) { p.DrawText(1, 2, "a(b)\\c", "Fnt1", 12, 0, 0); }, font)[3],
              "(a\\(b\\)\\\\c) Tj");
}

TEST(PdfText, AlignmentMeasuresWithTheFontsWidths) {
    const Draw fonts = [](c_PDF& p) {
        p.LoadFont("Fnt1", "Arial", 0);
        p.LoadFontStandard("Std", "Helvetica", 0);
    };
    // "AB" in Arial at 10 points is 13.34 points wide.
    struct Case { int32_t align; float angle; const char* position; };
    // Alignment 1 moves the start back by the whole width, 100 - 13.34 = 86.66, and 2 by half of
    // it, 100 - 6.67 = 93.33; 3 and -1 count as no alignment. At 90 degrees the text runs upwards,
    // so the shift goes into y: 50 - 13.34 = 36.66.
    for (const Case& c : {Case{0, 0, "100 50 Td"}, Case{3, 0, "100 50 Td"}, Case{-1, 0, "100 50 Td"},
                          Case{1, 0, "86.66 50 Td"}, Case{2, 0, "93.33 50 Td"},
                          Case{1, 90, "0 1 -1 0 100 36.66 Tm"}, Case{2, 90, "0 1 -1 0 100 43.33 Tm"}})
        EXPECT_EQ(PageLines([&](c_PDF& p) { p.DrawText(100, 50, "AB", "Fnt1", 10, c.align, c.angle); }, fonts)[2],
                  c.position)
            << c.align << " " << c.angle;
    // A standard font cannot be measured: the start stays on the point.
    EXPECT_EQ(PageLines([](c_PDF& p) { p.DrawText(100, 50, "AB", "Std", 10, 1, 0); }, fonts)[2], "100 50 Td");
    // Half the scaling, half the shift.
    EXPECT_EQ(PageLines([](c_PDF& p) {
                  // The measured width follows the horizontal scaling, 13.34 * 0.5 = 6.67, so
                  // alignment 1 now starts at 93.33. The order matters: scaling set after the text
                  // would no longer affect its position.
                  p.SetTextHorizontalScaling(50);
                  p.DrawText(100, 50, "AB", "Fnt1", 10, 1, 0);
              },
                        fonts),
              (L{"50 Tz", "BT", "/Fnt1 10 Tf", "93.33 50 Td", "(AB) Tj", "ET"}));
}

TEST(PdfText, TextStateSettersAndRefusals) {
    // A setter writes its operator on each call, even when the value is the same as before. A
    // rendering mode outside 0 to 2 is dropped without an error, and -0.0004 is judged by its
    // value and not by the "0" it would be printed as.
    EXPECT_EQ(PageLines([](c_PDF& p) {
                  p.SetWordSpacing(0);
                  p.SetWordSpacing(0);
                  p.SetCharSpacing(0.25f);
                  p.SetTextHorizontalScaling(100);
                  for (float m : {3.0f, -0.0004f, 2.0f, 1.5f, 0.0f}) p.SetTextRenderingMode(m);
              }),
              (L{"0 Tw", "0 Tw", "0.25 Tc", "100 Tz", "2 Tr", "1.5 Tr", "0 Tr"}));
    TempDir dir;
    c_PDF pdf;
    std::string name = dir.file("t.pdf");
    pdf.InitPDFFile(name);
    pdf.BeginPage();
    const int64_t at = pdf.FilePosition();
    // The font is looked up before the text object is begun, so an unknown name leaves no BT
    // without its ET in the stream.
    EXPECT_EQ(ErrorOf([&] { pdf.DrawText(0, 0, "x", "Nope", 10, 0, 0); }), ErrInvalidArgument);
    EXPECT_EQ(pdf.FilePosition(), at);
}

// ---------------------------------------------------------------------------
// Graphics state and paths

TEST(PdfGraphics, ColoursAndLineStyle) {
    EXPECT_EQ(PageLines([](c_PDF& p) {
                  // Values from 0 down to -255 are greys: -128 gives 128 / 255 = 0.502. The others
                  // are colours with red in the lowest byte, so 1 is red 1 / 255 = 0.004. The top
                  // byte is ignored, which makes 0x030000FF plain red and -16777216, 0xFF000000,
                  // black.
                  for (int32_t c : {0, -255, -128, 1, 0x030000FF, 8421504, -16777216}) p.SetColorFill(c);
                  p.SetColorStroke(255);
                  p.SetColorStroke(-51);
                  p.SetDash(0, 0);
                  p.SetDash(0, 3);
                  p.SetLineWidth(0);
                  p.SetLineWidth(-2);
                  // Caps and joins outside 0 to 2 write nothing, and neither does a miter limit
                  // below 1, so of each series only the valid values appear in the expected lines.
                  // A negative line width, on the other hand, is passed on as it is.
                  for (int16_t v : {3, -1, 1}) p.SetLineCap(v);
                  for (int16_t v : {3, -1, 2}) p.SetLineJoin(v);
                  for (float v : {0.5f, 1.0f, 10.0f}) p.SetMiterLimit(v);
              }),
              (L{"0 g", "1 g", "0.502 g", "0.004 0 0 rg", "1 0 0 rg", "0.502 0.502 0.502 rg", "0 0 0 rg", "1 0 0 RG",
                 "0.2 G", "[ ] 0 d", "[0 3] 0 d", "0 w", "-2 w", "1 J", "2 j", "1 M", "10 M"}));
    // Centimetres: the dash is converted, the miter limit is not.
    EXPECT_EQ(PageLines([](c_PDF& p) {
                  p.SetDash(0.2f, 0.1f);
                  // The miter limit is a ratio of lengths and has no unit, unlike the dash of 0.2
                  // cm = 5.669 points and the line width of 1 cm = 28.346 points.
                  p.SetMiterLimit(2);
                  p.SetLineWidth(1);
              },
                        {}, 3),
              (L{"[5.669 2.835] 0 d", "2 M", "28.346 w"}));
    // Below -255 with low bits set: an overflow, and nothing written.
    TempDir dir;
    c_PDF pdf;
    std::string name = dir.file("c.pdf");
    pdf.InitPDFFile(name);
    pdf.BeginPage();
    const int64_t at = pdf.FilePosition();
    // As 32 bits -256 is 0xFFFFFF00 and -16776961 is 0xFF0000FF, both with something in the lower
    // 24 bits. The accepted -16777216 of the list above has none there.
    EXPECT_EQ(ErrorOf([&] { pdf.SetColorStroke(-256); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([&] { pdf.SetColorFill(-16776961); }), ErrOverflow);
    EXPECT_EQ(pdf.FilePosition(), at);
}

TEST(PdfGraphics, PaintingModes) {
    // The index is the mode's lower three bits: 1 strokes, 2 closes, 4 fills. Mode 6 gives a bare
    // "f" because filling closes the path by itself, while 7 needs "b" so that the outline is
    // closed too.
    const std::vector<L> expect = {{}, {"S"}, {"h"}, {"h", "S"}, {"f"}, {"B"}, {"f"}, {"b"}};
    for (int32_t mode = 0; mode < 16; ++mode) {
        L want{"1 2 l"};
        // Modes 8 to 15 must behave like 0 to 7, since higher bits play no part in painting.
        for (const auto& s : expect[static_cast<size_t>(mode & 7)]) want.push_back(s);
        EXPECT_EQ(PageLines([&](c_PDF& p) { p.LineTo(1, 2, mode); }), want) << mode;
    }
}

TEST(PdfGraphics, RectanglesCirclesAndCurves) {
    // The corners are Bézier curves with control points 0.55 of the radius from each end. With
    // radius 10 the first runs from 90 0 by way of 90 + 5.5 = 95.5 to 100 10. The path starts
    // behind the lower left corner and goes round anticlockwise.
    EXPECT_EQ(PageLines([](c_PDF& p) { p.Rectangle(0, 0, 100, 50, 1, 10); }),
              (L{"n", "10 0 m", "90 0 l", "95.5 0 100 4.5 100 10 c", "100 40 l", "100 45.5 95.5 50 90 50 c",
                 "10 50 l", "4.5 50 0 45.5 0 40 c", "0 10 l", "0 4.5 4.5 0 10 0 c", "S"}));
    EXPECT_EQ(PageLines([](c_PDF& p) {
                  // Without a positive radius the short operator "re" is enough. Mode 5 fills and
                  // strokes, while mode 0 leaves the path unpainted for the caller to go on with.
                  p.Rectangle(1, 2, 3, 4, 5, 0);
                  p.Rectangle(1, 2, 3, 4, 0, -1);
              }),
              (L{"n", "1 2 3 4 re", "B", "n", "1 2 3 4 re"}));
    // 2 wide, 1 high, radius 5: limited to 1 by the width, then 0.5 by the height.
    EXPECT_EQ(PageLines([](c_PDF& p) { p.Rectangle(0, 0, 2, 1, 4, 5); })[1], "0.5 0 m");
    // Four quarter curves start at the lowest point, 50 - 10 = 40, and use the same factor as the
    // rounded corners: 50 + 5.5 = 55.5. Mode 4 only fills.
    EXPECT_EQ(PageLines([](c_PDF& p) { p.DrawCircle(50, 50, 10, 4); }),
              (L{"50 40 m", "55.5 40 60 44.5 60 50 c", "60 55.5 55.5 60 50 60 c", "44.5 60 40 55.5 40 50 c",
                 "40 44.5 44.5 40 50 40 c", "f"}));
    EXPECT_EQ(PageLines([](c_PDF& p) {
                  p.MoveTo(1, 1);
                  p.Curve(1, 2, 3, 4, 5, 6, 3);
              }),
              (L{"1 1 m", "1 2 3 4 5 6 c", "h", "S"}));
}

// The arguments are centre, radius, start and end angle, height ratio, pie, rotation, step and
// mode. The ratio acts on y before the rotation: with radius 10, ratio 0.5 and rotation 90 around
// 5 5, the point at 0 degrees is (10, 0), turns to (0, 10) and lands on 5 15; the one at 90
// degrees is (0, 5), turns to (-5, 0) and lands on 0 5.
TEST(PdfGraphics, Arcs) {
    // An open arc moves to the centre first and then again to its first point, so no line joins
    // the two. That first point is also written once more as a line of no length. At 45 degrees
    // both coordinates are 10 * 0.7071.
    EXPECT_EQ(PageLines([](c_PDF& p) { p.Arc(0, 0, 10, 0, 90, 1, false, 0, 45, 1); }),
              (L{"n", "0 0 m", "10 0 m", "10 0 l", "7.071 7.071 l", "0 10 l", "S"}));
    // Four points from 0 to 90 by 30; to 100 the last point is still 90.
    for (float end : {90.0f, 100.0f}) {
        const L lines = PageLines([&](c_PDF& p) { p.Arc(0, 0, 10, 0, end, 1, false, 0, 30, 1); });
        // Eight lines are "n", two moves, the points at 0, 30, 60 and 90 degrees and "S". The last
        // point therefore has index 6, and a fifth one at 120 degrees would lie beyond the end.
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[6], "0 10 l");
    }
    // Filled: always a pie from the centre, around and back.
    EXPECT_EQ(PageLines([](c_PDF& p) { p.Arc(5, 5, 10, 0, 90, 0.5f, false, 90, 90, 5); }),
              (L{"n", "5 5 m", "5 15 l", "0 5 l", "5 5 l", "B"}));
    // Downwards, and a start beyond the end makes no point.
    EXPECT_EQ(PageLines([](c_PDF& p) { p.Arc(0, 0, 10, 90, 0, 1, true, 0, -90, 1); }),
              (L{"n", "0 0 m", "0 10 l", "10 0 l", "0 0 l", "S"}));
    // With a positive step the start at 90 is already past the end at 0. The loop makes no point,
    // yet the path is still begun and painted.
    EXPECT_EQ(PageLines([](c_PDF& p) { p.Arc(0, 0, 10, 90, 0, 1, false, 0, 30, 1); }), (L{"n", "0 0 m", "S"}));
    TempDir dir;
    c_PDF pdf;
    std::string name = dir.file("a.pdf");
    pdf.InitPDFFile(name);
    pdf.BeginPage();
    // A step of 0 would never reach the end, and 3e7 degrees by steps of 1 would write tens of
    // millions of lines. Both are refused before the loop.
    EXPECT_EQ(ErrorOf([&] { pdf.Arc(0, 0, 1, 0, 90, 1, false, 0, 0, 1); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.Arc(0, 0, 1, 0, 3e7f, 1, false, 0, 1, 1); }), ErrInvalidArgument);
}

// ---------------------------------------------------------------------------
// Pictures

TEST(PdfPictures, ReadingBmpFiles) {
    TempDir dir;
    const std::string f = dir.file("p.bmp");
    std::string px, pal;
    int32_t w = 0, h = 0;
    uint8_t bits = 0;

    // 24 bits, width 5: rows of 16 bytes; the array keeps 32 bytes, the last 2 zero.
    std::string rows;
    for (int r = 0; r < 2; ++r) {
        // BMP files store blue, green, red. The three parts have different ranges, so a wrong
        // order or a shifted row shows up in the comparisons below.
        for (int x = 0; x < 5; ++x) rows += std::string{char(x), char(10 + r), char(200)};  // blue, green, red
        // A row of 5 pixels has 15 bytes and is padded to 16. The filler is not zero, so it would
        // be noticed if it were copied into the array.
        rows += std::string(1, '\xEE');
    }
    WriteFile(f, Bmp(24, 5, 2, {}, rows));
    ASSERT_TRUE(c_PDF::PdfReadBmp(f, px, pal, w, h, bits, 0));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bits, 24);
    ASSERT_EQ(px.size(), 32u);
    // The order has been turned to red, green, blue. Rows are packed without filler, so the second
    // starts at byte 15, 30 bytes are used and the remaining 2 stay zero.
    EXPECT_EQ(px.substr(0, 6), (std::string{char(200), char(10), char(0), char(200), char(10), char(1)}));
    EXPECT_EQ(px.substr(15, 3), (std::string{char(200), char(11), char(0)}));
    EXPECT_EQ(px.substr(30), std::string(2, '\0'));
    EXPECT_TRUE(pal.empty());

    // 24 bits grey: white is limited to 255.
    WriteFile(f, Bmp(24, 1, 1, {}, std::string("\xFF\xFF\xFF\x00", 4)));
    // The last argument 1 asks for grey, which leaves one byte for each pixel.
    ASSERT_TRUE(c_PDF::PdfReadBmp(f, px, pal, w, h, bits, 1));
    EXPECT_EQ(px, std::string(1, '\xFF'));

    // 8 bits, width 3: 3 bytes a row, a 768-byte palette; red stored as blue 0, green 0, red 255.
    std::vector<uint32_t> table(256, 0);
    table[1] = 0xFF0000;
    WriteFile(f, Bmp(8, 3, 2, table, std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8)));
    ASSERT_TRUE(c_PDF::PdfReadBmp(f, px, pal, w, h, bits, 0));
    // Each stored row has a fourth byte as filler, and none of the two must be left in the array.
    EXPECT_EQ(px, "\x01\x02\x03\x04\x05\x06");
    ASSERT_EQ(pal.size(), 768u);
    // The s suffix keeps the zero bytes; as a plain literal the expected text would end after its
    // first byte.
    EXPECT_EQ(pal.substr(3, 3), "\xFF\x00\x00"s);
    ASSERT_TRUE(c_PDF::PdfReadBmp(f, px, pal, w, h, bits, 1));
    // In grey the palette has one byte for each entry in place of three. Pure red becomes 84,
    // about 0.33 of 255.
    ASSERT_EQ(pal.size(), 256u);
    EXPECT_EQ(uint8_t(pal[1]), 84);

    // 4 bits, width 7: 4 bytes a row, all kept; 1 bit, width 33: 8 bytes stored, 5 kept.
    WriteFile(f, Bmp(4, 7, 1, std::vector<uint32_t>(16, 0), "\x12\x34\x56\x70"));
    ASSERT_TRUE(c_PDF::PdfReadBmp(f, px, pal, w, h, bits, 0));
    EXPECT_EQ(px, "\x12\x34\x56\x70");
    // A palette has three bytes for each entry: 16 * 3 = 48 here and 256 * 3 = 768 for 8 bits.
    EXPECT_EQ(pal.size(), 48u);
    WriteFile(f, Bmp(1, 33, 1, {0, 0xFFFFFF}, "\xAA\xBB\xCC\xDD\x80\x00\x00\x00"s));
    // 33 pixels of one bit need 5 bytes, but a stored row is filled up to a multiple of 4, so 3 of
    // its 8 bytes must go.
    ASSERT_TRUE(c_PDF::PdfReadBmp(f, px, pal, w, h, bits, 0));
    EXPECT_EQ(px, "\xAA\xBB\xCC\xDD\x80");
    EXPECT_EQ(pal, "\x00\x00\x00\xFF\xFF\xFF"s);

    // A top-down file gives the same bottom-up array; a larger header is skipped.
    WriteFile(f, Bmp(8, 3, -2, table, std::string("\x04\x05\x06\x00\x01\x02\x03\x00", 8), 108));
    // A negative height means that the top row comes first in the file. The rows are swapped to
    // match the earlier file and the height is returned as positive 2. The header of 108 bytes
    // checks that the colour table is looked for behind the real header size and not at a fixed
    // place.
    ASSERT_TRUE(c_PDF::PdfReadBmp(f, px, pal, w, h, bits, 0));
    EXPECT_EQ(px, "\x01\x02\x03\x04\x05\x06");
    EXPECT_EQ(h, 2);
}

TEST(PdfPictures, FilesTheWriterDoesNotReadAreRefused) {
    TempDir dir;
    const std::string f = dir.file("bad.bmp");
    const std::string good = Bmp(24, 1, 1, {}, std::string(4, '\0'));
    // Rows of 4 pixels have exactly 12 bytes and need no filler, so 48 bytes are complete and
    // taking off a single one cuts into the last row.
    std::string shortData = Bmp(24, 4, 4, {}, std::string(48, '\0'));
    shortData.resize(shortData.size() - 1);
    struct Case { std::string bytes; const char* what; };
    // Each entry breaks one rule of the format or of what the reader handles. The huge size would
    // need about 1.4e19 bytes, more than a signed 64-bit number can hold, so it also tests that
    // the size calculation does not wrap to something small.
    const std::vector<Case> cases = {
        {"BA" + good.substr(2), "signature BA"},   {"MB" + good.substr(2), "signature MB"},
        {"", "empty file"},                         {"BM", "headers cut short"},
        {Bmp(16, 1, 1, {}, std::string(4, '\0')), "16 bits"},
        {Bmp(32, 1, 1, {}, std::string(4, '\0')), "32 bits"},
        {Bmp(8, 1, 1, std::vector<uint32_t>(256, 0), std::string(4, '\0'), 40, 1), "run-length"},
        {Bmp(24, 0, 1, {}, ""), "width 0"},        {shortData, "data cut short"},
        {Bmp(8, 1, 1, std::vector<uint32_t>(3, 0), "", 40), "colour table cut short"},
        {Bmp(24, 0x7FFFFFFF, 0x7FFFFFFF, {}, std::string(4, '\0')), "huge size"},
    };
    for (const Case& c : cases) {
        WriteFile(f, c.bytes);
        // The outputs start with marked values. A refusal must leave them alone, so a caller never
        // sees the size of one picture together with the samples of another.
        std::string px = "keep", pal;
        int32_t w = 7, h = 0;
        uint8_t bits = 0;
        EXPECT_FALSE(c_PDF::PdfReadBmp(f, px, pal, w, h, bits, 0)) << c.what;
        EXPECT_EQ(px, "keep");
        EXPECT_EQ(w, 7);
    }
    {
        std::string px, pal;
        int32_t w = 0, h = 0;
        uint8_t bits = 0;
        EXPECT_FALSE(c_PDF::PdfReadBmp(dir.file("missing.bmp"), px, pal, w, h, bits, 0));
    }

    c_PDF pdf;
    std::string name = dir.file("x.pdf");
    pdf.InitPDFFile(name);
    WriteFile(f, "MB" + good.substr(2));
    const int64_t at = pdf.FilePosition();
    // A file that cannot be read is an expected case: the method returns false and sets LastError,
    // without raising. No object number is used up and no resource entry is made, so the document
    // can go on.
    EXPECT_FALSE(pdf.LoadImgFromBMPFile("Img1", f, 0));
    EXPECT_FALSE(pdf.LastError().empty());
    EXPECT_EQ(pdf.LastObject, 4);
    EXPECT_EQ(pdf.FilePosition(), at);
    EXPECT_TRUE(pdf.ImageResources.empty());
}

TEST(PdfPictures, ImageObjectsAndDrawing) {
    TempDir dir;
    const std::string f = dir.file("i.bmp");
    std::vector<uint32_t> table(256, 0);
    table[1] = 0xFF0000;
    WriteFile(f, Bmp(8, 3, 1, table, std::string("\x01\x01\x01\x00", 4)));
    std::string pixels(200 * 100 * 3, '\x40');
    const std::string doc = WriteDoc(dir.file("i.pdf"), {},
                                     [&](c_PDF& p) {
                                         p.LoadImgFromArray("Img1", pixels, {}, 200, 100, 24, 0);
                                         EXPECT_TRUE(p.LoadImgFromBMPFile("Img2", f, 0));
                                         // 9 pixels of one bit take 2 bytes a row, so two rows
                                         // make 4 bytes. The grey palette has one byte for each of
                                         // its two entries, black and white.
                                         p.LoadImgFromArray("Img3", std::string(4, '\0'), "\x00\xFF"s, 9, 2, 1, 1);
                                         // A picture takes two objects, samples and length, and a
                                         // third when it has a palette. Hence 5, 7 and 10, with
                                         // the page at 13 and its stream at 14.
                                         EXPECT_EQ(p.ImageResources, "/Img1 5 0 R \r/Img2 7 0 R \r/Img3 10 0 R \r");
                                     },
                                     {[](c_PDF& p) { p.DrawImg("Img1", 36, 800, 523.2f, 700); }});
    const std::string img1 = Obj(doc, 5);
    EXPECT_EQ(img1.substr(0, img1.find("stream")),
              "<<\r/Type /XObject\r/Subtype /Image\r/Name /Img1\r/Width 200\r/Height 100\r/Filter /FlateDecode\r\n"
              "/BitsPerComponent 8\r/ColorSpace /DeviceRGB\r/Length 6 0 R\r\n>>\r");
    const std::string data = StreamOf(doc, 5);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.back(), '\r');
    // The stream helper returns the CR too, so the stored length must be one less than what was
    // read. Counting it in would make the length wrong for every reader that relies on it.
    EXPECT_EQ(Obj(doc, 6), std::to_string(data.size() - 1) + "\r\n");  // the CR before endstream is no data
    std::string back(pixels.size(), '\0');
    uLongf n = back.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
                         data.size() - 1),
              Z_OK);
    EXPECT_EQ(back, pixels);

    EXPECT_NE(Obj(doc, 7).find("\r\n/BitsPerComponent 8\r/ColorSpace [/Indexed /DeviceRGB 255 9 0 R]\r/Length 8 0 R\r\n"),
              std::string::npos);
    const std::string pal = Obj(doc, 9);
    // The dictionary and the stream keyword take 25 bytes, so entry n of the palette starts at 25
    // + 3 * n. Entry 1 is the red set in the table above, now in the order red, green, blue.
    EXPECT_EQ(pal.substr(0, 25), "<</Length 768 >>\rstream\r\n");
    EXPECT_EQ(pal.substr(25 + 3, 3), "\xFF\x00\x00"s);
    EXPECT_EQ(pal.substr(25 + 768), "\rendstream\r\n");
    EXPECT_NE(Obj(doc, 10).find("/BitsPerComponent 1\r/ColorSpace [/Indexed /DeviceGray 1 12 0 R]"), std::string::npos);

    const L page = Lines(StreamOf(doc, 14));
    // The height is negated, so the picture hangs from y = 800 down to 100. PDF puts the first row
    // at the top of the unit square, and the flip brings it to the bottom, which is right for
    // arrays stored bottom-up. The parts are separated by CR alone and so count as one line.
    EXPECT_EQ(page, (L{"q\r523.2  0 0 -700 36 800 cm\r/Img1 Do\rQ"}));
    ExpectXrefSound(doc);
}

TEST(PdfPictures, UncompressedSamplesAndBadArraysAreRefused) {
    TempDir dir;
    // Without compression the samples stand in the file as given and the dictionary must not name
    // a filter, or a reader would try to unpack them.
    const std::string doc = WriteDoc(dir.file("u.pdf"), [](c_PDF& p) { p.PictureCompression = false; },
                                     [](c_PDF& p) { p.LoadImgFromArray("Img1", "\x01\x02\x03", {}, 1, 1, 24, 0); },
                                     {Draw{}});
    EXPECT_EQ(Obj(doc, 5).find("/Filter"), std::string::npos);
    EXPECT_EQ(StreamOf(doc, 5), "\x01\x02\x03\r");
    EXPECT_EQ(Obj(doc, 6), "3\r\n");

    c_PDF pdf;
    std::string name = dir.file("b.pdf");
    pdf.InitPDFFile(name);
    const int64_t at = pdf.FilePosition();
    // One pixel of 24 bits needs 3 bytes and gets 2. The next calls each break one other rule: a
    // palette of 5 bytes where two colours need 6, an unsupported depth, a width of 0, and a space
    // in the name, which would end it in the file.
    EXPECT_EQ(ErrorOf([&] { pdf.LoadImgFromArray("A", "\x01\x02", {}, 1, 1, 24, 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.LoadImgFromArray("A", "\x01", std::string(5, '\0'), 1, 1, 1, 0); }),
              ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.LoadImgFromArray("A", "\x01\x02\x03", {}, 1, 1, 16, 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.LoadImgFromArray("A", "\x01\x02\x03", {}, 0, 1, 24, 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.LoadImgFromArray("A b", "\x01\x02\x03", {}, 1, 1, 24, 0); }), ErrInvalidArgument);
    pdf.LoadImgFromArray("A", "\x01\x02\x03", {}, 1, 1, 24, 0);
    const int64_t after = pdf.FilePosition();
    // The same name a second time would make two entries for one key in the resource dictionary.
    // The refusal must come before the picture's bytes go out, which the unchanged position shows.
    EXPECT_EQ(ErrorOf([&] { pdf.LoadImgFromArray("A", "\x01\x02\x03", {}, 1, 1, 24, 0); }), ErrInvalidArgument);
    EXPECT_EQ(pdf.FilePosition(), after);
    EXPECT_GT(after, at);
    pdf.BeginPage();
    EXPECT_EQ(ErrorOf([&] { pdf.DrawImg("Img9", 0, 0, 1, 1); }), ErrInvalidArgument);
}

// ---------------------------------------------------------------------------
// Form objects

TEST(PdfForms, DictionaryAndLength) {
    TempDir dir;
    const std::string doc = WriteDoc(dir.file("f.pdf"), {},
                                     [](c_PDF& p) {
                                         // Each form takes two objects, stream and length: 5 and
                                         // 6, then 7 and 8. The page follows at 9 and its stream
                                         // at 10. Flags of 0 leave the painting to DrawObject, so
                                         // the unused Frm1 is not in the page.
                                         p.StartObject("Frm1", 0);
                                         p.EndObject();
                                         p.StartObject("Frm2", 0);
                                         p.SetLineWidth(2);
                                         p.EndObject();
                                     },
                                     {[](c_PDF& p) { p.DrawObject("Frm2"); }});
    EXPECT_EQ(Obj(doc, 5),
              "<<\r/Type /XObject\r/Subtype /Form\r/FormType 1\r/Name /Frm1\r/BBox [0 0 595.2 842]\r"
              "/Matrix [1 0 0 1 0 0]\r/Resources 4 0 R\r/Length 6 0 R >>\rstream\r\nendstream\r\n");
    EXPECT_EQ(Obj(doc, 6), "0\r\n");
    // Between StartObject and EndObject the drawing calls write into the form's stream, just as
    // they do into a page's.
    EXPECT_EQ(StreamOf(doc, 7), "2 w\r\n");
    EXPECT_EQ(Obj(doc, 8), "5\r\n");
    EXPECT_EQ(Lines(StreamOf(doc, 10)), (L{"/Frm2 Do"}));
    ExpectXrefSound(doc);
}

TEST(PdfForms, PageFlagsChooseThePages) {
    struct Case { int32_t flags; const char* pages; };
    // 2 stands for even pages and 4 for odd ones. 8 takes page 1 out, so 4 alone gives 1, 3, 5 but
    // 4 + 8 gives 3, 5. With 1 set as well the first page stays: 14 starts at page 2 and 15 at
    // page 1. Without 2 or 4 nothing is painted at all.
    for (const Case& c : {Case{4 | 8, "35"}, Case{4, "135"}, Case{2, "24"}, Case{7, "12345"}, Case{15, "12345"},
                          Case{6, "12345"}, Case{14, "2345"}, Case{0, ""}, Case{1, ""}, Case{8, ""}, Case{9, ""}}) {
        TempDir dir;
        c_PDF pdf;
        std::string name = dir.file("f.pdf");
        pdf.InitPDFFile(name);
        pdf.StartObject("A", c.flags);
        pdf.EndObject();
        std::string painted;
        for (int page = 1; page <= 5; ++page) {
            pdf.BeginPage();
            pdf.EndPage();
            // The pages get no drawing of their own, so a stream that is not empty can only come
            // from the form.
            if (pdf.StreamStart > 0) painted += std::to_string(page);  // the stream's length
        }
        EXPECT_EQ(painted, c.pages) << c.flags;
        pdf.ClosePDFFile();
    }
    // Two forms for page 2 come first in order; a form made after page 3 paints from page 4.
    TempDir dir;
    c_PDF pdf;
    std::string name = dir.file("g.pdf");
    pdf.InitPDFFile(name);
    pdf.StartObject("A", 2);
    pdf.EndObject();
    pdf.StartObject("B", 2);
    pdf.EndObject();
    for (int page = 1; page <= 3; ++page) {
        pdf.BeginPage();
        // A line of the page's own shows the order: automatic forms are painted by BeginPage and
        // so lie beneath all that the page draws itself.
        pdf.SetLineWidth(1);
        pdf.EndPage();
    }
    // Flags 7 ask for all pages, but pages 1 to 3 are already written and cannot be changed any
    // more.
    pdf.StartObject("C", 7);
    pdf.EndObject();
    pdf.BeginPage();
    pdf.EndPage();
    pdf.ClosePDFFile();
    const std::string doc = ReadFile(name);
    // Pages at 9, 12, 15 and, after C (18, 19), 20.
    EXPECT_EQ(Lines(StreamOf(doc, 13)), (L{"/A Do", "/B Do", "1 w"}));
    EXPECT_EQ(Lines(StreamOf(doc, 16)), (L{"1 w"}));
    EXPECT_EQ(Lines(StreamOf(doc, 21)), (L{"/A Do", "/B Do", "/C Do"}));
    ExpectXrefSound(doc);
}

TEST(PdfForms, UnknownSelfAndDuplicateFormsAreRefused) {
    TempDir dir;
    c_PDF pdf;
    std::string name = dir.file("f.pdf");
    pdf.InitPDFFile(name);
    pdf.StartObject("A", 0);
    // A form that paints itself would never come to an end, so its own name is refused while it is
    // still open.
    EXPECT_EQ(ErrorOf([&] { pdf.DrawObject("A"); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.StartObject("B", 0); }), ErrInvalidArgument);
    pdf.EndObject();
    EXPECT_EQ(ErrorOf([&] { pdf.StartObject("A", 0); }), ErrInvalidArgument);
    // Pictures and forms share one resource dictionary, so a name taken by a form is not free for
    // a picture. The 3 bytes do fit one pixel, which leaves the name as the only reason to refuse.
    EXPECT_EQ(ErrorOf([&] { pdf.LoadImgFromArray("A", "abc", {}, 1, 1, 24, 0); }), ErrInvalidArgument);
    pdf.StartObject("B", 0);
    // A form may paint another one that is already finished, so only the open form and unknown
    // names are shut out.
    pdf.DrawObject("A");
    EXPECT_EQ(ErrorOf([&] { pdf.DrawObject("Z"); }), ErrInvalidArgument);
    pdf.EndObject();
    EXPECT_EQ(pdf.FormCount, 2);
    pdf.ClosePDFFile();
    ExpectXrefSound(ReadFile(name));
}

// ---------------------------------------------------------------------------
// Fonts and text width

TEST(PdfFonts, LoadFontWritesWidthsAndDescriptor) {
    TempDir dir;
    c_PDF pdf;
    std::string name = dir.file("f.pdf");
    pdf.InitPDFFile(name);
    pdf.LoadFont("Fnt1", "Arial", 0);
    pdf.LoadFont("Fnt2", "Symbol", 0);
    pdf.LoadFont("Fnt3", "Aria3", 2);
    // The index maps each name to a four-digit number counted from 1. The objects go up by two,
    // because each font is followed by its descriptor.
    EXPECT_EQ(pdf.FontIndex, "<Fnt1>0001;<Fnt2>0002;<Fnt3>0003;");
    EXPECT_EQ(pdf.FontResources, "/Fnt1 5 0 R \r/Fnt2 7 0 R \r/Fnt3 9 0 R \r");
    pdf.ClosePDFFile();
    const std::string doc = ReadFile(name);
    const L arial = Lines(Obj(doc, 5));
    // Codes 32 to 255 are 224 widths in rows of 16, which makes 14 rows. With the opening and the
    // closing line that is 16.
    ASSERT_EQ(arial.size(), 16u);
    EXPECT_EQ(arial[0],
              "<< /Type /Font \r/Subtype /TrueType\r/Name /Fnt1\r/BaseFont /Arial\r/FirstChar 32\r/LastChar 255\r"
              "/FontDescriptor 6 0 R\r/Encoding /WinAnsiEncoding\r/Widths [");
    EXPECT_EQ(arial[1], "278 278 355 556 556 889 667 191 333 333 389 584 278 333 278 278 ");
    EXPECT_EQ(arial[15], "] >>");
    EXPECT_EQ(Obj(doc, 6),
              "<<\r/Type /FontDescriptor\r/FontName /Arial\r/Flags 32 /FontBBox [-250 -221 1190 1000] "
              "/MissingWidth 272 /StemV 80 /StemH 80 /ItalicAngle 0 /CapHeight 905 /XHeight 453 /Ascent 905 "
              "/Descent -212 /Leading 150 /MaxWidth 992 /AvgWidth 441\r>>\r\n");
    const L symbol = Lines(Obj(doc, 7));
    ASSERT_EQ(symbol.size(), 17u);
    EXPECT_EQ(symbol[15], "494 600 ");  // codes 254 and 255
    EXPECT_NE(symbol[0].find("/FirstChar 30\r"), std::string::npos);
    // "Aria3" is no known family. It falls back to Arial, and the style asked for is kept.
    EXPECT_NE(Obj(doc, 9).find("/BaseFont /Arial,Italic\r"), std::string::npos);
    EXPECT_NE(Obj(doc, 10).find("/MissingWidth 259 "), std::string::npos);
    ExpectXrefSound(doc);
}

TEST(PdfFonts, FamilyKeysAndStandardFonts) {
    struct Case { const char* family; int32_t style; const char* base; };
    // Family names are compared without regard to case and spaces. An empty or unknown one,
    // Helvetica included, ends up as Arial. The style is built from 1 for bold and 2 for italic,
    // so 3 gives both.
    for (const Case& c : {Case{"times new roman", 1, "TimesNewRoman,Bold"}, Case{"CourierNew", 3, "CourierNew,BoldItalic"},
                          Case{"courier new", 0, "CourierNew"}, Case{" S y m b o l", 2, "Symbol,Italic"},
                          Case{"", 0, "Arial"}, Case{"Helvetica", 1, "Arial,Bold"}}) {
        c_PDF pdf;
        TempDir dir;
        std::string name = dir.file("k.pdf");
        pdf.InitPDFFile(name);
        pdf.LoadFont("F", c.family, c.style);
        EXPECT_EQ(pdf.Fonts[0].BaseFontName, c.base) << c.family;
    }
    TempDir dir;
    const std::string doc = WriteDoc(dir.file("s.pdf"), {},
                                     [](c_PDF& p) {
                                         // For a standard font the family is not matched against a
                                         // list: its spaces are removed and the rest is written as
                                         // it stands. A style outside 0 to 3, such as 7, simply
                                         // adds no suffix here, where LoadFont raises an error.
                                         p.LoadFontStandard("F1", "Times New Roman", 3);
                                         p.LoadFontStandard("F2", "Courier", 7);
                                         // Standard fonts come without widths and stay out of the
                                         // font table and its index. That is why they cannot be
                                         // measured.
                                         EXPECT_EQ(p.FontCount, 0);
                                         EXPECT_TRUE(p.FontIndex.empty());
                                     },
                                     {Draw{}});
    EXPECT_EQ(Obj(doc, 5), "<< /Type /Font /Subtype /Type1 /Name /F1 /BaseFont /TimesNewRoman,BoldItalic "
                           "/Encoding /WinAnsiEncoding >>\r\n");
    EXPECT_NE(Obj(doc, 6).find("/BaseFont /Courier /Encoding"), std::string::npos);
}

TEST(PdfFonts, BadStylesAndNamesAreRefusedBeforeWriting) {
    TempDir dir;
    c_PDF pdf;
    std::string name = dir.file("b.pdf");
    pdf.InitPDFFile(name);
    const int64_t at = pdf.FilePosition();
    // Only the fact of an error is checked, not its number. The count afterwards shows that no
    // half-made record was left in the table.
    EXPECT_NE(ErrorOf([&] { pdf.LoadFont("F", "Arial", 4); }), 0);
    EXPECT_NE(ErrorOf([&] { pdf.LoadFont("F", "Arial", -1); }), 0);
    EXPECT_EQ(pdf.FontCount, 0);
    // A space or a slash would end the PDF name early, and a parenthesis would begin a string, so
    // names are checked before they reach the file.
    EXPECT_EQ(ErrorOf([&] { pdf.LoadFont("F 1", "Arial", 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.LoadFont("F/1", "Arial", 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.LoadFontStandard("", "Helvetica", 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.LoadFontStandard("S", "Hel(vetica", 0); }), ErrInvalidArgument);
    EXPECT_EQ(pdf.FilePosition(), at);
    pdf.LoadFont("F", "Arial", 0);
    // Both kinds of font go into the same resource dictionary, so a name used by one kind is taken
    // for the other as well.
    EXPECT_EQ(ErrorOf([&] { pdf.LoadFont("F", "Symbol", 0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { pdf.LoadFontStandard("F", "Courier", 0); }), ErrInvalidArgument);
    EXPECT_EQ(pdf.FontCount, 1);
}

TEST(PdfFonts, Length) {
    TempDir dir;
    c_PDF pdf;
    std::string name = dir.file("l.pdf");
    pdf.InitPDFFile(name);
    pdf.LoadFont("Fnt1", "Arial", 0);
    pdf.LoadFontStandard("Std", "Helvetica", 0);
    // The horizontal scaling gets its 100 percent from BeginPage. Until then each width is
    // multiplied by 0, although the font is known.
    EXPECT_EQ(pdf.Length("AB", "Fnt1", 10), 0.0f);  // no page yet: the scaling is 0
    pdf.BeginPage();
    EXPECT_FLOAT_EQ(pdf.Length("AB", "Fnt1", 10), 13.34f);
    // The font name is found whatever its case, but only as a whole: "Fnt" does not match "Fnt1"
    // and gives 0, like a font without widths.
    EXPECT_FLOAT_EQ(pdf.Length("AB", "fNT1", 10), 13.34f);
    EXPECT_EQ(pdf.Length("", "Fnt1", 10), 0.0f);
    EXPECT_EQ(pdf.Length("AB", "Std", 10), 0.0f);
    EXPECT_EQ(pdf.Length("AB", "Fnt", 10), 0.0f);
    // The tab, code 9, lies below the font's first code 32, so the missing width of 272
    // thousandths is used; at size 1000 it can be read off directly.
    EXPECT_FLOAT_EQ(pdf.Length("\t", "Fnt1", 1000), 272.0f);  // the missing width
    EXPECT_FLOAT_EQ(pdf.Length("\xA0", "Fnt1", 1000), 278.0f);
    pdf.SetWordSpacing(2);
    pdf.SetCharSpacing(0.5f);
    // a, space, b: 556 + 278 + 556 at size 1, one space of 2, three characters of 0.5.
    EXPECT_FLOAT_EQ(pdf.Length("a b", "Fnt1", 1), 1.39f + 2.0f + 1.5f);
    pdf.SetTextHorizontalScaling(50);
    // The scaling applies to the whole sum, spacing included: (1.39 + 2 + 1.5) / 2 = 2.445.
    EXPECT_FLOAT_EQ(pdf.Length("a b", "Fnt1", 1), (1.39f + 2.0f + 1.5f) / 2);
    pdf.EndPage();
    pdf.BeginPage();
    // A new page starts with the default text state, so the spacing and scaling set on the page
    // before no longer count.
    EXPECT_FLOAT_EQ(pdf.Length("AB", "Fnt1", 10), 13.34f);
    pdf.SetScaleMode(3);
    // The result comes in the unit in force: 13.34 points / 28.3465 = 0.4706 cm.
    EXPECT_NEAR(pdf.Length("AB", "Fnt1", 10), 0.4706, 1e-4);
    pdf.EndPage();
    pdf.ClosePDFFile();
}

// ---------------------------------------------------------------------------
// Built-in font metrics

TEST(PdfMetrics, CheckValues) {
    // The first four widths are Arial in the styles regular, bold, italic and bold italic, the
    // last four Times New Roman in the same order. That is why the loop reads w[style] and w[4 +
    // style].
    struct Row { int code; int w[8]; };
    const std::vector<Row> rows = {
        {32, {278, 278, 278, 278, 250, 250, 250, 250}},     {33, {278, 333, 278, 333, 333, 333, 333, 389}},
        {34, {355, 474, 355, 474, 408, 555, 420, 555}},     {39, {191, 238, 191, 238, 180, 278, 214, 278}},
        {65, {667, 722, 667, 722, 722, 722, 611, 667}},     {87, {944, 944, 944, 944, 944, 1000, 833, 889}},
        {97, {556, 556, 556, 556, 444, 500, 500, 500}},     {105, {222, 278, 222, 278, 278, 278, 278, 278}},
        {109, {833, 889, 833, 889, 778, 833, 722, 778}},    {127, {750, 750, 750, 750, 778, 778, 778, 778}},
        {128, {556, 556, 556, 556, 500, 500, 500, 500}},    {153, {1000, 1000, 1000, 1000, 980, 1000, 980, 1000}},
        {166, {260, 280, 260, 280, 200, 220, 275, 220}},    {175, {552, 552, 552, 552, 500, 500, 500, 500}},
        {177, {549, 549, 549, 549, 549, 549, 549, 549}},    {181, {576, 576, 576, 576, 576, 576, 576, 576}},
        {215, {584, 584, 584, 584, 564, 570, 675, 570}},    {247, {549, 549, 549, 549, 549, 549, 549, 549}},
    };
    for (int style = 0; style < 4; ++style) {
        const PdfFontMetrics a = c_PDF::FontMetricsArial(style), t = c_PDF::FontMetricsTimesNewRoman(style);
        for (const Row& r : rows) {
            EXPECT_EQ(a.Widths[r.code], r.w[style]) << "Arial " << style << " " << r.code;
            EXPECT_EQ(t.Widths[r.code], r.w[4 + style]) << "Times " << style << " " << r.code;
        }
        // These five codes have no character in Windows-1252. They hold a fixed width for each
        // family, which is not the missing width of the descriptor.
        for (int code : {129, 141, 143, 144, 157}) {
            EXPECT_EQ(a.Widths[code], 750);
            EXPECT_EQ(t.Widths[code], 778);
        }
        // Code 160 is the no-break space and must be as wide as the normal one, or measured text
        // would differ from drawn text.
        EXPECT_EQ(a.Widths[160], a.Widths[32]);
        EXPECT_EQ(t.Widths[160], t.Widths[32]);
        const PdfFontMetrics s = c_PDF::FontMetricsSymbol(style);
        EXPECT_EQ(s.FirstChar, 30);
        // The samples include codes without a character, 30, 127, 160, 240 and 255, which all get
        // 600, and real neighbours such as 126 and 241, so a table shifted by one place would be
        // found.
        for (auto [code, w] : std::vector<std::pair<int, int>>{{30, 600}, {32, 250}, {34, 713}, {65, 722}, {92, 863},
                                                               {126, 549}, {127, 600}, {160, 600}, {161, 620},
                                                               {171, 1042}, {240, 600}, {241, 329}, {255, 600}})
            EXPECT_EQ(s.Widths[code], w) << code;
        const PdfFontMetrics c = c_PDF::FontMetricsCourierNew(style);
        for (int code = 32; code <= 255; ++code) EXPECT_EQ(c.Widths[code], 600);
        // Every record's missing width is its descriptor's.
        for (const PdfFontMetrics* m : {&a, &t, &s, &c}) {
            // The number is stored twice, in the record for measuring and in the text for the
            // file. If only one is changed, a viewer and Length would disagree about codes outside
            // the table.
            EXPECT_NE(m->DescriptorText.find("/MissingWidth " + std::to_string(m->MissingWidth) + " "),
                      std::string::npos)
                << m->BaseFontName;
            EXPECT_EQ(m->LastChar, 255);
        }
    }
    const PdfFontMetrics ai = c_PDF::FontMetricsArial(2);
    EXPECT_EQ(ai.BaseFontName, "Arial,Italic");
    EXPECT_EQ(ai.MissingWidth, 259);
    EXPECT_EQ(ai.DescriptorText,
              "/Flags 96 /FontBBox [-250 -212 1134 1000] /MissingWidth 259 /StemV 80 /StemH 80 /ItalicAngle -11 "
              "/CapHeight 905 /XHeight 453 /Ascent 905 /Descent -212 /Leading 150 /MaxWidth 945 /AvgWidth 441");
    EXPECT_EQ(c_PDF::FontMetricsSymbol(1).BaseFontName, "Symbol,Bold");
    // For Symbol the style changes the name only; the widths are the same in all styles.
    EXPECT_EQ(c_PDF::FontMetricsSymbol(1).Widths, c_PDF::FontMetricsSymbol(0).Widths);
    EXPECT_EQ(c_PDF::FontMetricsCourierNew(3).BaseFontName, "CourierNew,BoldItalic");
    EXPECT_NE(c_PDF::FontMetricsTimesNewRoman(3).DescriptorText.find("/Flags 16482 "), std::string::npos);
    EXPECT_NE(ErrorOf([] { c_PDF::FontMetricsArial(4); }), 0);
}

TEST(PdfMetrics, TheScriptMakesTheCommittedTable) {
    const std::string python = "/usr/bin/python3";
    // The script needs the fontTools module. Where that or Python is missing the test is skipped
    // and does not fail, as neither is needed to build or run the writer.
    if (!QFileInfo::exists(QString::fromStdString(python)) ||
        !ProcessRun(python, {"-c", "import fontTools"}, {}, 60000).ok())
        GTEST_SKIP() << "python3-fonttools is not installed";
    // The widths are read from installed fonts, so without these files the script would have
    // nothing to measure.
    for (const char* f : {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                          "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.afm"})
        if (!QFileInfo::exists(f)) GTEST_SKIP() << f << " is not installed (fonts-liberation, fonts-urw-base35)";
    TempDir dir;
    std::string log;
    ASSERT_TRUE(ProcessRun(python,
                           {std::string(TM_SOURCE_DIR) + "/tools/make_pdf_font_widths.py", "--out", dir.file("w.h")},
                           {}, 120000, &log)
                    .ok())
        << log;
    // The generated table must match the committed header byte for byte. A change to either the
    // script or the header alone therefore fails here until the header is generated again.
    EXPECT_EQ(ReadFile(dir.file("w.h")), ReadFile(std::string(TM_SOURCE_DIR) + "/output/c_PDF_FontWidths.h"));
}
