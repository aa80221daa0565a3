// Tajima DST: reading and writing.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/b_Text.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbCompanion.h"
#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

constexpr int32_t kDstMaxRecords = 9999999;   // the 7 digits of "ST:"
constexpr int32_t kDstMaxColourChanges = 999;  // the 3 digits of "CO:"


// The right-aligned decimal field of a header line; a longer text keeps its
// rightmost characters.
std::string DstField(int64_t value, size_t width) {
    std::string s = std::to_string(value);
    if (s.size() > width) return s.substr(s.size() - width);
    return std::string(width - s.size(), ' ') + s;
}

void DstPutCode(std::string& out, int32_t code) {
    out.push_back(static_cast<char>((code >> 16) & 0xFF));
    out.push_back(static_cast<char>((code >> 8) & 0xFF));
    out.push_back(static_cast<char>(code & 0xFF));
}

int32_t DstMoveCode(int32_t px, int32_t py) {
    if (px < -121 || px > 121 || py < -121 || py > 121) RaiseError(ErrOverflow, "move beyond one DST record");
    return DstCodeTable[static_cast<size_t>(px + 121)][0] | DstCodeTable[static_cast<size_t>(py + 121)][1];
}

// The move of one record: the weights of its set bits.
void DstDecode(uint8_t b1, uint8_t b2, uint8_t b3, int32_t& dx, int32_t& dy) {
    dx = 0;
    dy = 0;
    auto add = [](uint8_t b, int32_t w, int32_t& x, int32_t& y) {
        if (b & 0x80) y += w;
        if (b & 0x40) y -= w;
        if (b & 0x20) y += 9 * w;
        if (b & 0x10) y -= 9 * w;
        if (b & 0x08) x -= 9 * w;
        if (b & 0x04) x += 9 * w;
        if (b & 0x02) x -= w;
        if (b & 0x01) x += w;
    };
    add(b1, 1, dx, dy);
    add(b2, 3, dx, dy);
    if (b3 & 0x20) dy += 81;
    if (b3 & 0x10) dy -= 81;
    if (b3 & 0x08) dx -= 81;
    if (b3 & 0x04) dx += 81;
}

} // namespace

void DstCodeTableBuild() {
    // Plus and minus bits of each weight 1, 3, 9, 27, 81 along x and y, as
    // (byte index 0..2, bit) pairs.
    struct Bits {
        int byte;
        int plus;
        int minus;
    };
    static const Bits kX[5] = {{0, 0x01, 0x02}, {1, 0x01, 0x02}, {0, 0x04, 0x08}, {1, 0x04, 0x08}, {2, 0x04, 0x08}};
    static const Bits kY[5] = {{0, 0x80, 0x40}, {1, 0x80, 0x40}, {0, 0x20, 0x10}, {1, 0x20, 0x10}, {2, 0x20, 0x10}};
    for (int n = -121; n <= 121; ++n) {
        int32_t codes[2] = {0x03, 0x03};
        for (int axis = 0; axis < 2; ++axis) {
            int v = n;
            for (int d = 0; d < 5; ++d) {
                int r = ((v % 3) + 3) % 3;   // balanced ternary digit
                int digit = r == 2 ? -1 : r;
                v = (v - digit) / 3;
                const Bits& b = axis == 0 ? kX[d] : kY[d];
                if (digit != 0) codes[axis] |= (digit > 0 ? b.plus : b.minus) << (8 * (2 - b.byte));
            }
        }
        DstCodeTable[static_cast<size_t>(n + 121)] = {codes[0], codes[1]};
    }
}

namespace {

// The label of the header: the design's title, else the file's name, in
// the 16 characters of the field (no CR inside).
std::string DstLabel() {
    std::string label = PatTitle.empty() ? FilePart(1 | 4, ExportFileName) : PatTitle;
    for (char& c : label)
        if (c == '\r' || c == '\n' || c == '\x1A') c = ' ';
    label.resize(16, ' ');
    return label;
}

// A signed header field: the sign, then the magnitude right-aligned.
std::string DstSigned(int64_t value, size_t width) {
    return std::string(value < 0 ? "-" : "+") + DstField(value < 0 ? -value : value, width);
}

} // namespace

