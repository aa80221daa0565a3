// The cell layer of a view: a tile sheet of the used cell records, composed
// onto the view cell by cell with a mask and a colour transfer.
#include "render/b_CellStitches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/b_Controls.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/c_Object.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "core/c_GradFill.h"
#include "render/b_CellSymbols.h"
#include "render/b_CellTiles.h"
#include "render/b_GridLines.h"
#include "render/b_TextureTiles.h"
#include "render/b_TintTables.h"
#include "render/b_ViewColors.h"

namespace tme {

namespace {

enum class Area { Whole, RegionOwn, RegionOther, Borrowed, Own, Other };

// The cells one drawing places: (cell value, target column, target row).
struct CellWalk {
    const c_Object& o;
    const CellLayerView& v;
    const RenderFlags& r;
    Area area;
    int32_t p, q;

    int16_t ObjectCell(int32_t x, int32_t y) const {
        return o.CellGrid.InBounds(x, y) ? o.CellGrid(x, y) : int16_t(0);
    }
    // The grid's row y (x from 1 at index 0), or null outside the grid.
    const int16_t* GridRow(int32_t y) const {
        if (y < 1 || y > o.CellGrid.Height() || o.CellGrid.Width() < 1) return nullptr;
        return o.CellGrid.Cells().data() + static_cast<size_t>(y - 1) * static_cast<size_t>(o.CellGrid.Width());
    }
    // The cell at x of such a row (0 outside the grid).
    int16_t RowCell(const int16_t* row, int32_t x) const {
        return row && x >= 1 && x <= o.CellGrid.Width() ? row[x - 1] : int16_t(0);
    }

    template <typename F>
    void Each(F&& fn) const {
        const int32_t W = o.Width, H = o.Height;
        switch (area) {
        case Area::Whole:
            for (int32_t y = 1; y <= H; ++y)
                for (int32_t x = 1; x <= W; ++x) fn(ObjectCell(x, y), p + x - 1, q + y - 1);
            break;
        case Area::RegionOwn:
            for (int32_t y = 1; y <= r.CellsY; ++y)
                for (int32_t x = 1; x <= r.CellsX; ++x)
                    fn(ObjectCell(r.OriginX + x, r.OriginY + y), x - 1, y - 1);
            break;
        case Area::RegionOther:
            for (int32_t y = 1; y <= H; ++y) {
                if (!Between(q + y - r.OriginY, 1, r.CellsY)) continue;
                for (int32_t x = 1; x <= W; ++x)
                    if (Between(p + x - r.OriginX, 1, r.CellsX))
                        fn(ObjectCell(x, y), x - r.OriginX + p - 1, y - r.OriginY + q - 1);
            }
            break;
        case Area::Borrowed:
            for (int32_t y = 1; y <= H; ++y)
                for (int32_t x = 1; x <= W; ++x) fn(ObjectCell(x, y), x - 1, y - 1);
            break;
        case Area::Own:
            for (int32_t y = 1; y <= v.VisibleRows; ++y) {
                const int16_t* row = GridRow(v.OriginY + y);
                for (int32_t x = 1; x <= v.VisibleCols; ++x) fn(RowCell(row, v.OriginX + x), x - 1, y - 1);
            }
            break;
        case Area::Other: {
            const int32_t pp = p - v.OriginX, qq = q - v.OriginY;
            const int32_t x0 = std::max<int32_t>(1, 1 - pp), x1 = std::min<int32_t>(v.VisibleCols - pp, W);
            const int32_t y0 = std::max<int32_t>(1, 1 - qq), y1 = std::min<int32_t>(v.VisibleRows - qq, H);
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x) fn(ObjectCell(x, y), x + pp - 1, y + qq - 1);
            break;
        }
        }
    }
};

// One cell composed onto the view straight on the rows of both pictures:
// the view AND the mask tile at (mx, my), OR the colour tile at (cx, cy),
// clipped to both pictures (the two block transfers in one pass).
void CellComposeRows(uchar* vbase, qsizetype vstride, int vw, int vh, const uchar* sbase, qsizetype sstride, int sw,
                     int sh, int x, int y, int w, int h, int mx, int my, int cx, int cy) {
    int ox0 = std::max({0, -x, -mx, -cx}), oy0 = std::max({0, -y, -my, -cy});
    int ox1 = std::min({w, vw - x, sw - mx, sw - cx}), oy1 = std::min({h, vh - y, sh - my, sh - cy});
    if (ox0 >= ox1 || oy0 >= oy1) return;
    for (int r = oy0; r < oy1; ++r) {
        uint32_t* d = reinterpret_cast<uint32_t*>(vbase + vstride * (y + r)) + x;
        const uint32_t* m = reinterpret_cast<const uint32_t*>(sbase + sstride * (my + r)) + mx;
        const uint32_t* c = reinterpret_cast<const uint32_t*>(sbase + sstride * (cy + r)) + cx;
        int i = ox0;
#if defined(__SSE2__)
        // Four pixels at a time (the cells of a printed page are tens of
        // pixels wide), the rest one by one.
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; i + 4 <= ox1; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_or_si128(_mm_and_si128(v, k), p), alpha));
        }
#endif
        for (; i < ox1; ++i) d[i] = (d[i] & m[i]) | c[i] | 0xFF000000u;
    }
}

// A short run of pixels copied: a cell's row of 4 to 16 pixels as two
// fixed-size copies from its two ends (overlapping in the middle), which the
// compiler lays as a few vector moves instead of a call per row.
inline void RunCopy(uint32_t* d, const uint32_t* c, size_t run) {
    if (run >= 8 && run <= 16) {
        std::memcpy(d, c, 8 * sizeof(uint32_t));
        std::memcpy(d + run - 8, c + run - 8, 8 * sizeof(uint32_t));
    } else if (run >= 4 && run < 8) {
        std::memcpy(d, c, 4 * sizeof(uint32_t));
        std::memcpy(d + run - 4, c + run - 4, 4 * sizeof(uint32_t));
    } else {
        std::memcpy(d, c, run * sizeof(uint32_t));
    }
}

// A short run of pixels composed: d AND the mask OR the colour, four pixels
// at a time, the rest one by one.
inline void RunMask(uint32_t* d, const uint32_t* m, const uint32_t* c, size_t run) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= run; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_and_si128(v, k), p));
    }
#endif
    for (; i < run; ++i) d[i] = (d[i] & m[i]) | c[i];
}

// The tiles of a kept sheet laid one after another for the cell copies: each
// tile's colour block with its alpha set and, unless its mask lets nothing
// of the view through, its mask block; with the part of the block that lies
// on the sheet. A cell is then composed from two short runs of memory (or a
// straight row copy) instead of rows scattered over the whole sheet.
struct PackedTiles {
    struct Tile {
        int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;   // the part of the block on the sheet
        bool Opaque = false;                   // the mask keeps nothing of the view
        bool Whole = false;                    // the whole block lies on the sheet
        size_t Colour = 0, Mask = 0;           // offsets into Pixels
    };
    bool Valid = false;
    int W = 0, H = 0;
    std::vector<Tile> Tiles;
    std::vector<uint32_t> Pixels;

