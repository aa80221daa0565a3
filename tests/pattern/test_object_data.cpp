// The pattern object's life: creation from the live pattern, its end, the
// small getters, and the copies to and from the live pattern.
#include "ObjectTestSupport.h"

#include <QDir>

#include "core/b_Colors.h"
#include "core/c_Lang.h"
#include "pattern/b_StitchedFonts.h"

using namespace tme;
using namespace tmtest;

namespace {

class ObjectDataTest : public ObjectTest {
protected:
    // A live pattern of 5 x 4 cells with two pens, a few cells, stitches of
    // each kind, line records, a placement, a repeat block and a charm.
    void FillLive() {
        PatWidth = 5;
        PatHeight = 4;
        PatFabricX = 16;
        PatFabricY = 12;
        PatZoom = 3.0f;
        PatFromPicture = -1;
        PatTitle = "Live";
        PatEmail = "x@y";
        tme::PenCount = 2;
        tme::Pens.assign(3, PalEnt{});
        tme::Pens[1] = SamplePen(1);
        tme::Pens[2] = SamplePen(2);
        PenOrder = {0, 2, 1};
        tme::CellGrid.Redim(5, 4);
        tme::CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{1, 2, 2, 1, 15}};
        tme::CellGrid(1, 1) = 1;
        tme::CellGrid(3, 3) = 2;
        tme::CellGrid(4, 4) = 1;
        tme::BackStitches = {BSRecord{}, BSRecord{4, 8, 4, 8, 1, 0}, BSRecord{0, 10, 0, 8, 2, 0}};
        tme::BackStitchCount = 2;
        tme::PointRecords = {PointRecord{}, PointRecord{3, 5, 1, 0}, PointRecord{5, 5, 2, 0}};
        tme::PointRecordCount = 2;
        tme::Beads = {PointRecord{}, PointRecord{6, 6, 2, 0}};
        tme::BeadCount = 1;
        tme::EmbStitches = {PointRecord{}, PointRecord{1, 1, 1, 0}, PointRecord{2, 2, 1, 1}, PointRecord{3, 3, 1, 1}};
        tme::EmbStitchCount = 3;
        tme::EmbStitchMarked = 0;
        tme::EmbRuns = {PathPoint{}, PathPoint{1, 1, 0}, PathPoint{2, 2, 3}};
        tme::EmbRunCount = 2;
        tme::EmbRunFlag = -1;
        tme::LineRecords = {BSRecord{}, BSRecord{2, 4, 2, 4, 0, 1}};
        tme::LineRecordCount = 1;
        tme::CharmPlacements = {CharmPlace{}, CharmPlace{9, 1, 2, 3, 4, 5}};
        tme::CharmPlacementCount = 1;
        PatCharm.CharmElementCount = 1;
        PatCharm.CharmElements = {CharmElement{}, CharmElement{3, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}};
        PatCharm.CharmName = "live charm";
    }
};

TEST_F(ObjectDataTest, AnEmptyObjectHasNoPensAndNoGrid) {
    FillLive();
    c_Object o(ObjectCreateInfo{2, 7, true, {0, 0, 0, 0}});
    EXPECT_EQ(o.OwnerWindow, 2);
    EXPECT_EQ(o.ObjectId, 7);
    EXPECT_EQ(o.PenCount, 0);
    EXPECT_TRUE(o.CellGrid.IsSingle());
    EXPECT_EQ(o.ViewOutline, -1);
}

