// The library panel of the motif tool: its libraries, the strip of motif
// previews, picking a motif and the menu of a user library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "core/c_ToolTip.h"
#include "CursorSupport.h"
#include "FileRoadSupport.h"
#include "ToolStripsSupport.h"

#include "core/UI_AskMe.h"
#include "core/UI_FloatMsg.h"
#include "core/b_Controls.h"
#include "core/b_ProgramState.h"
#include "core/b_MenuItems.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_LibraryPanel.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_PaletteMatch.h"
#include "pattern/b_PatternLibrary.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "pattern/c_Object.h"

using namespace tme;

namespace {

class LibraryPanelTest : public tmtest::ToolStripsTest {
protected:
    void SetUp() override {
        ToolStripsTest::SetUp();
        saved_ = FolderUserLibraries;
        savedProgram_ = FolderLibraries;
        FolderUserLibraries[0] = libs_.path() + "/user";
        FolderLibraries[0] = libs_.path() + "/program";
        QDir().mkpath(QString::fromStdString(FolderLibraries[0]));
        LibMotifName.clear();
        LibMotifSel = 1;
        WindowLibItem.fill(0);
    }
    void TearDown() override {
        FolderUserLibraries = saved_;
        FolderLibraries = savedProgram_;
        LibMotifName.clear();
        WindowLibItem.fill(0);
        ToolStripsTest::TearDown();
    }
    // A user's library that holds the motif "Rose" (an area of 6 x 4 cells
    // saved as motif), with no pattern left behind.
    static bool UserLibraryWithRose() {
        ftest::FileRoadLive(6, 4, 2, "Motif");
        const int16_t src = ObjectCreate(0, "Area", -1, 0, 0, 0, 0, 0, 0);
        const bool saved = !LibraryMotifSave(*ObjectTable[static_cast<size_t>(src)].Obj, 0, "Rose").empty();
        ObjectFree(src, true);
        PatternReset(false);
        return saved;
    }
    tmtest::TempDir libs_;
    std::array<std::string, 4> saved_, savedProgram_;
};

TEST_F(LibraryPanelTest, SavedMotifsAppearInThePanelAndArePicked) {
    // "Save as motif" of an area of 6 x 4 cells.
    ftest::FileRoadLive(6, 4, 2, "Motif");
    const int16_t src = ObjectCreate(0, "Area", -1, 0, 0, 0, 0, 0, 0);
    c_Object& area = *ObjectTable[static_cast<size_t>(src)].Obj;
    const std::string lib = LibraryMotifSave(area, 0, "Rose");
    ASSERT_FALSE(lib.empty());
    EXPECT_EQ(LibraryMotifSave(area, 0, "Bud"), lib);
    EXPECT_EQ(LibraryMotifSave(area, 0, "../evil"), "");
    EXPECT_EQ(LibraryMotifSave(area, 1, "Rose"), "");
    ObjectFree(src, true);
    PatternReset(false);
    Open(Threads(2));
    EXPECT_TRUE(QDir(QString::fromStdString(FolderUserLibraries[0])).entryList({"*.kxpat"}, QDir::Files).isEmpty());
    // The motif tool opens the panel on the user's library.
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(10), 150);
    ASSERT_FALSE(panels_->LbPanel->isHidden());
    QComboBox* chooser = panels_->LbFil;
    ASSERT_EQ(chooser->count(), 1);
    EXPECT_EQ(chooser->itemData(0).toInt(), 2);
    EXPECT_EQ(LibMotifName, FilePart(5, lib));
    ASSERT_EQ(LibraryCount, 2);
    EXPECT_EQ(LibraryEntries[1].Title, "Bud");
    EXPECT_EQ(LibraryCount, 2);
    EXPECT_EQ(Win().Tool, 10);
    EXPECT_EQ(CurrentWindow, slot_);
    EXPECT_EQ(CurrentViewKind(), 10);
    // Two rows of previews; the second row picks Rose into the window's
    // motif object.
    const QImage strip = panels_->LbLst->Picture();
    EXPECT_EQ(strip.height(), 2 * static_cast<int>(kLibRowTwips / TwipsPerPixelY));
    EXPECT_NE(strip.pixel(strip.width() / 2, strip.height() / 4), QColor(Qt::white).rgb());
    LibraryMotifPick(2, false);
    EXPECT_EQ(LibMotifSel, 2);
    const int16_t item = WindowLibItem[static_cast<size_t>(CurrentWindow)];
    ASSERT_GT(item, 0);
    EXPECT_EQ(ObjectTable[static_cast<size_t>(item)].Name, "Rose");
    EXPECT_EQ(ObjectTable[static_cast<size_t>(item)].Obj->Width, 6);
    // It is the motif the motif tool places, with its size.
    EXPECT_EQ(InsertObjectTables[1][static_cast<size_t>(CurrentWindow)], item);
    EXPECT_EQ(ObjectTable[static_cast<size_t>(item)].SizeW, 6);
    EXPECT_EQ(ObjectTable[static_cast<size_t>(item)].SizeH, 4);
    EXPECT_EQ(LibraryRowAt(1139, 2), 1);
    EXPECT_EQ(LibraryRowAt(1140, 2), 2);
    EXPECT_EQ(LibraryRowAt(-1, 2), 0);
    QDir().mkpath(tmtest::ShotsDir());
    panels_->LbLst->Picture().save(QString(tmtest::ShotsDir()) + "/library_panel_strip.png");
    // The hover names a motif with its size; the user library's menu holds
    // its three commands.
    LibraryListMouseMove(0, 1500.0f);
    EXPECT_EQ(panels_->LbLst->toolTip().toStdString(), " Rose  (" + LangText(TextId(0x5041), " 6", " 4") + ") ");
    // So does the pointer itself over the list, no button held: from the
    // first row to the second.
    for (const int y : {10, 100}) {
        const QPoint at(20, y);
        QMouseEvent hover(QEvent::MouseMove, at, panels_->LbLst->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(panels_->LbLst, &hover);
        EXPECT_EQ(panels_->LbLst->toolTip().toStdString(),
                  std::string(y == 10 ? " Bud" : " Rose") + "  (" + LangText(TextId(0x5041), " 6", " 4") + ") ");
    }
    EXPECT_EQ(MenuCaptionOf("m_LibPnlOp", 0), LangText(TextId(0x1430)));
    EXPECT_EQ(MenuCaptionOf("m_LibPnlOp", 51), LangText(TextId(0x1432)));
    // Deleting a motif from the user library's menu (asked first).
    auto watch = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
    LibPnlOpClick(1);
    ASSERT_EQ(LibraryCount, 1);
    EXPECT_EQ(LibraryEntries[1].Title, "Bud");
    EXPECT_EQ(LibMotifSel, 1);
    // A second press of the tool closes the panel.
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(10), 150);
    EXPECT_TRUE(panels_->LbPanel->isHidden());
}

