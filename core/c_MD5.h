#pragma once
// MD5 digests of files (RFC 1321) as 32 upper-case hexadecimal digits, and the
// digest stamp: 20 bytes at the end of a file that carry a digest.
//
// Stamp layout (numbers little-endian), counted from the end of the file:
//   -20  4  kMd5StampMarker
//   -16  4  digest group 1 = digits 1-8 read as hex, rotated left by kMd5StampRotation[0]
//   -12  4  digest group 2 = digits 9-16, rotated left by kMd5StampRotation[1]
//    -8  4  digest group 3 = digits 17-24, rotated left by kMd5StampRotation[2]
//    -4  4  digest group 4 = digits 25-32, rotated left by kMd5StampRotation[3]
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/c_Lang.h"

namespace tme {

// The stamp marker: the bytes "MD5" and 0x1A in the file.
constexpr int32_t kMd5StampMarker = 0x1A35444D;
// The rotation of each digest group (1..31).
constexpr std::array<int16_t, 4> kMd5StampRotation = {5, 11, 17, 23};

// Long digests show their progress in the main window's status line (text
// Md5ProgressText with %1 = percent done; nothing without a main window), at
// most once per Md5ProgressIntervalMs.
inline int16_t Md5ProgressText = TextId(0x38F6);
inline int32_t Md5ProgressIntervalMs = 500;

// One digest context: Reset, Update with the message bytes, then Finish.
class c_MD5 {
public:
    c_MD5() { Reset(); }
    void Reset();
    void Update(const void* data, size_t size);
    // Pads the message, returns the digest text; Reset before the next use.
    std::string Finish();

    // The digest text of a byte string.
    static std::string Of(const std::string& bytes);

private:
    void Transform(const uint8_t* block);

    std::array<uint32_t, 4> state_{};
    uint64_t count_ = 0;  // message bytes taken so far
    std::array<uint8_t, 64> buffer_{};
};

// Mode 0: the digest text of the file at path; empty when it cannot be read.
// Mode 1: the digest text kept in the stamp of the file at path; empty when
//         the file does not exist or has no stamp.
// Mode 2: writes the digest of the file at sourcePath as the stamp of the
//         file at path (replacing a stamp it has, else appending one); the
//         file is replaced safely. Nothing is written when either file is
//         missing or unreadable. Returns the empty text.
// Other modes: the empty text, nothing done.
std::string FileMd5(const std::string& path, int16_t mode, const std::string& sourcePath = {});

} // namespace tme
