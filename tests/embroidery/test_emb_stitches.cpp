// The machine stitch list: fitting, pen ordering, grouping, quilting
// conversion; the export frame (longest stitch, move splitting, dispatcher);
// the companion files.
#include "EmbTestSupport.h"

#include "core/c_Paths.h"
#include "embroidery/b_EmbCompanion.h"
#include "embroidery/b_EmbThreads.h"

using namespace tme;
using namespace tmtest;

using EmbStitchList = EmbTest;

TEST_F(EmbStitchList, FitShiftsToTwentyAndTurnsYUnlessKept) {
    for (bool keepY : {false, true}) {
        Design({Rec(-50, -30, 1), Rec(-10, -80, 1), Rec(-40, -5, 1)}, 1);
        EmbMinX = -50;
        EmbMaxX = -10;
        EmbMinY = -80;
        EmbMaxY = -5;
        EmbDesignFit(keepY);
        const auto r = LiveRecords();
        EXPECT_EQ(r[0].X, 20);
        EXPECT_EQ(r[1].X, 60);
        if (keepY) {
            EXPECT_EQ(r[0].Y, 70);
            EXPECT_EQ(r[1].Y, 20);
            EXPECT_EQ(r[2].Y, 95);
        } else {
            // The largest y read becomes 20: the mirror image of the above.
            EXPECT_EQ(r[0].Y, 45);
            EXPECT_EQ(r[1].Y, 95);
            EXPECT_EQ(r[2].Y, 20);
        }
        EXPECT_EQ(PatWidth, 6);   // floor(40 x 0.1 + 2.5)
        EXPECT_EQ(PatHeight, 10); // floor(75 x 0.1 + 2.5)
        EXPECT_EQ(PatFabricX, 254);
        EXPECT_EQ(CellGrid.Width(), 6);
        EXPECT_EQ(Pens[1].Strands[1], 1);
        EXPECT_EQ(Pens[1].UsedBy, EmbMachineStitchBit);
    }
}

TEST_F(EmbStitchList, FitSizesAndLimits) {
    Design({Rec(0, 0, 1), Rec(4000, 0, 1)}, 1);
    EmbMinX = 0, EmbMaxX = 4000, EmbMinY = 0, EmbMaxY = 0;
    EmbDesignFit(false);
    EXPECT_EQ(PatWidth, 402);

    Design({}, 1);
    EmbReadStateReset(65536);
    EmbDesignFit(false);
    EXPECT_EQ(PatWidth, 3);
    EXPECT_EQ(PatHeight, 3);

    // An extent beyond 32767 units is refused before anything changes.
    Design({Rec(-20000, 0, 1), Rec(20000, 0, 1)}, 1);
    EmbMinX = -20000, EmbMaxX = 20000, EmbMinY = 0, EmbMaxY = 0;
    const auto before = LiveRecords();
    EXPECT_EQ(ErrorOf([] { EmbDesignFit(false); }), ErrOverflow);
    EXPECT_EQ(LiveRecords(), before);
}

