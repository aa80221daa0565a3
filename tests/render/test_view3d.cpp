// The 3-D views of a pattern of four coloured quadrants, each checked by an
// independent computation of its geometry (tests/tools/view3d_check.py: the
// size of the view and, at chosen points of the pattern, where they land and
// in which shade) and kept as build/shots/view3d-kind-N.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "TestSupport.h"
#include "core/b_Controls.h"
#include "core/c_Config.h"
#include "editor/EditorTestSupport.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/PictureBox.h"
#include "render/b_PatternPicture.h"
#include "render/b_PictureEffects.h"
#include "render/b_View3D.h"
#include "render/b_ViewContext.h"

namespace {

using namespace tme;

// Quadrant colours, red in the low byte, and as RRGGBB for the checker.
constexpr uint32_t kQuad[4] = {0x3030D0, 0x30B030, 0xD04040, 0x20C0E0};
std::string Hex(uint32_t c) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return b;
}

class View3DTest : public etest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        saved_ = {CfgQualty3D, CfgDispStyl, CfgDispGrdC};
        CfgQualty3D = 1;   // 10 pixels a cell
        CfgDispStyl = 0;
        CfgDispGrdC = 0;
        Render = RenderFlags{};
    }
    void TearDown() override {
        CfgQualty3D = saved_[0];
        CfgDispStyl = saved_[1];
        CfgDispGrdC = saved_[2];
        EditorTest::TearDown();
    }
    // A w x h pattern whose four quadrants are pens 1..4.
    void Quadrants(int16_t w, int16_t h) {
        etest::LivePattern(w, h, 4);
        for (int i = 1; i <= 4; ++i)
            for (int k = -1; k <= 4; ++k) Pens[static_cast<size_t>(i)].Colors[k] = Color(kQuad[i - 1]);
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x)
                CellGrid(x, y) = static_cast<int16_t>(1 + (x > w / 2 ? 1 : 0) + (y > h / 2 ? 2 : 0));
        WindowOfLive();
    }
    std::string Shot(const DrawSurface& s, int kind) {
        QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
        const std::string path = std::string(tmtest::ShotsDir()) + "/view3d-kind-" + std::to_string(kind) + ".png";
        s.Image().convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path), "PNG");
        return path;
    }
    void Check(int kind, const std::string& png, std::vector<std::string> more = {}) {
        std::vector<std::string> args{std::to_string(kind), png, "80"};
        for (uint32_t c : kQuad) args.push_back(Hex(c));
        args.insert(args.end(), more.begin(), more.end());
        std::string out;
        EXPECT_TRUE(tmtest::RunPython("view3d_check.py", args, &out)) << out;
    }
    static void ExpectWorkCleared() {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(PatTmp(i).PixelWidth(), 1) << i;
            EXPECT_EQ(PatTmp(i).PixelHeight(), 1) << i;
        }
    }
    std::array<int16_t, 3> saved_{};
};

TEST_F(View3DTest, EachKindMatchesItsGeometry) {
    Quadrants(8, 8);
    for (int kind = 1; kind <= 5; ++kind) {
        PictureBox target;
        View3DDraw(target, static_cast<int16_t>(kind));
        EXPECT_EQ(Render.Active, 0);
        ExpectWorkCleared();
        Check(kind, Shot(target, kind));
        if (kind <= 2) EXPECT_EQ(target.Width(), kind == 1 ? 9000.0f : 7500.0f);
        else EXPECT_EQ(target.Height(), 7500.0f);
    }
}

TEST_F(View3DTest, PerspectiveSizeMarginAndShading) {
    Quadrants(8, 8);
    for (const auto& [axis, preset, mode, shade] :
         {std::tuple{true, 5, 0, false}, std::tuple{false, 2, 1, true}, std::tuple{true, 7, 3, true}}) {
        // The perspective picture alone, for its proportions.
        ASSERT_TRUE(PatternToWorkPicture());
        DrawSurface p3;
        PicturePerspective(PatTmp(2), p3, axis, static_cast<int16_t>(preset), static_cast<int16_t>(mode));
        const int w3 = p3.PixelWidth(), h3 = p3.PixelHeight();
        PictureClear(PatTmp(2));
        PictureBox target;
        View3DPerspective(target, 7500.0f, axis, static_cast<int16_t>(preset), static_cast<int16_t>(mode), shade);
        ExpectWorkCleared();
        const std::string png = Shot(target, 60 + preset);
        std::vector<std::string> more{std::to_string(w3), std::to_string(h3), axis ? "1" : "0", std::to_string(preset),
                                      shade ? "1" : "0"};
        if (shade) {
            // The same view unshaded, against which the shading is measured.
            PictureBox plain;
            View3DPerspective(plain, 7500.0f, axis, static_cast<int16_t>(preset), static_cast<int16_t>(mode), false);
            more.push_back(Shot(plain, 80 + preset));
        }
        Check(6, png, more);
    }
    ShadeTableBuild(false);
}

TEST_F(View3DTest, OblongPatternsAreMadeSquareFirst) {
    // A pattern wider than tall grows downwards in the fabric colour: the
    // cube's view keeps its size.
    Quadrants(8, 4);
    PictureBox target;
    View3DCube(target, 7500.0f);
    EXPECT_EQ(target.Width(), 7500.0f);
    ExpectWorkCleared();
    // No pattern: the views draw their frame of black and stay whole.
    CurrentWindow = 0;
    PictureBox empty;
    View3DCylinder(empty, 7500.0f, 3);
    EXPECT_EQ(empty.Height(), 7500.0f);
    ExpectWorkCleared();
}

} // namespace
