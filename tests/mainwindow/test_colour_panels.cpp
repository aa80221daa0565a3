// The available-colours, colour-properties and symbols panels as a user
// meets them: a palette list is chosen, a floss is found, picked and added
// or used instead, pens get strands, stitch kinds and symbols, ranges and
// palettes are saved as palette files and duplicate pens merged. The reading,
// sorting and searching underneath are tested as plain functions.
#include "ToolStripsSupport.h"
#include "core/UI_Tooltip.h"

#include <functional>
#include <map>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "FileRoadSupport.h"
#include "core/UI_AskMe.h"
#include "core/UI_TellMe.h"
#include "core/b_ListTabs.h"
#include "core/b_Text.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "dialogs/UI_ChooseDup.h"
#include "editor/UI_Editor.h"
#include "dialogs/UI_EdtPal.h"
#include "dialogs/UI_InBetween.h"
#include "dialogs/UI_MyStock.h"
#include "dialogs/UI_SelPal.h"
#include "dialogs/UI_ShwPal.h"
#include "dialogs/UI_SrtPal.h"
#include "dialogs/UI_Usage.h"
#include "mainwindow/b_AvailColours.h"
#include "mainwindow/b_ColourProps.h"
#include "mainwindow/b_PaletteCommands.h"
#include "mainwindow/b_PaletteMenus.h"
#include "mainwindow/b_PatternConversions.h"
#include "mainwindow/b_TickRequests.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_PaletteFile.h"
#include "pattern/b_SaveExport.h"
#include "platform/Ansi.h"
#include "platform/Process.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/b_ThreadStock.h"
#include "mainwindow/b_MenuState.h"

using namespace tme;

namespace {

struct PlxEntry {
    std::string Number, Name;
    int32_t Colour;
};

std::string Le16(int v) { return std::string{static_cast<char>(v & 255), static_cast<char>((v >> 8) & 255)}; }
std::string Le32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return std::string{static_cast<char>(u & 255), static_cast<char>((u >> 8) & 255),
                       static_cast<char>((u >> 16) & 255), static_cast<char>(u >> 24)};
}

// A palette list: numbers as packed texts; kind -1 writes no trailer.
std::string Plx(const std::string& title, const std::string& url, const std::vector<PlxEntry>& entries, int kind = -1,
                int declared = -1) {
    std::string b(3, '\0');
    b += static_cast<char>(title.size()) + title;
    b += Le16(static_cast<int>(url.size())) + url;
    b += Le16(0);
    b += Le16(declared < 0 ? static_cast<int>(entries.size()) : declared);
    for (const PlxEntry& e : entries) {
        b += static_cast<char>(0xC0 + e.Number.size()) + e.Number;
        b += static_cast<char>(e.Name.size()) + e.Name;
        b += Le32(e.Colour);
    }
    if (kind >= 0) b += std::string(1, '\0') + Le16(kind) + Le16(3);
    return b;
}

// ---------------------------------------------------------------------------
// Plain functions

TEST(AvailLists, ReadsTitlesEntriesAndTrailerAndRefusesADamagedList) {
    tmtest::TempDir d;
    const std::vector<PlxEntry> entries{{"310", "Black", 0x000000}, {"B5200", "Snow white", 0xFFFFFF}};
    tmtest::WriteFile(d.file("a.plx"), Plx("Test threads", "www.example.org", entries, 1));
    tmtest::WriteFile(d.file("b.plx"), Plx("No trailer", "", entries));
    tmtest::WriteFile(d.file("c.plx"), Plx("Short", "", entries, -1, 5));
    AvailListFile f;
    ASSERT_TRUE(AvailListFileRead(d.file("a.plx"), f));
    EXPECT_EQ(f.Title, "Test threads");
    EXPECT_EQ(f.Url, "www.example.org");
    ASSERT_EQ(f.Entries.size(), 2u);
    EXPECT_EQ(f.Entries[1].Number, "B5200");
    EXPECT_EQ(f.Entries[1].Colour, 0xFFFFFF);
    EXPECT_TRUE(f.Trailer);
    EXPECT_EQ(f.KindRaw, 1);
    EXPECT_EQ(f.Extra, 3);
    ASSERT_TRUE(AvailListFileRead(d.file("b.plx"), f));
    EXPECT_FALSE(f.Trailer);
    EXPECT_EQ(f.Extra, 1);
    // A count that promises more entries than the file holds: refused, and
    // what was read before stays.
    EXPECT_FALSE(AvailListFileRead(d.file("c.plx"), f));
    EXPECT_EQ(f.Title, "No trailer");
    EXPECT_FALSE(AvailListFileRead(d.file("missing.plx"), f));
}

TEST(AvailLists, RowsComeInTheChosenOrderWithPlainNumbers) {
    const std::vector<AvailListEntry> e{{"3865", "Winter white", 0xF0F8FF},
                                        {"310", "Black", 0x000000},
                                        {"B5200", "Snow", 0xFFFFFF},
                                        {"Ecru", "", 0xC0D0E0}};
    auto texts = [](const std::vector<AvailRow>& rows) {
        std::vector<std::string> t;
        for (const AvailRow& r : rows) t.push_back(r.Text);
        return t;
    };
    EXPECT_EQ(texts(AvailRowsSorted(e, 0)),
              (std::vector<std::string>{"3865\tWinter white", "310\tBlack", "B5200\tSnow", "Ecru\t"}));
    // By number: 310 before 3865 (value), the letters after; no "!" shown.
    EXPECT_EQ(texts(AvailRowsSorted(e, 1)),
              (std::vector<std::string>{"310\tBlack", "3865\tWinter white", "B5200\tSnow", "Ecru\t"}));
    // By name: the nameless entry takes its running key "_0000" first.
    EXPECT_EQ(texts(AvailRowsSorted(e, 2))[0], "Ecru\t");
    EXPECT_EQ(texts(AvailRowsSorted(e, 2))[1], "310\tBlack");
    // Bright to dark: white first, black last; colours travel with the rows.
    const std::vector<AvailRow> bright = AvailRowsSorted(e, 3);
    EXPECT_EQ(bright.front().Colour, 0xFFFFFF);
    EXPECT_EQ(bright.back().Text, "310\tBlack");
}

TEST(AvailLists, NearestRowSkipsRowsWithoutColourAndKeepsTheFirstOfEqualOnes) {
    std::vector<AvailColourKey> keys{AvailKeyOf(-1), AvailKeyOf(0x0000FF), AvailKeyOf(0x0000FF), AvailKeyOf(0xFF0000)};
    EXPECT_EQ(AvailNearestRow(keys, Color(0x0000F0)), 1);
    EXPECT_EQ(AvailNearestRow(keys, Color(0xF00000)), 3);
    EXPECT_EQ(AvailNearestRow({AvailKeyOf(-1)}, Color(0)), -1);
    EXPECT_EQ(AvailNearestRow({}, Color(0)), -1);
}

TEST(AvailLists, FindBoxTriesTheCandidatesInOrder) {
    const std::vector<std::string> rows{"3100\tRed", "310\tBlack", "Ecru\tEcru", "321\tRed", "B5200\tSnow"};
    struct {
        const char* typed;
        int32_t row;
    } const cases[] = {
        {"310", 0},    // no row is exactly "310": the first that begins with it
        {"ecru", 2},   // proper case with "*"
        {"b52", 4},    // upper case with "*"
        {"3?0", 0},    // "?" any one character
        {"3#1", 3},    // "#" one digit
        {"", -1},      // an empty box finds nothing
        {"999", -1},
        {"[x", -1},    // an unclosed list stands for "["
    };
    for (const auto& c : cases) EXPECT_EQ(AvailFindRow(rows, c.typed), c.row) << c.typed;
}

