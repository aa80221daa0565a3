// Thread-maker tables: the maker keys, the maker tables, the DMC table loaded
// at start, FlossFind, and the tables the program ships.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "TestSupport.h"
#include "core/SortedList.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "core/b_TablesLoad.h"
#include "pattern/b_PaletteLists.h"
#include "platform/Process.h"

using namespace tme;
using tmtest::Out;
using tmtest::TempDir;
using tmtest::WriteFile;

namespace {

// Builds the bytes of PalKeys.tbl: a 16-bit count, then for each key its code, three single bytes
// and two more texts. The bytes are 1, 2, 3 for every key, and the texts are derived from the
// code, so "ANC" gives "ANC name" and "ANC exchange" and a field read from the wrong position
// shows up.
std::string PalKeys(const std::vector<std::string>& codes) {
    Out o;
    o.i16(int(codes.size()));
    for (const auto& c : codes) o.s16(c).u8(1).u8(2).u8(3).s16(c + " name").s16(c + " exchange");
    return o.b;
}

// Maker table in format 0: the number is stored as a 16-bit integer, so it can be negative but
// cannot keep a leading zero or a letter. The loader turns it into decimal text.
std::string Format0(const std::vector<std::pair<int, std::string>>& entries) {
    Out o;
    o.i16(int(entries.size()));
    for (const auto& [n, name] : entries) o.i16(n).s8(name);
    return o.b;
}

// Maker table in format -1: both fields are texts, so numbers such as "01" or "B5200" survive as
// written.
std::string FormatText(const std::vector<std::pair<std::string, std::string>>& entries) {
    Out o;
    o.i16(int(entries.size()));
    for (const auto& [a, b] : entries) o.s16(a).s16(b);
    return o.b;
}

struct Dmc {
    std::string number;
    int32_t colour;
};

// The four header words are the record count, the match count, the number of 16-bit words to skip
// (7 and 8) and the number of texts to skip (one note). The loader must step over that block to
// reach the records. A negative match means "as many as there are records"; 0 is a real value and
// is written as it is. Each record gets its 1-based position as first value and its colour as
// second, followed by three one-character fields.
std::string DmcFls1(const std::vector<Dmc>& records, int match = -1) {
    Out o;
    o.i16(int(records.size())).i16(match < 0 ? int(records.size()) : match).i16(2).i16(1);
    o.s16("skipped note").i16(7).i16(8);
    int i = 0;
    for (const auto& r : records) o.i32(++i).i32(r.colour).i32(0).i32(0).i32(0).s16(r.number).raw("xyz");
    return o.b;
}

// Texts are tied to flosses by a numeric code, not by position, so records may come in any order
// and may name a floss that DmcFls1.tbl does not hold.
std::string DmcFls2(const std::vector<std::pair<int, std::string>>& records) {
    Out o;
    o.i16(int(records.size()));
    for (const auto& [code, text] : records) o.i16(code).s8(text);
    return o.b;
}

// Points the folder globals at fresh folders and empties every table; puts
// everything back afterwards.
class FlossTest : public ::testing::Test {
protected:
    // The old folder is saved before it is overwritten. Both resets are needed because the tables
    // are globals that outlive a test.
    void SetUp() override {
        savedTables_ = FolderTables;
        FolderTables = dir_.path();
        FlossTablesReset();
        ThreadTablesReset();
    }
    void TearDown() override {
        FolderTables = savedTables_;
        FlossTablesReset();
        ThreadTablesReset();
        PaletteListRead(std::string(), 0);
        // The loaders sort through this shared list, and one test fills it directly. Clearing it
        // here keeps a test that stops early from leaving items for the next one.
        SortList->Clear();
    }
    std::string file(const std::string& name) const { return dir_.file(name); }

