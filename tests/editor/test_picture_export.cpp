// Pictures of a pattern window: the snapshot of the view, the animated GIF
// of an embroidery design's colour steps (merged by gifsicle), the picture
// export dialog driven offscreen, and the files checked by gifsicle and by
// the independent python reader.
#include <gtest/gtest.h>

#include <signal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "EditorTestSupport.h"
#include "core/c_Config.h"
#include "editor/UI_Editor.h"
#include "editor/UI_Info.h"
#include "editor/UI_MkPic.h"
#include "editor/UI_Underlay.h"
#include "pattern/b_OpenFiles.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "platform/PictureChild.h"
#include <QSlider>
#include "editor/b_PatternWindow.h"
#include "editor/b_PictureExport.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_ToolMenus.h"
#include "core/b_Dialogs.h"
#include "core/UI_TellMe.h"
#include "core/UI_AskMe.h"
#include <set>
#include <sstream>
#include "platform/Process.h"
#include "render/FreeImageWrap.h"
#include "render/b_PictureToPattern.h"
#include "render/b_WorkPictures.h"
#include "render/b_Redraw.h"
#include <QApplication>
#include <QMouseEvent>
#include "core/c_Lang.h"
#include "dialogs/b_TextObjects.h"
#include <QLabel>
#include <QScrollBar>

namespace {

using namespace tme;

class PictureExportTest : public etest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        saved_ = {TwipsPerPixelX, TwipsPerPixelY};
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        savedRecovery_ = CfgAuSv2Rec;
        CfgAuSv2Rec = 0;
        savedFolder_ = CfgFolderPT;
        CfgFolderPT = dir_.file("export");
        QDir().mkpath(QString::fromStdString(CfgFolderPT));
        FolderSparkles = dir_.file("temp/Sparkles");
        MkPicChoices = {};
        EditorClockLink = [] { return 1000.0; };
        WindowKeepSize = true;
        PatternWindowInstall();
    }
    void TearDown() override {
        for (int16_t s = 1; s <= kWindowSlotMax; ++s)
            if (UI_Editor* f = EditorOfSlot(s)) {
                WindowFlagsClear(s, 0x80);
                f->CloseFromProgram();
            }
        QCoreApplication::processEvents();
        EditorClockLink = nullptr;
        WindowKeepSize = false;
        EditLock = 0;
        CfgAuSv2Rec = savedRecovery_;
        CfgFolderPT = savedFolder_;
        FolderSparkles.clear();
        TwipsPerPixelX = saved_[0];
        TwipsPerPixelY = saved_[1];
        EditorTest::TearDown();
    }
    // A 30 x 20 design; with embroidery each pen stitches a band of its own.
    static void Design(int16_t pens, bool embroidery) {
        etest::LivePattern(30, 20, pens);
        PatTitle = "Rose and bud: part 1.5";
        EmbStitches = {PointRecord{}};
        if (embroidery) {
            CellGrid.Redim(30, 20);
            // Small bands near the corner, all of them in the window's view.
            for (int16_t k = 1; k <= pens; ++k) {
                const int16_t top = static_cast<int16_t>(3 + (k - 1) * 12);
                EmbStitches.push_back(PointRecord{4, top, k, 1});
                for (int16_t row = 0; row < 3; ++row)
                    for (int16_t x = 4; x <= 36; x += 8)
                        EmbStitches.push_back(PointRecord{row % 2 ? int16_t(40 - x) : x, int16_t(top + row * 3), k, 0});
            }
        }
        EmbStitchCount = static_cast<int32_t>(EmbStitches.size()) - 1;
    }
    UI_Editor* OpenWindow() {
        const int16_t slot = WindowOfLive();
        EXPECT_TRUE(PatternWindowShow(slot));
        UI_Editor* f = EditorOfSlot(slot);
        if (f) {
            f->resize(700, 500);
            f->show();
            QCoreApplication::processEvents();
        }
        return f;
    }
    static std::string Python(const std::vector<std::string>& args) {
        std::string out;
        EXPECT_TRUE(tmtest::RunPython("picture_check.py", args, &out)) << out;
        return out;
    }

    std::vector<float> saved_;
    int16_t savedRecovery_ = 0;
    std::string savedFolder_;
};

TEST(PictureExportNames, BaseNamesExtensionsSizesAndDelays) {
    EXPECT_EQ(MkPicBaseName("Rose and bud: part 1.5"), "Rose_and_bud_part_15");
    EXPECT_EQ(MkPicBaseName("a\\b/c*d?e\"f<g>h|i"), "abcdefghi");
    EXPECT_EQ(MkPicExtension(true, 0), "gif");
    EXPECT_EQ(MkPicExtension(true, 2), "gif");
    EXPECT_EQ(MkPicExtension(false, 0), "bmp");
    EXPECT_EQ(MkPicExtension(false, 1), "gif");
    EXPECT_EQ(MkPicExtension(false, 2), "jpg");
    EXPECT_EQ(MkPicSizeTwips(0), 1500);
    EXPECT_EQ(MkPicSizeTwips(5), 9600);
    EXPECT_EQ(MkPicSizeTwips(8), 30000);
    const int16_t delays[4] = {48, 36, 24, 12};
    for (int16_t s = 0; s < 4; ++s) EXPECT_EQ(GifFrameDelay(s), delays[s]);
}

TEST(PictureExportNames, ColourStepPlansFollowTheFramesAndDelays) {
    struct Case {
        int16_t n, speed;
        bool fading;
        const char* command;
        size_t grabbed;
    } cases[] = {
        {2, 0, false, "gifsicle -m -d48 1.gif 2.gif -d100 3.gif", 3},
        {0, 2, false, "gifsicle -m -d24 1.gif", 1},
        {6, 1, true,
         "gifsicle -m -d36 1.gif -d6 2.gif -d36 3.gif -d6 4.gif -d36 5.gif -d6 6.gif -d36 7.gif -d6 8.gif -d36 "
         "9.gif -d6 10.gif -d36 11.gif -d6 12.gif -d100 13.gif",
         7},
    };
    for (const Case& c : cases) {
        const GifColourPlan plan = GifColourStepPlan(c.n, c.speed, c.fading);
        EXPECT_EQ(plan.Command, c.command);
        ASSERT_EQ(plan.Steps.size(), c.grabbed);
        EXPECT_EQ(plan.Steps[0].Layer, -1);
        EXPECT_EQ(plan.Steps[0].BlendFrame, 0);
        if (c.fading) EXPECT_EQ(plan.Steps[1].BlendFrame, 2);
    }
    const std::vector<std::string> args = GifArguments("gifsicle -m -d12 0.gif 1.gif", "/x y/out.gif");
    const std::vector<std::string> want = {"-m", "-d12", "0.gif", "1.gif", "-o", "/x y/out.gif",
                                           "-O2", "--careful", "--use-colormap", "web"};
    EXPECT_EQ(args, want);
}

