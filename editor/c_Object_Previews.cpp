// The XOR previews on the pattern canvas: the line or shape of the
// cross-stitch tool, the symmetry axes while their centre is placed and the
// outline of a detail window being placed. Each is drawn in XOR pen mode,
// so that drawing it again at the same place takes it back.
#include <algorithm>
#include <cmath>

#include "mainwindow/b_MainState.h"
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

struct PreviewView {
    float OriginX = 0.0f, OriginY = 0.0f;
};

PreviewView PreviewViewOf(const c_Object& o) {
    PreviewView v;
    if (const WindowSlot* w = WindowIfUsed(o.OwnerWindow)) {
        v.OriginX = static_cast<float>(w->ViewFirst[0]);
        v.OriginY = static_cast<float>(w->ViewFirst[1]);
    }
    return v;
}

// One line, circle or rectangle outline from the start cell to the end
// cell, in XOR mode.
void PreviewShapeDraw(c_Object& o, DrawSurface& canvas, int16_t kind, Color colour) {
    if (kind < 1 || kind > 7) return;
    const PreviewView v = PreviewViewOf(o);
    const float zx = o.ZoomX[0], zy = o.ZoomY[0];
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
    if (column == ShapeAnchor[2] && row == ShapeAnchor[3]) return;
    PictureBox* canvas = BoxOf(ViewPicture[0]);
    if (ShapeAnchor[2] != 0) {
        if (canvas) PreviewShapeDraw(*this, *canvas, ShapePreviewKind, ShapePreviewColor);
        ShapeAnchor[2] = 0;
    }
    ShapeAnchor[2] = column;
    ShapeAnchor[3] = row;
    if (column == 0) return;
    ShapePreviewKind = ShapeKind;
    if (canvas) {
        ShapePreviewColor = canvas->ForeColor();
        PreviewShapeDraw(*this, *canvas, ShapePreviewKind, ShapePreviewColor);
    }
}

namespace {

void PreviewAxesDraw(c_Object& o, DrawSurface& canvas, float column, float row, uint8_t bits) {
    const PreviewView v = PreviewViewOf(o);
    canvas.SetDrawMode(kPreviewXorPen);
    canvas.SetDrawWidth(3);
    if (bits & 1) {
        const float x = (column - v.OriginX) * o.ZoomX[0];
        canvas.Line(x, 0.0f, x, canvas.ScaleHeight());
    }
    if (bits & 2) {
        const float y = (row - v.OriginY) * o.ZoomY[0];
        canvas.Line(0.0f, y, canvas.ScaleWidth(), y);
    }
    canvas.SetDrawWidth(1);
    canvas.SetDrawMode(kPreviewCopyPen);
    canvas.Refresh();
}

} // namespace

void c_Object::DrawSymmetryAxis(int16_t show, float column, float row) {
    if (show != 0 && column == SymPreviewPos[0] && row == SymPreviewPos[1]) return;
    PictureBox* canvas = BoxOf(ViewPicture[0]);
    const WindowSlot* w = WindowIfUsed(OwnerWindow);
    if (canvas) canvas->SetForeColor(ClassGetFabCol());
    if (SymPreviewPos[0] != -1.0f) {
        if (canvas) PreviewAxesDraw(*this, *canvas, SymPreviewPos[0], SymPreviewPos[1], SymPreviewBits);
        SymPreviewPos[0] = -1.0f;
    }
    if (show != 0) {
        SymPreviewPos = {column, row};
        SymPreviewBits = w ? static_cast<uint8_t>(w->Symmetry & 3) : uint8_t(0);
        if (canvas) PreviewAxesDraw(*this, *canvas, column, row, SymPreviewBits);
    }
    // The sparkles keep the canvas with the axes as their background.
    if (canvas && w && w->Sparkle) w->Sparkle->ClassUpdBack(*canvas);
}

void c_Object::DrawCursorCell(int16_t column, int16_t row) {
    PictureBox* canvas = BoxOf(ViewPicture[0]);
    const WindowSlot* w = WindowIfUsed(OwnerWindow);
    const int32_t ox = w ? w->ViewFirst[0] : 0, oy = w ? w->ViewFirst[1] : 0;
    auto toggle = [&](int32_t c, int32_t r) {
        const int16_t x1 = Narrow16(int64_t(c) - ox), y1 = Narrow16(int64_t(r) - oy);
        const int16_t x2 = Narrow16(int64_t(x1) + DetailWide), y2 = Narrow16(int64_t(y1) + DetailHigh);
        if (canvas) {
            XorFrameDraw(*canvas, x1, y1, x2, y2, ZoomX[0], ZoomY[0], -1);
            canvas->Refresh();
        } else {
            XorFrameEnd = {x2, y2};
        }
    };
    if (ToolPoints[0] != 0) {
        toggle(ToolPoints[0], ToolPoints[1]);
        ToolPoints[0] = 0;
    }
    if (column != 0) {
        toggle(column, row);
        ToolPoints[0] = column;
        ToolPoints[1] = row;
    }
}

} // namespace tme
