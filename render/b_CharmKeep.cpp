// The store of finished charm tiles.
#include "render/b_CharmKeep.h"

#include <climits>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/PictureBox.h"
#include "render/b_CharmLayer.h"

namespace tme {

// Counts the elements in use, not the capacity; CharmTileRunsOf shrinks Runs and Data, which
// brings the two close.
size_t CharmTileRuns::Bytes() const {
    return Runs.size() * sizeof(Run) + RowFirst.size() * sizeof(uint32_t) + Data.size() * sizeof(uint32_t);
}

// Cuts each row into stretches of one kind and writes them as runs, so that laying needs no test
// of each pixel's kind. Images of unequal size or not in Format_RGB32 give a result with an empty
// RowFirst, which CharmTileRunsLay and CharmLayNoteTile refuse.
CharmTileRuns CharmTileRunsOf(const QImage& mask, const QImage& colors) {
    CharmTileRuns out;
    if (mask.isNull() || mask.size() != colors.size() || mask.format() != QImage::Format_RGB32 ||
        colors.format() != QImage::Format_RGB32)
        return out;
    const int w = mask.width(), h = mask.height();
    out.Width = w;
    out.Height = h;
    out.RowFirst.reserve(static_cast<size_t>(h) + 1);
    // 0: left alone, 1: covered (copied), 2: an edge pixel (blended).
    const auto kindOf = [](uint32_t m, uint32_t c) {
        m &= 0xFFFFFFu;
        c &= 0xFFFFFFu;
        // Black in the mask is covered whatever the colour. White is left alone only with black
        // beside it: mask 0xFFFFFF with colour 0x000010 gives 2, as does mask 0x808080 with any
        // colour.
        if (m == 0u) return 1;
        return m == 0xFFFFFFu && c == 0u ? 0 : 2;
    };
    for (int y = 0; y < h; ++y) {
        out.RowFirst.push_back(static_cast<uint32_t>(out.Runs.size()));
        const uint32_t* m = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
        const uint32_t* c = reinterpret_cast<const uint32_t*>(colors.constScanLine(y));
        int x = 0;
        while (x < w) {
            const int kind = kindOf(m[x], c[x]);
            int end = x + 1;
            while (end < w && kindOf(m[end], c[end]) == kind) ++end;
            if (kind == 2) {
                CharmTileRuns::Run run;
                run.X = x;
                run.Len = end - x;
                run.Blend = true;
                // An index into Data in words, not pixels. An edge pixel takes two words, mask
                // then colour, so a run of 3 takes 6.
                run.Offset = static_cast<uint32_t>(out.Data.size());
                for (int i = x; i < end; ++i) {
                    out.Data.push_back(m[i]);
                    out.Data.push_back(c[i]);
                }
                out.Runs.push_back(run);
            } else if (kind == 1) {
                // Covered: pieces of one colour filled, the others copied.
                int i = x;
                while (i < end) {
                    int same = i + 1;
                    while (same < end && ((c[same] ^ c[i]) & 0xFFFFFFu) == 0u) ++same;
                    int stop = same;
                    const bool fill = same - i >= kCharmFillRunMin;
                    if (!fill) {
                        // Copied up to the next piece long enough to fill.
                        stop = i + 1;
                        // Were the minimum 4, the colours A A B B B B B would give a copied run of
                        // 2 and a filled run of 5: from i = 0 the piece A A is too short, stop
                        // moves from 1 to 2, and there n - stop reaches 4. The filled run's full
                        // length is measured in the next round.
                        while (stop < end) {
                            int n = stop + 1;
                            while (n < end && n - stop < kCharmFillRunMin && ((c[n] ^ c[stop]) & 0xFFFFFFu) == 0u) ++n;
                            if (n - stop >= kCharmFillRunMin) break;
                            stop = n;
                        }
                    }
                    CharmTileRuns::Run run;
                    run.X = i;
                    run.Len = stop - i;
                    run.Fill = fill;
                    run.Offset = static_cast<uint32_t>(out.Data.size());
                    if (fill) out.Data.push_back(c[i] | 0xFF000000u);
                    else
                        for (int k = i; k < stop; ++k) out.Data.push_back(c[k] | 0xFF000000u);
                    out.Runs.push_back(run);
                    i = stop;
                }
            }
            x = end;
        }
    }
    // The closing entry lets row k end at RowFirst[k + 1] for the last row too; a row without runs
    // has two equal entries.
    out.RowFirst.push_back(static_cast<uint32_t>(out.Runs.size()));
    out.Runs.shrink_to_fit();
    out.Data.shrink_to_fit();
    out.Id = NewRunsId();
    return out;
}

// The tile's corner falls on (x, y) of the view. rowFrom (included) and rowTo (excluded) are rows
// of the view, so calls with separate bands write separate rows. False means the view or the runs
// cannot be used; a tile wholly outside gives true with nothing written.
bool CharmTileRunsLay(QImage& view, int32_t x, int32_t y, int32_t w, int32_t h, const CharmTileRuns& runs,
                      int32_t rowFrom, int32_t rowTo) {
    if (view.isNull() || view.format() != QImage::Format_RGB32 ||
        runs.RowFirst.size() != static_cast<size_t>(runs.Height) + 1)
        return false;
    // The bounds are in tile coordinates. With x = -5, w = 20, a tile 20 wide and a view 100 wide,
    // ox0 is 5 and ox1 is min(20, 105, 20) = 20: tile columns 5 to 19 land on view columns 0 to
    // 14. The 64-bit sums cannot overflow.
    const int64_t ox0 = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t oy0 = std::max<int64_t>({0, -static_cast<int64_t>(y), int64_t(rowFrom) - y});
    const int64_t ox1 = std::min<int64_t>({w, static_cast<int64_t>(view.width()) - x, runs.Width});
    const int64_t oy1 =
        std::min<int64_t>({h, static_cast<int64_t>(view.height()) - y, runs.Height, int64_t(rowTo) - y});
    if (ox0 >= ox1 || oy0 >= oy1) return true;
    uchar* const base = view.bits();
    const qsizetype stride = view.bytesPerLine();
    const uint32_t* const data = runs.Data.data();
    for (int64_t k = oy0; k < oy1; ++k) {
        uint32_t* const row = reinterpret_cast<uint32_t*>(base + stride * (y + k));
        const uint32_t first = runs.RowFirst[static_cast<size_t>(k)], last = runs.RowFirst[static_cast<size_t>(k) + 1];
        for (uint32_t i = first; i < last; ++i) {
            const CharmTileRuns::Run& run = runs.Runs[i];
            const int64_t a = std::max<int64_t>(run.X, ox0), b = std::min<int64_t>(int64_t(run.X) + run.Len, ox1);
            if (a >= b) continue;
            uint32_t* d = row + (x + a);
            // Pixels of the run cut off at the left. A filled run has a single word and needs no
            // skip, a copied run skips one word per pixel, a blended run two.
            const size_t skip = static_cast<size_t>(a - run.X), n = static_cast<size_t>(b - a);
            if (run.Fill) CharmRunFill(d, n, data[run.Offset]);
            else if (!run.Blend) std::memcpy(d, data + run.Offset + skip, n * sizeof(uint32_t));
            else CharmRunBlend(d, data + run.Offset + 2 * skip, n);
        }
    }
    return true;
}

namespace {

// What is noted for one view until it is laid in one go. Holds counts the nested holds on that
// view.
struct CharmLayQueue {
    DrawSurface* View = nullptr;
    std::vector<CharmLayPiece> Pieces;
    int Holds = 0;
};

CharmLayQueue& LayQueue() {
    static CharmLayQueue queue;
    return queue;
}

// False means that nothing was queued, so the piece still has to be laid by other means.
bool LayNote(const DrawSurface& view, CharmLayPiece piece) {
    CharmLayQueue& q = LayQueue();
    if (q.Holds == 0 || q.View != &view || !CharmLayBandsOn) return false;
    q.Pieces.push_back(piece);
    return true;
}

} // namespace

CharmLayHold::CharmLayHold(DrawSurface& view) {
    CharmLayQueue& q = LayQueue();
    if (q.Holds > 0 && q.View != &view) {
        // Another view is held: what it noted is laid, this one holds nothing.
        CharmLayFlush();
        return;
    }
    q.View = &view;
    ++q.Holds;
    held_ = true;
}

// The flush comes before the count drops, because CharmLayFlush discards the pieces once View is
// null. The end of an inner hold lays what is noted so far as well.
CharmLayHold::~CharmLayHold() {
    if (!held_) return;
    CharmLayQueue& q = LayQueue();
    CharmLayFlush();
    if (--q.Holds == 0) q.View = nullptr;
}

bool CharmLayHeld(const DrawSurface& view) {
    const CharmLayQueue& q = LayQueue();
    return q.Holds > 0 && q.View == &view && CharmLayBandsOn;
}

// The runs have to stay alive and unmoved until the next flush, which is why the tile store
// flushes before it drops tiles.
bool CharmLayNoteTile(const DrawSurface& view, const CharmTileRuns& runs, int32_t x, int32_t y, int32_t w,
                      int32_t h) {
    if (runs.RowFirst.size() != static_cast<size_t>(runs.Height) + 1) return false;
    return LayNote(view, CharmLayTilePiece(runs, x, y, w, h));
}

bool CharmLayNoteShadow(const DrawSurface& view, const LumaLevelRuns& runs, int32_t x, int32_t y, int16_t bandSet) {
    if (!runs.Valid) return false;
    return LayNote(view, CharmLayShadowPiece(runs, x, y, bandSet));
}

// Takes the pieces out of the queue before laying them, so the queue is already empty while they
// are worked on. The layers are tried first when CharmComposedOn is set; if they decline, the
// pieces are laid in bands. Without a view, or with an image not in Format_RGB32, they are
// dropped.
void CharmLayFlush() {
    CharmLayQueue& q = LayQueue();
    if (q.Pieces.empty()) return;
    std::vector<CharmLayPiece> pieces;
    pieces.swap(q.Pieces);
    if (q.View != nullptr) {
        QImage& view = q.View->ImageRef();
        if (!view.isNull() && view.format() == QImage::Format_RGB32 &&
            !(CharmComposedOn && CharmLayers().Lay(view, pieces)))
            CharmLayPiecesInBands(view, pieces);
    }
    pieces.clear();
    if (q.Pieces.empty()) q.Pieces.swap(pieces);   // its memory for the next drawing
}

size_t CharmKeptTile::Bytes() const {
    return static_cast<size_t>(Mask.sizeInBytes()) + static_cast<size_t>(Colors.sizeInBytes()) +
           static_cast<size_t>(Shadowed.sizeInBytes()) + Covered.size() + Runs.Bytes() + ShadowRuns.Bytes() + sizeof(CharmKeptTile);
}

// A hit moves the tile to the front, so Trim reaches it last. splice relinks the list node without
// invalidating iterators, so those in map_ stay good. The pointer holds until the tile is
// replaced, trimmed or cleared.
CharmKeptTile* CharmTileStore::Find(const std::string& key) {
    const auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->Tile;
}

void CharmTileStore::Keep(const std::string& key, CharmKeptTile tile) {
    CharmLayFlush();   // what is noted may be of a tile that goes
    const size_t size = tile.Bytes() + key.size();
    // With a limit of 100, a tile of 60 is not kept. A tile that passes takes at most half, so
    // Trim gets below the limit before it reaches the new one at the front.
    if (size > limit_ / 2) return;
    const auto it = map_.find(key);
    if (it != map_.end()) {
        // The size is worked out again here and in Trim, so a stored tile must keep its Bytes()
        // for the total to stay right.
        bytes_ -= it->second->Tile.Bytes() + it->second->Key.size();
        order_.erase(it->second);
        map_.erase(it);
    }
    order_.push_front(Item{key, std::move(tile)});
    map_.emplace(key, order_.begin());
    bytes_ += size;
    Trim();
}

void CharmTileStore::Trim() {
    while (bytes_ > limit_ && !order_.empty()) {
        const Item& last = order_.back();
        bytes_ -= last.Tile.Bytes() + last.Key.size();
        // The map entry goes first: last refers into the list node, which pop_back destroys.
        map_.erase(last.Key);
        order_.pop_back();
    }
}

void CharmTileStore::Clear() {
    CharmLayFlush();
    // The layers know the tiles' runs by id: of no use once they are gone.
    CharmLayers().Clear();
    map_.clear();
    order_.clear();
    bytes_ = 0;
}

// Lowering the limit drops the tiles longest unused at once, hence the flush beforehand.
void CharmTileStore::SetLimit(size_t bytes) {
    CharmLayFlush();
    limit_ = bytes;
    Trim();
}

CharmTileStore& CharmTiles() {
    static CharmTileStore store;
    return store;
}

} // namespace tme
