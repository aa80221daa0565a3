// Knitting design files (.cut with .pal, .nit, D4C .pat, .bpt): fixtures and
// decoders from tests/tools/knit_codec.py.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/c_Paths.h"
#include "formats/ForeignTestSupport.h"
#include "formats/b_Knitting.h"

namespace tmtest {
namespace {

using namespace tme;

// Exercises the knitting readers and writers against small files that knit_codec.py builds from
// JSON, and against files the writers make and the same script decodes. A reading test encodes a
// fixture, passes its path to a reader and compares the global pattern state: grid, pens, sizes,
// notes. A writing test fills that state through KnitDesign and Put, saves through ExportFileName,
// decodes the result and mostly reads it back. Refusals go through ExpectRefused, which sets a
// known pattern before the reader runs and expects it unchanged afterwards. As the pattern lives
// in globals, a later step sees whatever an earlier one left there.
class KnittingTest : public ForeignTest {
protected:
    // Writes the JSON beside the target as name + ".json" and has the script turn it into the
    // binary. A failing script records a test failure with its log, yet the path is still
    // returned, so the reader's own check fails next. Palettes and tables named in the JSON come
    // from this same call.
    std::string Encode(const std::string& name, const std::string& json) {
        const std::string js = dir_.file(name + ".json"), out = dir_.file(name);
        WriteFile(js, json);
        std::string log;
        EXPECT_TRUE(RunPython("knit_codec.py", {"encode", js, out}, &log)) << log;
        return out;
    }
    // The reverse of Encode, for files the writers made. JSON that does not parse gives an empty
    // object, in which a missing number reads as 0 and a missing text as empty; an expectation of
    // 0 therefore proves little unless the script run succeeded too.
    QJsonObject Decode(const std::string& file) {
        const std::string js = file + ".decoded.json";
        std::string log;
        EXPECT_TRUE(RunPython("knit_codec.py", {"decode", file, js}, &log)) << log;
        const std::string text = ReadFile(js);
        return QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size()))).object();
    }
    // KeptPatternSet has to come before the reader, because ExpectKeptPattern compares with what
    // it set. The reader must return kReaderFalse, leave a message and leave PatIsKnitting at 0,
    // so a file recognised halfway may not leave the knitting mark behind.
    void ExpectRefused(const std::string& path, int16_t (*reader)(), const std::string& what) {
        KeptPatternSet();
        ImportFileName = path;
        EXPECT_EQ(reader(), kReaderFalse) << what;
        EXPECT_FALSE(EmbReadMessage.empty()) << what;
        ExpectKeptPattern(what);
        EXPECT_EQ(PatIsKnitting, 0) << what;
    }
    // Gives the number stored in the grid, not the cell's record. In these designs of full crosses
    // it equals the pen number: Cell(4, 1) is 2 where CellAt(4, 1) holds pen 2 in its four
    // quarters. Coordinates start at 1, and 0 is an empty cell.
    static int16_t Cell(int x, int y) { return CellGrid(x, y); }
};

