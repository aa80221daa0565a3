// The PES reader: fixtures made by the independent encoder (version 1 with
// the PEC chart, version 60 with its thread list) and damaged copies.
#include "EmbTestSupport.h"

#include "embroidery/b_EmbThreads.h"

using namespace tme;
using namespace tmtest;

using EmbPes = EmbTest;

TEST_F(EmbPes, VersionOneBlocksAndTheChart) {
    const std::string path = Encode(
        "pes", "fix.pes",
        R"({"version": 1, "name": "Rose", "colour_count": 3, "blocks": [)"
        R"({"t": 1, "colour": 20, "points": [[0, 0], [10, 10], [15, 10], [15, 10], [20, 12]]},)"
        R"({"t": 0, "colour": 20, "points": [[25, 12], [30, 12]]},)"
        R"({"t": 0, "colour": 74, "points": [[30, 12], [50, 40], [55, 40]]},)"
        R"({"t": 1, "colour": 70, "points": [[55, 40], [80, -20]]},)"
        R"({"t": 1, "colour": 70, "points": [[80, -20], [90, -20], [95, -25]]},)"
        R"({"t": 0, "colour": 99, "points": [[96, -25]]}]})");
    ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatTitle, "Rose");
    EXPECT_EQ(PatFormatVersion, 1.0f);
    EXPECT_EQ(PatFormatVariant, 3);
    const auto r = LiveRecords();
    // The first point is where the needle starts, every later point of the
    // jump block a jump (one that does not move is none); two blocks of
    // colour 20 share pen 1; 74 reads as 53 and opens pen 2, its first
    // stitch on the last one of pen 1; a jump block that starts on the last
    // jump record moves that record; 99 - 66 = 33 opens pen 3.
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r[0].Flag, 1);
    EXPECT_EQ(r[1].Flag, 1);
    EXPECT_EQ(r[2].Flag, 1);
    EXPECT_EQ(r[2].X - r[0].X, 10);
    EXPECT_EQ(r[3].Flag, 0);
    EXPECT_EQ(r[4].Pen, 1);
    EXPECT_EQ(r[5].Flag, 0);
    EXPECT_EQ(r[5].Pen, 2);
    EXPECT_EQ(r[5].X, r[4].X);
    EXPECT_EQ(r[8].Flag, 1);
    EXPECT_EQ(r[8].X - r[0].X, 80);
    EXPECT_EQ(r[9].Flag, 1);
    EXPECT_EQ(r[10].Flag, 0);
    EXPECT_EQ(r[10].Pen, 3);
    EXPECT_EQ(EmbJumpCount, 5);
    EXPECT_EQ(PenCount, 3);
    EXPECT_EQ(Pens[1].FlossNo[1], "900");
    EXPECT_EQ(Pens[1].FlossName[1], "Black");
    EXPECT_EQ(Pens[1].MakerCode[1], "BRP");
    EXPECT_EQ(Pens[1].MakerName[1], "Brother");
    EXPECT_EQ(Pens[2].FlossNo[1], "17");
    EXPECT_EQ(Pens[3].FlossNo[1], "126");
    // y keeps the file's direction.
    EXPECT_EQ(r[0].Y - r[8].Y, 30);
}

TEST_F(EmbPes, ColourIndexOutsideTheChartGivesACustomPen) {
    const std::string path = Encode("pes", "cus.pes",
                                    R"({"version": 1, "blocks": [{"t": 0, "colour": 0, "points": [[0, 0], [5, 5], [9, 9]]}]})");
    ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(Pens[1].MakerCode[1], "CUS");
    EXPECT_EQ(Pens[1].FlossNo[1], "#1");
    EXPECT_EQ(Pens[1].Colors[1], Color(0));
    EXPECT_EQ(Pens[1].MakerByte[1], 253);
}

