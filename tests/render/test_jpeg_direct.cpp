// The JPEG files of the default options, written by the JPEG library alone,
// are the picture library's files byte for byte: a thumbnail on white, one
// pixel, noise of odd sizes, a grey picture, a picture with alpha and one
// whose top byte is not opaque, under each of the JPEG extensions; the
// picture library stays closed for them. Other options still go to the
// picture library.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "render/FreeImageWrap.h"
#include "render/JpegEncode.h"

using namespace tme;

namespace {

bool JpegTestLibraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains("libfreeimage");
}

QImage JpegTestPicture(int kind, int w, int h, QImage::Format format) {
    QImage p(w, h, format);
    uint32_t seed = 7u + static_cast<uint32_t>(kind);
    const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = 0;
            switch (kind) {
            case 0:   // a thumbnail: cells of five colours on a white margin
                v = y < 12 || y >= 62 ? 0xFFFFFFu : 0x203040u * uint32_t(1 + (x / 4 + y / 5) % 5);
                break;
            case 1: v = next() >> 8; break;                                     // noise
            case 2: v = 0x010101u * ((x * 7 + y * 3) & 0xFF); break;            // grey
            default: v = (x + y) % 9 == 0 ? 0xFFFFFFu : 0x804020u + uint32_t(x); break;
            }
            // Any top byte: the files carry colour alone.
            p.setPixel(x, y, (v & 0xFFFFFFu) | (next() & 0xFF000000u));
        }
    return p;
}

} // namespace

TEST(JpegDirect, DefaultJpegFilesAreThePictureLibrarysBytes) {
    struct Case {
        int kind, w, h;
        QImage::Format format;
        const char* name;
    };
    const std::vector<Case> cases = {
        {0, 75, 75, QImage::Format_RGB32, "Browser1.jpg"},
        {1, 1, 1, QImage::Format_RGB32, "one.JPG"},
        {1, 17, 9, QImage::Format_RGB32, "odd.jpeg"},
        {1, 131, 67, QImage::Format_ARGB32, "alpha.jpe"},
        {2, 64, 48, QImage::Format_RGB32, "grey.jif"},
        {3, 300, 5, QImage::Format_ARGB32, "wide.jpg"},
        // Larger than the writer's first buffer several times over: written
        // through its growth.
        {1, 320, 240, QImage::Format_RGB32, "large.jpg"},
    };
    const bool mappedBefore = JpegTestLibraryMapped();
    std::vector<std::string> direct;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureJpegDirectOn = true;
        direct.push_back(PictureEncodeAny(JpegTestPicture(c.kind, c.w, c.h, c.format), c.name));
        const QImage read = QImage::fromData(reinterpret_cast<const uchar*>(direct.back().data()),
                                             static_cast<int>(direct.back().size()), "JPG");
        EXPECT_EQ(read.size(), QSize(c.w, c.h));
        if (c.w == 320) EXPECT_GT(direct.back().size(), 32768u);
    }
    if (!mappedBefore) EXPECT_FALSE(JpegTestLibraryMapped()) << "the picture library was opened";
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        PictureJpegDirectOn = false;
        const std::string library = PictureEncodeAny(JpegTestPicture(c.kind, c.w, c.h, c.format), c.name);
        PictureJpegDirectOn = true;
        ASSERT_EQ(direct[i].size(), library.size());
        EXPECT_TRUE(direct[i] == library) << "the bytes differ";
    }
    // Another quality is the picture library's to write.
    const QImage thumb = JpegTestPicture(0, 75, 75, QImage::Format_RGB32);
    const std::string q90 = PictureEncodeAny(thumb, "q.jpg", -1, 90);
    EXPECT_NE(q90, direct[0]);
    PictureJpegDirectOn = false;
    EXPECT_EQ(PictureEncodeAny(thumb, "q.jpg", -1, 90), q90);
    PictureJpegDirectOn = true;
}
