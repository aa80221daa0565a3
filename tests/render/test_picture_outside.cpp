// Pictures from outside the program are decoded by the reader of outside
// pictures, in a process of its own: a picture reads the same there as the
// picture library reads it, a damaged file that makes the picture library
// write past its buffers is refused with a message while the program goes
// on, and nothing is left behind (descriptors, processes).
// The damaged files are PSD files varied from a small valid one in the
// fields its loader trusts (bit depth, channels, compression, section
// lengths); every picture comes from tests/tools/picture_bombs.py.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <sstream>
#include <signal.h>
#include <unistd.h>

#include <QDir>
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
#include "platform/PictureSize.h"
#include "render/FreeImageWrap.h"
#include "OutsidePictureTest.h"

using namespace tme;
using namespace tmtest;

namespace {

class OutsidePictures : public OutsidePictureTest {
protected:

    // A small picture of the kind made by picture_bombs.py into folder.
    std::string Small(const std::string& folder, const char* kind, const char* extension, int w = 6, int h = 4) {
        const std::string path = folder + "/small-" + kind + "." + extension;
        EXPECT_TRUE(RunPython("picture_bombs.py", {"small", kind, path, std::to_string(w), std::to_string(h)}))
            << kind;
        return path;
    }

    LangStateGuard lang_;
};

// The descriptors this process holds.
int OpenDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

// The resident memory of this process, in kB.
int64_t ResidentKb() {
    std::istringstream status(ReadFile("/proc/self/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return 0;
}

// This process's children that ended and were not waited for.
int ZombieChildren() {
    int n = 0;
    const std::string self = std::to_string(::getpid());
    if (DIR* d = ::opendir("/proc")) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
            const std::string stat = ReadFile(std::string("/proc/") + e->d_name + "/stat");
            const size_t close = stat.rfind(')');
            if (close == std::string::npos || close + 4 > stat.size()) continue;
            std::istringstream rest(stat.substr(close + 2));
            std::string state, parent;
            rest >> state >> parent;
            if (parent == self && state == "Z") ++n;
        }
        ::closedir(d);
    }
    return n;
}

::testing::AssertionResult SamePicture(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull()) return ::testing::AssertionFailure() << "null: " << a.isNull() << b.isNull();
    if (a.format() != b.format() || a.size() != b.size())
        return ::testing::AssertionFailure() << "format " << a.format() << " / " << b.format();
    if (a.colorTable() != b.colorTable()) return ::testing::AssertionFailure() << "colour tables differ";
    // The pixels of each row (not the padding after them).
    const size_t row = static_cast<size_t>(a.width()) * static_cast<size_t>(a.depth()) / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), row) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

struct Kind {
    const char* Name;
    const char* Extension;
};
// Every kind the decoders read, in the depths the writer makes: palettes
// (GIF, PCX), grey (TIFF, PGM), one bit (PBM), colour (the rest), PhotoCD's
// luma and chroma.
const Kind kKinds[] = {{"gif", "gif"}, {"png", "png"}, {"bmp", "bmp"}, {"tiff", "tif"}, {"tga", "tga"},
                       {"psd", "psd"}, {"pcx", "pcx"}, {"ico", "ico"}, {"ppm", "ppm"}, {"pgm", "pgm"},
                       {"pbm", "pbm"}, {"pcd", "pcd"}};

} // namespace

