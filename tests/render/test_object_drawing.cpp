// Floating objects drawn into their box (the view under it, the frame, the
// handles, the bright pass), the bright pass itself, object thumbnails, the
// hover highlight of placed objects and the mark of a hovered line record.
#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <vector>

#include <QWidget>

#include "RenderTestSupport.h"
#include "core/c_Config.h"
#include "pattern/ObjectTestSupport.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_ObjectDrawing.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"
#include "render/c_Sparkle.h"

using namespace tme;
using tmtest::ErrorOf;

namespace {

// A colour brightened as the bright pass does: 32 more on each channel.
Color Brighter(Color c) {
    auto up = [](uint32_t v) { return std::min<uint32_t>(v + 32, 255); };
    return RGB(up(c.value & 0xFF), up((c.value >> 8) & 0xFF), up((c.value >> 16) & 0xFF));
}

// Checks that after differs from before exactly in the bright pass over the
// rectangle x1..x2, y1..y2 (pixels x1 + 1 .. x2 one-based, mask column 0 on
// the first of them) where the mask byte is 0, leaving out a border of
// margin pixels; the number of pixels brightened.
int BrightenedUnder(const QImage& before, const QImage& after, const PixelMaskGrid& mask, int x1, int y1, int x2,
                    int y2, int margin = 0) {
    EXPECT_EQ(before.size(), after.size());
    int brightened = 0;
    for (int y = margin; y < before.height() - margin; ++y)
        for (int x = margin; x < before.width() - margin; ++x) {
            const int mx = x - x1, my = y - y1;
            const bool under = x < x2 && y < y2 && mx >= 0 && my >= 0 && mx < mask.W && my < mask.H &&
                               mask.At(mx, my) == 0;
            const Color was = rtest::At(before, x, y);
            if (rtest::At(after, x, y) != (under ? Brighter(was) : was)) {
                ADD_FAILURE() << "pixel " << x << ", " << y << (under ? " not brightened" : " changed");
                return -1;
            }
            brightened += under ? 1 : 0;
        }
    return brightened;
}

class ObjectDrawingTest : public tmtest::ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        savedObOl_ = CfgDispObOl;
        savedStyle_ = CfgDispStyl;
        CfgDispObOl = 0;
        CfgDispStyl = 0;
        Render = RenderFlags{};
        doc_.Width = 30;
        doc_.Height = 20;
        doc_.CellGrid.Redim(30, 20);
        doc_.ZoomX[0] = doc_.ZoomY[0] = 150.0f;
        Attach(doc_, 1, 1);
        WindowTable[1].ViewCount = {30, 20};
        view_ = new PictureBox(&form_);
        view_->SetPixelSize(300, 200);
        view_->ImageRef().fill(qRgb(10, 200, 30));
        box_ = new PictureBox(&form_);
        box_->Move(15.0f * 40, 15.0f * 20, 15.0f * 50, 15.0f * 40);   // 50 x 40 pixels at (40, 20)
        doc_.ViewPicture[0] = view_;
        doc_.ObjectBox[0] = box_;
        for (size_t k : {size_t(4), size_t(5)}) {
            shapes_[k - 4] = new QWidget(&form_);
            doc_.HandleShapes[k] = shapes_[k - 4];
        }
    }
    void TearDown() override {
        CfgDispObOl = savedObOl_;
        CfgDispStyl = savedStyle_;
        Render = RenderFlags{};
        ObjectTest::TearDown();
    }
    // A floating object of w x h cells in table slot, of the kind.
    c_Object& Floating(int16_t slot, uint8_t kind, int16_t w = 5, int16_t h = 4) {
        objects_.push_back(std::make_unique<c_Object>());
        c_Object& f = *objects_.back();
        f.Width = w;
        f.Height = h;
        f.CellGrid.Redim(w, h);
        Attach(f, 1, slot, false);
        tables_.Slot(slot).FloatKind = kind;
        tables_.Slot(slot).SizeW = w;
        tables_.Slot(slot).SizeH = h;
        tables_.Slot(slot).PosX = 5;   // over the box: 10-pixel cells from (40, 20)
        tables_.Slot(slot).PosY = 3;
        return f;
    }

    rtest::Tpp15 tpp_;
    c_Object doc_;
    std::vector<std::unique_ptr<c_Object>> objects_;
    QWidget form_;
    PictureBox* view_ = nullptr;
    PictureBox* box_ = nullptr;
    std::array<QWidget*, 2> shapes_{};
    int16_t savedObOl_ = 0, savedStyle_ = 0;
};

} // namespace