// On a coloured fabric the motif list stands on that fabric, and the frame
// around it below its last row too: no band of white in the panel.
TEST_F(LibraryPanelTest, TheListAndItsFrameStandOnTheFabric) {
    ASSERT_TRUE(UserLibraryWithRose());
    form_.resize(900, 520);
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    PanelsPlace();
    auto o = Open(Threads(2));
    const QColor fabric(0x40, 0x90, 0xC8);
    o->Pens[0].Colors[1] = Color(static_cast<uint32_t>(fabric.blue() << 16 | fabric.green() << 8 | fabric.red()));
    o->ClassSetData(0, 0);
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolMotif), 150);
    ASSERT_FALSE(panels_->LbPanel->isHidden());
    ASSERT_EQ(LibraryCount, 1);
    const QImage shot = panels_->LbPanel->grab().toImage();
    QDir().mkpath(tmtest::ShotsDir());
    shot.save(QString(tmtest::ShotsDir()) + "/library_panel_fabric.png");
    const QRect frame = panels_->LbFrm->geometry();
    const int rowH = static_cast<int>(kLibRowTwips / TwipsPerPixelY);
    ASSERT_GT(frame.height(), 2 * rowH);   // room for rows below the motif's
    int white = 0, other = 0;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (y - frame.top() < rowH) {
                // The motif's row: the picked row's frame is white inside;
                // its previews stand on the fabric.
                continue;
            }
            if (c == QColor(Qt::white)) ++white;
            else if (c != fabric) ++other;
        }
    EXPECT_EQ(white, 0);
    EXPECT_EQ(other, 0);
    // The motif's row beside its preview is the fabric too.
    EXPECT_EQ(shot.pixelColor(frame.left() + 4, frame.top() + rowH / 2), fabric);
}

