/*
 * Reads a binary pattern strictly in file order: a header with version, counts and texts, then the
 * pens, then one of three bodies picked by the design kind. The version decides which fields are
 * present, so each version test also keeps the reading position in step with the file. Counts from
 * the header are kept until their records come up, and each list's count is held against the bytes
 * left before memory is set aside for it. Pen numbers are checked against the pen count, which is
 * therefore read before any stitch.
 */
#include "formats/b_UxsReader.h"

#include <cmath>

#include "core/c_Files.h"
#include "core/c_Shifts.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "core/b_PaletteKeys.h"

namespace tme {

namespace {

// Design kinds of the header.
constexpr int16_t kUxsKindCross = 0;
// Any kind other than 0 and -2 is taken as a machine design.
constexpr int16_t kUxsKindQuilt = -2;

// A count read from the file: negative is damage, and records of recordBytes
// each must fit in the bytes left.
int32_t UxsCountCheck(const EmbByteReader& r, int32_t count, int64_t recordBytes) {
    if (count < 0) RaiseError(ErrInvalidArgument, "negative count");
    // The product is formed in 64 bits, so a large count cannot wrap round to a small need.
    r.Need(static_cast<int64_t>(count) * recordBytes);
    return count;
}

// A pen number of a record must name a pen of the pattern.
int16_t UxsPenCheck(int32_t pen) {
    // Pen 0 passes, since a cell quarter without a stitch carries it. With 12 pens the numbers 0
    // to 12 are accepted.
    if (pen < 0 || pen > PenCount) RaiseError(ErrSubscript, "stitch of a pen the pattern lacks");
    return static_cast<int16_t>(pen);
}

// A point in half cells must lie on the grid (0..2 width, 0..2 height).
void UxsHalfCellCheck(int32_t x, int32_t y) {
    // The upper ends are included because a stitch may lie on the far edge: a width of 50 allows x
    // from 0 to 100.
    if (x < 0 || y < 0 || x > 2 * static_cast<int32_t>(PatWidth) || y > 2 * static_cast<int32_t>(PatHeight))
        RaiseError(ErrSubscript, "stitch outside the grid");
}

// width / 10, rounded to the nearest whole number with halves to even.
int32_t UxsTenth(int32_t value) { return static_cast<int32_t>(std::nearbyint(value / 10.0)); }

// Each read moves the position, so the order of these statements is the layout of the record. The
// new layout has a second maker byte and two more skipped bytes, without which all later fields
// would be read from the wrong place.
void UxsPenRead(EmbByteReader& r, PalEnt& p, bool newLayout) {
    p.Kind[1] = r.U8();
    for (int t = 1; t <= 2; ++t) p.MakerCode[t] = r.Text16();
    for (int t = 1; t <= 2; ++t) p.MakerAlt[t] = r.Text16();
    p.MakerByte[1] = r.U8();
    if (newLayout) p.MakerByte[2] = r.U8();
    p.MakerFlagA = r.U8();
    p.MakerFlagB = r.U8();
    for (int t = 1; t <= 2; ++t) p.MakerName[t] = r.Text16();
    for (int t = 1; t <= 2; ++t) p.Colors[t] = Color::FromLong(r.I32());
    for (int t = 1; t <= 2; ++t) p.FlossNo[t] = r.Text16();
    for (int t = 1; t <= 2; ++t) p.FlossName[t] = r.Text16();
    if (newLayout) r.Skip(2);
    for (int k = 1; k <= 7; ++k) p.KindStrands[k] = r.U8();
    p.Symbol = r.I16();
    r.Skip(2);
    p.SymbolFont = r.Text16();
    p.LHSpare = r.U8();
    p.BSExtra = r.U8();
    p.UsedBy = r.U8();
    r.Skip(24);
    // A thread without a maker code keeps the strand count of a fresh pen. This has to wait until
    // both the codes and KindStrands are read.
    for (int t = 1; t <= 2; ++t)
        if (!p.MakerCode[t].empty()) p.Strands[t] = p.KindStrands[1];
    p.Wish = p.Kind[1] == 0 ? 47 : 16;
}

CellRecord UxsCellRecordRead(EmbByteReader& r) {
    CellRecord c;
    c.PenTL = UxsPenCheck(r.U8());
    c.PenTR = UxsPenCheck(r.U8());
    c.PenBL = UxsPenCheck(r.U8());
    c.PenBR = UxsPenCheck(r.U8());
    c.Marks = r.U8();
    return c;
}

// The cells, run by run, row by row with x fastest from (1, 1). Every run
// must be at least one cell long and end within the grid.
void UxsCellsRead(EmbByteReader& r, bool indexed) {
    const int64_t total = static_cast<int64_t>(PatWidth) * PatHeight;
    // Entry 0 is a blank record that is not in the file, so index 0 in a run means empty cells and
    // the file's own records count from 1.
    std::vector<CellRecord> table{CellRecord{}};
    if (indexed) {
        const int32_t k = UxsCountCheck(r, r.I16(), 5);
        for (int32_t i = 1; i <= k; ++i) table.push_back(UxsCellRecordRead(r));
    }
    std::vector<int16_t>& cells = GridCells(CellGrid);
    int64_t done = 0;
    int32_t runs = 0;
    while (done < total) {
        const int32_t count = r.I16();
        CellRecord record;
        if (indexed) {
            const int32_t index = r.I16();
            if (index < 0 || static_cast<size_t>(index) >= table.size())
                RaiseError(ErrSubscript, "cell run of a record the table lacks");
            record = table[static_cast<size_t>(index)];
        } else {
            record = UxsCellRecordRead(r);
        }
        // A count of at least 1 makes sure the loop advances, and the upper bound keeps the fill
        // inside the grid: with 90 of 100 cells done, at most 10 are accepted.
        if (count < 1 || count > total - done) RaiseError(ErrSubscript, "cell run outside the grid");
        const int16_t id = CellRecords.Intern(record);
        // The cells lie row after row, so one fill can run over the end of a row into the next.
        std::fill(cells.begin() + done, cells.begin() + done + count, id);
        done += count;
        if (++runs % 4096 == 0) ImportProgress(0);
    }
}

// Reads records of 10 bytes, four 16-bit coordinates, a pen and a style, into entries 1 to count
// behind a blank entry 0. The stored count is set only after the last record has passed its
// checks.
void UxsLinesRead(EmbByteReader& r, int32_t count, std::vector<BSRecord>& records, int32_t& stored,
                  int16_t styleAdd) {
    UxsCountCheck(r, count, 10);
    records.assign(static_cast<size_t>(count) + 1, BSRecord{});
    for (int32_t i = 1; i <= count; ++i) {
        BSRecord& b = records[static_cast<size_t>(i)];
        b.X1 = r.I16();
        b.X2 = r.I16();
        b.Y1 = r.I16();
        b.Y2 = r.I16();
        UxsHalfCellCheck(b.X1, b.Y1);
        UxsHalfCellCheck(b.X2, b.Y2);
        b.Pen = UxsPenCheck(r.U8());
        const int32_t style = r.U8() + styleAdd;
        // With styleAdd 1 a stored style of 255 would wrap to 0 in a byte, so it is refused.
        if (style > 255) RaiseError(ErrOverflow, "line style out of range");
        b.Style = static_cast<uint8_t>(style);
    }
    stored = count;
}

// Serves knots and beads alike: 6 bytes each, two 16-bit coordinates, a pen and a flag.
void UxsPointsRead(EmbByteReader& r, int32_t count, std::vector<PointRecord>& records, int32_t& stored) {
    UxsCountCheck(r, count, 6);
    records.assign(static_cast<size_t>(count) + 1, PointRecord{});
    for (int32_t i = 1; i <= count; ++i) {
        PointRecord& p = records[static_cast<size_t>(i)];
        p.X = r.I16();
        p.Y = r.I16();
        UxsHalfCellCheck(p.X, p.Y);
        p.Pen = UxsPenCheck(r.U8());
        p.Flag = r.U8();
    }
    stored = count;
}

int16_t UxsReadBody(int16_t infoOnly) {
    const std::string bytes = EmbImportBytes();
    EmbByteReader r(bytes);
    FileHeaderText = r.Text(static_cast<int64_t>(kUxsSignature.size()));
    const int32_t versionNumber = r.I32();
    // Later tests compare this text with literals such as "1.04.00"; comparing as strings follows
    // the version order because the parts have equal widths.
    const std::string version = VersionText(versionNumber, 0);
    if (FileHeaderText != kUxsSignature || versionNumber > kUxsVersionLast) return kReaderFalse;

    // Values the pattern does not keep are still read, since reading is what moves on to the next
    // field.
    r.I16();   // header Integer A
    PatFormatVariant = r.I16();
    r.I16();   // header Integer B
    r.Skip(UxsCountCheck(r, r.I32(), 1));
    r.I16();   // Integer C
    r.Text32();   // text D
    PatFormatVersion = r.F32();
    PatFormatVersionNumber = r.I32();
    PatFormatVersionText = r.Text32();
    const int16_t width = r.I16();
    const int16_t height = r.I16();
    PatFabricX = r.I16();
    PatFabricY = r.I16();
    const int16_t pens = r.I16();
    if (pens < 0 || pens > kPensMax) RaiseError(ErrSubscript, "pen count out of range");
    PenCount = pens;

    int16_t kind = kUxsKindCross;
    // Older files have no kind field and are taken as cross-stitch designs.
    if (version >= "1.02.00") kind = r.I16();
    ImportIsEmb = 0;
    ImportIsQuilt = 0;
    if (kind == kUxsKindQuilt) ImportIsQuilt = -1;
    else if (kind != kUxsKindCross) ImportIsEmb = -1;

    int32_t stitchCount = 0, runCount = 0;
    int32_t backCount = 0, knotCount = 0, beadCount = 0, lineCount = 0, textCount = 0;
    if (ImportIsEmb != 0) {
        stitchCount = r.I32();
        EmbJumpCount = version >= "1.05.00" ? r.I32() : 0;
    } else if (ImportIsQuilt != 0) {
        runCount = r.I32();
        EmbRunJumpCount = r.I32();
    } else {
        backCount = r.I32();
        knotCount = r.I32();
        beadCount = r.I32();
        lineCount = r.I16();
        textCount = r.I16();
    }
    for (std::string* t : {&PatAuthor, &PatCopyright, &PatTitle, &PatFabricColorName, &PatFabricKind, &PatNotes,
                           &PatKeywords, &PatCompany, &PatWebsite})
        *t = r.Text32();
    PatWidth = width;
    PatHeight = height;
    // At this point the size is still as stored; the conversion of machine and quilting designs to
    // cells comes only after the pens.
    if (infoOnly != 0) return kReaderTrue;

    r.Skip(UxsCountCheck(r, r.I32(), 1));
    int32_t names = 0;
    if (ImportIsEmb == 0 && ImportIsQuilt == 0) names = UxsCountCheck(r, r.I32(), 4);

    const bool newPens = version >= "1.04.00";
    // All pens start blank, so those above PenCount hold nothing from an earlier pattern. The loop
    // below includes pen 0 and so reads PenCount + 1 records.
    Pens.assign(kPensMax + 1, PalEnt{});
    for (int16_t i = 0; i <= PenCount; ++i) UxsPenRead(r, Pens[static_cast<size_t>(i)], newPens);

    if (ImportIsEmb != 0) {
        // A stored width of 1245 gives 124.5, rounded to 124, and with the 2 extra cells 126.
        const int32_t w = UxsTenth(width) + 2, h = UxsTenth(height) + 2;
        if (w < 1 || h < 1 || w > INT16_MAX || h > INT16_MAX) RaiseError(ErrSubscript, "design size out of range");
        PatWidth = static_cast<int16_t>(w);
        PatHeight = static_cast<int16_t>(h);
        UxsCountCheck(r, stitchCount, 6);
        CellGrid.Redim(PatWidth, PatHeight);
        EmbStitches.assign(static_cast<size_t>(stitchCount) + 1, PointRecord{});
        for (int32_t i = 1; i <= stitchCount; ++i) {
            PointRecord& p = EmbStitches[static_cast<size_t>(i)];
            // Halving comes before the shift, so the largest input still fits 16 bits: 32767 / 2 +
            // 20 = 16403. The division drops the fraction towards zero.
            p.X = static_cast<int16_t>(r.I16() / 2 + 20);
            p.Y = static_cast<int16_t>(r.I16() / 2 + 20);
            p.Pen = UxsPenCheck(r.U8());
            p.Flag = r.U8();
        }
        EmbStitchCount = stitchCount;
    } else if (ImportIsQuilt != 0) {
        const int32_t w = UxsTenth(width), h = UxsTenth(height);
        if (w < 1 || h < 1) RaiseError(ErrSubscript, "design size out of range");
        PatWidth = static_cast<int16_t>(w);
        PatHeight = static_cast<int16_t>(h);
        // Nine bytes for each run point: two 32-bit coordinates and a kind.
        UxsCountCheck(r, runCount, 9);
        CellGrid.Redim(PatWidth, PatHeight);
        EmbRuns.assign(static_cast<size_t>(runCount) + 1, PathPoint{});
        for (int32_t i = 1; i <= runCount; ++i) {
            PathPoint& p = EmbRuns[static_cast<size_t>(i)];
            p.X = r.I32() / 10;
            p.Y = r.I32() / 10;
            p.Kind = r.U8();
        }
        EmbRunCount = runCount;
    } else {
        // The grid is checked against its limits before it is allocated.
        if (width < 1 || height < 1 || width > kGridCellsMax || height > kGridCellsMax)
            RaiseError(ErrSubscript, "pattern size out of range");
        CellGrid.Redim(PatWidth, PatHeight);
        // Leaves only the blank record 0, so the records of the runs are interned into a fresh
        // table.
        CellRecords.assign(1, CellRecord{});
        UxsCellsRead(r, version >= "1.07.00");
        UxsLinesRead(r, backCount, BackStitches, BackStitchCount, 0);
        UxsPointsRead(r, knotCount, PointRecords, PointRecordCount);
        if (version >= "1.01.00") UxsPointsRead(r, beadCount, Beads, BeadCount);
        UxsLinesRead(r, lineCount, LineRecords, LineRecordCount, 1);
        UxsCountCheck(r, textCount, 20);
        // The texts are read only to get past them to whatever follows.
        for (int32_t i = 1; i <= textCount; ++i) {
            r.Text16();
            r.Skip(14);
            r.Text16();
            r.Skip(4);
        }
        if (names > 0) {
            // From 1.03.00 on an entry 0 is stored too, so a count of 3 means four entries,
            // against three in older files.
            const int32_t first = version >= "1.03.00" ? 0 : 1;
            for (int32_t i = first; i <= names; ++i) {
                r.I16();
                r.Text16();
            }
        }
    }
    return ReaderEnd();
}

} // namespace

int16_t ReadUxsFile(int16_t infoOnly) {
    return EmbReaderRun("UXS", [infoOnly] { return UxsReadBody(infoOnly); });
}

} // namespace tme