TEST_F(EmbStitchList, MoveByIsOverflowChecked) {
    EmbReadStateReset(65536);
    EmbMoveBy(5, -7);
    EmbMoveBy(-10, 2);
    EXPECT_EQ(EmbCurX, -5);
    EXPECT_EQ(EmbMinX, -5);
    EXPECT_EQ(EmbMaxX, 5);
    EXPECT_EQ(EmbMinY, -7);
    EmbCurX = INT32_MAX - 1;
    EXPECT_EQ(ErrorOf([] { EmbMoveBy(5, 0); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { EmbStitchAppend(40000, 0, 1, 0); }), ErrOverflow);
}

// A read that needs one byte more than the file has left stops with
// ErrImportPastEnd and moves nothing; one that fits takes its bytes.
TEST_F(EmbStitchList, TheByteReaderStopsAtTheEnd) {
    struct Read {
        const char* name;
        size_t width;
        void (*read)(EmbByteReader&);
    } reads[] = {{"U8", 1, [](EmbByteReader& r) { r.U8(); }},
                 {"I16", 2, [](EmbByteReader& r) { r.I16(); }},
                 {"I32", 4, [](EmbByteReader& r) { r.I32(); }},
                 {"F32", 4, [](EmbByteReader& r) { r.F32(); }},
                 {"Text 3", 3, [](EmbByteReader& r) { r.Text(3); }}};
    for (const Read& rd : reads) {
        SCOPED_TRACE(rd.name);
        const std::string bytes = std::string(1, 'x') + std::string(rd.width, '\x7F');
        EmbByteReader fits(bytes);
        fits.Skip(1);
        rd.read(fits);
        EXPECT_TRUE(fits.AtEnd());
        EmbByteReader shortOne(bytes);
        shortOne.Skip(2);
        EXPECT_EQ(ErrorOf([&] { rd.read(shortOne); }), ErrImportPastEnd);
        EXPECT_EQ(shortOne.Pos(), 2u);
    }
    // (The reader holds the bytes it reads by reference: they outlive it.)
    const std::string twoBytes("\x34\x12", 2);
    EmbByteReader two(twoBytes);
    EXPECT_EQ(two.U16(), 0x1234);
}

TEST_F(EmbStitchList, PensByUseFollowsTheRuns) {
    // Pens used in the order 2, 1.
    Design({Rec(0, 0, 2), Rec(1, 0, 2), Rec(2, 0, 1)}, 2);
    Pens[1].FlossNo[1] = "one";
    Pens[2].FlossNo[1] = "two";
    EmbPensByUse();
    EXPECT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[1].FlossNo[1], "two");
    EXPECT_EQ(LiveRecords()[0].Pen, 1);
    EXPECT_EQ(LiveRecords()[2].Pen, 2);

    // Pen 2 unused: dropped, pen 3 becomes pen 2.
    Design({Rec(0, 0, 1), Rec(1, 0, 3)}, 3);
    Pens[3].FlossNo[1] = "three";
    EmbPensByUse();
    EXPECT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[2].FlossNo[1], "three");
    EXPECT_EQ(LiveRecords()[1].Pen, 2);
    EXPECT_EQ(Pens[3], PalEnt{});

    // Already in run order: nothing changes, not even the pens.
    Design({Rec(0, 0, 1), Rec(1, 0, 2)}, 2);
    const auto pens = Pens;
    EmbPensByUse();
    EXPECT_EQ(Pens, pens);

    // A stitch of a pen beyond the pens fails before anything changes.
    Design({Rec(0, 0, 1), Rec(1, 0, 3)}, 2);
    const auto before = LiveRecords();
    EXPECT_NE(ErrorOf([] { EmbPensByUse(); }), 0);
    EXPECT_EQ(LiveRecords(), before);
}

