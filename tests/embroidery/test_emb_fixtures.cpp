// Small files written by the independent encoder from the format
// descriptions: what real files hold and other programs read (trims, colour
// changes, counts that disagree with the data, designs returning to an
// earlier colour), and what every reader does with a file that holds fewer or
// more records than its header says, or none.
#include "EmbTestSupport.h"

#include "embroidery/b_EmbThreads.h"
#include "mainwindow/b_ReaderChoice.h"

using namespace tme;
using namespace tmtest;

namespace {

using EmbFixtures = EmbTest;

std::vector<int> Flags() {
    std::vector<int> f;
    for (const auto& r : LiveRecords()) f.push_back(r.Flag);
    return f;
}

std::vector<int> PensOf() {
    std::vector<int> p;
    for (const auto& r : LiveRecords()) p.push_back(r.Pen);
    return p;
}

} // namespace

// ---------------------------------------------------------------------------
// 1. Colour runs that come back to an earlier colour

TEST_F(EmbFixtures, PcsAndThrDesignsThatReturnToAnEarlierColourOpen) {
    // Palette slots 0, 1, 0 with two stitches each.
    const std::string pcs = Encode("pcs", "aba.pcs",
                                   R"({"palette": [255, 65280], "records": [[0, 0, 0, 3], [0, 10, 10, 0],)"
                                   R"( [0, 20, 10, 0], [1, 0, 0, 3], [0, 30, 10, 0], [0, 40, 10, 0],)"
                                   R"( [0, 0, 0, 3], [0, 50, 10, 0], [0, 60, 10, 0]]})");
    ASSERT_EQ(Import(pcs, [] { return EmbReadPcs(1); }), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PenCount, 3);
    EXPECT_EQ(PensOf(), (std::vector<int>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(Pens[1].Colors[1], Pens[3].Colors[1]);
    EXPECT_NE(Pens[1].Colors[1], Pens[2].Colors[1]);
    // The same bytes under the other little-endian names.
    for (int mode : {2, 3}) {
        PatternReset(false);
        ImportFileName = pcs;
        EXPECT_EQ(EmbReadPcs(static_cast<int16_t>(mode)), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(PenCount, 3);
    }
    // THR colour indexes 0, 0, 1, 1, 0, 0.
    const std::string thr = Encode("thr", "aba.thr",
                                   R"({"records": [[0, 0, 0], [6, 0, 0], [12, 0, 1], [18, 0, 1], [24, 0, 0],)"
                                   R"( [30, 0, 0]], "table": [[255, 255, 255], [10, 20, 30], [200, 0, 0]]})");
    ASSERT_EQ(Import(thr, EmbReadThr), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PenCount, 3);
    EXPECT_EQ(PensOf(), (std::vector<int>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(Pens[1].Colors[1], RGB(10, 20, 30));
    EXPECT_EQ(Pens[3].Colors[1], RGB(10, 20, 30));
    EXPECT_EQ(Pens[2].Colors[1], RGB(200, 0, 0));
}

// ---------------------------------------------------------------------------
// 2. The first stitch, repeated stitches and the stitch at a jump's landing

TEST_F(EmbFixtures, EveryMoveOfTheFileIsARecord) {
    // A first stitch that does not move, three stitches at one point, a jump
    // and a stitch where it lands.
    const char* events =
        R"({"events": [["stitch", 0, 0], ["stitch", 10, 0], ["stitch", 0, 0], ["stitch", 0, 0],)"
        R"( ["jump", 50, 20], ["stitch", 0, 0], ["stitch", 5, 5]], "colours": [2]})";
    struct Row {
        const char* fmt;
        int16_t (*reader)();
    } rows[] = {{"dst", EmbReadDst}, {"exp", EmbReadExp}, {"jef", EmbReadJef}, {"ksm", EmbReadKsm},
                {"10o", EmbRead10o}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fmt);
        const std::string path = Encode(r.fmt, std::string("moves.") + r.fmt, events);
        ASSERT_EQ(Import(path, r.reader), kReaderTrue) << EmbReadMessage;
        const auto recs = LiveRecords();
        ASSERT_EQ(recs.size(), 7u);
        EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 0, 1, 0, 0}));
        EXPECT_EQ(recs[1].X - recs[0].X, 10);
        EXPECT_EQ(recs[3].X, recs[1].X);
        EXPECT_EQ(recs[5].X, recs[4].X);
        EXPECT_EQ(recs[5].Y, recs[4].Y);
    }
}

TEST_F(EmbFixtures, APesWhoseFirstBlockStitchesKeepsItsFirstPoint) {
    const std::string path = Encode("pes", "first.pes",
                                    R"({"version": 1, "blocks": [{"t": 0, "colour": 20,)"
                                    R"( "points": [[0, 0], [10, 0], [20, 5]]}]})");
    ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
    ASSERT_EQ(EmbStitchCount, 3);
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0}));
    // A first block of kind 1 is a jump block: its first point is where the
    // needle stands, its second the jump's end, where the stitch block's
    // first stitch is made.
    const std::string jumpFirst = Encode("pes", "jump.pes",
                                         R"({"version": 1, "blocks": [{"t": 1, "colour": 20,)"
                                         R"( "points": [[0, 0], [10, 0]]}, {"t": 0, "colour": 20,)"
                                         R"( "points": [[10, 0], [20, 5]]}]})");
    ASSERT_EQ(Import(jumpFirst, EmbReadPes), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 0}));
}