    void Clear() {
        Valid = false;
        Tiles.clear();
        Pixels.clear();
    }
    // The tile whose mask block is at (mx, my) and colour block at (cx, cy).
    void Add(const QImage& sheet, int mx, int my, int cx, int cy) {
        Tile t;
        const int sw = sheet.width(), sh = sheet.height();
        t.X0 = std::max({0, -mx, -cx});
        t.Y0 = std::max({0, -my, -cy});
        t.X1 = std::min({W, sw - mx, sw - cx});
        t.Y1 = std::min({H, sh - my, sh - cy});
        t.Whole = t.X0 == 0 && t.Y0 == 0 && t.X1 == W && t.Y1 == H;
        t.Colour = Pixels.size();
        Pixels.resize(Pixels.size() + static_cast<size_t>(W) * static_cast<size_t>(H), 0u);
        bool opaque = true;
        for (int r = t.Y0; r < t.Y1; ++r) {
            const uint32_t* m = reinterpret_cast<const uint32_t*>(sheet.constScanLine(my + r)) + mx;
            const uint32_t* c = reinterpret_cast<const uint32_t*>(sheet.constScanLine(cy + r)) + cx;
            uint32_t* out = Pixels.data() + t.Colour + static_cast<size_t>(r) * static_cast<size_t>(W);
            for (int i = t.X0; i < t.X1; ++i) {
                out[i] = c[i] | 0xFF000000u;
                if ((m[i] & 0x00FFFFFFu) != 0) opaque = false;
            }
        }
        t.Opaque = opaque;
        if (!opaque) {
            t.Mask = Pixels.size();
            Pixels.resize(Pixels.size() + static_cast<size_t>(W) * static_cast<size_t>(H), 0u);
            for (int r = t.Y0; r < t.Y1; ++r) {
                const uint32_t* m = reinterpret_cast<const uint32_t*>(sheet.constScanLine(my + r)) + mx;
                std::copy(m + t.X0, m + t.X1,
                          Pixels.data() + t.Mask + static_cast<size_t>(r) * static_cast<size_t>(W) + t.X0);
            }
        }
        Tiles.push_back(t);
    }
    // The cell at (x, y) of the view: view AND mask OR colour, clipped as
    // CellComposeRows clips (an opaque tile's colour alone).
    void Compose(uchar* vbase, qsizetype vstride, int vw, int vh, size_t slot, int x, int y) const {
        const Tile& t = Tiles[slot];
        const int ox0 = std::max(t.X0, -x), oy0 = std::max(t.Y0, -y);
        const int ox1 = std::min(t.X1, vw - x), oy1 = std::min(t.Y1, vh - y);
        if (ox0 >= ox1 || oy0 >= oy1) return;
        const size_t run = static_cast<size_t>(ox1 - ox0);
        for (int r = oy0; r < oy1; ++r) {
            uint32_t* d = reinterpret_cast<uint32_t*>(vbase + vstride * (y + r)) + x + ox0;
            const size_t at = static_cast<size_t>(r) * static_cast<size_t>(W) + static_cast<size_t>(ox0);
            const uint32_t* c = Pixels.data() + t.Colour + at;
            if (t.Opaque) {
                RunCopy(d, c, run);
            } else {
                RunMask(d, Pixels.data() + t.Mask + at, c, run);
            }
        }
    }
};

// A short run of pixels composed from a held row h: h AND the mask OR the
// colour, four pixels at a time; a run that does not end on four has its
// last four composed again from the same pixels (no pixel left one by one).
inline void RunMaskFrom(uint32_t* d, const uint32_t* h, const uint32_t* m, const uint32_t* c, size_t run) {
#if defined(__SSE2__)
    if (run >= 4) {
        const auto four = [&](size_t i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
            const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_and_si128(v, k), p));
        };
        size_t i = 0;
        for (; i + 4 <= run; i += 4) four(i);
        if (i < run) four(run - 4);
        return;
    }
#endif
    for (size_t i = 0; i < run; ++i) d[i] = (h[i] & m[i]) | c[i];
}

// A short run of a tile's pixels copied four at a time, a run that does not
// end on four with its last four copied again.
inline void RunCopyFour(uint32_t* d, const uint32_t* c, size_t run) {
#if defined(__SSE2__)
    if (run >= 4) {
        const auto four = [&](size_t i) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i)));
        };
        size_t i = 0;
        for (; i + 4 <= run; i += 4) four(i);
        if (i < run) four(run - 4);
        return;
    }
#endif
    RunCopy(d, c, run);
}

// Pixels of a held row copied: the gap between two blocks (a pixel or two)
// by hand, longer runs by memcpy.
inline void HeldRun(uint32_t* d, const uint32_t* h, int n) {
    if (n <= 0) return;
    if (n == 1) {
        d[0] = h[0];
    } else if (n == 2) {
        d[0] = h[0];
        d[1] = h[1];
    } else {
        std::memcpy(d, h, static_cast<size_t>(n) * sizeof(uint32_t));
    }
}

