// The overlay pass.
#include "render/b_Overlay.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void DrawOverItems(c_Object& /*object*/, int32_t /*entry*/, DrawSurface& /*canvas*/, DrawSurface*& /*workPic*/,
                   int16_t /*useViewOrigin*/, float /*cellW*/, float /*cellH*/, int16_t /*columnBase*/,
                   int16_t /*rowBase*/, Color /*baseColor*/, Color /*baseColor2*/) {}

} // namespace tme