TEST_F(EmbPes, VersionSixtyThreadListByColourIndex) {
    // Blocks use threads 0, 1, then 0 again: three pens, each with the
    // thread its block names.
    const std::string path = Encode(
        "pes", "v60.pes",
        R"({"version": 60, "name": "Leaf", "threads": [["1001", [10, 20, 30], "Green", "MA Rayon"],)"
        R"( ["900", [1, 2, 3], "Black", "Brother"]], "blocks": [)"
        R"({"t": 1, "colour": 0, "points": [[0, 0], [5, 5], [9, 9]]},)"
        R"({"t": 0, "colour": 1, "points": [[19, 9], [29, 9]]},)"
        R"({"t": 0, "colour": 0, "points": [[29, 19]]}]})");
    ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
    ASSERT_EQ(PenCount, 3);
    EXPECT_EQ(Pens[1].MakerCode[1], "MAR");
    EXPECT_EQ(Pens[1].FlossNo[1], "1001");
    EXPECT_EQ(Pens[1].FlossName[1], "Green");
    EXPECT_EQ(Pens[1].Colors[1], RGB(10, 20, 30));
    EXPECT_EQ(Pens[2].FlossNo[1], "900");
    EXPECT_EQ(Pens[2].Colors[1], RGB(1, 2, 3));
    EXPECT_EQ(Pens[3].FlossNo[1], "1001");
}

// A jump block holds the needle's place and then the jumps: a long jump in
// pieces of at most 12.7 mm, as other programs write it, is no stitch.
TEST_F(EmbPes, ALeadingJumpBlockStaysJumps) {
    const std::string path = Encode(
        "pes", "lead.pes",
        R"({"version": 1, "blocks": [{"t": 1, "colour": 20, "points": [[0, 0], [127, 0], [254, 10], [300, 60]]},)"
        R"({"t": 0, "colour": 20, "points": [[300, 60], [310, 60], [320, 65]]}]})");
    ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
    const std::vector<Row4> want = {{0, 0, 1, 1},    {127, 10, 1, 1}, {173, 60, 1, 1},
                                    {173, 60, 1, 0}, {183, 60, 1, 0}, {193, 65, 1, 0}};
    EXPECT_EQ(RunRows(), want) << ShowRows(RunRows());
    EXPECT_EQ(DecodedRows("pes", path), want) << ShowRows(DecodedRows("pes", path));
    EXPECT_EQ(EmbJumpCount, 3);
}

// Every point of a stitch block is a stitch: the first one where a jump
// ended, and stitches repeated at one point (a tie-in, a one-stitch design).
TEST_F(EmbPes, EveryPointOfAStitchBlockIsAStitch) {
    const std::string path = Encode(
        "pes", "ties.pes",
        R"({"version": 1, "blocks": [{"t": 1, "colour": 20, "points": [[0, 0], [50, 0]]},)"
        R"({"t": 0, "colour": 20, "points": [[50, 0], [60, 0], [60, 0], [60, 0], [70, 5]]},)"
        R"({"t": 1, "colour": 20, "points": [[70, 5], [150, 5]]},)"
        R"({"t": 0, "colour": 5, "points": [[150, 5], [160, 5]]}]})");
    ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
    const std::vector<Row4> want = {{0, 0, 1, 1},  {0, 0, 1, 0},  {10, 0, 1, 0},   {10, 0, 1, 0},  {10, 0, 1, 0},
                                    {20, 5, 1, 0}, {100, 5, 1, 1}, {100, 5, 2, 0}, {110, 5, 2, 0}};
    EXPECT_EQ(RunRows(), want) << ShowRows(RunRows());
    EXPECT_EQ(DecodedRows("pes", path), want) << ShowRows(DecodedRows("pes", path));
    EXPECT_EQ(PenCount, 2);
    // One stitch where the jump lands: a jump and its stitch.
    const std::string one = Encode("pes", "one.pes",
                                   R"({"version": 1, "blocks": [{"t": 1, "colour": 20, "points": [[0, 0], [40, 40]]},)"
                                   R"({"t": 0, "colour": 20, "points": [[40, 40]]}]})");
    ASSERT_EQ(Import(one, EmbReadPes), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RunRows(), (std::vector<Row4>{{0, 0, 1, 1}, {0, 0, 1, 0}}));
    // Jumps alone sew nothing: refused as empty.
    const std::string jumps = Encode("pes", "jumps.pes",
                                     R"({"version": 1, "blocks": [{"t": 1, "colour": 20, "points": [[0, 0], [40, 40]]}]})");
    EXPECT_EQ(Import(jumps, EmbReadPes), kReaderFalse);
    EXPECT_NE(EmbReadMessage.find("holds no stitches"), std::string::npos) << EmbReadMessage;
}

