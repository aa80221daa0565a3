/*
 * Turns knitting designs into the live pattern and back. A reader sets the knitting flag, decodes
 * its bytes into CellGrid and Pens, builds CellRecords so that a cell's number is both its record
 * and its pen, and closes through KnitEnd. The cut and D4C readers first store the file's own
 * colour numbers and renumber them in KnitCompact, while the bitmap reader adds pens as colours
 * turn up. The writers check KnitCanHold, build the complete bytes in memory, replace the files
 * and then list what was left out. Both directions work on the global pattern state, so the order
 * of the steps matters.
 */
#include "formats/b_Knitting.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/b_Text.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_LeftOut.h"
#include "formats/b_OwnFileTest.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

// The pens of the knitting formats: cells 0..3 and the background.
constexpr int16_t kKnitPensBelow = 4;
constexpr int16_t kKnitHeightMax = 200;
constexpr int16_t kKnitWidthBelow = 180;
// The ".nit" stream: columns of 200 cells, 35,801 positions written.
constexpr int32_t kKnitColumn = 200;
// One position more than 179 full columns. The widest design that can be written has 179 columns,
// so the last position, 35800, falls in column 180 and is always background.
constexpr int32_t kKnitStreamCells = 179 * 200 + 1;
const std::string kKnitNitSignature = "KnitPad Version";

// Runs first in each reader, before the signature is tested, so the flag is already set when a
// reader refuses the file.
void KnitStart() {
    PatFormatVariant = 1;
    ImportIsKnit = -1;
}

// The size of a design against a limit of cells each way, before anything
// is made: a size of no cells is damage, one beyond the limit is refused
// naming its size and the limit (the grid's, text 21EA, or the format's own,
// text 21E9).
void KnitSizeCheck(int64_t w, int64_t h, int32_t limit = kGridCellsMax, int16_t text = TextId(0x21EA)) {
    // The sizes come in as 64-bit values and are tested here before KnitSize narrows them to 16
    // bits. EmbReadMessage has to be filled before the raise, which leaves the function.
    if (w < 1 || h < 1) RaiseError(ErrInvalidArgument, "design size out of range");
    if (w > limit || h > limit) {
        EmbReadMessage = LangText(text, Quoted(FilePart(1, ImportFileName), true),
                                  std::to_string(w) + " x " + std::to_string(h), std::to_string(limit));
        RaiseError(ErrOverflow, "design size out of range");
    }
}

// Checks against the grid limit even when the caller has already checked a limit of its own; only
// then are the pattern's size and the grid changed.
void KnitSize(int32_t w, int32_t h) {
    KnitSizeCheck(w, h);
    PatWidth = static_cast<int16_t>(w);
    PatHeight = static_cast<int16_t>(h);
    CellGrid.Redim(w, h);
}

// Pens 0..count made afresh.
void KnitPensFresh(int32_t count) {
    for (int32_t i = 0; i <= kPensMax; ++i) Pens[static_cast<size_t>(i)] = PalEnt{};
    PenCount = static_cast<int16_t>(count);
}

// Symbols start at code 65, the letter A, for pen 1 and go up with the pen number. From pen 191 on
// the code stays at 255, so later pens share one symbol.
void KnitPenDefaults(PalEnt& p, int32_t k) {
    p.SymbolFont = "Arial";
    p.Symbol = static_cast<int16_t>(std::min(k + 64, 255));
    p.Wish = 47;
    p.Strands[1] = 2;
}

// Records 0..PenCount: the empty record and the full cross of each pen.
void KnitRecords() {
    // Needs the final PenCount and builds the table by pen number, so a cell holding 3 points to
    // record 3, whose four quarters are pen 3. Record 0 stays empty for background cells.
    std::vector<CellRecord> records(static_cast<size_t>(PenCount) + 1);
    for (int16_t p = 1; p <= PenCount; ++p) records[static_cast<size_t>(p)] = CellRecord{p, p, p, p, 0};
    CellRecords = CellRecordTable(std::move(records));
}

// KnitLeftOut compares the fabric with the same 5 by 5, since a design that is read back gets this
// count. Change both together.
void KnitFabric() {
    PatFabricX = 5;
    PatFabricY = 5;
}

