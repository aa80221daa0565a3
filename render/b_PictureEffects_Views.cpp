// Perspective views (band stretch, taper and wave, one block copy per line)
// and bevelled edges.
#include <algorithm>
#include <cmath>

#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "platform/Gdi.h"
#include "platform/PictureBox.h"
#include "render/b_Bitmaps.h"
#include "render/b_PictureEffects.h"
#include "render/b_PictureEffects_Internal.h"

namespace tme {

namespace {

// Reshapes pictures by copying them strip by strip with GDI block copies. A perspective stretches
// eight equal source bands to unequal lengths, has PictureTaper narrow the result line by line
// and, if asked, PictureWave shift each line along a sine. Two local surfaces carry the picture
// between these stages, and the caller's destination is written only at the end. The bevel works
// apart from this: it combines a mask and shaded lines with the pictures by raster operations,
// borrowing the global skin colours meanwhile.
constexpr float kFxFarScale[5] = {0.3f, 0.4f, 0.5f, 0.625f, 0.75f};
// Share of the tilted length given to each eighth of the source, from the far end to the near one.
// A row adds up to 1 within rounding, because kFxFarScale alone sets the total length; an edited
// row must keep that sum.
constexpr float kFxBands[5][8] = {
    {0.0411f, 0.04981f, 0.06163f, 0.07823f, 0.10256f, 0.14035f, 0.20374f, 0.32258f},
    {0.05405f, 0.06359f, 0.0759f, 0.09217f, 0.11429f, 0.14545f, 0.19139f, 0.26316f},
    {0.06667f, 0.07619f, 0.08791f, 0.10256f, 0.12121f, 0.14545f, 0.17778f, 0.22222f},
    {0.08197f, 0.09045f, 0.10031f, 0.11189f, 0.12559f, 0.14197f, 0.16178f, 0.18605f},
    {0.09677f, 0.10323f, 0.11034f, 0.11823f, 0.12698f, 0.13675f, 0.14769f, 0.16f}};

// Smooth scaling where the context allows it.
void FxHalftone(Dc& dc) {
    if (SetStretchBltMode(dc, HALFTONE) == 0) SetStretchBltMode(dc, COLORONCOLOR);
}

} // namespace

void PicturePerspective(DrawSurface& source, DrawSurface& dest, bool vertical, int16_t kind, int16_t wave) {
    if (kind < 1 || kind > 10) RaiseError(ErrInvalidArgument, "invalid perspective kind");
    if (wave < 0 || wave > 3) RaiseError(ErrInvalidArgument, "invalid wave kind");
    // Kinds 6 to 10 walk the table backwards: kind 6 uses row 4 and kind 10 row 0, so kinds 1 and
    // 10 share the strongest tilt with opposite far ends.
    const int table = kind <= 5 ? kind - 1 : 10 - kind;
    const bool mirror = kind > 5;
    const float F = kFxFarScale[table];
    const float* f = kFxBands[table];
    const int sw = source.PixelWidth(), sh = source.PixelHeight();
    if (sw < 1 || sh < 1) RaiseError(ErrSubscript, "subscript out of range");
    // Lengths along the tilt: heights when vertical, widths otherwise.
    const float alongTwips = vertical ? source.Height() : source.Width();
    const float tpp = vertical ? TwipsPerPixelY : TwipsPerPixelX;
    const int across = vertical ? sw : sh;
    const int srcBand = static_cast<int>(IntDiv(alongTwips / 8.0, tpp));

    DrawSurface s0, s1;
    s0.SetPixelSize(vertical ? across : 1, vertical ? 1 : across);
    s0.SetBackColor(Color(0));
    int srcPos = 0, dstPos = 0;
    for (int i = 0; i < 8; ++i) {
        const int j = mirror ? 7 - i : i;
        // For kind 1, 800 source pixels along the tilt become about 240 (F is 0.3): the first band
        // of 100 shrinks to nearly 10, the last to about 77.
        const int dstBand = static_cast<int>(IntDiv(static_cast<double>(f[j] * alongTwips * F), tpp));
        const int total = std::max(dstPos + dstBand, 1);
        if (vertical) s0.SetPixelSize(across, total);
        else s0.SetPixelSize(total, across);
        FxHalftone(s0.hDC());
        if (dstBand > 0 && srcBand > 0) {
            if (vertical)
                StretchBlt(s0.hDC(), 0, dstPos, across, dstBand, source.hDC(), 0, srcPos, across, srcBand, SRCCOPY);
            else
                StretchBlt(s0.hDC(), dstPos, 0, dstBand, across, source.hDC(), srcPos, 0, srcBand, across, SRCCOPY);
        }
        srcPos += srcBand;
        dstPos += dstBand;
    }
    s0.PictureFromImage();
    // The taper starts from the same F, and its direction follows mirror, so the narrowest line
    // lies at the end with the shortest band.
    PictureTaper(s0, s1, F, vertical, mirror ? 1 : 0, Color(0), 0);
    DrawSurface* result = &s1;
    if (wave != 0) {
        // The tapered picture goes back into s0, whose bands are no longer needed. The amplitude
        // comes from the live pattern's size, not the source's.
        PictureWave(s1, s0, static_cast<int16_t>((vertical ? PatWidth : PatHeight) / 2), vertical,
                    mirror ? 1 : 0, wave);
        result = &s0;
    }
    dest.SetPixelSize(result->PixelWidth(), result->PixelHeight());
    dest.SetPicture(result->Image());
    dest.Refresh();
}

// Each line is shortened about its middle by a scale that changes from line to line; lines are
// rows with rowFlag, otherwise columns. dest is resized and cleared before the source is read, so
// the two must be different surfaces. direction counts only for shape 0.
void PictureTaper(DrawSurface& source, DrawSurface& dest, float scale, bool rowFlag, int16_t direction,
                  Color background, int16_t shape) {
    const int w = source.PixelWidth(), h = source.PixelHeight();
    if (w < 1 || h < 1) RaiseError(ErrSubscript, "subscript out of range");
    dest.SetPixelSize(w, h);
    dest.ClearPicture();
    dest.SetBackColor(background);
    const int n = rowFlag ? h : w;
    const int L = rowFlag ? w : h;
    auto line = [&](int k, float s) {
        // With L = 100 and s = 0.5 the inset is 25 and len 51, so the line covers pixels 24 to 74;
        // at s = 1 it covers all 100.
        const int inset = static_cast<int>(std::floor(static_cast<double>((1.0f - s) * static_cast<float>(L)) * 0.5));
        const int first = std::max(inset, 1);
        const int len = L - inset - first + 1;
        if (len <= 0) return;
        FxHalftone(dest.hDC());
        if (rowFlag) StretchBlt(dest.hDC(), first - 1, k, len, 1, source.hDC(), 0, k, L, 1, SRCCOPY);
        else StretchBlt(dest.hDC(), k, first - 1, 1, len, source.hDC(), k, 0, 1, L, SRCCOPY);
    };
    float s;
    if (shape == 0) {
        s = scale;
        const float step = (1.0f - scale) / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            line(direction == 1 ? n - 1 - i : i, s);
            s += step;
        }
    } else {
        s = shape == 1 ? scale : 1.0f;
        const float d = 2.0f * (1.0f - scale) / static_cast<float>(n);
        const float sd = static_cast<float>(shape) * d;
        for (int k = 0; k < n; ++k) {
            line(k, s);
            if (k < n / 2.0) s += sd;
            else s -= sd;
        }
    }
    dest.PictureFromImage();
    dest.Refresh();
}

