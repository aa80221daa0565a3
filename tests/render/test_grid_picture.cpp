// The grid of a view: grid lines with their emphasis, the grid around cut
// regions, the grid picture of each grid style (lines, fabric texture,
// glyph boxes, embroidery grid) and the centre mark.
#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <functional>

#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "render/b_GridLines.h"
#include "render/b_GridPicture.h"
#include "render/b_ViewContext.h"

using namespace tme;
using rtest::At;
using rtest::Hex6;
using rtest::Size;

namespace {

const Color kWhite{0xFFFFFF};
const Color kBlack{0};

// A white surface of w x h pixels whose back colour is white.
void WhiteSurface(DrawSurface& s, int w, int h) {
    Size(s, w, h, kWhite);
    s.SetBackColor(kWhite);
}

// Window 1 in use, showing from column and row (first), and the settings the
// grid reads; all put back afterwards.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowTableReset();
        WindowTable[1].InUse = -1;
        WindowSlotCount = 1;
        saved_ = {CfgDispGrdC, CfgDispTexC, CfgDispConC, CfgDispGrdE, CfgDspEmbBH, CfgDispCenC, CfgDspEmbCe};
        savedFolders_ = {FolderTemp, FolderGUI};
        o_.OwnerWindow = 1;
        o_.Width = 10;
        o_.Height = 6;
        o_.GridColor = kBlack;
        o_.Zoom = 1.0f;
    }
    void TearDown() override {
        CfgDispGrdC = saved_[0];
        CfgDispTexC = saved_[1];
        CfgDispConC = saved_[2];
        CfgDispGrdE = saved_[3];
        CfgDspEmbBH = saved_[4];
        CfgDispCenC = saved_[5];
        CfgDspEmbCe = saved_[6];
        FolderTemp = savedFolders_[0];
        FolderGUI = savedFolders_[1];
        Render = RenderFlags{};
        WindowTableReset();
    }
    void View(int16_t col, int16_t row, int16_t cols = 0, int16_t rows = 0) {
        WindowTable[1].ViewFirst = {col, row};
        WindowTable[1].ViewCount = {cols, rows};
    }
    void AddRecord(int16_t x1, int16_t x2, int16_t y1, int16_t y2, uint8_t kind, int16_t pen = 0) {
        o_.LineRecords.push_back(BSRecord{x1, x2, y1, y2, pen, kind});
        o_.LineRecordCount = static_cast<int32_t>(o_.LineRecords.size()) - 1;
    }

    rtest::Tpp15 tpp_;
    c_Object o_;
    std::array<int16_t, 7> saved_{};
    std::array<std::string, 2> savedFolders_;
};

const Color kThin = ColorBlend(kWhite, kBlack, 4, 1);   // a quarter of the grid colour

// ---------------------------------------------------------------------------
// Grid lines

TEST_F(GridTest, LinesEmphasiseEveryNthAbsoluteColumnAndRow) {
    View(3, 0);
    DrawSurface s;
    WhiteSurface(s, 100, 60);
    GridLinesDraw(1, s, 1, 150.0f, 150.0f, -1, 5, kBlack);
    // Columns 5 and 10 (absolute) are the 3rd and 8th lines of a view from column 3.
    EXPECT_EQ(Hex6(At(s, 20, 5)), Hex6(kBlack));
    EXPECT_EQ(Hex6(At(s, 70, 5)), Hex6(kBlack));
    EXPECT_EQ(Hex6(At(s, 10, 5)), Hex6(kThin));
    EXPECT_EQ(Hex6(At(s, 0, 5)), Hex6(kThin));
    // Rows 0 and 5 are emphasised; between the lines the surface stays.
    EXPECT_EQ(Hex6(At(s, 5, 50)), Hex6(kBlack));
    EXPECT_EQ(Hex6(At(s, 5, 40)), Hex6(kThin));
    EXPECT_EQ(Hex6(At(s, 15, 15)), Hex6(kWhite));
    // The bottom border (at the surface's height) is pulled inside.
    EXPECT_EQ(Hex6(At(s, 5, 59)), Hex6(kThin));
    EXPECT_EQ(s.DrawWidth(), 1);
}

