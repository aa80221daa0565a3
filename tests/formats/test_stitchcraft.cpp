// StitchCraft pattern files (.scc): fixtures from tests/tools/scc_codec.py,
// and the writer's files read back by the same independent decoder.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "formats/ForeignTestSupport.h"
#include "core/c_Paths.h"
#include "formats/b_StitchCraft.h"

namespace tmtest {
namespace {

using namespace tme;

// Checks StitchCraftRead and StitchCraftWrite against a separate Python codec, so that an error
// shared by reader and writer cannot cancel itself out. Encode turns a JSON description into a
// file for the reader; Decode turns a written file back into JSON. Both sides work on global
// pattern state: the writer tests fill it through WriterPattern, while the refusal tests set up a
// known pattern and compare it after the failed read. One test takes a pattern the whole way, from
// writer to decoder and then to reader.
class StitchCraftTest : public ForeignTest {
protected:
    // EXPECT is used because a fatal ASSERT only compiles in a function returning void. After a
    // codec failure the path is still returned and the test goes on, so the first message in the
    // log is the one to look at.
    std::string Encode(const std::string& name, const std::string& json) {
        const std::string js = dir_.file(name + ".json"), out = dir_.file(name);
        WriteFile(js, json);
        std::string log;
        EXPECT_TRUE(RunPython("scc_codec.py", {"encode", js, out}, &log)) << log;
        return out;
    }
    // If the decoder fails or its JSON does not parse, the result is an empty object whose values
    // read as 0 or empty text. Further mismatches in the caller then follow from that one failure.
    QJsonObject Decode(const std::string& file) {
        const std::string js = file + ".decoded.json";
        std::string log;
        EXPECT_TRUE(RunPython("scc_codec.py", {"decode", file, js}, &log)) << log;
        const std::string text = ReadFile(js);
        return QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size()))).object();
    }
};

// Cell and back stitch values carry the pen in their low byte: 261 is 0x0105, pen 5, and 257 is
// 0x0101, pen 1. The five pens differ in range and brand to reach different maker rules, and the
// last has an unlisted brand. The symbols include one too low and one too high for the program's
// range.
const char* kScc = R"({"signature": "CraftedSoftware", "version": "Version 3.30.10", "filetype": "SCC File",
  "width": 3, "height": 2, "fabric": 15790320, "count": [55.11, 39.37], "fabric_type": 112, "fabric_maker": 17,
  "fabric_name": "Cream  ",
  "pens": [{"range": 10, "brand": 1, "number": "30", "colour": 255, "symbol": 20005},
           {"range": 99, "brand": 23, "number": "02", "colour": 65280, "symbol": 19970},
           {"range": 1, "brand": 1, "number": "blanc", "colour": 16777215, "symbol": 30000},
           {"range": 1, "brand": 2, "number": "White", "colour": 1, "symbol": 20004},
           {"range": 7, "brand": 99, "number": "x", "colour": 2, "symbol": 20005}],
  "cells": {"1,1": 261, "3,2": 1, "2,2": 2},
  "backs": [[257, 0, 0, 2, 4], [3, 6, 4, 4, 2]],
  "lines": [[912, 0, 0, 6, 0], [100, 1, 1, 5, 3]],
  "records": 2, "texts": ["hello", "world!"]})";

