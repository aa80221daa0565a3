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
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>
#include <span>

#include "../pattern/AreaTestSupport.h"
#include "core/UI_AskMe.h"
#include "core/b_Colors.h"
#include "core/b_MenuItems.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ListTabs.h"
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
    std::array<std::array<uint8_t, 2>, 4> size = FillSize;
    std::array<std::array<int32_t, kFillPatMaxRows>, 4> rows = FillRows;
    int16_t slot = FillSlot, kind = FillMode;
    int16_t pen1 = FillPen1, pen2 = FillPen2;
    ~FillKeepFp() {
        FillSize = size;
        FillRows = rows;
        FillSlot = slot;
        FillMode = kind;
        FillPen1 = pen1;
        FillPen2 = pen2;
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
    FillSize[2] = {0, 0};
    FillSlotDefault(2);
    EXPECT_EQ(FillSize[2], (std::array<uint8_t, 2>{6, 5}));
    EXPECT_EQ(FillRows[2][2], 31);
    // Vertical stripes of a 2 x 2 motif with column 0 set: the dialog's
    // columns 1, 3, ... (motif column (i - 1) mod 2).
    FillSize[1] = {2, 2};
    FillRows[1].fill(0);
    FillRows[1][0] = FillRows[1][1] = 1;
    EXPECT_TRUE(FillMotifOn(0, 1, 1, 4));
    EXPECT_FALSE(FillMotifOn(0, 1, 2, 4));
    // Turning left twice gives a 2-wide motif back; once moves column 0 to 1.
    FillRotateLeft(1);
    EXPECT_EQ(FillRows[1][0], 2);
    FillRotateLeft(1);
    EXPECT_EQ(FillRows[1][0], 1);
    // Turning up: row 0 goes to the last row; a height of 1 changes nothing.
    FillRows[1][1] = 2;
    FillRotateUp(1);
    EXPECT_EQ(FillRows[1][0], 2);
    EXPECT_EQ(FillRows[1][1], 1);
    FillSize[1] = {2, 1};
    FillRotateUp(1);
    EXPECT_EQ(FillRows[1][0], 2);
    // The editor paints inside the box only.
    EXPECT_TRUE(FillMotifSet(1, 1, 0, true));
    EXPECT_EQ(FillRows[1][0], 2);
    EXPECT_TRUE(FillMotifSet(1, 1, 0, false));
    EXPECT_EQ(FillRows[1][0], 0);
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
    // Vertical stripes of a 30 x 30 user motif (first colour on the odd
    // columns) in each mode, with
    // either colour the fabric: the first colour's fabric cells are blank
    // in every mode, the second's everywhere but in the editor.
    const uint32_t first = 0x0000FF, second = 0x00FF00;   // red, green (0x00BBGGRR)
    struct Case {
        int mode;
        bool firstFabric, secondFabric;
        uint32_t odd, even;   // the picture's colour in columns 1 and 2 (0xRRGGBB)
    } cases[] = {
        {0, false, false, 0xFF0000, 0x00FF00}, {0, true, false, fade, 0x00FF00}, {0, false, true, 0xFF0000, fade},
        {1, false, false, 0xFF0000, 0x00FF00}, {1, true, false, fade, 0x00FF00}, {1, false, true, 0xFF0000, 0x00FF00},
        {1, true, true, fade, 0x00FF00},       {2, true, false, fade, 0x00FF00}, {2, false, true, 0xFF0000, fade},
    };
    FillSize[0] = {30, 30};
    FillRows[0].fill(0);
    for (int r = 0; r < 30; ++r) FillRows[0][static_cast<size_t>(r)] = 0x15555555;   // columns 0, 2, ... 28
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " fabric " << c.firstFabric << c.secondFabric);
        const QImage img = FillPatternPicture(0, 0, c.mode, 4, first, second, c.firstFabric, c.secondFabric, fade);
        for (int j = 0; j < 30; j += 7) {
            EXPECT_EQ(img.pixel(1, 4 * j + 1) & 0xFFFFFF, c.odd);
            EXPECT_EQ(img.pixel(5, 4 * j + 1) & 0xFFFFFF, c.even);
            EXPECT_EQ(img.pixel(3, 4 * j + 3) & 0xFFFFFF, fade);   // the grid gap
        }
    }
    // In the editor the cells beyond the user motif's box take the faded
    // colour: 10/16 of the way toward the fade-to colour, in luma and chroma.
    FillSize[0] = {2, 2};
    FillRows[0].fill(0);
    FillRows[0][0] = FillRows[0][1] = 1;   // column 0 of the motif
    const QImage box = FillPatternPicture(0, 0, 1, 10, first, second, false, false, fade);
    EXPECT_EQ(box.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);   // inside the 2 x 2 box
    const uint32_t faded = ColorBlend(Color(first), Color(fade), 10, 1).value;
    const QRgb out = box.pixel(25, 5);                  // column 3: motif column 0, outside
    EXPECT_EQ(out & 0xFFFFFF, (uint32_t(faded & 0xFF) << 16) | (faded & 0xFF00) | ((faded >> 16) & 0xFF));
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
    FillSlot = 0;
    FillSize[0] = {0, 0};
    FillMode = 0;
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
    EXPECT_EQ(FillMode, 7 + 16);
    EXPECT_EQ(FillPen1, 2);
    EXPECT_EQ(FillPen2, 1);
    EXPECT_EQ(FillSize[0], (std::array<uint8_t, 2>{6, 5}));   // the default diamond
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
    EXPECT_EQ(FillMode, 0);
    EXPECT_EQ(FillRows[0][0], 4 | 8);
}

