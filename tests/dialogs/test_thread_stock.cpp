// The thread stock: its file read back field by field (and by an independent
// reading of the bytes), saves that drop taken-out threads, the sort, the
// safe handling of damaged and missing files, the exchange with the
// companion's .stx files, "Use colours in stock", and the stock dialog driven
// through its controls.
#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "TestSupport.h"
#include "core/LangSupport.h"
#include "core/b_Dialogs.h"
#include "core/b_ListTabs.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "dialogs/UI_MyStock.h"
#include "dialogs/b_ListExport.h"
#include "mainwindow/b_MenuState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PaletteMatch.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_ThreadStock.h"
#include "pattern/c_Object.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::WhenShown;
using tmtest::WriteFile;

namespace {

StockEntry Entry(const std::string& brand, const std::string& number, const std::string& name, int32_t colour,
                 uint8_t state, float quantity = 0.0f, uint8_t unit = 0, const std::string& remark = {}) {
    StockEntry e;
    e.Brand = brand;
    e.Number = number;
    e.Name = name;
    e.Colour = colour;
    e.State = state;
    e.Quantity = quantity;
    e.Unit = unit;
    e.Remark = remark;
    return e;
}

// A palette list with a trailer (list kind and bits).
std::string ListBytes(const std::string& title, const std::vector<std::tuple<int, std::string, int32_t>>& entries,
                      int kind = 0, int bits = 1) {
    tmtest::Out o;
    o.raw(std::string(3, '\0')).s8(title).s16("").s16("").i16(static_cast<int>(entries.size()));
    for (const auto& [n, name, c] : entries) {
        if (n <= 255) o.u8(0).u8(n);
        else o.u8(0x40).i16(n);
        o.s8(name).i32(c);
    }
    o.u8(0).i16(kind).i16(bits);
    return o.b;
}

class ThreadStockTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {FolderPalettes, FolderUserPalettes};
        for (const char* sub : {"user", "palettes", "userpal", "companion", "companionpal"})
            QDir().mkpath(QString::fromStdString(dir_.file(sub)));
        FolderAppData = dir_.file("user");
        FolderPalettes = dir_.file("palettes");
        FolderUserPalettes = dir_.file("userpal");
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        CfgShwHKeys = 0;
        LangLoad();
        StockClear();
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        DialogOpen.fill(0);
    }
    void TearDown() override {
        StockClear();
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        FolderPalettes = saved_[0];
        FolderUserPalettes = saved_[1];
    }
    tmtest::TempDir dir_;
    tmtest::LangStateGuard langGuard_;
    std::vector<std::string> saved_;
};

// ---------------------------------------------------------------------------
// The stock file

TEST_F(ThreadStockTest, AStockFileReadsBackFieldByField) {
    StockLoad();
    EXPECT_EQ(StockLoaded, -1);
    EXPECT_EQ(StockCount, 0);
    StockAppend(Entry("DMC", "310", "Black", 0, 1, 2.5f, 1, " spare  "));
    StockAppend(Entry("AN", "403", "Black", 0x101010, 6));
    StockAppend(Entry("MHB", "00123", "Beads", -1, 2, 0.0f, 8, "tube"));
    StockEntries[3].Kind = 1;
    StockEntries[3].ListValue = 129;
    StockSave(false, false);
    const std::string bytes = ReadFile(StockFilePath());
    // The header as the format gives it, read independently of the code.
    ASSERT_GE(bytes.size(), 256u);
    EXPECT_EQ(bytes.substr(0, 16), "Threadmoor stock");
    int32_t version = 0;
    std::memcpy(&version, bytes.data() + 16, 4);
    EXPECT_EQ(version, 10001);
    EXPECT_EQ(static_cast<uint8_t>(bytes[20]), 3);
    EXPECT_EQ(bytes.substr(22, 234), std::string(234, '\0'));
    // The first record: kind, list value, "DMC", "310", "Black", colour,
    // state, quantity, unit, remark, 20 zero bytes.
    EXPECT_EQ(bytes.substr(256, 6), std::string("\0\1\0DMC", 6));
    EXPECT_EQ(bytes.substr(262, 4), std::string("\3" "310", 4));
    // The short maker code is padded to three characters in the file.
    EXPECT_NE(bytes.find(std::string("AN ", 3)), std::string::npos);
    StockClear();
    StockLoad();
    ASSERT_EQ(StockCount, 3);
    EXPECT_EQ(StockEntries[1].Brand, "DMC");
    EXPECT_EQ(StockEntries[1].Quantity, 2.5f);
    EXPECT_EQ(StockEntries[1].Unit, 1);
    EXPECT_EQ(StockEntries[1].Remark, "spare");  // the reader trims
    EXPECT_EQ(StockEntries[2].Brand, "AN");
    EXPECT_EQ(StockEntries[3].Number, "00123");
    EXPECT_EQ(StockEntries[3].Colour, -1);
    EXPECT_EQ(StockEntries[3].Kind, 1);
    EXPECT_EQ(StockEntries[3].ListValue, 129);
    // Three save-and-load cycles keep every field.
    const auto first = StockEntries;
    for (int i = 0; i < 3; ++i) {
        StockSave(false, false);
        StockClear();
        StockLoad();
    }
    EXPECT_EQ(StockEntries, first);
}

