// The pattern object: the automatic back-stitch outline of a region of
// stitched quarters.
#include "pattern/c_Object.h"

#include <algorithm>

#include "pattern/b_HandlerWindows.h"

namespace tme {

namespace {

// Gives -1, 0 or 1, so two axis-parallel pieces can be compared by direction whatever their
// lengths.
int OutlineSign(float v) { return (v > 0.0f) - (v < 0.0f); }

// Exact comparison works because the outline's coordinates are multiples of one half, which a
// float holds without rounding.
bool OutlineSame(float ax, float ay, float bx, float by) { return ax == bx && ay == by; }

} // namespace

// Segments count from 1 and entry 0 stays unused, so the list is one longer than FillSegmentCount.
void c_Object::AreaFillBSAddSegment(float x1, float y1, float x2, float y2) {
    ++FillSegmentCount;
    FillSegments.resize(static_cast<size_t>(FillSegmentCount) + 1);
    FillSegments[static_cast<size_t>(FillSegmentCount)] = {x1, y1, x2, y2};
}

bool c_Object::AreaFillBS(int16_t x, int16_t y, int16_t mode) {
    if (mode != 1 && mode != 2) return false;
    // The coordinates are half-grid quarters, not cells: the first cell starts at 2 and the last
    // ends at 2 * Width + 1, so a width of 10 allows 2 to 21.
    if (x < 2 || y < 2 || x > 2 * int32_t(Width) + 1 || y > 2 * int32_t(Height) + 1) return false;
    const WindowSlot* win = WindowIfUsed(OwnerWindow);
    // The outline is drawn with the window's current pen, not the pen of the region; without a
    // window it is pen 0. The pen is checked before the work grid is made, so these exits have
    // nothing to release.
    const int16_t pen = win ? win->CurPen : int16_t(0);
    if (pen < 0 || pen > PenCount || static_cast<size_t>(pen) >= Pens.size()) return false;
    if (!AreaWorkGridMake()) return false;
    const int16_t p0 = AreaGetQuarterPen(x, y, -1);
    if (p0 == 0) {
        AreaWorkGridFree();
        return false;
    }
    // The undo state is saved before a stitch is added. If that fails, the work grid is released
    // before the exception goes on.
    try {
        UndoSave(20);
    } catch (...) {
        AreaWorkGridFree();
        throw;
    }
    AreaWalkRule rule;
    rule.Diagonal = true;
    rule.Mark = -1;
    rule.Pen = p0;
    // Mode 1 outlines the connected quarters of the starting pen; mode 2 lets the walk pass
    // through other pens too.
    rule.AnyPen = mode == 2;
    const AreaWalkBox box = AreaWalk(x, y, rule);
    FillSegmentCount = 0;
    FillSegments.assign(1, std::array<float, 4>{});

    if (box.Any()) {
        const int32_t w2 = 2 * int32_t(Width), h2 = 2 * int32_t(Height);
        const size_t columns = static_cast<size_t>(HalfGridColumns);
        auto mark = [&](int32_t qx, int32_t qy) {
            return HalfGrid[static_cast<size_t>(qy) * columns + static_cast<size_t>(qx)];
        };
        // The border pieces, half a cell long: vertical ones downward,
        // horizontal ones to the right.
        // Row by row; the marks lie inside their bounding box.
        for (int32_t qy = std::max(box.MinY, 1); qy <= std::min(box.MaxY, h2 + 1); ++qy) {
            for (int32_t qx = std::max(box.MinX, 1); qx <= std::min(box.MaxX, w2 + 1); ++qx) {
                if (mark(qx, qy) == 0) continue;
                const float left = static_cast<float>(qx) / 2.0f, right = static_cast<float>(qx + 1) / 2.0f;
                const float top = static_cast<float>(qy) / 2.0f, bottom = static_cast<float>(qy + 1) / 2.0f;
                // A side belongs to the border where the neighbouring quarter is unmarked, so
                // inner sides yield no piece. Quarter 6 runs from 3.0 to 3.5. The edge tests come
                // first and stop the neighbour lookup at the rim of the pattern.
                if (qx == 0 || mark(qx - 1, qy) == 0) AreaFillBSAddSegment(left, top, left, bottom);
                if (qx == w2 + 1 || mark(qx + 1, qy) == 0) AreaFillBSAddSegment(right, top, right, bottom);
                if (qy == 0 || mark(qx, qy - 1) == 0) AreaFillBSAddSegment(left, top, right, top);
                if (qy == h2 + 1 || mark(qx, qy + 1) == 0) AreaFillBSAddSegment(left, bottom, right, bottom);
            }
        }
        // Collinear pieces that meet are joined into one, pass after pass
        // while the last segment of a pass took another.
        if (FillSegmentCount >= 2) {
            bool changed = true;
            while (changed) {
                changed = false;
                for (int32_t i = 1; i <= FillSegmentCount; ++i) {
                    // The list is not resized while joining, so the references a and b stay valid.
                    // Segment a may grow several times in one inner loop, later pieces being
                    // compared with its new ends.
                    std::array<float, 4>& a = FillSegments[static_cast<size_t>(i)];
                    if (a[0] == -1.0f) continue;
                    changed = false;
                    for (int32_t j = 1; j <= FillSegmentCount; ++j) {
                        if (j == i) continue;
                        std::array<float, 4>& b = FillSegments[static_cast<size_t>(j)];
                        if (b[0] == -1.0f) continue;
                        // Pieces are refused when both signs differ, which is the case at a
                        // corner: rightward is (1, 0), downward (0, 1). The backward test does the
                        // same with a reversed, for pieces that share a start or an end.
                        const bool forward = !(OutlineSign(a[2] - a[0]) != OutlineSign(b[2] - b[0]) &&
                                               OutlineSign(a[3] - a[1]) != OutlineSign(b[3] - b[1]));
                        const bool backward = !(OutlineSign(a[0] - a[2]) != OutlineSign(b[2] - b[0]) &&
                                                OutlineSign(a[1] - a[3]) != OutlineSign(b[3] - b[1]));
                        // Where b starts at a's end, a takes over b's end: (3, 2)-(3.5, 2) and
                        // (3.5, 2)-(4, 2) become (3, 2)-(4, 2). The three cases below handle the
                        // other ways two ends can meet.
                        if (OutlineSame(b[0], b[1], a[2], a[3])) {
                            if (!forward) continue;
                            a[2] = b[2];
                            a[3] = b[3];
                        } else if (OutlineSame(b[2], b[3], a[0], a[1])) {
                            if (!forward) continue;
                            a[0] = b[0];
                            a[1] = b[1];
                        } else if (OutlineSame(b[0], b[1], a[0], a[1])) {
                            if (!backward) continue;
                            a[0] = b[2];
                            a[1] = b[3];
                        } else if (OutlineSame(b[2], b[3], a[2], a[3])) {
                            if (!backward) continue;
                            a[2] = b[0];
                            a[3] = b[1];
                        } else {
                            continue;
                        }
                        // An absorbed piece is marked by -1 in its first coordinate. Border
                        // coordinates start at 0.5, so no real piece can look like this; the loops
                        // here and the final output skip it.
                        b[0] = -1.0f;
                        changed = true;
                    }
                }
            }
        }
        // What remains is one back stitch per joined line, in the current pen and that pen's own
        // style.
        const uint8_t style = Pens[static_cast<size_t>(pen)].BSStyle;
        for (int32_t i = 1; i <= FillSegmentCount; ++i) {
            const std::array<float, 4>& s = FillSegments[static_cast<size_t>(i)];
            if (s[0] == -1.0f) continue;
            BSRecordAdd(s[0], s[1], s[2], s[3], BackStitches, BackStitchCount, pen, style);
        }
    }
    // The segment list is scratch data and is emptied down to its unused entry 0 before returning.
    FillSegmentCount = 0;
    FillSegments.assign(1, std::array<float, 4>{});
    AreaWorkGridFree();
    return true;
}

} // namespace tme
