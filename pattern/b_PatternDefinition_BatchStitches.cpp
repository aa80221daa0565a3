// Batch back-stitch clean-up: removing stitches hidden under others,
// dividing long stitches into one-cell pieces and joining stitches that
// continue one another.
//
// Stitches only interact with stitches of the same slope (removal) or of the
// same slope and pen (joining), so each operation sorts the records into such
// groups first and compares within a group, in list order. That gives the
// result of comparing every pair of the whole list in list order, without its
// cost on lists of many pens and slopes.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "core/b_Text.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

constexpr uint8_t kBatchBsStyleBits = 56;   // bits 3 to 5: a styled (curved) stitch

void BatchBsCheck(const std::vector<BSRecord>& records, int32_t count) {
    if (count < 0 || (count > 0 && static_cast<size_t>(count) >= records.size()))
        RaiseError(ErrSubscript, "back-stitch count beyond the list");
}

bool BatchBsPlain(const BSRecord& r) { return (r.Style & kBatchBsStyleBits) == 0; }

// A quotient of two 16-bit differences as the 32-bit float it is kept in.
float BatchBsQuotient(int32_t dy, int32_t dx) {
    return static_cast<float>(static_cast<double>(dy) / static_cast<double>(dx));
}

float BatchBsSlope(const BSRecord& r) {
    if (r.Y1 == r.Y2) return 0.0f;
    if (r.X1 == r.X2) return kBackStitchVertical;
    return BatchBsQuotient(int32_t(r.Y2) - r.Y1, int32_t(r.X2) - r.X1);
}

// True when b lies within a; both have the slope given.
bool BatchBsHides(const BSRecord& a, const BSRecord& b, float slope) {
    const bool xs = Between(b.X1, a.X1, a.X2) && Between(b.X2, a.X1, a.X2);
    const bool ys = Between(b.Y1, a.Y1, a.Y2) && Between(b.Y2, a.Y1, a.Y2);
    if (slope == 0.0f) return b.Y1 == a.Y1 && xs;
    if (slope == kBackStitchVertical) return b.X1 == a.X1 && ys;
    if (!xs || !ys) return false;
    if (a.X1 != b.X1) return BatchBsQuotient(int32_t(a.Y1) - b.Y1, int32_t(a.X1) - b.X1) == slope;
    if (a.X2 != b.X2) return BatchBsQuotient(int32_t(a.Y2) - b.Y2, int32_t(a.X2) - b.X2) == slope;
    return true;
}

// The list rebuilt from the records not dropped, in their order.
int32_t BatchBsCompact(std::vector<BSRecord>& records, int32_t& count, const std::vector<bool>& dropped) {
    std::vector<BSRecord> kept(1, records[0]);
    kept.reserve(static_cast<size_t>(count) + 1);
    for (int32_t i = 1; i <= count; ++i)
        if (!dropped[static_cast<size_t>(i)]) kept.push_back(records[static_cast<size_t>(i)]);
    const int32_t removed = count - static_cast<int32_t>(kept.size() - 1);
    records = std::move(kept);
    count = static_cast<int32_t>(records.size() - 1);
    return removed;
}

// a takes the extent of a and b together. They lie on one line and share
// an end point, so together they are one stitch: from the point farthest
// back along a's direction to the point farthest ahead (a's own end points
// win ties). A stitch of no length takes b's direction.
void BatchBsJoinInto(BSRecord& a, const BSRecord& b) {
    int64_t dx = int64_t(a.X2) - a.X1, dy = int64_t(a.Y2) - a.Y1;
    if (dx == 0 && dy == 0) {
        dx = int64_t(b.X2) - b.X1;
        dy = int64_t(b.Y2) - b.Y1;
    }
    if (dx == 0 && dy == 0) return;   // two points at the same place
    auto along = [&](int16_t x, int16_t y) { return (int64_t(x) - a.X1) * dx + (int64_t(y) - a.Y1) * dy; };
    const std::pair<int16_t, int16_t> points[4] = {{a.X1, a.Y1}, {a.X2, a.Y2}, {b.X1, b.Y1}, {b.X2, b.Y2}};
    auto first = points[0], last = points[1];
    int64_t low = along(first.first, first.second), high = along(last.first, last.second);
    for (const auto& p : points) {
        const int64_t t = along(p.first, p.second);
        if (t < low) {
            low = t;
            first = p;
        }
        if (t > high) {
            high = t;
            last = p;
        }
    }
    a.X1 = first.first;
    a.Y1 = first.second;
    a.X2 = last.first;
    a.Y2 = last.second;
}

bool BatchBsTouch(const BSRecord& a, const BSRecord& b) {
    return (b.X1 == a.X2 && b.Y1 == a.Y2) || (b.X1 == a.X1 && b.Y1 == a.Y1) || (b.X2 == a.X1 && b.Y2 == a.Y1) ||
           (b.X2 == a.X2 && b.Y2 == a.Y2);
}

} // namespace

void BackStitchSlopes(const std::vector<BSRecord>& records, int32_t count, std::vector<float>& slopes) {
    BatchBsCheck(records, count);
    slopes.assign(static_cast<size_t>(count) + 1, 0.0f);
    for (int32_t i = 1; i <= count; ++i) slopes[static_cast<size_t>(i)] = BatchBsSlope(records[static_cast<size_t>(i)]);
}

