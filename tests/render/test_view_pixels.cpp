// The drawn pixels of a whole view pinned against a reference picture kept in
// tests/data/render: a pattern with cells and symbols, grid lines, back
// stitches (straight, sloped, horizontal and vertical), French knots, beads
// and placed charms of every kind (figures, a text box, labels, pictures with
// a colour style, a clipping shape, transparency and a shadow), under three
// charm display options. Each view is drawn twice in a row, so that the
// second drawing (which may reuse what the first one kept) is held to the
// same pixels; then a changed charm must change the view.
//
// TM_FIXTURE_WRITE=1 in the environment writes the reference anew from the
// drawing instead of comparing (only when the drawing is meant to change).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>

#include "PipelineTestSupport.h"
#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Gdi.h"
#include "platform/PictureBox.h"
#include "render/b_CellStitches.h"
#include "render/FreeImageWrap.h"
#include "render/b_CharmDraw.h"
#include "render/b_CharmKeep.h"
#include "render/b_CharmLayer.h"
#include "render/b_CharmTiles.h"
#include "render/b_GridLines.h"
#include "render/b_Overlay.h"
#include "render/b_Redraw.h"
#include "render/b_ViewColors.h"
#include "render/b_WorkPictures.h"
#include "render/c_Sparkle.h"

using namespace tme;
using ptest::PipelineTest;

namespace {

constexpr int kPixCols = 40;
constexpr int kPixRows = 24;
constexpr int kPixPens = 6;

CharmElement PixEl(uint8_t kind, float a, float b, float c, float d, uint8_t colour, uint8_t flags = 1) {
    CharmElement e{};
    e.Kind = kind;
    e.X1 = a;
    e.Y1 = b;
    e.X2 = c;
    e.Y2 = d;
    e.ColorIndex = colour;
    e.Flags = flags;
    return e;
}

std::string PixDiff(const QImage& a, const QImage& b);

class ViewPixels : public PipelineTest {
protected:
    // The view as the set-up leaves it (zoom, size, scrolled to the start),
    // drawn again.
    void ViewAsSetUp() {
        doc_.ZoomX[0] = doc_.ZoomY[0] = 150.0f;
        form_.resize(kPixCols * 10, kPixRows * 10);
        view_->SetPixelSize(kPixCols * 10, kPixRows * 10);
        WindowTable[1].ViewFirst = {0, 0};
        DrawView();
    }
    void SetUp() override {
        PipelineTest::SetUp();
        saved_ = {CfgDispChOl, CfgDispBack, CfgDispCenC, CfgDspRuler, CfgBufferiz};
        savedTemp_ = FolderTemp;
        FolderTemp = temp_.path();
        QDir().mkpath(QString::fromStdString(FolderCharms));
        CfgDispBack = -1;
        CfgDispGrdC = 3;
        CfgBufferiz = 0;
        form_.resize(kPixCols * 10, kPixRows * 10);
        view_->SetPixelSize(kPixCols * 10, kPixRows * 10);
        doc_.Width = kPixCols;
        doc_.Height = kPixRows;
        doc_.CellGrid.Redim(kPixCols, kPixRows);
        doc_.FabricX = doc_.FabricY = 14;
        WindowSlot& w = WindowTable[1];
        w.ViewCount = {kPixCols, kPixRows};
        w.ShowSymbols = 1;
        doc_.Pens.resize(kPixPens + 1);
        doc_.PenCount = kPixPens;
        for (int p = 0; p <= kPixPens; ++p) {
            PalEnt& pen = doc_.Pens[static_cast<size_t>(p)];
            const Color c = p == 0 ? Color(0xF0F0F0)
                                   : RGB(static_cast<uint8_t>(40 + p * 37), static_cast<uint8_t>(200 - p * 29),
                                         static_cast<uint8_t>(p * 41));
            for (int i = 0; i <= 4; ++i) pen.Colors[i] = c;
            pen.Colors[-1] = Color(p % 2 ? 0xFFFFFF : 0);
            pen.Symbol = static_cast<int16_t>(65 + p);
            pen.SymbolFont = "Arial";
        }
        // Blocks of full crosses, half and quarter stitches, empty cells.
        for (int16_t y = 1; y <= kPixRows; ++y)
            for (int16_t x = 1; x <= kPixCols; ++x) {
                const int16_t pen = static_cast<int16_t>(1 + ((x / 5) + (y / 4) * 3) % kPixPens);
                const int kind = (x * 7 + y * 13) % 11;
                CellRecord r{pen, pen, pen, pen, 0};
                if (kind == 0) continue;
                if (kind == 1) r = {pen, 0, 0, pen, 0};
                else if (kind == 2) r = {0, static_cast<int16_t>(1 + pen % kPixPens), pen, 0, 0};
                else if (kind == 3) r.Marks = 1;
                doc_.CellGrid(x, y) = CellRecordIntern(doc_.CellRecords, r);
            }
        // Back stitches in half cells: horizontal, vertical, sloped, long.
        const int16_t stitches[][5] = {{2, 2, 30, 2, 1},   {4, 4, 4, 40, 2},   {6, 6, 20, 14, 3},
                                       {10, 30, 70, 30, 4}, {60, 4, 60, 44, 5}, {20, 40, 50, 10, 6},
                                       {70, 40, 78, 46, 1}, {44, 20, 45, 21, 2}};
        doc_.BackStitches = {BSRecord{}};
        for (const auto& s : stitches) {
            BSRecord b;
            b.X1 = s[0];
            b.Y1 = s[1];
            b.X2 = s[2];
            b.Y2 = s[3];
            b.Pen = s[4];
            doc_.BackStitches.push_back(b);
        }
        doc_.BackStitchCount = static_cast<int32_t>(std::size(stitches));
        doc_.PointRecords = {PointRecord{}};
        doc_.Beads = {PointRecord{}};
        for (int i = 0; i < 8; ++i) {
            PointRecord k{};
            k.X = static_cast<int16_t>(5 + i * 9);
            k.Y = static_cast<int16_t>(8 + (i * 5) % 30);
            k.Pen = static_cast<int16_t>(1 + i % kPixPens);
            doc_.PointRecords.push_back(k);
            PointRecord b = k;
            b.X = static_cast<int16_t>(k.X + 3);
            b.Y = static_cast<int16_t>(k.Y + 6);
            doc_.Beads.push_back(b);
        }
        doc_.PointCount = 8;
        doc_.BeadCount = 8;
        // The charm picture: a smooth photograph with a magenta corner.
        QImage photo(120, 90, QImage::Format_RGB32);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                photo.setPixel(x, y, x < 12 && y < 12 ? qRgb(255, 0, 255) : qRgb(x * 2, y * 2, (x + y) % 256));
        picture_ = FolderCharms + "/pixels_photo.png";
        ASSERT_TRUE(photo.save(QString::fromStdString(picture_)));
        // A picture that has not changed for a while (a fresh one is read
        // again on every drawing).
        Settle(picture_);
        PlaceCharms();
        CharmTiles().Clear();
        CharmTiles().Hits = CharmTiles().Misses = 0;
    }
    void TearDown() override {
        CfgDispChOl = saved_[0];
        CfgDispBack = saved_[1];
        CfgDispCenC = saved_[2];
        CfgDspRuler = saved_[3];
        CfgBufferiz = saved_[4];
        FolderTemp = savedTemp_;
        CharmPictureReportsClear();
        PipelineTest::TearDown();
    }

    static void Settle(const std::string& path) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    void Elements(c_Object& c, const std::vector<CharmElement>& list) {
        c.CharmElements = {CharmElement{}};
        for (const CharmElement& e : list) c.CharmElements.push_back(e);
        c.CharmElementCount = static_cast<int16_t>(list.size());
    }

    // Charms of every kind, some overlapping, one reaching out of the view.
    void PlaceCharms() {
        struct At {
            int16_t x, y;
        };
        const At at[] = {{3, 3}, {14, 2}, {24, 4}, {31, 12}, {6, 14}, {17, 15}, {36, 18}, {26, 17}};
        for (int i = 0; i < 8; ++i) {
            c_Object& c = Place(static_cast<int16_t>(2 + i), 0, 1, at[i].x, at[i].y);
            c.Width = 8;
            c.Height = 8;
            c.FabricX = 14;
            for (int k = 1; k < 16; ++k) c.CharmColors[static_cast<size_t>(k)] = static_cast<int32_t>(0x1F2F3F * k + 7 * i);
            c.CharmColors[4] = -4;
            doc_.CharmPlacements[static_cast<size_t>(i + 1)].Width = 8;
            doc_.CharmPlacements[static_cast<size_t>(i + 1)].Height = 8;
            tables_.Slot(static_cast<int16_t>(2 + i)).SizeW = 8;
            tables_.Slot(static_cast<int16_t>(2 + i)).SizeH = 8;
            switch (i) {
            case 0:   // figures: boxes with bevels, circles, pen, lines, ellipses, a flood fill
            case 4:
                Elements(c, {PixEl(3, 0, 0, 3.5f, 3.5f, 4), PixEl(1, 0, 0, 2.5f, 0, 1), PixEl(7, 2, 0, 0, 0, 0),
                             PixEl(2, 0, 0, 3, 0, 2), PixEl(5, -3, -3, 3, 3, 3), PixEl(9, 0, 0, 3, 1.5f, 5),
                             PixEl(10, 0, 2, 1.5f, 1, 6), PixEl(8, -3, 3, 3, -3, 7), PixEl(4, -1, -1, 1, 1, 8),
                             PixEl(2, 0, -2, 1, 0, 7), PixEl(6, 0, -2, 0, 0, 7)});
                break;
            case 1:   // a text box with inline codes on a coloured box
                c.CharmText = "Charm /b text /b with /u codes /u\r\nand a second line";
                Elements(c, {PixEl(3, 0, 0, 4, 4, 2), PixEl(14, 0, 0.2f, 0, 0, 0), PixEl(11, 0, 0, 3.8f, 3.8f, 1)});
                break;
            case 2:   // labels
                Elements(c, {PixEl(1, 0, 0, 3.8f, 0, 3), PixEl(53, 0, 0, 2, 2, 1), PixEl(57, 1, 1, 1, 1, 5, 3)});
                break;
            default: {   // pictures: styles, clipping, transparency, shadow
                c.CharmFile = picture_;
                CharmElement p = PixEl(13, 0, 0, 4, 3, 1);
                p.Flags = static_cast<uint8_t>(1 | ((i == 3 ? 2 : i == 5 ? 5 : 0) << 4));
                p.Style = static_cast<uint8_t>(((i % 3) << 3) | ((i == 6 ? 2 : 0) << 6));
                p.PicBits = static_cast<uint8_t>(i == 3 || i == 7 ? 1 << 6 : i == 5 ? 3 << 6 : 0);
                p.PicBits2 = static_cast<uint8_t>(i == 7 ? 16 | 1 : 0);
                Elements(c, {p});
                break;
            }
            }
            charms_.push_back(&c);
        }
    }

    QImage DrawView() {
        Redraw(doc_, 0, 0);
        return view_->Image().convertToFormat(QImage::Format_RGB32);
    }

    // The view drawn as it stands, against the view drawn again with one
    // of the drawing's faster paths switched off: the pixels that differ.
    std::string DiffWithout(bool& fasterPath) {
        const QImage fast = DrawView();
        fasterPath = false;
        const QImage plain = DrawView();
        fasterPath = true;
        return PixDiff(fast, plain);
    }

