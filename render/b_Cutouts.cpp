// Cut-out windows.
#include "render/b_Cutouts.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void LineRecordDraw(DrawSurface& /*canvas*/, int16_t /*originX*/, int16_t /*originY*/,
                    const std::vector<BSRecord>& /*records*/, int32_t /*index*/, float /*cellW*/, float /*cellH*/,
                    Color /*fabricColor*/) {}

} // namespace tme
