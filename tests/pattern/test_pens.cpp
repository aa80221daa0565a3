// Pens: display colour, comparison key, colour names, nearest flosses,
// palette-list pens, maker symbols, the embroidery background, redraw speeds
// and the pen services.
#include "LivePatternSupport.h"
#include "core/c_Lang.h"

using namespace tme;
using namespace tmtest;

namespace {

// Maker table 12 ("ROS" symbols) with the given numbers and symbols, sorted.
void SetSymbolTable(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Entry 0 is a blank placeholder, so the real flosses start at index 1.
    FlossTables[12].assign(1, FlossEntry{});
    for (const auto& [number, symbol] : entries) FlossTables[12].push_back(FlossEntry{number, symbol, 0});
    // Each entry's sort index is its own position, so callers must pass the entries already in
    // order of their numbers.
    for (size_t i = 1; i < FlossTables[12].size(); ++i) FlossTables[12][i].SortIndex = static_cast<int16_t>(i);
    // The count leaves out the blank entry 0; an empty list therefore gives a table of one entry
    // and a count of 0.
    FlossCounts[12] = static_cast<int16_t>(entries.size());
}

// Colours are written blue, green, red from the high byte down, so 0x0000FF is red. The two reds
// test which entry wins a tie, and -1 marks an entry without a colour.
const std::vector<PlxEntry> kDmc = {
    {"310", "Black", 0x000000},
    {"B5200", "Snow White", 0xFFFFFF},
    {"666", "Red", 0x0000FF},
    {"666b", "Red again", 0x0000FF},   // same colour, later in the list
    {"none", "No colour", -1},
};

} // namespace

TEST_F(LivePatternTest, PenColorMixesThreadsByStrands) {
    // Two white strands and one black one: (2 * 255 + 1 * 0) / 3 = 170 in each channel.
    PalEnt blend = ThreadPen("DMC", "B5200", 0xFFFFFF, 2);
    blend.MakerCode[2] = "DMC";
    blend.Colors[2] = Color(0);
    blend.Strands[2] = 1;
    EXPECT_EQ(PenColor(blend), RGB(170, 170, 170));

    // With no strands there is no total to divide by, so the pen's colour must come back as it was
    // given.
    PalEnt none = ThreadPen("DMC", "1", 0x123456, 0);
    EXPECT_EQ(PenColor(none), Color(0x123456));
    EXPECT_EQ(PenColor(ThreadPen("DMC", "1", 0x123456, 2)), Color(0x123456));

    // A thread with strands but no maker adds nothing: the blend is darker.
    PalEnt dark = ThreadPen("DMC", "1", 0xFFFFFF, 1);
    // The strand of the nameless thread still counts in the divisor: (255 + 0) / 2 = 127.5.
    dark.Colors[2] = Color(0xFFFFFF);
    dark.Strands[2] = 1;
    EXPECT_EQ(PenColor(dark), RGB(128, 128, 128));  // 127.5 to the even neighbour
    dark.MakerCode[2] = std::string(" \0\0", 3);    // blanks and NULs count as empty
    EXPECT_EQ(PenColor(dark), RGB(128, 128, 128));
    // The length of 6 keeps the NUL and the text behind it in the string. The X before the NUL is
    // enough to make this a named maker, so both white threads count and the mix is white.
    dark.MakerCode[2] = std::string("X\0junk", 6);
    EXPECT_EQ(PenColor(dark), RGB(255, 255, 255));

    // Halves go to the even neighbour.
    PalEnt half = ThreadPen("A", "1", RGB(1, 3, 5).value, 1);
    // One strand of each against black halves every channel: 0.5 goes to 0, 1.5 to 2 and 2.5 to 2.
    half.MakerCode[2] = "B";
    half.Colors[2] = Color(0);
    half.Strands[2] = 1;
    EXPECT_EQ(PenColor(half), RGB(0, 2, 2));
}

