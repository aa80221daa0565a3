// The layer composed of the placed charms' pieces gives, word for word (the
// opaque byte too), the pixels that laying the pieces one after the other
// band by band gives, over any view under them; the store lays a list of
// pieces from its layer only while the list is the same: the same runs (a
// tile made anew at the same address is another), places, sizes and view.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "platform/PictureBox.h"
#include "render/b_CharmKeep.h"
#include "render/b_CharmLayer.h"
#include "render/b_PictureEffects.h"

using namespace tme;

namespace {

uint32_t LayerRandom(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

// A view under the charms: colours that change from pixel to pixel (kind
// 0) or cells of a few colours (kind 1), some of its pixels not opaque.
QImage LayerView(int w, int h, uint32_t seed, int kind) {
    QImage v(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(v.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t r = LayerRandom(seed);
            uint32_t c = kind == 0 ? (r & 0xFFFFFFu) : 0x203040u * static_cast<uint32_t>(1 + (x / 6 + y / 6) % 5);
            c |= r % 17 == 0 ? (r % 2 == 0 ? 0u : 0x7F000000u) : 0xFF000000u;
            row[x] = c;
        }
    }
    return v;
}

// Stitches changed under the charms: a few cells of another colour.
void LayerStitch(QImage& v, uint32_t seed) {
    for (int n = 0; n < 6; ++n) {
        const int cx = static_cast<int>(LayerRandom(seed) % static_cast<uint32_t>(v.width() / 6 + 1)) * 6;
        const int cy = static_cast<int>(LayerRandom(seed) % static_cast<uint32_t>(v.height() / 6 + 1)) * 6;
        const uint32_t c = 0xFF000000u | (LayerRandom(seed) & 0xFFFFFFu);
        for (int y = cy; y < cy + 6 && y < v.height(); ++y)
            for (int x = cx; x < cx + 6 && x < v.width(); ++x) v.setPixel(x, y, c);
    }
}

// A tile's mask and colours as the walk leaves them: covered pieces of one
// colour long enough to be filled and short ones, covered pixels of many
// colours, edge pixels of every kind (greys, colours over a white mask, a
// mask that keeps one bit), pixels left alone.
void LayerTile(int w, int h, uint32_t seed, QImage& mask, QImage& colors) {
    mask = QImage(w, h, QImage::Format_RGB32);
    colors = QImage(w, h, QImage::Format_RGB32);
    mask.fill(0xFFFFFFFFu);
    colors.fill(0xFF000000u);
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            const uint32_t r = LayerRandom(seed);
            const int len = 1 + static_cast<int>(r % 7 == 0 ? 60 + r % 40 : r % 9);
            const int kind = static_cast<int>((r >> 4) % 6);
            const uint32_t one = 0xFF000000u | (LayerRandom(seed) & 0xFFFFFFu);
            for (int i = 0; i < len && x < w; ++i, ++x) {
                const uint32_t q = LayerRandom(seed);
                switch (kind) {
                case 0: break;   // left alone
                case 1:          // covered in one colour
                    mask.setPixel(x, y, 0xFF000000u);
                    colors.setPixel(x, y, one);
                    break;
                case 2:   // covered in many
                    mask.setPixel(x, y, 0xFF000000u);
                    colors.setPixel(x, y, 0xFF000000u | (q & 0xFFFFFFu));
                    break;
                case 3: {   // soft edge: greys, dim colours
                    const uint32_t g = 0x20u + q % 0xC0u;
                    mask.setPixel(x, y, 0xFF000000u | g * 0x010101u);
                    colors.setPixel(x, y, 0xFF000000u | ((q >> 8) & 0x3F3F3Fu));
                    break;
                }
                case 4:   // a colour over a white mask
                    colors.setPixel(x, y, 0xFF000000u | ((q >> 4) & 0xFFFFFFu));
                    break;
                default:   // a mask that keeps a single bit
                    mask.setPixel(x, y, 0xFF000000u | (1u << (q % 24)));
                    colors.setPixel(x, y, 0xFF000000u | ((q >> 3) & 0x0F0F0Fu));
                    break;
                }
            }
        }
    }
}

