// The XOR frame.
#include "render/b_XorFrame.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void XorFrameDraw(DrawSurface& /*canvas*/, int16_t /*x1*/, int16_t /*y1*/, int16_t /*x2*/, int16_t /*y2*/,
                  float /*cellW*/, float /*cellH*/, int16_t /*remember*/) {}

} // namespace tme
