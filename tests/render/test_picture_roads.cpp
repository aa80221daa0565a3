// The road a picture file takes is chosen by its contents, never by its
// folder: PNG, JPEG and BMP are read in the program by the toolkit's
// readers (giving the picture the picture library gives, the pictures the
// program ships among them), every other kind by the reader of outside
// pictures, also inside the program's own folder, which a user may write to.
// Pictures common programs write that the library reads wrongly or not at
// all are read: BMP with the larger headers and in run lengths by the
// toolkit, indexed PSD and grey maps of more than 8 bits by the reader's
// own decoders. The pictures of those forms come from
// tests/tools/picture_forms.py, which prints what each holds.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

#include "../TestSupport.h"
#include "../core/LangSupport.h"
#include "LibraryPictureSupport.h"
#include "core/b_PictureLimit.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "platform/PictureChild.h"
#include "render/FreeImageWrap.h"
#include "OutsidePictureTest.h"

using namespace tme;
using namespace tmtest;

namespace {

class PictureRoads : public OutsidePictureTest {
protected:

    LangStateGuard lang_;
};

::testing::AssertionResult RoadsSamePicture(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull()) return ::testing::AssertionFailure() << "null: " << a.isNull() << b.isNull();
    if (a.format() != b.format() || a.size() != b.size())
        return ::testing::AssertionFailure() << "format " << a.format() << " / " << b.format() << ", "
                                             << a.width() << " x " << a.height() << " / " << b.width() << " x "
                                             << b.height();
    if (a.colorTable() != b.colorTable()) return ::testing::AssertionFailure() << "colour tables differ";
    const size_t row = static_cast<size_t>(a.width()) * static_cast<size_t>(a.depth()) / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), row) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

// A picture of picture_forms.py and what it holds.
struct FormPicture {
    int W = 0, H = 0;
    bool Indexed = false;
    std::vector<uint32_t> Colours;   // 0xRRGGBB, row by row from the top
};

FormPicture RoadsForm(const std::string& form, const std::string& path, int w = 24, int h = 16) {
    std::string out;
    EXPECT_TRUE(RunPython("picture_forms.py", {"make", form, path, std::to_string(w), std::to_string(h)}, &out))
        << out;
    FormPicture p;
    std::istringstream is(out);
    std::string kind;
    is >> p.W >> p.H >> kind;
    p.Indexed = kind == "indexed";
    if (p.Indexed) is >> kind;   // the count of colours
    for (std::string hex; is >> hex;) p.Colours.push_back(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
    EXPECT_EQ(p.Colours.size(), static_cast<size_t>(p.W) * static_cast<size_t>(p.H)) << form;
    return p;
}

// The picture holds the colours of the form, pixel for pixel.
::testing::AssertionResult RoadsHolds(const QImage& picture, const FormPicture& form) {
    if (picture.isNull()) return ::testing::AssertionFailure() << "no picture";
    if (picture.width() != form.W || picture.height() != form.H)
        return ::testing::AssertionFailure() << picture.width() << " x " << picture.height();
    for (int y = 0; y < form.H; ++y)
        for (int x = 0; x < form.W; ++x) {
            const uint32_t want = form.Colours[static_cast<size_t>(y * form.W + x)];
            const uint32_t got = picture.pixel(x, y) & 0xFFFFFFu;
            if (got != want)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << std::hex << got
                                                     << " where the file holds " << want;
        }
    return ::testing::AssertionSuccess();
}

// The reader of outside pictures gone for the span of a scope: a picture
// that still reads was read in the program.
struct RoadsReaderGone {
    std::string Kept = PictureReaderName;
    RoadsReaderGone() {
        if (const int reader = PictureChildReaderId(); reader > 0) ::kill(reader, SIGKILL);
        PictureReaderName = "NoSuchPictureReader";
    }
    ~RoadsReaderGone() { PictureReaderName = Kept; }
};

// A stand-in reader (tests/tools/fake_picture_reader.py) that decodes
// nothing and hands back, for a picture whose file has a ".lie" beside it, a
// block of grey 0x40: a picture that comes back so was decoded by a reader
// in a process of its own, never in the program.
struct RoadsLyingReader {
    std::string Kept = PictureReaderName;
    QString Stand;
    bool Ready = false;
    RoadsLyingReader() {
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) return;
        const std::string self(exe, static_cast<size_t>(n));
        const std::string name = "GreyPictureReader" + std::to_string(::getpid());
        Stand = QString::fromStdString(self.substr(0, self.rfind('/')) + "/" + name);
        QFile::remove(Stand);
        if (!QFile::copy(QString::fromStdString(std::string(TM_TEST_TOOLS) + "/fake_picture_reader.py"), Stand))
            return;
        QFile::setPermissions(Stand, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (const int reader = PictureChildReaderId(); reader > 0) ::kill(reader, SIGKILL);
        PictureReaderName = name;
        Ready = true;
    }
    ~RoadsLyingReader() {
        if (PictureChildReaderId() > 0) ::kill(PictureChildReaderId(), SIGKILL);
        PictureReaderName = Kept;
        QFile::remove(Stand);
    }
};

bool RoadsAllOf(const QImage& picture, QRgb colour) {
    if (picture.isNull()) return false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != colour) return false;
    return true;
}

} // namespace

