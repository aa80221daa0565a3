#pragma once
// The layout of a pattern view in its window: how many columns and rows it
// shows, where the view box sits on the form (centred between the margins,
// or beside the key in the whole-pattern window), where the rulers and axis
// lines go, which cell lies at the top left and which at the centre, and the
// scroll bars. The view box is never larger than the part of the pattern it
// shows: scrolling changes which cells are drawn, not where a large picture
// lies.
namespace tme {

class c_Object;
class PictureBox;

// Lays the view out for zoomX x zoomY twips per cell: writes the window's
// ViewCount, ViewFirst and ViewScroll (the centre kept, 0 none), takes a
// RequestedCentreX/Y once (leaving RequestedCentreY at -1), moves view, the
// rulers and the axis lines and sets the scroll bars (their events off while
// written). extentX, extentY become the view's size in twips.
// A zoom of 0 (or counts beyond the window record's) is ErrOverflow; an
// object of no window ErrSubscript. A minimized form keeps the box where and
// as large as it is.
void LayoutView(c_Object& object, PictureBox& view, float zoomX, float zoomY, float& extentX, float& extentY);

// A zoom keeps the cell at the centre of the object's view for the next
// layout (nothing for an object of no window).
void LayoutCentreKeep(c_Object& object);

// Drops a requested view centre (RequestedCentreX/Y = 0).
void LayoutCentreRequestClear();

// The thickness of a pattern window's scroll bars (twips): the band along
// the right and bottom that the view leaves free for them. At least 240; the
// program widens it to the scroll bars of the desktop's style.
extern float ScrollBarTwips;

} // namespace tme
