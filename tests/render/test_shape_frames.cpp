// Frame-shape files, cross sizes, cut-out scales, and the frame shape painted
// around a view on its window (description files read as untrusted input).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QImage>

#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_FrameShape.h"
#include "render/b_ShapeFiles.h"
#include "render/b_ViewContext.h"

using namespace tme;

namespace {

// The shapes folder pointed at a fresh folder for one test.
class ShapesHere {
public:
    ShapesHere() : saved_(FolderShapes) { FolderShapes = dir_.path(); }
    ~ShapesHere() { FolderShapes = saved_; }
    std::string file(const std::string& name) const { return dir_.file(name); }
private:
    tmtest::TempDir dir_;
    std::string saved_;
};

QImage Filled(int w, int h, QRgb c) {
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(c);
    return im;
}

} // namespace

TEST(ShapeFiles, PathsPutTheShapesFolderAndTheKindsExtensionAroundTheName) {
    const std::string saved = FolderShapes;
    FolderShapes = "/opt/tm/Shapes";
    EXPECT_EQ(ShapeFilePath("Oak", 0), "/opt/tm/Shapes/Oak.fsh");
    EXPECT_EQ(ShapeFilePath("Oak", 1), "/opt/tm/Shapes/Oak.fbm");
    EXPECT_EQ(ShapeFilePath("Oak", 2), "/opt/tm/Shapes/Oak.fpn");
    FolderShapes = "/opt/tm/Shapes/";
    EXPECT_EQ(ShapeFilePath("../x/Oak", 0), "/opt/tm/Shapes/../x/Oak.fsh");   // the name is not checked
    for (int16_t bad : {int16_t(-1), int16_t(3)})
        EXPECT_EQ(tmtest::ErrorOf([&] { ShapeFilePath("Oak", bad); }), ErrInvalidArgument) << bad;
    FolderShapes = saved;
}

TEST(ShapeFiles, ExistsTestsTheDescriptionOrEitherPictureAndRemembersThePath) {
    ShapesHere here;
    EXPECT_FALSE(ShapeFileExists("Oak", -1));
    EXPECT_EQ(FileCheckedName, ShapeFilePath("Oak", 0));
    EXPECT_FALSE(ShapeFileExists("Oak", 0));
    tmtest::WriteFile(here.file("Oak.fpn"), "x");
    EXPECT_TRUE(ShapeFileExists("Oak", 0));
    EXPECT_FALSE(ShapeFileExists("Oak", 1));
    tmtest::WriteFile(here.file("Oak.fsh"), "x");
    EXPECT_TRUE(ShapeFileExists("Oak", 1));
    tmtest::WriteFile(here.file("Elm.fbm"), "x");
    EXPECT_TRUE(ShapeFileExists("Elm", 0));
    EXPECT_EQ(FileCheckedName, ShapeFilePath("Elm", 1));
}

TEST(ShapeFiles, PictureLoadPrefersTheBitmapThenThePngElseEmpty) {
    ShapesHere here;
    EXPECT_TRUE(ShapePictureLoad("Oak").isNull());
    ASSERT_TRUE(Filled(4, 3, qRgb(0, 0, 255)).save(QString::fromStdString(here.file("Oak.fpn")), "PNG"));
    QImage png = ShapePictureLoad("Oak");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.width(), 4);
    EXPECT_EQ(rtest::At(png, 0, 0), Color(0xFF0000));
    ASSERT_TRUE(Filled(5, 2, qRgb(255, 0, 0)).save(QString::fromStdString(here.file("Oak.fbm")), "BMP"));
    QImage bmp = ShapePictureLoad("Oak");
    EXPECT_EQ(bmp.width(), 5);
    EXPECT_EQ(rtest::At(bmp, 0, 0), Color(0x0000FF));
}