    // A new fixture object is made for each test, so the folder starts without the files of
    // earlier tests. A table that the test does not write is therefore really missing.
    TempDir dir_;
    std::string savedTables_;
};

// The shipped resources of the source tree.
std::string Resources() { return std::string(TM_SOURCE_DIR) + "/resources"; }

// Runs the Python decoder on one table and returns its JSON. The check is EXPECT because a fatal
// ASSERT cannot be used in a function that returns a value; if the script fails or prints no valid
// JSON, the object comes back empty and the callers' size checks fail instead.
QJsonObject Decode(const std::string& kind, const std::string& path) {
    std::string out;
    EXPECT_TRUE(tmtest::RunPython("decode_thread_tables.py", {kind, path}, &out)) << out;
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

std::string Str(const QJsonValue& v) { return v.toString().toStdString(); }

} // namespace

// ---------------------------------------------------------------- maker keys

TEST_F(FlossTest, MakerKeysAreIndexedByCodeAndByName) {
    WriteFile(file("PalKeys.tbl"), PalKeys({"MHB", "ANC", "DMC"}));
    EXPECT_EQ(FlossKeysLoad(), TableStatus::Loaded);
    ASSERT_EQ(FlossKeyCount, 3);
    EXPECT_EQ(FlossKeys[2].Code, "ANC");
    EXPECT_EQ(FlossKeys[2].ByteA, 1);
    EXPECT_EQ(FlossKeys[2].ByteC, 3);
    EXPECT_EQ(FlossKeys[2].ExchangeName, "ANC exchange");
    // Slot 0 is a filler, since places and records both count from 1. In code order ANC, DMC, MHB
    // are records 2, 3 and 1 of the file. FlossFind searches this order but returns the record
    // number, which is why "MHB" gives 1 below and not its place 3.
    EXPECT_EQ(FlossKeyIndex[1], (std::vector<int16_t>{0, 2, 3, 1}));
    EXPECT_EQ(FlossFind(kFindKeyCode, "DMC", 1, FlossKeyCount), 3);
    EXPECT_EQ(FlossFind(kFindKeyCode, "MHB", 1, FlossKeyCount), 1);
    EXPECT_EQ(FlossFind(kFindKeyName, "ANC name", 1, FlossKeyCount), 2);
    EXPECT_EQ(FlossFind(kFindKeyCode, "XYZ", 1, FlossKeyCount), 0);
    // one comparison sorts and searches: letter case does not hide a key
    EXPECT_EQ(FlossFind(kFindKeyCode, "dmc", 1, FlossKeyCount), 3);
    // Loading must leave the shared list empty, or its items would mix with the next table sorted
    // through it.
    EXPECT_TRUE(SortList->ListCount() == 0);
}

TEST_F(FlossTest, MissingOrDamagedMakerKeysGiveTheDefaultKey) {
    const std::string good = PalKeys({"MHB", "ANC", "DMC"});
    // The first and last rows have the same bytes and differ only in status: one removes the file,
    // the other writes it with zero length. The second row loses the last four characters of the
    // final exchange name, so two whole keys come before the damage and must still be dropped.
    struct Case { const char* what; std::string bytes; TableStatus status; } cases[] = {
        {"missing", "", TableStatus::Missing},
        {"cut in the last key", good.substr(0, good.size() - 4), TableStatus::Damaged},
        {"count larger than the bytes", Out().i16(30000).raw(good.substr(2)).b, TableStatus::Damaged},
        {"negative count", Out().i16(-1).b, TableStatus::Damaged},
        {"empty file", "", TableStatus::Damaged},
    };
    for (const auto& c : cases) {
        // Without the reset, the default key left by the previous case could pass for the result
        // of this one.
        FlossTablesReset();
        if (c.status == TableStatus::Missing) QFile::remove(QString::fromStdString(file("PalKeys.tbl")));
        else WriteFile(file("PalKeys.tbl"), c.bytes);
        EXPECT_EQ(FlossKeysLoad(), c.status) << c.what;
        // Fatal, because the lines below index FlossKeys[1].
        ASSERT_EQ(FlossKeyCount, 1) << c.what;
        EXPECT_EQ(FlossKeys[1].Code, "DMC");
        EXPECT_EQ(FlossKeys[1].Name, "DMC");
        EXPECT_EQ(FlossKeys[1].ExchangeName, "DMC");
        EXPECT_EQ(FlossKeys[1].ByteA + FlossKeys[1].ByteB + FlossKeys[1].ByteC, 0);
        EXPECT_EQ(FlossFind(kFindKeyCode, "DMC", 1, FlossKeyCount), 1) << c.what;
        EXPECT_EQ(FlossFind(kFindKeyName, "DMC", 1, FlossKeyCount), 1) << c.what;
    }
}

// -------------------------------------------------------------- maker tables

TEST_F(FlossTest, MakerTableFormatsReadAndFind) {
    // One blank entry stands in slot 0, so the first record of the file lands at t[1].
    std::vector<FlossEntry> t{FlossEntry{}};
    int16_t n = 0;
    WriteFile(file("f0.tbl"), Format0({{3865, "Winter White"}, {310, "Black"}, {-5, "Odd"}, {1, "One"}}));
    ASSERT_EQ(FlossTableLoad(file("f0.tbl"), t, n, 0, false), TableStatus::Loaded);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(t[2].Number, "310");
    EXPECT_EQ(t[3].Number, "-5");
    // sort indexes: "-5", "1", "310", "3865"
    EXPECT_EQ(t[1].SortIndex, 3);
    EXPECT_EQ(t[2].SortIndex, 4);
    EXPECT_EQ(t[3].SortIndex, 2);
    EXPECT_EQ(t[4].SortIndex, 1);

    WriteFile(file("f1.tbl"), FormatText({{"DMC", "Dmc spelling"}, {"Anchor", "Anchor spelling"}}));
    ASSERT_EQ(FlossTableLoad(file("f1.tbl"), t, n, -1, false), TableStatus::Loaded);
    EXPECT_EQ(t[1].Number, "DMC");
    EXPECT_EQ(t[1].Name, "Dmc spelling");
    // The last argument swaps the two texts of each entry, so the same file can be keyed by either
    // column.
    ASSERT_EQ(FlossTableLoad(file("f1.tbl"), t, n, -1, true), TableStatus::Loaded);
    EXPECT_EQ(t[1].Number, "Dmc spelling");
    EXPECT_EQ(t[1].Name, "DMC");

    // format -2: the name is exactly two bytes, NULs included
    WriteFile(file("f2.tbl"), Out().i16(2).s8("310").raw(std::string("A\0", 2)).s8("B5200").raw("\x01\x02").b);
    ASSERT_EQ(FlossTableLoad(file("f2.tbl"), t, n, -2, false), TableStatus::Loaded);
    EXPECT_EQ(t[1].Name, std::string("A\0", 2));
    EXPECT_EQ(t[2].Name, "\x01\x02");

    // any other format reads the count only
    ASSERT_EQ(FlossTableLoad(file("f2.tbl"), t, n, 7, false), TableStatus::Loaded);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(t[1].Number, "");
}

TEST_F(FlossTest, FindsEveryKeyTheSortPlaced) {
    // numbers that differ in letter case, digits against letters, punctuation
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"ECRU", "a"}, {"310", "b"}, {"B5200", "c"}, {"3865", "d"}, {"blanc", "e"}, {"Blanc2", "f"},
        {"_x", "g"}, {"a-1", "h"}, {"Z9", "i"}, {"01", "j"}, {"48", "k"}, {"e130", "l"}};
    WriteFile(file("MadFls1.tbl"), FormatText(entries));
    // Here kind and table number are both 6, but that is not a general rule: kind 3 searches
    // FlossTables[4] and kind 4 searches table 5.
    auto& t = FlossTables[6];
    ASSERT_EQ(FlossTableLoad(file("MadFls1.tbl"), t, FlossCounts[6], -1, false), TableStatus::Loaded);
    // The entries are in no sorted order, so each must be traced back from its sorted place to its
    // record. If the sort and the search ranked "_", "-" or letter case differently, some of these
    // keys would be missed.
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(FlossFind(6, entries[i].first, 1, FlossCounts[6]), int16_t(i + 1)) << entries[i].first;
    EXPECT_EQ(FlossFind(6, "Ecru", 1, FlossCounts[6]), 1);
    EXPECT_EQ(FlossFind(6, "1", 1, FlossCounts[6]), 0);  // "01" is a text, not the number 1
    // A key must match in full: "4" is only the start of "48".
    EXPECT_EQ(FlossFind(6, "4", 1, FlossCounts[6]), 0);
    EXPECT_EQ(FlossFind(6, 310, 1, FlossCounts[6]), 2);  // a number looks for its decimal text
    // kinds that search no maker table find nothing in this one
    EXPECT_EQ(FlossFind(5, "310", 1, FlossCounts[6]), 0);
    EXPECT_EQ(FlossFind(99, "310", 1, FlossCounts[6]), 0);
}

