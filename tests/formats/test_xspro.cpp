// XSPro files: the reader on files made by an independent encoder (pens,
// cells, stitches, version acceptance, colour kinds), on damaged and hostile
// copies; the writer's files decoded independently and read back, and the
// patterns it refuses.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "TestSupport.h"
#include "core/LangSupport.h"
#include "core/b_Text.h"
#include "core/c_Files.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "formats/b_XsPro.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::RunPython;
using tmtest::TempDir;
using tmtest::WriteFile;

namespace {

// The English texts, for the messages and the creator line.
void XsproLanguageLoad() {
    // Folder and language must be set before LangLoad, which takes no arguments. The tests look
    // for English words such as "petite" and "curved" in the messages.
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    CfgLanguage = "English";
    CfgLngCmpl = 0;
    LangLoad();
}

// Text that cannot be parsed gives an empty object. Its missing keys then read as 0 or an empty
// string, so the caller's comparisons fail instead of crashing.
QJsonObject XsproJson(const std::string& path) {
    const std::string text = ReadFile(path);
    return QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size()))).object();
}

// The live pattern's parts a reader may change, for "nothing changed".
struct XsproLive {
    // Take fills the members by position, so their order here and in its list must stay the same.
    int16_t W, H, Count;
    std::vector<PalEnt> PenList;
    CellGridArray Grid;
    std::vector<CellRecord> Records;
    std::vector<BSRecord> Back;
    std::vector<PointRecord> Knots, BeadList;
    std::string Notes;
    static XsproLive Take() {
        return {PatWidth, PatHeight, PenCount, Pens, CellGrid, CellRecords.Records(), BackStitches,
                PointRecords, Beads, PatNotes};
    }
    // Compares every member, including one added later. A global that has no member here can
    // change without a test noticing.
    bool operator==(const XsproLive&) const = default;
};

// Reader and writer both work on the global pattern, so each test starts and ends with
// PatternReset. Encode and Decode go through the Python codec, which keeps an error shared by the
// C++ reader and writer from cancelling itself out.
class XsProTest : public ::testing::Test {
protected:
    void SetUp() override {
        XsproLanguageLoad();
        PatternReset(false);
    }
    void TearDown() override { PatternReset(false); }

    // Encodes a description with the python encoder into a file.
    std::string Encode(const QJsonObject& desc, const std::string& name = "f.xsp") {
        const std::string js = dir_.file(name + ".json");
        WriteFile(js, QJsonDocument(desc).toJson().toStdString());
        const std::string out = dir_.file(name);
        // EXPECT rather than ASSERT, because the fatal form cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(RunPython("xspro_codec.py", {"encode", js, out}));
        return out;
    }
    QJsonObject Decode(const std::string& file) {
        const std::string js = file + ".decoded.json";
        std::string log;
        EXPECT_TRUE(RunPython("xspro_codec.py", {"decode", file, js}, &log)) << log;
        return XsproJson(js);
    }
    int16_t Read(const std::string& file) {
        // XSProRead takes no argument; it finds its file through this global.
        ImportFileName = file;
        return XSProRead();
    }
    // The smallest complete description: one cell, 219 texts and 220 colours. The colour list has
    // an extra entry 0, so pen 1 owns colour 1 but text 0. Tests that change a pen must use both
    // offsets.
    static QJsonObject BaseDesc(int v, uint32_t l, int s) {
        QJsonObject d;
        d["V"] = v;
        // A double holds every 32-bit code exactly, while an int could not hold one such as
        // 0xB851EB85.
        d["L"] = static_cast<double>(l);
        d["S"] = s;
        d["thumb"] = QJsonArray{2, 3};
        d["W"] = 1;
        d["H"] = 1;
        QJsonArray texts;
        for (int i = 1; i <= 219; ++i) texts.append(i == 1 ? "310 Black" : "Unused");
        d["texts"] = texts;
        QJsonArray cols;
        for (int i = 0; i < 220; ++i) cols.append(0xFFFFFF);
        d["colours"] = cols;
        d["cells"] = QJsonArray{QJsonArray{QJsonArray{0, 1, 1}}};
        return d;
    }
    static std::vector<int16_t> Quarters(int32_t x, int32_t y) {
        // The grid stores an index into the shared records, not the stitch itself. The fifth value
        // of a record is not part of the result, so comparisons made with it cover the four
        // quarters alone.
        const CellRecord& c = CellRecords.at(static_cast<size_t>(CellGrid(x, y)));
        return {c.PenTL, c.PenTR, c.PenBL, c.PenBR};
    }

