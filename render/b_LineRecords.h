#pragma once
// The object's line records drawn over the cell layer: cut regions (kind 1,
// filled with CutFillColour and shaded along their top and left edges),
// hidden regions (2 a rectangle, 3 an ellipse: a faint outline, the inside
// covered with the background) and drawn shapes (4 a rectangle with its size
// label, 5 an ellipse, 6 a diamond, in FabricContrast). Cut-out windows
// (kinds 50 and 51) are drawn by the redraw (b_Cutouts.h).
#include <cstdint>

namespace tme {

class c_Object;
class DrawSurface;

// Draws the object's line records of kinds 1 to 6 on target at cellW x cellH
// twips per cell, in up to four passes (outlines and shapes when the grid
// style draws lines, hidden insides unless there is no grid, cut regions
// always, their shading when the fabric background is shown).
void LineRecordsDraw(c_Object& object, DrawSurface& target, float cellW, float cellH);

} // namespace tme
