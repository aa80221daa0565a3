// The view's outline, mat and decorations.
#include "render/b_ViewOutline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <QPoint>
#include <QRegion>

#include "core/b_Controls.h"
#include "core/b_PaletteKeys.h"
#include "core/b_Text.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "platform/Regions.h"
#include "render/FreeImageWrap.h"
#include "render/b_TintTables.h"
#include "render/b_ViewContext.h"
#include "render/b_PictureEffects.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

constexpr Color kAxisWideColor{0x000080};
constexpr Color kAxisThinColor{0x0000FF};

std::vector<QPoint> OutlineQPoints(const std::vector<ShapePoint>& points) {
    std::vector<QPoint> out;
    out.reserve(points.size());
    for (const ShapePoint& p : points) out.emplace_back(p.X, p.Y);
    return out;
}

// Polygon 0 always; polygon k >= 1 only while it holds more than one point.
bool OutlinePolyUsed(const c_Object& object, size_t k) { return k == 0 || object.OutlinePolys[k].size() > 1; }

void OutlinePolysReset(c_Object& object) {
    for (auto& poly : object.OutlinePolys) poly.assign(1, ShapePoint{});
}

// The view's size in whole pixels (twips and twips per pixel each rounded,
// then divided).
int32_t OutlineViewPixelsX(const DrawSurface& view) {
    return static_cast<int32_t>(IntDiv(view.Width(), TwipsPerPixelX));
}
int32_t OutlineViewPixelsY(const DrawSurface& view) {
    return static_cast<int32_t>(IntDiv(view.Height(), TwipsPerPixelY));
}

void OutlineWholeRect(DrawSurface& view) {
    auto* box = dynamic_cast<PictureBox*>(&view);
    if (box == nullptr) return;
    SetWindowRgn(box, CreateRectRgn(0, 0, OutlineViewPixelsX(view), OutlineViewPixelsY(view)), true);
}

// Mode 1. The outline file is untrusted: a damaged one (a number that is no
// number, a count beyond its points, a negative count, coordinates beyond 32
// bits) is treated as a missing one, and the view is left unclipped.
void OutlineLoad(c_Object& object, WindowSlot& window, DrawSurface& view, float xScale, float yScale) {
    const std::string path = AddBackslash(ShapesFolder()) + window.MountShape + ".osh";
    if (!FileExists(path)) {
        window.MountShape.clear();
        return;
    }
    const double w = object.Width, h = object.Height;
    double cx, cy;
    if (Render.FullViewDrawing != 0) {
        cx = w * 0.5 * xScale;
        cy = h * 0.5 * yScale;
    } else if (Render.Dpi != 0) {
        cx = (w * 0.5 - Render.OriginX) * xScale;
        cy = (h * 0.5 - Render.OriginY) * yScale;
    } else {
        cx = (w * 0.5 - window.ViewFirst[0]) * xScale;
        cy = (h * 0.5 - window.ViewFirst[1]) * yScale;
    }
    const double m = 1.0 - window.MountMargin * 0.01;
    double sx, sy;
    if ((window.MountFlags & 1) != 0) {
        sx = sy = std::min(w, h) * m * xScale;
    } else {
        sx = m * w * xScale;
        sy = m * h * yScale;
    }
    if ((window.MountFlags & 2) != 0) sx = -sx;
    if ((window.MountFlags & 4) != 0) sy = -sy;
    const bool clip = (window.MountFlags & 8) == 0;

    std::array<std::vector<ShapePoint>, 8> polys;
    QRegion region;
    try {
        const int16_t fn = FreeFile();
        FileOpen(fn, path, FileMode::Input, FileAccess::Read);
        FileGuard guard(fn);
        ReadTextField(fn);
        for (size_t k = 0; k < polys.size(); ++k) {
            if (k > 0 && ShapeFileAtEnd(fn)) {
                polys[k].assign(1, ShapePoint{});
                continue;
            }
            ShapePointsLoad(fn, polys[k], static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(sx),
                            static_cast<float>(sy));
            if (!clip) continue;
            const QRegion part = CreatePolygonRgn(OutlineQPoints(polys[k]), ALTERNATE);
            if (k == 0)
                region = part;
            else
                CombineRgn(region, region, part, RGN_OR);
        }
    } catch (const RuntimeError&) {
        window.MountShape.clear();
        OutlinePolysReset(object);
        OutlineWholeRect(view);
        return;
    }
    object.OutlinePolys = std::move(polys);
    auto* box = dynamic_cast<PictureBox*>(&view);
    if (clip && box != nullptr)
        SetWindowRgn(box, region, true);
    else
        OutlineWholeRect(view);
}