// With the first colour the fabric, the preview and the slots' thumbnails
// leave the motif's cells blank; with a thread they show them.
TEST_F(FillDialogTest, TheFabricAsFirstColourLeavesTheMotifBlankInPreviewAndThumbnails) {
    const FillKeepFp keep;
    FillSlot = 1;
    FillSize[0] = {0, 0};                  // the diamond
    FillSize[1] = {2, 2};
    FillRows[1].fill(0);
    FillRows[1][0] = FillRows[1][1] = 1;   // the motif's column 0: the dialog's columns 1, 3, ...
    FillMode = 1;
    Obj(doc_).Pens[2].Colors[1] = Color(0x000000FF);   // red
    ASSERT_NE(SkinColors[1].value, SkinColors[2].value);
    const auto rgb = [](uint32_t bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); };
    const uint32_t back = rgb(SkinColors[1].value), thumbOn = rgb(SkinColors[2].value);
    struct Seen {
        uint32_t previewOn = 0, previewOff = 0, thumbOn = 0, thumbOther = 0;
    };
    std::vector<Seen> seen;
    {
        const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
            const auto look = [&] {
                const QImage preview = static_cast<QLabel*>(f.cPrv[2])->pixmap().toImage();
                const QImage thumb = static_cast<QLabel*>(f.cPrv[5])->pixmap().toImage();
                const QImage other = static_cast<QLabel*>(f.cPrv[4])->pixmap().toImage();
                // Cells of 5 (preview) and 2 (thumbnails) pixels: column 1 is
                // the motif's, column 2 not.
                seen.push_back({preview.pixel(2, 2) & 0xFFFFFF, preview.pixel(7, 2) & 0xFFFFFF,
                                thumb.pixel(0, 0) & 0xFFFFFF, other.pixel(0, 4) & 0xFFFFFF});
            };
            look();                          // the window's pen 2, red
            f.cFls[0]->setCurrentRow(0);     // the fabric
            look();
            f.cFls[0]->setCurrentRow(2);
            look();
            QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
            f.cFls[0]->setCurrentRow(0);
            f.grab().save(QString::fromLatin1(tmtest::ShotsDir()) + QStringLiteral("/fill_pattern_fabric_first.png"),
                          "PNG");
            f.cBtn[0]->click();
        });
        MenuClick("m_FillOp", 0);
    }
    ASSERT_EQ(seen.size(), 3u);
    for (size_t k : {0u, 2u}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].previewOn, 0xFF0000u);
        EXPECT_EQ(seen[k].thumbOn, thumbOn);
        EXPECT_EQ(seen[k].thumbOther, thumbOn);   // the diamond's row 2 of slot 0
    }
    EXPECT_EQ(seen[1].previewOn, back);
    EXPECT_EQ(seen[1].thumbOn, back);
    EXPECT_EQ(seen[1].thumbOther, back);
    for (const Seen& s : seen) EXPECT_EQ(s.previewOff, back);   // the second colour: the fabric
}