// An embedded object in a stitch block: the point after it is a jump, the
// points after that stitches again.
TEST_F(EmbPes, ThePointAfterAnEmbeddedObjectIsAJump) {
    const std::string path = Encode(
        "pes", "object.pes",
        R"({"version": 1, "blocks": [{"t": 1, "colour": 20, "points": [[0, 0], [10, 0]]},)"
        R"({"t": 0, "colour": 20, "points": [[10, 0], [20, 0], ["object"], [50, 0], [60, 0], [70, 5]]}]})");
    ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
    const std::vector<Row4> want = {{0, 0, 1, 1},  {0, 0, 1, 0},  {10, 0, 1, 0},
                                    {40, 0, 1, 1}, {50, 0, 1, 0}, {60, 5, 1, 0}};
    EXPECT_EQ(RunRows(), want) << ShowRows(RunRows());
}

// Other programs write an empty design without an object section and with
// an empty PEC stitch list, the section's picture right after it; the header
// still names one thread. Whatever the counts say, it holds no stitches.
TEST_F(EmbPes, AnEmptyDesignOfAnotherProgramIsRefused) {
    for (const char* layout :
         {R"({"version": 1, "pec_only": true, "colour_count": 1, "pec": {"colours": [20], "events": [], "end": false}})",
          R"({"version": 60, "pec_only": true, "threads": [["1", [1, 2, 3], "A", "B"]], "colour_count": 1,)"
          R"( "pec": {"colours": [20], "events": [], "end": false}})",
          R"({"version": 60, "pec_only": true, "threads": [["1", [1, 2, 3], "A", "B"]], "colour_count": 1,)"
          R"( "pec": {"colours": [20], "events": []}})"}) {
        SCOPED_TRACE(layout);
        const std::string path = Encode("pes", "empty.pes", layout);
        EXPECT_TRUE(DecodedRows("pes", path).empty());
        PatTitle = "kept";
        EXPECT_EQ(Import(path, EmbReadPes), kReaderFalse);
        EXPECT_NE(EmbReadMessage.find("holds no stitches"), std::string::npos) << EmbReadMessage;
        EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
        EXPECT_EQ(EmbStitchCount, 0);
    }
    // A PEC stitch list without its end mark ends at the picture.
    const std::string cut = Encode("pes", "cut.pes",
                                   R"({"version": 1, "pec_only": true, "pec": {"colours": [20],)"
                                   R"( "events": [["stitch", 10, 0], ["stitch", 10, 5]], "end": false}})");
    ASSERT_EQ(Import(cut, EmbReadPes), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RunRows(), DecodedRows("pes", cut));
    EXPECT_EQ(EmbStitchCount, 2);
    // A last move whose second byte would be the picture's first: no move.
    const std::string half = Encode("pes", "half.pes",
                                    R"({"version": 1, "pec_only": true, "pec": {"colours": [20],)"
                                    R"( "events": [["stitch", 10, 0], ["stitch", 10, 5], ["raw", [10, 145]]], "end": false}})");
    ASSERT_EQ(Import(half, EmbReadPes), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RunRows(), DecodedRows("pes", half)) << ShowRows(RunRows());
    EXPECT_EQ(EmbStitchCount, 2);
}