    // The three views side by side: no options; outline and smoothing;
    // outline with a grey inside.
    QImage ThreeViews(bool twice) {
        const int w = kPixCols * 10, h = kPixRows * 10;
        QImage all(w, 3 * h, QImage::Format_RGB32);
        const int16_t options[3] = {0, 1 | 8, 1 | 4};
        for (int k = 0; k < 3; ++k) {
            CfgDispChOl = options[k];
            QImage first = DrawView();
            if (twice) {
                const QImage second = DrawView();
                EXPECT_TRUE(second == first) << "the second drawing of view " << k << " differs from the first";
                first = second;
            }
            for (int y = 0; y < h; ++y)
                std::memcpy(all.scanLine(k * h + y), first.constScanLine(y), static_cast<size_t>(w) * 4);
        }
        CfgDispChOl = 0;
        return all;
    }

    static std::string Reference() { return std::string(tmtest::TestDataDir()) + "/render/view_pixels.png"; }

    std::vector<c_Object*> charms_;
    std::string picture_;
    std::string savedTemp_;
    tmtest::TempDir temp_;
    std::array<int16_t, 5> saved_{};
};

// Where two pictures differ: the count and the first pixel.
std::string PixDiff(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int n = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) {
                if (n++ == 0)
                    first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                            rtest::Hex6(ColorFromQRgb(a.pixel(x, y))) + " drawn, " +
                            rtest::Hex6(ColorFromQRgb(b.pixel(x, y))) + " kept";
            }
    return std::to_string(n) + " pixels differ;" + first;
}

// A drawing switch turned off for a scope.
class SwitchOff {
public:
    explicit SwitchOff(bool& on) : on_(on) { on_ = false; }
    ~SwitchOff() { on_ = true; }
    SwitchOff(const SwitchOff&) = delete;
    SwitchOff& operator=(const SwitchOff&) = delete;

private:
    bool& on_;
};

// The line record of a rectangle over cells 20..30 x 12..18 (style 1 a cut
// region, 4 a drawn rectangle).
BSRecord RectangleRecord(uint8_t style) {
    BSRecord r;
    r.X1 = 20;
    r.Y1 = 12;
    r.X2 = 30;
    r.Y2 = 18;
    r.Style = style;
    return r;
}

} // namespace

TEST_F(ViewPixels, TheViewWithCharmsStitchesAndGridIsTheReferencePicture) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const QImage drawn = ThreeViews(true);
    // 8 charms under 3 options, each drawn twice a redraw (on layer 1: under
    // the cells and over them), in two redraws: the first drawing drew each
    // charm, the three after it laid its kept tile.
    EXPECT_EQ(CharmTiles().Count(), 24u);
    EXPECT_EQ(CharmTiles().Misses, 24u);
    EXPECT_EQ(CharmTiles().Hits, 72u);
    if (std::getenv("TM_FIXTURE_WRITE") != nullptr) {
        QDir().mkpath(QString::fromStdString(std::string(tmtest::TestDataDir()) + "/render"));
        ASSERT_TRUE(drawn.save(QString::fromStdString(Reference())));
        GTEST_SKIP() << "reference written";
    }
    const QImage kept = QImage(QString::fromStdString(Reference())).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(kept.isNull()) << Reference();
    EXPECT_TRUE(drawn == kept) << PixDiff(drawn, kept);
}

TEST_F(ViewPixels, AChangedCharmOrOptionIsDrawnAnew) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const QImage before = DrawView();
    // An element's colour.
    charms_[0]->CharmColors[1] = 0x00FF00;
    const QImage recoloured = DrawView();
    EXPECT_FALSE(recoloured == before);
    charms_[0]->CharmColors[1] = static_cast<int32_t>(0x1F2F3F * 1);
    EXPECT_TRUE(DrawView() == before);
    // An element moved, the text changed, the base colours changed.
    charms_[4]->CharmElements[2].X1 = 1.0f;
    const QImage moved = DrawView();
    EXPECT_FALSE(moved == before);
    charms_[4]->CharmElements[2].X1 = 0.0f;
    charms_[1]->CharmText = "Other words";
    EXPECT_FALSE(DrawView() == before);
    charms_[1]->CharmText = "Charm /b text /b with /u codes /u\r\nand a second line";
    EXPECT_TRUE(DrawView() == before);
    // The second base colour (the skin's, on the screen).
    const Color base2 = SkinColors[0];
    SkinColors[0] = Color(0x3060C0);
    EXPECT_FALSE(DrawView() == before);
    SkinColors[0] = base2;
    // A display option, then the picture file replaced on disk.
    CfgDispChOl = 1;
    EXPECT_FALSE(DrawView() == before);
    CfgDispChOl = 0;
    EXPECT_TRUE(DrawView() == before);
    QImage other(60, 60, QImage::Format_RGB32);
    other.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(other.save(QString::fromStdString(picture_ + ".png")));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(picture_)));
    ASSERT_TRUE(QFile::rename(QString::fromStdString(picture_ + ".png"), QString::fromStdString(picture_)));
    EXPECT_FALSE(DrawView() == before);
}

// A zoom draws the charms at their new size: what the store gives is what a
// drawing from the elements gives, and the kept tiles of the old size are
// not laid.
TEST_F(ViewPixels, AZoomedViewIsTheSameWithAndWithoutKeptTiles) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const QImage before = DrawView();
    for (const float zoom : {225.0f, 300.0f, 150.0f}) {
        doc_.ZoomX[0] = doc_.ZoomY[0] = zoom;
        const size_t misses = CharmTiles().Misses;
        const QImage kept = DrawView();
        if (zoom != 150.0f) {
            EXPECT_GT(CharmTiles().Misses, misses) << zoom;
            EXPECT_FALSE(kept == before) << zoom;
        } else {
            EXPECT_TRUE(kept == before);
        }
        // Drawn from the elements, nothing kept or laid.
        CharmKeepOn = false;
        const QImage fresh = DrawView();
        CharmKeepOn = true;
        EXPECT_TRUE(kept == fresh) << zoom << ": " << PixDiff(kept, fresh);
    }
}

// Kept tiles laid straight from their runs, and kept shadows darkening the
// view in place, give the view that a drawing from the elements gives:
// charms over every edge of the view (figures, text, pictures with shadows),
// under every display option, at whole twips per pixel and at broken ones
// (where the shadow goes through the transfer pictures as it was built).
TEST_F(ViewPixels, KeptTilesLaidFromTheirRunsGiveTheViewDrawnFromTheElements) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    struct Moved {
        size_t charm;
        int16_t x, y;
    };
    const Moved moved[] = {{0, -3, -2}, {3, 35, -3}, {5, -4, 19}, {1, 35, 19}};
    for (const Moved& m : moved) {
        doc_.CharmPlacements[m.charm + 1].X = m.x;
        doc_.CharmPlacements[m.charm + 1].Y = m.y;
        tables_.Slot(static_cast<int16_t>(2 + m.charm)).PosX = m.x;
        tables_.Slot(static_cast<int16_t>(2 + m.charm)).PosY = m.y;
    }
    for (const float units : {15.0f, 12.0f, 13.5f}) {
        TwipsPerPixelX = TwipsPerPixelY = units;
        for (const int16_t option : {0, 1 | 8, 1 | 4}) {
            CfgDispChOl = option;
            CharmTiles().Clear();
            DrawView();
            const uint64_t laid = CharmTiles().Laid;
            const QImage kept = DrawView();
            // The charms in the view but the two whose transparency mixes
            // them with it, on both layers.
            EXPECT_GE(CharmTiles().Laid - laid, 8u) << units << " " << option;
            CharmKeepOn = false;
            const QImage fresh = DrawView();
            CharmKeepOn = true;
            EXPECT_TRUE(kept == fresh) << units << " " << option << ": " << PixDiff(kept, fresh);
        }
    }
    CfgDispChOl = 0;
    // A last drawing at the usual screen units: what the view keeps between
    // drawings is of them again for the tests after this one.
    TwipsPerPixelX = TwipsPerPixelY = 15.0f;
    DrawView();
}

namespace {

// Two views word for word (the opaque byte too): the words that differ and
// the first of them.
std::string WordDiff(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format() || a.depth() != 32) return "sizes or formats differ";
    int n = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y) {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
        const uint32_t* q = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (p[x] != q[x] && n++ == 0) {
                char words[40];
                std::snprintf(words, sizeof words, "%08X drawn, %08X", p[x], q[x]);
                first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + words;
            }
    }
    return n == 0 ? std::string() : std::to_string(n) + " words differ;" + first;
}

} // namespace

