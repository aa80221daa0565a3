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
#include <string>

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

// The 144 characters of every stitched font (Windows-1252), glyph n being
// character n (1-based): 142 letters, digits and signs, then the double
// quotation mark and the space.
const std::string& FontCharSet();

// Fills the code field of the 144 entries of FontChars (once at start-up;
// again does no harm).
void FontCharsInit();

// The glyph number 1..144 of a character code; 0 when the set lacks it, and
// 0 with onlyDefined when the loaded font has no glyph there.
int16_t FontGlyphIndex(int32_t code, bool onlyDefined);

// The stand-in of a character a font lacks: the other case of a plain letter,
// the base letter of an accented one; any other code as it is.
int32_t CharFallback(int32_t code);

// The text reduced to what the loaded font can stitch: line breaks and
// spaces stay, a character the font lacks becomes its stand-in when the font
// has that, else it goes.
std::string FontTextMap(const std::string& text);

// The character of the first defined glyph; "" when none is defined.
std::string FontFirstChar();

// Loads the stitched font of an own pattern file (packed or not) into the
// shared font object (FontObjectIndex, window slot 0) and fills FontChars.
// The single plain pen of a one-colour font takes the identity of the current
// window's current pen. False when the file could not be read (the previous
// font is gone then, and ContentLoadFailed tells it).
bool StitchedFontLoad(const std::string& path);

// The object-table slot of the loaded font (0: none).
inline int16_t FontObjectIndex = 0;

// What the reader of another program's stitched-font file tells of the sheet
// it loaded (the glyphs side by side in rows); Read is false while no such
// file was read.
struct FontSheetInfo {
    bool Read = false;
    std::string FontName, Second, Third;
    int16_t GlyphWidth = 0, GlyphHeight = 0, Descent = 0;
    bool Capitals = false, Smalls = false, Digits = false;
    std::string Further;
    int16_t PerRow = 0;
};
inline FontSheetInfo FontSheet;

// The characters of a sheet in its order: "A".."Z", "a".."z", "0".."9" as
// it holds them, then the further characters.
std::string FontSheetCharacters(const FontSheetInfo& sheet);

// The glyph cell of the loaded font (from its saved window settings).
inline int16_t FontCellWidth = 0;
inline int16_t FontCellHeight = 0;
inline int16_t FontBelowBase = 0;

} // namespace tme
