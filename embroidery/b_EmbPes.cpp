// PES: reading the stitch blocks of the design's object section.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbCompanion.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "embroidery/b_EmbThreads.h"
#include "formats/b_OwnFileTest.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

constexpr int16_t kPesBlockEnd = static_cast<int16_t>(0x8003);
// An embedded object in the place of a point: the bytes of the single 1.0
// (x 0, y 0x3F80), then 40 bytes of its own.
constexpr int16_t kPesSkipMark = 0x3F80;

int16_t PesColourIndex(int16_t raw) {
    int16_t c = static_cast<int16_t>(raw & 0xFF);
    if (c == 74) return 53;
    if (c > 65) c = static_cast<int16_t>(c - 66);
    return c;
}

struct PesThread {
    std::string Catalog;
    int32_t Colour = -1;
    std::string Description;
    std::string Brand;
};

// True when the colour list that follows the last block stands at the
// reader's place: its count, then the block and the colour index of each
// colour, every block one of those read, in their order, with the colour its
// header gave. The reader's place does not change. A list after stitches
// names at least their colour: there a zero is the x of a point.
bool PesColourListAt(EmbByteReader& in, const std::vector<int16_t>& blockColours, bool stitched) {
    const size_t at = in.Pos();
    bool list = false;
    if (in.Left() >= 2) {
        const int16_t n = in.I16();
        if (n >= (stitched ? 1 : 0) && static_cast<size_t>(n) <= blockColours.size() &&
            in.Left() >= 4 * static_cast<size_t>(n)) {
            list = true;
            int32_t previous = -1;
            for (int16_t j = 0; j < n && list; ++j) {
                const int16_t block = in.I16();
                const int16_t colour = in.I16();
                list = block > previous && static_cast<size_t>(block) < blockColours.size() &&
                       colour == blockColours[static_cast<size_t>(block)];
                previous = block;
            }
        }
    }
    in.Seek(static_cast<int64_t>(at));
    return list;
}

// The box of the points read starts from the first of them: a design wholly
// left of or below the origin is measured by its own extent.
void PesBoxClear() {
    EmbMinX = EmbMinY = std::numeric_limits<int32_t>::max();
    EmbMaxX = EmbMaxY = std::numeric_limits<int32_t>::min();
}

void PesBoxTake(int32_t x, int32_t y) {
    EmbMinX = std::min(EmbMinX, x);
    EmbMaxX = std::max(EmbMaxX, x);
    EmbMinY = std::min(EmbMinY, y);
    EmbMaxY = std::max(EmbMaxY, y);
}

// The PEC stitch list begins after the section's 512-byte header and its
// stitch header: two bytes, the 3-byte offset of the picture, three bytes,
// and four shorts (the design's width and height and two more).
constexpr int64_t kPecStitchesAt = 528;   // from the start of the PEC section
constexpr uint8_t kPecEnd = 0xFF;         // the end mark of the stitch list

// A coordinate of the PEC stitch list: one byte of 7 bits, or (high bit set)
// two bytes of 12 bits whose flags 0x10 (a jump) and 0x20 (a trim) mark the
// move.
int32_t PecCoordinate(EmbByteReader& in, uint8_t first, bool& jump, bool& trim) {
    if (first & 0x80) {
        if (first & 0x10) jump = true;
        if (first & 0x20) trim = true;
        int32_t v = ((first & 0x0F) << 8) | in.U8();
        if (v & 0x800) v -= 0x1000;
        return v;
    }
    return (first & 0x40) ? first - 0x80 : first;
}

// Where the PEC stitch list must have ended: at the section's picture, whose
// offset from byte 512 of the section stands in the 3 bytes at 514; the end
// of the file when that offset says nothing usable.
size_t PecStitchesEnd(EmbByteReader& in, int64_t pecOffset) {
    in.Seek(pecOffset + 514);
    const uint32_t graphic = in.U8() | (static_cast<uint32_t>(in.U8()) << 8) | (static_cast<uint32_t>(in.U8()) << 16);
    const uint64_t end = static_cast<uint64_t>(pecOffset) + 512 + graphic;
    if (graphic < kPecStitchesAt - 512 || end > in.Size()) return in.Size();
    return static_cast<size_t>(end);
}

