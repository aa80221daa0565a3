// I.L.Soft pattern files (.pt5/.pt6/.pt7/.jgg): fixtures from
// tests/tools/ilsoft_encode.py; the cell-stream decoders fed byte by byte.
#include "core/c_Files.h"
#include "formats/ForeignTestSupport.h"
#include "formats/b_ILSoftReader.h"
#include "core/b_TablesLoad.h"

namespace tmtest {
namespace {

using namespace tme;

class ILSoftTest : public ForeignTest {
protected:
    void SetUp() override {
        ForeignTest::SetUp();
        savedDmc_ = FlossDmc;
        savedDmcCount_ = FlossDmcCount;
        savedDmcIndex_ = FlossDmcIndex;
        savedDmcLoaded_ = FlossDmcLoaded;
        savedDmcTexts_ = DmcTexts;
        savedTables_ = FlossTables;
        savedCounts_ = FlossCounts;
        // Maker records in code order.
        FlossKeys = {FlossKey{},
                     FlossKey{"ANC", 20, 2, 2, "Anchor", "Anchor range"},
                     FlossKey{"ANW", 21, 2, 3, "Anchor W", "Anchor W range"},
                     FlossKey{"APP", 30, 3, 3, "Appleton", "Appleton range"},
                     FlossKey{"DMC", 10, 1, 1, "DMC", "DMC range"},
                     FlossKey{"DML", 11, 1, 2, "DMC Light", "DMC Light range"},
                     FlossKey{"RAJ", 40, 4, 4, "Rajmahal", "Rajmahal range"}};
        FlossKeyCount = 6;
        FlossKeyIndex[1] = {0, 1, 2, 3, 4, 5, 6};
        FlossKeyIndex[2] = {0, 1, 2, 3, 4, 5, 6};
        // The DMC table in number order: 310, 5200, Blanc.
        FlossDmc.assign(1, DmcRecord{});
        for (const char* n : {"310", "5200", "Blanc"}) {
            DmcRecord r;
            r.Number = n;
            FlossDmc.push_back(r);
        }
        FlossDmcCount = 3;
        FlossDmcIndex = {std::vector<int16_t>{}, {0, 1, 2, 3}, {0, 1, 2, 3}};
        FlossDmcLoaded = 3;
        DmcTexts = {"", "Black", "Bright White", "Snow"};
        Table(3, {{"403", "Anchor Black"}});
        Table(7, {{"9001", "Anchor Wool"}});
        Table(8, {{"0", "Light Zero"}, {"310", "Light Black"}});
        Table(10, {{"0", "Raj Ecru"}, {"201", "Raj Red"}});
    }
    void TearDown() override {
        FlossDmc = savedDmc_;
        FlossDmcCount = savedDmcCount_;
        FlossDmcIndex = savedDmcIndex_;
        FlossDmcLoaded = savedDmcLoaded_;
        DmcTexts = savedDmcTexts_;
        FlossTables = savedTables_;
        FlossCounts = savedCounts_;
        ForeignTest::TearDown();
    }
    // A maker table of FlossFind kind (number, name) written and loaded the
    // way the start-up loads them.
    void Table(int16_t kind, const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string bytes = Le16(static_cast<int16_t>(entries.size()));
        for (const auto& [number, name] : entries)
            bytes += Le16(static_cast<int16_t>(number.size())) + number + Le16(static_cast<int16_t>(name.size())) + name;
        const std::string path = dir_.file("table" + std::to_string(kind) + ".tbl");
        WriteFile(path, bytes);
        const size_t t = static_cast<size_t>(FlossTableOfKind(kind));
        ASSERT_EQ(FlossTableLoad(path, FlossTables[t], FlossCounts[t], -1, false), TableStatus::Loaded);
    }
    static std::string Le16(int16_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    }

