// Colour helpers (see b_Colors.h).
#include "core/b_Colors.h"

#include <cmath>

#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Takes 32 bits so that a rounded value too large for a channel is limited before it is narrowed
// to 16.
int16_t Clamp255(int32_t v) {
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<int16_t>(v);
}

// Floored channel value limited to 0..255.
int16_t FloorChannel(double v) {
    // NaN would fail both range tests below and reach the cast, whose result is then undefined, so
    // it has to raise here.
    if (!std::isfinite(v)) RaiseError(ErrOverflow, "overflow");
    const double f = std::floor(v);
    if (f < 0.0) return 0;
    if (f > 255.0) return 255;
    return static_cast<int16_t>(f);
}

// Limits only the colour it returns; the caller's channels keep their values. For a grey of
// lightness 1.2, ColorFromHsl leaves 306 in ColorR while the colour gets 255.
Color ColorOf(int16_t r, int16_t g, int16_t b) {
    return RGB(static_cast<uint8_t>(Clamp255(r)), static_cast<uint8_t>(Clamp255(g)),
               static_cast<uint8_t>(Clamp255(b)));
}

// Holds the components of one colour, so that a mix can keep two colours side by side; the shared
// channels have room for one.
struct Ycc {
    int16_t y, cb, cr;
};

// Y, Cb and Cr of a colour (through the shared channels, as ColorSplit leaves them).
Ycc YccOf(Color c) {
    ColorSplit(c);
    return {ColorComponent(0, ColorR, ColorG, ColorB), ColorComponent(1, ColorR, ColorG, ColorB),
            ColorComponent(2, ColorR, ColorG, ColorB)};
}

// Hue, saturation and lightness of three channels 0..255.
void ChannelsToHsl(int16_t red, int16_t green, int16_t blue) {
    const float r = static_cast<float>(red) / 255.0f;
    const float g = static_cast<float>(green) / 255.0f;
    const float b = static_cast<float>(blue) / 255.0f;

    float mx = r > g ? r : g;
    if (b > mx) mx = b;
    float mn = r < g ? r : g;
    if (b < mn) mn = b;

    // A grey has no hue, and the spread d would be zero as a divisor below. Equal channels give
    // equal floats, so the exact comparison holds.
    if (mx == mn) {
        ColorL = mx;
        ColorS = 0.0f;
        ColorH = 0.0f;
        return;
    }
    ColorL = (mx + mn) * 0.5f;
    const float d = mx - mn;
    // The divisor is the widest spread possible at this lightness, which keeps the saturation
    // within 0..1. Channels 200, 100, 100 give a lightness of 0.588 and a saturation of 0.392 /
    // 0.824 = 0.476.
    if (ColorL < 0.5f)
        ColorS = FiniteOrOverflow(d / (mx + mn));
    else
        ColorS = FiniteOrOverflow(d / (2.0f - mx - mn));

    float h;
    // The order of the tests settles ties: yellow has red and green both at the maximum, takes the
    // red branch and gets hue 1.
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = 2.0f + (b - r) / d;
    else
        h = 4.0f + (r - g) / d;
    // Only the red branch can go below zero. Magenta (255, 0, 255) gives -1 there, which becomes
    // 5.
    if (h < 0.0f) h += 6.0f;
    ColorH = FiniteOrOverflow(h);
}

// One channel of ColorFromHsl at the position t.
int16_t HslChannel(float t, float t1, float t2) {
    // One turn either way is enough for a hue of 0..6, since the position is then at most a third
    // of a turn outside 0..1.
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    float v;
    // Along the turn a channel climbs from t1 to t2, stays at t2, falls back and rests at t1. For
    // pure red (t1 0, t2 1) red sits at 0.33333 on the plateau, while green at 0 and blue at
    // 0.66667 get t1.
    if (t < 0.16666f)
        v = t1 + (t2 - t1) * 6.0f * t;
    else if (t < 0.5f)
        v = t2;
    else if (t < 0.66666f)
        v = t1 + (t2 - t1) * (0.66666f - t) * 6.0f;
    else
        v = t1;
    return FloorChannel(FiniteOrOverflow(FiniteOrOverflow(v) * 255.0f + 0.5f));
}

} // namespace

