// The text panel: its style strip (hit test, drawing, presses), the size and
// preview rules, the keys a stitched font lets through, and the panel opened
// by the text tool with a word typed, offscreen with synthetic events.
#include "ToolStripsSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "core/c_Config.h"
#include "dialogs/b_TextObjects.h"
#include "mainwindow/b_TextPanel.h"
#include "pattern/b_StitchedFonts.h"

using namespace tme;

namespace {

class TextPanelTest : public tmtest::ToolStripsTest {
protected:
    void SetUp() override {
        ToolStripsTest::SetUp();
        saved_ = {TextAlign, TextReverse, TextThreshold, CfgCurTxtMo};
        italic_ = TextItalic;
        names_ = CfgCurTxtFi;
        InsertObjectTables = {};
        TextAlign = 0;
        TextReverse = 0;
        TextThreshold = 1;
        TextItalic = false;
        CfgCurTxtMo = 0;
        CfgCurTxtFi = {"DejaVu Sans", "Default"};
    }
    void TearDown() override {
        TextAlign = saved_[0];
        TextReverse = saved_[1];
        TextThreshold = saved_[2];
        CfgCurTxtMo = saved_[3];
        TextItalic = italic_;
        CfgCurTxtFi = names_;
        ToolStripsTest::TearDown();
    }
    std::array<int16_t, 4> saved_{};
    bool italic_ = false;
    std::array<std::string, 2> names_;
};

} // namespace

TEST(TextStrip, HitTestSizesAndPreviewScale) {
    struct Row {
        float x;
        int16_t button;
    };
    for (const Row r : {Row{0, 1}, Row{285, 1}, Row{290, 0}, Row{300, 2}, Row{885, 3}, Row{1000, 0}, Row{1125, 4},
                        Row{1710, 5}, Row{1925, 6}, Row{2300, 0}, Row{2400, 7}, Row{2985, 8}, Row{2986, 0}})
        EXPECT_EQ(TextStripHitTest(r.x), r.button) << r.x;
    EXPECT_EQ(TextStripHint(290), "");
    EXPECT_FALSE(TextStripHint(300).empty());
    EXPECT_EQ(TextSizeRounded(9.75), 10);
    EXPECT_EQ(TextSizeRounded(10.5), 10);
    EXPECT_EQ(TextSizeRounded(12.75), 13);
    EXPECT_EQ(TextSizeRounded(11.5), 12);
    EXPECT_EQ(TextPreviewScale(17), 6);
    EXPECT_EQ(TextPreviewScale(40), 3);
    EXPECT_EQ(TextPreviewScale(250), 1);
}

TEST(TextStrip, StitchedFontKeys) {
    const auto saved = FontChars;
    FontCharsInit();
    for (auto& f : FontChars) f.Defined = 0;
    FontChars[static_cast<size_t>(FontGlyphIndex('a', false))].Defined = -1;
    FontChars[static_cast<size_t>(FontGlyphIndex('E', false))].Defined = -1;
    EXPECT_EQ(TextStitchedKey('a'), 'a');
    EXPECT_EQ(TextStitchedKey('A'), 'a');    // the other case
    EXPECT_EQ(TextStitchedKey(0xC9), 'E');   // É as its base letter
    EXPECT_EQ(TextStitchedKey('x'), -1);
    EXPECT_EQ(TextStitchedKey(' '), ' ');
    EXPECT_EQ(TextStitchedKey(13), 13);
    FontChars = saved;
}

TEST_F(TextPanelTest, TheTextToolOpensThePanelAndTypingMakesTheTextObject) {
    Open(Threads(2));
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(12), 150);
    ASSERT_FALSE(panels_->TxPanel->isHidden());
    EXPECT_EQ(panels_->TxFnt->currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(panels_->TxInp[0]->isHidden());
    EXPECT_TRUE(panels_->TxInp[1]->isHidden());
    EXPECT_TRUE(panels_->TxStf->isHidden());   // font kind 0
    panels_->TxInp[0]->setFocus();
    QTest::keyClicks(panels_->TxInp[0], "Hi");
    const int16_t text = WindowTextObject(slot_);
    ASSERT_NE(text, 0);
    const int32_t width = ObjectTable[text].Obj->Width;
    EXPECT_GT(width, 3);
    // All three boxes hold the text; centring shows the second box.
    EXPECT_EQ(panels_->TxInp[2]->toPlainText(), QStringLiteral("Hi"));
    TextStripMouseDown(300);
    EXPECT_EQ(TextAlign, 1);
    EXPECT_FALSE(panels_->TxInp[1]->isHidden());
    EXPECT_TRUE(panels_->TxInp[0]->isHidden());
    // Reversed text is a block with the letters as holes: wider than before
    // by nothing, but with its corner stitched.
    TextStripMouseDown(1500);
    EXPECT_EQ(TextReverse, 1);
    const int16_t reversed = WindowTextObject(slot_);
    EXPECT_NE(ObjectTable[reversed].Obj->CellGrid(1, 1), 0);
    // Italic twice is as before; the strip's frame follows the state.
    TextStripMouseDown(2000);
    TextStripMouseDown(2000);
    EXPECT_FALSE(TextItalic);
    // A second press on the text tool closes the panel.
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(12), 150);
    QTest::qWait(600);
    EXPECT_TRUE(panels_->TxPanel->isHidden());
}
