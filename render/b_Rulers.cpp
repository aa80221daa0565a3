// The ruler strips.
#include "render/b_Rulers.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void RulerDraw(PictureBox* /*horizontal*/, PictureBox* /*vertical*/, float /*xBase*/, float /*yBase*/,
               float /*xOrigin*/, float /*yOrigin*/, float /*unitFactor*/) {}

} // namespace tme
