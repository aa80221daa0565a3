#pragma once
// The pattern of a pattern window drawn into a picture instead of the
// window: the one routine behind the file browser's thumbnails, the printed
// charts, the PDF sheet, the picture export, the thumbnails that other
// programs' files embed, the work picture of the 3-D views, and the PDF
// sheet's chart pages at the resolution of the page.
//
// Every operation points the view renderer at hidden work pictures, switch it
// to drawing into a picture (Render), let the pattern object repaint itself
// through DrawGrid, and give the window back its own bindings, layer filter
// and settings on every way out, an error included.
#include <array>
#include <cstdint>
#include <string>

#include "platform/Color.h"

class QImage;

namespace tme {

class c_Object;
class PictureBox;

// The work pictures of the renderer (hidden, never shown):
//   0 the finished picture when no file name is given
//   2 the canvas the pattern is drawn into, 3 the renderer's second surface
//   4 the underlay picture
// Index 1 and indexes beyond 4 are ErrSubscript.
PictureBox& AnyObjDsp(int index);
// The four work pictures of the 3-D views (0..3; another index is
// ErrSubscript). PatternToWorkPicture draws into 2 (3 its second surface).
PictureBox& PatTmp(int index);

// Flags of PatternToPicture.
constexpr int16_t kPicKeepAspect = 1;   // physical proportions; symbols as the window shows them
constexpr int16_t kPicWhiteBack = 2;    // white behind the pattern
constexpr int16_t kPicSymbols = 4;      // symbols in any case, then the grid over the picture
constexpr int16_t kPicFrame = 8;        // a black one-pixel frame along the edges
constexpr int16_t kPicCaption = 16;     // with 8: a caption strip naming the pen
constexpr int16_t kPicUnderlay = 32;    // the window's underlay picture under the pattern
// The picture brought down from the view's distinct rows (DrawGridRows) when
// the view is its background, grid and cells alone: the same pixels for
// much less work (the file browser's thumbnails); any other view is drawn.
constexpr int16_t kPicFromRows = 64;

// Renders the pattern of window `window` (-1 the current window), or the
// area originX, originY (cells from the top-left corner), columns x rows (0
// the whole width or height), into a picture of width x height twips, fitted
// and centred on backColor. With flags 8 and 16 `height` receives the
// height before the caption strip. With a file name the picture is written
// there (its extension names the format) and the output box is cleared; the
// result tells whether the file was written. Without one the picture stays
// in AnyObjDsp(0) and the result is true. A window without a pattern, or a
// pattern of no cells, gives false and an empty output box. A picture over
// 64 Mi pixels is ErrOverflow before anything is allocated. The pattern is
// drawn on its fabric, or on the colour of Render.BackOverride while that
// has bit 0x1000000 set (not for machine designs).
bool PatternToPicture(const std::string& fileName, float width, float& height, Color backColor, int16_t flags,
                      int16_t pen, int16_t window, int16_t originX, int16_t originY, int16_t columns, int16_t rows);

// Where the last PatternToPicture drew the pattern inside AnyObjDsp(0), in
// pixels (empty when it drew nothing): callers that want the pattern alone,
// without the margins of background, take this part of the picture.
struct PatternPictureArea {
    int X = 0, Y = 0, Width = 0, Height = 0;
};
inline PatternPictureArea PatternPictureDrawn;
// Whether the last PatternToPicture brought its picture down from the view's
// rows (kPicFromRows) rather than from its pixels.
inline bool PatternPictureLastFromRows = false;

// The same for a pattern object held by window slot `window` (0: an object
// of no window is drawn as the window's own would be: no layer filter, no
// underlay, no display symbols).
bool PatternToPictureOf(c_Object& object, int16_t window, const std::string& fileName, float width, float& height,
                        Color backColor, int16_t flags, int16_t pen, int16_t originX, int16_t originY,
                        int16_t columns, int16_t rows);

// The area originX, originY (cells from the top-left corner), columns x rows
// (0: to the pattern's right or bottom edge) of a pattern object held by
// window slot `window` (0: an object of no window), drawn by the view
// renderer for a page of dpi dots per inch: cellPixels pixels a cell across,
// down as the fabric counts give it, every stitch kind and every placed
// object as the view shows them, lines as wide as the page's resolution asks,
// on backColor (the view's background and the placed objects'). With
// kPicSymbols the symbols are drawn over the cells and the grid over the
// finished picture, its emphasised lines counted from the pattern's first
// column and row. The picture holds the cells alone, one pixel a dot of the
// page; empty for an object of no cells. The renderer's progress messages
// while it draws begin with `progress`. An area outside the pattern is
// ErrInvalidArgument, a picture over 64 Mi pixels ErrOverflow before
// anything is drawn.
QImage PatternToPagePicture(c_Object& object, int16_t window, int32_t cellPixels, int16_t dpi, Color backColor,
                            int16_t flags, int32_t originX, int32_t originY, int32_t columns, int32_t rows,
                            const std::string& progress = {});

// The area originX, originY, columns x rows (0: to the edge) of a pattern
// too large for one drawing, drawn by the page renderer (as
// PatternToPagePicture) block by block at cellPixels pixels a cell, and
// brought down to at most maxW x maxH pixels: each pixel the mean of an
// m x m square of the drawing, m the smallest whole number that fits (the
// last column and row the mean of what is left). Every block is at most
// about 2048 pixels a side, so that no picture of the whole drawing is ever
// held. Empty for an object of no cells; the area as PatternToPagePicture
// checks it.
QImage PatternToFittedPicture(c_Object& object, int16_t window, int32_t cellPixels, int16_t dpi, Color backColor,
                              int32_t maxW, int32_t maxH, int32_t originX = 0, int32_t originY = 0,
                              int32_t columns = 0, int32_t rows = 0, const std::string& progress = {});

// The pixels a cell takes below which PatternToPictureOf draws a pattern by
// blocks (PatternToFittedPicture at this many pixels a cell) instead of its
// one drawing of at most about 2000 pixels each way: a cell of fewer pixels
// shows no stitch, only the fabric between the stitches.
constexpr int32_t kPicBlockCellPixels = 3;

// A pattern object of no window drawn whole by the view renderer at a fixed
// cell size (twips per stitch across; down as the fabric counts give it,
// both whole pixels) on backColor, as a preview shows it: every stitch kind,
// no rulers or scroll bars. The object's own controls are put back; the work
// pictures AnyObjDsp(2) and (3) are cleared again. An empty picture for an
// object of no cells.
QImage PatternToPreviewPicture(c_Object& object, float cellTwips, Color backColor);

// The whole pattern of the current window into PatTmp(2) at the cell size of
// the 3-D quality (75, 150 or 300 twips for Qualty3D 0, 1, 2; a value
// outside 0..2 counts as 1), on the renderer's black background switch with
// the fabric colour as the background. False when the current window has no
// pattern (PatTmp(2) is then one pixel of black).
bool PatternToWorkPicture();
// The same for an object (window 0: no underlay).
bool PatternToWorkPictureOf(c_Object& object, int16_t window);

} // namespace tme
