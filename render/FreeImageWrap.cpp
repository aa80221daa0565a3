// The picture library behind one small interface: files in and out, flips,
// rotation, colour mapping and conversions to and from window pictures.
#include "render/FreeImageWrap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <FreeImage.h>

#include "core/b_PictureLimit.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureChild.h"
#include "platform/PictureSize.h"
#include "platform/SafeFile.h"
#include "render/FreeImagePixels.h"
#include "render/JpegEncode.h"

namespace tme {

namespace {

QByteArray EncodedPath(const std::string& fileName) { return QFile::encodeName(AnsiPath(fileName)); }

int PaletteBits(int entries) {
    if (entries <= 2) return 1;
    if (entries <= 16) return 4;
    return 8;
}

// Owner of a library bitmap for the length of a scope.
struct DibHolder {
    FIBITMAP* dib = nullptr;
    explicit DibHolder(FIBITMAP* d = nullptr) : dib(d) {}
    ~DibHolder() {
        if (dib) FreeImage_Unload(dib);
    }
    DibHolder(const DibHolder&) = delete;
    DibHolder& operator=(const DibHolder&) = delete;
    void Reset(FIBITMAP* d) {
        if (dib && dib != d) FreeImage_Unload(dib);
        dib = d;
    }
    FIBITMAP* Release() {
        FIBITMAP* d = dib;
        dib = nullptr;
        return d;
    }
};

} // namespace

FIBITMAP* PictureToImage(const QImage& picture) {
    if (picture.isNull()) return nullptr;
    const int w = picture.width(), h = picture.height();
    QImage src = picture;
    if (src.format() == QImage::Format_Mono || src.format() == QImage::Format_MonoLSB)
        src = src.convertToFormat(QImage::Format_Indexed8);
    if (src.format() == QImage::Format_Indexed8) {
        const QList<QRgb> table = src.colorTable();
        const int entries = std::max<int>(1, static_cast<int>(table.size()));
        const int bpp = PaletteBits(entries);
        FIBITMAP* dib = FreeImage_Allocate(w, h, bpp);
        if (!dib) return nullptr;
        ::RGBQUAD* pal = FreeImage_GetPalette(dib);
        const int palSize = 1 << bpp;
        for (int i = 0; i < palSize; ++i) {
            const QRgb c = i < table.size() ? table[i] : 0u;
            pal[i].rgbRed = static_cast<BYTE>(qRed(c));
            pal[i].rgbGreen = static_cast<BYTE>(qGreen(c));
            pal[i].rgbBlue = static_cast<BYTE>(qBlue(c));
            pal[i].rgbReserved = 0;
        }
        for (int y = 0; y < h; ++y) {
            const uchar* in = src.constScanLine(y);
            BYTE* out = FreeImage_GetScanLine(dib, h - 1 - y);
            const unsigned pitch = FreeImage_GetPitch(dib);
            std::memset(out, 0, pitch);
            for (int x = 0; x < w; ++x) {
                const unsigned v = std::min<unsigned>(in[x], static_cast<unsigned>(palSize - 1));
                if (bpp == 8) {
                    out[x] = static_cast<BYTE>(v);
                } else if (bpp == 4) {
                    out[x / 2] |= static_cast<BYTE>((x % 2) == 0 ? (v << 4) : v);
                } else if (v) {
                    out[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                }
            }
        }
        return dib;
    }
    if (src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32)
        src = src.convertToFormat(QImage::Format_RGB32);
    FIBITMAP* dib = FreeImage_Allocate(w, h, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!dib) return nullptr;
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        BYTE* out = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            out[4 * x + FI_RGBA_RED] = static_cast<BYTE>(qRed(in[x]));
            out[4 * x + FI_RGBA_GREEN] = static_cast<BYTE>(qGreen(in[x]));
            out[4 * x + FI_RGBA_BLUE] = static_cast<BYTE>(qBlue(in[x]));
            out[4 * x + FI_RGBA_ALPHA] = 0xFF;
        }
    }
    return dib;
}

