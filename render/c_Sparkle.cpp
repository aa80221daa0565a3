// The sparkle animation.
#include "render/c_Sparkle.h"

#include "platform/Errors.h"

namespace tme {

// Not built yet: each operation of the animation does nothing (a repaint),
// except the GIF frame grab, which fails.

void c_Sparkle::ClassIni(DrawSurface& /*backBox*/, DrawSurface& /*spriteBox*/) {}

void c_Sparkle::ClassNewConfig(int32_t /*entries*/) {}

void c_Sparkle::ClassAddColor(int32_t /*entry*/, int16_t /*pen*/, Color /*colour*/) {}

void c_Sparkle::ClassAddItem(int16_t /*x*/, int16_t /*y*/, int32_t /*entry*/, int16_t /*pen*/) {}

void c_Sparkle::ClassDrwAll(DrawSurface& /*target*/) {}

void c_Sparkle::ClassUpdBack(DrawSurface& /*view*/) {}

void c_Sparkle::ClassRstBack(DrawSurface& /*view*/) {}

void c_Sparkle::ClassBrtBack(const PixelMaskGrid& /*mask*/, int16_t /*brighten*/, int16_t /*x1*/, int16_t /*y1*/,
                             int16_t /*x2*/, int16_t /*y2*/) {}

void c_Sparkle::ClassPause(int16_t /*paused*/) {}

void c_Sparkle::ClassGrabFrames() { RaiseError(ErrInvalidArgument, "recording sparkle frames is not available yet"); }

} // namespace tme