// The static picture of the view is the window's view with its frame; BMP,
// PNG and GIF read back by the python reader show the same pixels as the
// library reads.
TEST_F(PictureExportTest, TheViewSnapshotIsWrittenInTheFormatOfItsName) {
    Design(4, false);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    for (const char* ext : {"bmp", "png", "gif"}) {
        const std::string path = dir_.file(std::string("view.") + ext);
        ASSERT_TRUE(ViewSnapshotSave(path)) << PictureExportFailure;
        const QImage back = PictureLoadAny(path);
        ASSERT_FALSE(back.isNull()) << ext;
        EXPECT_EQ(back.width(), f->Prv->width()) << ext;
        EXPECT_EQ(back.height(), f->Prv->height()) << ext;
        const std::string size = Python({"size", path});
        EXPECT_EQ(size, std::to_string(back.width()) + " " + std::to_string(back.height()) + "\n");
        const int x = back.width() / 3, y = back.height() / 2;
        char want[32];
        const QRgb p = back.pixel(x, y);
        std::snprintf(want, sizeof want, "%d,%d %02X%02X%02X\n", x, y, qRed(p), qGreen(p), qBlue(p));
        EXPECT_EQ(Python({"pixels", path, std::to_string(x) + "," + std::to_string(y)}), want) << ext;
    }
    // The view shows the pattern: more than the fabric's one colour.
    const QImage view = PictureLoadAny(dir_.file("view.bmp"));
    std::set<QRgb> colours;
    for (int y = 0; y < view.height(); y += 3)
        for (int x = 0; x < view.width(); x += 3) colours.insert(view.pixel(x, y));
    EXPECT_GT(colours.size(), 3u);
    // A folder that does not exist is a failure, not a silent success.
    EXPECT_FALSE(ViewSnapshotSave(dir_.file("missing/folder/view.bmp")));
    EXPECT_FALSE(PictureExportFailure.empty());
}

// With the text tool chosen, the text waiting to be put down follows the
// pointer over the view; the picture of the view shows the pattern alone,
// and the waiting text is shown again afterwards.
TEST_F(PictureExportTest, TheViewPictureLeavesOutTheTextToolsWaitingText) {
    Design(4, false);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    const int16_t slot = CurrentWindow;
    TextObjectBuild("DejaVu Sans", 8, "I", 0, 0, false, 1);
    ASSERT_NE(WindowTextObject[static_cast<size_t>(slot)], 0);
    const tmtest::ModalCloser closer;   // no question may stop the test
    WindowTable[slot].Tool = 12;   // the text tool
    const QPoint q(f->Prv->width() / 2, f->Prv->height() / 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(q), QPointF(f->Prv->mapToGlobal(q)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(f->Prv, &move);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f->Prs->isVisible()) << "the waiting text follows the pointer";
    const QRect box = f->Prs->geometry().intersected(f->Prv->rect());
    ASSERT_FALSE(box.isEmpty());
    const QImage pattern = f->Prv->Image().convertToFormat(QImage::Format_RGB32);
    // What the window shows there: the waiting text over the pattern.
    const QImage shown = f->Prv->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::string path = dir_.file("view.bmp");
    ASSERT_TRUE(ViewSnapshotSave(path)) << PictureExportFailure;
    const QImage shot = PictureLoadAny(path).convertToFormat(QImage::Format_RGB32);
    const int dx = (shot.width() - f->Prv->width()) / 2, dy = (shot.height() - f->Prv->height()) / 2;
    int differsShown = 0, differsPicture = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            if (shown.pixel(x, y) != pattern.pixel(x, y)) ++differsShown;
            if (shot.pixel(x + dx, y + dy) != pattern.pixel(x, y)) ++differsPicture;
        }
    EXPECT_GT(differsShown, 20) << "the window shows the waiting text";
    EXPECT_EQ(differsPicture, 0) << "the picture shows the pattern alone";
    EXPECT_TRUE(f->Prs->isVisible()) << "the waiting text is shown again";
    etest::EditorTest::Shot(*f, "picture-export-text-tool-window.png");
    shot.save(QString(tmtest::ShotsDir()) + "/picture-export-text-tool-picture.png", "PNG");
    EXPECT_FALSE(closer.any()) << closer.text().toStdString();
}

