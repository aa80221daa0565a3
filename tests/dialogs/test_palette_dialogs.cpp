// The palette dialogs driven through their answers: the palette list
// selection, show palettes, the palette editor with the import of other
// programs' palette files, the palette order, in-between colours, the
// duplicate choice and thread usage; and saving a maker's list as a palette.
#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "CursorSupport.h"
#include "TestSupport.h"
#include "core/LangSupport.h"
#include "core/UI_AskMe.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ListTabs.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "mainwindow/b_AvailColours.h"
#include "dialogs/UI_ChooseDup.h"
#include "dialogs/UI_EdtPal.h"
#include "dialogs/UI_InBetween.h"
#include "dialogs/UI_SelPal.h"
#include "dialogs/UI_ShwPal.h"
#include "dialogs/UI_SrtPal.h"
#include "dialogs/UI_Usage.h"
#include "mainwindow/b_MenuState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_ListFiles.h"
#include "pattern/b_PaletteImport.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_ThreadStock.h"
#include "pattern/c_Object.h"
#include "platform/FileLayer.h"
#include "platform/PictureBox.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::WhenShown;
using tmtest::WriteFile;

namespace {

// One list row before encoding. Colour keeps red in its low byte, so 0x8080FF has red 255 with
// green and blue 128, and -1 marks an entry that has no colour.
struct ListEntry {
    std::string Number;
    std::string Name;
    int32_t Colour;
};

// A palette list; trailer -1 leaves the trailer out.
std::string ListBytes(const std::string& title, const std::vector<ListEntry>& entries, int kind = 0, int bits = 1,
                      bool trailer = true) {
    tmtest::Out o;
    // The head is three zero bytes, the title, two empty texts and a 16-bit entry count. The count
    // is taken from the entries, so a file whose count disagrees with its content has to be
    // written by hand, as BAD.plx is.
    o.raw(std::string(3, '\0')).s8(title).s16("").s16("").i16(static_cast<int>(entries.size()));
    for (const ListEntry& e : entries) {
        // A number counts as digits only without a leading zero, since storing "01" as an integer
        // would lose the zero. Such numbers, and those with letters, go out as packed text.
        const bool digits = !e.Number.empty() && e.Number[0] != '0' &&
                            e.Number.find_first_not_of("0123456789") == std::string::npos;
        // Two integer forms keep the file short: "2" becomes the bytes 0 and 2, while "310" is
        // above 255 and becomes 0x40 followed by a 16-bit 310.
        if (digits && std::stoi(e.Number) <= 255) o.u8(0).u8(std::stoi(e.Number));
        else if (digits) o.u8(0x40).i16(std::stoi(e.Number));
        else o.packedText(e.Number);
        o.s8(e.Name).i32(e.Colour);
    }
    // The trailer holds the kind and the use bits that decide where a list is offered. When it is
    // left out, the kind and bits arguments have no effect.
    if (trailer) o.u8(0).i16(kind).i16(bits);
    return o.b;
}

// Fixture that gives each test its own folder tree and resets the global tables. The dialogs work
// on globals, so a test prepares those, opens a dialog and then reads the globals or the files
// back.
class PaletteDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order here is a contract with TearDown, which restores by index: 0 to 2 are the
        // palette, user palette and temp folders, 3 is the default palette code.
        saved_ = {FolderPalettes, FolderUserPalettes, FolderTemp, CfgPalDeflt};
        for (const char* sub : {"user", "palettes", "userpal", "temp"})
            QDir().mkpath(QString::fromStdString(dir_.file(sub)));
        FolderAppData = dir_.file("user");
        FolderPalettes = dir_.file("palettes");
        FolderUserPalettes = dir_.file("userpal");
        FolderTemp = dir_.file("temp");
        // The real language files are used and English is fixed, because the tests compare visible
        // texts such as "3 lists" and "Length (cm)". Both settings have to be in place before
        // LangLoad runs.
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        CfgShwHKeys = 0;
        LangLoad();
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        DialogOpen.fill(0);
        CfgPatDefCP = {"DMC", "RH2", "MCG", ""};
        CfgPalDeflt = "DMC";
        CfgDspUnits = 0;
    }
    // Clears the stock, object, window and pattern globals before the saved folders come back, so
    // that nothing built on this test's files reaches the next test.
    void TearDown() override {
        StockClear();
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        FolderPalettes = saved_[0];
        FolderUserPalettes = saved_[1];
        FolderTemp = saved_[2];
        CfgPalDeflt = saved_[3];
    }
    // A window of a live pattern with the given pens (one thread each).
    int16_t WindowWithPens(const std::vector<ListEntry>& pens, const std::string& maker = "DMC") {
        PatternReset(false);
        // The 10 by 10 size is set between the two resets, so the second one, which makes the
        // pattern live, already runs with it.
        PatWidth = 10;
        PatHeight = 10;
        PatternReset(true);
        PenCount = static_cast<int16_t>(pens.size());
        for (size_t i = 0; i < pens.size(); ++i) {
            // Pens and their threads count from 1, so entry 0 of the vector becomes pen 1 and its
            // thread data goes to index 1. Colors[0] gets the same value as thread 1, as the pen
            // has no other thread to blend with.
            PalEnt& p = Pens[i + 1];
            p.MakerCode[1] = maker;
            p.MakerName[1] = maker;
            p.FlossNo[1] = pens[i].Number;
            p.FlossName[1] = pens[i].Name;
            p.Colors[0] = p.Colors[1] = Color(static_cast<uint32_t>(pens[i].Colour));
            p.Strands[1] = 2;
            p.Wish = 47;
        }
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        // Links the slot to the new object; the tests later reach the pattern with
        // ObjectOfWindow(slot).
        WindowTable[slot].ObjIndex = doc;
        return slot;
    }
    tmtest::TempDir dir_;
    tmtest::LangStateGuard langGuard_;
    std::vector<std::string> saved_;
};

