// The read-only machine formats STX, VP3, XXX, THR, EMD, SHV and PSF:
// fixtures made by the independent encoder, and damaged copies of each.
#include "EmbTestSupport.h"

#include <cmath>

#include "embroidery/b_EmbThreads.h"

using namespace tme;
using namespace tmtest;

namespace {

// The records of the live list relative to the first one.
std::vector<std::array<int, 4>> Relative() {
    std::vector<std::array<int, 4>> v;
    const auto r = LiveRecords();
    for (const auto& p : r) v.push_back({p.X - r[0].X, p.Y - r[0].Y, p.Pen, p.Flag});
    return v;
}

using Rows = std::vector<std::array<int, 4>>;

} // namespace

using EmbReaders = EmbTest;

TEST_F(EmbReaders, Stx) {
    const std::string path = Encode(
        "stx", "fix.stx",
        R"({"version": "1.2 ", "events": [["stitch", 0, 0], ["stitch", 5, 5], ["stitch", 3, 0], ["color"],)"
        R"( ["jump", 10, -5], ["stitch", 2, 2], ["raw", [128, 9]], ["color"], ["color"]],)"
        R"( "table": [["NO NAME", "NO NAME", 255], ["1800", "Sky", 16711680], ["9", "Spare", 0]]})");
    ASSERT_EQ(Import(path, EmbReadStx), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 10);
    EXPECT_FLOAT_EQ(PatFormatVersion, 1.2f);
    // The first move is a jump, the one that stays on (0, 0) too; every move
    // is a record; y is turned.
    EXPECT_EQ(Relative(), (Rows{{0, 0, 1, 1}, {5, -5, 1, 0}, {8, -5, 1, 0}, {18, 0, 2, 1}, {20, -2, 2, 0}}));
    EXPECT_EQ(PenCount, 2);   // the last two colour changes drop one pen only once
    EXPECT_EQ(Pens[1].FlossNo[1], "1");
    EXPECT_EQ(Pens[1].FlossName[1], "");
    EXPECT_EQ(Pens[1].MakerCode[1], "CUS");
    EXPECT_EQ(Pens[1].Colors[1], Color(255));
    EXPECT_EQ(Pens[2].FlossNo[1], "1800");
    EXPECT_EQ(Pens[2].FlossName[1], "Sky");
    // No colour table: the companion colours and custom pens; a unit count
    // of 0 reads the units that are there (nothing is short: no notice).
    const std::string bare = Encode("stx", "bare.stx", R"({"events": [["stitch", 4, 4], ["stitch", 1, 0]], "count": 0})");
    EXPECT_EQ(Import(bare, EmbReadStx), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 2);
    EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
    const std::string good = ReadFile(path);
    ExpectDamageHandled(*this, good, EmbReadStx, ".stx", {0, 20, 28, 29, 32, 33, 35});
    WriteFile(dir_.file("no.stx"), "STY1.0");
    EXPECT_EQ(Import(dir_.file("no.stx"), EmbReadStx), kReaderFalse);
}

TEST_F(EmbReaders, Vp3) {
    const std::string path = Encode(
        "vp3", "fix.vp3",
        R"({"blocks": [{"rgb": [10, 20, 30], "number": "1005", "name": "Red", "brand": "Robison-Anton Rayon 40",)"
        R"( "entries": 2, "events": [["stitch", 0, 0], ["stitch", 5, 6], ["long", -300, 20], ["raw", [128, 3]],)"
        R"( ["stitch", 1, 1]]}, {"rgb": [1, 2, 3], "brand": "Madeira Polyneon"},)"
        R"( {"rgb": [4, 5, 6], "brand": "janome", "events": [["stitch", 2, 0]]}]})");
    ASSERT_EQ(Import(path, EmbReadVp3), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 11);
    // y keeps the file's direction; the first stitch stays on (0, 0); the
    // long move is one long stitch.
    EXPECT_EQ(Relative(), (Rows{{0, 0, 1, 0}, {5, 6, 1, 0}, {-295, 26, 1, 0}, {-294, 27, 1, 0}, {-292, 27, 2, 0}}));
    EXPECT_EQ(EmbJumpCount, 0);
    EXPECT_EQ(PenCount, 2);   // the block without stitches is dropped by the run order
    EXPECT_EQ(Pens[1].Colors[1], RGB(10, 20, 30));
    EXPECT_EQ(Pens[1].FlossNo[1], "1005");
    EXPECT_EQ(Pens[1].MakerCode[1], "RAR");
    EXPECT_EQ(Pens[2].MakerCode[1], "JAN");
    EXPECT_EQ(Pens[2].MakerName[1], "Janome");
    // The brand patterns.
    const struct {
        const char* brand;
        const char* code;
    } rows[] = {{"Brother Poly 40", "BRP"}, {"MADEIRA METALLIC", "MMG"}, {"Madeira Rayon", "MAR"},
                {"robison anton", "RAR"},  {"RobisonAnton", "CUS"},    {"Sulky Rayon 30", "SUL"},
                {"", "CUS"},               {"Madeira Polyneon", "CUS"}};
    for (const auto& r : rows) {
        Vp3BrandCode(3, r.brand);
        EXPECT_EQ(Pens[3].MakerCode[1], r.code) << r.brand;
    }
    ExpectDamageHandled(*this, ReadFile(path), EmbReadVp3, ".vp3", {0, 5, 6, 7, 100, 101, 120, 150});
    WriteFile(dir_.file("no.vp3"), "%vsm%x");
    EXPECT_EQ(Import(dir_.file("no.vp3"), EmbReadVp3), kReaderFalse);
}

