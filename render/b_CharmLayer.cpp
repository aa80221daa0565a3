// The placed charms' pieces of a redraw composed into one layer.
#include "render/b_CharmLayer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include <QImage>

#include "render/b_LumaScale.h"

namespace tme {

CharmLayPiece CharmLayTilePiece(const CharmTileRuns& runs, int32_t x, int32_t y, int32_t w, int32_t h) {
    CharmLayPiece p;
    p.Tile = &runs;
    p.X = x;
    p.Y = y;
    p.W = w;
    p.H = h;
    p.Top = y;
    p.Bottom = int64_t(y) + std::min<int64_t>(h, runs.Height);
    return p;
}

CharmLayPiece CharmLayShadowPiece(const LumaLevelRuns& runs, int32_t x, int32_t y, int16_t bandSet) {
    CharmLayPiece p;
    p.Shadow = &runs;
    p.X = x;
    p.Y = y;
    p.Band = bandSet;
    p.Top = y;
    p.Bottom = int64_t(y) + runs.Height;
    return p;
}

namespace {

// The rows of a band: a few of the view's rows, kept at hand while every
// piece over them is laid.
constexpr int64_t kCharmLayBandRows = CharmLayBandRows;

// The rows the pieces reach, within the view's.
std::pair<int64_t, int64_t> PiecesRows(const std::vector<CharmLayPiece>& pieces, int64_t viewHeight) {
    int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (const CharmLayPiece& p : pieces) {
        top = std::min(top, p.Top);
        bottom = std::max(bottom, p.Bottom);
    }
    return {std::max<int64_t>(top, 0), std::min<int64_t>(bottom, viewHeight)};
}

// The band set as the luma scaling tells them apart: 1, 2, 3, 0 any other.
int BandIndex(int16_t bandSet) { return bandSet >= 1 && bandSet <= 3 ? bandSet : 0; }

// Colours of their own of one colour side by side are filled from this
// many on (shorter ones are copied with the colours around them: fewer and
// longer runs lay faster than a fill's saving of the colours' reading).
constexpr int32_t kLayerFillMin = 64;
// How far below the row being laid its columns are asked for ahead.
constexpr int32_t kPrefetchRows = 4;

// The share of a layer's rows composed at a laying of its pieces: one of
// this many, no fewer bands than the least.
constexpr int32_t kComposeShares = 16;
constexpr int32_t kComposeBandsLeast = 6;

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kRgb = 0x00FFFFFFu;

} // namespace

void CharmLayPiecesInBands(QImage& view, const std::vector<CharmLayPiece>& pieces) {
    const auto [top, bottom] = PiecesRows(pieces, view.height());
    for (int64_t b0 = top; b0 < bottom; b0 += kCharmLayBandRows) {
        const int64_t b1 = std::min(bottom, b0 + kCharmLayBandRows);
        const int32_t from = static_cast<int32_t>(b0), to = static_cast<int32_t>(b1);
        for (const CharmLayPiece& p : pieces) {
            if (p.Bottom <= b0 || p.Top >= b1) continue;
            if (p.Tile != nullptr) CharmTileRunsLay(view, p.X, p.Y, p.W, p.H, *p.Tile, from, to);
            else PictureScaleLumaRunsOnto(view, p.X, p.Y, *p.Shadow, p.Band, from, to);
        }
    }
}

// Works a layer out row by row. Each pixel of the row holds what the pieces
// so far give it:
//   nothing     left as the view has it;
//   own colour  a colour whatever the view holds (Value);
//   chain       steps applied to the view's pixel: the steps kept (a list
//               in the row's pool) and, when pending, one edge after them
//               (Mask, Value): edges one after the other are one edge, as
//               (m2 & ((m1 & v) | c1 | opaque)) | c2 | opaque is
//               (m2 & m1 & v) | ((m2 & c1) | c2) | opaque.
// An edge whose mask keeps nothing of red, green and blue gives its colour
// (made opaque) whatever lies under it; a shadow reads only red, green and
// blue, so an edge pending before it that keeps them as they are is left
// out. Laying the pieces over the view applies the same steps to it.
// What both builders of a layer keep: the row in hand, pixel by pixel (its
// state, values, chains of steps in a pool), the columns it touched, and the
// layer's chains and spans as they are made.
class CharmLayerRows {
protected:
    static constexpr uint8_t kNone = 0, kOwn = 1, kChain = 2, kChainPending = 3;
    // The longest chain a pixel may have (steps); a longer one is not composed.
    static constexpr int kMaxSteps = 20;
    struct Step {
        uint32_t A = 0, B = 0;   // an edge: mask and colour; a shadow: the level
        int32_t Next = -1;
        uint8_t Code = 0;        // CharmComposedLayer::kEdge, or kShade + band index
    };

    CharmLayerRows(CharmComposedLayer& out, int32_t w, size_t maxBytes, int32_t headFirst)
        : out_(out), maxBytes_(maxBytes), state_(static_cast<size_t>(w), kNone), mask_(static_cast<size_t>(w)),
          value_(static_cast<size_t>(w)), head_(static_cast<size_t>(w), headFirst),
          tail_(static_cast<size_t>(w), headFirst) {}