// Grouping by pen keeps the order within a pen, and every run that it takes
// away from the record before it starts from where that record stood: a
// jump there, unless the run begins with a jump or the record now before it
// stands there already. The run of the first record starts where that
// record stands (nothing of the design stands before it).
TEST_F(EmbStitchList, GroupingKeepsTheOrderWithinAPen) {
    Design({Rec(1, 0, 2), Rec(2, 0, 1), Rec(3, 0, 2)}, 2);
    EmbGroupByPen();
    EXPECT_EQ(LiveRecords(), (std::vector<PointRecord>{Rec(1, 0, 1, 1), Rec(2, 0, 1), Rec(1, 0, 2, 1), Rec(1, 0, 2),
                                                       Rec(2, 0, 2, 1), Rec(3, 0, 2)}));
    EXPECT_EQ(EmbStitchCount, 6);
    EXPECT_EQ(EmbJumpCount, 3);

    // A run that starts with a jump needs none; one whose new neighbour ends
    // where its old one did needs none either.
    Design({Rec(5, 0, 1), Rec(9, 9, 2, 1), Rec(9, 0, 2), Rec(5, 0, 1, 1), Rec(7, 0, 1), Rec(8, 1, 3), Rec(7, 0, 2)},
           3);
    EmbGroupByPen();
    EXPECT_EQ(LiveRecords(), (std::vector<PointRecord>{Rec(5, 0, 1), Rec(5, 0, 1, 1), Rec(7, 0, 1), Rec(9, 9, 2, 1),
                                                       Rec(9, 0, 2), Rec(8, 1, 2, 1), Rec(7, 0, 2), Rec(8, 1, 3)}));
    EXPECT_EQ(EmbJumpCount, 3);

    // Records already grouped stay as they are; a record of a pen beyond
    // the pens fails before anything changes.
    Design({Rec(1, 0, 1), Rec(2, 0, 1), Rec(3, 0, 2, 1), Rec(4, 0, 2)}, 2);
    const auto grouped = LiveRecords();
    EmbGroupByPen();
    EXPECT_EQ(LiveRecords(), grouped);
    Design({Rec(1, 0, 2), Rec(2, 0, 3)}, 2);
    const auto before = LiveRecords();
    EXPECT_NE(ErrorOf([] { EmbGroupByPen(); }), 0);
    EXPECT_EQ(LiveRecords(), before);
}

TEST_F(EmbStitchList, ConvertToQuiltingKeepsEveryPointAndOneBlackPen) {
    Design({Rec(20, 30, 1), Rec(25, 30, 2, 1), Rec(40, 50, 2)}, 2);
    EmbStitchesToRuns();
    ASSERT_EQ(EmbRunCount, 3);
    EXPECT_EQ(EmbRuns[1], (PathPoint{100, 200, 0}));
    EXPECT_EQ(EmbRuns[2], (PathPoint{150, 200, 0}));
    EXPECT_EQ(EmbRunJumpCount, 0);
    EXPECT_EQ(EmbStitchCount, 0);
    EXPECT_EQ(EmbJumpCount, 0);
    EXPECT_EQ(PenCount, 1);
    EXPECT_EQ(Pens[1].FlossNo[1], "310");
    EXPECT_EQ(Pens[1].Colors[1], Color(0x070605));
    EXPECT_EQ(Pens[2], PalEnt{});
}

TEST_F(EmbStitchList, PenFinishingMakesUnknownPensCustom) {
    PenCount = 2;
    Pens[2].MakerCode[1] = "DMC";
    EmbPenFinish();
    EXPECT_EQ(Pens[1].MakerCode[1], "CUS");
    EXPECT_EQ(Pens[1].FlossNo[1], "1");
    EXPECT_EQ(Pens[1].MakerName[1], "Custom");
    EXPECT_EQ(Pens[1].MakerByte[1], 253);
    EXPECT_EQ(Pens[2].MakerCode[1], "DMC");
    EXPECT_EQ(Pens[2].Symbol, 34);
    EXPECT_EQ(Pens[2].SymbolFont, "TestSymbols");
}

// ---------------------------------------------------------------------------
// Export frame

using EmbExportFrame = EmbTest;

TEST_F(EmbExportFrame, LongestStitchFollowsTheSetting) {
    CfgEmbMaxLg = 0;
    EXPECT_EQ(EmbMaxStitchLen(), 10);
    CfgEmbMaxLg = 22;
    EXPECT_EQ(EmbMaxStitchLen(), 120);
    CfgEmbMaxLg = 99;  // a setting beyond its list stays within the formats
    EXPECT_EQ(EmbMaxStitchLen(), 120);
}

