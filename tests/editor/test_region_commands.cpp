// The regions of the selection tool in a real pattern window: the commands
// of the region menu on line records, the region hover with its tooltip and
// the edge and corner it offers to move, the two gestures of a detail
// window, and the turns and flips of the item waiting to be placed.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "EditorTestSupport.h"
#include "core/c_ToolTip.h"
#include "editor/UI_Editor.h"
#include "editor/b_EditorTools.h"
#include "editor/b_PatternWindow.h"
#include "editor/b_RegionCommands.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_ToolMenus.h"
#include "platform/PictureBox.h"

using namespace tme;
using namespace etest;

namespace {


// A record in stored half-cell form from cell corners (first and last cell).
BSRecord Rec(int16_t c1, int16_t r1, int16_t c2, int16_t r2, int16_t word, uint8_t kind) {
    BSRecord b;
    b.X1 = static_cast<int16_t>(2 * c1);
    b.Y1 = static_cast<int16_t>(2 * r1);
    b.X2 = static_cast<int16_t>(2 * c2);
    b.Y2 = static_cast<int16_t>(2 * r2);
    b.Pen = word;
    b.Style = kind;
    return b;
}

using P = CellPoint;

class RegionTest : public LiveWindowTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        savedSel_ = SelItemMode;
        savedScale_ = SelWindowScale;
        savedTips_ = CfgDispObOl;
        SelItemMode = 0;
        CfgTinyGUI = 0;
        CfgDispObOl = 0;
        WindowKeepSize = true;
        LivePattern(kW, kH, 5);
        OpenLiveWindow();
        if (HasFatalFailure()) return;
        EditorToolsInstall();
        WindowTable[slot_].Tool = 0;
    }
    void TearDown() override {
        CloseLiveWindow();
        WindowKeepSize = false;
        SelItemMode = savedSel_;
        SelWindowScale = savedScale_;
        CfgDispObOl = savedTips_;
        InsertObjectTables = {};
        EditorTest::TearDown();
    }
    void Records(const std::vector<BSRecord>& r) {
        doc_->LineRecords.assign(1, BSRecord{});
        for (const BSRecord& b : r) doc_->LineRecords.push_back(b);
        doc_->LineRecordCount = static_cast<int32_t>(r.size());
    }
    std::vector<int16_t> Words() const {
        std::vector<int16_t> w;
        for (int32_t i = 1; i <= doc_->LineRecordCount; ++i) w.push_back(doc_->LineRecords[static_cast<size_t>(i)].Pen);
        return w;
    }
    std::vector<int> Kinds() const {
        std::vector<int> k;
        for (int32_t i = 1; i <= doc_->LineRecordCount; ++i) k.push_back(doc_->LineRecords[static_cast<size_t>(i)].Style);
        return k;
    }
    void Drag(const std::vector<P>& pts) {
        Send(QEvent::MouseMove, pts.front(), Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, pts.front(), Qt::LeftButton, Qt::LeftButton);
        for (size_t i = 1; i < pts.size(); ++i) Send(QEvent::MouseMove, pts[i], Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, pts.back(), Qt::LeftButton, Qt::NoButton);
    }
    void Hover(const P& p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    std::string CanvasTip() const {
        const auto tips = WindowToolTip(slot_);
        return tips ? tips->ToolText(form_->Prv) : std::string("(no tooltip object)");
    }

    int16_t savedSel_ = 0, savedScale_ = 0, savedTips_ = 0;
};