TEST_F(GridTest, LinesEveryTenthWhileRendering) {
    View(3, 0);
    Render.Active = -1;
    Render.OriginX = 18;   // the rendered region's first column wins over the view's
    Render.OriginY = 0;
    DrawSurface s;
    WhiteSurface(s, 150, 30);
    GridLinesDraw(1, s, 1, 150.0f, 150.0f, -1, 10, kBlack);
    for (int x = 0; x < 150; x += 10) {
        const bool tenth = (18 + x / 10) % 10 == 0;
        EXPECT_EQ(Hex6(At(s, x, 15)), Hex6(tenth ? kBlack : kThin)) << x;
    }
}

TEST_F(GridTest, LinesEndWhenAStepIsZeroOrEveryIsZero) {
    DrawSurface s;
    WhiteSurface(s, 20, 20);
    GridLinesDraw(1, s, 1, 0.0f, 150.0f, -1, 5, kBlack);   // returns: nothing drawn
    EXPECT_EQ(Hex6(At(s, 0, 0)), Hex6(kWhite));
    GridLinesDraw(1, s, 1, 150.0f, 150.0f, -1, 0, kBlack); // thin lines only
    EXPECT_EQ(Hex6(At(s, 0, 5)), Hex6(kThin));
    EXPECT_EQ(s.DrawWidth(), 1);
}

// The grid laid in runs is the grid of lines drawn one by one: for cell
// sizes that fall on whole pixels and between them, a last line at the
// picture's edge, thick lines and another mix mode (drawn line by line),
// the same pixels, pen and position as each line drawn with Line.
TEST_F(GridTest, LinesAreThePixelsOfTheLinesDrawnOneByOne) {
    struct Case {
        int w, h;
        float cellW, cellH;
        int16_t width, every, mode;
    };
    const Case cases[] = {{200, 120, 150.0f, 150.0f, 1, 10, 13}, {203, 117, 97.5f, 112.5f, 1, 4, 13},
                          {180, 90, 225.0f, 150.0f, 1, 3, 13},  {61, 47, 14.7f, 33.3f, 1, 5, 13},
                          {150, 150, 150.0f, 150.0f, 1, 10, 13}, {120, 80, 150.0f, 97.5f, 3, 5, 13},
                          {120, 80, 150.0f, 150.0f, 1, 5, 7},   {40, 30, 150.0f, 6.0f, 1, 2, 13}};
    // held: the fill is left to the grid and its rows held for the cells
    // (laid after the grid), on a back neither black nor white.
    for (const bool held : {false, true})
    for (const Case& c : cases) {
        View(3, 2);
        DrawSurface runs, lines;
        const Color back = held ? RGB(150, 120, 200) : kWhite;
        for (DrawSurface* s : {&runs, &lines}) {
            Size(*s, c.w, c.h, back);
            s->SetBackColor(back);
            if (!held)
                for (int y = 0; y < c.h; y += 7)
                    s->Line(0.0f, y * 15.0f, c.w * 15.0f, (c.h - y) * 15.0f, Color(0x3366CC));
            s->SetDrawMode(c.mode);
        }
        const Color grid(0x204080);
        const bool savedHold = GridRowsHold;
        if (held) {
            runs.ImageRef().fill(0u);
            GridRowsHold = true;
            GridFillLeft = {};
            GridFillLeft.Surface = &runs;
            GridFillLeft.Pixel = ColorToQRgb(back) | 0xFF000000u;
        }
        GridLinesDraw(1, runs, c.width, c.cellW, c.cellH, -1, c.every, grid);
        GridFillFlush();
        GridRowsHold = savedHold;
        // One by one, in the order of the grid: thin columns, thin rows,
        // then the emphasised columns and rows (from column 3, row 2).
        const Color thin = ColorBlend(TranslateColor(lines.BackColor()), grid, 4, 1);
        lines.SetDrawWidth(std::max<int16_t>(c.width, 1));
        const float half = std::max(c.width / 2, 1) * 15.0f;
        const float w = lines.Width(), h = lines.Height();
        for (int pass = 0; pass < 2; ++pass) {
            const Color colour = pass == 0 ? thin : grid;
            int32_t index = 0;
            for (float x = 0.0f; x <= w; x += c.cellW, ++index)
                if (pass == 0 || (3 + index) % c.every == 0)
                    lines.Line(x == w ? x - half : x, 0.0f, x == w ? x - half : x, h, colour);
            index = 0;
            for (float y = 0.0f; y <= h; y += c.cellH, ++index)
                if (pass == 0 || (2 + index) % c.every == 0)
                    lines.Line(0.0f, y == h ? y - half : y, w, y == h ? y - half : y, colour);
        }
        lines.SetDrawWidth(1);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " cells " +
                                 std::to_string(c.cellW) + " " + std::to_string(c.cellH) + " held " +
                                 std::to_string(held);
        EXPECT_TRUE(runs.Image() == lines.Image()) << what;
        EXPECT_EQ(runs.CurrentX(), lines.CurrentX()) << what;
        EXPECT_EQ(runs.CurrentY(), lines.CurrentY()) << what;
        EXPECT_EQ(runs.hDC().position, lines.hDC().position) << what;
        EXPECT_EQ(runs.hDC().pen.color, lines.hDC().pen.color) << what;
        EXPECT_EQ(runs.DrawWidth(), lines.DrawWidth()) << what;
    }
}

