// Undo stacks, spill files, recording and playback of the pattern object.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ObjectTestSupport.h"
#include "core/b_Colors.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/Ansi.h"

using namespace tme;
using namespace tmtest;

namespace {

// Fixture for the undo tests. The window table is shared by the whole process, so it is emptied
// before and after a test. Content and UndoFiles give the two views the tests compare: an object's
// saved bytes and the spill files on disk.
class UndoTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        WindowTable.Reset();
    }
    void TearDown() override {
        WindowTable.Reset();
        ObjectTest::TearDown();
    }
    // Saves the object to one fixed file and returns its bytes, so two calls can be compared as
    // strings. Each call overwrites the file of the call before, so keep the returned string and
    // not the path.
    std::string Content(c_Object& o) {
        const std::string f = work_.path() + "/content.bin";
        o.ClassContentSave(f, 0, 0);
        return ReadFile(f);
    }
    // Looks through the whole temp folder, so the result covers the files of every live object and
    // not just one. Tests with several objects have to count them together.
    QStringList UndoFiles() {
        return QDir(AnsiPath(FolderTemp)).entryList(QStringList{"Undo-*.tmp"}, QDir::Files, QDir::Name);
    }
};

// Row code - 2 of UndoCounters describes one stack: [0] is the chunk size, [1] the values in
// memory, [2] the chunks in files. A full chunk stays in memory until one more value is pushed.
TEST_F(UndoTest, ChunkSizesAndSpillAtTheBoundary) {
    c_Object o;
    const int16_t sizes[][2] = {{2, 8192}, {3, 4096}, {4, 4096}, {5, 8192}, {8, 1024}, {17, 16384}};
    for (auto& s : sizes) EXPECT_EQ(o.UndoCounters[static_cast<size_t>(s[0] - 2)][0], s[1]);
    // Exactly one chunk of 16-bit values. The spill is lazy, so no file may exist yet; push 8193
    // writes the full chunk and starts a new one holding a single value.
    for (int i = 1; i <= 8192; ++i) o.UndoPush(static_cast<int16_t>(i));
    EXPECT_TRUE(UndoFiles().isEmpty());
    o.UndoPush(static_cast<int16_t>(8193));
    ASSERT_EQ(UndoFiles().size(), 1);
    const std::string file = o.UndoTempName(1, 2);
    const std::string bytes = ReadFile(file);
    // 8192 values of 2 bytes make 16384 bytes, with no header in front and the low byte of a value
    // first.
    ASSERT_EQ(bytes.size(), 16384u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[16382]), 0x00);   // 8192 = 0x2000
    EXPECT_EQ(static_cast<uint8_t>(bytes[16383]), 0x20);
    EXPECT_EQ(o.UndoCounters[0][1], 1);
    EXPECT_EQ(o.UndoCounters[0][2], 1);
    int16_t v = 0;
    // This pop takes the only value in memory. The stack then reloads the spilled chunk at once
    // and deletes its file, which is why the counters go from 1 and 1 to 8192 and 0.
    o.UndoPop(v);
    EXPECT_EQ(v, 8193);
    EXPECT_FALSE(QFile::exists(AnsiPath(file)));   // reloaded in the same pop
    EXPECT_EQ(o.UndoCounters[0][1], 8192);
    EXPECT_EQ(o.UndoCounters[0][2], 0);
    for (int i = 8192; i >= 1; --i) {
        o.UndoPop(v);
        ASSERT_EQ(v, i);
    }
    EXPECT_EQ(o.UndoCounters[0][1], 0);
    // Popping an empty stack is an error and gives no default value.
    EXPECT_THROW(o.UndoPop(v), RuntimeError);
}

// Pushes four value types side by side, far enough that their stacks spill, and pops them back
// newest first. By the end the reloads must have removed every file.
TEST_F(UndoTest, EveryKindRoundTripsThroughSeveralChunks) {
    c_Object o;
    // 20000 exceeds the largest chunk size, 16384 for bytes, so even the byte stack spills. The
    // 32-bit values reach 19999 * 7 = 139993, which a 16-bit stack could not hold.
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        o.UndoPush(static_cast<int32_t>(i * 7));
        o.UndoPush(static_cast<float>(i) / 3.0f);
        // Every fiftieth string is empty and the others carry a byte above 127, so both a zero
        // length and a non-ASCII byte have to survive the file.
        o.UndoPush(i % 50 == 0 ? std::string() : std::string("t\xE9") + std::to_string(i));
        o.UndoPush(static_cast<uint8_t>(i & 0xFF));
    }
    // A string chunk: 1024 strings each as a 2-byte count and its bytes; the
    // first string (i = 0) is empty.
    const std::string s1 = ReadFile(o.UndoTempName(1, 8));
    ASSERT_GE(s1.size(), 2u);
    EXPECT_EQ(s1[0], 0);
    EXPECT_EQ(s1[1], 0);
    // 20000 / 1024 gives 19 full chunks in files; the remaining 544 strings are still in memory.
    EXPECT_EQ(o.UndoCounters[8 - 2][2], n / 1024);
    for (int i = n - 1; i >= 0; --i) {
        int32_t l = 0;
        float f = 0;
        std::string s;
        uint8_t b = 0;
        o.UndoPop(b);
        o.UndoPop(s);
        o.UndoPop(f);
        o.UndoPop(l);
        ASSERT_EQ(l, i * 7);
        ASSERT_EQ(f, static_cast<float>(i) / 3.0f);
        ASSERT_EQ(s, i % 50 == 0 ? std::string() : std::string("t\xE9") + std::to_string(i));
        ASSERT_EQ(b, i & 0xFF);
    }
    EXPECT_TRUE(UndoFiles().isEmpty());
}

