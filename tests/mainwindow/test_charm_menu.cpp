// The charm and button menu of the main window: the side panels slide closed
// before a designer opens, "Close this menu" leaves them as they are.
#include "ToolStripsSupport.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/b_Dialogs.h"
#include "core/UI_FloatMsg.h"
#include "core/b_MenuItems.h"
#include "dialogs/UI_InpTxt.h"
#include "dialogs/b_MyText.h"
#include "dialogs/b_TextInput.h"
#include "pattern/b_HandlerObjects.h"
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

// Counts how often the floating wait message comes up.
class FloatMsgShowsTo : public QObject {
public:
    int shows = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<UI_FloatMsg*>(o)) ++shows;
        return false;
    }
};

// "My text" in the shaded style: the wait message comes up for the slow
// pass only, not again when the same text, font and shape are made in
// another colour; each accepted charm is the window's and the tool is the
// charm tool.
TEST_F(CharmMenuTest, ShadedMyTextSaysWaitOnlyWhenItComputes) {
    Open(Threads(2));
    const std::string last = MyTextLast, font = MyTextFont;
    const std::array<int16_t, 6> settings = MyTextSettings;
    const int16_t folderKind = CharmFolderKind;
    const std::string folderGiven = CharmFolderGiven;
    MyTextCacheText.clear();
    MyTextCacheFont.clear();
    MyTextCacheShape = 0;
    MyTextFont = "DejaVu Sans";
    FloatMsgShowsTo counter;
    qApp->installEventFilter(&counter);
    std::vector<int> shows;
    for (int16_t colour : {1, 4}) {
        MyTextSettings = {4, colour, 2, 0, 0, 0};
        counter.shows = 0;
        {
            auto w = tmtest::WhenShown<UI_InpTxt>([](UI_InpTxt& f) {
                f.Txt0->setText(QStringLiteral("Ab"));
                f.Btn[1]->click();
            });
            MenuClick("m_ChBtOp", 2);
        }
        shows.push_back(counter.shows);
        EXPECT_EQ(DialogResults[2], 2);
        EXPECT_EQ(DialogResults[1], colour);
        EXPECT_NE(InsertObjectTables[2][static_cast<size_t>(CurrentWindow)], 0);
        EXPECT_EQ(Win().Tool, 11);
    }
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(shows, (std::vector<int>{1, 0}));
    EXPECT_EQ(FloatMsgForm(), nullptr);
    MyTextLast = last;
    MyTextFont = font;
    MyTextSettings = settings;
    CharmFolderKind = folderKind;
    CharmFolderGiven = folderGiven;
    // The object table is reset after the test: the window keeps no slot.
    InsertObjectTables[2][static_cast<size_t>(CurrentWindow)] = 0;
}

} // namespace
