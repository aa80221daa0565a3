#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <set>
#include <utility>
#include <cstdlib>

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QFile>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>

#include "CursorSupport.h"
#include "PanelTreeSupport.h"
#include "TestSupport.h"
#include "ToolStripsSupport.h"
#include "core/UI_RichText.h"
#include "core/UI_Tooltip.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_MenuItems.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/UI_Startup.h"
#include "mainwindow/b_MainClock.h"
#include "mainwindow/b_MainTick.h"
#include "core/c_WinTrans.h"
#include "mainwindow/b_Pages.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_SkinPictures.h"
#include "render/b_PictureEffects.h"
#include "mainwindow/b_Startup.h"
#include "mainwindow/b_TickRequests.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_WorkPictures.h"

using namespace tme;

namespace {

std::string ResourcesDir() { return std::string(TM_SOURCE_DIR) + "/resources"; }

// Points the program's folders at the source tree's resources.
class ResourceFolders {
public:
    ResourceFolders() {
        saved_ = {FolderSkins, FolderGUI, FolderLanguages, FolderBanners, FolderTemp};
        FolderSkins = ResourcesDir() + "/Skins";
        FolderGUI = ResourcesDir() + "/GUI";
        FolderLanguages = ResourcesDir() + "/Languages";
        FolderBanners = ResourcesDir() + "/Banners";
        FolderTemp = temp_.path();
    }
    ~ResourceFolders() {
        FolderSkins = saved_[0];
        FolderGUI = saved_[1];
        FolderLanguages = saved_[2];
        FolderBanners = saved_[3];
        FolderTemp = saved_[4];
    }
    std::string Temp() const { return temp_.path(); }

private:
    tmtest::TempDir temp_;
    std::array<std::string, 5> saved_;
};

// A logo file of the right size: mask white with a black 10 x 10 square at
// (100, 50), the logo black with a red square at the same place.
QImage TestLogo() {
    QImage logo(kStartLogoWidth, 2 * kStartLogoHeight, QImage::Format_RGB32);
    logo.fill(qRgb(255, 255, 255));
    for (int y = kStartLogoHeight; y < 2 * kStartLogoHeight; ++y)
        for (int x = 0; x < kStartLogoWidth; ++x) logo.setPixel(x, y, qRgb(0, 0, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            logo.setPixel(100 + x, 50 + y, qRgb(0, 0, 0));
            logo.setPixel(100 + x, kStartLogoHeight + 50 + y, qRgb(255, 0, 0));
        }
    return logo;
}

} // namespace

// ---------------------------------------------------------------------------
// Start logo

TEST(StartLogo, StandsCentredOnTheBackgroundWithoutABox) {
    const Color back = RGB(10, 200, 30);
    const QImage out = StartLogoCompose(TestLogo(), 800, 600, back);
    ASSERT_EQ(out.size(), QSize(800, 600));
    const int x = StartLogoLeft(800), y = StartLogoTop(600);
    EXPECT_EQ(x, 106);  // (800 - 587) / 2 = 106.5, to even
    EXPECT_EQ(y, 95);
    EXPECT_EQ(out.pixel(x + 105, y + 55) & 0xFFFFFF, 0xFF0000u);          // the logo
    EXPECT_EQ(out.pixel(x + 5, y + 5) & 0xFFFFFF, ColorToQRgb(back) & 0xFFFFFFu);  // around it: no box
    EXPECT_EQ(out.pixel(0, 0) & 0xFFFFFF, ColorToQRgb(back) & 0xFFFFFFu);
}

TEST(StartLogo, SmallClientCutsTheLogoAndAWrongFileGivesThePlainBackground) {
    const Color back = RGB(1, 2, 3);
    const QImage small = StartLogoCompose(TestLogo(), 500, 400, back);
    ASSERT_EQ(small.size(), QSize(500, 400));
    const int x = StartLogoLeft(500), y = StartLogoTop(400);
    EXPECT_LT(x, 0);
    EXPECT_LT(y, 0);
    EXPECT_EQ(small.pixel(x + 105, y + 55) & 0xFFFFFF, 0xFF0000u);
    QImage wrong(100, 100, QImage::Format_RGB32);
    wrong.fill(qRgb(255, 0, 0));
    const QImage plain = StartLogoCompose(wrong, 300, 200, back);
    EXPECT_EQ(small.pixel(0, 0) & 0xFFFFFF, ColorToQRgb(back) & 0xFFFFFFu);
    EXPECT_EQ(plain.pixel(150, 100) & 0xFFFFFF, ColorToQRgb(back) & 0xFFFFFFu);
    EXPECT_TRUE(StartLogoCompose(TestLogo(), 0, 200, back).isNull());
}

TEST(StartLogo, TheClientPaintsThePlacedPieceAsTheComposedBackground) {
    // What the client paints from the logo's piece is, pixel for pixel, the
    // background composed whole: client sizes around, below and above the
    // logo's (cut at every side), a wrong logo file, and the pieces of two
    // back colours on one client (the later one wins).
    // The logo as a 32-bit picture and as an 8-bit one with its colour table
    // (as the shipped file is), with a mask and a picture of several colours.
    QImage logo = TestLogo();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < kStartLogoWidth; x += 3) {
            logo.setPixel(x, 200 + y, qRgb((x / 3) % 40 * 6, 0x5A, 0xC3));
            logo.setPixel(x, kStartLogoHeight + 200 + y, qRgb(0x21, (x / 3) % 30 * 8, 0x0F));
        }
    const QImage indexed = logo.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    ASSERT_EQ(indexed.convertToFormat(QImage::Format_RGB32), logo);
    QImage wrong(100, 100, QImage::Format_RGB32);
    wrong.fill(qRgb(255, 0, 0));
    enum File { Rgb, Indexed, Wrong };
    struct Case {
        int w, h;
        File file;
        Color back;
    } cases[] = {
        {800, 600, Rgb, RGB(10, 200, 30)},  {587, 410, Indexed, RGB(200, 120, 40)},
        {500, 400, Rgb, RGB(1, 2, 3)},      {300, 700, Indexed, RGB(90, 60, 150)},
        {1201, 333, Rgb, RGB(90, 60, 150)}, {640, 480, Indexed, RGB(10, 200, 30)},
        {300, 200, Wrong, RGB(200, 120, 40)},
    };
    for (const Case& c : cases) {
        MainClient client;
        client.resize(c.w, c.h);
        const QImage& file = c.file == Rgb ? logo : c.file == Indexed ? indexed : wrong;
        StartLogoPut(client, StartLogoPiece(file, RGB(255, 255, 0)), RGB(255, 255, 0));
        StartLogoPut(client, StartLogoPiece(file, c.back), c.back);
        const QImage shown = client.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage composed = StartLogoCompose(file, c.w, c.h, c.back);
        ASSERT_EQ(shown.size(), composed.size()) << c.w << "x" << c.h;
        int differ = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) differ += (shown.pixel(x, y) & 0xFFFFFF) != (composed.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(differ, 0) << c.w << "x" << c.h;
    }
    EXPECT_TRUE(StartLogoPiece(wrong, RGB(1, 2, 3)).isNull());
}