// ---------------------------------------------------------------------------
// Palette list selection

TEST_F(PaletteDialogsTest, ListsAreOfferedByTheirKindBits) {
    // The bits say which uses a list suits: 1 for kind 0, 8 for kind 1 and 128 for kind 2. With 1
    // + 8 this list appears for the first two and not for the third.
    WriteFile(FolderPalettes + "/DMC.plx", ListBytes("DMC", {{"310", "Black", 0}, {"2", "Tin", 0x808080}}, 0, 1 + 8));
    // Without a trailer the list is still offered for kind 0, but for neither of the other two.
    WriteFile(FolderPalettes + "/OLD.plx", ListBytes("Old list", {{"1", "One", 0}}, 0, 1, false));
    // This list carries all three bits yet is expected in no result, because its own kind is 1:
    // the bits alone do not get a list offered.
    WriteFile(FolderPalettes + "/DEL.plx", ListBytes("Beads", {{"1", "One", 0}}, 1, 1 + 8 + 128));
    WriteFile(FolderPalettes + "/RUG.plx", ListBytes("Rug yarn", {{"1", "One", 0}}, 0, 128));
    // Announces nine entries and then ends, so reading fails and the list is skipped. The explicit
    // length 13 keeps the embedded zero bytes, and the literal is split because "B" would
    // otherwise be read as a further hex digit of \x03.
    WriteFile(FolderPalettes + "/BAD.plx", std::string("\0\0\0\x03" "Bad\0\0\0\0\x09\0", 13));
    auto codes = [](int16_t kind) {
        std::vector<std::string> out;
        for (const OfferedList& l : OfferedListsFor(kind, FolderPalettes)) out.push_back(l.Code);
        return out;
    };
    EXPECT_EQ(codes(0), (std::vector<std::string>{"DMC", "OLD"}));
    EXPECT_EQ(codes(1), (std::vector<std::string>{"DMC"}));
    EXPECT_EQ(codes(2), (std::vector<std::string>{"RUG"}));
    EXPECT_EQ(OfferedListsFor(0, FolderPalettes)[0].Count, 2);
}

// Runs the dialog four times, once per way of leaving it: the confirm button, the cancel button,
// Escape and the close box. Only the first may hand back a code.
TEST_F(PaletteDialogsTest, TheSelectionDialogHandsBackTheChosenListOrNothing) {
    WriteFile(FolderPalettes + "/DMC.plx", ListBytes("DMC", {{"310", "Black", 0}, {"10", "Ten", 1}, {"2", "Two", 2}}));
    WriteFile(FolderPalettes + "/ANC.plx", ListBytes("Anchor", {{"1", "One", 0}}));
    // The user's copy gives the colours; the program's copy the title and count.
    WriteFile(FolderUserPalettes + "/ANC.plx", ListBytes("Anchor", {{"1", "One", 0x123456}, {"5", "Five", 0}}));
    // No list has this code, which forces the dialog to fall back to its first row. It is set
    // again at the end of every round, since the dialog overwrites it.
    CfgPatDefCP[0] = "Nothing";
    for (int way = 0; way < 4; ++way) {
        // The handler is set up before PaletteListChoose because that call returns only after the
        // dialog has closed; the checks and the closing click have to run while it is open.
        const auto shown = WhenShown<UI_SelPal>([way](UI_SelPal& f) {
            ASSERT_EQ(f.Pal[0]->count(), 2);
            EXPECT_EQ(ListText(f.Pal[0], 0), " 1\tAnchor");
            EXPECT_EQ(ListText(f.Pal[0], 1), " 3\tDMC");
            // The remembered list is not offered: the first row, remembered at once.
            EXPECT_EQ(f.Pal[0]->currentRow(), 0);
            EXPECT_EQ(CfgPatDefCP[0], "ANC");
            // Two rows, though the list of palettes shows a count of 1 for Anchor: the colours are
            // read from the user's copy, the count from the program's.
            ASSERT_EQ(f.Pal[1]->count(), 2);
            EXPECT_EQ(ListItemData(f.Pal[1], 0), 0x123456);
            f.Pal[0]->setCurrentRow(1);
            // Numbers sort by value, giving 2, 10, 310. Sorting them as text would put "10" first.
            EXPECT_EQ(ListText(f.Pal[1], 0), "2\tTwo");  // number order
            EXPECT_EQ(ListText(f.Pal[1], 2), "310\tBlack");
            EXPECT_EQ(DialogOpen[9], -1);
            if (way == 0) QTest::mouseClick(f.cBtn[1], Qt::LeftButton);
            else if (way == 1) QTest::mouseClick(f.cBtn[0], Qt::LeftButton);
            else if (way == 2) QTest::keyClick(&f, Qt::Key_Escape);
            else f.close();
        });
        const std::string chosen = PaletteListChoose(0);
        EXPECT_EQ(chosen, way == 0 ? "DMC" : "") << way;
        // Holds for all four ways: moving to a row is remembered at once, so cancelling withholds
        // the result but does not undo the remembered code.
        EXPECT_EQ(CfgPatDefCP[0], "DMC");
        EXPECT_EQ(BusyCounter, 0);
        // The open flag was -1 while the dialog ran and has to be 0 again however it was closed,
        // just as the busy counter has to balance.
        EXPECT_EQ(DialogOpen[9], 0);
        CfgPatDefCP[0] = "Nothing";
    }
    // No list suits latch hooking: the dialog stays usable and hands back nothing.
    const auto shown = WhenShown<UI_SelPal>([](UI_SelPal& f) {
        EXPECT_FALSE(f.cBtn[1]->isEnabled());
        QTest::mouseClick(f.cBtn[0], Qt::LeftButton);
    });
    EXPECT_EQ(PaletteListChoose(2), "");
}

