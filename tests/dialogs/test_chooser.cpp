// The shape and look chooser: the head of its load by mode, the catalogues
// drawn from the shipped libraries (screenshots build/shots/chooser-mode-N.png),
// the tile a click returns in every mode, the ways out without a choice, the
// highlight of the current item, scrolling, the close-after-selection
// option and the mask catalogue's cached picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include "wheelcontrol/ThreadmoorMW.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include "ShapeTestSupport.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "dialogs/UI_SelShp.h"
#include "dialogs/b_ChooserCommands.h"
#include "dialogs/b_ShapeLibrary.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "core/b_Skins.h"
#include "platform/PictureBox.h"

namespace {

using namespace tme;
using stest::ShapeTest;

// The list a mode needs, filled as its caller fills it.
void FillFor(int16_t mode) {
    switch (mode) {
    case 1: ShapeListFill(1); break;
    case 2: FrameListFill(); break;
    case 3:
    case 4: ShapeListFill(2); break;
    case 12: ShapeListFill(3); break;
    case 13:
    case 17: ShapeListFill(4); break;
    case 15: ShapeListFill(5); break;
    case 16: ShapeListFill(6); break;
    default: break;
    }
}

// The centre of tile k of an open chooser, in the twips of its catalogue.
std::pair<float, float> TileCentre(const UI_SelShp& f, int32_t k) {
    return {(float((k - 1) % f.Columns) + 0.5f) * f.CellWidth, (float((k - 1) / f.Columns) + 0.5f) * f.CellHeight};
}

// How many pixels of a tile differ from the catalogue's background.
int TileInk(const UI_SelShp& f, int32_t k) {
    const QImage& img = f.Prv->Image();
    const int tw = int(f.CellWidth / TwipsPerPixelX), th = int(f.CellHeight / TwipsPerPixelY);
    const int x0 = ((k - 1) % f.Columns) * tw, y0 = ((k - 1) / f.Columns) * th;
    const QRgb back = ColorToQRgb(TranslateColor(f.Prv->BackColor()));
    int n = 0;
    for (int y = y0 + 2; y < std::min(img.height(), y0 + th - 2); ++y)
        for (int x = x0 + 2; x < std::min(img.width(), x0 + tw - 2); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF)) ++n;
    return n;
}

class ChooserTest : public ShapeTest {
protected:
    void SetUp() override {
        ShapeTest::SetUp();
        saved_ = {CfgDispTexC, CfgDispTexK, CfgDispTexL, CfgDispTsxC, CfgDispTsxK, CfgDispTsxL, CfgDspEmbBH,
                  CfgDspEmbBB, CfgBehavior};
        etest::LivePattern(20, 20, 3);
        WindowOfLive();
        CfgBehavior = 0;
    }
    void TearDown() override {
        CfgDispTexC = saved_[0];
        CfgDispTexK = saved_[1];
        CfgDispTexL = saved_[2];
        CfgDispTsxC = saved_[3];
        CfgDispTsxK = saved_[4];
        CfgDispTsxL = saved_[5];
        CfgDspEmbBH = saved_[6];
        CfgDspEmbBB = saved_[7];
        CfgBehavior = saved_[8];
        ChooserNewPattern = ChooserNewPatternState{};
        ShapeTest::TearDown();
    }
    std::array<int16_t, 9> saved_{};
};

