// The window table: slots handed out, reused and cleared with their values,
// the range checks of every index, update requests, counting and finding
// windows, the grid marks by pattern kind, mouse tracking and the selection
// filter.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "TestSupport.h"
#include "core/c_ToolTip.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "render/b_ViewContext.h"
#include "platform/Errors.h"

using namespace tme;
using tmtest::ErrorOf;

namespace {

// The window table, the object table, the loaded pattern and UpdateFlagsAll are shared by the
// whole process, so each test starts from emptied tables and a reset pattern. Slot numbers can
// then be checked as plain values: the first slot handed out is 1.
class WindowTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowTableReset();
        ObjectTableReset();
        savedAll_ = UpdateFlagsAll;
        UpdateFlagsAll = 0;
        PatternReset(false);
    }
    void TearDown() override {
        // The grid marks test installs a trace that captures one of its local variables by
        // reference. That variable is gone by now, so the trace is dropped before the resets get a
        // chance to call it.
        ViewLayerTrace = nullptr;
        WindowTableReset();
        ObjectTableReset();
        ObjectHost = {};
        UpdateFlagsAll = savedAll_;
        PatternReset(false);
    }
    int32_t savedAll_ = 0;
};

TEST_F(WindowTableTest, NewSlotValuesAndClearedSlotValues) {
    const int16_t s = WindowSlotNew(7);
    ASSERT_EQ(s, 1);
    EXPECT_EQ(WindowSlotCount, 1);
    // A reference into the table, not a copy: the checks after the clear read the same record
    // through w that m writes to.
    const WindowSlot& w = WindowTable[s];
    // An owned slot carries -1 here and a free one 0.
    EXPECT_EQ(w.InUse, -1);
    EXPECT_EQ(w.Tool, 7);
    EXPECT_EQ(w.CurPen, 1);
    EXPECT_EQ(w.Symmetry, 16);
    EXPECT_EQ(w.MountMargin, 10);
    EXPECT_EQ(w.MountColor, Color(0x404040));
    EXPECT_EQ(w.MountShade, Color(0x404040));
    EXPECT_EQ(w.MarkerColor, 1);
    EXPECT_EQ(w.MarkerSize, 3);
    EXPECT_EQ(w.UpdateFlags, 0);
    // Only an upper bound is checked, because the clock may or may not have moved on since the
    // slot was stamped.
    EXPECT_GE(WindowClock(), w.SaveTime);

    // What the caller and the form keep, and the marker context, survive a
    // clear; everything else takes the free values.
    WindowSlot& m = WindowTable[s];
    m.WinNumber = 12;
    m.MarkerIndex = 4;
    m.MarkerKind = 2;
    m.MarkerPos = 777;
    m.MarkerActive = 1;
    m.FileName = "/x/a.kxpat";
    m.UpdateFlags = 0x80;
    m.ObjIndex = 5;
    m.SelExclude = 3;
    m.ToolTip = std::make_shared<c_ToolTip>();
    // The test owns the widget and the slot only points to it. The clear must forget the pointer
    // without deleting the widget, or the unique_ptr would delete it a second time.
    auto form = std::make_unique<QWidget>();
    m.Form = form.get();
    // A weak pointer does not keep the tooltip alive. The slot holds the only strong reference, so
    // expiry after the clear proves that the slot let go of it.
    std::weak_ptr<c_ToolTip> tip = m.ToolTip;
    WindowSlotClear(s);
    EXPECT_TRUE(tip.expired());
    EXPECT_EQ(WindowForm(s), nullptr);
    EXPECT_EQ(w.InUse, 0);
    EXPECT_EQ(w.CurPen, 0);
    EXPECT_EQ(w.Symmetry, 0);
    EXPECT_EQ(w.Tool, 0);
    EXPECT_EQ(w.SaveTime, 0.0f);
    // The free values are not all zero: the margin stays 10 and the marker colour 1, just as in a
    // new slot, while the pen, symmetry and tool drop to 0.
    EXPECT_EQ(w.MountMargin, 10);
    EXPECT_EQ(w.MarkerColor, 1);
    EXPECT_TRUE(w.FileName.empty());
    EXPECT_EQ(w.UpdateFlags, 0);
    EXPECT_EQ(w.ObjIndex, 0);
    EXPECT_EQ(w.SelExclude, 0);
    EXPECT_EQ(w.WinNumber, 12);
    EXPECT_EQ(w.MarkerIndex, 4);
    EXPECT_EQ(w.MarkerKind, 2);
    EXPECT_EQ(w.MarkerPos, 777);
    EXPECT_EQ(w.MarkerActive, 1);
    EXPECT_EQ(WindowSlotCount, 0);

    // A new owner of the slot keeps the number until it sets its own.
    EXPECT_EQ(WindowSlotNew(0), 1);
    EXPECT_EQ(WindowTable[1].WinNumber, 12);
    EXPECT_EQ(WindowTable[1].CurPen, 1);
}

