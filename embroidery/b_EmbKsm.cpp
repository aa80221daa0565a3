// KSM: a blank 512-byte header, then 3-byte records (|dy|, |dx|, control)
// whose control bytes also switch a jump mode on and off.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/c_Files.h"
#include "embroidery/b_EmbCompanion.h"
#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"

namespace tme {

namespace {

void KsmPutRecord(std::string& out, int32_t dy, int32_t dx, uint8_t control) {
    out.push_back(static_cast<char>(static_cast<uint8_t>(dy)));
    out.push_back(static_cast<char>(static_cast<uint8_t>(dx)));
    out.push_back(static_cast<char>(control));
}

} // namespace

bool EmbWriteKsm() {
    return EmbWriterRun("KSM", true, false, [](std::string& out) {
        out.assign(512, '\0');
        EmbMoveLimit[1] = 121.0f;
        EmbMoveLimit[0] = static_cast<float>(EmbMaxStitchLen());
        // The jump mode of the file: on after the first record and after a
        // colour change, off after 0x99. Every run of jumps is bracketed so
        // that a reader's mode always matches the record's kind.
        KsmPutRecord(out, 0, 0, 0x87);
        bool jumpMode = true;
        EmbFrameWalk(
            false,
            [&](int32_t) {
                KsmPutRecord(out, 0, 0, 0x9B);
                KsmPutRecord(out, 0, 0, 0x9C);
                jumpMode = true;
            },
            [&](int32_t, int32_t px, int32_t py, bool isJump, bool) {
                if (isJump && !jumpMode) {
                    KsmPutRecord(out, 0, 0, 0x97);
                    jumpMode = true;
                } else if (!isJump && jumpMode) {
                    KsmPutRecord(out, 0, 0, 0x99);
                    jumpMode = false;
                }
                // py is the move with y upward: the file's y axis.
                const uint8_t control = static_cast<uint8_t>(0x80 | (px < 0 ? 0x40 : 0) | (py < 0 ? 0x20 : 0));
                KsmPutRecord(out, std::abs(py), std::abs(px), control);
            });
        if (jumpMode) KsmPutRecord(out, 0, 0, 0x99);
        KsmPutRecord(out, 0, 0, 0x88);
        out.append(3, '\0');
        return true;
    });
}

int16_t EmbReadKsm() {
    return EmbReaderRun("KSM", [] {
        PatFormatVariant = 4;
        ImportIsEmb = -1;
        const std::string bytes = EmbImportBytes();
        PatFormatVersion = 1.0f;
        // The header is blank: its first byte that is not a space is a NUL
        // (or there is none).
        const std::string head = bytes.substr(0, 512);
        const size_t firstNonSpace = head.find_first_not_of(' ');
        if (firstNonSpace != std::string::npos && head[firstNonSpace] != '\0') return kReaderFalse;
        EmbByteReader in(bytes);
        in.Seek(512);   // a file shorter than its header ends too early

        EmbReadStateReset(65536);
        PenCount = 1;
        bool jumpMode = false;
        int32_t n = 0;
        // A last record cut short by the end of the file is left out.
        while (in.Left() >= 3) {
            int32_t dy = in.U8();
            int32_t dx = in.U8();
            const uint8_t control = in.U8();
            if (control & 0x20) dy = -dy;
            if (control & 0x40) dx = -dx;
            EmbMoveBy(dx, dy);
            if ((control & 0x1B) == 0x1B) {
                if (PenCount >= kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
                ++PenCount;
            }
            switch (control & 0x0F) {
            case 3: case 7: case 11: case 12: jumpMode = true; break;
            case 8: case 9: jumpMode = false; break;
            default: break;
            }
            // The first record is stored even at the start position.
            if (EmbStitchCount == 0 || EmbPositionIsNew(EmbCurX, EmbCurY)) {
                EmbStitchAppend(EmbCurX, EmbCurY, PenCount, jumpMode ? 1 : 0);
                Pens[static_cast<size_t>(PenCount)].UsedBy = EmbMachineStitchBit;
            }
            if ((++n & 0xFFFF) == 0) ImportProgress(0);
        }
        if (Pens[static_cast<size_t>(PenCount)].UsedBy == 0 && PenCount > 1) --PenCount;
        if (!EmbInfoFileRead()) {
            EmbColourFileRead();
            EmbPenFinish();
        }
        return EmbReaderFinish(false);
    });
}

} // namespace tme
