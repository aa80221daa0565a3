// Drawing tiles, the visibility test and the blit rectangle fitting.
#include "render/b_Tiles.h"

#include "platform/Errors.h"

namespace tme {

void TilesPlan(int16_t /*width*/, int16_t /*height*/, float /*cellW*/, float /*cellH*/) {
    RaiseError(ErrInvalidArgument, "the tile plan is not available yet");
}

int16_t RectVisible(float /*x*/, float /*y*/, float /*w*/, float /*h*/, float /*viewW*/, float /*viewH*/) {
    RaiseError(ErrInvalidArgument, "the visibility test is not available yet");
}

bool BlitRectFit(const std::array<float, 4>& /*box*/, float /*tileW*/, float /*tileH*/, int32_t /*srcW*/,
                 int32_t /*srcH*/, std::array<int32_t, 8>& /*blitRect*/) {
    RaiseError(ErrInvalidArgument, "the blit rectangle fitting is not available yet");
}

} // namespace tme