// ---------------------------------------------------------------------------
// 3. Trims

TEST_F(EmbFixtures, TrimsOfOtherProgramsAreRead) {
    const char* events = R"({"events": [["stitch", 0, 0], ["stitch", 10, 0], ["trim"], ["jump", 40, 0],)"
                         R"( ["stitch", 5, 0]], "colours": [2]})";
    struct Row {
        const char* fmt;
        int16_t (*reader)();
    } rows[] = {{"dst", EmbReadDst}, {"exp", EmbReadExp}, {"jef", EmbReadJef}, {"ksm", EmbReadKsm},
                {"10o", EmbRead10o}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fmt);
        const std::string path = Encode(r.fmt, std::string("trim.") + r.fmt, events);
        ASSERT_EQ(Import(path, r.reader), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 2, 3, 1, 0}));
        const auto recs = LiveRecords();
        EXPECT_EQ(recs[2].X, recs[1].X);
        EXPECT_EQ(recs[3].X, recs[1].X);
        EXPECT_EQ(EmbJumpCount, 1);
    }
    // A PEC trim flag on a move that does not go anywhere.
    const std::string pes = Encode("pes", "trim.pes",
                                   R"({"version": 1, "pec_only": true, "pec": {"colours": [20],)"
                                   R"( "events": [["stitch", 0, 0], ["stitch", 10, 0], ["trim", 0, 0],)"
                                   R"( ["jump", 30, 0], ["stitch", 5, 0]]}})");
    ASSERT_EQ(Import(pes, EmbReadPes), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 2, 3, 1, 0}));
}

TEST_F(EmbFixtures, WrittenTrimsAreTheFormatsOwn) {
    Design({Rec(0, 0, 1), Rec(10, 0, 1), Rec(10, 0, 1, 2), Rec(10, 0, 1, 3), Rec(50, 0, 1, 1), Rec(55, 0, 1)}, 1);
    EXPECT_NE(Hex(Export(kEmbExportExp, "t.exp")).find("80 80 00 00"), std::string::npos);
    // JEF: 80 02 00 00, once.
    const std::string jef = Hex(Export(kEmbExportJef, "t.jef"));
    EXPECT_NE(jef.find("0A 00 80 02 00 00 80 02 28 00"), std::string::npos) << jef;
    // DST: three jumps, the third one after the stitch, that come back.
    const std::string dst = Export(kEmbExportDst, "t.dst");
    EXPECT_EQ(Hex3(dst, 518, 9), "45 01 83 0A 01 83 88 01 83");
    // KSM: 93 with no move; the jump after it carries 93 too, and no 97.
    const std::string ksm = Export(kEmbExportKsm, "t.ksm");
    EXPECT_NE(Hex(ksm).find("00 00 93"), std::string::npos);
    EXPECT_EQ(Hex(ksm.substr(512)).find("97"), std::string::npos);
    // 10O: 81 with no jump after it.
    EXPECT_NE(Hex(Export(kEmbExport10o, "t.10o")).find("81 00 00 81 00 00 90"), std::string::npos);
}

