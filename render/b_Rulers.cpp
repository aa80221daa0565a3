// The ruler strips.
#include "render/b_Rulers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QPointer>

#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/Color.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "platform/Regions.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

// The graduation of both strips.
struct RulerScale {
    bool Stitches = false;
    float Step[2]{};            // twips between graduations, along X and Y
    int G0 = 10, G1 = 5, G2 = 0; // long tick (with a label), middle tick, short tick
    bool Fine = false;          // every graduation gets a tick, every label is printed
    int Emphasis = 5;           // every how many labels are red and bold
    float LabelOffset[2]{};     // labels shifted along the strip (stitches: into the cell)
};

RulerScale RulerScaleOf(float xBase, float yBase, float unitFactor) {
    RulerScale s;
    if (CfgStcRuler != 0) {
        s.Stitches = true;
        s.Step[0] = xBase;
        s.Step[1] = yBase;
        s.Fine = xBase > 15.0f;
        s.LabelOffset[0] = (CfgOriRuler == 3 || CfgOriRuler == 4) ? -xBase / 2.0f : xBase / 2.0f;
        s.LabelOffset[1] = (CfgOriRuler == 2 || CfgOriRuler == 4) ? -yBase / 2.0f : yBase / 2.0f;
    } else if (CfgDspUnits == 0 || CfgDspUnits == 2) {
        constexpr float kTwipsPerMm = 56.6929133858268f;
        s.Step[0] = unitFactor * kTwipsPerMm * xBase;
        s.Step[1] = unitFactor * kTwipsPerMm * yBase;
        s.Fine = xBase > 0.4f;
    } else {
        s.Step[0] = unitFactor * 180.0f * xBase;
        s.Step[1] = unitFactor * 180.0f * yBase;
        s.G0 = 8;
        s.G1 = 4;
        s.G2 = 2;
        s.Fine = true;
        s.Emphasis = 2;
    }
    return s;
}

constexpr int kRulerThickPx = 22;   // across the strip
constexpr int kRulerCapPx = 11;     // the skin's caps
constexpr int kRulerTilePx = 100;   // the skin's middle tile
// More graduations than any strip can show are not walked.
constexpr double kRulerMostSteps = 1.0e6;

// The strip's length in whole pixels: twips and twips per pixel each rounded.
int RulerLengthPx(float lengthTwips, float tpp) {
    const int64_t t = std::max<int64_t>(CLng(tpp), 1);
    return static_cast<int>(CLng(lengthTwips) / t);
}

// Background and window region of a strip by the ruler style.
void RulerBackground(PictureBox& strip, bool horizontal, int16_t style, int lengthPx) {
    const int w = horizontal ? lengthPx : kRulerThickPx, h = horizontal ? kRulerThickPx : lengthPx;
    if (style != 3) {
        strip.ClearPicture();
        strip.SetBackColor(style == 2 ? Color(0x80FFFF) : Color(0xFFFFFF));
        SetWindowRgn(&strip, CreateRectRgn(0, 0, w, h), true);
        return;
    }
    // The last drawing goes (this one becomes the picture at the end), so
    // that a skin not loaded leaves no stale ticks.
    strip.ClearPicture();
    strip.Cls();
    // The skin: an 11-pixel start cap, a 100-pixel middle tile and an
    // 11-pixel end cap along its long side. A skin not loaded (or too small)
    // leaves the strip's background.
    PictureBox& skin = WorkPicture(WorkPictureKind::AnyRulBck, horizontal ? 0 : 1);
    const int skinLong = horizontal ? skin.PixelWidth() : skin.PixelHeight();
    const int skinThick = horizontal ? skin.PixelHeight() : skin.PixelWidth();
    if (skinLong >= 2 * kRulerCapPx + kRulerTilePx && skinThick >= kRulerThickPx) {
        Dc& dst = strip.hDC();
        const Dc& src = skin.hDC();
        const auto copy = [&](int at, int from, int length) {
            if (horizontal) BitBlt(dst, at, 0, length, kRulerThickPx, src, from, 0, SRCCOPY);
            else BitBlt(dst, 0, at, kRulerThickPx, length, src, 0, from, SRCCOPY);
        };
        for (int j = 0; j <= lengthPx / kRulerTilePx; ++j) copy(kRulerTilePx * j, kRulerCapPx, kRulerTilePx);
        copy(0, 0, kRulerCapPx);
        copy(lengthPx - kRulerCapPx, kRulerCapPx + kRulerTilePx, kRulerCapPx);
    }
    SetWindowRgn(&strip, CreateRoundRectRgn(0, 0, w, h, kRulerCapPx, kRulerCapPx), true);
}