// ---------------------------------------------------------------------------
// The grid around cut regions

TEST_F(GridTest, CutRegionRemovesTheLinesInsideItOnly) {
    View(0, 0, 10, 6);
    AddRecord(6, 12, 4, 10, 2);   // columns 3..6, rows 2..5
    DrawSurface s;
    WhiteSurface(s, 100, 60);
    GridMeasuresDraw(1, s, 1, 150.0f, 150.0f, o_.LineRecords, o_.LineRecordCount, 0, 1, kBlack);
    // Row boundaries 2, 3 and 4 run through the inside over columns 3..6.
    for (int y : {20, 30, 40}) {
        EXPECT_EQ(Hex6(At(s, 35, y)), Hex6(kWhite)) << y;
        EXPECT_EQ(Hex6(At(s, 45, y)), Hex6(kWhite)) << y;
        EXPECT_EQ(Hex6(At(s, 5, y)), Hex6(kThin)) << y;
        EXPECT_EQ(Hex6(At(s, 65, y)), Hex6(kThin)) << y;
        // The pieces reach one line width into the gap.
        EXPECT_EQ(Hex6(At(s, 59, y)), Hex6(kThin)) << y;
    }
    // The region's own top and bottom edges stay whole.
    EXPECT_EQ(Hex6(At(s, 35, 10)), Hex6(kThin));
    EXPECT_EQ(Hex6(At(s, 35, 50)), Hex6(kThin));
    // Column boundaries 3, 4 and 5 likewise; its left edge (2) stays.
    for (int x : {30, 40, 50}) {
        EXPECT_EQ(Hex6(At(s, x, 35)), Hex6(kWhite)) << x;
        EXPECT_EQ(Hex6(At(s, x, 5)), Hex6(kThin)) << x;
        EXPECT_EQ(Hex6(At(s, x, 55)), Hex6(kThin)) << x;
    }
    EXPECT_EQ(Hex6(At(s, 20, 35)), Hex6(kThin));
    // The bottom and right borders lie inside the surface.
    EXPECT_EQ(Hex6(At(s, 35, 59)), Hex6(kThin));
    EXPECT_EQ(Hex6(At(s, 99, 35)), Hex6(kThin));
    // The drawing is the surface's picture.
    ASSERT_TRUE(s.HasPicture());
    EXPECT_EQ(s.Picture().pixel(35, 10), s.Image().pixel(35, 10));
}

