// The small measures of the items over the cells: back-stitch widths and
// divisibility, the tile plan, the visibility test, the fitting of a
// stretched picture into a tile, and the XOR frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "RenderTestSupport.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_BackStitches.h"
#include "render/b_Tiles.h"
#include "render/b_XorFrame.h"

using namespace tme;

namespace {

struct BackWidthSetting {
    int16_t saved = CfgDspBckWd;
    ~BackWidthSetting() { CfgDspBckWd = saved; }
};

} // namespace

TEST(OverlayMeasures, WidthFactorByCodeAndByTheSettingForCodeZero) {
    BackWidthSetting keep;
    CfgDspBckWd = 0;
    EXPECT_FLOAT_EQ(BackStitchWidthFactor(0), 0.15f);
    CfgDspBckWd = 3;
    EXPECT_FLOAT_EQ(BackStitchWidthFactor(0), 0.3f);
    const float byCode[] = {0.15f, 0.2f, 0.25f, 0.3f};
    for (int16_t code = 1; code <= 4; ++code) EXPECT_FLOAT_EQ(BackStitchWidthFactor(code), byCode[code - 1]);
    EXPECT_THROW(BackStitchWidthFactor(5), RuntimeError);
    CfgDspBckWd = 4;   // a setting out of its range is refused, not read past the table
    EXPECT_THROW(BackStitchWidthFactor(0), RuntimeError);
}

TEST(OverlayMeasures, DivisibleWhenTheStitchPassesOverAGridPointBetweenItsEnds) {
    struct Case {
        int16_t x1, y1, x2, y2, expected;
    } cases[] = {
        {0, 0, 3, 2, 0},      // an end on a half-cell point
        {1, 0, 5, 0, 0},
        {0, 0, 2, 0, 0},      // one cell: a single stitch
        {0, 0, 2, 2, 0},      // one cell diagonally
        {0, 0, 4, 0, -1},     // two cells: over the grid point between them
        {0, 0, 6, 4, 0},      // 3 x 2 cells: no grid point on the way
        {0, 0, 6, 6, -1},     // 3 x 3 cells
        {10, 10, 0, 0, -1},   // 5 x 5 cells, ends given backwards
        {0, 0, 0, 0, -1},     // no length: every prime divides 0
        {0, 0, 68, 0, -1},    // 34 cells straight
        {0, 0, 74, 0, 0},     // 37 cells straight: 37 lies beyond the list of primes
        {-32768, 0, 32766, 0, -1},   // the widest extent does not overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackStitchDivisible(c.x1, c.y1, c.x2, c.y2), c.expected)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
}

TEST(OverlayMeasures, TilesPlanCutsTheExtentIntoTilesOfAtMost1800Pixels) {
    rtest::Tpp15 tpp;
    // 4000 pixels across (400 cells of 150 twips), 1800 pixels down.
    TilesPlan(400, 180, 150.0f, 150.0f);
    ASSERT_EQ(TilesX.size(), 4u);
    EXPECT_FLOAT_EQ(TilesX[0][0], 4000.0f);
    const float size[] = {1800, 1800, 400}, start[] = {0, 1800, 3600}, middle[] = {2000, 200, -1600};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(TilesX[i][0], size[i - 1] * 15.0f) << i;
        EXPECT_FLOAT_EQ(TilesX[i][2], start[i - 1]) << i;
        EXPECT_FLOAT_EQ(TilesX[i][1], middle[i - 1] * 15.0f) << i;
    }
    ASSERT_EQ(TilesY.size(), 2u);   // exactly 1800 pixels: one tile
    EXPECT_FLOAT_EQ(TilesY[0][0], 1800.0f);
    EXPECT_FLOAT_EQ(TilesY[1][0], 27000.0f);
    EXPECT_FLOAT_EQ(TilesY[1][1], 13500.0f);
    EXPECT_FLOAT_EQ(TilesY[1][2], 0.0f);

    // 1800.5 pixels: two tiles of 1800 and 0.5 pixels.
    TilesPlan(1, 1, 1800.5f * 15.0f, 15.0f);
    ASSERT_EQ(TilesX.size(), 3u);
    EXPECT_FLOAT_EQ(TilesX[2][0], 0.5f * 15.0f);
    EXPECT_FLOAT_EQ(TilesX[2][2], 1800.0f);
    // A plan made again keeps nothing of the one before.
    EXPECT_EQ(TilesY.size(), 2u);
    EXPECT_FLOAT_EQ(TilesY[0][0], 1.0f);
}

