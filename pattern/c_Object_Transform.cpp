// The pattern object: flips and turns, repeats, content changes and resizing.
#include "pattern/c_Object.h"

#include "platform/Errors.h"

namespace tme {

void c_Object::AreaFlip(bool /*leftRight*/) { RaiseError(ErrInvalidArgument, "flipping is not available yet"); }

void c_Object::AreaRotate(bool /*clockwise*/) { RaiseError(ErrInvalidArgument, "turning is not available yet"); }

void c_Object::ObjectRepeat(int16_t /*copiesX*/, int16_t /*copiesY*/, int16_t /*gapX*/, int16_t /*gapY*/,
                            int16_t /*mirrorMode*/) {
    RaiseError(ErrInvalidArgument, "repeating is not available yet");
}

} // namespace tme