    std::vector<DmcRecord> savedDmc_;
    int16_t savedDmcCount_ = 0;
    std::array<std::vector<int16_t>, 3> savedDmcIndex_;
    int16_t savedDmcLoaded_ = 0;
    std::vector<std::string> savedDmcTexts_;
    std::array<std::vector<FlossEntry>, kFlossTableLast + 1> savedTables_;
    std::array<int16_t, kFlossTableLast + 1> savedCounts_{};
};

// Variant 1: cells from column 40, row 10 of the file's grid (0-based 39, 9),
// a cell of the second pen half on the fabric, an unused pen 2 between them,
// every element type, notes and symbols.
const char* kRxp = R"({"variant": 1,
  "cells": [[39, 9, 1, 0, 1], [40, 9, 3, 0, 768], [41, 10, 3, 5, 516], [39, 11, 4, 0, 61442]],
  "colours": {"0": [250, 250, 240], "1": [255, 0, 0], "2": [0, 255, 0], "3": [0, 0, 255], "4": [1, 2, 3], "5": [9, 9, 9]},
  "texts": {"1": "Anchor: 403", "2": "DMC: 310", "3": "DMC|310 Black", "4": "Paterna: 12", "5": "DMC: 310+5200"},
  "elements": [[1, 78, 18, 80, 20, 257], [2, 79, 19, 5], [3, 78, 18, 84, 18], [5], [4, 81, 21, 4],
               [6, 2370, 600, 2430, 630, 0]],
  "notes": [[1, 1, 5, 5, "first note"], [1, 1, 5, 5, "\u00bb"], [2, 2, 9, 9, "second note"]],
  "symbols": {"1": 33, "3": 500, "4": -40},
  "note": "\r\n\r\nmain notes\r\n", "font": "Stitch Symbols"})";

TEST_F(ILSoftTest, RxpFileCellsElementsNotesAndCrop) {
    ASSERT_EQ(ReadInto(Make("ilsoft_encode.py", "a.pt5", kRxp), ILSoftRead), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 1);
    EXPECT_FLOAT_EQ(PatFormatVersion, 5.0f);
    // Box: columns 39..42 (the back stitch of type 6 reaches x 81 / 2 = 40.5,
    // the bead 40.5 and the line 42), rows 9..11.
    EXPECT_EQ(PatWidth, 4);
    EXPECT_EQ(PatHeight, 3);
    // Pens 1, 3, 4, 5 used (pen 2 dropped): 1 -> 1, 3 -> 2, 4 -> 3, 5 -> 4.
    ASSERT_EQ(PenCount, 4);
    EXPECT_EQ(CellAt(1, 1), (CellRecord{1, 1, 1, 1, 0}));
    EXPECT_EQ(CellAt(2, 1), (CellRecord{0, 2, 2, 0, 0}));     // code 0300
    EXPECT_EQ(CellAt(3, 2), (CellRecord{4, 2, 4, 4, 0}));     // code 0204: TR = P0, others P1
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(1, 3)));              // code F002 stitches nothing
    EXPECT_EQ(Pens[1].Colors[1], Color::FromLong(255));
    EXPECT_EQ(Pens[2].Colors[1], Color::FromLong(0xFF0000));
    EXPECT_EQ(Pens[0].Colors[1], Color::FromLong(250 + 250 * 256 + 240 * 65536));
    // Thread texts.
    EXPECT_EQ(Pens[1].MakerCode[1], "ANC");
    EXPECT_EQ(Pens[1].FlossNo[1], "403");
    EXPECT_EQ(Pens[1].FlossName[1], "Anchor Black");
    EXPECT_EQ(Pens[1].MakerName[1], "Anchor");
    EXPECT_EQ(Pens[1].MakerByte[1], 20);
    EXPECT_EQ(Pens[2].MakerCode[1], "DMC");
    EXPECT_EQ(Pens[2].FlossNo[1], "310");
    EXPECT_EQ(Pens[2].FlossName[1], "Black");
    EXPECT_EQ(Pens[3].MakerCode[1], "CUS");   // "Paterna" is a custom maker
    EXPECT_EQ(Pens[3].MakerName[1], "Unknown Brand");
    EXPECT_EQ(Pens[3].MakerAlt[1], "Unknown");
    EXPECT_EQ(Pens[4].FlossNo[1], "310");
    EXPECT_EQ(Pens[4].FlossNo[2], "5200");
    EXPECT_EQ(Pens[4].MakerCode[2], "DMC");
    EXPECT_EQ(Pens[4].MakerName[2], "DMC");
    EXPECT_EQ(Pens[4].FlossName[2], "Bright White");
    EXPECT_EQ(Pens[4].Colors[2], Pens[4].Colors[1]);
    EXPECT_EQ(Pens[1].Wish, 47);
    EXPECT_EQ(Pens[2].SymbolFont, "Stitch Symbols");
    // Symbols belong to the file's pens: pen 3 (now 2) clamped to 255, pen 4
    // (now 3) to 32, pen 1 at 33 + 32.
    EXPECT_EQ(Pens[1].Symbol, 65);
    EXPECT_EQ(Pens[2].Symbol, 255);
    EXPECT_EQ(Pens[3].Symbol, 32);
    // Elements moved 78 half cells left and 18 up, pens renumbered.
    ASSERT_EQ(BackStitchCount, 2);
    EXPECT_EQ(BackStitches[1], (BSRecord{0, 2, 0, 2, 1, 0}));   // pen code 257 And 255 = 1
    EXPECT_EQ(BackStitches[2], (BSRecord{1, 3, 2, 3, 1, 0}));   // divided by 30, pen 0 -> 1
    ASSERT_EQ(PointRecordCount, 1);
    EXPECT_EQ(PointRecords[1], (PointRecord{1, 1, 4, 0}));
    ASSERT_EQ(BeadCount, 1);
    EXPECT_EQ(Beads[1], (PointRecord{3, 3, 3, 0}));
    ASSERT_EQ(LineRecordCount, 1);
    EXPECT_EQ(LineRecords[1], (BSRecord{0, 6, 0, 0, 0, 1}));
    EXPECT_EQ(Pens[1].UsedBy, 1 | 2);
    EXPECT_EQ(Pens[3].UsedBy, 8);
    EXPECT_EQ(Pens[4].UsedBy, 1 | 4);
    EXPECT_EQ(PatNotes, "main notes\r\n\r\n\r\nNote 1\r\nfirst note\r\n\r\nNote 2\r\nsecond note");
}