    void Touch(int64_t x0, int64_t x1) {
        lo_ = std::min<int32_t>(lo_, static_cast<int32_t>(x0));
        hi_ = std::max<int32_t>(hi_, static_cast<int32_t>(x1));
    }
    uint16_t ChainIndex(uint64_t key, size_t x) {
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) return static_cast<uint16_t>(i);
        CharmComposedLayer::Chain chain;
        for (int32_t i = head_[x]; i >= 0; i = pool_[static_cast<size_t>(i)].Next) {
            const uint8_t code = pool_[static_cast<size_t>(i)].Code;
            chain.Steps.push_back(code);
        }
        keys_.push_back(key);
        out_.chains_.push_back(std::move(chain));
        return static_cast<uint16_t>(keys_.size() - 1);
    }
    void Span(int32_t x, int32_t len, uint8_t kind, uint32_t offset, uint16_t chain = 0) {
        CharmComposedLayer::Span s;
        s.X = x;
        s.Len = len;
        s.Kind = kind;
        s.Offset = offset;
        s.Chain = chain;
        out_.spans_.push_back(s);
    }

    CharmComposedLayer& out_;
    size_t maxBytes_;
    std::vector<uint8_t> state_;
    std::vector<uint32_t> mask_, value_;
    std::vector<int32_t> head_, tail_;
    std::vector<Step> pool_;
    std::vector<uint64_t> keys_;   // of out_.chains_
    int32_t lo_ = 0, hi_ = 0;
};

class CharmLayerBuild : CharmLayerRows {
public:
    CharmLayerBuild(CharmComposedLayer& out, int32_t w, size_t maxBytes)
        : CharmLayerRows(out, w, maxBytes, -1), scalers_{LumaScaler(0), LumaScaler(1), LumaScaler(2), LumaScaler(3)} {}

    // The row's pixels from the pieces that reach it, in their order.
    bool Row(const std::vector<CharmLayPiece>& pieces, int64_t y, int32_t viewW) {
        lo_ = INT32_MAX;
        hi_ = INT32_MIN;
        pool_.clear();
        for (const CharmLayPiece& p : pieces) {
            if (p.Top > y || p.Bottom <= y) continue;
            if (p.Tile != nullptr) TileRow(*p.Tile, p, y, viewW);
            else ShadowRow(*p.Shadow, p, y, viewW);
        }
        return Emit();
    }

private:
    void Append(size_t x, uint32_t a, uint32_t b, uint8_t code) {
        pool_.push_back(Step{a, b, -1, code});
        const int32_t i = static_cast<int32_t>(pool_.size() - 1);
        if (head_[x] < 0) head_[x] = i;
        else pool_[static_cast<size_t>(tail_[x])].Next = i;
        tail_[x] = i;
    }
    void Own(size_t x, uint32_t colour) {
        state_[x] = kOwn;
        value_[x] = colour;
        head_[x] = tail_[x] = -1;
    }
    void Edge(size_t x, uint32_t m, uint32_t c) {
        switch (state_[x]) {
        case kOwn: value_[x] = (m & value_[x]) | c | kOpaque; return;
        case kChainPending:
            mask_[x] &= m;
            value_[x] = (m & value_[x]) | c;
            break;
        default:   // nothing, or a chain with nothing pending
            state_[x] = kChainPending;
            mask_[x] = m;
            value_[x] = c;
            break;
        }
        if ((mask_[x] & kRgb) == 0u) Own(x, value_[x] | kOpaque);
    }
    void Shade(size_t x, uint32_t level, int band) {
        switch (state_[x]) {
        case kOwn: value_[x] = scalers_[band].Pixel(static_cast<int>(level), value_[x]); return;
        case kChainPending:
            if ((mask_[x] & kRgb) != kRgb || (value_[x] & kRgb) != 0u)
                Append(x, mask_[x], value_[x], CharmComposedLayer::kEdge);
            break;
        default: break;
        }
        state_[x] = kChain;
        Append(x, level, 0, static_cast<uint8_t>(CharmComposedLayer::kShade + band));
    }

    // The clipping of CharmTileRunsLay, for one of the view's rows.
    void TileRow(const CharmTileRuns& runs, const CharmLayPiece& p, int64_t y, int32_t viewW) {
        const int64_t x = p.X;
        const int64_t ox0 = std::max<int64_t>(0, -x);
        const int64_t ox1 = std::min<int64_t>({p.W, int64_t(viewW) - x, runs.Width});
        const int64_t k = y - p.Y;
        if (ox0 >= ox1 || k < 0 || k >= std::min<int64_t>(p.H, runs.Height)) return;
        const uint32_t* const data = runs.Data.data();
        const uint32_t first = runs.RowFirst[static_cast<size_t>(k)], last = runs.RowFirst[static_cast<size_t>(k) + 1];
        for (uint32_t i = first; i < last; ++i) {
            const CharmTileRuns::Run& run = runs.Runs[i];
            const int64_t a = std::max<int64_t>(run.X, ox0), b = std::min<int64_t>(int64_t(run.X) + run.Len, ox1);
            if (a >= b) continue;
            Touch(x + a, x + b);
            for (int64_t c = a; c < b; ++c) {
                const size_t at = static_cast<size_t>(x + c);
                const size_t skip = static_cast<size_t>(c - run.X);
                if (run.Fill) Own(at, data[run.Offset]);
                else if (!run.Blend) Own(at, data[run.Offset + skip]);
                else Edge(at, data[run.Offset + 2 * skip], data[run.Offset + 2 * skip + 1]);
            }
        }
    }