// A VP3 block starts where its header puts it (from the design's centre, in
// thousandths of a millimetre): a block that starts elsewhere than the one
// before it ended is reached by a jump; one that starts where it ended goes
// on from there.
TEST_F(EmbReaders, Vp3BlocksStartWhereTheirHeadersSay) {
    const std::string path = Encode(
        "vp3", "start.vp3",
        R"({"blocks": [{"rgb": [1, 2, 3], "start": [40, -30], "events": [["stitch", 5, 0], ["stitch", 0, 5]]},)"
        R"( {"rgb": [4, 5, 6], "start": [100, 20], "events": [["stitch", 3, 3]]},)"
        R"( {"rgb": [7, 8, 9], "events": [["stitch", -4, 0]]}]})");
    ASSERT_EQ(Import(path, EmbReadVp3), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(Relative(), (Rows{{0, 0, 1, 0}, {0, 5, 1, 0}, {55, 50, 2, 1}, {58, 53, 2, 0}, {54, 53, 3, 0}}));
    EXPECT_EQ(PenCount, 3);
}

// VP3 has no jump: its long moves (80 01, the move in 16 bits each way,
// then 80 02) are stitches. The same design as a DST file, whose stitches
// of 5 to 6 mm are plain stitches there, reads as the same stitches.
TEST_F(EmbReaders, Vp3LongMovesAreTheStitchesOtherFormatsSew) {
    std::string vp3 = "[";
    std::string dst = "[";
    uint32_t seed = 99;
    int longs = 0;
    for (int i = 0; i < 60; ++i) {
        seed = seed * 1103515245u + 12345u;
        const bool isLong = i % 5 == 2;
        const int dx = isLong ? 50 + static_cast<int>((seed >> 8) % 11) : static_cast<int>((seed >> 8) % 21) - 10;
        const int dy = isLong ? -static_cast<int>((seed >> 16) % 20) : static_cast<int>((seed >> 16) % 21) - 10;
        longs += isLong ? 1 : 0;
        const std::string sep = i ? ", " : "";
        // VP3 keeps y down, DST y up.
        vp3 += sep + "[\"" + (isLong ? "long" : "stitch") + "\", " + std::to_string(isLong && i % 2 ? -dx : dx) +
               ", " + std::to_string(-dy) + "]";
        dst += sep + "[\"stitch\", " + std::to_string(isLong && i % 2 ? -dx : dx) + ", " + std::to_string(dy) + "]";
    }
    ASSERT_EQ(longs, 12);
    const std::string v = Encode("vp3", "long.vp3",
                                 R"({"blocks": [{"rgb": [200, 30, 40], "number": "1800", "name": "Red",)"
                                 R"( "brand": "Robison-Anton Rayon 40", "events": )" + vp3 + "]}]}");
    const std::string d = Encode("dst", "long.dst", "{\"events\": " + dst + "]}");
    ASSERT_EQ(Import(d, EmbReadDst), kReaderTrue) << EmbReadMessage;
    const Rows fromDst = Relative();
    ASSERT_EQ(fromDst.size(), 60u);
    ASSERT_EQ(Import(v, EmbReadVp3), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(Relative(), fromDst);
    EXPECT_EQ(EmbJumpCount, 0);
}

TEST_F(EmbReaders, Xxx) {
    // A long move is a jump, and the move after it what it is (here a
    // stitch where the long move landed); 7F 01 makes only the next move a
    // jump; 0x80 moves x by -128.
    const std::string path =
        Encode("xxx", "fix.xxx",
               R"({"events": [["stitch", 5, 5], ["long", 1000, -40], ["stitch", 0, 0], ["stitch", 1, 0],)"
               R"( ["jumpnext"], ["stitch", 2, 0], ["stitch", 3, 0], ["color"], ["raw", [128, 0]], ["stitch", 0, 9]],)"
               R"( "colours": [255, 65280]})");
    ASSERT_EQ(Import(path, EmbReadXxx), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 12);
    EXPECT_EQ(Relative(), (Rows{{0, 0, 1, 0}, {1000, 40, 1, 1}, {1000, 40, 1, 0}, {1001, 40, 1, 0},
                                {1003, 40, 1, 1}, {1006, 40, 1, 0}, {878, 40, 2, 0}, {878, 31, 2, 0}}));
    EXPECT_EQ(Pens[1].Colors[1], Color(255));
    EXPECT_EQ(Pens[2].Colors[1], Color(65280));
    EXPECT_EQ(Pens[2].FlossNo[1], "2");
    // Cut off before its end code: the design read so far stays, and the
    // user is told.
    const std::string open = Encode("xxx", "open.xxx", R"({"no_end": true, "events": [["stitch", 5, 5], ["stitch", 5, 0]]})");
    EXPECT_EQ(Import(open, EmbReadXxx), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 2);
    EXPECT_FALSE(EmbReadNotice.empty());
    ExpectDamageHandled(*this, ReadFile(path), EmbReadXxx, ".xxx", {256, 257, 258, 259, 260});
}

// 7F 03 is a trim (with the move after it made without sewing), and the
// move after a long move (7D, 7E) is what it is: a stitch where the long
// move landed, as the files of other programs hold them.
TEST_F(EmbReaders, XxxTrimsAndTheStitchAfterALongMove) {
    const std::string path = Encode(
        "xxx", "trims.xxx",
        R"({"events": [["stitch", 10, 0], ["stitch", 10, 0], ["trim"], ["jumpnext"], ["stitch", 40, 0],)"
        R"( ["stitch", 5, 0], ["trim", 20, 10], ["stitch", 5, 5], ["long", 600, -50], ["stitch", 0, 0],)"
        R"( ["stitch", 3, 0]], "colours": [255]})");
    ASSERT_EQ(Import(path, EmbReadXxx), kReaderTrue) << EmbReadMessage;
    std::vector<int> flags;
    for (const auto& r : LiveRecords()) flags.push_back(r.Flag);
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 2, 3, 1, 0, 2, 3, 1, 0, 1, 0, 0}));
    EXPECT_EQ(EmbJumpCount, 3);
    const auto rows = RunRows();
    EXPECT_EQ(rows[2], (Row4{10, 0, 1, 2}));    // the trim where the needle stood
    EXPECT_EQ(rows[8], (Row4{75, -10, 1, 1}));  // the trim's move
    EXPECT_EQ(rows[10][3], 1);                   // the long move
    EXPECT_EQ(rows[11], (Row4{rows[10][0], rows[10][1], 1, 0}));   // the stitch where it landed
    EXPECT_EQ(DecodedRows("xxx", path), rows) << ShowRows(DecodedRows("xxx", path));
    // 7F 01 right before a trim: the trim's move is the move made without
    // sewing, and the move after it a stitch again.
    const std::string before = Encode("xxx", "jumptrim.xxx",
                                      R"({"events": [["stitch", 10, 0], ["jumpnext"], ["trim", 20, 10],)"
                                      R"( ["stitch", 5, 5]], "colours": [255]})");
    ASSERT_EQ(Import(before, EmbReadXxx), kReaderTrue) << EmbReadMessage;
    flags.clear();
    for (const auto& r : LiveRecords()) flags.push_back(r.Flag);
    EXPECT_EQ(flags, (std::vector<int>{0, 2, 3, 1, 0}));
}