// Colour steps of a three-colour embroidery design with fading: seven frames
// (no pen, then each pen with a half-way frame before it), delays by the
// speed, the last frame held for a second; the layer filter comes back.
TEST_F(PictureExportTest, AnimatedColourStepsMakeAGifThatGifsicleAndPythonRead) {
    if (FindProgram("gifsicle").empty()) GTEST_SKIP() << "gifsicle is not installed";
    Design(3, true);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    WindowTable[CurrentWindow].SeqLayer = 2;
    WindowTable[CurrentWindow].SeqMode = 0;
    const std::string path = dir_.file("export/steps.gif");
    EditLock = -2;
    ASSERT_TRUE(GifAnimate(path, 1, 2, true)) << PictureExportFailure;
    EditLock = 0;
    EXPECT_EQ(WindowTable[CurrentWindow].SeqLayer, 2);
    EXPECT_EQ(WindowTable[CurrentWindow].SeqMode, 0);
    std::string info;
    ASSERT_TRUE(ProcessRun("gifsicle", {"--info", path}, {}, 20000, &info).ok());
    EXPECT_NE(info.find("7 images"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 0.24s"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 0.06s"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 1.00s"), std::string::npos) << info;
    const std::string py = Python({"gifinfo", path});
    EXPECT_EQ(py, "frames 7\ndelay 24\ndelay 6\ndelay 24\ndelay 6\ndelay 24\ndelay 6\ndelay 100\n");
    // Nothing is left beside the target but the GIF itself.
    const QStringList beside = QDir(QString::fromStdString(dir_.file("export"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(beside, QStringList{"steps.gif"});
}

// The animated picture of an embroidery design keeps the view's colours as
// far as the web palette that the export asks gifsicle for lets it: in the
// last frame (every pen shown) each point where the view shows a pen, and
// the fabric beside them, has in every channel one of the two web levels
// (multiples of 51) around the view's (the independent GIF reader composes
// the frames).
TEST_F(PictureExportTest, TheAnimationsFramesShowTheViewsColoursInTheWebPalette) {
    if (FindProgram("gifsicle").empty()) GTEST_SKIP() << "gifsicle is not installed";
    Design(3, true);
    ASSERT_NE(OpenWindow(), nullptr);
    const std::string viewPath = dir_.file("view.bmp");
    ASSERT_TRUE(ViewSnapshotSave(viewPath)) << PictureExportFailure;
    const QImage view = PictureLoadAny(viewPath).convertToFormat(QImage::Format_RGB32);
    std::vector<QPoint> points{QPoint(view.width() - 3, view.height() - 3)};   // the fabric
    for (int16_t k = 1; k <= 3; ++k) {
        const QRgb pen = ColorToQRgb(Pens[static_cast<size_t>(k)].Colors[0]) & 0xFFFFFF;
        bool found = false;
        for (int y = 0; y < view.height() && !found; ++y)
            for (int x = 0; x < view.width() && !found; ++x)
                if ((view.pixel(x, y) & 0xFFFFFF) == pen) {
                    points.emplace_back(x, y);
                    found = true;
                }
        ASSERT_TRUE(found) << "the view shows pen " << k;
    }
    const std::string path = dir_.file("export/steps.gif");
    EditLock = -2;
    ASSERT_TRUE(GifAnimate(path, 1, 2, false)) << PictureExportFailure;
    EditLock = 0;
    std::vector<std::string> args{"framepixels", path, "3"};
    for (const QPoint& p : points) args.push_back(std::to_string(p.x()) + "," + std::to_string(p.y()));
    const std::string out = Python(args);
    std::istringstream lines(out);
    std::string line;
    size_t n = 0;
    for (; std::getline(lines, line) && n < points.size(); ++n) {
        const QRgb want = view.pixel(points[n]);
        const uint32_t got = static_cast<uint32_t>(std::stoul(line.substr(line.find(' ') + 1), nullptr, 16));
        const int channels[3][2] = {{int(got >> 16) & 255, qRed(want)},
                                    {int(got >> 8) & 255, qGreen(want)},
                                    {int(got) & 255, qBlue(want)}};
        for (const auto& c : channels) {
            // One of the two web levels around the view's value (gifsicle
            // measures the nearness in linear light).
            const int below = c[1] / 51 * 51, above = std::min(255, below + 51);
            EXPECT_TRUE(c[0] == below || c[0] == above) << line << " for " << std::hex << (want & 0xFFFFFF);
        }
    }
    EXPECT_EQ(n, points.size()) << out;
}

// gifsicle failing (a target folder that does not exist) is reported and
// leaves nothing behind; an existing file of that name stays as it was.
TEST_F(PictureExportTest, AFailedAnimationLeavesTheTargetAsItWas) {
    if (FindProgram("gifsicle").empty()) GTEST_SKIP() << "gifsicle is not installed";
    Design(2, true);
    ASSERT_NE(OpenWindow(), nullptr);
    EXPECT_FALSE(GifAnimate(dir_.file("nowhere/steps.gif"), 0, 0, false));
    EXPECT_NE(PictureExportFailure.find("gifsicle"), std::string::npos) << PictureExportFailure;
    // A pattern without sparkles has nothing to record.
    Design(2, false);
    ASSERT_NE(OpenWindow(), nullptr);
    EXPECT_FALSE(GifAnimate(dir_.file("export/sparkles.gif"), 10, 0, false));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir_.file("export/sparkles.gif"))));
}

// The dialog as the user meets it: the path follows the kind and the format,
// the choices survive a reopening, Create writes the file.
TEST_F(PictureExportTest, TheDialogShowsItsPathAndCreatesTheChosenPicture) {
    Design(4, false);
    ASSERT_NE(OpenWindow(), nullptr);
    const int busy = BusyCounter;
    {
        UI_MkPic form;
        EXPECT_EQ(form.BaseName, "Rose_and_bud_part_15");
        EXPECT_TRUE(form.Typ[0]->isChecked());
        EXPECT_FALSE(form.Typ[1]->isEnabled());   // no embroidery, no beads
        EXPECT_TRUE(form.Fmt[0]->isEnabled());
        EXPECT_FALSE(form.Fmt[2]->isEnabled());
        EXPECT_EQ(form.Fmt[1]->itemText(0), " 10 frames");
        EXPECT_EQ(form.DestinationPath(), CfgFolderPT + "/Rose_and_bud_part_15.bmp");
        form.Fmt[0]->setCurrentIndex(2);
        EXPECT_TRUE(form.Txt->text().endsWith("Rose_and_bud_part_15.jpg"));
        form.Typ[2]->click();
        EXPECT_TRUE(form.Fmt[2]->isEnabled());
        form.Fmt[2]->setCurrentIndex(1);
        // A file chosen through "...": its name, its folder and its format.
        form.FileChosen(dir_.file("export/My picture.gif"), 2);
        EXPECT_EQ(form.BaseName, "My_picture");
        EXPECT_EQ(form.Fmt[0]->currentIndex(), 1);
    }
    EXPECT_EQ(BusyCounter, busy);
    EXPECT_EQ(MkPicChoices[0], 1);
    EXPECT_EQ(MkPicChoices[2], 1);
    // Tools > Picture creation tool, "Create" on the whole pattern at 150
    // pixels: a GIF of 150 pixels on its longer side, in an export folder
    // that is made as it is not there yet.
    CfgFolderPT = dir_.file("export/not yet");
    auto timer = tmtest::WhenShown<UI_MkPic>([](UI_MkPic& form) {
        EXPECT_EQ(form.Fmt[0]->currentIndex(), 1);
        form.Typ[2]->click();
        form.Fmt[2]->setCurrentIndex(1);
        QTest::mouseClick(form.Btn[1], Qt::LeftButton);
    });
    ToolsOpClick(1);
    const std::string path = CfgFolderPT + "/Rose_and_bud_part_15.gif";
    const QImage whole = PictureLoadAny(path);
    ASSERT_FALSE(whole.isNull());
    EXPECT_EQ(std::max(whole.width(), whole.height()), 150);
    EXPECT_EQ(Python({"size", path}), std::to_string(whole.width()) + " " + std::to_string(whole.height()) + "\n");
    EXPECT_EQ(BusyCounter, busy);
    // Cancel writes nothing.
    QFile::remove(QString::fromStdString(path));
    timer = tmtest::WhenShown<UI_MkPic>([](UI_MkPic& form) { QTest::mouseClick(form.Btn[0], Qt::LeftButton); });
    ToolsOpClick(1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_EQ(BusyCounter, busy);
}

// The whole picture of a pattern of 4000 cells across, from the dialog: a
// picture of 500 pixels whose halves show the two pens of the pattern's
// halves (as the independent reader sees the file), not its fabric.
TEST_F(PictureExportTest, TheWholePictureOfTheWidestPatternShowsItsColours) {
    etest::LivePattern(4000, 40, 2);
    PatTitle = "Widest";
    for (int k = -1; k <= 4; ++k) {
        Pens[0].Colors[k] = Color(0xF4F0E8);
        Pens[1].Colors[k] = Color(0x2020C0);
        Pens[2].Colors[k] = Color(0xC03020);
    }
    for (int y = 1; y <= 40; ++y)
        for (int x = 1; x <= 4000; ++x) CellGrid(x, y) = int16_t(x <= 2000 ? 1 : 2);
    ASSERT_NE(OpenWindow(), nullptr);
    auto timer = tmtest::WhenShown<UI_MkPic>([](UI_MkPic& form) {
        form.Fmt[0]->setCurrentIndex(0);
        form.Typ[2]->click();
        form.Fmt[2]->setCurrentIndex(4);
        QTest::mouseClick(form.Btn[1], Qt::LeftButton);
    });
    ToolsOpClick(1);
    const std::string path = CfgFolderPT + "/Widest.bmp";
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path))) << path;
    const std::string size = Python({"size", path});
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &w, &h), 2) << size;
    EXPECT_EQ(w, 500);
    const std::string left = std::to_string(w / 4) + "," + std::to_string(h / 2);
    const std::string right = std::to_string(3 * w / 4) + "," + std::to_string(h / 2);
    const std::string out = Python({"pixels", path, left, right});
    unsigned l = 0, r = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%*s %x\n%*s %x", &l, &r), 2) << out;
    // Red and blue, each between the fabric and its pen, far from either.
    EXPECT_GT(l >> 16 & 0xFF, 0xA0u) << std::hex << l;
    EXPECT_LT(l >> 8 & 0xFF, 0xB0u) << std::hex << l;
    EXPECT_LT(r >> 16 & 0xFF, 0xB0u) << std::hex << r;
    EXPECT_GT(r & 0xFF, 0xA0u) << std::hex << r;
}