// A shadow picture: white (255) where the items are, greys of every band
// set's levels and of none, black.
QImage LayerShade(int w, int h, uint32_t seed) {
    static const int levels[] = {128, 144, 224, 120, 132, 240, 136, 200, 0, 1, 77, 254};
    QImage shade(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t r = LayerRandom(seed);
            const bool item = x < w / 2 && y < h / 2;
            const uint32_t g = item || r % 5 == 0 ? 255u : static_cast<uint32_t>(levels[(r >> 3) % 12]);
            shade.setPixel(x, y, 0xFF000000u | g * 0x010101u);
        }
    return shade;
}

// Tiles and shadows over a view of vw x vh, overlapping each other, cut by
// every edge of the view and by the part of the tile laid, shadows over
// shadows, in the order they are laid.
struct LayerScene {
    std::vector<std::unique_ptr<CharmTileRuns>> tiles;
    std::vector<std::unique_ptr<LumaLevelRuns>> shadows;
    std::vector<CharmLayPiece> pieces;

    LayerScene(int vw, int vh, int count, uint32_t seed) {
        for (int i = 0; i < count; ++i) {
            const uint32_t r = LayerRandom(seed);
            const int w = 4 + static_cast<int>(r % static_cast<uint32_t>(vw / 2));
            const int h = 3 + static_cast<int>((r >> 8) % static_cast<uint32_t>(vh / 2));
            const int x = static_cast<int>(LayerRandom(seed) % static_cast<uint32_t>(vw + w)) - w / 2 - 2;
            const int y = static_cast<int>(LayerRandom(seed) % static_cast<uint32_t>(vh + h)) - h / 2 - 2;
            if (r % 3 == 0) {
                shadows.push_back(std::make_unique<LumaLevelRuns>(LumaLevelRunsOf(LayerShade(w, h, seed++))));
                const int16_t band = static_cast<int16_t>(LayerRandom(seed) % 5);   // 4: a set of no bands
                pieces.push_back(CharmLayShadowPiece(*shadows.back(), x, y, band));
                if (r % 2 == 0)   // a second shadow just beside it
                    pieces.push_back(CharmLayShadowPiece(*shadows.back(), x + 2, y + 1, band == 4 ? 0 : band));
            } else {
                QImage mask, colors;
                LayerTile(w, h, seed++, mask, colors);
                tiles.push_back(std::make_unique<CharmTileRuns>(CharmTileRunsOf(mask, colors)));
                const int lw = r % 4 == 1 ? w / 2 + 1 : r % 4 == 2 ? w + 5 : w;   // part of it, or more than all
                const int lh = r % 5 == 1 ? h / 2 + 1 : h;
                pieces.push_back(CharmLayTilePiece(*tiles.back(), x, y, lw, lh));
            }
        }
    }
};

// Two pictures word for word: the words that differ and the first of them.
std::string LayerDiff(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return "sizes or formats differ";
    int n = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y) {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
        const uint32_t* q = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (p[x] != q[x] && n++ == 0) {
                char words[48];
                std::snprintf(words, sizeof words, "%08X laid, %08X", p[x], q[x]);
                first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + words;
            }
    }
    return n == 0 ? std::string() : std::to_string(n) + " words differ;" + first;
}

QImage LayerInBands(const QImage& view, const std::vector<CharmLayPiece>& pieces) {
    QImage out = view.copy();
    CharmLayPiecesInBands(out, pieces);
    return out;
}

} // namespace

