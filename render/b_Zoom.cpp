// Zoom steps, cell sizes, zoom to fit and the cell sizes of rendered pictures.
#include "render/b_Zoom.h"

#include <algorithm>
#include <cmath>

#include "core/b_ProgramState.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "render/b_GridCommands.h"
#include "render/b_ViewLayout.h"

namespace tme {

namespace {

bool Embroidery(const c_Object& o) { return o.ClassIsTyp(0) != 0; }

// Whole pixels of at least one: the larger of Int(v / tpp + 0.5) x tpp and tpp.
float SnapNearest(float v, float tpp) {
    const float snapped = static_cast<float>(std::floor(v / tpp + 0.5f)) * tpp;
    return std::max(snapped, tpp);
}

} // namespace

float ClassGetZoomRatio(int16_t id) {
    if (id < 0 || id > kZoomStepLast) RaiseError(ErrSubscript, "subscript out of range");
    return static_cast<float>(ZoomSteps[static_cast<size_t>(id)]);
}

int16_t ClassGetZoomID(const c_Object& object, float z, int16_t approximate) {
    if (z == 0.0f) z = object.Zoom;
    int16_t id = 0;
    if (approximate != 0) {
        // Above every step the largest step is the one below it.
        id = kZoomStepLast;
        for (int16_t k = kZoomStepLast; k >= 0; --k) {
            const double step = ZoomSteps[static_cast<size_t>(k)];
            if (std::fabs(static_cast<double>(z) - step) <= 0.01) {
                id = k;
                break;
            }
            if (static_cast<double>(z) < step) id = static_cast<int16_t>(k - 1);
        }
        return std::max<int16_t>(id, 0);
    }
    for (int16_t k = 0; k <= kZoomStepLast; ++k)
        if (static_cast<float>(ZoomSteps[static_cast<size_t>(k)]) == z) return k;
    return 0;
}

void ZoomCellSize(const c_Object& object, float z, float& w, float& h) {
    if (object.FabricX == 0 || object.FabricY == 0) RaiseError(ErrDivisionByZero, "division by zero");
    w = z * 1440.0f / static_cast<float>(object.FabricX);
    h = z * 1440.0f / static_cast<float>(object.FabricY);
    const bool emb = Embroidery(object);
    if (emb) {
        w *= 10.0f;
        h *= 10.0f;
    }
    if (emb && (w < TwipsPerPixelX || h < TwipsPerPixelY)) return;
    w = SnapNearest(w, TwipsPerPixelX);
    h = SnapNearest(h, TwipsPerPixelY);
}

int16_t ViewCentreCell(int16_t origin, int16_t visible) {
    return CInt(static_cast<double>(origin) + static_cast<double>(visible) * 0.5);
}

void ClassZoomStep(c_Object& object, int16_t direction, float z, int16_t undoKind, int16_t& changed) {
    changed = 0;
    if (direction != -1) z = object.Zoom;
    const bool emb = Embroidery(object);
    const int16_t minId = (object.ClassIsTyp(5) != 0 || emb) ? 0 : 2;
    const int16_t maxId = emb ? 28 : 23;
    for (;;) {
        int16_t id = ClassGetZoomID(object, z, 0);
        if (direction == 0 && id > minId) --id;
        else if (direction == 1 && id < maxId) ++id;
        z = static_cast<float>(ZoomSteps[static_cast<size_t>(id)]);
        float w = 0.0f, h = 0.0f;
        ZoomCellSize(object, z, w, h);
        const bool sameCell = w == object.ZoomX[0] && h == object.ZoomY[0] && id > minId;
        if (direction == -1 || id >= maxId - 1 || !sameCell) break;
    }
    if (z == object.Zoom) return;
    object.UndoSave(static_cast<int16_t>(4000 + undoKind));
    object.Zoom = z;
    LayoutCentreKeep(object);
    changed = -1;
}

void ClassSetZoom(c_Object& object, int16_t withUndo, const ZoomFitArea& area) {
    float availW, availH;
    if (area.WholeViewActive) {
        availW = area.ClientWidth - area.KeyWidth;
        availH = area.ClientHeight;
    } else {
        availW = area.ClientWidth - 360.0f - 120.0f;
        if (object.ClassIsTyp(2) != 0 || object.ClassIsTyp(1) != 0 || object.ClassIsSrc(0) != 0)
            availW -= 2100.0f;
        availH = area.ClientHeight - 360.0f - 240.0f - 120.0f;
    }
    if (object.Width == 0 || object.Height == 0) RaiseError(ErrDivisionByZero, "division by zero");
    float cw = availW / static_cast<float>(object.Width);
    float ch = availH / static_cast<float>(object.Height);
    const bool emb = Embroidery(object);
    if ((cw >= TwipsPerPixelX && ch >= TwipsPerPixelY) || !emb) {
        cw = std::max(static_cast<float>(std::floor(cw / TwipsPerPixelX)) * TwipsPerPixelX, TwipsPerPixelX);
        ch = std::max(static_cast<float>(std::floor(ch / TwipsPerPixelY)) * TwipsPerPixelY, TwipsPerPixelY);
    }
    const float cell = std::min(cw, ch);
    float z = cell * static_cast<float>(std::max(object.FabricX, object.FabricY)) / 1440.0f;
    if (emb) z /= 10.0f;
    const int16_t id = ClassGetZoomID(object, z, -1);
    z = static_cast<float>(ZoomSteps[static_cast<size_t>(id)]);
    if (z == object.Zoom) return;
    if (withUndo != 0) object.UndoSave(4000);
    object.Zoom = z;
    if (withUndo != 0) ChangeGrid(object, -1);
}

bool ZoomMenuCommand(c_Object& object, int16_t command) {
    int16_t changed = 0;
    const auto focus = [&] {
        if (ZoomHost.FocusView) ZoomHost.FocusView(object);
    };
    if (command >= 496 && command <= 499) {
        const int16_t direction = (command == 496 || command == 498) ? 1 : 0;
        const int16_t undoKind = command <= 497 ? -1 : 0;
        ClassZoomStep(object, direction, 0.0f, undoKind, changed);
        if (changed != 0) {
            ChangeGrid(object, -1);
            if (command != 496) focus();
        } else {
            LayoutCentreRequestClear();
        }
        return true;
    }
    if (command >= 500 && command <= 500 + kZoomStepLast) {
        ClassZoomStep(object, -1, ClassGetZoomRatio(static_cast<int16_t>(command - 500)), 0, changed);
        if (changed != 0) ChangeGrid(object, -1);
        return true;
    }
    if (command == 550 || command == 551) {
        ClassSetZoom(object, -1, ZoomHost.FitArea ? ZoomHost.FitArea(object) : ZoomFitArea{});
        return true;
    }
    return false;
}

void ChangeGrid(c_Object& object, int16_t hidePrevious) {
    if (hidePrevious != 0) object.ClassRequestHidePrev();
    DrawGrid(object, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
}

void GridSetSizes(const c_Object& object, float s, const RenderFlags& render,
                  std::array<float, 2>& cellSize) {
    const double n = static_cast<double>(std::max<size_t>(object.CellRecords.size(), 1));
    s = std::min(s, static_cast<float>(std::floor(TwipsPerPixelX * std::sqrt(8000000.0 / n))));
    if (render.ForPrint == 0 && render.NestedDrawing == 0) {
        const double w = render.CellsX != 0 ? render.CellsX : object.Width;
        const double h = render.CellsY != 0 ? render.CellsY : object.Height;
        if (w == 0.0 || h == 0.0) RaiseError(ErrDivisionByZero, "division by zero");
        s = static_cast<float>(std::min({static_cast<double>(s), 2000.0 * TwipsPerPixelX / w,
                                         2000.0 * TwipsPerPixelY / h}));
    }
    if (object.FabricY == 0) RaiseError(ErrDivisionByZero, "division by zero");
    cellSize[0] = s;
    cellSize[1] = static_cast<float>(object.FabricX) * s / static_cast<float>(object.FabricY);
    if (render.SnapPixels != 0) {
        cellSize[0] = std::max(static_cast<float>(std::floor(cellSize[0] / TwipsPerPixelX)), 1.0f) * TwipsPerPixelX;
        cellSize[1] = std::max(static_cast<float>(std::floor(cellSize[1] / TwipsPerPixelY)), 1.0f) * TwipsPerPixelY;
    }
}

} // namespace tme
