// The pattern object: repeats. The motif is the top-left corner of the
// content (its first MotifWidth columns and MotifHeight rows, and the first
// motif records of each stitch list); a layout copies it across, then copies
// the whole first band down, every second copy mirrored as the mirror mode
// says. The layout is built beside the object and put in place whole.
#include <limits>

#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "pattern/c_Object.h"
#include "pattern/c_Object_Transform.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// A point of a copy: mirrored across a span (mirror: 2 x span - v) and
// shifted.
int16_t RepeatCoord(int16_t v, bool mirror, int64_t span, int64_t shift) {
    const int64_t base = mirror ? 2 * span - int64_t(v) : int64_t(v);
    return Narrow16(base + shift);
}

// Copies records 1..n of a list to the positions block x n + k, changed by
// the copy's mode: bit 1 mirrors x across width w, bit 2 mirrors y across
// height h; sx and sy shift x and y after the mirror.
void RepeatStitches(std::vector<BSRecord>& list, int32_t n, int32_t block, int16_t mode, int64_t w, int64_t h,
                    int64_t sx, int64_t sy) {
    for (int32_t k = 1; k <= n; ++k) {
        BSRecord r = list[static_cast<size_t>(k)];
        r.X1 = RepeatCoord(r.X1, (mode & 1) != 0, w, sx);
        r.X2 = RepeatCoord(r.X2, (mode & 1) != 0, w, sx);
        r.Y1 = RepeatCoord(r.Y1, (mode & 2) != 0, h, sy);
        r.Y2 = RepeatCoord(r.Y2, (mode & 2) != 0, h, sy);
        if (mode & 2) r.Style = XformCurveMirror(r.Style);
        list[static_cast<size_t>(int64_t(block) * n + k)] = r;
    }
}

void RepeatPoints(std::vector<PointRecord>& list, int32_t n, int32_t block, int16_t mode, int64_t w, int64_t h,
                  int64_t sx, int64_t sy) {
    for (int32_t k = 1; k <= n; ++k) {
        PointRecord p = list[static_cast<size_t>(k)];
        p.X = RepeatCoord(p.X, (mode & 1) != 0, w, sx);
        p.Y = RepeatCoord(p.Y, (mode & 2) != 0, h, sy);
        list[static_cast<size_t>(int64_t(block) * n + k)] = p;
    }
}

// The record of a mirror mode 1..3 (left to right, top to bottom, both).
CellRecord RepeatMirror(const CellRecord& r, int16_t mode) {
    CellRecord m = r;
    if (mode & 1) m = CellRecordMirror(m, true);
    if (mode & 2) m = CellRecordMirror(m, false);
    return m;
}

} // namespace

RepeatSet c_Object::RepeatWithOwnMotif(RepeatSet rep) const {
    if (rep.CopiesX == 0 && rep.CopiesY == 0) {
        rep.MotifWidth = Width;
        rep.MotifHeight = Height;
        rep.MotifBackStitches = BackStitchCount;
        rep.MotifKnots = PointCount;
        rep.MotifBeads = BeadCount;
    }
    return rep;
}