TEST_F(ObjectDataTest, ASnapshotEqualsTheLivePatternCleaned) {
    FillLive();
    tme::CellRecords.push_back(CellRecord{1, 1, 1, 1, 0});   // a duplicate of record 1, used by one cell
    tme::CellRecords.push_back(CellRecord{2, 2, 2, 2, 0});   // used by no cell
    tme::CellGrid(5, 1) = 3;
    tme::Pens[2].Colors[1] = Color(tme::Pens[2].Colors[1].value | 0x5000000);   // a stray top byte
    // The window whose document the object is has its current pen beyond the palette.
    WindowTable[1].InUse = -1;
    WindowTable[1].ObjIndex = 1;
    WindowTable[1].CurPen = 9;
    c_Object o(ObjectCreateInfo{1, 1, false, {0, 0, 0, 0}});
    EXPECT_EQ(o.Width, 5);
    EXPECT_EQ(o.Height, 4);
    EXPECT_EQ(o.FabricX, 16);
    EXPECT_FLOAT_EQ(o.Zoom, 3.0f);
    EXPECT_EQ(o.SourceFlag, -1);
    EXPECT_EQ(o.Title, "Live");
    EXPECT_EQ(o.EMail, "x@y");
    EXPECT_EQ(o.PenCount, 2);
    EXPECT_EQ(o.PenPositions, (std::vector<int16_t>{0, 2, 1}));
    // Cleaned: the duplicate merged into record 1, the unused record gone.
    EXPECT_EQ(o.CellRecords.size(), 3u);
    EXPECT_EQ(o.CellGrid(5, 1), 1);
    EXPECT_EQ(o.CellGrid(3, 3), 2);
    // Normalised: 24-bit thread colours, display colours refreshed, the
    // window's current pen made valid.
    EXPECT_EQ(o.Pens[2].Colors[1].value >> 24, 0u);
    EXPECT_EQ(o.Pens[1].Colors[0], PenColor(o.Pens[1]));
    EXPECT_EQ(o.Pens[2].Colors[0], PenColor(o.Pens[2]));
    EXPECT_EQ(WindowTable[1].CurPen, 1);
    // Sorted: every order of the palette is ready.
    ASSERT_EQ(o.SortIds.size(), 3u);
    EXPECT_EQ(o.SortIds[2][0], 2);
    EXPECT_NE(o.ClassGetSortID(1, 1) + o.ClassGetSortID(2, 1), 0);
    // The undo stacks have their chunk sizes.
    EXPECT_EQ(o.UndoCounters[2 - 2][0], 8192);
    EXPECT_EQ(o.BackStitchCount, 2);
    EXPECT_EQ(o.PointCount, 2);
    EXPECT_EQ(o.BeadCount, 1);
    EXPECT_EQ(o.EmbStitchCount, 3);
    EXPECT_EQ(o.EmbStitchMarked, 2);   // stitches after the first with a flag
    EXPECT_EQ(o.EmbRunMarked, 1);
    EXPECT_EQ(o.EmbRunFlag, -1);
    EXPECT_EQ(o.LineRecordCount, 1);
    EXPECT_EQ(o.CharmPlaceCount, 1);
    EXPECT_EQ(o.CharmPlacements[1], (CharmPlace{9, 1, 2, 3, 4, 5}));
    EXPECT_EQ(o.CharmName, "live charm");
    // No repeat: the repeat block describes the whole pattern as its motif.
    EXPECT_EQ(o.Repeat.MotifWidth, 5);
    EXPECT_EQ(o.Repeat.MotifHeight, 4);
    EXPECT_EQ(o.Repeat.MotifBackStitches, 2);
    EXPECT_EQ(o.Repeat.MotifKnots, 2);
    EXPECT_EQ(o.Repeat.MotifBeads, 1);
}

TEST_F(ObjectDataTest, ACroppedSnapshotHoldsTheRectangleOnly) {
    FillLive();
    tme::PointRecords.push_back(PointRecord{3, 4, 1, 0});   // x 3 lies left of the area
    tme::PointRecordCount = 3;
    c_Object o(ObjectCreateInfo{1, 2, false, {3, 3, 4, 4}});
    EXPECT_EQ(o.Width, 2);
    EXPECT_EQ(o.Height, 2);
    EXPECT_EQ(o.CellGrid(1, 1), 2);   // live (3, 3)
    EXPECT_EQ(o.CellGrid(2, 2), 1);   // live (4, 4)
    EXPECT_EQ(o.CellGrid(2, 1), 0);
    ASSERT_EQ(o.BackStitchCount, 1);
    EXPECT_EQ(o.BackStitches[1], (BSRecord{0, 4, 0, 4, 1, 0}));
    ASSERT_EQ(o.PointCount, 1);       // only the knot at (5, 5)
    EXPECT_EQ(o.PointRecords[1].X, 1);
    EXPECT_EQ(o.BeadCount, 1);
    EXPECT_EQ(o.Beads[1].X, 2);
    EXPECT_EQ(o.CharmPlaceCount, 0);
    EXPECT_EQ(o.LineRecordCount, 0);
    EXPECT_EQ(o.CharmElementCount, 0);   // the charm is not taken when cropped
}

