// Cut-out windows.
#include "render/b_Cutouts.h"

#include <cmath>
#include <memory>
#include <vector>

#include <QPoint>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_BitmapColors.h"
#include "render/b_GridCommands.h"
#include "render/b_ShapeFiles.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

constexpr uint8_t kCutoutSourceKind = 50;
constexpr uint8_t kCutoutViewKind = 51;
// The largest source area a window renders, in cells each way (the grid's
// own limit).
constexpr int32_t kCutoutCellsMax = 4096;

// The three readers shift and mask two bits each out of one pen value, so a result stays within 0
// to 3. Pen 38 (binary 100110) gives scale code 2, shape 1 and outline 2.
int CutoutScaleCode(const BSRecord& r) { return r.Pen & 3; }
int CutoutShape(const BSRecord& r) { return (r.Pen >> 2) & 3; }
int CutoutOutline(const BSRecord& r) { return (r.Pen >> 4) & 3; }

// Adding 0.5 and taking the floor rounds halves up before CLng sees the value, so its own
// half-to-even rule has no effect: 0.5 cells of 135 twips at 15 twips per pixel are 4.5 pixels and
// give 5, not 4.
int32_t CutoutEdge(double cells, float cellSize, float tpp) {
    return CLng(std::floor(cells * cellSize / tpp + 0.5));
}

// The points of zigzag shape 2 or 3: x = px * scaleX + addX, y likewise,
// rounded half to even.
std::vector<QPoint> CutoutPolygon(int shape, double scaleX, double scaleY, double addX, double addY) {
    std::vector<QPoint> points;
    // The lambda is generic because the two tables are arrays of different lengths and so of
    // different types.
    const auto add = [&](const auto& table) {
        points.reserve(table.size());
        for (const auto& p : table) points.emplace_back(CLng(p[0] * scaleX + addX), CLng(p[1] * scaleY + addY));
    };
    if (shape == 2)
        add(CutoutZigzag1);
    else
        add(CutoutZigzag2);
    return points;
}

// Keeps the object's host controls pushed and the work pictures in use until
// the window's drawing ends, also when it fails.
class CutoutWorkGuard {
public:
    explicit CutoutWorkGuard(c_Object* object) : object_(object) {
        if (object_ != nullptr) object_->ClassPushControls();
    }
    // Forgetting the object after the pop makes a further call do nothing, so the explicit call in
    // CutoutRender and the destructor together answer the one push once.
    void Pop() {
        if (object_ != nullptr) object_->ClassPopControls();
        object_ = nullptr;
    }
    // A destructor can run while another error is on its way up, and an exception leaving it would
    // end the program, so a failing pop is dropped here.
    ~CutoutWorkGuard() {
        try {
            Pop();
        } catch (...) {
        }
    }
    CutoutWorkGuard(const CutoutWorkGuard&) = delete;
    CutoutWorkGuard& operator=(const CutoutWorkGuard&) = delete;

private:
    c_Object* object_;
};

// Empties XFerPI 0 to 3 when it goes out of scope, on early returns and errors too. Each picture
// has its own try block, so one failing clear does not leave the following pictures filled.
class CutoutPicturesClear {
public:
    CutoutPicturesClear() = default;
    ~CutoutPicturesClear() {
        for (int i = 0; i < 4; ++i) {
            try {
                PictureClear(WorkPicture(WorkPictureKind::XFerPI, i));
            } catch (...) {
            }
        }
    }
    CutoutPicturesClear(const CutoutPicturesClear&) = delete;
    CutoutPicturesClear& operator=(const CutoutPicturesClear&) = delete;
};