void PictureWave(DrawSurface& source, DrawSurface& dest, int16_t amplitude, bool vertical, int16_t mirror,
                 int16_t kind) {
    float span;
    switch (kind) {
    case 1: span = 6.283185f; break;
    case 2: span = 9.424778f; break;
    case 3: span = 3.141593f; break;
    default: RaiseError(ErrInvalidArgument, "invalid wave kind");
    }
    const int w = source.PixelWidth(), h = source.PixelHeight();
    if (w < 1 || h < 1) RaiseError(ErrSubscript, "subscript out of range");
    const int64_t a = kind == 3 ? int64_t(amplitude) * 2 : int64_t(amplitude);
    const double sign = mirror != 0 ? 1.0 : -1.0;
    const int16_t dw = vertical ? static_cast<int16_t>(w) : fx::CheckedSide(int64_t(w) + a + a);
    const int16_t dh = vertical ? fx::CheckedSide(int64_t(h) + a + a) : static_cast<int16_t>(h);
    dest.ClearPicture();
    dest.SetPixelSize(dw, dh);
    dest.SetBackColor(Color(0));
    const int n = vertical ? w : h;
    for (int k = 0; k < n; ++k) {
        const float t = static_cast<float>(k) * span / static_cast<float>(n);
        const int offset = static_cast<int>(RoundHalfEven(sign * static_cast<double>(a) * std::sin(static_cast<double>(t))));
        // Adding a keeps the position between 0 and 2a: for a = 20, offsets of -20 to 20 land at 0
        // to 40, which the side enlarged by 2a has room for.
        const int at = static_cast<int>(a) + offset;
        if (vertical) BitBlt(dest.hDC(), k, at, 1, h, source.hDC(), k, 0, SRCCOPY);
        else BitBlt(dest.hDC(), at, k, w, 1, source.hDC(), 0, k, SRCCOPY);
    }
    dest.PictureFromImage();
    dest.Refresh();
}

