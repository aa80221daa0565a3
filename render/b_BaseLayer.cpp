// The base layer of a pattern view.
#include "render/b_BaseLayer.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void DrawUnderlay(c_Object& /*object*/, PictureBox& /*view*/, int16_t /*viewFlags*/) {}

// Not built yet: draws nothing (a repaint).
void DrawGridStep(c_Object& /*object*/, PictureBox& /*view*/, float /*zoomX*/, float /*zoomY*/,
                  int16_t /*viewFlags*/) {}

// Not built yet: draws nothing (a repaint).
void DrawViewChrome(c_Object& /*object*/, PictureBox& /*view*/, float /*zoomX*/, float /*zoomY*/) {}

// Not built yet: draws nothing (a repaint).
void DrawBaseItems(c_Object& /*object*/, PictureBox& /*view*/, PictureBox* /*objectBar*/, float /*zoomX*/,
                   float /*zoomY*/, int16_t /*viewFlags*/) {}

} // namespace tme
