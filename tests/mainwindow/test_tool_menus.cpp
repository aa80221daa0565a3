// The tools' option menus, the Edit menu, the forwarding of the pattern
// view's context-menu items to the pattern object, and the preparation of
// those context menus for what is selected.
#include "ToolStripsSupport.h"

#include <filesystem>

#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "core/UI_AskMe.h"
#include "core/UI_Tooltip.h"
#include "core/b_Dialogs.h"
#include "dialogs/UI_FillPat.h"
#include "dialogs/UI_MyCharmSt.h"
#include "dialogs/UI_SelShp.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_Wiring.h"
#include "mainwindow/b_ToolMenus.h"

using namespace tme;
using tmtest::StripBead;
using tmtest::StripThread;
using tmtest::WhenShown;

namespace {

class ToolMenusTest : public tmtest::ToolStripsTest {
protected:
    void SetUp() override {
        ToolStripsTest::SetUp();
        IslandMode = 1;
        PickerUnderlayMode = 0;
        ShapeMode = 0;
        MenuLinks.ObjectMenuClick = [this](c_Object&, int16_t id, const std::string& text, int32_t a, int32_t,
                                           int32_t) { sent_.push_back({id, a, text}); };
    }
    void TearDown() override {
        IslandMode = 0;
        ShapeMode = 0;
        ToolStripsTest::TearDown();
    }
    // A user's click on a menu item.
    static void Click(const std::string& name, int16_t index) {
        QAction* a = MenuItem(name, index);
        ASSERT_NE(a, nullptr) << name << " " << index;
        a->trigger();
    }
    // A list opening under the menu bar (its title's click).
    static void Opens(const std::string& list) { emit MenuList(list)->aboutToShow(); }