TEST_F(LivePatternTest, PenColorTakesStrandCountsAbove128) {
    // 200 x 255 does not fit 16 bits; foreign files carry such counts.
    PalEnt p = ThreadPen("DMC", "1", RGB(255, 0, 0).value, 200);
    // The strands add up to 255, so red is 255 * 200 / 255 = 200 and blue is 255 * 55 / 255 = 55.
    p.MakerCode[2] = "DMC";
    p.Colors[2] = RGB(0, 0, 255);
    p.Strands[2] = 55;
    Color c;
    ASSERT_NO_THROW(c = PenColor(p));
    EXPECT_EQ(c, RGB(200, 0, 55));
    PalEnt all = ThreadPen("DMC", "1", 0xFFFFFF, 255);
    // Four threads of 255 strands make 1020 strands and a channel sum of 260100, the largest the
    // byte-sized counts allow.
    for (int k = 2; k <= 4; ++k) {
        all.MakerCode[k] = "DMC";
        all.Colors[k] = Color(0xFFFFFF);
        all.Strands[k] = 255;
    }
    EXPECT_EQ(PenColor(all), Color(0xFFFFFF));
    // 129 would be negative as a signed byte; a single thread must keep its colour whatever its
    // count.
    PalEnt one = ThreadPen("DMC", "1", RGB(129, 200, 255).value, 129);
    EXPECT_EQ(PenColor(one), RGB(129, 200, 255));
}

TEST_F(LivePatternTest, PenKeysCompareAtEachDepth) {
    PalEnt a = ThreadPen("DMC", "310", 0, 2);
    a.MakerCode[2] = "ANC";
    a.FlossNo[2] = "403";
    a.Strands[2] = 1;
    a.SymbolFont = "F";
    a.Symbol = 65;
    EXPECT_EQ(PenKey(a, 0), "DMC310");
    // The full key runs thread by thread: DMC 310 with 2 strands, ANC 403 with 1, then a 0 for
    // each of the two empty positions, then 47, the font and the symbol. Each step from -1 to -3
    // drops the last part.
    EXPECT_EQ(PenKey(a, -1), "DMC3102ANC403100" "47" "F65");
    EXPECT_EQ(PenKey(a, -2), "DMC3102ANC403100" "47");
    EXPECT_EQ(PenKey(a, -3), "DMC3102ANC403100");
    // Depth -4 keeps only the makers of all threads, -5 only the first maker. Depths outside -5 to
    // 0 give an empty key.
    EXPECT_EQ(PenKey(a, -4), "DMCANC");
    EXPECT_EQ(PenKey(a, -5), "DMC");
    EXPECT_EQ(PenKey(a, 1), "");
    EXPECT_EQ(PenKey(a, -6), "");

    PalEnt b = a;
    // Pens that differ only in their symbol are equal at depth -2 and distinct at -1.
    b.Symbol = 66;
    EXPECT_EQ(PenKey(a, -2), PenKey(b, -2));
    EXPECT_NE(PenKey(a, -1), PenKey(b, -1));
    b.Symbol = -3;
    EXPECT_EQ(PenKey(b, -1).substr(PenKey(b, -1).size() - 3), "F-3");

    PalEnt bead = a;
    bead.Kind[1] = 1;
    EXPECT_EQ(PenKey(bead, -1), "DMC3102" "47" "F65");  // only the first thread
}

