#pragma once
// An object the test owns put into the program's object table.
#include <cstdint>
#include <memory>

#include "pattern/b_HandlerObjects.h"
#include "pattern/c_Object.h"

namespace tmtest {

// Puts o into slot of the object table (grown to it) as the object in use
// there; the table does not own it, so the test empties the table
// (ObjectTableReset) before o ends.
inline void ObjectInTable(int16_t slot, tme::c_Object& o) {
    if (slot > tme::ObjectTableCount) {
        tme::ObjectTable.Grow(slot);
        tme::ObjectTableCount = slot;
    }
    tme::ObjectSlot& s = tme::ObjectTable[slot];
    s.Obj = std::shared_ptr<tme::c_Object>(&o, [](tme::c_Object*) {});
    s.InUse = -1;
}

} // namespace tmtest