TEST_F(ObjectDrawingTest, ABoxShowsTheViewUnderItFramedWithHandlesForASelectedPiece) {
    c_Object& f = Floating(2, 0);
    view_->ImageRef().setPixel(40 + 25, 20 + 20, qRgb(250, 0, 0));   // under the box's middle
    doc_.EditObject = 2;
    DrawObject(doc_, 2, 0, false);
    const QImage& im = box_->Image();
    ASSERT_EQ(im.width(), 50);
    EXPECT_EQ(rtest::At(*box_, 25, 20), Color(0x0000FA));   // the view's pixel, copied
    EXPECT_EQ(rtest::At(*box_, 30, 30), RGB(10, 200, 30));
    // The frame: black three pixels wide around the box, white dots on it.
    EXPECT_EQ(rtest::At(*box_, 25, 0), Color(0));
    bool white = false;
    for (int x = 5; x < 45; ++x) white = white || rtest::At(*box_, x, 1) == Color(0xFFFFFF);
    EXPECT_TRUE(white);
    // Handles: light yellow at the corners, light green at the sides' middles.
    EXPECT_EQ(rtest::At(*box_, 3, 3), Color(0x80FFFF));
    EXPECT_EQ(rtest::At(*box_, 25, 3), Color(0x80FF80));
    EXPECT_EQ(rtest::At(*box_, 46, 36), Color(0x80FFFF));
    ASSERT_TRUE(box_->HasPicture());
    EXPECT_EQ(box_->Picture().pixel(3, 3), im.pixel(3, 3));
    EXPECT_EQ(f.PixelMask.W, 50);   // the object's mask, made for its box
}

TEST_F(ObjectDrawingTest, ACharmGetsTheFrameButNoHandlesAndNothingIsDrawnForNoObject) {
    Floating(3, 1);
    doc_.EditObject = 3;
    DrawObject(doc_, 3, 0, false);
    EXPECT_EQ(rtest::At(*box_, 25, 0), Color(0));
    EXPECT_NE(rtest::At(*box_, 3, 3), Color(0x80FFFF));
    box_->ImageRef().fill(qRgb(1, 1, 1));
    DrawObject(doc_, 0, 0, false);
    DrawObject(doc_, 9, 0, false);   // a free record
    DrawObject(doc_, 1, 0, false);   // the document itself
    EXPECT_EQ(rtest::At(*box_, 25, 0), RGB(1, 1, 1));
}

TEST_F(ObjectDrawingTest, TheBrightPassRunsWhenTheSettingsAskAndNeverWhileRendering) {
    c_Object& f = Floating(2, 0);
    DrawObject(doc_, 2, 0, false);
    const QImage plain = box_->Image().copy();
    CfgDispObOl = 2;
    DrawObject(doc_, 2, 0, false);
    // The whole box under the object's own mask (the frame is drawn over it).
    EXPECT_GT(BrightenedUnder(plain, box_->Image(), f.PixelMask, 1, 1, 50, 40, 3), 0);
    Render.Active = -1;
    DrawObject(doc_, 2, 0, false);
    EXPECT_EQ(box_->Image(), plain);
}

TEST_F(ObjectDrawingTest, ItemsOnlyKeepsTheBoxBackgroundWithoutFrame) {
    Floating(2, 0);
    box_->ImageRef().fill(qRgb(9, 9, 9));
    DrawObject(doc_, 2, 0, true);
    EXPECT_EQ(rtest::At(*box_, 25, 0), RGB(9, 9, 9));
    EXPECT_EQ(rtest::At(*box_, 25, 20), RGB(9, 9, 9));
}

