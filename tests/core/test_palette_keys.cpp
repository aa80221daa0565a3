// Palette-order keys, the size test of an imported pattern, outline point
// lists and the flag text.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/SortedList.h"
#include "core/b_PaletteKeys.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/FileLayer.h"

using namespace tme;
using tmtest::TempDir;
using tmtest::WriteFile;

namespace {

// Each test starts with PalOrderCounter at 0, and the palette order it sets is put back
// afterwards. Both are globals that shape the keys, so a value left behind would change the keys
// of a later test.
class PaletteKeys : public ::testing::Test {
protected:
    void SetUp() override {
        savedOrder_ = CfgPalOrder;
        PalOrderCounter = 0;
    }
    void TearDown() override {
        CfgPalOrder = savedOrder_;
        PatternReset(false);
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
    }
    // The order reaches PalOrderKey through the global CfgPalOrder, not as an argument, and it
    // stays set until the next call or TearDown.
    std::string Key(int16_t order, const std::string& a, const std::string& b = {}, Color c = Color(0),
                    float v = 0.0f) {
        CfgPalOrder = order;
        return PalOrderKey(a, b, c, v);
    }

private:
    int16_t savedOrder_ = 1;
};

std::string Bang(int n) { return std::string(static_cast<size_t>(n), '!'); }

// Reads a point list from a text file written with the given content.
std::vector<ShapePoint> LoadPoints(const std::string& content, float offX = 0, float offY = 0, float sx = 1,
                                   float sy = 1) {
    TempDir dir;
    const std::string path = dir.file("points.txt");
    WriteFile(path, content);
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Input);
    FileGuard guard(fn);
    // The point {7, 7} is there beforehand to show that a load replaces the old content; none of
    // the expected lists contains it.
    std::vector<ShapePoint> points{{7, 7}};
    // Coordinates are scaled, then shifted in twips, then turned into pixels. At 15 twips per
    // pixel, x 1 with scale 7.5 and offset 15 gives 22.5 twips or 1.5 pixels, rounded to 2; x 3
    // gives 2.5, which also rounds to 2.
    ShapePointsLoad(fn, points, offX, offY, sx, sy);
    return points;
}

} // namespace

TEST_F(PaletteKeys, ValueAndTextOrders) {
    EXPECT_EQ(Key(0, "310", "", Color(0), 12), "00000012^310");
    EXPECT_EQ(Key(0, "310", "", Color(0), 0), "310");
    EXPECT_EQ(Key(0, "310", "", Color(0), 2.5f), "00000002^310");
    EXPECT_EQ(Key(0, "310", "", Color(0), 40000), "310");  // no 16-bit value: the text

    // The aligned number ends in column 20 and the rest is filled up to 8 characters: "3865A" is
    // 16 marks, "3865", "A" and 7 marks. In "12/34/56" the aligned number is 34, so "12/", 15
    // marks and "34" make 20, followed by "/56" and 5 marks.
    EXPECT_EQ(Key(1, "310"), Bang(17) + "310" + Bang(8));
    EXPECT_EQ(Key(1, "3865A"), Bang(16) + "3865A" + Bang(7));
    EXPECT_EQ(Key(1, "E130"), "E" + Bang(16) + "130" + Bang(8));
    EXPECT_EQ(Key(1, "ECRU"), "ECRU");
    EXPECT_EQ(Key(1, "12/34/56"), "12/" + Bang(15) + "34/56" + Bang(7 - 8 + 6));
    EXPECT_EQ(Key(1, "A/B"), "A/" + Bang(17) + "B" + Bang(8));
    EXPECT_EQ(Key(1, "123456789012345678901"), "123456789012345678901");  // too long to pad

    PalOrderCounter = 10;
    // Without a name the counter stands in as four hex digits, 10 becoming 000A, and then goes up
    // by one. A given name takes its place and leaves the counter alone.
    EXPECT_EQ(Key(2, "310"), "_000A^310");
    EXPECT_EQ(PalOrderCounter, 11);
    EXPECT_EQ(Key(2, "310", "Black"), "Black^310");
    EXPECT_EQ(PalOrderCounter, 11);

    // Orders 8 and 9 count the value in tenths as eight hex digits: 1.5 is 15, so order 8 gives
    // 0000000F and order 9 gives 7FFFFFFF - 15 = 7FFFFFF0, which puts larger values first. A
    // number too large for 32 bits leaves the bare text.
    EXPECT_EQ(Key(9, "x", "", Color(0), 0), "7FFFFFFF^x");
    EXPECT_EQ(Key(9, "x", "", Color(0), 1.5f), "7FFFFFF0^x");
    EXPECT_EQ(Key(8, "x", "", Color(0), 1.5f), "0000000F^x");
    EXPECT_EQ(Key(8, "x", "", Color(0), -0.05f), "FFFFFFFF^x");
    EXPECT_EQ(Key(8, "x", "", Color(0), 1e12f), "x");
    EXPECT_EQ(Key(10, "x"), "x");
    EXPECT_EQ(Key(-1, "x"), "x");
}

TEST_F(PaletteKeys, ColourOrders) {
    EXPECT_EQ(Key(3, "310", "", Color(0)), "999900^310");
    EXPECT_EQ(Key(3, "B5200", "", Color(0xFFFFFF)), "009900^B5200");
    EXPECT_EQ(Key(4, "310", "", Color(0)), "000000^310");
    EXPECT_EQ(Key(4, "w", "", Color(0xFFFFFF)), "990000^w");
    EXPECT_EQ(Key(6, "310", "", Color(0)), "999900^310");
    EXPECT_EQ(Key(7, "310", "", Color(0)), "000000^310");
    // Pure blue: hue 4, saturation 1, lightness 0.5.
    EXPECT_EQ(Key(5, "b", "", RGB(0, 0, 255)), "649949^b");
    EXPECT_EQ(Key(3, "b", "", RGB(0, 0, 255)), "495064^b");
}