// Ticks and labels of one strip.
void RulerGraduate(PictureBox& strip, bool horizontal, const RulerScale& s, float origin) {
    const int axis = horizontal ? 0 : 1;
    const float step = s.Step[axis];
    const float length = horizontal ? strip.Width() : strip.Height();
    strip.SetForeColor(Color(0));
    strip.SetFontName("Small Fonts");
    strip.SetFontSize(7.0f);
    // A step that is not above 0 graduates nothing.
    if (!std::isfinite(step) || step <= 0.0f || !std::isfinite(origin)) return;
    const double reach = std::max({static_cast<double>(length), static_cast<double>(length) - origin,
                                   static_cast<double>(origin)});
    const double n = std::min(RoundHalfEven(reach / step), kRulerMostSteps);
    const float across = horizontal ? strip.Height() : strip.Width();
    int64_t k = 0;
    float d = 0.0f;
    for (int64_t i = 0; i <= static_cast<int64_t>(n); ++i) {
        float tick = 0.0f;
        bool label = false;
        if (i % s.G0 == 0) {
            tick = s.Stitches ? 300.0f : 150.0f;
            label = true;
        } else if (i % s.G1 == 0) {
            tick = 90.0f;
        } else if (s.G2 >= 1) {
            tick = i % s.G2 == 0 ? 60.0f : 45.0f;
        } else if (s.Fine) {
            tick = 45.0f;
        }
        const float at[2] = {origin - d, origin + d};
        for (float p : at) {
            if (p < 0.0f || p > length) continue;
            if (tick > 0.0f) {
                if (horizontal) strip.Line(p, 15.0f, p, 15.0f + tick);
                else strip.Line(15.0f, p, 15.0f + tick, p);
            }
            if (!label || !(s.Fine || k % 5 == 0)) continue;
            const std::string text = std::to_string(s.Stitches ? k * 10 : k);
            const bool emphasised = k % s.Emphasis == 0;
            strip.SetForeColor(emphasised ? Color(0x0000FF) : Color(0));
            strip.SetFontBold(emphasised);
            const float tw = strip.TextWidth(text), th = strip.TextHeight(text);
            if (horizontal) {
                strip.SetCurrentX(p - tw / 2.0f + s.LabelOffset[0]);
                strip.SetCurrentY(s.Stitches ? (across - th) / 2.0f : across - th - 15.0f);
            } else {
                strip.SetCurrentY(p - th / 2.0f + s.LabelOffset[1]);
                strip.SetCurrentX(s.Stitches ? (across - tw) / 2.0f : 165.0f);
            }
            strip.Print(text);
            strip.SetForeColor(Color(0));
        }
        if (label) ++k;
        d += step;
    }
}

// The drop shadow of a flat strip, on the form that holds it: four lines
// along its bottom and up its right end, in shades 4 to 7 of the skin.
void RulerShadow(PictureBox& strip) {
    DrawSurface* form = FormSurfaceOf(&strip);
    if (!form) return;
    const float px = TwipsPerPixelX, py = TwipsPerPixelY;
    const float w = strip.Width(), h = strip.Height();
    for (int i = 0; i < 4; ++i) {
        const Color c = SkinShades[static_cast<size_t>(4 + i)];
        const float x0 = strip.Left() + 105.0f, y0 = strip.Top() + h - py + i * py;
        const float x1 = x0 + w - 120.0f + i * px;
        form->Line(x0, y0, x1, y0, c);
        form->Line(x1, y0, x1, y0 - (h - 120.0f + i * py), c);
    }
}

