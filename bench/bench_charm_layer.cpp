// The placed charms' kept tiles and shadows of a full-HD view laid over it,
// without anything else of a redraw: 200 tiles of 80 x 80 pixels spread
// over the view as the charm view's benchmark spreads its charms (figures
// with soft edges, text boxes, labels, pictures with a soft outline), every
// eighth with a shadow, over a view of cells. Arg 0 lays the pieces band by
// band, one after the other; Arg 1 lays the layer composed of them once
// (the same pixels). The view under the pieces is put back before each
// laying, outside the time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <QImage>

#include "render/b_CharmKeep.h"
#include "render/b_CharmLayer.h"
#include "render/b_PictureEffects.h"

namespace {

uint32_t LayBenchRandom(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

constexpr int kLayViewW = 1920, kLayViewH = 1080, kLayTile = 80, kLayCharms = 200;

// Charm i's mask and colours, as the walk leaves them.
void LayBenchTile(int i, QImage& mask, QImage& colors) {
    mask = QImage(kLayTile, kLayTile, QImage::Format_RGB32);
    colors = QImage(kLayTile, kLayTile, QImage::Format_RGB32);
    mask.fill(0xFFFFFFFFu);
    colors.fill(0xFF000000u);
    const uint32_t a = 0xFF000000u | (0x102030u * static_cast<uint32_t>(i % 15 + 1));
    const uint32_t b = 0xFF000000u | (0x305070u * static_cast<uint32_t>(i % 7 + 2) & 0xFFFFFFu);
    uint32_t seed = static_cast<uint32_t>(i) * 77u + 5u;
    const auto cover = [&](int x, int y, uint32_t c) {
        mask.setPixel(x, y, 0xFF000000u);
        colors.setPixel(x, y, c);
    };
    const auto edge = [&](int x, int y, uint32_t c) {
        const uint32_t g = 0x40u + LayBenchRandom(seed) % 0x80u;
        mask.setPixel(x, y, 0xFF000000u | g * 0x010101u);
        colors.setPixel(x, y, 0xFF000000u | ((c >> 2) & 0x3F3F3Fu));
    };
    for (int y = 0; y < kLayTile; ++y)
        for (int x = 0; x < kLayTile; ++x) {
            const int dx = x - 40, dy = y - 40, d2 = dx * dx + dy * dy;
            switch (i % 4) {
            case 0:   // a disc and a line
                if (d2 < 34 * 34) cover(x, y, a);
                else if (d2 < 36 * 36) edge(x, y, a);
                if (y == 40 || y == 41) cover(x, y, b);
                break;
            case 1:   // a text box: its fill and the letters' pixels
                if (x >= 2 && x < 78 && y >= 2 && y < 78)
                    cover(x, y, (y / 10) % 2 == 0 && LayBenchRandom(seed) % 3 == 0 ? 0xFF000000u : a);
                break;
            case 2:   // a label
                if (x >= 20 && x < 60 && y >= 20 && y < 60) cover(x, y, b);
                else if (x == y) edge(x, y, b);
                break;
            default:   // a picture in a rounded box
                if (d2 < 38 * 38 || (std::abs(dx) < 30 && std::abs(dy) < 30))
                    cover(x, y, 0xFF000000u | (static_cast<uint32_t>(x * 3) << 16) | (static_cast<uint32_t>(y * 3) << 8) |
                                    static_cast<uint32_t>((x + y) & 0xFF));
                else if (d2 < 40 * 40) edge(x, y, a);
                break;
            }
        }
}

// A shadow below and right of the tile's items: greys of band set 1.
QImage LayBenchShadow() {
    const int side = kLayTile + 8;
    QImage shade(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int dx = x - 46, dy = y - 46;
            const bool item = (x - 40) * (x - 40) + (y - 40) * (y - 40) < 40 * 40;
            const int level = !item && dx * dx + dy * dy < 40 * 40 ? 128 + 16 * ((x + y) % 7) : 255;
            shade.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(level) * 0x010101u);
        }
    return shade;
}

struct LayBenchScene {
    QImage base;
    std::vector<std::unique_ptr<tme::CharmTileRuns>> tiles;
    tme::LumaLevelRuns shadow;
    std::vector<tme::CharmLayPiece> pieces;

