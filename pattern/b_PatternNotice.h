#pragma once
// The pattern tells, the views listen. A pattern object that changed what a
// view shows announces it with one notice: which part changed (one bit, in
// the manner of a window's update flags) and the number that part needs. The
// layers that draw subscribe once, at the wiring; the pattern object knows
// none of them. A notice is heard at once, in the order told; with no
// listener nothing is drawn.
//
// The view centre asked for is kept here too: the pattern object sets it
// (undo, zoom about a cell) and the next layout of a view takes it.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tme {

class c_Object;

// What changed. Value, where a change needs one:
enum PatternChange : uint32_t {
    kChangedPattern = 0x001,   // the pattern's content (cells, stitches, objects): the view is drawn again
    kChangedPalette = 0x002,   // the palette: the view is drawn again
    kChangedZoom = 0x004,      // the zoom or cell size; Value -1: the previous grid is hidden first
    kChangedFloating = 0x008,  // the floating object of object-table record Value (its own box)
    kChangedHover = 0x010,     // the placement under the pointer is Value (0 none)
    kChangedHotLine = 0x020,   // the marked line record is Value (0 none)
    kChangedBox = 0x040,       // the floating box's look: Value -1 with its axis lines, -2 alone, else hidden
    kChangedBoxShown = 0x080,  // the floating box shown (Value -1) or hidden
    kChangedMarker = 0x100,    // guide marker Value is gone
    kChangedChain = 0x200,     // the back-stitch chain's end: Ends from (x1, y1) to (x2, y2), cells of the view
    kChangedSparkles = 0x400,  // the window's sparkles go on
};

struct PatternNotice {
    uint32_t What = 0;
    int16_t Value = 0;
    std::array<float, 4> Ends{};
};

using PatternListener = std::function<void(c_Object& object, const PatternNotice& notice)>;

// Subscribes listener under name; a second subscription under the same name
// takes its place, an empty listener ends it. Listeners hear in the order
// they first subscribed. A listener does not subscribe while it hears.
void PatternListen(const std::string& name, PatternListener listener);

// Tells every listener what changed in object.
void PatternTell(c_Object& object, const PatternNotice& notice);
inline void PatternTell(c_Object& object, uint32_t what, int16_t value = 0) {
    PatternNotice n;
    n.What = what;
    n.Value = value;
    PatternTell(object, n);
}

// A view centre asked for by another window or a command (cells; 0 none); the
// next layout of any view takes it and leaves RequestedCentreY at -1.
inline int32_t RequestedCentreX = 0;
inline int32_t RequestedCentreY = 0;

} // namespace tme