// The placed charms' kept tiles and shadows laid together band by band of
// the view's rows, the shadows laid from their runs of grey pixels and the
// pixel masks not cleared before a kept tile covers them, and a redraw of
// the same charms laid from their composed layer give, word for word, the
// view and the masks that laying each piece at once from its
// whole picture gives, and those of a drawing from the elements: charms
// overlapping each other, cut by the view's edges, with shadows and
// transparency among them, after a charm moved, was added or removed, its
// picture file changed, under every display option, and with the window's
// charms hidden.
TEST_F(ViewPixels, CharmsLaidTogetherGiveWordForWordTheViewLaidOneByOne) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    // Over each other and over every edge; the shadowed pictures (3, 7) over
    // other charms and under them.
    const struct {
        size_t charm;
        int16_t x, y;
    } moved[] = {{0, -3, -2}, {4, 1, 1}, {3, 4, 3}, {7, 6, 5}, {2, 35, 19}, {6, 37, 2}, {5, 8, 10}};
    for (const auto& m : moved) {
        doc_.CharmPlacements[m.charm + 1].X = m.x;
        doc_.CharmPlacements[m.charm + 1].Y = m.y;
        tables_.Slot(static_cast<int16_t>(2 + m.charm)).PosX = m.x;
        tables_.Slot(static_cast<int16_t>(2 + m.charm)).PosY = m.y;
    }
    // Half of them charms of the top layer (drawn by the pass over the cells
    // alone), the others objects drawn under the cells and over them.
    for (const int16_t slot : {2, 5, 6, 9}) {
        tables_.Slot(slot).FloatKind = 1;
        tables_.Slot(slot).Layer = 0;
    }
    const auto masks = [&] {
        std::vector<std::vector<uint8_t>> all;
        for (c_Object* c : charms_) all.push_back(c->PixelMask.Bytes);
        return all;
    };
    const c_Object* removed = nullptr;   // no longer drawn: its mask stays as it was
    const auto check = [&](const std::string& what) {
        for (const int16_t option : {0, 1 | 8, 1 | 4}) {
            CfgDispChOl = option;
            DrawView();   // the changed charms kept anew
            DrawView();   // their pieces laid together once
            const bool hidden = (WindowTable[1].CharmHide & 1) != 0;
            // Their layer composed a share of its rows at each drawing:
            // drawn until it is whole.
            const uint64_t composing = CharmLayers().Laid;
            for (int n = 0; n < 32 && !hidden && CharmLayers().Laid == composing; ++n) Redraw(doc_, 0, 0);
            const uint64_t laid = CharmTiles().Laid;
            const uint64_t layered = CharmLayers().Laid;
            Redraw(doc_, 0, 0);
            const QImage together = view_->Image().copy();
            const auto togetherMasks = masks();
            if (!hidden) EXPECT_GE(CharmTiles().Laid - laid, 7u) << what << " " << option;
            else EXPECT_EQ(CharmTiles().Laid - laid, 0u) << what << " " << option;
            // A drawing of the same charms after it laid them from their
            // composed layer.
            if (!hidden) EXPECT_GE(CharmLayers().Laid - layered, 1u) << what << " " << option;
            {
                SwitchOff composed(CharmComposedOn);
                Redraw(doc_, 0, 0);
                EXPECT_EQ(WordDiff(together, view_->Image()), "") << what << " " << option << ": laid piece by piece";
            }
            QImage oneByOne, fresh;
            {
                SwitchOff bands(CharmLayBandsOn);
                SwitchOff shadows(CharmShadowRunsOn);
                Redraw(doc_, 0, 0);
                oneByOne = view_->Image().copy();
                EXPECT_EQ(WordDiff(together, oneByOne), "") << what << " " << option << ": laid one by one";
                EXPECT_TRUE(masks() == togetherMasks) << what << " " << option << ": masks laid one by one";
            }
            {
                SwitchOff fromElements(CharmKeepOn);
                Redraw(doc_, 0, 0);
                fresh = view_->Image().copy();
                EXPECT_EQ(WordDiff(together, fresh), "") << what << " " << option << ": drawn from the elements";
                EXPECT_TRUE(masks() == togetherMasks) << what << " " << option << ": masks drawn from the elements";
            }
            if (hidden)
                for (size_t k = 0; k < charms_.size(); ++k)
                    if (charms_[k] != removed)
                        EXPECT_TRUE(std::all_of(togetherMasks[k].begin(), togetherMasks[k].end(),
                                                [](uint8_t b) { return b == 0; }))
                            << what << " " << option << ": the mask of charm " << k;
        }
        CfgDispChOl = 0;
    };
    check("as placed");
    // A charm moved between drawings (its kept tile laid at the new place).
    doc_.CharmPlacements[4].X = 20;
    doc_.CharmPlacements[4].Y = 9;
    tables_.Slot(5).PosX = 20;
    tables_.Slot(5).PosY = 9;
    check("moved");
    // A charm added over the others: a copy of the shadowed picture.
    c_Object& added = Place(10, 0, 1, 8, 6);
    added.Width = added.Height = 8;
    added.FabricX = 14;
    added.CharmColors = charms_[7]->CharmColors;
    added.CharmFile = picture_;
    Elements(added, {charms_[7]->CharmElements[1]});
    doc_.CharmPlacements.back().Width = doc_.CharmPlacements.back().Height = 8;
    tables_.Slot(10).SizeW = tables_.Slot(10).SizeH = 8;
    charms_.push_back(&added);
    check("added");
    // A charm removed (its placement goes).
    removed = charms_[2];
    doc_.CharmPlacements.erase(doc_.CharmPlacements.begin() + 3);
    doc_.CharmPlaceCount = static_cast<int32_t>(doc_.CharmPlacements.size()) - 1;
    check("removed");
    // The picture file replaced by another picture.
    QImage photo(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) photo.setPixel(x, y, qRgb((x * 5) % 256, 255 - y * 2, (x * y) % 256));
    ASSERT_TRUE(photo.save(QString::fromStdString(picture_)));
    {
        QFile f(QString::fromStdString(picture_));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    }
    check("picture changed");
    // The window's charms hidden: no charm drawn, every mask cleared.
    WindowTable[1].CharmHide = 1;
    check("hidden");
    WindowTable[1].CharmHide = 0;
}

// Stretches by area weights laid from the averages kept of a picture with
// the same pixels (the same glyphs in two charms, the same picture in the
// next drawing) give the view that the general stretch of every picture
// gives: charms drawn from their elements, two alike text boxes, labels and
// pictures overlapping each other and cut by the view's edges, a shadow,
// under every display option; and again after the picture file changed
// between drawings.
TEST_F(ViewPixels, StretchesFromKeptAveragesGiveTheViewOfTheGeneralStretch) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    // Charm 6 becomes a second text box like charm 1's, in its own colours.
    charms_[6]->CharmText = charms_[1]->CharmText;
    charms_[6]->CharmFile.clear();
    Elements(*charms_[6], {PixEl(3, 0, 0, 4, 4, 2), PixEl(14, 0, 0.2f, 0, 0, 0), PixEl(11, 0, 0, 3.8f, 3.8f, 1)});
    struct Moved {
        size_t charm;
        int16_t x, y;
    };
    const Moved moved[] = {{1, -3, -2}, {6, 1, 1}, {2, 35, 19}, {3, 37, 2}, {7, 4, 5}};
    for (const Moved& m : moved) {
        doc_.CharmPlacements[m.charm + 1].X = m.x;
        doc_.CharmPlacements[m.charm + 1].Y = m.y;
        tables_.Slot(static_cast<int16_t>(2 + m.charm)).PosX = m.x;
        tables_.Slot(static_cast<int16_t>(2 + m.charm)).PosY = m.y;
    }
    SwitchOff fromElements(CharmKeepOn);
    const auto general = [&] {
        SwitchOff direct(StretchBltDirect);
        SwitchOff rows(HalftoneRowsOn);
        return DrawView();
    };
    QImage before;
    for (const int16_t option : {0, 1 | 8, 1 | 4}) {
        CfgDispChOl = option;
        const QImage first = DrawView();
        const QImage again = DrawView();   // every stretch's averages kept
        const QImage plain = general();
        EXPECT_TRUE(first == plain) << option << ": " << PixDiff(first, plain);
        EXPECT_TRUE(again == plain) << option << ": " << PixDiff(again, plain);
        if (option == 0) before = first;
    }
    CfgDispChOl = 0;
    // Another picture in the same file: its own averages.
    QImage photo(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) photo.setPixel(x, y, qRgb(255 - x * 2, (x * y) % 256, y * 2));
    ASSERT_TRUE(photo.save(QString::fromStdString(picture_)));
    {
        QFile f(QString::fromStdString(picture_));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    }
    const QImage changed = DrawView();
    const QImage plain = general();
    EXPECT_FALSE(changed == before);
    EXPECT_TRUE(changed == plain) << PixDiff(changed, plain);
}

// What a work picture holds after a drawing: its size, pixels and picture,
// its settings and those of its drawing context.
std::string WorkPictureState(DrawSurface& s) {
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
    add("bold", s.FontBold());
    add("italic", s.FontItalic());
    add("underline", s.FontUnderline());
    add("points", s.FontSize());
    out += s.Font().key().toStdString() + " ";
    const QImage& im = s.Image();
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) add("px", im.pixel(x, y));
    const Dc& dc = s.hDC();
    add("stretch", dc.stretchMode);
    add("posX", dc.position.x());
    add("posY", dc.position.y());
    add("pen", dc.pen.color.value);
    add("brush", dc.brush.color.value);
    add("brushStyle", dc.brush.style);
    add("bk", dc.bkColor.value);
    add("text", dc.textColor.value);
    add("bkMode", dc.bkMode);
    return out;
}

std::string WorkPicturesState() {
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += "XFerPI " + std::to_string(i) + ": " + WorkPictureState(WorkPicture(WorkPictureKind::XFerPI, i)) + "\n";
    out += "MskTmp 0: " + WorkPictureState(WorkPicture(WorkPictureKind::MskTmp, 0)) + "\n";
    return out;
}

// Alike elements of one drawing share what they make: picture elements of
// the same picture with the same zoom, mirrors, colour style and shape lay
// the pictures the first of them made, and text boxes and labels with the
// same words in the same font lay the glyphs the first drew, in their own
// colours. The view is the one every element drawn on its own gives (each
// tile drawn from its elements, first drawings and later ones, under every
// display option), and the work pictures are left as they leave them: picture
// charms of a picture in every colour style
// but the gradient and every shape but the mask picture, zoomed and
// mirrored, some twice in one charm, cut by the view's edge, and of a
// picture with a transparent corner; two text boxes,
// one of them in black on a background colour; labels of the same number in
// other colours.
TEST_F(ViewPixels, AlikeElementsLayWhatTheFirstOfThemMadeAndGiveTheViewOfEachDrawnAlone) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    QImage plainPhoto(90, 70, QImage::Format_RGB32);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x) plainPhoto.setPixel(x, y, qRgb(20 + x * 2, 200 - y * 2, (x * 3 + y) % 200));
    const std::string plain = FolderCharms + "/pixels_plain.png";
    ASSERT_TRUE(plainPhoto.save(QString::fromStdString(plain)));
    Settle(plain);
    // The pictures: style (Flags >> 4), shape (Style bits 3..5), mirrors.
    const auto pic = [](float x, float y, float half, int style, int shape, uint8_t mirrors) {
        CharmElement p = PixEl(13, x, y, half, half * 0.75f, 1);
        p.Flags = static_cast<uint8_t>(1 | (style << 4));
        p.Style = static_cast<uint8_t>(shape << 3);
        p.PicBits2 = mirrors;
        return p;
    };
    for (size_t i : {0u, 3u, 4u, 5u, 7u}) {
        c_Object& c = *charms_[i];
        c.CharmFile = plain;
        c.CharmText.clear();
        c.CharmOutline = {{-0.5f, -0.5f}, {0.5f, -0.2f}, {0.1f, 0.5f}, {-0.5f, -0.5f}};
        Elements(c, {pic(-1.5f, -1.5f, 2.0f, 0, 0, 0), pic(1.5f, -1.5f, 2.0f, 2, 1, 0), pic(-1.5f, 1.5f, 2.0f, 1, 2, 1),
                     pic(1.5f, 1.5f, 2.0f, 5, 3, 2), pic(0, 0, 1.5f, i == 7 ? 3 : 0, i == 4 ? 5 : 4, 8),
                     pic(0, 2.0f, 1.0f, 0, 7, 3), pic(-1.5f, -1.5f, 2.0f, 0, 0, 0)});
    }
    charms_[5]->CharmFlags = 1;
    charms_[5]->PicZoom = {0.5f, 0.25f, 0.2f};
    // Two of them of the picture with a transparent corner.
    charms_[3]->CharmFile = charms_[7]->CharmFile = picture_;
    // Charm 6: a text box like charm 1's in black (the colour its glyphs
    // were first drawn in, on white) on a background colour.
    charms_[6]->CharmText = charms_[1]->CharmText;
    charms_[6]->CharmColors[1] = 0;
    charms_[6]->CharmFile.clear();
    Elements(*charms_[6], {PixEl(3, 0, 0, 4, 4, 2), PixEl(14, 3, 0.2f, 0, 0, 0), PixEl(11, 0, 0, 3.8f, 3.8f, 1)});
    // Charm 3 cut by the view's right edge, charm 7 by its top.
    doc_.CharmPlacements[4].X = 36;
    tables_.Slot(5).PosX = 36;
    doc_.CharmPlacements[8].Y = -3;
    tables_.Slot(9).PosY = -3;
    SwitchOff fromElements(CharmKeepOn);
    for (const int16_t option : {0, 1 | 8, 1 | 4}) {
        CfgDispChOl = option;
        const uint64_t pictures = CharmSharedPictureUses, texts = CharmSharedTextUses;
        const QImage shared = DrawView();
        const std::string sharedState = WorkPicturesState();
        // Of 35 pictures (5 charms, each drawn on the two layers), the 7 of
        // each picture's first charm and the zoomed ones are made (two of
        // each first charm's are alike); text boxes and labels share.
        EXPECT_GE(CharmSharedPictureUses - pictures, 2u * (35 - 3 * 6)) << option;
        EXPECT_GE(CharmSharedTextUses - texts, 4u) << option;
        const QImage again = DrawView();
        QImage alone;
        std::string aloneState;
        {
            SwitchOff each(CharmShareOn);
            alone = DrawView();
            aloneState = WorkPicturesState();
        }
        EXPECT_TRUE(shared == alone) << option << ": " << PixDiff(shared, alone);
        EXPECT_TRUE(again == alone) << option << ": " << PixDiff(again, alone);
        EXPECT_EQ(sharedState, aloneState) << option;
    }
    CfgDispChOl = 0;
    // The work pictures after a drawing whose last element laid what an
    // alike one made: two charms of one picture element alone in the view,
    // of each picture (one of a colour table too, converted as it is
    // taken), style, shape and zoom.
    const QImage tablePhoto = plainPhoto.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    ASSERT_EQ(tablePhoto.format(), QImage::Format_Indexed8);
    const std::string table = FolderCharms + "/pixels_table.png";
    ASSERT_TRUE(tablePhoto.save(QString::fromStdString(table)));
    Settle(table);
    ASSERT_EQ(PictureLoadAny(table).format(), QImage::Format_Indexed8);
    for (c_Object* c : charms_) c->CharmElementCount = 0;
    struct Last {
        int picture;   // 0 plain, 1 with the transparent colour, 2 of a colour table
        int style, shape;
        uint8_t mirrors;
        bool zoomed;
    };
    const Last lasts[] = {{0, 0, 0, 0, false}, {1, 0, 0, 0, false}, {1, 2, 1, 0, false}, {0, 2, 1, 0, false},
                          {1, 1, 2, 1, true},  {0, 5, 3, 2, true},  {1, 0, 4, 8, false}, {1, 3, 7, 3, false},
                          {0, 0, 5, 0, true},  {2, 2, 2, 0, false}};
    for (const Last& l : lasts) {
        for (const size_t i : {3u, 7u}) {
            c_Object& c = *charms_[i];
            c.CharmFile = l.picture == 1 ? picture_ : l.picture == 2 ? table : plain;
            c.CharmFlags = l.zoomed ? 1 : 0;
            c.PicZoom = {0.5f, 0.25f, 0.2f};
            Elements(c, {pic(0, 0, 3.0f, l.style, l.shape, l.mirrors)});
        }
        const uint64_t pictures = CharmSharedPictureUses;
        const QImage shared = DrawView();
        const std::string sharedState = WorkPicturesState();
        EXPECT_GT(CharmSharedPictureUses, pictures) << l.picture << " " << l.style << " " << l.shape;
        QImage alone;
        std::string aloneState;
        {
            SwitchOff each(CharmShareOn);
            alone = DrawView();
            aloneState = WorkPicturesState();
        }
        const std::string what = std::to_string(l.picture) + " " + std::to_string(l.style) + " " + std::to_string(l.shape);
        EXPECT_TRUE(shared == alone) << what << ": " << PixDiff(shared, alone);
        EXPECT_EQ(sharedState, aloneState) << what;
    }
}

