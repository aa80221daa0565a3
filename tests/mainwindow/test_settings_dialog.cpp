// The display settings dialog driven offscreen: filling the controls from
// the settings, the handlers of the option groups, boxes and scroll bars,
// the pickers and their markers, Escape, the wheel and the settings file
// written afterwards.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "TestSupport.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "mainwindow/UI_Settings.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/PictureBox.h"
#include "core/b_Skins.h"
#include "render/b_StitchTextures.h"
#include "wheelcontrol/ThreadmoorMW.h"

namespace {

using namespace tme;

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        LangLoad();
        ConfigDefaults();
        WindowTableReset();
        BusyCounter = 0;
        DialogKind = 0;
        SettingsScrollPos = 0.0f;
        ConfigFile = dir_.file("ThreadmoorEdt.cfg");
    }
    void TearDown() override {
        ConfigFile.clear();
        ConfigDefaults();
        DialogKind = 0;
    }
    tmtest::TempDir dir_;
};

TEST_F(SettingsDialogTest, TheControlsShowTheSettingsAndChangeNone) {
    CfgDispChOl = 5;
    CfgSparkles = 6;
    CfgStcRuler = -1;
    CfgRealThCo = 0.7f;
    CfgRealThrd = 0;
    CfgDispStyl = 3;
    CfgDispGrdC = 4;
    CfgDspEmbBB = -70;
    CfgDspEmbBH = 6;
    UI_Settings d;
    EXPECT_TRUE(d.Box[7]->isChecked());
    EXPECT_FALSE(d.Box[14]->isChecked());
    EXPECT_TRUE(d.Grd[130][2]->isChecked());
    EXPECT_TRUE(d.Grd[130][0]->isEnabled());
    EXPECT_TRUE(d.Box[12]->isChecked());
    EXPECT_TRUE(d.Grd[60][2]->isChecked());
    EXPECT_TRUE(d.Grd[110][1]->isChecked());
    EXPECT_FALSE(d.Grd[100][1]->isEnabled());
    EXPECT_EQ(d.Sld20->value(), 7);
    EXPECT_FALSE(d.Sld20->isEnabled());
    EXPECT_FALSE(d.Tex20[0]->isEnabled());
    EXPECT_TRUE(d.Box[13]->isEnabled());
    EXPECT_FALSE(d.Btn[3]->isEnabled());
    EXPECT_TRUE(d.Btn[2]->isEnabled());
    EXPECT_TRUE(d.Sld10->isEnabled());
    EXPECT_EQ(d.Scr10->value(), -70);
    EXPECT_EQ(d.Lst10->currentIndex(), 6);
    EXPECT_EQ(d.Lst10->count(), 7);
    EXPECT_EQ(d.Msl->count(), 23);
    EXPECT_EQ(d.Msl->itemText(3), " 2.5 mm");
    // Nothing changed by filling.
    EXPECT_EQ(CfgDispChOl, 5);
    EXPECT_EQ(CfgSparkles, 6);
    EXPECT_EQ(CfgStcRuler, -1);
    EXPECT_FLOAT_EQ(CfgRealThCo, 0.7f);
    EXPECT_EQ(DialogKind, 0);
    d.show();
    QCoreApplication::processEvents();
    QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
    EXPECT_TRUE(d.grab().save(QString::fromLatin1(tmtest::ShotsDir()) + "/settings_dialog.png"));
}

