// Picture boxes: sizes in twips, the image and the picture, the drawing
// methods, and the widget showing exactly its image.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <cmath>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "TestSupport.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/PictureBox.h"

using namespace tme;

namespace {

const Color kBack = RGB(0xE0, 0xD0, 0xC0);
const Color kFore = RGB(0x10, 0x30, 0x50);
const Color kFillC = RGB(0x70, 0xF0, 0x08);

class PictureBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        TwipsPerPixelX = 15.0f;
        TwipsPerPixelY = 15.0f;
        box.SetSize(40 * 15, 30 * 15);
        box.SetBackColor(kBack);
        box.SetForeColor(kFore);
    }
    Color At(int x, int y) const { return ColorFromQRgb(box.Image().pixel(x, y)); }
    int CountNot(Color c) const {
        int n = 0;
        for (int y = 0; y < box.PixelHeight(); ++y)
            for (int x = 0; x < box.PixelWidth(); ++x) n += At(x, y) != c;
        return n;
    }
    PictureBox box;
};

} // namespace

TEST_F(PictureBoxTest, SizeInTwipsGivesWholePixels) {
    box.SetWidth(1510);
    box.SetHeight(749);
    EXPECT_EQ(box.PixelWidth(), 100);  // 1510 \ 15
    EXPECT_EQ(box.PixelHeight(), 49);
    EXPECT_EQ(box.Width(), 1500.0f);
    EXPECT_EQ(box.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(box.width(), 100);  // the widget follows
    EXPECT_EQ(box.ScaleWidth(), 1500.0f);
    box.SetScaleMode(vbPixels);
    EXPECT_EQ(box.ScaleWidth(), 100.0f);
    EXPECT_EQ(box.ScaleHeight(), 49.0f);
    EXPECT_FLOAT_EQ(box.ScaleX(1, vbInches, vbPixels), 96.0f);
    box.SetWidth(-5);
    EXPECT_EQ(box.PixelWidth(), 0);
    EXPECT_EQ(box.Point(0, 0), CLR_INVALID);
    box.Line(0, 0, 10, 10);  // drawing on an empty box does nothing
    EXPECT_THROW(box.SetScaleMode(9), RuntimeError);
}

TEST_F(PictureBoxTest, BackColorClearsAndGrowingKeepsTheImage) {
    EXPECT_EQ(CountNot(kBack), 0);
    box.SetScaleMode(vbPixels);
    box.PSet(3, 4, kFore);
    box.SetCurrentX(7);
    box.SetPixelSize(50, 35);
    EXPECT_EQ(At(3, 4), kFore);
    EXPECT_EQ(At(45, 33), kBack);
    box.SetPixelSize(2, 2);
    box.SetPixelSize(5, 5);
    EXPECT_EQ(At(4, 4), kBack);
    box.SetBackColor(RGB(1, 2, 3));
    EXPECT_EQ(CountNot(RGB(1, 2, 3)), 0);
    EXPECT_EQ(box.CurrentX(), 0.0f);
}

TEST_F(PictureBoxTest, BoxIncludesBothCornersAndLineLeavesOutItsEnd) {
    box.SetScaleMode(vbPixels);
    box.Box(2, 3, 11, 12);
    EXPECT_EQ(At(2, 3), kFore);
    EXPECT_EQ(At(11, 12), kFore);
    EXPECT_EQ(At(11, 3), kFore);
    EXPECT_EQ(At(12, 12), kBack);
    EXPECT_EQ(At(6, 6), kBack);  // FillStyle transparent
    EXPECT_EQ(CountNot(kBack), 4 * 9);
    EXPECT_EQ(box.CurrentX(), 11.0f);

    box.Cls();
    box.Box(11, 12, 2, 3, kFillC, true);
    EXPECT_EQ(CountNot(kBack), 10 * 10);
    EXPECT_EQ(At(6, 6), kFillC);

    box.Cls();
    box.SetFillStyle(vbFSSolid);
    box.SetFillColor(kFillC);
    box.Box(2, 3, 11, 12);
    EXPECT_EQ(At(2, 3), kFore);
    EXPECT_EQ(At(6, 6), kFillC);

    box.Cls();
    box.Line(1, 1, 6, 1);
    EXPECT_EQ(At(5, 1), kFore);
    EXPECT_EQ(At(6, 1), kBack);
    box.LineTo(6, 5, kFillC);
    EXPECT_EQ(At(6, 1), kFillC);
    EXPECT_EQ(At(6, 5), kBack);
    EXPECT_EQ(box.CurrentY(), 5.0f);
}

TEST_F(PictureBoxTest, TwipsCoordinatesRoundToPixels) {
    box.Line(30, 45, 150, 45);  // pixels 2..9 of row 3
    EXPECT_EQ(At(2, 3), kFore);
    EXPECT_EQ(At(9, 3), kFore);
    EXPECT_EQ(At(10, 3), kBack);
    box.Cls();
    box.Box(0, 0, 15 * 39, 15 * 29);
    EXPECT_EQ(At(39, 29), kFore);
    EXPECT_EQ(At(0, 29), kFore);
}

TEST_F(PictureBoxTest, CirclesWithAspectArcsAndSectors) {
    box.SetScaleMode(vbPixels);
    box.Circle(15, 12, 6);
    int x0 = 99, x1 = -1, y0 = 99, y1 = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (At(x, y) != kBack) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    EXPECT_EQ(x0, 9);
    EXPECT_EQ(x1, 21);
    EXPECT_EQ(y0, 6);
    EXPECT_EQ(y1, 18);
    EXPECT_EQ(At(15, 12), kBack);  // transparent fill
    EXPECT_EQ(box.CurrentX(), 15.0f);

    // Aspect 0.5: half as high; aspect 2: the radius is the height.
    box.Cls();
    box.Circle(20, 15, 10, std::nullopt, std::nullopt, std::nullopt, 0.5f);
    EXPECT_EQ(At(10, 15), kFore);
    EXPECT_EQ(At(20, 10), kFore);
    EXPECT_EQ(At(20, 9), kBack);
    box.Cls();
    box.Circle(20, 15, 10, std::nullopt, std::nullopt, std::nullopt, 2.0f);
    EXPECT_EQ(At(20, 5), kFore);
    EXPECT_EQ(At(15, 15), kFore);
    EXPECT_EQ(At(14, 15), kBack);

    // A filled sector from 0 to a quarter turn (both angles negative).
    box.Cls();
    box.SetFillStyle(vbFSSolid);
    box.SetFillColor(kFillC);
    const float q = static_cast<float>(M_PI / 2);
    box.Circle(20, 15, 10, std::nullopt, -0.0001f, -q);
    EXPECT_EQ(At(24, 11), kFillC);
    EXPECT_EQ(At(16, 11), kBack);
    EXPECT_EQ(At(24, 19), kBack);
    // An arc alone: no fill, no radius.
    box.Cls();
    box.Circle(20, 15, 10, std::nullopt, 0.0f, q);
    EXPECT_EQ(At(30, 15), kFore);
    EXPECT_EQ(At(20, 5), kFore);
    EXPECT_EQ(At(10, 15), kBack);
    EXPECT_EQ(At(24, 11), kBack);
    EXPECT_THROW(box.Circle(20, 15, 10, std::nullopt, 7.0f, 1.0f), RuntimeError);
}

TEST_F(PictureBoxTest, XorDrawModeTwiceRestores) {
    box.SetScaleMode(vbPixels);
    box.Box(3, 3, 30, 20, kFillC, true);
    box.Print("Ab");
    const QImage before = box.Image().copy();
    box.SetDrawMode(R2_XORPEN);
    box.SetDrawWidth(3);
    box.SetFillStyle(vbDiagonalCross);
    box.SetFillColor(RGB(0x40, 0x40, 0x40));
    for (int pass = 0; pass < 2; ++pass) {
        box.Box(5, 5, 25, 18, RGB(255, 255, 255));
        box.Line(0, 29, 39, 0, RGB(255, 255, 255));
        box.Circle(20, 15, 8, RGB(0xFF, 0xC0, 0x00));
        box.PSet(2, 2, RGB(255, 255, 255));
        if (pass == 0) {
            EXPECT_NE(box.Image(), before);
        }
    }
    EXPECT_EQ(box.Image(), before);
    box.SetDrawMode(R2_COPYPEN);
    EXPECT_THROW(box.SetDrawMode(0), RuntimeError);
    EXPECT_THROW(box.SetDrawWidth(0), RuntimeError);
}

TEST_F(PictureBoxTest, PrintPutsTheTextTopAtCurrentYAndMovesDown) {
    box.SetSize(300 * 15, 80 * 15);
    box.SetScaleMode(vbPixels);
    box.SetFontName("Arial");
    box.SetFontSize(10);
    const float h = box.TextHeight("Xy");
    const float w = box.TextWidth("Xy");
    ASSERT_GT(h, 8.0f);
    ASSERT_GT(w, 8.0f);
    EXPECT_FLOAT_EQ(box.TextHeight("a\r\nb"), 2 * h);
    EXPECT_GT(box.TextWidth("Xy\r\nWWWWWW"), w);
    box.SetCurrentX(10);
    box.SetCurrentY(20);
    box.Print("Xy", false);
    EXPECT_FLOAT_EQ(box.CurrentX(), 10 + w);
    EXPECT_FLOAT_EQ(box.CurrentY(), 20);
    box.Print("!");
    EXPECT_FLOAT_EQ(box.CurrentX(), 0);
    EXPECT_FLOAT_EQ(box.CurrentY(), 20 + h);
    int top = 999;
    for (int y = 0; y < box.PixelHeight(); ++y)
        for (int x = 0; x < box.PixelWidth(); ++x)
            if (At(x, y) != kBack) top = std::min(top, y);
    EXPECT_GE(top, 20);
    EXPECT_LT(top, 20 + static_cast<int>(h));
    // In twips the same text measures 15 times as much.
    box.SetScaleMode(vbTwips);
    EXPECT_FLOAT_EQ(box.TextWidth("Xy"), 15 * w);
    EXPECT_EQ(box.FontName(), "Arial");
    EXPECT_FLOAT_EQ(box.FontSize(), 10.0f);
}

TEST_F(PictureBoxTest, ClsPaintsThePictureBack) {
    box.SetScaleMode(vbPixels);
    box.Box(1, 1, 5, 5, kFillC, true);
    box.PictureFromImage();
    EXPECT_TRUE(box.HasPicture());
    box.Line(0, 20, 39, 20);
    box.Cls();
    EXPECT_EQ(At(3, 3), kFillC);
    EXPECT_EQ(At(10, 20), kBack);
    // The picture is a copy, not the image: drawing leaves it alone.
    box.PSet(3, 3, kFore);
    EXPECT_EQ(ColorFromQRgb(box.Picture().pixel(3, 3)), kFillC);
    box.ClearPicture();
    EXPECT_FALSE(box.HasPicture());
    EXPECT_EQ(At(3, 3), kBack);

    // AutoSize takes the picture's size.
    QImage pic(7, 5, QImage::Format_RGB32);
    pic.fill(ColorToQRgb(kFore));
    box.SetAutoSize(true);
    box.SetPicture(pic);
    EXPECT_EQ(box.PixelWidth(), 7);
    EXPECT_EQ(box.PixelHeight(), 5);
    EXPECT_EQ(At(6, 4), kFore);
}

// The box shows its surface over its back colour: an opaque surface hides
// the back colour where it lies, one with see-through pixels shows it
// through them, and where the surface does not reach the back colour shows.
TEST_F(PictureBoxTest, PaintingShowsTheSurfaceOverTheBackColour) {
    struct Case {
        const char* what;
        QSize size;
        QImage::Format format;
        QRgb fill;
    };
    const Case cases[] = {
        {"opaque, the box's size", {40, 30}, QImage::Format_RGB32, 0xFF3080C0},
        {"opaque, smaller", {25, 12}, QImage::Format_RGB32, 0xFF3080C0},
        {"opaque, larger", {60, 45}, QImage::Format_RGB32, 0xFF3080C0},
        {"opaque, narrower and taller", {15, 50}, QImage::Format_RGB32, 0xFF3080C0},
        {"see-through, the box's size", {40, 30}, QImage::Format_ARGB32, 0x80C04020},
        {"see-through, smaller", {22, 17}, QImage::Format_ARGB32_Premultiplied, 0x60301008},
        {"nothing", {0, 0}, QImage::Format_RGB32, 0},
    };
    ASSERT_EQ(box.size(), QSize(40, 30));
    const QColor back = QColor::fromRgb(ColorToQRgb(kBack));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage surface;
        if (!c.size.isEmpty()) {
            surface = QImage(c.size, c.format);
            surface.fill(QColor::fromRgba(c.fill));
            // A mark in each corner it has.
            surface.setPixel(0, 0, 0xFF10E010);
            surface.setPixel(c.size.width() - 1, c.size.height() - 1, 0xFF10E010);
        }
        box.ImageRef() = surface;
        QImage shown(box.size(), QImage::Format_RGB32);
        shown.fill(Qt::magenta);
        box.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
        QImage expect(box.size(), QImage::Format_RGB32);
        {
            QPainter p(&expect);
            p.fillRect(expect.rect(), back);
            if (!surface.isNull()) p.drawImage(0, 0, surface);
        }
        EXPECT_EQ(shown, expect);
    }
}

// The device context follows the properties: GDI figures on it fill with
// FillColor and outline with ForeColor, in the draw mode.
TEST_F(PictureBoxTest, DeviceContextFollowsTheProperties) {
    box.SetFillStyle(vbFSSolid);
    box.SetFillColor(kFillC);
    const QPoint tri[3] = {{2, 2}, {30, 2}, {2, 25}};
    ASSERT_TRUE(Polygon(box.hDC(), tri, 3));
    EXPECT_EQ(At(2, 2), kFore);
    EXPECT_EQ(At(6, 6), kFillC);
    box.SetDrawMode(R2_NOT);
    Rectangle(box.hDC(), 0, 0, 40, 30);
    EXPECT_EQ(At(6, 6), Color(~kFillC.value & 0xFFFFFF));
    box.SetDrawMode(R2_COPYPEN);
    // A line with its own colour leaves the pen as ForeColor afterwards.
    box.Line(0, 0, 150, 0, kFillC);
    EXPECT_EQ(box.hDC().pen.color, kFore);
    // BitBlt between boxes.
    PictureBox other;
    other.SetSize(10 * 15, 10 * 15);
    other.SetBackColor(RGB(9, 8, 7));
    ASSERT_TRUE(BitBlt(box.hDC(), 35, 25, 10, 10, other.hDC(), 0, 0, SRCCOPY));
    EXPECT_EQ(At(39, 29), RGB(9, 8, 7));
    EXPECT_EQ(At(34, 29), Color(~kBack.value & 0xFFFFFF));
}

