// A kept charm tile laid from its runs gives the pixels its mask and colour
// picture give laid with AND and OR (BitBltMaskThenPaint), wherever the tile
// falls on the view; a kept shadow darkening the view in place gives the
// pixels the copy through a picture, the luma scaling and the copy back give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "RenderTestSupport.h"
#include "platform/Gdi.h"
#include "platform/PictureBox.h"
#include "platform/Errors.h"
#include "render/b_CharmDraw.h"
#include "render/b_CharmKeep.h"
#include "render/b_PictureEffects.h"

using namespace tme;

namespace {

uint32_t RunsRandom(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

// A view of colours that change from pixel to pixel (opaque, as every
// 32-bit view is).
QImage RunsView(int w, int h, uint32_t seed) {
    QImage v(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.setPixel(x, y, 0xFF000000u | (RunsRandom(seed) & 0xFFFFFFu));
    return v;
}

// A tile's mask and colour picture as the walk leaves them: a covered block
// (mask black, colours), a ring of edge pixels around it (mask greys, dim
// colours), left-alone pixels between and around, and scattered edge pixels
// of odd kinds (colours over a white mask, a black mask with black colours).
void RunsTile(int w, int h, uint32_t seed, QImage& mask, QImage& colors) {
    mask = QImage(w, h, QImage::Format_RGB32);
    colors = QImage(w, h, QImage::Format_RGB32);
    mask.fill(0xFFFFFFFFu);
    colors.fill(0xFF000000u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= w / 4 && x < w - w / 4 && y >= h / 5 && y < h - h / 5;
            const bool ring = x >= w / 4 - 2 && x < w - w / 4 + 2 && y >= h / 5 - 2 && y < h - h / 5 + 2;
            const bool hole = inside && (x + y) % 9 == 0;   // left alone inside the block
            const uint32_t r = RunsRandom(seed);
            if (inside && !hole) {
                mask.setPixel(x, y, 0xFF000000u);
                colors.setPixel(x, y, 0xFF000000u | (r & 0xFFFFFFu));
            } else if (ring && !hole) {
                const uint32_t g = 0x40 + r % 0x80;
                mask.setPixel(x, y, 0xFF000000u | (g << 16) | (g << 8) | g);
                colors.setPixel(x, y, 0xFF000000u | ((r >> 4) & 0x3F3F3Fu));
            } else if (r % 23 == 0) {
                colors.setPixel(x, y, 0xFF000000u | ((r >> 3) & 0xFFFFFFu));   // colour over a white mask
            } else if (r % 29 == 0) {
                mask.setPixel(x, y, 0xFF000000u);   // covered in black
            }
        }
}

std::string RunsDiff(const QImage& a, const QImage& b) {
    int n = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0)
                first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return std::to_string(n) + " pixels differ;" + first;
}

} // namespace

TEST(CharmTileRuns, LaidAnywhereOnTheViewTheyGiveTheMaskAndColoursLaidOneAfterTheOther) {
    const int vw = 61, vh = 47;
    struct Case {
        int tw, th;   // tile
        int x, y;     // place on the view
        int w, h;     // the part of the tile laid
    };
    const Case cases[] = {
        {30, 20, 10, 12, 30, 20},   // inside the view
        {30, 20, -7, -5, 30, 20},   // over the left and top edges
        {30, 20, 45, 35, 30, 20},   // over the right and bottom edges
        {80, 60, -9, -6, 80, 60},   // larger than the view
        {30, 20, 10, 12, 17, 9},    // only part of the tile
        {30, 20, 61, 0, 30, 20},    // just beside the view
        {30, 20, 0, -20, 30, 20},   // just above it
        {1, 1, 5, 5, 1, 1},         // one pixel
    };
    uint32_t seed = 5;
    for (const Case& c : cases) {
        QImage mask, colors;
        RunsTile(c.tw, c.th, seed++, mask, colors);
        const CharmTileRuns runs = CharmTileRunsOf(mask, colors);
        ASSERT_FALSE(runs.Empty());
        QImage expected = RunsView(vw, vh, seed++);
        QImage laid = expected.copy();
        Dc view, m, k;
        view.bitmap = &expected;
        m.bitmap = &mask;
        k.bitmap = &colors;
        BitBltMaskThenPaint(view, c.x, c.y, c.w, c.h, m, k, 0, 0);
        ASSERT_TRUE(CharmTileRunsLay(laid, c.x, c.y, c.w, c.h, runs));
        EXPECT_TRUE(laid == expected) << c.tw << "x" << c.th << " at " << c.x << ", " << c.y << ": "
                                      << RunsDiff(laid, expected);
    }
}

// Two pictures word for word (the opaque byte too).
int WordsDiffering(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.depth() != 32 || b.depth() != 32) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
        const uint32_t* q = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) n += p[x] != q[x] ? 1 : 0;
    }
    return n;
}

