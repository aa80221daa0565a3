// The fill pattern dialog: the motifs as the dialog draws them, the user's
// motif editor, the fill mode it hands the fill tool, and the dialog driven
// offscreen from the fill menu's first entry.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QApplication>
#include <QFrame>
#include <QMouseEvent>

#include <cmath>

#include "../pattern/AreaTestSupport.h"
#include "core/b_MenuItems.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_Controls.h"
#include "dialogs/UI_FillPat.h"
#include "mainwindow/b_AvailColours.h"
#include "mainwindow/b_MenuState.h"
#include "platform/PictureBox.h"
#include "dialogs/b_FillPattern.h"
#include "mainwindow/b_ToolMenus.h"
#include "mainwindow/b_ToolPalette.h"

using namespace tme;
using tmtest::WhenShown;

namespace {

struct FillKeepFp {
    std::array<std::array<uint8_t, 2>, 4> size = CfgFillPatSize;
    std::array<std::array<int32_t, kFillPatMaxRows>, 4> rows = CfgFillPatRows;
    int16_t slot = FillPatIndex, kind = FillPatternKind;
    std::array<int16_t, 2> pens = FillPatternPens;
    ~FillKeepFp() {
        CfgFillPatSize = size;
        CfgFillPatRows = rows;
        FillPatIndex = slot;
        FillPatternKind = kind;
        FillPatternPens = pens;
    }
};

} // namespace

TEST(FillMotifs, RulesModesAndTheUsersMotif) {
    const FillKeepFp keep;
    EXPECT_TRUE(FillMotifOn(1, 0, 1, 1));
    EXPECT_FALSE(FillMotifOn(1, 0, 2, 1));
    EXPECT_TRUE(FillMotifOn(2, 0, 3, 2));
    EXPECT_TRUE(FillMotifOn(3, 0, 2, 3));
    EXPECT_TRUE(FillMotifOn(4, 0, 1, 2));
    EXPECT_FALSE(FillMotifOn(4, 0, 1, 1));
    EXPECT_TRUE(FillMotifOn(6, 0, 1, 2));
    EXPECT_FALSE(FillMotifOn(6, 0, 1, 1));
    EXPECT_TRUE(FillMotifOn(11, 0, 17, 15));   // Int(sqrt(1.5^2 + 0.5^2)) = 1, odd
    EXPECT_FALSE(FillMotifOn(11, 0, 15, 15));
    // Fill modes: row + 1, plus 16 quarter stitches, 32 petite stitches.
    EXPECT_EQ(FillModeOf(0, 0), 1);
    EXPECT_EQ(FillModeOf(5, 1), 22);
    EXPECT_EQ(FillModeOf(15, 2), 48);
    for (int16_t mode : {1, 16, 17, 32, 33, 48}) {
        const FillModeParts p = FillModeDecode(mode);
        EXPECT_EQ(FillModeOf(p.Row, p.Method), mode);
    }
    EXPECT_EQ(FillModeDecode(0).Row, 0);
    // A slot never set becomes the diamond.
    CfgFillPatSize[2] = {0, 0};
    FillSlotDefault(2);
    EXPECT_EQ(CfgFillPatSize[2], (std::array<uint8_t, 2>{6, 5}));
    EXPECT_EQ(CfgFillPatRows[2][2], 31);
    // Vertical stripes of a 2 x 2 motif with column 0 set: the dialog's
    // columns 1, 3, ... (motif column (i - 1) mod 2).
    CfgFillPatSize[1] = {2, 2};
    CfgFillPatRows[1].fill(0);
    CfgFillPatRows[1][0] = CfgFillPatRows[1][1] = 1;
    EXPECT_TRUE(FillMotifOn(0, 1, 1, 4));
    EXPECT_FALSE(FillMotifOn(0, 1, 2, 4));
    // Turning left twice gives a 2-wide motif back; once moves column 0 to 1.
    FillRotateLeft(1);
    EXPECT_EQ(CfgFillPatRows[1][0], 2);
    FillRotateLeft(1);
    EXPECT_EQ(CfgFillPatRows[1][0], 1);
    // Turning up: row 0 goes to the last row; a height of 1 changes nothing.
    CfgFillPatRows[1][1] = 2;
    FillRotateUp(1);
    EXPECT_EQ(CfgFillPatRows[1][0], 2);
    EXPECT_EQ(CfgFillPatRows[1][1], 1);
    CfgFillPatSize[1] = {2, 1};
    FillRotateUp(1);
    EXPECT_EQ(CfgFillPatRows[1][0], 2);
    // The editor paints inside the box only.
    EXPECT_TRUE(FillMotifSet(1, 1, 0, true));
    EXPECT_EQ(CfgFillPatRows[1][0], 2);
    EXPECT_TRUE(FillMotifSet(1, 1, 0, false));
    EXPECT_EQ(CfgFillPatRows[1][0], 0);
    EXPECT_FALSE(FillMotifSet(1, 2, 0, true));
    EXPECT_FALSE(FillMotifSet(1, 0, 1, true));
}