// A drawing in a colour of its own leaves the context as the properties
// give it: pen and text in the fore colour, the brush in the fill colour,
// the back in the back colour (system colours translated), at any width.
TEST_F(PictureBoxTest, ADrawingInItsOwnColourLeavesTheContextAsThePropertiesGiveIt) {
    const Color sysText(0x80000012), sysFace(0x8000000F), sysWindowText(0x80000008);
    const std::pair<Color, Color> foreBack[] = {{kFore, kBack}, {sysText, sysFace}, {sysWindowText, kBack}};
    const std::function<void(PictureBox&)> drawings[] = {
        [](PictureBox& b) { b.Line(15, 15, 450, 300, kFillC); },
        [](PictureBox& b) { b.LineTo(30, 400, kFillC); },
        [](PictureBox& b) { b.Circle(300, 200, 120, kFillC); },
        [](PictureBox& b) { b.Circle(300, 200, 120, kFillC, 0.5f, 2.0f); },
        [](PictureBox& b) { b.Circle(300, 200, 120, kFillC, -0.5f, -2.0f); },
        [](PictureBox& b) { b.Circle(300, 200, 120, kFillC, std::nullopt, std::nullopt, 0.5f); },
    };
    for (const auto& [fore, back] : foreBack)
        for (int width : {1, 3})
            for (size_t d = 0; d < std::size(drawings); ++d) {
                SCOPED_TRACE(testing::Message() << "fore " << fore.value << " width " << width << " drawing " << d);
                box.SetForeColor(fore);
                box.SetBackColor(back);
                box.SetFillColor(RGB(1, 2, 3));
                box.SetFillStyle(vbFSSolid);
                box.SetDrawWidth(static_cast<int16_t>(width));
                drawings[d](box);
                const Dc& dc = box.hDC();
                EXPECT_EQ(dc.pen.color, TranslateColor(fore));
                EXPECT_EQ(dc.pen.width, width);
                EXPECT_EQ(dc.textColor, TranslateColor(fore));
                EXPECT_EQ(dc.brush.style, BS_SOLID);
                EXPECT_EQ(dc.brush.color, RGB(1, 2, 3));
                EXPECT_EQ(dc.bkColor, TranslateColor(back));
                // The next drawing in the fore colour draws in it.
                box.SetDrawWidth(1);
                box.Line(0, 435, 600, 435);
                EXPECT_EQ(At(20, 29), TranslateColor(fore));
            }
}

