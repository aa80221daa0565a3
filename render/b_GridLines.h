#pragma once
// Grid lines of a view: thin lines one cell apart with emphasised lines every
// 5 or 10 cells, the same grid left out inside the cut regions of the
// pattern (line records of kinds 1 and 2 as rectangles, 3 as ellipses), and
// the size label of a drawn rectangle (line record of kind 4).
//
// All three draw in twips of the surface, its origin at the top left of the
// view. The thin colour is the grid colour blended a quarter into the
// surface's back colour.
#include <cstdint>
#include <vector>

#include "pattern/b_PatternDefinition.h"
#include "platform/Color.h"

namespace tme {

class DrawSurface;

// A view whose fill is left to its grid: DrawBaseItems clears the picture
// without filling it and names it here, and the first pass of thin columns
// lays the back colour and the columns together, row by row (one pass over
// the picture instead of two). Anything that would draw on the view before
// that pass lays the fill alone first (GridFillFlush). Off: the view is
// filled when cleared.
inline bool GridFillWithColumnsOn = true;
// With GridRowsHold set (by the redraw, for a view whose cells come straight
// after its grid) the thin columns' pass does not lay the rows either: it
// keeps the few distinct row contents and which one each pixel row takes.
// The grid's later passes work on those contents (a horizontal line lays
// its own row first and is drawn on it); the cell layer lays each band of
// rows just before it composes the band's cells on it, and GridFillFlush
// lays whatever is left. Off: the rows are laid by the thin columns.
inline bool GridRowsWithCellsOn = true;
inline bool GridRowsHold = false;
struct GridFillPending {
    DrawSurface* Surface = nullptr;
    uint32_t Pixel = 0;                          // the fill's pixel value
    std::vector<std::vector<uint32_t>> Rows;     // the distinct row contents, once held
    std::vector<uint8_t> RowOf;                  // per pixel row: its contents, or kGridRowLaid
};
inline constexpr uint8_t kGridRowLaid = 255;
inline GridFillPending GridFillLeft;
// Lays the fill (or the held rows) left to the grid, if any is left.
void GridFillFlush();
// Whether the rows of the surface are held for the cell layer.
bool GridRowsHeld(const DrawSurface& surface);
// Lays the held rows y0 .. y1 - 1 of the surface not laid yet.
void GridRowsLay(DrawSurface& surface, int y0, int y1);

// Draws the grid of the view of windowSlot on the surface: thin lines every
// cell, then with emphasise the lines whose absolute column or row is a
// multiple of every in the full colour. The bottom and right border lines
// lie half a line width inside the surface. Leaves the draw width at 1.
void GridLinesDraw(int16_t windowSlot, DrawSurface& surface, int16_t lineWidth, float cellW, float cellH,
                   int16_t emphasise, int16_t every, Color colour);

// The same grid, with every line left out where it runs through the inside
// of a cut region of records 1..count (overlapping regions leave one gap);
// the pieces reach one line width into the gaps. The drawing becomes the
// surface's picture.
void GridMeasuresDraw(int16_t windowSlot, DrawSurface& surface, int16_t lineWidth, float cellW, float cellH,
                      const std::vector<BSRecord>& records, int32_t count, int16_t emphasise, int16_t every,
                      Color colour);

// Prints the size in cells ("w×h ") of a drawn rectangle into the corner its
// pen's low three bits name (0 none; odd left, even right; 3 and above the
// bottom), in italic Arial of three quarters of a cell, in colour; the
// surface's fore colour is put back.
void SizeLabelPrint(DrawSurface& surface, const BSRecord& record, float cellW, float cellH, int16_t originX,
                    int16_t originY, Color colour);

} // namespace tme