// ---------------------------------------------------------------------------
// Bevelled edges

void PictureBevelFrame(DrawSurface& first, DrawSurface& second, int16_t shape, Color colour, int16_t width,
                       float x, float y, float third, float fourth) {
    if (shape < 1 || shape > 4) return;
    const Color saved = SkinColors[0];
    // Puts the skin colour back and rebuilds the shades on every way out, an exception included;
    // otherwise later users of SkinShades would get the bevel's colour.
    struct Restore {
        Color c;
        ~Restore() {
            SkinColors[0] = c;
            SkinShadesMake();
        }
    } restore{saved};
    SkinColors[0] = colour;
    SkinShadesMake();
    const int W = first.PixelWidth(), H = first.PixelHeight();
    const float px = TwipsPerPixelX, py = TwipsPerPixelY;
    DrawSurface work;
    work.SetPixelSize(W, H);
    work.ClearPicture();
    work.SetFillStyle(vbFSTransparent);
    work.SetDrawWidth(1);
    auto outlines = [&](bool shaded) {
        // The loop includes width itself, so a width of 3 draws four steps; from d = 7 on the last
        // shade repeats.
        for (int d = 0; d <= width; ++d) {
            const Color c = shaded ? SkinShades[static_cast<size_t>(std::min(d, 7))] : Color(0);
            const float dx = static_cast<float>(d) * px, dy = static_cast<float>(d) * py;
            switch (shape) {
            case 1:
                work.Circle(x + dx, y + dy, third, c, 0.7853982f, 3.926991f);
                // The centre moves one pixel right and one down, about 1.4 along the diagonal, so
                // a second arc one pixel smaller fills the gaps between neighbours.
                if (d < width) work.Circle(x + dx, y + dy, third - px, c, 0.7853982f, 3.926991f);
                break;
            case 2: work.Line(x + dx, y, x + dx, fourth, c); break;
            case 3: work.Line(x, y + dy, third, y + dy, c); break;
            default:
                work.Line(third, y + dy, x + dx, y + dy, c);
                work.LineTo(x + dx, fourth, c);
                break;
            }
        }
    };
    work.SetBackColor(Color(0xFFFFFF));
    outlines(false);
    // Black lines on white, ANDed in, blacken the line pixels of both pictures and leave the rest
    // alone.
    BitBlt(first.hDC(), 0, 0, W, H, work.hDC(), 0, 0, SRCAND);
    BitBlt(second.hDC(), 0, 0, W, H, work.hDC(), 0, 0, SRCAND);
    work.SetBackColor(Color(0));
    outlines(true);
    // ORing shades on a black ground colours just the pixels blackened before, and only in second;
    // first keeps its black bevel.
    BitBlt(second.hDC(), 0, 0, W, H, work.hDC(), 0, 0, SRCPAINT);
    first.PictureFromImage();
    second.PictureFromImage();
    first.Refresh();
    second.Refresh();
}

} // namespace tme