TEST(OverlayMeasures, TilesPlanEndsOnEveryExtent) {
    rtest::Tpp15 tpp;
    TilesPlan(0, 0, 150.0f, 150.0f);   // nothing to draw: one empty tile
    EXPECT_EQ(TilesX.size(), 2u);
    EXPECT_FLOAT_EQ(TilesX[1][0], 0.0f);
    // The widest pattern at a large zoom: 18204 tiles, the last one short.
    TilesPlan(32767, 1, 15000.0f, 15.0f);
    ASSERT_EQ(TilesX.size(), 18205u);
    EXPECT_FLOAT_EQ(TilesX[18204][2], 18203.0f * 1800.0f);
    EXPECT_FLOAT_EQ(TilesX[18204][0], 1600.0f * 15.0f);
    EXPECT_THROW(TilesPlan(32767, 1, 1.0e12f, 15.0f), RuntimeError);   // too many tiles to hold
    TwipsPerPixelX = 0.0f;
    EXPECT_THROW(TilesPlan(10, 10, 150.0f, 150.0f), RuntimeError);
}

TEST(OverlayMeasures, RectVisibleExcludesTheRightAndBottomEdgesAndEmptyRectangles) {
    struct Case {
        float x, y, w, h;
        int16_t expected;
    } cases[] = {
        {10, 10, 5, 5, -1},     // inside
        {-5, -5, 6, 6, -1},     // over the top-left corner
        {100, 10, 5, 5, 0},     // touching the right edge only
        {10, 100, 5, 5, 0},     // touching the bottom edge only
        {99, 99, 5, 5, -1},     // the last pixel
        {-5, 10, 5, 5, 0},      // ending on the left edge
        {10, 10, 0.4f, 5, 0},   // width rounding to 0
        {10, 10, 5, -3, 0},     // negative height
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectVisible(c.x, c.y, c.w, c.h, 100, 100), c.expected) << c.x << "," << c.y << " " << c.w;
}

TEST(OverlayMeasures, BlitRectFitClipsTheBoxToTheTileAtTheSameScale) {
    rtest::Tpp15 tpp;
    const float tile = 100 * 15.0f;
    std::array<int32_t, 8> r{};
    // Wholly inside: the box in pixels and the whole source.
    ASSERT_TRUE(BlitRectFit({20 * 15.0f, 30 * 15.0f, 40 * 15.0f, 20 * 15.0f}, tile, tile, 80, 40, r));
    EXPECT_EQ(r, (std::array<int32_t, 8>{0, 0, 80, 40, 20, 30, 40, 20}));
    // 10 pixels beyond the right edge: the left part.
    ASSERT_TRUE(BlitRectFit({70 * 15.0f, 0, 40 * 15.0f, 20 * 15.0f}, tile, tile, 100, 50, r));
    EXPECT_EQ(r, (std::array<int32_t, 8>{0, 0, 75, 50, 70, 0, 30, 20}));
    // Starting left of the tile: destination at 0, the source from inside.
    ASSERT_TRUE(BlitRectFit({-10 * 15.0f, 0, 40 * 15.0f, 20 * 15.0f}, tile, tile, 80, 20, r));
    EXPECT_EQ(r, (std::array<int32_t, 8>{20, 0, 60, 20, 0, 0, 30, 20}));
    // One pixel column inside the tile is still drawn.
    ASSERT_TRUE(BlitRectFit({99 * 15.0f, 0, 10 * 15.0f, 10 * 15.0f}, tile, tile, 10, 10, r));
    EXPECT_EQ(r[4], 99);
    EXPECT_EQ(r[6], 1);
    EXPECT_EQ(r[2], 1);
}

