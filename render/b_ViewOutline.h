#pragma once
// The view's outline and mat: a pattern shown cut to an outline shape (up to
// eight polygons of an ".osh" file in the shapes folder) and set in a mat
// on the window behind it; and the decorations the overlay pass closes a
// view with (the outline's edge and inner shading, the symmetry axes).
// Outline files are read as untrusted input.
#include <cstdint>

namespace tme {

class c_Object;
class DrawSurface;

// One step of the view's outline, for the window's own document (on screen,
// in full-view drawing or on chart pages):
//   0 the view's window region becomes its whole rectangle;
//   1 reads the outline file (a, b: twips per cell) into
//     c_Object::OutlinePolys and makes them the view's window region (unless
//     the window asks not to clip); a missing file empties the window's
//     MountShape;
//   2 lays the mat on the form behind the view (textured or flat);
//   3 draws the outline's edge on the view;
//   4 shades the view along the inside of the outline (a: twips per cell),
//     through the PictureScaleLuma effect (skipped while it is unset).
// The window region applies where view is a picture box; other modes do
// nothing.
void DrawViewOutline(c_Object& object, DrawSurface& view, int16_t mode, float a, float b);

// The last pass of the overlay, for the view's own object only (entry 0; a
// placed object, entry i, and a floating object, -1, get none): the
// outline's edge and shading when the window names an outline, then the
// window's symmetry axes over its own pattern on screen.
void DrawViewDecorations(c_Object& object, int32_t entry, DrawSurface& canvas, float cellW, float cellH);

} // namespace tme