TEST_F(KnittingTest, CutImageWithTableAndPalette) {
    // 2, 2, 2, 5: pens 2 and 5 become 1 and 2; floss numbers keep the indexes.
    const std::string path = Encode("a.cut", R"({"kind": "cut", "width": 4, "height": 2, "block": 3,
      "rows": [[131, 2, 1, 5, 0], [2, 0, 2, 0]]})");
    // In the first row 131 is 128 + 3, three cells of the next byte 2; then 1 announces one
    // literal cell, 5, and 0 ends the row. The second row has two literals, 0 and 2, and stops
    // after two of its four cells, so the rest stays empty.
    ASSERT_EQ(ReadInto(path, KnitReadCut), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatIsKnitting, -1);
    EXPECT_EQ(PatFormatVariant, 1);
    EXPECT_EQ(PatFabricX, 5);
    ASSERT_EQ(PenCount, 2);
    EXPECT_EQ(Cell(1, 1), 1);
    EXPECT_EQ(Cell(3, 1), 1);
    EXPECT_EQ(Cell(4, 1), 2);
    EXPECT_EQ(Cell(2, 2), 1);
    EXPECT_EQ(Cell(3, 2), 0);
    EXPECT_EQ(CellAt(4, 1), (CellRecord{2, 2, 2, 2, 0}));
    EXPECT_EQ(Pens[1].MakerCode[1], "WCR");
    EXPECT_EQ(Pens[1].FlossNo[1], "2");
    EXPECT_EQ(Pens[2].FlossNo[1], "5");
    EXPECT_EQ(Pens[2].MakerAlt[1], "WinCrea Colours");
    // No palette lies beside this image and no colour table has been made yet, so the pen comes
    // out black.
    EXPECT_EQ(Pens[2].Colors[1], Color::FromLong(0));
    // Symbols are letters counted from 65 for pen 1, so pen 2 gets 66, by its new number and not
    // by the file's index 5.
    EXPECT_EQ(Pens[2].Symbol, 66);
    EXPECT_EQ(Pens[2].SymbolFont, "Arial");
    EXPECT_EQ(Pens[2].Strands[1], 2);
    EXPECT_EQ(Pens[2].Wish, 47);

    // The colour table gives the colours; a palette beside the image (always
    // 2048 bytes) wins (a component above 255 counts as 255).
    const std::string table = AddBackslash(FolderTables) + "WcrFls1.tbl";
    const std::string withPal = Encode("b.cut", R"({"kind": "cut", "width": 4, "height": 1,
      "rows": [[131, 2, 1, 5, 0]], "table": [1, 2, 3, 4, 5, 6], "table_path": ")" + table + R"(",
      "pal": [[9, 9, 9], [1, 1, 1], [300, 0, 1]]})");
    ASSERT_EQ(ReadInto(withPal, KnitReadCut), kReaderTrue) << EmbReadMessage;
    // Colours carry red in the lowest byte, then green, then blue. Palette entry 0 goes to pen 0,
    // the fabric.
    EXPECT_EQ(Pens[0].Colors[1], Color::FromLong(9 + 9 * 256 + 9 * 65536));
    EXPECT_EQ(Pens[1].Colors[1], Color::FromLong(255 + 65536));   // index 2 from the palette
    EXPECT_EQ(Pens[2].Colors[1], Color::FromLong(0));             // the palette's padding: black
    // A palette with another magic is ignored.
    const std::string badPal = Encode("c.cut", R"({"kind": "cut", "width": 4, "height": 1,
      "rows": [[131, 2, 1, 5, 0]], "pal_raw": [66, 72, 0, 0]})");
    ASSERT_EQ(ReadInto(badPal, KnitReadCut), kReaderTrue) << EmbReadMessage;
    // The colour is the third entry of the table that the b.cut fixture left in FolderTables:
    // index 2, counted from 0, holds 3. This step therefore depends on b.cut having been encoded
    // first.
    EXPECT_EQ(Pens[1].Colors[1], Color::FromLong(3));

    // The row unpacks to three cells of 2 and one of 5, four cells for a width of 3.
    ExpectRefused(Encode("narrow.cut", R"({"kind": "cut", "width": 3, "height": 1, "rows": [[131, 2, 1, 5, 0]]})"),
                  KnitReadCut, "row longer than the image");
    ExpectRefused(Encode("big.cut", R"({"kind": "cut", "width": 1000, "height": 10, "rows": []})"), KnitReadCut,
                  "1000 wide");
    // The count 3 promises three literal bytes, but two follow before the row's data ends.
    ExpectRefused(Encode("short.cut", R"({"kind": "cut", "width": 3, "height": 2, "rows": [[3, 1, 1]]})"),
                  KnitReadCut, "packet beyond its row");
}

// A design of 3 pens: full crosses with their pen, a petite stitch's pen
// by its top-left quarter.
void KnitDesign(int16_t w, int16_t h) {
    // The size is set both in PatWidth and PatHeight and in the grid itself, since Put writes
    // straight into the grid. The reset comes first so that nothing of an earlier design is
    // carried into the file.
    PatternReset(false);
    PatWidth = w;
    PatHeight = h;
    CellGrid.Redim(w, h);
    PenCount = 3;
    // Pens 0 to 3 get different colours, so a pen written at the wrong index shows up: pen 3 is
    // (30, 20, 33), pen 0 is (0, 20, 30).
    for (int16_t i = 0; i <= 3; ++i) Pens[static_cast<size_t>(i)].Colors[1] = RGB(uint8_t(10 * i), 20, uint8_t(30 + i));
}

// The same pen in the four quarters makes a full cross, the plain case for formats that store one
// colour a cell.
void Put(int x, int y, int16_t pen) { CellRecordFindAdd(x, y, CellGrid, CellRecords, CellRecord{pen, pen, pen, pen, 0}); }