TEST_F(ThreadStockTest, SavesDropTakenOutThreadsAndNeverEmptyAFileByAccident) {
    StockLoad();
    for (const char* n : {"1", "2", "3"}) StockAppend(Entry("DMC", n, "x", 0, 1));
    StockSave(false, false);
    StockEntries[2].State = 0;
    StockSave(false, false);
    EXPECT_EQ(StockLoaded, 0);
    EXPECT_EQ(StockFind("DMC", "2"), 0);  // reloads two entries
    EXPECT_EQ(StockCount, 2);
    // A stock that was never loaded saves nothing and keeps the file.
    StockClear();
    StockSave(false, false);
    EXPECT_TRUE(StockFileExists());
    // Appending to a stock that was not loaded loads it first.
    StockAppend(Entry("ANC", "9", "y", 0, 6));
    StockSave(false, false);
    StockClear();
    StockLoad();
    EXPECT_EQ(StockCount, 3);
    // Taking every thread out deletes the file and unloads the stock.
    for (int16_t i = 1; i <= StockCount; ++i) StockEntries[static_cast<size_t>(i)].State = 0;
    StockSave(false, false);
    EXPECT_FALSE(StockFileExists());
    EXPECT_EQ(StockLoaded, 0);
    EXPECT_EQ(StockCount, 0);
    // Deleting the only thread of a stock leaves no file that still holds it.
    StockAppend(Entry("DMC", "7", "z", 0, 1));
    StockSave(false, false);
    ASSERT_TRUE(StockFileExists());
    StockDelete(Entry("DMC", "7", "z", 0, 1));
    EXPECT_EQ(StockCount, 0);
    StockSave(false, false);
    EXPECT_FALSE(StockFileExists());
    EXPECT_EQ(StockFind("DMC", "7"), 0);
}

TEST_F(ThreadStockTest, ADamagedStockIsReportedAndLeftAsItIs) {
    const std::string damaged = std::string("Threadmoor stock") + std::string("\x11\x27\0\0", 4) +
                                std::string("\x05\0", 2) + std::string(234, '\0') + "short";
    WriteFile(StockFilePath(), damaged);
    EXPECT_EQ(tmtest::ErrorOf([] { StockLoad(); }), ErrInputPastEnd);
    EXPECT_EQ(StockLoaded, 0);
    // An append cannot load, so it adds nothing and the file stays.
    EXPECT_NE(tmtest::ErrorOf([] { StockAppend(Entry("DMC", "1", "x", 0, 1)); }), 0);
    EXPECT_EQ(ReadFile(StockFilePath()), damaged);
    // The dialog says so and does not open.
    tmtest::ModalCloser notice;
    StockDialogShow();
    EXPECT_TRUE(notice.any());
    EXPECT_EQ(ReadFile(StockFilePath()), damaged);
}

TEST_F(ThreadStockTest, SortingPutsTheMakerFirstThenTheNumber) {
    FlossKeysLoad();
    StockLoad();
    StockAppend(Entry("DMC", "310", "Black", 0, 1));
    StockAppend(Entry("DMC", "10", "Yellow", 0, 1));
    StockAppend(Entry("ANC", "403", "Black", 0, 1));
    StockAppend(Entry("DMC", "2", "Grey", 0, 1));
    StockSave(false, false);
    StockSort();
    ASSERT_EQ(StockCount, 4);
    EXPECT_EQ(StockEntries[1].Brand, "ANC");
    EXPECT_EQ(StockEntries[2].Number, "2");
    EXPECT_EQ(StockEntries[3].Number, "10");
    EXPECT_EQ(StockEntries[4].Number, "310");
    // Duplicates are allowed; the first is found.
    StockAppend(Entry("ANC", "403", "Again", 0, 1));
    EXPECT_EQ(StockFind("ANC", "403"), 1);
    StockDelete(Entry("ANC", "403", "", 0, 0));
    EXPECT_EQ(StockEntries[StockFind("ANC", "403")].Name, "Again");
}

