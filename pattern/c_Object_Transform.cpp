// The pattern object: mirroring and quarter turns of the whole content.
//
// Cells are mirrored or turned record by record: every distinct cell record
// is transformed once and interned once (in the order in which the cells
// first meet it), and the grid takes the new indexes. Stitch lists are built
// beside the object and every coordinate is range-checked, so that a failure
// (a coordinate beyond 16 bits, a full record table) leaves the object as it
// was.
#include "pattern/c_Object.h"
#include "pattern/c_Object_Transform.h"

#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

// ---------------------------------------------------------------------------
// Shared pieces of the transforms (c_Object_Transform.h)

int16_t XformRecordMemo::Add(int16_t index) {
    if (index < 0 || static_cast<size_t>(index) >= records_.size())
        RaiseError(ErrSubscript, "cell names no cell record");
    const auto i = static_cast<size_t>(index);
    if (i >= map_.size()) map_.resize(records_.size(), -1);
    if (map_[i] < 0) {
        const CellRecord turned = transform_(records_[i]);
        map_[i] = CellRecordIntern(records_, turned);
    }
    return static_cast<int16_t>(map_[i]);
}

uint8_t XformCurveMirror(uint8_t style) {
    const uint8_t kind = style & 56;
    if (kind == 8 || kind == 16) return static_cast<uint8_t>(style ^ 24);
    return style;
}

XformBackup::XformBackup(c_Object& o)
    : Width(o.Width), Height(o.Height), Grid(o.CellGrid), Records(o.CellRecords), BackStitches(o.BackStitches),
      BackStitchCount(o.BackStitchCount), Knots(o.PointRecords), KnotCount(o.PointCount), Beads(o.Beads),
      BeadCount(o.BeadCount), Repeat(o.Repeat), Usage(o.PenUsage), Record(o.TableRecordRead()) {}

void XformBackup::Restore(c_Object& o) {
    o.Width = Width;
    o.Height = Height;
    o.CellGrid = std::move(Grid);
    o.CellRecords = std::move(Records);
    o.BackStitches = std::move(BackStitches);
    o.BackStitchCount = BackStitchCount;
    o.PointRecords = std::move(Knots);
    o.PointCount = KnotCount;
    o.Beads = std::move(Beads);
    o.BeadCount = BeadCount;
    o.Repeat = Repeat;
    o.PenUsage = std::move(Usage);
    if (!(o.TableRecordRead() == Record)) o.TableRecordWrite(Record);
}

void XformCheckGrid(const c_Object& o) {
    if (o.Width < 0 || o.Height < 0) RaiseError(ErrInvalidArgument, "negative pattern size");
    if (o.Width == 0 || o.Height == 0) return;
    if (o.CellGrid.Width() != o.Width || o.CellGrid.Height() != o.Height)
        RaiseError(ErrSubscript, "cell grid of another size than the pattern");
}

void XformCheckList(size_t size, int32_t count) {
    if (count < 0 || static_cast<size_t>(count) >= size) RaiseError(ErrSubscript, "record count beyond its list");
}

void XformRecordsInGridOrder(c_Object& o) {
    const size_t n = o.CellRecords.size();
    if (n <= 1 || o.CellGrid.IsSingle()) return;
    std::vector<int32_t> map(n, -1);
    map[0] = 0;
    std::vector<CellRecord> records(1, o.CellRecords[0]);
    records.reserve(n);
    for (int16_t& c : GridCells(o.CellGrid)) {
        if (c < 0 || static_cast<size_t>(c) >= n) RaiseError(ErrSubscript, "cell names no cell record");
        int32_t& to = map[static_cast<size_t>(c)];
        if (to < 0) {
            to = static_cast<int32_t>(records.size());
            records.push_back(o.CellRecords[static_cast<size_t>(c)]);
        }
        c = static_cast<int16_t>(to);
    }
    // Records no cell uses keep their order after those in use.
    for (size_t i = 1; i < n; ++i) {
        if (map[i] >= 0) continue;
        map[i] = static_cast<int32_t>(records.size());
        records.push_back(o.CellRecords[i]);
    }
    if (o.PenUsage.size() == n) {
        std::vector<int32_t> usage(n, 0);
        for (size_t i = 0; i < n; ++i) usage[static_cast<size_t>(map[i])] = o.PenUsage[i];
        o.PenUsage = std::move(usage);
    }
    o.CellRecords = std::move(records);
}

void c_Object::GridLimitMessage(int64_t width, int64_t height) {
    TellMe(-100, LangText(0x4F10, std::to_string(width), std::to_string(height), std::to_string(kGridCellsMax)));
}