TEST_F(WindowTableTest, FreedSlotsAreReusedAndTheCountFollowsTheHighest) {
    EXPECT_EQ(WindowSlotNew(0), 1);
    EXPECT_EQ(WindowSlotNew(0), 2);
    EXPECT_EQ(WindowSlotNew(0), 3);
    // WindowSlotCount is the highest slot in use, WindowCount() the number of slots in use. With 2
    // freed out of 1 to 3 they differ, 3 against 2, and the next new window fills the gap.
    WindowSlotClear(2);
    EXPECT_EQ(WindowSlotCount, 3);
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_EQ(WindowSlotNew(0), 2);
    WindowSlotClear(3);
    EXPECT_EQ(WindowSlotCount, 2);
    WindowSlotClear(1);
    EXPECT_EQ(WindowSlotCount, 2);
    EXPECT_EQ(WindowFirst(), 2);
    // Slot 1 is already free, so the highest used slot falls from 2 straight to 0, not to 1.
    WindowSlotClear(2);
    EXPECT_EQ(WindowSlotCount, 0);
    EXPECT_EQ(WindowFirst(), 0);
    EXPECT_EQ(WindowCount(), 0);
}

TEST_F(WindowTableTest, SixtyFourWindowsAtMost) {
    for (int i = 1; i <= kWindowSlotMax; ++i) ASSERT_EQ(WindowSlotNew(0), i);
    EXPECT_EQ(WindowCount(), 64);
    EXPECT_EQ(ErrorOf([] { WindowSlotNew(0); }), ErrSubscript);
    EXPECT_EQ(WindowSlotCount, 64);
    // Freeing the last slot of a full table lowers the highest to 63 and makes room for exactly
    // one more window, which gets 64 again.
    WindowSlotClear(64);
    EXPECT_EQ(WindowSlotCount, 63);
    EXPECT_EQ(WindowSlotNew(0), 64);
    // A count set beyond the table never takes the loops out of it.
    WindowSlotCount = 500;
    EXPECT_EQ(WindowCount(), 64);
    EXPECT_EQ(ErrorOf([] { WindowSlotNew(0); }), ErrSubscript);
}

TEST_F(WindowTableTest, EveryIndexOutsideTheTableIsASubscriptError) {
    // The valid indexes run from -1 to 64. -2 and 65 are the nearest ones outside, the other two
    // the ends of the 16-bit range.
    for (int16_t bad : {int16_t(-2), int16_t(65), int16_t(-32768), int16_t(32767)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ErrorOf([&] { WindowTable[bad]; }), ErrSubscript);
        EXPECT_EQ(ErrorOf([&] { WindowSlotClear(bad); }), ErrSubscript);
        EXPECT_EQ(ErrorOf([&] { WindowFlagsSet(bad, 1, true); }), ErrSubscript);
        EXPECT_EQ(ErrorOf([&] { WindowFlagsClear(bad, 1); }), ErrSubscript);
        EXPECT_EQ(ErrorOf([&] { WindowForm(bad); }), ErrSubscript);
        EXPECT_EQ(ErrorOf([&] { WindowQeditor(bad); }), ErrSubscript);
        EXPECT_EQ(ErrorOf([&] { WindowSparkle(bad); }), ErrSubscript);
        EXPECT_EQ(ErrorOf([&] { WindowToolTip(bad); }), ErrSubscript);
        EXPECT_EQ(ErrorOf([&] { SelExcludeToggle(bad, 0); }), ErrSubscript);
    }
    // The WindowFlagsSet calls above also asked for the global flags. That these are still 0 shows
    // the index is checked before anything is written.
    EXPECT_EQ(UpdateFlagsAll, 0);
    // -1 and 0 are records of the table.
    EXPECT_EQ(ErrorOf([] { WindowFlagsClear(-1, 1); }), 0);
    EXPECT_EQ(ErrorOf([] { WindowFlagsClear(0, 1); }), 0);
}