TEST_F(EmbReaders, Thr) {
    // Version 2: author and records at 170; colour indexes 0 and 2.
    const std::string path = Encode(
        "thr", "fix.thr",
        R"({"version": 2, "author": "  Ann  ", "records": [[6.0, 3.0, 0], [12.0, 3.0, 16], [12.0, 3.0, 2], [18.0, 9.0, 2]],)"
        R"( "table": [[1, 1, 1], [10, 0, 0], [20, 0, 0], [30, 0, 0]]})");
    ASSERT_EQ(Import(path, EmbReadThr), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 17);
    EXPECT_FLOAT_EQ(PatFormatVersion, 1.2f);
    EXPECT_EQ(PatAuthor, "Ann");
    // (6, 3) is (10, 5); only the first record is a jump; repeats are kept;
    // y turned.
    EXPECT_EQ(Relative(), (Rows{{0, 0, 1, 1}, {10, 0, 1, 0}, {10, 0, 2, 0}, {20, -10, 2, 0}}));
    EXPECT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[1].Colors[1], RGB(10, 0, 0));
    EXPECT_EQ(Pens[2].Colors[1], RGB(30, 0, 0));
    EXPECT_EQ(Pens[2].FlossNo[1], "#3");
    // Version 0 without a colour table: records at 26, default colours.
    const std::string bare = Encode("thr", "bare.thr", R"({"records": [[0.0, 0.0, 1], [6.0, 0.0, 1]]})");
    ASSERT_EQ(Import(bare, EmbReadThr), kReaderTrue) << EmbReadMessage;
    EXPECT_FLOAT_EQ(PatFormatVersion, 1.0f);
    EXPECT_EQ(Pens[1].Colors[1], RGB(0, 0, 0x80));
    // A position beyond the 16-bit range is refused.
    const std::string far = Encode("thr", "far.thr", R"({"records": [[0.0, 0.0, 1], [60000.0, 0.0, 1]]})");
    EXPECT_EQ(Import(far, EmbReadThr), kReaderFalse);
    ExpectDamageHandled(*this, ReadFile(path), EmbReadThr, ".thr", {0, 3, 8, 9, 170, 173, 178});
}

