// Despeckle of the live pattern's cell grid (see b_Speckles.h).
#include "pattern/b_Speckles.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "pattern/b_PatternDefinition.h"

namespace tme {

namespace {

// Offsets are stored from index 1, entry 0 staying unused; the 15 entries of a ring thus hold at
// most 14 offsets, which shapes 4 and 5 use up.
void DspkShape(int16_t shape, std::initializer_list<std::pair<int, int>> offsets) {
    int16_t k = 0;
    for (const auto& [dx, dy] : offsets) {
        ++k;
        SpeckRing[size_t(shape)][size_t(k)] = {int16_t(dx), int16_t(dy)};
    }
    SpeckRingCount[size_t(shape)] = k;
}

} // namespace

// Each ring leaves out the anchor (0, 0) and, for pairs, the partner cell: (1, 0) for shape 2, (0,
// 1) for 3, (1, 1) for 4 and (-1, 1) for 5. Despeckle replaces exactly these partners, so the two
// must be changed together.
void SpeckShapesInit() {
    DspkShape(1, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}});
    DspkShape(2, {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {-1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}});
    DspkShape(3, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {-1, 2}, {0, 2}, {1, 2}});
    DspkShape(4, {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {-1, 0}, {1, 0}, {2, 0}, {-1, 1}, {0, 1}, {2, 1}, {-1, 2},
                  {0, 2}, {1, 2}, {2, 2}});
    DspkShape(5, {{-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0}, {1, 0}, {-2, 1}, {0, 1}, {1, 1}, {-2, 2},
                  {-1, 2}, {0, 2}, {1, 2}});
}

// A position beyond the edge reads the nearest edge cell. At x = 1 the offset (-1, 0) therefore
// reads the cell itself, so a cell on the border never counts as an isolated single.
int16_t CellAtClamped(int16_t x, int16_t y) {
    const int32_t cx = std::clamp<int32_t>(x, 1, PatWidth);
    const int32_t cy = std::clamp<int32_t>(y, 1, PatHeight);
    return CellGrid(cx, cy);
}

// Since the partner of a pair is not in the ring, a partner of the same value does not spoil the
// test.
bool SpeckIsIsolated(int16_t shape, int16_t x, int16_t y) {
    const int16_t v = CellAtClamped(x, y);
    bool isolated = true;
    for (int16_t k = 1; k <= SpeckRingCount[size_t(shape)]; ++k) {
        const auto& o = SpeckRing[size_t(shape)][size_t(k)];
        if (CellAtClamped(int16_t(x + o[0]), int16_t(y + o[1])) == v) isolated = false;
    }
    return isolated;
}

void SpeckCellReplace(int16_t x, int16_t y) {
    static const int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // The partner of a pair may lie outside the grid; it is then left alone.
    if (!CellGrid.InBounds(x, y)) return;
    std::array<std::pair<int16_t, int16_t>, 9> votes{};   // (value, count)
    int n = 0;
    for (const auto& d : kNeighbours) {
        const int16_t v = CellAtClamped(int16_t(x + d[0]), int16_t(y + d[1]));
        int found = -1;
        for (int i = 0; i < n; ++i)
            if (votes[size_t(i)].first == v) found = i;
        if (found >= 0) {
            ++votes[size_t(found)].second;
        } else {
            votes[size_t(n++)] = {v, int16_t(1)};
        }
    }
    // All votes are counted before the cell is written. The strict comparison keeps the first met
    // among equals: with 5 three times, then 7 three times and 2 twice, the cell becomes 5.
    int16_t best = -1;
    for (int i = 0; i < n; ++i)
        if (votes[size_t(i)].second > best) {
            best = votes[size_t(i)].second;
            CellGrid(x, y) = votes[size_t(i)].first;
        }
}

void Despeckle(uint8_t mode) {
    SpeckShapesInit();
    if (PatWidth < 1 || PatHeight < 1 || CellGrid.IsSingle()) return;
    const bool singles = (mode & 1) != 0;
    const bool pairs = (mode & 2) != 0;
    if (!singles && !pairs) return;
    for (int16_t x = 1; x <= PatWidth; ++x) {
        for (int16_t y = 1; y <= PatHeight; ++y) {
            // The order matters: the pair tests that follow already read the value given here.
            if (singles && SpeckIsIsolated(1, x, y)) SpeckCellReplace(x, y);
            if (!pairs) continue;
            if (SpeckIsIsolated(2, x, y)) {
                SpeckCellReplace(x, y);
                SpeckCellReplace(int16_t(x + 1), y);
            }
            if (SpeckIsIsolated(3, x, y)) {
                SpeckCellReplace(x, y);
                SpeckCellReplace(x, int16_t(y + 1));
            }
            if (SpeckIsIsolated(4, x, y)) {
                SpeckCellReplace(x, y);
                SpeckCellReplace(int16_t(x + 1), int16_t(y + 1));
            }
            if (SpeckIsIsolated(5, x, y)) {
                SpeckCellReplace(x, y);
                // This partner lies in column x - 1, which the outer loop has already passed, so
                // it is not tested as an anchor again.
                SpeckCellReplace(int16_t(x - 1), int16_t(y + 1));
            }
        }
    }
}

} // namespace tme
