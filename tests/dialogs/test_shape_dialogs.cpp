// The dialogs of the shapes, buttons and 3-D views: the 3-D view dialog
// (layout, its buttons, the copy to the clipboard, the menu's question for
// a pattern that is not square), the repeat dialog of a floating object
// (its lists, options, results and the repeat it makes with its undo), and
// the button designer (its shape description, colours, name, box checks,
// defaults and units, and the button object it makes).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ShapeTestSupport.h"
#include "core/UI_AskMe.h"
#include "core/UI_TellMe.h"
#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "dialogs/UI_Biscornu.h"
#include "dialogs/UI_MyButton.h"
#include "dialogs/UI_ObjRep.h"
#include "mainwindow/b_MenuCommands.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"

namespace {

using namespace tme;
using stest::ShapeTest;

// ---------------------------------------------------------------------------
// 3-D view dialog

TEST(BiscornuLayout, PaddingButtonsAndMinimumSizes) {
    // Kinds 1 to 5: at least 4500 wide and 2910 high, no padding.
    BiscornuLayout l = BiscornuLayoutFor(2, true, 3000, 2000);
    EXPECT_EQ(l.ClientW, 4500);
    EXPECT_EQ(l.ClientH, 2910 + 450);
    EXPECT_FLOAT_EQ(l.PrvLeft, 750);
    EXPECT_FLOAT_EQ(l.PrvTop, 0);
    EXPECT_FLOAT_EQ(l.BtnLeft[1], 150);
    EXPECT_FLOAT_EQ(l.BtnLeft[0], 3150);
    EXPECT_FLOAT_EQ(l.BtnTop[0], 2910);
    // Kind 6 upright: a column of buttons on the left.
    l = BiscornuLayoutFor(6, true, 7500, 5000);
    EXPECT_EQ(l.ClientW, 8160);
    EXPECT_FLOAT_EQ(l.PrvLeft, 660);
    EXPECT_FLOAT_EQ(l.BtnLeft[5], 150);
    EXPECT_FLOAT_EQ(l.BtnTop[5], 150 + 345 * 3);
    // Lying: a row along the top.
    l = BiscornuLayoutFor(6, false, 7500, 5000);
    EXPECT_EQ(l.ClientH, 5000 + 465 + 450);
    EXPECT_FLOAT_EQ(l.PrvTop, 465);
    EXPECT_FLOAT_EQ(l.BtnLeft[9], 150 + 390 * 7);
    EXPECT_FLOAT_EQ(l.BtnTop[9], 150);
    EXPECT_FLOAT_EQ(l.BtnLeft[2], 150);
}

class DialogTest : public ShapeTest {
protected:
    void SetUp() override {
        ShapeTest::SetUp();
        quality_ = CfgQualty3D;
        CfgQualty3D = 0;
    }
    void TearDown() override {
        CfgQualty3D = quality_;
        ShapeTest::TearDown();
    }
    int16_t quality_ = 1;
};

TEST_F(DialogTest, The3DViewDialogDrawsRedrawsAndCopies) {
    etest::LivePattern(12, 12, 3);
    WindowOfLive();
    DialogKind = 6;
    UI_Biscornu f;
    EXPECT_EQ(f.ViewKind, 6);
    EXPECT_EQ(f.windowTitle().toStdString(), "Perspective");
    EXPECT_TRUE(f.DrawError.empty());
    EXPECT_FLOAT_EQ(std::max(f.Prv->Width(), f.Prv->Height()), 7500.0f);
    EXPECT_TRUE(f.Btn[5]->isVisibleTo(&f));
    // Viewpoint limits, shapes already chosen: nothing changes.
    f.PerspViewpoint = 1;
    f.BtnClick(2);
    EXPECT_EQ(f.PerspViewpoint, 1);
    f.BtnClick(3);
    EXPECT_EQ(f.PerspViewpoint, 2);
    f.BtnClick(4);
    EXPECT_EQ(f.PerspShape, 0);
    f.BtnClick(6);
    EXPECT_EQ(f.PerspShape, 2);
    // The orientation moves the buttons from a column to a row.
    const int columnX = f.Btn[5]->x();
    f.BtnClick(9);
    EXPECT_FALSE(f.PerspVertical);
    EXPECT_NE(f.Btn[5]->x(), columnX);
    EXPECT_EQ(f.Btn[2]->text(), QStringLiteral("\u2190"));
    f.BtnClick(8);
    EXPECT_TRUE(f.PerspShaded);
    // The copy: the picture on the clipboard and its message.
    {
        tmtest::ModalCloser closer;
        f.BtnClick(1);
        EXPECT_TRUE(closer.text().contains(QStringLiteral("Perspective")) && closer.text().contains(QStringLiteral("was copied")))
            << closer.text().toStdString();
    }
    EXPECT_EQ(QApplication::clipboard()->image().size(), f.Prv->Image().size());
    // Every kind opens with its caption and no perspective buttons.
    for (int16_t kind = 1; kind <= 5; ++kind) {
        DialogKind = kind;
        UI_Biscornu k;
        EXPECT_TRUE(k.DrawError.empty()) << kind;
        EXPECT_FALSE(k.Btn[5]->isVisibleTo(&k));
        EXPECT_GE(k.width(), PixelsX(4500));
    }
}

TEST_F(DialogTest, TheMenuAsksBeforeABiscornuOfAnOblongPattern) {
    etest::LivePattern(12, 8, 3);
    WindowOfLive();
    int opened = 0;
    {
        // Refused: nothing opens.
        auto refuse = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& a) { a.Btn[0]->click(); });
        auto count = tmtest::WhenShown<UI_Biscornu>([&](UI_Biscornu& b) {
            ++opened;
            b.Btn[0]->click();
        });
        View3DMenuClick(1);
    }
    EXPECT_EQ(opened, 0);
    {
        auto confirm = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& a) { a.Btn[1]->click(); });
        auto count = tmtest::WhenShown<UI_Biscornu>([&](UI_Biscornu& b) {
            ++opened;
            EXPECT_EQ(b.ViewKind, 2);
            b.Btn[0]->click();
        });
        View3DMenuClick(1);
    }
    EXPECT_EQ(opened, 1);
    {
        // The cylinder never asks.
        auto count = tmtest::WhenShown<UI_Biscornu>([&](UI_Biscornu& b) {
            ++opened;
            EXPECT_EQ(b.ViewKind, 3);
            b.Btn[0]->click();
        });
        View3DMenuClick(2);
    }
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(BusyCounter, 0);
    // Quality items; items 9 and above do nothing.
    View3DQualityClick(2);
    EXPECT_EQ(CfgQualty3D, 2);
    View3DQualityClick(7);
    EXPECT_EQ(CfgQualty3D, 2);
    View3DMenuClick(90);
}

