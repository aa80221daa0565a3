// The early own pattern files (.uxs): fixtures from tests/tools/uxs_encode.py.
#include "formats/ForeignTestSupport.h"
#include "formats/b_UxsReader.h"

namespace tmtest {
namespace {

using namespace tme;

// Each test describes a pattern as JSON, lets Make turn it into a file with the Python encoder,
// and compares the global pattern state after ReadUxsFile has run. Reads that should succeed go
// through ReadInto. Refusals call KeptPatternSet first, set ImportFileName themselves and end with
// ExpectKeptPattern.
class UxsReaderTest : public ForeignTest {};

// A JSON fragment without outer braces, to be joined into a larger object. The first entry becomes
// pen 0, which is not counted, so three entries give a PenCount of 2. The second has two threads
// with a maker, the third is a bead pen with an empty second thread.
const char* kUxsPens = R"("pens": [
  {"codes": ["", ""], "colors": [16777215, 0], "numbers": ["", ""]},
  {"kind": 0, "codes": ["DMC", "ANC"], "ranges": ["DMC range", "Anchor range"], "makers": ["DMC", "Anchor"],
   "keys": [10, 11, 1, 2], "colors": [255, 65280], "numbers": ["321", "47"], "flossnames": ["Red", "Green"],
   "strands": [3, 2, 1, 1, 1, 1, 1], "symbol": 66, "font": "Sym", "last": [5, 6, 3]},
  {"kind": 1, "codes": ["MHB", ""], "colors": [16711680, 0], "numbers": ["00123", ""],
   "strands": [1, 1, 1, 1, 1, 1, 1], "last": [0, 0, 8]}])";

// Nine texts whose order matters: the first is read back as author, the third as title, the fourth
// and fifth as fabric colour name and kind, the last as website.
const char* kUxsInfo =
    R"("info": ["Ann Author", "(c) 1999", "Roses", "white", "Aida", "notes", "keys", "Co", "www"])";

// A cross-stitch pattern of 4 x 3 cells of the given version.
std::string UxsCrossJson(int version) {
    // The run lengths 2 + 3 + 1 + 5 + 1 add up to the 12 cells of the 4 x 3 grid, and some runs
    // cross a row end. Back stitches use half cells, so 8 and 6 are the far edges of the grid.
    return std::string("{\"version\": ") + std::to_string(version) + ", \"width\": 4, \"height\": 3, " +
           "\"fabric\": [16, 18], " + kUxsPens + ", " + kUxsInfo + R"(,
  "runs": [[2, [1, 1, 1, 1, 0]], [3, [0, 0, 0, 0, 0]], [1, [2, 0, 0, 2, 6]], [5, [1, 1, 1, 1, 0]], [1, [2, 2, 2, 2, 0]]],
  "backs": [[0, 8, 0, 6, 1, 16], [2, 4, 2, 2, 2, 0]],
  "knots": [[3, 3, 1, 0]],
  "beads": [[5, 1, 2, 0], [7, 5, 2, 1]],
  "lines": [[0, 8, 6, 6, 1, 2]],
  "texts": 2, "names": 2})";
}

