// The picture limit: every picture is measured from its headers (the largest
// frame, layer, icon or thumbnail counts) before a decoder sees it. The files
// come from tests/tools/picture_bombs.py, written from the formats'
// descriptions.
#include <gtest/gtest.h>

#include <QImage>

#include "../TestSupport.h"
#include "../core/LangSupport.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_PictureLimit.h"
#include "platform/PictureSize.h"
#include "render/FreeImageWrap.h"

using namespace tme;
using namespace tmtest;

namespace {

struct Sample {
    const char* Kind;
    const char* Extension;
};

// Every kind the decoders read, and the ways a small file announces a huge
// picture: a frame beyond its screen (also after a comment, and after a
// small first frame of an animation with its extension blocks), a second
// page, a layer beyond its canvas, a thumbnail (also one whose thumbnail is
// named from the first level after it was met at the third), an icon's
// picture.
const Sample kBombs[] = {
    {"gif", "gif"},   {"gif-tall", "gif"}, {"gif-comment", "gif"}, {"gif-animated", "gif"},
    {"png", "png"},   {"jpeg", "jpg"}, {"jpeg-thumb", "jpg"}, {"jpeg-thumb-shared", "jpg"},
    {"bmp", "bmp"},   {"tiff", "tif"},     {"tiff-page2", "tif"}, {"tga", "tga"},  {"psd", "psd"},
    {"psd-layer", "psd"}, {"pcx", "pcx"},  {"ico", "ico"},        {"ppm", "ppm"},
};

const Sample kSmall[] = {
    {"gif", "gif"}, {"png", "png"}, {"bmp", "bmp"}, {"tiff", "tif"}, {"tga", "tga"},
    {"psd", "psd"}, {"pcx", "pcx"}, {"ico", "ico"}, {"ppm", "ppm"},
};

std::string Made(const TempDir& dir, const char* what, const Sample& s, std::vector<std::string> more = {}) {
    const std::string path = dir.file(std::string(what) + "-" + s.Kind + "." + s.Extension);
    std::vector<std::string> args{what, s.Kind, path};
    args.insert(args.end(), more.begin(), more.end());
    EXPECT_TRUE(RunPython("picture_bombs.py", args)) << s.Kind;
    return path;
}

class PictureLimit : public ::testing::Test {
protected:
    void SetUp() override {
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        LangLoad();
    }
    LangStateGuard lang_;
};

bool HasPlaceholder(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') return true;
    return false;
}

} // namespace

TEST_F(PictureLimit, EverySmallFileThatAnnouncesAHugePictureIsRefusedBeforeDecoding) {
    TempDir dir;
    for (const Sample& s : kBombs) {
        SCOPED_TRACE(s.Kind);
        const std::string path = Made(dir, "bomb", s);
        const std::string bytes = ReadFile(path);
        ASSERT_LT(bytes.size(), 700u);
        const PictureExtent e = PictureMeasureFile(path, PictureKindOfExtension(s.Extension));
        EXPECT_TRUE(e.Measured);
        EXPECT_GT(e.Pixels, kPictureMaxPixels);
        EXPECT_EQ(e.Pixels, e.Width * e.Height);

        EXPECT_TRUE(PictureLoadAny(path).isNull());
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::TooLarge);
        const std::string told = PictureRefusalText(path);
        EXPECT_NE(told.find(std::to_string(e.Width) + " x " + std::to_string(e.Height)), std::string::npos) << told;
        EXPECT_NE(told.find("100 million"), std::string::npos) << told;
        EXPECT_FALSE(HasPlaceholder(told)) << told;

        bool tooLarge = false;
        EXPECT_TRUE(PictureLoadChecked(path, kPictureMaxPixels, &tooLarge).isNull());
        EXPECT_TRUE(tooLarge);
        // Bytes a pattern carries, and the pictures the window toolkit reads.
        EXPECT_FALSE(PictureBytesDecodable(bytes, kPictureMaxPixels));
        if (s.Extension != std::string("tga")) EXPECT_FALSE(PictureBytesRefusal("x", bytes).empty());
    }
}

TEST_F(PictureLimit, SmallPicturesOfEveryKindMeasureAndLoadAtTheirSize) {
    TempDir dir;
    for (const Sample& s : kSmall) {
        SCOPED_TRACE(s.Kind);
        const std::string path = Made(dir, "small", s, {"6", "4"});
        const PictureExtent e = PictureMeasureFile(path, PictureKindOfExtension(s.Extension));
        EXPECT_TRUE(e.Measured);
        EXPECT_EQ(e.Width, 6);
        EXPECT_EQ(e.Height, 4);
        const QImage picture = PictureLoadAny(path);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(6, 4));
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::None);
        EXPECT_TRUE(PictureBytesDecodable(ReadFile(path)) || s.Extension == std::string("tga"));
    }
    // JPEG through the library's own writer.
    QImage colour(6, 4, QImage::Format_RGB32);
    colour.fill(qRgb(30, 140, 200));
    const std::string jpeg = dir.file("small.jpg");
    PictureSaveAny(colour, jpeg);
    const PictureExtent e = PictureMeasureFile(jpeg);
    EXPECT_EQ(e.Kind, PictureKind::Jpeg);
    EXPECT_EQ(e.Width, 6);
    EXPECT_EQ(e.Height, 4);
    EXPECT_EQ(PictureLoadAny(jpeg).size(), QSize(6, 4));
}

