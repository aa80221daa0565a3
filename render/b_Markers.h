#pragma once
// Guide markers: straight guide lines across a pattern view at a row
// (kind 1, horizontal) or column position (kind 2, vertical), up to 64 per
// object (c_Object::Markers). Each shows as a coloured band over the view,
// broken around the grid lines it crosses (the window's MrkLin<k>), and as an
// arrow handle on the ruler of its axis (MrkTri<k>). Markers are shown, and
// points snapped to them, only while the rulers are shown.
#include <array>
#include <cstdint>

#include "platform/Color.h"

namespace tme {

class c_Object;

// Colours of the colour indexes 1..7 (0: the window's default, not a colour).
inline constexpr std::array<Color, 8> MarkerColorTable{Color(0),        Color(0xFF8000), Color(0x8000FF),
                                                       Color(0x408040), Color(0xFFFF),   Color(0x4080FF),
                                                       Color(0xFF80FF), Color(0)};
// Thicknesses of the size indexes 1..6, parts of the cell width (0: the
// window's default).
inline constexpr std::array<float, 7> MarkerThicknessTable{0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f};

// Changes or asks the markers (value in view twips for ops 1 and 2, in cells
// for 10 and 21):
//   -4 -1 when a marker of kind lies exactly at value, else 0
//   -3 / -2 the size / colour index of marker index
//   -1 the number of markers; 0 the lowest free slot (-1 none)
//   1 / 10 add a marker of kind at value (nothing when all 64 are used)
//   2 / 20 move marker index to value (20 without the tail)
//   21 set marker index's position to value exactly
//   3 delete marker index; 4 delete every marker of kind
//   5 / 6 set marker index's colour / size index to value
// Adds and moves from the view land on quarter cells while MarkerOptions bit
// 0 is set. The tail (ops 1 to 6, 10 and any other op) flags the window
// (128) and redraws the markers. The result is 0 unless the op asks.
int16_t MarkerOp(c_Object& object, int16_t op, uint8_t kind, uint8_t index, float value);

// Snaps y to each horizontal and x to each vertical marker within tolerance
// (cells), slots in order, each against the value snapped so far. Result bit
// value 1: y snapped, 2: x snapped. Nothing while the rulers are hidden.
int16_t MarkerSnap(const c_Object& object, float& x, float& y, float tolerance);

// Empties marker k's line box over the view (a marker that is gone); nothing
// for an object of no window.
void MarkerLineHide(c_Object& object, int16_t k);

// Lays out the marker lines over the view (mode 0 only them; any other mode
// the ruler handles too). A missing control is skipped.
void DrawMarkers(c_Object& object, int16_t mode);

} // namespace tme
