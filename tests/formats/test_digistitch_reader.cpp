// DigiStitch pattern files (.ptn): fixtures from tests/tools/ptn_encode.py.
#include "formats/ForeignTestSupport.h"
#include "formats/b_DigiStitchReader.h"

namespace tmtest {
namespace {

using namespace tme;

// The tests have a python encoder build a .ptn file from JSON, run DigiStitchRead on it and check
// the global pattern it leaves behind. Pens count from 0 in the file and from 1 in the pattern, so
// expected pen numbers are one higher than those in the JSON. A refused file must leave the
// pattern held before the read as it was.
class DigiStitchTest : public ForeignTest {};

// A cell lists column, row, code and four pens. Code 1 takes the first pen for the whole cell and
// ignores the 9s; code 240 gives each quarter its own pen. The stitches leave empty margins in the
// 10 x 10 grid, which gives the crop something to remove.
const char* kPtnCropped = R"({"version": 4, "width": 10, "height": 10, "pens": 50, "font": "Font",
  "author": "Ann", "notes": "some notes", "fabric": ["Aida", "White"], "count": 16,
  "threads": [{"used": 1, "colour": 255, "symbol": 65, "name": "Red", "number": "47", "maker": "Anchor", "a": 3, "b": 0},
              {"used": 2, "colour": 16777215, "symbol": 66, "name": "x", "number": "1", "maker": "DMC", "a": 2, "b": 1},
              {"used": 1, "colour": 0, "symbol": 67, "name": "Dark", "number": "ecru x", "maker": "Coats"},
              {"used": 0, "colour": 5, "symbol": 68, "number": "9", "maker": "DMC"}],
  "cells": [[3, 2, 1, 0, 9, 9, 9], [7, 9, 240, 0, 1, 2, 0], [5, 5, 8, 0, 0, 0, 0]],
  "knots": [[4, 3, 4, 1]]})";

TEST_F(DigiStitchTest, ThreadsCellsAndCrop) {
    ASSERT_EQ(ReadInto(Make("ptn_encode.py", "c.ptn", kPtnCropped), DigiStitchRead), kReaderTrue) << EmbReadMessage;
    EXPECT_FLOAT_EQ(PatFormatVersion, 4.0f);
    EXPECT_EQ(PatAuthor, "Ann");
    EXPECT_EQ(PatNotes, "some notes");
    EXPECT_EQ(PatFabricColorName, "White Aida");
    EXPECT_EQ(PatFabricX, 16);
    EXPECT_EQ(Pens[0].SymbolFont, "Font");
    // The fourth thread has used 0 and is not counted, yet its slot 4 is still filled in, as
    // checked below.
    ASSERT_EQ(PenCount, 3);
    EXPECT_EQ(Pens[1].MakerCode[1], "CUS");   // "Anchor" is ANC, which the test makers lack
    EXPECT_EQ(Pens[1].MakerName[1], "Unknown");
    EXPECT_EQ(Pens[1].MakerByte[1], 253);
    EXPECT_EQ(Pens[1].KindStrands[1], 3);
    EXPECT_EQ(Pens[1].KindStrands[6], Pens[0].KindStrands[1]);   // b below 1
    EXPECT_EQ(Pens[1].Strands[1], 3);
    EXPECT_EQ(Pens[1].SymbolFont, "Font");
    EXPECT_EQ(Pens[2].MakerCode[1], "DMC");
    EXPECT_EQ(Pens[2].MakerByte[1], 10);
    EXPECT_EQ(Pens[2].FlossNo[1], "Blanc");
    EXPECT_EQ(Pens[2].FlossName[1], "White");
    EXPECT_EQ(Pens[3].FlossNo[1], "Ecru X");
    EXPECT_EQ(Pens[4].FlossNo[1], "Unused");
    EXPECT_EQ(Pens[4].Symbol, 0);
    EXPECT_EQ(Pens[3].Wish, 47);
    // Cells in columns 3..7 and rows 2..9: 5 x 8 after the crop.
    EXPECT_EQ(PatWidth, 5);
    EXPECT_EQ(PatHeight, 8);
    // The crop removes two columns and one row, so file cell (3, 2) lands on (1, 1) and (7, 9) on
    // (5, 8), where file pens 0, 1, 2, 0 become 1, 2, 3, 1.
    EXPECT_EQ(CellAt(1, 1), (CellRecord{1, 1, 1, 1, 0}));
    EXPECT_EQ(CellAt(5, 8), (CellRecord{1, 2, 3, 1, 0}));
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(3, 4)));   // code 8 stores nothing
    ASSERT_EQ(PointRecordCount, 1);
    EXPECT_EQ(PointRecords[1], (PointRecord{3, 7, 2, 0}));   // (7, 9) moved 4 left and 2 up
    EXPECT_EQ(Pens[1].UsedBy, 1);
    // Bit 1 comes from a quarter of cell (5, 8), bit 4 from the knot.
    EXPECT_EQ(Pens[2].UsedBy, 1 | 4);
}

