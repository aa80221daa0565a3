/*
 * Measures picture bytes and turns the result into a refusal text or a yes or no for the decoder,
 * both against a limit that callers may lower but not raise above kPictureMaxPixels.
 */
#include "core/b_PictureLimit.h"

#include <algorithm>

#include "core/b_Text.h"
#include "core/c_Lang.h"

namespace tme {

namespace {

// Millions with one decimal at most: "100", "2.5".
std::string Millions(int64_t pixels) {
    // Rounds to the nearest tenth of a million: 2,460,000 plus 50,000, divided by 100,000, gives
    // 25 tenths, shown as "2.5".
    const int64_t tenths = (pixels + 50'000) / 100'000;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : std::string());
}

} // namespace

std::string PictureTooLargeText(const std::string& name, const PictureExtent& extent, int64_t limit) {
    return LangText(TextId(0x385E), Quoted(name, true),
                    std::to_string(extent.Width) + " x " + std::to_string(extent.Height), Millions(limit));
}

std::string PictureBytesRefusal(const std::string& name, const std::string& bytes, int64_t limit) {
    const PictureExtent e = PictureMeasureBytes(bytes);
    limit = std::min(limit, kPictureMaxPixels);
    if (!e.Measured || e.Pixels <= limit) return {};
    return PictureTooLargeText(name, e, limit);
}

bool PictureBytesDecodable(const std::string& bytes, int64_t limit) {
    return PictureWithin(PictureMeasureBytes(bytes), std::min(limit, kPictureMaxPixels));
}

} // namespace tme
