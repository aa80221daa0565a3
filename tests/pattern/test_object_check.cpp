// Content check, clean-up and reorder; the bindings to the host form; the
// attachments.
#include "ObjectTestSupport.h"

#include <QDir>
#include <QWidget>

#include "core/b_Colors.h"
#include "core/c_Paths.h"
#include "pattern/b_HandlerObjects.h"
#include "platform/FileLayer.h"

using namespace tme;
using namespace tmtest;

namespace {

// Exercises c_Object on small grids built by hand and compares the outcome with exact values. The
// object is usually registered in a slot of the fixture's tables first, because checks, merging
// and hiding look other objects up by slot number. Much of the state lies outside the object: the
// live pattern in the tme globals, the table records and the callbacks that stand in for the view.
// A test therefore sets these before the call and clears the hooks and modes it changed. Pens,
// records, placements and attachments count from 1, so the arrays carry an extra entry 0.
class ObjectCheckTest : public ObjectTest {};

// A grid of one row whose cells use the records given.
void OneRow(c_Object& o, const std::vector<CellRecord>& records, const std::vector<int16_t>& cells) {
    // The width follows from the number of cells, so each entry of cells becomes one column. Pens
    // gets PenCount + 1 entries because entry 0 is not counted.
    o.Width = static_cast<int16_t>(cells.size());
    o.Height = 1;
    o.PenCount = 3;
    o.Pens.assign(4, PalEnt{});
    o.CellRecords = records;
    o.CellGrid.Redim(o.Width, 1);
    // The grid counts from 1 and the vector from 0, hence the shift by one column.
    for (size_t i = 0; i < cells.size(); ++i) o.CellGrid(int32_t(i) + 1, 1) = cells[i];
}

TEST_F(ObjectCheckTest, CleanupMergesEqualRecordsAndDropsUnusedOnes) {
    const CellRecord a{1, 1, 1, 1, 0}, b{2, 0, 0, 0, 1}, c{3, 3, 0, 0, 0};
    c_Object o;
    // Records 3 and 5 are equal; record 2 is used by no cell; record 4 is
    // equal to the empty record.
    OneRow(o, {CellRecord{}, a, b, c, CellRecord{}, c}, {1, 3, 5, 4, 0, 5});
    o.ClassContentCleanup(-1);
    // Record a stays number 1. Unused b goes, so c moves from 3 to 2, and its duplicate 5 is
    // folded into it. Record 4 falls together with the empty record 0. The cells 1, 3, 5, 4, 0, 5
    // must be renumbered to match: 1, 2, 2, 0, 0, 2.
    EXPECT_EQ(o.CellRecords, (std::vector<CellRecord>{CellRecord{}, a, c}));
    std::vector<int16_t> cells;
    for (int x = 1; x <= 6; ++x) cells.push_back(o.CellGrid(x, 1));
    EXPECT_EQ(cells, (std::vector<int16_t>{1, 2, 2, 0, 0, 2}));
    // After the clean-up this array counts cells per record, not per pen: record 0 is used by two
    // cells, record 1 by one and record 2 by three.
    EXPECT_EQ(o.PenUsage, (std::vector<int32_t>{2, 1, 3}));
}

TEST_F(ObjectCheckTest, CleanupWithTwoRecordsOrAnotherFlagOnlyRefreshesColours) {
    c_Object o;
    OneRow(o, {CellRecord{}, CellRecord{1, 0, 0, 0, 0}}, {0, 0});
    // Only slot 1 of the colours is set. Slots 0 and -1 are derived by the clean-up, which shows
    // that this part runs even when there is too little to merge.
    o.Pens[1].Colors[1] = Color(0x0000FF);
    o.Pens[1].Strands[1] = 2;
    o.Pens[1].MakerCode[1] = "DMC";
    o.ClassContentCleanup(-1);
    EXPECT_EQ(o.CellRecords.size(), 2u);   // last index 1: nothing merged or dropped
    EXPECT_EQ(o.Pens[1].Colors[0], Color(0x0000FF));
    EXPECT_EQ(o.Pens[1].Colors[-1], ContrastColor(Color(0x0000FF)));

    // Three records with an equal pair would be merged under flag -1. Flag 1 has to leave all
    // three in place.
    c_Object p;
    OneRow(p, {CellRecord{}, CellRecord{1, 0, 0, 0, 0}, CellRecord{1, 0, 0, 0, 0}}, {0, 0});
    p.ClassContentCleanup(1);
    EXPECT_EQ(p.CellRecords.size(), 3u);
}

TEST_F(ObjectCheckTest, ACellNamingNoRecordStopsTheCleanupBeforeAnyChange) {
    c_Object o;
    // The second cell names record 7 while the last one is 2. Records 1 and 2 are equal, so a
    // merge that started before the cells were checked would show up as a shorter record list.
    OneRow(o, {CellRecord{}, CellRecord{1, 0, 0, 0, 0}, CellRecord{1, 0, 0, 0, 0}}, {1, 7});
    EXPECT_THROW(o.ClassContentCleanup(-1), RuntimeError);
    EXPECT_EQ(o.CellRecords.size(), 3u);
    EXPECT_EQ(o.CellGrid(2, 1), 7);
}

TEST_F(ObjectCheckTest, CheckOfACharmMeasuresItsElementsAndOrigin) {
    struct Case {
        int w, h;
        uint8_t origin;
    };
    // The expected origin is the sum of 1 for an even width and 2 for an even height: 10 x 7 gives
    // 1, 7 x 10 gives 2, 10 x 10 gives 3 and 7 x 7 gives 0.
    for (const Case& k : {Case{10, 7, 1}, Case{7, 10, 2}, Case{10, 10, 3}, Case{7, 7, 0}}) {
        c_Object o;
        Attach(o, 1, 3, false);
        tables_.Slot(3).FloatKind = 1;
        o.Width = int16_t(k.w);
        o.Height = int16_t(k.h);
        // Two lines on one vertical line x = 2.
        o.CharmElementCount = 2;
        o.CharmElements = {CharmElement{}, CharmElement{5, 2, 1, 2, 4, 0, 0, 0, 0, 0, 0},
                           CharmElement{5, 2, 0, 2, 3, 0, 0, 0, 0, 0, 0}};
        o.ClassContentCheck();
        // Both lines have x = 2, so the measured width is 0 and is raised to 0.01, which keeps the
        // extent above zero. The height runs from y = 0 to y = 4 over both lines together.
        EXPECT_FLOAT_EQ(o.CharmExtentX, 0.01f);
        EXPECT_FLOAT_EQ(o.CharmExtentY, 4.0f);
        // The order is smallest x, largest x, smallest y, largest y.
        EXPECT_EQ(o.CharmBounds, (std::array<float, 4>{2, 2, 0, 4}));
        EXPECT_EQ(o.Origin, k.origin) << k.w << "x" << k.h;
    }
}

TEST_F(ObjectCheckTest, CheckOfADocumentCompletesTheFabricPenAndChecksItsPlacements) {
    c_Object doc, charm;
    Attach(doc, 1, 1);
    Attach(charm, 1, 2, false);
    tables_.Slot(2).FloatKind = 1;
    charm.Width = 4;
    charm.Height = 4;
    doc.PenCount = 1;
    doc.Pens.assign(2, SamplePen(1));
    // Entry 0 is emptied so that the values expected in it below can only come from the check.
    doc.Pens[0] = PalEnt{};
    doc.CharmPlaceCount = 1;
    doc.CharmPlacements = {CharmPlace{}, CharmPlace{2, 1, 1, 4, 4, 0}};
    doc.ClassContentCheck();
    EXPECT_EQ(doc.Pens[0].KindStrands[1], 2);
    EXPECT_EQ(doc.Pens[0].KindStrands[7], 1);
    EXPECT_EQ(doc.Pens[0].SymbolFont, "TestSymbols");
    EXPECT_EQ(tme::PenCount, 1);   // made current, pens only
    EXPECT_EQ(tme::Pens[0], doc.Pens[0]);
    // The charm is reached only through the placement that names slot 2. Its size of 4 x 4 is even
    // both ways, which gives 1 + 2.
    EXPECT_EQ(charm.Origin, 3);    // the placed charm was checked
}

TEST_F(ObjectCheckTest, CheckOfAPieceTakesTheMatchingPensOfItsWindowsPattern) {
    c_Object doc, piece;
    Attach(doc, 1, 1);
    Attach(piece, 1, 2, false);
    doc.PenCount = 2;
    doc.Pens = {PalEnt{}, SamplePen(2), SamplePen(4)};
    doc.Pens[2].Strands[1] = 1;
    doc.ClassSetData(-1, 0);   // the document is the live pattern
    // Written to the live pens after they were set, not to doc.Pens. Finding this name in the
    // piece later proves which of the two the match was taken from.
    tme::Pens[1].FlossName[1] = "as shown";

    piece.PenCount = 4;
    piece.Pens = {PalEnt{}, SamplePen(2), SamplePen(9), SamplePen(4), SamplePen(4)};
    piece.Pens[1].Symbol = 99;        // same thread, another symbol: found one level down
    piece.Pens[3].Strands[1] = 1;     // equal to the document's pen 2
    piece.Pens[4].MakerCode[1] = "ANC";
    piece.Pens[4].MakerCode[2] = "";  // no pen of that maker in the document
    // The check replaces pens in place, so the untouched state has to be kept beforehand for the
    // comparison.
    const PalEnt unmatched = piece.Pens[4];
    piece.ClassContentCheck();
    EXPECT_EQ(piece.Pens[1], tme::Pens[1]);   // the live pattern's pen, whole
    EXPECT_EQ(piece.Pens[1].FlossName[1], "as shown");
    // Another number of the same maker is taken at the maker-only depth.
    EXPECT_EQ(piece.Pens[2], tme::Pens[1]);
    EXPECT_EQ(piece.Pens[3], tme::Pens[2]);
    EXPECT_EQ(piece.Pens[4], unmatched);
}

TEST_F(ObjectCheckTest, ReorderPutsThePlacementsInTheLayerOrder) {
    c_Object none;
    EXPECT_NO_THROW(none.ClassContentReorder());   // nothing placed
    c_Object o, top, bottom, middle;
    Attach(o, 1, 1);
    Attach(top, 1, 5, false);
    Attach(bottom, 1, 6, false);
    Attach(middle, 1, 7, false);
    // Slot 5 gets no layer here and is expected last, behind layers 1 and 2. The placements start
    // as 5, 6, 7 and must end as 6, 7, 5, so each of them has to move.
    tables_.Slot(6).Layer = 1;
    tables_.Slot(7).Layer = 2;
    o.CharmPlaceCount = 3;
    o.CharmPlacements = {CharmPlace{}, CharmPlace{5}, CharmPlace{6}, CharmPlace{7}};
    o.ClassContentReorder();
    EXPECT_EQ(o.CharmPlacements[1].Slot, 6);   // bottom, middle, top
    EXPECT_EQ(o.CharmPlacements[2].Slot, 7);
    EXPECT_EQ(o.CharmPlacements[3].Slot, 5);
}

TEST_F(ObjectCheckTest, MergeKeepsTheRealPatternAndRestoresIt) {
    c_Object doc, charm;
    FillSample(doc);
    Attach(doc, 1, 1);
    // A charm of one full cross in the document's pen 1, placed on cell (1, 1).
    charm.Width = charm.Height = 1;
    charm.PenCount = doc.PenCount;
    charm.Pens = doc.Pens;
    charm.PenPositions = doc.PenPositions;
    charm.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    charm.CellGrid.Redim(1, 1);
    charm.CellGrid(1, 1) = 1;
    Attach(charm, 1, 2, false);
    tables_.SetRecord(2, ObjectTableRecord{1, 1, 1, 1});
    doc.CharmPlaceCount = 1;
    doc.CharmPlacements = {CharmPlace{}, CharmPlace{2, 1, 1, 1, 1, 0}};
    // Merging stamps the charm into the document's own grid, so the comparison needs a copy taken
    // before it.
    const CellGridArray before = doc.CellGrid;
    // With true the real content goes to SaveAs.tmp and the charms are stamped into the cells.
    // With false that file is loaded back, so the two calls belong together and the file must
    // survive in between.
    doc.ClassContentMerge(true);
    EXPECT_EQ(doc.UndoSuspended, 0);
    EXPECT_EQ(doc.UndoEntryCount, 0);   // the stamping is no step of its own
    EXPECT_TRUE(FileExists(temp_.file("SaveAs.tmp")));
    // Made current merged: the charm's cross on cell (1, 1).
    const CellRecord stamped = tme::CellRecords[static_cast<size_t>(tme::CellGrid(1, 1))];
    EXPECT_EQ(stamped, (CellRecord{1, 1, 1, 1, 0}));
    EXPECT_FALSE(tme::CellGrid == before);
    // Cut down to one entry so that a full list of PenCount + 1 afterwards can only come from
    // sorting again.
    doc.SortIds.assign(1, {});
    doc.ClassContentMerge(false);
    ASSERT_FALSE(ContentLoadFailed);
    EXPECT_EQ(doc.SortIds.size(), static_cast<size_t>(doc.PenCount) + 1);   // the palette sorted again
    EXPECT_EQ(doc.CellGrid, before);
    EXPECT_EQ(tme::CellGrid, before);
    EXPECT_EQ(doc.CharmPlaceCount, 1);

    // The kept file is gone: the merged content stays and the failure shows.
    doc.ClassContentMerge(true);
    QFile::remove(QString::fromStdString(temp_.file("SaveAs.tmp")));
    doc.ClassContentMerge(false);
    EXPECT_TRUE(ContentLoadFailed);
    // A failed restore does not empty the pattern: the stamped cross is still there, and
    // ContentLoadFailed is the only sign that the real content did not come back.
    EXPECT_EQ(doc.CellRecords[static_cast<size_t>(doc.CellGrid(1, 1))], stamped);
}

// ---------------------------------------------------------------------------
// Bindings

TEST_F(ObjectCheckTest, HidingThePointerFeedbackClearsEachPieceAndReplacesAPlacingObject) {
    c_Object o, placing;
    Attach(o, 1, 1);
    Attach(placing, 1, 5, false);
    tables_.Slot(5).PosX = 7;
    tables_.Slot(5).PosY = 8;
    std::vector<std::string> calls;
    // Every hook appends to one list, so the test fixes the order of the calls as well as their
    // number.
    auto note = [&](const char* what) { return [&calls, what](c_Object&) { calls.push_back(what); }; };
    ObjectView.CursorCellHide = note("cursor");
    ObjectView.SymmetryAxisHide = note("axes");
    ObjectView.ShapePreviewHide = note("shape");
    ObjectView.MainPointerLineHide = [&] { calls.push_back("main"); };
    // The view's own calls join the same list.
    ViewLayerTrace = [&](const char* layer) {
        // Only calls with argument 0 are noted; other traces from the view are ignored and do not
        // disturb the expected list.
        const std::string s(layer);
        if (s == "DrawObjectNear 0") calls.push_back("near");
        if (s == "ClassSetHotLine 0") calls.push_back("hot");
        if (s == "ObjectDisplay 0") calls.push_back("display");
    };

    // Without a bound view nothing happens.
    o.ClassRequestHidePrev();
    EXPECT_TRUE(calls.empty());

    QWidget form;
    QWidget* view = new QWidget(&form);
    QWidget* line = new QWidget(&form);
    // A child widget that was never shown already counts as hidden. Without this call the isHidden
    // check below would pass even if nothing had hidden the line.
    line->show();
    o.ViewPicture[0] = view;
    o.PointerLines[0] = line;
    WindowTable[1].Tool = 3;
    o.ClassRequestHidePrev();
    EXPECT_EQ(calls, (std::vector<std::string>{"main", "axes", "near", "hot", "shape"}));
    EXPECT_TRUE(line->isHidden());

    // The cursor cell goes only while it is shown; a placing tool puts its
    // object back at (0, 0) and shows it again.
    calls.clear();
    // Mode 51 adds the cursor call at the front, and tool 10 adds the display call at the end. The
    // object being placed is looked up by tool number minus 9 and then by window, here [1][1],
    // which names slot 5.
    SelItemMode = 51;
    WindowTable[1].Tool = 10;
    InsertObjectTables[10 - 9][1] = 5;
    o.ClassRequestHidePrev();
    // Both are globals and would otherwise change what later tests see.
    SelItemMode = 0;
    InsertObjectTables = {};
    EXPECT_EQ(calls, (std::vector<std::string>{"cursor", "main", "axes", "near", "hot", "shape", "display"}));
    EXPECT_EQ(tables_.records[5].PosX, 0);
    EXPECT_EQ(tables_.records[5].PosY, 0);
    // The trace refers to the local list of calls and must not outlive it.
    ViewLayerTrace = nullptr;
}

TEST_F(ObjectCheckTest, PushAndPopRestoreEveryBindingAndTheZoom) {
    c_Object o;
    Attach(o, 1, 1);
    // Set so that the quilt side is pushed and popped as well; the counters at the end rely on it.
    tables_.Window(1).QuiltMode = -1;
    // The test owns the widgets one by one so that a single control can be destroyed at the end
    // while the object still refers to it.
    std::vector<std::unique_ptr<QWidget>> w;
    for (int i = 0; i < 30; ++i) w.push_back(std::make_unique<QWidget>());
    auto p = [&](int i) { return w[size_t(i)].get(); };
    o.ClassDefShapes(p(0), p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8), p(9), p(10), p(11), p(12), p(13), p(14),
                     p(15), p(16), p(17));
    o.BindCanvas(p(18), p(19), p(20), p(21), p(22), p(23));
    o.ZoomX[0] = 12.0f;
    o.ZoomY[0] = 15.0f;
    EXPECT_EQ(o.HandleShapes[3].data(), p(7));
    EXPECT_EQ(o.PointerLines[1].data(), p(4));
    EXPECT_EQ(o.Ruler2[0].data(), p(6));
    EXPECT_EQ(o.AxisLines2[1].data(), p(13));
    EXPECT_EQ(o.ObjectToolbar[0].data(), p(17));
    EXPECT_EQ(o.ScrollV[0].data(), p(21));
    EXPECT_EQ(o.UnderlayBox[0].data(), p(23));

