// Mixing pictures with a colour, per-pen tint tables of grey stitch pictures,
// and two-colour ramps of grey pictures.
#include "render/b_TintTables.h"

#include <algorithm>
#include <cmath>

#include "core/b_Colors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_Bitmaps.h"

namespace tme {

namespace {

// Recolours pictures in two ways: pixel by pixel through a cached ramp, or by replacing one list
// of 256 greys with another. The grey palette and the per-pen shades are a shared pair that must
// be built before a tint can be applied; once cleared, applying a tint just copies the source. The
// pair is computed in local vectors and swapped in at the end, so an exception halfway leaves the
// former tables standing. Colouring a grey picture as a ramp between two colours uses no shared
// table.
uint8_t ClampByte(float v) {
    const double f = std::floor(static_cast<double>(v));
    return static_cast<uint8_t>(std::clamp(f, 0.0, 255.0));
}

} // namespace

void ThreadPictureBuild(DrawSurface& box, Color c, uint8_t level) {
    if (!ThreadRampBuilt || c != ThreadRampColor || level != ThreadRampLevel) {
        ColorSplit(c);
        const int16_t channel[3] = {ColorR, ColorG, ColorB};
        // Share of the picture that remains: level 4 gives 0.6, level 10 gives 0.
        const float f = static_cast<float>((10 - static_cast<int>(level)) * 0.1);
        std::array<std::array<uint8_t, 3>, 256> ramp{};
        for (int k = 0; k < 3; ++k) {
            const float base = (1.0f - f) * static_cast<float>(channel[k]);
            const int32_t cp = CLng(base);
            for (int i = 0; i < 256; ++i) {
                // Channel value 200 at level 4 gives cp 80, so pixel value 100 becomes 80 + 60 =
                // 140. Both parts are rounded on their own, so at level 5 full white on 255 gives
                // 128 + 128 = 256, which the cap brings back to 255.
                const int32_t v = cp + CLng(static_cast<float>(i) * f);
                ramp[static_cast<size_t>(i)][static_cast<size_t>(k)] = CByte(std::min(v, 255));
            }
        }
        // Stored together with its key only when complete, so a failed conversion above can't
        // leave a half-filled ramp that looks valid.
        ThreadRamp = ramp;
        ThreadRampColor = c;
        ThreadRampLevel = level;
        ThreadRampBuilt = true;
    }
    RgbQuadArray q;
    int16_t w = 0, h = 0;
    const DibHeader hd = PictureGetRgbQuads(box, q, w, h, true);
    RGBQUAD* p = q.Data();
    const size_t n = q.Size();
    for (size_t i = 0; i < n; ++i) {
        p[i].rgbRed = ThreadRamp[p[i].rgbRed][0];
        p[i].rgbGreen = ThreadRamp[p[i].rgbGreen][1];
        p[i].rgbBlue = ThreadRamp[p[i].rgbBlue][2];
    }
    PictureWriteBack(box, q, hd);
}

void TintTablesBuild(const DrawSurface& box, const std::vector<PalEnt>& pens, int16_t colorIndex) {
    std::vector<RGBQUAD> grey(257);
    GetDIBColorTable(box.Picture(), 0, 256, grey.data());
    // Entry 0 of pens is skipped, so pen 1 owns the first block of 256 shades.
    const size_t n = pens.empty() ? 0 : pens.size() - 1;
    std::vector<RGBQUAD> tints(n * 256 + 1);
    size_t k = 0;
    for (size_t p = 1; p <= n; ++p) {
        const Color c = pens[p].Colors[colorIndex];
        ColorSplit(c);
        int16_t y = ColorComponent(0, ColorR, ColorG, ColorB);
        const int16_t cb = ColorComponent(1, ColorR, ColorG, ColorB);
        const int16_t cr = ColorComponent(2, ColorR, ColorG, ColorB);
        const float cbp = static_cast<float>(cb - 128);
        const float crp = static_cast<float>(cr - 128);
        // These offsets are fixed per pen; only the brightness varies with the grey level. A
        // neutral pen (cb and cr 128) has zero offsets and gets pure greys.
        const float r = static_cast<float>(1.402 * crp);
        const float g = static_cast<float>(-0.714136 * crp - 0.344136 * cbp);
        const float b = static_cast<float>(1.772 * cbp);
        if (y < 48) y = 48;   // dark pens keep visible shading
        const float step = static_cast<float>(y) / 255.0f;
        float level = 0.0f;
        for (int i = 0; i < 256; ++i) {
            // Grey 0 stays black from the initial zero fill; the bare offsets would tint it. k
            // still advances, which keeps each block 256 entries long.
            if (i > 0) {
                RGBQUAD& q = tints[k];
                q.rgbRed = ClampByte(level + r);
                q.rgbGreen = ClampByte(level + g);
                q.rgbBlue = ClampByte(level + b);
                q.rgbReserved = 0;
            }
            level += step;
            ++k;
        }
    }
    GreyPalette.swap(grey);
    PenTints.swap(tints);
}

void PictureApplyTint(const DrawSurface& source, DrawSurface& target, int16_t pen) {
    try {
        // Pen 3 needs entries 512..767, so at least 768 must exist.
        const bool ready = GreyPalette.size() >= 257 && pen >= 1 &&
                           static_cast<size_t>(pen - 1) * 256 + 256 <= PenTints.size();
        if (!ready) {
            target.SetPicture(source.Picture());   // the untinted copy is what it reaches
            return;
        }
        const size_t first = static_cast<size_t>(pen - 1) * 256;
        // One entry longer than a pen's block: the last stays zero, matching the black entry 256
        // of GreyPalette.
        std::vector<RGBQUAD> list(257);
        std::copy(PenTints.begin() + static_cast<std::ptrdiff_t>(first),
                  PenTints.begin() + static_cast<std::ptrdiff_t>(first + 256), list.begin());
        QImage picture = source.Picture();
        PictureApplyColorMapping(picture, GreyPalette.data(), list.data(), 257);
        target.SetPicture(picture);
    } catch (const std::exception&) {
        // the target keeps what it had reached
    }
}

void TintTablesClear() {
    GreyPalette.assign(1, RGBQUAD{});
    GreyPalette.shrink_to_fit();
    PenTints.assign(1, RGBQUAD{});
    PenTints.shrink_to_fit();
}

void PictureColorizeGrey(DrawSurface& box, Color high, DrawSurface* target, int32_t low) {
    std::vector<RGBQUAD> from(257), to(257);
    const Color lowColor = low == -1 ? Color(0) : Color::FromLong(low);
    for (int i = 0; i < 256; ++i) {
        from[static_cast<size_t>(i)] = QuadFromColor(RGB(static_cast<uint8_t>(i), static_cast<uint8_t>(i),
                                                static_cast<uint8_t>(i)));
        to[static_cast<size_t>(i)] = QuadFromColor(ColorMixYCbCr(lowColor, high, i));
    }
    QImage picture = box.Picture();
    PictureApplyColorMapping(picture, from.data(), to.data(), 257);
    DrawSurface& out = target ? *target : box;
    out.SetPicture(picture);
    out.Refresh();
}

} // namespace tme
