// Changes of the whole content: pens tidied, petite-stitch conversions,
// turns and mirrors of machine stitches and quilting paths, the quilting
// services the changes call, charms locked, placed objects following, the
// undo of every change byte for byte, and the mask of stitched cells.
#include "TransformTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "LivePatternSupport.h"
#include "core/UI_InpSiz.h"
#include "pattern/b_PaletteLists.h"

using namespace tme;
using namespace tmtest;

namespace {

// Fixture for changes to a whole document. The quilting services are static hooks of c_Object, so
// they outlive a single test. They are therefore cleared on both sides of every test, and each
// test links only the ones it wants answered.
class ContentChangeTest : public TransformTest {
protected:
    void SetUp() override {
        TransformTest::SetUp();
        // Counts the layers named "Redraw"; the other layers are ignored. The count runs on, so a
        // test sets redraws_ to 0 just before the change it measures.
        ViewLayerTrace = [this](const char* layer) {
            if (std::string(layer) == "Redraw") ++redraws_;
        };
        ClearQuiltLinks();
    }
    void TearDown() override {
        ClearQuiltLinks();
        ObjectTest::TearDown();
    }
    // Several tests link lambdas that capture their local variables by reference. A hook left in
    // place after such a test would refer to variables that no longer exist.
    static void ClearQuiltLinks() {
        c_Object::QuiltPathReport = nullptr;
        c_Object::QuiltGridRescale = nullptr;
        c_Object::QuiltPathBounds = nullptr;
        c_Object::QuiltEditorChange = nullptr;
        c_Object::QuiltEditorCreate = nullptr;
        c_Object::QuiltEditorDefined = nullptr;
        c_Object::QuiltEditorTakePath = nullptr;
    }
    // A document of window 1 in table slot 1.
    void Document(c_Object& o, int w, int h, int pens = 9) {
        // The table slot gets the same size as the object, so the two start in agreement. Tests
        // that must know whether a change writes the size back put an odd value such as 77 or 99
        // in the slot afterwards.
        Blank(o, w, h, pens);
        Attach(o, 1, 1);
        tables_.Slot(1).SizeW = static_cast<int16_t>(w);
        tables_.Slot(1).SizeH = static_cast<int16_t>(h);
        o.ColorSort();   // as a window's document is kept
    }
    // Places object p (table slot id, kind) into o.
    void Place(c_Object& o, c_Object& p, int16_t id, uint8_t kind) {
        // The placed object gets a table slot but no window of its own. Kind 1 is what the locking
        // codes act on; kind 0 is passed over by them but still follows the petite conversions.
        Attach(p, 0, id, false);
        tables_.Slot(id).FloatKind = kind;
        o.CharmPlacements.push_back(CharmPlace{id, 1, 1, p.Width, p.Height, 0});
        // The count leaves out element 0, which is a filler as in the other tables here: a list of
        // two elements gives a count of 1.
        o.CharmPlaceCount = static_cast<int32_t>(o.CharmPlacements.size()) - 1;
    }
    // A record table with one of each shape of record, in cells (1..5, 1).
    static void RecordShapes(c_Object& o) {
        // The first four numbers are the pens of the quarters and the last holds one petite bit
        // per quarter: 1, 2, 4 and 8. Record 0 is a filler, so the index stored in a cell is also
        // the position in this list.
        o.CellRecords = {CellRecord{},
                         CellRecord{3, 3, 3, 3, 2},    // full, equal pens, one petite
                         CellRecord{3, 4, 3, 3, 0},    // full, two pens
                         CellRecord{0, 5, 0, 0, 0},    // one quarter
                         CellRecord{6, 6, 6, 0, 4},    // three quarters, one petite
                         CellRecord{0, 0, 0, 0, 8}};   // empty quarters with a stray mark
        // The grid must be at least 5 cells wide. The 5 x 1 placed object of the first test is the
        // smallest that fits.
        for (int x = 1; x <= 5; ++x) o.CellGrid(x, 1) = static_cast<int16_t>(x);
    }
    std::vector<int> Marks(const c_Object& o) {
        std::vector<int> m;
        // Starts at 1 to leave out the filler, so the result lines up with the five shapes of
        // RecordShapes.
        for (size_t i = 1; i < o.CellRecords.size(); ++i) m.push_back(o.CellRecords[i].Marks);
        return m;
    }
    int redraws_ = 0;
};

TEST_F(ContentChangeTest, PetiteConversionsReachEveryRecordAndThePlacedObjectsAndUndoExactly) {
    struct Case {
        int code;
        std::vector<int> marks;
    };
    // Expected marks of the five shapes in order. A record that a code does not concern keeps its
    // marks: code 1 leaves the 4 and the 8 alone. For {6, 6, 6, 0} the occupied bits are 1 + 2 + 4
    // = 7. Code 3 also reaches the record without pens, whose occupied bits are none, so its stray
    // 8 becomes 0.
    const std::vector<Case> cases = {
        {1, {15, 0, 0, 4, 8}},    // four equal pens only
        {2, {2, 0, 2, 7, 8}},     // one to three quarters: their own bits
        {3, {15, 15, 2, 7, 0}},   // every record its occupied bits
        {4, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        c_Object o, placed;
        Document(o, 6, 2);
        RecordShapes(o);
        Blank(placed, 5, 1);
        RecordShapes(placed);
        Place(o, placed, 2, 0);
        // Both contents are kept, because the single undo entry made on the document must also
        // bring back the placed object.
        const std::string before = Content(o);
        const std::string placedBefore = Content(placed);
        redraws_ = 0;
        o.ClassContentChange(static_cast<int16_t>(c.code), true, true);
        EXPECT_EQ(Marks(o), c.marks);
        EXPECT_EQ(Marks(placed), c.marks);
        EXPECT_EQ(redraws_, 1);
        EXPECT_EQ(o.UndoEntryCount, 1);
        o.UndoLoad();
        EXPECT_TRUE(Content(o) == before);
        EXPECT_TRUE(Content(placed) == placedBefore);
    }
}

TEST_F(ContentChangeTest, MachineStitchesTurnInTheirFrameAndTurnBack) {
    c_Object o;
    Document(o, 10, 4);
    Lay(o, 1, 1, 1, 1);
    // Stitches are in tenths of a cell, in a frame one cell larger than the grid on each side.
    // Both tables have a filler at index 0 that the counts leave out.
    o.EmbStitches = {PointRecord{}, PointRecord{0, 0, 1, 0}, PointRecord{30, 15, 2, 1}};
    o.EmbStitchCount = 2;
    o.EmbRuns = {PathPoint{}, PathPoint{100, 200, 0}, PathPoint{300, 50, 1}};
    o.EmbRunCount = 2;
    const std::string before = Content(o);
    o.ClassContentChange(5, true, true);
    // A turn with code 5 sends (x, y) to (H - y, x). So (0, 0) goes to (60, 0), and (30, 15) goes
    // to (60 - 15, 30) = (45, 30).
    EXPECT_EQ(o.EmbStitches[1], (PointRecord{60, 0, 1, 0}));   // H = (4 + 2) x 10
    EXPECT_EQ(o.EmbStitches[2], (PointRecord{45, 30, 2, 1}));
    EXPECT_EQ(o.Width, 4);
    EXPECT_EQ(o.Height, 10);
    EXPECT_EQ(o.CellGrid.Width(), 4);
    EXPECT_EQ(o.CellGrid(1, 1), 0);   // the grid is made anew
    EXPECT_EQ(tables_.records[1].SizeW, 4);
    EXPECT_EQ(tables_.records[1].SizeH, 10);
    EXPECT_EQ(o.EmbRuns[1], (PathPoint{100, 200, 0}));   // the path is left alone
    // This bit shows that a change of code 5 or higher ran through to its common end. The tests of
    // early exits expect it to stay clear.
    EXPECT_NE(WindowTable[1].UpdateFlags & 67108864, 0);
    // Code 6 sends (x, y) to (y, W - x), with W taken from the turned document: (4 + 2) x 10 = 60.
    // So (45, 30) returns to (30, 15). With both flags false no further undo entry is made, which
    // the single UndoLoad at the end relies on.
    o.ClassContentChange(6, false, false);
    EXPECT_EQ(o.EmbStitches[1], (PointRecord{0, 0, 1, 0}));
    EXPECT_EQ(o.EmbStitches[2], (PointRecord{30, 15, 2, 1}));
    EXPECT_EQ(o.Width, 10);
    // Mirrors: x in a frame of (10 + 2) x 10; a mirror left to right still
    // reverses the order of the quilting path.
    o.ClassContentChange(7, false, false);
    EXPECT_EQ(o.EmbStitches[2].X, 120 - 30);
    // Only the order is reversed. The point keeps its x of 300, since the path is not mirrored
    // while there are machine stitches.
    EXPECT_EQ(o.EmbRuns[1], (PathPoint{300, 50, 1}));
    o.ClassContentChange(8, false, false);
    EXPECT_EQ(o.EmbStitches[2].Y, 60 - 15);
    // The undo entry of the first change gives back everything.
    o.UndoLoad();
    EXPECT_TRUE(Content(o) == before);
}

TEST_F(ContentChangeTest, AQuiltingPathTurnsAndMirrorsAndADoubledRowIsTakenBackFirst) {
    std::vector<int16_t> asked;
    // Stands in for the doubling service: it notes each requested state and grants it by writing
    // it to doubled. The notes show both how often and in which order the change asks.
    c_Object::QuiltPathReport = [&](CellGridArray&, int16_t&, int16_t&, std::vector<PathPoint>&, int32_t&, int32_t&,
                                     int16_t& doubled, int16_t newValue) {
        asked.push_back(newValue);
        doubled = newValue;
    };
    c_Object o;
    Document(o, 5, 3);
    o.EmbRuns = {PathPoint{}, PathPoint{0, 0, 0}, PathPoint{200, 100, 1}, PathPoint{500, 300, 2}};
    o.EmbRunCount = 3;
    // Path points are in hundredths of a cell and have no margin around the grid, unlike machine
    // stitches. With H = 300, (0, 0) goes to (300 - 0, 0) and (500, 300) goes to (0, 500).
    o.ClassContentChange(5, false, false);   // W = 500, H = 300
    EXPECT_EQ(o.EmbRuns[1], (PathPoint{300, 0, 0}));
    EXPECT_EQ(o.EmbRuns[3], (PathPoint{0, 500, 2}));
    EXPECT_EQ(o.Width, 3);
    // The row is single, so the turn has nothing to undouble and must not call the service.
    EXPECT_TRUE(asked.empty());
    o.ClassContentChange(6, false, false);
    EXPECT_EQ(o.EmbRuns[2], (PathPoint{200, 100, 1}));
    o.ClassContentChange(7, false, false);
    // The last point (500, 300, 2) becomes (500 - 500, 300, 2) and moves to the front. The third
    // number travels with its point.
    EXPECT_EQ(o.EmbRuns[1], (PathPoint{0, 300, 2}));   // mirrored and the order reversed
    EXPECT_EQ(o.EmbRuns[3], (PathPoint{500, 0, 0}));

    // A doubled row: undoubled before, doubled again after a mirror, left
    // single after a turn.
    o.EmbRunFlag = 1;
    o.ClassContentChange(8, false, false);
    // The request for 0 comes before the mirror and the request for 1 after it, so the mirror
    // itself works on a single row.
    EXPECT_EQ(asked, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(o.EmbRunFlag, 1);
    o.ClassContentChange(5, false, false);
    EXPECT_EQ(asked, (std::vector<int16_t>{0, 1, 0}));
    EXPECT_EQ(o.EmbRunFlag, 0);
}

TEST_F(ContentChangeTest, AChangeThatNeedsAnUnlinkedQuiltingServiceFailsBeforeAnythingIsRecorded) {
    c_Object o;
    Document(o, 5, 3);
    o.EmbRuns = {PathPoint{}, PathPoint{0, 0, 0}, PathPoint{200, 100, 1}};
    o.EmbRunCount = 2;
    const std::string before = Content(o);
    // SetUp left every hook empty, and each of these codes needs one of them when there is a path.
    // The check has to come before the undo entry is made; otherwise a refused change would leave
    // a step that undoes nothing.
    for (int code : {9, 10, 12, 14, 100, 104}) {
        EXPECT_EQ(ErrorOf([&] { o.ClassContentChange(static_cast<int16_t>(code), true, true); }), ErrInvalidArgument)
            << code;
    }
    // A mirror needs no service for a single row. It is the doubled row that makes code 7 depend
    // on QuiltPathReport.
    o.EmbRunFlag = 1;
    EXPECT_EQ(ErrorOf([&] { o.ClassContentChange(7, true, true); }), ErrInvalidArgument);
    EXPECT_EQ(o.UndoEntryCount, 0);
    o.EmbRunFlag = 0;
    EXPECT_TRUE(Content(o) == before);
    // Without a path, codes 9 and 14 need nothing and change nothing.
    o.EmbRunCount = 0;
    // Keeps the filler at index 0, so the list still agrees with a count of 0.
    o.EmbRuns.resize(1);
    EXPECT_NO_THROW(o.ClassContentChange(9, true, false));
    EXPECT_NO_THROW(o.ClassContentChange(14, true, false));
}

TEST_F(ContentChangeTest, MachineStitchesThatWouldLeaveSixteenBitsAreRefusedBeforeAnythingIsRecorded) {
    c_Object o;
    Document(o, 3400, 10);   // the frame is 34020 tenths wide
    o.EmbStitches = {PointRecord{}, PointRecord{-800, 5, 1, 0}};
    o.EmbStitchCount = 1;
    // The mirrored x would be 34020 + 800 = 34820, above the 32767 that sixteen bits hold. The
    // unchanged -800 below shows that the check runs before a stitch is written.
    EXPECT_EQ(ErrorOf([&] { o.ClassContentChange(7, true, true); }), ErrOverflow);
    EXPECT_EQ(o.UndoEntryCount, 0);
    EXPECT_EQ(o.EmbStitches[1].X, -800);
    // The frame is (10 + 2) x 10 = 120 high, so y becomes 120 - 5 = 115. Code 8 leaves x alone, so
    // the wide frame does not matter.
    EXPECT_NO_THROW(o.ClassContentChange(8, true, true));   // y fits
}

TEST_F(ContentChangeTest, TheRowDoubledAndTheGridFittedThroughTheQuiltingServices) {
    c_Object::QuiltPathReport = [](CellGridArray& grid, int16_t& w, int16_t& h, std::vector<PathPoint>&, int32_t&,
                                   int32_t&, int16_t& doubled, int16_t newValue) {
        // A refusal is told only by doubled keeping its old value; there is no error or return
        // value. Width 4 is doubled to 8, while the width of 6 used further down is refused.
        if (newValue == 1 && w > 4) return;   // refused: nothing changes
        w = static_cast<int16_t>(newValue == 1 ? w * 2 : w / 2);
        grid.Redim(w, h);
        doubled = newValue;
    };
    c_Object::QuiltPathBounds = [](CellGridArray& grid, int16_t& w, int16_t& h, std::vector<PathPoint>& runs,
                                   int32_t& count, int16_t mode) -> std::array<int32_t, 2> {
        // The added width gives away the mode the change passed: from a width of 6, mode 3 leads
        // to 6 + 30 = 36.
        w = static_cast<int16_t>(w + 10 * mode);
        grid.Redim(w, h);
        for (int32_t i = 1; i <= count; ++i) runs[static_cast<size_t>(i)].X += 1000;
        // The service moves the points itself and also reports the shift, here 1000 to the right,
        // for a path editor that must follow.
        return {1000, 0};
    };
    c_Object o;
    Document(o, 4, 3);
    o.EmbRuns = {PathPoint{}, PathPoint{0, 0, 0}, PathPoint{400, 0, 1}};
    o.EmbRunCount = 2;
    const std::string before = Content(o);
    o.ClassContentChange(9, true, true);
    EXPECT_EQ(o.EmbRunFlag, 1);
    EXPECT_EQ(o.Width, 8);
    EXPECT_EQ(tables_.records[1].SizeW, 8);
    o.UndoLoad();
    EXPECT_TRUE(Content(o) == before);
    EXPECT_EQ(o.EmbRunFlag, 0);

    // Refused by the report: the change ends without the common end.
    o.Width = 6;
    o.CellGrid.Redim(6, 3);
    tables_.Slot(1).SizeW = 77;
    WindowTable[1].UpdateFlags = 0;
    o.ClassContentChange(9, true, false);
    EXPECT_EQ(o.EmbRunFlag, 0);
    EXPECT_EQ(tables_.records[1].SizeW, 77);
    EXPECT_EQ(WindowTable[1].UpdateFlags & 67108864, 0);

    o.ClassContentChange(102, false, false);   // more fabric at the top: mode 3
    EXPECT_EQ(o.Width, 36);
    EXPECT_EQ(o.EmbRuns[1].X, 1000);
    EXPECT_EQ(tables_.records[1].SizeW, 36);
}

// Without quilting lines the grid fitting and the more-fabric codes end at
// once: no path service is asked, the table keeps its size, nothing redraws.
TEST_F(ContentChangeTest, FittingAndMoreFabricEndEarlyWithoutQuiltingLines) {
    int asked = 0;
    // The service is linked here so that an unwanted call shows up as a count.
    c_Object::QuiltPathBounds = [&](CellGridArray&, int16_t&, int16_t&, std::vector<PathPoint>&, int32_t&,
                                    int16_t) -> std::array<int32_t, 2> {
        ++asked;
        return {0, 0};
    };
    for (int code : {14, 100, 101, 102, 103, 104}) {
        SCOPED_TRACE(code);
        c_Object o;
        Document(o, 6, 4);
        Lay(o, 2, 2, 1, 1);
        // A size that differs from the document's 6, so that writing it back would be noticed.
        tables_.Slot(1).SizeW = 99;
        WindowTable[1].UpdateFlags = 0;
        redraws_ = 0;
        const std::string before = Content(o);
        o.ClassContentChange(static_cast<int16_t>(code), true, false);
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(Content(o) == before);
        EXPECT_EQ(tables_.records[1].SizeW, 99);
        EXPECT_EQ(WindowTable[1].UpdateFlags & 67108864, 0);
        EXPECT_EQ(redraws_, 0);
    }
}

TEST_F(ContentChangeTest, ThePathEditorOpensAsOneUndoStepWithTheToolChange) {
    int editor = 0;
    c_Object::QuiltEditorCreate = [&](int16_t window) {
        // A shared pointer that owns nothing but is not null: it passes the tests for an editor in
        // place and deletes nothing when released. It points at an int, so it must never be
        // dereferenced as an editor.
        WindowTable[window].Qeditor = std::shared_ptr<c_Qeditor>(std::shared_ptr<void>(), reinterpret_cast<c_Qeditor*>(&editor));
    };
    int taken = 0;
    // Answers that the editor has no path yet, after which the change is expected to hand over the
    // document's path exactly once.
    c_Object::QuiltEditorDefined = [](int16_t) { return false; };
    c_Object::QuiltEditorTakePath = [&](int16_t) { ++taken; };
    c_Object o;
    Document(o, 5, 3);
    o.EmbRuns = {PathPoint{}, PathPoint{0, 0, 0}};
    o.EmbRunCount = 1;
    WindowTable[1].Tool = 6;
    const std::string before = Content(o);
    o.ClassContentChange(12, true, true);
    EXPECT_EQ(WindowTable[1].Tool, 2);
    EXPECT_TRUE(WindowTable[1].Qeditor != nullptr);
    EXPECT_EQ(WindowTable[1].QuiltMode, -1);
    EXPECT_NE(WindowTable[1].UpdateFlags & 536870912, 0);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(redraws_, 1);
    o.UndoLoad();   // one step: the editor, the snapshot and the tool
    EXPECT_EQ(o.UndoEntryCount, 0);
    EXPECT_EQ(WindowTable[1].Tool, 6);
    EXPECT_TRUE(WindowTable[1].Qeditor == nullptr);
    EXPECT_TRUE(Content(o) == before);

    // With the tool and an editor in place: entry 21 alone.
    o.ClassContentChange(12, true, true);
    // The undo took the editor and the tool away, so this call makes the whole group again. The
    // next call finds both in place and adds a single entry, and undoing that one leaves the
    // editor open.
    EXPECT_EQ(o.UndoEntryCount, 5);   // 10, 21, 4008, 1, 4008
    o.ClassContentChange(12, true, true);
    EXPECT_EQ(o.UndoEntryCount, 6);
    o.UndoLoad();
    EXPECT_EQ(o.UndoEntryCount, 5);
    EXPECT_TRUE(WindowTable[1].Qeditor != nullptr);
}

TEST_F(ContentChangeTest, ThePathEditorFollowsTurnsAndFits) {
    int editor = 0;
    WindowTable.Reset();
    std::vector<std::array<float, 5>> changes;
    c_Object::QuiltEditorChange = [&](int16_t, int16_t code, int16_t w, int16_t h, float dx, float dy) {
        changes.push_back({float(code), float(w), float(h), dx, dy});
    };
    // Changes nothing and only reports a shift, so the numbers that reach the editor come from
    // this pair.
    c_Object::QuiltPathBounds = [](CellGridArray&, int16_t&, int16_t&, std::vector<PathPoint>&, int32_t&,
                                   int16_t) -> std::array<int32_t, 2> { return {250, -50}; };
    c_Object o;
    Document(o, 5, 3);
    WindowTable[1].Qeditor = std::shared_ptr<c_Qeditor>(std::shared_ptr<void>(), reinterpret_cast<c_Qeditor*>(&editor));
    o.EmbRuns = {PathPoint{}, PathPoint{0, 0, 0}};
    o.EmbRunCount = 1;
    o.ClassContentChange(6, false, false);
    o.ClassContentChange(14, false, false);
    ASSERT_EQ(changes.size(), 2u);
    // A turn is passed on as editor code 2 with no size and no shift.
    EXPECT_EQ(changes[0], (std::array<float, 5>{2, 0, 0, 0, 0}));
    // The fit is passed on as editor code 6 with the size after the turn, 3 x 5. The shift is
    // converted from hundredths to whole cells: 250 becomes 2.5 and -50 becomes -0.5.
    EXPECT_EQ(changes[1], (std::array<float, 5>{6, 3, 5, 2.5f, -0.5f}));
}

TEST_F(ContentChangeTest, ChangingTheQuiltingGridSizeAsksForItAndScalesThePath) {
    // Zeros mean that the service has not been called, which is how the cancelled dialog is
    // recognised.
    int16_t rescaledTo[2] = {0, 0};
    c_Object::QuiltGridRescale = [&](CellGridArray& grid, int16_t& w, int16_t& h, std::vector<PathPoint>&, int32_t&,
                                     int16_t nw, int16_t nh) {
        rescaledTo[0] = nw;
        rescaledTo[1] = nh;
        w = nw;
        h = nh;
        grid.Redim(w, h);
    };
    c_Object o;
    Document(o, 5, 3);
    {
        // The dialog is modal and holds up the change until it closes, so the closer must exist
        // before the call. The block ends its life before the second dialog, which has to be
        // accepted.
        ModalCloser closer;   // the size dialog, cancelled
        o.ClassContentChange(10, true, true);
    }
    EXPECT_EQ(rescaledTo[0], 0);
    EXPECT_EQ(o.Width, 5);
    // The entry is there even though the dialog was cancelled and the size stayed at 5.
    EXPECT_EQ(o.UndoEntryCount, 1);

    const std::string before = Content(o);
    // Set up before the change for the same reason: the call returns only once the form has been
    // filled in and accepted.
    auto accept = WhenShown<UI_InpSiz>([](UI_InpSiz& form) {
        form.Kar->setChecked(false);
        form.Txt[0]->setText("8");
        form.Txt[1]->setText("6");
        form.Btn[UI_InpSiz::kAccept]->click();
    });
    o.ClassContentChange(10, true, true);
    EXPECT_EQ(rescaledTo[0], 8);
    EXPECT_EQ(rescaledTo[1], 6);
    EXPECT_EQ(o.Width, 8);
    EXPECT_EQ(tables_.records[1].SizeW, 8);
    o.UndoLoad();
    EXPECT_TRUE(Content(o) == before);
}

TEST_F(ContentChangeTest, LockingCharmsChangesOnlyTheCharmRecordsAndDoesNotRedraw) {
    c_Object o, charm, piece;
    Document(o, 6, 4);
    Blank(charm, 2, 2);
    Blank(piece, 2, 2);
    Place(o, charm, 2, 1);
    Place(o, piece, 3, 0);
    const std::string before = Content(o);
    redraws_ = 0;
    o.ClassContentChange(16, true, true);
    EXPECT_EQ(tables_.records[2].Locked, 1);
    EXPECT_EQ(tables_.records[3].Locked, 0);
    EXPECT_EQ(redraws_, 0);
    EXPECT_EQ(o.UndoEntryCount, 1);
    // The lock lives in the charm's own record, so the content of the document holding it stays
    // the same.
    EXPECT_TRUE(Content(o) == before);
    o.ClassContentChange(17, true, false);
    EXPECT_EQ(tables_.records[2].Locked, 0);
}

// Locking and unlocking are each one undo step that gives the charm's record
// and content back byte for byte.
TEST_F(ContentChangeTest, LockingCharmsIsUndoneExactly) {
    c_Object o, charm;
    Document(o, 6, 4);
    Blank(charm, 2, 2);
    Place(o, charm, 2, 1);
    tables_.Slot(2).SizeW = 2;   // the table keeps the charm's size
    tables_.Slot(2).SizeH = 2;
    for (int code : {16, 17}) {
        SCOPED_TRACE(code);
        // Each round starts from the opposite state, so that the change has something to do: 16
        // starts at 0 and must end at 1, 17 starts at 1 and must end at 0.
        tables_.Slot(2).FloatState = static_cast<uint8_t>(code - 16);
        const ObjectTableRecord record = tables_.records[2];
        const std::string doc = Content(o);
        const std::string placed = Content(charm);
        o.ClassContentChange(static_cast<int16_t>(code), true, true);
        EXPECT_EQ(tables_.records[2].Locked, 17 - code);
        EXPECT_FALSE(Content(charm) == placed);   // the locked byte is part of the charm's content
        o.UndoLoad();
        EXPECT_EQ(o.UndoEntryCount, 0);
        EXPECT_TRUE(tables_.records[2] == record);
        EXPECT_TRUE(Content(charm) == placed);
        EXPECT_TRUE(Content(o) == doc);
    }

    // Nothing placed: nothing to lock.
    c_Object lone;
    Document(lone, 2, 2);
    lone.ClassContentChange(16, true, true);
    // The undo entry is made even when no charm is there to lock.
    EXPECT_EQ(lone.UndoEntryCount, 1);
}

TEST_F(ContentChangeTest, AnUnknownCodeChangesNothingButStillReachesPlacedObjectsAndRedraws) {
    c_Object o, placed;
    Document(o, 6, 4);
    Lay(o, 2, 2, 1, 1);
    Blank(placed, 2, 2);
    Place(o, placed, 2, 0);
    tables_.Slot(1).SizeW = 99;
    const std::string before = Content(o);
    redraws_ = 0;
    o.ClassContentChange(11, true, false);
    EXPECT_TRUE(Content(o) == before);
    EXPECT_EQ(tables_.records[1].SizeW, 6);   // code 5 and up: the size goes to the table
    EXPECT_NE(WindowTable[1].UpdateFlags & 67108864, 0);
    EXPECT_EQ(redraws_, 1);   // the grid laid out again, with its repaint
    WindowTable[1].UpdateFlags = 0;
    redraws_ = 0;
    // A code below 5 still redraws but does not pass the size on, so the bit stays clear.
    o.ClassContentChange(0, true, false);
    EXPECT_EQ(redraws_, 1);
    EXPECT_EQ(WindowTable[1].UpdateFlags & 67108864, 0);
}

TEST_F(ContentChangeTest, NormalisingThePensRecordsEachPenAsOneStepAndUndoesExactly) {
    TempDir lists;
    // The palette folder and RefreshList are global. The folder must point at the temporary
    // directory before normalising, and must be put back before that directory goes away at the
    // end of the test.
    const std::string savedPalettes = FolderPalettes;
    FolderPalettes = lists.path();
    RefreshList = RefreshListRecord{};
    WriteFile(lists.file("DMC.plx"), PlxBytes("DMC Stranded", {{"301", "Mahogany", 0x2050A0}, {"302", "Red", 0x1020C0}}));
    c_Object o;
    Document(o, 4, 2, 3);
    Lay(o, 1, 1, 1, 1);
    const std::string before = Content(o);
    o.ClassContentNormalize(true, true);
    // Name and colour must come from the same palette entry, here 301.
    EXPECT_EQ(o.Pens[1].FlossName[1], "Mahogany");
    EXPECT_EQ(o.Pens[1].Colors[1], Color(0x2050A0));
    EXPECT_EQ(o.UndoEntryCount, 4);   // three pens and the group
    // The group entry ties the three pens together, so one call takes back all four entries.
    o.UndoLoad();
    EXPECT_EQ(o.UndoEntryCount, 0);
    EXPECT_TRUE(Content(o) == before);

    c_Object one;
    Document(one, 2, 2, 1);
    one.ClassContentNormalize(false, true);
    EXPECT_EQ(one.UndoEntryCount, 1);   // one pen: no group
    // The checks above are EXPECTs, which let the test run on after a failure, so the globals are
    // restored then too.
    FolderPalettes = savedPalettes;
    RefreshList = RefreshListRecord{};
}

TEST_F(ContentChangeTest, TheMaskTakesStitchedCellsAtTheirOffsetAndNothingOutside) {
    c_Object o;
    Blank(o, 4, 3);
    Lay(o, 1, 1, 1, 1);
    Lay(o, 4, 3, 4, 2, 1);
    // A cell that has a record but no pen in any quarter, which must not count as stitched.
    CellRecordFindAdd(2, 2, o.CellGrid, o.CellRecords, CellRecord{0, 0, 0, 0, 0});
    CellMaskGrid mask;
    mask.Redim(5, 5);
    // A value already in the mask at the spot where cell (4, 3) lands: 4 + 1 = 5 and 3 + 2 = 5. It
    // must be overwritten with 255.
    mask.Set(5, 5, 7);
    o.ClassGetContent(2, 3, mask);   // cell (x, y) at (x + 1, y + 2)
    EXPECT_EQ(mask.Get(2, 3), 255);
    // This is where the cell with the empty record, (2, 2), lands.
    EXPECT_EQ(mask.Get(3, 4), 0);
    EXPECT_EQ(mask.Get(5, 5), 255);
    EXPECT_EQ(mask.Get(1, 1), 0);
    c_Object wide;
    Blank(wide, 8, 8);
    Lay(wide, 8, 8, 1, 1);
    Lay(wide, 1, 1, 1, 1);
    // Cell (8, 8) would land at (10, 10) in a 5 x 5 mask and must be skipped, while (1, 1) still
    // lands at (3, 3).
    EXPECT_NO_THROW(wide.ClassGetContent(3, 3, mask));   // reaches past the mask
    EXPECT_EQ(mask.Get(3, 3), 255);
}

} // namespace
