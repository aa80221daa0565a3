// Back-stitch measures and drawing.
#include "render/b_BackStitches.h"

#include "platform/Errors.h"

namespace tme {

float BackStitchWidthFactor(int16_t /*code*/) {
    RaiseError(ErrInvalidArgument, "the back-stitch width factor is not available yet");
}

int16_t BackStitchDivisible(int16_t /*x1*/, int16_t /*y1*/, int16_t /*x2*/, int16_t /*y2*/) {
    RaiseError(ErrInvalidArgument, "the back-stitch divisibility test is not available yet");
}

// Not built yet: draws nothing (a repaint).
void BackStitchCurveDraw(DrawSurface& /*canvas*/, float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/,
                         float /*cellW*/, Color /*colour*/, uint8_t /*style*/, int16_t /*widthPx*/,
                         std::vector<ArcRecord>& /*arcs*/, int32_t /*record*/) {}

// Not built yet: draws nothing (a repaint).
void BackStitchArcDraw(DrawSurface& /*canvas*/, float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/,
                       Color /*colour*/, uint8_t /*style*/, int16_t /*widthPx*/, std::vector<ArcRecord>& /*arcs*/,
                       int32_t /*record*/) {}

// Not built yet: draws nothing (a repaint).
void BackStitchPreviewDraw(DrawSurface& /*canvas*/, float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/,
                           float /*cellW*/, float /*cellH*/, std::vector<ArcRecord>& /*arcs*/) {}

} // namespace tme
