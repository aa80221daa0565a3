// The XOR previews of the pattern canvas (the shape tool's line or shape,
// the symmetry axes while their centre is placed, the outline of a detail
// window) when the view is redrawn in the middle of a drag: a scroll or a
// zoom by the keys redraws the canvas, the preview follows the new view, and
// however the gesture ends no trace of any preview is left.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QDir>
#include <QImage>

#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/ObjectTestSupport.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/PictureBox.h"
#include "render/b_Redraw.h"
#include "render/c_Sparkle.h"

using namespace tme;
using namespace tmtest;

namespace {

constexpr int kPpCols = 24;
constexpr int kPpRows = 12;

class PreviewPairs : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ShapeKind = 0;
        SelItemMode = 0;
        FileBusy = 0;
        LibraryBusy = 0;
        c_Object::Editor = {};
        TwipsPerPixelX = 15.0f;
        TwipsPerPixelY = 15.0f;
        o_.Width = kPpCols;
        o_.Height = kPpRows;
        o_.Pens = {PalEnt{}, SamplePen(1), SamplePen(2)};
        o_.Pens[0].Colors[1] = Color(0xFFFFFF);
        o_.PenCount = 2;
        o_.PenPositions = {0, 1, 2};
        o_.CellGrid.Redim(kPpCols, kPpRows);
        // Some stitches, so that the view under the previews is not plain.
        o_.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}};
        for (int y = 1; y <= kPpRows; ++y)
            for (int x = 1; x <= kPpCols; ++x) o_.CellGrid(x, y) = static_cast<int16_t>((x + y) % 3);
        o_.ZoomX[0] = 150.0f;
        o_.ZoomY[0] = 150.0f;
        Attach(o_, 1, 1);
        w_ = &WindowTable[1];
        w_->ViewFirst = {0, 0};
        w_->ViewCount = {kPpCols / 2, kPpRows / 2};
        w_->CurPen = 2;
        w_->Tool = 1;
        canvas_.Move(0, 0, 12 * 150, 6 * 150);
        canvas_.SetBackColor(Color(0x3080C0));
        canvas_.SetForeColor(Color(0x00FFFF));   // what the window's skin gives it
        o_.BindCanvas(&canvas_, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        ShapeKind = 0;
        SelItemMode = 0;
        c_Object::Editor = {};
        ObjectTest::TearDown();
    }

public:
    float Fx(float column) const { return (column - 0.5f - static_cast<float>(w_->ViewFirst[0])) / (kPpCols / 2); }
    float Fy(float row) const { return (row - 0.5f - static_cast<float>(w_->ViewFirst[1])) / (kPpRows / 2); }
    // The canvas of the view (first column, row, cell size) with no preview.
    QImage Clean(int16_t c, int16_t r, float cell) {
        w_->ViewFirst = {c, r};
        o_.ZoomX[0] = o_.ZoomY[0] = cell;
        Redraw(o_, 0, 0);
        return canvas_.Image().copy();
    }

protected:
    c_Object o_;
    WindowSlot* w_ = nullptr;
    PictureBox canvas_;
};

// What is drawn, and how the gesture or the placing ends.
struct PpCase {
    const char* name;
    std::function<void(PreviewPairs&, c_Object&, WindowSlot&)> show;   // at view (0, 0)
    std::function<void(PreviewPairs&, c_Object&, WindowSlot&)> end;
    std::function<bool(const c_Object&)> shown;
};

