// Read-only machine formats: STX, VP3 and XXX (2-byte moves) and HPGL plot
// files.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/b_PaletteKeys.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbCompanion.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Stores the running position as a record (a move that stays in place is a
// stitch or jump of its own); answers true.
bool MoreStoreMove(int16_t pen, bool jump) {
    EmbStitchAppend(EmbCurX, EmbCurY, pen, jump ? 1 : 0);
    Pens[static_cast<size_t>(pen)].UsedBy = EmbMachineStitchBit;
    return true;
}

void MoreNextPen() {
    if (PenCount >= kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
    ++PenCount;
}

// A pen made a custom colour whatever its maker: its index as floss number
// unless keepNumber and it has one.
void MoreCustomPen(int16_t i, bool keepNumber) {
    PalEnt& pen = Pens[static_cast<size_t>(i)];
    pen.MakerCode[1] = "CUS";
    if (!keepNumber || pen.FlossNo[1].empty()) pen.FlossNo[1] = std::to_string(i);
    pen.MakerAlt[1] = LangText(0x21FE);
    pen.MakerName[1] = pen.MakerAlt[1];
    pen.MakerByte[1] = 253;
    pen.MakerFlagA = 254;
    pen.MakerFlagB = 254;
    pen.SymbolFont = CfgSymbFont;
    pen.Symbol = static_cast<int16_t>(std::min(i + 32, 255));
}

int16_t MoreBigI16(EmbByteReader& in) {
    const uint16_t hi = in.U8();
    return static_cast<int16_t>(static_cast<uint16_t>((hi << 8) | in.U8()));
}

int32_t MoreBigI32(EmbByteReader& in) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | in.U8();
    return static_cast<int32_t>(v);
}

// A text with a 2-byte big-endian length before it.
std::string MoreBigText(EmbByteReader& in) { return in.Text(static_cast<uint16_t>(MoreBigI16(in))); }

// Matches text against a pattern where * stands for any run of characters
// and ? for any one character.
bool MoreGlob(const std::string& text, const std::string& pattern) {
    size_t t = 0, p = 0, starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

} // namespace

int16_t EmbReadStx() {
    return EmbReaderRun("STX", [] {
        PatFormatVariant = 10;
        ImportIsEmb = -1;
        const std::string bytes = EmbImportBytes();
        EmbByteReader in(bytes);
        PatFormatVersion = 1.0f;
        if (bytes.size() < 3 || bytes.compare(0, 3, "STX") != 0) return kReaderFalse;
        in.Seek(3);
        const double version = LeadingValue(in.Text(4));
        PatFormatVersion = std::isfinite(version) ? static_cast<float>(version) : 0.0f;
        in.Seek(20);
        const int32_t dataAt = in.I32();
        in.Skip(4);
        const int32_t tableAt = in.I32();
        const int32_t announced = in.I32();
        in.Seek(dataAt);
        // The stitch data ends at the colour table (or the end of the file).
        // The header counts the moves; colour changes and jump marks come
        // between them uncounted. A count of 0 reads the moves that are
        // there; data that ends before the count is reached is told.
        const size_t limit = tableAt > dataAt && static_cast<size_t>(tableAt) <= bytes.size()
                                 ? static_cast<size_t>(tableAt)
                                 : bytes.size();
        EmbReadStateReset(65536);
        PenCount = 1;
        bool jump = true;
        int64_t moves = 0;
        int64_t units = 0;
        while ((announced <= 0 || moves < announced) && in.Pos() + 2 <= limit) {
            const uint8_t b1 = in.U8();
            const uint8_t b2 = in.U8();
            if (b1 == 0x80) {
                if (b2 == 0x01) MoreNextPen();
                else if (b2 == 0x02 || b2 == 0x04) jump = true;
            } else {
                EmbMoveBy(static_cast<int8_t>(b1), static_cast<int8_t>(b2));
                MoreStoreMove(PenCount, jump);
                jump = false;
                ++moves;
            }
            if ((++units & 0xFFFF) == 0) ImportProgress(0);
        }
        if (announced > 0 && moves < announced) EmbCountNotice(announced, moves);
        EmbDropEmptyLastPen();
        if (!EmbInfoFileRead()) {
            if (tableAt == 0) {
                EmbColourFileRead();
            } else {
                in.Seek(static_cast<int64_t>(tableAt) + 2);
            }
            for (int16_t i = 1; i <= PenCount; ++i) {
                if (tableAt != 0) {
                    PalEnt& pen = Pens[static_cast<size_t>(i)];
                    const std::string number = in.Text8();
                    const std::string name = in.Text8();
                    pen.FlossNo[1] = number == "NO NAME" ? "" : number;
                    pen.FlossName[1] = name == "NO NAME" ? "" : name;
                    pen.Colors[1] = Color::FromLong(in.I32());
                    in.Text8();
                    in.Skip(12);
                    const int16_t subs = in.I16();
                    for (int16_t k = 0; k < subs; ++k) {
                        in.Skip(6);
                        in.Text8();
                        in.Text8();
                        in.Skip(4);
                    }
                }
                MoreCustomPen(i, true);
            }
        }
        return EmbReaderFinish(false);
    });
}

