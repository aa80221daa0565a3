// Charm definitions: every record and element kind parsed from a text and
// written back through the content, the size in cells, colour codes and
// their resolution, and damaged texts that must leave an empty charm with a
// clear status (cut short anywhere, huge counts, bad numbers, missing
// fields).
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "ObjectTestSupport.h"
#include "core/b_Colors.h"
#include "pattern/b_HandlerObjects.h"
#include "platform/Errors.h"

using namespace tme;
using namespace tmtest;

namespace {

// Ends each line with CR LF, the last one included. Tests that need a text without a final line
// break pass a plain string to Parse instead.
std::string Def(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// The parser takes its text and its folders from globals, so the fixture saves the folder
// settings, points them into the test's own program folder and puts them back afterwards.
class CharmParseTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        // TearDown restores these by index, so the order here must match it: 0 the user charms, 1
        // the masks, 2 the given folder.
        saved_ = {FolderUserCharms, FolderMasks, CharmFolderGiven};
        savedKind_ = CharmFolderKind;
        FolderUserCharms = program_.path() + "/UserCharms";
        FolderMasks = program_.path() + "/Masks";
        // Kind 1 makes picture names resolve against FolderCharms. The tests switch to 2 for
        // FolderUserCharms, 3 for CharmFolderGiven and 0 for no folder at all.
        CharmFolderKind = 1;
        CharmFolderGiven.clear();
        // A text left waiting would be parsed by whichever object is made next, so none may stay
        // from an earlier test.
        PendingCharmText.clear();
    }
    void TearDown() override {
        PendingCharmText.clear();
        FolderUserCharms = saved_[0];
        FolderMasks = saved_[1];
        CharmFolderGiven = saved_[2];
        CharmFolderKind = savedKind_;
        ObjectTest::TearDown();
    }
    // A new object made while the text waits for it.
    static std::unique_ptr<c_Object> Parse(const std::string& text) {
        // The text is handed over through the global and not as an argument: the c_Object
        // constructor finds it there, parses it and empties it.
        PendingCharmText = text;
        ObjectCreateInfo info;
        info.Empty = true;
        return std::make_unique<c_Object>(info);
    }
    // The state a refused text must leave behind: one cell by one, not zero, and an element list
    // that still holds its unused entry 0. The waiting text must be gone too, or the next object
    // would fail on it again.
    static void ExpectEmptyCharm(const c_Object& o) {
        EXPECT_EQ(o.CharmElementCount, 0);
        EXPECT_EQ(o.CharmElements.size(), 1u);
        EXPECT_EQ(o.Width, 1);
        EXPECT_EQ(o.Height, 1);
        EXPECT_EQ(o.CellGrid.Width(), 1);
        EXPECT_EQ(o.CellGrid.Height(), 1);
        EXPECT_TRUE(o.CharmName.empty());
        EXPECT_TRUE(o.CharmFile.empty());
        EXPECT_EQ(o.CharmFlags, 0);
        EXPECT_EQ(o.CharmMask, 0);
        EXPECT_EQ(o.Origin, 0);
        EXPECT_TRUE(PendingCharmText.empty());
    }

private:
    std::vector<std::string> saved_;
    int16_t savedKind_ = 1;
};

