#pragma once
// Palette-order keys, the size test of an imported pattern, the point lists
// of outline shapes and the settings file's flag text.
//
// The keys are texts for the sorted list (case-insensitive order), in which
// "!" and "^" sort before digits and letters and so act as separators.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Color.h"

namespace tme {

// Running number of order-2 keys without a second text; callers reset it
// before a sort.
inline int16_t PalOrderCounter = 0;

// The sort key of a palette entry, thread or stock item (a: its number or
// name, b: a second text, colour and value) for the order CfgPalOrder:
// 0 value then text, 1 natural order of the text, 2 second text, 3..7 by
// lightness, saturation or hue, 8 and 9 by value up and down. Never fails:
// any arithmetic error gives a.
std::string PalOrderKey(const std::string& a, const std::string& b, Color colour, float value);

// The natural key of a text: a leading run of digits right-aligned in 20
// places and what follows padded to 8, with "!" as the pad.
std::string PalOrderNaturalKey(const std::string& s);

// A point of an outline shape, in screen pixels.
struct ShapePoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const ShapePoint&) const = default;
};

// One field of a text file written for sequential input, at its position:
// blanks and line breaks before it are skipped; it ends at a comma, a line
// break or the end. A number field that is not a number is ErrTypeMismatch
// (an empty one is 0); a text field in quotes runs to the closing quote.
// Reading at the end of the file is ErrInputPastEnd.
double ReadNumberField(int16_t fn);
std::string ReadTextField(int16_t fn);

// Reads a point list from the open text file fn at its position: the count,
// then x and y of each point (numbers separated by commas or line breaks),
// each scaled, shifted, divided by the twips per pixel and rounded; closes
// the outline with a copy of the first point when the last differs from it
// in both x and y. A count of 0 gives the single point (0, 0). A malformed
// number is ErrTypeMismatch, a read past the end ErrInputPastEnd, a negative
// count ErrInvalidArgument; the list is then unchanged.
void ShapePointsLoad(int16_t fn, std::vector<ShapePoint>& points, float offX, float offY, float scaleX,
                     float scaleY);

// True when nothing but blanks and line breaks is left in the open text file
// fn from its position (the position is kept): the end test of the optional
// fields of point-list and shape files, which may end with empty lines.
bool ShapeFileAtEnd(int16_t fn);

// Moves every point by (dx, dy); ErrOverflow beyond 32 bits (the points are
// then unchanged).
void PointsOffset(std::vector<ShapePoint>& points, int16_t dx, int16_t dy);

// "YES" for a non-zero flag, else "NO".
std::string YesNoText(int16_t flag);

} // namespace tme