// The motif panel's palette button looks like a button that opens a menu
// (an arrow darker than its face, as the available colours' one) and names
// what it does through the panel's tips; with the strip of links shown, the
// panel's rows and its scroll bar end above the strip.
TEST_F(LibraryPanelTest, ThePaletteButtonShowsItsPictureAndTipAndTheRowsEndAboveTheLinks) {
    ASSERT_TRUE(UserLibraryWithRose());
    form_.resize(900, 520);
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    panels_->DnPanel->show();
    PanelsPlace();
    Open(Threads(2));
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolMotif), 150);
    ASSERT_FALSE(panels_->LbPanel->isHidden());
    QPushButton* button = panels_->LbFunSel;
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(button->icon().isNull());
    const QImage face = button->grab().toImage();
    int arrow = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            if (qGray(face.pixel(x, y)) < 100) ++arrow;
    EXPECT_GE(arrow, 6) << "the palette button shows no arrow";
    EXPECT_EQ(panels_->MainToolTip->ToolText(button), LangText(TextId(0x1550), {}, {}, {}, {}, false, true));
    panels_->LbPanel->grab().save(QString(tmtest::ShotsDir()) + "/library_panel_palette_button.png");
    // The rows and the scroll bar beside them end above the strip of links,
    // whatever the window's height.
    const QWidget* frame = panels_->LbFrm;
    for (int height = 420; height <= 640; height += 11) {
        form_.resize(900, height);
        QCoreApplication::processEvents();
        PanelsPlace();
        LibraryPanelLayout();
        const int strip = panels_->DnPanel->mapTo(&form_, QPoint(0, 0)).y();
        EXPECT_LE(frame->mapTo(&form_, QPoint(0, frame->height())).y(), strip) << height;
        if (panels_->VSldr[0]->isVisible())
            EXPECT_LE(panels_->VSldr[0]->mapTo(&form_, QPoint(0, panels_->VSldr[0]->height())).y(), strip) << height;
    }
}

} // namespace