// Covered pixels of one colour side by side are filled: pieces of one
// colour of every length about the shortest filled one, between copied
// pixels, edge pixels and pixels left alone, laid anywhere on the view and
// in bands of its rows, give word for word what the mask and the colours
// laid with AND and OR give.
TEST(CharmTileRuns, PiecesOfOneColourAreFilledAndGiveThePixelsOfTheCopy) {
    const int tw = 90, th = 12;
    QImage mask(tw, th, QImage::Format_RGB32), colors(tw, th, QImage::Format_RGB32);
    mask.fill(0xFFFFFFFFu);
    colors.fill(0xFF000000u);
    uint32_t seed = 17;
    for (int y = 0; y < th; ++y) {
        int x = y % 3;
        // Row y: pieces of one colour of lengths 1 .. 2 * kCharmFillRunMin + 1,
        // a copied pixel or an edge pixel or a gap between them.
        for (int len = 1 + y % 4; x < tw; len = len % (2 * kCharmFillRunMin + 1) + 1) {
            const uint32_t c = 0xFF000000u | (RunsRandom(seed) & 0xFFFFFFu);
            for (int i = 0; i < len && x < tw; ++i, ++x) {
                mask.setPixel(x, y, 0xFF000000u);
                colors.setPixel(x, y, c);
            }
            if (x >= tw) break;
            const uint32_t r = RunsRandom(seed) % 3;
            if (r == 0) {
                mask.setPixel(x, y, 0xFF000000u);
                colors.setPixel(x, y, 0xFF000000u | (RunsRandom(seed) & 0xFFFFFFu));
            } else if (r == 1) {
                mask.setPixel(x, y, 0xFF707070u);
                colors.setPixel(x, y, 0xFF000000u | (RunsRandom(seed) & 0x3F3F3Fu));
            }
            ++x;
        }
    }
    const CharmTileRuns runs = CharmTileRunsOf(mask, colors);
    size_t filled = 0;
    for (const CharmTileRuns::Run& r : runs.Runs) {
        if (!r.Fill) continue;
        ++filled;
        EXPECT_GE(r.Len, kCharmFillRunMin);
        EXPECT_FALSE(r.Blend);
    }
    EXPECT_GT(filled, 20u);
    const int places[][2] = {{3, 4}, {-11, -3}, {40, 30}, {-85, 0}, {0, 37}};
    for (const auto& at : places) {
        QImage expected = RunsView(100, 40, seed++);
        QImage laid = expected.copy(), banded = expected.copy();
        Dc view, m, k;
        view.bitmap = &expected;
        m.bitmap = &mask;
        k.bitmap = &colors;
        BitBltMaskThenPaint(view, at[0], at[1], tw, th, m, k, 0, 0);
        ASSERT_TRUE(CharmTileRunsLay(laid, at[0], at[1], tw, th, runs));
        EXPECT_EQ(WordsDiffering(laid, expected), 0) << at[0] << ", " << at[1];
        // Band by band of three rows, from above the view to below it.
        for (int from = -6; from < 46; from += 3)
            ASSERT_TRUE(CharmTileRunsLay(banded, at[0], at[1], tw, th, runs, from, from + 3));
        EXPECT_EQ(WordsDiffering(banded, expected), 0) << at[0] << ", " << at[1] << " in bands";
    }
}