// The stitches of the PEC section (y pointing down, as the design's blocks):
// colour changes FE B0 xx, the end mark FF, the section's picture after it.
// Pens get the PEC colour indexes as floss numbers.
void PecStitchesRead(EmbByteReader& in, int64_t pecOffset) {
    const size_t end = PecStitchesEnd(in, pecOffset);
    in.Seek(pecOffset + 48);
    const int32_t changes = in.U8();
    std::vector<int32_t> indexes;
    for (int32_t k = 0; k <= changes && k < kPensMax; ++k) indexes.push_back(in.U8());
    in.Seek(pecOffset + kPecStitchesAt);
    EmbReadStateReset(65536);
    PenCount = 1;
    Pens[1].FlossNo[1] = std::to_string(indexes.empty() ? 0 : PesColourIndex(static_cast<int16_t>(indexes[0])));
    bool ended = false;
    int32_t n = 0;
    // Every piece is read only when it lies wholly before the picture: a
    // piece cut short by it ends the list.
    while (in.Pos() < end) {
        const size_t at = in.Pos();
        const uint8_t b1 = in.U8();
        if (b1 == kPecEnd) {
            ended = true;
            break;
        }
        if (b1 == 0xFE) {
            if (at + 3 > end) break;
            if (in.U8() == 0xB0) {
                in.Skip(1);   // the colour slot
                if (PenCount >= kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
                ++PenCount;
                const size_t k = static_cast<size_t>(PenCount - 1);
                Pens[static_cast<size_t>(PenCount)].FlossNo[1] =
                    std::to_string(k < indexes.size() ? PesColourIndex(static_cast<int16_t>(indexes[k])) : 0);
                continue;
            }
            in.Seek(static_cast<int64_t>(at) + 1);
        }
        // A move: x and then y, each one byte, or two with the high bit set.
        if ((b1 & 0x80) && at + 2 >= end) break;
        bool jump = false, trim = false;
        const int32_t dx = PecCoordinate(in, b1, jump, trim);
        if (in.Pos() >= end) break;
        const uint8_t b2 = in.U8();
        if ((b2 & 0x80) && in.Pos() >= end) break;
        const int32_t dy = PecCoordinate(in, b2, jump, trim);
        // A trim cuts the thread where the needle stands; the move that
        // carries it is made without sewing.
        if (trim) EmbTrimAppend(PenCount);
        EmbMoveBy(dx, dy);
        if (!trim || dx != 0 || dy != 0) EmbStoreMove(PenCount, (jump || trim) ? 1 : 0);
        if ((++n & 0xFFFF) == 0) ImportProgress(0);
    }
    // A list that runs into the picture lacks its end mark; one with nothing
    // at all before the picture is an empty design.
    if (!ended && in.Pos() > static_cast<size_t>(pecOffset + kPecStitchesAt))
        EmbReadNotice = LangText(0x21EC, FilePart(1, ImportFileName));
}

} // namespace

