// The redraw of a pattern view.
#include "render/b_Redraw.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void Redraw(c_Object& /*object*/, int16_t /*viewFlags*/, int16_t /*overOnly*/) {}

// Not built yet: registers nothing (the sparkle animation only).
void ClassAddSparklingPens(c_Object& /*object*/, int32_t /*entry*/) {}

} // namespace tme
