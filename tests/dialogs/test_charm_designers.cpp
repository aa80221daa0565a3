// The charm designers: the picture charm (its texts, operations, reduction,
// the designer and its size dialog), plain and selection charms, the style
// processing and dialog, the colour and gradient dialog, the empty charm
// dialog, and the freehand drawing with its work file. Charms made here are
// parsed back by the pattern object and drawn into PNGs under the shots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "CursorSupport.h"
#include "ShapeTestSupport.h"
#include "core/UI_TellMe.h"
#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "dialogs/UI_MyCharm.h"
#include "dialogs/UI_MyCharmE.h"
#include "dialogs/UI_MyCharmF.h"
#include "dialogs/UI_MyCharmGr.h"
#include "dialogs/UI_MyCharmSt.h"
#include "dialogs/UI_MyCharmSz.h"
#include "dialogs/b_CharmBuild.h"
#include "dialogs/b_CharmStyle.h"
#include "dialogs/b_Freehand.h"
#include "dialogs/b_ShapeLibrary.h"
#include "core/b_Controls.h"
#include "mainwindow/b_CharmCommands.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_GridCommands.h"
#include "core/c_Config.h"

using namespace tme;

namespace {

// A test picture: a disc of colour bands on magenta.
QImage BandsTo(int w, int h) {
    // The disc covers the points whose normalised distance from the centre squared is below 0.8,
    // so the corners keep the key colour and the middle doesn't. In a 90 x 60 picture pixel (0,0)
    // has dx = dy = -1, sum 2, and stays key. Pixel (45,30) has sum 0 and becomes 140, 120, 125.
    // Many tests sample exactly these two points.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kCharmKeyRgb);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            // The bands come from integer division, so red runs from 40 to below 240, green from
            // 30 to below 210 and blue from 200 down to above 50. Red thus stays under 255, and no
            // disc pixel can equal the magenta key. A test that finds magenta inside the disc
            // knows that the processing put it there.
            if (dx * dx + dy * dy < 0.8) img.setPixel(x, y, qRgb(40 + (x * 200) / w, 30 + (y * 180) / h, 200 - (x * 150) / w));
        }
    return img;
}