QImage ImageToPicture(FIBITMAP* bitmap) {
    FiPixelRows rows;
    if (!FiPixelRowsBegin(bitmap, rows)) return {};
    QImage out(rows.Width, rows.Height, rows.Indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (!out.isNull()) {
        if (rows.Indexed) out.setColorTable(QList<QRgb>(rows.Table, rows.Table + rows.Entries));
        for (int y = 0; y < rows.Height; ++y) FiPixelRow(rows, y, out.scanLine(y));
    }
    FiPixelRowsEnd(rows);
    return out;
}

void PictureBitmapFree(FIBITMAP* bitmap) {
    if (bitmap) FreeImage_Unload(bitmap);
}

namespace {

thread_local PictureRefusal gRefusal = PictureRefusal::None;
thread_local PictureExtent gRefusedExtent;
thread_local int64_t gRefusedLimit = kPictureMaxPixels;
thread_local PictureKind gLastKind = PictureKind::Unknown;

// The notes of this thread's load, kept over a wait for the reader of
// outside pictures: the events that run meanwhile may load other pictures.
struct FiNotesKept {
    PictureRefusal Refusal = gRefusal;
    PictureExtent Extent = gRefusedExtent;
    int64_t Limit = gRefusedLimit;
    PictureKind Kind = gLastKind;
    ~FiNotesKept() {
        gRefusal = Refusal;
        gRefusedExtent = Extent;
        gRefusedLimit = Limit;
        gLastKind = Kind;
    }
};

// The measured kind of the library's format; Unknown for formats the
// measurer does not read (those are never decoded).
PictureKind FiKind(FREE_IMAGE_FORMAT fif) {
    switch (fif) {
    case FIF_BMP: return PictureKind::Bmp;
    case FIF_ICO: return PictureKind::Ico;
    case FIF_GIF: return PictureKind::Gif;
    case FIF_JPEG: return PictureKind::Jpeg;
    case FIF_PNG: return PictureKind::Png;
    case FIF_TIFF: return PictureKind::Tiff;
    case FIF_TARGA: return PictureKind::Targa;
    case FIF_PSD: return PictureKind::Psd;
    case FIF_PCX: return PictureKind::Pcx;
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW: return PictureKind::Pnm;
    case FIF_PCD: return PictureKind::Pcd;
    default: return PictureKind::Unknown;
    }
}

// PlainPngColorType below; with metadata, chunks that tell nothing about
// the pixels (resolution, texts, time: the library's own writer adds the
// resolution) are taken too.
int PlainPngColorType(const QByteArray& bytes, bool metadata);

uint16_t Fi16(const char* p, bool big) {
    const auto b0 = static_cast<uint8_t>(p[0]), b1 = static_cast<uint8_t>(p[1]);
    return static_cast<uint16_t>(big ? (b0 << 8) | b1 : (b1 << 8) | b0);
}

uint32_t Fi32(const char* p) {
    return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24);
}

// True for a JPEG whose markers up to its first scan hold one frame of the
// kinds both the library and the toolkit decode with the same decoder and
// the same settings: baseline, extended or progressive, 8 bits a sample, one
// component (grey) or three (colour); no CMYK, no 12 bits, no lossless or
// hierarchical frame. Every marker's length is checked against the file.
bool FiPlainJpeg(const QByteArray& bytes) {
    const char* d = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < 4 || static_cast<uint8_t>(d[0]) != 0xFF || static_cast<uint8_t>(d[1]) != 0xD8) return false;
    qsizetype at = 2;
    int frames = 0;
    while (at + 4 <= size) {
        if (static_cast<uint8_t>(d[at]) != 0xFF) return false;
        const uint8_t marker = static_cast<uint8_t>(d[at + 1]);
        if (marker == 0xFF) {  // fill bytes
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) return false;
        const qsizetype length = Fi16(d + at + 2, true);
        if (length < 2 || at + 2 + length > size) return false;
        const char* body = d + at + 4;
        if (marker == 0xDA) return frames == 1 && length >= 8;  // the first scan
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2) return false;
            if (++frames > 1 || length < 8) return false;
            const int precision = static_cast<uint8_t>(body[0]);
            const int height = Fi16(body + 1, true), width = Fi16(body + 3, true);
            const int components = static_cast<uint8_t>(body[5]);
            if (precision != 8 || height < 1 || width < 1 || (components != 1 && components != 3)) return false;
            if (length != 8 + 3 * components) return false;
            for (int c = 0; c < components; ++c) {
                const int sampling = static_cast<uint8_t>(body[6 + 3 * c + 1]);
                const int h = sampling >> 4, v = sampling & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4 || static_cast<uint8_t>(body[6 + 3 * c + 2]) > 3) return false;
            }
        } else if (marker == 0xEE && length >= 14 && std::memcmp(body, "Adobe", 5) == 0) {
            // The Adobe marker's colour transform: only the YCbCr of three
            // components or none (1) for grey.
            const int transform = static_cast<uint8_t>(body[11]);
            if (transform > 1) return false;
        }
        at += 2 + length;
    }
    return false;
}

// A BMP the toolkit's reader reads, as it was found in the file.
struct FiBmpForm {
    int Bits = 0;              // bits a pixel
    int64_t Entries = 0;       // the colours of its table (1, 4 and 8 bits)
    uint32_t Colours[2] = {};  // the first two of them, 0xRRGGBB (1 bit)
};

// True when the run lengths of a BMP of 8 (or 4) bits a pixel, at p, fill
// every row of the picture to its end, in order, with runs of either kind
// that lie in their row and in the file, and end within the file: no jump
// leaves a pixel unwritten and no row is short.
bool FiBmpRunsWhole(const char* p, qsizetype n, int64_t width, int64_t height, bool four) {
    qsizetype at = 0;
    int64_t x = 0, y = 0;
    while (at + 2 <= n) {
        const int count = static_cast<uint8_t>(p[at]), value = static_cast<uint8_t>(p[at + 1]);
        at += 2;
        if (count > 0) {
            if (y >= height || x + count > width) return false;
            x += count;
        } else if (value == 0) {  // the end of a row
            if (y >= height || x != width) return false;
            x = 0;
            ++y;
        } else if (value == 1) {  // the end of the picture
            return (y == height - 1 && x == width) || (y == height && x == 0);
        } else if (value == 2) {  // a jump
            return false;
        } else {  // that many pixels as they stand, to a whole 16-bit word
            if (y >= height || x + value > width) return false;
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            at += bytes + (bytes & 1);
            if (at > n) return false;
            x += value;
        }
    }
    return y == height && x == 0;
}

