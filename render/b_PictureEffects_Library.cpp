// Effects through the picture library: grey pictures with tint ramps, and
// cross-faded frames read from and written to files.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <FreeImage.h>

#include "platform/Gdi.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_PictureEffects.h"
#include "render/b_PictureEffects_Internal.h"

namespace tme {

// ---------------------------------------------------------------------------
// Greyscale and tint ramps

void GreyTintTableBuild() {
    // Six tints of 256 greys lie one after another, so tint t and grey g are found at (t - 1) *
    // 256 + g. PictureToGreyscale uses the same formula to read them.
    std::vector<RGBQUAD> t(1536);
    // Keeps the secondary channels at 0 up to grey 85, then raises them faster than the grey so
    // that they also end at 255. Grey 170 gives 127. Dark greys thus take the pure tint and light
    // ones run to white.
    auto e = [](int g) { return g > 85 ? (3 * g - 255) / 2 : 0; };
    auto put = [&](int tint, int g, int r, int gr, int b) {
        RGBQUAD& q = t[static_cast<size_t>((tint - 1) * 256 + g)];
        q.rgbRed = static_cast<uint8_t>(r);
        q.rgbGreen = static_cast<uint8_t>(gr);
        q.rgbBlue = static_cast<uint8_t>(b);
        q.rgbReserved = 0;
    };
    for (int g = 0; g < 256; ++g) {
        put(1, g, std::min(g + 32, 255), g, std::max(g - 25, 0));
        put(2, g, g, e(g), e(g));
        put(3, g, e(g), g, e(g));
        put(4, g, e(g), e(g), g);
        put(5, g, static_cast<int>(RoundHalfEven(0.8 * g)), e(g), g);
        put(6, g, g, g, 0);
    }
    // The finished table is moved into place before the flag is set, so an exception during
    // building cannot leave a partial table marked as ready.
    GreyTintTable = std::move(t);
    GreyTintTableBuilt = true;
}

// Converts through the picture library to a grey palette picture, then tints it by exchanging
// palette colours. A tint outside 1 to 6 leaves plain grey.
void PictureToGreyscale(const DrawSurface& source, DrawSurface& dest, int16_t tint) {
    const QImage picture = source.HasPicture() ? source.Picture() : source.Image();
    FIBITMAP* colour = PictureToImage(picture);
    if (!colour) RaiseError(ErrInvalidArgument, "the picture cannot be converted");
    FIBITMAP* grey = FreeImage_ConvertToGreyscale(colour);
    // Each library bitmap is released as soon as the next form exists and before the result is
    // tested, so the error paths do not leak it.
    PictureBitmapFree(colour);
    if (!grey) RaiseError(ErrInvalidArgument, "the picture cannot be converted");
    QImage out = ImageToPicture(grey);
    PictureBitmapFree(grey);
    if (out.isNull()) RaiseError(ErrInvalidArgument, "the picture cannot be converted");
    if (tint >= 1 && tint <= 6) {
        RGBQUAD from[256];
        const int n = GetDIBColorTable(out, 0, 256, from);
        if (!GreyTintTableBuilt) GreyTintTableBuild();
        RGBQUAD to[256];
        for (int i = 0; i < 256; ++i) {
            // Palette entry i is paired with tint colour i, which relies on the grey palette
            // running upwards from black at 0.
            to[i] = GreyTintTable[static_cast<size_t>((tint - 1) * 256 + i)];
            to[i].rgbReserved = 0;
        }
        // Only the first n entries of the source palette were filled in, so only these are passed
        // on. Without a palette the picture stays grey.
        if (n > 0) PictureApplyColorMapping(out, from, to, static_cast<unsigned>(n));
    }
    dest.SetPixelSize(out.width(), out.height());
    dest.SetPicture(out);
    dest.Refresh();
}

// ---------------------------------------------------------------------------
// Cross-fade frames

namespace {

QImage FxLoadFrame(const std::string& file) {
    QImage im = PictureLoadAny(file);
    if (im.isNull()) RaiseError(ErrFileNotFound, "the picture file cannot be read: " + file);
    if (im.width() > fx::kMaxPictureSide || im.height() > fx::kMaxPictureSide)
        RaiseError(ErrOverflow, "the picture is too large: " + file);
    return im.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Mixes the two pictures with weight for the first and 1 - weight for the second, on a canvas as
// wide and as high as the larger of each side.
void PictureCrossFade(const std::string& firstFile, const std::string& secondFile, const std::string& outputFile,
                      float weight) {
    const QImage A = FxLoadFrame(firstFile);
    const QImage B = FxLoadFrame(secondFile);
    const int wA = A.width(), hA = A.height(), wB = B.width(), hB = B.height();
    const int wO = std::max(wA, wB), hO = std::max(hA, hB);
    float T1[256], T2[256];
    const float other = 1.0f - weight;
    for (int v = 0; v < 256; ++v) {
        T1[v] = static_cast<float>(v) * weight;
        T2[v] = static_cast<float>(v) * other;
    }
    // A table for all pairs of channel values replaces the arithmetic per pixel. With weight 0.25,
    // the pair 200 and 100 gives 50 + 75 = 125. Weights outside 0 to 1 are accepted, and the sums
    // are limited to a byte.
    std::vector<uint8_t> mix(65536);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            mix[static_cast<size_t>(a * 256 + b)] = fx::ClampByte(static_cast<double>(T1[a] + T2[b]));
    // Half the difference centres the smaller picture, separately for width and height. With
    // widths 100 and 60, dx is 20 and the second picture covers columns 20 to 79.
    const int dx = std::abs(wA - wB) / 2, dy = std::abs(hA - hB) / 2;
    QImage out(wO, hO, QImage::Format_RGB32);
    if (out.isNull()) RaiseError(ErrOutOfMemory, "out of memory");
    out.fill(0xFF000000u);
    for (int y = 0; y < hO; ++y) {
        const int ya = hA < hB ? y - dy : y, yb = hB < hA ? y - dy : y;
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < wO; ++x) {
            const int xa = wA < wB ? x - dx : x, xb = wB < wA ? x - dx : x;
            const bool hasA = xa >= 0 && xa < wA && ya >= 0 && ya < hA;
            const bool hasB = xb >= 0 && xb < wB && yb >= 0 && yb < hB;
            // When one picture is wider and the other higher, the corners belong to neither and
            // keep the opaque black of the fill.
            if (!hasA && !hasB) continue;
            const QRgb pa = hasA ? A.pixel(xa, ya) : 0u, pb = hasB ? B.pixel(xb, yb) : 0u;
            auto ch = [&](int shift) {
                // A picture that does not reach this pixel counts as black, so the other one is
                // dimmed by its own weight there: 200 at weight 0.25 becomes 50.
                const unsigned ca = hasA ? (pa >> shift) & 255u : 0u, cb = hasB ? (pb >> shift) & 255u : 0u;
                return static_cast<QRgb>(mix[ca * 256 + cb]) << shift;
            };
            row[x] = 0xFF000000u | ch(16) | ch(8) | ch(0);
        }
    }
    PictureSaveAny(out, outputFile);
}

} // namespace tme