TEST_F(ThreadStockTest, ExchangeWithTheCompanionsFiles) {
    WriteFile(FolderPalettes + "/DMC.plx", ListBytes("DMC", {{310, "Black", 0}, {321, "Red", 0x2020C0}}, 0, 1));
    // Rows: 310 (state 2, 3.5 skeins, "low") and 999 (not in the list).
    tmtest::Out stx;
    stx.raw("STX").i16(100).i16(2);
    stx.u8(0x40).i16(310).u8(2);
    float q = 3.5f;
    int32_t qi = 0;
    std::memcpy(&qi, &q, 4);
    stx.i32(qi).u8(1).s8("low");
    stx.u8(0x40).i16(999).u8(1).i32(0).u8(0).s8("");
    WriteFile(dir_.file("companion/DMC.stx"), stx.b);
    WriteFile(dir_.file("companion/XYZ.stx"), stx.b);  // no list: skipped
    StockLoad();
    StockAppend(Entry("DMC", "310", "Black", 0, 6, 0.0f, 0, "old remark"));
    StockSave(false, false);
    const StockExchangeCounts in = StockImportStx(dir_.file("companion"));
    EXPECT_EQ(in.Added, 1);
    EXPECT_EQ(in.Updated, 1);
    EXPECT_EQ(StockLoaded, 0);
    StockLoad();
    ASSERT_EQ(StockCount, 2);
    EXPECT_EQ(StockEntries[1].Remark, "low");  // the whole entry replaced
    EXPECT_EQ(StockEntries[1].State, 2);
    EXPECT_EQ(StockEntries[2].Number, "999");
    EXPECT_EQ(StockEntries[2].Name, "");
    // The export keeps a dated copy and writes the rows back.
    WriteFile(dir_.file("companionpal/DMC.plx"), "x");
    StockEntries[1].Quantity = 7.0f;
    StockSave(false, false);
    const StockExchangeCounts out = StockExportStx(dir_.file("companion"), dir_.file("companionpal"), "-2024_01_31-17_05_09.bak");
    EXPECT_EQ(out.Updated, 2);
    EXPECT_EQ(out.Added, 0);
    EXPECT_EQ(ReadFile(dir_.file("companion/DMC.stx-2024_01_31-17_05_09.bak")), stx.b);
    const std::string written = ReadFile(dir_.file("companion/DMC.stx"));
    ASSERT_GE(written.size(), 7u);
    EXPECT_EQ(written.substr(0, 3), "STX");
    float back = 0;
    std::memcpy(&back, written.data() + 7 + 4, 4);
    EXPECT_EQ(back, 7.0f);
    EXPECT_EQ(StockExchangeReport(out), "Threads added to the stock: 0. Threads updated: 2.");
    // A damaged .stx changes nothing.
    const std::string before = ReadFile(StockFilePath());
    WriteFile(dir_.file("companion/DMC.stx"), std::string("STX\x64\0\x09\0", 7));
    EXPECT_NE(tmtest::ErrorOf([&] { StockImportStx(dir_.file("companion")); }), 0);
    EXPECT_EQ(ReadFile(StockFilePath()), before);
}

// ---------------------------------------------------------------------------
// "Use colours in stock"

TEST_F(ThreadStockTest, ThreadsTheStockLacksTakeTheNearestStockThreadOfTheirKind) {
    FlossKeysLoad();
    StockLoad();
    StockAppend(Entry("DMC", "310", "Black", 0x000000, 6));
    StockAppend(Entry("DMC", "666", "Red", 0x0000E0, 6));
    StockAppend(Entry("DMC", "321", "Dark red", 0x0000C0, 6));
    StockAppend(Entry("MHB", "1", "Red bead", 0x0000FF, 6));
    StockEntries[4].Kind = 1;
    StockSave(false, false);
    PalEnt pen;
    pen.MakerCode[1] = "ANC";
    pen.FlossNo[1] = "46";
    pen.Colors[1] = Color(0x0000F0);
    pen.MakerCode[2] = "DMC";
    pen.FlossNo[2] = "310";
    pen.Colors[2] = Color(0x000000);
    const PalEnt out = PaletteUseStock(pen, 3);
    EXPECT_EQ(StockReplaced, 1);
    EXPECT_EQ(out.MakerCode[1], "DMC");
    EXPECT_EQ(out.FlossNo[1], "666");  // the bead is nearer but of another kind
    EXPECT_EQ(out.FlossName[1], "Red");
    EXPECT_EQ(out.MakerName[1], "DMC");
    EXPECT_EQ(out.FlossNo[2], "310");  // held by the stock: unchanged
    EXPECT_EQ(StockColorIndex.size(), 1u);  // released at the end of the run
    // A pen the stock holds comes back unchanged.
    PalEnt held;
    held.MakerCode[1] = "DMC";
    held.FlossNo[1] = "321";
    EXPECT_EQ(PaletteUseStock(held, 3), held);
    EXPECT_EQ(StockReplaced, 0);
}

// ---------------------------------------------------------------------------
// The stock dialog