// ---------------------------------------------------------------------------
// Show palettes

TEST_F(PaletteDialogsTest, ShowPalettesWritesAndDeletesTheHideMarkers) {
    WriteFile(FolderPalettes + "/DMC.plx", ListBytes("DMC", {{"1", "a", 0}}));
    WriteFile(FolderPalettes + "/KRE+.plx", ListBytes("Kreinik sub", {{"1", "a", 0}}));
    WriteFile(FolderPalettes + "/DEL.plx", ListBytes("Delica", {{"1", "a", 0}}, 1, 1));
    // A hide marker is an empty file named after the list with ".hid" added, kept in the user's
    // folder. The dialog therefore starts with Delica unchecked.
    WriteFile(FolderUserPalettes + "/DEL.plx.hid", "");
    // The arguments are the filter row, the list's kind and its bits. Row 0 lets even kind 7 with
    // no bits through, row 8 takes kind 1, and row 11 goes by bit 128.
    EXPECT_TRUE(ShownListPassesKind(0, 7, 0));
    EXPECT_TRUE(ShownListPassesKind(1, 0, 1));
    EXPECT_FALSE(ShownListPassesKind(2, 0, 1));
    EXPECT_TRUE(ShownListPassesKind(8, 1, 0));
    EXPECT_TRUE(ShownListPassesKind(11, 0, 128));
    // A "+" at the end of the file's base name marks a sub-range: filter 2 lets KRE+ through,
    // filter 1 shuts it out and keeps DMC.
    EXPECT_TRUE(ShownListPassesName(2, "KRE+.plx"));
    EXPECT_FALSE(ShownListPassesName(1, "KRE+.plx"));
    EXPECT_TRUE(ShownListPassesName(1, "DMC.plx"));
    const std::string gui = FolderGUI;
    // The cursor files are looked up in the real resources, so the folder is switched before the
    // dialog is built and put back after both cursor checks.
    FolderGUI = std::string(TM_SOURCE_DIR) + "/resources/GUI";
    UI_ShwPal f;
    // The two filter lists show the program's pointer 2001.
    EXPECT_TRUE(tmtest::ShowsCursorFile(f.Typ, 2001));
    EXPECT_TRUE(tmtest::ShowsCursorFile(f.Sty, 2001));
    FolderGUI = gui;
    // The rows run Delica, DMC, Kreinik sub, so below row 0 is the bead list, row 1 the plain one
    // and row 2 the sub-range.
    ASSERT_EQ(f.Pal->count(), 3);
    EXPECT_EQ(f.Pal->item(0)->text(), QStringLiteral(" Delica"));
    EXPECT_EQ(f.Pal->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.Lgd->text(), QStringLiteral("3 lists"));
    // "-" with the name filter on sub-ranges unchecks only the sub-range list.
    f.Sty->setCurrentRow(2);
    f.Mark(false);
    EXPECT_EQ(f.Pal->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.Pal->item(1)->checkState(), Qt::Checked);
    // "+" with the bead filter checks the bead list.
    f.Sty->setCurrentRow(0);
    f.Typ->setCurrentRow(8);
    f.Mark(true);
    EXPECT_EQ(f.Pal->item(0)->checkState(), Qt::Checked);
    // Saving works in both directions: a checked row loses its marker, an unchecked one gains it.
    // That is why DEL's marker goes and KRE+'s appears.
    EXPECT_TRUE(f.AllRight());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderUserPalettes + "/DEL.plx.hid")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(FolderUserPalettes + "/KRE+.plx.hid")));
    // With nothing checked the markers are written and the dialog stays.
    for (int r = 0; r < f.Pal->count(); ++r) f.Pal->item(r)->setCheckState(Qt::Unchecked);
    // False tells the caller to stay open. The markers are written before that answer, so DMC is
    // hidden on disk although the dialog was not accepted.
    EXPECT_FALSE(f.AllRight());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(FolderUserPalettes + "/DMC.plx.hid")));
    f.CloseWith(0);
}

// ---------------------------------------------------------------------------
// Palette editor and the import of other programs' palettes