TEST_F(FlossTest, SearchRangeIsRespectedAndNeverLeavesTheTable) {
    // The file is already in order, so place and record number agree here. The last two arguments
    // of FlossFind limit places in the sorted order, not records.
    WriteFile(file("AncFls1.tbl"), Format0({{1, "a"}, {2, "b"}, {3, "c"}}));
    ASSERT_EQ(FlossTableLoad(file("AncFls1.tbl"), FlossTables[4], FlossCounts[4], 0, false), TableStatus::Loaded);
    EXPECT_EQ(FlossFind(3, "1", 1, 0), 0);   // empty range
    EXPECT_EQ(FlossFind(3, "1", 1, 1), 1);   // place 1 only
    EXPECT_EQ(FlossFind(3, "2", 1, 1), 0);
    EXPECT_EQ(FlossFind(3, "3", 1, 3), 3);
    EXPECT_EQ(FlossFind(3, "3", 1, 30000), 0);  // a range beyond the table finds nothing, safely
    EXPECT_EQ(FlossFind(3, "1", -5, 3), 0);     // so does a range that starts before it
    EXPECT_EQ(FlossFind(4, "1", 1, 3), 0);   // table 5 was not loaded
}

TEST_F(FlossTest, DamagedOrMissingMakerTableChangesNothing) {
    const std::string good = Format0({{310, "Black"}, {3865, "Winter White"}});
    WriteFile(file("AncFls1.tbl"), good);
    // A good table is loaded first, and each bad file is then read into the same table and count,
    // so whatever a failed load touched would be seen.
    ASSERT_EQ(FlossTableLoad(file("AncFls1.tbl"), FlossTables[4], FlossCounts[4], 0, false), TableStatus::Loaded);
    // Each row breaks a different read: a name shorter than its length byte, counts that are
    // negative or exceed the data, a text of 1000 bytes with one present, and a two-byte name with
    // one byte.
    struct Case { const char* what; std::string bytes; int16_t format; } cases[] = {
        {"cut in a name", good.substr(0, good.size() - 3), 0},
        {"cut in a number", good.substr(0, 1), 0},
        {"count larger than the bytes", Out().i16(32767).raw(good.substr(2)).b, 0},
        {"negative count", Out().i16(-3).raw(good.substr(2)).b, 0},
        {"text length past the end", Out().i16(1).i16(1000).raw("x").b, -1},
        {"fixed name cut", Out().i16(1).s8("310").raw("A").b, -2},
    };
    for (const auto& c : cases) {
        WriteFile(file("bad.tbl"), c.bytes);
        EXPECT_EQ(FlossTableLoad(file("bad.tbl"), FlossTables[4], FlossCounts[4], c.format, false),
                  TableStatus::Damaged) << c.what;
        EXPECT_EQ(FlossCounts[4], 2) << c.what;
        // Finding "3865" at record 2 shows that the sort order survived as well as the count, so a
        // load has to succeed as a whole before it replaces anything.
        EXPECT_EQ(FlossFind(3, "3865", 1, FlossCounts[4]), 2) << c.what;
    }
    EXPECT_EQ(FlossTableLoad(file("none.tbl"), FlossTables[4], FlossCounts[4], 0, false), TableStatus::Missing);
    EXPECT_EQ(FlossCounts[4], 2);
    EXPECT_EQ(SortList->ListCount(), 0);
}

