/*
 * Reads a krz file into the live pattern: size, fabric counts, pens, cells, back stitches, knots
 * and notes. KrzReadBody tests the signature, then sends versions 0 and 1 through KrzOldRead and
 * version 2 through KrzChunksRead, which inflates its colour and stitch chunks first. Both paths
 * write straight into the shared pattern globals and hand the strand counts back in a KrzState.
 * Pens have to be read before stitches, because KrzPen tests each stitch's pen against PenCount.
 * At the end the grid is cut to the pattern size, and the pens get their strand counts and then
 * their DMC threads.
 */
#include "formats/b_KrzReader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Floss.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "core/b_TablesLoad.h"
#include "pattern/b_PatternDefinition.h"

namespace tme {

namespace {

// A list count that reads four blanks: the list is absent (the chunk's
// padding lies behind the real data).
constexpr int32_t kKrzAbsent = 0x20202020;
// The old layout's grid: columns and rows 1..999.
constexpr int32_t kKrzOldGrid = 999;

// Use bits of a pen.
constexpr uint8_t kKrzUseCross = 1;
constexpr uint8_t kKrzUseBack = 2;
constexpr uint8_t kKrzUseKnot = 4;

// Collected while the header or the DesI chunk is read and copied to the pens at the very end.
// Without a DesI chunk the strand counts stay 0.
struct KrzState {
    int16_t Version = 0;      // v: 0, 1, 2 for 2.0, 2.1, 2.2
    int32_t StrandsA = 0;     // strands of stitch kinds 1 to 5
    int32_t StrandsB = 0;     // strands of stitch kinds 6 and 7
};

// A pen of a record, 1-based: it must name a pen of the pattern.
int16_t KrzPen(int32_t pen, uint8_t useBit) {
    // The number becomes an index into Pens, so the test comes before the access. Pen 0 is refused
    // too: callers leave out empty quarters before they call.
    if (pen < 1 || pen > PenCount) RaiseError(ErrSubscript, "stitch of a pen the pattern lacks");
    Pens[static_cast<size_t>(pen)].UsedBy |= useBit;
    return static_cast<int16_t>(pen);
}

// Coordinates are in half cells: the 0-based cell column x runs from 2x to 2x + 2. They are tested
// before they are narrowed to 16 bits. The record takes both x values first, then both y values.
void KrzBackAdd(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t pen) {
    for (int32_t v : {x1, y1, x2, y2})
        if (v < 0 || v > INT16_MAX) RaiseError(ErrOverflow, "back stitch outside the grid");
    BackStitches.push_back(BSRecord{static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y1),
                                    static_cast<int16_t>(y2), pen, 0});
    // Entry 0 is not counted, so the count is also the index of the last stitch.
    BackStitchCount = static_cast<int32_t>(BackStitches.size()) - 1;
}

// The strand count (v + 1) * 2 of a file value.
int32_t KrzStrands(int32_t v) {
    // The upper limit keeps the result within the byte KrzReadBody casts it to: 126 gives 254, but
    // 127 would give 256.
    if (v < 0 || v > 126) RaiseError(ErrOverflow, "strand count out of range");
    return (v + 1) * 2;
}

// Int(254 / s + 0.5) for both fabric counts.
void KrzFabricSet(int32_t s) {
    if (s == 0) RaiseError(ErrInvalidArgument, "cell size 0");
    // A cell size of 18 gives 254 / 18 + 0.5 = 14.61 and so a count of 14.
    const double f = std::floor(254.0 / s + 0.5);
    if (f < INT16_MIN || f > INT16_MAX) RaiseError(ErrOverflow, "fabric count out of range");
    PatFabricX = PatFabricY = static_cast<int16_t>(f);
}

// PenCount is set only after the range test and the request for n whole records. recordBytes must
// match what the caller's loop consumes per pen: 8 in the old layout, 182 in the colour chunk.
void KrzPenCountSet(int32_t n, const EmbByteReader& r, int64_t recordBytes) {
    if (n < 0 || n > kPensMax) RaiseError(ErrSubscript, "colour count out of range");
    r.Need(static_cast<int64_t>(n) * recordBytes);
    PenCount = static_cast<int16_t>(n);
}

void KrzSizeCheck(int32_t w, int32_t h) {
    if (w < 1 || h < 1 || w > kGridCellsMax || h > kGridCellsMax) RaiseError(ErrSubscript, "pattern size out of range");
}

// Keeps the cells of the pattern's own size: the stitch data covers an extra
// column and row (and the old layout a fixed grid).
void KrzGridFit() {
    // Needs the final PatWidth and PatHeight. Only cells are dropped: BackStitches is left alone,
    // so the stitches on the right and bottom edges survive the cut.
    CellGridArray fitted;
    fitted.Redim(PatWidth, PatHeight);
    for (int32_t y = 1; y <= PatHeight && y <= CellGrid.Height(); ++y)
        for (int32_t x = 1; x <= PatWidth && x <= CellGrid.Width(); ++x) fitted(x, y) = CellGrid(x, y);
    CellGrid = std::move(fitted);
}

// One cell of the old stream at the 0-based (x, y); true when it got a
// quarter or a back stitch.
bool KrzOldCell(const std::array<uint8_t, 10>& rec, int32_t x, int32_t y) {
    // The flags are stored low byte first. Pens are stored from 0 here, so 1 is added to each.
    const int32_t flags = rec[0] | (rec[1] << 8);
    const int32_t a = rec[2] + 1, b = rec[3] + 1, c = rec[4] + 1, d = rec[5] + 1;
    CellRecord cell;
    if ((flags & 0x20) == 0) {
        if (flags & 0x02) cell.PenTL = KrzPen(a, kKrzUseCross);
        if (flags & 0x04) cell.PenTR = KrzPen(b, kKrzUseCross);
        if (flags & 0x08) cell.PenBL = KrzPen(c, kKrzUseCross);
        if (flags & 0x10) cell.PenBR = KrzPen(d, kKrzUseCross);
    } else {
        // With bit 0x20 set, a quarter needs two part bits and two equal pens: 0x26 is 0x20 with
        // 0x02 and 0x04 and fills the top left if a equals b. With 0x3E all four pairs are tried:
        // a = b = 3 and c = d = 5 fill the top left with 3 and the bottom right with 5, and the
        // other two stay empty.
        const int32_t parts = rec[0] & 0x3F;
        const bool all = parts == 0x3E;
        if ((all || parts == 0x26) && a == b) cell.PenTL = KrzPen(a, kKrzUseCross);
        if ((all || parts == 0x2A) && a == c) cell.PenTR = KrzPen(a, kKrzUseCross);
        if ((all || parts == 0x34) && b == d) cell.PenBL = KrzPen(b, kKrzUseCross);
        if ((all || parts == 0x38) && c == d) cell.PenBR = KrzPen(c, kKrzUseCross);
    }
    const bool quarter = !CellRecordIsEmpty(cell);
    if (x + 1 > kKrzOldGrid || y + 1 > kKrzOldGrid) RaiseError(ErrSubscript, "cell outside the grid");
    CellRecordFindAdd(x + 1, y + 1, CellGrid, CellRecords, cell);
    bool back = false;
    // One record can carry all four lines: top edge, left edge and both diagonals. The pen bytes
    // do not follow the flag order: 0x40 takes byte 7 and 0x80 takes byte 6.
    if (flags & 0x40) KrzBackAdd(2 * x, 2 * y, 2 * x + 2, 2 * y, KrzPen(rec[7] + 1, kKrzUseBack)), back = true;
    if (flags & 0x80) KrzBackAdd(2 * x, 2 * y, 2 * x, 2 * y + 2, KrzPen(rec[6] + 1, kKrzUseBack)), back = true;
    if (flags & 0x100) KrzBackAdd(2 * x, 2 * y, 2 * x + 2, 2 * y + 2, KrzPen(rec[8] + 1, kKrzUseBack)), back = true;
    if (flags & 0x200) KrzBackAdd(2 * x + 2, 2 * y, 2 * x, 2 * y + 2, KrzPen(rec[9] + 1, kKrzUseBack)), back = true;
    return quarter || back;
}

void KrzOldRead(EmbByteReader& r, KrzState& st) {
    const int32_t w = r.I32();
    const int32_t h = r.I32();
    KrzSizeCheck(w, h);
    KrzFabricSet(r.I32());
    st.StrandsA = KrzStrands(r.I32());
    st.StrandsB = KrzStrands(r.I32());
    r.Skip(5);
    int32_t m = r.I32();
    // Two optional blocks can stand where the colour count is expected, 0xB1B0 before 0xBAC1.
    // After each one the next number is read into m, so m ends up as the colour count.
    if (m == 0xB1B0) {
        r.Skip(8);
        m = r.I32();
    }
    if (m == 0xBAC1) {
        const int32_t block = r.I32();
        if (block < 0) RaiseError(ErrInvalidArgument, "negative block length");
        r.Skip(block);
        m = r.I32();
    }
    KrzPenCountSet(m, r, 8);
    for (int16_t i = 1; i <= PenCount; ++i) {
        Pens[static_cast<size_t>(i)].Colors[1] = Color::FromLong(r.I32());
        r.Skip(4);
    }
    r.Skip(4);
    PatWidth = static_cast<int16_t>(w);
    PatHeight = static_cast<int16_t>(h);
    CellGrid.Redim(kKrzOldGrid, kKrzOldGrid);

    int32_t x = 0, y = 0, maxX = -1, maxY = -1;
    std::array<uint8_t, 10> rec{};
    // Columns run from 0 to w and rows from 0 to h, so row h still belongs to the stream. The loop
    // ends when a skip or a run moves y past h.
    while (y <= h) {
        const int32_t n = r.I16();
        if (n == INT16_MIN) RaiseError(ErrOverflow, "skip out of range");
        // A negative number skips that many cells. With w = 10, x = 8 and n = -5, x becomes 13,
        // the loop takes off 10 and goes one row down, and the final step back gives x = 2: cells
        // 8, 9, 10, 0 and 1 are passed.
        if (n < 0) {
            x -= n;
            bool wrapped = false;
            while (x > w) {
                x -= w;
                ++y;
                wrapped = true;
            }
            if (wrapped) --x;
        } else {
            // The record is read once and then set n times. For n = 0 its ten bytes are still
            // consumed.
            for (auto& b : rec) b = r.U8();
            for (int32_t k = 0; k < n; ++k) {
                if (KrzOldCell(rec, x, y)) {
                    maxX = std::max(maxX, x + 1);
                    maxY = std::max(maxY, y + 1);
                }
                ++x;
                // Only version 0 lets a run continue in the next row. In version 1 x keeps growing
                // and only a skip changes the row.
                if (st.Version == 0 && x > w) {
                    x = 0;
                    ++y;
                }
            }
        }
        ImportProgress(0);
    }
    if (!r.AtEnd()) PatNotes = r.Text32();
    // Stitches beyond the header size enlarge the pattern: with w = 10, a back stitch in the cell
    // at x = 10 gives maxX = 11 and a width of 11. Empty cells there leave the width at 10.
    PatWidth = static_cast<int16_t>(std::max<int32_t>(maxX, PatWidth));
    PatHeight = static_cast<int16_t>(std::max<int32_t>(maxY, PatHeight));
    KrzGridFit();
}

// The inflated body of a compressed chunk; a chunk that does not inflate is
// damage.
std::string KrzChunk(EmbByteReader& r) {
    const std::string data = KrzInflate(r.Text32());
    if (data.empty()) RaiseError(ErrInvalidArgument, "compressed chunk does not inflate");
    return data;
}

// One record is 8 + 4 + 170 = 182 bytes, the size given to KrzPenCountSet; the two must change
// together.
void KrzColoursRead(const std::string& data) {
    EmbByteReader c(data);
    KrzPenCountSet(c.I32(), c, 182);
    c.Skip(4);
    for (int16_t i = 1; i <= PenCount; ++i) {
        c.Skip(8);
        Pens[static_cast<size_t>(i)].Colors[1] = Color::FromLong(c.I32());
        c.Skip(170);
    }
}

// Quarter cells to half cells, halves to even.
int32_t KrzHalf(int32_t quarter) { return static_cast<int32_t>(std::nearbyint(quarter / 2.0)); }

void KrzStitchesRead(const std::string& data) {
    EmbByteReader s(data);
    const int32_t w = s.I32();
    const int32_t h = s.I32();
    KrzSizeCheck(w, h);
    // Nine bytes a cell: four quarters, four back stitches and one that is read but not used. The
    // request comes before the grid is allocated.
    s.Need(static_cast<int64_t>(w + 1) * (h + 1) * 9);
    PatWidth = static_cast<int16_t>(w);
    PatHeight = static_cast<int16_t>(h);
    CellGrid.Redim(w + 1, h + 1);
    for (int32_t y = 1; y <= h + 1; ++y) {
        for (int32_t x = 1; x <= w + 1; ++x) {
            std::array<uint8_t, 9> b{};
            for (auto& v : b) v = s.U8();
            CellRecord cell;
            // Unlike in the old layout, pens are stored from 1 and 0 means no stitch.
            if (b[0]) cell.PenTL = KrzPen(b[0], kKrzUseCross);
            if (b[1]) cell.PenTR = KrzPen(b[1], kKrzUseCross);
            if (b[2]) cell.PenBL = KrzPen(b[2], kKrzUseCross);
            if (b[3]) cell.PenBR = KrzPen(b[3], kKrzUseCross);
            CellRecordFindAdd(x, y, CellGrid, CellRecords, cell);
            const int32_t x0 = 2 * (x - 1), y0 = 2 * (y - 1);
            if (b[4]) KrzBackAdd(x0, y0, 2 * x, y0, KrzPen(b[4], kKrzUseBack));
            if (b[5]) KrzBackAdd(x0, y0, x0, 2 * y, KrzPen(b[5], kKrzUseBack));
            if (b[6]) KrzBackAdd(x0, y0, 2 * x, 2 * y, KrzPen(b[6], kKrzUseBack));
            if (b[7]) KrzBackAdd(2 * x, y0, x0, 2 * y, KrzPen(b[7], kKrzUseBack));
        }
        ImportProgress(0);
    }
    // The limit includes the extra column and row: for w = 10, x may reach 22 half cells.
    // KrzBackAdd tests only the 16-bit range, not the pattern size.
    const auto onGrid = [w, h](int32_t px, int32_t py) {
        if (px < 0 || py < 0 || px > 2 * (w + 1) || py > 2 * (h + 1))
            RaiseError(ErrSubscript, "stitch outside the grid");
    };
    int32_t n = s.I32();
    // Padding in place of this count means that no knot list follows either, so the whole method
    // ends here.
    if (n == kKrzAbsent) return;
    if (n < 0) RaiseError(ErrInvalidArgument, "negative count");
    s.Need(static_cast<int64_t>(n) * 10);
    for (int32_t i = 0; i < n; ++i) {
        // The file gives quarter cells: 5 becomes 2 and 7 becomes 4 half cells. Separate
        // declarators keep the reads in file order; as arguments of one call their order would be
        // unspecified.
        const int32_t x1 = KrzHalf(s.I16()), y1 = KrzHalf(s.I16());
        const int32_t x2 = KrzHalf(s.I16()), y2 = KrzHalf(s.I16());
        onGrid(x1, y1);
        onGrid(x2, y2);
        const int16_t pen = KrzPen(s.U8(), kKrzUseBack);
        s.Skip(1);
        KrzBackAdd(x1, y1, x2, y2, pen);
    }
    n = s.I32();
    if (n == kKrzAbsent) return;
    if (n < 0) RaiseError(ErrInvalidArgument, "negative count");
    s.Need(static_cast<int64_t>(n) * 6);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = KrzHalf(s.I16()), y = KrzHalf(s.I16());
        onGrid(x, y);
        const int16_t pen = KrzPen(s.U8(), kKrzUseKnot);
        s.Skip(1);
        PointRecords.push_back(PointRecord{static_cast<int16_t>(x), static_cast<int16_t>(y), pen, 0});
        PointRecordCount = static_cast<int32_t>(PointRecords.size()) - 1;
    }
}