TEST(StartLogo, TheClientShowsTheLogoFileAndFollowsItsColourFileAndSize) {
    // The shipped logo on the client, then the client's new colour, a new
    // logo file in the same place and a new size: each time the client shows
    // the background composed whole from the file as it then is.
    ResourceFolders folders;
    const std::string skins = folders.Temp() + "/skins";
    QDir().mkpath(QString::fromStdString(skins));
    FolderSkins = skins;
    const std::string file = skins + "/str-lgo.png";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(ResourcesDir() + "/Skins/str-lgo.png"), QString::fromStdString(file)));
    QMainWindow form;
    MainPanels* p = MainPanelsCreate(&form);
    auto shows = [&](int w, int h, Color back) {
        p->Client->resize(w, h);
        // (Its pending resize handled first, as the shown window does.)
        QImage shown(w, h, QImage::Format_RGB32);
        p->Client->render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        w = p->Client->width();
        h = p->Client->height();
        StartLogoShow();
        // The client alone, without the panels docked on it.
        shown = QImage(w, h, QImage::Format_RGB32);
        shown.fill(Qt::black);
        p->Client->render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const QImage composed = StartLogoCompose(PictureLoadAny(file), w, h, back);
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) differ += (shown.pixel(x, y) & 0xFFFFFF) != (composed.pixel(x, y) & 0xFFFFFF);
        return differ;
    };
    SetBackColor(p->Client, RGB(10, 200, 30));
    EXPECT_EQ(shows(200, 100, RGB(10, 200, 30)), 0);
    EXPECT_EQ(shows(800, 600, RGB(10, 200, 30)), 0);
    ASSERT_EQ(p->Client->size(), QSize(800, 600));
    SetBackColor(p->Client, RGB(150, 90, 200));
    EXPECT_EQ(shows(800, 600, RGB(150, 90, 200)), 0);
    ASSERT_TRUE(TestLogo().save(QString::fromStdString(file), "PNG"));
    EXPECT_EQ(shows(800, 600, RGB(150, 90, 200)), 0);
    EXPECT_EQ(shows(640, 700, RGB(150, 90, 200)), 0);
    MainPanelsForget(p);
    delete p;
}

// The logo's piece kept from start to start is the piece of the file as it
// is: kept for the file and the colour, read back while both are the same
// (even when the file's bytes alone changed: the file is not read), made
// anew for another colour or file time, and made anew over a kept piece
// that is damaged or cut short.
TEST(StartLogo, ThePieceKeptFromStartToStartIsThePieceOfTheFileAndColour) {
    ResourceFolders folders;
    const std::string user = folders.Temp() + "/user";
    QDir().mkpath(QString::fromStdString(user));
    const std::string keptUser = FolderUser;
    FolderUser = user;
    const std::string file = folders.Temp() + "/str-lgo.png";
    const std::string kept = user + "/StartLogo.piece";
    const QString logo = QString::fromStdString(ResourcesDir() + "/Skins/str-lgo.png");
    ASSERT_TRUE(QFile::copy(logo, QString::fromStdString(file)));
    const Color a = RGB(10, 200, 30), b = RGB(150, 90, 200);
    const auto made = [&](Color back) { return StartLogoPiece(PictureLoadAny(file), back); };
    const QImage pieceA = made(a), pieceB = made(b);
    ASSERT_FALSE(pieceA.isNull());
    ASSERT_NE(pieceA, pieceB);
    EXPECT_EQ(StartLogoPieceKept(file, a), pieceA);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(kept)));
    EXPECT_EQ(StartLogoPieceKept(file, b), pieceB);
    EXPECT_EQ(StartLogoPieceKept(file, b), pieceB);
    // The file's bytes changed, its size and time kept: the kept piece.
    const auto time = std::filesystem::last_write_time(file);
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray bytes(static_cast<int>(f.size()), 'x');
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    std::filesystem::last_write_time(file, time);
    EXPECT_EQ(StartLogoPieceKept(file, b), pieceB);
    // Another time: the file as it now is (no logo).
    std::filesystem::last_write_time(file, time + std::chrono::seconds(5));
    EXPECT_TRUE(StartLogoPieceKept(file, b).isNull());
    // The logo back; a kept piece with one changed byte, or cut short, is made anew.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
    ASSERT_TRUE(QFile::copy(logo, QString::fromStdString(file)));
    EXPECT_EQ(StartLogoPieceKept(file, a), pieceA);
    for (int damage = 0; damage < 2; ++damage) {
        QFile f(QString::fromStdString(kept));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        if (damage == 0) {
            ASSERT_TRUE(f.seek(f.size() - 1000));
            char c = 0;
            ASSERT_TRUE(f.getChar(&c));
            ASSERT_TRUE(f.seek(f.size() - 1000));
            ASSERT_TRUE(f.putChar(static_cast<char>(c ^ 0x40)));
        } else {
            ASSERT_TRUE(f.resize(f.size() - 4));
        }
        f.close();
        EXPECT_EQ(StartLogoPieceKept(file, a), pieceA) << damage;
        EXPECT_EQ(StartLogoPieceKept(file, a), pieceA) << damage;
    }
    FolderUser = keptUser;
}

// ---------------------------------------------------------------------------
// Skin pictures and background

TEST(SkinPictures, EveryPictureOfEverySkinLoadsAndMissingOnesChangeNothing) {
    ResourceFolders folders;
    QMainWindow form;
    MainPanels* p = MainPanelsCreate(&form);
    const int16_t oldSkin = CfgSkinTyp;
    for (int16_t s = 0; s < kSkinSchemes; ++s) {
        CfgSkinTyp = s;
        EXPECT_EQ(SkinPicturesLoad(*p), 13) << s;
    }
    EXPECT_TRUE(p->Clock->HasPicture());
    EXPECT_TRUE(p->LbInf->HasPicture());
    EXPECT_EQ(WorkPicture(WorkPictureKind::AnyRulBck, 0).PixelWidth(), 122);
    EXPECT_EQ(WorkPicture(WorkPictureKind::AnyRulBck, 1).PixelHeight(), 122);
    // The search picture is coloured with the skin's light and dark colours.
    EXPECT_TRUE(p->sPic[1]->HasPicture());
    // A skin folder without pictures keeps what the controls show; the cached
    // shape masks go all the same.
    const QImage clockBefore = p->Clock->Picture();
    tmtest::WriteFile(folders.Temp() + "/star-masks.bmp", "x");
    tmtest::WriteFile(folders.Temp() + "/keep.bmp", "x");
    FolderSkins = folders.Temp() + "/none";
    BrowserRefreshFlags = 0;
    EXPECT_EQ(SkinPicturesLoad(*p), 0);
    EXPECT_EQ(p->Clock->Picture(), clockBefore);
    EXPECT_EQ(BrowserRefreshFlags & 0x80, 0x80);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folders.Temp() + "/star-masks.bmp")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folders.Temp() + "/keep.bmp")));
    CfgSkinTyp = oldSkin;
    SkinColorsSet();
    MainPanelsForget(p);
    delete p;
}