// What the strips were last drawn from and their pictures then: the same
// call finding them as it left them draws nothing.
struct RulerDrawn {
    bool Valid = false;
    QPointer<PictureBox> Strips[2];
    std::array<float, 5> Args{};
    std::array<int16_t, 4> Settings{};
    float Tpp[2]{};
    QRect Geometry[2];
    qint64 Pictures[2]{};
    qint64 Skins[2]{};
    std::array<Color, 8> Shades{};
    const DrawSurface* Forms[2]{};
    qint64 FormPictures[2]{};
};

RulerDrawn& LastRulers() {
    static RulerDrawn last;
    return last;
}

// The strips' state as the drawing depends on it (the form pictures only
// where the flat styles cast their shadow on them).
RulerDrawn RulerStateOf(PictureBox& h, PictureBox& v, int16_t style, const std::array<float, 5>& args) {
    RulerDrawn d;
    d.Valid = true;
    d.Strips[0] = &h;
    d.Strips[1] = &v;
    d.Args = args;
    d.Settings = {style, CfgStcRuler, CfgOriRuler, CfgDspUnits};
    d.Tpp[0] = TwipsPerPixelX;
    d.Tpp[1] = TwipsPerPixelY;
    PictureBox* strips[2] = {&h, &v};
    for (int i = 0; i < 2; ++i) {
        d.Geometry[i] = strips[i]->geometry();
        d.Pictures[i] = strips[i]->Image().cacheKey();
        d.Skins[i] = style == 3 ? WorkPicture(WorkPictureKind::AnyRulBck, i).Image().cacheKey() : 0;
        if (style != 3) {
            d.Forms[i] = FormSurfaceOf(strips[i]);
            d.FormPictures[i] = d.Forms[i] ? d.Forms[i]->Image().cacheKey() : 0;
        }
    }
    if (style != 3) d.Shades = SkinShades;
    return d;
}

bool SameRulers(const RulerDrawn& a, const RulerDrawn& b) {
    if (!a.Valid || !b.Valid) return false;
    for (int i = 0; i < 2; ++i)
        if (a.Strips[i] != b.Strips[i] || a.Geometry[i] != b.Geometry[i] || a.Pictures[i] != b.Pictures[i] ||
            a.Skins[i] != b.Skins[i] || a.Forms[i] != b.Forms[i] || a.FormPictures[i] != b.FormPictures[i] ||
            a.Tpp[i] != b.Tpp[i])
            return false;
    return a.Args == b.Args && a.Settings == b.Settings && a.Shades == b.Shades;
}

void RulerStripDraw(PictureBox& strip, bool horizontal, int16_t style, const RulerScale& s, float origin) {
    const float length = horizontal ? strip.Width() : strip.Height();
    const int lengthPx = RulerLengthPx(length, horizontal ? TwipsPerPixelX : TwipsPerPixelY);
    RulerBackground(strip, horizontal, style, lengthPx);
    RulerGraduate(strip, horizontal, s, origin);
    if (style != 3) RulerShadow(strip);
    strip.PictureFromImage();
    strip.setVisible(true);
    strip.Refresh();
}

} // namespace

bool RulerDraw(PictureBox* horizontal, PictureBox* vertical, float xBase, float yBase, float xOrigin, float yOrigin,
               float unitFactor) {
    ViewLayerEnter("RulerDraw");
    if (!horizontal || !vertical) return false;
    const int16_t style = std::min<int16_t>(CfgDspRuler, 3);
    RulerDrawn& last = LastRulers();
    const std::array<float, 5> args{xBase, yBase, xOrigin, yOrigin, unitFactor};
    // Strips shown as this call would draw them stay as they are.
    if (style > 0 && !horizontal->isHidden() && !vertical->isHidden() &&
        SameRulers(last, RulerStateOf(*horizontal, *vertical, style, args)))
        return false;
    last.Valid = false;
    horizontal->setVisible(false);
    vertical->setVisible(false);
    if (style <= 0) return true;
    const RulerScale s = RulerScaleOf(xBase, yBase, unitFactor);
    RulerStripDraw(*horizontal, true, style, s, xOrigin);
    RulerStripDraw(*vertical, false, style, s, yOrigin);
    last = RulerStateOf(*horizontal, *vertical, style, args);
    return true;
}

} // namespace tme