// Renders the window's source area (the record before it) into XFerPI 0
// through the view's own drawing, enlarged by the window's scale. False
// when the list is damaged (no source record before the window, an area
// outside the pattern) or no pattern is shown: nothing is then drawn.
bool CutoutRender(const std::vector<BSRecord>& records, int32_t index, float cellW, Color fabricColor) {
    // Records count from 1, so index 2 is the first place where a window can have a source record
    // before it.
    if (index < 2) return false;
    const BSRecord& src = records[static_cast<size_t>(index) - 1];
    if (src.Style != kCutoutSourceKind) return false;
    std::shared_ptr<c_Object> object = ObjectOfWindowIfAny(CurrentWindow);
    const WindowSlot* window = WindowIfUsed(CurrentWindow);
    if (!object || window == nullptr) return false;
    // Record coordinates are doubled and 1-based, while the origin handed to the drawing is
    // 0-based. X1 = 10 and X2 = 16 give first column 4 and 4 columns, the same span that
    // CutoutShapeDraw frames for the source record.
    const int32_t firstCol = src.X1 / 2 - 1, firstRow = src.Y1 / 2 - 1;
    const int32_t cols = (src.X2 - src.X1) / 2 + 1, rows = (src.Y2 - src.Y1) / 2 + 1;
    if (firstCol < 0 || firstRow < 0 || cols < 1 || rows < 1 || cols > kCutoutCellsMax || rows > kCutoutCellsMax ||
        firstCol + cols > object->Width || firstRow + rows > object->Height)
        return false;

    // Must stand before the first write to Render: the values set below describe the nested
    // drawing only, not the one that called it.
    RenderScope scope;
    Render.WindowPass = -1;
    Render.Active = -1;
    Render.NestedDrawing = -1;
    Render.StyleFlag = Render.Export != 0 ? 0 : ((window->ShowSymbols != 0 || CfgDispStyl == 3) ? -1 : 0);
    // The scale code is read from the window's own record, the area from the record before it.
    Render.CellSize[0] = SizeCodeFactor(static_cast<int16_t>(CutoutScaleCode(records[static_cast<size_t>(index)]))) *
                         cellW;
    Render.FabricColor = fabricColor;
    Render.OriginX = firstCol;
    Render.OriginY = firstRow;
    Render.CellsX = cols;
    Render.CellsY = rows;

    CutoutWorkGuard controls(object.get());
    PictureBox& pic3 = WorkPicture(WorkPictureKind::XFerPI, 3);
    if (!window->PicNames[0].empty()) {
        const QImage underlay = PictureLoadAny(window->PicNames[0]);
        if (!underlay.isNull()) {
            pic3.SetPixelSize(underlay.width(), underlay.height());
            pic3.SetPicture(underlay);
        }
    }
    DrawGrid(*object, &WorkPicture(WorkPictureKind::XFerPI, 0), &WorkPicture(WorkPictureKind::XFerPI, 1), nullptr,
             nullptr, &WorkPicture(WorkPictureKind::XFerPI, 2), &pic3, 1);
    // Popping here lets an error from the pop reach the caller; left to the destructor it would be
    // swallowed.
    controls.Pop();
    return true;
}

} // namespace