TEST_F(FlossTest, OtherSortedTablesAreSearchedInPlace) {
    // kind 60: the items of the shared sorted list, places from 0
    for (const char* s : {"pear", "Apple", "fig", "banana"}) SortList->AddItem(s);
    EXPECT_EQ(FlossFind(kFindSortList, "fig", 0, SortList->ListCount() - 1), 2);
    EXPECT_EQ(FlossFind(kFindSortList, "PEAR", 0, SortList->ListCount() - 1), 3);
    // A miss gives 0, which is also the place of "Apple", so for this kind a caller cannot tell
    // from 0 alone that nothing was found.
    EXPECT_EQ(FlossFind(kFindSortList, "kiwi", 0, SortList->ListCount() - 1), 0);
    SortList->Clear();

    // kind 0: the language table by text id
    const auto savedTable = LangTable;
    const int16_t savedCount = LangCount;
    // There is no separate sort index here, so the ids must stand in ascending order from slot 1.
    LangTable = {CodeName{}, CodeName{0x0010, "a"}, CodeName{0x0FFF, "b"}, CodeName{0x3000, "c"}};
    LangCount = 3;
    EXPECT_EQ(FlossFind(kFindLang, 0x0FFF, 1, LangCount), 2);
    EXPECT_EQ(FlossFind(kFindLang, 0x3000, 1, LangCount), 3);
    EXPECT_EQ(FlossFind(kFindLang, 0x0011, 1, LangCount), 0);
    // A text key is turned into a number for this kind: "16" is 0x0010, record 1.
    EXPECT_EQ(FlossFind(kFindLang, "16", 1, LangCount), 1);
    LangTable = savedTable;
    LangCount = savedCount;
}

// ------------------------------------------------------ tables loaded at start

