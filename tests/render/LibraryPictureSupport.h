#pragma once
// The picture of a file as the picture library reads it in the test's own
// process: the reference for the program's readers (the program never
// decodes a file with the library itself).
#include <string>

#include <QImage>

#include "platform/LibraryOnDemand.h"
#include "render/FreeImageWrap.h"

namespace tmtest {

// Null when the library cannot read it; scaled as the reader of outside
// pictures scales (the library's bilinear filter over 32-bit colours) when
// w and h are set.
inline QImage LibraryPicture(const std::string& path, int w = 0, int h = 0) {
    static tme::LibraryOnDemand library({"libfreeimage.so.3", "libfreeimage.so"});
    const auto type = library.Function<int (*)(const char*, int)>("FreeImage_GetFileType");
    const auto byName = library.Function<int (*)(const char*)>("FreeImage_GetFIFFromFilename");
    const auto load = library.Function<FIBITMAP* (*)(int, const char*, int)>("FreeImage_Load");
    const auto to32 = library.Function<FIBITMAP* (*)(FIBITMAP*)>("FreeImage_ConvertTo32Bits");
    const auto rescale = library.Function<FIBITMAP* (*)(FIBITMAP*, int, int, int)>("FreeImage_Rescale");
    if (!type || !byName || !load || !to32 || !rescale) return {};
    // The format of the contents, else of the name (as PhotoCD has none).
    int format = type(path.c_str(), 0);
    if (format < 0) format = byName(path.c_str());
    FIBITMAP* dib = load(format, path.c_str(), 0);
    if (!dib) return {};
    if (w > 0 && h > 0) {
        constexpr int kBilinear = 2;
        FIBITMAP* colour = to32(dib);
        FIBITMAP* scaled = colour ? rescale(colour, w, h, kBilinear) : nullptr;
        tme::PictureBitmapFree(colour);
        tme::PictureBitmapFree(dib);
        dib = scaled;
        if (!dib) return {};
    }
    QImage out = tme::ImageToPicture(dib);
    tme::PictureBitmapFree(dib);
    return out;
}

} // namespace tmtest