TEST_F(PaletteDialogsTest, TheEditorWritesOnlyTheColoursAndDropsAnUnchangedCopy) {
    // File order is 310, 2, 5 while the editor shows 2, 5, 310. Row indices below therefore differ
    // from entry indices: Tin is row 0 in the editor but entry 1 in the file.
    const std::string factory = ListBytes("DMC", {{"310", "Black", 0}, {"2", "Tin", 0x808080}, {"5", "None", -1}}, 0, 1);
    WriteFile(FolderPalettes + "/DMC.plx", factory);
    const std::string user = FolderUserPalettes + "/DMC.plx";
    {
        DialogKind = 0;
        UI_EdtPal f;
        EXPECT_EQ(ReadFile(user), factory);  // the copy made from the factory list
        ASSERT_EQ(f.Pal->count(), 3);
        EXPECT_EQ(ListText(f.Pal, 0), "2\tTin");
        EXPECT_FALSE(f.cBtn[1]->isEnabled());
        // Red 255 for Tin: the row gets its mark.
        f.cTxt[0]->setText(QStringLiteral("255"));
        f.TextChange(0);
        EXPECT_EQ(ListText(f.Pal, 0), "2 *\tTin");
        EXPECT_TRUE(f.cBtn[1]->isEnabled());
        // An entry without a colour shows typed values but keeps -1 until a
        // slider moves.
        f.Pal->setCurrentRow(1);
        EXPECT_TRUE(f.NoColour);
        f.cTxt[1]->setText(QStringLiteral("100"));
        f.TextChange(1);
        EXPECT_EQ(f.List.Rows[1].Colour, -1);
        // Moving the slider gives the entry a real colour, which typing alone did not. Revert must
        // then bring back -1 and not some black or grey.
        f.cSld[2]->setValue(50);
        EXPECT_NE(f.List.Rows[1].Colour, -1);
        f.Revert();
        EXPECT_EQ(f.List.Rows[1].Colour, -1);
        f.Opt->setChecked(true);
        f.CloseWith(1);
        EXPECT_EQ(DialogKind, -1);
    }
    const std::string written = ReadFile(user);
    // An equal size shows that only colour values were replaced in place; numbers, names and
    // trailer keep their bytes.
    ASSERT_EQ(written.size(), factory.size());
    ListFile back;
    ASSERT_EQ(ListFileRead(user, back), ListFileStatus::Ok);
    EXPECT_EQ(back.Entries[1].Colour, 0x8080FF);
    EXPECT_EQ(back.Entries[0].Colour, 0);
    // A marker file is written beside the changed copy. It belongs to the copy and is removed
    // together with it further down.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(user + ".ver14700")));
    EXPECT_EQ(RefreshList.Code, kRefreshListStale);
    // Back to the factory colour: the copy and its markers go.
    WriteFile(user + ".ver14000", "");
    {
        UI_EdtPal f;
        f.Pal->setCurrentRow(0);
        // Row 0 is Tin, the only changed colour. Once it is reverted the copy equals the factory
        // list, so closing with 1 deletes the copy instead of saving it.
        f.Revert();
        f.CloseWith(1);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(user)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(user + ".ver14700")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(user + ".ver14000")));
    // Escape keeps what was written.
    {
        UI_EdtPal f;
        f.cTxt[0]->setText(QStringLiteral("7"));
        f.TextChange(0);
        f.CloseWith(0);
        EXPECT_EQ(DialogKind, 0);
    }
    // The copy exists again because opening the editor creates it. It matches the factory list, as
    // the typed 7 was dropped by closing with 0.
    EXPECT_EQ(ReadFile(user), factory);
    EXPECT_EQ(BusyCounter, 0);
    EXPECT_EQ(DialogOpen[11], 0);
}

// Reset all asks first: only its Confirm puts the maker's list back over the
// user's copy; closing the question (Escape, the close box) keeps the copy.
TEST_F(PaletteDialogsTest, ResetAllReplacesTheCopyOnlyWhenConfirmed) {
    const std::string factory = ListBytes("DMC", {{"310", "Black", 0}, {"2", "Tin", 0x808080}}, 0, 1);
    // Differs from the factory list only in Tin's red, 255 instead of 128, so comparing whole
    // files tells which of the two is in place.
    const std::string changed = ListBytes("DMC", {{"310", "Black", 0}, {"2", "Tin", 0x8080FF}}, 0, 1);
    WriteFile(FolderPalettes + "/DMC.plx", factory);
    const std::string user = FolderUserPalettes + "/DMC.plx";
    WriteFile(user, changed);
    DialogKind = 0;
    UI_EdtPal f;
    {
        // Dismisses the question without an answer. The inner block ends its life before the next
        // click, where the question has to be confirmed instead.
        tmtest::ModalCloser closeIt;
        f.cBtn[2]->click();
    }
    EXPECT_EQ(ReadFile(user), changed);
    {
        auto confirm = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& d) { d.Btn[1]->click(); });
        f.cBtn[2]->click();
    }
    EXPECT_EQ(ReadFile(user), factory);
    f.CloseWith(0);
}