TEST(ChooserHead, TileSizesColumnsAndCaptionsByMode) {
    const struct {
        int16_t mode;
        float cw, ch;
        int16_t columns, rows;
        bool scroll, aucl;
        int16_t caption;
    } cases[] = {
        {1, 750, 750, 4, 8, true, true, 0x201C},    // 17 cut-outs: the square root of 16
        {2, 750, 750, 3, 8, true, true, 0x201E},    // 11 frames: Sqr(10) + 0.5 = 3.66
        {3, 750, 750, 8, 8, false, false, 0x2020},  {4, 750, 750, 8, 8, false, false, 0x2020},
        {5, 1080, 720, 6, 8, false, false, 0x2021}, {6, 750, 750, 5, 8, false, false, 0x2021},
        {7, 450, 450, 11, 8, false, false, 0x2021}, {8, 750, 750, 5, 8, false, false, 0x2021},
        {9, 750, 750, 6, 8, false, false, 0x2021},  {10, 1080, 720, 5, 8, false, false, 0x2021},
        {11, 1080, 720, 5, 8, false, false, 0x2021}, {12, 750, 750, 8, 8, true, true, 0x2020},
        {13, 900, 900, 8, 6, true, true, 0x2024},   {14, 1440, 1440, 4, 4, true, true, 0x2021},
        {15, 900, 900, 7, 7, true, false, 0x2021},  {16, 900, 900, 5, 7, true, true, 0x2021},
        {17, 900, 900, 8, 6, true, false, 0x2024},  {18, 900, 900, 4, 8, true, false, 0x2025},
        {19, 900, 900, 4, 8, true, false, 0x2025},
    };
    for (const auto& c : cases) {
        const ChooserHead h = ChooserHeadFor(c.mode, false, 0, c.mode == 1 ? 17 : 11, 11, 12000);
        EXPECT_EQ(h.CellWidth, c.cw) << c.mode;
        EXPECT_EQ(h.CellHeight, c.ch) << c.mode;
        EXPECT_EQ(h.Columns, c.columns) << c.mode;
        EXPECT_EQ(h.MaxVisibleRows, c.rows) << c.mode;
        EXPECT_EQ(h.Scrollable, c.scroll) << c.mode;
        EXPECT_EQ(h.AuclShown, c.aucl) << c.mode;
        EXPECT_EQ(h.CaptionId, c.caption) << c.mode;
        EXPECT_FALSE(h.StripLayout) << c.mode;
    }
    // A heading gives mode 7 its own caption.
    EXPECT_EQ(ChooserHeadFor(7, true, 0, 1, 1, 12000).CaptionId, 0x2028);
    // The strip layout: the main window's width less 540 twips, two rows
    // (one for mats); never for modes 5 to 11, 15, 17, 18 and 19.
    const ChooserHead s = ChooserHeadFor(12, false, 256, 1, 1, 12000);
    EXPECT_TRUE(s.StripLayout);
    EXPECT_EQ(s.Columns, 15);   // (12000 - 540) / 750
    EXPECT_EQ(s.MaxVisibleRows, 2);
    EXPECT_EQ(ChooserHeadFor(14, false, 256, 1, 1, 12000).MaxVisibleRows, 1);
    for (int16_t m : {5, 7, 11, 15, 17, 18, 19}) EXPECT_FALSE(ChooserHeadFor(m, false, 256, 1, 1, 12000).StripLayout) << m;
    // Degenerate inputs still give one column.
    EXPECT_EQ(ChooserHeadFor(12, false, 256, 1, 1, 100).Columns, 1);
    EXPECT_EQ(ChooserHeadFor(1, false, 0, 0, 0, 12000).Columns, 1);
}

TEST(ChooserHead, TileUnderAPoint) {
    EXPECT_EQ(ChooserTileAt(10, 10, 750, 750, 8), 1);
    EXPECT_EQ(ChooserTileAt(749, 749, 750, 750, 8), 1);
    EXPECT_EQ(ChooserTileAt(750, 0, 750, 750, 8), 2);
    EXPECT_EQ(ChooserTileAt(0, 750, 750, 750, 8), 9);
    EXPECT_EQ(ChooserTileAt(8 * 750, 0, 750, 750, 8), 0);   // beside the grid
    EXPECT_EQ(ChooserTileAt(-1, 0, 750, 750, 8), 0);
}

TEST_F(ChooserTest, EveryModeDrawsItsTilesAndReturnsTheClickedOne) {
    const QString shots = QString::fromLatin1(tmtest::ShotsDir());
    QDir().mkpath(shots);
    for (int16_t mode = 1; mode <= 19; ++mode) {
        FillFor(mode);
        if (mode == 1) ChooserNewPattern.CutoutEntries = ShapeListCount() + 1;
        if (mode == 2) ChooserNewPattern.FrameEntries = FrameListCount() + 1;
        const int32_t n = ChooserItemCount(mode);
        ASSERT_GT(n, 0) << mode;
        const int32_t want = n >= 3 ? 3 : n;
        int inked = 0;
        int32_t blank = 0;
        auto watch = tmtest::WhenShown<UI_SelShp>([&](UI_SelShp& f) {
            f.grab().save(shots + QStringLiteral("/chooser-mode-%1.png").arg(mode), "PNG");
            for (int32_t k = 1; k <= n; ++k) {
                if (TileInk(f, k) > 20) ++inked;
                else ++blank;
            }
            const auto [x, y] = TileCentre(f, want);
            f.PrvMouseMove(0, x, y);
            EXPECT_EQ(f.HoverCursor, 2001);
            f.PrvMouseUp(1, x, y);
        });
        const int16_t got = ShapeChooserShow(mode);
        EXPECT_EQ(got, want) << "mode " << mode;
        EXPECT_EQ(DialogKind, want);
        EXPECT_EQ(blank, 0) << "mode " << mode << ": every tile shows its item";
        EXPECT_EQ(inked, n);
        EXPECT_EQ(BusyCounter, 0) << mode;
    }
}

