// Gradient table and the shading of cells and thread ribbons.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/b_Colors.h"
#include "core/c_GradFill.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"

using namespace tme;

namespace {

const Color kBack = RGB(0x80, 0x80, 0x80);
const Color kWhite = RGB(255, 255, 255);
const Color kBlack = RGB(0, 0, 0);
const Color kDark = RGB(0x20, 0x00, 0x60);
const Color kLight = RGB(0xF0, 0xE0, 0x40);

class GradFillTest : public ::testing::Test {
protected:
    void SetUp() override {
        TwipsPerPixelX = 15.0f;
        TwipsPerPixelY = 15.0f;
        GradTableBuild(0, Color(0), Color(0));
        box.SetSize(40 * 15, 30 * 15);
        box.SetBackColor(kBack);
    }
    void TearDown() override { GradTableBuild(0, Color(0), Color(0)); }
    Color At(int x, int y) const { return ColorFromQRgb(box.Image().pixel(x, y)); }
    bool Untouched() const {
        for (int y = 0; y < box.PixelHeight(); ++y)
            for (int x = 0; x < box.PixelWidth(); ++x)
                if (At(x, y) != kBack) return false;
        return true;
    }
    // Nearer to b than to a in every channel.
    static bool NearerTo(Color c, Color b, Color a) {
        const auto d = [](int u, int v) { return std::abs(u - v); };
        return d(c.Red(), b.Red()) < d(c.Red(), a.Red()) && d(c.Green(), b.Green()) < d(c.Green(), a.Green()) &&
               d(c.Blue(), b.Blue()) < d(c.Blue(), a.Blue());
    }
    PictureBox box;
};

} // namespace

TEST_F(GradFillTest, TableBuildsInOrderAndKeepsVisibleContrast) {
    GradTableBuild(1, kBlack, kWhite);
    EXPECT_EQ(GradTableGet(1, 0), kBlack);
    EXPECT_EQ(GradTableGet(1, 1), kWhite);
    EXPECT_EQ(GradVertexColors[1][1].Red, 0xFF00);
    GradTableBuild(1, kWhite, kWhite);
    const Color moved = GradTableGet(1, 0);
    EXPECT_EQ(moved, ColorBlend(kWhite, kBlack, 3, 1));
    EXPECT_LT(moved.Red(), 255);
    EXPECT_EQ(GradTableGet(1, 1), kWhite);
    // Vertex colours hold each channel in the high byte, red not swapped.
    GradTableBuild(2, kDark, kLight);
    EXPECT_EQ(GradVertexColors[2][0].Red, 0x2000);
    EXPECT_EQ(GradVertexColors[2][0].Blue, 0x6000);
    EXPECT_EQ(GradCount, 2);
    GradTableBuild(3, kLight, kDark);
    GradTableBuild(2, kDark, kLight);
    EXPECT_EQ(GradCount, 2);
    EXPECT_THROW(GradTableGet(3, 0), RuntimeError);
    EXPECT_THROW(GradTableGet(1, 2), RuntimeError);
    EXPECT_EQ(GradTableGet(0, 1), Color(0));
    EXPECT_EQ(GradTableGet(1, 1), kWhite);
    // A system colour is resolved, and so is the caller's variable.
    Color sys(0x80000000u | COLOR_BTNSHADOW);
    uint16_t r, g, b;
    ColorSplitRGB(r, g, b, sys);
    EXPECT_EQ(sys, GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(r, sys.Red() << 8);
}

TEST_F(GradFillTest, AnEmptyTableOrAnEntryOutsideDrawsNothing) {
    GradFillRect(box, 0, 0, 300, 300, 0, 1);
    GradFillRect(box, 0, 0, 300, 300, 1, 1);
    GradFillShape(box, 0, 0, 300, 300, 1, 3, 1);
    EXPECT_TRUE(Untouched());
    GradTableBuild(1, kDark, kLight);
    GradFillRect(box, 0, 0, 300, 300, 0, 1);
    GradFillRect(box, 0, 0, 300, 300, 2, 1);
    GradFillRect(box, 0, 0, 300, 300, 1, 3);
    EXPECT_TRUE(Untouched());
}

TEST_F(GradFillTest, RectangleDiagonalsCarryTheFirstColour) {
    GradTableBuild(1, kDark, kLight);
    // 0..285 twips: pixels 0..19, the right and bottom edges at 20.
    GradFillRect(box, 0, 0, 285, 285, 1, 1);
    EXPECT_EQ(At(0, 0), kDark);
    EXPECT_EQ(At(19, 19), kDark);
    EXPECT_EQ(At(10, 10), kDark);
    EXPECT_TRUE(NearerTo(At(19, 0), kLight, kDark));
    EXPECT_TRUE(NearerTo(At(0, 19), kLight, kDark));
    EXPECT_EQ(At(20, 5), kBack);
    EXPECT_EQ(At(5, 20), kBack);

    box.Cls();
    GradFillRect(box, 0, 0, 285, 285, 1, 2);
    EXPECT_EQ(At(19, 1), kDark);
    EXPECT_EQ(At(1, 19), kDark);
    EXPECT_TRUE(NearerTo(At(0, 0), kLight, kDark));
    EXPECT_TRUE(NearerTo(At(19, 19), kLight, kDark));
}

TEST_F(GradFillTest, RibbonsMoveTheCurrentPosition) {
    GradTableBuild(1, kDark, kLight);
    box.SetCurrentX(7);
    box.SetCurrentY(8);
    GradFillShape(box, 150, 150, 150, 150, 1, 3, 1);  // no length
    EXPECT_EQ(box.CurrentX(), 7.0f);
    EXPECT_TRUE(Untouched());
    GradFillShape(box, 15, 150, 450, 150, 1, 3, 7);  // unknown style
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(box.CurrentX(), 450.0f);
    EXPECT_EQ(box.CurrentY(), 150.0f);
    for (int16_t style = 1; style <= 3; ++style) {
        box.Cls();
        GradFillShape(box, 30, 150, 450, 300, 1, 4, style);
        EXPECT_FALSE(Untouched()) << style;
        EXPECT_EQ(box.CurrentX(), 450.0f);
        EXPECT_EQ(box.CurrentY(), 300.0f);
    }
}

// The light falls on the same side whichever way a segment was drawn: the
// side of the first colour stays above a level thread and left of an
// upright one.
TEST_F(GradFillTest, TheLitSideStaysWhereItIsInBothDirections) {
    GradTableBuild(1, kDark, kLight);
    struct Seg { float x1, y1, x2, y2; int sx1, sy1, sx2, sy2; } segs[] = {
        {60, 225, 480, 225, 18, 13, 18, 17},   // level: above, below the middle
        {300, 30, 300, 420, 16, 14, 24, 14},   // upright: left, right of the middle
    };
    for (const auto& s : segs) {
        for (int dir = 0; dir < 2; ++dir) {
            box.Cls();
            if (dir == 0) GradFillShape(box, s.x1, s.y1, s.x2, s.y2, 1, 5, 3);
            else GradFillShape(box, s.x2, s.y2, s.x1, s.y1, 1, 5, 3);
            const Color first = At(s.sx1, s.sy1), second = At(s.sx2, s.sy2);
            ASSERT_NE(first, kBack);
            ASSERT_NE(second, kBack);
            EXPECT_TRUE(NearerTo(first, kDark, kLight)) << s.x1 << "," << s.y1 << " dir " << dir;
            EXPECT_TRUE(NearerTo(second, kLight, kDark)) << s.x1 << "," << s.y1 << " dir " << dir;
        }
    }
}