// Builds small files for the three import formats byte by byte, with broken variants of formats 2
// and 3, and then sends one good file through the editor.
TEST_F(PaletteDialogsTest, OutsidePaletteFilesAreReadByTheirFormat) {
    // Format 3: the name is cut at its first blank.
    tmtest::Out f3;
    std::string title = "Lines";
    // The title fills 29 bytes and the count two. Each record is 32 bytes: a 28-byte name, a zero,
    // then red, green and blue, which makes 95 bytes for two colours.
    title.resize(29, '\0');
    f3.raw(title).i16(2);
    for (const auto& [name, r, g, b] : {std::tuple{"310 Black", 1, 2, 3}, std::tuple{"2 Tin", 200, 100, 50}}) {
        std::string n = name;
        n.resize(28, '\0');
        f3.raw(n).u8(0).u8(r).u8(g).u8(b);
    }
    WriteFile(dir_.file("three.pal"), f3.b);
    ImportedPalette p;
    ASSERT_TRUE(PaletteFileRead(dir_.file("three.pal"), 3, p));
    ASSERT_EQ(p.Colours.size(), 2u);
    EXPECT_EQ(p.Colours[0].first, "310");
    EXPECT_EQ(p.Colours[1].second, RGB(200, 100, 50));
    // A count beyond the bytes fails.
    WriteFile(dir_.file("short.pal"), f3.b.substr(0, f3.b.size() - 5));
    EXPECT_FALSE(PaletteFileRead(dir_.file("short.pal"), 3, p));
    // Format 2: signature and version checked.
    tmtest::Out f2;
    f2.i32(0x98765431).i16(1).i16(4);
    std::string rec(111, '\0');
    // In the 111-byte record the number starts at offset 1 and the colour at 1 + 11 + 41 = 53.
    std::memcpy(&rec[1], "321", 3);
    // The top byte is not part of the colour: 0xFF0000C0 has to come back as 0xC0, a plain red of
    // 192.
    const uint32_t colour = 0xFF0000C0;
    std::memcpy(&rec[1 + 11 + 41], &colour, 4);
    f2.raw(rec);
    WriteFile(dir_.file("two.pal"), f2.b);
    ASSERT_TRUE(PaletteFileRead(dir_.file("two.pal"), 2, p));
    EXPECT_EQ(p.Colours[0].first, "321");
    EXPECT_EQ(p.Colours[0].second, Color(0xC0));
    for (int version : {3, 6}) {
        std::string bad = f2.b;
        // Offset 6 is the low byte of the version, after the four signature bytes and one 16-bit
        // value. Version 4 was accepted above; 3 and 6 are refused.
        bad[6] = static_cast<char>(version);
        WriteFile(dir_.file("bad.pal"), bad);
        EXPECT_FALSE(PaletteFileRead(dir_.file("bad.pal"), 2, p)) << version;
    }
    std::string wrong = f2.b;
    wrong[0] = 0;
    WriteFile(dir_.file("bad.pal"), wrong);
    EXPECT_FALSE(PaletteFileRead(dir_.file("bad.pal"), 2, p));
    // Format 1: records at 99, or 111 with version 100000; components above
    // 255 count as 255.
    for (int32_t v : {1, 100000}) {
        tmtest::Out f1;
        // The head adds up to 30 + 3 + 4 + 50 = 87 bytes, and 12 or 24 more bring the records to
        // 99 or 111. The maker code is read from the three letters at offset 30.
        f1.raw(std::string(30, ' ')).raw("ANC").i32(v).raw(std::string(50, ' ')).raw(std::string(v == 100000 ? 24 : 12, '\0'));
        // The number is padded with blanks to ten characters and comes back without them. The
        // components are 16-bit, so 300 is possible and has to be limited to 255.
        f1.raw("403       ").raw(std::string(30, '\0')).i16(300).i16(0).i16(7).raw(std::string(7, '\0'));
        WriteFile(dir_.file("one.pal"), f1.b);
        ASSERT_TRUE(PaletteFileRead(dir_.file("one.pal"), 1, p)) << v;
        ASSERT_EQ(p.Colours.size(), 1u);
        EXPECT_EQ(p.Colours[0].first, "403");
        EXPECT_EQ(p.Colours[0].second, RGB(255, 0, 7));
        EXPECT_EQ(p.MakerCode, "ANC");
    }
    // The editor takes the colours after the question; a refusal changes nothing.
    WriteFile(FolderPalettes + "/DMC.plx", ListBytes("DMC", {{"310", "Black", 0}, {"2", "Tin", 0x808080}}));
    UI_EdtPal editor;
    {
        tmtest::ModalCloser refuse;
        EXPECT_FALSE(editor.ImportFrom(dir_.file("three.pal"), 3));
    }
    // Row 1 is 310, since the editor sorts 2 before it. Its 0 is the colour from the list file,
    // unchanged after the refusal.
    EXPECT_EQ(editor.List.Rows[1].Colour, 0);
    const auto yes = WhenShown<QDialog>([](QDialog& d) {
        // The handler takes any dialog, so the confirming button is found by its object name and
        // not through a member of a certain class.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->objectName() == QStringLiteral("Btn1")) b->click();
    });
    EXPECT_TRUE(editor.ImportFrom(dir_.file("three.pal"), 3));
    EXPECT_EQ(editor.List.Rows[1].Colour, RGB(1, 2, 3).ToLong());
    EXPECT_EQ(ListText(editor.Pal, 1), "310 *\tBlack");
    editor.CloseWith(0);
}