TEST(FillMotifs, PictureLeavesFabricBlankExceptInTheEditor) {
    const FillKeepFp keep;
    const uint32_t red = 0x0000FF, fade = 0xC0C0C0;
    const QImage preview = FillPatternPicture(2, 0, 0, 4, red, 0xFFFFFF, false, true, fade);
    EXPECT_EQ(preview.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);   // column 1: stripe in red
    EXPECT_EQ(preview.pixel(4, 0) & 0xFFFFFF, fade);        // column 2: fabric left blank
    const QImage editor = FillPatternPicture(0, 0, 1, 10, red, 0xFFFFFF, false, true, fade);
    EXPECT_NE(editor.pixel(15, 5) & 0xFFFFFF, fade);        // fabric cells drawn in the editor
}

class FillDialogTest : public tmtest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        OpenWindow();
        doc_ = Make(1, "Pattern", 20, 20, {"310", "321"}, true);
        tme::PalEnt bead = tmtest::AreaPen("999");
        bead.Kind[1] = 1;
        Obj(doc_).Pens.push_back(bead);
        Obj(doc_).PenCount = 3;
        WindowTable[1].CurPen = 2;
        ToolMenusHandlersInstall();
    }
    int16_t doc_ = 0;
};

TEST_F(FillDialogTest, AcceptSetsTheFillAndCancelGoesBackToAPlainFill) {
    const FillKeepFp keep;
    FillPatIndex = 0;
    CfgFillPatSize[0] = {0, 0};
    FillPatternKind = 0;
    int rows = 0, firstRow = -1;
    {
        const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
            rows = f.cFls[0]->count();
            firstRow = f.cFls[0]->currentRow();
            f.cPat->setCurrentRow(6);
            f.cFls[1]->setCurrentRow(1);
            f.Mth[1]->setChecked(true);
            f.cBtn[1]->click();
        });
        MenuClick("m_FillOp", 0);
    }
    EXPECT_EQ(rows, 3);        // the fabric and the two thread pens, not the bead
    EXPECT_EQ(firstRow, 2);    // the window's pen 2
    EXPECT_EQ(FillPatternKind, 7 + 16);
    EXPECT_EQ(FillPatternPens, (std::array<int16_t, 2>{2, 1}));
    EXPECT_EQ(CfgFillPatSize[0], (std::array<uint8_t, 2>{6, 5}));   // the default diamond
    {
        const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
            EXPECT_EQ(f.cPat->currentRow(), 6);
            EXPECT_TRUE(f.Mth[1]->isChecked());
            f.cPat->setCurrentRow(0);
            f.EditorMouse(35, 5, true);   // paints column 3 of row 0 of the motif
            f.cBtn[0]->click();
        });
        MenuClick("m_FillOp", 0);
    }
    EXPECT_EQ(FillPatternKind, 0);
    EXPECT_EQ(CfgFillPatRows[0][0], 4 | 8);
}

