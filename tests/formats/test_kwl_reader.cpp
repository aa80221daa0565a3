// KWLIB chart files (.sth): fixtures from tests/tools/kwl_encode.py.
#include "formats/ForeignTestSupport.h"
#include "formats/b_KwlReader.h"
#include "pattern/LivePatternSupport.h"

namespace tmtest {
namespace {

using namespace tme;

// Checks IKSoftRead on files from kwl_encode.py, in which named blocks hold a picture, a colour
// table and the title data. Two by two pixels become the quarters of one cell, and the colour
// table turns pixel colours into numbered pens. KwlJson composes the fixtures and ExpectTulips
// holds the result they share, so the tests vary block order, header values and palettes around
// one design. A further test calls the functions that make pixel pens directly.
class KwlReaderTest : public ForeignTest {};

// 5 x 4 pixels (the fifth column is dropped): white, an odd grey and
// 0x102030 are not in the colour table; red, green, blue and yellow are.
const char* kKwlPixels = R"({"name": "IMG", "pixels": [
  [16777215, 16777215, 16711680, 16711680, 7829367],
  [16777215, 16777215, 16711680, 16711680, 7829367],
  [16711680, 65280, 255, 1056816, 7829367],
  [16776960, 16711680, 255, 1056816, 7829367]]})";
// Colours here have red in the lowest byte, while the picture's pixels are written with red
// highest: pixel 16711680 is the red of entry 255. The spaces around 321 must be trimmed, and 999
// occurs in no pixel, so it may not leave a pen.
const char* kKwlTable = R"({"name": "CTBL", "entries": [[255, " 321 "], [65280, "699"], [16711680, "820"],
  [65535, "444"], [999, "unused"]]})";

// Puts the blocks in either order, since a reader may meet the table before the picture or after
// it. With the table first, a block of an unknown name is added too, which must be skipped by its
// size.
std::string KwlJson(bool tableFirst, int mark = 0x01000000, int fabric = 2) {
    const std::string inf = R"({"name": "INF", "fabric": )" + std::to_string(fabric) +
                            R"(, "author": "Ann", "title": "Tulips"})";
    const std::string blocks = tableFirst ? std::string(kKwlTable) + ", " + R"({"name": "other", "size": 9}, )" +
                                                inf + ", " + kKwlPixels
                                          : inf + ", " + kKwlPixels + ", " + kKwlTable;
    return R"({"mark": )" + std::to_string(mark) + R"(, "blocks": [)" + blocks + "]}";
}

void ExpectTulips() {
    EXPECT_EQ(PatWidth, 2);
    EXPECT_EQ(PatHeight, 2);
    EXPECT_EQ(PatAuthor, "Ann");
    EXPECT_EQ(PatTitle, "Tulips");
    EXPECT_FLOAT_EQ(PatFormatVersion, 1.0f);
    ASSERT_EQ(PenCount, 4);
    EXPECT_EQ(Pens[1].FlossNo[1], "321");
    EXPECT_EQ(Pens[1].Colors[1].ToLong(), 255);
    EXPECT_EQ(Pens[2].FlossNo[1], "699");
    EXPECT_EQ(Pens[3].FlossNo[1], "820");
    EXPECT_EQ(Pens[4].FlossNo[1], "444");
    EXPECT_EQ(Pens[4].Colors[1].ToLong(), 0x00FFFF);
    EXPECT_EQ(Pens[4].Symbol, 68);   // the fields pen 4 got when it was made
    EXPECT_EQ(Pens[1].MakerCode[1], "CUS");
    // Pixel 0x102030 with red and blue exchanged. The grey of the dropped fifth column is also
    // unnamed and ends each pixel row, yet it must not get here.
    EXPECT_EQ(Pens[0].Colors[1].ToLong(), 0x302010);   // the last unnamed colour
    EXPECT_TRUE(CellRecordIsEmpty(tmtest::ForeignTest::CellAtPublic(1, 1)));
    EXPECT_EQ(tmtest::ForeignTest::CellAtPublic(2, 1), (CellRecord{1, 1, 1, 1, 0}));
    // Quarters run top left, top right, bottom left, bottom right: red and green above yellow and
    // red.
    EXPECT_EQ(tmtest::ForeignTest::CellAtPublic(1, 2), (CellRecord{1, 2, 4, 1, 0}));
    // The right half has the unnamed colour and stays empty, while the blue left half keeps its
    // quarters.
    EXPECT_EQ(tmtest::ForeignTest::CellAtPublic(2, 2), (CellRecord{3, 0, 3, 0, 0}));
}

TEST_F(KwlReaderTest, PictureCellsAndNamedPens) {
    for (bool tableFirst : {false, true}) {
        SCOPED_TRACE(tableFirst);
        ASSERT_EQ(ReadInto(Make("kwl_encode.py", "t.sth", KwlJson(tableFirst)), IKSoftRead), kReaderTrue)
            << EmbReadMessage;
        EXPECT_EQ(PatFabricX, 3);   // 2 clamped to 3..40
        ExpectTulips();
    }
    // A different mark must give the same design; the fabric count 50 is brought down to the upper
    // limit, 40.
    ASSERT_EQ(ReadInto(Make("kwl_encode.py", "long.sth", KwlJson(false, 7, 50)), IKSoftRead), kReaderTrue)
        << EmbReadMessage;
    EXPECT_EQ(PatFabricY, 40);
    ExpectTulips();
}

