// The pattern object: petite stitches and clearing, the quarter probe, filling
// empty cells, and the flood fill with its two-colour patterns.
#include "pattern/c_Object.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <QFile>
#include <QWidget>

#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternNotice.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

// The quarter of a record at an odd or even half-cell column and row.
int16_t FillQuarterOf(const CellRecord& r, int32_t hx, int32_t hy) {
    if (hy & 1) return (hx & 1) ? r.PenBR : r.PenBL;
    return (hx & 1) ? r.PenTR : r.PenTL;
}

// Eight marks at a time along a half-cell row.
constexpr uint64_t kEveryByte = 0x0101010101010101ull;

uint64_t Marks8(const int8_t* at) {
    uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
}

// Whether any of the eight marks is v.
bool AnyMark8(uint64_t w, uint8_t v) {
    const uint64_t x = w ^ (kEveryByte * v);
    return ((x - kEveryByte) & ~x & (kEveryByte << 7)) != 0;
}

// The last position from hx on, up to last, of the run of marks 1 there.
int32_t RunRight(const int8_t* row, int32_t hx, int32_t last) {
    while (hx + 8 <= last && Marks8(row + hx + 1) == kEveryByte) hx += 8;
    while (hx < last && row[hx + 1] == 1) ++hx;
    return hx;
}

// The first position from hx back, down to first, of the run of marks 1.
int32_t RunLeft(const int8_t* row, int32_t hx, int32_t first) {
    while (hx - 8 >= first && Marks8(row + hx - 8) == kEveryByte) hx -= 8;
    while (hx > first && row[hx - 1] == 1) --hx;
    return hx;
}

// Four cells of one record at cx of a line.
constexpr uint64_t kEveryCell = 0x0001000100010001ull;

bool SameFourCells(const int16_t* line, int32_t cx) {
    uint64_t c;
    std::memcpy(&c, line + cx - 1, sizeof c);
    return c == kEveryCell * static_cast<uint16_t>(line[cx - 1]);
}

// Quarters as bits: one row of 64-bit words per half-cell row, bit hx of a
// row the quarter at half-cell column hx. Word k of a row holds the two
// quarters of each of the cells 32k to 32k + 31; bits 0 and 1 (no cell) and
// every bit past the last cell stay clear, so that a run of set bits always
// ends inside its row.
struct QuarterBits {
    int32_t Words = 0;
    std::vector<uint64_t> Bits;
    void Make(int32_t width, int32_t halfRows) {
        Words = (2 * width + 2) / 64 + 1;
        Bits.assign(static_cast<size_t>(Words) * static_cast<size_t>(halfRows), 0);
    }
    uint64_t* Row(int32_t hy) { return Bits.data() + static_cast<size_t>(hy) * static_cast<size_t>(Words); }
};

constexpr uint64_t kEveryPair = 0x5555555555555555ull;

// The bits a to b (a <= b) of one word at bit 0 of the word.
uint64_t BitsFromTo(int32_t a, int32_t b) {
    const uint64_t upTo = b >= 63 ? ~0ull : (2ull << b) - 1;
    return upTo & (~0ull << a);
}

bool BitAt(const uint64_t* row, int32_t hx) { return ((row[hx >> 6] >> (hx & 63)) & 1) != 0; }

// The last bit of the run of set bits through hx.
int32_t BitRunEnd(const uint64_t* row, int32_t hx) {
    int32_t k = hx >> 6;
    uint64_t clear = ~row[k] >> (hx & 63);
    if (clear != 0) return hx + std::countr_zero(clear) - 1;
    for (++k;; ++k)
        if (const uint64_t c = ~row[k]; c != 0) return 64 * k + std::countr_zero(c) - 1;
}

// The first bit of the run of set bits through hx.
int32_t BitRunStart(const uint64_t* row, int32_t hx) {
    int32_t k = hx >> 6;
    uint64_t clear = ~row[k] << (63 - (hx & 63));
    if (clear != 0) return hx - std::countl_zero(clear) + 1;
    for (--k;; --k)
        if (const uint64_t c = ~row[k]; c != 0) return 64 * k + 63 - std::countl_zero(c) + 1;
}

// Sets (or clears) the bits a to b.
void BitsSet(uint64_t* row, int32_t a, int32_t b, bool on) {
    for (int32_t k = a >> 6; k <= b >> 6; ++k) {
        const uint64_t m = BitsFromTo(k == a >> 6 ? a & 63 : 0, k == b >> 6 ? b & 63 : 63);
        row[k] = on ? row[k] | m : row[k] & ~m;
    }
}

// The first set bit from `from` on, or last + 1 when there is none up to last.
int32_t NextBit(const uint64_t* row, int32_t from, int32_t last) {
    if (from > last) return last + 1;
    int32_t k = from >> 6;
    uint64_t w = row[k] & (~0ull << (from & 63));
    while (w == 0) {
        if (64 * ++k > last) return last + 1;
        w = row[k];
    }
    return std::min(64 * k + std::countr_zero(w), last + 1);
}

bool AnyBit(const uint64_t* row, int32_t a, int32_t b) {
    for (int32_t k = a >> 6; k <= b >> 6; ++k)
        if (row[k] & BitsFromTo(k == a >> 6 ? a & 63 : 0, k == b >> 6 ? b & 63 : 63)) return true;
    return false;
}

// Calls at(hx) for the first bit of each run of set bits within a to b (a
// run that comes in from before a starts at a).
template <class At>
void BitRunStarts(const uint64_t* row, int32_t a, int32_t b, At at) {
    uint64_t carry = 0;
    for (int32_t k = a >> 6; k <= b >> 6; ++k) {
        const uint64_t w = row[k] & BitsFromTo(k == a >> 6 ? a & 63 : 0, k == b >> 6 ? b & 63 : 63);
        for (uint64_t starts = w & ~((w << 1) | carry); starts != 0; starts &= starts - 1)
            at(64 * k + std::countr_zero(starts));
        carry = w >> 63;
    }
}

// How many cells from cx on, up to last, have all four quarters set.
int32_t WholeCellsFrom(const uint64_t* top, const uint64_t* bottom, int32_t cx, int32_t last) {
    int32_t c = cx;
    while (c <= last) {
        const int32_t k = c >> 5, sh = 2 * (c & 31);
        const uint64_t both = top[k] & bottom[k];
        const uint64_t whole = (both & (both >> 1) & kEveryPair) >> sh;
        const uint64_t broken = ~whole & (kEveryPair >> sh);
        if (broken != 0) {
            c += std::countr_zero(broken) / 2;
            break;
        }
        c += 32 - (c & 31);
    }
    return std::min(c, last + 1) - cx;
}

// How many cells from cx on (at most n) hold v, four at a time.
int32_t SameCellsFrom(const int16_t* line, int32_t cx, int32_t n, int16_t v) {
    const uint64_t four = kEveryCell * static_cast<uint16_t>(v);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t c;
        std::memcpy(&c, line + cx - 1 + i, sizeof c);
        if (c != four) break;
    }
    while (i < n && line[cx - 1 + i] == v) ++i;
    return i;
}

// The region of a plain fill found along the half-cell rows: the quarters
// of the start's pen connected to the start (four ways, or eight), as the
// walk would mark them all when it goes to the end.
struct SpanRegion {
    QuarterBits Belongs;    // quarters of the pen not taken yet
    QuarterBits Missing;    // quarters of cells without their record; made at the first
    QuarterBits Region;     // the quarters taken
    std::vector<uint8_t> Built;   // cell rows whose quarters are known
    int32_t MinX = 32767, MinY = 32767, MaxX = 0, MaxY = 0;
};

enum class SpanResult { Found, Stopped };

