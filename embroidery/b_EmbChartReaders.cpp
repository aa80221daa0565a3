// Read-only machine formats that bring their own pens: THR, EMD, SHV and
// PSF.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "embroidery/b_EmbCompanion.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "embroidery/b_EmbThreads.h"
#include "formats/b_OwnFileTest.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Stores the running position as a record (a move that stays in place is a
// stitch or jump of its own).
void ChartStoreMove(int16_t pen, bool jump) {
    if (pen < 1 || pen > PenCount) RaiseError(ErrSubscript, "stitch of a pen beyond the pens");
    EmbStitchAppend(EmbCurX, EmbCurY, pen, jump ? 1 : 0);
    Pens[static_cast<size_t>(pen)].UsedBy = EmbMachineStitchBit;
}

// The maker fields of a pen whose thread is not of a known maker.
void ChartUnknownMaker(PalEnt& pen, int16_t i, const std::string& number, const std::string& makerName) {
    pen.MakerCode[1] = "CUS";
    pen.FlossNo[1] = number;
    pen.MakerName[1] = makerName;
    pen.MakerAlt[1] = makerName;
    pen.MakerByte[1] = 253;
    pen.MakerFlagA = 254;
    pen.MakerFlagB = 254;
    pen.SymbolFont = CfgSymbFont;
    pen.Symbol = static_cast<int16_t>(std::min(i + 32, 255));
}

int16_t ChartBigI16(EmbByteReader& in) {
    const uint16_t hi = in.U8();
    return static_cast<int16_t>(static_cast<uint16_t>((hi << 8) | in.U8()));
}

// The default colours of the THR pens 0..16 (0xRRGGBB).
constexpr uint32_t kThrDefaultColours[17] = {0xFFFFFF, 0x000000, 0x000080, 0x0000FF, 0x008080, 0x00FFFF,
                                             0x800080, 0xFF00FF, 0x800000, 0xFF0000, 0x008000, 0x00FF00,
                                             0x808000, 0xFFFF00, 0x808080, 0xC0C0C0, 0xFFFFFF};

} // namespace

int16_t EmbReadThr() {
    return EmbReaderRun("THR", [] {
        PatFormatVariant = 17;
        ImportIsEmb = -1;
        const std::string bytes = EmbImportBytes();
        PatFormatVersion = 1.0f;
        if (bytes.size() < 4 || bytes.compare(0, 3, "rht") != 0) return kReaderFalse;
        EmbByteReader in(bytes);
        const int8_t v = static_cast<int8_t>(bytes[3]);
        PatFormatVersion = 1.0f + static_cast<float>(v) * 0.1f;
        EmbReadStateReset(65536);
        in.Seek(8);
        const uint16_t n = in.U16();
        if (v != 0) {
            in.Seek(88);
            PatAuthor = TrimChar(in.Text(50), false);
            in.Seek(170);
        } else {
            in.Seek(26);
        }
        in.Need(static_cast<int64_t>(n) * 12);
        int16_t maxPen = 0;
        for (int32_t i = 1; i <= n; ++i) {
            const float fx = std::bit_cast<float>(in.I32()) / 0.6f;
            const float fy = std::bit_cast<float>(in.I32()) / 0.6f;
            const int32_t attributes = in.I32();
            const int16_t x = CInt(fx);
            const int16_t y = CInt(fy);
            const auto pen = static_cast<int16_t>((attributes & 0x0F) + 1);
            EmbCurX = x;
            EmbCurY = y;
            EmbMoveBy(0, 0);
            // Every record is stored; the first is where the needle moves to.
            EmbStitchAppend(x, y, pen, i == 1 ? 1 : 0);
            Pens[static_cast<size_t>(pen)].UsedBy = EmbMachineStitchBit;
            maxPen = std::max(maxPen, pen);
            if ((i & 0x3FFF) == 0) ImportProgress(0);
        }
        PenCount = maxPen;
        if (!in.AtEnd()) in.Skip(std::min<int64_t>(16, static_cast<int64_t>(in.Left())));
        for (int16_t i = 0; i <= PenCount; ++i) {
            PalEnt& pen = Pens[static_cast<size_t>(i)];
            ChartUnknownMaker(pen, i, "#" + std::to_string(i), LangText(0x21FE));
            if (in.Left() < 4) {
                const uint32_t c = kThrDefaultColours[i];
                pen.Colors[1] = RGB(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>((c >> 8) & 0xFF),
                                    static_cast<uint8_t>(c & 0xFF));
            } else {
                const uint8_t r = in.U8();
                const uint8_t g = in.U8();
                const uint8_t b = in.U8();
                in.Skip(1);
                pen.Colors[1] = RGB(r, g, b);
            }
        }
        // Pens without stitches are dropped; the records follow their pens.
        std::vector<int16_t> newIndex(static_cast<size_t>(PenCount) + 1, 0);
        int16_t k = 0;
        for (int16_t j = 1; j <= PenCount; ++j) {
            if (Pens[static_cast<size_t>(j)].UsedBy == 0) continue;
            ++k;
            if (k != j) Pens[static_cast<size_t>(k)] = Pens[static_cast<size_t>(j)];
            newIndex[static_cast<size_t>(j)] = k;
        }
        PenCount = k;
        for (int32_t i = 1; i <= EmbStitchCount; ++i) {
            PointRecord& r = EmbStitches[static_cast<size_t>(i)];
            r.Pen = newIndex[static_cast<size_t>(r.Pen)];
        }
        return EmbReaderFinish(false);
    });
}