// Over the motif editor a frame marks the cell under the pointer and the
// label names it; outside the motif's box, and off the editor, both go.
TEST_F(FillDialogTest, TheEditorFramesTheCellUnderThePointer) {
    const FillKeepFp keep;
    FillSlot = 0;
    FillSize[0] = {6, 5};
    FillMode = 1;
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
    Obj(doc_).Pens[1].Colors[1] = Color(0x000000FF);   // red
    Obj(doc_).Pens[2].Colors[1] = Color(0x0000FF00);   // green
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

// The lists and the clicked pictures carry the program's pointer. The user's
// motifs bring the editor, its sizes and buttons and the slots on a wide
// form; a built-in motif makes it narrow. When a choice changes the width,
// the form stays centred across the main window at its height, its two
// buttons stand at its new middle, and the pointer goes onto the chosen row
// of the list in its new place, where a click chooses that row again and
// changes nothing; between two built-in motifs the form and the pointer stay.
TEST_F(FillDialogTest, PointersAndTheFormCentredWithThePointerOnTheRowWhenItsWidthChanges) {
    const FillKeepFp keep;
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
    const int wide = PixelsX(10875 - 90), narrow = PixelsX(5145 - 90);
    // The row chosen, the width that follows, whether the pointer goes to
    // the row (else it stays where it was).
    struct Step {
        int row, width;
        bool pointed;
    };
    const Step fromOwn[] = {{6, narrow, true}, {3, narrow, false}, {0, wide, true},
                            {15, narrow, true}, {14, narrow, false}, {0, wide, true}};
    const Step fromBuiltIn[] = {{3, narrow, false}, {0, wide, true}, {6, narrow, true}};
    for (int16_t opened : {int16_t{1}, int16_t{7}}) {   // the user's motif, the checkerboard
        SCOPED_TRACE(opened);
        FillMode = opened;
        std::vector<std::string> faults;
        {
            const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
                const std::pair<QWidget*, const char*> pointed[] = {
                    {f.cPat, "cPat"},     {f.cPrv[0], "cPrv0"}, {f.cPrv[1], "cPrv1"}, {f.cPrv[4], "cPrv4"},
                    {f.cPrv[5], "cPrv5"}, {f.cPrv[6], "cPrv6"}, {f.cPrv[7], "cPrv7"}, {f.cFls[0], "cFls0"},
                    {f.cFls[1], "cFls1"}};
                for (const auto& [w, name] : pointed)
                    if (!w->testAttribute(Qt::WA_SetCursor) || w->cursor().shape() != Qt::BitmapCursor)
                        bare.push_back(name);
                const auto fault = [&](int row, const std::string& what) {
                    faults.push_back("row " + std::to_string(row) + ": " + what);
                };
                if (f.width() != (opened == 1 ? wide : narrow)) fault(opened - 1, "opened at the wrong width");
                const int top = f.frameGeometry().top();
                for (const Step& step : opened == 1 ? std::span<const Step>(fromOwn) : std::span<const Step>(fromBuiltIn)) {
                    const QPoint away = main.mapToGlobal(QPoint(5, 5));
                    QCursor::setPos(away);
                    f.cPat->setCurrentRow(step.row);
                    QCoreApplication::processEvents();
                    if (f.width() != step.width) fault(step.row, "width " + std::to_string(f.width()));
                    const QRect me = f.frameGeometry(), over = main.frameGeometry();
                    const int off = (me.left() + me.width() / 2) - (over.left() + over.width() / 2);
                    if (std::abs(off) > 1) fault(step.row, "off the middle by " + std::to_string(off));
                    if (me.top() != top) fault(step.row, "moved up or down");
                    // Cancel and Accept 150 twips either side of the middle,
                    // 150 twips above the bottom edge, whole on the form.
                    const int middle = f.width() / 2;
                    const QRect cancel = f.cBtn[0]->geometry(), accept = f.cBtn[1]->geometry();
                    if (std::abs(middle - cancel.right() - PixelsX(150)) > 1 ||
                        std::abs(accept.left() - middle - PixelsX(150)) > 1 ||
                        std::abs(f.height() - cancel.bottom() - PixelsY(150)) > 1 || cancel.top() != accept.top() ||
                        !f.rect().contains(cancel) || !f.rect().contains(accept) || !f.cBtn[1]->isVisible())
                        fault(step.row, "buttons misplaced");
                    // The editor, its sizes and buttons and the slots: there
                    // and working for the user's motifs only.
                    for (QWidget* w : {static_cast<QWidget*>(f.cPrv[3]), static_cast<QWidget*>(f.Siz[0]),
                                       static_cast<QWidget*>(f.Siz[1]), static_cast<QWidget*>(f.cBtn[2]),
                                       static_cast<QWidget*>(f.cBtn[4]), static_cast<QWidget*>(f.cPrv[4]),
                                       static_cast<QWidget*>(f.cPrv[7])})
                        if ((w->isVisible() && w->isEnabled()) != (step.row == 0))
                            fault(step.row, w->objectName().toStdString() + " shown wrongly");
                    const QPoint pointer = QCursor::pos();
                    if (!step.pointed) {
                        if (pointer != away) fault(step.row, "the pointer moved");
                        continue;
                    }
                    QWidget* const rows = f.cPat->viewport();
                    QRect chosen = f.cPat->visualItemRect(f.cPat->item(step.row));
                    chosen.moveTopLeft(rows->mapToGlobal(chosen.topLeft()));
                    if (!chosen.contains(pointer) || QApplication::widgetAt(pointer) != rows)
                        fault(step.row, "the pointer is not on the row");
                    // A click where the pointer is chooses that row again.
                    const QRect place = f.frameGeometry();
                    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->mapFromGlobal(pointer));
                    QCoreApplication::processEvents();
                    if (f.cPat->currentRow() != step.row || f.frameGeometry() != place)
                        fault(step.row, "a click at the pointer chose row " + std::to_string(f.cPat->currentRow()));
                }
                f.cBtn[0]->click();
            });
            MenuClick("m_FillOp", 0);
        }
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
    }
    MainForm = before;
    FolderGUI = gui;
    EXPECT_TRUE(bare.empty()) << bare.front();
}