    // The clipping of PictureScaleLumaRunsOnto, for one of the view's rows:
    // every pixel under the shadow made opaque (an edge that keeps the
    // pixel), then the grey pixels' scaling.
    void ShadowRow(const LumaLevelRuns& runs, const CharmLayPiece& p, int64_t y, int32_t viewW) {
        const int64_t x0 = p.X;
        const int64_t ox0 = std::max<int64_t>(0, -x0);
        const int64_t ox1 = std::min<int64_t>(runs.Width, int64_t(viewW) - x0);
        const int64_t k = y - p.Y;
        if (ox0 >= ox1 || k < 0 || k >= runs.Height) return;
        Touch(x0 + ox0, x0 + ox1);
        for (int64_t c = ox0; c < ox1; ++c) Edge(static_cast<size_t>(x0 + c), 0xFFFFFFFFu, 0u);
        const int band = BandIndex(p.Band);
        const auto from = std::lower_bound(runs.Runs.begin(), runs.Runs.end(), k,
                                           [](const LumaLevelRuns::Run& r, int64_t row) { return r.Y < row; });
        for (auto it = from; it != runs.Runs.end() && it->Y == k; ++it) {
            const int64_t a = std::max<int64_t>(it->X, ox0), b = std::min<int64_t>(int64_t(it->X) + it->Len, ox1);
            for (int64_t c = a; c < b; ++c)
                Shade(static_cast<size_t>(x0 + c), runs.Levels[it->Offset + static_cast<size_t>(c - it->X)], band);
        }
    }

    // A chain's steps as one number (3 bits a step under a leading 1).
    uint64_t ChainKey(size_t x) const {
        uint64_t key = 1;
        int n = 0;
        for (int32_t i = head_[x]; i >= 0; i = pool_[static_cast<size_t>(i)].Next) {
            if (++n > kMaxSteps) return 0;
            key = (key << 3) | pool_[static_cast<size_t>(i)].Code;
        }
        return key;
    }
    // Colours of their own from x0 to x1: pieces of one colour long enough
    // filled, the others copied.
    void EmitOwn(int32_t x0, int32_t x1) {
        std::vector<uint32_t>& data = out_.data_;
        int32_t copyFrom = -1;
        const auto copyTo = [&](int32_t end) {
            if (copyFrom < 0) return;
            Span(copyFrom, end - copyFrom, CharmComposedLayer::kOwnCopy, static_cast<uint32_t>(data.size()));
            data.insert(data.end(), value_.begin() + copyFrom, value_.begin() + end);
            copyFrom = -1;
        };
        for (int32_t i = x0; i < x1;) {
            int32_t same = i + 1;
            while (same < x1 && value_[static_cast<size_t>(same)] == value_[static_cast<size_t>(i)]) ++same;
            if (same - i >= kLayerFillMin) {
                copyTo(i);
                Span(i, same - i, CharmComposedLayer::kOwnFill, static_cast<uint32_t>(data.size()));
                data.push_back(value_[static_cast<size_t>(i)]);
            } else if (copyFrom < 0) {
                copyFrom = i;
            }
            i = same;
        }
        copyTo(x1);
        out_.own_ += static_cast<size_t>(x1 - x0);
    }

    bool Emit() {
        std::vector<uint32_t>& data = out_.data_;
        bool ok = true;
        int32_t x = lo_;
        while (x < hi_) {
            const size_t ux = static_cast<size_t>(x);
            if (state_[ux] == kChainPending) {
                Append(ux, mask_[ux], value_[ux], CharmComposedLayer::kEdge);
                state_[ux] = kChain;
            }
            if (state_[ux] == kNone) {
                ++x;
                continue;
            }
            int32_t end = x + 1;
            if (state_[ux] == kOwn) {
                while (end < hi_ && state_[static_cast<size_t>(end)] == kOwn) ++end;
                EmitOwn(x, end);
            } else {
                const uint64_t key = ChainKey(ux);
                if (key == 0) ok = false;
                for (; end < hi_; ++end) {
                    const size_t e = static_cast<size_t>(end);
                    if (state_[e] == kChainPending) {
                        Append(e, mask_[e], value_[e], CharmComposedLayer::kEdge);
                        state_[e] = kChain;
                    }
                    if (state_[e] != kChain || ChainKey(e) != key) break;
                }
                if (ok) {
                    Span(x, end - x, CharmComposedLayer::kChained, static_cast<uint32_t>(data.size()),
                         ChainIndex(key, ux));
                    for (int32_t i = x; i < end; ++i)
                        for (int32_t s = head_[static_cast<size_t>(i)]; s >= 0; s = pool_[static_cast<size_t>(s)].Next) {
                            const Step& step = pool_[static_cast<size_t>(s)];
                            data.push_back(step.A);
                            if (step.Code == CharmComposedLayer::kEdge) data.push_back(step.B);
                        }
                    out_.chained_ += static_cast<size_t>(end - x);
                }
            }
            x = end;
        }
        // The row left as nothing for the next one.
        for (int32_t i = std::max(lo_, 0); i < hi_; ++i) {
            state_[static_cast<size_t>(i)] = kNone;
            head_[static_cast<size_t>(i)] = tail_[static_cast<size_t>(i)] = -1;
        }
        return ok && out_.Bytes() <= maxBytes_ && keys_.size() <= UINT16_MAX;
    }

