#pragma once
// The cell stitches of a pattern object drawn onto a view (under the
// overlay): every distinct cell record that the drawn cells use is drawn once
// into a tile sheet as a colour tile with its mask tile below, then every cell
// is copied from the sheet with two block transfers (mask AND, colour OR), so
// the parts of a cell without stitches let the base layer show through.
//
// The sheet holds only the records the drawn cells use, in rows of about
// 2000 pixels, and never more than CellSheetMaxBytes: when the tiles of all
// used records would not fit, they are drawn and placed in batches that do.
//
// This is the pattern object's DrawUnderItems, written as a free function on
// the object with the window's values and the drawing situation passed in.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <QImage>
#include <QRegion>

#include "pattern/b_PixelMask.h"
#include "platform/Gdi.h"
#include "render/b_ViewContext.h"

namespace tme {

class c_Object;
class DrawSurface;

// The memory the tile sheet may take (bytes of its image).
inline size_t CellSheetMaxBytes = size_t(32) * 1024 * 1024;

// The sheet borrowed when the caller gives no work box; the main window may
// point it at its shared work box, else a hidden box of this module serves.
inline DrawSurface* CellSheetBuffer = nullptr;
DrawSurface& CellSheetShared();

// A screen drawing of a pattern window's own cells keeps its tile sheet (when
// it fits one sheet, not in the texture style) together with everything the
// tiles were drawn from (records, pens, shades, zoom, display style, colour
// choice, symbols, fonts); the next such drawing takes the tiles of its
// leading records from it when all of that is unchanged and draws only the
// rest. Off: every drawing draws all its tiles.
inline bool CellSheetKeepOn = true;
// The cells of a kept sheet are laid from its tiles laid out one after
// another (on by default); off, straight from the sheet's rows.
inline bool CellComposeLeanOn = true;
// A band of cells whose base rows are held for them is written in one pass
// where it can be (whole pixels a cell, blocks apart, every tile whole,
// every row of the band held): cell by cell, each pixel once, from the held
// row or the tile (on by default). Off, and for any other band, its rows
// are laid first and its cells composed on them.
inline bool CellBandsOnePassOn = true;
// The records a drawing of the window's own cells uses are found row by row
// of the grid, a byte a record (on by default); off, cell by cell through
// the walk every drawing takes.
inline bool CellRecordsByRowOn = true;
// Lets go of the kept sheet (its memory too).
void CellSheetKeptRelease();

// What the last DrawUnderItems did (for tests and measurements).
struct CellLayerStats {
    size_t SheetPeakBytes = 0;   // largest image the sheet had
    int32_t Batches = 0;         // sheet fillings
    int32_t TilesDrawn = 0;      // records drawn into the sheet
    int32_t TilesKept = 0;       // records whose tiles came from the kept sheet
    int64_t CellsPlaced = 0;     // cells copied onto the view
    int32_t BandsLaid = 0;       // bands of base rows laid just before their cells
    int32_t BandsOnePass = 0;    // of those, bands written with their cells in one pass
};
inline CellLayerStats CellLayerLastStats;

// Draws the object's cell stitches onto viewBox at zoomX x zoomY twips per
// cell. workBox null borrows CellSheetShared() (and is set to it); the object
// then draws all its cells from (0, 0). gridGap leaves a one-pixel gap at the
// top and left of every cell for the grid. placeX, placeY: the 1-based
// pattern cell of the object's first cell for a placed object, 0 otherwise.
// pixelMask, when given, is made anew (all 0, the view's size in pixels) for
// an object that is not the window's own while drawing on screen.
// Embroidery and quilting patterns only get their view colours prepared.
void DrawUnderItems(c_Object& object, DrawSurface& viewBox, DrawSurface*& workBox, float zoomX, float zoomY,
                    int16_t gridGap, int16_t placeX, int16_t placeY, const CellLayerView& view,
                    const RenderFlags& render, PixelMaskGrid* pixelMask = nullptr);

// Draws again only the given cells (pattern column, row) of the window's own
// view on picture (the view's), whose other pixels stay: each cell's block is taken back
// from base (the view as the base layer left it) and the cell composed on it
// from the kept tile sheet. Only when that gives the pixels of a whole
// drawing: on screen, whole pixels per cell, and the kept sheet holding
// exactly the tiles a whole drawing of the view would use now; otherwise
// nothing is drawn and the answer is false. drawn (when given) receives the
// pixels written: the cells' blocks.
bool DrawUnderItemsCells(c_Object& object, QImage& picture, const QImage& base, float zoomX, float zoomY,
                         int16_t gridGap, const CellLayerView& view, const RenderFlags& render,
                         const std::vector<std::pair<int32_t, int32_t>>& cells, QRegion* drawn = nullptr);

// The cells of a picture's area (Render active with its area given) as
// DrawUnderItems draws them in the plain block style ("Boxes"), composed onto
// the view given by its distinct rows instead of onto the view itself: rows
// holds the view as the base layer left it and receives it with the cells,
// the same pixels as DrawUnderItems would make of it, one composed row for
// each distinct base row under each distinct band of cells. sheet serves as
// the tile sheet. False, with rows as they were, for any other drawing
// (another style, embroidery, not the window's own cells, tiles beyond one
// sheet).
bool DrawUnderItemsRows(c_Object& object, DrawSurface& sheet, float zoomX, float zoomY, int16_t gridGap,
                        const CellLayerView& view, const RenderFlags& render, RowPicture& rows);

} // namespace tme