// Accept hands the fill tool the method chosen, whether or not the form was
// ever on the screen; for knitting and latch hook the method is hidden and
// the fill is in cross stitches.
TEST_F(FillDialogTest, AcceptKeepsTheMethodOfAFormNotShown) {
    const FillKeepFp keep;
    const struct Case {
        uint8_t craft;
        int method;
        int16_t mode;   // motif row 3
    } cases[] = {{0, 0, 4}, {0, 1, 4 + 16}, {0, 2, 4 + 32}, {1, 2, 4}, {2, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "craft " << int(c.craft) << " method " << c.method);
        WindowTable[1].CraftKind = c.craft;
        FillMode = 1;
        DialogKind = 0;
        UI_FillPat f;
        ASSERT_FALSE(f.isVisible());
        f.cPat->setCurrentRow(3);
        f.Mth[static_cast<size_t>(c.method)]->setChecked(true);
        f.cBtn[1]->click();
        EXPECT_EQ(DialogKind, -1);
        EXPECT_EQ(FillMode, c.mode);
    }
    WindowTable[1].CraftKind = 0;
}

// Both colour lists carry each pen's own colour (its first thread's), the
// fabric's as the threads': not the mixed display colour of a blend.
TEST_F(FillDialogTest, TheColourRowsCarryEachPensOwnColour) {
    const FillKeepFp keep;
    c_Object& o = Obj(doc_);
    o.Pens[0].Colors[1] = Color(0x00C0E0F0);
    o.Pens[0].Colors[0] = Color(0x00101010);
    o.Pens[1].Colors[1] = Color(0x000000FF);   // red, blended with blue
    o.Pens[1].MakerCode[2] = "DMC";
    o.Pens[1].Colors[2] = Color(0x00FF0000);
    o.Pens[1].Strands[2] = 2;
    o.Pens[1].Colors[0] = PenColor(o.Pens[1]);
    ASSERT_NE(o.Pens[1].Colors[0].value, o.Pens[1].Colors[1].value);
    o.Pens[2].Colors[1] = Color(0x0000FF00);
    o.Pens[2].Colors[0] = Color(0x00808080);
    FillSlot = 0;
    FillSize[0] = {2, 2};
    FillRows[0].fill(0);
    FillRows[0][0] = FillRows[0][1] = 1;   // the dialog's columns 1, 3, ...
    FillMode = 1;
    UI_FillPat f;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(f.cFls[static_cast<size_t>(i)]->count(), 3);
        EXPECT_EQ(ListItemData(f.cFls[static_cast<size_t>(i)], 0), 0x00C0E0F0);
        EXPECT_EQ(ListItemData(f.cFls[static_cast<size_t>(i)], 1), 0x000000FF);
        EXPECT_EQ(ListItemData(f.cFls[static_cast<size_t>(i)], 2), 0x0000FF00);
    }
    // The preview in the same colours: pen 1 on the motif, pen 2 beside it.
    f.cFls[0]->setCurrentRow(1);
    f.cFls[1]->setCurrentRow(2);
    const QImage preview = static_cast<QLabel*>(f.cPrv[2])->pixmap().toImage();
    EXPECT_EQ(preview.pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(preview.pixel(7, 2) & 0xFFFFFF, 0x00FF00u);
    f.cBtn[0]->click();
}

