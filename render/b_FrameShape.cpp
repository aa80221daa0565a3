// The frame shape.
#include "render/b_FrameShape.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "core/b_Controls.h"
#include "core/b_PaletteKeys.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_ShapeFiles.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

// What a frame description holds.
struct FrameDescription {
    int32_t PicW = 0;
    int32_t PicH = 0;
    int32_t BorderX = 0;
    int32_t BorderY = 0;
    bool NoShadow = false;
    bool Masked = false;
};

std::string FrameOptionUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Reads the description file: title, picture width and height, border
// across and down, then at most two options (a third is never read). False
// when the file is damaged (cut short, a field that is no number or out of
// range, a border wider than the picture) or cannot be read.
bool FrameDescriptionRead(const std::string& path, FrameDescription& out) {
    FrameDescription d;
    try {
        const int16_t fn = FreeFile();
        FileOpen(fn, path, FileMode::Input, FileAccess::Read);
        FileGuard guard(fn);
        ReadTextField(fn);
        d.PicW = CLng(ReadNumberField(fn));
        d.PicH = CLng(ReadNumberField(fn));
        d.BorderX = CLng(ReadNumberField(fn));
        d.BorderY = CLng(ReadNumberField(fn));
        for (int i = 0; i < 2; ++i) {
            if (ShapeFileAtEnd(fn)) break;
            const std::string option = FrameOptionUpper(ReadTextField(fn));
            if (option == "NOSHADOW") d.NoShadow = true;
            if (option == "TRANSMSK") d.Masked = true;
        }
    } catch (const RuntimeError&) {
        return false;
    }
    // A picture of at least one pixel; corner boxes inside it.
    if (d.PicW < 1 || d.PicH < 1) return false;
    if (d.BorderX < 0 || d.BorderX > d.PicW || d.BorderY < 0 || d.BorderY > d.PicH) return false;
    out = d;
    return true;
}

// A missing or damaged shape: the window forgets it, so that later redraws
// do not try it again until another shape is chosen (and the caller sets the
// frame's border to 0 on its next redraw).
void FrameShapeForget(WindowSlot& window) { window.FrameShape.clear(); }

} // namespace

void DrawFrameShape(c_Object& object, PictureBox& view) {
    WindowSlot* window = WindowIfUsed(object.OwnerWindow);
    if (window == nullptr || window->ObjIndex != object.ObjectId) return;
    if (Render.Active != 0) return;
    const std::string name = window->FrameShape;
    if (name.empty()) return;
    if (!ShapeFileExists(name, -1) || !ShapeFileExists(name, 0)) {
        FrameShapeForget(*window);
        return;
    }
    FrameDescription d;
    if (!FrameDescriptionRead(ShapeFilePath(name, 0), d)) {
        FrameShapeForget(*window);
        return;
    }
    // The picture must hold what the description says (both halves of a
    // masked frame); a smaller one is a damaged shape.
    const QImage picture = ShapePictureLoad(name);
    const int64_t needW = static_cast<int64_t>(d.PicW) * (d.Masked ? 2 : 1);
    if (picture.isNull() || picture.width() < needW || picture.height() < d.PicH) {
        FrameShapeForget(*window);
        return;
    }

    window->FrameNoShadow = d.NoShadow ? 1 : 0;
    object.FrameCorner[0] = static_cast<double>(d.BorderX) * TwipsPerPixelX;
    object.FrameCorner[1] = static_cast<double>(d.BorderY) * TwipsPerPixelY;
    const int32_t midW = d.PicW - 2 * d.BorderX;
    const int32_t midH = d.PicH - 2 * d.BorderY;
    const int32_t viewW = static_cast<int32_t>(IntDiv(view.Width(), TwipsPerPixelX));
    const int32_t viewH = static_cast<int32_t>(IntDiv(view.Height(), TwipsPerPixelY));

    const int16_t originX = window->ViewFirst[0], originY = window->ViewFirst[1];
    const bool leftShown = originX == 0;
    const bool topShown = originY == 0;
    const bool rightShown = static_cast<int32_t>(originX) + window->ViewCount[0] == object.Width;
    const bool bottomShown = static_cast<int32_t>(originY) + window->ViewCount[1] == object.Height;
    const int32_t viewL = CLng(std::floor(view.Left() / TwipsPerPixelX + 0.5));
    const int32_t viewT = CLng(std::floor(view.Top() / TwipsPerPixelY + 0.5));

    DrawSurface* form = FormSurfaceOf(&view);
    if (form == nullptr) return;

    PictureBox& work = WorkPicture(WorkPictureKind::AnyObjDsp, 1);
    work.SetSize(static_cast<float>(needW) * TwipsPerPixelX, static_cast<float>(d.PicH) * TwipsPerPixelY);
    work.SetPicture(picture);
    Dc& src = work.hDC();
    Dc& dst = form->hDC();

    const int32_t bx = d.BorderX, by = d.BorderY;
    if (d.Masked) {
        const int16_t mode = form->ScaleMode();
        const auto fx = [&](int32_t px) { return form->ScaleX(static_cast<float>(px), vbPixels, mode); };
        const auto fy = [&](int32_t px) { return form->ScaleY(static_cast<float>(px), vbPixels, mode); };
        form->Box(fx(viewL - bx), fy(viewT - by), fx(viewL + viewW + bx), fy(viewT + viewH + by), SkinColors[0],
                  true);
    }
    const auto copy = [&](int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
        if (w <= 0 || h <= 0) return;
        if (d.Masked) {
            BitBlt(dst, x, y, w, h, src, sx, sy, SRCAND);
            BitBlt(dst, x, y, w, h, src, sx + d.PicW, sy, SRCPAINT);
        } else {
            BitBlt(dst, x, y, w, h, src, sx, sy, SRCCOPY);
        }
    };

    if (leftShown && topShown) copy(viewL - bx, viewT - by, bx, by, 0, 0);
    if (rightShown && topShown) copy(viewL + viewW, viewT - by, bx, by, d.PicW - bx, 0);
    if (leftShown && bottomShown) copy(viewL - bx, viewT + viewH, bx, by, 0, d.PicH - by);
    if (rightShown && bottomShown) copy(viewL + viewW, viewT + viewH, bx, by, d.PicW - bx, d.PicH - by);

    // Strips, tiled; a frame without a middle section draws its corners only.
    if (midW > 0 && (topShown || bottomShown)) {
        int32_t x = viewL;
        for (int32_t left = viewW; left > 0;) {
            const int32_t w = std::min(midW, left);
            if (topShown) copy(x, viewT - by, w, by, bx, 0);
            if (bottomShown) copy(x, viewT + viewH, w, by, bx, d.PicH - by);
            x += w;
            left -= w;
        }
    }
    if (midH > 0 && (leftShown || rightShown)) {
        int32_t y = viewT;
        for (int32_t left = viewH; left > 0;) {
            const int32_t h = std::min(midH, left);
            if (leftShown) copy(viewL - bx, y, bx, h, 0, by);
            if (rightShown) copy(viewL + viewW, y, bx, h, d.PicW - bx, by);
            y += h;
            left -= h;
        }
    }

    form->PictureFromImage();
    form->Refresh();
    PictureClear(work);
}

} // namespace tme
