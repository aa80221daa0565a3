/*
 * Holds what the embroidery readers share: the needle position, the stitch list with its counts,
 * the box around the design and the finishing steps. EmbReaderRun takes a snapshot of the live
 * pattern, runs a format's reading function and puts the snapshot back unless that function
 * reports success. In between, the reader pulls bytes through EmbByteReader, moves the needle and
 * appends records, which are numbered from 1 because record 0 is unused. EmbReaderFinish then
 * rejects a design without stitches, shifts the rest onto the grid and gives each colour run its
 * own pen. All of this works on global state, so the order of the calls matters.
 */
#include "embroidery/b_EmbStitches.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <new>

#include "core/b_PaletteKeys.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "formats/b_OwnFileTest.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/FileLayer.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Out-of-range values stop at the limit instead of wrapping: 32787 becomes 32767. The lower limit
// is -32767, so -32768 is not produced.
int16_t EmbStitchesClamp16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32767, 32767));
}

} // namespace

// The maxima start at 0, so the box reaches at least to the origin: with startMin 65536, points
// from x -50 to -10 give a box from -50 to 0. The stitch list and its counts are not touched here.
void EmbReadStateReset(int32_t startMin) {
    EmbCurX = 0;
    EmbCurY = 0;
    EmbMinX = startMin;
    EmbMinY = startMin;
    EmbMaxX = 0;
    EmbMaxY = 0;
}

// Moves the needle and widens the box, but records nothing; EmbStoreMove does that afterwards.
// Both sums are formed before either is stored, so an error in the second cannot leave the
// position half changed.
void EmbMoveBy(int32_t dx, int32_t dy) {
    const int32_t x = CheckedAdd(EmbCurX, dx);
    const int32_t y = CheckedAdd(EmbCurY, dy);
    EmbCurX = x;
    EmbCurY = y;
    EmbMinX = std::min(EmbMinX, x);
    EmbMaxX = std::max(EmbMaxX, x);
    EmbMinY = std::min(EmbMinY, y);
    EmbMaxY = std::max(EmbMaxY, y);
}

// Compares with the last record. While the list is empty that is the unused record 0, so a caller
// that must keep the first point tests the count as well, as the PES reader does.
bool EmbPositionIsNew(int32_t x, int32_t y) {
    const size_t last = static_cast<size_t>(std::max(EmbStitchCount, 0));
    if (last >= EmbStitches.size()) RaiseError(ErrSubscript, "stitch count beyond the list");
    return EmbStitches[last].X != x || EmbStitches[last].Y != y;
}

// Flag 0 is a sewn stitch, 1 a jump, 2 and 3 the two halves of a trim. Coordinates and pen are
// checked before the list changes, so a rejected record leaves the count as it was. The box is not
// widened here: that is up to EmbMoveBy or the caller.
void EmbStitchAppend(int32_t x, int32_t y, int16_t pen, uint8_t flag) {
    const int16_t sx = Narrow16(x);
    const int16_t sy = Narrow16(y);
    if (pen < 0 || pen > kPensMax) RaiseError(ErrSubscript, "pen beyond the pen table");
    const int32_t count = CheckedAdd(EmbStitchCount, int32_t{1});
    const size_t need = static_cast<size_t>(count) + 1;
    // The list may already be long enough, because EmbPopRecords lowers the count without
    // shortening it.
    if (EmbStitches.size() < need) {
        // The room doubles, so that appending one record at a time stays
        // linear over the whole read.
        if (EmbStitches.capacity() < need) EmbStitches.reserve(std::max<size_t>(need, EmbStitches.capacity() * 2));
        EmbStitches.resize(need);
    }
    EmbStitches[static_cast<size_t>(count)] = PointRecord{sx, sy, pen, flag};
    EmbStitchCount = count;
    if (flag == 1) ++EmbJumpCount;
    // Only a sewn stitch marks its pen as used; jumps and trims do not.
    if (flag == 0) Pens[static_cast<size_t>(pen)].UsedBy = EmbMachineStitchBit;
}

