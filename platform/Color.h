#pragma once
// A colour as the program stores it: 0x00BBGGRR, red in the low byte.
// Pixels of a QImage are QRgb (0xAARRGGBB); the two never mix except through
// the named conversions below.
#include <cstdint>

#include <QColor>
#include <QRgb>

namespace tme {

struct Color {
    uint32_t value = 0;

    constexpr Color() = default;
    constexpr explicit Color(uint32_t v) : value(v) {}

    constexpr uint8_t Red() const { return static_cast<uint8_t>(value & 0xFF); }
    constexpr uint8_t Green() const { return static_cast<uint8_t>((value >> 8) & 0xFF); }
    constexpr uint8_t Blue() const { return static_cast<uint8_t>((value >> 16) & 0xFF); }
    // The colour as the signed 32-bit number stored in files.
    constexpr int32_t ToLong() const { return static_cast<int32_t>(value); }
    static constexpr Color FromLong(int32_t v) { return Color(static_cast<uint32_t>(v)); }

    constexpr bool operator==(const Color&) const = default;
};

// RGB(r, g, b): the colour with those channels.
constexpr Color RGB(uint8_t r, uint8_t g, uint8_t b) {
    return Color(static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
                 (static_cast<uint32_t>(b) << 16));
}

// Opaque pixel of the colour (the colour's high byte is ignored).
constexpr QRgb ColorToQRgb(Color c) {
    return 0xFF000000u | (static_cast<uint32_t>(c.Red()) << 16) |
           (static_cast<uint32_t>(c.Green()) << 8) | c.Blue();
}

// Colour of the pixel (alpha dropped).
constexpr Color ColorFromQRgb(QRgb p) {
    return RGB(static_cast<uint8_t>((p >> 16) & 0xFF), static_cast<uint8_t>((p >> 8) & 0xFF),
               static_cast<uint8_t>(p & 0xFF));
}

// The colour as the toolkit's colour value (opaque).
inline QColor ToQColor(Color c) { return QColor::fromRgb(ColorToQRgb(c)); }

} // namespace tme