// Work mode sends 16-bit values to stack 5 and leaves stack 2 alone. The test also checks that two
// objects with the same id do not share file names and that a destroyed object takes its files
// with it.
TEST_F(UndoTest, WorkModeUsesItsOwnStackAndFilesAreUniquePerObject) {
    c_Object a, b;
    a.ObjectId = 5;
    b.ObjectId = 5;   // the same id: the files still differ
    // Goes to the normal stack before the mode changes. It must come back as 77 after thousands of
    // work-mode pushes and pops.
    a.UndoPush(static_cast<int16_t>(77));
    a.UndoWorkMode = -1;
    for (int i = 0; i < 8193; ++i) a.UndoPush(static_cast<int16_t>(i));
    // A 32-bit value is refused while work mode is on.
    EXPECT_THROW(a.UndoPush(int32_t(1)), RuntimeError);
    for (int i = 0; i < 8193; ++i) b.UndoPush(static_cast<int16_t>(i));
    EXPECT_NE(a.UndoTempName(1, 5), b.UndoTempName(1, 5));
    EXPECT_TRUE(QFile::exists(AnsiPath(a.UndoTempName(1, 5))));
    EXPECT_TRUE(QFile::exists(AnsiPath(b.UndoTempName(1, 2))));
    int16_t v = 0;
    // The 8193 pops empty the work stack, and the first of them already reloads and deletes the
    // object's only spill file. From here on just b has a file.
    for (int i = 8192; i >= 0; --i) a.UndoPop(v);
    EXPECT_EQ(a.UndoCounters[5 - 2][1], 0);
    a.UndoWorkMode = 0;
    a.UndoPop(v);
    EXPECT_EQ(v, 77);
    {
        c_Object c;
        for (int i = 0; i < 9000; ++i) c.UndoPush(static_cast<int16_t>(i));
        // One file from b and one from c, whose 9000 values exceed the chunk of 8192.
        EXPECT_EQ(UndoFiles().size(), 2);
    }
    EXPECT_EQ(UndoFiles().size(), 1);   // c's file went with it; b's stays
    EXPECT_TRUE(QFile::exists(AnsiPath(b.UndoTempName(1, 2))));
}

// A reset empties the stacks, deletes the files and clears window flag 64, but keeps the chunk
// sizes in column 0, which later pushes still need.
TEST_F(UndoTest, ResetDeletesFilesKeepsChunkSizesAndClearsFlag) {
    const int16_t w = WindowSlotNew(1);
    c_Object o;
    Attach(o, w, 3);
    // A cell entry takes eight 16-bit values, so 9000 entries push 72000 and fill several chunk
    // files.
    for (int i = 0; i < 9000; ++i) o.UndoSave(100, 1, 1, 0, 0, 1, 1, 1, 1, 0);
    EXPECT_NE(WindowTable[w].UpdateFlags & 64, 0);
    EXPECT_FALSE(UndoFiles().isEmpty());
    o.ClassUndoReset();
    EXPECT_TRUE(UndoFiles().isEmpty());
    EXPECT_EQ(o.UndoEntryCount, 0);
    EXPECT_EQ(WindowTable[w].UpdateFlags & 64, 0);
    EXPECT_EQ(o.UndoCounters[0][0], 8192);
    EXPECT_EQ(o.UndoCounters[0][1], 0);
    o.UndoLoad();   // nothing to undo
    EXPECT_EQ(o.UndoEntryCount, 0);
}

// Applies an edit recorded with its entries, undoes it and compares the
// content with the one before.
struct EditCase {
    const char* name;
    // Records the old state and then makes the change. A case with several entries ends with a
    // header whose last argument counts them, so that a single UndoLoad takes back the whole edit.
    std::function<void(c_Object&)> edit;
};