// Drops the pens no cell uses and renumbers the rest and the cells.
void KnitCompact(bool customMaker) {
    // The copy and the map are sized by the old PenCount, because the cells still hold old numbers
    // until the end. With pens 1 to 3 and pen 2 unused, the map sends 1 to 1 and 3 to 2. Pen 0,
    // the background, stays where it is.
    const std::vector<PalEnt> copy(Pens.begin(), Pens.begin() + PenCount + 1);
    std::vector<int16_t> map(static_cast<size_t>(PenCount) + 1, 0);
    int16_t n = 0;
    for (int16_t i = 1; i <= PenCount; ++i) {
        if (copy[static_cast<size_t>(i)].UsedBy == 0) continue;
        ++n;
        map[static_cast<size_t>(i)] = n;
        Pens[static_cast<size_t>(n)] = copy[static_cast<size_t>(i)];
    }
    for (int32_t i = n + 1; i <= PenCount; ++i) Pens[static_cast<size_t>(i)] = PalEnt{};
    PenCount = n;
    for (int16_t k = 1; k <= n; ++k) {
        PalEnt& p = Pens[static_cast<size_t>(k)];
        // Given again after renumbering, because the symbol follows the new pen number.
        KnitPenDefaults(p, k);
        // With customMaker the floss number is the new pen number. Without it the pen keeps the
        // number it had in the file, which is how a cut design's colour numbers outlive the
        // renumbering.
        if (customMaker) {
            p.MakerCode[1] = "CUS";
            p.FlossNo[1] = std::to_string(k);
        }
    }
    // Each cell must hold at most the old PenCount here, as it indexes the map directly.
    // Background 0 maps to 0.
    for (int16_t& c : GridCells(CellGrid)) c = map[static_cast<size_t>(c)];
    KnitRecords();
}

// The last step of each reader, once size, pens, cells and records are in place.
int16_t KnitEnd() {
    KnitFabric();
    return ReaderEnd();
}

