// The picture-zoom steps of a picture object.
#include "pattern/b_PictureZoom.h"

#include "pattern/c_Object.h"
#include "platform/Errors.h"

namespace tme {

namespace {

constexpr double kPicZoomV[20] = {1, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9,
                                  2, 2.2, 2.4, 2.6, 2.8, 3, 3.25, 3.5, 3.75, 4};

} // namespace

float PicZoomStep(int16_t k) {
    if (k < 0 || k > 19) RaiseError(ErrSubscript, "subscript out of range");
    return static_cast<float>(1.0 / kPicZoomV[k]);
}

float ClassGetZoomPic(const c_Object& object, int16_t code) {
    if (code == 3) {
        // The floating charm (a charm floats as the window's object, never
        // as a selection), else the floating selection.
        const c_Object* lifted = c_Object::ObjectAtSlot(object.EditObject != 0 ? object.EditObject : object.SelObject);
        return lifted ? ClassGetZoomPic(*lifted, 2) : 0.0f;
    }
    int16_t k = 0;
    for (int16_t i = 0; i < 20; ++i)
        if (PicZoomStep(i) == object.PicZoom[0]) {
            k = i;
            break;
        }
    if (code >= -20 && code <= -1) return PicZoomStep(static_cast<int16_t>(-code - 1));
    switch (code) {
    case 0: return k >= 1 ? PicZoomStep(static_cast<int16_t>(k - 1)) : object.PicZoom[0];
    case 1: return k < 19 ? PicZoomStep(static_cast<int16_t>(k + 1)) : object.PicZoom[0];
    case 2: return static_cast<float>(k);
    default: return 0.0f;
    }
}

} // namespace tme