void CutoutShapeDraw(DrawSurface& canvas, int16_t originX, int16_t originY, const BSRecord& r, bool window,
                      float cellW, float cellH, Color fabricColor) {
    // Halving in floating point keeps half cells: X1 = 11 with origin 0 and 10 pixels per cell
    // gives 4.5 cells, so pixel 45.
    const int32_t left = CutoutEdge(r.X1 / 2.0 - originX - 1, cellW, TwipsPerPixelX);
    const int32_t top = CutoutEdge(r.Y1 / 2.0 - originY - 1, cellH, TwipsPerPixelY);
    int32_t right, bottom, w = 0, h = 0;
    PictureBox& pic0 = WorkPicture(WorkPictureKind::XFerPI, 0);
    if (window) {
        // A window takes its size from the finished rendering, not from X2 and Y2, so XFerPI 0
        // must be filled first. GDI leaves out the right and bottom edge of a shape, so the extra
        // 1 puts the frame's far line at left + w, just beyond the copied picture.
        w = static_cast<int32_t>(IntDiv(pic0.Width(), TwipsPerPixelX));
        h = static_cast<int32_t>(IntDiv(pic0.Height(), TwipsPerPixelY));
        right = left + w + 1;
        bottom = top + h + 1;
    } else {
        right = CutoutEdge(r.X2 / 2.0 - originX, cellW, TwipsPerPixelX) + 1;
        bottom = CutoutEdge(r.Y2 / 2.0 - originY, cellH, TwipsPerPixelY) + 1;
    }
    const int shape = CutoutShape(r);

    if (window) {
        if (shape == 0) {
            BitBlt(canvas.hDC(), left, top, w, h, pic0.hDC(), 0, 0, SRCCOPY);
        } else {
            // The mask: black inside the shape on white.
            PictureBox& pic1 = WorkPicture(WorkPictureKind::XFerPI, 1);
            PictureCopy(pic0, pic1, false);
            pic1.SetBackColor(Color(0xFFFFFF));
            pic1.Cls();
            pic1.SetForeColor(Color(0));
            pic1.SetFillStyle(vbFSSolid);
            pic1.SetFillColor(Color(0));
            const int32_t w1 = static_cast<int32_t>(IntDiv(pic1.Width(), TwipsPerPixelX));
            const int32_t h1 = static_cast<int32_t>(IntDiv(pic1.Height(), TwipsPerPixelY));
            if (shape == 1)
                Ellipse(pic1.hDC(), 0, 0, w1, h1);
            else
                Polygon(pic1.hDC(), CutoutPolygon(shape, w1, h1, w1 * 0.5, h1 * 0.5));
            pic1.SetFillStyle(vbFSTransparent);
            // The AND blackens the canvas inside the shape and keeps it outside. The inverted mask
            // then blackens the rendering outside the shape, and the OR joins both, since black
            // adds nothing. The inversion has to come between the two ANDs. XFerPI 0 loses its
            // outside pixels here, so it must be rendered again before another use.
            BitBlt(canvas.hDC(), left, top, w1, h1, pic1.hDC(), 0, 0, SRCAND);
            PatBlt(pic1.hDC(), 0, 0, w1, h1, DSTINVERT);
            BitBlt(pic0.hDC(), 0, 0, w1, h1, pic1.hDC(), 0, 0, SRCAND);
            BitBlt(canvas.hDC(), left, top, w, h, pic0.hDC(), 0, 0, SRCPAINT);
        }
    }

    const int outline = CutoutOutline(r);
    if (outline == 0) {
        canvas.Refresh();
        return;
    }
    // The canvas belongs to the caller, so its pen settings are put back after the frame.
    const int16_t savedStyle = canvas.DrawStyle(), savedWidth = canvas.DrawWidth();
    const Color savedFore = canvas.ForeColor();
    const auto frame = [&]() {
        switch (shape) {
        case 0: Rectangle(canvas.hDC(), left, top, right, bottom); break;
        case 1: Ellipse(canvas.hDC(), left, top, right, bottom); break;
        default: {
            const std::vector<QPoint> points =
                CutoutPolygon(shape, right - left, bottom - top, (left + right) / 2.0, (top + bottom) / 2.0);
            Polygon(canvas.hDC(), points);
            break;
        }
        }
    };
    const int16_t dpi = Render.Dpi;
    canvas.SetDrawStyle(0);
    // Outline 2 at 300 dpi gives 6.25, so 6 pixels; with no dpi set the outline code itself is the
    // width.
    canvas.SetDrawWidth(dpi != 0 ? Narrow16(static_cast<int64_t>(std::floor(outline * dpi / 96.0 + 0.5)))
                                 : static_cast<int16_t>(outline));
    canvas.SetForeColor(ContrastColor(fabricColor));
    frame();
    // The large outline becomes a double line: a thin line in the fabric colour is drawn down the
    // middle of the thick one. At 300 dpi that is 3 pixels over 9, which leaves 3 on each side.
    if (outline == 3) {
        canvas.SetDrawWidth(dpi != 0 ? Narrow16(static_cast<int64_t>(std::floor(dpi / 96.0 + 0.5))) : int16_t(1));
        canvas.SetForeColor(fabricColor);
        frame();
    }
    canvas.SetForeColor(savedFore);
    canvas.SetDrawWidth(savedWidth);
    canvas.SetDrawStyle(savedStyle);
    canvas.Refresh();
}

void LineRecordDraw(DrawSurface& canvas, int16_t originX, int16_t originY, const std::vector<BSRecord>& records,
                    int32_t index, float cellW, float cellH, Color fabricColor) {
    if (index < 1 || static_cast<size_t>(index) >= records.size()) return;
    const BSRecord& r = records[static_cast<size_t>(index)];
    if (r.Style == kCutoutSourceKind) {
        CutoutShapeDraw(canvas, originX, originY, r, false, cellW, cellH, fabricColor);
    } else if (r.Style == kCutoutViewKind) {
        // Declared before the rendering and kept until the copy is done: cleared any earlier,
        // XFerPI 0 would be empty when CutoutShapeDraw reads it.
        CutoutPicturesClear cleared;
        if (!CutoutRender(records, index, cellW, fabricColor)) return;
        CutoutShapeDraw(canvas, originX, originY, r, true, cellW, cellH, fabricColor);
    }
}

} // namespace tme