    struct Sent {
        int16_t id;
        int32_t value;
        std::string text;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent_;
};

// ---------------------------------------------------------------------------
// Tool submenus and options

TEST_F(ToolMenusTest, ToolsMenuEnablesTheSymmetryByPatternAndOpensSubmenusWithoutPopups) {
    Opens("m_Tools");
    for (const char* t : {"m_CSshapes", "m_AutoBS", "m_ChBt", "m_Fill", "m_Picker", "m_Symmetry"})
        EXPECT_FALSE(MenuIsEnabled(t, kMenuTitle)) << t;
    auto o = Open({StripThread("310", 0), StripBead("02014", 0xFF)});
    MenuEnabled("m_Fill", kMenuTitle, true);
    MenuEnabled("m_Picker", kMenuTitle, true);
    Opens("m_Tools");
    EXPECT_TRUE(MenuIsEnabled("m_Symmetry", kMenuTitle));
    EXPECT_TRUE(MenuIsEnabled("m_FillOp", 1));   // a floss pen fills with its colour
    EXPECT_FALSE(MenuIsVisible("m_FillOp", 99));
    // The fill submenu opened from the bar selects the fill tool, no pop-up.
    Opens("m_FillOp");
    EXPECT_EQ(Win().Tool, 13);
    Opens("m_PickerOp");
    EXPECT_EQ(Win().Tool, 14);
    EXPECT_TRUE(popups_.empty());
    emit MenuList("m_Tools")->aboutToHide();
    Press(panels_->pPal, Qt::RightButton, ToolButtonCentre(13), 150);
    EXPECT_EQ(popups_, std::vector<std::string>{"m_FillOp"});
    // A bead pen cannot fill with its colour; an embroidery pattern has no
    // symmetry.
    Win().CurPen = 2;
    Opens("m_Tools");
    EXPECT_FALSE(MenuIsEnabled("m_FillOp", 1));
    o->EmbStitches.resize(2);
    o->EmbStitchCount = 1;
    Opens("m_Tools");
    EXPECT_FALSE(MenuIsEnabled("m_Symmetry", kMenuTitle));
}

// Edit > Selection mode opened under the menu bar chooses the selection tool
// without a pop-up; the palette's own pop-up of the same list is one press
// (one undo entry), not a second one from the list's opening.
TEST_F(ToolMenusTest, TheSelectionModeTitleChoosesTheSelectionTool) {
    auto o = Open(Threads(2));
    Win().Tool = 1;
    Opens("m_Edition");
    Opens("m_SelItemsOp");
    EXPECT_EQ(Win().Tool, 0);
    EXPECT_TRUE(popups_.empty());
    EXPECT_EQ(ToolPopupFlags[0], 0);
    emit MenuList("m_Edition")->aboutToHide();
    Win().Tool = 1;
    ToolPopupShowLink = [this](const std::string& list) {
        popups_.push_back(list);
        emit MenuList(list)->aboutToShow();
    };
    const int32_t entries = o->UndoEntryCount;
    Press(panels_->pPal, Qt::RightButton, ToolButtonCentre(0), 150);
    EXPECT_EQ(popups_, std::vector<std::string>{"m_SelItemsOp"});
    EXPECT_EQ(Win().Tool, 0);
    EXPECT_EQ(o->UndoEntryCount - entries, 1);
}

// Opening Tools > Options closes the instant-help hint.
TEST_F(ToolMenusTest, TheOptionsSubmenuClosesTheHint) {
    CfgTinyGUI = 0;
    CfgPopHelp = -1;
    DialogShow(1);
    ASSERT_FALSE(TooltipForm.isNull());
    Opens("m_Options");
    QApplication::processEvents();
    EXPECT_TRUE(TooltipForm.isNull() || !TooltipForm->isVisible());
}

TEST_F(ToolMenusTest, OptionItemsSetTheirModes) {
    Open(Threads(2));
    struct Case {
        const char* menu;
        int16_t index;
        int16_t* value;
        int16_t before, after;
    };
    const Case cases[] = {
        {"m_BSmode", 0, &BackStitchMode, 0, 1},        {"m_BSmode", 1, &BackStitchMode, 0, 2},
        {"m_BSmode", 10, &BackStitchMode, 5, 0},       {"m_BSmode", 13, &BackStitchMode, 0, 5},
        {"m_BSmode", 15, &BackStitchMode, 0, 7},       {"m_CSmode", 0, &ShapeMode, 0, 1},
        {"m_CSmode", 4, &ShapeMode, 0, 5},             {"m_CSmode", 99, &ShapeMode, 3, 0},
        {"m_IslMode", 0, &IslandMode, 3, 2},           {"m_IslMode", 1, &IslandMode, 2, 3},
        {"m_IslMode", 11, &IslandMode, 1, 3},          {"m_PickerOpUnl", 2, &PickerUnderlayMode, 129, 130},
        {"m_PickerOpUnl", 0, &PickerUnderlayMode, 2, 0}, {"m_PickerOpUnl", 50, &PickerUnderlayMode, 1, 129},
        {"m_PickerOpUnl", 50, &PickerUnderlayMode, 130, 2},
    };
    for (const Case& c : cases) {
        *c.value = c.before;
        Click(c.menu, c.index);
        EXPECT_EQ(*c.value, c.after) << c.menu << " " << c.index;
    }
    // "Select a shape..." with the chooser left without a pick: no shape.
    ShapeMode = 2;
    {
        auto a = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) { f.BtnClick(); });
        Click("m_CSmode", 5);
    }
    EXPECT_EQ(ShapeMode, 0);
    // The fill pattern dialog the menu opens: cancelled, a plain fill;
    // accepted, the motif it showed.
    const auto sizes = FillSize;
    const auto rows = FillRows;
    const int16_t pen1 = FillPen1, pen2 = FillPen2;
    int shown = 0;
    for (const auto& [button, after] : {std::pair{0, int16_t(0)}, std::pair{1, int16_t(4)}}) {
        FillMode = 4;
        DialogKind = 5;
        {
            auto a = tmtest::WhenShown<UI_FillPat>([&shown, button](UI_FillPat& f) {
                ++shown;
                f.cBtn[static_cast<size_t>(button)]->click();
            });
            Click("m_FillOp", 0);
        }
        EXPECT_EQ(FillMode, after) << button;
        EXPECT_EQ(DialogKind, button == 1 ? -1 : 0) << button;
    }
    EXPECT_EQ(shown, 2);
    FillSize = sizes;
    FillRows = rows;
    FillPen1 = pen1;
    FillPen2 = pen2;
    FillMode = 0;
}