TEST_F(EmbExportFrame, MoveSplitPieces) {
    struct Case {
        float limit;
        int dx, dy;
        std::vector<std::array<int32_t, 2>> pieces;
    };
    const Case cases[] = {
        {121, 300, 0, {{121, 0}, {121, 0}, {58, 0}}},
        {121, -122, 0, {{-121, 0}, {-1, 0}}},
        {120, 0, -250, {{0, -119}, {0, -119}, {0, -12}}},
        {121, 200, 150, {{96, 72}, {96, 72}, {8, 6}}},
        {121, 121, 11, {{121, 11}}},
        {120, 125, 5, {{119, 4}, {6, 1}}},
        {10, -37, 23, {}},
    };
    for (const Case& c : cases) {
        EmbMoveLimit = {c.limit, c.limit};
        EmbPieces.clear();
        EmbPieceCount = 0;
        EmbMoveSplit(c.dx, c.dy, false);
        if (!c.pieces.empty()) {
            EXPECT_EQ(EmbPieces, c.pieces) << c.dx << "," << c.dy;
        }
        // The pieces add up to the move and none is longer than the limit.
        int sx = 0, sy = 0;
        for (const auto& p : EmbPieces) {
            sx += p[0];
            sy += p[1];
            EXPECT_LE(std::hypot(p[0], p[1]), c.limit + 0.5);
        }
        EXPECT_EQ(sx, c.dx);
        EXPECT_EQ(sy, c.dy);
        EXPECT_EQ(EmbPieceCount, static_cast<int32_t>(EmbPieces.size()));
    }
}

TEST_F(EmbExportFrame, UnknownCodesWriteNothingAndSaySo) {
    Design({Rec(0, 0, 1), Rec(10, 0, 1)}, 1);
    for (int16_t code : {int16_t{3}, int16_t{51}, int16_t{0}}) {
        EXPECT_EQ(Export(code, "x" + std::to_string(code)), "");
        EXPECT_FALSE(FileExists(ExportFileName));
        EXPECT_FALSE(EmbWriteMessage.empty());
    }
    // An empty stitch list writes no file either.
    Design({}, 1);
    EXPECT_EQ(Export(kEmbExportDst, "empty.dst"), "");
    EXPECT_FALSE(FileExists(ExportFileName));
    EXPECT_NE(EmbWriteMessage.find("no stitches"), std::string::npos) << EmbWriteMessage;
}

TEST_F(EmbExportFrame, PenOrderFollowsTheColourBlocks) {
    Design({Rec(0, 0, 2), Rec(1, 0, 1), Rec(2, 0, 2), Rec(3, 0, 2)}, 3);
    EmbPenOrderByRuns();
    EXPECT_EQ(ExportPenCount, 3);
    EXPECT_EQ(ExportPenOrder, (std::vector<int16_t>{0, 2, 1, 2}));
}

// ---------------------------------------------------------------------------
// Companion files

using EmbCompanion = EmbTest;

TEST_F(EmbCompanion, InfoFileWrittenAndReadBack) {
    Design({Rec(0, 0, 1), Rec(635, 254, 2)}, 2);
    Pens[1].FlossName[1] = "Black";
    Pens[1].FlossNo[1] = "310";
    PatAuthor = "Ann";
    ExportFileName = dir_.file("rose.dst");
    EmbPenOrderByRuns();
    EmbCompanionWrite(true);
    const std::string txt = ReadFile(dir_.file("rose.txt"));
    EXPECT_EQ(txt,
              "Product Name: rose\r\n"
              "Number of colors used in sewout: 2 \r\n"
              "Size: 2.5(w) X 1(h) (63.5 X 25.4mm)\r\n"
              "Stitches: 2 \r\n"
              "CC1: Black DMC 310\r\n"
              "CC2: Thread2 DMC 302\r\n"
              "\r\n"
              "Author:  Ann\r\n");
    EXPECT_EQ(Hex(ReadFile(dir_.file("rose.edr"))), Hex(Out().i32(0x102030).i32(0x204060).b));
    EXPECT_EQ(ReadFile(dir_.file("rose.rgb")), ReadFile(dir_.file("rose.edr")));
    const std::string o = ReadFile(dir_.file("rose.00o"));
    ASSERT_EQ(o.size(), 130u + 2 * 43);
    EXPECT_EQ(o.substr(130, 31), "310 Black" + std::string(22, ' '));

    PatternReset(false);
    ImportFileName = dir_.file("rose.dst");
    PenCount = 2;
    EXPECT_TRUE(EmbInfoFileRead());
    EXPECT_EQ(Pens[1].FlossName[1], "Black");
    EXPECT_EQ(Pens[1].MakerCode[1], "DMC");
    EXPECT_EQ(Pens[1].FlossNo[1], "310");
    EXPECT_EQ(Pens[2].FlossNo[1], "302");
    EXPECT_EQ(PatAuthor, "Ann");
}

