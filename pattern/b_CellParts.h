#pragma once
// Cell stitch parts: the stitch shape that best covers a cell (the main code)
// and the stitches left over (the parts), in the stitch codes that the
// writers of other programs' formats receive a cell in:
//   0 empty; 1 full cross (pen of the top-left quarter); 2..5 three-quarter
//   stitches centred on the top-left, top-right, bottom-left, bottom-right
//   corner; 6 half stitch top-left to bottom-right; 7 half stitch top-right
//   to bottom-left; 8..11 quarter stitches top-left, top-right, bottom-left,
//   bottom-right; 12 no single main stitch (the parts cover the cell);
//   13..16 petite stitches in the same quarter order; 17 full cross (pen of
//   the top-right quarter).
// Options (bits may be combined): 1 the target has no quarter stitches,
// 2 ignore the cell's petite marks, 4 the target has no half stitches,
// 8 recognise no three-quarter or half shapes.
#include <cstdint>

#include "pattern/b_PatternDefinition.h"

namespace tme {

// Filled by every CellStitchParts: [-1] one more than the number of parts
// (0 for an empty cell), [0] the quarter mask (bit 0 top-left .. bit 3
// bottom-right, set where the pen is above 0), [1..] the part codes.
inline IndexedArray<int16_t, -1, 4> CellParts;

// The main code of the cell; fills CellParts.
int16_t CellStitchParts(const CellRecord& cell, int16_t options);
// The quarter mask of the cell, also stored in CellParts[0].
int16_t CellQuarterMask(const CellRecord& cell);
// A code adapted to the options: quarters 8..11 become three-quarters 2..5
// with option 1 (unless 8); half stitches 6, 7 become full crosses 1, 17
// with option 4.
int16_t StitchCodeAdapt(int16_t code, int16_t options);

} // namespace tme
