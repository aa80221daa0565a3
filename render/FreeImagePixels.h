#pragma once
// The pixels of a picture library bitmap in the two kinds of window picture
// the program holds: 8-bit indices into a table of at most 256 colours (a
// palettised bitmap of 1, 4 or 8 bits keeps its table, an index past the
// colours it uses reads as the last of them), or 32-bit colours 0xFFRRGGBB
// (every other bitmap; one of neither 24 nor 32 bits is converted to 32 bits
// by the library first, and alpha is left out).
//
// Shared by the program (render/FreeImageWrap.cpp) and the reader of
// outside pictures (picturereader/), so that a picture reads the same on both
// roads. It calls the library's functions only.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <FreeImage.h>

namespace tme {

struct FiPixelRows {
    FIBITMAP* Source = nullptr;     // the bitmap the rows are read from
    FIBITMAP* Converted = nullptr;  // made here (Source then), freed by FiPixelRowsEnd
    int Width = 0;
    int Height = 0;
    bool Indexed = false;
    unsigned Bits = 0;     // bits a pixel of Source
    unsigned Entries = 0;  // colours of Table (Indexed)
    uint32_t Table[256] = {};
};

inline void FiPixelRowsEnd(FiPixelRows& rows) {
    if (rows.Converted) FreeImage_Unload(rows.Converted);
    rows.Converted = nullptr;
    rows.Source = nullptr;
}

// False when the bitmap has no pixels or cannot be converted.
inline bool FiPixelRowsBegin(FIBITMAP* bitmap, FiPixelRows& rows) {
    rows = FiPixelRows{};
    if (!bitmap || !FreeImage_HasPixels(bitmap)) return false;
    rows.Width = static_cast<int>(FreeImage_GetWidth(bitmap));
    rows.Height = static_cast<int>(FreeImage_GetHeight(bitmap));
    if (rows.Width <= 0 || rows.Height <= 0) return false;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (type == FIT_BITMAP && (bpp == 1 || bpp == 4 || bpp == 8) && FreeImage_GetPalette(bitmap) != nullptr) {
        rows.Indexed = true;
        rows.Source = bitmap;
        rows.Bits = bpp;
        rows.Entries = std::max(1u, std::min(FreeImage_GetColorsUsed(bitmap), 1u << bpp));
        const ::RGBQUAD* pal = FreeImage_GetPalette(bitmap);
        for (unsigned i = 0; i < rows.Entries; ++i)
            rows.Table[i] = 0xFF000000u | (static_cast<uint32_t>(pal[i].rgbRed) << 16) |
                            (static_cast<uint32_t>(pal[i].rgbGreen) << 8) | pal[i].rgbBlue;
        return true;
    }
    rows.Source = bitmap;
    if (type != FIT_BITMAP || (bpp != 24 && bpp != 32)) {
        rows.Converted = FreeImage_ConvertTo32Bits(bitmap);
        if (!rows.Converted) return false;
        rows.Source = rows.Converted;
    }
    rows.Bits = FreeImage_GetBPP(rows.Source);
    if (rows.Bits != 24 && rows.Bits != 32) {
        FiPixelRowsEnd(rows);
        return false;
    }
    return true;
}

// w pixels of three bytes (blue, green, red, as the library holds a bitmap
// of 24 bits) as colours 0xFFRRGGBB.
inline void FiColoursOfBgr(const uint8_t* in, uint32_t* out, int w) {
    static_assert(FI_RGBA_BLUE == 0 && FI_RGBA_GREEN == 1 && FI_RGBA_RED == 2, "blue, green, red in memory");
    for (int x = 0; x < w; ++x, in += 3)
        out[x] = 0xFF000000u | (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[1]) << 8) | in[0];
}

// Row y from the top: Width indices (Indexed) or Width colours.
inline void FiPixelRow(const FiPixelRows& rows, int y, void* out) {
    const BYTE* in = FreeImage_GetScanLine(rows.Source, rows.Height - 1 - y);
    const int w = rows.Width;
    if (rows.Indexed) {
        uint8_t* o = static_cast<uint8_t*>(out);
        const unsigned last = rows.Entries - 1;
        for (int x = 0; x < w; ++x) {
            unsigned v;
            if (rows.Bits == 8) v = in[x];
            else if (rows.Bits == 4) v = (x % 2) == 0 ? (in[x / 2] >> 4) : (in[x / 2] & 0x0F);
            else v = (in[x / 8] >> (7 - x % 8)) & 1u;
            o[x] = static_cast<uint8_t>(std::min(v, last));
        }
        return;
    }
    uint32_t* o = static_cast<uint32_t*>(out);
    if (rows.Bits == 24) {
        FiColoursOfBgr(in, o, w);
        return;
    }
    const unsigned bytes = rows.Bits / 8;
    for (int x = 0; x < w; ++x) {
        const BYTE* p = in + static_cast<size_t>(x) * bytes;
        o[x] = 0xFF000000u | (static_cast<uint32_t>(p[FI_RGBA_RED]) << 16) |
               (static_cast<uint32_t>(p[FI_RGBA_GREEN]) << 8) | p[FI_RGBA_BLUE];
    }
}

} // namespace tme