TEST(EmbroideryBackground, PlainSettingsKeepTheTextureAndARampRecolours) {
    ResourceFolders folders;
    ASSERT_TRUE(BackgroundTextureLoad());
    const int16_t bh = CfgDspEmbBH, bb = CfgDspEmbBB;
    CfgDspEmbBH = 0;
    CfgDspEmbBB = 0;
    EXPECT_TRUE(BackgroundPictureRefresh());
    const QImage texture = WorkPicture(WorkPictureKind::AnyEmbBck, 0).Image();
    EXPECT_EQ(WorkPicture(WorkPictureKind::AnyEmbBck, 1).Image(), texture);
    CfgDspEmbBB = 40;  // brighter
    EXPECT_TRUE(BackgroundPictureRefresh());
    const QImage brighter = WorkPicture(WorkPictureKind::AnyEmbBck, 1).Image();
    EXPECT_GT(qGray(brighter.pixel(5, 5)), qGray(texture.pixel(5, 5)) - 1);
    EXPECT_NE(brighter, texture);
    CfgDspEmbBB = 0;
    // A tone ramp recolours the texture as the picture effect does.
    CfgDspEmbBH = 3;
    EXPECT_TRUE(BackgroundPictureRefresh());
    PictureBox ramped;
    ramped.SetPixelSize(texture.width(), texture.height());
    ramped.SetPicture(texture.convertToFormat(QImage::Format_RGB32));
    PictureTintRamp(ramped, 3);
    EXPECT_EQ(WorkPicture(WorkPictureKind::AnyEmbBck, 1).Image(), ramped.Image());
    EXPECT_NE(ramped.Image(), texture.convertToFormat(QImage::Format_RGB32));
    CfgDspEmbBH = bh;
    CfgDspEmbBB = bb;
}

TEST(PopupHints, OffOrHeldShowsNothingAndZeroStillCloses) {
    const int16_t pop = CfgPopHelp, tiny = CfgTinyGUI;
    CfgTinyGUI = 0;
    CfgPopHelp = 0;
    DialogShow(1);
    EXPECT_TRUE(TooltipForm.isNull());
    CfgPopHelp = -1;
    HintsHeld = true;
    DialogShow(1);
    EXPECT_TRUE(TooltipForm.isNull());
    HintsHeld = false;
    DialogShow(2);
    ASSERT_FALSE(TooltipForm.isNull());
    EXPECT_EQ(DialogKind, 2);
    CfgPopHelp = 0;
    DialogShow(0);  // closes even with pop-up help off
    QApplication::processEvents();
    EXPECT_TRUE(TooltipForm.isNull() || !TooltipForm->isVisible());
    CfgTinyGUI = -1;
    CfgPopHelp = -1;
    DialogShow(3);  // the simple interface shows no hints
    EXPECT_TRUE(TooltipForm.isNull() || !TooltipForm->isVisible());
    CfgPopHelp = pop;
    CfgTinyGUI = tiny;
}

// ---------------------------------------------------------------------------
// Layouts

TEST(PanelLayouts, AvailableColoursAndTextFollowTheClientHeight) {
    const AvailLayoutResult a = AvailLayout(9000, 600, 480, 630);
    EXPECT_DOUBLE_EQ(a.ListHeight, 9000 - 600 - 480 - 1215 - 630);
    EXPECT_DOUBLE_EQ(a.StripTop, 480 + a.ListHeight + 150);
    EXPECT_DOUBLE_EQ(a.FindTop, a.StripTop + 330);
    EXPECT_DOUBLE_EQ(a.CommandsTop, a.FindTop + 315);
    const AvailLayoutResult half = AvailLayout(9000.5, 600, 480, 0);  // x.5 rounds to even
    EXPECT_DOUBLE_EQ(half.FindTop, std::nearbyint(half.StripTop + 330));
    const TextLayoutResult t = TextLayout(9000, 600, 810, 0);
    EXPECT_DOUBLE_EQ(t.ListHeight, 9000 - 600 - 810 - 1680);
    EXPECT_DOUBLE_EQ(t.PreviewTop, 810 + t.ListHeight + 90);
}

TEST(PanelLayouts, SpecialtyAndLibraryListsGetRowsAndSliders) {
    // Room for 3 rows of 1800, 5 entries: the slider covers 2 rows.
    ListLayoutResult s = SpecialtyLayout(600 + 150 + 3 * 1800 + 100, 600, 0, 5, -9000);
    EXPECT_EQ(s.Rows, 3);
    EXPECT_DOUBLE_EQ(s.FrameHeight, 5400);
    EXPECT_DOUBLE_EQ(s.ListTop, -3600);  // limited to (3 - 5) x 1800
    EXPECT_TRUE(s.Slider.Visible);
    EXPECT_EQ(s.Slider.Maximum, 2);
    EXPECT_EQ(s.Slider.Value, 2);
    EXPECT_DOUBLE_EQ(s.PanelWidth, 2385);
    // Everything fits: no slider, narrow panel.
    s = SpecialtyLayout(20000, 600, 0, 5, -1800);
    EXPECT_FALSE(s.Slider.Visible);
    EXPECT_DOUBLE_EQ(s.ListTop, 0);
    EXPECT_DOUBLE_EQ(s.PanelWidth, 2070);
    // Shorter than one row: no rows, the slider spans every entry.
    s = SpecialtyLayout(1000, 600, 0, 4, -100000);
    EXPECT_EQ(s.Rows, 0);
    EXPECT_DOUBLE_EQ(s.FrameHeight, 0);
    EXPECT_EQ(s.Slider.Maximum, 4);
    EXPECT_DOUBLE_EQ(s.ListTop, -4 * 1800);

    ListLayoutResult l = LibraryLayout(600 + 450 + 2 * 1140, 600, 450, 0, 10, 7, 0);
    EXPECT_EQ(l.Rows, 2);
    EXPECT_EQ(l.Slider.Maximum, 5);
    EXPECT_DOUBLE_EQ(l.PanelWidth, 2655);
    l = LibraryLayout(600 + 450 + 2 * 1140, 600, 450, 0, 11, 1, 0);
    EXPECT_FALSE(l.Slider.Visible);
    EXPECT_DOUBLE_EQ(l.PanelWidth, 3255);
    l = LibraryLayout(600 + 450 + 2 * 1140, 600, 450, 0, 3, 99, -1140);
    EXPECT_FALSE(l.Slider.Visible);  // another view kind lists nothing
    EXPECT_DOUBLE_EQ(l.PanelWidth, 0);
    // The strip of links below takes its height from the room: one row
    // less, the last row above the strip.
    l = LibraryLayout(600 + 450 + 2 * 1140 + 100, 600, 450, 500, 10, 7, 0);
    EXPECT_EQ(l.Rows, 1);
    EXPECT_DOUBLE_EQ(l.FrameHeight, 1140);
    EXPECT_EQ(l.Slider.Maximum, 6);
}

