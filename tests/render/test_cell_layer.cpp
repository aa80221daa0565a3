// Cell symbols, cell tiles, texture tiles and the cell layer of a view. The
// composed views are compared with a plain drawing of each cell made here,
// quarter by quarter, without tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/c_GradFill.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "render/b_CellStitches.h"
#include "render/b_CellSymbols.h"
#include "render/b_CellTiles.h"
#include "render/b_GridLines.h"
#include "render/b_TextureTiles.h"
#include "render/b_TintTables.h"

using namespace tme;
using rtest::At;
using rtest::Hex6;
using rtest::Size;

namespace {

const Color kBack = RGB(0x3A, 0x5C, 0x7E);   // view background: channels all differ
const Color kPen1 = RGB(0xC8, 0x14, 0x28);
const Color kPen2 = RGB(0x1E, 0x96, 0x32);
const Color kPen3 = RGB(0x0A, 0x28, 0xDC);

// Settings the drawing reads, restored after each test.
class CellLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        style_ = CfgDispStyl;
        byCol_ = CfgDspByCol;
        behavior_ = CfgBehavior;
        program_ = FolderProgram;
        cap_ = CellSheetMaxBytes;
        CfgDispStyl = 0;
        CfgDspByCol = 0;
        SymbolFontStale = -1;
    }
    void TearDown() override {
        CfgDispStyl = style_;
        CfgDspByCol = byCol_;
        CfgBehavior = behavior_;
        FolderProgram = program_;
        CellSheetMaxBytes = cap_;
        WindowTableReset();
    }
    rtest::Tpp15 tpp_;
    int16_t style_ = 0, byCol_ = 0, behavior_ = 0;
    std::string program_;
    size_t cap_ = 0;
};

// A pattern of w x h cells with three pens; records added by Rec.
struct Pattern {
    c_Object o;
    Pattern(int w, int h) {
        o.Width = static_cast<int16_t>(w);
        o.Height = static_cast<int16_t>(h);
        o.CellGrid.Redim(w, h);
        o.Pens.resize(4);
        o.PenCount = 3;
        const Color colours[4] = {RGB(250, 250, 240), kPen1, kPen2, kPen3};
        for (int p = 0; p < 4; ++p) {
            PalEnt& pen = o.Pens[static_cast<size_t>(p)];
            for (int i = -1; i <= 4; ++i) pen.Colors[i] = colours[p];
            pen.Colors[-1] = Color(0xFFFFFF);
            pen.Symbol = static_cast<int16_t>(64 + p);
            pen.SymbolFont = "Arial";
        }
        o.ObjectId = 1;
    }
    int16_t Rec(int16_t tl, int16_t tr, int16_t bl, int16_t br, uint8_t marks = 0) {
        return CellRecordIntern(o.CellRecords, CellRecord{tl, tr, bl, br, marks});
    }
    void Set(int x, int y, int16_t rec) { o.CellGrid(x, y) = rec; }
};

// The reference: a flat-style cell of c pixels drawn quarter by quarter.
void ReferenceCell(QImage& im, int left, int top, int c, bool gap, const CellRecord& r,
                   const std::vector<PalEnt>& pens) {
    const int g1 = gap ? 15 * c : 15 * c - 15;                 // right/bottom edge in twips
    const int mid = static_cast<int>(std::nearbyint((g1 / 2) / 15.0));
    const int lo = gap ? 1 : 0, hi = gap ? c : c - 1;
    const int16_t quarter[4] = {r.PenTL, r.PenTR, r.PenBL, r.PenBR};
    for (int q = 0; q < 4; ++q) {
        if (quarter[q] == 0) continue;
        const int x0 = (q % 2 == 0) ? lo : mid, x1 = (q % 2 == 0) ? mid : hi;
        const int y0 = (q < 2) ? lo : mid, y1 = (q < 2) ? mid : hi;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (left + x >= 0 && top + y >= 0 && left + x < im.width() && top + y < im.height())
                    im.setPixel(left + x, top + y, ColorToQRgb(pens[static_cast<size_t>(quarter[q])].Colors[0]));
    }
}

// Pixels where two images differ, as "x,y" texts (the first few).
std::vector<std::string> Differences(const QImage& a, const QImage& b, size_t most = 5) {
    std::vector<std::string> out;
    for (int y = 0; y < a.height() && out.size() < most; ++y)
        for (int x = 0; x < a.width() && out.size() < most; ++x)
            if ((a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu))
                out.push_back(std::to_string(x) + "," + std::to_string(y) + " " + Hex6(ColorFromQRgb(a.pixel(x, y))) +
                              " vs " + Hex6(ColorFromQRgb(b.pixel(x, y))));
    return out;
}

// A pattern of 8 x 6 cells with full crosses, half stitches, mixed quarters
// and empty cells.
void SampleCells(Pattern& p) {
    const int16_t full1 = p.Rec(1, 1, 1, 1);
    const int16_t half2 = p.Rec(2, 0, 0, 2);
    const int16_t mixed = p.Rec(1, 2, 3, 0);
    const int16_t only3 = p.Rec(0, 0, 0, 3);
    const int16_t trBl = p.Rec(0, 3, 1, 0);
    const int16_t recs[5] = {full1, half2, mixed, only3, trBl};
    for (int y = 1; y <= 6; ++y)
        for (int x = 1; x <= 8; ++x)
            if ((x + 2 * y) % 7 != 0) p.Set(x, y, recs[(x * 3 + y) % 5]);
}

} // namespace

// ---------------------------------------------------------------------------
// Cell symbols