// Records the place that EmbMoveBy has already moved to, so the move has to come first.
void EmbStoreMove(int16_t pen, uint8_t flag) { EmbStitchAppend(EmbCurX, EmbCurY, pen, flag); }

// A trim is two records at one place, so taking it back with EmbPopRecords needs a count of 2.
// Neither half counts as a jump.
void EmbTrimAppend(int16_t pen) {
    EmbStitchAppend(EmbCurX, EmbCurY, pen, 2);
    EmbStitchAppend(EmbCurX, EmbCurY, pen, 3);
}

// Handles a colour change that nothing follows: if pen 4 was opened and no record uses it,
// PenCount goes back to 3. At most one pen is dropped per call, and pen 1 stays even when unused.
void EmbDropEmptyLastPen() {
    if (PenCount <= 1) return;
    for (int32_t i = 1; i <= EmbStitchCount; ++i)
        if (EmbStitches[static_cast<size_t>(i)].Pen == PenCount) return;
    --PenCount;
}

// Takes records off the end and stops quietly when the list is empty. The box keeps the extent of
// the removed points until EmbBoxFromRecords measures it again.
void EmbPopRecords(int32_t count) {
    for (int32_t k = 0; k < count && EmbStitchCount > 0; ++k) {
        // The flag has to be read before the record is blanked, or the jump count would no longer
        // match the list.
        if (EmbStitches[static_cast<size_t>(EmbStitchCount)].Flag == 1) --EmbJumpCount;
        EmbStitches[static_cast<size_t>(EmbStitchCount)] = PointRecord{};
        --EmbStitchCount;
    }
}

// Measures the box anew from the stored records, which is the way to make it smaller, since moves
// only widen it. As in EmbReadStateReset, the maxima start at 0.
void EmbBoxFromRecords(int32_t startMin) {
    EmbMinX = EmbMinY = startMin;
    EmbMaxX = EmbMaxY = 0;
    for (int32_t i = 1; i <= EmbStitchCount; ++i) {
        const PointRecord& r = EmbStitches[static_cast<size_t>(i)];
        EmbMinX = std::min<int32_t>(EmbMinX, r.X);
        EmbMaxX = std::max<int32_t>(EmbMaxX, r.X);
        EmbMinY = std::min<int32_t>(EmbMinY, r.Y);
        EmbMaxY = std::max<int32_t>(EmbMaxY, r.Y);
    }
}

// A run is a stretch of neighbouring records with one pen: pens 1, 1, 2, 1 make three runs, though
// only two pens occur.
int32_t EmbColourRunCount() {
    int32_t runs = 0;
    int16_t last = 0;
    for (int32_t i = 1; i <= EmbStitchCount && static_cast<size_t>(i) < EmbStitches.size(); ++i) {
        const int16_t pen = EmbStitches[static_cast<size_t>(i)].Pen;
        if (i == 1 || pen != last) ++runs;
        last = pen;
    }
    return runs;
}

// A differing count is only a notice and does not stop the reading. It replaces an earlier notice,
// and EmbReaderRun clears it if the reading fails.
void EmbCountNotice(int64_t announced, int64_t found) {
    if (announced == found) return;
    EmbReadNotice = LangText(0x21ED, FilePart(1, ImportFileName), std::to_string(announced), std::to_string(found));
}