TEST_F(KnittingTest, CutWriterPacketsPaletteAndReadBack) {
    const int16_t row[] = {1, 1, 1, 2, 3, 3};
    // Three ones pack to 0x83 0x01, the single 2 to 0x01 0x02, the two threes to 0x82 0x03, and a
    // zero ends the row. The zero is appended as a string of its own, and the length 6 is given so
    // that it is not left to the literal's end.
    EXPECT_EQ(KnitCutRow(row, 6), std::string("\x83\x01\x01\x02\x82\x03", 6) + std::string(1, '\0'));
    std::vector<int16_t> longRow(150, 2);
    longRow[149] = 1;
    const std::string packets = KnitCutRow(longRow.data(), 150);
    // The low seven bits of a packet byte hold the count, so a run has at most 127 cells: 0xFF is
    // 128 + 127 and 0x96 is 128 + 22. Together they cover the 149 cells of 2.
    EXPECT_EQ(packets, std::string("\xFF\x02\x96\x02\x01\x01", 6) + std::string(1, '\0'));   // 127 + 22, then one

    KnitDesign(6, 2);
    for (int x = 1; x <= 6; ++x) Put(x, 1, row[x - 1]);
    Put(2, 2, 3);
    ExportFileName = dir_.file("w.cut");
    ASSERT_TRUE(KnitSaveFile(1)) << KnitWriteMessage;
    const QJsonObject cut = Decode(ExportFileName);
    EXPECT_EQ(cut["width"].toInt(), 6);
    EXPECT_EQ(cut["block"].toInt(), 0);
    // Seven bytes, the same row that KnitCutRow packed above with its closing zero.
    EXPECT_EQ(cut["lengths"].toArray()[0].toInt(), 7);
    EXPECT_EQ(cut["rows"].toArray()[0].toArray(), (QJsonArray{1, 1, 1, 2, 3, 3}));
    EXPECT_EQ(cut["rows"].toArray()[1].toArray(), (QJsonArray{0, 3, 0, 0, 0, 0}));
    // Saving the image also writes the palette, under the same name with the ending ".pal".
    const QJsonObject pal = Decode(dir_.file("w.pal"));
    EXPECT_EQ(pal["size"].toInt(), 2048);
    EXPECT_EQ(pal["header"].toArray(), (QJsonArray{0x4841, 226, 0, 10, 60, 195, 255, 63, 63, 63}));
    EXPECT_EQ(pal["text"].toString(), "Dr. Halo");
    EXPECT_EQ(pal["colours"].toArray()[3].toArray(), (QJsonArray{30, 20, 33}));
    // Pens end at 3; palette entries after the last pen are black.
    EXPECT_EQ(pal["colours"].toArray()[4].toArray(), (QJsonArray{0, 0, 0}));

    ASSERT_EQ(ReadInto(ExportFileName, KnitReadCut), kReaderTrue) << EmbReadMessage;
    // The reader renumbers the indexes in use from 1. As 1, 2 and 3 all occur in this design, the
    // numbers come back as written.
    EXPECT_EQ(PenCount, 3);
    EXPECT_EQ(Cell(4, 1), 2);
    EXPECT_EQ(Cell(2, 2), 3);
    EXPECT_EQ(Pens[3].Colors[1], RGB(30, 20, 33));
}