TEST_F(FlossTest, DmcTablesGetBothOrdersAndTheirTexts) {
    WriteFile(file("DmcFls1.tbl"), DmcFls1({{"310", 0}, {"Blanc", 0xF8FBFC}, {"E130", 0x10}, {"01", 0xE6E3E3},
                                             {"B5200", 0xFFFFFF}, {"Ecru", 0xDAEAF0}, {"3865", 0x10}},
                                            5));
    // Codes 2, 3 and 4 mean Blanc, B5200 and Ecru, and 8322 is 8192 + 130, so it means E130. Codes
    // 1 and 999 match no record; they are passed over without the file counting as damaged.
    WriteFile(file("DmcFls2.tbl"), DmcFls2({{310, "Black"}, {2, "White"}, {8322, "Light effect"}, {3, "Snow"},
                                             {4, "Ecru text"}, {1, "no such floss"}, {999, "absent"}}));
    EXPECT_TRUE(ThreadTablesLoad().empty());
    // The value is 3 once both DmcFls1.tbl and DmcFls2.tbl are in, although DmcFls3.tbl is missing
    // here. With DmcFls1.tbl alone it is 1.
    EXPECT_EQ(DmcTablesLoaded, 3);
    ASSERT_EQ(DmcCount, 7);
    EXPECT_EQ(DmcMatchCount, 5);
    EXPECT_EQ(DmcColors[3].Chars[1], "y");
    EXPECT_EQ(DmcColors[2].Values[0], 2);
    // by number text
    struct Case { const char* number; int16_t record; const char* text; } cases[] = {
        {"310", 1, "Black"}, {"Blanc", 2, "White"}, {"E130", 3, "Light effect"}, {"01", 4, ""},
        {"B5200", 5, "Snow"}, {"Ecru", 6, "Ecru text"}, {"3865", 7, ""}, {"ecru", 6, "Ecru text"}};
    // Texts are stored by record number, so the result of FlossFind indexes DmcTexts directly.
    // "01" and "3865" have no text record and keep an empty text.
    for (const auto& c : cases) {
        EXPECT_EQ(FlossFind(kFindDmcNumber, c.number, 1, DmcCount), c.record) << c.number;
        EXPECT_EQ(DmcTexts[size_t(c.record)], c.text) << c.number;
    }
    // Numbers are compared as texts, so "1" does not find "01".
    EXPECT_EQ(FlossFind(kFindDmcNumber, "1", 1, DmcCount), 0);
    EXPECT_EQ(FlossFind(kFindDmcNumber, "999", 1, DmcCount), 0);
    // by colour: 0 sorts first, equal colours keep their record order
    EXPECT_EQ(DmcIndex[1][1], 1);
    EXPECT_EQ(DmcIndex[1][2], 3);
    EXPECT_EQ(DmcIndex[1][3], 7);
    EXPECT_EQ(FlossFind(kFindDmcKey, 0xFFFFFF, 1, DmcCount), 5);
    EXPECT_EQ(FlossFind(kFindDmcKey, 0xDAEAF0, 1, DmcCount), 6);
    EXPECT_EQ(FlossFind(kFindDmcKey, 0x123456, 1, DmcCount), 0);
    EXPECT_EQ(SortList->ListCount(), 0);
}

// The number order of the DMC table is the shared sorter's: without regard
// to case, numbers equal but for case in their record order (many of them,
// so that an order that does not keep equal numbers in place is seen).
TEST_F(FlossTest, DmcNumberOrderIsTheSortersWithEqualNumbersInRecordOrder) {
    std::vector<Dmc> records;
    // Gives 400 records, in which the three spellings of Ecru form one run of 120 equal keys.
    for (int k = 0; k < 40; ++k)
        for (const char* n : {"Ecru", "ECRU", "ecru", "310", "b5200", "B5200", "e130", "E130", "01", "Blanc"})
            records.push_back({n, k});
    WriteFile(file("DmcFls1.tbl"), DmcFls1(records, 0));
    // A text table with no records is valid and still counts as loaded.
    WriteFile(file("DmcFls2.tbl"), DmcFls2({}));
    ASSERT_TRUE(ThreadTablesLoad().empty());
    ASSERT_EQ(DmcCount, static_cast<int16_t>(records.size()));
    // A private sorter, filled in record order, gives the expected result independently of the
    // shared list. Each item carries its 1-based record number as data.
    SortedList sorter;
    for (size_t i = 0; i < records.size(); ++i) sorter.AddItem(records[i].number, static_cast<int32_t>(i + 1));
    // The sorter counts places from 0 and the index from 1, so a leading 0 fills the unused slot.
    std::vector<int16_t> expected{0};
    for (int32_t p = 0; p < sorter.ListCount(); ++p) expected.push_back(static_cast<int16_t>(sorter.ItemData(p)));
    EXPECT_EQ(DmcIndex[2], expected);
    EXPECT_EQ(SortList->ListCount(), 0);
}

TEST_F(FlossTest, DmcCodeKeys) {
    // Codes above 8192 become "E" and the difference, so 8193 gives "E1". 8192 itself stays a
    // plain number, as does 1, which lies just below the three named codes.
    EXPECT_EQ(DmcCodeKey(8193), "E1");
    EXPECT_EQ(DmcCodeKey(2), "Blanc");
    EXPECT_EQ(DmcCodeKey(3), "B5200");
    EXPECT_EQ(DmcCodeKey(4), "Ecru");
    EXPECT_EQ(DmcCodeKey(8192), "8192");
    EXPECT_EQ(DmcCodeKey(1), "1");
}