// Pictures of every kind copied into the program's folder: PSD (indexed
// too), TIFF, Targa, PCX, GIF, the portable maps and icons are decoded by
// the reader of outside pictures (a stand-in reader's grey comes back for
// them, and without a reader they are refused as wanting it), PNG, JPEG
// and BMP in the program by the toolkit's readers (their own colours, with
// or without a reader; a BMP form the library cannot read among them).
TEST_F(PictureRoads, TheProgramsFolderChoosesNoRoadTheContentsDo) {
    struct Small {
        const char* Kind;
        const char* Extension;
    };
    const Small kReaderKinds[] = {{"psd", "psd"}, {"tiff", "tif"}, {"tga", "tga"}, {"pcx", "pcx"}, {"gif", "gif"},
                                  {"ppm", "ppm"}, {"pgm", "pgm"},  {"pbm", "pbm"}, {"ico", "ico"}};
    std::vector<std::string> readerFiles;
    for (const Small& k : kReaderKinds) {
        const std::string path = program_.file(std::string("small-") + k.Kind + "." + k.Extension);
        ASSERT_TRUE(RunPython("picture_bombs.py", {"small", k.Kind, path, "6", "4"})) << k.Kind;
        readerFiles.push_back(path);
    }
    readerFiles.push_back(program_.file("indexed.psd"));
    RoadsForm("psd-indexed", readerFiles.back(), 6, 4);
    readerFiles.push_back(program_.file("wide.pgm"));
    RoadsForm("pgm16", readerFiles.back(), 6, 4);
    // The kinds the program ships, each named as another kind: the contents
    // decide, not the name.
    QImage colours(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) colours.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
    ASSERT_TRUE(colours.save(QString::fromStdString(program_.file("png-named.tga")), "PNG"));
    ASSERT_TRUE(colours.save(QString::fromStdString(program_.file("bmp-named.psd")), "BMP"));
    const FormPicture rle = RoadsForm("bmp-v5-rle8", program_.file("converter.bmp"), 6, 4);
    for (const std::string& f : readerFiles) WriteFile(f + ".lie", "width=6 height=4 fill=64");
    for (const char* f : {"png-named.tga", "bmp-named.psd", "converter.bmp"})
        WriteFile(program_.file(f) + ".lie", "width=6 height=4 fill=64");

    {
        RoadsLyingReader lying;
        ASSERT_TRUE(lying.Ready);
        for (const std::string& f : readerFiles) {
            SCOPED_TRACE(f);
            EXPECT_TRUE(RoadsAllOf(PictureLoadAny(f), qRgb(64, 64, 64)));
        }
        EXPECT_EQ(PictureLoadAny(program_.file("png-named.tga")).pixel(5, 3), qRgb(200, 180, 200));
        EXPECT_EQ(PictureLoadAny(program_.file("bmp-named.psd")).pixel(5, 3), qRgb(200, 180, 200));
        EXPECT_TRUE(RoadsHolds(PictureLoadAny(program_.file("converter.bmp")), rle));
    }
    RoadsReaderGone gone;
    for (const std::string& f : readerFiles) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(PictureLoadAny(f).isNull());
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::NoReader);
    }
    EXPECT_EQ(PictureLoadAny(program_.file("png-named.tga")).pixel(0, 0), qRgb(0, 0, 200));
    EXPECT_EQ(PictureLastKind(), PictureKind::Png);
    EXPECT_EQ(PictureLoadAny(program_.file("bmp-named.psd")).pixel(0, 0), qRgb(0, 0, 200));
    EXPECT_EQ(PictureLastKind(), PictureKind::Bmp);
    EXPECT_TRUE(RoadsHolds(PictureLoadAny(program_.file("converter.bmp")), rle));
}

