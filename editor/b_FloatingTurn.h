#pragma once
// Turning and mirroring a floating object: the selection's floating area and
// a lifted placed object share the same steps and differ only in the undo
// codes they record. Also the point of a handle after the object changed, to
// which the pointer goes back after a handle command.
#include <cstdint>
#include <utility>

namespace tme {

class c_Object;
struct CharmPlace;

// The undo codes of one kind of floating object: a quarter turn clockwise,
// counter-clockwise, a mirror left to right, top to bottom.
struct FloatingTurnCodes {
    int16_t Clockwise, CounterClockwise, LeftRight, TopBottom;
};
inline constexpr FloatingTurnCodes kAreaTurnCodes{2003, 2004, 2005, 2006};
inline constexpr FloatingTurnCodes kPlacedTurnCodes{2007, 2008, 2009, 2010};

// Turns or mirrors the floating object of table slot `slot` (its content
// `floating`) by step: 0 clockwise, 1 counter-clockwise, 2 left to right,
// 3 top to bottom, 4 "Symmetry /" (counter-clockwise, then top to bottom),
// 5 "Symmetry \" (clockwise, then top to bottom). Each change first pushes
// its undo entry on o with the slot, the direction (-1 clockwise or left to
// right, else 0) and `placement`; the two symmetries close with a group of
// two. Each turn swaps the width and height of `place` when one is given.
// False (nothing done) for another step.
bool FloatingTurnFlip(c_Object& o, c_Object& floating, int16_t slot, int16_t step, const FloatingTurnCodes& codes,
                      int16_t placement, CharmPlace* place);

// The point of the object's picture box (twips; W x H the box, w x h the
// object in cells after the change) where handle kind 1..6 now lies: side
// is the bottom handle (the right one for the side middles, kind 4).
std::pair<float, float> FloatingHandlePoint(int16_t kind, bool side, float W, float H, int16_t w, int16_t h);

// Whether the handle of kind under the pointer (fx, fy in cells) is the
// bottom one (the right one for kind 4) of an object at (x, y) of w x h cells.
bool FloatingHandleSide(int16_t kind, float fx, float fy, int16_t x, int16_t y, int16_t w, int16_t h);

// Puts the pointer onto handle kind of the floating picture box of o (see
// FloatingHandlePoint), for the object of w x h cells after the change.
void FloatingPointerToHandle(c_Object& o, int16_t kind, bool side, int16_t w, int16_t h);

} // namespace tme
