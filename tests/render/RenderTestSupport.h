#pragma once
// Helpers of the drawing tests: surfaces of a given pixel size, pixels set and
// read as colours, and the twips per pixel pinned to 15.
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "core/b_ProgramState.h"
#include "platform/Color.h"
#include "platform/PictureBox.h"

namespace rtest {

// A surface of w x h pixels filled with the colour.
inline void Size(tme::DrawSurface& s, int w, int h, tme::Color fill = tme::Color(0)) {
    s.SetPixelSize(w, h);
    s.ImageRef().fill(tme::ColorToQRgb(fill));
}

inline void Put(tme::DrawSurface& s, int x, int y, tme::Color c) { s.ImageRef().setPixel(x, y, tme::ColorToQRgb(c)); }

inline tme::Color At(const QImage& im, int x, int y) { return tme::ColorFromQRgb(im.pixel(x, y)); }
inline tme::Color At(const tme::DrawSurface& s, int x, int y) { return At(s.Image(), x, y); }

inline std::string Hex6(tme::Color c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", c.value & 0xFFFFFFu);
    return buf;
}

// Pins the twips per pixel to 15 for one test.
class Tpp15 {
public:
    Tpp15() : x_(tme::TwipsPerPixelX), y_(tme::TwipsPerPixelY) {
        tme::TwipsPerPixelX = 15.0f;
        tme::TwipsPerPixelY = 15.0f;
    }
    ~Tpp15() {
        tme::TwipsPerPixelX = x_;
        tme::TwipsPerPixelY = y_;
    }
private:
    float x_, y_;
};

} // namespace rtest