TEST_F(PictureExportTest, AnEmbroideryDesignOffersColourStepsWithSpeedsAndFading) {
    Design(3, true);
    ASSERT_NE(OpenWindow(), nullptr);
    MkPicChoices[1] = 1;
    UI_MkPic form;
    EXPECT_TRUE(form.Typ[1]->isEnabled());
    EXPECT_EQ(form.Fmt[1]->itemText(1), " 1 => 1+2");
    EXPECT_EQ(form.Fmt[1]->currentIndex(), 1);
    EXPECT_EQ(form.Fmt[3]->count(), 4);
    form.Typ[1]->click();
    EXPECT_FALSE(form.Fmt[0]->isEnabled());
    EXPECT_TRUE(form.Fmt[3]->isEnabled());
    EXPECT_TRUE(form.Opt->isEnabled());
    EXPECT_TRUE(form.Txt->text().endsWith(".gif"));
    EXPECT_TRUE(tmtest::ShotsDir() != nullptr);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shot(form, "picture_export_dialog.png"));
}

TEST(UnderlayScale, FittedScalesAndHalving) {
    EXPECT_EQ(UnderlayFittedScale(400, 300, 100, 100), 4);
    EXPECT_EQ(UnderlayFittedScale(50, 50, 100, 100), 1);
    EXPECT_EQ(UnderlayFittedScale(10000, 10, 10, 10), 100);
    struct Case {
        int w, h, hw, hh;
    } cases[] = {{3000, 100, 1500, 50}, {2999, 2999, 2999, 2999}, {101, 3001, 50, 1500}};
    for (const Case& c : cases) {
        const QImage half = UnderlayHalved(QImage(c.w, c.h, QImage::Format_RGB32));
        EXPECT_EQ(half.width(), c.hw);
        EXPECT_EQ(half.height(), c.hh);
    }
}