TEST(PanelLayouts, SymbolsSliderRangeAndItsEnd) {
    SymbolsLayoutResult r = SymbolsLayout(10000, 600, 810, 0);
    EXPECT_DOUBLE_EQ(r.ViewportHeight, 10000 - 600 - 810 - 600);
    EXPECT_TRUE(r.SliderEnabled);
    EXPECT_EQ(r.SliderMaximum, static_cast<int32_t>(17280 - r.ViewportHeight + 45));
    EXPECT_DOUBLE_EQ(r.PreviewTop, 810 + r.ViewportHeight + 45);
    r = SymbolsLayout(40000, 600, 810, 0);  // the viewport stops at 17325
    EXPECT_DOUBLE_EQ(r.ViewportHeight, 17325);
    EXPECT_FALSE(r.SliderEnabled);
    EXPECT_EQ(r.SliderMaximum, 0);
}

TEST(PanelLayouts, ShadeStripSquares) {
    const StripSquare o = ShadeStripSquare(3, false);
    const StripSquare i = ShadeStripSquare(3, true);
    EXPECT_DOUBLE_EQ(o.Left, 900);
    EXPECT_DOUBLE_EQ(o.Width, 284);
    EXPECT_DOUBLE_EQ(i.Left, 915);
    EXPECT_DOUBLE_EQ(i.Top, 15);
    EXPECT_DOUBLE_EQ(i.Width, 255);
}

// ---------------------------------------------------------------------------
// Panels in a window: slides, wheel, cursors

class PanelWindowTest : public ::testing::Test {
protected:
    QMainWindow form_;
    MainPanels* p_ = nullptr;
    int sounds_ = 0;
    int16_t behavior_ = CfgBehavior;
    void SetUp() override {
        p_ = MainPanelsCreate(&form_);
        form_.resize(900, 700);
        form_.show();
        QApplication::processEvents();
        SoundPlayer = [this](const std::string&, int16_t) { ++sounds_; };
        PanelSliding = 0;
        PanelMaximizedFlag = false;
    }
    void TearDown() override {
        SoundPlayer = nullptr;
        CfgBehavior = behavior_;
        WheelTarget = 0;
        MainPanelsForget(p_);
        delete p_;
    }
};

// No caption, label or button of the panels shows a form designer's name
// ("Frame1", "Label3", "Command2" ...), but the frame of the colour
// properties' stitch kinds, whose caption the panel's design gives as
// "Frame1" (its language text).
TEST_F(PanelWindowTest, NoControlShowsADesignersName) {
    static const QRegularExpression designer(
        QStringLiteral("^(Frame|Label|Command|Check|Option|Text|Combo|List|Picture|Image)\\d+$"));
    QStringList found;
    for (QWidget* w : form_.findChildren<QWidget*>()) {
        QString text;
        if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
        else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (w == p_->CpFrm[4]) continue;
        if (designer.match(text.trimmed()).hasMatch()) found << w->objectName() + QStringLiteral(": ") + text;
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    // The stitch kinds' frame of the colour properties.
    ASSERT_NE(p_->CpFrm[4], nullptr);
    EXPECT_EQ(p_->CpFrm[4]->title(), AnsiToQString(LangText(TextId(0x2C88))));
}

TEST_F(PanelWindowTest, SlidesAnimateOnlyWithTheOptionAndRestoreTheSize) {
    const int16_t sounds = CfgPlaySnds;
    CfgPlaySnds = -1;
    CfgBehavior = 303 & ~32;
    PanelSlideOpen(p_->TxPanel, true);
    EXPECT_FALSE(p_->TxPanel->isHidden());
    EXPECT_EQ(sounds_, 0);
    PanelSlideOpen(p_->TxPanel, true);  // open already: nothing, not even the sound
    EXPECT_EQ(sounds_, 0);
    PanelSlideClose(p_->TxPanel, true);
    EXPECT_TRUE(p_->TxPanel->isHidden());

    CfgBehavior = 303 | 32;
    const int width = p_->TxPanel->width();
    int sliding = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { sliding += PanelSliding != 0; });
    probe.start(0);
    PanelSlideOpen(p_->TxPanel, true);
    EXPECT_FALSE(p_->TxPanel->isHidden());
    EXPECT_EQ(p_->TxPanel->width(), width);
    EXPECT_EQ(sounds_, 1);
    PanelSlideClose(p_->TxPanel, true);
    probe.stop();
    EXPECT_TRUE(p_->TxPanel->isHidden());
    EXPECT_EQ(p_->TxPanel->width(), width);  // the width is back while hidden
    EXPECT_EQ(PanelSliding, 0);
    EXPECT_GT(sliding, 0);  // the timer saw the slide
    PanelSlideClose(p_->TxPanel, true);  // hidden already: nothing
    EXPECT_EQ(sounds_, 2);
    CfgPlaySnds = sounds;
}

TEST_F(PanelWindowTest, WheelStepsTheSliderOfTheListUnderTheMouse) {
    QScrollBar* sym = p_->VSldr[2];
    sym->setMaximum(1000);
    sym->setValue(900);
    bool off = false;
    WheelTarget = 5;
    MainWheelAction(4, 3, true, off);
    EXPECT_EQ(sym->value(), 1000);  // 900 + 270 kept at the maximum
    MainWheelAction(4, 3, true, off);
    EXPECT_EQ(sym->value(), 1000);
    MainWheelAction(4, -1, true, off);
    EXPECT_EQ(sym->value(), 730);
    MainWheelAction(4, 0, true, off);  // no lines: no change
    EXPECT_EQ(sym->value(), 730);
    MainWheelAction(3, 1, true, off);  // not a turn
    EXPECT_EQ(sym->value(), 730);
    EXPECT_FALSE(off);
    MainWheelAction(4, 1, false, off);  // from another window
    EXPECT_TRUE(off);
    EXPECT_EQ(sym->value(), 730);
    // The library list only while its panel and slider are shown; moving the
    // slider moves the list.
    QScrollBar* lib = p_->VSldr[0];
    lib->setMaximum(5);
    lib->setValue(0);
    WheelTarget = 2;
    off = false;
    MainWheelAction(4, 1, true, off);
    EXPECT_EQ(lib->value(), 0);
    p_->LbPanel->show();
    lib->show();
    MainWheelAction(4, 1, true, off);
    EXPECT_EQ(lib->value(), 1);
    EXPECT_FLOAT_EQ(p_->LbLst->Top(), -1140);
    WheelTarget = 3;  // the available colours scroll by themselves
    MainWheelAction(4, 1, true, off);
    EXPECT_EQ(lib->value(), 1);
    EXPECT_EQ(WheelSliderValue(2, -5, 1, 9), 0);
}

TEST_F(PanelWindowTest, CursorTableAndListPanelSound) {
    const auto table = PanelCursorTable(*p_, false);
    ASSERT_EQ(table.size(), 25u);
    EXPECT_EQ(table[0].Control, p_->pPal);
    EXPECT_EQ(table[1].Number, 2002);
    EXPECT_EQ(table[24].Control, p_->Clock);
    EXPECT_EQ(PanelCursorTable(*p_, true)[1].Number, 0);  // the simple interface: the arrow
    const int16_t set = CfgCursrSet;
    CfgCursrSet = 2;
    PanelCursorsSet();
    EXPECT_EQ(PanelCursorSet, 2);
    CfgCursrSet = set;

    SoundSkipOnce = 0;
    SoundSkipIfListPanel();
    EXPECT_EQ(SoundSkipOnce, 0);
    p_->CsPanel->show();
    SoundSkipIfListPanel();
    EXPECT_NE(SoundSkipOnce, 0);
    SoundSkipOnce = 0;
}

