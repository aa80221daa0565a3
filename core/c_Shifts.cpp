/*
 * Does 32-bit shifts, rotation and addition on signed integers by way of unsigned arithmetic, and
 * also enciphers texts and formats version numbers. The shifts check their counts first and raise
 * an overflow error for a bad one; the rotation is built from the two shifts. The cipher runs in
 * stages: optional hexadecimal decoding, the keyed step byte by byte, then optional hexadecimal
 * encoding.
 */
#include "core/c_Shifts.h"

#include "platform/Errors.h"

namespace tme {

namespace {

// C++ leaves a 32-bit shift by a negative count or by 32 and more undefined, so such counts must
// be stopped before the shift.
void CheckCount(int16_t n) {
    if (n < 0 || n > 31) RaiseError(ErrOverflow, "shift count outside 0..31");
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 keeps a character that is no digit apart from the digit 0.
    return -1;
}

} // namespace

void ShiftTablesInit() {
    for (int n = 0; n <= 30; ++n) {
        // Unsigned arithmetic keeps the last entry in range: for n = 30, 2 << 30 is 2^31, and one
        // less is 2147483647, the largest int32_t.
        ShiftMask[n] = static_cast<int32_t>((uint32_t{2} << n) - 1);
        ShiftPower[n] = static_cast<int32_t>(uint32_t{1} << n);
    }
}

int32_t ShiftLeft(int32_t value, int16_t n) {
    CheckCount(n);
    return static_cast<int32_t>(static_cast<uint32_t>(value) << n);
}

int32_t ShiftRight(int32_t value, int16_t n) {
    CheckCount(n);
    // The unsigned cast brings in zeros instead of copies of the sign bit: -1 shifted right by 28
    // gives 15.
    return static_cast<int32_t>(static_cast<uint32_t>(value) >> n);
}

int32_t RotateLeft(int32_t value, int16_t n) {
    // Checked here because a count of 0 would need a right shift by 32.
    if (n < 1 || n > 31) RaiseError(ErrOverflow, "rotation count outside 1..31");
    // The bits pushed out on the left come back on the right: 0x80000001 rotated by 4 is 0x8 |
    // 0x10 = 0x18.
    return ShiftRight(value, static_cast<int16_t>(32 - n)) | ShiftLeft(value, n);
}

int32_t AddUnsigned(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

std::string CryptString(const std::string& text, int16_t offset, const std::string& key, int16_t mode) {
    std::string in;
    if (!text.empty() && mode == 1) {
        // Pairs of hexadecimal digits; only the digits at the start of a pair
        // count (none gives 0), and a last single character stands alone.
        in.reserve(text.size() / 2 + 1);
        // For example "4g7" decodes to the two bytes 4 and 7, and "g4" to a single 0.
        for (size_t i = 0; i < text.size(); i += 2) {
            int code = 0;
            const int d1 = HexDigit(text[i]);
            if (d1 >= 0) {
                code = d1;
                if (i + 1 < text.size()) {
                    const int d2 = HexDigit(text[i + 1]);
                    if (d2 >= 0) code = code * 16 + d2;
                }
            }
            in.push_back(static_cast<char>(code));
        }
    } else {
        in = text;
    }
    if (in.empty()) return {};
    if (key.empty()) RaiseError(ErrInvalidArgument, "empty cipher key");

    const int32_t k = offset;
    std::string out;
    out.reserve(in.size());
    size_t j = 0;
    for (unsigned char c : in) {
        const int32_t a = static_cast<int32_t>(c) - k;
        const int32_t b = static_cast<int32_t>(static_cast<unsigned char>(key[j])) - k;
        // Running the step again with the same key byte and offset undoes it, since code - k is b
        // ^ a. With k = 32, 'A' (65) and key 'B' (66) give 33 ^ 34 = 3, so 35; 35 then gives 3 ^
        // 34 = 33, so 65 again. Bytes below the offset turn negative and can leave 0..255: 10 with
        // the same key gives -24.
        const int32_t code = (b ^ a) + k;
        if (code < 0 || code > 255) RaiseError(ErrInvalidArgument, "character cannot be enciphered");
        out.push_back(static_cast<char>(code));
        if (++j == key.size()) j = 0;
    }
    if (mode == 2) {
        static const char* const d = "0123456789abcdef";
        std::string hex;
        hex.reserve(out.size() * 2);
        // Reading the bytes as unsigned keeps c >> 4 within 0..15, the range of the digit table.
        for (unsigned char c : out) {
            hex.push_back(d[c >> 4]);
            hex.push_back(d[c & 15]);
        }
        return hex;
    }
    return out;
}

std::string VersionText(int32_t version, int16_t trim) {
    std::string s = std::to_string(version);
    // Only lengths five and six are split, so 120304 gives "12.03.04"; other lengths stay plain
    // digits.
    if (s.size() == 5)
        s = s.substr(0, 1) + "." + s.substr(1, 2) + "." + s.substr(3, 2);
    else if (s.size() == 6)
        s = s.substr(0, 2) + "." + s.substr(2, 2) + "." + s.substr(4, 2);
    // 10000 is "1.00.00" and trims to "1". The size test keeps the compare position from wrapping
    // below zero.
    if (trim != 0) {
        while (s.size() >= 3 && s.compare(s.size() - 3, 3, ".00") == 0) s.erase(s.size() - 3);
    }
    return s;
}

} // namespace tme