// A damaged settings file: motifs too wide or too high for the dialog become
// motifs never set, and rows keep their 30 cells. The dialog shows each slot
// with sizes its boxes hold, and the fill lays what the preview shows (fill
// cell c, r under preview column c + 1, row r + 1).
TEST_F(FillDialogTest, ADamagedSettingsFileGivesMotifsTheDialogAndTheFillAgreeOn) {
    const FillKeepFp keep;
    const std::string savedFile = ConfigFile;
    tmtest::TempDir temp;
    ConfigFile = temp.file("ThreadmoorEdt.cfg");
    std::string rows31;
    for (int r = 0; r < 31; ++r) rows31 += ";7FFFFFFF";
    tmtest::WriteFile(ConfigFile, "[Threadmoor Editor]\r\n"
                                  "FillPat1=\"31;31" + rows31 + "\"\r\n"
                                  "FillPat2=\"255;4;F;F;F;F\"\r\n"
                                  "FillPat3=\"30;3;7FFFFFFF;40000000;40000001\"\r\n"
                                  "FillPat4=\"6;31" + rows31 + "\"\r\n");
    FillSize = {};
    ConfigRead();
    ConfigFile = savedFile;
    EXPECT_EQ(FillSize[0], (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(FillSize[1], (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(FillSize[2], (std::array<uint8_t, 2>{30, 3}));
    EXPECT_EQ(FillSize[3], (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(FillRows[2][0], 0x3FFFFFFF);
    EXPECT_EQ(FillRows[2][1], 0);
    EXPECT_EQ(FillRows[2][2], 1);
    const auto rgb = [](uint32_t bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); };
    const uint32_t first = rgb(Obj(doc_).Pens[1].Colors[1].value), second = rgb(Obj(doc_).Pens[2].Colors[1].value);
    ASSERT_NE(first, second);
    for (int16_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        FillSlot = 0;
        FillMode = 1;
        QImage preview;
        std::array<int, 2> boxes{-1, -1};
        {
            const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
                f.cPat->setCurrentRow(0);
                QTest::mousePress(f.cPrv[static_cast<size_t>(4 + slot)], Qt::LeftButton);
                boxes = {f.Siz[0]->currentIndex(), f.Siz[1]->currentIndex()};
                f.cFls[0]->setCurrentRow(1);
                f.cFls[1]->setCurrentRow(2);
                preview = static_cast<QLabel*>(f.cPrv[2])->pixmap().toImage();
                f.cBtn[1]->click();
            });
            MenuClick("m_FillOp", 0);
        }
        ASSERT_EQ(FillSlot, slot);
        ASSERT_EQ(FillMode, 1);
        const auto& size = FillSize[static_cast<size_t>(slot)];
        // Slots never set became the diamond when the dialog opened.
        EXPECT_EQ(size, slot == 2 ? (std::array<uint8_t, 2>{30, 3}) : (std::array<uint8_t, 2>{6, 5}));
        EXPECT_EQ(boxes[0], size[0] - 2);
        EXPECT_EQ(boxes[1], size[1] - 2);
        ASSERT_FALSE(preview.isNull());
        c_Object& o = Obj(doc_);
        for (int32_t x = 1; x <= o.Width; ++x)
            for (int32_t y = 1; y <= o.Height; ++y) Cell(o, x, y, CellRecord{});
        ASSERT_TRUE(o.AreaFill(2, 2, FillPen1, FillPen2, FillMode));
        int agree = 0, firsts = 0;
        for (int32_t c = 1; c <= 19; ++c)
            for (int32_t r = 1; r <= 19; ++r) {
                const uint32_t seen = preview.pixel(c * 5 + 2, r * 5 + 2) & 0xFFFFFF;
                ASSERT_TRUE(seen == first || seen == second) << c << "," << r;
                const int16_t want = seen == first ? 1 : 2;
                const CellRecord got = CellAt(o, c, r);
                EXPECT_EQ(got, Full(want)) << "cell " << c << "," << r;
                agree += got == Full(want);
                firsts += want == 1;
            }
        EXPECT_EQ(agree, 19 * 19);
        EXPECT_GT(firsts, 0);
        EXPECT_LT(firsts, 19 * 19);
    }
}

namespace {

// Answers every question that comes up while it lives with its first
// button, counting them.
struct QuestionsAnswered {
    int Asked = 0;
    QTimer Timer;
    QuestionsAnswered() {
        Timer.setInterval(5);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (auto* q = qobject_cast<UI_AskMe*>(QApplication::activeModalWidget()); q && q->isVisible()) {
                ++Asked;
                q->Btn[0]->click();
            }
        });
        Timer.start();
    }
};

} // namespace

// Enter accepts the form from its lists and boxes; it never reaches the
// button that clears the user's motif (whose question would come).
TEST_F(FillDialogTest, EnterAcceptsTheFormFromItsListsAndBoxes) {
    const FillKeepFp keep;
    for (int where = 0; where < 4; ++where) {
        SCOPED_TRACE(where);
        FillSlot = 0;
        FillMode = 1;   // the user's motif: the clear button is there
        DialogKind = 0;
        QuestionsAnswered questions;
        bool stillOpen = false;
        {
            const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
                QWidget* const targets[] = {f.cPat, f.cFls[0], f.cFls[1], f.Siz[0]};
                QWidget* target = targets[where];
                target->setFocus();
                QTest::keyClick(target, Qt::Key_Return);
                stillOpen = f.isVisible();
                if (stillOpen) f.cBtn[0]->click();
            });
            MenuClick("m_FillOp", 0);
        }
        EXPECT_EQ(questions.Asked, 0);
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(DialogKind, -1);
        EXPECT_EQ(FillMode, 1);
    }
}