TEST_F(UxsReaderTest, IndexedCrossStitchFileFillsThePattern) {
    const std::string path = Make("uxs_encode.py", "cross.uxs", UxsCrossJson(10700));
    ASSERT_EQ(ReadInto(path, [] { return ReadUxsFile(0); }), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatWidth, 4);
    EXPECT_EQ(PatHeight, 3);
    EXPECT_EQ(PatFabricX, 16);
    EXPECT_EQ(PatFabricY, 18);
    // The file carries version 10700, yet the pattern reports 10400, "1.04" and 1.5: these values
    // do not mirror the number in the file.
    EXPECT_EQ(PatFormatVariant, 3);
    EXPECT_FLOAT_EQ(PatFormatVersion, 1.5f);
    EXPECT_EQ(PatFormatVersionNumber, 10400);
    EXPECT_EQ(PatFormatVersionText, "1.04");
    EXPECT_EQ(PatAuthor, "Ann Author");
    EXPECT_EQ(PatTitle, "Roses");
    EXPECT_EQ(PatFabricColorName, "white");
    EXPECT_EQ(PatFabricKind, "Aida");
    EXPECT_EQ(PatWebsite, "www");
    EXPECT_EQ(PatIsEmbroidery, 0);
    EXPECT_EQ(PatIsQuilting, 0);

    ASSERT_EQ(PenCount, 2);
    const PalEnt& p1 = Pens[1];
    EXPECT_EQ(p1.MakerCode[1], "DMC");
    EXPECT_EQ(p1.MakerCode[2], "ANC");
    EXPECT_EQ(p1.MakerAlt[2], "Anchor range");
    EXPECT_EQ(p1.MakerName[1], "DMC");
    EXPECT_EQ(p1.MakerByte[1], 10);
    EXPECT_EQ(p1.MakerByte[2], 11);
    EXPECT_EQ(p1.MakerFlagA, 1);
    EXPECT_EQ(p1.MakerFlagB, 2);
    EXPECT_EQ(p1.Colors[1].ToLong(), 255);
    EXPECT_EQ(p1.Colors[2].ToLong(), 65280);
    EXPECT_EQ(p1.FlossNo[1], "321");
    EXPECT_EQ(p1.FlossName[2], "Green");
    EXPECT_EQ(p1.KindStrands[1], 3);
    EXPECT_EQ(p1.Strands[1], 3);   // both threads have a maker: the cross-stitch strand count
    EXPECT_EQ(p1.Strands[2], 3);
    EXPECT_EQ(p1.Symbol, 66);
    EXPECT_EQ(p1.SymbolFont, "Sym");
    // The entry's "last" list is 5, 6, 3: its third value arrives here and its second in BSExtra.
    EXPECT_EQ(p1.UsedBy, 3);
    EXPECT_EQ(p1.BSExtra, 6);
    EXPECT_EQ(p1.Wish, 47);
    EXPECT_EQ(Pens[2].Wish, 16);      // a bead pen
    EXPECT_EQ(Pens[2].Strands[2], 0);  // no maker for thread 2
    EXPECT_EQ(Pens[0].Colors[1].ToLong(), 16777215);

    // Runs row by row, x fastest.
    EXPECT_EQ(CellAt(1, 1), (CellRecord{1, 1, 1, 1, 0}));
    EXPECT_EQ(CellAt(2, 1), (CellRecord{1, 1, 1, 1, 0}));
    // The empty run of three starts here and passes the row end: (3,1), (4,1), then (1,2). The
    // single cell that follows therefore lands on (2,2).
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(3, 1)));
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(1, 2)));
    EXPECT_EQ(CellAt(2, 2), (CellRecord{2, 0, 0, 2, 6}));
    EXPECT_EQ(CellAt(3, 3), (CellRecord{1, 1, 1, 1, 0}));
    EXPECT_EQ(CellAt(4, 3), (CellRecord{2, 2, 2, 2, 0}));
    // Equal cells share one record: the runs of 2 and of 5 use the same one. Three different
    // stitches plus the empty record at index 0 make 4.
    EXPECT_EQ(CellRecords.size(), 4u);

    ASSERT_EQ(BackStitchCount, 2);
    // The lists count from 1, so the first stored record is at index 1.
    EXPECT_EQ(BackStitches[1], (BSRecord{0, 8, 0, 6, 1, 16}));
    EXPECT_EQ(BackStitches[2], (BSRecord{2, 4, 2, 2, 2, 0}));
    ASSERT_EQ(PointRecordCount, 1);
    EXPECT_EQ(PointRecords[1], (PointRecord{3, 3, 1, 0}));
    ASSERT_EQ(BeadCount, 2);
    EXPECT_EQ(Beads[2], (PointRecord{7, 5, 2, 1}));
    ASSERT_EQ(LineRecordCount, 1);
    EXPECT_EQ(LineRecords[1].Style, 3);   // one more than stored
    EXPECT_FALSE(FileNumberOpen(kImportFileNumber));
}

