/*
 * Turns a line-oriented text pattern into the live pattern: the bytes are cut into lines, each
 * line is recognised by its prefix, and runs of cells fill the grid from one running position that
 * they share. Colours arrive as table indexes and get a pen on first use, so the floss table is
 * read only after the last line, when the pens are completed from its records. The size line has
 * to come before the first run, because it allocates the grid and the map from index to pen.
 * Damage found on the way is raised as an error inside the shared reader wrapper.
 */
#include "formats/b_StitchTextReader.h"

#include <charconv>
#include <cmath>

#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "core/b_ProgramState.h"
#include "core/b_TablesLoad.h"
#include "pattern/b_PatternDefinition.h"

namespace tme {

namespace {

// These bits are OR-ed into a pen's UsedBy, so one pen carries both when its colour occurs in
// cells and in back stitches.
constexpr uint8_t kStitchUseCell = 1;
constexpr uint8_t kStitchUseBack = 2;
// Four bytes of colour, 5 of floss number and 31 of name. The records start after the first 2
// bytes of the table, so record 3 is sought at 2 + 3 * 40 = 122.
constexpr int64_t kStitchDmcRecordBytes = 40;

struct StitchState {
    int64_t Cell = 0;        // the current cell, counted row by row from (1, 1) as 0
    // Set once the grid and StitchPenMap are ready; a run before that, or a file that never gets
    // there, is refused.
    bool Sized = false;
    int32_t Background = 0;  // DMC index of the fabric
};

// The numeric prefix rounded to an integer (halves to even); a value beyond
// the 32-bit range is damage.
int32_t StitchInt(const std::string& text) {
    const double v = std::nearbyint(StitchNumberPrefix(text));
    // The test comes before the cast because converting a double beyond the range of int32_t is
    // undefined.
    if (!(v >= INT32_MIN && v <= INT32_MAX)) RaiseError(ErrOverflow, "number out of range");
    return static_cast<int32_t>(v);
}

// Writes value only on a match. A line shorter than the prefix compares unequal and is simply no
// match.
bool StitchStarts(const std::string& line, const char* prefix, std::string& value) {
    const std::string p(prefix);
    if (line.compare(0, p.size(), p) != 0) return false;
    value = line.substr(p.size());
    return true;
}

// The pen of DMC index v, made on its first use, with use bit u.
int16_t StitchPenOf(int32_t v, uint8_t u) {
    if (v < 0 || static_cast<size_t>(v) >= StitchPenMap.size()) RaiseError(ErrSubscript, "colour index out of range");
    // A reference into the map, so the number given below is remembered for the next occurrence of
    // this colour.
    int16_t& pen = StitchPenMap[static_cast<size_t>(v)];
    if (pen == 0) {
        if (PenCount >= kPensMax) RaiseError(ErrOverflow, "too many colours");
        pen = ++PenCount;
    }
    Pens[static_cast<size_t>(pen)].UsedBy |= u;
    return pen;
}

// Calls f(x, y) for each of n cells from the cell `start` that lies within
// the pattern's rows; cells past the last row are counted but dropped.
template <class F>
void StitchCellsEach(int64_t start, int32_t n, F f) {
    const int64_t w = PatWidth;
    const int64_t last = std::min<int64_t>(start + n, w * PatHeight);
    // With a width of 10, cell 23 is x = 23 % 10 + 1 = 4 and y = 23 / 10 + 1 = 3.
    for (int64_t c = start; c < last; ++c) f(static_cast<int32_t>(c % w + 1), static_cast<int32_t>(c / w + 1));
}

// Adds one back stitch in or around cell (x, y), in half cells: cell (3, 2) spans 4..6 by 2..4.
// Position 1 is the edge at y0, 2 at y1, 3 at x0, 4 at x1; 6 is the diagonal from (x1, y0) to (x0,
// y1), and any other value the diagonal from (x0, y0) to (x1, y1).
void StitchBackAdd(int32_t k, int32_t x, int32_t y, int16_t pen) {
    const int32_t x0 = 2 * (x - 1), y0 = 2 * (y - 1), x1 = 2 * x, y1 = 2 * y;
    BSRecord b;
    switch (k) {
    case 1: b = {static_cast<int16_t>(x0), static_cast<int16_t>(x1), static_cast<int16_t>(y0), static_cast<int16_t>(y0)}; break;
    case 2: b = {static_cast<int16_t>(x0), static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(y1)}; break;
    case 3: b = {static_cast<int16_t>(x0), static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(y1)}; break;
    case 4: b = {static_cast<int16_t>(x1), static_cast<int16_t>(x1), static_cast<int16_t>(y0), static_cast<int16_t>(y1)}; break;
    case 6: b = {static_cast<int16_t>(x1), static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(y1)}; break;
    default: b = {static_cast<int16_t>(x0), static_cast<int16_t>(x1), static_cast<int16_t>(y0), static_cast<int16_t>(y1)}; break;
    }
    b.Pen = pen;
    BackStitches.push_back(b);
    // Stitches are numbered from 1, so entry 0 of the list is not counted.
    BackStitchCount = static_cast<int32_t>(BackStitches.size()) - 1;
}

// The text is a colour, then back stitch colours after commas, then a count after a colon.
// "5,,7:3" makes three cells of colour 5, leaves position 1 without a back stitch and puts colour
// 7 at position 2 of each cell. The count is cut off first, so that it does not end up in the last
// back stitch field.
void StitchRunRead(std::string text, StitchState& st) {
    if (!st.Sized) RaiseError(ErrSubscript, "cells before the pattern size");
    int32_t n = 1;
    if (const size_t colon = text.find(':'); colon != std::string::npos) {
        n = StitchInt(text.substr(colon + 1));
        text.erase(colon);
    }
    std::string backs;
    bool hasBacks = false;
    if (const size_t comma = text.find(','); comma != std::string::npos) {
        backs = text.substr(comma + 1);
        hasBacks = true;
        text.erase(comma);
    }
    // Without a colour the run carries pen 0 in all four quarters, but it still moves the position
    // on.
    const int16_t pen = text.empty() ? 0 : StitchPenOf(StitchInt(text), kStitchUseCell);
    const int64_t start = st.Cell;
    // A count of 0 or less draws nothing and leaves the position alone, though the pens it names
    // are still made.
    if (n > 0) {
        const CellRecord record{pen, pen, pen, pen, 0};
        const int16_t id = CellRecords.Intern(record);
        StitchCellsEach(start, n, [id](int32_t x, int32_t y) { CellGrid(x, y) = id; });
        st.Cell += n;
    }
    if (!hasBacks) return;
    int32_t k = 0;
    size_t from = 0;
    while (true) {
        ++k;
        const size_t comma = backs.find(',', from);
        const bool last = comma == std::string::npos;
        const std::string value = backs.substr(from, last ? std::string::npos : comma - from);
        // An empty field skips its position, except for the last field, which is read as the
        // number 0 and so means colour index 0.
        if (!value.empty() || last) {
            const int16_t backPen = StitchPenOf(StitchInt(value), kStitchUseBack);
            if (n > 0) StitchCellsEach(start, n, [k, backPen](int32_t x, int32_t y) { StitchBackAdd(k, x, y, backPen); });
        }
        if (last) break;
        from = comma + 1;
    }
}

// Record i of the DMC table file: colour, floss number and thread name.
struct StitchDmc {
    int32_t Colour = 0;
    std::string Number, Name;
};

StitchDmc StitchDmcRecord(const std::string& table, int32_t i) {
    EmbByteReader r(table);
    r.Seek(2 + kStitchDmcRecordBytes * i);
    StitchDmc d;
    d.Colour = r.I32();
    d.Number = r.Text(5);
    d.Name = r.Text(31);
    // The fields have a fixed width, so the blanks that fill them up are taken off.
    for (std::string* t : {&d.Number, &d.Name})
        while (!t->empty() && t->back() == ' ') t->pop_back();
    return d;
}

int16_t StitchReadBody() {
    const std::string bytes = EmbImportBytes();
    // Lines end with LF or CR LF.
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        const bool broken = end != std::string::npos;
        if (!broken) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (broken && !line.empty() && line.back() == '\r') line.pop_back();
        if (!broken) line = TrimChar(line, true);
        lines.push_back(std::move(line));
        // For a last line without LF, end is the size of the bytes and this step ends the loop. A
        // file ending in LF gives no extra empty line.
        at = end + 1;
    }
    if (lines.empty() || lines[0] != kStitchTextSignature) return kReaderFalse;
    PatFormatVariant = 1;
    StitchState st;
    std::string value;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (StitchStarts(line, "Version: ", value)) {
            PatFormatVersion = static_cast<float>(StitchNumberPrefix(value));
        } else if (StitchStarts(line, "Pattern name: ", value)) {
            PatTitle = value;
        } else if (StitchStarts(line, "Copyright: ", value)) {
            PatCopyright = value;
        } else if (StitchStarts(line, "Creator: ", value)) {
            PatAuthor = value;
        } else if (StitchStarts(line, "Email: ", value)) {
            PatEmail = value;
        } else if (StitchStarts(line, "Homepage: ", value)) {
            PatWebsite = value;
        } else if (StitchStarts(line, "Background: ", value)) {
            st.Background = StitchInt(value);
        } else if (StitchStarts(line, "% ", value)) {
            PatNotes += (PatNotes.empty() ? "" : "\r\n") + value;
        } else if (StitchStarts(line, "Size: ", value)) {
            const size_t comma = value.find(',');
            const int32_t w = StitchInt(value.substr(0, comma));
            // A size without a comma gets height 0 and is refused by the range check below.
            const int32_t h = comma == std::string::npos ? 0 : StitchInt(value.substr(comma + 1));
            // The grid is checked against its limits before it is allocated.
            if (w < 1 || h < 1 || w > kGridCellsMax || h > kGridCellsMax)
                RaiseError(ErrSubscript, "pattern size out of range");
            PatWidth = static_cast<int16_t>(w);
            PatHeight = static_cast<int16_t>(h);
            CellGrid.Redim(w, h);
            // One entry more than the count, as index 0 is a colour too. The max keeps a negative
            // count from becoming a huge size.
            StitchPenMap.assign(static_cast<size_t>(std::max<int16_t>(DmcTable3Count, 0)) + 1, 0);
            st.Sized = true;
        } else if (StitchStarts(line, "@ ", value)) {
            StitchRunRead(value, st);
        }
        if (i % 1024 == 0) ImportProgress(0);
    }
    if (!st.Sized) RaiseError(ErrInvalidArgument, "no pattern size");

