#pragma once
// Floating objects drawn: one object in its own box over the view (the view
// under it copied in, its stitches and over-items drawn, then brightened,
// framed and, when selected, given handles), the bright pass through the
// object's pixel mask, an object's thumbnail picture, the hover highlight of
// a placed object and the mark of a hovered line record.
#include <cstdint>

#include "platform/Color.h"

namespace tme {

class c_Object;
class DrawSurface;

// Draws the floating object of object-table record objectIndex into the
// document's object box. drawMode goes to its base layer (plus 2: its own
// box). itemsOnly: only its stitches and over-items (the thumbnail). Nothing
// for index 0 or a free record.
void DrawObject(c_Object& doc, int16_t objectIndex, int16_t drawMode, bool itemsOnly);

// The bright pass of a floating object: parts bits 1 the picture, 2 the
// window's sparkle background, 4 the document's mask of this object rebuilt
// first; brighten (or restore) the pixels the mask marks in the rectangle
// x1..x2, y1..y2 (pixels); extra: kept with the brightening for the
// restore. Through the PictureBrighten effect (skipped while it is unset).
void DrawObjectBright(c_Object& floating, int16_t parts, DrawSurface& picture, bool brighten, int16_t x1,
                      int16_t y1, int16_t x2, int16_t y2, int16_t extra);

// Draws the object of record objectIndex into MskTmp 1, cropped to its
// content on backColor: size > 0 the larger side size twips; else a
// resolution lowered from 300 in steps of 0.5 until the picture fits 1200
// pixels (halved first for a negative size). Returns that resolution (0 when
// size was given).
float DrawObjectThumbnail(c_Object& doc, int16_t objectIndex, float size, Color backColor);

// The placement under the pointer (0 none): brightens it and restores the
// one before when the settings ask, and marks its cell rectangle with the
// window's marker shapes 4 and 5.
void DrawObjectNear(c_Object& doc, int16_t placement);

// Marks line record lineIndex (0 none) with the window's marker shapes 4 and
// 5 and keeps it in HotLine.
void ClassSetHotLine(c_Object& doc, int16_t lineIndex);

} // namespace tme