TEST(CharmComposedLayer, GivesWordForWordThePiecesLaidOneAfterTheOther) {
    struct Case {
        int vw, vh, count;
        uint32_t seed;
    };
    const Case cases[] = {{97, 61, 12, 1}, {97, 61, 40, 2}, {64, 40, 80, 3}, {150, 30, 25, 4},
                          {33, 120, 30, 5}, {200, 150, 60, 6}, {7, 5, 9, 7}};
    size_t own = 0, chained = 0, chainKinds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("view " + std::to_string(c.vw) + "x" + std::to_string(c.vh) + " seed " + std::to_string(c.seed));
        const LayerScene scene(c.vw, c.vh, c.count, c.seed);
        const CharmComposedLayer layer = CharmComposedLayer::Of(scene.pieces, c.vw, c.vh, size_t(64) << 20);
        ASSERT_TRUE(layer.Valid());
        own += layer.OwnPixels();
        chained += layer.ChainPixels();
        chainKinds = std::max(chainKinds, layer.ChainKinds());
        // Composed while the pieces are laid over a view: that view gets
        // the pieces laid in bands, the layer the same kinds of pixels.
        QImage view = LayerView(c.vw, c.vh, c.seed * 7, 0);
        QImage composing = view.copy();
        const CharmComposedLayer whileLaid = CharmComposedLayer::LaidOf(composing, scene.pieces, size_t(64) << 20);
        ASSERT_TRUE(whileLaid.Valid());
        EXPECT_EQ(LayerDiff(composing, LayerInBands(view, scene.pieces)), "");
        EXPECT_EQ(whileLaid.OwnPixels(), layer.OwnPixels());
        EXPECT_EQ(whileLaid.ChainPixels(), layer.ChainPixels());
        // The view under the charms changes between two layings: another
        // view, stitches changed under them. Both layers lay what the
        // pieces give.
        for (int turn = 0; turn < 4; ++turn) {
            if (turn == 1) view = LayerView(c.vw, c.vh, c.seed * 7, 1);
            if (turn >= 2) LayerStitch(view, c.seed + static_cast<uint32_t>(turn));
            const QImage inBands = LayerInBands(view, scene.pieces);
            QImage laid = view.copy();
            ASSERT_TRUE(layer.Lay(laid));
            EXPECT_EQ(LayerDiff(laid, inBands), "") << "turn " << turn;
            QImage fromLaid = view.copy();
            ASSERT_TRUE(whileLaid.Lay(fromLaid));
            EXPECT_EQ(LayerDiff(fromLaid, inBands), "") << "composed while laid, turn " << turn;
        }
        // Another view is not laid on.
        QImage other = LayerView(c.vw + 1, c.vh, 3, 0);
        const QImage before = other.copy();
        EXPECT_FALSE(layer.Lay(other));
        EXPECT_TRUE(other == before);
        QImage argb = view.convertToFormat(QImage::Format_ARGB32);
        EXPECT_FALSE(layer.Lay(argb));
    }
    // Pixels of both kinds were laid, through chains of several kinds.
    EXPECT_GT(own, 10000u);
    EXPECT_GT(chained, 2000u);
    EXPECT_GE(chainKinds, 6u);
}

TEST(CharmComposedLayer, IsNotMadeOfRunsWithoutAnIdOrBeyondItsMemory) {
    const LayerScene scene(60, 40, 20, 11);
    EXPECT_TRUE(CharmComposedLayer::Of(scene.pieces, 60, 40, size_t(64) << 20).Valid());
    EXPECT_FALSE(CharmComposedLayer::Of(scene.pieces, 60, 40, 256).Valid());
    CharmTileRuns copy = *scene.tiles.front();
    copy.Id = 0;
    std::vector<CharmLayPiece> pieces = scene.pieces;
    pieces.push_back(CharmLayTilePiece(copy, 3, 3, copy.Width, copy.Height));
    EXPECT_FALSE(CharmComposedLayer::Of(pieces, 60, 40, size_t(64) << 20).Valid());
    // Composed while laid: the pieces are laid all the same.
    const QImage view = LayerView(60, 40, 4, 1);
    for (const size_t maxBytes : {size_t(256), size_t(64) << 20}) {
        const std::vector<CharmLayPiece>& list = maxBytes == 256 ? scene.pieces : pieces;
        QImage laid = view.copy();
        EXPECT_FALSE(CharmComposedLayer::LaidOf(laid, list, maxBytes).Valid()) << maxBytes;
        EXPECT_EQ(LayerDiff(laid, LayerInBands(view, list)), "") << maxBytes;
    }
    QImage argb = view.convertToFormat(QImage::Format_ARGB32);
    const QImage before = argb.copy();
    EXPECT_FALSE(CharmComposedLayer::LaidOf(argb, scene.pieces, size_t(64) << 20).Valid());
    EXPECT_TRUE(argb == before);
}

