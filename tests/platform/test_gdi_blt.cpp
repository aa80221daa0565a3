// Block copies of the drawing layer: raster operations, overlapping copies,
// clipping, colour/monochrome conversion, stretch modes; straight lines of one
// pixel; the system colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QPalette>

#include "TestSupport.h"
#include "platform/Gdi.h"

using namespace tme;

namespace {

// A colour bitmap whose every pixel differs in all three channels.
QImage Pattern(int w, int h) {
    QImage im = CreateBitmap(w, h, 1, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im.setPixel(x, y, ColorToQRgb(RGB(static_cast<uint8_t>(x * 7 + 1), static_cast<uint8_t>(y * 11 + 2),
                                              static_cast<uint8_t>(x * 3 + y * 5 + 3))));
    return im;
}

QImage Filled(int w, int h, Color c) {
    QImage im = CreateBitmap(w, h, 1, 32);
    im.fill(ColorToQRgb(c));
    return im;
}

Color At(const QImage& im, int x, int y) { return ColorFromQRgb(im.pixel(x, y)); }

std::string Describe(Color c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", c.value);
    return buf;
}

} // namespace

// Pattern F0, source CC, destination AA in the red channel make the result
// the operation's own index byte; green (all 0) and blue (all FF) show bits 0
// and 7 of it, so channels that mix or swap are caught.
TEST(GdiBlt, EveryRasterOperationFollowsItsTruthTable) {
    for (int code = 0; code < 256; ++code) {
        MemoryDc dst(3, 2), src(3, 2);
        src.own.fill(ColorToQRgb(RGB(0xCC, 0x00, 0xFF)));
        dst.own.fill(ColorToQRgb(RGB(0xAA, 0x00, 0xFF)));
        SelectObject(dst, CreateSolidBrush(RGB(0xF0, 0x00, 0xFF)));
        const uint32_t rop = static_cast<uint32_t>(code) << 16;
        ASSERT_TRUE(BitBlt(dst, 0, 0, 3, 2, src, 0, 0, rop));
        const uint8_t g = (code & 1) ? 0xFF : 0x00;
        const uint8_t b = (code & 0x80) ? 0xFF : 0x00;
        EXPECT_EQ(Describe(At(dst.own, 2, 1)), Describe(RGB(static_cast<uint8_t>(code), g, b)))
            << "rop index " << code;
    }
}

TEST(GdiBlt, NamedOperationsOnColours) {
    const Color s = RGB(0x12, 0xF0, 0x0F), d = RGB(0x35, 0x0F, 0xFF);
    struct Case { uint32_t rop; uint32_t expect; } cases[] = {
        {SRCCOPY, s.value},
        {SRCAND, s.value & d.value},
        {SRCPAINT, s.value | d.value},
        {SRCINVERT, s.value ^ d.value},
        {NOTSRCCOPY, ~s.value & 0xFFFFFF},
        {MERGEPAINT, (~s.value | d.value) & 0xFFFFFF},
        {DSTINVERT, ~d.value & 0xFFFFFF},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        MemoryDc dst(2, 2), src(2, 2);
        src.own.fill(ColorToQRgb(s));
        dst.own.fill(ColorToQRgb(d));
        ASSERT_TRUE(BitBlt(dst, 0, 0, 2, 2, src, 0, 0, c.rop));
        EXPECT_EQ(Describe(At(dst.own, 1, 1)), Describe(Color(c.expect))) << std::hex << c.rop;
        EXPECT_EQ(qAlpha(dst.own.pixel(1, 1)), 255);
    }
    // Operations without a source need none.
    MemoryDc dst(2, 2);
    dst.own.fill(ColorToQRgb(d));
    EXPECT_TRUE(BitBlt(dst, 0, 0, 2, 2, nullptr, 0, 0, DSTINVERT));
    EXPECT_EQ(At(dst.own, 0, 0), Color(~d.value & 0xFFFFFF));
    EXPECT_FALSE(BitBlt(dst, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
}

// A copy onto itself behaves as if the whole source were read first, in
// every direction and for the generic path as well as the plain copy.
TEST(GdiBlt, OverlappingCopiesOntoItself) {
    struct Case { int x, y, xs, ys; } moves[] = {
        {3, 2, 0, 0}, {0, 0, 3, 2}, {4, 0, 0, 0}, {0, 0, 4, 0}, {0, 3, 0, 0}, {0, 0, 0, 3},
        {2, 0, 0, 3}, {0, 3, 2, 0}};
    for (uint32_t rop : {SRCCOPY, SRCINVERT}) {
        for (const auto& m : moves) {
            const QImage original = Pattern(12, 10);
            MemoryDc dc(12, 10);
            dc.own = original;
            dc.bitmap = &dc.own;
            ASSERT_TRUE(BitBlt(dc, m.x, m.y, 7, 6, dc, m.xs, m.ys, rop));
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x) {
                    const bool inBlock = x >= m.x && x < m.x + 7 && y >= m.y && y < m.y + 6;
                    uint32_t want = original.pixel(x, y) & 0xFFFFFF;
                    if (inBlock) {
                        const uint32_t s = original.pixel(x - m.x + m.xs, y - m.y + m.ys) & 0xFFFFFF;
                        want = rop == SRCCOPY ? s : (s ^ want);
                    }
                    ASSERT_EQ(dc.own.pixel(x, y) & 0xFFFFFF, want)
                        << "move " << m.x << "," << m.y << " from " << m.xs << "," << m.ys << " at " << x
                        << "," << y;
                }
        }
    }
}

// The block is clipped to both surfaces; a source position outside the
// source leaves those destination pixels alone.
TEST(GdiBlt, ClipsToBothSurfacesAtNegativePositions) {
    const QImage source = Pattern(5, 5);
    MemoryDc src(5, 5);
    src.own = source;
    src.bitmap = &src.own;
    const Color grey = RGB(0x40, 0x50, 0x60);

    MemoryDc dst(6, 6);
    dst.own.fill(ColorToQRgb(grey));
    ASSERT_TRUE(BitBlt(dst, -2, -3, 5, 5, src, 0, 0, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool copied = x < 3 && y < 2;
            const Color want = copied ? ColorFromQRgb(source.pixel(x + 2, y + 3)) : grey;
            EXPECT_EQ(At(dst.own, x, y), want) << x << "," << y;
        }

    dst.own.fill(ColorToQRgb(grey));
    ASSERT_TRUE(BitBlt(dst, 1, 1, 4, 4, src, -2, 3, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Source columns -2..1 and rows 3..6: only columns 0..1, rows 3..4 exist.
            const bool copied = x >= 3 && x <= 4 && y >= 1 && y <= 2;
            const Color want = copied ? ColorFromQRgb(source.pixel(x - 3, y + 2)) : grey;
            EXPECT_EQ(At(dst.own, x, y), want) << x << "," << y;
        }

    // Entirely outside: nothing happens, and that is no failure.
    dst.own.fill(ColorToQRgb(grey));
    EXPECT_TRUE(BitBlt(dst, -10, -10, 5, 5, src, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst, 0, 0, 5, 5, src, 9, 9, SRCCOPY));
    EXPECT_EQ(At(dst.own, 0, 0), grey);
}

// Colour to monochrome: the source's background colour becomes 1 (white);
// monochrome to colour: 1 becomes the destination's background colour, 0 its
// text colour.
TEST(GdiBlt, MonochromeConversionsFollowTheBackgroundAndTextColours) {
    const Color key = RGB(255, 0, 255), other = RGB(255, 0, 254);
    MemoryDc src(2, 1);
    src.own.setPixel(0, 0, ColorToQRgb(key));
    src.own.setPixel(1, 0, ColorToQRgb(other));
    MemoryDc mono(2, 1, true);
    SetBkColor(src, key);
    ASSERT_TRUE(BitBlt(mono, 0, 0, 2, 1, src, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mono, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mono, 1, 0), RGB(0, 0, 0));

    MemoryDc colour(2, 1);
    SetBkColor(colour, RGB(10, 20, 30));
    SetTextColor(colour, RGB(200, 100, 50));
    ASSERT_TRUE(BitBlt(colour, 0, 0, 2, 1, mono, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(colour, 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(colour, 1, 0), RGB(200, 100, 50));

    // Monochrome to monochrome keeps the bits (inverted here).
    MemoryDc mono2(2, 1, true);
    ASSERT_TRUE(BitBlt(mono2, 0, 0, 2, 1, mono, 0, 0, NOTSRCCOPY));
    EXPECT_EQ(GetPixel(mono2, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mono2, 1, 0), RGB(255, 255, 255));
    EXPECT_TRUE(mono2.IsMono());
    EXPECT_FALSE(colour.IsMono());
}

// The two-pass transparent copy of the picture masks: memory contexts, a
// monochrome mask, MERGEPAINT, NOTSRCCOPY and SRCAND. Key-coloured source
// pixels leave the destination as it was; the others are copied.
TEST(GdiBlt, TwoPassMaskedCopyLeavesOutTheKeyColour) {
    const int w = 4, h = 3;
    const Color key = RGB(255, 0, 255);
    const QImage pattern = Pattern(w, h);
    MemoryDc source(w, h);
    source.own = pattern;
    source.bitmap = &source.own;
    source.own.setPixel(1, 1, ColorToQRgb(key));
    source.own.setPixel(3, 0, ColorToQRgb(key));
    const QImage before = Pattern(w + 2, h + 2).copy(2, 2, w, h);
    MemoryDc dest(w, h);
    dest.own = before;
    dest.bitmap = &dest.own;

    MemoryDc mask(w, h, true);
    MemoryDc work(w, h);
    SetBkColor(mask, RGB(255, 255, 255));
    SetTextColor(mask, RGB(0, 0, 0));
    SetBkColor(work, RGB(255, 255, 255));
    SetTextColor(work, RGB(0, 0, 0));
    SetBkColor(dest, RGB(255, 255, 255));
    SetTextColor(dest, RGB(0, 0, 0));
    const Color old = SetBkColor(source, key);
    BitBlt(mask, 0, 0, w, h, source, 0, 0, SRCCOPY);
    SetBkColor(source, old);
    BitBlt(work, 0, 0, w, h, mask, 0, 0, SRCCOPY);
    BitBlt(dest, 0, 0, w, h, work, 0, 0, MERGEPAINT);
    BitBlt(mask, 0, 0, w, h, mask, 0, 0, NOTSRCCOPY);
    BitBlt(work, 0, 0, w, h, source, 0, 0, SRCCOPY);
    BitBlt(work, 0, 0, w, h, mask, 0, 0, MERGEPAINT);
    BitBlt(dest, 0, 0, w, h, work, 0, 0, SRCAND);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool keyed = (x == 1 && y == 1) || (x == 3 && y == 0);
            const QRgb want = keyed ? before.pixel(x, y) : source.own.pixel(x, y);
            EXPECT_EQ(dest.own.pixel(x, y), want) << x << "," << y;
        }
}

// A lone black pixel shrunk to a quarter: kept by BLACKONWHITE, averaged by
// HALFTONE, dropped by nearest sampling and by WHITEONBLACK.
TEST(GdiBlt, StretchModesOnALoneBlackPixel) {
    struct Case { int mode; uint8_t at; bool others; } cases[] = {
        {BLACKONWHITE, 0, true}, {HALFTONE, 239, true}, {COLORONCOLOR, 255, true}, {WHITEONBLACK, 255, true}};
    for (const auto& c : cases) {
        MemoryDc src(8, 8), dst(2, 2);
        src.own.fill(ColorToQRgb(RGB(255, 255, 255)));
        src.own.setPixel(3, 5, ColorToQRgb(RGB(0, 0, 0)));
        dst.own.fill(ColorToQRgb(RGB(1, 2, 3)));
        EXPECT_NE(SetStretchBltMode(dst, c.mode), 0);
        ASSERT_TRUE(StretchBlt(dst, 0, 0, 2, 2, src, 0, 0, 8, 8, SRCCOPY));
        EXPECT_EQ(At(dst.own, 0, 1), RGB(c.at, c.at, c.at)) << "mode " << c.mode;
        EXPECT_EQ(At(dst.own, 0, 0), RGB(255, 255, 255)) << "mode " << c.mode;
        EXPECT_EQ(At(dst.own, 1, 0), RGB(255, 255, 255)) << "mode " << c.mode;
        EXPECT_EQ(At(dst.own, 1, 1), RGB(255, 255, 255)) << "mode " << c.mode;
    }
    MemoryDc dc(1, 1);
    EXPECT_EQ(SetStretchBltMode(dc, 9), 0);
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
}

TEST(GdiBlt, StretchEnlargesMirrorsAndClips) {
    MemoryDc src(2, 2);
    const Color a = RGB(10, 20, 30), b = RGB(40, 50, 60), c = RGB(70, 80, 90), d = RGB(100, 110, 120);
    src.own.setPixel(0, 0, ColorToQRgb(a));
    src.own.setPixel(1, 0, ColorToQRgb(b));
    src.own.setPixel(0, 1, ColorToQRgb(c));
    src.own.setPixel(1, 1, ColorToQRgb(d));

    MemoryDc dst(4, 4);
    SetStretchBltMode(dst, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst, 0, 0, 4, 4, src, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(At(dst.own, 1, 1), a);
    EXPECT_EQ(At(dst.own, 2, 1), b);
    EXPECT_EQ(At(dst.own, 1, 2), c);
    EXPECT_EQ(At(dst.own, 3, 3), d);

    // Negative destination width: mirrored left to right into x 0..3.
    ASSERT_TRUE(StretchBlt(dst, 4, 0, -4, 4, src, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(At(dst.own, 0, 0), b);
    EXPECT_EQ(At(dst.own, 3, 0), a);
    EXPECT_EQ(At(dst.own, 0, 3), d);

    // Partly off the destination: the visible part is right.
    dst.own.fill(0xFF000000u);
    ASSERT_TRUE(StretchBlt(dst, -2, -2, 4, 4, src, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(At(dst.own, 0, 0), d);
    EXPECT_EQ(At(dst.own, 2, 2), RGB(0, 0, 0));

    // Source rectangle partly outside the source: those target pixels stay.
    dst.own.fill(0xFF000000u);
    ASSERT_TRUE(StretchBlt(dst, 0, 0, 4, 4, src, 1, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(At(dst.own, 0, 0), b);
    EXPECT_EQ(At(dst.own, 3, 0), RGB(0, 0, 0));
}

// Stretching within one surface onto a larger area reads the source first.
TEST(GdiBlt, StretchOntoItself) {
    const QImage original = Pattern(8, 8);
    MemoryDc dc(8, 8);
    dc.own = original;
    dc.bitmap = &dc.own;
    SetStretchBltMode(dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 8, 8, dc, 0, 0, 4, 4, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dc.own.pixel(x, y), original.pixel(x / 2, y / 2)) << x << "," << y;
}

// Area averages checked by an independent decoder of the pictures.
TEST(GdiBlt, HalftoneMatchesAnIndependentAreaAverage) {
    tmtest::TempDir dir;
    struct Case { int sw, sh, dw, dh; } cases[] = {{13, 11, 5, 4}, {3, 3, 7, 5}, {10, 6, 10, 3}};
    int n = 0;
    for (const auto& c : cases) {
        QImage srcImage = CreateBitmap(c.sw, c.sh, 1, 32);
        uint32_t seed = 12345u + static_cast<uint32_t>(n);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x) {
                seed = seed * 1103515245u + 12345u;
                srcImage.setPixel(x, y, 0xFF000000u | (seed >> 8));
            }
        MemoryDc src(c.sw, c.sh), dst(c.dw, c.dh);
        src.own = srcImage;
        src.bitmap = &src.own;
        SetStretchBltMode(dst, HALFTONE);
        ASSERT_TRUE(StretchBlt(dst, 0, 0, c.dw, c.dh, src, 0, 0, c.sw, c.sh, SRCCOPY));
        const std::string a = dir.file("src" + std::to_string(n) + ".ppm");
        const std::string b = dir.file("dst" + std::to_string(n) + ".ppm");
        ASSERT_TRUE(src.own.save(QString::fromStdString(a), "PPM"));
        ASSERT_TRUE(dst.own.save(QString::fromStdString(b), "PPM"));
        std::string out;
        EXPECT_TRUE(tmtest::RunPython("gdi_check.py", {"halftone", a, b}, &out)) << out;
        ++n;
    }
}

// The area average of a colour picture onto another, summed from flat
// tables, is the general way's to the pixel: shrinking and enlarging,
// uneven and whole ratios, mirrored either way, cut by either picture's
// edges, with each operation the drawings use.
TEST(GdiBlt, TheDirectAreaAverageIsTheGeneralOne) {
    struct Restore {
        ~Restore() {
            StretchBltDirect = true;
            HalftoneRowsOn = true;
        }
    } restore;
    struct Case {
        int x, y, w, h, xs, ys, ws, hs;
        int sw = 48, sh = 36;   // the source picture
    } cases[] = {
        {0, 0, 13, 9, 0, 0, 41, 37},  {2, 3, 30, 20, 1, 2, 11, 7},   {-5, -4, 20, 18, 3, 0, 60, 40},
        {0, 0, 20, 20, 0, 0, 20, 9},  {4, 1, -17, 12, 2, 2, 33, 21}, {1, 2, 16, -14, 0, 1, 40, 28},
        {3, 3, 25, 25, -3, -2, 30, 30}, {20, 15, 30, 30, 5, 5, 50, 50}, {0, 0, 7, 5, 38, 28, 10, 10},
        // Rows too long for the sums in fields of one word: summed tap by
        // tap; and one just short enough for them.
        {0, 0, 25, 2, 0, 0, 8400, 3, 8400, 3}, {1, 0, -9, 2, 5, 0, 8390, 3, 8400, 3},
        {0, 0, 30, 3, 0, 0, 8200, 3, 8200, 3},
    };
    for (const uint32_t rop : {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT}) {
        for (const Case& c : cases) {
            QImage out[2];
            for (int path = 0; path < 2; ++path) {
                StretchBltDirect = HalftoneRowsOn = path == 0;
                MemoryDc src(c.sw, c.sh), dst(40, 30);
                src.own = Pattern(c.sw, c.sh);
                src.bitmap = &src.own;
                dst.own = Pattern(40, 30).mirrored(true, false);
                dst.bitmap = &dst.own;
                SetStretchBltMode(dst, HALFTONE);
                StretchBlt(dst, c.x, c.y, c.w, c.h, src, c.xs, c.ys, c.ws, c.hs, rop);
                // The same stretch again (as a mask and its colours are), then
                // once more after a pixel of the source changed.
                StretchBlt(dst, c.x, c.y, c.w, c.h, src, c.xs, c.ys, c.ws, c.hs, SRCINVERT);
                src.own.setPixel(std::clamp(c.xs + 3, 0, c.sw - 1), std::clamp(c.ys + 2, 0, c.sh - 1), 0xFF123456u);
                StretchBlt(dst, c.x, c.y, c.w, c.h, src, c.xs, c.ys, c.ws, c.hs, SRCINVERT);
                out[path] = dst.own;
            }
            // Every word as stored, the alpha byte too.
            bool same = out[0].size() == out[1].size();
            for (int y = 0; same && y < out[0].height(); ++y)
                same = std::memcmp(out[0].constScanLine(y), out[1].constScanLine(y),
                                   static_cast<size_t>(out[0].width()) * 4) == 0;
            EXPECT_TRUE(same) << std::hex << rop << std::dec << " at " << c.x << "," << c.y << " " << c.w << "x" << c.h
                              << " from " << c.xs << "," << c.ys << " " << c.ws << "x" << c.hs;
        }
    }
}

// The averages of a stretch are kept for the next stretches: a stretch of
// another picture that holds the same pixels (the same glyphs in the next
// charm) lays them, and gives what the general way gives it; a picture that
// differs in one pixel, in its alpha byte alone, or in its size, or a stretch
// elsewhere, gets its own. Many pictures between two alike ones, a picture
// that is drawn on after its stretch, the same picture (a copy that shares
// its pixels) stretched again, each operation.
TEST(GdiBlt, KeptAveragesServeOnlyPicturesWithTheSamePixels) {
    struct Restore {
        ~Restore() {
            StretchBltDirect = true;
            HalftoneRowsOn = true;
        }
    } restore;
    // The sources in the order they are stretched: a number of the picture
    // (pictures of one number hold the same pixels), a pixel changed, a size.
    struct Source {
        int picture;
        int changed;   // 0: none, 1: a colour, 2: the alpha byte alone
        int w = 48, h = 36;
    };
    std::vector<Source> order = {{0, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 0, 47, 36}, {1, 0}};
    for (int p = 2; p < 90; ++p) order.push_back({p, 0});   // more than are kept
    order.push_back({0, 0});
    order.push_back({1, 1});
    order.push_back({1, 0});
    struct Stretch { int x, y, w, h; } stretches[] = {{0, 0, 13, 9}, {-5, -4, 20, 18}, {3, 3, 25, 25}};
    for (const uint32_t rop : {SRCAND, SRCPAINT, SRCINVERT}) {
        for (const Stretch& t : stretches) {
            for (size_t n = 0; n < order.size(); ++n) {
                const Source& o = order[n];
                QImage source = Pattern(o.w, o.h);
                for (int x = 0; x < o.w; ++x) source.setPixel(x, 5, 0xFF000000u | (0x010203u * uint32_t(o.picture + 1)));
                if (o.changed == 1) source.setPixel(20, 17, 0xFF654321u);
                if (o.changed == 2) source.setPixel(20, 17, source.pixel(20, 17) & 0x00FFFFFFu);
                QImage out[2];
                for (int path = 0; path < 2; ++path) {
                    StretchBltDirect = HalftoneRowsOn = path == 0;
                    MemoryDc src(o.w, o.h), dst(40, 30);
                    src.own = source.copy();
                    src.bitmap = &src.own;
                    dst.own = Pattern(40, 30).mirrored(true, false);
                    dst.bitmap = &dst.own;
                    SetStretchBltMode(dst, HALFTONE);
                    StretchBlt(dst, t.x, t.y, t.w, t.h, src, 0, 0, o.w, o.h, rop);
                    // The source drawn on after its stretch: the next
                    // stretch of it is of its new pixels.
                    src.own.setPixel(1, 1, 0xFF00FF00u);
                    StretchBlt(dst, t.x, t.y, t.w, t.h, src, 0, 0, o.w, o.h, SRCINVERT);
                    MemoryDc shared(o.w, o.h);
                    shared.own = src.own;
                    shared.bitmap = &shared.own;
                    StretchBlt(dst, t.y, t.x, t.w, t.h, src, 0, 0, o.w, o.h, rop);
                    StretchBlt(dst, t.y, t.x, t.w, t.h, shared, 0, 0, o.w, o.h, SRCINVERT);
                    out[path] = dst.own;
                }
                bool same = true;
                for (int y = 0; same && y < out[0].height(); ++y)
                    same = std::memcmp(out[0].constScanLine(y), out[1].constScanLine(y),
                                       static_cast<size_t>(out[0].width()) * 4) == 0;
                EXPECT_TRUE(same) << std::hex << rop << std::dec << " stretch to " << t.x << "," << t.y << " " << t.w
                                  << "x" << t.h << ", source " << n;
            }
        }
    }
    // Pictures found by their pixels and then known by their keys: A, B, a
    // copy of A, C, a copy of B, then the copy of A again (the averages kept
    // nearer the front are B's).
    const QImage a = Pattern(30, 20), b = Pattern(30, 20).mirrored(true, false), c = Pattern(30, 20).mirrored(false, true);
    const QImage a1 = a.copy(), b1 = b.copy();
    const QImage* const steps[] = {&a, &b, &a1, &c, &b1, &a1};
    for (size_t k = 0; k < std::size(steps); ++k) {
        QImage out[2];
        for (int path = 0; path < 2; ++path) {
            StretchBltDirect = HalftoneRowsOn = path == 0;
            MemoryDc src(30, 20), dst(17, 11);
            src.own = *steps[k];
            src.bitmap = &src.own;
            dst.own = Pattern(17, 11);
            dst.bitmap = &dst.own;
            SetStretchBltMode(dst, HALFTONE);
            StretchBlt(dst, 0, 0, 17, 11, src, 0, 0, 30, 20, SRCAND);
            out[path] = dst.own;
        }
        EXPECT_TRUE(out[0] == out[1]) << "step " << k;
    }
}

// The halftone copy that sums the source rows straight gives every pixel the
// walk of all stretches gives: pictures brought down by whole and broken
// steps, enlarged, to a target partly off the surface, from a source
// rectangle partly off its picture, onto itself, with alpha bytes that are
// not opaque.
TEST(GdiBlt, HalftoneFromTheRowsIsTheGeneralWalk) {
    struct Case {
        int sw, sh;            // source picture
        int xs, ys, ws, hs;    // source rectangle
        int dw, dh;            // target picture
        int x, y, w, h;        // target rectangle
        bool self;             // onto the source picture itself
    };
    const std::vector<Case> cases = {
        {1200, 800, 0, 0, 1200, 800, 75, 50, 0, 0, 75, 50, false},    // a thumbnail: 16 to 1
        {1201, 803, 0, 0, 1201, 803, 75, 75, 0, 12, 75, 50, false},   // broken steps
        {97, 61, 3, 2, 90, 55, 41, 23, 0, 0, 41, 23, false},          // a part of the source
        {5, 3, 0, 0, 5, 3, 17, 9, 0, 0, 17, 9, false},                // enlarged
        {40, 30, 0, 0, 40, 30, 30, 20, -7, 5, 25, 19, false},         // the target partly off
        {40, 30, -5, 0, 40, 30, 30, 20, 0, 0, 20, 15, false},         // the source partly off
        {64, 64, 0, 0, 64, 64, 64, 64, 32, 32, 21, 13, true},         // onto itself
        {333, 7, 0, 0, 333, 7, 10, 1, 0, 0, 10, 1, false},            // one target row
    };
    // The general walk: neither the rows nor the flat tables of weights.
    const bool kept = HalftoneRowsOn, keptDirect = StretchBltDirect;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        QImage source(c.sw, c.sh, QImage::Format_RGB32);
        uint32_t seed = 77u + static_cast<uint32_t>(n);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Runs of one colour with noise between, any alpha byte.
                const uint32_t v = (x / 9 + y / 7) % 3 == 0 ? (seed >> 4) : 0x204080u * uint32_t(1 + (x / 9) % 5);
                reinterpret_cast<uint32_t*>(source.scanLine(y))[x] = (v & 0xFFFFFFu) | (seed & 0xFF000000u);
            }
        QImage drawn[2];
        for (const bool rows : {false, true}) {
            HalftoneRowsOn = StretchBltDirect = rows;
            MemoryDc src(c.sw, c.sh), dst(c.dw, c.dh);
            src.own = source.copy();
            src.bitmap = &src.own;
            dst.own = QImage(c.dw, c.dh, QImage::Format_RGB32);
            dst.own.fill(0xFF123456u);
            dst.bitmap = &dst.own;
            Dc& target = c.self ? static_cast<Dc&>(src) : static_cast<Dc&>(dst);
            SetStretchBltMode(target, HALFTONE);
            ASSERT_TRUE(StretchBlt(target, c.x, c.y, c.w, c.h, src, c.xs, c.ys, c.ws, c.hs, SRCCOPY));
            drawn[rows] = c.self ? src.own : dst.own;
        }
        HalftoneRowsOn = kept;
        StretchBltDirect = keptDirect;
        EXPECT_TRUE(drawn[0] == drawn[1]);
    }
    HalftoneRowsOn = kept;
    StretchBltDirect = keptDirect;
}

// A picture given by its distinct rows, brought down or up by the halftone
// copy from those rows, gives the pixels that the copy of the picture itself
// gives (by both of its ways): whole and broken steps, a tall narrow picture,
// enlarged, a target partly off the surface, one of the same size, one target
// row; rows shared by many, rows used once, a top byte that is not opaque;
// white runs of 256 whole pixels between a target's ends (the most its
// plain middle sum takes), of 258 and of 298 (summed pixel by pixel), both ways of
// the rows' copy (plain middle sums and exact reciprocal quotients, and
// neither). Another stretch mode, a rectangle of no size or rows that do not make the
// picture are refused with nothing written.
TEST(GdiBlt, HalftoneOfAPictureGivenByItsRowsIsTheCopyOfThePicture) {
    struct Case {
        int sw, sh;        // source picture
        int distinct;      // distinct rows
        int dw, dh;        // target picture
        int x, y, w, h;    // target rectangle
        bool white = false;   // every pixel white (top byte aside)
    };
    const std::vector<Case> cases = {
        {1200, 800, 7, 75, 75, 0, 12, 75, 50},    // a thumbnail: 16 to 1
        {1201, 803, 40, 75, 75, 0, 12, 75, 50},   // broken steps
        {140, 600, 5, 75, 75, 28, 0, 18, 75},     // tall and narrow
        {5, 3, 3, 17, 9, 0, 0, 17, 9},            // enlarged
        {40, 30, 4, 30, 20, -7, 5, 25, 19},       // the target partly off
        {40, 30, 4, 50, 40, 3, 2, 40, 30},        // the same size
        {333, 7, 2, 10, 1, 0, 0, 10, 1},          // one target row
        {60, 2000, 300, 75, 75, 36, 0, 2, 75},    // more rows than targets, each used once
        {774, 20, 3, 3, 3, 0, 0, 3, 3, true},     // white, 258 taps a target
        {1040, 20, 3, 4, 3, 0, 0, 4, 3, true},    // white, 260 taps a target (258 whole between its ends)
        {1200, 20, 3, 4, 3, 0, 0, 4, 3, true},    // white, 300 taps a target
        {1031, 9, 2, 4, 2, 0, 0, 4, 2, true},     // white, broken steps
    };
    const bool kept = HalftoneRowsOn;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        RowPicture rows;
        rows.Width = c.sw;
        rows.Height = c.sh;
        uint32_t seed = 91u + static_cast<uint32_t>(n);
        const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
        for (int r = 0; r < c.distinct; ++r) {
            std::vector<uint32_t> row(static_cast<size_t>(c.sw));
            for (int x = 0; x < c.sw; ++x) {
                // Runs of one colour with noise between, any top byte.
                const uint32_t v = c.white                ? 0xFFFFFFu
                                   : (x / 19 + r) % 4 == 0 ? (next() >> 4)
                                                           : 0x305070u * uint32_t(1 + (x / 19 + r) % 5);
                row[static_cast<size_t>(x)] = (v & 0xFFFFFFu) | (next() & 0xFF000000u);
            }
            rows.Rows.push_back(std::move(row));
        }
        for (int y = 0; y < c.sh; ++y)
            rows.RowOf.push_back(static_cast<int32_t>((y % 20 < 17 ? y / 20 : next() >> 8) % uint32_t(c.distinct)));
        ASSERT_TRUE(rows.Valid());
        const QImage picture = rows.Image();
        // The picture's copy by the general walk and from its rows, then the
        // copy from the picture's rows with and without the plain middle sums.
        QImage drawn[4];
        for (int way = 0; way < 4; ++way) {
            HalftoneRowsOn = way == 1;
            HalftoneRowsMiddleOn = way != 3;
            HalftoneRowsQuotientOn = way != 3;
            MemoryDc src(c.sw, c.sh), dst(c.dw, c.dh);
            src.own = picture.copy();
            src.bitmap = &src.own;
            dst.own = QImage(c.dw, c.dh, QImage::Format_RGB32);
            dst.own.fill(0xFF123456u);
            dst.bitmap = &dst.own;
            SetStretchBltMode(dst, HALFTONE);
            if (way < 2) ASSERT_TRUE(StretchBlt(dst, c.x, c.y, c.w, c.h, src, 0, 0, c.sw, c.sh, SRCCOPY));
            else ASSERT_TRUE(StretchBltRows(dst, c.x, c.y, c.w, c.h, rows));
            drawn[way] = dst.own;
        }
        HalftoneRowsOn = kept;
        HalftoneRowsMiddleOn = true;
        HalftoneRowsQuotientOn = true;
        for (const int way : {0, 1, 3}) {
            SCOPED_TRACE(way);
            int differ = 0;
            for (int y = 0; y < c.dh; ++y)
                differ += std::memcmp(drawn[2].constScanLine(y), drawn[way].constScanLine(y), size_t(c.dw) * 4) != 0;
            EXPECT_EQ(differ, 0) << "rows that differ";
        }
    }
    HalftoneRowsOn = kept;
    HalftoneRowsMiddleOn = true;
    HalftoneRowsQuotientOn = true;

    // Refused: nothing written.
    RowPicture rows;
    rows.Width = 4;
    rows.Height = 2;
    rows.Rows = {std::vector<uint32_t>(4, 0x102030u)};
    rows.RowOf = {0, 0};
    MemoryDc dst(8, 8);
    dst.own = QImage(8, 8, QImage::Format_RGB32);
    dst.own.fill(0xFF123456u);
    dst.bitmap = &dst.own;
    const QImage before = dst.own.copy();
    SetStretchBltMode(dst, COLORONCOLOR);
    EXPECT_FALSE(StretchBltRows(dst, 0, 0, 8, 8, rows));
    SetStretchBltMode(dst, HALFTONE);
    EXPECT_FALSE(StretchBltRows(dst, 0, 0, 0, 8, rows));
    EXPECT_FALSE(StretchBltRows(dst, 8, 0, -8, 8, rows));
    RowPicture bad = rows;
    bad.RowOf = {0, 1};
    EXPECT_FALSE(StretchBltRows(dst, 0, 0, 8, 8, bad));
    bad = rows;
    bad.Rows[0].pop_back();
    EXPECT_FALSE(StretchBltRows(dst, 0, 0, 8, 8, bad));
    EXPECT_TRUE(dst.own == before);
    EXPECT_TRUE(StretchBltRows(dst, 0, 0, 8, 8, rows));
    EXPECT_EQ(dst.own.pixel(7, 7), 0xFF102030u);
}

// Lines of one pixel along a row or a column, in every mix mode, each
// direction, partly off the surface: the pixels from the first point up to
// the last one left out, each mixed once (checked against the mix of the
// pen and what lay there before).
TEST(GdiLines, StraightLinesPaintTheirPixelsInEveryMixMode) {
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {{2, 3, 17, 3}, {17, 4, 2, 4},   {5, 1, 5, 11},  {6, 11, 6, 1},  {-4, 2, 8, 2},
                          {15, 5, 30, 5}, {3, -5, 3, 4},  {9, 9, 9, 30},  {4, 6, 4, 6},   {-3, 40, 9, 40}};
    const Color pen = RGB(0x35, 0xC2, 0x7A);
    for (int mode = 1; mode <= 16; ++mode)
        for (const Case& c : cases) {
            MemoryDc dc(20, 12);
            dc.own = Pattern(20, 12);
            dc.bitmap = &dc.own;
            const QImage before = dc.own.copy();
            SelectObject(dc, CreatePen(PS_SOLID, 1, pen));
            SetROP2(dc, mode);
            MoveToEx(dc, c.x0, c.y0);
            LineTo(dc, c.x1, c.y1);
            const int dx = c.x1 > c.x0 ? 1 : c.x1 < c.x0 ? -1 : 0, dy = c.y1 > c.y0 ? 1 : c.y1 < c.y0 ? -1 : 0;
            const int n = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
            QImage expected = before.copy();
            for (int i = 0; i < n; ++i) {
                const int x = c.x0 + dx * i, y = c.y0 + dy * i;
                if (x < 0 || y < 0 || x >= 20 || y >= 12) continue;
                const uint32_t d = before.pixel(x, y) & 0xFFFFFFu;
                const uint32_t p = (static_cast<uint32_t>(pen.Red()) << 16) | (static_cast<uint32_t>(pen.Green()) << 8) |
                                   pen.Blue();
                uint32_t r = 0;
                const unsigned t = static_cast<unsigned>(mode - 1);
                if (t & 1u) r |= ~p & ~d;
                if (t & 2u) r |= ~p & d;
                if (t & 4u) r |= p & ~d;
                if (t & 8u) r |= p & d;
                if (mode != R2_NOP) expected.setPixel(x, y, (r & 0xFFFFFFu) | 0xFF000000u);
            }
            EXPECT_TRUE(dc.own == expected) << "mode " << mode << " from (" << c.x0 << ", " << c.y0 << ") to ("
                                            << c.x1 << ", " << c.y1 << ")";
        }
}

// The mask laid with AND and the colours with OR in one call: the same
// pixels as the two copies, clipped alike at every edge.
TEST(GdiBlt, MaskThenPaintIsTheTwoCopies) {
    QImage mask = Pattern(9, 7), colours = Pattern(9, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            mask.setPixel(x, y, (x + y) % 3 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
            if ((x + y) % 3 != 0) colours.setPixel(x, y, 0xFF000000u);
        }
    MemoryDc m(9, 7), c(9, 7);
    m.own = mask;
    m.bitmap = &m.own;
    c.own = colours;
    c.bitmap = &c.own;
    for (const QPoint at : {QPoint(3, 2), QPoint(-4, -3), QPoint(16, 10), QPoint(0, 0), QPoint(-20, 0)})
        for (const QPoint from : {QPoint(0, 0), QPoint(2, 1), QPoint(-1, -2)}) {
            MemoryDc one(20, 14), two(20, 14);
            one.own = Pattern(20, 14);
            one.bitmap = &one.own;
            two.own = Pattern(20, 14);
            two.bitmap = &two.own;
            BitBlt(one, at.x(), at.y(), 9, 7, m, from.x(), from.y(), SRCAND);
            BitBlt(one, at.x(), at.y(), 9, 7, c, from.x(), from.y(), SRCPAINT);
            BitBltMaskThenPaint(two, at.x(), at.y(), 9, 7, m, c, from.x(), from.y());
            EXPECT_TRUE(one.own == two.own) << at.x() << "," << at.y() << " from " << from.x() << "," << from.y();
        }
}

// The mask and the colours read from two places of one sheet: the two
// copies' pixels wherever the block lies on the target and wherever it lies
// on the sheet, both places inside it or either cut by its edges.
TEST(GdiBlt, MaskThenPaintFromTwoPlacesOfOneSheetIsTheTwoCopies) {
    MemoryDc sheet(30, 8);
    sheet.own = Pattern(30, 8);
    sheet.bitmap = &sheet.own;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            sheet.own.setPixel(x, y, (x * y) % 4 == 1 ? 0xFF000000u : 0xFFFFFFFFu);
            if ((x * y) % 4 != 1) sheet.own.setPixel(x + 10, y, 0xFF000000u);
        }
    const QPoint places[][2] = {{{0, 0}, {10, 0}}, {{0, 0}, {20, 0}}, {{0, 0}, {10, 1}}, {{0, 0}, {25, 0}},
                                {{-2, 0}, {10, 0}}, {{0, -3}, {10, -3}}, {{0, 0}, {10, 5}}, {{22, 0}, {10, 0}},
                                {{10, 0}, {0, 0}}, {{0, 0}, {40, 0}}};
    for (const QPoint at : {QPoint(3, 2), QPoint(-4, -3), QPoint(16, 10), QPoint(0, 0), QPoint(-20, 0)})
        for (const auto& [maskAt, colourAt] : places) {
            MemoryDc one(20, 14), two(20, 14);
            one.own = Pattern(20, 14);
            one.bitmap = &one.own;
            two.own = Pattern(20, 14);
            two.bitmap = &two.own;
            BitBlt(one, at.x(), at.y(), 10, 8, sheet, maskAt.x(), maskAt.y(), SRCAND);
            BitBlt(one, at.x(), at.y(), 10, 8, sheet, colourAt.x(), colourAt.y(), SRCPAINT);
            BitBltMaskThenPaint(two, at.x(), at.y(), 10, 8, sheet, maskAt.x(), maskAt.y(), sheet, colourAt.x(),
                                colourAt.y());
            EXPECT_TRUE(one.own == two.own) << at.x() << "," << at.y() << " mask " << maskAt.x() << "," << maskAt.y()
                                            << " colours " << colourAt.x() << "," << colourAt.y();
        }
}

// The system colours follow a change of the application's palette.
TEST(GdiColours, SystemColoursFollowThePalette) {
    const QPalette saved = QGuiApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
    QGuiApplication::setPalette(p);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(0x12, 0x34, 0x56));
    p.setColor(QPalette::Base, QColor(0x65, 0x43, 0x21));
    QGuiApplication::setPalette(p);
    EXPECT_EQ(TranslateColor(Color(0x80000000u | COLOR_WINDOW)), RGB(0x65, 0x43, 0x21));
    QGuiApplication::setPalette(saved);
}
