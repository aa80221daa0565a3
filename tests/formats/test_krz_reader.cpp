// krz pattern files: fixtures from tests/tools/krz_encode.py.
#include "core/c_Floss.h"
#include "formats/ForeignTestSupport.h"
#include "formats/b_KrzReader.h"

#include <zlib.h>

namespace tmtest {
namespace {

using namespace tme;

// Checks KreuzRead on files that krz_encode.py builds from JSON, and KrzInflate on data packed
// here with zlib. Two layouts are covered: a plain one, versions 2.0 and 2.1, whose cells come as
// a stream of runs and skips, and version 2.2, made of chunks. A test makes the file, reads it and
// compares the global pattern state; damaged files must leave a pattern set beforehand as it was.
// Pens are named from the global DMC table, so the fixture swaps in a small table for each test
// and puts the former one back.
class KrzReaderTest : public ForeignTest {
protected:
    void SetUp() override {
        ForeignTest::SetUp();
        // Saved before DmcTable overwrites them; the table and its count belong together and are
        // restored together in TearDown.
        savedDmc_ = FlossDmc;
        savedDmcCount_ = FlossDmcCount;
        DmcTable({{255, "321"}, {0x00F000, "699"}, {0xFF0000, "820"}});
    }
    void TearDown() override {
        FlossDmc = savedDmc_;
        FlossDmcCount = savedDmcCount_;
        ForeignTest::TearDown();
    }
    // Record 0 is a filler, so entries start at 1 and the vector is one longer than FlossDmcCount.
    // An empty list leaves the filler and a count of 0, which stands for having no table.
    static void DmcTable(const std::vector<std::pair<int32_t, std::string>>& entries) {
        FlossDmc.assign(1, DmcRecord{});
        for (const auto& [colour, number] : entries) {
            DmcRecord r;
            r.Values[1] = colour;
            r.Number = number;
            FlossDmc.push_back(r);
        }
        FlossDmcCount = static_cast<int16_t>(entries.size());
    }
    std::vector<DmcRecord> savedDmc_;
    int16_t savedDmcCount_ = 0;
};

// Version 2.0: 3 x 2 cells in rows of 4 (the extra column); quarters,
// triangles, edge back stitches, a skip that wraps and a back stitch on the
// extra column that widens the pattern.
const char* kKrzPlain = R"({"version": 0, "width": 3, "height": 2, "cell": 20, "a": 1, "b": 0,
  "b1b0": 1, "bac1": 6,
  "colours": [255, 61440, 1193046],
  "stream": [["run", 2, 30, [0, 0, 0, 0], [0, 0, 0, 0]],
             ["run", 1, 192, [0, 0, 0, 0], [0, 0, 0, 0]],
             ["skip", 1],
             ["run", 1, 46, [0, 1, 2, 0], [0, 0, 0, 0]],
             ["run", 1, 38, [1, 1, 0, 0], [0, 0, 0, 0]],
             ["run", 1, 0, [0, 0, 0, 0], [0, 0, 0, 0]],
             ["run", 1, 128, [0, 0, 0, 0], [2, 0, 0, 0]],
             ["skip", 20]],
  "notes": "plain notes"})";

