// Picture to pattern and despeckle: small pictures become patterns whose
// cells an independent python computation predicts (tests/tools/
// picture_check.py p2p), the colour grid's pens, the scaling limits and the
// speck shapes of the despeckle pass.
#include <gtest/gtest.h>

#include <sstream>

#include <QImage>

#include "TestSupport.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "pattern/b_Speckles.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/PictureBox.h"
#include "render/b_PictureToPattern.h"

namespace {

using namespace tme;

class PictureToPatternTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {TwipsPerPixelX, TwipsPerPixelY};
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        RgbPaletteBuilt = 0;
        PatternReset(false);
    }
    void TearDown() override {
        TwipsPerPixelX = saved_[0];
        TwipsPerPixelY = saved_[1];
        RgbPaletteBuilt = 0;
        PatternReset(false);
    }
    bool Convert(const std::string& path, int16_t levels, int16_t maxSize, int16_t despeckle = 0) {
        return PictureToPattern(path, levels, source_, work_, maxSize, 0, 0, 0, 0, 0, 0, 1, 0, 0, despeckle, 0);
    }
    // The grid as the python prediction prints it: "W H PENS" and the rows.
    static std::string GridText() {
        std::ostringstream s;
        s << PatWidth << " " << PatHeight << " " << PenCount << "\n";
        for (int y = 1; y <= PatHeight; ++y) {
            for (int x = 1; x <= PatWidth; ++x) s << (x > 1 ? " " : "") << CellGrid(x, y);
            s << "\n";
        }
        return s.str();
    }
    tmtest::TempDir dir_;
    DrawSurface source_, work_;
    std::vector<float> saved_;
};

TEST_F(PictureToPatternTest, TheColourGridNamesItsPensAndIndexesRedFastest) {
    RgbPaletteBuild(12, 12, 12);
    ASSERT_EQ(RgbPalette.size(), 1729u);
    EXPECT_EQ(RgbGridIndex(255, 255, 255, 12), 1728);
    EXPECT_EQ(RgbGridIndex(0, 0, 0, 12), 1);
    EXPECT_EQ(RgbGridIndex(128, 0, 0, 12), 7);
    const int levels[12] = {0, 23, 46, 70, 93, 116, 139, 162, 185, 209, 232, 255};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(RgbPalette[size_t(1 + k)].Colors[1].Red(), levels[k]);
    const PalEnt& p = RgbPalette[size_t(1 + 3 + 1 * 12 + 11 * 144)];   // r 70, g 23, b 255
    EXPECT_EQ(p.MakerCode[1], "CUS");
    EXPECT_EQ(p.MakerName[1], "RGB");
    EXPECT_EQ(p.FlossNo[1], "FF1746");
    EXPECT_EQ(p.FlossName[1], "(R=70, G=23, B=255)");
    EXPECT_EQ(p.Strands[1], 2);
    EXPECT_EQ(p.Wish, 47);
    EXPECT_EQ(tmtest::ErrorOf([] { RgbPaletteBuild(40, 40, 40); }), ErrOverflow);
}

// A small picture of a few colours: its pattern is the python prediction
// cell for cell, with and without despeckle.
TEST_F(PictureToPatternTest, ASmallPngBecomesThePredictedPattern) {
    QImage img(9, 7, QImage::Format_RGB32);
    img.fill(qRgb(200, 30, 30));
    for (int y = 0; y < 7; ++y)
        for (int x = 5; x < 9; ++x) img.setPixel(x, y, qRgb(20, 40, 220));
    img.setPixel(2, 3, qRgb(250, 250, 250));        // a single speck
    img.setPixel(6, 1, qRgb(10, 200, 10));          // a pair of specks
    img.setPixel(7, 1, qRgb(12, 205, 14));
    img.setPixel(0, 0, qRgb(128, 0, 0));            // a corner speck stays
    img.setPixel(3, 5, qRgb(129, 129, 129));
    const std::string path = dir_.file("small.png");
    ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
    for (int mode : {0, 1, 2, 3}) {
        RgbPaletteBuilt = 0;
        ASSERT_TRUE(Convert(path, 12, 250, int16_t(mode))) << PictureToPatternFailure;
        std::string want;
        ASSERT_TRUE(tmtest::RunPython("picture_check.py", {"p2p", path, "12", std::to_string(mode)}, &want));
        EXPECT_EQ(GridText(), want) << "despeckle mode " << mode;
    }
    // Without despeckle: the first pixel is pen 1, record k stands for pen k.
    RgbPaletteBuilt = 0;
    ASSERT_TRUE(Convert(path, 12, 250));
    EXPECT_EQ(CellGrid(1, 1), 1);
    EXPECT_EQ(PenCount, 6);
    for (int16_t k = 1; k <= PenCount; ++k) EXPECT_EQ(CellRecords[size_t(k)].PenTL, k);
    EXPECT_EQ(Pens[0].Colors[1], Color(0xFFFFFF));
    EXPECT_NE(PatFromPicture, 0);
}

