#pragma once
// Bit tests and 32-bit shift, rotate and unsigned-add operations on signed
// 32-bit integers; the keyed character cipher; version numbers as text.
#include <array>
#include <cstdint>
#include <string>

namespace tme {

// ShiftMask(n) = 2^(n+1) - 1 and ShiftPower(n) = 2^n, n = 0..30.
inline std::array<int32_t, 31> ShiftMask = [] {
    std::array<int32_t, 31> t{};
    for (int n = 0; n <= 30; ++n) t[n] = static_cast<int32_t>((uint32_t{2} << n) - 1);
    return t;
}();
inline std::array<int32_t, 31> ShiftPower = [] {
    std::array<int32_t, 31> t{};
    for (int n = 0; n <= 30; ++n) t[n] = static_cast<int32_t>(uint32_t{1} << n);
    return t;
}();

// Settings of the text cipher (read and written by the settings file). The
// cipher only keeps stored texts from being read at a glance; it is no
// protection of any kind. The offset 0 lets every 8-bit text pass through.
inline std::string CfgCryptKey = "Kq7#Tm$wZ2p!R";
inline int16_t CfgCryptOffset = 0;

// True when every bit of mask is set in value (a mask of 0 gives true).
constexpr bool BitsSet(int64_t value, int64_t mask) { return (value & mask) == mask; }

// Fills ShiftMask and ShiftPower (they also start filled).
void ShiftTablesInit();

// Shifts within 32 bits, counts 0..31; other counts are overflow errors.
int32_t ShiftLeft(int32_t value, int16_t n);
int32_t ShiftRight(int32_t value, int16_t n);   // zeros shifted in
// Rotation by 1..31 bits; 0 and 32 are overflow errors like the shifts they use.
int32_t RotateLeft(int32_t value, int16_t n);
// (a + b) modulo 2^32, both read as unsigned; never an overflow.
int32_t AddUnsigned(int32_t a, int32_t b);

// The keyed character cipher, its own inverse. Mode 1 first reads the text as
// hexadecimal pairs; mode 2 writes the result as lower-case hexadecimal pairs;
// any other mode is plain text in and out. A character that cannot be
// transformed (a result code outside 0..255) or an empty key with a non-empty
// text is an invalid-argument error.
std::string CryptString(const std::string& text, int16_t offset, const std::string& key, int16_t mode);

// 14700 -> "1.47.00"; with trim, trailing ".00" groups are dropped ("1.47").
std::string VersionText(int32_t version, int16_t trim);

} // namespace tme