    // Built before SetUp loads the language and destroyed after TearDown.
    tmtest::LangStateGuard langGuard_;
    TempDir dir_;
};

TEST_F(XsProTest, ReadsPensCellsStitchesPointsAndNotes) {
    QJsonObject d = BaseDesc(133, 0x3D70A3D7u, 16);
    QJsonArray texts = d["texts"].toArray();
    // Five spellings of a floss text: number and name, a name after a colon, a number of zeros, a
    // variant of a colour name, and an empty text. The expected results are in the floss table
    // below.
    texts[0] = "310 Dark Red";
    texts[1] = ":blanc";
    texts[2] = "000";
    texts[3] = "ecrut";
    texts[4] = "";
    d["texts"] = texts;
    QJsonArray cols = d["colours"].toArray();
    cols[1] = 0x123456;
    d["colours"] = cols;
    d["W"] = 4;
    d["H"] = 2;
    // The first number selects the shape. Shape 0 gives a full cross when both pens are equal, but
    // with pens 1 and 2 it fills just the top right and bottom left quarters. Shape 2 fills both
    // diagonals, and shape 1 the top left and bottom right. The null entries are empty cells.
    d["cells"] = QJsonArray{
        QJsonArray{QJsonArray{0, 1, 1}, QJsonArray{0, 1, 2}, QJsonArray{2, 1, 2}, QJsonArray{0, 200, 200}},
        QJsonArray{QJsonArray{1, 3, 4}, QJsonArray{5, 1, 0, 7, 2}, QJsonValue(), QJsonValue()}};
    // The file stores x1, y1, x2, y2, while BSRecord holds x1, x2, y1, y2. A fifth value of 0xFD
    // marks a line already in half cells, with its pen in the sixth. The first line is doubled
    // instead: 1, 1, 2, 2 becomes 2, 4, 2, 4.
    d["back"] = QJsonArray{QJsonArray{1, 1, 2, 2, 3, QJsonValue()}, QJsonArray{1, 1, 3, 3, 0xFD, 2}};
    // Kind 3 lies on a grid crossing, so 1, 1 becomes 2, 2. Kinds 26 and 7 lie in the middle of a
    // cell and get one more half cell: 0, 0 becomes 1, 1 for the knot, and 1, 0 becomes 3, 1 for
    // the bead.
    d["points"] = QJsonArray{QJsonArray{3, 1, 1, 1}, QJsonArray{26, 0, 0, 2}, QJsonArray{9, 5, 5, 5},
                             QJsonArray{7, 1, 0, 3}};
    d["notes"] = QJsonArray{"line one", "line two"};
    d["font"] = "MyFont";
    ASSERT_EQ(Read(Encode(d)), kReaderTrue) << EmbReadMessage;

    EXPECT_EQ(PatWidth, 4);
    EXPECT_EQ(PatHeight, 2);
    EXPECT_EQ(PatFormatVersionText, "1.33.016");
    EXPECT_EQ(static_cast<uint32_t>(PatFormatVersionNumber), 0x3D70A3D7u);
    EXPECT_FLOAT_EQ(PatFormatVersion, 1.33f);
    EXPECT_EQ(PatFormatVariant, 1);
    EXPECT_EQ(PenCount, 200);   // raised by the cell that uses pen 200
    const std::vector<std::pair<std::string, std::string>> floss = {
        {"310", "Dark Red"}, {"Blanc", ""}, {"Blanc", "White"}, {"Ecru", "Ecru"}, {"#5", "Unknown floss number"}};
    for (size_t i = 0; i < floss.size(); ++i) {
        const PalEnt& p = Pens[i + 1];
        EXPECT_EQ(p.FlossNo[1], floss[i].first) << i + 1;
        EXPECT_EQ(p.FlossName[1], floss[i].second) << i + 1;
        EXPECT_EQ(p.MakerCode[1], "DMC");
        EXPECT_EQ(p.SymbolFont, "MyFont");
        // Symbols follow from the pen number: pen 1 gets character 33, pen 5 gets 37.
        EXPECT_EQ(p.Symbol, static_cast<int16_t>(i + 1 + 32));
    }
    EXPECT_EQ(Pens[1].Colors[1].value, 0x123456u);
    // UsedBy collects one bit per use: 1 for cells, 2 for back stitches, 4 for knots, 8 for beads.
    // Pen 1 is in cells and in the first knot, hence 1 | 4.
    EXPECT_EQ(Pens[1].UsedBy, 1 | 4);
    EXPECT_EQ(Pens[2].UsedBy, 1 | 2 | 4);
    EXPECT_EQ(Pens[3].UsedBy, 1 | 2 | 8);

    EXPECT_EQ(Quarters(1, 1), (std::vector<int16_t>{1, 1, 1, 1}));
    EXPECT_EQ(Quarters(2, 1), (std::vector<int16_t>{0, 1, 2, 0}));
    EXPECT_EQ(Quarters(3, 1), (std::vector<int16_t>{1, 2, 2, 1}));
    EXPECT_EQ(Quarters(4, 1), (std::vector<int16_t>{200, 200, 200, 200}));
    EXPECT_EQ(Quarters(1, 2), (std::vector<int16_t>{3, 0, 0, 4}));
    EXPECT_EQ(Quarters(2, 2), (std::vector<int16_t>{1, 0, 2, 4}));
    // An empty cell points at record 0.
    EXPECT_EQ(CellGrid(3, 2), 0);

    ASSERT_EQ(BackStitchCount, 2);
    EXPECT_EQ(BackStitches[1], (BSRecord{2, 4, 2, 4, 3, 0}));   // grid lines doubled
    EXPECT_EQ(BackStitches[2], (BSRecord{1, 3, 1, 3, 2, 0}));   // already in half cells
    ASSERT_EQ(PointRecordCount, 2);   // kind 9 skipped whole
    EXPECT_EQ(PointRecords[1], (PointRecord{2, 2, 1, 0}));
    EXPECT_EQ(PointRecords[2], (PointRecord{1, 1, 2, 0}));
    ASSERT_EQ(BeadCount, 1);
    EXPECT_EQ(Beads[1], (PointRecord{3, 1, 3, 0}));
    // Each line gets its own line end, the last one included.
    EXPECT_EQ(PatNotes, "line one\r\nline two\r\n");
}

