#include "pattern/b_HandlerWindows.h"

#include "platform/Numeric.h"

namespace tme {

void BusyCounterAdd(bool up) {
    BusyCounter = up ? CheckedAdd<int16_t>(BusyCounter, 1) : CheckedSub<int16_t>(BusyCounter, 1);
}

} // namespace tme