TEST_F(WindowTableTest, UpdateRequests) {
    const int16_t s = WindowSlotNew(0);
    // Index 0 with the global switch on reaches UpdateFlagsAll alone; neither record 0 nor the
    // open window receives the bit.
    WindowFlagsSet(0, 0x80, true);
    EXPECT_EQ(UpdateFlagsAll, 0x80);
    EXPECT_EQ(WindowTable[0].UpdateFlags, 0);
    EXPECT_EQ(WindowTable[s].UpdateFlags, 0);

    // The last argument decides whether the bits also go into UpdateFlagsAll. The first call keeps
    // them to the window, the second adds 0x4 to both: 0x10001 | 0x4 = 0x10005 in the window, 0x80
    // | 0x4 = 0x84 globally.
    WindowFlagsSet(s, 0x1 | 0x10000, false);
    WindowFlagsSet(s, 0x4, true);
    EXPECT_EQ(WindowTable[s].UpdateFlags, 0x10005);
    EXPECT_EQ(UpdateFlagsAll, 0x84);
    WindowFlagsClear(s, 0x10001);
    EXPECT_EQ(WindowTable[s].UpdateFlags, 0x4);
    GlobalFlagsClear(0x80);
    EXPECT_EQ(UpdateFlagsAll, 0x4);
    // The top bit is a bit like any other.
    WindowFlagsSet(s, static_cast<int32_t>(0x80000000u), false);
    WindowFlagsClear(s, 0x4);
    EXPECT_EQ(static_cast<uint32_t>(WindowTable[s].UpdateFlags), 0x80000000u);

    WindowSlotNew(0);
    WindowSlotNew(0);
    // Slot 2 becomes a gap below the highest slot, so the loop of WindowsFlagAll passes over it
    // and has to leave it unflagged.
    WindowSlotClear(2);
    WindowsFlagAll();
    EXPECT_TRUE(WindowTable[1].UpdateFlags & 0x800000);
    EXPECT_EQ(WindowTable[2].UpdateFlags, 0);
    EXPECT_TRUE(WindowTable[3].UpdateFlags & 0x800000);
}

TEST_F(WindowTableTest, BusyCounterStaysInSixteenBits) {
    // The fixture does not restore this counter, so the test saves it and puts it back itself.
    const int16_t saved = BusyCounter;
    BusyCounter = 32767;
    EXPECT_EQ(ErrorOf([] { BusyCounterAdd(true); }), ErrOverflow);
    EXPECT_EQ(BusyCounter, 32767);
    BusyCounter = 0;
    // False counts down, and the counter may go below zero; the two additions that follow bring it
    // from -1 to 1.
    BusyCounterAdd(false);
    EXPECT_EQ(BusyCounter, -1);
    BusyCounterAdd(true);
    BusyCounterAdd(true);
    EXPECT_EQ(BusyCounter, 1);
    BusyCounter = saved;
}