// True for a BMP that the toolkit's reader reads as the picture library reads
// it, or that only the toolkit reads: the information header of 40 bytes or
// one of the larger forms of 108 and 124 bytes (which the library does not
// read); 1, 4 or 8 bits with a colour table of at most as many colours as
// the bits name, 24 or 32 bits, without compression; 4 or 8 bits in run
// lengths that fill every row; 32 bits in bit fields (the masks of 8 bits a
// colour under the header of 40 bytes), and 16 bits under the larger headers
// only (the library widens 16-bit colours its own way). The table, the masks
// and every row lie whole in the file.
bool FiToolkitBmp(const QByteArray& bytes, FiBmpForm& form) {
    const char* d = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < 54 || d[0] != 'B' || d[1] != 'M') return false;
    const uint32_t offBits = Fi32(d + 10), header = Fi32(d + 14);
    if (header != 40 && header != 108 && header != 124) return false;
    if (size < 14 + int64_t(header)) return false;
    const bool larger = header > 40;
    const int32_t width = static_cast<int32_t>(Fi32(d + 18)), height = static_cast<int32_t>(Fi32(d + 22));
    const int planes = Fi16(d + 26, false), bits = Fi16(d + 28, false);
    const uint32_t compression = Fi32(d + 30), used = Fi32(d + 46);
    if (planes != 1 || width < 1 || height == 0 || height == INT32_MIN) return false;
    const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    if (int64_t(width) * rows > kPictureMaxPixels) return false;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    int64_t tableAt = 14 + int64_t(header);
    switch (compression) {
    case 0:
        if (!indexed && bits != 24 && bits != 32 && !(bits == 16 && larger)) return false;
        break;
    case 1:
    case 2:
        // Run lengths are stored from the bottom row.
        if (bits != (compression == 1 ? 8 : 4) || height < 0) return false;
        break;
    case 3:
        if (bits == 32 && !larger) {
            if (size < 66 || Fi32(d + 54) != 0xFF0000u || Fi32(d + 58) != 0xFF00u || Fi32(d + 62) != 0xFFu)
                return false;
            tableAt += 12;
        } else if (!larger || (bits != 16 && bits != 32)) {
            return false;
        }
        break;
    default: return false;
    }
    form = FiBmpForm{};
    form.Bits = bits;
    int64_t dataAt = tableAt;
    if (indexed) {
        form.Entries = used != 0 ? int64_t(used) : int64_t(1) << bits;
        if (form.Entries > (int64_t(1) << bits)) return false;
        dataAt += 4 * form.Entries;
        if (dataAt > size) return false;
        for (int i = 0; i < 2 && i < form.Entries; ++i)
            form.Colours[i] = Fi32(d + tableAt + 4 * i) & 0xFFFFFFu;
    }
    if (int64_t(offBits) < dataAt || int64_t(offBits) >= size) return false;
    if (compression == 1 || compression == 2)
        return FiBmpRunsWhole(d + offBits, size - static_cast<qsizetype>(offBits), width, rows, compression == 2);
    const int64_t stride = ((int64_t(width) * bits + 31) / 32) * 4;
    return int64_t(offBits) + stride * rows <= size;
}

// The form in which the toolkit's own readers give a picture the library
// gives alike (or a BMP only the toolkit reads).
enum class FiPlain { None, PngGrey, PngPalette, PngColour, Jpeg, Bmp };

FiPlain FiPlainForm(const QByteArray& bytes, FiBmpForm& bmp) {
    switch (PlainPngColorType(bytes, true)) {
    case 0: return FiPlain::PngGrey;
    case 3: return FiPlain::PngPalette;
    case 2:
    case 6: return FiPlain::PngColour;
    default: break;
    }
    if (FiPlainJpeg(bytes)) return FiPlain::Jpeg;
    if (FiToolkitBmp(bytes, bmp)) return FiPlain::Bmp;
    return FiPlain::None;
}

// The picture of a plain file read by the toolkit's reader, in the form the
// library's road gives: grey as a palette of the 256 greys, a 256-colour
// palette as it stands, a BMP of 1, 4 or 8 bits with its table as the file
// holds it, grown to the colours its bits name, colour as
// 32-bit colour without alpha. Null when the reader fails or gives another
// form.
QImage FiToolkitRead(const QByteArray& bytes, FiPlain form, const FiBmpForm& bmp) {
    const char* format = form == FiPlain::Jpeg ? "JPEG" : form == FiPlain::Bmp ? "BMP" : "PNG";
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    // The library decodes JPEG the fast way by default (the fast integer
    // transform, no smoothing of the colour samples): the toolkit's reader
    // does so below its quality threshold.
    if (form == FiPlain::Jpeg) reader.setQuality(25);
    QImage read;
    if (!reader.read(&read) || read.isNull()) return {};
    const int w = read.width(), h = read.height();
    const bool grey = form == FiPlain::PngGrey || (form == FiPlain::Jpeg && read.format() == QImage::Format_Grayscale8);
    const bool bmpTable = form == FiPlain::Bmp && bmp.Bits <= 8;
    QImage out;
    if (grey) {
        if (read.format() != QImage::Format_Grayscale8) return {};
        out = QImage(w, h, QImage::Format_Indexed8);
        if (out.isNull()) return {};
        QList<QRgb> table;
        table.reserve(256);
        for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, i, i));
        out.setColorTable(table);
        for (int y = 0; y < h; ++y) std::memcpy(out.scanLine(y), read.constScanLine(y), static_cast<size_t>(w));
    } else if (form == FiPlain::PngPalette) {
        if (read.format() != QImage::Format_Indexed8 || read.colorTable().size() != 256) return {};
        out = QImage(w, h, QImage::Format_Indexed8);
        if (out.isNull()) return {};
        QList<QRgb> table = read.colorTable();
        for (QRgb& c : table) c |= 0xFF000000u;
        out.setColorTable(table);
        for (int y = 0; y < h; ++y) std::memcpy(out.scanLine(y), read.constScanLine(y), static_cast<size_t>(w));
    } else if (bmpTable) {
        // One bit comes as two colours, the lighter first: the reader swaps
        // the colours and every pixel of a file whose darker colour is
        // first, and the file's order is put back here.
        const bool mono = read.format() == QImage::Format_Mono || read.format() == QImage::Format_MonoLSB;
        if (mono) read = read.convertToFormat(QImage::Format_Indexed8);
        if (read.format() != QImage::Format_Indexed8 || read.colorTable().size() != bmp.Entries) return {};
        QList<QRgb> table = read.colorTable();
        const bool swapped = bmp.Bits == 1 && table.size() == 2 && (table[0] & 0xFFFFFFu) != bmp.Colours[0] &&
                             (table[0] & 0xFFFFFFu) == bmp.Colours[1];
        if (swapped) std::swap(table[0], table[1]);
        for (QRgb& c : table) c |= 0xFF000000u;
        // The colours past the file's own, as the library's bitmap holds
        // them: the greys of their index for 8 bits, black for fewer.
        while (table.size() < (qsizetype(1) << bmp.Bits)) {
            const int i = bmp.Bits == 8 ? static_cast<int>(table.size()) : 0;
            table.push_back(qRgb(i, i, i));
        }
        out = QImage(w, h, QImage::Format_Indexed8);
        if (out.isNull()) return {};
        out.setColorTable(table);
        for (int y = 0; y < h; ++y) {
            const uchar* in = read.constScanLine(y);
            uchar* o = out.scanLine(y);
            if (swapped) {
                for (int x = 0; x < w; ++x) o[x] = static_cast<uchar>(in[x] ^ 1);
            } else {
                std::memcpy(o, in, static_cast<size_t>(w));
            }
        }
    } else {
        if (read.format() != QImage::Format_RGB32 && read.format() != QImage::Format_ARGB32)
            read = read.convertToFormat(QImage::Format_ARGB32);
        if (read.isNull()) return {};
        out = QImage(w, h, QImage::Format_RGB32);
        if (out.isNull()) return {};
        for (int y = 0; y < h; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(read.constScanLine(y));
            QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) o[x] = in[x] | 0xFF000000u;
        }
    }
    return out;
}

