// The picture tools' lists (see b_PictureToolLists.h).
#include "editor/b_PictureToolLists.h"

#include <algorithm>
#include <cmath>

#include "platform/Numeric.h"

namespace tme {

// Tries a fixed series of limits, scales the picture to fit a square of each, and keeps the
// distinct results in the order tried. PictureSizeStart then picks the starting entry from that
// list by its limits. A picture of 3000 x 1500 twips at 15 twips per pixel has the own size 200:
// limit 50 scales by 0.25 to 50 x 25, and limit 200 gives 200 x 100, which the own size later
// marks.
std::vector<PictureSizeChoice> PictureSizeChoices(double width, double height, double tppX, double tppY) {
    // Written as a negation so that NaN, which fails every comparison, is turned away too.
    if (!(width > 0.0 && height > 0.0 && tppX > 0.0 && tppY > 0.0)) return {};
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(tppX) || !std::isfinite(tppY)) return {};
    // Whole twips per pixel, at least one.
    const int64_t tx = std::max<int64_t>(1, CheckedRound<int64_t>(tppX));
    const int64_t ty = std::max<int64_t>(1, CheckedRound<int64_t>(tppY));
    int64_t own = std::max(IntDiv(height, double(ty)), IntDiv(width, double(tx)));
    // Zero takes the own size out of the candidates.
    if (own > 999) own = 0;
    // The result sizes in pixels, with their mark and limit.
    struct Entry {
        int64_t W, H;
        char Mark;
        int32_t Limit;
    };
    std::vector<Entry> entries;
    const int last = own > 0 ? 85 : 84;
    for (int k = 1; k <= last; ++k) {
        int64_t s = 0;
        if (k <= 50) s = 5 * k;
        else if (k <= 75) s = 250 + 10 * (k - 50);
        else if (k <= 83) s = 500 + 50 * (k - 75);
        else if (k == 84) s = 999;
        else s = own;
        const double scale = std::min(double(s) * tppY / height, double(s) * tppX / width);
        if (scale > 1.0) continue;
        const int64_t w = static_cast<int64_t>(std::floor(width * scale + 0.5)) / tx;
        const int64_t h = static_cast<int64_t>(std::floor(height * scale + 0.5)) / ty;
        const auto same =
            std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.W == w && e.H == h; });
        // The entry already there keeps its own limit.
        if (same != entries.end()) {
            if (k == 85) same->Mark = '*';
            continue;
        }
        entries.push_back({w, h, k == 85 ? '*' : ' ', static_cast<int32_t>(s)});
    }
    std::vector<PictureSizeChoice> out;
    for (const Entry& e : entries)
        out.push_back({" " + std::to_string(e.W) + " x " + std::to_string(e.H) + " " + e.Mark, e.Limit});
    return out;
}

// The last match wins, so a picture with the own size 203 starts on that entry; an empty list
// gives -1.
int PictureSizeStart(const std::vector<PictureSizeChoice>& choices) {
    int start = -1;
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].Limit <= 250) start = static_cast<int>(i);
    return start;
}

} // namespace tme