TEST_F(GridTest, NestedCutRegionsLeaveOneGap) {
    View(0, 0, 12, 8);
    AddRecord(2, 20, 2, 12, 1);   // columns 1..10, rows 1..6
    AddRecord(6, 8, 4, 10, 2);    // columns 3..4 inside it
    AddRecord(12, 14, 4, 10, 2);  // columns 6..7 inside it
    DrawSurface s;
    WhiteSurface(s, 120, 80);
    GridMeasuresDraw(1, s, 1, 150.0f, 150.0f, o_.LineRecords, o_.LineRecordCount, 0, 1, kBlack);
    // Row boundary 3: nothing between the two inner regions, nothing inside the outer one.
    for (int x : {15, 45, 55, 85}) EXPECT_EQ(Hex6(At(s, x, 30)), Hex6(kWhite)) << x;
    EXPECT_EQ(Hex6(At(s, 110, 30)), Hex6(kThin));
}

TEST_F(GridTest, EllipticalCutRegionLeavesItsCorners) {
    View(0, 0, 10, 10);
    AddRecord(2, 20, 2, 20, 3);   // the circle inscribed in columns and rows 1..10
    DrawSurface s;
    WhiteSurface(s, 100, 100);
    GridMeasuresDraw(1, s, 1, 150.0f, 150.0f, o_.LineRecords, o_.LineRecordCount, 0, 1, kBlack);
    EXPECT_EQ(Hex6(At(s, 50, 50)), Hex6(kWhite));      // middle lines gone at the centre
    EXPECT_EQ(Hex6(At(s, 5, 10)), Hex6(kThin));        // row boundary 1 near the left edge: outside
    EXPECT_EQ(Hex6(At(s, 50, 10)), Hex6(kWhite));      // ... but inside at the middle
}

TEST_F(GridTest, MeasuresEmphasisAndDamagedCount) {
    View(0, 0, 10, 6);
    AddRecord(6, 12, 4, 10, 2);
    DrawSurface s;
    WhiteSurface(s, 100, 60);
    // A count beyond the records is not read past the list.
    GridMeasuresDraw(1, s, 1, 150.0f, 150.0f, o_.LineRecords, 500, -1, 5, kBlack);
    EXPECT_EQ(Hex6(At(s, 50, 5)), Hex6(kBlack));
    EXPECT_EQ(Hex6(At(s, 5, 50)), Hex6(kBlack));
    EXPECT_EQ(Hex6(At(s, 10, 5)), Hex6(kThin));
    EXPECT_EQ(Hex6(At(s, 50, 35)), Hex6(kWhite));   // column 5 inside the region: still cut
}

// ---------------------------------------------------------------------------
// Size labels

TEST_F(GridTest, SizeLabelGoesIntoTheCornerOfItsCode) {
    // A rectangle over columns 2..9 and rows 2..9 (x1 = 4, x2 = 18): 8 x 8 cells.
    const BSRecord base{4, 18, 4, 18, 0, 4};
    const auto inkIn = [](const DrawSurface& s, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(s, x, y) != kWhite) return true;
        return false;
    };
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        DrawSurface s;
        WhiteSurface(s, 200, 200);
        s.SetForeColor(Color(0x123456));
        BSRecord r = base;
        r.Pen = static_cast<int16_t>(code);
        SizeLabelPrint(s, r, 200.0f, 200.0f, 0, 0, Color(0x0000FF));
        EXPECT_EQ(s.ForeColor(), Color(0x123456)) << code;
        const int c = code & 7;
        // The rectangle spans pixels 13..120 both ways; the label is narrower than half of it.
        const bool left = inkIn(s, 0, 0, 64, 200), top = inkIn(s, 0, 0, 200, 64);
        const bool any = inkIn(s, 0, 0, 200, 200);
        if (c == 0) {
            EXPECT_FALSE(any) << code;
            continue;
        }
        ASSERT_TRUE(any) << code;
        EXPECT_EQ(left, c % 2 == 1) << code;
        EXPECT_EQ(top, c < 3) << code;
        EXPECT_TRUE(s.FontItalic());
    }
}

// ---------------------------------------------------------------------------
// The grid picture

