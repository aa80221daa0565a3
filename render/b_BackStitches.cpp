// Back-stitch measures and drawing.
#include "render/b_BackStitches.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_ViewContext.h"

namespace tme {

namespace {

constexpr float kBsPi = 3.14159265f;
constexpr float kBsHalfPi = kBsPi / 2.0f;
constexpr float kBsTwoPi = 6.2831855f;

// Below this cell width (twips) every straight stitch is a plain line.
constexpr float kBsPatternMinCell = 45.0f;

// One arc of a curved stitch: centre, radius, the angles without end caps,
// and the cap taken off its start or its end (the free end of the stitch).
struct BsArc {
    float X = 0.0f, Y = 0.0f, R = 0.0f;
    float Start = 0.0f, End = 0.0f;
    float CapStart = 0.0f, CapEnd = 0.0f;
};

// An angle brought into 0..2 pi (a value of exactly 2 pi stays: it ends an
// arc at the right). -0 becomes +0, which the arc primitive does not take
// for a radius.
float BsAngleNormal(float a) {
    while (a < 0.0f) a += kBsTwoPi;
    while (a > kBsTwoPi) a -= kBsTwoPi;
    return a + 0.0f;
}

// The arc as drawn: the caps taken off its angles. A cap that would eat the
// whole arc leaves nothing to draw (false).
bool BsArcTrim(BsArc& arc) {
    float span = BsAngleNormal(arc.End) - BsAngleNormal(arc.Start);
    if (span < 0.0f) span += kBsTwoPi;
    if (!(arc.CapStart + arc.CapEnd < span) && (arc.CapStart > 0.0f || arc.CapEnd > 0.0f)) {
        arc.Start = arc.End = BsAngleNormal(arc.End);
        return false;
    }
    arc.Start = BsAngleNormal(arc.Start + arc.CapStart);
    arc.End = BsAngleNormal(arc.End - arc.CapEnd);
    return true;
}

// A tie across the stitch at Q: 2A long, at right angles to (ux, uy).
void BsTie(DrawSurface& canvas, float qx, float qy, float a, float ux, float uy, Color colour) {
    canvas.Line(qx - a * uy, qy + a * ux, qx + a * uy, qy - a * ux, colour);
}

} // namespace

float BackStitchWidthFactor(int16_t code) {
    const int32_t index = code != 0 ? code : CfgDspBckWd + 1;
    switch (index) {
    case 1: return static_cast<float>(0.15);
    case 2: return static_cast<float>(0.2);
    case 3: return static_cast<float>(0.25);
    case 4: return static_cast<float>(0.3);
    default: RaiseError(ErrInvalidArgument, "back-stitch width code out of range");
    }
}

void BackStitchCurveDraw(DrawSurface& canvas, float x1, float y1, float x2, float y2, float cellW, Color colour,
                         uint8_t style, int16_t widthPx, std::vector<ArcRecord>& arcs, int32_t record) {
    if ((style & 56) != 0) {
        BackStitchArcDraw(canvas, x1, y1, x2, y2, colour, style, widthPx, arcs, record);
        return;
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int p = style & 7;
    const bool patterned = cellW >= kBsPatternMinCell;
    if (CfgDspBScap != 0 && (p == 0 || !patterned)) {
        const float hx = static_cast<float>(widthPx) * TwipsPerPixelX / 2.0f;
        const float hy = static_cast<float>(widthPx) * TwipsPerPixelY / 2.0f;
        if (y1 == y2) {
            x1 += hx;
            x2 -= hx;
        } else if (x1 == x2) {
            if (y2 > y1) {
                y1 += hy;
                y2 -= hy;
            } else {
                y1 -= hy;
                y2 += hy;
            }
        } else {
            const float a = std::atan((y2 - y1) / (x2 - x1));
            x1 += hx * std::cos(a);
            y1 += hy * std::sin(a);
            x2 -= hx * std::cos(a);
            y2 -= hy * std::sin(a);
        }
    }
    // Pattern 7 (the style menu's free place) has no pattern of its own: a
    // plain line.
    if (!patterned || p == 0 || p == 4 || p == 7) canvas.Line(x1, y1, x2, y2, colour);
    if (!patterned || p == 0 || p == 7) return;

    const float C = cellW;
    float S = 0.0f, D = 0.0f, A = 0.0f, F = 0.0f;
    switch (p) {
    case 1:
    case 2: S = 0.33f * C; break;
    case 3: S = 0.5f * C; D = 0.25f * C; break;
    case 4: S = 0.5f * C; A = 0.166f * C; break;
    case 5: S = 0.0625f * C; A = 0.166f * C; F = 12.566371f / C; break;
    default: S = 0.33f * C; D = 0.166f * C; A = 0.166f * C; break;
    }
    if (!(S > 0.0f) || !std::isfinite(S)) return;

    float ux = 1.0f, uy = 0.0f, L = 0.0f;
    if (y1 == y2) {
        L = x2 - x1;
    } else if (x1 == x2) {
        if (y1 > y2) std::swap(y1, y2);
        ux = 0.0f;
        uy = 1.0f;
        L = y2 - y1;
    } else {
        const float a = std::atan((y2 - y1) / (x2 - x1));
        ux = std::cos(a);
        uy = std::sin(a);
        L = std::hypot(x2 - x1, y2 - y1);
    }
    const auto px = [&](float t) { return x1 + t * ux; };
    const auto py = [&](float t) { return y1 + t * uy; };

    bool phase = false;
    for (float t = 0.0f; t <= L;) {
        const bool shortOfEnd = t < L - S;
        switch (p) {
        case 1:
            if (!phase && shortOfEnd) canvas.Line(px(t), py(t), px(t + S), py(t + S), colour);
            phase = !phase;
            break;
        case 2: canvas.PSet(px(t), py(t), colour); break;
        case 3:
            if (phase) canvas.PSet(px(t + D), py(t + D), colour);
            else if (shortOfEnd) canvas.Line(px(t), py(t), px(t + S), py(t + S), colour);
            phase = !phase;
            break;
        case 4: BsTie(canvas, px(t), py(t), A, ux, uy, colour); break;
        case 5:
            if (t == 0.0f) {
                canvas.SetCurrentX(x1);
                canvas.SetCurrentY(y1);
            } else if (t == L) {
                canvas.LineTo(x2, y2, colour);
            } else {
                const float o = static_cast<float>(CInt(A * std::cos(F * t)));
                canvas.LineTo(px(t) - o * uy, py(t) + o * ux, colour);
            }
            break;
        default:
            if (phase && shortOfEnd) {
                canvas.Line(px(t), py(t), px(t + S), py(t + S), colour);
                BsTie(canvas, px(t + D), py(t + D), A, ux, uy, colour);
            }
            phase = !phase;
            break;
        }
        const float next = t + S;
        if (!(next > t)) break;   // a step lost in the counter's precision ends the walk
        t = next;
    }
}

void BackStitchArcDraw(DrawSurface& canvas, float x1, float y1, float x2, float y2, Color colour, uint8_t style,
                       int16_t widthPx, std::vector<ArcRecord>& arcs, int32_t record) {
    if (x1 == x2 || y1 == y2) {
        canvas.Line(x1, y1, x2, y2, colour);
        return;
    }
    const float dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
    const int k = style & 56;
    float R1 = 0.0f, R2 = 0.0f, a = 0.0f;
    if (k == 8 || k == 16) {
        const float r = dx / dy;
        a = std::atan(r);
        const float s = ((1.0f - std::sin(a)) * dx - dy * std::cos(a)) / (1.0f - std::sin(a) - std::cos(a));
        R1 = std::fabs(s);
        R2 = std::fabs(dy - (s - dx) * r);
    } else if (k == 24 || k == 32) {
        a = 2.0f * std::atan(dy / dx) - kBsHalfPi;
        const float T = std::tan(a);
        R1 = (dy * T + dx) / 2.0f;
        R2 = (dy - dx * T) / 2.0f;
    } else {
        // No other curve kind exists: drawn straight.
        canvas.Line(x1, y1, x2, y2, colour);
        return;
    }
    float c0 = 0.0f, c1 = 0.0f;
    if (CfgDspBScap != 0) {
        const float h = static_cast<float>(widthPx) * 0.5f * TwipsPerPixelX;
        c0 = R1 > 0.0f ? h / R1 : 0.0f;
        c1 = R2 > 0.0f ? h / R2 : 0.0f;
    }
    float xL = x1, yL = y1, xR = x2, yR = y2;
    if (xL > xR) {
        std::swap(xL, xR);
        std::swap(yL, yR);
    }
    const bool higher = yR < yL;
    BsArc a0, a1;
    const auto set = [](BsArc& arc, float x, float y, float r, float s, float e, float cs, float ce) {
        arc = BsArc{x, y, r, s, e, cs, ce};
    };
    const float pi = kBsPi, hp = kBsHalfPi, tp = kBsTwoPi;
    if (higher) {
        switch (k) {
        case 8:
            set(a0, xR, yR + R2, R2, hp, pi - a, c1, 0);
            set(a1, xL + R1, yL, R1, pi - a, pi, 0, c0);
            break;
        case 16:
            set(a0, xL, yL - R2, R2, 3 * hp, tp - a, c1, 0);
            set(a1, xR - R1, yR, R1, tp - a, tp, 0, c0);
            break;
        case 24:
            set(a0, xL + R1, yL, R1, a + hp, pi, 0, c0);
            set(a1, xR - R1, yR, R1, a + 3 * hp, tp, 0, c0);
            break;
        default:
            set(a0, xL, yL - R2, R2, 3 * hp, a + tp, c1, 0);
            set(a1, xR, yR + R2, R2, hp, a + pi, c1, 0);
            break;
        }
    } else {
        switch (k) {
        case 8:
            set(a0, xR - R1, yR, R1, 0, a, c0, 0);
            set(a1, xL, yL + R2, R2, a, hp, 0, c1);
            break;
        case 16:
            set(a0, xL + R1, yL, R1, pi, pi + a, c0, 0);
            set(a1, xR, yR - R2, R2, pi + a, 3 * hp, 0, c1);
            break;
        case 24:
            set(a0, xL + R1, yL, R1, pi, 3 * hp - a, c0, 0);
            set(a1, xR - R1, yR, R1, 0, hp - a, c0, 0);
            break;
        default:
            set(a0, xL, yL + R2, R2, -a, hp, 0, c1);
            set(a1, xR, yR - R2, R2, pi - a, 3 * hp, 0, c1);
            break;
        }
    }
    if (BsArcTrim(a0)) canvas.Circle(a0.X, a0.Y, a0.R, colour, a0.Start, a0.End);
    if (BsArcTrim(a1)) canvas.Circle(a1.X, a1.Y, a1.R, colour, a1.Start, a1.End);

    if (record > 0 && Render.Active == 0) {
        ArcRecord r;
        r.Key = record;
        r.CentreX1 = a0.X;
        r.CentreX2 = a1.X;
        r.CentreY1 = a0.Y;
        r.CentreY2 = a1.Y;
        r.Radius1 = a0.R;
        r.Radius2 = a1.R;
        r.Start1 = a0.Start;
        r.End1 = a0.End;
        r.Start2 = a1.Start;
        r.End2 = a1.End;
        if (arcs.empty()) arcs.emplace_back();   // item 0 is the spare
        arcs.push_back(r);
    }
}

void BackStitchPreviewDraw(DrawSurface& canvas, float x1, float y1, float x2, float y2, float cellW, float cellH,
                           std::vector<ArcRecord>& arcs) {
    struct ModeBack {
        DrawSurface& c;
        ~ModeBack() { c.SetDrawMode(13); }
    } back{canvas};
    canvas.SetDrawMode(7);
    const Color white(0xFFFFFF);
    if (BackStitchToolMode >= 3 && BackStitchToolMode <= 6)
        BackStitchArcDraw(canvas, x1 * cellW, y1 * cellH, x2 * cellW, y2 * cellH, white,
                          static_cast<uint8_t>((BackStitchToolMode - 2) * 8), 0, arcs, 0);
    else
        canvas.Line(x1 * cellW, y1 * cellH, x2 * cellW, y2 * cellH, white);
    BackStitchPreviewEnd = {x2, y2};
}

void BackStitchPreviewOnView(c_Object& object, float x1, float y1, float x2, float y2) {
    ViewLayerEnter("BackStitchPreviewOnView", {x1, y1, x2, y2});
    PictureBox* view = BoxOf(object.ViewPicture[0]);
    if (view == nullptr) return;   // an object of no view draws nothing
    BackStitchPreviewDraw(*view, x1, y1, x2, y2, object.ZoomX[0], object.ZoomY[0], object.Arcs);
}

} // namespace tme