TEST(CharmTileRuns, CoveredPixelsAreCopiedWholeAndLeftAlonePixelsAreInNoRun) {
    QImage mask(8, 2, QImage::Format_RGB32), colors(8, 2, QImage::Format_RGB32);
    mask.fill(0xFFFFFFFFu);
    colors.fill(0xFF000000u);
    // Row 0: two left alone, three covered, one edge, two left alone.
    for (int x = 2; x < 5; ++x) {
        mask.setPixel(x, 0, 0xFF000000u);
        colors.setPixel(x, 0, 0xFF102030u + static_cast<uint32_t>(x));
    }
    mask.setPixel(5, 0, 0xFF808080u);
    colors.setPixel(5, 0, 0xFF010203u);
    const CharmTileRuns runs = CharmTileRunsOf(mask, colors);
    ASSERT_EQ(runs.RowFirst, (std::vector<uint32_t>{0, 2, 2}));   // row 1 is left alone
    ASSERT_EQ(runs.Runs.size(), 2u);
    EXPECT_EQ(runs.Runs[0].X, 2);
    EXPECT_EQ(runs.Runs[0].Len, 3);
    EXPECT_FALSE(runs.Runs[0].Blend);
    EXPECT_EQ(runs.Runs[1].X, 5);
    EXPECT_EQ(runs.Runs[1].Len, 1);
    EXPECT_TRUE(runs.Runs[1].Blend);
    EXPECT_EQ(runs.Data, (std::vector<uint32_t>{0xFF102032u, 0xFF102033u, 0xFF102034u, 0xFF808080u, 0xFF010203u}));

    // Pictures of another kind have no runs; a view of another kind is left.
    EXPECT_TRUE(CharmTileRunsOf(mask.convertToFormat(QImage::Format_ARGB32), colors).Empty());
    EXPECT_TRUE(CharmTileRunsOf(mask, colors.copy(0, 0, 4, 2)).Empty());
    QImage mono(8, 2, QImage::Format_Mono);
    mono.fill(0);
    const QImage before = mono.copy();
    EXPECT_FALSE(CharmTileRunsLay(mono, 0, 0, 8, 2, runs));
    EXPECT_TRUE(mono == before);
}

// The shadow through pictures, as a kept shadow was applied before: the view
// under the shadow copied into a picture, its luma scaled, copied back.
void ShadowThroughPictures(QImage& view, int x0, int y0, const QImage& shade, int16_t band) {
    DrawSurface canvas, target, mask;
    canvas.SetPixelSize(view.width(), view.height());
    canvas.ImageRef() = view;
    target.SetPixelSize(shade.width(), shade.height());
    BitBlt(target.hDC(), 0, 0, shade.width(), shade.height(), canvas.hDC(), x0, y0, SRCCOPY);
    mask.SetPixelSize(shade.width(), shade.height());
    mask.SetPicture(shade);
    PictureScaleLuma(target, mask, band);
    BitBlt(canvas.hDC(), x0, y0, shade.width(), shade.height(), target.hDC(), 0, 0, SRCCOPY);
    view = canvas.Image().copy();
}

TEST(CharmShadowInPlace, DarkensTheViewAsTheCopyThroughAPictureDoes) {
    rtest::Tpp15 tpp;
    // A shadow picture: white, grey bands of every set and greys of no
    // band, white again on the items.
    const int sw = 40, sh = 30;
    QImage shade(sw, sh, QImage::Format_RGB32);
    uint32_t seed = 11;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const bool item = x < 25 && y < 18;
            const bool band = !item && x >= 3 && y >= 3;
            uint32_t g = 255;
            if (band) {
                const uint32_t r = RunsRandom(seed) % 6;
                g = r == 0 ? 128 : r == 1 ? 224 : r == 2 ? 120 : r == 3 ? 200 : r == 4 ? 240 : 1 + RunsRandom(seed) % 254;
            }
            shade.setPixel(x, y, 0xFF000000u | (g << 16) | (g << 8) | g);
        }
    const int points[][2] = {{5, 7}, {-12, -9}, {50, 40}, {-39, 0}, {0, 59}};
    for (int16_t band = 0; band <= 3; ++band)
        for (const auto& p : points) {
            // A view of few colours (as cells are) and one of many.
            for (const bool many : {false, true}) {
                QImage view = RunsView(70, 60, static_cast<uint32_t>(band * 10 + p[0] + 100));
                if (!many)
                    for (int y = 0; y < view.height(); ++y)
                        for (int x = 0; x < view.width(); ++x)
                            view.setPixel(x, y, ((x / 10 + y / 10) % 2) != 0 ? 0xFF3060C0u : 0xFFE0D0A0u);
                QImage expected = view.copy();
                ShadowThroughPictures(expected, p[0], p[1], shade, band);
                ASSERT_TRUE(PictureScaleLumaOnto(view, p[0], p[1], shade, band));
                EXPECT_TRUE(view == expected) << "band " << band << " at " << p[0] << ", " << p[1] << ": "
                                              << RunsDiff(view, expected);
            }
        }
    QImage mono(8, 8, QImage::Format_Mono);
    EXPECT_FALSE(PictureScaleLumaOnto(mono, 0, 0, shade, 1));
}

