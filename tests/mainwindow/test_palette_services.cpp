// The panels that follow a change of the current pen from the palette strip:
// the available-colours panel is laid out again in its size, and the palette
// lists' menu and the symbols panel show the new pen.
#include "ToolStripsSupport.h"

#include <QComboBox>
#include <QListWidget>
#include <QStatusBar>

#include "core/b_Controls.h"
#include "core/c_Lang.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_PaletteCommands.h"
#include "mainwindow/b_PaletteStrip.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_ToolPalette.h"
#include "mainwindow/UI_Main.h"

using namespace tme;

namespace {

class PaletteServicesTest : public tmtest::ToolStripsTest {
protected:
    void SetUp() override {
        ToolStripsTest::SetUp();
        PalStripFirst = 0;
        savedForm_ = MainForm;
        MainForm = &form_;
    }
    void TearDown() override {
        MainForm = savedForm_;
        ToolStripsTest::TearDown();
    }

    QWidget* savedForm_ = nullptr;
};

TEST_F(PaletteServicesTest, PenChangeRefreshesTheShownPanels) {
    struct Case {
        bool avail, symbols;
    } const cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.avail) + std::to_string(c.symbols));
        std::vector<PalEnt> pens = Threads(3);
        pens[0].MakerName[1] = "Anchor & Co";
        Open(pens);
        ColourPaletteDraw(0);
        panels_->AvPanel->setVisible(c.avail);
        panels_->SmPanel->setVisible(c.symbols);
        MenuCaption("m_AvailPalOp", 0, "before");
        panels_->SmChr[1]->ClearPicture();
        // The list was left at some other height.
        MoveTw(panels_->AvLst, LeftTw(panels_->AvLst), TopTw(panels_->AvLst), WidthTw(panels_->AvLst), 600);
        Press(panels_->cPal, Qt::LeftButton, 2 * 300 + 150, 150);
        EXPECT_EQ(Win().CurPen, 3);
        // The palette lists' menu names the maker of the pen pressed from
        // (its ampersand shown as one) before the pen changes.
        if (c.avail) EXPECT_EQ(MenuCaptionOf("m_AvailPalOp", 0), LangText(0x14A1, "1") + " \xAB" "Anchor && Co\xBB");
        else EXPECT_EQ(MenuCaptionOf("m_AvailPalOp", 0), "before");
        // The shown symbols panel draws its grid again for the new pen.
        EXPECT_EQ(panels_->SmChr[1]->HasPicture(), c.symbols);
        // The shown available-colours panel is laid out in its size.
        const AvailLayoutResult want = AvailLayout(MainClientHeightTw(), HeightTw(panels_->UpPanel),
                                                   TopTw(panels_->AvPrv), 0.0);
        if (c.avail) EXPECT_NEAR(HeightTw(panels_->AvLst), std::max(0.0, want.ListHeight), TwipsPerPixelY);
        else EXPECT_NEAR(HeightTw(panels_->AvLst), 600.0, TwipsPerPixelY);
        WindowTableReset();
        ObjectTableReset();
    }
}

// A right press of the selection tool on a selected region prepares the
// region menu for that region and shows it.
TEST_F(PaletteServicesTest, RightPressOnASelectedRegionShowsItsMenu) {
    auto o = Open(Threads(1));
    o->LineRecords = {BSRecord{}, BSRecord{2, 6, 2, 4, 0, 1}, BSRecord{2, 6, 2, 4, 3, 4}};
    o->LineRecordCount = 2;
    Win().Tool = 0;
    Win().ViewCount = {4, 3};
    struct {
        int32_t region;
        const char* caption;   // of item 0
    } const cases[] = {{1, "1"}, {2, "2"}};
    const int16_t mode = SelItemMode;
    SelItemMode = 1;   // a region mode keeps the selected region
    for (const auto& c : cases) {
        popups_.clear();
        o->SelRegion = c.region;
        o->MouseDown(2, 0.5f, 0.5f, 0);
        EXPECT_EQ(popups_, std::vector<std::string>{"m_CutoutOp"});
        EXPECT_EQ(MenuCaptionOf("m_CutoutOp", 0), LangText(0x15B1, c.caption));
        EXPECT_EQ(MenuIsVisible("m_CutoutOp", 1), c.region == 2);   // a drawn rectangle's legend
    }
    SelItemMode = mode;
}

} // namespace