    o.ClassPushControls();
    EXPECT_EQ(o.ControlsPushed, 1);
    EXPECT_EQ(o.ViewPicture[0].data(), p(18));   // level 0 keeps its bindings
    o.BindCanvas(p(24), nullptr, nullptr, nullptr, p(25), nullptr);
    o.ZoomX[0] = 1.0f;
    o.ClassPushControls();
    o.BindCanvas(p(26), nullptr, nullptr, nullptr, nullptr, nullptr);
    o.HandleShapes[5] = nullptr;
    // Level 0 holds zoom 12 and 15, level 1 holds 1 and 15, and level 2 changes only the second
    // value to 2. The first pop must therefore give 1 and 15, and the next one 12 again.
    o.ZoomY[0] = 2.0f;
    // Two levels are the limit. The refused push must leave the count at 2, or the pops that
    // follow would be one out.
    EXPECT_THROW(o.ClassPushControls(), RuntimeError);   // a third level
    EXPECT_EQ(o.ControlsPushed, 2);
    o.ClassPopControls();
    EXPECT_EQ(o.ViewPicture[0].data(), p(24));
    EXPECT_EQ(o.DisplayPicture[0].data(), p(25));
    EXPECT_EQ(o.HandleShapes[5].data(), p(9));
    EXPECT_FLOAT_EQ(o.ZoomX[0], 1.0f);
    EXPECT_FLOAT_EQ(o.ZoomY[0], 15.0f);
    o.ClassPopControls();
    EXPECT_EQ(o.ControlsPushed, 0);
    EXPECT_EQ(o.ViewPicture[0].data(), p(18));
    EXPECT_EQ(o.ObjectBox[0].data(), p(19));
    EXPECT_EQ(o.DisplayPicture[0].data(), p(22));
    EXPECT_FLOAT_EQ(o.ZoomX[0], 12.0f);
    // A pop with nothing pushed is refused, and the count stays at 0 instead of turning negative.
    EXPECT_THROW(o.ClassPopControls(), RuntimeError);
    EXPECT_EQ(o.ControlsPushed, 0);
    // Two each: the refused third push and the refused extra pop never reached the quilt side.
    EXPECT_EQ(tables_.quiltPushes, 2);
    EXPECT_EQ(tables_.quiltPops, 2);

