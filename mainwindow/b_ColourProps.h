#pragma once
// The colour-properties panel (the current pen's threads, strands, stitch
// kinds, back-stitch style and latch-hook cut), the arrow beside its symbol
// swatch, the symbols panel (a grid of one symbol font's characters) and the
// symbol-font commands of its pop-up.
#include <array>
#include <cstdint>
#include <string>

namespace tme {

struct MainPanels;
class PictureBox;

// "Show colour properties": fills the panel from the current pen and slides
// it open.
void ColourPropsFill();

// The panel's handlers (Index as the control arrays have it).
void StrandsClick(int16_t index);
void StitchKindClick(int16_t index);
void BackStitchStyleClick();
void LatchCutClick();
// CpCol: index 0 opens the symbols panel for the current pen.
void SymbolSwatchClick(int16_t index);
void ColourPropsCloseClick();

// The arrow SmCl, its tooltip and the swatch's in step with the symbols
// panel; force applies the state's texts again.
void SymbolsPanelRefresh(bool force);
void SymbolsArrowClick();

// The symbols panel.
constexpr float kSymbolCell = 540.0f;
// The character code of the grid cell at (x, y) twips.
int16_t SymbolCodeAt(float x, float y);
// Draws the grid of font's characters 32..255 into picture: used codes on a
// grey ground, the pen's code framed.
void SymbolGridDraw(PictureBox& picture, const std::array<bool, 256>& used, const std::string& font, int16_t code);
void SymbolGridMouseDown(float x, float y);
void SymbolFontClick();
void SymbolFunctionsClick();
// m_SymbolsOp: 0 the font as default, 1 the font for the whole palette, 51
// a symbol for every pen without one.
void SymbolsOpClick(int16_t index);

void ColourPropsConnect(MainPanels& panels);

} // namespace tme