TEST(AvailLists, WildcardComparisonOfWholeTexts) {
    struct {
        const char* text;
        const char* pattern;
        bool match;
    } const cases[] = {{"310\tBlack", "310\t*", true}, {"310", "3*", true},      {"310", "3?", false},
                       {"abc", "a[a-c]c", true},       {"abc", "a[!a-c]c", false}, {"a1", "a#", true},
                       {"aX", "a#", false},            {"", "*", true},           {"ab", "*b*", true},
                       {"[", "[", true},               {"Abc", "abc", false}};
    for (const auto& c : cases) EXPECT_EQ(Like(c.text, c.pattern), c.match) << c.text << " / " << c.pattern;
}

TEST(AvailLists, SymbolGridAndSortStripCells) {
    EXPECT_EQ(SymbolCodeAt(0, 0), 32);
    EXPECT_EQ(SymbolCodeAt(0, 540), 39);
    EXPECT_EQ(SymbolCodeAt(3 * 540 + 10, 2 * 540 + 10), 32 + 3 + 14);
    EXPECT_EQ(SortStripCell(2400, 2400, true), 7);   // the right edge
    EXPECT_EQ(SortStripCell(2400, 2400, false), 8);  // the hint of cell 8
    EXPECT_EQ(SortStripCell(0, 2400, true), 0);
    EXPECT_EQ(MenuCaptionEscape("A&B", 1), "A&&B");
    EXPECT_EQ(MenuCaptionEscape("A&B", 2), " \xAB" "A&&B\xBB");
    EXPECT_EQ(MenuCaptionEscape("A&B", 3), "");
}

TEST(PaletteFiles, NamesBySuffixAndRefusesNamesThatAreNoFileNames) {
    FolderAppData = "/user";
    EXPECT_EQ(PaletteUserFile("Autumn", 0), "/user/Autumn.kxpal");
    EXPECT_EQ(PaletteUserFile("Autumn", 1), "/user/Autumn.emb.kxpal");
    EXPECT_EQ(PaletteUserFile("Autumn", 2), "/user/Autumn.knt.kxpal");
    EXPECT_EQ(PaletteUserFile("Autumn", 3), "/user/Autumn.lhk.kxpal");
    for (const char* bad : {"", ".", "..", "../up", "a/b"}) EXPECT_EQ(PaletteUserFile(bad, 0), "") << bad;
    FolderAppData.clear();
}

TEST(Legend, ScriptByPenKindAndSizeAndTextByStyle) {
    const std::string floss = LegendScript(4, 0, false);
    EXPECT_EQ(floss.rfind("CO,@FAB,@PAL4,@BST,@PAD4\r\nUN,MM\r\nFR,0,0,15,3,1\r\n", 0), 0u) << floss;
    EXPECT_NE(floss.find("FR,-11.85,0.15,2,2,4"), std::string::npos);
    EXPECT_TRUE(floss.size() > 14 && floss.substr(floss.size() - 14) == "$S,-12,0,2,2,4");
    const std::string bead = LegendScript(2, 1, true);
    EXPECT_NE(bead.find("@BST,FFFFFF\r\n"), std::string::npos);
    EXPECT_NE(bead.find("FC,-6.5,-0.5,0.25,0.25,4\r\n"), std::string::npos);
    EXPECT_EQ(bead.find("FR,-5.925"), std::string::npos);
    EXPECT_NE(bead.find("XT,1,0.2\r\nET,1.375,0.05,5.875,1.2,3\r\n$S,-6,0,1,1,2"), std::string::npos);
    // Another kind byte writes no swatch lines.
    EXPECT_EQ(LegendScript(1, 5, false).find("FC,"), std::string::npos);
    EXPECT_EQ(LegendText(3, 0), "/b @PN3.1 /b");
    EXPECT_EQ(LegendText(3, 3), "/b @PN3.1 /b /i @PD3.1 /i - @PI3.1");
    EXPECT_EQ(LegendText(3, 5), "/b @PK3.1 @PN3.1 /b - @PI3.1");
    EXPECT_EQ(LegendText(3, 7), "/b @PK3.1 @PN3.1 /b /i @PD3.1 /i - @PI3.1");
}

// ---------------------------------------------------------------------------
// The panels

class ColourPanelsTest : public tmtest::ToolStripsTest {
protected:
    void SetUp() override {
        ToolStripsTest::SetUp();
        saved_ = {FolderPalettes, FolderUserPalettes, FolderAppData};
        FolderPalettes = temp_.path() + "/Palettes";
        FolderUserPalettes = temp_.path() + "/User";
        FolderAppData = temp_.path() + "/App";
        for (const std::string& f : {FolderPalettes, FolderUserPalettes, FolderAppData}) QDir().mkpath(QString::fromStdString(f));
        tmtest::WriteFile(FolderPalettes + "/DMC.plx",
                          Plx("DMC", "www.example.org",
                              {{"3100", "Red", 0x1020C0},
                               {"310", "Black", 0x000000},
                               {"321", "Christmas red", 0x2020D0},
                               {"B5200", "Snow white", 0xFFFFFF},
                               {"310+321", "Black and red", 0x101060},
                               {"Ecru", "Ecru", 0xC0D0E0}},
                              0));
        tmtest::WriteFile(FolderPalettes + "/ANC.plx", Plx("Anchor", "", {{"403", "Black", 0x000000}}, 0));
        FlossTablesReset();
        FlossKeys = {FlossKey{}, FlossKey{"DMC", 0, 0, 0, "DMC", "DMC"}, FlossKey{"ANC", 0, 0, 0, "Anchor", "Anchor"},
                     FlossKey{"MAD", 0, 0, 0, "Madeira", "Madeira"}};
        FlossKeyCount = 3;
        CfgPalDeflt = "DMC";
        CfgPalOrder = 0;
        StockClear();
        MainForm = &form_;
        form_.show();
    }
    void TearDown() override {
        MainForm = nullptr;
        StockClear();
        FlossTablesReset();
        FolderPalettes = saved_[0];
        FolderUserPalettes = saved_[1];
        FolderAppData = saved_[2];
        ToolStripsTest::TearDown();
    }
    // Opens the panel on the list of the setting PalDeflt.
    void ShowAvailable() {
        PaletteOpClick(0);
        ASSERT_FALSE(panels_->AvPanel->isHidden());
    }
    int Row(const std::string& number) {
        for (int i = 0; i < panels_->AvLst->count(); ++i)
            if (panels_->AvLst->item(i)->text().toStdString().rfind(number + "\t", 0) == 0) return i;
        return -1;
    }
    // The user clicks a row of the floss list.
    void ClickRow(int row, Qt::MouseButton b = Qt::LeftButton) {
        QListWidget* l = panels_->AvLst;
        l->scrollToItem(l->item(row));
        const QPoint at = l->visualItemRect(l->item(row)).center();
        QTest::mouseClick(l->viewport(), b, Qt::NoModifier, at);
    }
    // The user picks an entry of a combo box with the arrow keys (each step
    // is a choice of the user, as on the form).
    static void Pick(QComboBox* box, int index) {
        box->setFocus();
        for (int guard = 0; box->currentIndex() < index && guard < 100; ++guard) QTest::keyClick(box, Qt::Key_Down);
        for (int guard = 0; box->currentIndex() > index && guard < 100; ++guard) QTest::keyClick(box, Qt::Key_Up);
    }
    c_Object& Obj() { return *ObjectOfWindow(slot_); }
    // A menu command that must show the dialog F: true when it came (it is
    // closed with its close box).
    template <typename F>
    static bool Opens(const char* array, int16_t index, const std::function<void(F&)>& look = {}) {
        bool shown = false;
        auto watch = tmtest::WhenShown<F>([&](F& f) {
            shown = true;
            if (look) look(f);
            f.close();
        });
        MenuClick(array, index);
        return shown;
    }
    // The main timer's step draws the swatch strip n of an open dialog's list.
    static void StripServed(int n, QListWidget* list, PictureBox* picture) {
        ASSERT_GT(list->count(), 0) << n;
        StripTop[static_cast<size_t>(n)] = -1;
        picture->ClearPicture();
        ListStripsTick();
        EXPECT_EQ(StripTop[static_cast<size_t>(n)], ListTopIndex(list)) << n;
        EXPECT_TRUE(picture->HasPicture()) << n;
    }
    static StockEntry StockThread(const std::string& number, int32_t colour) {
        StockEntry e;
        e.Brand = "DMC";
        e.Number = number;
        e.Name = "Colour " + number;
        e.Colour = colour;
        e.State = 6;
        return e;
    }

