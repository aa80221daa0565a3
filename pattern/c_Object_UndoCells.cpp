// The pattern object: undo steps of changed cells and their redo.
#include "pattern/c_Object.h"

#include <algorithm>

#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternNotice.h"
#include "platform/Errors.h"

namespace tme {

void c_Object::UndoCellsOpen(bool join) {
    if (UndoSuspended != 0 || UndoCellsState == 1) return;
    if (join && UndoCellsState == 2 && UndoLastCode == 1002 &&
        UndoEntryCount == UndoCellsStart + UndoCellsEntries + 1 && UndoCounters == UndoCellsCounters) {
        // The group of the step goes off the top; the step goes on.
        int16_t code = 0, prev = 0;
        int32_t count = 0;
        try {
            UndoPop(code);
            UndoPop(prev);
            UndoPop(count);
        } catch (...) {
            UndoCellsState = 0;
            throw;
        }
        if (code == 1002 && count == UndoCellsEntries) {
            UndoLastCode = prev;
            --UndoEntryCount;
            UndoCellsState = 1;
            return;
        }
        // Not the group of the step after all: it goes back as it was.
        UndoCellsState = 0;
        UndoPush(count);
        UndoPush(prev);
        UndoPush(code);
    }
    UndoCellsState = 0;
    const int32_t start = UndoEntryCount;
    UndoSave(101, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int32_t>(CellRecords.size()));
    UndoCellsStart = start;
    UndoCellsEntries = 1;
    UndoCellsState = 1;
}

void c_Object::UndoCellSave(int32_t x, int32_t y) {
    if (UndoCellsState != 1 || UndoSuspended != 0) return;
    if (!CellGrid.InBounds(x, y)) RaiseError(ErrSubscript, "cell outside the grid");
    const int16_t index = CellGrid(x, y);
    if (index < 0 || static_cast<size_t>(index) >= CellRecords.size())
        RaiseError(ErrSubscript, "cell record outside the table");
    const CellRecord& r = CellRecords[static_cast<size_t>(index)];
    UndoSave(100, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, r.PenTL, r.PenTR, r.PenBL, r.PenBR,
             r.Marks);
    ++UndoCellsEntries;
}

void c_Object::UndoCellsClose() {
    if (UndoCellsState != 1) return;
    UndoCellsState = 0;
    // A step of its first entry alone needs no group.
    if (UndoCellsEntries < 2 || UndoEntryCount != UndoCellsStart + UndoCellsEntries) return;
    UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, UndoCellsEntries);
    UndoCellsCounters = UndoCounters;
    UndoCellsState = 2;
}

void c_Object::UndoCellsForget() {
    if (UndoCellsState == 1) UndoCellsClose();
    UndoCellsState = 0;
}

int16_t c_Object::UndoRedoTop() const {
    if (RedoSteps.empty()) return 0;
    return RedoSteps.back().Kind == RedoKind::Stop ? int16_t(-1) : int16_t(1);
}

bool c_Object::UndoRedo() {
    // A step that cannot be given back stays where it is: the redo stops
    // there.
    if (UndoRedoTop() <= 0) return false;
    RedoStep step = std::move(RedoSteps.back());
    RedoSteps.pop_back();
    std::vector<RedoStep> rest = std::move(RedoSteps);
    RedoSteps.clear();
    UndoCellsForget();
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{RedoRunning};
    RedoRunning = true;
    if (step.Kind != RedoKind::Cells) {
        RedoSettingLay(step);
        RedoSteps = std::move(rest);
        return true;
    }
    UndoCellsOpen(false);
    try {
        // Taken back last to first: laid again first to last.
        for (auto it = step.Cells.rbegin(); it != step.Cells.rend(); ++it) {
            if (!CellGrid.InBounds(it->X, it->Y)) continue;
            UndoCellSave(it->X, it->Y);
            const bool same = it->Index >= 0 && static_cast<size_t>(it->Index) < CellRecords.size() &&
                              CellRecordEqual(CellRecords[static_cast<size_t>(it->Index)], it->Record);
            if (same) CellGrid(it->X, it->Y) = it->Index;
            else CellRecordFindAdd(it->X, it->Y, CellGrid, CellRecords, it->Record);
        }
    } catch (...) {
        UndoCellsForget();
        throw;
    }
    UndoCellsForget();
    RedoSteps = std::move(rest);
    ColorSort();
    WindowFlagsSet(OwnerWindow, 128, false);
    PatternTell(*this, kChangedPattern);
    return true;
}

} // namespace tme
