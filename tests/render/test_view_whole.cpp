// A whole view drawn by the real layers: a small pattern laid out by the
// grid command and redrawn, its layers in order, its cells, back stitch and
// knot on the picture, the sparkle background kept, the over-items-only
// repaint starting from it; and pictures of the window at three zooms
// (written as PNG files into the folder named by TM_SHOTS, when set).
#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <QPixmap>

#include "PipelineTestSupport.h"
#include "RenderTestSupport.h"
#include "core/c_Config.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_GridCommands.h"
#include "render/b_Redraw.h"
#include "render/b_ViewContext.h"

using namespace tme;
using ptest::PipelineTest;

namespace {

constexpr Color kWholeRed{0x2020E0};    // pen 1 (0xBBGGRR)
constexpr Color kWholeBlue{0xC04010};   // pen 2
constexpr Color kWholeGreen{0x20A020};  // pen 3

class WholeViewTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        savedRuler_ = CfgDspRuler;
        savedBack_ = CfgDispBack;
        savedCentre_ = CfgDispCenC;
        CfgDispBack = -1;   // the fabric's colour behind the cells
        form_.resize(520, 380);
        doc_.FabricX = doc_.FabricY = 14;
        doc_.Pens.resize(4);
        doc_.PenCount = 3;
        const Color colours[4] = {Color(0xF0F0F0), kWholeRed, kWholeBlue, kWholeGreen};
        for (int p = 0; p <= 3; ++p) {
            PalEnt& pen = doc_.Pens[static_cast<size_t>(p)];
            for (int i = 0; i <= 4; ++i) pen.Colors[i] = colours[p];
            pen.Colors[-1] = Color(0xFFFFFF);
            pen.Symbol = static_cast<int16_t>(64 + p);
            pen.SymbolFont = "Arial";
        }
        // A red block, a blue column with half stitches, a green corner.
        for (int16_t y = 2; y <= 6; ++y)
            for (int16_t x = 2; x <= 8; ++x) doc_.CellGrid(x, y) = CellRecordIntern(doc_.CellRecords, {1, 1, 1, 1, 0});
        for (int16_t y = 2; y <= 9; ++y) doc_.CellGrid(12, y) = CellRecordIntern(doc_.CellRecords, {2, 0, 0, 2, 0});
        doc_.CellGrid(20, 10) = CellRecordIntern(doc_.CellRecords, {3, 3, 3, 3, 0});
        doc_.BackStitches = {BSRecord{}, BSRecord{4, 30, 14, 14, 2, 0}};
        doc_.BackStitchCount = 1;
        doc_.PointRecords = {PointRecord{}, PointRecord{}};
        doc_.PointRecords[1].X = 30;
        doc_.PointRecords[1].Y = 6;
        doc_.PointRecords[1].Pen = 3;
        doc_.PointCount = 1;
    }
    void TearDown() override {
        CfgDspRuler = savedRuler_;
        CfgDispBack = savedBack_;
        CfgDispCenC = savedCentre_;
        PipelineTest::TearDown();
    }
    // The view's pixel at the middle of cell (x, y) (1-based) as drawn.
    Color CellMiddle(int x, int y) const {
        const WindowSlot& w = WindowTable[1];
        const float cell = doc_.ZoomX[0] / TwipsPerPixelX;
        const int px = static_cast<int>((x - w.ViewFirst[0] - 0.5f) * cell);
        const int py = static_cast<int>((y - w.ViewFirst[1] - 0.5f) * cell);
        return rtest::At(*view_, px, py);
    }
    int16_t savedRuler_ = 0, savedBack_ = 0, savedCentre_ = 0;
};

} // namespace

TEST_F(WholeViewTest, AWholeRedrawDrawsEveryLayerOnceInOrderOntoTheView) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    doc_.Zoom = 2.0f;
    all_.clear();
    DrawGrid(doc_, view_, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(doc_.Working, 0);
    EXPECT_GE(doc_.DrawTime, 0);
    // The layers' own entries, in the pipeline's order.
    const auto first = [&](const std::string& layer) {
        return std::find(all_.begin(), all_.end(), layer) - all_.begin();
    };
    const auto n = static_cast<std::ptrdiff_t>(all_.size());
    for (const char* layer : {"base items", "DrawOverItems", "DrawMarkers", "DrawCenterMark"})
        EXPECT_LT(first(layer), n) << layer;
    EXPECT_LT(first("base items"), first("Redraw>DrawUnderItems 0"));
    EXPECT_LT(first("Redraw>DrawUnderItems 0"), first("DrawOverItems"));
    EXPECT_LT(first("DrawOverItems"), first("DrawMarkers"));
    EXPECT_LT(first("DrawMarkers"), first("DrawCenterMark"));
    // The cells in their pens' colours, the fabric around them.
    EXPECT_EQ(CellMiddle(5, 4), kWholeRed);
    EXPECT_EQ(CellMiddle(20, 10), kWholeGreen);
    EXPECT_NE(CellMiddle(16, 8), kWholeRed);
    // The finished view is the picture and the sparkle background.
    ASSERT_TRUE(view_->HasPicture());
    EXPECT_EQ(sparkle_->BackSize[0], view_->PixelWidth());
    // Over-items only: the stitches come back from the saved view.
    view_->ImageRef().fill(0);
    Redraw(doc_, 0, -1);
    EXPECT_EQ(CellMiddle(5, 4), kWholeRed);
}

TEST_F(WholeViewTest, PicturesOfTheWindowAtThreeZooms) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    // The pictures go to the build folder's shots on every run.
    const std::string folder = tmtest::ShotsDir();
    QDir().mkpath(QString::fromStdString(folder));
    // The window as it shows a pattern: rulers along the view, symbols in
    // the cells, the centre mark.
    PictureBox* rulerH = new PictureBox(&form_);
    PictureBox* rulerV = new PictureBox(&form_);
    doc_.Ruler1[0] = rulerH;
    doc_.Ruler2[0] = rulerV;
    WindowTable[1].ShowSymbols = 1;
    CfgDispCenC = -1;
    CfgDspRuler = 1;   // flat white strips (the skinned ones need a loaded skin)
    int lastWidth = 0;
    for (float zoom : {1.0f, 2.0f, 4.0f}) {
        doc_.Zoom = zoom;
        DrawGrid(doc_, view_, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
        EXPECT_EQ(doc_.Working, 0) << zoom;
        EXPECT_GE(view_->PixelWidth(), lastWidth) << zoom;
        lastWidth = view_->PixelWidth();
        const QPixmap shot = form_.grab();
        const std::string name = folder + "/view-zoom-" + std::to_string(static_cast<int>(zoom)) + ".png";
        EXPECT_TRUE(shot.save(QString::fromStdString(name), "PNG")) << name;
        EXPECT_TRUE(view_->Image().save(
            QString::fromStdString(folder + "/view-only-zoom-" + std::to_string(static_cast<int>(zoom)) + ".png"),
            "PNG"));
    }
}