TEST(ShapeFiles, CrossSizesAgreeInBothUnitsAndScaleCodesGiveTheirFactors) {
    for (int16_t n : {int16_t(1), int16_t(2), int16_t(20), int16_t(40)})
        EXPECT_NEAR(LineWidthFor(n, 1) / 10.0, LineWidthFor(n, 0), 1e-9) << n;
    EXPECT_EQ(LineWidthFor(1, -1), 6.0);
    EXPECT_EQ(LineWidthFor(40, 1), 84.0);
    EXPECT_NEAR(LineWidthFor(1, 0), 0.6, 1e-12);
    EXPECT_NEAR(LineWidthFor(40, 0), 8.4, 1e-12);
    EXPECT_EQ(tmtest::ErrorOf([] { LineWidthFor(32767, 1); }), ErrOverflow);
    const std::vector<std::pair<int16_t, float>> codes{{0, 1.0f}, {1, 1.5f}, {2, 2.0f}, {3, 1.0f}, {-1, 1.0f}};
    for (auto [code, factor] : codes) EXPECT_EQ(SizeCodeFactor(code), factor) << code;
}

// ---------------------------------------------------------------------------
// The frame shape

namespace {

// A pattern window with a view box on a form that is drawn on: the form is
// 200 x 160 pixels, the view at (40, 30) of 55 x 44 pixels; the pattern of 20
// x 16 cells is wholly in view.
struct FrameWindow {
    rtest::Tpp15 tpp;
    ShapesHere shapes;
    PictureBox form;
    PictureBox* view = new PictureBox(&form);
    c_Object doc;
    WindowSlot* w = nullptr;

    FrameWindow() {
        WindowTableReset();
        Render = RenderFlags{};
        rtest::Size(form, 200, 160, Color(0x808080));
        view->Move(40 * 15, 30 * 15, 55 * 15, 44 * 15);
        doc.OwnerWindow = 3;
        doc.ObjectId = 5;
        doc.Width = 20;
        doc.Height = 16;
        w = &WindowTable[3];
        w->InUse = -1;
        w->ObjIndex = 5;
        w->FrameShape = "Oak";
        w->ViewFirst = {0, 0};
        w->ViewCount = {20, 16};
    }
    ~FrameWindow() { WindowTableReset(); }