// A click on a motif row that the list shows only in part brings it whole
// into view, with the next row below it where there is one; a row in the
// middle of the list leaves it where it is.
TEST_F(FillDialogTest, AClickedMotifRowShowsWhole) {
    const FillKeepFp keep;
    FillSlot = 0;
    FillMode = 1;
    std::vector<std::string> faults;
    {
        const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
            QListWidget* list = f.cPat;
            QWidget* rows = list->viewport();
            const auto whole = [&](int r) { return rows->rect().contains(list->visualItemRect(list->item(r))); };
            const auto lastWhole = [&] {
                int r = ListTopIndex(list);
                while (r + 1 < list->count() && whole(r + 1)) ++r;
                return r;
            };
            list->scrollToTop();
            const int last = lastWhole();
            const int partial = last + 1;
            const QRect cut = list->visualItemRect(list->item(partial));
            if (whole(partial) || !cut.intersects(rows->rect())) {
                faults.push_back("no row shown in part below row " + std::to_string(last));
                f.cBtn[0]->click();
                return;
            }
            // The middle row: nothing moves.
            QTest::mouseClick(rows, Qt::LeftButton, {}, list->visualItemRect(list->item(last / 2)).center());
            if (list->currentRow() != last / 2 || ListTopIndex(list) != 0) faults.push_back("a middle row scrolled");
            // The row cut at the bottom, clicked in its visible part.
            QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(cut.center().x(), cut.top() + 2));
            if (list->currentRow() != partial) faults.push_back("the cut row was not chosen");
            // The list moves once the press has ended.
            if (!QTest::qWaitFor([&] { return whole(partial); }, 3000)) faults.push_back("the chosen row is still cut");
            if (partial + 1 < list->count() && !whole(partial + 1) && lastWhole() == partial)
                faults.push_back("no room below the chosen row");
            if (FillMode != partial + 1) faults.push_back("fill mode " + std::to_string(FillMode));
            f.cBtn[0]->click();
        });
        MenuClick("m_FillOp", 0);
    }
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// The motif row cut at the bottom of the list, pressed through the window as
// the system brings a press (the held button known): the row pressed is the
// one the dialog takes, in the highlight, the preview's fill mode and the
// fill accepted by Enter, although the hand moves a pixel while the button is
// down; the list brings the row whole once the button is up. The colour
// lists behave the same.
TEST_F(FillDialogTest, APressedRowCutAtTheBottomIsTheRowTaken) {
    const FillKeepFp keep;
    FillSlot = 0;
    FillMode = 8;   // a built-in motif: the narrow form
    std::vector<std::string> faults;
    int pressed = -1;
    {
        const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
            QListWidget* list = f.cPat;
            QWidget* rows = list->viewport();
            const auto whole = [&](int r) { return rows->rect().contains(list->visualItemRect(list->item(r))); };
            list->scrollToTop();
            int last = ListTopIndex(list);
            while (last + 1 < list->count() && whole(last + 1)) ++last;
            pressed = last + 1;
            const QRect cut = list->visualItemRect(list->item(pressed));
            if (pressed >= list->count() || whole(pressed) || !cut.intersects(rows->rect())) {
                faults.push_back("no row shown in part below row " + std::to_string(last));
                f.cBtn[0]->click();
                return;
            }
            QWindow* window = f.windowHandle();
            const QPoint at = rows->mapTo(&f, QPoint(cut.center().x(), cut.top() + 2));
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            QTest::mouseMove(window, at + QPoint(1, 1));
            QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(1, 1));
            if (!QTest::qWaitFor([&] { return whole(pressed); }, 3000)) faults.push_back("the row stays cut");
            if (list->currentRow() != pressed) faults.push_back("current row " + std::to_string(list->currentRow()));
            const QList<QListWidgetItem*> lit = list->selectedItems();
            if (lit.size() != 1 || list->row(lit[0]) != pressed) faults.push_back("another row highlighted");
            if (FillMode != pressed + 1) faults.push_back("the preview's fill mode " + std::to_string(FillMode));
            // A colour row cut at the bottom of the second colour list.
            QListWidget* colours = f.cFls[1];
            colours->scrollToTop();
            const int colourRow = colours->count() - 1;
            const QRect c = colours->visualItemRect(colours->item(colourRow));
            if (c.intersects(colours->viewport()->rect()) && !colours->viewport()->rect().contains(c)) {
                const QPoint p = colours->viewport()->mapTo(&f, QPoint(c.center().x(), c.top() + 2));
                QTest::mousePress(window, Qt::LeftButton, {}, p);
                QTest::mouseMove(window, p + QPoint(1, 1));
                QTest::mouseRelease(window, Qt::LeftButton, {}, p + QPoint(1, 1));
                if (colours->currentRow() != colourRow) faults.push_back("colour row " + std::to_string(colours->currentRow()));
            }
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
        });
        MenuClick("m_FillOp", 0);
    }
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    EXPECT_EQ(FillMode % 16, pressed + 1);
}