// What a drawing leaves besides the view's pixels, for the comparison of a
// drawing that lays kept tiles with one that draws every charm from its
// elements: the tile buffers and the other work pictures (WorkPictureState),
// and of each charm its pixel mask, its text and its picture resolution.
std::string CharmDrawingLeaves(const std::vector<c_Object*>& charms) {
    std::string out;
    for (int i = 0; i < 2; ++i)
        out += "AnyObjDsp " + std::to_string(i) + ": " + WorkPictureState(WorkPicture(WorkPictureKind::AnyObjDsp, i)) +
               "\n";
    out += WorkPicturesState();
    for (size_t k = 0; k < charms.size(); ++k) {
        const c_Object& c = *charms[k];
        out += "charm " + std::to_string(k) + ": mask " + std::to_string(c.PixelMask.W) + " x " +
               std::to_string(c.PixelMask.H) + " ";
        // The mask's bytes as runs of one value.
        for (size_t i = 0; i < c.PixelMask.Bytes.size();) {
            size_t j = i;
            while (j < c.PixelMask.Bytes.size() && c.PixelMask.Bytes[j] == c.PixelMask.Bytes[i]) ++j;
            out += std::to_string(j - i) + "x" + std::to_string(c.PixelMask.Bytes[i]) + " ";
            i = j;
        }
        out += " text " + c.CharmText + " dpi " + std::to_string(c.PicDpi) + "\n";
    }
    return out;
}

// The placed charms' kept tiles laid straight from their runs (with their
// kept shadows) over tile buffers and transfer pictures that are already as
// laying them leaves them, and over pixel masks that hold their covered
// pixels already, give word for word the view, and leave the buffers, the
// transfer pictures, the charms' pixel masks, texts and resolutions and the
// store's counters, that making the buffers ready, clearing them and
// recording the masks call by call gives, whichever charm is laid last: a
// figure, a text box that gives an empty text its default, labels, pictures
// with a shadow, with transparency, cut by the view's edge; charms of the top
// layer and charms drawn under the cells and over them; under every display
// option.
TEST_F(ViewPixels, KeptTilesLaidOverBuffersAndMasksAsTheyAreLeaveWhatLayingThemCallByCallLeaves) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    Elements(*charms_[2], {PixEl(3, 0, 0, 4, 4, 2), PixEl(11, 0, 0, 3.8f, 3.8f, 1)});
    doc_.CharmPlacements[7].X = 37;   // charm 6 cut by the view's right edge
    tables_.Slot(8).PosX = 37;
    for (const int16_t slot : {2, 5, 6, 9}) {
        tables_.Slot(slot).FloatKind = 1;
        tables_.Slot(slot).Layer = 0;
    }
    // A drawing of the view with charm 2's text empty (the drawing gives it
    // its default): the view, what it leaves and the tiles it laid.
    struct Drawn {
        QImage view;
        std::string leaves;
        uint64_t hits = 0, laid = 0, misses = 0;
    };
    const auto draw = [&] {
        charms_[2]->CharmText.clear();
        const uint64_t hits = CharmTiles().Hits, laid = CharmTiles().Laid, misses = CharmTiles().Misses;
        Drawn d;
        d.view = DrawView();
        d.leaves = CharmDrawingLeaves(charms_);
        d.hits = CharmTiles().Hits - hits;
        d.laid = CharmTiles().Laid - laid;
        d.misses = CharmTiles().Misses - misses;
        return d;
    };
    const std::vector<CharmPlace> placed = doc_.CharmPlacements;
    for (size_t last = 0; last < charms_.size(); ++last) {
        // Charm `last` laid after the others.
        doc_.CharmPlacements = placed;
        std::rotate(doc_.CharmPlacements.begin() + 1, doc_.CharmPlacements.begin() + 2 + static_cast<long>(last),
                    doc_.CharmPlacements.end());
        for (const int16_t option : {0, 1 | 8, 1 | 4}) {
            CfgDispChOl = option;
            const std::string what = "charm " + std::to_string(last) + " last, option " + std::to_string(option);
            CharmTiles().Clear();
            draw();   // every tile drawn and kept
            draw();   // laid over the buffers and masks the drawing left
            const Drawn lean = draw();
            EXPECT_GE(lean.laid, 6u) << what;
            Drawn callByCall;
            {
                SwitchOff buffers(CharmBuffersLeanOn);
                SwitchOff masks(CharmMaskKeptOn);
                callByCall = draw();
            }
            const Drawn leanAgain = draw();
            for (const Drawn* d : {&lean, &leanAgain}) {
                EXPECT_EQ(WordDiff(d->view, callByCall.view), "") << what;
                EXPECT_EQ(d->leaves, callByCall.leaves) << what;
                EXPECT_EQ(d->hits, callByCall.hits) << what;
                EXPECT_EQ(d->laid, callByCall.laid) << what;
                EXPECT_EQ(d->misses, callByCall.misses) << what;
            }
        }
    }
    // Buffers and transfer pictures that something else left otherwise
    // before the drawing: each made ready and cleared call by call the first
    // time. The charms whose tiles are made ready call by call on every
    // drawing (5 and 6, whose transparency mixes them with the view, and 7)
    // left out, and the beads, whose sprites the tile mask holds before the
    // charms are laid.
    doc_.CharmPlacements = {placed[0], placed[1], placed[2], placed[3], placed[4], placed[5]};
    doc_.CharmPlaceCount = 5;
    doc_.BeadCount = 0;
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(qRgb(255, 255, 255));
    const auto mask = [] () -> DrawSurface& { return WorkPicture(WorkPictureKind::AnyObjDsp, 0); };
    const auto colours = [] () -> DrawSurface& { return WorkPicture(WorkPictureKind::AnyObjDsp, 1); };
    const auto transfer = [](int i) -> DrawSurface& { return WorkPicture(WorkPictureKind::XFerPI, i); };
    const struct {
        const char* what;
        std::function<void()> leave;
    } others[] = {
        {"the mask bold", [&] { mask().SetFontBold(true); }},
        {"the mask italic and underlined", [&] { mask().SetFontItalic(true); mask().SetFontUnderline(true); }},
        {"the mask of 5 x 5 pixels", [&] { mask().SetPixelSize(5, 5); }},
        {"the mask in pixels", [&] { mask().SetScaleMode(vbPixels); }},
        {"the mask's pen moved", [&] { mask().SetCurrentY(30.0f); }},
        {"the mask grey", [&] { mask().SetBackColor(Color(0x808080)); }},
        {"the colours with a picture", [&] { colours().SetPicture(dot); }},
        {"the colours filled solid", [&] { colours().SetFillStyle(vbFSSolid); }},
        {"the colours stretched colour on colour", [&] { SetStretchBltMode(colours().hDC(), COLORONCOLOR); }},
        {"the colours' pixel drawn", [&] { colours().ImageRef().setPixel(0, 0, qRgb(1, 2, 3)); }},
        {"transfer picture A grey", [&] { transfer(1).SetBackColor(Color(0x808080)); }},
        {"transfer picture B with a picture", [&] { transfer(0).SetPicture(dot); }},
        {"transfer picture B's pen moved", [&] { transfer(0).SetCurrentX(15.0f); }},
    };
    for (const int16_t option : {0, 1 | 4}) {
        CfgDispChOl = option;
        CharmTiles().Clear();
        draw();
        for (const auto& other : others) {
            const std::string what = std::string(other.what) + ", option " + std::to_string(option);
            other.leave();
            const Drawn lean = draw();
            Drawn callByCall;
            {
                SwitchOff buffers(CharmBuffersLeanOn);
                SwitchOff masks(CharmMaskKeptOn);
                other.leave();
                callByCall = draw();
            }
            EXPECT_GE(lean.laid, 6u) << what;
            EXPECT_EQ(lean.laid, callByCall.laid) << what;
            EXPECT_EQ(WordDiff(lean.view, callByCall.view), "") << what;
            EXPECT_EQ(lean.leaves, callByCall.leaves) << what;
        }
    }
    CfgDispChOl = 0;
    doc_.CharmPlacements = placed;
    doc_.CharmPlaceCount = static_cast<int32_t>(placed.size()) - 1;
    doc_.BeadCount = 8;
}