// Reads the size, a block to skip and then the rows, each with a length in front. Colours are
// taken first from the table file and then from the palette beside the design. Cells hold raw
// colour numbers until KnitCompact, which relies on top being the highest number stored.
int16_t KnitCutBody() {
    KnitStart();
    const std::string bytes = EmbImportBytes();
    EmbByteReader r(bytes);
    const int16_t w = r.I16(), h = r.I16();
    PatFormatVersion = 1.0f;
    KnitSizeCheck(w, h, 999, TextId(0x21E9));
    KnitSize(w, h);
    // The length is read as a signed number; the cast keeps lengths of 32768 and more positive.
    r.Skip(static_cast<uint16_t>(r.I16()));
    std::vector<bool> occurs(256, false);
    int32_t top = 0;
    for (int32_t y = 1; y <= h; ++y) {
        const int16_t n = r.I16();
        if (n < 0) RaiseError(ErrInvalidArgument, "negative row length");
        const std::string row = r.Text(n);
        // A reader of its own for the row keeps a packet from running into the next row's bytes.
        EmbByteReader rr(row);
        int32_t x = 1;
        // Stores one cell and moves right. The column is tested before the store, so a row with
        // too many cells is refused, not written past the grid.
        const auto put = [&](uint8_t colour) {
            if (x > w) RaiseError(ErrSubscript, "row longer than the image");
            CellGrid(x++, y) = colour;
            occurs[colour] = true;
            top = std::max<int32_t>(top, colour);
        };
        while (!rr.AtEnd()) {
            const uint8_t b = rr.U8();
            // A packet byte below 128 is followed by that many single colours; from 128 on, the
            // next byte is one colour repeated b - 128 times. So 131, 1 gives three cells of
            // colour 1, and a 0 byte gives none, which makes the row's closing zero harmless.
            if (b < 128) {
                for (int k = 0; k < b; ++k) put(rr.U8());
            } else {
                const uint8_t colour = rr.U8();
                for (int k = 0; k < b - 128; ++k) put(colour);
            }
        }
    }

    // Without the table file the colours stay 0. A short file fills only the entries whose four
    // bytes are complete; the bytes are put together lowest first.
    std::array<int32_t, 256> table{};
    const std::string tablePath = AddBackslash(FolderTables) + "WcrFls1.tbl";
    if (FileExists(tablePath)) {
        const std::string t = FileReadAll(tablePath);
        for (size_t i = 0; i < 256 && 4 * i + 4 <= t.size(); ++i) {
            uint32_t v = 0;
            for (size_t k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(t[4 * i + k])) << (8 * k);
            table[i] = static_cast<int32_t>(v);
        }
    }
    KnitPensFresh(top);
    Pens[0].Colors[1] = Color::FromLong(table[0]);
    for (int32_t i = 1; i <= top; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.MakerCode[1] = "WCR";
        p.FlossNo[1] = std::to_string(i);
        p.MakerAlt[1] = "WinCrea Colours";
        p.Colors[1] = Color::FromLong(table[static_cast<size_t>(i)]);
        // KnitCompact drops the pens whose UsedBy stays 0, so colour numbers below top that no
        // cell holds disappear.
        p.UsedBy = occurs[static_cast<size_t>(i)] ? 1 : 0;
    }

    // The palette beside the image; entries it lacks keep the table's colour.
    const std::string palPath = FilePart(4, ImportFileName) + ".pal";
    if (FileExists(palPath)) {
        const std::string pal = FileReadAll(palPath);
        EmbByteReader pr(pal);
        // A palette without the expected first number is ignored and the table's colours stay.
        if (pr.Left() >= 2 && pr.I16() == 0x4841) {
            // Entries start at byte 40 with three 16-bit numbers each, so entry 2 takes bytes 52
            // to 57. The test lets through only entries that lie wholly within the file.
            for (int32_t i = 0; i <= top && 40 + 6 * (i + 1) <= static_cast<int64_t>(pal.size()); ++i) {
                pr.Seek(40 + 6 * i);
                int32_t c[3];
                for (int32_t& v : c) {
                    v = pr.I16();
                    // A negative component refuses the whole design, whereas one above 255 is
                    // merely capped.
                    if (v < 0) RaiseError(ErrInvalidArgument, "negative palette component");
                    v = std::min(v, 255);
                }
                Pens[static_cast<size_t>(i)].Colors[1] = Color::FromLong(c[0] + 256 * c[1] + 65536 * c[2]);
            }
        }
    }
    KnitCompact(false);
    return KnitEnd();
}

