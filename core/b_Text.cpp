/*
 * Text helpers for trimming, padding, splitting, replacing, pattern matching and the writing and
 * reading of numbers and lengths. They treat a text as single bytes, with letter case following
 * Windows-1252, and return new strings instead of changing their input. The larger ones build on
 * the smaller: TrimNewlines and CharsReplace repeat StrReplace, and UnitsText formats through
 * FormatDecimal or FeetInchesText. LineBreak, QuoteMark, TrimMark and CfgDspUnits are read from
 * shared state, so results follow their current values.
 */
#include "core/b_Text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"

namespace tme {

namespace {

// The largest int16_t, the type in which SplitList returns its number of items.
constexpr size_t MaxText16 = 32767;

void Check16(const std::string& text) {
    if (text.size() > MaxText16) RaiseError(ErrOverflow, "text longer than 32767 characters");
}

char CodeChar(int16_t code) {
    if (code < 0 || code > 255) RaiseError(ErrInvalidArgument, "character code outside 0..255");
    return static_cast<char>(static_cast<unsigned char>(code));
}

// Windows-1252 case mapping: ASCII letters, the Latin-1 letters and the few
// letters of the 0x80..0x9F block (Š Œ Ž / š œ ž, Ÿ / ÿ).
unsigned char AnsiLower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // 0xD7 is the multiplication sign, not a letter. The range ends at 0xDE because 0xDF (ß) has
    // no counterpart 32 places away.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    // In this block the pairs lie 16 apart: 0x8A goes with 0x9A.
    if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
    if (c == 0x9F) return 0xFF;
    return c;
}

unsigned char AnsiUpper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // 0xF7 is the division sign; 0xFF is left to the last case, as its capital is 0x9F.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 16);
    if (c == 0xFF) return 0x9F;
    return c;
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// Removes the space character only; tabs and line breaks stay. A text of blanks alone gives an
// empty one, as the first loop stops at b.
std::string TrimBlanks(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ') ++a;
    while (b > a && text[b - 1] == ' ') --b;
    return text.substr(a, b - a);
}

// ---------------------------------------------------------------------------

bool TextIsNumber(const std::string& text) {
    // Checks which characters occur and where, not whether a value results: an empty text, "-" and
    // "." all pass. "+5", "1e3" and "1,5" do not.
    bool point = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '-' && i == 0) continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

std::string Quoted(const std::string& text, bool guillemets) {
    // 0xAB and 0xBB are the guillemets in Windows-1252. In either form, marks already inside the
    // text are left as they are.
    if (guillemets) return "\xAB" + text + "\xBB";
    return QuoteMark + text + QuoteMark;
}

// The result has exactly width characters, so a longer text is cut. With code 48 and width 3, "7"
// padded on the left gives "007"; "1234" keeps its right end "234" on the left setting and its
// start "123" otherwise. Adding a full width of fill characters first keeps both substr calls in
// range.
std::string TextPad(const std::string& text, int16_t width, int16_t charCode, bool left) {
    if (width < 0) RaiseError(ErrInvalidArgument, "negative width");
    const char ch = CodeChar(charCode);
    const size_t w = static_cast<size_t>(width);
    if (left) {
        const std::string s = std::string(w, ch) + text;
        return s.substr(s.size() - w);
    }
    return (text + std::string(w, ch)).substr(0, w);
}

std::string PadNumberText(const std::string& digits, int16_t n, int16_t charCode) {
    return TextPad(digits, n, charCode, true);
}

// Takes digits from the low end, so 0x1234 with maxDigits 2 gives "34". The loop tests at its end,
// which makes 0 come out as "0".
std::string HexText(uint64_t bits, int maxDigits) {
    static const char* const d = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), d[bits & 15]);
        bits >>= 4;
    } while (bits != 0 && static_cast<int>(s.size()) < maxDigits);
    return s;
}

std::string TextProperCase(const std::string& text) {
    // The added blank lets the first letter follow a mark like any other word start; it is cut off
    // again at the end. "jean-paul o'neil" becomes "Jean-Paul O'Neil".
    std::string s = " " + text;
    for (char& c : s) c = static_cast<char>(AnsiLower(static_cast<unsigned char>(c)));
    for (char mark : {' ', '-', '.', '\''}) {
        for (size_t i = 0; i + 1 < s.size(); ++i)
            if (s[i] == mark)
                s[i + 1] = static_cast<char>(AnsiUpper(static_cast<unsigned char>(s[i + 1])));
    }
    return s.substr(1);
}