// A charm's pixel mask written between two drawings that lay the charm's
// kept tile (a byte set through the grid, the window's charms hidden and
// shown again, the charm drawn under the cells for a while, a zoom and back)
// gets the tile's covered pixels again: the masks a drawing from the
// elements gives.
TEST_F(ViewPixels, APixelMaskWrittenBetweenDrawingsGetsTheKeptTilesPixelsAgain) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    for (const int16_t slot : {2, 5, 6, 9}) {
        tables_.Slot(slot).FloatKind = 1;
        tables_.Slot(slot).Layer = 0;
    }
    const auto masks = [&] {
        std::vector<std::vector<uint8_t>> all;
        for (c_Object* c : charms_) all.push_back(c->PixelMask.Bytes);
        return all;
    };
    const auto fresh = [&] {
        SwitchOff fromElements(CharmKeepOn);
        DrawView();
        return masks();
    };
    const std::vector<std::vector<uint8_t>> expected = fresh();
    DrawView();
    DrawView();
    DrawView();   // the masks as the kept tiles left them
    ASSERT_TRUE(masks() == expected);
    const auto check = [&](const std::string& what) {
        DrawView();
        EXPECT_TRUE(masks() == expected) << what;
        DrawView();
        EXPECT_TRUE(masks() == expected) << what << ", drawn again";
    };
    for (c_Object* c : charms_) c->PixelMask.At(3, 3) = 77;
    check("a byte set");
    WindowTable[1].CharmHide = 1;
    DrawView();
    WindowTable[1].CharmHide = 0;
    check("hidden and shown");
    for (const int16_t slot : {2, 5, 6, 9}) tables_.Slot(slot).FloatKind = 0;
    DrawView();
    for (const int16_t slot : {2, 5, 6, 9}) tables_.Slot(slot).FloatKind = 1;
    check("drawn under the cells");
    doc_.ZoomX[0] = doc_.ZoomY[0] = 225.0f;
    DrawView();
    doc_.ZoomX[0] = doc_.ZoomY[0] = 150.0f;
    check("zoomed and back");
}

// A charm drawn in turn in two states that its kept tiles tell apart by one
// value alone gets each time the view and the pixel masks a drawing from its
// elements gives that state: each state kept, laid from its kept tile, and
// after the other state's tile was laid over the same mask. The two states
// differ in the top byte of one value only (a figure's corner, the box's
// width or height mirrored: the box's change the covered pixels too), a
// byte the tile's key holds as it holds every other.
TEST_F(ViewPixels, TwoStatesOfACharmDrawnInTurnAreEachTheDrawingFromItsElements) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    // Charms of the top layer, drawn by the pass over the cells alone: their
    // kept tiles cover their masks whole.
    for (const int16_t slot : {2, 5, 6, 9}) {
        tables_.Slot(slot).FloatKind = 1;
        tables_.Slot(slot).Layer = 0;
    }
    c_Object& charm = *charms_[4];
    const auto masks = [&] {
        std::vector<std::vector<uint8_t>> all;
        for (c_Object* c : charms_) all.push_back(c->PixelMask.Bytes);
        return all;
    };
    struct Drawn {
        QImage view;
        std::vector<std::vector<uint8_t>> masks;
    };
    const struct {
        const char* what;
        float* value;
    } changes[] = {
        {"a figure's corner mirrored", &charm.CharmElements[5].X1},
        {"the box's width mirrored", &charm.CharmElements[1].X2},
        {"the box's height mirrored", &charm.CharmElements[1].Y2},
    };
    int masksDiffer = 0;
    for (const auto& [what, value] : changes) {
        const float first = *value;
        ASSERT_NE(first, 0.0f) << what;
        const auto set = [&](int state) { *value = state == 0 ? first : -first; };
        Drawn fresh[2];
        for (int state = 0; state < 2; ++state) {
            set(state);
            SwitchOff fromElements(CharmKeepOn);
            fresh[state].view = DrawView();
            fresh[state].masks = masks();
        }
        ASSERT_NE(WordDiff(fresh[0].view, fresh[1].view), "") << what;
        masksDiffer += fresh[0].masks != fresh[1].masks;
        for (const int state : {0, 0, 1, 1, 0, 1, 0, 0}) {
            set(state);
            const QImage view = DrawView();
            EXPECT_EQ(WordDiff(view, fresh[state].view), "") << what << ", state " << state;
            EXPECT_TRUE(masks() == fresh[state].masks) << what << ", state " << state;
        }
        set(0);
    }
    EXPECT_GE(masksDiffer, 1);
}

// The lean drawing of a view (items that cannot reach the view passed over,
// beads laid from the sprites of the pens in sight, cells laid from their
// tiles) gives the pixels of the plain drawing of every item and every cell:
// a view scrolled into the middle of the pattern, with back stitches of every
// pattern and curve, knots and beads on all sides of it and across its
// edges, under both display styles and the three looks, at whole and at
// broken pixels per half cell.
TEST_F(ViewPixels, TheLeanDrawingOfAScrolledViewIsThePlainDrawing) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const uint8_t styles[] = {0, 1, 2, 3, 4, 5, 6, 8, 16, 24, 32};
    for (size_t k = 1; k < doc_.BackStitches.size(); ++k)
        doc_.BackStitches[k].Style = styles[k % std::size(styles)];
    // Items on every edge of the view (columns 10..29, rows 6..17 at 20
    // pixels a cell) and far outside it.
    const int16_t more[][5] = {{18, 10, 22, 14, 3}, {58, 30, 62, 36, 4}, {30, 12, 30, 30, 2},
                               {1, 1, 79, 47, 5},   {40, 35, 44, 37, 6}, {70, 8, 76, 13, 1}};
    for (size_t k = 0; k < std::size(more); ++k) {
        BSRecord b;
        b.X1 = more[k][0];
        b.Y1 = more[k][1];
        b.X2 = more[k][2];
        b.Y2 = more[k][3];
        b.Pen = more[k][4];
        b.Style = styles[(k * 3) % std::size(styles)];
        doc_.BackStitches.push_back(b);
    }
    doc_.BackStitchCount = static_cast<int32_t>(doc_.BackStitches.size()) - 1;
    const int16_t points[][3] = {{20, 12, 1}, {21, 12, 2}, {59, 12, 3}, {60, 35, 4}, {40, 11, 5}, {40, 36, 6},
                                 {2, 2, 1},   {78, 46, 2}, {19, 24, 3}, {61, 24, 4}, {30, 37, 5}, {44, 10, 6}};
    for (const auto& pt : points) {
        doc_.PointRecords.push_back(PointRecord{pt[0], pt[1], pt[2]});
        doc_.Beads.push_back(PointRecord{static_cast<int16_t>(pt[0] + 1), static_cast<int16_t>(pt[1] + 1), pt[2]});
    }
    // Pens of beads only: two off the view (their sprites are not needed),
    // one in it between them.
    for (int16_t p = kPixPens + 1; p <= kPixPens + 3; ++p) {
        PalEnt pen = doc_.Pens[static_cast<size_t>(p - kPixPens)];
        pen.Colors[1] = RGB(static_cast<uint8_t>(p * 19), 90, static_cast<uint8_t>(250 - p * 11));
        pen.Symbol = static_cast<int16_t>(80 + p);
        doc_.Pens.push_back(pen);
    }
    doc_.PenCount = static_cast<int16_t>(kPixPens + 3);
    doc_.Beads.push_back(PointRecord{3, 3, kPixPens + 1});
    doc_.Beads.push_back(PointRecord{36, 22, kPixPens + 2});
    doc_.Beads.push_back(PointRecord{77, 45, kPixPens + 3});
    doc_.PointCount = static_cast<int32_t>(doc_.PointRecords.size()) - 1;
    doc_.BeadCount = static_cast<int32_t>(doc_.Beads.size()) - 1;
    const int16_t savedStyle = CfgDispStyl, savedLook = CfgDspBck3D;
    // Zoom and the view's size in pixels: 20 x 12 cells of 20, 15 and 10
    // pixels, and 33 x 20 cells of 6 pixels.
    const struct {
        float zoom;
        int w, h;
    } views[] = {{300.0f, 400, 240}, {225.0f, 300, 180}, {150.0f, 200, 120}, {90.0f, 200, 120}};
    for (const auto& [zoom, vw, vh] : views) {
        doc_.ZoomX[0] = doc_.ZoomY[0] = zoom;
        form_.resize(vw, vh);
        view_->SetPixelSize(vw, vh);
        WindowTable[1].ViewFirst = {zoom == 90.0f ? int16_t(4) : int16_t(10), zoom == 90.0f ? int16_t(2) : int16_t(6)};
        const int16_t firstX = WindowTable[1].ViewFirst[0], firstY = WindowTable[1].ViewFirst[1];
        for (const int16_t style : {0, 3})
            for (const int16_t look : {0, 1, 2}) {
                CfgDispStyl = style;
                CfgDspBck3D = look;
                // The first drawing of these settings, then one from what it
                // kept.
                const QImage first = DrawView();
                const QImage lean = DrawView();
                ASSERT_EQ(WindowTable[1].ViewFirst[0], firstX);
                ASSERT_EQ(WindowTable[1].ViewFirst[1], firstY);
                QImage plain;
                {
                    // Back on at the end of the scope, a failure included.
                    struct Plain {
                        Plain() { OverlayLeanOn = CellSheetKeepOn = GridFillWithColumnsOn = false; }
                        ~Plain() { OverlayLeanOn = CellSheetKeepOn = GridFillWithColumnsOn = true; }
                    } plainDrawing;
                    plain = DrawView();
                }
                EXPECT_EQ(PixDiff(first, plain), "0 pixels differ;") << zoom << " " << style << " " << look;
                EXPECT_EQ(PixDiff(lean, plain), "0 pixels differ;") << zoom << " " << style << " " << look << " again";
            }
    }
    CfgDispStyl = savedStyle;
    CfgDspBck3D = savedLook;
    ViewAsSetUp();
}

// Items at every distance from each edge of the view, just inside it to well
// beyond it, are drawn by the lean drawing as by the plain one: short back
// stitches (plain, tied and waved, of the widest line) and knots swept across
// the view and down it, at whole and broken pixels a cell.
TEST_F(ViewPixels, ItemsAtEveryDistanceFromTheViewsEdgesAreDrawnAsThePlainDrawingDrawsThem) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const int16_t savedWidth = CfgDspBckWd;
    CfgDspBckWd = 3;
    const struct {
        float zoom;
        int w, h;
        int16_t firstX, firstY;
    } views[] = {{300.0f, 400, 240, 10, 6}, {225.0f, 300, 180, 10, 6}, {150.0f, 200, 120, 10, 6},
                 {90.0f, 200, 120, 4, 2},   {100.0f, 203, 117, 3, 2}};
    for (const uint8_t style : {uint8_t{0}, uint8_t{4}, uint8_t{5}}) {
        doc_.BackStitches = {BSRecord{}};
        doc_.PointRecords = {PointRecord{}};
        const auto stitch = [&](int x, int y, int dx, int dy) {
            BSRecord b;
            b.X1 = static_cast<int16_t>(x);
            b.Y1 = static_cast<int16_t>(y);
            b.X2 = static_cast<int16_t>(x + dx);
            b.Y2 = static_cast<int16_t>(y + dy);
            b.Pen = static_cast<int16_t>(1 + (x + y) % kPixPens);
            b.Style = style;
            doc_.BackStitches.push_back(b);
        };
        for (int x = 2; x <= 78; ++x) {
            stitch(x, 24, 1, 1);
            doc_.PointRecords.push_back(PointRecord{static_cast<int16_t>(x), 30, static_cast<int16_t>(1 + x % kPixPens)});
        }
        for (int y = 2; y <= 46; ++y) {
            stitch(40, y, 1, 1);
            doc_.PointRecords.push_back(PointRecord{46, static_cast<int16_t>(y), static_cast<int16_t>(1 + y % kPixPens)});
        }
        // The last of each list lies far from the view.
        stitch(2, 2, 1, 0);
        doc_.PointRecords.push_back(PointRecord{2, 2, 1});
        doc_.BackStitchCount = static_cast<int32_t>(doc_.BackStitches.size()) - 1;
        doc_.PointCount = static_cast<int32_t>(doc_.PointRecords.size()) - 1;
        for (const auto& v : views) {
            doc_.ZoomX[0] = doc_.ZoomY[0] = v.zoom;
            form_.resize(v.w, v.h);
            view_->SetPixelSize(v.w, v.h);
            WindowTable[1].ViewFirst = {v.firstX, v.firstY};
            EXPECT_EQ(DiffWithout(OverlayLeanOn), "0 pixels differ;") << v.zoom << " style " << int{style};
        }
    }
    CfgDspBckWd = savedWidth;
    ViewAsSetUp();
}

