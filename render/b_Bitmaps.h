#pragma once
// Pixel arrays: the whole image of a picture box read into memory in one bulk
// copy, changed in place and written back in one bulk copy.
//
// A PixelArray holds 32-bit pixels row after row from the top, x fastest
// (the layout of a top-down 32-bit bitmap): bits 0-7 blue, 8-15 green, 16-23
// red, 24-31 zero. That is the reverse byte order of a Color (red in the low
// byte); a colour meets a pixel only through ColorToPixel (b_BitmapColors.h).
// Its bounds are chosen at each read: x 1..w, y 1..h (one-based) or x 0..w-1,
// y 0..h-1. The RGBQUAD view of the same layout (bytes blue, green, red,
// reserved) is RgbQuadArray.
//
// Calling order: read, change the array, write back into the same box while
// it still has the size that was read.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Errors.h"
#include "platform/Gdi.h"

namespace tme {

class DrawSurface;

// A two-dimensional array with bounds (lo..lo+w-1, lo..lo+h-1), lo 0 or 1.
// An index outside the bounds is ErrSubscript.
template <typename T>
class Array2D {
public:
    Array2D() = default;

    // New bounds, every element zero; whatever the array held is dropped.
    // An empty range (w or h below 1) is ErrSubscript; a size that does not
    // fit memory is ErrOutOfMemory.
    void Redim(int w, int h, bool oneBased) {
        if (w < 1 || h < 1) RaiseError(ErrSubscript, "subscript out of range");
        const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
        std::vector<T> next;
        try {
            next.assign(n, T{});
        } catch (const std::bad_alloc&) {
            RaiseError(ErrOutOfMemory, "out of memory");
        }
        items_.swap(next);
        w_ = w;
        h_ = h;
        lo_ = oneBased ? 1 : 0;
    }
    void Clear() {
        items_.clear();
        items_.shrink_to_fit();
        w_ = h_ = 0;
    }

    int Width() const { return w_; }
    int Height() const { return h_; }
    int Lower() const { return lo_; }
    bool Empty() const { return items_.empty(); }
    size_t Size() const { return items_.size(); }

    T& operator()(int x, int y) { return items_[Slot(x, y)]; }
    const T& operator()(int x, int y) const { return items_[Slot(x, y)]; }

    // The elements in memory order (element (lower, lower) first).
    T* Data() { return items_.data(); }
    const T* Data() const { return items_.data(); }
    // Row y (in the array's bounds) for bulk work.
    T* Row(int y) { return items_.data() + static_cast<size_t>(RowIndex(y)) * static_cast<size_t>(w_); }
    const T* Row(int y) const {
        return items_.data() + static_cast<size_t>(RowIndex(y)) * static_cast<size_t>(w_);
    }

private:
    int RowIndex(int y) const {
        if (y < lo_ || y >= lo_ + h_) RaiseError(ErrSubscript, "subscript out of range");
        return y - lo_;
    }
    size_t Slot(int x, int y) const {
        if (x < lo_ || x >= lo_ + w_ || y < lo_ || y >= lo_ + h_)
            RaiseError(ErrSubscript, "subscript out of range");
        return static_cast<size_t>(y - lo_) * static_cast<size_t>(w_) + static_cast<size_t>(x - lo_);
    }
    std::vector<T> items_;
    int w_ = 0;
    int h_ = 0;
    int lo_ = 1;
};

static_assert(sizeof(RGBQUAD) == 4, "an RGBQUAD is four bytes");

using PixelArray = Array2D<uint32_t>;
using RgbQuadArray = Array2D<RGBQUAD>;

// The header of both bulk copies (BITMAPINFO with one colour entry, 44
// bytes as it lies in memory).
struct DibHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;        // negative: rows stored top-down
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 32;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
    RGBQUAD bmiColors0{};
};
static_assert(sizeof(DibHeader) == 44, "the header is 44 bytes");

// The header of a top-down 32-bit bitmap of w x h pixels: biHeight -h,
// biSizeImage |h| x ((w x 32 + 31) / 32 x 4). Size arithmetic is 32-bit:
// a byte count that does not fit is ErrOverflow.
DibHeader DibHeader32(int16_t w, int16_t h);

// Pixel size of a box: (width in twips, rounded) \ (TwipsPerPixelX,
// rounded), likewise the height; 16-bit (ErrOverflow beyond).
int16_t PicturePixelWidth(const DrawSurface& box);
int16_t PicturePixelHeight(const DrawSurface& box);

// Reads the box's image into the array (resized; bounds by oneBased) and its
// pixel size into w and h. Returns the header of the copy, which the
// write-back uses. A box less than one pixel wide or high is ErrSubscript.
DibHeader PictureGetPixels(const DrawSurface& box, PixelArray& pixels, int16_t& w, int16_t& h,
                           bool oneBased);
// The same, the array seen as RGBQUAD records.
DibHeader PictureGetRgbQuads(const DrawSurface& box, RgbQuadArray& quads, int16_t& w, int16_t& h,
                             bool oneBased);

// Writes the array (one-based, w x h) back into the box's image and makes the
// image the box's picture. A w or h of 0 is replaced by the box's pixel size
// and handed back. An array with fewer than w x h elements is ErrSubscript
// and changes nothing.
void PictureSetPixels(DrawSurface& box, const PixelArray& pixels, int16_t& w, int16_t& h);
void PictureSetRgbQuads(DrawSurface& box, const RgbQuadArray& quads, int16_t& w, int16_t& h);

// The write-back of the picture operations: the array into the image with the
// header of the read, then picture := image.
void PictureWriteBack(DrawSurface& box, const PixelArray& pixels, const DibHeader& header);
void PictureWriteBack(DrawSurface& box, const RgbQuadArray& quads, const DibHeader& header);

} // namespace tme