TEST_F(CellLayerTest, SymbolSizesByTextAndStyle) {
    DrawSurface s;
    Size(s, 40, 40, Color(0xFFFFFF));
    const auto ink = [&] {
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) n += At(s, x, y) != Color(0xFFFFFF);
        return n;
    };
    for (int16_t style : {0, 1, 2, 4}) {
        CfgDispStyl = style;
        CellSymbolDraw(s, 0, 0, 600, 600, "Arial", 0, Color(0), -1);
        EXPECT_EQ(ink(), 0) << style;
    }
    CfgDispStyl = 3;
    SymbolFontStale = -1;
    CellSymbolDraw(s, 0, 0, 600, 600, "SomeFont", 0, RGB(0x10, 0x20, 0x30), -1);
    EXPECT_EQ(s.FontName(), "Arial");
    EXPECT_FLOAT_EQ(SymbolFontSize, 600 * 0.045f);
    EXPECT_GT(ink(), 10);
    EXPECT_EQ(Hex6(s.ForeColor()), Hex6(RGB(0x10, 0x20, 0x30)));
    EXPECT_EQ(CellSymbolText("Arial", 0).Text, QStringLiteral("A"));

    // Two characters, high byte first, at 0.035.
    CfgDispStyl = 0;
    const SymbolText two = CellSymbolText("Arial", 0x4142);
    EXPECT_EQ(two.Text, QStringLiteral("AB"));
    EXPECT_FLOAT_EQ(two.Factor, 0.035f);
    const SymbolText one = CellSymbolText("NoSuchSymbolFont 4711", 0x41);
    EXPECT_EQ(one.Text, QStringLiteral("?"));
    EXPECT_EQ(one.Font, "Arial");
    // A first character from 128 up keeps both characters.
    const SymbolText high = CellSymbolText("Arial", static_cast<int16_t>(0xE941));
    EXPECT_EQ(high.Text.size(), 2);

    // Pen numbers: each at its own size.
    CfgDispStyl = 3;
    CfgDspByCol = -1;
    for (auto [code, factor] : std::vector<std::pair<int16_t, float>>{{7, 0.045f}, {42, 0.035f}, {365, 0.025f},
                                                                       {1234, 0.02f}}) {
        CellSymbolDraw(s, 0, 0, 600, 600, "Whatever", code, Color(0), -1);
        EXPECT_FLOAT_EQ(SymbolFontSize, 600 * factor) << code;
        EXPECT_EQ(s.FontName(), "Arial");
        EXPECT_EQ(CellSymbolText("x", code).Text, QString::number(code));
    }
    EXPECT_TRUE(CellSymbolText("x", 10000).Text.isEmpty());
}

TEST_F(CellLayerTest, SymbolCentredAndSmallBoxesFilledInBlackSymbols) {
    CfgDispStyl = 0;
    DrawSurface s;
    Size(s, 40, 40, Color(0xFFFFFF));
    CellSymbolDraw(s, 150, 150, 450, 450, "Arial", 'H', Color(0), -1);   // box 10..40 pixels
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (At(s, x, y) == Color(0)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, 25.0, 2.5);
    EXPECT_NEAR((minY + maxY) / 2.0, 25.0, 3.5);
    EXPECT_GE(minX, 10);
    EXPECT_LT(maxX, 40);

    // 60 twips: no text; in black symbols a grey of the pen's luma.
    DrawSurface t;
    Size(t, 10, 10, Color(0xFFFFFF));
    CellSymbolDraw(t, 0, 0, 60, 60, "Arial", 'H', Color(0), RGB(0, 255, 0).ToLong());
    EXPECT_EQ(Hex6(At(t, 1, 1)), "FFFFFF");
    CfgDispStyl = 3;
    CellSymbolDraw(t, 0, 0, 60, 60, "Arial", 'H', Color(0), RGB(0, 255, 0).ToLong());
    EXPECT_EQ(Hex6(At(t, 1, 1)), Hex6(RGB(180, 180, 180)));
    EXPECT_EQ(Hex6(At(t, 3, 3)), Hex6(RGB(180, 180, 180)));
    EXPECT_EQ(Hex6(At(t, 4, 4)), "FFFFFF");   // 60 twips are four pixels
    CellSymbolDraw(t, 75, 75, 60, 60, "Arial", 300, Color(0), -1);   // no pen colour: the code, held to 255
    EXPECT_EQ(Hex6(At(t, 6, 6)), "FFFFFF");
}

// ---------------------------------------------------------------------------
// Tile geometry and texture parts

TEST(CellTiles, GeometryOfATenPixelCell) {
    rtest::Tpp15 tpp;
    CellTileGeometrySet(150.0f, 150.0f, 0);
    const auto& g = QuarterGeometry;
    EXPECT_FLOAT_EQ(g[0], 0.0f);
    EXPECT_FLOAT_EQ(g[1], 135.0f);
    EXPECT_FLOAT_EQ(g[2], 67.0f);
    EXPECT_FLOAT_EQ(g[3], 67.0f);
    EXPECT_FLOAT_EQ(g[5], 135.0f);
    EXPECT_FLOAT_EQ(g[6], 67.0f);
    EXPECT_FLOAT_EQ(g[8], 33.0f);
    EXPECT_FLOAT_EQ(g[10], 33.0f);
    EXPECT_FLOAT_EQ(g[9], 101.0f);
    CellTileGeometrySet(150.0f, 150.0f, -1);
    EXPECT_FLOAT_EQ(g[0], 15.0f);
    EXPECT_FLOAT_EQ(g[1], 150.0f);
    EXPECT_FLOAT_EQ(g[2], 75.0f);
    EXPECT_FLOAT_EQ(g[8], 45.0f);
    // Latch-hook cuts: a tenth of the height.
    CellTileGeometrySet(150.0f, 200.0f, 0);
    EXPECT_FLOAT_EQ(CutOffsets[5], 20.0f);
    EXPECT_FLOAT_EQ(CutOffsets[18 + 5], 20.0f);
    EXPECT_FLOAT_EQ(CutOffsets[6 + 3], 20.0f);
    EXPECT_FLOAT_EQ(CutOffsets[12 + 2], 20.0f);
    EXPECT_FLOAT_EQ(CutOffsets[0], 0.0f);
    EXPECT_FLOAT_EQ(CutOffsets[12 + 5], 0.0f);
}

