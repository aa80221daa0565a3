// The sparkle animation: colour numbers of the registered pens, items made
// fresh or joined by the sparkle mode, the frames of a tick, the falling
// glitter's wrap, the sprites drawn over the saved view, and the frames of
// the animated picture.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "core/c_Config.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "render/b_PictureEffects.h"
#include "render/b_WorkPictures.h"
#include "render/c_Sparkle.h"

using namespace tme;
using tmtest::ErrorOf;

namespace {

class SparkleTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedMode_ = CfgSparkles;
        CfgSparkles = 4;
        SparkleRandom = [this] {
            if (randoms_.empty()) return 0.0;
            const double r = randoms_.front();
            randoms_.pop_front();
            return r;
        };
        SparkleFrames = {};
        SparkleGrab = {};
        rtest::Size(back_, 40, 30, Color(0x336699));
        SparkleSpritesMake(sprites_);
        s_.ClassIni(back_, sprites_);
    }
    void TearDown() override {
        CfgSparkles = savedMode_;
        SparkleRandom = nullptr;
        SparkleFrames = {};
        SparkleGrab = {};
    }
    void Randoms(std::initializer_list<double> r) { randoms_.assign(r.begin(), r.end()); }

    rtest::Tpp15 tpp_;
    c_Sparkle s_;
    DrawSurface back_, sprites_;
    std::deque<double> randoms_;
    int16_t savedMode_ = 0;
};

} // namespace

TEST_F(SparkleTest, OneColourNumberPerDistinctColourAcrossEntriesAndPens) {
    s_.ClassNewConfig(2);
    s_.ClassAddColor(0, 3, Color(0x00FFFF));
    s_.ClassAddColor(2, 7, Color(0x00FFFF));
    s_.ClassAddColor(1, 1, Color(0xFF0000));
    s_.ClassAddColor(0, 3, Color(0x00FFFF));
    ASSERT_EQ(s_.Colours.size(), 3u);   // index 0 unused, then two colours
    EXPECT_EQ(s_.ColourOfPen[0][3], 1);
    EXPECT_EQ(s_.ColourOfPen[2][7], 1);
    EXPECT_EQ(s_.ColourOfPen[1][1], 2);
    EXPECT_EQ(s_.ColourOfPen[1][7], 0);
    EXPECT_EQ(s_.LastItemOfColour.size(), 3u);
    EXPECT_EQ(ErrorOf([&] { s_.ClassAddColor(3, 1, Color(0)); }), ErrSubscript);
    // A new configuration starts without items or colours.
    s_.ClassAddItem(1, 1, 0, 3);
    s_.ClassNewConfig(0);
    EXPECT_EQ(s_.ItemCount, 0);
    EXPECT_EQ(s_.Colours.size(), 1u);
    EXPECT_EQ(s_.EntryCount, 0);
}

TEST_F(SparkleTest, FreshItemsTakeTheirPauseFrameAndLookFromTheRandomNumbers) {
    CfgSparkles = 4 | 0;
    s_.ClassNewConfig(0);
    Randoms({0.5, 0.25, 0.75});   // period Int(3.5) + 7, frame Int(0.25 x 16) + 1, look 1
    s_.ClassAddItem(12, 9, 0, 1);
    const SparkleItem& a = s_.Items[1];
    EXPECT_EQ(a.Period, 10);
    EXPECT_EQ(a.Frame, 5);
    EXPECT_EQ(a.Variant, 1);
    EXPECT_EQ(a.Step, 1);
    EXPECT_EQ(a.X, 12);
    EXPECT_EQ(a.Y, 9);
    // Mode 2: a pause of 7; mode 3: none.
    CfgSparkles = 2;
    s_.ClassNewConfig(0);
    Randoms({0.99, 0.1});
    s_.ClassAddItem(0, 0, 0, 1);
    EXPECT_EQ(s_.Items[1].Period, 7);
    EXPECT_EQ(s_.Items[1].Frame, 13);
    CfgSparkles = 3;
    s_.ClassNewConfig(0);
    Randoms({0.99, 0.9});
    s_.ClassAddItem(0, 0, 0, 1);
    EXPECT_EQ(s_.Items[1].Period, 0);
    EXPECT_EQ(s_.Items[1].Frame, 6);
}

