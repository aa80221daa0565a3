// Machine designs end to end: a cross-stitch pattern converted by the File
// menu command carries trim pairs that the DST writer puts out as the
// machine's trim jumps; DST files with jumps after their last stitch and PES
// files whose blocks name their threads out of order (fixtures from
// tests/tools/emb_encode.py); the histogram's pen swatch.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "embroidery/EmbTestSupport.h"
#include "core/c_Lang.h"
#include "mainwindow/b_FileCommands.h"
#include "core/UI_TellMe.h"
#include "embroidery/UI_EmbHisto.h"
#include "embroidery/UI_EmbSet.h"
#include "embroidery/b_EmbConvert.h"
#include "editor/UI_Editor.h"
#include "mainwindow/b_PatternConversions.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"

namespace tmtest {
namespace {

using namespace tme;

class EmbChecks : public EmbTest {
protected:
    void SetUp() override {
        EmbTest::SetUp();
        ObjectTableReset();
        WindowTableReset();
    }
    void TearDown() override {
        // The windows a conversion opened close without asking.
        for (int16_t s = 1; s <= kWindowSlotMax; ++s)
            if (UI_Editor* f = EditorOfSlot(s)) {
                WindowFlagsClear(s, 0x80);
                f->CloseFromProgram();
            }
        QApplication::processEvents();
        ObjectTableReset();
        WindowTableReset();
        EmbTest::TearDown();
    }
    // A window holding the live pattern.
    static int16_t WindowOfLive() {
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        return slot;
    }
};

// Two islands of two colours: the needle jumps between them and changes
// colour, so the converted design cuts its thread there with trim pairs,
// whatever the last export left in EmbTrimPairs; the DST file written from
// it holds each pair as the three jumps 45 01 83, 0A 01 83, 88 01 83 that
// come back where they began, the independent decoder follows the design
// record by record, and reading the file gives the trims back.
TEST_F(EmbChecks, AConvertedCrossStitchPatternCarriesTrimPairsIntoDst) {
    PatWidth = 30;
    PatHeight = 20;
    PatternReset(true);
    PenCount = 2;
    for (int16_t p = 1; p <= 2; ++p) {
        PalEnt& pen = Pens[static_cast<size_t>(p)];
        pen.MakerCode[1] = "DMC";
        pen.MakerName[1] = "DMC";
        pen.FlossNo[1] = p == 1 ? "310" : "666";
        pen.Colors[0] = pen.Colors[1] = Color(p == 1 ? 0x101010 : 0x2020E0);
        pen.Strands[1] = 2;
    }
    CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}};
    for (int y = 2; y <= 5; ++y)
        for (int x = 2; x <= 5; ++x) {
            CellGrid(x, y) = 1;            // pen 1, top left
            CellGrid(x + 20, y + 12) = 1;  // pen 1 again, far away
            CellGrid(x + 20, y) = 2;       // pen 2
        }
    WindowOfLive();
    EmbTrimPairs = 0;   // as a non-DST export leaves it
    const int16_t source = CurrentWindow;
    {
        auto accept = WhenShown<UI_EmbSet>([](UI_EmbSet& f) { QTest::mouseClick(f.cBtn[1], Qt::LeftButton); });
        ASSERT_EQ(PatternConvert(91), 1) << PatternConvertMessage;
    }
    // The design opened in a window of its own.
    const int16_t newWindow = CurrentWindow;
    ASSERT_NE(newWindow, source);
    ASSERT_NE(WindowIfUsed(newWindow), nullptr);
    ObjectOfWindow(newWindow)->ClassSetData(0, 0);
    ASSERT_GT(EmbStitchCount, 20);
    // Every trim start is followed by its end, both on the stitch before them.
    int pairs = 0;
    for (int32_t i = 2; i <= EmbStitchCount; ++i) {
        const PointRecord& r = EmbStitches[static_cast<size_t>(i)];
        if (r.Flag != 2) continue;
        ASSERT_LT(i, EmbStitchCount);
        const PointRecord& back = EmbStitches[static_cast<size_t>(i + 1)];
        const PointRecord& before = EmbStitches[static_cast<size_t>(i - 1)];
        EXPECT_EQ(back.Flag, 3) << i;
        EXPECT_EQ(std::make_pair(r.X, r.Y), std::make_pair(before.X, before.Y)) << i;
        EXPECT_EQ(std::make_pair(back.X, back.Y), std::make_pair(before.X, before.Y)) << i;
        ++pairs;
    }
    EXPECT_GE(pairs, 2);   // between the islands of pen 1, and at the colour change