// A view whose fill is laid with its grid's thin columns is the view filled
// first and gridded after: every grid style (none, every cell, every 5 and 10
// cells, the fabric texture), on the fabric's colour and on the plain back,
// under both display styles, at whole and broken pixels a cell, scrolled so
// that the emphasised lines fall inside the view.
TEST_F(ViewPixels, AViewFilledWithItsGridColumnsIsTheViewFilledFirst) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const int16_t savedStyle = CfgDispStyl, savedGrid = CfgDispGrdC, savedBack = CfgDispBack;
    const PalEnt savedFabric = doc_.Pens[0];
    for (int i = 0; i <= 4; ++i) doc_.Pens[0].Colors[i] = RGB(150, 120, 200);
    const struct {
        float zoom;
        int w, h;
    } views[] = {{300.0f, 400, 240}, {225.0f, 300, 180}, {150.0f, 200, 120}, {90.0f, 200, 120}, {100.0f, 203, 117}};
    for (const auto& [zoom, vw, vh] : views) {
        doc_.ZoomX[0] = doc_.ZoomY[0] = zoom;
        form_.resize(vw, vh);
        view_->SetPixelSize(vw, vh);
        WindowTable[1].ViewFirst = {zoom < 150.0f ? int16_t(3) : int16_t(7), zoom < 150.0f ? int16_t(2) : int16_t(4)};
        for (const int16_t grid : {0, 1, 2, 3, 4})
            for (const bool cut : {false, true})
                for (const int16_t back : {0, -1})
                    for (const int16_t style : {0, 3}) {
                        // A cut region (the grid left out inside it) with
                        // the grids of lines.
                        if (cut && grid != 1 && grid != 3) continue;
                        doc_.LineRecords = {BSRecord{}};
                        if (cut) {
                            doc_.LineRecords.push_back(RectangleRecord(1));
                        }
                        doc_.LineRecordCount = static_cast<int32_t>(doc_.LineRecords.size()) - 1;
                        CfgDispGrdC = grid;
                        CfgDispBack = back;
                        CfgDispStyl = style;
                        const QImage fused = DrawView();
                        QImage plain;
                        {
                            const SwitchOff filledFirst(GridFillWithColumnsOn);
                            plain = DrawView();
                        }
                        EXPECT_EQ(PixDiff(fused, plain), "0 pixels differ;")
                            << zoom << " grid " << grid << " cut " << cut << " back " << back << " style " << style;
                    }
    }
    doc_.LineRecords = {BSRecord{}};
    doc_.LineRecordCount = 0;
    CfgDispStyl = savedStyle;
    CfgDispGrdC = savedGrid;
    CfgDispBack = savedBack;
    doc_.Pens[0] = savedFabric;
    ViewAsSetUp();
}

// A view whose base rows are laid band by band with its cells is the view
// whose grid lays every row first: every grid style, on the fabric's colour,
// on the plain back and with the sparkle animator, under the box, shaded and
// symbol styles (full, half and quarter stitches and empty cells), at whole,
// broken and tiny pixels a cell, with and without the gap between cells, in
// views that end in part of a row and a column, scrolled so that the
// emphasised lines fall inside; with a cut region and with placed charms the
// rows are laid first.
TEST_F(ViewPixels, AViewWhoseRowsAreLaidWithItsCellsIsTheViewGriddedFirst) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const int16_t savedStyle = CfgDispStyl, savedGrid = CfgDispGrdC, savedBack = CfgDispBack;
    const PalEnt savedFabric = doc_.Pens[0];
    const int32_t savedPlaced = doc_.CharmPlaceCount;
    const float savedZoom = doc_.Zoom;
    for (int i = 0; i <= 4; ++i) doc_.Pens[0].Colors[i] = RGB(150, 120, 200);
    DrawSurface sparkleBack, sparkleSprites;
    SparkleSpritesMake(sparkleSprites);
    ObjectWindowRecord savedView;
    ASSERT_TRUE(WindowObjectRecordRead(1, savedView));
    WindowTable[1].FontWidth = 3;
    WindowTable[1].FontHeight = 4;
    WindowTable[1].FontBelow = 1;
    const struct {
        float zoom;
        int w, h;
    } views[] = {{300.0f, 410, 236}, {225.0f, 300, 180}, {150.0f, 203, 117}, {100.0f, 203, 117},
                 {90.0f, 200, 120},  {40.0f, 150, 97},   {20.0f, 61, 45}};
    for (const auto& [zoom, vw, vh] : views) {
        doc_.ZoomX[0] = doc_.ZoomY[0] = zoom;
        form_.resize(vw, vh);
        view_->SetPixelSize(vw, vh);
        WindowTable[1].ViewFirst = {zoom < 150.0f ? int16_t(3) : int16_t(7), zoom < 150.0f ? int16_t(2) : int16_t(4)};
        for (const int16_t grid : {0, 1, 2, 3, 4})
            for (const int extra : {0, 1, 2, 3, 4})   // what else draws, below
                for (const int back : {0, 1, 2})   // the fabric, the plain back, the fabric with sparkles
                    for (const int16_t style : {0, 2, 3})
                    for (const bool gap : {true, false}) {
                        // 1: a cut region (the grid left out inside it),
                        // 2: the charms placed, 3: a drawn rectangle, 4: the
                        // glyph boxes of a stitched-font design.
                        if (extra == 1 && grid != 1 && grid != 3) continue;
                        if (extra >= 2 && (grid != 3 || (zoom != 150.0f && zoom != 100.0f))) continue;
                        // Shaded cells and cells without a gap between them
                        // (their blocks overlapping at broken pixels a cell)
                        // with the grids of lines.
                        if ((style == 2 || !gap) && (extra != 0 || back == 1 || grid == 4)) continue;
                        doc_.Zoom = gap ? savedZoom : 0.4f;
                        doc_.LineRecords = {BSRecord{}};
                        if (extra == 1 || extra == 3) {
                            doc_.LineRecords.push_back(RectangleRecord(extra == 1 ? 1 : 4));
                        }
                        doc_.LineRecordCount = static_cast<int32_t>(doc_.LineRecords.size()) - 1;
                        doc_.CharmPlaceCount = extra == 2 ? savedPlaced : 0;
                        ContentView glyphs = savedView.View;
                        glyphs.GlyphWidth = extra == 4 ? 3 : 0;
                        WindowObjectViewWrite(1, glyphs);
                        WindowTable[1].Sparkle.reset();
                        if (back == 2) {
                            WindowTable[1].Sparkle = std::make_shared<c_Sparkle>();
                            WindowTable[1].Sparkle->ClassIni(sparkleBack, sparkleSprites);
                        }
                        CfgDispGrdC = grid;
                        CfgDispBack = back == 1 ? int16_t(0) : int16_t(-1);
                        CfgDispStyl = style;
                        const std::string what = std::to_string(zoom) + " grid " + std::to_string(grid) + " extra " +
                                                 std::to_string(extra) + " back " + std::to_string(back) +
                                                 " style " + std::to_string(style) + " gap " + std::to_string(gap);
                        const QImage banded = DrawView();
                        // The lean drawing of what the first one kept, too.
                        const QImage again = DrawView();
                        const int32_t bands = CellLayerLastStats.BandsLaid;
                        QImage plain;
                        {
                            const SwitchOff rowsFirst(GridRowsWithCellsOn);
                            plain = DrawView();
                        }
                        EXPECT_EQ(PixDiff(banded, plain), "0 pixels differ;") << what;
                        EXPECT_EQ(PixDiff(again, plain), "0 pixels differ;") << what << " again";
                        // Only a grid of lines with nothing drawn between it
                        // and the cells leaves its rows to them (cells of
                        // 1.3 pixels keep no pixel besides their gap).
                        const bool leftToCells = grid >= 1 && grid <= 3 && extra == 0 && (zoom > 20.0f || !gap);
                        EXPECT_EQ(bands > 0, leftToCells) << what;
                    }
    }
    doc_.Zoom = savedZoom;
    WindowTable[1].Sparkle.reset();
    WindowObjectViewWrite(1, savedView.View);
    WindowTable[1].FontWidth = WindowTable[1].FontHeight = WindowTable[1].FontBelow = 0;
    doc_.CharmPlaceCount = savedPlaced;
    doc_.LineRecords = {BSRecord{}};
    doc_.LineRecordCount = 0;
    CfgDispStyl = savedStyle;
    CfgDispGrdC = savedGrid;
    CfgDispBack = savedBack;
    doc_.Pens[0] = savedFabric;
    ViewAsSetUp();
}

// A view whose bands of cells are written in one pass with their base rows
// is the view whose rows are laid before their cells: every grid of lines,
// on the fabric's colour and with the sparkle animator, under the box,
// shaded and symbol styles, with and without the gap between cells, at whole
// pixels a cell (written in one pass) and broken ones (laid first), in views
// that end in part of a row and a column, scrolled so that the emphasised
// lines fall inside.
TEST_F(ViewPixels, AViewWhoseBandsAreWrittenInOnePassIsTheViewLaidBandByBand) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const int16_t savedStyle = CfgDispStyl, savedGrid = CfgDispGrdC, savedBack = CfgDispBack;
    const PalEnt savedFabric = doc_.Pens[0];
    const float savedZoom = doc_.Zoom;
    const int32_t savedPlaced = doc_.CharmPlaceCount;
    for (int i = 0; i <= 4; ++i) doc_.Pens[0].Colors[i] = RGB(150, 120, 200);
    doc_.CharmPlaceCount = 0;
    DrawSurface sparkleBack, sparkleSprites;
    SparkleSpritesMake(sparkleSprites);
    const struct {
        float zoom;
        int w, h;
        bool whole;   // whole pixels a cell
    } views[] = {{300.0f, 410, 236, true}, {150.0f, 203, 117, true}, {150.0f, 200, 120, true},
                 {90.0f, 200, 120, true},  {100.0f, 203, 117, false}, {40.0f, 150, 97, false}};
    for (const auto& [zoom, vw, vh, whole] : views) {
        doc_.ZoomX[0] = doc_.ZoomY[0] = zoom;
        form_.resize(vw, vh);
        view_->SetPixelSize(vw, vh);
        WindowTable[1].ViewFirst = {zoom < 150.0f ? int16_t(3) : int16_t(7), zoom < 150.0f ? int16_t(2) : int16_t(4)};
        for (const int16_t grid : {1, 2, 3})
            for (const bool sparkle : {false, true})
                for (const int16_t style : {0, 2, 3})
                    for (const bool gap : {true, false}) {
                        if (sparkle && (style != 3 || !gap)) continue;
                        doc_.Zoom = gap ? savedZoom : 0.4f;
                        WindowTable[1].Sparkle.reset();
                        if (sparkle) {
                            WindowTable[1].Sparkle = std::make_shared<c_Sparkle>();
                            WindowTable[1].Sparkle->ClassIni(sparkleBack, sparkleSprites);
                        }
                        CfgDispGrdC = grid;
                        CfgDispBack = -1;
                        CfgDispStyl = style;
                        const std::string what = std::to_string(zoom) + " grid " + std::to_string(grid) +
                                                 " sparkle " + std::to_string(sparkle) + " style " +
                                                 std::to_string(style) + " gap " + std::to_string(gap);
                        DrawView();
                        const QImage once = DrawView();
                        const CellLayerStats onceStats = CellLayerLastStats;
                        QImage laid;
                        {
                            const SwitchOff laidFirst(CellBandsOnePassOn);
                            laid = DrawView();
                        }
                        EXPECT_EQ(PixDiff(once, laid), "0 pixels differ;") << what;
                        EXPECT_EQ(onceStats.CellsPlaced, CellLayerLastStats.CellsPlaced) << what;
                        EXPECT_EQ(onceStats.BandsLaid, CellLayerLastStats.BandsLaid) << what;
                        EXPECT_GT(onceStats.BandsLaid, 0) << what;
                        EXPECT_EQ(CellLayerLastStats.BandsOnePass, 0) << what;
                        // Cells 0.4 of their size apart overlap at broken
                        // pixels a cell and lie apart at whole ones. The
                        // last line of a pass is drawn on its laid row: its
                        // band (of the thin and the emphasised lines) is laid
                        // first.
                        if (whole) EXPECT_GE(onceStats.BandsOnePass, onceStats.BandsLaid - 2) << what;
                        else EXPECT_EQ(onceStats.BandsOnePass, 0) << what;
                        EXPECT_EQ(GridFillLeft.Surface, nullptr) << what;
                    }
    }
    doc_.Zoom = savedZoom;
    doc_.CharmPlaceCount = savedPlaced;
    WindowTable[1].Sparkle.reset();
    CfgDispStyl = savedStyle;
    CfgDispGrdC = savedGrid;
    CfgDispBack = savedBack;
    doc_.Pens[0] = savedFabric;
    ViewAsSetUp();
}