TEST_F(FlossTest, AbsentTablesBehaveAsUnloaded) {
    WriteFile(file("AncFls1.tbl"), Format0({{310, "Black"}}));
    // without DmcFls1.tbl nothing is loaded, not even a present maker table
    EXPECT_TRUE(ThreadTablesLoad().empty());
    EXPECT_EQ(DmcTablesLoaded, 0);
    EXPECT_EQ(FlossCounts[4], 0);
    EXPECT_EQ(FlossFind(kFindDmcNumber, "310", 1, DmcCount), 0);
    EXPECT_EQ(FlossFind(kFindDmcKey, 0, 1, DmcCount), 0);
    EXPECT_EQ(FlossFind(3, "3", 1, FlossCounts[4]), 0);

    // with DmcFls1.tbl alone: the number order is not searched before DmcFls2.tbl
    WriteFile(file("DmcFls1.tbl"), DmcFls1({{"310", 0}}));
    EXPECT_TRUE(ThreadTablesLoad().empty());
    EXPECT_EQ(DmcTablesLoaded, 1);
    // The record is in memory, as the colour search below shows, but a number search answers 0
    // until the text table has been loaded too.
    EXPECT_EQ(FlossFind(kFindDmcNumber, "310", 1, DmcCount), 0);
    EXPECT_EQ(FlossFind(kFindDmcKey, 0, 1, DmcCount), 1);
    EXPECT_EQ(FlossCounts[4], 1);
    EXPECT_EQ(FlossFind(3, "310", 1, FlossCounts[4]), 1);
    // makers without a table: count 0, nothing found
    for (int16_t kind : {4, 6, 7, 8, 9, 10, 11, 12}) {
        // FlossFind takes a kind, while FlossCounts is indexed by table number, so the kind has to
        // be translated first.
        EXPECT_EQ(FlossCounts[size_t(FlossTableOfKind(kind))], 0) << kind;
        EXPECT_EQ(FlossFind(kind, "310", 1, FlossCounts[size_t(FlossTableOfKind(kind))]), 0) << kind;
    }
    for (int32_t c : AcadColors) EXPECT_EQ(c, 0);
    EXPECT_EQ(DmcTable3Count, 0);
}

TEST_F(FlossTest, DamagedStartTablesAreReportedAndTheRestLoads) {
    const std::string dmc1 = DmcFls1({{"310", 0}, {"Blanc", 0xF8FBFC}});
    WriteFile(file("AncFls1.tbl"), Format0({{310, "Black"}}));
    WriteFile(file("AcadFls1.tbl"), Out().i32(1).i32(2).b);  // 255 colours promised
    WriteFile(file("DmcFls3.tbl"), "\x05");
    // Every row breaks DmcFls1.tbl at a different stage: in the last record's final characters, at
    // the record count, in the skipped block, at the count of skipped texts, and within the
    // header.
    struct Case { const char* what; std::string bytes; } cases[] = {
        {"cut in a record", dmc1.substr(0, dmc1.size() - 2)},
        {"count larger than the bytes", Out().i16(30000).raw(dmc1.substr(2)).b},
        {"skipped block larger than the file", Out().i16(2).i16(2).i16(30000).i16(0).b},
        {"negative string count", Out().i16(2).i16(2).i16(0).i16(-4).b},
        {"header only", Out().i16(2).b},
    };
    for (const auto& c : cases) {
        // Clears the maker table too, so the Anchor entry found below must come from this load.
        ThreadTablesReset();
        WriteFile(file("DmcFls1.tbl"), c.bytes);
        const std::vector<std::string> damaged = ThreadTablesLoad();
        // The comparison is exact, so the order of the names matters as well: it must be the one
        // listed here.
        EXPECT_EQ(damaged, (std::vector<std::string>{"DmcFls1.tbl", "AcadFls1.tbl", "DmcFls3.tbl"})) << c.what;
        EXPECT_EQ(DmcTablesLoaded, 0) << c.what;
        EXPECT_EQ(DmcCount, 0) << c.what;
        // A damaged DmcFls1.tbl does not stop the maker tables from loading, whereas a missing one
        // does.
        EXPECT_EQ(FlossFind(3, "310", 1, FlossCounts[4]), 1) << c.what;
        EXPECT_EQ(AcadColors[1], 0);
    }

    // a damaged DmcFls2.tbl keeps the DMC table but no texts, and the number order unsearched
    ThreadTablesReset();
    WriteFile(file("DmcFls1.tbl"), dmc1);
    // The first record is whole; the second promises 200 bytes and has two. The text "Black" must
    // still be dropped, so a partly read file leaves no texts behind.
    WriteFile(file("DmcFls2.tbl"), Out().i16(2).i16(310).s8("Black").i16(2).u8(200).raw("Wh").b);
    EXPECT_EQ(ThreadTablesLoad(), (std::vector<std::string>{"DmcFls2.tbl", "AcadFls1.tbl", "DmcFls3.tbl"}));
    EXPECT_EQ(DmcTablesLoaded, 1);
    EXPECT_EQ(DmcCount, 2);
    EXPECT_EQ(DmcTexts[1], "");
    EXPECT_EQ(FlossFind(kFindDmcKey, 0, 1, DmcCount), 1);
}

