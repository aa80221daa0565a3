// The pattern object: undo steps of changed cells and their redo.
#include "pattern/c_Object.h"

#include <algorithm>

#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternNotice.h"
#include "platform/Errors.h"

namespace tme {

void c_Object::UndoCellsOpen(bool join) {
    if (UndoSuspended != 0 || UndoCellsState == 1) return;
    if (join && UndoCellsState == 2 && UndoLastCode == 1002 &&
        UndoEntryCount == UndoCellsStart + UndoCellsEntries + 1 && UndoCounters == UndoCellsCounters) {
        // The group of the step goes off the top; the step goes on.
        int16_t code = 0, prev = 0;
        int32_t count = 0;
        try {
            UndoPop(code);
            UndoPop(prev);
            UndoPop(count);
        } catch (...) {
            UndoCellsState = 0;
            throw;
        }
        if (code == 1002 && count == UndoCellsEntries) {
            UndoLastCode = prev;
            --UndoEntryCount;
            UndoCellsState = 1;
            return;
        }
        // Not the group of the step after all: it goes back as it was.
        UndoCellsState = 0;
        UndoPush(count);
        UndoPush(prev);
        UndoPush(code);
    }
    UndoCellsState = 0;
    const int32_t start = UndoEntryCount;
    UndoSave(101, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int32_t>(CellRecords.size()));
    UndoCellsStart = start;
    UndoCellsEntries = 1;
    UndoCellsState = 1;
}

void c_Object::UndoCellSave(int32_t x, int32_t y) {
    if (UndoCellsState != 1 || UndoSuspended != 0) return;
    if (!CellGrid.InBounds(x, y)) RaiseError(ErrSubscript, "cell outside the grid");
    const int16_t index = CellGrid(x, y);
    if (index < 0 || static_cast<size_t>(index) >= CellRecords.size())
        RaiseError(ErrSubscript, "cell record outside the table");
    const CellRecord& r = CellRecords[static_cast<size_t>(index)];
    UndoSave(100, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, r.PenTL, r.PenTR, r.PenBL, r.PenBR,
             r.Marks);
    ++UndoCellsEntries;
}

// ---------------------------------------------------------------------------
// Blocks of changed cells

namespace {

uint32_t GetLe(const std::string& in, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + static_cast<size_t>(i)])) << (8 * i);
    return v;
}

constexpr size_t kBlockHead = 12, kBlockRecord = 9, kBlockRun = 8;

// The bytes of a block: the number of records and of runs and the runs'
// direction (32-bit: 0 down the columns, 1 along the rows), each
// record (its four pens, 16-bit, and its byte), each run (column, first row,
// count, 16-bit, and its record's position, 16-bit unsigned).
std::string BlockBytes(const c_Object::UndoCellBlock& block) {
    std::string out(kBlockHead + kBlockRecord * block.Records.size() + kBlockRun * block.Runs.size(), '\0');
    // Written in place, byte by byte from the lowest.
    char* at = out.data();
    const auto put = [&at](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) *at++ = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(static_cast<uint32_t>(block.Records.size()), 4);
    put(static_cast<uint32_t>(block.Runs.size()), 4);
    put(block.AlongRows ? 1u : 0u, 4);
    for (const CellRecord& r : block.Records) {
        for (const int16_t p : {r.PenTL, r.PenTR, r.PenBL, r.PenBR}) put(static_cast<uint16_t>(p), 2);
        *at++ = static_cast<char>(r.Marks);
    }
    for (const c_Object::UndoCellRun& run : block.Runs) {
        put(static_cast<uint16_t>(run.X), 2);
        put(static_cast<uint16_t>(run.Y), 2);
        put(static_cast<uint16_t>(run.Count), 2);
        put(run.Record, 2);
    }
    return out;
}

} // namespace