// A tile whose four quarters take one fill, filled as one rectangle, is the
// tile filled quarter by quarter: every record of quarters set and unset,
// of one pen and of several, with a pen outside the list, with no quarter,
// one or all selected, in the box and black-symbol styles (the mask in a
// shaded style too), with and without the gap, at whole and broken pixels
// a cell down to cells whose middle falls before their first pixel, for
// cross stitch, knitting and latch hook.
TEST_F(CellLayerTest, ATileFilledWholeIsTheTileFilledQuarterByQuarter) {
    std::vector<PalEnt> pens(4);
    const Color colours[4] = {RGB(250, 250, 240), kPen1, kPen2, kPen3};
    for (int p = 0; p < 4; ++p) {
        for (int i = -1; i <= 4; ++i) pens[static_cast<size_t>(p)].Colors[i] = colours[p];
        pens[static_cast<size_t>(p)].Colors[-1] = RGB(0xF0, 0xE0, 0x10);
        pens[static_cast<size_t>(p)].Symbol = static_cast<int16_t>(65 + p);
        pens[static_cast<size_t>(p)].SymbolFont = "Arial";
    }
    std::vector<CellRecord> records;
    for (int16_t pen : {int16_t(1), int16_t(2), int16_t(9)})
        for (int shape = 1; shape < 16; ++shape)
            for (uint8_t marks : {uint8_t(0), uint8_t(1), uint8_t(15)}) {
                const auto q = [&](int k) { return (shape >> k) & 1 ? pen : int16_t(0); };
                records.push_back({q(0), q(1), q(2), q(3), marks});
            }
    records.push_back({1, 2, 1, 1, 0});
    records.push_back({3, 3, 3, 2, 0});
    constexpr int kAcross = 12;
    const bool saved = CellTileWholeFillOn;
    int whole = 0;
    for (const float zoom : {150.0f, 300.0f, 100.0f, 45.0f, 20.0f})
        for (const int16_t gap : {int16_t(0), int16_t(-1)})
            for (const int16_t kind : {int16_t(0), int16_t(2), int16_t(3)})
                for (const int16_t style : {int16_t(0), int16_t(1), int16_t(3)})
                    for (const int16_t symbols : {int16_t(0), int16_t(1)}) {
                        CfgDispStyl = style;
                        CellTileGeometrySet(zoom, zoom, gap);
                        const int rows = static_cast<int>(records.size() + kAcross - 1) / kAcross;
                        const int w = static_cast<int>(std::ceil(kAcross * zoom / 15.0f)) + 2;
                        const int h = static_cast<int>(std::ceil(2 * rows * zoom / 15.0f)) + 2;
                        const auto drawn = [&](bool on) {
                            CellTileWholeFillOn = on;
                            auto s = std::make_unique<DrawSurface>();
                            Size(*s, w, h, kBack);
                            for (size_t k = 0; k < records.size(); ++k) {
                                const auto X = static_cast<int16_t>(k % kAcross + 1);
                                const auto Y = static_cast<int16_t>(2 * (k / kAcross) + 1);
                                CellTileMaskDraw(*s, X, static_cast<int16_t>(Y + 1), zoom, zoom, records[k], kind, 2);
                                // (The shaded styles' colours are the gradient
                                // fills, which no tile fills whole.)
                                if (style != 1)
                                    CellTileColorDraw(*s, 0, symbols, X, Y, zoom, zoom, pens, records[k], kind, 2);
                            }
                            s->PictureFromImage();
                            return s->Image().convertToFormat(QImage::Format_RGB32);
                        };
                        const QImage quarters = drawn(false), at_once = drawn(true);
                        const auto diff = Differences(at_once, quarters);
                        EXPECT_TRUE(diff.empty()) << "zoom " << zoom << " gap " << gap << " kind " << kind << " style "
                                                  << style << " symbols " << symbols << ": " << diff.front();
                        const auto& g = QuarterGeometry;
                        whole += g[0] <= g[2] && g[4] <= g[6];
                    }
    CellTileWholeFillOn = saved;
    // Most of the geometries let the tiles be filled whole, and the
    // smallest cells do not.
    EXPECT_GT(whole, 100);
    CellTileGeometrySet(20.0f, 20.0f, -1);
    EXPECT_GT(QuarterGeometry[0], QuarterGeometry[2]);
}

// The dotted crosses over a tile's marked quarters, drawn straight into the
// sheet's rows, are the crosses the line mask gives, on the colour tile and
// on its mask, at every zoom, with and without the grid gap.
TEST_F(CellLayerTest, TheCrossesOfMarkedQuartersAreTheCrossesOfTheLineMask) {
    std::vector<PalEnt> pens(3);
    const Color colours[3] = {RGB(250, 250, 240), kPen1, kPen2};
    for (int p = 0; p < 3; ++p)
        for (int i = -1; i <= 4; ++i) pens[static_cast<size_t>(p)].Colors[i] = colours[p];
    std::vector<CellRecord> records;
    for (uint8_t marks = 1; marks < 16; ++marks) {
        records.push_back({1, 1, 1, 1, marks});
        records.push_back({1, 2, 0, 2, marks});
    }
    constexpr int kAcross = 6;
    const bool saved = StyledStraightLinesOn;
    for (const float zoom : {300.0f, 150.0f, 100.0f, 60.0f, 45.0f})
        for (const int16_t gap : {int16_t(0), int16_t(-1)}) {
            CellTileGeometrySet(zoom, zoom, gap);
            const int rows = static_cast<int>(records.size() + kAcross - 1) / kAcross;
            const int w = static_cast<int>(std::ceil(kAcross * zoom / 15.0f)) + 2;
            const int h = static_cast<int>(std::ceil(2 * rows * zoom / 15.0f)) + 2;
            const auto drawn = [&](bool straight, bool marked) {
                StyledStraightLinesOn = straight;
                auto s = std::make_unique<DrawSurface>();
                Size(*s, w, h, kBack);
                for (size_t k = 0; k < records.size(); ++k) {
                    const auto X = static_cast<int16_t>(k % kAcross + 1);
                    const auto Y = static_cast<int16_t>(2 * (k / kAcross) + 1);
                    CellRecord r = records[k];
                    if (!marked) r.Marks = 0;
                    CellTileMaskDraw(*s, X, static_cast<int16_t>(Y + 1), zoom, zoom, r, 0, 0);
                    CellTileColorDraw(*s, 0, 0, X, Y, zoom, zoom, pens, r, 0, 0);
                }
                s->PictureFromImage();
                return s->Image().convertToFormat(QImage::Format_RGB32);
            };
            const QImage straight = drawn(true, true), masked = drawn(false, true);
            const auto diff = Differences(straight, masked);
            EXPECT_TRUE(diff.empty()) << "zoom " << zoom << " gap " << gap << ": " << diff.front();
            // The crosses are there to compare.
            EXPECT_NE(straight, drawn(true, false)) << "zoom " << zoom << " gap " << gap;
        }
    StyledStraightLinesOn = saved;
}

