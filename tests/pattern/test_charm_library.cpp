// The charm list read from a charm library file.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "pattern/b_CharmLibrary.h"
#include "platform/Errors.h"

using namespace tme;

namespace {

TEST(CharmLibrary, EntriesTakeTheirLinesBodiesAndLibraryTexts) {
    tmtest::TempDir dir;
    const std::string path = dir.file("set.kxclb");
    tmtest::WriteFile(path,
                      "; a library\r\nBY,Ann ; the author\r\nWS,http://charms.example\r\n"
                      "NA,  Star ; a comment\r\nRF,S1\r\nDS,1\r\nCO,000000\r\n"
                      "NA,Moon\r\nSH,2\r\nCO,FFFFFF\r\nDF,2\r\nDq,9\r\nds,1\r\nDN,3\r\nAS,set one\r\n"
                      "$SHAPE$\r\n\r\nbody one\r\n$SHAPE$WS,own\r\nbody two\r\n\r\n");
    ShapeTextParse(path);
    ASSERT_EQ(CharmLibCount, 2);
    EXPECT_EQ(CharmLibSite, "charms.example");
    const CharmLibEntry& star = CharmLib[1];
    EXPECT_EQ(star.EntryName, "Star");
    EXPECT_EQ(star.EntryRef, "S1");
    EXPECT_EQ(star.EntryDesc, "DS,1\r\nCO,000000\r\nWS,charms.example\r\nbody one\r\n");
    EXPECT_EQ(star.EntryBy, "Ann");
    EXPECT_EQ(star.EntryAs, "set one");
    // A CO line first is replaced by the next D line; lower-case keys and
    // unknown D letters are ignored; the body that has its own WS keeps it.
    const CharmLibEntry& moon = CharmLib[2];
    EXPECT_EQ(moon.EntryDesc, "DF,2\r\nDN,3\r\n");
    EXPECT_EQ(moon.EntryAs, "set one");
}

// Blanks standing before the first line break after the marker and after
// the last one at the end go with the line breaks.
TEST(CharmLibrary, BlanksAroundTheBodiesGoWithTheLineBreaks) {
    tmtest::TempDir dir;
    const std::string path = dir.file("blanks.kxclb");
    tmtest::WriteFile(path, "NA,A\r\nDS,1\r\nCO,0\r\n$SHAPE$  \r\n\r\nbody one  \r\n  ");
    ShapeTextParse(path);
    ASSERT_EQ(CharmLibCount, 1);
    EXPECT_EQ(CharmLib[1].EntryDesc, "DS,1\r\nCO,0\r\nbody one");
}

TEST(CharmLibrary, MissingFilesNoMarkerAndBadBodyNumbers) {
    tmtest::TempDir dir;
    ShapeTextParse(dir.file("none.kxclb"));
    EXPECT_EQ(CharmLibCount, 0);
    EXPECT_EQ(CharmLib.size(), 1u);
    tmtest::WriteFile(dir.file("plain.kxclb"), "NA,A\r\nCO,0\r\n");
    ShapeTextParse(dir.file("plain.kxclb"));
    EXPECT_EQ(CharmLibCount, 0);
    // A body number beyond the bodies fails at its CO line; what came
    // before stays.
    tmtest::WriteFile(dir.file("bad.kxclb"), "NA,A\r\nCO,0\r\nNA,B\r\nSH,5\r\nDS,1\r\nCO,0\r\n$SHAPE$\r\nx");
    EXPECT_EQ(tmtest::ErrorOf([&] { ShapeTextParse(dir.file("bad.kxclb")); }), ErrSubscript);
    ASSERT_EQ(CharmLibCount, 2);
    EXPECT_EQ(CharmLib[1].EntryDesc, "CO,0\r\nx");
    EXPECT_EQ(CharmLib[2].EntryDesc, "DS,1\r\n");
}

} // namespace