// ---------------------------------------------------------------------------
// 4. PES thread colours

TEST_F(EmbFixtures, PesThreadsWithoutACatalogueNumberKeepTheirOwnColour) {
    // Version 60: a thread without a catalogue number, one whose description
    // is a number that is also a chart entry.
    const std::string path = Encode("pes", "own.pes",
                                    R"({"version": 60, "blocks": [{"t": 1, "colour": 0, "points": [[0, 0],)"
                                    R"( [10, 0], [20, 0]]}, {"t": 0, "colour": 1, "points": [[30, 0], [40, 5]]}],)"
                                    R"( "threads": [["", [10, 20, 30], "Sky", "Unknown brand"],)"
                                    R"( ["", [200, 100, 50], "5", "Unknown brand"]]})");
    ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
    ASSERT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[1].Colors[1], RGB(10, 20, 30));
    EXPECT_EQ(Pens[1].FlossName[1], "Sky");
    EXPECT_EQ(Pens[2].Colors[1], RGB(200, 100, 50));   // not the chart's entry 5
    EXPECT_EQ(Pens[2].FlossName[1], "5");
    EXPECT_FALSE(Pens[2].FlossNo[1].empty());
}

// ---------------------------------------------------------------------------
// 5. KSM colour changes and jumps

TEST_F(EmbFixtures, KsmColourChangesOfRealFilesAndOfTheProgram) {
    const std::string path = Encode("ksm", "ec.ksm",
                                    R"({"events": [["stitch", 10, 0], ["stitch", 10, 0], ["colorEC"],)"
                                    R"( ["stitch", 0, 10], ["stitch", 0, 10]]})");
    ASSERT_EQ(Import(path, EmbReadKsm), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PenCount, 2);
    EXPECT_EQ(PensOf(), (std::vector<int>{1, 1, 2, 2}));
    // Written: one record per colour change, no 9C; the jumps carry their
    // own control.
    Design({Rec(0, 0, 1), Rec(10, 0, 1), Rec(60, 0, 2, 1), Rec(70, 0, 2), Rec(80, 0, 1)}, 2);
    const std::string ksm = Export(kEmbExportKsm, "w.ksm");
    const std::string body = Hex(ksm.substr(512));
    EXPECT_EQ(body.find("9C"), std::string::npos) << body;
    EXPECT_NE(body.find("00 00 8C 00 32 93"), std::string::npos) << body;
    EXPECT_EQ(Decode("ksm", ExportFileName, 120, 121).substr(0, 2), "OK") << Decode("ksm", ExportFileName, 120, 121);
}

// ---------------------------------------------------------------------------
// 6. Real files other programs open

TEST_F(EmbFixtures, EmdEndsAtItsEndCode) {
    // The header counts four more moves than there are; 80 FD ends them.
    const std::string path = Encode("emd", "end.emd",
                                    R"({"m": 7, "pairs": [[10, 0], [128, 128], [20, 5], [128, 42], [3, 3],)"
                                    R"( [128, 253], [0, 0], [0, 0]]})");
    ASSERT_EQ(Import(path, EmbReadEmd), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 3);
    EXPECT_EQ(PenCount, 2);
    EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
}