    // A control that goes away leaves an empty binding.
    w[18].reset();
    EXPECT_EQ(o.ViewPicture[0].data(), nullptr);
}

TEST_F(ObjectCheckTest, GetStructureTakesTheLivePlacements) {
    c_Object o;
    o.CharmPlaceCount = 1;
    o.CharmPlacements = {CharmPlace{}, CharmPlace{4}};
    // With no live placements the object's old one must go, leaving just the uncounted entry 0.
    tme::CharmPlacementCount = 0;
    o.ClassGetStructure();
    EXPECT_EQ(o.CharmPlaceCount, 0);
    EXPECT_EQ(o.CharmPlacements.size(), 1u);
    tme::CharmPlacements = {CharmPlace{}, CharmPlace{3, 1, 2, 3, 4, 5}, CharmPlace{8}};
    tme::CharmPlacementCount = 2;
    o.ClassGetStructure();
    EXPECT_EQ(o.CharmPlaceCount, 2);
    EXPECT_EQ(o.CharmPlacements, tme::CharmPlacements);
}

// ---------------------------------------------------------------------------
// Attachments

class RecordingList : public AttachmentListTarget {
public:
    std::vector<std::pair<std::string, int32_t>> items;
    bool enabled = true;
    int32_t selected = -1;
    // Drops the rows only. The enabled state and the selection keep their last value until they
    // are set again.
    void Clear() override { items.clear(); }
    void AddItem(const std::string& text, int32_t data) override { items.emplace_back(text, data); }
    void SetEnabled(bool e) override { enabled = e; }
    void SelectIndex(int32_t i) override { selected = i; }
};

