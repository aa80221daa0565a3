// The needle path of an embroidery or quilting design over the view: line
// width, positions, the four looks, jumps, the layer filter, the slow
// redraw's marker and cursor, the stitch-point dots and colour-change
// balls; and a picture of a drawn design under build/shots.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <cmath>

#include "RenderTestSupport.h"
#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_EmbDrawing.h"
#include "render/b_Overlay.h"

using namespace tme;

namespace {

const Color kCloth(0x303030);

class EmbDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        WindowTableReset();
        rtest::Size(canvas, 120, 100, kCloth);
        o.Width = 10;
        o.Height = 8;
        o.Pens.resize(4);
        for (int p = 0; p <= 3; ++p) {
            o.Pens[static_cast<size_t>(p)].Colors[0] = pen[p];
            o.Pens[static_cast<size_t>(p)].Colors[1] = pen[p];
        }
        o.PenCount = 3;
        saved_ = {CfgDspEmbBH, CfgDspEmbWd, CfgDspEmb3D, CfgDspEmbJs, CfgDspEmbSp, CfgDspEmbCm};
        CfgDspEmbBH = 0;
        CfgDspEmbWd = 0;
        CfgDspEmb3D = 0;
        CfgDspEmbJs = 0;
        CfgDspEmbSp = 0;
        CfgDspEmbCm = 0;
    }
    void TearDown() override {
        CfgDspEmbBH = saved_[0];
        CfgDspEmbWd = saved_[1];
        CfgDspEmb3D = saved_[2];
        CfgDspEmbJs = saved_[3];
        CfgDspEmbSp = saved_[4];
        CfgDspEmbCm = saved_[5];
        WindowTableReset();
    }
    // Stitch records in tenths of a cell: at 150 twips a cell (10 pixels),
    // coordinate c lies at pixel c - 10.
    void Stitches(const std::vector<PointRecord>& r) {
        o.EmbStitches.assign(1, PointRecord{});
        o.EmbStitches.insert(o.EmbStitches.end(), r.begin(), r.end());
        o.EmbStitchCount = static_cast<int32_t>(r.size());
    }
    void Draw(float cell = 150.0f) {
        DrawOverItems(o, 0, canvas, work, 0, cell, cell, 0, 0, Color(0), Color(0));
    }
    Color At(int x, int y) const { return rtest::At(canvas, x, y); }

    rtest::Tpp15 tpp;
    DrawSurface canvas;
    DrawSurface* work = nullptr;
    c_Object o;
    const Color pen[4] = {Color(0xEEEEEE), Color(0x0000FF), Color(0x00FF00), Color(0xFF0000)};

private:
    std::array<int16_t, 6> saved_{};
};

PointRecord S(int x, int y, int pen, int flag = 0) {
    return PointRecord{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(pen),
                       static_cast<uint8_t>(flag)};
}

} // namespace

TEST_F(EmbDrawing, LineWidthAndPositions) {
    // 150 twips at 15 twips a pixel: width step 0 gives 1.25 (1), 3 gives 5;
    // 2.5 rounds to 2; the white background fixes 7.
    const struct {
        int16_t bh, wd;
        float cell;
        int16_t px;
    } rows[] = {{0, 0, 150, 1}, {0, 3, 150, 5}, {0, 2, 100, 2}, {0, 0, 10, 1}, {-1, 0, 150, 7}, {-1, 3, 3000, 7}};
    for (const auto& r : rows) {
        CfgDspEmbBH = r.bh;
        CfgDspEmbWd = r.wd;
        EXPECT_EQ(EmbLineWidthPx(r.cell), r.px) << r.bh << " " << r.wd << " " << r.cell;
    }
    // Tenths: value 10 on the first edge; hundredths: value 0.
    const auto tenths = EmbPositionTable(true, 10, 8, 150, 120, 0, 0);
    EXPECT_EQ(tenths.size(), 111u);
    EXPECT_FLOAT_EQ(tenths[10][0], 0.0f);
    EXPECT_FLOAT_EQ(tenths[25][1], 180.0f);
    const auto hundredths = EmbPositionTable(false, 10, 8, 150, 150, 2, 0);
    EXPECT_EQ(hundredths.size(), 2001u);
    EXPECT_FLOAT_EQ(hundredths[0][0], -300.0f);
    EXPECT_FLOAT_EQ(hundredths[150][1], 225.0f);
    // The cursor of pen 3 at the start of its block: 2700 - 75.
    EXPECT_FLOAT_EQ(EmbSlowCursorTop(3, 40, 40, 12, 15.0f), 2625.0f);
    EXPECT_FLOAT_EQ(EmbSlowCursorTop(1, 5, 0, 10, 15.0f), 1275.0f);   // 900 + 450 - 75
    EXPECT_FLOAT_EQ(EmbSlowCursorTop(1, 1, 0, 3, 15.0f), 1125.0f);    // 1125 snapped stays
    EXPECT_FLOAT_EQ(EmbSlowCursorTop(1, 1, 0, 7, 15.0f), 945.0f);     // 954 snaps to 945
}