void ColorSplit(Color c) {
    ColorR = c.Red();
    ColorG = c.Green();
    ColorB = c.Blue();
}

int16_t ColorComponent(int16_t mode, int16_t red, int16_t green, int16_t blue) {
    const float r = red, g = green, b = blue;
    float v;
    switch (mode) {
    case 0: v = 0.299f * r + 0.587f * g + 0.114f * b; break;
    // The weights of each chroma row add up to zero, so a grey gives the neutral 128 in modes 1
    // and 2.
    case 1: v = -0.168736f * r - 0.331264f * g + 0.5f * b + 128.0f; break;
    case 2: v = 0.5f * r - 0.418688f * g - 0.081312f * b + 128.0f; break;
    case 3: v = 0.222f * r + 0.707f * g + 0.071f * b; break;
    case 4: return ColorComponent(3, red, green, blue) <= 127 ? 255 : 0;
    default: return 0;
    }
    // The limit matters at the ends: pure blue gives 255.5 in mode 1, which can round to 256.
    return Clamp255(CheckedRound<int32_t>(v));
}

Color ContrastColor(Color c) {
    ColorSplit(c);
    // The factor copies the byte into all three channels: 255 becomes 0xFFFFFF, 0 stays black.
    return Color(static_cast<uint32_t>(ColorComponent(4, ColorR, ColorG, ColorB)) * 0x010101u);
}

Color ColorInvert(Color c) { return Color(0xFFFFFFu - (c.value & 0xFFFFFFu)); }

Color ColorFromYCbCr(int16_t y, int16_t cb, int16_t cr, int16_t store) {
    const int16_t d = CheckedSub<int16_t>(cb, 128);
    const int16_t e = CheckedSub<int16_t>(cr, 128);
    // Many triples lie outside the RGB range, so the limit does real work: y 255 with e 127 gives
    // 433 for red, stored as 255.
    const int16_t red = FloorChannel(y + 1.402 * e);
    const int16_t green = FloorChannel(y - 0.344136 * d - 0.714136 * e);
    const int16_t blue = FloorChannel(y + 1.772 * d);
    if (store != 0) {
        ColorR = red;
        ColorG = green;
        ColorB = blue;
    }
    return ColorOf(red, green, blue);
}

Color ColorShade(Color c, uint8_t mode) {
    ColorSplit(c);
    ColorY = ColorComponent(0, ColorR, ColorG, ColorB);
    ColorCb = ColorComponent(1, ColorR, ColorG, ColorB);
    ColorCr = ColorComponent(2, ColorR, ColorG, ColorB);
    if (mode & 16) {
        ColorCb = 128;
        ColorCr = 128;
    }
    double luma;
    switch (mode & 15) {
    case 0: luma = 0.71 * ColorY + 48.0; break;
    case 1: luma = 0.623 * ColorY + 96.0; break;
    case 2: luma = 0.8 * ColorY; break;
    // The second step starts from the rounded result of the first: a grey of 100 goes to 158 and
    // then to 194.
    case 3: return ColorShade(ColorShade(c, 1), 1);
    case 4: return ColorShade(ColorShade(c, 2), 2);
    default: return Color(0);
    }
    return ColorFromYCbCr(CInt(luma), ColorCb, ColorCr, 0);
}