// The context's font is the surface's after each change of it, and after
// the context's own font was changed behind the surface's back, the next
// drawing gives it the surface's font again.
TEST_F(PictureBoxTest, TheContextsFontFollowsTheSurfacesFont) {
    const auto same = [&](const char* what) {
        const QFont& dc = box.hDC().font;
        EXPECT_TRUE(dc == box.Font() && dc.resolveMask() == box.Font().resolveMask()) << what;
    };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"name", [&] { box.SetFontName("Liberation Mono"); }},
        {"size", [&] { box.SetFontSize(14.0f); }},
        {"bold", [&] { box.SetFontBold(true); }},
        {"italic", [&] { box.SetFontItalic(true); }},
        {"underline", [&] { box.SetFontUnderline(true); }},
        {"strikethru", [&] { box.SetFontStrikethru(true); }},
        {"whole font", [&] { box.SetFont(QFont("Liberation Serif", 9)); }},
        {"same size again", [&] { box.SetFontSize(box.FontSize()); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        same(what);
        box.Line(0, 0, 150, 150);
        same(what);
        // The context's font set apart from the surface's.
        QFont other("Liberation Sans");
        other.setPixelSize(31);
        other.setItalic(!box.FontItalic());
        box.hDC().font = other;
        box.Line(0, 0, 150, 150);
        same(what);
        box.hDC().font.setBold(!box.FontBold());
        box.PSet(30, 30);
        same(what);
    }
}

// The widget shows its image, nothing else.
TEST_F(PictureBoxTest, TheWidgetShowsTheImage) {
    box.SetScaleMode(vbPixels);
    box.Circle(20, 15, 9, RGB(200, 0, 0));
    box.Print("Hi");
    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), box.Image().size());
    EXPECT_EQ(shown, box.Image());
    // Resizing the shown widget resizes the image.
    box.show();
    box.resize(60, 20);
    EXPECT_EQ(box.PixelWidth(), 60);
    EXPECT_EQ(box.PixelHeight(), 20);
    box.Move(150, 300, 600, 450);
    EXPECT_EQ(box.x(), 10);
    EXPECT_EQ(box.y(), 20);
    EXPECT_EQ(box.Left(), 150.0f);
    EXPECT_EQ(box.PixelWidth(), 40);
}

namespace {

// Counts the paint events of a widget.
struct PaintCount : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++n;
        return false;
    }
};

} // namespace

// Pixels written straight into the image and kept as the picture are shown:
// the widget is drawn again at the next turn of the event loop (nothing else
// need ask it to).
TEST_F(PictureBoxTest, APictureKeptFromTheImageIsShown) {
    box.show();
    QCoreApplication::processEvents();
    PaintCount paints;
    box.installEventFilter(&paints);
    box.ImageRef().setPixel(5, 5, qRgb(1, 2, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.n, 0);   // written behind the widget's back: not yet asked
    box.PictureFromImage();
    QCoreApplication::processEvents();
    EXPECT_GE(paints.n, 1);
    EXPECT_EQ(box.Picture().pixel(5, 5) & 0xFFFFFF, qRgb(1, 2, 3) & 0xFFFFFF);
}

// A drawing pass asks the shown widget nothing while it lasts, nested passes
// included, and once at its end: at once when a piece asked Refresh, at the
// next turn of the event loop otherwise. A quiet surface shows nothing after
// its pass either; a shown one is again asked after each piece.
TEST_F(PictureBoxTest, ADrawingPassShowsItsPiecesOnceAtItsEnd) {
    box.SetScaleMode(vbPixels);
    box.show();
    QCoreApplication::processEvents();
    PaintCount paints;
    box.installEventFilter(&paints);
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "with a refresh" : "without a refresh");
        paints.n = 0;
        {
            DrawPass outer(box);
            {
                DrawPass inner(box);
                for (int i = 0; i < 20; ++i) box.Line(0, static_cast<float>(i), 30, static_cast<float>(i), RGB(9, 99, 199));
                if (refresh) box.Refresh();
            }
            box.Circle(20, 15, 6, RGB(200, 0, 0));
            QCoreApplication::processEvents();
            EXPECT_EQ(paints.n, 0);
        }
        EXPECT_EQ(paints.n, refresh ? 1 : 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(paints.n, 1);
        const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, box.Image());
    }
    paints.n = 0;
    box.SetQuiet(true);
    {
        DrawPass pass(box);
        box.Line(0, 25, 30, 25, RGB(9, 99, 199));
        box.Refresh();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.n, 0);
    box.SetQuiet(false);
    box.Line(0, 26, 30, 26, RGB(9, 99, 199));
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.n, 1);
    box.removeEventFilter(&paints);
}

// A box whose pixels nobody has asked for yet ends every sequence of
// sizes, colours, drawings and pictures with the image, size and widget of
// a box whose pixels were asked for from its first moment on.
TEST(PictureBoxUntouched, EndsAsABoxWhosePixelsWereWantedFromTheStart) {
    TwipsPerPixelX = 15.0f;
    TwipsPerPixelY = 15.0f;
    QImage pic(7, 5, QImage::Format_RGB32);
    pic.fill(ColorToQRgb(kFore));
    QImage seeThrough(9, 4, QImage::Format_ARGB32);
    seeThrough.fill(QColor::fromRgba(0x80C04020));
    using Step = std::function<void(PictureBox&)>;
    const auto size = [](int w, int h) -> Step { return [=](PictureBox& b) { b.SetPixelSize(w, h); }; };
    const auto back = [](Color c) -> Step { return [=](PictureBox& b) { b.SetBackColor(c); }; };
    const Step twips = [](PictureBox& b) { b.Move(30, 45, 600, 450); };
    const Step width = [](PictureBox& b) { b.SetWidth(915); };
    const Step height = [](PictureBox& b) { b.SetHeight(330); };
    const Step line = [](PictureBox& b) { b.Line(0, 0, 300, 150, kFillC); };
    const Step filled = [](PictureBox& b) { b.Box(15, 15, 90, 60, kFore, true); };
    const Step print = [](PictureBox& b) { b.Print("Ab"); };
    const Step cls = [](PictureBox& b) { b.Cls(); };
    const Step keep = [](PictureBox& b) { b.PictureFromImage(); };
    const Step clear = [](PictureBox& b) { b.ClearPicture(); };
    const Step autoPic = [&pic](PictureBox& b) {
        b.SetAutoSize(true);
        b.SetPicture(pic);
    };
    const Step glassPic = [&seeThrough](PictureBox& b) { b.SetPicture(seeThrough); };
    const Step opaquePic = [&pic](PictureBox& b) { b.SetPicture(pic); };
    const Step point = [](PictureBox& b) { (void)b.Point(30, 30); };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"as made", {}},
        {"sized", {size(40, 30)}},
        {"sized in twips, then one side", {twips, width, height}},
        {"grown and shrunk", {size(40, 30), size(80, 10), size(5, 50)}},
        {"emptied and sized again", {size(40, 30), size(0, 0), size(12, 9)}},
        {"coloured, then sized", {back(kBack), size(40, 30)}},
        {"sized, then coloured", {size(40, 30), back(kBack)}},
        {"coloured between sizes", {size(40, 30), back(kBack), size(60, 20), back(kFillC), size(20, 60)}},
        {"cleared", {size(40, 30), back(kBack), cls}},
        {"drawn, then grown", {back(kBack), size(40, 30), line, size(70, 50)}},
        {"drawn, coloured, grown", {size(40, 30), filled, back(kFillC), size(50, 50)}},
        {"printed", {back(kBack), size(40, 30), print}},
        {"read, then grown", {back(kBack), size(40, 30), point, back(kFillC), size(60, 40)}},
        {"its drawing kept as picture", {size(40, 30), filled, keep, cls, size(60, 40), clear}},
        {"sized by its picture", {back(kBack), autoPic}},
        {"sized by its picture, then again", {back(kBack), autoPic, size(20, 20), cls}},
        {"see-through picture", {back(kBack), size(30, 20), glassPic, size(40, 25), cls}},
        {"covered by a larger picture", {back(kBack), size(5, 4), opaquePic}},
        {"covered by a picture of its size", {back(kBack), size(7, 5), opaquePic, size(9, 9)}},
        {"partly covered by a picture", {back(kBack), size(30, 20), opaquePic, line}},
        {"covered across by a picture, not down", {back(kBack), size(5, 40), opaquePic}},
        {"covered down by a picture, not across", {back(kBack), size(40, 4), opaquePic}},
        {"sized by a picture of its size", {back(kBack), size(7, 5), autoPic, filled}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureBox wanted;
        (void)wanted.hDC();  // its pixels asked for at once
        PictureBox untouched;
        for (const Step& s : c.steps) {
            s(wanted);
            s(untouched);
        }
        EXPECT_EQ(untouched.PixelWidth(), wanted.PixelWidth());
        EXPECT_EQ(untouched.PixelHeight(), wanted.PixelHeight());
        EXPECT_EQ(untouched.size(), wanted.size());
        EXPECT_EQ(untouched.Image(), wanted.Image());
        if (!wanted.size().isEmpty())
            EXPECT_EQ(untouched.grab().toImage(), wanted.grab().toImage());
    }
}

namespace {

// Everything of a surface that a call may change: its properties, its
// image (the pixels and the buffer that holds them), its picture and its
// drawing context.
std::string SurfaceState(DrawSurface& s) {
    std::string out;
    const auto add = [&out](const char* name, double v) { out += std::string(name) + "=" + std::to_string(v) + " "; };
    add("w", s.PixelWidth());
    add("h", s.PixelHeight());
    add("picture", s.HasPicture());
    add("scale", s.ScaleMode());
    add("back", s.BackColor().value);
    add("fore", s.ForeColor().value);
    add("fill", s.FillColor().value);
    add("fillStyle", s.FillStyle());
    add("width", s.DrawWidth());
    add("style", s.DrawStyle());
    add("mode", s.DrawMode());
    add("transparent", s.FontTransparent());
    add("x", s.CurrentX());
    add("y", s.CurrentY());
    add("points", s.FontSize());
    add("resolved", s.Font().resolveMask());
    out += s.Font().key().toStdString() + " ";
    const QImage& im = s.Image();
    out += "bits=" + std::to_string(reinterpret_cast<uintptr_t>(im.constBits())) + " ";
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) add("px", im.pixel(x, y));
    const Dc& dc = s.hDC();
    add("stretch", dc.stretchMode);
    add("posX", dc.position.x());
    add("posY", dc.position.y());
    add("pen", dc.pen.color.value);
    add("penStyle", dc.pen.style);
    add("penWidth", dc.pen.width);
    add("brush", dc.brush.color.value);
    add("brushStyle", dc.brush.style);
    add("hatch", dc.brush.hatch);
    add("bk", dc.bkColor.value);
    add("text", dc.textColor.value);
    add("bkMode", dc.bkMode);
    add("rop2", dc.rop2);
    out += dc.font.key().toStdString();
    return out;
}

// The calls that clear a surface to a back colour and leave it one screen
// pixel each way.
void ClearTo(DrawSurface& s, Color back) {
    s.SetScaleMode(vbTwips);
    s.ClearPicture();
    s.SetBackColor(back);
    s.Cls();
    s.SetWidth(TwipsPerPixelX);
    s.SetHeight(TwipsPerPixelY);
    s.ClearPicture();
    s.SetFontBold(false);
    s.SetFontItalic(false);
    s.SetFontUnderline(false);
}

} // namespace

// A surface that is one screen pixel of its back colour (IsOnePixelOf) is
// left as it is by the calls that clear it to that colour, its image's
// buffer too; every way of differing from such a surface is seen (and the
// calls change it): a picture, a second pixel, another back colour, a pixel
// drawn, a font bold, italic, underlined, light or never set plain, an image
// shared with a copy, one whose pixels were never made, a shown widget.
TEST(PictureBoxCleared, AOnePixelSurfaceOfItsBackColourIsLeftAsItIsByClearingItAgain) {
    TwipsPerPixelX = 15.0f;
    TwipsPerPixelY = 15.0f;
    QImage pic(1, 1, QImage::Format_RGB32);
    pic.fill(ColorToQRgb(kBack));
    QImage held;
    QFont light("Arial");
    light.setWeight(QFont::Light);
    using Step = std::function<void(PictureBox&)>;
    struct Case {
        const char* what;
        Step step;
        bool onePixel;
    };
    const Case cases[] = {
        {"cleared", [](PictureBox&) {}, true},
        {"cleared, its pens set", [](PictureBox& b) {
             b.SetForeColor(kFore);
             b.SetFillColor(kFillC);
             b.SetDrawWidth(3);
             b.SetFillStyle(vbFSSolid);
         }, true},
        {"with a picture", [&pic](PictureBox& b) { b.SetPicture(pic); }, false},
        {"two pixels across", [](PictureBox& b) { b.SetPixelSize(2, 1); }, false},
        {"of another back colour", [](PictureBox& b) { b.SetBackColor(kFore); }, false},
        {"its pixel drawn", [](PictureBox& b) { b.PSet(0, 0, kFore); }, false},
        {"bold", [](PictureBox& b) { b.SetFontBold(true); }, false},
        {"italic", [](PictureBox& b) { b.SetFontItalic(true); }, false},
        {"underlined", [](PictureBox& b) { b.SetFontUnderline(true); }, false},
        {"of a light font", [&light](PictureBox& b) { b.SetFont(light); }, false},
        {"of a font never set plain", [](PictureBox& b) { b.SetFont(QFont("Arial")); }, false},
        {"its image shared", [&held](PictureBox& b) { held = b.Image(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureBox box;
        box.SetPixelSize(40, 30);
        (void)box.hDC();   // its pixels made
        ClearTo(box, kBack);
        c.step(box);
        ASSERT_EQ(box.IsOnePixelOf(kBack), c.onePixel);
        const std::string before = SurfaceState(box);
        ClearTo(box, kBack);
        if (c.onePixel) EXPECT_EQ(SurfaceState(box), before);
        else EXPECT_NE(SurfaceState(box), before);
        held = QImage();
    }
    // A surface whose pixels were never made; a shown widget (asked to
    // repaint by the calls).
    PictureBox untouched;
    untouched.SetBackColor(kBack);
    EXPECT_FALSE(untouched.IsOnePixelOf(kBack));
    PictureBox shown;
    (void)shown.hDC();
    ClearTo(shown, kBack);
    EXPECT_TRUE(shown.IsOnePixelOf(kBack));
    shown.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown.IsOnePixelOf(kBack));
    shown.hide();
    EXPECT_TRUE(shown.IsOnePixelOf(kBack));
}

// The pointer over a box that hears its moves, no button held: the move
// reaches the box (as the toolkit delivers it, through the application)
// with button 0 and the place in twips; a held button is still told.
TEST_F(PictureBoxTest, ABoxThatHearsItsMovesHearsThePointerWithoutAButton) {
    std::vector<std::pair<int16_t, QPointF>> heard;
    QObject::connect(&box, &PictureBox::MouseMove, &box,
                     [&](int16_t button, int16_t, float x, float y) { heard.push_back({button, QPointF(x, y)}); });
    const auto moveTo = [&](QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent move(QEvent::MouseMove, at, box.mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&box, &move);
    };
    moveTo(QPoint(12, 7), Qt::NoButton);
    moveTo(QPoint(20, 9), Qt::LeftButton);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, 0);
    EXPECT_EQ(heard[0].second, QPointF(12 * 15, 7 * 15));
    EXPECT_EQ(heard[1].first, 1);
}