#if defined(__SSE2__)
// A cell's rows of run >= 4 pixels each after a gap of one held pixel,
// written from d[r] (the gap) on: the gap and the first three pixels go in
// one store, the rest four at a time, the last four again from the same
// pixels. An opaque tile's colour (mask unused), else the held row AND mask
// OR colour. R: the run when known at compile time (0: run).
template <size_t R, bool Masked>
void GapAndRunRows(uint32_t* const* d, const uint32_t* const* h, int pos, const uint32_t* mask,
                   const uint32_t* colour, size_t bw, int rows, size_t run) {
    if constexpr (R != 0) run = R;
    const auto load = [](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto store = [](uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    for (int r = 0; r < rows; ++r) {
        uint32_t* const o = d[r] + pos;
        const uint32_t* const g = h[r] + pos;
        const uint32_t* const c = colour + static_cast<size_t>(r) * bw;
        if constexpr (!Masked) {
            store(o, _mm_or_si128(_mm_slli_si128(load(c), 4), _mm_cvtsi32_si128(static_cast<int>(g[0]))));
            size_t i = 3;
            for (; i + 4 <= run; i += 4) store(o + 1 + i, load(c + i));
            if (i < run) store(o + 1 + run - 4, load(c + run - 4));
        } else {
            const uint32_t* const m = mask + static_cast<size_t>(r) * bw;
            const __m128i keep = _mm_or_si128(_mm_slli_si128(load(m), 4), _mm_cvtsi32_si128(-1));
            store(o, _mm_or_si128(_mm_and_si128(load(g), keep), _mm_slli_si128(load(c), 4)));
            const auto four = [&](size_t i) {
                store(o + 1 + i, _mm_or_si128(_mm_and_si128(load(g + 1 + i), load(m + i)), load(c + i)));
            };
            size_t i = 3;
            for (; i + 4 <= run; i += 4) four(i);
            if (i < run) four(run - 4);
        }
    }
}

using GapAndRunFn = void (*)(uint32_t* const*, const uint32_t* const*, int, const uint32_t*, const uint32_t*, size_t,
                             int, size_t);

// The kernel of a run: runs of 4 .. 20 pixels (cells of 5 .. 21 pixels)
// with their length built in, longer ones by the general loop.
template <bool Masked, size_t... I>
constexpr std::array<GapAndRunFn, sizeof...(I)> GapAndRunTable(std::index_sequence<I...>) {
    return {(I < 4 ? &GapAndRunRows<0, Masked> : &GapAndRunRows<I, Masked>)...};
}
constexpr auto kGapAndRunOpaque = GapAndRunTable<false>(std::make_index_sequence<21>{});
constexpr auto kGapAndRunMasked = GapAndRunTable<true>(std::make_index_sequence<21>{});

inline GapAndRunFn GapAndRunFor(bool masked, size_t run) {
    if (run < kGapAndRunOpaque.size()) return masked ? kGapAndRunMasked[run] : kGapAndRunOpaque[run];
    return masked ? &GapAndRunRows<0, true> : &GapAndRunRows<0, false>;
}
#endif

// A cell of a band written in one pass: where its block begins on the
// view's rows, how much of it lies on the view, and its tile's colour and
// mask blocks (no mask: the tile keeps nothing of the view).
struct BandCell {
    int X = 0;
    int Run = 0;
    const uint32_t* Colour = nullptr;
    const uint32_t* Mask = nullptr;
};

// A tile's colour and mask blocks as a band's cells take them (no mask:
// the tile keeps nothing of the view).
struct BandTile {
    const uint32_t* Colour = nullptr;
    const uint32_t* Mask = nullptr;
};

// The cells of one band: the grid row's cells of columns colFirst ..
// colEnd - 1 (row[originX + i] the cell of column i) whose record has a tile (tileOf:
// its place among tiles plus one, 0: none), left to right, each cut to the
// view's width vw. Returns how many cells have a tile, on the view or past
// its right edge. (Kept apart from the cell layer's drawing, whose many
// values would leave this loop few registers.)
[[gnu::noinline]] int32_t BandCellsOf(std::vector<BandCell>& cells, const int16_t* row, int32_t originX,
                                      int32_t colFirst, int32_t colEnd, size_t records, const uint16_t* tileOf, const BandTile* tiles,
                                      const int32_t* px, int vw, int bw) {
    cells.clear();
    int32_t placed = 0;
    for (int32_t i = colFirst; i < colEnd; ++i) {
        const int16_t c = row[originX + i];
        if (c <= 0 || static_cast<size_t>(c) >= records) continue;
        const uint16_t t = tileOf[c];
        if (t == 0) continue;
        const BandTile& b = tiles[t - 1];
        if (!b.Colour) continue;
        ++placed;
        const int x = px[i];
        if (x < vw) cells.push_back({x, std::min(bw, vw - x), b.Colour, b.Mask});
    }
    return placed;
}

// The view's pixel rows y .. y + rows - 1, all held, written from their held
// contents with the band's cells (left to right, apart) over them: cell by
// cell, the held rows' pixels between it and the one before and the tile's
// rows (over the held rows through its mask); then the held rows after the
// last cell. The rows count as laid then. Every pixel is written once, and
// each tile is read once, row after row. to and from: room for the rows'
// pointers. (Kept out of the cell layer's drawing, whose many values would
// leave its loops few registers.)
[[gnu::noinline]] void BandOnePass(GridFillPending& left, uchar* vbase, qsizetype vstride, int vw, int y,
                                   int rows, int bw, const std::vector<BandCell>& cells,
                                   std::vector<uint32_t*>& to, std::vector<const uint32_t*>& from) {
    to.resize(static_cast<size_t>(rows));
    from.resize(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        uint8_t& of = left.RowOf[static_cast<size_t>(y + r)];
        from[static_cast<size_t>(r)] = left.Rows[of].data();
        to[static_cast<size_t>(r)] = reinterpret_cast<uint32_t*>(vbase + vstride * (y + r));
        of = kGridRowLaid;
    }
    uint32_t* const* const d = to.data();
    const uint32_t* const* const h = from.data();
    int pos = 0;
    for (const BandCell& e : cells) {
        const int gap = e.X - pos;
        const size_t run = static_cast<size_t>(e.Run);
#if defined(__SSE2__)
        if (gap == 1 && run >= 4) {
            GapAndRunFor(e.Mask != nullptr, run)(d, h, pos, e.Mask, e.Colour, static_cast<size_t>(bw), rows, run);
            pos = e.X + e.Run;
            continue;
        }
#endif
        if (e.Mask) {
            for (int r = 0; r < rows; ++r) {
                const size_t at = static_cast<size_t>(r) * static_cast<size_t>(bw);
                HeldRun(d[r] + pos, h[r] + pos, gap);
                RunMaskFrom(d[r] + e.X, h[r] + e.X, e.Mask + at, e.Colour + at, run);
            }
        } else {
            for (int r = 0; r < rows; ++r) {
                const size_t at = static_cast<size_t>(r) * static_cast<size_t>(bw);
                HeldRun(d[r] + pos, h[r] + pos, gap);
                RunCopyFour(d[r] + e.X, e.Colour + at, run);
            }
        }
        pos = e.X + e.Run;
    }
    for (int r = 0; r < rows; ++r) HeldRun(d[r] + pos, h[r] + pos, vw - pos);
}

// Pixel rows [y0, y1) of the sheet filled with the colour over its width.
void SheetRowsFill(DrawSurface& sheet, int y0, int y1, Color c) {
    const RECT rc{0, y0, sheet.PixelWidth(), y1};
    FillRect(sheet.hDC(), rc, CreateSolidBrush(c));
}

// A sheet of `across` tiles a row and rows + 1 tile rows made blank: black
// colour rows, white mask rows.
void SheetBlankDraw(DrawSurface& tiles, int32_t across, int32_t rows, float zoomX, float zoomY) {
    tiles.ClearPicture();
    tiles.SetSize(static_cast<float>(across) * zoomX, 2.0f * zoomY * static_cast<float>(rows + 1));
    tiles.SetBackColor(Color(0));
    for (int32_t t = 1; t <= rows + 1; ++t) {
        const float top = static_cast<float>(2 * t - 1) * zoomY;
        const int y0 = static_cast<int>(std::nearbyint(top / TwipsPerPixelY));
        const int y1 = static_cast<int>(std::nearbyint((top + zoomY - TwipsPerPixelY) / TwipsPerPixelY));
        SheetRowsFill(tiles, y0, y1 + 1, Color(0xFFFFFF));
    }
}

// The block tiles of one record at sheet place (a, b) (0-based; the colour
// tile in row b, its mask in row b + 1).
void TileBlocksDraw(DrawSurface& tiles, const c_Object& object, const CellRecord& rec, int16_t a, int16_t b,
                    float zoomX, float zoomY, int16_t gridGap, int16_t kind, int16_t colorChoice, int16_t symbols) {
    int16_t cut = 0;
    if (kind == 3 && rec.PenTL > 0 && static_cast<size_t>(rec.PenTL) < object.Pens.size())
        cut = object.Pens[static_cast<size_t>(rec.PenTL)].LHCut;
    StitchMaskDraw(tiles, static_cast<int16_t>(a + 1), static_cast<int16_t>(b + 2), zoomX, zoomY, rec, gridGap, kind,
                   cut);
    StitchColorDraw(tiles, colorChoice, symbols, static_cast<int16_t>(a + 1), static_cast<int16_t>(b + 1), zoomX, zoomY,
                    object.Pens, rec, gridGap, 0, kind, cut);
}

// Tiles a sheet row holds (about 2000 pixels) for cells zoomX twips wide.
int32_t TilesPerSheetRow(float zoomX) { return std::max<int32_t>(1, CLng(TwipsPerPixelX * 2000.0f / zoomX)); }

// The tile sheet's measures for cells of zoomX x zoomY twips: a cell's size
// in pixels, the tiles of a sheet row, and how many tile rows fit the
// sheet's cap (a row's width by the height of a pair of rows).
struct SheetLayout {
    float CellW, CellH;
    int32_t TilesPerRow;
    int64_t RowsFit;
};
SheetLayout SheetLayoutOf(float zoomX, float zoomY) {
    SheetLayout l;
    l.CellW = zoomX / TwipsPerPixelX;
    l.CellH = zoomY / TwipsPerPixelY;
    l.TilesPerRow = TilesPerSheetRow(zoomX);
    const int64_t rowW = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(l.TilesPerRow * l.CellW)) + 1);
    const int64_t pairH = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(2.0f * l.CellH)) + 1);
    l.RowsFit = std::max<int64_t>(1, static_cast<int64_t>(CellSheetMaxBytes) / (4 * rowW * pairH));
    return l;
}

// Everything a screen drawing's tiles are made of besides the records and
// the pens: two drawings with equal keys draw equal tiles at equal places.
struct CellSheetKey {
    float ZoomX = 0.0f, ZoomY = 0.0f, TppX = 0.0f, TppY = 0.0f;
    int16_t Gap = 0, Style = 0, ColorChoice = 0, Symbols = 0, Kind = 0, ScaleMode = 0;
    bool PenNumbers = false;
    int32_t PerRow = 0, Rows = 0;
    uint32_t Fonts = 0;
    bool operator==(const CellSheetKey&) const = default;
};

// The tile sheet of the last screen drawing of a pattern window's own cells,
// kept with what it was drawn from: the next drawing lays its cells from it
// and draws only the tiles of records that come after the kept ones.
struct KeptCellSheet {
    bool Valid = false;
    CellSheetKey Key;
    std::vector<PalEnt> Pens;
    std::vector<std::array<GradVertexColor, 2>> Shades;
    std::vector<CellRecord> Slots;   // the records in sheet order
    DrawSurface Sheet;
    PackedTiles Packed;              // the sheet's tiles laid out for the copies
};