namespace {

// Whether character c matches the pattern element at p (not "*"), and the
// position after that element.
bool LikeOne(const std::string& pat, size_t p, unsigned char c, size_t& next) {
    // Letters are compared by byte value, so case matters. The caller uses next only when the
    // result is true.
    const char e = pat[p];
    next = p + 1;
    if (e == '?') return true;
    if (e == '#') return c >= '0' && c <= '9';
    if (e != '[') return static_cast<unsigned char>(e) == c;
    const size_t close = pat.find(']', p + 1);
    if (close == std::string::npos) return c == '[';  // an unclosed list is a plain "["
    next = close + 1;
    size_t i = p + 1;
    bool negate = false;
    // "!" negates only as the first character of the list. An empty list "[]" matches nothing, and
    // "[!]" matches any character.
    if (i < close && pat[i] == '!') {
        negate = true;
        ++i;
    }
    bool in = false;
    while (i < close) {
        const auto lo = static_cast<unsigned char>(pat[i]);
        // A range needs a character on both sides of the dash before the closing bracket; in
        // "[a-]" the dash is an ordinary member.
        if (i + 2 < close && pat[i + 1] == '-') {
            const auto hi = static_cast<unsigned char>(pat[i + 2]);
            if (c >= lo && c <= hi) in = true;
            i += 3;
        } else {
            if (c == lo) in = true;
            ++i;
        }
    }
    return in != negate;
}

} // namespace

bool Like(const std::string& text, const std::string& pattern) {
    // Greedy matching that returns to the last "*" on a mismatch: each star
    // is tried once per text position.
    size_t t = 0, p = 0;
    // starP is the pattern position after the last star, and starT is where the text that follows
    // that star is being tried. For "aXbc" against "*bc", the tries at 0 and 1 fail on "b", and
    // the one at 2 matches to the end.
    size_t starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        size_t next = 0;
        // The star is tested before LikeOne, which knows no star and would compare it as a plain
        // character.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starT = t;
        } else if (p < pattern.size() && LikeOne(pattern, p, static_cast<unsigned char>(text[t]), next)) {
            p = next;
            ++t;
        } else if (starP != std::string::npos) {
            p = starP;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // With the text used up, only stars may remain in the pattern. An empty text therefore matches
    // an empty pattern or one made of stars.
    return p == pattern.size();
}

std::string TrimNewlines(const std::string& text, bool collapse) {
    // Blanks go first, then line breaks, so blanks that stood behind a removed leading break stay.
    // The loops below depend on LineBreak not being empty.
    std::string s = TrimBlanks(text);
    while (StartsWith(s, LineBreak)) s.erase(0, LineBreak.size());
    while (EndsWith(s, LineBreak)) s.erase(s.size() - LineBreak.size());
    if (collapse) {
        // One pass turns three breaks in a row into two, so it repeats until no pair is left.
        const std::string twice = LineBreak + LineBreak;
        while (s.find(twice) != std::string::npos) s = StrReplace(twice, LineBreak, s);
    }
    return s;
}

std::string TrimChar(const std::string& text, bool emptyFlag) {
    std::string s = TrimBlanks(text);
    const char mark = TrimMark.empty() ? '\0' : TrimMark[0];
    // With emptyFlag, a leading mark means that the whole text counts as empty, whatever follows
    // it.
    if (emptyFlag && !s.empty() && s[0] == mark) return {};
    size_t a = 0, b = s.size();
    while (a < b && s[a] == mark) ++a;
    while (b > a && s[b - 1] == mark) --b;
    s = s.substr(a, b - a);
    // Whatever follows the first mark inside is dropped: with x as the mark, "xxABxCD" is first
    // trimmed to "ABxCD" and then cut to "AB".
    const size_t inner = s.find(mark);
    if (inner != std::string::npos) s.erase(inner);
    // Blanks left in front of the NULs ("DMC  " of "DMC  <NUL><NUL>") go too.
    return TrimBlanks(s);
}

// The items start at index 1; entry 0 is an empty filler that is not counted. "a,b" split at ","
// returns 2, and an empty text returns 0.
int16_t SplitList(const std::string& text, const std::string& separator,
                  std::vector<std::string>& list, bool trim) {
    if (separator.empty()) RaiseError(ErrInvalidArgument, "empty separator");
    Check16(text);
    list.assign(1, std::string());
    // A one-character separator at the end adds an empty last item, so "a,b," gives 3. A longer
    // separator at the end adds none.
    const bool trailing = separator.size() == 1 && !text.empty() && text.back() == separator[0];
    auto add = [&](std::string item) {
        // The size includes entry 0, so it equals the number of the item about to be added. The
        // length check does not make this needless: 32767 separators alone would give 32768 items.
        if (list.size() > MaxText16) RaiseError(ErrOverflow, "more than 32767 items");
        list.push_back(trim ? TrimBlanks(item) : std::move(item));
    };
    size_t start = 0;
    for (;;) {
        const size_t p = text.find(separator, start);
        if (p == std::string::npos) break;
        add(text.substr(start, p - start));
        start = p + separator.size();
    }
    if (start < text.size() || trailing) add(text.substr(start));
    return static_cast<int16_t>(list.size() - 1);
}