    void Description(const std::string& text) { tmtest::WriteFile(shapes.file("Oak.fsh"), text); }
    void Picture(const QImage& im) { ASSERT_TRUE(im.save(QString::fromStdString(shapes.file("Oak.fpn")), "PNG")); }
};

// A frame picture whose every pixel tells where it comes from: red = x, green
// = y, blue = 7.
QImage Coded(int w, int h) {
    QImage im(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.setPixel(x, y, qRgb(x, y, 7));
    return im;
}

// The source pixel a form pixel was copied from (-1, -1: not from the picture).
std::pair<int, int> SourceOf(const DrawSurface& form, int x, int y) {
    const QRgb p = form.Image().pixel(x, y);
    if (qBlue(p) != 7) return {-1, -1};
    return {qRed(p), qGreen(p)};
}

} // namespace

TEST(FrameShape, CornersOnceAndStripsTiledWithTheLastTileCut) {
    FrameWindow f;
    // 40 x 30 picture, borders 10 across and 8 down: middles of 20 and 14.
    f.Description("\"Oak frame\"\r\n40,30\r\n10,8\r\n");
    f.Picture(Coded(40, 30));
    f.w->FrameNoShadow = 1;
    DrawFrameShape(f.doc, *f.view);
    EXPECT_EQ(f.doc.FrameCorner[0], 150.0);
    EXPECT_EQ(f.doc.FrameCorner[1], 120.0);
    EXPECT_EQ(f.w->FrameNoShadow, 0);
    EXPECT_EQ(f.w->FrameShape, "Oak");
    const DrawSurface& form = f.form;
    using P = std::pair<int, int>;
    // Corners: top-left at (30, 22), top-right at (95, 22), bottom ones at y 74.
    EXPECT_EQ(SourceOf(form, 30, 22), P(0, 0));
    EXPECT_EQ(SourceOf(form, 39, 29), P(9, 7));
    EXPECT_EQ(SourceOf(form, 95, 22), P(30, 0));
    EXPECT_EQ(SourceOf(form, 104, 81), P(39, 29));
    EXPECT_EQ(SourceOf(form, 30, 74), P(0, 22));
    // Top strip: 55 = 20 + 20 + 15, each tile from x 10 of the picture.
    EXPECT_EQ(SourceOf(form, 40, 22), P(10, 0));
    EXPECT_EQ(SourceOf(form, 59, 23), P(29, 1));
    EXPECT_EQ(SourceOf(form, 60, 22), P(10, 0));
    EXPECT_EQ(SourceOf(form, 94, 22), P(24, 0));
    EXPECT_EQ(SourceOf(form, 94, 81), P(24, 29));
    // Side strips: 44 = 14 + 14 + 14 + 2, from y 8.
    EXPECT_EQ(SourceOf(form, 35, 30), P(5, 8));
    EXPECT_EQ(SourceOf(form, 35, 44), P(5, 8));
    EXPECT_EQ(SourceOf(form, 100, 73), P(35, 9));
    // The view's own rectangle and what lies beyond the frame are untouched.
    EXPECT_EQ(SourceOf(form, 40, 30), P(-1, -1));
    EXPECT_EQ(SourceOf(form, 29, 22), P(-1, -1));
    EXPECT_EQ(SourceOf(form, 105, 82), P(-1, -1));
    // The drawing is kept as the form's picture.
    EXPECT_TRUE(f.form.HasPicture());
}

TEST(FrameShape, OnlyTheSidesOfThePatternEdgesInViewAreDrawn) {
    FrameWindow f;
    f.Description("Oak,40,30,10,8");
    f.Picture(Coded(40, 30));
    using P = std::pair<int, int>;
    // Scrolled right and down to the far edges: right and bottom sides only.
    f.w->ViewFirst = {5, 4};
    f.w->ViewCount = {15, 12};
    DrawFrameShape(f.doc, *f.view);
    EXPECT_EQ(SourceOf(f.form, 30, 22), P(-1, -1));
    EXPECT_EQ(SourceOf(f.form, 50, 22), P(-1, -1));
    EXPECT_EQ(SourceOf(f.form, 95, 74), P(30, 22));
    EXPECT_EQ(SourceOf(f.form, 50, 74), P(20, 22));
    EXPECT_EQ(SourceOf(f.form, 95, 40), P(30, 18));
    // Scrolled into the middle: nothing drawn, but the border is still set.
    FrameWindow g;
    g.Description("Oak,40,30,12,6,NOSHADOW");
    g.Picture(Coded(40, 30));
    g.w->ViewFirst = {2, 2};
    g.w->ViewCount = {10, 10};
    DrawFrameShape(g.doc, *g.view);
    EXPECT_EQ(g.doc.FrameCorner[0], 180.0);
    EXPECT_EQ(g.w->FrameNoShadow, 1);
    for (auto [x, y] : std::vector<P>{{30, 22}, {50, 24}, {35, 40}, {100, 40}, {60, 78}})
        EXPECT_EQ(SourceOf(g.form, x, y), P(-1, -1)) << x << "," << y;
}

TEST(FrameShape, OptionsAreUpperCasedAndOnlyTheFirstTwoCount) {
    struct Case {
        const char* text;
        uint8_t noShadow;
        bool masked;
    };
    const std::vector<Case> cases{
        {"T\n40,30\n10,8\nTRANSMSK\nNOSHADOW\n", 1, true},
        {"T\n40,30\n10,8\nnoshadow\ntransmsk\n\n\n", 1, true},
        {"T\n40,30\n10,8\nother\nmore\nNOSHADOW\n", 0, false},
        {"T\n40,30\n10,8\nNoShadow", 1, false},
    };
    for (const Case& c : cases) {
        FrameWindow f;
        f.Description(c.text);
        // Both halves: mask black over the top-left corner only, image red.
        QImage im = Filled(80, 30, qRgb(255, 255, 255));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) im.setPixel(x, y, qRgb(0, 0, 0));
        for (int y = 0; y < 30; ++y)
            for (int x = 40; x < 80; ++x) im.setPixel(x, y, qRgb(0, 0, 0));
        for (int y = 0; y < 8; ++y)
            for (int x = 40; x < 50; ++x) im.setPixel(x, y, qRgb(255, 0, 0));
        f.Picture(im);
        f.w->FrameNoShadow = 1;
        DrawFrameShape(f.doc, *f.view);
        EXPECT_EQ(f.w->FrameNoShadow, c.noShadow) << c.text;
        if (c.masked) {
            // The frame's own box is laid in the window colour first; the mask
            // lets it show where the frame is transparent.
            EXPECT_EQ(rtest::At(f.form, 30, 22), Color(0x0000FF)) << c.text;
            EXPECT_EQ(rtest::At(f.form, 60, 22), SkinColors[0]) << c.text;
            EXPECT_EQ(rtest::At(f.form, 29, 21), Color(0x808080)) << c.text;
        } else {
            EXPECT_EQ(rtest::At(f.form, 30, 22), Color(0x000000)) << c.text;
            EXPECT_EQ(rtest::At(f.form, 60, 22), Color(0xFFFFFF)) << c.text;
        }
    }
}

