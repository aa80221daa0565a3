// Documents past the sizes that small numbers hold: object numbers past
// 16 bits, byte offsets past 2 and 4 GiB, and the limits of the
// cross-reference table, read back by qpdf, poppler and MuPDF. The large
// file is sparse: its pictures of zeros are holes on the disk, so that the
// test writes gigabytes of document without the disk or the time they take.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

#include "PdfTestSupport.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "platform/Errors.h"
#include "platform/Process.h"

using namespace tme;
using namespace tmpdf;
using tmtest::ErrorOf;
using tmtest::TempDir;

namespace {


// The English texts (the test main puts the language back after each test).
void LargeEnglish() {
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    CfgLanguage = "English";
    LangLoad();
}

bool LargeHave(const char* tool) { return !FindProgram(tool).empty(); }

// MuPDF's note about its colour management is no word about the file.
std::string LargeOwnErr(std::string err) {
    const std::string note = "warning: ICC support is not available\n";
    if (err.rfind(note, 0) == 0) err.erase(0, note.size());
    return err;
}

// qpdf, pdfinfo and mutool take the file without a word; pdftotext finds
// the text of the last page on it. qpdf checks the whole file, or with
// streams false every object but not the data of its stream (gigabytes of
// zeros take it half a minute).
void LargeExpectReaders(const std::string& path, int pages, const std::string& lastPageText, bool streams = true) {
    const QString file = QString::fromStdString(path);
    if (LargeHave("qpdf")) {
        const ToolResult r = streams ? RunTool("qpdf", {"--check", file})
                                    : RunTool("qpdf", {"--json", "--json-stream-data=none", file});
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    if (LargeHave("pdfinfo")) {
        const ToolResult r = RunTool("pdfinfo", {file});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(std::regex_search(r.out, std::regex("Pages: +" + std::to_string(pages) + "\n"))) << r.out;
    }
    if (LargeHave("mutool")) {
        const ToolResult r = RunTool("mutool", {"info", file, QString::number(pages)});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(LargeOwnErr(r.err), "");
    }
    if (LargeHave("pdftotext")) {
        const ToolResult r = RunTool("pdftotext", {"-f", QString::number(pages), "-l", QString::number(pages), file, "-"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find(lastPageText), std::string::npos) << r.out;
    }
}

// An output that writes a sparse file: each whole block of zeros of a write
// is left as a hole.
class SparseOutput final : public PdfOutput {
public:
    static constexpr size_t kBlock = 1 << 20;
    explicit SparseOutput(const std::string& path) : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {}
    ~SparseOutput() override {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Open() const { return fd_ >= 0; }
    bool Write(const char* data, size_t n) override {
        static const std::string zeros(kBlock, '\0');
        for (size_t i = 0; i < n;) {
            const size_t k = std::min(n - i, kBlock);
            if (k < kBlock || std::memcmp(data + i, zeros.data(), kBlock) != 0)
                for (size_t done = 0; done < k;) {
                    const ssize_t w = ::pwrite(fd_, data + i + done, k - done, off_t(at_ + int64_t(done)));
                    if (w <= 0) return false;
                    done += size_t(w);
                }
            at_ += int64_t(k);
            i += k;
        }
        return true;
    }
    bool Commit() override { return ::ftruncate(fd_, off_t(at_)) == 0; }
    std::string ErrorText() const override { return {}; }

private:
    int fd_ = -1;
    int64_t at_ = 0;
};

// The tail of a file, read without reading the rest.
std::string LargeTail(const std::string& path, int64_t bytes, int64_t& tailAt) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return {};
    const int64_t size = ::lseek(fd, 0, SEEK_END);
    tailAt = std::max<int64_t>(0, size - bytes);
    std::string tail(size_t(size - tailAt), '\0');
    const ssize_t r = ::pread(fd, tail.data(), tail.size(), off_t(tailAt));
    ::close(fd);
    tail.resize(r > 0 ? size_t(r) : 0);
    return tail;
}

std::string LargeAt(const std::string& path, int64_t at, size_t n) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return {};
    std::string s(n, '\0');
    const ssize_t r = ::pread(fd, s.data(), n, off_t(at));
    ::close(fd);
    s.resize(r > 0 ? size_t(r) : 0);
    return s;
}

} // namespace

// The cross-reference entry holds every offset of ten digits and refuses
// the first that needs eleven, with a message that names the limit.
TEST(PdfLarge, XrefEntriesHoldTenDigitOffsetsAndRefuseMore) {
    struct Case {
        int64_t offset;
        const char* entry;
    };
    LargeEnglish();
    for (const Case& c : {Case{0, "0000000000 00000 n"}, Case{10, "0000000010 00000 n"},
                          Case{32767, "0000032767 00000 n"}, Case{65536, "0000065536 00000 n"},
                          Case{2147483647, "2147483647 00000 n"}, Case{2147483648LL, "2147483648 00000 n"},
                          Case{4294967296LL, "4294967296 00000 n"}, Case{4294967297LL, "4294967297 00000 n"},
                          Case{9999999999LL, "9999999999 00000 n"}})
        EXPECT_EQ(c_PDF::XrefEntry(c.offset), c.entry);
    for (const int64_t offset : {int64_t(10000000000LL), int64_t(-1), int64_t(1) << 40}) {
        try {
            c_PDF::XrefEntry(offset);
            ADD_FAILURE() << offset << " was taken";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number, ErrOverflow);
            EXPECT_NE(std::string(e.what()).find("9999999999"), std::string::npos) << e.what();
        }
    }
}