// Mode 2: the mat on the form behind the view.
void OutlineMat(c_Object& object, WindowSlot& window, DrawSurface& view) {
    PictureBox* mat = BoxOf(object.MatPicture[0]);
    auto* box = dynamic_cast<PictureBox*>(&view);
    if (mat == nullptr || box == nullptr || Render.Dpi != 0) return;
    DrawSurface* form = FormSurfaceOf(box);
    if (form == nullptr) return;
    const int32_t left = CLng(box->Left() / TwipsPerPixelX);
    const int32_t top = CLng(box->Top() / TwipsPerPixelY);
    const int32_t w0 = CLng(box->Width() / TwipsPerPixelX);
    const int32_t h0 = CLng(box->Height() / TwipsPerPixelY);

    if ((window.MountFlags & 16) == 0) {
        const int16_t mode = form->ScaleMode();
        const auto fx = [&](int32_t px) { return form->ScaleX(static_cast<float>(px), vbPixels, mode); };
        const auto fy = [&](int32_t px) { return form->ScaleY(static_cast<float>(px), vbPixels, mode); };
        form->Box(fx(left), fy(top), fx(left + w0 - 1), fy(top + h0 - 1), window.MountColor, true);
        const int16_t fill = form->FillStyle();
        form->SetFillStyle(vbFSTransparent);
        form->Box(fx(left + w0 - 1), fy(top + h0 - 1), fx(left), fy(top), window.MountShade, false);
        form->SetFillStyle(fill);
        form->Refresh();
        return;
    }

    if (window.MountPicture != MatNumberLoaded || window.MountColor != object.MatColorLoaded) {
        MatNumberLoaded = window.MountPicture;
        PictureBox& grey = WorkPicture(WorkPictureKind::AnyMatBck, 0);
        const std::string file = AddBackslash(GuiFolder()) + "Mat" + std::to_string(window.MountPicture) + ".png";
        const QImage texture = FileExists(file) ? PictureLoadAny(file) : QImage();
        if (texture.isNull()) {
            grey.ClearPicture();
        } else {
            grey.SetPixelSize(texture.width(), texture.height());
            grey.SetPicture(texture);
            mat->SetPixelSize(texture.width(), texture.height());
        }
        object.MatColorLoaded = window.MountColor;
        const Color tint = window.MountColor.value == 0 ? Color(0x202020) : window.MountColor;
        PictureColorizeGrey(grey, tint, mat, -1);
    }

    // Tiles of the tinted mat under the view's rectangle; a mat of no pixels
    // lays nothing.
    const int32_t w1 = mat->PixelWidth(), h1 = mat->PixelHeight();
    if (w1 <= 0 || h1 <= 0) return;
    Dc& dst = form->hDC();
    Dc& src = mat->hDC();
    int32_t y = top;
    for (int32_t hLeft = h0; hLeft > 0; hLeft -= h1, y += h1) {
        int32_t x = left;
        for (int32_t wLeft = w0; wLeft > 0; wLeft -= w1, x += w1)
            BitBlt(dst, x, y, std::min(w1, wLeft), std::min(h1, hLeft), src, 0, 0, SRCCOPY);
    }
    form->Refresh();
}

// Draws every used polygon (shifted by dx, dy) with the surface's pen.
void OutlinePolysDraw(const std::array<std::vector<ShapePoint>, 8>& polys, DrawSurface& surface) {
    for (size_t k = 0; k < polys.size(); ++k) {
        if (k > 0 && polys[k].size() <= 1) continue;
        Polygon(surface.hDC(), OutlineQPoints(polys[k]));
    }
}

// Mode 3: the outline's edge.
void OutlineEdge(c_Object& object, WindowSlot& window, DrawSurface& view) {
    int16_t width;
    Color color;
    if (Render.FullViewDrawing != 0) {
        width = 5;
        color = window.MountColor;
    } else if (Render.Dpi == 0) {
        width = 3;
        color = window.MountShade;
    } else {
        width = Narrow16(static_cast<int64_t>(std::floor(Render.Dpi * 3.0 / 96.0 + 0.5)));
        color = window.MountColor;
    }
    const int16_t savedWidth = view.DrawWidth(), savedStyle = view.DrawStyle(), savedFill = view.FillStyle();
    const Color savedFore = view.ForeColor();
    view.SetDrawStyle(0);
    view.SetDrawWidth(width);
    view.SetForeColor(color);
    view.SetFillStyle(vbFSTransparent);
    OutlinePolysDraw(object.OutlinePolys, view);
    view.SetFillStyle(savedFill);
    view.SetForeColor(savedFore);
    view.SetDrawWidth(savedWidth);
    view.SetDrawStyle(savedStyle);
}