// The underlay dialog on a live window: taking a picture fits it, the size
// options and sliders write the window's fields at once, the arrows move it,
// mirrors write a fresh working copy once, removing keeps the spans.
TEST_F(PictureExportTest, TheUnderlayDialogSetsTheWindowsUnderlayFields) {
    etest::LivePattern(100, 100, 3);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    const int16_t slot = CurrentWindow;
    WindowSlot& w = WindowTable[slot];
    w.UnderlayFade = 10;
    DialogKind = slot;
    UI_Underlay d;
    EXPECT_EQ(w.UnderlayFade, 0);   // a hidden picture shows while the dialog is open
    EXPECT_FALSE(d.Typ[0]->isEnabled());
    EXPECT_TRUE(d.Btn[1]->isEnabled());
    EXPECT_FALSE(d.Btn[11]->isEnabled());
    // A 400 x 300 picture from a file: 4 pixels per stitch.
    QImage pic(400, 300, QImage::Format_RGB32);
    pic.fill(qRgb(10, 120, 200));
    for (int x = 0; x < 200; ++x) pic.setPixel(x, 5, qRgb(255, 0, 0));
    const std::string src = dir_.file("photo.jpg");
    ASSERT_TRUE(pic.save(QString::fromStdString(src), "JPG"));
    // A damaged picture, or one too large, is refused with the loader's
    // sentence (the dialog shows it) and leaves no underlay.
    ASSERT_TRUE(tmtest::RunPython("picture_bombs.py", {"bomb", "bmp", dir_.file("huge.bmp")}));
    EXPECT_FALSE(d.PictureFileTake(dir_.file("huge.bmp")));
    EXPECT_EQ(d.Failure, "The picture \xAB" "huge.bmp\xBB is too large: 60000 x 60000 pixels, where at most 100 million "
                         "pixels can be opened. It was not loaded.");
    EXPECT_EQ(w.PicNames[0], "");
    tmtest::WriteFile(dir_.file("cut.jpg"), "\xFF\xD8\xFF\xE0");
    EXPECT_FALSE(d.PictureFileTake(dir_.file("cut.jpg")));
    EXPECT_EQ(d.Failure, "The picture \xAB" "cut.jpg\xBB cannot be read.");
    ASSERT_TRUE(d.PictureFileTake(src)) << d.Failure;
    EXPECT_EQ(w.UnderlayMode, 4);
    EXPECT_EQ(d.PixelsPerStitch, 4);
    const std::string first = w.PicNames[0];
    const std::string name = first.substr(first.find_last_of('/') + 1);
    EXPECT_EQ(name.size(), 21u) << name;   // "UP" + 12 digits + 3 digits + ".jpg"
    EXPECT_EQ(name.substr(0, 2), "UP");
    EXPECT_EQ(name.substr(name.size() - 4), ".jpg");
    EXPECT_EQ(first.substr(0, first.find_last_of('/')), FolderTemp);
    EXPECT_TRUE(d.Typ[0]->isEnabled());
    EXPECT_EQ(f->Unl->PixelWidth(), 400);
    // The slider: 1 is 100 pixels per stitch, 101 "1:2".
    d.Siz[0]->setValue(1);
    EXPECT_EQ(w.UnderlayMode, 100);
    d.Siz[0]->setValue(101);
    EXPECT_EQ(w.UnderlayMode, 101);
    EXPECT_TRUE(d.Lbl[1]->text().contains("1:2"));
    // Pixel moves with "Pixels" ticked; the centre resets all four.
    d.Fin->setChecked(true);
    d.Btn[5]->click();
    EXPECT_EQ(w.UnderlaySize[0], 1);
    EXPECT_EQ(w.UnderlayPos[0], 0);
    d.Btn[6]->click();
    EXPECT_EQ(w.UnderlaySize[0], 0);
    // Height in stitches: the picture covers the pattern, offsets reset.
    d.Typ[2]->click();
    EXPECT_EQ(w.UnderlayMode, 254);
    EXPECT_EQ(w.UnderlaySize[0], 100);
    EXPECT_EQ(w.UnderlaySize[1], 100);
    EXPECT_EQ(d.Siz[2]->value(), 100);
    d.Btn[5]->click();   // left arrow in a stitch mode
    EXPECT_EQ(w.UnderlayPos[0], -1);
    // Two mirrors: one new working copy, the first kept.
    d.Btn[15]->click();
    const std::string mirrored = w.PicNames[0];
    EXPECT_NE(mirrored, first);
    d.Btn[16]->click();
    EXPECT_EQ(w.PicNames[0], mirrored);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(first)));
    d.Btn[18]->click();   // a quarter turn: the box takes the turned size
    EXPECT_EQ(f->Unl->PixelWidth(), 300);
    // Remove: fade 0, spans kept.
    w.UnderlayFade = 4;
    d.Btn[11]->click();
    EXPECT_TRUE(w.PicNames[0].empty());
    EXPECT_EQ(w.UnderlayFade, 0);
    EXPECT_EQ(w.UnderlaySize[0], 100);
    EXPECT_FALSE(d.Btn[11]->isEnabled());
    // A damaged file leaves the window without a picture.
    tmtest::WriteFile(dir_.file("bad.png"), "not a picture");
    EXPECT_FALSE(d.PictureFileTake(dir_.file("bad.png")));
    EXPECT_TRUE(w.PicNames[0].empty());
    // The clipboard's picture: a bmp working copy.
    ASSERT_TRUE(d.PictureTake(pic, "-.bmp"));
    EXPECT_EQ(w.PicNames[0].substr(w.PicNames[0].size() - 4), ".bmp");
    // A paper: both sizes in stitches, the whole pattern.
    FolderPapers = std::string(TM_SOURCE_DIR) + "/resources/Papers";
    ASSERT_TRUE(d.TextureTake("001-Parchment")) << d.Failure;
    EXPECT_EQ(w.UnderlayMode, 255);
    EXPECT_EQ(w.UnderlayTexture(), "001-Parchment");
    EXPECT_TRUE(d.Typ[3]->isChecked());
    EXPECT_FALSE(d.TextureTake("../../etc/passwd"));
    EXPECT_EQ(w.UnderlayTexture(), "001-Parchment");
    d.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shot(d, "underlay_dialog.png"));
    FolderPapers.clear();
}