TEST(TextureTiles, FramesChosenForEachRecord) {
    const auto frames = [](const CellRecord& r) {
        std::vector<std::vector<int>> out;
        for (const StitchPart& p : StitchPartsOf(r)) out.push_back({p.Frame, p.Dx, p.Dy, p.Pen});
        return out;
    };
    using V = std::vector<std::vector<int>>;
    EXPECT_EQ(frames({4, 4, 4, 4, 0}), (V{{252, 0, 0, 4}, {210, 0, 0, 4}}));
    EXPECT_EQ(frames({0, 5, 5, 0, 2}), (V{{126, 0, 0, 5}, {0, 21, 0, 5}}));   // TR selected
    EXPECT_EQ(frames({6, 0, 0, 0, 0}), (V{{42, 0, 0, 6}}));
    EXPECT_EQ(frames({0, 0, 0, 6, 0}), (V{{168, 0, 0, 6}}));
    EXPECT_EQ(frames({1, 2, 3, 4, 15}), (V{{0, 0, 21, 3}, {0, 21, 0, 2}, {0, 21, 21, 4}, {0, 0, 0, 1}}));
    EXPECT_EQ(frames({7, 0, 0, 7, 1}), (V{{168, 0, 0, 7}, {0, 0, 0, 7}}));   // TL selected: no whole leg
}

// ---------------------------------------------------------------------------
// The cell layer against the reference drawing

TEST_F(CellLayerTest, OwnViewMatchesThePlainDrawingWithAndWithoutGap) {
    Pattern p(8, 6);
    SampleCells(p);
    for (int16_t gap : {0, -1}) {
        CellLayerView view;
        view.PatternObject = 1;
        view.OriginX = 2;
        view.OriginY = 1;
        view.VisibleCols = 5;
        view.VisibleRows = 4;
        DrawSurface shown, work;
        Size(shown, 5 * 10, 4 * 10, kBack);
        QImage ref = shown.Image().copy();
        DrawSurface* workPtr = &work;
        DrawUnderItems(p.o, shown, workPtr, 150.0f, 150.0f, gap, 0, 0, view, RenderFlags{});
        for (int y = 1; y <= 4; ++y)
            for (int x = 1; x <= 5; ++x) {
                const int16_t c = p.o.CellGrid(2 + x, 1 + y);
                if (c) ReferenceCell(ref, (x - 1) * 10, (y - 1) * 10, 10, gap != 0, p.o.CellRecords[static_cast<size_t>(c)], p.o.Pens);
            }
        EXPECT_EQ(Differences(shown.Image(), ref), std::vector<std::string>{}) << "gap " << gap;
        EXPECT_EQ(work.PixelWidth(), 1);   // the work box is given back
        EXPECT_FALSE(work.HasPicture());
        EXPECT_EQ(CellLayerLastStats.Batches, 1);
        // Only the records of the visible cells got tiles.
        std::set<int16_t> used;
        for (int y = 1; y <= 4; ++y)
            for (int x = 1; x <= 5; ++x)
                if (p.o.CellGrid(2 + x, 1 + y)) used.insert(p.o.CellGrid(2 + x, 1 + y));
        EXPECT_EQ(CellLayerLastStats.TilesDrawn, static_cast<int32_t>(used.size()));
    }
}

TEST_F(CellLayerTest, BatchesUnderATinyCapDrawTheSame) {
    Pattern p(8, 6);
    SampleCells(p);
    CellLayerView view;
    view.PatternObject = 1;
    view.VisibleCols = 8;
    view.VisibleRows = 6;
    DrawSurface a, b;
    Size(a, 80, 60, kBack);
    Size(b, 80, 60, kBack);
    DrawSurface work;
    DrawSurface* w = &work;
    DrawUnderItems(p.o, a, w, 150.0f, 150.0f, -1, 0, 0, view, RenderFlags{});
    EXPECT_EQ(CellLayerLastStats.Batches, 1);
    CellSheetMaxBytes = 1;   // one tile row per batch
    DrawUnderItems(p.o, b, w, 150.0f, 150.0f, -1, 0, 0, view, RenderFlags{});
    EXPECT_EQ(CellLayerLastStats.Batches, 1);   // five records fit one row of about 2000 pixels
    // At a zoom of 700 pixels per cell a row holds three tiles: two batches.
    Pattern big(8, 6);
    SampleCells(big);
    CellLayerView bigView = view;
    DrawSurface bigShown, bigRef;
    Size(bigShown, 3 * 700, 2 * 700, kBack);
    bigView.VisibleCols = 3;
    bigView.VisibleRows = 2;
    DrawUnderItems(big.o, bigShown, w, 10500.0f, 10500.0f, 0, 0, 0, bigView, RenderFlags{});
    EXPECT_GE(CellLayerLastStats.Batches, 2);
    QImage ref(bigShown.Image().size(), QImage::Format_RGB32);
    ref.fill(ColorToQRgb(kBack));
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x)
            if (const int16_t cell = big.o.CellGrid(x, y))
                ReferenceCell(ref, (x - 1) * 700, (y - 1) * 700, 700, false, big.o.CellRecords[static_cast<size_t>(cell)], big.o.Pens);
    EXPECT_EQ(Differences(bigShown.Image(), ref), std::vector<std::string>{});
    EXPECT_EQ(Differences(a.Image(), b.Image()), std::vector<std::string>{});
}

TEST_F(CellLayerTest, TwentyThousandRecordsAtTheLargestZoomStayUnderTheCap) {
    // 200 x 100 cells, every cell its own record (records may repeat a
    // content: each index still gets its tile), all visible at zoom 10 on
    // fabric 14 (69-pixel cells): one sheet for all would take about 760 MB.
    Pattern p(200, 100);
    p.o.CellRecords.reserve(20001);
    for (int y = 1; y <= 100; ++y)
        for (int x = 1; x <= 200; ++x) {
            const int k = (y - 1) * 200 + (x - 1);
            const CellRecord r{static_cast<int16_t>(1 + k % 3), static_cast<int16_t>(k % 4),
                               static_cast<int16_t>((k / 4) % 4), static_cast<int16_t>(1 + (k / 16) % 3), 0};
            p.o.CellRecords.push_back(r);
            p.Set(x, y, static_cast<int16_t>(p.o.CellRecords.size() - 1));
        }
    ASSERT_EQ(p.o.CellRecords.size(), 20001u);
    CellLayerView view;
    view.PatternObject = 1;
    view.VisibleCols = 200;
    view.VisibleRows = 100;
    DrawSurface shown, work;
    Size(shown, 4 * 69, 3 * 69, kBack);   // a small window onto the first cells
    DrawSurface* w = &work;
    const float zoom = 1035.0f;
    DrawUnderItems(p.o, shown, w, zoom, zoom, 0, 0, 0, view, RenderFlags{});
    EXPECT_EQ(CellLayerLastStats.TilesDrawn, 20000);
    EXPECT_LE(CellLayerLastStats.SheetPeakBytes, CellSheetMaxBytes);
    EXPECT_GT(CellLayerLastStats.Batches, 10);
    QImage ref(shown.Image().size(), QImage::Format_RGB32);
    ref.fill(ColorToQRgb(kBack));
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x)
            ReferenceCell(ref, (x - 1) * 69, (y - 1) * 69, 69, false,
                          p.o.CellRecords[static_cast<size_t>(p.o.CellGrid(x, y))], p.o.Pens);
    EXPECT_EQ(Differences(shown.Image(), ref), std::vector<std::string>{});
}