TEST_F(ChooserTest, NoChoiceWaysLeaveZero) {
    ShapeListFill(2);
    const int16_t mode = 3;
    // "All right", Escape, a click beside the tiles and other buttons.
    {
        auto w = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) { f.Btn->click(); });
        EXPECT_EQ(ShapeChooserShow(mode), 0);
    }
    {
        auto w = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) { QTest::keyClick(&f, Qt::Key_Escape); });
        EXPECT_EQ(ShapeChooserShow(mode), 0);
    }
    {
        auto w = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) {
            const int32_t n = ChooserItemCount(f.Mode);
            // The empty end of the last row, then the right button on a tile:
            // nothing; the dialog stays until the left button.
            f.PrvMouseMove(0, (float(f.Columns) - 0.5f) * f.CellWidth, (float((n - 1) / f.Columns) + 0.5f) * f.CellHeight);
            EXPECT_EQ(f.HoverCursor, n % f.Columns == 0 ? 2001 : 2003);
            if (n % f.Columns != 0) f.PrvMouseUp(1, (float(f.Columns) - 0.5f) * f.CellWidth,
                                                 (float((n - 1) / f.Columns) + 0.5f) * f.CellHeight);
            f.PrvMouseUp(2, 0.5f * f.CellWidth, 0.5f * f.CellHeight);
            f.PrvMouseUp(4, 0.5f * f.CellWidth, 0.5f * f.CellHeight);
            EXPECT_TRUE(f.isVisible());
            f.PrvMouseUp(1, 1.5f * f.CellWidth, 0.5f * f.CellHeight);
        });
        EXPECT_EQ(ShapeChooserShow(mode), 2);
    }
    EXPECT_EQ(BusyCounter, 0);
}

TEST_F(ChooserTest, TheCurrentItemIsMarkedAndScrolledTo) {
    // Grid look 42: the last tile of the seventh row.
    CfgDispTexC = 42;
    {
        auto w = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) {
            EXPECT_TRUE(f.Csr[0]->isVisible());
            EXPECT_FLOAT_EQ(f.Csr[0]->LeftTw(), 5 * 1080.0f);
            EXPECT_FLOAT_EQ(f.Csr[0]->TopTw(), 6 * 720.0f);
            // The timer pulses the frames.
            const int16_t style = f.Csr[1]->BorderStyle();
            f.TimTick();
            EXPECT_EQ(f.Csr[1]->BorderStyle(), 7 - style);
            f.Btn->click();
        });
        ShapeChooserShow(5);
    }
    // Grid look 0 marks nothing.
    CfgDispTexC = 0;
    {
        auto w = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) {
            EXPECT_FALSE(f.Csr[0]->isVisible());
            f.Btn->click();
        });
        ShapeChooserShow(5);
    }
    // Mat 27 with 4 columns and 4 visible rows: row 7 of 8, rows 5 to 8 shown.
    WindowTable[CurrentWindow].MountPicture = 27;
    {
        auto w = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) {
            EXPECT_TRUE(f.Sld->isVisible());
            EXPECT_EQ(f.Sld->maximum(), 4);
            EXPECT_EQ(f.Sld->value(), 4);
            EXPECT_FLOAT_EQ(f.Prv->Top(), -4 * 1440.0f);
            // The wheel: one row per turn, held at the ends.
            bool off = false;
            f.WheelAction(4, 3, true, off);
            EXPECT_EQ(f.Sld->value(), 4);
            f.WheelAction(4, -3, true, off);
            EXPECT_EQ(f.Sld->value(), 3);
            f.WheelAction(4, -3, false, off);
            EXPECT_TRUE(off);
            EXPECT_EQ(f.Sld->value(), 3);
            // The wheel itself over the catalogue: four small touchpad steps
            // toward the user are one notch, one row on; a notch away is
            // one row back.
            const auto turn = [&](int dy) {
                const QPointF at(10, 10);
                QWheelEvent e(at, f.Prv->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
                QApplication::sendEvent(f.Prv, &e);
            };
            f.Wheel->SetHwnd(&f);
            for (int i = 0; i < 3; ++i) turn(-30);
            EXPECT_EQ(f.Sld->value(), 3);
            turn(-30);
            EXPECT_EQ(f.Sld->value(), 4);
            turn(120);
            EXPECT_EQ(f.Sld->value(), 3);
            // Mat 27 is tile 28: its place in the catalogue does not move.
            f.PrvMouseUp(1, 3.5f * 1440.0f, 6.5f * 1440.0f);
        });
        EXPECT_EQ(ShapeChooserShow(14), 28);
    }
    // Word effect: the current mask of mode 17 named by the caller.
    ShapeListFill(4);
    {
        auto w = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) {
            EXPECT_TRUE(f.Csr[0]->isVisible());
            EXPECT_FLOAT_EQ(f.Csr[0]->LeftTw(), 2 * 900.0f);
            f.Btn->click();
        });
        ShapeChooserShow(17, std::string(), "3");
    }
}

