// Floating objects drawn, thumbnails and highlights.
#include "render/b_ObjectDrawing.h"

#include "platform/Errors.h"

namespace tme {

// Not built yet: draws nothing (a repaint).
void DrawObject(c_Object& /*doc*/, int16_t /*objectIndex*/, int16_t /*drawMode*/, bool /*itemsOnly*/) {}

// Not built yet: draws nothing (a repaint).
void DrawObjectBright(c_Object& /*floating*/, int16_t /*parts*/, DrawSurface& /*picture*/, bool /*brighten*/,
                      int16_t /*x1*/, int16_t /*y1*/, int16_t /*x2*/, int16_t /*y2*/, int16_t /*extra*/) {}

float DrawObjectThumbnail(c_Object& /*doc*/, int16_t /*objectIndex*/, float /*size*/, Color /*backColor*/) {
    RaiseError(ErrInvalidArgument, "object thumbnails are not available yet");
}

// Not built yet: draws nothing (a repaint).
void DrawObjectNear(c_Object& /*doc*/, int16_t /*placement*/) {}

// Not built yet: marks nothing (a repaint).
void ClassSetHotLine(c_Object& /*doc*/, int16_t /*lineIndex*/) {}

} // namespace tme