TEST_F(CellLayerTest, PlacedObjectClippedAtTheViewEdges) {
        Pattern placed(4, 3);
    placed.o.ObjectId = 7;
    const int16_t r1 = placed.Rec(3, 3, 3, 3), r2 = placed.Rec(1, 0, 0, 2);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x) placed.Set(x, y, (x + y) % 2 ? r1 : r2);
    CellLayerView view;
    view.PatternObject = 1;
    view.OriginX = 2;
    view.OriginY = 1;
    view.VisibleCols = 3;
    view.VisibleRows = 3;
    struct Place {
        int16_t x, y;
    };
    for (Place at : {Place{2, 1}, Place{4, 3}, Place{5, 2}, Place{1, 5}, Place{9, 9}}) {
        DrawSurface shown, work;
        Size(shown, 30, 30, kBack);
        DrawSurface* w = &work;
        PixelMaskGrid mask;
        DrawUnderItems(placed.o, shown, w, 150.0f, 150.0f, -1, at.x, at.y, view, RenderFlags{}, &mask);
        EXPECT_EQ(mask.W, 30);   // bounds 0..30 of the view's pixels, all 0
        EXPECT_EQ(mask.H, 30);
        EXPECT_EQ(mask.Bytes, std::vector<uint8_t>(31 * 31, 0));
        QImage ref(30, 30, QImage::Format_RGB32);
        ref.fill(ColorToQRgb(kBack));
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 4; ++x) {
                const int col = at.x - 1 + x - view.OriginX, row = at.y - 1 + y - view.OriginY;   // 1-based view cell
                if (col < 1 || row < 1 || col > 3 || row > 3) continue;
                ReferenceCell(ref, (col - 1) * 10, (row - 1) * 10, 10, true,
                              placed.o.CellRecords[static_cast<size_t>(placed.o.CellGrid(x, y))], placed.o.Pens);
            }
        EXPECT_EQ(Differences(shown.Image(), ref), std::vector<std::string>{}) << at.x << "," << at.y;
    }
}

TEST_F(CellLayerTest, RenderedRegionsBorrowedBoxAndEmbroidery) {
    Pattern p(8, 6);
    SampleCells(p);
    CellLayerView view;
    view.PatternObject = 1;
    RenderFlags render;
    render.Active = -1;
    render.OriginX = 3;
    render.OriginY = 2;
    render.CellsX = 4;
    render.CellsY = 3;
    DrawSurface shown, work;
    Size(shown, 40, 30, kBack);
    DrawSurface* w = &work;
    DrawUnderItems(p.o, shown, w, 150.0f, 150.0f, 0, 0, 0, view, render);
    QImage ref(40, 30, QImage::Format_RGB32);
    ref.fill(ColorToQRgb(kBack));
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x)
            if (const int16_t c = p.o.CellGrid(3 + x, 2 + y))
                ReferenceCell(ref, (x - 1) * 10, (y - 1) * 10, 10, false, p.o.CellRecords[static_cast<size_t>(c)], p.o.Pens);
    EXPECT_EQ(Differences(shown.Image(), ref), std::vector<std::string>{});

    // The whole pattern while rendering, and a floating object in the
    // borrowed box: every cell from (0, 0).
    for (bool borrowed : {false, true}) {
        RenderFlags whole;
        whole.Active = borrowed ? 0 : -1;
        DrawSurface all;
        Size(all, 80, 60, kBack);
        DrawSurface* box = borrowed ? nullptr : &work;
        p.o.ObjectId = borrowed ? 9 : 1;
        DrawUnderItems(p.o, all, box, 150.0f, 150.0f, 0, 0, 0, view, whole);
        QImage full(80, 60, QImage::Format_RGB32);
        full.fill(ColorToQRgb(kBack));
        for (int y = 1; y <= 6; ++y)
            for (int x = 1; x <= 8; ++x)
                if (const int16_t c = p.o.CellGrid(x, y))
                    ReferenceCell(full, (x - 1) * 10, (y - 1) * 10, 10, false, p.o.CellRecords[static_cast<size_t>(c)], p.o.Pens);
        EXPECT_EQ(Differences(all.Image(), full), std::vector<std::string>{}) << borrowed;
        if (borrowed) {
            EXPECT_EQ(box, &CellSheetShared());
            EXPECT_EQ(CellSheetShared().PixelWidth(), 1);
        }
    }
    p.o.ObjectId = 1;

    // Embroidery: no cell stitches at all.
    p.o.EmbStitches.resize(2);
    p.o.EmbStitchCount = 1;
    DrawSurface emb;
    Size(emb, 80, 60, kBack);
    DrawUnderItems(p.o, emb, w, 150.0f, 150.0f, 0, 0, 0, view, render);
    for (int y = 0; y < 60; y += 3)
        for (int x = 0; x < 80; x += 3) ASSERT_EQ(At(emb, x, y), kBack);
}

