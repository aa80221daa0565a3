/*
 * Pins the results of the small value, text and number helpers, mostly through tables of inputs
 * and expected outputs. The cases fix the edges callers can meet: empty text, embedded NULs,
 * negative numbers, rounding, and the 16-bit limits on lengths and counts. Most tests stand alone,
 * but UnitsText also reads the global CfgDspUnits, which its test changes and puts back. Rejected
 * arguments are checked by passing the call to ErrorOf and comparing the error code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>

#include "TestSupport.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"

using namespace tme;
using tmtest::ErrorOf;

// Between includes both limits and takes them in either order, so (5, 10, 1) is the range 1 to 10.
// ClampValue does not reorder its limits.
TEST(TextValues, MaxMinClampBetween) {
    const int16_t n = 0;
    // Integer promotion makes n - 1 an int although n is 16 bits wide, so both arguments have the
    // same type.
    EXPECT_EQ(MaxOf(1, n - 1), 1);
    EXPECT_EQ(MinOf(3, 2, 5), 2);
    EXPECT_EQ(MaxOf(3, 2, 5), 5);
    EXPECT_EQ(MaxOf(-2.5, -3.0), -2.5);
    EXPECT_EQ(ClampValue(5000, 2670, 4500), 4500);
    EXPECT_EQ(ClampValue(3, 5, 1), 5);  // low wins when low > high
    EXPECT_EQ(ClampValue(3000, 2670, 4500), 3000);
    EXPECT_TRUE(Between(5, 10, 1));
    EXPECT_TRUE(Between(1, 1, 10));
    EXPECT_TRUE(Between(10, 1, 10));
    EXPECT_FALSE(Between(0, 1, 10));
    EXPECT_FALSE(Between(11, 10, 1));
    EXPECT_TRUE(Between(0.5f, 0, 1));
    // The result keeps the width of its arguments.
    static_assert(std::is_same_v<decltype(MaxOf(int16_t{1}, int16_t{2})), int16_t>);
    static_assert(std::is_same_v<decltype(MinOf(1.0f, 2.0f)), float>);
    // With mixed widths the wider type must win, as 70000 does not fit in 16 bits.
    EXPECT_EQ(MaxOf(int32_t{70000}, int16_t{5}), 70000);
}

TEST(TextValues, IsIntegerAndSwap) {
    EXPECT_TRUE(IsInteger(3));
    EXPECT_TRUE(IsInteger(-2.0));
    EXPECT_FALSE(IsInteger(2.5));
    EXPECT_FALSE(IsInteger(-0.1f));
    EXPECT_FALSE(IsInteger(std::nan("")));
    std::string a = "a", b = "bb";
    SwapValues(a, b);
    EXPECT_EQ(a, "bb");
    EXPECT_EQ(b, "a");
    int16_t x = 1, y = -7;
    SwapValues(x, y);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, 1);
}

// Accepts an optional leading minus, digits and at most one point. Empty text, a lone minus and a
// lone point also pass, so true does not promise that there is a digit. Blanks, a plus sign,
// exponents and commas fail.
TEST(Text, TextIsNumber) {
    for (const char* t : {"-1.5", "", "-", ".", "0123", "12.", ".5", "-.5"})
        EXPECT_TRUE(TextIsNumber(t)) << t;
    for (const char* t : {"1-5", "1.2.3", " 1", "1 ", "--1", "1e5", "+1", "1,5"})
        EXPECT_FALSE(TextIsNumber(t)) << t;
}

TEST(Text, QuotedAndPadding) {
    EXPECT_EQ(Quoted("a b", false), "\"a b\"");
    // The literal is split after \xAB because the following letter a would otherwise be read as
    // another hex digit.
    EXPECT_EQ(Quoted("a b", true), "\xAB" "a b\xBB");
    EXPECT_EQ(TextPad("abc", 5, '*', true), "**abc");
    EXPECT_EQ(TextPad("abc", 5, '*', false), "abc**");
    // Text longer than the width is cut on the side that would have been padded: left padding
    // keeps the end, right padding keeps the start.
    EXPECT_EQ(TextPad("abc", 2, '*', true), "bc");
    EXPECT_EQ(TextPad("abc", 2, '*', false), "ab");
    EXPECT_EQ(TextPad("abc", 0, '*', true), "");
    EXPECT_EQ(ErrorOf([] { TextPad("abc", -1, '*', true); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([] { TextPad("abc", 4, 256, true); }), ErrInvalidArgument);

    // A negative width asks for hexadecimal, and its magnitude is the number of characters.
    // Numbers that are too long keep their last digits, so 12345 in width 3 becomes 345.
    EXPECT_EQ(PadNumber(255, -4, '0'), "00FF");
    EXPECT_EQ(PadNumber(7, 3, ' '), "  7");
    EXPECT_EQ(PadNumber(12345, 3, '0'), "345");
    EXPECT_EQ(PadNumber(12345, 0, '0'), "");
    // The sign counts as part of the text, so the filling goes in front of it.
    EXPECT_EQ(PadNumber(-42, 5, '0'), "00-42");
    // Hexadecimal of a negative value is the two's complement of its own width.
    EXPECT_EQ(PadNumber(int16_t{-1}, -6, '0'), "00FFFF");
    EXPECT_EQ(PadNumber(int32_t{-1}, -10, '0'), "00FFFFFFFF");
    EXPECT_EQ(PadNumber(int32_t{0x00ABCDEF}, -6, '0'), "ABCDEF");
    EXPECT_EQ(PadNumber(int32_t{0x12ABCDEF}, -6, '0'), "ABCDEF");  // the last six
    // A uint8_t is treated as a number, not as a character: 200 is C8.
    EXPECT_EQ(PadNumber(uint8_t{200}, -4, '0'), "00C8");
}

// A letter is raised when it starts the text or follows a non-letter, and lowered otherwise.
// Apostrophes, hyphens, points and blanks therefore all start a new word.
TEST(Text, ProperCase) {
    EXPECT_EQ(TextProperCase("o'neil-smith jr."), "O'Neil-Smith Jr.");
    EXPECT_EQ(TextProperCase("HELLO  wORLD"), "Hello  World");
    EXPECT_EQ(TextProperCase("a.b.c"), "A.B.C");
    EXPECT_EQ(TextProperCase(""), "");
    // Windows-1252 letters: ÉLAN -> Élan, ŠKODA -> Škoda.
    EXPECT_EQ(TextProperCase("\xC9LAN \x8AKODA"), "\xC9lan \x8Akoda");
    EXPECT_EQ(TextProperCase("\xE9t\xC9"), "\xC9t\xE9");
}

TEST(Text, TrimNewlines) {
    const std::string in = "\r\n\r\na\r\n\r\n\r\nb\r\n";
    EXPECT_EQ(TrimNewlines(in, true), "a\r\nb");
    EXPECT_EQ(TrimNewlines(in, false), "a\r\n\r\n\r\nb");
    // Blanks outside the line breaks are removed along with them.
    EXPECT_EQ(TrimNewlines("  \r\na\r\n  ", false), "a");
    EXPECT_EQ(TrimNewlines("\ra\n", true), "\ra\n");  // lone CR and LF stay
    EXPECT_EQ(TrimNewlines("\r\n\r\n", true), "");
}

TEST(Text, TrimChar) {
    // Built with a length because a "\0" literal would convert to an empty string.
    const std::string nul(1, '\0');
    // With true the text ends at the first NUL, even a leading one, and surrounding blanks go.
    // With false leading NULs are skipped first and the text ends at the next one.
    EXPECT_EQ(TrimChar(nul + "abc", true), "");
    EXPECT_EQ(TrimChar(nul + "abc", false), "abc");
    EXPECT_EQ(TrimChar("ab" + nul + "cd", false), "ab");
    EXPECT_EQ(TrimChar("  " + nul + "x", true), "");
    EXPECT_EQ(TrimChar("  ab  ", true), "ab");
    EXPECT_EQ(TrimChar(nul + nul + "ab" + nul + nul, false), "ab");
    // A fixed-width field padded with blanks and then NULs.
    EXPECT_EQ(TrimChar("DMC  " + nul + nul + nul, true), "DMC");
    EXPECT_EQ(TrimChar("", true), "");
    EXPECT_EQ(TrimChar(std::string(4, '\0'), false), "");
}

// Items are stored from index 1 behind an empty element 0, and the item count is returned. Empty
// text gives no items, but a lone comma gives two empty ones.
TEST(Text, SplitList) {
    struct Case {
        std::string text, sep;
        bool trim;
        std::vector<std::string> items;
    } cases[] = {
        {"a,b", ",", false, {"a", "b"}},
        {"a,b,", ",", false, {"a", "b", ""}},
        {"a,,b", ",", false, {"a", "", "b"}},
        {"", ",", false, {}},
        {",", ",", false, {"", ""}},
        {"abc", ",", false, {"abc"}},
        {"a||b||", "||", false, {"a", "b"}},  // a trailing two-character separator adds nothing
        {"||a", "||", false, {"", "a"}},
        {" a , b ", ",", true, {"a", "b"}},
        {" a , b ", ",", false, {" a ", " b "}},
        {"k\tv", "\t", false, {"k", "v"}},
    };
    for (const auto& c : cases) {
        // Old contents show that the list is replaced, not appended to.
        std::vector<std::string> list{"old", "stuff"};
        const int16_t n = SplitList(c.text, c.sep, list, c.trim);
        ASSERT_EQ(n, static_cast<int16_t>(c.items.size())) << c.text;
        ASSERT_EQ(list.size(), c.items.size() + 1) << c.text;
        EXPECT_EQ(list[0], "") << c.text;
        for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(list[i + 1], c.items[i]) << c.text;
    }
    std::vector<std::string> list;
    EXPECT_EQ(ErrorOf([&] { SplitList("a,b", "", list, false); }), ErrInvalidArgument);
    // The limit applies to the length of the text: 32768 characters fail although they would form
    // a single item.
    EXPECT_EQ(ErrorOf([&] { SplitList(std::string(32768, 'x'), ",", list, false); }), ErrOverflow);
    EXPECT_EQ(SplitList(std::string(32767, 'x'), ",", list, false), 1);
    // 32767 items fit, 32768 do not.
    EXPECT_EQ(SplitList(std::string(32766, ','), ",", list, false), 32767);
}

TEST(Text, StrReplaceAndCharsReplace) {
    // Replaced text is not searched again, otherwise putting "aa" for "a" would never end. Matches
    // are taken from the left without overlap, so "aaa" holds one "aa" and leaves an "a".
    EXPECT_EQ(StrReplace("a", "aa", "banana"), "baanaanaa");
    EXPECT_EQ(StrReplace("", "x", "banana"), "banana");
    EXPECT_EQ(StrReplace("aa", "b", "aaa"), "ba");
    EXPECT_EQ(StrReplace("A", "x", "banana"), "banana");  // case counts
    EXPECT_EQ(StrReplace(".00", "", "1.47.00"), "1.47");
    EXPECT_EQ(StrReplace("&", "", "&File"), "File");
    const std::string unsafe = "\\/:*?" + QuoteMark + "<>|.";
    EXPECT_EQ(CharsReplace(unsafe, "_", "a/b:c*d?e\"f<g>h|i.j\\k"), "a_b_c_d_e_f_g_h_i_j_k");
    EXPECT_EQ(CharsReplace("ab", "b", "aab"), "bbb");  // each character of the set in turn
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A negative value that rounds to
// zero loses its sign. Without padding trailing zeros go; with it they stay, and so does the point
// when no decimals are asked for.
TEST(Numbers, FormatDecimal) {
    struct Case {
        double v;
        int16_t d;
        bool pad;
        const char* out;
    } cases[] = {
        {2.5, 0, false, "3"},       {3, 2, true, "3.00"},         {0.5, 1, false, "0.5"},
        {12.3456, 2, false, "12.35"}, {0.05, 1, false, "0.1"},    {-0.05, 1, false, "-0.1"},
        {-0.004, 2, false, "0"},    {-0.006, 2, false, "-0.01"},  {3, 0, true, "3."},
        {1.5, 3, true, "1.500"},    {0, 2, true, "0.00"},         {-2.5, 0, false, "-3"},
        {1e15, 0, false, "1E+15"},  {123456789.125, 2, false, "123456789.13"},
        {0.00001, 5, false, "0.00001"}, {0.00001, 5, true, "0.00001"}, {0.000004, 5, false, "0"},
        {1234567.0, 0, false, "1234567"}, {0.1 + 0.2, 9, false, "0.3"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDecimal(c.v, c.d, c.pad), c.out) << c.v << " " << c.d;
    EXPECT_EQ(ErrorOf([] { FormatDecimal(1, -1, false); }), ErrInvalidArgument);
    // Zero to nine decimals are covered by the cases above; ten is an overflow, while a negative
    // count is an invalid argument.
    EXPECT_EQ(ErrorOf([] { FormatDecimal(1, 10, false); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { FormatDecimal(std::nan(""), 1, false); }), ErrOverflow);
}

TEST(Numbers, NumberWithSeparators) {
    EXPECT_EQ(NumberWithSeparators(1234567, ","), "1,234,567");
    EXPECT_EQ(NumberWithSeparators(999, ","), "999");
    EXPECT_EQ(NumberWithSeparators(1000, "."), "1.000");
    EXPECT_EQ(NumberWithSeparators(0, ","), "0");
    EXPECT_EQ(NumberWithSeparators(123456, " "), "123 456");
    EXPECT_EQ(NumberWithSeparators(-123456, ","), "-123,456");  // no separator after the sign
    // An empty separator falls back to language text 0x0FFE.
    EXPECT_EQ(NumberWithSeparators(1000, ""), "1" + LangText(0x0FFE) + "000");
}

// Lengths come in millimetres. Unit 0 divides by 10, 1 by 25.4, 2 by 1000, 3 by 304.8 and 4 by
// 914.4, with at most two decimals shown here. An unknown unit gives empty text.
TEST(Numbers, UnitsTextInDecimalUnits) {
    EXPECT_EQ(UnitsText(254, 0, true), "25.4 cm");
    EXPECT_EQ(UnitsText(254, 0, false), "25.4");
    EXPECT_EQ(UnitsText(254, 1, true), "10 \"");
    EXPECT_EQ(UnitsText(254, 7, true), "");
    EXPECT_EQ(UnitsText(1234, 2, true), "1.23 m");
    EXPECT_EQ(UnitsText(304.8f, 3, true), "1 ft");
    EXPECT_EQ(UnitsText(914.4f, 4, true), "1 yd");
    EXPECT_EQ(UnitsText(100, 1, false), "3.94");

    // Unit -1 means the configured one. The setting is shared, so it is restored at the end;
    // EXPECT rather than ASSERT lets a failing test still reach that line.
    const int16_t saved = CfgDspUnits;
    CfgDspUnits = 0;
    EXPECT_EQ(UnitsText(254, -1, true), "25.4 cm");
    CfgDspUnits = 5;
    EXPECT_EQ(UnitsText(25, -1, false), "1 in");
    CfgDspUnits = -1;  // unset: no unit
    EXPECT_EQ(UnitsText(254, -1, true), "");
    CfgDspUnits = saved;
}

// The length is split into feet, whole inches and eighths, with the eighths rounded up and
// reduced. 998.22 mm is 39.3 inches: 3 feet, 3 inches and 0.3 * 8 = 2.4 eighths, which becomes
// 3/8. Eight eighths carry into an inch and twelve inches into a foot. A negative length gets a
// leading minus on the result for its magnitude.
TEST(Numbers, UnitsTextInFeetInchesAndEighths) {
    struct Case {
        float mm;
        const char* out;
    } cases[] = {
        {998.22f, "3 ft 3-3/8 in"},
        {700, "2 ft 3-5/8 in"},
        {9, "3/8 in"},
        {10, "1/2 in"},       // eighths round up
        {25, "1 in"},         // above 7/8: the next whole inch
        {0, ""},
        {48, "2 in"},         // 1.89 in: above 7/8, the next whole inch
        {47, "1-7/8 in"},     // 1.85 in
        {22.5f, "1 in"},      // 0.886 in
        {300, "11-7/8 in"},
        {303, "1 ft"},        // 11.93 in: twelve inches carry into a foot
        {304.8f, "1 ft"},
        {609.6f, "2 ft"},     // exactly two feet
        {127, "5 in"},        // exactly five inches, not pushed to 5-1/8
        {3.175f, "1/8 in"},
        {3.2f, "1/4 in"},
        {6.35f, "1/4 in"},
        {12.7f, "1/2 in"},
        {19.05f, "3/4 in"},
        {0.1f, "1/8 in"},
        {1219.2f, "4 ft"},
        {1225, "4 ft 1/4 in"},
        {-47, "-1-7/8 in"},
    };
    // Exact lengths must not be pushed up by float noise, yet 3.2 mm is 1.008 eighths and has to
    // reach 1/4. Any rounding tolerance must fit between the two.
    for (const auto& c : cases) {
        EXPECT_EQ(UnitsText(c.mm, 5, true), c.out) << c.mm;
        EXPECT_EQ(UnitsText(c.mm, 5, false), c.out) << c.mm;  // unit 5 always has its units
    }
    EXPECT_EQ(ErrorOf([] { UnitsText(INFINITY, 5, true); }), ErrOverflow);
    // 3e38 is a finite float, but it is refused just like infinity.
    EXPECT_EQ(ErrorOf([] { UnitsText(3e38f, 5, true); }), ErrOverflow);
}