// ---------------------------------------------------------------------------
// Repeat dialog

TEST(RepeatDialog, EntriesAndStyleClicks) {
    EXPECT_EQ(RepeatEntryText(0, false), " 0");
    EXPECT_EQ(RepeatEntryText(15, false), " 15");
    EXPECT_EQ(RepeatEntryText(0, true), " 0");
    EXPECT_EQ(RepeatEntryText(3, true), "+3");
    EXPECT_EQ(RepeatEntryText(-2, true), "-2");
    // The third vertical option with style 1: 9.
    EXPECT_EQ(RepeatStyleClick(1, true, 2), 9);
    EXPECT_EQ(RepeatStyleClick(9, false, 3), 11);
    // Beyond the fourth option: the fourth.
    EXPECT_EQ(RepeatStyleClick(0, false, 7), 3);
    EXPECT_EQ(RepeatStyleClick(0, true, -1), 0);
}

TEST_F(DialogTest, TheRepeatDialogRepeatsTheEditedObjectWithItsUndo) {
    // A window whose document edits a placed object of 3 x 2 cells without
    // cross stitches (offsets may go down to 1 - 3 = -2 and 1 - 2 = -1).
    etest::LivePattern(20, 20, 2);
    const int16_t slot = WindowOfLive();
    PatternReset(false);
    PatWidth = 3;
    PatHeight = 2;
    PatternReset(true);
    PenCount = 1;
    BackStitches.assign(2, BSRecord{});
    BackStitches[1] = BSRecord{0, 6, 0, 4, 1, 0};
    BackStitchCount = 1;
    const int16_t piece = ObjectCreate(slot, "Piece", -1, 2, 2, 3, 2, 0, 0);
    ObjectTable[piece].SizeW = 3;
    ObjectTable[piece].SizeH = 2;
    c_Object& doc = *ObjectOfWindow(slot);
    doc.CharmPlacements.assign(2, CharmPlace{});
    doc.CharmPlacements[1] = CharmPlace{piece, 2, 2, 3, 2, 0};
    doc.CharmPlaceCount = 1;
    doc.ClassSetData(0, 0);
    doc.EditObject = piece;
    doc.NearObject = 1;

    {
        auto w = tmtest::WhenShown<UI_ObjRep>([](UI_ObjRep& f) {
            EXPECT_EQ(f.Cnt[0]->count(), 16);
            EXPECT_EQ(f.Cnt[1]->itemText(0), QStringLiteral("-2"));
            EXPECT_EQ(f.Cnt[3]->itemText(0), QStringLiteral("-1"));
            EXPECT_EQ(f.Cnt[1]->itemText(f.Cnt[1]->count() - 1), QStringLiteral("+20"));
            EXPECT_EQ(f.CntValue(0), 0);
            // Two copies across, one cell apart; mirrored every second copy.
            f.Cnt[0]->setCurrentIndex(2);
            f.Cnt[1]->setCurrentIndex(f.Cnt[1]->findText(QStringLiteral("+1")));
            f.StyMouseDown(0, 585.0f * 1.5f, 100.0f);
            EXPECT_EQ(f.RepeatStyle, 1);
            // Choosing no repeats down keeps the down offset at 0.
            f.Cnt[3]->setCurrentIndex(f.Cnt[3]->findText(QStringLiteral("+2")));
            f.Cnt[2]->setCurrentIndex(0);
            f.CntClick(2);
            EXPECT_EQ(f.CntValue(3), 0);
            f.Btn[1]->click();
        });
        EXPECT_TRUE(ObjectRepeatRun());
    }
    EXPECT_EQ(DialogValues[0], 2);
    EXPECT_EQ(DialogValues[1], 1);
    EXPECT_EQ(DialogValues[4], 1);
    // Three copies of 3 cells with a cell between them: 11 cells.
    EXPECT_EQ(ObjectTable[piece].SizeW, 11);
    EXPECT_EQ(ObjectTable[piece].Obj->ClassRepeat(1), 2);
    // The next opening shows what the object now holds; Cancel changes nothing.
    {
        auto w = tmtest::WhenShown<UI_ObjRep>([](UI_ObjRep& f) {
            EXPECT_EQ(f.CntValue(0), 2);
            EXPECT_EQ(f.CntValue(1), 1);
            EXPECT_EQ(f.RepeatStyle, 1);
            f.Btn[0]->click();
        });
        EXPECT_FALSE(ObjectRepeatRun());
    }
    EXPECT_EQ(ObjectTable[piece].SizeW, 11);
    // The undo takes the repeat back.
    doc.UndoLoad(0);
    EXPECT_EQ(ObjectTable[piece].Obj->ClassRepeat(1), 0);
    EXPECT_EQ(ObjectTable[piece].SizeW, 3);
}

