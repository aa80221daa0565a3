// The grid picture and the centre mark.
#include "render/b_GridPicture.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void DrawGridPicture(c_Object& /*object*/, DrawSurface& /*picture*/, float /*cellW*/, float /*cellH*/) {}

// Not built yet: draws nothing (a repaint).
void DrawCenterMark(c_Object& /*object*/, DrawSurface& /*surface*/, float /*cellW*/, float /*cellH*/) {}

} // namespace tme