// The program has no way to decode a file with the picture library: none of
// its sources (the reader of outside pictures apart) calls a loader of the
// library or its test of a file's format, and its copy of the library's
// functions defines none of them.
TEST(PictureRoadsSources, NoSourceOfTheProgramCallsALoaderOfThePictureLibrary) {
    namespace fs = std::filesystem;
    const char* const kLoaders[] = {"FreeImage_Load",     "FreeImage_LoadU",         "FreeImage_LoadFromHandle",
                                    "FreeImage_LoadFromMemory", "FreeImage_GetFileType", "FreeImage_GetFileTypeU",
                                    "FreeImage_GetFileTypeFromHandle", "FreeImage_GetFileTypeFromMemory",
                                    "FreeImage_OpenMultiBitmap", "FreeImage_LoadMultiBitmapFromMemory",
                                    "FreeImage_Validate"};
    int files = 0;
    for (auto it = fs::recursive_directory_iterator(fs::path(TM_SOURCE_DIR)); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string rel = fs::relative(it->path(), fs::path(TM_SOURCE_DIR)).string();
        if (it->is_directory() && (rel == "picturereader" || rel == "tests" || rel == "bench" || rel == ".git" ||
                                   rel.rfind("build", 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        ++files;
        const std::string text = ReadFile(it->path().string());
        for (const char* loader : kLoaders) {
            const std::string call = std::string(loader) + "(";
            EXPECT_EQ(text.find(call), std::string::npos) << rel << " calls " << loader;
        }
    }
    EXPECT_GT(files, 300);
}

// Every picture the program ships (PNG, BMP and JPEG of its skins, program
// pictures, charms, papers, shapes and banners) is read in the program, by
// the toolkit's readers, as the picture library reads it: colour table and
// every pixel, and scaled as the reader scales.
TEST_F(PictureRoads, EveryShippedPictureReadsInTheProgramAsTheLibraryReadsIt) {
    FolderProgram = std::string(TM_SOURCE_DIR) + "/resources";
    std::vector<std::string> files;
    for (const char* folder : {"GUI", "Skins", "Charms", "Papers", "Shapes", "Banners"}) {
        QDirIterator it(QString::fromStdString(FolderProgram + "/" + folder), {"*.png", "*.bmp", "*.jpg"},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files.push_back(it.next().toStdString());
    }
    ASSERT_GT(files.size(), 300u);
    RoadsReaderGone gone;
    int n = 0;
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        const QImage read = PictureLoadAny(f);
        ASSERT_FALSE(read.isNull());
        EXPECT_TRUE(RoadsSamePicture(read, LibraryPicture(f)));
        if (n++ % 25 == 0) EXPECT_TRUE(RoadsSamePicture(PictureLoadAny(f, 0, 7, 5), LibraryPicture(f, 7, 5)));
    }
}

// BMP files as common programs write them: the larger headers (which the
// library does not read), run lengths of 8 and 4 bits, top-down rows, bit
// fields with alpha, one bit with the darker colour first. Each reads with
// the colours it holds, outside the program's folder and as bytes, a table
// of the colours its bits name; the forms the library reads too read as
// the library reads them. Damaged run lengths (the file cut short, a jump,
// a row run past its end) are refused with the message of a picture that
// cannot be read.
TEST_F(PictureRoads, BmpFormsOfCommonProgramsAreRead) {
    struct Case {
        const char* Form;
        int Table;          // the colours of the picture's table; 0 for colour
        bool LibraryReads;  // the library reads the form as well
    };
    const Case kCases[] = {
        {"bmp-v5-rle8", 256, false}, {"bmp-v5-rle8-runs", 256, false}, {"bmp-v4-rle8", 256, false},
        {"bmp-v3-rle8", 256, true},  {"bmp-v5-rle4", 16, false},       {"bmp-v5-8", 256, false},
        {"bmp-v4-8-top", 256, false}, {"bmp-v5-24", 0, false},         {"bmp-v4-32", 0, false},
        {"bmp-v5-1", 2, false},      {"bmp-v3-1", 2, true},            {"bmp-v3-rle4", 16, true},
        {"bmp-v3-8", 256, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Form);
        const std::string path = outside_.file(std::string(c.Form) + ".bmp");
        const FormPicture form = RoadsForm(c.Form, path, 37, 11);
        const QImage read = PictureLoadAny(path);
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::None);
        EXPECT_TRUE(RoadsHolds(read, form));
        EXPECT_EQ(read.format(), c.Table ? QImage::Format_Indexed8 : QImage::Format_RGB32);
        EXPECT_EQ(read.colorTable().size(), c.Table);
        EXPECT_TRUE(RoadsSamePicture(read, PictureLoadOutsideBytes(ReadFile(path), "sample.bmp", kPictureMaxPixels)));
        if (c.LibraryReads) EXPECT_TRUE(RoadsSamePicture(read, LibraryPicture(path)));
    }
    // Damaged run lengths.
    const std::string path = outside_.file("runs.bmp");
    RoadsForm("bmp-v5-rle8-runs", path, 37, 11);
    const std::string good = ReadFile(path);
    const size_t data = static_cast<uint8_t>(good[10]) | static_cast<size_t>(static_cast<uint8_t>(good[11])) << 8;
    struct Damage {
        const char* What;
        std::string Bytes;
    };
    // The first run of the bottom row: its count, then its index.
    const int first = static_cast<uint8_t>(good[data]);
    ASSERT_GT(first, 1);
    std::string jump = good;
    jump.replace(data, 2, Bytes({0, 2, first, 0}));  // a jump over the run's pixels instead
    std::string past = good;
    past[data] = '\x40';                             // a first run of 64 pixels in a row of 37
    std::string shortRow = good;
    shortRow[data] = static_cast<char>(first - 1);   // the row ends a pixel short
    const Damage kDamage[] = {{"cut short", good.substr(0, good.size() - 40)},
                              {"a jump", jump},
                              {"a run past its row", past},
                              {"a short row", shortRow},
                              {"no end", good.substr(0, good.size() - 2)}};
    for (const Damage& d : kDamage) {
        SCOPED_TRACE(d.What);
        WriteFile(path, d.Bytes);
        EXPECT_TRUE(PictureLoadAny(path).isNull());
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Unreadable);
        EXPECT_EQ(PictureRefusalText(path), "The picture \xAB" "runs.bmp\xBB cannot be read.");
    }
}

// Grey maps of more than 8 bits a sample (binary and plain) and indexed
// PSD and PSB files are decoded by the reader of outside pictures, with
// decoders of its own: each reads with the colours it holds (greys as a
// table of the 256 greys, the PSD's own table of 256), from a file, as
// bytes and from the program's folder; without the reader they are refused
// as wanting it. Damaged ones are refused as pictures that cannot be read,
// and the next picture reads.
TEST_F(PictureRoads, WideGreyMapsAndIndexedPsdAreDecodedByTheReader) {
    const char* const kForms[] = {"pgm16", "pgm16-plain", "pgm1000", "psd-indexed", "psd-indexed-raw", "psb-indexed"};
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        const std::string extension = std::string(form).substr(0, 3);
        const std::string path = outside_.file(std::string(form) + "." + extension);
        const FormPicture expected = RoadsForm(form, path, 29, 13);
        const QImage read = PictureLoadAny(path);
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::None);
        EXPECT_TRUE(RoadsHolds(read, expected));
        EXPECT_EQ(read.format(), QImage::Format_Indexed8);
        EXPECT_EQ(read.colorTable().size(), 256);
        EXPECT_TRUE(
            RoadsSamePicture(read, PictureLoadOutsideBytes(ReadFile(path), "x." + extension, kPictureMaxPixels)));
        const std::string own = program_.file("own." + extension);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(path), QString::fromStdString(own)));
        EXPECT_TRUE(RoadsSamePicture(read, PictureLoadAny(own)));
        QFile::remove(QString::fromStdString(own));
    }
    {
        RoadsReaderGone gone;
        EXPECT_TRUE(PictureLoadAny(outside_.file("psd-indexed.psd")).isNull());
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::NoReader);
        EXPECT_TRUE(PictureLoadAny(outside_.file("pgm16.pgm")).isNull());
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::NoReader);
    }

    const std::string psd = ReadFile(outside_.file("psd-indexed.psd"));
    const std::string raw = ReadFile(outside_.file("psd-indexed-raw.psd"));
    const std::string pgm = ReadFile(outside_.file("pgm16.pgm"));
    const std::string plain = ReadFile(outside_.file("pgm16-plain.pgm"));
    // The merged picture's compression and first row count of the layered
    // PSD: right after the layer section, whose length ends at 4 + its start.
    const auto be32 = [](const std::string& s, size_t at) {
        return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
               uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
    };
    const size_t resources = 26 + 4 + 768;
    const size_t layers = resources + 4 + be32(psd, resources);
    const size_t merged = layers + 4 + be32(psd, layers);
    struct Damage {
        const char* What;
        std::string Bytes;
        const char* Extension;
    };
    std::string zip = psd, count = psd, table = raw, depth = raw, word = plain, rows = psd;
    zip[merged + 1] = 2;                                           // zip compression
    count.replace(merged + 2, 2, Bytes({0xFF, 0xFF}));             // a row of 65535 bytes
    rows.replace(merged + 2, 2, Bytes({0, 1}));                    // a row of one byte
    table.replace(26, 4, Bytes({0, 0, 2, 0}));                     // a table of 512 bytes
    depth.replace(22, 2, Bytes({0, 16}));                          // 16 bits of index
    word.insert(word.size() - 1, "x");                             // a word among the samples
    // A PSD of 4 x 2 written here: two rows of one repeated index each, the
    // second of three pixels where the row has four.
    std::string shortRow = "8BPS" + Bytes({0, 1}) + std::string(6, '\0') +
                           Bytes({0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 8, 0, 2}) + Bytes({0, 0, 3, 0}) +
                           std::string(768, '\x40') + std::string(8, '\0') + Bytes({0, 1, 0, 2, 0, 2}) +
                           Bytes({0xFD, 5, 0xFE, 7});
    std::string above = ReadFile(outside_.file("pgm1000.pgm"));
    above.replace(above.size() - 2, 2, Bytes({0x03, 0xE9}));       // 1001 where 1000 is white
    const Damage kDamage[] = {
        {"psd cut short", psd.substr(0, psd.size() - 30), "psd"},
        {"psd zip", zip, "psd"},
        {"psd row count", count, "psd"},
        {"psd row of one byte", rows, "psd"},
        {"psd short row", shortRow, "psd"},
        {"psd table", table, "psd"},
        {"psd depth", depth, "psd"},
        {"psd raw cut short", raw.substr(0, raw.size() - 1), "psd"},
        {"pgm cut short", pgm.substr(0, pgm.size() - 1), "pgm"},
        {"pgm above its white", above, "pgm"},
        {"plain pgm word", word, "pgm"},
        {"plain pgm cut short", plain.substr(0, plain.size() / 2), "pgm"},
    };
    for (const Damage& d : kDamage) {
        SCOPED_TRACE(d.What);
        const std::string path = outside_.file(std::string("damaged.") + d.Extension);
        WriteFile(path, d.Bytes);
        EXPECT_TRUE(PictureLoadAny(path).isNull());
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Unreadable);
        EXPECT_EQ(PictureRefusalText(path),
                  std::string("The picture \xAB" "damaged.") + d.Extension + "\xBB cannot be read.");
        EXPECT_FALSE(PictureLoadAny(outside_.file("psd-indexed-raw.psd")).isNull());
    }
    EXPECT_FALSE(PictureLoadAny(outside_.file("pgm16.pgm")).isNull());
    // The same PSD with its second row whole reads: indices 5 and 7.
    std::string whole = shortRow;
    whole[whole.size() - 2] = '\xFD';
    WriteFile(outside_.file("whole.psd"), whole);
    const QImage four = PictureLoadAny(outside_.file("whole.psd"));
    ASSERT_EQ(four.size(), QSize(4, 2));
    EXPECT_EQ(four.pixelIndex(3, 0), 5);
    EXPECT_EQ(four.pixelIndex(3, 1), 7);
    EXPECT_EQ(four.pixel(3, 1), qRgb(0x40, 0x40, 0x40));
}