TEST_F(EmbCompanion, InfoFileRemarksUnknownMakersAndOtherDesigns) {
    WriteFile(dir_.file("all.txt"), "Product Name: other\r\nCC1: Red DMC 666\r\n"
                                    "Product Name: leaf\r\nCC12: Light Blue DMC 3755 - soft\r\n"
                                    "CC2: Odd Acme 12\r\nProduct Name: more\r\nCC3: x DMC 1\r\n");
    ImportFileName = dir_.file("leaf.exp");
    EXPECT_FALSE(EmbInfoFileRead());   // found, but Acme is no known maker
    EXPECT_EQ(Pens[12].FlossNo[1], "3755");
    EXPECT_EQ(PatNotes, "\r\n3755: soft");
    EXPECT_EQ(Pens[1].FlossNo[1], "");
    EXPECT_EQ(Pens[3].FlossNo[1], "");

    // A name that differs in letter case is found by the folder search but
    // its record does not open.
    PatternReset(false);
    ImportFileName = dir_.file("LEAF.exp");
    EXPECT_FALSE(EmbInfoFileRead());
    EXPECT_EQ(Pens[12].FlossNo[1], "");
}

// An info file as other programs lay it out: the thread name is the text
// before the maker less the one blank between them (a second blank stays),
// and a line without a name gives an empty one.
TEST_F(EmbCompanion, AThreadNameIsTheTextBeforeTheMakerLessOneBlank) {
    WriteFile(dir_.file("gold.txt"), "Product Name: gold\r\nCC1: Gold DMC 729\r\nCC2: Old Gold  DMC 680\r\n"
                                     "CC3: DMC 310\r\nCC4: Light Blue DMC 3755 - soft\r\n");
    ImportFileName = dir_.file("gold.exp");
    PenCount = 4;
    EXPECT_TRUE(EmbInfoFileRead());
    EXPECT_EQ(Pens[1].FlossName[1], "Gold");
    EXPECT_EQ(Pens[2].FlossName[1], "Old Gold ");
    EXPECT_EQ(Pens[3].FlossName[1], "");
    EXPECT_EQ(Pens[3].FlossNo[1], "310");
    EXPECT_EQ(Pens[4].FlossName[1], "Light Blue");
    EXPECT_EQ(Pens[4].FlossNo[1], "3755");
}