std::string StrReplace(const std::string& find, const std::string& repl, const std::string& text) {
    // An empty search text would be found at the same place for ever.
    if (find.empty()) return text;
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (;;) {
        const size_t p = text.find(find, start);
        if (p == std::string::npos) break;
        out.append(text, start, p - start);
        out += repl;
        // The search goes on behind the replaced piece, so repl may contain find. "aaa" with "aa"
        // replaced by "b" gives "ba".
        start = p + find.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

// Makes one pass for each character of set, so a later pass also sees earlier replacements: set
// "ab" and repl "xb" turn "a" into "xb" and then into "xxb".
std::string CharsReplace(const std::string& set, const std::string& repl, const std::string& text) {
    std::string s = text;
    for (char c : set) s = StrReplace(std::string(1, c), repl, s);
    return s;
}

// ---------------------------------------------------------------------------

std::string FormatDecimal(double value, int16_t decimals, bool pad) {
    if (decimals < 0) RaiseError(ErrInvalidArgument, "negative number of decimals");
    if (decimals > 9) RaiseError(ErrOverflow, "too many decimals");  // 10^decimals is 32-bit
    if (!std::isfinite(value)) RaiseError(ErrOverflow, "not a finite number");
    int32_t f = 1;
    for (int i = 0; i < decimals; ++i) f *= 10;
    // Rounds the magnitude, halves upwards, and leaves the sign for later: with 0 decimals, 2.5
    // becomes 3 and -2.5 becomes -3.
    const double r = std::floor(std::fabs(value) * f + 0.5) / f;
    char buf[64];
    if (r != 0 && r < 1e-4) {
        // Too small for the plain %G form: written out with its decimals.
        std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(decimals), r);
    } else {
        // Up to 15 significant digits; exponent form from 1E+15 on.
        std::snprintf(buf, sizeof buf, "%.15G", r);
    }
    std::string s = buf;
    // This position is tested again for the padding below, which leaves the exponent form alone.
    const size_t e = s.find('E');
    if (e != std::string::npos) {
        // 1E+015 style exponents are not written by every C library; keep two digits at least.
        std::string mant = s.substr(0, e), exp = s.substr(e + 2);
        while (exp.size() > 2 && exp[0] == '0') exp.erase(0, 1);
        s = mant + "E" + s[e + 1] + exp;
    } else if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (!s.empty() && s[0] == '.') s.insert(s.begin(), '0');
    // A value that rounded to nothing gets no sign: -0.04 with one decimal gives "0", not "-0".
    if (s != "0" && value < 0) s.insert(s.begin(), '-');
    // Fills up to the wanted decimals, so with two of them 2.5 becomes "2.50" and 3 becomes
    // "3.00".
    if (pad && e == std::string::npos) {
        size_t dot = s.find('.');
        if (dot == std::string::npos) {
            s += '.';
            dot = s.size() - 1;
        }
        while (s.size() - dot - 1 < static_cast<size_t>(decimals)) s += '0';
    }
    return s;
}

double LeadingValue(const std::string& text) {
    // Blanks, tabs and line feeds are dropped wherever they stand, so "1 2 3" reads as 123.
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);
    // "&H1F" reads as 31 and "&O17" as 15, ending at the first character that is no digit of the
    // base. The sum is kept in a double, so "&HFFFF" is 65535 and not a negative number.
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const bool hex = s[1] == 'H' || s[1] == 'h';
        double v = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            const char c = s[i];
            if (hex && c >= '0' && c <= '9') v = v * 16 + (c - '0');
            else if (hex && c >= 'a' && c <= 'f') v = v * 16 + (c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F') v = v * 16 + (c - 'A' + 10);
            else if (!hex && c >= '0' && c <= '7') v = v * 8 + (c - '0');
            else break;
        }
        return v;
    }
    size_t i = 0;
    std::string num;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool digits = false, point = false;
    while (i < s.size()) {
        const char c = s[i];
        if (c >= '0' && c <= '9') { num.push_back(c); digits = true; }
        else if (c == '.' && !point) { num.push_back(c); point = true; }
        else break;
        ++i;
    }
    // A lone sign or point has no value and reads as 0.
    if (!digits) return 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::string exp = "e";
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
        bool expDigits = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') { exp.push_back(s[j++]); expDigits = true; }
        // The exponent counts only if it has digits: "12E" reads as 12, while "1.5D2" reads as
        // 150. D is rewritten as e because from_chars does not know it.
        if (expDigits) num += exp;
    }
    // Read without the locale: the point is always the decimal point. A
    // value beyond the double range reads as infinite.
    double v = 0;
    const auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    // from_chars does not store a value in this case, so the sign of the exponent decides: "1E400"
    // gives infinity and "1E-400" gives 0.
    if (r.ec == std::errc::result_out_of_range) {
        const size_t e = num.find('e');
        const bool small = e != std::string::npos && num.size() > e + 1 && num[e + 1] == '-';
        v = small ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -v : v;
}

