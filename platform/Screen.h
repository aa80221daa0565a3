#pragma once
// The screen's scale: twips per screen pixel (15 at 96 dpi). The start-up
// sets them from the screen; the drawing surfaces measure their twips with
// them.

namespace tme {

inline float TwipsPerPixelX = 15.0f;
inline float TwipsPerPixelY = 15.0f;

} // namespace tme
