// The conversions of a pattern into another craft: the steps on the live
// pattern (palette mapping, the embroidery pattern's pens and size, the
// quilting path) and the command's refusals.
#include <gtest/gtest.h>

#include "pattern/LivePatternSupport.h"
#include "embroidery/b_EmbConvert.h"
#include "embroidery/b_EmbExport.h"
#include "mainwindow/b_PatternConversions.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"

using namespace tme;
using namespace tmtest;

using PatternConversions = LivePatternTest;

TEST_F(PatternConversions, PalettesMapThreadOneOfEveryPen) {
    WriteProgramList("ANC", PlxBytes("Anchor", {{"403", "Black", 0x000000}, {"1", "White", 0xFFFFFF}}));
    for (bool knit : {false, true}) {
        PatternReset(false);
        PenCount = 2;
        Pens[0] = ThreadPen("DMC", "Ecru", 0xF0F0F0);
        Pens[1] = ThreadPen("DMC", "310", 0x050505, 3);
        Pens[1].FlossNo[2] = "666";
        Pens[1].Strands[2] = 1;
        Pens[1].LHCut = 3;
        Pens[2] = ThreadPen("DMC", "B5200", 0xFEFEFE);
        ASSERT_TRUE(ConvPensToPalette("ANC", knit));
        EXPECT_EQ(Pens[0].FlossNo[1], "Ecru");   // the fabric stays
        EXPECT_EQ(Pens[1].MakerCode[1], "ANC");
        EXPECT_EQ(Pens[1].FlossNo[1], "403");
        EXPECT_EQ(Pens[1].FlossName[1], "Black");
        EXPECT_EQ(Pens[1].Colors[1], Color(0));
        EXPECT_EQ(Pens[2].FlossNo[1], "1");
        EXPECT_EQ(Pens[2].Colors[1], Color(0xFFFFFF));
        EXPECT_EQ(Pens[1].LHCut, 0);
        if (knit) {
            EXPECT_EQ(Pens[1].Strands[1], 1);
            EXPECT_EQ(Pens[1].Wish, 47);
            EXPECT_EQ(Pens[1].FlossNo[2], "");   // a single-thread pen
            EXPECT_EQ(Pens[1].Strands[2], 0);
        } else {
            EXPECT_EQ(Pens[1].Strands[1], 2);
            EXPECT_EQ(Pens[1].FlossNo[2], "666");   // blends keep their other threads
        }
    }
    // A palette without a colour list changes nothing.
    const PalEnt before = Pens[1];
    EXPECT_FALSE(ConvPensToPalette("XYZ", false));
    EXPECT_EQ(Pens[1], before);
}

TEST_F(PatternConversions, EmbroideryPatternPensAndSize) {
    PatWidth = 10;
    PatHeight = 4;
    PenCount = 3;
    for (int16_t p = 0; p <= 3; ++p) Pens[static_cast<size_t>(p)] = ThreadPen("DMC", std::to_string(p), 0x10101 * p);
    BackStitches.resize(2);
    BackStitchCount = 1;
    EmbCrossSize = 1;
    EmbNearestFloss = false;
    // 10 cells at 0.6 mm: Int(12 x 0.6 + 0.5) - 2 = 5 mm; a stitch at x 73
    // widens it to 8 mm, y 20 stays within 2 mm.
    EmbStitches = {PointRecord{}, PointRecord{10, 10, 1, 0}, PointRecord{73, 20, 2, 0}};
    EmbStitchCount = 2;
    ExportPenCount = 2;
    ExportPenOrder = {0, 3, 1};
    ASSERT_TRUE(ConvLiveToEmbroidery(true));
    EXPECT_EQ(PatWidth, 8);
    EXPECT_EQ(PatHeight, 2);
    EXPECT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[1].FlossNo[1], "3");
    EXPECT_EQ(Pens[2].FlossNo[1], "1");
    EXPECT_EQ(Pens[0].FlossNo[1], "0");
    EXPECT_EQ(BackStitchCount, 0);
    EXPECT_EQ(PatFabricX, 254);
    EXPECT_FLOAT_EQ(PatZoom, KindFactor(5));
    EXPECT_EQ(EmbStitchCount, 2);   // the stitches stay
    // No stitch or no colour: nothing changes.
    EmbStitchCount = 0;
    EXPECT_FALSE(ConvLiveToEmbroidery(true));
    EXPECT_EQ(PatWidth, 8);
}

TEST_F(PatternConversions, QuiltingPathFromTheStitches) {
    EmbStitches = {PointRecord{}, PointRecord{20, 30, 1, 0}, PointRecord{25, 30, 2, 1}};
    EmbStitchCount = 2;
    PenCount = 2;
    ConvLiveToQuilting();
    ASSERT_EQ(EmbRunCount, 2);
    EXPECT_EQ(EmbRuns[1].X, 100);
    EXPECT_EQ(EmbRuns[1].Y, 200);
    EXPECT_EQ(EmbStitchCount, 0);
    EXPECT_EQ(PenCount, 1);
    EXPECT_EQ(Pens[1].FlossNo[1], "310");
    EXPECT_FLOAT_EQ(PatZoom, KindFactor(4));
}

TEST_F(PatternConversions, CommandRefusals) {
    ConversionHost = {};
    EXPECT_EQ(PatternConvert(95), -1);
    EXPECT_FALSE(PatternConvertMessage.empty());
    // No pattern window: nothing to convert.
    WindowTableReset();
    CurrentWindow = 0;
    EXPECT_EQ(PatternConvert(90), 0);
}
