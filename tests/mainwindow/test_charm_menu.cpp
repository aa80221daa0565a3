// The charm and button menu of the main window: the side panels slide closed
// before a designer opens, "Close this menu" leaves them as they are.
#include "ToolStripsSupport.h"

#include <QPushButton>

#include "core/b_Dialogs.h"
#include "core/b_MenuItems.h"
#include "dialogs/UI_MyCharmE.h"
#include "dialogs/UI_MyCharmF.h"

using namespace tme;

namespace {

class CharmMenuTest : public tmtest::ToolStripsTest {
protected:
    std::vector<PictureBox*> SidePanels() const {
        return {panels_->CsPanel, panels_->TxPanel, panels_->LbPanel, panels_->AvPanel};
    }
    void ShowPanels() {
        for (PictureBox* p : SidePanels()) p->show();
    }
    int OpenPanels() const {
        int n = 0;
        for (PictureBox* p : SidePanels()) n += p->isHidden() ? 0 : 1;
        return n;
    }
};

TEST_F(CharmMenuTest, TheSidePanelsCloseBeforeADesignerOpens) {
    Open(Threads(2));
    ShowPanels();
    ASSERT_EQ(OpenPanels(), 4);
    int seen = -1;
    {
        auto w = tmtest::WhenShown<UI_MyCharmE>([&](UI_MyCharmE& f) {
            seen = OpenPanels();
            f.Btn[0]->click();
        });
        MenuClick("m_ChBtOp", 3);
    }
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(DialogKind, 0);
    EXPECT_EQ(Win().Tool, 1);   // the cancelled empty charm leaves the tool alone

    ShowPanels();
    seen = -1;
    {
        auto w = tmtest::WhenShown<UI_MyCharmF>([&](UI_MyCharmF& f) {
            seen = OpenPanels();
            f.Btn[5]->click();
        });
        MenuClick("m_ChBtOp", 4);
    }
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(OpenPanels(), 0);
}

TEST_F(CharmMenuTest, CloseThisMenuLeavesThePanelsOpen) {
    Open(Threads(2));
    ShowPanels();
    MenuClick("m_ChBtOp", 99);
    EXPECT_EQ(OpenPanels(), 4);
    EXPECT_EQ(notices_, 0);
}

} // namespace