TEST_F(SparkleTest, ModeOneJoinsItemsOfOneColourModeTwoJoinsAll) {
    CfgSparkles = 1;
    s_.ClassNewConfig(1);
    s_.ClassAddColor(0, 2, Color(0x00FFFF));
    s_.ClassAddColor(1, 5, Color(0x00FFFF));   // another entry, the same colour
    s_.ClassAddColor(0, 4, Color(0x0000FF));
    Randoms({0.0, 0.5, 0.9, /*item 3*/ 0.9, 0.1, 0.1});
    s_.ClassAddItem(1, 1, 0, 2);
    s_.ClassAddItem(7, 8, 1, 5);
    s_.ClassAddItem(3, 3, 0, 4);
    EXPECT_EQ(s_.Items[2].Frame, s_.Items[1].Frame);
    EXPECT_EQ(s_.Items[2].Period, s_.Items[1].Period);
    EXPECT_EQ(s_.Items[2].Variant, s_.Items[1].Variant);
    EXPECT_EQ(s_.Items[2].X, 7);
    EXPECT_EQ(s_.Items[2].Y, 8);
    EXPECT_NE(s_.Items[3].Frame, s_.Items[1].Frame);
    // A pen or entry outside the table: a fresh item that no colour keeps.
    Randoms({0.0, 0.0, 0.0});
    s_.ClassAddItem(0, 0, 9, 2);
    s_.ClassAddItem(0, 0, 0, 300);
    EXPECT_EQ(s_.ItemCount, 5);
    EXPECT_EQ(s_.Items.size(), 6u);   // item 0 and the five
    EXPECT_EQ(s_.LastItemOfColour[1], 1);

    CfgSparkles = 2;
    s_.ClassNewConfig(0);
    Randoms({0.3, 0.3, 0.7});
    s_.ClassAddItem(5, 5, 0, 1);
    s_.ClassAddItem(6, 6, 0, 2);
    EXPECT_EQ(s_.Items[2].Frame, s_.Items[1].Frame);
    EXPECT_EQ(s_.Items[2].Variant, s_.Items[1].Variant);
    EXPECT_EQ(s_.Items[2].X, 6);
}

TEST_F(SparkleTest, TicksRunTheFramesThroughThePauseAndBack) {
    CfgSparkles = 4 | 1;
    s_.ClassNewConfig(0);
    s_.ClassUpdBack(back_);
    s_.ClassAddItem(10, 10, 0, 1);
    SparkleItem& it = s_.Items[1];
    it.Frame = 6;
    it.Step = 1;
    it.Period = 7;
    it.Variant = 0;
    DrawSurface view;
    std::vector<int> frames;
    for (int k = 0; k < 10; ++k) {
        s_.ClassDrwAll(view);
        frames.push_back(it.Frame);
    }
    // 7..13 dark, at 14 back to 6 going down, with the other look.
    EXPECT_EQ(frames, (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 6, 5, 4}));
    EXPECT_EQ(it.Step, -1);
    EXPECT_EQ(it.Variant, 1);
    // Frame 1 going down turns at 0: frame 1 twice.
    it.Frame = 1;
    it.Step = -1;
    s_.ClassDrwAll(view);
    EXPECT_EQ(it.Frame, 1);
    EXPECT_EQ(it.Step, 1);
    s_.ClassDrwAll(view);
    EXPECT_EQ(it.Frame, 2);
    // Mode 0 picks a new look and pause at the turn.
    CfgSparkles = 0;
    it.Frame = 13;
    it.Period = 7;
    it.Step = 1;
    Randoms({0.9, 0.99});
    s_.ClassDrwAll(view);
    EXPECT_EQ(it.Frame, 6);
    EXPECT_EQ(it.Variant, 1);
    EXPECT_EQ(it.Period, 13);
}

