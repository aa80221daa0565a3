// Floating objects drawn, thumbnails and highlights.
#include "render/b_ObjectDrawing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QWidget>

#include "core/b_Controls.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_BaseLayer.h"
#include "render/b_BitmapColors.h"
#include "render/b_CellStitches.h"
#include "render/b_CellSymbols.h"
#include "render/b_FloatingObjects.h"
#include "render/b_Overlay.h"
#include "render/b_ViewContext.h"
#include "render/b_PictureEffects.h"
#include "render/b_WorkPictures.h"
#include "render/c_Sparkle.h"

namespace tme {

namespace {

// DrawingFloatingObject is raised for the over-items of a floating object
// and lowered on every way out.
class ObjDrawFloatingScope {
public:
    ObjDrawFloatingScope() { DrawingFloatingObject = -1; }
    ~ObjDrawFloatingScope() { DrawingFloatingObject = 0; }
    ObjDrawFloatingScope(const ObjDrawFloatingScope&) = delete;
    ObjDrawFloatingScope& operator=(const ObjDrawFloatingScope&) = delete;
};

// The bindings pushed for a drawing elsewhere are popped on every way out.
class ObjDrawPushScope {
public:
    explicit ObjDrawPushScope(c_Object& o) : o_(o) { o_.ClassPushControls(); }
    ~ObjDrawPushScope() {
        try {
            o_.ClassPopControls();
        } catch (...) {
        }
    }
    ObjDrawPushScope(const ObjDrawPushScope&) = delete;
    ObjDrawPushScope& operator=(const ObjDrawPushScope&) = delete;

private:
    c_Object& o_;
};

// A whole number of pixels from twips: both values taken to the nearest
// whole number, then an integer division.
int32_t ObjDrawPixels(double twips, float tpp) { return CLng(twips) / CLng(tpp); }

// The window's marker shapes 4 and 5 hidden, or laid on a rectangle (twips
// of the view) and shown.
void ObjDrawMarksHide(c_Object& doc) {
    for (size_t k : {size_t(4), size_t(5)})
        if (QWidget* s = doc.HandleShapes[k].data()) s->hide();
}
void ObjDrawMarksPlace(c_Object& doc, double left, double top, double width, double height) {
    for (size_t k : {size_t(4), size_t(5)})
        if (QWidget* s = doc.HandleShapes[k].data()) {
            MoveTw(s, left, top, width, height);
            s->show();
        }
}

// Brightens (on) or restores placement p of the document in its view and in
// the window's sparkle background.
void ObjDrawNearHighlight(c_Object& doc, int16_t p, bool on) {
    c_Object* placed = doc.PlacedObjectAt(p);
    PictureBox* view = BoxOf(doc.ViewPicture[0]);
    if (!placed || !view) return;
    const CharmPlace& at = doc.CharmPlacements[static_cast<size_t>(p)];
    const CellLayerView v = CellLayerViewOf(doc);
    const double cw = doc.ZoomX[0], ch = doc.ZoomY[0];
    const int32_t left = ObjDrawPixels((at.X - v.OriginX - 1) * cw, TwipsPerPixelX);
    const int32_t top = ObjDrawPixels((at.Y - v.OriginY - 1) * ch, TwipsPerPixelY);
    const int32_t right = ObjDrawPixels((at.X - v.OriginX + at.Width - 1) * cw, TwipsPerPixelX);
    const int32_t bottom = ObjDrawPixels((at.Y - v.OriginY + at.Height - 1) * ch, TwipsPerPixelY);
    DrawObjectBright(*placed, 7, *view, on, Narrow16(left), Narrow16(top), Narrow16(right), Narrow16(bottom), -1);
}

} // namespace

void DrawObject(c_Object& doc, int16_t objectIndex, int16_t drawMode, bool itemsOnly) {
    ViewLayerEnter("DrawObject", {double(objectIndex)});
    // 1.
    if (objectIndex == 0) return;
    c_Object* fl = c_Object::ObjectAtSlot(objectIndex);
    if (!fl || fl == &doc) return;
    PictureBox* box = BoxOf(doc.ObjectBox[0]);
    if (!box) return;   // no object box bound: nothing to draw into
    PictureBox* view = BoxOf(doc.ViewPicture[0]);
    const float cw = doc.ZoomX[0], ch = doc.ZoomY[0];
    const float t = TwipsPerPixelX, u = TwipsPerPixelY;

    // 2. The box placed over the view, the view's pixels under it copied in.
    if (!itemsOnly) {
        DrawBaseItems(*fl, *box, BoxOf(doc.ObjectToolbar[0]), cw, ch, static_cast<int16_t>(drawMode + 2));
        if (view) {
            const int32_t w = ObjDrawPixels(box->Width(), t), h = ObjDrawPixels(box->Height(), u);
            const int32_t x = ObjDrawPixels(box->Left(), t), y = ObjDrawPixels(box->Top(), u);
            BitBlt(box->hDC(), 0, 0, w, h, &view->hDC(), x, y, SRCCOPY);
        }
        SymbolFontStale = -1;
    }
    // 3. Its stitches.
    DrawSurface* noWork = nullptr;
    DrawUnderItems(*fl, *box, noWork, cw, ch, 0, 0, 0, CellLayerViewOf(doc), Render, &fl->PixelMask);
    // 4. Its over-items.
    {
        ObjDrawFloatingScope floating;
        DrawSurface* work = nullptr;
        DrawOverItems(*fl, -1, *box, work, 0, cw, ch, 0, 0, doc.CharmViewColors[0], doc.CharmViewColors[1]);
    }
    if (itemsOnly) return;

    const float W = box->Width(), H = box->Height();
    const int16_t mode = box->ScaleMode();
    const auto sx = [&](float twips) { return box->ScaleX(twips, vbTwips, mode); };
    const auto sy = [&](float twips) { return box->ScaleY(twips, vbTwips, mode); };
    // 5. The bright pass.
    if ((CfgDispObOl & 2) != 0 && Render.Active == 0)
        DrawObjectBright(*fl, 1, *box, true, 1, 1, Narrow16(box->PixelWidth()), Narrow16(box->PixelHeight()), 0);
    // 6. The frame: black, three pixels, under a white dotted line.
    const int16_t savedWidth = box->DrawWidth();
    box->SetDrawWidth(3);
    box->Box(sx(t), sy(u), sx(W - 2 * t), sy(H - 2 * u), Color(0));
    box->SetDrawWidth(1);
    box->SetDrawStyle(2);
    box->Box(sx(t), sy(u), sx(W - 2 * t), sy(H - 2 * u), Color(0xFFFFFF));
    box->SetDrawStyle(0);
    box->SetDrawWidth(savedWidth);
    // 7. Handles of a selected plain object.
    const ObjectTableRecord rec = fl->TableRecordRead();
    if ((objectIndex == doc.EditObject || objectIndex == doc.SelObject) && rec.Kind == 0) {
        const float r = sx(3 * t);
        box->SetFillStyle(vbFSSolid);
        const auto handle = [&](float x, float y, Color fill) {
            box->SetFillColor(fill);
            box->Circle(sx(x), sy(y), r, Color(0));
        };
        const float xs[3] = {3 * t, W / 2, W - 4 * t}, ys[3] = {3 * u, H / 2, H - 4 * u};
        for (int i : {0, 2})
            for (int j : {0, 2}) handle(xs[i], ys[j], Color(0x80FFFF));
        handle(xs[1], ys[0], Color(0x80FF80));
        handle(xs[1], ys[2], Color(0x80FF80));
        handle(xs[0], ys[1], Color(0x80FF80));
        handle(xs[2], ys[1], Color(0x80FF80));
        const int16_t cols = fl->ClassSize(1), rows = fl->ClassSize(2);
        if (cols > 0 && rows > 0) {   // an object of no cells has no inner handles
            const float hx = W / cols / 2, hy = H / rows / 2 + 3 * u;
            handle(hx, hy, Color(0x80FF80));
            handle(W - hx, hy, Color(0x80FF80));
        }
        box->SetFillStyle(vbFSTransparent);
    }
    // 8.
    box->PictureFromImage();
    if (view) view->Refresh();
    ObjectDisplay(doc, -1);
}

void DrawObjectBright(c_Object& floating, int16_t parts, DrawSurface& picture, bool brighten, int16_t x1,
                      int16_t y1, int16_t x2, int16_t y2, int16_t extra) {
    const std::shared_ptr<c_Sparkle> sparkle = (parts & 2) != 0 ? WindowSparkle(floating.OwnerWindow) : nullptr;
    const PixelMaskGrid* mask = &floating.PixelMask;
    if (brighten && (parts & 4) != 0) {
        const WindowSlot* window = WindowIfUsed(floating.OwnerWindow);
        c_Object* doc = window ? c_Object::ObjectAtSlot(window->ObjIndex) : nullptr;
        if (doc) {
            doc->ObjectMaskOp(0, floating.ObjectId, 0, 0);
            mask = &MaskWork;
        }
    }
    if ((parts & 1) != 0) PictureBrighten(picture, *mask, brighten, x1, y1, x2, y2, extra != 0);
    if (sparkle) sparkle->ClassBrtBack(*mask, brighten ? int16_t(-1) : int16_t(0), x1, y1, x2, y2);
}

float DrawObjectThumbnail(c_Object& doc, int16_t objectIndex, float size, Color backColor) {
    c_Object* object = c_Object::ObjectAtSlot(objectIndex);
    if (!object || object == &doc) RaiseError(ErrInvalidArgument, "no object to picture");
    const ObjectTableRecord rec = object->TableRecordRead();
    const int32_t W = rec.SizeW, H = rec.SizeH;
    if (W <= 0 || H <= 0) RaiseError(ErrInvalidArgument, "an object of no cells has no picture");
    if (doc.FabricX < 1 || doc.FabricY < 1) RaiseError(ErrInvalidArgument, "no fabric count");
    const bool charm = rec.Kind == 1;
    PictureBox& picture = WorkPicture(WorkPictureKind::MskTmp, 1);
    float r = 0.0f;
    {
        // 1. A picture of the object: the drawing situation and the
        // bindings come back on every way out.
        RenderScope scope;
        Render.Active = -1;
        Render.ToImage = -1;
        ObjDrawPushScope pushed(doc);
        doc.ObjectBox[0] = &picture;
        // 3. The cell size.
        float cw = 0.0f, ch = 0.0f;
        if (size > 0.0f) {
            cw = ch = size / static_cast<float>(std::max(W, H));
        } else {
            r = 300.0f;
            const float d = size < 0.0f ? 2.0f : 1.0f;
            const float extra = charm ? 16.0f : 0.0f;
            for (;;) {
                cw = std::floor(r / doc.FabricX / d + 0.5f) * TwipsPerPixelX;
                ch = std::floor(r / doc.FabricY / d + 0.5f) * TwipsPerPixelY;
                if (W * cw / TwipsPerPixelX + extra <= 1200.0f && H * ch / TwipsPerPixelY <= 1200.0f) break;
                r -= 0.5f;   // the cells shrink to none at most: the loop ends
            }
        }
        doc.ZoomX[0] = cw;
        doc.ZoomY[0] = ch;
        // 4.
        const float pad = charm ? 16.0f : 0.0f;
        picture.ClearPicture();
        picture.SetSize(W * cw + pad * TwipsPerPixelX, H * ch + pad * TwipsPerPixelY);
        picture.SetBackColor(backColor);
        // 5.
        DrawObject(doc, objectIndex, 8, true);
    }
    // 6.
    PictureCropToContent(picture, backColor, false);
    return size > 0.0f ? 0.0f : r;
}

void DrawObjectNear(c_Object& doc, int16_t placement) {
    ViewLayerEnter("DrawObjectNear", {double(placement)});
    const bool valid = placement >= 1 && placement <= doc.CharmPlaceCount &&
                       static_cast<size_t>(placement) < doc.CharmPlacements.size();
    if (!valid) placement = 0;   // no such placement: as none
    // 1, 2.
    doc.NearObject = placement;
    const bool bright = (CfgDispObOl & 2) != 0;
    if (bright && doc.NearObjectShown >= 1 && doc.NearObjectShown != placement) {
        ObjDrawNearHighlight(doc, doc.NearObjectShown, false);
        doc.NearObjectShown = 0;
    }
    // 3.
    if (placement == 0) {
        ObjDrawMarksHide(doc);
        return;
    }
    // 4.
    const CharmPlace& at = doc.CharmPlacements[static_cast<size_t>(placement)];
    if ((CfgDispObOl & 16) == 0) {
        const CellLayerView v = CellLayerViewOf(doc);
        const double cw = doc.ZoomX[0], ch = doc.ZoomY[0];
        ObjDrawMarksPlace(doc, (at.X - v.OriginX - 1) * cw, (at.Y - v.OriginY - 1) * ch,
                        at.Width * cw + TwipsPerPixelX, at.Height * ch + TwipsPerPixelY);
    }
    // 5.
    if (bright && doc.NearObject != doc.NearObjectShown) {
        doc.NearObjectShown = doc.NearObject;
        ObjDrawNearHighlight(doc, doc.NearObjectShown, true);
    }
}

void ClassSetHotLine(c_Object& doc, int16_t lineIndex) {
    ViewLayerEnter("ClassSetHotLine", {double(lineIndex)});
    const bool valid = lineIndex >= 1 && lineIndex <= doc.LineRecordCount &&
                       static_cast<size_t>(lineIndex) < doc.LineRecords.size();
    // 1. (A line record that does not exist marks nothing.)
    doc.HotLine = valid ? lineIndex : 0;
    if (!valid) {
        ObjDrawMarksHide(doc);
        return;
    }
    // 2. Integer halvings toward zero for the corner, exact ones for the size.
    const BSRecord& b = doc.LineRecords[static_cast<size_t>(lineIndex)];
    const CellLayerView v = CellLayerViewOf(doc);
    const double cw = doc.ZoomX[0], ch = doc.ZoomY[0];
    const double width = (b.X2 / 2.0 - b.X1 / 2.0 + 1.0) * cw;
    const double height = (b.Y2 / 2.0 - b.Y1 / 2.0 + 1.0) * ch;
    const double left = (b.X1 / 2 - v.OriginX - 1) * cw;
    const double top = (b.Y1 / 2 - v.OriginY - 1) * ch;
    // 3.
    ObjDrawMarksPlace(doc, left, top, width, height);
}

} // namespace tme
