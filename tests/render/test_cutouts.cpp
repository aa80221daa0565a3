// Cut-out windows on the view: the source frame, the window's copy inside
// its shape, outlines, and the window's nested drawing leaving the drawing
// situation, the host controls and the work pictures as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "core/b_Colors.h"
#include "platform/Errors.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_Cutouts.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"

using namespace tme;

namespace {

constexpr Color kFabric{0xE0F0F0};
constexpr Color kCanvasGrey{0x808080};
constexpr Color kRendered{0x0000FF};

// Pen field of a cut-out record.
int16_t CutoutPen(int scale, int shape, int outline) {
    return static_cast<int16_t>(scale | (shape << 2) | (outline << 4));
}

BSRecord Record(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t pen, uint8_t kind) {
    BSRecord r;
    r.X1 = x1;
    r.Y1 = y1;
    r.X2 = x2;
    r.Y2 = y2;
    r.Pen = pen;
    r.Style = kind;
    return r;
}

struct CutoutCanvas {
    rtest::Tpp15 tpp;
    DrawSurface canvas;
    CutoutCanvas() {
        Render = RenderFlags{};
        rtest::Size(canvas, 120, 90, kCanvasGrey);
        canvas.SetFillStyle(vbFSTransparent);
    }
    ~CutoutCanvas() { Render = RenderFlags{}; }
    // The rendering a window copies: w x h pixels of one colour.
    static void Rendering(int w, int h) {
        PictureBox& pic0 = WorkPicture(WorkPictureKind::XFerPI, 0);
        pic0.SetSize(w * 15.0f, h * 15.0f);
        pic0.ImageRef().fill(ColorToQRgb(kRendered));
    }
};

} // namespace

TEST(Cutouts, TheSourceFrameSpansWholeCellsInTheFabricsContrast) {
    CutoutCanvas c;
    const Color line = ContrastColor(kFabric);
    // Columns 2..4, rows 2..3 at 10 pixels per cell, view origin 0: pixels
    // 10..40 across (one past column 4), 10..30 down.
    const BSRecord thin = Record(4, 4, 8, 6, CutoutPen(0, 0, 1), 50);
    LineRecordDraw(c.canvas, 0, 0, {BSRecord{}, thin}, 1, 150.0f, 150.0f, kFabric);
    EXPECT_EQ(rtest::At(c.canvas, 10, 20), line);
    EXPECT_EQ(rtest::At(c.canvas, 40, 20), line);
    EXPECT_EQ(rtest::At(c.canvas, 25, 10), line);
    EXPECT_EQ(rtest::At(c.canvas, 25, 30), line);
    EXPECT_EQ(rtest::At(c.canvas, 41, 20), kCanvasGrey);
    EXPECT_EQ(rtest::At(c.canvas, 25, 20), kCanvasGrey);   // not filled
    EXPECT_EQ(c.canvas.DrawWidth(), 1);

    // Scrolled one column: everything 10 pixels to the left.
    CutoutCanvas d;
    LineRecordDraw(d.canvas, 1, 0, {BSRecord{}, thin}, 1, 150.0f, 150.0f, kFabric);
    EXPECT_EQ(rtest::At(d.canvas, 0, 20), line);
    EXPECT_EQ(rtest::At(d.canvas, 30, 20), line);

    // No outline: nothing at all.
    CutoutCanvas e;
    const QImage before = e.canvas.Image().copy();
    LineRecordDraw(e.canvas, 0, 0, {BSRecord{}, Record(4, 4, 8, 6, CutoutPen(0, 1, 0), 50)}, 1, 150, 150, kFabric);
    EXPECT_EQ(e.canvas.Image(), before);
}

