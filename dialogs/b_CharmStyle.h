#pragma once
// The styles of a picture charm: nineteen presets of ten values (brightness,
// contrast, gamma x 100, red, green, blue, saturation, light position, spot
// strength, spot size), the four user styles kept in the settings, the value
// texts of the style dialog, and the picture processing that turns a charm's
// picture into the styled one with its magenta background kept exactly.
#include <array>
#include <cstdint>
#include <string>

#include <QImage>
#include <QRectF>

#include "core/c_Config.h"

namespace tme {

constexpr int kCharmStyleCount = 19;
using CharmStyleRow = std::array<int16_t, 10>;

// The neutral values: gamma 100, light position and spot size 5, else 0.
CharmStyleRow CharmStyleNeutralRow();
// The preset values of style 0..18 (1 "Settings" and 15..18 neutral).
CharmStyleRow CharmStylePreset(int16_t style);
// The caption text id of a style (0 for the user styles "1".."4").
int16_t CharmStyleTextId(int16_t style);
// True when nothing would change the picture (the spot's position and size
// do not count).
bool CharmStyleNeutral(const CharmStyleRow& v);

// The user styles (the settings keys "PicFltr1".."PicFltr4"): bit n of
// CharmStyleSlots set when user style n holds values.
inline int16_t& CharmStyleSlots = CfgPicFltrSet;
inline std::array<CharmStyleRow, 4>& CharmStyleValues = CfgPicFltr;

// The value text of a label: kind 1 percent (+5%, -12%, 0), kind 2 factor
// (value / 100), kind 3 spot (value x 5 as percent), else "".
std::string StyleValueText(int16_t value, int16_t kind);

// The grey light cone of the spot: 100 x 100, 255 x (1 - d / 50.5).
QImage CharmLightImage();

// The styled picture. Final (preview false): the source's size, every key
// pixel of the source exactly magenta again. Preview: the source scaled so
// that its longer side is previewSide pixels (rounded up), the key area in
// the back colour. spot, when given, receives the spot's rectangle in the
// result's pixels. A null source gives a null picture.
QImage CharmStyleProcess(const QImage& source, const CharmStyleRow& v, bool preview, int previewSide, QRgb back,
                         QRectF* spot = nullptr);

} // namespace tme