TEST_F(CellLayerTest, ShadedStylesCoverTheFlatCellsAndSelectedQuartersShowTheirCross) {
    Pattern p(8, 6);
    SampleCells(p);
    const int16_t onlyTR = p.Rec(0, 2, 0, 0);
    p.Set(1, 1, onlyTR);
    const int16_t selected = p.Rec(1, 1, 1, 1, 1);   // top-left quarter selected
    p.Set(2, 1, selected);
    CellLayerView view;
    view.PatternObject = 1;
    view.VisibleCols = 8;
    view.VisibleRows = 6;
    const auto draw = [&](int16_t style) {
        CfgDispStyl = style;
        auto s = std::make_unique<DrawSurface>();
        Size(*s, 80, 60, kBack);
        DrawSurface work;
        DrawSurface* w = &work;
        DrawUnderItems(p.o, *s, w, 150.0f, 150.0f, -1, 0, 0, view, RenderFlags{});
        return s;
    };
    const auto flat = draw(4);   // the texture style without textures' files draws flat
    const auto boxes = draw(0);
    for (int16_t style : {1, 2}) {
        const auto shaded = draw(style);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(At(*shaded, x, y) == kBack, At(*flat, x, y) == kBack) << style << " at " << x << "," << y;
    }
    // The lone top-right quarter: only the right half of the top half.
    EXPECT_EQ(At(*flat, 7, 2), kPen2);
    EXPECT_EQ(At(*flat, 2, 2), kBack);
    EXPECT_EQ(At(*flat, 7, 7), kBack);
    // "Boxes" lets the background through the selected quarter's dotted cross.
    int through = 0, pen = 0;
    for (int x = 11; x < 15; ++x) {
        const Color c = At(*boxes, x, 3);   // the centre row of the top-left quarter
        through += c == kBack;
        pen += c == kPen1;
    }
    EXPECT_GT(through, 0);
    EXPECT_GT(pen, 0);
    // Elsewhere the mask keeps the quarter and the colour tile dots the cross in black.
    int dark = 0;
    pen = 0;
    for (int x = 11; x < 15; ++x) {
        const Color c = At(*flat, x, 3);
        dark += c == Color(0);
        pen += c == kPen1;
        EXPECT_NE(c, kBack);
    }
    EXPECT_GT(dark, 0);
    EXPECT_GT(pen, 0);
}

TEST_F(CellLayerTest, KnittingAndLatchHookUseTheTopLeftPen) {
    Pattern p(2, 1);
    p.o.Pens[1].LHCut = 5;
    const int16_t r = p.Rec(1, 2, 3, 2);
    p.Set(1, 1, r);
    p.Set(2, 1, p.Rec(0, 2, 2, 2));   // no top-left pen: nothing
    CellLayerView view;
    view.PatternObject = 1;
    view.VisibleCols = 2;
    view.VisibleRows = 1;
    WindowTableReset();
    WindowTable[1].InUse = -1;
    for (uint8_t family : {1, 2}) {
        WindowTable[1].CraftKind = family;
        p.o.OwnerWindow = 1;
        DrawSurface s, work;
        Size(s, 40, 20, kBack);
        DrawSurface* w = &work;
        DrawUnderItems(p.o, s, w, 300.0f, 300.0f, 0, 0, 0, view, RenderFlags{});   // 20-pixel cells
        EXPECT_EQ(At(s, 2, 10), kPen1) << int(family);
        EXPECT_EQ(At(s, 15, 10), kPen1) << int(family);   // right half: still the top-left pen
        for (int x = 20; x < 40; ++x) EXPECT_EQ(At(s, x, 10), kBack);
        if (family == 1) {
            EXPECT_EQ(At(s, 2, 0), kPen1);
            EXPECT_EQ(At(s, 15, 18), kPen1);
        } else {
            // Cut 5: the left leg shorter at the top, the right one at the bottom (2 pixels).
            EXPECT_EQ(At(s, 2, 1), kBack);
            EXPECT_EQ(At(s, 2, 2), kPen1);
            EXPECT_EQ(At(s, 2, 18), kPen1);
            EXPECT_EQ(At(s, 15, 1), kPen1);
            EXPECT_EQ(At(s, 15, 17), kBack);
        }
    }
}

TEST_F(CellLayerTest, BlackSymbolsAndSymbolPlacement) {
    Pattern p(2, 1);
    p.Set(1, 1, p.Rec(1, 1, 1, 1));
    p.Set(2, 1, p.Rec(1, 1, 1, 1, 1));
    CellLayerView view;
    view.PatternObject = 1;
    view.VisibleCols = 1;
    view.VisibleRows = 1;
    CfgDispStyl = 3;
    DrawSurface s, work;
    Size(s, 40, 40, kBack);
    DrawSurface* w = &work;
    DrawUnderItems(p.o, s, w, 600.0f, 600.0f, 0, 0, 0, view, RenderFlags{});
    int white = 0, black = 0;
    for (int y = 0; y < 39; ++y)
        for (int x = 0; x < 39; ++x) {
            const Color c = At(s, x, y);
            white += c == Color(0xFFFFFF);
            black += c == Color(0);
            ASSERT_TRUE(c == Color(0xFFFFFF) || c == Color(0)) << x << "," << y;
        }
    EXPECT_GT(white, 1000);
    EXPECT_GT(black, 10);
    EXPECT_FLOAT_EQ(SymbolFontSize, 600 * 0.045f);   // one symbol for the whole cell

    view.OriginX = 1;   // the cell with a selected quarter: four quarter symbols
    DrawUnderItems(p.o, s, w, 600.0f, 600.0f, 0, 0, 0, view, RenderFlags{});
    EXPECT_FLOAT_EQ(SymbolFontSize, 300 * 0.045f);
}

TEST_F(CellLayerTest, TexturedCellsFromTheStitchPictures) {
    FolderProgram = std::string(TM_SOURCE_DIR) + "/resources";
    CfgDispStyl = 4;
    CfgDispTsxC = 3;
    Pattern p(3, 1);
    p.Set(1, 1, p.Rec(1, 1, 1, 1));
    p.Set(3, 1, p.Rec(0, 0, 0, 2));
    CellLayerView view;
    view.PatternObject = 1;
    view.VisibleCols = 3;
    view.VisibleRows = 1;
    DrawSurface s, work;
    Size(s, 96, 32, kBack);
    DrawSurface* w = &work;
    DrawUnderItems(p.o, s, w, 480.0f, 480.0f, 0, 0, 0, view, RenderFlags{});   // 32-pixel cells
    // The cross covers both diagonals and is tinted toward red; its corners
    // between the legs show the background; the empty cell stays as it was.
    const Color centre = At(s, 16, 16);
    EXPECT_NE(centre, kBack);
    EXPECT_GT(centre.Red(), centre.Blue());
    EXPECT_EQ(At(s, 16, 1), kBack);
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x) ASSERT_EQ(At(s, x, y), kBack);
    const Color leg = At(s, 88, 24);   // the bottom-right quarter of pen 2 toward green
    EXPECT_GT(leg.Green(), leg.Red());
    EXPECT_EQ(At(s, 70, 6), kBack);
    EXPECT_EQ(StitchPictureBox(0).PixelWidth(), 1);   // the stitch pictures are released

    // Without texture files the block tiles are drawn.
    tmtest::TempDir empty;
    FolderProgram = empty.path();
    DrawSurface f;
    Size(f, 96, 32, kBack);
    DrawUnderItems(p.o, f, w, 480.0f, 480.0f, 0, 0, 0, view, RenderFlags{});
    EXPECT_EQ(At(f, 5, 5), kPen1);
    EXPECT_EQ(At(f, 88, 24), kPen2);
}