TEST_F(ToolMenusTest, ShapeFromAFileTakesTheOutlineWhenTheFillIsEmpty) {
    Open(Threads(1));
    const std::string saved = FolderShapes;
    FolderShapes = temp_.path();
    const std::string triangle = "\"en:Shape\"\r\n3\r\n0,-0.4\r\n0.4,0.4\r\n-0.4,0.4\r\n";
    tmtest::WriteFile(temp_.file("Star.csh"), "");
    tmtest::WriteFile(temp_.file("Star.osh"), triangle);
    tmtest::WriteFile(temp_.file("Moon.csh"), triangle);
    // The chooser lists Moon (tile 1) and Star (tile 2); the user clicks a
    // tile of the mode asked for.
    int16_t asked = 0;
    const auto pickTile = [&](int k) {
        return tmtest::WhenShown<UI_SelShp>([&asked, k](UI_SelShp& f) {
            asked = f.Mode;
            f.PrvMouseUp(1, (float(k - 1) + 0.5f) * f.CellWidth, 0.5f * f.CellHeight);
        });
    };
    {
        auto a = pickTile(2);
        Click("m_CSmode", 5);
    }
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(ShapeMode, 6);
    EXPECT_EQ(ShapeToolFile, temp_.file("Star.osh"));
    {
        auto a = pickTile(1);
        Click("m_CSmode", 6);
    }
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(ShapeMode, 7);
    EXPECT_EQ(ShapeToolFile, temp_.file("Moon.csh"));
    // No pick: no shape.
    {
        auto a = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) { f.BtnClick(); });
        Click("m_CSmode", 5);
    }
    EXPECT_EQ(ShapeMode, 0);
    FolderShapes = saved;
}

TEST_F(ToolMenusTest, SymmetryModeKeepsTheAxisBitCentresAndIsUndone) {
    auto o = Open(Threads(1));
    PatWidth = 10;
    PatHeight = 7;
    Win().SymAxisX = 0.0f;
    Win().SymAxisY = 5.0f;
    Win().Symmetry = 16;
    Click("m_SymmetryOp", 3);
    EXPECT_EQ(Win().Symmetry, 16 + 3);
    EXPECT_FLOAT_EQ(Win().SymAxisX, 5.5f);
    EXPECT_FLOAT_EQ(Win().SymAxisY, 4.0f);
    Click("m_SymmetryOp", 0);
    EXPECT_EQ(Win().Symmetry, 16);
    Click("m_SymmetryOp", 52);
    EXPECT_EQ(Win().Symmetry, 0);
    o->UndoLoad(0);
    EXPECT_EQ(Win().Symmetry, 16);
    o->UndoLoad(0);
    o->UndoLoad(0);
    EXPECT_EQ(Win().Symmetry, 16);
    EXPECT_FLOAT_EQ(Win().SymAxisX, 0.0f);
    EXPECT_FLOAT_EQ(Win().SymAxisY, 5.0f);
}

TEST_F(ToolMenusTest, EditMenuUndoesSelectsAndLeavesDialogsToTheWindow) {
    auto o = Open(Threads(2));
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(4), 150);
    MenuEnabled("m_Edit", 0, true);  // the main timer enables it while there is something to undo
    Click("m_Edit", 0);
    EXPECT_EQ(Win().Tool, 1);
    Click("m_Edit", 2);
    EXPECT_EQ(Win().Tool, 0);
    struct Case {
        int16_t index;
        int32_t flag;
    };
    for (const Case c : {Case{1, 0x40000}, Case{2, 0x80000}, Case{11, 0x8000000}, Case{12, 0x10000000}}) {
        Win().UpdateFlags = 0;
        MenuEnabled("m_Edit2", c.index, true);
        Click("m_Edit2", c.index);
        EXPECT_EQ(Win().UpdateFlags, c.flag) << c.index;
    }
    // The Edit menu hides the pop-up endings of its lists and prepares them.
    MenuPopupItemsShow("m_PaletteOp", true);
    MenuEnabled("m_Palette", kMenuTitle, true);
    Opens("m_Edition");
    EXPECT_FALSE(MenuIsVisible("m_PaletteOp", 99));
    EXPECT_EQ(ToolPopupFlags[1], -1);
    emit MenuList("m_Edition")->aboutToHide();
    EXPECT_EQ(ToolPopupFlags[1], 0);
    (void)o;
}

// ---------------------------------------------------------------------------
// Forwarding

