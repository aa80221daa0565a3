/*
 * Reads a DigiStitch import into the live pattern in the fixed order of its bytes: header, thread
 * table, cells, back stitches, knots. DigiStitchRead hands DigiReadBody to EmbReaderRun, and the
 * body fills the global pens, grid and stitch lists as it goes. The pens come first, because
 * DigiPen checks each stitch's pen number against them and marks its use there. A DigiBox gathers
 * the extent of what is read, and DigiCrop uses it at the very end to cut the grid and shift the
 * stitches. Damage raises an error on the spot.
 */
#include "formats/b_DigiStitchReader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/b_Text.h"
#include "core/c_Files.h"
#include "core/c_Floss.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "pattern/b_PatternDefinition.h"

namespace tme {

namespace {

constexpr uint8_t kDigiUseCell = 1;
constexpr uint8_t kDigiUseBack = 2;
constexpr uint8_t kDigiUseKnot = 4;

// A Long stored into an Integer field: beyond the Integer range is damage.
int16_t DigiInt(int32_t v) {
    if (v < INT16_MIN || v > INT16_MAX) RaiseError(ErrOverflow, "number beyond the Integer range");
    return static_cast<int16_t>(v);
}

std::string DigiText(EmbByteReader& r, int64_t n) { return TrimChar(r.Text(n), true); }

// Starts inverted, so the first value sets both ends. A box that was not widened gives a width of
// -1 - 10000 + 1 = -10000, which DigiCrop reports as nothing stitched.
struct DigiBox {
    int32_t Left = 10000, Top = 10000, Right = -1, Bottom = -1;
    void Col(int32_t c) {
        Left = std::min(Left, c);
        Right = std::max(Right, c);
    }
    void Row(int32_t r) {
        Top = std::min(Top, r);
        Bottom = std::max(Bottom, r);
    }
};

// A pen from a stored code: code + 1, which must name a pen of the table.
int16_t DigiPen(int32_t code, int32_t penLimit, uint8_t useBit) {
    if (code == 255) RaiseError(ErrOverflow, "pen byte 255");
    const int32_t pen = code + 1;
    if (pen < 1 || pen > penLimit) RaiseError(ErrSubscript, "stitch of a pen the pattern lacks");
    Pens[static_cast<size_t>(pen)].UsedBy |= useBit;
    return static_cast<int16_t>(pen);
}

// The quarters of a cell code: for each of top-left, top-right,
// bottom-left, bottom-right the pen byte (1..4) it takes, 0 for none; false
// for a code that is not read.
bool DigiCellCode(uint8_t code, std::array<int, 4>& from) {
    // Code 98 gives {1, 2, 3, 1}: top-left and bottom-right take pen byte 1, top-right byte 2,
    // bottom-left byte 3. An unknown code leaves from as the caller set it.
    switch (code) {
    case 1: from = {1, 1, 1, 1}; return true;
    case 2: from = {1, 0, 0, 1}; return true;
    case 4: from = {0, 2, 2, 0}; return true;
    case 16: from = {1, 0, 0, 0}; return true;
    case 64: from = {0, 2, 0, 0}; return true;
    case 32: from = {0, 0, 3, 0}; return true;
    case 128: from = {0, 0, 0, 4}; return true;
    case 20: from = {1, 1, 1, 0}; return true;
    case 66: from = {1, 1, 0, 1}; return true;
    case 34: from = {1, 0, 1, 1}; return true;
    case 132: from = {0, 2, 2, 2}; return true;
    case 96: from = {0, 2, 3, 0}; return true;
    case 98: from = {1, 2, 3, 1}; return true;
    case 112: from = {1, 2, 3, 0}; return true;
    case 144: from = {1, 0, 0, 4}; return true;
    case 148: from = {1, 2, 2, 4}; return true;
    case 176: from = {1, 0, 3, 4}; return true;
    case 208: from = {1, 2, 0, 4}; return true;
    case 240: from = {1, 2, 3, 4}; return true;
    default: return false;
    }
}

// Knot offsets in half cells by position code.
void DigiKnotOffset(int32_t code, int32_t& right, int32_t& down) {
    // Codes run row by row through a 3 by 3 raster: right is code % 3 and down is code / 3, so
    // code 5 gives right 2, down 1. Codes outside 1 to 8 stay at the top-left corner.
    static constexpr int32_t kRight[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
    static constexpr int32_t kDown[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    right = down = 0;
    if (code >= 1 && code <= 8) {
        right = kRight[code];
        down = kDown[code];
    }
}

// Works on copies and moves them into the live pattern only at the end, so an overflow part way
// leaves grid, lists and size as they were. Cell values are copied as they stand, so CellRecords
// needs no change.
void DigiCrop(const DigiBox& box) {
    // A box that reaches all four edges needs no cut. Left and Top can be 0, because back stitches
    // are boxed by grid line and lines count from 0.
    if (box.Left <= 1 && box.Top <= 1 && box.Right >= PatWidth && box.Bottom >= PatHeight) return;
    const int32_t w = box.Right - box.Left + 1, h = box.Bottom - box.Top + 1;
    if (w < 1 || h < 1 || w > kGridCellsMax || h > kGridCellsMax) RaiseError(ErrSubscript, "nothing stitched");
    CellGridArray cropped;
    cropped.Redim(w, h);
    for (int32_t r = 1; r <= h; ++r)
        for (int32_t c = 1; c <= w; ++c) {
            const int32_t x = c + box.Left - 1, y = r + box.Top - 1;
            if (CellGrid.InBounds(x, y)) cropped(c, r) = CellGrid(x, y);
        }
    // Stitch coordinates count half cells, so with Left 11, a cut of ten columns, x moves by -20
    // and 24 becomes 4.
    const int32_t dx = -2 * (box.Left - 1), dy = -2 * (box.Top - 1);
    const auto moved = [](int32_t v, int32_t d) {
        const int32_t m = v + d;
        if (m < INT16_MIN || m > INT16_MAX) RaiseError(ErrOverflow, "stitch outside the range");
        return static_cast<int16_t>(m);
    };
    std::vector<BSRecord> backs = BackStitches;
    for (int32_t i = 1; i <= BackStitchCount; ++i) {
        BSRecord& b = backs[static_cast<size_t>(i)];
        b.X1 = moved(b.X1, dx);
        b.X2 = moved(b.X2, dx);
        b.Y1 = moved(b.Y1, dy);
        b.Y2 = moved(b.Y2, dy);
    }
    std::vector<PointRecord> knots = PointRecords;
    for (int32_t i = 1; i <= PointRecordCount; ++i) {
        PointRecord& p = knots[static_cast<size_t>(i)];
        p.X = moved(p.X, dx);
        p.Y = moved(p.Y, dy);
    }
    CellGrid = std::move(cropped);
    BackStitches = std::move(backs);
    PointRecords = std::move(knots);
    PatWidth = static_cast<int16_t>(w);
    PatHeight = static_cast<int16_t>(h);
}

int16_t DigiReadBody() {
    const std::string bytes = EmbImportBytes();
    EmbByteReader r(bytes);
    const int16_t version = r.I16();
    // A file shorter than the signature yields a shorter text, which cannot match. Nothing of the
    // pattern has been written when kReaderFalse goes back.
    if (r.Text(std::min<int64_t>(58, r.Left())) != kDigiStitchSignature) return kReaderFalse;
    PatFormatVersion = version;
    PatFormatVariant = 1;
    // For other versions the table loop does not run, and the cells are read right from the table
    // offset with the header's thread count as pen limit.
    const int32_t entries = version == 3 ? 108 : version == 4 ? 236 : 0;

    r.Seek(102);
    const int16_t height = DigiInt(r.I32());
    const int16_t width = DigiInt(r.I32());
    const int16_t pens = DigiInt(r.I32());
    if (pens < 0 || pens > kPensMax) RaiseError(ErrSubscript, "thread count out of range");
    PenCount = pens;
    r.Seek(2614);
    Pens[0].SymbolFont = DigiText(r, 50);
    PatAuthor = DigiText(r, 50);
    PatNotes = DigiText(r, 256);
    r.Skip(4);
    const std::string fabricA = DigiText(r, 31);
    const std::string fabricB = DigiText(r, 31);
    PatFabricColorName = fabricB + " " + fabricA;
    PatFabricX = PatFabricY = DigiInt(r.I32());
    r.Seek(kDigiStitchTableOffset);

    // An entry takes 67 bytes, or 79 in version 4, which adds two strand counts and four skipped
    // bytes. Entry k becomes pen k whether used or not, so the pen numbers stored with the
    // stitches need no mapping.
    for (int16_t k = 1; k <= entries; ++k) {
        PalEnt& p = Pens[static_cast<size_t>(k)];
        const int32_t used = r.I32();
        p.Colors[1] = Color::FromLong(r.I32());
        p.Symbol = r.I16();
        r.Skip(4);
        p.FlossName[1] = DigiText(r, 31);
        p.FlossNo[1] = DigiText(r, 6);
        const std::string maker = DigiText(r, 16);
        p.MakerCode[1] = maker == "Anchor" ? "ANC" : maker == "DMC" ? "DMC" : maker == "J&P Coats" ? "JPC" : "CUS";
        p.SymbolFont = Pens[0].SymbolFont;
        // Pen 0 supplies the default. In version 4 the first count fills slots 1 to 5 and the
        // second slots 6 and 7. This must precede DigiStitchBrand, which copies slot 1 into
        // Strands.
        int32_t a = Pens[0].KindStrands[1], b = a;
        if (version == 4) {
            a = r.I32();
            b = r.I32();
            if (a < 1) a = Pens[0].KindStrands[1];
            if (b < 1) b = Pens[0].KindStrands[1];
            if (a > 255 || b > 255) RaiseError(ErrOverflow, "strand count out of range");
            r.Skip(4);
        }
        for (int s = 1; s <= 5; ++s) p.KindStrands[s] = static_cast<uint8_t>(a);
        for (int s = 6; s <= 7; ++s) p.KindStrands[s] = static_cast<uint8_t>(b);
        if (used >= 1) {
            // Ends as the number of the last used entry; the header's count stands only if no
            // entry is used.
            PenCount = k;
        } else {
            p.FlossNo[1] = "Unused";
            p.Symbol = 0;
        }
        int16_t index = k;
        DigiStitchBrand(index);
    }
    const int32_t penLimit = std::max<int32_t>(PenCount, entries);

    // The grid is checked against its limits, and the cells against the bytes
    // left, before anything is allocated.
    if (width < 1 || height < 1 || width > kGridCellsMax || height > kGridCellsMax)
        RaiseError(ErrSubscript, "pattern size out of range");
    // Six bytes a cell: one in a plane that is skipped whole, then a code and four pen bytes. 64
    // bits keep cells * 6 from overflowing.
    const int64_t cells = static_cast<int64_t>(width) * height;
    r.Need(cells * 6);
    PatWidth = width;
    PatHeight = height;
    CellGrid.Redim(width, height);
    r.Skip(cells);
    DigiBox box;
    for (int32_t y = 1; y <= height; ++y) {
        for (int32_t x = 1; x <= width; ++x) {
            const uint8_t code = r.U8();
            std::array<uint8_t, 5> b{};
            for (int i = 1; i <= 4; ++i) b[static_cast<size_t>(i)] = r.U8();
            std::array<int, 4> from{};
            if (DigiCellCode(code, from)) {
                std::array<int16_t, 4> q{};
                // Pen bytes that no quarter takes are not checked. Code 2 with pen bytes 4, 7, 7,
                // 7 gives the quarters 5, 0, 0, 5.
                for (size_t i = 0; i < 4; ++i)
                    if (from[i]) q[i] = DigiPen(b[static_cast<size_t>(from[i])], penLimit, kDigiUseCell);
                CellRecordFindAdd(x, y, CellGrid, CellRecords, CellRecord{q[0], q[1], q[2], q[3], 0});
            }
            if (code != 0) {
                box.Col(x);
                box.Row(y);
            }
        }
        if (y % 64 == 0) ImportProgress(0);
    }

    const int32_t backs = r.I32();
    if (backs < 0) RaiseError(ErrInvalidArgument, "negative count");
    // Ten bytes a record, tested first so that a damaged count cannot cause a huge allocation.
    // Entry 0 stays blank, as records run from 1.
    r.Need(static_cast<int64_t>(backs) * 10);
    BackStitches.assign(static_cast<size_t>(backs) + 1, BSRecord{});
    for (int32_t i = 1; i <= backs; ++i) {
        const int16_t pen = DigiPen(r.I16(), penLimit, kDigiUseBack);
        // The file puts y before x, while BSRecord takes both x values first. These are grid
        // lines, so 50 is allowed on a grid 50 wide; doubling makes them half cells.
        const int32_t y1 = r.I16(), x1 = r.I16(), y2 = r.I16(), x2 = r.I16();
        for (auto [v, limit] : {std::pair{x1, width}, {x2, width}, {y1, height}, {y2, height}})
            if (v < 0 || v > limit) RaiseError(ErrSubscript, "back stitch outside the grid");
        BackStitches[static_cast<size_t>(i)] = BSRecord{static_cast<int16_t>(2 * x1), static_cast<int16_t>(2 * x2),
                                                        static_cast<int16_t>(2 * y1), static_cast<int16_t>(2 * y2), pen, 0};
        box.Col(x1);
        box.Col(x2);
        box.Row(y1);
        box.Row(y2);
    }
    BackStitchCount = backs;

    const int32_t knots = r.I32();
    if (knots < 0) RaiseError(ErrInvalidArgument, "negative count");
    r.Need(static_cast<int64_t>(knots) * 8);
    PointRecords.assign(static_cast<size_t>(knots) + 1, PointRecord{});
    for (int32_t i = 1; i <= knots; ++i) {
        // Knots name a cell counted from 0, so x must stay below width. Cell 3 with offset 1 gives
        // px 7, and floor(3.5 + 0.5) boxes it in column 4, the same cell counted from 1.
        const int32_t y = r.I16(), x = r.I16();
        int32_t right = 0, down = 0;
        DigiKnotOffset(r.I16(), right, down);
        const int16_t pen = DigiPen(r.I16(), penLimit, kDigiUseKnot);
        if (x < 0 || y < 0 || x >= width || y >= height) RaiseError(ErrSubscript, "knot outside the grid");
        const int32_t px = 2 * x + right, py = 2 * y + down;
        PointRecords[static_cast<size_t>(i)] = PointRecord{static_cast<int16_t>(px), static_cast<int16_t>(py), pen, 0};
        box.Col(static_cast<int32_t>(std::floor(px / 2.0 + 0.5)));
        box.Row(static_cast<int32_t>(std::floor(py / 2.0 + 0.5)));
    }
    PointRecordCount = knots;

    DigiCrop(box);
    return ReaderEnd();
}

} // namespace

void DigiStitchBrand(int16_t& k) {
    PalEnt& p = Pens.at(static_cast<size_t>(k));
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
        p.MakerName[1] = "Unknown";
        p.MakerAlt[1] = "Unknown";
    }
    p.FlossNo[1] = TextProperCase(p.FlossNo[1]);
    p.Strands[1] = p.KindStrands[1];
    p.Wish = 47;
    // Tests the code the lookup left: if DMC was not found, it is CUS by now and the numbers 1 and
    // 2 stay.
    if (p.MakerCode[1] == "DMC") {
        if (p.FlossNo[1] == "1") {
            p.FlossNo[1] = "Blanc";
            p.FlossName[1] = "White";
        } else if (p.FlossNo[1] == "2") {
            p.FlossNo[1] = "Ecru";
            p.FlossName[1] = "Ecru";
        }
    }
}

int16_t DigiStitchRead() { return EmbReaderRun("DigiStitch", [] { return DigiReadBody(); }); }

} // namespace tme
