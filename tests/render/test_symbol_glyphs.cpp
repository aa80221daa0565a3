// Symbols painted inside their box: a character without ink paints
// nothing, a glyph wider than its box stays inside it, and a glyph kept
// from an earlier drawing paints the same pixels.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "core/c_Config.h"
#include "platform/PictureBox.h"
#include "render/b_CellSymbols.h"

using namespace tme;

namespace {

class SymbolGlyphTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedStyle_ = CfgDispStyl;
        CfgDispStyl = 0;
        rtest::Size(s_, 60, 30, Color(0xFFFFFF));
    }
    void TearDown() override { CfgDispStyl = savedStyle_; }
    // Pixels that are not white outside the columns x0..x1 - 1.
    int InkOutside(int x0, int x1) const {
        int n = 0;
        for (int y = 0; y < s_.PixelHeight(); ++y)
            for (int x = 0; x < s_.PixelWidth(); ++x)
                if ((x < x0 || x >= x1) && rtest::At(s_, x, y) != Color(0xFFFFFF)) ++n;
        return n;
    }
    rtest::Tpp15 tpp_;
    DrawSurface s_;
    int16_t savedStyle_ = 0;
};

} // namespace

TEST_F(SymbolGlyphTest, ACharacterWithoutInkPaintsNothing) {
    SymbolFontStale = -1;
    // Code 173 in "Arial" is the soft hyphen.
    CellSymbolDraw(s_, 300.0f, 0.0f, 150.0f, 150.0f, "Arial", 173, Color(0), -1);
    EXPECT_EQ(InkOutside(0, 0), 0);
}

TEST_F(SymbolGlyphTest, AGlyphStaysInsideItsBox) {
    SymbolFontStale = -1;
    // "WW" (a symbol of two characters) is wider than its 10-pixel box.
    CellSymbolDraw(s_, 300.0f, 0.0f, 150.0f, 150.0f, "Arial", 0x5757, Color(0), -1);
    EXPECT_EQ(InkOutside(20, 30), 0);
    EXPECT_GT(InkOutside(0, 0), 0);
}

TEST_F(SymbolGlyphTest, AKeptGlyphPaintsTheSamePixelsAfterTheStaleMark) {
    SymbolFontStale = -1;
    CellSymbolDraw(s_, 0.0f, 0.0f, 300.0f, 300.0f, "Arial", 65, Color(0), -1);
    const QImage first = s_.Image().copy();
    rtest::Size(s_, 60, 30, Color(0xFFFFFF));
    SymbolFontStale = -1;
    CellSymbolDraw(s_, 0.0f, 0.0f, 300.0f, 300.0f, "Arial", 65, Color(0), -1);
    EXPECT_EQ(s_.Image(), first);
    EXPECT_GT(InkOutside(0, 0), 0);
}