TEST_F(KnittingTest, NitReaderHeaderNotesAndStream) {
    // A 65,535-cell record of colour 1 covers columns 1..327 from the bottom;
    // the design keeps what lies inside.
    const std::string path = Encode("a.nit", R"({"kind": "nit", "pens": 4, "height": 200, "width": 3,
      "colours": [16777215, 255, 65280, 16711680], "note1": "first line", "note2": "second",
      "stream": [50, 1, 255, 255, 2, 3]})");
    ASSERT_EQ(ReadInto(path, KnitReadNit), kReaderTrue) << EmbReadMessage;
    EXPECT_FLOAT_EQ(PatFormatVersion, 2.0f);
    EXPECT_EQ(PatIsKnitting, -1);
    // The file's pen count includes colour 0, the fabric, which becomes Pens[0]; 4 in the file
    // leaves 3 pens.
    ASSERT_EQ(PenCount, 3);
    EXPECT_EQ(PatHeight, 200);
    EXPECT_EQ(PatWidth, 3);
    EXPECT_EQ(Cell(1, 200), 1);
    EXPECT_EQ(Cell(3, 1), 1);
    EXPECT_EQ(Pens[0].Colors[1], Color::FromLong(16777215));
    EXPECT_EQ(Pens[2].Colors[1], Color::FromLong(65280));
    EXPECT_EQ(Pens[3].FlossNo[1], "3");
    EXPECT_EQ(Pens[3].MakerCode[1], "CUS");
    EXPECT_EQ(Pens[3].Symbol, 67);
    EXPECT_EQ(PatNotes, "first line\r\nsecond");

    // Cells beyond the design are skipped while the position advances.
    const std::string small = Encode("b.nit", R"({"kind": "nit", "pens": 3, "height": 2, "width": 2,
      "stream": [1, 2, 50, 0, 198, 0, 2]})");
    // The stream runs up columns of 200 positions, whatever the design's height. Colours 1 and 2
    // fill the bottom and top cell of column 1, then 50 opens a record of colour 0 with the count
    // 198, low byte first. That uses up the 200 positions, so the last 2 lands at the bottom of
    // column 2.
    ASSERT_EQ(ReadInto(small, KnitReadNit), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(Cell(1, 2), 1);
    EXPECT_EQ(Cell(1, 1), 2);
    EXPECT_EQ(Cell(2, 2), 2);
    EXPECT_EQ(PatNotes, "");

    // The signature differs from the accepted one by a small "v" alone, so the comparison must
    // heed case.
    ExpectRefused(Encode("sig.nit", R"({"kind": "nit", "version": "KnitPad version 2.00", "pens": 2,
      "height": 2, "width": 2, "stream": []})"), KnitReadNit, "signature");
    // Two pens allow the colours 0 and 1; a single cell of colour 3 is out of range.
    ExpectRefused(Encode("colour.nit", R"({"kind": "nit", "pens": 2, "height": 2, "width": 2, "stream": [3]})"),
                  KnitReadNit, "colour beyond the pens");
    // A record needs a colour and two count bytes after the 50; here the second count byte is
    // absent.
    ExpectRefused(Encode("cut.nit", R"({"kind": "nit", "pens": 2, "height": 2, "width": 2, "stream": [50, 1, 4]})"),
                  KnitReadNit, "record cut short");
}

