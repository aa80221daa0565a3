#pragma once
// The frame shape of a pattern window: a decorative frame (picture frame,
// hoop, mount) painted on the window around the view, cut from a small
// picture into four corners and four edge strips; corners are copied once,
// strips tiled along the sides. A side is painted only while the pattern's
// edge on that side is in view. Frame-shape files are read as untrusted
// input.
namespace tme {

class c_Object;
class PictureBox;

// Paints the window's frame shape (WindowSlot::FrameShape) on the form that
// holds view, for the window's own document on screen only. Sets
// c_Object::FrameCorner to the border in twips and WindowSlot::FrameNoShadow
// from the "NOSHADOW" option; a missing shape file empties the window's
// FrameShape.
void DrawFrameShape(c_Object& object, PictureBox& view);

} // namespace tme