// ---------------------------------------------------------------------------
// Palette order

TEST_F(PaletteDialogsTest, DraggingARowDownMovesTheRowsBetweenUp) {
    const int16_t slot = WindowWithPens({{"1", "a", 1}, {"2", "b", 2}, {"3", "c", 3}, {"4", "d", 4}, {"5", "e", 5}});
    (void)slot;
    const auto shown = WhenShown<UI_SrtPal>([](UI_SrtPal& f) {
        ASSERT_EQ(f.Pal->count(), 5);
        EXPECT_EQ(PalStripOrder, 10);
        const std::string first = ListText(f.Pal, 0);
        // Press on row 0, move down three rows, release.
        f.Press(10);
        // Rows are 195 units high, so 195 * r + 10 lies just inside row r. While a drag is
        // running, Press also serves as the move, and the dragged row passes the rows one at a
        // time.
        for (int r = 1; r <= 3; ++r) f.Press(195.0 * r + 10);
        f.Release();
        EXPECT_EQ(ListText(f.Pal, 3), first);
        // A press below the last row starts nothing.
        f.Press(195.0 * 20);
        EXPECT_EQ(f.DragRow, -1);
        f.Release();
        QTest::mouseClick(f.Btn, Qt::LeftButton);
    });
    // Taken as a copy, because the dialog changes the object's own vector.
    const std::vector<int16_t> before = ObjectOfWindow(CurrentWindow)->PenPositions;
    PaletteOrderDialogShow();
    auto o = ObjectOfWindow(CurrentWindow);
    // Positions count from 1, so five pens need six elements. Dragging row 0 to row 3 puts the old
    // first pen at position 4, and the old second pen moves up to position 1.
    ASSERT_EQ(o->PenPositions.size(), 6u);
    EXPECT_EQ(o->PenPositions[4], before[1]);
    EXPECT_EQ(o->PenPositions[1], before[2]);
    EXPECT_EQ(o->ColorPenFromPos(4), before[1]);
    EXPECT_EQ(BusyCounter, 0);
    EXPECT_EQ(DialogOpen[6], 0);
    // The dialog uses this global while it is open; it is set to 0 here so that the next test
    // starts without it.
    PalStripOrder = 0;
}

// ---------------------------------------------------------------------------
// In-between colours

TEST_F(PaletteDialogsTest, WithoutAListTheMixesAreNumberedWithoutGaps) {
    PalEnt a, b;
    a.MakerCode[1] = "CUS";
    // No list file exists for this maker, so the rows between the two ends are computed mixes and
    // the title stays empty.
    a.FlossNo[1] = "A";
    a.Colors[1] = RGB(0, 0, 0);
    b.MakerCode[1] = "CUS";
    b.FlossNo[1] = "B";
    b.Colors[1] = RGB(8, 8, 8);
    std::string title;
    const std::vector<InBetweenRow> rows = InBetweenRows(a, b, title);
    EXPECT_TRUE(title.empty());
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows.front().Text, "CUS A\t");
    EXPECT_EQ(rows.back().Text, "CUS B\t");
    for (size_t i = 1; i + 1 < rows.size(); ++i) {
        // The number has to equal the row index, so a mix that is left out must not use one up.
        // The next check demands that neighbouring rows differ in colour.
        EXPECT_EQ(rows[i].Text, "CUS " + std::to_string(i) + " \t");
        EXPECT_NE(rows[i].Colour, rows[i - 1].Colour);
    }
}

TEST_F(PaletteDialogsTest, CandidatesComeFromTheListAndMarkedOnesCannotBeAdded) {
    WriteFile(FolderPalettes + "/DMC.plx",
              ListBytes("DMC", {{"1", "Black", 0x000000}, {"2", "Grey", 0x808080}, {"3", "White", 0xFFFFFF}}));
    const int16_t slot = WindowWithPens({{"1", "Black", 0x000000}, {"3", "White", 0xFFFFFF}});
    // The two ends of the range are the window's current pen and its drop pen, here black and
    // white, with the list's grey lying between them.
    WindowTable[slot].CurPen = 1;
    WindowTable[slot].DropPen = 2;
    const auto shown = WhenShown<UI_InBetween>([](UI_InBetween& f) {
        ASSERT_EQ(f.Pal->count(), 3);
        // The star marks a colour the pattern already has. Adding such a row would create a
        // duplicate pen, so the add button is disabled on it.
        EXPECT_EQ(ListText(f.Pal, 0), "* DMC 1\tBlack");
        EXPECT_EQ(ListText(f.Pal, 1), "  DMC 2\tGrey");
        f.Pal->setCurrentRow(0);
        EXPECT_FALSE(f.Btn[1]->isEnabled());
        f.Pal->setCurrentRow(1);
        EXPECT_TRUE(f.Btn[1]->isEnabled());
        QTest::mouseClick(f.Btn[1], Qt::LeftButton);
        // Adding turns the row into a marked one at once, which blocks a second click from adding
        // the same thread again.
        EXPECT_EQ(ListText(f.Pal, 1), "* DMC 2\tGrey");
        EXPECT_FALSE(f.Btn[1]->isEnabled());
        QTest::mouseClick(f.Btn[0], Qt::LeftButton);
    });
    InBetweenDialogShow();
    auto o = ObjectOfWindow(slot);
    // PenCount and Pens are globals, so the object's data is put into them before they are read.
    o->ClassSetData(0, 0);
    ASSERT_EQ(PenCount, 3);
    bool grey = false;
    // Searches all pens because the test does not depend on where the new one is inserted.
    for (int16_t p = 1; p <= PenCount; ++p) grey = grey || (Pens[static_cast<size_t>(p)].FlossNo[1] == "2");
    EXPECT_TRUE(grey);
    EXPECT_EQ(BusyCounter, 0);
}