// Reads fixed-width text fields, ten colours, two note lines and then one stream of cells. The
// field widths have to match those KnitNitBuild writes. No renumbering is needed, because the
// stream's colour numbers are already pen numbers.
int16_t KnitNitBody() {
    KnitStart();
    const std::string bytes = EmbImportBytes();
    EmbByteReader r(bytes);
    // Reads no more than the file has, so a file too short for a signature answers kReaderFalse
    // instead of raising an error.
    const std::string signature = r.Text(std::min<int64_t>(22, static_cast<int64_t>(r.Left())));
    if (signature.size() < 22 || signature.compare(0, kKnitNitSignature.size(), kKnitNitSignature) != 0)
        return kReaderFalse;
    PatFormatVersion = static_cast<float>(LeadingValue(signature.substr(15)));
    // The rest of the version field, then the design's title.
    r.Skip(1);
    const std::string title = TrimChar(r.Text(47), true);
    // The field counts the background too: a stored 4 means pens 1 to 3.
    const double pens = LeadingValue(r.Text(3)) - 1;
    r.Skip(17);
    // Height and width are stored one less than their size, so 199 means 200 rows.
    const double h = LeadingValue(r.Text(3)) + 1;
    const double w = LeadingValue(r.Text(4)) + 1;
    r.Skip(3);
    // Ten colour slots: pens 0..9.
    if (!(pens >= 0 && pens <= 9) || pens != std::floor(pens)) RaiseError(ErrSubscript, "colour count out of range");
    // Tested while still floating-point, so fractions and values beyond the grid are refused
    // before the casts to integers.
    if (!(w >= 1 && w <= kGridCellsMax && h >= 1 && h <= kGridCellsMax) || w != std::floor(w) || h != std::floor(h))
        RaiseError(ErrSubscript, "design size out of range");
    KnitSize(static_cast<int32_t>(w), static_cast<int32_t>(h));
    KnitPensFresh(static_cast<int32_t>(pens));
    for (int32_t i = 0; i <= 9; ++i) {
        // All ten slots are read whatever the pen count, since the notes begin after the tenth.
        // Slot 0 is the background.
        const int32_t colour = r.I32();
        if (i == 0) Pens[0].Colors[1] = Color::FromLong(colour);
        if (i < 1 || i > PenCount) continue;
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.MakerCode[1] = "CUS";
        p.FlossNo[1] = std::to_string(i);
        p.Colors[1] = Color::FromLong(colour);
        KnitPenDefaults(p, i);
        p.UsedBy = 1;
    }
    KnitRecords();
    const std::string line1 = TrimChar(r.Text(60), true), line2 = TrimChar(r.Text(60), true);
    PatNotes = TrimNewlines(line1 + "\r\n" + line2, false);
    PatTitle = title;

    // Positions count from 0: column q / 200, row q % 200 from the bottom.
    int64_t q = 0;
    // The first position beyond the last column of the design; what the stream holds from there on
    // is read but not stored.
    const int64_t inside = static_cast<int64_t>(PatWidth) * kKnitColumn;
    while (!r.AtEnd()) {
        uint8_t colour = r.U8();
        int64_t count = 1;
        // The byte 0x32 opens a run: colour, then a 16-bit count. It cannot be mistaken for a
        // single cell's colour, as pens end at 9.
        if (colour == 0x32) {
            colour = r.U8();
            count = r.U16();
        }
        for (int64_t end = q + count; q < end;) {
            if (q >= inside) {
                q = end;
                break;
            }
            const int32_t row = static_cast<int32_t>(q % kKnitColumn) + 1;
            if (row > PatHeight) {
                // Jumps over the unused top of a column. With 50 rows, position 50 gives row 51
                // and q moves to 200, the start of the next column, or to the end of the run if
                // that comes first.
                q = std::min(end, q + kKnitColumn - row + 1);
                continue;
            }
            // Only cells inside the design are tested; the filler around it may carry other
            // numbers.
            if (colour > PenCount) RaiseError(ErrSubscript, "cell of a colour the design lacks");
            // Row 1 of the stream is the bottom row, which is PatHeight in the grid.
            CellGrid(static_cast<int32_t>(q / kKnitColumn) + 1, PatHeight - row + 1) = colour;
            ++q;
        }
    }
    return KnitEnd();
}

// Cell codes go through a map of 128 entries to pens 0 to 22. The cells follow as packets that
// fill the grid from the bottom row up and may run across row ends.
int16_t KnitD4cBody() {
    KnitStart();
    const std::string bytes = EmbImportBytes();
    EmbByteReader r(bytes);
    if (r.Left() < 3 || r.Text(3) != "D4C") return kReaderFalse;
    PatFormatVersion = 1.0f;
    std::array<uint8_t, 128> map{};
    for (uint8_t& m : map) {
        m = r.U8();
        if (m == 0xFF) m = 1;
    }
    r.Seek(261);
    KnitPensFresh(22);
    for (size_t i = 0; i <= 22; ++i) {
        const int32_t red = r.U8(), green = r.U8(), blue = r.U8();
        Pens[i].Colors[1] = Color::FromLong(red + 256 * green + 65536 * blue);
    }
    r.Seek(353);
    const int16_t w = r.I16(), h = r.I16();
    KnitSize(w, h);
    int64_t left = static_cast<int64_t>(w) * h;
    // Starts in the bottom row. In a design 10 cells wide, a first run of 15 fills row h and the
    // first five cells of row h - 1.
    int32_t x = 1, y = h;
    while (left > 0) {
        const uint8_t b = r.U8();
        int32_t count = 1;
        uint8_t code = b;
        if (b & 0x80) {
            count = b & 0x7F;
            code = r.U8();
        }
        // A code taken from the byte after a run mark can be up to 255, while the map has 128
        // entries.
        if (code >= 128) RaiseError(ErrSubscript, "cell code out of range");
        const uint8_t pen = map[code];
        if (pen > 22) RaiseError(ErrSubscript, "cell of a pen beyond the palette");
        // Tested before any cell of the run is stored, so y cannot fall below row 1 while cells
        // are still being written.
        if (count > left) RaiseError(ErrSubscript, "cells beyond the grid");
        for (int32_t k = 0; k < count; ++k) {
            CellGrid(x, y) = pen;
            if (pen != 0) Pens[pen].UsedBy = 1;
            if (++x > w) {
                x = 1;
                --y;
            }
        }
        left -= count;
    }
    // All 22 palette pens were made beforehand; this keeps the used ones and numbers their floss
    // afresh.
    KnitCompact(true);
    return KnitEnd();
}