namespace {

// A charm library of two charms (a disc and a box) with a web address.
const char* const kCharmLibrary =
    "WS,charms.example\r\n"
    "NA,Red disc\r\nRF,R1\r\nCO,0000FF\r\n"
    "NA,Blue box\r\nRF,B2\r\nSH,2\r\nCO,FF0000\r\n"
    "$SHAPE$\r\nUN,GR\r\nFC,0,0,3.5,3.5,1\r\n"
    "$SHAPE$\r\nUN,GR\r\nFR,0,0,6,3,1\r\n";

class CharmPanelTest : public LibraryPanelTest {
protected:
    void SetUp() override {
        LibraryPanelTest::SetUp();
        savedCharms_ = {FolderCharms, FolderUserCharms, FolderUser};
        FolderCharms = libs_.path() + "/Charms";
        FolderUserCharms = libs_.path() + "/UserCharms";
        FolderUser = libs_.path() + "/UserData";
        for (const std::string& f : {FolderCharms, FolderUserCharms, FolderUser})
            QDir().mkpath(QString::fromStdString(f));
        LibCharmName.clear();
        LibCharmSel = 1;
        WindowCharmObject.fill(0);
        LibPaletteChoice.fill(0);
        for (std::string& f : LibPaletteFile) f.clear();
    }
    void TearDown() override {
        FolderCharms = savedCharms_[0];
        FolderUserCharms = savedCharms_[1];
        FolderUser = savedCharms_[2];
        LibCharmName.clear();
        WindowCharmObject.fill(0);
        LibPaletteChoice.fill(0);
        for (std::string& f : LibPaletteFile) f.clear();
        LibraryPanelTest::TearDown();
    }
    const c_Object* Charm() {
        const int16_t s = WindowCharmObject[static_cast<size_t>(slot_)];
        return s > 0 ? ObjectTable[static_cast<size_t>(s)].Obj.get() : nullptr;
    }
    std::array<std::string, 3> savedCharms_;
};

TEST_F(CharmPanelTest, TheCharmToolListsItsLibrariesDrawsThemAndPicksACharm) {
    tmtest::WriteFile(FolderCharms + "/en.Hearts.kxclb", kCharmLibrary);
    tmtest::WriteFile(FolderCharms + "/de.Herzen.kxclb", kCharmLibrary);   // another language
    tmtest::WriteFile(FolderCharms + "/Loose.kxclb", kCharmLibrary);       // no language part
    tmtest::WriteFile(FolderUserCharms + "/Mine.kxclb", "NA,Lone\r\nCO,00FF00\r\n$SHAPE$\r\nUN,GR\r\nFC,0,0,1,1,1\r\n");
    auto doc = Open(Threads(2));
    Win().Tool = 1;
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolCharm), 150);
    ASSERT_FALSE(panels_->LbPanel->isHidden());
    QComboBox* chooser = panels_->LbFil;
    ASSERT_EQ(chooser->count(), 2);
    EXPECT_EQ(chooser->itemText(0), " Hearts");
    EXPECT_EQ(chooser->itemData(0).toInt(), 1);
    EXPECT_EQ(chooser->itemText(1), " Mine");
    EXPECT_EQ(chooser->itemData(1).toInt(), 2);
    EXPECT_EQ(LibCharmName, "Hearts");
    EXPECT_EQ(LibraryCharmCount(), 2);
    EXPECT_TRUE(panels_->LbFunSel->isHidden());
    // The library names its site: the link is shown with the address.
    EXPECT_FALSE(panels_->LbInf->isHidden());
    EXPECT_EQ(panels_->LbInf->toolTip(), " http://charms.example ");
    // Two rows, each with its charm drawn on the panel colour.
    const QImage strip = panels_->LbLst->Picture();
    const int rowH = static_cast<int>(kLibRowTwips / TwipsPerPixelY);
    ASSERT_EQ(strip.height(), 2 * rowH);
    EXPECT_EQ(strip.width(), static_cast<int>(kLibCharmWidth / TwipsPerPixelX));
    const auto drawn = [&](int row) {
        const QRgb back = strip.pixel(strip.width() - 3, row * rowH + 3);
        int n = 0;
        for (int y = row * rowH + 4; y < (row + 1) * rowH - 20; ++y)
            for (int x = 4; x < strip.width() - 4; ++x)
                if (strip.pixel(x, y) != back) ++n;
        return n;
    };
    EXPECT_GT(drawn(0), 50);
    EXPECT_GT(drawn(1), 50);
    // Row 1 is picked: the window's charm object is the disc.
    ASSERT_NE(Charm(), nullptr);
    const ObjectSlot& rec = ObjectTable[WindowCharmObject[static_cast<size_t>(slot_)]];
    EXPECT_EQ(rec.Name, "Red disc");
    EXPECT_EQ(rec.Texts[0], "R1");
    EXPECT_EQ(rec.FloatKind, 1);
    EXPECT_GT(Charm()->CharmElementCount, 0);
    // The pattern is as large as the disc.
    doc->Width = Charm()->Width;
    doc->Height = Charm()->Height;
    doc->CellGrid.Redim(doc->Width, doc->Height);
    doc->ClassSetData(0, 0);
    // Rows by the pointer: 1139 twips is row 1, 1140 row 2; above the list
    // and the middle button pick nothing.
    struct Case {
        int16_t button;
        float y;
        const char* name;
        int16_t sel;
    };
    for (const Case& c : {Case{1, 1140.0f, "Blue box", 2}, Case{1, 1139.0f, "Red disc", 1},
                          Case{1, -1.0f, "Red disc", 1}, Case{4, 1500.0f, "Red disc", 1},
                          Case{1, 2280.0f, "Red disc", 1}, Case{2, 1200.0f, "Blue box", 2}}) {
        LibraryListMouseDown(c.button, c.y);
        EXPECT_EQ(ObjectTable[WindowCharmObject[static_cast<size_t>(slot_)]].Name, c.name) << c.y;
        EXPECT_EQ(LibCharmSel, c.sel) << c.y;
    }
    // The box is wider than the pattern: the hover warns over its row and
    // names it with its size; the disc of the pattern's size does not warn.
    ASSERT_GT(Charm()->Width, doc->Width);
    const std::string w = std::to_string(Charm()->Width), h = std::to_string(Charm()->Height);
    LibraryListMouseMove(0, 1500.0f);
    EXPECT_FALSE(panels_->LbWrn->isHidden());
    EXPECT_EQ(panels_->LbLst->toolTip().toStdString(), " Blue box  (" + LangText(TextId(0x5041), " " + w, " " + h) + ") ");
    LibraryListMouseMove(0, 100.0f);
    EXPECT_TRUE(panels_->LbWrn->isHidden());
    LibraryListMouseMove(0, 3000.0f);
    EXPECT_TRUE(panels_->LbWrn->isHidden());
    EXPECT_TRUE(panels_->LbLst->toolTip().isEmpty());
    // The motif tool builds the panel again with the motif list; the charm
    // tool brings the charms back with the row last picked; a second press
    // closes it.
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolMotif), 150);
    ASSERT_FALSE(panels_->LbPanel->isHidden());
    EXPECT_FALSE(panels_->LbFunSel->isHidden());
    EXPECT_TRUE(panels_->LbInf->isHidden());
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolCharm), 150);
    ASSERT_FALSE(panels_->LbPanel->isHidden());
    EXPECT_EQ(LibCharmSel, 2);
    EXPECT_EQ(ObjectTable[WindowCharmObject[static_cast<size_t>(slot_)]].Name, "Blue box");
    QDir().mkpath(tmtest::ShotsDir());
    form_.show();
    EXPECT_TRUE(panels_->LbPanel->grab().save(QString(tmtest::ShotsDir()) + "/library_panel_charms.png"));
    panels_->LbLst->Picture().save(QString(tmtest::ShotsDir()) + "/library_panel_charm_strip.png");
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolCharm), 150);
    EXPECT_TRUE(panels_->LbPanel->isHidden());
}

