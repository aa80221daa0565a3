// Drawing tiles, the visibility test and the blit rectangle fitting.
#include "render/b_Tiles.h"

#include <algorithm>
#include <cmath>

#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

constexpr float kTileMaxPixels = 1800.0f;
// More tiles than this along one axis is an extent no view draws.
constexpr double kTileMaxCount = 32767.0;

// Row 0 holds the full extent in pixels. Each further row is one tile: its size in twips, the
// offset of the extent's centre from the tile's start in twips, and its start in pixels.
void TilesPlanAxis(std::vector<std::array<float, 3>>& table, int16_t size, float cell, float tpp) {
    const float whole = static_cast<float>(size) * cell;
    const float E = FiniteOrOverflow(whole / tpp);
    // An extent that fits one tile gets a single tile row; its start stays 0 from the zero fill.
    if (E <= kTileMaxPixels) {
        table.assign(2, std::array<float, 3>{});
        table[0][0] = E;
        table[1][0] = whole;
        table[1][1] = table[1][0] / 2.0f;
        return;
    }
    const double count = std::ceil(static_cast<double>(E) / kTileMaxPixels);
    // Checked before the cast and the allocation, so an absurd extent raises an overflow error
    // instead of asking for a huge table.
    if (count > kTileMaxCount) RaiseError(ErrOverflow, "the drawn extent is too large to tile");
    const size_t n = static_cast<size_t>(count);
    table.assign(n + 1, std::array<float, 3>{});
    table[0][0] = E;
    float R = E;
    float start = 0.0f;   // pixels of the tiles before tile i
    // At most n tiles, so that a remainder that float steps cannot bring to
    // 0 still ends the walk.
    for (size_t i = 1; i <= n && R != 0.0f; ++i) {
        // An extent of 4000 pixels at 15 twips per pixel gives tiles of 1800, 1800 and 400 pixels.
        // Their rows are {27000, 30000, 0}, {27000, 3000, 1800} and {6000, -24000, 3600}.
        const float chunk = std::min(R, kTileMaxPixels);
        table[i][0] = chunk * tpp;
        if (i == 1) {
            table[1][1] = whole / 2.0f;
            table[1][2] = 0.0f;
        } else {
            // The centre offset shrinks by the size of the tile before and turns negative once a
            // tile starts beyond the centre.
            table[i][1] = table[i - 1][1] - table[i - 1][0];
            start += table[i - 1][0] / tpp;
            table[i][2] = start;
        }
        R -= chunk;
    }
}

} // namespace

void TilesPlan(int16_t width, int16_t height, float cellW, float cellH) {
    TilesPlanAxis(TilesX, width, cellW, TwipsPerPixelX);
    TilesPlanAxis(TilesY, height, cellH, TwipsPerPixelY);
}

// The edges are rounded first and compared strictly, so a rectangle that merely touches the view
// does not count: x = -10 with w = 10 ends at 0 and gives 0. An empty rectangle is not visible
// either. The result is -1 for true.
int16_t RectVisible(float x, float y, float w, float h, float viewW, float viewH) {
    const double l = RoundHalfEven(x), t = RoundHalfEven(y);
    const double r = RoundHalfEven(static_cast<double>(x) + w), b = RoundHalfEven(static_cast<double>(y) + h);
    const double vw = RoundHalfEven(viewW), vh = RoundHalfEven(viewH);
    const bool meets = std::max(l, 0.0) < std::min(r, vw) && std::max(t, 0.0) < std::min(b, vh);
    return meets ? -1 : 0;
}

// Clips the box to the tile and finds the matching part of the source. Entries 0 to 3 of blitRect
// are the source left, top, width and height, entries 4 to 7 the same for the destination. When
// the result is false, blitRect is left untouched.
bool BlitRectFit(const std::array<float, 4>& box, float tileW, float tileH, int32_t srcW, int32_t srcH,
                 std::array<int32_t, 8>& blitRect) {
    const auto floorPx = [](float v, float tpp) {
        // Halves round upwards on both sides of zero (1.5 gives 2, -1.5 gives -1), so a box moved
        // by whole pixels keeps its rounding.
        return CheckedRound<int32_t>(std::floor(static_cast<double>(v) / tpp + 0.5));
    };
    const int32_t bx = floorPx(box[0], TwipsPerPixelX), by = floorPx(box[1], TwipsPerPixelY);
    const int32_t bw = floorPx(box[2], TwipsPerPixelX), bh = floorPx(box[3], TwipsPerPixelY);
    // A box of no pixels has no scale to copy at.
    if (bw <= 0 || bh <= 0) return false;
    // Inclusive rectangles: left, top, right, bottom.
    const int64_t boxR = static_cast<int64_t>(bx) + bw - 1, boxB = static_cast<int64_t>(by) + bh - 1;
    // The 1 is taken off because these are last pixels, not sizes; the widths below add it back.
    const int64_t tileR = CheckedRound<int32_t>(static_cast<double>(tileW) / TwipsPerPixelX - 1.0);
    const int64_t tileB = CheckedRound<int32_t>(static_cast<double>(tileH) / TwipsPerPixelY - 1.0);
    const int64_t l = std::max<int64_t>(bx, 0), t = std::max<int64_t>(by, 0);
    const int64_t r = std::min(boxR, tileR), b = std::min(boxB, tileB);
    if (l > r || t > b) return false;   // the box misses the tile
    const int32_t dw = Narrow32(r - l + 1), dh = Narrow32(b - t + 1);
    // Multiplying before dividing keeps the fraction until the final rounding, and the checked
    // product raises an error on overflow. A box at -10, 40 pixels wide, with a source width of 80
    // loses 10 pixels on the left: the source starts at 10 x 80 / 40 = 20 and the remaining 30
    // pixels take 30 x 80 / 40 = 60.
    const int32_t sx = CheckedMul<int32_t>(Narrow32(l - bx), srcW);
    const int32_t sy = CheckedMul<int32_t>(Narrow32(t - by), srcH);
    const int32_t sw = CheckedMul<int32_t>(dw, srcW);
    const int32_t sh = CheckedMul<int32_t>(dh, srcH);
    blitRect[0] = CLng(static_cast<double>(sx) / bw);
    blitRect[1] = CLng(static_cast<double>(sy) / bh);
    blitRect[2] = CLng(static_cast<double>(sw) / bw);
    blitRect[3] = CLng(static_cast<double>(sh) / bh);
    blitRect[4] = static_cast<int32_t>(l);
    blitRect[5] = static_cast<int32_t>(t);
    blitRect[6] = dw;
    blitRect[7] = dh;
    return true;
}

} // namespace tme
