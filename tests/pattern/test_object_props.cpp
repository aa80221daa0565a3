// Properties, view settings and predicates of the pattern object.
#include "ObjectTestSupport.h"

#include <QWidget>

#include "core/b_Colors.h"
#include "core/c_Config.h"

using namespace tme;
using namespace tmtest;

namespace {

// Checks the answers c_Object gives about its settings, view values and content by filling its
// public fields directly and then calling the Class methods. Yes-or-no questions answer -1 for yes
// and 0 for no, while others return a small code for the kind or item asked about. The object's
// lists are filled from index 1 with a filler at 0, and separate count fields say how many entries
// are in use, so a test has to set both. Attach gives an object a window and a table slot; the
// links EditObject, SelObject and the placements name other objects by that slot number. Some
// answers also depend on program-wide state such as the live pens and the view settings, which the
// tests set first.
class ObjectPropsTest : public ObjectTest {};

// An object of w x h cells whose pens 1..pens are used as the kinds say:
// kinds[i] for pen i + 1 (1 cells, 2 back stitch, 4 knot, 8 bead).
void UsePens(c_Object& o, int w, int h, const std::vector<int>& kinds) {
    // Stitches, knots and beads are appended and their counts raised without clearing what is
    // there, so the helper expects a fresh object. Only the pens, the grid and the cell records
    // are replaced.
    o.Width = int16_t(w);
    o.Height = int16_t(h);
    o.PenCount = int16_t(kinds.size());
    o.Pens.assign(kinds.size() + 1, PalEnt{});
    o.CellGrid.Redim(w, h);
    o.CellRecords.assign(1, CellRecord{});
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int16_t pen = int16_t(i + 1);
        // The kinds are bits and are tested independently, so one pen can have several uses: 3
        // gives it both a cell and a back stitch.
        if (kinds[i] & 1) {
            o.CellRecords.push_back(CellRecord{pen, 0, 0, 0, 0});
            // A grid cell holds the index of its record, and 0 means an empty cell, which is why
            // record 0 is a filler. The pen's position picks the column in row 1: pen 2 in a 15
            // wide object lands in column 2.
            o.CellGrid(int32_t(i % size_t(w)) + 1, 1) = int16_t(o.CellRecords.size() - 1);
        }
        if (kinds[i] & 2) {
            o.BackStitches.push_back(BSRecord{0, 2, 0, 2, pen, 0});
            ++o.BackStitchCount;
        }
        if (kinds[i] & 4) {
            o.PointRecords.push_back(PointRecord{1, 1, pen, 0});
            ++o.PointCount;
        }
        if (kinds[i] & 8) {
            o.Beads.push_back(PointRecord{1, 1, pen, 0});
            ++o.BeadCount;
        }
    }
}

TEST_F(ObjectPropsTest, SimpleSettingsAndTheirLimits) {
    c_Object o;
    o.ClassLoadTime(1234);
    EXPECT_EQ(o.LoadTime, 1234);
    o.ClassOrigin(3);
    EXPECT_EQ(o.ClassOrigin(), 3);
    o.ClassHigh(1);
    EXPECT_EQ(o.ClassHigh(), 1);
    o.ClassCover(48);
    EXPECT_EQ(o.ClassCover(), 48);
    o.ClassPicZoom(2, 0.5f);
    EXPECT_FLOAT_EQ(o.ClassPicZoom(2), 0.5f);
    // Each zoom index has its own value, so setting index 2 leaves index 0 at its initial 1.0. The
    // valid indexes end at 2, for reading as well as for writing.
    EXPECT_FLOAT_EQ(o.ClassPicZoom(0), 1.0f);
    EXPECT_THROW(o.ClassPicZoom(3), RuntimeError);
    EXPECT_THROW(o.ClassPicZoom(-1, 1.0f), RuntimeError);
    o.PicDpi = 300;
    EXPECT_EQ(o.ClassPicDpi(), 300);
    o.KeyPositions = {0, 77};
    EXPECT_EQ(o.ClassKeyPos(1), 77);
    EXPECT_THROW(o.ClassKeyPos(2), RuntimeError);
    o.SortIds.assign(3, {});
    o.SortIds[2][10] = 9;
    EXPECT_EQ(o.ClassGetSortID(2, 10), 9);
    // An id that is absent from an existing table raises an error just as a table number past the
    // end does; it is not reported as 0.
    EXPECT_THROW(o.ClassGetSortID(2, 11), RuntimeError);
    EXPECT_THROW(o.ClassGetSortID(3, 0), RuntimeError);
}