// A kept shadow laid from its runs of grey pixels, whole or band by band of
// the view's rows, gives word for word the pixels its whole picture gives:
// greys of every band set and of none, runs cut by the view's edges, a view
// whose pixels were not all opaque.
TEST(CharmShadowInPlace, TheRunsOfAShadowGiveThePixelsOfItsWholePicture) {
    const int sw = 37, sh = 26;
    QImage shade(sw, sh, QImage::Format_RGB32);
    uint32_t seed = 23;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const bool item = x < 20 && y < 15;
            uint32_t g = 255;
            if (!item && (x + y) % 7 != 0) {
                const uint32_t r = RunsRandom(seed) % 5;
                g = r == 0 ? 128 : r == 1 ? 224 : r == 2 ? 120 : r == 3 ? 240 : 1 + RunsRandom(seed) % 254;
            }
            shade.setPixel(x, y, 0xFF000000u | (g << 16) | (g << 8) | g);
        }
    const LumaLevelRuns runs = LumaLevelRunsOf(shade);
    ASSERT_TRUE(runs.Valid);
    EXPECT_EQ(runs.Width, sw);
    EXPECT_EQ(runs.Height, sh);
    const int points[][2] = {{5, 7}, {-12, -9}, {50, 40}, {-36, 0}, {0, 59}, {-2, 30}};
    for (int16_t band = 0; band <= 3; ++band)
        for (const auto& p : points) {
            QImage view = RunsView(70, 60, static_cast<uint32_t>(band * 31 + p[0] + 7));
            for (int x = 0; x < 70; x += 5) view.setPixel(x, 33, view.pixel(x, 33) & 0xFFFFFFu);   // not opaque
            QImage expected = view.copy(), banded = view.copy();
            ASSERT_TRUE(PictureScaleLumaOnto(expected, p[0], p[1], shade, band));
            ASSERT_TRUE(PictureScaleLumaRunsOnto(view, p[0], p[1], runs, band));
            EXPECT_EQ(WordsDiffering(view, expected), 0) << "band " << band << " at " << p[0] << ", " << p[1];
            for (int from = -10; from < 70; from += 4)
                ASSERT_TRUE(PictureScaleLumaRunsOnto(banded, p[0], p[1], runs, band, from, from + 4));
            EXPECT_EQ(WordsDiffering(banded, expected), 0)
                << "band " << band << " at " << p[0] << ", " << p[1] << " in bands";
        }
    QImage mono(8, 8, QImage::Format_Mono);
    EXPECT_FALSE(PictureScaleLumaRunsOnto(mono, 0, 0, runs, 1));
    EXPECT_FALSE(LumaLevelRunsOf(shade.convertToFormat(QImage::Format_ARGB32)).Valid);
}

