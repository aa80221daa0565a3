// Line records drawing.
#include "render/b_LineRecords.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_GridLines.h"
#include "render/b_ViewContext.h"

namespace tme {

namespace {

// One record's rectangle in twips of the target.
struct LineRecordBox {
    // Measured from the target's top left corner, so a record scrolled partly out of view has
    // negative values. Right - Left equals Width and Bottom - Top equals Height.
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    float CentreX = 0, CentreY = 0, Width = 0, Height = 0;
};

// Record coordinates are in half cells and cells count from 1, both end cells included. With X1 =
// 6, X2 = 10, ox = 1 and cw = 150 the record covers cells 3 to 5: Left is 150, Right 600, CentreX
// 375 and Width 450.
LineRecordBox LineRecordBoxOf(const BSRecord& r, float ox, float oy, float cw, float ch) {
    const float x1 = r.X1 / 2.0f, x2 = r.X2 / 2.0f, y1 = r.Y1 / 2.0f, y2 = r.Y2 / 2.0f;
    LineRecordBox b;
    b.Left = (x1 - ox - 1.0f) * cw;
    b.Top = (y1 - oy - 1.0f) * ch;
    b.Right = (x2 - ox) * cw;
    b.Bottom = (y2 - oy) * ch;
    b.CentreX = ((x1 + x2) / 2.0f - ox - 0.5f) * cw;
    b.CentreY = ((y1 + y2) / 2.0f - oy - 0.5f) * ch;
    b.Width = (x2 - x1 + 1.0f) * cw;
    b.Height = (y2 - y1 + 1.0f) * ch;
    if (!std::isfinite(b.Left) || !std::isfinite(b.Top) || !std::isfinite(b.Width) || !std::isfinite(b.Height))
        RaiseError(ErrOverflow, "a line record lies beyond the drawing's range");
    return b;
}

// The ellipse inscribed in the box, outlined in c (no fill of its own).
void LineRecordEllipse(DrawSurface& target, const LineRecordBox& b, Color c) {
    // A record whose end lies before its start can have no width or height; leaving here also
    // keeps the ratio below from dividing by zero.
    if (b.Width <= 0.0f || b.Height <= 0.0f) return;
    // The radius is half the longer side and the ratio shrinks the other axis: a box of 450 by 300
    // gives radius 225 and ratio 0.667, so half axes of 225 and 150.
    target.Circle(b.CentreX, b.CentreY, std::max(b.Width, b.Height) / 2.0f, c, std::nullopt, std::nullopt,
                  b.Height / b.Width);
}

// Puts the first skin colour and its shades back however the shading ends.
class LineRecordShadesScope {
public:
    // The old values are saved in the initialiser list, before the body overwrites the shared
    // colour that SkinShadesMake works from.
    explicit LineRecordShadesScope(Color base) : colour_(SkinColors[0]), shades_(SkinShades) {
        SkinColors[0] = base;
        SkinShadesMake();
    }
    ~LineRecordShadesScope() {
        SkinColors[0] = colour_;
        SkinShades = shades_;
    }
    // Not copyable, as a second object would write the saved colours back a second time.
    LineRecordShadesScope(const LineRecordShadesScope&) = delete;
    LineRecordShadesScope& operator=(const LineRecordShadesScope&) = delete;

private:
    Color colour_;
    std::array<Color, 8> shades_;
};

} // namespace

// Draws in four passes over the records, and their order is what counts: hidden regions cover what
// lies inside them, then cut regions are filled over that, and the shading comes last. Styles 2
// and 3 are hidden regions, 4 to 6 drawn shapes, 1 a cut region.
void LineRecordsDraw(c_Object& object, DrawSurface& target, float cellW, float cellH) {
    ViewLayerEnter("LineRecordsDraw");
    // The records 1..count that exist (a damaged count reads no further).
    const std::vector<BSRecord>& records = object.LineRecords;
    const int32_t count = std::clamp<int32_t>(object.LineRecordCount, 0, static_cast<int32_t>(records.size()) - 1);
    if (count <= 0) return;

    float ox = 0.0f, oy = 0.0f;
    // The same choice of origin as the grid picture makes, so that the records stay on its cells:
    // the rendered area first, then the window's scroll position, else 0, 0.
    if (Render.Active != 0) {
        ox = static_cast<float>(Render.OriginX);
        oy = static_cast<float>(Render.OriginY);
    } else if (const WindowSlot* w = WindowIfUsed(object.OwnerWindow)) {
        ox = w->ViewFirst[0];
        oy = w->ViewFirst[1];
    }
    const float px = TwipsPerPixelX, py = TwipsPerPixelY;
    // One screen pixel scaled to the page: at 300 dpi 300 / 96 + 0.5 = 3.625, so 3.
    const int16_t base = Render.Dpi != 0 ? CheckedRound<int16_t>(std::floor(Render.Dpi / 96.0 + 0.5)) : int16_t{1};
    // Shapes get a triple line once a cell is wider than five pixels; with 15 twips to the pixel
    // that means above 75 twips.
    const int16_t thick = 5.0f * px < cellW ? CheckedMul<int16_t>(base, 3) : base;
    const Color back = TranslateColor(target.BackColor());
    const Color contrast = object.FabricContrast;
    const auto record = [&](int32_t i) -> const BSRecord& { return records[static_cast<size_t>(i)]; };

    // Pass 1: hidden regions' outlines and the drawn shapes, with a grid of lines.
    if (CfgDispGrdC >= 1 && CfgDispGrdC <= 3) {
        const Color faint = ColorBlend(back, contrast, 4, 1);
        for (int32_t i = 1; i <= count; ++i) {
            const BSRecord& r = record(i);
            if (r.Style < 2 || r.Style > 6) continue;
            const LineRecordBox b = LineRecordBoxOf(r, ox, oy, cellW, cellH);
            switch (r.Style) {
            case 2:
                target.SetDrawWidth(base);
                target.Box(b.Left, b.Top, b.Right, b.Bottom, faint);
                break;
            case 3:
                target.SetDrawWidth(base);
                LineRecordEllipse(target, b, faint);
                break;
            case 4:
                target.SetDrawWidth(thick);
                target.Box(b.Left, b.Top, b.Right, b.Bottom, contrast);
                // The label belongs to the box of style 4; the other shapes have none.
                SizeLabelPrint(target, r, cellW, cellH, static_cast<int16_t>(ox), static_cast<int16_t>(oy), contrast);
                break;
            case 5:
                target.SetDrawWidth(thick);
                LineRecordEllipse(target, b, contrast);
                break;
            // Just style 6 is left by the range test above: a diamond joining the middles of the
            // box's four sides.
            default:
                target.SetDrawWidth(thick);
                target.Line(b.CentreX, b.Top, b.Right, b.CentreY, contrast);
                target.Line(b.Right, b.CentreY, b.CentreX, b.Bottom, contrast);
                target.Line(b.CentreX, b.Bottom, b.Left, b.CentreY, contrast);
                target.Line(b.Left, b.CentreY, b.CentreX, b.Top, contrast);
                break;
            }
        }
        target.SetDrawWidth(1);
    }

    // Pass 2: the insides of hidden regions covered with the background.
    if (CfgDispGrdC != 0) {
        // The outline's thickness in twips, for instance 15 * 3 = 45, kept free on each side so
        // that the cover does not hide the outline from pass 1.
        const float t = CheckedRound<int16_t>(px * base);
        for (int32_t i = 1; i <= count; ++i) {
            const BSRecord& r = record(i);
            if (r.Style != 2 && r.Style != 3) continue;
            const LineRecordBox b = LineRecordBoxOf(r, ox, oy, cellW, cellH);
            if (r.Style == 2) {
                target.Box(b.Left + t, b.Top + t, b.Right - t, b.Bottom - t, back, true);
                continue;
            }
            // The ellipse shrinks twice, by t in its size and again in its radius. For a box of
            // 450 by 300 and t = 15 the sizes are 435 and 285, and the radius 217.5 - 15 = 202.5.
            const float w = b.Width - t, h = b.Height - t;
            const float radius = h > w ? h / 2.0f : w / 2.0f;
            // An ellipse too small to have an inside is skipped, which also keeps the radius
            // positive and the divisor above zero.
            if (!(radius > t) || w <= 0.0f || h <= 0.0f) continue;
            target.SetFillStyle(vbFSSolid);
            target.SetFillColor(back);
            target.Circle(b.CentreX, b.CentreY, radius - t, back, std::nullopt, std::nullopt, h / w);
            // Circle fills by the current style, so a solid one left set would fill ellipses that
            // should be outlines.
            target.SetFillStyle(vbFSTransparent);
        }
    }

    // Pass 3: cut regions filled.
    for (int32_t i = 1; i <= count; ++i) {
        const BSRecord& r = record(i);
        if (r.Style != 1) continue;
        const LineRecordBox b = LineRecordBoxOf(r, ox, oy, cellW, cellH);
        target.Box(b.Left, b.Top, b.Right, b.Bottom, object.CutFillColour, true);
    }

    // Pass 4: the recessed shading of the cut regions.
    const bool embroidery = object.ClassIsTyp(0) != 0;
    if (!(embroidery ? CfgDspEmbTx != 0 : CfgDispBack != 0)) return;
    // Made after the early return, so the shared shades change only when they are used, and they
    // are put back on leaving the function, also by an exception.
    const LineRecordShadesScope shades(object.CutFillColour);
    const int32_t tppX = std::max<int32_t>(CLng(px), 1);
    // The last shade index, one pixel per shade. With 15 twips to the pixel a cell of 75 gives 5 -
    // 1 = 4, and one of 150 gives 9, cut to 7 because there are eight shades.
    const int32_t band = std::clamp<int32_t>(CLng(cellW) / tppX - 1, 1, 7);
    const float fill1 = static_cast<float>(band + 1);
    const auto shade = [&](int32_t k) { return SkinShades[static_cast<size_t>(k)]; };
    for (int32_t i = 1; i <= count; ++i) {
        const BSRecord& r = record(i);
        if (r.Style != 1) continue;
        const LineRecordBox b = LineRecordBoxOf(r, ox, oy, cellW, cellH);
        const float L = b.Left, T = b.Top, W = b.Width, H = b.Height;
        // Line k lies k pixels inside the top and left edges and starts at the point k, k from the
        // corner, so the two sides meet in a mitre.
        for (int32_t k = 0; k <= band; ++k) {
            target.Line(L + W, T + k * py, L + k * px, T + k * py, shade(k));
            target.Line(L + k * px, T + k * py, L + k * px, T + H, shade(k));
        }
        // Set when a run on the left edge (across) or the top edge (down) begins right at the
        // region's top left corner, which then needs redrawing.
        bool across = false, down = false;
        // The runs arrive in the shared RunList, so they are used up before the second collecting
        // call. Entry 0 is not read, and a Start of 0 marks an entry to skip.
        LineChainCollectX(i, records, count);
        for (size_t j = 1; j < RunList.size(); ++j) {
            const RunRecord run = RunList[j];
            if (run.Start == 0) continue;
            const float top = (run.Start / 2.0f - oy - 1.0f) * cellH, bottom = (run.End / 2.0f - oy) * cellH;
            // Removes the left shading along the run, so that joined regions look like one
            // opening. It starts below the top band, whose shading must stay.
            target.Box(L, top + fill1 * py, L + band * px, bottom, object.CutFillColour, true);
            if (run.Start == r.Y1) across = true;
        }
        LineChainCollectY(i, records, count);
        for (size_t j = 1; j < RunList.size(); ++j) {
            const RunRecord run = RunList[j];
            if (run.Start == 0) continue;
            const float left = (run.Start / 2.0f - ox - 1.0f) * cellW, right = (run.End / 2.0f - ox) * cellW;
            target.Box(left + fill1 * px, T, right, T + band * py, object.CutFillColour, true);
            if (run.Start == r.X1) down = true;
        }
        // The corner square was spared by both loops. Open on both sides, it is filled flat; open
        // at the top only, the left edge's vertical lines are carried up through it; open at the
        // left only, the top edge's horizontal lines are carried across. With neither, the mitre
        // stands.
        if (across && down) {
            target.Box(L, T, L + band * px, T + band * py, object.CutFillColour, true);
        } else if (down) {
            for (int32_t k = 0; k <= band; ++k) target.Line(L + k * px, T, L + k * px, T + fill1 * py, shade(k));
        } else if (across) {
            for (int32_t k = 0; k <= band; ++k) target.Line(L, T + k * py, L + fill1 * px, T + k * py, shade(k));
        }
    }
}

} // namespace tme