// ---------------------------------------------------------- shipped tables

TEST_F(FlossTest, ShippedTablesLoadAndFindTheKnownFlosses) {
    FolderTables = Resources() + "/Tables";
    EXPECT_EQ(FlossKeysLoad(), TableStatus::Loaded);
    EXPECT_TRUE(ThreadTablesLoad().empty());
    EXPECT_EQ(DmcTablesLoaded, 3);
    for (const char* code : {"DMC", "ANC", "DEL"})
        EXPECT_GT(FlossFind(kFindKeyCode, code, 1, FlossKeyCount), 0) << code;
    const int16_t anc = FlossFind(kFindKeyCode, "ANC", 1, FlossKeyCount);
    EXPECT_EQ(FlossKeys[size_t(anc)].Name, "Anchor");

    // An empty text in this list means that the loop does not check it, not that the floss has
    // none.
    struct Case { const char* number; const char* text; int32_t colour; } dmc[] = {
        {"310", "Black", 0x000000}, {"Blanc", "", 0xF8FBFC}, {"B5200", "", 0xFFFFFF},
        {"Ecru", "", 0xDAEAF0}, {"01", "", 0xE6E3E3}, {"3865", "Winter White", 0xF1F7F9},
        {"3802", "Antique Mauve Very Dark", 0x494171}};
    for (const auto& c : dmc) {
        const int16_t r = FlossFind(kFindDmcNumber, c.number, 1, DmcCount);
        // Fatal, because r is used as an index right after; 0 would read the unused slot.
        ASSERT_GT(r, 0) << c.number;
        EXPECT_EQ(DmcColors[size_t(r)].Number, c.number);
        EXPECT_EQ(DmcColors[size_t(r)].Key(), c.colour) << c.number;
        if (*c.text) EXPECT_EQ(DmcTexts[size_t(r)], c.text) << c.number;
        // Only asks that the colour is found, since flosses may share a colour and the search may
        // then return another record.
        EXPECT_EQ(FlossFind(kFindDmcKey, c.colour, 1, DmcCount) > 0, true) << c.number;
    }
    // the special numbers have their texts through their codes
    EXPECT_EQ(DmcTexts[size_t(FlossFind(kFindDmcNumber, "Blanc", 1, DmcCount))], "White");
    EXPECT_EQ(DmcTexts[size_t(FlossFind(kFindDmcNumber, "B5200", 1, DmcCount))], "Snow White");
    EXPECT_EQ(DmcTexts[size_t(FlossFind(kFindDmcNumber, "Ecru", 1, DmcCount))], "Ecru");
    EXPECT_EQ(DmcTexts[size_t(FlossFind(kFindDmcNumber, "01", 1, DmcCount))], "");  // no code for 01
    EXPECT_EQ(FlossFind(kFindDmcNumber, "1", 1, DmcCount), 0);

    // Anchor: numbers as the table holds them, names mended
    const int16_t a68 = FlossFind(3, "68", 1, FlossCounts[4]);
    ASSERT_GT(a68, 0);
    EXPECT_EQ(FlossTables[4][size_t(a68)].Name, "Raspberry Medium Light");
    EXPECT_EQ(FlossTables[4][size_t(FlossFind(3, 976, 1, FlossCounts[4]))].Name, "Sea Blue Medium Light");
    EXPECT_GT(FlossFind(3, "9575", 1, FlossCounts[4]), 0);
    EXPECT_EQ(FlossFind(3, "3", 1, FlossCounts[4]), 0);

    // every number of every table is found at its own record
    for (int16_t r = 1; r <= DmcCount; ++r)
        EXPECT_EQ(FlossFind(kFindDmcNumber, DmcColors[size_t(r)].Number, 1, DmcCount), r);
    for (int16_t e = 1; e <= FlossCounts[4]; ++e)
        EXPECT_EQ(FlossFind(3, FlossTables[4][size_t(e)].Number, 1, FlossCounts[4]), e);
    EXPECT_GT(DmcTable3Count, 0);
}