TEST_F(PictureLimit, TheCallersLimitCountsToThePixel) {
    TempDir dir;
    const std::string path = Made(dir, "small", Sample{"gif", "gif"}, {"6", "4"});
    bool tooLarge = true;
    EXPECT_EQ(PictureLoadChecked(path, 24, &tooLarge).size(), QSize(6, 4));
    EXPECT_FALSE(tooLarge);
    EXPECT_TRUE(PictureLoadChecked(path, 23, &tooLarge).isNull());
    EXPECT_TRUE(tooLarge);
    // A caller's limit above the program's is the program's.
    const std::string bomb = Made(dir, "bomb", Sample{"gif-tall", "gif"});
    EXPECT_TRUE(PictureLoadChecked(bomb, int64_t(1) << 40, &tooLarge).isNull());
    EXPECT_TRUE(tooLarge);
}

TEST_F(PictureLimit, WhatCannotBeMeasuredIsNotDecoded) {
    TempDir dir;
    // A PNG cut off inside its header, and a GIF whose header stops after
    // the screen: the first has no size, the second has nothing to show.
    const std::string png = ReadFile(Made(dir, "small", Sample{"png", "png"}, {"6", "4"}));
    WriteFile(dir.file("cut.png"), png.substr(0, 18));
    EXPECT_FALSE(PictureMeasureFile(dir.file("cut.png")).Measured);
    EXPECT_TRUE(PictureLoadAny(dir.file("cut.png")).isNull());
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Unreadable);
    WriteFile(dir.file("screen.gif"), std::string("GIF89a\0\0\0\0\0\0\0", 13));
    EXPECT_TRUE(PictureLoadAny(dir.file("screen.gif")).isNull());
    EXPECT_FALSE(HasPlaceholder(PictureRefusalText(dir.file("screen.gif"))));
    // An icon whose picture has a damaged header of its own: a decoder would
    // take the size from whatever bytes stand there.
    std::string ico = ReadFile(Made(dir, "small", Sample{"ico", "ico"}, {"6", "4"}));
    ASSERT_GT(ico.size(), 24u);
    const size_t at = static_cast<uint8_t>(ico[18]) | static_cast<size_t>(static_cast<uint8_t>(ico[19])) << 8;
    ASSERT_LT(at + 1, ico.size());
    ico[at + 1] = static_cast<char>(ico[at + 1] ^ 0x40);
    WriteFile(dir.file("head.ico"), ico);
    EXPECT_FALSE(PictureMeasureFile(dir.file("head.ico")).Measured);
    EXPECT_TRUE(PictureLoadAny(dir.file("head.ico")).isNull());
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Unreadable);
    // A file that is no picture at all, and one that is not there.
    WriteFile(dir.file("text.png"), "not a picture");
    EXPECT_TRUE(PictureLoadAny(dir.file("text.png")).isNull());
    EXPECT_TRUE(PictureLoadAny(dir.file("absent.png")).isNull());
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Missing);
    EXPECT_NE(PictureRefusalText(dir.file("absent.png")).find("absent.png"), std::string::npos);
}

