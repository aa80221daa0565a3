#pragma once
// The palette strip cPal of the main window: one cell of 300 twips per pen
// of the active pattern window in the current palette order, with the two
// scroll arrows cPmv beside it when not every pen fits. A press chooses the
// window's current pen (an undoable step that may change the tool and
// refreshes the panels that show the pen), the right button opens the
// palette pop-up, and a drag of the current pen onto another pen of the same
// kind offers to exchange, merge or blend them.
//
// The drag runs inside the strip: a move with the left button held starts
// it, further moves are its drag-over and the release over the strip its
// drop; leaving the strip cancels it.
#include <cstdint>
#include <string>

namespace tme {

class c_Object;
struct MainPanels;
struct PalEnt;

// The scroll direction while an arrow is held (-1, 0, +1) and the ticks of
// the main timer counted meanwhile.
inline int16_t PaletteArrowDir = 0;
inline int16_t PaletteArrowTicks = 0;
// True while the library panel shows its motifs in the current pen (the
// library panel keeps it).
inline bool LibSingleColour = false;
// True while the current pen is being dragged over the strip.
inline bool PaletteDragActive = false;

// The pen under x (twips) of the strip: the palette position
// Int(x / 300) + the strip's scroll + 1, limited to the pens.
int16_t PaletteStripPenAt(const c_Object& object, float x);

// The description of a pen in hints: maker, number and name of its first
// thread, with " " and text 1511 for a blend of further threads.
std::string PaletteStripPenText(const PalEnt& pen);
// The hint of the strip over pen p: the palette size (with the number of
// distinct threads when it differs), the pen, and the right-click line
// outside the simple interface.
std::string PaletteStripHint(const c_Object& object, int16_t pen);

// The strip's events (X in twips; Y is not used).
void PaletteStripMouseDown(int16_t button, int16_t shift, float x, float y);
void PaletteStripMouseMove(int16_t button, int16_t shift, float x, float y);
// state 1: the pointer left the strip (the drag ends).
void PaletteStripDragOver(float x, int16_t state);
void PaletteStripDragDrop(float x);
// The arrows' events.
void PaletteArrowsMouseDown(int16_t button, int16_t shift, float x, float y);
void PaletteArrowsMouseUp(int16_t button, int16_t shift, float x, float y);
void PaletteArrowsMouseMove(int16_t button, int16_t shift, float x, float y);
// The main timer's step while an arrow is held: the strip moves one
// position on the first tick after the press and then every second tick.
void PaletteArrowTick();

// Connects the strip's and the arrows' mouse events (b_ToolPalette.h calls
// it with the tool palette's).
void PaletteStripConnect(MainPanels& panels);

} // namespace tme