void Vp3BrandCode(int16_t pen, const std::string& brand) {
    static const std::pair<const char*, const char*> kBrands[] = {
        {"BROTHER POLY*", "BRP"},   {"JANOME*", "JAN"},       {"MADEIRA METAL*", "MMG"},
        {"MADEIRA RAYON*", "MAR"}, {"ROBISON?ANTON*", "RAR"}, {"SULKY RAYON*", "SUL"}};
    std::string upper = brand;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string code = "CUS";
    if (!upper.empty()) {
        for (const auto& [pattern, maker] : kBrands) {
            if (MoreGlob(upper, pattern)) {
                code = maker;
                break;
            }
        }
    }
    PalEnt& p = Pens[static_cast<size_t>(pen)];
    EmbPenMakerSet(p, code);
    p.SymbolFont = CfgSymbFont;
    p.Symbol = static_cast<int16_t>(std::min(pen + 32, 255));
}

namespace {

// A position of the VP3 file (thousandths of a millimetre) in stitch units,
// to the nearest unit.
int64_t Vp3Units(int32_t v) { return static_cast<int64_t>(std::floor(static_cast<double>(v) / 100.0 + 0.5)); }

} // namespace

int16_t EmbReadVp3() {
    return EmbReaderRun("VP3", [] {
        PatFormatVariant = 11;
        ImportIsEmb = -1;
        const std::string bytes = EmbImportBytes();
        PatFormatVersion = 1.0f;
        if (bytes.size() < 6 || bytes.compare(0, 5, "%vsm%") != 0 || (bytes[5] != '\0' && bytes[5] != ' '))
            return kReaderFalse;
        EmbByteReader in(bytes);
        in.Seek(6);
        EmbReadStateReset(65536);
        MoreBigText(in);
        in.Skip(7);
        MoreBigText(in);
        in.Skip(67);
        MoreBigText(in);
        in.Skip(18 + 6);
        MoreBigText(in);
        const int16_t blocks = MoreBigI16(in);
        if (blocks < 0 || blocks > kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
        PenCount = blocks;
        int32_t n = 0;
        for (int16_t i = 1; i <= blocks; ++i) {
            PalEnt& pen = Pens[static_cast<size_t>(i)];
            // The block's tag and the distance to the next block, then where
            // its stitches start, from the design's centre in thousandths of
            // a millimetre: the first block starts the design there, a later
            // one that starts elsewhere is reached by a jump.
            in.Skip(7);
            const int64_t startX = Vp3Units(MoreBigI32(in));
            const int64_t startY = Vp3Units(MoreBigI32(in));
            if (i == 1) {
                EmbCurX = static_cast<int32_t>(startX);
                EmbCurY = static_cast<int32_t>(startY);
            } else if (startX != EmbCurX || startY != EmbCurY) {
                EmbMoveBy(static_cast<int32_t>(startX - EmbCurX), static_cast<int32_t>(startY - EmbCurY));
                MoreStoreMove(i, true);
            }
            const int32_t entries = std::max<int32_t>(in.U8(), 1);
            in.Skip(1);
            const uint8_t r = in.U8();
            const uint8_t g = in.U8();
            const uint8_t b = in.U8();
            pen.Colors[1] = RGB(r, g, b);
            in.Skip(6 * entries - 1);
            pen.FlossNo[1] = MoreBigText(in);
            pen.FlossName[1] = MoreBigText(in);
            Vp3BrandCode(i, MoreBigText(in));
            in.Skip(8);
            MoreBigText(in);
            const int64_t length = MoreBigI32(in);
            in.Skip(3);
            int64_t left = length - 3;
            in.Need(std::max<int64_t>(left, 0));
            while (left > 0) {
                const uint8_t b1 = in.U8();
                const uint8_t b2 = in.U8();
                left -= 2;
                int32_t dx = 0, dy = 0;
                if (b1 == 0x80) {
                    if (b2 != 0x01) continue;   // 00 and 03 are markers; other codes carry no move
                    // A long stitch: the format has no jump, and the same
                    // design in other formats sews it.
                    dx = MoreBigI16(in);
                    dy = MoreBigI16(in);
                    in.Skip(2);
                    left -= 6;
                } else {
                    dx = static_cast<int8_t>(b1);
                    dy = static_cast<int8_t>(b2);
                }
                EmbMoveBy(dx, dy);
                MoreStoreMove(i, false);
                if ((++n & 0xFFFF) == 0) ImportProgress(0);
            }
            in.Skip(1);
        }
        return EmbReaderFinish(true);
    });
}

int16_t EmbReadXxx() {
    return EmbReaderRun("XXX", [] {
        PatFormatVariant = 12;
        ImportIsEmb = -1;
        const std::string bytes = EmbImportBytes();
        PatFormatVersion = 1.0f;
        EmbByteReader in(bytes);
        EmbReadStateReset(65536);
        PenCount = 1;
        in.Seek(std::min<int64_t>(256, static_cast<int64_t>(bytes.size())));
        int32_t countdown = 0;
        int32_t n = 0;
        // The stitch data ends at 7F 7F, or at the end of the file (which
        // the user is told).
        bool ended = false;
        while (in.Left() >= 2) {
            const uint8_t b1 = in.U8();
            int32_t dx = 0, dy = 0;
            if (b1 == 0x7F) {
                const uint8_t b2 = in.U8();
                if (b2 == 0x7F) {
                    ended = true;
                    break;
                }
                if (b2 & 0x0C) {
                    MoreNextPen();
                    in.Skip(std::min<int64_t>(2, static_cast<int64_t>(in.Left())));
                } else if (b2 == 0x03 && in.Left() >= 2) {
                    // A trim, then its move, made without sewing.
                    EmbTrimAppend(PenCount);
                    dx = in.S8();
                    dy = in.S8();
                    if (dx != 0 || dy != 0) {
                        EmbMoveBy(dx, dy);
                        MoreStoreMove(PenCount, true);
                    }
                    countdown = 0;
                } else if (b2 & 0x01) {
                    countdown = 1;
                }
                continue;
            }
            if (b1 == 0x7D || b1 == 0x7E) {
                // A long move is a jump; the move after it is what it says.
                dx = in.I16();
                dy = in.I16();
                countdown = 1;
            } else {
                dx = static_cast<int8_t>(b1);
                dy = in.S8();
            }
            EmbMoveBy(dx, dy);
            MoreStoreMove(PenCount, countdown > 0);
            if (countdown > 0) --countdown;
            if ((++n & 0xFFFF) == 0) ImportProgress(0);
        }
        if (!ended) EmbReadNotice = LangText(0x21EC, FilePart(1, ImportFileName));
        in.Skip(std::min<int64_t>(5, static_cast<int64_t>(in.Left())));
        EmbDropEmptyLastPen();
        if (!EmbInfoFileRead()) {
            // A colour list shorter than the pens leaves the rest at their
            // default colour.
            for (int16_t i = 1; i <= PenCount; ++i) {
                if (in.Left() >= 4) Pens[static_cast<size_t>(i)].Colors[1] = Color::FromLong(in.I32());
                MoreCustomPen(i, false);
            }
        }
        return EmbReaderFinish(false);
    });
}

// ---------------------------------------------------------------------------
// HPGL plot files

namespace {

constexpr double kPltPi = 3.1415927;

struct PltReader {
    bool penUp = true;
    bool prevPenUp = true;
    int16_t pen = 1;
    std::vector<int32_t> penNumbers{0, 1};   // [k]: the plotter pen of pattern pen k
    std::string mnemonic;

    void PenUpdate() {
        prevPenUp = penUp;
        if (mnemonic == "PU") penUp = true;
        else if (mnemonic == "PD") penUp = false;
    }

    static const PointRecord& Current() { return EmbStitches[static_cast<size_t>(std::max(EmbStitchCount, 0))]; }

    void AddPoint(int32_t x, int32_t y) {
        const PointRecord& cur = Current();
        if (cur.X == x && cur.Y == y && penUp == prevPenUp) return;
        const int16_t sx = Narrow16(x);
        const int16_t sy = Narrow16(y);
        EmbMinX = std::min(EmbMinX, x);
        EmbMaxX = std::max(EmbMaxX, x);
        EmbMinY = std::min(EmbMinY, y);
        EmbMaxY = std::max(EmbMaxY, y);
        PenUpdate();
        EmbStitchAppend(sx, sy, pen, penUp ? 1 : 0);
        Pens[static_cast<size_t>(pen)].UsedBy = EmbMachineStitchBit;
    }

    // A plotter coordinate (0.025 mm) in stitch units (0.1 mm), halves to even.
    static int32_t Unit(const std::string& text) { return CLng(LeadingValue(text) * 0.25); }

    // The next value of a parameter list: the text up to the next "," (the
    // rest when there is none); needComma demands that a "," follows.
    static std::string Take(std::string& params, bool needComma) {
        const size_t comma = params.find(',');
        if (comma == std::string::npos) {
            if (needComma) RaiseError(ErrInvalidArgument, "coordinate without its pair");
            std::string v = params;
            params.clear();
            return v;
        }
        std::string v = params.substr(0, comma);
        params.erase(0, comma + 1);
        return v;
    }

    void Arc(std::string params, bool relative) {
        const int32_t cxIn = Unit(Take(params, true));
        const int32_t cyIn = Unit(Take(params, false));
        const double sweepValue = LeadingValue(Take(params, false));
        if (!std::isfinite(sweepValue)) RaiseError(ErrOverflow, "arc sweep not a number");
        const auto sweep = static_cast<float>(sweepValue * kPltPi / 180.0);
        const double px = Current().X;
        const double py = Current().Y;
        double cx = cxIn, cy = cyIn, dx = 0, dy = 0;
        if (relative) {
            cx = px + cxIn;
            cy = py + cyIn;
            dx = -static_cast<double>(cxIn);
            dy = -static_cast<double>(cyIn);
        } else {
            dx = px - cx;
            dy = py - cy;
        }
        float a0 = 0;
        if (dx == 0) {
            a0 = dy > 0 ? 1.5707963f : dy < 0 ? -1.5707963f : 0.0f;
        } else if (dy == 0) {
            a0 = dx > 0 ? 0.0f : static_cast<float>(kPltPi);
        } else {
            const auto a = static_cast<float>(std::atan(std::fabs(dy) / std::fabs(dx)));
            if (dx > 0) a0 = dy > 0 ? a : -a;
            else a0 = dy > 0 ? static_cast<float>(kPltPi) - a : static_cast<float>(kPltPi) + a;
        }
        const auto r = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        for (int k = 0; k <= 10; ++k) {
            const float angle = a0 + static_cast<float>(k) / 10.0f * sweep;
            const double fx = std::floor(cx + static_cast<double>(r) * std::cos(static_cast<double>(angle)) + 0.5);
            const double fy = std::floor(cy + static_cast<double>(r) * std::sin(static_cast<double>(angle)) + 0.5);
            const int32_t x = CLng(fx);
            const int32_t y = CLng(fy);
            penUp = k == 0 && (x != Current().X || y != Current().Y);
            AddPoint(x, y);
        }
    }

    void Command(const std::string& command) {
        mnemonic = command.substr(0, 2);
        std::string params = command.size() > 2 ? command.substr(2) : std::string();
        if (params.compare(0, 2, "PA") == 0) params.erase(0, 2);
        if (mnemonic == "SP") {
            if (params.empty()) return;
            const double v = LeadingValue(params);
            const int16_t n = CInt(std::isfinite(v) ? std::max(v, 1.0) : v);
            for (size_t k = 1; k < penNumbers.size(); ++k) {
                if (penNumbers[k] == n) {
                    pen = static_cast<int16_t>(k);
                    return;
                }
            }
            if (PenCount >= kPensMax) RaiseError(ErrSubscript, "more pens than the pen table holds");
            ++PenCount;
            Pens[static_cast<size_t>(PenCount)] = PalEnt{};
            penNumbers.push_back(n);
            pen = PenCount;
        } else if (mnemonic == "PU" || mnemonic == "PD" || mnemonic == "PA") {
            if (params.empty()) {
                PenUpdate();
                return;
            }
            while (!params.empty()) {
                const int32_t x = Unit(Take(params, true));
                const int32_t y = Unit(Take(params, false));
                AddPoint(x, y);
            }
        } else if ((mnemonic == "AA" || mnemonic == "AR") && !params.empty()) {
            Arc(params, mnemonic == "AR");
        }
    }

    // The command as the plotter reads it: line breaks dropped (a lone LF
    // stays), blanks trimmed, "PA " joined and blanks made separators.
    static std::string Clean(std::string c) {
        std::string t;
        t.reserve(c.size());
        for (size_t k = 0; k < c.size(); ++k) {
            if (c[k] == '\r') {
                if (k + 1 < c.size() && c[k + 1] == '\n') ++k;   // a CR LF pair goes whole
                continue;                                         // a lone CR too
            }
            t.push_back(c[k]);
        }
        const size_t a = t.find_first_not_of(' ');
        if (a == std::string::npos) return {};
        t = t.substr(a, t.find_last_not_of(' ') - a + 1);
        if (t.compare(0, 3, "PA ") == 0) t = StrReplace("PA ", "PA", t);
        if (t.find(", ") != std::string::npos) t = StrReplace(", ", ",", t);
        return StrReplace(" ", ",", t);
    }

    int16_t Run() {
        PatFormatVariant = 16;
        ImportIsEmb = -1;
        PatFormatVersion = 1.0f;
        std::string text = EmbImportBytes();
        // The box starts from the first point: a plot wholly left of or
        // below the origin is measured by its own extent.
        EmbMinX = EmbMinY = std::numeric_limits<int32_t>::max();
        EmbMaxX = EmbMaxY = std::numeric_limits<int32_t>::min();
        PenCount = 1;
        for (char& ch : text)
            if (ch == '\x03') ch = ';';
        size_t at = 0;
        int32_t n = 0;
        for (;;) {
            const size_t end = text.find(';', at);
            if (end == std::string::npos) break;   // text after the last ";" is no command
            Command(Clean(text.substr(at, end - at)));
            at = end + 1;
            if ((++n & 0x3FF) == 0) ImportProgress(0);
        }
        // One pen per plotter pen, in the order the file first selects
        // them, its lines together; each run that moves starts with a jump
        // to its own start, so no stitch joins lines the plotter does not
        // join.
        EmbGroupByPen();
        EmbColourFileRead();
        for (int16_t i = 1; i <= PenCount; ++i) MoreCustomPen(i, false);
        EmbDesignFit(false);
        const bool valid = PatternSizeValid() && EmbStitchCount >= 2;
        ImportFileClose();
        if (!valid) return kReaderFalse;
        EmbPensByUse();
        return kReaderTrue;
    }
};

} // namespace

int16_t EmbReadPlt() {
    return EmbReaderRun("HPGL", [] {
        PltReader reader;
        return reader.Run();
    });
}

} // namespace tme