TEST_F(StitchCraftTest, ReadsHeaderPensCellsAndLines) {
    ASSERT_EQ(ReadInto(Encode("a.scc", kScc), StitchCraftRead), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 1);
    EXPECT_EQ(PatFormatVersionText, "Version 3.30.10");
    EXPECT_EQ(PatWidth, 3);
    EXPECT_EQ(PatHeight, 2);
    // The file counts stitches per 10 centimetres and the pattern per inch: 55.11 x 0.254 is
    // 13.998, rounded to 14, and 39.37 x 0.254 gives 10.
    EXPECT_EQ(PatFabricX, 14);
    EXPECT_EQ(PatFabricY, 10);
    EXPECT_EQ(PatFabricKind, "Zweigart Hardanger");
    // The fixture's name ends in two blanks, which the reader trims.
    EXPECT_EQ(PatFabricColorName, "Cream");
    EXPECT_EQ(Pens[0].Colors[1], Color::FromLong(15790320));
    ASSERT_EQ(PenCount, 5);
    const PalEnt& rayon = Pens[1];
    EXPECT_EQ(rayon.MakerCode[1], "DMR");
    EXPECT_EQ(rayon.MakerName[1], "DMC");
    EXPECT_EQ(rayon.MakerByte[1], 63);
    EXPECT_EQ(rayon.MakerAlt[1], "DMC Rayon");
    // The two flags keep the file's range and brand, here 10 and 1.
    EXPECT_EQ(rayon.MakerFlagA, 10);
    EXPECT_EQ(rayon.MakerFlagB, 1);
    // The symbol is the file's value less 19968, kept within 33 to 255: 20005 gives 37, 19970
    // gives 2 and is raised to 33, and 30000 gives 10032 and is lowered to 255.
    EXPECT_EQ(rayon.Symbol, 37);
    EXPECT_EQ(rayon.Colors[1], Color::FromLong(255));
    EXPECT_EQ(rayon.Wish, 47);
    EXPECT_EQ(rayon.SymbolFont, "TestSymbols");
    const PalEnt& beads = Pens[2];
    EXPECT_EQ(beads.MakerCode[1], "CUS");
    EXPECT_EQ(beads.MakerName[1], "Mill Hill");
    EXPECT_EQ(beads.MakerByte[1], 253);
    EXPECT_EQ(beads.MakerAlt[1], "Unknown Floss");
    EXPECT_EQ(beads.Symbol, 33);
    EXPECT_EQ(Pens[3].FlossNo[1], "Blanc");
    EXPECT_EQ(Pens[3].FlossName[1], "White");
    EXPECT_EQ(Pens[3].MakerAlt[1], "DMC");
    EXPECT_EQ(Pens[3].Symbol, 255);
    EXPECT_EQ(Pens[4].FlossNo[1], "1");   // an Anchor "White" is number 1
    EXPECT_EQ(Pens[4].MakerCode[1], "ANC");
    EXPECT_EQ(Pens[4].MakerAlt[1], "Anchor Stranded Cotton");
    EXPECT_EQ(Pens[5].MakerCode[1], "CUS");   // an unlisted brand sets nothing
    EXPECT_EQ(Pens[5].MakerName[1], "");
    EXPECT_EQ(Pens[5].MakerAlt[1], "Unknown Floss");
    // 0x0105: the low byte is the pen.
    EXPECT_EQ(CellAt(1, 1), (CellRecord{5, 5, 5, 5, 0}));
    EXPECT_EQ(CellAt(3, 2), (CellRecord{1, 1, 1, 1, 0}));
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(2, 1)));
    ASSERT_EQ(BackStitchCount, 2);
    // The file stores pen, x1, y1, x2, y2, while the record holds x1, x2, y1, y2, pen, kind, so
    // the middle values change places.
    EXPECT_EQ(BackStitches[1], (BSRecord{0, 2, 0, 4, 1, 0}));
    EXPECT_EQ(BackStitches[2], (BSRecord{6, 4, 4, 2, 3, 0}));
    // Pen 1 has a cell (bit 1) and a back stitch (bit 2), giving 3; pen 5 has only a cell.
    EXPECT_EQ(Pens[1].UsedBy, 3);
    EXPECT_EQ(Pens[5].UsedBy, 1);
    ASSERT_EQ(LineRecordCount, 2);
    // Line value 912 becomes kind 2 and the other value here becomes kind 3. The first end moves
    // by 2 in both directions, so (0, 0) is read as (2, 2), while the second end stays.
    EXPECT_EQ(LineRecords[1], (BSRecord{2, 6, 2, 0, 0, 2}));
    EXPECT_EQ(LineRecords[2], (BSRecord{3, 5, 3, 3, 0, 3}));
}