// The picture scaled to width x height as the reader of outside pictures
// scales one: the library's bilinear filter over its 32-bit colours (a
// picture the program holds already, never a file: no decoder of the
// library runs here). Null when it fails.
QImage FiScaled(const QImage& picture, int width, int height) {
    DibHolder dib(PictureToImage(picture));
    if (!dib.dib) return {};
    DibHolder colour(FreeImage_ConvertTo32Bits(dib.dib));
    if (!colour.dib) return {};
    DibHolder scaled(FreeImage_Rescale(colour.dib, width, height, FILTER_BILINEAR));
    if (!scaled.dib) return {};
    return ImageToPicture(scaled.dib);
}

// The library's format of a file name's extension, as the library's own
// list of extensions gives it (the formats measured only); -1 for none.
int FiFormatOfExtension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    const size_t slash = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return -1;
    std::string x = fileName.substr(dot + 1);
    for (char& c : x)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static const std::pair<const char*, int> kNames[] = {
        {"bmp", FIF_BMP},  {"ico", FIF_ICO},  {"jpg", FIF_JPEG}, {"jif", FIF_JPEG},   {"jpeg", FIF_JPEG},
        {"jpe", FIF_JPEG}, {"pbm", FIF_PBM},  {"pcd", FIF_PCD},  {"pcx", FIF_PCX},    {"pgm", FIF_PGM},
        {"png", FIF_PNG},  {"ppm", FIF_PPM},  {"tga", FIF_TARGA}, {"targa", FIF_TARGA}, {"tif", FIF_TIFF},
        {"tiff", FIF_TIFF}, {"psd", FIF_PSD}, {"psb", FIF_PSD},  {"pdd", FIF_PSD},    {"gif", FIF_GIF}};
    for (const auto& [name, fif] : kNames)
        if (x == name) return fif;
    return -1;
}

// The library's format of a file whose first bytes carry a signature (the
// portable maps by their magic number); -1 for none. The library checks the
// same signatures first; where it finds another format after all, the
// reader says so.
int FiFormatOfSignature(PictureKind kind, const std::string& head) {
    switch (kind) {
    case PictureKind::Bmp: return FIF_BMP;
    case PictureKind::Gif: return FIF_GIF;
    case PictureKind::Jpeg: return FIF_JPEG;
    case PictureKind::Png: return FIF_PNG;
    case PictureKind::Tiff: return FIF_TIFF;
    case PictureKind::Psd: return FIF_PSD;
    case PictureKind::Pcx: return FIF_PCX;
    // An icon file has its count after the type; a cursor (type 2) is none
    // of the library's.
    case PictureKind::Ico: return head.size() >= 6 && head[2] == 1 && (head[4] != 0 || head[5] != 0) ? FIF_ICO : -1;
    case PictureKind::Pnm:
        switch (head[1]) {
        case '1': return FIF_PBM;
        case '2': return FIF_PGM;
        case '3': return FIF_PPM;
        case '4': return FIF_PBMRAW;
        case '5': return FIF_PGMRAW;
        case '6': return FIF_PPMRAW;
        default: return -1;
        }
    default: return -1;
    }
}

// The picture as the reader of outside pictures decoded it (the colour
// table and every index checked again here).
QImage FiFromChild(const PictureChildPixels& pixels) {
    const int w = pixels.Width(), h = pixels.Height();
    QImage out(w, h, pixels.Indexed() ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (out.isNull()) return {};
    if (pixels.Indexed()) {
        const std::vector<uint32_t>& table = pixels.Table();
        out.setColorTable(QList<QRgb>(table.begin(), table.end()));
        const uint8_t last = static_cast<uint8_t>(table.size() - 1);
        for (int y = 0; y < h; ++y) {
            const uint8_t* in = pixels.Row(y);
            uchar* o = out.scanLine(y);
            for (int x = 0; x < w; ++x) o[x] = std::min(in[x], last);
        }
    } else if (pixels.Bgr()) {
        for (int y = 0; y < h; ++y) FiColoursOfBgr(pixels.Row(y), reinterpret_cast<uint32_t*>(out.scanLine(y)), w);
    } else {
        for (int y = 0; y < h; ++y) {
            const uint8_t* in = pixels.Row(y);
            QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                uint32_t c;
                std::memcpy(&c, in + 4 * static_cast<size_t>(x), 4);
                o[x] = c | 0xFF000000u;
            }
        }
    }
    return out;
}