TEST_F(SettingsDialogTest, HandlersWriteTheSettingsAndLeaveTheirBits) {
    CfgDispGrdC = 3;
    CfgDfltGrdC = 3;
    CfgOriRuler = 1;
    CfgStcRuler = 0;
    CfgDispChOl = 13;
    CfgSparkles = 1;
    UI_Settings d;
    // Grid "None" keeps the remembered style; "Every 5" sets both.
    d.Grd[10][0]->click();
    EXPECT_EQ(CfgDispGrdC, 0);
    EXPECT_EQ(CfgDfltGrdC, 3);
    EXPECT_FALSE(d.Btn[2]->isEnabled());
    d.Grd[10][2]->click();
    EXPECT_EQ(CfgDispGrdC, 2);
    EXPECT_EQ(CfgDfltGrdC, 2);
    // No pattern window: the bits stay for the caller.
    EXPECT_EQ(DialogKind & 1, 1);
    // Counting in stitches moves the origin from the centre to the top left.
    d.Grd[110][1]->click();
    EXPECT_EQ(CfgStcRuler, -1);
    EXPECT_EQ(CfgOriRuler, 0);
    EXPECT_TRUE(d.Grd[100][0]->isChecked());
    EXPECT_FALSE(d.Grd[100][1]->isEnabled());
    d.Grd[110][0]->click();
    EXPECT_TRUE(d.Grd[100][1]->isEnabled());
    EXPECT_TRUE(d.Grd[100][0]->isChecked());
    // "White inside" with outline, greyscale and smoothing.
    d.Grd[130][1]->click();
    EXPECT_EQ(CfgDispChOl, 11);
    // "Greyscale inside" replaces "White inside" (the two fill bits).
    CfgDispChOl = 3;
    d.Grd[130][2]->click();
    EXPECT_EQ(CfgDispChOl, 5);
    // The brightness snaps down to tens.
    d.Scr10->setValue(-65);
    EXPECT_EQ(CfgDspEmbBB, -70);
    EXPECT_EQ(d.Scr10->value(), -70);
    d.Scr10->setValue(25);
    EXPECT_EQ(CfgDspEmbBB, 20);
    // The longest stitch: stored, nothing to redraw.
    DialogKind = 0;
    d.Msl->setCurrentIndex(3);
    d.MslClick();
    EXPECT_EQ(CfgEmbMaxLg, 3);
    EXPECT_EQ(DialogKind, 0);
    // The sparkle mode while sparkles are off: stored, bit left.
    d.Grd[60][2]->click();
    EXPECT_EQ(CfgSparkles, 2);
    d.Box[12]->click();
    EXPECT_EQ(CfgSparkles, 6);
    // Black symbols enable the numbers, texture the picker button.
    d.Grd[30][3]->click();
    EXPECT_TRUE(d.Box[13]->isEnabled());
    EXPECT_FALSE(d.Btn[3]->isEnabled());
    d.Grd[30][4]->click();
    EXPECT_FALSE(d.Box[13]->isEnabled());
    EXPECT_TRUE(d.Btn[3]->isEnabled());
    // The cursor set changes no bits.
    DialogKind = 0;
    d.CurClick(2);
    EXPECT_EQ(CfgCursrSet, 1);
    EXPECT_TRUE(d.Mou[1]->isChecked());
    EXPECT_EQ(DialogKind, 0);
}

TEST_F(SettingsDialogTest, PickersPlaceTheirMarkersAndChooseByCell) {
    EXPECT_EQ(SettingsMarkerPlace(1, 2 * 100 + (-30) / 10 + 7), (std::array<int32_t, 2>{1200, 600}));
    EXPECT_EQ(SettingsMarkerPlace(2, 42), (std::array<int32_t, 2>{3600, 2880}));
    EXPECT_EQ(SettingsMarkerPlace(2, 1), (std::array<int32_t, 2>{0, 0}));
    CfgDspEmbBH = 2;
    CfgDspEmbBB = -30;
    UI_Settings d;
    d.show();
    QCoreApplication::processEvents();
    d.PickerButtonClick(1);
    EXPECT_TRUE(d.Tex10[1]->isVisible());
    EXPECT_EQ(d.Shcc->pos(), QPoint(1200 / 15, 600 / 15));
    d.PickerMouseDown(d.Tex10[1], 3290.0f, 2090.0f);
    EXPECT_EQ(CfgDspEmbBH, 6);
    EXPECT_EQ(CfgDspEmbBB, 30);
    EXPECT_FALSE(d.Tex10[1]->isVisible());
    EXPECT_EQ(d.Lst10->currentIndex(), 6);
    EXPECT_EQ(d.Scr10->value(), 30);
    // The stitch textures: the bottom-right pixel is texture 39.
    d.PickerButtonClick(3);
    d.PickerMouseDown(d.Tex30[2], float(d.Tex30[2]->width() * 15 - 1), float(d.Tex30[2]->height() * 15 - 1));
    EXPECT_EQ(CfgDispTsxC, 39);
    d.PickerHover(10.0f, 3.0f * 315.0f + 10.0f);   // texture 15
    EXPECT_FALSE(d.Tex30[2]->toolTip().isEmpty());
    d.PickerHover(4.0f * 315.0f + 10.0f, 2.0f * 315.0f + 10.0f);   // texture 14
    EXPECT_TRUE(d.Tex30[2]->toolTip().isEmpty());
    // The thread picker: Escape closes it alone.
    CfgRealThrd = -1;
    d.SwatchClick(20);
    EXPECT_TRUE(d.Tex20[1]->isVisible());
    d.PickerMouseDown(d.Tex20[1], 10.0f, 5039.0f);
    EXPECT_EQ(CfgRealThID, 13);
    d.SwatchClick(20);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.Tex20[1]->isVisible());
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
}

