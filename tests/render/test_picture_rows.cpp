// The rows of an outside picture of 24 or 32 bits reach the window picture
// as the file holds them, pixel for pixel: the reader hands a 24-bit bitmap
// over as the library holds it (three bytes a pixel) and the program makes
// the colours once, in its picture; a 32-bit one as colours whose alpha the
// program leaves out. Widths whose rows the library pads, a single pixel and
// the million pixels of the underlay benchmark, in Targa and TIFF files made
// here from a picture of known colours.
#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "../TestSupport.h"
#include "platform/PictureChild.h"
#include "platform/PictureSize.h"
#include "render/FreeImageWrap.h"

using namespace tme;
using namespace tmtest;

namespace {

// Colours that differ in every channel from pixel to pixel and row to row;
// with alpha, an alpha of its own too.
QImage PrKnown(int w, int h, bool alpha) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba((x * 7 + y) & 255, (y * 13 + x * 3) & 255, (x ^ y) & 255, alpha ? (x + 5 * y) & 255 : 255);
    }
    return img;
}

// The picture as an uncompressed Targa of 24 bits (32 with alpha), its rows
// from the bottom, blue, green, red (and alpha) a pixel.
std::string PrTarga(const QImage& img, bool alpha) {
    Out o;
    o.u8(0).u8(0).u8(2);
    o.raw(std::string(5, '\0'));
    o.i16(0).i16(0).i16(img.width()).i16(img.height());
    o.u8(alpha ? 32 : 24).u8(alpha ? 8 : 0);
    for (int y = img.height() - 1; y >= 0; --y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            o.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c));
            if (alpha) o.u8(qAlpha(c));
        }
    return o.b;
}

// The picture as an uncompressed TIFF of one strip, red, green, blue (and
// unassociated alpha) of 8 bits, its rows from the top.
std::string PrTiff(const QImage& img, bool alpha) {
    const int samples = alpha ? 4 : 3;
    const int64_t bits = 8;
    const int64_t strip = bits + 2 * samples;
    const int64_t bytes = int64_t(img.width()) * img.height() * samples;
    const int64_t ifd = strip + bytes + (bytes & 1);
    Out o;
    o.raw("II*").u8(0).i32(ifd);
    struct Tag {
        int Id, Type;
        int64_t Count, Value;
    };
    std::vector<Tag> tags = {{256, 4, 1, img.width()}, {257, 4, 1, img.height()}, {258, 3, samples, bits},
                             {259, 3, 1, 1},           {262, 3, 1, 2},            {273, 4, 1, strip},
                             {277, 3, 1, samples},     {278, 4, 1, img.height()}, {279, 4, 1, bytes},
                             {284, 3, 1, 1}};
    if (alpha) tags.push_back({338, 3, 1, 2});
    for (int c = 0; c < samples; ++c) o.i16(8);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            o.u8(qRed(c)).u8(qGreen(c)).u8(qBlue(c));
            if (alpha) o.u8(qAlpha(c));
        }
    if (bytes & 1) o.u8(0);
    o.i16(int(tags.size()));
    for (const Tag& t : tags) {
        o.i16(t.Id).i16(t.Type).i32(t.Count);
        if (t.Type == 3 && t.Count == 1) o.i16(int(t.Value)).i16(0);
        else o.i32(t.Value);
    }
    o.i32(0);
    EXPECT_EQ(int64_t(o.b.size()), ifd + 2 + 12 * int64_t(tags.size()) + 4);
    return o.b;
}

// The form in which the reader hands the picture over: 'b' three bytes a
// pixel, 'c' colours, 'i' indices, '-' not read.
char PrForm(const std::string& path, int64_t pixels, int32_t format) {
    PictureChildJob job;
    job.Path = path;
    job.Format = job.FormatByName = format;
    job.MaxPixels = kPictureMaxPixels;
    job.MeasuredPixels = pixels;
    PictureChildPixels read;
    if (PictureChildDecode(job, read) != PictureChildOutcome::Read) return '-';
    return read.Bgr() ? 'b' : read.Indexed() ? 'i' : 'c';
}

} // namespace

TEST(PictureRows, BitmapsOf24And32BitsReadPixelForPixel) {
    TempDir dir;
    struct Kind {
        const char* Extension;
        int32_t Format;   // the picture library's number
    };
    const Kind kinds[] = {{"tga", 17}, {"tif", 18}};
    const QSize sizes[] = {{1000, 1000}, {1001, 3}, {3, 5}, {1, 1}, {2, 257}};
    std::string forms;
    for (const Kind& kind : kinds)
        for (const bool alpha : {false, true})
            for (const QSize size : sizes) {
                SCOPED_TRACE(std::string(kind.Extension) + (alpha ? " alpha " : " ") + std::to_string(size.width()) +
                             " x " + std::to_string(size.height()));
                const QImage known = PrKnown(size.width(), size.height(), alpha);
                const std::string path = dir.file(std::string("known.") + kind.Extension);
                WriteFile(path, kind.Format == 17 ? PrTarga(known, alpha) : PrTiff(known, alpha));
                const QImage read = PictureLoadAny(path);
                ASSERT_EQ(read.size(), size);
                ASSERT_EQ(read.format(), QImage::Format_RGB32);
                int wrong = 0;
                for (int y = 0; y < size.height(); ++y) {
                    const QRgb* got = reinterpret_cast<const QRgb*>(read.constScanLine(y));
                    const QRgb* want = reinterpret_cast<const QRgb*>(known.constScanLine(y));
                    for (int x = 0; x < size.width(); ++x)
                        if (got[x] != (want[x] | 0xFF000000u) && wrong++ < 3)
                            ADD_FAILURE() << x << "," << y << ": " << std::hex << got[x] << " for " << want[x];
                }
                EXPECT_EQ(wrong, 0);
                forms += PrForm(path, int64_t(size.width()) * size.height(), kind.Format);
            }
    // Both forms were taken: 24 bits as the library holds them, 32 as colours.
    EXPECT_NE(forms.find('b'), std::string::npos) << forms;
    EXPECT_NE(forms.find('c'), std::string::npos) << forms;
    EXPECT_EQ(forms.find('-'), std::string::npos) << forms;
}