TEST_F(KrzReaderTest, PlainLayoutFillsThePattern) {
    // With 4 columns a row, the first run fills (1, 1) and (2, 1), the edge stitches belong to (3,
    // 1), and the skip of 1 passes the extra column and moves on to row 2. The next three runs
    // fill (1, 2) to (3, 2) and the last one lands on the extra column at (4, 2). Pens in the
    // stream count from 0, so its 2 is pen 3.
    ASSERT_EQ(ReadInto(Make("krz_encode.py", "plain.krz", kKrzPlain), KreuzRead), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatWidth, 4);   // the left-edge stitch of the extra column widens it
    EXPECT_EQ(PatHeight, 2);
    EXPECT_EQ(CellGrid.Width(), 4);
    EXPECT_EQ(CellGrid.Height(), 2);
    EXPECT_EQ(PatFabricX, 13);   // Int(254 / 20 + 0.5)
    EXPECT_EQ(PatFabricY, 13);
    EXPECT_FLOAT_EQ(PatFormatVersion, 2.0f);
    EXPECT_EQ(PatFormatVariant, 1);
    EXPECT_EQ(PatNotes, "plain notes");
    EXPECT_EQ(CellAt(1, 1), (CellRecord{1, 1, 1, 1, 0}));
    EXPECT_EQ(CellAt(2, 1), (CellRecord{1, 1, 1, 1, 0}));
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(3, 1)));
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(1, 2)));   // three triangles: no quarter
    // Two neighbouring triangles of the same pen fill the quarter between them, here the top left
    // one.
    EXPECT_EQ(CellAt(2, 2), (CellRecord{2, 0, 0, 0, 0}));   // top and left triangles of pen 2
    ASSERT_EQ(BackStitchCount, 3);
    // The numbers are x1, x2, y1, y2 and the pen, in half cells: cell (3, 1) reaches from 4 to 6
    // across and from 0 to 2 down.
    EXPECT_EQ(BackStitches[1], (BSRecord{4, 6, 0, 0, 1, 0}));   // top edge of cell (3, 1)
    EXPECT_EQ(BackStitches[2], (BSRecord{4, 4, 0, 2, 1, 0}));   // its left edge
    EXPECT_EQ(BackStitches[3], (BSRecord{6, 6, 2, 4, 3, 0}));   // left edge of the extra column

    ASSERT_EQ(PenCount, 3);
    // UsedBy collects bits, 1 for cells and 2 for back stitches. Pen 1 has both, pen 2 cells and
    // pen 3 a back stitch. The triangles in (1, 2) that gave no quarter do not count as use.
    EXPECT_EQ(Pens[1].UsedBy, 3);
    EXPECT_EQ(Pens[2].UsedBy, 1);
    EXPECT_EQ(Pens[3].UsedBy, 2);
    EXPECT_EQ(Pens[1].FlossNo[1], "321");
    EXPECT_EQ(Pens[2].FlossNo[1], "699");
    EXPECT_EQ(Pens[2].Colors[1].ToLong(), 0x00F000);
    EXPECT_EQ(Pens[1].MakerCode[1], "DMC");
    EXPECT_EQ(Pens[1].MakerFlagA, 1);
    for (int16_t i = 1; i <= 3; ++i) {
        // Symbols start at 33 for pen 1.
        EXPECT_EQ(Pens[i].Symbol, i + 32);
        EXPECT_EQ(Pens[i].Wish, 47);
        EXPECT_EQ(Pens[i].KindStrands[5], 4);
        EXPECT_EQ(Pens[i].KindStrands[6], 2);
        EXPECT_EQ(Pens[i].Strands[1], 4);
        EXPECT_EQ(Pens[i].SymbolFont, CfgSymbFont);
    }
    EXPECT_EQ(Pens[0].KindStrands[1], 4);
}

// A run past the end of a row: the next row in 2.0, further columns in 2.1.
TEST_F(KrzReaderTest, RunsWrapOnlyInVersionTwoZero) {
    // The width 2 makes rows of 3 with the extra column. In 2.0 the fourth cell of the run goes to
    // (1, 2), giving 3 x 2; in 2.1 it goes to (4, 1), giving 4 x 1.
    for (int version : {0, 1}) {
        const std::string json = R"({"version": )" + std::to_string(version) +
                                 R"(, "width": 2, "height": 1, "cell": 25, "a": 0, "b": 0, "colours": [255],
          "stream": [["run", 4, 2, [0, 0, 0, 0], [0, 0, 0, 0]], ["skip", 9]]})";
        ASSERT_EQ(ReadInto(Make("krz_encode.py", "wrap.krz", json), KreuzRead), kReaderTrue) << EmbReadMessage;
        if (version == 0) {
            EXPECT_EQ(PatWidth, 3);
            EXPECT_EQ(PatHeight, 2);
            EXPECT_EQ(CellAt(1, 2).PenTL, 1);
        } else {
            EXPECT_EQ(PatWidth, 4);
            EXPECT_EQ(PatHeight, 1);
            EXPECT_EQ(CellAt(4, 1).PenTL, 1);
        }
        EXPECT_TRUE(PatNotes.empty());
    }
}

// A cell entry is column, row and nine values: four quarters, then the pens of the top edge, the
// left edge, the diagonal and the anti-diagonal; the ninth stays 0 here. Pens count from 1 and 0
// means none, unlike in the plain stream. Back stitches and knots have lists of their own.
const char* kKrzChunks = R"({"version": 2, "width": 2, "height": 2, "colours": [255, 16711680],
  "cells": [[1, 1, [1, 1, 1, 1, 2, 0, 0, 0, 0]], [2, 2, [0, 2, 0, 0, 0, 0, 2, 1, 0]],
            [3, 1, [0, 0, 0, 0, 0, 2, 0, 0, 0]]],
  "backs": [[1, 3, 8, 8, 1]], "knots": [[5, 5, 2]],
  "desi": [1, 2, 10, 3], "note": "chunk note"})";