TEST_F(KnittingTest, NitWriterStreamNotesAndRoundTrip) {
    KnitDesign(3, 2);
    PatTitle = "Scarf";
    Put(1, 2, 1);
    Put(2, 2, 2);
    Put(3, 1, 3);
    PatNotes = "one\r\ntwo";
    ExportFileName = dir_.file("w.nit");
    ASSERT_TRUE(KnitSaveFile(2)) << KnitWriteMessage;
    const QJsonObject d = Decode(ExportFileName);
    EXPECT_EQ(d["version"].toString(), "KnitPad Version 2.00   ");
    EXPECT_EQ(d["title"].toString(), "Scarf");
    // Three pens and the fabric colour are counted together.
    EXPECT_EQ(d["pens"].toString(), "4");
    EXPECT_EQ(d["fixed"].toString(), "  0  1  2  3 1 0  ");
    // Height and width are stored less one, as right-aligned text: 2 rows give 1 and 3 columns
    // give 2.
    EXPECT_EQ(d["height"].toString(), "   1");
    EXPECT_EQ(d["width"].toString(), "   2");
    EXPECT_EQ(d["note1"].toString(), "one two");
    EXPECT_EQ(d["colours"].toArray()[2].toInt(), RGB(20, 20, 32).ToLong());
    EXPECT_EQ(d["colours"].toArray()[4].toInt(), 0);
    const QJsonArray records = d["records"].toArray();
    EXPECT_EQ(records[0].toArray(), (QJsonArray{1}));
    // Pen 1 takes the bottom cell of column 1. The other 199 positions of that column, most of
    // them beyond the design, must be written as empty so that the next record starts column 2.
    EXPECT_EQ(records[1].toArray(), (QJsonArray{0x32, 0, 199}));
    EXPECT_EQ(records[2].toArray(), (QJsonArray{2}));
    EXPECT_EQ(d["positions"].toInt(), 179 * 200 + 1);
    // The last design cell, pen 3, is position 402 of 35,801. The 35,399 positions after it are
    // more than the 32,767 one record may have here, so the writer has to split such a stretch.
    for (const auto& r : records) EXPECT_LE(r.toArray().last().toInt(), 32767);
    EXPECT_EQ(d["cells"].toArray()[0].toArray(), (QJsonArray{0, 0, 3}));
    EXPECT_EQ(d["cells"].toArray()[1].toArray(), (QJsonArray{1, 2, 0}));

    ASSERT_EQ(ReadInto(ExportFileName, KnitReadNit), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(Cell(1, 2), 1);
    EXPECT_EQ(Cell(2, 2), 2);
    EXPECT_EQ(Cell(3, 1), 3);
    // The line break was written as a space and the text fits the first note line, so the reader
    // has nothing to join with a break.
    EXPECT_EQ(PatNotes, "one two");

    // Notes of 130 characters keep 118, split after the 59th.
    KnitDesign(3, 2);
    PatNotes = std::string(59, 'a') + std::string(59, 'b') + std::string(12, 'c');
    // ExportFileName still names w.nit, so this call replaces that file and the read below sees
    // the new notes.
    ASSERT_TRUE(KnitWriteNit());
    ASSERT_EQ(ReadInto(ExportFileName, KnitReadNit), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatNotes, std::string(59, 'a') + "\r\n" + std::string(59, 'b'));
}

TEST_F(KnittingTest, DesignsTheFormatsCannotHoldAreRefused) {
    struct Case {
        int16_t w, h, pens;
    };
    // Each case passes one limit by one and keeps the others: 4 pens, 201 rows, 180 columns. Both
    // formats must refuse all three.
    for (const Case c : {Case{3, 2, 4}, Case{3, 201, 3}, Case{180, 2, 3}}) {
        KnitDesign(c.w, c.h);
        PenCount = c.pens;
        for (int16_t code : {1, 2}) {
            ExportFileName = dir_.file("r" + std::to_string(code) + (code == 1 ? ".cut" : ".nit"));
            EXPECT_FALSE(KnitSaveFile(code));
            EXPECT_FALSE(KnitWriteMessage.empty());
            // The design has to be checked before the output is opened, or a refused save would
            // leave a file behind.
            EXPECT_FALSE(FileExists(ExportFileName));
        }
    }
    // Exactly at the limits, 179 columns by 200 rows, the save must succeed; this guards against a
    // comparison that is off by one.
    KnitDesign(179, 200);
    ExportFileName = dir_.file("edge.nit");
    EXPECT_TRUE(KnitSaveFile(2)) << KnitWriteMessage;
    // Codes 1 and 2 choose the formats; 3 stands for none and must fail although the design itself
    // fits.
    EXPECT_FALSE(KnitSaveFile(3));
}

TEST_F(KnittingTest, D4cPatterns) {
    const std::string path = Encode("a.pat", R"({"kind": "d4c", "map": {"2": 4, "1": 0, "5": 255, "6": 7},
      "colours": [[255, 255, 255], [1, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 9]], "width": 3, "height": 2,
      "stream": [131, 2, 1, 5, 6]})");
    // The first byte gives three cells of code 2 and the codes 1, 5 and 6 follow one by one. Rows
    // are filled from the bottom, so the run lies in row 2 and the other three in row 1. Codes go
    // through the map: 2 to pen 4, 1 to no pen, 6 to pen 7.
    ASSERT_EQ(ReadInto(path, KnitReadD4c), kReaderTrue) << EmbReadMessage;
    EXPECT_FLOAT_EQ(PatFormatVersion, 1.0f);
    ASSERT_EQ(PenCount, 3);   // pens 1, 4 and 7 are used
    EXPECT_EQ(Cell(1, 2), 2);   // pen 4 is the second pen kept
    EXPECT_EQ(Cell(3, 2), 2);
    EXPECT_EQ(Cell(1, 1), 0);
    EXPECT_EQ(Cell(2, 1), 1);   // code 5: map 0xFF is pen 1
    EXPECT_EQ(Cell(3, 1), 3);
    // Floss numbers follow the new pen numbers here, unlike the ".cut" reader, which keeps the
    // file's index: file pen 4 is now "2".
    EXPECT_EQ(Pens[2].FlossNo[1], "2");
    EXPECT_EQ(Pens[2].MakerCode[1], "CUS");
    EXPECT_EQ(Pens[2].Colors[1], Color::FromLong(9 * 65536));
    EXPECT_EQ(Pens[1].Colors[1], Color::FromLong(1));

    // One signature is wrong in the case of a letter, the other in its last letter.
    for (const char* sig : {"d4C", "D4D"})
        ExpectRefused(Encode(std::string(sig) + ".pat", std::string(R"({"kind": "d4c", "signature": ")") + sig +
                                                            R"(", "width": 1, "height": 1, "stream": [0]})"),
                      KnitReadD4c, sig);
    ExpectRefused(Encode("code.pat", R"({"kind": "d4c", "width": 1, "height": 1, "stream": [129, 200]})"),
                  KnitReadD4c, "code 200");
    ExpectRefused(Encode("map.pat", R"({"kind": "d4c", "map": {"3": 23}, "width": 1, "height": 1, "stream": [3]})"),
                  KnitReadD4c, "pen 23");
    // A run of three cells against a design of two; it must be refused, not cut off.
    ExpectRefused(Encode("over.pat", R"({"kind": "d4c", "width": 2, "height": 1, "stream": [131, 0]})"),
                  KnitReadD4c, "overrun");
    // The stream ends after two of the four cells.
    ExpectRefused(Encode("short.pat", R"({"kind": "d4c", "width": 2, "height": 2, "stream": [130, 0]})"),
                  KnitReadD4c, "short");
}

