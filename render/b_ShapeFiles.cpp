// Frame-shape files, cross sizes and window scales.
#include "render/b_ShapeFiles.h"

#include "platform/Errors.h"

namespace tme {

std::string ShapeFilePath(const std::string& /*name*/, int16_t /*kind*/) {
    RaiseError(ErrInvalidArgument, "frame-shape file paths are not available yet");
}

bool ShapeFileExists(const std::string& /*name*/, int16_t /*description*/) {
    RaiseError(ErrInvalidArgument, "the frame-shape file test is not available yet");
}

QImage ShapePictureLoad(const std::string& /*name*/) {
    RaiseError(ErrInvalidArgument, "loading a frame-shape picture is not available yet");
}

double LineWidthFor(int16_t /*size*/, int16_t /*units*/) {
    RaiseError(ErrInvalidArgument, "cross sizes are not available yet");
}

float SizeCodeFactor(int16_t /*code*/) {
    RaiseError(ErrInvalidArgument, "window scale factors are not available yet");
}

} // namespace tme