// Sorts the records by pen while keeping the file's order within each pen. Jumps may be added, so
// the stitch count can grow.
void EmbGroupByPen() {
    if (EmbStitchCount < 0 || static_cast<size_t>(EmbStitchCount) >= EmbStitches.size())
        RaiseError(ErrSubscript, "stitch count beyond the list");
    if (PenCount < 0 || PenCount > kPensMax) RaiseError(ErrSubscript, "pen count beyond the pen table");
    const size_t n = static_cast<size_t>(EmbStitchCount);
    // The records of each pen, in their order: a counting pass, then the
    // place of every record in the new order.
    std::vector<int32_t> first(static_cast<size_t>(PenCount) + 2, 0);
    bool grouped = true;
    int16_t last = 0;
    for (size_t i = 1; i <= n; ++i) {
        const int16_t pen = EmbStitches[i].Pen;
        if (pen < 1 || pen > PenCount) RaiseError(ErrSubscript, "stitch of a pen beyond the pens");
        // Counted one place higher than the pen, so that the sums below give the place where each
        // pen starts.
        ++first[static_cast<size_t>(pen) + 1];
        if (pen < last) grouped = false;
        last = pen;
    }
    // Pens that never decrease are already grouped; the list stays as it is and gets no extra
    // jumps.
    if (grouped) return;
    // For records with pens 2, 1, 2 the sums make pen 1 start at place 0 and pen 2 at place 1, and
    // the order becomes records 2, 1, 3.
    for (size_t p = 1; p < first.size(); ++p) first[p] += first[p - 1];
    std::vector<int32_t> order(n);
    for (size_t i = 1; i <= n; ++i) order[static_cast<size_t>(first[static_cast<size_t>(EmbStitches[i].Pen)]++)] = static_cast<int32_t>(i);

    // A run that the new order moves away from the record before it in the
    // file starts from where that record stood: when it starts with a
    // stitch, a jump there comes first, so that no stitch joins two runs
    // that the file does not join. The file's first record has none before
    // it (the list's unused record 0 is no place of the design): its run
    // starts where that record stands.
    std::vector<PointRecord> out;
    out.reserve(n + 1 + n / 8);
    out.push_back(EmbStitches[0]);
    int32_t before = 0;
    int32_t jumps = 0;
    for (const int32_t i : order) {
        const PointRecord& r = EmbStitches[static_cast<size_t>(i)];
        // With the order 2, 1, 3 no record follows its neighbour in the file, so each one is
        // tested. Record 3 would need a jump to the place of record 2 if the needle, now at record
        // 1, stands elsewhere. A record that is itself a jump needs none.
        if (i - 1 != before && r.Flag != 1) {
            const PointRecord& from = EmbStitches[static_cast<size_t>(i == 1 ? 1 : i - 1)];
            const PointRecord& now = out.back();
            if (from.X != now.X || from.Y != now.Y) {
                out.push_back(PointRecord{from.X, from.Y, r.Pen, 1});
                ++jumps;
            }
        }
        out.push_back(r);
        before = i;
    }
    EmbStitchCount = CheckedAdd(EmbStitchCount, jumps);
    EmbJumpCount = CheckedAdd(EmbJumpCount, jumps);
    EmbStitches = std::move(out);
}

// Turns the box into a grid size and shifts the records to match, so the box must be up to date.
// With keepY the y direction stays; otherwise it is mirrored, so that with EmbMaxY 300 a y of 300
// becomes 20 and a y of 0 becomes 320.
void EmbDesignFit(bool keepY) {
    int32_t width = 10;
    int32_t height = 10;
    // An inverted box holds no points; the size then stays at 10 units, which gives 3 cells.
    if (EmbMinX <= EmbMaxX && EmbMinY <= EmbMaxY) {
        width = Narrow16(std::llabs(static_cast<int64_t>(EmbMaxX) - EmbMinX));
        height = Narrow16(std::llabs(static_cast<int64_t>(EmbMaxY) - EmbMinY));
    }
    // The final grid has one cell per 10 units and a margin; at most 3279
    // cells each way, so it always lies within the grid limits.
    const int16_t cellsX = static_cast<int16_t>(std::floor(width * 0.1 + 2.5));
    // A height of 1000 units gives floor(102.5), that is 102 cells.
    const int16_t cellsY = static_cast<int16_t>(std::floor(height * 0.1 + 2.5));
    CellGridArray grid;
    grid.Redim(cellsX, cellsY);

    PatFabricX = 254;
    PatFabricY = 254;
    for (int32_t i = 1; i <= EmbStitchCount; ++i) {
        PointRecord& r = EmbStitches[static_cast<size_t>(i)];
        // The smallest x lands on 20, the margin. A width near the 16-bit limit plus this margin
        // would no longer fit, hence the clamping.
        r.X = EmbStitchesClamp16(static_cast<int64_t>(r.X) - EmbMinX + 20);
        if (keepY)
            r.Y = EmbStitchesClamp16(static_cast<int64_t>(r.Y) - EmbMinY + 20);
        else
            r.Y = EmbStitchesClamp16(static_cast<int64_t>(EmbMaxY) - r.Y + 20);
    }
    for (int16_t p = 1; p <= PenCount && p <= kPensMax; ++p) {
        Pens[static_cast<size_t>(p)].Strands[1] = 1;
        Pens[static_cast<size_t>(p)].UsedBy = EmbMachineStitchBit;
    }
    PatWidth = cellsX;
    PatHeight = cellsY;
    CellGrid = std::move(grid);
}