void c_Object::UndoCellBlock::Add(int16_t x, int16_t y, int16_t index, const CellRecord& record) {
    const auto i = static_cast<size_t>(std::max<int16_t>(index, 0));
    if (SlotOf_.size() <= i) SlotOf_.resize(i + 1, 0);
    if (SlotOf_[i] == 0) {
        Records.push_back(record);
        SlotOf_[i] = static_cast<int32_t>(Records.size());
    }
    const auto slot = static_cast<uint16_t>(SlotOf_[i] - 1);
    if (!Runs.empty()) {
        UndoCellRun& last = Runs.back();
        if (last.X == x && last.Record == slot && last.Count < 32767 && int32_t(last.Y) + last.Count == y) {
            ++last.Count;
            return;
        }
    }
    Runs.push_back(UndoCellRun{x, y, 1, slot});
}

int64_t c_Object::UndoCellBlock::Cells() const {
    int64_t n = 0;
    for (const UndoCellRun& run : Runs) n += run.Count;
    return n;
}

void c_Object::UndoCellsSaveBlock(const UndoCellBlock& block) {
    if (UndoCellsState != 1 || UndoSuspended != 0 || block.Runs.empty()) return;
    if (block.Records.size() > 65536) RaiseError(ErrOverflow, "too many records in one undo block");
    UndoSave(102, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, BlockBytes(block));
    ++UndoCellsEntries;
}

void c_Object::RedoStep::AddCell(int16_t x, int16_t y, int16_t index, const CellRecord& record) {
    if (!Cells.empty()) {
        RedoCell& last = Cells.back();
        if (last.X == x && int32_t(last.Y) - last.Count == y && last.Index == index && last.Count < 32767 &&
            last.Record == record) {
            ++last.Count;
            return;
        }
    }
    Cells.push_back(RedoCell{x, y, index, record, 1});
}

void c_Object::RedoStep::AddCellsUp(int16_t x, int16_t y, int32_t n, int16_t index, const CellRecord& record,
                                    int32_t& added) {
    while (n > 0) {
        if (!Cells.empty()) {
            RedoCell& last = Cells.back();
            if (last.X == x && int32_t(last.Y) - last.Count == y && last.Index == index && last.Count < 32767 &&
                last.Record == record) {
                const int32_t more = std::min(n, 32767 - int32_t(last.Count));
                last.Count = static_cast<int16_t>(last.Count + more);
                y = static_cast<int16_t>(y - more);
                n -= more;
                added += more;
                continue;
            }
        }
        Cells.push_back(RedoCell{x, y, index, record, 1});
        ++added;
        y = static_cast<int16_t>(y - 1);
        --n;
    }
}

