// The pens other programs' files give: a krz colour matched to the DMC
// table takes the thread's number and name; a KWLIB chart without its
// colour table is refused with a message that says so; a quilting file read
// back gets the single pen of a quilting line. Fixtures from the python
// encoders of tests/tools.
#include "core/c_Config.h"
#include "core/c_Floss.h"
#include "formats/ForeignTestSupport.h"
#include "formats/b_KrzReader.h"
#include "formats/b_KwlReader.h"
#include "core/b_TablesLoad.h"
#include "quilting/b_Quilting.h"

namespace tmtest {
namespace {

using namespace tme;

class ForeignPens : public ForeignTest {
protected:
    void SetUp() override {
        ForeignTest::SetUp();
        savedDmc_ = FlossDmc;
        savedDmcCount_ = FlossDmcCount;
        savedTexts_ = DmcTexts;
    }
    void TearDown() override {
        FlossDmc = savedDmc_;
        FlossDmcCount = savedDmcCount_;
        DmcTexts = savedTexts_;
        ForeignTest::TearDown();
    }
    std::vector<DmcRecord> savedDmc_;
    int16_t savedDmcCount_ = 0;
    std::vector<std::string> savedTexts_;
};

TEST_F(ForeignPens, KrzColoursTakeTheNearestDmcThreadWithItsName) {
    FlossDmc.assign(1, DmcRecord{});
    const std::vector<std::tuple<int32_t, std::string, std::string>> table = {
        {255, "321", "Red"}, {0x00F000, "699", "Green"}, {0xFF0000, "820", "Royal Blue Very Dark"}};
    DmcTexts = {""};
    for (const auto& [colour, number, name] : table) {
        DmcRecord r;
        r.Values[1] = colour;
        r.Number = number;
        FlossDmc.push_back(r);
        DmcTexts.push_back(name);
    }
    FlossDmcCount = 3;
    // Three colours, each nearest one table entry (blue, near-green, red).
    const std::string json = R"({"version": 1, "width": 1, "height": 1, "cell": 18, "a": 0, "b": 0,
      "colours": [16646144, 61444, 250], "stream": [["run", 1, 2, [0, 0, 0, 0], [0, 0, 0, 0]], ["skip", 3]]})";
    ASSERT_EQ(ReadInto(Make("krz_encode.py", "named.krz", json), KreuzRead), kReaderTrue) << EmbReadMessage;
    ASSERT_GE(PenCount, 3);
    struct Want {
        const char* number;
        const char* name;
        int32_t colour;
    };
    const Want want[] = {{"820", "Royal Blue Very Dark", 0xFF0000}, {"699", "Green", 0x00F000}, {"321", "Red", 255}};
    for (int16_t p = 1; p <= 3; ++p) {
        const PalEnt& pen = Pens[static_cast<size_t>(p)];
        const Want& w = want[p - 1];
        EXPECT_EQ(pen.MakerCode[1], "DMC") << p;
        EXPECT_EQ(pen.MakerName[1], "DMC") << p;
        EXPECT_EQ(pen.FlossNo[1], w.number) << p;
        EXPECT_EQ(pen.FlossName[1], w.name) << p;
        EXPECT_EQ(pen.Colors[1].ToLong(), w.colour) << p;
        EXPECT_EQ(pen.MakerByte[1], 0) << p;
        EXPECT_EQ(pen.MakerFlagA, 1) << p;
        EXPECT_EQ(pen.MakerFlagB, 1) << p;
    }
}

TEST_F(ForeignPens, AKwlibChartWithoutItsColourTableIsRefusedSayingSo) {
    const std::string picture = R"({"name": "IMG", "pixels": [[16711680, 16711680], [16711680, 255]]})";
    const std::string inf = R"({"name": "INF", "fabric": 14, "author": "Ann", "title": "Tulips"})";
    struct Case {
        const char* name;
        std::string blocks;
        const char* says;
    };
    const Case cases[] = {
        {"notable.sth", inf + ", " + picture, "no colour table"},
        {"nopicture.sth", inf + R"(, {"name": "CTBL", "entries": [[255, "321"]]})", "no picture"},
    };
    for (const Case& c : cases) {
        const std::string path =
            Make("kwl_encode.py", c.name, R"({"mark": 16777216, "end": true, "blocks": [)" + c.blocks + "]}");
        KeptPatternSet();
        ImportFileName = path;
        EXPECT_EQ(IKSoftRead(), kReaderFalse) << c.name;
        EXPECT_NE(EmbReadMessage.find(c.says), std::string::npos) << EmbReadMessage;
        EXPECT_NE(EmbReadMessage.find(c.name), std::string::npos) << EmbReadMessage;
        ExpectKeptPattern(c.name);
    }
}

// Every quilting reader ends with a new quilting pattern of one pen: DMC 310
// black, one strand, symbol 33 in the symbol font, the DMC maker record's
// bytes, used by machine stitches.
TEST_F(ForeignPens, AQuiltingFileReadsWithTheQuiltingLinesPen) {
    CfgSymbFont = "TestSymbols";
    PatternReset(false);
    PatWidth = 60;
    PatHeight = 40;
    PatIsQuilting = -1;
    EmbRuns.assign(1, PathPoint{});
    for (int i = 0; i < 40; ++i) EmbRuns.push_back(PathPoint{1000 + i * 100, 1000 + (i % 5) * 300, 0});
    EmbRunCount = 40;
    ExportFileName = dir_.file("line.hqf");
    ASSERT_FALSE(QltSaveFile(4, false, 0).empty()) << QltWriteMessage;
    PatternReset(false);
    Pens[1].FlossNo[1] = "left over";
    Pens[2].FlossNo[1] = "left over";
    ImportFileName = ExportFileName;
    ASSERT_EQ(QltReadHqf(), kReaderTrue) << EmbReadMessage;
    ASSERT_EQ(PenCount, 1);
    const PalEnt& pen = Pens[1];
    EXPECT_EQ(pen.MakerCode[1], "DMC");
    EXPECT_EQ(pen.MakerName[1], "DMC");
    EXPECT_EQ(pen.MakerAlt[1], "DMC");
    EXPECT_EQ(pen.FlossNo[1], "310");
    EXPECT_EQ(pen.FlossName[1], "Black");
    EXPECT_EQ(pen.Colors[1].ToLong(), 0);
    EXPECT_EQ(pen.Symbol, 33);
    EXPECT_EQ(pen.SymbolFont, "TestSymbols");
    EXPECT_EQ(pen.MakerByte[1], 0);
    EXPECT_EQ(pen.MakerFlagA, 1);
    EXPECT_EQ(pen.MakerFlagB, 1);
    EXPECT_EQ(pen.Strands[1], 1);
    EXPECT_EQ(pen.Kind[1], 0);   // a thread, not a bead
    EXPECT_EQ(pen.UsedBy, 16);
    EXPECT_TRUE(Pens[2].FlossNo[1].empty());
}

} // namespace
} // namespace tmtest
