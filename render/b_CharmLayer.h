#pragma once
// The placed charms' pieces of a redraw composed into one layer.
//
// The kept tiles and kept shadows that a redraw lays over its view (noted
// while a CharmLayHold holds it) are the same from one redraw to the next
// while the charms, their places and the view's size stay; only the view
// under them changes (a stitch under a charm's soft edge or under a
// shadow). Every piece changes a pixel by that pixel alone, so what all of
// them give at one pixel is either a colour of its own (that of the last
// tile covering it, with every edge and shadow after it applied to that
// colour) or a short chain of edges and shadows applied to the view's pixel
// under it. A composed layer holds that, row by row: runs of colours of
// their own, copied or filled once, and runs of pixels laid through one
// chain, with the arithmetic of laying the pieces one after the other.
//
// The store keeps the layers of the last lists of pieces laid, within a
// memory limit: from its second laying on, a list is laid piece by piece
// while its layer is composed a share of its rows at a time, and from its
// layer once whole; a list met once (a view being scrolled) is laid piece
// by piece. A list is known by its pieces' runs (their ids), places,
// sizes and band sets and by the view's size.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/b_CharmKeep.h"
#include "render/b_PictureEffects.h"

class QImage;

namespace tme {

// A run of pixels filled with one colour, four at a time (the compiler
// leaves a loop of unknown length one pixel at a time), the rest one by one.
inline void CharmRunFill(uint32_t* d, size_t n, uint32_t colour) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), c);
    }
    if (i + 4 <= n) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), c);
        i += 4;
    }
#endif
    for (; i < n; ++i) d[i] = colour;
}