    LumaScaler scalers_[4];
};

// Works a layer out row by row while its band of rows is laid: as
// CharmLayerBuild, but a pixel that gets a colour of its own keeps nothing
// of it (the colour is read from the laid row, the same whatever the view
// held), so that a run of covered pixels is one mark over its columns; a
// pixel's chain is kept in a list of the row's pool with its kinds as one
// number, made as its steps come.
class CharmLaidBuild : CharmLayerRows {
public:
    CharmLaidBuild(CharmComposedLayer& out, int32_t w, size_t maxBytes)
        : CharmLayerRows(out, w, maxBytes, 0), key_(static_cast<size_t>(w)), steps_(static_cast<size_t>(w)) {}

    // The row's pixels from the pieces (those of active) that reach it, in
    // their order; laid: the row with the pieces laid over it.
    bool Row(const std::vector<CharmLayPiece>& pieces, const std::vector<uint32_t>& active, int64_t y, int32_t viewW,
             const uint32_t* laid) {
        lo_ = INT32_MAX;
        hi_ = INT32_MIN;
        pool_.clear();
        for (const uint32_t i : active) {
            const CharmLayPiece& p = pieces[i];
            if (p.Top > y || p.Bottom <= y) continue;
            if (p.Tile != nullptr) TileRow(*p.Tile, p, y, viewW);
            else ShadowRow(*p.Shadow, p, y, viewW);
        }
        return Emit(laid);
    }

private:
    // A pixel that had nothing gets an empty chain.
    void Start(size_t x) {
        head_[x] = tail_[x] = -1;
        key_[x] = 1;
        steps_[x] = 0;
    }
    void Append(size_t x, uint32_t a, uint32_t b, uint8_t code) {
        pool_.push_back(Step{a, b, -1, code});
        const int32_t i = static_cast<int32_t>(pool_.size() - 1);
        if (head_[x] < 0) head_[x] = i;
        else pool_[static_cast<size_t>(tail_[x])].Next = i;
        tail_[x] = i;
        key_[x] = (key_[x] << 3) | code;
        if (steps_[x] < 255) ++steps_[x];
    }
    void Edge(size_t x, uint32_t m, uint32_t c) {
        switch (state_[x]) {
        case kOwn: return;
        case kChainPending:
            mask_[x] &= m;
            value_[x] = (m & value_[x]) | c;
            break;
        case kNone: Start(x); [[fallthrough]];
        default:
            state_[x] = kChainPending;
            mask_[x] = m;
            value_[x] = c;
            break;
        }
        if ((mask_[x] & kRgb) == 0u) state_[x] = kOwn;
    }
    void Shade(size_t x, uint32_t level, int band) {
        switch (state_[x]) {
        case kOwn: return;
        case kChainPending:
            if ((mask_[x] & kRgb) != kRgb || (value_[x] & kRgb) != 0u)
                Append(x, mask_[x], value_[x], CharmComposedLayer::kEdge);
            break;
        case kNone: Start(x); break;
        default: break;
        }
        state_[x] = kChain;
        Append(x, level, 0, static_cast<uint8_t>(CharmComposedLayer::kShade + band));
    }

    void TileRow(const CharmTileRuns& runs, const CharmLayPiece& p, int64_t y, int32_t viewW) {
        const int64_t x = p.X;
        const int64_t ox0 = std::max<int64_t>(0, -x);
        const int64_t ox1 = std::min<int64_t>({p.W, int64_t(viewW) - x, runs.Width});
        const int64_t k = y - p.Y;
        if (ox0 >= ox1 || k < 0 || k >= std::min<int64_t>(p.H, runs.Height)) return;
        const uint32_t* const data = runs.Data.data();
        const uint32_t first = runs.RowFirst[static_cast<size_t>(k)], last = runs.RowFirst[static_cast<size_t>(k) + 1];
        uint8_t* const state = state_.data() + x;
        for (uint32_t i = first; i < last; ++i) {
            const CharmTileRuns::Run& run = runs.Runs[i];
            const int64_t a = std::max<int64_t>(run.X, ox0), b = std::min<int64_t>(int64_t(run.X) + run.Len, ox1);
            if (a >= b) continue;
            Touch(x + a, x + b);
            if (!run.Blend) {
                // Covered: colours of their own, whatever came before.
                std::memset(state + a, kOwn, static_cast<size_t>(b - a));
                continue;
            }
            const uint32_t* const pairs = data + run.Offset + 2 * static_cast<size_t>(a - run.X);
            for (int64_t c = 0; c < b - a; ++c)
                Edge(static_cast<size_t>(x + a + c), pairs[2 * c], pairs[2 * c + 1]);
        }
    }