// The colours themselves, worked out here from the description: the luma
// (0.299 R + 0.587 G + 0.114 B) scaled by grey / 255 when the grey is one of
// the band set's levels and by 0 when it is not, rounded half to even; the
// chroma kept (Cb, Cr rounded); back to red, green and blue, each floored
// and held to 0..255.
TEST(CharmShadowInPlace, TheLumaIsScaledByTheBandsGreyAndTheChromaIsKept) {
    const auto expected = [](uint32_t rgb, int level, int band) {
        const double R = (rgb >> 16) & 0xFF, G = (rgb >> 8) & 0xFF, B = rgb & 0xFF;
        bool in = false;
        if (band == 1) in = level >= 128 && level <= 224 && (level - 128) % 16 == 0;
        else if (band == 2) in = level >= 120 && level <= 240 && (level - 120) % 12 == 0;
        else if (band == 3) in = level >= 128 && level <= 240 && (level - 128) % 8 == 0;
        else in = level >= 1 && level <= 254;
        const double k = in ? static_cast<double>(static_cast<float>(level / 255.0)) : 0.0;
        const double y = std::nearbyint((0.587 * G + 0.299 * R + 0.114 * B) * k);
        const double cb = std::nearbyint(-0.168736 * R - 0.331264 * G + 0.5 * B + 128.0) - 128.0;
        const double cr = std::nearbyint(0.5 * R - 0.418688 * G - 0.081312 * B + 128.0) - 128.0;
        const auto channel = [](double v) { return static_cast<uint32_t>(std::clamp(std::floor(v), 0.0, 255.0)); };
        return 0xFF000000u | (channel(y + 1.402 * cr) << 16) | (channel(y - 0.344136 * cb - 0.714136 * cr) << 8) |
               channel(y + 1.772 * cb);
    };
    uint32_t seed = 3;
    for (int band = 0; band <= 3; ++band) {
        QImage view(64, 16, QImage::Format_RGB32), shade(64, 16, QImage::Format_RGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x) {
                view.setPixel(x, y, 0xFF000000u | (RunsRandom(seed) & 0xFFFFFFu));
                // Runs of alike pixels, the band's levels and others.
                const int level = y < 8 ? 120 + (x / 4) * 8 : static_cast<int>(RunsRandom(seed) % 256);
                shade.setPixel(x, y, 0xFF000000u | (static_cast<uint32_t>(level) * 0x010101u));
            }
        for (int x = 0; x < 64; x += 3) view.setPixel(x, 1, view.pixel(0, 1));   // a colour met again
        for (int x = 0; x + 1 < 64; x += 2) view.setPixel(x + 1, 2, view.pixel(x, 2) ^ 1u);   // neighbours a blue step apart
        for (int x = 0; x < 64; ++x) shade.setPixel(x, 2, 0xFF808080u);
        const QImage before = view.copy();
        ASSERT_TRUE(PictureScaleLumaOnto(view, 0, 0, shade, static_cast<int16_t>(band)));
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x) {
                const int level = static_cast<int>(shade.pixel(x, y) & 0xFF);
                const uint32_t want = level == 255 ? before.pixel(x, y) : expected(before.pixel(x, y), level, band);
                if (view.pixel(x, y) != want && wrong++ == 0)
                    ADD_FAILURE() << "band " << band << " at " << x << ", " << y << " level " << level << ": "
                                  << std::hex << view.pixel(x, y) << " drawn, " << want << " expected";
            }
        EXPECT_EQ(wrong, 0) << "band " << band;
    }
}

