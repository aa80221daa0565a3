#pragma once
// A mark on an object's undo history, for a command that records its entry
// before it knows whether its change will be made: when the change is
// refused, the history goes back to the mark and no empty step is left.
#include <array>
#include <cstdint>
#include <vector>

#include "pattern/c_Object.h"

namespace tme {

struct UndoMark {
    std::array<std::array<int16_t, 3>, 16> Counters{};
    int16_t Files = 0;
    int16_t LastCode = 0;
    int32_t Entries = 0;
    int32_t WindowFlags = 0;   // update flags 64 and 128 of the window as they were
    std::vector<c_Object::RedoStep> Redo;
};

UndoMark UndoMarkTake(const c_Object& o);

// Takes every entry recorded since the mark off the stacks with the snapshot
// files they wrote, and gives back the window's undo and changed flags and
// the redo list. A history that cannot be put back is discarded (no history
// is better than a damaged one).
void UndoBackToMark(c_Object& o, UndoMark& mark);

} // namespace tme
