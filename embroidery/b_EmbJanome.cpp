// JEF and SEW: reading both, writing JEF.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/b_Colors.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbCompanion.h"
#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "embroidery/b_EmbThreads.h"
#include "formats/b_OwnFileTest.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

constexpr int32_t kJanomeSewDataOffset = 7544;
constexpr int32_t kJanomeSewMaxColours = 24;   // the colour list ends where the block counts begin

// The Janome chart entry (1..78) nearest to the colour in luma and chroma;
// the lowest index wins a tie.
int32_t JanomeNearest(Color c) {
    const int64_t y = ColorComponent(0, c.Red(), c.Green(), c.Blue());
    const int64_t cb = ColorComponent(1, c.Red(), c.Green(), c.Blue());
    const int64_t cr = ColorComponent(2, c.Red(), c.Green(), c.Blue());
    int64_t best = 16777215;
    int32_t bestIndex = 0;
    for (int32_t k = 1; k <= 78; ++k) {
        const Color e = ThreadTable[static_cast<size_t>(k)].Colour;
        const int64_t dy = y - ColorComponent(0, e.Red(), e.Green(), e.Blue());
        const int64_t dcb = cb - ColorComponent(1, e.Red(), e.Green(), e.Blue());
        const int64_t dcr = cr - ColorComponent(2, e.Red(), e.Green(), e.Blue());
        const int64_t d = dy * dy + dcb * dcb + dcr * dcr;
        if (d < best) {
            best = d;
            bestIndex = k;
        }
    }
    return bestIndex;
}

} // namespace

namespace {

// The hoop a design of this size (0.1 mm) fits, as JEF numbers them.
int32_t JanomeHoop(int32_t width, int32_t height) {
    if (width < 500 && height < 500) return 1;     // 50 x 50 mm
    if (width < 1260 && height < 1100) return 3;   // 126 x 110 mm
    if (width < 1400 && height < 2000) return 2;   // 140 x 200 mm
    if (width < 2000 && height < 2000) return 4;   // 200 x 200 mm
    return 0;                                      // 110 x 110 mm
}

} // namespace

bool EmbWriteJef() {
    return EmbWriterRun("JEF", false, false, [](std::string& out) {
        if (!EmbColourChangesFit("JEF")) return false;
        const int32_t n = ExportPenCount;
        EmbPutLong(out, 0);
        EmbPutLong(out, 10);
        out.append(16, '\0');
        EmbPutLong(out, n);
        EmbPutLong(out, 0);
        EmbPutLong(out, -1);
        for (int k = 0; k < 4; ++k) EmbPutLong(out, 0);
        for (int k = 0; k < 16; ++k) EmbPutLong(out, -1);
        JanomeColorsLoad();
        // One chart colour per colour block, in stitching order.
        for (int32_t k = 1; k <= n; ++k) {
            const int16_t pen = ExportPenOrder.at(static_cast<size_t>(k));
            if (pen < 0 || pen > kPensMax) RaiseError(ErrSubscript, "pen beyond the pen table");
            EmbPutLong(out, JanomeNearest(Pens[static_cast<size_t>(pen)].Colors[1]));
        }
        for (int32_t k = 1; k <= n; ++k) EmbPutLong(out, 13);
        const auto dataOffset = static_cast<int32_t>(out.size());

        EmbReadStateReset(16777216);
        EmbMoveLimit[1] = 127.0f;
        EmbMoveLimit[0] = static_cast<float>(std::min<int16_t>(EmbMaxStitchLen(), 127));
        int32_t units = 0;
        auto step = [&](int32_t px, int32_t py, bool jump) {
            if (jump) {
                out.append("\x80\x02", 2);
                ++units;
            }
            out.push_back(static_cast<char>(static_cast<uint8_t>(px & 0xFF)));
            out.push_back(static_cast<char>(static_cast<uint8_t>(py & 0xFF)));
            ++units;
        };
        EmbFrameWalk(
            true,
            [&](int32_t) {
                // The colour change, then a zero move, as machines expect.
                out.append("\x80\x01\x00\x00", 4);
                units += 2;
            },
            [&](int32_t i, int32_t px, int32_t py, bool isJump, bool lastPiece) {
                const uint8_t flag = EmbStitches[static_cast<size_t>(i)].Flag;
                if (flag == 2 || flag == 3) {
                    // A trim is a jump that does not move (80 02 00 00).
                    if (EmbTrimPartner(i)) return;
                    if (px != 0 || py != 0) step(px, py, true);
                    if (lastPiece) step(0, 0, true);
                    return;
                }
                step(px, py, isJump);
            });
        out.append("\x80\x10", 2);
        EmbSetLong(out, 0, dataOffset);
        EmbSetLong(out, 28, CheckedAdd(units, int32_t{1}));
        // The design's size, its hoop, and the distances from its centre to
        // its edges and from its edges to those of the hoops of the four
        // slots (-1 for a hoop it does not fit): 110 x 110, 50 x 50 and
        // 140 x 200 mm, and the custom hoop, which is the 140 x 200 mm one
        // for a design that names none (as other programs write it).
        const int32_t width = EmbMaxX - std::min(EmbMinX, EmbMaxX);
        const int32_t height = EmbMaxY - std::min(EmbMinY, EmbMaxY);
        const int32_t halfW = (width + 1) / 2;
        const int32_t halfH = (height + 1) / 2;
        EmbSetLong(out, 32, JanomeHoop(width, height));
        EmbSetLong(out, 36, halfW);
        EmbSetLong(out, 40, halfH);
        EmbSetLong(out, 44, halfW);
        EmbSetLong(out, 48, halfH);
        static const int32_t kHoops[4][2] = {{1100, 1100}, {500, 500}, {1400, 2000}, {1400, 2000}};
        for (int h = 0; h < 4; ++h) {
            const int32_t ex = kHoops[h][0] / 2 - halfW;
            const int32_t ey = kHoops[h][1] / 2 - halfH;
            const bool fits = ex >= 0 && ey >= 0;
            const size_t at = 52 + 16 * static_cast<size_t>(h);
            EmbSetLong(out, at, fits ? ex : -1);
            EmbSetLong(out, at + 4, fits ? ey : -1);
            EmbSetLong(out, at + 8, fits ? ex : -1);
            EmbSetLong(out, at + 12, fits ? ey : -1);
        }
        return true;
    });
}

