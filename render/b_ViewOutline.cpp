// The view's outline, mat and decorations.
#include "render/b_ViewOutline.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void DrawViewOutline(c_Object& /*object*/, DrawSurface& /*view*/, int16_t /*mode*/, float /*a*/, float /*b*/) {}

// Not built yet: draws nothing (a repaint).
void DrawViewDecorations(c_Object& /*object*/, int32_t /*entry*/, DrawSurface& /*canvas*/, float /*cellW*/,
                         float /*cellH*/) {}

} // namespace tme