// ---------------------------------------------------------------------------
// Duplicate choice

TEST_F(PaletteDialogsTest, TheDuplicateChoiceShowsABlockPerPenAndHandsBackTheChosenOne) {
    WindowWithPens({{"310", "Black", 0}, {"310", "Black", 0}});
    Pens[2].MakerCode[2] = "DMC";
    Pens[2].FlossNo[2] = "321";
    Pens[2].MakerCode[3] = "ANC";
    Pens[2].FlossNo[3] = "403";
    Pens[2].FlossName[3] = std::string(80, 'w');
    // The pens to choose between, by pen number; the dialog shows one block for each.
    DupList = {1, 2};
    // DialogKind carries the result. Starting from 7, which is no pen in the list, shows whether
    // the dialog wrote a choice or left it alone.
    DialogKind = 7;
    const auto shown = WhenShown<UI_ChooseDup>([](UI_ChooseDup& f) {
        ASSERT_EQ(f.Opt.size(), 2u);
        EXPECT_TRUE(f.Opt[0]->isChecked());
        // Pen 2 has three threads. Counted from 0, the third swatch of the second block is
        // therefore visible and the fourth is hidden.
        EXPECT_TRUE(f.Col[1][2]->isVisibleTo(&f));
        EXPECT_FALSE(f.Col[1][3]->isVisibleTo(&f));
        EXPECT_GE(WidthTw(&f), 5700);
        f.Opt[1]->setChecked(true);
        QTest::mouseClick(f.Btn, Qt::LeftButton);
    });
    EXPECT_EQ(DupChoiceShow(), 2);
    // Closing otherwise leaves DialogKind as it was.
    DialogKind = 7;
    const auto closed = WhenShown<UI_ChooseDup>([](UI_ChooseDup& f) { f.close(); });
    EXPECT_EQ(DupChoiceShow(), 7);
    EXPECT_EQ(DupThreadText(Pens[1], 1), "2 strands DMC 310 Black");
}

// ---------------------------------------------------------------------------
// Thread usage

TEST_F(PaletteDialogsTest, UsageRowsTotalsAndExport) {
    const int16_t slot = WindowWithPens({{"310", "Black", 0}, {"321", "Red", 0x0000C0}});
    Pens[2].MakerCode[2] = "DMC";
    Pens[2].FlossNo[2] = "666";
    Pens[2].Strands[2] = 1;
    CellRecords = std::vector<CellRecord>{CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}};
    // One stitch for pen 1 and two for pen 2, through records 1 and 2. Record 0 is only a filler,
    // so the grid's numbers can serve as indices.
    CellGrid(1, 1) = 1;
    CellGrid(2, 1) = 2;
    CellGrid(3, 1) = 2;
    auto o = ObjectOfWindow(slot);
    // The stitches were written to the globals after the object was made, so the object takes them
    // over before the rows are built from it.
    o->ClassGetData();
    o->ClassSetData(0, 0);
    const std::vector<UsageRow> rows = UsageRowsBuild(*o, 0);
    // A heading and a separator, then three thread rows, as pen 2 has two threads, then the total.
    // Row 4 is thus the second thread of pen 2.
    ASSERT_EQ(rows.size(), 2u + 3u + 1u);
    EXPECT_EQ(rows[0].Cells[9], "Length (cm)");
    EXPECT_EQ(rows[1].ItemData, -2);
    // Pen 2's second thread repeats its counts with its own strands.
    const UsageRow& second = rows[4];
    EXPECT_EQ(second.Cells[0], " +");
    EXPECT_EQ(second.Cells[1], "1");
    EXPECT_EQ(second.Cells[2], "DMC 666");
    EXPECT_EQ(second.Cells[4], "2");
    EXPECT_EQ(second.Cells[7], "0");
    const UsageRow& total = rows.back();
    // Counts pens and not thread rows: two, although three thread rows stand above it.
    EXPECT_EQ(total.Cells[2], "2");
    EXPECT_EQ(total.Cells[3], "=>");
    EXPECT_EQ(total.Cells[4], "5");  // 1 + 2 + 2: each row counts its stitches
    // The export quotes thread and name and pads the length.
    std::vector<std::string> texts;
    for (const UsageRow& r : rows) texts.push_back(UsageRowText(r, 0));
    const std::string csv = UsageExportText(texts, ";", 0);
    EXPECT_EQ(csv.find("\r\n\r\n"), std::string::npos);  // the separator row left out
    EXPECT_NE(csv.find(";\"DMC 310\";\"Black\";"), std::string::npos) << csv;
    // Ready-made rows test the length alone: 12 and 3.5 both have to come out with two decimals.
    // The first two texts take the places of the heading and the separator.
    const std::string yd = UsageExportText({"h", "", " 1\t2\tDMC 1\tA\t1\t0\t0\t0\t0\t12", " 1\t2\tDMC 1\tA\t1\t0\t0\t0\t0\t3.5"},
                                           "", 4);
    EXPECT_NE(yd.find("\t12.00\r\n"), std::string::npos) << yd;
    EXPECT_NE(yd.find("\t3.50\r\n"), std::string::npos) << yd;
    // The dialog: knitting patterns list five cells; the stock tooltip.
    StockLoad();
    StockEntry e;
    e.Brand = "DMC";
    e.Number = "310";
    e.Name = "Black";
    e.State = 2;
    e.Quantity = 3.0f;
    e.Unit = 1;
    // The only stock entry, so it gets index 1. It has to be there before the dialog opens, since
    // the dialog matches its rows against the stock by maker and number.
    StockAppend(e);
    StockSave(false, false);
    const auto shown = WhenShown<UI_Usage>([&](UI_Usage& f) {
        EXPECT_EQ(f.Pal->count(), 6);
        // List row 2 is the first thread row, DMC 310, and points to stock entry 1. Index 0 means
        // no stock, which is why its tooltip is empty.
        EXPECT_EQ(UsageRowStock[2], 1);
        EXPECT_NE(UsageStockTip(1).find(": running low 3 skeins"), std::string::npos) << UsageStockTip(1);
        EXPECT_TRUE(UsageStockTip(0).empty());
        EXPECT_TRUE(f.ExportTo(dir_.file("usage.csv"), ","));
        QTest::mouseClick(f.Btn[0], Qt::LeftButton);
    });
    UsageDialogShow();
    EXPECT_NE(ReadFile(dir_.file("usage.csv")).find(",\"DMC 310\",\"Black\","), std::string::npos);
    EXPECT_EQ(BusyCounter, 0);
    EXPECT_EQ(DialogOpen[5], 0);
}

} // namespace

