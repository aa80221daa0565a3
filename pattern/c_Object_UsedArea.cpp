// The pattern object: the used area (the rectangle of cells that carries
// work) and cropping or padding the pattern around it.
#include <cmath>

#include "pattern/b_PatternNotice.h"
#include "pattern/c_Object.h"
#include "pattern/c_Object_Transform.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

bool c_Object::ClassGetUsedArea() {
    XformCheckGrid(*this);
    int64_t left = int64_t(Width) + 1, top = int64_t(Height) + 1, right = 0, bottom = 0;
    auto widen = [&](int64_t x, int64_t y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    };
    // Cells whose record holds a stitch, and the corners of placed objects.
    if (Width > 0 && Height > 0) {
        std::vector<bool> stitched(CellRecords.size());
        for (size_t i = 0; i < CellRecords.size(); ++i) stitched[i] = !CellRecordIsEmpty(CellRecords[i]);
        const std::vector<int16_t>& cells = CellGrid.Cells();
        for (int32_t y = 1; y <= Height; ++y) {
            for (int32_t x = 1; x <= Width; ++x) {
                const int16_t c = cells[static_cast<size_t>(y - 1) * size_t(Width) + size_t(x - 1)];
                if (c < 0 || static_cast<size_t>(c) >= stitched.size()) RaiseError(ErrSubscript, "cell names no cell record");
                if (stitched[static_cast<size_t>(c)]) widen(x, y);
            }
        }
    }
    XformCheckList(CharmPlacements.size(), CharmPlaceCount);
    for (int32_t i = 1; i <= CharmPlaceCount; ++i) {
        const CharmPlace& p = CharmPlacements[static_cast<size_t>(i)];
        widen(p.X, p.Y);
        widen(int64_t(p.X) + p.Width - 1, int64_t(p.Y) + p.Height - 1);
    }
    // In half cells: stitches, knots, beads and filled line shapes.
    left = (left - 1) * 2;
    top = (top - 1) * 2;
    right *= 2;
    bottom *= 2;
    XformCheckList(BackStitches.size(), BackStitchCount);
    XformCheckList(PointRecords.size(), PointCount);
    XformCheckList(Beads.size(), BeadCount);
    XformCheckList(LineRecords.size(), LineRecordCount);
    for (int32_t k = 1; k <= BackStitchCount; ++k) {
        const BSRecord& s = BackStitches[static_cast<size_t>(k)];
        widen(s.X1, s.Y1);
        widen(s.X2, s.Y2);
    }
    for (int32_t k = 1; k <= PointCount; ++k) widen(PointRecords[static_cast<size_t>(k)].X, PointRecords[static_cast<size_t>(k)].Y);
    for (int32_t k = 1; k <= BeadCount; ++k) widen(Beads[static_cast<size_t>(k)].X, Beads[static_cast<size_t>(k)].Y);
    for (int32_t k = 1; k <= LineRecordCount; ++k) {
        const BSRecord& s = LineRecords[static_cast<size_t>(k)];
        if (s.Style != 50 && s.Style != 51) continue;
        widen(int64_t(s.X1) - 2, int64_t(s.Y1) - 2);
        widen(s.X2, s.Y2);
    }
    // Back to cells: a point on a cell line counts for the cell right of
    // (below) it as a left (top) bound, left of (above) it as a right
    // (bottom) bound.
    auto floorHalf = [](int64_t v) { return static_cast<int64_t>(std::floor(static_cast<double>(v) / 2.0)); };
    const int64_t l = floorHalf(left) + 1;
    const int64_t t = floorHalf(top) + 1;
    const int64_t r = static_cast<int64_t>(std::floor(static_cast<double>(right) / 2.0 + 0.5));
    const int64_t b = static_cast<int64_t>(std::floor(static_cast<double>(bottom) / 2.0 + 0.5));
    UsedArea = {Narrow32(l), Narrow32(t), Narrow32(r), Narrow32(b)};
    return r < Width || t > 1;
}

// ---------------------------------------------------------------------------

