// The PDF writer: pictures read from BMP files or handed over as arrays.
#include <algorithm>
#include <cmath>

#include <QFile>

#include "output/c_PDF.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Turns pictures into image objects of a PDF and draws them by name. A BMP file is checked and
// unpacked into bottom-up samples plus a palette, an array enters at the next step, and both are
// then encoded and written as numbered objects. Loading has to happen between streams and drawing
// inside one, and a picture must be loaded before it is drawn, because drawing looks its name up
// in the list that loading fills. Encoding uses no writer state, so it can run ahead on another
// thread.
uint32_t BmpU32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t BmpU16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// The grey of a colour: 0.33 red + 0.59 green + 0.11 blue, half to even,
// at most 255.
char BmpGrey(int red, int green, int blue) {
    // The weights add up to 1.03, so bright colours overshoot: white gives 262.65, rounds to 263
    // and is capped at 255. Without the cap the cast to a byte would not hold the value.
    const double g = RoundHalfEven(0.33 * red + 0.59 * green + 0.11 * blue);
    return static_cast<char>(static_cast<uint8_t>(std::min(g, 255.0)));
}

// Returns false in each case, so a caller can store the reason and leave in one statement; a null
// why drops the text.
bool BmpRefuse(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Bytes of one row of samples as the image object holds them.
int64_t PdfSampleRowBytes(int64_t width, int bits, bool grey) {
    // Grey 24-bit pictures have already been reduced to one byte a pixel. Lower depths round up to
    // whole bytes: 10 pixels take 2 bytes at 1 bit and 5 bytes at 4 bits.
    if (bits == 24) return grey ? width : 3 * width;
    return (int64_t(bits) * width + 7) / 8;
}

} // namespace

// The output arguments are assigned after the last check, so a refused file leaves them as they
// were.
bool c_PDF::PdfReadBmp(const std::string& FileName, std::string& Pixels, std::string& Palette, int32_t& Width,
                       int32_t& Height, uint8_t& Bits, int32_t Gray, std::string* why) {
    QFile file(AnsiPath(FileName));
    if (!file.open(QIODevice::ReadOnly)) return BmpRefuse(why, "cannot open " + FileName);
    const QByteArray raw = file.readAll();
    file.close();
    const std::string b(raw.constData(), static_cast<size_t>(raw.size()));
    if (b.size() < 2 || b[0] != 'B' || b[1] != 'M') return BmpRefuse(why, "not a BMP file");
    // 54 bytes are the 14-byte file header and the smallest accepted picture header of 40, which
    // keeps the fixed-offset reads below inside the buffer.
    if (b.size() < 54) return BmpRefuse(why, "the BMP headers are cut short");
    const uint32_t dataOffset = BmpU32(b, 10);
    const uint32_t headerSize = BmpU32(b, 14);
    const int32_t width = static_cast<int32_t>(BmpU32(b, 18));
    const int32_t storedHeight = static_cast<int32_t>(BmpU32(b, 22));
    const uint16_t bitCount = BmpU16(b, 28);
    const uint32_t compression = BmpU32(b, 30);
    if (headerSize < 40 || headerSize > b.size()) return BmpRefuse(why, "unknown BMP header");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return BmpRefuse(why, "only BMP files of 1, 4, 8 or 24 bits per pixel are read");
    if (compression != 0) return BmpRefuse(why, "compressed BMP files are not read");
    // INT32_MIN is refused because its positive counterpart does not fit the int32_t Height
    // returned at the end.
    if (width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN) return BmpRefuse(why, "empty BMP picture");
    const bool topDown = storedHeight < 0;
    const int64_t height = topDown ? -int64_t(storedHeight) : storedHeight;
    const bool grey = Gray != 0;

    std::string palette;
    const uint64_t tableStart = 14 + uint64_t(headerSize);
    if (bitCount <= 8) {
        const uint64_t entries = uint64_t(1) << bitCount;
        // A full table of 2^bits entries of 4 bytes is required, 1024 bytes at 8 bits. The palette
        // built from it therefore has exactly the size EncodeImage demands.
        if (tableStart + 4 * entries > b.size()) return BmpRefuse(why, "the BMP colour table is cut short");
        for (uint64_t i = 0; i < entries; ++i) {
            const size_t at = static_cast<size_t>(tableStart + 4 * i);
            const int blue = uint8_t(b[at]), green = uint8_t(b[at + 1]), red = uint8_t(b[at + 2]);
            if (grey) {
                palette.push_back(BmpGrey(red, green, blue));
            } else {
                palette.push_back(static_cast<char>(red));
                palette.push_back(static_cast<char>(green));
                palette.push_back(static_cast<char>(blue));
            }
        }
    }

    // Stored rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits need 15 bytes and
    // occupy 16.
    const int64_t rowSize = 4 * ((int64_t(bitCount) * width + 31) / 32);
    // The division comes first so that a huge height from the header is rejected before rowSize *
    // height could overflow.
    if (dataOffset > b.size() || height > int64_t(b.size()) / rowSize ||
        rowSize * height > int64_t(b.size()) - int64_t(dataOffset))
        return BmpRefuse(why, "the BMP file is shorter than its picture");

    std::string pixels;
    const auto row = [&](int64_t r) {  // stored row r, bottom row first
        // Top-down files are read from their last row: with height 3, r = 0 fetches stored row 2.
        // The result is bottom-up for both kinds, which DrawImg relies on.
        const int64_t stored = topDown ? height - 1 - r : r;
        return static_cast<size_t>(dataOffset + stored * rowSize);
    };
    if (bitCount <= 8) {
        // Copies the packed indexes unchanged and leaves out the row padding: 10 pixels of 1 bit
        // keep 2 of the 4 stored bytes.
        const int64_t keep = (int64_t(bitCount) * width + 7) / 8;
        pixels.reserve(static_cast<size_t>(keep * height));
        for (int64_t r = 0; r < height; ++r) pixels.append(b, row(r), static_cast<size_t>(keep));
    } else if (!grey) {
        pixels.assign(static_cast<size_t>(rowSize * height), '\0');
        size_t out = 0;
        for (int64_t r = 0; r < height; ++r) {
            size_t at = row(r);
            for (int32_t x = 0; x < width; ++x, at += 3) {
                // BMP stores blue, green, red; the samples go out as red, green, blue.
                pixels[out++] = b[at + 2];
                pixels[out++] = b[at + 1];
                pixels[out++] = b[at];
            }
        }
    } else {
        pixels.reserve(static_cast<size_t>(int64_t(width) * height));
        for (int64_t r = 0; r < height; ++r) {
            size_t at = row(r);
            for (int32_t x = 0; x < width; ++x, at += 3)
                pixels.push_back(BmpGrey(uint8_t(b[at + 2]), uint8_t(b[at + 1]), uint8_t(b[at])));
        }
    }
    Pixels = std::move(pixels);
    Palette = std::move(palette);
    Width = width;
    Height = static_cast<int32_t>(height);
    Bits = static_cast<uint8_t>(bitCount);
    return true;
}