TEST(Cutouts, LargeOutlinesAreAContrastBandWithAFabricLineAndScaleOnPages) {
    struct Case {
        int16_t dpi;
        int outline;
        int outer, inner;   // widths in pixels
    };
    const std::vector<Case> cases{{0, 2, 2, 0}, {0, 3, 3, 1}, {300, 1, 3, 0}, {300, 3, 9, 3}};
    for (const Case& k : cases) {
        CutoutCanvas c;
        Render.Dpi = k.dpi;
        c.canvas.SetDrawWidth(4);
        c.canvas.SetForeColor(Color(0x123456));
        LineRecordDraw(c.canvas, 0, 0, {BSRecord{}, Record(8, 8, 16, 14, CutoutPen(0, 0, k.outline), 50)}, 1,
                       150.0f, 150.0f, kFabric);
        // The left edge at x 30: count the contrast and fabric pixels across it.
        int contrast = 0, fabric = 0;
        for (int x = 20; x < 41; ++x) {
            const Color p = rtest::At(c.canvas, x, 45);
            if (p == ContrastColor(kFabric)) ++contrast;
            if (p == kFabric) ++fabric;
        }
        EXPECT_EQ(contrast + fabric, k.outer) << k.dpi << " " << k.outline;
        EXPECT_EQ(fabric, k.inner) << k.dpi << " " << k.outline;
        EXPECT_EQ(c.canvas.DrawWidth(), 4);
        EXPECT_EQ(c.canvas.ForeColor(), Color(0x123456));
    }
}

TEST(Cutouts, AWindowShowsItsRenderingInsideItsShapeOnly) {
    for (int shape = 0; shape < 4; ++shape) {
        CutoutCanvas c;
        CutoutCanvas::Rendering(60, 40);
        // The window's corner at cell (2, 2): pixels (10, 10) to (70, 50).
        CutoutShapeDraw(c.canvas, 0, 0, Record(4, 4, 0, 0, CutoutPen(2, shape, 0), 51), true, 150.0f, 150.0f,
                        kFabric);
        EXPECT_EQ(rtest::At(c.canvas, 40, 30), kRendered) << shape;
        EXPECT_EQ(rtest::At(c.canvas, 9, 30), kCanvasGrey) << shape;
        EXPECT_EQ(rtest::At(c.canvas, 70, 30), kCanvasGrey) << shape;
        // The rectangle's corners: the rendering for a rectangle, the canvas
        // for an ellipse (and the first zigzag's cut top-left corner).
        if (shape != 3) {
            EXPECT_EQ(rtest::At(c.canvas, 10, 10) == kRendered, shape == 0) << shape;
        }
        if (shape < 2) EXPECT_EQ(rtest::At(c.canvas, 69, 49) == kRendered, shape == 0) << shape;
    }
    // Framed: the frame runs one pixel outside the rendering.
    CutoutCanvas c;
    CutoutCanvas::Rendering(60, 40);
    CutoutShapeDraw(c.canvas, 0, 0, Record(4, 4, 0, 0, CutoutPen(0, 0, 1), 51), true, 150.0f, 150.0f, kFabric);
    EXPECT_EQ(rtest::At(c.canvas, 10, 30), ContrastColor(kFabric));
    EXPECT_EQ(rtest::At(c.canvas, 70, 30), ContrastColor(kFabric));
    EXPECT_EQ(rtest::At(c.canvas, 40, 50), ContrastColor(kFabric));
    EXPECT_EQ(rtest::At(c.canvas, 40, 30), kRendered);
}

TEST(Cutouts, TheZigzagTablesAreClosedSquareOutlines) {
    for (const auto& p : CutoutZigzag1) {
        EXPECT_LE(std::abs(p[0]), 0.5f);
        EXPECT_LE(std::abs(p[1]), 0.5f);
        EXPECT_TRUE(std::abs(p[0]) >= 0.47f || std::abs(p[1]) >= 0.47f);
    }
    for (size_t i = 0; i < CutoutZigzag2.size(); ++i) {
        const auto& p = CutoutZigzag2[i];
        const float edge = std::max(std::abs(p[0]), std::abs(p[1]));
        EXPECT_FLOAT_EQ(edge, i % 2 == 0 ? 0.5f : 0.475f) << i;
    }
}

