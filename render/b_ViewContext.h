#pragma once
// What the cell drawing of a view reads beside the pattern object: the
// window's view values and the drawing situation (on screen, or into a
// picture for a thumbnail, a chart page or an export). The caller fills both
// from the window's record and the render globals before it draws; the
// defaults are a plain screen view of a window that shows everything.
#include <array>
#include <cstdint>

#include "platform/Color.h"

namespace tme {

class c_Object;

// The window's values that the cell layer reads.
struct CellLayerView {
    int16_t PatternObject = 0;        // object-table index of the window's own object
    c_Object* WindowObject = nullptr; // that object (its fabric colour), or null
    int16_t OriginX = 0;              // first visible column and row minus 1
    int16_t OriginY = 0;
    int16_t VisibleCols = 0;          // visible cells
    int16_t VisibleRows = 0;
    uint8_t CraftKind = 0;            // 0 cross stitch, 1 knitting, 2 latch hook
    int16_t ColorChoice = 0;          // which colour of a pen is shown (-1..4)
    int16_t ShowSymbols = 0;          // non-zero: symbols drawn in the cells
    int16_t PictureSource = 0;        // pattern made from a picture still being adjusted
    int16_t LayerStep = 0;            // layer filter: 0 all pens, -1 none, k pen k (or 1..k)
    int16_t LayerStepMode = 0;
};

// The drawing situation.
struct RenderFlags {
    int16_t Active = 0;               // drawing into a picture
    int16_t ForPrint = 0;             // > 0 while chart pages are drawn
    int32_t OriginX = 0;              // rendered region: first column and row (0-based)
    int32_t OriginY = 0;
    int32_t CellsX = 0;               // its size in cells; 0: the whole pattern
    int32_t CellsY = 0;
    Color BackColor{0xFFFFFF};        // background of a rendered picture
    int16_t NoGrid = 0;               // no grid
    int16_t SnapPixels = 0;           // cell sizes rounded to whole pixels
    int16_t NestedDrawing = 0;        // a line record draws a view of its own
    int16_t PictureSymbols = 0;       // symbols drawn while rendering into a picture
};

} // namespace tme