// The decoders over a tiny grid (G = 3): the stream stops once the position
// reaches the last cell.
struct ILSoftDecoded {
    bool ok = false;
    ILSoftStreamState st;
    size_t used = 0;
};

ILSoftDecoded StreamDecode(const std::string& bytes, void (*decoder)(EmbByteReader&, ILSoftStreamState&)) {
    PatternReset(false);
    PatWidth = PatHeight = 3;
    CellGrid.Redim(3, 3);
    ILSoftDecoded d;
    d.st.G = 3;
    EmbByteReader r(bytes);
    // No import file is open here: the progress report must not look for one,
    // however slowly the test runs.
    const ImportClockFn clock = ImportClock;
    ImportClock = [] { return -1e9; };
    try {
        decoder(r, d.st);
        d.ok = true;
    } catch (const RuntimeError&) {
    }
    ImportClock = clock;
    d.used = r.Pos();
    return d;
}

std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}

// n empty runs of one cell (token 250 and its skipped byte).
std::string Ones(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Bytes({250, 0});
    return s;
}

TEST_F(ILSoftTest, TokenStreamRules) {
    // Token 4: two cells; the first takes P0 = 4 and reads 0, 0, 1 (a full
    // cross of pen 4); the second reads all four bytes.
    ILSoftDecoded d = StreamDecode(Bytes({4, 0, 0, 1, 7, 0, 0, 1}) + Ones(6), ILSoftCellsTokens);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(CellAt(1, 1), (CellRecord{4, 4, 4, 4, 0}));
    EXPECT_EQ(CellAt(2, 1), (CellRecord{7, 7, 7, 7, 0}));
    EXPECT_EQ(d.used, 20u);
    EXPECT_FALSE(StreamDecode(Bytes({4, 0, 0, 1, 7, 0, 0, 1}) + Ones(5), ILSoftCellsTokens).ok);
    // A held pen: 255 9, then token 1 with 0, 3: P0 = 9, P1 = 0, C0 = 3 and
    // C1 = 0 unread; code 0300; the next byte is the next token.
    d = StreamDecode(Bytes({255, 9, 1, 0, 3}) + Ones(7), ILSoftCellsTokens);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(CellAt(1, 1), (CellRecord{0, 9, 9, 0, 0}));
    EXPECT_EQ(Pens[9].UsedBy, 1);
    EXPECT_EQ(d.used, 19u);
    // Token 1 without a held pen reads four bytes; 250 advances one cell, 0
    // skips a byte.
    d = StreamDecode(Bytes({250, 0, 0, 77, 1, 6, 0, 0x12, 0x00}) + Ones(6), ILSoftCellsTokens);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(CellAt(2, 1), (CellRecord{0, 0, 0, 6, 0}));
    EXPECT_EQ(d.st.XMin, 1.0f);
    EXPECT_EQ(d.used, 21u);
    // A stream that runs out is refused.
    EXPECT_FALSE(StreamDecode(Bytes({1, 6, 0, 0}), ILSoftCellsTokens).ok);
}