TEST_F(SparkleTest, FallingGlitterWrapsAtTheEdgesOfTheSavedView) {
    CfgSparkles = 3;
    s_.ClassNewConfig(0);
    s_.ClassUpdBack(back_);
    ASSERT_EQ(s_.BackSize[0], 40);
    ASSERT_EQ(s_.BackSize[1], 30);
    s_.ClassAddItem(20, 28, 0, 1);
    s_.ClassAddItem(2, 5, 0, 1);
    s_.Items[1].Frame = s_.Items[2].Frame = 3;
    DrawSurface view;
    // Item 1: 4 down (past 30: to 0), right; item 2: 8 down, 4 left (past 0: to 40).
    Randoms({0.0, 0.0, 0.9, 0.9});
    s_.ClassDrwAll(view);
    EXPECT_EQ(s_.Items[1].Y, 0);
    EXPECT_EQ(s_.Items[1].X, 24);
    EXPECT_EQ(s_.Items[2].Y, 13);
    EXPECT_EQ(s_.Items[2].X, 40);
}

TEST_F(SparkleTest, ATickPaintsTheSpritesOverTheSavedViewAndNothingWithoutItemsOrPaused) {
    CfgSparkles = 1;
    s_.ClassNewConfig(0);
    s_.ClassUpdBack(back_);
    DrawSurface view;
    rtest::Size(view, 40, 30, Color(0x0000FF));
    // No items: the view keeps what it shows.
    s_.ClassDrwAll(view);
    EXPECT_EQ(rtest::At(view, 20, 15), Color(0x0000FF));
    s_.ClassAddItem(20, 15, 0, 1);
    s_.ClassAddItem(3, 4, 0, 1);     // drawn from x = -5: clipped at the edge
    s_.ClassAddItem(60, 4, 0, 1);    // outside the saved view: not drawn
    for (int i = 1; i <= 3; ++i) {
        s_.Items[static_cast<size_t>(i)].Frame = 1;
        s_.Items[static_cast<size_t>(i)].Variant = 0;
    }
    s_.ClassPause(-1);
    s_.ClassDrwAll(view);
    EXPECT_EQ(rtest::At(view, 20, 15), Color(0x0000FF));
    EXPECT_EQ(s_.Items[1].Frame, 1);
    s_.ClassPause(0);
    s_.ClassDrwAll(view);
    // The background came back, the star's centre (frame column 7, row 8)
    // lies on the item, its far corner shows the background.
    EXPECT_NE(rtest::At(view, 20, 15), Color(0x336699));
    EXPECT_EQ(rtest::At(view, 20 - 8, 15 - 8), Color(0x336699));
    EXPECT_EQ(rtest::At(view, 39, 29), Color(0x336699));
    EXPECT_NE(rtest::At(view, 3, 4), Color(0x336699));
    EXPECT_EQ(view.Picture().pixel(20, 15), view.Image().pixel(20, 15));   // kept as the picture
    // The over-only repaint starts from the saved view.
    view.ImageRef().fill(0);
    s_.ClassRstBack(view);
    EXPECT_EQ(rtest::At(view, 20, 15), Color(0x336699));
}

TEST_F(SparkleTest, TheBackgroundIsBrightenedAndPutBackThroughThePictureEffect) {
    PixelMaskGrid mask;
    mask.Reset(4, 4);
    const Color plain(0x336699), bright(0x5386B9), twice(0x73A6D9);
    // Pixels 2..4 of each way brightened by 32.
    s_.ClassBrtBack(mask, -1, 1, 1, 4, 4);
    EXPECT_EQ(rtest::At(back_, 1, 1), bright);
    EXPECT_EQ(rtest::At(back_, 3, 3), bright);
    EXPECT_EQ(rtest::At(back_, 0, 0), plain);
    EXPECT_EQ(rtest::At(back_, 4, 1), plain);
    // Only the rectangle asked for.
    rtest::Size(back_, 40, 30, plain);
    s_.ClassBrtBack(mask, -1, 2, 1, 3, 4);
    EXPECT_EQ(rtest::At(back_, 1, 1), plain);
    EXPECT_EQ(rtest::At(back_, 2, 1), bright);
    EXPECT_EQ(rtest::At(back_, 3, 1), plain);
    // The animator never keeps its brightening: putting back restores the
    // pixels saved by the last kept one, here the plain background.
    rtest::Size(back_, 40, 30, plain);
    PictureBrighten(back_, mask, true, 1, 1, 4, 4, true);
    s_.ClassBrtBack(mask, -1, 1, 1, 4, 4);
    EXPECT_EQ(rtest::At(back_, 2, 2), twice);
    s_.ClassBrtBack(mask, 0, 1, 1, 4, 4);
    EXPECT_EQ(rtest::At(back_, 2, 2), plain);
    EXPECT_EQ(rtest::At(back_, 1, 3), plain);
}