TEST_F(EmbFixtures, StxWithoutAMoveCountReadsItsMoves) {
    const std::string path = Encode("stx", "zero.stx",
                                    R"({"count": 0, "events": [["stitch", 10, 0], ["stitch", 10, 0],)"
                                    R"( ["color"], ["stitch", 0, 10]], "table": [["1", "A", 255], ["2", "B", 65280]]})");
    ASSERT_EQ(Import(path, EmbReadStx), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 3);
    EXPECT_EQ(PenCount, 2);
    // Nothing the header announced is missing.
    EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
    // The colour table is not read as moves.
    EXPECT_EQ(Pens[2].FlossName[1], "B");
}

// The header counts the moves of the stitch data; the colour changes and
// jump marks between them are not counted. A file of other programs is read
// to its last move, without a notice; one whose data ends before its count
// is reached is read to its end and told; a count below the moves ends the
// reading there.
TEST_F(EmbFixtures, StxCountsItsMovesOnly) {
    // The smallest case: five moves among six units.
    const std::string smallest = Encode("stx", "five.stx",
                                        R"({"count": 5, "events": [["raw", [10, 0, 10, 0, 128, 4, 0, 10, 10, 0, 10, 0]]]})");
    ASSERT_EQ(Import(smallest, EmbReadStx), kReaderTrue) << EmbReadMessage;
    EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
    const std::vector<Row4> five = {{0, 0, 1, 1}, {10, 0, 1, 0}, {10, -10, 1, 1}, {20, -10, 1, 0}, {30, -10, 1, 0}};
    EXPECT_EQ(RunRows(), five) << ShowRows(RunRows());
    EXPECT_EQ(DecodedRows("stx", smallest), five) << ShowRows(DecodedRows("stx", smallest));

    // A satin column after colour changes and jumps: its last stitches are
    // the file's last moves, and all of them are read.
    std::string events = R"([["stitch", 10, 0], ["stitch", 10, 0], ["color"], ["jump", 30, 5], ["jump4", 20, 0],)"
                         R"( ["stitch", 0, 10], ["color"])";
    for (int k = 0; k < 16; ++k) events += k % 2 ? R"(, ["stitch", -4, 3])" : R"(, ["stitch", 4, 3])";
    events += "]";
    const std::string column = Encode("stx", "column.stx", "{\"events\": " + events + "}");
    ASSERT_EQ(Import(column, EmbReadStx), kReaderTrue) << EmbReadMessage;
    EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
    EXPECT_EQ(EmbStitchCount, 21);
    EXPECT_EQ(PenCount, 3);
    EXPECT_EQ(RunRows(), DecodedRows("stx", column)) << ShowRows(RunRows());
    const auto last = LiveRecords().back();
    EXPECT_EQ(last.X - LiveRecords().front().X, 60);
    EXPECT_EQ(last.Flag, 0);

    // 21 moves in the file; a count of 25 is short of data by four.
    const std::string shortData = Encode("stx", "short.stx", "{\"count\": 25, \"events\": " + events + "}");
    ASSERT_EQ(Import(shortData, EmbReadStx), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 21);
    EXPECT_NE(EmbReadNotice.find("25"), std::string::npos) << EmbReadNotice;
    EXPECT_NE(EmbReadNotice.find(" 21"), std::string::npos) << EmbReadNotice;
    // A count of 4 ends the data after the fourth move (the commands after
    // it are not read either).
    const std::string fewer = Encode("stx", "fewer.stx", "{\"count\": 4, \"events\": " + events + "}");
    ASSERT_EQ(Import(fewer, EmbReadStx), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 4);
    EXPECT_EQ(PenCount, 2);
    EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
}

TEST_F(EmbFixtures, PesWithItsStitchesOnlyInThePecSection) {
    const std::string path = Encode("pes", "pec.pes",
                                    R"({"version": 1, "pec_only": true, "pec": {"colours": [20, 5],)"
                                    R"( "events": [["stitch", 0, 0], ["stitch", 10, 0], ["stitch", 100, -70],)"
                                    R"( ["color"], ["jump", 300, 0], ["stitch", 0, 10]]}})");
    ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 1, 0}));
    EXPECT_EQ(PensOf(), (std::vector<int>{1, 1, 1, 2, 2}));
    const auto r = LiveRecords();
    EXPECT_EQ(r[2].X - r[1].X, 100);
    EXPECT_EQ(r[2].Y - r[1].Y, -70);   // the PEC list's y points down, as the design's
    EXPECT_EQ(Pens[1].FlossName[1], "Black");
    EXPECT_EQ(Pens[2].FlossName[1], "Red");
}

