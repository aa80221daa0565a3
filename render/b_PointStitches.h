#pragma once
// French knots and beads on a view: one knot as a cluster of three small
// discs (one disc when the cell is small) with an optional shaded highlight
// and three strokes, one bead as a disc with an optional outline and a
// highlight disc; both write the pen's symbol or number over the stitch
// when symbols are shown (and always in the black-symbols style).
//
// Centres are in cells (a half-cell point has a fraction of 0 or 0.5) and
// become twips of the canvas by the cell size.
#include <cstdint>

#include "pattern/b_PatternDefinition.h"

namespace tme {

class DrawSurface;

// Draws a French knot of the pen at (x, y): body colour the pen's colour of
// colorSet (-1..4), shaded by the 3-D look of the settings.
void KnotDraw(DrawSurface& canvas, int16_t showSymbols, float x, float y, float cellW, float cellH, const PalEnt& pen,
              int16_t colorSet, int16_t penNumber);

// Draws a bead of the pen at (x, y): body colour the pen's stored colour
// whatever the view shows, radius at least 15 twips.
void BeadDraw(DrawSurface& canvas, int16_t showSymbols, float x, float y, float cellW, float cellH, const PalEnt& pen,
              int16_t penNumber);

} // namespace tme