// Windows with cross-stitch and embroidery documents: which ones the grid
// marks reach, by mode.
TEST_F(WindowTableTest, GridMarksByPatternKind) {
    // Each chosen window's grid is laid out again (the view's DrawGrid).
    std::vector<std::string> changed;
    ViewLayerTrace = [&](const char* layer) {
        if (std::string(layer) == "DrawGrid") changed.emplace_back(layer);
    };

    // Window 1: cross stitch; window 2: free; window 3: embroidery (machine
    // stitches); window 4: cross stitch with a pending layout.
    int16_t kinds[] = {0, -1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        const int16_t s = WindowSlotNew(0);
        CurrentWindow = s;
        // Clears the stitches of the previous round, so that window 4 does not become an
        // embroidery after window 3. The object is created last, once the pattern has its kind.
        PatternReset(false);
        if (kinds[i] == 1) {
            // Entry 0 is not counted, so one stitch needs a vector of two.
            EmbStitches.resize(2);
            EmbStitchCount = 1;
        }
        WindowTable[s].ObjIndex = ObjectCreate(s, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    }
    // Window 2 had a document like the others; freeing it leaves a gap that the calls below must
    // step over.
    WindowSlotClear(2);
    WindowFlagsSet(4, 0x100, false);
    ASSERT_FALSE(ObjectOfWindow(1)->ClassIsTyp(0));
    ASSERT_TRUE(ObjectOfWindow(3)->ClassIsTyp(0));

    auto flags = [](int16_t s) { return WindowTable[s].UpdateFlags; };
    auto reset = [&] {
        changed.clear();
        for (int16_t s : {1, 3, 4}) WindowTable[s].UpdateFlags = 0;
        WindowTable[4].UpdateFlags = 0x100;
    };

    reset();
    // 129 is 128 + 1. Mode bit 1 picks the cross-stitch windows 1 and 4 and gives them the first
    // flag. Window 4 already has 0x100 pending, so it does not get 0x200, yet its grid is laid out
    // again too.
    WindowsFlagIf(129, 0x1, 0x2);   // bit 128 is ignored: mode 1
    EXPECT_EQ(flags(1), 0x1 | 0x1000000 | 0x200);
    EXPECT_EQ(flags(3), 0);
    EXPECT_EQ(flags(4), 0x100 | 0x1 | 0x1000000);
    EXPECT_EQ(changed.size(), 2u);

    reset();
    WindowsFlagIf(2, 0x1, 0x2);
    EXPECT_EQ(flags(1), 0);
    EXPECT_EQ(flags(3), 0x2 | 0x1000000 | 0x200);
    EXPECT_EQ(changed.size(), 1u);

    reset();
    // Mode 3 joins bits 1 and 2: each window gets the flag of its own kind, and all three grids
    // are laid out.
    WindowsFlagIf(3, 0x1, 0x2);
    EXPECT_EQ(flags(1), 0x1 | 0x1000000 | 0x200);
    EXPECT_EQ(flags(3), 0x2 | 0x1000000 | 0x200);
    EXPECT_EQ(changed.size(), 3u);

    reset();
    WindowsFlagIf(0, 0x1, 0x2);
    WindowsFlagIf(4, 0x1, 0x2);
    EXPECT_EQ(flags(1), 0);
    EXPECT_EQ(flags(3), 0);
    EXPECT_TRUE(changed.empty());

    // A window whose document is gone is left alone.
    ObjectFree(WindowTable[1].ObjIndex, false);
    reset();
    WindowsFlagIf(3, 0x1, 0x2);
    EXPECT_EQ(flags(1), 0);
    EXPECT_EQ(flags(3), 0x2 | 0x1000000 | 0x200);
}

TEST_F(WindowTableTest, MouseTracking) {
    QWidget window;
    window.setGeometry(100, 120, 300, 200);
    QWidget other;
    MousePosTracked = {5, 9};
    const QPoint global = window.mapToGlobal(QPoint(17, 23));
    MouseTrackAt(&window, global, &window);
    EXPECT_EQ(MousePosTracked.X, 17);
    EXPECT_EQ(MousePosTracked.Y, 23);
    // With the cursor over another widget only X turns to -1; Y keeps its last value, so X alone
    // tells whether the position counts.
    MouseTrackAt(&window, global, &other);
    EXPECT_EQ(MousePosTracked.X, -1);
    EXPECT_EQ(MousePosTracked.Y, 23);
    MousePosTracked = {5, 9};
    MouseTrackAt(&window, global, nullptr);
    EXPECT_EQ(MousePosTracked.X, -1);
    EXPECT_EQ(MousePosTracked.Y, 9);
    MouseTrackAt(nullptr, global, nullptr);
    EXPECT_EQ(MousePosTracked.X, -1);
    // With no window under the cursor the reading of the real cursor lands
    // on the same answer.
    MousePosTracked = {5, 9};
    MouseTrack(&window);
    EXPECT_EQ(MousePosTracked.X, -1);
    EXPECT_EQ(MousePosTracked.Y, 9);
}

TEST_F(WindowTableTest, SelectionFilterTogglesAndResetsWhenAllKindsAreLeftOut) {
    const int16_t s = WindowSlotNew(0);
    uint8_t& f = WindowTable[s].SelExclude;
    // Kind i toggles the bit 1 << i, so 5 gives 32.
    SelExcludeToggle(s, 5);
    EXPECT_EQ(f, 32);
    SelExcludeToggle(s, 0);
    SelExcludeToggle(s, 1);
    SelExcludeToggle(s, 2);
    EXPECT_EQ(f, 32 + 7);
    SelExcludeToggle(s, 3);   // 47: not exactly 15
    EXPECT_EQ(f, 47);
    // Taking 32 out of 47 leaves 15, the four low bits, and the filter falls back to 0 instead of
    // leaving everything out.
    SelExcludeToggle(s, 5);   // 15: all four kinds left out
    EXPECT_EQ(f, 0);
    for (int16_t i : {0, 1, 2, 3}) SelExcludeToggle(s, i);
    EXPECT_EQ(f, 0);
    // 4, 6 and -1 are not kinds of the filter and change nothing, although 5 is accepted.
    SelExcludeToggle(s, 4);
    SelExcludeToggle(s, 6);
    SelExcludeToggle(s, -1);
    EXPECT_EQ(f, 0);
    SelExcludeToggle(s, 1);
    SelExcludeToggle(s, 1);
    EXPECT_EQ(f, 0);
}

TEST_F(WindowTableTest, ObjectsSeeTheirWindowRecord) {
    const int16_t s = WindowSlotNew(3);
    CurrentWindow = s;
    WindowSlot& w = WindowTable[s];
    w.WinNumber = 4;
    w.FileName = "/p/a.kxpat";
    w.PicNames = {"/t/under.png", "cut"};
    w.UnderlayMode = 253;
    w.UnderlayPos = {2, 3};
    w.UnderlaySize = {40, 50};
    w.UnderlayFade = 6;
    w.MountShape = "Oval";
    w.MountColor = Color(0x112233);
    w.MountShade = Color(0x010203);
    w.MountMargin = 15;
    w.MountFlags = 9;
    w.MountPicture = 2;
    w.FrameShape = "Frame";
    w.InfoOption = 7;
    w.MarkerColor = 5;
    w.MarkerSize = 6;
    w.FontWidth = 8;
    w.FontHeight = 11;
    w.FontBelow = 2;
    w.CurPen = 9;
    w.CraftKind = 2;
    w.QuiltMode = -1;
    w.ObjIndex = ObjectCreate(s, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    const auto o = ObjectOfWindow(s);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->OwnerWindow, s);

    ObjectWindowRecord r;
    ASSERT_TRUE(o->WindowRecordRead(r));
    EXPECT_EQ(r.WinNumber, 4);
    EXPECT_EQ(r.DocumentObject, w.ObjIndex);
    EXPECT_EQ(r.FilePath, "/p/a.kxpat");
    EXPECT_FALSE(r.HasQuiltEditor);
    EXPECT_EQ(r.PathEditActive, -1);
    EXPECT_EQ(r.View.UnderlayFile, "/t/under.png");
    EXPECT_EQ(r.View.CutoutShape, "cut");
    // Position and size are packed into one array in the order x, y, width, height.
    EXPECT_EQ(r.View.UnderlayPlace, (std::array<int16_t, 4>{2, 3, 40, 50}));
    EXPECT_EQ(r.View.UnderlayLevel, 6);
    EXPECT_EQ(r.View.OutlineFile, "Oval");
    EXPECT_EQ(r.View.OutlineColor1, Color(0x112233));
    EXPECT_EQ(r.View.OutlineColor2, Color(0x010203));
    EXPECT_EQ(r.View.OutlineSize, 15);
    EXPECT_EQ(r.View.OutlineStyle, 9);
    EXPECT_EQ(r.View.MatNumber, 2);
    EXPECT_EQ(r.View.LogoNumber, 7);
    EXPECT_EQ(r.View.MarkerFlag1, 5);
    EXPECT_EQ(r.View.MarkerFlag2, 6);
    EXPECT_EQ(r.View.GlyphWidth, 8);
    EXPECT_EQ(r.View.GlyphHeight, 11);
    EXPECT_EQ(r.View.GlyphSpacing, 2);
    EXPECT_EQ(r.View.CurrentTool, 3);
    EXPECT_EQ(r.View.CurrentPen, 9);
    EXPECT_EQ(r.View.PatternFamily, 2);
    EXPECT_TRUE(o->ClassIsTyp(5));
    EXPECT_TRUE(o->ClassIsTyp(3));

    // Written back through the object, the record is the same again.
    const ContentView view = r.View;
    // Wiping a few fields first makes sure the equality below comes from the write and not from
    // values that were still there.
    w.PicNames = {};
    w.MountShape.clear();
    w.UnderlaySize = {};
    w.CurPen = 0;
    o->WindowViewWrite(view);
    ObjectWindowRecord again;
    ASSERT_TRUE(o->WindowRecordRead(again));
    EXPECT_EQ(again.View, view);

    // A closed window is no window to its object any more.
    WindowSlotClear(s);
    // The test still holds the object, but its window slot is free: the read reports failure and
    // the write leaves the cleared record as it is.
    EXPECT_FALSE(o->WindowRecordRead(again));
    o->WindowViewWrite(view);
    EXPECT_TRUE(WindowTable[s].MountShape.empty());
}

} // namespace