int16_t EmbReadPes() {
    return EmbReaderRun("PES", [] {
        PatFormatVariant = 3;
        ImportIsEmb = -1;
        const std::string bytes = EmbImportBytes();
        if (bytes.size() < 4 || bytes.compare(0, 4, "#PES") != 0) return kReaderFalse;
        EmbByteReader in(bytes);
        in.Seek(4);
        const double versionValue = LeadingValue(in.Text(4));
        const int32_t version = std::isfinite(versionValue) && std::fabs(versionValue) < 1e6 ? CLng(versionValue) : 0;
        PatFormatVersion = static_cast<float>(version);
        const int32_t pecOffset = in.I32();
        in.Skip(4);
        PatTitle = TrimChar(in.Text8(), true);
        const bool threadList = version == 50 || version == 56 || version == 60;

        const std::string head = bytes.substr(0, 4096);
        const size_t embOne = head.find("CEmbOne");
        const size_t sewSeg = head.find("CSewSeg");
        // A PEC section that the file really holds ("LA:" where the header
        // points).
        const bool pecThere = pecOffset > 0 && static_cast<uint64_t>(pecOffset) + kPecStitchesAt <= bytes.size() &&
                              bytes.compare(static_cast<size_t>(pecOffset), 3, "LA:") == 0;
        std::vector<int32_t> threadOfPen{0, 0};
        bool fromPec = false;
        if (embOne == std::string::npos || sewSeg == std::string::npos) {
            // A design whose stitches are only in its PEC section.
            if (!pecThere) return kReaderFalse;
            PecStitchesRead(in, pecOffset);
            fromPec = true;
        } else {
            // The blocks end where the PEC section begins: its header text is
            // never read as points.
            const std::string blockBytes =
                pecOffset > static_cast<int64_t>(sewSeg) && static_cast<uint64_t>(pecOffset) <= bytes.size()
                    ? bytes.substr(0, static_cast<size_t>(pecOffset))
                    : bytes;
            EmbByteReader blocks(blockBytes);
            blocks.Seek(static_cast<int64_t>(embOne) + 53);
            PatWidth = blocks.I16();
            PatHeight = blocks.I16();
            // The first block: its kind (non-zero: a jump block, whose first
            // point is where the needle stands), colour and point count.
            blocks.Seek(static_cast<int64_t>(sewSeg) + 7);
            const int16_t firstKind = blocks.I16();
            // The colour index each block's header gives, as it stands.
            std::vector<int16_t> blockColours{blocks.I16()};
            int16_t c = PesColourIndex(blockColours.back());
            Pens[1].FlossNo[1] = std::to_string(c);
            // The thread-list entry of each pen: its block's colour index + 1.
            threadOfPen = {0, c + 1};

            // The colour count of the PEC section's header, which tells a
            // block's end from a point that its count left out.
            int32_t colourCount = 0;
            if (!threadList && pecOffset >= 0 && static_cast<uint64_t>(pecOffset) + 48 < bytes.size())
                colourCount = static_cast<uint8_t>(bytes[static_cast<size_t>(pecOffset) + 48]) + 1;
            // The point counts are taken unsigned: a block of 32768 points or
            // more is read whole.
            int64_t blockCount = blocks.U16();
            int64_t count = blockCount;
            EmbReadStateReset(65536);
            PesBoxClear();
            // A jump block's first point is where the needle stands and every
            // later point is a jump; every point of a stitch block is a stitch,
            // one at the place of the point before it too (the first stitch
            // where a jump lands, stitches repeated at one point).
            bool jumpBlock = firstKind != 0;
            bool blockStart = true;
            bool jumpNext = false;   // after an embedded object: the next point is a jump
            bool reuse = false;
            bool rebuild = false;
            PenCount = 1;
            try {
                for (;;) {
                    bool ended = false;
                    int16_t m = 0, t = 0;
                    for (int64_t k = 0; k < count; ++k) {
                        const int16_t x = blocks.I16();
                        const int16_t y = blocks.I16();
                        if (x == kPesBlockEnd) {
                            m = kPesBlockEnd;
                            t = y;
                            ended = true;
                            break;
                        }
                        if (x == 0 && y == kPesSkipMark) {
                            blocks.Skip(40);
                            jumpNext = true;
                            blockStart = false;
                            continue;
                        }
                        const bool first = blockStart;
                        blockStart = false;
                        if (jumpBlock && first && !jumpNext) {
                            const PointRecord& last = EmbStitches[static_cast<size_t>(EmbStitchCount)];
                            reuse = EmbStitchCount > 0 && last.Flag == 1 && last.X == x && last.Y == y;
                        } else if (jumpBlock || jumpNext) {
                            if (EmbPositionIsNew(x, y) || EmbStitchCount == 0) {
                                if (reuse) {
                                    EmbStitches[static_cast<size_t>(EmbStitchCount)] = PointRecord{x, y, PenCount, 1};
                                    rebuild = true;
                                } else {
                                    EmbStitchAppend(x, y, PenCount, 1);
                                }
                                PesBoxTake(x, y);
                            }
                            reuse = false;
                            jumpNext = false;
                        } else {
                            EmbStitchAppend(x, y, PenCount, 0);
                            PesBoxTake(x, y);
                        }
                    }
                    ImportProgress(0);
                    if (!ended) {
                        // The last block is followed by the colour list (its
                        // count, then the block and colour of each colour):
                        // the blocks end there.
                        if (PesColourListAt(blocks, blockColours, EmbStitchCount > EmbJumpCount)) break;
                        m = blocks.I16();
                        t = blocks.I16();
                    }
                    if (m == kPesBlockEnd) {
                        // Another block: its kind, colour and point count.
                        jumpBlock = t != 0;
                        blockStart = true;
                        blockColours.push_back(blocks.I16());
                        c = PesColourIndex(blockColours.back());
                        if (!jumpBlock && std::to_string(c) != Pens[static_cast<size_t>(PenCount)].FlossNo[1]) {
                            if (PenCount >= kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
                            ++PenCount;
                            Pens[static_cast<size_t>(PenCount)].FlossNo[1] = std::to_string(c);
                            threadOfPen.push_back(c + 1);
                        }
                        blockCount = blocks.U16();
                        count = blockCount;
                    } else if (m == 1) {
                        // Two bytes, then a zero that ends the blocks, or
                        // else 16 bytes and as many points again as the last
                        // block had.
                        blocks.Skip(2);
                        if (blocks.I16() == 0) break;
                        blocks.Skip(16);
                        count = blockCount;
                    } else if (m != colourCount - 1 && m != colourCount && m != PenCount && m != PenCount + 1) {
                        // No mark: the four bytes were a point that the
                        // block's count left out.
                        blocks.Seek(static_cast<int64_t>(blocks.Pos()) - 4);
                        count = 1;
                    } else {
                        break;
                    }
                }
            } catch (const RuntimeError& e) {
                // Blocks that run into the PEC section end there; the points
                // read so far stay, and the file is said to end early.
                if (e.Number != ErrImportPastEnd || !pecThere) throw;
                EmbReadNotice = LangText(0x21EC, FilePart(1, ImportFileName));
            }
            if (rebuild) {
                PesBoxClear();
                for (int32_t i = 1; i <= EmbStitchCount; ++i)
                    PesBoxTake(EmbStitches[static_cast<size_t>(i)].X, EmbStitches[static_cast<size_t>(i)].Y);
            }
            // No stitch in the blocks: the PEC section may hold the design.
            if (EmbStitchCount == 0 && pecThere) {
                EmbReadNotice.clear();
                PecStitchesRead(in, pecOffset);
                fromPec = true;
            }
        }
        // The PEC section's colour blocks name chart colours only; the
        // header's thread list, one thread per block, names the threads.
        if (fromPec) threadOfPen.assign(static_cast<size_t>(PenCount) + 1, 0);

        // The threads kept aside for each pen from the file's thread list.
        std::vector<std::string> catalog(static_cast<size_t>(PenCount) + 1);
        std::vector<int32_t> keptColour(static_cast<size_t>(PenCount) + 1, -1);
        std::vector<bool> hasThread(static_cast<size_t>(PenCount) + 1, false);
        if (threadList) {
            in.Seek(16);
            for (int k = 0; k < 3; ++k) in.Text8();
            in.Skip(version == 60 ? 69 : 57);
            const int16_t threadCount = in.I16();
            std::vector<PesThread> threads(1);
            hasThread.assign(static_cast<size_t>(PenCount) + 1, false);
            for (int16_t j = 1; j <= threadCount; ++j) {
                PesThread th;
                th.Catalog = in.Text8();
                th.Colour = in.I32();
                in.Skip(4);
                th.Description = in.Text8();
                th.Brand = in.Text8();
                in.Skip(1);
                threads.push_back(std::move(th));
            }
            if (fromPec && threadCount == PenCount)
                for (int16_t i = 1; i <= PenCount; ++i) threadOfPen[static_cast<size_t>(i)] = i;
            for (int16_t i = 1; i <= PenCount; ++i) {
                const int32_t j = threadOfPen[static_cast<size_t>(i)];
                if (j < 1 || j >= static_cast<int32_t>(threads.size())) continue;
                const PesThread& th = threads[static_cast<size_t>(j)];
                PalEnt& p = Pens[static_cast<size_t>(i)];
                hasThread[static_cast<size_t>(i)] = true;
                catalog[static_cast<size_t>(i)] = th.Catalog;
                keptColour[static_cast<size_t>(i)] = th.Colour;
                p.FlossNo[1] = th.Description;
                p.MakerCode[1] = th.Brand == "MA Rayon"       ? "MAR"
                                 : th.Brand == "RA Polyester" ? "RAP"
                                 : th.Brand == "RA Rayon"     ? "RAR"
                                                              : "BRP";
            }
        }

        if (!EmbInfoFileRead()) {
            PecColorsLoad();
            for (int16_t i = 1; i <= PenCount; ++i) {
                PalEnt& p = Pens[static_cast<size_t>(i)];
                if (p.MakerCode[1].empty()) p.MakerCode[1] = "BRP";
                const std::string code = p.MakerCode[1];
                if (hasThread[static_cast<size_t>(i)]) {
                    // A thread of the file's own list: its colour, name and
                    // number are the file's, whatever its brand.
                    p.FlossName[1] = p.FlossNo[1];
                    p.FlossNo[1] = catalog[static_cast<size_t>(i)].empty() ? "#" + std::to_string(i)
                                                                           : catalog[static_cast<size_t>(i)];
                    p.Colors[1] = Color::FromLong(keptColour[static_cast<size_t>(i)]);
                    EmbPenMakerSet(p, code);
                } else if (code != "BRP") {
                    p.FlossName[1] = p.FlossNo[1];
                    p.FlossNo[1] = catalog[static_cast<size_t>(i)];
                    p.Colors[1] = Color::FromLong(keptColour[static_cast<size_t>(i)]);
                    EmbPenMakerSet(p, code);
                } else {
                    const double v = LeadingValue(p.FlossNo[1]);
                    if (v >= 1 && v <= 61) {
                        const ThreadTableEntry& e = ThreadTable[static_cast<size_t>(CInt(std::floor(v)))];
                        p.FlossNo[1] = std::to_string(e.Number);
                        p.FlossName[1] = e.Name;
                        p.Colors[1] = e.Colour;
                        EmbPenMakerSet(p, "BRP");
                    } else {
                        if (!catalog[static_cast<size_t>(i)].empty()) {
                            p.FlossNo[1] = catalog[static_cast<size_t>(i)];
                            p.Colors[1] = Color::FromLong(keptColour[static_cast<size_t>(i)]);
                        } else {
                            p.FlossNo[1] = "#" + std::to_string(i);
                            p.Colors[1] = Color(0);
                        }
                        p.FlossName[1].clear();
                        EmbPenMakerSet(p, "CUS");
                        p.MakerByte[1] = 253;
                        p.MakerFlagA = 254;
                        p.MakerFlagB = 254;
                        p.MakerName[1] = LangText(0x21FE);
                        p.MakerAlt[1] = p.MakerName[1];
                    }
                }
                p.SymbolFont = CfgSymbFont;
                p.Symbol = static_cast<int16_t>(std::min(i + 32, 255));
            }
        }
        return EmbReaderFinish(true);
    });
}

} // namespace tme