TEST_F(StitchCraftTest, FabricKinds) {
    // The type comes first and the maker second, but the text names the maker first. The pair 0, 0
    // gives the same text as 121, 251, and codes not listed give the unknown wording instead of an
    // error.
    EXPECT_EQ(StitchCraftFabricKind(121, 251), "Generic Aida");
    EXPECT_EQ(StitchCraftFabricKind(0, 0), "Generic Aida");
    EXPECT_EQ(StitchCraftFabricKind(166, 31), "Vaupel & Heilenback Dublin Linen");
    EXPECT_EQ(StitchCraftFabricKind(7, 7), "Unknown Brand Unknown Type");
}

TEST_F(StitchCraftTest, WrongSignaturesAndDamageAreRefused) {
    // The opening brace is missing on purpose: a case puts its own header field in front and adds
    // both braces.
    const std::string base = R"("width": 2, "height": 2, "pens": [{"number": "1"}], "cells": {"1,1": 1})";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"version", R"({"version": "Version 3.31", )" + base + "}"},
        {"signature", R"({"signature": "StitchKraft", )" + base + "}"},
        {"type", R"({"filetype": "SCX File", )" + base + "}"},
        {"cellpen", R"({"width": 2, "height": 2, "pens": [{"number": "1"}], "cells": {"2,2": 2}})"},
        {"backpen", R"({"width": 2, "height": 2, "pens": [], "cells": {}, "backs": [[1, 0, 0, 2, 2]]})"},
        {"backoff", R"({"width": 2, "height": 2, "pens": [{"number": "1"}], "backs": [[1, 0, 0, 5, 2]]})"},
        {"wide", R"({"width": 4001, "height": 1, "pens": []})"},
        {"nothing", R"({"width": 0, "height": 2, "pens": []})"},
    };
    // The first three cases each spoil one header text. The others give a cell pen 2 of 1, a back
    // stitch pen where there are no pens, an x of 5 where a width of 2 ends at 4 half cells, and
    // widths of 4001 and 0.
    for (const auto& [name, json] : cases) {
        const std::string path = Encode(name + ".scc", json);
        KeptPatternSet();
        ImportFileName = path;
        EXPECT_EQ(StitchCraftRead(), kReaderFalse) << name;
        EXPECT_FALSE(EmbReadMessage.empty()) << name;
        ExpectKeptPattern(name);
    }
    // A section offset beyond the file, a text length beyond the bytes.
    std::string bytes = ReadFile(Encode("s.scc", kScc));
    std::string far = bytes;
    // Only one byte inside the stored section offsets is changed, so the header texts still match
    // and the refusal has to come from the offset check.
    far[172 + 8 + 2] = 0x7F;
    WriteFile(dir_.file("far.scc"), far);
    KeptPatternSet();
    ImportFileName = dir_.file("far.scc");
    EXPECT_EQ(StitchCraftRead(), kReaderFalse);
    ExpectKeptPattern("section");
    // The texts come last in the file, so dropping three bytes leaves the last stored length
    // larger than what remains.
    std::string cut = bytes.substr(0, bytes.size() - 3);
    WriteFile(dir_.file("cut.scc"), cut);
    KeptPatternSet();
    ImportFileName = dir_.file("cut.scc");
    EXPECT_EQ(StitchCraftRead(), kReaderFalse);
    ExpectKeptPattern("text");
}

TEST_F(StitchCraftTest, CutAndCorruptedCopiesAreRefusedWithoutChange) {
    ExpectDamageRefused(*this, ReadFile(Encode("g.scc", kScc)), StitchCraftRead, ".scc");
}