TEST(OverlayMeasures, BlitRectFitOfABoxMissingTheTileFitsNothing) {
    rtest::Tpp15 tpp;
    const float tile = 100 * 15.0f;
    const std::array<int32_t, 8> before{1, 2, 3, 4, 5, 6, 7, 8};
    std::array<int32_t, 8> r = before;
    EXPECT_FALSE(BlitRectFit({100 * 15.0f, 0, 10 * 15.0f, 10 * 15.0f}, tile, tile, 10, 10, r));   // right of it
    EXPECT_FALSE(BlitRectFit({-10 * 15.0f, 0, 10 * 15.0f, 10 * 15.0f}, tile, tile, 10, 10, r));  // left of it
    EXPECT_FALSE(BlitRectFit({0, 0, 0, 10 * 15.0f}, tile, tile, 10, 10, r));                      // no width
    EXPECT_FALSE(BlitRectFit({0, 0, 10 * 15.0f, 10 * 15.0f}, 0, tile, 10, 10, r));                // no tile
    EXPECT_EQ(r, before);
    // Products beyond 32 bits are an overflow, not a wrong rectangle.
    EXPECT_THROW(BlitRectFit({0, 0, 10 * 15.0f, 10 * 15.0f}, tile, tile, 0x7FFFFFFF, 10, r), RuntimeError);
}

TEST(OverlayMeasures, XorFrameDrawnTwiceRestoresThePictureAndTheCanvasState) {
    rtest::Tpp15 tpp;
    DrawSurface s;
    rtest::Size(s, 60, 60, Color(0x336699));
    const QImage before = s.Image().copy();
    s.SetFillStyle(vbFSSolid);
    s.SetFillColor(Color(0x123456));
    s.SetDrawMode(10);
    XorFrameEnd = {0, 0};
    // Cells of 10 x 10 pixels: from the corner of cell (2, 2) to that of (5, 4).
    XorFrameDraw(s, 2, 2, 5, 4, 150.0f, 150.0f, -1);
    EXPECT_NE(s.Image(), before);
    EXPECT_EQ(XorFrameEnd, (std::array<int16_t, 2>{5, 4}));
    EXPECT_EQ(s.FillStyle(), vbFSSolid);
    EXPECT_EQ(s.FillColor(), Color(0x123456));
    EXPECT_EQ(s.DrawMode(), 13);
    EXPECT_EQ(s.DrawWidth(), 1);
    // The outline is inverted, the line inside it untouched, the next inverted.
    EXPECT_EQ(rtest::At(s, 9, 25), Color(0xFFFFFF ^ 0x336699));
    EXPECT_EQ(rtest::At(s, 10, 25), Color(0x336699));
    EXPECT_EQ(rtest::At(s, 11, 25), Color(0xFFFFFF ^ 0x336699));
    XorFrameDraw(s, 2, 2, 5, 4, 150.0f, 150.0f, 0);
    EXPECT_EQ(s.Image(), before);
    EXPECT_EQ(XorFrameEnd, (std::array<int16_t, 2>{5, 4}));   // not remembered: unchanged

    // A frame of no height is a line, erased all the same.
    XorFrameDraw(s, 2, 3, 5, 3, 150.0f, 150.0f, 0);
    EXPECT_NE(s.Image(), before);
    XorFrameDraw(s, 2, 3, 5, 3, 150.0f, 150.0f, 0);
    EXPECT_EQ(s.Image(), before);

    // Whatever width it found, the canvas is left at one pixel.
    s.SetDrawWidth(4);
    XorFrameDraw(s, 1, 1, 2, 2, 150.0f, 150.0f, 0);
    EXPECT_EQ(s.DrawWidth(), 1);
}
