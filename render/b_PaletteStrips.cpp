// The tool strip and the palette strip of the main window.
#include "render/b_PaletteStrips.h"

#include <algorithm>
#include <string>

#include "core/b_Controls.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Gdi.h"
#include "platform/PictureBox.h"
#include "render/b_CellSymbols.h"
#include "render/b_StitchTextures.h"

namespace tme {

namespace {

// Works out which tools and how many pens the active object can show, then paints both strips from
// those decisions. DrawPaletteFunctions takes its buttons from PaletteToolsAvailable, which reads
// the window slot and the current pen. DrawPaletteColors takes its count and scroll from
// PaletteStripLayoutFor and stores them in the object before painting, because the arrows and the
// slot loop read them back from there. StripPen guards the pen lookups of both, and StripFrame
// marks the current item in either strip.
constexpr Color kStripGrey{0x606060};
constexpr Color kStripHighlightGrey{0x808080};
constexpr Color kStripWhite{0xFFFFFF};

// The frame of the current item at slot (from 0): two outline squares.
void StripFrame(DrawSurface& s, int32_t slot) {
    // At 15 twips a pixel the outer square has its corners at pixels 0 and 19 of the slot and the
    // inner one at 1 and 18; slot 2 starts at 600 twips.
    const float x = kStripSlotTwips * static_cast<float>(slot);
    s.Box(x, 0.0f, x + 285.0f, 285.0f, SkinColors[9]);
    s.Box(x + 15.0f, 15.0f, x + 270.0f, 270.0f, SkinColors[10]);
}

// Pens are numbered 0 to PenCount inclusive, so PenCount itself is accepted as long as the vector
// holds it. Null means no such pen, and callers have to test for it.
const PalEnt* StripPen(const c_Object& o, int16_t pen) {
    if (pen < 0 || pen > o.PenCount || static_cast<size_t>(pen) >= o.Pens.size()) return nullptr;
    return &o.Pens[static_cast<size_t>(pen)];
}

} // namespace

std::array<bool, kPaletteTools> PaletteToolsAvailable(const c_Object& object) {
    std::array<bool, kPaletteTools> on{};
    const WindowSlot* win = WindowIfUsed(object.OwnerWindow);
    // The kinds are tested in this order and the first match returns, so neither the current pen
    // nor FromPicture matters for kind 2.
    if (object.ClassIsTyp(2) != 0) {
        on[1] = on[2] = true;
        return on;
    }
    if ((win && win->FromPicture != 0) || object.ClassIsTyp(1) != 0) {
        on[14] = true;
        return on;
    }
    on[0] = on[14] = true;
    // Without a window slot pen 0 decides. If that pen is missing too, floss is false and the tool
    // bits are 0, which leaves tools 0 and 14, and 11 for a plain pattern.
    const PalEnt* p = StripPen(object, win ? win->CurPen : int16_t(0));
    const bool floss = p && p->Kind[1] == 0;
    const bool plain = object.ClassIsTyp(6) == 0;
    const uint8_t bits = p ? p->Wish : 0;
    if (bits & 1) {
        on[1] = true;
        on[2] = on[3] = on[4] = plain;
    }
    // Bit i + 1 of the pen's Wish switches tools[i]. A Wish of 5 has bits 0 and 2 set: bit 0 gave
    // tools 1 to 4 above, and bit 2 gives tool 6.
    const int tools[5] = {5, 6, 7, 8, 9};
    for (int i = 0; i < 5; ++i)
        if (bits & (2 << i)) on[static_cast<size_t>(tools[i])] = plain;
    on[10] = floss;
    on[11] = plain;
    on[12] = floss && plain;
    on[13] = floss;
    return on;
}

void DrawPaletteFunctions(c_Object& object, DrawSurface& strip, const DrawSurface& buttons) {
    // The whole unavailable row goes down first; the loop then covers just the available buttons
    // with their other look.
    BitBlt(strip.hDC(), 0, 0, 300, 20, const_cast<DrawSurface&>(buttons).hDC(), 0, 0, SRCCOPY);
    const std::array<bool, kPaletteTools> on = PaletteToolsAvailable(object);
    for (int k = 0; k < kPaletteTools; ++k)
        if (on[static_cast<size_t>(k)])
            BitBlt(strip.hDC(), 20 * k, 0, 20, 20, const_cast<DrawSurface&>(buttons).hDC(), 20 * k, 20, SRCCOPY);
    const WindowSlot* win = WindowIfUsed(object.OwnerWindow);
    StripFrame(strip, win ? win->Tool : 0);
    strip.Refresh();
}

PaletteStripLayout PaletteStripLayoutFor(int32_t freeWidthTwips, int16_t penCount, int16_t scroll,
                                         int16_t scrollBy) {
    // With 3600 twips free 12 slots fit. Twenty pens do not, so two slots are given up for the
    // arrows and 10 are shown; scroll 8 moved by 5 makes 13, which is held at 20 - 10 = 10.
    PaletteStripLayout l;
    const int32_t fit = std::max<int32_t>(freeWidthTwips, 0) / 300;
    if (penCount > fit) {
        l.Shown = static_cast<int16_t>(std::max<int32_t>(fit - 2, 0));
        // Added in 32 bits, so a large scrollBy cannot overflow before the clamp.
        const int32_t wanted = static_cast<int32_t>(scroll) + scrollBy;
        l.Scroll = static_cast<int16_t>(std::clamp<int32_t>(wanted, 0, penCount - l.Shown));
        l.Arrows = true;
    } else {
        l.Shown = std::max<int16_t>(penCount, 0);
        l.Scroll = 0;
    }
    return l;
}

void DrawPaletteColors(c_Object& object, PictureBox& strip, PictureBox& arrows, const DrawSurface& arrowPictures,
                       int16_t scrollBy) {
    const float left = CfgTinyGUI != 0 ? 75.0f : 4800.0f;
    strip.SetLeft(left);
    const QWidget* holder = strip.window();
    int32_t freeWidth = ClientWidth(holder, true) - static_cast<int32_t>(left);
    if (CfgDspClock == -1) freeWidth -= 510;
    const PaletteStripLayout l = PaletteStripLayoutFor(freeWidth, object.PenCount, object.PaletteScroll, scrollBy);
    object.PaletteShown = l.Shown;
    object.PaletteScroll = l.Scroll;
    PalStripFirst = object.PaletteScroll;
    arrows.setVisible(l.Arrows);

    // The arrows: inactive at the end they point to.
    DrawSurface& pics = const_cast<DrawSurface&>(arrowPictures);
    // When every pen fits, the scroll is 0 and the shown count equals PenCount, so both ends are
    // reached at once.
    const bool atStart = object.PaletteScroll == 0;
    const bool atEnd = object.PaletteScroll + object.PaletteShown == object.PenCount;
    BitBlt(arrows.hDC(), 0, 0, 20, 20, pics.hDC(), 0, atStart ? 20 : 0, SRCCOPY);
    BitBlt(arrows.hDC(), 20, 0, 20, 20, pics.hDC(), 20, atEnd ? 20 : 0, SRCCOPY);
    arrows.PictureFromImage();
    arrows.Refresh();

    const float width = kStripSlotTwips * static_cast<float>(object.PaletteShown);
    strip.SetSize(width, 300.0f);  // one row of 300-twip cells
    arrows.SetLeft(left + width);

    strip.ClearPicture();
    strip.Cls();
    strip.SetFillStyle(vbFSSolid);
    const WindowSlot* win = WindowIfUsed(object.OwnerWindow);
    const bool blends = win && win->ShowBlends == 1;
    const bool symbols = (win && win->ShowSymbols != 0) || (CfgDispStyl == 3 && object.ClassIsTyp(0) == 0);
    const int32_t last = std::min<int32_t>(object.PenCount - object.PaletteScroll, object.PaletteShown);
    for (int32_t i = 1; i <= last; ++i) {
        const float x = kStripSlotTwips * static_cast<float>(i - 1);
        // Positions count from 1: with a scroll of 4 the first slot shows position 5. The position
        // is then turned into a pen number.
        const int16_t penNo = object.ColorPenFromPos(static_cast<int16_t>(object.PaletteScroll + i));
        const PalEnt* p = StripPen(object, penNo);
        strip.SetFillColor(SkinColors[1]);
        strip.Box(x + 15.0f, 15.0f, x + 270.0f, 465.0f, SkinColors[1]);
        if (!p) continue;
        if (p->Kind[1] == 0) {
            std::vector<Color> threads;
            if (blends) {
                // Only threads with a maker code count as parts of a blend. With none or one of
                // them the slot falls back to the single swatch of Colors[0].
                for (int j = 1; j <= 4; ++j)
                    if (!TrimBlanks(p->MakerCode[j]).empty()) threads.push_back(p->Colors[j]);
            }
            const int n = blends ? static_cast<int>(threads.size()) : 1;
            if (n > 1) {
                // The swatch is 225 twips high inside its margins, so three threads get bands of
                // 75 twips each.
                const float h = 225.0f / static_cast<float>(n);
                for (int j = 1; j <= n; ++j) {
                    strip.SetFillColor(threads[static_cast<size_t>(j - 1)]);
                    strip.Box(x + 30.0f, 30.0f + static_cast<float>(j - 1) * h, x + 255.0f,
                              30.0f + static_cast<float>(j) * h, SkinColors[9]);
                }
            } else if (CfgRealThrd != 0) {
                // The texture has to be loaded for this pen just before the copy, as the same box
                // serves each slot in turn. The copy is in pixels: 2 pixels are the 30 twips of
                // margin used by the other swatches.
                TextureLoadThread(p->Colors[0]);
                BitBlt(strip.hDC(), 20 * (i - 1) + 2, 2, 16, 16, RealThrBox(1).hDC(), 0, 0, SRCCOPY);
            } else {
                strip.SetFillColor(p->Colors[0]);
                strip.Box(x + 30.0f, 30.0f, x + 255.0f, 255.0f, kStripGrey);
            }
        } else {
            // Pens of another kind are shown as a disc with a small white highlight up and to the
            // right of its centre.
            strip.SetFillColor(p->Colors[1]);
            strip.Circle(x + 135.0f, 150.0f, 105.0f, kStripGrey);
            strip.SetFillColor(kStripWhite);
            strip.Circle(x + 165.0f, 105.0f, 30.0f, kStripHighlightGrey);
        }
        // Drawn after the swatch so that it lies on top of it; the pen number takes the symbol's
        // place while numbers are shown.
        if (symbols)
            CellSymbolDraw(strip, x + 60.0f, 60.0f, 180.0f, 180.0f, p->SymbolFont,
                           PenNumbersShown() ? penNo : p->Symbol, p->Colors[-1], -1);
    }
    // The frame's squares must not be filled, or they would cover the swatch they surround.
    strip.SetFillStyle(vbFSTransparent);
    if (CfgTinyGUI == 0 && win) {
        try {
            // Position 7 with a scroll of 4 is slot 2. A pen that is scrolled out of view gives a
            // slot below 0 or past the last one, so its frame falls outside the strip.
            const int32_t slot = static_cast<int32_t>(object.ColorPosFromPen(win->CurPen)) - object.PaletteScroll - 1;
            StripFrame(strip, slot);
        } catch (...) {
            // A frame that cannot be drawn is left out.
        }
    }
    strip.Refresh();
}

} // namespace tme
