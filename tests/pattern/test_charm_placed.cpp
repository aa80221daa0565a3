// Placed charms: the grouped placement list and key texts, the values read
// of a charm and of the charm being edited, and every setting a charm edit
// changes (and what it leaves alone).
#include <gtest/gtest.h>

#include "ObjectTestSupport.h"
#include "core/UI_Input.h"
#include "core/b_Dialogs.h"
#include "platform/Errors.h"

using namespace tme;
using namespace tmtest;

namespace {

// A charm with a text element, a picture element and two number elements.
void FillCharm(c_Object& c) {
    c.CharmElements = {CharmElement{},
                       CharmElement{1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0},
                       CharmElement{11, 0, 0, 1, 1, 2, 1, 0, 0, 0, 0},
                       CharmElement{13, 0, 0, 1, 1, 0, 0x28, 0x80, 0, 3 * 8 + 2, 0x06},
                       CharmElement{50, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0},
                       CharmElement{50, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0}};
    c.CharmElementCount = 5;
    c.CharmMask = 7;
    c.CharmStyle = 5;
    c.CharmFlags = 5;
    c.CharmFile = "/pictures/rose.png";
    c.CharmGradient = {11, 22, 33, 44};
}

class CharmPlacedTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        Attach(doc_, 1, 1);
        FillCharm(heart_);
        Attach(heart_, 1, 2, false);
        Attach(star_, 1, 3, false);
        Attach(heart2_, 1, 4, false);
        Attach(heart3_, 1, 5, false);
        for (int16_t s : {2, 4, 5}) {
            tables_.Slot(s).Name = "Heart";
            tables_.Slot(s).Texts = {"Shop", "AS", "BY"};
        }
        tables_.Slot(3).Name = "Star";
        tables_.Slot(3).Texts = {"Lib", "", ""};
        doc_.CharmPlacements = {CharmPlace{}, CharmPlace{2, 1, 1, 2, 2, 0}, CharmPlace{3, 4, 4, 2, 2, 0},
                                CharmPlace{4, 6, 1, 2, 2, 0}, CharmPlace{5, 8, 1, 2, 2, 0}};
        doc_.CharmPlaceCount = 4;
    }
    c_Object doc_, heart_, star_, heart2_, heart3_;
};