// A paper taken as underlay is saved with the pattern: opening the file in
// another window gives it the same paper name, mode and picture bytes in a
// working copy of its own; the undo step of the dialog takes the paper back.
TEST_F(PictureExportTest, APaperUnderlayTravelsWithThePatternFile) {
    etest::LivePattern(40, 30, 3);
    UI_Editor* a = OpenWindow();
    ASSERT_NE(a, nullptr);
    const int16_t slotA = CurrentWindow;
    FolderPapers = std::string(TM_SOURCE_DIR) + "/resources/Papers";
    {
        DialogKind = slotA;
        UI_Underlay d;
        ASSERT_TRUE(d.TextureTake("001-Parchment")) << d.Failure;
    }
    const WindowSlot& wa = WindowTable[slotA];
    ASSERT_EQ(wa.UnderlayTexture(), "001-Parchment");
    const std::string file = dir_.file("paper.kxpat");
    a->WinObject->ClassContentSave(file, 0, 0);

    UI_Editor* b = OpenWindow();
    ASSERT_NE(b, nullptr);
    const int16_t slotB = CurrentWindow;
    ASSERT_NE(slotB, slotA);
    b->WinObject->ClassContentLoad(file, 1, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    const WindowSlot& wb = WindowTable[slotB];
    EXPECT_EQ(wb.UnderlayTexture(), "001-Parchment");
    EXPECT_EQ(wb.UnderlayMode, 255);
    EXPECT_EQ(wb.UnderlaySize, wa.UnderlaySize);
    ASSERT_FALSE(wb.PicNames[0].empty());
    EXPECT_NE(wb.PicNames[0], wa.PicNames[0]);
    EXPECT_EQ(tmtest::ReadFile(wb.PicNames[0]), tmtest::ReadFile(FolderPapers + "/001-Parchment.png"));

    // The dialog's undo step puts the window back as it was before.
    a->WinObject->UndoLoad(0);
    EXPECT_EQ(WindowTable[slotA].UnderlayTexture(), "");
    EXPECT_TRUE(WindowTable[slotA].PicNames[0].empty());
    FolderPapers.clear();
}

// A PCX (read, never written by the program) taken as underlay keeps its
// working copy as a PNG: the window shows it, a mirror writes a PNG too, and
// the pattern file carries the PNG, which three saves and opens in turn keep
// pixel for pixel; so does an icon too large to be written as one. A working
// copy that cannot be written is told with the program's own sentence, never
// the picture library's words.
TEST_F(PictureExportTest, APcxUnderlayIsKeptInAKindTheProgramWrites) {
    etest::LivePattern(40, 30, 3);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    const int16_t slot = CurrentWindow;
    const std::string pcx = dir_.file("scan.pcx");
    ASSERT_TRUE(tmtest::RunPython("picture_bombs.py", {"small", "pcx", pcx, "24", "16"}));
    const QImage source = PictureLoadAny(pcx).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(source.isNull());
    const auto isPng = [](const std::string& path) {
        return path.size() > 4 && path.substr(path.size() - 4) == ".png" &&
               tmtest::ReadFile(path).compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
    };
    const auto samePixels = [&](const QImage& picture) {
        return picture.convertToFormat(QImage::Format_RGB32) == source;
    };
    {
        DialogKind = slot;
        UI_Underlay d;
        ASSERT_TRUE(d.PictureFileTake(pcx)) << d.Failure;
        EXPECT_EQ(d.Failure, "");
        const std::string copy = WindowTable[slot].PicNames[0];
        EXPECT_EQ(copy.substr(0, copy.find_last_of('/')), FolderTemp);
        EXPECT_TRUE(isPng(copy)) << copy;
        EXPECT_TRUE(samePixels(PictureLoadAny(copy)));
        EXPECT_TRUE(samePixels(f->Unl->Picture()));
        // Mirrored twice: a PNG of its own, the picture as it was.
        d.Btn[15]->click();
        d.Btn[15]->click();
        EXPECT_EQ(d.Failure, "");
        EXPECT_NE(WindowTable[slot].PicNames[0], copy);
        EXPECT_TRUE(isPng(WindowTable[slot].PicNames[0]));
        EXPECT_TRUE(samePixels(PictureLoadAny(WindowTable[slot].PicNames[0])));
    }
    // Saved and opened three times in turn, each time in a window of its own.
    UI_Editor* from = f;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string file = dir_.file("scan" + std::to_string(round) + ".kxpat");
        from->WinObject->ClassContentSave(file, 0, 0);
        // The pattern file holds the PNG's bytes.
        const std::string carried = tmtest::ReadFile(WindowTable[CurrentWindow].PicNames[0]);
        EXPECT_NE(tmtest::ReadFile(file).find(carried), std::string::npos);
        etest::LivePattern(10, 10, 2);
        UI_Editor* next = OpenWindow();
        ASSERT_NE(next, nullptr);
        next->WinObject->ClassContentLoad(file, 1, 0, 0, 0, 0);
        ASSERT_FALSE(ContentLoadFailed);
        const std::string copy = WindowTable[CurrentWindow].PicNames[0];
        EXPECT_TRUE(isPng(copy)) << copy;
        EXPECT_TRUE(samePixels(PictureLoadAny(copy)));
        from = next;
    }
    // A PCX working copy an older pattern left: its mirror is a PNG.
    const std::string old = UniqueFileName("old.pcx");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(pcx), QString::fromStdString(old)));
    WindowTable[slot].PicNames[0] = old;
    {
        DialogKind = slot;
        UI_Underlay d;
        d.Btn[15]->click();
        EXPECT_EQ(d.Failure, "");
        EXPECT_TRUE(isPng(WindowTable[slot].PicNames[0])) << WindowTable[slot].PicNames[0];
        EXPECT_EQ(PictureLoadAny(WindowTable[slot].PicNames[0]).convertToFormat(QImage::Format_RGB32),
                  source.mirrored(true, false));
    }
    // An icon larger than an icon may be kept (256 pixels a side): a PNG too.
    const std::string icon = dir_.file("large.ico");
    ASSERT_TRUE(tmtest::RunPython("picture_bombs.py", {"small", "ico", icon, "400", "300"}));
    {
        DialogKind = slot;
        UI_Underlay d;
        ASSERT_TRUE(d.PictureFileTake(icon)) << d.Failure;
        EXPECT_TRUE(isPng(WindowTable[slot].PicNames[0])) << WindowTable[slot].PicNames[0];
        EXPECT_EQ(PictureLoadAny(WindowTable[slot].PicNames[0]).size(), QSize(400, 300));
    }
    // No working copy can be written (the temporary folder is a file): the
    // program's sentence, naming the picture.
    const std::string keptTemp = FolderTemp;
    {
        DialogKind = slot;
        UI_Underlay d;
        FolderTemp = dir_.file("scan.pcx");
        EXPECT_FALSE(d.PictureFileTake(pcx));
        FolderTemp = keptTemp;
        EXPECT_EQ(d.Failure, "The picture \xABscan.pcx\xBB could not be taken as the underlay: its working copy "
                             "could not be written.");
        EXPECT_EQ(WindowTable[slot].PicNames[0], "");
    }
    FolderTemp = keptTemp;
}

