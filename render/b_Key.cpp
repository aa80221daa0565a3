// The key picture.
#include "render/b_Key.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void DrawKey(c_Object& /*object*/, PictureBox& /*pic*/, int16_t /*showNames*/, float /*top*/, int16_t /*bigText*/) {}

// Not built yet: draws nothing (a repaint).
void DrawKeyPos(c_Object& /*object*/, DrawSurface& /*pic*/, int16_t /*row*/) {}

} // namespace tme