    std::string table;
    if (!FileReadWhole(AddBackslash(FolderTables) + "DmcFls3.tbl", table))
        RaiseError(ErrFileNotFound, "DmcFls3.tbl cannot be read");
    // The fabric never passes through StitchPenOf, so its index is checked here before it becomes
    // an offset into the table.
    if (st.Background < 0 || st.Background > DmcTable3Count) RaiseError(ErrSubscript, "colour index out of range");
    const StitchDmc fabric = StitchDmcRecord(table, st.Background);
    Pens[0].Colors[1] = Color::FromLong(fabric.Colour);
    PatFabricColorName = fabric.Name;
    PatFabricKind = "Aida";
    for (size_t i = 0; i < StitchPenMap.size(); ++i) {
        const int16_t p = StitchPenMap[i];
        if (p == 0) continue;
        const StitchDmc d = StitchDmcRecord(table, static_cast<int32_t>(i));
        PalEnt& pen = Pens[static_cast<size_t>(p)];
        // Pen 0 supplies the maker code and strand counts; the strand counts must be in place
        // before StitchPenFinish copies from them.
        pen.MakerCode[1] = Pens[0].MakerCode[1];
        pen.Colors[1] = Color::FromLong(d.Colour);
        pen.FlossNo[1] = d.Number;
        pen.FlossName[1] = d.Name;
        pen.KindStrands = Pens[0].KindStrands;
        StitchPenFinish(p);
    }
    return ReaderEnd();
}

} // namespace