TEST_F(ObjectDataTest, SetDataAndGetDataRoundTrip) {
    c_Object o;
    FillSample(o);
    o.ClassSetData(0, 0);
    EXPECT_EQ(PatWidth, 6);
    EXPECT_EQ(PatFabricY, 18);
    EXPECT_EQ(tme::PenCount, 3);
    EXPECT_EQ(tme::CellGrid, o.CellGrid);
    EXPECT_EQ(tme::EmbRunFlag, -1);
    EXPECT_EQ(PatRepeat, o.Repeat);
    EXPECT_EQ(PatCharm.CharmName, "Rose");
    c_Object back;
    back.ClassGetData();
    // Taking the live pattern gives the fabric its display and symbol colours.
    std::vector<PalEnt> pens = o.Pens;
    pens[0].Colors[0] = pens[0].Colors[1];
    pens[0].Colors[-1] = ContrastColor(pens[0].Colors[1]);
    EXPECT_EQ(back.Pens, pens);
    EXPECT_EQ(back.CellRecords, o.CellRecords);
    EXPECT_EQ(back.CellGrid, o.CellGrid);
    EXPECT_EQ(back.BackStitches, o.BackStitches);
    EXPECT_EQ(back.PointRecords, o.PointRecords);
    EXPECT_EQ(back.Beads, o.Beads);
    EXPECT_EQ(back.EmbStitches, o.EmbStitches);
    EXPECT_EQ(back.EmbRuns, o.EmbRuns);
    EXPECT_EQ(back.LineRecords, o.LineRecords);
    EXPECT_EQ(back.CharmElements, o.CharmElements);
    EXPECT_EQ(back.CharmOutline, o.CharmOutline);
    EXPECT_EQ(back.Repeat, o.Repeat);
    EXPECT_EQ(back.Notes, o.Notes);
    EXPECT_EQ(back.EMail, o.EMail);
}

TEST_F(ObjectDataTest, PensOnlyLeavesTheRestOfTheLivePattern) {
    FillLive();
    c_Object o;
    FillSample(o);
    o.ClassSetData(-1, 0);
    EXPECT_EQ(tme::PenCount, 3);
    EXPECT_EQ(tme::Pens[3], o.Pens[3]);
    EXPECT_EQ(PenOrder, o.PenPositions);
    EXPECT_EQ(PatWidth, 5);
    EXPECT_EQ(tme::CellGrid(3, 3), 2);
    EXPECT_EQ(tme::BackStitchCount, 2);
}

TEST_F(ObjectDataTest, ModeBitsLimitWhatBecomesCurrent) {
    c_Object o;
    FillSample(o);
    o.ClassSetData(0, 1 | 2 | 4 | 8 | 16 | 128);
    EXPECT_EQ(tme::CellGrid.Width(), 6);
    for (int16_t c : tme::CellGrid.Cells()) EXPECT_EQ(c, 0);
    EXPECT_EQ(tme::CellRecords.size(), 1u);
    EXPECT_EQ(tme::BackStitchCount, 0);
    EXPECT_EQ(tme::PointRecordCount, 0);
    EXPECT_EQ(tme::BeadCount, 0);
    EXPECT_EQ(tme::EmbStitchCount, 0);
    EXPECT_EQ(tme::EmbRunCount, 0);
    EXPECT_EQ(tme::EmbRunMarked, 0);
    EXPECT_EQ(tme::CharmPlacementCount, 0);
    EXPECT_EQ(tme::LineRecordCount, 2);   // always copied
}