// ---------------------------------------------------------------------------
// Button designer

TEST(ButtonShape, TheDescriptionOfTheExample) {
    ButtonValues v;
    v.Outer = 10;
    v.OuterShadow = 0.3f;
    v.Hollow = 7;
    v.HollowShadow = 0.2f;
    v.Holes = 1;
    v.HoleSize = 1;
    v.HoleSpacing = 3;
    v.Colour = 204;
    const std::string t = ButtonShapeText(v);
    const std::string records = t.substr(t.find("\r\n") + 2);
    EXPECT_EQ(records, "UN,MM\r\nHT\r\nFC,0,-0.15,5,*,2\r\nFC,0,0.15,5,*,3\r\nFC,0,0,5,*,1\r\nFC,0,-0.1,3.5,*,3\r\n"
                       "FC,0,0.1,3.5,*,2\r\nFC,0,0,3.5,*,1\r\nFC,-1.5,0,0.5,*,0\r\nFC,1.5,0,0.5,*,0\r\n");
    // Colour 204 (red 204) is dark: colour 3 is the colour itself.
    EXPECT_EQ(t.substr(0, 3), "CO,");
    EXPECT_EQ(t.substr(t.find("\r\n") - 6, 6), "0000CC");
    // Four holes, a square shape, an emboss as large as the hollow (emboss
    // first), inches.
    v.Holes = 2;
    v.Shape = 1;
    v.Emboss = 7;
    v.EmbossShadow = 0;
    v.Inches = true;
    const std::string q = ButtonShapeText(v);
    EXPECT_NE(q.find("UN,IN\r\n"), std::string::npos);
    EXPECT_NE(q.find("FR,-0.15,-0.15,5,*,2\r\nFR,0.15,0.15,5,*,3\r\nFR,0,0,5,*,1\r\nFR,0,0,3.5,*,1\r\nFR,-0.1,-0.1,3.5,*,3\r\n"),
              std::string::npos)
        << q;
    EXPECT_NE(q.find("FC,-1.5,0,0.5,*,0\r\nFC,1.5,0,0.5,*,0\r\nFC,0,-1.5,0.5,*,0\r\nFC,0,1.5,0.5,*,0\r\n"), std::string::npos);
    EXPECT_EQ(q.substr(q.size() - 18), "FC,0,1.5,0.5,*,0\r\n");
}

