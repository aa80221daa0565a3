// The grid commands.
#include "render/b_GridCommands.h"

namespace tme {

// Not built yet: does nothing (a repaint).
void DrawGrid(c_Object& /*object*/, PictureBox* /*view*/, PictureBox* /*objectBox*/, QWidget* /*scrollH*/,
              QWidget* /*scrollV*/, PictureBox* /*display*/, PictureBox* /*underlay*/, uint8_t /*flags*/) {}

// Not built yet: draws nothing (a repaint).
void ForceGrid(c_Object& /*object*/) {}

} // namespace tme