namespace {

// Shows a dialog, lets it paint and saves its picture. The first round of events lays the form
// out, and the second handles what drawing the swatches has caused. A failed save fails the test.
void Shot(QWidget& form, const char* name) {
    QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
    form.show();
    QApplication::processEvents();
    ListStripsTick();  // the main timer's step draws the swatches beside the lists
    QApplication::processEvents();
    EXPECT_TRUE(form.grab().save(QString::fromLatin1(tmtest::ShotsDir()) + "/" + name));
}

// Opens each dialog with presentable data and stores its picture. Only the saving is checked; the
// pictures are not compared with anything.
TEST_F(PaletteDialogsTest, DialogShots) {
    std::vector<ListEntry> dmc;
    // Forty rows numbered 301 to 340. The largest colour is 40 * 0x050311 = 0xC87AA8, so every
    // value stays within 24 bits.
    for (int i = 1; i <= 40; ++i) dmc.push_back({std::to_string(300 + i), "Colour " + std::to_string(i), i * 0x050311});
    WriteFile(FolderPalettes + "/DMC.plx", ListBytes("DMC", dmc, 0, 1 + 8));
    WriteFile(FolderPalettes + "/ANC.plx", ListBytes("Anchor", {{"1", "White", 0xFFFFFF}, {"403", "Black", 0}}));
    WriteFile(FolderPalettes + "/DEL.plx", ListBytes("Miyuki Delica", {{"1", "Bead", 0x808080}}, 1, 1));
    const int16_t slot = WindowWithPens({{"310", "Black", 0}, {"321", "Red", 0x2020C0}, {"3865", "Winter white", 0xF0F8FA},
                                         {"798", "Delft blue", 0xA05020}});
    WindowTable[slot].CurPen = 1;
    WindowTable[slot].DropPen = 3;
    {
        // The dialog is built directly here and not through PaletteListChoose, so the test sets
        // its parameter itself.
        DialogParams[0] = 0;
        UI_SelPal f;
        Shot(f, "dialog_select_palette.png");
        f.CloseWith(0);
    }
    {
        UI_ShwPal f;
        Shot(f, "dialog_show_palettes.png");
        f.CloseWith(0);
    }
    {
        UI_EdtPal f;
        f.Pal->setCurrentRow(3);
        // Changes the red of the fourth row so that the picture shows an edited entry with its
        // mark. Closing with 0 then discards the change.
        f.cTxt[0]->setText(QStringLiteral("200"));
        f.TextChange(0);
        Shot(f, "dialog_palette_editor.png");
        f.CloseWith(0);
    }
    {
        UI_SrtPal f;
        Shot(f, "dialog_palette_order.png");
        f.CloseWith(0);
    }
    {
        UI_InBetween f;
        Shot(f, "dialog_in_between.png");
        f.CloseWith(0);
    }
    {
        // A second thread gives the two blocks a different number of lines in the picture.
        Pens[2].MakerCode[2] = "DMC";
        Pens[2].FlossNo[2] = "666";
        Pens[2].FlossName[2] = "Bright red";
        DupList = {1, 2};
        UI_ChooseDup f;
        Shot(f, "dialog_duplicate_choice.png");
        f.CloseWith(0);
    }
    {
        UI_Usage f;
        Shot(f, "dialog_thread_usage.png");
        f.CloseWith(0);
    }
}

} // namespace
