// EXP: reading and writing.
#include <algorithm>
#include <string>

#include "core/c_Files.h"
#include "embroidery/b_EmbCompanion.h"
#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"

namespace tme {

// Writes through the callbacks handed to EmbFrameWalk: one emits colour changes, the other emits
// each piece of a move as a plain pair of bytes, or as a pair behind a two-byte control code. It
// gives up with false before writing anything if the colour changes do not fit.
bool EmbWriteExp() {
    return EmbWriterRun("EXP", true, false, [](std::string& out) {
        if (!EmbColourChangesFit("EXP")) return false;
        EmbMoveLimit[1] = 127.0f;
        // Neither limit exceeds 127, the largest positive step the reader's signed bytes can hold.
        EmbMoveLimit[0] = static_cast<float>(std::min<int16_t>(EmbMaxStitchLen(), 127));
        auto move = [&](int32_t px, int32_t py) {
            // The low byte keeps the sign in two's complement: -3 goes out as FD and reads back as
            // -3.
            out.push_back(static_cast<char>(static_cast<uint8_t>(px & 0xFF)));
            out.push_back(static_cast<char>(static_cast<uint8_t>(py & 0xFF)));
        };
        // The explicit length is needed because the code contains zero bytes, which would end a
        // plain C string early.
        EmbFrameWalk(
            false, [&](int32_t) { out.append("\x80\x01\x00\x00", 4); },
            [&](int32_t i, int32_t px, int32_t py, bool isJump, bool lastPiece) {
                const uint8_t flag = EmbStitches[static_cast<size_t>(i)].Flag;
                if (flag == 2 || flag == 3) {
                    // A trim pair is the trim code 80 80; a move to it first
                    // is a jump.
                    if (EmbTrimPartner(i)) return;
                    if (px != 0 || py != 0) {
                        out.append("\x80\x04", 2);
                        move(px, py);
                    }
                    // A move split into pieces gets its trim code once, after the last piece.
                    if (lastPiece) out.append("\x80\x80\x00\x00", 4);
                    return;
                }
                // Jumps carry the common control byte 04.
                if (isJump) out.append("\x80\x04", 2);
                move(px, py);
            });
        return true;
    });
}

int16_t EmbReadExp() {
    return EmbReaderRun("EXP", [] {
        PatFormatVariant = 2;
        ImportIsEmb = -1;
        const std::string bytes = EmbImportBytes();
        PatFormatVersion = 1.0f;
        EmbByteReader in(bytes);
        EmbReadStateReset(65536);
        PenCount = 1;
        int32_t n = 0;
        // A last record cut short by the end of the file is left out.
        while (in.Left() >= 2) {
            const uint8_t b = in.U8();
            // 80 marks a control code, so a plain stitch cannot have an x step of -128.
            if (b == 0x80) {
                const uint8_t c = in.U8();
                if (in.Left() < 2) break;
                const int32_t dx = in.S8();
                const int32_t dy = in.S8();
                // Any odd control byte counts as a colour change; 80 is even and falls through to
                // the trim test.
                if (c & 1) {
                    // A colour change; its move takes the needle on without
                    // a stitch.
                    if (PenCount >= kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
                    ++PenCount;
                    EmbMoveBy(dx, dy);
                    // The writer's 80 01 00 00 therefore advances the pen without storing a
                    // record.
                    if (dx != 0 || dy != 0) EmbStoreMove(PenCount, 1);
                } else if (c == 0x80) {
                    EmbTrimAppend(PenCount);
                } else {
                    EmbMoveBy(dx, dy);
                    EmbStoreMove(PenCount, 1);
                }
            } else {
                // The byte was read unsigned for the control test, so its sign is restored here.
                const int32_t dx = static_cast<int8_t>(b);
                const int32_t dy = in.S8();
                EmbMoveBy(dx, dy);
                EmbStoreMove(PenCount, 0);
            }
            if ((++n & 0xFFFF) == 0) ImportProgress(0);
        }
        // The colour file is consulted only when the info file gives nothing.
        if (!EmbInfoFileRead()) {
            EmbColourFileRead();
            EmbPenFinish();
        }
        return EmbReaderFinish(false);
    });
}

} // namespace tme