// Every control of the cursor table ends with the pointer the table gives
// it (the arrow for none), in the simple interface and the full one, for
// the chosen set and after a switch of set.
TEST_F(PanelWindowTest, EveryControlShowsThePointerItsTableGives) {
    const int16_t set = CfgCursrSet;
    const int16_t tiny = CfgTinyGUI;
    const std::string keptGui = FolderGUI;
    FolderGUI = std::string(TM_SOURCE_DIR) + "/resources/GUI";
    ASSERT_TRUE(FileExists(CursorFileName(2001, 0))) << CursorFileName(2001, 0);
    for (const int16_t tinyGui : {int16_t{0}, int16_t{1}, int16_t{0}}) {
        for (const int16_t cursors : {int16_t{0}, int16_t{2}}) {
            SCOPED_TRACE(testing::Message() << "simple " << tinyGui << ", set " << cursors);
            CfgTinyGUI = tinyGui;
            CfgCursrSet = cursors;
            PanelCursorsSet();
            for (const PanelCursorEntry& e : PanelCursorTable(*p_, tinyGui != 0)) {
                ASSERT_NE(e.Control, nullptr);
                SCOPED_TRACE(e.Control->objectName().toStdString());
                if (e.Number == 0) {
                    EXPECT_FALSE(e.Control->testAttribute(Qt::WA_SetCursor));
                } else {
                    EXPECT_TRUE(tmtest::ShowsCursorFile(e.Control, e.Number));
                }
            }
        }
    }
    CfgTinyGUI = tiny;
    CfgCursrSet = set;
    PanelCursorsSet();
    FolderGUI = keptGui;
}

// The dressed panels as the user meets them, each shown in its place: every
// control with its kind, name, place, state and caption, every picture box
// with the pixels of its image, and the window's own pixels, against the
// panels as the program has always dressed them
// (tests/data/mainwindow/panel-tree.txt). With TM_WRITE_PANEL_TREE set to
// a file the tree is written there instead.
TEST_F(PanelWindowTest, TheDressedPanelsAreTheOnesTheProgramMakes) {
    const QString tree = tmtest::DressedPanelTree(form_, *p_);
    EXPECT_TRUE(tmtest::MatchesSnapshot(tree, "mainwindow/panel-tree.txt", "TM_WRITE_PANEL_TREE"));
}

TEST(TextSizes, EverySizeIsListedAndTheLastNotAboveTheCurrentIsChosen) {
    // A font that only knows even sizes.
    const auto even = [](int s) { return s - s % 2; };
    TextSizeList l = TextSizesFor(even, 13);
    ASSERT_EQ(l.Sizes.size(), 65u);
    EXPECT_EQ(l.Sizes[0], 8);
    EXPECT_EQ(l.Sizes[1], 8);  // repeated sizes stay
    EXPECT_EQ(l.Sizes[l.Selected], 12);
    EXPECT_EQ(l.Selected, 5);  // 13 gives 12 as well: the last entry not above
    l = TextSizesFor(even, 3);
    EXPECT_EQ(l.Selected, 0);
}

// ---------------------------------------------------------------------------
// Pages

namespace {

std::array<Color, 11> TestSkin() {
    std::array<Color, 11> s{};
    for (size_t i = 0; i < s.size(); ++i) s[i] = Color(static_cast<uint32_t>(0x010101 * (i + 1)));
    return s;
}

} // namespace

TEST(HelpPages, PlaceholdersAndPiecesAreFilled) {
    tmtest::TempDir dir;
    const std::string lang = LangText(0x0FFF);
    tmtest::WriteFile(dir.file("Help-" + lang + ".rtf"), "A$FP$B$CP$C$P1$D$PA$E$PF$F$P10$G");
    tmtest::WriteFile(dir.file("Help-fp.rt$"), "fp");
    tmtest::WriteFile(dir.file("Help-cp.rt$"), "cp");
    tmtest::WriteFile(dir.file("Help-p1.rt$"), "one");
    tmtest::WriteFile(dir.file("Help-pA.rt$"), "ten");
    HelpPageFacts facts;
    const std::string t = HelpPageText(2, dir.path(), facts, TestSkin());
    // Piece F is missing (empty); "$P10$" is not a piece: "$P1" + "0$" stays.
    EXPECT_EQ(t, "AfpBcpConeDtenEF$P10$G");
}

TEST(HelpPages, AboutFactsAndSkinColours) {
    tmtest::TempDir dir;
    const std::string lang = LangText(0x0FFF);
    tmtest::WriteFile(dir.file("About-" + lang + ".rtf"),
                      "$LGO$|$CPY$|$DAT$|$VER$|$CDV$|$INS$|$FIV$|$CNT$|$TIM$|{\\colortbl;\\red255\\green0\\blue0;"
                      "\\red0\\green0\\blue128;\\red1\\green1\\blue1;}");
    tmtest::WriteFile(dir.file("About-logo.rt$"), "LOGO");
    HelpPageFacts f;
    f.DateText = "May";
    f.InstallTime = "?";
    f.LibraryVersion = "3.18";
    f.LaunchCount = 12345;
    f.UsageTime = "2 h";
    f.Separator = ",";
    const std::string t = HelpPageText(3, dir.path(), f, TestSkin());
    EXPECT_EQ(t, std::string("LOGO|") + kCopyrightNotice + "|May|1.47||?|3.18|12,345|2 h|{\\colortbl;"
                 "\\red9\\green9\\blue9;\\red3\\green3\\blue3;\\red1\\green1\\blue1;}");
}

// A fact the program does not know (no CD version, no install date) leaves
// its line of the About page out instead of showing a dummy; known facts
// keep theirs.
TEST(HelpPages, AboutLeavesOutTheLinesOfUnknownFacts) {
    tmtest::TempDir dir;
    const std::string lang = LangText(0x0FFF);
    tmtest::WriteFile(dir.file("About-" + lang + ".rtf"),
                      "\\b Here\\b0\\par CD version: $CDV$\\line Installed: $INS$\\line Library: $FIV$\\par end");
    HelpPageFacts f;
    f.LibraryVersion = "3.18";
    EXPECT_EQ(HelpPageText(3, dir.path(), f, TestSkin()), "\\b Here\\b0\\par Library: 3.18\\par end");
    f.CdVersion = "2.10";
    f.InstallTime = "5/1/26";
    EXPECT_EQ(HelpPageText(3, dir.path(), f, TestSkin()),
              "\\b Here\\b0\\par CD version: 2.10\\line Installed: 5/1/26\\line Library: 3.18\\par end");
    // The program knows its own install date.
    EXPECT_FALSE(HelpPageFactsCurrent().InstallTime.empty());
}