// Renumbers the pens in sewing order, one for each colour run: pens 1, 2, 1 become 1, 2, 3, with
// pen 3 a copy of the old pen 1. Pens without records disappear.
void EmbPensByUse() {
    if (PenCount < 0 || PenCount > kPensMax) RaiseError(ErrSubscript, "pen count beyond the pen table");
    // runs[k]: the old pen of colour run k.
    std::vector<int16_t> runs{0};
    for (int32_t i = 1; i <= EmbStitchCount; ++i) {
        const int16_t pen = EmbStitches[static_cast<size_t>(i)].Pen;
        if (pen < 1 || pen > PenCount) RaiseError(ErrInvalidArgument, "stitch of a pen beyond the pens");
        if (pen != runs.back() || runs.size() == 1) {
            if (runs.size() > static_cast<size_t>(kPensMax)) RaiseError(ErrSubscript, "more colour runs than pens");
            runs.push_back(pen);
        }
    }
    const auto k = static_cast<int32_t>(runs.size()) - 1;
    bool same = k == PenCount;
    // When run j already uses pen j throughout and no pen is left over, there is nothing to
    // renumber.
    for (int32_t j = 1; same && j <= k; ++j) same = runs[static_cast<size_t>(j)] == j;
    if (same) return;

    // The old pens are copied first, because one of them may be needed for several runs after its
    // own slot has been overwritten.
    const std::vector<PalEnt> old(Pens.begin(), Pens.begin() + PenCount + 1);
    for (size_t j = 1; j < Pens.size(); ++j) Pens[j] = PalEnt{};
    for (int32_t j = 1; j <= k; ++j) Pens[static_cast<size_t>(j)] = old[static_cast<size_t>(runs[static_cast<size_t>(j)])];
    PenCount = static_cast<int16_t>(k);
    int32_t run = 0;
    int16_t last = 0;
    for (int32_t i = 1; i <= EmbStitchCount; ++i) {
        PointRecord& r = EmbStitches[static_cast<size_t>(i)];
        if (i == 1 || r.Pen != last) ++run;
        // The old pen number is kept before it is overwritten, since the next record is compared
        // by its old number.
        last = r.Pen;
        r.Pen = static_cast<int16_t>(run);
    }
}

// Fills in the maker's fields from the floss key table, or with general values when the code is
// not found there. The given code is kept either way, and the floss number, name and colour are
// left to the caller.
void EmbPenMakerSet(PalEnt& pen, const std::string& makerCode) {
    pen.MakerCode[1] = makerCode;
    const int16_t k = FlossKeyCount > 0 ? FlossFind(kFindKeyCode, makerCode, 1, FlossKeyCount) : 0;
    if (k > 0 && static_cast<size_t>(k) < FlossKeys.size()) {
        const FlossKey& key = FlossKeys[static_cast<size_t>(k)];
        pen.MakerByte[1] = key.ByteA;
        pen.MakerFlagA = key.ByteB;
        pen.MakerFlagB = key.ByteC;
        pen.MakerName[1] = key.Name;
        pen.MakerAlt[1] = key.ExchangeName;
    } else {
        pen.MakerByte[1] = 253;
        pen.MakerFlagA = 254;
        pen.MakerFlagB = 254;
        pen.MakerName[1] = LangText(0x21FE);
        pen.MakerAlt[1] = pen.MakerName[1];
    }
}