// Expects the chunks in this fixed order, so the colours have set PenCount before the stitches
// refer to it.
void KrzChunksRead(EmbByteReader& r, KrzState& st) {
    bool stitches = false;
    for (const char* tag : {"colS", "data", "DesI", "Note"}) {
        // A tag cut by the end of the file matches nothing.
        const std::string got = r.Text(std::min<int64_t>(4, static_cast<int64_t>(r.Left())));
        if (got != tag) continue;
        const std::string t = tag;
        if (t == "colS") {
            KrzColoursRead(KrzChunk(r));
        } else if (t == "data") {
            KrzStitchesRead(KrzChunk(r));
            stitches = true;
        } else if (t == "DesI") {
            const int32_t length = r.I32();
            st.StrandsA = KrzStrands(r.U8());
            st.StrandsB = KrzStrands(r.U8());
            r.Skip(1);
            KrzFabricSet(r.I16());
            // Five bytes of the body are read above: two strand counts, one skipped byte and the
            // 16-bit cell size. A length of 12 leaves 7 to skip.
            if (length > 5) r.Skip(length - 5);
        } else {
            PatNotes = r.Text32();
        }
    }
    if (stitches) KrzGridFit();
}

int16_t KrzReadBody() {
    const std::string bytes = EmbImportBytes();
    EmbByteReader r(bytes);
    if (r.Text(std::min<int64_t>(5, static_cast<int64_t>(r.Left()))) != kKrzSignature) return kReaderFalse;
    PatFormatVariant = 1;
    r.Skip(3);
    KrzState st;
    st.Version = r.I16();
    PatFormatVersion = static_cast<float>(st.Version * 0.1 + 2.0);
    r.Skip(4);
    if (st.Version == 0 || st.Version == 1) KrzOldRead(r, st);
    else if (st.Version == 2) KrzChunksRead(r, st);
    else RaiseError(ErrInvalidArgument, "unknown krz version");
    // Starts at 0 so that entry 0 gets the counts as well. It has to run before KrzPenFinish,
    // which copies KindStrands[1] to Strands[1].
    for (int16_t i = 0; i <= PenCount; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        for (int k = 1; k <= 5; ++k) p.KindStrands[k] = static_cast<uint8_t>(st.StrandsA);
        for (int k = 6; k <= 7; ++k) p.KindStrands[k] = static_cast<uint8_t>(st.StrandsB);
    }
    for (int16_t i = 1; i <= PenCount; ++i) KrzPenFinish(i);
    return ReaderEnd();
}

} // namespace

