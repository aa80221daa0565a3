// French knots and beads.
#include "render/b_PointStitches.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void KnotDraw(DrawSurface& /*canvas*/, int16_t /*showSymbols*/, float /*x*/, float /*y*/, float /*cellW*/,
              float /*cellH*/, const PalEnt& /*pen*/, int16_t /*colorSet*/, int16_t /*penNumber*/) {}

// Not built yet: draws nothing (a repaint).
void BeadDraw(DrawSurface& /*canvas*/, int16_t /*showSymbols*/, float /*x*/, float /*y*/, float /*cellW*/,
              float /*cellH*/, const PalEnt& /*pen*/, int16_t /*penNumber*/) {}

} // namespace tme