// ---------------------------------------------------------------------------
// Mirror

namespace {

// The lists of points (knots or beads) with a coordinate changed by f.
template <typename F>
std::vector<PointRecord> XformPoints(const std::vector<PointRecord>& list, int32_t count, F&& f) {
    std::vector<PointRecord> out(list.begin(), list.begin() + count + 1);
    for (int32_t k = 1; k <= count; ++k) f(out[static_cast<size_t>(k)]);
    return out;
}

} // namespace

void c_Object::FlipContent(bool leftRight) {
    XformCheckGrid(*this);
    XformCheckList(BackStitches.size(), BackStitchCount);
    XformCheckList(PointRecords.size(), PointCount);
    XformCheckList(Beads.size(), BeadCount);
    const int32_t w = Width;
    const int32_t h = Height;

    // Stitches, knots and beads, beside the object.
    std::vector<BSRecord> stitches(BackStitches.begin(), BackStitches.begin() + BackStitchCount + 1);
    for (int32_t k = 1; k <= BackStitchCount; ++k) {
        BSRecord& r = stitches[static_cast<size_t>(k)];
        if (leftRight) {
            r.X1 = Narrow16(2 * w - int64_t(r.X1));
            r.X2 = Narrow16(2 * w - int64_t(r.X2));
        } else {
            r.Y1 = Narrow16(2 * h - int64_t(r.Y1));
            r.Y2 = Narrow16(2 * h - int64_t(r.Y2));
            r.Style = XformCurveMirror(r.Style);
        }
    }
    auto point = [&](PointRecord& p) {
        if (leftRight) p.X = Narrow16(2 * w - int64_t(p.X));
        else p.Y = Narrow16(2 * h - int64_t(p.Y));
    };
    std::vector<PointRecord> knots = XformPoints(PointRecords, PointCount, point);
    std::vector<PointRecord> beads = XformPoints(Beads, BeadCount, point);

    // Cells: the two cells of a pair are exchanged, each mirrored; the
    // record that goes to the left (top) cell, the mirror of the right
    // (bottom) one, is entered in the record list first.
    CellGridArray grid = CellGrid;
    const size_t recordsBefore = CellRecords.size();
    if (w > 0 && h > 0) {
        try {
            XformRecordMemo memo(CellRecords, [leftRight](const CellRecord& r) { return CellRecordMirror(r, leftRight); });
            const std::vector<int16_t>& from = CellGrid.Cells();
            std::vector<int16_t>& to = GridCells(grid);
            auto slot = [w](int32_t x, int32_t y) { return static_cast<size_t>(y - 1) * size_t(w) + size_t(x - 1); };
            if (leftRight) {
                for (int32_t x = 1; x <= (w + 1) / 2; ++x) {
                    const int32_t xr = w - x + 1;
                    for (int32_t y = 1; y <= h; ++y) {
                        const int16_t b = memo.Get(from[slot(xr, y)]);
                        const int16_t a = memo.Get(from[slot(x, y)]);
                        to[slot(x, y)] = b;
                        to[slot(xr, y)] = a;
                    }
                }
            } else {
                for (int32_t x = 1; x <= w; ++x) {
                    for (int32_t y = 1; y <= (h + 1) / 2; ++y) {
                        const int32_t yr = h - y + 1;
                        const int16_t b = memo.Get(from[slot(x, yr)]);
                        const int16_t a = memo.Get(from[slot(x, y)]);
                        to[slot(x, y)] = b;
                        to[slot(x, yr)] = a;
                    }
                }
            }
        } catch (...) {
            CellRecords.resize(recordsBefore);
            throw;
        }
    }

    CellGrid = std::move(grid);
    BackStitches = std::move(stitches);
    PointRecords = std::move(knots);
    Beads = std::move(beads);
}

// ---------------------------------------------------------------------------
// Quarter turn

