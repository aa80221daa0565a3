// An undo entry whose recording fails part way (a spill file that cannot be
// written) is taken back whole: the stacks, the snapshot files and the counts
// are as before, and the entries below it still give back the content bytes.
// When even taking it back fails, the history is discarded.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ObjectTestSupport.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

using namespace tme;
using namespace tmtest;

namespace {

class UndoRollbackTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        WindowTable.Reset();
    }
    void TearDown() override {
        WindowTable.Reset();
        ObjectTest::TearDown();
    }
    // The content bytes after the clean-up that drops cell records left
    // unused by edits and undos.
    std::string Content(c_Object& o) {
        o.ClassContentCleanup(-1);
        const std::string f = work_.path() + "/content.bin";
        o.ClassContentSave(f, 0, 0);
        return ReadFile(f);
    }
    QStringList UndoFiles() {
        return QDir(AnsiPath(FolderTemp)).entryList(QStringList{"Undo-*.tmp"}, QDir::Files, QDir::Name);
    }
    // A temporary folder that no one can write into, root included: its
    // path runs through a regular file.
    std::string Unwritable() {
        const std::string plain = work_.path() + "/plain";
        WriteFile(plain, "x");
        return plain + "/temp";
    }
};

int32_t FreeInts(const c_Object& o) { return o.UndoCounters[0][0] - o.UndoCounters[0][1]; }

// Entries that change nothing (a pen's wish bits as they are: four 16-bit
// values; the zoom as it is: two and a Single) until exactly left 16-bit
// values still fit into the chunk in memory.
void FillIntsTo(c_Object& o, int32_t left) {
    while (FreeInts(o) - left >= 4) o.UndoSave(4006, 3, o.Pens[3].Wish);
    while (FreeInts(o) - left >= 2) o.UndoSave(4000);
    ASSERT_EQ(FreeInts(o), left);
}

// A cell edit with its entry.
void EditCell(c_Object& o, int16_t x, int16_t y, const CellRecord& to) {
    const CellRecord r = o.CellRecords[static_cast<size_t>(o.CellGrid(x, y))];
    o.UndoSave(100, x, y, 0, 0, r.PenTL, r.PenTR, r.PenBL, r.PenBR, r.Marks);
    CellRecordFindAdd(x, y, o.CellGrid, o.CellRecords, to);
}

// Undoes entries until count are left.
void UndoDownTo(c_Object& o, int32_t count) {
    while (o.UndoEntryCount > count) o.UndoLoad();
    ASSERT_EQ(o.UndoEntryCount, count);
}

TEST_F(UndoRollbackTest, AnEntryCutShortByAFailedSpillLeavesNoTrace) {
    c_Object o;
    FillSample(o);
    o.Pens[1].BSStyle = 0;
    const std::string c0 = Content(o);
    EditCell(o, 2, 3, CellRecord{3, 3, 2, 2, 4});
    const std::string c1 = Content(o);
    o.UndoSave(201, 2, 4, 6, 8, 2, 0);
    BSRecordAdd(2.0f, 3.0f, 4.0f, 5.0f, o.BackStitches, o.BackStitchCount, 2, 0);
    const std::string c2 = Content(o);
    FillIntsTo(o, 2);
    const int32_t entries = o.UndoEntryCount;
    const auto counters = o.UndoCounters;
    const int16_t lastCode = o.UndoLastCode;

    // A cell entry pushes six 16-bit values before its byte: the third one
    // has to spill the chunk, and the folder cannot take the file.
    const std::string good = FolderTemp;
    FolderTemp = Unwritable();
    EXPECT_NE(ErrorOf([&] { EditCell(o, 4, 1, CellRecord{1, 2, 3, 0, 0}); }), 0);
    FolderTemp = good;
    EXPECT_EQ(o.UndoCounters, counters);
    EXPECT_EQ(o.UndoEntryCount, entries);
    EXPECT_EQ(o.UndoLastCode, lastCode);
    EXPECT_TRUE(UndoFiles().isEmpty());

    // Recording goes on: the same entry spills now, and undoes.
    const CellRecord before = o.CellRecords[static_cast<size_t>(o.CellGrid(4, 1))];
    EditCell(o, 4, 1, CellRecord{1, 2, 3, 0, 0});
    EXPECT_EQ(o.UndoCounters[0][2], 1);
    o.UndoLoad();
    EXPECT_EQ(o.CellRecords[static_cast<size_t>(o.CellGrid(4, 1))], before);
    EXPECT_EQ(o.UndoCounters, counters);

    // The entries below give back the content exactly.
    UndoDownTo(o, 2);
    EXPECT_EQ(Content(o), c2);
    o.UndoLoad();
    EXPECT_EQ(Content(o), c1);
    o.UndoLoad();
    EXPECT_EQ(Content(o), c0);
    EXPECT_EQ(o.UndoEntryCount, 0);
    EXPECT_TRUE(UndoFiles().isEmpty());
}

