// The layout of a pattern view.
#include "render/b_ViewLayout.h"

#include "platform/Errors.h"

namespace tme {

void LayoutView(c_Object& /*object*/, PictureBox& /*view*/, float /*zoomX*/, float /*zoomY*/, float& /*extentX*/,
                float& /*extentY*/) {
    RaiseError(ErrInvalidArgument, "the view layout is not available yet");
}

} // namespace tme
