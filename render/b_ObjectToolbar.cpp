// The floating object's toolbar.
#include "render/b_ObjectToolbar.h"

namespace tme {

// Not built yet: does nothing (the toolbar's look only).
void DrawObjectToolbar(c_Object& /*floating*/, PictureBox& /*objectPicture*/, PictureBox& /*toolbarPicture*/,
                       int16_t /*mode*/) {}

} // namespace tme
