// The layout of a pattern view.
#include "render/b_ViewLayout.h"

#include <cmath>
#include <cstdint>

#include <QAbstractSlider>
#include <QSignalBlocker>
#include <QWidget>

#include "core/b_Controls.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_FloatingObjects.h"
#include "render/b_ViewContext.h"
#include "render/b_Zoom.h"

namespace tme {

float ScrollBarTwips = 240.0f;

namespace {

// Margins of the window around the view (twips).
constexpr float kLayoutMargin = 360.0f;       // left and top
constexpr float kLayoutRuler = 330.0f;        // ruler thickness
constexpr float kLayoutReserve = 120.0f;      // spare room for columns and rows
constexpr float kLayoutSidePanel = 2100.0f;   // side panel of picture and embroidery patterns
constexpr float kLayoutRulerAt = 390.0f;      // where the rulers lie

// Int(v) as a cell count of the window record; beyond it (or no number at
// all, as a zoom of 0 gives) is an overflow.
int16_t LayoutCells(double v) {
    const double f = std::floor(v);
    if (!(f >= -32768.0 && f <= 32767.0)) RaiseError(ErrOverflow, "overflow");
    return static_cast<int16_t>(f);
}

int16_t LayoutNarrow(int32_t v) {
    if (v < -32768 || v > 32767) RaiseError(ErrOverflow, "overflow");
    return static_cast<int16_t>(v);
}

// The first cell scrolled to and the centre kept, for one axis.
void LayoutAxis(int16_t& first, int16_t centre, int16_t visible, int16_t size) {
    const int32_t half = static_cast<int32_t>(std::floor(0.5 * visible));
    first = LayoutNarrow(ClampValue(int32_t(centre) - half, int32_t(0), int32_t(size) - visible));
}

void LayoutScrollBar(QWidget* control, int32_t range, int16_t value) {
    auto* bar = qobject_cast<QAbstractSlider*>(control);
    if (!bar) return;
    const QSignalBlocker quiet(bar);
    if (range > 0) {
        bar->setMaximum(range);
        bar->setValue(value);
    }
    bar->setEnabled(range > 0);
}

} // namespace

void LayoutView(c_Object& object, PictureBox& view, float zoomX, float zoomY, float& extentX, float& extentY) {
    WindowSlot* slot = WindowIfUsed(object.OwnerWindow);
    if (!slot) RaiseError(ErrSubscript, "the view has no window");
    WindowSlot& w = *slot;
    QWidget* form = FormOf(&view);
    const bool whole = WholeViewActive != 0;

    // 1. Ruler thickness and side panel.
    const float r = CfgDspRuler > 0 ? kLayoutRuler : 0.0f;
    const float p = (object.ClassIsSrc(0) != 0 || object.ClassIsTyp(0) != 0) ? kLayoutSidePanel : 0.0f;

    // 2 and 3. Visible columns (at least one) and rows.
    float cw = static_cast<float>(ClientWidth(form, true));
    float ch = static_cast<float>(ClientHeight(form, true));
    int16_t cols, rows;
    if (whole) {
        cols = MinOf(LayoutCells((double(cw) - object.KeyWidth) / zoomX), object.Width);
        rows = MinOf(LayoutCells(double(ch) / zoomY), object.Height);
    } else {
        cols = MaxOf(MinOf(LayoutCells((double(cw) - kLayoutMargin - r - ScrollBarTwips - kLayoutReserve - p) / zoomX),
                           object.Width),
                     int16_t(1));
        rows = MinOf(LayoutCells((double(ch) - kLayoutMargin - r - ScrollBarTwips - kLayoutReserve) / zoomY),
                     object.Height);
    }
    w.ViewCount[0] = cols;
    w.ViewCount[1] = rows;
    extentX = static_cast<float>(cols) * zoomX;
    extentY = static_cast<float>(rows) * zoomY;

    // 4. The view box: beside the key, or centred between the margins.
    cw = static_cast<float>(ClientWidth(form, true));
    ch = static_cast<float>(ClientHeight(form, true));
    if (whole) {
        view.Move((cw - object.KeyWidth - extentX) * 0.5f, (ch - extentY) * 0.5f, extentX, extentY);
    } else if (!(form && form->isMinimized())) {
        view.Move(kLayoutMargin + r + (cw - extentX - kLayoutMargin - r - ScrollBarTwips - p) / 2.0f,
                  kLayoutMargin + r + (ch - extentY - kLayoutMargin - r - ScrollBarTwips) / 2.0f, extentX, extentY);
    }

    // 5. The axis lines span the view.
    if (object.AxisLines1[0]) {
        QWidget* across[2] = {object.AxisLines1[0], object.AxisLines1[1]};
        QWidget* down[2] = {object.AxisLines2[0], object.AxisLines2[1]};
        for (QWidget* line : across) {
            if (!line) continue;
            AxisLineEnds e = AxisLineGet(line);
            e.X1 = 0.0f;
            e.X2 = extentX;
            AxisLineSet(line, e, AxisLineWidth(line));
        }
        for (QWidget* line : down) {
            if (!line) continue;
            AxisLineEnds e = AxisLineGet(line);
            e.Y1 = 0.0f;
            e.Y2 = extentY;
            AxisLineSet(line, e, AxisLineWidth(line));
        }
    }

    // 6. The rulers along the view.
    if (CfgDspRuler > 0) {
        if (QWidget* h = object.Ruler1[0]) MoveTw(h, view.Left(), kLayoutRulerAt, view.Width(), kLayoutRuler);
        if (QWidget* v = object.Ruler2[0]) MoveTw(v, kLayoutRulerAt, view.Top(), kLayoutRuler, view.Height());
    }

    // 7. The first cells and the centre; a requested centre is taken once.
    const bool requested = RequestedCentreX != 0;
    if (requested) {
        w.ViewScroll[0] = static_cast<int16_t>(RequestedCentreX);
        w.ViewScroll[1] = static_cast<int16_t>(RequestedCentreY);
    }
    LayoutAxis(w.ViewFirst[0], w.ViewScroll[0], cols, object.Width);
    LayoutAxis(w.ViewFirst[1], w.ViewScroll[1], rows, object.Height);
    if (requested) {
        w.ViewScroll = {0, 0};
        RequestedCentreX = 0;
        RequestedCentreY = -1;
    }
    for (int axis = 0; axis < 2; ++axis) {
        const size_t a = static_cast<size_t>(axis);
        if (w.ViewScroll[a] == 0)
            w.ViewScroll[a] = LayoutNarrow(int32_t(w.ViewFirst[a]) + static_cast<int32_t>(std::floor(0.5 * w.ViewCount[a])));
    }

    // 8. The scroll bars, their change events quiet while written.
    if (whole || Render.NestedDrawing != 0) return;
    LayoutScrollBar(object.ScrollH[0], int32_t(object.Width) - cols, w.ViewFirst[0]);
    LayoutScrollBar(object.ScrollV[0], int32_t(object.Height) - rows, w.ViewFirst[1]);
}

void LayoutCentreKeep(c_Object& object) {
    if (WindowSlot* w = WindowIfUsed(object.OwnerWindow)) {
        w->ViewScroll[0] = ViewCentreCell(w->ViewFirst[0], w->ViewCount[0]);
        w->ViewScroll[1] = ViewCentreCell(w->ViewFirst[1], w->ViewCount[1]);
    }
}

void LayoutCentreRequestClear() {
    RequestedCentreX = 0;
    RequestedCentreY = 0;
}

} // namespace tme
