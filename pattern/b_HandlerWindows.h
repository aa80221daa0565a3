#pragma once
// The window module: what the program keeps about its open pattern windows
// beside the windows themselves. For now the program-wide values that the
// dialogs and the main timer share: the busy counter and the program-wide
// update requests.
#include <cstdint>

namespace tme {

// Program-wide update requests (the same bit values as a window's own
// requests); the main timer serves 0x800 and 0x8000.
inline int32_t UpdateFlagsAll = 0;

// Nesting count of long operations and open modal dialogs. While it is not 0
// the main timer neither shows the save reminder nor reads the request file of
// a second start.
inline int16_t BusyCounter = 0;

// up: BusyCounter + 1, else - 1. Leaving the 16-bit range is an overflow error
// (RuntimeError ErrOverflow) and leaves the counter unchanged; going below 0
// is allowed.
void BusyCounterAdd(bool up);

} // namespace tme