TEST_F(ChooserTest, AHeadingAndTheCloseOption) {
    int32_t plainHeight = 0;
    {
        auto w = tmtest::WhenShown<UI_SelShp>([&](UI_SelShp& f) {
            plainHeight = f.height();
            EXPECT_FALSE(f.Lbl->isVisible());
            f.Btn->click();
        });
        ShapeChooserShow(7);
    }
    {
        auto w = tmtest::WhenShown<UI_SelShp>([&](UI_SelShp& f) {
            EXPECT_TRUE(f.Lbl->isVisible());
            EXPECT_EQ(f.Lbl->text(), QStringLiteral("Pick a background"));
            EXPECT_FLOAT_EQ(f.Bdr->Top(), 300.0f);
            EXPECT_EQ(f.height() - plainHeight, PixelsY(150));
            f.Btn->click();
        });
        ShapeChooserShow(7, "Pick a background");
    }
    // The option: ticked, no "All right" button; cleared again, the button.
    ShapeListFill(3);
    CfgShpAutoC = -1;
    {
        auto w = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) {
            EXPECT_TRUE(f.Aucl->isVisible());
            EXPECT_TRUE(f.Aucl->isChecked());
            EXPECT_FALSE(f.Btn->isVisible());
            f.Aucl->click();
            EXPECT_EQ(CfgShpAutoC, 0);
            EXPECT_TRUE(f.Btn->isVisible());
            f.Btn->click();
        });
        ShapeChooserShow(12);
    }
    // Modes without the option hide it.
    {
        auto w = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) {
            EXPECT_FALSE(f.Aucl->isVisible());
            f.Btn->click();
        });
        ShapeChooserShow(5);
    }
}

TEST_F(ChooserTest, TheMaskCatalogueIsDrawnOnceAndThenReused) {
    ShapeListFill(4);
    const std::string cache = FolderTemp + "/8-" + std::to_string(ShapeListCount()) + "-masks.bmp";
    QFile::remove(QString::fromStdString(cache));
    QImage first;
    {
        auto w = tmtest::WhenShown<UI_SelShp>([&](UI_SelShp& f) {
            first = f.Prv->Image();
            f.Btn->click();
        });
        ShapeChooserShow(13);
    }
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(cache)));
    // The pictures on disk are no longer read: the cache gives the same tiles.
    FolderMasks = dir_.file("nomasks");
    QDir().mkpath(QString::fromStdString(FolderMasks));
    {
        auto w = tmtest::WhenShown<UI_SelShp>([&](UI_SelShp& f) {
            EXPECT_EQ(f.Prv->Image().convertToFormat(QImage::Format_RGB32), first.convertToFormat(QImage::Format_RGB32));
            f.PrvMouseUp(1, 0.5f * 900.0f, 0.5f * 900.0f);
        });
        EXPECT_EQ(ShapeChooserShow(13), 1);
    }
    // A damaged cache (another size) is drawn again, not shown.
    tmtest::WriteFile(cache, "BM broken");
    stest::ShapeTest::UseShipped();
    {
        auto w = tmtest::WhenShown<UI_SelShp>([&](UI_SelShp& f) {
            EXPECT_GT(TileInk(f, 1), 20);
            f.Btn->click();
        });
        ShapeChooserShow(13);
    }
}