    void ShadowRow(const LumaLevelRuns& runs, const CharmLayPiece& p, int64_t y, int32_t viewW) {
        const int64_t x0 = p.X;
        const int64_t ox0 = std::max<int64_t>(0, -x0);
        const int64_t ox1 = std::min<int64_t>(runs.Width, int64_t(viewW) - x0);
        const int64_t k = y - p.Y;
        if (ox0 >= ox1 || k < 0 || k >= runs.Height) return;
        Touch(x0 + ox0, x0 + ox1);
        // Made opaque: only a pixel that had nothing changes (a colour of
        // its own, an edge's and a shadow's pixel are opaque; a pending
        // edge that keeps the pixel and adds nothing stays as it is).
        for (int64_t c = x0 + ox0; c < x0 + ox1; ++c) {
            const size_t at = static_cast<size_t>(c);
            if (state_[at] != kNone) continue;
            Start(at);
            state_[at] = kChainPending;
            mask_[at] = 0xFFFFFFFFu;
            value_[at] = 0u;
        }
        const int band = BandIndex(p.Band);
        const auto from = std::lower_bound(runs.Runs.begin(), runs.Runs.end(), k,
                                           [](const LumaLevelRuns::Run& r, int64_t row) { return r.Y < row; });
        for (auto it = from; it != runs.Runs.end() && it->Y == k; ++it) {
            const int64_t a = std::max<int64_t>(it->X, ox0), b = std::min<int64_t>(int64_t(it->X) + it->Len, ox1);
            const uint8_t* const levels = runs.Levels.data() + it->Offset;
            for (int64_t c = a; c < b; ++c) Shade(static_cast<size_t>(x0 + c), levels[c - it->X], band);
        }
    }

    // Colours of their own from x0 to x1, read from the laid row: the
    // pieces of one colour of kLayerFillMin or more filled (as
    // CharmLayerBuild finds them), the others copied. Such a piece holds
    // two columns kHalf apart from x0 with one colour: only there is one
    // looked for.
    void EmitOwn(const uint32_t* laid, int32_t x0, int32_t x1) {
        static_assert(kLayerFillMin % 2 == 0);
        constexpr int32_t kHalf = kLayerFillMin / 2;
        std::vector<uint32_t>& data = out_.data_;
        const auto copy = [&](int32_t from, int32_t to) {
            if (from >= to) return;
            Span(from, to - from, CharmComposedLayer::kOwnCopy, static_cast<uint32_t>(data.size()));
            data.insert(data.end(), laid + from, laid + to);
        };
        int32_t copied = x0;   // copied or filled up to here
        for (int32_t j = x0; j + kHalf < x1; j += kHalf) {
            const uint32_t v = laid[j];
            if (laid[j + kHalf] != v || j < copied) continue;
            int32_t a = j, b = j + 1;
            while (a > copied && laid[a - 1] == v) --a;
            while (b < x1 && laid[b] == v) ++b;
            if (b - a < kLayerFillMin) continue;
            copy(copied, a);
            Span(a, b - a, CharmComposedLayer::kOwnFill, static_cast<uint32_t>(data.size()));
            data.push_back(v);
            copied = b;
        }
        copy(copied, x1);
        out_.own_ += static_cast<size_t>(x1 - x0);
    }
    // A chained pixel's chain made whole: its pending edge laid last.
    void Close(size_t x) {
        if (state_[x] != kChainPending) return;
        Append(x, mask_[x], value_[x], CharmComposedLayer::kEdge);
        state_[x] = kChain;
    }

    bool Emit(const uint32_t* laid) {
        std::vector<uint32_t>& data = out_.data_;
        bool ok = true;
        int32_t x = std::max(lo_, 0);
        const int32_t hi = hi_;
        const uint8_t* const state = state_.data();
        while (x < hi) {
            const size_t ux = static_cast<size_t>(x);
            if (state[ux] == kNone) {
                // Pixels with nothing, eight at a time.
                ++x;
                uint64_t eight = 0;
                while (x + 8 <= hi && (std::memcpy(&eight, state + x, 8), eight == 0u)) x += 8;
                continue;
            }
            int32_t end = x + 1;
            if (state[ux] == kOwn) {
                constexpr uint64_t kOwnEight = 0x0101010101010101ull * kOwn;
                uint64_t eight = 0;
                while (end + 8 <= hi && (std::memcpy(&eight, state + end, 8), eight == kOwnEight)) end += 8;
                while (end < hi && state[end] == kOwn) ++end;
                EmitOwn(laid, x, end);
                x = end;
                continue;
            }
            Close(ux);
            const uint64_t key = key_[ux];
            if (steps_[ux] > kMaxSteps) ok = false;
            for (; end < hi; ++end) {
                const size_t e = static_cast<size_t>(end);
                if (state[e] < kChain) break;
                Close(e);
                if (key_[e] != key || steps_[e] != steps_[ux]) break;
            }
            if (ok) {
                Span(x, end - x, CharmComposedLayer::kChained, static_cast<uint32_t>(data.size()), ChainIndex(key, ux));
                for (int32_t i = x; i < end; ++i)
                    for (int32_t s = head_[static_cast<size_t>(i)]; s >= 0; s = pool_[static_cast<size_t>(s)].Next) {
                        const Step& step = pool_[static_cast<size_t>(s)];
                        data.push_back(step.A);
                        if (step.Code == CharmComposedLayer::kEdge) data.push_back(step.B);
                    }
                out_.chained_ += static_cast<size_t>(end - x);
            }
            x = end;
        }
        // The row left as nothing for the next one.
        if (lo_ < hi_) std::memset(state_.data() + std::max(lo_, 0), kNone, static_cast<size_t>(hi_ - std::max(lo_, 0)));
        return ok && keys_.size() <= UINT16_MAX;
    }

