// The conversion settings dialog, offscreen: what it shows when it loads and
// how its controls write the settings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFrame>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "EmbTestSupport.h"
#include "core/b_Dialogs.h"
#include "embroidery/UI_EmbHisto.h"
#include "embroidery/UI_EmbSet.h"
#include "pattern/c_Object.h"
#include "embroidery/b_EmbConvert.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"

using namespace tme;
using namespace tmtest;

using EmbSetForm = EmbTest;

TEST_F(EmbSetForm, LoadsTheSettingsAndWritesEveryChange) {
    PatWidth = 100;
    PatHeight = 80;
    PatFabricX = 14;
    EmbStrands = {2, 1, 3};
    EmbStrandsFromPens = false;
    EmbRemoveHidden = false;
    EmbConvertBeads = true;
    EmbSortMode = 9;
    EmbCrossShape = 0;
    CfgEmbCBSLg = 4;
    UI_EmbSet form;
    // Fabric 14: step 7 (1.8 mm, 14.1 a inch); a 100 x 80 pattern is
    // 181.6 x 145.6 mm.
    EXPECT_EQ(EmbCrossSize, 7);
    EXPECT_EQ(form.cSiz->currentRow(), 6);
    EXPECT_EQ(form.cSiz->count(), 40);
    EXPECT_EQ(QStringToAnsi(form.cSiz->item(6)->text()), " 14.1\t1.8 mm\t181.6 x 145.6 mm");
    EXPECT_EQ(form.cStrd[0]->currentIndex(), 1);
    EXPECT_EQ(form.cStrd[2]->currentIndex(), 2);
    EXPECT_EQ(form.cSrt->currentIndex(), 2);
    EXPECT_EQ(form.cCbs->currentIndex(), 4);
    EXPECT_TRUE(form.Opt[1]->isChecked());
    EXPECT_EQ(QStringToAnsi(form.cShp->item(0)->text()), "Plain cross ");
    EXPECT_EQ(QStringToAnsi(form.windowTitle()), "Convert to embroidery");
    EXPECT_FALSE(form.cPrv->pixmap().isNull());
    // Other fabric counts: 18 gives step 5, 11 step 10.
    PatFabricX = 18;
    { UI_EmbSet f18; EXPECT_EQ(EmbCrossSize, 5); }
    PatFabricX = 11;
    { UI_EmbSet f11; EXPECT_EQ(EmbCrossSize, 10); }

    form.show();
    form.cSiz->setCurrentRow(11);
    EXPECT_EQ(EmbCrossSize, 12);
    form.cShp->setCurrentRow(3);
    EXPECT_EQ(EmbCrossShape, 3);
    form.cStrd[1]->activated(4);
    EXPECT_EQ(EmbStrands[1], 5);
    form.cCbs->activated(8);
    EXPECT_EQ(CfgEmbCBSLg, 8);
    form.cSrt->activated(3);
    EXPECT_EQ(EmbSortMode, 10);
    // "From palette" disables the strand lists and enables them again.
    QTest::mouseClick(form.Opt[2], Qt::LeftButton);
    EXPECT_TRUE(EmbStrandsFromPens);
    EXPECT_FALSE(form.cStrd[0]->isEnabled());
    QTest::mouseClick(form.Opt[2], Qt::LeftButton);
    EXPECT_FALSE(EmbStrandsFromPens);
    EXPECT_TRUE(form.cStrd[2]->isEnabled());
    // A click on a label toggles its box.
    QTest::mouseClick(form.Opl[0], Qt::LeftButton);
    EXPECT_TRUE(form.Opt[0]->isChecked());
    EXPECT_TRUE(EmbRemoveHidden);
    QTest::mouseClick(form.Opl[1], Qt::LeftButton);
    EXPECT_FALSE(EmbConvertBeads);
}

// A cross shape pressed where the list cuts its row at the bottom, through
// the window as the system brings a press: the list holds still while the
// button is down (the hand moving a pixel), so the shape taken is the one
// pressed; the row comes whole into view after the release.
TEST_F(EmbSetForm, AShapePressedAtTheCutEdgeIsTheShapeTaken) {
    PatWidth = 100;
    PatHeight = 80;
    PatFabricX = 14;
    EmbCrossShape = 0;
    UI_EmbSet form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QListWidget* list = form.cShp;
    ASSERT_GE(list->count(), 5);
    list->scrollToTop();
    const int row = list->visualItemRect(list->item(0)).height();
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Three whole rows and half of the fourth.
    list->resize(list->width(), list->height() - list->viewport()->height() + 3 * row + row / 2);
    QCoreApplication::processEvents();
    ASSERT_EQ(list->viewport()->height() / row, 3);
    const auto whole = [&](int r) {
        const QRect drawn = list->visualItemRect(list->item(r));
        return drawn.top() >= 0 && drawn.bottom() < list->viewport()->height();
    };
    ASSERT_FALSE(whole(3));
    const QRect cut = list->visualItemRect(list->item(3));
    const QPoint at = list->viewport()->mapTo(&form, QPoint(cut.center().x(), cut.top() + 2));
    QWindow* window = form.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseMove(window, at + QPoint(1, 1));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(1, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return whole(3); }, 2000));
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(EmbCrossShape, 3);
}

TEST_F(EmbSetForm, AcceptAndCancel) {
    for (int button : {1, 0}) {
        auto watch = WhenShown<UI_EmbSet>([button](UI_EmbSet& f) { QTest::mouseClick(f.cBtn[static_cast<size_t>(button)], Qt::LeftButton); });
        EXPECT_EQ(EmbSettingsAsk(), button == 1);
    }
}

// The histogram of a design whose stitches are all 2.5 mm long.
TEST_F(EmbSetForm, HistogramOfADesign) {
    auto o = std::make_shared<c_Object>();
    o->Width = 20;
    o->Height = 20;
    o->Pens.resize(3);
    o->PenCount = 2;
    o->Pens[1].MakerCode[1] = "DMC";
    o->Pens[1].FlossNo[1] = "310";
    o->Pens[2].MakerCode[1] = "DMC";
    o->Pens[2].FlossNo[1] = "666";
    o->EmbStitches = {PointRecord{}, PointRecord{20, 20, 1, 0}, PointRecord{45, 20, 1, 0}, PointRecord{70, 20, 1, 0},
                      PointRecord{70, 45, 2, 1},  PointRecord{70, 70, 2, 0}};
    o->EmbStitchCount = 5;
    o->ColorSort();   // the palette order the pen list follows
    const int16_t units = CfgDspUnits;
    CfgDspUnits = 0;
    UI_EmbHisto form(*o);
    form.show();
    EXPECT_EQ(form.Pen->count(), 3);
    const std::string all = QStringToAnsi(form.Res->toPlainText());
    EXPECT_NE(all.find("Average length: 2.5 mm"), std::string::npos) << all;
    EXPECT_NE(all.find("Jumps: 1"), std::string::npos) << all;
    // One pen: only its records.
    form.Pen->setCurrentIndex(2);
    const std::string one = QStringToAnsi(form.Res->toPlainText());
    EXPECT_NE(one.find("Stitches: 1"), std::string::npos) << one;
    // The readout follows the mouse over the bars.
    form.PreviewMouseAt(form.Prv->width() - 2);
    EXPECT_TRUE(form.Sld->isVisible());
    EXPECT_FALSE(form.Lbl->text().isEmpty());
    CfgDspUnits = units;
}