TEST(HelpPages, ColourEntriesAreReplacedOnceAndMissingTemplatesGiveEmptyPages) {
    std::array<Color, 11> skin = TestSkin();
    skin[2] = RGB(128, 0, 0);  // skin colour 2 equals fixed colour 3
    skin[7] = RGB(5, 6, 7);
    const std::string t = HelpPageColours("\\red0\\green0\\blue128;\\red128\\green0\\blue0;", skin);
    EXPECT_EQ(t, "\\red128\\green0\\blue0;\\red5\\green6\\blue7;");
    EXPECT_EQ(HelpPageColours("no table", skin), "no table");
    tmtest::TempDir dir;
    EXPECT_EQ(HelpPageText(1, dir.path(), HelpPageFacts{}, skin), "");
    EXPECT_EQ(HelpPageText(5, dir.path(), HelpPageFacts{}, skin), "");
    EXPECT_EQ(HelpPageKindOfCommand(-1), 1);
    EXPECT_EQ(HelpPageKindOfCommand(99), 3);
    EXPECT_EQ(HelpPageKindOfCommand(4), 4);
    EXPECT_EQ(HelpPageKindOfCommand(7), 0);
}

TEST(HelpPages, TheWelcomePageOpensInItsViewerSlot) {
    ResourceFolders folders;
    // The template under the code of the language the tests run with.
    tmtest::TempDir lang;
    tmtest::WriteFile(lang.file("Welcome-" + LangText(0x0FFF) + ".rtf"),
                      tmtest::ReadFile(ResourcesDir() + "/Languages/Welcome-en.rtf"));
    FolderLanguages = lang.path();
    ASSERT_TRUE(HelpPageBuild(1));
    QPointer<UI_RichText> viewer = ViewerSlots[0];
    ASSERT_FALSE(viewer.isNull());
    EXPECT_EQ(viewer->windowTitle(), AnsiToQString(LangText(0x1380)));
    EXPECT_TRUE(viewer->RTF->toPlainText().contains(QStringLiteral("Welcome to Threadmoor editor")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folders.Temp() + "/Temp.rtf")));
    viewer->close();
    QApplication::processEvents();
    EXPECT_FALSE(HelpPageBuild(0));
}

// ---------------------------------------------------------------------------
// Web sites and clock

TEST(WebSites, RowsWrapAsTheWidthAllows) {
    SitesLayoutResult narrow = SitesLayout(3000);
    EXPECT_EQ(narrow.Bottom, 3870);
    EXPECT_EQ(narrow.Banner[5], (std::pair<int32_t, int32_t>{450, 90 + 5 * 540}));
    EXPECT_EQ(narrow.InfoLeft, 450);
    EXPECT_EQ(narrow.InfoTop, 90 + 6 * 540);
    SitesLayoutResult wide = SitesLayout(20000);
    EXPECT_EQ(wide.Bottom, 630);
    EXPECT_EQ(wide.InfoLeft, 13770);
    EXPECT_EQ(wide.Banner[5].second, 90);
    SitesLayoutResult edge = SitesLayout(13770 + 2100 + 59);  // the info label would not fit
    EXPECT_EQ(edge.Bottom, 1170);
    EXPECT_EQ(edge.InfoLeft, 450);
}

TEST(WebSites, OnlyValidWebAddressesAreLinks) {
    EXPECT_EQ(SiteAddress("www.example.org"), "http://www.example.org");
    EXPECT_EQ(SiteAddress("http://www.example.org/x"), "http://www.example.org/x");
    EXPECT_EQ(SiteAddress("https://a.example"), "https://a.example");
    EXPECT_EQ(SiteAddress("javascript:alert(1)"), "");
    EXPECT_EQ(SiteAddress(""), "");
    EXPECT_EQ(SiteAddress("a b"), "");
    for (const SiteEntry& s : kSites) EXPECT_FALSE(SiteAddress(s.Address).empty()) << s.Address;
}

TEST(WebSites, TheListIsBuiltOnceAndAClickOpensTheSite) {
    ResourceFolders folders;
    QMainWindow form;
    MainPanels* p = MainPanelsCreate(&form);
    form.resize(1000, 700);
    form.show();
    p->DnPanel->show();
    QApplication::processEvents();
    SitesListBuild();
    for (PictureBox* site : p->DnSite) {
        ASSERT_NE(site, nullptr);
        EXPECT_TRUE(site->HasPicture());
    }
    const float height = p->DnPanel->Height();
    PictureBox* first = p->DnSite[1];
    SitesListBuild();
    EXPECT_EQ(p->DnSite[1], first);
    EXPECT_FLOAT_EQ(p->DnPanel->Height(), height);
    std::vector<std::string> opened;
    WebPageOpener = [&](const std::string& a) { opened.push_back(a); return true; };
    SiteClick(1);
    SiteClick(12);  // above the banners: nothing
    SetTag(p->DnSite[2], "not a site");
    SiteClick(2);   // not a link
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::string("http://") + kSites[1].Address);
    WebPageOpener = nullptr;
    const int16_t down = CfgDownPanl;
    CfgDownPanl = -1;
    SitesPanelClose();
    EXPECT_EQ(CfgDownPanl, 0);
    EXPECT_TRUE(p->DnPanel->isHidden());
    EXPECT_EQ(StripTop[0], -1);
    CfgDownPanl = down;
    MainPanelsForget(p);
    delete p;
}

TEST(Clock, HandAnglesAndTip) {
    struct Case { int h, m, s; double hour, minute, second; };
    const Case cases[] = {{3, 0, 0, 0, -90, -90},   {15, 0, 0, 0, -90, -90}, {0, 0, 0, -90, -90, -90},
                          {12, 0, 0, 270, -90, -90}, {12, 30, 15, 285, 90, 0}};
    for (const Case& c : cases) {
        const ClockAngles a = ClockHandAngles(c.h, c.m, c.s);
        EXPECT_DOUBLE_EQ(a.Hour, c.hour) << c.h << ":" << c.m;
        EXPECT_DOUBLE_EQ(a.Minute, c.minute);
        EXPECT_DOUBLE_EQ(a.Second, c.second);
    }
    EXPECT_EQ(ClockTipText(7, 5), " 07:05 ");
    QMainWindow form;
    MainPanels* p = MainPanelsCreate(&form);
    p->Clock->setToolTip(QString());
    EXPECT_TRUE(ClockTipUpdate());
    EXPECT_FALSE(ClockTipUpdate() && QTime::currentTime().second() != 0);  // same minute: set once
    MainPanelsForget(p);
    delete p;
}

// ---------------------------------------------------------------------------
// Screenshots of the main window in two skins and of the start-up dialog
// (PNG files under the build folder's "shots", for the developer to look at).

namespace {

std::string ShotsDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../shots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath().toStdString();
}

} // namespace