TEST_F(LivePatternTest, ColorNearestNameNamesTheNearestFlossOfAMaker) {
    EXPECT_THROW(ColorNearestName(0x0000FF, "DMC", false), RuntimeError);  // nothing loaded yet
    // A colour of -1 asks for the list to be loaded instead of for a match. It returns the maker
    // code on success and an empty string when the list can't be had, whereas a real colour on an
    // empty table throws.
    EXPECT_EQ(ColorNearestName(-1, "DMC", false), "");                      // no list
    EXPECT_TRUE(ColorNameTable.empty());

    WriteProgramList("DMC", PlxBytes("DMC Stranded", kDmc));
    // The separator stands between number and name in the result, so the expected strings below
    // depend on it.
    ListSep = "\t";
    EXPECT_EQ(ColorNearestName(-1, "DMC", false), "DMC");
    EXPECT_EQ(ColorNameMaker, "DMC Stranded");
    // The table holds a blank entry 0 ahead of the five entries of the list.
    ASSERT_EQ(ColorNameTable.size(), kDmc.size() + 1);
    EXPECT_EQ(ColorNearestName(0x0000FF, "DMC", false), "&H0000FF& DMC 666\tRed");  // tie: the earlier
    EXPECT_EQ(ColorNearestName(0x0101F0, "DMC", false), "&H0000FF& DMC 666\tRed");
    EXPECT_EQ(ColorNearestName(0x000000, "DMC", false), "&H000000& DMC 310\tBlack");

    // A user copy of the list comes first.
    WriteUserList("DMC", PlxBytes("Mine", {{"1", "Only", 0x00FF00}}));
    // With the last argument true the list is read anew, used once and freed. The user's list has
    // only green, so green is the nearest even to red.
    EXPECT_EQ(ColorNearestName(0x0000FF, "DMC", true), "&H00FF00& DMC 1\tOnly");
    EXPECT_EQ(ColorNameTable.size(), 1u);  // freed again
    // Freeing leaves the blank entry 0, so this lookup finds black without number or name instead
    // of throwing as it did before the first load.
    EXPECT_EQ(ColorNearestName(0x0000FF, "DMC", false), "&H000000& DMC \t");

    EXPECT_EQ(ColorNearestName(-1, "ANC", false), "");  // missing: table unchanged
    EXPECT_EQ(ColorNameTable.size(), 1u);
    EXPECT_EQ(ColorNearestName(-2, "", false), "");
    EXPECT_EQ(ColorNameTable.size(), 1u);

    // A damaged list is refused like a missing one and leaves the table as
    // it was.
    WriteProgramList("CUT", PlxBytes("Cut", kDmc).substr(0, 40));
    EXPECT_EQ(ColorNearestName(-1, "CUT", false), "");
    EXPECT_EQ(ColorNameTable.size(), 1u);
}

TEST_F(LivePatternTest, BeadPensBecomeTheNearestFlossOfThePatternsMaker) {
    WriteProgramList("DMC", PlxBytes("DMC", kDmc));
    WriteProgramList("ANC", PlxBytes("Anchor", {{"403", "Black", 0x010101}, {"1", "White", 0xFEFEFE},
                                                {"2", "White too", 0xFEFEFE}}));
    PenCount = 2;
    // Pen 1 is a bead and is passed over; pen 2 is the thread whose maker, ANC, decides which list
    // is searched.
    Pens[1] = ThreadPen("MHB", "00557", 0x6DCBE7);
    Pens[1].Kind[1] = 1;
    Pens[2] = ThreadPen("ANC", "9", 0x333333);

    // A pen whose first thread is not a bead must come back untouched.
    PalEnt thread = ThreadPen("ANC", "1", 0xFFFFFF);
    const PalEnt before = thread;
    PenToNearestFloss(thread, false);
    EXPECT_EQ(thread, before);

    // The bead gets a second thread, a symbol and a display colour of its own, to show which parts
    // the change replaces and which it keeps. The blend goes; symbol, font and Colors[0] stay.
    PalEnt bead = ThreadPen("MHB", "00557", 0xFEFEFE, 0);
    bead.Kind[1] = 1;
    bead.MakerCode[2] = "DMC";
    bead.FlossNo[2] = "307";
    bead.Strands[2] = 2;
    bead.Colors[2] = Color(0x123456);
    bead.Symbol = 70;
    bead.SymbolFont = "F";
    bead.Colors[0] = Color(0x777777);
    PenToNearestFloss(bead, false);
    EXPECT_EQ(bead.Kind[1], 0);
    EXPECT_EQ(bead.MakerCode[1], "ANC");
    EXPECT_EQ(bead.MakerName[1], "Anchor");
    EXPECT_EQ(bead.FlossNo[1], "1");  // tie: the earlier entry
    EXPECT_EQ(bead.FlossName[1], "White");
    EXPECT_EQ(bead.Colors[1], Color(0xFEFEFE));
    // The bead had 0 strands; as a thread it gets 2.
    EXPECT_EQ(bead.Strands[1], 2);
    EXPECT_EQ(bead.Wish, 47);
    EXPECT_TRUE(bead.MakerCode[2].empty());
    EXPECT_EQ(bead.Strands[2], 0);
    EXPECT_EQ(bead.Colors[2], Color(0));
    EXPECT_EQ(bead.Symbol, 70);
    EXPECT_EQ(bead.SymbolFont, "F");
    EXPECT_EQ(bead.Colors[0], Color(0x777777));
    EXPECT_TRUE(NearFlossTable.MakerCode.empty());  // freed after a call without reload

    // All beads: the DMC list of the program folder; with reload the list stays.
    Pens[2].Kind[1] = 1;
    PalEnt red = ThreadPen("MHB", "1", 0x0000F0, 0);
    red.Kind[1] = 1;
    PenToNearestFloss(red, true);
    EXPECT_EQ(red.MakerCode[1], "DMC");
    EXPECT_EQ(red.FlossNo[1], "666");
    EXPECT_EQ(NearFlossTable.MakerCode, "DMC");
    EXPECT_EQ(NearFlossTable.Count, 5);

    // The loaded list is used, then freed, even if the pattern changed.
    Pens[2].Kind[1] = 0;
    // The pattern has an ANC thread again, and Anchor's 403 would be closer to this colour.
    // Getting DMC 310 proves that the list kept by the previous call was used.
    PalEnt black = ThreadPen("MHB", "2", 0x020202, 0);
    black.Kind[1] = 1;
    PenToNearestFloss(black, false);
    EXPECT_EQ(black.MakerCode[1], "DMC");
    EXPECT_EQ(black.FlossNo[1], "310");
    EXPECT_TRUE(NearFlossTable.MakerCode.empty());
}