TEST_F(EmbDrawing, StitchesJumpsAndTheFirstPoint) {
    // The first record only places the pen; a jump is hidden; the stitches
    // are lines in their pens' colours.
    Stitches({S(20, 30, 1), S(80, 30, 1), S(80, 60, 2, 1), S(20, 60, 2), S(20, 80, 3)});
    Draw();
    EXPECT_EQ(At(40, 20), pen[1]);
    EXPECT_EQ(At(40, 50), pen[2]);
    EXPECT_EQ(At(10, 60), pen[3]);
    EXPECT_EQ(At(70, 35), kCloth);   // the jump
    EXPECT_EQ(At(5, 20), kCloth);    // nothing before the first point
    EXPECT_EQ(canvas.DrawWidth(), 1);
    // Dotted jumps: a one-pixel dotted line in the jump's pen colour.
    CfgDspEmbJs = -1;
    rtest::Size(canvas, 120, 100, kCloth);
    Draw();
    int marked = 0;
    for (int y = 22; y < 48; ++y)
        if (At(70, y) == pen[2]) ++marked;
    EXPECT_GT(marked, 4);
    EXPECT_LT(marked, 26);
    EXPECT_EQ(At(71, 35), kCloth);   // one pixel wide
    // A single record draws nothing.
    Stitches({S(50, 50, 1)});
    rtest::Size(canvas, 120, 100, kCloth);
    Draw();
    for (int y = 0; y < 100; y += 5)
        for (int x = 0; x < 120; x += 5) ASSERT_EQ(At(x, y), kCloth);
}

TEST_F(EmbDrawing, HiddenPensAreSkippedAndTheNextStitchStartsAtTheLastShownPoint) {
    WindowSlot& w = WindowTable[3];
    w.InUse = -1;
    w.SeqLayer = 1;
    w.SeqMode = 0;
    o.OwnerWindow = 3;
    Stitches({S(20, 30, 1), S(80, 30, 2), S(80, 80, 2), S(20, 80, 1)});
    Draw();
    EXPECT_EQ(At(50, 20), kCloth);          // pen 2 hidden
    EXPECT_EQ(At(70, 50), kCloth);
    // (20, 30) to (20, 80) of pen 1, across the hidden records.
    EXPECT_EQ(At(10, 50), pen[1]);
}

TEST_F(EmbDrawing, TheFourLooks) {
    Stitches({S(20, 50, 1), S(110, 50, 1)});
    CfgDspEmbWd = 3;   // 5 pixels
    for (int16_t look : {0, 1, 2, 3}) {
        CfgDspEmb3D = look;
        rtest::Size(canvas, 120, 100, kCloth);
        Draw();
        EXPECT_NE(At(55, 40), kCloth) << look;
        EXPECT_EQ(At(55, 30), kCloth) << look;
        if (look == 0) {
            EXPECT_EQ(At(55, 38), pen[1]);
            EXPECT_EQ(At(55, 40), pen[1]);
        }
        if (look == 1) {
            // Dark shade along the whole line and at its ends, the light
            // one in its middle third, a one-pixel dark line at its centre.
            const Color light = ColorShade(pen[1], 1), dark = ColorShade(pen[1], 4);
            EXPECT_EQ(At(12, 38), dark);
            EXPECT_EQ(At(55, 38), light);
            EXPECT_EQ(At(55, 40), dark);
        }
        EXPECT_EQ(canvas.DrawWidth(), 1);
    }
}

TEST_F(EmbDrawing, RunsInHundredthsInTheColourOfPenOne) {
    o.EmbRuns = {PathPoint{}, PathPoint{100, 100, 0}, PathPoint{500, 100, 0}, PathPoint{500, 600, 1},
                 PathPoint{900, 600, 0}};
    o.EmbRunCount = 4;
    Draw();
    EXPECT_EQ(At(30, 10), pen[1]);
    EXPECT_EQ(At(50, 30), kCloth);   // the jump
    EXPECT_EQ(At(70, 60), pen[1]);
    // Balls and dots of a run: green at the first point, red at the last.
    CfgDspEmbCm = 1;
    rtest::Size(canvas, 120, 100, kCloth);
    Draw();
    const Color g = At(10, 10), r = At(90, 60);
    EXPECT_GT(g.Green(), 150);
    EXPECT_EQ(g.Red(), 0);
    EXPECT_GT(r.Red(), 150);
    EXPECT_EQ(r.Green(), 0);
}