TEST_F(PaletteKeys, NaturalKeysSortLikeNumbers) {
    CfgPalOrder = 1;
    SortedList list;
    for (const char* t : {"B5200", "3865", "ECRU", "310", "B52", "3865A", "E130", "5"})
        list.AddItem(PalOrderKey(t, "", Color(0), 0), 0);
    std::vector<std::string> order;
    for (int32_t i = 0; i < list.ListCount(); ++i) {
        // The padding marks are taken out again, so the expected list can be written with the
        // plain names while the order still comes from the padded keys.
        std::string s = list.List(i);
        std::string plain;
        for (char c : s)
            if (c != '!') plain.push_back(c);
        order.push_back(plain);
    }
    const std::vector<std::string> expected = {"5", "310", "3865", "3865A", "B52", "B5200", "E130", "ECRU"};
    EXPECT_EQ(order, expected);
}

TEST_F(PaletteKeys, SizeTest) {
    PatWidth = 4000;
    PatHeight = 4000;
    EXPECT_TRUE(PatternSizeValid());
    PatWidth = 4001;
    PatHeight = 10;
    EXPECT_FALSE(PatternSizeValid());
    PatWidth = 0;
    EXPECT_FALSE(PatternSizeValid());
    PatWidth = 10;
    // An accepted size also repairs the fabric counts: zero and negative ones become 14.
    PatFabricX = 0;
    PatFabricY = -5;
    EXPECT_TRUE(PatternSizeValid());
    EXPECT_EQ(PatFabricX, 14);
    EXPECT_EQ(PatFabricY, 14);

    PatWidth = 9000;
    // Embroidery lifts the limit of 4000, but a zero height is still refused. Quilting lifts it
    // too, as the width is still 9000 further down.
    PatIsEmbroidery = -1;
    PatFabricX = 0;
    EXPECT_TRUE(PatternSizeValid());
    EXPECT_EQ(PatFabricX, 0);  // untouched for embroidery
    PatHeight = 0;
    EXPECT_FALSE(PatternSizeValid());
    PatIsEmbroidery = 0;
    PatIsQuilting = -1;
    PatHeight = 5;
    EXPECT_TRUE(PatternSizeValid());
}

TEST_F(PaletteKeys, ShapePointLists) {
    TwipsPerPixelX = TwipsPerPixelY = 15.0f;
    // At 15 twips per pixel 150 becomes 10. The last point differs from the first in both
    // coordinates here and a closing copy of the first is added; in the next list the two share x
    // 0 and nothing is added.
    EXPECT_EQ(LoadPoints("3\r\n0,0\r\n150,0\r\n150,150\r\n"),
              (std::vector<ShapePoint>{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
    EXPECT_EQ(LoadPoints("3, 0,0, 150,0, 0,150"), (std::vector<ShapePoint>{{0, 0}, {10, 0}, {0, 10}}));
    EXPECT_EQ(LoadPoints("0\n"), (std::vector<ShapePoint>{{0, 0}}));
    // Scaled and shifted in twips, then rounded half to even in pixels.
    EXPECT_EQ(LoadPoints("2\n1,1\n3,-1\n", 15, -15, 7.5f, 22.5f),
              (std::vector<ShapePoint>{{2, 0}, {2, -2}}));
    EXPECT_EQ(LoadPoints("1\n\n  45 , 30\n"), (std::vector<ShapePoint>{{3, 2}}));

    for (const std::string& bad : {std::string("2\n0,0\n"), std::string("x\n"), std::string("1\n1,abc\n"),
                                   std::string(""), std::string("-1\n")}) {
        TempDir dir;
        const std::string path = dir.file("bad.txt");
        WriteFile(path, bad);
        const int16_t fn = FreeFile();
        FileOpen(fn, path, FileMode::Input);
        FileGuard guard(fn);
        // A failed load must leave the caller's points as they were, so the list may only be
        // replaced once the whole text has been read.
        std::vector<ShapePoint> points{{7, 7}};
        EXPECT_THROW(ShapePointsLoad(fn, points, 0, 0, 1, 1), RuntimeError) << bad;
        EXPECT_EQ(points, (std::vector<ShapePoint>{{7, 7}}));
    }
    EXPECT_THROW(LoadPoints("1\n1e30,0\n"), RuntimeError);
}

TEST_F(PaletteKeys, OffsetsAndFlags) {
    std::vector<ShapePoint> p{{1, 2}, {-3, 4}};
    PointsOffset(p, 10, -20);
    EXPECT_EQ(p, (std::vector<ShapePoint>{{11, -18}, {7, -16}}));
    // 2147483640 + 10 is 3 more than a 32-bit integer holds. The first point alone would fit, so
    // finding it unmoved shows that no point changes when one of them overflows.
    std::vector<ShapePoint> edge{{0, 0}, {2147483640, 0}};
    EXPECT_THROW(PointsOffset(edge, 10, 0), RuntimeError);
    EXPECT_EQ(edge, (std::vector<ShapePoint>{{0, 0}, {2147483640, 0}}));
    EXPECT_EQ(YesNoText(-1), "YES");
    EXPECT_EQ(YesNoText(5), "YES");
    EXPECT_EQ(YesNoText(0), "NO");
}
