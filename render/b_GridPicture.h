#pragma once
// The grid picture of a view, drawn after the cells: the window's outline
// region first, then the grid of the grid style (lines every 1, 5 or 10
// cells, or the fabric texture recoloured from a template bitmap), the glyph
// boxes of a stitched-font design, or the grid and frame of an embroidery
// design; and the centre mark of the pattern.
#include <cstdint>

namespace tme {

class c_Object;
class DrawSurface;

// Draws the grid picture of the object's view on picture (the view, or a
// picture rendered from it, at its final size) at cellW x cellH twips per
// cell, in GridColor. Recoloured texture copies are kept in FolderTemp, one
// per template, back colour and contrast.
void DrawGridPicture(c_Object& object, DrawSurface& picture, float cellW, float cellH);

// Marks the centre of the pattern with a thick plus in the colour that
// contrasts with the surface's back colour, outlined in the opposite colour;
// on screen and on chart pages only, when the settings ask for it. Leaves
// the draw width at 1. (This is the redraw's last step, the frame lines.)
void DrawCenterMark(c_Object& object, DrawSurface& surface, float cellW, float cellH);

} // namespace tme
