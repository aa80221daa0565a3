// The palette strip of the main window and the palette pop-up's commands:
// presses with synthetic mouse events pick the pen (one undo step, the tool
// the pen allows, the frame drawn), the pop-up, the hint, the drag of one pen
// onto another and the scroll arrows; the palette commands change the pattern
// with one undo step that gives the content back byte for byte.
#include "ToolStripsSupport.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/UI_MyStock.h"
#include "dialogs/UI_Usage.h"
#include "core/UI_AskMe.h"
#include "core/c_Floss.h"
#include "core/c_ToolTip.h"
#include "mainwindow/b_PaletteCommands.h"
#include "mainwindow/b_PaletteStrip.h"
#include "mainwindow/b_TickRequests.h"
#include "mainwindow/b_ToolPalette.h"
#include "render/b_PaletteStrips.h"

using namespace tme;
using tmtest::StripBead;
using tmtest::StripThread;
using tmtest::WhenShown;

namespace {

class PaletteStripTest : public tmtest::ToolStripsTest {
protected:
    void SetUp() override {
        ToolStripsTest::SetUp();
        PalStripFirst = 0;
        PaletteArrowDir = PaletteArrowTicks = 0;
        PaletteDragActive = false;
    }
    // Lays the strip out for the current window.
    void Draw() { ColourPaletteDraw(0); }
    QRgb Pixel(int x, int y) const { return panels_->cPal->Image().pixel(x, y) & 0xFFFFFF; }
    static QRgb Mark() { return ColorToQRgb(SkinColors[9]) & 0xFFFFFFu; }
};

TEST_F(PaletteStripTest, PressPicksThePenAsOneUndoStepAndFramesIt) {
    auto o = Open(Threads(5));
    Draw();
    const int32_t entries = o->UndoEntryCount;
    Press(panels_->cPal, Qt::LeftButton, 2 * 300 + 150, 150);
    EXPECT_EQ(Win().CurPen, 3);
    EXPECT_EQ(o->UndoEntryCount, entries + 1);
    EXPECT_EQ(Pixel(40, 0), Mark());   // the frame stands at slot 2
    EXPECT_NE(Pixel(0, 0), Mark());
    // The pen already current: no undo step.
    Press(panels_->cPal, Qt::LeftButton, 2 * 300 + 150, 150);
    EXPECT_EQ(o->UndoEntryCount, entries + 1);
    o->UndoLoad(0);
    EXPECT_EQ(Win().CurPen, 1);
    // A position beyond the last pen means the last pen; the scroll counts.
    EXPECT_EQ(PaletteStripPenAt(*o, 99 * 300), 5);
    PalStripFirst = 2;
    EXPECT_EQ(PaletteStripPenAt(*o, 450), 4);
}

TEST_F(PaletteStripTest, APenThatForbidsTheToolReplacesItAndClosesItsPanels) {
    Open({StripThread("310", 0x000000), StripBead("02014", 0x2020C0)});
    Draw();
    Win().Tool = 3;
    panels_->TxPanel->show();
    panels_->CsPanel->show();
    Press(panels_->cPal, Qt::LeftButton, 450, 150);
    EXPECT_EQ(Win().CurPen, 2);
    EXPECT_EQ(Win().Tool, 8);                       // the bead tool
    EXPECT_EQ(panels_->pPal->Image().pixel(160, 0) & 0xFFFFFF, Mark());  // framed on the palette
    EXPECT_TRUE(panels_->TxPanel->isHidden());
    EXPECT_TRUE(panels_->CsPanel->isHidden());
}

TEST_F(PaletteStripTest, RightPressOpensThePopupUnlessTheMenuBarShowsIt) {
    Open(Threads(3));
    Draw();
    Press(panels_->cPal, Qt::RightButton, 150, 150);
    EXPECT_EQ(popups_, std::vector<std::string>{"m_PaletteOp"});
    ToolPopupFlags[1] = -1;
    Press(panels_->cPal, Qt::RightButton, 450, 150);
    EXPECT_EQ(popups_.size(), 1u);
    EXPECT_EQ(ToolPopupFlags[1], 0);
    EXPECT_EQ(Win().CurPen, 2);  // the pen is chosen all the same
    // The press of the program at the current pen's cell: pen 3 with two
    // positions scrolled off stands in the first cell.
    Win().CurPen = 3;
    PalStripFirst = 2;
    PalettePenClick(2);
    EXPECT_EQ(Win().CurPen, 3);
    EXPECT_EQ(popups_.size(), 2u);
}

TEST_F(PaletteStripTest, HintCountsPensAndDistinctThreads) {
    std::vector<PalEnt> pens = Threads(12);
    auto o = Open(pens);
    EXPECT_EQ(PaletteStripHint(*o, 2),
              LangText(0x152D, "12") + "\r\nDMC 302 Colour 302\r\n" + LangText(0x1040));
    pens[5].FlossNo[1] = "301";  // shares its thread with pen 1
    pens[6].MakerCode[2] = "DMC";  // a blend whose second thread is pen 3's
    pens[6].FlossNo[2] = "303";
    auto o2 = Open(pens);
    const std::string hint = PaletteStripHint(*o2, 7);
    EXPECT_EQ(hint.substr(0, hint.find("\r\n")), LangText(0x152D, "12") + "  (11)");
    EXPECT_NE(hint.find("Colour 307 " + LangText(0x1511, "1", "1")), std::string::npos);
    CfgTinyGUI = -1;
    EXPECT_EQ(PaletteStripHint(*o2, 7).find(LangText(0x1040)), std::string::npos);
    CfgTinyGUI = 0;
    PaletteStripMouseMove(0, 0, 150, 150);
    EXPECT_EQ(panels_->MainToolTip->ToolText(panels_->cPal), PaletteStripHint(*o2, 1));
}

TEST_F(PaletteStripTest, DragOntoAPenOfTheSameKindOffersTheDropCommands) {
    Open({StripThread("310", 0x000000), StripThread("321", 0x0000C0), StripBead("02014", 0x2020C0)});
    Draw();
    // Press on pen 1, drag with the button held to pen 2, release there.
    QTest::mousePress(panels_->cPal, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(15, 10), panels_->cPal->mapToGlobal(QPointF(15, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panels_->cPal, &move);
    EXPECT_TRUE(PaletteDragActive);
    QTest::mouseRelease(panels_->cPal, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    EXPECT_FALSE(PaletteDragActive);
    EXPECT_EQ(popups_, std::vector<std::string>{"m_PalDragOp"});
    EXPECT_EQ(Win().DropPen, 2);
    EXPECT_EQ(MenuCaptionOf("m_PalDragOp", 1), LangText(0x1462, "\xAB" "DMC 310\xBB", "\xAB" "DMC 321\xBB"));
    // Onto a bead or onto itself: nothing.
    PaletteStripDragDrop(750);
    PaletteStripDragDrop(150);
    EXPECT_EQ(popups_.size(), 1u);
}

TEST_F(PaletteStripTest, HeldArrowScrollsEverySecondTickUntilTheEnd) {
    form_.resize(400, 200);  // two swatches and the arrows
    auto o = Open(Threads(6));
    Draw();
    ASSERT_EQ(o->PaletteShown, 2);
    EXPECT_FALSE(panels_->cPmv->isHidden());
    PaletteArrowsMouseDown(1, 0, 450, 150);
    EXPECT_EQ(PaletteArrowDir, 1);
    std::vector<int16_t> scrolls;
    for (int i = 0; i < 10; ++i) {
        PaletteArrowTick();
        scrolls.push_back(o->PaletteScroll);
    }
    EXPECT_EQ(scrolls, (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 4, 4, 4, 4}));
    EXPECT_EQ(PalStripFirst, 4);
    PaletteArrowsMouseUp(1, 0, 450, 150);
    PaletteArrowTick();
    EXPECT_EQ(PaletteArrowDir, 0);
    PaletteArrowsMouseDown(1, 0, 100, 150);
    EXPECT_EQ(PaletteArrowDir, -1);
    PaletteArrowsMouseDown(2, 0, 450, 150);  // another button does nothing
    EXPECT_EQ(PaletteArrowDir, -1);
}

// ---------------------------------------------------------------------------
// The palette pop-up's commands

TEST_F(PaletteStripTest, DeletingColoursIsOneUndoStepAndOnlyTheCurrentOneAsks) {
    auto o = Open(Threads(3));
    o->CellRecords.push_back(CellRecord{1, 1, 1, 1, 0});
    o->CellGrid(1, 1) = 1;
    o->CellRecords.push_back(CellRecord{2, 2, 2, 2, 0});
    o->CellGrid(2, 2) = 2;
    o->ClassSetData(0, 0);
    const std::string before = Saved(*o);
    PaletteOpClick(5);  // never asks
    EXPECT_EQ(o->PenCount, 2);
    o->UndoLoad(0);
    EXPECT_EQ(Saved(*o), before);

    Win().CurPen = 2;
    const std::string before2 = Saved(*o);
    {
        auto refuse = WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[0]->click(); });
        PaletteOpClick(4);
    }
    EXPECT_EQ(o->PenCount, 3);
    {
        auto confirm = WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        PaletteOpClick(4);
    }
    EXPECT_EQ(o->PenCount, 2);
    EXPECT_EQ(o->Pens[2].FlossNo[1], "303");
    o->UndoLoad(0);
    EXPECT_EQ(Saved(*o), before2);
}

TEST_F(PaletteStripTest, DisplaySwitchesAndOtherModulesCommands) {
    Open(Threads(2));
    PaletteOpClick(52);
    EXPECT_EQ(Win().ShowSymbols, 1);
    PaletteOpClick(53);
    PaletteOpClick(53);
    EXPECT_EQ(Win().ShowBlends, 0);
    // With the specialty panel open, the switch has the panel built again
    // (no toggle that would close it), and the one-shot flag is spent.
    panels_->CsPanel->show();
    panels_->CsCl->setToolTip(QStringLiteral("before"));
    PaletteOpClick(53);
    EXPECT_FALSE(panels_->CsPanel->isHidden());
    EXPECT_NE(panels_->CsCl->toolTip(), QStringLiteral("before"));   // built again
    panels_->CsPanel->hide();
    EXPECT_EQ(PressNoToggle, 0);
    EXPECT_EQ(PressByCode, 0);
    PaletteOpClick(53);
    // The other items do their own work: the colour properties open, the
    // duplicate search asks first (refused: nothing merged), the palette
    // name dialog cancelled saves nothing, the usage and stock items open
    // their dialogs, and "Use colours in stock" without a stock changes
    // nothing and says nothing.
    PaletteOpClick(1);
    EXPECT_FALSE(panels_->CpPanel->isHidden());
    {
        auto refuse = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[0]->click(); });
        PaletteOpClick(6);
    }
    {
        auto cancel = tmtest::WhenShown<QInputDialog>([](QInputDialog& d) { d.reject(); });
        PaletteOpClick(61);
    }
    int shown = 0;
    {
        auto usage = tmtest::WhenShown<UI_Usage>([&](UI_Usage& f) {
            ++shown;
            f.close();
        });
        PaletteOpClick(62);
    }
    {
        auto stock = tmtest::WhenShown<UI_MyStock>([&](UI_MyStock& f) {
            ++shown;
            f.close();
        });
        PaletteOpClick(64);
    }
    EXPECT_EQ(shown, 2);
    for (int16_t i : {8, 3, 99}) PaletteOpClick(i);
    EXPECT_EQ(notices_, 0);
}