// The dialog opened again shows the motif it holds whole, wherever its row
// lies: below the rows the list shows at its top (the last motif), and the
// one a list scrolled to its top would show cut at its bottom. The list is
// laid out only once the form shows; the scroll of the chosen row waits for
// it.
TEST_F(FillDialogTest, TheMotifKeptShowsWholeWhenTheDialogOpensAgain) {
    const FillKeepFp keep;
    FillSlot = 0;
    for (const int16_t mode : {16, 11, 16 + 32}) {
        SCOPED_TRACE(mode);
        FillMode = mode;
        std::vector<std::string> faults;
        {
            const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
                QListWidget* list = f.cPat;
                const int row = (mode - 1) % 16;
                if (list->currentRow() != row) faults.push_back("current row " + std::to_string(list->currentRow()));
                const auto whole = [&] {
                    return list->viewport()->rect().contains(list->visualItemRect(list->item(row)));
                };
                if (!QTest::qWaitFor(whole, 3000))
                    faults.push_back("the chosen row lies at " + std::to_string(list->visualItemRect(list->item(row)).top()) +
                                     " in a list " + std::to_string(list->viewport()->height()) + " pixels high");
                f.cBtn[0]->click();
            });
            MenuClick("m_FillOp", 0);
        }
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
    }
}