// Version 6 with its stitches only in the PEC section: the pens are the
// threads of the header's list, one per colour block, not the chart colours
// of the PEC section.
TEST_F(EmbPes, PecOnlyVersionSixTakesTheHeadersThreads) {
    const std::string events = R"("events": [["stitch", 0, 0], ["stitch", 10, 0], ["color"], ["jump", 100, 0],)"
                               R"( ["stitch", 0, 10]])";
    const std::string path =
        Encode("pes", "v6pec.pes",
               R"({"version": 60, "pec_only": true, "threads": [["", [18, 171, 52], "Leaf", "Other"],)"
               R"( ["1001", [200, 0, 0], "Rose", "MA Rayon"]], "pec": {"colours": [37, 5], )" +
                   events + "}}");
    ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RunRows(), DecodedRows("pes", path)) << ShowRows(RunRows());
    ASSERT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[1].FlossName[1], "Leaf");
    EXPECT_EQ(Pens[1].Colors[1], RGB(18, 171, 52));
    EXPECT_EQ(Pens[2].FlossName[1], "Rose");
    EXPECT_EQ(Pens[2].FlossNo[1], "1001");
    EXPECT_EQ(Pens[2].MakerCode[1], "MAR");
    EXPECT_EQ(Pens[2].Colors[1], RGB(200, 0, 0));
    // A list that does not hold one thread per block (one too few, one too
    // many) says nothing about the blocks: the chart names them.
    for (const char* threads : {R"([["", [18, 171, 52], "Leaf", "Other"]])",
                                R"([["", [18, 171, 52], "Leaf", "Other"], ["2", [1, 2, 3], "Fern", "Other"],)"
                                R"( ["3", [4, 5, 6], "Moss", "Other"]])"}) {
        SCOPED_TRACE(threads);
        const std::string other = Encode("pes", "v6other.pes",
                                         std::string(R"({"version": 60, "pec_only": true, "threads": )") + threads +
                                             R"(, "pec": {"colours": [20, 5], )" + events + "}}");
        ASSERT_EQ(Import(other, EmbReadPes), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(Pens[1].FlossName[1], "Black");
        EXPECT_EQ(Pens[2].FlossName[1], "Red");
    }
}

TEST_F(EmbPes, DamagedCopiesAreHandled) {
    const std::string good = ReadFile(Encode(
        "pes", "good.pes",
        R"({"version": 60, "threads": [["1", [10, 20, 30], "A", "MA Rayon"]], "blocks": [)"
        R"({"t": 1, "colour": 0, "points": [[0, 0], [5, 5], [9, 9], [19, 9], [29, 9]]},)"
        R"({"t": 0, "colour": 0, "points": [[29, 19], [39, 19]]}]})"));
    const size_t sew = good.find("CSewSeg");
    ExpectDamageHandled(*this, good, EmbReadPes, ".pes",
                        {4, 8, 9, 11, 16, 17, 18, sew + 9, sew + 11, sew + 12, sew + 32, sew + 34});
    WriteFile(dir_.file("none.pes"), "#PES0001" + std::string(40, '\0'));
    EXPECT_EQ(Import(dir_.file("none.pes"), EmbReadPes), kReaderFalse);
    EXPECT_FALSE(EmbReadMessage.empty());
}

// Bytes changed at random places (a fixed seed) in a good file of every
// format: each copy is read without a crash or a read outside the file.
TEST_F(EmbPes, RandomByteChangesInEveryFormatAreHandled) {
    Design(RichDesign(), 3);
    struct Format {
        int16_t code;
        const char* ext;
        int16_t (*reader)();
    };
    std::vector<std::pair<std::string, Format>> goods;
    for (const Format& f : {Format{kEmbExportDst, ".dst", EmbReadDst}, Format{kEmbExportExp, ".exp", EmbReadExp},
                            Format{kEmbExportJef, ".jef", EmbReadJef}}) {
        Design(RichDesign(), 3);
        goods.emplace_back(Export(f.code, std::string("r") + f.ext), f);
    }
    goods.emplace_back(ReadFile(Encode("pes", "r.pes",
                                       R"({"version": 60, "threads": [["1", [1, 2, 3], "A", "B"]], "blocks": [)"
                                       R"({"t": 1, "colour": 0, "points": [[0, 0], [5, 5], [9, 9], [19, 9]]},)"
                                       R"({"t": 0, "colour": 3, "points": [[29, 19], [39, 19]]}]})")),
                       Format{0, ".pes", EmbReadPes});
    uint32_t seed = 20261217;
    for (const auto& [good, f] : goods) {
        ASSERT_FALSE(good.empty());
        std::vector<size_t> at;
        for (int k = 0; k < 40; ++k) {
            seed = seed * 1664525u + 1013904223u;
            at.push_back((seed >> 8) % good.size());
        }
        QFile::remove(QString::fromStdString(dir_.file("r.txt")));
        ExpectDamageHandled(*this, good, f.reader, f.ext, at);
    }
}

