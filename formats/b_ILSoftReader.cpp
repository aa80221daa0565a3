/*
 * Rebuilds a pattern from an I.L.Soft file, whose signature and version select a variant.
 * ILSoftReadBody takes the stream strictly in order: cells through one of three decoders, then
 * colours, thread texts, elements and notes. ILSoftStreamState carries the write position through
 * the cell stream, and also the box that cells and elements widen. Stitches mark the pens they
 * use, and ILSoftFinish, which must run last, drops unmarked pens, renumbers the others and crops
 * the pattern to the box. Thread names come from the floss tables through ForeignThreadName.
 */
#include "formats/b_ILSoftReader.h"

#include <algorithm>
#include <cmath>

#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "core/b_TablesLoad.h"
#include "pattern/b_PatternDefinition.h"

namespace tme {

namespace {

constexpr uint8_t kILSoftUseCell = 1;
constexpr uint8_t kILSoftUseBack = 2;
constexpr uint8_t kILSoftUseKnot = 4;
constexpr uint8_t kILSoftUseBead = 8;

// What each variant holds: grid size, colour and text entries, bytes per
// colour and the last pen index.
struct ILSoftLayout {
    int32_t Grid;
    int32_t Colours;   // entries 0..Colours-1
    int32_t ColourBytes;
    int32_t Texts;     // entries 0..Texts-1
    int32_t LastPen;
};

// Variant 0, the Gold signature with another version, gets grid 0: ILSoftReadBody then takes the
// size from the header and reads no cell stream. LastPen 71 covers the 64 colours of variant 4 and
// its eight further ones.
ILSoftLayout ILSoftLayoutOf(int16_t variant) {
    switch (variant) {
    case 1:
    case 2: return {1000, 200, 4, 200, 199};
    case 3: return {500, 150, 4, 125, 149};
    case 4: return {300, 64, 3, 64, 71};
    default: return {0, 1, 4, 1, 0};
    }
}

std::string ILSoftField(EmbByteReader& r, int64_t n) { return TrimChar(r.Text(n), true); }

// Marks a pen's use bits; a pen outside the file's pen numbers is damage.
void ILSoftMark(int32_t pen, uint8_t bit) {
    if (pen < 0 || pen > 255) RaiseError(ErrSubscript, "pen number beyond the pen table");
    Pens[static_cast<size_t>(pen)].UsedBy |= bit;
}

// P and L count from 0 and the grid from 1, hence the + 1. Pen 0 is an empty quarter and is not
// marked.
void ILSoftStore(const ILSoftStreamState& st, const std::array<int16_t, 4>& q) {
    CellRecordFindAdd(st.P + 1, st.L + 1, CellGrid, CellRecords, CellRecord{q[0], q[1], q[2], q[3], 0});
    for (int16_t pen : q)
        if (pen != 0) ILSoftMark(pen, kILSoftUseCell);
}

bool ILSoftInside(const ILSoftStreamState& st) {
    return st.P >= 0 && st.P <= PatWidth - 1 && st.L >= 0 && st.L <= PatHeight - 1;
}

// Called before a cell is placed, not after, so a filled last row leaves P equal to G, which
// ILSoftStreamEnd relies on. One subtraction is enough, since callers advance by at most 25 cells
// between wraps.
void ILSoftWrap(ILSoftStreamState& st) {
    if (st.P > st.G - 1) {
        ++st.L;
        st.P -= st.G;
    }
}

// Cells of a run of variants 3 and 4: (257 - x) \ 2.
int32_t ILSoftRunCells(int32_t low) { return (257 - low) / 2; }

// Cells of an empty run token of variants 1 and 2.
int32_t ILSoftEmptyRun(int32_t b) {
    // After that, every four values make the run one cell shorter: 158 to 161 give 24, 162 gives
    // 23, 249 gives 2.
    if (b <= 157) return 25;
    if (b <= 249) return 24 - (b - 158) / 4;
    return 1;
}

void ILSoftFullCross(ILSoftStreamState& st, int16_t pen) {
    if (ILSoftInside(st)) {
        ILSoftStore(st, {pen, pen, pen, pen});
        st.Widen(static_cast<float>(st.P), static_cast<float>(st.L));
    }
}

// The end of a variant 3 or 4 stream must lie exactly behind the last cell.
void ILSoftStreamEnd(const ILSoftStreamState& st) {
    // The last cell advances P without a wrap, so on the 500 grid a complete stream ends at L 499,
    // P 500.
    if (st.L != st.G - 1 || st.P != st.G) RaiseError(ErrInvalidArgument, "cell stream ends in the wrong place");
}

std::string ILSoftLeft(const std::string& t, size_t n) { return t.substr(0, std::min(n, t.size())); }
std::string ILSoftRight(const std::string& t, size_t from) { return from < t.size() ? t.substr(from) : std::string(); }

std::string ILSoftMakerOfText(const std::string& maker) {
    static const std::pair<const char*, const char*> kMakers[] = {
        {"DMC", "DMC"},      {"Anchor", "ANC"},   {"Madeira", "MAD"},  {"Appleton", "APP"},
        {"Kreinik", "KRE"},  {"Rajmahal", "RAJ"}, {"Mill Hill", "MHB"},
    };
    for (const auto& [text, code] : kMakers)
        if (maker == text) return code;
    return "CUS";
}

} // namespace

// Writes name only when the number is found, so a caller can try one maker after another on the
// same name. DMC has its own count and text table; for the others kind both picks the table and
// tells FlossFind how to search it. An index below 1 means not found.
bool ForeignThreadName(const std::string& maker, const std::string& number, std::string& name) {
    if (maker == "DMC") {
        if (FlossDmcCount < 1) return false;
        const int16_t found = FlossFind(kFindDmcNumber, number, 1, FlossDmcCount);
        if (found < 1) return false;
        name = static_cast<size_t>(found) < DmcTexts.size() ? DmcTexts[static_cast<size_t>(found)] : std::string();
        return true;
    }
    int16_t kind = 0;
    if (maker == "ANC") kind = 3;
    else if (maker == "JPC") kind = 4;
    else if (maker == "MAD") kind = 6;
    else if (maker == "ANW") kind = 7;
    else if (maker == "DML") kind = 8;
    else if (maker == "APP") kind = 9;
    else if (maker == "RAJ") kind = 10;
    const int16_t table = FlossTableOfKind(kind);
    if (table == 0) return false;
    const int16_t count = FlossCounts[static_cast<size_t>(table)];
    if (count < 1) return false;
    const int16_t found = FlossFind(kind, number, 1, count);
    const auto& entries = FlossTables[static_cast<size_t>(table)];
    if (found < 1 || static_cast<size_t>(found) >= entries.size()) return false;
    name = entries[static_cast<size_t>(found)].Name;
    return true;
}

namespace {

// Looks thread t of pen p up by its maker; true when the pen changed maker.
bool ILSoftThreadNames(PalEnt& p, int t) {
    std::string& maker = p.MakerCode[t];
    std::string& number = p.FlossNo[t];
    std::string& name = p.FlossName[t];
    bool changed = false;
    if (maker == "ANC") {
        // The second list is tried only if the first lacks the number, so a number in both stays
        // ANC.
        if (!ForeignThreadName("ANC", number, name) && ForeignThreadName("ANW", number, name)) {
            maker = "ANW";
            changed = true;
        }
    } else if (maker == "APP" || maker == "MAD") {
        ForeignThreadName(maker, number, name);
    } else if (maker == "DMC") {
        // The DML list is searched without the number's first character: L310 as 310, L0 as 0.
        // That is why L0 is renamed to LEcru only after the lookup.
        if (ForeignThreadName("DMC", number, name)) {
            if (number == "Blanc") name = "White";
        } else if (ForeignThreadName("DML", ILSoftRight(number, 1), name)) {
            maker = "DML";
            changed = true;
        }
        if (number == "L0") number = "LEcru";
    } else if (maker == "RAJ") {
        // The list is searched with 0 for Ecru, while the pen shows Ecru for 0.
        ForeignThreadName("RAJ", number == "Ecru" ? std::string("0") : number, name);
        if (number == "0") number = "Ecru";
    }
    return changed;
}

// Reads the colour table entries first..last into the pens.
void ILSoftColours(EmbByteReader& r, int32_t first, int32_t last, int32_t bytes) {
    for (int32_t i = first; i <= last; ++i) {
        // Red is the lowest byte of the colour: 255, 128, 0 gives 255 + 256 * 128 = 33023. The
        // fourth byte of the longer entries is passed over.
        const int32_t red = r.U8(), green = r.U8(), blue = r.U8();
        if (bytes == 4) r.Skip(1);
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.Colors[1] = Color::FromLong(red + 256 * green + 65536 * blue);
        p.KindStrands = Pens[0].KindStrands;
        ImportProgress(0);
    }
}

// Element records up to the end mark; every coordinate widens the box.
void ILSoftElements(EmbByteReader& r, int16_t variant, ILSoftStreamState& st) {
    const auto widen = [&st](int32_t x, int32_t y) { st.Widen(x / 2.0f, y / 2.0f); };
    const auto i16 = [](int32_t v) { return static_cast<int16_t>(v); };
    if (variant == 4) {
        for (;;) {
            // Ends the list. Coordinates are half cells, at most 600 on the 300 grid of this
            // variant, but only 999 closes it.
            const int16_t first = r.I16();
            if (first == 999) break;
            const int32_t x1 = first, y1 = r.I16(), x2 = r.I16(), y2 = r.I16();
            // The pen is stored in the low byte, 56 too high: 57 is pen 1 and 120 is pen 64, the
            // first of the further colours.
            const int32_t pen = (r.I16() & 255) - 56;
            if (pen < 1) RaiseError(ErrSubscript, "back stitch of no pen");
            ILSoftMark(pen, kILSoftUseBack);
            // ILSoftFinish reads the lists from index 1 to the count, so each must already hold
            // just a filler entry 0 when reading starts.
            BackStitches.push_back(BSRecord{i16(x1), i16(x2), i16(y1), i16(y2), i16(pen), 0});
            ++BackStitchCount;
            widen(x1, y1);
            widen(x2, y2);
            ImportProgress(0);
        }
        return;
    }
    for (;;) {
        // A type outside 1 to 6 is the end mark. Types 1, 2, 3, 4 and 6 fill 14 bytes each,
        // counting the type and the two bytes skipped at the end.
        const int16_t type = r.I16();
        if (type < 1 || type > 6) break;
        if (type == 1 || type == 6) {
            int32_t x1 = r.I16(), y1 = r.I16(), x2 = r.I16(), y2 = r.I16();
            int32_t pen = r.I16();
            if (type == 1) {
                pen &= 255;
            } else {
                // Type 6 coordinates are thirty times finer; the division drops the remainder, so
                // 100 becomes 3.
                x1 /= 30;
                y1 /= 30;
                x2 /= 30;
                y2 /= 30;
                if (pen < 1) pen = 1;
            }
            ILSoftMark(pen, kILSoftUseBack);
            BackStitches.push_back(BSRecord{i16(x1), i16(x2), i16(y1), i16(y2), i16(pen), 0});
            ++BackStitchCount;
            widen(x1, y1);
            widen(x2, y2);
        } else if (type == 2 || type == 4) {
            const int32_t x = r.I16(), y = r.I16();
            r.Skip(4);
            const int32_t pen = r.I16();
            ILSoftMark(pen, type == 2 ? kILSoftUseKnot : kILSoftUseBead);
            const PointRecord point{i16(x), i16(y), i16(pen), 0};
            if (type == 2) {
                PointRecords.push_back(point);
                ++PointRecordCount;
            } else {
                Beads.push_back(point);
                ++BeadCount;
            }
            widen(x, y);
        } else if (type == 3) {
            const int32_t x1 = r.I16(), y1 = r.I16(), x2 = r.I16(), y2 = r.I16();
            r.Skip(2);
            // Lines carry pen 0 and mark no pen, so ILSoftFinish shifts them without mapping the
            // pen.
            LineRecords.push_back(BSRecord{i16(x1), i16(x2), i16(y1), i16(y2), 0, 1});
            ++LineRecordCount;
            widen(x1, y1);
            widen(x2, y2);
        }
        r.Skip(2);
        ImportProgress(0);
    }
}

// Drops the unused pens, renumbers the rest and crops the pattern to the
// box; the new grid is checked against the limits before it is made.
void ILSoftFinish(int32_t lastPen, const std::string& font, const ILSoftStreamState& st) {
    // Old pen number to new: used pens 2 and 5 become 1 and 2. map[0] stays 0, which keeps empty
    // quarters empty. Pens can be compacted in place because n is at most i, so a pen is read
    // before its slot is overwritten.
    std::array<int16_t, 256> map{};
    int16_t n = 0;
    for (int32_t i = 1; i <= lastPen; ++i) {
        if (Pens[static_cast<size_t>(i)].UsedBy == 0) continue;
        ++n;
        map[static_cast<size_t>(i)] = n;
        Pens[static_cast<size_t>(n)] = Pens[static_cast<size_t>(i)];
    }
    PenCount = n;
    for (int16_t k = 1; k <= PenCount; ++k) Pens[static_cast<size_t>(k)].SymbolFont = font;

    // Cells 10 to 19 give w = 10. Half cells round outwards: 3.5 becomes 3 on the left and 4 on
    // the right. Unlike a cast, floor takes -0.5 to -1.
    const int32_t xmin = static_cast<int32_t>(std::floor(st.XMin));
    const int32_t xmax = static_cast<int32_t>(std::floor(st.XMax + 0.5f));
    const int32_t ymin = static_cast<int32_t>(std::floor(st.YMin));
    const int32_t ymax = static_cast<int32_t>(std::floor(st.YMax + 0.5f));
    const int32_t w = xmax - xmin + 1, h = ymax - ymin + 1;
    if (w < 1 || h < 1) RaiseError(ErrSubscript, "the file holds no stitches");
    if (w > kGridCellsMax || h > kGridCellsMax) RaiseError(ErrSubscript, "stitches spread beyond the grid limits");

    const auto mapped = [&map](int16_t pen) -> int16_t {
        if (pen < 0 || pen > 255) RaiseError(ErrSubscript, "pen number beyond the pen map");
        return map[static_cast<size_t>(pen)];
    };
    CellGridArray grid;
    grid.Redim(w, h);
    // The pens inside the records change, so the table is built anew. It begins with a blank
    // record because index 0 in the grid means an empty cell.
    CellRecordTable records{CellRecord{}};
    for (int32_t r = 1; r <= h; ++r)
        for (int32_t c = 1; c <= w; ++c) {
            const int32_t x = c + xmin, y = r + ymin;
            // Elements may lie beyond the old grid and stretch the box past its edge; the cells
            // gained there stay empty.
            if (!CellGrid.InBounds(x, y)) continue;
            const int16_t index = CellGrid(x, y);
            if (index == 0) continue;
            CellRecord cell = CellRecords[static_cast<size_t>(index)];
            cell.PenTL = mapped(cell.PenTL);
            cell.PenTR = mapped(cell.PenTR);
            cell.PenBL = mapped(cell.PenBL);
            cell.PenBR = mapped(cell.PenBR);
            CellRecordFindAdd(c, r, grid, records, cell);
        }

    // Cells move by xmin, half-cell coordinates by twice that: with xmin 10, x 24 becomes 4.
    const int32_t dx = 2 * xmin, dy = 2 * ymin;
    const auto moved = [](int32_t v, int32_t d) {
        const int32_t m = v - d;
        if (m < INT16_MIN || m > INT16_MAX) RaiseError(ErrOverflow, "stitch outside the range");
        return static_cast<int16_t>(m);
    };
    for (int32_t i = 1; i <= BackStitchCount; ++i) {
        BSRecord& b = BackStitches[static_cast<size_t>(i)];
        b = BSRecord{moved(b.X1, dx), moved(b.X2, dx), moved(b.Y1, dy), moved(b.Y2, dy), mapped(b.Pen), b.Style};
    }
    for (int32_t i = 1; i <= LineRecordCount; ++i) {
        BSRecord& b = LineRecords[static_cast<size_t>(i)];
        b = BSRecord{moved(b.X1, dx), moved(b.X2, dx), moved(b.Y1, dy), moved(b.Y2, dy), b.Pen, b.Style};
    }
    for (auto* list : {&PointRecords, &Beads}) {
        const int32_t count = list == &PointRecords ? PointRecordCount : BeadCount;
        for (int32_t i = 1; i <= count; ++i) {
            PointRecord& p = (*list)[static_cast<size_t>(i)];
            p = PointRecord{moved(p.X, dx), moved(p.Y, dy), mapped(p.Pen), p.Flag};
        }
    }
    CellGrid = std::move(grid);
    CellRecords = std::move(records);
    PatWidth = static_cast<int16_t>(w);
    PatHeight = static_cast<int16_t>(h);
}

int16_t ILSoftReadBody() {
    const std::string bytes = EmbImportBytes();
    EmbByteReader r(bytes);
    // The two version words and the 22-character signature. A shorter file is answered as not of
    // this format, not as damaged.
    if (r.Left() < 26) return kReaderFalse;
    const int16_t major = r.I16(), minor = r.I16();
    const std::string signature = r.Text(22);
    // The exact comparisons below work because a minor of 0 adds nothing: 3 and 0 give 3.0, while
    // 3 and 1 give 3.1 and so variant 0.
    const float version = static_cast<float>(major) + static_cast<float>(minor) * 0.1f;
    int16_t variant = 0;
    if (signature == kILSoftSignatureRxp) variant = 1;
    else if (signature == kILSoftSignature2000) variant = 2;
    else if (signature == kILSoftSignatureGold) variant = version == 3.0f ? 3 : version == 2.0f ? 4 : 0;
    else return kReaderFalse;
    PatFormatVersion = version;
    PatFormatVariant = variant;
    const ILSoftLayout layout = ILSoftLayoutOf(variant);

    int32_t width = 0, height = 0;
    // Both layouts end the header at byte 286: 26 + 2 + 2 + 256 here, 26 + 68 + 2 + 2 + 188 in the
    // other.
    if (variant == 4) {
        width = r.I16();
        height = r.I16();
        r.Skip(256);
    } else {
        r.Skip(68);
        width = r.I16();
        height = r.I16();
        r.Skip(188);
    }
    // The cell streams run over the variant's full grid whatever size the header states;
    // ILSoftFinish later finds the real extent.
    if (variant != 0) width = height = layout.Grid;
    if (width < 1 || height < 1 || width > kGridCellsMax || height > kGridCellsMax)
        RaiseError(ErrSubscript, "pattern size out of range");
    PatWidth = static_cast<int16_t>(width);
    PatHeight = static_cast<int16_t>(height);
    CellGrid.Redim(width, height);

    ILSoftStreamState st;
    st.G = layout.Grid;
    if (variant == 1 || variant == 2) ILSoftCellsTokens(r, st);
    else if (variant == 3) ILSoftCellsRuns(r, st);
    else if (variant == 4) ILSoftCellsLiterals(r, st);

    // Must precede the texts: ILSoftThreadTextParse copies Colors[1] to a blend's second thread,
    // and ILSoftPenNormalize copies KindStrands[1] into Strands.
    ILSoftColours(r, 0, layout.Colours - 1, layout.ColourBytes);
    const bool older = variant <= 2;
    if (older) r.Skip(400);
    for (int32_t i = 0; i < layout.Texts; ++i) {
        const std::string text = ILSoftField(r, 50);
        if (i >= 1) {
            ILSoftThreadTextParse(static_cast<int16_t>(i), text);
            ILSoftPenNormalize(static_cast<int16_t>(i), false);
        }
        ImportProgress(0);
    }
    if (variant == 4) {
        ILSoftColours(r, 64, 71, 3);
        for (int16_t i = 64; i <= 71; ++i) {
            // The place, 1 to 8, numbers a colour without maker text: pen 66 becomes #3.
            ILSoftThreadTextParse(i, ILSoftField(r, 50), static_cast<int16_t>(i - 63));
            ILSoftPenNormalize(i, false);
            ImportProgress(0);
        }
    }
    if (older) r.Skip(2500);
    ILSoftElements(r, variant, st);

    if (older) {
        r.Skip(12);
        int32_t note = 0;
        // The text is read before the validity test, so the closing record is consumed whole and
        // the next skip starts at the right byte. A text of the single byte 0xBB takes no note
        // number.
        for (;;) {
            bool valid = true;
            for (int k = 0; k < 4; ++k) {
                const int16_t v = r.I16();
                if (v < 1 || v > 1000) valid = false;
            }
            const std::string text = ILSoftField(r, 300);
            if (!valid) break;
            if (text == "\xBB") continue;
            ++note;
            PatNotes += "\r\n\r\n" + LangText(0x6106, std::to_string(note)) + "\r\n" + text;
        }
        // Symbols follow the file's pen numbers, so they must be set before ILSoftFinish
        // renumbers. 0 becomes 32, 33 becomes 65, and 300 is held at 255.
        for (size_t i = 0; i <= 249; ++i) Pens[i].Symbol = static_cast<int16_t>(ClampValue(r.I16() + 32, 32, 255));
        r.Skip(1250);
    }
    if (variant == 4) r.Skip(208);
    r.Skip(600);
    if (variant == 4) PatNotes = ILSoftField(r, 600);
    PatNotes = TrimNewlines(ILSoftField(r, 2000) + PatNotes, false);

    std::string font = CfgSymbFont;
    if (older) {
        r.Skip(16);
        for (int k = 1; k <= 4; ++k) {
            r.Skip(12);
            const std::string text = ILSoftField(r, 48);
            // Only the second of the four fields can replace the configured font; the others are
            // read to move on.
            if (k == 2 && !text.empty()) font = text;
        }
    }
    ILSoftFinish(layout.LastPen, font, st);
    return ReaderEnd();
}

} // namespace

void ILSoftStreamState::Widen(float x, float y) {
    XMin = std::min(XMin, x);
    XMax = std::max(XMax, x);
    YMin = std::min(YMin, y);
    YMax = std::max(YMax, y);
}

// Answers the pens of top-left, top-right, bottom-left and bottom-right, 0 for an empty quarter.
// With p0 5 and p1 9, code 0x1202 gives {5, 0, 0, 9}. In the codes 0x0002 to 0x0004 the choice of
// pen also picks the corners: for 0x0002, p0 goes bottom-left, p1 alone top-right. An unlisted
// code gives four empty quarters.
std::array<int16_t, 4> ILSoftCellQuarters(int32_t code, int16_t p0, int16_t p1) {
    const int16_t u = p0 != 0 ? p0 : p1;   // the pen used
    switch (code) {
    case 0x0001: case 0x0011: case 0x0100: case 0x1100: return {p0, p0, p0, p0};
    case 0x0002: return p0 != 0 ? std::array<int16_t, 4>{0, 0, p0, 0} : std::array<int16_t, 4>{0, p1, 0, 0};
    case 0x0003: return p0 != 0 ? std::array<int16_t, 4>{0, p0, p0, 0} : std::array<int16_t, 4>{p1, 0, 0, p1};
    case 0x0004: return p0 != 0 ? std::array<int16_t, 4>{p0, 0, p0, p0} : std::array<int16_t, 4>{p1, p1, 0, p1};
    case 0x0012: case 0x1200: return {0, 0, 0, p0};
    case 0x0014: case 0x1400: return {0, p0, p0, p0};
    case 0x0024: case 0x2400: return {p0, 0, p0, 0};
    case 0x0034: case 0x3400: return {0, 0, p0, p0};
    case 0x0200: return {0, 0, p0, 0};
    case 0x0300: return {0, p0, p0, 0};
    case 0x0400: return {p0, 0, p0, p0};
    case 0x0204: case 0x0402: return {p1, p0, p1, p1};
    case 0x1002: return {p1, 0, 0, 0};
    case 0x1004: return {u, u, u, 0};
    case 0x1202: return {p0, 0, 0, p1};
    case 0x1204: return {p0, p0, p0, p1};
    case 0x1402: case 0x1404: return {p1, p0, p0, p0};
    case 0x2004: return {0, p1, 0, p1};
    case 0x3004: return {p1, p1, 0, 0};
    case 0x3404: return {p1, p1, p0, p0};
    case 0xFF02: return {0, p0, p1, 0};
    case 0xFF03: return {p1, p0, p0, p1};
    case 0xFF04: return {p0, p1, p0, p0};
    default: return {0, 0, 0, 0};
    }
}

// The first byte chooses the token: 255 keeps a pen for a later cell, 128 to 254 is an empty run,
// 0 is passed over, and 1 to 127 opens a stretch of b / 4 + 1 cells, each with two pens and a
// two-byte code.
void ILSoftCellsTokens(EmbByteReader& r, ILSoftStreamState& st) {
    bool held = false;
    int16_t hold = 0;
    for (;;) {
        const int32_t b = r.U8();
        if (b == 255) {
            hold = r.U8();
            held = true;
        } else if (b >= 128) {
            ILSoftWrap(st);
            st.P += ILSoftEmptyRun(b);
            r.Skip(1);
        } else if (b == 0) {
            r.Skip(1);
        } else {
            const int32_t q = b & 3;
            // u counts the bytes left in the token, to notice a last code byte that was omitted. b
            // = 6 gives q 2, two cells and u 7: the first cell takes four bytes, the second three,
            // then u is 0 and c1 becomes 0. With q 0, b itself is the first pen.
            int32_t u = b + 1;
            const auto next = [&r, &u]() -> int16_t {
                --u;
                return r.U8();
            };
            for (int32_t k = 1; k <= b / 4 + 1; ++k) {
                ILSoftWrap(st);
                int16_t p0 = 0;
                if (q == 0) {
                    p0 = k == 1 ? static_cast<int16_t>(b) : next();
                } else if (k == 1 && held) {
                    p0 = hold;
                    held = false;
                } else {
                    p0 = next();
                }
                const int16_t p1 = next();
                const int32_t c0 = next();
                const int32_t c1 = (q != 0 && u == 0) ? 0 : next();
                if (ILSoftInside(st)) {
                    ILSoftStore(st, ILSoftCellQuarters(256 * c0 + c1, p0, p1));
                    st.Widen(static_cast<float>(st.P), static_cast<float>(st.L));
                }
                ++st.P;
            }
        }
        ImportProgress(0);
        if (st.L >= st.G - 1 && st.P >= st.G - 1) return;
    }
}

void ILSoftCellsRuns(EmbByteReader& r, ILSoftStreamState& st) {
    for (;;) {
        // High byte pen, low byte length: 0x05FD is pen 5 for (257 - 253) / 2 = 2 cells. Pen 0
        // only advances the position.
        const auto v = static_cast<uint16_t>(r.I16());
        const int32_t pen = v >> 8;
        if (pen >= 128) RaiseError(ErrSubscript, "cell run of no pen");
        for (int32_t k = ILSoftRunCells(v & 0xFF); k > 0; --k) {
            ILSoftWrap(st);
            if (pen != 0) ILSoftFullCross(st, static_cast<int16_t>(pen));
            ++st.P;
        }
        ImportProgress(0);
        if (st.L >= st.G - 1 && st.P >= st.G - 1) break;
    }
    ILSoftStreamEnd(st);
}

void ILSoftCellsLiterals(EmbByteReader& r, ILSoftStreamState& st) {
    // Counts the bytes left in a stretch of literal cells. At s 0 the word 0x0503 places a cell of
    // pen 5 and sets s to 3; the next word takes s to 1, and then a single byte is read as a pen.
    // If that byte is 0, a whole word follows instead.
    int32_t s = 0;
    for (;;) {
        uint16_t v = 0;
        if (s == 1) {
            const int32_t c = r.U8();
            s = 0;
            if (c >= 128) RaiseError(ErrSubscript, "literal cell of no pen");
            v = c == 0 ? static_cast<uint16_t>(r.I16()) : static_cast<uint16_t>(256 * c);
        } else {
            v = static_cast<uint16_t>(r.I16());
            if (s >= 2) s -= 2;
        }
        const int32_t high = v >> 8, low = v & 0xFF;
        if (high >= 128) RaiseError(ErrSubscript, "cell of no pen");
        if (high == 0) {
            for (int32_t k = ILSoftRunCells(low); k > 0; --k) {
                ILSoftWrap(st);
                ++st.P;
            }
        } else {
            if (s == 0) s = low;
            ILSoftWrap(st);
            ILSoftFullCross(st, static_cast<int16_t>(high));
            ++st.P;
        }
        ImportProgress(0);
        if (st.L >= st.G - 1 && st.P >= st.G - 1) break;
    }
    ILSoftStreamEnd(st);
}

// Knows two forms, with the colon tried first: a maker in words before a colon, or a maker code
// before a bar, then number and name. "ANC|403 Black" gives ANC, 403 and Black. The bar is not
// looked for in further colours, and text without either mark becomes a custom thread.
void ILSoftThreadTextParse(int16_t i, const std::string& text, int16_t furtherPlace) {
    PalEnt& p = Pens.at(static_cast<size_t>(i));
    const size_t colon = text.find(':');
    const size_t bar = furtherPlace == 0 ? text.find('|') : std::string::npos;
    if (colon != std::string::npos) {
        p.MakerCode[1] = ILSoftMakerOfText(TrimBlanks(ILSoftLeft(text, colon)));
        p.FlossNo[1] = TrimBlanks(ILSoftRight(text, colon + 1));
    } else if (bar != std::string::npos) {
        p.MakerCode[1] = TrimBlanks(ILSoftLeft(text, bar));
        std::string number = TrimBlanks(ILSoftRight(text, bar + 1));
        const size_t blank = number.find(' ');
        if (blank != std::string::npos) {
            p.FlossName[1] = number.substr(blank + 1);
            number = number.substr(0, blank);
        }
        p.FlossNo[1] = number;
    } else {
        p.MakerCode[1] = "CUS";
        p.FlossNo[1] = "#" + std::to_string(furtherPlace != 0 ? furtherPlace : i);
        p.FlossName[1] = "Blank";
    }
    // A plus joins two threads of one maker: 310+312 is split, and the second takes over the maker
    // code and colour of the first.
    const size_t plus = p.FlossNo[1].find('+');
    if (plus != std::string::npos) {
        const std::string number = p.FlossNo[1];
        p.FlossNo[2] = TrimBlanks(number.substr(plus + 1));
        p.FlossNo[1] = TrimBlanks(number.substr(0, plus));
        p.MakerCode[2] = p.MakerCode[1];
        p.Colors[2] = p.Colors[1];
    }
}

// Fills the maker fields, then the thread names. If the name search moves a thread to another
// maker, a second pass refreshes the maker fields and returns before the names, so the recursion
// goes one level deep.
void ILSoftPenNormalize(int16_t i, bool secondPass) {
    PalEnt& p = Pens.at(static_cast<size_t>(i));
    const int16_t found = FlossKeyCount > 0 ? FlossFind(kFindKeyCode, p.MakerCode[1], 1, FlossKeyCount) : 0;
    if (found > 0 && static_cast<size_t>(found) < FlossKeys.size()) {
        const FlossKey& key = FlossKeys[static_cast<size_t>(found)];
        p.MakerByte[1] = key.ByteA;
        p.MakerFlagA = key.ByteB;
        p.MakerFlagB = key.ByteC;
        p.MakerName[1] = key.Name;
        p.MakerAlt[1] = key.ExchangeName;
    } else {
        p.MakerCode[1] = "CUS";
        p.MakerByte[1] = 253;
        p.MakerFlagA = 254;
        p.MakerFlagB = 254;
        p.MakerName[1] = "Unknown Brand";
        p.MakerAlt[1] = "Unknown";
    }
    if (p.MakerCode[1] == p.MakerCode[2]) p.MakerName[2] = p.MakerName[1];
    if (secondPass) return;
    // Must come before ILSoftThreadNames, which compares with spellings such as Blanc and Ecru.
    p.FlossNo[1] = TextProperCase(p.FlossNo[1]);
    p.Strands[1] = p.KindStrands[1];
    p.Wish = 47;
    p.SymbolFont = CfgSymbFont;
    bool changed = ILSoftThreadNames(p, 1);
    // The call stands left of || so that the second thread is looked up even when the first has
    // already changed.
    if (!p.MakerCode[2].empty()) changed = ILSoftThreadNames(p, 2) || changed;
    if (changed) ILSoftPenNormalize(i, true);
}

int16_t ILSoftRead() { return EmbReaderRun("I.L.Soft", [] { return ILSoftReadBody(); }); }

} // namespace tme