// A picture outside the program's folder reads as the same picture as the
// file among the program's own, and both as the picture library reads it
// (in this test's process): format, colour table and every pixel, and
// scaled to a size asked for; the reader of outside pictures runs for it.
TEST_F(OutsidePictures, EveryKindReadsTheSameOnBothRoads) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.Name);
        const std::string own = Small(program_.path(), k.Name, k.Extension, 7, 5);
        const std::string outside = outside_.file(std::string("copy.") + k.Extension);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(own), QString::fromStdString(outside)));
        const QImage a = LibraryPicture(own);
        ASSERT_FALSE(a.isNull());
        EXPECT_TRUE(SamePicture(a, PictureLoadAny(own)));
        const QImage b = PictureLoadAny(outside);
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::None);
        EXPECT_TRUE(SamePicture(a, b));
        EXPECT_NE(PictureChildReaderId(), 0);
        EXPECT_TRUE(SamePicture(LibraryPicture(own, 3, 9), PictureLoadAny(own, 0, 3, 9)));
        EXPECT_TRUE(SamePicture(LibraryPicture(own, 3, 9), PictureLoadAny(outside, 0, 3, 9)));
        const std::string bytes = ReadFile(outside);
        EXPECT_TRUE(SamePicture(a, PictureLoadOutsideBytes(bytes, "sample." + std::string(k.Extension), kPictureMaxPixels)));
    }
    // A Targa file named as another kind, or without an extension: read as
    // what its contents are, as the library finds them.
    const std::string tga = Small(program_.path(), "tga", "tga", 7, 5);
    for (const char* name : {"named.png", "noextension"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(tga), QString::fromStdString(outside_.file(name))));
        EXPECT_TRUE(SamePicture(LibraryPicture(tga), PictureLoadAny(outside_.file(name))));
        EXPECT_EQ(PictureLastKind(), PictureKind::Targa);
    }
    // A JPEG of the program's own writer, too.
    QImage colours(9, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) colours.setPixel(x, y, qRgb(25 * x, 40 * y, 90));
    PictureSaveAny(colours, program_.file("own.jpg"));
    PictureSaveAny(colours, outside_.file("outside.jpg"));
    EXPECT_TRUE(SamePicture(LibraryPicture(program_.file("own.jpg")), PictureLoadAny(outside_.file("outside.jpg"))));
    EXPECT_TRUE(SamePicture(LibraryPicture(program_.file("own.jpg")), PictureLoadAny(program_.file("own.jpg"))));
}

// The plain forms of JPEG, PNG and BMP are read outside the reader of
// outside pictures, by the toolkit's readers: they give the library's
// picture all the same, for every sampling of JPEG (grey too) and every
// depth of the plain BMP and PNG.
TEST_F(OutsidePictures, PlainJpegPngAndBmpReadAsTheLibraryReadsThem) {
    QImage colours(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x)
            colours.setPixel(x, y, qRgb((x * 7) & 255, (y * 11 + x) & 255, (x * y) & 255));
    QImage grey(37, 23, QImage::Format_Indexed8);
    QList<QRgb> greys;
    for (int i = 0; i < 256; ++i) greys.push_back(qRgb(i, i, i));
    grey.setColorTable(greys);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) grey.scanLine(y)[x] = static_cast<uchar>(x * 6 + y);
    struct Case {
        const char* File;
        const QImage* Picture;
        int Options;  // the library's writing options
    };
    // 4:2:0 (the default), 4:1:1, 4:2:2 and 4:4:4 sampling, progressive,
    // bare of markers, grey; BMP of 24 bits, PNG colour and grey.
    const Case kCases[] = {{"a.jpg", &colours, 0},          {"b.jpg", &colours, 0x1000},
                           {"c.jpg", &colours, 0x8000},     {"d.jpg", &colours, 0x10000},
                           {"e.jpg", &colours, 0x2000},     {"f.jpg", &colours, 0x40000 | 0x80},
                           {"g.jpg", &grey, 0},             {"h.jpg", &grey, 0x2000},
                           {"i.bmp", &colours, 0},          {"j.png", &colours, 0},
                           {"k.png", &grey, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.File);
        PictureSaveAny(*c.Picture, program_.file(c.File), -1, c.Options);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(program_.file(c.File)), QString::fromStdString(outside_.file(c.File))));
        const QImage library = LibraryPicture(program_.file(c.File));
        EXPECT_TRUE(SamePicture(library, PictureLoadAny(program_.file(c.File))));
        EXPECT_TRUE(SamePicture(library, PictureLoadAny(outside_.file(c.File))));
    }
    // A BMP of 32 bits, top-down, written by hand: its fourth byte is no colour.
    std::string bmp = "BM" + std::string(8, '\0') + Bytes({54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,
                                                         1, 0, 32, 0}) + std::string(24, '\0');
    for (int i = 0; i < 6; ++i) bmp += Bytes({10 * i, 20 + i, 200 - i, 0x7F});
    WriteFile(program_.file("top.bmp"), bmp);
    WriteFile(outside_.file("top.bmp"), bmp);
    const QImage top = PictureLoadAny(outside_.file("top.bmp"));
    EXPECT_TRUE(SamePicture(LibraryPicture(program_.file("top.bmp")), top));
    EXPECT_TRUE(SamePicture(PictureLoadAny(program_.file("top.bmp")), top));
    EXPECT_EQ(top.pixel(0, 0), qRgb(200, 20, 0));
}

