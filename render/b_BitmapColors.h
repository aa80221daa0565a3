#pragma once
// Whole-picture colour operations on picture boxes: the conversion of a
// colour into a pixel value, a test for a colour, black-and-white masks by a
// key colour, copies of a box's size and image, exact and tolerant colour
// replacement, and cropping to the pixels that differ from a background.
// Each operation that touches pixels reads the image once into a pixel array
// (b_Bitmaps.h), works on it and writes it back once.
#include <cstdint>

#include "platform/Color.h"

namespace tme {

class DrawSurface;

// The zero-based, inclusive pixel bounds of the content found by the last
// PictureCropToContent; -1 where nothing differs from the background.
struct ContentRectValue {
    int32_t Left = -1;
    int32_t Top = -1;
    int32_t Right = -1;
    int32_t Bottom = -1;
};
inline ContentRectValue ContentRect;

// The pixel value of a colour: red and blue bytes exchanged, high byte 0
// (red x 65536 + green x 256 + blue).
constexpr uint32_t ColorToPixel(Color c) {
    return (static_cast<uint32_t>(c.Red()) << 16) | (static_cast<uint32_t>(c.Green()) << 8) | c.Blue();
}
// The colour of a pixel value (its high byte ignored).
constexpr Color PixelToColor(uint32_t pixel) {
    return RGB(static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
               static_cast<uint8_t>(pixel));
}

// True when some pixel of the box equals the colour.
bool PictureHasColor(const DrawSurface& box, Color c);

// The target takes the source's size and its pixels changed by mode; the key
// is compared with the pixel values as they are (black and magenta read the
// same both ways):
//   mode  pixel = key        other pixel
//   1     white              black
//   2     black              unchanged
//   3     black              white
//   4     unchanged          black
//   5     white becomes black, black becomes the key, others unchanged
// Any other mode gives a plain copy. The source is not changed (the target
// may be the source itself).
void PictureMaskByColor(const DrawSurface& source, DrawSurface& target, uint32_t key, int16_t mode);

// The target gets the source's width and height; keep: its picture becomes
// the source's image, otherwise it has no picture.
void PictureCopy(const DrawSurface& source, DrawSurface& target, bool keep);

// Pixels equal to the old colour take the new one.
void PictureReplaceColor(DrawSurface& box, Color oldColor, Color newColor);

// Pixels whose red, green and blue each lie within the tolerance of the
// colour's take the new colour.
void PictureReplaceColorNear(DrawSurface& box, Color c, Color newColor, int16_t tolerance);

// Fills ContentRect with the bounds of the pixels that differ from the
// background; unless measureOnly, crops the box to them. A picture that is
// all background stays as it was (Left becomes 0 when cropping was asked).
void PictureCropToContent(DrawSurface& box, Color background, bool measureOnly);

} // namespace tme
