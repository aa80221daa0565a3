// Frame-shape files, cross sizes and window scales.
#include "render/b_ShapeFiles.h"

#include <array>

#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"
#include "platform/Numeric.h"
#include "render/FreeImageWrap.h"

namespace tme {

namespace {

// The position in this array is the file kind, so the order must stay in step with the literal
// kinds 0, 1 and 2 passed by the functions below.
constexpr std::array<const char*, 3> kShapeFileExtensions{"fsh", "fbm", "fpn"};

} // namespace

std::string ShapeFilePath(const std::string& name, int16_t kind) {
    // The check must come before the cast to size_t, which would turn a negative kind into a huge
    // index.
    if (kind < 0 || kind > 2) RaiseError(ErrInvalidArgument, "unknown frame-shape file kind");
    return AddBackslash(ShapesFolder()) + name + "." + kShapeFileExtensions[static_cast<size_t>(kind)];
}

bool ShapeFileExists(const std::string& name, int16_t description) {
    if (description != 0) return FileExists(ShapeFilePath(name, 0), true);
    return FileExists(ShapeFilePath(name, 1), true) || FileExists(ShapeFilePath(name, 2), true);
}

QImage ShapePictureLoad(const std::string& name) {
    const std::string bitmap = ShapeFilePath(name, 1);
    if (FileExists(bitmap)) return PictureLoadAny(bitmap);
    const std::string png = ShapeFilePath(name, 2);
    if (FileExists(png)) return PictureLoadAny(png);
    return QImage();
}

double LineWidthFor(int16_t size, int16_t units) {
    // Both branches give the same length in different units: size 3 gives 2 x 3 + 4 = 10 tenths,
    // or 0.2 x 2 + 0.6 = 1.0 millimetre. The sum is formed in 64 bits and narrowed once at the
    // end.
    if (units != 0) return Narrow16(2 * static_cast<int64_t>(size) + 4);
    return 0.2 * (static_cast<double>(size) - 1.0) + 0.6;
}

float SizeCodeFactor(int16_t code) {
    switch (code) {
    case 1: return 1.5f;
    case 2: return 2.0f;
    default: return 1.0f;   // 0, and a code no writer makes: no enlargement
    }
}

} // namespace tme