// Stopped where the walk might stop on the way: a cell without its record
// next to the region, or the time limit. takes: whether each record's
// quarters belong, as four bits (top-left 1, top-right 2, bottom-left 4,
// bottom-right 8).
SpanResult FindBySpans(SpanRegion& g, const std::vector<int16_t>& cells, int32_t width, int32_t height,
                       const std::vector<uint8_t>& takes, int32_t x, int32_t y, bool diagonal, double timeLimit) {
    const int32_t halfRows = 2 * height + 2;
    g.Belongs.Make(width, halfRows);
    g.Region.Make(width, halfRows);
    g.Built.assign(static_cast<size_t>(height) + 1, 0);
    const int32_t words = g.Belongs.Words;
    const size_t known = takes.size();
    auto build = [&](int32_t cy) {
        if (g.Built[static_cast<size_t>(cy)] != 0) return;
        g.Built[static_cast<size_t>(cy)] = 1;
        const int16_t* line = cells.data() + static_cast<size_t>(cy - 1) * static_cast<size_t>(width);
        uint64_t* top = g.Belongs.Row(2 * cy);
        uint64_t* bottom = g.Belongs.Row(2 * cy + 1);
        for (int32_t k = 0; k < words; ++k) {
            const int32_t c0 = std::max(1, 32 * k), c1 = std::min(width, 32 * k + 31);
            if (c0 > c1) break;
            const int16_t v = line[c0 - 1];
            if (c1 - c0 == 31 && static_cast<uint16_t>(v) < known && SameCellsFrom(line, c0, 32, v) == 32) {
                // 32 cells of one record.
                top[k] = kEveryPair * (takes[static_cast<size_t>(v)] & 3u);
                bottom[k] = kEveryPair * (takes[static_cast<size_t>(v)] >> 2);
                continue;
            }
            uint64_t t = 0, b = 0, miss = 0;
            for (int32_t c = c0; c <= c1; ++c) {
                const auto index = static_cast<uint16_t>(line[c - 1]);
                const int32_t sh = 2 * (c & 31);
                if (index < known) {
                    t |= static_cast<uint64_t>(takes[index] & 3u) << sh;
                    b |= static_cast<uint64_t>(takes[index] >> 2) << sh;
                } else {
                    miss |= 3ull << sh;
                }
            }
            top[k] = t;
            bottom[k] = b;
            if (miss != 0) {
                if (g.Missing.Bits.empty()) g.Missing.Make(width, halfRows);
                g.Missing.Row(2 * cy)[k] = miss;
                g.Missing.Row(2 * cy + 1)[k] = miss;
            }
        }
    };
    const int32_t xMin = 2, xMax = 2 * width + 1, yMin = 2, yMax = 2 * height + 1;
    const int32_t reach = diagonal ? 1 : 0;
    const auto start = std::chrono::steady_clock::now();
    build(y / 2);
    std::vector<std::pair<int32_t, int32_t>> seeds{{x, y}};
    uint32_t count = 0;
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        uint64_t* row = g.Belongs.Row(sy);
        if (!BitAt(row, sx)) continue;
        const int32_t l = BitRunStart(row, sx), r = BitRunEnd(row, sx);
        if (!g.Missing.Bits.empty()) {
            const uint64_t* m = g.Missing.Row(sy);
            if ((l > xMin && BitAt(m, l - 1)) || (r < xMax && BitAt(m, r + 1))) return SpanResult::Stopped;
        }
        BitsSet(row, l, r, false);
        BitsSet(g.Region.Row(sy), l, r, true);
        g.MinX = std::min(g.MinX, l);
        g.MaxX = std::max(g.MaxX, r);
        g.MinY = std::min(g.MinY, sy);
        g.MaxY = std::max(g.MaxY, sy);
        for (const int32_t ny : {sy - 1, sy + 1}) {
            if (ny < yMin || ny > yMax) continue;
            build(ny / 2);
            const int32_t a = std::max(l - reach, xMin), b = std::min(r + reach, xMax);
            if (!g.Missing.Bits.empty() && AnyBit(g.Missing.Row(ny), a, b)) return SpanResult::Stopped;
            BitRunStarts(g.Belongs.Row(ny), a, b, [&](int32_t nx) { seeds.emplace_back(nx, ny); });
        }
        if ((++count & 1023u) == 0 && timeLimit > 0.0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= timeLimit)
            return SpanResult::Stopped;
    }
    return SpanResult::Found;
}

// The region of a plain fill of whole cells found cell by cell: every cell
// it reaches holds a record whose four quarters are all of the start's pen
// (it is taken whole) or none of them, as the empty cells among whole
// stitches are. Such a region is the one the walk along the half-cell rows
// finds, four quarters a cell, and one bit a cell makes a quarter of the
// memory to search.
struct CellBits {
    int32_t Words = 0;
    std::vector<uint64_t> Bits;
    void Make(int32_t width, int32_t rows) {
        Words = (width + 1) / 64 + 1;
        Bits.assign(static_cast<size_t>(Words) * static_cast<size_t>(rows), 0);
    }
    uint64_t* Row(int32_t y) { return Bits.data() + static_cast<size_t>(y) * static_cast<size_t>(Words); }
};

struct CellRegion {
    CellBits Region;   // the cells taken, bit cx of row cy (bit 0 and the bits past the last cell clear)
    int32_t MinX = 32767, MinY = 32767, MaxX = 0, MaxY = 0;   // cells
};

// Found, Stopped as FindBySpans; Partial when a cell row that the region
// reaches holds a record with some but not all of its quarters of the pen
// (or the start is no such whole cell): that region is found along the
// half-cell rows.
enum class CellsResult { Found, Stopped, Partial };

CellsResult FindByCells(CellRegion& g, const std::vector<int16_t>& cells, int32_t width, int32_t height,
                        const std::vector<uint8_t>& takes, int32_t x, int32_t y, bool diagonal, double timeLimit) {
    CellBits avail, missing;
    avail.Make(width, height + 2);
    g.Region.Make(width, height + 2);
    std::vector<uint8_t> built(static_cast<size_t>(height) + 1, 0);
    const size_t known = takes.size();
    const int32_t words = avail.Words;
    bool partial = false;
    // A cell row: its whole cells of the pen, and its cells without their
    // record.
    auto build = [&](int32_t cy) {
        if (built[static_cast<size_t>(cy)] != 0) return;
        built[static_cast<size_t>(cy)] = 1;
        const int16_t* line = cells.data() + static_cast<size_t>(cy - 1) * static_cast<size_t>(width);
        uint64_t* row = avail.Row(cy);
        for (int32_t k = 0; k < words; ++k) {
            const int32_t c0 = std::max(1, 64 * k), c1 = std::min(width, 64 * k + 63);
            if (c0 > c1) break;
            uint64_t whole = 0, miss = 0;
            for (int32_t c = c0; c <= c1; ++c) {
                const auto index = static_cast<uint16_t>(line[c - 1]);
                if (index < known) {
                    const uint8_t t = takes[index];
                    whole |= static_cast<uint64_t>(t == 15) << (c & 63);
                    partial |= t != 0 && t != 15;
                } else {
                    miss |= 1ull << (c & 63);
                }
            }
            row[k] = whole;
            if (miss != 0) {
                if (missing.Bits.empty()) missing.Make(width, height + 2);
                missing.Row(cy)[k] = miss;
            }
        }
    };
    const int32_t reach = diagonal ? 1 : 0;
    const auto start = std::chrono::steady_clock::now();
    const int32_t cx0 = x / 2, cy0 = y / 2;
    build(cy0);
    if (partial || !BitAt(avail.Row(cy0), cx0)) return CellsResult::Partial;
    // The seeds are taken in the order they come: the region grows by rows
    // around the start.
    std::vector<std::pair<int32_t, int32_t>> seeds{{cx0, cy0}};
    size_t next = 0;
    uint32_t count = 0;
    while (next < seeds.size()) {
        const auto [sx, sy] = seeds[next++];
        if (next > 4096 && 2 * next > seeds.size()) {
            seeds.erase(seeds.begin(), seeds.begin() + static_cast<std::ptrdiff_t>(next));
            next = 0;
        }
        uint64_t* row = avail.Row(sy);
        if (!BitAt(row, sx)) continue;
        const int32_t l = BitRunStart(row, sx), r = BitRunEnd(row, sx);
        if (!missing.Bits.empty()) {
            const uint64_t* m = missing.Row(sy);
            if ((l > 1 && BitAt(m, l - 1)) || (r < width && BitAt(m, r + 1))) return CellsResult::Stopped;
        }
        BitsSet(row, l, r, false);
        BitsSet(g.Region.Row(sy), l, r, true);
        g.MinX = std::min(g.MinX, l);
        g.MaxX = std::max(g.MaxX, r);
        g.MinY = std::min(g.MinY, sy);
        g.MaxY = std::max(g.MaxY, sy);
        for (const int32_t ny : {sy - 1, sy + 1}) {
            if (ny < 1 || ny > height) continue;
            build(ny);
            if (partial) return CellsResult::Partial;
            const int32_t a = std::max(l - reach, 1), b = std::min(r + reach, width);
            if (!missing.Bits.empty() && AnyBit(missing.Row(ny), a, b)) return CellsResult::Stopped;
            BitRunStarts(avail.Row(ny), a, b, [&](int32_t nx) { seeds.emplace_back(nx, ny); });
        }
        if ((++count & 1023u) == 0 && timeLimit > 0.0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= timeLimit)
            return CellsResult::Stopped;
    }
    return CellsResult::Found;
}

