// The view's outline (its window region and polygons from an outline file
// read as untrusted input), the mat behind it, its edge and inner shading, and
// the decorations that close the overlay (outline and symmetry axes).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <QImage>

#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_ViewContext.h"
#include "render/b_ViewOutline.h"
#include "render/b_WorkPictures.h"

using namespace tme;

namespace {

// A pattern window of 20 x 10 cells at 150 twips (10 pixels) per cell: the
// view of 200 x 100 pixels sits at (20, 10) of a 260 x 140 form; the shapes
// and GUI folders point at a fresh folder.
struct OutlineWindow {
    rtest::Tpp15 tpp;
    tmtest::TempDir dir;
    std::string savedShapes = FolderShapes, savedGui = FolderGUI;
    PictureBox form;
    PictureBox* view = new PictureBox(&form);
    PictureBox* mat = new PictureBox(&form);
    c_Object doc;
    WindowSlot* w = nullptr;

    OutlineWindow() {
        FolderShapes = dir.path();
        FolderGUI = dir.path();
        WindowTableReset();
        Render = RenderFlags{};
        rtest::Size(form, 260, 140, Color(0x808080));
        view->Move(20 * 15, 10 * 15, 200 * 15, 100 * 15);
        rtest::Size(*view, 200, 100, Color(0xFFFFFF));
        view->SetFillStyle(vbFSTransparent);
        mat->hide();
        doc.OwnerWindow = 2;
        doc.ObjectId = 4;
        doc.Width = 20;
        doc.Height = 10;
        doc.MatPicture[0] = mat;
        w = &WindowTable[2];
        w->InUse = -1;
        w->ObjIndex = 4;
        w->MountShape = "Square";
        w->MountColor = Color(0x00FF00);
        w->MountShade = Color(0xFF0000);
        w->ViewFirst = {0, 0};
    }
    ~OutlineWindow() {
        FolderShapes = savedShapes;
        FolderGUI = savedGui;
        WindowTableReset();
        Render = RenderFlags{};
    }
    void Outline(const std::string& text) { tmtest::WriteFile(dir.file("Square.osh"), text); }
    void Load() { DrawViewOutline(doc, *view, 1, 150.0f, 150.0f); }
    ShapePoint P(size_t poly, size_t i) const { return doc.OutlinePolys[poly][i]; }
};

// The greys (red = green = blue) a picture shows.
std::set<uint32_t> Greys(const DrawSurface& picture) {
    std::set<uint32_t> greys;
    for (int y = 0; y < picture.PixelHeight(); ++y)
        for (int x = 0; x < picture.PixelWidth(); ++x) {
            const uint32_t c = rtest::At(picture, x, y).value & 0xFFFFFF;
            if ((c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == (c >> 16)) greys.insert(c);
        }
    return greys;
}

const char* kSquare = "\"Square\"\r\n4\r\n-0.5,-0.5\r\n0.5,-0.5\r\n0.5,0.5\r\n-0.5,0.5\r\n";

} // namespace

TEST(ViewOutline, PolygonsAreScaledAboutThePatternCentreByTheWindowsFlags) {
    struct Case {
        uint8_t flags, margin;
        int16_t firstX;
        int16_t width, height;
        ShapePoint first, third;
    };
    const std::vector<Case> cases{
        {0, 0, 0, 20, 10, {0, 0}, {200, 100}},
        {6, 0, 0, 20, 10, {200, 100}, {0, 0}},           // both mirrors: half a turn
        {0, 50, 0, 20, 10, {50, 25}, {150, 75}},
        {0, 100, 0, 20, 10, {100, 50}, {100, 50}},       // nothing left of the outline
        {0, 0, 5, 20, 10, {-50, 0}, {150, 100}},         // scrolled five columns
        {1, 0, 0, 10, 20, {0, 50}, {100, 150}},          // kept proportions: the width counts
    };
    for (const Case& c : cases) {
        OutlineWindow o;
        o.Outline(kSquare);
        o.w->MountFlags = c.flags;
        o.w->MountMargin = c.margin;
        o.w->ViewFirst = {c.firstX, 0};
        o.doc.Width = c.width;
        o.doc.Height = c.height;
        o.Load();
        ASSERT_EQ(o.doc.OutlinePolys[0].size(), 4u) << int(c.flags);
        EXPECT_EQ(o.P(0, 0), c.first) << int(c.flags) << " " << int(c.margin);
        EXPECT_EQ(o.P(0, 2), c.third) << int(c.flags) << " " << int(c.margin);
        for (size_t k = 1; k < 8; ++k) EXPECT_EQ(o.doc.OutlinePolys[k].size(), 1u);
    }
}

TEST(ViewOutline, TheRegionIsTheUnionOfThePolygonsUnlessClippingIsOff) {
    OutlineWindow o;
    // Two squares side by side and a triangle; polygons 3..7 are not in the file.
    o.Outline("T\n4\n-0.5,-0.5\n-0.3,-0.5\n-0.3,0.5\n-0.5,0.5\n"
              "4\n0.3,-0.5\n0.5,-0.5\n0.5,0.5\n0.3,0.5\n"
              "3\n-0.1,-0.5\n0.1,-0.5\n0,0\n\n\n");
    o.Load();
    EXPECT_EQ(o.doc.OutlinePolys[1].size(), 4u);
    EXPECT_EQ(o.doc.OutlinePolys[2].size(), 4u);   // closed with its first point
    for (size_t k = 3; k < 8; ++k) EXPECT_EQ(o.doc.OutlinePolys[k].size(), 1u);
    const QRegion mask = o.view->mask();
    EXPECT_TRUE(mask.contains(QPoint(10, 50)));
    EXPECT_TRUE(mask.contains(QPoint(190, 50)));
    EXPECT_TRUE(mask.contains(QPoint(100, 10)));
    EXPECT_FALSE(mask.contains(QPoint(60, 50)));
    EXPECT_FALSE(mask.contains(QPoint(100, 80)));

    // Bit 8: the polygons are kept but the view stays whole; mode 0 likewise.
    o.w->MountFlags = 8;
    o.Load();
    EXPECT_EQ(o.doc.OutlinePolys[1].size(), 4u);
    EXPECT_TRUE(o.view->mask().contains(QPoint(60, 50)));
    EXPECT_TRUE(o.view->mask().contains(QPoint(199, 99)));
    o.w->MountFlags = 0;
    o.Load();
    DrawViewOutline(o.doc, *o.view, 0, 0.0f, 0.0f);
    EXPECT_TRUE(o.view->mask().contains(QPoint(60, 50)));
}

TEST(ViewOutline, MissingOrDamagedOutlineFilesAreForgottenAndLeaveTheViewWhole) {
    const std::vector<std::string> damaged{
        "",
        "T",
        "T\n4\n0,0\n1,1",          // fewer points than counted
        "T\nfour\n",
        "T\n-3\n1,1\n",
        "T\n40000\n",              // a count beyond 16 bits
        "T\n2\n1e30,0\n0,0\n",     // a coordinate beyond 32 bits
        "T\n4\n-0.5,-0.5\n0.5,-0.5\n0.5,0.5\n-0.5,0.5\n2\n0,0\n",   // second polygon cut short
    };
    for (const std::string& text : damaged) {
        OutlineWindow o;
        o.Outline(text);
        o.doc.OutlinePolys[3].assign(5, ShapePoint{1, 1});
        EXPECT_NO_THROW(o.Load()) << text;
        EXPECT_EQ(o.w->MountShape, "") << text;
        for (const auto& poly : o.doc.OutlinePolys) EXPECT_EQ(poly.size(), 1u) << text;
        EXPECT_TRUE(o.view->mask().contains(QPoint(150, 90))) << text;
    }
    OutlineWindow o;
    o.Load();   // no file at all
    EXPECT_EQ(o.w->MountShape, "");
}

TEST(ViewOutline, OnlyTheWindowsDocumentOnScreenOrInAFullViewOrOnAPage) {
    OutlineWindow o;
    o.Outline(kSquare);
    o.w->ObjIndex = 9;
    o.Load();
    EXPECT_EQ(o.doc.OutlinePolys[0].size(), 1u);
    o.w->ObjIndex = 4;
    Render.Active = -1;
    o.Load();
    EXPECT_EQ(o.doc.OutlinePolys[0].size(), 1u);
    Render.FullViewDrawing = -1;   // the whole pattern from its corner
    o.w->ViewFirst = {5, 5};
    o.Load();
    EXPECT_EQ(o.P(0, 0), (ShapePoint{0, 0}));
    Render.FullViewDrawing = 0;
    Render.Dpi = 300;              // a chart page from column 2
    Render.OriginX = 2;
    o.Load();
    EXPECT_EQ(o.P(0, 0), (ShapePoint{-20, 0}));
    Render = RenderFlags{};
    for (int16_t mode : {int16_t(-1), int16_t(5)}) EXPECT_NO_THROW(DrawViewOutline(o.doc, *o.view, mode, 1, 1));
}

TEST(ViewOutline, FlatMatIsAFilledBoxWithABorder) {
    OutlineWindow o;
    DrawViewOutline(o.doc, *o.view, 2, 0.0f, 0.0f);
    EXPECT_EQ(rtest::At(o.form, 100, 50), Color(0x00FF00));
    EXPECT_EQ(rtest::At(o.form, 20, 10), Color(0xFF0000));
    EXPECT_EQ(rtest::At(o.form, 219, 109), Color(0xFF0000));
    EXPECT_EQ(rtest::At(o.form, 220, 110), Color(0x808080));
    EXPECT_EQ(rtest::At(o.form, 19, 50), Color(0x808080));
}

TEST(ViewOutline, TexturedMatIsTintedOnceAndTiledUnderTheView) {
    OutlineWindow o;
    o.w->MountFlags = 16;
    o.w->MountPicture = 3;
    MatNumberLoaded = 0;
    // A grey texture of 64 x 48 pixels: grey 255 except a black first pixel.
    QImage grey(64, 48, QImage::Format_Grayscale8);
    grey.fill(255);
    grey.setPixel(0, 0, 0);
    ASSERT_TRUE(grey.save(QString::fromStdString(o.dir.file("Mat3.png")), "PNG"));
    DrawViewOutline(o.doc, *o.view, 2, 0.0f, 0.0f);
    EXPECT_EQ(MatNumberLoaded, 3);
    EXPECT_EQ(o.doc.MatColorLoaded, Color(0x00FF00));
    // 200 = 64 x 3 + 8, 100 = 48 x 2 + 4: the tiles start at the view's corner.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{20, 10}, {84, 10}, {212, 106}, {20, 58}})
        EXPECT_EQ(rtest::At(o.form, x, y), Color(0x000000)) << x << "," << y;
    EXPECT_EQ(rtest::At(o.form, 21, 10), Color(0x00FF00));
    EXPECT_EQ(rtest::At(o.form, 219, 109), Color(0x00FF00));
    EXPECT_EQ(rtest::At(o.form, 220, 110), Color(0x808080));

    // Neither changed: the tinted mat is reused (the file is not read again).
    QImage other(64, 48, QImage::Format_Grayscale8);
    other.fill(0);
    ASSERT_TRUE(other.save(QString::fromStdString(o.dir.file("Mat3.png")), "PNG"));
    DrawViewOutline(o.doc, *o.view, 2, 0.0f, 0.0f);
    EXPECT_EQ(rtest::At(o.form, 21, 10), Color(0x00FF00));
    // The colour alone changed: read and tinted again.
    o.w->MountColor = Color(0);
    DrawViewOutline(o.doc, *o.view, 2, 0.0f, 0.0f);
    EXPECT_EQ(rtest::At(o.form, 21, 10), Color(0x000000));
    // A missing texture draws no garbage and no error.
    o.w->MountPicture = 7;
    EXPECT_NO_THROW(DrawViewOutline(o.doc, *o.view, 2, 0.0f, 0.0f));
    // No mat box bound, or a chart page: nothing.
    o.doc.MatPicture[0] = nullptr;
    o.w->MountFlags = 0;
    DrawViewOutline(o.doc, *o.view, 2, 0.0f, 0.0f);
    EXPECT_NE(rtest::At(o.form, 100, 50), Color(0x00FF00));
}

TEST(ViewOutline, EdgeAndShadingFollowTheDrawingSituation) {
    OutlineWindow o;
    o.Outline("T\n4\n-0.4,-0.4\n0.4,-0.4\n0.4,0.4\n-0.4,0.4\n");
    o.Load();
    const ShapePoint corner = o.P(0, 0);   // (20, 10)
    DrawViewOutline(o.doc, *o.view, 3, 0.0f, 0.0f);
    EXPECT_EQ(rtest::At(*o.view, 100, corner.Y), Color(0xFF0000));
    EXPECT_EQ(rtest::At(*o.view, 100, corner.Y + 1), Color(0xFF0000));   // 3 pixels wide
    EXPECT_EQ(rtest::At(*o.view, 100, corner.Y + 3), Color(0xFFFFFF));
    EXPECT_EQ(rtest::At(*o.view, 100, 50), Color(0xFFFFFF));           // not filled
    EXPECT_EQ(o.view->DrawWidth(), 1);

    // Shading: the rings cast inwards darken the white view, one grey each,
    // the outermost to half.
    const auto before = o.doc.OutlinePolys;
    const std::vector<std::pair<float, size_t>> cells{{150.0f, 7}, {60.0f, 3}, {30.0f, 1}, {15.0f, 1}};
    for (auto [cell, rings] : cells) {
        rtest::Size(*o.view, 200, 100, Color(0xFFFFFF));
        DrawViewOutline(o.doc, *o.view, 4, cell, 0.0f);
        const std::set<uint32_t> greys = Greys(*o.view);
        EXPECT_EQ(greys.size(), rings + 1) << cell;   // the rings and white
        EXPECT_TRUE(greys.count(0x808080)) << cell;
        EXPECT_EQ(o.doc.OutlinePolys, before);
    }
    EXPECT_EQ(WorkPicture(WorkPictureKind::XFerPI, 0).PixelWidth(), 1);   // left cleared

    // In a full view the edge is 5 wide in the mat colour.
    Render.Active = -1;
    Render.FullViewDrawing = -1;
    rtest::Size(*o.view, 200, 100, Color(0xFFFFFF));
    DrawViewOutline(o.doc, *o.view, 3, 0.0f, 0.0f);
    EXPECT_EQ(rtest::At(*o.view, 100, corner.Y + 2), Color(0x00FF00));
}

TEST(ViewDecorations, OutlineAndAxesOnlyForAViewOfTheWindowsOwnPatternOnScreen) {
    struct Case {
        uint8_t bits;
        bool vertical, horizontal;
    };
    const std::vector<Case> cases{{17, true, false}, {18, false, true}, {19, true, true}, {16, false, false},
                                  {3, false, false}};
    for (const Case& c : cases) {
        OutlineWindow o;
        o.w->MountShape.clear();
        o.w->Symmetry = c.bits;
        o.w->SymAxisX = 10.5f;   // at 1500 twips, pixel 100
        o.w->SymAxisY = 3.5f;    // at 450 twips, pixel 30
        DrawViewDecorations(o.doc, 0, *o.view, 150.0f, 150.0f);
        EXPECT_EQ(rtest::At(*o.view, 100, 80) == Color(0x0000FF), c.vertical) << int(c.bits);
        if (c.vertical) {
            EXPECT_EQ(rtest::At(*o.view, 99, 80), Color(0x000080));
            EXPECT_EQ(rtest::At(*o.view, 101, 80), Color(0x000080));
        }
        EXPECT_EQ(rtest::At(*o.view, 50, 30) == Color(0x0000FF), c.horizontal) << int(c.bits);
        EXPECT_EQ(o.view->DrawWidth(), 1);
    }
    // A floating object's own picture, another object in the window, or a
    // rendered picture: no axes; and no outline for the floating object.
    OutlineWindow o;
    o.Outline(kSquare);
    o.Load();
    o.w->Symmetry = 19;
    o.w->SymAxisX = 10.5f;
    auto shaded = [&] { return Greys(*o.view).size() > 1; };
    DrawViewDecorations(o.doc, -1, *o.view, 150.0f, 150.0f);
    EXPECT_FALSE(shaded());
    EXPECT_EQ(rtest::At(*o.view, 100, 80), Color(0xFFFFFF));
    Render.Active = -1;
    DrawViewDecorations(o.doc, 0, *o.view, 150.0f, 150.0f);
    EXPECT_EQ(rtest::At(*o.view, 100, 80), Color(0xFFFFFF));
    Render = RenderFlags{};
    o.w->ObjIndex = 9;
    DrawViewDecorations(o.doc, 1, *o.view, 150.0f, 150.0f);
    EXPECT_EQ(rtest::At(*o.view, 100, 80), Color(0xFFFFFF));
    EXPECT_FALSE(shaded());
    // A placed object drawn over the view (entry 1) gets no outline either.
    o.w->ObjIndex = 4;
    DrawViewDecorations(o.doc, 1, *o.view, 150.0f, 150.0f);
    EXPECT_EQ(rtest::At(*o.view, 100, 80), Color(0xFFFFFF));
    EXPECT_FALSE(shaded());
    // The window's own pattern: edge, shading, axes.
    DrawViewDecorations(o.doc, 0, *o.view, 150.0f, 150.0f);
    EXPECT_TRUE(shaded());
    EXPECT_EQ(rtest::At(*o.view, 100, 80), Color(0x0000FF));
    EXPECT_EQ(rtest::At(*o.view, 50, 0), Color(0xFF0000));   // the outline's top edge
}