// Clicks tile picks[i] of the i-th chooser shown (0: "All right"); records
// the mode of each showing.
struct ChooserSeries {
    std::vector<int32_t> picks;
    std::vector<int16_t> modes;
    QTimer timer;
    explicit ChooserSeries(std::vector<int32_t> p) : picks(std::move(p)) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* f = qobject_cast<UI_SelShp*>(QApplication::activeModalWidget());
            // (A new showing may reuse the address of the last form: mark the
            // forms handled instead.)
            if (!f || !f->isVisible() || f->property("seriesHandled").toBool()) return;
            f->setProperty("seriesHandled", true);
            QCoreApplication::processEvents();
            modes.push_back(f->Mode);
            const int32_t k = picks.empty() ? 0 : picks.front();
            if (!picks.empty()) picks.erase(picks.begin());
            if (k == 0) {
                f->BtnClick();
                return;
            }
            const auto [x, y] = TileCentre(*f, k);
            f->PrvMouseUp(1, x, y);
        });
        timer.start();
    }
};

TEST_F(ChooserTest, CharmOutlineShapesMasksAndCanvasesArePickedInTheChooser) {
    struct Call {
        int16_t command;
        std::string text;
        int32_t value;
    };
    std::vector<Call> calls;
    const CharmCommandLinks saved = CharmCommands;
    CharmCommands = {};
    CharmCommands.MenuClick = [&](c_Object&, int16_t command, const std::string& text, int32_t value) {
        calls.push_back({command, text, value});
    };
    auto doc = ObjectOfWindow(CurrentWindow);
    ASSERT_TRUE(doc);
    const int32_t undo0 = doc->UndoEntryCount;

    // Outline shapes: the chooser comes back after each pick until "All
    // right"; a shape whose ".psh" file is empty gives its ".osh" file.
    ShapeListFill(3);
    int32_t empty = 0, full = 0;
    for (int32_t k = 1; k <= ShapeListCount(); ++k) {
        const bool isEmpty = QFileInfo(QString::fromStdString(FolderShapes + "/" + ShapeList[size_t(k)].Name + ".psh")).size() == 0;
        if (isEmpty && !empty) empty = k;
        if (!isEmpty && !full) full = k;
    }
    ASSERT_GT(empty, 0);
    ASSERT_GT(full, 0);
    const std::string emptyName = ShapeList[size_t(empty)].Name, fullName = ShapeList[size_t(full)].Name;
    CfgShpAutoC = 0;
    {
        ChooserSeries series({empty, full, 0});
        CharmOutlineChoose(5);
        EXPECT_EQ(series.modes, (std::vector<int16_t>{12, 12, 12}));
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].command, 145);
    EXPECT_EQ(QFileInfo(QString::fromStdString(calls[0].text)).fileName().toStdString(), emptyName + ".osh");
    EXPECT_EQ(QFileInfo(QString::fromStdString(calls[1].text)).fileName().toStdString(), fullName + ".psh");
    // The two picks are one undo step.
    EXPECT_EQ(doc->UndoEntryCount, undo0 + 1);
    EXPECT_EQ(doc->UndoLastCode, 4008);

    // Masks with "close after selection": one showing, the mask's place in
    // the list (the dispatcher reads its number from there).
    calls.clear();
    CfgShpAutoC = -1;
    ShapeListFill(4);
    const int32_t maskTile = ShapeListCount();   // the last mask, numbered past the gap
    const int32_t maskNumber = std::atoi(ShapeList[size_t(maskTile)].Name.c_str());
    ASSERT_GT(maskNumber, maskTile);
    {
        ChooserSeries series({maskTile, 1});
        CharmOutlineChoose(6);
        EXPECT_EQ(series.modes, (std::vector<int16_t>{13}));
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, 165);
    EXPECT_EQ(calls[0].value, maskTile);
    EXPECT_EQ(doc->UndoEntryCount, undo0 + 1);   // a single pick records no group

    // Cancelled at once: nothing.
    calls.clear();
    CfgShpAutoC = 0;
    {
        ChooserSeries series({0});
        CharmOutlineChoose(6);
    }
    EXPECT_TRUE(calls.empty());

    // Canvases: tile k is canvas k - 1 (Canvas00 first).
    {
        ChooserSeries series({3});
        CharmCanvasChoose();
        EXPECT_EQ(series.modes, (std::vector<int16_t>{16}));
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, 270);
    EXPECT_EQ(calls[0].value, 2);
    CharmCommands = saved;
    EXPECT_EQ(BusyCounter, 0);
}

} // namespace