TEST_F(ObjectDrawingTest, DrawingFloatingObjectIsRaisedForTheOverItemsOnly) {
    Floating(2, 0);
    std::vector<int16_t> during;
    ViewLayerTrace = [&](const char* layer) {
        if (std::string(layer) == "DrawOverItems") during.push_back(DrawingFloatingObject);
    };
    DrawObject(doc_, 2, 0, false);
    ViewLayerTrace = nullptr;
    EXPECT_EQ(DrawingFloatingObject, 0);
    for (int16_t v : during) EXPECT_EQ(v, -1);
}

TEST_F(ObjectDrawingTest, BrightPassPartsReachThePictureAndTheSparkleBackground) {
    c_Object& f = Floating(2, 1);
    doc_.CharmPlacements.push_back(CharmPlace{2, 3, 3, 5, 4, 0});
    doc_.CharmPlaceCount = 1;
    auto sparkle = std::make_shared<c_Sparkle>();
    DrawSurface back, sprites;
    const Color onPicture(0x336699), onBack(0x204060);
    rtest::Size(back, 10, 10, onBack);
    sparkle->ClassIni(back, sprites);
    WindowTable[1].Sparkle = sparkle;
    DrawSurface picture;
    rtest::Size(picture, 10, 10, onPicture);
    f.PixelMask.Reset(8, 8);
    // Kept on the picture, and through the animator onto its background.
    DrawObjectBright(f, 3, picture, true, 1, 1, 6, 6, 7);
    EXPECT_EQ(rtest::At(picture, 2, 2), Brighter(onPicture));
    EXPECT_EQ(rtest::At(back, 2, 2), Brighter(onBack));
    EXPECT_EQ(rtest::At(picture, 6, 2), onPicture);
    // Putting back restores the picture's saved pixels: the animator's
    // brightening is never the one kept.
    DrawObjectBright(f, 3, picture, false, 1, 1, 6, 6, 0);
    EXPECT_EQ(rtest::At(picture, 2, 2), onPicture);
    // Part 1 alone leaves the animator's background.
    rtest::Size(back, 10, 10, onBack);
    DrawObjectBright(f, 1, picture, true, 1, 1, 6, 6, 0);
    EXPECT_EQ(rtest::At(picture, 2, 2), Brighter(onPicture));
    EXPECT_EQ(rtest::At(back, 2, 2), onBack);
    // A placed object's brightening: under the document's mask of this
    // object, made first, where a charm placed above it hides its pixels.
    c_Object& above = Floating(4, 1);
    above.PixelMask.Reset(2, 2);
    doc_.CharmPlacements.push_back(CharmPlace{4, 3, 3, 1, 1, 0});
    doc_.CharmPlaceCount = 2;
    rtest::Size(picture, 10, 10, onPicture);
    DrawObjectBright(f, 5, picture, true, 1, 1, 6, 6, 0);
    EXPECT_EQ(rtest::At(picture, 2, 2), onPicture);   // under the charm above
    EXPECT_EQ(rtest::At(picture, 5, 5), Brighter(onPicture));
}

TEST_F(ObjectDrawingTest, ThumbnailsFitTheResolutionAndPutTheViewBack) {
    Floating(2, 0, 100, 60);
    doc_.FabricX = doc_.FabricY = 14;
    const float zoomBefore = doc_.ZoomX[0];
    EXPECT_FLOAT_EQ(DrawObjectThumbnail(doc_, 2, 0.0f, Color(0xFFFFFF)), 174.5f);
    EXPECT_EQ(doc_.ControlsPushed, 0);
    EXPECT_EQ(doc_.ObjectBox[0].data(), box_);
    EXPECT_FLOAT_EQ(doc_.ZoomX[0], zoomBefore);
    EXPECT_EQ(Render.Active, 0);
    EXPECT_EQ(Render.ToImage, 0);
    // Halved cells for a negative size; a given size: 0 and the larger side fits it.
    const float r = DrawObjectThumbnail(doc_, 2, -1.0f, Color(0xFFFFFF));
    EXPECT_GT(r, 174.5f);
    EXPECT_FLOAT_EQ(DrawObjectThumbnail(doc_, 2, 3000.0f, Color(0xFFFFFF)), 0.0f);
    // No object, or an object of no cells: refused.
    EXPECT_EQ(ErrorOf([&] { DrawObjectThumbnail(doc_, 7, 0.0f, Color(0)); }), ErrInvalidArgument);
    tables_.Slot(2).SizeW = 0;
    EXPECT_EQ(ErrorOf([&] { DrawObjectThumbnail(doc_, 2, 0.0f, Color(0)); }), ErrInvalidArgument);
    EXPECT_EQ(doc_.ControlsPushed, 0);
}