TEST_F(ObjectDataTest, CurrentPenOnlyAndSelectionOnly) {
    c_Object o;
    Attach(o, 1, 1);
    tables_.Window(1).CurPen = 2;
    o.Width = 3;
    o.Height = 1;
    o.PenCount = 3;
    o.Pens.assign(4, PalEnt{});
    o.CellRecords = {CellRecord{}, CellRecord{1, 3, 1, 3, 15}, CellRecord{2, 1, 1, 1, 1 | 2}};
    o.CellGrid.Redim(3, 1);
    o.CellGrid(1, 1) = 1;   // no quarter in pen 2
    o.CellGrid(2, 1) = 2;   // top left in pen 2, petite
    o.CellGrid(3, 1) = 2;
    o.BackStitches = {BSRecord{}, BSRecord{0, 2, 0, 2, 2, 0}, BSRecord{0, 2, 0, 2, 1, 0}};
    o.BackStitchCount = 2;
    o.ClassSetData(0, 32);
    EXPECT_EQ(tme::CellGrid(1, 1), 0);
    const CellRecord& kept = tme::CellRecords[size_t(tme::CellGrid(2, 1))];
    EXPECT_EQ(kept, (CellRecord{2, 0, 0, 0, 1}));
    ASSERT_EQ(tme::BackStitchCount, 1);
    EXPECT_EQ(tme::BackStitches[1].Pen, 2);

    // With the selection too: only the selected cell (3, 1).
    CellSelMask.Redim(3, 1);
    CellSelMask.Set(3, 1, 1);
    o.ClassSetData(0, 32 | 64);
    EXPECT_EQ(tme::CellGrid(2, 1), 0);
    EXPECT_EQ(tme::CellRecords[size_t(tme::CellGrid(3, 1))], (CellRecord{2, 0, 0, 0, 1}));
    EXPECT_EQ(tme::BackStitchCount, 0);   // no stitch lies in the selection
}

// The selection-only copy takes the stitches whose ends lie on the island's
// marked corners: of one colour, back stitches and knots of the island's pen
// (beads need an island of all colours); of all colours, every stitch there.
TEST_F(ObjectDataTest, SelectionOnlyTakesTheStitchesOnTheIsland) {
    c_Object o;
    o.Width = 4;
    o.Height = 2;
    o.PenCount = 2;
    o.Pens.assign(3, PalEnt{});
    o.CellGrid.Redim(4, 2);
    o.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    o.CellGrid(1, 1) = 1;
    o.CellGrid(2, 1) = 1;
    o.CellGrid(4, 2) = 1;
    // Inside the island (corners 0..4 x 0..2): two stitches of pen 1 and one
    // of pen 2; outside it: one of pen 1 reaching corner 6.
    o.BackStitches = {BSRecord{}, BSRecord{0, 4, 0, 2, 1, 0}, BSRecord{0, 2, 2, 2, 2, 0},
                      BSRecord{4, 6, 2, 2, 1, 0}, BSRecord{1, 3, 1, 1, 1, 0}};
    o.BackStitchCount = 4;
    o.PointRecords = {PointRecord{}, PointRecord{1, 1, 1, 0}, PointRecord{3, 1, 2, 0}, PointRecord{7, 3, 1, 0}};
    o.PointCount = 3;
    o.Beads = {PointRecord{}, PointRecord{2, 1, 1, 0}};
    o.BeadCount = 1;
    CellSelMask.Redim(4, 2);
    CellSelMask.Set(1, 1, 255);
    CellSelMask.Set(2, 1, 255);
    SelMask.RedimFrom(0, 9, 5);
    for (int x = 0; x <= 4; ++x)
        for (int y = 0; y <= 2; ++y) SelMask.Set(x, y, 255);
    SelPen = 1;
    IslandMode = 0;

    o.ClassSetData(0, 64);
    EXPECT_EQ(tme::CellGrid(1, 1), 1);
    EXPECT_EQ(tme::CellGrid(4, 2), 0);
    ASSERT_EQ(tme::BackStitchCount, 2);
    EXPECT_EQ(tme::BackStitches[1], (BSRecord{0, 4, 0, 2, 1, 0}));
    EXPECT_EQ(tme::BackStitches[2], (BSRecord{1, 3, 1, 1, 1, 0}));
    ASSERT_EQ(tme::PointRecordCount, 1);
    EXPECT_EQ(tme::PointRecords[1], (PointRecord{1, 1, 1, 0}));
    EXPECT_EQ(tme::BeadCount, 0);

    IslandMode = 1;   // all colours
    o.ClassSetData(0, 64);
    EXPECT_EQ(tme::BackStitchCount, 3);
    EXPECT_EQ(tme::PointRecordCount, 2);
    EXPECT_EQ(tme::BeadCount, 1);

    // No island marked: nothing but the selected cells.
    SelMask.Clear();
    o.ClassSetData(0, 64);
    EXPECT_EQ(tme::CellGrid(2, 1), 1);
    EXPECT_EQ(tme::BackStitchCount, 0);
    EXPECT_EQ(tme::PointRecordCount, 0);
}