// A pattern of full, three-quarter, half and quarter stitches, a knot, back
// stitches and lines of both kinds.
void WriterPattern() {
    PatternReset(false);
    PatWidth = 3;
    PatHeight = 2;
    PatFabricX = 14;
    PatFabricY = 18;
    // The grid is sized before the first stitch is added, because the cell calls below write into
    // it.
    CellGrid.Redim(3, 2);
    PenCount = 2;
    Pens[0].Colors[1] = Color::FromLong(0xF0F0F0);
    Pens[0].MakerFlagA = 7;
    Pens[0].MakerFlagB = 8;
    Pens[1].MakerCode[1] = "DMC";
    Pens[1].FlossNo[1] = "310";
    Pens[1].Colors[1] = Color::FromLong(0x000001);
    Pens[1].UsedBy = 1;
    Pens[2].MakerCode[1] = "XYZ";
    // Nine characters, one more than the eight that the written file keeps.
    Pens[2].FlossNo[1] = "123456789";
    Pens[2].Colors[1] = Color::FromLong(0x0000FF);
    Pens[2].UsedBy = 2;
    CellRecordFindAdd(1, 1, CellGrid, CellRecords, CellRecord{1, 1, 1, 1, 0});
    CellRecordFindAdd(2, 1, CellGrid, CellRecords, CellRecord{2, 2, 2, 0, 0});   // three quarters
    CellRecordFindAdd(3, 1, CellGrid, CellRecords, CellRecord{0, 2, 2, 2, 0});   // three quarters
    CellRecordFindAdd(1, 2, CellGrid, CellRecords, CellRecord{1, 0, 0, 1, 0});   // half
    CellRecordFindAdd(2, 2, CellGrid, CellRecords, CellRecord{0, 0, 0, 2, 0});   // quarter
    // The ends are given in whole cells and stored in half cells, so (0, 0) to (1, 2) is held, and
    // later written, as (0, 0) to (2, 4).
    BSRecordAddInt(0, 0, 1, 2, BackStitches, BackStitchCount, 2, 0);
    BSRecordAddInt(0, 0, 3, 0, LineRecords, LineRecordCount, 0, 1);
    BSRecordAddInt(1, 1, 2, 2, LineRecords, LineRecordCount, 0, 2);
    PointRecordAdd(1, 1, PointRecords, PointRecordCount, 1);
}