TEST_F(ObjectDrawingTest, HoverBrightensOncePerPlacementAndRestoresTheOneBefore) {
    CfgDispObOl = 2;
    // Their masks as drawn: the first object leaves its left half uncovered.
    Floating(2, 1).PixelMask.Reset(50, 40);
    for (int y = 0; y <= 40; ++y)
        for (int x = 0; x < 25; ++x) objects_[0]->PixelMask.At(x, y) = 255;
    Floating(3, 1).PixelMask.Reset(20, 20);
    doc_.CharmPlacements.push_back(CharmPlace{2, 3, 4, 5, 4, 0});
    doc_.CharmPlacements.push_back(CharmPlace{3, 10, 2, 2, 2, 0});
    doc_.CharmPlaceCount = 2;
    WindowTable[1].ViewFirst = {1, 0};
    const QImage plain = view_->Image().copy();
    DrawObjectNear(doc_, 1);
    // (3 - 1 - 1) x 150 / 15 = 10 ... (3 - 1 + 5 - 1) x 10 = 60; rows 30 .. 70.
    EXPECT_GT(BrightenedUnder(plain, view_->Image(), MaskWork, 10, 30, 60, 70), 0);
    const QImage once = view_->Image().copy();
    DrawObjectNear(doc_, 1);
    EXPECT_EQ(view_->Image(), once);   // brightened once
    EXPECT_EQ(doc_.NearObjectShown, 1);
    // The next placement: the first put back, the second brightened.
    DrawObjectNear(doc_, 2);
    EXPECT_GT(BrightenedUnder(plain, view_->Image(), MaskWork, 80, 10, 100, 30), 0);
    // The marker shapes lie on the cell rectangle (one pixel more each way).
    EXPECT_FALSE(shapes_[0]->isHidden());
    EXPECT_EQ(shapes_[0]->geometry(), QRect(80, 10, 21, 21));
    DrawObjectNear(doc_, 0);
    EXPECT_TRUE(shapes_[0]->isHidden());
    EXPECT_TRUE(shapes_[1]->isHidden());
    EXPECT_EQ(doc_.NearObjectShown, 0);
    EXPECT_EQ(view_->Image(), plain);
    // Setting 16: no marker shapes; a placement that does not exist: none.
    CfgDispObOl = 16;
    DrawObjectNear(doc_, 2);
    EXPECT_TRUE(shapes_[0]->isHidden());
    DrawObjectNear(doc_, 40);
    EXPECT_EQ(doc_.NearObject, 0);
}

TEST_F(ObjectDrawingTest, TheHotLineIsMarkedOnItsCells) {
    doc_.LineRecords = {BSRecord{}, BSRecord{5, 12, 3, 8, 0, 1}};   // x1 5, x2 12, y1 3, y2 8 (half cells)
    doc_.LineRecordCount = 1;
    ClassSetHotLine(doc_, 1);
    EXPECT_EQ(doc_.HotLine, 1);
    // Left (5 \ 2 - 0 - 1) x 10 = 10 px, top (3 \ 2 - 1) x 10 = 0; width (6 - 2.5 + 1) x 10 = 45,
    // height (4 - 1.5 + 1) x 10 = 35.
    EXPECT_FALSE(shapes_[0]->isHidden());
    EXPECT_EQ(shapes_[1]->geometry(), QRect(10, 0, 45, 35));
    ClassSetHotLine(doc_, 0);
    EXPECT_EQ(doc_.HotLine, 0);
    EXPECT_TRUE(shapes_[0]->isHidden());
    ClassSetHotLine(doc_, 2);   // no such record
    EXPECT_EQ(doc_.HotLine, 0);
}