KeptCellSheet& KeptSheet() {
    static KeptCellSheet kept;
    return kept;
}

CellSheetKey SheetKeyOf(float zoomX, float zoomY, int16_t gridGap, const CellLayerView& view, int16_t symbols,
                        int16_t kind, int16_t scaleMode, int32_t perRow, size_t used) {
    CellSheetKey key;
    key.ZoomX = zoomX;
    key.ZoomY = zoomY;
    key.TppX = TwipsPerPixelX;
    key.TppY = TwipsPerPixelY;
    key.Gap = gridGap != 0 ? int16_t(1) : int16_t(0);
    key.Style = CfgDispStyl;
    key.ColorChoice = view.ColorChoice;
    key.Symbols = symbols;
    key.Kind = kind;
    key.ScaleMode = scaleMode;
    key.PenNumbers = PenNumbersShown();
    key.PerRow = perRow;
    key.Rows = static_cast<int32_t>((static_cast<int64_t>(used) - 1) / perRow);
    key.Fonts = SymbolFontGeneration();
    return key;
}

bool ShadesEqual(const std::vector<std::array<GradVertexColor, 2>>& a,
                 const std::vector<std::array<GradVertexColor, 2>>& b) {
    const auto same = [](const GradVertexColor& x, const GradVertexColor& y) {
        return x.Red == y.Red && x.Green == y.Green && x.Blue == y.Blue;
    };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i][0], b[i][0]) || !same(a[i][1], b[i][1])) return false;
    return true;
}

// The records the walk's cells use, numbered in record order (-1 for a
// record no drawn cell uses); usedCount is how many are used.
std::vector<int32_t> UsedRecordSlots(const CellWalk& walk, size_t records, size_t& usedCount) {
    std::vector<int32_t> slot(records, -1);
    usedCount = 0;
    if (walk.area == Area::Own && CellRecordsByRowOn && records > 0) {
        // The window's own cells, row by row of the grid: each record met
        // marked in a byte a record (a cell without a record marks record 0,
        // which no cell uses), then the marked ones numbered in record order.
        std::vector<uint8_t> used(records, 0);
        const CellLayerView& v = walk.v;
        const int32_t gridW = walk.o.CellGrid.Width();
        const int32_t x0 = std::max<int32_t>(1, v.OriginX + 1);
        const int32_t x1 = std::min<int32_t>(gridW, v.OriginX + v.VisibleCols);
        for (int32_t y = 1; y <= v.VisibleRows && x0 <= x1; ++y) {
            const int16_t* row = walk.GridRow(v.OriginY + y);
            if (!row) continue;
            for (int32_t x = x0; x <= x1; ++x) {
                const int16_t c = row[x - 1];
                used[c > 0 && static_cast<size_t>(c) < records ? static_cast<size_t>(c) : 0u] = 1;
            }
        }
        used[0] = 0;
        int32_t next = 0;
        for (size_t k = 0; k < records; ++k)
            if (used[k] != 0) slot[k] = next++;
        usedCount = static_cast<size_t>(next);
        return slot;
    }
    walk.Each([&](int16_t c, int32_t, int32_t) {
        if (c <= 0 || static_cast<size_t>(c) >= records) return;
        if (slot[static_cast<size_t>(c)] < 0) slot[static_cast<size_t>(c)] = 0, ++usedCount;
    });
    int32_t next = 0;
    for (size_t k = 0; k < records; ++k)
        if (slot[k] >= 0) slot[k] = next++;
    return slot;
}

// The records of slot (as UsedRecordSlots numbers them) in slot order:
// slot[list[s]] == s.
std::vector<int32_t> RecordsInSlotOrder(const std::vector<int32_t>& slot, size_t usedCount) {
    std::vector<int32_t> list(usedCount, 0);
    for (size_t k = 0; k < slot.size(); ++k)
        if (slot[k] >= 0) list[static_cast<size_t>(slot[k])] = static_cast<int32_t>(k);
    return list;
}

} // namespace

void CellSheetKeptRelease() {
    KeptCellSheet& k = KeptSheet();
    k.Valid = false;
    k.Slots.clear();
    k.Pens.clear();
    k.Shades.clear();
    k.Packed.Clear();
    PictureClear(k.Sheet);
    k.Sheet.SetPixelSize(1, 1);
}

DrawSurface& CellSheetShared() {
    if (CellSheetBuffer) return *CellSheetBuffer;
    static std::unique_ptr<DrawSurface> own;
    if (!own) own = std::make_unique<DrawSurface>();
    return *own;
}