TEST_F(ObjectDataTest, NoPlacementsLeavesTheLivePlacementListAlone) {
    FillLive();
    c_Object o;
    FillSample(o);
    o.ClassSetData(0, 0);
    EXPECT_EQ(tme::CharmPlacementCount, 0);
    EXPECT_EQ(tme::CharmPlacements.size(), 2u);
}

TEST_F(ObjectDataTest, ACropOutsideTheLiveGridFailsAndChangesNothing) {
    FillLive();
    c_Object o;
    FillSample(o);
    EXPECT_THROW(o.ClassGetData(AreaRectValue{4, 4, 9, 9}), RuntimeError);
    EXPECT_EQ(o.Width, 6);
    EXPECT_EQ(o.PenCount, 3);
}

TEST_F(ObjectDataTest, TitleInformationAndFrameCorner) {
    c_Object o;
    Attach(o, 4, 9);
    tables_.Window(4).FileName = "/some/folder/Rose & Leaf.kxpat";
    EXPECT_EQ(o.ClassGetTitle(0), "Rose & Leaf");
    EXPECT_EQ(o.ClassGetTitle(2 | 4), "Rose &&&& Leaf");
    tables_.Window(4).FileName.clear();
    EXPECT_EQ(o.ClassGetTitle(0), LangText(0x4001, "4"));
    o.ClassSetTitle("$CPY$");
    EXPECT_EQ(o.ClassGetTitle(0), LangText(0x4002, "4"));
    o.ClassSetTitle("T");
    EXPECT_EQ(o.ClassGetTitle(1), LangText(0x4000, "T"));
    tables_.Window(4).CraftKind = 2;
    EXPECT_EQ(o.ClassGetTitle(1), LangText(0x4058, "T"));

    std::string text;
    o.Company = "Co";
    ASSERT_TRUE(o.ClassGetInfo(4, text));
    EXPECT_EQ(text, "Co");
    EXPECT_FALSE(o.ClassGetInfo(6, text));

    o.FrameCorner = {2.5, 3.5};
    EXPECT_EQ(o.ClassGetFrameCorner(0), 2);
    EXPECT_EQ(o.ClassGetFrameCorner(1), 4);
    EXPECT_THROW(o.ClassGetFrameCorner(2), RuntimeError);
    o.ObjectTool = 6;
    o.ClassResetToolbar();
    EXPECT_EQ(o.ObjectTool, 0);
    o.Pens[0].Colors[1] = Color(0x123456);
    EXPECT_EQ(o.ClassGetFabCol(), Color(0x123456));
}

TEST_F(ObjectDataTest, TheEndDeletesTheObjectsSpillFilesOnly) {
    // Files of the old per-id naming (or of anyone else) are not the object's.
    WriteFile(temp_.file("Undo-01A-1.tmp"), "x");
    WriteFile(temp_.file("Undo-01A-1.dat"), "x");
    {
        c_Object o(ObjectCreateInfo{0, 0x1A, true, {0, 0, 0, 0}});
        for (int i = 0; i < 9000; ++i) o.UndoPush(static_cast<int16_t>(i));   // one chunk spilled
        EXPECT_EQ(QDir(QString::fromStdString(temp_.path())).entryList(QDir::Files).size(), 3);
    }
    const QStringList left = QDir(QString::fromStdString(temp_.path())).entryList(QDir::Files);
    EXPECT_EQ(left, (QStringList{"Undo-01A-1.dat", "Undo-01A-1.tmp"}));
    {
        c_Object never(ObjectCreateInfo{0, 0x1C, true, {0, 0, 0, 0}});
    }
    EXPECT_EQ(QDir(QString::fromStdString(temp_.path())).entryList(QDir::Files).size(), 2);
}

