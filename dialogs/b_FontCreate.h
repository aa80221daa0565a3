#pragma once
// Making stitched fonts: an empty font of a chosen glyph cell, and a font
// drawn from a system font in one of fifteen creation styles. Both fill the
// live pattern; the caller opens it in a new pattern window and gives the
// window the glyph cell (FontWidth, FontHeight, FontBelow).
#include <cstdint>
#include <string>
#include <vector>

#include <QFont>
#include <QStringList>

namespace tme {

// The pattern size of a stitched font of w x h stitch glyph cells.
int32_t FontPatternSide(int32_t cell);

// The rows below the base line the new-font dialog offers for a height:
// 0..Int(height / 2).
int32_t FontBelowMax(int32_t height);

// The number of pens of creation style 1..15.
int16_t FontStylePens(int16_t style);

// The pen of position (x, y) of a glyph's ink box (W x H) in a style; ink
// tells whether the position is inked. 0: no stitch. Positions of the frame
// (x or y one outside the box) count as background.
int16_t FontStylePen(int16_t style, int32_t x, int32_t y, int32_t w, int32_t h, bool ink);

// The style whose sample lies under (x, y) twips of the style picture
// (5 columns by 3 rows of 900 x 525 twips).
int16_t FontStyleAt(float xTwips, float yTwips);

// One glyph of a system font: its ink box in pixels, its top offset and its
// ink (1 per pixel, x fastest). Width 0: the character left no ink.
struct GlyphInk {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Top = 0;
    std::vector<uint8_t> Ink;
    bool At(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < Width && y < Height &&
               Ink[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] != 0;
    }
};

// The font list of the font creation tool: every font family the system
// offers, in the order in which the system lists them (nothing sorted
// here), and the row to select: the one that reads exactly "Arial", else 0.
struct FontCreationList {
    QStringList Rows;
    int Selected = 0;
};
FontCreationList FontCreationFonts(const QStringList& families);

// The font the creation tool draws with: size in points at 96 pixels per
// inch, style bits 1 bold, 2 italic, 4 underline; drawn without smoothing,
// so that a pixel is ink or paper.
QFont FontForCreation(const std::string& name, float size, int16_t bits);

// Draws one character (Windows-1252 code) and crops it to its ink.
GlyphInk GlyphDraw(const QFont& font, int32_t code);

// The glyph cell of a built font.
struct FontBuildCell {
    int32_t Width = 0;
    int32_t Height = 0;
};

// Fills the live pattern with the stitched font of a system font in a
// creation style (1..15). Returns the glyph cell; width 0 when no character
// left ink (the live pattern is then unchanged).
FontBuildCell FontPatternBuild(const std::string& name, float size, int16_t bits, int16_t style);

// Fills the live pattern with an empty stitched font of w x h cells.
void FontPatternEmpty(int32_t w, int32_t h);

// The sizes a font really takes between 8 and 48 points, each once, in
// increasing order (what the font creation tool lists).
std::vector<int> FontCreationSizes(const std::string& name);

} // namespace tme