TEST(Cutouts, AWindowsNestedDrawingPutsEverythingBack) {
    rtest::Tpp15 tpp;
    WindowTableReset();
    ObjectTableReset();
    ObjectHost = {};
    const int16_t slot = ObjectCreate(1, "doc", -1, 0, 0, 1, 1, 0, 0);
    std::shared_ptr<c_Object> doc = ObjectTable[slot].Obj;
    doc->Width = 20;
    doc->Height = 20;
    PictureBox view;
    doc->ViewPicture[0] = &view;
    WindowTable[1].InUse = -1;
    WindowTable[1].ObjIndex = slot;
    CurrentWindow = 1;

    Render = RenderFlags{};
    Render.WindowPass = -1;   // put back as it was, not cleared
    Render.OriginX = 3;
    Render.CellSize = {90.0f, 80.0f};
    DrawSurface canvas;
    rtest::Size(canvas, 100, 100, kCanvasGrey);
    const std::vector<BSRecord> records{BSRecord{}, Record(2, 2, 8, 8, CutoutPen(0, 1, 1), 50),
                                        Record(20, 20, 0, 0, CutoutPen(2, 1, 1), 51)};
    EXPECT_NO_THROW(LineRecordDraw(canvas, 0, 0, records, 2, 150.0f, 150.0f, kFabric));
    EXPECT_EQ(Render.WindowPass, -1);
    EXPECT_EQ(Render.OriginX, 3);
    EXPECT_EQ(Render.CellSize[0], 90.0f);
    EXPECT_EQ(Render.Active, 0);
    EXPECT_EQ(Render.NestedDrawing, 0);
    EXPECT_EQ(doc->ViewPicture[0].data(), &view);
    EXPECT_EQ(doc->ControlsPushed, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(WorkPicture(WorkPictureKind::XFerPI, i).PixelWidth(), 1) << i;

    // A failure inside the window's drawing (no level left to save the host
    // controls in) reaches the caller with everything put back.
    doc->ClassPushControls();
    doc->ClassPushControls();
    EXPECT_EQ(tmtest::ErrorOf([&] { LineRecordDraw(canvas, 0, 0, records, 2, 150.0f, 150.0f, kFabric); }),
              ErrSubscript);
    EXPECT_EQ(Render.Active, 0);
    EXPECT_EQ(Render.NestedDrawing, 0);
    EXPECT_EQ(Render.WindowPass, -1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(WorkPicture(WorkPictureKind::XFerPI, i).PixelWidth(), 1) << i;
    doc->ClassPopControls();
    doc->ClassPopControls();
    EXPECT_EQ(doc->ViewPicture[0].data(), &view);

    // Damaged lists draw nothing: a window with no source before it, a
    // source area outside the pattern, an index outside the list.
    const std::vector<std::vector<BSRecord>> damaged{
        {BSRecord{}, Record(20, 20, 0, 0, CutoutPen(0, 0, 1), 51)},
        {BSRecord{}, Record(2, 2, 8, 8, CutoutPen(0, 0, 1), 1), Record(20, 20, 0, 0, CutoutPen(0, 0, 1), 51)},
        {BSRecord{}, Record(2, 2, 80, 8, CutoutPen(0, 0, 1), 50), Record(20, 20, 0, 0, CutoutPen(0, 0, 1), 51)},
        {BSRecord{}, Record(-6, 2, 8, 8, CutoutPen(0, 0, 1), 50), Record(20, 20, 0, 0, CutoutPen(0, 0, 1), 51)},
        {BSRecord{}, Record(8, 8, 2, 2, CutoutPen(0, 0, 1), 50), Record(20, 20, 0, 0, CutoutPen(0, 0, 1), 51)},
    };
    for (const auto& list : damaged) {
        DrawSurface blank;
        rtest::Size(blank, 100, 100, kCanvasGrey);
        const QImage before = blank.Image().copy();
        EXPECT_NO_THROW(LineRecordDraw(blank, 0, 0, list, static_cast<int32_t>(list.size() - 1), 150, 150, kFabric));
        EXPECT_EQ(blank.Image(), before);
    }
    for (int32_t index : {-1, 0, 3, 99}) EXPECT_NO_THROW(LineRecordDraw(canvas, 0, 0, records, index, 150, 150, kFabric));
    CurrentWindow = 0;
    Render = RenderFlags{};
    ObjectTableReset();
    WindowTableReset();
    ObjectHost = {};
}