// The text the floating message showed when it went (after it had been on
// the screen).
class FloatMsgWatch : public QObject {
public:
    FloatMsgWatch() { qApp->installEventFilter(this); }
    ~FloatMsgWatch() override { qApp->removeEventFilter(this); }
    QStringList Texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            if (auto* form = qobject_cast<UI_FloatMsg*>(watched); form && form->Msg) Texts << form->Msg->text();
        return false;
    }
};

// Opening a library from the palette: the floating message says what is
// read while the list is drawn and goes at the end; the pointer stands on
// the chooser of libraries; the strip shows the program's pointer of the
// library's folder (2001 the program's, 2002 the user's). A drawing that
// the program asks for shows no message.
TEST_F(CharmPanelTest, DrawingAListTellsWhatItReadsAndPointsAtTheChooser) {
    tmtest::WriteFile(FolderCharms + "/en.Hearts.kxclb", kCharmLibrary);
    tmtest::WriteFile(FolderUserCharms + "/Mine.kxclb", "NA,Lone\r\nCO,00FF00\r\n$SHAPE$\r\nUN,GR\r\nFC,0,0,1,1,1\r\n");
    Open(Threads(2));
    Win().Tool = 1;
    QCursor::setPos(QPoint(3, 3));
    {
        FloatMsgWatch watch;
        Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolCharm), 150);
        ASSERT_FALSE(panels_->LbPanel->isHidden());
        ASSERT_FALSE(watch.Texts.isEmpty());
        EXPECT_EQ(watch.Texts.first().toStdString(), LangText(TextId(0x3A05)));
    }
    EXPECT_EQ(FloatMsgForm(), nullptr);
    EXPECT_EQ(QCursor::pos(), CursorPointFor(panels_->LbFil, -1.0f, -1.0f));
    EXPECT_TRUE(tmtest::ShowsCursorFile(panels_->LbLst, 2001));
    // The motif tool on a user's library.
    ASSERT_TRUE(UserLibraryWithRose());
    Open(Threads(2));
    QCursor::setPos(QPoint(3, 3));
    {
        FloatMsgWatch watch;
        Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolMotif), 150);
        ASSERT_FALSE(watch.Texts.isEmpty());
        EXPECT_EQ(watch.Texts.first().toStdString(), LangText(TextId(0x3A02)));
    }
    EXPECT_EQ(FloatMsgForm(), nullptr);
    EXPECT_EQ(QCursor::pos(), CursorPointFor(panels_->LbFil, -1.0f, -1.0f));
    EXPECT_TRUE(tmtest::ShowsCursorFile(panels_->LbLst, 2002));
    // Drawn again by the program: no message, the pointer stays.
    QCursor::setPos(QPoint(3, 3));
    {
        FloatMsgWatch watch;
        ToolReselect(kToolMotif);
        EXPECT_TRUE(watch.Texts.isEmpty()) << watch.Texts.join(u'|').toStdString();
    }
    EXPECT_EQ(QCursor::pos(), QPoint(3, 3));
}