TEST_F(ObjectDataTest, UsedBoundsOfCellsStitchesKnotsAndBeads) {
    c_Object o;
    o.Width = 10;
    o.Height = 10;
    o.CellGrid.Redim(10, 10);
    o.CellRecords = {CellRecord{}, CellRecord{0, 0, 0, 2, 0}, CellRecord{}};
    o.CellGrid(4, 5) = 1;
    o.CellGrid(6, 6) = 2;   // a record without pens is not stitched
    o.AreaUsedBounds(1, 1, 11, 11);
    EXPECT_EQ(o.UsedArea, (std::array<int32_t, 4>{4, 5, 4, 5}));
    // A back stitch wholly inside widens the bounds; one reaching outside
    // the rectangle does not; knots and beads by their point.
    o.BackStitches = {BSRecord{}, BSRecord{10, 14, 2, 2, 1, 0}, BSRecord{0, 20, 0, 20, 1, 0}};
    o.BackStitchCount = 2;
    o.PointRecords = {PointRecord{}, PointRecord{16, 17, 1, 0}};
    o.PointCount = 1;
    o.AreaUsedBounds(1, 1, 10, 10);   // columns and rows 1..9
    EXPECT_EQ(o.UsedArea, (std::array<int32_t, 4>{4, 2, 8, 9}));
    // The corners may come in any order; nothing stitched leaves the last column 0.
    o.AreaUsedBounds(3, 10, 1, 9);   // columns 1..2 of row 9
    EXPECT_EQ(o.UsedArea[2], 0);
}

TEST_F(ObjectDataTest, FontInfoMeasuresEveryGlyphCell) {
    c_Object o;
    Attach(o, 1, 1);
    tables_.Window(1).FontWidth = 3;
    tables_.Window(1).FontHeight = 4;
    o.Width = 4 * 12 + 1;
    o.Height = 5 * 12 + 1;
    o.CellGrid.Redim(o.Width, o.Height);
    o.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    FontChars[5].Defined = -1;
    o.ClassGetFontInfo();
    EXPECT_EQ(FontChars[5].Defined, 0);   // an empty font: nothing defined
    EXPECT_EQ(FontTopMargin, 0);
    EXPECT_EQ(FontBottomMargin, 0);
    EXPECT_EQ(FontMaxWidth, 0);

    o.CellGrid(3, 3) = 1;    // glyph 1: cell (2, 2)
    o.CellGrid(4, 5) = 1;
    o.CellGrid(6, 7) = 1;    // glyph 14: column 1, row 1, cell (6, 7)
    o.CellGrid(8, 10) = 1;
    o.ClassGetFontInfo();
    const FontCharRecord g1 = FontChars[1];
    EXPECT_EQ(g1.Defined, -1);
    EXPECT_EQ((std::array<int16_t, 6>{g1.CellLeft, g1.CellTop, g1.InkLeft, g1.InkRight, g1.InkTop, g1.InkBottom}),
              (std::array<int16_t, 6>{2, 2, 3, 4, 3, 5}));
    const FontCharRecord g14 = FontChars[14];
    EXPECT_EQ((std::array<int16_t, 6>{g14.CellLeft, g14.CellTop, g14.InkLeft, g14.InkRight, g14.InkTop, g14.InkBottom}),
              (std::array<int16_t, 6>{6, 7, 6, 8, 7, 10}));
    EXPECT_EQ(FontChars[2].Defined, 0);
    EXPECT_EQ(FontTopMargin, 0);      // glyph 14 starts at its cell's top
    EXPECT_EQ(FontBottomMargin, 0);   // and reaches its last row
    EXPECT_EQ(FontMaxWidth, 3);
    FontChars = {};
}

} // namespace
