// Cell records: interning cell contents in the table of distinct records,
// laying a stitch into a record, and the mirror and quarter-turn transforms of
// records, position codes and back-stitch curve styles.
#include <memory>
#include <unordered_map>

#include "pattern/b_PatternDefinition.h"

namespace tme {

namespace cell_record_detail {

// The five compared fields of a record: the four pens packed into 64 bits
// and the marks byte beside them.
struct CellKey {
    uint64_t pens;
    uint8_t marks;
    bool operator==(const CellKey&) const = default;
};
// Hash collisions cost only time, since the map still compares whole keys with operator==.
struct CellKeyHash {
    size_t operator()(const CellKey& k) const noexcept {
        // The multiplication spreads the marks byte over the whole word, so it does not merely
        // disturb the low bits of PenTL. The shifts fold high bits down, because a multiplication
        // carries only upwards and PenBR sits in the top 16 bits.
        uint64_t h = k.pens ^ (static_cast<uint64_t>(k.marks) * 0x9E3779B97F4A7C15ull);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return static_cast<size_t>(h);
    }
};
// The step through uint16_t keeps a negative pen inside its own 16 bits: PenTL = -1 gives 0xFFFF,
// where direct widening would set all 64 bits and swallow the other three pens.
CellKey CellKeyOf(const CellRecord& r) {
    return {static_cast<uint64_t>(static_cast<uint16_t>(r.PenTL)) |
                (static_cast<uint64_t>(static_cast<uint16_t>(r.PenTR)) << 16) |
                (static_cast<uint64_t>(static_cast<uint16_t>(r.PenBL)) << 32) |
                (static_cast<uint64_t>(static_cast<uint16_t>(r.PenBR)) << 48),
            r.Marks};
}

} // namespace cell_record_detail

using cell_record_detail::CellKey;
using cell_record_detail::CellKeyHash;
using cell_record_detail::CellKeyOf;

// Maps a key to the lowest record number that holds it. A null index_ means none is built; a set
// one must match records_ exactly, so the methods below either extend it or drop it when they
// change the records.
struct CellRecordTable::Index {
    std::unordered_map<CellKey, int16_t, CellKeyHash> map;
};

// The source must give up index_, or both destructors would delete it. It is left as an empty
// table without an index, a state Intern accepts.
CellRecordTable::CellRecordTable(CellRecordTable&& other) noexcept
    : records_(std::move(other.records_)), index_(other.index_) {
    other.index_ = nullptr;
    other.records_.clear();
}

// The index is not copied; the next Intern builds one for the new records.
CellRecordTable& CellRecordTable::operator=(const CellRecordTable& other) {
    if (this != &other) {
        records_ = other.records_;
        Invalidate();
    }
    return *this;
}

CellRecordTable& CellRecordTable::operator=(CellRecordTable&& other) noexcept {
    // Without this test a self-move would delete the index and then take over the dangling
    // pointer.
    if (this != &other) {
        delete index_;
        records_ = std::move(other.records_);
        index_ = other.index_;
        other.index_ = nullptr;
        other.records_.clear();
    }
    return *this;
}

CellRecordTable& CellRecordTable::operator=(std::initializer_list<CellRecord> records) {
    records_ = records;
    Invalidate();
    return *this;
}

CellRecordTable& CellRecordTable::operator=(std::vector<CellRecord> records) {
    records_ = std::move(records);
    Invalidate();
    return *this;
}

CellRecordTable::~CellRecordTable() { delete index_; }

// Dropping is cheap, but the next Intern walks the whole table to rebuild, so alternating Set and
// Intern costs a full pass each time.
void CellRecordTable::Invalidate() {
    delete index_;
    index_ = nullptr;
}

void CellRecordTable::assign(size_t n, const CellRecord& record) {
    records_.assign(n, record);
    Invalidate();
}

void CellRecordTable::resize(size_t n) {
    records_.resize(n);
    Invalidate();
}

void CellRecordTable::clear() {
    records_.clear();
    Invalidate();
}

// Appending never changes the number of an earlier record, so a built index is extended instead of
// dropped.
void CellRecordTable::push_back(const CellRecord& record) {
    records_.push_back(record);
    // The index keeps the first of equal records.
    if (index_) index_->map.try_emplace(CellKeyOf(record), static_cast<int16_t>(records_.size() - 1));
}

// The index cannot simply be patched: with equal records at 0 and 1, overwriting 0 makes 1 the
// first holder of the old key, which the map does not know.
void CellRecordTable::Set(size_t i, const CellRecord& record) {
    if (i >= records_.size()) RaiseError(ErrSubscript, "cell record outside the table");
    records_[i] = record;
    Invalidate();
}

// Returns the number of the first equal record, or appends the record and returns its new number.
// An empty table first receives a default record as number 0, so a record that differs from it
// becomes number 1.
int16_t CellRecordTable::Intern(const CellRecord& record) {
    if (records_.empty()) {
        records_.assign(1, CellRecord{});
        Invalidate();
    }
    // push_back does not test the limit, so this comes before the index is read: beyond 32768
    // records a number no longer fits int16_t.
    if (records_.size() > static_cast<size_t>(kCellRecordsMax))
        RaiseError(ErrOverflow, "cell record table holds more than 32768 records");
    if (!index_) {
        // Held by unique_ptr until filled, so an exception while building leaves index_ null and
        // not half complete. Ascending order with try_emplace keeps the lowest number among
        // duplicates.
        auto built = std::make_unique<Index>();
        built->map.reserve(records_.size() * 2);
        for (size_t i = 0; i < records_.size(); ++i)
            built->map.try_emplace(CellKeyOf(records_[i]), static_cast<int16_t>(i));
        index_ = built.release();
    }
    const CellKey key = CellKeyOf(record);
    // The lookup precedes the test for a full table, so a full table still serves records it
    // already holds.
    if (auto it = index_->map.find(key); it != index_->map.end()) return it->second;
    if (records_.size() >= static_cast<size_t>(kCellRecordsMax))
        RaiseError(ErrOverflow, "cell record table is full");
    const auto index = static_cast<int16_t>(records_.size());
    records_.push_back(CellRecord{record.PenTL, record.PenTR, record.PenBL, record.PenBR, record.Marks});
    index_->map.try_emplace(key, index);
    return index;
}

int16_t CellRecordIntern(CellRecordTable& records, const CellRecord& record) { return records.Intern(record); }

int16_t CellRecordFindAdd(int32_t x, int32_t y, CellGridArray& grid, CellRecordTable& records,
                          const CellRecord& record) {
    // Tested before interning, so a bad cell position adds no record.
    if (!grid.InBounds(x, y)) RaiseError(ErrSubscript, "cell outside the grid");
    const int16_t index = CellRecordIntern(records, record);
    grid(x, y) = index;
    return index;
}

// Compares the same fields as CellKeyOf; change both together, or this test and the table would
// disagree on what is equal.
bool CellRecordEqual(const CellRecord& a, const CellRecord& b) {
    return a.PenTL == b.PenTL && a.PenTR == b.PenTR && a.PenBL == b.PenBL && a.PenBR == b.PenBR &&
           a.Marks == b.Marks;
}

bool CellRecordIsEmpty(const CellRecord& r) {
    return r.PenTL == 0 && r.PenTR == 0 && r.PenBL == 0 && r.PenBR == 0;
}

// Works on a copy. Mark bits 1, 2, 4 and 8 belong to TL, TR, BL and BR. An unknown kind or
// position changes no pen, but the clean-up of marks at the end still runs.
CellRecord CellStitchSet(int16_t kind, int16_t pen, int16_t position, const CellRecord& record) {
    CellRecord r = record;
    switch (kind) {
    case 1:
        r.PenTL = r.PenTR = r.PenBL = r.PenBR = pen;
        r.Marks = 0;
        break;
    case 2:
        switch (position) {
        case 0: r.PenTL = r.PenTR = r.PenBL = pen; r.Marks &= 1 | 2 | 4; break;
        case 1: r.PenTL = r.PenTR = r.PenBR = pen; r.Marks &= 1 | 2 | 8; break;
        case 2: r.PenTL = r.PenBL = r.PenBR = pen; r.Marks &= 1 | 4 | 8; break;
        case 3: r.PenTR = r.PenBL = r.PenBR = pen; r.Marks &= 2 | 4 | 8; break;
        default: break;
        }
        break;
    case 3:
        // Positions 0 and 3 name the two ends of one diagonal, so either gives the same result; 1
        // and 2 do so for the other. The two quarters written lose their marks.
        if (position == 0 || position == 3) {
            r.PenTL = r.PenBR = pen;
            r.Marks &= 2 | 4;
        } else if (position == 1 || position == 2) {
            r.PenTR = r.PenBL = pen;
            r.Marks &= 1 | 8;
        }
        break;
    case 4:
    case 5:
        if (position >= 0 && position <= 3) {
            switch (position) {
            case 0: r.PenTL = pen; break;
            case 1: r.PenTR = pen; break;
            case 2: r.PenBL = pen; break;
            default: r.PenBR = pen; break;
            }
            // The position is also the bit number: position 2 gives 4, the mark of BL. Kind 5 sets
            // the mark and kind 4 clears it.
            const auto bit = static_cast<uint8_t>(1u << position);
            r.Marks = static_cast<uint8_t>(kind == 5 ? (r.Marks | bit) : (r.Marks & ~bit));
            r.Marks &= 15;
        }
        break;
    default:
        break;
    }
    // A quarter without a pen keeps no mark.
    if (r.PenTL == 0) r.Marks &= static_cast<uint8_t>(~1u);
    if (r.PenTR == 0) r.Marks &= static_cast<uint8_t>(~2u);
    if (r.PenBL == 0) r.Marks &= static_cast<uint8_t>(~4u);
    if (r.PenBR == 0) r.Marks &= static_cast<uint8_t>(~8u);
    r.Marks &= 15;
    return r;
}

namespace {

// New marks built bit by bit: out gets bit to[i] where the old marks had from[i].
uint8_t MapMarks(uint8_t marks, const int (&from)[4], const int (&to)[4]) {
    // Starting from zero drops bits that from does not list.
    uint8_t m = 0;
    for (int i = 0; i < 4; ++i)
        if (marks & from[i]) m |= static_cast<uint8_t>(to[i]);
    return m;
}

} // namespace

// The mark tables must follow the same moves as the pens: left to right, new TL (1) comes from old
// TR (2).
CellRecord CellRecordMirror(const CellRecord& record, bool leftRight) {
    CellRecord r;
    if (leftRight) {
        r.PenTL = record.PenTR;
        r.PenTR = record.PenTL;
        r.PenBL = record.PenBR;
        r.PenBR = record.PenBL;
        r.Marks = MapMarks(record.Marks, {2, 1, 8, 4}, {1, 2, 4, 8});
    } else {
        r.PenTL = record.PenBL;
        r.PenTR = record.PenBR;
        r.PenBL = record.PenTL;
        r.PenBR = record.PenTR;
        r.Marks = MapMarks(record.Marks, {4, 8, 1, 2}, {1, 2, 4, 8});
    }
    return r;
}

// Clockwise, TL moves to TR, TR to BR, BR to BL and BL to TL; the pairs in the mark tables are
// listed in another order but describe the same moves.
CellRecord CellRecordRotate(const CellRecord& record, bool clockwise) {
    CellRecord r;
    if (clockwise) {
        r.PenTL = record.PenBL;
        r.PenTR = record.PenTL;
        r.PenBR = record.PenTR;
        r.PenBL = record.PenBR;
        r.Marks = MapMarks(record.Marks, {1, 4, 8, 2}, {2, 1, 4, 8});
    } else {
        r.PenTL = record.PenTR;
        r.PenTR = record.PenBR;
        r.PenBR = record.PenBL;
        r.PenBL = record.PenTL;
        r.Marks = MapMarks(record.Marks, {8, 2, 1, 4}, {2, 1, 4, 8});
    }
    return r;
}

int16_t PositionCodeMirror(int16_t code, int16_t mode) {
    // The codes count a 3 by 3 square row by row, so a left-right mirror swaps 0 with 2 and a
    // top-bottom mirror swaps 0 with 6.
    static constexpr int16_t kLeftRight[9] = {2, 1, 0, 5, 4, 3, 8, 7, 6};
    static constexpr int16_t kTopBottom[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
    switch (mode) {
    case 1:
    case 2:
        if (code < 0 || code > 8) RaiseError(ErrInvalidArgument, "position code outside 0..8");
        return mode == 1 ? kLeftRight[code] : kTopBottom[code];
    case 3:
        // Equals both mirrors in turn: 1 stays 1 left to right, then becomes 7, which is 8 - 1.
        return static_cast<int16_t>(8 - code);
    default:
        return 0;
    }
}

uint8_t StitchCodeMirror(int16_t code) {
    if (code < 0) return 0;
    if (code > 255) RaiseError(ErrOverflow, "stitch code above 255");
    if (code == 8) return 16;
    if (code == 16) return 8;
    return static_cast<uint8_t>(code);
}

// Only the style bits change; the end points come back as given.
BSRecord BackStitchStyleRotate(const BSRecord& stitch, bool clockwise) {
    const uint8_t s = stitch.Style & 56;
    if (s == 0) return stitch;
    uint8_t n = 0;
    if ((s == 8 || s == 16) && (stitch.X1 == stitch.X2 || stitch.Y1 == stitch.Y2)) {
        // An upright or level stitch is drawn straight whatever its curve:
        // it keeps its kind, so that a turn and the turn back (the undo of
        // a turn) give back the same stitch.
        n = s;
    } else if (s == 8 || s == 16) {
        // Swapping the end points flips both a and b, so the drawing direction does not matter:
        // (0,0)-(2,4) gives true and true, (2,4)-(0,0) false and false. Both turn style 8 into 16
        // clockwise and keep 8 counter-clockwise.
        const bool a = stitch.X2 > stitch.X1;
        const bool b = stitch.Y1 <= stitch.Y2;
        // A stitch that does not rise (a = b) swaps its bulge on a clockwise
        // turn, a rising one on a counter-clockwise turn: so the curve keeps its
        // side relative to the turned cells.
        const bool exchange = clockwise ? (a == b) : (a != b);
        n = exchange ? static_cast<uint8_t>(s == 8 ? 16 : 8) : s;
    } else if (s == 24 || s == 32) {
        // These two swap on a turn either way, so a turn and its reverse restore the style.
        n = static_cast<uint8_t>(s == 24 ? 32 : 24);
    }
    BSRecord r = stitch;
    // Bits outside the mask survive: style 9 with n = 16 becomes 17.
    r.Style = static_cast<uint8_t>((stitch.Style & ~56) | n);
    return r;
}

} // namespace tme
