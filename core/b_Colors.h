#pragma once
// Colour helpers: take colours apart, put them together, shade, blend and
// contrast them, and convert between RGB, luma/chroma (Y, Cb, Cr, full-range
// BT.601), hue/saturation/lightness and the ARGB form of some foreign files.
//
// A colour is tme::Color (0x00BBGGRR); the top byte is ignored by every helper.
// Several helpers also leave their channels in the shared variables below;
// callers read them right after the call. One thread only (not reentrant).
// Arithmetic is checked: an overflow or an invalid float result throws
// RuntimeError(ErrOverflow); neither can happen for inputs in the stated ranges.
#include <cstdint>

#include "platform/Color.h"

namespace tme {

// Red, green and blue of the last ColorSplit, ColorFromHsl or ColorFromYCbCr
// (store flag set); normally 0..255.
inline int16_t ColorR = 0;
inline int16_t ColorG = 0;
inline int16_t ColorB = 0;
// Luma and chroma of the colour last given to ColorShade (after its grey flag).
inline int16_t ColorY = 0;
inline int16_t ColorCb = 0;
inline int16_t ColorCr = 0;
// Hue (0 up to 6, in sixths of a turn: 0 red, 2 green, 4 blue), saturation and
// lightness (0..1) of the last ColorToHsl or PixelColorToHsl.
inline float ColorH = 0.0f;
inline float ColorS = 0.0f;
inline float ColorL = 0.0f;

// Sets ColorR, ColorG, ColorB to the low, second and third byte of the colour.
void ColorSplit(Color c);

// One component of (red, green, blue), 0..255, by mode:
// 0 luma Y, 1 Cb, 2 Cr, 3 perceived brightness, 4 contrast value (255 for a
// dark colour, 0 for a light one). Any other mode gives 0.
int16_t ColorComponent(int16_t mode, int16_t red, int16_t green, int16_t blue);

// Black (0x000000) for a light colour, white (0xFFFFFF) for a dark one.
Color ContrastColor(Color c);

// 0xFFFFFF minus the low 24 bits of the colour.
Color ColorInvert(Color c);

// The colour of (Y, Cb, Cr); channels floored and limited to 0..255. With a
// non-zero store flag the channels also go into ColorR, ColorG, ColorB.
Color ColorFromYCbCr(int16_t y, int16_t cb, int16_t cr, int16_t store);

// A shade of the colour by mode byte: low four bits 0 lighter, 1 much lighter,
// 2 darker, 3 two steps of 1, 4 two steps of 2, 5..15 black; bit 4 (16) makes
// the shade grey. Sets ColorY, ColorCb, ColorCr.
Color ColorShade(Color c, uint8_t mode);

// Mix of two colours in luma/chroma at the level n: sixteenths (n 0..16) when
// the scale flag is non-zero, else 256ths (n 0..256). Level 0 returns the
// first colour as it is, level 16 of sixteenths the second.
Color ColorBlend(Color first, Color second, int16_t level, int16_t sixteenths);

// Mix of two colours in luma/chroma with the weight 0..255 of the second.
Color ColorMixYCbCr(Color first, Color second, int32_t weight);

// The colour of hue (sixths, 0..6), saturation and lightness (0..1); also sets
// ColorR, ColorG, ColorB.
Color ColorFromHsl(float hue, float saturation, float lightness);

// Sets ColorH, ColorS, ColorL of the colour.
void ColorToHsl(Color c);

// Sets ColorH, ColorS, ColorL of a bitmap pixel given as its bytes in memory
// order: blue, green, red.
void PixelColorToHsl(uint8_t blue, uint8_t green, uint8_t red);

// The colour as the ARGB number of some foreign files: ((c & 0xFFFFFF) << 8)
// | 0xFF; stored little-endian it gives the bytes 0xFF, red, green, blue.
int32_t ColorToArgb(Color c);

// Undoes ColorToArgb: (value >> 8, unsigned) & 0xFFFFFF.
Color ColorFromArgb(int32_t value);

} // namespace tme
