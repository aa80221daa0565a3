// The picture effects of the charm drawing. An effect the picture-effects
// module does not offer yet is reached through a link of CharmEffects and
// skipped (the element or tile is drawn without it) while the link is unset.
#include "render/b_CharmEffects.h"

#include "platform/PictureBox.h"
#include "render/b_CharmDraw.h"
#include "render/b_WorkPictures.h"

namespace tme {

void CharmBevelFrame(DrawSurface& mask, DrawSurface& colors, int16_t shape, Color colour, int16_t width, float x,
                     float y, float third, float fourth) {
    if (CharmEffects.PictureBevelFrame) CharmEffects.PictureBevelFrame(mask, colors, shape, colour, width, x, y, third, fourth);
}

void CharmToGreyscale(DrawSurface& source, DrawSurface& destination, int16_t mode) {
    if (CharmEffects.PictureToGreyscale) CharmEffects.PictureToGreyscale(source, destination, mode);
}

void CharmGradientApply(DrawSurface& picture, Color c0, Color c1, Color c2, Color c3, int16_t w, int16_t h) {
    if (CharmEffects.PictureGradientApply) CharmEffects.PictureGradientApply(picture, c0, c1, c2, c3, w, h);
}

void CharmBlend(DrawSurface& picture, DrawSurface& overlay, int16_t mode, DrawSurface& destination) {
    if (CharmEffects.PictureBlend) CharmEffects.PictureBlend(picture, overlay, mode, destination);
}

void CharmBlendArea(DrawSurface& mask, DrawSurface& colors, DrawSurface& texture, int16_t mode, int16_t x, int16_t y,
                    int16_t w, int16_t h, int16_t offsetX, int16_t offsetY) {
    if (CharmEffects.PictureBlendArea) CharmEffects.PictureBlendArea(mask, colors, texture, mode, x, y, w, h, offsetX, offsetY);
}

void CharmEdgeCodes(DrawSurface& mask, DrawSurface& colors) {
    if (CharmEffects.PictureEdgeCodes) CharmEffects.PictureEdgeCodes(mask, colors);
}

void CharmColorDistancePass(DrawSurface& mask, DrawSurface& colors, PixelMaskGrid& pixelMask, int16_t mode,
                            int32_t startX, int32_t startY) {
    if (CharmEffects.PictureColorDistancePass)
        CharmEffects.PictureColorDistancePass(mask, colors, pixelMask, mode, startX, startY);
}

void CharmBlendMasked(DrawSurface& view, DrawSurface& mask, DrawSurface& colors, int16_t x0, int16_t y0, int16_t mode) {
    if (CharmEffects.PictureBlendMasked) CharmEffects.PictureBlendMasked(view, mask, colors, x0, y0, mode);
}

void CharmShadeEdges(DrawSurface& view, DrawSurface& mask, DrawSurface& colors, int16_t x0, int16_t y0, int16_t w,
                     int16_t h, int32_t startX, int32_t startY, int16_t softness) {
    if (CharmEffects.PictureShadeEdges) CharmEffects.PictureShadeEdges(view, mask, colors, x0, y0, w, h, startX, startY, softness);
}

void CharmScaleLuma(DrawSurface& target, const DrawSurface& shade, int16_t level) {
    if (PictureEffects.PictureScaleLuma) PictureEffects.PictureScaleLuma(target, shade, level);
}

} // namespace tme