// A picture file (or its bytes when bytes is set; name gives the extension
// then), whatever its folder: by the toolkit's readers in the program for the
// kinds and forms they read (below), else by the reader of outside pictures
// in a process of its own. Its format there is the one the library finds in
// its contents (found in such a process too), else the one of its
// extension; it is measured here as that kind before it is decoded. The
// refusal is noted as for every load.
QImage FiLoadOutside(const std::string& fileName, const std::string* bytes, int flags, int width, int height) {
    gRefusal = PictureRefusal::Unreadable;
    gLastKind = PictureKind::Unknown;
    std::string head;
    if (bytes) {
        head = bytes->substr(0, 16);
    } else {
        QFile file(QString::fromLocal8Bit(EncodedPath(fileName)));
        if (file.open(QIODevice::ReadOnly)) head = file.read(16).toStdString();
    }
    // JPEG, PNG and BMP, by their contents (the program's own pictures and
    // nearly every picture a user takes), are read by the toolkit's readers
    // in the forms where they give what the library gives, here and as fast,
    // and the BMP forms only the toolkit reads; a scale asked for is the
    // library's scaling of the picture read. A file the toolkit cannot read
    // after all goes on to the reader of outside pictures, as every other
    // kind and form does: no file reaches a decoder of the library in the
    // program.
    const PictureKind signature = PictureKindOf(head);
    constexpr qint64 kPlainMaxBytes = 256 << 20;
    if (flags == 0 &&
        (signature == PictureKind::Png || signature == PictureKind::Jpeg || signature == PictureKind::Bmp)) {
        QByteArray data;
        if (bytes) {
            data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
        } else {
            QFile file(QString::fromLocal8Bit(EncodedPath(fileName)));
            if (file.open(QIODevice::ReadOnly) && file.size() <= kPlainMaxBytes) data = file.readAll();
        }
        FiBmpForm bmp;
        const FiPlain form = FiPlainForm(data, bmp);
        if (form != FiPlain::None) {
            const PictureKind kind = form == FiPlain::Jpeg ? PictureKind::Jpeg
                                     : form == FiPlain::Bmp ? PictureKind::Bmp
                                                            : PictureKind::Png;
            gLastKind = kind;
            const PictureExtent extent =
                PictureMeasureBytes(std::string(data.constData(), static_cast<size_t>(data.size())), kind);
            gRefusedExtent = extent;
            if (!extent.Measured || extent.Pixels <= 0) return {};
            if (extent.Pixels > gRefusedLimit) {
                gRefusal = PictureRefusal::TooLarge;
                return {};
            }
            QImage picture = FiToolkitRead(data, form, bmp);
            const bool scale = width > 0 && height > 0;
            if (!picture.isNull() && scale && (picture.width() != width || picture.height() != height))
                picture = FiScaled(picture, width, height);
            if (!picture.isNull() && int64_t(picture.width()) * picture.height() <= gRefusedLimit) {
                gRefusal = PictureRefusal::None;
                return picture;
            }
        }
    }
    // The reader of outside pictures decodes the file as the format the
    // library finds in its contents, else the one of its extension. The
    // first try is the format its signature names (the
    // one of its extension without one); where the library finds another,
    // the file is measured as that one and sent again. Each try measures the
    // file as the kind it is to be decoded as.
    PictureChildJob job;
    job.Path = fileName;
    job.Bytes = bytes;
    job.FormatByName = FiFormatOfExtension(fileName);
    job.Flags = flags;
    if (width > 0 && height > 0) {
        job.Width = width;
        job.Height = height;
    }
    job.MaxPixels = gRefusedLimit;
    int32_t format = FiFormatOfSignature(signature, head);
    if (format < 0) format = job.FormatByName;
    // The library's own verdict, once asked for (a format of the reader).
    bool told = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (format >= 0) {
            const PictureKind kind = FiKind(static_cast<FREE_IMAGE_FORMAT>(format));
            gLastKind = kind;
            const PictureExtent extent = kind == PictureKind::Unknown ? PictureExtent{}
                                         : bytes ? PictureMeasureBytes(*bytes, kind)
                                                 : PictureMeasureFile(fileName, kind);
            gRefusedExtent = extent;
            if (!extent.Measured || extent.Pixels <= 0) {
                // A guess that does not measure: the library may find another
                // format in the contents.
                if (told) return {};
                format = -1;
                told = true;
                gRefusedExtent = {};
            } else if (extent.Pixels > gRefusedLimit) {
                gRefusal = PictureRefusal::TooLarge;
                return {};
            } else {
                job.MeasuredPixels = extent.Pixels;
            }
        }
        // Without a format to measure as, the reader is only asked which.
        job.Format = format;
        PictureChildPixels pixels;
        int64_t w = 0, h = 0;
        int32_t other = -1;
        PictureChildOutcome outcome;
        {
            const FiNotesKept kept;
            outcome = PictureChildDecode(job, pixels, &w, &h, &other);
        }
        switch (outcome) {
        case PictureChildOutcome::Read: {
            QImage picture = FiFromChild(pixels);
            if (!picture.isNull()) gRefusal = PictureRefusal::None;
            return picture;
        }
        case PictureChildOutcome::OtherFormat:
            if (other < 0 || other == format) return {};
            format = other;
            told = true;
            continue;
        case PictureChildOutcome::TooLarge:
            gRefusal = PictureRefusal::TooLarge;
            gRefusedExtent.Width = w;
            gRefusedExtent.Height = h;
            return {};
        case PictureChildOutcome::NoReader:
            gRefusal = PictureRefusal::NoReader;
            return {};
        case PictureChildOutcome::Cancelled:
            gRefusal = PictureRefusal::Cancelled;
            return {};
        case PictureChildOutcome::Busy:
            gRefusal = PictureRefusal::Busy;
            return {};
        default: return {};
        }
    }
    return {};
}