    const std::string dst = Export(kEmbExportDst, "converted.dst");
    ASSERT_FALSE(dst.empty()) << EmbWriteMessage;
    int written = 0;
    for (size_t at = 512; at + 6 <= dst.size(); at += 3)
        if (dst.compare(at, 9, std::string("\x45\x01\x83\x0A\x01\x83\x88\x01\x83", 9)) == 0) ++written;
    EXPECT_EQ(written, pairs);
    const std::string verdict = Decode("dst", ExportFileName, 121, 121);
    EXPECT_EQ(verdict.substr(0, 2), "OK") << verdict;
    const auto design = LiveRecords();
    ASSERT_EQ(Import(ExportFileName, EmbReadDst), kReaderTrue) << EmbReadMessage;
    int read = 0, readStitches = 0, stitches = 0;
    for (const auto& r : LiveRecords()) {
        read += r.Flag == 2 ? 1 : 0;
        readStitches += r.Flag == 0 ? 1 : 0;
    }
    for (const auto& r : design) stitches += (r.Flag == 0 || r.Flag >= 4) ? 1 : 0;
    EXPECT_EQ(read, pairs);
    EXPECT_EQ(readStitches, stitches);
}

// File > Convert to embroidery on the largest pattern, 4000 x 4000 full
// crosses: refused at once with the message that names the fewest stitches
// and the limit, before any stitch is made, no window opened and the source
// left as it was.
TEST_F(EmbChecks, TheLargestPatternIsRefusedBeforeAnyWorkNamingTheLimit) {
    PatWidth = kGridCellsMax;
    PatHeight = kGridCellsMax;
    PatternReset(true);
    PenCount = 2;
    for (int16_t p = 1; p <= 2; ++p) {
        Pens[size_t(p)].FlossNo[1] = p == 1 ? "310" : "666";
        Pens[size_t(p)].Colors[0] = Pens[size_t(p)].Colors[1] = Color(p == 1 ? 0x101010 : 0x2020E0);
        Pens[size_t(p)].Strands[1] = 2;
    }
    CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}};
    for (int y = 1; y <= PatHeight; ++y)
        for (int x = 1; x <= PatWidth; ++x) CellGrid(x, y) = int16_t(1 + (x / 50 + y / 50) % 2);
    const int16_t source = WindowOfLive();
    const int32_t before = ObjectOfWindow(source)->CellGrid(17, 4000);
    EmbStitches.assign(1, PointRecord{});
    EmbStitchCount = 0;
    std::string told;
    {
        auto accept = WhenShown<UI_EmbSet>([](UI_EmbSet& f) { QTest::mouseClick(f.cBtn[1], Qt::LeftButton); });
        auto notice = WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            told = f.Txt->text().toStdString();
            f.Btn[0]->click();
        });
        FileMenuClick(91);
    }
    const int64_t least = int64_t(kGridCellsMax) * kGridCellsMax * (EmbShapePointCount - 1);
    EXPECT_EQ(PatternConvertMessage, LangText(0x3A42, std::to_string(least), std::to_string(kEmbConvertRecordsMax)));
    EXPECT_NE(told.find(std::to_string(kEmbConvertRecordsMax)), std::string::npos) << told;
    EXPECT_NE(told.find(std::to_string(least)), std::string::npos) << told;
    EXPECT_EQ(EmbStitchCount, 0);
    EXPECT_EQ(CurrentWindow, source);
    int windows = 0;
    for (int16_t s = 1; s <= kWindowSlotMax; ++s) windows += WindowIfUsed(s) != nullptr;
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(ObjectOfWindow(source)->CellGrid(17, 4000), before);
}