// A snapshot entry with a placed object: the snapshot is written, the
// placement's box is pushed across a chunk boundary (the full chunk goes to
// its file), then the first text of the window's settings cannot spill.
class SnapshotRollbackTest : public UndoRollbackTest {
protected:
    void SetUp() override {
        UndoRollbackTest::SetUp();
        window_ = WindowSlotNew(1);
        FillSample(o_);
        FillSample(placed_);
        o_.Pens[1].BSStyle = 0;
        Attach(o_, window_, 2);
        Attach(placed_, 0, 7, false);
        o_.CharmPlacements = {CharmPlace{}, CharmPlace{7, 1, 2, 3, 4, 0}};
        o_.CharmPlaceCount = 1;
        c0_ = Content(o_);
        EditCell(o_, 1, 1, CellRecord{2, 2, 2, 2, 0});
        c1_ = Content(o_);
        // A full chunk of texts in memory, from pen symbol entries that
        // change nothing.
        while (o_.UndoCounters[8 - 2][1] < o_.UndoCounters[8 - 2][0])
            o_.UndoSave(4009, 1, o_.Pens[1].Symbol, 0, 0, 0, 0, 0, 0, 0, 0, o_.Pens[1].SymbolFont);
        ASSERT_EQ(o_.UndoCounters[8 - 2][2], 0);
        FillIntsTo(o_, 2);
        textChunk_ = o_.UndoTempName(1, 8);
        ASSERT_TRUE(QDir().mkpath(AnsiPath(textChunk_)));   // a folder where the file should go
        entries_ = o_.UndoEntryCount;
        counters_ = o_.UndoCounters;
    }
    void TearDown() override {
        QDir().rmdir(AnsiPath(textChunk_));
        UndoRollbackTest::TearDown();
    }

    int16_t window_ = 0;
    c_Object o_, placed_;
    std::string c0_, c1_, textChunk_;
    int32_t entries_ = 0;
    std::array<std::array<int16_t, 3>, 16> counters_{};
};

TEST_F(SnapshotRollbackTest, TakingBackReloadsTheChunkAndDeletesTheSnapshot) {
    const std::string snapshot = o_.UndoTempName(1, 0);
    EXPECT_EQ(ErrorOf([&] { o_.UndoSave(20); }), ErrPathFileAccess);
    EXPECT_EQ(o_.UndoCounters, counters_);
    EXPECT_EQ(o_.UndoEntryCount, entries_);
    EXPECT_EQ(o_.UndoFileCount, 0);
    EXPECT_FALSE(QFile::exists(AnsiPath(snapshot)));
    EXPECT_TRUE(UndoFiles().isEmpty());   // the chunk spilled on the way was read back

    ASSERT_TRUE(QDir().rmdir(AnsiPath(textChunk_)));
    UndoDownTo(o_, 1);
    EXPECT_EQ(Content(o_), c1_);
    o_.UndoLoad();
    EXPECT_EQ(Content(o_), c0_);
    EXPECT_TRUE(UndoFiles().isEmpty());
}

TEST_F(SnapshotRollbackTest, WhenTakingBackFailsTheHistoryIsDiscarded) {
    // The chunk spilled during the entry goes nowhere and reads back empty,
    // so the values below the boundary cannot come back.
    const std::string intChunk = o_.UndoTempName(1, 2);
    ASSERT_TRUE(QFile::link("/dev/null", AnsiPath(intChunk)));
    const std::string current = Content(o_);
    // The error of the entry itself reaches the caller, not that of the
    // failed reload.
    EXPECT_EQ(ErrorOf([&] { o_.UndoSave(20); }), ErrPathFileAccess);
    EXPECT_EQ(o_.UndoEntryCount, 0);
    for (const auto& row : o_.UndoCounters) {
        EXPECT_EQ(row[1], 0);
        EXPECT_EQ(row[2], 0);
    }
    EXPECT_EQ(o_.UndoFileCount, 0);
    EXPECT_TRUE(UndoFiles().isEmpty());
    EXPECT_EQ(WindowTable[window_].UpdateFlags & 64, 0);
    o_.UndoLoad();   // nothing to undo
    EXPECT_EQ(Content(o_), current);

    // A new history starts cleanly.
    ASSERT_TRUE(QDir().rmdir(AnsiPath(textChunk_)));
    EditCell(o_, 2, 2, CellRecord{3, 0, 0, 3, 0});
    EXPECT_NE(Content(o_), current);
    o_.UndoLoad();
    EXPECT_EQ(Content(o_), current);
    EXPECT_EQ(o_.UndoEntryCount, 0);
}

} // namespace
