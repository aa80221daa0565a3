// Zoom to fit as the running program does it: the pattern window that the
// wiring opens tells the zoom the room it has, so that the whole pattern
// fills it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "EditorTestSupport.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/b_FileCommands.h"
#include "render/b_Zoom.h"

using namespace tme;
using namespace etest;

namespace {

class ZoomFitTest : public EditorTest {
protected:
    void TearDown() override {
        for (int16_t s = 1; s <= kWindowSlotMax; ++s)
            if (UI_Editor* f = EditorOfSlot(s)) f->CloseFromProgram();
        QCoreApplication::processEvents();
        EditorTest::TearDown();
    }
};

// A 20 x 20 pattern in a window of 900 x 640 pixels: the zoom step is the
// largest whose whole-pixel cells fit the room of the window less its scroll
// bars, rulers and side (480 twips across, 720 down), worked out here from
// the window's size; far above the smallest steps.
TEST_F(ZoomFitTest, WholePatternFillsThePatternWindow) {
    LivePattern(20, 20, 2);
    const int16_t slot = WindowOfLive();
    ASSERT_TRUE(PatternWindowShow(slot));
    UI_Editor* form = EditorOfSlot(slot);
    ASSERT_NE(form, nullptr);
    form->resize(900, 640);
    QCoreApplication::processEvents();
    c_Object& o = *ObjectOfWindow(slot);
    o.Zoom = 0.5f;
    o.MenuClick(551, std::string(), 0, 0.0f, 0.0f);   // View > Zoom > Whole pattern
    const float tpp = TwipsPerPixelX;
    const double roomW = form->width() * tpp - 480.0, roomH = form->height() * TwipsPerPixelY - 720.0;
    const double cellPx = std::floor(std::min(roomW / 20.0, roomH / 20.0) / tpp);
    const double z = cellPx * tpp * std::max(o.FabricX, o.FabricY) / 1440.0;
    double want = ZoomSteps[0];
    for (double step : ZoomSteps)
        if (step <= z + 1e-6) want = step;
    EXPECT_FLOAT_EQ(o.Zoom, static_cast<float>(want));
    EXPECT_GE(o.Zoom, 2.0f);
    // The same window twice as high and wide fits a larger step.
    form->resize(1800, 1280);
    QCoreApplication::processEvents();
    const float before = o.Zoom;
    o.MenuClick(551, std::string(), 0, 0.0f, 0.0f);
    EXPECT_GT(o.Zoom, before);
}

} // namespace
