#pragma once
// The character table of the loaded stitched font: which of the 144 glyph
// numbers the font has and where each glyph lies in the font pattern, with
// the font's margins and widest glyph.
//
// A font pattern is laid out as 12 x 12 glyph cells of w x h stitches,
// glyph n (1..144) in column (n - 1) mod 12 and row (n - 1) div 12, its cell
// starting at column (w + 1) x c + 2 and row (h + 1) x r + 2.
#include <array>
#include <cstdint>

namespace tme {

constexpr int kFontGlyphCount = 144;

struct FontCharRecord {
    int16_t Defined = 0;    // -1: the loaded font has this glyph
    int16_t Code = 0;       // ANSI code of the character
    int16_t CellLeft = 0;   // first column and row of the glyph cell
    int16_t CellTop = 0;
    int16_t InkLeft = 0;    // what is stitched inside the cell
    int16_t InkRight = 0;
    int16_t InkTop = 0;
    int16_t InkBottom = 0;
};

// Entries 1..144 (0 unused).
inline std::array<FontCharRecord, kFontGlyphCount + 1> FontChars{};
// Smallest gap above and below the ink of the defined glyphs (0 when none is
// defined) and the widest glyph, in stitches.
inline int16_t FontTopMargin = 0;
inline int16_t FontBottomMargin = 0;
inline int16_t FontMaxWidth = 0;

} // namespace tme