TEST_F(EmbFixtures, ShvBlocksChangeColourAfterTheirUnits) {
    // Two blocks of three and two units; the start positions say nothing.
    const std::string path = Encode("shv", "units.shv",
                                    R"({"blocks": [[3, 0, 0, 3], [2, 0, 0, 2]],)"
                                    R"( "moves": [[10, 0], [10, 0], [10, 0], [0, 10], [0, 10]]})");
    ASSERT_EQ(Import(path, EmbReadShv), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PensOf(), (std::vector<int>{1, 1, 1, 2, 2}));
    EXPECT_EQ(Pens[1].FlossName[1], "Red");
    EXPECT_EQ(Pens[2].FlossName[1], "Green");
}

// ---------------------------------------------------------------------------
// 7. Damaged or empty files

TEST_F(EmbFixtures, AnEmptyPesIsRefusedNotReadFromItsPecHeader) {
    const std::string path = Encode("pes", "empty.pes",
                                    R"({"version": 1, "blocks": [{"t": 1, "colour": 20, "points": []}],)"
                                    R"( "name": "TEXT TEXT TEXT"})");
    EXPECT_EQ(Import(path, EmbReadPes), kReaderFalse);
    EXPECT_NE(EmbReadMessage.find("holds no stitches"), std::string::npos) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 0);
}

TEST_F(EmbFixtures, SewWithoutBlockCountsReadsToItsEndCode) {
    const std::string path = Encode("sew", "zero.sew",
                                    R"({"counts": [0, 0], "colours": [2, 10], "events": [["stitch", 10, 0],)"
                                    R"( ["stitch", 10, 0], ["color"], ["stitch", 0, 10]]})");
    ASSERT_EQ(Import(path, EmbReadSew), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 3);
    EXPECT_EQ(PenCount, 2);
    EXPECT_FALSE(EmbReadNotice.empty());
}

// ---------------------------------------------------------------------------
// 8. Smaller points

TEST_F(EmbFixtures, DstRecordsAfterTheEndRecordAreNotDesign) {
    const std::string path = Encode("dst", "after.dst",
                                    R"({"events": [["stitch", 0, 0], ["stitch", 10, 0], ["raw", [0, 0, 243]],)"
                                    R"( ["stitch", 50, 50], ["stitch", 50, 50]]})");
    ASSERT_EQ(Import(path, EmbReadDst), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 2);
}

TEST_F(EmbFixtures, WrittenHeadersAsOtherProgramsReadThem) {
    Design({Rec(100, 100, 1), Rec(65, 100, 1), Rec(350, 100, 1), Rec(350, 130, 1), Rec(360, 120, 1)}, 1);
    PatTitle = "Rose";
    const std::string dst = Export(kEmbExportDst, "h.dst");
    EXPECT_EQ(dst.substr(0, 20), "LA:Rose            \r");
    EXPECT_EQ(dst.substr(47, 9), "-X:   35\r");
    EXPECT_EQ(dst.substr(65, 9), "-Y:   30\r");
    EXPECT_EQ(dst.substr(74, 10), "AX:+  260\r");
    EXPECT_EQ(dst.substr(84, 10), "AY:-   20\r");
    // JEF: the hoop, the distances from the centre, the hoop edges.
    const std::string jef = Export(kEmbExportJef, "h.jef");
    auto at = [&](size_t o) {
        return static_cast<int32_t>(static_cast<uint8_t>(jef[o]) | (static_cast<uint8_t>(jef[o + 1]) << 8) |
                                    (static_cast<uint8_t>(jef[o + 2]) << 16) |
                                    (static_cast<uint32_t>(static_cast<uint8_t>(jef[o + 3])) << 24));
    };
    EXPECT_EQ(at(32), 1);            // fits the 50 x 50 mm hoop
    EXPECT_EQ(at(36), 148);          // 295 wide: half of it from the centre
    EXPECT_EQ(at(40), 15);
    EXPECT_EQ(at(52), 550 - 148);    // to the edges of the 110 mm hoop
    EXPECT_EQ(at(68), 250 - 148);
    EXPECT_EQ(at(84), 700 - 148);    // of the 140 x 200 mm hoop
    EXPECT_EQ(at(88), 1000 - 15);
    EXPECT_EQ(at(100), 700 - 148);   // and of the custom hoop, the same one
    EXPECT_EQ(at(104), 1000 - 15);
    // PCS ends with its last record.
    const std::string pcs = Export(kEmbExportPcs, "h.pcs");
    EXPECT_EQ(pcs.size(), 70u + 9u * 6u);
}

