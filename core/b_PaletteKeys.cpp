/*
 * Builds the sort texts of palette entries and reads the fields and point lists of text files.
 * PalOrderKey guards KeyFor, which picks the recipe by CfgPalOrder and uses shared state: the
 * running PalOrderCounter, and the ColorH, ColorS and ColorL that ColorToHsl leaves behind. The
 * field readers work byte by byte at the file's own position and consume the separator after a
 * field, so successive calls walk along the file. ShapePointsLoad is a chain of such calls.
 */
#include "core/b_PaletteKeys.h"

#include <cmath>
#include <cstdlib>

#include "core/b_Colors.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "platform/FileLayer.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t FloorLong(double v) { return CheckedRound<int32_t>(std::floor(v)); }

std::string KeyFor(const std::string& a, const std::string& b, Color colour, float value) {
    switch (CfgPalOrder) {
    case 0:
        if (value == 0.0f) return a;
        return PadNumber<int16_t>(CInt(value), 8, '0') + "^" + a;
    case 1:
        return PalOrderNaturalKey(a);
    case 2: {
        std::string second = b;
        // Entries without a second text get "_" and the running number, which keeps them in the
        // order their keys were asked for. At 32767 the checked addition raises an error, and
        // PalOrderKey then answers with a.
        if (second.empty()) {
            second = "_" + PadNumber<int16_t>(PalOrderCounter, -4, '0');
            PalOrderCounter = CheckedAdd<int16_t>(PalOrderCounter, 1);
        }
        return second + "^" + a;
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
        ColorToHsl(colour);
        const float h = ColorH, s = ColorS, l = ColorL;
        // The first factor is a 32-bit number, so its product is taken in
        // double precision; the others stay 32-bit floats.
        int32_t n = 0;
        switch (CfgPalOrder) {
        case 3:
            // The weights rank the parts: lightness outweighs saturation, which outweighs hue.
            // With h, s and l all 0.5 the sum is 495000 + 4950 + 8 = 499958. Taking 1 - l and 1 -
            // s puts light and strong colours first.
            n = FloorLong(static_cast<double>(1.0f - l) * 990000.0) + FloorLong((1.0f - s) * 9900.0f) +
                FloorLong(h * 16.0f);
            break;
        case 4:
            n = FloorLong(static_cast<double>(l) * 990000.0) + FloorLong(s * 9900.0f) + FloorLong(h * 16.0f);
            break;
        case 5:
            n = FloorLong(static_cast<double>(h) * 160000.0) + FloorLong(s * 9900.0f) + FloorLong(l * 99.0f);
            break;
        case 6:
            n = FloorLong(static_cast<double>(1.0f - s) * 990000.0) + FloorLong((1.0f - l) * 9900.0f) +
                FloorLong(h * 16.0f);
            break;
        default:
            n = FloorLong(static_cast<double>(s) * 990000.0) + FloorLong(l * 9900.0f) + FloorLong(h * 16.0f);
            break;
        }
        return PadNumber<int32_t>(n, 6, '0') + "^" + a;
    }
    case 8:
    case 9: {
        // One decimal of the value counts: 2.5 gives 25. Order 9 subtracts that from the largest
        // 32-bit number, leaving 2147483622, so larger values get smaller keys.
        int32_t n = FloorLong(value * 10.0f);
        if (CfgPalOrder == 9) n = CheckedSub<int32_t>(2147483647, n);
        return PadNumber<int32_t>(n, -8, '0') + "^" + a;
    }
    default:
        return a;
    }
}

// Fields of text files written for sequential input: past the last byte.
bool SeqFieldAtEnd(int16_t fn) { return FileSeekPos(fn) > FileLOF(fn); }

// The first character of the next field, blanks and line breaks before it
// skipped; nothing left is ErrInputPastEnd.
char SeqFieldStart(int16_t fn) {
    // The character returned is already consumed, so the caller must use it as the first of its
    // field; a comma here means the field is empty.
    for (;;) {
        if (SeqFieldAtEnd(fn)) RaiseError(ErrInputPastEnd, "input past end of file");
        const char c = static_cast<char>(FileGetByte(fn));
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c;
    }
}

} // namespace

// Fields of text files written for sequential input.

double ReadNumberField(int16_t fn) {
    auto atEnd = [fn]() { return SeqFieldAtEnd(fn); };
    char c = SeqFieldStart(fn);
    std::string field;
    for (;;) {
        if (c == ',' || c == '\n') break;
        if (c == '\r') {
            if (!atEnd()) {
                // The byte after a carriage return is read to swallow the line feed of a pair; any
                // other byte belongs to the next field and is given back by the seek.
                const int64_t pos = FileSeekPos(fn);
                if (FileGetByte(fn) != '\n') FileSeek(fn, pos);
            }
            break;
        }
        field.push_back(c);
        if (atEnd()) break;
        c = static_cast<char>(FileGetByte(fn));
    }
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
    if (field.empty()) return 0.0;
    const char* begin = field.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // The whole field must be used up, so "12abc" is refused, as are "inf" and "1e999", which are
    // not finite.
    if (end != begin + field.size() || !std::isfinite(v)) RaiseError(ErrTypeMismatch, "not a number: " + field);
    return v;
}