bool c_PDF::LoadImgFromBMPFile(const std::string& ImageName, const std::string& FileName, int32_t Gray) {
    RequireBetweenStreams("A picture is loaded");
    RequireNewName(ImageName, true);
    std::string pixels, palette;
    int32_t width = 0, height = 0;
    uint8_t bits = 0;
    std::string why;
    // A file that cannot be read gives false and LastErrorText, whereas the checks in
    // LoadImgFromArray report through RaiseError.
    if (!PdfReadBmp(FileName, pixels, palette, width, height, bits, Gray, &why)) {
        LastErrorText = FileName + ": " + why;
        return false;
    }
    LoadImgFromArray(ImageName, pixels, palette, width, height, bits, Gray);
    return true;
}

// PdfSheetEncode calls this from worker threads, so it must keep working from its arguments alone.
PdfImageEncoded c_PDF::EncodeImage(const std::string& Pixels, const std::string& Palette, int32_t Width,
                                   int32_t Height, uint8_t Bits, int32_t Gray, bool compress) {
    // Samples that do not fill the stated size would make a picture no
    // reader can show: they are refused before anything is written.
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 24)
        RaiseError(ErrInvalidArgument, "Pictures have 1, 4, 8 or 24 bits per pixel");
    if (Width <= 0 || Height <= 0) RaiseError(ErrInvalidArgument, "A picture needs a width and a height");
    const bool grey = Gray != 0;
    const int64_t need = PdfSampleRowBytes(Width, Bits, grey) * int64_t(Height);
    if (int64_t(Pixels.size()) < need) RaiseError(ErrInvalidArgument, "Picture samples are missing");
    // An RGB palette holds 3 bytes an entry and a grey one 1: at 4 bits that is 48 or 16 bytes.
    const size_t paletteBytes = Bits == 24 ? 0 : (size_t(1) << Bits) * (grey ? 1 : 3);
    if (Bits != 24 && Palette.size() != paletteBytes)
        RaiseError(ErrInvalidArgument, "The picture's palette does not match its depth");
    PdfImageEncoded e;
    e.Data = compress ? CompressStream(Pixels) : Pixels;
    if (Bits != 24) e.Palette = Palette;
    e.Width = Width;
    e.Height = Height;
    e.Bits = Bits;
    e.Gray = Gray;
    e.Compressed = compress;
    return e;
}