// Records that cells cx .. cx + n - 1 of row cy held record was: the record
// joins the block's table when first met (slotOf: its place there plus one),
// and the run joins the row's last run when it follows on with the same.
void BlockAddRowRun(c_Object::UndoCellBlock& block, std::vector<int32_t>& slotOf, const CellRecordTable& records,
                    int16_t was, int32_t cx, int32_t cy, int32_t n) {
    int32_t& slot = slotOf[static_cast<size_t>(was)];
    if (slot == 0) {
        block.Records.push_back(records[static_cast<size_t>(was)]);
        slot = static_cast<int32_t>(block.Records.size());
    }
    const auto record = static_cast<uint16_t>(slot - 1);
    c_Object::UndoCellRun* last = block.Runs.empty() ? nullptr : &block.Runs.back();
    if (last && last->Y == cy && last->Record == record && int32_t(last->X) + last->Count == cx &&
        last->Count <= 32767 - n)
        last->Count = static_cast<int16_t>(last->Count + n);
    else
        block.Runs.push_back(c_Object::UndoCellRun{static_cast<int16_t>(cx), static_cast<int16_t>(cy),
                                                   static_cast<int16_t>(n), record});
}

// Where a record new to a fill first comes, going down the columns.
struct FirstCell {
    int32_t X, Y;
};

// Puts the records a fill added (those from recordsBefore on, in the order
// the fill made them) in the order of the columns, by the first cell of
// each (firstOf). The new number of each by its old one less recordsBefore;
// empty when they were in that order already.
std::vector<int16_t> NewRecordsInColumnOrder(CellRecordTable& records, size_t recordsBefore,
                                             const std::vector<FirstCell>& firstOf) {
    std::vector<uint32_t> order(firstOf.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return firstOf[a].X != firstOf[b].X ? firstOf[a].X < firstOf[b].X : firstOf[a].Y < firstOf[b].Y;
    });
    if (std::is_sorted(order.begin(), order.end())) return {};
    std::vector<CellRecord> table(records.Records().begin(), records.Records().begin() + std::ptrdiff_t(recordsBefore));
    std::vector<int16_t> renumber(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        table.push_back(records[recordsBefore + order[i]]);
        renumber[order[i]] = static_cast<int16_t>(recordsBefore + i);
    }
    records = CellRecordTable(std::move(table));
    return renumber;
}

// Lays a plain fill of a region found along the rows into cells (a grid
// of width cells a line) and records: every quarter of the region takes
// pen. Cells are read once, line by line as they lie in memory, and the
// changed ones go into block as runs along the lines. A new record joins
// the table where it would going down the columns from the
// left. The number of cells changed.
int32_t LayRegion(SpanRegion& g, std::vector<int16_t>& cells, int32_t width, CellRecordTable& records, int16_t pen,
                  c_Object::UndoCellBlock& block) {
    const int32_t cx0 = g.MinX / 2, cx1 = g.MaxX / 2, cy0 = g.MinY / 2, cy1 = g.MaxY / 2;
    const size_t recordsBefore = records.size();
    // The record each (record, quarters of the region) becomes, once known.
    std::vector<int32_t> becomes(recordsBefore * 16, -1);
    // Where each new record first comes, going down the columns.
    std::vector<FirstCell> firstOf;
    std::vector<int32_t> slotOf(recordsBefore, 0);
    int32_t changed = 0;
    for (int32_t cy = cy0; cy <= cy1; ++cy) {
        const uint64_t* top = g.Region.Row(2 * cy);
        const uint64_t* bottom = g.Region.Row(2 * cy + 1);
        int16_t* line = cells.data() + static_cast<size_t>(cy - 1) * static_cast<size_t>(width);
        size_t lastKey = SIZE_MAX;
        int16_t index = 0;
        for (int32_t cx = cx0; cx <= cx1;) {
            const int32_t k = cx >> 5, sh = 2 * (cx & 31);
            if (((top[k] | bottom[k]) >> sh) == 0) {
                // No quarter of the region in the rest of these 32 cells.
                cx += 32 - (cx & 31);
                continue;
            }
            const auto quarters = static_cast<uint32_t>(((top[k] >> sh) & 3) | (((bottom[k] >> sh) & 3) << 2));
            if (quarters == 0) {
                ++cx;
                continue;
            }
            const int16_t was = line[cx - 1];
            if (was < 0 || static_cast<size_t>(was) >= recordsBefore) RaiseError(ErrSubscript, "cell record outside the table");
            const size_t key = static_cast<size_t>(was) * 16 + quarters;
            if (key != lastKey) {
                if (becomes[key] < 0) {
                    CellRecord r = records[static_cast<size_t>(was)];
                    int16_t* q[4] = {&r.PenTL, &r.PenTR, &r.PenBL, &r.PenBR};
                    for (int i = 0; i < 4; ++i) {
                        if ((quarters & (1u << i)) == 0) continue;
                        *q[i] = pen;
                        // An emptied quarter is no petite stitch any more.
                        if (pen == 0) r.Marks = static_cast<uint8_t>(r.Marks & ~(1u << i));
                    }
                    becomes[key] = CellRecordIntern(records, r);
                }
                index = static_cast<int16_t>(becomes[key]);
                lastKey = key;
                if (static_cast<size_t>(index) >= recordsBefore) {
                    const size_t n = static_cast<size_t>(index) - recordsBefore;
                    if (n == firstOf.size()) firstOf.push_back(FirstCell{cx, cy});
                    else if (cx < firstOf[n].X) firstOf[n] = FirstCell{cx, cy};
                }
            }
            // The cells alike from here: of one record, wholly in the region
            // or with the same quarters in it.
            int32_t run = 1;
            if (quarters == 15) {
                const int32_t whole = WholeCellsFrom(top, bottom, cx, cx1);
                run = SameCellsFrom(line, cx, whole, was);
            }
            if (was != index) {
                std::fill(line + cx - 1, line + cx - 1 + run, index);
                changed += run;
                BlockAddRowRun(block, slotOf, records, was, cx, cy, run);
            }
            cx += run;
        }
    }
    // The new records came in the order of the lines; they join the table in
    // the order of the columns.
    const std::vector<int16_t> renumber = NewRecordsInColumnOrder(records, recordsBefore, firstOf);
    if (!renumber.empty()) {
        for (int32_t cy = cy0; cy <= cy1; ++cy) {
            const uint64_t* top = g.Region.Row(2 * cy);
            const uint64_t* bottom = g.Region.Row(2 * cy + 1);
            int16_t* line = cells.data() + static_cast<size_t>(cy - 1) * static_cast<size_t>(width);
            for (int32_t cx = cx0; cx <= cx1; ++cx) {
                const int32_t k = cx >> 5, sh = 2 * (cx & 31);
                if ((((top[k] | bottom[k]) >> sh) & 3) == 0) continue;
                const auto now = static_cast<size_t>(static_cast<uint16_t>(line[cx - 1]));
                if (now >= recordsBefore && now < recordsBefore + renumber.size())
                    line[cx - 1] = renumber[now - recordsBefore];
            }
        }
    }
    return changed;
}

