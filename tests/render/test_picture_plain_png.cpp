// The start's own PNG loader: for every PNG the program ships, and for PNGs
// of every other kind it must hand on, it gives the window picture that the
// picture library's loader gives (format, colour table, every pixel), and
// the shipped pictures are read without opening the picture library.
#include <gtest/gtest.h>

#include <zlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "../TestSupport.h"
#include "platform/Ansi.h"
#include "render/FreeImageWrap.h"

using namespace tme;
using namespace tmtest;

namespace {

// Same size, format, colour table and pixels (the bytes of each row that
// hold pixels; the padding at a row's end is no part of the picture).
void ExpectSamePicture(const QImage& expected, const QImage& actual) {
    ASSERT_EQ(expected.isNull(), actual.isNull());
    if (expected.isNull()) return;
    ASSERT_EQ(expected.size(), actual.size());
    ASSERT_EQ(expected.format(), actual.format());
    ASSERT_EQ(expected.colorTable(), actual.colorTable());
    const size_t rowBytes = static_cast<size_t>(expected.width()) * static_cast<size_t>(expected.depth()) / 8;
    for (int y = 0; y < expected.height(); ++y) {
        const uchar* a = expected.constScanLine(y);
        const uchar* b = actual.constScanLine(y);
        for (size_t i = 0; i < rowBytes; ++i)
            ASSERT_EQ(a[i], b[i]) << "row " << y << ", byte " << i;
    }
}

bool PictureLibraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains("libfreeimage");
}

// The build folder's Skins and GUI folders, beside the tests' folder.
std::vector<std::string> ShippedPngs() {
    std::vector<std::string> files;
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    for (const QString& folder : {QStringLiteral("Skins"), QStringLiteral("GUI")}) {
        QDirIterator it(build + QLatin1Char('/') + folder, {QStringLiteral("*.png")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) files.push_back(PathFromSys(QDir::cleanPath(it.next()).toStdString()));
    }
    return files;
}

TEST(PlainPng, EveryShippedPngReadsAsThePictureLibraryReadsItWithoutTheLibrary) {
    const std::vector<std::string> files = ShippedPngs();
    // Five skins of 26 pictures and the pictures of the interface.
    ASSERT_GE(files.size(), 150u);
    // Run on its own (as the test runner runs every test) the process has
    // not opened the picture library yet: the shipped pictures keep it so.
    const bool mappedBefore = PictureLibraryMapped();
    std::vector<QImage> plain;
    for (const std::string& f : files) plain.push_back(PictureLoadPlainPng(f));
    if (!mappedBefore) EXPECT_FALSE(PictureLibraryMapped()) << "a shipped picture opened the picture library";
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const QImage library = PictureLoadAny(files[i]);
        ASSERT_FALSE(library.isNull());
        ExpectSamePicture(library, plain[i]);
    }
}

// A PNG written here, row by row (filter byte 0), with extra chunks before
// the picture data.
struct Chunk {
    std::string Name;
    std::string Data;
};

std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string ChunkBytes(const std::string& name, const std::string& data) {
    std::string body = name + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return Be32(static_cast<uint32_t>(data.size())) + body + Be32(static_cast<uint32_t>(crc));
}

// Sample s of pixel (x, y): a value of `depth` bits that varies over the picture.
uint32_t Sample(int x, int y, int s, int depth) {
    const uint32_t max = (1u << depth) - 1u;
    return (static_cast<uint32_t>(x * 37 + y * 91 + s * 53) * 2654435761u >> 7) % (max + 1u);
}

std::string MakePng(int w, int h, int depth, int colourType, const std::vector<Chunk>& extra) {
    const int channels = colourType == 0 || colourType == 3 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back('\0');
        std::vector<uint32_t> samples;
        for (int x = 0; x < w; ++x)
            for (int s = 0; s < channels; ++s) {
                uint32_t v = Sample(x, y, s, depth);
                // A palette index stays within the four entries written.
                if (colourType == 3) v %= 4;
                samples.push_back(v);
            }
        if (depth >= 8) {
            for (uint32_t v : samples) {
                if (depth == 16) raw.push_back(static_cast<char>(v >> 8));
                raw.push_back(static_cast<char>(v));
            }
        } else {
            uint32_t acc = 0;
            int bits = 0;
            for (uint32_t v : samples) {
                acc = (acc << depth) | v;
                bits += depth;
                if (bits == 8) {
                    raw.push_back(static_cast<char>(acc));
                    acc = 0;
                    bits = 0;
                }
            }
            if (bits > 0) raw.push_back(static_cast<char>(acc << (8 - bits)));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    std::string header = Be32(static_cast<uint32_t>(w)) + Be32(static_cast<uint32_t>(h));
    header += {static_cast<char>(depth), static_cast<char>(colourType), 0, 0, 0};
    std::string png = "\x89PNG\r\n\x1a\n";
    png += ChunkBytes("IHDR", header);
    for (const Chunk& c : extra) png += ChunkBytes(c.Name, c.Data);
    // The picture data in two chunks, as writers split it.
    const size_t half = packed.size() / 2;
    png += ChunkBytes("IDAT", packed.substr(0, half));
    png += ChunkBytes("IDAT", packed.substr(half));
    png += ChunkBytes("IEND", "");
    return png;
}

const std::string kPalette = std::string("\x10\x20\x30\xF0\x80\x00\x00\xFF\x7F\xFE\xFD\xFC", 12);
// A colour table of 256 entries, the four above first.
std::string FullPalette() {
    std::string table = kPalette;
    for (int i = 4; i < 256; ++i) table += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 7)};
    return table;
}