std::string NumberWithSeparators(int64_t value, const std::string& separator) {
    const std::string sep = separator.empty() ? LangText(0x0FFE) : separator;
    std::string d = std::to_string(value);
    std::string sign;
    // The sign is set aside so that it does not count as a digit; otherwise -123 would have four
    // characters and gain a separator.
    if (!d.empty() && d[0] == '-') {
        sign = "-";
        d.erase(0, 1);
    }
    std::string result;
    // Moves groups of three from the right: with "," the number 1234567 yields ",567", then
    // ",234,567", and the remaining "1" goes in front.
    while (d.size() >= 4) {
        result = sep + d.substr(d.size() - 3) + result;
        d.erase(d.size() - 3);
    }
    return sign + d + result;
}

namespace {

// Feet, inches and eighths of an inch. The eighth is rounded up (a fraction
// just above 3/8 shows as 1/2); eight eighths carry into an inch and twelve
// inches into a foot.
std::string FeetInchesText(float mmIn) {
    // Checked first, because converting infinity or NaN to an integer below would be undefined.
    if (!std::isfinite(mmIn)) RaiseError(ErrOverflow, "not a finite length");
    const double mm = std::fabs(static_cast<double>(mmIn));
    const double feetD = std::floor(mm / 304.8);
    if (feetD > std::numeric_limits<int32_t>::max()) RaiseError(ErrOverflow, "length too large");
    int64_t feet = static_cast<int64_t>(feetD);
    const double rest = mm - static_cast<double>(feet) * 304.8;
    // Rounding in the subtraction can leave a tiny negative rest, which counts as 0.
    const double inches = std::max(0.0, rest / 25.4);
    int64_t whole = static_cast<int64_t>(std::floor(inches));
    const double frac = inches - static_cast<double>(whole);
    // A few thousandths of an eighth (about 0.003 mm) count as nothing: a length
    // that is a whole number of eighths is not pushed to the next one by the
    // rounding of its float value.
    int eighths = static_cast<int>(std::ceil(frac * 8.0 - 1e-3));
    if (eighths < 0) eighths = 0;
    // The eighths carry before the inches, since the first carry can cause the second: 11.95
    // inches round up to eight eighths, then to 12 inches, and end as one foot.
    if (eighths >= 8) {
        eighths = 0;
        ++whole;
    }
    if (whole >= 12) {
        whole -= 12;
        ++feet;
    }
    static const char* const names[8] = {"", "1/8", "1/4", "3/8", "1/2", "5/8", "3/4", "7/8"};
    std::string s;
    // 1000 mm is written as "3 ft 3-3/8 in". Parts that are 0 are left out, so a length of 0 gives
    // an empty text.
    if (feet != 0) s = std::to_string(feet) + " ft ";
    if (whole != 0) s += std::to_string(whole);
    if (eighths != 0) {
        if (whole != 0) s += "-";
        s += names[eighths];
    }
    if (whole != 0 || eighths != 0) s += " in";
    s = TrimBlanks(s);
    if (mmIn < 0 && !s.empty()) s.insert(s.begin(), '-');
    return s;
}

} // namespace

std::string UnitsText(float mm, int16_t unit, bool withUnit) {
    // -1 stands for the unit set in the configuration.
    if (unit == -1) unit = CfgDspUnits;
    const double v = mm;
    std::string s;
    // For 1000 mm the figures are 100 cm, 39.37 inches, 1 m, 3.28 ft and 1.09 yd for units 0 to 4.
    // An unknown unit gives an empty text.
    switch (unit) {
    case 0:
        s = FormatDecimal(v * 0.1, 1, false);
        if (withUnit) s += " cm";
        break;
    case 1:
        s = FormatDecimal(v / 25.4, 2, false);
        if (withUnit) s += " " + QuoteMark;
        break;
    case 2:
        s = FormatDecimal(v * 0.001, 2, false);
        if (withUnit) s += " m";
        break;
    case 3:
        s = FormatDecimal(v / 304.8, 2, false);
        if (withUnit) s += " ft";
        break;
    case 4:
        s = FormatDecimal(v / 914.4, 2, false);
        if (withUnit) s += " yd";
        break;
    case 5:
        // This form writes its units regardless of withUnit, since feet and inches could not be
        // told apart without them.
        s = FeetInchesText(mm);
        break;
    default:
        break;
    }
    return TrimBlanks(s);
}

} // namespace tme