// The layouts of the versions: no design kind before 1.02, old pens before
// 1.04, plain runs before 1.07, no bead records in 1.00, no name entry 0
// before 1.03.
TEST_F(UxsReaderTest, EveryVersionLayoutReadsTheSamePattern) {
    // The last value is 10700, the newest version accepted; the next test shows that 10701 is
    // refused.
    for (int version : {10000, 10100, 10200, 10300, 10400, 10500, 10600, 10701 - 1}) {
        SCOPED_TRACE(version);
        const std::string path = Make("uxs_encode.py", "v" + std::to_string(version) + ".uxs", UxsCrossJson(version));
        ASSERT_EQ(ReadInto(path, [] { return ReadUxsFile(0); }), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(PenCount, 2);
        EXPECT_EQ(Pens[1].FlossNo[2], "47");
        // Files before 1.04 give 0 for the maker byte, while the flag checked next is read from
        // every version.
        EXPECT_EQ(Pens[1].MakerByte[2], version >= 10400 ? 11 : 0);
        EXPECT_EQ(Pens[1].MakerFlagA, 1);
        EXPECT_EQ(Pens[1].UsedBy, 3);
        EXPECT_EQ(CellAt(2, 2), (CellRecord{2, 0, 0, 2, 6}));
        // This is the last cell of the grid, so a run layout read with the wrong record size would
        // show up here.
        EXPECT_EQ(CellAt(4, 3), (CellRecord{2, 2, 2, 2, 0}));
        EXPECT_EQ(BackStitchCount, 2);
        EXPECT_EQ(BeadCount, version >= 10100 ? 2 : 0);
        EXPECT_EQ(LineRecordCount, 1);
        EXPECT_EQ(LineRecords[1].Style, 3);
    }
}

TEST_F(UxsReaderTest, NewerVersionOrWrongSignatureIsRefused) {
    const std::string newer = Make("uxs_encode.py", "newer.uxs", UxsCrossJson(10701));
    // The known pattern has to be in place before the read, or there would be nothing to compare
    // the state after the refusal with.
    KeptPatternSet();
    ImportFileName = newer;
    EXPECT_EQ(ReadUxsFile(0), kReaderFalse);
    EXPECT_FALSE(EmbReadMessage.empty());
    ExpectKeptPattern("newer");

    std::string bytes = ReadFile(Make("uxs_encode.py", "sig.uxs", UxsCrossJson(10700)));
    // The version here is an accepted one, so the changed fourth byte is the sole reason for the
    // refusal.
    bytes[3] = 'x';
    WriteFile(dir_.file("sig2.uxs"), bytes);
    KeptPatternSet();
    ImportFileName = dir_.file("sig2.uxs");
    EXPECT_EQ(ReadUxsFile(0), kReaderFalse);
    ExpectKeptPattern("signature");
}

TEST_F(UxsReaderTest, InfoOnlyReadStopsAfterTheTexts) {
    const std::string path = Make("uxs_encode.py", "info.uxs", UxsCrossJson(10700));
    // The argument -1 asks for the texts alone, whereas the other tests pass 0. The result is
    // still kReaderTrue.
    ASSERT_EQ(ReadInto(path, [] { return ReadUxsFile(-1); }), kReaderTrue);
    EXPECT_EQ(PatAuthor, "Ann Author");
    EXPECT_EQ(PatWebsite, "www");
    EXPECT_TRUE(Pens[1].MakerCode[1].empty());
    // Just the empty record at index 0 is there, as no cells were read.
    EXPECT_EQ(CellRecords.size(), 1u);
    EXPECT_FALSE(FileNumberOpen(kImportFileNumber));
}

TEST_F(UxsReaderTest, QuiltingDesignIsScaledByTen) {
    // Kind -2 selects the quilting branch, where points take the place of runs and stitches.
    const std::string json = std::string(R"({"version": 10500, "kind": -2, "width": 125, "height": 351, )") +
                             kUxsPens + ", " + kUxsInfo +
                             R"(, "points": [[0, 0, 0], [1234, -15, 1], [99, 2000, 0]], "jumps": 1})";
    ASSERT_EQ(ReadInto(Make("uxs_encode.py", "q.uxs", json), [] { return ReadUxsFile(0); }), kReaderTrue)
        << EmbReadMessage;
    EXPECT_EQ(PatIsQuilting, -1);
    EXPECT_EQ(PatIsEmbroidery, 0);
    // Sizes and points are divided by ten but rounded differently. The size rounds to nearest,
    // with halves to even, while a point drops its fraction: 99 becomes 9, not 10.
    EXPECT_EQ(PatWidth, 12);    // 12.5 rounds to even
    EXPECT_EQ(PatHeight, 35);
    ASSERT_EQ(EmbRunCount, 3);
    EXPECT_EQ(EmbRunJumpCount, 1);
    EXPECT_EQ(EmbRuns[2], (PathPoint{123, -1, 1}));   // toward zero
    EXPECT_EQ(EmbRuns[3], (PathPoint{9, 200, 0}));
}

TEST_F(UxsReaderTest, MachineDesignIsScaledAndShifted) {
    const std::string json = std::string(R"({"version": 10700, "kind": 5, "width": 150, "height": 45, )") +
                             kUxsPens + ", " + kUxsInfo +
                             R"(, "stitches": [[0, 0, 1, 0], [101, -7, 2, 1], [40, 60, 1, 0]], "jumps": 1})";
    ASSERT_EQ(ReadInto(Make("uxs_encode.py", "m.uxs", json), [] { return ReadUxsFile(0); }), kReaderTrue)
        << EmbReadMessage;
    EXPECT_EQ(PatIsEmbroidery, -1);
    EXPECT_EQ(PatWidth, 17);    // 15 + 2
    EXPECT_EQ(PatHeight, 6);    // 4.5 rounds to 4, + 2
    ASSERT_EQ(EmbStitchCount, 3);
    EXPECT_EQ(EmbJumpCount, 1);
    // Coordinates are halved toward zero and then moved by 20, so a stitch at 0, 0 ends at 20, 20.
    // The size follows another rule: a tenth, rounded, plus 2.
    EXPECT_EQ(EmbStitches[1], (PointRecord{20, 20, 1, 0}));
    EXPECT_EQ(EmbStitches[2], (PointRecord{70, 17, 2, 1}));   // 50 + 20, -3 + 20
    EXPECT_EQ(EmbStitches[3], (PointRecord{40, 50, 1, 0}));
}

// Runs that end early, pass the grid or have no length, records of a pen
// the pattern lacks, stitches off the grid and sizes beyond the limits.
TEST_F(UxsReaderTest, DamagedContentIsRefusedAndChangesNothing) {
    const std::string base = std::string(R"({"version": 10700, "fabric": [14, 14], )") + kUxsPens + ", " + kUxsInfo;
    // Each case breaks one rule on a small grid. In "zero" the run of 4 alone would fill the 2 x 2
    // cells, so the run of length 0 must be what is refused. In "wide" the run matches the width
    // exactly, which leaves the size itself as the reason. In "backoff" the x of 5 passes the
    // edge, which is at 4 half cells.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"short", R"(, "width": 2, "height": 2, "runs": [[3, [1, 1, 1, 1, 0]]]})"},
        {"past", R"(, "width": 2, "height": 2, "runs": [[3, [1, 1, 1, 1, 0]], [2, [0, 0, 0, 0, 0]]]})"},
        {"zero", R"(, "width": 2, "height": 2, "runs": [[0, [1, 1, 1, 1, 0]], [4, [0, 0, 0, 0, 0]]]})"},
        {"negative", R"(, "width": 2, "height": 2, "runs": [[-4, [1, 1, 1, 1, 0]], [4, [0, 0, 0, 0, 0]]]})"},
        {"pen", R"(, "width": 2, "height": 2, "runs": [[4, [3, 1, 1, 1, 0]]]})"},
        {"backpen", R"(, "width": 2, "height": 2, "runs": [[4, [1, 1, 1, 1, 0]]], "backs": [[0, 0, 2, 2, 9, 0]]})"},
        {"backoff", R"(, "width": 2, "height": 2, "runs": [[4, [1, 1, 1, 1, 0]]], "backs": [[0, 0, 5, 2, 1, 0]]})"},
        {"knotoff", R"(, "width": 2, "height": 2, "runs": [[4, [1, 1, 1, 1, 0]]], "knots": [[-1, 0, 1, 0]]})"},
        {"wide", R"(, "width": 4001, "height": 1, "runs": [[4001, [0, 0, 0, 0, 0]]]})"},
        {"empty", R"(, "width": 0, "height": 5, "runs": []})"},
    };
    for (const auto& [name, rest] : cases) {
        const std::string path = Make("uxs_encode.py", name + ".uxs", base + rest);
        // Set again for every case, so that one case cannot hide or cause a failure in the next.
        KeptPatternSet();
        ImportFileName = path;
        EXPECT_EQ(ReadUxsFile(0), kReaderFalse) << name;
        EXPECT_FALSE(EmbReadMessage.empty()) << name;
        ExpectKeptPattern(name);
        EXPECT_FALSE(FileNumberOpen(kImportFileNumber));
    }
}

TEST_F(UxsReaderTest, CutAndCorruptedCopiesAreRefusedWithoutChange) {
    // One version for each main layout: old pens with plain runs, new pens with plain runs, and
    // the runs of 1.07.
    for (int version : {10000, 10400, 10700}) {
        const std::string good =
            ReadFile(Make("uxs_encode.py", "g" + std::to_string(version) + ".uxs", UxsCrossJson(version)));
        ExpectDamageRefused(*this, good, [] { return ReadUxsFile(0); }, ".uxs");
    }
}

} // namespace
} // namespace tmtest
