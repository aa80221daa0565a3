// Charms with the real object and window tables: a charm made through the
// table from its definition, the cached pictures its edits drop, and the
// charm Outline and gradient commands of the current window.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"

using namespace tme;
using namespace tmtest;

namespace {

// Drives the charm commands against the real object and window tables. The set-up makes a pattern
// and, from a definition text, a charm inside it, then makes the pattern's window current so that
// the commands reach the charm through EditObject. The services the commands need are callbacks in
// CharmCommands, which the tests fill with ones that record what arrives. Tables, folder and
// callbacks are shared program state, so the set-up and the tear-down both reset them.
class CharmTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedShapes_ = FolderShapes;
        savedAuto_ = CfgShpAutoC;
        FolderShapes = shapes_.path();
        WindowTableReset();
        ObjectTableReset();
        ObjectHost = {};
        PatternReset(false);
        PendingCharmText.clear();
        ObjectNoSnapshot = -1;
        doc_ = ObjectCreate(0, "Pattern", -1, 1, 1, 10, 10, 0, 0);
        // Set only after the pattern exists, since the next creation takes the text and empties
        // it.
        PendingCharmText = "UN,GR\r\nDG,3,1,2,3,4\r\nDS,1\r\nSP,0,0,1,1,rose.png\r\nET,0,0,1,1,1\r\n";
        charm_ = ObjectCreate(0, "Rose", doc_, 2, 2, 3, 3, 1, 0);
        ObjectNoSnapshot = 0;
        window_ = WindowSlotNew(1);
        WindowTable[window_].ObjIndex = doc_;
        CurrentWindow = window_;
        Doc().ObjectId = doc_;
        Doc().OwnerWindow = window_;
        Doc().EditObject = charm_;
        CharmCommands = {};
        CharmCommands.MenuClick = [this](c_Object& o, int16_t command, const std::string& text, int32_t value) {
            EXPECT_EQ(&o, &Doc());
            calls_.push_back({command, text, value});
            // Command 168 is carried out on the charm because a flip works out its value from the
            // flags the charm has at that moment; otherwise a second flip would start from the old
            // flags.
            if (command == 168) Charm().ClassEditCharm(21, "", static_cast<uint8_t>(value), 0, 0, 0, 0);
        };
    }
    void TearDown() override {
        // The MenuClick callback holds a pointer to this fixture, so it must be gone before the
        // fixture ends.
        CharmCommands = {};
        ObjectTableReset();
        WindowTableReset();
        ObjectHost = {};
        PendingCharmText.clear();
        FolderShapes = savedShapes_;
        CfgShpAutoC = savedAuto_;
        PatternReset(false);
    }
    c_Object& Doc() { return *ObjectTable[doc_].Obj; }
    c_Object& Charm() { return *ObjectTable[charm_].Obj; }
    struct Call {
        int16_t command;
        std::string text;
        int32_t value;
        bool operator==(const Call&) const = default;
    };
    TempDir shapes_;
    int16_t doc_ = 0, charm_ = 0, window_ = 0;
    std::vector<Call> calls_;
    std::string savedShapes_;
    int16_t savedAuto_ = 0;
};

