#pragma once
// The redraw of a pattern view: the single entry through which the editor
// brings a view up to date. It fixes the order of the layers (base layer,
// stitches of the object and of its placed objects, grid picture, rulers,
// over-items of the object and of its placed objects, cut-out windows,
// guide markers, grid picture, centre mark), decides which layers run in
// which drawing situation (screen, over-items only, rendered picture, chart
// page, nested cut-out drawing, quilting path editor), sets up the window's
// sparkles, times itself and ends by making the drawing the view's picture.
// Its busy flag (c_Object::Working) is released on every way out.
#include <cstdint>
#include <utility>
#include <vector>

namespace tme {

class c_Object;

// Redraws the object's view (nothing for an object of no window).
// viewFlags: the base layer's bits (1 lay out, 2 floating object in its own
// box, 4 underlay over the whole pattern, 8 incremental); overOnly -1 keeps
// the base layer and stitches as on screen (restored from the sparkle
// background) and redraws from the over-items on, any other value redraws
// everything. Keeps the time taken in DrawTime (not for a nested drawing).
void Redraw(c_Object& object, int16_t viewFlags, int16_t overOnly);

// A whole redraw of a window with a sparkle animator lets the animator's
// background (the last finished view, taken again at the end) go before it
// draws, so that the view is drawn over in its own pixels instead of into a
// fresh picture beside the kept one (on by default; off, as a check: the same
// pixels).
inline bool RedrawInOwnPixelsOn = true;

// The redraw after a stitching step changed the given cells (pattern column,
// row) and nothing else. The first such redraw draws the whole view and keeps
// its base layer and its layer under the over-items; the following ones (until
// any other redraw) take the kept layers, draw only the changed cells on them
// and everything from the over-items on, which gives the pixels of a whole
// drawing. Where that cannot hold (a placed object's cells, the grid over the
// cells, a record without its tile, part cells) the view is drawn whole.
// Unless a guide marker's line or a mount shape needs the whole view, only
// the rectangle of the changed cells is drawn over and shown: the view's
// picture is then one the window does not share with the kept layers.
void RedrawChangedCells(c_Object& object, const std::vector<std::pair<int32_t, int32_t>>& cells);

// What the last redraw did with its cells: 0 drew the whole view, 1 only the
// changed cells (for tests and measurements).
inline int16_t RedrawLastPartial = 0;
// Whether the last redraw drew and showed only the rectangle of its changed
// cells (for tests and measurements).
inline int16_t RedrawLastRect = 0;

// Registers every pen of kind 1 of the object with the window's sparkle
// animator under entry (0 the window's object, i placement i).
void ClassAddSparklingPens(c_Object& object, int32_t entry);

} // namespace tme