TEST_F(ILSoftTest, CellCodeTable) {
    struct Case {
        int code;
        int16_t p0, p1;
        std::array<int16_t, 4> q;
    };
    const Case cases[] = {
        {0x0011, 5, 0, {5, 5, 5, 5}},   {0x0002, 5, 6, {0, 0, 5, 0}},   {0x0002, 0, 6, {0, 6, 0, 0}},
        {0x0003, 0, 6, {6, 0, 0, 6}},   {0x0004, 0, 6, {6, 6, 0, 6}},   {0x1400, 5, 6, {0, 5, 5, 5}},
        {0x2400, 5, 6, {5, 0, 5, 0}},   {0x3400, 5, 6, {0, 0, 5, 5}},   {0x0400, 5, 6, {5, 0, 5, 5}},
        {0x1002, 5, 6, {6, 0, 0, 0}},   {0x1004, 0, 6, {6, 6, 6, 0}},   {0x1202, 5, 6, {5, 0, 0, 6}},
        {0x1204, 5, 6, {5, 5, 5, 6}},   {0x1404, 5, 6, {6, 5, 5, 5}},   {0x2004, 5, 6, {0, 6, 0, 6}},
        {0x3004, 5, 6, {6, 6, 0, 0}},   {0x3404, 5, 6, {6, 6, 5, 5}},   {0xFF02, 5, 6, {0, 5, 6, 0}},
        {0xFF03, 5, 6, {6, 5, 5, 6}},   {0xFF04, 5, 6, {5, 6, 5, 5}},   {0x0005, 5, 6, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ILSoftCellQuarters(c.code, c.p0, c.p1), c.q) << std::hex << c.code;
}

TEST_F(ILSoftTest, RunAndLiteralStreams) {
    // Variant 3: the word 0x00FB is 3 empty cells, 0x07F5 6 cells of pen 7;
    // the grid of 9 must end exactly behind its last cell.
    ILSoftDecoded d = StreamDecode(Bytes({0xFB, 0, 0xF5, 7}), ILSoftCellsRuns);
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(3, 1)));
    EXPECT_EQ(CellAt(1, 2), (CellRecord{7, 7, 7, 7, 0}));
    EXPECT_EQ(CellAt(3, 3), (CellRecord{7, 7, 7, 7, 0}));
    EXPECT_EQ(d.st.YMin, 1.0f);   // pen 0 cells are not counted
    EXPECT_EQ(Pens[7].UsedBy, 1);
    // One cell short, one past, a pen of 128: refused.
    EXPECT_FALSE(StreamDecode(Bytes({0xFB, 0, 0xF7, 7}), ILSoftCellsRuns).ok);
    EXPECT_FALSE(StreamDecode(Bytes({0xFB, 0, 0xF3, 7}), ILSoftCellsRuns).ok);
    EXPECT_FALSE(StreamDecode(Bytes({0xFF, 128, 0xF5, 0}), ILSoftCellsRuns).ok);
    // Variant 4: 0x0704 one cell of pen 7 with 4 literal bytes (the next two
    // words); 0x0201 a cell of pen 2 with s = 1: the byte 0 makes the next
    // word the token; after 0x0301 the byte 6 is a cell of pen 6; 0x00FD two
    // empty cells.
    d = StreamDecode(Bytes({4, 7, 0, 8, 0, 9, 1, 2, 0, 0, 6, 1, 3, 6, 0xFD, 0}), ILSoftCellsLiterals);
    ASSERT_TRUE(d.ok) << d.used;
    EXPECT_EQ(CellAt(1, 1).PenTL, 7);
    EXPECT_EQ(CellAt(2, 1).PenTL, 8);
    EXPECT_EQ(CellAt(3, 1).PenTL, 9);
    EXPECT_EQ(CellAt(1, 2).PenTL, 2);
    EXPECT_EQ(CellAt(2, 2).PenTL, 6);
    EXPECT_EQ(CellAt(3, 2).PenTL, 3);
    EXPECT_EQ(CellAt(1, 3), (CellRecord{6, 6, 6, 6, 0}));
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(3, 3)));
    EXPECT_EQ(d.used, 16u);
    EXPECT_FALSE(StreamDecode(Bytes({0, 0x81}), ILSoftCellsLiterals).ok);
    EXPECT_FALSE(StreamDecode(Bytes({1, 2, 0x90}), ILSoftCellsLiterals).ok);
}

