// Read-only machine formats of 2-byte moves: STX, VP3 and XXX.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "embroidery/b_EmbCompanion.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"

namespace tme {

namespace {

// Stores the running position as a record unless it repeats the last one;
// answers whether it stored.
bool MoreStoreMove(int16_t pen, bool jump) {
    if (!EmbPositionIsNew(EmbCurX, EmbCurY)) return false;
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
        int32_t count = in.I32();
        in.Seek(dataAt);
        EmbReadStateReset(65536);
        PenCount = 1;
        bool jump = true;
        int32_t n = 0;
        while (count > 0) {
            const uint8_t b1 = in.U8();
            const uint8_t b2 = in.U8();
            if (b1 == 0x80) {
                if (b2 == 0x01) MoreNextPen();
                else if (b2 == 0x02 || b2 == 0x04) jump = true;
            } else {
                EmbMoveBy(static_cast<int8_t>(b1), static_cast<int8_t>(b2));
                --count;
                if (MoreStoreMove(PenCount, jump)) jump = false;
            }
            if ((++n & 0xFFFF) == 0) ImportProgress(0);
        }
        if (Pens[static_cast<size_t>(PenCount)].UsedBy == 0 && PenCount > 1) --PenCount;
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
            in.Skip(15);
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
                bool jump = false;
                int32_t dx = 0, dy = 0;
                if (b1 == 0x80) {
                    if (b2 != 0x01) continue;   // 00 and 03 are markers; other codes carry no move
                    dx = MoreBigI16(in);
                    dy = MoreBigI16(in);
                    in.Skip(2);
                    left -= 6;
                    jump = true;
                } else {
                    dx = static_cast<int8_t>(b1);
                    dy = static_cast<int8_t>(b2);
                }
                EmbMoveBy(dx, dy);
                MoreStoreMove(i, jump);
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
        // The stitch data ends at 7F 7F, or at the end of the file.
        while (in.Left() >= 2) {
            const uint8_t b1 = in.U8();
            int32_t dx = 0, dy = 0;
            if (b1 == 0x7F) {
                const uint8_t b2 = in.U8();
                if (b2 == 0x7F) break;
                if (b2 & 0x0C) {
                    MoreNextPen();
                    in.Skip(std::min<int64_t>(2, static_cast<int64_t>(in.Left())));
                } else if (b2 & 0x01) {
                    countdown = 1;
                }
                continue;
            }
            if (b1 == 0x7D || b1 == 0x7E) {
                dx = in.I16();
                dy = in.I16();
                countdown = 2;
            } else {
                dx = static_cast<int8_t>(b1);
                dy = in.S8();
            }
            EmbMoveBy(dx, dy);
            MoreStoreMove(PenCount, countdown > 0);
            if (countdown > 0) --countdown;
            if ((++n & 0xFFFF) == 0) ImportProgress(0);
        }
        in.Skip(std::min<int64_t>(5, static_cast<int64_t>(in.Left())));
        if (Pens[static_cast<size_t>(PenCount)].UsedBy == 0 && PenCount > 1) --PenCount;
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

} // namespace tme
