#pragma once
// What one call of UndoLoad keeps while it takes back entries; shared by the
// files that hold the entries of each family of operation codes.
#include <cstdint>

#include "pattern/c_Object.h"

namespace tme {

struct c_Object::UndoPlayState {
    int32_t Steps = 1;
    int16_t Rule = 0;            // follow-up rule 0..7
    bool FinalNeeded = false;    // the one redraw after the loop
    bool MakeCurrent = false;
    bool Embroidery = false;
    int16_t LastCode = 0;
    bool TakeBelow = false;      // the entry undoes the one below itself
    int32_t Joined = 0;          // whole steps below still to take (entry 4012)
};

} // namespace tme
