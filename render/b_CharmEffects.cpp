// The picture effects of the charm drawing, in the forms the drawing calls
// them.
#include <algorithm>
#include <cstring>

#include "platform/PictureBox.h"
#include "render/b_Bitmaps.h"
#include "render/b_CellStitches.h"
#include "render/b_CharmDraw.h"
#include "render/b_PictureEffects.h"

namespace tme {

void CharmBevelFrame(DrawSurface& mask, DrawSurface& colors, int16_t shape, Color colour, int16_t width, float x,
                     float y, float third, float fourth) {
    PictureBevelFrame(mask, colors, shape, colour, width, x, y, third, fourth);
}

void CharmToGreyscale(DrawSurface& source, DrawSurface& destination, int16_t mode) {
    PictureToGreyscale(source, destination, mode);
}

void CharmGradientApply(DrawSurface& picture, Color c0, Color c1, Color c2, Color c3, int16_t w, int16_t h) {
    PictureGradientApply(picture, c0, c1, c2, c3, w, h);
}

void CharmBlend(DrawSurface& picture, DrawSurface& overlay, int16_t mode, DrawSurface& destination) {
    DrawSurface* out = &destination;
    PictureBlend(picture, overlay, mode, out);
}

void CharmBlendArea(DrawSurface& mask, DrawSurface& colors, DrawSurface& texture, int16_t mode, int16_t x, int16_t y,
                    int16_t w, int16_t h, int16_t offsetX, int16_t offsetY) {
    PictureBlendArea(mask, colors, texture, mode, x, y, w, h, offsetX, offsetY);
}

void CharmEdgeCodes(DrawSurface& mask, DrawSurface& colors) {
    // The pass needs a window of 3 x 3 pixels.
    if (mask.PixelWidth() < 3 || mask.PixelHeight() < 3) return;
    PictureEdgeCodes(mask, colors);
}

void CharmColorDistancePass(DrawSurface& mask, DrawSurface& colors, std::vector<uint8_t>& covered, int16_t mode) {
    const int w = colors.PixelWidth(), h = colors.PixelHeight();
    covered.clear();
    if (w < 1 || h < 1) return;
    if (mode == 2 && CharmCoveredDirect) {
        // The pass that only records the covered pixels: the low byte of
        // each of the mask's pixels under the picture, read from the mask's
        // rows as the pass reads them (pixels the mask's image lacks read
        // as 0). Sizes the pass refuses go the pass's way.
        const int16_t wm = PicturePixelWidth(mask), hm = PicturePixelHeight(mask);
        const int16_t W = PicturePixelWidth(colors), H = PicturePixelHeight(colors);
        const QImage& m = mask.Image();
        const bool colour = m.format() == QImage::Format_RGB32 || m.format() == QImage::Format_ARGB32 ||
                            m.format() == QImage::Format_ARGB32_Premultiplied;
        if (W >= 1 && H >= 1 && wm >= W && hm >= H && W <= w && H <= h && (m.isNull() || colour)) {
            covered.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
            const int n = m.isNull() ? 0 : std::min<int>(W, m.width());
            for (int y = 0; y < H && !m.isNull() && y < m.height(); ++y) {
                const uint32_t* row = reinterpret_cast<const uint32_t*>(m.constScanLine(y));
                uint8_t* out = covered.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
                for (int x = 0; x < n; ++x) out[x] = static_cast<uint8_t>(row[x] & 255u);
            }
            return;
        }
    }
    Array2D<uint8_t> grid;
    grid.Redim(w, h, false);
    PictureColorDistancePass(mask, colors, grid, mode, 0, 0);
    covered.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            covered[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = grid(x, y);
}

void CharmPixelMaskRecord(PixelMaskGrid& pixelMask, const std::vector<uint8_t>& covered, int32_t w, int32_t h,
                          int32_t startX, int32_t startY) {
    pixelMask.KeptFrom = 0;
    if (pixelMask.W < 0 || w < 1 || h < 1 || covered.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return;
    // The columns of the tile that fall in the grid (0 .. W), row by row.
    const int64_t x0 = std::max<int64_t>(0, -static_cast<int64_t>(startX));
    const int64_t x1 = std::min<int64_t>(w, static_cast<int64_t>(pixelMask.W) + 1 - startX);
    if (x0 >= x1) return;
    if (startX == 0 && startY == 0 && w == pixelMask.W + 1 && h <= pixelMask.H + 1) {
        // The tile's rows are the grid's first rows whole: one copy.
        std::memcpy(pixelMask.Bytes.data(), covered.data(), static_cast<size_t>(w) * static_cast<size_t>(h));
        return;
    }
    for (int32_t y = 0; y < h; ++y) {
        const int64_t py = static_cast<int64_t>(startY) + y;
        if (py < 0 || py > pixelMask.H) continue;
        const uint8_t* from = covered.data() + static_cast<size_t>(y) * static_cast<size_t>(w) + x0;
        std::memcpy(&pixelMask.At(static_cast<int32_t>(startX + x0), static_cast<int32_t>(py)), from,
                    static_cast<size_t>(x1 - x0));
    }
}

void CharmColorDistancePass(DrawSurface& mask, DrawSurface& colors, PixelMaskGrid& pixelMask, int16_t mode,
                            int32_t startX, int32_t startY) {
    // The covered pixels of the tile are worked out in a grid of the tile,
    // then recorded into the object's mask at the tile's start.
    std::vector<uint8_t> covered;
    CharmColorDistancePass(mask, colors, covered, mode);
    if ((mode & 2) == 0) return;
    CharmPixelMaskRecord(pixelMask, covered, colors.PixelWidth(), colors.PixelHeight(), startX, startY);
}

void CharmBlendMasked(DrawSurface& view, DrawSurface& mask, DrawSurface& colors, int16_t x0, int16_t y0, int16_t mode) {
    PictureBlendMasked(view, mask, colors, x0, y0, mode);
}

void CharmShadeEdges(DrawSurface& view, DrawSurface& mask, DrawSurface& colors, int16_t x0, int16_t y0, int32_t w,
                     int32_t h, int32_t startX, int32_t startY, int16_t softness) {
    PictureShadeEdges(view, mask, colors, x0, y0, w, h, startX, startY, softness);
}

void CharmScaleLuma(DrawSurface& target, const DrawSurface& shade, int16_t level) {
    PictureScaleLuma(target, shade, level);
}

} // namespace tme