TEST_F(CharmPlacedTest, GroupedPlacementsAndKeyTexts) {
    EXPECT_EQ(doc_.ClassGetCharmValues(-3, 0, false).Number, 4);
    EXPECT_EQ(doc_.ClassGetCharmValues(-2, 2, false).Number, 3);
    EXPECT_EQ(doc_.ClassGetCharmValues(-4, 0, false).Number, 2);
    EXPECT_EQ(doc_.ClassGetCharmValues(-5, 1, false).Number, 2);
    EXPECT_EQ(doc_.ClassGetCharmValues(-5, 2, false).Number, 3);
    EXPECT_EQ(doc_.CharmList[1][1], 3);
    EXPECT_EQ(doc_.CharmList[2][1], 1);
    EXPECT_EQ(doc_.ClassGetCharmValues(-6, 1, false).Text, "BY - AS\r\nShop - Heart\r\n3x");
    // Texts 3 and 4 empty: no first line.
    EXPECT_EQ(doc_.ClassGetCharmValues(-6, 2, false).Text, "Lib - Star\r\n1x");
    // Only the placements whose record has a text 4.
    EXPECT_EQ(doc_.ClassGetCharmValues(-4, 0, true).Number, 1);
    EXPECT_EQ(doc_.CharmList[1][1], 3);
    // A text 3 alone, and no text 2.
    tables_.Slot(3).Texts = {"", "AS", ""};
    doc_.ClassGetCharmValues(-4, 0, false);
    EXPECT_EQ(doc_.ClassGetCharmValues(-6, 2, false).Text, "AS\r\nStar\r\n1x");
    // Indexes outside the counts.
    EXPECT_EQ(ErrorOf([&] { doc_.ClassGetCharmValues(-5, 3, false); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { doc_.ClassGetCharmValues(-6, 0, false); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { doc_.ClassGetCharmValues(-2, 5, false); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { heart_.ClassGetCharmValues(11, 4, false); }), ErrSubscript);
    EXPECT_FALSE(doc_.ClassGetCharmValues(18, 0, false).HasValue);
    EXPECT_FALSE(doc_.ClassGetCharmValues(-7, 0, false).HasValue);
}

TEST_F(CharmPlacedTest, ValuesOfTheCharmAndOfTheEditedCharm) {
    std::string text;
    heart_.CharmText = "abc";
    heart_.CharmName = "Heart";
    heart_.ClassGetCharmText(1, text);
    EXPECT_EQ(text, "abc");
    heart_.ClassGetCharmText(2, text);
    EXPECT_EQ(text, "Heart");
    heart_.ClassGetCharmText(3, text);
    EXPECT_EQ(text, "");
    // Nothing edited: the codes that ask the edited charm have no value.
    EXPECT_FALSE(doc_.ClassGetCharmValues(2, 0, true).HasValue);
    doc_.EditObject = 2;
    doc_.SelObject = 3;
    EXPECT_EQ(doc_.ClassGetCharmValues(0, 0, true).Number, 2);
    EXPECT_EQ(doc_.ClassGetCharmValues(-1, 0, true).Number, 3);
    EXPECT_EQ(doc_.ClassGetCharmValues(2, 0, true).Text, "007");
    EXPECT_EQ(doc_.ClassGetCharmValues(17, 0, true).Text, "05");
    EXPECT_EQ(doc_.ClassGetCharmValues(4, 0, true).Number, -1);   // +ZP
    EXPECT_EQ(doc_.ClassGetCharmValues(6, 0, true).Number, 0);    // +MS
    EXPECT_EQ(doc_.ClassGetCharmValues(10, 0, true).Number, -1);  // +TX
    EXPECT_EQ(doc_.ClassGetCharmValues(8, 0, true).Text, "/pictures/rose.png");
    EXPECT_EQ(doc_.ClassGetCharmValues(12, 2, true).Number, 33);
    EXPECT_EQ(doc_.ClassGetCharmValues(13, 0, true).Number, 3);   // DG kind
    EXPECT_EQ(doc_.ClassGetCharmValues(14, 0, true).Number, 2);
    EXPECT_EQ(doc_.ClassGetCharmValues(15, 0, true).Number, 4);
    EXPECT_EQ(heart_.ClassGetCharmValues(1, 0, true).Number, 7);
    EXPECT_EQ(heart_.ClassGetCharmValues(16, 0, true).Number, 5);
}

TEST_F(CharmPlacedTest, EditsOfTheTextAndPictureElements) {
    c_Object& c = heart_;
    c.ClassEditCharm(6, "", 5, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmElements[3].Style, 0x28 | 0x40);
    EXPECT_EQ(c.CharmElements[3].PicBits2, 0x16);
    EXPECT_EQ(c.ClassGetCharmFlags(3), 5);
    c.ClassEditCharm(5, "", 6 * 8, 12, 0, 0, 0);
    EXPECT_EQ(c.CharmElements[3].Style, 0x30 | 0x40);
    EXPECT_EQ(c.CharmMask, 12);
    c.ClassEditCharm(8, "", 0x50, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmElements[3].Flags, 0x50);
    c.ClassEditCharm(13, "", 5, 0, 0, 0, 0);
    c.ClassEditCharm(18, "", 7 * 8, 0, 0, 0, 0);
    c.ClassEditCharm(19, "", 64, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmElements[3].PicBits, 5 + 56 + 64);
    c.ClassEditCharm(20, "", 3, 0, 0, 0, 0);
    c.ClassEditCharm(21, "", 8, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmElements[3].PicBits2, 0x10 | 3 | 8);
    c.ClassEditCharm(15, "", 0, 0, 0, 0, 0x123456);
    EXPECT_EQ(c.CharmGradient[1], 0x123456);
    c.ClassEditCharm(22, "", 9, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmStyle, 9);
    c.ClassEditCharm(12, "/x.png", 0, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmFile, "/x.png");
    // The text element: text with the value 2 in its style, and with a value
    // the number elements' flags too.
    c.ClassEditCharm(0, "New", 1, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmText, "New");
    EXPECT_EQ(c.CharmElements[2].Style, 3);
    EXPECT_EQ(c.CharmElements[2].Flags, 2);
    EXPECT_EQ(c.CharmElements[4].Flags, 2);
    EXPECT_EQ(c.CharmElements[5].Flags, 3);
    EXPECT_EQ(c.CharmElements[1].Flags, 0);
    c.ClassEditCharm(2, "", 0, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmElements[2].Style, 1);
    c.ClassEditCharm(4, "", 9, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmElements[2].Style, 9);
    c.ClassEditCharm(3, "Plain", 0, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmText, "Plain");
    // Without a text or a picture element no element changes.
    star_.CharmElements = {CharmElement{}, CharmElement{1, 0, 0, 1, 1, 1, 6, 0, 0, 1, 1}};
    star_.CharmElementCount = 1;
    const auto elements = star_.CharmElements;
    star_.ClassEditCharm(0, "T", 1, 0, 0, 0, 0);
    for (int16_t code : {2, 4, 5, 6, 8, 13, 18, 19, 20, 21}) star_.ClassEditCharm(code, "", 0xFF, 3, 0, 0, 0);
    EXPECT_EQ(star_.CharmElements, elements);
    EXPECT_EQ(star_.CharmText, "T");
}

TEST_F(CharmPlacedTest, PictureZoomAndPan) {
    c_Object& c = heart_;
    c.PicZoom = {0.5f, 0.0f, 0.0f};
    c.ClassEditCharm(10, "", 0, 0, 1.0f, 0.0f, 0);
    EXPECT_EQ(c.PicZoom, (std::array<float, 3>{0.5f, 0.5f, 0.0f}));
    c.ClassEditCharm(10, "", 0, 0, 2.0f, -1.0f, 0);   // held to the free range
    EXPECT_EQ(c.PicZoom, (std::array<float, 3>{0.5f, 0.5f, 0.0f}));
    // Zooming keeps the centre of the part shown where it can.
    c.PicZoom = {1.0f, 0.0f, 0.0f};
    c.ClassEditCharm(11, "", 0, 10, 0, 0, 0);   // level 11: half of the picture
    EXPECT_EQ(c.PicZoom, (std::array<float, 3>{0.5f, 0.25f, 0.25f}));
    c.ClassEditCharm(9, "", 0, 1, 0, 0, 0);     // one level closer
    EXPECT_FLOAT_EQ(c.PicZoom[0], static_cast<float>(1.0 / 2.2));
    EXPECT_FLOAT_EQ(c.PicZoom[1] + c.PicZoom[0] / 2, 0.5f);
    c.ClassEditCharm(9, "", 0, 0, 0, 0, 0);     // and back
    EXPECT_FLOAT_EQ(c.PicZoom[0], 0.5f);
    EXPECT_FLOAT_EQ(c.PicZoom[1], 0.25f);
    const auto kept = c.PicZoom;
    c.ClassEditCharm(11, "", 0, 20, 0, 0, 0);   // no such level
    c.ClassEditCharm(11, "", 0, -1, 0, 0, 0);
    EXPECT_EQ(c.PicZoom, kept);
}

TEST_F(CharmPlacedTest, OutlineFromAPointListAndTheTextPrompt) {
    c_Object& c = heart_;
    c.CharmOutline = {OutlinePoint{1, 1}, OutlinePoint{2, 2}};
    // A point list that cannot be read: refused, nothing changed.
    EXPECT_NE(ErrorOf([&] { c.ClassEditCharm(7, work_.file("none.osh"), 0, 0, 0, 0, 0); }), 0);
    EXPECT_EQ(c.CharmOutline.size(), 2u);
    const std::string file = work_.file("a.osh");
    WriteFile(file, "Shape\r\n3\r\n5,6\r\n7.5,8\r\n9,10.5\r\n");
    c.ClassEditCharm(7, file, 0, 0, 0, 0, 0);
    // The points as the file gives them, fractions kept.
    EXPECT_EQ(c.CharmOutline,
              (std::vector<OutlinePoint>{OutlinePoint{5, 6}, OutlinePoint{7.5f, 8}, OutlinePoint{9, 10.5f}}));
    c.ClassEditCharm(7, "", 0, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmOutline, (std::vector<OutlinePoint>{OutlinePoint{}}));

    // The text prompt: the several-line charm text mode with the markup
    // option for an ET element; an empty reply changes nothing.
    int16_t mode = 0;
    int32_t flags = 0;
    std::string reply = " Shown ";
    InputTextShow = [&] {
        mode = DialogKind;
        flags = DialogValues[0];
        DialogTexts[0] = reply;
        DialogKind = -1;
    };
    c.CharmText = "Old";
    c.ClassEditCharm(1, "", 0, 0, 0, 0, 0);
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(flags, InputTextFlags(7, true));
    EXPECT_EQ(c.CharmText, " Shown ");
    reply = "   ";
    c.ClassEditCharm(1, "", 0, 0, 0, 0, 0);
    EXPECT_EQ(c.CharmText, " Shown ");
    c.CharmElements[2].Style = 5;   // an HT element
    c.ClassEditCharm(1, "", 0, 0, 0, 0, 0);
    EXPECT_EQ(flags, InputTextFlags(7, false));
    InputTextShow = nullptr;
}

} // namespace