TEST_F(ToolMenusTest, PopupItemsSendTheirCommandIds) {
    Open(Threads(1));
    struct Case {
        const char* menu;
        int16_t index;
        int16_t id;  // -1: nothing sent
    };
    const Case cases[] = {
        {"m_BsEdOp", 0, 50},      {"m_BsEdOp", 2, -1},        {"m_BsEdOp", 4, 54},       {"m_BsStOp", 7, 67},
        {"m_BsStOp", 14, 74},     {"m_CharmOp", 33, 133},     {"m_CharmOp", 37, 137},    {"m_CharmOp", 39, 139},
        {"m_CharmOp", 40, -1},    {"m_CharmOp", 41, -1},      {"m_CharmOp", 89, 189},    {"m_CharmOpCo", 7, 158},
        {"m_CharmOpCt", 7, 197},  {"m_CharmOpSh", 3, 188},    {"m_CharmOpTr", 3, 149},   {"m_CharmOpTr", 4, 280},
        {"m_CharmOpZf", 19, 269}, {"m_CharmOpZo", 2, 172},    {"m_CharmOpZo", 10, 700},  {"m_CutoutOp", 0, 160},
        {"m_CutoutOpLgd", 4, 229}, {"m_CutoutOpOut", 3, 247}, {"m_CutoutOpShp", 1, 241}, {"m_LibChaOp", 1, 351},
        {"m_LibraryOp", 5, 305},  {"m_ObjectOp", 0, 100},     {"m_ObjectOp", 15, -1},    {"m_ObjectOp", 22, -1},
        {"m_ObjectOp", 23, 123},  {"m_ObjectOpStack", 0, 700}, {"m_CharmOp", 99, -1},
    };
    for (const Case& c : cases) {
        sent_.clear();
        Click(c.menu, c.index);
        if (c.id < 0) EXPECT_TRUE(sent_.empty()) << c.menu << " " << c.index;
        else EXPECT_EQ(sent_, (std::vector<Sent>{{c.id, 0, ""}})) << c.menu << " " << c.index;
    }
    // Lock and the two unlock items all send 124, with the value 0, 1, 2.
    sent_.clear();
    Click("m_CharmOp", 24);
    Click("m_ObjUnlckOp", 0);
    Click("m_ObjUnlckOp", 1);
    EXPECT_EQ(sent_, (std::vector<Sent>{{124, 0, ""}, {124, 1, ""}, {124, 2, ""}}));
    // Without the test's stand-in the region command reaches the object,
    // which has no region selected: nothing happens and nothing is missing.
    MenuLinks.ObjectMenuClick = nullptr;
    LastMissingNotice.clear();
    Click("m_CutoutOp", 0);
    EXPECT_EQ(LastMissingNotice, "");
}

TEST_F(ToolMenusTest, ItemsWithDialogsSendOnlyWhenConfirmed) {
    Open(Threads(1));
    // Not built dialogs: told which, nothing sent. The repeat dialog needs an
    // object being edited: without one nothing opens and nothing is sent.
    LastMissingNotice.clear();
    Click("m_ObjectOp", 13);
    EXPECT_TRUE(LastMissingNotice.empty());
    // The style dialog of the program, accepted without a change: nothing sent.
    bool styleShown = false;
    {
        auto style = WhenShown<UI_MyCharmSt>([&](UI_MyCharmSt& f) {
            styleShown = true;
            f.Btn[1]->click();
        });
        Click("m_CharmOp", 38);
    }
    EXPECT_TRUE(styleShown);
    EXPECT_TRUE(sent_.empty());
    // A style chosen for a picture and accepted: the styled picture's file
    // goes with the command.
    {
        auto style = WhenShown<UI_MyCharmSt>([&](UI_MyCharmSt& f) {
            f.Source = QImage(12, 8, QImage::Format_RGB32);
            f.Source.fill(0x00C08040);
            f.Flt[3]->click();
            f.Btn[1]->click();
        });
        Click("m_CharmOp", 38);
    }
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].id, 138);
    EXPECT_EQ(sent_[0].text.rfind(FolderTemp + "/TmpCha", 0), 0u) << sent_[0].text;
    EXPECT_TRUE(std::filesystem::is_regular_file(sent_[0].text));
    sent_.clear();
    {
        auto refuse = WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[0]->click(); });
        Click("m_CharmOpZf", 51);
    }
    EXPECT_TRUE(sent_.empty());
    {
        auto confirm = WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        Click("m_CharmOpZf", 51);
    }
    EXPECT_EQ(sent_, (std::vector<Sent>{{183, 0, ""}}));
}

