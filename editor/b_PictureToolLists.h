#pragma once
// The lists of a pattern window's picture tools as plain data: the result
// sizes a picture can be converted at, and the selections they start with.
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

// One entry of the size list: its text (" w x h " plus "*" for the
// picture's own size, else a blank) and its item data, the size limit in
// pixels handed to the conversion.
struct PictureSizeChoice {
    std::string Text;
    int32_t Limit = 0;
    bool operator==(const PictureSizeChoice&) const = default;
};

// The size list of a source picture of width x height twips on a screen of
// tppX x tppY twips per pixel. The candidate limits are 5, 10 .. 250, then
// 260 .. 500 by 10, 550 .. 900 by 50, 999, and the picture's own size in
// pixels (the larger side) when it is at most 999. A candidate that would
// enlarge the picture is left out; candidates of the same result size give
// one entry (the own size only marks the entry it meets with "*"). A picture
// of no size, or a screen of no pixels, gives no entries.
std::vector<PictureSizeChoice> PictureSizeChoices(double width, double height, double tppX, double tppY);

// The entry the size list starts on: the last whose limit is at most 250
// (-1 when none is).
int PictureSizeStart(const std::vector<PictureSizeChoice>& choices);

} // namespace tme