TEST(FrameShape, EmptyMiddlesDrawTheCornersOnly) {
    FrameWindow f;
    f.Description("T,20,16,10,8");
    f.Picture(Coded(20, 16));
    DrawFrameShape(f.doc, *f.view);
    using P = std::pair<int, int>;
    EXPECT_EQ(SourceOf(f.form, 30, 22), P(0, 0));
    EXPECT_EQ(SourceOf(f.form, 95, 74), P(10, 8));
    EXPECT_EQ(SourceOf(f.form, 50, 22), P(-1, -1));
    EXPECT_EQ(SourceOf(f.form, 35, 50), P(-1, -1));
}

TEST(FrameShape, MissingOrDamagedShapesAreForgottenAndDrawNothing) {
    const std::vector<std::string> damaged{
        "",
        "T",
        "T\n40,30\n10",
        "T\n40,x\n10,8",
        "T\n0,30\n0,0",
        "T\n40,30\n-1,8",
        "T\n40,30\n41,8",
        "T\n40,30\n10,31",
        "T\n99999999999,30\n10,8",
        "T\n1e300,30\n10,8",
        "T\n80,30\n10,8",             // wider than its picture
        "T\n40,30\n10,8\nTRANSMSK",   // masked, but the picture has one half
    };
    for (const std::string& text : damaged) {
        FrameWindow f;
        f.Description(text);
        f.Picture(Coded(40, 30));
        f.doc.FrameCorner = {45.0, 30.0};
        EXPECT_NO_THROW(DrawFrameShape(f.doc, *f.view)) << text;
        EXPECT_EQ(f.w->FrameShape, "") << text;
        EXPECT_EQ(f.doc.FrameCorner[0], 45.0) << text;
        EXPECT_EQ(rtest::At(f.form, 30, 22), Color(0x808080)) << text;
    }
    // The picture or the description missing, or a picture that is no picture.
    for (int which = 0; which < 3; ++which) {
        FrameWindow f;
        if (which != 0) f.Description("T,40,30,10,8");
        if (which != 1) f.Picture(Coded(40, 30));
        if (which == 2) tmtest::WriteFile(f.shapes.file("Oak.fpn"), "not a picture");
        EXPECT_NO_THROW(DrawFrameShape(f.doc, *f.view)) << which;
        EXPECT_EQ(f.w->FrameShape, "") << which;
    }
}

TEST(FrameShape, NothingForAnotherObjectOrWhileRenderingIntoAPicture) {
    FrameWindow f;
    f.Description("T,40,30,10,8");
    f.Picture(Coded(40, 30));
    f.w->ObjIndex = 6;   // a floating object in the window, not its document
    DrawFrameShape(f.doc, *f.view);
    EXPECT_EQ(f.doc.FrameCorner[0], 0.0);
    f.w->ObjIndex = 5;
    Render.Active = -1;
    DrawFrameShape(f.doc, *f.view);
    EXPECT_EQ(f.doc.FrameCorner[0], 0.0);
    EXPECT_EQ(rtest::At(f.form, 30, 22), Color(0x808080));
    Render = RenderFlags{};
    DrawFrameShape(f.doc, *f.view);
    EXPECT_EQ(f.doc.FrameCorner[0], 150.0);
}