TEST(ButtonShape, ColoursByLuma) {
    // Luma exactly 128 counts as light: colour 1 is the colour itself.
    // 0.222 r + 0.707 g + 0.071 b: grey 128 has luma 128.
    const auto light = ButtonColours(Color(0x808080));
    EXPECT_EQ(light[0], Color(0x808080));
    EXPECT_EQ(light[2], ColorBlend(Color(0x808080), Color(0), 4, -1));
    const auto dark = ButtonColours(Color(204));
    EXPECT_EQ(dark[2], Color(204));
    EXPECT_EQ(dark[0], ColorBlend(Color(204), Color(0xFFFFFF), 4, -1));
    EXPECT_EQ(dark[1], ColorBlend(dark[0], Color(0xFFFFFF), 4, -1));
}

TEST(ButtonShape, BoxChecks) {
    const struct {
        int index;
        const char* text;
        float max, outer, hollow, hole;
        const char* out;
    } cases[] = {
        {0, " 50", 40, 10, 7, 1, " 40"},      {0, " 2", 1.575f, 1, 0, 0, " 1.58"},
        {2, " 12", 40, 10, 7, 1, " 10"},      {5, " 9", 40, 10, 7, 1, " 6"},
        {5, " 9.5", 40, 10, 0, 1, " 9"},      {3, " 0.275", 40, 10, 7, 1, " 0.28"},
        {6, "abc", 40, 10, 7, 1, "abc"},      {1, "abc", 40, 10, 7, 1, " 0"},
        {4, " -2", 40, 10, 7, 1, " -2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ButtonBoxChecked(c.index, c.text, c.max, c.outer, c.hollow, c.hole), c.out) << c.index << c.text;
}

TEST_F(DialogTest, TheButtonDesignerMakesTheWindowsButtonAndKeepsItsValues) {
    etest::LivePattern(20, 20, 2);
    const int16_t slot = WindowOfLive();
    const std::array<float, 14> savedSettings = ButtonSettingsStore;
    const int16_t units = CfgDspUnits;
    ButtonSettingsStore.fill(0.0f);
    CfgDspUnits = 0;
    std::string name;
    {
        auto w = tmtest::WhenShown<UI_MyButton>([&](UI_MyButton& f) {
            EXPECT_EQ(f.Txt[0]->text(), QStringLiteral(" 10"));
            EXPECT_EQ(f.Lst[1]->currentIndex(), 1);
            EXPECT_EQ(ButtonSettings(12), 204.0f);
            // A new size: Enter checks the box and rebuilds.
            f.Txt[0]->setText(QStringLiteral(" 50"));
            f.TxtEnter(0);
            EXPECT_EQ(f.Txt[0]->text(), QStringLiteral(" 40"));
            // A swatch: column 3, row 2.
            f.HslMouseDown(3 * 150.0f + 20, 2 * 150.0f + 20);
            EXPECT_FLOAT_EQ(ButtonSettings(9), 3.2f);
            EXPECT_EQ(ButtonSettings(12), float(ButtonSwatchColour(3, 2).value));
            name = f.ObjectName;
            f.Btn[1]->click();
        });
        EXPECT_TRUE(ButtonDesignerRun());
    }
    EXPECT_EQ(WindowTable[slot].Tool, 11);
    const int16_t button = InsertObjectTables[2][static_cast<size_t>(slot)];
    ASSERT_GT(button, 0);
    EXPECT_EQ(ObjectTable[button].Name, name);
    EXPECT_EQ(name.substr(0, 6), "Button");
    EXPECT_EQ(ObjectTable[button].Texts[1], "$USR$");
    EXPECT_GT(ObjectTable[button].SizeW, 0);
    EXPECT_EQ(ButtonSettings(2), 40.0f);
    // The window's own pattern is the live one again.
    EXPECT_EQ(PatWidth, 20);
    // Inches now: the stored lengths come back converted.
    CfgDspUnits = 1;
    {
        auto w = tmtest::WhenShown<UI_MyButton>([](UI_MyButton& f) {
            EXPECT_EQ(f.Txt[0]->text(), QStringLiteral(" 1.57"));   // 40 / 25.4
            EXPECT_FLOAT_EQ(f.MaxSize, 1.575f);
            f.Btn[0]->click();
        });
        EXPECT_FALSE(ButtonDesignerRun());
    }
    EXPECT_EQ(ButtonSettings(-1), 0.0f);
    EXPECT_EQ(WindowTable[slot].Tool, 0);
    ButtonSettingsStore = savedSettings;
    CfgDspUnits = units;
}

} // namespace
