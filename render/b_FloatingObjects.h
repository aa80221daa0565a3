#pragma once
// Objects placed on a pattern (specialty stitches, library motifs, charms,
// text objects): inserting a copy of the item picked in the window's panels,
// the handle zones of a placed object, showing the floating box with its
// axis lines and toolbar, whether a placed object meets the visible view,
// and whether a cell or point lies in a cut region.
//
// Positions are in cells; an object's record x, y is the 1-based column and
// row of its first cell.
#include <cstdint>

#include "pattern/b_CutRegions.h"

class QWidget;

namespace tme {

class c_Object;

// Places a copy of the window's picked item of kind (1 specialty stitch,
// 2 library motif, 3 charm, 4 text object: InsertObjectTables[kind - 1]) at
// cell (x, y): records undo entry 2001 first, adds the placement and its
// object-table record (named like the source; a charm keeps its type and
// layer); a motif or text brings its pens into the host. The caller
// repaints. A kind outside 1..4 or a window without a picked item of that
// kind is ErrInvalidArgument, a host of no window 1..64 ErrSubscript; both
// change nothing.
void ObjectInsert(c_Object& host, int16_t kind, int16_t x, int16_t y);

// True when the point (x, y) lies in handle zone part (1 left corners,
// 2 right corners, 3 middle of top or bottom, 4 middle of left or right,
// 5 and 6 about the centre of the top-left and top-right cell) of the object
// of object-table record obj; objects whose type is not 0 have none, and a
// slot without a record has none either.
bool ObjectHitTest(const c_Object& host, float x, float y, int16_t obj, int16_t part);

// Shows (show -1) or hides the floating box; the toolbar only while the
// window's tool is 0 and the settings show it.
void ObjectSetBoxVisible(c_Object& host, int16_t show);

// mode -1 lays the four axis lines along the floating box (in the look of
// ObjectBoxStyle) and shows them with the toolbar as the settings ask; -2
// shows the box alone; any other mode hides box, lines and toolbar. Nothing
// for an object without bound controls.
void ObjectDisplay(c_Object& host, int16_t mode);

// True when the object of object-table record obj meets the visible cells of
// the view (always while a picture is rendered); false for a slot without a
// record.
bool ObjectIsInView(const c_Object& host, int16_t obj);

// The axis lines of a view are line controls: a line from (X1, Y1) to
// (X2, Y2) in twips of the view, BorderWidth pixels wide. A control stands
// for one by keeping the ends and the width as its properties of those names
// and covering the line with its geometry.
struct AxisLineEnds {
    float X1 = 0.0f;
    float Y1 = 0.0f;
    float X2 = 0.0f;
    float Y2 = 0.0f;
};
AxisLineEnds AxisLineGet(const QWidget* line);
int16_t AxisLineWidth(const QWidget* line);
void AxisLineSet(QWidget* line, const AxisLineEnds& ends, int16_t borderWidth);

} // namespace tme