TEST_F(StitchCraftTest, WrittenFileReadsBackByTheDecoderAndTheReader) {
    WriterPattern();
    // Reading the file back replaces the global list, so the original stitches are copied first
    // for the comparison at the end.
    const std::vector<BSRecord> backs = BackStitches;
    ExportFileName = dir_.file("w.scc");
    ASSERT_TRUE(StitchCraftWrite()) << StitchCraftWriteMessage;
    // A successful write also sets the message, to report what was left out: the half stitch at
    // (1, 2) and the quarter stitch at (2, 2) are the two cells, and the knot is counted
    // separately.
    EXPECT_NE(StitchCraftWriteMessage.find("2 cells"), std::string::npos) << StitchCraftWriteMessage;
    EXPECT_NE(StitchCraftWriteMessage.find("1 French knot"), std::string::npos) << StitchCraftWriteMessage;

    const QJsonObject d = Decode(ExportFileName);
    EXPECT_EQ(d["signature"].toString(), "StitchCraft");
    EXPECT_EQ(d["version"].toString(), "Version  3.00");
    EXPECT_EQ(d["filetype"].toString(), "SCC File");
    EXPECT_EQ(d["width"].toInt(), 3);
    EXPECT_EQ(d["height"].toInt(), 2);
    EXPECT_EQ(d["used"].toInt(), 2);
    EXPECT_EQ(d["fabric"].toInt(), 0xF0F0F0);
    EXPECT_NEAR(d["count"].toArray()[0].toDouble(), 55.11, 0.01);
    // The flags 7 and 8 set on pen 0 do not reach the file; the fabric is written with codes 121
    // and 251, which read back as "Generic Aida".
    EXPECT_EQ(d["fabric_type"].toInt(), 121);
    EXPECT_EQ(d["fabric_maker"].toInt(), 251);
    EXPECT_EQ(d["length"].toInt(), d["file_length"].toInt());
    const QJsonArray sections = d["sections"].toArray();
    EXPECT_EQ(sections[0].toInt(), 322);
    // The last section entry equals the file length, so it marks the end of the data.
    EXPECT_EQ(sections[9].toInt(), d["file_length"].toInt());
    const QJsonObject cells = d["cells"].toObject();
    EXPECT_EQ(cells.size(), 3);
    EXPECT_EQ(cells["1,1"].toInt(), 1);
    EXPECT_EQ(cells["2,1"].toInt(), 2);
    EXPECT_EQ(cells["3,1"].toInt(), 2);
    const QJsonArray pens = d["pens"].toArray();
    ASSERT_EQ(pens.size(), 2);
    EXPECT_EQ(pens[0].toObject()["range"].toInt(), 1);   // DMC's second and third key bytes
    EXPECT_EQ(pens[0].toObject()["brand"].toInt(), 1);
    // The maker code "XYZ" is not a known one, and the pen is written with range 254.
    EXPECT_EQ(pens[1].toObject()["range"].toInt(), 254);
    EXPECT_EQ(pens[1].toObject()["number"].toString(), "12345678");
    EXPECT_EQ(pens[1].toObject()["symbol"].toInt(), 20002);
    EXPECT_EQ(pens[1].toObject()["colour"].toInt(), 255);
    EXPECT_EQ(d["backs"].toArray()[0].toArray(), (QJsonArray{2, 0, 0, 2, 4}));
    // Kind 1 is written as 912 and kind 2 as 914, with the ends doubled into half cells and
    // otherwise unmoved. Since 912 is read as kind 2, a line's kind does not survive the round
    // trip.
    EXPECT_EQ(d["lines"].toArray()[0].toArray(), (QJsonArray{912, 0, 0, 6, 0}));
    EXPECT_EQ(d["lines"].toArray()[1].toArray(), (QJsonArray{914, 2, 2, 4, 4}));

    // The reader takes the file back: three-quarter stitches as full crosses,
    // the fabric count, the back stitch unchanged, the kind 2 line as kind 3
    // with its first end moved.
    ASSERT_EQ(ReadInto(ExportFileName, StitchCraftRead), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFabricX, 14);
    EXPECT_EQ(PatFabricY, 18);
    EXPECT_EQ(PatFabricKind, "Generic Aida");
    EXPECT_EQ(CellAt(2, 1), (CellRecord{2, 2, 2, 2, 0}));
    EXPECT_TRUE(CellRecordIsEmpty(CellAt(1, 2)));
    EXPECT_EQ(BackStitches[1], backs[1]);
    // The first end, written as (2, 2), is moved to (4, 4) on reading and so falls on the second
    // end.
    EXPECT_EQ(LineRecords[2], (BSRecord{4, 4, 4, 4, 0, 3}));
    EXPECT_EQ(Pens[1].MakerCode[1], "DMC");
    EXPECT_EQ(Pens[2].Symbol, 34);
}

TEST_F(StitchCraftTest, PatternsTheFormatCannotHoldAreRefused) {
    WriterPattern();
    // Only the count is raised, without filling more pens, so the writer has to refuse on the
    // count alone and leave no file behind.
    PenCount = 256;
    ExportFileName = dir_.file("many.scc");
    EXPECT_FALSE(StitchCraftWrite());
    EXPECT_FALSE(StitchCraftWriteMessage.empty());
    EXPECT_FALSE(FileExists(ExportFileName));
    // A failed write keeps the file that was there.
    WriterPattern();
    WriteFile(dir_.file("old.scc"), "old");
    ExportFileName = dir_.file("missing-folder/x.scc");
    EXPECT_FALSE(StitchCraftWrite());
    EXPECT_EQ(ReadFile(dir_.file("old.scc")), "old");
}

} // namespace
} // namespace tmtest