TEST_F(EmbReaders, Emd) {
    const std::string path = Encode(
        "emd", "fix.emd",
        R"({"m": 4, "pairs": [[10, 0], [128, 128], [20, 5], [128, 42], [3, 3], [0, 0], [246, 5], [128, 42]]})");
    ASSERT_EQ(Import(path, EmbReadEmd), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 19);
    // The move that stays in place is a stitch of its own.
    EXPECT_EQ(Relative(), (Rows{{0, 0, 1, 0}, {20, -5, 1, 1}, {23, -8, 2, 0}, {23, -8, 2, 0}}));
    EXPECT_EQ(PenCount, 2);
    // More moves claimed than the file holds: those there are read, and the
    // user is told.
    const std::string short_ = Encode("emd", "short.emd", R"({"m": 9, "pairs": [[10, 0], [3, 3]]})");
    EXPECT_EQ(Import(short_, EmbReadEmd), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 2);
    EXPECT_FALSE(EmbReadNotice.empty());
    ExpectDamageHandled(*this, ReadFile(path), EmbReadEmd, ".emd", {0, 16, 17, 19, 48, 49});
}

TEST_F(EmbReaders, ShvAndTheHusqvarnaChart) {
    HusqvarnaColorsLoad();
    EXPECT_EQ(ThreadTable[35].Name, "Red dk");
    EXPECT_EQ(ThreadTable[35].Colour, RGB(0xA0, 0, 0));
    EXPECT_EQ(ThreadTable[44].Colour, ThreadTable[7].Colour);
    EXPECT_EQ(ThreadTable[13].Name, "Not Defined");
    // Blocks at (0, 0) and (100, 50): the long move from (90, 40) lands on
    // the second block's start and keeps pen 1; the records after it are of
    // pen 2. A long move starting on a block's start carries the new pen.
    const std::string path = Encode(
        "shv", "fix.shv",
        R"({"blocks": [[3, 0, 0], [35, 100, 50], [1, 110, 150]], "moves": [[90, 40], ["long", 10, 10], [0, 0],)"
        R"( [-10, 5], [20, 95], ["long", -100, 100], ["raw", [128, 7]], [-10, 5]]})");
    ASSERT_EQ(Import(path, EmbReadShv), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 20);
    EXPECT_EQ(Relative(), (Rows{{0, 0, 1, 0}, {10, 10, 1, 1}, {10, 10, 2, 0}, {0, 15, 2, 0}, {20, 110, 2, 0},
                                {-80, 210, 3, 1}, {-90, 215, 3, 0}}));
    EXPECT_EQ(Pens[1].MakerCode[1], "HUS");
    EXPECT_EQ(Pens[1].FlossNo[1], "4");
    EXPECT_EQ(Pens[1].FlossName[1], "Red");
    EXPECT_EQ(Pens[2].FlossName[1], "Red dk");
    EXPECT_EQ(Pens[2].MakerName[1], "Husqvarna");
    const std::string bad = Encode("shv", "bad.shv", R"({"marker": 1, "blocks": [], "moves": []})");
    EXPECT_EQ(Import(bad, EmbReadShv), kReaderFalse);
    ExpectDamageHandled(*this, ReadFile(path), EmbReadShv, ".shv", {86, 91, 92, 99, 100, 101, 118, 122});
}