void DrawUnderItems(c_Object& object, DrawSurface& viewBox, DrawSurface*& workBox, float zoomX, float zoomY,
                    int16_t gridGap, int16_t placeX, int16_t placeY, const CellLayerView& view,
                    const RenderFlags& render, PixelMaskGrid* pixelMask) {
    CellLayerLastStats = CellLayerStats{};
    // Rows of the view's base layer left to these cells are laid, whichever
    // way the drawing ends.
    struct RowsLeftFlush {
        ~RowsLeftFlush() { GridFillFlush(); }
    } rowsLeftFlush;
    // 1. Placement.
    const int32_t p = placeX != 0 ? placeX - 1 : 0;
    const int32_t q = placeY != 0 ? placeY - 1 : 0;
    const bool own = object.ObjectId == view.PatternObject;

    // 2. A placed or floating object's pixel mask, made anew.
    if (!own && render.ForPrint == 0 && render.Active == 0 && pixelMask) {
        const int32_t w = CLng(viewBox.Width()) / CLng(TwipsPerPixelX);
        const int32_t h = CLng(viewBox.Height()) / CLng(TwipsPerPixelY);
        pixelMask->Reset(w, h);
    }

    // 3. The work box.
    const bool borrowed = workBox == nullptr;
    if (borrowed) workBox = &CellSheetShared();
    DrawSurface& sheet = *workBox;

    // 4, 5. View colours; embroidery and quilting have no cell stitches.
    const bool emb = object.ClassIsTyp(0) != 0;
    if (CfgDispStyl > 0 || (Between(CfgDspEmb3D, 2, 3) && emb))
        DrawGetViewColors(object, CfgDispStyl, borrowed ? int16_t(-1) : int16_t(0), view, render);
    if (emb) return;
    if (!(zoomX > 0.0f) || !(zoomY > 0.0f)) return;

    // Which cells are drawn.
    Area area;
    if (render.Active != 0 && render.CellsX == 0) area = Area::Whole;
    else if (render.Active != 0) area = own ? Area::RegionOwn : Area::RegionOther;
    else if (borrowed) area = Area::Borrowed;
    else if (own) area = Area::Own;
    else area = Area::Other;
    const CellWalk walk{object, view, render, area, p, q};

    // The records the drawn cells use, numbered in record order.
    const size_t records = object.CellRecords.size();
    size_t usedCount = 0;
    const std::vector<int32_t> slot = UsedRecordSlots(walk, records, usedCount);
    const std::vector<int32_t> usedRecords = RecordsInSlotOrder(slot, usedCount);

    // 6. Tiles per sheet row (about 2000 pixels), and how many rows fit the cap.
    const SheetLayout layout = SheetLayoutOf(zoomX, zoomY);
    const float cw = layout.CellW, ch = layout.CellH;
    const int32_t n = layout.TilesPerRow;
    const int64_t rowsFit = layout.RowsFit;
    const int64_t perBatch = std::max<int64_t>(1, std::min<int64_t>(rowsFit * n, static_cast<int64_t>(usedCount)));
    const int32_t batches = usedCount == 0 ? 0 : static_cast<int32_t>((static_cast<int64_t>(usedCount) + perBatch - 1) / perBatch);
    const int32_t rowsMax = static_cast<int32_t>((perBatch - 1) / n);   // last tile row of a full batch

    // 8. Cell geometry.
    StitchGeometrySet(zoomX, zoomY, static_cast<int16_t>(gridGap != 0 && render.Active == 0 ? -1 : 0));

    // 10. Kind: 0 cross stitch, 2 knitting, 3 latch hook.
    const int16_t kind = object.ClassIsTyp(-1);
    const bool realistic = CfgDispStyl == 4 && view.PictureSource == 0;
    const int16_t symbols = render.Active != 0 ? render.PictureSymbols : view.ShowSymbols;

    // 14, 15. Block size and the pixel positions of columns and rows.
    const int32_t g = (gridGap != 0 && render.NoGrid == 0) ? 1 : 0;
    const bool region = area == Area::RegionOwn || area == Area::RegionOther;
    const int32_t bw = region ? CLng(cw - static_cast<float>(g)) : static_cast<int32_t>(std::floor(cw - static_cast<float>(g) + 0.5f));
    const int32_t bh = region ? CLng(ch - static_cast<float>(g)) : static_cast<int32_t>(std::floor(ch - static_cast<float>(g) + 0.5f));
    int64_t N = std::max<int64_t>({static_cast<int64_t>(object.Width) + std::abs(p),
                                   static_cast<int64_t>(object.Height) + std::abs(q), static_cast<int64_t>(n),
                                   2 * static_cast<int64_t>(rowsMax) + 2, view.VisibleCols, view.VisibleRows,
                                   static_cast<int64_t>(render.CellsX), static_cast<int64_t>(render.CellsY)});
    std::vector<int32_t> PX(static_cast<size_t>(N) + 1), PY(static_cast<size_t>(N) + 1);
    for (int64_t i = 0; i <= N; ++i) {
        PX[static_cast<size_t>(i)] = CLng(static_cast<float>(i) * cw + static_cast<float>(g));
        PY[static_cast<size_t>(i)] = CLng(static_cast<float>(i) * ch + static_cast<float>(g));
    }

    bool stitchesRan = false;
    bool firstRealistic = true;
    bool texturesUsable = true;
    Dc& viewDc = viewBox.hDC();
    // A screen drawing of the window's own cells whose tiles fit one sheet
    // keeps its sheet for the next drawing.
    const bool keep = CellSheetKeepOn && area == Area::Own && render.Active == 0 && render.ForPrint == 0 &&
                      !realistic && batches == 1;
    const bool shadedStyle = CfgDispStyl == 1 || CfgDispStyl == 2;
    KeptCellSheet* kept = keep ? &KeptSheet() : nullptr;
    std::vector<CellRecord> slotRecords;
    CellSheetKey key;
    if (keep) {
        slotRecords.reserve(usedCount);
        for (const int32_t k : usedRecords) slotRecords.push_back(object.CellRecords[static_cast<size_t>(k)]);
        key = SheetKeyOf(zoomX, zoomY, gridGap, view, symbols, kind, sheet.ScaleMode(), n, usedCount);
    } else if (area == Area::Own && render.Active == 0 && render.ForPrint == 0 && KeptSheet().Valid) {
        // A drawing of the window's cells that keeps nothing leaves no
        // sheet behind that a later one could take for its own.
        CellSheetKeptRelease();
    }
    // The kept tiles still good: those of the leading records, when nothing
    // else they were drawn from has changed.
    size_t reused = 0;
    if (kept && kept->Valid && kept->Key == key && kept->Slots.size() <= slotRecords.size() &&
        std::equal(kept->Slots.begin(), kept->Slots.end(), slotRecords.begin()) && kept->Pens == object.Pens &&
        (!shadedStyle || ShadesEqual(kept->Shades, GradVertexColors)))
        reused = kept->Slots.size();

    for (int32_t batch = 0; batch < batches; ++batch) {
        const int64_t first = static_cast<int64_t>(batch) * perBatch;
        const int64_t count = std::min<int64_t>(perBatch, static_cast<int64_t>(usedCount) - first);
        const int32_t rows = static_cast<int32_t>((count - 1) / n);
        DrawSurface& tiles = kept ? kept->Sheet : sheet;

        // 7. The sheet: black colour rows, white mask rows.
        if (kept && reused == 0) {
            kept->Valid = false;
            kept->Packed.Clear();
            kept->Sheet.SetScaleMode(key.ScaleMode);
        }
        if (!kept || reused == 0) SheetBlankDraw(tiles, n, rows, zoomX, zoomY);
        CellLayerLastStats.SheetPeakBytes =
            std::max<size_t>(CellLayerLastStats.SheetPeakBytes, static_cast<size_t>(tiles.Image().sizeInBytes()));
        ++CellLayerLastStats.Batches;
        CellLayerLastStats.TilesKept = static_cast<int32_t>(reused);

        // 11. The tiles of this batch's records (past the kept ones).
        const int32_t drawnBefore = CellLayerLastStats.TilesDrawn;
        for (int64_t s = std::max<int64_t>(first, static_cast<int64_t>(reused)); s < first + count; ++s) {
            const size_t k = static_cast<size_t>(usedRecords[static_cast<size_t>(s)]);
            const int32_t local = static_cast<int32_t>(s - first);
            const int16_t a = static_cast<int16_t>(local % n);
            const int16_t b = static_cast<int16_t>(2 * (local / n));
            const CellRecord& rec = object.CellRecords[k];
            bool drawn = false;
            if (realistic && texturesUsable) {
                drawn = StitchesDraw(tiles, view.ColorChoice, symbols, static_cast<int16_t>(a + 1),
                                     static_cast<int16_t>(b + 2), zoomX, zoomY, rec, object.Pens,
                                     firstRealistic ? int16_t(-1) : int16_t(0), view.CraftKind);
                firstRealistic = false;
                if (drawn) stitchesRan = true;
                else texturesUsable = false;   // no texture: the block tiles instead
            }
            if (!drawn) TileBlocksDraw(tiles, object, rec, a, b, zoomX, zoomY, gridGap, kind, view.ColorChoice, symbols);
            ++CellLayerLastStats.TilesDrawn;
        }

        // 13. The sheet's drawing is kept as its picture.
        if (!kept || CellLayerLastStats.TilesDrawn != drawnBefore) tiles.PictureFromImage();
        if (kept) {
            kept->Key = key;
            if (reused == 0) {
                kept->Pens = object.Pens;
                if (shadedStyle) kept->Shades = GradVertexColors;
                else kept->Shades.clear();
            }
            kept->Slots = std::move(slotRecords);
            kept->Valid = true;
            // The tiles laid out anew when any was drawn (a new tile may
            // reach into its neighbours' blocks).
            if (CellLayerLastStats.TilesDrawn != drawnBefore || !kept->Packed.Valid || kept->Packed.W != bw ||
                kept->Packed.H != bh || kept->Packed.Tiles.size() != kept->Slots.size())
                kept->Packed.Clear();
        }

        // 16, 17. Every drawn cell of this batch: mask AND, colour OR.
        const Dc& sheetDc = tiles.hDC();
        // Both colour pictures of 32 bits: the cells are composed on the
        // rows directly; otherwise through the block transfers.
        QImage& vimg = viewBox.ImageRef();
        const QImage& simg = tiles.Image();
        const bool direct = !vimg.isNull() && !simg.isNull() && vimg.format() == QImage::Format_RGB32 &&
                            simg.format() == QImage::Format_RGB32 && &vimg != &simg;
        uchar* const vbase = direct ? vimg.bits() : nullptr;
        const uchar* const sbase = direct ? simg.constBits() : nullptr;
        const qsizetype vstride = direct ? vimg.bytesPerLine() : 0, sstride = direct ? simg.bytesPerLine() : 0;
        const int vw = vimg.width(), vh = vimg.height(), sw = simg.width(), sh = simg.height();
        PackedTiles* packed = direct && kept && CellComposeLeanOn && bw > 0 && bh > 0 ? &kept->Packed : nullptr;
        if (packed && !packed->Valid) {
            packed->Clear();
            packed->W = bw;
            packed->H = bh;
            for (int32_t local = 0; local < static_cast<int32_t>(count); ++local) {
                const int32_t a = local % n, b = 2 * (local / n);
                packed->Add(simg, PX[static_cast<size_t>(a)], PY[static_cast<size_t>(b + 1)],
                            PX[static_cast<size_t>(a)], PY[static_cast<size_t>(b)]);
            }
            packed->Valid = true;
        }
        // Rows of the base layer left to the cells: each band of rows laid
        // just before its cells are composed on it (the cells come row by
        // row, top down); anything else lays them all first.
        const bool bands = packed && area == Area::Own && GridRowsHeld(viewBox);
        if (!bands) GridFillFlush();
        // The bands written in one pass each: whole pixels a cell, the
        // blocks apart, every tile whole, the held rows as wide as the view.
        bool onePass = bands && CellBandsOnePassOn && view.VisibleCols >= 1 && view.VisibleRows >= 1;
        if (onePass) {
            const int32_t pitchX = PX[1] - PX[0], pitchY = PY[1] - PY[0];
            onePass = PX[0] >= 0 && PY[0] >= 0 && bw <= pitchX && bh <= pitchY;
            for (int32_t i = 0; onePass && i < view.VisibleCols; ++i)
                onePass = PX[static_cast<size_t>(i) + 1] - PX[static_cast<size_t>(i)] == pitchX;
            for (int32_t j = 0; onePass && j < view.VisibleRows; ++j)
                onePass = PY[static_cast<size_t>(j) + 1] - PY[static_cast<size_t>(j)] == pitchY;
            for (const std::vector<uint32_t>& row : GridFillLeft.Rows)
                onePass = onePass && row.size() == static_cast<size_t>(vw);
            for (const PackedTiles::Tile& t : packed->Tiles) onePass = onePass && t.Whole;
            // (A batch's places are told apart by 16 bits.)
            onePass = onePass && count < 65535;
        }
        if (onePass) {
            GridFillPending& left = GridFillLeft;
            std::vector<BandCell> cells;
            cells.reserve(static_cast<size_t>(view.VisibleCols));
            std::vector<uint32_t*> to;
            std::vector<const uint32_t*> from;
            // Each record's tile in this batch, by a small index (its place
            // in the batch plus one; 0: none) that stays in the caches while
            // the view's rows stream past, and each tile's blocks.
            std::vector<BandTile> tilesOf(static_cast<size_t>(count));
            for (int64_t local = 0; local < count; ++local) {
                const PackedTiles::Tile& t = packed->Tiles[static_cast<size_t>(local)];
                tilesOf[static_cast<size_t>(local)] = {packed->Pixels.data() + t.Colour,
                                                       t.Opaque ? nullptr : packed->Pixels.data() + t.Mask};
            }
            std::vector<uint16_t> tileOfRecord(records, 0);
            for (int64_t s = first; s < first + count; ++s)
                tileOfRecord[static_cast<size_t>(usedRecords[static_cast<size_t>(s)])] = static_cast<uint16_t>(s - first + 1);
            // The columns of the view that lie on the grid.
            const int32_t colFirst = std::max<int32_t>(0, -view.OriginX);
            const int32_t colEnd = std::min<int32_t>(view.VisibleCols, object.CellGrid.Width() - view.OriginX);
            GridRowsLay(viewBox, 0, PY[0]);
            // The tile of column i of a grid row (its place in the batch), or -1.
            const auto tileOf = [&](const int16_t* gridRow, int32_t i) -> int64_t {
                const int16_t c = walk.RowCell(gridRow, view.OriginX + i + 1);
                if (c <= 0 || static_cast<size_t>(c) >= records) return -1;
                const int64_t s = slot[static_cast<size_t>(c)];
                return s < first || s >= first + count ? -1 : s - first;
            };
            for (int32_t j = 0; j < view.VisibleRows; ++j) {
                const int y = PY[static_cast<size_t>(j)];
                const int16_t* gridRow = walk.GridRow(view.OriginY + j + 1);
                const int32_t placed =
                    gridRow ? BandCellsOf(cells, gridRow, view.OriginX, colFirst, colEnd, records, tileOfRecord.data(),
                                          tilesOf.data(), PX.data(), vw, bw)
                            : (cells.clear(), 0);
                CellLayerLastStats.CellsPlaced += placed;
                ++CellLayerLastStats.BandsLaid;
                const int rows = std::clamp(vh - y, 0, bh);
                // (A band below the view has no rows to write.)
                bool held = rows == 0 || y + rows <= static_cast<int>(left.RowOf.size());
                for (int r = 0; held && r < rows; ++r) held = left.RowOf[static_cast<size_t>(y + r)] != kGridRowLaid;
                if (held) {
                    BandOnePass(left, vbase, vstride, vw, y, rows, bw, cells, to, from);
                    ++CellLayerLastStats.BandsOnePass;
                } else {
                    // Rows laid already: the band laid and composed as any.
                    GridRowsLay(viewBox, y, y + bh);
                    for (int32_t i = 0; i < view.VisibleCols; ++i) {
                        const int64_t local = tileOf(gridRow, i);
                        if (local >= 0)
                            packed->Compose(vbase, vstride, vw, vh, static_cast<size_t>(local),
                                            PX[static_cast<size_t>(i)], y);
                    }
                }
                // The rows between this band and the next.
                GridRowsLay(viewBox, y + bh, PY[static_cast<size_t>(j) + 1]);
            }
            GridFillFlush();
            continue;
        }
        int bandTop = -1;
        walk.Each([&](int16_t c, int32_t i, int32_t j) {
            if (bands && j >= 0 && j <= N && PY[static_cast<size_t>(j)] != bandTop) {
                bandTop = PY[static_cast<size_t>(j)];
                GridRowsLay(viewBox, bandTop, bandTop + bh);
                ++CellLayerLastStats.BandsLaid;
            }
            if (c <= 0 || static_cast<size_t>(c) >= records) return;
            const int64_t s = slot[static_cast<size_t>(c)];
            if (s < first || s >= first + count) return;
            if (i < 0 || j < 0 || i > N || j > N) return;
            const int32_t local = static_cast<int32_t>(s - first);
            const int32_t a = local % n, b = 2 * (local / n);
            const int x = PX[static_cast<size_t>(i)], y = PY[static_cast<size_t>(j)];
            if (packed) {
                packed->Compose(vbase, vstride, vw, vh, static_cast<size_t>(local), x, y);
            } else if (direct) {
                if (bw > 0 && bh > 0)
                    CellComposeRows(vbase, vstride, vw, vh, sbase, sstride, sw, sh, x, y, bw, bh,
                                    PX[static_cast<size_t>(a)], PY[static_cast<size_t>(b + 1)],
                                    PX[static_cast<size_t>(a)], PY[static_cast<size_t>(b)]);
            } else {
                BitBlt(viewDc, x, y, bw, bh, &sheetDc, PX[static_cast<size_t>(a)], PY[static_cast<size_t>(b + 1)], SRCAND);
                BitBlt(viewDc, x, y, bw, bh, &sheetDc, PX[static_cast<size_t>(a)], PY[static_cast<size_t>(b)], SRCPAINT);
            }
            ++CellLayerLastStats.CellsPlaced;
        });
        if (bands) GridFillFlush();
    }

    // 12. Release the stitch pictures and the tint tables.
    if (realistic) StitchPicturesRelease();
    if (stitchesRan) TintTablesClear();
    // 18. The work box gives its memory back.
    PictureClear(sheet);
    viewBox.RefreshLater();
}

