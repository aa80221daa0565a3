#pragma once
// The size of a picture file read from its headers alone, before any decoder
// sees it. A picture file may declare a small screen or canvas and much larger
// frames, layers, icons or thumbnails, which the decoders allocate in full:
// the measure is the largest of all of them, so that a few bytes that
// announce billions of pixels are refused before anything is allocated.
//
// The kinds measured are the ones the program's decoders read: BMP, ICO/CUR,
// GIF, JPEG, PNG, TIFF, Targa, PSD/PSB, PCX, the portable bit/grey/pixel maps
// and PhotoCD. Nothing here decodes pixels; a file is read only where its
// headers are, in small pieces. A measure visits each header, directory and
// block once (a picture nested in the file is measured once, however many
// places name it) and its work is bounded by the file's bytes: a file whose
// headers would need more is not measured.
#include <cstdint>
#include <string>

namespace tme {

enum class PictureKind { Unknown, Bmp, Ico, Gif, Jpeg, Png, Tiff, Targa, Psd, Pcx, Pnm, Pcd };

// The largest picture the program decodes, in pixels.
constexpr int64_t kPictureMaxPixels = 100'000'000;

struct PictureExtent {
    PictureKind Kind = PictureKind::Unknown;
    // The headers could be read: Width x Height is the largest frame, layer,
    // icon or thumbnail (the screen or canvas included).
    bool Measured = false;
    int64_t Width = 0;
    int64_t Height = 0;
    // Width x Height, saturated (never overflows).
    int64_t Pixels = 0;
    // The steps the measure took: each header, directory, entry, block,
    // segment and stray byte visited, and one for every 64 bytes read from
    // a file.
    int64_t Work = 0;
};

// The kind by the file's first bytes (Unknown for Targa, which has no
// signature, and for kinds not measured here).
PictureKind PictureKindOf(const std::string& head);

// The kind of an extension (lower or upper case, without the dot).
PictureKind PictureKindOfExtension(const std::string& extension);

// Measures the bytes as the kind (Unknown: by their signature).
PictureExtent PictureMeasureBytes(const std::string& bytes, PictureKind kind = PictureKind::Unknown);

// Measures the file (a Windows-1252 path) as the kind (Unknown: by its
// signature); not measured when it cannot be read.
PictureExtent PictureMeasureFile(const std::string& path, PictureKind kind = PictureKind::Unknown);

// The steps a measure of a file of that many bytes may take: 65,536 and two
// for each byte, at most 2^25 (a fraction of a second).
constexpr int64_t PictureWorkAllowed(int64_t bytes) {
    constexpr int64_t base = int64_t(1) << 16, most = int64_t(1) << 25;
    return bytes <= 0 ? base : bytes >= (most - base) / 2 ? most : base + 2 * bytes;
}

// True when the extent was measured and holds at most maxPixels pixels.
inline bool PictureWithin(const PictureExtent& e, int64_t maxPixels = kPictureMaxPixels) {
    return e.Measured && e.Pixels > 0 && e.Pixels <= maxPixels;
}

} // namespace tme