TEST_F(EmbCompanion, ColourFilesAndTheBuiltInPalette) {
    ImportFileName = dir_.file("d.exp");
    EmbColourFileRead();
    EXPECT_EQ(Pens[1].Colors[1], Color(0x800000));
    EXPECT_EQ(Pens[33].Colors[1], Color(0x800000));
    EXPECT_EQ(Pens[40].Colors[1], Pens[8].Colors[1]);
    EXPECT_EQ(Pens[1].FlossName[1], "Default colour");

    PatternReset(false);
    WriteFile(dir_.file("d.edr"), std::string(1200, '\x11'));
    EmbColourFileRead();
    EXPECT_EQ(Pens[255].Colors[1], Color(0x11111111));
    EXPECT_EQ(Pens[256].Colors[1], Color(0));

    PatternReset(false);
    QFile::remove(QString::fromStdString(dir_.file("d.edr")));
    WriteFile(dir_.file("d.col"), "2\r\n1,255,0,0\r\nbad\r\n");
    EmbColourFileRead();
    EXPECT_EQ(Pens[1].Colors[1], RGB(255, 0, 0));
    EXPECT_EQ(Pens[2].Colors[1], Color(0));

    PatternReset(false);
    WriteFile(dir_.file("d.col"), "colours\r\n1,255,0,0\r\n");
    EmbColourFileRead();
    EXPECT_EQ(Pens[1].Colors[1], Color(0));   // no fall-back to the palette

    // A 10o design's .00o with a negative count falls through.
    PatternReset(false);
    ImportFileName = dir_.file("t.10o");
    std::string o(75, '\x01');
    o += Out().i32(1).i32(-1).b + std::string(47, '\x01');
    WriteFile(dir_.file("t.00o"), o);
    EmbColourFileRead();
    EXPECT_EQ(Pens[1].Colors[1], Color(0x800000));
}

TEST_F(EmbCompanion, NumbersWithoutLeadingZeros) {
    EXPECT_EQ(NumberStripZeros("007"), "7");
    EXPECT_EQ(NumberStripZeros("0"), "0");
    EXPECT_EQ(NumberStripZeros("000"), "0");
}

TEST_F(EmbCompanion, ThreadCharts) {
    PecColorsLoad();
    EXPECT_EQ(ThreadTable[20].Number, 900);
    EXPECT_EQ(ThreadTable[20].Name, "Black");
    EXPECT_EQ(ThreadTable[29].Colour, RGB(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(ThreadTable[1].Number, 7);
    for (int k : {0, 62, 255}) {
        EXPECT_EQ(ThreadTable[static_cast<size_t>(k)].Name, "Not Defined");
        EXPECT_EQ(ThreadTable[static_cast<size_t>(k)].Colour, RGB(220, 220, 220));
    }
    JanomeColorsLoad();
    EXPECT_EQ(ThreadTable[44].Number, 246);
    EXPECT_EQ(ThreadTable[44].Name, "Moss Green");
    EXPECT_EQ(ThreadTable[44].Colour, RGB(0x60, 0x85, 0x41));
    EXPECT_EQ(ThreadTable[1].Number, 2);
    EXPECT_EQ(ThreadTable[79].Name, "Not Defined");
    EXPECT_EQ(ThreadTable[62].Name, "Green Dust");
}

TEST_F(EmbCompanion, ThreadColourFromTheMakersPenList) {
    // A pen list: 3 bytes, title, two texts, count, entries (packed number,
    // name, colour).
    const std::string plx = Out()
                                .raw(std::string(3, '\0'))
                                .s8("DMC")
                                .s16("notes")
                                .s16("")
                                .i16(2)
                                .packedText("0309")
                                .s8("Rose")
                                .i32(0x112233)
                                .packedText("0310")
                                .s8("Black")
                                .i32(0x050607)
                                .b;
    WriteFile(FolderPalettes + "/DMC.plx", plx);
    EXPECT_EQ(ThreadColourLookup(Color(0xABCDEF), "DMC", "310"), Color(0x050607));
    EXPECT_EQ(ThreadColourLookup(Color(0xABCDEF), "DMC", "999"), Color(0xABCDEF));
    EXPECT_EQ(ThreadColourLookup(Color(0xABCDEF), "ANC", "310"), Color(0xABCDEF));
    // A pen list that ends early is an error for the calling reader.
    WriteFile(FolderPalettes + "/DMC.plx", plx.substr(0, plx.size() - 2));
    EXPECT_NE(ErrorOf([] { ThreadColourLookup(Color(0), "DMC", "310"); }), 0);
}