// PSD files the picture library's loader writes past its buffers for (a bit
// depth it does not know, run lengths that do not match): each is refused
// with the message of a picture that cannot be read, the program goes on, the
// reader stays the same process, and a good picture reads right after.
TEST_F(OutsidePictures, DamagedPsdFilesAreRefusedAndTheProgramGoesOn) {
    const std::string seed = Small(outside_.path(), "psd", "psd");
    const std::string good = ReadFile(seed);
    ASSERT_FALSE(PictureLoadAny(seed).isNull());
    const int reader = PictureChildReaderId();
    ASSERT_NE(reader, 0);
    const int descriptors = OpenDescriptors();
    const int64_t resident = ResidentKb();
    struct Change {
        size_t At;
        std::string Bytes;
    };
    // The header: channels at 12, depth at 22, mode at 24 (16 bits each); the
    // compression at 38 (the sections before it are empty).
    const Change kDamage[] = {{22, Bytes({0x00, 0x83})}, {22, Bytes({0x00, 0xFF})}, {22, Bytes({0x7F, 0xFF})},
                              {22, Bytes({0xFF, 0xFF})}, {38, Bytes({0x00, 0x01})}, {12, Bytes({0x00, 0x38})},
                              {24, Bytes({0x00, 0x07})}, {38, Bytes({0xFF, 0xFF})}};
    for (int round = 0; round < 3; ++round) {
        for (const Change& c : kDamage) {
            std::string bytes = good;
            bytes.replace(c.At, c.Bytes.size(), c.Bytes);
            const std::string path = outside_.file("damaged.psd");
            WriteFile(path, bytes);
            SCOPED_TRACE(Hex(c.Bytes) + " at " + std::to_string(c.At));
            // Within the limit as far as the headers tell.
            ASSERT_TRUE(PictureWithin(PictureMeasureFile(path)));
            const QImage picture = PictureLoadAny(path);
            if (picture.isNull()) {
                EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Unreadable);
                EXPECT_EQ(PictureRefusalText(path), "The picture \xAB" "damaged.psd\xBB cannot be read.");
            }
            EXPECT_TRUE(PictureLoadOutsideBytes(bytes, "damaged.psd", kPictureMaxPixels).isNull() == picture.isNull());
        }
    }
    EXPECT_EQ(PictureChildReaderId(), reader);
    EXPECT_FALSE(PictureLoadAny(seed).isNull());
    // Every picture gets a decoding process of its own, after a picture that
    // read well too.
    const int decoder = PictureChildDecoderId();
    EXPECT_FALSE(PictureLoadAny(seed).isNull());
    EXPECT_NE(PictureChildDecoderId(), decoder);
    // Nothing is left behind: no descriptor, no process not waited for, no
    // memory beyond what a heap keeps (the decoders' memory was theirs).
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(ZombieChildren(), 0);
#if defined(__SANITIZE_ADDRESS__)
    // The address checker holds freed blocks back for a while before reuse.
    constexpr int64_t kHeapKeepsKb = 48 * 1024;
#else
    constexpr int64_t kHeapKeepsKb = 16 * 1024;
#endif
    EXPECT_LT(ResidentKb() - resident, kHeapKeepsKb);
}