// The picture tools of a window whose pattern was made from a picture:
// a percentage slider snaps to fives and names its value, and every change
// rebuilds the pattern from the kept picture.
TEST_F(PictureExportTest, ThePictureToolsRebuildThePatternFromItsPicture) {
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(qRgb(250, 250, 250));
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 35; ++x) pic.setPixel(x, y, qRgb(30, 60, 200));
    for (int i = 0; i < 2; ++i) {
        PictureBox& t = WorkPicture(WorkPictureKind::AnyObjDsp, i);
        t.SetPixelSize(40, 30);
        t.SetPicture(pic);
    }
    const std::string path = dir_.file("source.png");
    ASSERT_TRUE(pic.save(QString::fromStdString(path), "PNG"));
    RgbPaletteBuilt = 0;
    ASSERT_TRUE(PictureToPattern(path, 12, WorkPicture(WorkPictureKind::AnyObjDsp, 0),
                                 WorkPicture(WorkPictureKind::AnyObjDsp, 1), 250, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0));
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Settings->isVisible());
    EXPECT_EQ(f->WinObject->Width, 40);
    f->PicBri->setValue(12);
    EXPECT_EQ(f->PicBri->value(), 10);
    EXPECT_EQ(f->PicLbl[7]->text(), "Brightness: +10%");
    f->PicBri->setValue(-3);
    EXPECT_EQ(f->PicBri->value(), -5);
    // Rotation: the pattern turns (30 x 40).
    f->PicRot->setCurrentIndex(1);
    emit f->PicRot->activated(1);   // as a click on the list does
    EXPECT_EQ(f->WinObject->Width, 30);
    EXPECT_EQ(f->WinObject->Height, 40);
    EXPECT_EQ(PictureToolValueLabel(TextId(0x4028), 15), "Contrast: +15%");
    EXPECT_EQ(PictureToolValueLabel(TextId(0x4028), 0), "Contrast");
    PatFromPicture = 0;
}

// The colour lists of the picture tools: a number of colours chosen from
// the actual colours holds through the other tools; a new colour grid
// resets it to every colour found and clears the undo history.
TEST_F(PictureExportTest, TheColourListsReduceAndAGridChangeResetsThem) {
    // Four quadrants of four colours far apart.
    QImage pic(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            pic.setPixel(x, y, x < 20 ? (y < 15 ? qRgb(250, 250, 250) : qRgb(200, 20, 20))
                                      : (y < 15 ? qRgb(20, 180, 20) : qRgb(20, 20, 200)));
    const std::string path = dir_.file("quadrants.png");
    ASSERT_TRUE(pic.save(QString::fromStdString(path), "PNG"));
    RgbPaletteBuilt = 0;
    ASSERT_TRUE(PictureToPattern(path, 12, WorkPicture(WorkPictureKind::AnyObjDsp, 0),
                                 WorkPicture(WorkPictureKind::AnyObjDsp, 1), 250, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0));
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    WindowTable[f->WinSlot].FileName = path;
    c_Object& o = *f->WinObject;
    ASSERT_EQ(o.PenCount, 4);
    // Two colours from the list of actual colours.
    f->PicRed->setCurrentIndex(0);
    emit f->PicRed->activated(0);
    EXPECT_EQ(f->PicColours, 2);
    EXPECT_EQ(o.PenCount, 2);
    // Another tool keeps the two colours.
    f->PicBri->setValue(10);
    EXPECT_EQ(o.PenCount, 2);
    EXPECT_EQ(f->PicRed->currentIndex(), 0);
    // A new grid of possible colours: all four again, the list ends at 4.
    o.UndoSave(1);
    ASSERT_GT(o.UndoEntryCount, 0);
    f->PicAlg->setValue(f->PicAlg->value() == 8 ? 9 : 8);
    EXPECT_EQ(f->PicColours, 4);
    EXPECT_EQ(o.PenCount, 4);
    EXPECT_EQ(f->PicRed->count(), 3);
    EXPECT_EQ(f->PicRed->currentIndex(), 2);
    EXPECT_EQ(o.UndoEntryCount, 0);
    // Done: after the question, the pattern is named in the open folder and
    // the tools go away; a refused question leaves all as it was.
    CfgFolderIN = dir_.file("designs");
    {
        auto ask = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& q) { q.Btn[0]->click(); });
        QTest::mouseClick(qobject_cast<QPushButton*>(f->PicOK), Qt::LeftButton);
    }
    EXPECT_TRUE(f->Settings->isVisible());
    EXPECT_EQ(WindowTable[f->WinSlot].FileName, path);
    int told = 0;
    QString notice;
    {
        auto ask = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& q) { q.Btn[1]->click(); });
        auto tell = tmtest::WhenShown<UI_TellMe>([&](UI_TellMe& t) {
            ++told;
            notice = t.Txt->text();
            t.Btn[0]->click();
        });
        QTest::mouseClick(qobject_cast<QPushButton*>(f->PicOK), Qt::LeftButton);
    }
    EXPECT_EQ(told, 1);
    // The notice tells that the settings were applied, not that they failed.
    EXPECT_TRUE(notice.contains(QStringLiteral("are applied"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("cannot"))) << notice.toStdString();
    EXPECT_FALSE(f->Settings->isVisible());
    EXPECT_EQ(WindowTable[f->WinSlot].FileName, dir_.file("designs") + "/quadrants.kxpat");
    EXPECT_EQ(WindowTable[f->WinSlot].FromPicture, 0);
    PatFromPicture = 0;
}

} // namespace

