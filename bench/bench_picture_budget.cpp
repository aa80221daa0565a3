// The most compact pictures of the largest size the program opens (10000 x
// 10000, 100 million pixels), decoded by the reader of outside pictures: the
// time each takes beside the time its bytes allow it (the counters budget_ms,
// the processor time, and wait_ms, the program's wait; bytes the file's
// size). The allowance follows the file's bytes, so these are the pictures
// that come nearest to it: a BMP of runs of about a kilobyte, a TIFF and a
// PNG of one bit, PNG files of grey and of colour at the strongest
// compression, and a JPEG of one colour. The last one is a Targa of 138
// bytes that claims 9999 x 9999 pixels, on which the picture library's
// loader would work for minutes: it ends at its allowance.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "platform/PictureChild.h"
#include "render/FreeImageWrap.h"

namespace {

using namespace tme;

constexpr int kBbSide = 10000;

struct BbPicture {
    const char* Name;
    int32_t Format;   // the picture library's number
    std::string Bytes;
};

std::string BbFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The pictures, made once.
const std::vector<BbPicture>& BbPictures() {
    static const std::vector<BbPicture> pictures = [] {
        std::vector<BbPicture> out;
        QTemporaryDir dir;
        const auto at = [&dir](const char* name) { return (dir.path() + "/" + name).toStdString(); };
        // BMP of 8 bits whose runs end at once.
        std::string bmp = "BM";
        const auto le32 = [&bmp](uint32_t v) {
            for (int k = 0; k < 4; ++k) bmp.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
        };
        const auto le16 = [&bmp](uint16_t v) {
            bmp.push_back(static_cast<char>(v & 0xFF));
            bmp.push_back(static_cast<char>(v >> 8));
        };
        le32(14 + 40 + 1024 + 2);
        le32(0);
        le32(14 + 40 + 1024);
        le32(40);
        le32(kBbSide);
        le32(kBbSide);
        le16(1);
        le16(8);
        le32(1);
        le32(2);
        le32(2835);
        le32(2835);
        le32(256);
        le32(0);
        for (int i = 0; i < 256; ++i) bmp += std::string{char(i), char(i), char(i), '\0'};
        bmp += std::string("\0\1", 2);
        out.push_back({"bmp-rle8", 0, bmp});
        QImage mono(kBbSide, kBbSide, QImage::Format_Mono);
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        mono.fill(1);
        PictureSaveAny(mono, at("mono.tif"), 18, 0x0400);   // fax group 4
        out.push_back({"tiff-1bit", 18, BbFile(QString::fromStdString(at("mono.tif")))});
        PictureSaveAny(mono, at("mono.png"), 13, 9);   // the strongest compression
        out.push_back({"png-1bit", 13, BbFile(QString::fromStdString(at("mono.png")))});
        mono = QImage();
        QImage grey(kBbSide, kBbSide, QImage::Format_Indexed8);
        QList<QRgb> greys;
        for (int i = 0; i < 256; ++i) greys.push_back(qRgb(i, i, i));
        grey.setColorTable(greys);
        grey.fill(77);
        PictureSaveAny(grey, at("grey.png"), 13, 9);
        out.push_back({"png-grey", 13, BbFile(QString::fromStdString(at("grey.png")))});
        grey = QImage();
        QImage colour(kBbSide, kBbSide, QImage::Format_RGB32);
        colour.fill(qRgb(200, 120, 30));
        PictureSaveAny(colour, at("colour.png"), 13, 9);
        out.push_back({"png-colour", 13, BbFile(QString::fromStdString(at("colour.png")))});
        PictureSaveAny(colour, at("colour.jpg"), 2, 0);
        out.push_back({"jpeg", 2, BbFile(QString::fromStdString(at("colour.jpg")))});
        // The Targa that only claims its size.
        std::string tga{'\0', '\0', '\x0a', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0',
                        '\x0f', '\x27', '\x0f', '\x27', '\x18', '\x20'};
        while (tga.size() < 138) tga += std::string{'\x83', '\x10', '\x20', '\x30'};
        tga.resize(138);
        out.push_back({"tga-claims-9999", 17, tga});
        return out;
    }();
    return pictures;
}

// Arg: the picture.
void BM_CompactLargestPicture(benchmark::State& state) {
    tmbench::EnsureApplication();
    const BbPicture& p = BbPictures()[static_cast<size_t>(state.range(0))];
    PictureChildJob job;
    job.Path = p.Name;
    job.Bytes = &p.Bytes;
    job.Format = job.FormatByName = p.Format;
    job.MaxPixels = kPictureChildMaxPixels;
    job.MeasuredPixels = p.Format == 17 ? 9999LL * 9999 : int64_t(kBbSide) * kBbSide;
    const bool slow = p.Format == 17;
    for (auto _ : state) {
        PictureChildPixels pixels;
        const PictureChildOutcome got = PictureChildDecode(job, pixels);
        if (slow ? got != PictureChildOutcome::Unreadable : got != PictureChildOutcome::Read) {
            state.SkipWithError(("the picture did not end as it should: " + std::to_string(static_cast<int>(got))).c_str());
            break;
        }
    }
    const int64_t bytes = static_cast<int64_t>(p.Bytes.size());
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["budget_ms"] = static_cast<double>(PictureChildBudgetMs(bytes, job.MeasuredPixels));
    state.counters["wait_ms"] = static_cast<double>(PictureChildWaitMs(bytes, job.MeasuredPixels));
    state.SetLabel(p.Name);
}
BENCHMARK(BM_CompactLargestPicture)
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace
