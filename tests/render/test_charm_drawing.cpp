// The charm elements drawn over a view: each element kind alone in a small
// tile checked at chosen pixels, the text layout with its inline codes, the
// picture element (file, zoom, permanent crop, clipping, missing files), the
// tiles, the pixel mask, damaged element lists, and one charm with every
// kind saved as a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include "RenderTestSupport.h"
#include "TestSupport.h"

#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_CharmDraw.h"
#include "render/b_CharmTiles.h"
#include "render/b_Overlay.h"
#include "render/b_Tiles.h"
#include "render/b_WorkPictures.h"

using namespace tme;

namespace {

constexpr Color kCanvas(0x808080);
constexpr Color kRed(0x0000FF);
constexpr Color kGreen(0x00FF00);
constexpr Color kBlue(0xFF0000);

CharmElement El(uint8_t kind, float a, float b, float c, float d, uint8_t colour = 1, uint8_t flags = 1) {
    CharmElement e{};
    e.Kind = kind;
    e.X1 = a;
    e.Y1 = b;
    e.X2 = c;
    e.Y2 = d;
    e.ColorIndex = colour;
    e.Flags = flags;   // bit 1: in cells
    return e;
}

class CharmDrawing : public ::testing::Test {
protected:
    CharmDrawing() {
        o.Width = 10;
        o.Height = 10;
        o.FabricX = 14;
        o.CharmColors[0] = 0;
        o.CharmColors[1] = static_cast<int32_t>(kRed.value);
        o.CharmColors[2] = static_cast<int32_t>(kGreen.value);
        o.CharmColors[3] = static_cast<int32_t>(kBlue.value);
        o.CharmColors[4] = -4;
        o.CharmViewColors = {Color(0xFFFFFF), Color(0x40A0C0)};
        f.CellW = f.CellH = 150.0f;   // 10 pixels a cell
        f.BsWidthPx = 1;
        rtest::Size(canvas, 100, 100, kCanvas);
        CfgDispChOl = 0;
        CfgDispStyl = 0;
        WindowTableReset();
    }
    ~CharmDrawing() override {
        CfgDispChOl = dispChOl_;
        CfgDispStyl = dispStyl_;
        CfgBufferiz = bufferiz_;
        FolderCharms = folderCharms_;
        FolderTemp = folderTemp_;
        CharmPermanentSize = 0;
        CharmPictureReportsClear();
        WindowTableReset();
    }
    void Set(std::vector<CharmElement> elements) {
        o.CharmElements = {CharmElement{}};
        for (const CharmElement& e : elements) o.CharmElements.push_back(e);
        o.CharmElementCount = static_cast<int16_t>(elements.size());
    }
    void Draw() { DrawCharmElements(o, canvas, f); }
    Color At(int x, int y) const { return rtest::At(canvas, x, y); }
    int Count(Color c, int x1 = 0, int y1 = 0, int x2 = -1, int y2 = -1) const {
        if (x2 < 0) x2 = canvas.PixelWidth() - 1;
        if (y2 < 0) y2 = canvas.PixelHeight() - 1;
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += At(x, y) == c ? 1 : 0;
        return n;
    }