// The colour picker over an underlay picture: moving over the canvas reads
// the picture's colour under the pointer, the click makes it a pen of the
// pattern; beside the picture or without one nothing is read.
TEST_F(PictureExportTest, ThePickerTakesTheUnderlayColourUnderThePointer) {
    etest::LivePattern(40, 30, 3);
    for (int32_t y = 1; y <= 30; ++y)
        for (int32_t x = 1; x <= 40; ++x) CellGrid(x, y) = 0;
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    const int16_t slot = CurrentWindow;
    c_Object& o = *f->WinObject;
    // Left half red, right half blue, a green band over the top tenth.
    QImage pic(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            pic.setPixel(x, y, y < 30 ? qRgb(0, 200, 0) : x < 200 ? qRgb(230, 10, 20) : qRgb(20, 40, 210));
    {
        DialogKind = slot;
        UI_Underlay d;
        ASSERT_TRUE(d.PictureTake(pic, "-.bmp")) << d.Failure;
    }
    ASSERT_EQ(WindowTable[slot].UnderlayMode, 10);   // the picture spans the pattern
    WindowTable[slot].Tool = kToolPicker;
    PickerUnderlayMode = 1;
    const auto moveTo = [&](double fx, double fy) {
        const QPointF at(fx * f->Prv->width(), fy * f->Prv->height());
        QMouseEvent move(QEvent::MouseMove, at, f->Prv->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f->Prv, &move);
        return o.PickedColour;
    };
    struct Case {
        double fx, fy;
        int32_t colour;
    } cases[] = {{0.1, 0.5, 0x140AE6}, {0.45, 0.2, 0x140AE6}, {0.55, 0.2, 0xD22814}, {0.9, 0.9, 0xD22814},
                 {0.3, 0.05, 0x00C800}, {0.7, 0.08, 0x00C800}, {0.7, 0.12, 0xD22814}};
    for (const Case& c : cases) EXPECT_EQ(moveTo(c.fx, c.fy), c.colour) << c.fx << "," << c.fy;
    EXPECT_EQ(f->PInf->text().toStdString(), LangText(0x400D));

    // A click takes the colour as a pen of its own and makes it current.
    const int16_t pens = o.PenCount;
    const QPoint at(int(0.2 * f->Prv->width()), int(0.5 * f->Prv->height()));
    moveTo(0.2, 0.5);
    QTest::mousePress(f->Prv, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(f->Prv, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(o.PenCount, pens + 1);
    EXPECT_EQ(o.Pens[size_t(o.PenCount)].Colors[1], Color(0x140AE6));
    EXPECT_EQ(o.Pens[size_t(o.PenCount)].MakerName[1], "RGB");

    // Moved to the right by whole stitches, the picture leaves the left
    // columns bare: nothing is read there.
    WindowTable[slot].UnderlayPos[0] = -20;
    tme::Redraw(o, 0, 0);
    EXPECT_EQ(moveTo(0.1, 0.5), -1);
    EXPECT_EQ(moveTo(0.9, 0.5), 0x140AE6);
    // Without a picture nothing is read.
    WindowTable[slot].PicNames[0].clear();
    EXPECT_EQ(moveTo(0.9, 0.5), -1);
    PickerUnderlayMode = 0;
}

// The underlay picture that came with a pattern file is outside input when
// the window opens: a sound one is shown; a damaged one (a PSD whose bit
// depth makes the picture library write past its buffers among them) or one
// that claims a giant size leaves the window without a picture and says so,
// naming the picture; a working copy that is gone leaves it without one
// quietly.
TEST_F(PictureExportTest, AnOpeningWindowReadsItsUnderlayPictureAsOutsideInput) {
    // A PNG header that claims 60000 x 60000 pixels, with no pixels after it.
    std::string giant("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x02\0\0\0", 29);
    giant += std::string(4, '\0');
    QImage sound(40, 30, QImage::Format_RGB32);
    sound.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(sound.save(QString::fromStdString(dir_.file("sound.png")), "PNG"));
    PictureSaveAny(sound, dir_.file("sound.tga"));   // the dialog takes Targa pictures too
    tmtest::WriteFile(dir_.file("giant.png"), giant);
    tmtest::WriteFile(dir_.file("damaged.png"), "\x89PNG\r\n\x1a\nnot really");
    ASSERT_TRUE(tmtest::RunPython("picture_bombs.py", {"small", "psd", dir_.file("depth.psd"), "6", "4"}));
    std::string psd = tmtest::ReadFile(dir_.file("depth.psd"));
    psd[23] = '\x83';   // the bit depth
    tmtest::WriteFile(dir_.file("depth.psd"), psd);
    struct Case {
        const char* file;
        int width;          // 0: no picture
        const char* told;   // the notice, "" none
    } cases[] = {{"sound.png", 40, ""},
                 {"sound.tga", 40, ""},
                 {"giant.png", 0, "The picture \xAB" "giant.png\xBB is too large: 60000 x 60000 pixels"},
                 {"damaged.png", 0, "The picture \xAB" "damaged.png\xBB cannot be read. The pattern was opened without it."},
                 {"depth.psd", 0, "The picture \xAB" "depth.psd\xBB cannot be read. The pattern was opened without it."},
                 {"gone.png", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        etest::LivePattern(20, 20, 2);
        const int16_t slot = WindowOfLive();
        WindowTable[slot].PicNames[0] = dir_.file(c.file);
        tmtest::ModalCloser closer;
        ASSERT_TRUE(PatternWindowShow(slot)) << c.file;
        UI_Editor* f = EditorOfSlot(slot);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Unl->HasPicture() ? f->Unl->Picture().width() : 0, c.width) << c.file;
        const std::string told = QStringToAnsi(closer.text());
        if (*c.told) {
            ASSERT_EQ(closer.seen().size(), 1u);
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
            // The window holds no underlay it cannot show.
            EXPECT_EQ(WindowTable[slot].PicNames[0], "");
        } else {
            EXPECT_FALSE(closer.any()) << told;
            EXPECT_EQ(WindowTable[slot].PicNames[0], dir_.file(c.file));
        }
        WindowFlagsClear(slot, 0x80);
        f->CloseFromProgram();
        QCoreApplication::processEvents();
    }
    // Without the program's reader of outside pictures (gone from beside
    // the program), a sound underlay and logo that need it are told and the
    // window opens without them, but they stay with the pattern: saving it
    // keeps the pictures.
    if (const int reader = PictureChildReaderId(); reader > 0) ::kill(reader, SIGKILL);
    const std::string keptReader = PictureReaderName;
    PictureReaderName = "NoSuchPictureReader";
    etest::LivePattern(20, 20, 2);
    const int16_t slot = WindowOfLive();
    WindowTable[slot].PicNames[0] = dir_.file("sound.tga");
    tmtest::WriteFile(InfoLogoFile(3), tmtest::ReadFile(dir_.file("sound.tga")));
    WindowTable[slot].InfoOption = 3;
    tmtest::ModalCloser closer;
    const bool shown = PatternWindowShow(slot);
    PictureReaderName = keptReader;
    ASSERT_TRUE(shown);
    UI_Editor* f = EditorOfSlot(slot);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Unl->HasPicture());
    const std::string told = QStringToAnsi(closer.text());
    EXPECT_NE(told.find("The picture \xAB" "sound.tga\xBB cannot be read: the program's reader of pictures, "
                        "ThreadmoorPic, is missing"), std::string::npos) << told;
    EXPECT_NE(told.find("The pattern was opened without it."), std::string::npos) << told;
    EXPECT_EQ(WindowTable[slot].PicNames[0], dir_.file("sound.tga"));
    EXPECT_EQ(WindowTable[slot].InfoOption, 3);
    const std::string saved = dir_.file("kept.kxpat");
    ObjectOfWindow(slot)->ClassContentSave(saved, 0, 0);
    EXPECT_NE(tmtest::ReadFile(saved).find(tmtest::ReadFile(dir_.file("sound.tga"))), std::string::npos);
    WindowFlagsClear(slot, 0x80);
    f->CloseFromProgram();
    QCoreApplication::processEvents();
}