// A pattern 4000 cells wide is sewn at a smaller step than the one chosen
// (its cells at 0.8 mm): the design takes the size of its stitches, every
// stitch inside it, and opens in a window of its own.
TEST_F(EmbChecks, AWidePatternBecomesADesignOfTheSizeItWasSewnAt) {
    PatWidth = 4000;
    PatHeight = 30;
    PatternReset(true);
    PenCount = 1;
    Pens[1].FlossNo[1] = "310";
    Pens[1].Colors[0] = Pens[1].Colors[1] = Color(0x101010);
    Pens[1].Strands[1] = 2;
    CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    for (int x = 1; x <= 4000; x += 997) CellGrid(x, 1 + x % 30) = 1;
    CellGrid(4000, 30) = 1;
    const int16_t source = WindowOfLive();
    {
        auto accept = WhenShown<UI_EmbSet>([](UI_EmbSet& f) { QTest::mouseClick(f.cBtn[1], Qt::LeftButton); });
        ASSERT_EQ(PatternConvert(91), 1) << PatternConvertMessage;
    }
    EXPECT_GE(EmbCrossSize, 2);   // the step chosen stays
    ASSERT_NE(CurrentWindow, source);
    ObjectOfWindow(CurrentWindow)->ClassSetData(0, 0);
    // (4000 + 2) x 0.8 mm, less 2: 3200 mm, and one more for the ties of
    // the last cross (3 units right of its corner at 32000).
    EXPECT_EQ(PatWidth, 3201);
    int16_t right = 0;
    for (int32_t i = 1; i <= EmbStitchCount; ++i) right = std::max(right, EmbStitches[size_t(i)].X);
    EXPECT_GT(right, 31990);
    EXPECT_LE(right, PatWidth * 10);
}

// Jumps after the last stitch belong to the last pen that stitched: whether
// the file ends with its end record, has a colour change before the jumps,
// or was cut before the end record, every record names a pen of the design,
// no pen is left without a stitch, and the stitches keep their pens.
TEST_F(EmbChecks, DstJumpsAfterTheLastStitchStayWithItsPen) {
    struct Case {
        const char* name;
        const char* events;
        size_t cut;          // bytes taken off the end (4: the end record and 1A)
        int16_t pens;        // pens that stitched
        int jumps = 2;       // jumps read
    };
    const Case cases[] = {
        {"plain", R"([["stitch", 0, 0], ["stitch", 20, 0], ["stitch", 0, 20], ["jump", 40, 0], ["jump", 0, 40]])", 0, 1},
        {"change", R"([["stitch", 0, 0], ["stitch", 20, 0], ["color"], ["jump", 40, 0], ["jump", 0, 40]])", 0, 1},
        {"uncut", R"([["stitch", 0, 0], ["stitch", 20, 0], ["color"], ["stitch", 5, 5], ["color"], ["jump", 40, 0],
                      ["jump", 0, 40]])", 4, 2},
        // Records after an end record are not design.
        {"after", R"([["stitch", 0, 0], ["stitch", 20, 0], ["raw", [0, 0, 243]], ["jump", 40, 0], ["jump", 0, 40]])",
         0, 1, 0},
    };
    for (const Case& c : cases) {
        std::string path = Encode("dst", std::string(c.name) + ".dst", std::string(R"({"events": )") + c.events + "}");
        if (c.cut > 0) {
            const std::string bytes = ReadFile(path);
            WriteFile(path, bytes.substr(0, bytes.size() - c.cut));
        }
        ASSERT_EQ(Import(path, EmbReadDst), kReaderTrue) << c.name << ": " << EmbReadMessage;
        EXPECT_EQ(PenCount, c.pens) << c.name;
        std::vector<int> stitchesOf(static_cast<size_t>(PenCount) + 1, 0);
        int jumps = 0;
        for (int32_t i = 1; i <= EmbStitchCount; ++i) {
            const PointRecord& r = EmbStitches[static_cast<size_t>(i)];
            ASSERT_GE(r.Pen, 1) << c.name << " record " << i;
            ASSERT_LE(r.Pen, PenCount) << c.name << " record " << i;
            if (r.Flag == 0) ++stitchesOf[static_cast<size_t>(r.Pen)];
            else ++jumps;
        }
        for (int16_t p = 1; p <= PenCount; ++p) EXPECT_GT(stitchesOf[static_cast<size_t>(p)], 0) << c.name << " pen " << p;
        EXPECT_EQ(jumps, c.jumps) << c.name;
        if (c.jumps == 0) continue;
        // The last jump lies 40 units right of and 40 above the last stitch (the design's y grows downward).
        const PointRecord& last = EmbStitches[static_cast<size_t>(EmbStitchCount)];
        const PointRecord& before = EmbStitches[static_cast<size_t>(EmbStitchCount - 2)];
        EXPECT_EQ(before.Flag, 0) << c.name;
        EXPECT_EQ(last.X - before.X, 40) << c.name;
        EXPECT_EQ(last.Y - before.Y, -40) << c.name;
    }
}