std::string KrzInflate(const std::string& compressed) {
    std::string out(static_cast<size_t>(kKrzChunkBytes), ' ');
    // Goes in as the room in the buffer and comes back as the number of bytes written, which tells
    // where the blanks begin.
    uLongf length = static_cast<uLongf>(out.size());
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                              reinterpret_cast<const Bytef*>(compressed.data()), static_cast<uLong>(compressed.size()));
    if (rc != Z_OK) return {};
    // uncompress may have used the buffer beyond the data while working.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(length), out.end(), ' ');
    return out;
}

int16_t KrzNearestFloss(int16_t index) {
    const Color c = Pens.at(static_cast<size_t>(index)).Colors[1];
    const auto parts = [](Color k) {
        return std::array<int32_t, 3>{ColorComponent(0, k.Red(), k.Green(), k.Blue()),
                                      ColorComponent(1, k.Red(), k.Green(), k.Blue()),
                                      ColorComponent(2, k.Red(), k.Green(), k.Blue())};
    };
    const auto pen = parts(c);
    int32_t best = 16777215;
    int16_t found = 0;
    // Keeps the search within the entries the table really has. An empty FlossDmc gives -1, the
    // loop does not run and the answer is 0.
    const int32_t n = std::min<int32_t>(FlossDmcCount, static_cast<int32_t>(FlossDmc.size()) - 1);
    for (int32_t i = 1; i <= n; ++i) {
        const auto e = parts(Color::FromLong(FlossDmc[static_cast<size_t>(i)].Values[1]));
        int32_t d = 0;
        // Squared distance: differences of 3, -2 and 1 give 9 + 4 + 1 = 14. The strict test below
        // keeps the earlier entry when two are equally near.
        for (int k = 0; k < 3; ++k) d += (e[k] - pen[k]) * (e[k] - pen[k]);
        if (d < best) {
            best = d;
            found = static_cast<int16_t>(i);
        }
    }
    return found;
}