namespace {

// A design of n moves as the encoder's events: short and long stitches, a
// jump now and then, one colour change halfway in a design of 12 moves or
// more. Its colours and threads as JSON.
std::string OtherProgramEvents(int32_t n, int32_t& colours) {
    std::string e = "[";
    uint32_t seed = 7;
    colours = 1;
    for (int32_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (i > 0) e += ", ";
        if (n >= 12 && i == n / 2) {
            e += R"(["color"], )";
            ++colours;
        }
        const int dx = static_cast<int>((seed >> 8) % 121) - 60;
        const int dy = static_cast<int>((seed >> 18) % 121) - 60;
        // (A jump that does not move is none: the object section keeps no
        // such jump, see VersionOneBlocksAndTheChart.)
        if (i % 37 == 5) e += "[\"jump\", " + std::to_string(dx * 3 + (dx >= 0 ? 1 : -1)) + ", " + std::to_string(-dy) + "]";
        else if (i % 11 == 3) e += "[\"stitch\", " + std::to_string(dx * 2) + ", " + std::to_string(dy) + "]";
        else e += "[\"stitch\", " + std::to_string(dx / 2) + ", " + std::to_string(dy / 2) + "]";
    }
    return e + "]";
}

} // namespace

// PES files laid out as other programs write them, version 1 and 6, with
// their objects (CEmbOne, CSewSeg and the colour list after the blocks) and
// with the PEC section alone (its stitch list from byte 528 of the section
// up to the end mark FF): every stitch the independent decoder finds, no
// notice; an empty one is refused as empty.
TEST_F(EmbPes, FilesOfOtherProgramsOpenWithEveryStitch) {
    for (int version : {1, 60}) {
        for (bool pecOnly : {true, false}) {
            for (int32_t n : {0, 1, 4, 12, 100, 100000}) {
                SCOPED_TRACE(std::to_string(version) + (pecOnly ? " PEC only, " : " with objects, ") +
                             std::to_string(n) + " stitches");
                int32_t colours = 1;
                const std::string events = OtherProgramEvents(n, colours);
                std::string threads = "[";
                std::string chart = "[";
                for (int32_t k = 0; k < colours; ++k) {
                    threads += std::string(k ? ", " : "") + R"([")" + std::to_string(100 + k) +
                               R"(", [10, 20, )" + std::to_string(30 + k) + R"(], "T", "Other"])";
                    chart += std::string(k ? ", " : "") + std::to_string(5 + k * 15);
                }
                const std::string layout = "{\"version\": " + std::to_string(version) +
                                           ", \"pec_only\": " + (pecOnly ? "true" : "false") +
                                           ", \"threads\": " + threads + "], \"design\": {\"colours\": " + chart +
                                           "], \"events\": " + events + "}}";
                const std::string path = Encode("pes", "other.pes", layout);
                const std::vector<Row4> decoded = DecodedRows("pes", path);
                ASSERT_EQ(decoded.size(), static_cast<size_t>(n));
                PatTitle = "kept";
                const int16_t status = Import(path, EmbReadPes);
                EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
                if (n == 0) {
                    EXPECT_EQ(status, kReaderFalse);
                    EXPECT_NE(EmbReadMessage.find("holds no stitches"), std::string::npos) << EmbReadMessage;
                    EXPECT_EQ(EmbStitchCount, 0);
                    continue;
                }
                ASSERT_EQ(status, kReaderTrue) << EmbReadMessage;
                EXPECT_EQ(EmbStitchCount, n);
                EXPECT_EQ(PenCount, colours);
                const std::vector<Row4> rows = RunRows();
                EXPECT_TRUE(rows == decoded) << (n <= 100 ? ShowRows(rows) + "\n" + ShowRows(decoded) : "");
            }
        }
    }
}