// PES version 5 and later: each block names its thread by its index in the
// file's thread list, whichever block comes first and however often a
// thread returns.
TEST_F(EmbChecks, PesThreadsFollowTheBlocksColourIndexes) {
    const std::string path = Encode(
        "pes", "order.pes",
        R"({"version": 50, "name": "Order", "threads": [["1001", [10, 20, 30], "Green", "MA Rayon"],)"
        R"( ["2002", [200, 0, 0], "Red", "MA Rayon"], ["3003", [0, 0, 200], "Blue", "MA Rayon"]], "blocks": [)"
        R"({"t": 1, "colour": 2, "points": [[0, 0], [5, 5], [9, 9]]},)"
        R"({"t": 0, "colour": 0, "points": [[19, 9], [29, 9]]},)"
        R"({"t": 0, "colour": 2, "points": [[29, 19]]},)"
        R"({"t": 0, "colour": 1, "points": [[39, 19], [49, 29]]}]})");
    ASSERT_EQ(Import(path, EmbReadPes), kReaderTrue) << EmbReadMessage;
    ASSERT_EQ(PenCount, 4);
    const char* want[] = {"", "3003", "1001", "3003", "2002"};
    const Color colour[] = {Color(0), RGB(0, 0, 200), RGB(10, 20, 30), RGB(0, 0, 200), RGB(200, 0, 0)};
    for (int16_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(Pens[static_cast<size_t>(p)].FlossNo[1], want[p]) << p;
        EXPECT_EQ(Pens[static_cast<size_t>(p)].Colors[1], colour[p]) << p;
        EXPECT_EQ(Pens[static_cast<size_t>(p)].MakerCode[1], "MAR") << p;
    }
}

// The histogram's swatch shows the chosen pen's colour and, over it, the
// pen's symbol in the contrasting colour.
TEST_F(EmbChecks, HistogramSwatchShowsThePensColourAndSymbol) {
    auto o = std::make_shared<c_Object>();
    o->Width = 20;
    o->Height = 20;
    o->Pens.resize(3);
    o->PenCount = 2;
    for (int16_t p = 1; p <= 2; ++p) {
        PalEnt& pen = o->Pens[static_cast<size_t>(p)];
        pen.MakerCode[1] = "DMC";
        pen.FlossNo[1] = p == 1 ? "310" : "3865";
        pen.Colors[1] = Color(p == 1 ? 0x000000 : 0xFFFFFF);
        pen.Symbol = 'X';
        pen.SymbolFont = "Arial";
    }
    o->EmbStitches = {PointRecord{}, PointRecord{20, 20, 1, 0}, PointRecord{45, 20, 1, 0}, PointRecord{70, 20, 2, 0},
                      PointRecord{70, 45, 2, 0}};
    o->EmbStitchCount = 4;
    o->ColorSort();
    const int16_t style = CfgDispStyl;
    CfgDispStyl = 0;
    UI_EmbHisto form(*o);
    form.show();
    for (int row = 1; row <= 2; ++row) {
        form.Pen->setCurrentIndex(row);
        const int16_t p = static_cast<int16_t>(form.Pen->itemData(row).toInt());
        const QImage swatch = form.Col->Image().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(swatch.isNull());
        const QRgb back = p == 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        int same = 0, contrast = 0;
        for (int y = 0; y < swatch.height(); ++y)
            for (int x = 0; x < swatch.width(); ++x) {
                const QRgb c = swatch.pixel(x, y) & 0xFFFFFF;
                if (c == (back & 0xFFFFFF)) ++same;
                else if (qGray(c) > 128 ? p == 1 : p == 2) ++contrast;
            }
        EXPECT_GT(same, swatch.width() * swatch.height() / 2) << "pen " << p;
        EXPECT_GT(contrast, 3) << "pen " << p << ": the symbol is missing";
    }
    CfgDispStyl = style;
}

} // namespace
} // namespace tmtest
