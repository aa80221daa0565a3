// Information keys in the texts of placed objects.
#include <gtest/gtest.h>

#include "LivePatternSupport.h"
#include "TestSupport.h"
#include "core/c_Lang.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_TextKeys.h"
#include "pattern/c_Object.h"

using namespace tme;

namespace {

// Patterns, pens, windows and objects live in global tables, so SetUp and TearDown both reset
// them. Each test starts with one window holding a pattern titled Roses, an empty author and two
// pens.
class TextKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowTableReset();
        ObjectTableReset();
        ObjectHost = {};
        PatternReset(false);
        PatTitle = "Roses";
        PatAuthor = "";
        Pens[1] = tmtest::ThreadPen("DMC", "310", 0);
        Pens[2] = tmtest::ThreadPen("DMC", "666", 0x0000FF);
        PenCount = 2;
        window_ = WindowSlotNew(1);
        const int16_t doc = ObjectCreate(window_, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        // Ties the window to its pattern object. Window 40 in the test below has no such tie, and
        // its keys stay as typed.
        WindowTable[window_].ObjIndex = doc;
    }
    void TearDown() override {
        ObjectTableReset();
        WindowTableReset();
        ObjectHost = {};
        PatternReset(false);
    }
    int16_t window_ = 0;
};

// A line with no key keeps its spacing, while a line with a replaced key loses doubled and outer
// spaces, so an empty author leaves no gap. Keys match as whole words: the longer TITLE and the
// bracketed key stay. Pen 3 lies beyond PenCount 2 and gives a question mark.
TEST_F(TextKeysTest, KeysAreReplacedAndEmptyValuesVanish) {
    struct Case {
        std::string line, expected;
    } cases[] = {
        {"  no  keys here ", "  no  keys here "},
        {"  @TIT   by  @AUT ", "Roses by"},
        {"Design by @AUT", "Design by"},
        {"@tit @TITLE @TIT", "@tit @TITLE Roses"},
        {"@PK1.1 @PN2.1 @PN3.1", "DMC 666 ?"},
        {"[@PN2.3]", "[@PN2.3]"},
        {"a @PN2.3 b", "a b"},
        {"@PN2 @PN2.", "@PN2 @PN2."},
        {"@LW7 @LW8 @LW9 @LWA @LWB", LangText(TextId(0x4809)) + " " + LangText(TextId(0x4807)) + " " +
                                         LangText(TextId(0x5040)) + " " + LangText(TextId(0x5043)) + " @LWB"},
        {"@LW1", LangText(TextId(0x4801))},
        {"@PN99999999.1 x", "? x"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextKeysExpand(window_, c.line), c.expected) << c.line;
    // A window without a pattern leaves the keys.
    EXPECT_EQ(TextKeysExpand(40, "@TIT"), "@TIT");
}

} // namespace