// Decodes the file after measuring it; null (with the refusal noted) when it
// is missing, of a kind not measured, not measurable or above the limit.
// The program's own pictures take the same road as every other file: what
// decides is the contents, never the folder (the program's folder may be
// one the user writes to).
QImage FiLoadMeasured(const std::string& fileName, int64_t maxPixels, int flags, int width, int height) {
    gRefusal = PictureRefusal::None;
    gLastKind = PictureKind::Unknown;
    gRefusedExtent = {};
    gRefusedLimit = std::min(maxPixels, kPictureMaxPixels);
    if (fileName.empty() || !QFile::exists(QString::fromLocal8Bit(EncodedPath(fileName)))) {
        gRefusal = PictureRefusal::Missing;
        return {};
    }
    return FiLoadOutside(fileName, nullptr, flags, width, height);
}

} // namespace

QImage PictureLoadAny(const std::string& fileName, int flags, int width, int height, int /*options*/) {
    return FiLoadMeasured(fileName, kPictureMaxPixels, flags, width, height);
}

namespace {

uint32_t BigEndian32(const char* p) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(p[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(p[3]));
}

// The colour type (0 grey, 2 colour, 6 colour with alpha) of a PNG whose
// bytes hold nothing but its header, its picture data and its end, in 8 bits
// a channel, not interlaced, of at most kPictureMaxPixels pixels; -1 for any
// other file. Those are the PNGs whose window picture the toolkit's reader
// gives as the picture library gives it (the library applies the gamma, the
// transparency and the significant bits of the chunks left out here, and
// widens or narrows other depths its own way).
int PlainPngColorType(const QByteArray& bytes, bool metadata = false) {
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    const qsizetype size = bytes.size();
    const char* d = bytes.constData();
    if (size < 8 + 25 + 12 || std::memcmp(d, kSignature, 8) != 0) return -1;
    // The header: 13 bytes after the length and the name.
    if (BigEndian32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return -1;
    const int64_t width = BigEndian32(d + 16), height = BigEndian32(d + 20);
    const int depth = static_cast<uint8_t>(d[24]), colourType = static_cast<uint8_t>(d[25]);
    const int compression = static_cast<uint8_t>(d[26]), filter = static_cast<uint8_t>(d[27]);
    const int interlace = static_cast<uint8_t>(d[28]);
    if (width <= 0 || height <= 0 || width * height > kPictureMaxPixels) return -1;
    if (depth != 8 || (colourType != 0 && colourType != 2 && colourType != 3 && colourType != 6)) return -1;
    if (compression != 0 || filter != 0 || interlace != 0) return -1;
    qsizetype at = 8 + 25;
    bool data = false, table = false;
    while (at + 12 <= size) {
        const uint32_t length = BigEndian32(d + at);
        if (length > static_cast<uint32_t>(size - at - 12)) return -1;
        const char* name = d + at + 4;
        if (std::memcmp(name, "IEND", 4) == 0) return data && length == 0 && at + 12 == size ? colourType : -1;
        if (std::memcmp(name, "PLTE", 4) == 0) {
            // A palette picture's one colour table, before its data, and of
            // all 256 colours: no index can then lie past it (the toolkit
            // and the library read such an index each their own way).
            if (colourType != 3 || table || data || length != 768) return -1;
            table = true;
        } else if (std::memcmp(name, "IDAT", 4) == 0) {
            if (colourType == 3 && !table) return -1;
            data = true;
        } else if (!metadata || (std::memcmp(name, "pHYs", 4) != 0 && std::memcmp(name, "tEXt", 4) != 0 &&
                                 std::memcmp(name, "zTXt", 4) != 0 && std::memcmp(name, "iTXt", 4) != 0 &&
                                 std::memcmp(name, "tIME", 4) != 0)) {
            return -1;
        }
        at += 12 + static_cast<qsizetype>(length);
    }
    return -1;
}

} // namespace

QImage PictureLoadPlainPng(const std::string& fileName) {
    if (fileName.empty()) return PictureLoadAny(fileName);
    QFile file(QString::fromLocal8Bit(EncodedPath(fileName)));
    // A plain file is small; a larger one is no skin and goes the long way.
    constexpr qint64 kPlainMaxBytes = 64 << 20;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kPlainMaxBytes) return PictureLoadAny(fileName);
    const QByteArray bytes = file.readAll();
    file.close();
    const int colourType = PlainPngColorType(bytes);
    if (colourType < 0) return PictureLoadAny(fileName);
    QImage read;
    if (!read.loadFromData(bytes, "PNG") || read.isNull()) return PictureLoadAny(fileName);
    const int w = read.width(), h = read.height();
    QImage out;
    if (colourType == 0) {
        // A grey picture: the library's is palettised, its table the 256 greys.
        if (read.format() != QImage::Format_Grayscale8) read = read.convertToFormat(QImage::Format_Grayscale8);
        out = QImage(w, h, QImage::Format_Indexed8);
        if (out.isNull()) return PictureLoadAny(fileName);
        QList<QRgb> table;
        table.reserve(256);
        for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, i, i));
        out.setColorTable(table);
        for (int y = 0; y < h; ++y) std::memcpy(out.scanLine(y), read.constScanLine(y), static_cast<size_t>(w));
    } else if (colourType == 3) {
        // A palette picture of 256 colours: the library's is palettised
        // too, with the same table.
        if (read.format() != QImage::Format_Indexed8 || read.colorTable().size() != 256) return PictureLoadAny(fileName);
        out = QImage(w, h, QImage::Format_Indexed8);
        if (out.isNull()) return PictureLoadAny(fileName);
        QList<QRgb> table = read.colorTable();
        for (QRgb& c : table) c |= 0xFF000000u;
        out.setColorTable(table);
        for (int y = 0; y < h; ++y) std::memcpy(out.scanLine(y), read.constScanLine(y), static_cast<size_t>(w));
    } else {
        // Colour, with or without alpha: the library's is 32-bit colour with
        // the channels as stored and the alpha left out.
        if (read.format() != QImage::Format_RGB32 && read.format() != QImage::Format_ARGB32)
            read = read.convertToFormat(QImage::Format_ARGB32);
        out = QImage(w, h, QImage::Format_RGB32);
        if (out.isNull()) return PictureLoadAny(fileName);
        for (int y = 0; y < h; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(read.constScanLine(y));
            QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) o[x] = in[x] | 0xFF000000u;
        }
    }
    gRefusal = PictureRefusal::None;
    gRefusedExtent = {};
    gRefusedLimit = kPictureMaxPixels;
    gLastKind = PictureKind::Png;
    return out;
}