TEST_F(GridTest, LineStylesPassTheirColoursAndEmphasis) {
    View(0, 0);
    struct Case {
        int16_t style;
        Color line0;   // the line of column 0 (emphasised for styles 2 and 3)
        Color line1;   // the line of column 1
    };
    const Color blended = ColorBlend(kWhite, kBlack, 12, 1);
    const Case cases[] = {
        {1, ColorBlend(kWhite, blended, 4, 1), ColorBlend(kWhite, blended, 4, 1)},
        {2, kBlack, kThin},
        {3, kBlack, kThin},
    };
    for (const Case& c : cases) {
        CfgDispGrdC = c.style;
        DrawSurface s;
        WhiteSurface(s, 120, 40);
        DrawGridPicture(o_, s, 150.0f, 150.0f);
        EXPECT_EQ(Hex6(At(s, 0, 5)), Hex6(c.line0)) << c.style;
        EXPECT_EQ(Hex6(At(s, 10, 5)), Hex6(c.line1)) << c.style;
        EXPECT_EQ(Hex6(At(s, 5, 5)), Hex6(kWhite)) << c.style;
        const bool tenthEmphasised = c.style != 1;
        EXPECT_EQ(At(s, 100, 5) == kBlack, tenthEmphasised) << c.style;
        EXPECT_EQ(At(s, 50, 5) == kBlack, c.style == 2) << c.style;
    }
    CfgDispGrdC = 0;
    DrawSurface s;
    WhiteSurface(s, 40, 40);
    DrawGridPicture(o_, s, 150.0f, 150.0f);
    EXPECT_EQ(Hex6(At(s, 0, 0)), Hex6(kWhite));
}

TEST_F(GridTest, CutRegionSwitchesToTheGridAroundIt) {
    View(0, 0, 10, 6);
    CfgDispGrdC = 3;
    AddRecord(6, 12, 4, 10, 1);
    DrawSurface s;
    WhiteSurface(s, 100, 60);
    DrawGridPicture(o_, s, 150.0f, 150.0f);
    EXPECT_EQ(Hex6(At(s, 35, 30)), Hex6(kWhite));
    EXPECT_EQ(Hex6(At(s, 5, 30)), Hex6(kThin));
}

// A palette bitmap of 2 x 4 pixels: the upper 2 x 2 square (tile A) white,
// the lower one black, with a grey palette of 2^bits entries.
std::string TemplateBmp(int bits) {
    const int entries = 1 << bits;
    const int rowBytes = 4;   // 2 pixels padded to 4 bytes at any depth up to 8
    tmtest::Out o;
    o.raw("BM").i32(54 + entries * 4 + rowBytes * 4).i32(0).i32(54 + entries * 4);
    o.i32(40).i32(2).i32(4).i16(1).i16(bits).i32(0).i32(rowBytes * 4).i32(2835).i32(2835).i32(entries).i32(0);
    for (int i = 0; i < entries; ++i) {
        const int g = entries == 1 ? 0 : i * 255 / (entries - 1);
        o.u8(g).u8(g).u8(g).u8(0);
    }
    const int white = entries - 1;
    // Bottom-up rows: the two black rows first, then the two white ones.
    for (int row = 0; row < 4; ++row) {
        const int idx = row < 2 ? 0 : white;
        int packed = 0;
        if (bits == 8) {
            o.u8(idx).u8(idx).u8(0).u8(0);
            continue;
        }
        packed = bits == 4 ? (idx << 4 | idx) : (idx << 6 | idx << 4);
        o.u8(packed).u8(0).u8(0).u8(0);
    }
    return o.b;
}

class GridTextureTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        FolderGUI = gui_.path();
        FolderTemp = temp_.path();
        CfgDispGrdC = 4;
        CfgDispTexC = 7;
        CfgDispConC = 5;
    }
    void Template(int bits) {
        QFile f(QString::fromStdString(gui_.file("Grid7.bmp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string b = TemplateBmp(bits);
        f.write(b.data(), static_cast<qint64>(b.size()));
    }
    tmtest::TempDir gui_, temp_;
};

TEST_F(GridTextureTest, TilesFollowThePatternsCellsAndMakeOneCopyPerBackAndContrast) {
    Template(8);
    const Color back(0x3060A0);
    const Color lightTile = ColorBlend(kBlack, back, 255, 0);   // white, contrast 5
    View(0, 0);
    DrawSurface s;
    Size(s, 40, 20, back);
    s.SetBackColor(back);
    DrawGridPicture(o_, s, 150.0f, 150.0f);
    // Column + row (from 1) odd: tile A (the white square, now the back colour).
    EXPECT_EQ(Hex6(At(s, 5, 5)), Hex6(kBlack));
    EXPECT_EQ(Hex6(At(s, 15, 5)), Hex6(lightTile));
    EXPECT_EQ(Hex6(At(s, 5, 15)), Hex6(lightTile));
    EXPECT_EQ(Hex6(At(s, 15, 15)), Hex6(kBlack));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(temp_.file("Grid7-3060A0-5.bmp"))));

    // One column scrolled: the tiles swap on every cell.
    View(1, 0);
    DrawSurface t;
    Size(t, 40, 20, back);
    t.SetBackColor(back);
    DrawGridPicture(o_, t, 150.0f, 150.0f);
    EXPECT_EQ(Hex6(At(t, 5, 5)), Hex6(lightTile));
    EXPECT_EQ(Hex6(At(t, 15, 5)), Hex6(kBlack));

    // Another contrast and another back colour make their own copies.
    CfgDispConC = 1;
    DrawGridPicture(o_, t, 150.0f, 150.0f);
    EXPECT_EQ(Hex6(At(t, 5, 5)), Hex6(ColorBlend(kBlack, back, 159, 0)));   // white lifted to 255 - 96
    t.SetBackColor(kWhite);
    DrawGridPicture(o_, t, 150.0f, 150.0f);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(temp_.file("Grid7-3060A0-1.bmp"))));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(temp_.file("Grid7-FFFFFF-1.bmp"))));
}

TEST_F(GridTextureTest, FourEntryPaletteBlendsInSixteenths) {
    Template(2);
    CfgDispConC = 3;   // factor 0.8, lift 48
    const Color back(0xFFFFFF);
    DrawSurface s;
    Size(s, 20, 10, back);
    s.SetBackColor(back);
    DrawGridPicture(o_, s, 150.0f, 150.0f);
    // The copy's palette: entry 3 (white) L2 = 255 - 48 = 207, 207 x 16 / 255 = 12.99 -> 13
    // sixteenths; entry 0 (black) L2 = 255 - min(204 + 48, 255) = 3 -> 0 sixteenths.
    QFile f(QString::fromStdString(temp_.file("Grid7-FFFFFF-3.bmp")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    ASSERT_GE(b.size(), 54 + 16);
    const auto entry = [&](int i) {
        const int at = 54 + 4 * i;
        return RGB(static_cast<uint8_t>(b[at + 2]), static_cast<uint8_t>(b[at + 1]), static_cast<uint8_t>(b[at]));
    };
    EXPECT_EQ(Hex6(entry(3)), Hex6(ColorBlend(kBlack, back, 13, 1)));
    EXPECT_EQ(Hex6(entry(0)), Hex6(kBlack));
    // The pixels after the palette are the template's.
    EXPECT_EQ(b.mid(54 + 16), QByteArray::fromStdString(TemplateBmp(2).substr(54 + 16)));
}

TEST_F(GridTextureTest, MissingTemplateLeavesTheCellsAndMakesNoCopy) {
    DrawSurface s;
    Size(s, 20, 10, Color(0x405060));
    s.SetBackColor(Color(0x405060));
    DrawGridPicture(o_, s, 150.0f, 150.0f);
    EXPECT_EQ(Hex6(At(s, 5, 5)), "405060");
    EXPECT_TRUE(QDir(QString::fromStdString(temp_.path())).isEmpty());
}

TEST_F(GridTextureTest, ZeroCellSizeDrawsNothing) {
    Template(8);
    DrawSurface s;
    Size(s, 20, 10, kWhite);
    s.SetBackColor(kWhite);
    DrawGridPicture(o_, s, 0.0f, 150.0f);
    EXPECT_EQ(Hex6(At(s, 5, 5)), Hex6(kWhite));
}

TEST_F(GridTest, GlyphBoxesWithBaselineAndTooLargeDescent) {
    WindowTable[1].FontWidth = 3;
    CfgDispGrdC = 0;
    View(0, 0);
    WindowTable[1].FontWidth = 3;
    WindowTable[1].FontHeight = 4;
    WindowTable[1].FontBelow = 1;
    o_.GridColor = Color(0x0000FF);
    DrawSurface s;
    WhiteSurface(s, 200, 200);
    DrawGridPicture(o_, s, 150.0f, 150.0f);
    // The first box from cell 1, 1: 30 x 40 pixels at (10, 10), baseline 30 pixels down.
    EXPECT_EQ(Hex6(At(s, 10, 25)), "0000FF");
    EXPECT_EQ(Hex6(At(s, 25, 10)), "0000FF");
    EXPECT_EQ(Hex6(At(s, 25, 50)), "0000FF");
    EXPECT_EQ(Hex6(At(s, 25, 40)), "0000FF");
    EXPECT_EQ(Hex6(At(s, 25, 45)), Hex6(kWhite));
    // The next box one free column further.
    EXPECT_EQ(Hex6(At(s, 50, 25)), "0000FF");
    EXPECT_EQ(Hex6(At(s, 45, 25)), Hex6(kWhite));

    WindowTable[1].FontBelow = 5;
    int number = 0;
    try {
        DrawGridPicture(o_, s, 150.0f, 150.0f);
    } catch (const RuntimeError& e) {
        number = e.Number;
    }
    EXPECT_EQ(number, ErrOverflow);
}

class EmbroideryGridTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        o_.EmbStitchCount = 1;   // an embroidery design
        View(0, 0);
    }
};