TEST_F(ThreadStockTest, RowsGroupTheThreadsByMaker) {
    FlossKeysLoad();
    StockLoad();
    StockAppend(Entry("ANC", "403", "Black", 0, 2, 3.0f, 1));
    StockAppend(Entry("DMC", "310", "Black", 0x000000, 6));
    StockAppend(Entry("DMC", "321", "Red", 0x0000C0, 0));
    const std::vector<StockRow> rows = StockRowsBuild();
    std::vector<int32_t> data;
    for (const StockRow& r : rows) data.push_back(r.ItemData);
    EXPECT_EQ(data, (std::vector<int32_t>{-2, -3, -2, 0, -2, -3, -2, 0, 0x0000C0, -2}));
    EXPECT_EQ(rows[1].Text.substr(0, 7), " ANC - ");
    EXPECT_EQ(rows[3].Text, " 403\tBlack\t\xBB Running low 3 skeins");
    EXPECT_EQ(rows[7].Text, " 310\tBlack\t\xBB I have it");
    EXPECT_EQ(rows[8].Text, " 321\tRed");
    EXPECT_EQ(StockMakerRow("QQQ"), " QQQ - ???");
    EXPECT_EQ(QuantityText(0.5f), " .5");
    EXPECT_EQ(QuantityText(-0.25f), "-.25");
    EXPECT_EQ(QuantityText(12.0f), " 12");
}

TEST_F(ThreadStockTest, TheDialogEditsTheStockAndExportsIt) {
    FlossKeysLoad();
    StockLoad();
    StockAppend(Entry("DMC", "310", "Black", 0x000000, 1, 2.0f, 1));
    StockAppend(Entry("DMC", "321", "Red", 0x0000C0, 3, 1.0f, 1));
    StockAppend(Entry("ANC", "403", "Black", 0x000000, 6));
    StockSave(false, false);
    StockClear();
    const std::string csv = dir_.file("stock");
    const auto shown = WhenShown<UI_MyStock>([&](UI_MyStock& f) {
        // The sorted stock: ANC first; row 3 is ANC 403.
        EXPECT_EQ(f.SelStock, 1);
        EXPECT_EQ(StockEntries[1].Brand, "ANC");
        EXPECT_FALSE(f.cTxt[0]->isEnabled());  // state 6 takes no quantity
        // DMC 310: state 2, quantity 3, unit 1, a remark with a comma and a semicolon.
        const int row = 7;
        ASSERT_EQ(f.RowStock[static_cast<size_t>(row)], 2);
        f.cCol->setCurrentRow(row);
        f.cAdj->setCurrentIndex(2);
        f.AdjChoose();
        EXPECT_TRUE(f.cTxt[0]->isEnabled());
        f.cTxt[0]->setText(QStringLiteral("3"));
        f.BoxCommit(0);
        f.cTxt[1]->setText(QStringLiteral("from Ann, kept; in box"));
        f.BoxCommit(1);
        EXPECT_EQ(StockEntries[2].Remark, "from Ann  kept  in box");
        // DMC 321: a quantity of 0 takes it out of the stock.
        f.cCol->setCurrentRow(8);
        f.cTxt[0]->setText(QStringLiteral("0"));
        f.BoxCommit(0);
        EXPECT_EQ(StockEntries[3].State, 0);
        EXPECT_TRUE(f.ExportTo(csv + ".csv", ";"));
        QTest::mouseClick(f.cBtn[0], Qt::LeftButton);
    });
    StockDialogShow();
    EXPECT_EQ(BusyCounter, 0);
    EXPECT_EQ(DialogOpen[10], 0);
    StockClear();
    StockLoad();
    ASSERT_EQ(StockCount, 2);  // DMC 321 left the stock file
    EXPECT_EQ(StockEntries[2].State, 2);
    EXPECT_EQ(StockEntries[2].Quantity, 3.0f);
    const std::string text = ReadFile(csv + ".csv");
    EXPECT_NE(text.find("Maker;Thread;Colour name;Quantity;Remark\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DMC;DMC 310;Black;Running low 3 skeins;from Ann  kept  in box\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("DMC;DMC 321;Red;;\r\n"), std::string::npos) << text;
}

} // namespace

namespace {

TEST_F(ThreadStockTest, DialogShot) {
    FlossKeysLoad();
    StockLoad();
    StockAppend(Entry("DMC", "310", "Black", 0x000000, 1, 2.0f, 1, "for the border"));
    StockAppend(Entry("DMC", "321", "Red", 0x2020C0, 3, 1.0f, 2));
    StockAppend(Entry("ANC", "403", "Black", 0x000000, 6));
    StockSave(false, false);
    StockSort();
    UI_MyStock f;
    QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
    f.show();
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QString::fromLatin1(tmtest::ShotsDir()) + "/dialog_thread_stock.png"));
    f.CloseWith(1);
}

} // namespace