    std::vector<std::string> saved_;
};

// The shipped DMC list in the panel: every row shows its number and its
// whole name (the panel opens as wide as the longest name needs, within the
// reach of its width handle), and the panel's hint says what a click and
// Add do.
TEST_F(ColourPanelsTest, TheAvailableColoursShowWholeNamesAndTheHintSaysWhatAddDoes) {
    const QString shipped = QString::fromStdString(FolderPalettes + "/DMC.plx");
    QFile::remove(shipped);
    ASSERT_TRUE(QFile::copy(QString(TM_SOURCE_DIR) + "/resources/Palettes/DMC.plx", shipped));
    Open(Threads(2));
    // The longest names do not fit the panel's first width. The panel
    // slides open, as it does for the user.
    QListWidget* list = panels_->AvLst;
    const int16_t behaviour = CfgBehavior;
    CfgBehavior = static_cast<int16_t>(CfgBehavior | 32);
    const float first = panels_->AvPanel->Width();
    ShowAvailable();
    CfgBehavior = behaviour;
    ASSERT_GT(list->count(), 400);
    EXPECT_GT(panels_->AvPanel->Width(), first);
    QCoreApplication::processEvents();
    const QFontMetrics fm(list->font());
    const int room = list->viewport()->width();
    // The longest name of the list and the place its name starts at.
    int tab = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QString number = list->item(i)->text().section(QLatin1Char('\t'), 0, 0);
        tab = std::max(tab, fm.horizontalAdvance(number));
    }
    int cut = 0;
    QString longest;
    for (int i = 0; i < list->count(); ++i) {
        const QString name = list->item(i)->text().section(QLatin1Char('\t'), 1);
        if (name.size() > longest.size()) longest = name;
        if (2 + tab + fm.horizontalAdvance(name) + 2 > room) ++cut;
    }
    EXPECT_EQ(cut, 0) << "the list is " << room << " pixels wide; the longest name \"" << longest.toStdString()
                      << "\" needs " << fm.horizontalAdvance(longest);
    EXPECT_LE(panels_->AvPanel->Width(), 4515.0f);
    // The palette-list button moves with the wider box: right of it, whole
    // inside the panel and shown.
    const QRect box = panels_->AvPal->geometry();
    const QRect button = panels_->AvPalSel->geometry();
    EXPECT_GE(button.left(), box.right()) << "box " << box.right() << ", button " << button.left();
    EXPECT_LE(button.right(), panels_->AvPanel->width()) << "panel " << panels_->AvPanel->width();
    EXPECT_TRUE(panels_->AvPalSel->isVisible());
    // It looks like a button that opens a menu: an arrow darker than its face.
    const QImage face = panels_->AvPalSel->grab().toImage();
    int arrow = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            if (qGray(face.pixel(x, y)) < 100) ++arrow;
    EXPECT_GE(arrow, 6) << "the palette-list button shows no arrow";
    panels_->AvPanel->grab().save(QString(tmtest::ShotsDir()) + "/available_colours_panel.png");
    // The row as the list paints it: the name ends inside the list.
    const int row = Row("3753");
    ASSERT_GE(row, 0);
    list->scrollToItem(list->item(row));
    const QImage shot = list->viewport()->grab().toImage();
    shot.save(QString(tmtest::ShotsDir()) + "/available_colours_names.png");
    const std::string hint = LangText(BalloonTextId(8));
    EXPECT_NE(hint.find("Add"), std::string::npos) << hint;
    EXPECT_EQ(hint.find("click a thread to add"), std::string::npos) << hint;
}

TEST_F(ColourPanelsTest, MakersWithoutAListAreOfferedAndSayTheirColoursAreNotAvailable) {
    Open(Threads(2));
    ShowAvailable();
    QComboBox* pal = panels_->AvPal;
    ASSERT_EQ(pal->count(), 3);
    EXPECT_EQ(panels_->AvLst->count(), 6);  // DMC, the setting's list
    EXPECT_TRUE(panels_->AvNote->isHidden());
    int madeira = -1;
    for (int i = 0; i < pal->count(); ++i)
        if (pal->itemText(i).contains(QStringLiteral("Madeira (MAD)"))) madeira = i;
    ASSERT_GE(madeira, 0);
    Pick(pal, madeira);
    EXPECT_EQ(CfgPalDeflt, "MAD");
    EXPECT_EQ(panels_->AvLst->count(), 0);
    EXPECT_FALSE(panels_->AvNote->isHidden());
    EXPECT_NE(panels_->AvNote->text().toStdString().find("Madeira (MAD) are not available"), std::string::npos);
    EXPECT_FALSE(panels_->AvColCmd[0]->isEnabled());
    // Back to a maker with a list.
    Pick(pal, 0);
    EXPECT_TRUE(panels_->AvNote->isHidden());
    EXPECT_GT(panels_->AvLst->count(), 0);
}

// Tools > More > "Load stock from Threadmoor Floss" fills the open
// available-colours panel again (here after the question was refused); a
// closed panel stays closed.
TEST_F(ColourPanelsTest, LoadingTheStockRefillsTheOpenAvailableColours) {
    Open(Threads(2));
    ShowAvailable();
    const int rows = panels_->AvLst->count();
    ASSERT_GT(rows, 0);
    panels_->AvLst->clear();
    {
        auto refuse = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[0]->click(); });
        MenuClick("m_ToolsMoreOp", 2);
    }
    EXPECT_EQ(panels_->AvLst->count(), rows);
    panels_->AvPanel->hide();
    {
        auto refuse = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[0]->click(); });
        MenuClick("m_ToolsMoreOp", 2);
    }
    EXPECT_TRUE(panels_->AvPanel->isHidden());
}

TEST_F(ColourPanelsTest, APickedFlossIsAddedAsAPenAndOneUndoTakesItBack) {
    Open(Threads(2));
    ShowAvailable();
    EXPECT_FALSE(panels_->AvColCmd[0]->isEnabled());
    ClickRow(Row("321"));
    ASSERT_TRUE(panels_->AvColCmd[0]->isEnabled());
    EXPECT_TRUE(MenuIsVisible("m_AvailColOp", 1));  // a single floss may be blended
    QTest::mouseClick(panels_->AvColCmd[0], Qt::LeftButton);
    ASSERT_EQ(Obj().PenCount, 3);
    const PalEnt& p = Obj().Pens[3];
    EXPECT_EQ(p.MakerCode[1], "DMC");
    EXPECT_EQ(p.FlossNo[1], "321");
    EXPECT_EQ(p.FlossName[1], "Christmas red");
    EXPECT_EQ(p.Colors[1], Color(0x2020D0));
    EXPECT_EQ(p.Wish, 47);
    EXPECT_EQ(Win().CurPen, 3);
    // The same floss again: the question, refused, adds nothing.
    {
        auto refuse = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[0]->click(); });
        QTest::mouseClick(panels_->AvColCmd[0], Qt::LeftButton);
    }
    EXPECT_EQ(Obj().PenCount, 3);
    Obj().UndoLoad();
    EXPECT_EQ(Obj().PenCount, 2);
}