    LayBenchScene() {
        base = QImage(kLayViewW, kLayViewH, QImage::Format_RGB32);
        for (int y = 0; y < kLayViewH; ++y)
            for (int x = 0; x < kLayViewW; ++x) {
                const uint32_t pen = static_cast<uint32_t>((x / 90 * 7 + y / 60 * 5 + (x / 10 + y / 10) % 2) % 60);
                base.setPixel(x, y, 0xFF000000u | (pen * 37 % 256) << 16 | (pen * 91 % 256) << 8 | (pen * 53 % 256));
            }
        shadow = tme::LumaLevelRunsOf(LayBenchShadow());
        uint32_t seed = 99;
        for (int i = 0; i < kLayCharms; ++i) {
            QImage mask, colors;
            LayBenchTile(i, mask, colors);
            tiles.push_back(std::make_unique<tme::CharmTileRuns>(tme::CharmTileRunsOf(mask, colors)));
            const int x = static_cast<int>(LayBenchRandom(seed) % 184) * 10;
            const int y = static_cast<int>(LayBenchRandom(seed) % 100) * 10;
            pieces.push_back(tme::CharmLayTilePiece(*tiles.back(), x, y, kLayTile, kLayTile));
            if (i % 8 == 3) pieces.push_back(tme::CharmLayShadowPiece(shadow, x, y, 1));
        }
    }
};

void BM_CharmLayPieces(benchmark::State& state) {
    static LayBenchScene scene;
    const bool composed = state.range(0) != 0;
    const tme::CharmComposedLayer layer =
        tme::CharmComposedLayer::Of(scene.pieces, kLayViewW, kLayViewH, size_t(64) * 1024 * 1024);
    if (composed && !layer.Valid()) state.SkipWithError("no layer");
    QImage view = scene.base.copy();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(view.bits(), scene.base.constBits(), static_cast<size_t>(view.sizeInBytes()));
        state.ResumeTiming();
        if (composed) layer.Lay(view);
        else tme::CharmLayPiecesInBands(view, scene.pieces);
        benchmark::ClobberMemory();
    }
    state.counters["ownPixels"] = static_cast<double>(layer.OwnPixels());
    state.counters["chainPixels"] = static_cast<double>(layer.ChainPixels());
    state.counters["layerMB"] = static_cast<double>(layer.Bytes()) / 1e6;
}
BENCHMARK(BM_CharmLayPieces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Composing the layer of the same pieces: Arg 0 apart from any laying (the
// layer alone), Arg 1 while laying them band by band over the view, all of
// its rows at once (the drawings that compose a layer share this out), Arg
// 2 the laying alone as the baseline of both.
void BM_CharmLayCompose(benchmark::State& state) {
    static LayBenchScene scene;
    const int64_t how = state.range(0);
    QImage view = scene.base.copy();
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(view.bits(), scene.base.constBits(), static_cast<size_t>(view.sizeInBytes()));
        state.ResumeTiming();
        if (how == 0) {
            const tme::CharmComposedLayer layer =
                tme::CharmComposedLayer::Of(scene.pieces, kLayViewW, kLayViewH, size_t(64) * 1024 * 1024);
            bytes = layer.Bytes();
        } else if (how == 1) {
            const tme::CharmComposedLayer layer =
                tme::CharmComposedLayer::LaidOf(view, scene.pieces, size_t(64) * 1024 * 1024);
            bytes = layer.Bytes();
        } else {
            tme::CharmLayPiecesInBands(view, scene.pieces);
        }
        benchmark::ClobberMemory();
    }
    state.counters["layerMB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_CharmLayCompose)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