TEST_F(UndoTest, EveryEntryFamilyGivesBackTheContentBytes) {
    const std::vector<EditCase> cases = {
        {"cell", [](c_Object& o) {
             // r refers into CellRecords, and CellRecordFindAdd may append to that list and leave
             // r dangling. The entry therefore has to be recorded first, which is also when r
             // still holds the old cell.
             const CellRecord& r = o.CellRecords[static_cast<size_t>(o.CellGrid(2, 3))];
             o.UndoSave(100, 2, 3, 0, 0, r.PenTL, r.PenTR, r.PenBL, r.PenBR, r.Marks);
             CellRecordFindAdd(2, 3, o.CellGrid, o.CellRecords, CellRecord{3, 3, 2, 2, 4});
         }},
        {"back stitch added", [](c_Object& o) {
             // The entry holds whole half-cell steps counted from 1, while the list call takes
             // cell coordinates: (2.0 - 1) * 2 = 2, (3.0 - 1) * 2 = 4, and likewise 4.0 and 5.0
             // become 6 and 8.
             o.UndoSave(201, 2, 4, 6, 8, 2, 0);
             BSRecordAdd(2.0f, 3.0f, 4.0f, 5.0f, o.BackStitches, o.BackStitchCount, 2, 0);
         }},
        {"back stitch removed (last)", [](c_Object& o) {
             // Copied, not referenced, because the removal below works on the very list that holds
             // this record.
             const BSRecord r = o.BackStitches[2];
             o.UndoSave(202, r.X1, r.Y1, r.X2, r.Y2, r.Pen, r.Style);
             BSRecordRemovePen(r.X1, r.Y1, r.X2, r.Y2, o.BackStitches, o.BackStitchCount, r.Pen);
         }},
        {"stitch pen, ends, style", [](c_Object& o) {
             BSRecord& r = o.BackStitches[1];
             // The last argument is the number of the record in its list. Each entry is written
             // just before its field changes, since it must carry the old value.
             o.UndoSave(203, r.Pen, 0, 0, 0, 0, 0, 0, 0, 0, 1);
             r.Pen = 3;
             o.UndoSave(204, r.X1, r.Y1, r.X2, r.Y2, 0, 0, 0, 0, 0, 1);
             r.X1 = 40;
             r.Y2 = 30;
             o.UndoSave(206, r.Style, 0, 0, 0, 0, 0, 0, 0, 0, 1);
             r.Style = 99;
             // The header counts the three entries below it and not itself.
             o.UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
         }},
        {"knot and bead", [](c_Object& o) {
             // The same half-cell steps as for back stitches: (6.0 - 1) * 2 = 10 and (7.0 - 1) * 2
             // = 12.
             o.UndoSave(301, 10, 12, 0, 0, 1);
             PointRecordAdd(6.0f, 7.0f, o.PointRecords, o.PointCount, 1);
             const PointRecord b = o.Beads[2];
             o.UndoSave(402, b.X, b.Y, 0, 0, b.Pen);
             StitchPointRemove(b.X, b.Y, o.Beads, o.BeadCount, b.Pen);
             o.UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
         }},
        {"line records", [](c_Object& o) {
             // Line records take the same whole numbers in the entry and in the list call, so
             // nothing is converted here.
             o.UndoSave(501, 1, 1, 4, 3, 0, 1);
             BSRecordAddInt(1, 1, 4, 3, o.LineRecords, o.LineRecordCount, 0, 1);
             BSRecord& r = o.LineRecords[1];
             o.UndoSave(503, r.X1, r.Y1, r.X2, r.Y2, 0, 0, 0, 0, 0, 1);
             r.X1 = 20;
             o.UndoSave(504, 0, 0, 0, 0, r.Pen, 0, 0, 0, 0, 1);
             r.Pen = 5;
             o.UndoSave(4010, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
         }},
        {"pen thread and symbol", [](c_Object& o) {
             // Only the pen number is passed, so UndoSave has to read the old thread and symbol
             // from the pen itself. Recording after the writes below would store the new values.
             o.UndoSave(4001, 2);
             PalEnt& p = o.Pens[2];
             p.MakerCode[1] = "ANC";
             p.FlossNo[1] = "9";
             p.Colors[1] = Color(0x123456);
             p.Symbol = 70;
             o.UndoSave(4009, 1, o.Pens[1].Symbol, 0, 0, 0, 0, 0, 0, 0, 0, o.Pens[1].SymbolFont);
             o.Pens[1].Symbol = 1;
             o.Pens[1].SymbolFont = "Other";
             o.UndoSave(4006, 3, o.Pens[3].Wish);
             o.Pens[3].Wish = 1;
             o.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
         }},
        {"blend threads", [](c_Object& o) {
             // A thread written over the second one, then that thread removed.
             o.UndoSave(4003, 1, 2);
             o.Pens[1].MakerCode[2] = "MHB";
             o.Pens[1].FlossNo[2] = "7";
             o.Pens[1].Strands[2] = 1;
             // The two numbers stand the other way round than in the 4003 entry above, although
             // both edits touch position 2 of pen 1.
             o.UndoSave(4005, 2, 1);
             o.Pens[1].MakerCode[2].clear();
             o.Pens[1].FlossNo[2].clear();
             o.Pens[1].Strands[2] = 0;
             o.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
         }},
        {"pen added", [](c_Object& o) {
             // Recorded before the pen is appended. The list, PenCount and PenPositions have to
             // grow together, and the undo must shrink all three again.
             o.UndoSave(4002);
             o.Pens.push_back(SamplePen(9));
             o.PenCount = 4;
             o.PenPositions.push_back(4);
         }},
        {"style and cut", [](c_Object& o) {
             o.UndoSave(205, 1, o.Pens[1].BSStyle);
             o.Pens[1].BSStyle = 2;
             // The low three bits of a stitch style hold the line style and 248 keeps the others:
             // 9 & 248 = 8, plus 2 gives 10. No entry is recorded per stitch, so playing back the
             // one 205 entry must restore these bits too.
             for (int32_t i = 1; i <= o.BackStitchCount; ++i)
                 if (o.BackStitches[static_cast<size_t>(i)].Pen == 1)
                     o.BackStitches[static_cast<size_t>(i)].Style =
                         static_cast<uint8_t>((o.BackStitches[static_cast<size_t>(i)].Style & 248) + 2);
             o.UndoSave(207, 2, o.Pens[2].LHCut);
             o.Pens[2].LHCut = 0;
             o.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        c_Object o;
        FillSample(o);
        o.Pens[1].BSStyle = 0;   // the sample stitch of pen 1 has style 0 in its low bits
        // Tidies the cell records before the baseline is taken. The same clean-up runs after the
        // undo, so both byte strings come from the same tidied form.
        o.ClassContentCleanup(-1);
        const std::string before = Content(o);
        c.edit(o);
        // Guards against an edit that changes nothing, for which the comparison after the undo
        // would pass without proving anything.
        EXPECT_NE(Content(o), before);
        o.UndoLoad();
        // Cell records appended on the way stay until the clean-up.
        o.ClassContentCleanup(-1);
        EXPECT_EQ(Content(o), before);
        EXPECT_EQ(o.UndoEntryCount, 0);
    }
}

// The blend edits as the palette makes them: each operation records its own
// entry, and one undo gives back the pen exactly as it was, whatever the
// edit wrote over or moved.
struct BlendCase {
    const char* name;
    // Runs before the baseline is taken and records no entry, so the undo must leave these writes
    // in place.
    std::function<void(c_Object&)> prepare;   // direct writes before the edit
    std::function<void(c_Object&)> edit;
};

// Fills positions 2 to 4 and leaves the first thread as the sample has it. Colours and strand
// counts differ by position, so a thread that comes back in the wrong place shows up in the bytes.
void FullBlend(c_Object& o, int pen) {
    PalEnt& p = o.Pens[static_cast<size_t>(pen)];
    for (int q = 2; q <= 4; ++q) {
        p.MakerCode[q] = "DMC";
        p.MakerName[q] = "DMC";
        p.FlossNo[q] = std::to_string(700 + q);
        p.FlossName[q] = "Thread " + std::to_string(q);
        p.Colors[q] = Color(0x111111u * static_cast<uint32_t>(q));
        p.Kind[q] = 0;
        p.Strands[q] = static_cast<uint8_t>(q);
    }
}

TEST_F(UndoTest, BlendEditsOfTheOperationsComeBackExactly) {
    auto none = [](c_Object&) {};
    // In ColorAddSubEntry the seventh argument is the pen and the last the strands. The eighth is
    // the position: 2 or 3 writes there, -1 lets the operation choose, and -2 or -4 inserts at 2
    // or 4.
    const std::vector<BlendCase> cases = {
        {"thread written over position 2", none,
         [](c_Object& o) { o.ColorAddSubEntry(0, "MHB", "Mill", "7", "Seven", Color(0x010203), 1, 2, -1, 1); }},
        {"thread put into the empty position 3", none,
         [](c_Object& o) { o.ColorAddSubEntry(0, "MHB", "Mill", "7", "Seven", Color(0x010203), 1, 3, -1, 4); }},
        {"automatic: a thread already in the blend gains a strand",
         [](c_Object& o) { o.Pens[1].Strands[2] = 1; },
         [](c_Object& o) { o.ColorAddSubEntry(0, "ANC", "Anchor", "", "", Color(0), 1, -1, -1, 0); }},
        {"automatic: a full blend loses its second thread", [](c_Object& o) { FullBlend(o, 2); },
         [](c_Object& o) { o.ColorAddSubEntry(0, "MHB", "Mill", "8", "Eight", Color(0x0A0B0C), 2, -1, -1, 0); }},
        {"insert at 2 moves the blend down", none,
         [](c_Object& o) { o.ColorAddSubEntry(0, "MHB", "Mill", "8", "Eight", Color(0x0A0B0C), 1, -2, -1, 3); }},
        {"insert at 2 into a full blend drops the fourth", [](c_Object& o) { FullBlend(o, 3); },
         [](c_Object& o) { o.ColorAddSubEntry(0, "MHB", "Mill", "8", "Eight", Color(0x0A0B0C), 3, -2, -1, 3); }},
        {"insert at 4 replaces the fourth", [](c_Object& o) { FullBlend(o, 2); },
         [](c_Object& o) { o.ColorAddSubEntry(0, "MHB", "Mill", "8", "Eight", Color(0x0A0B0C), 2, -4, -1, 1); }},
        {"first thread removed", [](c_Object& o) { FullBlend(o, 1); },
         [](c_Object& o) { o.ColorRemoveSubEntry(1, 1, -1); }},
        {"strands of a thread", none, [](c_Object& o) { o.ColorChangeSubEntry(1, 5, 2, -1); }},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        c_Object o;
        FillSample(o);
        c.prepare(o);
        // Colours 0 and -1 are derived from the threads, which prepare may just have overwritten.
        // They are brought up to date here so that the baseline is consistent; 0 comes first
        // because the contrast colour is computed from it.
        for (int i = 1; i <= o.PenCount; ++i) {
            PalEnt& p = o.Pens[static_cast<size_t>(i)];
            p.Colors[0] = PenColor(p);
            p.Colors[-1] = ContrastColor(p.Colors[0]);
        }
        o.ClassContentCleanup(-1);
        o.ColorSort();
        const std::string before = Content(o);
        c.edit(o);
        // The operation must have recorded one entry and no header. With more than one, the single
        // UndoLoad below could take back just part of the edit.
        ASSERT_EQ(o.UndoEntryCount, 1);
        EXPECT_NE(Content(o), before);
        o.UndoLoad();
        EXPECT_EQ(o.UndoEntryCount, 0);
        EXPECT_EQ(Content(o), before);
    }
}

// Edits 1200 cells 20000 times, so a cell is overwritten 16 or 17 times. The original content
// returns only if playback goes from the newest entry to the oldest across the chunk files.
TEST_F(UndoTest, ManyCellEditsUnderOneHeaderSpillAndComeBack) {
    c_Object o;
    o.Width = 40;
    o.Height = 30;
    o.CellGrid.Redim(40, 30);
    o.PenCount = 2;
    o.Pens.assign(3, SamplePen(1));
    const std::string before = Content(o);
    // 20000 single-cell edits under one header: several chunks of every
    // stack in files.
    int32_t n = 0;
    for (int k = 0; k < 20000; ++k) {
        // Walks the grid row by row and wraps around: k = 45 gives x = 6, y = 2, and k = 1200 is
        // back at x = 1, y = 1.
        const int x = k % 40 + 1, y = (k / 40) % 30 + 1;
        // A copy, because CellRecordFindAdd below may append to the list this record lives in.
        const CellRecord r = o.CellRecords[static_cast<size_t>(o.CellGrid(x, y))];
        o.UndoSave(100, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, r.PenTL, r.PenTR, r.PenBL, r.PenBR,
                   r.Marks);
        CellRecordFindAdd(x, y, o.CellGrid, o.CellRecords,
                          CellRecord{static_cast<int16_t>(k % 3), 1, 2, static_cast<int16_t>(k % 2), 0});
        ++n;
    }
    o.UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, n);
    // 20000 entries of eight values are 160000 16-bit values, or 19 full chunks of 8192 in files.
    EXPECT_GT(o.UndoCounters[0][2], 10);
    o.UndoLoad();
    EXPECT_EQ(o.UndoRedrawCount, 1);   // the group repaints once
    EXPECT_EQ(o.UndoEntryCount, 0);
    // Cell records appended on the way stay; the cells are as before.
    c_Object fresh;
    fresh.Width = 40;
    fresh.Height = 30;
    fresh.CellGrid = o.CellGrid;
    for (int y = 1; y <= 30; ++y)
        for (int x = 1; x <= 40; ++x)
            ASSERT_TRUE(CellRecordIsEmpty(o.CellRecords[static_cast<size_t>(o.CellGrid(x, y))]));
    o.ClassContentCleanup(-1);
    EXPECT_EQ(Content(o), before);
    EXPECT_TRUE(UndoFiles().isEmpty());
}

// Checks how many entries one UndoLoad takes for a link, a header and a plain entry, and how the
// window flags follow. Flag 64 stands for a history to undo, flag 128 for changed content.
TEST_F(UndoTest, StepsLinksGroupsAndFlags) {
    const int16_t w = WindowSlotNew(1);
    c_Object o;
    FillSample(o);
    Attach(o, w, 2);
    WindowTable[w].UpdateFlags = 0;
    o.UndoSave(4000);
    EXPECT_EQ(WindowTable[w].UpdateFlags & 192, 64);   // zoom: not changed
    o.UndoSave(100, 1, 1, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_NE(WindowTable[w].UpdateFlags & 128, 0);
    o.UndoSave(100, 2, 1, 0, 0, 0, 0, 0, 0, 0);
    // Code 0 is a link: it is an entry of its own and is undone together with the one below it, so
    // the count falls from 4 to 2.
    o.UndoSave(0);
    EXPECT_EQ(o.UndoEntryCount, 4);
    o.UndoLoad();   // the link and the entry below it
    EXPECT_EQ(o.UndoEntryCount, 2);
    EXPECT_EQ(o.UndoLastCode, 100);
    // A header of 3 over four entries leaves the fourth.
    for (int i = 0; i < 3; ++i) o.UndoSave(100, 3, 1, 0, 0, 0, 0, 0, 0, 0);
    // The two older entries, three new ones and the header make six. The undo takes the header and
    // the three it counts, which leaves two.
    o.UndoSave(1001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
    o.UndoLoad();
    EXPECT_EQ(o.UndoEntryCount, 2);
    o.UndoLoad();
    o.UndoLoad();
    EXPECT_EQ(o.UndoEntryCount, 0);
    EXPECT_EQ(WindowTable[w].UpdateFlags & 64, 0);
    // Undoing everything clears the history flag but not the changed flag.
    EXPECT_NE(WindowTable[w].UpdateFlags & 128, 0);
    // Suspended: nothing recorded, no flag.
    WindowTable[w].UpdateFlags = 0;
    o.UndoSuspended = -1;
    o.UndoSave(100, 1, 1, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(o.UndoEntryCount, 0);
    EXPECT_EQ(WindowTable[w].UpdateFlags, 0);
    o.UndoSuspended = 0;
    // A header that counts more entries than there are ends with the history.
    o.UndoSave(100, 1, 1, 0, 0, 0, 0, 0, 0, 0);
    o.UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5);
    EXPECT_NO_THROW(o.UndoLoad());
    EXPECT_EQ(o.UndoEntryCount, 0);
}

// View entries of the same code that lie next to each other form a run. One undo takes the whole
// run and ends at the oldest recorded value.
TEST_F(UndoTest, ViewEntriesRunsAndPenAndTool) {
    const int16_t w = WindowSlotNew(1);
    c_Object o;
    FillSample(o);
    Attach(o, w, 2);
    WindowSlot& s = WindowTable[w];
    s.ViewScroll = {10, 20};
    for (int i = 1; i <= 5; ++i) {
        o.UndoSave(3998);
        s.ViewScroll = {static_cast<int16_t>(10 + i), 20};
    }
    o.Zoom = 1.0f;
    for (int i = 1; i <= 3; ++i) {
        // Recorded at zoom 1, 2 and 3 while the zoom climbs to 4. One undo returns to 1 and stops
        // at the scroll entries, whose code differs, so five entries remain.
        o.UndoSave(3999);
        o.Zoom += 1.0f;
    }
    o.UndoLoad();
    EXPECT_EQ(o.Zoom, 1.0f);
    EXPECT_EQ(o.UndoEntryCount, 5);
    o.UndoLoad();
    EXPECT_EQ(s.ViewScroll[0], 10);
    EXPECT_EQ(o.UndoEntryCount, 0);
    // Entry 10 with a 4006 below: rule 5 takes it too.
    s.CurPen = 1;
    s.Tool = 1;
    o.UndoSave(4006, 2, o.Pens[2].Wish);
    o.Pens[2].Wish = 3;
    // Takes no values, so the current pen and tool are read from the window slot. It has to be
    // recorded before the two assignments below.
    o.UndoSave(10);
    s.CurPen = 3;
    s.Tool = 6;
    o.UndoLoad();
    EXPECT_EQ(s.CurPen, 1);
    EXPECT_EQ(s.Tool, 1);
    EXPECT_EQ(o.Pens[2].Wish, SamplePen(2).Wish);
    EXPECT_EQ(o.UndoEntryCount, 0);
}

// Entries 20 and 21 save content to files instead of single values. The test changes fields
// without recording them, and the snapshot alone must bring them back.
TEST_F(UndoTest, SnapshotsGiveBackContentPlacementsAndPlacedObjects) {
    const int16_t w = WindowSlotNew(1);
    c_Object o, placed;
    FillSample(o);
    FillSample(placed);
    placed.Title = "placed";
    Attach(o, w, 2);
    Attach(placed, 0, 7, false);
    // Element 0 is a filler, as the placements count from 1. The first field, 7, is the id under
    // which the placed object was attached above.
    o.CharmPlacements = {CharmPlace{}, CharmPlace{7, 1, 2, 3, 4, 0}};
    o.CharmPlaceCount = 1;
    tables_.Window(w).UnderlayFade = 4;
    // What the reader makes of the content is the content that comes back.
    for (c_Object* x : {&o, &placed}) {
        const std::string f = work_.path() + "/canon.bin";
        x->ClassContentSave(f, 0, 0);
        x->ClassContentLoad(f, 0, 0, 0, 0, 0);
        ASSERT_FALSE(ContentLoadFailed);
    }
    c_Object saved;
    saved.CellGrid = o.CellGrid;
    saved.BackStitches = o.BackStitches;

    o.UndoSave(21);
    EXPECT_TRUE(QFile::exists(AnsiPath(o.UndoTempName(1, 101))));
    o.Title = "changed";
    o.Pens[1].FlossNo[1] = "999";
    // The change is in the placed object and not in o, so this passes only if entry 21 also keeps
    // the content of placed objects.
    placed.Notes = "changed too";
    o.UndoLoad();
    // The reader's own tidying aside, the content is the one before.
    EXPECT_EQ(o.Title, "A title");
    EXPECT_EQ(o.Pens[1].FlossNo[1], SamplePen(1).FlossNo[1]);
    EXPECT_EQ(placed.Notes, "Notes\r\nline two");
    EXPECT_EQ(o.CellGrid, saved.CellGrid);
    EXPECT_EQ(o.BackStitches, saved.BackStitches);
    EXPECT_EQ(o.UndoFileCount, 0);
    EXPECT_TRUE(UndoFiles().isEmpty());

    o.UndoSave(20);
    o.CharmPlacements[1].X = 9;
    // Only the width is changed, so it no longer fits the cell grid. The undo has to bring back a
    // width and a grid that belong together.
    o.Width = 3;
    tables_.Window(w).UnderlayFade = 9;
    o.UndoLoad();
    EXPECT_EQ(o.Width, 6);
    EXPECT_EQ(o.CellGrid, saved.CellGrid);
    EXPECT_EQ(o.CharmPlacements[1].X, 1);
    // Playback also writes the placement back to the object table: position 1 and height 4 are the
    // values given in CharmPlace above.
    EXPECT_EQ(tables_.records[7].PosX, 1);
    EXPECT_EQ(tables_.records[7].SizeH, 4);
    EXPECT_EQ(tables_.windows[w].View.UnderlayLevel, 4);
    EXPECT_NE(WindowTable[w].UpdateFlags & 3, 0);
    EXPECT_TRUE(UndoFiles().isEmpty());
}

// Turns half-cell steps into a cell: 4 / 2 + 1 = 3 and 8 / 2 + 1 = 5. With both steps even the
// third value is 0; with both odd, as for 5 and 9, it is 4.
TEST_F(UndoTest, ChainCellOfAHalfCellPoint) {
    const auto c = c_Object::UndoChainCell(4, 8);
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(c[1], 5);
    EXPECT_EQ(c[2], 0);
    const auto d = c_Object::UndoChainCell(5, 9);
    EXPECT_EQ(d[2], 4);
}

} // namespace

namespace {

// A file error must leave the counters unchanged and lose no value, so that the caller can carry
// on once the folder is usable again.
TEST_F(UndoTest, AFailedSpillOrReloadLeavesTheStackAsItWas) {
    c_Object o;
    for (int i = 1; i <= 8192; ++i) o.UndoPush(static_cast<int16_t>(i));
    const std::string good = FolderTemp;
    FolderTemp = work_.path() + "/missing/folder";
    // The chunk is full, so this push has to spill first. It throws before the new value is
    // counted, and the stack stays at 8192 values in memory and no files.
    EXPECT_THROW(o.UndoPush(static_cast<int16_t>(9)), RuntimeError);
    EXPECT_EQ(o.UndoCounters[0][1], 8192);
    EXPECT_EQ(o.UndoCounters[0][2], 0);
    FolderTemp = good;
    o.UndoPush(static_cast<int16_t>(8193));   // now it spills
    ASSERT_TRUE(QFile::remove(AnsiPath(o.UndoTempName(1, 2))));
    int16_t v = 0;
    // Taking the only value in memory needs the chunk file that was just deleted. The pop fails as
    // a whole, and 8193 stays on the stack.
    EXPECT_THROW(o.UndoPop(v), RuntimeError);
    EXPECT_EQ(o.UndoCounters[0][1], 1);       // the top value is still there
    EXPECT_EQ(o.UndoCounters[0][2], 1);
}

// An entry that cannot be played back leaves no history behind: the values
// below it could no longer be read as entries.
TEST_F(UndoTest, AFailedUndoDiscardsTheHistoryAndRecordingGoesOn) {
    struct FailCase {
        const char* name;
        // An ASSERT inside one of these lambdas ends just the lambda and not the test, so the loop
        // below checks again that entries were recorded.
        std::function<void(c_Object&)> record;   // entries, one of which fails
        int goodUndos;                           // undos that work before it
    };
    const std::vector<FailCase> cases = {
        {"snapshot file gone", [this](c_Object& o) {
             o.UndoSave(100, 1, 1, 0, 0, 0, 0, 0, 0, 0);
             o.UndoSave(20);
             o.Title = "changed";
             ASSERT_TRUE(QFile::remove(AnsiPath(o.UndoTempName(1, 0))));
             ASSERT_EQ(UndoFiles().size(), 0);
         }, 0},
        {"record number beyond the list", [](c_Object& o) {
             o.UndoSave(100, 1, 1, 0, 0, 0, 0, 0, 0, 0);
             o.UndoSave(100, 2, 1, 0, 0, 0, 0, 0, 0, 0);
             // Record number 40 lies beyond the sample's list, so playback fails. The two valid
             // cell entries below it are discarded along with it.
             o.UndoSave(203, 1, 0, 0, 0, 0, 0, 0, 0, 0, 40);
         }, 0},
        {"spill file of the entry gone", [](c_Object& o) {
             // 1025 cell entries of eight 16-bit values: the first 1024 fill
             // the first chunk, which goes to a file; popping the last entry
             // empties memory and reloads it.
             for (int i = 0; i < 1025; ++i) o.UndoSave(100, 1, 1, 0, 0, 0, 0, 0, 0, 0);
             // 1025 * 8 = 8200 values: 8192 go to the file and the 8 of the last entry stay in
             // memory.
             ASSERT_EQ(o.UndoCounters[0][2], 1);
             ASSERT_EQ(o.UndoCounters[0][1], 8);
             ASSERT_TRUE(QFile::remove(AnsiPath(o.UndoTempName(1, 2))));
             // Puts 16 values in memory. The first undo takes 8 and works; the second takes the
             // last 8, needs the missing file and throws.
             o.UndoSave(100, 1, 2, 0, 0, 0, 0, 0, 0, 0);   // one more above it
         }, 1},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t w = WindowSlotNew(1);
        c_Object o;
        FillSample(o);
        Attach(o, w, 2);
        c.record(o);
        ASSERT_GT(o.UndoEntryCount, 0);
        for (int i = 0; i < c.goodUndos; ++i) o.UndoLoad();
        EXPECT_THROW(o.UndoLoad(), RuntimeError);
        EXPECT_EQ(o.UndoEntryCount, 0);
        EXPECT_TRUE(UndoFiles().isEmpty());
        EXPECT_EQ(WindowTable[w].UpdateFlags & 64, 0);
        // The failure must empty every stack, not just the one that failed, because the entries
        // spread their values over several stacks.
        for (auto& row : o.UndoCounters) {
            EXPECT_EQ(row[1], 0);
            EXPECT_EQ(row[2], 0);
        }
        EXPECT_NO_THROW(o.UndoLoad());   // nothing left to misread
        // Recording and undoing go on as on a fresh object.
        o.ClassContentCleanup(-1);
        const std::string before = Content(o);
        const CellRecord r = o.CellRecords[static_cast<size_t>(o.CellGrid(2, 3))];
        o.UndoSave(100, 2, 3, 0, 0, r.PenTL, r.PenTR, r.PenBL, r.PenBR, r.Marks);
        CellRecordFindAdd(2, 3, o.CellGrid, o.CellRecords, CellRecord{3, 3, 2, 2, 4});
        // This operation records its own entry, so the header below counts two: the cell edit and
        // this one.
        o.ColorChangeWish(9, 2, 0, -1);
        o.UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
        o.UndoLoad();
        o.ClassContentCleanup(-1);
        EXPECT_EQ(Content(o), before);
        const std::string title = o.Title;
        o.UndoSave(20);
        o.Title = "again";
        o.UndoLoad();
        EXPECT_EQ(o.Title, title);
        EXPECT_EQ(o.UndoEntryCount, 0);
        EXPECT_TRUE(UndoFiles().isEmpty());
        WindowTable.Reset();
    }
}

} // namespace