// The colours KnitColorPen compares, indexed by pen number like Pens; entry 0 is not compared.
// Entries beyond PenCount may be left from an earlier import and are overwritten before they
// count.
std::vector<std::array<uint8_t, 4>> KnitColorList;

// Each pixel becomes a cell, and each different colour a pen. White pixels get a pen as well,
// although pen 0 is set to white.
int16_t KnitBptBody() {
    KnitStart();
    const std::string bytes = EmbImportBytes();
    if (bytes.size() < 2 || bytes.compare(0, 2, "BM") != 0) return kReaderFalse;
    // The size the bitmap declares is checked before its pixels are decoded.
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    const QSize size = reader.size();
    if (!size.isValid()) RaiseError(ErrInvalidArgument, "bitmap size unreadable");
    KnitSizeCheck(size.width(), size.height());
    QImage image;
    if (!reader.read(&image) || image.isNull()) RaiseError(ErrInvalidArgument, "the bitmap cannot be decoded");
    KnitSize(image.width(), image.height());
    // The rows below are read as QRgb values, which needs 32 bits a pixel whatever depth the
    // bitmap had.
    image = image.convertToFormat(QImage::Format_RGB32);
    KnitPensFresh(0);
    Pens[0].Colors[1] = Color::FromLong(0xFFFFFF);
    // The table must hold just the empty record at the start, so that the records KnitColorPen
    // adds get the same numbers as their pens.
    CellRecords = CellRecordTable{CellRecord{}};
    for (int32_t y = 1; y <= PatHeight; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y - 1));
        for (int32_t x = 1; x <= PatWidth; ++x) {
            const QRgb px = line[x - 1];
            CellGrid(x, y) = KnitColorPen({static_cast<uint8_t>(qBlue(px)), static_cast<uint8_t>(qGreen(px)),
                                           static_cast<uint8_t>(qRed(px)), 0});
        }
        ImportProgress(0);
    }
    return KnitEnd();
}

// A reader's run: on failure the knitting flag goes back with the pattern.
int16_t KnitRun(const std::string& name, int16_t (*body)()) {
    const int16_t status = EmbReaderRun(name, [body] { return body(); });
    return status;
}