bool EmbWriteDst() {
    return EmbWriterRun("DST", true, false, [](std::string& out) {
        if (!EmbColourChangesFit("DST")) return false;
        out.assign(512, ' ');
        DstCodeTableBuild();
        EmbReadStateReset(16777216);
        EmbMoveLimit[1] = 121.0f;
        EmbMoveLimit[0] = static_cast<float>(std::min<int16_t>(EmbMaxStitchLen(), 121));
        int64_t records = 0;
        int64_t changes = 0;
        auto put = [&](int32_t code) {
            DstPutCode(out, code);
            ++records;
        };
        // A trim is three jumps that bring the needle back where it stood:
        // 1.3 mm right and 0.1 mm down, then back in two steps. Machines and
        // programs that cut the thread after a run of jumps see it; the
        // design's place does not move.
        auto trim = [&] {
            put(0x450183);                                   // (+13, -1)
            put(DstMoveCode(-7, 0) | 0x80);
            put(DstMoveCode(-6, 1) | 0x80);
        };
        EmbFrameWalk(
            true,
            [&](int32_t) {
                put(0x0000C3);
                ++changes;
            },
            [&](int32_t i, int32_t px, int32_t py, bool isJump, bool lastPiece) {
                const uint8_t flag = EmbStitches[static_cast<size_t>(i)].Flag;
                if (flag == 2 || flag == 3) {
                    if (EmbTrimPartner(i)) return;
                    if (px != 0 || py != 0) put(DstMoveCode(px, py) | 0x80);
                    if (lastPiece) trim();
                    return;
                }
                put(DstMoveCode(px, py) | (isJump ? 0x80 : 0));
            });
        if (records > kDstMaxRecords || changes > kDstMaxColourChanges) {
            const std::string file = FilePart(1, ExportFileName);
            EmbWriteMessage = changes > kDstMaxColourChanges
                                  ? LangText(0x21F0, file, "DST", std::to_string(kDstMaxColourChanges))
                                  : LangText(0x21FB, file, "DST", std::to_string(kDstMaxRecords));
            return false;
        }
        // The extents are magnitudes; AX and AY the needle's end position
        // from the start, with its sign.
        std::string header;
        header += "LA:" + DstLabel() + "\r";
        header += "ST:" + DstField(records, 7) + "\r";
        header += "CO:" + DstField(changes, 3) + "\r";
        header += "+X:" + DstField(EmbMaxX, 5) + "\r";
        header += "-X:" + DstField(-static_cast<int64_t>(EmbMinX), 5) + "\r";
        header += "+Y:" + DstField(EmbMaxY, 5) + "\r";
        header += "-Y:" + DstField(-static_cast<int64_t>(EmbMinY), 5) + "\r";
        header += "AX:" + DstSigned(EmbCurX, 5) + "\r";
        header += "AY:" + DstSigned(EmbCurY, 5) + "\r";
        header += "MX:" + DstField(0, 6) + "\r";
        header += "MY:" + DstField(0, 6) + "\r";
        header += "PD:******\r\x1A";
        header.resize(512, ' ');
        out.replace(0, 512, header);
        out += std::string("\x00\x00\xF3\x1A", 4);
        return true;
    });
}