// The main window as the start shows it, in the English texts, without the
// start dialog, the welcome page, the update check or the sites strip; the
// settings and texts of the tests come back afterwards.
class MainStartGuard {
public:
    MainStartGuard() {
        CfgLngCmpl = 0;
        LangLoad();
        CfgSkinTyp = 4;
        CfgStartDlg = 0;
        CfgWelcomeW = 0;
        CfgAutoChk = 0;
        CfgDownPanl = -1;
        SkinColorsSet();
        ShuttingDown = 0;
        FirstActivationDone = false;
    }
    ~MainStartGuard() {
        RecentList.fill({});
        BusyCounter = 0;
        ShuttingDown = 0;
        FirstActivationDone = false;
        CfgSkinTyp = skin_;
        CfgStartDlg = start_;
        CfgWelcomeW = welcome_;
        CfgAutoChk = check_;
        CfgDownPanl = down_;
        SkinColorsSet();
        LangTable = langTable_;
        LangCount = langCount_;
        CfgLngCmpl = cmpl_;
    }

private:
    ResourceFolders folders_;
    const decltype(LangTable) langTable_ = LangTable;
    const int16_t langCount_ = LangCount, cmpl_ = CfgLngCmpl;
    const int16_t skin_ = CfgSkinTyp, start_ = CfgStartDlg, welcome_ = CfgWelcomeW, check_ = CfgAutoChk,
                  down_ = CfgDownPanl;
};

TEST(MainWindowShots, TwoSkinsAndTheStartupDialog) {
    MainStartGuard start;
    {
        UI_Main w;
        w.StartupRun();
        w.resize(1000, 720);
        QApplication::processEvents();
        const QImage blue = w.grab().toImage();
        ASSERT_FALSE(blue.isNull());
        EXPECT_TRUE(blue.save(QString::fromStdString(ShotsDir() + "/main-blue.png")));
        // The logo's red heart stands in the middle of the client area.
        SkinSwitch(0);
        QApplication::processEvents();
        const QImage orange = w.grab().toImage();
        EXPECT_TRUE(orange.save(QString::fromStdString(ShotsDir() + "/main-orange.png")));
        EXPECT_NE(blue.pixel(blue.width() - 5, blue.height() / 2), orange.pixel(orange.width() - 5, orange.height() / 2));
        ShuttingDown = -1;  // no settings written
    }
    RecentList.fill({});
    RecentList[8] = "/home/me/Roses & tulips.kxpat";
    RecentList[9] = "/home/me/Sampler.kxpat";
    {
        UI_Startup dlg;
        dlg.show();
        QApplication::processEvents();
        EXPECT_TRUE(dlg.grab().toImage().save(QString::fromStdString(ShotsDir() + "/startup-dialog.png")));
        dlg.CloseWith(0);
    }
}

// The main window's first painting comes before the rest of its menu tree
// is built (the bar's titles alone): its pixels are those of a window whose
// whole tree was built first, as it was built before the window was dressed
// and shown, and the bar shows its titles.
TEST(MainWindowShots, TheFirstPaintingBeforeTheRestOfTheMenusIsTheWholeTreesPicture) {
    MainStartGuard start;
    const auto firstPainting = [](bool wholeTreeFirst) {
        UI_Main w;
        if (wholeTreeFirst) MenusPendingRun();
        w.StartupRun();
        // Nothing between the start and the first painting wants the tree.
        EXPECT_EQ(MenusPending(), !wholeTreeFirst);
        const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int barHeight = w.menuBar()->height();
        // Once the painting is done the rest follows without waiting for the user.
        QApplication::processEvents();
        EXPECT_FALSE(MenusPending());
        ShuttingDown = -1;  // no settings written
        return std::pair{shot, barHeight};
    };
    const auto [titlesAlone, barHeight] = firstPainting(false);
    ShuttingDown = 0;
    FirstActivationDone = false;
    const auto [wholeTree, barHeightWhole] = firstPainting(true);
    ASSERT_FALSE(titlesAlone.isNull());
    EXPECT_EQ(barHeight, barHeightWhole);
    EXPECT_TRUE(titlesAlone == wholeTree);
    // The bar's row holds more than its background: the titles' letters.
    std::set<QRgb> barColours;
    for (int x = 0; x < titlesAlone.width(); ++x)
        for (int y = 0; y < barHeight; ++y) barColours.insert(titlesAlone.pixel(x, y));
    EXPECT_GT(barColours.size(), 2u);
}

// ---------------------------------------------------------------------------
// Timer requests

// Two pattern windows with their pattern objects, window 1 current; the
// main window's menu commands are recorded.
class TickRequestsTest : public tmtest::ToolStripsTest {
protected:
    std::vector<std::string> ran_;
    MainPanels*& p_ = panels_;
    int16_t first_ = 0;
    int16_t second_ = 0;
    void SetUp() override {
        ToolStripsTest::SetUp();
        UpdateFlagsAll = 0;
        Open(Threads(2));
        second_ = slot_;
        Open(Threads(3));
        first_ = slot_;
        ColourPropsWindow = first_;
        form_.resize(900, 700);
        form_.show();
        QApplication::processEvents();
        MenuCommandLink = [this](const std::string& m, int16_t i) {
            ran_.push_back(m + " " + std::to_string(i));
            return true;
        };
    }
    void TearDown() override {
        MenuCommandLink = nullptr;
        UpdateFlagsAll = 0;
        ToolStripsTest::TearDown();
    }
    int32_t Flags(int16_t s) const { return WindowTable[s].UpdateFlags; }
    // The strips' pictures blanked, to see which of them a request draws.
    void StripsBlank() {
        panels_->pPal->ImageRef().fill(Qt::magenta);
        panels_->cPal->ImageRef().fill(Qt::magenta);
    }
    bool Drawn(PictureBox* strip) const { return (strip->Image().pixel(5, 5) & 0xFFFFFF) != 0xFF00FFu; }
    // The tool strip's frame (the mark colour) stands around button k.
    bool Framed(int k) const {
        return (panels_->pPal->Image().pixel(20 * k, 0) & 0xFFFFFF) == (ColorToQRgb(SkinColors[9]) & 0xFFFFFFu);
    }
};

TEST_F(TickRequestsTest, PaletteRequestWithItsModifierSkipsThePanelRefresh) {
    p_->AvPanel->show();
    p_->TxPanel->show();
    StripsBlank();
    WindowFlagsSet(first_, 0x1 | 0x10000, false);
    MainTickPanelRequests(true, 1);
    EXPECT_TRUE(Drawn(p_->cPal));    // the colour strip is drawn
    EXPECT_FALSE(Drawn(p_->pPal));   // the tool strip is not
    EXPECT_FALSE(p_->TxPanel->isHidden());   // the panels were not refreshed
    EXPECT_EQ(Flags(first_) & (0x1 | 0x10000), 0);
    // Without the modifier the panels follow: a stitch tool closes the tool
    // panels; the palette lists' menu is labelled from the current pen by the
    // panel itself (direct calls).
    StripsBlank();
    WindowFlagsSet(first_, 0x1, false);
    MainTickPanelRequests(true, 1);
    EXPECT_TRUE(Drawn(p_->cPal));
    EXPECT_TRUE(p_->TxPanel->isHidden());
    EXPECT_EQ(Flags(first_) & 0x1, 0);
    EXPECT_TRUE(ran_.empty());
}