TEST_F(CellLayerTest, TexturedTileIsTheTintedFrameUnderItsMask) {
    FolderProgram = std::string(TM_SOURCE_DIR) + "/resources";
    CfgDispStyl = 4;
    CfgDispTsxC = 7;
    Pattern p(1, 1);
    DrawSurface sheet;
    Size(sheet, 42, 84, Color(0));
    QImage& im = sheet.ImageRef();
    for (int y = 42; y < 84; ++y)
        for (int x = 0; x < 42; ++x) im.setPixel(x, y, ColorToQRgb(Color(0xFFFFFF)));   // the white mask row
    const CellRecord onlyBR{0, 0, 0, 2, 0};
    ASSERT_TRUE(StitchesDraw(sheet, 0, 0, 1, 2, 630.0f, 630.0f, onlyBR, p.o.Pens, -1, 0));   // 42-pixel tiles
    // The whole texture tinted for pen 2, independently of the frame-wise tint.
    DrawSurface whole;
    whole.SetPixelSize(StitchPictureBox(0).PixelWidth(), StitchPictureBox(0).PixelHeight());
    PictureApplyTint(StitchPictureBox(0), whole, 2);
    const QImage& texture = StitchPictureBox(0).Picture();
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 42; ++x) {
            const bool covered = texture.pixelIndex(168 + x, 42 + y) == 0;   // black in the frame's mask
            EXPECT_EQ(Hex6(At(StitchPictureBox(1), 168 + x, y)), Hex6(At(whole, 168 + x, y)));
            EXPECT_EQ(Hex6(At(sheet, x, y)), Hex6(covered ? At(whole, 168 + x, y) : Color(0))) << x << "," << y;
            EXPECT_EQ(Hex6(At(sheet, x, 42 + y)), covered ? "000000" : "FFFFFF") << x << "," << y;
        }
    StitchPicturesRelease();
    TintTablesClear();
}

// ---------------------------------------------------------------------------
// The kept tile sheet

// A view drawn after a change, with the sheet of the drawing before it kept,
// is the view drawn with a fresh sheet, whatever changed; a change that
// leaves every tile as it was draws none.
TEST_F(CellLayerTest, AKeptSheetDrawsTheViewAFreshSheetDraws) {
    struct State {
        Pattern p{8, 6};
        float zoom = 150.0f;
        int16_t gap = -1;
        CellLayerView view;
    };
    struct Case {
        const char* what;
        std::function<void(State&)> change;
        int32_t drawn;   // tiles drawn after the change (-1: all of them)
    };
    const std::vector<Case> cases = {
        {"nothing", [](State&) {}, 0},
        {"a pen's colour", [](State& s) { s.p.o.Pens[2].Colors[0] = RGB(0xF0, 0xA0, 0x10); }, -1},
        {"a pen's symbol", [](State& s) { s.p.o.Pens[1].Symbol = 88; }, -1},
        {"a pen's symbol colour", [](State& s) { s.p.o.Pens[3].Colors[-1] = Color(0); }, -1},
        {"the zoom", [](State& s) { s.zoom = 225.0f; }, -1},
        {"the grid gap", [](State& s) { s.gap = 0; }, -1},
        {"the display style", [](State&) { CfgDispStyl = 3; }, -1},
        {"pen numbers for symbols", [](State&) { CfgDispStyl = 3, CfgDspByCol = 1; }, -1},
        {"the colour choice", [](State& s) { s.view.ColorChoice = 1; }, -1},
        {"symbols hidden", [](State& s) { s.view.ShowSymbols = 0; }, -1},
        {"a cell with a new record", [](State& s) { s.p.Set(3, 2, s.p.Rec(3, 3, 2, 2)); }, 1},
        {"a record's cells given a new record", [](State& s) {
             const int16_t fresh = s.p.Rec(3, 2, 2, 3);
             for (int y = 1; y <= 6; ++y)
                 for (int x = 1; x <= 8; ++x)
                     if (s.p.o.CellGrid(x, y) == 2) s.p.Set(x, y, fresh);
         }, -1},
        {"a record no longer in view", [](State& s) {
             const int16_t first = s.p.o.CellGrid(1, 1);
             for (int y = 1; y <= 6; ++y)
                 for (int x = 1; x <= 8; ++x)
                     if (s.p.o.CellGrid(x, y) == 2) s.p.Set(x, y, first);
         }, -1},
    };
    const bool keepOn = CellSheetKeepOn;
    for (const Case& c : cases) {
        CfgDispStyl = 0;
        CfgDspByCol = 0;
        State s;
        SampleCells(s.p);
        for (PalEnt& pen : s.p.o.Pens) pen.Colors[1] = RGB(0x55, 0x66, 0x77);
        s.view.PatternObject = 1;
        s.view.VisibleCols = 8;
        s.view.VisibleRows = 6;
        s.view.ShowSymbols = 1;
        const auto draw = [&](bool keep) {
            CellSheetKeepOn = keep;
            SymbolFontStale = -1;
            const int px = static_cast<int>(s.zoom / 15.0f);
            DrawSurface shown, work;
            Size(shown, 8 * px, 6 * px, kBack);
            DrawSurface* w = &work;
            DrawUnderItems(s.p.o, shown, w, s.zoom, s.zoom, s.gap, 0, 0, s.view, RenderFlags{});
            return shown.Image().copy();
        };
        draw(true);
        const QImage before = draw(true);
        EXPECT_EQ(CellLayerLastStats.TilesDrawn, 0) << c.what;
        c.change(s);
        const QImage kept = draw(true);
        const CellLayerStats stats = CellLayerLastStats;
        const QImage fresh = draw(false);
        EXPECT_EQ(Differences(kept, fresh), std::vector<std::string>{}) << c.what;
        if (c.drawn != 0) EXPECT_NE(kept, before) << c.what << " shows in the view";
        EXPECT_EQ(stats.TilesDrawn, c.drawn >= 0 ? c.drawn : CellLayerLastStats.TilesDrawn) << c.what;
        EXPECT_EQ(stats.TilesKept, c.drawn >= 0 ? CellLayerLastStats.TilesDrawn - c.drawn : 0) << c.what;
    }
    CellSheetKeepOn = keepOn;
}

