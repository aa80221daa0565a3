#pragma once
// The text objects of the text tool: a text written with a system font (its
// dark pixels become full cross stitches) or with the loaded stitched font
// (its glyphs copied side by side). Each builder makes the current window's
// "Text" object (or the stitched font's "FontPrev" sample) from the live
// pattern used as scratch space, and makes the window's document current
// again afterwards.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "pattern/b_HandlerObjects.h"

namespace tme {

// The "FontPrev" sample object of the loaded stitched font (0: none).
inline int16_t FontPreviewSlot = 0;

// The object that holds one glyph while it is copied out of the stitched
// font into a text object ("FontClip"; 0: none between copies).
inline int16_t FontClipSlot = 0;

// Each window's "Text" object (object-table slot by window slot, 0: none):
// the objects the text tool places (InsertObjectTables).
inline std::array<int16_t, 65>& WindowTextObject = InsertObjectTables[3];

// ---------------------------------------------------------------------------
// System fonts

// The picture of a text as the builder draws it: black on white, margins of
// 4 pixels left and right, lines split at CR LF and aligned (0 left,
// 1 centre, 2 right), at 96 pixels per inch.
QImage TextPicture(const std::string& fontName, float fontSize, const std::string& text, int16_t align, bool italic);

// The stitches of a picture: a pixel is ink when its colour (red in the high
// byte) is below the threshold (0xC0C0C0 for thin 0, 0x808080 for thin 1);
// the grid is the ink's bounding box with one empty cell on every side, 1 for
// a stitch, inverted with inverse. Empty (width 0) when there is no ink.
struct TextCells {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Cells;   // x fastest
    uint8_t At(int32_t x, int32_t y) const {   // 1-based
        return Cells[static_cast<size_t>(y - 1) * static_cast<size_t>(Width) + static_cast<size_t>(x - 1)];
    }
};
TextCells TextInkCells(const QImage& picture, int16_t thin, bool inverse);

// The cells of a text as TextObjectBuild makes them: an empty text is "A";
// a text without ink is replaced by "B", "C", ... up to character 255 (then
// the result is empty).
TextCells TextCellsFor(const std::string& fontName, float fontSize, const std::string& text, int16_t align,
                       bool inverse, bool italic, int16_t thin);

// Builds the current window's "Text" object with a system font. Nothing
// changes when no text gives ink.
void TextObjectBuild(const std::string& fontName, float fontSize, const std::string& text, int16_t align,
                     int16_t inverse, bool italic, int16_t thin);

// ---------------------------------------------------------------------------
// Stitched fonts

// Where each glyph of a text goes in the object: glyph number, column and
// row of the ink rectangle's top-left cell (1-based).
struct GlyphPlace {
    int16_t Glyph = 0;
    int32_t X = 0;
    int32_t Y = 0;
};
struct FontTextLayoutResult {
    int32_t Width = 0;    // the object's size (0: nothing to stitch)
    int32_t Height = 0;
    std::vector<GlyphPlace> Glyphs;
};
// Lays a text out with the loaded font's table (FontChars and metrics).
FontTextLayoutResult FontTextLayout(const std::string& text, int16_t align);

// Builds the current window's "Text" object (preview false) or the
// "FontPrev" sample (preview true, one cell larger each way) with the loaded
// stitched font. An empty text takes the font's first defined character.
// The object starts as a text object of TextObjectBuild (the fabric, the
// window's pen, a full cross) and takes each glyph's ink rectangle pasted
// from the font's object: the glyph's pens join its palette, and its
// quarters, back stitches, knots and beads come with it.
void FontPreviewBuild(const std::string& text, int16_t align, bool preview);

} // namespace tme