void c_Object::ClassSetUsedArea(int16_t margin, bool withUndo) {
    const int64_t left = UsedArea[0], top = UsedArea[1], right = UsedArea[2], bottom = UsedArea[3];
    const int64_t newWidth = right - left + 2 * int64_t(margin) + (right != left ? 1 : 0);
    const int64_t newHeight = bottom - top + 2 * int64_t(margin) + (bottom != top ? 1 : 0);
    if ((newWidth == Width && newHeight == Height) || newWidth < 1 || newHeight < 1) return;
    if (newWidth > kGridCellsMax || newHeight > kGridCellsMax) {
        GridLimitMessage(newWidth, newHeight);
        return;
    }
    XformCheckGrid(*this);
    XformCheckList(BackStitches.size(), BackStitchCount);
    XformCheckList(PointRecords.size(), PointCount);
    XformCheckList(Beads.size(), BeadCount);
    XformCheckList(LineRecords.size(), LineRecordCount);
    XformCheckList(CharmPlacements.size(), CharmPlaceCount);
    const int64_t dx = int64_t(margin) - left + 1;
    const int64_t dy = int64_t(margin) - top + 1;
    const int32_t nw = static_cast<int32_t>(newWidth);
    const int32_t nh = static_cast<int32_t>(newHeight);

    // Everything is worked out beside the object first, so that a shift
    // beyond a 16-bit coordinate fails before anything has changed.
    // Placements and their table records.
    std::vector<CharmPlace> placements = CharmPlacements;
    std::vector<std::pair<int16_t, ObjectTableRecord>> placedRecords;
    for (int32_t i = 1; i <= CharmPlaceCount; ++i) {
        CharmPlace& p = placements[static_cast<size_t>(i)];
        p.X = Narrow16(p.X + dx);
        p.Y = Narrow16(p.Y + dy);
        ObjectTableRecord r;
        if (SlotRecordRead(p.Slot, r)) {
            r.PosX = Narrow16(r.PosX + dx);
            r.PosY = Narrow16(r.PosY + dy);
            placedRecords.emplace_back(p.Slot, r);
        }
    }
    // Stitches, knots, beads and line records, in half cells.
    const int64_t hx = 2 * dx, hy = 2 * dy;
    auto moveLines = [&](const std::vector<BSRecord>& from, int32_t count) {
        std::vector<BSRecord> out(from.begin(), from.begin() + count + 1);
        for (int32_t k = 1; k <= count; ++k) {
            BSRecord& s = out[static_cast<size_t>(k)];
            s.X1 = Narrow16(s.X1 + hx);
            s.X2 = Narrow16(s.X2 + hx);
            s.Y1 = Narrow16(s.Y1 + hy);
            s.Y2 = Narrow16(s.Y2 + hy);
        }
        return out;
    };
    auto movePoints = [&](const std::vector<PointRecord>& from, int32_t count) {
        std::vector<PointRecord> out(from.begin(), from.begin() + count + 1);
        for (int32_t k = 1; k <= count; ++k) {
            out[static_cast<size_t>(k)].X = Narrow16(out[static_cast<size_t>(k)].X + hx);
            out[static_cast<size_t>(k)].Y = Narrow16(out[static_cast<size_t>(k)].Y + hy);
        }
        return out;
    };
    std::vector<BSRecord> stitches = moveLines(BackStitches, BackStitchCount);
    std::vector<PointRecord> knots = movePoints(PointRecords, PointCount);
    std::vector<PointRecord> beads = movePoints(Beads, BeadCount);
    std::vector<BSRecord> lines = moveLines(LineRecords, LineRecordCount);
    int32_t lineCount = LineRecordCount;

    // Line records that leave the new size go, a cutout pair as a pair;
    // each removed record gets its undo entry (halved coordinates, pen,
    // kind), a pair's kind-50 record on top, so that the undo puts the pair
    // back in its order.
    struct Removed {
        BSRecord Record;
    };
    std::vector<Removed> removed;
    auto inside = [&](const BSRecord& s) {
        auto inX = [&](int16_t v) { return v >= 2 && v <= 2 * nw; };
        auto inY = [&](int16_t v) { return v >= 2 && v <= 2 * nh; };
        return inX(s.X1) && inX(s.X2) && inY(s.Y1) && inY(s.Y2);
    };
    for (int32_t i = 1; i <= lineCount;) {
        const BSRecord s = lines[static_cast<size_t>(i)];
        if (inside(s)) {
            ++i;
            continue;
        }
        int32_t next = i;
        if (s.Style == 50 && i + 1 <= lineCount && lines[static_cast<size_t>(i + 1)].Style == 51) {
            removed.push_back({lines[static_cast<size_t>(i + 1)]});
            removed.push_back({s});
        } else if (s.Style == 51 && i - 1 >= 1 && lines[static_cast<size_t>(i - 1)].Style == 50) {
            removed.push_back({s});
            removed.push_back({lines[static_cast<size_t>(i - 1)]});
            next = i - 1;   // the record after the pair is tested too
        } else {
            removed.push_back({s});
        }
        // The record tested is the one that goes (not the first with its end
        // points, which may be another one, or none when they are odd).
        BSRecordDelete(i, lines, lineCount);
        i = next;
    }

    // Markers: moved to whole cells, or removed outside the new size.
    std::array<Marker, kMarkerCount> markers = Markers;
    std::vector<int16_t> markersGone;
    for (int16_t m = 0; m < kMarkerCount; ++m) {
        Marker& k = markers[static_cast<size_t>(m)];
        if (k.Kind != 1 && k.Kind != 2) continue;
        const double moved = std::nearbyint(static_cast<double>(k.Position) + static_cast<double>(k.Kind == 1 ? dy : dx));
        if (moved < 0 || moved > (k.Kind == 1 ? nh : nw)) {
            k.Kind = 0;
            markersGone.push_back(m);
        } else {
            k.Position = static_cast<float>(moved);
        }
    }

    // The cells that stay.
    CellGridArray grid;
    grid.Redim(nw, nh);
    {
        const std::vector<int16_t>& from = CellGrid.Cells();
        std::vector<int16_t>& to = GridCells(grid);
        for (int32_t y = 1; y <= Height; ++y) {
            const int64_t ty = y + dy;
            if (ty < 1 || ty > nh) continue;
            for (int32_t x = 1; x <= Width; ++x) {
                const int64_t tx = x + dx;
                if (tx < 1 || tx > nw) continue;
                to[static_cast<size_t>(ty - 1) * size_t(nw) + size_t(tx - 1)] =
                    from[static_cast<size_t>(y - 1) * size_t(Width) + size_t(x - 1)];
            }
        }
    }

    // The undo entries, before anything changes.
    if (withUndo) {
        for (const Removed& r : removed)
            UndoSave(502, static_cast<int16_t>(r.Record.X1 / 2), static_cast<int16_t>(r.Record.Y1 / 2),
                     static_cast<int16_t>(r.Record.X2 / 2), static_cast<int16_t>(r.Record.Y2 / 2), r.Record.Pen,
                     r.Record.Style);
        if (removed.size() > 1)
            UndoSave(4010, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int32_t>(removed.size()));
    }

    ClassSetData(0, 0);
    Width = static_cast<int16_t>(nw);
    Height = static_cast<int16_t>(nh);
    ObjectWindowRecord win;
    if (WindowRecordRead(win) && win.View.UnderlayMode >= 253) {
        ContentView view = win.View;
        view.UnderlayPlace[0] = static_cast<int16_t>(std::max<int64_t>(0, std::min<int64_t>(32767, view.UnderlayPlace[0] + dx)));
        view.UnderlayPlace[1] = static_cast<int16_t>(std::max<int64_t>(0, std::min<int64_t>(32767, view.UnderlayPlace[1] + dy)));
        WindowViewWrite(view);
    }
    Markers = markers;
    for (int16_t m : markersGone)
        PatternTell(*this, kChangedMarker, m);
    CellGrid = std::move(grid);
    ObjectTableRecord own = TableRecordRead();
    own.SizeW = Width;
    own.SizeH = Height;
    TableRecordWrite(own);
    CharmPlacements = std::move(placements);
    for (const auto& [slot, record] : placedRecords) SlotRecordWrite(slot, record);
    BackStitches = std::move(stitches);
    PointRecords = std::move(knots);
    Beads = std::move(beads);
    LineRecords = std::move(lines);
    LineRecordCount = lineCount;
    ClassSetData(0, 0);
}

} // namespace tme