namespace {

// The pieces noted while a hold holds the canvas, laid when it ends.
void LayerFlush(DrawSurface& canvas, const std::vector<CharmLayPiece>& pieces) {
    CharmLayHold hold(canvas);
    for (const CharmLayPiece& p : pieces) {
        if (p.Tile != nullptr) ASSERT_TRUE(CharmLayNoteTile(canvas, *p.Tile, p.X, p.Y, p.W, p.H));
        else ASSERT_TRUE(CharmLayNoteShadow(canvas, *p.Shadow, p.X, p.Y, p.Band));
    }
}

struct LayerCounts {
    uint64_t composed, laid, refused;
    static LayerCounts Now() { return {CharmLayers().Composed, CharmLayers().Laid, CharmLayers().Refused}; }
};

} // namespace

// Redraws of one view with the same charms: the first lays the pieces one
// after the other, the second composes their layer and lays it, the later
// ones lay it; the view under them changes from one to the next. A tile
// dropped and made again (at the same address, of the same size) is another
// tile, and so is a view of another size; a layer beyond the store's limit
// is not kept. Every redraw gives the view of the pieces laid one by one.
TEST(CharmLayerStore, LaysAListFromItsLayerWhileTheListStaysTheSame) {
    CharmLayers().Clear();
    const int vw = 120, vh = 90;
    LayerScene scene(vw, vh, 40, 21);
    DrawSurface canvas;
    canvas.SetPixelSize(vw, vh);
    uint32_t turn = 0;
    // One redraw: the view under the charms changed, the pieces laid; the
    // layers composed and laid from.
    const auto redraw = [&](const char* what, uint64_t composed, uint64_t laid) {
        SCOPED_TRACE(std::string(what) + ", redraw " + std::to_string(turn));
        QImage under = LayerView(canvas.Image().width(), canvas.Image().height(), 5, 1);
        LayerStitch(under, 100 + turn++);
        canvas.ImageRef() = under.copy();
        const LayerCounts before = LayerCounts::Now();
        LayerFlush(canvas, scene.pieces);
        EXPECT_EQ(LayerDiff(canvas.Image(), LayerInBands(under, scene.pieces)), "");
        EXPECT_EQ(CharmLayers().Composed - before.composed, composed);
        EXPECT_EQ(CharmLayers().Laid - before.laid, laid);
    };
    redraw("first", 0, 0);
    redraw("second", 1, 1);
    redraw("third", 0, 1);
    redraw("fourth", 0, 1);
    EXPECT_EQ(CharmLayers().Count(), 1u);
    EXPECT_GT(CharmLayers().Bytes(), 0u);

    // A tile dropped and another made in its place, of the same size.
    for (size_t k = 0; k < scene.tiles.size(); k += 3) {
        CharmTileRuns& runs = *scene.tiles[k];
        QImage mask, colors;
        LayerTile(runs.Width, runs.Height, 900 + static_cast<uint32_t>(k), mask, colors);
        runs = CharmTileRunsOf(mask, colors);
    }
    redraw("tiles made again", 0, 0);
    redraw("tiles made again, second", 1, 1);
    // A shadow dropped and made again.
    {
        LumaLevelRuns& shadow = *scene.shadows.front();
        shadow = LumaLevelRunsOf(LayerShade(shadow.Width, shadow.Height, 77));
    }
    redraw("shadow made again", 0, 0);
    redraw("shadow made again, second", 1, 1);
    // A piece moved.
    scene.pieces[scene.pieces.size() / 2].X += 1;
    redraw("moved", 0, 0);
    redraw("moved, second", 1, 1);
    // The view of another size.
    canvas.SetPixelSize(vw - 10, vh + 4);
    redraw("view resized", 0, 0);
    redraw("view resized, second", 1, 1);
    // Back to the list before it moved, on the view of its size: its layer
    // is still kept.
    scene.pieces[scene.pieces.size() / 2].X -= 1;
    canvas.SetPixelSize(vw, vh);
    redraw("moved back", 0, 1);
    redraw("moved back, second", 0, 1);

    // A limit too small for any layer: none kept, each list laid piece by
    // piece, once refused.
    const size_t limit = CharmLayers().Limit();
    CharmLayers().SetLimit(4096);
    EXPECT_EQ(CharmLayers().Count(), 0u);
    scene.pieces.front().Y += 2;
    const uint64_t refused = CharmLayers().Refused;
    redraw("over the limit", 0, 0);
    redraw("over the limit, second", 1, 0);
    redraw("over the limit, third", 0, 0);
    EXPECT_EQ(CharmLayers().Refused - refused, 1u);
    CharmLayers().SetLimit(limit);

    // Switched off: laid piece by piece, nothing composed.
    CharmComposedOn = false;
    redraw("switched off", 0, 0);
    redraw("switched off, second", 0, 0);
    CharmComposedOn = true;
    CharmLayers().Clear();
    EXPECT_EQ(CharmLayers().Bytes(), 0u);

    // The tile store cleared: the layers of its tiles' runs go with it.
    redraw("after the clear", 0, 0);
    redraw("after the clear, second", 1, 1);
    EXPECT_EQ(CharmLayers().Count(), 1u);
    CharmTiles().Clear();
    EXPECT_EQ(CharmLayers().Count(), 0u);
    EXPECT_EQ(CharmLayers().Bytes(), 0u);
    redraw("tile store cleared", 0, 0);
    CharmLayers().Clear();
}