TEST_F(ColourPanelsTest, ABlendItemGivesOnePenOfTwoThreadsUndoneAtOnce) {
    Open(Threads(1));
    ShowAvailable();
    ClickRow(Row("310+321"));
    // A blend is never blended further nor offered to the stock.
    EXPECT_FALSE(MenuIsVisible("m_AvailColOp", 1));
    EXPECT_FALSE(MenuIsVisible("m_AvailColOp", 91));
    MenuClick("m_AvailColOp", 0);
    ASSERT_EQ(Obj().PenCount, 2);
    const PalEnt& p = Obj().Pens[2];
    EXPECT_EQ(p.FlossNo[1], "310");
    EXPECT_EQ(p.Strands[1], 1);
    EXPECT_EQ(p.FlossName[1], "Black");
    EXPECT_EQ(p.FlossNo[2], "321");
    EXPECT_EQ(p.FlossName[2], "Christmas red");
    EXPECT_EQ(p.Colors[2], Color(0x2020D0));
    Obj().UndoLoad();
    EXPECT_EQ(Obj().PenCount, 1);
}

TEST_F(ColourPanelsTest, ReplaceFromAListOfBlendsLeavesOneThreadOfTwoStrands) {
    std::vector<PalEnt> pens = Threads(1);
    for (int k = 2; k <= 4; ++k) {
        pens[0].MakerCode[k] = "DMC";
        pens[0].FlossNo[k] = std::to_string(600 + k);
        pens[0].Strands[k] = 1;
    }
    Open(pens);
    tmtest::WriteFile(FolderPalettes + "/DMC+.plx", Plx("DMC blends", "", {{"3865", "Winter white", 0xF0F8FF}}, 0));
    CfgPalDeflt = "DMC+";
    ShowAvailable();
    ASSERT_EQ(CfgPalDeflt, "DMC+");
    ClickRow(0);
    QTest::mouseClick(panels_->AvColCmd[1], Qt::LeftButton);
    const PalEnt& p = Obj().Pens[1];
    EXPECT_EQ(p.FlossNo[1], "3865");
    EXPECT_EQ(p.Strands[1], 2);
    for (int k = 2; k <= 4; ++k) EXPECT_TRUE(TrimChar(p.MakerCode[k], true).empty()) << k;
    // "Save range as palette" and "Edit colours..." are not for lists of blends.
    EXPECT_FALSE(MenuIsEnabled("m_AvailPalOp", 63));
    EXPECT_FALSE(MenuIsEnabled("m_AvailPalOp", 64));
}

TEST_F(ColourPanelsTest, ConvertingAllPensMapsToNearestFlossesAndSharesSymbols) {
    std::vector<PalEnt> pens;
    for (uint32_t c : {0x101010u, 0x000008u, 0x2222D8u}) {
        PalEnt p = tmtest::StripThread("x", c);
        p.MakerCode[1] = "ANC";
        p.MakerName[1] = "Anchor";
        p.Symbol = 0;
        p.SymbolFont.clear();
        pens.push_back(p);
    }
    Open(pens);
    ShowAvailable();
    ClickRow(Row("310"));
    MenuClick("m_AvailColOp", 52);
    c_Object& o = Obj();
    EXPECT_EQ(o.Pens[1].FlossNo[1], "310");
    EXPECT_EQ(o.Pens[2].FlossNo[1], "310");
    EXPECT_EQ(o.Pens[3].FlossNo[1], "321");
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(o.Pens[static_cast<size_t>(p)].MakerCode[1], "DMC") << p;
    // Two pens of one floss share one symbol; the third has its own.
    EXPECT_NE(o.Pens[1].Symbol, 0);
    EXPECT_EQ(o.Pens[2].Symbol, o.Pens[1].Symbol);
    EXPECT_NE(o.Pens[3].Symbol, o.Pens[1].Symbol);
    // Converting again changes nothing and records nothing.
    const int32_t steps = o.UndoEntryCount;
    MenuClick("m_AvailColOp", 52);
    EXPECT_EQ(o.UndoEntryCount, steps);
    // One undo gives back every pen.
    o.UndoLoad();
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(o.Pens[static_cast<size_t>(p)].MakerCode[1], "ANC") << p;
}

TEST_F(ColourPanelsTest, FindBoxAndSortStripWorkTheListAsTheUserTypesAndClicks) {
    Open(Threads(1));
    ShowAvailable();
    panels_->sFnd->setFocus();
    QTest::keyClicks(panels_->sFnd, "310");
    EXPECT_EQ(panels_->AvLst->currentRow(), Row("3100"));
    EXPECT_TRUE(panels_->AvColCmd[0]->isEnabled());
    QTest::keyClick(panels_->sFnd, Qt::Key_Backspace);
    QTest::keyClicks(panels_->sFnd, "0+");
    EXPECT_EQ(panels_->AvLst->currentRow(), Row("310+321"));
    // The strip's third cell sorts by name and empties the find box.
    Press(panels_->sPal, Qt::LeftButton, 2 * 300 + 150, 150);
    EXPECT_EQ(CfgPalOrder, 2);
    EXPECT_EQ(panels_->sFnd->text(), QString());
    EXPECT_EQ(panels_->AvLst->item(0)->text().toStdString(), "310+321\tBlack and red");
    // Beyond the right edge: the last order.
    Press(panels_->sPal, Qt::LeftButton, panels_->sPal->Width() - 1, 150);
    EXPECT_EQ(CfgPalOrder, 7);
}

TEST_F(ColourPanelsTest, RightClicksOpenTheFlossPopUpAndTheSwatchesFollowTheList) {
    Open(Threads(1));
    ShowAvailable();
    ClickRow(Row("B5200"), Qt::RightButton);
    EXPECT_EQ(popups_, std::vector<std::string>{"m_AvailColOp"});
    EXPECT_EQ(panels_->AvLst->currentRow(), Row("B5200"));
    EXPECT_TRUE(MenuIsVisible("m_AvailColOp", 99));
    // The preview's swatch of a row is the row's colour.
    ListStripsTick();
    const QImage& img = panels_->AvPrv->Image();
    const int y0 = static_cast<int>(30 / TwipsPerPixelY) + 2;
    EXPECT_EQ(img.pixel(5, y0) & 0xFFFFFF, ColorToQRgb(Color(0x1020C0)) & 0xFFFFFF);  // 3100, the first row
    // A press below the last row selects nothing and opens nothing.
    popups_.clear();
    MenuVisible("m_AvailColOp", 99, false);
    Press(panels_->AvPrv, Qt::RightButton, 200, 195.0f * 40);
    EXPECT_TRUE(popups_.empty());
    Press(panels_->AvPrv, Qt::RightButton, 200, 195.0f * 1 + 50);
    EXPECT_EQ(popups_, std::vector<std::string>{"m_AvailColOp"});
    EXPECT_EQ(panels_->AvLst->currentRow(), 1);
    EXPECT_FALSE(MenuIsVisible("m_AvailColOp", 99));  // the preview leaves the close items as they are
}

TEST_F(ColourPanelsTest, FromCurrentFlossShowsAHiddenListAgain) {
    std::vector<PalEnt> pens = Threads(1);
    pens[0].MakerCode[1] = "ANC";
    pens[0].MakerName[1] = "Anchor";
    Open(pens);
    tmtest::WriteFile(FolderUserPalettes + "/ANC.plx.hid", "");
    ShowAvailable();
    EXPECT_EQ(panels_->AvPal->count(), 2);  // DMC and Madeira: Anchor is hidden
    AvailPalMenuFill();
    EXPECT_EQ(MenuCaptionOf("m_AvailPalOp", 0), LangText(0x14A1, "1") + " \xAB" "Anchor\xBB");
    MenuClick("m_AvailPalOp", 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(FolderUserPalettes + "/ANC.plx.hid")));
    EXPECT_EQ(CfgPalDeflt, "ANC");
    EXPECT_EQ(panels_->AvLst->count(), 1);
}