void c_Object::UndoCellBlockLay(const std::string& bytes) {
    if (bytes.size() < kBlockHead) RaiseError(ErrInputPastEnd, "undo block damaged");
    const size_t records = GetLe(bytes, 0, 4), runs = GetLe(bytes, 4, 4);
    const uint32_t direction = GetLe(bytes, 8, 4);
    const bool alongRows = direction == 1;
    if (records > 65536 || direction > 1 || bytes.size() != kBlockHead + kBlockRecord * records + kBlockRun * runs)
        RaiseError(ErrInputPastEnd, "undo block damaged");
    std::vector<CellRecord> was(records);
    for (size_t i = 0; i < records; ++i) {
        const size_t at = kBlockHead + kBlockRecord * i;
        CellRecord& r = was[i];
        r.PenTL = static_cast<int16_t>(GetLe(bytes, at, 2));
        r.PenTR = static_cast<int16_t>(GetLe(bytes, at + 2, 2));
        r.PenBL = static_cast<int16_t>(GetLe(bytes, at + 4, 2));
        r.PenBR = static_cast<int16_t>(GetLe(bytes, at + 6, 2));
        r.Marks = static_cast<uint8_t>(bytes[at + 8]);
    }
    // Each record finds its number once (the first equal record, or a new
    // one appended when it is first needed), as each cell's own entry would.
    std::vector<int16_t> number(records, -1);
    auto giveBack = [&](int16_t x, int32_t y, size_t slot) {
        if (!CellGrid.InBounds(x, y)) RaiseError(ErrSubscript, "cell outside the grid");
        const int16_t now = CellGrid(x, y);
        if (RedoCollect && now >= 0 && static_cast<size_t>(now) < CellRecords.size())
            RedoCollect->AddCell(x, static_cast<int16_t>(y), now, CellRecords[static_cast<size_t>(now)]);
        if (number[slot] < 0) number[slot] = CellRecordIntern(CellRecords, was[slot]);
        CellGrid(x, y) = number[slot];
    };
    const size_t first = kBlockHead + kBlockRecord * records;
    struct Run {
        int16_t X, Y, Count;
        size_t Slot;
    };
    auto run = [&](size_t k) {
        const size_t at = first + kBlockRun * k;
        const Run r{static_cast<int16_t>(GetLe(bytes, at, 2)), static_cast<int16_t>(GetLe(bytes, at + 2, 2)),
                    static_cast<int16_t>(GetLe(bytes, at + 4, 2)), GetLe(bytes, at + 6, 2)};
        if (r.Slot >= records || r.Count < 1) RaiseError(ErrInputPastEnd, "undo block damaged");
        return r;
    };
    if (!alongRows) {
        for (size_t k = runs; k-- > 0;) {
            const Run r = run(k);
            for (int32_t y = int32_t(r.Y) + r.Count - 1; y >= r.Y; --y) giveBack(r.X, y, r.Slot);
        }
        return;
    }
    // Runs along the rows: the cells go back up the columns from the
    // right, the reverse of going down the columns from the left.
    if (runs == 0) return;
    std::vector<Run> all;
    all.reserve(runs);
    int32_t x0 = 32767, x1 = -32768, y0 = 32767, y1 = -32768;
    for (size_t k = 0; k < runs; ++k) {
        const Run r = run(k);
        x0 = std::min<int32_t>(x0, r.X);
        x1 = std::max<int32_t>(x1, int32_t(r.X) + r.Count - 1);
        y0 = std::min<int32_t>(y0, r.Y);
        y1 = std::max<int32_t>(y1, r.Y);
        all.push_back(r);
    }
    // Each row's runs from the left, as a block lists them.
    const auto height = static_cast<size_t>(y1 - y0 + 1);
    const auto byRows = [](const Run& a, const Run& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; };
    if (!std::is_sorted(all.begin(), all.end(), byRows)) std::stable_sort(all.begin(), all.end(), byRows);
    bool twice = false;
    for (size_t k = 1; k < all.size() && !twice; ++k)
        twice = all[k].Y == all[k - 1].Y && all[k].X < int32_t(all[k - 1].X) + all[k - 1].Count;
    if (twice) {
        // A cell in two runs (no block the program writes): the later run
        // in the block's order gives it back.
        const auto w = static_cast<size_t>(x1 - x0 + 1);
        std::vector<uint32_t> slotAt(w * height, 0);
        for (size_t k = 0; k < runs; ++k) {
            const Run r = run(k);
            uint32_t* cell = slotAt.data() + static_cast<size_t>(r.Y - y0) * w + static_cast<size_t>(r.X - x0);
            for (int32_t i = 0; i < r.Count; ++i) cell[i] = static_cast<uint32_t>(r.Slot) + 1;
        }
        for (int32_t x = x1; x >= x0; --x)
            for (int32_t y = y1; y >= y0; --y) {
                const uint32_t slot = slotAt[static_cast<size_t>(y - y0) * w + static_cast<size_t>(x - x0)];
                if (slot != 0) giveBack(static_cast<int16_t>(x), y, slot - 1);
            }
        return;
    }
    const bool inside = CellGrid.InBounds(x0, y0) && CellGrid.InBounds(x1, y1);
    std::vector<int16_t>& cells = GridCells(CellGrid);
    const auto width = static_cast<size_t>(CellGrid.Width());
    if (inside && UndoBlockByStrips) {
        // The same walk, a strip of columns at a time, without walking up
        // the grid's columns (which meets a new row, and a new page of
        // memory, at every cell). The runs are first parted by strips, in
        // the block's order. A strip's rows are then read from the bottom
        // up, along the rows: each record not yet numbered notes where the
        // walk first meets it, and the stretches up each column of cells of
        // one value (for the redo: no cell outside the runs or of a
        // negative record) are found where the value changes from the row
        // below. In the walk's order the stretches are taken for the redo
        // and the records numbered, each after its cell, as cell by cell
        // would; the cells are written along the rows.
        constexpr int32_t kStrip = 256;
        constexpr auto across = static_cast<size_t>(kStrip);
        const auto strips = static_cast<size_t>((x1 - x0) / kStrip + 1);
        const auto stripOf = [&](int32_t x) { return static_cast<size_t>((x1 - x) / kStrip); };
        struct Part {
            uint32_t Row;
            uint32_t Left, Right;   // columns from the strip's right: Left <= Right
            uint32_t Slot;
        };
        std::vector<size_t> stripStart(strips + 1, 0);
        for (const Run& r : all)
            for (size_t k = stripOf(int32_t(r.X) + r.Count - 1); k <= stripOf(r.X); ++k) ++stripStart[k + 1];
        for (size_t k = 0; k < strips; ++k) stripStart[k + 1] += stripStart[k];
        std::vector<Part> parts(stripStart[strips]);
        {
            std::vector<size_t> put(stripStart.begin(), stripStart.end() - 1);
            for (const Run& r : all) {
                const int32_t right = int32_t(r.X) + r.Count - 1;
                for (size_t k = stripOf(right); k <= stripOf(r.X); ++k) {
                    const int32_t xe = x1 - static_cast<int32_t>(k) * kStrip, xs = std::max(x0, xe - kStrip + 1);
                    parts[put[k]++] = Part{static_cast<uint32_t>(r.Y - y0), static_cast<uint32_t>(xe - std::min(right, xe)),
                                           static_cast<uint32_t>(xe - std::max<int32_t>(r.X, xs)),
                                           static_cast<uint32_t>(r.Slot)};
                }
            }
            std::vector<Run>().swap(all);
        }
        struct Stretch {
            uint32_t Column;
            uint32_t Bottom, Top;   // rows, Top <= Bottom
            int16_t Now;
        };
        std::vector<Stretch> found, ordered;
        // The values of the row and of the row below (-1 none), the
        // columns where they differ, where each open stretch began, and
        // each column's first stretch in the walk's order.
        std::vector<int16_t> row0(across), row1(across);
        std::vector<uint32_t> changed(across), openBottom(across), columnStart(across + 1);
        constexpr uint32_t kUnmet = 0xFFFFFFFFu;
        std::vector<uint32_t> firstColumn(records, kUnmet), firstRow(records, 0), firstSlots;
        // A cell's place in the walk's order within the strip.
        const auto placeOf = [&](size_t column, size_t row) { return column * height + (height - 1 - row); };
        const auto lineOf = [&](size_t row) {
            return cells.data() + static_cast<size_t>(y0 - 1 + static_cast<int32_t>(row)) * width;
        };
        const bool redo = RedoCollect != nullptr;
        // The redo's cells are about as many as the runs when the cells
        // alike lie as much down the columns as along the rows (as after a
        // fill); room for that many is made at once, and what is left over
        // goes at the end.
        if (redo) RedoCollect->Cells.reserve(RedoCollect->Cells.size() + runs);
        for (size_t k = 0; k < strips; ++k) {
            const int32_t xe = x1 - static_cast<int32_t>(k) * kStrip, xs = std::max(x0, xe - kStrip + 1);
            const auto wide = static_cast<size_t>(xe - xs + 1);
            const Part* const begin = parts.data() + stripStart[k];
            const Part* const end = parts.data() + stripStart[k + 1];
            found.clear();
            firstSlots.clear();
            int16_t* below = row1.data();
            int16_t* here = row0.data();
            std::fill(below, below + across, int16_t(-1));
            // The strip's parts from the last: up the rows, each row's from
            // the right.
            const Part* p = end;
            for (size_t row = height; row-- > 0;) {
                const int16_t* line = lineOf(row) + (xe - 1);
                if (redo) std::fill(here, here + wide, int16_t(-1));
                for (; p != begin && p[-1].Row == row; --p) {
                    const Part& q = p[-1];
                    if (number[q.Slot] < 0 && q.Left < firstColumn[q.Slot]) {
                        // The part's first cell in the walk is its rightmost;
                        // up a column the lowest comes first.
                        if (firstColumn[q.Slot] == kUnmet) firstSlots.push_back(q.Slot);
                        firstColumn[q.Slot] = q.Left;
                        firstRow[q.Slot] = static_cast<uint32_t>(row);
                    }
                    if (redo)
                        for (size_t c = q.Left; c <= q.Right; ++c) {
                            const int16_t v = line[-static_cast<ptrdiff_t>(c)];
                            here[c] = static_cast<int16_t>(v | (v >> 15));   // a negative one as -1
                        }
                }
                if (!redo) continue;
                size_t n = 0;
                for (size_t c = 0; c < wide; ++c) {
                    changed[n] = static_cast<uint32_t>(c);
                    n += here[c] != below[c] ? 1 : 0;
                }
                // A stretch open in a changed column ends with the row below;
                // one begins here where there is a value.
                found.resize(found.size() + n);
                Stretch* out = found.data() + (found.size() - n);
                size_t ended = 0;
                for (size_t i = 0; i < n; ++i) {
                    const uint32_t c = changed[i];
                    out[ended] = Stretch{c, openBottom[c], static_cast<uint32_t>(row + 1), below[c]};
                    ended += below[c] >= 0 ? 1 : 0;
                    openBottom[c] = here[c] >= 0 ? static_cast<uint32_t>(row) : openBottom[c];
                }
                found.resize(found.size() - (n - ended));
                std::swap(here, below);
            }
            if (redo)
                for (size_t c = 0; c < wide; ++c)
                    if (below[c] >= 0) found.push_back(Stretch{static_cast<uint32_t>(c), openBottom[c], 0, below[c]});
            // The stretches in the walk's order: by column, each column's
            // from the bottom up, as they were found.
            std::fill(columnStart.begin(), columnStart.end(), 0u);
            for (const Stretch& f : found) ++columnStart[f.Column + 1];
            for (size_t c = 0; c < across; ++c) columnStart[c + 1] += columnStart[c];
            ordered.resize(found.size());
            for (const Stretch& f : found) ordered[columnStart[f.Column]++] = f;
            std::sort(firstSlots.begin(), firstSlots.end(), [&](uint32_t a, uint32_t b) {
                return placeOf(firstColumn[a], firstRow[a]) < placeOf(firstColumn[b], firstRow[b]);
            });
            // The cells before place `done` in the walk's order are given back.
            size_t done = 0, next = 0;
            int32_t taken = 0;
            // The records first met up to place `place`, each after its cell.
            const auto numberUpTo = [&](size_t place) {
                for (; next < firstSlots.size(); ++next) {
                    const uint32_t slot = firstSlots[next];
                    const size_t first = placeOf(firstColumn[slot], firstRow[slot]);
                    if (first > place) break;
                    done = first;
                    number[slot] = CellRecordIntern(CellRecords, was[slot]);
                    firstColumn[slot] = kUnmet;
                }
            };
            try {
                for (const Stretch& f : ordered) {
                    // Its places from .. to - 1, split where a record is
                    // numbered.
                    size_t from = placeOf(f.Column, f.Bottom);
                    const size_t last = from + (f.Bottom - f.Top) + 1;
                    if (from > 0) numberUpTo(from - 1);
                    const auto x = static_cast<int16_t>(xe - static_cast<int32_t>(f.Column));
                    while (from < last) {
                        size_t to = last;
                        if (next < firstSlots.size()) {
                            const uint32_t slot = firstSlots[next];
                            to = std::min(to, placeOf(firstColumn[slot], firstRow[slot]) + 1);
                        }
                        if (static_cast<size_t>(f.Now) < CellRecords.size()) {
                            done = from;
                            taken = 0;
                            const auto row = static_cast<int32_t>(height - 1 - (from - f.Column * height));
                            RedoCollect->AddCellsUp(x, static_cast<int16_t>(y0 + row), static_cast<int32_t>(to - from),
                                                    f.Now, CellRecords[static_cast<size_t>(f.Now)], taken);
                            taken = 0;
                        }
                        numberUpTo(to - 1);
                        from = to;
                    }
                }
                numberUpTo(SIZE_MAX);
            } catch (...) {
                // The cells before the one that failed are given back.
                const size_t upTo = done + static_cast<size_t>(taken);
                for (const Part* q = begin; q != end; ++q) {
                    int16_t* line = lineOf(q->Row) + (xe - 1);
                    for (size_t c = q->Left; c <= q->Right && placeOf(c, q->Row) < upTo; ++c)
                        line[-static_cast<ptrdiff_t>(c)] = number[q->Slot];
                }
                throw;
            }
            for (const Part* q = begin; q != end; ++q) {
                int16_t* line = lineOf(q->Row) + (xe - 1);
                std::fill(line - q->Right, line - q->Left + 1, number[q->Slot]);
            }
        }
        if (redo && RedoCollect->Cells.capacity() > RedoCollect->Cells.size() * 3 / 2 + 1024)
            RedoCollect->Cells.shrink_to_fit();
        return;
    }
    // For each row its runs and the run that may hold the column the walk is
    // at (its first and last column and its record): the columns are walked
    // from the right, so it only moves left.
    constexpr int32_t kNone = -32769;
    std::vector<int32_t> rowStart(height, 0), at(height, -1), runX(height, kNone), runEnd(height, kNone);
    std::vector<size_t> runSlot(height, 0);
    for (size_t k = all.size(); k-- > 0;) rowStart[static_cast<size_t>(all[k].Y - y0)] = static_cast<int32_t>(k);
    const auto take = [&](size_t row, int32_t k) {
        at[row] = k;
        if (k < rowStart[row]) {
            runX[row] = runEnd[row] = kNone;
            return;
        }
        const Run& r = all[static_cast<size_t>(k)];
        runX[row] = r.X;
        runEnd[row] = int32_t(r.X) + r.Count - 1;
        runSlot[row] = r.Slot;
        // The row's next run to the left is wanted a few columns on.
        if (k > rowStart[row]) __builtin_prefetch(&all[static_cast<size_t>(k) - 1]);
    };
    std::vector<int32_t> last(height, -1);
    for (size_t k = 0; k < all.size(); ++k) last[static_cast<size_t>(all[k].Y - y0)] = static_cast<int32_t>(k);
    for (size_t row = 0; row < height; ++row) take(row, last[row]);
    // Within the grid the cells are read and written in place; a block that
    // reaches outside it gives its cells back one by one up to the one
    // outside.
    for (int32_t x = x1; x >= x0; --x)
        for (int32_t y = y1; y >= y0; --y) {
            const auto row = static_cast<size_t>(y - y0);
            if (runX[row] > x) {
                int32_t k = at[row];
                while (k >= rowStart[row] && all[static_cast<size_t>(k)].X > x) --k;
                take(row, k);
            }
            if (runEnd[row] < x) continue;
            const size_t slot = runSlot[row];
            if (!inside) {
                giveBack(static_cast<int16_t>(x), y, slot);
                continue;
            }
            int16_t& cell = cells[static_cast<size_t>(y - 1) * width + static_cast<size_t>(x - 1)];
            if (RedoCollect && cell >= 0 && static_cast<size_t>(cell) < CellRecords.size())
                RedoCollect->AddCell(static_cast<int16_t>(x), static_cast<int16_t>(y), cell,
                                     CellRecords[static_cast<size_t>(cell)]);
            if (number[slot] < 0) number[slot] = CellRecordIntern(CellRecords, was[slot]);
            cell = number[slot];
        }
}


