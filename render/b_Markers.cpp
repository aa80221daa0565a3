// Guide markers.
#include "render/b_Markers.h"

#include "platform/Errors.h"

namespace tme {

int16_t MarkerOp(c_Object& /*object*/, int16_t /*op*/, uint8_t /*kind*/, uint8_t /*index*/, float /*value*/) {
    RaiseError(ErrInvalidArgument, "the marker operations are not available yet");
}

int16_t MarkerSnap(const c_Object& /*object*/, float& /*x*/, float& /*y*/, float /*tolerance*/) {
    RaiseError(ErrInvalidArgument, "snapping to markers is not available yet");
}

// Not built yet: draws nothing (a repaint).
void DrawMarkers(c_Object& /*object*/, int16_t /*mode*/) {}

} // namespace tme