// Wherever the pointer was, opening the panel (a press of either library
// tool, the other tool with the panel open, a program re-selection that
// builds the panel anew) leaves it on the middle of the chooser of
// libraries; a re-selection that keeps the pointer, and the second press
// of the same tool that closes the panel, leave it where it was.
TEST_F(CharmPanelTest, OpeningThePanelPutsThePointerOnTheChooser) {
    tmtest::WriteFile(FolderCharms + "/en.Hearts.kxclb", kCharmLibrary);
    ASSERT_TRUE(UserLibraryWithRose());
    form_.resize(900, 520);
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    Open(Threads(2));
    const std::array<int16_t, 2> sliding{static_cast<int16_t>(CfgBehavior & ~32), static_cast<int16_t>(CfgBehavior | 32)};
    for (int16_t behaviour : sliding) {
        CfgBehavior = behaviour;
        SCOPED_TRACE(behaviour);
        PanelSlideClose(panels_->LbPanel, true);
        Win().Tool = 1;
        const struct Step {
            const char* what;
            int16_t tool;
            int how;   // 0 a press of the user, 1 a re-selection that builds anew, 2 one that keeps the pointer
            bool open, onChooser;
        } steps[] = {{"motif tool", kToolMotif, 0, true, true},   {"charm tool", kToolCharm, 0, true, true},
                     {"motif tool again", kToolMotif, 0, true, true}, {"same tool", kToolMotif, 0, false, false},
                     {"charm tool", kToolCharm, 0, true, true},   {"rebuilt", kToolCharm, 1, true, true},
                     {"kept", kToolCharm, 2, true, false}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const QPoint away = form_.mapToGlobal(QPoint(600, 400));
            QCursor::setPos(away);
            if (step.how == 0) Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(step.tool), 150);
            else ToolReselect(step.tool, step.how == 2);
            QCoreApplication::processEvents();
            EXPECT_EQ(!panels_->LbPanel->isHidden(), step.open);
            EXPECT_EQ(QCursor::pos(), step.onChooser ? CursorPointFor(panels_->LbFil, -1.0f, -1.0f) : away);
            if (step.onChooser) EXPECT_EQ(QApplication::widgetAt(QCursor::pos()), panels_->LbFil);
        }
    }
}

TEST_F(CharmPanelTest, ARememberedLibraryIsChosenAgainAndTheCloseLabelChoosesTheSelection) {
    tmtest::WriteFile(FolderCharms + "/en.Hearts.kxclb", kCharmLibrary);
    tmtest::WriteFile(FolderUserCharms + "/Mine.kxclb", "NA,Lone\r\nCO,00FF00\r\n$SHAPE$\r\nUN,GR\r\nFC,0,0,1,1,1\r\n");
    Open(Threads(2));
    LibCharmName = "Mine";
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolCharm), 150);
    EXPECT_EQ(panels_->LbFil->currentIndex(), 1);
    EXPECT_EQ(LibraryCharmCount(), 1);
    EXPECT_TRUE(panels_->LbInf->isHidden());
    EXPECT_EQ(ObjectTable[WindowCharmObject[static_cast<size_t>(slot_)]].Name, "Lone");
    QTest::mouseClick(panels_->LbCl, Qt::LeftButton);
    EXPECT_TRUE(panels_->LbPanel->isHidden());
    EXPECT_EQ(Win().Tool, 0);
}

TEST_F(CharmPanelTest, PalettePopupOffersTheUserPalettesOfThePatternKind) {
    for (const char* n : {"My.Roses.kxpal", "Roses.knt.kxpal", "Rugs.lhk.kxpal", "Plain.kxpal"})
        tmtest::WriteFile(FolderUser + "/" + n, "x");
    tmtest::WriteFile(FolderUser + "/Empty.kxpal", "");
    const auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(LibraryPaletteNames(0)), (std::vector<std::string>{"My.Roses", "Plain"}));
    EXPECT_EQ(LibraryPaletteNames(2), std::vector<std::string>{"Roses"});
    EXPECT_EQ(LibraryPaletteNames(3), std::vector<std::string>{"Rugs"});
    EXPECT_EQ(LibraryPalettePath("Roses", 2), AddBackslash(FolderUser) + "Roses.knt.kxpal");
    Open(Threads(2));
    Win().Tool = kToolMotif;
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolMotif), 150);
    LibraryPaletteMenuFill();
    ASSERT_NE(MenuItem("m_LbOp", 3), nullptr);
    EXPECT_EQ(MenuItem("m_LbOp", 4), nullptr);
    EXPECT_TRUE(MenuIsChecked("m_LbOp", 0));
    const std::string caption = MenuCaptionOf("m_LbOp", 2);
    EXPECT_NE(caption.find("\xAB"), std::string::npos);
    // Choosing a palette file records it for the pattern kind.
    const std::string name = QStringToAnsi(MenuItem("m_LbOp", 2)->data().toString());
    MenuClick("m_LbOp", 2);
    EXPECT_EQ(LibPaletteChoice[0], 2);
    EXPECT_EQ(LibPaletteFile[0], AddBackslash(FolderUser) + name + ".kxpal");
    LibraryPaletteMenuFill();
    EXPECT_TRUE(MenuIsChecked("m_LbOp", 2));
    EXPECT_FALSE(MenuIsChecked("m_LbOp", 0));
    // With fewer files the extra items go; the pattern's own palette empties
    // the path.
    std::filesystem::remove(SysFsPath(FolderUser + "/Plain.kxpal"));
    LibraryPaletteMenuFill();
    EXPECT_NE(MenuItem("m_LbOp", 2), nullptr);
    EXPECT_EQ(MenuItem("m_LbOp", 3), nullptr);
    MenuClick("m_LbOp", 1);
    EXPECT_EQ(LibPaletteChoice[0], 1);
    EXPECT_TRUE(LibPaletteFile[0].empty());
}