int16_t EmbReadJanome(int16_t mode) {
    return EmbReaderRun(mode == 2 ? "SEW" : "JEF", [mode] {
        PatFormatVariant = static_cast<int16_t>(mode + 6);
        PatFormatVersion = 1.0f;
        const std::string bytes = EmbImportBytes();
        ImportIsEmb = -1;
        EmbReadStateReset(65536);
        EmbByteReader in(bytes);
        int64_t units = 0;
        int64_t dataOffset = 0;
        if (mode == 1) {
            dataOffset = in.I32();
            in.Seek(24);
            const int32_t n = in.I32();
            units = in.I32();
            if (n < 0) RaiseError(ErrInvalidArgument, "negative colour count");
            if (n > kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
            in.Seek(116);
            in.Need(static_cast<int64_t>(n) * 4);
            PenCount = static_cast<int16_t>(n);
            for (int32_t k = 1; k <= n; ++k) Pens[static_cast<size_t>(k)].FlossNo[1] = std::to_string(in.I32());
        } else {
            const int16_t n = in.I16();
            if (n < 0 || n > kJanomeSewMaxColours) RaiseError(ErrInvalidArgument, "colour count beyond the header");
            PenCount = n;
            for (int16_t k = 1; k <= n; ++k) Pens[static_cast<size_t>(k)].FlossNo[1] = std::to_string(in.I16());
            in.Seek(50);
            for (int16_t k = 1; k <= n; ++k) units += in.I16();
            dataOffset = kJanomeSewDataOffset;
        }
        in.Seek(dataOffset);
        // The stitch data runs to the end code 80 10 (or the end of the
        // file); a unit count in the header that says otherwise is told.
        int16_t pen = 1;
        bool jump = false;
        int64_t read = 0;
        bool ended = false;
        while (in.Left() >= 2) {
            const uint8_t b1 = in.U8();
            const uint8_t b2 = in.U8();
            ++read;
            if (b1 == 0x80) {
                if (b2 == 0x10) {
                    ended = true;
                    break;
                }
                if (b2 == 1) {
                    if (pen >= kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
                    ++pen;
                    jump = false;
                    // The move that follows a colour change belongs to it: the
                    // needle goes on without a stitch.
                    if (in.Left() >= 2 && static_cast<uint8_t>(bytes[in.Pos()]) != 0x80) {
                        const int8_t dx = in.S8();
                        const int8_t dy = in.S8();
                        ++read;
                        EmbMoveBy(dx, dy);
                        if (dx != 0 || dy != 0) EmbStoreMove(pen, 1);
                    }
                } else if (b2 == 2) {
                    jump = true;
                }
            } else {
                const int8_t dx = static_cast<int8_t>(b1);
                const int8_t dy = static_cast<int8_t>(b2);
                EmbMoveBy(dx, dy);
                // A jump that does not move is a trim.
                if (jump && dx == 0 && dy == 0) EmbTrimAppend(pen);
                else EmbStoreMove(pen, jump ? 1 : 0);
                jump = false;
            }
            if ((read & 0xFFFF) == 0xFFFF) ImportProgress(0);
        }
        if (!ended) EmbReadNotice = LangText(0x21EC, FilePart(1, ImportFileName));
        else EmbCountNotice(units, read);
        if (!EmbInfoFileRead()) {
            JanomeColorsLoad();
            for (int16_t i = 1; i <= PenCount; ++i) {
                PalEnt& p = Pens[static_cast<size_t>(i)];
                const double v = LeadingValue(p.FlossNo[1]);
                const int32_t index = std::isfinite(v) && std::fabs(v) < 1e9 ? CLng(v) : -1;
                if (index < 0 || index > 255) RaiseError(ErrInvalidArgument, "colour index outside the chart");
                const ThreadTableEntry& e = ThreadTable[static_cast<size_t>(index)];
                p.FlossNo[1] = std::to_string(e.Number);
                p.FlossName[1] = e.Name;
                p.Colors[1] = e.Colour;
                EmbPenMakerSet(p, "JAN");
                p.SymbolFont = CfgSymbFont;
                p.Symbol = static_cast<int16_t>(std::min(i + 32, 255));
            }
        }
        return EmbReaderFinish(false);
    });
}

} // namespace tme