void KrzPenFinish(int16_t index) {
    PalEnt& p = Pens.at(static_cast<size_t>(index));
    const int16_t i = KrzNearestFloss(index);
    if (i > 0) {
        const DmcRecord& e = FlossDmc[static_cast<size_t>(i)];
        // The pen takes the thread's colour in place of the file's; in the other branch the file's
        // colour stays.
        p.Colors[1] = Color::FromLong(e.Values[1]);
        p.MakerCode[1] = "DMC";
        p.FlossNo[1] = e.Number;
        p.FlossName[1] = static_cast<size_t>(i) < DmcTexts.size() ? DmcTexts[static_cast<size_t>(i)] : std::string();
        p.MakerName[1] = "DMC";
        p.MakerByte[1] = 0;
        p.MakerFlagA = 1;
        p.MakerFlagB = 1;
    } else {
        p.MakerCode[1] = "CUS";
        p.FlossNo[1] = std::to_string(index);
        p.MakerName[1] = "Unknown Floss";
        p.MakerByte[1] = 253;
        p.MakerFlagA = 254;
        p.MakerFlagB = 254;
    }
    p.SymbolFont = CfgSymbFont;
    p.Symbol = static_cast<int16_t>(index + 32);
    p.Strands[1] = p.KindStrands[1];
    p.Wish = 47;
}

int16_t KreuzRead() { return EmbReaderRun("KRZ", [] { return KrzReadBody(); }); }

} // namespace tme