// A view whose base rows are held for its cells (a lined row every cell, a
// column every cell) is drawn alike with each band written in one pass and
// with its rows laid first: whole pixels a cell (3 to 24) with and without the gap,
// views whose right and bottom edges cut a cell, columns past the view, a
// scrolled view, the box, shaded and symbol styles (full, half and quarter
// stitches, a marked cell, empty cells); a band some of whose rows are laid
// already and broken pixels a cell are laid first.
TEST_F(CellLayerTest, ABandWrittenInOnePassIsTheBandLaidThenComposed) {
    struct Case {
        const char* what;
        float zoom;
        int16_t gap;
        int w, h;                 // the view in pixels
        int16_t x0, y0;           // cells scrolled past
        int32_t cols, rows;       // cells shown
        int16_t style;
        int laid;                 // first of two rows laid before the cells (-1: none)
        bool onePass;             // the held bands written in one pass
    };
    const Case cases[] = {
        {"10 px", 150.0f, -1, 50, 40, 2, 1, 5, 4, 0, -1, true},
        {"10 px without the gap", 150.0f, 0, 50, 40, 2, 1, 5, 4, 3, -1, true},
        {"15 px cut at the right and bottom", 225.0f, -1, 5 * 15 + 7, 3 * 15 + 4, 1, 0, 6, 4, 3, -1, true},
        {"20 px scrolled, shaded", 300.0f, -1, 4 * 20 + 1, 3 * 20 + 19, 3, 2, 5, 4, 2, -1, true},
        {"6 px, columns past the view", 90.0f, -1, 29, 24, 0, 0, 8, 6, 0, -1, true},
        {"10 px, the grid ending inside the view", 150.0f, -1, 60, 50, 4, 3, 6, 5, 0, -1, true},
        {"3 px", 45.0f, -1, 24, 17, 0, 0, 8, 6, 3, -1, true},
        {"5 px", 75.0f, -1, 36, 27, 1, 1, 8, 6, 2, -1, true},
        {"24 px cut at the right", 360.0f, -1, 3 * 24 + 9, 2 * 24 + 5, 0, 0, 4, 3, 3, -1, true},
        {"a band with rows laid", 150.0f, -1, 50, 40, 2, 1, 5, 4, 0, 13, true},
        {"broken pixels", 100.0f, -1, 50, 40, 0, 0, 8, 6, 0, -1, false},
        {"broken pixels without the gap", 100.0f, 0, 50, 40, 0, 0, 8, 6, 3, -1, false},
    };
    const Color fabric = RGB(0x96, 0x78, 0xC8), thin = RGB(0x6E, 0x5A, 0x8C), full = RGB(0x28, 0x46, 0x14);
    const Color laidColour = RGB(0xD2, 0xB4, 0x3C);
    const bool savedOn = CellBandsOnePassOn;
    for (const Case& c : cases) {
        Pattern p(8, 6);
        SampleCells(p);
        p.Set(4, 3, p.Rec(1, 1, 1, 1, 1));
        CfgDispStyl = c.style;
        CellLayerView view;
        view.PatternObject = 1;
        view.OriginX = c.x0;
        view.OriginY = c.y0;
        view.VisibleCols = c.cols;
        view.VisibleRows = c.rows;
        view.ShowSymbols = 1;
        const int pitch = std::max(1, static_cast<int>(std::lround(c.zoom / 15.0f)));
        const auto draw = [&](bool onePass, CellLayerStats& stats) {
            CellBandsOnePassOn = onePass;
            SymbolFontStale = -1;
            DrawSurface shown, work;
            Size(shown, c.w, c.h, kBack);
            // The held rows: the fabric, the fabric with the columns, a
            // lined row with the columns in the full colour.
            std::vector<uint32_t> plain(static_cast<size_t>(c.w), ColorToQRgb(fabric));
            std::vector<uint32_t> columns = plain, lined(static_cast<size_t>(c.w), ColorToQRgb(thin));
            for (int x = 0; x < c.w; x += pitch) {
                columns[static_cast<size_t>(x)] = ColorToQRgb(thin);
                lined[static_cast<size_t>(x)] = ColorToQRgb(full);
            }
            GridFillLeft = {};
            GridFillLeft.Surface = &shown;
            GridFillLeft.Pixel = ColorToQRgb(fabric);
            GridFillLeft.Rows = {plain, columns, lined};
            GridFillLeft.RowOf.assign(static_cast<size_t>(c.h), 1);
            for (int y = 0; y < c.h; y += pitch) GridFillLeft.RowOf[static_cast<size_t>(y)] = 2;
            GridFillLeft.RowOf.back() = 0;
            if (c.laid >= 0)
                for (int y = c.laid; y < c.laid + 2; ++y) {
                    GridFillLeft.RowOf[static_cast<size_t>(y)] = kGridRowLaid;
                    for (int x = 0; x < c.w; ++x) rtest::Put(shown, x, y, laidColour);
                }
            DrawSurface* w = &work;
            DrawUnderItems(p.o, shown, w, c.zoom, c.zoom, c.gap, 0, 0, view, RenderFlags{});
            stats = CellLayerLastStats;
            EXPECT_EQ(GridFillLeft.Surface, nullptr) << c.what << ": rows left held";
            return shown.Image().copy();
        };
        CellLayerStats once, first;
        const QImage fast = draw(true, once);
        const QImage plain = draw(false, first);
        EXPECT_EQ(Differences(fast, plain), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(once.CellsPlaced, first.CellsPlaced) << c.what;
        EXPECT_EQ(once.BandsLaid, first.BandsLaid) << c.what;
        EXPECT_EQ(once.BandsLaid, c.rows) << c.what;
        EXPECT_EQ(once.BandsOnePass, c.onePass ? c.rows - (c.laid >= 0 ? 1 : 0) : 0) << c.what;
        EXPECT_EQ(first.BandsOnePass, 0) << c.what;
        // The held rows are there where no cell lies: the last row's fabric
        // left of the first column.
        if (c.gap != 0) EXPECT_EQ(Hex6(At(fast, 0, c.h - 1)), Hex6(fabric)) << c.what;
    }
    CellBandsOnePassOn = savedOn;
    CellSheetKeptRelease();
}