TEST_F(FlossTest, ShippedTablesAgreeWithAnIndependentDecoder) {
    FolderTables = Resources() + "/Tables";
    ASSERT_EQ(FlossKeysLoad(), TableStatus::Loaded);
    ASSERT_TRUE(ThreadTablesLoad().empty());

    const QJsonObject keys = Decode("palkeys", FolderTables + "/PalKeys.tbl");
    const QJsonArray keyList = keys["keys"].toArray();
    // Fatal, because the loop runs over the decoder's list and indexes the loaded keys with i + 1;
    // a longer list would read past their end.
    ASSERT_EQ(keyList.size(), FlossKeyCount);
    for (int i = 0; i < keyList.size(); ++i) {
        const QJsonObject k = keyList[i].toObject();
        const FlossKey& key = FlossKeys[size_t(i + 1)];
        EXPECT_EQ(Str(k["code"]), key.Code);
        EXPECT_EQ(k["a"].toInt(), key.ByteA);
        EXPECT_EQ(k["b"].toInt(), key.ByteB);
        EXPECT_EQ(k["c"].toInt(), key.ByteC);
        EXPECT_EQ(Str(k["name"]), key.Name);
        EXPECT_EQ(Str(k["exchange"]), key.ExchangeName);
    }

    const QJsonObject d1 = Decode("dmc1", FolderTables + "/DmcFls1.tbl");
    const QJsonArray recs = d1["records"].toArray();
    ASSERT_EQ(recs.size(), DmcCount);
    EXPECT_EQ(d1["match"].toInt(), DmcMatchCount);
    for (int i = 0; i < recs.size(); ++i) {
        const QJsonObject r = recs[i].toObject();
        const DmcRecord& rec = DmcColors[size_t(i + 1)];
        EXPECT_EQ(Str(r["number"]), rec.Number);
        const QJsonArray v = r["values"].toArray();
        for (int k = 0; k < 5; ++k) EXPECT_EQ(v[k].toInt(), rec.Values[k]);
        // The decoder gives the three character fields as one text, so they are joined before
        // comparing.
        EXPECT_EQ(Str(r["chars"]), rec.Chars[0] + rec.Chars[1] + rec.Chars[2]);
    }

    const QJsonObject d2 = Decode("dmc2", FolderTables + "/DmcFls2.tbl");
    int withText = 0;
    for (const QJsonValue& v : d2["records"].toArray()) {
        const QJsonObject r = v.toObject();
        // Goes the same way as the loader, from code to key to record. In the shipped files every
        // code must lead to a floss, unlike in the small built table, where unmatched codes are
        // allowed.
        const int16_t rec = FlossFind(kFindDmcNumber, DmcCodeKey(int16_t(r["code"].toInt())), 1, DmcCount);
        ASSERT_GT(rec, 0) << r["code"].toInt();
        EXPECT_EQ(DmcTexts[size_t(rec)], Str(r["text"]));
        ++withText;
    }
    // If the decoder returned no records, the loop above would pass without checking anything.
    EXPECT_GT(withText, 400);

    const QJsonObject d3 = Decode("dmc3", FolderTables + "/DmcFls3.tbl");
    EXPECT_EQ(d3["count"].toInt(), DmcTable3Count);
    const QJsonArray d3recs = d3["records"].toArray();
    ASSERT_EQ(d3recs.size(), DmcTable3Count);
    for (const QJsonValue& v : d3recs) {
        const QJsonObject r = v.toObject();
        // For this table the loaded side is checked by its count only. The decoded records are
        // compared with the main DMC table, where each number must exist with the same colour.
        const int16_t rec = FlossFind(kFindDmcNumber, Str(r["number"]), 1, DmcCount);
        ASSERT_GT(rec, 0) << Str(r["number"]);
        EXPECT_EQ(r["colour"].toInt(), DmcColors[size_t(rec)].Key());
    }

    const QJsonObject anc = Decode("maker0", FolderTables + "/AncFls1.tbl");
    const QJsonArray entries = anc["entries"].toArray();
    ASSERT_EQ(entries.size(), FlossCounts[4]);
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject e = entries[i].toObject();
        EXPECT_EQ(Str(e["number"]), FlossTables[4][size_t(i + 1)].Number);
        EXPECT_EQ(Str(e["name"]), FlossTables[4][size_t(i + 1)].Name);
    }
}

TEST_F(FlossTest, ShippedTablesAreWhatTheScriptBuilds) {
    // The script writes into its own folder, so the shipped files are only read and compared.
    TempDir out;
    std::string log;
    const ProcessResult r = ProcessRun(
        "python3", {std::string(TM_SOURCE_DIR) + "/tools/make_thread_tables.py", "--out", out.path()}, {}, 60000, &log);
    ASSERT_TRUE(r.ok()) << log;
    for (const char* f : {"Tables/PalKeys.tbl", "Tables/DmcFls1.tbl", "Tables/DmcFls2.tbl", "Tables/DmcFls3.tbl",
                          "Tables/AncFls1.tbl", "Palettes/DMC.plx", "Palettes/ANC.plx", "Palettes/DEL.plx"}) {
        const std::string built = tmtest::ReadFile(out.file(f));
        // Two empty strings would count as equal in the next check, so an output that was not
        // built has to be caught here.
        EXPECT_FALSE(built.empty()) << f;
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message, which
        // EXPECT_EQ would print.
        EXPECT_TRUE(built == tmtest::ReadFile(Resources() + "/" + f)) << f << " differs from the script's output";
    }
}