bool c_Object::ObjectRepeat(int16_t copiesX, int16_t copiesY, int16_t gapX, int16_t gapY, int16_t mirrorMode) {
    if (copiesX < 0 || copiesX > 255 || copiesY < 0 || copiesY > 255)
        RaiseError(ErrInvalidArgument, "repeat copies outside 0..255");
    if (mirrorMode < 0 || mirrorMode > 15) RaiseError(ErrInvalidArgument, "repeat mirror mode outside 0..15");
    XformCheckGrid(*this);
    XformCheckList(BackStitches.size(), BackStitchCount);
    XformCheckList(PointRecords.size(), PointCount);
    XformCheckList(Beads.size(), BeadCount);

    // An object that is no repeat is its own motif (what ClassGetData keeps
    // for it; a turn or a resize since may have left the motif fields
    // behind).
    RepeatSet rep = RepeatWithOwnMotif(Repeat);
    const int32_t mw = rep.MotifWidth;
    const int32_t mh = rep.MotifHeight;
    const int32_t mb = rep.MotifBackStitches;
    const int32_t mk = rep.MotifKnots;
    const int32_t md = rep.MotifBeads;
    if (mw < 1 || mh < 1 || mw > Width || mh > Height) RaiseError(ErrInvalidArgument, "repeat motif outside the content");
    if (mb < 0 || mb > BackStitchCount || mk < 0 || mk > PointCount || md < 0 || md > BeadCount)
        RaiseError(ErrInvalidArgument, "repeat motif counts beyond the lists");

    const bool layout = copiesX != 0 || copiesY != 0;
    int64_t newWidth = mw;
    int64_t newHeight = mh;
    int64_t copies = 1;
    if (layout) {
        if (copiesX > 0 && gapX < 1 - mw) RaiseError(ErrInvalidArgument, "repeat gap across below 1 - motif width");
        if (copiesY > 0 && gapY < 1 - mh) RaiseError(ErrInvalidArgument, "repeat gap down below 1 - motif height");
        newWidth = (int64_t(copiesX) + 1) * mw + int64_t(copiesX) * gapX;
        newHeight = (int64_t(copiesY) + 1) * mh + int64_t(copiesY) * gapY;
        if (newWidth > kGridCellsMax || newHeight > kGridCellsMax) {
            GridLimitMessage(newWidth, newHeight);
            return false;
        }
        copies = (int64_t(copiesX) + 1) * (int64_t(copiesY) + 1);
        const int64_t most = std::max({int64_t(mb), int64_t(mk), int64_t(md)}) * copies;
        if (most >= std::numeric_limits<int32_t>::max()) {
            TellMe(-100, LangText(0x4F11, std::to_string(most), std::to_string(std::numeric_limits<int32_t>::max() - 1)));
            return false;
        }
    }

    // 1. The motif's stitch records, knots and beads.
    std::vector<BSRecord> stitches(BackStitches.begin(), BackStitches.begin() + mb + 1);
    std::vector<PointRecord> knots(PointRecords.begin(), PointRecords.begin() + mk + 1);
    std::vector<PointRecord> beads(Beads.begin(), Beads.begin() + md + 1);

    // 2. The motif's cells: the top-left corner of the grid.
    const int32_t w = static_cast<int32_t>(newWidth);
    const int32_t h = static_cast<int32_t>(newHeight);
    CellGridArray grid;
    grid.Redim(w, h);
    {
        const std::vector<int16_t>& from = CellGrid.Cells();
        std::vector<int16_t>& to = GridCells(grid);
        for (int32_t y = 1; y <= mh; ++y)
            for (int32_t x = 1; x <= mw; ++x)
                to[static_cast<size_t>(y - 1) * size_t(w) + size_t(x - 1)] =
                    from[static_cast<size_t>(y - 1) * size_t(Width) + size_t(x - 1)];
    }

    const size_t recordsBefore = CellRecords.size();
    if (layout) {
        try {
            stitches.resize(static_cast<size_t>(int64_t(mb) * copies + 1));
            knots.resize(static_cast<size_t>(int64_t(mk) * copies + 1));
            beads.resize(static_cast<size_t>(int64_t(md) * copies + 1));
            std::vector<XformRecordMemo> memo;
            memo.reserve(3);
            for (int16_t m = 1; m <= 3; ++m)
                memo.emplace_back(CellRecords, [m](const CellRecord& r) { return RepeatMirror(r, m); });
            std::vector<int16_t>& cells = GridCells(grid);
            auto slot = [w](int32_t x, int32_t y) { return static_cast<size_t>(y - 1) * size_t(w) + size_t(x - 1); };
            auto put = [&](int16_t mode, int32_t x, int32_t y, int16_t source) {
                cells[slot(x, y)] = mode == 0 ? source : memo[static_cast<size_t>(mode - 1)].Get(source);
            };

            // 3. Copies across, from the motif.
            std::vector<int16_t> motif(static_cast<size_t>(mw) * size_t(mh));
            for (int32_t y = 1; y <= mh; ++y)
                for (int32_t x = 1; x <= mw; ++x) motif[size_t(y - 1) * size_t(mw) + size_t(x - 1)] = cells[slot(x, y)];
            for (int32_t i = 1; i <= copiesX; ++i) {
                const int16_t mode = (i % 2 == 1) ? static_cast<int16_t>(mirrorMode & 3) : int16_t(0);
                const int32_t ox = i * (mw + gapX);
                const int64_t shift = 2 * int64_t(ox);
                for (int32_t y = 1; y <= mh; ++y) {
                    for (int32_t x = 1; x <= mw; ++x) {
                        const int16_t source = motif[size_t(y - 1) * size_t(mw) + size_t(x - 1)];
                        const int32_t tx = (mode & 1) ? ox + mw - x + 1 : ox + x;
                        const int32_t ty = (mode & 2) ? mh - y + 1 : y;
                        put(mode, tx, ty, source);
                    }
                }
                RepeatStitches(stitches, mb, i, mode, mw, mh, shift, 0);
                RepeatPoints(knots, mk, i, mode, mw, mh, shift, 0);
                RepeatPoints(beads, md, i, mode, mw, mh, shift, 0);
            }

            // 4. Rows of copies down, each from the whole first band.
            std::vector<int16_t> band(cells.begin(), cells.begin() + static_cast<ptrdiff_t>(size_t(mh) * size_t(w)));
            const int32_t bandStitches = (copiesX + 1) * mb;
            const int32_t bandKnots = (copiesX + 1) * mk;
            const int32_t bandBeads = (copiesX + 1) * md;
            for (int32_t j = 1; j <= copiesY; ++j) {
                const int16_t mode = (j % 2 == 1) ? static_cast<int16_t>(mirrorMode / 4) : int16_t(0);
                const int32_t oy = j * (mh + gapY);
                const int64_t shift = 2 * int64_t(oy);
                for (int32_t y = 1; y <= mh; ++y) {
                    for (int32_t x = 1; x <= w; ++x) {
                        const int16_t source = band[size_t(y - 1) * size_t(w) + size_t(x - 1)];
                        const int32_t tx = (mode & 1) ? w - x + 1 : x;
                        const int32_t ty = (mode & 2) ? oy + mh - y + 1 : oy + y;
                        put(mode, tx, ty, source);
                    }
                }
                RepeatStitches(stitches, bandStitches, j, mode, w, mh, 0, shift);
                RepeatPoints(knots, bandKnots, j, mode, w, mh, 0, shift);
                RepeatPoints(beads, bandBeads, j, mode, w, mh, 0, shift);
            }
        } catch (...) {
            CellRecords.resize(recordsBefore);
            throw;
        }
    }

    // 5. The layout takes the object's place; equal records are merged,
    // unused ones dropped, and a layout numbers its records by their first
    // use, row by row.
    Width = static_cast<int16_t>(w);
    Height = static_cast<int16_t>(h);
    CellGrid = std::move(grid);
    BackStitches = std::move(stitches);
    BackStitchCount = static_cast<int32_t>(int64_t(mb) * copies);
    PointRecords = std::move(knots);
    PointCount = static_cast<int32_t>(int64_t(mk) * copies);
    Beads = std::move(beads);
    BeadCount = static_cast<int32_t>(int64_t(md) * copies);
    rep.CopiesX = static_cast<uint8_t>(copiesX);
    rep.CopiesY = static_cast<uint8_t>(copiesY);
    rep.GapX = layout ? gapX : int16_t(0);
    rep.GapY = layout ? gapY : int16_t(0);
    rep.MirrorMode = layout ? static_cast<uint8_t>(mirrorMode) : uint8_t(0);
    Repeat = rep;
    ClassContentCleanup(-1);
    if (layout) XformRecordsInGridOrder(*this);
    return true;
}

} // namespace tme