void c_Object::RotateContent(bool clockwise) {
    XformCheckGrid(*this);
    XformCheckList(BackStitches.size(), BackStitchCount);
    XformCheckList(PointRecords.size(), PointCount);
    XformCheckList(Beads.size(), BeadCount);
    const int32_t w = Width;    // before the turn
    const int32_t h = Height;
    const int32_t w2 = h;       // after the turn
    const int32_t h2 = w;

    // End points after the turn: clockwise (x, y) -> (2W' - y, x),
    // counter-clockwise (x, y) -> (y, 2H' - x).
    auto turn = [&](int16_t& x, int16_t& y) {
        const int64_t ox = x;
        const int64_t oy = y;
        if (clockwise) {
            x = Narrow16(2 * int64_t(w2) - oy);
            y = Narrow16(ox);
        } else {
            x = Narrow16(oy);
            y = Narrow16(2 * int64_t(h2) - ox);
        }
    };
    std::vector<BSRecord> stitches(BackStitches.begin(), BackStitches.begin() + BackStitchCount + 1);
    for (int32_t k = 1; k <= BackStitchCount; ++k) {
        BSRecord& r = stitches[static_cast<size_t>(k)];
        r = BackStitchStyleRotate(r, clockwise);   // judged on the end points before the turn
        turn(r.X1, r.Y1);
        turn(r.X2, r.Y2);
    }
    auto point = [&](PointRecord& p) { turn(p.X, p.Y); };
    std::vector<PointRecord> knots = XformPoints(PointRecords, PointCount, point);
    std::vector<PointRecord> beads = XformPoints(Beads, BeadCount, point);

    // Cells, visited column by column of the turned grid: the new cell
    // (x', y') is the old cell (y', H - x' + 1) clockwise, (W - y' + 1, x')
    // counter-clockwise, so each new column reads one old row.
    CellGridArray grid;
    const size_t recordsBefore = CellRecords.size();
    if (w > 0 && h > 0) {
        grid.Redim(w2, h2);
        try {
            XformRecordMemo memo(CellRecords, [clockwise](const CellRecord& r) { return CellRecordRotate(r, clockwise); });
            const std::vector<int16_t>& from = CellGrid.Cells();
            std::vector<int16_t>& to = GridCells(grid);
            for (int32_t nx = 1; nx <= w2; ++nx) {
                const int32_t oy = clockwise ? h - nx + 1 : nx;
                const int16_t* row = from.data() + static_cast<size_t>(oy - 1) * size_t(w);
                int16_t* column = to.data() + static_cast<size_t>(nx - 1);
                if (clockwise) {
                    for (int32_t ny = 1; ny <= h2; ++ny) column[static_cast<size_t>(ny - 1) * size_t(w2)] = memo.Get(row[ny - 1]);
                } else {
                    for (int32_t ny = 1; ny <= h2; ++ny)
                        column[static_cast<size_t>(ny - 1) * size_t(w2)] = memo.Get(row[w - ny]);
                }
            }
        } catch (...) {
            CellRecords.resize(recordsBefore);
            throw;
        }
    } else {
        grid = CellGrid;
    }

    ObjectTableRecord record = TableRecordRead();
    std::swap(record.SizeW, record.SizeH);
    Width = static_cast<int16_t>(w2);
    Height = static_cast<int16_t>(h2);
    CellGrid = std::move(grid);
    BackStitches = std::move(stitches);
    PointRecords = std::move(knots);
    Beads = std::move(beads);
    TableRecordWrite(record);
}

// ---------------------------------------------------------------------------
// The public operations: a repeat is taken back to its motif, the motif is
// transformed, and the repeat is laid out again; a failure on the way puts
// the whole object back.

void c_Object::AreaFlip(bool leftRight) {
    if (Repeat.CopiesX == 0 && Repeat.CopiesY == 0) {
        FlipContent(leftRight);
        return;
    }
    const RepeatSet saved = Repeat;
    XformBackup backup(*this);
    try {
        ObjectRepeat(0, 0, 0, 0, 0);
        FlipContent(leftRight);
        if (!ObjectRepeat(saved.CopiesX, saved.CopiesY, saved.GapX, saved.GapY, saved.MirrorMode))
            RaiseError(ErrOverflow, "the repeat does not fit the grid again");
    } catch (...) {
        backup.Restore(*this);
        throw;
    }
}

void c_Object::AreaRotate(bool clockwise) {
    if (Repeat.CopiesX == 0 && Repeat.CopiesY == 0) {
        RotateContent(clockwise);
        return;
    }
    const RepeatSet saved = Repeat;
    XformBackup backup(*this);
    try {
        ObjectRepeat(0, 0, 0, 0, 0);
        RotateContent(clockwise);
        Repeat.MotifWidth = saved.MotifHeight;
        Repeat.MotifHeight = saved.MotifWidth;
        if (!ObjectRepeat(saved.CopiesY, saved.CopiesX, saved.GapY, saved.GapX, saved.MirrorMode))
            RaiseError(ErrOverflow, "the repeat does not fit the grid again");
    } catch (...) {
        backup.Restore(*this);
        throw;
    }
}

} // namespace tme
