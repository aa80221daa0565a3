#pragma once
// Cell symbols: one pen's symbol, or its pen number, centred in a box (a
// cell, a quarter of a cell, a knot or bead, a palette swatch, a key entry),
// sized the same way on every surface.
//
// A symbol code c (1..255) is one character of the pen's symbol font, drawn
// as U+F000 + c (the program's symbol fonts map every code there); a code
// with a non-zero high byte is two characters, high byte first. Pen numbers
// and the fallbacks are drawn in "Arial".
#include <cstdint>
#include <string>

#include <QString>

#include "platform/Color.h"

namespace tme {

class DrawSurface;

// True forces the font to be applied at the next call (the view's redraw,
// the object drawer and the duplicate-colour dialog set it before they draw).
inline int16_t SymbolFontStale = -1;
// The same flag under the name the render settings use.
inline int16_t& SymbolFontReset = SymbolFontStale;
// Counts the changes of the font database (fonts added or removed while the
// program runs): drawings kept from before a change are drawn anew.
uint32_t SymbolFontGeneration();
// The font size (points) last applied.
inline float SymbolFontSize = 0.0f;

// Font size in points per unit of box size.
constexpr float kSymbolFactorOne = 0.045f;
constexpr float kSymbolFactorTwo = 0.035f;
constexpr float kPenNumberFactors[5] = {0.0f, 0.045f, 0.035f, 0.025f, 0.02f};

// The text CellSymbolDraw writes for a code in the current display style
// (empty when nothing is written), with its factor and font; a symbol font
// that is not installed gives "?" in "Arial".
struct SymbolText {
    QString Text;
    float Factor = 0.0f;
    std::string Font;
};
SymbolText CellSymbolText(const std::string& fontName, int16_t code);

// Draws the symbol (or pen number) of code in the box (x, y, w, h in the
// surface's scale units) in textColor. Code 0 draws nothing, except "A" in
// "Arial" in the black-symbol style (CfgDispStyl 3). A box below 75 units
// either way gets no text; in style 3 it is filled instead with the grey of
// the pen colour's luma (penColor -1: of the code). Errors end the call
// quietly; what was drawn stays.
void CellSymbolDraw(DrawSurface& surface, float x, float y, float w, float h, const std::string& fontName,
                    int16_t code, Color textColor, int32_t penColor);

// Renders ahead, drawing nothing anyone sees, what the cells of a view of
// cells w x h twips draw in fontName: the symbol of each code new pens take
// (33 to 255; the pen numbers 1 to 255 while those are shown) over a whole
// cell and over a quarter of one. A view drawn after it finds them rendered.
void CellSymbolsPrepare(const std::string& fontName, float w, float h);
// How many symbols this run has rendered (each is rendered once and kept),
// and forgetting those kept (each is rendered again when next drawn).
uint64_t CellSymbolRenders();
void CellSymbolsForget();

} // namespace tme