TEST_F(KnittingTest, BitmapDesigns) {
    const std::string path = Encode("a.bpt", R"({"kind": "bmp", "reserved": 7,
      "pixels": [[[255, 0, 0], [0, 0, 255]], [[255, 0, 0], [255, 0, 0]]]})");
    // Pens are made in the order their colours first appear, reading from the top left: red is pen
    // 1, blue pen 2. The fixture also sets the header's reserved field to a value other than zero,
    // which must not matter.
    ASSERT_EQ(ReadInto(path, KnitReadBpt), kReaderTrue) << EmbReadMessage;
    ASSERT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[1].Colors[1], Color::FromLong(255));
    EXPECT_EQ(Pens[2].Colors[1], Color::FromLong(0xFF0000));
    EXPECT_EQ(Pens[0].Colors[1], Color::FromLong(0xFFFFFF));
    EXPECT_EQ(Cell(1, 1), 1);
    EXPECT_EQ(Cell(2, 1), 2);
    EXPECT_EQ(Cell(1, 2), 1);
    EXPECT_EQ(Cell(2, 2), 1);
    EXPECT_EQ(CellAt(2, 1), (CellRecord{2, 2, 2, 2, 0}));
    EXPECT_EQ(Pens[1].Symbol, 65);
    EXPECT_EQ(Pens[2].Symbol, 66);
    EXPECT_EQ(Pens[2].FlossNo[1], "2");
    EXPECT_EQ(PatFabricX, 5);

    std::string bytes = ReadFile(path);
    // One changed byte in an otherwise good file shows that the signature itself is checked.
    bytes[0] = 'X';
    WriteFile(dir_.file("notbm.bpt"), bytes);
    ExpectRefused(dir_.file("notbm.bpt"), KnitReadBpt, "not BM");
    // The letters are right but the 20 bytes after them cannot make up a header, so the refusal
    // has to come from decoding.
    WriteFile(dir_.file("broken.bpt"), "BM" + std::string(20, '\x01'));
    ExpectRefused(dir_.file("broken.bpt"), KnitReadBpt, "undecodable");
}

