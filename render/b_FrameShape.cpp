// The frame shape.
#include "render/b_FrameShape.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void DrawFrameShape(c_Object& /*object*/, PictureBox& /*view*/) {}

} // namespace tme