TEST_F(LivePatternTest, NearestFlossWithoutAnyListFailsCleanly) {
    PalEnt bead = ThreadPen("MHB", "1", 0, 0);
    bead.Kind[1] = 1;
    const PalEnt before = bead;
    // The failure must come before the pen is altered, so the caller still holds the bead it
    // passed in.
    EXPECT_THROW(PenToNearestFloss(bead, false), RuntimeError);
    EXPECT_EQ(bead, before);

    WriteProgramList("DMC", PlxBytes("DMC", {}));
    PenToNearestFloss(bead, false);  // an empty list: entry 0
    EXPECT_EQ(bead.Kind[1], 0);
    EXPECT_TRUE(bead.FlossNo[1].empty());
    EXPECT_EQ(bead.Colors[1], Color(0));
}

TEST_F(LivePatternTest, FabricPensAreCompletedFromTheFabricList) {
    WriteFabricList("ZWE", PlxBytes("Zweigart", {{"3270", "Aida", 0xF0F0F0}, {"101", "Antique", 0xD0E0F0}}));
    WriteFabricList("CUS", PlxBytes("Stored name", {{"1", "Custom one", 0x010203}}));

    PalEnt p = ThreadPen("ZWE", "101", 0);
    PaletteListPenRead("ZWE", p);
    EXPECT_EQ(p.FlossName[1], "Antique");
    EXPECT_EQ(p.Colors[1], Color(0xD0E0F0));
    EXPECT_EQ(p.MakerName[1], "Zweigart");

    // The CUS list takes its maker name from the language texts, not from the name stored in its
    // file.
    PalEnt c = ThreadPen("CUS", "1", 0);
    PaletteListPenRead("CUS", c);
    EXPECT_EQ(c.MakerName[1], LangText(0x2012));
    EXPECT_NE(c.MakerName[1], "Stored name");
    EXPECT_EQ(c.FlossName[1], "Custom one");

    // Two ways to miss: ZWE has a list but no 999, and NOPE has no list at all. Neither may change
    // the pen.
    for (const std::string& code : {std::string("ZWE"), std::string("NOPE")}) {
        PalEnt q = ThreadPen(code, "999", 0x111111);
        const PalEnt before = q;
        PaletteListPenRead(code, q);
        EXPECT_EQ(q, before);
    }
}