    std::vector<uint64_t> key_;
    std::vector<uint8_t> steps_;

public:
    bool WithinMemory() const { return out_.Bytes() <= maxBytes_; }
};

struct CharmLayerComposing::Work {
    CharmComposedLayer Out;
    std::unique_ptr<CharmLaidBuild> Build;
    int64_t Top = 0, Bottom = 0;   // the rows the pieces reach
    int64_t Next = 0;              // the next row to compose
    int32_t W = 0, H = 0;          // the view's size
    bool Failed = false;
    bool Reserved = false;         // room made for the whole layer
    std::vector<uint32_t> Active;
};

CharmLayerComposing::CharmLayerComposing(const std::vector<CharmLayPiece>& pieces, int32_t w, int32_t h,
                                         size_t maxBytes)
    : work_(std::make_unique<Work>()) {
    Work& k = *work_;
    CharmComposedLayer& out = k.Out;
    if (w < 1 || h < 1) k.Failed = true;
    for (const CharmLayPiece& p : pieces) {
        if (p.Tile != nullptr ? p.Tile->Id == 0 || p.Tile->RowFirst.size() != static_cast<size_t>(p.Tile->Height) + 1
                              : p.Shadow == nullptr || p.Shadow->Id == 0 || !p.Shadow->Valid)
            k.Failed = true;
    }
    const auto [top, bottom] = PiecesRows(pieces, h);
    k.Top = top;
    k.Bottom = bottom;
    k.Next = top;
    k.W = w;
    k.H = h;
    out.w_ = w;
    out.h_ = h;
    out.top_ = static_cast<int32_t>(std::min<int64_t>(top, h));
    out.bottom_ = static_cast<int32_t>(std::max<int64_t>(bottom, out.top_));
    out.rowFirst_.reserve(static_cast<size_t>(out.bottom_ - out.top_) + 1);
    if (!k.Failed) k.Build = std::make_unique<CharmLaidBuild>(out, std::max(w, 1), maxBytes);
}

CharmLayerComposing::~CharmLayerComposing() = default;

bool CharmLayerComposing::Done() const { return !work_->Failed && work_->Next >= work_->Bottom; }

bool CharmLayerComposing::Failed() const { return work_->Failed; }

int32_t CharmLayerComposing::Bands() const {
    const int64_t rows = std::max<int64_t>(work_->Bottom - work_->Top, 0);
    return static_cast<int32_t>((rows + kCharmLayBandRows - 1) / kCharmLayBandRows);
}

bool CharmLayerComposing::Lay(QImage& view, const std::vector<CharmLayPiece>& pieces, int32_t bands) {
    Work& k = *work_;
    if (view.isNull() || view.format() != QImage::Format_RGB32 || view.width() != k.W || view.height() != k.H)
        return false;
    const int32_t w = view.width();
    // Its own (the laying below writes to the same pixels).
    const uchar* const base = view.bits();
    const qsizetype stride = view.bytesPerLine();
    std::vector<uint32_t>& active = k.Active;
    int32_t composed = 0;
    for (int64_t b0 = k.Top; b0 < k.Bottom; b0 += kCharmLayBandRows) {
        const int64_t b1 = std::min(k.Bottom, b0 + kCharmLayBandRows);
        const int32_t from = static_cast<int32_t>(b0), to = static_cast<int32_t>(b1);
        active.clear();
        // The band laid as CharmLayPiecesInBands lays it.
        for (size_t i = 0; i < pieces.size(); ++i) {
            const CharmLayPiece& p = pieces[i];
            if (p.Bottom <= b0 || p.Top >= b1) continue;
            active.push_back(static_cast<uint32_t>(i));
            if (p.Tile != nullptr) CharmTileRunsLay(view, p.X, p.Y, p.W, p.H, *p.Tile, from, to);
            else PictureScaleLumaRunsOnto(view, p.X, p.Y, *p.Shadow, p.Band, from, to);
        }
        if (k.Failed || b0 != k.Next || composed >= bands) continue;
        ++composed;
        for (int64_t y = b0; y < b1; ++y) {
            k.Out.rowFirst_.push_back(static_cast<uint32_t>(k.Out.spans_.size()));
            const uint32_t* const laid = reinterpret_cast<const uint32_t*>(base + stride * y);
            if (!k.Build->Row(pieces, active, y, w, laid)) k.Failed = true;
        }
        if (!k.Failed && !k.Build->WithinMemory()) k.Failed = true;
        k.Next = b1;
    }
    if (k.Failed) {
        k.Build.reset();
        k.Out = CharmComposedLayer{};
    } else if (composed > 0 && k.Next < k.Bottom && !k.Reserved) {
        // After the first share: room for the rest at the rows' pace so
        // far, so that the layer is not grown (and copied) on the way.
        k.Reserved = true;
        const double whole = static_cast<double>(k.Bottom - k.Top) / static_cast<double>(k.Next - k.Top) * 1.125;
        k.Out.data_.reserve(static_cast<size_t>(static_cast<double>(k.Out.data_.size()) * whole) + 64);
        k.Out.spans_.reserve(static_cast<size_t>(static_cast<double>(k.Out.spans_.size()) * whole) + 64);
    }
    return true;
}

