#pragma once
// The two strips of the main window that the active pattern object draws:
// the tool strip (fifteen 20 x 20 pixel buttons, available or not, the
// window's tool framed) and the palette strip (one 300-twip slot per palette
// position with its pen's swatch, the current pen framed, two scroll arrows
// beside it when not every pen fits).
#include <array>
#include <cstdint>

namespace tme {

class c_Object;
class DrawSurface;
class PictureBox;

constexpr int kPaletteTools = 15;
// Width of one strip slot in twips (20 pixels at 15 twips a pixel).
constexpr float kStripSlotTwips = 300.0f;

// Which tools the object's window can use now, from the pattern kind and
// the current pen's tool bits (the decision the tool strip shows).
std::array<bool, kPaletteTools> PaletteToolsAvailable(const c_Object& object);

// Draws the tool strip from the button pictures (300 x 40 pixels: row 0
// the unavailable look, row 20 the available one) and frames the window's
// tool. The menus that follow the pattern kind and the available tools are
// the caller's (ToolPaletteDraw of the main window).
void DrawPaletteFunctions(c_Object& object, DrawSurface& strip, const DrawSurface& buttons);

// Lays out, scrolls by scrollBy positions (0: in place) and draws the
// palette strip; the arrows picture shows the two arrows (from the 40 x 40
// arrow pictures: row 0 active, row 20 inactive) when not every pen fits.
// The strip is placed at 4800 twips (75 in the simple interface) of the
// window that holds it; its width follows the number of slots shown.
// Writes PaletteShown and PaletteScroll of the object and the program-wide
// copy PalStripFirst.
void DrawPaletteColors(c_Object& object, PictureBox& strip, PictureBox& arrows, const DrawSurface& arrowPictures,
                       int16_t scrollBy);

// The layout step alone: slots that fit a free width (twips), and the
// shown count and scroll for a palette of penCount pens scrolled by
// scrollBy from scroll. arrows: the arrows are shown.
struct PaletteStripLayout {
    int16_t Shown = 0;
    int16_t Scroll = 0;
    bool Arrows = false;
};
PaletteStripLayout PaletteStripLayoutFor(int32_t freeWidthTwips, int16_t penCount, int16_t scroll,
                                         int16_t scrollBy);

} // namespace tme