std::string ReadTextField(int16_t fn) {
    auto atEnd = [fn]() { return SeqFieldAtEnd(fn); };
    char c = SeqFieldStart(fn);
    std::string field;
    bool quoted = false;
    if (c == '"') {
        quoted = true;
        // Inside quotes commas and line breaks are plain text. A missing closing quote is no
        // error: the text then runs to the end of the file.
        for (;;) {
            if (atEnd()) return field;
            c = static_cast<char>(FileGetByte(fn));
            if (c == '"') break;
            field.push_back(c);
        }
        if (atEnd()) return field;
        c = static_cast<char>(FileGetByte(fn));
    }
    // Up to the comma or the line break that ends the field.
    for (;;) {
        if (c == ',' || c == '\n') break;
        if (c == '\r') {
            if (!atEnd()) {
                const int64_t pos = FileSeekPos(fn);
                if (FileGetByte(fn) != '\n') FileSeek(fn, pos);
            }
            break;
        }
        if (!quoted) field.push_back(c);
        if (atEnd()) break;
        c = static_cast<char>(FileGetByte(fn));
    }
    if (!quoted)
        while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
    return field;
}

// d and e count from 1, with 0 for not found: d is where the number part starts, e the first place
// after it. When both pads fit, the result has 28 characters. "A310" gives d 2, e 0 and pads of 16
// and 8: "A", 16 marks, "310", 8 marks, so the digits end in place 20.
std::string PalOrderNaturalKey(const std::string& s) {
    const auto len = static_cast<int64_t>(s.size());
    int64_t d = 0, e = 0;
    const size_t slash = s.find('/');
    if (slash != std::string::npos) {
        d = static_cast<int64_t>(slash) + 2;
        const size_t second = s.find('/', slash + 1);
        e = second != std::string::npos ? static_cast<int64_t>(second) + 1 : 0;
    } else {
        for (size_t i = 0; i < s.size(); ++i) {
            if (IsDigit(s[i])) {
                d = static_cast<int64_t>(i) + 1;
                break;
            }
        }
        if (d > 0) {
            for (size_t j = static_cast<size_t>(d); j < s.size(); ++j) {
                if (!IsDigit(s[j])) {
                    e = static_cast<int64_t>(j) + 1;
                    break;
                }
            }
        }
    }
    if (d == 0) return s;
    const int64_t pad1 = e == 0 ? 20 - len : 21 - e;
    const int64_t pad2 = e == 0 ? 8 : 7 - len + e;
    // Too long a head, or too long a tail after the number, leaves no room for the pads; such a
    // text is its own key.
    if (pad1 < 0 || pad2 < 0) return s;
    const size_t cut = static_cast<size_t>(std::min<int64_t>(d - 1, len));
    return s.substr(0, cut) + std::string(static_cast<size_t>(pad1), '!') + s.substr(cut) +
           std::string(static_cast<size_t>(pad2), '!');
}

std::string PalOrderKey(const std::string& a, const std::string& b, Color colour, float value) {
    try {
        return KeyFor(a, b, colour, value);
    } catch (const RuntimeError&) {
        return a;
    }
}

void ShapePointsLoad(int16_t fn, std::vector<ShapePoint>& points, float offX, float offY, float scaleX,
                     float scaleY) {
    const int16_t n = CInt(ReadNumberField(fn));
    if (n < 0) RaiseError(ErrInvalidArgument, "negative point count");
    // Filled apart from points and moved there at the end, so an error in a later field cannot
    // leave half a list.
    std::vector<ShapePoint> list;
    if (n == 0) {
        list.assign(1, ShapePoint{});
    } else {
        list.reserve(static_cast<size_t>(n) + 1);
        for (int16_t i = 0; i < n; ++i) {
            const auto x = static_cast<float>(ReadNumberField(fn));
            const auto y = static_cast<float>(ReadNumberField(fn));
            ShapePoint p;
            // The offset is added after scaling and before the division: x 100, scale 2, offset 50
            // and 15 twips per pixel give 250 / 15, rounded to 17.
            p.X = CLng((x * scaleX + offX) / TwipsPerPixelX);
            p.Y = CLng((y * scaleY + offY) / TwipsPerPixelY);
            list.push_back(p);
        }
        if (list.back().X != list.front().X && list.back().Y != list.front().Y) list.push_back(list.front());
    }
    points = std::move(list);
}

bool ShapeFileAtEnd(int16_t fn) {
    const int64_t pos = FileSeekPos(fn);
    bool end = true;
    while (FileSeekPos(fn) <= FileLOF(fn)) {
        const uint8_t c = FileGetByte(fn);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            end = false;
            break;
        }
    }
    FileSeek(fn, pos);
    return end;
}

void PointsOffset(std::vector<ShapePoint>& points, int16_t dx, int16_t dy) {
    // Works on a copy because a checked addition may fail at a later point, after earlier ones
    // have moved.
    std::vector<ShapePoint> moved = points;
    for (ShapePoint& p : moved) {
        p.X = CheckedAdd<int32_t>(p.X, dx);
        p.Y = CheckedAdd<int32_t>(p.Y, dy);
    }
    points = std::move(moved);
}

std::string YesNoText(int16_t flag) { return flag != 0 ? "YES" : "NO"; }

} // namespace tme