// LayRegion for a region found cell by cell: every quarter of its cells
// takes pen, with the same cells, records, new records' order and undo runs.
int32_t LayCells(CellRegion& g, std::vector<int16_t>& cells, int32_t width, CellRecordTable& records, int16_t pen,
                 c_Object::UndoCellBlock& block) {
    const size_t recordsBefore = records.size();
    // The record each record becomes, once known.
    std::vector<int32_t> becomes(recordsBefore, -1);
    std::vector<FirstCell> firstOf;
    std::vector<int32_t> slotOf(recordsBefore, 0);
    int32_t changed = 0;
    for (int32_t cy = g.MinY; cy <= g.MaxY; ++cy) {
        const uint64_t* row = g.Region.Row(cy);
        int16_t* line = cells.data() + static_cast<size_t>(cy - 1) * static_cast<size_t>(width);
        int32_t lastWas = -1;
        int16_t index = 0;
        for (int32_t l = NextBit(row, g.MinX, g.MaxX); l <= g.MaxX;) {
            const int32_t r = BitRunEnd(row, l);
            for (int32_t cx = l; cx <= r;) {
                const int16_t was = line[cx - 1];
                if (was < 0 || static_cast<size_t>(was) >= recordsBefore)
                    RaiseError(ErrSubscript, "cell record outside the table");
                if (was != lastWas) {
                    if (becomes[static_cast<size_t>(was)] < 0) {
                        CellRecord n = records[static_cast<size_t>(was)];
                        n.PenTL = n.PenTR = n.PenBL = n.PenBR = pen;
                        // An emptied quarter is no petite stitch any more.
                        if (pen == 0) n.Marks = static_cast<uint8_t>(n.Marks & ~15u);
                        becomes[static_cast<size_t>(was)] = CellRecordIntern(records, n);
                    }
                    index = static_cast<int16_t>(becomes[static_cast<size_t>(was)]);
                    lastWas = was;
                    if (static_cast<size_t>(index) >= recordsBefore) {
                        const size_t n = static_cast<size_t>(index) - recordsBefore;
                        if (n == firstOf.size()) firstOf.push_back(FirstCell{cx, cy});
                        else if (cx < firstOf[n].X) firstOf[n] = FirstCell{cx, cy};
                    }
                }
                const int32_t run = SameCellsFrom(line, cx, r - cx + 1, was);
                if (was != index) {
                    std::fill(line + cx - 1, line + cx - 1 + run, index);
                    changed += run;
                    BlockAddRowRun(block, slotOf, records, was, cx, cy, run);
                }
                cx += run;
            }
            l = NextBit(row, r + 1, g.MaxX);
        }
    }
    // The new records came in the order of the lines; they join the table in
    // the order of the columns.
    const std::vector<int16_t> renumber = NewRecordsInColumnOrder(records, recordsBefore, firstOf);
    if (!renumber.empty()) {
        for (int32_t cy = g.MinY; cy <= g.MaxY; ++cy) {
            const uint64_t* row = g.Region.Row(cy);
            int16_t* line = cells.data() + static_cast<size_t>(cy - 1) * static_cast<size_t>(width);
            for (int32_t cx = g.MinX; cx <= g.MaxX; ++cx) {
                if (!BitAt(row, cx)) continue;
                const auto now = static_cast<size_t>(static_cast<uint16_t>(line[cx - 1]));
                if (now >= recordsBefore && now < recordsBefore + renumber.size())
                    line[cx - 1] = renumber[now - recordsBefore];
            }
        }
    }
    return changed;
}

bool FillRectHolds(int64_t x, int64_t y, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

} // namespace

// ---------------------------------------------------------------------------
// Petite stitches

void c_Object::AreaEdit(int16_t mode) {
    if (mode < 0 || mode > 3 || CellGrid.IsSingle()) return;
    const int32_t w = std::min<int32_t>(Width, CellGrid.Width());
    const int32_t h = std::min<int32_t>(Height, CellGrid.Height());
    for (int32_t x = 1; x <= w; ++x) {
        for (int32_t y = 1; y <= h; ++y) {
            const int16_t index = CellGrid(x, y);
            if (index < 0 || static_cast<size_t>(index) >= CellRecords.size()) continue;
            CellRecord r = CellRecords[static_cast<size_t>(index)];
            uint8_t k = static_cast<uint8_t>((r.PenTL != 0 ? 1 : 0) | (r.PenTR != 0 ? 2 : 0) |
                                             (r.PenBL != 0 ? 4 : 0) | (r.PenBR != 0 ? 8 : 0));
            bool chosen = false;
            switch (mode) {
            case 0:
                chosen = k != 0 && r.PenTL == r.PenTR && r.PenTL == r.PenBL && r.PenTL == r.PenBR;
                break;
            case 1: chosen = k > 0 && k < 15; break;
            case 2: chosen = k > 0; break;
            default:
                chosen = true;
                k = 0;
                break;
            }
            if (!chosen) continue;
            r.Marks = k;
            CellRecordFindAdd(x, y, CellGrid, CellRecords, r);
        }
    }
}

// ---------------------------------------------------------------------------
// Clearing

void c_Object::AreaClear(const std::array<int32_t, 4>& rect, int16_t record, int16_t redraw, int16_t extra,
                         int16_t island) {
    const WindowSlot* win = WindowIfUsed(OwnerWindow);
    const int16_t pen = win ? win->CurPen : int16_t(0);
    const uint8_t filter = win ? win->SelExclude : uint8_t(0);
    const bool penOnly = (filter & 32) != 0;
    const bool useIsland = island != 0;
    const int64_t x1 = rect[0], y1 = rect[1], x2 = rect[2], y2 = rect[3];

    // The cells that count: those of the rectangle inside the grid (the
    // rectangle is meant to lie inside it), on the island with its flag.
    const int64_t cx1 = std::max<int64_t>(x1, 1), cy1 = std::max<int64_t>(y1, 1);
    const int64_t cx2 = CellGrid.IsSingle() ? 0 : std::min<int64_t>({x2, Width, CellGrid.Width()});
    const int64_t cy2 = CellGrid.IsSingle() ? 0 : std::min<int64_t>({y2, Height, CellGrid.Height()});
    auto cellCounts = [&](int32_t x, int32_t y) { return !useIsland || CellSelMask.Get(x, y) != 0; };

    // Corner coordinates of the rectangle for stitches and points.
    const int64_t X1 = 2 * x1 - 2, Y1 = 2 * y1 - 2, X2 = 2 * x2, Y2 = 2 * y2;
    auto lineCounts = [&](const BSRecord& b) {
        const bool inArea = useIsland ? LineRecordInMask(b)
                                      : FillRectHolds(b.X1, b.Y1, X1, Y1, X2, Y2) &&
                                            FillRectHolds(b.X2, b.Y2, X1, Y1, X2, Y2);
        return inArea && (!penOnly || b.Pen == pen);
    };
    auto pointCounts = [&](const PointRecord& p, bool knot) {
        const bool inArea = useIsland ? PointRecordInMask(p, knot) : FillRectHolds(p.X, p.Y, X1, Y1, X2, Y2);
        return inArea && (!penOnly || p.Pen == pen);
    };
    const bool doCells = (filter & 1) == 0;
    const bool doLines = (filter & 2) == 0;
    const bool doKnots = (filter & 4) == 0;
    const bool doBeads = (filter & 8) == 0;

    // What the clearing takes, counted as it would record one entry per
    // item: every counting cell, every stitch and point removed.
    int64_t items = 0;
    if (doCells)
        for (int64_t x = cx1; x <= cx2; ++x)
            for (int64_t y = cy1; y <= cy2; ++y)
                if (cellCounts(static_cast<int32_t>(x), static_cast<int32_t>(y))) ++items;
    auto countList = [&](const auto& list, int32_t count, auto counts) {
        for (int32_t i = 1; i <= count && static_cast<size_t>(i) < list.size(); ++i)
            if (counts(list[static_cast<size_t>(i)])) ++items;
    };
    if (doLines) countList(BackStitches, BackStitchCount, lineCounts);
    if (doKnots) countList(PointRecords, PointCount, [&](const PointRecord& p) { return pointCounts(p, true); });
    if (doBeads) countList(Beads, BeadCount, [&](const PointRecord& p) { return pointCounts(p, false); });

    // The undo step: the whole content as it is, then the group over it and
    // the caller's entries when the items and those entries are more than one.
    int32_t entries = 0;
    if (record != 0 && items > 0) {
        UndoSave(20);
        entries = 1;
    }

    if (doCells) {
        for (int64_t x = cx1; x <= cx2; ++x) {
            for (int64_t y = cy1; y <= cy2; ++y) {
                const auto cx = static_cast<int32_t>(x), cy = static_cast<int32_t>(y);
                if (!cellCounts(cx, cy)) continue;
                if (!penOnly) {
                    CellGrid(cx, cy) = 0;
                    continue;
                }
                const int16_t index = CellGrid(cx, cy);
                if (index < 0 || static_cast<size_t>(index) >= CellRecords.size()) continue;
                CellRecord r = CellRecords[static_cast<size_t>(index)];
                int16_t* quarters[4] = {&r.PenTL, &r.PenTR, &r.PenBL, &r.PenBR};
                for (int q = 0; q < 4; ++q) {
                    if (*quarters[q] != pen) continue;
                    *quarters[q] = 0;
                    r.Marks = static_cast<uint8_t>(r.Marks & ~(1u << q));
                }
                CellRecordFindAdd(cx, cy, CellGrid, CellRecords, r);
            }
        }
    }
    // Each kind by copying what stays, in order, into a new list.
    auto keep = [](auto& list, auto& count, auto counts) {
        std::remove_reference_t<decltype(list)> kept;
        kept.reserve(list.size());
        kept.push_back(list.empty() ? typename std::remove_reference_t<decltype(list)>::value_type{} : list[0]);
        for (int32_t i = 1; i <= count && static_cast<size_t>(i) < list.size(); ++i)
            if (!counts(list[static_cast<size_t>(i)])) kept.push_back(list[static_cast<size_t>(i)]);
        count = static_cast<int32_t>(kept.size() - 1);
        list = std::move(kept);
    };
    if (doLines) keep(BackStitches, BackStitchCount, lineCounts);
    if (doKnots) keep(PointRecords, PointCount, [&](const PointRecord& p) { return pointCounts(p, true); });
    if (doBeads) keep(Beads, BeadCount, [&](const PointRecord& p) { return pointCounts(p, false); });

    if (record != 0) {
        const int64_t n = items + extra;
        const int32_t grouped = entries + std::max<int16_t>(extra, 0);
        if (n > 1 && grouped >= 1) UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, grouped);
    }
    if (redraw != 0) PatternTell(*this, kChangedPattern);
}