struct PngCase {
    const char* Name;
    int Depth;
    int ColourType;
    std::vector<Chunk> Extra;
    // Cut the file after this many bytes (0: whole).
    size_t Cut = 0;
    // The picture library gives no picture of it (nor of a cut file).
    bool Unread = false;
};

// The kinds the shipped pictures come in, and every kind that must go to
// the picture library: other depths, palettes, grey with alpha, gamma,
// transparency and the other chunks the library reads, damaged files.
const std::vector<PngCase>& PngCases() {
    static const std::vector<PngCase> cases = {
        {"grey", 8, 0, {}},
        {"colour", 8, 2, {}},
        {"colour with alpha", 8, 6, {}},
        {"grey of 16 bits", 16, 0, {}, 0, true},
        {"colour of 16 bits", 16, 2, {}},
        {"colour with alpha of 16 bits", 16, 6, {}},
        {"grey of 1 bit", 1, 0, {}},
        {"grey of 4 bits", 4, 0, {}},
        {"grey with alpha", 8, 4, {}},
        {"palette of 8 bits", 8, 3, {{"PLTE", kPalette}}},
        {"palette whose indexes pass its colours", 8, 3, {{"PLTE", kPalette.substr(0, 6)}}},
        {"palette of all 256 colours", 8, 3, {{"PLTE", FullPalette()}}},
        {"palette without its colours", 8, 3, {}, 0, true},
        {"palette of 2 bits", 2, 3, {{"PLTE", kPalette}}},
        {"palette with transparency", 8, 3, {{"PLTE", kPalette}, {"tRNS", std::string("\x00\x80", 2)}}},
        {"grey with a transparent grey", 8, 0, {{"tRNS", std::string("\x00\x40", 2)}}},
        {"colour with gamma", 8, 2, {{"gAMA", Be32(45455 / 2)}}},
        {"colour with alpha and gamma", 8, 6, {{"gAMA", Be32(100000)}}},
        {"grey with significant bits", 8, 0, {{"sBIT", std::string("\x05", 1)}}},
        {"colour with a background", 8, 2, {{"bKGD", std::string("\x00\x10\x00\x20\x00\x30", 6)}}},
        {"colour with a text", 8, 2, {{"tEXt", std::string("Comment\0made here", 17)}}},
        {"colour cut in its data", 8, 2, {}, 70},
        {"colour without its end", 8, 2, {}, 1},
    };
    return cases;
}

TEST(PlainPng, EveryKindOfPngReadsAsThePictureLibraryReadsIt) {
    TempDir dir;
    for (const PngCase& c : PngCases()) {
        SCOPED_TRACE(c.Name);
        std::string bytes = MakePng(19, 7, c.Depth, c.ColourType, c.Extra);
        // Cut: 1 drops the end chunk, more keeps that many bytes.
        if (c.Cut == 1) bytes.resize(bytes.size() - 12);
        else if (c.Cut > 0) bytes.resize(c.Cut);
        const std::string path = dir.file("kind.png");
        WriteFile(path, bytes);
        const QImage library = PictureLoadAny(PathFromSys(path));
        const PictureRefusal libraryRefusal = PictureLastRefusal();
        const QImage plain = PictureLoadPlainPng(PathFromSys(path));
        EXPECT_EQ(libraryRefusal, PictureLastRefusal());
        EXPECT_EQ(library.isNull(), c.Unread || c.Cut > 0);
        ExpectSamePicture(library, plain);
    }
}

TEST(PlainPng, MissingAndTooLargeFilesAreRefusedAsThePictureLibraryRefusesThem) {
    TempDir dir;
    // The header of a PNG of 20000 x 20000 pixels (above the limit), with a
    // little picture data.
    std::string huge = MakePng(19, 7, 8, 2, {});
    huge.replace(16, 8, Be32(20000) + Be32(20000));
    const std::string header = huge.substr(12, 17);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
    huge.replace(29, 4, Be32(static_cast<uint32_t>(crc)));
    WriteFile(dir.file("huge.png"), huge);
    const struct {
        const char* Name;
        std::string Path;
        PictureRefusal Refusal;
    } cases[] = {
        {"missing", dir.file("none.png"), PictureRefusal::Missing},
        {"no name", "", PictureRefusal::Missing},
        {"too large", dir.file("huge.png"), PictureRefusal::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(PictureLoadAny(PathFromSys(c.Path)).isNull());
        EXPECT_EQ(PictureLastRefusal(), c.Refusal);
        EXPECT_TRUE(PictureLoadPlainPng(PathFromSys(c.Path)).isNull());
        EXPECT_EQ(PictureLastRefusal(), c.Refusal);
    }
    // A picture read after a refusal leaves no refusal behind.
    WriteFile(dir.file("good.png"), MakePng(19, 7, 8, 2, {}));
    EXPECT_FALSE(PictureLoadPlainPng(PathFromSys(dir.file("good.png"))).isNull());
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::None);
}

} // namespace