TEST_F(ObjectCheckTest, AttachmentsAddRemoveAndList) {
    c_Object o;
    Attach(o, 1, 4);
    WriteFile(work_.file("a.txt"), "A");
    WriteFile(work_.file("b.pdf"), "B");
    WriteFile(work_.file("c.png"), "C");
    WriteFile(work_.file("empty.txt"), "");
    // Operation 2 adds a file. The empty one and the missing one are skipped without an error, so
    // three of the five remain, numbered in the order they were added.
    for (const char* n : {"a.txt", "b.pdf", "empty.txt", "missing.txt", "c.png"})
        o.ClassContentAttach(2, 0, work_.file(n), 0, nullptr);
    ASSERT_EQ(o.AttachmentCount, 3);
    // Argument 0 asks whether there are attachments and answers -1 for yes; argument 1 asks for
    // their number.
    EXPECT_EQ(o.ClassHasATT(0), -1);
    EXPECT_EQ(o.ClassHasATT(1), 3);

    RecordingList list;
    o.ClassContentAttach(5, 0, {}, 0, &list);
    // Each row carries the file name with a trailing space, and as its data the attachment number
    // from 1, which is what removing and opening expect.
    EXPECT_EQ(list.items, (std::vector<std::pair<std::string, int32_t>>{{"a.txt ", 1}, {"b.pdf ", 2}, {"c.png ", 3}}));
    EXPECT_TRUE(list.enabled);
    EXPECT_EQ(list.selected, 0);

    // Removing a file the user added keeps the file.
    o.ClassContentAttach(3, 0, {}, 1, nullptr);
    EXPECT_EQ(o.AttachmentCount, 2);
    EXPECT_EQ(FilePart(1, o.Attachments[1]), "b.pdf");
    EXPECT_EQ(FilePart(1, o.Attachments[2]), "c.png");
    EXPECT_TRUE(FileExists(work_.file("a.txt")));
    o.ClassContentAttach(3, 0, {}, 9, nullptr);   // no such index: nothing
    EXPECT_EQ(o.AttachmentCount, 2);
    // Later attachments move down when one is removed, so removing number 1 twice empties the
    // list.
    o.ClassContentAttach(3, 0, {}, 1, nullptr);
    o.ClassContentAttach(3, 0, {}, 1, nullptr);
    o.ClassContentAttach(5, 0, {}, 0, &list);
    EXPECT_TRUE(list.items.empty());
    EXPECT_FALSE(list.enabled);
}

