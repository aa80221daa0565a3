// The pattern object: the undo entries of placed objects and charms (codes 7, 22 to 24 and 901 to 909).
#include "pattern/c_Object.h"
#include "pattern/c_Object_UndoPlay.h"

namespace tme {

bool c_Object::UndoPushPlaced(int16_t /*code*/, int16_t /*a1*/, int16_t /*a2*/, int16_t /*a3*/, int16_t /*a4*/,
                        int16_t /*a5*/, int16_t /*a6*/, int16_t /*a7*/, int16_t /*a8*/, uint8_t /*b*/,
                        int32_t /*l*/, const std::string& /*s*/) {
    return false;
}

bool c_Object::UndoRestorePlaced(int16_t /*code*/, UndoPlayState& /*st*/) { return false; }

} // namespace tme