// A conversion ends by closing the list panels: the available colours it
// showed the chosen palette in, and the specialty, library and text panels.
TEST_F(ColourPanelsTest, AConversionClosesTheListPanelsAtItsEnd) {
    Open(Threads(2));
    ShowAvailable();
    panels_->CsPanel->show();
    {
        auto accept = tmtest::WhenShown<UI_SelPal>([](UI_SelPal& d) { d.CloseWith(UI_SelPal::kAccept); });
        PatternConvert(90);
    }
    EXPECT_TRUE(panels_->AvPanel->isHidden());
    EXPECT_TRUE(panels_->CsPanel->isHidden());
    // The window the conversion opened closes without asking.
    for (int16_t s = 1; s <= kWindowSlotMax; ++s)
        if (UI_Editor* f = EditorOfSlot(s)) {
            WindowFlagsClear(s, 0x80);
            f->CloseFromProgram();
        }
    QApplication::processEvents();
}

// A long range hands out the symbols 33..255 and then 33 again; the ROS
// range takes the font Arial for every pen; a cross-stitch range keeps two
// strands.
TEST_F(ColourPanelsTest, SavedRangesNumberTheirSymbolsAndFonts) {
    std::vector<PlxEntry> many;
    for (int i = 1; i <= 300; ++i) many.push_back({std::to_string(i), "Colour", 0x010203 * (i % 80)});
    tmtest::WriteFile(FolderPalettes + "/LNG.plx", Plx("Long", "", many, 0));
    tmtest::WriteFile(FolderPalettes + "/ROS.plx", Plx("Rose", "", {{"1", "Pink", 0x8080FF}, {"2", "Red", 0x2020FF}}, 0));
    Open(Threads(1));
    struct Case {
        const char* code;
        const char* name;
        size_t pens;
    } const cases[] = {{"LNG", "Long", 300}, {"ROS", "Roses", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto name = tmtest::WhenShown<QInputDialog>([&](QInputDialog& d) {
            d.setTextValue(QString::fromLatin1(c.name));
            d.accept();
        });
        PaletteSaveFromRange(c.code);
        std::string out;
        ASSERT_TRUE(tmtest::RunPython("pen_records.py", {"decode", FolderAppData + "/" + c.name + ".kxpal"}, &out)) << out;
        std::vector<std::string> lines;
        for (size_t a = 0, b; (b = out.find('\n', a)) != std::string::npos; a = b + 1) lines.push_back(out.substr(a, b - a));
        ASSERT_EQ(lines.size(), c.pens);
        EXPECT_NE(lines[0].find("\"Strands\": [2"), std::string::npos) << lines[0];
        if (std::string(c.code) == "LNG") {
            EXPECT_NE(lines[0].find("\"Symbol\": 33,"), std::string::npos) << lines[0];
            EXPECT_NE(lines[222].find("\"Symbol\": 255,"), std::string::npos) << lines[222];
            EXPECT_NE(lines[223].find("\"Symbol\": 33,"), std::string::npos) << lines[223];
            EXPECT_NE(lines[299].find("\"Symbol\": 109,"), std::string::npos) << lines[299];
        } else {
            for (const std::string& l : lines) EXPECT_NE(l.find("\"SymbolFont\": \"Arial\""), std::string::npos) << l;
        }
    }
}

TEST_F(ColourPanelsTest, ARangeAndThePaletteAreSavedAsPaletteFilesThatAnotherReaderReads) {
    Open(Threads(2), 1);  // a knitting pattern
    ShowAvailable();
    {
        auto name = tmtest::WhenShown<QInputDialog>([](QInputDialog& d) {
            d.setTextValue(QStringLiteral("Range"));
            d.accept();
        });
        MenuClick("m_AvailPalOp", 63);
    }
    const std::string range = FolderAppData + "/Range.knt.kxpal";
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(range)));
    std::string out;
    ASSERT_TRUE(tmtest::RunPython("pen_records.py", {"decode", range}, &out)) << out;
    // Six pens in the list's order, symbols from 33 on, one strand each on a
    // knitting pattern.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6);
    EXPECT_NE(out.find("\"Symbol\": 33"), std::string::npos) << out;
    EXPECT_NE(out.find("\"Symbol\": 38"), std::string::npos) << out;
    EXPECT_NE(out.find("B5200"), std::string::npos);

    // "Save this palette...": the pattern's own pens; refusing to overwrite
    // an existing file leaves it as it was.
    const std::string mine = FolderAppData + "/Mine.knt.kxpal";
    tmtest::WriteFile(mine, "old");
    {
        auto name = tmtest::WhenShown<QInputDialog>([](QInputDialog& d) {
            d.setTextValue(QStringLiteral("Mine"));
            d.accept();
        });
        auto refuse = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[0]->click(); });
        MenuClick("m_PaletteOp", 61);
    }
    EXPECT_EQ(tmtest::ReadFile(mine), "old");
    {
        auto name = tmtest::WhenShown<QInputDialog>([](QInputDialog& d) {
            d.setTextValue(QStringLiteral("Mine"));
            d.accept();
        });
        auto confirm = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        MenuClick("m_PaletteOp", 61);
    }
    out.clear();
    ASSERT_TRUE(tmtest::RunPython("pen_records.py", {"decode", mine}, &out)) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
    EXPECT_NE(out.find("302"), std::string::npos);
}

