// The grid commands: the cell size from the zoom and fabric counts snapped
// to whole pixels (or the renderer's), the placed charms refitted under one
// undo entry, the redraw and the floating objects after it, and the grid
// picture kept as the view's picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PipelineTestSupport.h"
#include "TestSupport.h"
#include "render/b_GridCommands.h"

using namespace tme;
using ptest::PipelineTest;
using ptest::Steps;

TEST_F(PipelineTest, TheGridCommandSnapsTheCellSizeAndRedraws) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    doc_.Zoom = 1.5f;
    doc_.FabricX = doc_.FabricY = 14;
    PictureBox objectBox(&form_);
    steps_.clear();
    DrawGrid(doc_, view_, &objectBox, nullptr, nullptr, nullptr, nullptr, 1 | 4);
    EXPECT_EQ(doc_.ObjectBox[0].data(), &objectBox);
    EXPECT_FLOAT_EQ(doc_.ZoomX[0], 150.0f);
    EXPECT_NEAR(doc_.RulerScale[0], 1.4583f, 1e-4);
    EXPECT_EQ(doc_.NearObject, 0);
    EXPECT_EQ(all_.front(), "DrawGrid");
    EXPECT_NE(WindowTable[1].UpdateFlags & 512, 0);
    // A zoom never set gets its default.
    doc_.Zoom = 0.0f;
    WindowTable[1].UpdateFlags = 256;
    DrawGrid(doc_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_FLOAT_EQ(doc_.Zoom, 1.5f);
    EXPECT_EQ(WindowTable[1].UpdateFlags & 512, 0);
    // Cells under a pixel: a cross-stitch cell becomes one pixel.
    doc_.Zoom = 0.1f;
    doc_.FabricX = doc_.FabricY = 28;
    DrawGrid(doc_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_FLOAT_EQ(doc_.ZoomX[0], 15.0f);
}

TEST_F(PipelineTest, WhileRenderingTheGridCommandTakesTheRenderersCellSizeAndHidesTheView) {
    REQUIRE_LAYERS();
    Render.Active = -1;
    Render.ForPrint = 1;
    Render.CellSize = {60.0f, 60.0f};
    view_->show();
    DrawGrid(doc_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_FLOAT_EQ(doc_.ZoomX[0], 60.0f);
    EXPECT_TRUE(view_->isHidden());
}

TEST_F(PipelineTest, TheGridCommandRefitsPlacedCharmsUnderOneUndoEntry) {
    REQUIRE_LAYERS();
    doc_.FabricX = doc_.FabricY = 14;
    c_Object& a = Place(2, 1, 0, 3, 3);
    c_Object& b = Place(3, 1, 0, 5, 5);
    Place(4, 0, 0);   // a pattern piece: not refitted
    for (c_Object* c : {&a, &b}) {
        c->FabricX = c->FabricY = 28;
        c->CharmExtentX = c->CharmExtentY = 10.0f;
    }
    const int32_t undoBefore = doc_.UndoEntryCount;
    const std::string before = temp_.path() + "/before.kxpat", undone = temp_.path() + "/undone.kxpat";
    doc_.ClassContentSave(before, 0, 1);
    DrawGrid(doc_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(doc_.UndoEntryCount, undoBefore + 1);
    const std::vector<CharmPlace> refitted = doc_.CharmPlacements;
    EXPECT_EQ(a.FabricX, 14);
    EXPECT_EQ(doc_.CharmPlacements[1].Width, tables_.records[2].SizeW);
    EXPECT_EQ(doc_.CharmPlacements[2].X, tables_.records[3].PosX);
    EXPECT_NE(WindowTable[1].UpdateFlags & 2, 0);
    // Undo gives the placements back as they were.
    doc_.UndoLoad();
    doc_.ClassContentSave(undone, 0, 1);
    EXPECT_EQ(tmtest::ReadFile(undone), tmtest::ReadFile(before));
    doc_.CharmPlacements = refitted;
    // Nothing to refit: no entry, no flag.
    WindowTable[1].UpdateFlags = 0;
    const int32_t undoAfter = doc_.UndoEntryCount;
    DrawGrid(doc_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(doc_.UndoEntryCount, undoAfter);
    EXPECT_EQ(WindowTable[1].UpdateFlags & 2, 0);
}

TEST_F(PipelineTest, ForceGridKeepsTheGridAsTheViewsPicture) {
    view_->ImageRef().fill(qRgb(1, 2, 3));
    ForceGrid(doc_);
    ASSERT_TRUE(view_->HasPicture());
    EXPECT_EQ(view_->Picture().pixel(5, 5), view_->Image().pixel(5, 5));
    c_Object unbound;
    ForceGrid(unbound);   // no view: nothing to draw on
}