void c_Object::UndoCellsClose() {
    if (UndoCellsState != 1) return;
    UndoCellsState = 0;
    // A step of its first entry alone needs no group.
    if (UndoCellsEntries < 2 || UndoEntryCount != UndoCellsStart + UndoCellsEntries) return;
    UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, UndoCellsEntries);
    UndoCellsCounters = UndoCounters;
    UndoCellsState = 2;
}

void c_Object::UndoCellsForget() {
    if (UndoCellsState == 1) UndoCellsClose();
    UndoCellsState = 0;
}

int16_t c_Object::UndoRedoTop() const {
    if (RedoSteps.empty()) return 0;
    return RedoSteps.back().Kind == RedoKind::Stop ? int16_t(-1) : int16_t(1);
}

int16_t c_Object::UndoRedoStopCode() const {
    return UndoRedoTop() < 0 ? RedoSteps.back().StopCode : int16_t(0);
}

bool c_Object::UndoRedo() {
    // A step that cannot be given back stays where it is: the redo stops
    // there.
    if (UndoRedoTop() <= 0) return false;
    RedoStep step = std::move(RedoSteps.back());
    RedoSteps.pop_back();
    std::vector<RedoStep> rest = std::move(RedoSteps);
    RedoSteps.clear();
    UndoCellsForget();
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{RedoRunning};
    RedoRunning = true;
    if (step.Kind != RedoKind::Cells) {
        RedoSettingLay(step);
        RedoSteps = std::move(rest);
        return true;
    }
    UndoCellsOpen(false);
    // The cells as they are before each is laid again, as one block.
    UndoCellBlock block;
    try {
        // Taken back last to first: laid again first to last.
        for (auto it = step.Cells.rbegin(); it != step.Cells.rend(); ++it) {
            for (int32_t k = it->Count - 1; k >= 0; --k) {
                const int32_t y = it->Y - k;
                if (!CellGrid.InBounds(it->X, y)) continue;
                const int16_t now = CellGrid(it->X, y);
                if (now < 0 || static_cast<size_t>(now) >= CellRecords.size())
                    RaiseError(ErrSubscript, "cell record outside the table");
                block.Add(it->X, static_cast<int16_t>(y), now, CellRecords[static_cast<size_t>(now)]);
                const bool same = it->Index >= 0 && static_cast<size_t>(it->Index) < CellRecords.size() &&
                                  CellRecordEqual(CellRecords[static_cast<size_t>(it->Index)], it->Record);
                if (same) CellGrid(it->X, y) = it->Index;
                else CellRecordFindAdd(it->X, y, CellGrid, CellRecords, it->Record);
            }
        }
    } catch (...) {
        IgnoreErrors([&] { UndoCellsSaveBlock(block); });
        UndoCellsForget();
        throw;
    }
    try {
        UndoCellsSaveBlock(block);
    } catch (...) {
        // Not recorded: the cells go back as they were.
        IgnoreErrors([&] { UndoCellBlockLay(BlockBytes(block)); });
        UndoCellsForget();
        throw;
    }
    UndoCellsForget();
    RedoSteps = std::move(rest);
    ColorSort();
    WindowFlagsSet(OwnerWindow, 128, false);
    PatternTell(*this, kChangedPattern);
    return true;
}

} // namespace tme