TEST_F(SettingsDialogTest, TheWheelScrollsTheDialogAndTheSettingsAreWritten) {
    // A small main window makes the dialog scroll.
    QWidget main;
    main.resize(800, 300);
    MainForm = &main;
    SettingsScrollPos = 0.0f;
    {
        UI_Settings d;
        ASSERT_GT(d.Sld->maximum(), 0);
        bool off = false;
        d.WheelAction(tmw::wa_WheelMove, 3, true, off);
        EXPECT_EQ(d.Sld->value(), 16);
        d.WheelAction(tmw::wa_WheelMove, -3, true, off);
        EXPECT_EQ(d.Sld->value(), 0);
        d.WheelAction(tmw::wa_WheelMove, 3, false, off);
        EXPECT_TRUE(off);
        EXPECT_EQ(d.Sld->value(), 0);
        d.Sld->setValue(d.Sld->maximum());
    }
    EXPECT_GT(SettingsScrollPos, 0.0f);
    {
        UI_Settings d;
        EXPECT_EQ(d.Sld->value(), int(SettingsScrollPos));
    }
    MainForm = nullptr;
    // The dialog as View > Settings... shows it: "All right" closes it and
    // the settings file holds the change.
    auto timer = tmtest::WhenShown<UI_Settings>([](UI_Settings& d) {
        d.Grd[10][2]->click();
        QTest::mouseClick(d.Btn[0], Qt::LeftButton);
    });
    const int busy = BusyCounter;
    SettingsDialogShow();
    EXPECT_EQ(BusyCounter, busy);
    const std::string cfg = tmtest::ReadFile(ConfigFile);
    EXPECT_NE(cfg.find("DispGrdC=2"), std::string::npos) << cfg.substr(0, 400);
}

