#pragma once
// Drawing tiles of the items over the cells: the drawn extent of a pattern
// cut per axis into tiles of at most 1800 pixels, the test whether a
// rectangle meets a view, and the fitting of a stretched picture into a tile
// (a box reaching over the tile's edge is drawn in part, at the same scale).
#include <array>
#include <cstdint>
#include <vector>

namespace tme {

// The tile plans of the last TilesPlan, per axis; rows 0..n, fields:
//   row 0: [0] the whole extent in screen pixels;
//   row i >= 1: [0] the tile's size in twips, [1] the middle of the whole
//   extent measured from the tile's start (twips), [2] the tile's start in
//   pixels from the start of the extent.
inline std::vector<std::array<float, 3>> TilesX{std::array<float, 3>{}};
inline std::vector<std::array<float, 3>> TilesY{std::array<float, 3>{}};

// Plans the tiles of a pattern of width x height cells at cellW x cellH
// twips per cell into TilesX and TilesY.
void TilesPlan(int16_t width, int16_t height, float cellW, float cellH);

// -1 when the rectangle (x, y, w, h) overlaps the view (0, 0, viewW, viewH),
// right and bottom edges excluded (all rounded to whole numbers first); else
// 0. An empty rectangle overlaps nothing.
int16_t RectVisible(float x, float y, float w, float h, float viewW, float viewH);

// Fits a box (x, y, width, height in twips from the tile's top-left corner)
// into the tile of tileW x tileH twips for a source picture of srcW x srcH
// pixels: blitRect gets the source rectangle (x, y, width, height in source
// pixels) at 0..3 and the destination rectangle in tile pixels at 4..7.
// False, with blitRect unchanged, when the box does not meet the tile: then
// nothing is to be copied.
bool BlitRectFit(const std::array<float, 4>& box, float tileW, float tileH, int32_t srcW, int32_t srcH,
                 std::array<int32_t, 8>& blitRect);

} // namespace tme