TEST_F(ILSoftTest, GoldVariantsAndSignatures) {
    // Variant 3 (Gold 3.0): cells of 500 x 500 in runs.
    const std::string v3 = R"({"variant": 3, "cells": [[10, 20, 3], [11, 20, 3], [12, 21, 4]],
      "texts": {"3": "Rajmahal: Ecru", "4": "Rajmahal: 0"}, "note": "gold"})";
    ASSERT_EQ(ReadInto(Make("ilsoft_encode.py", "g3.pt7", v3), ILSoftRead), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 3);
    EXPECT_EQ(PatWidth, 3);
    EXPECT_EQ(PatHeight, 2);
    ASSERT_EQ(PenCount, 2);
    EXPECT_EQ(CellAt(2, 1).PenTL, 1);
    EXPECT_EQ(CellAt(3, 2).PenBR, 2);
    EXPECT_EQ(Pens[1].FlossNo[1], "Ecru");
    EXPECT_EQ(Pens[1].FlossName[1], "Raj Ecru");
    EXPECT_EQ(Pens[2].FlossNo[1], "Ecru");
    EXPECT_EQ(Pens[1].SymbolFont, "TestSymbols");
    EXPECT_EQ(PatNotes, "gold");

    // Variant 4 (Gold 2.0): literal cells, back stitches with pen code - 56,
    // further pens 64..71.
    const std::string v4 = R"({"variant": 4, "cells": [[5, 5, 1], [6, 5, 65]],
      "texts": {"1": "DMC: 310", "65": "DMC: 5200", "66": "oops|1"}, "elements": [[10, 10, 14, 10, 57]],
      "note600": "short", "note": "long"})";
    ASSERT_EQ(ReadInto(Make("ilsoft_encode.py", "g4.jgg", v4), ILSoftRead), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 4);
    EXPECT_EQ(PatWidth, 3);   // cells 5..6 and the stitch to x 7
    ASSERT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[2].FlossNo[1], "5200");
    ASSERT_EQ(BackStitchCount, 1);
    EXPECT_EQ(BackStitches[1], (BSRecord{0, 4, 0, 0, 1, 0}));
    EXPECT_EQ(PatNotes, "longshort");
    EXPECT_EQ(Pens[1].UsedBy, 3);
    // The further texts know only "maker: number"; an unused pen 66 got "#3".
    EXPECT_EQ(Pens[66].FlossNo[1], "#3");

    const std::string v4bad = R"({"variant": 4, "cells": [[5, 5, 1]], "elements": [[10, 10, 14, 10, 56]]})";
    KeptPatternSet();
    ImportFileName = Make("ilsoft_encode.py", "g4bad.jgg", v4bad);
    EXPECT_EQ(ILSoftRead(), kReaderFalse);
    ExpectKeptPattern("pen code 56");

    // Gold 2.1: variant 0, no cell stream, size from the elements.
    const std::string v0 = R"({"variant": 0, "size": [20, 20], "elements": [[1, 4, 4, 8, 6, 1]],
      "texts": {"0": "ignored"}})";
    ASSERT_EQ(ReadInto(Make("ilsoft_encode.py", "g0.jgg", v0), ILSoftRead), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 0);
    EXPECT_FLOAT_EQ(PatFormatVersion, 2.1f);
    EXPECT_EQ(PatWidth, 3);
    EXPECT_EQ(PatHeight, 2);
    EXPECT_EQ(PenCount, 0);   // the variant has no pens beyond the fabric
    EXPECT_EQ(BackStitches[1], (BSRecord{0, 4, 0, 2, 0, 0}));

    // Signatures: R-XP without its two blanks, and nothing stitched.
    KeptPatternSet();
    ImportFileName = Make("ilsoft_encode.py", "sig.pt5", R"({"variant": 1, "signature": "I.L.SOFT Stitch R-XP"})");
    EXPECT_EQ(ILSoftRead(), kReaderFalse);
    ExpectKeptPattern("signature");
    KeptPatternSet();
    ImportFileName = Make("ilsoft_encode.py", "empty.pt6", R"({"variant": 2})");
    EXPECT_EQ(ILSoftRead(), kReaderFalse);
    ExpectKeptPattern("empty");
}