// A layer composed a few bands at each laying, the view under the pieces
// changing from one laying to the next: every laying gives the pieces laid
// in bands, and the layer once whole lays what the one composed apart lays.
TEST(CharmLayerComposing, ComposesAShareAtEachLayingOverChangingViews) {
    struct Case {
        int vw, vh, count, bands;
        uint32_t seed;
    };
    const Case cases[] = {{70, 200, 40, 3, 31}, {90, 130, 30, 1, 32}, {40, 250, 50, 5, 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE("view " + std::to_string(c.vw) + "x" + std::to_string(c.vh) + " seed " + std::to_string(c.seed));
        const LayerScene scene(c.vw, c.vh, c.count, c.seed);
        const CharmComposedLayer apart = CharmComposedLayer::Of(scene.pieces, c.vw, c.vh, size_t(64) << 20);
        ASSERT_TRUE(apart.Valid());
        CharmLayerComposing composing(scene.pieces, c.vw, c.vh, size_t(64) << 20);
        const int layings = (composing.Bands() + c.bands - 1) / c.bands;
        ASSERT_GE(layings, 3);
        for (int turn = 0; turn < layings; ++turn) {
            EXPECT_FALSE(composing.Done()) << "turn " << turn;
            QImage view = LayerView(c.vw, c.vh, c.seed + static_cast<uint32_t>(turn), turn % 2);
            LayerStitch(view, c.seed * 3 + static_cast<uint32_t>(turn));
            QImage laid = view.copy();
            ASSERT_TRUE(composing.Lay(laid, scene.pieces, c.bands));
            EXPECT_EQ(LayerDiff(laid, LayerInBands(view, scene.pieces)), "") << "turn " << turn;
        }
        ASSERT_TRUE(composing.Done());
        QImage other = LayerView(c.vw, c.vh + 1, 1, 0);
        EXPECT_FALSE(composing.Lay(other, scene.pieces, c.bands));
        const CharmComposedLayer layer = composing.Take();
        ASSERT_TRUE(layer.Valid());
        EXPECT_EQ(layer.OwnPixels(), apart.OwnPixels());
        EXPECT_EQ(layer.ChainPixels(), apart.ChainPixels());
        for (int kind = 0; kind < 2; ++kind) {
            QImage view = LayerView(c.vw, c.vh, c.seed * 11, kind);
            const QImage inBands = LayerInBands(view, scene.pieces);
            QImage laid = view.copy();
            ASSERT_TRUE(layer.Lay(laid));
            EXPECT_EQ(LayerDiff(laid, inBands), "") << "kind " << kind;
        }
    }
}
