// Stitch and point records: appending, finding and removing records so that
// each array and its count stay consistent, the paired items of the line
// list, the hit tests of back stitches and machine stitches, and the
// rectangle tests.
#include <cmath>
#include <cstdlib>

#include "core/b_Text.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// The primes the divisibility test tries, in order.
constexpr int32_t kBsPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31};


// The array must hold records 1..count (element 0 spare). An empty vector
// with count 0 becomes the empty array.
template <typename R>
void CheckArray(std::vector<R>& records, int32_t count) {
    if (count < 0) RaiseError(ErrSubscript, "negative record count");
    if (records.empty() && count == 0) records.assign(1, R{});
    if (static_cast<size_t>(count) >= records.size()) RaiseError(ErrSubscript, "record count beyond the array");
}

template <typename R>
void CheckArray(const std::vector<R>& records, int32_t count) {
    if (count < 0) RaiseError(ErrSubscript, "negative record count");
    if (count > 0 && static_cast<size_t>(count) >= records.size())
        RaiseError(ErrSubscript, "record count beyond the array");
}

template <typename R>
void AppendRecord(std::vector<R>& records, int32_t& count, const R& record) {
    CheckArray(records, count);
    const int32_t n = CheckedAdd<int32_t>(count, 1);
    records.resize(static_cast<size_t>(count) + 1);  // nothing beyond the records
    records.push_back(record);
    count = n;
}

template <typename R>
void RemoveRecord(std::vector<R>& records, int32_t& count, int32_t index) {
    CheckArray(records, count);
    if (index < 1 || index > count) RaiseError(ErrSubscript, "record index outside 1..count");
    records.erase(records.begin() + index);
    --count;
    records.resize(static_cast<size_t>(count) + 1);
    if (count == 0) records[0] = R{};
}

// floor((v - 1) * 2) of a cell coordinate, as a 16-bit half-cell value.
int16_t HalfCells(float v) {
    const float h = (v - 1.0f) * 2.0f;
    return CheckedRound<int16_t>(std::floor(static_cast<double>(h)));
}

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.57079632679490f;
constexpr float kThreeHalfPi = 4.71238898038469f;
constexpr float kTwoPi = 6.28318530717959f;

} // namespace

void BSRecordAdd(float x1, float y1, float x2, float y2, std::vector<BSRecord>& records, int32_t& count,
                 int16_t pen, uint8_t style) {
    BSRecord r;
    r.X1 = HalfCells(x1);
    r.Y1 = HalfCells(y1);
    r.X2 = HalfCells(x2);
    r.Y2 = HalfCells(y2);
    r.Pen = pen;
    r.Style = style;
    AppendRecord(records, count, r);
}

void BSRecordAddInt(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::vector<BSRecord>& records,
                    int32_t& count, int16_t pen, uint8_t kind) {
    BSRecord r;
    r.X1 = CheckedMul<int16_t>(x1, 2);
    r.Y1 = CheckedMul<int16_t>(y1, 2);
    r.X2 = CheckedMul<int16_t>(x2, 2);
    r.Y2 = CheckedMul<int16_t>(y2, 2);
    r.Pen = pen;
    r.Style = kind;
    AppendRecord(records, count, r);
}

void BSRecordRemovePen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::vector<BSRecord>& records,
                       int32_t& count, int16_t pen) {
    CheckArray(records, count);
    for (int32_t i = 1; i <= count; ++i) {
        const BSRecord& r = records[static_cast<size_t>(i)];
        if (r.X1 == x1 && r.Y1 == y1 && r.X2 == x2 && r.Y2 == y2 && r.Pen == pen) {
            RemoveRecord(records, count, i);
            return;
        }
    }
}

void BSRecordRemovePenLast(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::vector<BSRecord>& records,
                           int32_t& count, int16_t pen) {
    CheckArray(records, count);
    for (int32_t i = count; i >= 1; --i) {
        const BSRecord& r = records[static_cast<size_t>(i)];
        if (r.X1 == x1 && r.Y1 == y1 && r.X2 == x2 && r.Y2 == y2 && r.Pen == pen) {
            RemoveRecord(records, count, i);
            return;
        }
    }
}

