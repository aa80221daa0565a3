// French knots and beads.
#include "render/b_PointStitches.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_BackStitches.h"
#include "render/b_CellSymbols.h"

namespace tme {

namespace {

// The shaded look: a pale body is darkened and keeps its own colour as the
// highlight; a dark one gets a lighter highlight. Flat: c1 stays as it is.
void PointShade(Color& c0, Color& c1) {
    if (CfgDspBck3D == 0) return;
    ColorSplit(c0);
    if (ColorComponent(3, ColorR, ColorG, ColorB) > 128) {
        c1 = ColorShade(c0, 2);
        std::swap(c0, c1);
    } else {
        c1 = ColorShade(c0, 1);
    }
}

// The pen's symbol, or its number when the cells show numbers.
void PointSymbol(DrawSurface& canvas, float x, float y, float w, float h, const PalEnt& pen, int16_t penNumber,
                 Color textColor) {
    const int16_t code = PenNumbersShown() ? penNumber : pen.Symbol;
    CellSymbolDraw(canvas, x, y, w, h, pen.SymbolFont, code, textColor, -1);
}

} // namespace

void KnotDraw(DrawSurface& canvas, int16_t showSymbols, float x, float y, float cellW, float cellH, const PalEnt& pen,
              int16_t colorSet, int16_t penNumber) {
    // The colour set comes from the window: one outside the pen's colours
    // draws nothing rather than read past them.
    if (colorSet < -1 || colorSet > 4) return;
    const bool blackSymbols = CfgDispStyl == 3;
    Color c0 = blackSymbols ? Color(0) : pen.Colors[colorSet];
    const Color c3 = blackSymbols ? Color(0xFFFFFF) : pen.Colors[-1];
    Color c1 = c0;
    PointShade(c0, c1);

    const float tx = TwipsPerPixelX;
    const float f = BackStitchWidthFactor(0);
    const float r = std::max(0.75f * cellW * f, tx);
    const float cx = x * cellW, cy = y * cellH;
    const float d = static_cast<float>(IntDiv(0.05 * cellW, tx)) * tx;

    canvas.SetFillColor(c0);
    canvas.SetFillStyle(vbFSSolid);
    if (d != 0.0f) {
        const float sx = 0.433f * d, sy = 0.25f * d;
        const std::pair<float, float> centres[] = {{cx, cy - d}, {cx - sx, cy + sy}, {cx + sx, cy + sy}};
        for (const auto& [px, py] : centres) canvas.Circle(px, py, r, c0);
        if (CfgDspBck3D != 0) {
            canvas.SetFillColor(c1);
            const float r2 = std::max(0.6f * r, tx);
            for (const auto& [px, py] : centres) canvas.Circle(px, py, r2, c1);
            const int16_t w = static_cast<int16_t>(std::max<int64_t>(1, IntDiv(d, tx)));
            const int16_t oldWidth = canvas.DrawWidth();
            canvas.SetDrawWidth(w);
            const float L = r - static_cast<float>(w) * tx * 0.5f;
            canvas.Line(cx, cy, cx, cy + 1.0316f * L, c0);
            canvas.Line(cx, cy, cx - 0.89346f * L, cy - 0.51586f * L, c0);
            canvas.Line(cx, cy, cx + 0.89346f * L, cy - 0.51586f * L, c0);
            canvas.SetDrawWidth(oldWidth);
        }
    } else {
        canvas.Circle(cx, cy, r, c0);
        if (CfgDspBck3D != 0) {
            canvas.SetFillColor(c1);
            canvas.Circle(cx, cy, 0.0f, c1);
        }
    }
    canvas.SetFillStyle(vbFSTransparent);
    if (blackSymbols || showSymbols != 0) PointSymbol(canvas, cx - r, cy - r, 2.0f * r, 2.0f * r, pen, penNumber, c3);
}

// The overlay keeps bead sprites between drawings and knows them by what this
// reads of the pen (its BeadLook): whatever more is read here goes there too.
void BeadDraw(DrawSurface& canvas, int16_t showSymbols, float x, float y, float cellW, float cellH, const PalEnt& pen,
              int16_t penNumber) {
    const bool blackSymbols = CfgDispStyl == 3;
    Color c0 = blackSymbols ? Color(0) : pen.Colors[1];
    const Color c3 = blackSymbols ? Color(0xFFFFFF) : pen.Colors[-1];
    Color c1 = c0;
    PointShade(c0, c1);
    const Color c2 = CfgDispBdOl != 0 ? Color(0) : c0;

    canvas.SetFillColor(c0);
    canvas.SetFillStyle(vbFSSolid);
    const float bx = std::floor(x * cellW + 0.5f), by = std::floor(y * cellH + 0.5f);
    canvas.Circle(bx, by, std::max(0.4f * cellW, 15.0f), c2);
    if (CfgDspBck3D != 0) {
        canvas.SetFillColor(c1);
        canvas.Circle(bx + 0.15f * cellW, by - 0.15f * cellH, std::max(0.15f * cellW, 15.0f), c0);
    }
    canvas.SetFillStyle(vbFSTransparent);
    if (blackSymbols || showSymbols != 0)
        PointSymbol(canvas, (x - 0.5f) * cellW, (y - 0.5f) * cellH, cellW, cellH, pen, penNumber, c3);
}

} // namespace tme
