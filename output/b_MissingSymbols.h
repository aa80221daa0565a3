#pragma once
// Pens that a black-and-white chart would draw without a symbol.
//
// A chart in black symbols (the PDF sheet without colours, a print in the
// black-symbols display style) draws a pen whose symbol is missing as "A" in
// every cell of it, so that such pens cannot be told apart; a pattern made
// from a picture has them. Before such a chart is written the user is told
// how many pens have no symbol and which command gives them symbols, and
// chooses whether to write it all the same.
#include <cstdint>
#include <vector>

namespace tme {

class c_Object;

// The pens used by the cells of the pattern whose symbol is missing (a code
// below 33), in pen order. None when the chart shows pen numbers instead of
// symbols, or for a machine design (whose sheet and prints have no chart of
// cells).
std::vector<int16_t> PensWithoutSymbols(const c_Object& pattern);

// True to go on writing the black-and-white chart of the pattern: it has no
// pen without a symbol, or the user confirms the question that names the
// count and the command that gives them symbols.
bool MissingSymbolsGoOn(const c_Object& pattern);

} // namespace tme