TEST_F(ObjectCheckTest, AMissingAttachmentIsLeftOutAndTheCountMatches) {
    c_Object o;
    Attach(o, 1, 4);
    for (const char* n : {"one.txt", "two.txt", "three.txt"}) {
        WriteFile(work_.file(n), std::string("text of ") + n);
        o.ClassContentAttach(2, 0, work_.file(n), 0, nullptr);
    }
    // Adding keeps just the path, and the bytes are read when saving. A file deleted in between is
    // left out, and the ones after it close the gap.
    QFile::remove(QString::fromStdString(work_.file("two.txt")));
    o.Width = 1;
    o.Height = 1;
    o.CellGrid.Redim(1, 1);
    const std::string path = work_.file("att.kxpat");
    o.ClassContentSave(path, 0, 0);
    const QJsonObject d = Decode(path);
    const QJsonArray att = d["Attachments"].toArray();
    ASSERT_EQ(att.size(), 2);
    EXPECT_EQ(Latin1(att[0].toObject()["Name"]), "one.txt");
    EXPECT_EQ(Latin1(att[1].toObject()["Bytes"]), "text of three.txt");
    EXPECT_EQ(d["Body"].toObject()["Width"].toInt(), 1);

    c_Object back;
    Attach(back, 2, 11);
    back.ClassContentLoad(path, 1, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    ASSERT_EQ(back.AttachmentCount, 2);
    // Loading writes the stored bytes out as files in a folder named after slot 11, and the
    // attachments then point there.
    EXPECT_EQ(back.Attachments[2], back.AttachmentFolder() + "/three.txt");
    EXPECT_EQ(back.AttachmentFolder(), temp_.path() + "/Attachments/11");
    // Removing an extracted attachment deletes its copy.
    back.ClassContentAttach(3, 0, {}, 1, nullptr);
    EXPECT_FALSE(FileExists(back.AttachmentFolder() + "/one.txt"));
}

TEST_F(ObjectCheckTest, AttachmentsThroughAnOpenFile) {
    c_Object o;
    WriteFile(work_.file("x.bin"), "XYZ");
    o.ClassContentAttach(2, 0, work_.file("x.bin"), 0, nullptr);
    const std::string path = work_.file("raw.bin");
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Binary);
    FilePutBytes(fn, "head");
    o.ClassContentAttach(1, fn, {}, 0, nullptr);
    FilePutBytes(fn, "tail");
    FileClose(fn);
    // Operation 1 writes at the current position: a two-byte count (1), a two-byte name length
    // (5), the name, a four-byte data length (3) and the data, low bytes first. It leaves the
    // position right behind, where "tail" follows.
    EXPECT_EQ(ReadFile(path), std::string("head") + Bytes({1, 0, 5, 0}) + "x.bin" + Bytes({3, 0, 0, 0}) + "XYZtail");

    c_Object back;
    back.ObjectId = 12;
    FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
    // File positions count from 1, so the four bytes of "head" take 1 to 4 and the records start
    // at 5.
    FileSeek(fn, 5);
    back.ClassContentAttach(0, fn, {}, 0, nullptr);
    EXPECT_EQ(FileGetBytes(fn, 4), "tail");
    FileClose(fn);
    ASSERT_EQ(back.AttachmentCount, 1);
    EXPECT_EQ(ReadFile(back.Attachments[1]), "XYZ");

    // Damaged records leave the attachments and the position as they were.
    WriteFile(path, Bytes({2, 0, 5, 0}) + "x.bin" + Bytes({0x10, 0, 0, 0}) + "XY");
    FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
    back.ClassContentAttach(0, fn, {}, 0, nullptr);
    // The record announces 16 bytes of data but only 2 follow, so reading must go back to where it
    // began.
    EXPECT_EQ(FileSeekPos(fn), 1);
    FileClose(fn);
    EXPECT_EQ(back.AttachmentCount, 1);
}

TEST_F(ObjectCheckTest, OpeningAnAttachmentStartsOnlyItsAssociatedProgram) {
    std::vector<std::pair<std::string, std::string>> started;
    // Stands in for starting a program, so the test only collects what would have been started.
    AttachmentLauncher = [&](const std::string& program, const std::string& file) {
        started.emplace_back(program, file);
        return true;
    };
    c_Object o;
    WriteFile(work_.file("doc.zzzunknown"), "x");
    o.ClassContentAttach(2, 0, work_.file("doc.zzzunknown"), 0, nullptr);
    o.ClassContentAttach(6, 0, {}, 1, nullptr);    // no program for the type
    QFile::remove(QString::fromStdString(work_.file("doc.zzzunknown")));
    o.ClassContentAttach(6, 0, {}, 1, nullptr);    // the file is gone
    o.ClassContentAttach(6, 0, {}, 7, nullptr);    // no such attachment
    // Checked before the list is required to be empty, so that a failure also tells whether the
    // file itself was handed over as the program to run.
    for (const auto& s : started) EXPECT_NE(s.first, s.second);
    EXPECT_TRUE(started.empty());
    AttachmentLauncher = nullptr;
}

} // namespace
