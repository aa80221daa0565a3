#pragma once
// Despeckle: removes single cells and pairs of cells of the live pattern's
// cell grid whose content occurs nowhere in the ring of cells around them,
// giving each the content most of its eight neighbours have. It works on
// CellGrid in place, in one pass (x the outer loop), and every test reads
// the grid as changed so far.
#include <array>
#include <cstdint>

namespace tme {

// Mode bits: 1 single cells, 2 pairs (horizontal, vertical and the two
// diagonals); other bits are ignored.
void Despeckle(uint8_t mode);

// The ring offsets of the five speck shapes (1 single, 2 horizontal pair,
// 3 vertical pair, 4 falling diagonal, 5 rising diagonal), rebuilt by
// SpeckShapesInit at the start of every Despeckle.
inline std::array<int16_t, 6> SpeckRingCount{};
inline std::array<std::array<std::array<int16_t, 2>, 15>, 6> SpeckRing{};
void SpeckShapesInit();

// True when no ring cell of the shape anchored at (x, y) holds the grid
// value of (x, y).
bool SpeckIsIsolated(int16_t shape, int16_t x, int16_t y);
// Gives (x, y) the most frequent value of its eight neighbours (the first
// met, NW N NE W E SW S SE, among equal counts).
void SpeckCellReplace(int16_t x, int16_t y);
// The grid value at (x, y) clamped into the pattern.
int16_t CellAtClamped(int16_t x, int16_t y);

} // namespace tme
