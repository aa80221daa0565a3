// The looks of charm pictures and figures checked at chosen pixels: colour
// styles and the four-colour gradient, shape clipping (rounded rectangle,
// diamond, the charm's own outline), the fallback picture, transparency and
// edge masks, the display options (outline, white or grey inside,
// smoothing), the bevel of figures in the second base colour, the canvas
// texture of an element without a picture, very wide charms, field keys
// without the library text, and the notices of missing pictures, which wait
// until the drawing is over. Expected values come from the rules by hand or
// from the independent calculator tests/tools/picture_effects_check.py.
#include <gtest/gtest.h>

#include <sstream>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include "RenderTestSupport.h"
#include "TestSupport.h"

#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_CharmDraw.h"
#include "render/b_CharmTiles.h"
#include "render/b_Overlay.h"
#include "render/b_ViewContext.h"

using namespace tme;

namespace {

constexpr Color kGrey(0x808080);

Color Rgb(int r, int g, int b) { return Color(static_cast<uint32_t>(r | (g << 8) | (b << 16))); }

CharmElement Element(uint8_t kind, float a, float b, float c, float d, uint8_t colour = 1) {
    CharmElement e{};
    e.Kind = kind;
    e.X1 = a;
    e.Y1 = b;
    e.X2 = c;
    e.Y2 = d;
    e.ColorIndex = colour;
    e.Flags = 1;   // measured in cells
    return e;
}

// The first picture the calculator prints, as colours (red in the low byte),
// row by row.
std::vector<Color> Calculated(const std::string& command, const std::vector<std::string>& args) {
    std::vector<std::string> all{command};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<Color> px;
    for (const uint32_t p : tmtest::CalculatedPixels(all))
        px.push_back(Rgb(static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)));
    return px;
}

std::string PixelText(Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.value & 255, (c.value >> 8) & 255, (c.value >> 16) & 255);
    return buf;
}

// A 10 x 10 cell charm at 10 pixels a cell over a grey 100 x 100 view, its
// pictures in temporary charm folders.
class CharmStyles : public ::testing::Test {
protected:
    CharmStyles() {
        o.Width = 10;
        o.Height = 10;
        o.FabricX = 14;
        o.CharmColors[1] = static_cast<int32_t>(Rgb(255, 0, 0).value);
        o.CharmColors[4] = -4;
        o.CharmViewColors = {Color(0xFFFFFF), Color(0xC8C8C8)};
        f.CellW = f.CellH = 150.0f;
        f.BsWidthPx = 1;
        rtest::Size(canvas, 100, 100, kGrey);
        CfgDispChOl = 0;
        CfgBufferiz = 0;
        FolderCharms = dir.path();
        FolderTemp = temp.path();
        FolderGUI = gui.path();
        FolderMasks.clear();
        WindowTableReset();
        CharmPictureReportsClear();
    }
    ~CharmStyles() override {
        CfgDispChOl = dispChOl_;
        CfgBufferiz = bufferiz_;
        FolderCharms = charms_;
        FolderTemp = temp_;
        FolderGUI = gui_;
        FolderMasks = masks_;
        Render.Dpi = 0;
        CharmPictureReportsClear();
        WindowTableReset();
    }
    void Set(std::vector<CharmElement> elements) {
        o.CharmElements = {CharmElement{}};
        for (const CharmElement& e : elements) o.CharmElements.push_back(e);
        o.CharmElementCount = static_cast<int16_t>(elements.size());
    }
    void Draw() {
        rtest::Size(canvas, canvas.PixelWidth(), canvas.PixelHeight(), kGrey);
        DrawCharmElements(o, canvas, f);
    }
    Color At(int x, int y) const { return rtest::At(canvas, x, y); }
    // A w x h picture file of one colour, with a magenta pixel at (0, 0)
    // when keyed.
    std::string Picture(const std::string& name, int w, int h, Color colour, bool keyed = false) {
        QImage im(w, h, QImage::Format_RGB32);
        im.fill(ColorToQRgb(colour));
        if (keyed) im.setPixel(0, 0, qRgb(255, 0, 255));
        const std::string path = dir.file(name);
        EXPECT_TRUE(im.save(QString::fromStdString(path)));
        return path;
    }
    // A picture element whose box is the whole 100 x 100 view, so that its
    // picture pixels land on the view one to one.
    static CharmElement Whole() { return Element(13, 0, 0, 5, 5); }