// The word changes of the legend, shape and outline commands: the selected
// record, and for a detail window its partner too, as one undo step.
TEST_F(RegionTest, LegendShapeAndOutlineWordsAndOneUndoStep) {
    struct Case {
        const char* what;
        std::vector<BSRecord> records;
        int32_t selected;
        int16_t id;
        std::vector<int16_t> after;
        int32_t entries;   // undo entries pushed
    };
    const std::vector<Case> cases = {
        {"shape ellipse on the first half", {Rec(3, 3, 6, 6, 0x11, 50), Rec(10, 3, 15, 8, 0x11, 51)}, 1, 241,
         {0x15, 0x15}, 3},
        {"shape zigzag 2 on the second half", {Rec(3, 3, 6, 6, 0x11, 50), Rec(10, 3, 15, 8, 0x11, 51)}, 2, 243,
         {0x1D, 0x1D}, 3},
        {"outline large", {Rec(3, 3, 6, 6, 0x06, 50), Rec(10, 3, 15, 8, 0x06, 51)}, 1, 247, {0x36, 0x36}, 3},
        {"outline none", {Rec(3, 3, 6, 6, 0x36, 50), Rec(10, 3, 15, 8, 0x37, 51)}, 2, 244, {0x06, 0x07}, 3},
        {"legend top right, that record only", {Rec(3, 3, 6, 6, 0x01, 4), Rec(8, 3, 12, 6, 0x01, 4)}, 1, 227,
         {0x02, 0x01}, 1},
        {"legend none keeps the other bits", {Rec(3, 3, 6, 6, 0x0C, 4)}, 1, 225, {0x08}, 1},
        {"legend top left", {Rec(3, 3, 6, 6, 0x00, 4)}, 1, 226, {0x01}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Records(c.records);
        std::vector<int16_t> before = Words();
        doc_->SelRegion = c.selected;
        const int32_t entries = doc_->UndoEntryCount;
        doc_->MenuClick(c.id, std::string(), 0, 0.0f, 0.0f);
        EXPECT_EQ(Words(), c.after);
        EXPECT_EQ(doc_->UndoEntryCount - entries, c.entries);
        doc_->UndoLoad(0);
        EXPECT_EQ(Words(), before);
        EXPECT_EQ(doc_->UndoEntryCount, entries);
    }
}

TEST_F(RegionTest, DeletingADetailWindowTakesBothHalvesAndOneUndoGivesThemBack) {
    for (int32_t selected : {2, 3}) {
        SCOPED_TRACE(selected);
        Records({Rec(3, 3, 6, 6, 0, 2), Rec(8, 3, 10, 5, 0x11, 50), Rec(12, 3, 16, 6, 0x11, 51), Rec(3, 9, 5, 12, 0, 4)});
        doc_->SelRegion = selected;
        doc_->HotLine = selected;
        const int32_t entries = doc_->UndoEntryCount;
        doc_->MenuClick(160, std::string(), 0, 0.0f, 0.0f);
        EXPECT_EQ(Kinds(), (std::vector<int>{2, 4}));
        EXPECT_EQ(doc_->SelRegion, 0);
        EXPECT_EQ(doc_->HotLine, 0);
        EXPECT_EQ(doc_->UndoEntryCount - entries, 3);
        doc_->UndoLoad(0);
        // Back at the end of the list, in their order, with their words.
        EXPECT_EQ(Kinds(), (std::vector<int>{2, 4, 50, 51}));
        EXPECT_EQ(doc_->LineRecords[3].X1, 16);
        EXPECT_EQ(doc_->LineRecords[4].X2, 32);
        EXPECT_EQ(Words(), (std::vector<int16_t>{0, 0, 0x11, 0x11}));
        EXPECT_EQ(doc_->UndoEntryCount, entries);
    }
    // Any other region goes alone, without a group entry.
    Records({Rec(3, 3, 6, 6, 0, 1), Rec(8, 3, 10, 5, 0, 5)});
    doc_->SelRegion = 2;
    const int32_t entries = doc_->UndoEntryCount;
    doc_->MenuClick(160, std::string(), 0, 0.0f, 0.0f);
    EXPECT_EQ(Kinds(), (std::vector<int>{1}));
    EXPECT_EQ(doc_->UndoEntryCount - entries, 1);
    doc_->UndoLoad(0);
    EXPECT_EQ(Kinds(), (std::vector<int>{1, 5}));
}

// A damaged file: a half of a detail window whose neighbour is another kind
// of region (or no partner at all). Delete takes and records that half
// alone, undo gives back exactly what was there, and the shape and outline
// commands leave the neighbour's word alone.
TEST_F(RegionTest, AHalfWithoutItsPartnerNeverTouchesItsNeighbour) {
    struct Case {
        const char* what;
        std::vector<BSRecord> records;
        int32_t selected;
    };
    const std::vector<Case> cases = {
        {"first half before a drawn rectangle", {Rec(3, 3, 6, 6, 0x11, 50), Rec(8, 3, 10, 5, 0x01, 4)}, 1},
        {"second half after a cut region", {Rec(3, 3, 6, 6, 0x03, 1), Rec(8, 3, 10, 5, 0x11, 51)}, 2},
        {"two first halves", {Rec(3, 3, 6, 6, 0x05, 50), Rec(8, 3, 10, 5, 0x11, 50)}, 1},
        {"second half first in the list", {Rec(3, 3, 6, 6, 0x11, 51), Rec(8, 3, 10, 5, 0x02, 2)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Records(c.records);
        const std::vector<int> kinds = Kinds();
        const std::vector<int16_t> words = Words();
        const int32_t other = c.selected == 1 ? 2 : 1;
        doc_->SelRegion = c.selected;
        int32_t entries = doc_->UndoEntryCount;
        doc_->MenuClick(245, std::string(), 0, 0.0f, 0.0f);   // outline thin
        EXPECT_EQ(doc_->LineRecords[static_cast<size_t>(other)].Pen, words[static_cast<size_t>(other - 1)]);
        EXPECT_EQ(doc_->UndoEntryCount - entries, 1);
        doc_->UndoLoad(0);
        EXPECT_EQ(Words(), words);
        doc_->SelRegion = c.selected;
        entries = doc_->UndoEntryCount;
        doc_->MenuClick(160, std::string(), 0, 0.0f, 0.0f);
        ASSERT_EQ(doc_->LineRecordCount, 1);
        EXPECT_EQ(doc_->LineRecords[1].Style, kinds[static_cast<size_t>(other - 1)]);
        EXPECT_EQ(doc_->UndoEntryCount - entries, 1);
        doc_->UndoLoad(0);
        // The deleted half comes back; nothing else is added.
        ASSERT_EQ(doc_->LineRecordCount, 2);
        std::vector<int> back = Kinds();
        std::vector<int> want = kinds;
        std::sort(back.begin(), back.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(back, want);
    }
}

// The search finds the first record of the filtered kind under the cell.
TEST_F(RegionTest, TheSearchTakesTheFirstRecordOfTheFilteredKind) {
    Records({Rec(5, 5, 10, 9, 0, 3), Rec(4, 4, 12, 12, 0, 2), Rec(6, 6, 8, 8, 0, 1), Rec(6, 6, 8, 8, 0x11, 51)});
    struct Case {
        int16_t column, row, filter;
        int32_t found;
    };
    const Case cases[] = {
        {7, 7, 0, 1}, {7, 7, 2, 1}, {7, 7, 1, 3}, {7, 7, 3, 0}, {7, 7, 4, 4}, {7, 7, 9, 0},
        {11, 11, 2, 2}, {11, 11, 0, 2}, {4, 4, 2, 2}, {3, 4, 2, 0}, {12, 12, 2, 2}, {13, 12, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row) + " filter " + std::to_string(c.filter));
        doc_->HoverRegion = -7;
        EXPECT_EQ(ClassCellTipText(*doc_, c.column, c.row, true, c.filter, false), c.found);
        EXPECT_EQ(doc_->HoverRegion, c.found);
    }
    // Without keep the hover's record stays.
    doc_->HoverRegion = 3;
    EXPECT_EQ(ClassCellTipText(*doc_, 20, 15, false, 0, false), 0);
    EXPECT_EQ(doc_->HoverRegion, 3);
}

TEST_F(RegionTest, EdgesAndCornersGiveTheirCursorAndMoveUnlessTheRecordWouldLeaveThePattern) {
    // A region from column 5 to 10 and row 4 to 8, and one on the second
    // column and row, which may not move further left or up; one at the
    // last column but one, which may not move right.
    Records({Rec(5, 4, 10, 8, 0, 2), Rec(2, 2, 3, 3, 0, 2), Rec(27, 14, 29, 16, 0, 2)});
    struct Case {
        int16_t column, row;
        int16_t cursor, dx, dy;
    };
    const Case cases[] = {
        {5, 4, 2025, -2, -2}, {5, 8, 2027, -2, 2}, {5, 6, 2021, -2, 0}, {10, 4, 2026, 2, -2},
        {10, 8, 2028, 2, 2},  {10, 6, 2022, 2, 0}, {7, 4, 2023, 0, -2}, {7, 8, 2024, 0, 2},
        {7, 6, 2002, 0, 0},   {2, 2, 2025, 0, 0},  {3, 3, 2028, 2, 2},  {29, 15, 2022, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        doc_->RegionDrag = {9, 9};
        EXPECT_NE(ClassCellTipText(*doc_, c.column, c.row, true, 2, true), 0);
        EXPECT_EQ(doc_->HotCursor, c.cursor);
        EXPECT_EQ(doc_->RegionDrag[0], c.dx);
        EXPECT_EQ(doc_->RegionDrag[1], c.dy);
    }
    // Without handles nothing is offered.
    ClassCellTipText(*doc_, 5, 4, true, 2, false);
    EXPECT_EQ(doc_->HotCursor, 2002);
    EXPECT_EQ(doc_->RegionDrag, (std::array<int16_t, 2>{0, 0}));
}

// Hovering the canvas in the hide-regions mode shows the tooltip of the
// region, selects it for the menu and moves it with a click on its edge.
TEST_F(RegionTest, HoverShowsTheRegionTooltipAndAClickOnItsEdgeMovesIt) {
    Records({Rec(5, 4, 9, 7, 0, 2), Rec(12, 10, 14, 11, 0x12, 51)});
    SelItemsOpShpClick(0);
    ASSERT_EQ(SelItemMode, 2);
    Hover({7.5, 5.5});
    EXPECT_EQ(CanvasTip(), "Region (kind 2)\r\nSize: 5x4 stitches");
    EXPECT_EQ(doc_->SelRegion, 1);
    EXPECT_EQ(doc_->HotLine, 1);
    // The tip window shows the text once the pointer rests on the canvas:
    // build/shots/region_tooltip.png is the canvas with the tip drawn where
    // it stands.
    {
        // The pointer is there (a tip shows only where the pointer is).
        QCursor::setPos(form_->Prv->mapToGlobal(At({7.5, 5.5})));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(form_->Prv, &enter);
        QWidget* tipWindow = WindowToolTip(slot_)->hWnd();
        ASSERT_NE(tipWindow, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tipWindow->isVisible(); }, 10000));
        QImage shot = form_->grab().toImage();
        QPainter g(&shot);
        const QPoint at = form_->mapFromGlobal(form_->Prv->mapToGlobal(At({7.5, 5.5}))) + QPoint(0, 20);
        g.drawImage(at, tipWindow->grab().toImage());
        g.end();
        QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
        EXPECT_TRUE(shot.save(QString::fromLatin1(tmtest::ShotsDir()) + "/region_tooltip.png"));
    }
    // Off the region: no tooltip, no selection.
    Hover({20.5, 15.5});
    EXPECT_EQ(CanvasTip(), "");
    EXPECT_EQ(doc_->SelRegion, 0);
    // The left edge: one click moves the region a cell to the left.
    Hover({5.5, 5.5});
    ASSERT_EQ(doc_->SelRegion, 1);
    Drag({{5.5, 5.5}});
    EXPECT_EQ(doc_->LineRecords[1].X1, 8);
    EXPECT_EQ(doc_->LineRecords[1].X2, 16);
    doc_->UndoLoad(0);
    EXPECT_EQ(doc_->LineRecords[1].X1, 10);
    // A detail window names its half and its scale; the settings can turn
    // the tips off.
    SelItemsOpVPClick(10);
    Hover({13.5, 10.5});
    EXPECT_EQ(CanvasTip(), "Detail window, part 2, scale 2.0\r\nSize: 3x2 stitches");
    EXPECT_EQ(doc_->SelRegion, 2);
    CfgDispObOl = 32;
    Hover({13.5, 11.5});
    EXPECT_EQ(CanvasTip(), "");
    EXPECT_EQ(doc_->SelRegion, 2);
}

TEST_F(RegionTest, ADetailWindowIsMadeInTwoGesturesAsOneUndoStep) {
    SelItemsOpVPClick(1);   // scale 1.5
    ASSERT_EQ(SelItemMode, 50);
    // A source on the first column is refused.
    Drag({{1.2, 5.2}, {3.7, 6.7}});
    EXPECT_EQ(SelItemMode, 50);
    EXPECT_EQ(doc_->LineRecordCount, 0);
    // A source of 3 x 2 cells: shown as 4 x 3 while it is placed.
    Drag({{4.2, 5.2}, {6.7, 6.7}});
    EXPECT_EQ(SelItemMode, 51);
    EXPECT_EQ(doc_->DetailWide, 4);
    EXPECT_EQ(doc_->DetailHigh, 3);
    EXPECT_EQ(doc_->LineRecordCount, 0);
    const int32_t entries = doc_->UndoEntryCount;
    // The press places the copy, 5 x 3 cells.
    Drag({{12.5, 10.5}});
    EXPECT_EQ(SelItemMode, 50);
    ASSERT_EQ(doc_->LineRecordCount, 2);
    const BSRecord& src = doc_->LineRecords[1];
    const BSRecord& dst = doc_->LineRecords[2];
    EXPECT_EQ((std::vector<int>{src.X1, src.Y1, src.X2, src.Y2, src.Pen, src.Style}),
              (std::vector<int>{8, 10, 12, 12, 16, 50}));
    EXPECT_EQ((std::vector<int>{dst.X1, dst.Y1, dst.X2, dst.Y2, dst.Pen, dst.Style}),
              (std::vector<int>{24, 20, 32, 24, 17, 51}));
    EXPECT_EQ(doc_->UndoEntryCount - entries, 3);
    doc_->UndoLoad(0);
    EXPECT_EQ(doc_->LineRecordCount, 0);
}

// The waiting specialty stitch turns and mirrors; the pattern and its undo
// stay as they were.
TEST_F(RegionTest, TheWaitingItemTurnsAndMirrors) {
    // An item of 2 rows by 3 columns, each cell its own pen.
    const std::string before = Content(*doc_, "doc.bin");
    LivePattern(3, 2, 6);
    for (int32_t y = 1; y <= 2; ++y)
        for (int32_t x = 1; x <= 3; ++x) CellGrid(x, y) = static_cast<int16_t>(x + 3 * (y - 1));
    const int16_t item = ObjectCreate(0, "Specialty", -1, 0, 0, 0, 0, 0, 0);
    doc_->ClassSetData(0, 0);
    InsertObjectTables[0][static_cast<size_t>(slot_)] = item;
    c_Object& it = *ObjectTable[item].Obj;
    const auto grid = [&] {
        std::vector<std::vector<int>> g(static_cast<size_t>(it.Height), std::vector<int>(static_cast<size_t>(it.Width)));
        for (int32_t y = 1; y <= it.Height; ++y)
            for (int32_t x = 1; x <= it.Width; ++x) g[size_t(y - 1)][size_t(x - 1)] = it.CellGrid(x, y);
        return g;
    };
    const std::vector<std::vector<int>> start = grid();
    ASSERT_EQ(start, (std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}}));
    const int32_t entries = doc_->UndoEntryCount;
    struct Case {
        int16_t id;
        std::vector<std::vector<int>> after;
    };
    const Case cases[] = {
        {204, {{1, 4}, {2, 5}, {3, 6}}},      // oblique \: (r, c) to (c, r)
        {205, {{6, 3}, {5, 2}, {4, 1}}},      // oblique /: (r, c) to (C-1-c, R-1-r)
        {202, {{3, 2, 1}, {6, 5, 4}}},        // horizontal
        {203, {{4, 5, 6}, {1, 2, 3}}},        // vertical
        {200, {{4, 1}, {5, 2}, {6, 3}}},      // clockwise
        {201, {{3, 6}, {2, 5}, {1, 4}}},      // counter-clockwise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case starts from the item as made.
        LivePattern(3, 2, 6);
        for (int32_t y = 1; y <= 2; ++y)
            for (int32_t x = 1; x <= 3; ++x) CellGrid(x, y) = static_cast<int16_t>(x + 3 * (y - 1));
        it.ClassGetData();
        doc_->ClassSetData(0, 0);
        doc_->MenuClick(c.id, std::string(), 0, 0.0f, 0.0f);
        EXPECT_EQ(grid(), c.after);
    }
    EXPECT_EQ(doc_->UndoEntryCount, entries);
    EXPECT_EQ(Content(*doc_, "after.bin"), before);
}

} // namespace