TEST_F(EmbFixtures, DxfWithoutMeasurementIsInMillimetres) {
    const std::string lines = "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1\n21\n0\n0\nLINE\n8\nA\n10\n1\n20\n0\n11\n2\n21\n0\n";
    WriteFile(dir_.file("mm.dxf"), "0\nSECTION\n2\nENTITIES\n" + lines + "0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(Import(dir_.file("mm.dxf"), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    auto r = LiveRecords();
    // The first line's start (the origin) is a record too.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].X - r[0].X, 10);
    // $INSUNITS 1 says inches.
    WriteFile(dir_.file("in.dxf"), "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                                       lines + "0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(Import(dir_.file("in.dxf"), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    r = LiveRecords();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].X - r[0].X, 254);
}

// A design that lies wholly left of and below the origin, 10 by 5 mm, in
// the formats of absolute positions (a DXF drawing, an HPGL plot, the blocks
// of a PES file): the pattern is the design's own extent (12 by 7 cells, the
// margin included), its first record 20 units from the edges, and a DXF
// drawing saved from it keeps that size.
TEST_F(EmbFixtures, ADesignLeftOfAndBelowTheOriginIsItsOwnExtent) {
    WriteFile(dir_.file("neg.dxf"), "0\nSECTION\n2\nHEADER\n9\n$MEASUREMENT\n70\n1\n0\nENDSEC\n"
                                    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n-20\n20\n-30\n11\n-10\n"
                                    "21\n-25\n0\nENDSEC\n0\nEOF\n");
    WriteFile(dir_.file("neg.plt.json"), R"({"commands": ["IN", "SP1", ["PU", [[-800, -1200]]],)"
                                         R"( ["PD", [[-400, -1200], [-400, -1000]]], "PU"]})");
    std::string out;
    ASSERT_TRUE(RunPython("plt_encode.py", {dir_.file("neg.plt"), dir_.file("neg.plt.json")}, &out)) << out;
    const std::string pes = Encode("pes", "neg.pes",
                                   R"({"version": 1, "blocks": [{"t": 1, "colour": 20, "points": [[-300, -250],)"
                                   R"( [-300, -250]]}, {"t": 0, "colour": 20, "points": [[-200, -250], [-200, -200]]}]})");
    struct Row {
        const char* name;
        std::string path;
        int16_t (*reader)();
    } rows[] = {{"dxf", dir_.file("neg.dxf"), EmbReadDxf}, {"plt", dir_.file("neg.plt"), EmbReadPlt},
                {"pes", pes, EmbReadPes}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(Import(r.path, r.reader), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(PatWidth, 12);
        EXPECT_EQ(PatHeight, 7);
        int minX = 65536, minY = 65536;
        for (const auto& rec : LiveRecords()) {
            minX = std::min<int>(minX, rec.X);
            minY = std::min<int>(minY, rec.Y);
        }
        EXPECT_EQ(minX, 20);
        EXPECT_EQ(minY, 20);
    }
    ASSERT_EQ(Import(dir_.file("neg.dxf"), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    ASSERT_FALSE(Export(kEmbExportDxf, "saved.dxf").empty()) << EmbWriteMessage;
    ASSERT_EQ(Import(ExportFileName, EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatWidth, 12);
    EXPECT_EQ(PatHeight, 7);
}

// ---------------------------------------------------------------------------
// Files that hold fewer or more records than their header says, or none

TEST_F(EmbFixtures, CountsThatDisagreeWithTheDataAreToldAndEmptyFilesRefused) {
    struct Row {
        const char* name;
        const char* fmt;
        std::string layout;
        int16_t (*reader)();
        int stitches;   // -1: refused
    } rows[] = {
        {"DST with a wrong ST:", "dst", R"({"events": [["stitch", 1, 0], ["stitch", 1, 0]]})", EmbReadDst, 2},
        {"PCS counting more than it holds", "pcs",
         R"({"palette": [1], "count": 5, "records": [[0, 0, 0, 3], [0, 10, 10, 0], [0, 20, 10, 0]]})",
         [] { return EmbReadPcs(1); }, 2},
        {"STX counting more moves", "stx", R"({"count": 9, "events": [["stitch", 10, 0], ["stitch", 10, 0]]})",
         EmbReadStx, 2},
        {"EMD counting more moves without an end", "emd", R"({"m": 9, "pairs": [[10, 0], [5, 0]]})", EmbReadEmd, 2},
        {"JEF counting more units", "jef", R"({"events": [["stitch", 1, 0], ["stitch", 1, 0]], "colours": [1]})",
         EmbReadJef, 2},
        {"empty DST", "dst", R"({"events": []})", EmbReadDst, -1},
        {"empty EXP", "exp", R"({"events": [["color"]]})", EmbReadExp, -1},
        {"empty JEF", "jef", R"({"events": [], "colours": [1]})", EmbReadJef, -1},
        {"empty KSM", "ksm", R"({"events": []})", EmbReadKsm, -1},
        {"empty 10O", "10o", R"({"events": []})", EmbRead10o, -1},
        {"empty PCS", "pcs", R"({"palette": [1], "records": []})", [] { return EmbReadPcs(1); }, -1},
        {"empty STX", "stx", R"({"events": []})", EmbReadStx, -1},
        {"empty EMD", "emd", R"({"m": 0, "pairs": []})", EmbReadEmd, -1},
        {"empty XXX", "xxx", R"({"events": []})", EmbReadXxx, -1},
        {"empty VP3", "vp3", R"({"blocks": [{"rgb": [1, 2, 3]}]})", EmbReadVp3, -1},
        {"empty THR", "thr", R"({"records": []})", EmbReadThr, -1},
        {"empty SHV", "shv", R"({"blocks": [[1, 0, 0]], "moves": []})", EmbReadShv, -1},
        {"empty PSF", "psf", R"({"records": [], "pens": [["A", 1, 2, 3]]})", EmbReadPsf, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string layout = r.layout;
        const std::string path = Encode(r.fmt, std::string("count.") + r.fmt, layout);
        if (std::string(r.name) == "DST with a wrong ST:") {
            // The header says 9 records; the file holds 2.
            std::string bytes = ReadFile(path);
            bytes.replace(20, 11, "ST:      9\r");
            WriteFile(path, bytes);
        }
        if (std::string(r.name) == "JEF counting more units") {
            std::string bytes = ReadFile(path);
            bytes[28] = 9;
            WriteFile(path, bytes);
        }
        const int16_t status = Import(path, r.reader);
        if (r.stitches < 0) {
            EXPECT_EQ(status, kReaderFalse);
            EXPECT_NE(EmbReadMessage.find("holds no stitches"), std::string::npos) << EmbReadMessage;
        } else {
            ASSERT_EQ(status, kReaderTrue) << EmbReadMessage;
            EXPECT_EQ(EmbStitchCount, r.stitches);
            EXPECT_FALSE(EmbReadNotice.empty());
        }
    }
}

// A file of no bytes holds no design: refused as empty, not as an error
// number.
TEST_F(EmbFixtures, AFileOfNoBytesIsRefusedAsEmpty) {
    struct Row {
        const char* ext;
        int16_t (*reader)();
    } rows[] = {{"exp", EmbReadExp}, {"dst", EmbReadDst}, {"pes", EmbReadPes}, {"jef", EmbReadJef},
                {"ksm", EmbReadKsm}, {"10o", EmbRead10o}, {"xxx", EmbReadXxx}, {"stx", EmbReadStx},
                {"pcs", [] { return EmbReadPcs(1); }}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ext);
        const std::string path = dir_.file(std::string("nothing.") + r.ext);
        WriteFile(path, "");
        EXPECT_EQ(Import(path, r.reader), kReaderFalse);
        EXPECT_EQ(EmbReadMessage, "nothing." + std::string(r.ext) + " holds no stitches.");
    }
}

// Jumps and trims move the needle without sewing: a file of nothing else
// holds no stitches, in every format that has trims.
TEST_F(EmbFixtures, JumpsAndTrimsAloneAreRefusedAsEmpty) {
    struct Row {
        const char* ext;
        const char* layout;
        int16_t (*reader)();
    } rows[] = {{"jef", R"({"events": [["jump", 20, 0], ["trim"], ["jump", 5, 5]], "colours": [2]})", EmbReadJef},
                {"xxx", R"({"events": [["long", 300, 0], ["trim", 10, 0], ["trim"]], "colours": [255]})", EmbReadXxx},
                {"ksm", R"({"events": [["jump", 20, 0], ["trim"], ["jump", 5, 5]]})", EmbReadKsm}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ext);
        const std::string path = Encode(r.ext, std::string("moves.") + r.ext, r.layout);
        EXPECT_EQ(Import(path, r.reader), kReaderFalse);
        EXPECT_EQ(EmbReadMessage, "moves." + std::string(r.ext) + " holds no stitches.");
    }
}

// Writers differ on whether ST: takes in the end record: the count of the
// records and that count plus the end record both agree with the file; one
// more is a disagreement.
TEST_F(EmbFixtures, DstCountsWithOrWithoutTheEndRecordAgree) {
    const std::string path = Encode("dst", "ends.dst", R"({"events": [["stitch", 1, 0], ["stitch", 1, 0]]})");
    const std::string original = ReadFile(path);
    const int records = static_cast<int>((original.size() - 512 - 4) / 3);
    for (int extra : {0, 1, 2}) {
        SCOPED_TRACE(extra);
        std::string bytes = original;
        char field[12];
        std::snprintf(field, sizeof field, "ST:%7d\r", records + extra);
        bytes.replace(20, 11, field);
        WriteFile(path, bytes);
        ASSERT_EQ(Import(path, EmbReadDst), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(EmbReadNotice.empty(), extra < 2) << EmbReadNotice;
    }
}

TEST_F(EmbFixtures, TheOpenCommandGetsTheNoticeOfAnAcceptedFile) {
    const std::string path = Encode("stx", "told.stx", R"({"count": 5, "events": [["stitch", 10, 0], ["stitch", 10, 0]]})");
    PatternReset(false);
    ImportFileName = path;
    const ReaderOutcome out = ReaderChoose(path, false);
    EXPECT_EQ(out.Result, -1) << out.Reason;
    EXPECT_EQ(out.Kind, kReaderKindMachine);
    EXPECT_NE(out.Notice.find("told.stx"), std::string::npos) << out.Notice;
    // A refused file has its reason and no notice.
    const std::string empty = Encode("stx", "none.stx", R"({"events": []})");
    PatternReset(false);
    ImportFileName = empty;
    const ReaderOutcome refused = ReaderChoose(empty, false);
    EXPECT_NE(refused.Result, -1);
    EXPECT_NE(refused.Reason.find("holds no stitches"), std::string::npos) << refused.Reason;
    EXPECT_TRUE(refused.Notice.empty());
}