TEST_F(PreviewPairs, ARedrawInTheDragMovesThePreviewAndLeavesNoTrace) {
    const PpCase cases[] = {
        {"line, ended by a lost release",
         [](PreviewPairs& t, c_Object& o, WindowSlot&) {
             ShapeKind = 1;
             o.MouseDown(1, t.Fx(3), t.Fy(2), 0);
             o.MouseDown(1, t.Fx(7), t.Fy(5), 0);
         },
         [](PreviewPairs&, c_Object& o, WindowSlot&) { o.MouseGestureCancel(); },
         [](const c_Object& o) { return o.ShapeAnchor[2] != 0; }},
        {"circle, ended by the release on its start",
         [](PreviewPairs& t, c_Object& o, WindowSlot&) {
             ShapeKind = 2;
             o.MouseDown(1, t.Fx(4), t.Fy(3), 0);
             o.MouseDown(1, t.Fx(8), t.Fy(5), 0);
         },
         [](PreviewPairs& t, c_Object& o, WindowSlot&) {
             o.MouseDown(1, t.Fx(4), t.Fy(3), 0);   // back on the start: nothing is laid
             o.MouseUp(1, t.Fx(4), t.Fy(3), 0);
         },
         [](const c_Object& o) { return o.ShapeAnchor[2] != 0; }},
        {"rectangle, ended by the hover clean-up",
         [](PreviewPairs& t, c_Object& o, WindowSlot&) {
             ShapeKind = 4;
             o.MouseDown(1, t.Fx(6), t.Fy(4), 0);
             o.MouseDown(1, t.Fx(8), t.Fy(5), 0);
         },
         [](PreviewPairs&, c_Object& o, WindowSlot&) { o.ShapeToolTrack(0, 0); },
         [](const c_Object& o) { return o.ShapeAnchor[2] != 0; }},
        {"symmetry axes, ended by the placing click",
         [](PreviewPairs& t, c_Object& o, WindowSlot& w) {
             w.Symmetry = 3;
             o.ClassSetSymSel(-1);
             o.MouseMove(t.Fx(5), t.Fy(3), 0);
         },
         [](PreviewPairs& t, c_Object& o, WindowSlot&) { o.MouseUp(1, t.Fx(6), t.Fy(4), 0); },
         [](const c_Object& o) { return o.SymPreviewPos[0] != -1.0f; }},
        {"detail window outline, taken back",
         [](PreviewPairs&, c_Object& o, WindowSlot&) {
             SelItemMode = 51;
             o.DetailWide = 3;
             o.DetailHigh = 2;
             o.DrawCursorCell(5, 3);
         },
         [](PreviewPairs&, c_Object& o, WindowSlot&) { o.DrawCursorCell(0, 0); },
         [](const c_Object& o) { return o.ToolPoints[0] != 0; }},
    };
    // The view moves by the scroll keys, or by a zoom step.
    struct View {
        int16_t c, r;
        float cell;
    } const views[] = {{2, 1, 150.0f}, {0, 0, 225.0f}};
    for (const PpCase& k : cases) {
        for (const View& v : views) {
            SCOPED_TRACE(std::string(k.name) + " / view " + std::to_string(v.c) + "," + std::to_string(v.r) + " " +
                         std::to_string(v.cell));
            const QImage after = Clean(v.c, v.r, v.cell);
            const QImage start = Clean(0, 0, 150.0f);
            k.show(*this, o_, *w_);
            ASSERT_TRUE(k.shown(o_));
            ASSERT_NE(canvas_.Image(), start);
            // The redraw of the new view: the preview is drawn again there.
            w_->ViewFirst = {v.c, v.r};
            o_.ZoomX[0] = o_.ZoomY[0] = v.cell;
            Redraw(o_, 0, 0);
            EXPECT_TRUE(k.shown(o_));
            EXPECT_NE(canvas_.Image(), after);
            // A second redraw keeps exactly one preview.
            const QImage moved = canvas_.Image().copy();
            Redraw(o_, 0, 0);
            EXPECT_EQ(canvas_.Image(), moved);
            k.end(*this, o_, *w_);
            EXPECT_FALSE(k.shown(o_));
            EXPECT_EQ(canvas_.Image(), after);
            SelItemMode = 0;
            ShapeKind = 0;
            w_->Symmetry = 0;
        }
    }
}

// The redraw of the over-items restores the view from the sparkles' saved
// background: the previews still stand once, and go without a trace.
TEST_F(PreviewPairs, AnOverItemsRedrawFromTheSparkleBackgroundKeepsOnePreview) {
    PictureBox back, sprites;
    auto sparkle = std::make_shared<c_Sparkle>();
    sparkle->ClassIni(back, sprites);
    w_->Sparkle = sparkle;
    const QImage start = Clean(0, 0, 150.0f);
    for (int16_t kind : {1, 4}) {
        SCOPED_TRACE(kind);
        ShapeKind = kind;
        o_.MouseDown(1, Fx(2), Fy(2), 0);
        o_.MouseDown(1, Fx(6), Fy(5), 0);
        const QImage shown = canvas_.Image().copy();
        ASSERT_NE(shown, start);
        Redraw(o_, 0, -1);
        EXPECT_EQ(canvas_.Image(), shown);
        Redraw(o_, 0, -1);
        EXPECT_EQ(canvas_.Image(), shown);
        o_.MouseGestureCancel();
        EXPECT_EQ(canvas_.Image(), start);
    }
    // The axes while their centre is placed.
    w_->Symmetry = 3;
    o_.ClassSetSymSel(-1);
    o_.MouseMove(Fx(5), Fy(3), 0);
    const QImage axes = canvas_.Image().copy();
    ASSERT_NE(axes, start);
    Redraw(o_, 0, -1);
    EXPECT_EQ(canvas_.Image(), axes);
    o_.DrawSymmetryAxis(0, 0.0f, 0.0f);
    EXPECT_EQ(canvas_.Image(), start);
    Redraw(o_, 0, -1);
    EXPECT_EQ(canvas_.Image(), start);
    ShapeKind = 0;
}

