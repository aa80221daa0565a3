// The XOR previews on the pattern canvas: the line or shape of the
// cross-stitch tool, the symmetry axes while their centre is placed and the
// outline of a detail window being placed. Each is drawn in XOR pen mode,
// so that drawing it again at the same place takes it back.
#include <algorithm>
#include <cmath>

#include "core/b_ProgramState.h"
#include "editor/b_EditorTools.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_ViewContext.h"
#include "render/b_XorFrame.h"
#include "render/c_Sparkle.h"

namespace tme {

namespace {

constexpr int16_t kPreviewXorPen = 7;
constexpr int16_t kPreviewCopyPen = 13;

// The view the object's window shows now.
c_Object::PreviewView PreviewViewNow(const c_Object& o) {
    c_Object::PreviewView v;
    if (const WindowSlot* w = WindowIfUsed(o.OwnerWindow)) {
        v.OriginX = static_cast<float>(w->ViewFirst[0]);
        v.OriginY = static_cast<float>(w->ViewFirst[1]);
    }
    v.CellW = o.ZoomX[0];
    v.CellH = o.ZoomY[0];
    return v;
}

// The sparkles keep the canvas with the symmetry axes as their background,
// so that the animation never paints the old picture over the axes.
void PreviewSparkleBack(const c_Object& o, PictureBox& canvas) {
    const WindowSlot* w = WindowIfUsed(o.OwnerWindow);
    if (w && w->Sparkle) w->Sparkle->ClassUpdBack(canvas);
}

// One line, circle or rectangle outline from the start cell to the end
// cell, in XOR mode, in the view v.
void PreviewShapeDraw(const c_Object& o, DrawSurface& canvas, int16_t kind, Color colour,
                      const c_Object::PreviewView& v) {
    if (kind < 1 || kind > 7) return;
    const float zx = v.CellW, zy = v.CellH;
    const int32_t c1 = o.ShapeAnchor[0], r1 = o.ShapeAnchor[1], c2 = o.ShapeAnchor[2], r2 = o.ShapeAnchor[3];
    const float sx = (static_cast<float>(c1) - v.OriginX - 0.5f) * zx;
    const float sy = (static_cast<float>(r1) - v.OriginY - 0.5f) * zy;
    const float ex = (static_cast<float>(c2) - v.OriginX - 0.5f) * zx;
    const float ey = (static_cast<float>(r2) - v.OriginY - 0.5f) * zy;
    const int16_t fillStyle = canvas.FillStyle();
    canvas.SetDrawMode(kPreviewXorPen);
    int16_t width = 3;
    if (kind != 6 && kind != 7) {
        const int32_t cellPx = static_cast<int32_t>(std::nearbyint(zx));
        const int32_t tpp = std::max<int32_t>(1, static_cast<int32_t>(std::nearbyint(TwipsPerPixelX)));
        width = static_cast<int16_t>(std::clamp<int32_t>(cellPx / tpp, 1, 32767));
    }
    canvas.SetDrawWidth(width);
    switch (kind) {
    case 1: canvas.Line(sx, sy, ex, ey, colour); break;
    case 2:
    case 3: {
        const double dc = c2 - c1, dr = r2 - r1;
        const float radius = static_cast<float>(std::sqrt(dc * dc + dr * dr)) * zx;
        canvas.Circle(sx, sy, radius, colour);
        break;
    }
    default:
        canvas.SetFillStyle(vbFSTransparent);
        canvas.Box(sx, sy, ex, ey, colour);
        canvas.SetFillStyle(fillStyle);
        break;
    }
    canvas.SetDrawWidth(1);
    canvas.SetDrawMode(kPreviewCopyPen);
    canvas.Refresh();
}

} // namespace

void c_Object::ShapeToolTrack(int16_t column, int16_t row) {
    ShapeLifted = {0, 0};
    if (column == ShapeAnchor[2] && row == ShapeAnchor[3]) return;
    PictureBox* canvas = BoxOf(ViewPicture[0]);
    if (ShapeAnchor[2] != 0) {
        if (canvas) PreviewShapeDraw(*this, *canvas, ShapePreviewKind, ShapePreviewColor, ShapePreviewView);
        ShapeAnchor[2] = 0;
    }
    ShapeAnchor[2] = column;
    ShapeAnchor[3] = row;
    if (column == 0) return;
    ShapePreviewKind = ShapeKind;
    ShapePreviewView = PreviewViewNow(*this);
    if (canvas) {
        ShapePreviewColor = canvas->ForeColor();
        PreviewShapeDraw(*this, *canvas, ShapePreviewKind, ShapePreviewColor, ShapePreviewView);
    }
}

namespace {

void PreviewAxesDraw(DrawSurface& canvas, float column, float row, uint8_t bits, const c_Object::PreviewView& v) {
    canvas.SetDrawMode(kPreviewXorPen);
    canvas.SetDrawWidth(3);
    if (bits & 1) {
        const float x = (column - v.OriginX) * v.CellW;
        canvas.Line(x, 0.0f, x, canvas.ScaleHeight());
    }
    if (bits & 2) {
        const float y = (row - v.OriginY) * v.CellH;
        canvas.Line(0.0f, y, canvas.ScaleWidth(), y);
    }
    canvas.SetDrawWidth(1);
    canvas.SetDrawMode(kPreviewCopyPen);
    canvas.Refresh();
}

} // namespace

void c_Object::DrawSymmetryAxis(int16_t show, float column, float row) {
    SymLifted[0] = -1.0f;
    if (show != 0 && column == SymPreviewPos[0] && row == SymPreviewPos[1]) return;
    PictureBox* canvas = BoxOf(ViewPicture[0]);
    const WindowSlot* w = WindowIfUsed(OwnerWindow);
    if (canvas) canvas->SetForeColor(ClassGetFabCol());
    if (SymPreviewPos[0] != -1.0f) {
        if (canvas) PreviewAxesDraw(*canvas, SymPreviewPos[0], SymPreviewPos[1], SymPreviewBits, SymPreviewView);
        SymPreviewPos[0] = -1.0f;
    }
    if (show != 0) {
        SymPreviewPos = {column, row};
        SymPreviewBits = w ? static_cast<uint8_t>(w->Symmetry & 3) : uint8_t(0);
        SymPreviewView = PreviewViewNow(*this);
        if (canvas) PreviewAxesDraw(*canvas, column, row, SymPreviewBits, SymPreviewView);
    }
    if (canvas) PreviewSparkleBack(*this, *canvas);
}

void c_Object::DrawCursorCell(int16_t column, int16_t row) {
    FrameLifted = {0, 0};
    PictureBox* canvas = BoxOf(ViewPicture[0]);
    auto toggle = [&](int32_t c, int32_t r, const PreviewView& v) {
        const int16_t x1 = Narrow16(int64_t(c) - static_cast<int64_t>(v.OriginX));
        const int16_t y1 = Narrow16(int64_t(r) - static_cast<int64_t>(v.OriginY));
        const int16_t x2 = Narrow16(int64_t(x1) + DetailWide), y2 = Narrow16(int64_t(y1) + DetailHigh);
        if (canvas) {
            XorFrameDraw(*canvas, x1, y1, x2, y2, v.CellW, v.CellH, -1);
            canvas->Refresh();
        } else {
            XorFrameEnd = {x2, y2};
        }
    };
    if (ToolPoints[0] != 0) {
        toggle(ToolPoints[0], ToolPoints[1], FramePreviewView);
        ToolPoints[0] = 0;
    }
    if (column != 0) {
        FramePreviewView = PreviewViewNow(*this);
        toggle(column, row, FramePreviewView);
        ToolPoints[0] = column;
        ToolPoints[1] = row;
    }
}

void c_Object::PreviewsLift() {
    PictureBox* canvas = BoxOf(ViewPicture[0]);
    if (!canvas) return;
    if (ShapeAnchor[2] != 0) {
        const std::array<int16_t, 2> end{ShapeAnchor[2], ShapeAnchor[3]};
        ShapeToolTrack(0, 0);
        ShapeLifted = end;
    }
    if (SymPreviewPos[0] != -1.0f) {
        const std::array<float, 2> centre = SymPreviewPos;
        DrawSymmetryAxis(0, 0.0f, 0.0f);
        SymLifted = centre;
    }
    // The selection's rubber band and the back stitch's rubber band: the
    // band comes back at the next move of the pointer.
    if (BandShown[0] != 0) {
        BandLifted = BandShown;
        SelectionBandErase(*this);
    }
    if (const WindowSlot* w = WindowIfUsed(OwnerWindow); w && w->Tool == 6) BackStitchBandErase(*this);
    // The pending point is the detail frame's cell only while a detail
    // window is being placed.
    if (SelItemMode == 51 && ToolPoints[0] != 0) {
        const std::array<int16_t, 2> cell{ToolPoints[0], ToolPoints[1]};
        DrawCursorCell(0, 0);
        FrameLifted = cell;
    }
}

void c_Object::PreviewsPut() {
    if (!BoxOf(ViewPicture[0])) return;
    if (ShapeLifted[0] != 0) {
        const std::array<int16_t, 2> end = ShapeLifted;
        // Only while the line or shape is still being drawn.
        if (ShapeAnchor[0] != 0) ShapeToolTrack(end[0], end[1]);
        ShapeLifted = {0, 0};
    }
    if (SymLifted[0] != -1.0f) {
        const std::array<float, 2> centre = SymLifted;
        if (SymSel != 0) DrawSymmetryAxis(-1, centre[0], centre[1]);
        SymLifted[0] = -1.0f;
    }
    if (BandLifted[0] != 0) {
        const std::array<int16_t, 4> band = BandLifted;
        BandLifted = {};
        // Only while the band is still being dragged.
        if (ToolPoints[0] != 0 && SelRect[0] == 0) SelectionBandShow(*this, band);
    }
    if (FrameLifted[0] != 0) {
        const std::array<int16_t, 2> cell = FrameLifted;
        if (SelItemMode == 51) DrawCursorCell(cell[0], cell[1]);
        FrameLifted = {0, 0};
    }
}

} // namespace tme