TEST_F(KrzReaderTest, ChunkLayoutFillsThePattern) {
    ASSERT_EQ(ReadInto(Make("krz_encode.py", "chunks.krz", kKrzChunks), KreuzRead), kReaderTrue) << EmbReadMessage;
    EXPECT_FLOAT_EQ(PatFormatVersion, 2.2f);
    // Here the left edge of column 3 is simply the right edge of column 2, so the width stays 2,
    // whereas the plain layout widens the pattern for such a stitch.
    EXPECT_EQ(PatWidth, 2);   // the extra column's stitch keeps the width
    EXPECT_EQ(PatHeight, 2);
    // From the third "desi" value: 254 / 10 + 0.5 is 25.9, cut to 25.
    EXPECT_EQ(PatFabricX, 25);
    EXPECT_EQ(PatNotes, "chunk note");
    EXPECT_EQ(CellAt(1, 1), (CellRecord{1, 1, 1, 1, 0}));
    EXPECT_EQ(CellAt(2, 2), (CellRecord{0, 2, 0, 0, 0}));
    // Stitches kept in cells come first, row by row and not in the fixture's order: the one of (3,
    // 1) stands before those of (2, 2). The listed stitch follows.
    ASSERT_EQ(BackStitchCount, 5);
    EXPECT_EQ(BackStitches[1], (BSRecord{0, 2, 0, 0, 2, 0}));   // top edge of (1, 1)
    EXPECT_EQ(BackStitches[2], (BSRecord{4, 4, 0, 2, 2, 0}));   // left edge of the extra column
    EXPECT_EQ(BackStitches[3], (BSRecord{2, 4, 2, 4, 2, 0}));   // diagonal of (2, 2)
    EXPECT_EQ(BackStitches[4], (BSRecord{4, 2, 2, 4, 1, 0}));   // anti-diagonal of (2, 2)
    // Listed coordinates are halved: from (1, 3) to (8, 8) gives 0.5, 1.5, 4 and 4, rounded to 0,
    // 2, 4 and 4.
    EXPECT_EQ(BackStitches[5], (BSRecord{0, 4, 2, 4, 1, 0}));   // listed: halves to even
    ASSERT_EQ(PointRecordCount, 1);
    // 5 halves to 2.5 and rounds to the even 2 in both directions.
    EXPECT_EQ(PointRecords[1], (PointRecord{2, 2, 2, 0}));
    EXPECT_EQ(Pens[1].UsedBy, 3);
    // A knot adds the bit 4 to those for cells and back stitches.
    EXPECT_EQ(Pens[2].UsedBy, 1 | 2 | 4);
    EXPECT_EQ(Pens[2].FlossNo[1], "820");
    EXPECT_EQ(Pens[2].KindStrands[1], 4);
    EXPECT_EQ(Pens[2].KindStrands[7], 6);
}

TEST_F(KrzReaderTest, MissingChunksAndAbsentListsLeaveDefaults) {
    const std::string json = R"({"version": 2, "width": 1, "height": 1, "colours": [255],
      "cells": [[1, 1, [1, 1, 1, 1, 0, 0, 0, 0, 0]]], "backs": null, "desi": null, "note": "x"})";
    ASSERT_EQ(ReadInto(Make("krz_encode.py", "nodesi.krz", json), KreuzRead), kReaderTrue) << EmbReadMessage;
    // Without "DesI" the fabric count falls back to 14 and the strands stay 0; the read still
    // succeeds.
    EXPECT_EQ(PatFabricX, 14);
    EXPECT_EQ(Pens[1].KindStrands[1], 0);
    EXPECT_EQ(Pens[1].KindStrands[7], 0);
    EXPECT_EQ(BackStitchCount, 0);
    EXPECT_EQ(PointRecordCount, 0);
    EXPECT_TRUE(PatNotes.empty());   // the "Note" tag was used up looking for "DesI"
}

TEST_F(KrzReaderTest, PensWithoutATableBecomeCustomColours) {
    DmcTable({{0x102030, "1"}, {0x102030, "2"}});
    std::string colours;
    // The first pen matches the table exactly and the other 299 differ from it by one. So many
    // colours also show that pen numbers are not held to one byte.
    for (int i = 0; i < 300; ++i) colours += (i ? ", " : "") + std::to_string(i == 0 ? 0x102030 : 0x102031);
    const std::string json = R"({"version": 1, "width": 1, "height": 1, "cell": 18, "a": 0, "b": 0, "colours": [)" +
                             colours + R"(], "stream": [["run", 1, 2, [0, 0, 0, 0], [0, 0, 0, 0]], ["skip", 3]]})";
    ASSERT_EQ(ReadInto(Make("krz_encode.py", "many.krz", json), KreuzRead), kReaderTrue) << EmbReadMessage;
    ASSERT_EQ(PenCount, 300);
    EXPECT_EQ(Pens[1].FlossNo[1], "1");   // of two equal entries the first
    EXPECT_EQ(Pens[300].Symbol, 332);
    // With no table, a pen becomes a custom colour: its own number serves as floss number and the
    // colour from the file is kept.
    DmcTable({});
    ASSERT_EQ(ReadInto(Make("krz_encode.py", "many2.krz", json), KreuzRead), kReaderTrue);
    EXPECT_EQ(Pens[7].MakerCode[1], "CUS");
    EXPECT_EQ(Pens[7].FlossNo[1], "7");
    EXPECT_EQ(Pens[7].MakerName[1], "Unknown Floss");
    EXPECT_EQ(Pens[7].MakerByte[1], 253);
    EXPECT_EQ(Pens[7].Colors[1].ToLong(), 0x102031);
}

