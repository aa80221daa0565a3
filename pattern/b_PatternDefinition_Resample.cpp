// Resampling a pattern's content to a new size at quarter-stitch resolution.
//
// The old cells form a grid of quarters twice as fine as the cells; every
// quarter of the new grid takes the old quarter nearest to its scaled place
// (Int(v x old / new + 0.5), in single precision, held to the old grid), with
// its petite mark. Stitch end points, knots and beads are scaled by new / old.
// Everything is built beside the pattern and put in place whole.
#include <algorithm>
#include <cmath>

#include "pattern/b_PatternDefinition.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Int(v x ratio + 0.5) with the product and the sum in single precision.
int32_t ResampleScale(int32_t v, float ratio) {
    const float p = static_cast<float>(v) * ratio;
    return static_cast<int32_t>(std::floor(p + 0.5f));
}

int16_t ResampleCoord(int16_t v, float ratio) {
    const float p = static_cast<float>(v) * ratio;
    return Narrow16(static_cast<int64_t>(std::floor(FiniteOrOverflow(p + 0.5f))));
}

// The source half-row (or half-column) of every new one, 1..2 x new size,
// held to 1..2 x old size.
std::vector<int32_t> ResampleSources(int32_t oldSize, int32_t newSize) {
    const float ratio = static_cast<float>(oldSize) / static_cast<float>(newSize);
    std::vector<int32_t> from(static_cast<size_t>(2 * newSize) + 1, 1);
    for (int32_t v = 1; v <= 2 * newSize; ++v)
        from[static_cast<size_t>(v)] = std::clamp(ResampleScale(v, ratio), 1, 2 * oldSize);
    return from;
}

// The pen and the petite mark of quarter (u, v) of a record: u odd the left
// half, v odd the upper half.
struct ResampleQuarter {
    int16_t Pen;
    bool Petite;
};
ResampleQuarter ResampleQuarterOf(const CellRecord& r, int32_t u, int32_t v) {
    const bool left = (u % 2) == 1;
    const bool top = (v % 2) == 1;
    if (top) return left ? ResampleQuarter{r.PenTL, (r.Marks & 1) != 0} : ResampleQuarter{r.PenTR, (r.Marks & 2) != 0};
    return left ? ResampleQuarter{r.PenBL, (r.Marks & 4) != 0} : ResampleQuarter{r.PenBR, (r.Marks & 8) != 0};
}

} // namespace

void CellsResample(int16_t newWidth, int16_t newHeight, int16_t& width, int16_t& height,
                   CellRecordTable& records, CellGridArray& grid, int32_t& backStitchCount,
                   std::vector<BSRecord>& backStitches, int32_t& knotCount, std::vector<PointRecord>& knots,
                   int32_t& beadCount, std::vector<PointRecord>& beads) {
    if (newWidth < 1 || newHeight < 1 || newWidth > kGridCellsMax || newHeight > kGridCellsMax)
        RaiseError(ErrInvalidArgument, "resampled size outside 1..4000 cells");
    if (width < 1 || height < 1 || grid.Width() != width || grid.Height() != height)
        RaiseError(ErrInvalidArgument, "the pattern to resample has no grid of its size");
    auto checkList = [](size_t size, int32_t count) {
        if (count < 0 || static_cast<size_t>(count) >= size) RaiseError(ErrSubscript, "record count beyond its list");
    };
    checkList(backStitches.size(), backStitchCount);
    checkList(knots.size(), knotCount);
    checkList(beads.size(), beadCount);
    const std::vector<int16_t>& cells = grid.Cells();
    for (int16_t c : cells)
        if (c < 0 || static_cast<size_t>(c) >= records.size()) RaiseError(ErrSubscript, "cell names no cell record");

    // 1. to 4. The new cells.
    const int32_t w = width, h = height, nw = newWidth, nh = newHeight;
    const std::vector<int32_t> su = ResampleSources(w, nw);
    const std::vector<int32_t> sv = ResampleSources(h, nh);
    CellGridArray out;
    out.Redim(nw, nh);
    std::vector<int16_t>& to = GridCells(out);
    const size_t recordsBefore = records.size();
    try {
        auto quarter = [&](int32_t u, int32_t v) {
            const int32_t ou = su[static_cast<size_t>(u)];
            const int32_t ov = sv[static_cast<size_t>(v)];
            const int16_t index = cells[static_cast<size_t>((ov + 1) / 2 - 1) * size_t(w) + size_t((ou + 1) / 2 - 1)];
            return ResampleQuarterOf(records[static_cast<size_t>(index)], ou, ov);
        };
        for (int32_t y = 1; y <= nh; ++y) {
            for (int32_t x = 1; x <= nw; ++x) {
                const ResampleQuarter tl = quarter(2 * x - 1, 2 * y - 1);
                const ResampleQuarter tr = quarter(2 * x, 2 * y - 1);
                const ResampleQuarter bl = quarter(2 * x - 1, 2 * y);
                const ResampleQuarter br = quarter(2 * x, 2 * y);
                const CellRecord r{tl.Pen, tr.Pen, bl.Pen, br.Pen,
                                   static_cast<uint8_t>((tl.Petite ? 1 : 0) | (tr.Petite ? 2 : 0) |
                                                        (bl.Petite ? 4 : 0) | (br.Petite ? 8 : 0))};
                to[static_cast<size_t>(y - 1) * size_t(nw) + size_t(x - 1)] = CellRecordIntern(records, r);
            }
        }
    } catch (...) {
        records.resize(recordsBefore);
        throw;
    }

    // 5. to 7. Stitches, knots and beads scaled by new / old.
    const float rx = static_cast<float>(nw) / static_cast<float>(w);
    const float ry = static_cast<float>(nh) / static_cast<float>(h);
    std::vector<BSRecord> stitches(1, backStitches[0]);
    std::vector<PointRecord> newKnots(knots.begin(), knots.begin() + knotCount + 1);
    std::vector<PointRecord> newBeads(beads.begin(), beads.begin() + beadCount + 1);
    try {
        for (int32_t k = 1; k <= backStitchCount; ++k) {
            BSRecord s = backStitches[static_cast<size_t>(k)];
            s.X1 = ResampleCoord(s.X1, rx);
            s.X2 = ResampleCoord(s.X2, rx);
            s.Y1 = ResampleCoord(s.Y1, ry);
            s.Y2 = ResampleCoord(s.Y2, ry);
            if (s.X1 == s.X2 && s.Y1 == s.Y2) continue;   // shrunk to a point
            stitches.push_back(s);
        }
        for (auto* list : {&newKnots, &newBeads}) {
            for (size_t k = 1; k < list->size(); ++k) {
                PointRecord& p = (*list)[k];
                p.X = ResampleCoord(p.X, rx);
                p.Y = ResampleCoord(p.Y, ry);
            }
        }
    } catch (...) {
        records.resize(recordsBefore);
        throw;
    }

    grid = std::move(out);
    width = newWidth;
    height = newHeight;
    backStitchCount = static_cast<int32_t>(stitches.size()) - 1;
    backStitches = std::move(stitches);
    knots = std::move(newKnots);
    beads = std::move(newBeads);
}

} // namespace tme