TEST_F(ColourPanelsTest, ColourPropertiesShowThePenAndChangeItThroughItsControls) {
    std::vector<PalEnt> pens = Threads(2);
    pens[0].MakerCode[2] = "DMC";
    pens[0].MakerName[2] = "DMC";
    pens[0].FlossNo[2] = "321";
    pens[0].Strands[2] = 1;
    Open(pens);
    MenuClick("m_PaletteOp", 1);
    ASSERT_FALSE(panels_->CpPanel->isHidden());
    EXPECT_FALSE(panels_->CpFrm[0]->isHidden());
    EXPECT_FALSE(panels_->CpFrm[1]->isHidden());
    EXPECT_TRUE(panels_->CpFrm[2]->isHidden());
    EXPECT_FALSE(panels_->CpFrm[4]->isHidden());  // a floss pen of a cross-stitch pattern
    EXPECT_TRUE(panels_->CpFrm[6]->isHidden());   // no latch-hook cut
    EXPECT_EQ(panels_->CpStr[0]->currentIndex(), 2);
    EXPECT_NE(panels_->CpInf[1]->text().toStdString().find("DMC 321"), std::string::npos);
    // Three strands of thread 1.
    Pick(panels_->CpStr[0], 3);
    EXPECT_EQ(Obj().Pens[1].Strands[1], 3);
    // No strands of thread 2 removes it after the question.
    {
        auto confirm = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        Pick(panels_->CpStr[1], 0);
    }
    EXPECT_TRUE(TrimChar(Obj().Pens[1].MakerCode[2], true).empty());
    EXPECT_TRUE(panels_->CpFrm[1]->isHidden());  // the panel was filled again
    // The back-stitch box switches its stitch kind off.
    QTest::mouseClick(panels_->CpOpt[3], Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(Obj().Pens[1].Wish, 47 & ~4);
    // The close label closes the panel.
    QTest::mouseClick(panels_->CpCl, Qt::LeftButton);
    EXPECT_TRUE(panels_->CpPanel->isHidden());
}

TEST_F(ColourPanelsTest, APenGetsASymbolFromTheSymbolsPanel) {
    Open(Threads(2));
    MenuClick("m_PaletteOp", 1);
    QTest::mouseClick(panels_->CpCol[0], Qt::LeftButton);
    ASSERT_FALSE(panels_->SmPanel->isHidden());
    ASSERT_GT(panels_->SmFnt->count(), 0);
    SymbolsPanelRefresh(false);
    EXPECT_EQ(TagOf(panels_->SmCl), "-");   // the shown state: the red arrow
    Press(panels_->SmChr[1], Qt::LeftButton, 3 * 540 + 100, 2 * 540 + 100);
    EXPECT_EQ(Obj().Pens[1].Symbol, 49);
    EXPECT_EQ(Obj().Pens[1].SymbolFont, panels_->SmFnt->currentText().toStdString());
    Obj().UndoLoad();
    EXPECT_NE(Obj().Pens[1].Symbol, 49);
    // The arrow closes the panel.
    QTest::mouseClick(panels_->SmCl, Qt::LeftButton);
    EXPECT_TRUE(panels_->SmPanel->isHidden());
}

TEST_F(ColourPanelsTest, MissingSymbolsAreHandedOutFromTheFreeCodes) {
    std::vector<PalEnt> pens = Threads(4);
    pens[0].Symbol = 33;
    pens[1].Symbol = 0;
    pens[2].Symbol = 35;
    pens[3].Symbol = 20;
    Open(pens);
    MenuClick("m_PaletteOp", 1);
    QTest::mouseClick(panels_->CpCol[0], Qt::LeftButton);
    MenuClick("m_SymbolsOp", 51);
    EXPECT_EQ(Obj().Pens[2].Symbol, 34);
    EXPECT_EQ(Obj().Pens[4].Symbol, 36);
    EXPECT_EQ(Obj().Pens[1].Symbol, 33);
    Obj().UndoLoad();
    EXPECT_EQ(Obj().Pens[2].Symbol, 0);
    EXPECT_EQ(Obj().Pens[4].Symbol, 20);
}

TEST_F(ColourPanelsTest, DuplicatePensAreMergedAndOrderAndExchangeWork) {
    std::vector<PalEnt> pens = Threads(3);
    pens[2] = pens[0];  // pen 3 duplicates pen 1
    auto o = Open(pens);
    o->CellRecords = {CellRecord{}, CellRecord{3, 3, 3, 3, 0}};
    o->CellGrid(1, 1) = 1;
    o->ClassSetData(0, 0);
    {
        auto confirm = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        auto told = tmtest::WhenShown<UI_TellMe>([](UI_TellMe& f) { f.Btn[0]->click(); });
        MenuClick("m_PaletteOp", 6);
    }
    EXPECT_EQ(o->CellRecords[static_cast<size_t>(o->CellGrid(1, 1))].PenTL, 1);
    // The strip's order.
    MenuClick("m_PalOrder", 3);
    EXPECT_EQ(PalStripOrder, 3);
    MenuClick("m_PalOrder", 0);
    // Exchanging the current pen with the dropped one.
    Win().CurPen = 1;
    Win().DropPen = 2;
    o->CellGrid(1, 1) = o->CellRecords.Intern(CellRecord{1, 1, 1, 1, 0});
    o->ClassSetData(0, 0);
    MenuClick("m_PalDragOp", 0);
    EXPECT_EQ(o->CellRecords[static_cast<size_t>(o->CellGrid(1, 1))].PenTL, 2);
    MenuClick("m_PalDragOp", 99);  // "Close this menu" changes nothing
    EXPECT_EQ(o->CellRecords[static_cast<size_t>(o->CellGrid(1, 1))].PenTL, 2);
}

TEST_F(ColourPanelsTest, TheLegendObjectIsPreparedOnceAndFollowsTheChoices) {
    Open(Threads(2));
    Win().Tool = 1;
    Win().PickOnce = 0;
    LegendOptions = 7;
    const int32_t steps = Obj().UndoEntryCount;
    MenuClick("m_PaletteOpLgd", 12);
    const int16_t first = InsertObjectTables[2][static_cast<size_t>(slot_)];
    ASSERT_NE(first, 0);
    EXPECT_EQ(Win().Tool, 11);
    EXPECT_EQ(Win().PickOnce, 1);
    EXPECT_EQ(Obj().UndoEntryCount, steps + 1);
    EXPECT_EQ(ObjectTable[first].Texts[0], "$PST$");
    // The small size while placing: made again at once, in place of the
    // first (one prepared object), and no further undo step in view kind 11.
    MenuClick("m_PaletteOpLgd", 10);
    EXPECT_EQ(LegendOptions & 8, 8);
    EXPECT_EQ(Win().PickOnce, 2);
    const int16_t second = InsertObjectTables[2][static_cast<size_t>(slot_)];
    EXPECT_NE(second, 0);
    EXPECT_EQ(ObjectTable[first].InUse == 0 || first == second, true);
    EXPECT_EQ(Obj().UndoEntryCount, steps + 1);
    // The window's own pattern is the live one again.
    EXPECT_EQ(PenCount, 2);

    // The program re-selects the charm tool (a rebuild of its panel): the
    // placing goes on with the user's choices, made again; the charm
    // library does not open over it.
    MenuClick("m_PaletteOpLgd", 3);
    ToolReselect(11);
    EXPECT_EQ(LegendOptions & 7, 3);
    EXPECT_EQ(Win().PickOnce, 2);
    EXPECT_NE(InsertObjectTables[2][static_cast<size_t>(slot_)], 0);
    EXPECT_TRUE(panels_->LbPanel->isHidden());
    EXPECT_EQ(Win().Tool, 11);

    // The user presses a tool: the placing ends, and a later choice of
    // style or size is only remembered for the next legend.
    ToolPaletteMouseDown(1, 0, ToolButtonCentre(1), 150.0f);
    EXPECT_EQ(Win().PickOnce, 0);
    const int16_t kept = InsertObjectTables[2][static_cast<size_t>(slot_)];
    int used = 0;
    for (int32_t i = 0; i <= ObjectTableCount; ++i) used += ObjectTable[i].InUse != 0;
    MenuClick("m_PaletteOpLgd", 5);
    MenuClick("m_PaletteOpLgd", 9);
    EXPECT_EQ(LegendOptions, 5);
    int usedAfter = 0;
    for (int32_t i = 0; i <= ObjectTableCount; ++i) usedAfter += ObjectTable[i].InUse != 0;
    EXPECT_EQ(usedAfter, used) << "a legend object was made after its placing had ended";
    EXPECT_EQ(InsertObjectTables[2][static_cast<size_t>(slot_)], kept);
    EXPECT_NE(Win().Tool, 11);
    LegendOptions = 0;
}

// A re-selection of the charm tool by the program (a save that brings the
// window back, a rebuilt panel) goes on only with a legend still waiting to
// be placed: with the legend placed (its object gone) it makes none and the
// placing is over.
TEST_F(ColourPanelsTest, AReselectionAfterThePlacingMakesNoLegend) {
    Open(Threads(2));
    Win().Tool = 11;
    Win().PickOnce = 1;
    InsertObjectTables[2][static_cast<size_t>(slot_)] = 0;
    const auto used = [] {
        int n = 0;
        for (int32_t i = 0; i <= ObjectTableCount; ++i) n += ObjectTable[i].InUse != 0;
        return n;
    };
    const int before = used();
    ToolReselect(11);
    EXPECT_EQ(used(), before) << "the program made a legend of its own";
    EXPECT_EQ(InsertObjectTables[2][static_cast<size_t>(slot_)], 0);
    EXPECT_EQ(Win().PickOnce, 0);
    // The window comes back after a save: the requests of the main timer
    // make none either.
    WindowFlagsSet(slot_, 4, false);
    MainTickPanelRequests(true, 1);
    EXPECT_EQ(used(), before);
    EXPECT_EQ(InsertObjectTables[2][static_cast<size_t>(slot_)], 0);
}

// The built editor under a real X server: the available-colours panel opened
// from the palette strip's pop-up, a floss found and added from the floss
// list's pop-up, a line stitched with it, the symbols panel opened from the
// colour properties and a symbol given; the saved file is read by the
// independent decoder.
// Every palette command that belongs to a dialog opens it, from the palette
// strip's pop-up, its sub-menus, the drag pop-up and the palette lists' menu.
TEST_F(ColourPanelsTest, ThePaletteCommandsOpenTheirDialogs) {
    std::vector<PalEnt> pens = Threads(3);
    pens[2] = pens[0];
    pens[2].Strands[1] = 1;  // the same thread in one strand: the user chooses
    auto o = Open(pens);
    o->CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    o->CellGrid(1, 1) = 1;
    o->ClassSetData(0, 0);
    StockAppend(StockThread("321", 0x2020D0));
    StockSave(false, false);
    ShowAvailable();
    // Each dialog's list gets its swatch strip from the main timer.
    EXPECT_TRUE(Opens<UI_Usage>("m_PaletteOp", 62, [](UI_Usage& f) { StripServed(4, f.Pal, f.Prv); }));
    EXPECT_TRUE(Opens<UI_MyStock>("m_PaletteOp", 64, [](UI_MyStock& f) { StripServed(8, f.cCol, f.cPrv); }));
    EXPECT_TRUE(Opens<UI_SrtPal>("m_PalOrder", 12, [](UI_SrtPal& f) { StripServed(5, f.Pal, f.Prv); }));
    Win().CurPen = 1;
    Win().DropPen = 2;
    EXPECT_TRUE(Opens<UI_InBetween>("m_PalDragOp", 2, [](UI_InBetween& f) {
        if (f.Pal->count() > 0) StripServed(6, f.Pal, f.Prv);
    }));
    EXPECT_TRUE(Opens<UI_ShwPal>("m_AvailPalOp", 61));
    EXPECT_TRUE(Opens<UI_MyStock>("m_AvailPalOp", 62));
    EXPECT_TRUE(Opens<UI_EdtPal>("m_AvailPalOp", 64, [](UI_EdtPal& f) { StripServed(9, f.Pal, f.Prv); }));
    // Closed, the dialogs' strips are let go.
    for (int n = 4; n <= 9; ++n) EXPECT_EQ(StripTop[static_cast<size_t>(n)], 0) << n;
    // Merging by thread alone: the question, then the choice between the two
    // pens of DMC 301; the one chosen (the second, in one strand) stays.
    {
        auto loose = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[0]->click(); });
        auto told = tmtest::WhenShown<UI_TellMe>([](UI_TellMe& f) { f.Btn[0]->click(); });
        bool chose = false;
        auto choose = tmtest::WhenShown<UI_ChooseDup>([&](UI_ChooseDup& f) {
            chose = true;
            ASSERT_EQ(f.Opt.size(), 2u);
            f.Opt[1]->setChecked(true);
            f.Btn->click();
        });
        MenuClick("m_PaletteOp", 6);
        EXPECT_TRUE(chose);
    }
    const PalEnt& kept = Obj().Pens[static_cast<size_t>(Obj().CellRecords[static_cast<size_t>(Obj().CellGrid(1, 1))].PenTL)];
    EXPECT_EQ(kept.FlossNo[1], "301");
    EXPECT_EQ(kept.Strands[1], 1);
}