TEST_F(EmbDrawing, StitchPointsAndColourChangeBalls) {
    Stitches({S(20, 20, 1), S(60, 20, 1), S(60, 50, 2, 1), S(100, 50, 2), S(100, 90, 3)});
    CfgDspEmbSp = 1;
    CfgDspEmbWd = 3;   // 5 pixels: dots of 2 pixels radius
    Draw();
    EXPECT_EQ(At(50, 10), Color(0xE0E0E0));                 // a dot at (60, 20)
    EXPECT_EQ(At(50, 40), Color(0xE0E0E0));                 // a jump's position has one too
    EXPECT_EQ(canvas.FillStyle(), vbFSTransparent);
    CfgDspEmbSp = 0;
    CfgDspEmbCm = 1;
    CfgDspEmbWd = 0;
    rtest::Size(canvas, 120, 100, kCloth);
    Draw();
    const Color start = At(10, 10), change = At(50, 40), end = At(90, 80), none = At(45, 10);
    EXPECT_GT(start.Green(), 150);
    EXPECT_EQ(start.Red(), 0);
    EXPECT_GT(change.Red(), 150);
    EXPECT_EQ(change.Red(), change.Green());
    EXPECT_EQ(change.Blue(), 0);
    EXPECT_GT(end.Red(), 150);
    EXPECT_EQ(end.Green(), 0);
    EXPECT_NE(none, Color(0xE0E0E0));
    EXPECT_EQ(none, pen[1]);                                 // no ball at (60, 20)
    // A pen change at the last stitch gives the red ball only; one stitch
    // gives a red ball over a green one.
    Stitches({S(50, 50, 1)});
    rtest::Size(canvas, 120, 100, kCloth);
    Draw();
    EXPECT_GT(At(40, 40).Red(), 150);
    EXPECT_EQ(At(40, 40).Green(), 0);
    // Both settings off: the fill style is not touched.
    CfgDspEmbCm = 0;
    canvas.SetFillStyle(vbFSSolid);
    Draw();
    EXPECT_EQ(canvas.FillStyle(), vbFSSolid);
}

TEST_F(EmbDrawing, SlowRedrawMovesTheMarkerAndTheCursorThenEnds) {
    QWidget host;
    host.resize(400, 400);
    QWidget marker(&host), cursor(&host), strip(&host);
    o.HandleShapes[1] = &marker;
    o.SlowIndicator[0] = &cursor;
    o.SequencePicture[0] = &strip;
    o.SlowDraw = {1, 2};
    o.SlowRows = {{0, 0}, {1, 2}, {3, 2}};
    o.SlowValue = -3000;
    cursor.show();
    Stitches({S(20, 20, 1), S(60, 20, 1), S(60, 50, 2), S(100, 50, 2)});
    Draw();
    EXPECT_EQ(o.SlowDraw[0], 0);
    EXPECT_TRUE(marker.isHidden());
    EXPECT_TRUE(cursor.isHidden());
    EXPECT_EQ(marker.property("FillColor").toUInt(), static_cast<uint>(ColorToQRgb(Color(0x80FFFF))));
    // Last item: (100, 50) at pixel (90, 40); the marker's corner 8 pixels
    // up and left of it.
    EXPECT_EQ(marker.pos(), QPoint(82, 32));
    // Pen 2, item 4 of its block 3..4: 1800 + 450 - 75 = 2175 twips = 145 px;
    // the strip at 825 - 2175 = -1350 twips = -90 px.
    EXPECT_EQ(cursor.y(), 145);
    EXPECT_EQ(strip.y(), -90);
    // Without a slow redraw nothing moves.
    marker.move(0, 0);
    Draw();
    EXPECT_EQ(marker.pos(), QPoint(0, 0));
}

// A design drawn in the shaded look with its balls, saved as a picture.
TEST_F(EmbDrawing, PictureOfADrawnDesign) {
    o.Width = 30;
    o.Height = 30;
    rtest::Size(canvas, 300, 300, Color(0xF0F0F0));
    std::vector<PointRecord> r;
    for (int k = 0; k < 240; ++k) {
        const double a = k * 0.21, radius = 20 + k * 0.55;
        r.push_back(S(160 + static_cast<int>(radius * std::cos(a)), 160 + static_cast<int>(radius * std::sin(a)),
                      1 + k / 80, k % 80 == 0 && k > 0 ? 1 : 0));
    }
    Stitches(r);
    CfgDspEmb3D = 1;
    CfgDspEmbWd = 1;
    CfgDspEmbCm = 1;
    Draw();
    int drawn = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if (rtest::At(canvas, x, y) != Color(0xF0F0F0)) ++drawn;
    EXPECT_GT(drawn, 3000);
    const QString dir = QCoreApplication::applicationDirPath() + "/../shots";
    QDir().mkpath(dir);
    EXPECT_TRUE(canvas.Image().save(dir + "/emb_design.png"));
}