// A motif of its own pens.
std::unique_ptr<c_Object> Motif(const std::vector<PalEnt>& pens) {
    ObjectCreateInfo info;
    info.Empty = true;
    auto m = std::make_unique<c_Object>(info);
    m->Width = 2;
    m->Height = 2;
    m->Pens.assign(1, PalEnt{});
    for (const PalEnt& p : pens) m->Pens.push_back(p);
    m->PenCount = static_cast<int16_t>(pens.size());
    return m;
}

TEST_F(CharmPanelTest, MotifsTakeTheCurrentPenOrTheNearestPensOrAlignTheirSymbols) {
    auto doc = Open({tmtest::StripThread("310", 0x000000), tmtest::StripThread("321", 0x0000C0)});
    const PalEnt current = doc->Pens[1];
    // One thread pen: the current pen, whatever its own colour; a bead pen
    // keeps its colour.
    auto one = Motif({tmtest::StripThread("999", 0x00FF00)});
    EXPECT_TRUE(LibraryMotifRecolour(*one, current, 0));
    EXPECT_EQ(one->Pens[1].FlossNo[1], current.FlossNo[1]);
    EXPECT_EQ(one->Pens[1].Colors[1], current.Colors[1]);
    auto bead = Motif({tmtest::StripBead("02000", 0x00FF00)});
    EXPECT_TRUE(LibraryMotifRecolour(*bead, current, 0));
    EXPECT_EQ(bead->Pens[1].FlossNo[1], "02000");
    // Several pens with the pattern's palette: the nearest pens of the
    // pattern; with their own colours they stay.
    auto two = Motif({tmtest::StripThread("800", 0x101010), tmtest::StripThread("801", 0x0000E0)});
    EXPECT_FALSE(LibraryMotifRecolour(*two, current, 0));
    EXPECT_EQ(two->Pens[1].FlossNo[1], "800");
    doc->ClassSetData(0, 0);
    PaletteNearestPen(-1, std::string());
    EXPECT_FALSE(LibraryMotifRecolour(*two, current, 1));
    EXPECT_EQ(two->Pens[1].FlossNo[1], "310");
    EXPECT_EQ(two->Pens[2].FlossNo[1], "321");
    // Symbols: a pen of the pattern's thread takes its symbol; two unknown
    // threads get two different unused symbols of the default font.
    doc->Pens[1].Symbol = 77;
    doc->Pens[1].SymbolFont = "Symbols A";
    auto three = Motif({tmtest::StripThread("310", 0x000000), tmtest::StripThread("900", 0x808080),
                        tmtest::StripThread("901", 0x404040)});
    doc->ClassSetData(0, 0);
    LibraryMotifSymbolsAlign(*three, *doc);
    EXPECT_EQ(three->Pens[1].Symbol, 77);
    EXPECT_EQ(three->Pens[1].SymbolFont, "Symbols A");
    EXPECT_EQ(three->Pens[2].SymbolFont, CfgSymbFont);
    EXPECT_EQ(three->Pens[3].SymbolFont, CfgSymbFont);
    EXPECT_NE(three->Pens[2].Symbol, three->Pens[3].Symbol);
    EXPECT_NE(three->Pens[2].Symbol, 77);
}

} // namespace