void BSRecordRemove(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::vector<BSRecord>& records,
                    int32_t& count) {
    const int16_t ax = CheckedMul<int16_t>(x1, 2), ay = CheckedMul<int16_t>(y1, 2);
    const int16_t bx = CheckedMul<int16_t>(x2, 2), by = CheckedMul<int16_t>(y2, 2);
    CheckArray(records, count);
    for (int32_t i = 1; i <= count; ++i) {
        const BSRecord& r = records[static_cast<size_t>(i)];
        if (r.X1 == ax && r.Y1 == ay && r.X2 == bx && r.Y2 == by) {
            BSRecordDelete(i, records, count);
            return;
        }
    }
}

void BSRecordDelete(int32_t index, std::vector<BSRecord>& records, int32_t& count) {
    CheckArray(records, count);
    if (index < 1 || index > count) RaiseError(ErrSubscript, "record index outside 1..count");
    const uint8_t kind = records[static_cast<size_t>(index)].Style;
    RemoveRecord(records, count, index);
    // The partner of a cutout-window pair goes with it; an item without its
    // partner goes alone and never takes an unrelated neighbour.
    if (kind == 50) {
        if (index <= count && records[static_cast<size_t>(index)].Style == 51)
            RemoveRecord(records, count, index);
    } else if (kind == 51) {
        if (index - 1 >= 1 && records[static_cast<size_t>(index - 1)].Style == 50)
            RemoveRecord(records, count, index - 1);
    }
}

void PointRecordAdd(float x, float y, std::vector<PointRecord>& records, int32_t& count, int16_t pen) {
    PointRecord r;
    r.X = HalfCells(x);
    r.Y = HalfCells(y);
    r.Pen = pen;
    r.Flag = 0;
    AppendRecord(records, count, r);
}

int32_t PointRecordFind(int16_t x, int16_t y, std::vector<PointRecord>& records, int32_t& count, bool remove) {
    CheckArray(records, count);
    for (int32_t i = 1; i <= count; ++i) {
        const PointRecord& r = records[static_cast<size_t>(i)];
        if (r.X == x && r.Y == y) {
            if (!remove) return i;
            PointRecordBuf = r;
            RemoveRecord(records, count, i);
            return -1;
        }
    }
    return 0;
}

void StitchPointRemove(int16_t x, int16_t y, std::vector<PointRecord>& records, int32_t& count, int16_t pen) {
    CheckArray(records, count);
    for (int32_t i = 1; i <= count; ++i) {
        const PointRecord& r = records[static_cast<size_t>(i)];
        if (r.X == x && r.Y == y && r.Pen == pen) {
            RemoveRecord(records, count, i);
            return;
        }
    }
}

void StitchPointRemoveLast(int16_t x, int16_t y, std::vector<PointRecord>& records, int32_t& count,
                           int16_t pen) {
    CheckArray(records, count);
    for (int32_t i = count; i >= 1; --i) {
        const PointRecord& r = records[static_cast<size_t>(i)];
        if (r.X == x && r.Y == y && r.Pen == pen) {
            RemoveRecord(records, count, i);
            return;
        }
    }
}

int32_t ArcRecordFind(const std::vector<ArcRecord>& arcs, int32_t key) {
    for (size_t i = 1; i < arcs.size(); ++i)
        if (arcs[i].Key == key) return static_cast<int32_t>(i);
    return 0;
}

float VectorAngle(float dx, float dy) {
    if (dy == 0.0f) return dx < 0.0f ? kPi : 0.0f;
    if (dx == 0.0f) return dy > 0.0f ? kHalfPi : kThreeHalfPi;
    const float a = std::atan(std::fabs(dy / dx));
    if (dx > 0.0f && dy > 0.0f) return a;
    if (dx < 0.0f && dy > 0.0f) return kPi - a;
    if (dx < 0.0f && dy < 0.0f) return kPi + a;
    return kTwoPi - a;
}

int32_t BackStitchAtPoint(float px, float py, const std::vector<BSRecord>& records, int32_t count,
                          const std::vector<ArcRecord>& arcs) {
    CheckArray(records, count);
    constexpr float kOut = 10000.0f;
    for (int32_t i = 1; i <= count; ++i) {
        const BSRecord& s = records[static_cast<size_t>(i)];
        const float x1 = s.X1, y1 = s.Y1, x2 = s.X2, y2 = s.Y2;
        float d = kOut;
        if (s.X1 == s.X2) {
            if (Between(py, y1, y2)) d = std::fabs(px - x1);
        } else if (s.Y1 == s.Y2) {
            if (Between(px, x1, x2)) d = std::fabs(py - y1);
        } else if (Between(px, x1, x2) && Between(py, y1, y2)) {
            const int32_t a = ArcRecordFind(arcs, i);
            if (a == 0) {
                d = std::fabs((px - x1) * (y2 - y1) / (x2 - x1) + y1 - py);
            } else {
                const ArcRecord& arc = arcs[static_cast<size_t>(a)];
                const float angle1 = VectorAngle(px - arc.CentreX1, arc.CentreY1 - py);
                if (Between(angle1, arc.Start1, arc.End1)) {
                    d = std::fabs(std::hypot(px - arc.CentreX1, py - arc.CentreY1) - arc.Radius1);
                } else {
                    const float angle2 = VectorAngle(px - arc.CentreX2, arc.CentreY2 - py);
                    if (Between(angle2, arc.Start2, arc.End2))
                        d = std::fabs(std::hypot(px - arc.CentreX2, py - arc.CentreY2) - arc.Radius2);
                }
            }
        }
        if (d < 0.3f) return i;
    }
    return 0;
}