TEST_F(CharmTableTest, ACharmMadeThroughTheTableAndItsCachedPictures) {
    c_Object& c = Charm();
    ASSERT_EQ(c.CharmParseStatus, c_Object::kCharmParseOk) << c.CharmParseDetail;
    EXPECT_EQ(c.CharmElementCount, 2);
    EXPECT_EQ(c.CharmElements[1].PicBits, 3 * 8 + 64);
    EXPECT_EQ(Doc().CharmElementCount, 0);   // made before the definition was left
    EXPECT_TRUE(PendingCharmText.empty());
    auto fill = [&] {
        // A 1 x 1 image is not null, so a null one after an edit means the edit dropped it.
        for (QImage& p : ObjectTable[charm_].Pics) p = QImage(1, 1, QImage::Format_RGB32);
    };
    auto dropped = [&] {
        std::array<bool, 3> d{};
        for (size_t k = 0; k < 3; ++k) d[k] = ObjectTable[charm_].Pics[k].isNull();
        return d;
    };
    struct Case {
        int16_t code;
        std::array<bool, 3> dropped;
    };
    const std::string outline = shapes_.file("a.osh");
    WriteFile(outline, "Shape\r\n1\r\n1,1\r\n");
    // Of the three pictures, code 12 drops the first, 5 and 7 the second, 8, 14 and 18 the third,
    // and 13 and 22 none. They are refilled for each case so that one drop cannot show up in the
    // next.
    for (const Case& k : {Case{5, {false, true, false}}, Case{7, {false, true, false}}, Case{8, {false, false, true}},
                          Case{12, {true, false, false}}, Case{14, {false, false, true}},
                          Case{18, {false, false, true}}, Case{13, {false, false, false}},
                          Case{22, {false, false, false}}}) {
        fill();
        c.ClassEditCharm(k.code, k.code == 7 ? outline : "", 8, 1, 0, 0, 0);
        EXPECT_EQ(dropped(), k.dropped) << k.code;
    }
}

TEST_F(CharmTableTest, PlainOutlinesAndFlips) {
    for (int16_t i : {0, 1, 2, 3, 4, 7}) CharmOutlineSet(i);
    EXPECT_EQ(calls_, (std::vector<Call>{{140, "", 0}, {141, "", 0}, {142, "", 0}, {143, "", 0}, {144, "", 0},
                                         {147, "", 0}}));
    calls_.clear();
    // Items 11 and 12 send the whole flag byte with bit 4 or bit 8 turned over. From flags 0 the
    // values would be 4 and then 12, and repeating both items leads back to 0.
    const uint8_t first = Charm().ClassGetCharmFlags(9);
    CharmOutlineSet(11);
    EXPECT_EQ(calls_.back(), (Call{168, "", first ^ 4}));
    CharmOutlineSet(12);
    EXPECT_EQ(calls_.back(), (Call{168, "", first ^ 4 ^ 8}));
    CharmOutlineSet(11);
    CharmOutlineSet(12);
    EXPECT_EQ(Charm().ClassGetCharmFlags(9), first);
    EXPECT_EQ(Doc().UndoEntryCount, 0);
}

TEST_F(CharmTableTest, ShapesAndMasksAreLeftToTheChooser) {
    // Items 5 and 6 pick in the chooser (CharmOutlineChoose of dialogs/):
    // here they are refused before anything changes.
    for (int16_t i : {5, 6}) EXPECT_EQ(ErrorOf([i] { CharmOutlineSet(i); }), ErrInvalidArgument) << i;
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(Doc().UndoEntryCount, 0);
}

TEST_F(CharmTableTest, CommandsWithoutTheirServicesFailBeforeAnything) {
    // The set-up leaves GradientDialog unset, so clearing MenuClick leaves both commands without
    // their service.
    CharmCommands.MenuClick = nullptr;
    EXPECT_EQ(ErrorOf([] { CharmOutlineSet(0); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([] { CharmOutlineSet(11); }), ErrInvalidArgument);
    EXPECT_EQ(ErrorOf([] { CharmGradientDialog(); }), ErrInvalidArgument);
    EXPECT_EQ(Doc().UndoEntryCount, 0);
}

TEST_F(CharmTableTest, GradientDialogGetsTheEditedCharmsColours) {
    int shown = 0;
    std::array<int32_t, 6> seen{};
    CharmCommands.GradientDialog = [&] {
        ++shown;
        seen = DialogValues;
    };
    CharmGradientDialog();
    EXPECT_EQ(shown, 1);
    // The four colours come first, then the leading 3 of the DG line, then -1.
    EXPECT_EQ(seen, (std::array<int32_t, 6>{1, 2, 3, 4, 3, -1}));
    // With no charm being edited the dialog is not opened, so the count stays at 1.
    Doc().EditObject = 0;
    CharmGradientDialog();
    EXPECT_EQ(shown, 1);
}

} // namespace
