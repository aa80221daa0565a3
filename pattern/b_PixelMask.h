#pragma once
// The pixel mask of an object's drawing, kept by the pattern object and the
// object table and filled by the drawing of the view.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tme {

// One byte per pixel of an object's drawing (0 = the object catches the mouse
// there), bounds (0..W, 0..H), x running fastest; W = -1: no grid.
struct PixelMaskGrid {
    int32_t W = -1;
    int32_t H = -1;
    std::vector<uint8_t> Bytes;
    // The kept charm tile whose covered pixels are every byte, recorded with
    // the tile's start at (KeptX, KeptY) (0: none known): a drawing that
    // would record the same tile there over the whole grid finds them there
    // already. Whatever else writes the bytes sets it to 0 (Reset and the
    // writing At do).
    uint64_t KeptFrom = 0;
    int32_t KeptX = 0;
    int32_t KeptY = 0;
    void Reset(int32_t w, int32_t h) {
        W = w;
        H = h;
        Bytes.assign(static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1), 0);
        KeptFrom = 0;
    }
    bool InBounds(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x <= W && y <= H; }
    // The byte at (x, y), which must lie in the grid.
    uint8_t& At(int32_t x, int32_t y) {
        KeptFrom = 0;
        return Bytes[static_cast<size_t>(y) * static_cast<size_t>(W + 1) + static_cast<size_t>(x)];
    }
    uint8_t At(int32_t x, int32_t y) const {
        return Bytes[static_cast<size_t>(y) * static_cast<size_t>(W + 1) + static_cast<size_t>(x)];
    }
};

} // namespace tme