TEST_F(EmbroideryGridTest, LinesAndFrameByBackgroundZoomAndPrinting) {
    CfgDispGrdE = 1;
    CfgDspEmbBH = 0;
    {
        DrawSurface s;
        WhiteSurface(s, 60, 40);
        DrawGridPicture(o_, s, 150.0f, 150.0f);
        EXPECT_EQ(Hex6(At(s, 10, 20)), Hex6(kBlack));
        EXPECT_EQ(Hex6(At(s, 5, 0)), "808080");   // the frame over the top line
    }
    // White background: no lines, a black frame.
    CfgDspEmbBH = -1;
    {
        DrawSurface s;
        WhiteSurface(s, 60, 40);
        DrawGridPicture(o_, s, 150.0f, 150.0f);
        EXPECT_EQ(Hex6(At(s, 10, 20)), Hex6(kWhite));
        EXPECT_EQ(Hex6(At(s, 0, 20)), Hex6(kBlack));
        EXPECT_EQ(Hex6(At(s, 59, 20)), Hex6(kBlack));
    }
    // Zoomed out to 0.2: only the frame on screen, the grid when printed.
    CfgDspEmbBH = 0;
    o_.Zoom = 0.2f;
    {
        DrawSurface s;
        WhiteSurface(s, 60, 40);
        DrawGridPicture(o_, s, 150.0f, 150.0f);
        EXPECT_EQ(Hex6(At(s, 10, 20)), Hex6(kWhite));
        EXPECT_EQ(Hex6(At(s, 0, 20)), "808080");
    }
    {
        Render.Active = -1;
        Render.Dpi = 96;
        DrawSurface s;
        WhiteSurface(s, 60, 40);
        DrawGridPicture(o_, s, 150.0f, 150.0f);
        EXPECT_EQ(Hex6(At(s, 10, 20)), Hex6(kBlack));
    }
}

TEST_F(EmbroideryGridTest, StepsAndZeroCellSize) {
    CfgDispGrdE = 4;   // every 25 cells
    CfgDspEmbBH = 0;
    View(20, 0);
    DrawSurface s;
    WhiteSurface(s, 100, 20);
    DrawGridPicture(o_, s, 30.0f, 300.0f);   // 2-pixel cells
    EXPECT_EQ(Hex6(At(s, 10, 10)), Hex6(kBlack));   // column 25
    EXPECT_EQ(Hex6(At(s, 60, 10)), Hex6(kBlack));   // column 50
    EXPECT_EQ(Hex6(At(s, 12, 10)), Hex6(kWhite));
    DrawSurface t;
    WhiteSurface(t, 20, 20);
    DrawGridPicture(o_, t, 0.0f, 0.0f);   // no step: the frame only
    EXPECT_EQ(Hex6(At(t, 10, 10)), Hex6(kWhite));
    EXPECT_EQ(Hex6(At(t, 0, 10)), "808080");
}