QImage PictureLoadChecked(const std::string& fileName, int64_t maxPixels, bool* tooLarge) {
    QImage picture = FiLoadMeasured(fileName, maxPixels, 0, 0, 0);
    if (tooLarge) *tooLarge = gRefusal == PictureRefusal::TooLarge;
    return picture;
}

QImage PictureLoadOutsideBytes(const std::string& bytes, const std::string& name, int64_t maxPixels) {
    gRefusal = PictureRefusal::Unreadable;
    gRefusedExtent = {};
    gRefusedLimit = std::min(maxPixels, kPictureMaxPixels);
    return FiLoadOutside(name, &bytes, 0, 0, 0);
}

PictureRefusal PictureLastRefusal() { return gRefusal; }

PictureKind PictureLastKind() { return gLastKind; }

std::string PictureRefusalText(const std::string& fileName) {
    const std::string name = FilePart(1, fileName).empty() ? fileName : FilePart(1, fileName);
    switch (gRefusal) {
    case PictureRefusal::TooLarge: return PictureTooLargeText(name, gRefusedExtent, gRefusedLimit);
    case PictureRefusal::Missing: return LangText(TextId(0x3855), Quoted(name, true));
    case PictureRefusal::NoReader: return LangText(TextId(0x385F), Quoted(name, true));
    case PictureRefusal::Cancelled: return LangText(TextId(0x3869), Quoted(name, true));
    case PictureRefusal::Busy: return LangText(TextId(0x386A), Quoted(name, true));
    default: return LangText(TextId(0x3854), Quoted(name, true));
    }
}

QImage PictureAdjustColors(const QImage& picture, double brightness, double contrast) {
    DibHolder dib(PictureToImage(picture.convertToFormat(QImage::Format_RGB32)));
    if (!dib.dib) return {};
    DibHolder rgb(FreeImage_ConvertTo24Bits(dib.dib));
    if (!rgb.dib || !FreeImage_AdjustColors(rgb.dib, brightness, contrast, 1.0, FALSE)) return {};
    return ImageToPicture(rgb.dib).convertToFormat(QImage::Format_RGB32);
}

QImage PictureAdjustTone(const QImage& picture, double brightness, double contrast, double gamma, bool invert) {
    DibHolder dib(PictureToImage(picture.convertToFormat(QImage::Format_RGB32)));
    if (!dib.dib) return {};
    DibHolder rgb(FreeImage_ConvertTo24Bits(dib.dib));
    if (!rgb.dib || !FreeImage_AdjustColors(rgb.dib, brightness, contrast, gamma, invert ? TRUE : FALSE)) return {};
    return ImageToPicture(rgb.dib).convertToFormat(QImage::Format_RGB32);
}

QImage PictureThreshold(const QImage& picture, int level) {
    if (level < 0 || level > 255) return {};
    DibHolder dib(PictureToImage(picture.convertToFormat(QImage::Format_RGB32)));
    if (!dib.dib) return {};
    DibHolder bw(FreeImage_Threshold(dib.dib, static_cast<BYTE>(level)));
    if (!bw.dib) return {};
    return ImageToPicture(bw.dib).convertToFormat(QImage::Format_RGB32);
}

QImage PictureAdjustCurve(const QImage& picture, const uint8_t* curve, int channel) {
    if (channel < 1 || channel > 3) return {};
    DibHolder dib(PictureToImage(picture.convertToFormat(QImage::Format_RGB32)));
    if (!dib.dib) return {};
    DibHolder rgb(FreeImage_ConvertTo24Bits(dib.dib));
    BYTE lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = curve[i];
    const FREE_IMAGE_COLOR_CHANNEL ch = channel == 1 ? FICC_RED : channel == 2 ? FICC_GREEN : FICC_BLUE;
    if (!rgb.dib || !FreeImage_AdjustCurve(rgb.dib, lut, ch)) return {};
    return ImageToPicture(rgb.dib).convertToFormat(QImage::Format_RGB32);
}

QImage PictureColorQuantize(const QImage& picture, int quantizer, int colours) {
    if (colours < 2 || colours > 256 || quantizer < 0 || quantizer > 2) return {};
    DibHolder dib(PictureToImage(picture.convertToFormat(QImage::Format_RGB32)));
    if (!dib.dib) return {};
    DibHolder rgb(FreeImage_ConvertTo24Bits(dib.dib));
    if (!rgb.dib) return {};
    DibHolder q(FreeImage_ColorQuantizeEx(rgb.dib, static_cast<FREE_IMAGE_QUANTIZE>(quantizer), colours, 0, nullptr));
    if (!q.dib) return {};
    return ImageToPicture(q.dib).convertToFormat(QImage::Format_RGB32);
}

void PictureSaveAny(const QImage& picture, const std::string& fileName, int format, int options) {
    const std::string bytes = PictureEncodeAny(picture, fileName, format, options);
    const int32_t rc = ReplaceFileContents(fileName, bytes);
    if (rc != 0) RaiseError(rc, "the picture file could not be written");
}

bool PictureKindWritable(const std::string& fileName) {
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(EncodedPath(fileName).constData());
    return fif != FIF_UNKNOWN && FreeImage_FIFSupportsWriting(fif) && FreeImage_FIFSupportsExportType(fif, FIT_BITMAP);
}

