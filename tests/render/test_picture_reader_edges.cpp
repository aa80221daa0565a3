// The edges of what the program takes from the reader of outside pictures:
// rows that end exactly at the end of the memory file are read, rows one
// byte longer are not; a file whose contents the picture library takes for
// another kind than the one the program measured is measured again as that
// kind before it is decoded (tests/tools/picture_bombs.py makes a Targa whose
// first bytes read as a small PCX header too).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "../TestSupport.h"
#include "../core/LangSupport.h"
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

class ReaderEdges : public OutsidePictureTest {
protected:

    std::string Small(const char* kind, const char* extension, int w, int h) {
        const std::string path = outside_.file(std::string("small-") + kind + "-" + std::to_string(w) + "." + extension);
        EXPECT_TRUE(RunPython("picture_bombs.py", {"small", kind, path, std::to_string(w), std::to_string(h)})) << kind;
        return path;
    }

    LangStateGuard lang_;
};

} // namespace

// A reader that hands back rows as wide as the memory file holds after its
// head (tests/tools/fake_picture_reader.py, started as the reader): rows of
// indices, of colours and of pixels of three bytes that end exactly at the
// file's end are read; one pixel more, and the rows would end past it: the
// picture cannot be read.
TEST_F(ReaderEdges, RowsThatEndAtTheMemoryFilesEndAreReadAndOneByteMoreIsNot) {
    const std::string picture = Small("tga", "tga", 6, 4);
    ASSERT_FALSE(PictureLoadAny(picture).isNull());
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    const std::string self(exe, static_cast<size_t>(n));
    const std::string name = "EdgePictureReader" + std::to_string(::getpid());
    const QString stand = QString::fromStdString(self.substr(0, self.rfind('/')) + "/" + name);
    QFile::remove(stand);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(TM_TEST_TOOLS) + "/fake_picture_reader.py"), stand));
    QFile::setPermissions(stand, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_GT(PictureChildReaderId(), 0);
    ASSERT_EQ(::kill(PictureChildReaderId(), SIGKILL), 0);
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
    struct Edge {
        const char* Fields;
        int Height;
        int64_t PixelBytes;
        bool Read;
        QRgb Pixel;   // every pixel of a picture read
    };
    const Edge kEdges[] = {
        {"width=fit height=1 indexed=1 entries=2 table=0x102030 fill=1", 1, 1, true, qRgb(0x10, 0x20, 0x30)},
        {"width=fit past=1 height=1 indexed=1 entries=2 table=0x102030 fill=1", 1, 1, false, 0},
        {"width=fit height=4 fill=0x50", 4, 4, true, qRgb(0x50, 0x50, 0x50)},
        {"width=fit past=1 height=4 fill=0x50", 4, 4, false, 0},
        {"width=fit height=1 indexed=2 fill=0x50", 1, 3, true, qRgb(0x50, 0x50, 0x50)},
        {"width=fit past=1 height=1 indexed=2 fill=0x50", 1, 3, false, 0},
    };
    for (const Edge& edge : kEdges) {
        SCOPED_TRACE(edge.Fields);
        WriteFile(picture + ".lie", edge.Fields);
        const QImage read = PictureLoadAny(picture);
        ASSERT_EQ(read.isNull(), !edge.Read);
        EXPECT_EQ(PictureLastRefusal(), edge.Read ? PictureRefusal::None : PictureRefusal::Unreadable);
        if (!edge.Read) continue;
        // The rows fill a memory file of whole megabytes after its head of
        // 1,088 bytes to the last byte (pixels of three bytes to the last
        // whole pixel: one more would end past it).
        EXPECT_EQ(read.height(), edge.Height);
        EXPECT_GT(read.width(), 60'000);
        const int64_t end = int64_t(read.width()) * edge.Height * edge.PixelBytes + 1088;
        EXPECT_LT(((1 << 20) - end % (1 << 20)) % (1 << 20), edge.PixelBytes == 3 ? 3 : 1);
        EXPECT_EQ(read.pixel(read.width() - 1, edge.Height - 1), edge.Pixel);
        EXPECT_EQ(read.pixel(0, 0), edge.Pixel);
    }
}

// A file whose first bytes are a PCX header of 1 x 4 and whose whole is a
// Targa that the picture library finds: the program measures it as PCX,
// the reader finds a Targa and decodes nothing, and the program measures it
// again as a Targa before it is sent again. One that claims 65535 x 65535
// as a Targa is refused as too large, before any decoder allocates it; one
// of 6 x 4 is read as the Targa it is.
TEST_F(ReaderEdges, APictureOfTwoKindsIsMeasuredAsTheKindItIsDecodedAs) {
    for (const auto& [w, h] : {std::pair(6, 4), std::pair(65535, 65535)}) {
        SCOPED_TRACE(w);
        const std::string path = Small("tga-pcx", "pcx", w, h);
        const std::string head = ReadFile(path).substr(0, 16);
        ASSERT_EQ(PictureKindOf(head), PictureKind::Pcx);
        const PictureExtent asPcx = PictureMeasureFile(path);
        ASSERT_TRUE(asPcx.Measured);
        ASSERT_EQ(asPcx.Pixels, 4);
        const PictureExtent asTarga = PictureMeasureFile(path, PictureKind::Targa);
        ASSERT_EQ(asTarga.Width, w);
        ASSERT_EQ(asTarga.Height, h);

        const QImage read = PictureLoadAny(path);
        EXPECT_EQ(PictureLastKind(), PictureKind::Targa);
        if (w == 6) {
            ASSERT_EQ(read.size(), QSize(6, 4));
            EXPECT_EQ(read.pixel(5, 3), qRgb(0x10, 0x20, 0x30));
            EXPECT_EQ(PictureLastRefusal(), PictureRefusal::None);
        } else {
            EXPECT_TRUE(read.isNull());
            EXPECT_EQ(PictureLastRefusal(), PictureRefusal::TooLarge);
            const std::string told = PictureRefusalText(path);
            EXPECT_NE(told.find("65535 x 65535"), std::string::npos) << told;
        }
    }
}