// The PEC stitch list ends at its end mark FF, a single byte: whatever
// follows the mark is no stitch, also in a file whose picture offset says
// nothing (here zero), where the list is bounded by the end of the file
// alone.
TEST_F(EmbPes, ThePecStitchListEndsAtItsSingleEndMark) {
    for (int version : {1, 60}) {
        SCOPED_TRACE(version);
        int32_t colours = 1;
        const std::string events = OtherProgramEvents(40, colours);
        const std::string layout = "{\"version\": " + std::to_string(version) +
                                   ", \"pec_only\": true, \"threads\": [[\"100\", [10, 20, 30], \"T\", \"Other\"], "
                                   "[\"101\", [10, 20, 31], \"T\", \"Other\"]], "
                                   "\"design\": {\"colours\": [5, 20], \"events\": " + events + "}}";
        const std::string path = Encode("pes", "mark.pes", layout);
        const std::vector<Row4> decoded = DecodedRows("pes", path);
        ASSERT_EQ(decoded.size(), 40u);
        std::string bytes = ReadFile(path);
        const size_t pec = static_cast<uint8_t>(bytes[8]) | (static_cast<size_t>(static_cast<uint8_t>(bytes[9])) << 8) |
                           (static_cast<size_t>(static_cast<uint8_t>(bytes[10])) << 16);
        ASSERT_LT(pec + 528, bytes.size());
        // The mark stands alone, right before the picture, whose first byte
        // is not zero.
        const size_t picture = pec + 512 + (static_cast<uint8_t>(bytes[pec + 514]) |
                                            (static_cast<size_t>(static_cast<uint8_t>(bytes[pec + 515])) << 8));
        ASSERT_LT(picture, bytes.size());
        ASSERT_EQ(bytes[picture - 1], '\xFF');
        ASSERT_NE(bytes[picture], '\0');
        bytes[pec + 514] = bytes[pec + 515] = bytes[pec + 516] = '\0';
        WriteFile(dir_.file("nooffset.pes"), bytes);
        for (const std::string& file : {path, dir_.file("nooffset.pes")}) {
            SCOPED_TRACE(file);
            ASSERT_EQ(Import(file, EmbReadPes), kReaderTrue) << EmbReadMessage;
            EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
            EXPECT_EQ(EmbStitchCount, 40);
            EXPECT_EQ(RunRows(), decoded) << ShowRows(RunRows());
        }
    }
}

