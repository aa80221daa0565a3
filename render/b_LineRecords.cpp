// Line records drawing.
#include "render/b_LineRecords.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void LineRecordsDraw(c_Object& /*object*/, DrawSurface& /*target*/, float /*cellW*/, float /*cellH*/) {}

} // namespace tme
