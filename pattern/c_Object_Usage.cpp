// Pattern object: what a pattern uses of each pen (counts and thread
// lengths into UsageTable), which stitch kinds use a pen, and the content
// report.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/c_Object.h"

namespace tme {

namespace {

// Thread for one quarter of a cross, in cell widths. A full cross takes two diagonals of 1.414 and
// two straight cell sides, 4.828 in all, so a quarter takes about 1.207.
constexpr double kCrossPerQuarter = 0.25 * (1.4142135623730951 + 1.0) * 2.0;
constexpr double kKnotLength = 6.189;
// The same length as four quarters, one full cross.
constexpr double kBeadLength = (1.4142135623730951 + 1.0) * 2.0;

bool StitchDivisible(const BSRecord& b) { return BackStitchDivisible(b.X1, b.Y1, b.X2, b.Y2) != 0; }


} // namespace

// Counts how many cells name each cell record. The result lives in SortMemo and is brought up to
// date by differences from the last call. The returned reference is to that kept vector, so a
// later call can change what it shows.
const std::vector<int32_t>& c_Object::CellCounts() {
    SortKept& k = SortMemo;
    const std::vector<int16_t>& cells = CellGrid.Cells();
    const bool single = CellGrid.IsSingle();
    // Negative cell values are passed over. The vector grows to the highest record number met and
    // does not shrink as cells change, so its length need not match CellRecords.
    const auto count = [&k](int16_t v, int32_t by) {
        if (v < 0) return;
        if (static_cast<size_t>(v) >= k.Counts.size()) k.Counts.resize(static_cast<size_t>(v) + 1, 0);
        k.Counts[static_cast<size_t>(v)] += by;
    };
    // A single grid gets no counts. Emptying the memo and its size makes the next call on a full
    // grid count from the start.
    if (single) {
        k.Cells.clear();
        k.Counts.clear();
        k.Width = k.Height = 0;
        return k.Counts;
    }
    // Both sides are compared as well as the number of cells: 10x20 turned into 20x10 still holds
    // 200 cells, yet is counted whole.
    if (k.Width != CellGrid.Width() || k.Height != CellGrid.Height() || k.Cells.size() != cells.size()) {
        // Counted whole; the cells are kept to find what changes.
        k.Counts.clear();
        for (int16_t v : cells) count(v, 1);
        k.Cells = cells;
        k.Width = CellGrid.Width();
        k.Height = CellGrid.Height();
        return k.Counts;
    }
    // Only the cells that differ from the last count change the counts:
    // runs of equal cells are passed over a block at a time.
    constexpr size_t kBlock = 64;
    const size_t n = cells.size();
    for (size_t at = 0; at < n; at += kBlock) {
        // The last block may be short: 150 cells are compared as 64, 64 and 22.
        const size_t len = std::min(kBlock, n - at);
        if (std::memcmp(cells.data() + at, k.Cells.data() + at, len * sizeof(int16_t)) == 0) continue;
        for (size_t i = at; i < at + len; ++i) {
            const int16_t now = cells[i], was = k.Cells[i];
            if (now == was) continue;
            // A cell going from record 3 to record 7 takes one from Counts[3] and adds one to
            // Counts[7]. The kept cell must follow in the same step, or the next call would apply
            // the same change again.
            count(was, -1);
            count(now, 1);
            k.Cells[i] = now;
        }
    }
    return k.Counts;
}

// Takes over counts the caller already has, in place of a full count. They must belong to the grid
// as it stands now: CellCounts applies later differences on top of them, so an error here would
// stay until a whole recount.
void c_Object::CellCountsKnown(std::vector<int32_t>&& counts) {
    SortKept& k = SortMemo;
    if (CellGrid.IsSingle()) {
        k.Cells.clear();
        k.Counts.clear();
        k.Width = k.Height = 0;
        return;
    }
    k.Cells = CellGrid.Cells();
    k.Counts = std::move(counts);
    k.Width = CellGrid.Width();
    k.Height = CellGrid.Height();
}

// Works in two modes. With ownPen 0 the table is rebuilt and the object's stitches go to the rows
// of their own pens, then the placed objects are asked to add theirs. With ownPen above 0 the
// object adds what that one pen uses to row patternPen, leaves the other rows alone and returns
// before the final pass.
void c_Object::ClassGetUsage(int16_t ownPen, int16_t patternPen) {
    const int16_t j = ownPen;
    // Rows are added into row patternPen of a table counted before; a row
    // that table lacks has nothing to add to.
    if (j > 0 && (patternPen < 0 || static_cast<size_t>(patternPen) >= UsageTable.size())) return;
    PenUsage.assign(CellRecords.size(), 0);
    {
        const std::vector<int32_t>& counts = CellCounts();
        // The counts can be shorter than the records, when the highest ones are unused, or longer,
        // so just the common part is copied and the rest of PenUsage stays 0.
        const size_t shared = std::min(counts.size(), PenUsage.size());
        std::copy_n(counts.begin(), shared, PenUsage.begin());
    }
    // Row 0 is kept besides the pens, so 12 pens give 13 rows and a pen number is its own index.
    if (j == 0) UsageTable.assign(static_cast<size_t>(std::max<int16_t>(PenCount, 0)) + 1, UsageRec{});

    bool added = false;
    // The row a stitch of pen v counts in, or null.
    auto rowOf = [&](int16_t v) -> UsageRec* {
        if (j == 0) {
            if (v < 0 || v > PenCount || static_cast<size_t>(v) >= UsageTable.size()) return nullptr;
            return &UsageTable[static_cast<size_t>(v)];
        }
        // Asking for a row marks the object as using the pen, so callers must ask just when there
        // is something to add.
        if (v != j) return nullptr;
        added = true;
        return &UsageTable[static_cast<size_t>(patternPen)];
    };

    for (size_t r = 0; r < CellRecords.size(); ++r) {
        const CellRecord& c = CellRecords[r];
        for (int16_t q : {c.PenTL, c.PenTR, c.PenBL, c.PenBR}) {
            if (q > PenCount) continue;
            // Without this test a record that no cell uses would still reach rowOf and set added,
            // and the pen would be reported as used with a count of 0.
            if (j > 0 && PenUsage[r] == 0) continue;
            // A record with one pen in all four quarters, used by 10 cells, adds 10 four times: 40
            // quarters.
            if (UsageRec* u = rowOf(q)) u->QuarterCount += PenUsage[r];
        }
    }
    // Entry 0 of the stitch, knot and bead lists is not counted. The loops stop at the shorter of
    // the stored count and the real list size.
    for (int32_t i = 1; i <= BackStitchCount && static_cast<size_t>(i) < BackStitches.size(); ++i) {
        const BSRecord& b = BackStitches[static_cast<size_t>(i)];
        float length = static_cast<float>(std::hypot(double(b.X2) - b.X1, double(b.Y2) - b.Y1));
        // End points are in half cells. A stitch from (2,2) to (8,10) measures 10, which is kept
        // as 10 for a divisible stitch and halved to 5, its plain length in cells, for the others.
        if (!StitchDivisible(b)) length *= 0.5f;
        if (UsageRec* u = rowOf(b.Pen)) {
            ++u->BackStitchNum;
            u->BackLength += length;
        }
    }
    for (int32_t i = 1; i <= PointCount && static_cast<size_t>(i) < PointRecords.size(); ++i)
        if (UsageRec* u = rowOf(PointRecords[static_cast<size_t>(i)].Pen)) ++u->KnotNum;
    for (int32_t i = 1; i <= BeadCount && static_cast<size_t>(i) < Beads.size(); ++i)
        if (UsageRec* u = rowOf(Beads[static_cast<size_t>(i)].Pen)) ++u->BeadNum;
    // Held to the last valid index, so that the look at entry i + 1 below stays inside the list.
    const int32_t embLast = std::min<int32_t>(EmbStitchCount, static_cast<int32_t>(EmbStitches.size()) - 1);
    for (int32_t i = 1; i <= embLast; ++i) {
        const PointRecord& a = EmbStitches[static_cast<size_t>(i)];
        float length = 0.0f;
        // A next point with Flag 0 continues the line from this one. Otherwise, and at the last
        // point, the point is counted with length 0. A distance of 25 units adds 2.5.
        if (i < embLast && EmbStitches[static_cast<size_t>(i) + 1].Flag == 0) {
            const PointRecord& b = EmbStitches[static_cast<size_t>(i) + 1];
            length = static_cast<float>(std::hypot(double(b.X) - a.X, double(b.Y) - a.Y) * 0.1);
        }
        if (UsageRec* u = rowOf(a.Pen)) {
            ++u->EmbNum;
            u->EmbLength += length;
        }
    }
    const int32_t runLast = std::min<int32_t>(EmbRunCount, static_cast<int32_t>(EmbRuns.size()) - 1);
    // Run points are counted without a pen of their own. In the full count they go to row 1, and
    // are left out when the table has no such row.
    UsageRec* runRow = nullptr;
    if (j == 0) {
        if (UsageTable.size() > 1) runRow = &UsageTable[1];
    } else {
        runRow = &UsageTable[static_cast<size_t>(patternPen)];
    }
    if (runRow)
        for (int32_t i = 1; i <= runLast; ++i) {
            const PathPoint& a = EmbRuns[static_cast<size_t>(i)];
            float length = 0.0f;
            if (i < runLast && EmbRuns[static_cast<size_t>(i) + 1].Kind == 0) {
                const PathPoint& b = EmbRuns[static_cast<size_t>(i) + 1];
                length = static_cast<float>(std::hypot(double(b.X) - a.X, double(b.Y) - a.Y) * 0.1);
            }
            ++runRow->EmbNum;
            runRow->EmbLength += length;
            if (j > 0) added = true;
        }

    if (j > 0) {
        // ObjectsUsing rises once per call, however many stitches were added, and stops at 32767
        // rather than overflow.
        if (added) {
            UsageRec& u = UsageTable[static_cast<size_t>(patternPen)];
            u.UsedFlag = -1;
            if (u.ObjectsUsing < 32767) ++u.ObjectsUsing;
        }
        // Placements inside a placed object are not followed, so the adding goes one level deep.
        return;
    }
    for (int16_t k = 1; k <= PenCount; ++k) {
        UsageRec& u = UsageTable[static_cast<size_t>(k)];
        // Summed in 64 bits, since five large counts together could overflow 32.
        if (int64_t(u.QuarterCount) + u.BackStitchNum + u.KnotNum + u.BeadNum + u.EmbNum > 0) u.UsedFlag = -1;
        if (CharmPlaceCount > 0) {
            // Pen numbers differ between objects, so the pen is matched by key. If pen 3 here is
            // found as pen 7 there, the call is ClassGetUsage(7, 3); a result of 0 means no match.
            const std::string key = PenKey(Pens[static_cast<size_t>(k)], -1);
            for (int32_t i = 1; i <= CharmPlaceCount; ++i) {
                c_Object* p = PlacedObjectAt(i);
                if (!p) continue;
                const int16_t found = p->ColorLocate(key, -1, 1);
                if (found != 0) p->ClassGetUsage(found, k);
            }
        }
        UsageRec& t = UsageTable[static_cast<size_t>(k)];
        // Worked out after the placed objects have had their turn, from the final counts: 40
        // quarters give about 48.28 cells of thread.
        t.CrossLength = static_cast<float>(t.QuarterCount * kCrossPerQuarter);
        t.KnotLength = static_cast<float>(t.KnotNum * kKnotLength);
        t.BeadLength = static_cast<float>(t.BeadNum * kBeadLength);
    }
}

// Returns a bit set: 1 for cells, 2 for back stitches, 4 for knots, 8 for beads, 16 for
// embroidery. The recount runs for pen 1 or for deep 0. A deep query for another pen reads the
// PenUsage left by an earlier count, so a walk over the pens should begin with pen 1.
uint8_t c_Object::ClassGetPalUsed(int16_t pen, int16_t deep) {
    if (pen == 1 || deep == 0) ClassGetUsage(0, 0);
    uint8_t bits = 0;
    const int32_t last = static_cast<int32_t>(CellRecords.size()) - 1;
    auto hasPen = [&](int32_t r) {
        // Record 0 and records that no cell uses do not count as a use of the pen.
        if (r < 1 || r > last || static_cast<size_t>(r) >= PenUsage.size() || PenUsage[static_cast<size_t>(r)] <= 0)
            return false;
        const CellRecord& c = CellRecords[static_cast<size_t>(r)];
        return c.PenTL == pen || c.PenTR == pen || c.PenBL == pen || c.PenBR == pen;
    };
    bool found = false;
    // The search starts at the record with the pen's own number, goes up to the end, then down
    // from the one before. For pen 5 and last record 20 that is 5 to 20, then 4 to 1; the order
    // affects just how soon a match is found.
    for (int32_t r = std::max<int32_t>(pen, 1); r <= last && !found; ++r) found = hasPen(r);
    for (int32_t r = std::min<int32_t>(pen - 1, last); r >= 1 && !found; --r) found = hasPen(r);
    if (found) bits |= 1;
    for (int32_t i = 1; i <= BackStitchCount && static_cast<size_t>(i) < BackStitches.size(); ++i)
        if (BackStitches[static_cast<size_t>(i)].Pen == pen) {
            bits |= 2;
            break;
        }
    for (int32_t i = 1; i <= PointCount && static_cast<size_t>(i) < PointRecords.size(); ++i)
        if (PointRecords[static_cast<size_t>(i)].Pen == pen) {
            bits |= 4;
            break;
        }
    for (int32_t i = 1; i <= BeadCount && static_cast<size_t>(i) < Beads.size(); ++i)
        if (Beads[static_cast<size_t>(i)].Pen == pen) {
            bits |= 8;
            break;
        }
    for (int32_t i = 1; i <= EmbStitchCount && static_cast<size_t>(i) < EmbStitches.size(); ++i)
        if (EmbStitches[static_cast<size_t>(i)].Pen == pen) {
            bits |= 16;
            break;
        }
    if (deep != 0) bits |= PlacedPalUsed(pen);
    return bits;
}

uint8_t c_Object::PlacedPalUsed(int16_t pen) {
    uint8_t bits = 0;
    if (CharmPlaceCount <= 0 || pen < 0 || pen > PenCount || static_cast<size_t>(pen) >= Pens.size()) return 0;
    // The placed objects recount themselves; the table keeps describing
    // this object.
    const std::vector<UsageRec> kept = UsageTable;
    const std::string key = PenKey(Pens[static_cast<size_t>(pen)], -1);
    for (int32_t i = 1; i <= CharmPlaceCount; ++i) {
        c_Object* p = PlacedObjectAt(i);
        if (!p) continue;
        const int16_t a = p->ColorLocate(key, -1, 1);
        // Passing deep 0 makes the placed object recount itself, whichever pen was matched, and
        // keeps it from looking into its own placements.
        if (a != 0) bits |= p->ClassGetPalUsed(a, 0);
    }
    UsageTable = kept;
    return bits;
}

// ---------------------------------------------------------------------------
// The content report

namespace {

const char* const kCrLf = "\r\n";

// A column header of the report: the columns of the text are separated by
// "|" or stand on lines of their own; both become tabs.
std::string ReportColumns(const std::string& header) {
    return StrReplace("\n", "\t", StrReplace("|", "\t", header));
}

// A thread length in cells as millimetres on the fabric, one decimal.
std::string ReportMillimetres(float cells, int16_t fabricX) {
    // FabricX is cells per inch: 28 cells at 14 per inch are 50.8 mm. A FabricX of 0 gives
    // infinity or NaN, which the next line catches.
    const double mm = static_cast<double>(cells) * 25.4 / fabricX;
    if (!std::isfinite(mm)) return "---";   // no fabric count to measure by
    return FormatDecimal(mm, 1, false);
}

} // namespace

void c_Object::UsageUnitText(int16_t flag, std::string& text) {
    text = flag != 0 ? LangText(0x3220) : LangText(0x3221);
}

void c_Object::ClassRptUsage(std::string& text) {
    // A full count comes first, because the record and pen tables below read PenUsage and
    // UsageTable as it leaves them.
    ClassGetUsage(0, 0);
    const std::string tab = "\t";
    std::string r;
    auto heading = [&](const std::string& title, const std::string& subtitle, const std::string& columns) {
        r += kCrLf + title + " " + subtitle + kCrLf + kCrLf + " " + ReportColumns(columns) + kCrLf;
    };
    auto number = [](int64_t v) { return std::to_string(v); };

    // Where the window's file comes from.
    ObjectWindowRecord win;
    if (!WindowRecordRead(win)) win = ObjectWindowRecord{};
    const std::string location = win.FolderKind == 1   ? std::string("VorudEdudazove")
                                 : win.FolderKind == 2 ? LangText(TextId(0x2CA3))
                                                       : LangText(TextId(0x2C9D));
    r += kCrLf;
    r += " " + LangText(TextId(0x2C9B), location) + kCrLf;
    r += " " + LangText(TextId(0x2C9C), Quoted(win.FilePath, true)) + kCrLf + kCrLf;

    // The object table.
    ObjectTableRow row;
    // Asked for row 0, the reader's return value serves as the number of rows; the rows themselves
    // are numbered from 1.
    const int16_t records = ObjectTableRowRead(0, row);
    heading(LangText(0x3201), LangText(0x3211, number(records)), LangText(0x3212));
    for (int32_t i = 1; i <= records; ++i) {
        // Cleared for each row, so that a failed read cannot show values of the row before.
        row = ObjectTableRow{};
        ObjectTableRowRead(static_cast<int16_t>(i), row);
        std::string inUse, second;
        UsageUnitText(row.InUse, inUse);
        UsageUnitText(row.LinkMark, second);
        r += " " + inUse + tab + "obj" + number(i) + tab + (row.Parent == -1 ? "---" : "obj" + number(row.Parent)) + tab +
             (row.Owner == -1 ? "---" : "win" + number(row.Owner)) + tab + second + tab + number(row.Kind) + tab +
             number(row.SizeW) + "x" + number(row.SizeH) + "-" + row.Name + kCrLf;
    }

    // The object itself, then its placements.
    heading(LangText(0x3202), LangText(0x3211, number(int64_t(CharmPlaceCount) + 1)), LangText(0x3213));
    const ObjectTableRecord own = TableRecordRead();
    auto placementRow = [&](int16_t slot, int16_t x, int16_t y, int16_t w, int16_t h, const std::string& name) {
        r += " obj" + number(slot) + tab + "(" + number(x) + "," + number(y) + ")" + tab + number(w) + "x" +
             number(h) + tab + name + kCrLf;
    };
    // The object's own row comes before its placements, hence the one added to the count in the
    // heading.
    placementRow(ObjectId, own.PosX, own.PosY, own.SizeW, own.SizeH, own.Name);
    for (int32_t i = 1; i <= CharmPlaceCount && static_cast<size_t>(i) < CharmPlacements.size(); ++i) {
        const CharmPlace& c = CharmPlacements[static_cast<size_t>(i)];
        ObjectTableRecord placed;
        // If the table record cannot be read, the row still appears, with position and size from
        // the placement and a default name.
        if (!ObjectRecordRead(c.Slot, placed)) placed = ObjectTableRecord{};
        placementRow(c.Slot, c.X, c.Y, c.Width, c.Height, placed.Name);
    }

    // Cell records.
    const int32_t lastRecord = static_cast<int32_t>(CellRecords.size()) - 1;
    heading(LangText(0x3203), LangText(0x3215, number(lastRecord)), LangText(0x3216));
    // Record 0 is listed too, so records 0 to 4 give five rows under a heading that says 4.
    for (int32_t i = 0; i <= lastRecord; ++i) {
        const CellRecord& c = CellRecords[static_cast<size_t>(i)];
        const int32_t used = static_cast<size_t>(i) < PenUsage.size() ? PenUsage[static_cast<size_t>(i)] : 0;
        r += " " + number(i) + tab + number(used) + tab + number(c.PenTL) + tab + number(c.PenTR) + tab +
             number(c.PenBL) + tab + number(c.PenBR) + tab + number(c.Marks) + kCrLf;
    }

    // Pens.
    heading(LangText(0x3204), LangText(0x3217, number(PenCount)), LangText(0x3218));
    // Row 0 is shown as well. Its cross and knot lengths stay 0, since ClassGetUsage derives those
    // from pen 1 on.
    for (int32_t k = 0; k <= PenCount && static_cast<size_t>(k) < UsageTable.size(); ++k) {
        const UsageRec& u = UsageTable[static_cast<size_t>(k)];
        // The embroidery length is printed as it stands, without the fabric conversion, because it
        // was not summed in cells.
        r += " " + number(k) + tab + number(u.QuarterCount) + tab + number(u.BackStitchNum) + tab +
             number(u.KnotNum) + tab + number(u.BeadNum) + tab + number(u.EmbNum) + tab + number(u.ObjectsUsing) +
             tab + ReportMillimetres(u.CrossLength, FabricX) + tab + ReportMillimetres(u.BackLength, FabricX) + tab +
             ReportMillimetres(u.KnotLength, FabricX) + tab + FormatDecimal(u.EmbLength, 1, false) + kCrLf;
    }
    text = std::move(r);
}

} // namespace tme