// The duplicate choice closed with its close box keeps the first pen of the
// group: no cell loses its pen.
TEST_F(ColourPanelsTest, AClosedDuplicateChoiceKeepsTheFirstPen) {
    std::vector<PalEnt> pens = Threads(2);
    pens.push_back(pens[0]);
    pens[2].Strands[1] = 1;
    auto o = Open(pens);
    o->CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{3, 3, 3, 3, 0}};
    o->CellGrid(1, 1) = 1;
    o->CellGrid(2, 1) = 2;
    o->ClassSetData(0, 0);
    {
        auto loose = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[0]->click(); });
        auto told = tmtest::WhenShown<UI_TellMe>([](UI_TellMe& f) { f.Btn[0]->click(); });
        auto choose = tmtest::WhenShown<UI_ChooseDup>([](UI_ChooseDup& f) { f.close(); });
        MenuClick("m_PaletteOp", 6);
    }
    for (int x : {1, 2}) {
        const int16_t pen = Obj().CellRecords[static_cast<size_t>(Obj().CellGrid(x, 1))].PenTL;
        ASSERT_GE(pen, 1) << x;
        EXPECT_EQ(Obj().Pens[static_cast<size_t>(pen)].FlossNo[1], "301") << x;
        EXPECT_EQ(Obj().Pens[static_cast<size_t>(pen)].Strands[1], 2) << x;
    }
}

// The dialogs' lists get their swatch strips from the main timer while they
// are open, and not after.
TEST_F(ColourPanelsTest, TheUsageDialogsSwatchesComeFromTheMainTimer) {
    std::vector<PalEnt> pens = Threads(2);
    pens[0].Colors[0] = pens[0].Colors[1] = Color(0x2020D0);
    auto o = Open(pens);
    o->CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    o->CellGrid(1, 1) = 1;
    o->ClassSetData(0, 0);
    QRgb first = 0;
    int rows = 0;
    EXPECT_TRUE(Opens<UI_Usage>("m_PaletteOp", 62, [&](UI_Usage& f) {
        rows = f.Pal->count();
        ListStripsTick();
        const QImage& img = f.Prv->Image();
        for (int r = 0; r < f.Pal->count(); ++r) {
            if (ListItemData(f.Pal, r) < 0) continue;
            // The swatch of the first row with a colour, level with the row.
            const int y = static_cast<int>((30 + 195 * r) / TwipsPerPixelY) + 2;
            if (y < img.height()) first = img.pixel(5, y) & 0xFFFFFF;
            break;
        }
    }));
    ASSERT_GT(rows, 0);
    EXPECT_EQ(first, ColorToQRgb(Color(0x2020D0)) & 0xFFFFFF);
    EXPECT_EQ(StripTop[4], 0);
}

// "Add to my stock" and "Remove from my stock" write the stock file at once;
// the rows' marks follow the entries.
TEST_F(ColourPanelsTest, TheFlossPopUpKeepsTheStock) {
    Open(Threads(1));
    ShowAvailable();
    // No stock yet: the palette lists' menu offers no stock dialog.
    AvailPalMenuFill();
    EXPECT_FALSE(MenuIsEnabled("m_AvailPalOp", 62));
    for (const char* number : {"310", "321"}) {
        ClickRow(Row(number));
        AvailColMenuEnable();
        ASSERT_TRUE(MenuIsVisible("m_AvailColOp", 91)) << number;
        MenuClick("m_AvailColOp", 91);
    }
    ASSERT_TRUE(StockFileExists());
    StockClear();
    StockLoad();
    ASSERT_EQ(StockCount, 2);
    EXPECT_EQ(StockEntries[1].Number, "310");
    EXPECT_EQ(StockEntries[2].Number, "321");
    EXPECT_EQ(StockEntries[2].Colour, 0x2020D0);
    EXPECT_EQ(StockEntries[2].State, 6);
    EXPECT_EQ(AvailRowStock[static_cast<size_t>(Row("310"))], 1);
    EXPECT_EQ(AvailRowStock[static_cast<size_t>(Row("321"))], 2);
    EXPECT_EQ(AvailRowStock[static_cast<size_t>(Row("3100"))], 0);
    // The panel filled again reads the marks from the stock file.
    StockClear();
    PaletteOpClick(0);
    EXPECT_EQ(AvailRowStock[static_cast<size_t>(Row("310"))], 1);
    EXPECT_EQ(AvailRowStock[static_cast<size_t>(Row("321"))], 2);
    EXPECT_EQ(AvailRowStock[static_cast<size_t>(Row("3100"))], 0);
    // Removing 310 moves 321 to entry 1, and its row's hint still names it.
    ClickRow(Row("310"));
    AvailColMenuEnable();
    EXPECT_FALSE(MenuIsVisible("m_AvailColOp", 91));
    ASSERT_TRUE(MenuIsVisible("m_AvailColOp", 92));
    MenuClick("m_AvailColOp", 92);
    EXPECT_EQ(AvailRowStock[static_cast<size_t>(Row("310"))], 0);
    EXPECT_EQ(AvailRowStock[static_cast<size_t>(Row("321"))], 1);
    EXPECT_NE(AvailPreviewHint(Row("321")).find("DMC 321"), std::string::npos);
    StockClear();
    StockLoad();
    ASSERT_EQ(StockCount, 1);
    EXPECT_EQ(StockEntries[1].Number, "321");
    // The palette lists' menu offers the stock dialog once the stock holds a thread.
    AvailPalMenuFill();
    EXPECT_TRUE(MenuIsEnabled("m_AvailPalOp", 62));
}

