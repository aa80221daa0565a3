#pragma once
// The grid commands of a pattern view: laying out and repainting the view
// after its zoom, fabric counts, size or bound controls changed, and
// repainting the grid picture alone.
#include <cstdint>

class QWidget;

namespace tme {

class c_Object;
class PictureBox;

// flags bit 1 first binds the controls (view, floating object box, scroll
// bars, the display and underlay boxes) as the object's canvas group; then
// works out the cell size (from Render.CellSize while a picture is rendered,
// else from Zoom and the fabric counts, snapped to whole pixels) into
// ZoomX[0], ZoomY[0], RulerScale and BackStitchWidth, refits placed charms
// to the fabric counts (one undo entry 20 before the first change), redraws
// (viewFlags 1 on screen, 0 while rendering, plus flags bit 4) and on screen
// repaints the floating objects and places the selection lines; while
// rendering the view box is left hidden.
void DrawGrid(c_Object& object, PictureBox* view, PictureBox* objectBox, QWidget* scrollH, QWidget* scrollV,
              PictureBox* display, PictureBox* underlay, uint8_t flags);

// Draws the grid picture on the view box and keeps it as the box's picture.
void ForceGrid(c_Object& object);

} // namespace tme