// ---------------------------------------------------------------------------
// The quarter probe and the work grid

int16_t c_Object::AreaQuarterPenRaw(int32_t hx, int32_t hy) const {
    const int16_t index = CellGrid(hx / 2, hy / 2);
    if (index < 0 || static_cast<size_t>(index) >= CellRecords.size())
        RaiseError(ErrSubscript, "cell record outside the table");
    return FillQuarterOf(CellRecords[static_cast<size_t>(index)], hx, hy);
}

int16_t c_Object::AreaGetQuarterPen(int16_t hx, int16_t hy, int16_t warn) {
    if (hx < 0 || hy < 0 || hx >= HalfGridColumns || hy >= HalfGridRows)
        RaiseError(ErrSubscript, "quarter outside the work grid");
    if (HalfGrid[static_cast<size_t>(hy) * static_cast<size_t>(HalfGridColumns) + static_cast<size_t>(hx)] < 0)
        return 32767;
    const int16_t pen = AreaQuarterPenRaw(hx, hy);
    if (pen == 0 && InfoPen > 0 && warn != 0) {
        FloatMsgShow(1, LangText(0x3A81), -1, -1);
        if (AreaWarnMilliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(AreaWarnMilliseconds));
        FloatMsgShow(0, std::string());
    }
    return pen;
}

bool c_Object::AreaWorkGridFits() const {
    if (Width < 1 || Height < 1 || CellGrid.Width() != Width || CellGrid.Height() != Height) return false;
    // Half-cell coordinates are 16-bit.
    return 2 * int32_t(Width) + 1 <= 32767 && 2 * int32_t(Height) + 1 <= 32767;
}

bool c_Object::AreaWorkGridMake() {
    AreaWorkGridFree();
    if (!AreaWorkGridFits()) return false;
    const int32_t columns = 2 * int32_t(Width) + 2;
    const int32_t rows = 2 * int32_t(Height) + 2;
    try {
        HalfGrid.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
        AreaWorkGridFree();
        return false;
    }
    HalfGridColumns = columns;
    HalfGridRows = rows;
    return true;
}

void c_Object::AreaWorkGridFree() {
    HalfGrid.assign(1, 0);
    HalfGrid.shrink_to_fit();
    HalfGridColumns = 0;
    HalfGridRows = 0;
}

void c_Object::AreaWorkStackEmpty() {
    auto& row = UndoCounters[5 - 2];
    for (int32_t i = row[2]; i >= 1; --i) {
        try {
            QFile::remove(AnsiPath(UndoTempName(i, 5)));
        } catch (...) {
        }
    }
    row[1] = 0;
    row[2] = 0;
}

// ---------------------------------------------------------------------------
// Filling empty cells

bool c_Object::AreaFillEmpty() {
    const WindowSlot* win = WindowIfUsed(OwnerWindow);
    const int16_t pen = win ? win->CurPen : int16_t(0);
    if (pen < 0 || pen > PenCount) return false;
    UndoSave(20);
    if (!CellGrid.IsSingle()) {
        const CellRecord full{pen, pen, pen, pen, 0};
        const int32_t w = std::min<int32_t>(Width, CellGrid.Width());
        const int32_t h = std::min<int32_t>(Height, CellGrid.Height());
        // The record is interned once; every empty cell takes its index.
        int16_t index = -1;
        for (int32_t x = 1; x <= w; ++x)
            for (int32_t y = 1; y <= h; ++y) {
                if (CellGrid(x, y) != 0) continue;
                if (index < 0) index = CellRecordIntern(CellRecords, full);
                CellGrid(x, y) = index;
            }
    }
    ColorSort();
    ClassSetData(0, 0);
    PatternTell(*this, kChangedPattern);
    return true;
}

// ---------------------------------------------------------------------------
// The exploration of connected quarters

