// Grid lines, the grid around cut regions and size labels.
#include "render/b_GridLines.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void GridLinesDraw(int16_t /*windowSlot*/, DrawSurface& /*surface*/, int16_t /*lineWidth*/, float /*cellW*/,
                   float /*cellH*/, int16_t /*emphasise*/, int16_t /*every*/, Color /*colour*/) {}

// Not built yet: draws nothing (a repaint).
void GridMeasuresDraw(int16_t /*windowSlot*/, DrawSurface& /*surface*/, int16_t /*lineWidth*/, float /*cellW*/,
                      float /*cellH*/, const std::vector<BSRecord>& /*records*/, int32_t /*count*/,
                      int16_t /*emphasise*/, int16_t /*every*/, Color /*colour*/) {}

// Not built yet: draws nothing (a repaint).
void SizeLabelPrint(DrawSurface& /*surface*/, const BSRecord& /*record*/, float /*cellW*/, float /*cellH*/,
                    int16_t /*originX*/, int16_t /*originY*/, Color /*colour*/) {}

} // namespace tme
