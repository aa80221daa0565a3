#pragma once
// Small text and number helpers used everywhere: larger/smaller/clamped values,
// range tests, padded texts, number texts, list splitting, search-and-replace,
// trimming of line breaks and NUL characters, proper case, and the display of a
// length in the user's unit.
//
// Texts are Windows-1252 byte strings. Positions count from 1. Where a length or
// position is 16-bit, a text longer than 32767 characters is an overflow error
// (RuntimeError ErrOverflow); a negative width, count or number of decimals is
// an invalid-argument error (ErrInvalidArgument).
#include <cmath>
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tme {

// ---------------------------------------------------------------------------
// Comparisons and values (numbers of any width; mixed kinds compare in their
// common type, and the result has that type).

template <typename A, typename B>
constexpr std::common_type_t<A, B> MaxOf(A a, B b) {
    using T = std::common_type_t<A, B>;
    return static_cast<T>(a) > static_cast<T>(b) ? static_cast<T>(a) : static_cast<T>(b);
}
template <typename A, typename B, typename C>
constexpr std::common_type_t<A, B, C> MaxOf(A a, B b, C c) {
    using T = std::common_type_t<A, B, C>;
    const T m = static_cast<T>(MaxOf(a, b));
    return static_cast<T>(c) > m ? static_cast<T>(c) : m;
}

template <typename A, typename B>
constexpr std::common_type_t<A, B> MinOf(A a, B b) {
    using T = std::common_type_t<A, B>;
    return static_cast<T>(a) < static_cast<T>(b) ? static_cast<T>(a) : static_cast<T>(b);
}
template <typename A, typename B, typename C>
constexpr std::common_type_t<A, B, C> MinOf(A a, B b, C c) {
    using T = std::common_type_t<A, B, C>;
    const T m = static_cast<T>(MinOf(a, b));
    return static_cast<T>(c) < m ? static_cast<T>(c) : m;
}

// True when value lies between a and b inclusive, in either order of a and b.
template <typename V, typename A, typename B>
constexpr bool Between(V value, A a, B b) {
    using T = std::common_type_t<V, A, B>;
    const T v = static_cast<T>(value), x = static_cast<T>(a), y = static_cast<T>(b);
    return x <= y ? (v >= x && v <= y) : (v >= y && v <= x);
}

// The larger of low and (the smaller of value and high): low wins when low > high.
template <typename V, typename L, typename H>
constexpr std::common_type_t<V, L, H> ClampValue(V value, L low, H high) {
    using T = std::common_type_t<V, L, H>;
    return static_cast<T>(MaxOf(low, MinOf(value, high)));
}

// True when the value has no fractional part.
template <typename T>
bool IsInteger(T value) {
    if constexpr (std::is_integral_v<T>) {
        return true;
    } else {
        return std::isfinite(static_cast<double>(value)) &&
               static_cast<double>(value) == std::floor(static_cast<double>(value));
    }
}

template <typename T>
void SwapValues(T& a, T& b) {
    T t = std::move(a);
    a = std::move(b);
    b = std::move(t);
}

// ---------------------------------------------------------------------------
// Texts

// Every character a digit, except a "-" first and one "." anywhere. The empty
// text, "-" and "." count as numbers.
bool TextIsNumber(const std::string& text);

// «text» with the guillemets flag, else "text".
std::string Quoted(const std::string& text, bool guillemets);

// Left flag: the last width characters of (width copies of the character + text);
// else the first width characters of (text + width copies).
std::string TextPad(const std::string& text, int16_t width, int16_t charCode, bool left);

// n >= 0: the last n characters of (n copies of the character + decimal text).
// n < 0: the same with the upper-case hexadecimal text (two's complement of the
// value's own width: 4 digits at most for 16-bit, 8 for 32-bit) and width -n.
std::string PadNumberText(const std::string& digits, int16_t n, int16_t charCode);
std::string HexText(uint64_t bits, int maxDigits);

template <std::integral T>
std::string PadNumber(T value, int16_t n, int16_t charCode) {
    if (n >= 0) return PadNumberText(std::to_string(value), n, charCode);
    using U = std::make_unsigned_t<T>;
    return PadNumberText(HexText(static_cast<uint64_t>(static_cast<U>(value)),
                                 static_cast<int>(sizeof(T) * 2)),
                         static_cast<int16_t>(-n), charCode);
}

// Lower case, with the first character and every character after a blank,
// "-", "." or "'" in upper case (Windows-1252 letters included).
std::string TextProperCase(const std::string& text);

// The wildcard comparison of a whole text with a pattern, case-sensitive:
// "?" any one character, "*" any run of characters (also none), "#" one
// digit, "[list]" one character of the list ("a-z" ranges, "!" first for
// "not in the list"); any other character stands for itself. An unclosed "["
// stands for itself too.
bool Like(const std::string& text, const std::string& pattern);

// Blanks trimmed; leading and trailing CR LF pairs removed; with collapse, runs
// of CR LF pairs inside become one.
std::string TrimNewlines(const std::string& text, bool collapse);
// The text without the blanks (spaces) at both ends.
std::string TrimBlanks(const std::string& text);

// The text up to its first NUL, without surrounding blanks and NULs. With the
// empty flag, a text whose first non-blank character is NUL is empty.
std::string TrimChar(const std::string& text, bool emptyFlag);

// Splits text at every separator into list[1..n]; list[0] stays empty. Returns n.
// An empty separator is an invalid-argument error; a text longer than 32767
// characters or more than 32767 items is an overflow error.
int16_t SplitList(const std::string& text, const std::string& separator,
                  std::vector<std::string>& list, bool trim);

// Replaces every occurrence of find by repl, never searching inserted text again.
std::string StrReplace(const std::string& find, const std::string& repl, const std::string& text);

// For each character of set in turn, replaces it everywhere by repl.
std::string CharsReplace(const std::string& set, const std::string& repl, const std::string& text);

// ---------------------------------------------------------------------------
// Numbers as text

// The number a text starts with, read the way the basic Val reads it:
// blanks, tabs and line feeds are skipped anywhere, "&H" and "&O" start a
// hexadecimal or octal integer (its digits' value, not wrapped), otherwise a
// sign, digits, one point and an exponent; whatever follows is ignored; no
// number is 0. A value beyond the double range is infinite (callers check).
double LeadingValue(const std::string& text);


// The value rounded half away from zero to the given decimals (0..9), with a
// point as decimal separator; with pad, exactly that many decimals follow it.
std::string FormatDecimal(double value, int16_t decimals, bool pad);

// Decimal text with the separator between groups of three digits (a "-" stays
// in front and is not grouped). An empty separator takes the language's one.
std::string NumberWithSeparators(int64_t value, const std::string& separator);

// A length in millimetres as text in a unit: 0 cm, 1 inches, 2 m, 3 ft, 4 yd,
// 5 feet, inches and eighths; -1 the user's setting. Other units give "".
std::string UnitsText(float mm, int16_t unit, bool withUnit);

} // namespace tme
