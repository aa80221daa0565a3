#pragma once
// The key picture beside the whole-pattern view: one row per palette
// position, a swatch in the pen's colour (a square for a floss, a disc for
// other items) with the pen's symbol when shown, and a label of strand count,
// maker code, number and, on request, name; a blend gets a smaller line per
// further thread.
#include <cstdint>

namespace tme {

class c_Object;
class DrawSurface;
class PictureBox;

// Measures the labels, sizes the key picture and places it at the right
// edge of the window that holds it with its top at top, then draws every
// row. Sets c_Object::KeyWidth and c_Object::KeyPositions (row tops 1..n,
// element n + 1 the total height). showNames: the colour names are printed;
// bigText: 12-point labels instead of 10.
void DrawKey(c_Object& object, PictureBox& pic, int16_t showNames, float top, int16_t bigText);

// Toggles the XOR highlight band over the key row of palette position row
// (drawn twice it is gone). A row outside the key last drawn is an error.
void DrawKeyPos(c_Object& object, DrawSurface& pic, int16_t row);

} // namespace tme