    rtest::Tpp15 tpp;
    c_Object o;
    OverlayFrame f;
    DrawSurface canvas;
    tmtest::TempDir dir, temp, gui;
    tmtest::ModalCloser closer;

private:
    int16_t dispChOl_ = CfgDispChOl, bufferiz_ = CfgBufferiz;
    std::string charms_ = FolderCharms, temp_ = FolderTemp, gui_ = FolderGUI, masks_ = FolderMasks;
};

// ---------------------------------------------------------------------------
// Colour styles

TEST_F(CharmStyles, GreyAndTintStylesFollowTheRamps) {
    // A grey of level 100 stays level 100 in greys; the ramps give, with
    // e(100) = (300 - 255) div 2 = 22: sepia (132, 100, 75), red (100, 22,
    // 22), green, blue, violet (80, 22, 100), yellow (100, 100, 0).
    o.CharmFile = Picture("grey.png", 100, 100, Rgb(100, 100, 100), true);
    struct Case {
        int style;
        Color expected;
    };
    for (const Case& k : {Case{0, Rgb(100, 100, 100)}, Case{1, Rgb(100, 100, 100)}, Case{2, Rgb(132, 100, 75)},
                          Case{3, Rgb(100, 22, 22)}, Case{4, Rgb(22, 100, 22)}, Case{5, Rgb(22, 22, 100)},
                          Case{6, Rgb(80, 22, 100)}, Case{7, Rgb(100, 100, 0)}, Case{9, Rgb(100, 100, 100)},
                          Case{15, Rgb(100, 100, 100)}}) {
        SCOPED_TRACE(k.style);
        CharmElement e = Whole();
        e.Flags = static_cast<uint8_t>(1 | (k.style << 4));
        Set({e});
        Draw();
        EXPECT_EQ(PixelText(At(50, 50)), PixelText(k.expected));
        // The magenta pixel stays transparent through the restyling.
        EXPECT_EQ(At(0, 0), kGrey);
    }
    // A coloured picture in style 0 keeps its colour.
    o.CharmFile = Picture("red.png", 100, 100, Rgb(255, 0, 0));
    Set({Whole()});
    Draw();
    EXPECT_EQ(At(50, 50), Rgb(255, 0, 0));
}

TEST_F(CharmStyles, GradientStyleBlendsTheFourCornerColours) {
    o.CharmFile = Picture("grey.png", 100, 100, Rgb(200, 200, 200), true);
    o.CharmGradient = {static_cast<int32_t>(Rgb(250, 0, 0).value), static_cast<int32_t>(Rgb(0, 250, 0).value),
                       static_cast<int32_t>(Rgb(0, 0, 250).value), static_cast<int32_t>(Rgb(100, 100, 100).value)};
    CharmElement e = Whole();
    e.Flags = 1 | (8 << 4);
    e.PicBits = 3 << 3;   // blend level 3: half picture, half gradient
    Set({e});
    Draw();
    // The gradient is kept in the temporary folder, named by its colours and
    // size.
    EXPECT_TRUE(FileExists(temp.file("0000FA00FA00FA0000646464100.bmp")));
    // Corners: 200 / 2 + corner / 2; the magenta corner stays a hole.
    EXPECT_EQ(At(0, 0), kGrey);
    EXPECT_EQ(PixelText(At(99, 0)), PixelText(Rgb(100, 225, 100)));
    EXPECT_EQ(PixelText(At(0, 99)), PixelText(Rgb(100, 100, 225)));
    EXPECT_EQ(PixelText(At(99, 99)), PixelText(Rgb(150, 150, 150)));
    // Inside: the calculator's gradient of 100 x 100, blended with mode 17.
    const std::vector<Color> g = Calculated("gradient", {"FA0000", "00FA00", "0000FA", "646464", "100", "100"});
    ASSERT_EQ(g.size(), 100u * 100u);
    for (const auto& [x, y] : {std::pair{37, 21}, std::pair{50, 50}, std::pair{80, 66}}) {
        const Color gc = g[static_cast<size_t>(y * 100 + x)];
        std::vector<Color> blended = Calculated("blend", {"17", "--", "1", "1", "C8C8C8", "--", "1", "1", PixelText(gc)});
        ASSERT_EQ(blended.size(), 1u);
        EXPECT_EQ(PixelText(At(x, y)), PixelText(blended[0])) << x << "," << y;
    }
}

