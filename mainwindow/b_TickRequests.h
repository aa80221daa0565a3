#pragma once
// The requests that pattern windows, commands and panels leave for the main
// timer in their window slot's flag word and in UpdateFlagsAll, and the panel
// upkeep that serves them: one call per tick, in a fixed order, each served
// bit cleared (the watch request 0x2000 stays until its owner clears it).
#include <cstdint>

namespace tme {

// Set while code, not the user, presses a tool of the tool palette or the
// colour strip; with PressNoToggle a tool whose panel is open keeps it open.
inline int16_t PressByCode = 0;
inline int16_t PressNoToggle = 0;
// The window slot whose current pen the colour-properties panel shows.
inline int16_t ColourPropsWindow = 0;
// The index of the symbol font in use in the symbols panel's font list.
inline int16_t SymbolFontIndex = -1;

// Tick steps of the panel upkeep: closing the side panels when no pattern
// window is left, the colour-properties panel following the current window,
// the current window's requests, the program-wide requests and (every fifth
// tick) the symbol-font sample.
void MainTickPanelRequests(bool hasWindow, int16_t tickPhase);

// Presses the tool of a view kind on the tool palette as code does.
void ViewKindToolPress(int16_t viewKind);
// The refresh of the panels shared by requests 1, 2 and 4.
void PanelsRefresh();

} // namespace tme
