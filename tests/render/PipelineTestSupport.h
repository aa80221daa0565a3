#pragma once
// The fixture of the redraw and grid-command tests: a window with its
// document object, view box and sparkle animator in the stand-in tables,
// placed objects on demand, and the layer trace recording the redraw's own
// steps ("Redraw>" left off) and every layer entered.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QWidget>

#include "RenderTestSupport.h"
#include "core/c_Config.h"
#include "pattern/ObjectTestSupport.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_BackStitches.h"
#include "render/b_Redraw.h"
#include "render/b_ViewContext.h"
#include "render/c_Sparkle.h"

namespace ptest {

using namespace tme;


using Steps = std::vector<std::string>;

// The layers of the whole view are all built (else the tests that run a full
// redraw wait for them).
inline bool PipelineLayersBuilt() {
    try {
        BackStitchWidthFactor(0);
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}
#define REQUIRE_LAYERS()                                                                  \
    if (!ptest::PipelineLayersBuilt()) GTEST_SKIP() << "the layers of the view are not built yet"

class PipelineTest : public tmtest::ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        saved_ = {CfgSparkles, CfgOriRuler, CfgStcRuler, CfgDispGrdC, CfgDispStyl, CfgDispObOl};
        CfgOriRuler = 0;
        CfgStcRuler = 0;
        CfgDispGrdC = 3;
        CfgDispStyl = 0;
        Render = RenderFlags{};
        doc_.Width = 20;
        doc_.Height = 10;
        doc_.CellGrid.Redim(20, 10);
        doc_.Zoom = 1.5f;
        doc_.ZoomX[0] = doc_.ZoomY[0] = 150.0f;
        Attach(doc_, 1, 1);
        WindowSlot& w = WindowTable[1];
        w.ViewCount = {20, 10};
        sparkle_ = std::make_shared<c_Sparkle>();
        w.Sparkle = sparkle_;
        rtest::Size(sparkleBack_, 1, 1);
        sparkle_->ClassIni(sparkleBack_, sparkleSprites_);
        view_ = new PictureBox(&form_);
        view_->SetPixelSize(200, 100);
        doc_.ViewPicture[0] = view_;
        ViewLayerTrace = [this](const char* layer) {
            const std::string s(layer);
            all_.push_back(s);
            if (s.rfind("Redraw>", 0) == 0) steps_.push_back(s.substr(7));
            if (s == "Redraw>Begin") busyInside_ = doc_.Working;
            if (s == throwAt_) throw std::runtime_error("a layer failed");
        };
    }
    void TearDown() override {
        ViewLayerTrace = nullptr;
        Render = RenderFlags{};
        CfgSparkles = saved_[0];
        CfgOriRuler = saved_[1];
        CfgStcRuler = saved_[2];
        CfgDispGrdC = saved_[3];
        CfgDispStyl = saved_[4];
        CfgDispObOl = saved_[5];
        ObjectTest::TearDown();
    }
    // A placed object in table slot `slot` at (x, y), of the kind and layer.
    c_Object& Place(int16_t slot, uint8_t kind, uint8_t layer, int16_t x = 2, int16_t y = 2) {
        placed_.push_back(std::make_unique<c_Object>());
        c_Object& p = *placed_.back();
        p.Width = p.Height = 3;
        p.CellGrid.Redim(3, 3);
        Attach(p, 1, slot, false);
        ObjectTableRecord rec;
        rec.Kind = kind;
        rec.Layer = layer;
        rec.PosX = x;
        rec.PosY = y;
        rec.SizeW = rec.SizeH = 3;
        tables_.SetRecord(slot, rec);
        doc_.CharmPlacements.push_back(CharmPlace{slot, x, y, 3, 3, 0});
        doc_.CharmPlaceCount = static_cast<int32_t>(doc_.CharmPlacements.size()) - 1;
        return p;
    }
    Steps Run(int16_t overOnly = 0) {
        steps_.clear();
        Redraw(doc_, 0, overOnly);
        return steps_;
    }

    c_Object doc_;
    std::vector<std::unique_ptr<c_Object>> placed_;
    QWidget form_;
    PictureBox* view_ = nullptr;
    std::shared_ptr<c_Sparkle> sparkle_;
    DrawSurface sparkleBack_, sparkleSprites_;
    Steps steps_, all_;
    std::string throwAt_;
    int16_t busyInside_ = 0;
    std::array<int16_t, 6> saved_{};
};


} // namespace ptest