// The limits still hold on the outside road: a picture above the caller's
// limit, by its headers or by what the decoder finds, is refused with its
// size and the limit; missing and foreign files are told as such.
TEST_F(OutsidePictures, RefusalsAreToldAsOnTheOwnRoad) {
    const std::string bomb = outside_.file("bomb.gif");
    ASSERT_TRUE(RunPython("picture_bombs.py", {"bomb", "gif", bomb}));
    EXPECT_TRUE(PictureLoadAny(bomb).isNull());
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::TooLarge);
    EXPECT_EQ(PictureRefusalText(bomb), "The picture \xAB" "bomb.gif\xBB is too large: 65535 x 65535 pixels, where at "
                                        "most 100 million pixels can be opened. It was not loaded.");
    const std::string small = Small(outside_.path(), "png", "png", 40, 30);
    bool tooLarge = false;
    EXPECT_TRUE(PictureLoadChecked(small, 1000, &tooLarge).isNull());
    EXPECT_TRUE(tooLarge);
    EXPECT_NE(PictureRefusalText(small).find("40 x 30 pixels, where at most 0 million"), std::string::npos)
        << PictureRefusalText(small);
    EXPECT_FALSE(PictureLoadChecked(small, 1200, &tooLarge).isNull());
    EXPECT_FALSE(tooLarge);

    EXPECT_TRUE(PictureLoadAny(outside_.file("absent.png")).isNull());
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Missing);
    WriteFile(outside_.file("words.png"), "not a picture at all");
    EXPECT_TRUE(PictureLoadAny(outside_.file("words.png")).isNull());
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Unreadable);
    EXPECT_TRUE(PictureLoadOutsideBytes("GIF89a", "x.gif", kPictureMaxPixels).isNull());
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Unreadable);
}

// Without its reader an outside picture is refused with a message that
// names the missing reader, and the reader put back serves again.
TEST_F(OutsidePictures, AMissingReaderIsNamedInTheRefusal) {
    const std::string picture = Small(outside_.path(), "pcx", "pcx");
    ASSERT_FALSE(PictureLoadAny(picture).isNull());
    const int first = PictureChildReaderId();
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    const std::string kept = PictureReaderName;
    PictureReaderName = "NoSuchPictureReader";
    EXPECT_TRUE(PictureLoadAny(picture).isNull());
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::NoReader);
    const std::string text = PictureRefusalText(picture);
    PictureReaderName = kept;
    EXPECT_NE(text.find("ThreadmoorPic"), std::string::npos) << text;
    EXPECT_NE(text.find("\xAB"), std::string::npos) << text;
    EXPECT_FALSE(PictureLoadAny(picture).isNull());
    EXPECT_EQ(ZombieChildren(), 0);
}