// Uses from_chars, which ignores the locale and stops at the first character that does not fit: "
// 12abc" gives 12. It does not accept a leading plus sign, so that is stepped over first.
double StitchNumberPrefix(const std::string& text) {
    size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return 0.0;
    if (text[at] == '+') ++at;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), v);
    if (ec != std::errc()) return 0.0;
    (void)end;
    // from_chars also understands words such as "inf" and "nan"; they answer 0 here.
    return std::isfinite(v) ? v : 0.0;
}

void StitchPenFinish(int16_t p) {
    PalEnt& pen = Pens.at(static_cast<size_t>(p));
    pen.MakerByte[1] = 0;
    pen.MakerFlagA = 1;
    pen.MakerFlagB = 1;
    pen.MakerName[1] = "DMC";
    pen.MakerAlt[1] = "DMC";
    pen.FlossNo[1] = TextProperCase(pen.FlossNo[1]);
    pen.SymbolFont = CfgSymbFont;
    pen.Strands[1] = pen.KindStrands[1];
    pen.Wish = 47;
    // Pen 1 would get 32 and is raised to 33, the code pen 2 has as well; from pen 224 on the code
    // stays at 255.
    pen.Symbol = static_cast<int16_t>(std::clamp(p + 31, 33, 255));
}

int16_t StitchRead() { return EmbReaderRun("Stitch", [] { return StitchReadBody(); }); }

} // namespace tme