// Fixture of the charm dialog tests. It gives each test a live pattern with its window, a private
// folder for exports and charm state set back to a known start, and restores the changed globals
// afterwards. A test that changes another global, such as the skin folder or the pulse level, has
// to save and restore that one itself.
class CharmTest : public stest::ShapeTest {
protected:
    void SetUp() override {
        ShapeTest::SetUp();
        // The values are kept by position, and TearDown reads them back by the same indices 0 to
        // 3, so the two lists have to change together. TmpObjCounter and FreehandCharmCounter are
        // saved but not set to zero below. Tests that build file names from TmpObjCounter
        // therefore read its current value.
        saved_ = {CharmPictureCounter, CharmDpiIndex, TmpObjCounter, FreehandCharmCounter};
        savedFile_ = CharmPictureFile;
        savedZ_ = ObjectZPosition;
        savedEmpty_ = EmptyCharmSettings;
        savedSlots_ = CharmStyleSlots;
        savedValues_ = CharmStyleValues;
        savedAdv_ = FolderAdvancedUser;
        // The reset follows the saving above; the other way round TearDown would restore the reset
        // values. Counter 0 is what makes the names in the tests predictable: the first designer
        // works on TmpCha0.bmp and calls its charm "My charm 1".
        CharmPictureCounter = 0;
        CharmDpiIndex = 0;
        CharmPictureFile.clear();
        ObjectZPosition = {};
        EmptyCharmSettings = {};
        CharmStyleSlots = 0;
        InsertObjectTables = {};
        // The designer's export writes here, so the library and picture files land in the folder
        // of the test and not in the user's. The folder is created at once, since the path alone
        // does not make it exist.
        FolderAdvancedUser = dir_.file("advanced");
        QDir().mkpath(QString::fromStdString(FolderAdvancedUser));
        // The live pattern has to exist before its window number can be asked for. Width 40 is
        // checked again after a charm was built, to show that the window's document is back in
        // place.
        etest::LivePattern(40, 30, 2);
        window_ = WindowOfLive();
    }
    // The fixture's own values are put back first and the base class is torn down last, the
    // reverse of SetUp. InsertObjectTables is cleared at both ends without being saved, so no
    // charm slot passes from one test to the next.
    void TearDown() override {
        CharmPictureCounter = saved_[0];
        CharmDpiIndex = saved_[1];
        TmpObjCounter = saved_[2];
        FreehandCharmCounter = saved_[3];
        CharmPictureFile = savedFile_;
        ObjectZPosition = savedZ_;
        EmptyCharmSettings = savedEmpty_;
        CharmStyleSlots = savedSlots_;
        CharmStyleValues = savedValues_;
        FolderAdvancedUser = savedAdv_;
        InsertObjectTables = {};
        ShapeTest::TearDown();
    }
    // Saves a test picture in the folder of the test and returns its full path; Qt takes the
    // format from the file extension. The check is an EXPECT because a fatal gtest assertion can
    // stand only in a function returning void.
    std::string Picture(const std::string& name, const QImage& img) {
        const std::string path = dir_.file(name);
        EXPECT_TRUE(img.save(QString::fromStdString(path)));
        return path;
    }
    // Row 2 of the table holds the charm slots, indexed by window. The result is an index into
    // ObjectTable, and 0 means that the window has no charm, which is what the tests see after a
    // cancelled first dialog.
    int16_t Charm() const { return InsertObjectTables[2][static_cast<size_t>(window_)]; }
    // The charm object drawn by the view into a PNG; its ink (pixels that
    // are neither the skin background nor white) counted.
    int DrawCharm(const std::string& shot) {
        // Returns -1 without a charm, else the number of different pixel colours in the 400 x 400
        // drawing, the background included. A caller asking for more than 2 therefore wants the
        // background and at least two further colours. The drawing is also saved as a shot for
        // looking at.
        const int16_t slot = Charm();
        if (slot <= 0) return -1;
        PictureBox box;
        box.resize(400, 400);
        box.SetPixelSize(400, 400);
        DrawGrid(*ObjectTable[slot].Obj, &box, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
        const QImage img = box.Image();
        QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
        img.save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/" + shot));
        // The map is keyed by the pixel value, so its size is the number of colours. The pixel
        // counts themselves are not used for the result.
        std::map<QRgb, int> counts;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
        return static_cast<int>(counts.size());
    }
    std::array<int16_t, 4> saved_{};
    std::string savedFile_, savedAdv_;
    std::array<int16_t, 2> savedZ_{};
    std::array<int16_t, 6> savedEmpty_{};
    int16_t savedSlots_ = 0;
    std::array<CharmStyleRow, 4> savedValues_{};
    int16_t window_ = 0;
};

// ---------------------------------------------------------------------------
// Picture charm texts, operations and reduction

TEST_F(CharmTest, PictureCharmTextsSizesNamesAndRecords) {
    // At 96 dpi 120 pixels are 1.25 inches or 31.75 mm, shown rounded as 31.8. The SP record holds
    // half of the unrounded size, 15.875. The number 0 gives "My charm 1", because names count
    // from one while the temporary files count from zero. The library text names its own picture
    // file instead of the temporary one.
    const PictureCharmTexts t = PictureCharmDescribe(120, 120, 100, 0, "TmpCha0.bmp", 14, 14);
    EXPECT_EQ(t.SizeLabel, "31.8 x 31.8 mm (1.25 x 1.25 inches) - 19 x 19 stitches - 96 dpi");
    EXPECT_EQ(t.PixelLabel, "120 x 120 pixels");
    EXPECT_EQ(t.ObjectName, "My charm 1 - 31.8 x 31.8 mm (1.25 x 1.25 inches)");
    EXPECT_EQ(t.ShapeText, "+ZP\r\n+MS\r\n+TX\r\nDS,1\r\nCO,000000\r\nUN,MM\r\nHT\r\nSP,0,0,15.875,15.875,\"TmpCha0.bmp\"");
    EXPECT_EQ(t.LibraryPictureName, "My charm 1.bmp");
    EXPECT_EQ(t.LibraryText, "$CATALOG$\r\nNA,My charm 1 - 31.8 x 31.8 mm (1.25 x 1.25 inches)\r\n+ZP\r\n+MS\r\n+TX\r\n"
                             "CO,000000\r\n$SHAPE$\r\nUN,MM\r\nSP,0,0,15.875,15.875,\"My charm 1.bmp\"\r\n");
    // 96 pixels at 96 dpi: 12.7 mm held as a single-precision float.
    const PictureCharmTexts u = PictureCharmDescribe(96, 48, 100, 4, "TmpCha4.bmp", 14, 14);
    // The picture is 1 x 0.5 inch, so the halves in the record are 12.7 and 6.35 mm. Their float
    // digits are part of the expected text; computing in double precision would write different
    // digits and fail here.
    EXPECT_NE(u.ShapeText.find("SP,0,0,12.69999981,6.3499999,\"TmpCha4.bmp\""), std::string::npos) << u.ShapeText;
    // The eleven characters include the blank after the number, so "My charm 5" cannot be mistaken
    // for 50 or 51.
    EXPECT_EQ(u.ObjectName.substr(0, 11), "My charm 5 ");
}

// The program's English texts, which the items and labels are made of.
void CharmTextsEnglish() {
    // The language settings are made before LangLoad, which then loads the texts by them. They
    // stay in force after the call, since nothing here restores them. The plain tests that compare
    // captions call this first, as they do not run under the fixture.
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    FolderAppData.clear();
    CfgLanguage = "English";
    CfgLngCmpl = 0;
    LangLoad();
}

TEST(PictureCharmTexts, ResolutionAndAngleItems) {
    CharmTextsEnglish();
    // Item i stands for 100 - i percent, and the resolution is 96 dpi divided by that share: 99 %
    // gives 96.97, shown as 97, and 6 % gives 1600. The last index 95 stands for 5 %, which makes
    // the 96 entries that the designer's list is expected to have.
    const struct { int16_t index; const char* text; } cases[] = {
        {0, " 100% => 96 dpi"}, {1, " 99% => 97 dpi"}, {94, " 6% => 1600 dpi"}, {95, " 5% => 1920 dpi"}};
    for (const auto& c : cases) EXPECT_EQ(CharmDpiItem(c.index), c.text) << c.index;
    // The angle is five degrees times the index plus one: index 8 gives 45, the designer's opening
    // choice. The degree sign is the single Latin-1 byte B0, not a UTF-8 pair.
    EXPECT_EQ(CharmAngleItem(0), " 5\xB0");
    EXPECT_EQ(CharmAngleItem(8), " 45\xB0");
    EXPECT_EQ(CharmAngleItem(16), " 85\xB0");
}

TEST(PictureCharmOperations, FlipsTurnsAndFreeRotation) {
    QImage img(100, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    // One red pixel in the top left corner tells the operations apart. Operation 1 mirrors it to
    // column 99 of the same row, operation 2 to row 39 of the same column. The comparisons mask
    // the top byte away, because RGB32 pixels carry an opaque alpha there.
    img.setPixel(0, 0, qRgb(255, 0, 0));
    const QImage h = PictureCharmOperation(img, 1, 45);
    EXPECT_EQ(h.pixel(99, 0) & 0xFFFFFF, 0xFF0000u);
    const QImage v = PictureCharmOperation(img, 2, 45);
    EXPECT_EQ(v.pixel(0, 39) & 0xFFFFFF, 0xFF0000u);
    // The two quarter turns are checked by their size alone: 100 x 40 becomes 40 x 100. Which way
    // each one turns is not tested here.
    for (int16_t op : {3, 4}) {
        const QImage t = PictureCharmOperation(img, op, 45);
        EXPECT_EQ(t.size(), QSize(40, 100)) << op;
    }
    const QImage r = PictureCharmOperation(img, 5, 45);
    // The turned picture grows to its bounding box: 100 x 0.7071 + 40 x 0.7071 = 98.99, so 99. At
    // 45 degrees height and width come out the same.
    EXPECT_EQ(r.width(), 99);    // 100 cos 45 + 40 sin 45
    EXPECT_EQ(r.height(), 99);
    EXPECT_EQ(r.pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);   // the new corners are transparent
    EXPECT_EQ(r.pixel(r.width() / 2, r.height() / 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(PictureCharmOperation(img, 0, 45).size(), img.size());
}

TEST(PictureCharmOperations, ReductionByTheSizeChoice) {
    // Choice 1 scales the whole picture until its longer side is 1200, so 2400 x 600 gives 1200 x
    // 300. Choice 2 takes a region and shrinks it only above that limit: 600 x 400 stays, 3000 x
    // 1500 becomes 1200 x 600. Choice 3 cuts the region unscaled, even at 1300 pixels. Choice 0
    // gives a null picture, marked by the empty QSize.
    const struct {
        int w, h;
        int16_t choice;
        int sw, sh, x0, y0;
        QSize out;
    } cases[] = {{2400, 600, 1, 0, 0, 0, 0, {1200, 300}},       {600, 2400, 1, 0, 0, 0, 0, {300, 1200}},
                 {2400, 1600, 2, 600, 400, 10, 20, {600, 400}}, {4000, 2000, 2, 3000, 1500, 0, 0, {1200, 600}},
                 {2400, 1600, 3, 1300, 700, 5, 6, {1300, 700}}, {2400, 1600, 0, 100, 100, 0, 0, {}}};
    for (const auto& c : cases) {
        QImage img(c.w, c.h, QImage::Format_RGB32);
        img.fill(Qt::white);
        // The blue mark lies one column and two rows inside the region's corner, so an unscaled
        // copy must show it at (1,2). A copy taken from a wrong corner would miss it.
        img.setPixel(c.x0 + 1, c.y0 + 2, qRgb(0, 0, 255));
        const QImage r = PictureCharmReduce(img, c.choice, c.sw, c.sh, c.x0, c.y0);
        if (c.out.isEmpty()) {
            EXPECT_TRUE(r.isNull());
            continue;
        }
        EXPECT_EQ(r.size(), c.out) << c.w << "x" << c.h << " choice " << c.choice;
        // The region is copied 1:1 from its corner.
        if (c.choice == 3) EXPECT_EQ(r.pixel(1, 2) & 0xFFFFFF, 0x0000FFu);
    }
}

TEST(PlainCharms, DefinitionRecords) {
    // The outline -2 in the last case points at entry 2 of this list, and the record gets the
    // number at the front of its file name: "17star" gives "DO,5,17". Entry 0 is a blank
    // placeholder, so real shapes start at 1.
    ShapeList = {ShapeListEntry{}, ShapeListEntry{"05heart", "Heart"}, ShapeListEntry{"17star", "Star"}};
    // A null text means that the record must be absent: preset 8 and preset -1 give no DG, outline
    // 0 and outline 5 no DO. The OR letters follow the parity of the stitch counts, H for even and
    // G for odd, so 11 x 8 gives "OR,GH" and 4 x 3 gives "OR,HG".
    const struct { int32_t preset; int16_t outline; int16_t w, h; const char* dg; const char* dOrec; const char* orr; } cases[] = {
        {0, 0, 10, 10, "DG,5,FFFFFF,808080,808080,000000", nullptr, "OR,HH"},
        {5, 3, 11, 8, "DG,5,FFFFFF,FF8020,FF8020,804000", "DO,3", "OR,GH"},
        {8, 5, 7, 9, nullptr, nullptr, "OR,GG"},
        {-1, -2, 4, 3, nullptr, "DO,5,17", "OR,HG"}};
    for (const auto& c : cases) {
        const std::string d = CharmPlainDefinition(c.preset, c.outline, c.w, c.h, 12.7f, 6.35f, "TmpObj1.bmp", true);
        EXPECT_EQ(d.find("DG,") != std::string::npos, c.dg != nullptr) << d;
        if (c.dg) EXPECT_NE(d.find(std::string(c.dg) + "\r\n"), std::string::npos) << d;
        EXPECT_EQ(d.find("DO,") != std::string::npos, c.dOrec != nullptr) << d;
        if (c.dOrec) EXPECT_NE(d.find(std::string(c.dOrec) + "\r\n"), std::string::npos) << d;
        EXPECT_NE(d.find(std::string(c.orr) + "\r\n"), std::string::npos) << d;
        // The SP record is the last one and has no line end after it, so comparing from the last
        // "SP" to the end of the text also proves that nothing follows.
        EXPECT_EQ(d.substr(d.rfind("SP")), "SP,0,0,12.69999981,6.3499999,\"TmpObj1.bmp\"");
        EXPECT_EQ(d.substr(0, 16), "+MS\r\n+TX\r\nDS,1\r\n");
    }
    // A selection charm has neither gradient nor outline.
    const std::string s = CharmPlainDefinition(3, 2, 10, 10, 1.0f, 1.0f, "x.bmp", false);
    EXPECT_EQ(s.find("DG,"), std::string::npos);
    EXPECT_EQ(s.find("DO,"), std::string::npos);
    ShapeList = {ShapeListEntry{}};
}

TEST_F(CharmTest, APlainCharmIsLimitedParsedAndDrawn) {
    // Both sizes asked for are 100, over the limits for 14-count fabric, so 46 and 93 are what is
    // stored in EmptyCharmSettings. The same two limits return in the empty charm dialog's size
    // boxes.
    ASSERT_TRUE(CharmButtonMake(100, 100, 14, 14, 4, true, 2));
    EXPECT_EQ(EmptyCharmSettings[0], 46);
    EXPECT_EQ(EmptyCharmSettings[1], 93);
    const int16_t slot = Charm();
    ASSERT_GT(slot, 0);
    EXPECT_EQ(ObjectTable[slot].Texts[1], "$USR$");
    EXPECT_EQ(ObjectTable[slot].FloatKind, 1);
    EXPECT_EQ(ObjectTable[slot].Name.substr(0, 17), "My empty charm 1 ");
    EXPECT_GT(ObjectTable[slot].SizeW, 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(FolderTemp + "/TmpObj" + std::to_string(TmpObjCounter) + ".bmp")));
    EXPECT_EQ(PatWidth, 40);   // the window's document is the live pattern again
    EXPECT_GT(DrawCharm("charm-plain-gradient.png"), 2);
    // A second charm replaces the first.
    ASSERT_TRUE(CharmButtonMake(10, 10, 14, 14, 1, false, 0));
    // Either the old slot was released or the new charm took it over; both are accepted, since the
    // slot number itself is no promise.
    EXPECT_EQ(ObjectTable[slot].InUse == 0 || Charm() == slot, true);
    EXPECT_EQ(EmptyCharmSettings[0], 46);   // no store-back
}

// ---------------------------------------------------------------------------
// The picture charm designer

TEST_F(CharmTest, TheDesignerBuildsRetouchesExportsAndConfirms) {
    const std::string png = Picture("rose.png", BandsTo(120, 80));
    // The hook answers true in place of the program's own, so the export runs through without a
    // further question. It is a global, which is why it is set back to null at the end of the
    // test.
    CharmFolderShowLink = [](const std::string&) { return true; };
    {
        // The callback has to be registered before the menu command, because the command returns
        // only after the dialog has closed. The lambda works inside the open dialog and ends it by
        // a click on a button. A fatal assertion in it leaves the lambda, not the test. The block
        // ends this registration before the next one is made.
        auto w = tmtest::WhenShown<UI_MyCharm>([&](UI_MyCharm& f) {
            // The first opening starts from the default picture.
            EXPECT_EQ(f.PreviewImage().size(), QSize(96, 96));
            EXPECT_EQ(f.CharmNumber, 0);
            EXPECT_EQ(f.Dpi->count(), 96);
            EXPECT_EQ(f.Ang->currentIndex(), 8);
            ASSERT_TRUE(f.PictureChosen(png));
            // The chosen file is not used in place: a copy named after the charm number goes to
            // the temporary folder and becomes the current picture file.
            EXPECT_EQ(CharmPictureFile, FolderTemp + "/TmpCha0.bmp");
            EXPECT_EQ(f.PreviewImage().size(), QSize(120, 80));
            EXPECT_EQ(f.Lbl[1]->text(), QStringLiteral("120 x 80 pixels"));
            // Resolution: item 48 (52 %) and the bar follow each other.
            f.DpiClick(48);
            // The list and the bar run in opposite directions, bar value = 95 - item: item 48 puts
            // the bar at 47, and bar value 95 selects item 0. Item 48 stands for 52 %, and 96 /
            // 0.52 = 184.6 is shown as 185 dpi.
            EXPECT_EQ(f.Dps->value(), 47);
            EXPECT_NE(f.Lbl[0]->text().indexOf(QStringLiteral("185 dpi")), -1) << f.Lbl[0]->text().toStdString();
            f.Dps->setValue(95);
            EXPECT_EQ(f.Dpi->currentIndex(), 0);
            // A quarter turn.
            f.OperationClick(3);
            EXPECT_EQ(f.PreviewImage().size(), QSize(80, 120));
            // The operation choice falls back to 0 once the turn has been made, while the turned
            // picture stays. The size went from 120 x 80 to 80 x 120.
            EXPECT_EQ(f.PictureOp, 0);
            // Tools: pick a colour, recolour another, cut the left part.
            const QImage before = f.PreviewImage();
            // Cells on the strip are 300 units wide and high, seven to a row, and the cell number
            // is the column plus seven times the row. So (350, 50) is cell 1, (50, 350) cell 7 and
            // (2099, 599) cell 13.
            f.ToolStripMouseDown(300 * 1 + 50, 50);   // cell 1
            EXPECT_EQ(f.ToolIndex, 1);
            // PreviewMouseDown takes picture pixels, as the comparison with pixel (40,60) shows.
            // PreviewMouseMove is called with twips, 15 to the pixel, in the loupe test, so
            // coordinates cannot be passed from one to the other unchanged.
            f.PreviewMouseDown(40, 60);
            const QRgb picked = before.pixel(40, 60) & 0xFFFFFF;
            EXPECT_EQ(ColorToQRgb(f.PickedColor) & 0xFFFFFF, picked);
            f.ToolStripMouseDown(300 * 3 + 50, 50);   // cell 3: replace a colour
            const QRgb other = before.pixel(40, 30) & 0xFFFFFF;
            // The two colours must differ, or the sum checked below would count the same pixels
            // twice. They do in this picture, because the bands change along the turned side.
            ASSERT_NE(other, picked);
            const auto count = [](const QImage& img, QRgb c) {
                int n = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == c;
                return n;
            };
            const int had = count(before, picked), others = count(before, other);
            f.PreviewMouseDown(40, 30);
            EXPECT_EQ(count(f.PreviewImage(), other), 0);
            // Replacing recolours the clicked colour wherever it occurs in the picture, not just
            // the clicked pixel: its count drops to zero and the picked colour gains exactly that
            // many.
            EXPECT_EQ(count(f.PreviewImage(), picked), had + others);
            f.ToolStripMouseDown(300 * 0 + 50, 300 + 50);   // cell 7: cut the left part
            const int width = f.PreviewImage().width();
            f.PreviewMouseDown(0, 10);   // on the left edge: nothing
            EXPECT_EQ(f.PreviewImage().width(), width);
            f.PreviewMouseDown(30, 10);
            EXPECT_LT(f.PreviewImage().width(), width);
            f.ToolStripMouseDown(2099, 599);   // cell 13: not a tool
            EXPECT_EQ(f.ToolIndex, 7);
            // Z-position 2 goes to the charm at once.
            f.ZoClick(2);
            // The layer is already changed on the charm object while the dialog is open, without
            // waiting for the confirming button.
            EXPECT_EQ(ObjectTable[Charm()].Layer, 2);
            // The export: the picture and the one-entry library.
            ASSERT_TRUE(f.Export());
            const QString lib = QString::fromStdString(FolderAdvancedUser + "/My charm 1.kxclb");
            QFile l(lib);
            ASSERT_TRUE(l.open(QIODevice::ReadOnly));
            EXPECT_EQ(l.readAll().toStdString(), f.LibraryText);
            EXPECT_TRUE(QFile::exists(QString::fromStdString(FolderAdvancedUser + "/My charm 1.bmp")));
            f.Btn[1]->click();
        });
        CharmMenuClick(1);
    }
    EXPECT_EQ(WindowTable[window_].Tool, kToolCharm);
    const int16_t slot = Charm();
    ASSERT_GT(slot, 0);
    EXPECT_EQ(ObjectTable[slot].Layer, 2);
    EXPECT_EQ(ObjectTable[slot].Name.substr(0, 11), "My charm 1 ");
    // Confirming uses up the number: the counter goes from 0 to 1, and the next opening works on
    // TmpCha1.bmp as charm 1. Cancelling that one must delete its file, restore the former picture
    // path and leave the counter at 1.
    EXPECT_EQ(CharmPictureCounter, 1);
    EXPECT_GT(DrawCharm("charm-picture.png"), 10);
    // A cancelled second opening puts everything back and leaves placing.
    const std::string kept = CharmPictureFile;
    {
        auto w = tmtest::WhenShown<UI_MyCharm>([&](UI_MyCharm& f) {
            EXPECT_EQ(f.CharmNumber, 1);
            EXPECT_EQ(CharmPictureFile, FolderTemp + "/TmpCha1.bmp");
            f.Btn[0]->click();
        });
        CharmMenuClick(1);
    }
    EXPECT_EQ(CharmPictureFile, kept);
    EXPECT_EQ(CharmPictureCounter, 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderTemp + "/TmpCha1.bmp")));
    EXPECT_EQ(WindowTable[window_].Tool, 0);
    CharmFolderShowLink = nullptr;
}

TEST_F(CharmTest, AnUnreadablePictureChangesNothing) {
    const std::string bad = dir_.file("bad.png");
    {
        QFile f(QString::fromStdString(bad));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes start with the real PNG signature, so the file passes for a PNG by its head
        // and fails only when its content is read.
        f.write("\x89PNG\r\n\x1a\n garbage that is no picture");
    }
    auto w = tmtest::WhenShown<UI_MyCharm>([&](UI_MyCharm& f) {
        const std::string file = CharmPictureFile;
        const int16_t slot = Charm();
        const std::string name = f.ObjectName;
        std::string told;
        // The notice is modal and opens inside PictureChosen, so its handler has to be waiting
        // before that call. It reads the text while the notice is open and then closes it, which
        // lets PictureChosen return false.
        auto notice = tmtest::WhenShown<UI_TellMe>([&](UI_TellMe& m) {
            told = DialogTexts[0];
            m.close();
        });
        EXPECT_FALSE(f.PictureChosen(bad));
        // The literal is split after the opening quotation mark because a hex escape takes in each
        // hex digit that follows. Unsplit, the "ba" of "bad.png" would become part of the escape.
        // The marks are single Latin-1 bytes.
        EXPECT_EQ(told, "The picture \xAB" "bad.png\xBB cannot be read.");
        // One too large is told with its size and the limit.
        const std::string bomb = dir_.file("bomb.gif");
        // The script makes a GIF of 65535 x 65535 pixels, about 4.3 thousand million and far above
        // the limit of 100 million named in the notice. This refusal has its own text, apart from
        // that of the unreadable file.
        ASSERT_TRUE(tmtest::RunPython("picture_bombs.py", {"bomb", "gif", bomb}));
        auto again = tmtest::WhenShown<UI_TellMe>([&](UI_TellMe& m) {
            told = DialogTexts[0];
            m.close();
        });
        EXPECT_FALSE(f.PictureChosen(bomb));
        EXPECT_EQ(told, "The picture \xAB" "bomb.gif\xBB is too large: 65535 x 65535 pixels, where at most 100 "
                        "million pixels can be opened. It was not loaded.");
        // After both refusals the picture file, the charm slot and the object name must be those
        // from before, so the designer goes on with its former picture.
        EXPECT_EQ(CharmPictureFile, file);
        EXPECT_EQ(Charm(), slot);
        EXPECT_EQ(f.ObjectName, name);
        f.Btn[0]->click();
    });
    DialogKind = 0;
    UI_MyCharm form;
    form.Run();
}

TEST_F(CharmTest, ALargePictureGoesThroughTheSizeDialog) {
    QImage big(2400, 1600, QImage::Format_RGB32);
    big.fill(qRgb(10, 200, 30));
    const std::string path = Picture("big.png", big);
    // The dialog alone: its scale, ratios and an area drag.
    {
        UI_MyCharmSz sz(big, 1200 * 15.0f, 1200 * 15.0f);
        // The 2400 x 1600 picture is shown at 300 x 200, so one preview pixel stands for 8 source
        // pixels. The whole picture needs the ratio 1200 / 2400 = 0.5. The unscaled region of 1200
        // source pixels is 150 preview pixels wide and starts centred, at (300 - 150) / 2 = 75.
        EXPECT_EQ(PixelsX(sz.PreviewW), 300);
        EXPECT_EQ(PixelsY(sz.PreviewH), 200);
        EXPECT_FLOAT_EQ(sz.SelRatio[0], 0.5f);
        EXPECT_EQ(sz.DpiTip(), QStringLiteral(" DPI 50% "));
        EXPECT_FLOAT_EQ(sz.SelWidth[2], 150 * 15.0f);
        EXPECT_FLOAT_EQ(sz.SelLeft[2], 75 * 15.0f);
        // The marker: a 16 x 8 triangle at top 60 pointing down at the
        // ratio's place on the bar, taking no mouse input.
        EXPECT_EQ(sz.DpiMrk->pos(), QPoint(PixelsX(0.5 * 4500 + 90), PixelsY(60)));
        EXPECT_EQ(sz.DpiMrk->size(), QSize(16, 8));
        EXPECT_TRUE(sz.DpiMrk->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QRegion tri = sz.DpiMrk->mask();
        EXPECT_TRUE(tri.contains(QPoint(8, 1)));
        EXPECT_TRUE(tri.contains(QPoint(8, 6)));
        EXPECT_FALSE(tri.contains(QPoint(1, 6)));
        EXPECT_FALSE(tri.contains(QPoint(14, 6)));
        EXPECT_NE(sz.DpiMrk->Picture().pixel(8, 2) & 0xFFFFFF, sz.DpiMrk->Picture().pixel(1, 6) & 0xFFFFFF);
        // The three option icons: round, beside their options, each its own picture.
        for (size_t k = 0; k < 3; ++k) {
            const PictureBox* icon = sz.Ico[k];
            EXPECT_EQ(icon->size(), QSize(16, 16));
            EXPECT_LE(icon->geometry().right(), sz.Opt[k]->x());
            EXPECT_LE(std::abs(icon->geometry().center().y() - sz.Opt[k]->geometry().center().y()), 2);
            EXPECT_TRUE(icon->mask().contains(QPoint(7, 7)));
            EXPECT_FALSE(icon->mask().contains(QPoint(0, 0)));
            EXPECT_FALSE(icon->mask().contains(QPoint(15, 15)));
            EXPECT_TRUE(icon->testAttribute(Qt::WA_TransparentForMouseEvents));
            if (k > 0) EXPECT_NE(icon->Picture(), sz.Ico[k - 1]->Picture()) << k;
        }
        sz.Opt[1]->click();
        sz.PrvMouseDown(2, 100, 100);   // the right button does nothing
        EXPECT_EQ(sz.SelLeft[0], -1.0f);
        sz.PrvMouseDown(1, 10 * 15.0f, 10 * 15.0f);
        sz.PrvMouseMove(1, 110 * 15.0f, 70 * 15.0f);
        // Dragging from 10 to 110 and from 10 to 70 marks 100 x 60 preview pixels, 800 x 480 in
        // the source, which fits and keeps ratio 1. The next move marks 200 pixels across, 1600 in
        // the source, and 1200 / 1600 gives 0.75. Moving back makes the first area the one that is
        // handed over.
        EXPECT_FLOAT_EQ(sz.SelRatio[1], 1.0f);
        sz.PrvMouseMove(1, 210 * 15.0f, 170 * 15.0f);   // 200 preview pixels: 1600 source pixels
        EXPECT_FLOAT_EQ(sz.SelRatio[1], 0.75f);
        EXPECT_EQ(sz.DpiTip(), QStringLiteral(" DPI 75% "));
        sz.PrvMouseMove(1, 110 * 15.0f, 70 * 15.0f);
        sz.PrvMouseUp();
        sz.CloseWith(1);
        // Kind 2 is the number PictureCharmReduce takes for an area that is scaled when too large.
        // The size is handed back in twips, 800 and 480 pixels times 15. The corner is handed back
        // in source pixels, preview position 10 times 8.
        EXPECT_EQ(DialogKind, 2);
        EXPECT_EQ(DialogValues[0], 800 * 15);
        EXPECT_EQ(DialogValues[1], 480 * 15);
        EXPECT_EQ(DialogInts[2], 80);
        EXPECT_EQ(DialogInts[3], 80);
    }
    // Through the designer: the whole picture becomes 1200 x 800.
    auto w = tmtest::WhenShown<UI_MyCharm>([&](UI_MyCharm& f) {
        // PictureChosen opens the size dialog by itself for a picture this large, so the inner
        // handler is registered before the call. It accepts the opening choice, the whole picture.
        auto inner = tmtest::WhenShown<UI_MyCharmSz>([](UI_MyCharmSz& s) { s.Btn1->click(); });
        ASSERT_TRUE(f.PictureChosen(path));
        EXPECT_EQ(f.PreviewImage().size(), QSize(1200, 800));
        EXPECT_TRUE(f.Sldh->isEnabled());
        // The scroll range is what the 1200 pixel preview has beyond a 480 pixel viewport, in
        // twips: 720 x 15 = 10800.
        EXPECT_EQ(f.Sldh->maximum(), (1200 - 480) * 15);
        f.Btn[1]->click();
    });
    DialogKind = 0;
    UI_MyCharm form;
    form.Run();
    EXPECT_NE(DialogKind, 0);
}

// ---------------------------------------------------------------------------
// Style processing and the style dialog

TEST(CharmStyles, PresetsAndValueTexts) {
    // A style is a row of ten numbers. Column 0 is the brightness, column 2 the gamma in
    // hundredths, column 3 the red and column 6 the saturation; columns 7 to 9 are the spot's
    // position, strength and size. Numbers without a preset of their own, such as 1 and 17, give
    // the neutral row.
    EXPECT_EQ(CharmStylePreset(2), (CharmStyleRow{18, 6, 67, -1, 2, -3, 0, 5, 0, 5}));
    EXPECT_EQ(CharmStylePreset(6)[6], -60);
    EXPECT_EQ(CharmStylePreset(1), CharmStyleNeutralRow());
    EXPECT_EQ(CharmStylePreset(17), CharmStyleNeutralRow());
    for (int16_t s = 0; s <= 14; ++s)
        if (s != 6) EXPECT_EQ(CharmStylePreset(s)[6], 0) << s;
    // With spot strength 0 the position and size of the spot do not count, so this row is still
    // neutral. Strength 1 or a gamma of 99 is enough to make a row count as a change.
    EXPECT_TRUE(CharmStyleNeutral({0, 0, 100, 0, 0, 0, 0, 1, 0, 9}));
    EXPECT_FALSE(CharmStyleNeutral({0, 0, 100, 0, 0, 0, 0, 5, 1, 5}));
    EXPECT_FALSE(CharmStyleNeutral({0, 0, 99, 0, 0, 0, 0, 5, 0, 5}));
    // The kind picks the writing: 1 is a signed percentage, 2 a number of hundredths without
    // trailing zeros (250 gives "2.5"), and 3 counts steps of five percent, so 2 gives "+10%".
    // Kind 0 gives an empty text.
    const struct { int16_t v, kind; const char* text; } cases[] = {
        {5, 1, "+5%"}, {-12, 1, "-12%"}, {0, 1, "0"},  {70, 1, "+70%"},  {100, 2, "1"},  {67, 2, "0.67"},
        {250, 2, "2.5"}, {1, 2, "0.01"}, {699, 2, "6.99"}, {2, 3, "+10%"}, {-10, 3, "-50%"}, {-1, 3, "-5%"},
        {0, 3, "0"},   {4, 0, ""}};
    for (const auto& c : cases) EXPECT_EQ(StyleValueText(c.v, c.kind), c.text) << c.v << " " << c.kind;
    const QImage light = CharmLightImage();
    EXPECT_GE(qRed(light.pixel(49, 49)), 250);
    EXPECT_EQ(qRed(light.pixel(0, 0)), 0);
    EXPECT_LT(qRed(light.pixel(49, 0)), 10);
}

// Checks the style arithmetic without a dialog. The processed picture is saved and handed to a
// Python script that is given the same source picture and style row, so the expected colours are
// not taken from the code under test.
class CharmStyleProcessing : public ::testing::Test {
protected:
    tmtest::TempDir dir_;
    // The final picture of a style, checked at chosen pixels by the
    // independent checker.
    void Check(const CharmStyleRow& v, int tolerance) {
        // The arguments go by position: the two files, the tolerance, the ten style values, then
        // the sample points. BMP keeps the pixels exactly, so a difference comes from the
        // processing and not from saving. Of the points only 0,0 lies on the key background; the
        // other nine are inside the disc.
        const QImage src = BandsTo(90, 60);
        const QImage out = CharmStyleProcess(src, v, false, 0, 0);
        ASSERT_EQ(out.size(), src.size());
        const std::string a = dir_.file("src.bmp"), b = dir_.file("out.bmp");
        ASSERT_TRUE(src.save(QString::fromStdString(a), "BMP"));
        ASSERT_TRUE(out.save(QString::fromStdString(b), "BMP"));
        std::vector<std::string> args{a, b, std::to_string(tolerance)};
        for (int16_t x : v) args.push_back(std::to_string(x));
        for (const char* p : {"0,0", "45,30", "20,30", "70,30", "45,8", "45,52", "30,20", "60,42", "12,30", "80,30"})
            args.push_back(p);
        std::string out_text;
        EXPECT_TRUE(tmtest::RunPython("charm_style_check.py", args, &out_text)) << out_text;
        EXPECT_EQ(out_text.find("MISMATCH"), std::string::npos) << out_text;
        // Looking for "ok" as well as for the absence of MISMATCH makes a script that prints
        // nothing fail the test.
        EXPECT_NE(out_text.find("ok"), std::string::npos) << out_text;
    }
};

TEST_F(CharmStyleProcessing, NeutralKeepsThePictureAndItsKey) {
    const QImage src = BandsTo(90, 60);
    const QImage out = CharmStyleProcess(src, CharmStyleNeutralRow(), false, 0, 0);
    EXPECT_EQ(out, src.convertToFormat(QImage::Format_RGB32));
}

TEST_F(CharmStyleProcessing, ToneAndChannelsAgreeWithTheChecker) {
    Check(CharmStylePreset(2), 0);                    // Gold: tone and three curves
    Check({-70, 70, 273, 3, 0, -5, 0, 5, 0, 5}, 0);  // Old photo
    Check({0, 0, 100, -12, 0, 25, 0, 5, 0, 5}, 0);   // curves alone, red cleared
    Check({20, 0, 100, 0, 0, 0, 0, 5, 0, 5}, 0);     // brightness alone
}

TEST_F(CharmStyleProcessing, SaturationAndSpotAgreeWithTheChecker) {
    // Saturation and spot are allowed a difference of 1 per channel, while tone and the channel
    // curves above have to agree exactly.
    Check(CharmStylePreset(6), 1);                      // Darkness: saturation 0.4
    Check({0, 0, 100, 0, 0, 0, 0, 1, 10, 1}, 1);       // the strongest spot, top left, small
    Check({0, 0, 100, 0, 0, 0, 0, 9, -1, 5}, 1);       // a shadow spot, bottom right
    Check({0, 0, 100, 0, 0, 0, 80, 3, 4, 3}, 1);       // saturation up, spot top right
}

TEST_F(CharmStyleProcessing, RedAtMinusTenOrLessClearsRedAndThePreviewIsSmall) {
    for (int16_t red : {-10, -17, -25}) {
        // The red channel is cleared from -10 downwards, not just lowered: the centre has red 140
        // in the source and must come out as 0 for the three values. The background keeps its red
        // of 255, since the key colour is left out of the processing.
        const QImage out = CharmStyleProcess(BandsTo(90, 60), {0, 0, 100, red, 0, 0, 0, 5, 0, 5}, false, 0, 0);
        EXPECT_EQ(qRed(out.pixel(45, 30)), 0) << red;
        EXPECT_EQ(out.pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);
    }
    QRectF spot;
    // The preview form of the call scales to the given height, 60 x 900 to 20 x 300, and paints
    // the key area in the given colour. Spot position 5 is the middle one, so its centre is
    // expected at half of 20.
    const QImage tall = CharmStyleProcess(BandsTo(60, 900), {0, 0, 100, 0, 0, 0, 0, 5, 2, 5}, true, 300, 0xFFC0C0C0, &spot);
    EXPECT_EQ(tall.height(), 300);
    EXPECT_EQ(tall.width(), 20);
    EXPECT_EQ(tall.pixel(0, 0), 0xFFC0C0C0);   // the background shows the dialog's colour
    EXPECT_NEAR(spot.center().x(), 10.0, 0.6);
}

TEST_F(CharmTest, TheStyleDialogSwitchesStoresAndAccepts) {
    const std::string png = Picture("charm.png", BandsTo(90, 60));
    // This text is the way in and the way out: it names the picture to style, and after an
    // accepted change it names the new file. That is why it is set again before the second
    // opening.
    DialogTexts[0] = png;
    int16_t counter = CharmPictureCounter;
    {
        auto w = tmtest::WhenShown<UI_MyCharmSt>([&](UI_MyCharmSt& f) {
            EXPECT_TRUE(f.Flt[0]->isChecked());
            EXPECT_FALSE(f.Flt[1]->isEnabled());
            EXPECT_FALSE(f.Flt[16]->isEnabled());
            // The options are as wide as their captions plus the mark, the
            // form as wide as the widest column needs.
            int32_t widest = 0;
            for (size_t i = 0; i < f.Flt.size(); ++i) {
                const int32_t text = TextWidthTw(f.Flt[i]->font(), f.Flt[i]->text());
                widest = std::max(widest, text);
                // A tolerance of 15 twips is one pixel at 15 twips per pixel, to absorb rounding
                // between the two units.
                EXPECT_NEAR(WidthTw(f.Flt[i]), text + 360, 15) << i;
            }
            const int32_t need = std::max(LeftTw(f.Flt[0]) + widest,
                                          LeftTw(f.Flt[18]) + TextWidthTw(f.Flt[18]->font(), f.Flt[18]->text()));
            EXPECT_NEAR(ClientWidth(&f, true), need + 510, 15);
            for (QWidget* c : f.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (c->isVisibleTo(&f)) EXPECT_LE(c->geometry().right(), f.width()) << c->objectName().toStdString();
            EXPECT_EQ(f.Lbl[2]->text(), QStringLiteral("Gamma: 1"));
            f.Flt[2]->click();   // Gold
            EXPECT_EQ(f.Sld[2]->value(), 67);
            // Moving a slider while a preset is chosen switches to style 1, which takes over the
            // preset's row with the one value changed. Gamma 67 is thus kept next to the new
            // brightness 30, and choosing Gold again still gives 18.
            f.Sld[0]->setValue(30);
            EXPECT_EQ(f.CurStyle, 1);
            EXPECT_TRUE(f.Flt[1]->isChecked());
            EXPECT_EQ(f.StyleTable[1][2], 67);
            EXPECT_EQ(f.Lbl[0]->text(), QStringLiteral("Brightness: +30%"));
            f.Flt[2]->click();
            EXPECT_EQ(f.Sld[0]->value(), 18);   // Gold itself unchanged
            f.Flt[1]->click();
            EXPECT_TRUE(f.Btn[3]->isEnabled());
            f.Btn[3]->click();   // store as user style 2
            EXPECT_EQ(f.CurStyle, 16);
            EXPECT_TRUE(f.Flt[16]->isEnabled());
            EXPECT_FALSE(f.Btn[3]->isEnabled());
            EXPECT_TRUE(f.Btn[0]->isEnabled());
            EXPECT_EQ(CharmStyleSlots, 2);
            f.Sld[8]->setValue(3);
            // A stored user style is edited in place: the slider changes row 16 and the choice
            // does not jump to style 1, as it does from a preset. Strength 3 is three steps of
            // five percent.
            EXPECT_EQ(f.StyleTable[16][8], 3);
            EXPECT_EQ(f.Lbl[8]->text(), QStringLiteral("Spot: +15%"));
            EXPECT_TRUE(f.Sld[7]->isEnabled());
            Shot(f, "charm-style-dialog.png");
            f.Btn[1]->click();
        });
        CharmStyleDialogShow();
    }
    EXPECT_EQ(DialogKind, 1);
    // An accepted change writes the styled picture under the counter's old value and then raises
    // the counter. The second user style is kept in row 1 of CharmStyleValues, with the brightness
    // taken over and the spot set after storing.
    EXPECT_EQ(DialogTexts[0], FolderTemp + "/TmpCha" + std::to_string(counter) + ".bmp");
    EXPECT_EQ(CharmPictureCounter, counter + 1);
    EXPECT_EQ(CharmStyleValues[1][0], 30);
    EXPECT_EQ(CharmStyleValues[1][8], 3);
    const QImage styled = PictureLoadAny(DialogTexts[0]);
    EXPECT_EQ(styled.size(), QSize(90, 60));
    EXPECT_EQ(styled.pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);
    // Neutral accept: nothing written; the stored style comes back and its
    // reset clears it.
    DialogTexts[0] = png;
    counter = CharmPictureCounter;
    {
        auto w = tmtest::WhenShown<UI_MyCharmSt>([&](UI_MyCharmSt& f) {
            EXPECT_TRUE(f.Flt[16]->isEnabled());
            f.Flt[16]->click();
            EXPECT_EQ(f.Sld[0]->value(), 30);
            // The reset empties the stored slot, disables its option and goes back to style 0. The
            // dialog then ends neutral, so the kind is 0, the path stays the caller's and no
            // number is used up.
            f.Btn[0]->click();
            EXPECT_EQ(CharmStyleSlots, 0);
            EXPECT_FALSE(f.Flt[16]->isEnabled());
            EXPECT_EQ(f.CurStyle, 0);
            f.Sld[7]->setValue(2);   // the spot's position alone changes nothing
            f.Btn[1]->click();
        });
        CharmStyleDialogShow();
    }
    EXPECT_EQ(DialogKind, 0);
    EXPECT_EQ(DialogTexts[0], png);
    EXPECT_EQ(CharmPictureCounter, counter);
}

// ---------------------------------------------------------------------------
// Colour and gradient

TEST(GradientCorners, ButtonsAndSamples) {
    const std::array<int32_t, 4> start{1, 2, 3, 4};
    // Read the four values as two rows of two. Button 1 swaps left and right, 2 top and bottom,
    // and 3 and 4 are the quarter turns. Buttons 5 to 16 work on one side: three in a row copy one
    // way, swap, and copy the other way. Button 5 makes {1,1,3,4}, 6 makes {2,1,3,4}, 7 makes
    // {2,2,3,4}. Button 0 changes nothing.
    const struct { int16_t button; std::array<int32_t, 4> out; } cases[] = {
        {1, {2, 1, 4, 3}}, {2, {3, 4, 1, 2}}, {3, {2, 4, 1, 3}}, {4, {3, 1, 4, 2}},  {5, {1, 1, 3, 4}},
        {6, {2, 1, 3, 4}}, {7, {2, 2, 3, 4}}, {8, {1, 2, 1, 4}}, {9, {3, 2, 1, 4}},  {10, {3, 2, 3, 4}},
        {11, {1, 2, 3, 2}}, {12, {1, 4, 3, 2}}, {13, {1, 4, 3, 4}}, {14, {1, 2, 3, 3}}, {15, {1, 2, 4, 3}},
        {16, {1, 2, 4, 4}}, {0, {1, 2, 3, 4}}};
    for (const auto& c : cases) {
        std::array<int32_t, 4> v = start;
        GradientCornersButton(v, c.button);
        EXPECT_EQ(v, c.out) << c.button;
    }
    for (int16_t b : {3, 4}) {
        std::array<int32_t, 4> v = start;
        // Four quarter turns must give the starting order again, which a table entry with a lost
        // or doubled corner would not do.
        for (int i = 0; i < 4; ++i) GradientCornersButton(v, b);
        EXPECT_EQ(v, start) << b;
    }
    EXPECT_EQ(GradientSample(13), (std::array<int32_t, 4>{0x80FFFF, 0xFFFFFF, 0xFFFFFF, 0}));
    EXPECT_EQ(GradientSample(0)[3], 0x00FFFF);
}

TEST_F(CharmTest, TheGradientDialogEditsAndHandsBack) {
    // The first four values are the corner colours, with red in the lowest byte, so 0x0000FF is
    // pure red and fills the red box with 255. The fifth is the level, 3 here, and is handed back
    // in the same place.
    DialogValues = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 3, 0};
    {
        auto w = tmtest::WhenShown<UI_MyCharmGr>([&](UI_MyCharmGr& f) {
            // The corner swatches, the samples and the level strip show the
            // program's pointer 2001.
            for (QWidget* c : {static_cast<QWidget*>(f.Prv[0]), static_cast<QWidget*>(f.Prv[3]),
                               static_cast<QWidget*>(f.Smp), static_cast<QWidget*>(f.Lvp)})
                EXPECT_TRUE(tmtest::ShowsCursorFile(c, 2001)) << c->objectName().toStdString();
            EXPECT_EQ(f.ApplyPending, 1);
            EXPECT_EQ(f.cTxt[5]->text(), QStringLiteral("255"));
            EXPECT_EQ(f.Lvl->value(), 3);
            // Typed values are held between 0 and 255: 300 becomes 255, and a text that is no
            // number counts as 0. The change handler is called directly after the text was set.
            f.cTxt[5]->setText(QStringLiteral("300"));
            f.TxtChange(5);
            EXPECT_EQ(f.cTxt[5]->text(), QStringLiteral("255"));
            f.cTxt[6]->setText(QStringLiteral("x"));
            f.TxtChange(6);
            EXPECT_EQ(f.G, 0);
            // Samples lie 330 twips or 22 pixels apart and are numbered down the columns, twelve
            // to a column. Column 1, row 1 is 12 + 1 = 13; the presses further down hit 15 and 3
            // the same way.
            f.SmpMouseDown(330 + 10, 330 + 10);   // sample 13
            EXPECT_EQ(f.CornerColors, (std::array<int32_t, 4>{0x80FFFF, 0xFFFFFF, 0xFFFFFF, 0}));
            EXPECT_EQ(f.CurCorner, 0);
            f.BtnClick(1);
            EXPECT_EQ(f.CornerColors[0], 0xFFFFFF);
            EXPECT_EQ(f.CornerColors[1], 0x80FFFF);
            // The luma slider keeps the hue.
            f.FltClick(2);
            // With corner 2 selected the three sliders write its colour, red in the low byte. The
            // luma slider then moves the brightness alone: Cb and Cr may differ by 1 from
            // rounding, while red, green and blue go up together.
            f.cSld[0]->setValue(120);
            f.cSld[1]->setValue(100);
            f.cSld[2]->setValue(80);
            EXPECT_EQ(f.CornerColors[2], 120 | (100 << 8) | (80 << 16));
            const int16_t cb = f.Cb, cr = f.Cr, y = f.Y;
            f.cSld[3]->setValue(y + 20);
            EXPECT_NEAR(f.Cb, cb, 1);
            EXPECT_NEAR(f.Cr, cr, 1);
            EXPECT_GT(f.R, 120);
            EXPECT_GT(f.G, 100);
            EXPECT_GT(f.B, 80);
            // The user's presses on the samples and on the level strip.
            QTest::mousePress(f.Smp, Qt::LeftButton, Qt::NoModifier, QPoint(1 + 22 + 10, 1 + 22 * 3 + 10));
            EXPECT_EQ(f.CornerColors, GradientSample(15));
            QTest::mousePress(f.Smp, Qt::LeftButton, Qt::NoModifier, QPoint(11, 1 + 22 * 3 + 10));
            EXPECT_EQ(f.CornerColors, GradientSample(3));
            QTest::mousePress(f.Lvp, Qt::LeftButton, Qt::NoModifier, QPoint(5, f.Lvp->height() - 2));
            EXPECT_EQ(f.Lvl->value(), 7);
            // No other control lies over the strip, the samples or the swatches.
            for (QWidget* w : {static_cast<QWidget*>(f.Lvp), static_cast<QWidget*>(f.Smp), static_cast<QWidget*>(f.HSL)})
                for (QWidget* other : f.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                    if (other != w && other->isVisibleTo(&f) && !other->testAttribute(Qt::WA_TransparentForMouseEvents))
                        EXPECT_FALSE(other->geometry().intersects(w->geometry()))
                            << other->objectName().toStdString() << " over " << w->objectName().toStdString();
            // The hue picker is 930 twips high: its lowest row (lightness
            // 0.15) can be pressed and gives a dark colour of that hue.
            EXPECT_EQ(f.HSL->height(), PixelsY(930));
            // Row 61 is the last of the 62 pixel rows. At lightness 0.15 and full saturation the
            // strongest channel is 2 x 0.15 x 255, about 76, which fits under the limit of 110.
            QTest::mousePress(f.HSL, Qt::LeftButton, Qt::NoModifier, QPoint(1, PixelsY(930) - 1));
            EXPECT_GT(f.R, 0);
            EXPECT_LT(f.R, 110);
            EXPECT_LT(f.G + f.B, 20);
            QTest::mousePress(f.Lvp, Qt::LeftButton, Qt::NoModifier, QPoint(5, 1));
            EXPECT_EQ(f.Lvl->value(), 0);
            // The presses above changed the corners and the level, so the earlier steps are
            // repeated. The values checked after closing rest on them: sample 13 mirrored puts
            // white in corner 0, and the last press on the strip sets level 7.
            f.SmpMouseDown(330 + 10, 330 + 10);   // sample 13 again
            f.BtnClick(1);
            f.FltClick(2);
            f.cSld[0]->setValue(120);
            f.cSld[1]->setValue(100);
            f.cSld[2]->setValue(80);
            f.cSld[3]->setValue(y + 20);
            f.LvpMouseDown(1);
            EXPECT_EQ(f.Lvl->value(), 0);
            f.LvpMouseDown(f.Lvp->Height() - 1);
            EXPECT_EQ(f.Lvl->value(), 7);
            EXPECT_FALSE(f.Btn[18]->isEnabled());
            f.BtnClick(17);
            EXPECT_TRUE(f.Btn[18]->isEnabled());
            Shot(f, "charm-gradient-dialog.png");
            // Button 0 accepts in this dialog, while in the picture charm designer button 0
            // cancels. The button numbers have to be looked up for each form.
            f.Btn[0]->click();
        });
        CharmGradientDialogShow();
    }
    EXPECT_EQ(DialogKind, 1);
    EXPECT_EQ(DialogValues[0], 0xFFFFFF);
    EXPECT_EQ(DialogValues[4], 7);
    EXPECT_EQ(GradientMemory[0], -1);
    EXPECT_EQ(GradientMemory[5], 7);
}

// ---------------------------------------------------------------------------
// The empty charm dialog

TEST_F(CharmTest, TheEmptyCharmDialogLimitsAndHandsBack) {
    PatFabricX = PatFabricY = 14;
    {
        auto w = tmtest::WhenShown<UI_MyCharmE>([&](UI_MyCharmE& f) {
            EXPECT_EQ(f.TxtSiz[0]->text(), QStringLiteral("10"));
            EXPECT_TRUE(f.Shp[0]->isChecked());
            EXPECT_FALSE(f.Btn[2]->isEnabled());
            EXPECT_EQ(EmptyCharmSettings[5], 1);
            // The width box stops at 46 and the height box at 93, so 60 is cut in the first and
            // kept in the second. Empty text and letters become 1, the smallest size. The order
            // counts: the last entries leave 12 and 93, which are the sizes expected after the
            // dialog closes.
            const struct { int box; const char* typed; const char* shown; } cases[] = {
                {0, "60", "46"}, {1, "60", "60"}, {1, "100", "93"}, {0, "", "1"}, {0, "abc", "1"}, {0, "99999999", "46"},
                {0, "12", "12"}};
            for (const auto& c : cases) {
                f.TxtSiz[static_cast<size_t>(c.box)]->setText(QString::fromLatin1(c.typed));
                EXPECT_EQ(f.TxtSiz[static_cast<size_t>(c.box)]->text(), QString::fromLatin1(c.shown)) << c.typed;
            }
            // The horizontal position picks the icon. A press at height 300 is outside the row and
            // leaves the former choice 0, although its x would lie among the icons.
            f.IconMouseDown(2250, 100);
            EXPECT_EQ(EmptyCharmSettings[3], 7);
            f.IconMouseDown(0, 100);
            EXPECT_EQ(EmptyCharmSettings[3], 0);
            f.IconMouseDown(1000, 300);
            EXPECT_EQ(EmptyCharmSettings[3], 0);
            f.ClrClick(5);
            f.Shp[4]->click();
            f.Opt->click();
            EXPECT_FALSE(f.TxtSiz[0]->isEnabled());
            Shot(f, "charm-empty-dialog.png");
            f.Btn[0]->click();
        });
        UI_MyCharmE form;
        form.Run();
    }
    EXPECT_EQ(DialogKind, 0);
    EXPECT_EQ(DialogValues[0], 1);
    EXPECT_EQ(DialogValues[1], 12);
    EXPECT_EQ(DialogValues[2], 93);
    EXPECT_EQ(DialogValues[3], 5);
    EXPECT_EQ(DialogValues[4], 4);
    // A mask: minus its number; through the charm menu a plain charm.
    EmptyCharmSettings[2] = 0;
    EmptyCharmSettings[4] = 5;
    EmptyCharmSettings[5] = 3;
    {
        auto w = tmtest::WhenShown<UI_MyCharmE>([&](UI_MyCharmE& f) {
            EXPECT_TRUE(f.Btn[2]->isEnabled());
            EXPECT_EQ(f.TxtSiz[0]->text(), QStringLiteral("12"));
            f.Btn[1]->click();
        });
        CharmMenuClick(3);
    }
    EXPECT_EQ(DialogValues[4], -3);
    EXPECT_EQ(WindowTable[window_].Tool, kToolCharm);
    ASSERT_GT(Charm(), 0);
    EXPECT_EQ(ObjectTable[Charm()].Name.substr(0, 15), "My empty charm ");
    EXPECT_GT(DrawCharm("charm-empty.png"), 2);
}

// ---------------------------------------------------------------------------
// Freehand drawing, work file and charm

TEST(FreehandTexts, ScaleSpacingAndColours) {
    CharmTextsEnglish();
    // The percentage enlarges the charm, so the resolution falls by it: 600 / 1.75 = 342.9 is
    // shown as 343. Spacing is given against the 27 pixel stamp, 2 / 27 being 7 %, and a spacing
    // of 1 is shown as 0 %.
    EXPECT_EQ(FreehandScaleText(3), "100%  (600 dpi)");
    EXPECT_EQ(FreehandScaleText(8), "175%  (343 dpi)");
    EXPECT_EQ(FreehandSpacingText(1), "0%  (1 pixel)");
    EXPECT_EQ(FreehandSpacingText(2), "7%  (2 pixels)");
    EXPECT_EQ(FreehandSpacingText(27), "100%  (27 pixels)");
    EXPECT_EQ(FreehandColourRecord(5), "DG,2,FFFFFF,FF8020,FF8020,804000");
    EXPECT_EQ(FreehandColourRecord(8), "");
    EXPECT_EQ(FreehandScaleDpi(0), 1200.0f);
    EXPECT_EQ(FreehandScaleDpi(9), 300.0f);
}

TEST(FreehandWorkFile, BytesRoundTripAndDamage) {
    FreehandCanvas c;
    c.Drawing.Spacing = 3;
    // The mouse methods take twips. The press and the two moves give one point each. The right
    // press opens a stroke without points, which still counts as a stroke and must survive the
    // round trip.
    c.MouseDown(1, 1007, 1500);
    c.MouseMove(1, 1500, 1500);
    c.MouseMove(1, 1800, 2000);
    c.MouseUp();
    c.MouseDown(2, 3000, 3000);   // a right press: an empty stroke
    c.MouseUp();
    ASSERT_EQ(c.Drawing.StrokeCount, 2);
    ASSERT_EQ(c.Drawing.PointCount(), 3);
    const std::string bytes = FreehandWorkBytes(c.Drawing, 15, 15);
    EXPECT_EQ(bytes.size(), 18u + 4 * 2 + 4 * 3);
    EXPECT_EQ(bytes.substr(0, 14), tmtest::Bytes({2, 0, 2, 0, 0, 0, 3, 0, 3, 0, 1, 0, 2, 0}));
    FreehandDrawing d;
    ASSERT_TRUE(FreehandWorkRead(bytes, d, 15, 15));
    EXPECT_EQ(d.Points[1][0], 1005.0f);   // 1007 twips: pixel 67
    // Points and StrokeLen are not laid out alike: the first point stands at index 1, behind a
    // placeholder, while the strokes start at 0 and are followed by one spare zero. Two strokes
    // therefore give three entries.
    EXPECT_EQ(d.StrokeLen, (std::vector<int32_t>{3, 0, 0}));
    EXPECT_EQ(d.Spacing, 3);
    // Pixels are truncated, not rounded: 1019 twips is pixel 67, 29 is 1.
    FreehandDrawing one;
    one.StrokeCount = 1;
    one.StrokeLen = {1, 0};
    one.Points.push_back({1019.0f, 29.0f});
    // Offset 22 is the first point, behind 18 bytes of head and 4 bytes for the one stroke. Each
    // coordinate takes two bytes, the low one first.
    EXPECT_EQ(FreehandWorkBytes(one, 15, 15).substr(22), tmtest::Bytes({67, 0, 1, 0}));
    // The independent decoder reads the same file.
    tmtest::TempDir dir;
    const std::string path = dir.file("TmpFH.dat");
    ASSERT_TRUE(WorkFileSave(path, c.Drawing, 15, 15));
    std::string decoded;
    ASSERT_TRUE(tmtest::RunPython("freehand_work_decode.py", {path}, &decoded)) << decoded;
    EXPECT_NE(decoded.find("\"StrokeLengths\": [3, 0]"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"Points\": [[67, 100], [100, 100], [120, 133]]"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"Spacing\": 3"), std::string::npos) << decoded;
    // Damaged files change nothing.
    FreehandDrawing keep;
    keep.Style1 = 4;
    std::string bad = bytes;
    bad[6] = 40;   // spacing 40
    // The four cases are a text shorter than the 18 byte head, one byte too many, a spacing out of
    // range and an empty text. Reading must return false and leave the given drawing as it was,
    // shown by the style 4 set beforehand.
    for (const std::string& s : {bytes.substr(0, 17), bytes + "x", bad, std::string()}) {
        FreehandDrawing e = keep;
        EXPECT_FALSE(FreehandWorkRead(s, e, 15, 15)) << s.size();
        EXPECT_EQ(e.Style1, 4);
    }
}

TEST(FreehandShapes, ImportClosesTheOutline) {
    tmtest::TempDir dir;
    // An open outline gets its first point again at the end, so four corners give five points. One
    // whose last point equals the first is left at four. A file with no points still gives one
    // stroke with one point.
    const struct { const char* text; size_t points; } cases[] = {
        {"\"en:Square\"\r\n4\r\n-1,-1\r\n1,-1\r\n1,1\r\n-1,1\r\n", 5},
        {"\"en:Closed\"\r\n4\r\n-1,-1\r\n1,-1\r\n1,1\r\n-1,-1\r\n", 4},
        {"\"en:Empty\"\r\n0\r\n", 1}};
    for (const auto& c : cases) {
        const std::string path = dir.file("s.psh");
        {
            // The cases share one file name, so the former content has to be truncated. The inner
            // block closes the file, which writes it out before the import reads it.
            QFile f(QString::fromStdString(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.text);
        }
        FreehandDrawing d;
        ASSERT_TRUE(ShapeFileImport(path, d, 600, 600, 445, 445, 15, 15)) << c.text;
        EXPECT_EQ(d.StrokeCount, 1);
        EXPECT_EQ(static_cast<size_t>(d.PointCount()), c.points) << c.text;
        EXPECT_EQ(d.StrokeLen[0], static_cast<int32_t>(c.points));
        if (c.points == 5) {
            // The coordinate -1 lands 445 pixels left of the centre 600, at 155, and is stored in
            // twips. The fifth point repeats the first, both counted from index 1.
            EXPECT_EQ(d.Points[1][0], 155 * 15.0f);
            EXPECT_EQ(d.Points[5], d.Points[1]);
        }
    }
    FreehandDrawing d;
    EXPECT_FALSE(ShapeFileImport(dir.file("missing.psh"), d, 600, 600, 445, 445, 15, 15));
    EXPECT_EQ(d.StrokeCount, 0);
}

TEST_F(CharmTest, FreehandCharmSizesAndDefinition) {
    QImage canvas(1200, 1200, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    for (int y = 500; y < 650; ++y)
        for (int x = 100; x < 400; ++x) canvas.setPixel(x, y, qRgb(200, 200, 200));
    canvas.setPixel(150, 550, qRgb(0, 0, 0));
    // The grey block is 300 x 150 pixels on a larger black canvas, and the charm is cut to it. At
    // step 3, 600 dpi, that is 0.5 x 0.25 inch or 12.7 x 6.35 mm, and the SP record holds the
    // halves. The black pixel at (150,550) is (50,50) inside the cut-out.
    const FreehandCharm c = FreehandCharmDescribe(canvas, 5, 3, 7, "TmpChaF7.bmp", 15, 15);
    EXPECT_EQ(c.WidthPx, 300);
    EXPECT_EQ(c.HeightPx, 150);
    EXPECT_EQ(c.Definition, "+MS\r\n+TX\r\nDS,1\r\nDG,2,FFFFFF,FF8020,FF8020,804000\r\nCO,000000\r\nUN,MM\r\n"
                            "SP,0,0,6.3499999,3.17499995,\"TmpChaF7.bmp\"");
    EXPECT_EQ(c.Name, "My freehand charm 7 - 12.7 x 6.4 mm (0.5 x 0.25 inches)");
    EXPECT_EQ(c.Picture.pixel(50, 50) & 0xFFFFFF, 0xFF00FFu);   // black became the key
    EXPECT_EQ(c.Picture.pixel(0, 0) & 0xFFFFFF, 0xC8C8C8u);
    EXPECT_EQ(FreehandCharmDescribe(canvas, 9, 3, 7, "x.bmp", 15, 15).Definition.find("DG,"), std::string::npos);
}

TEST(FreehandCanvasStamps, SpacingAndAlternation) {
    FreehandCanvas c;
    c.Drawing.Spacing = 27;
    c.Drawing.Style1 = 0;
    c.Drawing.Style2 = 3;
    c.MouseDown(1, 300 * 15, 300 * 15);
    c.MouseMove(1, 400 * 15, 300 * 15);
    c.MouseUp();
    // Stamps every 27 pixels from 300: 300, 327, 354, 381.
    EXPECT_NE(c.Canvas.pixel(300, 300) & 0xFFFFFF, 0u);
    EXPECT_NE(c.Canvas.pixel(381, 300) & 0xFFFFFF, 0u);
    EXPECT_EQ(c.Canvas.pixel(300, 330) & 0xFFFFFF, 0u);
    const QImage first = c.Canvas;
    c.Drawing.Spacing = 1;
    // Replay draws the stored points again with the present spacing, so changing the spacing
    // changes the picture without a new stroke. Removing the only stroke must also clear its
    // pixels from the canvas.
    c.Replay();
    EXPECT_NE(c.Canvas, first);
    c.RemoveLast();
    EXPECT_EQ(c.Drawing.StrokeCount, 0);
    EXPECT_EQ(c.Drawing.PointCount(), 0);
    EXPECT_EQ(c.Canvas.pixel(300, 300) & 0xFFFFFF, 0u);
}

TEST_F(CharmTest, TheFreehandDialogDrawsKeepsAndBuilds) {
    {
        auto w = tmtest::WhenShown<UI_MyCharmF>([&](UI_MyCharmF& f) {
            EXPECT_EQ(f.RepLbl->text(), QStringLiteral("0%  (1 pixel)"));
            EXPECT_EQ(f.ResLbl->text(), QStringLiteral("100%  (600 dpi)"));
            EXPECT_FALSE(f.Btn[3]->isEnabled());
            f.CanvasDown(1, 500 * 15, 500 * 15);
            // The press and these twenty moves make the 21 points expected after the next opening.
            // The last one lies at pixel (660, 560).
            for (int k = 1; k <= 20; ++k) f.CanvasMove(1, (500 + 8 * k) * 15.0f, (500 + 3 * k) * 15.0f);
            f.CanvasUp();
            EXPECT_TRUE(f.Btn[3]->isEnabled());
            f.ColorClick(3);
            f.Rep->setValue(6);
            EXPECT_TRUE(f.Cntr1->isVisibleTo(&f));
            Shot(f, "charm-freehand-dialog.png");
            f.Btn[5]->click();   // cancel keeps the drawing in the work file
        });
        EXPECT_FALSE(FreehandCharmDialogShow());
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(FolderTemp + "/TmpFH.dat")));
    EXPECT_EQ(Charm(), 0);
    {
        auto w = tmtest::WhenShown<UI_MyCharmF>([&](UI_MyCharmF& f) {
            // The points, the colour and the spacing come back from the work file that the
            // cancelled dialog left behind. Because points exist, the build button is enabled at
            // once, without a new stroke.
            EXPECT_EQ(f.Work.Drawing.PointCount(), 21);
            EXPECT_EQ(f.Work.Drawing.ColorIndex, 3);
            EXPECT_EQ(f.Rep->value(), 6);
            EXPECT_TRUE(f.Btn[3]->isEnabled());
            f.Btn[3]->click();
        });
        CharmMenuClick(4);
    }
    EXPECT_EQ(WindowTable[window_].Tool, kToolCharm);
    const int16_t slot = Charm();
    ASSERT_GT(slot, 0);
    EXPECT_EQ(ObjectTable[slot].Name.substr(0, 20), "My freehand charm 1 ");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(FolderTemp + "/TmpChaF1.bmp")));
    EXPECT_GT(DrawCharm("charm-freehand.png"), 2);
    // Opened again from the charm menu and cancelled: the window leaves
    // placing (the selection tool), as after the other designers.
    {
        auto w = tmtest::WhenShown<UI_MyCharmF>([&](UI_MyCharmF& f) {
            EXPECT_TRUE(tmtest::ShowsCursorFile(f.Prv1, 5001));   // the canvas
            f.Btn[5]->click();
        });
        CharmMenuClick(4);
    }
    EXPECT_EQ(WindowTable[window_].Tool, 0);
}

TEST_F(CharmTest, TheFreehandDialogsPicturesLayoutAndGrid) {
    // A work file of empty strokes only: nothing to remove or build at opening.
    FreehandDrawing empty;
    empty.StrokeCount = 2;
    // Two strokes of length 0 and the spare entry behind them. The buttons must go by the number
    // of points and not of strokes, so they are disabled although the stroke count is 2.
    empty.StrokeLen = {0, 0, 0};
    ASSERT_TRUE(WorkFileSave(FolderTemp + "/TmpFH.dat", empty, TwipsPerPixelX, TwipsPerPixelY));
    auto w = tmtest::WhenShown<UI_MyCharmF>([&](UI_MyCharmF& f) {
        EXPECT_EQ(f.Work.Drawing.StrokeCount, 2);
        for (int i : {0, 1, 3}) EXPECT_FALSE(f.Btn[static_cast<size_t>(i)]->isEnabled()) << i;
        // Resizable, never below its minimum; the viewport and the right column follow.
        EXPECT_EQ(f.size(), QSize(PixelsX(12000), PixelsY(9000)));
        // Asking for 300 x 200 must end at the minimum size or above. The events are processed
        // before the geometry is read, so that the resize has taken effect on the controls too.
        f.resize(300, 200);
        QApplication::processEvents();
        EXPECT_GE(f.width(), PixelsX(12000));
        EXPECT_GE(f.height(), PixelsY(9000));
        f.resize(PixelsX(15000), PixelsY(10500));
        QApplication::processEvents();
        EXPECT_NEAR(f.Prv0->width(), PixelsX(15000 - 2185), 1);
        EXPECT_NEAR(f.Prv0->height(), PixelsY(10500 - 255), 1);
        EXPECT_EQ(f.HScroll1->y(), f.Prv0->height());
        EXPECT_EQ(f.VScroll1->x(), f.Prv0->width());
        EXPECT_EQ(f.Frame1->x(), f.Prv0->width() + PixelsX(255 + 150));
        EXPECT_EQ(f.Btn[2]->x(), f.Btn[0]->x() + PixelsX(780));
        // The scroll range is in pixels here: the canvas is 1200 wide and the viewport (15000 -
        // 2185) / 15, about 854, so about 346 are left. The view starts in the middle of it.
        EXPECT_NEAR(f.HScroll1->maximum(), 1200 - f.Prv0->width(), 1);
        EXPECT_EQ(f.HScroll1->value(), f.HScroll1->maximum() / 2);
        // The stamp preview: a left press chooses both styles at spacing 1,
        // a right press does nothing then.
        const auto stamp = [&](int k) { return QPoint(13, 30 * k + 13); };
        QTest::mousePress(f.StyPrv, Qt::LeftButton, Qt::NoModifier, stamp(3));
        EXPECT_EQ(f.Work.Drawing.Style1, 3);
        EXPECT_EQ(f.Work.Drawing.Style2, 3);
        EXPECT_TRUE(f.Sty[3]->isChecked());
        QTest::mousePress(f.StyPrv, Qt::RightButton, Qt::NoModifier, stamp(1));
        EXPECT_EQ(f.Work.Drawing.Style2, 3);
        // From spacing 2 the right button chooses the second style, the left the first only.
        f.Rep->setValue(5);
        QTest::mousePress(f.StyPrv, Qt::RightButton, Qt::NoModifier, stamp(1));
        EXPECT_EQ(f.Work.Drawing.Style2, 1);
        EXPECT_TRUE(f.Sty2[1]->isChecked());
        QTest::mousePress(f.StyPrv, Qt::LeftButton, Qt::NoModifier, stamp(4));
        EXPECT_EQ(f.Work.Drawing.Style1, 4);
        EXPECT_EQ(f.Work.Drawing.Style2, 1);
        // The stamps are painted where they are pressed.
        const QImage stamps = f.StyPrv->Picture();
        // Stamps stand 30 pixels apart with their centres at 13, so row 28 falls into the gap
        // between the first two and gives the plain background.
        const QRgb back = stamps.pixel(0, 28);
        for (int k = 0; k < 5; ++k) EXPECT_NE(stamps.pixel(13, 30 * k + 13), back) << k;
        // The swatches: the upper row chooses colours 0..3, the lower 4..7,
        // the band between them nothing.
        const struct { QPoint at; int16_t colour; } presses[] = {
            {{20 * 2 + 8, 6}, 2}, {{20 * 1 + 8, 40}, 5}, {{20 * 3 + 8, 27}, 5}, {{20 * 0 + 8, 3}, 0}, {{20 * 3 + 8, 36}, 7}};
        for (const auto& p : presses) {
            QTest::mousePress(f.Ico1, Qt::LeftButton, Qt::NoModifier, p.at);
            EXPECT_EQ(f.Work.Drawing.ColorIndex, p.colour) << p.at.x() << "," << p.at.y();
            EXPECT_TRUE(f.Clr[static_cast<size_t>(p.colour)]->isChecked());
        }
        const QImage sw = f.Ico1->Picture();
        EXPECT_GT(qRed(sw.pixel(20 * 1 + 10, 7)), 2 * qGreen(sw.pixel(20 * 1 + 10, 7)));   // red
        EXPECT_GT(qBlue(sw.pixel(20 * 4 - 80 + 10, 31 + 9)), qRed(sw.pixel(10, 40)));      // blue below grey
        EXPECT_EQ(sw.pixel(20, 30), sw.pixel(0, 60));                                     // background between
        // The spacing picture: a pill at the left, dots at the right, a gap between.
        const QImage sp = f.Ico3->Picture();
        const QRgb spBack = sp.pixel(40, 4);
        EXPECT_NE(sp.pixel(15, 4), spBack);
        EXPECT_NE(sp.pixel(52, 4), spBack);
        EXPECT_EQ(sp.pixel(60, 4), spBack);
        EXPECT_NE(sp.pixel(68, 4), spBack);
        // The grid numbers are centred on the centre lines.
        f.GrdClick(1);
        // The scale's dots per inch divided by 25.4 are canvas pixels per millimetre, 23.6 at 600
        // dpi. GridLineAt works from this unit and answers in twips, hence the division by 15
        // below.
        const double unit = FreehandScaleDpi(f.Work.Drawing.ScaleStep) / 25.4;
        for (int k : {0, 3, 10, 14, 20}) {
            const QLabel* gx = f.LGX[static_cast<size_t>(k)];
            const QLabel* gy = f.LGY[static_cast<size_t>(k)];
            EXPECT_EQ(gx->text(), QString::number(std::abs(5 * k - 50)));
            EXPECT_TRUE(gx->isVisibleTo(f.Prv1));
            const double line = UI_MyCharmF::GridLineAt(k, unit, TwipsPerPixelY) / 15.0;
            // The two sets of numbers cross at the canvas centre 600: LGX labels share that x and
            // follow the lines downwards, LGY labels share that y and follow them across. The
            // captions count down to 0 at index 10 and up again.
            EXPECT_NEAR(gx->x() + gx->width() / 2.0, 600, 1.0) << k;
            EXPECT_NEAR(gx->y() + gx->height() / 2.0, line, 1.0) << k;
            EXPECT_NEAR(gy->x() + gy->width() / 2.0, line, 1.0) << k;
            EXPECT_NEAR(gy->y() + gy->height() / 2.0, 600, 1.0) << k;
        }
        f.GrdClick(0);
        EXPECT_FALSE(f.LGX[3]->isVisibleTo(f.Prv1));
        EXPECT_FALSE(f.LGY[17]->isVisibleTo(f.Prv1));
        f.GrdClick(2);
        Shot(f, "charm-freehand-pictures.png");
        f.Btn[5]->click();
    });
    EXPECT_FALSE(FreehandCharmDialogShow());
}

// The designers' skin pictures: the tool strip of the picture charm designer
// and the slider icons of the style dialog come from every scheme's folder.
TEST_F(CharmTest, TheDesignersTakeTheirSkinPictures) {
    // The skin folder and the scheme are not among the values the fixture saves, so the test keeps
    // them itself and puts them back at the end.
    const std::string savedSkins = FolderSkins;
    const int16_t savedScheme = CfgSkinTyp;
    FolderSkins = std::string(TM_SOURCE_DIR) + "/resources/Skins";
    for (int16_t scheme = 0; scheme < 5; ++scheme) {
        CfgSkinTyp = scheme;
        const QImage strip(QString::fromStdString(SkinFolder() + "mch-fun.png"));
        const QImage icons(QString::fromStdString(SkinFolder() + "pic-set.png"));
        ASSERT_EQ(strip.size(), QSize(140, 40)) << SkinFolder();
        ASSERT_EQ(icons.size(), QSize(270, 182)) << SkinFolder();
        {
            // The forms are built anew for each scheme and are not run, since the strip already
            // has its picture after construction.
            UI_MyCharm form;
            const QImage seen = form.sPal->Picture();
            ASSERT_EQ(seen.size(), QSize(140, 40));
            // Inside the cell frames the strip shows the skin's glyphs.
            for (const QPoint at : {QPoint(10, 10), QPoint(5, 15), QPoint(20 * 3 + 10, 20 + 8), QPoint(20 * 6 + 6, 6)})
                EXPECT_EQ(seen.pixel(at) & 0xFFFFFF, strip.pixel(at) & 0xFFFFFF) << at.x() << "," << at.y();
        }
        // The style form takes its picture from this text, so it has to be set before the form is
        // built.
        DialogTexts[0] = Picture("styled.png", BandsTo(90, 60));
        UI_MyCharmSt st;
        ASSERT_FALSE(st.Image1->pixmap().isNull());
        const QImage shown = st.Image1->pixmap().toImage();
        EXPECT_EQ(shown.size(), QSize(270, 182));
        // Each slider's icon stands beside its row, the rest is clear.
        for (size_t r = 0; r < 10; ++r) {
            // The picture has rows 26 pixels high: icons 0 to 6 stand down the left side, and 7 to
            // 9 start again at the top on the right side. Icon 2 is centred at y 65, icon 8 at y
            // 39.
            const QPoint icon = r < 7 ? QPoint(8, 26 * static_cast<int>(r) + 13) : QPoint(261, 26 * static_cast<int>(r - 7) + 13);
            int opaque = 0;
            // Counts the clearly visible pixels in the 16 x 16 square around the icon's centre.
            // More than 12 means that something is drawn there, without fixing the shape, which
            // may differ between the schemes.
            for (int y = icon.y() - 8; y < icon.y() + 8; ++y)
                for (int x = icon.x() - 8; x < icon.x() + 8; ++x) opaque += qAlpha(shown.pixel(x, y)) > 100;
            EXPECT_GT(opaque, 12) << r;
            const QPoint global = st.Image1->mapTo(&st, icon);
            EXPECT_LE(std::abs(global.y() - st.Sld[r]->geometry().center().y()), 2) << r;
            EXPECT_LT(global.x(), st.Sld[r]->x()) << r;
            if (r != 7 && r != 9) EXPECT_LT(global.x(), st.Lbl[r]->x()) << r;
        }
        EXPECT_EQ(qAlpha(shown.pixel(100, 50)), 0);
        if (scheme == 0) {
            Shot(st, "charm-style-icons.png");
            UI_MyCharm form;
            Shot(form, "charm-designer-tools.png");
        }
    }
    // Without the skin pictures the strip numbers its cells and the icons stay away.
    FolderSkins = dir_.file("no-skins");
    {
        UI_MyCharm form;
        const QImage seen = form.sPal->Image();
        ASSERT_EQ(seen.size(), QSize(140, 40));
        int ink = 0;
        for (int y = 2; y < 18; ++y)
            for (int x = 2; x < 18; ++x) ink += (seen.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu;
        EXPECT_GT(ink, 0);
        UI_MyCharmSt st;
        EXPECT_TRUE(st.Image1->pixmap().isNull());
    }
    FolderSkins = savedSkins;
    CfgSkinTyp = savedScheme;
}

// ---------------------------------------------------------------------------
// The loupe, guide lines, pulsing frames and text boxes of the dialogs

TEST_F(CharmTest, TheDesignersLoupeAndGuideLinesFollowThePointer) {
    const std::string png = Picture("loupe.png", BandsTo(120, 80));
    auto w = tmtest::WhenShown<UI_MyCharm>([&](UI_MyCharm& f) {
        ASSERT_TRUE(f.PictureChosen(png));
        const QImage pic = f.PreviewImage();
        PictureBox* loupe = f.Prv[1];
        EXPECT_TRUE(loupe->isHidden());
        EXPECT_TRUE(loupe->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Tool 5 (at opening): the loupe is centred under the pointer and
        // shows the 17 x 17 pixels around it ten times.
        ASSERT_EQ(f.ToolIndex, 5);
        // The move is given in twips and means pixel (40,30). The loupe is 170 pixels wide, so its
        // corner must lie 85 to the left and above the pointer.
        f.PreviewMouseMove(40 * 15.0f, 30 * 15.0f);
        EXPECT_FALSE(loupe->isHidden());
        EXPECT_TRUE(f.Prv[3]->isHidden());
        EXPECT_TRUE(f.Prv[4]->isHidden());
        EXPECT_EQ(loupe->pos(), f.Prv[0]->pos() + QPoint(40 - 85, 30 - 85));
        const QImage seen = loupe->Picture();
        ASSERT_EQ(seen.size(), QSize(170, 170));
        for (const QPoint at : {QPoint(40, 30), QPoint(32, 22), QPoint(48, 38), QPoint(35, 37)}) {
            // The loupe starts 8 pixels before the pointer, at (32,22), and each source pixel
            // fills a 10 x 10 block. The added 5 reads the middle of the block, so (40,30) is
            // looked for at (85,85), the loupe's centre.
            const QPoint in((at.x() - 32) * 10 + 5, (at.y() - 22) * 10 + 5);
            EXPECT_EQ(seen.pixel(in) & 0xFFFFFF, pic.pixel(at) & 0xFFFFFF) << at.x() << "," << at.y();
        }
        EXPECT_FALSE(loupe->mask().contains(QPoint(2, 2)));   // clipped to a circle
        EXPECT_TRUE(loupe->mask().contains(QPoint(85, 85)));
        Shot(f, "charm-designer-loupe.png");
        // A press hides it; so does the pointer over the viewport beside the preview.
        f.PreviewMouseDown(-5, -5);
        EXPECT_TRUE(loupe->isHidden());
        f.PreviewMouseMove(40 * 15.0f, 30 * 15.0f);
        // The event is sent straight to the viewport frame and handled before sendEvent returns,
        // so the loupe can be checked at once without moving the real pointer.
        QMouseEvent over(QEvent::MouseMove, QPointF(2, 2), f.Bdr->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f.Bdr, &over);
        EXPECT_TRUE(loupe->isHidden());
        // Tools 7 and 8: the vertical guide runs through the pointer; 9 and
        // 10 the horizontal one.
        const struct { float x, y; int16_t tool; size_t guide; } rows[] = {
            {50, 350, 7, 3}, {350, 350, 8, 3}, {650, 350, 9, 4}, {950, 350, 10, 4}};
        for (const auto& r : rows) {
            f.ToolStripMouseDown(r.x, r.y);
            ASSERT_EQ(f.ToolIndex, r.tool);
            f.PreviewMouseMove(40 * 15.0f, 30 * 15.0f);
            EXPECT_TRUE(loupe->isHidden()) << r.tool;
            const size_t other = r.guide == 3 ? 4 : 3;
            EXPECT_FALSE(f.Prv[r.guide]->isHidden()) << r.tool;
            EXPECT_TRUE(f.Prv[other]->isHidden()) << r.tool;
            const QImage line = f.Prv[r.guide]->Picture();
            if (r.guide == 3) {
                // The guide is a picture with its black line in the second column, so its position
                // plus 1 is the pointer's pixel. The horizontal guide is built the same way with
                // rows.
                EXPECT_EQ(f.Prv[3]->x() + 1, 40);
                EXPECT_EQ(line.pixel(1, 100) & 0xFFFFFF, 0u);
            } else {
                EXPECT_EQ(f.Prv[4]->y() + 1, 30);
                EXPECT_EQ(line.pixel(100, 1) & 0xFFFFFF, 0u);
            }
        }
        f.LoupeHide();
        EXPECT_TRUE(f.Prv[4]->isHidden());
        Shot(f, "charm-designer-guide.png");
        f.Btn[0]->click();
    });
    UI_MyCharm form;
    form.Run();
}

TEST_F(CharmTest, TheSelectionFrameAndTheSpotMarkersPulse) {
    const int16_t pulse = PulseLevel;
    QImage big(2400, 1600, QImage::Format_RGB32);
    big.fill(qRgb(10, 200, 30));
    {
        UI_MyCharmSz sz(big, 1200 * 15.0f, 1200 * 15.0f);
        EXPECT_EQ(sz.Tim->interval(), 150);
        EXPECT_TRUE(sz.Tim->isActive());
        sz.Opt[2]->click();
        for (ShapeFrame* b : sz.Box) {
            EXPECT_FALSE(b->isHidden());
            EXPECT_EQ(b->geometry(), sz.Box[0]->geometry());
        }
        // The frame colour follows the pulse level as red = level and blue = 255 - level, so 200
        // gives (200, 0, 55). The ticks are called directly, which makes the result independent of
        // the 150 ms timer. Each tick also swaps the second frame between dash-dot and dotted.
        PulseLevel = 200;
        sz.TimTick();
        EXPECT_EQ(sz.Box[0]->BorderColor().value, RGB(200, 0, 55).value);
        EXPECT_EQ(sz.Box[1]->BorderStyle(), ShapeFrame::kDashDot);
        sz.TimTick();
        EXPECT_EQ(sz.Box[1]->BorderStyle(), ShapeFrame::kDot);
        // Hidden for the whole picture: no animation.
        sz.Opt[0]->click();
        EXPECT_TRUE(sz.Box[0]->isHidden() && sz.Box[1]->isHidden());
        // The new level would give (30, 0, 225). The colour staying at the former value proves
        // that a tick does nothing while the frames are hidden.
        PulseLevel = 30;
        sz.TimTick();
        EXPECT_EQ(sz.Box[0]->BorderColor().value, RGB(200, 0, 55).value);
        sz.CloseWith(1);
        EXPECT_FALSE(sz.Tim->isActive());
    }
    DialogTexts[0] = Picture("spot.png", BandsTo(90, 60));
    {
        auto w = tmtest::WhenShown<UI_MyCharmSt>([&](UI_MyCharmSt& f) {
            EXPECT_EQ(f.Tim->interval(), 125);
            f.Sld[8]->setValue(4);
            PulseLevel = 90;
            // Over a spot slider with a spot: shown and pulsing.
            for (int k : {7, 8, 9}) {
                const int16_t style = f.Shl[1]->BorderStyle();
                // The argument stands for the control under the pointer. The three sliders of the
                // spot, 7 to 9, show the markers as long as the strength in slider 8 is not 0. The
                // line style is read before the tick, because each tick swaps it.
                f.TimTick(f.Sld[static_cast<size_t>(k)]);
                EXPECT_FALSE(f.Shl[0]->isHidden()) << k;
                EXPECT_FALSE(f.Shl[1]->isHidden()) << k;
                EXPECT_EQ(f.Shl[0]->BorderColor().value, RGB(90, 0, 165).value);
                EXPECT_EQ(f.Shl[1]->BorderStyle(), style == ShapeFrame::kDot ? ShapeFrame::kDashDot : ShapeFrame::kDot);
            }
            EXPECT_EQ(f.Shl[0]->geometry(), f.SpotRect.toRect());
            // Oval: the corners of their rectangle stay clear.
            EXPECT_TRUE(f.Shl[0]->Oval() && f.Shl[1]->Oval());
            const QImage marker = f.Shl[0]->grab().toImage();
            EXPECT_NE(marker.pixel(marker.width() / 2, 1) & 0xFFFFFF, marker.pixel(1, 1) & 0xFFFFFF);
            Shot(f, "charm-style-spot.png");
            // Elsewhere hidden; without a spot hidden.
            f.TimTick(f.Sld[0]);
            EXPECT_TRUE(f.Shl[0]->isHidden());
            f.TimTick(nullptr);
            EXPECT_TRUE(f.Shl[1]->isHidden());
            f.Sld[8]->setValue(0);
            // The pointer is still over a spot slider here, but the strength is 0, so there is no
            // spot to mark.
            f.TimTick(f.Sld[8]);
            EXPECT_TRUE(f.Shl[0]->isHidden());
            f.Btn[1]->click();
        });
        CharmStyleDialogShow();
    }
    PulseLevel = pulse;
}

TEST_F(CharmTest, TheEmptyCharmDialogHoldsTheBusyCounterAndItsBoxesSelectOnFocus) {
    const int16_t busy = BusyCounter;
    PatFabricX = PatFabricY = 14;
    // The start value cannot be a real count, so the comparison fails if the dialog was not shown
    // and the callback did not run. The counter must be one higher while the dialog is open and
    // back at its old value afterwards.
    int16_t shownBusy = -100;
    QString selected, selectedGr;
    {
        auto w = tmtest::WhenShown<UI_MyCharmE>([&](UI_MyCharmE& f) {
            shownBusy = BusyCounter;
            f.TxtSiz[1]->setText(QStringLiteral("25"));
            // Setting the cursor drops a selection that may exist, so the text found selected
            // later comes from the focus event. The pending events are run before the selection is
            // read.
            f.TxtSiz[1]->setCursorPosition(1);
            QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(f.TxtSiz[1], &in);
            QApplication::processEvents();
            selected = f.TxtSiz[1]->selectedText();
            f.Btn[1]->click();
        });
        UI_MyCharmE form;
        form.Run();
    }
    EXPECT_EQ(shownBusy, busy + 1);
    EXPECT_EQ(BusyCounter, busy);
    EXPECT_EQ(selected, QStringLiteral("25"));
    // Button 1 ends this dialog with kind -1, while button 0 ended it with 0 in the earlier test.
    EXPECT_EQ(DialogKind, -1);
    // The red, green and blue boxes of the gradient dialog do the same.
    DialogValues = {0x0000C8, 0x00FF00, 0xFF0000, 0x000000, 3, 0};
    {
        auto w = tmtest::WhenShown<UI_MyCharmGr>([&](UI_MyCharmGr& f) {
            f.cTxt[5]->setCursorPosition(0);
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(f.cTxt[5], &in);
            QApplication::processEvents();
            selectedGr = f.cTxt[5]->selectedText();
            f.Btn[0]->click();
        });
        CharmGradientDialogShow();
    }
    EXPECT_EQ(selectedGr, QStringLiteral("200"));
    EXPECT_EQ(BusyCounter, busy);
}

} // namespace