// Object numbers run past 32,767 and 65,536: 22,000 pages and a font are
// 66,006 objects; the page drawn last, and every entry of the table, is where
// the readers look for it.
TEST(PdfLarge, ObjectNumbersPastSixteenBitsPassEveryReader) {
    TempDir dir;
    const std::string path = dir.file("many.pdf");
    constexpr int kPages = 22000;
    c_PDF pdf;
    pdf.SetScaleMode(3);
    std::string name = path;
    pdf.InitPDFFile(name);
    ASSERT_TRUE(pdf.AccessOK()) << pdf.LastError();
    pdf.LoadFont("Fnt1", "Arial", 0);
    for (int p = 1; p <= kPages; ++p) {
        EXPECT_EQ(pdf.BeginPage(), p);
        if (p == kPages) pdf.DrawText(3, 20, "page twenty-two thousand", "Fnt1", 12, 0, 0);
        pdf.EndPage();
    }
    pdf.ClosePDFFile();
    EXPECT_EQ(pdf.GetPages(), kPages);
    EXPECT_EQ(pdf.LastObject, 4 + 2 + 3 * kPages);
    const std::string doc = tmtest::ReadFile(path);
    // The last page's objects, by their numbers.
    EXPECT_TRUE(std::regex_match(Obj(doc, 66006), std::regex("[1-9][0-9]*\r\n"))) << Obj(doc, 66006);
    EXPECT_NE(Obj(doc, 66004).find("/Contents 66005 0 R"), std::string::npos);
    EXPECT_NE(Obj(doc, 66005).find("<< /Length 66006 0 R >>"), std::string::npos);
    EXPECT_NE(doc.find("trailer\r<<\r/Size 66007\r"), std::string::npos);
    LargeExpectReaders(path, kPages, "page twenty-two thousand");
}

