#pragma once
// Numeric conversions with the program's rounding rules:
//  - converting a float to an integer rounds to nearest, exact halves to even;
//  - the integer part (Int) floors;
//  - integer division truncates toward zero after rounding both operands;
//  - narrowing that does not fit is an overflow error, never a wrap-around.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/Errors.h"

namespace tme {

// Round to nearest, halves to even (the default floating-point rounding mode).
inline double RoundHalfEven(double v) { return std::nearbyint(v); }

template <typename T>
T CheckedNarrow(int64_t v) {
    static_assert(std::is_integral_v<T>);
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        RaiseError(ErrOverflow, "overflow");
    return static_cast<T>(v);
}

// A float result that is infinite or not a number is an overflow.
inline float FiniteOrOverflow(float v) {
    if (!std::isfinite(v)) RaiseError(ErrOverflow, "overflow");
    return v;
}

template <typename T>
T CheckedRound(double v) {
    if (!std::isfinite(v)) RaiseError(ErrOverflow, "overflow");
    const double r = RoundHalfEven(v);
    if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        RaiseError(ErrOverflow, "overflow");
    return static_cast<T>(r);
}

inline int16_t Narrow16(int64_t v) { return CheckedNarrow<int16_t>(v); }
inline int32_t Narrow32(int64_t v) { return CheckedNarrow<int32_t>(v); }

// 16-bit, 32-bit and byte conversion of a float, half to even, overflow-checked.
inline int16_t CInt(double v) { return CheckedRound<int16_t>(v); }
inline int32_t CLng(double v) { return CheckedRound<int32_t>(v); }
inline uint8_t CByte(double v) { return CheckedRound<uint8_t>(v); }

// Integer part: the largest integer not above v.
inline double VbInt(double v) { return std::floor(v); }
// Integer part toward zero.
inline double VbFix(double v) { return std::trunc(v); }

// Integer division: both operands rounded (half to even), then truncated toward zero.
inline int64_t IntDiv(double a, double b) {
    const int64_t x = CheckedRound<int64_t>(a);
    const int64_t y = CheckedRound<int64_t>(b);
    if (y == 0) RaiseError(ErrDivisionByZero, "division by zero");
    return x / y;
}

// Checked arithmetic on 16-bit and 32-bit integers.
template <typename T>
T CheckedAdd(T a, T b) {
    T r;
    if (__builtin_add_overflow(a, b, &r)) RaiseError(ErrOverflow, "overflow");
    return r;
}
template <typename T>
T CheckedSub(T a, T b) {
    T r;
    if (__builtin_sub_overflow(a, b, &r)) RaiseError(ErrOverflow, "overflow");
    return r;
}
template <typename T>
T CheckedMul(T a, T b) {
    T r;
    if (__builtin_mul_overflow(a, b, &r)) RaiseError(ErrOverflow, "overflow");
    return r;
}

} // namespace tme