std::string PictureEncodeAny(const QImage& picture, const std::string& fileName, int format, int options) {
    if (picture.isNull()) RaiseError(ErrInvalidArgument, "no picture to save");
    // A colour picture as a JPEG file of the default options: the JPEG
    // library writes the picture library's bytes without the picture
    // library (the file browser's thumbnails).
    if (PictureJpegDirectOn && options == 0 && (format < 0 ? FiFormatOfExtension(fileName) : format) == FIF_JPEG &&
        (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32)) {
        std::string bytes;
        if (JpegEncodeDirect(picture, bytes)) return bytes;
    }
    const QByteArray path = EncodedPath(fileName);
    FREE_IMAGE_FORMAT fif =
        format < 0 ? FreeImage_GetFIFFromFilename(path.constData()) : static_cast<FREE_IMAGE_FORMAT>(format);
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(fif) ||
        !FreeImage_FIFSupportsExportType(fif, FIT_BITMAP))
        RaiseError(ErrInvalidArgument, "the picture format cannot be written");
    DibHolder dib(PictureToImage(picture));
    if (!dib.dib) RaiseError(ErrInvalidArgument, "the picture cannot be converted");
    // The JPEG writer names 32 bits among its depths, but only for CMYK
    // pictures: an RGBA picture goes to it as 24 bits.
    const int bpp = static_cast<int>(FreeImage_GetBPP(dib.dib));
    if (!FreeImage_FIFSupportsExportBPP(fif, bpp) || (fif == FIF_JPEG && bpp == 32)) {
        DibHolder rgb(FreeImage_ConvertTo24Bits(dib.dib));
        if (!rgb.dib) RaiseError(ErrInvalidArgument, "the picture cannot be converted");
        if (FreeImage_FIFSupportsExportBPP(fif, 24)) {
            dib.Reset(rgb.Release());
        } else if (FreeImage_FIFSupportsExportBPP(fif, 8)) {
            FIBITMAP* q = FreeImage_ColorQuantize(rgb.dib, FIQ_WUQUANT);
            if (!q) RaiseError(ErrInvalidArgument, "the picture cannot be converted");
            dib.Reset(q);
        } else {
            RaiseError(ErrInvalidArgument, "the picture format cannot be written");
        }
    }
    FIMEMORY* mem = FreeImage_OpenMemory(nullptr, 0);
    if (!mem) RaiseError(ErrOutOfMemory, "out of memory");
    const BOOL saved = FreeImage_SaveToMemory(fif, dib.dib, mem, options);
    BYTE* data = nullptr;
    DWORD size = 0;
    std::string bytes;
    if (saved && FreeImage_AcquireMemory(mem, &data, &size) && data)
        bytes.assign(reinterpret_cast<const char*>(data), size);
    FreeImage_CloseMemory(mem);
    if (!saved || bytes.empty()) RaiseError(ErrDeviceIO, "the picture could not be written");
    return bytes;
}

QImage PictureFlipHorizontal(const QImage& picture) {
    DibHolder dib(PictureToImage(picture));
    if (!dib.dib || !FreeImage_FlipHorizontal(dib.dib)) return {};
    return ImageToPicture(dib.dib);
}

QImage PictureFlipVertical(const QImage& picture) {
    DibHolder dib(PictureToImage(picture));
    if (!dib.dib || !FreeImage_FlipVertical(dib.dib)) return {};
    return ImageToPicture(dib.dib);
}

QImage PictureRotateAngle(const QImage& picture, double angle, Color background) {
    DibHolder dib(PictureToImage(picture.convertToFormat(QImage::Format_RGB32)));
    if (!dib.dib) return {};
    ::RGBQUAD back{};
    back.rgbRed = background.Red();
    back.rgbGreen = background.Green();
    back.rgbBlue = background.Blue();
    back.rgbReserved = 0xFF;
    DibHolder turned(FreeImage_Rotate(dib.dib, angle, &back));
    if (!turned.dib) return {};
    return ImageToPicture(turned.dib);
}

unsigned PictureApplyColorMapping(QImage& picture, const RGBQUAD* source, const RGBQUAD* target,
                                  unsigned count) {
    if (picture.isNull() || count == 0) return 0;
    if (picture.format() == QImage::Format_Indexed8) {
        // A picture with a colour table: only the table changes (as the
        // library does it for palettised bitmaps), so it is done in place.
        QList<QRgb> table = picture.colorTable();
        // The first source entry of each colour decides.
        std::unordered_map<uint32_t, unsigned> first;
        first.reserve(count);
        for (unsigned j = 0; j < count; ++j)
            first.emplace((static_cast<uint32_t>(source[j].rgbRed) << 16) |
                              (static_cast<uint32_t>(source[j].rgbGreen) << 8) | source[j].rgbBlue,
                          j);
        unsigned changed = 0;
        for (QRgb& entry : table) {
            const auto it = first.find(entry & 0xFFFFFFu);
            if (it == first.end()) continue;
            const RGBQUAD& t = target[it->second];
            entry = qRgb(t.rgbRed, t.rgbGreen, t.rgbBlue);
            ++changed;
        }
        picture.setColorTable(table);
        return changed;
    }
    DibHolder dib(PictureToImage(picture));
    if (!dib.dib) return 0;
    std::vector<::RGBQUAD> src(count), dst(count);
    for (unsigned i = 0; i < count; ++i) {
        src[i].rgbBlue = source[i].rgbBlue;
        src[i].rgbGreen = source[i].rgbGreen;
        src[i].rgbRed = source[i].rgbRed;
        src[i].rgbReserved = source[i].rgbReserved;
        dst[i].rgbBlue = target[i].rgbBlue;
        dst[i].rgbGreen = target[i].rgbGreen;
        dst[i].rgbRed = target[i].rgbRed;
        dst[i].rgbReserved = target[i].rgbReserved;
    }
    const unsigned changed = FreeImage_ApplyColorMapping(dib.dib, src.data(), dst.data(), count, TRUE, FALSE);
    QImage mapped = ImageToPicture(dib.dib);
    if (mapped.isNull()) return 0;
    picture = mapped;
    return changed;
}

} // namespace tme
