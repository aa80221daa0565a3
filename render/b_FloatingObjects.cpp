// Placed and floating objects.
#include "render/b_FloatingObjects.h"

#include "platform/Errors.h"

namespace tme {

void ObjectInsert(c_Object& /*host*/, int16_t /*kind*/, int16_t /*x*/, int16_t /*y*/) {
    RaiseError(ErrInvalidArgument, "inserting an object is not available yet");
}

bool ObjectHitTest(const c_Object& /*host*/, float /*x*/, float /*y*/, int16_t /*obj*/, int16_t /*part*/) {
    RaiseError(ErrInvalidArgument, "the object handle test is not available yet");
}

// Not built yet: does nothing (shows or hides nothing).
void ObjectSetBoxVisible(c_Object& /*host*/, int16_t /*show*/) {}

// Not built yet: does nothing (shows or hides nothing).
void ObjectDisplay(c_Object& /*host*/, int16_t /*mode*/) {}

bool ObjectIsInView(const c_Object& /*host*/, int16_t /*obj*/) {
    RaiseError(ErrInvalidArgument, "the object view test is not available yet");
}

bool AreaHitTest(const c_Object& /*host*/, int16_t /*x*/, int16_t /*y*/, int16_t /*mode*/) {
    RaiseError(ErrInvalidArgument, "the cut region test is not available yet");
}

} // namespace tme