TEST_F(LivePatternTest, MakerSymbols) {
    SetSymbolTable({{"10", "A"}, {"20", "xy"}, {"30", ""}, {"40", "\xE9" "b"}});
    // Two characters are packed with the first in the high byte; a single character is doubled, so
    // "A" gives 16705.
    EXPECT_EQ(FlossSymbolGet("10"), 65 * 256 + 65);
    EXPECT_EQ(FlossSymbolGet("20"), 'x' * 256 + 'y');
    EXPECT_EQ(FlossSymbolGet("30"), 0);
    EXPECT_EQ(FlossSymbolGet("99"), 0);
    // 0xE962 is 59746, beyond a signed 16-bit value, so it is held as -5790 and the cast compares
    // the bits.
    EXPECT_EQ(static_cast<uint16_t>(FlossSymbolGet("40")), 0xE9 * 256 + 'b');  // kept as its bits

    std::vector<PalEnt> pens(4);
    pens[1] = ThreadPen("ROS", "20", 0);
    // The maker code is compared with its case, so "ros" is left alone.
    pens[2] = ThreadPen("ros", "20", 0);
    pens[2].Symbol = 5;
    // An unknown number still gets the font, and its old symbol is cleared to 0.
    pens[3] = ThreadPen("ROS", "77", 0);
    pens[3].Symbol = 9;
    pens[0] = ThreadPen("ROS", "10", 0);
    PensRosSymbolsSet(pens, 3);
    EXPECT_EQ(pens[1].Symbol, 'x' * 256 + 'y');
    EXPECT_EQ(pens[1].SymbolFont, "Arial");
    EXPECT_EQ(pens[2].Symbol, 5);
    EXPECT_TRUE(pens[2].SymbolFont.empty());
    EXPECT_EQ(pens[3].Symbol, 0);
    EXPECT_EQ(pens[3].SymbolFont, "Arial");
    EXPECT_EQ(pens[0].Symbol, 0);  // the fabric is not treated
    // Four pens including the fabric means the highest valid index is 3.
    EXPECT_THROW(PensRosSymbolsSet(pens, 4), RuntimeError);

    SetSymbolTable({});
    EXPECT_EQ(FlossSymbolGet("10"), 0);
}

TEST_F(LivePatternTest, EmbroideryBackgroundAndRedrawSpeeds) {
    // These settings are global, so they are put back at the end for the tests that follow.
    const int16_t savedB = CfgDspEmbBB, savedH = CfgDspEmbBH;
    CfgDspEmbBB = -70;
    CfgDspEmbBH = 6;
    // 1000 in either argument stands for the configured value, here -70 and 6.
    EXPECT_EQ(EmbBackColor(1000, 1000), Color(0x1D1D3A));
    // A second argument of -1 gives white whatever the first one is.
    EXPECT_EQ(EmbBackColor(30, -1), Color(0xFFFFFF));
    EXPECT_EQ(EmbBackColor(-70, -1), Color(0xFFFFFF));
    // The first argument works in steps of ten rounded downwards: -5 and -10 share a step, and 0
    // and 9 share the next. Rounding towards zero would put -5 in with 0.
    EXPECT_EQ(EmbBackColor(-5, 0), Color(0xADADAD));
    EXPECT_EQ(EmbBackColor(-10, 0), Color(0xADADAD));
    EXPECT_EQ(EmbBackColor(0, 0), Color(0xC1C1C1));
    EXPECT_EQ(EmbBackColor(9, 0), Color(0xC1C1C1));
    EXPECT_EQ(EmbBackColor(39, 3), Color(0xDAF8FF));
    EXPECT_EQ(EmbBackColor(20, 1000), Color(0x7474E7));
    CfgDspEmbBB = 10;
    EXPECT_EQ(EmbBackColor(1000, 2), Color(0xFFB2B2));
    // Valid values run from -70 to 39 and from -1 to 6; each call here is one past an end.
    EXPECT_THROW(EmbBackColor(-71, 0), RuntimeError);
    EXPECT_THROW(EmbBackColor(40, 0), RuntimeError);
    EXPECT_THROW(EmbBackColor(0, 7), RuntimeError);
    EXPECT_THROW(EmbBackColor(0, -2), RuntimeError);
    CfgDspEmbBB = savedB;
    CfgDspEmbBH = savedH;

    const int16_t first[5] = {100, 20, 10, 2, 1}, second[5] = {1, 1, 1, 5, 10};
    for (int16_t level = 0; level <= 4; ++level) {
        EXPECT_EQ(SlowDrawParam(level, 0), first[level]);
        EXPECT_EQ(SlowDrawParam(level, 1), second[level]);
    }
    EXPECT_EQ(SlowDrawParam(5, 0), 0);
    EXPECT_EQ(SlowDrawParam(0, 2), 0);
}