    rtest::Tpp15 tpp;
    c_Object o;
    OverlayFrame f;
    DrawSurface canvas;

private:
    int16_t dispChOl_ = CfgDispChOl, dispStyl_ = CfgDispStyl, bufferiz_ = CfgBufferiz;
    std::string folderCharms_ = FolderCharms, folderTemp_ = FolderTemp;
};

// ---------------------------------------------------------------------------
// Set-up

TEST_F(CharmDrawing, SetUpScalesByUnitAndChoosesColours) {
    CharmPass pass;
    pass.Obj = &o;
    pass.Frame = &f;
    pass.OriginX = 750.0f;
    pass.OriginY = 750.0f;
    pass.MmUnit = 14.0f * 300.0f / 25.4f;
    // A circle in millimetres: radius 2 mm at 14 count, 300 twips a cell.
    CharmElementSetUp(pass, El(1, 0, 0, 2, 0, 1, 0));
    EXPECT_NEAR(pass.P[2], 330.7f, 0.1f);
    EXPECT_EQ(pass.C[0], Color(0));
    EXPECT_EQ(pass.C[1], kRed);
    // In cells, colour index 0: white mask ink.
    CharmElementSetUp(pass, El(3, 1, 1, 0, 0, 0));
    EXPECT_EQ(pass.C[0], Color(0xFFFFFF));
    EXPECT_FLOAT_EQ(pass.P[0], pass.P[2]);
    EXPECT_FLOAT_EQ(pass.P[0], 900.0f);
    // Outlines shown: black outline and the marker line colour, except for
    // the second base colour.
    CfgDispChOl = 1;
    CharmElementSetUp(pass, El(1, 0, 0, 1, 0, 2));
    EXPECT_EQ(pass.C[2], Color(0));
    EXPECT_EQ(pass.C[3], Color(0x10201));
    CharmElementSetUp(pass, El(1, 0, 0, 1, 0, 4));
    EXPECT_TRUE(pass.SecondBase);
    EXPECT_EQ(pass.C[2], Color(0x40A0C0));
    EXPECT_EQ(pass.C[3], Color(0x40A0C0));
    // Kinds without a figure keep the coordinates.
    const auto before = pass.P;
    for (uint8_t k : {7, 12, 14}) {
        CharmElementSetUp(pass, El(k, 5, 5, 5, 5));
        EXPECT_EQ(pass.P, before);
    }
    // Boxes of kinds 11, 13 and 50..60: corner, width, height.
    CharmElementSetUp(pass, El(13, 1, 0, 2, 1));
    EXPECT_FLOAT_EQ(pass.P[0], 750.0f - 150.0f);
    EXPECT_FLOAT_EQ(pass.P[1], 750.0f - 150.0f);
    EXPECT_FLOAT_EQ(pass.P[2], 600.0f);
    EXPECT_FLOAT_EQ(pass.P[3], 300.0f);
}

// ---------------------------------------------------------------------------
// Figures

TEST_F(CharmDrawing, FilledAndOutlinedCirclesAndBoxes) {
    Set({El(1, 0, 0, 2, 0)});   // radius 20 pixels about (50, 50)
    Draw();
    EXPECT_EQ(At(50, 50), kRed);
    EXPECT_EQ(At(50, 33), kRed);
    EXPECT_EQ(At(50, 26), kCanvas);
    EXPECT_EQ(At(80, 50), kCanvas);

    rtest::Size(canvas, 100, 100, kCanvas);
    Set({El(2, 0, 0, 2, 0, 2)});
    Draw();
    EXPECT_EQ(At(50, 50), kCanvas);
    EXPECT_EQ(At(70, 50), kGreen);

    rtest::Size(canvas, 100, 100, kCanvas);
    Set({El(3, 0, 0, 2, 1, 3)});   // pixels 30..70 x 40..60
    Draw();
    EXPECT_EQ(At(31, 41), kBlue);
    EXPECT_EQ(At(69, 59), kBlue);
    EXPECT_EQ(At(28, 50), kCanvas);
    EXPECT_EQ(At(50, 62), kCanvas);

    rtest::Size(canvas, 100, 100, kCanvas);
    Set({El(4, 0, 0, 2, 1, 3)});
    Draw();
    EXPECT_EQ(At(30, 50), kBlue);
    EXPECT_EQ(At(50, 40), kBlue);
    EXPECT_EQ(At(50, 50), kCanvas);
}

TEST_F(CharmDrawing, OutlinesShownGiveFilledFiguresABlackEdge) {
    CfgDispChOl = 1;
    Set({El(3, 0, 0, 2, 1, 3), El(5, -4, 4, 4, 4, 2)});
    Draw();
    EXPECT_EQ(At(30, 50), Color(0));
    EXPECT_EQ(At(50, 50), kBlue);
}

TEST_F(CharmDrawing, LinesPenAndLineColour) {
    Set({El(5, -4, -2, 4, -2, 1), El(7, 5, 0, 0, 0), El(5, -4, 0, 4, 0, 2), El(8, -4, 2, 4, 2, 3)});
    Draw();
    EXPECT_EQ(At(50, 30), kRed);
    EXPECT_EQ(At(50, 29), kCanvas);   // one pixel before the pen
    EXPECT_EQ(At(50, 50), kGreen);
    EXPECT_EQ(At(50, 48), kGreen);    // five pixels after it
    EXPECT_EQ(At(50, 52), kGreen);
    EXPECT_EQ(At(50, 70), kBlue);
    // A line in the line colour takes the marker colour with outlines shown.
    rtest::Size(canvas, 100, 100, kCanvas);
    CfgDispChOl = 1;
    // (wide lines: the outline pass blackens their edges only)
    Set({El(7, 7, 0, 0, 0), El(8, -4, 2, 4, 2, 3), El(5, -4, 0, 4, 0, 2)});
    Draw();
    EXPECT_EQ(At(50, 70), Color(0x10201));
    EXPECT_EQ(At(50, 50), kGreen);
}

TEST_F(CharmDrawing, PenWidthsFromCodes) {
    CharmPass pass;
    pass.Obj = &o;
    pass.Frame = &f;
    DrawSurface m, c;
    pass.Mask = &m;
    pass.Colors = &c;
    struct Case {
        float a, cell;
        int16_t width;
    };
    f.BsWidthPx = 3;
    for (const Case& k : {Case{0, 150, 3}, Case{-1, 300, 3}, Case{-1, 45, 1}, Case{2.5f, 150, 2},
                          Case{3.5f, 150, 4}, Case{0.2f, 150, 1}, Case{1e9f, 150, 255}}) {
        f.CellW = k.cell;
        CharmShapeDraw(pass, El(7, k.a, 2, 0, 0));
        EXPECT_EQ(m.DrawWidth(), k.width) << k.a;
        EXPECT_EQ(c.DrawWidth(), k.width);
        EXPECT_EQ(c.DrawStyle(), 2);
    }
    // A style outside the surface's styles leaves the style.
    CharmShapeDraw(pass, El(7, 1, 9, 0, 0));
    EXPECT_EQ(c.DrawStyle(), 2);
}

TEST_F(CharmDrawing, EllipsesAndDegenerateOnes) {
    Set({El(10, 0, 0, 4, 2, 2)});   // 80 x 40 pixels about (50, 50)
    Draw();
    EXPECT_EQ(At(50, 50), kGreen);
    EXPECT_EQ(At(15, 50), kGreen);
    EXPECT_EQ(At(50, 25), kCanvas);
    rtest::Size(canvas, 100, 100, kCanvas);
    Set({El(9, 0, 0, 4, 2, 2)});
    Draw();
    EXPECT_EQ(At(50, 50), kCanvas);
    EXPECT_EQ(At(50, 30), kGreen);
    EXPECT_EQ(At(10, 50), kGreen);
    // A half axis of 0 draws nothing.
    rtest::Size(canvas, 100, 100, kCanvas);
    Set({El(9, 0, 0, 4, 0, 2), El(10, 0, 0, 0, 3, 2)});
    Draw();
    EXPECT_EQ(Count(kCanvas), 100 * 100);
}

TEST_F(CharmDrawing, FloodFillFillsTheEnclosedRegion) {
    // The colour picture's fill ends at its own colour: the outline is drawn
    // in it.
    Set({El(2, 0, 0, 3, 0, 2), El(6, 0, 0, 0, 0, 2)});
    Draw();
    EXPECT_EQ(At(50, 50), kGreen);
    EXPECT_EQ(At(60, 60), kGreen);
    EXPECT_EQ(At(80, 50), kGreen);
    EXPECT_EQ(At(5, 5), kCanvas);
    EXPECT_EQ(At(95, 50), kCanvas);
    // A seed outside the tile fills nothing.
    rtest::Size(canvas, 100, 100, kCanvas);
    Set({El(2, 0, 0, 3, 0, 2), El(6, 40, 0, 0, 0, 2)});
    Draw();
    EXPECT_EQ(At(50, 50), kCanvas);
}

TEST_F(CharmDrawing, ColourIndexZeroCutsAHole) {
    Set({El(1, 0, 0, 3, 0, 1), El(1, 0, 0, 1, 0, 0)});
    Draw();
    EXPECT_EQ(At(50, 50), kCanvas);
    EXPECT_EQ(At(50, 25), kRed);
}

// ---------------------------------------------------------------------------
// Text

class CharmTextLayoutTest : public ::testing::Test {
protected:
    CharmTextLayoutTest() { Reset(); }
    void Reset() {
        for (DrawSurface* s : {&a, &b}) {
            s->SetFontBold(false);
            s->SetFontUnderline(false);
            s->SetCurrentX(0.0f);
            s->SetCurrentY(0.0f);
            s->SetPixelSize(600, 200);
            s->SetBackColor(Color(0xFFFFFF));
            s->Cls();
            s->SetForeColor(Color(0));
            s->SetFontName(CharmFontFamily("Arial"));
            s->SetFontSize(24);
            s->SetFontTransparent(true);
        }
    }
    bool Same() const { return a.Image() == b.Image(); }
    rtest::Tpp15 tpp;
    DrawSurface a, b;
};

TEST_F(CharmTextLayoutTest, UnderlineLeavesTheFirstBlankPlain) {
    CharmTextLayout(a, "one /u two three", 0, 0.0f);
    b.Print("one", false);
    b.Print(" ", false);
    b.SetFontUnderline(true);
    b.Print("two", false);
    b.Print(" ", false);
    b.Print("three", false);
    EXPECT_TRUE(Same());
}

TEST_F(CharmTextLayoutTest, BoldSwitchesAndDoubleBlanks) {
    CharmTextLayout(a, "Hello /B world /b again", 0, 0.0f);
    b.Print("Hello", false);
    b.Print(" ", false);
    b.SetFontBold(true);
    b.Print("world", false);
    b.SetFontBold(false);
    b.Print(" ", false);
    b.Print("again", false);
    EXPECT_TRUE(Same());

    Reset();
    CharmTextLayout(a, "a  b", 0, 0.0f);
    for (const char* piece : {"a", " ", " ", "b"}) b.Print(piece, false);
    EXPECT_TRUE(Same());
}

TEST_F(CharmTextLayoutTest, CodeOnlyLinesAndEmptyLines) {
    // "/b" alone: no effect, no line.
    CharmTextLayout(a, "/b\r\nX", 0, 0.0f);
    b.Print("X", false);
    EXPECT_TRUE(Same());
    // "/B" alone is not blank after the case-sensitive removal: it switches
    // bold and makes a line.
    Reset();
    CharmTextLayout(a, "/B\r\nX\r\n\r\nY\r\n", 0, 0.0f);
    b.SetFontBold(true);
    b.Print("", true);
    b.Print("X", true);
    b.Print("", true);
    b.Print("Y", false);
    EXPECT_TRUE(Same());
}

TEST_F(CharmTextLayoutTest, WrapsAtTheWidthAndStopsAtTheBottom) {
    a.SetPixelSize(60, 200);
    b.SetPixelSize(60, 200);
    CharmTextLayout(a, "ab cd", 0, 0.0f);
    b.Print("ab", true);
    b.Print("cd", false);
    EXPECT_TRUE(Same());
    // Many lines into a short picture end without drawing past it.
    a.SetPixelSize(60, 20);
    std::string many;
    for (int i = 0; i < 500; ++i) many += "word word\r\n";
    CharmTextLayout(a, many, 0, 0.0f);
    EXPECT_LT(a.CurrentY(), 20 * 15 + 2 * a.TextHeight("X"));
}

TEST_F(CharmTextLayoutTest, FieldKeysTakeTheInformationOfTheWindowsPattern) {
    WindowTableReset();
    ObjectTableReset();
    PatternReset(false);
    PatAuthor = "Ann";
    const int16_t window = WindowSlotNew(1);
    WindowTable[window].ObjIndex = ObjectCreate(window, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    CharmTextLayout(a, "by @AUT", window, 0.0f);
    ObjectTableReset();
    WindowTableReset();
    PatternReset(false);
    b.Print("by", false);
    b.Print(" ", false);
    b.Print("Ann", false);
    EXPECT_TRUE(Same());
}

TEST_F(CharmTextLayoutTest, FontsFallBackToMetricCompatibleOnes) {
    const std::string arial = CharmFontFamily("Arial");
    EXPECT_TRUE(arial == "Arial" || arial == "Liberation Sans") << arial;
    const std::string times = CharmFontFamily("Times New Roman");
    EXPECT_TRUE(times == "Times New Roman" || times == "Liberation Serif") << times;
    EXPECT_EQ(CharmFontFamily("No Such Font Here"), "No Such Font Here");
}

TEST_F(CharmDrawing, TextBoxDrawsTheTextInsideItsBox) {
    o.CharmText = "";
    Set({El(12, 0, 0, 0, 0)});
    Draw();
    EXPECT_FALSE(o.CharmText.empty());   // the default text
    EXPECT_EQ(Count(kCanvas), 100 * 100);

    o.Width = 20;
    rtest::Size(canvas, 200, 100, kCanvas);
    o.CharmText = "WWW WWW";
    // Box of 16 x 4 cells about the centre: pixels 20..180 x 30..70.
    Set({El(11, 0, 0, 8, 2, 1, 1)});
    Draw();
    EXPECT_GT(Count(kRed, 20, 30, 179, 69) + Count(Color(0x0000FF), 20, 30, 179, 69), 0);
    int outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if ((x < 20 || x >= 180 || y < 30 || y >= 70) && At(x, y) != kCanvas) ++outside;
    EXPECT_EQ(outside, 0);
    // Between the glyphs the view shows; a background fills the whole box.
    EXPECT_GT(Count(kCanvas, 20, 30, 179, 69), 0);
    rtest::Size(canvas, 200, 100, kCanvas);
    // A background leaves the mask as earlier elements made it: over a
    // filled box the whole box shows the background.
    Set({El(3, 0, 0, 8, 2, 3), El(14, 2, 0, 0, 0), El(11, 0, 0, 8, 2, 1, 1)});
    Draw();
    EXPECT_EQ(Count(kCanvas, 21, 31, 178, 68), 0);
    EXPECT_EQ(At(21, 31), kGreen);
    EXPECT_EQ(Count(kBlue, 21, 31, 178, 68), 0);
}

TEST_F(CharmDrawing, TextSettingsRoundHalvesToEven) {
    CharmPass pass;
    CharmTextSettings(pass, El(14, 2.5f, 1.5f, 0, 0));
    EXPECT_EQ(pass.TextBackIndex, 2);
    EXPECT_FLOAT_EQ(pass.TextTop, 1.5f);
    CharmTextSettings(pass, El(14, 3.5f, 0, 0, 0));
    EXPECT_EQ(pass.TextBackIndex, 4);
    CharmTextSettings(pass, El(14, NAN, 0, 0, 0));
    EXPECT_EQ(pass.TextBackIndex, 0);
}

TEST_F(CharmDrawing, NumberLabelsAndPenSymbolLabels) {
    Set({El(55, -2, -2, 2, 2, 2)});
    Draw();
    const int five = Count(kGreen, 20, 20, 79, 79);
    EXPECT_GT(five, 0);
    EXPECT_EQ(Count(kCanvas), 100 * 100 - (60 * 60 - Count(kCanvas, 20, 20, 79, 79)));
    // "10" is wider than "5".
    rtest::Size(canvas, 100, 100, kCanvas);
    Set({El(60, -2, -2, 2, 2, 2)});
    Draw();
    EXPECT_GT(Count(kGreen, 20, 20, 79, 79), five);
    // A pen symbol needs a window whose pattern has the pen.
    rtest::Size(canvas, 100, 100, kCanvas);
    CharmElement pen = El(50, -2, -2, 2, 2, 2);
    pen.Number = 1;
    Set({pen});
    Draw();
    EXPECT_EQ(Count(kCanvas), 100 * 100);
}

// ---------------------------------------------------------------------------
// Pictures

class CharmPictures : public CharmDrawing {
protected:
    CharmPictures() {
        FolderCharms = dir.path();
        FolderTemp = temp.path();
        CfgBufferiz = 0;
    }
    // A w x h picture file: red, with a magenta square at the top left.
    std::string Picture(const std::string& name, int w, int h) {
        QImage im(w, h, QImage::Format_RGB32);
        im.fill(qRgb(255, 0, 0));
        for (int y = 0; y < h / 4; ++y)
            for (int x = 0; x < w / 4; ++x) im.setPixel(x, y, qRgb(255, 0, 255));
        const std::string path = dir.file(name);
        EXPECT_TRUE(im.save(QString::fromStdString(path)));
        return path;
    }
    tmtest::TempDir dir, temp;
    tmtest::ModalCloser closer;   // the notices of missing pictures
};

TEST_F(CharmPictures, APictureFillsItsBoxAndKeepsItsHoles) {
    o.CharmFile = Picture("pic.png", 40, 40);
    Set({El(13, 0, 0, 2, 2, 1, 1)});   // pixels 30..69
    Draw();
    EXPECT_EQ(At(50, 50), kRed);
    EXPECT_EQ(At(68, 68), kRed);
    EXPECT_EQ(At(31, 31), kCanvas);   // the magenta corner is a hole
    EXPECT_EQ(At(25, 50), kCanvas);
    // The picture resolution: 40 pixels over 4 cells of a 14 count fabric.
    EXPECT_EQ(o.PicDpi, 140);
}

TEST_F(CharmPictures, PictureFilesAreFoundByPlainNameInTheCharmFolders) {
    Picture("pic.png", 8, 8);
    o.CharmFile = "/elsewhere/../somewhere/pic.png";
    Set({El(13, 0, 0, 2, 2, 1, 1)});
    Draw();
    EXPECT_EQ(At(50, 50), kRed);
    // A name that is no plain file name, or a missing file, draws nothing.
    for (const char* name : {"", "/x/missing.png", "../"}) {
        rtest::Size(canvas, 100, 100, kCanvas);
        o.CharmFile = name;
        Draw();
        EXPECT_EQ(Count(kCanvas), 100 * 100) << name;
    }
    // A damaged file as well.
    tmtest::WriteFile(dir.file("bad.png"), "\x89PNG\r\n\x1a\nbroken");
    o.CharmFile = dir.file("bad.png");
    rtest::Size(canvas, 100, 100, kCanvas);
    Draw();
    EXPECT_EQ(Count(kCanvas), 100 * 100);
    // Each is reported once, however often it is drawn, once the drawing
    // is over.
    QCoreApplication::processEvents();
    EXPECT_EQ(closer.seen().size(), 3u);
    Draw();
    o.CharmFile = "/x/missing.png";
    Draw();
    QCoreApplication::processEvents();
    EXPECT_EQ(closer.seen().size(), 3u);
}

TEST_F(CharmPictures, ZoomEnlargesAndPermanentSizeCrops) {
    // Red with a 100 x 75 magenta corner; a zoom of 0.5 from (0.25, 0.25)
    // shows the part at (100, 75) of 200 x 150: no magenta left.
    o.CharmFile = Picture("big.png", 400, 300);
    o.CharmFlags = 1;
    o.PicZoom = {0.5f, 0.25f, 0.25f};
    Set({El(13, 0, 0, 2, 2, 1, 1)});
    Draw();
    EXPECT_EQ(At(31, 31), kRed);
    CharmPermanentSize = 1;
    Draw();
    EXPECT_EQ(CharmPermanentSize, 0);
    EXPECT_EQ(o.PicZoom, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    EXPECT_NE(o.CharmFile.find("TmpCha"), std::string::npos);
    const QImage cropped(QString::fromStdString(o.CharmFile));
    EXPECT_EQ(cropped.size(), QSize(200, 150));
    const std::string first = o.CharmFile;
    o.PicZoom = {0.5f, 0.0f, 0.0f};
    CharmPermanentSize = 1;
    Draw();
    EXPECT_NE(o.CharmFile, first);
}

TEST_F(CharmPictures, MirrorsAndShapeClipping) {
    o.CharmFile = Picture("pic.png", 40, 40);
    CharmElement e = El(13, 0, 0, 2, 2, 1, 1);
    e.PicBits2 = 3;   // both mirrors: the hole goes to the bottom right
    Set({e});
    Draw();
    EXPECT_EQ(At(31, 31), kRed);
    EXPECT_EQ(At(68, 68), kCanvas);
    // An ellipse leaves the corners out.
    rtest::Size(canvas, 100, 100, kCanvas);
    e.PicBits2 = 0;
    e.Style = 2 << 3;
    Set({e});
    Draw();
    EXPECT_EQ(At(50, 50), kRed);
    EXPECT_EQ(At(68, 31), kCanvas);
    EXPECT_EQ(At(50, 31), kRed);
    // Code 7 and an outline of one point: all transparent.
    for (int code : {7, 5}) {
        rtest::Size(canvas, 100, 100, kCanvas);
        e.Style = static_cast<uint8_t>(code << 3);
        Set({e});
        Draw();
        EXPECT_EQ(Count(kCanvas), 100 * 100) << code;
    }
    // A triangle, apex up.
    rtest::Size(canvas, 100, 100, kCanvas);
    e.Style = 4 << 3;
    Set({e});
    Draw();
    EXPECT_EQ(At(50, 68), kRed);
    EXPECT_EQ(At(33, 34), kCanvas);
    EXPECT_EQ(At(66, 34), kCanvas);
}

TEST_F(CharmPictures, TransparencyAndShadowComeFromTheLastPictureElement) {
    o.CharmFile = Picture("pic.png", 8, 8);
    CharmElement first = El(13, -2, 0, 1, 1, 1, 1), second = El(13, 2, 0, 1, 1, 1, 1);
    first.Style = 1 << 6;
    first.PicBits = 2 << 6;
    second.Style = 3 << 6;
    second.PicBits2 = 16;
    second.PicBits = 1 << 6;
    CharmPass pass;
    pass.Obj = &o;
    pass.Frame = &f;
    DrawSurface m, c;
    rtest::Size(m, 100, 100, Color(0xFFFFFF));
    rtest::Size(c, 100, 100, Color(0));
    pass.Mask = &m;
    pass.Colors = &c;
    pass.TileW = pass.TileH = 1500.0f;
    CharmPictureDraw(pass, first);
    EXPECT_EQ(pass.Transparency, 1);
    EXPECT_EQ(pass.Shadow, 2);
    CharmPictureDraw(pass, second);
    EXPECT_EQ(pass.Transparency, 7);
    EXPECT_EQ(pass.Shadow, 1);
}

TEST_F(CharmPictures, ShadowOneDarkensBelowAndRightOfTheItems) {
    // A full red picture over the top-left 10 x 10 pixels, on white.
    QImage im(10, 10, QImage::Format_RGB32);
    im.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(im.save(QString::fromStdString(dir.file("sq.png"))));
    o.CharmFile = dir.file("sq.png");
    CharmElement e = El(13, -4.5f, -4.5f, 0.5f, 0.5f, 1, 1);
    e.PicBits = 1 << 6;
    Set({e});
    rtest::Size(canvas, 100, 100, Color(0xFFFFFF));
    Draw();
    EXPECT_EQ(At(5, 5), kRed);
    const auto grey = [&](int x, int y) { return static_cast<int>(At(x, y).value & 0xFF); };
    EXPECT_NEAR(grey(10, 10), 128, 2);
    EXPECT_NEAR(grey(16, 16), 224, 2);
    EXPECT_EQ(At(17, 17), Color(0xFFFFFF));
    EXPECT_EQ(At(12, 3), Color(0xFFFFFF));   // outside the silhouette moved by the depth
    EXPECT_LT(grey(12, 12), 255);
}

// ---------------------------------------------------------------------------
// Tiles, pixel mask, hidden charms

TEST_F(CharmDrawing, WideObjectsDrawInSeveralTilesWithoutASeam) {
    o.Width = 200;   // 2000 pixels: tiles of 1800 and 200
    o.Height = 2;
    rtest::Size(canvas, 2100, 20, kCanvas);
    Set({El(3, 0, 0, 100, 1, 2)});
    Draw();
    ASSERT_EQ(TilesX.size(), 3u);
    for (int x : {0, 1799, 1800, 1999}) EXPECT_EQ(At(x, 10), kGreen) << x;
    EXPECT_EQ(At(2000, 10), kCanvas);
    EXPECT_EQ(o.PixelMask.W, 1999);
    EXPECT_EQ(o.PixelMask.H, 19);
    // Scrolled: the first tile lies off the canvas and is skipped.
    rtest::Size(canvas, 100, 20, kCanvas);
    f.OffX = 185;
    Draw();
    EXPECT_EQ(At(50, 10), kGreen);
}

TEST_F(CharmDrawing, HiddenCharmsStillGetAFreshMask) {
    WindowTable[2].InUse = -1;
    WindowTable[2].CharmHide = 1;
    o.OwnerWindow = 2;
    o.PixelMask.Reset(3, 3);
    o.PixelMask.At(1, 1) = 7;
    Set({El(1, 0, 0, 2, 0)});
    Draw();
    EXPECT_EQ(Count(kCanvas), 100 * 100);
    EXPECT_EQ(o.PixelMask.W, 99);
    EXPECT_EQ(std::count(o.PixelMask.Bytes.begin(), o.PixelMask.Bytes.end(), 0),
              static_cast<long>(o.PixelMask.Bytes.size()));
}

// ---------------------------------------------------------------------------
// Damaged element lists

TEST_F(CharmDrawing, DamagedElementListsDrawWhatTheyCan) {
    // A count beyond the stored elements reads only what is there.
    Set({El(1, 0, 0, 2, 0)});
    o.CharmElementCount = 30000;
    Draw();
    EXPECT_EQ(At(50, 50), kRed);
    o.CharmElementCount = -5;
    Draw();

    std::mt19937 rng(1414);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> coord(-30.0f, 30.0f);
    const float odd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, 1e-30f};
    o.CharmText = "one /b two /u\r\n/i three /x /\r\n/";
    for (int round = 0; round < 40; ++round) {
        std::vector<CharmElement> list;
        for (int i = 0; i < 12; ++i) {
            CharmElement e{};
            const int k = byte(rng);
            e.Kind = static_cast<uint8_t>(k % 3 == 0 ? k : 1 + k % 14);
            float* v[] = {&e.X1, &e.Y1, &e.X2, &e.Y2};
            for (float* p : v) *p = byte(rng) < 30 ? odd[byte(rng) % 7] : coord(rng);
            e.ColorIndex = static_cast<uint8_t>(byte(rng) < 40 ? byte(rng) : byte(rng) % 16);
            e.Style = static_cast<uint8_t>(byte(rng));
            e.Flags = static_cast<uint8_t>(byte(rng));
            e.PicBits = static_cast<uint8_t>(byte(rng));
            e.PicBits2 = static_cast<uint8_t>(byte(rng));
            e.Number = static_cast<int16_t>(byte(rng) * 200 - 20000);
            list.push_back(e);
        }
        Set(list);
        rtest::Size(canvas, 100, 100, kCanvas);
        EXPECT_NO_THROW(Draw()) << round;
    }
}

// ---------------------------------------------------------------------------
// A charm with every element kind, saved for a look.

TEST_F(CharmDrawing, EveryKindTogetherIsSavedAsAPicture) {
    tmtest::TempDir dir;
    const std::string saveCharms = FolderCharms;
    FolderCharms = dir.path();
    QImage pic(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) pic.setPixel(x, y, qRgb(40 + 3 * x, 90 + 3 * y, 200 - 2 * x));
    pic.save(QString::fromStdString(dir.file("photo.png")));
    o.CharmFile = dir.file("photo.png");
    o.Width = 40;
    o.Height = 30;
    o.CharmText = "Charm /b bold /b and /u underlined /u text";
    o.CharmColors[5] = 0x00A5FF;
    o.CharmColors[6] = 0x800080;
    rtest::Size(canvas, 400, 300, Color(0xE8F0F0));
    CharmElement picture = El(13, 10, 5, 8, 6, 1, 1);
    picture.Style = 1 << 3;   // rounded corners
    Set({El(3, -14, -10, 5, 4, 4, 1),        // filled box in the second base colour (bevel)
         El(1, -4, -10, 4, 0, 1),            // filled circle
         El(2, 6, -10, 4, 0, 2),             // circle outline
         El(4, 15, -10, 4, 3, 3),            // box outline
         El(7, 3, 0, 0, 0),                  // pen: 3 pixels
         El(5, -19, -4, 19, -4, 5),          // line
         El(8, -19, -3, 19, -3, 6),          // line in the line colour
         El(9, -13, 2, 5, 2, 3),             // ellipse outline
         El(10, -13, 8, 5, 2, 2),            // filled ellipse
         El(2, -3, 5, 3, 0, 6), El(6, -3, 5, 0, 0, 5),   // flood fill inside a circle
         picture,                            // picture
         El(14, 0, 0, 0, 0),                 // text settings
         El(12, 0, 0, 0, 0),                 // default text
         El(11, 0, 12, 18, 2, 6),            // text box
         El(52, 16, -3, 2, 2, 1), El(60, 18, 10, 2, 2, 3)});   // labels
    Draw();
    FolderCharms = saveCharms;
    EXPECT_NE(At(60, 100), Color(0xE8F0F0));
    const QString shots = QCoreApplication::applicationDirPath() + "/../shots";
    QDir().mkpath(shots);
    EXPECT_TRUE(canvas.Image().save(shots + "/charm_every_kind.png"));
}

} // namespace
