// PES: reading the stitch blocks of the design's object section.
#include <algorithm>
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

constexpr int16_t kPesBlockEnd = static_cast<int16_t>(0x8003);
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

void PesBoxTake(int32_t x, int32_t y) {
    EmbMinX = std::min(EmbMinX, x);
    EmbMaxX = std::max(EmbMaxX, x);
    EmbMinY = std::min(EmbMinY, y);
    EmbMaxY = std::max(EmbMaxY, y);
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

        int32_t colourCount = 0;
        if (!threadList) {
            in.Seek(static_cast<int64_t>(pecOffset) + 48);
            colourCount = in.U8() + 1;
        }

        const std::string head = bytes.substr(0, 4096);
        const size_t embOne = head.find("CEmbOne");
        const size_t sewSeg = head.find("CSewSeg");
        if (embOne == std::string::npos || sewSeg == std::string::npos) return kReaderFalse;
        in.Seek(static_cast<int64_t>(embOne) + 53);
        PatWidth = in.I16();
        PatHeight = in.I16();
        in.Seek(static_cast<int64_t>(sewSeg) + 9);
        int16_t c = PesColourIndex(in.I16());
        Pens[1].FlossNo[1] = std::to_string(c);
        // The thread-list entry of each pen: its block's colour index + 1.
        std::vector<int32_t> threadOfPen{0, c + 1};

        int64_t count = in.I16();
        EmbReadStateReset(65536);
        int state = 2;
        bool reuse = false;
        bool rebuild = false;
        PenCount = 1;
        for (;;) {
            bool ended = false;
            int16_t m = 0, t = 0;
            for (int64_t k = 0; k < count; ++k) {
                const int16_t x = in.I16();
                const int16_t y = in.I16();
                if (x == kPesBlockEnd) {
                    m = kPesBlockEnd;
                    t = y;
                    ended = true;
                    break;
                }
                if (y == kPesSkipMark) {
                    in.Skip(40);
                    state = 1;
                    continue;
                }
                if (state == 2) {
                    const PointRecord& last = EmbStitches[static_cast<size_t>(EmbStitchCount)];
                    reuse = EmbStitchCount > 0 && last.Flag == 1 && last.X == x && last.Y == y;
                    state = 1;
                } else if (state == 1) {
                    if (EmbPositionIsNew(x, y)) {
                        if (reuse) {
                            EmbStitches[static_cast<size_t>(EmbStitchCount)] = PointRecord{x, y, PenCount, 1};
                            rebuild = true;
                        } else {
                            EmbStitchAppend(x, y, PenCount, 1);
                        }
                        PesBoxTake(x, y);
                        state = 0;
                    }
                    reuse = false;
                } else if (EmbPositionIsNew(x, y)) {
                    EmbStitchAppend(x, y, PenCount, 0);
                    PesBoxTake(x, y);
                }
            }
            if (!ended) {
                m = in.I16();
                t = in.I16();
            }
            ImportProgress(0);
            if (m == kPesBlockEnd) {
                state = t != 0 ? 2 : 0;
                c = PesColourIndex(in.I16());
                if (state == 0 && std::to_string(c) != Pens[static_cast<size_t>(PenCount)].FlossNo[1]) {
                    if (PenCount >= kPensMax) RaiseError(ErrSubscript, "more colours than the pen table holds");
                    ++PenCount;
                    Pens[static_cast<size_t>(PenCount)].FlossNo[1] = std::to_string(c);
                    threadOfPen.push_back(c + 1);
                }
                count = in.U16();
            } else if (m == 1) {
                in.Skip(2);
                if (in.I16() == 0) break;
                in.Skip(16);
            } else if (m != colourCount - 1 && m != colourCount && m != PenCount && m != PenCount + 1) {
                // Not a block mark: the four bytes were a point.
                in.Seek(static_cast<int64_t>(in.Pos()) - 4);
                count = 1;
            } else {
                break;
            }
        }
        if (rebuild) {
            EmbMinX = EmbMinY = 65536;
            EmbMaxX = EmbMaxY = 0;
            for (int32_t i = 1; i <= EmbStitchCount; ++i)
                PesBoxTake(EmbStitches[static_cast<size_t>(i)].X, EmbStitches[static_cast<size_t>(i)].Y);
        }

        // The threads kept aside for each pen from the file's thread list.
        std::vector<std::string> catalog(static_cast<size_t>(PenCount) + 1);
        std::vector<int32_t> keptColour(static_cast<size_t>(PenCount) + 1, -1);
        if (threadList) {
            in.Seek(16);
            for (int k = 0; k < 3; ++k) in.Text8();
            in.Skip(version == 60 ? 69 : 57);
            const int16_t threadCount = in.I16();
            std::vector<PesThread> threads(1);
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
            for (int16_t i = 1; i <= PenCount; ++i) {
                const int32_t j = threadOfPen[static_cast<size_t>(i)];
                if (j < 1 || j >= static_cast<int32_t>(threads.size())) continue;
                const PesThread& th = threads[static_cast<size_t>(j)];
                PalEnt& p = Pens[static_cast<size_t>(i)];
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
                if (code != "BRP") {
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