c_Object::AreaWalkBox c_Object::AreaWalk(int32_t x, int32_t y, const AreaWalkRule& rule) {
    AreaWalkBox box;
    const int32_t columns = HalfGridColumns;
    const int32_t w2 = 2 * int32_t(Width), h2 = 2 * int32_t(Height);
    if (x < 2 || y < 2 || x > w2 + 1 || y > h2 + 1 || columns != w2 + 2 || HalfGridRows != h2 + 2) return box;

    // Whether each record's quarters belong, as four bits.
    std::vector<uint8_t> takes(CellRecords.size());
    for (size_t i = 0; i < CellRecords.size(); ++i) {
        const CellRecord& r = CellRecords[i];
        const int16_t q[4] = {r.PenTL, r.PenTR, r.PenBL, r.PenBR};
        for (int k = 0; k < 4; ++k)
            if (rule.AnyPen ? (q[k] >= 1 && q[k] <= 32000) : q[k] == rule.Pen) takes[i] |= uint8_t(1u << k);
    }
    // The work grid learns first which quarters belong (1) and which lie in
    // a cell whose record is missing (2): a probe is then one look-up.
    // Marks already made (negative) stay. Once every quarter that belongs is
    // marked, nothing is left to find.
    int8_t* marks = HalfGrid.data();
    int64_t unmarked = 0;
    static constexpr uint8_t kQuartersOf[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    {
        // Each record's marks as the two quarters of its top and of its
        // bottom half lie in the rows, and a cell without its record.
        std::vector<std::array<uint16_t, 2>> halves(takes.size());
        for (size_t i = 0; i < takes.size(); ++i) {
            const uint8_t bits = takes[i];
            halves[i] = {uint16_t((bits & 1) | ((bits & 2) << 7)), uint16_t(((bits >> 2) & 1) | ((bits & 8) << 5))};
        }
        const std::array<uint16_t, 2> missing = {0x0202, 0x0202};
        const std::vector<int16_t>& cells = CellGrid.Cells();
        const size_t width = static_cast<size_t>(Width);
        for (int32_t cy = 1; cy <= Height; ++cy) {
            int8_t* top = marks + static_cast<size_t>(2 * cy) * static_cast<size_t>(columns);
            int8_t* bottom = top + columns;
            const int16_t* line = cells.data() + static_cast<size_t>(cy - 1) * width;
            for (int32_t cx = 1; cx <= Width; ++cx) {
                const auto index = static_cast<uint16_t>(line[cx - 1]);
                const bool known = index < takes.size();
                if (known && cx + 3 <= Width && Marks8(top + 2 * cx) == 0 && Marks8(bottom + 2 * cx) == 0 &&
                    SameFourCells(line, cx)) {
                    // Four cells of one record, none marked yet.
                    const uint64_t t4 = kEveryCell * halves[index][0], b4 = kEveryCell * halves[index][1];
                    std::memcpy(top + 2 * cx, &t4, 8);
                    std::memcpy(bottom + 2 * cx, &b4, 8);
                    unmarked += 4 * kQuartersOf[takes[index] & 15];
                    cx += 3;
                    continue;
                }
                const uint8_t bits = known ? takes[index] : uint8_t(0x20);
                uint16_t t, b;
                std::memcpy(&t, top + 2 * cx, 2);
                std::memcpy(&b, bottom + 2 * cx, 2);
                if ((t | b) == 0) {
                    // Nothing marked in the cell yet: its four quarters at once.
                    const std::array<uint16_t, 2>& h = known ? halves[index] : missing;
                    std::memcpy(top + 2 * cx, &h[0], 2);
                    std::memcpy(bottom + 2 * cx, &h[1], 2);
                    if (known) unmarked += kQuartersOf[bits & 15];
                    continue;
                }
                int8_t* q[4] = {top + 2 * cx, top + 2 * cx + 1, bottom + 2 * cx, bottom + 2 * cx + 1};
                for (int k = 0; k < 4; ++k) {
                    if (*q[k] != 0) continue;
                    *q[k] = bits == 0x20 ? int8_t(2) : int8_t((bits >> k) & 1);
                    unmarked += *q[k] == 1 ? 1 : 0;
                }
            }
        }
    }
    // A quarter belongs when it is not marked yet and its pen is the one
    // asked for. A cell whose record is missing ends the exploration.
    auto belongs = [&](int32_t hx, int32_t hy) -> bool {
        const int8_t m = marks[static_cast<size_t>(hy) * static_cast<size_t>(columns) + static_cast<size_t>(hx)];
        if (m == 2) throw std::out_of_range("cell record outside the table");
        return m == 1;
    };
    // Afterwards only the marks are left.
    struct Unlearn {
        std::vector<int8_t>& grid;
        ~Unlearn() {
            // Eight at a time: each mark that is not negative becomes 0.
            const size_t n = grid.size(), whole = n - n % 8;
            for (size_t i = 0; i < whole; i += 8) {
                uint64_t w = Marks8(grid.data() + i);
                if (w == 0) continue;
                w &= ((w >> 7) & kEveryByte) * 0xFF;
                std::memcpy(grid.data() + i, &w, 8);
            }
            for (size_t i = whole; i < n; ++i)
                if (grid[i] > 0) grid[i] = 0;
        }
    } unlearn{HalfGrid};

    // The neighbours in the order they are tried: left, right, up, down,
    // then (eight ways) down-left, up-right, up-left, down-right.
    static constexpr int32_t kDx[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
    static constexpr int32_t kDy[8] = {0, 0, -1, 1, 1, -1, -1, 1};
    const int directions = rule.Diagonal ? 8 : 4;
    auto inside = [&](int d, int32_t hx, int32_t hy) {
        const int32_t nx = hx + kDx[d], ny = hy + kDy[d];
        return nx >= 2 && nx <= w2 + 1 && ny >= 2 && ny <= h2 + 1;
    };

    // The way back: the direction of each step taken, four steps to one
    // value of the work stack (stack 5, spilling to its files like any undo
    // stack). A neighbour that was tried and did not belong never comes to
    // belong (marks are only added), so coming back to a quarter the search
    // goes on with the direction after the step that left it.
    auto& row = UndoCounters[5 - 2];
    std::vector<int16_t>& stack = UndoData.Ints2;
    if (stack.size() < static_cast<size_t>(row[0]) + 1) stack.resize(static_cast<size_t>(row[0]) + 1);
    uint16_t pending = 0;
    int pendingCount = 0;
    auto pushStep = [&](int d) {
        pending = static_cast<uint16_t>(pending | (d << (4 * pendingCount)));
        if (++pendingCount < 4) return;
        if (row[1] >= row[0]) UndoSpill(5);
        ++row[1];
        UndoData.Ints2[static_cast<size_t>(row[1])] = static_cast<int16_t>(pending);
        pending = 0;
        pendingCount = 0;
    };
    auto popStep = [&]() -> int {
        if (pendingCount == 0) {
            pending = static_cast<uint16_t>(UndoData.Ints2[static_cast<size_t>(row[1])]);
            if (row[1] == 1 && row[2] >= 1) UndoReload(5);
            else --row[1];
            pendingCount = 4;
        }
        --pendingCount;
        const int d = (pending >> (4 * pendingCount)) & 0xF;
        pending = static_cast<uint16_t>(pending & ~(0xFu << (4 * pendingCount)));
        return d;
    };

    // The region at once: spans along the half-cell rows find every quarter
    // the walk below would reach, marked 3 for the time being. A complete
    // walk marks that region whatever its order; where the walk would stop
    // on the way (the wide-area question declined, a cell without its
    // record next to the region, the time limit), the marks go back and the
    // walk itself finds what it leaves.
    const int32_t xMin = 2, xMax = w2 + 1, yMin = 2, yMax = h2 + 1;
    auto line = [&](int32_t hy) { return marks + static_cast<size_t>(hy) * static_cast<size_t>(columns); };
    bool ask = static_cast<bool>(rule.AskWide);
    bool declined = false;
    auto start = std::chrono::steady_clock::now();
    auto late = [&] {
        return rule.TimeLimit > 0.0 &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= rule.TimeLimit;
    };
    bool found = false;
    if (rule.Spans && line(y)[x] == 1) {
        enum class Quick { Found, Stopped };
        AreaWalkBox quick;
        struct Span {
            int32_t Y, L, R;
        };
        std::vector<Span> spanList;
        auto spans = [&]() -> Quick {
            const int32_t reach = rule.Diagonal ? 1 : 0;
            std::vector<std::pair<int32_t, int32_t>> seeds{{x, y}};
            uint32_t count = 0;
            while (!seeds.empty()) {
                const auto [sx, sy] = seeds.back();
                seeds.pop_back();
                int8_t* row = line(sy);
                if (row[sx] != 1) continue;
                const int32_t l = RunLeft(row, sx, xMin), r = RunRight(row, sx, xMax);
                if ((l > xMin && row[l - 1] == 2) || (r < xMax && row[r + 1] == 2)) return Quick::Stopped;
                std::memset(row + l, 3, static_cast<size_t>(r - l + 1));
                spanList.push_back(Span{sy, l, r});
                quick.MinX = std::min(quick.MinX, l);
                quick.MaxX = std::max(quick.MaxX, r);
                quick.MinY = std::min(quick.MinY, sy);
                quick.MaxY = std::max(quick.MaxY, sy);
                for (const int32_t ny : {sy - 1, sy + 1}) {
                    if (ny < yMin || ny > yMax) continue;
                    const int8_t* other = line(ny);
                    const int32_t a = std::max(l - reach, xMin), b = std::min(r + reach, xMax);
                    bool run = false;
                    for (int32_t nx = a; nx <= b; ++nx) {
                        if (nx + 8 <= b + 1) {
                            const uint64_t w = Marks8(other + nx);
                            if (w == kEveryByte) {
                                if (!run) seeds.emplace_back(nx, ny);
                                run = true;
                                nx += 7;
                                continue;
                            }
                            if (!AnyMark8(w, 1) && !AnyMark8(w, 2)) {
                                run = false;
                                nx += 7;
                                continue;
                            }
                        }
                        const int8_t m = other[nx];
                        if (m == 1) {
                            if (!run) seeds.emplace_back(nx, ny);
                            run = true;
                        } else {
                            if (m == 2) return Quick::Stopped;
                            run = false;
                        }
                    }
                }
                if ((++count & 1023u) == 0 && late()) return Quick::Stopped;
            }
            return Quick::Found;
        };
        Quick result = Quick::Stopped;
        try {
            result = spans();
        } catch (const std::bad_alloc&) {
        }
        if (result == Quick::Found && ask && (quick.MaxX - quick.MinX > 399 || quick.MaxY - quick.MinY > 399)) {
            ask = false;
            declined = !rule.AskWide();
        }
        found = result == Quick::Found && !declined;
        // The spans become the marks of the region, or go back to belonging.
        for (const Span& span : spanList) {
            int8_t* row = line(span.Y);
            const auto n = static_cast<size_t>(span.R - span.L + 1);
            if (!found) {
                std::memset(row + span.L, 1, n);
            } else if (rule.MarkOf) {
                for (int32_t hx = span.L; hx <= span.R; ++hx) row[hx] = rule.MarkOf(hx, span.Y);
            } else {
                std::memset(row + span.L, static_cast<uint8_t>(rule.Mark), n);
            }
        }
        if (found) box = quick;
        // The walk gets its own time.
        start = std::chrono::steady_clock::now();
    }

    uint32_t steps = 0;
    int resume = 0;   // the first direction to try from here; 0 on arrival
    UndoWorkMode = -1;
    try {
        for (;;) {
            if (found) break;
            if ((++steps & 1023u) == 0 && late()) break;
            if (resume == 0 && belongs(x, y)) {
                marks[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] =
                    rule.MarkOf ? rule.MarkOf(x, y) : rule.Mark;
                box.MinX = std::min(box.MinX, x);
                box.MaxX = std::max(box.MaxX, x);
                box.MinY = std::min(box.MinY, y);
                box.MaxY = std::max(box.MaxY, y);
                --unmarked;
                if ((ask || declined) && (box.MaxX - box.MinX > 399 || box.MaxY - box.MinY > 399)) {
                    // Declined already when the region was found at once.
                    if (declined || !rule.AskWide()) break;
                    ask = false;
                }
            }
            if (unmarked == 0) break;
            int next = -1;
            for (int d = resume; d < directions; ++d)
                if (inside(d, x, y) && belongs(x + kDx[d], y + kDy[d])) {
                    next = d;
                    break;
                }
            if (next >= 0) {
                pushStep(next);
                x += kDx[next];
                y += kDy[next];
                resume = 0;
            } else if (pendingCount != 0 || row[1] != 0) {
                const int d = popStep();
                x -= kDx[d];
                y -= kDy[d];
                resume = d + 1;
            } else {
                break;
            }
        }
    } catch (...) {
        // A failure (the work stack cannot spill or reload, a damaged cell)
        // ends the exploration; what was marked stays.
    }
    UndoWorkMode = 0;
    AreaWorkStackEmpty();
    return box;
}

// ---------------------------------------------------------------------------
// The flood fill

bool c_Object::AreaFillPatternOn(int16_t style, int32_t x, int32_t y, int32_t x0, int32_t y0) {
    if (style == 0) return true;
    if (style < 1 || style > 48) return false;
    const bool cells = style <= 16;
    const int32_t pattern = (style - 1) % 16 + 1;
    const int32_t c = cells ? x / 2 : x;
    const int32_t r = cells ? y / 2 : y;
    auto odd = [](int32_t v) { return v % 2 == 1; };
    auto even = [](int32_t v) { return v % 2 == 0; };
    switch (pattern) {
    case 1: {
        if (FillSlot < 0 || FillSlot > 3) return false;
        const auto& size = FillSize[static_cast<size_t>(FillSlot)];
        const int32_t w = size[0], h = size[1];
        if (w < 1 || w > kFillPatMaxSize || h < 1 || h > kFillPatMaxSize) return false;
        const int32_t bc = cells ? c : x - 1;
        const int32_t br = cells ? r : y - 1;
        const int32_t bits = FillRows[static_cast<size_t>(FillSlot)][static_cast<size_t>(br % h)];
        return (static_cast<uint32_t>(bits) & (1u << (bc % w))) != 0;
    }
    case 2: return odd(c) && odd(r);
    case 3: return odd(c);
    case 4: return odd(r);
    case 5: return (cells ? ((x + y) / 2) % 3 : (x + y) % 3) == 0;
    case 6: return (cells ? ((x - y) / 2) % 3 : (x - y) % 3) == 0;
    case 7: return odd(c) != odd(r);
    case 8: return (even(c) != (r % 3 == 0 || c % 3 == 0)) != even(r);
    case 9: return (c % 3 != 0) != (r % 3 == 0);
    case 10: return even(c) != (r % 3 == 0);
    case 11: return (c % 3 == 0) != even(r);
    case 12: {
        const float dx = static_cast<float>(cells ? (x - x0) / 2 : x - x0) - 0.5f;
        const float dy = static_cast<float>(cells ? (y - y0) / 2 : y - y0) - 0.5f;
        const float sum = dx * dx + dy * dy;
        return static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(sum)))) % 2 == 1;
    }
    case 13: return 2 - ((c + 2) % 3) > (r + 2) % 3;
    case 14: return c % 3 > (r + 2) % 3;
    case 15: return r % 3 > (c + 2) % 3;
    default: return c % 3 > 2 - (r % 3);
    }
}