TEST_F(ObjectPropsTest, RepeatItemsByTheirWidths) {
    c_Object o;
    const int32_t values[] = {0, 255, -300, 7, 32767, 12, -8, 100000, -5, 70000, 15};
    for (int16_t item = 1; item <= 10; ++item) o.ClassRepeat(item, values[item]);
    // Reading back in a second loop, after all the writes, would reveal an item that overwrites
    // another one's storage.
    for (int16_t item = 1; item <= 10; ++item) EXPECT_EQ(o.ClassRepeat(item), values[item]) << item;
    // Each item takes only what its own width can hold: 300 is too large for item 1, which accepts
    // 255, and 40000 is too large for item 5, although items 7 and 9 hold 100000 and 70000.
    EXPECT_THROW(o.ClassRepeat(1, 300), RuntimeError);
    EXPECT_THROW(o.ClassRepeat(10, -1), RuntimeError);
    EXPECT_THROW(o.ClassRepeat(5, 40000), RuntimeError);
    // A rejected write leaves the earlier value in place.
    EXPECT_EQ(o.ClassRepeat(1), 255);
    // An unknown item number is ignored on writing and reads as 0, unlike a value out of range,
    // which throws.
    o.ClassRepeat(11, 5);
    EXPECT_EQ(o.ClassRepeat(11), 0);
}