// Over the motif editor a frame marks the cell under the pointer and the
// label names it; outside the motif's box, and off the editor, both go.
TEST_F(FillDialogTest, TheEditorFramesTheCellUnderThePointer) {
    const FillKeepFp keep;
    FillPatIndex = 0;
    CfgFillPatSize[0] = {6, 5};
    FillPatternKind = 1;
    bool shownInside = true, shownOutside = true, shownAfterLeave = true;
    QRect at, cellOnScreen;
    QString label, labelOutside = QStringLiteral("?");
    {
        const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
            QWidget* editor = f.cPrv[3];
            const auto move = [&](int xPx, int yPx) {
                // Editor pixels (300 across) to the widget's own.
                const QPointF p(xPx * editor->width() / 300.0, yPx * editor->height() / 300.0);
                QMouseEvent e(QEvent::MouseMove, p, editor->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(editor, &e);
            };
            move(25, 15);   // column 3, row 2
            shownInside = f.Csr->isVisible();
            at = f.Csr->geometry();
            cellOnScreen = QRect(static_cast<int>(std::lround(20 * editor->width() / 300.0)),
                                 static_cast<int>(std::lround(10 * editor->height() / 300.0)), 0, 0);
            label = f.cLgd[4]->text();
            move(75, 15);   // column 8: beyond the motif's width 6
            shownOutside = f.Csr->isVisible();
            labelOutside = f.cLgd[4]->text();
            move(25, 15);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(editor, &leave);
            shownAfterLeave = f.Csr->isVisible();
            f.cBtn[0]->click();
        });
        MenuClick("m_FillOp", 0);
    }
    EXPECT_TRUE(shownInside);
    EXPECT_EQ(at.topLeft(), cellOnScreen.topLeft());
    EXPECT_GT(at.width(), 1);
    EXPECT_EQ(label.toStdString(), LangText(0x5809, "3", "2"));
    EXPECT_FALSE(shownOutside);
    EXPECT_TRUE(labelOutside.isEmpty());
    EXPECT_FALSE(shownAfterLeave);
}

TEST_F(FillDialogTest, TheTimerPaintsASwatchBesideEachColourRowWhileTheDialogIsOpen) {
    const FillKeepFp keep;
    const int16_t real = CfgRealThrd;
    CfgRealThrd = 0;   // plain boxes of the row's colour
    Obj(doc_).Pens[0].Colors[1] = Color(0x00C0E0F0);
    Obj(doc_).Pens[1].Colors[0] = Color(0x000000FF);   // red
    Obj(doc_).Pens[2].Colors[0] = Color(0x0000FF00);   // green
    std::vector<std::vector<QRgb>> swatches;
    std::vector<uint8_t> kinds;
    bool iconsLeft = false;
    {
        const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
            ListStripsTick();
            kinds = FillColorRowKind2;
            for (int i = 0; i < 2; ++i) {
                ASSERT_NE(f.SwatchFrame(i), nullptr);
                const QImage img = f.SwatchFrame(i)->Image();
                std::vector<QRgb> column;
                // The middle of the 315 x 120 twips box of each row (rows of 195 twips).
                for (int row = 0; row < 3; ++row)
                    column.push_back(img.pixel(PixelsX(60 + 150), PixelsY(30 + 195 * row + 60)) & 0xFFFFFF);
                column.push_back(img.pixel(PixelsX(60 + 150), PixelsY(30 + 195 * 3 + 60)) & 0xFFFFFF);
                swatches.push_back(column);
                for (int r = 0; r < f.cFls[static_cast<size_t>(i)]->count(); ++r)
                    iconsLeft = iconsLeft || !f.cFls[static_cast<size_t>(i)]->item(r)->icon().isNull();
            }
            EXPECT_EQ(DialogOpen[4], -1);
            // A press on a swatch chooses its row; below the last row, the last.
            for (const auto& [y, row] : {std::pair{30 + 195 * 1 + 60, 1}, std::pair{30, 0}, std::pair{1800, 2}}) {
                QTest::mouseClick(f.SwatchFrame(1), Qt::LeftButton, Qt::NoModifier, QPoint(PixelsX(200), PixelsY(y)));
                EXPECT_EQ(f.cFls[1]->currentRow(), row) << y;
            }
            // The buttons stand below the stitch choice.
            EXPECT_GT(f.cBtn[1]->y(), f.Choice->geometry().bottom());
            EXPECT_GT(f.cBtn[0]->y(), f.Choice->geometry().bottom());
            QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
            f.grab().save(QString::fromLatin1(tmtest::ShotsDir()) + QStringLiteral("/fill_pattern_dialog.png"), "PNG");
            f.cBtn[0]->click();
        });
        MenuClick("m_FillOp", 0);
    }
    CfgRealThrd = real;
    EXPECT_EQ(kinds, (std::vector<uint8_t>{2, 0, 0}));   // the fabric, then threads
    ASSERT_EQ(swatches.size(), 2u);
    for (const auto& column : swatches) {
        EXPECT_EQ(column[0], 0xF0E0C0u);   // the fabric's colour (0x00BBGGRR stored)
        EXPECT_EQ(column[1], 0xFF0000u);
        EXPECT_EQ(column[2], 0x00FF00u);
        EXPECT_EQ(column[3], 0xFFFFFFu);   // no row: the frame's background
    }
    EXPECT_FALSE(iconsLeft);
    EXPECT_EQ(DialogOpen[4], 0);
    // Closed, its frames are no longer painted.
    EXPECT_NO_THROW(ListStripsTick());
}