TEST_F(KwlReaderTest, PensTakeTheMakerWhoseListHoldsThemAll) {
    const std::vector<PlxEntry> dmc = {{"321", "Red", 0x0000F0}, {"444", "Lemon", 0x00F0F0},
                                       {"699", "Green", 0x00F000}, {"820", "Blue", 0xF00000}};
    // The list gives slightly different colours on purpose: 0x0000F0 in pen 1 proves that the
    // maker's colour replaced the file's 255.
    WriteFile(FolderPalettes + "/DMC.plx", PlxBytes("DMC", dmc));
    ASSERT_EQ(ReadInto(Make("kwl_encode.py", "d.sth", KwlJson(false)), IKSoftRead), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(Pens[1].MakerCode[1], "DMC");
    EXPECT_EQ(Pens[1].FlossName[1], "Red");
    EXPECT_EQ(Pens[1].Colors[1].ToLong(), 0x0000F0);
    EXPECT_EQ(Pens[4].FlossName[1], "Lemon");
    EXPECT_EQ(Pens[1].MakerByte[1], 10);   // the maker record of the test table
    EXPECT_EQ(Pens[1].MakerName[1], "DMC");

    // Without 444 the DMC list no longer holds all four numbers, so it is passed over as a whole
    // and DAN, which has them all, is taken.
    WriteFile(FolderPalettes + "/DMC.plx", PlxBytes("DMC", {dmc[0], dmc[2], dmc[3]}));
    WriteFile(FolderPalettes + "/DAN.plx", PlxBytes("DAN", dmc));
    ASSERT_EQ(ReadInto(Make("kwl_encode.py", "e.sth", KwlJson(false)), IKSoftRead), kReaderTrue);
    EXPECT_EQ(Pens[1].MakerCode[1], "DAN");
    EXPECT_EQ(Pens[3].FlossName[1], "Blue");
}

TEST_F(KwlReaderTest, PixelPensAreMadeOncePerColour) {
    PatternReset(false);
    // Entry 0 is a filler, as pens count from 1; the list must start fresh together with the pens.
    KwlColorQuads.assign(1, Color());
    for (int i = 0; i < 192; ++i) KwlPixelPenAdd(Color(static_cast<uint32_t>(i * 7)));
    // Colour 7 was already made for i = 1, so the count has to stay at 192.
    KwlPixelPenAdd(Color(7));
    EXPECT_EQ(PenCount, 192);
    // 14 is the colour of i = 2 and so pen 3; 5 is no multiple of 7 and gives 0, no pen.
    EXPECT_EQ(KwlPixelPen(Color(14)), 3);
    EXPECT_EQ(KwlPixelPen(Color(5)), 0);
    EXPECT_EQ(Pens[190].Symbol, 254);
    EXPECT_EQ(Pens[191].Symbol, 255);
    // Symbols are 64 plus the pen number up to 255; pen 192 would be 256 and is held at 255.
    EXPECT_EQ(Pens[192].Symbol, 255);
    EXPECT_EQ(Pens[2].FlossNo[1], "2");
    EXPECT_EQ(Pens[2].Strands[1], 2);
    EXPECT_EQ(Pens[2].Wish, 47);
}

// A picture without a colour table, no picture, a picture too small for a
// cell or too large for the grid, and bytes that are no picture: refused,
// nothing changed.
TEST_F(KwlReaderTest, UnusableFilesAreRefusedAndChangeNothing) {
    // 8002 pixels make 4001 cells, one more than the grid takes. The row is used twice below, so
    // the height is a full cell and the width alone is at fault.
    std::string wide = "[";
    for (int i = 0; i < 8002; ++i) wide += i ? ", 0" : "0";
    wide += "]";
    // "tiny" is one pixel high, half a cell. "notpng" has the eight signature bytes of a PNG and
    // then just two zeros, so it passes a look at the signature and has to fail in decoding.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"notable", std::string(R"({"blocks": [)") + kKwlPixels + "]}"},
        {"nopicture", std::string(R"({"blocks": [)") + kKwlTable + "]}"},
        {"tiny", std::string(R"({"blocks": [{"name": "IMG", "pixels": [[0, 0]]}, )") + kKwlTable + "]}"},
        {"wide", R"({"blocks": [{"name": "IMG", "pixels": [)" + wide + ", " + wide + "]}, " + kKwlTable + "]}"},
        {"notpng", std::string(R"({"blocks": [{"name": "IMG", "raw": "89504e470d0a1a0a0000"}, )") + kKwlTable + "]}"},
    };
    for (const auto& [name, json] : cases) {
        const std::string path = Make("kwl_encode.py", name + ".sth", json);
        // The kept pattern is set anew for each case, so one that changed it cannot spoil the
        // next.
        KeptPatternSet();
        ImportFileName = path;
        EXPECT_EQ(IKSoftRead(), kReaderFalse) << name;
        EXPECT_FALSE(EmbReadMessage.empty()) << name;
        ExpectKeptPattern(name);
    }
}

TEST_F(KwlReaderTest, CutAndCorruptedCopiesAreRefusedWithoutChange) {
    ExpectDamageRefused(*this, ReadFile(Make("kwl_encode.py", "g.sth", KwlJson(false))), IKSoftRead, ".sth");
}

} // namespace
} // namespace tmtest