TEST_F(KrzReaderTest, InflateIsBoundedAndPadded) {
    const std::string text = "abc";
    std::string packed(64, '\0');
    // compress takes the buffer's capacity in this variable and returns the packed length in it.
    // The resize below needs that length, or the buffer's unused zeros would be passed on as data.
    uLongf n = packed.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(text.data()),
                       text.size()),
              Z_OK);
    packed.resize(n);
    const std::string out = KrzInflate(packed);
    // Short content is filled with spaces up to 65,536 bytes. The assertion stops the test before
    // substr and back look into a result that may be empty.
    ASSERT_EQ(out.size(), 65536u);
    EXPECT_EQ(out.substr(0, 4), "abc ");
    EXPECT_EQ(out.back(), ' ');
    EXPECT_TRUE(KrzInflate("not zlib").empty());
    // 70,000 bytes unpack to more than the 65,536 allowed. The result must be empty, not the part
    // that fits.
    const std::string big(70000, 'x');
    std::string packedBig(compressBound(big.size()), '\0');
    uLongf m = packedBig.size();
    compress(reinterpret_cast<Bytef*>(packedBig.data()), &m, reinterpret_cast<const Bytef*>(big.data()), big.size());
    packedBig.resize(m);
    EXPECT_TRUE(KrzInflate(packedBig).empty());
}

// Unknown versions, sizes the grid or the chunk cannot hold, zero-width
// plain layouts, stitches of missing pens: refused, nothing changed.
TEST_F(KrzReaderTest, DamagedContentIsRefusedAndChangesNothing) {
    // Most cases are valid but for one thing. Pen 4 in the stream, counted from 0, and pen 2 in a
    // chunk both exceed one colour; a run of 1000 in version 2.1 widens the pattern beyond 999; a
    // cell size of 0 would be a divisor; a knot at 40 lies far outside one cell. 200 x 200 cells
    // of nine values make 360,000, more than KrzInflate can return.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"version3", R"({"version": 3, "width": 1, "height": 1, "cell": 18, "a": 0, "b": 0, "colours": [1], "stream": []})"},
        {"zerowidth", R"({"version": 0, "width": 0, "height": 1, "cell": 18, "a": 0, "b": 0, "colours": [1],
                         "stream": [["skip", 5]]})"},
        {"cellsize0", R"({"version": 0, "width": 1, "height": 1, "cell": 0, "a": 0, "b": 0, "colours": [1],
                         "stream": [["skip", 5]]})"},
        {"pen", R"({"version": 0, "width": 1, "height": 1, "cell": 18, "a": 0, "b": 0, "colours": [1],
                   "stream": [["run", 1, 2, [4, 0, 0, 0], [0, 0, 0, 0]], ["skip", 5]]})"},
        {"beyond999", R"({"version": 1, "width": 2, "height": 1, "cell": 18, "a": 0, "b": 0, "colours": [1],
                         "stream": [["run", 1000, 2, [0, 0, 0, 0], [0, 0, 0, 0]], ["skip", 5]]})"},
        {"big", R"({"version": 2, "width": 200, "height": 200, "colours": [1], "backs": [], "knots": []})"},
        {"chunkpen", R"({"version": 2, "width": 1, "height": 1, "colours": [1],
                        "cells": [[1, 1, [2, 0, 0, 0, 0, 0, 0, 0, 0]]]})"},
        {"knotoff", R"({"version": 2, "width": 1, "height": 1, "colours": [1], "backs": [], "knots": [[40, 0, 1]]})"},
    };
    for (const auto& [name, json] : cases) {
        const std::string path = Make("krz_encode.py", name + ".krz", json);
        // Set after the fixture is made and directly before the read, so a difference found
        // afterwards comes from the reader.
        KeptPatternSet();
        ImportFileName = path;
        EXPECT_EQ(KreuzRead(), kReaderFalse) << name;
        EXPECT_FALSE(EmbReadMessage.empty()) << name;
        ExpectKeptPattern(name);
    }
}

TEST_F(KrzReaderTest, CutAndCorruptedCopiesAreRefusedWithoutChange) {
    // Both layouts are damaged in turn, as they differ in how their content is stored.
    ExpectDamageRefused(*this, ReadFile(Make("krz_encode.py", "g1.krz", kKrzPlain)), KreuzRead, ".krz");
    ExpectDamageRefused(*this, ReadFile(Make("krz_encode.py", "g2.krz", kKrzChunks)), KreuzRead, ".krz");
}

} // namespace
} // namespace tmtest