TEST_F(CharmStyles, GradientFilesFollowTheColoursAndThePrinterResolution) {
    o.CharmFile = Picture("grey.png", 20, 20, Rgb(200, 200, 200));
    o.CharmGradient = {0xFF, 0xFF00, 0xFF0000, 0xFFFFFF};
    CharmElement e = Whole();
    e.Flags = 1 | (8 << 4);
    Set({e});
    Draw();
    EXPECT_TRUE(FileExists(temp.file("0000FF00FF00FF0000FFFFFF100.bmp")));
    struct Case {
        int16_t dpi;
        const char* file;
        int side;
    };
    for (const Case& k : {Case{249, "0000FF00FF00FF0000FFFFFF200.bmp", 200},
                          Case{250, "0000FF00FF00FF0000FFFFFF300.bmp", 300}}) {
        Render.Dpi = k.dpi;
        Draw();
        Render.Dpi = 0;
        ASSERT_TRUE(FileExists(temp.file(k.file))) << k.file;
        const QImage made(QString::fromStdString(temp.file(k.file)));
        EXPECT_EQ(made.size(), QSize(k.side, k.side));
    }
    // Style 0 makes no gradient file.
    tmtest::TempDir other;
    FolderTemp = other.path();
    Set({Whole()});
    Draw();
    EXPECT_TRUE(QDir(QString::fromStdString(other.path())).entryList(QDir::Files).isEmpty());
}

// ---------------------------------------------------------------------------
// Shapes and the fallback picture