TEST_F(ObjectPropsTest, SizeAspectAndWorkspace) {
    c_Object o;
    Attach(o, 1, 1);
    o.Width = 100;
    o.Height = 50;
    o.FabricX = 14;
    o.FabricY = 28;
    // The ratio is height over width in fabric units: 50 / 28 is about 1.79, 100 / 14 is about
    // 7.14, and their quotient is 0.25.
    EXPECT_FLOAT_EQ(o.ClassAspectRatio(), 0.25f);
    EXPECT_EQ(o.ClassSize(1), 100);
    EXPECT_EQ(o.ClassSize(2), 50);
    EXPECT_EQ(o.ClassSize(7), 0);
    ObjectTableRecord sel;
    sel.PosX = 5;
    sel.PosY = 6;
    sel.SizeW = 7;
    sel.SizeH = 8;
    tables_.SetRecord(4, sel);
    // Items 3 to 6 are read from the table record of the selected object, not from this object's
    // own size, so the link must be set before they are asked for.
    o.SelObject = 4;
    EXPECT_EQ(o.ClassSize(3), 7);
    EXPECT_EQ(o.ClassSize(4), 8);
    EXPECT_EQ(o.ClassSize(5), 5);
    EXPECT_EQ(o.ClassSize(6), 6);
    EXPECT_EQ(o.ClassWorkspace(1), 0);   // no canvas bound
    QWidget canvas;
    canvas.resize(100, 40);
    o.BindCanvas(&canvas, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The canvas is measured in pixels and the answer is in twips, hence the factor for each axis.
    EXPECT_EQ(o.ClassWorkspace(1), int32_t(100 * TwipsPerPixelX));
    EXPECT_EQ(o.ClassWorkspace(2), int32_t(40 * TwipsPerPixelY));
    EXPECT_EQ(o.ClassWorkspace(3), 0);
    o.FabricY = 0;
    // A zero thread count would be a divisor here, and it is reported as an error instead of
    // giving an infinite ratio.
    EXPECT_THROW(o.ClassAspectRatio(), RuntimeError);
}

TEST_F(ObjectPropsTest, PenDisplayValuesInEachView) {
    c_Object o;
    o.PenCount = 1;
    o.Pens.assign(2, SamplePen(1));
    o.Pens[1].Colors[0] = Color(0x3050A0);
    o.Pens[1].Colors[-1] = Color(0xFFFFFF);
    // The view settings the pen values follow: the cell view (3 the
    // black-and-white symbols) and pen numbers instead of symbols.
    const int16_t styleBefore = CfgDispStyl, numbersBefore = CfgDspByCol;
    // These settings are global and outlive the test, so the saved values are put back at the end.
    CfgDispStyl = 0;
    CfgDspByCol = 0;
    EXPECT_EQ(o.ClassPenColor(1, 0).Number, 0x3050A0);
    // Item 1 is derived from the pen's colour by shading and is not stored with the pen.
    EXPECT_EQ(o.ClassPenColor(1, 1).Number, ColorShade(Color(0x3050A0), 2).ToLong());
    EXPECT_EQ(o.ClassPenColor(1, 2).Number, 0xFFFFFF);
    EXPECT_EQ(o.ClassPenColor(1, 3).Number, o.Pens[1].Symbol);
    EXPECT_EQ(o.ClassPenColor(1, 4).Text, "Sym1");
    // An unknown item gives an empty value, which differs from a numeric 0 such as black.
    EXPECT_FALSE(o.ClassPenColor(1, 5).HasValue);
    CfgDispStyl = 3;
    EXPECT_EQ(o.ClassPenColor(1, 0).Number, 0xFFFFFF);
    EXPECT_EQ(o.ClassPenColor(1, 1).Number, 0xC0C0C0);
    EXPECT_EQ(o.ClassPenColor(1, 2).Number, 0);
    EXPECT_EQ(o.ClassPenColor(1, 3).Number, o.Pens[1].Symbol);
    EXPECT_EQ(o.ClassPenColor(1, 4).Text, "Sym1");
    CfgDspByCol = 1;
    // With numbers shown, the font has to be one that contains digits, so the pen's own symbol
    // font gives way to Arial.
    EXPECT_EQ(o.ClassPenColor(1, 4).Text, "Arial");
    CfgDispStyl = 1;   // pen numbers only count in the symbol view
    EXPECT_EQ(o.ClassPenColor(1, 4).Text, "Sym1");
    CfgDispStyl = 3;
    // Outside 1..PenCount (pen 0 included) the fixed list, whatever the view.
    for (int16_t pen : {0, 2, -1}) {
        // The style is still 3 here, yet the colours differ from those of a valid pen in that
        // view. The pen number is therefore checked before the view is considered.
        EXPECT_EQ(o.ClassPenColor(pen, 0).Number, 0x808080);
        EXPECT_EQ(o.ClassPenColor(pen, 1).Number, 0x404040);
        EXPECT_EQ(o.ClassPenColor(pen, 2).Number, 0);
        EXPECT_EQ(o.ClassPenColor(pen, 3).Number, 0);
        EXPECT_EQ(o.ClassPenColor(pen, 4).Text, "TestSymbols");
        EXPECT_FALSE(o.ClassPenColor(pen, 9).HasValue);
    }
    CfgDispStyl = styleBefore;
    CfgDspByCol = numbersBefore;
}

// The question compares the object's only pen with the window's current pen, which is looked up
// among the live pattern's pens.
TEST_F(ObjectPropsTest, SingleColourAgainstTheCurrentPensKind) {
    c_Object o;
    Attach(o, 1, 1);
    tables_.Window(1).CurPen = 2;
    // The qualified names are the live pattern's pens; the object's own PenCount and Pens are
    // filled separately below.
    tme::PenCount = 2;
    tme::Pens.assign(3, PalEnt{});
    tme::Pens[2].Kind[1] = 1;   // a bead
    o.PenCount = 1;
    o.Pens.assign(2, PalEnt{});
    EXPECT_EQ(o.ClassSingleCol(), 0);
    // Now the object's one pen is a bead like live pen 2, so the kinds agree and the answer turns
    // to -1.
    o.Pens[1].Kind[1] = 1;
    EXPECT_EQ(o.ClassSingleCol(), -1);
    o.PenCount = 2;
    o.Pens.assign(3, PalEnt{});
    EXPECT_EQ(o.ClassSingleCol(), 0);
}

TEST_F(ObjectPropsTest, WhatFloatsDecidesTheToolAndTheSingleColour) {
    c_Object o, piece, charm;
    Attach(o, 1, 1);
    Attach(piece, 1, 2, false);
    Attach(charm, 1, 3, false);
    // The float kind of the slot tells a charm (1) from a piece of pattern (0), so slots 2 and 3
    // give different answers although both are linked through EditObject.
    tables_.Slot(3).FloatKind = 1;
    tables_.Window(1).CurPen = 1;
    tme::PenCount = 1;
    tme::Pens.assign(2, PalEnt{});
    // Three different tool numbers show which object supplied the answer.
    o.ObjectTool = 4;
    piece.ObjectTool = 7;
    charm.ObjectTool = 9;
    piece.PenCount = 1;
    piece.Pens.assign(2, PalEnt{});   // one pen of the current pen's kind
    struct Case {
        int16_t hot, edit, sel;
        int16_t isSel, tool, singleSel;
    };
    // Columns four to six are the expected ClassIsSel, ToolbarMode and ClassSingleColSel. With
    // EditObject 3 and SelObject 2, the charm in slot 3 decides: kind 3, tool 9 and no single
    // colour.
    const Case cases[] = {
        {0, 0, 0, 0, 4, 0},    // nothing floats: the object's own tool
        {0, 0, 2, 1, 7, -1},   // a floating selection
        {0, 2, 0, 2, 7, -1},   // a floating piece of pattern
        {0, 3, 0, 3, 9, 0},    // a floating charm: never single-coloured
        {0, 3, 2, 3, 9, 0},    // the object wins over the selection
        {5, 2, 0, -1, 0, 0},   // a hot item: no tool, even with ObjectTool set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hot << "/" << c.edit << "/" << c.sel);
        o.HotItem = c.hot;
        o.EditObject = c.edit;
        o.SelObject = c.sel;
        EXPECT_EQ(o.ClassIsSel(), c.isSel);
        EXPECT_EQ(o.ToolbarMode(), c.tool);
        EXPECT_EQ(o.ClassSingleColSel(), c.singleSel);
    }
    // A link to a free slot or back to the object itself asks nothing further.
    o.HotItem = 0;
    // The last case leaves a hot item and an edited object behind, and both take precedence over
    // the selection, so they are cleared first.
    o.EditObject = 0;
    o.SelObject = 9;
    EXPECT_EQ(o.ToolbarMode(), 0);
    // Slot 1 is this object itself. Its own tool is 4, but the link yields 0.
    o.SelObject = 1;
    EXPECT_EQ(o.ToolbarMode(), 0);
    EXPECT_EQ(o.ClassSingleColSel(), 0);
}

TEST_F(ObjectPropsTest, RepeatValuesOfTheFloatingObject) {
    c_Object o, motif;
    Attach(o, 1, 1);
    Attach(motif, 1, 2, false);
    EXPECT_EQ(o.ClassGetRepeat(5), 0);   // no floating object
    o.EditObject = 2;
    motif.Width = 4;
    motif.Height = 6;
    motif.CellGrid.Redim(4, 6);
    motif.Repeat.MotifWidth = 4;
    motif.Repeat.MotifHeight = 6;
    motif.Repeat.GapX = 2;
    EXPECT_EQ(o.ClassGetRepeat(2), 2);
    // For a motif without any stitches the values are one minus its size: 1 - 4 = -3 across and 1
    // - 6 = -5 down.
    EXPECT_EQ(o.ClassGetRepeat(101), -3);
    EXPECT_EQ(o.ClassGetRepeat(102), -5);
    EXPECT_EQ(o.ClassGetRepeat(103), 0);
    motif.CellRecords.push_back(CellRecord{1, 0, 0, 0, 0});
    // The record just added has index 1, and storing that index puts the stitch in cell (2, 2).
    // This single stitch raises the value for 101 from -3 to 0.
    motif.CellGrid(2, 2) = 1;
    EXPECT_EQ(o.ClassGetRepeat(101), 0);
}

TEST_F(ObjectPropsTest, PatternKindsByContentAndWindow) {
    c_Object o;
    Attach(o, 1, 1);
    // Code -1 asks for the number of the kind, and the other codes ask yes or no. Code 0 asks
    // whether the pattern is of a special kind at all.
    EXPECT_EQ(o.ClassIsTyp(-1), 0);
    EXPECT_EQ(o.ClassIsTyp(0), 0);
    o.EmbStitchCount = 1;
    EXPECT_EQ(o.ClassIsTyp(1), -1);
    EXPECT_EQ(o.ClassIsTyp(0), -1);
    EXPECT_EQ(o.ClassIsTyp(-1), 1);
    tables_.Window(1).CraftKind = 1;   // knitting wins over embroidery
    EXPECT_EQ(o.ClassIsTyp(-1), 2);
    // The question codes are not the numbers that -1 returns: knitting is kind 2 but is asked for
    // with 6, and craft 2 is kind 3 but is asked for with 5.
    EXPECT_EQ(o.ClassIsTyp(6), -1);
    tables_.Window(1).CraftKind = 2;
    EXPECT_EQ(o.ClassIsTyp(-1), 3);
    EXPECT_EQ(o.ClassIsTyp(5), -1);
    EXPECT_EQ(o.ClassIsTyp(4), 0);
    // The earlier signs are removed first so that the quilting answer cannot come from them.
    o.EmbStitchCount = 0;
    tables_.Window(1).CraftKind = 0;
    tables_.QuiltEditor(1, true);     // a quilting window without lines yet
    EXPECT_EQ(o.ClassIsTyp(2), -1);
    EXPECT_EQ(o.ClassIsTyp(7), -1);
    tables_.QuiltEditor(1, false);
    // With the editor switched off, the runs alone are enough for code 2.
    o.EmbRunCount = 3;
    EXPECT_EQ(o.ClassIsTyp(2), -1);
    tables_.Window(1).FontWidth = 5;
    EXPECT_EQ(o.ClassIsTyp(3), -1);
    EXPECT_EQ(o.ClassIsTyp(8), 0);
    c_Object lone;   // no window
    // An object without a window answers 0 instead of failing, although the font question depends
    // on window data.
    EXPECT_EQ(lone.ClassIsTyp(3), 0);
}

// The three objects form a chain: doc places slot 2, and slot 2 places slot 3. Argument 0 asks
// about the object's own stitches; a nonzero one also includes the objects it places directly.
TEST_F(ObjectPropsTest, StitchesOfThePlacedObjectsOneLevelDown) {
    c_Object doc, placed, inner;
    Attach(doc, 1, 1);
    Attach(placed, 1, 2, false);
    Attach(inner, 1, 3, false);
    doc.Width = doc.Height = 2;
    doc.CellGrid.Redim(2, 2);
    inner.Width = inner.Height = 1;
    inner.CellGrid.Redim(1, 1);
    inner.CellRecords.push_back(CellRecord{1, 1, 1, 1, 0});
    inner.CellGrid(1, 1) = 1;
    inner.BackStitchCount = 1;
    inner.BackStitches.push_back(BSRecord{});
    doc.CharmPlaceCount = 1;
    doc.CharmPlacements = {CharmPlace{}, CharmPlace{2}};
    placed.CharmPlaceCount = 1;
    placed.CharmPlacements = {CharmPlace{}, CharmPlace{3}};
    // Only the second level has stitches: never looked at.
    EXPECT_EQ(doc.ClassHasCS(-1), 0);
    EXPECT_EQ(doc.ClassHasBS(-1), 0);
    placed.Width = placed.Height = 1;
    placed.CellGrid.Redim(1, 1);
    placed.CellRecords.push_back(CellRecord{1, 0, 0, 0, 0});
    placed.CellGrid(1, 1) = 1;
    placed.BeadCount = 1;
    placed.Beads.push_back(PointRecord{});
    EXPECT_EQ(doc.ClassHasCS(0), 0);
    EXPECT_EQ(doc.ClassHasCS(-1), -1);
    EXPECT_EQ(doc.ClassHasBD(0), 0);
    EXPECT_EQ(doc.ClassHasBD(1), -1);
    // The only back stitch belongs to inner, two levels down, so even the wider question answers
    // 0.
    EXPECT_EQ(doc.ClassHasBS(1), 0);
}

TEST_F(ObjectPropsTest, SavableAsSpecialtyStitchOrMotif) {
    struct Case {
        int w, h;
        std::vector<int> kinds;
        int16_t spe, first, motif, makable;
    };
    // Pens used only for beads are not counted for a specialty stitch. With kinds {8, 2}, pen 1 is
    // passed over, pen 2 becomes the first and only one that counts, and the pattern qualifies.
    // Two counting pens or a width of 16 rule it out, while a motif may be up to 100 wide and may
    // use several pens.
    const Case cases[] = {
        {15, 15, {1}, -1, 1, -1, -1},
        {16, 15, {1}, 0, 1, -1, -1},
        {15, 15, {1, 2}, 0, 1, -1, -1},
        {15, 15, {0, 4}, -1, 2, -1, -1},
        {15, 15, {8}, 0, 0, -1, -1},        // a pen used for beads only
        {15, 15, {8, 2}, -1, 2, -1, -1},
        {100, 100, {1}, 0, 1, -1, -1},
        {101, 100, {1}, 0, 1, 0, -1},
        {10, 10, {0, 0}, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        // Each case needs a new object because UsePens adds to the stitch lists and counts.
        c_Object o;
        UsePens(o, k.w, k.h, k.kinds);
        SCOPED_TRACE(::testing::Message() << k.w << "x" << k.h << " pens " << k.kinds.size());
        EXPECT_EQ(o.ClassIsSpeSavable(), k.spe);
        EXPECT_EQ(o.ClassIsSpe1stPen(), k.first);
        EXPECT_EQ(o.ClassIsMotSavable(), k.motif);
        EXPECT_EQ(o.ClassIsObjMakable(), k.makable);
    }
}

TEST_F(ObjectPropsTest, CharmElementQuestions) {
    c_Object o;
    EXPECT_EQ(o.ClassIsChaEditable(5, 0, 0), 0);   // no picture element
    o.CharmElementCount = 4;
    o.CharmElements = {CharmElement{},
                       CharmElement{1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0},
                       CharmElement{11, 0, 0, 0, 0, 0, 1 | 4, 0, 0, 0, 0},
                       CharmElement{13, 0, 0, 0, 0, 0, 0xE8, 0xA5, 0, 0xC6, 0x10},
                       CharmElement{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(o.ClassIsChaEditable(1, 0, 0), 2);
    EXPECT_EQ(o.ClassIsChaEditable(2, 0, 0), 0);
    EXPECT_EQ(o.ClassIsChaEditable(3, 0, 0), -1);
    EXPECT_EQ(o.ClassIsChaEditable(4, 0, 0), 3);
    // 0xE8 is 11101000 in binary; shifted down by three and masked to three bits it gives 101,
    // which is 5.
    EXPECT_EQ(o.ClassIsChaEditable(5, 0, 0), 5);        // 0xE8 bits 3..5
    // The top two bits of 0xE8 give 3, and the bit 16 in the second picture byte adds 4.
    EXPECT_EQ(o.ClassIsChaEditable(6, 0, 0), 3 + 4);    // bits 6..7 and PicBits2 16
    // For code 7 the answers 4 and 1 are the set bits of the low half of 0xA5, left in place; code
    // 8 gives the high half shifted down, 0xA.
    EXPECT_EQ(o.ClassIsChaEditable(7, 1, 2), 4);
    EXPECT_EQ(o.ClassIsChaEditable(7, 1, 1), 1);
    EXPECT_EQ(o.ClassIsChaEditable(7, 9, 1), 0);
    EXPECT_EQ(o.ClassIsChaEditable(8, 0, 0), 0xA);
    EXPECT_EQ(o.ClassIsChaEditable(9, 0, 0), 6);
    // Codes 9 and 10 split 0xC6: its low three bits are 6 and its top two bits, shifted down, are
    // 3.
    EXPECT_EQ(o.ClassIsChaEditable(10, 0, 0), 3);
    EXPECT_EQ(o.ClassIsChaEditable(11, 0, 0), 0);
    // The style bytes of the text element (2) and the picture element (3).
    const uint8_t flags[] = {0, 1 | 4, 0xE8 & 56, 3 + 4, 0xA0, 0xC6 & 7, 0xC6 & 56, 0xC0, 0x10 & 3, 0x10 & 12, 0};
    // Apart from code 3, these are masked bits left in place, unlike the shifted answers above:
    // 0xE8 & 56 is 40 here but 5 there, and the high half of 0xA5 is 0xA0 here but 0xA there.
    for (int16_t code = 0; code <= 10; ++code) EXPECT_EQ(o.ClassGetCharmFlags(code), flags[code]) << code;
}

TEST_F(ObjectPropsTest, FlaggedCharmAmongThePlacements) {
    c_Object o, plain, flagged, piece;
    Attach(o, 1, 1);
    Attach(plain, 1, 2, false);
    Attach(flagged, 1, 3, false);
    Attach(piece, 1, 4, false);
    tables_.Slot(2).FloatKind = 1;
    tables_.Slot(3).FloatKind = 1;
    // Builds a charm with one picture element (kind 13) whose picture bits are the only thing that
    // varies.
    auto picture = [](c_Object& c, uint8_t picBits) {
        c.CharmElementCount = 1;
        c.CharmElements = {CharmElement{}, CharmElement{13, 0, 0, 0, 0, 0, 0, 0, 0, picBits, 0}};
    };
    picture(plain, 0x3F);     // low bits only
    // 0x40 is the lowest bit above the 0x3F of the plain charm, so the pair marks where the flag
    // begins.
    picture(flagged, 0x40);
    picture(piece, 0xC0);     // flagged, but a piece of pattern (kind 0)
    o.CharmPlacements = {CharmPlace{}, CharmPlace{2, 1, 1, 1, 1, 0}, CharmPlace{4, 1, 1, 1, 1, 0}};
    o.CharmPlaceCount = 2;
    EXPECT_EQ(o.ClassHasFlaggedCharm(), 0);
    // The flagged charm counts wherever it stands among the placements.
    o.CharmPlacements = {CharmPlace{}, CharmPlace{3, 1, 1, 1, 1, 0}, CharmPlace{2, 1, 1, 1, 1, 0}};
    EXPECT_EQ(o.ClassHasFlaggedCharm(), -1);
    o.CharmPlaceCount = 1;
    EXPECT_EQ(o.ClassHasFlaggedCharm(), -1);
    // The picture bits still hold 0x40, but they count only in an element of the picture kind.
    flagged.CharmElements[1].Kind = 1;   // no picture element any more
    EXPECT_EQ(o.ClassHasFlaggedCharm(), 0);
}

TEST_F(ObjectPropsTest, StateQuestions) {
    c_Object o;
    EXPECT_EQ(o.ClassIsCopyable(), 0);
    o.EditObject = 3;
    EXPECT_EQ(o.ClassIsCopyable(), 2);
    o.SelObject = 2;
    // For copying, the selection comes before the edited object, the reverse of the order
    // ClassIsSel uses.
    EXPECT_EQ(o.ClassIsCopyable(), 1);
    o.Working = -1;
    EXPECT_EQ(o.ClassIsWorking(), -1);
    o.Width = 5;
    o.Height = 5;
    EXPECT_EQ(o.ClassIsBis(1), -1);
    EXPECT_EQ(o.ClassIsBis(0), -1);
    EXPECT_EQ(o.ClassIsBis(2), 0);
    o.SourceFlag = -1;
    PatFromPicture = -1;
    // Raising the source flags turns this answer from -1 to 0, so it has to be asked while they
    // are still set.
    EXPECT_EQ(o.ClassIsBis(0), 0);
    EXPECT_EQ(o.ClassIsSrc(0), -1);
    // After the calls with 0 and 1, both the object's flag and the global one are down, so asking
    // these questions changes state and their order matters.
    EXPECT_EQ(o.ClassIsSrc(1), 0);
    EXPECT_EQ(o.SourceFlag, 0);
    EXPECT_EQ(PatFromPicture, 0);
    o.ClassSetSymSel(4);
    EXPECT_EQ(o.SymSel, 4);
    // Choosing a symmetry selection also leaves the axis at -1.
    EXPECT_FLOAT_EQ(o.SymAxis, -1.0f);
}

TEST_F(ObjectPropsTest, SlowRedrawKeepsItsRowsOnlyWithAnIndicator) {
    c_Object o;
    ViewCalls view;
    // The count is cumulative, so a later 1 means that no further repaint was requested.
    const auto repaints = [&] { return view.Count("Redraw"); };
    const std::vector<std::array<int32_t, 5>> rows{{}, {1, 2, 0, 0, 9}, {10, 20, 0, 0, 8}};
    o.ClassSlowRedraw(2, 5, rows, 77);
    EXPECT_EQ(repaints(), 1);
    EXPECT_EQ(o.ClassIsSlow(), -1);
    EXPECT_EQ(o.SlowRows.size(), 1u);   // no indicator: rows untouched
    QWidget indicator;
    // The indicator starts out visible so that hiding it in mode 0 can be observed.
    indicator.show();
    o.SlowIndicator[0] = &indicator;
    o.ClassSlowRedraw(0, 0, rows, 77);
    EXPECT_EQ(repaints(), 1);   // mode 0 stores only
    EXPECT_EQ(o.ClassIsSlow(), 0);
    EXPECT_FALSE(indicator.isVisible());
    ASSERT_EQ(o.SlowRows.size(), 3u);
    // A stored row keeps the last number of the given row and the sum of its leading ones: {1, 2,
    // 0, 0, 9} becomes 9 and 1 + 2 = 3.
    EXPECT_EQ(o.SlowRows[1], (std::array<int32_t, 2>{9, 3}));
    EXPECT_EQ(o.SlowRows[2], (std::array<int32_t, 2>{8, 30}));
    EXPECT_EQ(o.SlowValue, 77);
    o.ClassSlowRedraw(1, 0, rows, 1);
    EXPECT_TRUE(indicator.isVisible());
    EXPECT_EQ(indicator.y(), 55);   // 825 twips at 15 twips per pixel
}

} // namespace