// A whole redraw of a window with sparkles draws the view over in its own
// pixels (the sparkles' background let go first and taken again at the end):
// the view's words (alpha too) are those of the redraw into a fresh picture
// beside the kept background, and the background is the finished view, on a
// coloured fabric, in box and symbol styles with and without grid lines.
TEST_F(ViewPixels, AWholeRedrawWithSparklesIsDrawnInTheViewsOwnPixels) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const int16_t savedStyle = CfgDispStyl, savedGrid = CfgDispGrdC, savedSparkles = CfgSparkles;
    const PalEnt savedFabric = doc_.Pens[0];
    for (int i = 0; i <= 4; ++i) doc_.Pens[0].Colors[i] = RGB(150, 120, 200);
    CfgSparkles = static_cast<int16_t>(CfgSparkles | 4);
    DrawSurface sparkleBack, sparkleSprites;
    SparkleSpritesMake(sparkleSprites);
    WindowTable[1].Sparkle = std::make_shared<c_Sparkle>();
    WindowTable[1].Sparkle->ClassIni(sparkleBack, sparkleSprites);
    const auto back = [&] { return sparkleBack.Image().convertToFormat(QImage::Format_RGB32); };
    for (const int16_t grid : {1, 3})
        for (const int16_t style : {0, 3}) {
            CfgDispGrdC = grid;
            CfgDispStyl = style;
            const std::string what = "grid " + std::to_string(grid) + " style " + std::to_string(style);
            DrawView();
            const uchar* const pixels = view_->Image().constBits();
            const QImage own = DrawView();
            EXPECT_EQ(view_->Image().constBits(), pixels) << what << ": drawn into a fresh picture";
            EXPECT_GT(WindowTable[1].Sparkle->ItemCount, 0) << what;
            EXPECT_EQ(PixDiff(own, back()), "0 pixels differ;") << what << ": the sparkles' background";
            QImage fresh;
            {
                const SwitchOff keptBeside(RedrawInOwnPixelsOn);
                fresh = DrawView();
            }
            EXPECT_EQ(PixDiff(own, fresh), "0 pixels differ;") << what;
            EXPECT_EQ(PixDiff(fresh, back()), "0 pixels differ;") << what << ": the sparkles' background, kept beside";
        }
    WindowTable[1].Sparkle.reset();
    CfgDispStyl = savedStyle;
    CfgDispGrdC = savedGrid;
    CfgSparkles = savedSparkles;
    doc_.Pens[0] = savedFabric;
    ViewAsSetUp();
}

// The records a view of the window's own cells uses, found row by row of the
// grid, are those the cell walk finds: the view's words (alpha too), its
// tiles and its cells are the same, drawn from a fresh sheet and from the
// kept one, on a coloured fabric, in views that reach past each edge of the
// grid and whose first and last columns and rows hold records no other cell
// uses.
TEST_F(ViewPixels, TheRecordsFoundRowByRowAreThoseTheCellWalkFinds) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const int16_t savedStyle = CfgDispStyl;
    const PalEnt savedFabric = doc_.Pens[0];
    const int32_t savedPlaced = doc_.CharmPlaceCount;
    for (int i = 0; i <= 4; ++i) doc_.Pens[0].Colors[i] = RGB(150, 120, 200);
    // (The placed charms' cells would be the last the layer counts.)
    doc_.CharmPlaceCount = 0;
    const struct {
        int16_t firstX, firstY, cols, rows;
    } views[] = {{0, 0, kPixCols, kPixRows}, {7, 5, 20, 12}, {30, 18, 20, 12}, {-5, -3, 20, 12}, {-4, -2, 50, 30}};
    for (const auto& [firstX, firstY, cols, rows] : views)
        for (const int16_t style : {0, 3}) {
            const std::string what = "view at " + std::to_string(firstX) + ", " + std::to_string(firstY) + " of " +
                                     std::to_string(cols) + " x " + std::to_string(rows) + ", style " +
                                     std::to_string(style);
            CfgDispStyl = style;
            form_.resize(cols * 10, rows * 10);
            view_->SetPixelSize(cols * 10, rows * 10);
            WindowTable[1].ViewFirst = {firstX, firstY};
            WindowTable[1].ViewCount = {cols, rows};
            // The corners of the grid's part in the view get records of their own.
            const int16_t x0 = static_cast<int16_t>(std::max(1, firstX + 1));
            const int16_t x1 = static_cast<int16_t>(std::min(kPixCols, firstX + cols));
            const int16_t y0 = static_cast<int16_t>(std::max(1, firstY + 1));
            const int16_t y1 = static_cast<int16_t>(std::min(kPixRows, firstY + rows));
            const std::array<int16_t, 2> corners[] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
            int16_t k = 0;
            for (const auto& [x, y] : corners) {
                const auto pen = [&](int i) { return static_cast<int16_t>(1 + (k + i) % kPixPens); };
                doc_.CellGrid(x, y) = CellRecordIntern(doc_.CellRecords, CellRecord{pen(0), pen(1), pen(2), pen(3), 0});
                ++k;
            }
            CellSheetKeptRelease();
            const QImage fresh = DrawView(), fromKept = DrawView();
            const QImage byRow = view_->Image().copy();
            const CellLayerStats byRowStats = CellLayerLastStats;
            QImage walked, walkedKept;
            CellLayerStats walkedStats;
            {
                const SwitchOff walk(CellRecordsByRowOn);
                CellSheetKeptRelease();
                DrawView();
                walked = view_->Image().copy();
                walkedStats = CellLayerLastStats;
                DrawView();
                walkedKept = view_->Image().copy();
                walkedStats.TilesKept = CellLayerLastStats.TilesKept;
            }
            ASSERT_EQ(byRow.format(), QImage::Format_RGB32) << what;
            EXPECT_EQ(WordDiff(byRow, walked), "") << what;
            EXPECT_EQ(WordDiff(byRow, walkedKept), "") << what;
            EXPECT_EQ(PixDiff(fresh, fromKept), "0 pixels differ;") << what;
            EXPECT_EQ(byRowStats.CellsPlaced, walkedStats.CellsPlaced) << what;
            EXPECT_GT(byRowStats.CellsPlaced, 0) << what;
            EXPECT_EQ(byRowStats.TilesKept, walkedStats.TilesKept) << what;
        }
    CfgDispStyl = savedStyle;
    doc_.Pens[0] = savedFabric;
    doc_.CharmPlaceCount = savedPlaced;
    WindowTable[1].ViewCount = {kPixCols, kPixRows};
    ViewAsSetUp();
}

// What the beads' sprites are drawn from, changed between two drawings of a
// view, is drawn anew: each change gives the view the plain drawing gives.
TEST_F(ViewPixels, ABeadChangedBetweenDrawingsIsDrawnAnew) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const int16_t savedLook = CfgDspBck3D, savedOutline = CfgDispBdOl, savedStyle = CfgDispStyl;
    doc_.ZoomX[0] = doc_.ZoomY[0] = 300.0f;
    form_.resize(400, 240);
    view_->SetPixelSize(400, 240);
    CfgDispStyl = 0;
    // A bead in sight that no charm covers, of a pen whose sprite is not the
    // last drawn.
    const int16_t pen = 2;
    doc_.Beads.push_back(PointRecord{3, 21, pen});
    doc_.BeadCount = static_cast<int32_t>(doc_.Beads.size()) - 1;
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"colour", [&] { doc_.Pens[static_cast<size_t>(pen)].Colors[1] = RGB(20, 160, 90); }},
        {"symbol colour", [&] { doc_.Pens[static_cast<size_t>(pen)].Colors[-1] = RGB(230, 40, 40); }},
        {"symbol", [&] { doc_.Pens[static_cast<size_t>(pen)].Symbol = 90; }},
        {"symbol font", [&] { doc_.Pens[static_cast<size_t>(pen)].SymbolFont = "Liberation Mono"; }},
        {"look", [&] { CfgDspBck3D = 1; }},
        {"outline", [&] { CfgDispBdOl = static_cast<int16_t>(CfgDispBdOl == 0 ? 1 : 0); }},
        {"symbols off", [&] { WindowTable[1].ShowSymbols = 0; }},
        {"black symbols", [&] { CfgDispStyl = 3; }},
        {"zoom", [&] { doc_.ZoomX[0] = doc_.ZoomY[0] = 225.0f; }},
    };
    for (const auto& c : changes) {
        DrawView();
        c.change();
        EXPECT_EQ(DiffWithout(OverlayLeanOn), "0 pixels differ;") << c.what;
    }
    CfgDspBck3D = savedLook;
    CfgDispBdOl = savedOutline;
    CfgDispStyl = savedStyle;
    WindowTable[1].ShowSymbols = 1;
    ViewAsSetUp();
}