// A design wider or taller than the grid is refused by its size, naming the
// file in guillemets and the grid's limit (not as more colours than a pattern holds): a bitmap of 4001
// columns or rows; a ".cut" design beyond its format's 999 cells.
TEST_F(KnittingTest, ADesignBeyondTheGridIsRefusedNamingTheLimit) {
    struct Case {
        const char* File;
        int16_t (*Reader)();
        std::string Bytes;
        std::string Size;
    };
    // A bitmap header of 24 bits a pixel (the pixels need not follow: the
    // size is read first).
    const auto bitmap = [](int w, int h) {
        tmtest::Out o;
        // The pixels start at 54: 14 bytes of file header and 40 of image header. The file size at
        // offset 2 is left 0 here and filled in by the lambda "white" for bitmaps that do carry
        // pixels.
        o.raw("BM").i32(0).i32(0).i32(54).i32(40).i32(w).i32(h).i16(1).i16(24).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
        return o.b;
    };
    tmtest::Out cut;
    cut.i16(1000).i16(2).raw(std::string(16, '\0'));
    const std::string grid = " cells, larger than a pattern can hold (at most 4000 x 4000 cells).";
    // Each bitmap passes the grid's limit on one side alone, so width and height are tested apart.
    // The ".cut" design of 1000 columns would fit the grid, hence its message names the format's
    // own limit.
    const Case kCases[] = {{"wide.bpt", KnitReadBpt, bitmap(4001, 1), "4001 x 1" + grid},
                           {"tall.bpt", KnitReadBpt, bitmap(2, 4001), "2 x 4001" + grid},
                           {"wide.cut", KnitReadCut, cut.b,
                            "1000 x 2 cells, larger than its format can hold (at most 999 x 999 cells)."}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.File);
        WriteFile(dir_.file(c.File), c.Bytes);
        ExpectRefused(dir_.file(c.File), c.Reader, c.File);
        // The guillemets are single bytes, not UTF-8. The name is joined on as a separate string
        // because a hex escape takes in hex digits that follow it directly. The message is the one
        // left by the reader call inside ExpectRefused.
        EXPECT_EQ(EmbReadMessage, "\xAB" + std::string(c.File) + "\xBB is a design of " + c.Size);
    }
    // At the limit itself a design is read: a white bitmap of 4000 columns
    // or 4000 rows, a ".cut" design of 999 cells.
    const auto white = [&](int w, int h) {
        // Bitmap rows are padded to a multiple of 4 bytes: one column needs 3 bytes and takes 4,
        // while 4000 columns need 12,000 and take no padding.
        const int stride = (w * 3 + 3) / 4 * 4;
        std::string bytes = bitmap(w, h);
        // Writes the true length into the size field: 12,054 bytes for 4000 x 1 and 16,054 for 1 x
        // 4000.
        bytes.replace(2, 4, tmtest::Out().i32(54 + int64_t(stride) * h).b);
        return bytes + std::string(static_cast<size_t>(stride) * static_cast<size_t>(h), '\xFF');
    };
    WriteFile(dir_.file("edge-wide.bpt"), white(4000, 1));
    WriteFile(dir_.file("edge-tall.bpt"), white(1, 4000));
    // "cells" gives the plain cell values instead of ready packets, so the script does the packing
    // of these 999 equal cells.
    const std::string edgeCut =
        Encode("edge.cut", R"({"kind": "cut", "width": 999, "height": 1, "cells": [[)" + [] {
            std::string row = "1";
            for (int i = 1; i < 999; ++i) row += ", 1";
            return row;
        }() + "]]}");
    const struct {
        std::string File;
        int16_t (*Reader)();
        int W, H;
    } kEdges[] = {{dir_.file("edge-wide.bpt"), KnitReadBpt, 4000, 1},
                  {dir_.file("edge-tall.bpt"), KnitReadBpt, 1, 4000},
                  {edgeCut, KnitReadCut, 999, 1}};
    for (const auto& e : kEdges) {
        SCOPED_TRACE(e.File);
        ASSERT_EQ(ReadInto(e.File, e.Reader), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(PatWidth, e.W);
        EXPECT_EQ(PatHeight, e.H);
    }
}

TEST_F(KnittingTest, CutAndCorruptedCopiesAreRefusedWithoutChange) {
    // The sample files are small but mix repeated and single cells, so damage can strike both
    // kinds of packet as well as the header.
    ExpectDamageRefused(*this,
                        ReadFile(Encode("g.cut", R"({"kind": "cut", "width": 6, "height": 3,
      "cells": [[1, 1, 2, 2, 3, 3], [4, 5, 6, 6, 6, 6], [0, 0, 0, 1, 0, 1]]})")),
                        KnitReadCut, ".cut", 5);
    ExpectDamageRefused(*this,
                        ReadFile(Encode("g.nit", R"({"kind": "nit", "pens": 4, "height": 3, "width": 4,
      "cells": [[1, 2, 3, 0], [0, 1, 1, 1], [3, 3, 3, 2]]})")),
                        KnitReadNit, ".nit", 5);
    ExpectDamageRefused(*this,
                        ReadFile(Encode("g.pat", R"({"kind": "d4c", "map": {"1": 2, "2": 3}, "width": 3,
      "height": 3, "stream": [131, 1, 2, 1, 2, 131, 2, 1]})")),
                        KnitReadD4c, ".pat", 5);
}

} // namespace
} // namespace tmtest
