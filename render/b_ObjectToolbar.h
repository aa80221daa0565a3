#pragma once
// The toolbar of a floating object: an L-shaped window hugging the object's
// top-left corner (a bar above it and a short strip to its left), shaped by
// a polygon region, sized and placed next to the object box. An editable
// charm has eight layouts, each unfolding a different drop-down part; other
// charms two; a plain object one.
#include <cstdint>

namespace tme {

class c_Object;
class PictureBox;

// Shapes, sizes and places toolbarPicture beside objectPicture (kept inside
// the workspace of the floating object's window) for the layout mode, and
// stores the mode in the floating object's ObjectTool. A negative mode
// toggles: the layout |mode|, or 0 when it is open already. A plain object
// always takes 0.
void DrawObjectToolbar(c_Object& floating, PictureBox& objectPicture, PictureBox& toolbarPicture, int16_t mode);

} // namespace tme
