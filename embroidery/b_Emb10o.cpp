// 10O: headerless 3-byte records (control, |dy|, |dx|).
#include <algorithm>
#include <string>
#include <vector>

#include "core/c_Files.h"
#include "embroidery/b_EmbCompanion.h"
#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"

namespace tme {

namespace {

void TenoPutRecord(std::string& out, uint8_t control, int32_t dy, int32_t dx) {
    out.push_back(static_cast<char>(control));
    out.push_back(static_cast<char>(static_cast<uint8_t>(dy)));
    out.push_back(static_cast<char>(static_cast<uint8_t>(dx)));
}

} // namespace

bool EmbWrite10o() {
    return EmbWriterRun("10O", true, true, [](std::string& out) {
        EmbMoveLimit[1] = 127.0f;
        EmbMoveLimit[0] = static_cast<float>(EmbMaxStitchLen());
        TenoPutRecord(out, 0x8A, 0, 0);
        bool made = false;        // a stitch has been sewn
        bool changed = false;     // a colour change was written for this record
        int32_t current = 0;      // the record whose pieces are being written
        EmbFrameWalk(
            false,
            [&](int32_t) {
                TenoPutRecord(out, 0x85, 0, 0);
                changed = true;
            },
            [&](int32_t i, int32_t px, int32_t py, bool isJump, bool lastPiece) {
                if (i != current) {
                    current = i;
                    if (made && isJump && !changed) TenoPutRecord(out, 0x81, 0, 0);
                    changed = false;
                }
                const uint8_t control =
                    static_cast<uint8_t>(0x80 | (isJump ? 0x10 : 0) | (px < 0 ? 0x20 : 0) | (py < 0 ? 0x40 : 0));
                TenoPutRecord(out, control, std::abs(py), std::abs(px));
                if (!isJump) made = true;
                if (lastPiece && made && isJump) TenoPutRecord(out, 0x80, 0, 0);
            });
        TenoPutRecord(out, 0x87, 0, 0);
        return true;
    });
}

int16_t EmbRead10o() {
    return EmbReaderRun("10O", [] {
        PatFormatVariant = 6;
        ImportIsEmb = -1;
        const std::string bytes = EmbImportBytes();
        PatFormatVersion = 1.0f;
        if (bytes.size() % 3 != 0) return kReaderFalse;
        EmbByteReader in(bytes);
        EmbReadStateReset(65536);
        PenCount = 1;
        int32_t n = 0;
        while (in.Left() >= 3) {
            const uint8_t control = in.U8();
            int32_t dy = in.U8();
            int32_t dx = in.U8();
            const uint8_t low = control & 0x0F;
            if (low == 7) break;
            if (low == 10) continue;
            if (low == 5) {
                if (PenCount >= kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
                ++PenCount;
            }
            const bool isJump = (control & 0x11) != 0;
            if (control & 0x20) dx = -dx;
            if (control & 0x40) dy = -dy;
            EmbMoveBy(dx, dy);
            if (EmbPositionIsNew(EmbCurX, EmbCurY)) {
                EmbStitchAppend(EmbCurX, EmbCurY, PenCount, isJump ? 1 : 0);
                Pens[static_cast<size_t>(PenCount)].UsedBy = EmbMachineStitchBit;
            }
            if ((++n & 0xFFFF) == 0) ImportProgress(0);
        }
        if (!EmbInfoFileRead()) {
            EmbColourFileRead();
            // A pen that the colour file gave a number keeps it as a custom
            // colour's number.
            std::vector<std::string> numbers(static_cast<size_t>(PenCount) + 1);
            for (int16_t p = 1; p <= PenCount; ++p)
                if (Pens[static_cast<size_t>(p)].MakerCode[1].empty())
                    numbers[static_cast<size_t>(p)] = Pens[static_cast<size_t>(p)].FlossNo[1];
            EmbPenFinish();
            for (int16_t p = 1; p <= PenCount; ++p)
                if (!numbers[static_cast<size_t>(p)].empty())
                    Pens[static_cast<size_t>(p)].FlossNo[1] = numbers[static_cast<size_t>(p)];
        }
        return EmbReaderFinish(false);
    });
}

} // namespace tme