// A document whose objects start past 2 GiB and past 4 GiB: 90 pictures of
// 48 MiB each (uncompressed zeros, holes of a sparse file), a page that
// draws the last one and a text. Every entry of the table points at its
// object, and the readers take the file.
TEST(PdfLarge, OffsetsPastTwoAndFourGigabytesPointAtTheirObjects) {
    TempDir dir;
    const std::string path = dir.file("huge.pdf");
    PdfOutputOpen = [](const std::string& at, std::string& error) -> std::unique_ptr<PdfOutput> {
        auto out = std::make_unique<SparseOutput>(at);
        if (!out->Open()) {
            error = "cannot open";
            return nullptr;
        }
        return out;
    };
    constexpr int kPictures = 90;
    constexpr int32_t kSide = 4096;  // 4096 x 4096 x 3 bytes: 48 MiB
    {
        c_PDF pdf;
        pdf.SetScaleMode(3);
        pdf.PictureCompression = false;
        std::string name = path;
        pdf.InitPDFFile(name);
        ASSERT_TRUE(pdf.AccessOK()) << pdf.LastError();
        pdf.LoadFont("Fnt1", "Arial", 0);
        const PdfImageEncoded zeros = c_PDF::EncodeImage(std::string(size_t(kSide) * kSide * 3, '\0'), {}, kSide, kSide,
                                                         24, 0, false);
        for (int i = 1; i <= kPictures; ++i) pdf.LoadEncodedImage("Img" + std::to_string(i), zeros);
        EXPECT_GT(pdf.FilePosition(), int64_t(1) << 32);
        pdf.BeginPage();
        pdf.DrawImg("Img" + std::to_string(kPictures), 1, 10, 2, 2);
        pdf.DrawText(3, 20, "past four gigabytes", "Fnt1", 12, 0, 0);
        pdf.EndPage();
        pdf.ClosePDFFile();
    }
    PdfOutputOpen = nullptr;
    ASSERT_GT(QFileInfo(QString::fromStdString(path)).size(), int64_t(1) << 32);

    // The table, read from the end of the file alone.
    int64_t tailAt = 0;
    const std::string tail = LargeTail(path, 1 << 16, tailAt);
    const size_t sx = tail.rfind("startxref\r");
    ASSERT_NE(sx, std::string::npos);
    const int64_t xref = std::stoll(tail.substr(sx + 10));
    ASSERT_GT(xref, int64_t(1) << 32);
    ASSERT_GE(xref, tailAt);
    const std::vector<std::string> lines = Lines(tail.substr(size_t(xref - tailAt)));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "xref");
    const int count = std::stoi(lines[1].substr(2));
    ASSERT_GT(int(lines.size()), count + 2);
    int past2 = 0, past4 = 0;
    for (int n = 1; n < count; ++n) {
        const std::string& e = lines[size_t(n) + 2];
        ASSERT_EQ(e.size(), 18u) << e;
        const int64_t off = std::stoll(e.substr(0, 10));
        const std::string head = std::to_string(n) + " 0 obj\r\n";
        EXPECT_EQ(LargeAt(path, off, head.size()), head) << "object " << n << " at " << off;
        past2 += off > 2147483647LL;
        past4 += off > 4294967295LL;
    }
    EXPECT_GT(past2, 10);
    EXPECT_GT(past4, 10);
    LargeExpectReaders(path, 1, "past four gigabytes", false);
}

// The object past the largest number is refused with a message that names
// the limit, and the document that needed it leaves no file.
TEST(PdfLarge, TheObjectPastTheLargestNumberIsRefusedByName) {
    LargeEnglish();
    TempDir dir;
    const std::string path = dir.file("full.pdf");
    c_PDF pdf;
    std::string name = path;
    pdf.InitPDFFile(name);
    ASSERT_TRUE(pdf.AccessOK());
    pdf.LastObject = kPdfObjectsMax;
    try {
        pdf.BeginPage();
        ADD_FAILURE() << "a page past the largest object number was begun";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number, ErrOverflow);
        EXPECT_EQ(std::string(e.what()), LangText(0x3A41, std::to_string(kPdfObjectsMax)));
        EXPECT_NE(std::string(e.what()).find("8388607"), std::string::npos);
    }
    EXPECT_EQ(pdf.LastObject, kPdfObjectsMax);
    EXPECT_EQ(pdf.GetPages(), 0);
}

// The largest number itself is given: a font started one below it gets it,
// and its entry names where it starts; the object after it is refused, and
// the writer dropped after the refusal leaves no file.
TEST(PdfLarge, TheLargestObjectNumberItselfIsGiven) {
    LargeEnglish();
    TempDir dir;
    {
        c_PDF pdf;
        std::string name = dir.file("last.pdf");
        pdf.InitPDFFile(name);
        ASSERT_TRUE(pdf.AccessOK());
        pdf.LastObject = kPdfObjectsMax - 1;
        const int64_t at = pdf.FilePosition() - 1;
        EXPECT_EQ(ErrorOf([&] { pdf.LoadFontStandard("Fnt1", "Courier", 0); }), 0);
        EXPECT_EQ(pdf.LastObject, kPdfObjectsMax);
        ASSERT_EQ(pdf.XrefEntries.size(), size_t(kPdfObjectsMax));
        EXPECT_EQ(pdf.XrefEntries.back(), c_PDF::XrefEntry(at));
        EXPECT_EQ(ErrorOf([&] { pdf.LoadFontStandard("Fnt2", "Courier", 0); }), ErrOverflow);
        EXPECT_EQ(pdf.LastObject, kPdfObjectsMax);
    }
    EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