// ---------------------------------------------------------------------------
// The centre mark

TEST_F(GridTest, CentreMarkOnCellBorderOrCellMiddle) {
    CfgDispCenC = -1;
    View(0, 0);
    o_.Width = 10;   // even: the centre on the border of columns 5 and 6
    o_.Height = 9;   // odd: in the middle of row 5
    DrawSurface s;
    WhiteSurface(s, 100, 100);
    DrawCenterMark(o_, s, 150.0f, 150.0f);
    // On a light background the cross is white, outlined in black.
    const int cx = 50, cy = 45;
    EXPECT_EQ(Hex6(At(s, cx, cy)), Hex6(kWhite));
    EXPECT_EQ(Hex6(At(s, cx + 2, cy + 5)), Hex6(kBlack));   // the first edge, from (2, 2) down
    EXPECT_EQ(Hex6(At(s, cx + 6, cy + 2)), Hex6(kBlack));   // the right arm's lower edge
    EXPECT_EQ(Hex6(At(s, cx - 2, cy - 6)), Hex6(kBlack));   // the upper arm's left edge
    EXPECT_EQ(Hex6(At(s, cx + 20, cy + 20)), Hex6(kWhite));
    EXPECT_EQ(s.DrawWidth(), 1);

    // On a dark background the cross is black.
    DrawSurface d;
    Size(d, 100, 100, Color(0x202020));
    d.SetBackColor(Color(0x202020));
    DrawCenterMark(o_, d, 150.0f, 150.0f);
    EXPECT_EQ(Hex6(At(d, cx + 5, cy)), Hex6(kBlack));
    EXPECT_EQ(Hex6(At(d, cx + 2, cy + 5)), Hex6(kWhite));
}

TEST_F(GridTest, CentreMarkOnlyWhenAskedAndNotInExports) {
    View(0, 0);
    DrawSurface s;
    WhiteSurface(s, 100, 100);
    s.ImageRef().fill(ColorToQRgb(Color(0x808080)));
    s.SetBackColor(Color(0x808080));
    CfgDispCenC = 0;
    DrawCenterMark(o_, s, 150.0f, 150.0f);
    CfgDispCenC = -1;
    Render.Active = -1;   // a picture for export
    DrawCenterMark(o_, s, 150.0f, 150.0f);
    o_.EmbStitchCount = 1;   // embroidery follows its own flag
    Render = RenderFlags{};
    CfgDspEmbCe = 0;
    DrawCenterMark(o_, s, 150.0f, 150.0f);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(Hex6(At(s, x, y)), "808080") << x << "," << y;
}

TEST_F(GridTest, CentreMarkScaledOnChartPages) {
    CfgDispCenC = -1;
    Render.Active = -1;
    Render.Dpi = 300;
    Render.OriginX = 0;
    Render.OriginY = 0;
    o_.Width = 20;
    o_.Height = 20;
    DrawSurface s;
    WhiteSurface(s, 200, 200);
    s.ImageRef().fill(ColorToQRgb(Color(0x808080)));
    s.SetBackColor(Color(0x808080));
    DrawCenterMark(o_, s, 150.0f, 150.0f);
    // Centre (100, 100); the arms reach 10 units of 3.125 pixels.
    const Color c1 = ColorInvert(ContrastColor(Color(0x808080)));
    EXPECT_EQ(Hex6(At(s, 100 + 25, 100)), Hex6(c1));      // the thick cross, 9 units out
    EXPECT_EQ(Hex6(At(s, 100, 100 + 4)), Hex6(c1));       // 9 pixels wide across
    EXPECT_EQ(Hex6(At(s, 100 + 40, 100)), "808080");
    EXPECT_NE(Hex6(At(s, 100 + 31, 100)), "808080");      // the outline's arm end
}

} // namespace