// A redraw that is not for the screen (a picture of the pattern) takes the
// previews off and does not put them back: the picture has none, and the
// next tracking step draws the preview afresh without a trace.
TEST_F(PreviewPairs, APictureRedrawLeavesThePreviewsOut) {
    const QImage start = Clean(0, 0, 150.0f);
    ShapeKind = 5;
    o_.MouseDown(1, Fx(3), Fy(2), 0);
    o_.MouseDown(1, Fx(6), Fy(4), 0);
    ASSERT_NE(canvas_.Image(), start);
    o_.PreviewsLift();
    EXPECT_EQ(canvas_.Image(), start);
    EXPECT_EQ(o_.ShapeAnchor[2], 0);
    // The next step of the drag draws it again; the end takes it back.
    o_.MouseDown(1, Fx(7), Fy(5), 0);
    EXPECT_NE(canvas_.Image(), start);
    o_.PreviewsPut();   // nothing is waiting to be put back any more
    o_.MouseGestureCancel();
    EXPECT_EQ(canvas_.Image(), start);
}

// The zoom commands of the window's menus and keys reach the view: a zoom
// step in the middle of a shape drag redraws the canvas with the preview
// following, and the end of the drag leaves no trace. The slow-redraw
// speeds set the setting and a running slow redraw's pace.
TEST_F(PreviewPairs, ViewCommandsZoomDuringADragAndSetTheSlowRedrawSpeed) {
    const int16_t delay = CfgSewDelay;
    const float zoom = o_.Zoom;
    Clean(0, 0, 150.0f);
    ShapeKind = 1;
    o_.MouseDown(1, Fx(2), Fy(2), 0);
    o_.MouseDown(1, Fx(5), Fy(4), 0);
    ASSERT_NE(o_.ShapeAnchor[2], 0);
    o_.MenuClick(498, "", 0, 0.0f, 0.0f);   // zoom in
    EXPECT_GT(o_.Zoom, zoom);
    // The new view stands without the preview ...
    const QImage clean = canvas_.Image().copy();
    Redraw(o_, 0, 0);
    EXPECT_EQ(canvas_.Image(), clean);
    // ... the drag goes on and draws it at the new view, the end takes it
    // back.
    o_.MouseDown(1, 0.6f, 0.7f, 0);
    EXPECT_NE(canvas_.Image(), clean);
    o_.MouseGestureCancel();
    EXPECT_EQ(canvas_.Image(), clean);
    o_.MenuClick(499, "", 0, 0.0f, 0.0f);   // and out again
    EXPECT_FLOAT_EQ(o_.Zoom, zoom);
    ShapeKind = 0;

    struct {
        int16_t id;
        bool running;
        int16_t delay, step;   // SlowDraw afterwards
    } const speeds[] = {{603, true, 2, 5}, {604, true, 1, 10}, {600, false, 0, 0}, {602, true, 10, 1}};
    for (const auto& k : speeds) {
        SCOPED_TRACE(k.id);
        o_.SlowDraw = {int16_t(k.running ? 100 : 0), int16_t(k.running ? 1 : 0)};
        o_.MenuClick(k.id, "", 0, 0.0f, 0.0f);
        EXPECT_EQ(CfgSewDelay, k.id - 600);
        EXPECT_EQ(o_.SlowDraw, (std::array<int16_t, 2>{k.delay, k.step}));
    }
    CfgSewDelay = delay;
}

// The symmetry axes during the placing of the centre, for the screenshot:
// build/shots/symmetry_axes.png.
TEST_F(PreviewPairs, SymmetryAxesShot) {
    canvas_.Move(0, 0, kPpCols * 300, kPpRows * 300);
    w_->ViewCount = {kPpCols, kPpRows};
    for (int k = 0; k <= 4; ++k) {
        o_.Pens[1].Colors[static_cast<size_t>(k)] = Color(0x3070D0);
        o_.Pens[2].Colors[static_cast<size_t>(k)] = Color(0xC08030);
    }
    Clean(0, 0, 300.0f);
    w_->Symmetry = 3;
    o_.ClassSetSymSel(-1);
    o_.MouseMove(0.4f, 0.6f, 0);
    ASSERT_NE(o_.SymPreviewPos[0], -1.0f);
    QDir().mkpath(QString::fromLatin1(ShotsDir()));
    EXPECT_TRUE(canvas_.Image().save(QString::fromStdString(std::string(ShotsDir()) + "/symmetry_axes.png"), "PNG"));
    o_.DrawSymmetryAxis(0, 0.0f, 0.0f);
}

} // namespace