// Completes pens for which the reader set no maker: they get the code CUS and their own number as
// floss number. Pens that have a maker code only receive their symbol.
void EmbPenFinish() {
    for (int16_t i = 1; i <= PenCount && i <= kPensMax; ++i) {
        PalEnt& pen = Pens[static_cast<size_t>(i)];
        if (pen.MakerCode[1].empty()) {
            pen.MakerCode[1] = "CUS";
            pen.FlossNo[1] = std::to_string(i);
            pen.MakerAlt[1] = LangText(0x21FE);
            pen.MakerName[1] = pen.MakerAlt[1];
            pen.MakerByte[1] = 253;
            pen.MakerFlagA = 254;
            pen.MakerFlagB = 254;
        }
        pen.SymbolFont = CfgSymbFont;
        // Pen 1 gets symbol 33; from pen 223 on the symbol stays at 255.
        pen.Symbol = static_cast<int16_t>(std::min(i + 32, 255));
    }
}

// Turns the stitch list into path points and then empties it, leaving a single black pen. The
// flags and pens of the records are not carried over.
void EmbStitchesToRuns() {
    if (EmbStitchCount < 0 || static_cast<size_t>(EmbStitchCount) >= EmbStitches.size())
        RaiseError(ErrSubscript, "stitch count beyond the stitch list");
    std::vector<PathPoint> runs(static_cast<size_t>(EmbStitchCount) + 1);
    for (int32_t i = 1; i <= EmbStitchCount; ++i) {
        const PointRecord& r = EmbStitches[static_cast<size_t>(i)];
        // A coordinate of 20, the margin set by EmbDesignFit, becomes 100.
        runs[static_cast<size_t>(i)] = PathPoint{r.X * 10 - 100, r.Y * 10 - 100, 0};
    }
    EmbRuns = std::move(runs);
    EmbRunCount = EmbStitchCount;
    EmbRunJumpCount = 0;
    // Record 0 must remain, because EmbPositionIsNew reads it even when the count is 0.
    EmbStitches.assign(1, PointRecord{});
    EmbStitchCount = 0;
    EmbJumpCount = 0;
    for (size_t j = 2; j < Pens.size(); ++j) Pens[j] = PalEnt{};
    if (Pens.size() < 2) Pens.resize(2);
    PenCount = 1;
    PalEnt& p = Pens[1];
    p.MakerCode[1] = "DMC";
    p.MakerName[1] = "DMC";
    p.FlossNo[1] = "310";
    p.FlossName[1] = "Black";
    p.Colors[1] = Color(0x070605);
}

// ---------------------------------------------------------------------------
// Reading

std::string EmbImportBytes() {
    ImportFileOpen();
    const int64_t left = FileBytesLeft(kImportFileNumber);
    // The wanted length is limited to the bytes left, and a negative one counts as 0, so the
    // result may be empty. The file stays open until EmbReaderFinish or EmbReaderRun closes it.
    const int64_t n = std::clamp<int64_t>(ImportLength, 0, std::max<int64_t>(left, 0));
    std::string bytes = FileGetBytes(kImportFileNumber, static_cast<size_t>(n));
    return bytes;
}

// The two errors stay distinct because callers react to them: the PES reader can keep its points
// after a read past the end, but not after a negative length.
void EmbByteReader::NeedFailed(int64_t count) {
    if (count < 0) RaiseError(ErrInvalidArgument, "negative length");
    RaiseError(ErrImportPastEnd, "read past the end of the file");
}