// A damaged stock file is reported and left as it is: the panel shows no
// marks and adding a floss changes nothing.
TEST_F(ColourPanelsTest, ADamagedStockIsLeftAsItIs) {
    // A count of 32767 threads in a file of a few bytes.
    tmtest::WriteFile(StockFilePath(), std::string(20, 'x') + std::string("\xFF\x7F") + "not a stock");
    const std::string before = tmtest::ReadFile(StockFilePath());
    Open(Threads(1));
    ShowAvailable();
    for (int16_t s : AvailRowStock) EXPECT_EQ(s, 0);
    ClickRow(Row("321"));
    AvailColMenuEnable();
    std::string told;
    {
        auto tell = tmtest::WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            told = QStringToAnsi(f.Txt->text());
            f.Btn[0]->click();
        });
        MenuClick("m_AvailColOp", 91);
    }
    EXPECT_NE(told.find("cannot be read"), std::string::npos) << told;
    EXPECT_EQ(tmtest::ReadFile(StockFilePath()), before);
}

// "Use colours in stock": every pen whose thread the stock lacks takes the
// nearest stock thread, one undo step takes all back.
TEST_F(ColourPanelsTest, UseColoursInStockTakesTheNearestStockThreads) {
    StockAppend(StockThread("321", 0x2020D0));
    StockAppend(StockThread("310", 0x000000));
    StockAppend(StockThread("B5200", 0xFFFFFF));
    StockSave(false, false);
    StockClear();
    std::vector<PalEnt> pens = Threads(3);
    pens[0].Colors[0] = pens[0].Colors[1] = Color(0x1010C0);  // reddish: 321
    pens[1].Colors[0] = pens[1].Colors[1] = Color(0x101010);  // dark: 310
    pens[2].FlossNo[1] = "B5200";                              // in stock: kept
    pens[2].Colors[0] = pens[2].Colors[1] = Color(0xFFFFFF);
    Open(pens);
    std::string told;
    {
        auto tell = tmtest::WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            told = QStringToAnsi(f.Txt->text());
            f.Btn[0]->click();
        });
        MenuClick("m_PaletteOp", 8);
    }
    std::map<std::string, int> numbers;
    for (int16_t p = 1; p <= Obj().PenCount; ++p) ++numbers[Obj().Pens[p].FlossNo[1]];
    EXPECT_EQ(numbers["321"], 1);
    EXPECT_EQ(numbers["310"], 1);
    EXPECT_EQ(numbers["B5200"], 1);
    EXPECT_NE(told.find('2'), std::string::npos) << told;
    Obj().UndoLoad();
    numbers.clear();
    for (int16_t p = 1; p <= Obj().PenCount; ++p) ++numbers[Obj().Pens[p].FlossNo[1]];
    EXPECT_EQ(numbers["301"], 1);
    EXPECT_EQ(numbers["302"], 1);
    EXPECT_EQ(numbers["B5200"], 1);
}

TEST(ColourPanelsUnderX, AFlossIsPickedStitchedAndGivenASymbol) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    tmtest::TempDir dir;
    const std::string tempBefore = FolderTemp;
    FolderTemp = dir.path();
    WindowTableReset();
    ObjectTableReset();
    ftest::FileRoadLive(30, 20, 2, "Panels");
    // Pen 1 magenta marks cells (2, 2) and (14, 10); pen 2 green; the rest is empty.
    const uint32_t colours[3] = {0, 0xFF00FF, 0x00AA00};
    for (int16_t i = 1; i <= 2; ++i)
        for (int k = 0; k <= 4; ++k) Pens[static_cast<size_t>(i)].Colors[k] = Color(colours[i]);
    for (int32_t y = 1; y <= 20; ++y)
        for (int32_t x = 1; x <= 30; ++x) CellGrid(x, y) = 0;
    CellGrid(2, 2) = 1;
    CellGrid(14, 10) = 1;
    const int16_t slot = ftest::FileRoadWindow(false);
    WindowTable[slot].Tool = 0;
    WindowTable[slot].CurPen = 1;
    const std::string path = dir.file("Panels.kxpat");
    SavePath = path;
    const bool saved = PatternSaveAs(slot, false, true);
    FolderTemp = tempBefore;
    WindowTableReset();
    ObjectTableReset();
    ASSERT_TRUE(saved) << SaveFailReason;
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_colour_panels.py", program.toStdString(), path,
         (build + QStringLiteral("/shots")).toStdString()},
        {}, 240000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or 7zz is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}

} // namespace

namespace {

// Under X with a window manager, every palette command of the menus opens
// its dialog in the running editor (the script drives the pop-ups with the
// mouse and keeps a picture of each dialog).
TEST(ColourPanelsUnderX, EveryPaletteCommandOpensItsDialog) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    tmtest::TempDir dir;
    const std::string tempBefore = FolderTemp;
    const std::string appBefore = FolderAppData;
    FolderTemp = dir.path();
    FolderAppData = dir.path();
    WindowTableReset();
    ObjectTableReset();
    ftest::FileRoadLive(30, 20, 3, "Palettes");
    // Pen 1 magenta, pen 2 green, pen 3 the thread of pen 1 in one strand.
    const uint32_t colours[4] = {0, 0xFF00FF, 0x00AA00, 0x880088};
    for (int16_t i = 1; i <= 3; ++i)
        for (int k = 0; k <= 4; ++k) Pens[static_cast<size_t>(i)].Colors[k] = Color(colours[i]);
    Pens[3].FlossNo[1] = Pens[1].FlossNo[1];
    Pens[3].Strands[1] = 1;
    for (int32_t y = 1; y <= 20; ++y)
        for (int32_t x = 1; x <= 30; ++x) CellGrid(x, y) = 0;
    CellGrid(2, 2) = 1;
    CellGrid(14, 10) = 2;
    CellGrid(20, 12) = 3;
    const int16_t slot = ftest::FileRoadWindow(false);
    WindowTable[slot].Tool = 0;
    WindowTable[slot].CurPen = 1;
    const std::string path = dir.file("Palettes.kxpat");
    SavePath = path;
    const bool saved = PatternSaveAs(slot, false, true);
    // A stock of two threads.
    StockClear();
    for (const auto& [number, colour] : {std::pair{"321", 0x2020D0}, std::pair{"310", 0x000000}}) {
        StockEntry e;
        e.Brand = "DMC";
        e.Number = number;
        e.Name = "Colour";
        e.Colour = colour;
        e.State = 6;
        StockAppend(e);
    }
    StockSave(false, false);
    const std::string stock = StockFilePath();
    StockClear();
    FolderTemp = tempBefore;
    FolderAppData = appBefore;
    WindowTableReset();
    ObjectTableReset();
    ASSERT_TRUE(saved) << SaveFailReason;
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_palette_dialogs.py", program.toStdString(), path, stock,
         (build + QStringLiteral("/shots")).toStdString()},
        {}, 300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
}

} // namespace
