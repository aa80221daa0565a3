// The pattern object: petite stitches and clearing, flood fill, island
// detection and the automatic outline.
#include "pattern/c_Object.h"

#include "platform/Errors.h"

namespace tme {

void c_Object::AreaClear(const std::array<int32_t, 4>& /*rect*/, int16_t /*record*/, int16_t /*redraw*/,
                         int16_t /*extra*/, int16_t /*island*/) {
    RaiseError(ErrInvalidArgument, "clearing an area is not available yet");
}

} // namespace tme