// Mode 4: grey rings along the inside of the outline, then the luma of the
// view scaled under them. The rings are drawn from copies of the polygons,
// so an error leaves OutlinePolys as they were.
void OutlineShade(c_Object& object, DrawSurface& view, float xScale) {
    int16_t penW;
    if (Render.FullViewDrawing != 0)
        penW = 2;
    else if (Render.Dpi == 0)
        penW = 1;
    else
        penW = Narrow16(static_cast<int64_t>(std::floor(Render.Dpi / 96.0 + 0.5)));
    const int64_t cellPx = IntDiv(std::round(xScale), TwipsPerPixelX) - 1;
    const auto rings = static_cast<int16_t>(ClampValue(cellPx, int64_t(1), int64_t(7)));

    PictureBox& shade = WorkPicture(WorkPictureKind::XFerPI, 0);
    shade.SetSize(view.Width(), view.Height());
    shade.ClearPicture();
    shade.SetBackColor(Color(0xFFFFFF));
    shade.SetFillStyle(vbFSTransparent);
    shade.SetDrawStyle(0);
    shade.SetDrawWidth(Narrow16(2 * static_cast<int64_t>(penW)));

    auto polys = object.OutlinePolys;
    const int16_t first = Narrow16(static_cast<int64_t>(rings) * penW);
    for (size_t k = 0; k < polys.size(); ++k)
        if (OutlinePolyUsed(object, k)) PointsOffset(polys[k], first, first);
    for (int16_t i = 1; i <= rings; ++i) {
        shade.SetForeColor(Color(static_cast<uint32_t>(rings - i) * 0x101010u + 0x808080u));
        OutlinePolysDraw(polys, shade);
        for (size_t k = 0; k < polys.size(); ++k)
            if (OutlinePolyUsed(object, k)) PointsOffset(polys[k], Narrow16(-int64_t(penW)), Narrow16(-int64_t(penW)));
    }
    PictureScaleLuma(view, shade, 1);
    PictureClear(shade);
}

} // namespace

void DrawViewOutline(c_Object& object, DrawSurface& view, int16_t mode, float a, float b) {
    if (mode < 0 || mode > 4) return;
    WindowSlot* window = WindowIfUsed(object.OwnerWindow);
    if (window == nullptr || window->ObjIndex != object.ObjectId) return;
    if (Render.Active != 0 && Render.FullViewDrawing == 0 && Render.Dpi == 0) return;
    switch (mode) {
    case 0: OutlineWholeRect(view); break;
    case 1: OutlineLoad(object, *window, view, a, b); break;
    case 2: OutlineMat(object, *window, view); break;
    case 3: OutlineEdge(object, *window, view); break;
    default: OutlineShade(object, view, a); break;
    }
}

void DrawViewDecorations(c_Object& object, int32_t entry, DrawSurface& canvas, float cellW, float cellH) {
    if (entry != 0) return;
    WindowSlot* window = WindowIfUsed(object.OwnerWindow);
    if (window == nullptr) return;
    if (!window->MountShape.empty()) {
        DrawViewOutline(object, canvas, 3, 0.0f, 0.0f);
        DrawViewOutline(object, canvas, 4, cellW, 0.0f);
    }
    if (window->Symmetry <= 16 || window->ObjIndex != object.ObjectId || Render.Active != 0) return;
    if ((window->Symmetry & 1) != 0) {
        const float x = (window->SymAxisX - static_cast<float>(window->ViewFirst[0]) - 0.5f) * cellW;
        const float h = canvas.Height();
        canvas.SetDrawWidth(3);
        canvas.Line(x, 0.0f, x, h, kAxisWideColor);
        canvas.SetDrawWidth(1);
        canvas.LineTo(x, canvas.CurrentY() - h, kAxisThinColor);
    }
    if ((window->Symmetry & 2) != 0) {
        const float y = (window->SymAxisY - static_cast<float>(window->ViewFirst[1]) - 0.5f) * cellH;
        const float w = canvas.Width();
        canvas.SetDrawWidth(3);
        canvas.Line(0.0f, y, w, y, kAxisWideColor);
        canvas.SetDrawWidth(1);
        canvas.LineTo(canvas.CurrentX() - w, y, kAxisThinColor);
    }
}

} // namespace tme