bool c_Object::AreaFill(int16_t x, int16_t y, int16_t penOn, int16_t penOff, int16_t style) {
    AreaFillChanged = 0;
    if (x < 2 || y < 2 || x > 2 * int32_t(Width) + 1 || y > 2 * int32_t(Height) + 1) return false;
    if (penOn < 0 || penOn > PenCount || penOff < 0 || penOff > PenCount) return false;
    if (style < 0 || style > 48) return false;
    if (style >= 1 && style <= 48 && (style - 1) % 16 == 0) {
        // The user's own pattern must be one the dialog can show (at most 30
        // cells each way).
        if (FillSlot < 0 || FillSlot > 3) return false;
        const auto& size = FillSize[static_cast<size_t>(FillSlot)];
        if (size[0] < 1 || size[0] > kFillPatMaxSize || size[1] < 1 || size[1] > kFillPatMaxSize) return false;
    }
    // A plain fill that goes to the end is found along the rows and needs
    // no work grid; the walk makes it when it runs.
    const bool plain = style == 0;
    if (plain ? !AreaWorkGridFits() : !AreaWorkGridMake()) return false;
    const int16_t p0 = plain ? AreaQuarterPenRaw(x, y) : AreaGetQuarterPen(x, y, 0);

    AreaWalkRule rule;
    rule.Diagonal = p0 != 0;
    rule.Pen = p0;
    if (style == 0) {
        rule.Mark = -2;
    } else if (style >= 1 && style <= 48) {
        const int32_t x0 = x, y0 = y;
        rule.MarkOf = [style, x0, y0](int32_t qx, int32_t qy) -> int8_t {
            return AreaFillPatternOn(style, qx, qy, x0, y0) ? -2 : -1;
        };
    } else {
        rule.Mark = -1;
    }
    rule.AskWide = [this] {
        const bool goOn = AskMe(9, 0, "200", std::string()) == kAnswerConfirm;
        if (QWidget* form = WindowForm(OwnerWindow)) {
            form->activateWindow();
            form->setFocus();
        }
        return goOn;
    };
    rule.TimeLimit = 15.0;
    SpanRegion spans;
    CellRegion cellRegion;
    bool found = false, byCells = false;
    if (plain) {
        // Whether each record's quarters are of the start's pen.
        std::vector<uint8_t> takes(CellRecords.size());
        for (size_t i = 0; i < CellRecords.size(); ++i) {
            const CellRecord& r = CellRecords[i];
            takes[i] = static_cast<uint8_t>((r.PenTL == p0 ? 1 : 0) | (r.PenTR == p0 ? 2 : 0) |
                                            (r.PenBL == p0 ? 4 : 0) | (r.PenBR == p0 ? 8 : 0));
        }
        try {
            const CellsResult whole =
                FillByWholeCells ? FindByCells(cellRegion, CellGrid.Cells(), Width, Height, takes, x, y,
                                               rule.Diagonal, rule.TimeLimit)
                                 : CellsResult::Partial;
            if (whole == CellsResult::Partial) {
                cellRegion = CellRegion{};
                found = FindBySpans(spans, CellGrid.Cells(), Width, Height, takes, x, y, rule.Diagonal,
                                    rule.TimeLimit) == SpanResult::Found;
            } else if (whole == CellsResult::Found) {
                // The region's box in quarters, as the search along the rows
                // gives it.
                found = byCells = true;
                spans.MinX = 2 * cellRegion.MinX;
                spans.MaxX = 2 * cellRegion.MaxX + 1;
                spans.MinY = 2 * cellRegion.MinY;
                spans.MaxY = 2 * cellRegion.MaxY + 1;
            }
        } catch (const std::bad_alloc&) {
            found = byCells = false;
        }
        if (found && (spans.MaxX - spans.MinX > 399 || spans.MaxY - spans.MinY > 399) && !rule.AskWide()) {
            // Declined: the walk stops where it first reaches that size.
            found = false;
            rule.AskWide = [] { return false; };
        }
        if (!found) {
            spans = SpanRegion{};
            cellRegion = CellRegion{};
            byCells = false;
            rule.Spans = false;
            if (!AreaWorkGridMake()) return false;
        }
    }
    // The undo step: the cells the fill changes, recorded before they are
    // laid; a fill that changes nothing is a step all the same. It opens once
    // the work grid is there, so a fill refused for memory leaves no step.
    try {
        UndoCellsForget();
        UndoCellsOpen(false);
    } catch (...) {
        AreaWorkGridFree();
        throw;
    }
    struct StepClose {
        c_Object& o;
        ~StepClose() { IgnoreErrors([&] { o.UndoCellsForget(); }); }
    } stepClose{*this};
    AreaWalkBox box;
    if (found) {
        box.MinX = spans.MinX;
        box.MaxX = spans.MaxX;
        box.MinY = spans.MinY;
        box.MaxY = spans.MaxY;
    } else {
        box = AreaWalk(x, y, rule);
    }
    bool laid = true;
    if (box.Any()) {
        // Laid into copies, so that a full record table leaves the cells as
        // they were.
        try {
            CellGridArray grid = CellGrid;
            CellRecordTable records = CellRecords;
            if (found) {
                UndoCellBlock block;
                block.AlongRows = true;
                const int32_t changed = byCells ? LayCells(cellRegion, GridCells(grid), Width, records, penOn, block)
                                                : LayRegion(spans, GridCells(grid), Width, records, penOn, block);
                UndoCellsSaveBlock(block);
                CellGrid = std::move(grid);
                CellRecords = std::move(records);
                AreaFillChanged = changed;
                AreaWorkGridFree();
                return true;
            }
            const bool petite = style >= 33 && style <= 48;
            const size_t columns = static_cast<size_t>(HalfGridColumns);
            const int32_t cx0 = box.MinX / 2, cx1 = box.MaxX / 2, cy0 = box.MinY / 2, cy1 = box.MaxY / 2;
            if (!grid.InBounds(cx0, cy0) || !grid.InBounds(cx1, cy1))
                RaiseError(ErrSubscript, "cell outside the grid");
            const size_t gridWidth = static_cast<size_t>(grid.Width());
            std::vector<int16_t>& cells = GridCells(grid);
            // The grid is read line by line, as it lies in memory. Each
            // marked cell gets the kind of its change (its record and the
            // marks of its quarters); a kind is laid as a record the first
            // time it appears going down the columns from the left, so
            // that the table grows in that order whatever the order of the
            // reading.
            struct Kind {
                uint32_t Key;
                int32_t X, Y;
                int16_t Index;
            };
            std::vector<Kind> kinds;
            std::unordered_map<uint32_t, uint32_t> kindOf;
            // The kind of a marked cell: its record's number, then the mark
            // of each quarter (0 none, 1 off, 2 on; two bits each), read as
            // the two marks of each half of the cell at once. No kind: an
            // unmarked cell.
            static const std::vector<uint8_t> halfKind = [] {
                std::vector<uint8_t> t(65536);
                for (uint32_t v = 0; v < 65536; ++v)
                    t[v] = static_cast<uint8_t>((-static_cast<int8_t>(v & 0xFF) & 3) |
                                                ((-static_cast<int8_t>(v >> 8) & 3) << 2));
                return t;
            }();
            constexpr uint32_t kNoKind = 0xFFFFFFFFu;
            auto kindKey = [&](const int16_t* line, int32_t cx, int32_t cy) __attribute__((always_inline)) -> uint32_t {
                const int8_t* top = HalfGrid.data() + static_cast<size_t>(2 * cy) * columns + static_cast<size_t>(2 * cx);
                uint16_t t, b;
                std::memcpy(&t, top, 2);
                std::memcpy(&b, top + columns, 2);
                if ((t | b) == 0) return kNoKind;
                return (static_cast<uint32_t>(static_cast<uint16_t>(line[cx - 1])) << 8) | halfKind[t] |
                       (static_cast<uint32_t>(halfKind[b]) << 4);
            };
            // Four cells of one record with the same marks from cx on.
            auto sameFour = [&](const int16_t* line, int32_t cx, int32_t cy) __attribute__((always_inline)) -> bool {
                if (cx + 3 > cx1) return false;
                const int8_t* top = HalfGrid.data() + static_cast<size_t>(2 * cy) * columns + static_cast<size_t>(2 * cx);
                const uint64_t t = Marks8(top);
                return t == Marks8(top + columns) && t == kEveryByte * (t & 0xFF) && SameFourCells(line, cx);
            };
            for (int32_t cy = cy0; cy <= cy1; ++cy) {
                uint32_t lastKey = kNoKind;
                const int16_t* line = cells.data() + static_cast<size_t>(cy - 1) * gridWidth;
                for (int32_t cx = cx0; cx <= cx1; ++cx) {
                    const uint32_t key = kindKey(line, cx, cy);
                    const int32_t at = cx;
                    // Four cells of one kind count as the first of them.
                    if (sameFour(line, cx, cy)) cx += 3;
                    if (key == kNoKind || key == lastKey) continue;
                    auto [it, added] = kindOf.try_emplace(key, static_cast<uint32_t>(kinds.size()) + 1);
                    if (added) kinds.push_back(Kind{key, at, cy, 0});
                    Kind& k = kinds[it->second - 1];
                    if (at < k.X || (at == k.X && cy < k.Y)) {
                        k.X = at;
                        k.Y = cy;
                    }
                    lastKey = key;
                }
            }
            std::vector<uint32_t> order(kinds.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
            std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
                return kinds[a].X != kinds[b].X ? kinds[a].X < kinds[b].X : kinds[a].Y < kinds[b].Y;
            });
            const size_t recordsBefore = records.size();
            for (uint32_t i : order) {
                Kind& k = kinds[i];
                const auto cell = static_cast<uint16_t>(k.Key >> 8);
                if (cell >= recordsBefore) RaiseError(ErrSubscript, "cell record outside the table");
                CellRecord r = records[cell];
                int16_t* quarters[4] = {&r.PenTL, &r.PenTR, &r.PenBL, &r.PenBR};
                for (int q = 0; q < 4; ++q) {
                    const int8_t m = static_cast<int8_t>(-static_cast<int32_t>((k.Key >> (2 * q)) & 3));
                    const uint8_t bit = static_cast<uint8_t>(1u << q);
                    if (petite && ((m == -2 && penOn > 0) || (m == -1 && penOff > 0)))
                        r.Marks = static_cast<uint8_t>(r.Marks | bit);
                    if (m == 0) continue;
                    *quarters[q] = m == -2 ? penOn : penOff;
                    // An emptied quarter is no petite stitch any more.
                    if (*quarters[q] == 0) r.Marks = static_cast<uint8_t>(r.Marks & ~bit);
                }
                if (petite) r.Marks &= 15;
                k.Index = CellRecordIntern(records, r);
            }
            // The undo step: the changed cells as they were, in one block
            // of runs along the lines (it gives them back as if recorded
            // going down the columns from the left).
            UndoCellBlock block;
            block.AlongRows = true;
            std::vector<int32_t> slotOf(recordsBefore, 0);
            int32_t changed = 0;
            for (int32_t cy = cy0; cy <= cy1; ++cy) {
                int16_t* line = cells.data() + static_cast<size_t>(cy - 1) * gridWidth;
                uint32_t lastKey = kNoKind;
                int16_t index = 0;
                for (int32_t cx = cx0; cx <= cx1; ++cx) {
                    const uint32_t key = kindKey(line, cx, cy);
                    const int32_t n = sameFour(line, cx, cy) ? 4 : 1;
                    if (key == kNoKind) {
                        cx += n - 1;
                        continue;
                    }
                    if (key != lastKey) {
                        index = kinds[kindOf.find(key)->second - 1].Index;
                        lastKey = key;
                    }
                    const int16_t was = line[cx - 1];
                    if (was == index) {
                        cx += n - 1;
                        continue;
                    }
                    for (int32_t k = 0; k < n; ++k) line[cx - 1 + k] = index;
                    changed += n;
                    BlockAddRowRun(block, slotOf, records, was, cx, cy, n);
                    cx += n - 1;
                }
            }
            UndoCellsSaveBlock(block);
            CellGrid = std::move(grid);
            CellRecords = std::move(records);
            AreaFillChanged = changed;
        } catch (const std::exception&) {
            // A full record table or no memory for the copies.
            laid = false;
        }
    }
    AreaWorkGridFree();
    return laid;
}

} // namespace tme