// Every element kind, the colour codes and the default values, parsed and
// then written back through the content format and read by the independent
// decoder and by the reader.
TEST_F(CharmParseTest, EveryElementKindIsParsedAndWrittenBack) {
    // DC fills the value slots that @CO1 and @CO2 read, so the first FC gets X1 = 1.5 and, with
    // the sign turned, Y1 = -(-2) = 2. DN must stand before $N@, which takes its number from it.
    const std::string text = Def({
        "WS,Rose",
        "UN,MM",
        "CO,0000FF,00ff00,@FAB,@PAL2,@PAD3,@BST,@INV,@WWA",
        "DC,1.5,-2",
        "FC,@CO1,-@CO2,1,*,1",
        "SC,0,0,2,1,2",
        "FR,1,1,1,1,3",
        "SR,1,1,1,-,4",
        "SL,0,0,4,3,5",
        "FF,9,9,9,9,1",
        "PS,THIN,3",
        "FP,1,2,3,4,2",
        "SE,1,1,1,1,1",
        "FE,1,1,1,1,1",
        "ET,0,0,2,1,7",
        "SP,0,0,5,5,\"pic.png\"",
        "XT,3,2",
        "$S,0,0,1,1,42",
        "$N1,0,0,1,1,1",
        "$N9,0,0,1,1,1",
        "$NA,0,0,1,1,1",
        "DN,7",
        "$N@,0,0,1,1,2",
    });
    auto o = Parse(text);
    ASSERT_EQ(o->CharmParseStatus, c_Object::kCharmParseOk) << o->CharmParseDetail;
    EXPECT_TRUE(PendingCharmText.empty());
    // The kinds in text order. $N elements are 50 plus their digit, with A as 10, so $N1 is 51 and
    // $NA is 60; $N@ takes the 7 of the DN line and becomes 57. WS, UN, CO, DC and DN make no
    // element.
    const std::vector<int> kinds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 50, 51, 59, 60, 57};
    ASSERT_EQ(o->CharmElementCount, static_cast<int16_t>(kinds.size()));
    // Elements count from 1, as entry 0 is unused; hence the i + 1.
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(o->CharmElements[i + 1].Kind, kinds[i]) << i;
    const auto& e = o->CharmElements;
    EXPECT_EQ(e[1], (CharmElement{1, 1.5f, 2.0f, 1.0f, 1.0f, 1, 0, 0, 0, 0, 0}));   // DC values, "*"
    EXPECT_EQ(e[4].Y2, 1.0f);                                                      // "-" takes X2
    EXPECT_EQ(e[6].ColorIndex, 1);
    // A named thickness is stored as a negative code in X1 (THIN is -1) and the value after it
    // goes to Y1.
    EXPECT_EQ(e[7], (CharmElement{7, -1.0f, 3.0f, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(e[11], (CharmElement{11, 0, 0, 2, 1, 7, 1, 0, 0, 0, 0}));
    EXPECT_EQ(e[12], (CharmElement{13, 0, 0, 5, 5, 0, 0, 0, 0, 16, 0}));           // DG 2 by default
    EXPECT_EQ(e[13], (CharmElement{14, 3.0f, 2.0f, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(e[14].Number, 42);
    EXPECT_EQ(o->CharmName, "Rose");
    EXPECT_EQ(o->CharmFile, FolderCharms + "/pic.png");
    // @PALn is stored as -9999 - n and @PADn as -19999 - n, so @PAL2 gives -10001 and @PAD3 gives
    // -20002. The small negative values are @FAB, @BST, @INV and @WWA. Entry 0 stays 0, as the
    // first CO colour goes to slot 1.
    const std::array<int32_t, 9> colours = {0, 0x0000FF, 0x00FF00, -1, -10001, -20002, -2, -3, -4};
    for (size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(o->CharmColors[i], colours[i]) << i;
    EXPECT_EQ(o->CharmGradient, (std::array<int32_t, 4>{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF}));
    EXPECT_EQ(o->PicZoom, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(o->CharmOutline.size(), 1u);
    // Bounds -5..5 both ways (the picture), 10 mm at 14 per inch: 7 cells.
    EXPECT_EQ(o->CharmBounds, (std::array<float, 4>{-5.0f, 5.0f, -5.0f, 5.0f}));
    // 10 mm x 14 / 25.4 is about 5.5, which becomes 6, and one more cell is added. The FF at 9,9
    // lies outside the bounds and does not widen them.
    EXPECT_EQ(o->Width, 7);
    EXPECT_EQ(o->Height, 7);
    EXPECT_EQ(o->CellGrid.Width(), 7);
    EXPECT_EQ(o->CellGrid.Height(), 7);

    // Written back: the decoder reads the same 24-byte records.
    o->PenCount = 0;
    const std::string path = work_.file("charm.kxpat");
    o->ClassContentSave(path, 0, 0);
    const QJsonObject charm = Decode(path)["Body"].toObject()["Charm"].toObject();
    const QJsonArray els = charm["Elements"].toArray();
    ASSERT_EQ(els.size(), static_cast<int>(kinds.size()));
    for (int i = 0; i < els.size(); ++i) {
        const QJsonObject j = els[i].toObject();
        // The decoder's array has no unused first entry, so its element i is entry i + 1 of the
        // object.
        const CharmElement& c = e[static_cast<size_t>(i + 1)];
        EXPECT_EQ(j["Kind"].toInt(), c.Kind);
        EXPECT_FLOAT_EQ(static_cast<float>(j["X1"].toDouble()), c.X1);
        EXPECT_FLOAT_EQ(static_cast<float>(j["Y2"].toDouble()), c.Y2);
        EXPECT_EQ(j["ColorIndex"].toInt(), c.ColorIndex);
        EXPECT_EQ(j["Style"].toInt(), c.Style);
        EXPECT_EQ(j["Number"].toInt(), c.Number);
        EXPECT_EQ(j["PicBits"].toInt(), c.PicBits);
    }
    // Only the base name is written to the pattern file, though CharmFile holds the whole path
    // while in memory.
    EXPECT_EQ(Latin1(charm["Picture"]), "pic.png");
    EXPECT_EQ(Latin1(charm["Name"]), "Rose");
    // The decoded table starts at slot 1, so index 4 here is CharmColors[5], the @PAD3 colour.
    EXPECT_EQ(charm["Colors"].toArray()[4].toInt(), -20002);
    // And read back by the object itself.
    c_Object back;
    // The load reports failure through the global ContentLoadFailed, which is checked before the
    // contents are compared.
    back.ClassContentLoad(path, 0, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    EXPECT_EQ(back.CharmElements, o->CharmElements);
    EXPECT_EQ(back.CharmColors, o->CharmColors);
}

TEST_F(CharmParseTest, LinesCommentsAndTheTextIsTakenOnce) {
    // A blank then a semicolon is cut to nothing; ";" starts a comment line;
    // a note after ";" is dropped; an unknown keyword and lower case are
    // ignored; a line of commas only has no keyword.
    auto o = Parse(Def({" ;", ";FC,0,0,1,1,1", "FC , 0, 0 ,1,1, 2 ; a note", "ZZ,1,2", "fc,0,0,1,1,1", ",,,"}));
    ASSERT_EQ(o->CharmParseStatus, c_Object::kCharmParseOk) << o->CharmParseDetail;
    ASSERT_EQ(o->CharmElementCount, 1);
    // Colour 2 shows that the one element comes from the spaced line with the note, since the
    // ignored FC lines carry colour 1.
    EXPECT_EQ(o->CharmElements[1].ColorIndex, 2);
    // The last line needs no line break.
    auto last = Parse("FC,0,0,1,1,3");
    EXPECT_EQ(last->CharmElementCount, 1);
    // The next object made does not parse the text again.
    ObjectCreateInfo info;
    info.Empty = true;
    c_Object next(info);
    EXPECT_EQ(next.CharmElementCount, 0);
    // Width 0 is that of an object that never ran the parser; a text that was parsed, even a
    // refused one, leaves at least 1.
    EXPECT_EQ(next.Width, 0);
}

TEST_F(CharmParseTest, ColourTableSlotsAndDefaults) {
    // A dash takes no slot; the sixteenth colour and the sixteenth DC value
    // are dropped; entry 0 is never touched.
    std::string co = "CO,-,0000FF";
    // After the dash, 0000FF takes slot 1 and the numbers 2 to 15 take the slots of the same
    // number, so 16 comes one too late.
    for (int i = 2; i <= 16; ++i) co += "," + std::to_string(i);
    std::string dc = "DC";
    for (int i = 1; i <= 16; ++i) dc += "," + std::to_string(i * 10);
    // The digit after @CO is hexadecimal: @COF reads slot 15, which holds 150, and -@COF gives
    // -150.
    auto o = Parse(Def({co, dc, "FC,@COF,-@COF,1,1,1", "FC,@CO0,0,1,1,1"}));
    ASSERT_EQ(o->CharmParseStatus, c_Object::kCharmParseOk) << o->CharmParseDetail;
    EXPECT_EQ(o->CharmColors[0], 0);
    EXPECT_EQ(o->CharmColors[1], 0xFF);
    EXPECT_EQ(o->CharmColors[2], 2);
    EXPECT_EQ(o->CharmColors[15], 0x15);   // hexadecimal
    EXPECT_EQ(o->CharmElements[1].X1, 150.0f);
    EXPECT_EQ(o->CharmElements[1].Y1, -150.0f);
    EXPECT_EQ(o->CharmElements[2].X1, 0.0f);   // "@CO0" is no DC field
    // A DC value never given is empty; negated it is "-".
    auto p = Parse(Def({"DC,5", "FC,@CO2,-@CO3,1,1,1"}));
    EXPECT_EQ(p->CharmElements[1].X1, 0.0f);
    EXPECT_EQ(p->CharmElements[1].Y1, 0.0f);
    // @PAL0 is the plain value -9999.
    auto q = Parse(Def({"CO,@pal1,@PAD3,@PAL0,FFFFFFFF,FF", "FC,0,0,1,1,1"}));
    // Codes are accepted in lower case too, unlike the keywords at the start of a line.
    EXPECT_EQ(q->CharmColors[1], -10000);
    EXPECT_EQ(q->CharmColors[2], -20002);
    EXPECT_EQ(q->CharmColors[3], -9999);
    // Eight hexadecimal digits fill all 32 bits, so FFFFFFFF is read as the signed value -1, the
    // same number as the @FAB code.
    EXPECT_EQ(q->CharmColors[4], -1);
    EXPECT_EQ(q->CharmColors[5], 255);
}

TEST_F(CharmParseTest, ConditionsTextAndPictureElementsOnce) {
    // &IF passes when its number shares a bit with the DT value. With DT 5 (4 + 1), 4 and 1 pass
    // and 2 fails. A nested &IF needs both to pass, so only the first and the last line give an
    // element.
    auto o = Parse(Def({"DT,5", "&IF,4,FC,0,0,1,1,1", "&IF,2,FC,0,0,1,1,2", "&IF,4,&IF,2,FC,0,0,1,1,3",
                        "&IF,4,&IF,1,SC,0,0,1,1,4"}));
    ASSERT_EQ(o->CharmElementCount, 2);
    EXPECT_EQ(o->CharmElements[1].ColorIndex, 1);
    EXPECT_EQ(o->CharmElements[2].Kind, 2);
    // A second ET, an HT after an ET, a second SP are ignored.
    auto t = Parse(Def({"ET,0,0,1,1,1", "ET,0,0,1,1,2", "HT", "SP,0,0,1,1,a.png", "SP,0,0,2,2,b.png"}));
    ASSERT_EQ(t->CharmElementCount, 2);
    // Colour 1 and, below, X2 = 1 tell the first ET and the first SP from the ignored second ones.
    EXPECT_EQ(t->CharmElements[1].ColorIndex, 1);
    EXPECT_EQ(t->CharmFile, FolderCharms + "/a.png");
    EXPECT_EQ(t->CharmElements[2].X2, 1.0f);
    // HT first: no coordinates, no bounds, Style 5; the ET after it is ignored.
    auto h = Parse(Def({"UN,GR", "HT", "ET,0,0,1,1,1"}));
    ASSERT_EQ(h->CharmElementCount, 1);
    EXPECT_EQ(h->CharmElements[1], (CharmElement{12, 0, 0, 0, 0, 0, 5, 1, 0, 0, 0}));
    EXPECT_EQ(h->Width, 1);
    // An extent of nothing is held at 0.01 instead of 0.
    EXPECT_EQ(h->CharmExtentX, 0.01f);
}

TEST_F(CharmParseTest, SizeAlignmentAndOrigin) {
    // One text and the size expected of it. Origin has bit 1 set when the width is even and bit 2
    // when the height is even.
    struct Case {
        std::vector<std::string> lines;
        int width, height, origin;
        float extentX;
    };
    // One inch at 14 per inch is 14 cells plus one, 15. In OR the first letter is for the width
    // and the second for the height: G makes the count odd, H makes it even, and a dash or an
    // unknown letter leaves it. So H- turns 15 into 16 and sets origin 1. In UN,GR coordinates are
    // cells: radii 2 and 1.5 span 4 and 3, giving 5 by 4 and origin 2.
    const Case cases[] = {
        {{"UN,IN", "FC,0.5,0.5,0.5,0.5,1"}, 15, 15, 0, 25.4f},
        {{"UN,IN", "OR,G-", "FC,0.5,0.5,0.5,0.5,1"}, 15, 15, 0, 25.4f},
        {{"UN,IN", "OR,H-", "FC,0.5,0.5,0.5,0.5,1"}, 16, 15, 1, 25.4f},
        {{"UN,IN", "OR,HH", "FC,0.5,0.5,0.5,0.5,1"}, 16, 16, 3, 25.4f},
        {{"UN,IN", "OR,XX", "FC,0.5,0.5,0.5,0.5,1"}, 15, 15, 0, 25.4f},
        {{"UN,GR", "FC,0,0,2,1.5,1"}, 5, 4, 2, 4.0f},
        {{"UN,GR", "OR,GG", "FC,0,0,2,1.5,1"}, 5, 5, 0, 4.0f},
        {{"UN,GR", "OR,-G", "SL,0,0,3,3,1"}, 4, 5, 1, 3.0f},
        {{"WS,no bounds", "PS,SET,1"}, 1, 1, 0, 0.01f},
        {{"UN,GR", "FC,2,2,0,0,1"}, 1, 1, 0, 0.01f},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const auto& l : c.lines) text += l + "\r\n";
        auto o = Parse(text);
        ASSERT_EQ(o->CharmParseStatus, c_Object::kCharmParseOk) << text << o->CharmParseDetail;
        EXPECT_EQ(o->Width, c.width) << text;
        EXPECT_EQ(o->Height, c.height) << text;
        EXPECT_EQ(o->Origin, c.origin) << text;
        EXPECT_FLOAT_EQ(o->CharmExtentX, c.extentX) << text;
        EXPECT_EQ(o->CellGrid.Width(), c.width) << text;
        EXPECT_EQ(o->CellGrid.Height(), c.height) << text;
    }
    // Grid elements carry the flag 1 and the edge option.
    auto g = Parse(Def({"UN,GR", "SHW,NOTOP", "FC,0,0,1,1,1", "SHW,bogus", "SC,0,0,1,1,1", "SHW,NONE", "SR,0,0,1,1,1"}));
    // 1 for the grid unit plus 2 for NOTOP. The unknown SHW word leaves the earlier option in
    // force, so the second element has 3 as well, while NONE sets all the edge bits: 1 + 14 = 15.
    EXPECT_EQ(g->CharmElements[1].Flags, 3);
    EXPECT_EQ(g->CharmElements[2].Flags, 3);
    EXPECT_EQ(g->CharmElements[3].Flags, 15);
}

TEST_F(CharmParseTest, TallerFabricStretchesTheHeight) {
    // 14 stitches per inch across, 18 down: 25.4 mm are 15 cells across and
    // 19 down; in grid mode the cells are stretched likewise.
    PatFabricX = 14;
    PatFabricY = 18;
    PendingCharmText = Def({"UN,IN", "FC,0.5,0.5,0.5,0.5,1"});
    ObjectCreateInfo info;
    // Made by hand because Parse sets Empty to true; here the object must take up the fabric
    // counts set above, which the FabricY check confirms.
    info.Empty = false;
    c_Object o(info);
    ASSERT_EQ(o.CharmParseStatus, c_Object::kCharmParseOk) << o.CharmParseDetail;
    EXPECT_EQ(o.FabricY, 18);
    EXPECT_EQ(o.Width, 15);
    EXPECT_EQ(o.Height, 19);
    PendingCharmText = Def({"UN,GR", "FC,0,0,3.5,3.5,1"});
    c_Object g(info);
    // Radius 3.5 spans 7 cells, plus one. Across, nothing is stretched.
    EXPECT_EQ(g.Width, 8);
    EXPECT_EQ(g.Height, 10);   // 7 x 18 / 14 = 9 + 1
}

TEST_F(CharmParseTest, PictureSettingsFoldersAndMasks) {
    QDir().mkpath(QString::fromStdString(FolderMasks));
    // Mask pictures are looked up by number with three digits, so the 7 in DO,5,7 needs 007.png to
    // exist before the text is parsed.
    WriteFile(FolderMasks + "/007.png", "png");
    auto o = Parse(Def({"DF,\" my pic.png \"", "DO,5,7", "DG,3,FF,FF00,ff0000,FFFFFFFF", "DS,2", "+ZP", "+TX",
                        "SP,0,0,1,1,@FIL"}));
    ASSERT_EQ(o->CharmParseStatus, c_Object::kCharmParseOk) << o->CharmParseDetail;
    const CharmElement& p = o->CharmElements[1];
    // The outline number is stored times 8. A 5 with a mask found becomes 6, so 6 x 8 = 48.
    EXPECT_EQ(p.Style, 48);                 // outline 6, the mask picture
    // The DG kind is stored times 8 and the DS value times 64: 24 + 128 = 152.
    EXPECT_EQ(p.PicBits, 3 * 8 + 2 * 64);
    EXPECT_EQ(p.Flags, 128);                // gradient on
    EXPECT_EQ(o->CharmMask, 7);
    // @FIL in the SP line takes the name from DF, with its quotes and the blanks inside them
    // removed.
    EXPECT_EQ(o->CharmFile, FolderCharms + "/my pic.png");
    EXPECT_EQ(o->CharmGradient, (std::array<int32_t, 4>{0xFF, 0xFF00, 0xFF0000, -1}));
    // +ZP and +TX together make 5; the bit 2 that +MS sets stays clear.
    EXPECT_EQ(o->CharmFlags, 5);
    // A missing mask picture: no outline and no mask; DO outside 1..5 is 0.
    for (const char* d : {"DO,5,8", "DO,5", "DO,9", "DO,0", "DO,5,-3"}) {
        auto m = Parse(Def({d, "DG,0,0,0,0,0", "SP,0,0,1,1,a.png"}));
        EXPECT_EQ(m->CharmElements[1].Style, 0) << d;
        EXPECT_EQ(m->CharmElements[1].Flags, 0) << d;
        EXPECT_EQ(m->CharmMask, 0) << d;
    }
    auto three = Parse(Def({"DO,3", "SP,0,0,1,1,a.png"}));
    // Outline 3 needs no mask picture and is stored as 3 x 8.
    EXPECT_EQ(three->CharmElements[1].Style, 24);
    // The folder by CharmFolderKind; a path in the name keeps only its base name.
    CharmFolderKind = 2;
    // The folder part "sub" is dropped, so a name in a definition cannot choose another folder.
    EXPECT_EQ(Parse("SP,0,0,1,1,sub/b.png")->CharmFile, FolderUserCharms + "/b.png");
    CharmFolderKind = 3;
    CharmFolderGiven = work_.path();
    EXPECT_EQ(Parse("SP,0,0,1,1,c.png")->CharmFile, work_.path() + "/c.png");
}

TEST_F(CharmParseTest, ValueElementsAndFlags) {
    auto o = Parse(Def({"UN,IN", "PS,HUGE,2", "PS,1.5,2", "XT,16,1", "XT,15,1", "+MS"}));
    // +MS only sets a flag and makes no element, so the two PS and two XT lines are all there is.
    ASSERT_EQ(o->CharmElementCount, 4);
    EXPECT_EQ(o->CharmElements[1].X1, -4.0f);
    EXPECT_EQ(o->CharmElements[1].Y1, 2.0f);   // not scaled
    EXPECT_EQ(o->CharmElements[2].X1, 1.5f);
    // The first XT value may be at most 15; 16 falls back to 0. It is not scaled by the unit, but
    // the second value is: 1 inch becomes 25.4 mm.
    EXPECT_EQ(o->CharmElements[3].X1, 0.0f);
    EXPECT_EQ(o->CharmElements[4].X1, 15.0f);
    EXPECT_FLOAT_EQ(o->CharmElements[4].Y1, 25.4f);
    EXPECT_EQ(o->CharmFlags, 2);
}

// Damaged definitions: the charm is empty and the status says why.
TEST_F(CharmParseTest, DamagedDefinitionsGiveAnEmptyCharmAndAStatus) {
    std::string manyElements;
    // One line more than a 16-bit signed count can hold, 32767.
    for (int i = 0; i < 32768; ++i) manyElements += "FC,0,0,1,1,1\r\n";
    struct Case {
        std::string text;
        int16_t status;
    };
    // Some cases pass one check to reach a later one. 1e38 fits a float, but in inches it is
    // multiplied by 25.4 and no longer does. 3e38 fits, but centre plus radius does not. Radius
    // 20000 in grid units needs 40001 cells, beyond 16 bits, while 3000 by 3000 gives sides of
    // 6001 that fit and a grid of some 36 million cells that is refused.
    const Case cases[] = {
        {"FC,1,2,3", c_Object::kCharmParseMissingField},
        {"FC,1,2,3,4", c_Object::kCharmParseMissingField},
        {"WS", c_Object::kCharmParseMissingField},
        {"DG,3,FF", c_Object::kCharmParseMissingField},
        {"PS,THIN", c_Object::kCharmParseMissingField},
        {"&IF", c_Object::kCharmParseMissingField},
        {"DT,1\r\n&IF,1", c_Object::kCharmParseMissingField},
        {"FC,1e999,0,1,1,1", c_Object::kCharmParseBadNumber},
        {"UN,IN\r\nFC,1e38,0,1,1,1", c_Object::kCharmParseBadNumber},
        {"CO,1FFFFFFFF", c_Object::kCharmParseBadNumber},
        {"CO,@PAL3000000000", c_Object::kCharmParseBadNumber},
        {"DG,8,0,0,0,0", c_Object::kCharmParseBadNumber},
        {"DS,4", c_Object::kCharmParseBadNumber},
        {"DT,1e12", c_Object::kCharmParseBadNumber},
        {"$S,0,0,1,1,40000", c_Object::kCharmParseBadNumber},
        {"FC,0,0,1,1,16", c_Object::kCharmParseBadValue},
        {"ET,0,0,1,1,-1", c_Object::kCharmParseBadValue},
        {"FC,3e38,0,3e38,1,1", c_Object::kCharmParseTooLarge},
        {"FC,0,0,1e6,1,1", c_Object::kCharmParseTooLarge},
        {"UN,GR\r\nFC,0,0,20000,1,1", c_Object::kCharmParseTooLarge},
        {"UN,GR\r\nFC,0,0,3000,3000,1", c_Object::kCharmParseTooLarge},
        {"SP,0,0,1,1,..", c_Object::kCharmParseBadName},
        {"SP,0,0,1,1,\"\"", c_Object::kCharmParseBadName},
        {"SP,0,0,1,1,@FIL", c_Object::kCharmParseBadName},
        {manyElements, c_Object::kCharmParseTooMany},
        {"WS," + std::string(40000, 'a'), c_Object::kCharmParseLineTooLong},
        {std::string(32767, ','), c_Object::kCharmParseLineTooLong},
    };
    for (const Case& c : cases) {
        // The leading CO line is valid and changes the colour table before the damage is met,
        // which lets the check below prove that a refused text undoes what was already read.
        auto o = Parse("CO,123456\r\n" + c.text);
        // Some texts are hundreds of kilobytes long, so messages show only their start.
        const std::string shown = c.text.substr(0, 40);
        EXPECT_EQ(o->CharmParseStatus, c.status) << shown << ": " << o->CharmParseDetail;
        EXPECT_FALSE(o->CharmParseDetail.empty()) << shown;
        ExpectEmptyCharm(*o);
        EXPECT_EQ(o->CharmColors[1], 0) << shown;   // the table as it was
    }
    // A picture without a folder to take it from.
    CharmFolderKind = 0;
    // The name itself is good; with kind 0 there is just no folder to join it to.
    auto o = Parse("SP,0,0,1,1,a.png");
    EXPECT_EQ(o->CharmParseStatus, c_Object::kCharmParseNoFolder);
    ExpectEmptyCharm(*o);
    // The limit itself is fine.
    CharmFolderKind = 1;
    // One FC line is 12 characters and its line break 2, so this removes exactly one element and
    // leaves 32767.
    manyElements.resize(manyElements.size() - 14);
    auto full = Parse(manyElements);
    EXPECT_EQ(full->CharmParseStatus, c_Object::kCharmParseOk);
    EXPECT_EQ(full->CharmElementCount, 32767);
}

// A rich definition cut short at every position, and randomly damaged
// copies: each either parses or is refused whole; nothing is read past the
// text (run also in the sanitizer build).
TEST_F(CharmParseTest, TextsCutShortOrGarbledNeverBreakTheParser) {
    QDir().mkpath(QString::fromStdString(FolderMasks));
    WriteFile(FolderMasks + "/001.png", "png");
    // Nearly every kind of line is present, so that cuts and edits reach many branches. DT 6
    // passes both 2 and 4, so the nested FC counts, and the mask 001.png written above serves
    // DO,5,1.
    const std::string text = Def({
        "WS,Rose ; name", "UN,IN", "OR,HG", "SHW,NOARC", "+ZP", "DF,pic.png", "DN,A", "DC,0.5,-0.25,@CO1",
        "DT,6", "DO,5,1", "DG,4,102030,405060,708090,A0B0C0", "DS,3", "CO,-,0000FF,@PAL12,@PAD7,@FAB",
        "&IF,2,&IF,4,FC,@CO1,-@CO2,0.5,*,1", "SC,0,0,1,-,2", "SL,0,0,1,1,3", "PS,WIDE,2", "XT,4,0.2",
        "ET,0,0,1,0.5,4", "SP,0,0,1,1,@FIL", "$S,0,0,0.5,0.5,12", "$N@,0,0,0.2,0.2,1", "$N3,0,0,0.1,0.1,2"});
    auto whole = Parse(text);
    ASSERT_EQ(whole->CharmParseStatus, c_Object::kCharmParseOk) << whole->CharmParseDetail;
    // The whole text must parse first: its count is the upper limit for the cut texts below.
    ASSERT_EQ(whole->CharmElementCount, 10);
    // Starts at 1 because an empty text means that none is waiting: the object would not be parsed
    // and its width would be 0.
    for (size_t n = 1; n <= text.size(); ++n) {
        auto o = Parse(text.substr(0, n));
        if (o->CharmParseStatus != c_Object::kCharmParseOk) {
            EXPECT_EQ(o->CharmElementCount, 0) << n;
            EXPECT_EQ(o->Width, 1) << n;
        } else {
            // A cut may end inside a line and still parse, but it can only lose elements, not add
            // any.
            EXPECT_LE(o->CharmElementCount, whole->CharmElementCount) << n;
            EXPECT_GE(o->Width, 1) << n;
        }
        EXPECT_TRUE(PendingCharmText.empty());
    }
    // A fixed seed makes a failing round come up again when the same build is run again.
    std::mt19937 random(20240611);
    // Separators, signs, digits and keyword letters, so that edits tend to give texts that are
    // nearly valid and get deep into the parser.
    const std::string noise = ",;\r\n-@*\"0123456789.eE+&HFCOSPX$N";
    for (int round = 0; round < 2000; ++round) {
        std::string garbled = text;
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < edits; ++k) {
            // The remainder needs a text that is not empty, which the check at the end of each
            // edit keeps true for the next one.
            const size_t at = random() % garbled.size();
            switch (random() % 3) {
            case 0: garbled[at] = noise[random() % noise.size()]; break;
            // The length may reach past the end; erase then stops at the end of the text.
            case 1: garbled.erase(at, 1 + random() % 5); break;
            default: garbled.insert(at, std::string(1 + random() % 12, noise[random() % noise.size()])); break;
            }
            // Keeps one character, both for the remainder above and so that the object still has a
            // text to parse.
            if (garbled.empty()) garbled = ",";
        }
        auto o = Parse(garbled);
        if (o->CharmParseStatus != c_Object::kCharmParseOk) {
            ASSERT_EQ(o->CharmElementCount, 0) << garbled;
        } else {
            // Whatever was accepted must agree with itself: the list holds the count plus entry 0,
            // the grid is as wide as Width, and colour indexes stay within the 16 entries of
            // CharmColors.
            ASSERT_EQ(static_cast<size_t>(o->CharmElementCount) + 1, o->CharmElements.size()) << garbled;
            ASSERT_EQ(o->CellGrid.Width(), o->Width) << garbled;
            for (int16_t i = 1; i <= o->CharmElementCount; ++i)
                ASSERT_LE(o->CharmElements[static_cast<size_t>(i)].ColorIndex, 15) << garbled;
        }
    }
}

// Codes in the charm's table are turned into colours only when asked for, using the charm's view
// colours and the pens of the document attached with it.
TEST_F(CharmParseTest, ElementColoursResolveThroughTheWindowsPattern) {
    c_Object document;
    FillSample(document);
    Attach(document, 1, 1);
    auto charm = Parse(Def({"CO,123456,@FAB,@BST,@INV,@WWA,@PAL1,@PAD3,@PAL0,@PAL9", "FC,0,0,1,1,1"}));
    Attach(*charm, 1, 2, false);
    // The first colour stands for the fabric, from which @FAB, @BST and @INV are worked out; the
    // second answers @WWA.
    charm->CharmViewColors = {Color(0x202020), Color(0x00FF00)};
    Color c;
    charm->ElementColor(0, c);
    // Slot 0 is not set by any CO line and gives black.
    EXPECT_EQ(c, Color(0));
    charm->ElementColor(1, c);
    EXPECT_EQ(c, Color(0x123456));
    charm->ElementColor(2, c);
    EXPECT_EQ(c, Color(0x202020));
    charm->ElementColor(3, c);
    EXPECT_EQ(c, ContrastColor(Color(0x202020)));
    charm->ElementColor(4, c);
    EXPECT_EQ(c, ColorInvert(Color(0x202020)));
    charm->ElementColor(5, c);
    EXPECT_EQ(c, Color(0x00FF00));
    charm->ElementColor(6, c);
    // The second argument of ClassPenColor tells the two codes apart: 0 for @PAL, 1 for @PAD. The
    // pen number is got back from the stored value, -10000 giving pen 1 and -20002 giving pen 3.
    EXPECT_EQ(c, Color::FromLong(document.ClassPenColor(1, 0).Number));
    charm->ElementColor(7, c);
    EXPECT_EQ(c, Color::FromLong(document.ClassPenColor(3, 1).Number));
    charm->ElementColor(8, c);
    // -9999 lies just outside the pen codes, so it is converted as a plain colour number and no
    // pen is looked up.
    EXPECT_EQ(c, Color::FromLong(-9999));
    charm->ElementColor(9, c);   // a pen the pattern lacks: its placeholder colour
    EXPECT_EQ(c, Color::FromLong(document.ClassPenColor(9, 0).Number));
    // The table has the indexes 0 to 15; one step outside either end raises the subscript error.
    EXPECT_EQ(ErrorOf([&] { charm->ElementColor(16, c); }), ErrSubscript);
    EXPECT_EQ(ErrorOf([&] { charm->ElementColor(-1, c); }), ErrSubscript);
}

} // namespace