int16_t EmbReadEmd() {
    return EmbReaderRun("EMD", [] {
        PatFormatVariant = 19;
        ImportIsEmb = -1;
        PatFormatVersion = 1.0f;
        const std::string bytes = EmbImportBytes();
        if (bytes.size() < 4 || bytes.compare(0, 4, "JEMD") != 0) return kReaderFalse;
        EmbByteReader in(bytes);
        EmbReadStateReset(65536);
        PenCount = 1;
        bool jump = false;
        in.Seek(16);
        const int64_t announced = in.I32();
        in.Skip(28);
        // The moves run to the end code 80 FD; the move count of the header is
        // only trusted as far as the file goes.
        int64_t moves = 0;
        bool ended = false;
        int32_t n = 0;
        while ((announced <= 0 || moves < announced) && in.Left() >= 2) {
            const uint8_t b1 = in.U8();
            const uint8_t b2 = in.U8();
            if (b1 == 0x80) {
                if (b2 == 0x80) {
                    jump = true;
                } else if (b2 == 0x2A) {
                    if (PenCount >= kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
                    ++PenCount;
                } else if (b2 == 0xFD) {
                    ended = true;
                    break;
                }
            } else {
                EmbMoveBy(static_cast<int8_t>(b1), static_cast<int8_t>(b2));
                ChartStoreMove(PenCount, jump);
                jump = false;
                ++moves;
            }
            if ((++n & 0xFFFF) == 0) ImportProgress(0);
        }
        if (!ended && in.AtEnd() && announced > moves) EmbCountNotice(announced, moves);
        if (!EmbInfoFileRead()) {
            EmbColourFileRead();
            EmbPenFinish();
        }
        return EmbReaderFinish(false);
    });
}

int16_t EmbReadShv() {
    return EmbReaderRun("SHV", [] {
        PatFormatVariant = 20;
        ImportIsEmb = -1;
        PatFormatVersion = 1.0f;
        const std::string bytes = EmbImportBytes();
        EmbByteReader in(bytes);
        in.Seek(86);
        in.Text8();
        const int64_t rows = in.U8();
        const int64_t columns = in.U8();
        in.Skip(rows * ((columns + 1) / 2 * 2) / 2 + 4);
        const int16_t blocks = in.U8();
        const uint16_t marker = in.U16();
        if (marker != 0x28C4) return kReaderFalse;
        in.Skip(16);
        HusqvarnaColorsLoad();
        PenCount = blocks;
        std::vector<std::pair<int32_t, int32_t>> starts(static_cast<size_t>(blocks) + 1);
        // The number of stitch units of each block (a long move counts three).
        std::vector<int64_t> units(static_cast<size_t>(blocks) + 1, 0);
        for (int16_t i = 1; i <= blocks; ++i) {
            uint32_t count = 0;
            for (int k = 0; k < 4; ++k) count = (count << 8) | in.U8();
            units[static_cast<size_t>(i)] = count;
            const ThreadTableEntry& t = ThreadTable[in.U8()];
            PalEnt& pen = Pens[static_cast<size_t>(i)];
            ChartUnknownMaker(pen, i, std::to_string(t.Number), "Husqvarna");
            pen.MakerCode[1] = "HUS";
            pen.FlossName[1] = t.Name;
            pen.Colors[1] = t.Colour;
            in.Skip(5);
            const int32_t x = ChartBigI16(in);
            const int32_t y = ChartBigI16(in);
            starts[static_cast<size_t>(i)] = {x, y};
        }
        EmbReadStateReset(65536);
        int16_t c = 0;
        auto apply = [&c](int32_t dx, int32_t dy, bool jump) {
            EmbMoveBy(dx, dy);
            c = std::max<int16_t>(c, 1);
            ChartStoreMove(c, jump);
        };
        auto startsHere = [&](int16_t block) {
            return block < blocks && starts[static_cast<size_t>(block) + 1] == std::make_pair(EmbCurX, EmbCurY);
        };
        // Blocks whose unit counts are given change colour after that many
        // units; without counts a block begins where its start position says.
        bool counted = false;
        for (int16_t i = 1; i <= blocks; ++i) counted = counted || units[static_cast<size_t>(i)] > 0;
        if (counted) c = blocks > 0 ? 1 : 0;
        int64_t inBlock = 0;
        int32_t n = 0;
        // A last move cut short by the end of the file is left out.
        while (in.Left() >= 2) {
            if (counted && c < blocks && inBlock >= units[static_cast<size_t>(c)]) {
                ++c;
                inBlock = 0;
            }
            const uint8_t b1 = in.U8();
            const uint8_t b2 = in.U8();
            ++inBlock;
            if (b1 != 0x80) {
                apply(static_cast<int8_t>(b1), static_cast<int8_t>(b2), false);
            } else if (b2 == 0x01) {
                if (in.Left() < 4) break;
                inBlock += 2;
                const int32_t dx = ChartBigI16(in);
                const int32_t dy = ChartBigI16(in);
                bool advanced = false;
                if (!counted && startsHere(c)) {
                    ++c;
                    advanced = true;
                }
                apply(dx, dy, true);
                if (!counted && !advanced && startsHere(c)) ++c;
            }
            if ((++n & 0xFFFF) == 0) ImportProgress(0);
        }
        EmbInfoFileRead();
        return EmbReaderFinish(true);
    });
}

int16_t EmbReadPsf() {
    return EmbReaderRun("PSF", [] {
        PatFormatVariant = 21;
        ImportIsEmb = -1;
        PatFormatVersion = 1.0f;
        const std::string bytes = EmbImportBytes();
        if (bytes.size() < 5 || bytes.compare(0, 5, "V9.99") != 0) return kReaderFalse;
        EmbByteReader in(bytes);
        in.Seek(9);
        const int64_t records = in.I32();
        in.Seek(28);
        const int64_t changesAt = in.I32();
        in.Seek(42);
        const int64_t tableAt = in.I32();
        auto text16 = [&in] { return in.Text(in.U16()); };

        in.Seek(tableAt + 5);
        const int16_t k = in.I16();
        if (k < 0 || k > kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
        PenCount = k;
        for (int16_t i = 1; i <= k; ++i) {
            in.Skip(5);
            text16();
            std::string name = TrimChar(text16(), false);
            text16();
            in.Skip(12);
            const uint8_t r = in.U8();
            const uint8_t g = in.U8();
            const uint8_t b = in.U8();
            if (name == "Unknown") name.clear();
            PalEnt& pen = Pens[static_cast<size_t>(i)];
            ChartUnknownMaker(pen, i, std::to_string(i), LangText(0x21FF));
            pen.FlossName[1] = name;
            pen.Colors[1] = RGB(r, g, b);
        }

        in.Seek(changesAt + 2);
        const int64_t changes = in.I32();
        if (changes < 0 || changes * 16 > static_cast<int64_t>(in.Left()))
            RaiseError(ErrImportPastEnd, "colour changes beyond the end");
        std::vector<uint8_t> changePens(static_cast<size_t>(changes) + 1, 0);
        for (int64_t j = 1; j <= changes; ++j) {
            in.Skip(4);
            changePens[static_cast<size_t>(j)] = static_cast<uint8_t>(in.I32() & 0xFF);
            in.Skip(8);
        }

        in.Seek(260);
        if (records < 0 || records * 3 > static_cast<int64_t>(in.Left()))
            RaiseError(ErrImportPastEnd, "records beyond the end");
        EmbReadStateReset(65536);
        int16_t pen = 1;
        int64_t seen = 0;
        for (int64_t i = 1; i <= records; ++i) {
            const uint8_t f = in.U8();
            const int32_t p = in.U8();
            const int32_t q = in.U8();
            const uint8_t kind = f & 0x9F;
            if (kind == 0x80 || kind == 0x81) {
                EmbMoveBy(f & 0x20 ? -q : q, f & 0x40 ? -p : p);
                ChartStoreMove(pen, kind == 0x81);
            } else if (kind == 0x88) {
                ++seen;
                if (seen > changes) RaiseError(ErrInvalidArgument, "more colour changes than the list holds");
                const uint8_t next = changePens[static_cast<size_t>(seen)];
                if (next != 0) {
                    if (next > PenCount) RaiseError(ErrSubscript, "colour change to a pen beyond the pens");
                    pen = next;
                }
            }
            if ((i & 0xFFFF) == 0) ImportProgress(0);
        }
        return EmbReaderFinish(false);
    });
}

} // namespace tme
