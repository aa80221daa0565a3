// The pattern object: the undo entries of floating and placed objects (codes 910 to 914, 1011 to 1013, 2000 to 2013 and 3000).
#include "pattern/c_Object.h"
#include "pattern/c_Object_UndoPlay.h"

namespace tme {

bool c_Object::UndoPushFloating(int16_t /*code*/, int16_t /*a1*/, int16_t /*a2*/, int16_t /*a3*/, int16_t /*a4*/,
                        int16_t /*a5*/, int16_t /*a6*/, int16_t /*a7*/, int16_t /*a8*/, uint8_t /*b*/,
                        int32_t /*l*/, const std::string& /*s*/) {
    return false;
}

bool c_Object::UndoRestoreFloating(int16_t /*code*/, UndoPlayState& /*st*/) { return false; }

} // namespace tme
