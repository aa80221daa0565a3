// The type of picture data by its first bytes.
#include "render/b_PictureEffects.h"

namespace tme {

std::string ImageTypeFromHeader(const std::string& data) {
    auto starts = [&](size_t at, const char* text, size_t n) {
        return data.size() >= at + n && data.compare(at, n, text, n) == 0;
    };
    if (starts(0, "BM", 2)) return "bmp";
    if (starts(0, "GIF", 3)) return "gif";
    if (starts(0, "\xFF\xD8\xFF", 3)) return "jpg";
    if (starts(1, "PNG", 3)) return "png";
    if (starts(0, "II", 2)) return "tif";
    return {};
}

} // namespace tme