TEST_F(CharmStyles, RoundedRectangleDiamondAndOutlineClipAtTheirEdges) {
    // A red picture of 100 x 60 pixels on a box of 10 x 6 cells: picture
    // pixel (x, y) lands on view pixel (x, y + 20).
    o.CharmFile = Picture("red.png", 100, 60, Rgb(255, 0, 0));
    o.CharmOutline = {OutlinePoint{-0.5f, -0.5f}, OutlinePoint{0.5f, -0.5f}, OutlinePoint{0.0f, 0.5f}};
    struct Probe {
        int x, y;
        bool inside;
    };
    struct Case {
        int code;
        uint8_t mirror;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases{
        // Corners of a quarter ellipse 15 pixels in radius.
        {1, 0, {{50, 30, true}, {1, 1, false}, {8, 8, true}, {98, 58, false}, {91, 51, true}, {50, 1, true}, {1, 30, true}}},
        // The diamond (50, 0), (0, 30), (50, 59), (99, 30).
        {3, 0, {{50, 30, true}, {30, 15, true}, {20, 10, false}, {80, 50, false}, {70, 45, true}, {2, 2, false}}},
        // The outline (0, 0), (100, 0), (50, 60): apex down.
        {5, 0, {{50, 5, true}, {5, 50, false}, {95, 50, false}, {50, 55, true}, {40, 40, true}, {25, 40, false}}},
        // Mirrored top to bottom: (0, 60), (100, 60), (50, 0).
        {5, 8, {{50, 5, true}, {5, 10, false}, {5, 57, true}, {95, 57, true}, {80, 20, false}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code * 100 + k.mirror);
        CharmElement e = Element(13, 0, 0, 5, 3);
        e.Style = static_cast<uint8_t>(k.code << 3);
        e.PicBits2 = k.mirror;
        Set({e});
        Draw();
        for (const Probe& p : k.probes)
            EXPECT_EQ(At(p.x, p.y + 20), p.inside ? Rgb(255, 0, 0) : kGrey) << p.x << "," << p.y;
    }
}

TEST_F(CharmStyles, AMissingPictureShowsTheFallbackOrABlankOfTheElementsSize) {
    // Without "missing.bmp" the blank of an element of 10 x 5 millimetres is
    // floor(10 x 7.559055 x 15) = 1133 by 566 twips, 75 x 37 pixels; its
    // resolution is the smaller of floor(75 x 12.7 / 10 + 0.5) = 95 and
    // floor(37 x 12.7 / 5 + 0.5) = 94.
    o.CharmFile = dir.file("gone.png");
    CharmElement mm = Element(13, 0, 0, 10, 5);
    mm.Flags = 0;
    Set({mm});
    Draw();
    EXPECT_EQ(o.PicDpi, 94);
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 100; x += 7) ASSERT_EQ(At(x, y), kGrey);
    // With it, the fallback is drawn over the element's box.
    Picture("missing.bmp", 20, 20, Rgb(0, 200, 0));
    Set({Element(13, 0, 0, 2, 2)});
    Draw();
    EXPECT_EQ(At(50, 50), Rgb(0, 200, 0));
    EXPECT_EQ(At(32, 32), Rgb(0, 200, 0));
    EXPECT_EQ(At(25, 50), kGrey);
}

// ---------------------------------------------------------------------------
// Transparency and edge masks

TEST_F(CharmStyles, TransparencyMixesTheViewIntoThePicture) {
    // view x f + picture x (1 - f), f = 0.25, 0.5, 0.75: red 255 over grey
    // 128 gives 223.25, 191.5 and 159.75; the zero channels 32, 64 and 96.
    o.CharmFile = Picture("red.png", 100, 100, Rgb(255, 0, 0));
    struct Case {
        int t;
        Color expected;
    };
    for (const Case& k : {Case{1, Rgb(223, 32, 32)}, Case{2, Rgb(192, 64, 64)}, Case{3, Rgb(160, 96, 96)},
                          Case{7, Rgb(255, 0, 0)}}) {
        SCOPED_TRACE(k.t);
        CharmElement e = Whole();
        e.Style = static_cast<uint8_t>((k.t & 3) << 6);
        e.PicBits2 = k.t >= 4 ? 16 : 0;
        Set({e});
        Draw();
        EXPECT_EQ(PixelText(At(50, 50)), PixelText(k.expected));
        EXPECT_EQ(PixelText(At(3, 97)), PixelText(k.expected));
    }
}

TEST_F(CharmStyles, EdgeMasksFadeTowardsTheObjectsEdges) {
    o.CharmFile = Picture("red.png", 100, 100, Rgb(255, 0, 0));
    const std::vector<std::pair<int, int>> probes{{50, 50}, {20, 50}, {10, 10}, {0, 0}, {85, 40}, {50, 97}};
    for (int softness = 0; softness <= 2; ++softness) {
        SCOPED_TRACE(softness);
        CharmElement e = Whole();
        e.Style = static_cast<uint8_t>(softness << 6);
        e.PicBits2 = 16;
        Set({e});
        Draw();
        for (const auto& [x, y] : probes) {
            // One pixel: the picture's red shaded towards the grey view at
            // place (x + 1, y + 1) of the 100 x 100 box.
            const std::vector<Color> want =
                Calculated("shadeedges", {"0", "0", "100", "100", std::to_string(x), std::to_string(y),
                                          std::to_string(softness), "--", "1", "1", "808080", "--", "1", "1", "000000",
                                          "--", "1", "1", "FF0000"});
            ASSERT_EQ(want.size(), 1u);
            EXPECT_EQ(PixelText(At(x, y)), PixelText(want[0])) << x << "," << y;
        }
    }
}

TEST_F(CharmStyles, ChartsWiderThanSixteenBitsStillDraw) {
    // 400 cells of 100 pixels: 40000 pixels across, with an edge mask.
    o.Width = 400;
    o.Height = 1;
    f.CellW = f.CellH = 1500.0f;
    o.CharmFile = Picture("red.png", 40, 4, Rgb(255, 0, 0));
    CharmElement e = Element(13, 0, 0, 200, 0.5f);
    e.Style = 2 << 6;
    e.PicBits2 = 16;
    Set({e});
    Draw();
    // The left end of so wide a charm lies outside the dome: the view shows.
    const std::vector<Color> want =
        Calculated("shadeedges", {"0", "0", "40000", "100", "50", "50", "2", "--", "1", "1", "808080", "--", "1",
                                  "1", "000000", "--", "1", "1", "FF0000"});
    ASSERT_EQ(want.size(), 1u);
    EXPECT_EQ(PixelText(At(50, 50)), PixelText(want[0]));
    EXPECT_EQ(o.PixelMask.W, 39999);
}

// ---------------------------------------------------------------------------
// Display options and bevels

TEST_F(CharmStyles, OutlineAndInsideOptions) {
    // A red box over pixels 30..70 x 40..60.
    Set({Element(3, 0, 0, 2, 1)});
    Draw();
    const QImage plain = canvas.Image().copy();
    EXPECT_EQ(At(50, 50), Rgb(255, 0, 0));
    EXPECT_EQ(At(30, 40), Rgb(255, 0, 0));
    // "White inside" or "Greyscale inside" alone change no pixel.
    for (int16_t option : {2, 4}) {
        CfgDispChOl = option;
        Draw();
        EXPECT_TRUE(canvas.Image() == plain) << option;
    }
    struct Case {
        int16_t option;
        Color inside;
    };
    // With "Outline" the border turns black; inside stays, turns white, or
    // turns grey 0xD0D0D0 (red lies more than 220 from the black border and
    // from the grey left of it).
    for (const Case& k : {Case{1, Rgb(255, 0, 0)}, Case{1 | 2, Rgb(255, 255, 255)}, Case{1 | 4, Rgb(0xD0, 0xD0, 0xD0)}}) {
        SCOPED_TRACE(k.option);
        CfgDispChOl = k.option;
        Draw();
        EXPECT_EQ(At(30, 50), Color(0));
        EXPECT_EQ(At(50, 40), Color(0));
        EXPECT_EQ(PixelText(At(50, 50)), PixelText(k.inside));
        EXPECT_EQ(PixelText(At(31, 50)), PixelText(k.inside));
        EXPECT_EQ(At(29, 50), kGrey);
    }
    // Smoothing takes the convex corner pixel away.
    CfgDispChOl = 8;
    Draw();
    EXPECT_EQ(At(30, 40), kGrey);
    EXPECT_EQ(At(31, 41), Rgb(255, 0, 0));
    EXPECT_EQ(At(50, 50), Rgb(255, 0, 0));
}

TEST_F(CharmStyles, OptionsWhilePrintingLeaveThePixelMaskAlone) {
    Set({Element(3, 0, 0, 2, 1)});
    o.PixelMask.Reset(3, 3);
    o.PixelMask.At(1, 1) = 7;
    Render.Dpi = 300;
    CfgDispChOl = 2;
    Draw();
    EXPECT_EQ(o.PixelMask.W, 3);
    EXPECT_EQ(o.PixelMask.At(1, 1), 7);
    EXPECT_EQ(At(50, 50), Rgb(255, 0, 0));
}

TEST_F(CharmStyles, FiguresInTheSecondBaseColourGetABevel) {
    // Shades of grey 200: 0.60 .. 0.95 of the luma, the darkest outside.
    // Bevel width 7 at 10 pixels a cell: eight lines.
    struct Probe {
        int x, y, grey;
    };
    Set({Element(3, 0, 0, 2, 1, 4)});   // pixels 30..70 x 40..60, top and left
    Draw();
    for (const Probe& p : {Probe{30, 50, 120}, Probe{33, 50, 150}, Probe{37, 50, 190}, Probe{39, 50, 200},
                           Probe{50, 40, 120}, Probe{50, 44, 160}, Probe{50, 47, 190}, Probe{60, 55, 200},
                           Probe{31, 40, 120}})
        EXPECT_EQ(PixelText(At(p.x, p.y)), PixelText(Rgb(p.grey, p.grey, p.grey))) << p.x << "," << p.y;
    // Left side only (bits 2), top only (4), none (6).
    struct Side {
        uint8_t bits;
        int left, top;
    };
    for (const Side& s : {Side{2, 120, 200}, Side{4, 200, 120}, Side{6, 200, 200}}) {
        CharmElement box = Element(3, 0, 0, 2, 1, 4);
        box.Flags = static_cast<uint8_t>(1 | s.bits);
        Set({box});
        Draw();
        EXPECT_EQ(PixelText(At(30, 50)), PixelText(Rgb(s.left, s.left, s.left))) << int(s.bits);
        EXPECT_EQ(PixelText(At(50, 40)), PixelText(Rgb(s.top, s.top, s.top))) << int(s.bits);
    }
    // A filled circle: the upper-left rim shaded, the lower-right not; flag
    // value 8 leaves it plain; another colour gets no bevel.
    Set({Element(1, 0, 0, 2, 0, 4)});   // radius 20 about (50, 50)
    Draw();
    // At x = 50 the arc of offset d lies at y = 50 + d - sqrt(400 - d x d).
    EXPECT_EQ(PixelText(At(50, 30)), PixelText(Rgb(120, 120, 120)));
    EXPECT_EQ(PixelText(At(50, 32)), PixelText(Rgb(140, 140, 140)));
    EXPECT_EQ(PixelText(At(50, 68)), PixelText(Rgb(200, 200, 200)));
    CharmElement plain = Element(1, 0, 0, 2, 0, 4);
    plain.Flags = 1 | 8;
    Set({plain});
    Draw();
    EXPECT_EQ(PixelText(At(50, 31)), PixelText(Rgb(200, 200, 200)));
    Set({Element(1, 0, 0, 2, 0, 1)});
    Draw();
    EXPECT_EQ(At(50, 31), Rgb(255, 0, 0));
}

// ---------------------------------------------------------------------------
// Canvas texture without a picture, field keys, notices

TEST_F(CharmStyles, AnElementWithoutAPictureStillTexturesItsRectangle) {
    // Texture 5, 15 %: a red channel of 255 under a texture channel of 0
    // gives 255 x 0.85 = 216.75, a blue of 0 under 100 gives 15.
    QImage texture(8, 8, QImage::Format_RGB32);
    texture.fill(qRgb(0, 0, 100));
    ASSERT_TRUE(texture.save(QString::fromStdString(gui.file("Canvas05.png"))));
    o.CharmStyle = 5;
    o.CharmFile = dir.file("gone.png");
    CharmElement pic = Element(13, 0, 0, 2, 2);   // pixels 30..70
    pic.PicBits = 1;
    Set({Element(3, 0, 0, 3, 3), pic});           // red over 20..80
    Draw();
    EXPECT_EQ(PixelText(At(50, 50)), PixelText(Rgb(217, 0, 15)));
    EXPECT_EQ(PixelText(At(31, 68)), PixelText(Rgb(217, 0, 15)));
    EXPECT_EQ(At(25, 50), Rgb(255, 0, 0));
    EXPECT_EQ(At(10, 50), kGrey);
}

TEST_F(CharmStyles, FieldKeysStayAsWrittenWithoutAPattern) {
    DrawSurface a, b;
    for (DrawSurface* s : {&a, &b}) {
        s->SetPixelSize(400, 100);
        s->SetBackColor(Color(0xFFFFFF));
        s->Cls();
        s->SetForeColor(Color(0));
        s->SetFontName(CharmFontFamily("Arial"));
        s->SetFontSize(20);
        s->SetFontTransparent(true);
        s->SetCurrentX(0.0f);
        s->SetCurrentY(0.0f);
    }
    CharmTextLayout(a, "by @AUT\r\nnext", 0, 0.0f);
    b.Print("by", false);
    b.Print(" ", false);
    b.Print("@AUT", false);
    b.Print("", true);
    b.Print("next", false);
    EXPECT_TRUE(a.Image() == b.Image());
    // A text box whose text holds a key is drawn whole.
    o.CharmText = "@TIT of the pattern";
    Set({Element(11, 0, 0, 4, 2)});
    Draw();
    int inked = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 10; x < 90; ++x) inked += At(x, y) != kGrey ? 1 : 0;
    EXPECT_GT(inked, 20);
}

TEST_F(CharmStyles, MissingPicturesAreReportedOnceAfterTheDrawing) {
    o.CharmFile = dir.file("gone.png");
    Set({Element(13, 0, 0, 2, 2), Element(13, 2, 2, 1, 1)});
    Draw();
    Draw();
    // Nothing was shown while the tiles were drawn.
    EXPECT_TRUE(closer.seen().empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(closer.seen().size(), 1u);
    Draw();
    QCoreApplication::processEvents();
    EXPECT_EQ(closer.seen().size(), 1u);
    // A second missing picture gets its own notice.
    o.CharmFile = dir.file("lost.png");
    Draw();
    EXPECT_EQ(closer.seen().size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(closer.seen().size(), 2u);
}

} // namespace
