// The picture library, opened on first use: the program starts without
// loading it and the libraries it brings (about twenty codecs), which a
// start that opens no picture never needs. Each of its functions the
// program calls is defined here and forwards to the library's own; when the
// library cannot be opened, each returns what the library returns on a
// failure (no picture, FALSE, an unknown format, an empty version), and the
// callers report that as they report a picture that cannot be read.
//
// None of the library's loaders is among them: the program decodes no file
// with the library (the toolkit's readers read the kinds the program reads
// itself, the reader of outside pictures every other), so that no fault of
// a decoder can reach it.
#include <FreeImage.h>

#include "platform/LibraryOnDemand.h"

namespace {

// A single library object serves the whole program, built the first time any forwarder below asks
// for a function. A first call to a forwarder goes through PictureFunction to this object and
// keeps the pointer it gets in the forwarder's own static; later calls use that pointer directly.
// A null pointer is kept in the same way, so a forwarder that found nothing goes on giving its
// fallback until the program ends.
tme::LibraryOnDemand& PictureLibrary() {
    // The versioned name stands first; the plain name is usually a link that comes with
    // development packages.
    static tme::LibraryOnDemand library({"libfreeimage.so.3", "libfreeimage.so"});
    return library;
}

// The library's own function of that name (null without the library).
template <typename F>
F PictureFunction(const char* name) {
    // F cannot be deduced from a name, so each caller spells out the whole pointer type. The
    // compiler cannot check it against the library: a type or name that departs from FreeImage.h
    // still compiles.
    return PictureLibrary().Function<F>(name);
}

} // namespace

