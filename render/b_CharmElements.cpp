// The figures among the charm elements: filled and outlined circles and
// boxes, lines, flood fills, the pen, lines in the line colour and ellipses.
// Each figure goes into the tile mask in the mask ink and into the tile
// colour picture in its colours.
#include <algorithm>
#include <array>
#include <cmath>

#include "pattern/c_Object.h"
#include "core/b_ProgramState.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_BackStitches.h"
#include "render/b_CharmDraw.h"
#include "render/b_Overlay.h"

namespace tme {

namespace {

// The widest pen a pen element may ask for (pixels).
constexpr double kCharmPenMax = 255.0;

// How far outside the tile a box edge or line end is kept (twips): beyond
// the widest pen, so what is cut away never shows.
float CharmMargin() { return static_cast<float>(kCharmPenMax + 45.0) * std::max(TwipsPerPixelX, TwipsPerPixelY); }

// A box corner brought near the tile: the edges that lie outside stay
// outside, so the visible part is the same.
float CharmNear(float v, float size) { return std::clamp(v, -CharmMargin(), size + CharmMargin()); }

// The segment clipped to the tile widened by the margin; false when nothing
// of it is near the tile.
bool CharmClipLine(float& x1, float& y1, float& x2, float& y2, float w, float h) {
    const double lo[2] = {-CharmMargin(), -CharmMargin()}, hi[2] = {w + CharmMargin(), h + CharmMargin()};
    const double p0[2] = {x1, y1}, d[2] = {static_cast<double>(x2) - x1, static_cast<double>(y2) - y1};
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0) {
            if (p0[k] < lo[k] || p0[k] > hi[k]) return false;
            continue;
        }
        double a = (lo[k] - p0[k]) / d[k], b = (hi[k] - p0[k]) / d[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    if (t0 == 0.0 && t1 == 1.0) return true;   // wholly near: drawn as it is
    x1 = static_cast<float>(p0[0] + t0 * d[0]);
    y1 = static_cast<float>(p0[1] + t0 * d[1]);
    x2 = static_cast<float>(p0[0] + t1 * d[0]);
    y2 = static_cast<float>(p0[1] + t1 * d[1]);
    return true;
}

void CharmFilledCircle(DrawSurface& s, float x, float y, float r, Color fill, Color outline) {
    s.SetFillStyle(vbFSSolid);
    s.SetFillColor(fill);
    s.Circle(x, y, r, outline);
    s.SetFillStyle(vbFSTransparent);
}

// Ellipse about (x, y) with half axes hx, hy (both above 0).
void CharmEllipse(DrawSurface& s, float x, float y, float hx, float hy, Color outline) {
    const float r = hx > hy ? hx : hy;
    s.Circle(x, y, r, outline, std::nullopt, std::nullopt, hy / hx);
}

// The border fill of kind 6 in one buffer.
void CharmFloodFill(DrawSurface& s, float x, float y, Color fill, Color border) {
    s.SetFillStyle(vbFSSolid);
    s.SetFillColor(fill);
    const int64_t px = IntDiv(x, TwipsPerPixelX), py = IntDiv(y, TwipsPerPixelY);
    // A seed outside the buffer fills nothing (the region lies in another tile).
    if (px >= 0 && py >= 0 && px < s.PixelWidth() && py < s.PixelHeight())
        ExtFloodFill(s.hDC(), static_cast<int>(px), static_cast<int>(py), border, FLOODFILLBORDER);
    s.SetFillStyle(vbFSTransparent);
}

void CharmPenSet(CharmPass& pass, const CharmElement& e) {
    const float a = e.X1;
    double width;
    if (a == 0.0f) {
        width = pass.Frame->BsWidthPx;
    } else if (a == -1.0f || a == -2.0f || a == -3.0f || a == -4.0f) {
        const float w = BackStitchWidthFactor(static_cast<int16_t>(-a)) * pass.Frame->CellW / TwipsPerPixelX;
        width = RoundHalfEven(std::max(1.0f, w));
    } else {
        width = std::isfinite(a) ? RoundHalfEven(a) : 1.0;
    }
    // A width the surface has no pen for is brought into 1..255.
    const int16_t w = static_cast<int16_t>(std::clamp(width, 1.0, kCharmPenMax));
    const double b = std::isfinite(e.Y1) ? RoundHalfEven(e.Y1) : -1.0;
    // A style outside the surface's pen styles leaves the style as it is.
    const bool styleOk = b >= 0.0 && b <= 6.0;
    for (DrawSurface* s : {pass.Mask, pass.Colors}) {
        s->SetDrawWidth(w);
        if (styleOk) s->SetDrawStyle(static_cast<int16_t>(b));
    }
}

} // namespace

void CharmShapeDraw(CharmPass& pass, const CharmElement& e) {
    DrawSurface& mask = *pass.Mask;
    DrawSurface& colors = *pass.Colors;
    std::array<float, 4> P = pass.P;
    if (e.Kind == 3 || e.Kind == 4) {
        P = {CharmNear(P[0], pass.TileW), CharmNear(P[1], pass.TileH), CharmNear(P[2], pass.TileW),
             CharmNear(P[3], pass.TileH)};
    } else if ((e.Kind == 5 || e.Kind == 8) && !CharmClipLine(P[0], P[1], P[2], P[3], pass.TileW, pass.TileH)) {
        return;
    }
    const auto& C = pass.C;
    switch (e.Kind) {
    case 1:   // filled circle
        CharmFilledCircle(mask, P[0], P[1], P[2], C[0], C[0]);
        CharmFilledCircle(colors, P[0], P[1], P[2], C[1], C[2]);
        if (pass.SecondBase && (e.Flags & 8) == 0)
            CharmBevelFrame(mask, colors, 1, pass.Obj->CharmViewColors[1], pass.BevelWidth, P[0], P[1], P[2], 0.0f);
        break;
    case 2:   // circle outline
        mask.Circle(P[0], P[1], P[2], C[0]);
        colors.Circle(P[0], P[1], P[2], C[1]);
        break;
    case 3: {   // filled box
        mask.SetFillStyle(vbFSSolid);
        mask.SetFillColor(C[0]);
        mask.Box(P[0], P[1], P[2], P[3], C[0], true);
        mask.SetFillStyle(vbFSTransparent);
        colors.SetFillStyle(vbFSSolid);
        colors.SetFillColor(C[1]);
        colors.Box(P[0], P[1], P[2], P[3], C[2]);
        colors.SetFillStyle(vbFSTransparent);
        if (pass.SecondBase) {
            const int bits = e.Flags & 6;
            const int16_t shape = bits == 0 ? 4 : bits == 2 ? 2 : bits == 4 ? 3 : 0;
            if (shape != 0)
                CharmBevelFrame(mask, colors, shape, pass.Obj->CharmViewColors[1], pass.BevelWidth, P[0], P[1], P[2],
                                P[3]);
        }
        break;
    }
    case 4:   // box outline
        mask.Box(P[0], P[1], P[2], P[3], C[0]);
        colors.Box(P[0], P[1], P[2], P[3], C[1]);
        break;
    case 5:   // line
        mask.Line(P[0], P[1], P[2], P[3], C[0]);
        colors.Line(P[0], P[1], P[2], P[3], C[1]);
        break;
    case 6:   // flood fill
        CharmFloodFill(mask, P[0], P[1], Color(0), C[0]);
        CharmFloodFill(colors, P[0], P[1], C[1], C[3]);
        break;
    case 7: CharmPenSet(pass, e); break;
    case 8:   // line in the line colour
        mask.Line(P[0], P[1], P[2], P[3], C[0]);
        colors.Line(P[0], P[1], P[2], P[3], C[3]);
        break;
    case 9:   // ellipse outline
        if (!(e.X2 > 0.0f) || !(e.Y2 > 0.0f)) break;
        CharmEllipse(mask, P[0], P[1], P[2], P[3], C[0]);
        CharmEllipse(colors, P[0], P[1], P[2], P[3], C[1]);
        break;
    case 10:   // filled ellipse
        if (!(e.X2 > 0.0f) || !(e.Y2 > 0.0f)) break;
        mask.SetFillStyle(vbFSSolid);
        mask.SetFillColor(C[0]);
        CharmEllipse(mask, P[0], P[1], P[2], P[3], C[0]);
        mask.SetFillStyle(vbFSTransparent);
        colors.SetFillStyle(vbFSSolid);
        colors.SetFillColor(C[1]);
        CharmEllipse(colors, P[0], P[1], P[2], P[3], C[1]);
        colors.SetFillStyle(vbFSTransparent);
        break;
    default: break;
    }
}

} // namespace tme