void c_PDF::LoadImgFromArray(const std::string& ImageName, const std::string& Pixels, const std::string& Palette,
                             int32_t Width, int32_t Height, uint8_t Bits, int32_t Gray) {
    // Checked before encoding, so a misplaced call or a bad name does not cost a compression
    // first.
    RequireBetweenStreams("A picture is loaded");
    RequireNewName(ImageName, true);
    LoadEncodedImage(ImageName, EncodeImage(Pixels, Palette, Width, Height, Bits, Gray, PictureCompression));
}

void c_PDF::LoadEncodedImage(const std::string& ImageName, const PdfImageEncoded& image) {
    RequireBetweenStreams("A picture is loaded");
    RequireNewName(ImageName, true);
    // The samples were encoded earlier, with the setting of that moment; a picture that disagrees
    // with the writer's present setting is refused, not converted.
    if (image.Compressed != PictureCompression)
        RaiseError(ErrInvalidArgument, "The picture was made ready for another compression");
    // Just size and depth are tested here; that samples and palette fit them was settled in
    // EncodeImage.
    if (image.Width <= 0 || image.Height <= 0 ||
        (image.Bits != 1 && image.Bits != 4 && image.Bits != 8 && image.Bits != 24))
        RaiseError(ErrInvalidArgument, "The picture was not made ready");
    const std::string base = image.Gray != 0 ? "DeviceGray" : "DeviceRGB";
    // The picture is object n, its length n + 1 and its palette n + 2. The references are written
    // before those objects exist, so no other object may be started in between and their order
    // must stay.
    const int32_t n = ObjStartNew();
    std::string head = "<<\r/Type /XObject\r/Subtype /Image\r/Name /" + ImageName + "\r/Width " +
                       std::to_string(image.Width) + "\r/Height " + std::to_string(image.Height);
    if (image.Compressed) head += "\r/Filter /FlateDecode";
    PdfWriteLine(head);
    if (image.Bits == 24) {
        PdfWriteLine("/BitsPerComponent 8\r/ColorSpace /" + base + "\r/Length " + std::to_string(n + 1) + " 0 R");
    } else {
        // The number after the base colour space is the highest index, 15 for 4 bits, not the
        // count of entries.
        PdfWriteLine("/BitsPerComponent " + std::to_string(image.Bits) + "\r/ColorSpace [/Indexed /" + base + " " +
                     std::to_string((1 << image.Bits) - 1) + " " + std::to_string(n + 2) + " 0 R]\r/Length " +
                     std::to_string(n + 1) + " 0 R");
    }
    // PDF wants a line feed after the stream keyword; a carriage return alone would not do.
    PdfWriteRaw(">>\rstream\r\n");
    PdfWriteData(image.Data);
    PdfWriteLine("\rendstream");
    ObjEnd();
    ImageResources += "/" + ImageName + " " + std::to_string(n) + " 0 R \r";
    // From here on DrawImg accepts the name.
    ImageNames.push_back(ImageName);
    ObjStartNew();
    // Counts the data as written, compressed or not, without the carriage return before endstream.
    PdfWriteLine(std::to_string(image.Data.size()));
    ObjEnd();
    // The palette is written uncompressed whatever the picture's own setting, hence no filter
    // entry. A 24-bit picture has none and ends after two objects.
    if (image.Bits != 24) {
        ObjStartNew();
        PdfWriteLine("<</Length " + std::to_string(image.Palette.size()) + " >>\rstream\r\n" + image.Palette +
                     "\rendstream");
        ObjEnd();
    }
}

// X and Y give the top left corner. The negative height in the matrix turns the picture over, so
// the first sample row lands at the bottom, Y - Height, and bottom-up samples appear upright.
void c_PDF::DrawImg(const std::string& ImageName, float X, float Y, float Width, float Height) {
    RequireStream("A picture");
    if (std::find(ImageNames.begin(), ImageNames.end(), ImageName) == ImageNames.end())
        RaiseError(ErrInvalidArgument, "Picture " + ImageName + " is not loaded");
    const std::string w = PdfNumFmt(PdfToPoints(Width), 3);
    // The height is written negated (rows run downwards from the top edge);
    // a negative height thus gives a plain number, never "--".
    const std::string h = PdfNumFmt(-PdfToPoints(Height), 3);
    const std::string x = PdfNumFmt(PdfToPoints(X), 3);
    const std::string y = PdfNumFmt(PdfToPoints(Y), 3);
    // q and Q enclose the matrix change, so that it does not carry over to whatever is drawn next
    // on the page.
    PdfWriteLine("q\r" + w + " " + " 0 0 " + h + " " + x + " " + y + " cm\r/" + ImageName + " Do\rQ");
}

} // namespace tme
