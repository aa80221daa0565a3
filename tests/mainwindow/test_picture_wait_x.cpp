// The built editor under a real X server with a window manager: File > Open
// of a valid picture on which the picture library's decoder works for
// seconds (a TIFF of 9999 x 9999 pixels of 16-bit red, green, blue and alpha
// in planes, a deflated strip for each row: some 2 MB) shows the wait window
// over the painted main window; its Cancel ends the reading at once, the
// notice says so, and the editor goes on.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "TestSupport.h"
#include "platform/PictureSize.h"
#include "platform/Process.h"
#include "render/FreeImageWrap.h"

using namespace tme;

namespace {

// A TIFF of side x side pixels, 16 bits for each of red, green, blue and
// alpha, each in a plane of its own, in strips of one row deflated after the
// horizontal predictor: one colour, so every strip of a plane holds the same
// few bytes. The library works on such a picture for seconds (a strip is a
// stream of its own, and the planes are put together pixel by pixel).
std::string XwSlowTiff(int side) {
    const uint16_t colour[4] = {0x9000, 0x3000, 0x6000, 0xFFFF};
    std::string strip[4];
    for (int c = 0; c < 4; ++c) {
        // A row after the predictor: its first sample, then no differences.
        std::string row(size_t(side) * 2, '\0');
        row[0] = char(colour[c] & 0xFF);
        row[1] = char(colour[c] >> 8);
        // The toolkit's compression is a zlib stream after four bytes of length.
        strip[c] = qCompress(QByteArray::fromStdString(row), 9).mid(4).toStdString();
    }
    tmtest::Out o;
    o.raw("II*").u8(0).i32(0);
    std::vector<int64_t> offsets, counts;
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < side; ++y) {
            offsets.push_back(int64_t(o.b.size()));
            counts.push_back(int64_t(strip[c].size()));
            o.raw(strip[c]);
        }
    const int64_t offsetsAt = int64_t(o.b.size());
    for (const int64_t v : offsets) o.i32(v);
    const int64_t countsAt = int64_t(o.b.size());
    for (const int64_t v : counts) o.i32(v);
    const int64_t bitsAt = int64_t(o.b.size());
    for (int c = 0; c < 4; ++c) o.i16(16);
    const int64_t ifd = int64_t(o.b.size());
    struct Tag {
        int Id, Type;
        int64_t Count, Value;
    };
    const int64_t strips = int64_t(offsets.size());
    const Tag tags[] = {{256, 4, 1, side}, {257, 4, 1, side},     {258, 3, 4, bitsAt},      {259, 3, 1, 8},
                        {262, 3, 1, 2},    {273, 4, strips, offsetsAt}, {277, 3, 1, 4},     {278, 4, 1, 1},
                        {279, 4, strips, countsAt}, {284, 3, 1, 2}, {317, 3, 1, 2},       {338, 3, 1, 2}};
    o.i16(int(std::size(tags)));
    for (const Tag& t : tags) {
        o.i16(t.Id).i16(t.Type).i32(t.Count);
        if (t.Type == 3 && t.Count == 1) o.i16(int(t.Value)).i16(0);
        else o.i32(t.Value);
    }
    o.i32(0);
    const uint32_t at = uint32_t(ifd);
    for (int k = 0; k < 4; ++k) o.b[4 + k] = char((at >> (8 * k)) & 0xFF);
    return o.b;
}

TEST(PictureWaitUnderX, OpeningASlowPictureShowsTheWaitWindowAndItsCancelEndsIt) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    tmtest::TempDir dir;
    // The same picture, small, is a picture the program reads.
    const std::string small = dir.file("small.tif");
    tmtest::WriteFile(small, XwSlowTiff(64));
    const QImage read = PictureLoadAny(small);
    ASSERT_EQ(read.size(), QSize(64, 64));
    EXPECT_EQ(read.pixel(63, 63), qRgb(0x90, 0x30, 0x60));
    const std::string slow = dir.file("slow.tif");
    tmtest::WriteFile(slow, XwSlowTiff(9999));
    const PictureExtent extent = PictureMeasureFile(slow);
    ASSERT_TRUE(extent.Measured);
    EXPECT_EQ(extent.Pixels, 9999LL * 9999);
    std::string out;
    const ProcessResult r =
        ProcessRun("python3",
                   {std::string(TM_TEST_TOOLS) + "/xvfb_picture_wait.py", program.toStdString(),
                    (build + QStringLiteral("/shots")).toStdString(), slow},
                   {}, 300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    EXPECT_NE(out.find("the wait window showed and its Cancel ended the reading"), std::string::npos) << out;
}

} // namespace