CharmComposedLayer CharmLayerComposing::Take() {
    Work& k = *work_;
    if (!Done()) return CharmComposedLayer{};
    CharmComposedLayer out = std::move(k.Out);
    k.Build.reset();
    k.Failed = true;   // taken
    out.rowFirst_.push_back(static_cast<uint32_t>(out.spans_.size()));
    // Grown on the way: given back when much is left over.
    if (out.data_.capacity() > out.data_.size() + out.data_.size() / 4) out.data_.shrink_to_fit();
    if (out.spans_.capacity() > out.spans_.size() + out.spans_.size() / 4) out.spans_.shrink_to_fit();
    out.valid_ = true;
    return out;
}

CharmComposedLayer CharmComposedLayer::LaidOf(QImage& view, const std::vector<CharmLayPiece>& pieces,
                                              size_t maxBytes) {
    if (view.isNull() || view.format() != QImage::Format_RGB32) return CharmComposedLayer{};
    CharmLayerComposing composing(pieces, view.width(), view.height(), maxBytes);
    composing.Lay(view, pieces, INT32_MAX);
    return composing.Take();
}

CharmComposedLayer CharmComposedLayer::Of(const std::vector<CharmLayPiece>& pieces, int32_t w, int32_t h,
                                          size_t maxBytes) {
    CharmComposedLayer out;
    if (w < 1 || h < 1) return out;
    for (const CharmLayPiece& p : pieces) {
        if (p.Tile != nullptr ? p.Tile->Id == 0 || p.Tile->RowFirst.size() != static_cast<size_t>(p.Tile->Height) + 1
                              : p.Shadow == nullptr || p.Shadow->Id == 0 || !p.Shadow->Valid)
            return out;
    }
    out.w_ = w;
    out.h_ = h;
    const auto [top, bottom] = PiecesRows(pieces, h);
    out.top_ = static_cast<int32_t>(std::min<int64_t>(top, h));
    out.bottom_ = static_cast<int32_t>(std::max<int64_t>(bottom, out.top_));
    out.rowFirst_.reserve(static_cast<size_t>(out.bottom_ - out.top_) + 1);
    CharmLayerBuild build(out, w, maxBytes);
    for (int64_t y = out.top_; y < out.bottom_; ++y) {
        out.rowFirst_.push_back(static_cast<uint32_t>(out.spans_.size()));
        if (!build.Row(pieces, y, w)) return CharmComposedLayer{};
    }
    out.rowFirst_.push_back(static_cast<uint32_t>(out.spans_.size()));
    out.spans_.shrink_to_fit();
    out.data_.shrink_to_fit();
    out.valid_ = true;
    return out;
}

size_t CharmComposedLayer::Bytes() const {
    size_t n = sizeof(*this) + rowFirst_.capacity() * sizeof(uint32_t) + spans_.capacity() * sizeof(Span) +
               data_.capacity() * sizeof(uint32_t);
    for (const Chain& c : chains_) n += sizeof(Chain) + c.Steps.capacity();
    return n;
}