// An offset equal to the size is allowed and stands at the end. A refused offset leaves the place
// unchanged.
void EmbByteReader::Seek(int64_t offset) {
    if (offset < 0 || static_cast<uint64_t>(offset) > data_.size())
        RaiseError(ErrImportPastEnd, "offset beyond the end of the file");
    pos_ = static_cast<size_t>(offset);
}

void EmbByteReader::Skip(int64_t count) {
    Need(count);
    pos_ += static_cast<size_t>(count);
}

// The low byte comes first, whatever the machine's own byte order: 2C 01 00 00 gives 300.
int32_t EmbByteReader::I32() {
    Need(4);
    const auto* p = reinterpret_cast<const uint8_t*>(data_.data() + pos_);
    pos_ += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Takes the four bytes as the bit pattern of a float, not as a number to convert: 00 00 80 3F
// gives 1.0.
float EmbByteReader::F32() {
    const auto bits = static_cast<uint32_t>(I32());
    float value = 0.0f;
    static_assert(sizeof(value) == sizeof(bits));
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string EmbByteReader::Text(int64_t count) {
    Need(count);
    std::string s = data_.substr(pos_, static_cast<size_t>(count));
    pos_ += static_cast<size_t>(count);
    return s;
}

// Copies whole lists, so later changes by a reader do not reach the snapshot. A global that a
// reader may change has to be handled both here and in Restore, or a failed import would leave it
// altered.
EmbLiveSnapshot EmbLiveSnapshot::Take() {
    EmbLiveSnapshot s;
    s.Width = PatWidth;
    s.Height = PatHeight;
    s.FabricX = PatFabricX;
    s.FabricY = PatFabricY;
    s.IsEmb = PatIsEmbroidery;
    s.Variant = PatFormatVariant;
    s.Version = PatFormatVersion;
    s.IsQuilt = PatIsQuilting;
    s.IsKnit = PatIsKnitting;
    s.VersionNumber = PatFormatVersionNumber;
    s.VersionText = PatFormatVersionText;
    s.FabricColorName = PatFabricColorName;
    s.FabricKind = PatFabricKind;
    s.Title = PatTitle;
    s.Author = PatAuthor;
    s.Copyright = PatCopyright;
    s.Notes = PatNotes;
    s.Company = PatCompany;
    s.Website = PatWebsite;
    s.Keywords = PatKeywords;
    s.Email = PatEmail;
    s.Records = CellRecords;
    s.Backs = BackStitches;
    s.BackCount = BackStitchCount;
    s.Lines = LineRecords;
    s.LineCount = LineRecordCount;
    s.Knots = PointRecords;
    s.KnotCount = PointRecordCount;
    s.BeadList = Beads;
    s.BeadTotal = BeadCount;
    s.PenList = Pens;
    s.Count = PenCount;
    s.Grid = CellGrid;
    s.Stitches = EmbStitches;
    s.StitchCount = EmbStitchCount;
    s.JumpCount = EmbJumpCount;
    s.Runs = EmbRuns;
    s.RunCount = EmbRunCount;
    s.RunJumpCount = EmbRunJumpCount;
    return s;
}

// The reader's message is not part of the snapshot, so the reason for a failure outlives the
// restoring.
void EmbLiveSnapshot::Restore() const {
    PatWidth = Width;
    PatHeight = Height;
    PatFabricX = FabricX;
    PatFabricY = FabricY;
    PatIsEmbroidery = IsEmb;
    PatFormatVariant = Variant;
    PatFormatVersion = Version;
    PatIsQuilting = IsQuilt;
    PatIsKnitting = IsKnit;
    PatFormatVersionNumber = VersionNumber;
    PatFormatVersionText = VersionText;
    PatFabricColorName = FabricColorName;
    PatFabricKind = FabricKind;
    PatTitle = Title;
    PatAuthor = Author;
    PatCopyright = Copyright;
    PatNotes = Notes;
    PatCompany = Company;
    PatWebsite = Website;
    PatKeywords = Keywords;
    PatEmail = Email;
    CellRecords = Records;
    BackStitches = Backs;
    BackStitchCount = BackCount;
    LineRecords = Lines;
    LineRecordCount = LineCount;
    PointRecords = Knots;
    PointRecordCount = KnotCount;
    Beads = BeadList;
    BeadCount = BeadTotal;
    Pens = PenList;
    PenCount = Count;
    CellGrid = Grid;
    EmbStitches = Stitches;
    EmbStitchCount = StitchCount;
    EmbJumpCount = JumpCount;
    EmbRuns = Runs;
    EmbRunCount = RunCount;
    EmbRunJumpCount = RunJumpCount;
}

namespace {

std::string EmbStitchesErrorText(int32_t number, const std::string& file) {
    switch (number) {
    case ErrImportEmpty:
        return LangText(0x21EE, file);
    case ErrImportPastEnd:
    case ErrInputPastEnd:
        return LangText(0x21F4, file);
    case ErrInvalidArgument:
        return LangText(0x21F5, file);
    case ErrOverflow:
        return LangText(0x21F6, file);
    case ErrSubscript:
        return LangText(0x21F7, file);
    case ErrOutOfMemory:
        return LangText(0x21F8, file);
    default:
        return LangText(0x21F9, file, std::to_string(number));
    }
}

} // namespace

// Callers get either a complete new design or the pattern they had before, with EmbReadMessage
// giving the reason.
int16_t EmbReaderRun(const std::string& formatName, const std::function<int16_t()>& body) {
    const EmbLiveSnapshot before = EmbLiveSnapshot::Take();
    const std::string file = FilePart(1, ImportFileName);
    EmbReadMessage.clear();
    EmbReadNotice.clear();
    int16_t status = kReaderFalse;
    try {
        status = body();
    } catch (const RuntimeError& e) {
        // A reader that said why before it gave up keeps its own words.
        if (EmbReadMessage.empty()) EmbReadMessage = EmbStitchesErrorText(e.Number, file);
        status = kReaderFalse;
    } catch (const std::bad_alloc&) {
        EmbReadMessage = EmbStitchesErrorText(ErrOutOfMemory, file);
        status = kReaderFalse;
    }
    // EmbReaderFinish has usually closed the file already; this covers readers that gave up
    // earlier. An error while closing must not replace the result.
    if (FileNumberOpen(kImportFileNumber)) IgnoreErrors([] { ImportFileClose(); });
    if (status != kReaderTrue) {
        before.Restore();
        EmbReadNotice.clear();
        // For a reader that returned failure without giving a reason, for example when the file's
        // signature did not match.
        if (EmbReadMessage.empty()) EmbReadMessage = LangText(0x21F3, file, formatName);
        return kReaderFalse;
    }
    return kReaderTrue;
}

// The last step of a reader, run once all records and pens are in place. The grid has to be fitted
// first, because that sets the pattern size tested afterwards.
int16_t EmbReaderFinish(bool keepY) {
    // Jumps and trims alone sew nothing: such a design is empty too.
    bool stitched = false;
    for (int32_t i = 1; i <= EmbStitchCount && !stitched; ++i) {
        const uint8_t flag = EmbStitches[static_cast<size_t>(i)].Flag;
        // Flags 4 and 5 count as sewn here, like 0.
        stitched = flag == 0 || flag == 4 || flag == 5;
    }
    if (!stitched) {
        EmbReadMessage = LangText(0x21EE, FilePart(1, ImportFileName));
        ImportFileClose();
        return kReaderFalse;
    }
    EmbDesignFit(keepY);
    const bool valid = PatternSizeValid();
    ImportFileClose();
    if (!valid) return kReaderFalse;
    // May still raise an error, for instance with more colour runs than pens; EmbReaderRun then
    // undoes the fitting too.
    EmbPensByUse();
    return kReaderTrue;
}

} // namespace tme
