#pragma once
// What the picture-effect sources share: size checks and single-precision
// helpers.
#include <cmath>
#include <cstdint>

#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme::fx {

// The largest side of a picture the pixel arrays take.
constexpr int64_t kMaxPictureSide = 32767;

// A new picture side computed in 64 bits: below 1 is ErrSubscript, beyond
// kMaxPictureSide ErrOverflow; checked before anything is allocated.
inline int16_t CheckedSide(int64_t v) {
    if (v < 1) RaiseError(ErrSubscript, "subscript out of range");
    if (v > kMaxPictureSide) RaiseError(ErrOverflow, "overflow");
    return static_cast<int16_t>(v);
}

// A float side rounded half to even, then checked as above (not finite:
// ErrOverflow).
inline int16_t CheckedSide(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e15) RaiseError(ErrOverflow, "overflow");
    return CheckedSide(static_cast<int64_t>(RoundHalfEven(v)));
}

// A float rounded half to even and limited to 0..255.
inline uint8_t ClampByte(double v) {
    const double r = RoundHalfEven(v);
    if (!(r > 0.0)) return 0;
    if (r > 255.0) return 255;
    return static_cast<uint8_t>(r);
}

} // namespace tme::fx