TEST_F(EmbReaders, Psf) {
    const std::string path = Encode(
        "psf", "fix.psf",
        R"({"records": [[128, 5, 10], [224, 5, 10], [130, 9, 9], [136, 0, 0], [161, 0, 3], [128, 0, 0],)"
        R"( [136, 0, 0], [128, 1, 1], [129, 0, 0]],)"
        R"( "pens": [["Unknown", 1, 2, 3], ["  Sky ", 4, 5, 6], ["Sun", 7, 8, 9]], "changes": [0, 3]})");
    ASSERT_EQ(Import(path, EmbReadPsf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 21);
    // (10, 5) stitch, back to (0, 0), 0x82 ignored, change keeps pen 1,
    // jump by (-3, 0), a zero stitch, change to pen 3, a zero jump; y turned.
    EXPECT_EQ(Relative(), (Rows{{0, 0, 1, 0}, {-10, 5, 1, 0}, {-13, 5, 1, 1}, {-13, 5, 1, 0}, {-12, 4, 2, 0},
                                {-12, 4, 2, 1}}));
    EXPECT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[1].FlossName[1], "");
    EXPECT_EQ(Pens[1].MakerName[1], "Colour from file");
    EXPECT_EQ(Pens[2].FlossName[1], "Sun");
    EXPECT_EQ(Pens[2].Colors[1], RGB(7, 8, 9));
    // More colour changes than the list holds, or a change to a pen beyond
    // the pens, is refused.
    for (const char* layout : {R"({"records": [[128, 5, 10], [136, 0, 0]], "pens": [["a", 1, 1, 1]], "changes": []})",
                             R"({"records": [[128, 5, 10], [136, 0, 0]], "pens": [["a", 1, 1, 1]], "changes": [2]})"}) {
        EXPECT_EQ(Import(Encode("psf", "bad.psf", layout), EmbReadPsf), kReaderFalse);
        EXPECT_FALSE(EmbReadMessage.empty());
    }
    ExpectDamageHandled(*this, ReadFile(path), EmbReadPsf, ".psf", {0, 9, 12, 28, 31, 42, 45, 260, 262});
}

// The shipped sample "Machine star": each edge of the star is sewn in equal
// steps along its line, so the star has ten straight edges on each of its two
// passes (no edge turns halfway), and its circle is a run of short steps.
TEST_F(EmbReaders, TheShippedStarIsSewnInEqualStepsAlongEachEdge) {
    const std::string path = std::string(TM_SOURCE_DIR) + "/resources/Designs/Machine star.dst";
    const std::vector<Row4> rows = DecodedRows("dst", path);
    ASSERT_GT(rows.size(), 100u);
    // The star: the stitches of the first colour block.
    std::vector<std::pair<int, int>> moves;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i][2] == 1 && rows[i][3] == 0) moves.push_back({rows[i][0] - rows[i - 1][0], rows[i][1] - rows[i - 1][1]});
    ASSERT_GT(moves.size(), 40u);
    // An edge ends where the direction turns by more than 10 degrees; within
    // one edge every step is the same to within a unit each way.
    const double pi = 3.14159265358979323846;
    int edges = 1;
    for (size_t k = 1; k < moves.size(); ++k) {
        const auto [ax, ay] = moves[k - 1];
        const auto [bx, by] = moves[k];
        double turn = std::fabs(std::atan2(by, bx) - std::atan2(ay, ax));
        if (turn > pi) turn = 2 * pi - turn;
        if (turn > 10 * pi / 180) {
            ++edges;
            continue;
        }
        EXPECT_LE(std::abs(ax - bx), 1) << "step " << k;
        EXPECT_LE(std::abs(ay - by), 1) << "step " << k;
    }
    EXPECT_EQ(edges, 20);
    for (const auto& [dx, dy] : moves) {
        EXPECT_LE(std::abs(dx), 25);
        EXPECT_LE(std::abs(dy), 25);
    }
    // The reader opens it as the same design.
    ASSERT_EQ(Import(path, EmbReadDst), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RunRows(), rows);
}

// The shipped star's header agrees with its records, as the independent
// checker reads them: the counts, the extents, and AX and AY where the circle
// ends (380 units right of the start, at its height).
TEST_F(EmbReaders, TheShippedStarsHeaderAgreesWithItsRecords) {
    const std::string path = std::string(TM_SOURCE_DIR) + "/resources/Designs/Machine star.dst";
    std::string out;
    EXPECT_TRUE(RunPython("emb_decode.py", {"header", "dst", path}, &out)) << out;
    const std::string f = ReadFile(path);
    ASSERT_GE(f.size(), 512u);
    EXPECT_EQ(f.substr(74, 20), "AX:+  380\rAY:+    0\r");
}