bool DrawUnderItemsCells(c_Object& object, QImage& vimg, const QImage& base, float zoomX, float zoomY,
                         int16_t gridGap, const CellLayerView& view, const RenderFlags& render,
                         const std::vector<std::pair<int32_t, int32_t>>& cells, QRegion* drawn) {
    if (drawn) *drawn = QRegion();
    if (!CellSheetKeepOn || object.ObjectId != view.PatternObject || render.Active != 0 || render.ForPrint != 0)
        return false;
    if (object.ClassIsTyp(0) != 0 || !(zoomX > 0.0f) || !(zoomY > 0.0f)) return false;
    if (CfgDispStyl == 4 && view.PictureSource == 0) return false;
    // Whole pixels per cell: the blocks of neighbouring cells never overlap.
    const float cw = zoomX / TwipsPerPixelX, ch = zoomY / TwipsPerPixelY;
    if (cw != std::floor(cw) || ch != std::floor(ch)) return false;
    if (vimg.isNull() || vimg.format() != QImage::Format_RGB32 || base.size() != vimg.size() ||
        base.format() != QImage::Format_RGB32)
        return false;
    KeptCellSheet& kept = KeptSheet();
    if (!kept.Valid) return false;

    // The records the whole view uses must be the kept sheet's, in its order.
    if (CfgDispStyl > 0) DrawGetViewColors(object, CfgDispStyl, 0, view, render);
    const size_t records = object.CellRecords.size();
    const CellWalk walk{object, view, render, Area::Own, 0, 0};
    std::vector<int32_t> slot(records, -1);
    size_t usedCount = 0;
    walk.Each([&](int16_t c, int32_t, int32_t) {
        if (c <= 0 || static_cast<size_t>(c) >= records) return;
        if (slot[static_cast<size_t>(c)] < 0) slot[static_cast<size_t>(c)] = 0, ++usedCount;
    });
    if (usedCount != kept.Slots.size()) return false;
    {
        int32_t next = 0;
        for (size_t k = 0; k < records; ++k)
            if (slot[k] >= 0) {
                if (!(object.CellRecords[k] == kept.Slots[static_cast<size_t>(next)])) return false;
                slot[k] = next++;
            }
    }
    const int32_t n = TilesPerSheetRow(zoomX);
    const int16_t symbols = view.ShowSymbols;
    const CellSheetKey key =
        SheetKeyOf(zoomX, zoomY, gridGap, view, symbols, object.ClassIsTyp(-1), kept.Sheet.ScaleMode(), n, usedCount);
    if (!(kept.Key == key) || !(kept.Pens == object.Pens)) return false;
    if ((CfgDispStyl == 1 || CfgDispStyl == 2) && !ShadesEqual(kept.Shades, GradVertexColors)) return false;

    CellLayerLastStats = CellLayerStats{};
    CellLayerLastStats.TilesKept = static_cast<int32_t>(usedCount);
    const int32_t g = (gridGap != 0 && render.NoGrid == 0) ? 1 : 0;
    const int32_t bw = static_cast<int32_t>(std::floor(cw - static_cast<float>(g) + 0.5f));
    const int32_t bh = static_cast<int32_t>(std::floor(ch - static_cast<float>(g) + 0.5f));
    const auto px = [&](int64_t i) { return CLng(static_cast<float>(i) * cw + static_cast<float>(g)); };
    const auto py = [&](int64_t i) { return CLng(static_cast<float>(i) * ch + static_cast<float>(g)); };
    const QImage& simg = kept.Sheet.Image();
    uchar* const vbase = vimg.bits();
    const qsizetype vstride = vimg.bytesPerLine();
    const int vw = vimg.width(), vh = vimg.height();
    for (const auto& [cx, cy] : cells) {
        const int32_t i = cx - view.OriginX - 1, j = cy - view.OriginY - 1;
        if (i < 0 || j < 0 || i >= view.VisibleCols || j >= view.VisibleRows) continue;
        const int x = px(i), y = py(j);
        // The cell's block as the base layer left it, then the cell on it.
        const int x0 = std::max(0, x), x1 = std::min(vw, x + bw), y0 = std::max(0, y), y1 = std::min(vh, y + bh);
        if (x0 >= x1 || y0 >= y1) continue;
        if (drawn) *drawn += QRect(x0, y0, x1 - x0, y1 - y0);
        for (int r = y0; r < y1; ++r)
            std::copy_n(reinterpret_cast<const uint32_t*>(base.constScanLine(r)) + x0, x1 - x0,
                        reinterpret_cast<uint32_t*>(vbase + vstride * r) + x0);
        const int16_t c = walk.ObjectCell(cx, cy);
        if (c <= 0 || static_cast<size_t>(c) >= records) continue;
        const int32_t local = slot[static_cast<size_t>(c)];
        const int32_t a = local % n, b = 2 * (local / n);
        CellComposeRows(vbase, vstride, vw, vh, simg.constBits(), simg.bytesPerLine(), simg.width(), simg.height(), x,
                        y, bw, bh, px(a), py(b + 1), px(a), py(b));
        ++CellLayerLastStats.CellsPlaced;
    }
    return true;
}