bool CharmComposedLayer::Lay(QImage& view) const {
    if (!valid_ || view.isNull() || view.format() != QImage::Format_RGB32 || view.width() != w_ ||
        view.height() != h_)
        return false;
    LumaScaler scalers[4] = {LumaScaler(0), LumaScaler(1), LumaScaler(2), LumaScaler(3)};
    uchar* const base = view.bits();
    const qsizetype stride = view.bytesPerLine();
    const uint32_t* const data = data_.data();
    for (int32_t y = top_; y < bottom_; ++y) {
        uint32_t* const row = reinterpret_cast<uint32_t*>(base + stride * y);
        const uint32_t first = rowFirst_[static_cast<size_t>(y - top_)];
        const uint32_t last = rowFirst_[static_cast<size_t>(y - top_) + 1];
        for (uint32_t i = first; i < last; ++i) {
            const Span& s = spans_[i];
            uint32_t* const d = row + s.X;
            const size_t n = static_cast<size_t>(s.Len);
            const uint32_t* const w = data + s.Offset;
            if (y + kPrefetchRows < bottom_) {
                // The same columns a few rows below asked for ahead: the
                // runs of a row are short, too short for the processor to
                // see them coming.
                const uchar* const below = reinterpret_cast<const uchar*>(d) + stride * kPrefetchRows;
                for (size_t k = 0; k < n; k += 16) __builtin_prefetch(below + 4 * k, 1, 3);
            }
            if (s.Kind == kOwnFill) {
                CharmRunFill(d, n, w[0]);
                continue;
            }
            if (s.Kind == kOwnCopy) {
                std::memcpy(d, w, n * sizeof(uint32_t));
                continue;
            }
            const Chain& chain = chains_[s.Chain];
            if (chain.Steps.size() == 1 && chain.Steps[0] == kEdge) {
                CharmRunBlend(d, w, n);
            } else if (chain.Steps.size() == 1) {
                LumaScaler& scaler = scalers[chain.Steps[0] - kShade];
                for (size_t k = 0; k < n; ++k) d[k] = scaler.Pixel(static_cast<int>(w[k]), d[k]);
            } else {
                const uint32_t* p = w;
                for (size_t k = 0; k < n; ++k) {
                    uint32_t v = d[k];
                    for (const uint8_t step : chain.Steps) {
                        if (step == kEdge) {
                            v = (p[0] & v) | p[1] | 0xFF000000u;
                            p += 2;
                        } else {
                            v = scalers[step - kShade].Pixel(static_cast<int>(p[0]), v);
                            p += 1;
                        }
                    }
                    d[k] = v;
                }
            }
        }
    }
    return true;
}

bool CharmLayerStore::Lay(QImage& view, const std::vector<CharmLayPiece>& pieces) {
    if (view.isNull() || view.format() != QImage::Format_RGB32 || pieces.empty()) return false;
    keys_.clear();
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
    for (const CharmLayPiece& p : pieces) {
        Key k;
        k.Id = p.Tile != nullptr ? p.Tile->Id : p.Shadow != nullptr ? p.Shadow->Id : 0;
        if (k.Id == 0) return false;
        k.X = p.X;
        k.Y = p.Y;
        if (p.Tile != nullptr) {
            k.W = p.W;
            k.H = p.H;
        } else {
            k.Band = p.Band;
        }
        mix(k.Id);
        mix((uint64_t(uint32_t(k.X)) << 32) | uint32_t(k.Y));
        mix((uint64_t(uint32_t(k.W)) << 32) | uint32_t(k.H));
        mix(uint32_t(k.Band));
        keys_.push_back(k);
    }
    const int32_t w = view.width(), h = view.height();
    auto it = std::find_if(lists_.begin(), lists_.end(), [&](const Entry& e) {
        return e.Hash == hash && e.W == w && e.H == h && e.Keys == keys_;
    });
    if (it == lists_.end()) {
        // Met for the first time: noted, laid piece by piece.
        Entry e;
        e.Keys = keys_;
        e.Hash = hash;
        e.W = w;
        e.H = h;
        lists_.push_front(std::move(e));
        Trim();
        return false;
    }
    lists_.splice(lists_.begin(), lists_, it);
    Entry& e = lists_.front();
    if (e.Layer == nullptr) {
        if (e.Refused) return false;
        // Laid again: laid piece by piece once more, a share of its layer
        // composed on the way.
        if (e.Composing == nullptr) e.Composing = std::make_unique<CharmLayerComposing>(pieces, w, h, limit_ / 2);
        CharmLayerComposing& composing = *e.Composing;
        const int32_t share = std::max(kComposeBandsLeast, (composing.Bands() + kComposeShares - 1) / kComposeShares);
        if (!composing.Lay(view, pieces, share)) return false;
        if (!composing.Done() && !composing.Failed()) return true;
        auto layer = std::make_unique<CharmComposedLayer>(composing.Take());
        e.Composing.reset();
        ++Composed;
        if (!layer->Valid() || layer->Bytes() > limit_ / 2) {
            e.Refused = true;
            ++Refused;
            return true;
        }
        bytes_ += layer->Bytes();
        e.Layer = std::move(layer);
        ++Laid;
        Trim();
        return true;
    }
    if (!e.Layer->Lay(view)) return false;
    ++Laid;
    return true;
}

void CharmLayerStore::Trim() {
    // The lists remembered: a few views' worth.
    constexpr size_t kLists = 8;
    while (!lists_.empty() && (lists_.size() > kLists || bytes_ > limit_)) {
        Entry& last = lists_.back();
        if (last.Layer != nullptr) bytes_ -= last.Layer->Bytes();
        lists_.pop_back();
    }
}

void CharmLayerStore::Clear() {
    lists_.clear();
    bytes_ = 0;
}

void CharmLayerStore::SetLimit(size_t bytes) {
    limit_ = bytes;
    Trim();
}

size_t CharmLayerStore::Count() const {
    return static_cast<size_t>(std::count_if(lists_.begin(), lists_.end(),
                                             [](const Entry& e) { return e.Layer != nullptr; }));
}

CharmLayerStore& CharmLayers() {
    static CharmLayerStore store;
    return store;
}

} // namespace tme