// The thread and bead swatches show the chosen textures shaded in the
// skin's colour; with realistic threads off they are plain. The two
// cursor-set pictures come from one picture whose magenta is the dialog's
// background.
TEST_F(SettingsDialogTest, SwatchesShowTheTexturesAndTheCursorSetsTheirPictures) {
    const std::string savedGui = FolderGUI;
    FolderGUI = std::string(TM_SOURCE_DIR) + "/resources/GUI";
    const auto uniform = [](const QImage& img, QRgb c) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != (c & 0xFFFFFF)) return false;
        return true;
    };
    const auto same = [](const QImage& a, const QImage& b) {
        return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
    };
    const QRgb skin1 = qRgb(SkinColors[1].Red(), SkinColors[1].Green(), SkinColors[1].Blue());
    CfgRealThrd = -1;
    CfgRealThID = 2;
    CfgRealBdID = 1;
    ThreadTextureReady = BeadTextureReady = false;
    UI_Settings d;
    // Drawing the pickers' rows leaves the choices as they were.
    EXPECT_EQ(CfgRealThID, 2);
    EXPECT_EQ(CfgRealBdID, 1);
    EXPECT_EQ(CfgRealThrd, -1);
    // The thread swatch is the tinted texture's top-left 40 x 20 pixels.
    const QImage thread2 = d.Tex20[0]->Image();
    ASSERT_FALSE(RealThrBox(1).Image().isNull());
    EXPECT_TRUE(same(thread2, RealThrBox(1).Image().copy(0, 0, 40, 20)));
    EXPECT_FALSE(uniform(thread2, thread2.pixel(0, 0)));
    // The bead swatch: the tinted bead texture's 26 x 13 corner stretched
    // over it, so both have about the same mean colour.
    const QImage bead = d.Tex40[0]->Image();
    EXPECT_FALSE(uniform(bead, bead.pixel(0, 0)));
    const auto mean = [](const QImage& img) {
        double r = 0, g = 0, b = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
        const double n = double(img.width()) * img.height();
        return std::array<double, 3>{r / n, g / n, b / n};
    };
    const auto m = mean(bead), t = mean(RealThrBox(3).Image().copy(0, 0, 26, 13));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[size_t(k)], t[size_t(k)], 6.0) << k;
    // Another thread kind from its picker: the swatch follows.
    d.SwatchClick(20);
    d.PickerMouseDown(d.Tex20[1], 10.0f, 5.5f * float(d.Tex20[1]->height() * 15) / 14.0f);
    EXPECT_EQ(CfgRealThID, 5);
    EXPECT_TRUE(same(d.Tex20[0]->Image(), RealThrBox(1).Image().copy(0, 0, 40, 20)));
    EXPECT_FALSE(same(d.Tex20[0]->Image(), thread2));
    // Each picker row shows what its kind's swatch shows.
    const int rowH = d.Tex20[1]->PixelHeight() / 14;
    EXPECT_TRUE(same(d.Tex20[1]->Image().copy(2, 5 * rowH + 2, 40, 20), d.Tex20[0]->Image()));
    EXPECT_TRUE(same(d.Tex20[1]->Image().copy(2, 2 * rowH + 2, 40, 20), thread2));
    EXPECT_TRUE(same(d.Tex40[1]->Image().copy(2, 1 * rowH + 2, 40, 20), bead));
    EXPECT_FALSE(same(d.Tex40[1]->Image().copy(2, 0 * rowH + 2, 40, 20), bead));
    d.show();
    d.Sld->setValue(d.Sld->maximum());
    QCoreApplication::processEvents();
    QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
    EXPECT_TRUE(d.grab().save(QString::fromLatin1(tmtest::ShotsDir()) + "/settings_swatches.png"));
    d.SwatchClick(20);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.grab().save(QString::fromLatin1(tmtest::ShotsDir()) + "/settings_thread_picker.png"));
    d.SwatchClick(20);
    EXPECT_FALSE(d.Tex20[1]->isVisible());
    // Realistic threads off: both swatches plain in the skin's colour.
    d.Box[10]->click();
    EXPECT_EQ(CfgRealThrd, 0);
    EXPECT_TRUE(uniform(d.Tex20[0]->Image(), skin1));
    EXPECT_TRUE(uniform(d.Tex40[0]->Image(), skin1));

    // Cursor sets: no magenta left, the corner is the dialog's background,
    // each half of the whole picture, and the two sets differ.
    const QRgb back = d.palette().color(QPalette::Window).rgb();
    const QImage whole = d.Cur[0]->Image();
    for (int k = 1; k <= 2; ++k) {
        const QImage c = d.Cur[size_t(k)]->Image();
        ASSERT_EQ(c.size(), QSize(50, 32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 50; ++x) ASSERT_NE(c.pixel(x, y) & 0xFFFFFF, 0xFF00FFu) << k << ": " << x << "," << y;
        EXPECT_EQ(c.pixel(49, 31) & 0xFFFFFF, back & 0xFFFFFF);
        EXPECT_FALSE(uniform(c, back));
        EXPECT_TRUE(same(c, whole.copy(0, 32 * (k - 1), 50, 32)));
    }
    EXPECT_FALSE(same(d.Cur[1]->Image(), d.Cur[2]->Image()));
    // A click on a set's picture chooses it without change bits.
    DialogKind = 0;
    QTest::mouseClick(d.Cur[2], Qt::LeftButton);
    EXPECT_EQ(CfgCursrSet, 1);
    EXPECT_TRUE(d.Mou[1]->isChecked());
    EXPECT_EQ(DialogKind, 0);
    FolderGUI = savedGui;
}

} // namespace