int32_t BackStitchesHiddenDelete(std::vector<BSRecord>& records, int32_t& count) {
    BatchBsCheck(records, count);
    if (count < 2) return 0;
    std::vector<float> slopes;
    BackStitchSlopes(records, count, slopes);
    // Horizontal stitches can only hide each other on one row, vertical ones
    // on one column.
    std::map<std::pair<float, int32_t>, std::vector<int32_t>> groups;
    for (int32_t i = 1; i <= count; ++i) {
        const BSRecord& r = records[static_cast<size_t>(i)];
        const float s = slopes[static_cast<size_t>(i)];
        const int32_t line = s == 0.0f ? r.Y1 : s == kBackStitchVertical ? r.X1 : 0;
        groups[{s, line}].push_back(i);
    }
    std::vector<bool> hidden(static_cast<size_t>(count) + 1, false);
    int32_t flagged = 0;
    for (const auto& [key, members] : groups) {
        if (members.size() < 2) continue;
        for (int32_t i : members) {
            if (hidden[static_cast<size_t>(i)]) continue;
            const BSRecord& a = records[static_cast<size_t>(i)];
            for (int32_t j : members) {
                if (j == i || hidden[static_cast<size_t>(j)]) continue;
                if (BatchBsHides(a, records[static_cast<size_t>(j)], key.first)) {
                    hidden[static_cast<size_t>(j)] = true;
                    ++flagged;
                }
            }
        }
    }
    if (flagged == 0) return 0;
    return BatchBsCompact(records, count, hidden);
}

int32_t BackStitchesDivide(std::vector<BSRecord>& records, int32_t& count) {
    BatchBsCheck(records, count);
    if (count == 0) return 0;
    std::vector<BSRecord> added;
    for (int32_t i = 1; i <= count; ++i) {
        BSRecord& r = records[static_cast<size_t>(i)];
        if (!BatchBsPlain(r)) continue;
        const int32_t dx = int32_t(r.X2) - r.X1, dy = int32_t(r.Y2) - r.Y1;
        const int32_t adx = std::abs(dx), ady = std::abs(dy);
        const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        const bool evenX = r.X1 % 2 == 0 && r.X2 % 2 == 0;
        const bool evenY = r.Y1 % 2 == 0 && r.Y2 % 2 == 0;
        int32_t stepX = 0, stepY = 0;   // the step of one piece, unsigned
        if (dy == 0 && adx > 2) {
            if (!evenX) continue;
            stepX = 2;
        } else if (dx == 0 && ady > 2) {
            if (!evenY) continue;
            stepY = 2;
        } else if (adx > 2 && ady > 2) {
            if (!evenX || !evenY) continue;
            if (adx == ady) {
                stepX = stepY = 2;
            } else if (adx % 4 == 0 && ady % 4 == 0) {
                stepX = adx / 2;
                stepY = ady / 2;
            } else {
                continue;
            }
        } else {
            continue;
        }
        const int32_t pieces = stepX != 0 ? adx / stepX : ady / stepY;
        const BSRecord whole = r;
        // Every piece lies between the old end points: no value leaves 16 bits.
        for (int32_t k = 0; k < pieces; ++k) {
            BSRecord piece = whole;
            piece.X1 = static_cast<int16_t>(whole.X1 + k * sx * stepX);
            piece.Y1 = static_cast<int16_t>(whole.Y1 + k * sy * stepY);
            piece.X2 = static_cast<int16_t>(whole.X1 + (k + 1) * sx * stepX);
            piece.Y2 = static_cast<int16_t>(whole.Y1 + (k + 1) * sy * stepY);
            if (k == 0)
                r = piece;
            else
                added.push_back(piece);
        }
    }
    if (added.empty()) return 0;
    const int32_t n = CheckedAdd<int32_t>(count, Narrow32(static_cast<int64_t>(added.size())));
    records.resize(static_cast<size_t>(count) + 1);
    records.insert(records.end(), added.begin(), added.end());
    count = n;
    return static_cast<int32_t>(added.size());
}

int32_t BackStitchesJoin(std::vector<BSRecord>& records, int32_t& count) {
    BatchBsCheck(records, count);
    if (count == 0) return 0;
    std::vector<float> slopes;
    BackStitchSlopes(records, count, slopes);
    std::map<std::pair<int16_t, float>, std::vector<int32_t>> groups;
    for (int32_t i = 1; i <= count; ++i) {
        const BSRecord& r = records[static_cast<size_t>(i)];
        if (BatchBsPlain(r)) groups[{r.Pen, slopes[static_cast<size_t>(i)]}].push_back(i);
    }
    std::vector<bool> deleted(static_cast<size_t>(count) + 1, false);
    int32_t removed = 0;
    for (const auto& [key, members] : groups) {
        if (members.size() < 2) continue;
        for (bool joined = true; joined;) {
            joined = false;
            for (int32_t i : members) {
                if (deleted[static_cast<size_t>(i)]) continue;
                BSRecord& a = records[static_cast<size_t>(i)];
                for (int32_t j : members) {
                    if (j == i || deleted[static_cast<size_t>(j)]) continue;
                    const BSRecord& b = records[static_cast<size_t>(j)];
                    if (!BatchBsTouch(a, b)) continue;
                    BatchBsJoinInto(a, b);
                    deleted[static_cast<size_t>(j)] = true;
                    ++removed;
                    joined = true;
                }
            }
        }
    }
    if (removed == 0) return 0;
    return BatchBsCompact(records, count, deleted);
}

} // namespace tme