// A tile's covered pixels recorded into the object's pixel mask go, byte for
// byte, to the grid's bytes under the tile at its start, clipped to the
// grid; the rest of the grid is left as it was: a tile as wide as the grid
// at its corner (as tall, shorter), tiles moved off the corner and over
// every side, one wider than the grid.
TEST(CharmCovered, TheCoveredPixelsGoToTheGridUnderTheTile) {
    struct Case {
        int32_t gw, gh;     // grid bounds (W, H)
        int32_t tw, th;     // tile
        int32_t sx, sy;     // tile start in the grid
    };
    const Case cases[] = {{9, 6, 10, 7, 0, 0}, {9, 6, 10, 4, 0, 0}, {9, 6, 10, 7, 0, 2},  {9, 6, 10, 7, -1, 0},
                          {9, 6, 4, 3, 3, 2},  {9, 6, 4, 3, -2, -1}, {9, 6, 4, 3, 8, 5},  {9, 6, 14, 9, -2, -1},
                          {9, 6, 12, 7, 0, 0}};
    uint32_t seed = 41;
    for (const Case& c : cases) {
        PixelMaskGrid grid;
        grid.Reset(c.gw, c.gh);
        for (uint8_t& b : grid.Bytes) b = static_cast<uint8_t>(1 + RunsRandom(seed) % 200);
        std::vector<uint8_t> expected = grid.Bytes;
        std::vector<uint8_t> covered(static_cast<size_t>(c.tw) * static_cast<size_t>(c.th));
        for (uint8_t& b : covered) b = RunsRandom(seed) % 2 != 0 ? 255 : 0;
        for (int32_t y = 0; y < c.th; ++y)
            for (int32_t x = 0; x < c.tw; ++x) {
                const int32_t gx = c.sx + x, gy = c.sy + y;
                if (gx < 0 || gy < 0 || gx > c.gw || gy > c.gh) continue;
                expected[static_cast<size_t>(gy) * static_cast<size_t>(c.gw + 1) + static_cast<size_t>(gx)] =
                    covered[static_cast<size_t>(y) * static_cast<size_t>(c.tw) + static_cast<size_t>(x)];
            }
        CharmPixelMaskRecord(grid, covered, c.tw, c.th, c.sx, c.sy);
        EXPECT_TRUE(grid.Bytes == expected) << c.tw << "x" << c.th << " at " << c.sx << ", " << c.sy;
    }
}

// The covered pixels of a tile read straight from the mask's rows are the
// ones the outline pass records through its pixel arrays: a mask as large
// as the picture or larger, one whose image is smaller than its size, one
// not drawn on yet, a monochrome one; sizes the pass refuses are refused
// alike.
TEST(CharmCovered, TheCoveredPixelsReadFromTheMasksRowsAreThePasses) {
    rtest::Tpp15 tpp;
    struct Restore {
        ~Restore() { CharmCoveredDirect = true; }
    } restore;
    struct Case {
        int mw, mh, pw, ph;   // mask and picture, pixels
        int kind;             // 0 drawn at random, 1 its image cut smaller, 2 not drawn on, 3 monochrome
    } cases[] = {{30, 20, 30, 20, 0}, {41, 33, 30, 20, 0}, {30, 20, 30, 20, 1},
                 {30, 20, 30, 20, 2}, {30, 20, 30, 20, 3}, {20, 20, 30, 20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mw) + "x" + std::to_string(c.mh) + " kind " + std::to_string(c.kind));
        std::vector<uint8_t> covered[2];
        bool refused[2] = {false, false};
        for (int path = 0; path < 2; ++path) {
            CharmCoveredDirect = path == 0;
            DrawSurface mask, colors;
            mask.SetPixelSize(c.mw, c.mh);
            mask.SetBackColor(Color(0xFFFFFF));
            mask.Cls();
            colors.SetPixelSize(c.pw, c.ph);
            colors.SetBackColor(Color(0));
            colors.Cls();
            if (c.kind != 2) {
                uint32_t seed = 17;
                QImage& m = mask.ImageRef();
                for (int y = 0; y < m.height(); ++y)
                    for (int x = 0; x < m.width(); ++x) {
                        const uint32_t r = RunsRandom(seed);
                        const uint32_t g = r % 3 == 0 ? 0u : r % 3 == 1 ? 0xFFu : r & 0xFFu;
                        m.setPixel(x, y, 0xFF000000u | (((r >> 8) & 0xFFu) << 16) | (g << 8) | ((g * 7) & 0xFFu));
                    }
                if (c.kind == 1) m = m.copy(0, 0, c.mw - 6, c.mh - 5);
                if (c.kind == 3) m = m.convertToFormat(QImage::Format_Mono);
            }
            try {
                CharmColorDistancePass(mask, colors, covered[path], 2);
            } catch (const RuntimeError&) {
                refused[path] = true;
            }
        }
        EXPECT_EQ(refused[0], refused[1]);
        EXPECT_EQ(covered[0], covered[1]);
        if (!refused[0] && c.kind == 0) EXPECT_NE(std::count(covered[0].begin(), covered[0].end(), 0), 0);
    }
}