// Version acceptance, the colour kind and whether the font name is read.
TEST_F(XsProTest, VersionsColourKindsAndFont) {
    struct Case {
        int v;
        uint32_t l;
        int s;
        bool accepted;
        uint32_t colour;   // pen 1 of the stored 0x32000000 (black, 50 %)
        bool font;
    };
    // Code 0 is accepted whatever the other two numbers are. For the other codes the combination
    // counts: 0x3D70A3D7 is accepted with 16 in the test above but refused with 17 here.
    const Case cases[] = {
        {133, 0, 99, true, 0, true},                     // code 0: any version; R = 2^4 * ... > 14.205
        {130, 0, 0, true, 0, false},                     // R = 2.0: no font name
        {132, 0x33333333u, 115, true, 0, true},          // plain colours
        {133, 0x33333333u, 16, true, 0x808080, true},    // inverted
        {133, 0xB851EB85u, 3, true, 0x808080, true},     // inverted whatever V
        {133, 0x3D70A3D7u, 17, false, 0, false},         // "1.33.017" not listed
        {133, 0x12345678u, 16, false, 0, false},         // unknown code
        {132, 0x66666666u, 16, false, 0, false},         // "1.32.016" not listed
    };
    for (const Case& c : cases) {
        PatternReset(false);
        // Gives the snapshot something to lose, since a pattern fresh from PatternReset could look
        // unchanged even if the reader had reset it.
        PatNotes = "before";
        QJsonObject d = BaseDesc(c.v, c.l, c.s);
        QJsonArray cols = d["colours"].toArray();
        // The top byte 0x32 is 50, the percentage, and the lower three bytes are black. The plain
        // kind ignores the percentage and gives 0. The inverted kind lightens black halfway to
        // white: 127.5 rounds to 128, or 0x80 in each channel.
        cols[1] = static_cast<double>(0x32000000u);
        d["colours"] = cols;
        if (c.font) d["font"] = "Other Font";
        const XsproLive before = XsproLive::Take();
        const int16_t st = Read(Encode(d));
        SCOPED_TRACE(std::to_string(c.v) + " " + std::to_string(c.l) + " " + std::to_string(c.s));
        if (!c.accepted) {
            EXPECT_EQ(st, kReaderFalse);
            EXPECT_FALSE(EmbReadMessage.empty());
            EXPECT_TRUE(XsproLive::Take() == before);
            continue;
        }
        ASSERT_EQ(st, kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(Pens[1].Colors[1].value, c.colour);
        // Without a font name in the file the pens get the default "Cross Stitch 2".
        EXPECT_EQ(Pens[1].SymbolFont, c.font ? "Other Font" : "Cross Stitch 2");
    }
}

// A live pattern with every cell shape, stitches, points and long notes.
void XsproBuildPattern() {
    // Fills 15 of the 24 cells and leaves the rest empty, so the writer meets both. Pens, lists
    // and counts are set by hand and have to agree with each other.
    PatternReset(false);
    PatWidth = 6;
    PatHeight = 4;
    CellGrid.Redim(6, 4);
    PenCount = 3;
    const char* names[] = {"", "Black", "Dark Red", "Sky Blue"};
    const uint32_t cols[] = {0xFFFFFF, 0x000000, 0x1020C0, 0xE0A040};
    const char* numbers[] = {"", "310", "498", "3755"};
    for (int i = 0; i <= 3; ++i) {
        Pens[static_cast<size_t>(i)].FlossNo[1] = numbers[i];
        Pens[static_cast<size_t>(i)].FlossName[1] = names[i];
        Pens[static_cast<size_t>(i)].Colors[1] = Color(cols[i]);
    }
    int32_t x = 1, y = 1;
    // Puts a record into the next free cell, row by row. The row end is fixed at 6, so it has to
    // follow PatWidth if that changes.
    auto put = [&](const CellRecord& r) {
        CellRecordFindAdd(x, y, CellGrid, CellRecords, r);
        if (++x > 6) {
            x = 1;
            ++y;
        }
    };
    const CellRecord empty{};
    put(CellStitchSet(1, 1, 0, empty));                                    // full cross
    for (int16_t pos = 0; pos < 4; ++pos) put(CellStitchSet(2, 2, pos, empty));   // three-quarters
    // The inner call makes the three-quarter stitch and the outer one adds to its result, which is
    // how one cell comes to hold two stitches.
    put(CellStitchSet(4, 3, 0, CellStitchSet(2, 2, 3, empty)));            // three-quarter plus a quarter
    put(CellStitchSet(3, 1, 0, empty));                                    // halves
    put(CellStitchSet(3, 2, 1, empty));
    put(CellStitchSet(3, 3, 1, CellStitchSet(3, 1, 0, empty)));            // two halves
    for (int16_t pos = 0; pos < 4; ++pos) put(CellStitchSet(4, static_cast<int16_t>(pos % 3 + 1), pos, empty));
    put(CellStitchSet(5, 2, 2, empty));                                    // petite
    // Written directly as a record: three quarters, each in a different pen.
    put(CellRecord{1, 2, 3, 0, 0});
    // The lists count from 1, so entry 0 is a filler and the counts leave it out. The first line
    // runs from corner to corner: 12 x 8 half cells for 6 x 4 cells. The last value of the second,
    // 8, makes it a curved stitch.
    BackStitches = {BSRecord{}, BSRecord{0, 12, 0, 8, 1, 0}, BSRecord{3, 5, 1, 7, 2, 8}};
    BackStitchCount = 2;
    // The knots cover even, mixed and odd half-cell positions.
    PointRecords = {PointRecord{}, PointRecord{2, 2, 1, 0}, PointRecord{5, 4, 2, 0}, PointRecord{7, 7, 3, 0}};
    PointRecordCount = 3;
    Beads = {PointRecord{}, PointRecord{4, 1, 3, 0}};
    BeadCount = 1;
    // The notes hold an empty line and one of 300 characters, longer than a single text in the
    // file can be.
    PatNotes = "first note\r\n\r\n" + std::string(300, 'n');
}

TEST_F(XsProTest, WrittenFileDecodesIndependentlyAndReadsBack) {
    XsproBuildPattern();
    // Copied before writing, because the live pattern is reset before the file is read back. The
    // same copy serves both comparisons.
    std::vector<std::vector<int16_t>> cells;
    for (int32_t yy = 1; yy <= 4; ++yy)
        for (int32_t xx = 1; xx <= 6; ++xx) cells.push_back(Quarters(xx, yy));
    const std::vector<BSRecord> back = BackStitches;
    const std::vector<PointRecord> knots = PointRecords, beads = Beads;

    // The thumbnail is the picture of the current window's pattern.
    ObjectTableReset();
    WindowTableReset();
    // The window needs a slot, has to be the current one and must have a pattern object before
    // XSProWrite runs. Both tables are reset afterwards so that later tests do not find this
    // window.
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    WindowTable[slot].ObjIndex = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    ExportFileName = dir_.file("out.xsp");
    // The message is also used when the write succeeds: it then lists the stitches that were left
    // out.
    ASSERT_TRUE(XSProWrite()) << XsProWriteMessage;
    ObjectTableReset();
    WindowTableReset();
    // The petite stitch and the curved back stitch are named as left out.
    EXPECT_NE(XsProWriteMessage.find("petite"), std::string::npos) << XsProWriteMessage;
    EXPECT_NE(XsProWriteMessage.find("curved"), std::string::npos) << XsProWriteMessage;

    const QJsonObject d = Decode(ExportFileName);
    EXPECT_EQ(d["V"].toInt(), 133);
    EXPECT_EQ(d["S"].toInt(), 16);
    EXPECT_EQ(static_cast<uint32_t>(d["L"].toDouble()), 0x3D70A3D7u);
    EXPECT_NEAR(d["R"].toDouble(), 18.03, 0.001);
    EXPECT_EQ(d["header_block"].toString(), "a00eb50403000a00000000008080800080808000" "0a0000000a000000050000");
    // The 30 bytes are 18 zeros and two six-byte reals, 1.0 and pi, with the same bytes as in the
    // XsProReal48 test at the end.
    EXPECT_EQ(d["block30"].toString(),
              QString("00000000") + QString(28, '0') + "810000000000" + "82dc80cf0f49");
    EXPECT_EQ(d["W"].toInt(), 6);
    EXPECT_EQ(d["H"].toInt(), 4);
    // 1500 x 1500 twips on white: 100 x 100 pixels, the 6 x 4 pattern (120 x
    // 80 pixels at 20 a cell) shrunk to 100 x 66.7 and centred from row
    // round(33.3) \ 2 = 16; the black full cross in its top-left cell.
    EXPECT_EQ(d["thumb"].toArray()[0].toInt(), 100);
    EXPECT_EQ(d["thumb"].toArray()[1].toInt(), 100);
    EXPECT_TRUE(d["thumb_top_bytes_zero"].toBool());
    EXPECT_EQ(d["thumb_corner"].toInt(), 0xFFFFFF);
    const QJsonArray column0 = d["thumb_column0"].toArray();
    ASSERT_EQ(column0.size(), 100);
    // Row 15 is still the white margin. A cell is about 16.7 pixels high here, so row 22 lies
    // inside the first cell, and row 99 is below the pattern, which ends near row 83.
    EXPECT_EQ(column0[15].toInt(), 0xFFFFFF);
    EXPECT_EQ(column0[22].toInt(), 0);
    EXPECT_EQ(column0[99].toInt(), 0xFFFFFF);
    const QJsonArray colours = d["colours"].toArray();
    EXPECT_EQ(colours[2].toInt(), 0x1020C0);
    // Entries beyond the third pen are filled up: white for the colour and "Unused" for the text.
    EXPECT_EQ(colours[4].toInt(), 0xFFFFFF);
    const QJsonArray texts = d["texts"].toArray();
    EXPECT_EQ(texts[1].toString(), "498 Dark Red");
    EXPECT_EQ(texts[3].toString(), "Unused");
    const QJsonArray got = d["cells"].toArray();
    for (int32_t yy = 0; yy < 4; ++yy)
        for (int32_t xx = 0; xx < 6; ++xx) {
            const auto& want = cells[static_cast<size_t>(yy * 6 + xx)];
            const QJsonValue c = got[yy].toArray()[xx];
            std::vector<int16_t> q = {0, 0, 0, 0};
            // An empty cell is decoded as null and leaves the four zeros in place, which is what
            // Quarters gives for it.
            if (!c.isNull()) {
                for (int k = 0; k < 4; ++k) q[static_cast<size_t>(k)] = static_cast<int16_t>(c.toArray()[k].toInt());
            }
            EXPECT_EQ(q, want) << "cell " << xx + 1 << "," << yy + 1;
        }
    const QJsonArray bs = d["back"].toArray();
    ASSERT_EQ(bs.size(), 2);
    // BSRecord 3, 5, 1, 7 comes out as 3, 1, 5, 7, because the file pairs x with y.
    EXPECT_EQ(bs[1].toArray(), (QJsonArray{3, 1, 5, 7, 2}));
    EXPECT_EQ(d["knots"].toArray(), (QJsonArray{QJsonArray{2, 2, 1}, QJsonArray{5, 4, 2}, QJsonArray{7, 7, 3}}));
    EXPECT_EQ(d["beads"].toArray(), (QJsonArray{QJsonArray{4, 1, 3}}));
    const QJsonArray notes = d["notes"].toArray();
    // The creator line comes first. The empty line is dropped, and the 300 characters are split
    // into 255 and 45.
    ASSERT_EQ(notes.size(), 4);
    EXPECT_EQ(notes[0].toString(), QString::fromUtf8("Created with \u00ABThreadmoor editor\u00BB v1.47"));
    EXPECT_EQ(notes[1].toString(), "first note");
    EXPECT_EQ(notes[2].toString().size(), 255);
    EXPECT_EQ(notes[3].toString().size(), 45);
    EXPECT_EQ(d["font"].toString(), "Cross Stitch 2");
    EXPECT_EQ(d["trailing"].toInt(), 16);

    // Read back: the same quarters (three-quarter stitches included).
    PatternReset(false);
    ASSERT_EQ(Read(ExportFileName), kReaderTrue) << EmbReadMessage;
    for (int32_t yy = 1; yy <= 4; ++yy)
        for (int32_t xx = 1; xx <= 6; ++xx)
            EXPECT_EQ(Quarters(xx, yy), cells[static_cast<size_t>((yy - 1) * 6 + xx - 1)]) << xx << "," << yy;
    ASSERT_EQ(BackStitchCount, 2);
    // The second line is not compared, since its curve is lost in the file.
    EXPECT_EQ(BackStitches[1], back[1]);
    EXPECT_EQ(PointRecords, knots);
    EXPECT_EQ(Beads, beads);
    // The "Unused" texts do not count as pens, or this would be 219.
    EXPECT_EQ(PenCount, 3);
    EXPECT_EQ(Pens[3].FlossNo[1], "3755");
    EXPECT_EQ(Pens[3].FlossName[1], "Sky Blue");
}

TEST_F(XsProTest, EmptyNotesGiveTheCreatorLineAlone) {
    XsproBuildPattern();
    PatNotes.clear();
    ExportFileName = dir_.file("n.xsp");
    ASSERT_TRUE(XSProWrite());
    EXPECT_EQ(Decode(ExportFileName)["notes"].toArray().size(), 1);
}

TEST_F(XsProTest, PatternsTheFormatCannotHoldAreRefusedAndNothingIsWritten) {
    struct Case {
        int16_t w, h, pens;
    };
    // Each case passes one limit by one: 999 columns, 999 rows or 219 pens.
    for (const Case& c : {Case{1000, 2, 3}, Case{2, 1000, 3}, Case{2, 2, 220}}) {
        PatternReset(false);
        PatWidth = c.w;
        PatHeight = c.h;
        CellGrid.Redim(c.w, c.h);
        PenCount = c.pens;
        ExportFileName = dir_.file("refused.xsp");
        // The file already exists with known content, which shows that the limits are checked
        // before the target is opened for writing.
        WriteFile(ExportFileName, "old");
        EXPECT_FALSE(XSProWrite());
        EXPECT_NE(XsProWriteMessage.find("999"), std::string::npos);
        EXPECT_EQ(ReadFile(ExportFileName), "old");
    }
    // The largest pattern it holds is written.
    PatternReset(false);
    PatWidth = 999;
    PatHeight = 1;
    CellGrid.Redim(999, 1);
    PenCount = 219;
    ExportFileName = dir_.file("big.xsp");
    EXPECT_TRUE(XSProWrite()) << XsProWriteMessage;
    EXPECT_EQ(Decode(ExportFileName)["W"].toInt(), 999);
}

// Truncated, corrupted and hostile copies: no crash; a refused file leaves
// the live pattern as it was and says why.
TEST_F(XsProTest, DamagedFilesAreRefusedAndChangeNothing) {
    XsproBuildPattern();
    // Written from a pattern window, so that the file holds a thumbnail.
    ObjectTableReset();
    WindowTableReset();
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    WindowTable[slot].ObjIndex = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    ExportFileName = dir_.file("good.xsp");
    ASSERT_TRUE(XSProWrite());
    ObjectTableReset();
    WindowTableReset();
    const std::string good = ReadFile(ExportFileName);
    // The offsets further down are worked out from this width, so the test cannot go on without
    // it.
    ASSERT_GT(static_cast<uint8_t>(good[37]), 0);   // a thumbnail of some width

    auto check = [&](const std::string& bytes, bool mustFail, const std::string& what) {
        // Rebuilt on every call, because an earlier copy may have been read successfully and
        // replaced the live pattern.
        XsproBuildPattern();
        PatNotes = "sentinel";
        const XsproLive before = XsproLive::Take();
        const std::string f = dir_.file("bad.xsp");
        WriteFile(f, bytes);
        const int16_t st = Read(f);
        // Any result but success must leave the pattern alone and give a message. With mustFail
        // set, the result must also be exactly kReaderFalse.
        if (st != kReaderTrue) {
            EXPECT_FALSE(EmbReadMessage.empty()) << what;
            EXPECT_TRUE(XsproLive::Take() == before) << what;
        }
        if (mustFail) EXPECT_EQ(st, kReaderFalse) << what;
    };
    // The cuts fall in the first bytes, around the start of the thumbnail, in the middle and near
    // the end. The last one removes 17 bytes, one more than the 16 that the decoder reports as
    // trailing.
    for (size_t cut : {size_t(0), size_t(3), size_t(6), size_t(40), size_t(49), good.size() / 2, good.size() - 20,
                       good.size() - 17})
        check(good.substr(0, cut), true, "cut at " + std::to_string(cut));
    // The header's counts made hostile.
    auto patch = [&](size_t at, uint32_t v) {
        std::string b = good;
        for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
        return b;
    };
    check(patch(37, 0x7FFFFFFF), true, "huge thumbnail width");
    check(patch(37, 0xFFFFFFFF), true, "negative thumbnail width");
    const size_t tw = static_cast<uint8_t>(good[37]) | static_cast<uint8_t>(good[38]) << 8;
    const size_t th = static_cast<uint8_t>(good[41]) | static_cast<uint8_t>(good[42]) << 8;
    // The width follows the 45-byte header, the thumbnail at four bytes a pixel and the 30-byte
    // block. For 100 x 100 pixels that is 45 + 40000 + 30 = 40075, with the height four bytes
    // later.
    const size_t wAt = 45 + 4 * tw * th + 30;
    check(patch(wAt, 5000), true, "width beyond the grid");
    check(patch(wAt + 4, 0), true, "zero height");
    // The fixed seed gives the same 300 copies on every run, so a failure can be repeated from its
    // number.
    std::mt19937 rng(20);
    for (int i = 0; i < 300; ++i) {
        std::string b = good;
        for (int k = 0; k < 4; ++k) {
            const size_t at = rng() % b.size();
            b[at] = static_cast<char>(rng() & 0xFF);
        }
        // A random change may hit a pixel or a colour and leave a readable file, so success is
        // allowed here.
        check(b, false, "random change " + std::to_string(i));
    }
}

TEST(XsProReal48, DecodesTheSixByteReal) {
    // The first byte is the exponent, where 0x81 stands for 2^0, and the top bit of the last byte
    // is the sign. So 0x82 with an empty fraction and the sign set gives -2.
    const unsigned char one[6] = {0x81, 0, 0, 0, 0, 0};
    const unsigned char pi[6] = {0x82, 0xDC, 0x80, 0xCF, 0x0F, 0x49};
    const unsigned char minusTwo[6] = {0x82, 0, 0, 0, 0, 0x80};
    // An exponent byte of 0 means zero, whatever the other five bytes hold.
    const unsigned char zero[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_FLOAT_EQ(XsProReal48(one), 1.0f);
    EXPECT_NEAR(XsProReal48(pi), 3.14159f, 1e-5);
    EXPECT_FLOAT_EQ(XsProReal48(minusTwo), -2.0f);
    EXPECT_FLOAT_EQ(XsProReal48(zero), 0.0f);
}

} // namespace
