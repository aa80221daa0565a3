// Pixel arrays read from and written to picture boxes in one bulk copy each way.
#include "render/b_Bitmaps.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "core/b_ProgramState.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"

namespace tme {

DibHeader DibHeader32(int16_t w, int16_t h) {
    DibHeader hd;
    hd.biWidth = w;
    hd.biHeight = -static_cast<int32_t>(h);
    // abs(h) x ((w x 32 + 31) \ 32 x 4), in 32-bit arithmetic.
    const int32_t rowBits = CheckedAdd<int32_t>(CheckedMul<int32_t>(w, 32), 31);
    const int32_t rowBytes = CheckedMul<int32_t>(rowBits / 32, 4);
    const int32_t size = CheckedMul<int32_t>(std::abs(static_cast<int32_t>(h)), rowBytes);
    hd.biSizeImage = static_cast<uint32_t>(size);
    return hd;
}

int16_t PicturePixelWidth(const DrawSurface& box) {
    return Narrow16(IntDiv(box.Width(), TwipsPerPixelX));
}

int16_t PicturePixelHeight(const DrawSurface& box) {
    return Narrow16(IntDiv(box.Height(), TwipsPerPixelY));
}

namespace {

// The image of the box into `out` (w x h values, top-down); parts the image
// lacks read as 0.
void ReadImage(const DrawSurface& box, uint32_t* out, int16_t w, int16_t h) {
    GetDIBits(box.Image(), 0, h, out, w, -static_cast<int>(h));
}

template <typename T>
DibHeader GetInto(const DrawSurface& box, Array2D<T>& arr, int16_t& w, int16_t& h, bool oneBased) {
    w = PicturePixelWidth(box);
    h = PicturePixelHeight(box);
    const DibHeader hd = DibHeader32(w, h);
    arr.Redim(w, h, oneBased);   // an empty range is ErrSubscript
    if constexpr (std::is_same_v<T, uint32_t>) {
        ReadImage(box, arr.Data(), w, h);
    } else {
        std::vector<uint32_t> buf(arr.Size());
        ReadImage(box, buf.data(), w, h);
        std::memcpy(static_cast<void*>(arr.Data()), buf.data(), buf.size() * sizeof(uint32_t));
    }
    return hd;
}

void WriteImage(DrawSurface& box, const uint32_t* bits, int32_t w, int32_t h) {
    if (w <= 0 || h == 0) return;
    SetDIBits(box.ImageRef(), 0, std::abs(h), bits, w, h);
}

template <typename T>
void WriteFrom(DrawSurface& box, const Array2D<T>& arr, int32_t w, int32_t h) {
    const size_t need = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::abs(h));
    if (arr.Size() < need) RaiseError(ErrSubscript, "subscript out of range");
    if constexpr (std::is_same_v<T, uint32_t>) {
        WriteImage(box, arr.Data(), w, h);
    } else {
        std::vector<uint32_t> buf(need);
        std::memcpy(buf.data(), static_cast<const void*>(arr.Data()), need * sizeof(uint32_t));
        WriteImage(box, buf.data(), w, h);
    }
    box.PictureFromImage();
    box.Refresh();
}

template <typename T>
void SetFrom(DrawSurface& box, const Array2D<T>& arr, int16_t& w, int16_t& h) {
    if (w == 0) w = PicturePixelWidth(box);
    if (h == 0) h = PicturePixelHeight(box);
    const DibHeader hd = DibHeader32(w, h);
    WriteFrom(box, arr, hd.biWidth, hd.biHeight);
}

} // namespace

DibHeader PictureGetPixels(const DrawSurface& box, PixelArray& pixels, int16_t& w, int16_t& h,
                           bool oneBased) {
    return GetInto(box, pixels, w, h, oneBased);
}

DibHeader PictureGetRgbQuads(const DrawSurface& box, RgbQuadArray& quads, int16_t& w, int16_t& h,
                             bool oneBased) {
    return GetInto(box, quads, w, h, oneBased);
}

void PictureSetPixels(DrawSurface& box, const PixelArray& pixels, int16_t& w, int16_t& h) {
    SetFrom(box, pixels, w, h);
}

void PictureSetRgbQuads(DrawSurface& box, const RgbQuadArray& quads, int16_t& w, int16_t& h) {
    SetFrom(box, quads, w, h);
}

void PictureWriteBack(DrawSurface& box, const PixelArray& pixels, const DibHeader& header) {
    WriteFrom(box, pixels, header.biWidth, header.biHeight);
}

void PictureWriteBack(DrawSurface& box, const RgbQuadArray& quads, const DibHeader& header) {
    WriteFrom(box, quads, header.biWidth, header.biHeight);
}

} // namespace tme