TEST_F(TickRequestsTest, ToolRequestClosesTheToolPanelsOrPressesTheToolAgain) {
    for (QWidget* w : {static_cast<QWidget*>(p_->TxPanel), static_cast<QWidget*>(p_->LbPanel),
                       static_cast<QWidget*>(p_->CsPanel)})
        w->show();
    auto o = ObjectOfWindow(first_);
    const int32_t entries = o->UndoEntryCount;
    Win().Tool = kToolMotif;
    StripsBlank();
    WindowFlagsSet(first_, 0x2, false);
    MainTickPanelRequests(true, 1);
    // The tool strip is drawn and the motif tool pressed again by the
    // program: its panel stays open, no undo step is recorded.
    EXPECT_TRUE(Drawn(p_->pPal));
    EXPECT_TRUE(Framed(kToolMotif));
    EXPECT_EQ(Win().Tool, kToolMotif);
    EXPECT_FALSE(p_->LbPanel->isHidden());
    EXPECT_EQ(o->UndoEntryCount, entries);
    EXPECT_EQ(PressByCode, 0);
    EXPECT_TRUE(ran_.empty());
    Win().Tool = 3;
    WindowFlagsSet(first_, 0x2, false);
    MainTickPanelRequests(true, 1);
    EXPECT_TRUE(Framed(3));
    EXPECT_TRUE(p_->TxPanel->isHidden());
    EXPECT_TRUE(p_->LbPanel->isHidden());
    EXPECT_TRUE(p_->CsPanel->isHidden());
    EXPECT_EQ(Flags(first_) & 0x2, 0);
}

TEST_F(TickRequestsTest, RequestsOfOtherWindowsWaitAndProgramRequestsAreServed) {
    WindowFlagsSet(second_, 0x2, false);
    WindowTable[second_].UpdateFlags |= 0x20;
    UpdateFlagsAll |= 0x800 | 0x8000;
    WindowFlagsSet(first_, 0x2000, false);
    MainTickPanelRequests(true, 1);
    EXPECT_EQ(Flags(second_) & 0x2, 0x2);       // not the current window: waits
    EXPECT_EQ(Flags(second_) & 0x800, 0x800);   // its full view is told
    EXPECT_EQ(Flags(first_) & 0x800, 0);
    EXPECT_EQ(UpdateFlagsAll & (0x800 | 0x8000), 0);
    EXPECT_NE(std::find(ran_.begin(), ran_.end(), "m_FileOp 2"), ran_.end());
    EXPECT_EQ(Flags(first_) & 0x2000, 0x2000);  // the watch stays until its owner ends it
}

TEST_F(TickRequestsTest, WithoutWindowsTheSidePanelsClose) {
    for (QWidget* w : {static_cast<QWidget*>(p_->AvPanel), static_cast<QWidget*>(p_->CpPanel),
                       static_cast<QWidget*>(p_->TxPanel), static_cast<QWidget*>(p_->LbPanel),
                       static_cast<QWidget*>(p_->CsPanel)})
        w->show();
    CurrentWindow = 0;
    MainTickPanelRequests(false, 1);
    EXPECT_TRUE(p_->AvPanel->isHidden());
    EXPECT_TRUE(p_->CpPanel->isHidden());
    EXPECT_TRUE(p_->TxPanel->isHidden());
    EXPECT_TRUE(p_->LbPanel->isHidden());
    EXPECT_TRUE(p_->CsPanel->isHidden());
}

TEST_F(PanelWindowTest, DroppedFilesOpenOnlyTheFirstOfAKindTheProgramOpens) {
    std::vector<std::string> ran;
    std::string opened;
    MenuCommandLink = [&](const std::string& m, int16_t i) {
        ran.push_back(m + " " + std::to_string(i));
        opened = PendingOpenPath;
        return true;
    };
    EXPECT_FALSE(MainFilesDropped({}));
    EXPECT_FALSE(MainFilesDropped({"/p/notes.unknownkind", "/p/a.kxpat"}));  // only the first counts
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(MainFilesDropped({"/p/a.kxpat", "/p/b.kxpat"}));
    EXPECT_EQ(ran, (std::vector<std::string>{"m_FileOp 2"}));
    EXPECT_EQ(opened, "/p/a.kxpat");
    MenuCommandLink = nullptr;
    PendingOpenPath.clear();
    EXPECT_FALSE(MainFilesDropped({"/p/a.kxpat"}));  // no File menu: told, nothing kept
    EXPECT_TRUE(PendingOpenPath.empty());
}

TEST_F(PanelWindowTest, TheSitesStripCloseLabelClosesItForGood) {
    const int16_t down = CfgDownPanl;
    CfgDownPanl = -1;
    p_->DnPanel->show();
    const QPointF at(2, 2);
    QMouseEvent release(QEvent::MouseButtonRelease, at, p_->DnCl->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(p_->DnCl, &release);
    EXPECT_TRUE(p_->DnPanel->isHidden());
    EXPECT_EQ(CfgDownPanl, 0);  // saved with the settings: closed at the next start too
    CfgDownPanl = down;
}

namespace tme {
namespace {

TEST_F(PanelWindowTest, TickPulsesTheSitesMessageAndFollowsTheCursorSet) {
    const int16_t level = PulseLevel, dir = PulseDirection, cursors = CfgCursrSet;
    PanelSliding = FadeState = ShuttingDown = 0;
    UsageStart = 1e12;  // no usage time stored by these ticks
    PulseLevel = 100;
    PulseDirection = 1;
    SiteInfoBusy = true;
    MainTick(0.0);
    // Level 115: red 115, blue (255 - 115) / 2 = 70.
    EXPECT_EQ(ForeColorOf(p_->DnInfo).value_or(Color(0)).value, RGB(115, 0, 70).value);
    SiteInfoBusy = false;
    CfgCursrSet = static_cast<int16_t>(PanelCursorSet + 1);
    MainTick(0.0);
    EXPECT_EQ(PanelCursorSet, CfgCursrSet);
    CfgCursrSet = cursors;
    PanelCursorsSet();
    PulseLevel = level;
    PulseDirection = dir;
    UsageStart = 0;
}

} // namespace
} // namespace tme

namespace {

// The hint that follows the import of a picture sends the user to the
// pattern's palette where the window shows it: the colour strip across the
// top of the main window, above the pattern windows.
class PictureImportHint : public tmtest::ToolStripsTest {};

TEST_F(PictureImportHint, NamesThePaletteWhereTheMainWindowShowsIt) {
    Open(Threads(3));
    form_.resize(1000, 700);
    form_.show();
    PanelsPlace();
    QApplication::processEvents();
    const PictureBox* strip = panels_->cPal;
    ASSERT_NE(strip, nullptr);
    const QRect place(strip->mapTo(&form_, QPoint(0, 0)), strip->size());
    EXPECT_LT(place.bottom(), form_.height() / 4) << place.y();
    const QString hint = AnsiToQString(LangText(BalloonTextId(11))).toLower();
    EXPECT_TRUE(hint.contains(QStringLiteral("palette"))) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("top"))) << hint.toStdString();
    EXPECT_FALSE(hint.contains(QStringLiteral("right"))) << hint.toStdString();
}

} // namespace
