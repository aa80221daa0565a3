// The online library's sample pictures are held to a sample's size, at most
// 2000 x 2000 pixels, far below what the program takes of a picture: as
// they come (the check of the downloaded bytes) and when one kept in the
// cache is shown. A PNG (the toolkit's road) and a run-length Targa (the
// reader of outside pictures), each of 2000 x 2000 and of 2001 x 2001.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include "TestSupport.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "mainwindow/UI_Vorudedudazove.h"
#include "mainwindow/b_HandlerLinks.h"
#include "render/FreeImageWrap.h"

using namespace tme;

namespace {

class OnlineSamples : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {FolderCyber, FolderProgram};
        FolderCyber = dir_.file("cyber");
        FolderProgram = dir_.file("program");
        for (const std::string& f : {FolderCyber, FolderProgram}) QDir().mkpath(QString::fromStdString(f));
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        LangLoad();
    }
    void TearDown() override {
        FolderCyber = saved_[0];
        FolderProgram = saved_[1];
    }
    tmtest::TempDir dir_;
    std::vector<std::string> saved_;
};

std::string OnlineSamplePng(int side) {
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(qRgb(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A grey Targa compressed in runs (image type 11, 8 bits), each row in runs
// of at most 128 pixels of the value 0x5A.
std::string OnlineSampleTarga(int side) {
    std::string t(18, '\0');
    t[2] = 11;
    t[12] = static_cast<char>(side & 0xFF);
    t[13] = static_cast<char>(side >> 8);
    t[14] = t[12];
    t[15] = t[13];
    t[16] = 8;
    for (int y = 0; y < side; ++y)
        for (int left = side; left > 0; left -= 128) {
            t.push_back(static_cast<char>(0x80 | (std::min(left, 128) - 1)));
            t.push_back('\x5A');
        }
    return t;
}

} // namespace

TEST_F(OnlineSamples, ASampleOf2000By2000PixelsIsTakenAndOneOf2001By2001IsNot) {
    ASSERT_EQ(kLibSampleMaxPixels, 2000 * 2000);
    struct Sample {
        const char* Extension;
        int Side;
        QRgb Pixel;
    };
    const Sample kSamples[] = {
        {"png", 2000, qRgb(40, 120, 200)},
        {"png", 2001, 0},
        {"tga", 2000, qRgb(0x5A, 0x5A, 0x5A)},
        {"tga", 2001, 0},
    };
    for (const Sample& s : kSamples) {
        const std::string name = "rose100x100." + std::string(s.Extension);
        SCOPED_TRACE(name + " " + std::to_string(s.Side));
        const std::string bytes = std::string(s.Extension) == "png" ? OnlineSamplePng(s.Side) : OnlineSampleTarga(s.Side);
        const bool taken = s.Side <= 2000;
        // As it comes from the site.
        EXPECT_EQ(LibSampleCheck(name, bytes), taken ? "" : "the sample picture is too large");
        // As it lies in the cache.
        const std::string kept = FolderCyber + "/" + name;
        tmtest::WriteFile(kept, bytes);
        const QImage shown = LibSamplePicture(name, LibImageUrl(name));
        EXPECT_EQ(QFile::exists(QString::fromStdString(kept)), taken);
        if (taken) {
            ASSERT_EQ(shown.size(), QSize(s.Side, s.Side));
            EXPECT_EQ(shown.pixel(s.Side - 1, s.Side - 1), s.Pixel);
            EXPECT_EQ(shown.pixel(0, 0), s.Pixel);
        } else {
            EXPECT_TRUE(shown.isNull());
            EXPECT_EQ(PictureLastRefusal(), PictureRefusal::TooLarge);
        }
        QFile::remove(QString::fromStdString(kept));
    }
}