TEST_F(PictureToPatternTest, LargePicturesAreScaledDownAndSmallOnesKept) {
    struct Case {
        int w, h, max, pw, ph;
    } cases[] = {{500, 200, 250, 250, 100}, {100, 80, 250, 100, 80}, {33, 99, 10, 3, 10}};
    for (const Case& c : cases) {
        QImage img(c.w, c.h, QImage::Format_RGB32);
        img.fill(qRgb(90, 90, 200));
        const std::string path = dir_.file("big.bmp");
        ASSERT_TRUE(img.save(QString::fromStdString(path), "BMP"));
        ASSERT_TRUE(Convert(path, 12, int16_t(c.max)));
        EXPECT_EQ(PatWidth, c.pw);
        EXPECT_EQ(PatHeight, c.ph);
        EXPECT_EQ(PenCount, 1);   // one colour: one pen, every cell record 1
        EXPECT_EQ(CellRecords.size(), 2u);
    }
}

TEST_F(PictureToPatternTest, BadInputFailsWithoutACrash) {
    // A missing file: false, the live pattern reset.
    PatWidth = 5;
    EXPECT_FALSE(Convert(dir_.file("none.png"), 12, 250));
    EXPECT_EQ(PatWidth, 0);
    // A damaged file: false with a reason.
    const std::string bad = dir_.file("bad.png");
    tmtest::WriteFile(bad, std::string("\x89PNG\r\n\x1a\n garbage", 17));
    EXPECT_FALSE(Convert(bad, 12, 250));
    EXPECT_FALSE(PictureToPatternFailure.empty());
    EXPECT_NE(PatFromPicture, 0);
    // Too many levels for the grid.
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    const std::string ok = dir_.file("ok.png");
    ASSERT_TRUE(img.save(QString::fromStdString(ok), "PNG"));
    EXPECT_FALSE(Convert(ok, 40, 250));
    // A picture of more grid colours than a pattern has pens is reduced.
    QImage many(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) many.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 255));
    const std::string manyPath = dir_.file("many.png");
    ASSERT_TRUE(many.save(QString::fromStdString(manyPath), "PNG"));
    RgbPaletteBuilt = 0;
    ASSERT_TRUE(Convert(manyPath, 31, 250)) << PictureToPatternFailure;
    EXPECT_LE(PenCount, kPensMax);
    EXPECT_GT(PenCount, 50);
}

// The speck shapes on hand-made grids (values are cell records).
TEST(Despeckle, SpecksAndPairsGoBordersAndBlocksStay) {
    struct Case {
        const char* name;
        int mode;
        std::vector<std::string> before, after;
    } cases[] = {
        {"single speck, mode 1", 1, {"BBBBB", "BBABB", "BBBBB"}, {"BBBBB", "BBBBB", "BBBBB"}},
        {"single speck, mode 2", 2, {"BBBBB", "BBABB", "BBBBB"}, {"BBBBB", "BBBBB", "BBBBB"}},
        {"pair, mode 1 keeps it", 1, {"BBBBBB", "BBAABB", "BBBBBB"}, {"BBBBBB", "BBAABB", "BBBBBB"}},
        {"pair, mode 2", 2, {"BBBBBB", "BBAABB", "BBBBBB"}, {"BBBBBB", "BBBBBB", "BBBBBB"}},
        {"diagonal pair", 2, {"BBBBB", "BABBB", "BBABB", "BBBBB"}, {"BBBBB", "BBBBB", "BBBBB", "BBBBB"}},
        {"2x2 block stays", 3, {"BBBBB", "BAABB", "BAABB", "BBBBB"}, {"BBBBB", "BAABB", "BAABB", "BBBBB"}},
        {"border speck stays", 3, {"ABBB", "BBBB", "BBBB"}, {"ABBB", "BBBB", "BBBB"}},
        {"first neighbour wins a tie", 1, {"CBC", "BAB", "CBC"}, {"CBC", "BCB", "CBC"}},
        {"majority wins", 1, {"CBB", "BAB", "CCB"}, {"CBB", "BBB", "CCB"}},
        {"empty speck filled", 1, {"BBB", "B.B", "BBB"}, {"BBB", "BBB", "BBB"}},
        {"no bits", 4, {"BBB", "BAB", "BBB"}, {"BBB", "BAB", "BBB"}},
    };
    const auto value = [](char c) -> int16_t { return c == '.' ? 0 : int16_t(c - 'A' + 1); };
    for (const Case& c : cases) {
        PatternReset(false);
        PatWidth = int16_t(c.before[0].size());
        PatHeight = int16_t(c.before.size());
        CellGrid.Redim(PatWidth, PatHeight);
        for (int y = 1; y <= PatHeight; ++y)
            for (int x = 1; x <= PatWidth; ++x) CellGrid(x, y) = value(c.before[size_t(y - 1)][size_t(x - 1)]);
        Despeckle(uint8_t(c.mode));
        for (int y = 1; y <= PatHeight; ++y)
            for (int x = 1; x <= PatWidth; ++x)
                EXPECT_EQ(CellGrid(x, y), value(c.after[size_t(y - 1)][size_t(x - 1)]))
                    << c.name << " at " << x << "," << y;
    }
    EXPECT_EQ(SpeckRingCount[4], 14);
    EXPECT_EQ(SpeckRing[5][1][0], -2);
    PatternReset(false);
}

} // namespace