// What the shaded views take their two tones of each pen from, changed
// between two drawings, is drawn anew: each change under each shaded style
// (and the threads' look that shades the back stitches) gives the view that
// a drawing building every tone table anew gives.
TEST_F(ViewPixels, AToneChangedBetweenDrawingsIsDrawnAnew) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    const int16_t savedLook = CfgDspBck3D, savedStyle = CfgDispStyl, savedBack = CfgDispBack;
    const PalEnt savedFabric = doc_.Pens[0];
    const std::vector<PalEnt> savedPens = doc_.Pens;
    const int16_t pen = 2;
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"shown colour", [&] { for (int i = 0; i <= 4; ++i) doc_.Pens[static_cast<size_t>(pen)].Colors[i] = RGB(20, 160, 90); }},
        {"stored colour", [&] { doc_.Pens[static_cast<size_t>(pen)].Colors[1] = RGB(200, 60, 150); }},
        {"dark to light", [&] { doc_.Pens[static_cast<size_t>(pen + 1)].Colors[0] = RGB(240, 230, 120); }},
        {"colour set", [&] { WindowTable[1].ShownColor = 1; }},
        {"fabric", [&] { doc_.Pens[0].Colors[0] = doc_.Pens[0].Colors[1] = RGB(150, 120, 200); }},
        {"plain back", [&] { CfgDispBack = 0; }},
        {"pen added", [&] {
             PalEnt extra = doc_.Pens[1];
             extra.Colors[0] = extra.Colors[1] = RGB(90, 30, 10);
             doc_.Pens.push_back(extra);
             doc_.PenCount = static_cast<int16_t>(doc_.Pens.size() - 1);
             doc_.BackStitches[1].Pen = doc_.PenCount;
             doc_.CellGrid(3, 3) = CellRecordIntern(doc_.CellRecords, CellRecord{doc_.PenCount, doc_.PenCount, doc_.PenCount, doc_.PenCount, 0});
         }},
        {"pen taken away", [&] { doc_.PenCount = static_cast<int16_t>(doc_.PenCount - 1); }},
        {"look", [&] { CfgDspBck3D = static_cast<int16_t>(CfgDspBck3D == 1 ? 2 : 1); }},
        {"zoom", [&] { doc_.ZoomX[0] = doc_.ZoomY[0] = 225.0f; }},
    };
    for (const int16_t style : {int16_t{1}, int16_t{2}})
        for (const int16_t look : {int16_t{0}, int16_t{1}}) {
            for (const auto& c : changes) {
                CfgDispStyl = style;
                CfgDspBck3D = look;
                DrawView();
                c.change();
                EXPECT_EQ(DiffWithout(ViewColorsKeepOn), "0 pixels differ;") << c.what << ", style " << style << ", look " << look;
                doc_.Pens = savedPens;
                doc_.PenCount = kPixPens;
                doc_.Pens[0] = savedFabric;
                CfgDispBack = savedBack;
                WindowTable[1].ShownColor = 0;
                doc_.ZoomX[0] = doc_.ZoomY[0] = 150.0f;
            }
            // A style drawn between two drawings of another: each keeps its own tones.
            CfgDispStyl = style;
            DrawView();
            CfgDispStyl = static_cast<int16_t>(3 - style);
            DrawView();
            doc_.Pens[static_cast<size_t>(pen)].Colors[0] = RGB(10, 200, 220);
            CfgDispStyl = style;
            const QImage kept = DrawView();
            ViewColorsKeepOn = false;
            const QImage fresh = DrawView();
            ViewColorsKeepOn = true;
            EXPECT_EQ(PixDiff(kept, fresh), "0 pixels differ;") << "styles in turn, style " << style;
            doc_.Pens = savedPens;
        }
    CfgDspBck3D = savedLook;
    CfgDispStyl = savedStyle;
    ViewAsSetUp();
}

// The store keeps the tiles used last within its memory limit.
TEST(CharmTileStoreTest, KeepsTheTilesUsedLastWithinItsLimit) {
    CharmTileStore store;
    const auto tile = [](int side) {
        CharmKeptTile t;
        t.Mask = QImage(side, side, QImage::Format_RGB32);
        t.Colors = QImage(side, side, QImage::Format_RGB32);
        return t;
    };
    const size_t one = tile(50).Bytes() + 1;
    store.SetLimit(3 * one + one / 2);
    store.Keep("a", tile(50));
    store.Keep("b", tile(50));
    store.Keep("c", tile(50));
    EXPECT_EQ(store.Count(), 3u);
    ASSERT_NE(store.Find("a"), nullptr);   // a becomes the newest
    store.Keep("d", tile(50));             // b, the oldest, goes
    EXPECT_EQ(store.Find("b"), nullptr);
    EXPECT_NE(store.Find("a"), nullptr);
    EXPECT_NE(store.Find("c"), nullptr);
    EXPECT_NE(store.Find("d"), nullptr);
    EXPECT_LE(store.Bytes(), store.Limit());
    // The same key again replaces, a tile over half the limit is not kept.
    store.Keep("d", tile(50));
    EXPECT_EQ(store.Count(), 3u);
    store.Keep("e", tile(200));
    EXPECT_EQ(store.Find("e"), nullptr);
    EXPECT_EQ(store.Count(), 3u);
    store.SetLimit(one + one / 2);
    EXPECT_EQ(store.Count(), 1u);
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.Bytes(), 0u);
}

namespace {
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
} // namespace

// A shown view with many charms is painted a few times in a drawing, not
// once for every charm laid on it.
TEST_F(ViewPixels, AShownViewIsPaintedOnceForAllItsCharms) {
    REQUIRE_LAYERS();
    rtest::Tpp15 tpp;
    form_.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    view_->installEventFilter(&counter);
    for (int round = 0; round < 2; ++round) {   // drawn from the elements, then laid from kept tiles
        counter.paints = 0;
        const QImage drawn = DrawView();
        EXPECT_LT(counter.paints, static_cast<int>(charms_.size()) / 2) << "round " << round << ": painted while " << charms_.size()
                                     << " charms were laid";
        QCoreApplication::processEvents();
        EXPECT_GE(counter.paints, 1) << "round " << round << ": the drawn view was never shown";
        EXPECT_FALSE(drawn.isNull());
    }
    view_->removeEventFilter(&counter);
    form_.hide();
}

// The regions the view widget was asked to paint.
struct PaintRegions : QObject {
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

int Area(const QRegion& r) {
    int a = 0;
    for (const QRect& q : r) a += q.width() * q.height();
    return a;
}

// A drag of the cross-stitch tool over cells under charms, back stitches,
// knots and beads: every step draws only its changed cells, and the view is
// after each step what a whole drawing of the same pattern gives; so are the
// view's kept picture and the sparkles' background. Drawn by the rectangle of
// its changed cells, a step shows only that rectangle. With a guide marker's
// line over the view the steps draw over the whole view, with the same
// pixels; the symmetry axes over the cells do not stop the rectangle.
TEST_F(ViewPixels, ADragStepDrawsTheViewAWholeDrawingGives) {
    REQUIRE_LAYERS();
    WindowTable[1].Tool = 1;
    // A charm with a stitch of its own over pattern cell (3, 3).
    c_Object& charm = *charms_[0];
    charm.Pens = doc_.Pens;
    charm.PenCount = doc_.PenCount;
    charm.CellGrid(1, 1) = CellRecordIntern(charm.CellRecords, CellRecord{2, 2, 2, 2, 0});
    // A cell of a record of its own, which a step turns into another new one.
    doc_.CellGrid(20, 12) = CellRecordIntern(doc_.CellRecords, CellRecord{6, 5, 4, 3, 0});
    const CellGridArray cellsBefore = doc_.CellGrid;
    const auto recordsBefore = doc_.CellRecords;
    // Column, row, pen, button and keys of each step: along row 5 under
    // charms and a back stitch, back over a cell just laid, half and quarter
    // stitches, cells cleared with the right button, the cell under the
    // charm's stitch, the cell of its own record, down a column of knots
    // and beads.
    struct Step {
        int16_t x, y, pen, button = 1, shift = 0;
    };
    std::vector<Step> steps;
    for (int16_t x = 2; x <= 30; x += 2) steps.push_back({x, 5, static_cast<int16_t>(1 + x % kPixPens)});
    steps.push_back({4, 5, 1});
    steps.push_back({8, 5, 3, 1, 1});
    steps.push_back({9, 5, 4, 1, 4});
    steps.push_back({10, 5, 0, 2});
    steps.push_back({11, 5, 0, 2});
    steps.push_back({3, 3, 5});
    steps.push_back({20, 12, 2, 1, 1});
    for (int16_t y = 6; y <= 20; ++y) steps.push_back({6, y, static_cast<int16_t>(1 + y % kPixPens)});
    const auto press = [&](const Step& s) {
        WindowTable[1].CurPen = s.pen;
        doc_.MouseDown(s.button, (static_cast<float>(s.x) - 0.5f) / kPixCols,
                       (static_cast<float>(s.y) - 0.5f) / kPixRows, s.shift);
    };
    const auto restart = [&] {
        doc_.CellGrid = cellsBefore;
        doc_.CellRecords = recordsBefore;
        doc_.ClassUndoReset();
    };
    form_.show();
    PaintRegions painted;
    view_->installEventFilter(&painted);
    enum { kPlain, kMarker, kSymmetry };
    for (int variant : {kPlain, kMarker, kSymmetry}) {
        SCOPED_TRACE(variant);
        restart();
        CfgDspRuler = 1;
        doc_.Markers[0] = variant == kMarker ? Marker{2, 12.0f, 3, 2, {}} : Marker{};
        WindowTable[1].Symmetry = variant == kSymmetry ? 19 : 0;
        WindowTable[1].SymAxisX = 10.5f;
        WindowTable[1].SymAxisY = 8.0f;
        // The drag as the program draws it.
        DrawView();
        std::vector<QImage> dragged;
        int partial = 0, rect = 0;
        for (const Step& s : steps) {
            QCoreApplication::processEvents();
            painted.regions.clear();
            const CellGridArray gridBefore = doc_.CellGrid;
            press(s);
            // The cells the step laid: the one under the pointer, those a
            // drag lays between two pointer events, their mirror images.
            int laid = 0;
            for (size_t c = 0; c < gridBefore.Cells().size(); ++c)
                laid += gridBefore.Cells()[c] != doc_.CellGrid.Cells()[c] ? 1 : 0;
            partial += RedrawLastPartial;
            rect += RedrawLastRect;
            dragged.push_back(view_->Image().convertToFormat(QImage::Format_RGB32));
            EXPECT_EQ(PixDiff(view_->Picture(), dragged.back()), "0 pixels differ;") << "the kept picture";
            EXPECT_EQ(PixDiff(sparkleBack_.Image(), dragged.back()), "0 pixels differ;") << "the sparkles' background";
            // A step shows its cells alone (with the symmetry their mirror
            // images too), at most a cell's square each; one that laid what
            // was there shows nothing.
            if (RedrawLastRect != 0) {
                ASSERT_LE(painted.regions.size(), 1u) << "step " << dragged.size();
                for (const QRegion& r : painted.regions)
                    EXPECT_LE(Area(r), std::max(laid, 1) * 100) << "step " << dragged.size();
            }
        }
        doc_.MouseUp(1, 0.5f, 0.5f, 0);
        EXPECT_GE(partial, static_cast<int>(steps.size()) - 6) << "steps drawn by their cells only";
        if (variant == kMarker) EXPECT_EQ(rect, 0) << "a marker's line takes the whole view";
        else EXPECT_GE(rect, static_cast<int>(steps.size()) - 7) << "steps drawn by their rectangle";
        // The same steps from the same pattern, each followed by a whole drawing.
        restart();
        DrawView();
        for (size_t k = 0; k < steps.size(); ++k) {
            press(steps[k]);
            const QImage whole = DrawView();
            EXPECT_EQ(PixDiff(dragged[k], whole), "0 pixels differ;") << "step " << k;
        }
        doc_.MouseUp(1, 0.5f, 0.5f, 0);
    }
    view_->removeEventFilter(&painted);
    doc_.Markers[0] = Marker{};
    WindowTable[1].Symmetry = 0;
    form_.hide();
}
