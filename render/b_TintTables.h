#pragma once
// Colouring grey or finished pictures with pen colours:
//  - ThreadPictureBuild mixes every pixel of a box's image with one colour by
//    a level 0..10 (10 the colour alone, 0 the image unchanged);
//  - TintTablesBuild / PictureApplyTint / TintTablesClear recolour a
//    256-level grey stitch picture per pen by replacing its colour table with
//    the pen's 256 shades (computed in Y/Cb/Cr);
//  - PictureColorizeGrey turns an 8-bit grey picture into a ramp from a low
//    colour (or black) to a high colour.
// The tables are module state shared by every view (one thread only).
#include <array>
#include <cstdint>
#include <vector>

#include "pattern/b_PatternDefinition.h"
#include "platform/Color.h"
#include "platform/Gdi.h"

namespace tme {

class DrawSurface;

// The mix ramp of ThreadPictureBuild: (grey value 0..255, channel 0 red,
// 1 green, 2 blue), with the colour and level it was built for.
inline std::array<std::array<uint8_t, 3>, 256> ThreadRamp{};
inline bool ThreadRampBuilt = false;
inline Color ThreadRampColor{0};
inline uint8_t ThreadRampLevel = 0;

// The colour table of the grey stitch picture (0..255; entry 256 black).
inline std::vector<RGBQUAD> GreyPalette(1);
// Pen p (1..n) owns entries (p - 1) x 256 .. (p - 1) x 256 + 255: the shade
// of grey level i; entry n x 256 is never written.
inline std::vector<RGBQUAD> PenTints(1);

// Mixes the box's image with the colour at the level (0..10) and makes it the
// box's picture. A level above 10 is ErrOverflow; a box less than one pixel
// ErrSubscript.
void ThreadPictureBuild(DrawSurface& box, Color c, uint8_t level);

// Builds GreyPalette from the colour table of the box's picture and PenTints
// for pens 1..pens.size() - 1 from colour colorIndex (-1..4, else
// ErrSubscript) of each pen.
void TintTablesBuild(const DrawSurface& box, const std::vector<PalEnt>& pens, int16_t colorIndex);

// The target's picture becomes the source's picture recoloured with pen p's
// table. Needs TintTablesBuild since the last TintTablesClear; ends quietly
// at the first error (the target then keeps what it had reached).
void PictureApplyTint(const DrawSurface& source, DrawSurface& target, int16_t pen);

// Empties GreyPalette and PenTints (one zero entry each).
void TintTablesClear();

// Recolours the box's 8-bit grey picture: grey i becomes the mix of low and
// high with weight i of 255 (ColorMixYCbCr); low -1 stands for black. The
// result becomes the target's picture, or the box's own without a target.
void PictureColorizeGrey(DrawSurface& box, Color high, DrawSurface* target, int32_t low);

} // namespace tme
