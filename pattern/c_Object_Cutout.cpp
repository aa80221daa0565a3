// The pattern object: cutting around the pattern. The line records are
// replaced by kind-1 rectangles that together cover every free cell inside
// the one-cell border (free: no stitch of the pattern or of a placed object).
#include "pattern/b_PatternNotice.h"
#include "pattern/c_Object.h"
#include "pattern/c_Object_Transform.h"
#include "platform/Errors.h"

namespace tme {

void c_Object::ClassContentCutout() {
    XformCheckGrid(*this);
    XformCheckList(LineRecords.size(), LineRecordCount);
    XformCheckList(CharmPlacements.size(), CharmPlaceCount);

    // The work mask: stitched cells of the pattern and its placed objects.
    CellMaskGrid mask;
    if (Width > 0 && Height > 0) {
        mask.Redim(Width, Height);
        ClassGetContent(1, 1, mask);
        for (int32_t i = 1; i <= CharmPlaceCount; ++i) {
            const CharmPlace& p = CharmPlacements[static_cast<size_t>(i)];
            if (c_Object* placed = PlacedObjectAt(i)) placed->ClassGetContent(p.X, p.Y, mask);
        }
    }

    // 1. and 2. Every line record goes, each with its undo entry. The
    // entries are recorded from the last record to the first, so that the
    // undo, which appends them again, gives back the list in its order (and
    // a cutout pair as kind 50 before kind 51).
    const int32_t oldCount = LineRecordCount;
    for (int32_t i = oldCount; i >= 1; --i) {
        const BSRecord& r = LineRecords[static_cast<size_t>(i)];
        UndoSave(502, static_cast<int16_t>(r.X1 / 2), static_cast<int16_t>(r.Y1 / 2), static_cast<int16_t>(r.X2 / 2),
                 static_cast<int16_t>(r.Y2 / 2), r.Pen, r.Style);
    }
    if (oldCount > 1) UndoSave(1003, 0, 0, 0, 0, 0, 0, 0, 0, 0, oldCount);
    LineRecords.assign(1, BSRecord{});
    LineRecordCount = 0;

    // 3. and 4. The rectangles, row by row over the inner cells. A free cell
    // starts a run to the right, which grows down while the rows below are
    // free over the whole run. Every cell that the scan has passed is taken
    // (it was taken, or a rectangle began there), and a rectangle only takes
    // cells further on, so going on from the rectangle finds the same free
    // cells as starting the scan again from the first inner cell.
    int32_t rectangles = 0;
    const int32_t lastX = Width - 1;
    const int32_t lastY = Height - 1;
    for (int32_t r = 2; r <= lastY; ++r) {
        for (int32_t c = 2; c <= lastX; ++c) {
            if (mask.Get(c, r) != 0) continue;
            int32_t c2 = c;
            while (c2 + 1 <= lastX && mask.Get(c2 + 1, r) == 0) ++c2;
            for (int32_t x = c; x <= c2; ++x) mask.Set(x, r, 255);
            int32_t r2 = r;
            for (int32_t y = r + 1; y <= lastY; ++y) {
                bool free = true;
                for (int32_t x = c; x <= c2 && free; ++x) free = mask.Get(x, y) == 0;
                if (!free) break;
                for (int32_t x = c; x <= c2; ++x) mask.Set(x, y, 255);
                r2 = y;
            }
            const auto x1 = static_cast<int16_t>(c), y1 = static_cast<int16_t>(r);
            const auto x2 = static_cast<int16_t>(c2), y2 = static_cast<int16_t>(r2);
            UndoSave(501, x1, y1, x2, y2, 0, 1);
            BSRecordAddInt(x1, y1, x2, y2, LineRecords, LineRecordCount, 0, 1);
            ++rectangles;
            c = c2;
        }
    }

    // 5.
    if (rectangles != 0) {
        if (rectangles > 1) UndoSave(1003, 0, 0, 0, 0, 0, 0, 0, 0, 0, rectangles);
        PatternTell(*this, kChangedPattern);
    }
}

} // namespace tme
