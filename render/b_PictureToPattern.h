#pragma once
// Picture to pattern: a picture file (or the clipboard's picture) becomes
// the live pattern, one cross-stitch cell a pixel. The picture is scaled
// down to a largest side, adjusted (rotation, mirror, brightness and
// contrast, tint, level cut, shape cut, colour reduction) and each pixel's
// colour is mapped straight onto a grid of n x n x n RGB colours: one pen per
// grid colour that occurs (in reading order), cell record k standing for
// pen k.
#include <cstdint>
#include <string>
#include <vector>

#include "pattern/b_PatternDefinition.h"

namespace tme {

class DrawSurface;

// The RGB colour grid: entry i = 1 + ir + ig n + ib n^2 (red fastest) of
// levels round(k 255 / (n - 1)); RgbPenMap[i] the live pattern's pen of the
// entry (0 none yet).
inline std::vector<PalEnt> RgbPalette{PalEnt{}};
inline std::vector<int16_t> RgbPenMap{0};
inline int16_t RgbPaletteBuilt = 0;
// The levels of the grid last built.
inline int16_t RgbPaletteLevels = 0;

// Builds the grid of r x g x b levels (kept while RgbPaletteBuilt is set and
// the levels are the same; the pen map is always cleared). A level count
// below 2 or a grid of 32768 entries or more is ErrOverflow.
void RgbPaletteBuild(int16_t levelsRed, int16_t levelsGreen, int16_t levelsBlue);

// The grid entry of a pixel for n levels.
int32_t RgbGridIndex(int r, int g, int b, int n);

// The largest picture a conversion loads, in pixels.
constexpr int64_t kPictureToPatternMaxPixels = 100'000'000;

// Why the last conversion failed (empty after success).
inline std::string PictureToPatternFailure;

// The conversion (see the header comment). path: the picture file; a name
// ending in ".clipboard" takes the clipboard's picture. load 0 works from
// the picture already in source; otherwise it is loaded (-1: the floating
// message takes the cursor). True when the conversion ran to its end.
bool PictureToPattern(const std::string& path, int16_t levels, DrawSurface& source, DrawSurface& work,
                      int16_t maxSize, int16_t rotate, int16_t mirror, int16_t tint, int16_t contrast,
                      int16_t brightness, int16_t shape, int16_t load, int16_t colours, int16_t quantizer,
                      int16_t despeckle, int16_t levelsCut);

} // namespace tme