// Low byte first, as the readers' 16-bit values are laid out; KnitPut32 does the same with four
// bytes.
void KnitPut16(std::string& out, int32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void KnitPut32(std::string& out, int32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
}
// The title and notes room of a ".nit" design.
constexpr size_t kKnitTitleRoom = 47;
// Two note fields of 59 characters each.
constexpr size_t kKnitNotesRoom = 118;

// The note text as a ".nit" design keeps it: one line.
std::string KnitNoteLine() {
    std::string note = PatNotes;
    // Each pass removes one line break, so the loop ends.
    for (size_t at; (at = note.find("\r\n")) != std::string::npos;) note.replace(at, 2, " ");
    return TrimBlanks(note);
}

// Cuts or pads with zero bytes to exactly width. Text that fills the field has no closing zero.
std::string KnitFixed(const std::string& text, size_t width) {
    std::string t = text.substr(0, std::min(width, text.size()));
    t.resize(width, '\0');
    return t;
}
// Does not cut longer text; the caller must make sure the number fits, or the fields after it
// shift.
std::string KnitRight(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Goes through the record, because the live pattern need not have come from a knitting reader and
// its cell numbers may differ from pen numbers. Only the top-left quarter is taken.
int16_t KnitCellPen(int32_t x, int32_t y) { return CellRecords[static_cast<size_t>(CellGrid(x, y))].PenTL; }

std::string KnitCutBuild() {
    std::string out;
    KnitPut16(out, PatWidth);
    KnitPut16(out, PatHeight);
    // The length of the block the reader skips: none here.
    KnitPut16(out, 0);
    std::vector<int16_t> pens(static_cast<size_t>(PatWidth));
    for (int32_t y = 1; y <= PatHeight; ++y) {
        for (int32_t x = 1; x <= PatWidth; ++x) pens[static_cast<size_t>(x - 1)] = KnitCellPen(x, y);
        const std::string row = KnitCutRow(pens.data(), PatWidth);
        KnitPut16(out, static_cast<int32_t>(row.size()));
        out += row;
    }
    return out;
}

// Ten 16-bit numbers, eight letters and twelve zero bytes make the 40-byte header after which
// KnitCutBody looks for the entries, beginning with the background.
std::string KnitPalBuild() {
    std::string out;
    for (int v : {0x4841, 226, 0, 10, 60, 195, 255, 63, 63, 63}) KnitPut16(out, v);
    out += "Dr. Halo";
    out.append(12, '\0');
    for (int16_t i = 0; i <= PenCount; ++i) {
        const Color c = Pens[static_cast<size_t>(i)].Colors[1];
        for (int v : {c.Red(), c.Green(), c.Blue()}) KnitPut16(out, v);
    }
    out.resize(2048, '\0');
    return out;
}

// Relies on KnitCanHold: with at most 3 pens the count is one digit, and with at most 200 rows the
// height takes three digits.
std::string KnitNitBuild() {
    std::string out = "KnitPad Version 2.00   ";
    out += KnitFixed(PatTitle, 47);
    out += static_cast<char>('0' + PenCount + 1);
    out += "  0  1  2  3 1 0  ";
    // Four places wide, though the reader takes three: its skip of 17 also covers the leading
    // blank. A height of 200 is written as a blank and 199.
    out += KnitRight(std::to_string(PatHeight - 1), 4);
    out += KnitRight(std::to_string(PatWidth - 1), 4);
    out.append(3, '\0');
    for (int16_t i = 0; i <= 9; ++i) KnitPut32(out, i <= PenCount ? Pens[static_cast<size_t>(i)].Colors[1].ToLong() : 0);
    const std::string note = KnitNoteLine();
    // 59 characters and a zero byte fill each 60-byte field. A longer note comes back as two
    // lines, broken after character 59.
    out += KnitFixed(note.substr(0, std::min<size_t>(59, note.size())), 60);
    out += KnitFixed(note.size() > 59 ? note.substr(59, 59) : std::string(), 60);

    // Runs of equal colours; a run longer than the 16-bit count allows
    // continues in further records.
    const auto colourAt = [](int32_t q) -> int16_t {
        const int32_t x = q / kKnitColumn + 1, row = q % kKnitColumn + 1;
        // Positions above or to the right of the design are background, so the stream has the same
        // length for every size.
        if (x > PatWidth || row > PatHeight) return 0;
        return KnitCellPen(x, PatHeight - row + 1);
    };
    const auto putRun = [&out](int16_t colour, int32_t count, bool closing) {
        // A run record takes four bytes, so up to four equal cells are written singly at no
        // greater cost; five cells shrink to four bytes. The closing run is a record whatever its
        // length.
        if (count <= 4 && !closing) {
            out.append(static_cast<size_t>(count), static_cast<char>(colour));
            return;
        }
        while (count > 0) {
            // An empty design is one run of 35801 and becomes two records, of 32767 and 3034.
            const int32_t part = std::min(count, 32767);
            out += static_cast<char>(0x32);
            out += static_cast<char>(colour);
            KnitPut16(out, part);
            count -= part;
        }
    };
    int16_t colour = colourAt(0);
    int32_t run = 1;
    for (int32_t q = 1; q < kKnitStreamCells; ++q) {
        const int16_t c = colourAt(q);
        if (c == colour) {
            ++run;
            continue;
        }
        putRun(colour, run, false);
        colour = c;
        run = 1;
    }
    putRun(colour, run, true);
    return out;
}

// What a design file cannot hold of the live pattern: a cell is one colour
// (its top-left quarter), a pen a colour (read back under the reader's own
// maker and numbers), and no stitch lies over the cells.
std::string KnitLeftOut(bool cut) {
    std::vector<std::string> parts =
        LeftOutInformation(cut ? 0u : static_cast<uint32_t>(kLeftOutHoldsTitle | kLeftOutHoldsNotes));
    if (!cut && PatTitle.size() > kKnitTitleRoom)
        parts.push_back(LangText(0x6071, std::to_string(kKnitTitleRoom)));
    if (!cut && KnitNoteLine().size() > kKnitNotesRoom)
        parts.push_back(LangText(0x6072, std::to_string(kKnitNotesRoom)));
    int32_t partial = 0;
    // Counts cells, not records, so a record with mixed quarters or marks counts once for each
    // cell that uses it.
    for (int16_t r : CellGrid.Cells()) {
        if (r <= 0 || static_cast<size_t>(r) >= CellRecords.size()) continue;
        const CellRecord& c = CellRecords[static_cast<size_t>(r)];
        if (c.Marks != 0 || c.PenTR != c.PenTL || c.PenBL != c.PenTL || c.PenBR != c.PenTL) ++partial;
    }
    if (partial > 0) parts.push_back(LangText(0x606E, std::to_string(partial)));
    if (BackStitchCount > 0) parts.push_back(LangText(0x606F, std::to_string(BackStitchCount)));
    if (PointRecordCount > 0) parts.push_back(LangText(0x6032, std::to_string(PointRecordCount)));
    if (BeadCount > 0) parts.push_back(LangText(0x6033, std::to_string(BeadCount)));
    if (LineRecordCount > 0) parts.push_back(LangText(0x6014, std::to_string(LineRecordCount)));
    if (EmbStitchCount > 0) parts.push_back(LangText(0x6015, std::to_string(EmbStitchCount)));
    bool named = false;
    for (int16_t i = 1; i <= PenCount && static_cast<size_t>(i) < Pens.size(); ++i) {
        const PalEnt& p = Pens[static_cast<size_t>(i)];
        // The maker and number compared here are the ones the matching reader would give pen i;
        // anything else would be lost on reading back.
        named = named || p.MakerCode[1] != (cut ? "WCR" : "CUS") || p.FlossNo[1] != std::to_string(i) ||
                !p.FlossName[1].empty() || !p.FlossNo[2].empty();
    }
    if (named) parts.push_back(LangText(0x606D));
    if (PatFabricX != 5 || PatFabricY != 5) parts.push_back(LangText(0x606C));
    return LeftOutJoin(parts);
}

// Answers true once the files are replaced, even if KnitWriteMessage then lists what was left out,
// so a caller should look at the message on success too. ExportStep returns to 0 on each path that
// gets past the size test.
bool KnitWrite(bool cut) {
    KnitWriteMessage.clear();
    const std::string file = FilePart(1, ExportFileName);
    if (!KnitCanHold()) {
        KnitWriteMessage = LangText(0x6040, file);
        return false;
    }
    try {
        ExportStep = 2;
        // Both contents are complete before a file is touched, so an error while building leaves
        // the old files alone.
        const std::string out = cut ? KnitCutBuild() : KnitNitBuild();
        const std::string pal = cut ? KnitPalBuild() : std::string();
        ExportStep = 3;
        // A cut file and its colour file are one set: both are replaced, or
        // neither.
        std::vector<std::pair<std::string, std::string>> files{{ExportFileName, out}};
        if (cut) files.emplace_back(FilePart(4, ExportFileName) + ".pal", pal);
        if (ReplaceFileSet(files) != 0) {
            KnitWriteMessage = LangText(0x21F2, file);
            ExportStep = 0;
            return false;
        }
        ExportStep = 0;
        const std::string left = KnitLeftOut(cut);
        if (!left.empty()) KnitWriteMessage = LangText(0x6070, file, left);
        return true;
    } catch (const std::exception&) {
        KnitWriteMessage = LangText(0x21F2, file);
    }
    ExportStep = 0;
    return false;
}

} // namespace

// Collects lone cells and writes them as one packet before the next run, which keeps the order of
// the row. Pens 1 1 1 2 3 become the bytes 131 1, 2 2 3 and a closing 0.
std::string KnitCutRow(const int16_t* pens, int32_t count) {
    std::string out;
    std::string singles;
    const auto flushSingles = [&out, &singles] {
        // A count byte must stay below 128, or the reader would take it for a run; longer
        // stretches are split at 127.
        for (size_t at = 0; at < singles.size(); at += 127) {
            const size_t n = std::min<size_t>(127, singles.size() - at);
            out += static_cast<char>(n);
            out += singles.substr(at, n);
        }
        singles.clear();
    };
    for (int32_t x = 0; x < count;) {
        int32_t c = 1;
        while (x + c < count && pens[x + c] == pens[x]) ++c;
        if (c == 1) {
            singles += static_cast<char>(pens[x]);
        } else {
            flushSingles();
            // 127 is the longest run a byte holds: 128 + 127 = 255. A run of 179 cells becomes 127
            // and 52.
            for (int32_t left = c; left > 0;) {
                const int32_t part = std::min(left, 127);
                out += static_cast<char>(part + 128);
                out += static_cast<char>(pens[x]);
                left -= part;
            }
        }
        x += c;
    }
    flushSingles();
    out += '\0';
    return out;
}

// Searches the pens in order, so a known colour gives its first pen. A new one gets its pen, list
// entry and cell record together, which keeps the three numberings equal.
int16_t KnitColorPen(const std::array<uint8_t, 4>& quad) {
    if (KnitColorList.size() < static_cast<size_t>(PenCount) + 1) KnitColorList.resize(static_cast<size_t>(PenCount) + 1);
    for (int16_t i = 1; i <= PenCount; ++i) {
        const auto& e = KnitColorList[static_cast<size_t>(i)];
        if (e[0] == quad[0] && e[1] == quad[1] && e[2] == quad[2]) return i;
    }
    // Tested before PenCount goes up, so the count never passes the pens there are.
    if (PenCount >= kPensMax) RaiseError(ErrOverflow, "more colours than pens");
    const int16_t n = ++PenCount;
    KnitColorList.resize(static_cast<size_t>(n) + 1);
    KnitColorList[static_cast<size_t>(n)] = quad;
    PalEnt& p = Pens[static_cast<size_t>(n)];
    p = PalEnt{};
    p.MakerCode[1] = "CUS";
    p.FlossNo[1] = std::to_string(n);
    // The quad runs blue, green, red, while the colour number has red in its lowest byte.
    p.Colors[1] = Color::FromLong(quad[2] + 256 * quad[1] + 65536 * quad[0]);
    KnitPenDefaults(p, n);
    CellRecordIntern(CellRecords, CellRecord{n, n, n, n, 0});
    return n;
}

int16_t KnitReadCut() { return KnitRun("cut", KnitCutBody); }
int16_t KnitReadNit() { return KnitRun("KnitPad", KnitNitBody); }
int16_t KnitReadD4c() { return KnitRun("D4C", KnitD4cBody); }
int16_t KnitReadBpt() { return KnitRun("bpt", KnitBptBody); }

// The limits the writers build on: one-digit pen counts, columns of 200 positions and 179 columns
// in the stream.
bool KnitCanHold() {
    return PenCount < kKnitPensBelow && PatHeight >= 1 && PatHeight <= kKnitHeightMax && PatWidth >= 1 &&
           PatWidth < kKnitWidthBelow;
}

bool KnitWriteCut() { return KnitWrite(true); }
bool KnitWriteNit() { return KnitWrite(false); }

bool KnitSaveFile(int16_t code) {
    if (code == 1) return KnitWriteCut();
    if (code == 2) return KnitWriteNit();
    return false;
}

} // namespace tme