// Edge pixels: view AND mask OR colour, made opaque; the pairs (mask,
// colour) side by side.
inline void CharmRunBlend(uint32_t* d, const uint32_t* pairs, size_t n) {
    size_t j = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; j + 4 <= n; j += 4) {
        // Four pairs: masks in the even words, colours in the odd ones.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 2 * j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 2 * j + 4));
        const __m128 af = _mm_castsi128_ps(a), bf = _mm_castsi128_ps(b);
        const __m128i m = _mm_castps_si128(_mm_shuffle_ps(af, bf, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i c = _mm_castps_si128(_mm_shuffle_ps(af, bf, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_or_si128(_mm_or_si128(_mm_and_si128(v, m), c), alpha));
    }
#endif
    for (; j < n; ++j) d[j] = (pairs[2 * j] & d[j]) | pairs[2 * j + 1] | 0xFF000000u;
}

// A piece noted for a view: a kept tile's runs laid at (X, Y), no more than
// W x H pixels of them (as CharmTileRunsLay lays them), or a kept shadow
// laid at (X, Y) with its band set (as PictureScaleLumaRunsOnto lays it).
struct CharmLayPiece {
    const CharmTileRuns* Tile = nullptr;
    const LumaLevelRuns* Shadow = nullptr;
    int32_t X = 0, Y = 0, W = 0, H = 0;
    int16_t Band = 0;
    int64_t Top = 0, Bottom = 0;   // the view's rows it reaches
};

// The piece of a tile's runs or of a shadow at its place.
CharmLayPiece CharmLayTilePiece(const CharmTileRuns& runs, int32_t x, int32_t y, int32_t w, int32_t h);
CharmLayPiece CharmLayShadowPiece(const LumaLevelRuns& runs, int32_t x, int32_t y, int16_t bandSet);

// Lays the pieces over a 32-bit colour view band by band of its rows, each
// band's pieces in the order they came.
void CharmLayPiecesInBands(QImage& view, const std::vector<CharmLayPiece>& pieces);

class CharmComposedLayer {
public:
    // What the pieces give over a view of w x h pixels; not Valid when a
    // piece's runs have no id, a pixel's chain is too long or the layer
    // would take more than maxBytes.
    static CharmComposedLayer Of(const std::vector<CharmLayPiece>& pieces, int32_t w, int32_t h, size_t maxBytes);
    // Lays the pieces over a 32-bit colour view band by band (the pixels
    // CharmLayPiecesInBands gives) and composes their layer while each
    // band's rows are at hand, its colours of their own read from the laid
    // rows: a layer that lays what Of's lays, for the fraction of the work
    // (the pixels under a colour of their own keep no chain). Nothing laid
    // and not Valid for a view of another format; laid and not Valid when
    // Of's would not be.
    static CharmComposedLayer LaidOf(QImage& view, const std::vector<CharmLayPiece>& pieces, size_t maxBytes);

    bool Valid() const { return valid_; }
    // Lays the layer over a 32-bit colour view of its size: the pixels that
    // laying the pieces gives. False (nothing laid) for another view.
    bool Lay(QImage& view) const;
    size_t Bytes() const;
    // Pixels with a colour of their own and pixels laid through a chain.
    size_t OwnPixels() const { return own_; }
    size_t ChainPixels() const { return chained_; }
    // The kinds of chains (steps one after the other) its pixels have.
    size_t ChainKinds() const { return chains_.size(); }

private:
    struct Span {
        int32_t X = 0;
        int32_t Len = 0;
        uint32_t Offset = 0;   // into data_
        uint16_t Chain = 0;    // of chained runs: into chains_
        uint8_t Kind = 0;      // kOwnCopy, kOwnFill, kChained
    };
    static constexpr uint8_t kOwnCopy = 0, kOwnFill = 1, kChained = 2;
    // A chain's steps, first to last: kEdge (two words a pixel: mask and
    // colour) or kShade + band set 0..3 (one word: the level).
    static constexpr uint8_t kEdge = 0, kShade = 1;
    struct Chain {
        std::vector<uint8_t> Steps;
    };
    bool valid_ = false;
    int32_t w_ = 0, h_ = 0;
    int32_t top_ = 0, bottom_ = 0;      // rows with runs
    std::vector<uint32_t> rowFirst_;   // per row from top_ its first span; bottom_ - top_ + 1 entries
    std::vector<Span> spans_;
    std::vector<uint32_t> data_;
    std::vector<Chain> chains_;
    size_t own_ = 0, chained_ = 0;

    friend class CharmLayerRows;
    friend class CharmLayerBuild;
    friend class CharmLaidBuild;
    friend class CharmLayerComposing;
};

// A layer composed while its pieces are laid, a share of its rows at each
// laying (the view under the pieces may change from one to the next: the
// rows composed do not depend on it), so that no drawing pays for all of
// it at once.
class CharmLayerComposing {
public:
    // Of the pieces over a view of w x h pixels, the layer taking no more
    // than maxBytes.
    CharmLayerComposing(const std::vector<CharmLayPiece>& pieces, int32_t w, int32_t h, size_t maxBytes);
    ~CharmLayerComposing();
    CharmLayerComposing(const CharmLayerComposing&) = delete;
    CharmLayerComposing& operator=(const CharmLayerComposing&) = delete;
    // Lays the pieces (the same list) over a 32-bit colour view of the size
    // band by band, the pixels CharmLayPiecesInBands gives, and composes the
    // next bands (of CharmLayBandRows rows) that the pieces reach, no more
    // than the number given. False (nothing laid) for another view.
    bool Lay(QImage& view, const std::vector<CharmLayPiece>& pieces, int32_t bands);
    // Every row composed (Take gives the layer), or no layer to be had.
    bool Done() const;
    bool Failed() const;
    // The bands of rows the pieces reach.
    int32_t Bands() const;
    CharmComposedLayer Take();

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

// The rows of a band the pieces are laid by.
constexpr int32_t CharmLayBandRows = 16;

class CharmLayerStore {
public:
    // Lays the pieces over the 32-bit colour view from the layer kept of
    // them, or, when the same list was laid before, piece by piece while
    // a share of their layer's rows is composed (kept when whole unless
    // refused): a sixteenth of the rows at each laying, no less than six
    // bands. False (nothing laid) when the list is for the caller to lay
    // piece by piece.
    bool Lay(QImage& view, const std::vector<CharmLayPiece>& pieces);
    void Clear();
    // The memory the kept layers may take (bytes): a layer larger than half
    // of it is not kept; a smaller limit drops the oldest at once.
    void SetLimit(size_t bytes);
    size_t Limit() const { return limit_; }
    size_t Bytes() const { return bytes_; }
    size_t Count() const;   // layers kept
    // Layers composed whole or given up, lists laid from a layer (or while
    // composing the last rows of the layer kept), lists whose layer was not
    // kept (too large, or not to be composed).
    uint64_t Composed = 0;
    uint64_t Laid = 0;
    uint64_t Refused = 0;

private:
    struct Key {
        uint64_t Id = 0;
        int32_t X = 0, Y = 0, W = 0, H = 0;
        int32_t Band = -1;   // -1: a tile
        bool operator==(const Key& o) const {
            return Id == o.Id && X == o.X && Y == o.Y && W == o.W && H == o.H && Band == o.Band;
        }
    };
    struct Entry {
        std::vector<Key> Keys;
        uint64_t Hash = 0;
        int32_t W = 0, H = 0;
        std::unique_ptr<CharmComposedLayer> Layer;
        std::unique_ptr<CharmLayerComposing> Composing;   // while its layer is composed
        bool Refused = false;
    };
    void Trim();
    std::list<Entry> lists_;   // most recently laid first
    std::vector<Key> keys_;    // of the list being laid
    size_t bytes_ = 0;
    size_t limit_ = size_t(64) * 1024 * 1024;
};

// The program's store of composed layers.
CharmLayerStore& CharmLayers();

// Whether held pieces are laid from composed layers (on by default; off
// lays them piece by piece, as a check: the same pixels).
inline bool CharmComposedOn = true;

} // namespace tme