// Long thread names: both colour lists are as wide as their widest row
// needs, the columns above them and the motif editor move with them and
// nothing overlaps. Names longer than the screen leaves room for make the
// wide form as wide as the screen and no wider. (With short names the form
// keeps its design widths: the pointer test above.)
TEST_F(FillDialogTest, TheColourListsShowLongThreadNamesWhole) {
    const FillKeepFp keep;
    c_Object& o = Obj(doc_);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct Names {
        const char *first, *second;
        bool whole;   // short enough for the screen of the tests (800 pixels)
    } names[] = {{"Dusty Rose Light", "Tangerine Light", true},
                 {"Antique Blue Ultra Very Light", "Emerald Green Ultra Very Dark", false}};
    for (const Names& n : names) {
        o.Pens[1].FlossNo[1] = "3713";
        o.Pens[1].FlossName[1] = n.first;
        o.Pens[2].FlossNo[1] = "3746";
        o.Pens[2].FlossName[1] = n.second;
        for (int16_t mode : {int16_t{1}, int16_t{7}}) {   // the wide form, the narrow one
            SCOPED_TRACE(testing::Message() << n.first << ", mode " << mode);
            FillSlot = 0;
            FillMode = mode;
            std::vector<std::string> faults;
            {
                const auto shown = WhenShown<UI_FillPat>([&](UI_FillPat& f) {
                    bool cut = false;
                    for (size_t i = 0; i < 2; ++i)
                        for (int r = 0; r < f.cFls[i]->count(); ++r)
                            cut = cut || ListRowTextWidth(f.cFls[i], r) > f.cFls[i]->viewport()->width();
                    if (n.whole && cut) faults.push_back("a name is cut");
                    if (n.whole && f.cFls[0]->horizontalScrollBar()->isVisible())
                        faults.push_back("a list scrolls sideways with every row whole");
                    if (f.cFls[0]->width() <= PixelsX(2355 - 480)) faults.push_back("the lists did not grow");
                    if (!n.whole && f.cFls[0]->width() != f.cFls[1]->width()) faults.push_back("unequal lists");
                    // The wide form fits the screen.
                    if (mode == 1 && f.width() > screen.width()) faults.push_back("wider than the screen");
                    if (!n.whole && mode == 1 && f.width() < screen.width() - 32 - 2)
                        faults.push_back("names cut on a form narrower than the screen");
                    const QRect first = f.cPrv[0]->geometry(), second = f.cPrv[1]->geometry();
                    if (second.left() <= first.right()) faults.push_back("the colour lists overlap");
                    if (f.cPrv[2]->geometry().left() <= f.cPat->geometry().right())
                        faults.push_back("the preview overlaps the motif list");
                    if (f.cPrv[2]->x() != second.x()) faults.push_back("the preview is not above the second colour");
                    if (f.cPat->width() != first.width())
                        faults.push_back("the motif list is not as wide as the first colour");
                    // The stitch choice ends 105 twips short of the second
                    // list, as in the design.
                    if (std::abs(second.right() - f.Choice->geometry().right() - PixelsX(105)) > 1)
                        faults.push_back("the stitch choice did not grow with the lists");
                    if (mode == 1) {
                        if (f.cPrv[3]->x() <= second.right()) faults.push_back("the editor overlaps the second colour");
                        for (int k = 4; k < 8; ++k)
                            if (f.cPrv[static_cast<size_t>(k)]->x() <= f.cPrv[3]->geometry().right())
                                faults.push_back("a slot overlaps the editor");
                        if (f.Siz[0]->x() != f.cPrv[3]->x()) faults.push_back("the size box is not below the editor");
                    }
                    for (QWidget* w : {static_cast<QWidget*>(f.cPrv[1]), static_cast<QWidget*>(f.cBtn[0]),
                                       static_cast<QWidget*>(f.cBtn[1]), static_cast<QWidget*>(f.Choice)})
                        if (!f.rect().contains(w->geometry()))
                            faults.push_back(w->objectName().toStdString() + " off the form");
                    QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
                    f.grab().save(QString::fromLatin1(tmtest::ShotsDir()) +
                                      QStringLiteral("/fill_pattern_names_%1_%2.png").arg(n.whole).arg(mode),
                                  "PNG");
                    f.cBtn[0]->click();
                });
                MenuClick("m_FillOp", 0);
            }
            for (const std::string& fault : faults) ADD_FAILURE() << fault;
        }
    }
}