TEST_F(DigiStitchTest, NoTableAndTopLineCrop) {
    const std::string v5 = R"({"version": 5, "width": 2, "height": 2, "pens": 2, "fabric": ["", ""],
      "cells": [[1, 1, 1, 1, 0, 0, 0], [2, 1, 1, 1, 0, 0, 0], [1, 2, 1, 1, 0, 0, 0], [2, 2, 64, 0, 0, 0, 0]]})";
    ASSERT_EQ(ReadInto(Make("ptn_encode.py", "v5.ptn", v5), DigiStitchRead), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatWidth, 2);
    // Without a thread table the count comes from the "pens" field.
    EXPECT_EQ(PenCount, 2);
    // Code 64 fills the second quarter alone; file pen 0 becomes 1.
    EXPECT_EQ(CellAt(2, 2), (CellRecord{0, 1, 0, 0, 0}));

    // A back stitch on grid line 0 while the stitches miss the right column:
    // every cell moves down one row.
    const std::string top = R"({"version": 3, "width": 3, "height": 3, "fabric": ["", ""],
      "threads": [{"used": 1, "number": "5", "maker": "DMC"}],
      "cells": [[1, 1, 1, 0, 0, 0, 0], [1, 3, 1, 0, 0, 0, 0]], "backs": [[0, 0, 1, 0, 2]]})";
    ASSERT_EQ(ReadInto(Make("ptn_encode.py", "top.ptn", top), DigiStitchRead), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatWidth, 2);
    EXPECT_EQ(PatHeight, 4);
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(1, 1)));
    EXPECT_EQ(CellAt(1, 2).PenTL, 1);
    EXPECT_EQ(CellAt(1, 4).PenTL, 1);
    ASSERT_EQ(BackStitchCount, 1);
    EXPECT_EQ(BackStitches[1], (BSRecord{2, 4, 2, 2, 1, 0}));
    EXPECT_EQ(Pens[1].UsedBy, 3);
}

TEST_F(DigiStitchTest, DamagedFilesAreRefusedAndChangeNothing) {
    const std::string head = R"({"version": 3, "fabric": ["", ""], "threads": [{"used": 1}], )";
    // "pen255" and "knotpen" name pens the file does not have, and "backoff" has an end at 3 in a
    // 2 x 2 grid.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pen255", head + R"("width": 2, "height": 2, "cells": [[1, 1, 16, 255, 0, 0, 0]]})"},
        {"nothing", head + R"("width": 2, "height": 2})"},
        {"wide", head + R"("width": 4001, "height": 1, "cells": [[1, 1, 1, 0, 0, 0, 0]]})"},
        {"long", head + R"("width": 2, "height": 40000})"},
        {"backoff", head + R"("width": 2, "height": 2, "cells": [[1, 1, 1, 0, 0, 0, 0]], "backs": [[0, 0, 0, 3, 0]]})"},
        {"knotpen", R"({"version": 5, "pens": 1, "fabric": ["", ""], "width": 2, "height": 2,
                       "cells": [[1, 1, 1, 0, 0, 0, 0]], "knots": [[0, 0, 1, 5]]})"},
    };
    for (const auto& [name, json] : cases) {
        const std::string path = Make("ptn_encode.py", name + ".ptn", json);
        // Set again in each round, so one case cannot hide a change made by another.
        KeptPatternSet();
        ImportFileName = path;
        EXPECT_EQ(DigiStitchRead(), kReaderFalse) << name;
        EXPECT_FALSE(EmbReadMessage.empty()) << name;
        ExpectKeptPattern(name);
    }
    std::string bytes = ReadFile(Make("ptn_encode.py", "sig.ptn", kPtnCropped));
    // The rest of the file stays as in the accepted fixture, so this byte alone must cause the
    // refusal.
    bytes[10] = 'x';
    WriteFile(dir_.file("sig2.ptn"), bytes);
    KeptPatternSet();
    ImportFileName = dir_.file("sig2.ptn");
    EXPECT_EQ(DigiStitchRead(), kReaderFalse);
    ExpectKeptPattern("signature");
}

TEST_F(DigiStitchTest, CutAndCorruptedCopiesAreRefusedWithoutChange) {
    // This fixture has threads, cells and knots, so damage can fall in each of those sections.
    ExpectDamageRefused(*this, ReadFile(Make("ptn_encode.py", "g.ptn", kPtnCropped)), DigiStitchRead, ".ptn");
}

} // namespace
} // namespace tmtest