int16_t EmbReadDst() {
    return EmbReaderRun("DST", [] {
        PatFormatVariant = 1;
        ImportIsEmb = -1;
        const std::string bytes = EmbImportBytes();
        std::string head = bytes.substr(0, 128);
        head.resize(128, '\0');
        PatFormatVersion = 1.0f;
        if (head.compare(0, 3, "LA:") != 0) return kReaderFalse;
        const size_t st = head.find("ST:");
        const size_t co = st == std::string::npos ? std::string::npos : head.find("CO:", st + 3);
        if (co == std::string::npos || co < st + 4) RaiseError(ErrInvalidArgument, "header without ST: and CO:");
        const double announcedValue = LeadingValue(head.substr(st + 3, co - st - 4));
        const int64_t announced =
            std::isfinite(announcedValue) && std::fabs(announcedValue) < 1e12 ? static_cast<int64_t>(announcedValue) : -1;
        EmbByteReader in(bytes);
        in.Seek(512);

        EmbReadStateReset(16777216);
        PenCount = 1;
        bool seen = false;
        int64_t n = 0;
        // The positions before each jump since the last stitch: a run of two
        // or more jumps that comes back to where one of them started is a
        // trim at that place.
        std::vector<std::pair<int32_t, int32_t>> run;
        bool ended = false;
        while (in.Left() >= 3) {
            const uint8_t b1 = in.U8();
            const uint8_t b2 = in.U8();
            const uint8_t b3 = in.U8();
            if ((b3 & 0xF3) == 0xF3) {   // the end record; what follows is not design
                ended = true;
                break;
            }
            ++n;
            int32_t dx = 0, dy = 0;
            DstDecode(b1, b2, b3, dx, dy);
            const uint8_t kind = b3 & 0xC0;
            if (kind == 0x80) {
                run.emplace_back(EmbCurX, EmbCurY);
                EmbMoveBy(dx, dy);
                EmbStoreMove(PenCount, 1);
                for (size_t k = run.size(); k-- > 0;) {
                    const size_t jumps = run.size() - k;
                    if (jumps >= 2 && run[k] == std::make_pair(EmbCurX, EmbCurY)) {
                        EmbPopRecords(static_cast<int32_t>(jumps));
                        EmbTrimAppend(PenCount);
                        run.clear();
                        break;
                    }
                }
            } else if (kind == 0xC0) {
                EmbMoveBy(dx, dy);
                run.clear();
                if (seen) {
                    if (PenCount >= kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
                    ++PenCount;
                }
            } else {
                EmbMoveBy(dx, dy);
                EmbStoreMove(PenCount, 0);
                run.clear();
                seen = true;
            }
            if ((n & 0xFFFF) == 0) ImportProgress(0);
        }
        // Writers differ on whether the count takes in the end record: both
        // agree with the file.
        if (announced >= 0 && !(ended && announced == n + 1)) EmbCountNotice(announced, n);
        if (Pens[static_cast<size_t>(PenCount)].UsedBy == 0 && PenCount > 1) --PenCount;
        if (!EmbInfoFileRead()) {
            EmbColourFileRead();
            EmbPenFinish();
        }
        // Jumps and trims after the last stitch belong to the pen of that
        // stitch: the pens that colour changes or an end record opened after
        // it hold no stitch and are dropped (a pen that stitched is never
        // dropped).
        int32_t first = EmbStitchCount + 1;
        while (first > 1 && EmbStitches[static_cast<size_t>(first - 1)].Flag >= 1 &&
               EmbStitches[static_cast<size_t>(first - 1)].Flag <= 3)
            --first;
        if (first > 1 && first <= EmbStitchCount) {
            const int16_t stitched = EmbStitches[static_cast<size_t>(first - 1)].Pen;
            for (int32_t i = first; i <= EmbStitchCount; ++i) {
                PointRecord& r = EmbStitches[static_cast<size_t>(i)];
                if (r.Pen > stitched) r.Pen = stitched;
            }
            if (PenCount > stitched) PenCount = stitched;
        }
        // The design's box is that of its records: a trim's excursion and the
        // moves of colour changes leave no mark.
        EmbBoxFromRecords(16777216);
        return EmbReaderFinish(false);
    });
}

} // namespace tme
