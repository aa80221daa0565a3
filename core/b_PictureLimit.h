#pragma once
// The picture limit in words: what the user is told about a picture that is
// not decoded because its headers announce more pixels than the program
// opens (platform/PictureSize.h measures them).
#include <cstdint>
#include <string>

#include "platform/PictureSize.h"

namespace tme {

// The sentence for a picture of that extent above the limit, naming it.
std::string PictureTooLargeText(const std::string& name, const PictureExtent& extent, int64_t limit);

// The sentence for picture bytes (a picture a pattern file carries) that may
// not be decoded: measured above the limit. Empty for bytes within it, and
// for bytes that cannot be measured (the loader refuses those when it meets
// them).
std::string PictureBytesRefusal(const std::string& name, const std::string& bytes,
                                int64_t limit = kPictureMaxPixels);

// True when picture bytes may be handed to a decoder: measured, and within
// the limit.
bool PictureBytesDecodable(const std::string& bytes, int64_t limit = kPictureMaxPixels);

} // namespace tme
