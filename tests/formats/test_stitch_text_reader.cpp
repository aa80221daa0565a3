// Stitch text pattern files (.spf) and their DMC table: fixtures from
// tests/tools/spf_encode.py.
#include "formats/ForeignTestSupport.h"
#include "formats/b_StitchTextReader.h"
#include "core/b_TablesLoad.h"

namespace tmtest {
namespace {

using namespace tme;

// Checks that StitchRead fills the program's global pattern from the lines of a text file, and
// that it leaves an existing pattern alone when it refuses one. Run lines name colours by table
// index, so the fixture installs its own DMC table and count before a test and puts the count back
// afterwards. Tests build files through Spf. Good files are read through ReadInto and the globals
// compared; for a refusal, a known pattern is set up first, StitchRead is called directly and the
// pattern is compared again.
class StitchTextTest : public ForeignTest {
protected:
    void SetUp() override {
        ForeignTest::SetUp();
        savedCount_ = DmcTable3Count;
        // The count is the highest index accepted, not the number of records: 259 goes with
        // records 0 to 259, so index 259 can be looked up and 260 is refused.
        Table(259, 260);
    }
    void TearDown() override {
        // The count is a global that outlives the fixture, so a test table's value would otherwise
        // reach later tests.
        DmcTable3Count = savedCount_;
        ForeignTest::TearDown();
    }
    // A DMC table of `records` records (index i: colour i * 0x010203, number
    // i, name "Name i"; index 12 has the number "b5200") with the count
    // `count`, which the program read at start-up.
    void Table(int count, int records) {
        std::string json = R"({"count": )" + std::to_string(count) + R"(, "dmc": [)";
        for (int i = 0; i < records; ++i)
            json += std::string(i ? ", " : "") + "[" + std::to_string(i * 0x010203) + ", \"" +
                    (i == 12 ? std::string("b5200") : std::to_string(i)) + "\", \"Name " + std::to_string(i) + "\"]";
        Make("spf_encode.py", "DmcFls3.tbl", json + "]}");
        // Make leaves the table in the test's own folder, and the reader looks for it in
        // FolderTables. std::rename does not copy, so both folders must lie on one file system.
        std::rename(dir_.file("DmcFls3.tbl").c_str(), (FolderTables + "/DmcFls3.tbl").c_str());
        // Replacing the table file does not change the count already held in memory, so it is set
        // here to match.
        DmcTable3Count = static_cast<int16_t>(count);
    }
    // Joins the lines into JSON and has the encoder write the file. Nothing is escaped, so a line
    // must not hold a quote or a backslash. The signature line is not among the lines given, so a
    // test of a wrong signature has to write its file directly.
    std::string Spf(const std::string& name, const std::vector<std::string>& lines, bool lf = false) {
        std::string json = std::string(R"({"lf": )") + (lf ? "true" : "false") + R"(, "lines": [)";
        for (size_t i = 0; i < lines.size(); ++i) json += (i ? ", \"" : "\"") + lines[i] + "\"";
        return Make("spf_encode.py", name, json + "]}");
    }
    int16_t savedCount_ = 0;
};

// The grid has 3 x 2 = 6 cells, filled row by row. The first run takes (1, 1), the run of four
// takes (2, 1) to (2, 2) across the row end, and the empty run of five covers (3, 2) and goes four
// cells beyond the grid. The final run therefore has no cell left, but still creates a pen.
const std::vector<std::string> kSpfBird = {
    "Version: 2.5", "Pattern name: Bird", "Copyright: (c) me", "Creator: Ann", "Email: a@b.c",
    "Homepage: www.b.c", "Background: 2", "% a", "Foo: ignored", "% b", "Size: 3, 2",
    "@ 40,7:1", "@ 12,3,,7:4", "@ :5", "@ 9"};

TEST_F(StitchTextTest, LinesFillThePattern) {
    for (bool lf : {false, true}) {
        SCOPED_TRACE(lf);
        ASSERT_EQ(ReadInto(Spf("bird.spf", kSpfBird, lf), StitchRead), kReaderTrue) << EmbReadMessage;
        EXPECT_FLOAT_EQ(PatFormatVersion, 2.5f);
        EXPECT_EQ(PatFormatVariant, 1);
        EXPECT_EQ(PatTitle, "Bird");
        EXPECT_EQ(PatCopyright, "(c) me");
        EXPECT_EQ(PatAuthor, "Ann");
        EXPECT_EQ(PatEmail, "a@b.c");
        EXPECT_EQ(PatWebsite, "www.b.c");
        // The two note lines are joined with CR LF whichever line ending the file has, and the
        // unknown line between them does not break up the notes.
        EXPECT_EQ(PatNotes, "a\r\nb");
        EXPECT_EQ(PatWidth, 3);
        EXPECT_EQ(PatHeight, 2);
        // The background is a table index too: record 2 gives the fabric both its colour and its
        // name.
        EXPECT_EQ(Pens[0].Colors[1].ToLong(), 2 * 0x010203);
        EXPECT_EQ(PatFabricColorName, "Name 2");
        EXPECT_EQ(PatFabricKind, "Aida");

        // Pens in the order of first use: 40, 7, 12, 3 (9 lies past the last row
        // but still gets its pen).
        ASSERT_EQ(PenCount, 5);
        EXPECT_EQ(Pens[1].FlossNo[1], "40");
        EXPECT_EQ(Pens[2].FlossNo[1], "7");
        EXPECT_EQ(Pens[3].FlossNo[1], "B5200");
        EXPECT_EQ(Pens[3].FlossName[1], "Name 12");
        EXPECT_EQ(Pens[3].Colors[1].ToLong(), 12 * 0x010203);
        EXPECT_EQ(Pens[4].FlossNo[1], "3");
        // UsedBy is a set of bits, 1 for cells and 2 for back stitches. Pen 2 draws edges in two
        // runs and still has 2, so it is not a tally.
        EXPECT_EQ(Pens[1].UsedBy, 1);
        EXPECT_EQ(Pens[2].UsedBy, 2);
        EXPECT_EQ(Pens[4].UsedBy, 2);
        // The symbol is the pen number plus 31, kept within 33 to 255. Pen 1 would get 32 and is
        // raised to 33, the same as pen 2; pen 4 gets 35.
        EXPECT_EQ(Pens[1].Symbol, 33);
        EXPECT_EQ(Pens[2].Symbol, 33);
        EXPECT_EQ(Pens[4].Symbol, 35);
        EXPECT_EQ(Pens[1].MakerCode[1], Pens[0].MakerCode[1]);
        EXPECT_EQ(Pens[1].MakerName[1], "DMC");
        EXPECT_EQ(Pens[1].MakerFlagA, 1);
        EXPECT_EQ(Pens[1].KindStrands, Pens[0].KindStrands);
        EXPECT_EQ(Pens[1].Strands[1], Pens[0].KindStrands[1]);
        EXPECT_EQ(Pens[1].Wish, 47);

        EXPECT_EQ(CellAt(1, 1), (CellRecord{1, 1, 1, 1, 0}));
        for (auto [x, y] : {std::pair{2, 1}, {3, 1}, {1, 2}, {2, 2}}) EXPECT_EQ(CellAt(x, y).PenTL, 3);
        EXPECT_TRUE(CellRecordIsEmpty(CellAt(3, 2)));
        // One top edge, then four top edges and four left edges; no bottom edge.
        ASSERT_EQ(BackStitchCount, 9);
        // The fields are x1, x2, y1, y2, pen and kind, in half-cell units, so the top edge of cell
        // (1, 1) runs from x 0 to 2 at y 0. Within a run, one edge is added for all its cells
        // before the next edge begins, which is why the four top edges precede the left ones.
        EXPECT_EQ(BackStitches[1], (BSRecord{0, 2, 0, 0, 2, 0}));
        EXPECT_EQ(BackStitches[2], (BSRecord{2, 4, 0, 0, 4, 0}));
        EXPECT_EQ(BackStitches[4], (BSRecord{0, 2, 2, 2, 4, 0}));   // (1, 2) after the wrap
        EXPECT_EQ(BackStitches[6], (BSRecord{2, 2, 0, 2, 2, 0}));   // left edge of (2, 1)
        EXPECT_EQ(BackStitches[9], (BSRecord{2, 2, 2, 4, 2, 0}));
    }
}

TEST_F(StitchTextTest, RunLineForms) {
    struct Case {
        std::vector<std::string> lines;
        int pens, backs;
        std::vector<BSRecord> first;
    };
    // The fields after the cell colour are, in order, top, bottom, left and right edge, then the
    // diagonals; the seventh repeats the line of the fifth. An empty field in the middle draws
    // nothing, but an empty last field counts as index 0, so "12,3," yields a bottom edge and a
    // third pen.
    const std::vector<Case> cases = {
        {{"Size: 2,2", "@ 12,3,"}, 3, 2, {{0, 2, 0, 0, 2, 0}, {0, 2, 2, 2, 3, 0}}},   // last empty: index 0
        {{"Size: 2,2", "@ 12,,,,,5,8,9"}, 4, 3, {{0, 2, 0, 2, 2, 0}, {2, 0, 0, 2, 3, 0}, {0, 2, 0, 2, 4, 0}}},
        {{"Size: 2,2", "@ ,4,5,6,7:1"}, 4, 4, {{0, 2, 0, 0, 1, 0}, {0, 2, 2, 2, 2, 0}, {0, 0, 0, 2, 3, 0}, {2, 2, 0, 2, 4, 0}}},
        {{"Size: 2,2", "@ 12:5", "@ 40"}, 2, 0, {}},
        {{"Size: 2,2", "@ 12:-3"}, 1, 0, {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        ASSERT_EQ(ReadInto(Spf("run" + std::to_string(index++) + ".spf", c.lines), StitchRead), kReaderTrue)
            << EmbReadMessage;
        EXPECT_EQ(PenCount, c.pens);
        ASSERT_EQ(BackStitchCount, c.backs);
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(BackStitches[i + 1], c.first[i]) << i;
    }
    // Five cells are asked for in a grid of four. The surplus is dropped and the file is still
    // accepted, with the last cell filled.
    ASSERT_EQ(ReadInto(Spf("five.spf", {"Size: 2,2", "@ 12:5"}), StitchRead), kReaderTrue);
    EXPECT_EQ(CellAt(2, 2).PenTL, 1);
    // A run without a colour moves the position on without drawing: two cells fill row 1, one is
    // skipped, and the last run lands on (2, 2). Both coloured runs name index 12, so they share
    // one pen.
    ASSERT_EQ(ReadInto(Spf("empty.spf", {"Size: 2,2", "@ 12:2", "@ :1", "@ 12"}), StitchRead), kReaderTrue);
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(1, 2)));
    EXPECT_EQ(CellAt(2, 2).PenTL, 1);
    EXPECT_EQ(PenCount, 1);
}

TEST_F(StitchTextTest, NumbersAndSymbols) {
    // A number is read from the start of the text, so "x2.5" gives 0 and is not an error. Rounding
    // to even turns 2.5 and 1.5 both into 2, and index 7.5 into 8.
    ASSERT_EQ(ReadInto(Spf("v.spf", {"Version: x2.5", "Size:  2.5 , 1.5", "@   7.5"}), StitchRead), kReaderTrue);
    EXPECT_FLOAT_EQ(PatFormatVersion, 0.0f);
    EXPECT_EQ(PatWidth, 2);    // halves to even
    EXPECT_EQ(PatHeight, 2);
    EXPECT_EQ(Pens[1].FlossNo[1], "8");
    EXPECT_EQ(StitchNumberPrefix("  -1.25e1xyz"), -12.5);
    EXPECT_EQ(StitchNumberPrefix("abc"), 0.0);

    // Each index is new and so makes its own pen, enough to pass the upper symbol limit: pen 224
    // is the first to reach 255, and later pens share it.
    std::vector<std::string> lines = {"Size: 230, 1"};
    for (int i = 0; i < 230; ++i) lines.push_back("@ " + std::to_string(i));
    ASSERT_EQ(ReadInto(Spf("many.spf", lines), StitchRead), kReaderTrue) << EmbReadMessage;
    ASSERT_EQ(PenCount, 230);
    EXPECT_EQ(Pens[223].Symbol, 254);
    EXPECT_EQ(Pens[224].Symbol, 255);
    EXPECT_EQ(Pens[230].Symbol, 255);
}

// Runs before the size, indexes outside the table, no size, sizes beyond the
// grid, counts beyond any range, a table without the record: refused.
TEST_F(StitchTextTest, DamagedFilesAreRefusedAndChangeNothing) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"early", {"@ 3", "Size: 2,2"}},
        {"index", {"Size: 2,2", "@ 260"}},
        {"negative", {"Size: 2,2", "@ -1"}},
        {"backindex", {"Size: 2,2", "@ 1,999"}},
        {"nosize", {"Pattern name: x"}},
        {"wide", {"Size: 4001,2"}},
        {"zero", {"Size: 0,2"}},
        {"count", {"Size: 2,2", "@ 1:1e12"}},
        {"background", {"Background: 300", "Size: 2,2"}},
    };
    for (const auto& [name, lines] : cases) {
        const std::string path = Spf(name + ".spf", lines);
        // The known pattern is set again for each case, so a change left by one refusal cannot
        // hide in the next.
        KeptPatternSet();
        ImportFileName = path;
        EXPECT_EQ(StitchRead(), kReaderFalse) << name;
        EXPECT_FALSE(EmbReadMessage.empty()) << name;
        ExpectKeptPattern(name);
    }
    // The table ends before the record of the last accepted index.
    Table(259, 259);
    // The count still admits index 259 but the records now end at 258, so the refusal has to come
    // from the failed table read and not from the index check.
    KeptPatternSet();
    ImportFileName = Spf("last.spf", {"Size: 2,2", "@ 259"});
    EXPECT_EQ(StitchRead(), kReaderFalse);
    ExpectKeptPattern("last");
    // With the table gone, even index 1, which passes the index check, cannot be looked up.
    std::remove((FolderTables + "/DmcFls3.tbl").c_str());
    KeptPatternSet();
    ImportFileName = Spf("notable.spf", {"Size: 2,2", "@ 1"});
    EXPECT_EQ(StitchRead(), kReaderFalse);
    ExpectKeptPattern("notable");
    // A first line other than the signature.
    WriteFile(dir_.file("sig.spf"), "# This is a pattern file for the Stitch program.\r\nSize: 2,2\r\n");
    KeptPatternSet();
    ImportFileName = dir_.file("sig.spf");
    EXPECT_EQ(StitchRead(), kReaderFalse);
    ExpectKeptPattern("signature");
}

TEST_F(StitchTextTest, CutAndCorruptedCopiesAreHandled) {
    ExpectDamageRefused(*this, ReadFile(Spf("g.spf", kSpfBird)), StitchRead, ".spf", 5);
}

} // namespace
} // namespace tmtest