TEST_F(ILSoftTest, ThreadCompletion) {
    struct Case {
        std::string text, maker, number, name, makerName;
    };
    const Case cases[] = {
        {"Anchor : 403", "ANC", "403", "Anchor Black", "Anchor"},
        {"Anchor: 9001", "ANW", "9001", "Anchor Wool", "Anchor W"},   // only in the ANW range
        {"DMC: BLANC", "DMC", "Blanc", "White", "DMC"},
        {"DMC: E0", "DML", "E0", "Light Zero", "DMC Light"},          // looked up as "0"
        {"DMC: L0", "DML", "LEcru", "Light Zero", "DMC Light"},   // found as "0" first
        {"Rajmahal: 0", "RAJ", "Ecru", "Raj Ecru", "Rajmahal"},
        {"XYZ|77 Some name", "CUS", "77", "Some name", "Unknown Brand"},
        {"", "CUS", "#12", "Blank", "Unknown Brand"},
        {"Appleton: 1", "APP", "1", "", "Appleton"},
    };
    for (const Case& c : cases) {
        PatternReset(false);
        ILSoftThreadTextParse(12, c.text);
        ILSoftPenNormalize(12, false);
        const PalEnt& p = Pens[12];
        EXPECT_EQ(p.MakerCode[1], c.maker) << c.text;
        EXPECT_EQ(p.FlossNo[1], c.number) << c.text;
        EXPECT_EQ(p.FlossName[1], c.name) << c.text;
        EXPECT_EQ(p.MakerName[1], c.makerName) << c.text;
        EXPECT_EQ(p.Wish, 47) << c.text;
    }
    // A blend whose second thread is only in the DML range: thread 2 becomes
    // DML and the second pass refreshes the maker fields of thread 1 only.
    PatternReset(false);
    ILSoftThreadTextParse(3, "DMC: 310 + X310");
    ILSoftPenNormalize(3, false);
    EXPECT_EQ(Pens[3].MakerCode[1], "DMC");
    EXPECT_EQ(Pens[3].FlossName[1], "Black");
    EXPECT_EQ(Pens[3].MakerCode[2], "DML");
    EXPECT_EQ(Pens[3].FlossNo[2], "X310");
    EXPECT_EQ(Pens[3].FlossName[2], "Light Black");
    EXPECT_EQ(Pens[3].MakerName[1], "DMC");
    EXPECT_EQ(Pens[3].MakerName[2], "DMC");   // set by the first pass while the codes were equal
}

TEST_F(ILSoftTest, CutAndCorruptedCopiesAreRefusedWithoutChange) {
    const std::string v3 = R"({"variant": 3, "cells": [[10, 20, 3], [11, 20, 3], [12, 21, 4]],
      "texts": {"3": "DMC: 310"}, "note": "gold"})";
    ExpectDamageRefused(*this, ReadFile(Make("ilsoft_encode.py", "d3.pt7", v3)), ILSoftRead, ".pt7");
    const std::string v4 = R"({"variant": 4, "cells": [[5, 5, 1], [6, 5, 65]], "elements": [[10, 10, 14, 10, 57]]})";
    ExpectDamageRefused(*this, ReadFile(Make("ilsoft_encode.py", "d4.jgg", v4)), ILSoftRead, ".jgg");
    ExpectDamageRefused(*this, ReadFile(Make("ilsoft_encode.py", "d1.pt5", kRxp)), ILSoftRead, ".pt5", 10, 30);
}

} // namespace
} // namespace tmtest