TEST_F(LivePatternTest, FreeSymbolCodes) {
    PenCount = 4;
    for (int i = 1; i <= 4; ++i) Pens[static_cast<size_t>(i)].SymbolFont = CfgSymbFont;
    Pens[1].Symbol = 33;
    Pens[2].Symbol = 34;
    Pens[3].Symbol = 36;
    Pens[4].Symbol = 35;
    Pens[4].SymbolFont = "Other";  // does not block its code
    Pens[0].Symbol = 37;           // the fabric is not looked at
    Pens[0].SymbolFont = CfgSymbFont;
    // Codes 33, 34 and 36 are taken in the configured font, so the search ends at 35. Calls with 0
    // go on from there and step over 36.
    EXPECT_EQ(SymbolUnused(-1), 35);
    EXPECT_EQ(SymbolUnused(0), 37);
    EXPECT_EQ(SymbolUnused(0), 38);
    // -2 hands out no code but starts the search over, which is why the next call returns 35
    // again.
    EXPECT_EQ(SymbolUnused(-2), 0);
    EXPECT_EQ(SymbolUnused(0), 35);  // rebuilt

    // Every code taken: the cursor runs round.
    Pens[1].Symbol = 500;  // outside the table: takes nothing
    // The restart has to come before the marking, since the marks are set on the table it leaves
    // behind.
    SymbolUnused(-2);
    for (int16_t c = 33; c <= 255; ++c) SymbolsUsed[static_cast<size_t>(c)] = -1;
    std::vector<int16_t> got;
    // Codes 33 to 255 are 223 in number, so calls 224 and 225 are the start of a second round.
    for (int i = 0; i < 225; ++i) got.push_back(SymbolUnused(0));
    EXPECT_EQ(got.front(), 33);
    EXPECT_EQ(got[1], 34);
    EXPECT_EQ(got[222], 255);
    EXPECT_EQ(got[223], 33);
    EXPECT_EQ(got[224], 34);
}

TEST_F(LivePatternTest, PenServices) {
    PalEnt a = ThreadPen("DMC", "310", 0x000000);
    a.MakerCode[2] = "ANC";
    a.FlossNo[2] = "1";
    a.Strands[2] = 1;
    PalEnt b = a;
    // Colour, colour name and symbol do not count when pens are compared; strands and makers do,
    // down to the fourth position and with their case.
    b.Colors[1] = Color(0x123456);
    b.FlossName[1] = "Other name";
    b.Symbol = 99;
    EXPECT_TRUE(PenSame(a, b));
    b.Strands[2] = 2;
    EXPECT_FALSE(PenSame(a, b));
    b = a;
    b.MakerCode[4] = "X";
    EXPECT_FALSE(PenSame(a, b));
    b = a;
    b.MakerCode[1] = "dmc";
    EXPECT_FALSE(PenSame(a, b));

    // Numbers are shown only when the style is 3 and the by-colour setting is on; each is switched
    // off in turn.
    const int16_t savedStyl = CfgDispStyl, savedCol = CfgDspByCol;
    CfgDispStyl = 3;
    CfgDspByCol = 0;
    EXPECT_FALSE(PenNumbersShown());
    CfgDspByCol = -1;
    EXPECT_TRUE(PenNumbersShown());
    CfgDispStyl = 2;
    EXPECT_FALSE(PenNumbersShown());
    CfgDispStyl = savedStyl;
    CfgDspByCol = savedCol;

    // Index n means 2.5 + n / 2 inches, at 2.54 cm to the inch rounded to one decimal: index 4 is
    // 4.5 inches, 11.43 cm, shown as 11.4. Indexes outside 0 to 5 give an empty text.
    EXPECT_EQ(SizeCmText(0), "2.5\" (6.4 cm)");
    EXPECT_EQ(SizeCmText(1), "3\" (7.6 cm)");
    EXPECT_EQ(SizeCmText(2), "3.5\" (8.9 cm)");
    EXPECT_EQ(SizeCmText(3), "4\" (10.2 cm)");
    EXPECT_EQ(SizeCmText(4), "4.5\" (11.4 cm)");
    EXPECT_EQ(SizeCmText(5), "5\" (12.7 cm)");
    EXPECT_EQ(SizeCmText(6), "");
    EXPECT_EQ(SizeCmText(-1), "");
}