TEST_F(ToolMenusTest, GlobalChangeItemsChangeThePatternAsOneUndoStep) {
    auto o = Open(Threads(1));
    o->CellRecords.push_back(CellRecord{1, 1, 1, 1, 0});
    o->CellGrid(2, 2) = 1;
    o->ClassSetData(0, 0);
    const std::string before = Saved(*o);
    Click("m_GlobChg", 0);  // crosses to petite stitches
    const CellRecord& r = o->CellRecords[static_cast<size_t>(o->CellGrid(2, 2))];
    EXPECT_EQ(r.Marks, 15);
    o->UndoLoad(0);
    EXPECT_EQ(Saved(*o), before);
    Click("m_GlobChg", 4);  // a submenu title: nothing
    EXPECT_EQ(Saved(*o), before);
}

// ---------------------------------------------------------------------------
// Context menu preparation

TEST_F(ToolMenusTest, PathEditMenuFollowsThePathAndTheClosingItems) {
    auto o = Open(Threads(1));
    struct Case {
        int runs;
        int16_t tiny, withClose;
        bool shown;
    };
    for (const Case c : {Case{0, 0, -1, false}, Case{2, 0, 0, true}, Case{2, -1, -1, false}}) {
        o->EmbRuns.resize(static_cast<size_t>(c.runs) + 1);
        o->EmbRunCount = c.runs;
        o->EmbRunFlag = -1;
        CfgTinyGUI = c.tiny;
        o->PopupIni(0, c.withClose);
        for (int16_t i = 4; i <= 10; ++i) EXPECT_EQ(MenuIsVisible("m_EmbEditOp", i), c.shown) << i;
        EXPECT_EQ(MenuIsVisible("m_EmbEditOp", 99), c.withClose != 0);
        EXPECT_TRUE(MenuIsChecked("m_EmbEditOp", 4));
    }
    CfgTinyGUI = 0;
    // A kind outside 0..5 changes nothing.
    MenuVisible("m_SelOp", 99, true);
    o->PopupIni(6, 0);
    o->PopupIni(-1, 0);
    EXPECT_TRUE(MenuIsVisible("m_SelOp", 99));
}

TEST_F(ToolMenusTest, SelectionAndCharmMenusFollowWhatIsSelected) {
    // The selection of a knitting pattern: no change, no charm.
    auto k = Open(Threads(1), 1);
    k->PopupIni(1, 0);
    for (int16_t i : {0, 1}) EXPECT_TRUE(MenuIsEnabled("m_SelOp", i)) << i;
    for (int16_t i : {3, 19, 21, 22, 23, 24}) EXPECT_FALSE(MenuIsEnabled("m_SelOp", i)) << i;
    EXPECT_FALSE(MenuIsVisible("m_SelOp", 99));
    // A charm with a text that cannot be small and a picture in shape 5, on
    // the middle layer, at 100 %.
    auto o = Open(Threads(1));
    const int16_t cs = ObjectCreate(slot_, "Charm", o->ObjectId, 1, 1, 2, 2, 1, 2);
    c_Object* charm = ObjectTable[cs].Obj.get();
    charm->CharmElements = {CharmElement{}, CharmElement{1, 0, 0, 1, 1, 0, 1 | 4, 0, 0, 0, 0},
                            CharmElement{13, 0, 0, 1, 1, 0, 5 << 3, 0, 0, 0, 1}};
    charm->CharmElementCount = 2;
    o->EditObject = cs;
    o->PopupIni(3, -1);
    EXPECT_TRUE(MenuIsEnabled("m_CharmOp", 31));
    EXPECT_FALSE(MenuIsEnabled("m_CharmOp", 32));
    for (int16_t i : {33, 34, 35, 40, 41}) EXPECT_TRUE(MenuIsEnabled("m_CharmOp", i)) << i;
    EXPECT_FALSE(MenuIsEnabled("m_CharmOp", 37));  // the pattern allows no zoom of it
    EXPECT_TRUE(MenuIsChecked("m_CharmOpOl", 5));
    EXPECT_TRUE(MenuIsEnabled("m_CharmOpOl", 11));
    EXPECT_TRUE(MenuIsChecked("m_CharmOpEd", 1));
    EXPECT_FALSE(MenuIsChecked("m_CharmOpEd", 2));
    EXPECT_TRUE(MenuIsChecked("m_CharmOpZo", 2));
    EXPECT_TRUE(MenuIsChecked("m_CharmOpZf", 0));
    EXPECT_FALSE(MenuIsEnabled("m_CharmOpZf", 51));
    EXPECT_FALSE(MenuIsEnabled("m_CharmOp", 89));  // no web address
    EXPECT_TRUE(MenuIsVisible("m_CharmOp", 99));
}

