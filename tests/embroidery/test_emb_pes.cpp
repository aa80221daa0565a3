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
    // The first point is where the needle starts, the second a jump; two
    // blocks of colour 20 share pen 1; 74 reads as 53 and opens pen 2; a jump
    // block that starts on the last jump record moves that record; 99 - 66 =
    // 33 opens pen 3.
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[0].Flag, 1);
    EXPECT_EQ(r[4].Pen, 1);
    EXPECT_EQ(r[5].Flag, 0);
    EXPECT_EQ(r[5].Pen, 2);
    EXPECT_EQ(r[7].Flag, 1);
    EXPECT_EQ(r[7].X - r[0].X, 80);
    EXPECT_EQ(r[8].Flag, 0);
    EXPECT_EQ(r[9].Pen, 3);
    EXPECT_EQ(EmbJumpCount, 2);
    EXPECT_EQ(PenCount, 3);
    EXPECT_EQ(Pens[1].FlossNo[1], "900");
    EXPECT_EQ(Pens[1].FlossName[1], "Black");
    EXPECT_EQ(Pens[1].MakerCode[1], "BRP");
    EXPECT_EQ(Pens[1].MakerName[1], "Brother");
    EXPECT_EQ(Pens[2].FlossNo[1], "17");
    EXPECT_EQ(Pens[3].FlossNo[1], "126");
    // y keeps the file's direction.
    EXPECT_EQ(r[0].Y - r[7].Y, 30);
}

TEST_F(EmbPes, ColourIndexOutsideTheChartGivesACustomPen) {
    const std::string path = Encode("pes", "cus.pes",
                                    R"({"version": 1, "blocks": [{"t": 1, "colour": 0, "points": [[0, 0], [5, 5], [9, 9]]}]})");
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