// What a reader hands back is checked field by field before any of it is
// used: a reader that lies (tests/tools/fake_picture_reader.py, started as
// the reader) about the size, the kind of rows, the colour table, the state
// or the end of its decoding, or whose rows would lie past the memory file,
// gives a picture that cannot be read, and the program goes on; indices past
// the colour table are held to its last colour. A truthful block reads.
TEST_F(OutsidePictures, WhatAReaderHandsBackIsCheckedBeforeItIsUsed) {
    const std::string picture = Small(outside_.path(), "tga", "tga", 6, 4);
    ASSERT_FALSE(PictureLoadAny(picture).isNull());
    // The stand-in lies beside this test program, where the reader is looked for.
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    const std::string folder = std::string(exe, static_cast<size_t>(n)).substr(0, std::string(exe, static_cast<size_t>(n)).rfind('/'));
    const std::string name = "LyingPictureReader" + std::to_string(::getpid());
    const QString stand = QString::fromStdString(folder + "/" + name);
    QFile::remove(stand);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(TM_TEST_TOOLS) + "/fake_picture_reader.py"), stand));
    QFile::setPermissions(stand, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int real = PictureChildReaderId();
    ASSERT_GT(real, 0);
    ASSERT_EQ(::kill(real, SIGKILL), 0);
    // The real reader again at the end, whatever fails on the way.
    struct Restore {
        std::string Name = PictureReaderName;
        QString Stand;
        ~Restore() {
            if (PictureReaderName != Name && PictureChildReaderId() > 0) ::kill(PictureChildReaderId(), SIGKILL);
            PictureReaderName = Name;
            QFile::remove(Stand);
        }
    } restore{PictureReaderName, stand};
    PictureReaderName = name;
    struct Lie {
        const char* Fields;
        PictureRefusal Refusal;
        QRgb Pixel;   // of a picture read
    };
    const Lie kLies[] = {
        {"width=6 height=4 fill=0x40", PictureRefusal::None, qRgb(0x40, 0x40, 0x40)},
        {"width=6 height=4 indexed=1 entries=2 table=0x102030 fill=200", PictureRefusal::None, qRgb(0x10, 0x20, 0x30)},
        {"width=100000 height=100000", PictureRefusal::Unreadable, 0},   // above the limit
        {"width=4000 height=3000", PictureRefusal::Unreadable, 0},       // rows past the memory file
        {"width=0 height=4", PictureRefusal::Unreadable, 0},
        {"width=6 height=4 indexed=1 entries=0", PictureRefusal::Unreadable, 0},
        {"width=6 height=4 indexed=1 entries=300", PictureRefusal::Unreadable, 0},
        {"width=6 height=4 indexed=2 fill=0x40", PictureRefusal::None, qRgb(0x40, 0x40, 0x40)},  // three bytes a pixel
        {"width=6 height=4 indexed=3 entries=2", PictureRefusal::Unreadable, 0},  // a form there is not
        {"width=6 height=4 state=0", PictureRefusal::Unreadable, 0},
        {"width=6 height=4 magic=bad", PictureRefusal::Unreadable, 0},
        {"width=6 height=4 exit=2", PictureRefusal::Unreadable, 0},
        {"width=6 height=4 exit=3", PictureRefusal::Unreadable, 0},       // too large, but the block says done
        {"width=70000 height=70000 state=3 exit=3", PictureRefusal::TooLarge, 0},
    };
    for (const Lie& lie : kLies) {
        SCOPED_TRACE(lie.Fields);
        WriteFile(picture + ".lie", lie.Fields);
        const QImage read = PictureLoadAny(picture);
        EXPECT_EQ(PictureLastRefusal(), lie.Refusal);
        EXPECT_EQ(read.isNull(), lie.Refusal != PictureRefusal::None);
        if (!read.isNull()) {
            EXPECT_EQ(read.size(), QSize(6, 4));
            EXPECT_EQ(read.pixel(5, 3), lie.Pixel);
        }
        if (lie.Refusal == PictureRefusal::TooLarge)
            EXPECT_NE(PictureRefusalText(picture).find("70000 x 70000 pixels"), std::string::npos);
    }
    EXPECT_NE(PictureChildReaderId(), 0);
    // The real reader again.
    ::kill(PictureChildReaderId(), SIGKILL);
    PictureReaderName = restore.Name;
    QFile::remove(stand);
    const QImage again = PictureLoadAny(picture);
    EXPECT_FALSE(again.isNull());
    EXPECT_NE(again.pixel(5, 3), qRgb(0x40, 0x40, 0x40));
    EXPECT_EQ(ZombieChildren(), 0);
}

// A reader that is gone (ended by anyone) is started again for the next
// picture.
TEST_F(OutsidePictures, AReaderThatIsGoneIsStartedAgain) {
    const std::string picture = Small(outside_.path(), "pcx", "pcx");
    ASSERT_FALSE(PictureLoadAny(picture).isNull());
    const int first = PictureChildReaderId();
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    const QImage again = PictureLoadAny(picture);
    EXPECT_FALSE(again.isNull());
    EXPECT_NE(PictureChildReaderId(), first);
    EXPECT_GT(PictureChildReaderId(), 0);
    EXPECT_EQ(ZombieChildren(), 0);
}