TEST_F(PaletteStripTest, AvailablePaletteListsSkipHiddenOnesAndSelectTheDefault) {
    tmtest::TempDir program, user;
    auto plx = [](const std::string& title) { return std::string(3, '\0') + char(title.size()) + title + "rest"; };
    tmtest::WriteFile(program.file("DMC.plx"), plx("DMC threads"));
    tmtest::WriteFile(program.file("ANC.plx"), plx("Anchor threads"));
    tmtest::WriteFile(program.file("MAD.plx"), plx("Madeira"));
    tmtest::WriteFile(program.file("notes.txt"), "x");
    tmtest::WriteFile(user.file("MAD.plx.hid"), "");
    std::vector<PaletteListOffer> lists = PaletteListsShown(program.path(), user.path());
    std::sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.File < b.File; });
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].File, "ANC");
    EXPECT_EQ(lists[0].Title, "Anchor threads");
    EXPECT_EQ(lists[1].Title, "DMC threads");

    Open(Threads(2));
    FolderPalettes = program.path();
    FolderUserPalettes = user.path();
    FlossTablesReset();  // no maker without a list is offered
    for (const char* deflt : {"ANC", "XYZ"}) {
        CfgPalDeflt = deflt;
        PaletteOpClick(0);
        ASSERT_EQ(panels_->AvPal->count(), 2);
        const int data = panels_->AvPal->currentData().toInt();
        if (std::string(deflt) == "ANC") EXPECT_EQ(PaletteListFiles[static_cast<size_t>(data - 1)], "ANC");
        else EXPECT_EQ(panels_->AvPal->currentIndex(), 0);
        // Choosing the entry loaded it: these lists end after their titles,
        // so the panel says that it cannot read them and lists nothing.
        EXPECT_FALSE(panels_->AvNote->isHidden());
        EXPECT_NE(panels_->AvNote->text().toStdString().find("cannot be read"), std::string::npos);
        EXPECT_EQ(panels_->AvLst->count(), 0);
    }
    EXPECT_FALSE(panels_->AvPanel->isHidden());
    EXPECT_EQ(Win().Tool, 0);  // the selection tool, pressed by the program
    FolderPalettes.clear();
    FolderUserPalettes.clear();
}

} // namespace