TEST_F(ToolMenusTest, RegionMenuShowsWhatTheRegionKindOffers) {
    auto o = Open(Threads(1));
    o->LineRecords = {BSRecord{}, BSRecord{2, 6, 2, 4, 3, 4}, BSRecord{2, 6, 2, 4, 1 * 4 + 2 * 16, 51},
                      BSRecord{2, 4, 2, 4, 0, 1}};
    o->LineRecordCount = 3;
    o->SelRegion = 1;  // a drawn rectangle with legend 3
    o->PopupIni(5, -1);
    EXPECT_TRUE(MenuIsVisible("m_CutoutOp", 1));
    EXPECT_FALSE(MenuIsVisible("m_CutoutOp", 2));
    EXPECT_FALSE(MenuIsVisible("m_CutoutOp", 3));
    EXPECT_TRUE(MenuIsChecked("m_CutoutOpLgd", 3));
    EXPECT_EQ(MenuCaptionOf("m_CutoutOp", 0), LangText(0x15B1, "2"));
    o->SelRegion = 2;  // a detail window: shape 1, outline 2
    o->PopupIni(5, -1);
    EXPECT_FALSE(MenuIsVisible("m_CutoutOp", 1));
    EXPECT_TRUE(MenuIsVisible("m_CutoutOp", 2));
    EXPECT_TRUE(MenuIsVisible("m_CutoutOp", 3));
    EXPECT_TRUE(MenuIsChecked("m_CutoutOpShp", 1));
    EXPECT_TRUE(MenuIsChecked("m_CutoutOpOut", 2));
    EXPECT_EQ(MenuCaptionOf("m_CutoutOp", 0), LangText(0x15AE));
    EXPECT_EQ(MenuCaptionOf("m_CutoutOpShp", 3), LangText(0x15BF, "2"));
    o->HotLine = 1;    // the outlined rectangle is not the selected region
    o->SelRegion = 3;  // a cut region
    o->PopupIni(5, -1);
    EXPECT_EQ(MenuCaptionOf("m_CutoutOp", 0), LangText(0x15B1, "1"));
}

TEST_F(ToolMenusTest, ObjectMenuOffersTheMovesOfItsPlaceInTheStack) {
    auto o = Open(Threads(1));
    std::vector<int16_t> placed;
    for (int i = 0; i < 3; ++i) placed.push_back(ObjectCreate(slot_, "Object", o->ObjectId, 1, 1, 2, 2, 0, 0));
    o->CharmPlacements = {CharmPlace{}};
    for (int16_t s : placed) o->CharmPlacements.push_back(CharmPlace{s, 1, 1, 2, 2, 0});
    o->CharmPlaceCount = 3;
    o->EditObject = placed[0];
    struct Case {
        int16_t placement;
        int16_t behavior;
        std::array<bool, 4> moves;  // to top, up, down, to bottom
        bool zPosition;
    };
    const Case cases[] = {
        {1, 0x800, {true, true, false, false}, true},
        {2, 0x800, {true, false, false, true}, true},
        {3, 0x800, {false, false, true, true}, true},
        {1, 0, {true, true, false, false}, false},
    };
    for (const Case& c : cases) {
        o->NearObject = c.placement;
        CfgBehavior = c.behavior;
        o->PopupIni(2, -1);
        for (int16_t i = 0; i < 4; ++i)
            EXPECT_EQ(MenuIsEnabled("m_ObjectOpStack", i), c.moves[static_cast<size_t>(i)]) << c.placement << " " << i;
        EXPECT_EQ(MenuIsEnabled("m_ObjectOp", 15), c.zPosition) << c.placement;
    }
}

} // namespace
