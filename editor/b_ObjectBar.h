#pragma once
// The object toolbar of a pattern window: a grid of 300-twip cells over the
// floating selection or object. A header row, one column per group; columns
// from the third on drop a list of choices below their header. A press
// sends the cell's command to the window's pattern object; the pan cell of
// a zoomed charm drags the picture inside its frame, the whole drag one
// undo step. Plain logic: the window hands in the points (twips of the bar)
// and the few things only it can do.
#include <cstdint>
#include <functional>
#include <string>

namespace tme {

class c_Object;

// The pan drag of the toolbar.
struct ObjBarDrag {
    float Active = 0.0f;              // -1 while a pan drag runs
    float OriginX = 0.0f, OriginY = 0.0f;   // top-left of the 600 x 600 twip pan area
    float LastX = -1.0f, LastY = -1.0f;     // the pan fractions sent last
    float Steps = 0.0f;               // pan commands sent in this drag
};

// What only the window does.
struct ObjBarWindow {
    float Width = 0.0f, Height = 0.0f;                   // the bar, twips
    std::function<void()> Escape;                        // the window's Escape key
    std::function<void(float x, float y)> PointerTo;    // the pointer onto a point of the bar
    std::function<void(bool shown)> PanShow;             // the pan ring shown over the pan cell, or hidden
    std::function<void(int16_t cursor)> BarCursor;       // the bar's mouse cursor
    std::function<void(int16_t index)> OutlineSet;       // the charm outline menu's item
    std::function<void()> GradientDialog;                // the charm colour dialog (confirmed: DialogKind != 0)
};

void ObjBarMouseDown(c_Object& obj, ObjBarDrag& drag, float x, float y, const ObjBarWindow& w);
// Returns the hover text of the point (empty for none), or nothing changed
// while a pan drag runs (the text is then not looked at: hover false).
std::string ObjBarMouseMove(c_Object& obj, ObjBarDrag& drag, float x, float y, const ObjBarWindow& w, bool& hover);
void ObjBarMouseUp(c_Object& obj, ObjBarDrag& drag, const ObjBarWindow& w);

// The language text id of the hover text of cell (column, row) for the
// selection kind (ClassIsSel); 0 none.
int32_t ObjBarTextId(int16_t column, int16_t row, int16_t sel);

} // namespace tme