TEST_F(SparkleTest, TheAnimatedPictureGetsOneFramePerTickAndFailsLoudlyUnlinked) {
    tmtest::TempDir dir;
    CfgSparkles = 1;
    s_.ClassNewConfig(0);
    s_.ClassUpdBack(back_);
    s_.ClassAddItem(10, 10, 0, 1);
    DrawSurface view;
    SparkleFrames.FramesTotal = SparkleFrames.FramesLeft = 2;
    SparkleFrames.Folder = dir.path();
    // Without the capture the recording fails and stops instead of waiting
    // for frames that never come.
    EXPECT_EQ(ErrorOf([&] { s_.ClassDrwAll(view); }), ErrInvalidArgument);
    EXPECT_EQ(SparkleFrames.FramesLeft, 0);
    EXPECT_TRUE(SparkleFrames.GifCommand.empty());

    int captures = 0;
    SparkleGrab.ViewCapture = [&](DrawSurface& p) {
        ++captures;
        rtest::Size(p, 8, 6, Color(0x00FF00));
    };
    SparkleFrames.FramesTotal = SparkleFrames.FramesLeft = 2;
    s_.ClassDrwAll(view);
    s_.ClassDrwAll(view);
    s_.ClassDrwAll(view);   // the recording is over
    EXPECT_EQ(captures, 2);
    EXPECT_EQ(SparkleFrames.FramesLeft, 0);
    EXPECT_EQ(SparkleFrames.GifCommand, " 0.gif 1.gif");
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/0.gif"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/1.gif"));
}

// The sparkles' uniform draw is the standard distribution's number of the
// same generator values: at the ends of the range (the top one kept below 1),
// and along a long run of the generator the program uses.
TEST(SparkleUniformTest, DrawsTheStandardDistributionsNumbers) {
    // A generator that gives the values it is told.
    struct Told {
        using result_type = uint32_t;
        static constexpr result_type min() { return 0; }
        static constexpr result_type max() { return 0xFFFFFFFFu; }
        std::deque<uint32_t> values;
        result_type operator()() {
            const uint32_t v = values.front();
            values.pop_front();
            return v;
        }
    };
    const uint32_t pairs[][2] = {{0, 0},          {1, 0},           {0xFFFFFFFFu, 0xFFFFFFFFu}, {0, 0xFFFFFFFFu},
                                 {0xFFFFF800u, 0xFFFFFFFFu}, {0x7FFu, 0xFFFFFFFFu}, {0x80000000u, 0x7FFFFFFFu},
                                 {12345u, 1u},    {0xFFFFFFFFu, 0}};
    for (const auto& p : pairs) {
        Told a{{p[0], p[1]}}, b{{p[0], p[1]}};
        std::uniform_real_distribution<double> standard(0.0, 1.0);
        const double want = standard(a), got = SparkleUniform(b);
        EXPECT_EQ(got, want) << std::hex << p[0] << " " << p[1];
        EXPECT_LT(got, 1.0);
    }
    std::mt19937 g1(20261220u), g2(20261220u);
    std::uniform_real_distribution<double> standard(0.0, 1.0);
    for (int i = 0; i < 200000; ++i) ASSERT_EQ(SparkleUniform(g2), standard(g1)) << "draw " << i;
}

// The sparkles' engine gives std::mt19937's numbers, from its first
// refill on, for seeds at the edges of the seed's range and from the
// default seed on.
TEST(SparkleUniformTest, TheSparklesEngineGivesTheStandardTwistersNumbers) {
    for (const uint32_t seed : {0u, 1u, 5489u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 20261220u}) {
        SparkleTwister ours(seed);
        std::mt19937 standard(seed);
        for (int i = 0; i < 3000; ++i) ASSERT_EQ(ours(), standard()) << "seed " << seed << " draw " << i;
    }
    SparkleTwister ours;
    std::mt19937 standard;
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(SparkleUniform(ours), SparkleUniform(standard)) << "draw " << i;
}