Color ColorBlend(Color first, Color second, int16_t level, int16_t sixteenths) {
    // The ends return the given colour untouched, without the rounding of a trip through luma and
    // chroma.
    if (level == 0) return first;
    if (sixteenths != 0 && level == 16) return second;
    const Ycc p = YccOf(first);
    const Ycc q = YccOf(second);
    if (sixteenths != 0) {
        const int16_t rest = CheckedSub<int16_t>(16, level);
        auto mix = [&](int16_t a, int16_t b) -> int16_t {
            // With level 4, a 200 and b 100 this is (400 + 2400) / 16 = 175. Products reach 255 *
            // 16 = 4080 at most for levels in range, so 16 bits suffice.
            return CheckedAdd<int16_t>(CheckedMul<int16_t>(b, level), CheckedMul<int16_t>(a, rest)) /
                   16;
        };
        return ColorFromYCbCr(mix(p.y, q.y), mix(p.cb, q.cb), mix(p.cr, q.cr), 0);
    }
    const int32_t n = level;
    // In 256ths a product can reach 255 * 256 = 65280, too much for 16 bits, hence the wider
    // arithmetic.
    const int32_t rest = CheckedSub<int32_t>(256, n);
    auto mix = [&](int32_t a, int32_t b) -> int16_t {
        return Narrow16(CheckedAdd<int32_t>(CheckedMul<int32_t>(b, n), CheckedMul<int32_t>(a, rest)) /
                        256);
    };
    return ColorFromYCbCr(mix(p.y, q.y), mix(p.cb, q.cb), mix(p.cr, q.cr), 0);
}

Color ColorMixYCbCr(Color first, Color second, int32_t weight) {
    if (weight == 0) return first;
    if (weight == 255) return second;
    const Ycc p = YccOf(first);
    const Ycc q = YccOf(second);
    const int32_t rest = CheckedSub<int32_t>(255, weight);
    auto mix = [&](int32_t a, int32_t b) -> int16_t {
        return Narrow16(
            CheckedAdd<int32_t>(CheckedMul<int32_t>(b, weight), CheckedMul<int32_t>(a, rest)) / 255);
    };
    return ColorFromYCbCr(mix(p.y, q.y), mix(p.cb, q.cb), mix(p.cr, q.cr), 0);
}

Color ColorFromHsl(float hue, float saturation, float lightness) {
    // The results are dropped on purpose: these calls serve to raise on a NaN or infinite argument
    // before anything is stored.
    FiniteOrOverflow(hue);
    FiniteOrOverflow(saturation);
    FiniteOrOverflow(lightness);
    if (saturation == 0.0f) {
        // A grey: the channels are kept as computed (even outside 0..255);
        // the colour returned is made of them limited to 0..255.
        const int16_t v = CheckedRound<int16_t>(FiniteOrOverflow(255.0f * lightness));
        ColorR = ColorG = ColorB = v;
        return ColorOf(v, v, v);
    }
    if (saturation > 1.0f) saturation = 1.0f;
    // t2 is the highest channel and t1 the lowest, with the lightness as their mean: lightness 0.5
    // at full saturation gives 1 and 0.
    const float t2 = FiniteOrOverflow(lightness < 0.5f ? lightness * (1.0f + saturation)
                                             : lightness + saturation - lightness * saturation);
    const float t1 = FiniteOrOverflow(2.0f * lightness - t2);
    const float h = hue / 6.0f;
    ColorR = HslChannel(h + 0.33333f, t1, t2);
    ColorG = HslChannel(h, t1, t2);
    ColorB = HslChannel(h - 0.33333f, t1, t2);
    return ColorOf(ColorR, ColorG, ColorB);
}

void ColorToHsl(Color c) { ChannelsToHsl(c.Red(), c.Green(), c.Blue()); }

void PixelColorToHsl(uint8_t blue, uint8_t green, uint8_t red) { ChannelsToHsl(red, green, blue); }

int32_t ColorToArgb(Color c) {
    // The shift is done unsigned; a colour with blue of 128 or more then comes out as a negative
    // number.
    return static_cast<int32_t>(((c.value & 0xFFFFFFu) << 8) | 0xFFu);
}

Color ColorFromArgb(int32_t value) {
    return Color((static_cast<uint32_t>(value) >> 8) & 0xFFFFFFu);
}

} // namespace tme