// A block whose count leaves out its last point, and a block that goes on
// after the mark 1 with as many points again: both are read as points of
// their blocks (a left-out point whose x is 0 too). A left-out point whose x
// is the colour count (or one less), the pen count (or one more), and a
// mark 1 followed by a zero, end the blocks.
TEST_F(EmbPes, PointsACountLeavesOutAndBlocksThatGoOnAfterTheMarkOne) {
    struct Case {
        const char* name;
        int colourCount;
        const char* blocks;
        std::vector<Row4> want;
    } cases[] = {
        {"a point left out", 2,
         R"([{"t": 1, "colour": 20, "points": [[0, 0], [10, 0]]},)"
         R"( {"t": 0, "colour": 20, "count": 2, "points": [[10, 0], [20, 0], [30, 5]]},)"
         R"( {"t": 0, "colour": 5, "points": [[40, 5], [50, 5]]}])",
         {{0, 0, 1, 1}, {0, 0, 1, 0}, {10, 0, 1, 0}, {20, 5, 1, 0}, {30, 5, 2, 0}, {40, 5, 2, 0}}},
        {"a point left out whose x is the colour count", 6,
         R"([{"t": 1, "colour": 20, "points": [[0, 0], [10, 0]]},)"
         R"( {"t": 0, "colour": 20, "count": 2, "points": [[10, 0], [20, 0], [6, 7]]},)"
         R"( {"t": 0, "colour": 5, "points": [[40, 5], [50, 5]]}])",
         {{0, 0, 1, 1}, {0, 0, 1, 0}, {10, 0, 1, 0}}},
        {"a point left out whose x is the colour count less one", 6,
         R"([{"t": 1, "colour": 20, "points": [[0, 0], [10, 0]]},)"
         R"( {"t": 0, "colour": 20, "count": 2, "points": [[10, 0], [20, 0], [5, 7]]},)"
         R"( {"t": 0, "colour": 5, "points": [[40, 5], [50, 5]]}])",
         {{0, 0, 1, 1}, {0, 0, 1, 0}, {10, 0, 1, 0}}},
        {"a point left out whose x is 0", 2,
         R"([{"t": 1, "colour": 20, "points": [[0, 0], [10, 0]]},)"
         R"( {"t": 0, "colour": 20, "count": 2, "points": [[10, 0], [20, 0], [0, 5]]},)"
         R"( {"t": 0, "colour": 5, "points": [[40, 5], [50, 5]]}])",
         {{0, 0, 1, 1}, {0, 0, 1, 0}, {10, 0, 1, 0}, {-10, 5, 1, 0}, {30, 5, 2, 0}, {40, 5, 2, 0}}},
        {"a point left out whose x is the pen count", 9,
         R"([{"t": 1, "colour": 20, "points": [[0, 0], [10, 0]]}, {"t": 0, "colour": 20, "points": [[10, 0], [20, 0]]},)"
         R"( {"t": 0, "colour": 5, "count": 1, "points": [[30, 0], [2, 7]]},)"
         R"( {"t": 0, "colour": 6, "points": [[50, 5]]}])",
         {{0, 0, 1, 1}, {0, 0, 1, 0}, {10, 0, 1, 0}, {20, 0, 2, 0}}},
        {"a point left out whose x is the pen count and one", 9,
         R"([{"t": 1, "colour": 20, "points": [[0, 0], [10, 0]]}, {"t": 0, "colour": 20, "points": [[10, 0], [20, 0]]},)"
         R"( {"t": 0, "colour": 5, "count": 1, "points": [[30, 0], [3, 7]]},)"
         R"( {"t": 0, "colour": 6, "points": [[50, 5]]}])",
         {{0, 0, 1, 1}, {0, 0, 1, 0}, {10, 0, 1, 0}, {20, 0, 2, 0}}},
        {"a point left out whose x is the pen count and two", 9,
         R"([{"t": 1, "colour": 20, "points": [[0, 0], [10, 0]]}, {"t": 0, "colour": 20, "points": [[10, 0], [20, 0]]},)"
         R"( {"t": 0, "colour": 5, "count": 1, "points": [[30, 0], [4, 7]]},)"
         R"( {"t": 0, "colour": 6, "points": [[50, 5]]}])",
         {{0, 0, 1, 1}, {0, 0, 1, 0}, {10, 0, 1, 0}, {20, 0, 2, 0}, {-6, 7, 2, 0}, {40, 5, 3, 0}}},
        {"a block going on after the mark 1 with as many points as the block before", 2,
         R"([{"t": 1, "colour": 20, "points": [[0, 0], [10, 0]]},)"
         R"( {"t": 0, "colour": 20, "points": [[10, 0], [20, 0], [25, 0]]},)"
         R"( {"continue": [0, 0, 7], "points": [[30, 0], [2, 5], [40, 5]]},)"
         R"( {"t": 0, "colour": 5, "points": [[50, 5]]}])",
         {{0, 0, 1, 1}, {0, 0, 1, 0}, {10, 0, 1, 0}, {15, 0, 1, 0}, {20, 0, 1, 0}, {-8, 5, 1, 0}, {30, 5, 1, 0},
          {40, 5, 2, 0}}},
        {"a block going on after the mark 1", 2,
         R"([{"t": 1, "colour": 20, "points": [[0, 0], [10, 0]]},)"
         R"( {"t": 0, "colour": 20, "points": [[10, 0], [20, 0]]},)"
         R"( {"continue": [0, 0, 7], "points": [[30, 0], [40, 5]]},)"
         R"( {"t": 0, "colour": 5, "points": [[50, 5]]}])",
         {{0, 0, 1, 1}, {0, 0, 1, 0}, {10, 0, 1, 0}, {20, 0, 1, 0}, {30, 5, 1, 0}, {40, 5, 2, 0}}},
        {"the mark 1 and a zero", 2,
         R"([{"t": 1, "colour": 20, "points": [[0, 0], [10, 0]]},)"
         R"( {"t": 0, "colour": 20, "points": [[10, 0], [20, 0]]},)"
         R"( {"continue": [0, 0, 0], "points": [[30, 0], [40, 5]]}])",
         {{0, 0, 1, 1}, {0, 0, 1, 0}, {10, 0, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Encode("pes", "part.pes",
                                        R"({"version": 1, "colour_count": )" + std::to_string(c.colourCount) +
                                            R"(, "blocks": )" + c.blocks + "}");
        ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(RunRows(), c.want) << ShowRows(RunRows());
        EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
    }
}

// Some writers list every stitch block in the colour list after the last
// block, so that its count is no colour count and no pen count: the list is
// still no points.
TEST_F(EmbPes, AColourListOfEveryBlockIsNoPoints) {
    for (int version : {1, 60}) {
        SCOPED_TRACE(version);
        int32_t colours = 1;
        const std::string events = OtherProgramEvents(5000, colours);
        const std::string layout = "{\"version\": " + std::to_string(version) +
                                   ", \"list_every_block\": true, \"block_limit\": 100, \"threads\": "
                                   "[[\"100\", [10, 20, 30], \"T\", \"Other\"], [\"101\", [10, 20, 31], \"T\", \"Other\"]], "
                                   "\"design\": {\"colours\": [5, 20], \"events\": " + events + "}}";
        const std::string path = Encode("pes", "every.pes", layout);
        const std::vector<Row4> decoded = DecodedRows("pes", path);
        ASSERT_EQ(decoded.size(), 5000u);
        ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
        EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
        EXPECT_EQ(EmbStitchCount, 5000);
        EXPECT_EQ(PenCount, 2);
        EXPECT_TRUE(RunRows() == decoded);
    }
}

// A PEC trim is the flag 0x20 on a long move: the thread is cut where the
// needle stands and the move is made without sewing. A design of other
// programs with its trims keeps them, and so does the DST saved from it.
TEST_F(EmbPes, PecTrimsOnALongMoveAreTrims) {
    const std::string smallest = Encode("pes", "trim.pes",
                                        R"({"version": 1, "pec_only": true, "pec": {"colours": [20], "events":)"
                                        R"( [["raw", [0, 0, 20, 0, 0, 20, 160, 180, 160, 80, 0, 0, 20, 0]]]}})");
    ASSERT_EQ(Import(smallest, EmbReadPes), kReaderTrue) << EmbReadMessage;
    const std::vector<Row4> want = {{0, 0, 1, 0},  {20, 0, 1, 0},   {20, 20, 1, 0},  {20, 20, 1, 2},
                                    {20, 20, 1, 3}, {200, 100, 1, 1}, {200, 100, 1, 0}, {220, 100, 1, 0}};
    EXPECT_EQ(RunRows(), want) << ShowRows(RunRows());
    EXPECT_EQ(DecodedRows("pes", smallest), want) << ShowRows(DecodedRows("pes", smallest));
    EXPECT_EQ(EmbJumpCount, 1);

    std::string events = "[";
    for (int i = 0; i < 2000; ++i) {
        if (i) events += ", ";
        if (i % 100 == 50) events += "[\"trim\", " + std::to_string(150 + i % 7) + ", -90], ";
        events += i % 2 ? R"(["stitch", 12, 5])" : R"(["stitch", -9, 4])";
    }
    events += "]";
    const std::string design = Encode("pes", "trims.pes",
                                      R"({"version": 1, "pec_only": true, "pec": {"colours": [20], "events": )" +
                                          events + "}}");
    auto trims = [] {
        int n = 0;
        for (const auto& r : LiveRecords()) n += r.Flag == 2 ? 1 : 0;
        return n;
    };
    ASSERT_EQ(Import(design, EmbReadPes), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RunRows(), DecodedRows("pes", design));
    EXPECT_EQ(trims(), 20);
    ASSERT_FALSE(Export(kEmbExportDst, "trims.dst").empty()) << EmbWriteMessage;
    ASSERT_EQ(Import(ExportFileName, EmbReadDst), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(trims(), 20);
}

// A block of 32768 points or more: its count is taken unsigned, the first
// block's too, and every point is read.
TEST_F(EmbPes, BlocksOfFortyThousandPointsAreReadWhole) {
    std::string points;
    for (int i = 0; i < 40000; ++i) points += std::string(i ? ", " : "") + "[" + std::to_string(i % 200) + ", " + std::to_string((i / 200) % 2 * 9) + "]";
    for (const char* first : {"", R"({"t": 1, "colour": 20, "points": [[0, 0], [5, 5]]}, )"}) {
        SCOPED_TRACE(*first ? "after a jump block" : "the first block");
        const std::string path = Encode("pes", "big.pes",
                                        std::string(R"({"version": 1, "blocks": [)") + first +
                                            R"({"t": 0, "colour": 20, "points": [)" + points + "]}]}");
        ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(EmbStitchCount - EmbJumpCount, 40000);
        EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
    }
}