// A Targa whose bytes cannot hold the pixels its header claims is damaged:
// not measured, so not decoded (a loader would fill the missing body with
// whatever it found, a picture of the claimed size from a few bytes), and the
// user is told it cannot be read. The least body that holds the claim (a
// packet of 128 pixels for each four bytes of an RLE body of 24 bits, every
// pixel of a plain one, after an id and a colour map) is measured.
TEST_F(PictureLimit, ATargaWhoseBytesCannotHoldItsPixelsIsNotMeasured) {
    TempDir dir;
    // type, bits, id bytes, colour-map entries (24 bits each), w, h, the
    // least body in bytes
    struct Case {
        uint8_t Type, Bits, Id;
        uint16_t Map;
        uint16_t W, H;
        size_t Least;
    };
    const Case cases[] = {
        {10, 24, 0, 0, 9999, 9999, (9999u * 9999 + 127) / 128 * 4},
        {10, 32, 5, 0, 300, 200, (300u * 200 + 127) / 128 * 5},
        {2, 24, 0, 0, 300, 200, 300u * 200 * 3},
        {1, 8, 3, 256, 300, 200, 300u * 200 + 256 * 3},
        {9, 8, 0, 16, 257, 1, 3 * 2 + 16 * 3},
        {3, 16, 0, 0, 7, 5, 7 * 5 * 2},
    };
    for (const Case& c : cases) {
        for (const size_t body : {c.Least, c.Least - 1}) {
            SCOPED_TRACE(std::to_string(c.Type) + "/" + std::to_string(c.Bits) + " " + std::to_string(body));
            Out o;
            o.u8(c.Id).u8(c.Map ? 1 : 0).u8(c.Type);
            o.i16(0).i16(static_cast<int16_t>(c.Map)).u8(c.Map ? 24 : 0);
            o.i16(0).i16(0).i16(static_cast<int16_t>(c.W)).i16(static_cast<int16_t>(c.H));
            o.u8(c.Bits).u8(0x20);
            o.raw(std::string(c.Id, 'i'));
            o.raw(std::string(body, '\0'));
            const std::string path = dir.file("claims.tga");
            WriteFile(path, o.b);
            const PictureExtent e = PictureMeasureFile(path, PictureKind::Targa);
            EXPECT_EQ(e.Measured, body == c.Least);
            if (body == c.Least) continue;
            EXPECT_TRUE(PictureLoadAny(path).isNull());
            EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Unreadable);
            EXPECT_EQ(PictureRefusalText(path), "The picture \xAB" "claims.tga\xBB cannot be read.");
        }
    }
    // The file that claims 9999 x 9999 pixels in 138 bytes.
    WriteFile(dir.file("short.tga"), SlowTarga(9999, 9999, 138));
    EXPECT_FALSE(PictureMeasureFile(dir.file("short.tga")).Measured);
    EXPECT_TRUE(PictureLoadAny(dir.file("short.tga")).isNull());
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Unreadable);
}

// Headers that name the same parts over and over, loop or come in their
// thousands (tests/tools/picture_bombs.py's hostile files, of about 64 KB
// each): every directory, block, icon and layer is visited once and every
// nested picture measured once, so that the work is a small share of the
// file's bytes (the steps counted, not the time), and the largest part
// still counts. Thumbnails that start two bytes apart in one run of markers
// (followed by stray or fill bytes) would each read the whole run: such a
// file runs out of the work its bytes allow and is not measured. So does,
// read from its file, a chain of directories that jumps between the two
// ends of the file, each jump bringing in the file's window anew (from
// memory it measures).
TEST_F(PictureLimit, HeadersThatNameTheirPartsOverAndOverAreMeasuredInWorkOfTheFilesBytes) {
    struct Case {
        const char* Kind;
        const char* Extension;
        bool FromFile, FromBytes;   // measured
        int64_t Width, Height;
        int64_t BytesPerStep;   // at least this many bytes of the file for each step
    };
    const Case kCases[] = {
        {"jpeg-exif-nest", "jpg", true, true, 300, 200, 5},
        {"tiff-loop", "tif", true, true, 8, 8, 4},
        {"tiff-chain", "tif", true, true, 400, 300, 5},
        {"gif-blocks", "gif", true, true, 300, 200, 2},
        {"ico-entries", "ico", true, true, 48, 32, 5},
        {"psd-layers", "psd", true, true, 300, 200, 5},
        {"jpeg-soi-run", "jpg", false, false, 0, 0, 0},
        {"jpeg-stray-run", "jpg", false, false, 0, 0, 0},
        {"jpeg-fill-run", "jpg", false, false, 0, 0, 0},
        {"tiff-scattered", "tif", false, true, 400, 300, 5},
    };
    TempDir dir;
    const std::string body = ReadFile(std::string(TM_TEST_DATA) + "/fuzz/picture.jpg");
    ASSERT_FALSE(body.empty());
    WriteFile(dir.file("body.jpg"), body);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Kind);
        const std::string path = dir.file(std::string("hostile-") + c.Kind + "." + c.Extension);
        ASSERT_TRUE(RunPython("picture_bombs.py", {"hostile", c.Kind, path, dir.file("body.jpg")}));
        const std::string bytes = ReadFile(path);
        const int64_t size = static_cast<int64_t>(bytes.size());
        const PictureExtent fromFile = PictureMeasureFile(path);
        const PictureExtent fromBytes = PictureMeasureBytes(bytes);
        for (const auto& [e, measured] : {std::pair(fromFile, c.FromFile), std::pair(fromBytes, c.FromBytes)}) {
            EXPECT_EQ(e.Kind, PictureKindOfExtension(c.Extension));
            EXPECT_EQ(e.Measured, measured);
            EXPECT_GT(e.Work, 0);
            if (measured) {
                EXPECT_EQ(e.Width, c.Width);
                EXPECT_EQ(e.Height, c.Height);
                EXPECT_LE(e.Work, size / c.BytesPerStep) << "of " << size << " bytes";
            } else {
                EXPECT_EQ(e.Work, PictureWorkAllowed(size));
            }
        }
    }
}