int32_t EmbStitchAtPoint(float px, float py, const std::vector<PointRecord>& records, int32_t count) {
    CheckArray(records, count);
    constexpr float kOut = 100000.0f;
    for (int32_t i = count - 1; i >= 1; --i) {
        const PointRecord& p = records[static_cast<size_t>(i)];
        const PointRecord& q = records[static_cast<size_t>(i) + 1];
        if (q.Flag != 0) continue;
        const float xa = p.X, ya = p.Y, xb = q.X, yb = q.Y;
        float d = kOut;
        if (q.X == p.X) {
            if (Between(py, yb, ya)) d = std::fabs(px - xa);
        } else if (q.Y != p.Y) {
            if (Between(px, xb, xa) && Between(py, yb, ya))
                d = std::fabs((px - xa) * (yb - ya) / (xb - xa) + ya - py);
        } else {
            if (Between(px, xb, xa)) d = std::fabs(py - ya);
        }
        if (d < 3.0f) return i + 1;
    }
    return 0;
}

bool EmbStitchPenUsed(const std::vector<PointRecord>& records, int32_t count, int16_t pen) {
    if (pen == 0) return true;
    CheckArray(records, count);
    for (int32_t i = 1; i <= count; ++i) {
        const PointRecord& r = records[static_cast<size_t>(i)];
        if (r.Pen == pen && r.Flag == 0) return true;
    }
    return false;
}

bool LineInRect(const BSRecord& r, const RectL& rect) {
    return rect.Left <= r.X1 && r.X1 <= rect.Right && rect.Left <= r.X2 && r.X2 <= rect.Right &&
           rect.Top <= r.Y1 && r.Y1 <= rect.Bottom && rect.Top <= r.Y2 && r.Y2 <= rect.Bottom;
}

bool PointInRect(int16_t x, int16_t y, const RectL& rect) {
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

// ---------------------------------------------------------------------------
// Masks and the selection tests

void CellMaskGrid::RedimFrom(int32_t first, int32_t lastX, int32_t lastY) {
    if (lastX < first || lastY < first) {
        Clear();
        return;
    }
    const int32_t w = lastX - first + 1;
    const int32_t h = lastY - first + 1;
    cells_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    first_ = first;
    width_ = w;
    height_ = h;
}

void CellMaskGrid::Set(int32_t x, int32_t y, uint8_t v) {
    if (!InBounds(x, y)) RaiseError(ErrSubscript, "position outside the mask");
    cells_[Slot(x, y)] = v;
}

bool LineRecordInMask(const BSRecord& r) {
    if (SelMask.Get(r.X1, r.Y1) == 0 || SelMask.Get(r.X2, r.Y2) == 0) return false;
    return (IslandMode & 1) != 0 || r.Pen == SelPen;
}

bool PointRecordInMask(const PointRecord& r, bool limitToPen) {
    if (SelMask.Get(r.X, r.Y) == 0) return false;
    if ((IslandMode & 1) != 0) return true;
    return limitToPen && r.Pen == SelPen;
}

int16_t BackStitchDivisible(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (x1 % 2 != 0 || y1 % 2 != 0 || x2 % 2 != 0 || y2 % 2 != 0) return 0;
    // Whole-cell extents: the stitch passes over a grid point between its
    // ends when they share a prime factor.
    const int32_t dx = std::abs(static_cast<int32_t>(x2) - x1) / 2;
    const int32_t dy = std::abs(static_cast<int32_t>(y2) - y1) / 2;
    for (int32_t p : kBsPrimes)
        if (dx % p == 0 && dy % p == 0) return -1;
    return 0;
}

} // namespace tme