extern "C" {

// On the fallback, data and size_in_bytes are left unwritten, so a caller must test the result
// before using them. On success the bytes belong to the stream and last only until it is closed or
// written again.
BOOL DLL_CALLCONV FreeImage_AcquireMemory(FIMEMORY *stream, BYTE **data, DWORD *size_in_bytes) {
    // The pointer has to come from a lookup by name: a plain call to FreeImage_AcquireMemory here
    // would name this very function and recurse. Initialisation of a local static runs once, even
    // when several threads arrive together.
    static const auto own = PictureFunction<BOOL (*)(FIMEMORY *, BYTE **, DWORD *)>("FreeImage_AcquireMemory");
    return own ? own(stream, data, size_in_bytes) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_AdjustColors(FIBITMAP *dib, double brightness, double contrast, double gamma, BOOL invert) {
    static const auto own =
        PictureFunction<BOOL (*)(FIBITMAP *, double, double, double, BOOL)>("FreeImage_AdjustColors");
    return own ? own(dib, brightness, contrast, gamma, invert) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_AdjustCurve(FIBITMAP *dib, BYTE *LUT, FREE_IMAGE_COLOR_CHANNEL channel) {
    static const auto own =
        PictureFunction<BOOL (*)(FIBITMAP *, BYTE *, FREE_IMAGE_COLOR_CHANNEL)>("FreeImage_AdjustCurve");
    return own ? own(dib, LUT, channel) : FALSE;
}

// The header declares default values for the masks. They are not repeated here, as C++ forbids
// giving a default argument twice.
FIBITMAP* DLL_CALLCONV FreeImage_Allocate(int width,
                                          int height, int bpp, unsigned red_mask, unsigned green_mask,
                                          unsigned blue_mask) {
    // A function pointer type carries no default arguments, so all six values are passed on
    // explicitly.
    static const auto own =
        PictureFunction<FIBITMAP* (*)(int, int, int, unsigned, unsigned, unsigned)>("FreeImage_Allocate");
    return own ? own(width, height, bpp, red_mask, green_mask, blue_mask) : nullptr;
}

// A result of 0 also means that no pixel matched, so the count alone does not tell a missing
// library from an unchanged picture.
unsigned DLL_CALLCONV FreeImage_ApplyColorMapping(FIBITMAP *dib,
                                                  RGBQUAD *srccolors, RGBQUAD *dstcolors, unsigned count,
                                                  BOOL ignore_alpha, BOOL swap) {
    static const auto own =
        PictureFunction<unsigned (*)(FIBITMAP *, RGBQUAD *, RGBQUAD *, unsigned, BOOL, BOOL)>("FreeImage_ApplyColorMapping");
    return own ? own(dib, srccolors, dstcolors, count, ignore_alpha, swap) : 0;
}

// Without the library FreeImage_OpenMemory gave null, so there is no stream to release and doing
// nothing is enough.
void DLL_CALLCONV FreeImage_CloseMemory(FIMEMORY *stream) {
    static const auto own = PictureFunction<void (*)(FIMEMORY *)>("FreeImage_CloseMemory");
    if (own) own(stream);
}

// The result is a new bitmap that the caller frees with FreeImage_Unload; dib stays the caller's
// as well.
FIBITMAP* DLL_CALLCONV FreeImage_ColorQuantize(FIBITMAP *dib, FREE_IMAGE_QUANTIZE quantize) {
    static const auto own = PictureFunction<FIBITMAP* (*)(FIBITMAP *, FREE_IMAGE_QUANTIZE)>("FreeImage_ColorQuantize");
    return own ? own(dib, quantize) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_ColorQuantizeEx(FIBITMAP *dib,
                                                 FREE_IMAGE_QUANTIZE quantize, int PaletteSize, int ReserveSize,
                                                 RGBQUAD *ReservePalette) {
    static const auto own =
        PictureFunction<FIBITMAP* (*)(FIBITMAP *, FREE_IMAGE_QUANTIZE, int, int, RGBQUAD *)>("FreeImage_ColorQuantizeEx");
    return own ? own(dib, quantize, PaletteSize, ReserveSize, ReservePalette) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_ConvertTo24Bits(FIBITMAP *dib) {
    static const auto own = PictureFunction<FIBITMAP* (*)(FIBITMAP *)>("FreeImage_ConvertTo24Bits");
    return own ? own(dib) : nullptr;
}

// FiPixelRowsBegin takes a null from here as a bitmap it cannot read, and otherwise keeps the new
// bitmap in Converted until FiPixelRowsEnd.
FIBITMAP* DLL_CALLCONV FreeImage_ConvertTo32Bits(FIBITMAP *dib) {
    static const auto own = PictureFunction<FIBITMAP* (*)(FIBITMAP *)>("FreeImage_ConvertTo32Bits");
    return own ? own(dib) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_ConvertToGreyscale(FIBITMAP *dib) {
    static const auto own = PictureFunction<FIBITMAP* (*)(FIBITMAP *)>("FreeImage_ConvertToGreyscale");
    return own ? own(dib) : nullptr;
}

// Without the library every format and depth reads as unsupported.
BOOL DLL_CALLCONV FreeImage_FIFSupportsExportBPP(FREE_IMAGE_FORMAT fif, int bpp) {
    static const auto own = PictureFunction<BOOL (*)(FREE_IMAGE_FORMAT, int)>("FreeImage_FIFSupportsExportBPP");
    return own ? own(fif, bpp) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_FIFSupportsExportType(FREE_IMAGE_FORMAT fif, FREE_IMAGE_TYPE type) {
    static const auto own =
        PictureFunction<BOOL (*)(FREE_IMAGE_FORMAT, FREE_IMAGE_TYPE)>("FreeImage_FIFSupportsExportType");
    return own ? own(fif, type) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_FIFSupportsWriting(FREE_IMAGE_FORMAT fif) {
    static const auto own = PictureFunction<BOOL (*)(FREE_IMAGE_FORMAT)>("FreeImage_FIFSupportsWriting");
    return own ? own(fif) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_FlipHorizontal(FIBITMAP *dib) {
    static const auto own = PictureFunction<BOOL (*)(FIBITMAP *)>("FreeImage_FlipHorizontal");
    return own ? own(dib) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_FlipVertical(FIBITMAP *dib) {
    static const auto own = PictureFunction<BOOL (*)(FIBITMAP *)>("FreeImage_FlipVertical");
    return own ? own(dib) : FALSE;
}

unsigned DLL_CALLCONV FreeImage_GetBPP(FIBITMAP *dib) {
    static const auto own = PictureFunction<unsigned (*)(FIBITMAP *)>("FreeImage_GetBPP");
    return own ? own(dib) : 0;
}

// 0 is also the answer for a bitmap without a palette. FiPixelRowsBegin raises it to at least 1,
// so that the last index, Entries - 1, cannot wrap below zero.
unsigned DLL_CALLCONV FreeImage_GetColorsUsed(FIBITMAP *dib) {
    static const auto own = PictureFunction<unsigned (*)(FIBITMAP *)>("FreeImage_GetColorsUsed");
    return own ? own(dib) : 0;
}

// The fallback must be FIF_UNKNOWN, which is -1; a plain 0 would be FIF_BMP, a real format.
FREE_IMAGE_FORMAT DLL_CALLCONV FreeImage_GetFIFFromFilename(const char *filename) {
    static const auto own = PictureFunction<FREE_IMAGE_FORMAT (*)(const char *)>("FreeImage_GetFIFFromFilename");
    return own ? own(filename) : FIF_UNKNOWN;
}

unsigned DLL_CALLCONV FreeImage_GetHeight(FIBITMAP *dib) {
    static const auto own = PictureFunction<unsigned (*)(FIBITMAP *)>("FreeImage_GetHeight");
    return own ? own(dib) : 0;
}

FREE_IMAGE_TYPE DLL_CALLCONV FreeImage_GetImageType(FIBITMAP *dib) {
    static const auto own = PictureFunction<FREE_IMAGE_TYPE (*)(FIBITMAP *)>("FreeImage_GetImageType");
    return own ? own(dib) : FIT_UNKNOWN;
}

// The pointer leads into the bitmap itself and dies with it. Null also marks a bitmap without a
// palette, which FiPixelRowsBegin then reads as colours, not indices.
RGBQUAD* DLL_CALLCONV FreeImage_GetPalette(FIBITMAP *dib) {
    static const auto own = PictureFunction<RGBQUAD* (*)(FIBITMAP *)>("FreeImage_GetPalette");
    return own ? own(dib) : nullptr;
}

// Bytes from one row to the next, padding to four bytes included: 5 pixels of 24 bits take 15
// bytes and give a pitch of 16.
unsigned DLL_CALLCONV FreeImage_GetPitch(FIBITMAP *dib) {
    static const auto own = PictureFunction<unsigned (*)(FIBITMAP *)>("FreeImage_GetPitch");
    return own ? own(dib) : 0;
}

// Row 0 is the bottom one. FiPixelRow counts from the top and so asks for Height - 1 - y: with 10
// rows, its row 0 is scanline 9.
BYTE* DLL_CALLCONV FreeImage_GetScanLine(FIBITMAP *dib, int scanline) {
    static const auto own = PictureFunction<BYTE* (*)(FIBITMAP *, int)>("FreeImage_GetScanLine");
    return own ? own(dib, scanline) : nullptr;
}

const char* DLL_CALLCONV FreeImage_GetVersion(void) {
    static const auto own = PictureFunction<const char* (*)()>("FreeImage_GetVersion");
    return own ? own() : "";
}

unsigned DLL_CALLCONV FreeImage_GetWidth(FIBITMAP *dib) {
    static const auto own = PictureFunction<unsigned (*)(FIBITMAP *)>("FreeImage_GetWidth");
    return own ? own(dib) : 0;
}

// FiPixelRowsBegin asks this before any size or depth, so a FALSE ends the reading there.
BOOL DLL_CALLCONV FreeImage_HasPixels(FIBITMAP *dib) {
    static const auto own = PictureFunction<BOOL (*)(FIBITMAP *)>("FreeImage_HasPixels");
    return own ? own(dib) : FALSE;
}

// A stream opened over data reads from that memory without copying it, so the memory must outlive
// the stream. Null data opens an empty stream to write to.
FIMEMORY* DLL_CALLCONV FreeImage_OpenMemory(BYTE *data, DWORD size_in_bytes) {
    static const auto own = PictureFunction<FIMEMORY* (*)(BYTE *, DWORD)>("FreeImage_OpenMemory");
    return own ? own(data, size_in_bytes) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_Rescale(FIBITMAP *dib, int dst_width, int dst_height, FREE_IMAGE_FILTER filter) {
    static const auto own =
        PictureFunction<FIBITMAP* (*)(FIBITMAP *, int, int, FREE_IMAGE_FILTER)>("FreeImage_Rescale");
    return own ? own(dib, dst_width, dst_height, filter) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_Rotate(FIBITMAP *dib, double angle, const void *bkcolor) {
    static const auto own = PictureFunction<FIBITMAP* (*)(FIBITMAP *, double, const void *)>("FreeImage_Rotate");
    return own ? own(dib, angle, bkcolor) : nullptr;
}

// The order for writing is FreeImage_OpenMemory, this call, FreeImage_AcquireMemory to reach the
// bytes, then FreeImage_CloseMemory once they have been used or copied.
BOOL DLL_CALLCONV FreeImage_SaveToMemory(FREE_IMAGE_FORMAT fif, FIBITMAP *dib, FIMEMORY *stream, int flags) {
    static const auto own =
        PictureFunction<BOOL (*)(FREE_IMAGE_FORMAT, FIBITMAP *, FIMEMORY *, int)>("FreeImage_SaveToMemory");
    return own ? own(fif, dib, stream, flags) : FALSE;
}

FIBITMAP* DLL_CALLCONV FreeImage_Threshold(FIBITMAP *dib, BYTE T) {
    static const auto own = PictureFunction<FIBITMAP* (*)(FIBITMAP *, BYTE)>("FreeImage_Threshold");
    return own ? own(dib, T) : nullptr;
}

// Frees bitmaps made by the library, including the one FiPixelRowsEnd releases. Without the
// library none could be made, so nothing is left behind.
void DLL_CALLCONV FreeImage_Unload(FIBITMAP *dib) {
    static const auto own = PictureFunction<void (*)(FIBITMAP *)>("FreeImage_Unload");
    if (own) own(dib);
}

} // extern "C"
