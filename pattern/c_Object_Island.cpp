// The pattern object: island detection, the island's frame and its size
// tooltip.
#include "pattern/c_Object.h"

#include <algorithm>

#include <QCursor>
#include <QWidget>

#include "core/c_Lang.h"
#include "core/c_ToolTip.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"

namespace tme {

namespace {

// The hourglass over a control while work runs; the control's own pointer
// comes back when it ends.
class IslandBusyPointer {
public:
    explicit IslandBusyPointer(QWidget* control) : control_(control) {
        if (!control_) return;
        // WA_SetCursor tells a pointer set on this control from one inherited from its parent.
        // Setting an inherited pointer back explicitly would pin it to the control, hence
        // unsetCursor in the destructor.
        hadCursor_ = control_->testAttribute(Qt::WA_SetCursor);
        if (hadCursor_) cursor_ = control_->cursor();
        control_->setCursor(Qt::WaitCursor);
    }
    ~IslandBusyPointer() {
        // The QPointer becomes null if the control is destroyed while the work runs, so nothing is
        // restored on a dead widget.
        if (!control_) return;
        if (hadCursor_) control_->setCursor(cursor_);
        else control_->unsetCursor();
    }
    // A copy would restore the pointer a second time, and too early.
    IslandBusyPointer(const IslandBusyPointer&) = delete;
    IslandBusyPointer& operator=(const IslandBusyPointer&) = delete;

private:
    QPointer<QWidget> control_;
    bool hadCursor_ = false;
    QCursor cursor_;
};

} // namespace

void c_Object::AreaIsland(int16_t x, int16_t y) {
    // Pointing at a cell of the island already shown changes nothing and avoids a new walk. Any
    // other cell drops the old island first, so the early exits below leave no selection behind.
    if (IslandShown && CellSelMask.Get(x, y) != 0) return;
    IslandShown = false;
    CellSelMask.Clear();
    SelMask.Clear();
    // A cell outside the pattern has no quarter to start from.
    if (x < 1 || y < 1 || x > Width || y > Height || !AreaWorkGridMake()) {
        AreaShowSizeTip(0, -1);
        return;
    }
    // Cell x covers the half-grid columns 2x and 2x + 1, so cell 3 owns 6 and 7. The walk starts
    // from the cell's top left quarter.
    const int32_t hx = 2 * int32_t(x), hy = 2 * int32_t(y);
    const int32_t w2 = 2 * int32_t(Width), h2 = 2 * int32_t(Height);
    const int16_t p0 = AreaGetQuarterPen(static_cast<int16_t>(hx), static_cast<int16_t>(hy), 0);
    // An empty quarter (or a pen no stitch can have) starts no island.
    if (p0 < 1 || p0 > 32000) {
        AreaWorkGridFree();
        AreaShowSizeTip(0, -1);
        return;
    }
    AreaWalkRule rule;
    rule.Diagonal = true;
    rule.Mark = -1;
    // With bit 0 of IslandMode clear, the island is limited to the starting pen, which is also
    // kept in SelPen; with it set, the walk may cross pens and SelPen keeps its earlier value.
    if ((IslandMode & 1) == 0) {
        SelPen = p0;
        rule.Pen = p0;
    } else {
        rule.AnyPen = true;
    }
    AreaWalkBox box;
    {
        IslandBusyPointer busy(ViewPicture[0]);
        box = AreaWalk(hx, hy, rule);
    }
    // Halving turns quarters back into cells: columns 6 to 11 become cells 3 to 5. The order is
    // left, right, top, bottom, which AreaShowSizeTip relies on.
    AreaExtent = {static_cast<int16_t>(box.MinX / 2), static_cast<int16_t>(box.MaxX / 2),
                  static_cast<int16_t>(box.MinY / 2), static_cast<int16_t>(box.MaxY / 2)};
    CellSelMask.Redim(Width, Height);
    SelMask.RedimFrom(0, w2 + 1, h2 + 1);
    // The marks lie inside their bounding box.
    const size_t columns = static_cast<size_t>(HalfGridColumns);
    for (int32_t qy = std::max(box.MinY, 2); qy <= std::min(box.MaxY, h2 + 1); ++qy) {
        for (int32_t qx = std::max(box.MinX, 2); qx <= std::min(box.MaxX, w2 + 1); ++qx) {
            if (HalfGrid[static_cast<size_t>(qy) * columns + static_cast<size_t>(qx)] == 0) continue;
            // One marked quarter is enough to select the whole cell here, while SelMask keeps the
            // finer shape.
            CellSelMask.Set(qx / 2, qy / 2, 255);
            // SelMask counts from 0 and gets a two by two block per quarter, so neighbouring
            // quarters overlap by one entry. Column 6 sets 4 and 5, column 7 sets 5 and 6; the
            // last column, w2 + 1, reaches w2.
            SelMask.Set(qx - 2, qy - 2, 255);
            SelMask.Set(qx - 1, qy - 2, 255);
            SelMask.Set(qx - 2, qy - 1, 255);
            SelMask.Set(qx - 1, qy - 1, 255);
        }
    }
    // The marks in HalfGrid have been read by now, so the work grid can go.
    AreaWorkGridFree();
    IslandShown = true;
    AreaShowSizeTip(-1, 0);
}

void c_Object::AreaShowSizeTip(int16_t show, int16_t overEmpty) {
    QWidget* view = ViewPicture[0];
    auto* frameA = qobject_cast<ShapeFrame*>(HandleShapes[4].data());
    auto* frameB = qobject_cast<ShapeFrame*>(HandleShapes[5].data());
    const std::shared_ptr<c_ToolTip> tips = WindowToolTip(OwnerWindow);
    if (show != 0) {
        // Both ends of the extent are included: cells 3 to 7 make 5 columns.
        const int16_t cols = static_cast<int16_t>(AreaExtent[1] - AreaExtent[0] + 1);
        const int16_t rows = static_cast<int16_t>(AreaExtent[3] - AreaExtent[2] + 1);
        const PenWindowState state = PenWindowGet();
        // The offset counts cells from the view's edge: with ViewLeft 1, an island starting at
        // cell 3 lies 3 - 1 - 1 = 1 cell in, scaled by the zoom. Width and height get one pixel
        // extra.
        const float left = static_cast<float>(AreaExtent[0] - state.ViewLeft - 1) * ZoomX[0];
        const float top = static_cast<float>(AreaExtent[2] - state.ViewTop - 1) * ZoomY[0];
        const float width = static_cast<float>(cols) * ZoomX[0] + TwipsPerPixelX;
        const float height = static_cast<float>(rows) * ZoomY[0] + TwipsPerPixelY;
        if (frameA && frameB) CursorFrameMove(*frameA, *frameB, 1, left, top, width, height);
        if (tips && view)
            tips->SetToolText(view, LangText(0x4035) + "\r\n" + LangText(0x400F) + ": " +
                                        LangText(0x500E, std::to_string(cols) + "x" + std::to_string(rows)));
        CtlCursorSet(view, 2001, 0);
        return;
    }
    // The casts give null for an unbound handle or another widget type, so such a frame is
    // skipped. An empty text replaces the size tip, and overEmpty matters just on this hiding
    // path.
    if (frameA) frameA->hide();
    if (frameB) frameB->hide();
    if (tips && view) tips->SetToolText(view, std::string());
    CtlCursorSet(view, overEmpty != 0 ? 2013 : 2005, 0);
}

} // namespace tme