// The lists and the clicked pictures carry the program's pointer; moving
// between the user's motifs and the built-in ones changes the form's width,
// and the form stays centred across the main window with the pointer back on
// the chosen row.
TEST_F(FillDialogTest, PointersAndTheFormCentredWhenItsWidthChanges) {
    const FillKeepFp keep;
    FillPatternKind = 7;   // the checkerboard: the narrow form
    const std::string gui = FolderGUI;
    const std::string source = std::string(TM_SOURCE_DIR) + "/resources/GUI/0601A.cur";
    tmtest::TempDir temp;
    FolderGUI = temp.path();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(source),
                            QString::fromStdString(FolderGUI + "/2001A.cur")));
    QWidget main;
    main.setGeometry(100, 80, 1200, 900);
    main.show();
    QWidget* const before = MainForm;
    MainForm = &main;
    std::vector<std::string> bare;
    std::vector<int> centreOff, widths;
    QPoint pointer;
    QRect row0;
    {
        const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
            const std::pair<QWidget*, const char*> pointed[] = {
                {f.cPat, "cPat"},       {f.cPrv[0], "cPrv0"}, {f.cPrv[1], "cPrv1"}, {f.cPrv[4], "cPrv4"},
                {f.cPrv[5], "cPrv5"},   {f.cPrv[6], "cPrv6"}, {f.cPrv[7], "cPrv7"}, {f.cFls[0], "cFls0"},
                {f.cFls[1], "cFls1"}};
            for (const auto& [w, name] : pointed)
                if (!w->testAttribute(Qt::WA_SetCursor) || w->cursor().shape() != Qt::BitmapCursor) bare.push_back(name);
            const auto off = [&] {
                const QRect me = f.frameGeometry(), over = main.frameGeometry();
                return (me.left() + me.width() / 2) - (over.left() + over.width() / 2);
            };
            // A user's motif widens it, a built-in one makes it narrow again.
            for (int row : {0, 3}) {
                f.cPat->setCurrentRow(row);
                widths.push_back(f.width());
                centreOff.push_back(off());
            }
            f.cPat->setCurrentRow(0);
            pointer = QCursor::pos();
            row0 = f.cPat->visualItemRect(f.cPat->item(0));
            row0.moveTopLeft(f.cPat->viewport()->mapToGlobal(row0.topLeft()));
            f.cBtn[0]->click();
        });
        MenuClick("m_FillOp", 0);
    }
    MainForm = before;
    FolderGUI = gui;
    EXPECT_TRUE(bare.empty()) << bare.front();
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_GT(widths[0], widths[1]);
    for (int d : centreOff) EXPECT_LE(std::abs(d), 1) << d;
    EXPECT_TRUE(row0.adjusted(-1, -1, 1, 1).contains(pointer)) << pointer.x() << "," << pointer.y();
}
