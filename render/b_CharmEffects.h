/*
 * Holds the charm drawing's effects as a struct of std::function slots with one shared instance,
 * so that the code behind each can be set at run time. A slot starts empty and is filled by
 * assigning a callable to it. Calling an empty std::function throws std::bad_function_call, so a
 * slot has to be tested before it is called. DrawSurface and PixelMaskGrid are only declared,
 * which is enough because the signatures take them by reference.
 */
#pragma once
// The picture effects that the charm drawing calls and the picture-effects
// module does not offer yet: links, each skipped while unset (the charm is
// then drawn without that effect).
#include <cstdint>
#include <functional>

#include "platform/Color.h"

namespace tme {

class DrawSurface;
struct PixelMaskGrid;

struct CharmEffectLinks {
    std::function<void(DrawSurface& mask, DrawSurface& colors, int16_t shape, Color colour, int16_t width, float x,
                       float y, float third, float fourth)>
        PictureBevelFrame;
    std::function<void(DrawSurface& source, DrawSurface& destination, int16_t mode)> PictureToGreyscale;
    std::function<void(DrawSurface& picture, Color c0, Color c1, Color c2, Color c3, int16_t w, int16_t h)>
        PictureGradientApply;
    std::function<void(DrawSurface& picture, DrawSurface& overlay, int16_t mode, DrawSurface& destination)>
        PictureBlend;
    std::function<void(DrawSurface& mask, DrawSurface& colors, DrawSurface& texture, int16_t mode, int16_t x,
                       int16_t y, int16_t w, int16_t h, int16_t offsetX, int16_t offsetY)>
        PictureBlendArea;
    std::function<void(DrawSurface& mask, DrawSurface& colors)> PictureEdgeCodes;
    std::function<void(DrawSurface& mask, DrawSurface& colors, PixelMaskGrid& pixelMask, int16_t mode, int32_t startX,
                       int32_t startY)>
        PictureColorDistancePass;
    std::function<void(DrawSurface& view, DrawSurface& mask, DrawSurface& colors, int16_t x0, int16_t y0, int16_t mode)>
        PictureBlendMasked;
    std::function<void(DrawSurface& view, DrawSurface& mask, DrawSurface& colors, int16_t x0, int16_t y0, int16_t w,
                       int16_t h, int32_t startX, int32_t startY, int16_t softness)>
        PictureShadeEdges;
};
// An inline variable is one object for the whole program: a slot set in one source file is seen in
// the others.
inline CharmEffectLinks CharmEffects;

} // namespace tme