bool DrawUnderItemsRows(c_Object& object, DrawSurface& sheet, float zoomX, float zoomY, int16_t gridGap,
                        const CellLayerView& view, const RenderFlags& render, RowPicture& rows) {
    // The drawings DrawUnderItems makes of the window's own cells of a
    // picture's area in the plain block style, onto a view of 32 bits.
    if (render.Active == 0 || render.CellsX <= 0 || render.CellsY <= 0 || object.ObjectId != view.PatternObject)
        return false;
    if (CfgDispStyl != 0 || object.ClassIsTyp(0) != 0 || !(zoomX > 0.0f) || !(zoomY > 0.0f) || !rows.Valid())
        return false;
    const int vw = rows.Width, vh = rows.Height;
    const CellWalk walk{object, view, render, Area::RegionOwn, 0, 0};
    const size_t records = object.CellRecords.size();
    size_t usedCount = 0;
    const std::vector<int32_t> slot = UsedRecordSlots(walk, records, usedCount);
    // The sheet as DrawUnderItems lays it out: one filling only.
    const SheetLayout layout = SheetLayoutOf(zoomX, zoomY);
    const float cw = layout.CellW, ch = layout.CellH;
    const int32_t n = layout.TilesPerRow;
    const int64_t rowsFit = layout.RowsFit;
    if (usedCount > 0 && static_cast<int64_t>(usedCount) > rowsFit * n) return false;
    const int32_t sheetRows = usedCount == 0 ? 0 : static_cast<int32_t>((static_cast<int64_t>(usedCount) - 1) / n);
    CellLayerLastStats = CellLayerStats{};
    StitchGeometrySet(zoomX, zoomY, 0);
    const int16_t kind = object.ClassIsTyp(-1);
    const int16_t symbols = render.PictureSymbols;
    const int32_t g = (gridGap != 0 && render.NoGrid == 0) ? 1 : 0;
    const int32_t bw = CLng(cw - static_cast<float>(g)), bh = CLng(ch - static_cast<float>(g));
    const int64_t N = std::max<int64_t>({static_cast<int64_t>(object.Width), static_cast<int64_t>(object.Height),
                                         static_cast<int64_t>(n), 2 * static_cast<int64_t>(sheetRows) + 2,
                                         view.VisibleCols, view.VisibleRows, static_cast<int64_t>(render.CellsX),
                                         static_cast<int64_t>(render.CellsY)});
    std::vector<int32_t> PX(static_cast<size_t>(N) + 1), PY(static_cast<size_t>(N) + 1);
    for (int64_t i = 0; i <= N; ++i) {
        PX[static_cast<size_t>(i)] = CLng(static_cast<float>(i) * cw + static_cast<float>(g));
        PY[static_cast<size_t>(i)] = CLng(static_cast<float>(i) * ch + static_cast<float>(g));
    }
    if (usedCount == 0 || bw <= 0 || bh <= 0) {
        PictureClear(sheet);
        return true;
    }

    // The tiles, drawn as the cell layer draws them, and each one's colour
    // and mask blocks as far as they lie on the sheet. A sheet of one row
    // needs its tiles' width and a tile's more (what a tile draws past its
    // block falls there or off the sheet, as it falls on the unused tiles of
    // a whole row: no block reads it).
    SheetBlankDraw(sheet, sheetRows == 0 ? std::min<int32_t>(n, static_cast<int32_t>(usedCount) + 1) : n, sheetRows,
                   zoomX, zoomY);
    for (size_t k = 0; k < records; ++k) {
        if (slot[k] < 0) continue;
        TileBlocksDraw(sheet, object, object.CellRecords[k], static_cast<int16_t>(slot[k] % n),
                       static_cast<int16_t>(2 * (slot[k] / n)), zoomX, zoomY, gridGap, kind, view.ColorChoice, symbols);
        ++CellLayerLastStats.TilesDrawn;
    }
    ++CellLayerLastStats.Batches;
    sheet.PictureFromImage();
    const QImage& simg = sheet.Image();
    if (simg.format() != QImage::Format_RGB32) {
        PictureClear(sheet);
        return false;
    }
    const int sw = simg.width(), sh = simg.height();
    struct Block {
        int W = 0, H = 0;                    // the part on the sheet
        std::vector<uint32_t> Mask, Colour;  // bw a row
    };
    std::vector<Block> blocks(usedCount);
    const size_t area = static_cast<size_t>(bw) * static_cast<size_t>(bh);
    for (size_t local = 0; local < usedCount; ++local) {
        const int32_t a = static_cast<int32_t>(local) % n, b = 2 * (static_cast<int32_t>(local) / n);
        const int mx = PX[static_cast<size_t>(a)], my = PY[static_cast<size_t>(b) + 1];
        const int cx = PX[static_cast<size_t>(a)], cy = PY[static_cast<size_t>(b)];
        Block& t = blocks[local];
        t.W = std::max(0, std::min({bw, sw - mx, sw - cx}));
        t.H = std::max(0, std::min({bh, sh - my, sh - cy}));
        if (mx < 0 || my < 0 || cx < 0 || cy < 0) {
            PictureClear(sheet);
            return false;
        }
        t.Mask.assign(area, 0u);
        t.Colour.assign(area, 0u);
        for (int r = 0; r < t.H; ++r) {
            const uint32_t* m = reinterpret_cast<const uint32_t*>(simg.constScanLine(my + r)) + mx;
            const uint32_t* c = reinterpret_cast<const uint32_t*>(simg.constScanLine(cy + r)) + cx;
            std::copy(m, m + t.W, t.Mask.begin() + static_cast<ptrdiff_t>(r) * bw);
            std::copy(c, c + t.W, t.Colour.begin() + static_cast<ptrdiff_t>(r) * bw);
        }
    }
    PictureClear(sheet);

    // Rows of the blocks that every tile has alike: a band's rows of one
    // kind compose alike on rows alike.
    std::vector<int32_t> kindOf(static_cast<size_t>(bh), -1);
    int32_t kinds = 0;
    for (int r = 0; r < bh; ++r) {
        if (kindOf[static_cast<size_t>(r)] >= 0) continue;
        kindOf[static_cast<size_t>(r)] = kinds;
        for (int r2 = r + 1; r2 < bh; ++r2) {
            if (kindOf[static_cast<size_t>(r2)] >= 0) continue;
            bool same = true;
            for (size_t t = 0; same && t < blocks.size(); ++t) {
                const Block& k = blocks[t];
                if ((r < k.H) != (r2 < k.H)) same = false;
                else if (r < k.H)
                    same = std::equal(k.Mask.begin() + static_cast<ptrdiff_t>(r) * bw,
                                      k.Mask.begin() + static_cast<ptrdiff_t>(r) * bw + k.W,
                                      k.Mask.begin() + static_cast<ptrdiff_t>(r2) * bw) &&
                           std::equal(k.Colour.begin() + static_cast<ptrdiff_t>(r) * bw,
                                      k.Colour.begin() + static_cast<ptrdiff_t>(r) * bw + k.W,
                                      k.Colour.begin() + static_cast<ptrdiff_t>(r2) * bw);
            }
            if (same) kindOf[static_cast<size_t>(r2)] = kinds;
        }
        ++kinds;
    }
    // The bands: each cell row's tiles from left to right (-1 none), bands
    // alike numbered alike.
    const int32_t cols = render.CellsX, bands = render.CellsY;
    std::vector<std::vector<int32_t>> bandCells;
    std::vector<int32_t> bandOf(static_cast<size_t>(bands));
    {
        std::map<std::vector<int32_t>, int32_t> seen;
        std::vector<int32_t> cells(static_cast<size_t>(cols));
        for (int32_t j = 0; j < bands; ++j) {
            for (int32_t i = 0; i < cols; ++i) {
                const int16_t c = walk.ObjectCell(render.OriginX + i + 1, render.OriginY + j + 1);
                cells[static_cast<size_t>(i)] =
                    c <= 0 || static_cast<size_t>(c) >= records ? -1 : slot[static_cast<size_t>(c)];
                if (cells[static_cast<size_t>(i)] >= 0) ++CellLayerLastStats.CellsPlaced;
            }
            const auto [at, fresh] = seen.emplace(cells, static_cast<int32_t>(bandCells.size()));
            if (fresh) bandCells.push_back(cells);
            bandOf[static_cast<size_t>(j)] = at->second;
        }
    }
    // Each view row: its base row, then the rows of the bands over it (at
    // most two: a block is at most a pixel taller than the pitch), in the
    // order they are composed (band by band, down the view).
    struct Over {
        int32_t j[2] = {-1, -1}, r[2] = {-1, -1};
    };
    std::vector<Over> over(static_cast<size_t>(vh));
    for (int32_t j = 0; j < bands; ++j) {
        const int y = PY[static_cast<size_t>(j)];
        for (int r = 0; r < bh && y + r < vh; ++r) {
            if (y + r < 0) continue;
            Over& o = over[static_cast<size_t>(y + r)];
            const int k = o.j[0] < 0 ? 0 : o.j[1] < 0 ? 1 : 2;
            if (k == 2) return false;
            o.j[k] = j;
            o.r[k] = r;
        }
    }
    RowPicture out;
    out.Width = vw;
    out.Height = vh;
    out.RowOf.resize(static_cast<size_t>(vh));
    std::map<std::array<int32_t, 5>, int32_t> made;
    for (int y = 0; y < vh; ++y) {
        const Over& o = over[static_cast<size_t>(y)];
        const int32_t base = rows.RowOf[static_cast<size_t>(y)];
        std::array<int32_t, 5> key{base, -1, -1, -1, -1};
        for (int k = 0; k < 2 && o.j[k] >= 0; ++k) {
            key[static_cast<size_t>(1 + 2 * k)] = bandOf[static_cast<size_t>(o.j[k])];
            key[static_cast<size_t>(2 + 2 * k)] = kindOf[static_cast<size_t>(o.r[k])];
        }
        const auto [at, fresh] = made.emplace(key, static_cast<int32_t>(out.Rows.size()));
        out.RowOf[static_cast<size_t>(y)] = at->second;
        if (!fresh) continue;
        // The view AND the mask OR the colour, cell after cell, clipped to
        // the view and the sheet.
        std::vector<uint32_t> row = rows.Rows[static_cast<size_t>(base)];
        for (int k = 0; k < 2 && o.j[k] >= 0; ++k) {
            const int r = o.r[k];
            const std::vector<int32_t>& cells = bandCells[static_cast<size_t>(bandOf[static_cast<size_t>(o.j[k])])];
            for (int32_t i = 0; i < cols; ++i) {
                const int32_t t = cells[static_cast<size_t>(i)];
                if (t < 0) continue;
                const Block& b = blocks[static_cast<size_t>(t)];
                if (r >= b.H) continue;
                const int x = PX[static_cast<size_t>(i)];
                const int end = std::min(b.W, vw - x);
                const uint32_t* m = b.Mask.data() + static_cast<size_t>(r) * static_cast<size_t>(bw);
                const uint32_t* c = b.Colour.data() + static_cast<size_t>(r) * static_cast<size_t>(bw);
                for (int e = std::max(0, -x); e < end; ++e) {
                    uint32_t& d = row[static_cast<size_t>(x + e)];
                    d = (d & m[e]) | c[e] | 0xFF000000u;
                }
            }
        }
        out.Rows.push_back(std::move(row));
    }
    rows = std::move(out);
    return true;
}

} // namespace tme
