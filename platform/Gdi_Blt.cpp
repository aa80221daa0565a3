// Block copies: BitBlt, PatBlt and StretchBlt with every raster operation.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Gdi.h"
#include "platform/Gdi_Internal.h"

namespace tme {

using namespace gdi;

namespace {

// Source values of n pixels at (xs, ys) in the destination's terms
// (monochrome to colour and colour to monochrome by the GDI rules).
void SourceRow(const Dc& src, const Dc& dst, int xs, int ys, int n, uint32_t* out) {
    ReadRow(*src.bitmap, xs, ys, n, out);
    const bool srcMono = KindOf(*src.bitmap) == Kind::Mono;
    const bool dstMono = KindOf(*dst.bitmap) == Kind::Mono;
    if (srcMono && !dstMono) {
        const uint32_t one = Rgb24(dst.bkColor), zero = Rgb24(dst.textColor);
        for (int i = 0; i < n; ++i) out[i] = out[i] ? one : zero;
    } else if (!srcMono && dstMono) {
        const uint32_t key = Rgb24(src.bkColor);
        for (int i = 0; i < n; ++i) out[i] = out[i] == key ? 0xFFFFFFu : 0u;
    }
}

// Combines n values of the source (destination terms; unused when the code
// does not read the source) with the destination row at (x, y).
void CombineRow(Dc& dst, int x, int y, int n, const uint32_t* s, uint8_t code,
                std::vector<uint32_t>& d) {
    QImage& im = *dst.bitmap;
    if (code == 0xCC) {  // SRCCOPY
        WriteRow(im, x, y, n, s);
        return;
    }
    d.resize(static_cast<size_t>(n));
    if (RopUsesDest(code)) ReadRow(im, x, y, n, d.data());
    const bool usesPattern = RopUsesPattern(code);
    const bool solidPattern = dst.brush.style != BS_HATCHED;
    const uint32_t p0 = usesPattern && solidPattern ? PatternValue(dst, dst.brush, x, y) : 0;
    uint32_t* dd = d.data();
    switch (code) {
    case 0xEE: for (int i = 0; i < n; ++i) dd[i] = s[i] | dd[i]; break;            // SRCPAINT
    case 0x88: for (int i = 0; i < n; ++i) dd[i] = s[i] & dd[i]; break;            // SRCAND
    case 0x66: for (int i = 0; i < n; ++i) dd[i] = s[i] ^ dd[i]; break;            // SRCINVERT
    case 0x44: for (int i = 0; i < n; ++i) dd[i] = s[i] & ~dd[i] & 0xFFFFFFu; break;  // SRCERASE
    case 0x33: for (int i = 0; i < n; ++i) dd[i] = ~s[i] & 0xFFFFFFu; break;        // NOTSRCCOPY
    case 0x11: for (int i = 0; i < n; ++i) dd[i] = ~(s[i] | dd[i]) & 0xFFFFFFu; break;  // NOTSRCERASE
    case 0xBB: for (int i = 0; i < n; ++i) dd[i] = (~s[i] | dd[i]) & 0xFFFFFFu; break;  // MERGEPAINT
    case 0x55: for (int i = 0; i < n; ++i) dd[i] = ~dd[i] & 0xFFFFFFu; break;       // DSTINVERT
    case 0x00: std::fill(dd, dd + n, 0u); break;                                    // BLACKNESS
    case 0xFF: std::fill(dd, dd + n, 0xFFFFFFu); break;                             // WHITENESS
    case 0xAA: return;                                                              // destination
    default:
        for (int i = 0; i < n; ++i) {
            const uint32_t p =
                !usesPattern ? 0 : solidPattern ? p0 : PatternValue(dst, dst.brush, x + i, y);
            dd[i] = Rop3(code, p, s ? s[i] : 0u, dd[i]);
        }
        break;
    }
    WriteRow(im, x, y, n, dd);
}

// The clipped block: offsets [ox0, ox1) x [oy0, oy1) inside the w x h block.
struct Clip {
    int ox0, oy0, ox1, oy1;
    bool Empty() const { return ox0 >= ox1 || oy0 >= oy1; }
};

Clip ClipBlock(int x, int y, int w, int h, int dw, int dh) {
    Clip c{0, 0, w, h};
    c.ox0 = std::max(c.ox0, -x);
    c.oy0 = std::max(c.oy0, -y);
    c.ox1 = std::min(c.ox1, dw - x);
    c.oy1 = std::min(c.oy1, dh - y);
    return c;
}

} // namespace

bool BitBlt(Dc& dst, int x, int y, int w, int h, const Dc* src, int xs, int ys, uint32_t rop) {
    if (!dst.HasBitmap() || w < 0 || h < 0) return false;
    const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
    const bool usesSource = RopUsesSource(code);
    if (usesSource && (src == nullptr || !src->HasBitmap())) return false;
    if (w == 0 || h == 0) return true;

    QImage& dimg = *dst.bitmap;
    dimg.bits();  // detach from any shared copy before reading the source
    Clip c = ClipBlock(x, y, w, h, dimg.width(), dimg.height());
    if (usesSource) {
        const Clip s = ClipBlock(xs, ys, w, h, src->bitmap->width(), src->bitmap->height());
        c.ox0 = std::max(c.ox0, s.ox0);
        c.oy0 = std::max(c.oy0, s.oy0);
        c.ox1 = std::min(c.ox1, s.ox1);
        c.oy1 = std::min(c.oy1, s.oy1);
    }
    if (c.Empty()) return true;
    const int n = c.ox1 - c.ox0;
    const int rows = c.oy1 - c.oy0;
    std::vector<uint32_t> work;

    if (!usesSource) {
        for (int r = c.oy0; r < c.oy1; ++r) CombineRow(dst, x + c.ox0, y + r, n, nullptr, code, work);
        Changed(dst);
        return true;
    }

    const QImage& simg = *src->bitmap;
    const bool same = &simg == &dimg;

    // Plain copy between colour surfaces: straight row moves, in the order
    // that an overlapping copy onto itself needs.
    if (code == 0xCC && KindOf(simg) == Kind::Colour && KindOf(dimg) == Kind::Colour &&
        (same || simg.format() == QImage::Format_RGB32)) {
        const bool upward = same && ys + c.oy0 < y + c.oy0;
        uchar* const dbase = dimg.bits();
        const uchar* const sbase = same ? dbase : simg.constBits();
        const qsizetype dstride = dimg.bytesPerLine(), sstride = simg.bytesPerLine();
        for (int k = 0; k < rows; ++k) {
            const int r = upward ? c.oy1 - 1 - k : c.oy0 + k;
            const uchar* from = sbase + sstride * (ys + r) + static_cast<size_t>(xs + c.ox0) * 4;
            uchar* to = dbase + dstride * (y + r) + static_cast<size_t>(x + c.ox0) * 4;
            std::memmove(to, from, static_cast<size_t>(n) * 4);
        }
        Changed(dst);
        return true;
    }

    // Common operations between two different colour surfaces: straight on
    // the rows.
    if (!same && KindOf(simg) == Kind::Colour && KindOf(dimg) == Kind::Colour &&
        (code == 0x88 || code == 0xEE || code == 0x66 || code == 0x33 || code == 0xBB)) {
        uchar* const dbase = dimg.bits();
        const uchar* const sbase = simg.constBits();
        const qsizetype dstride = dimg.bytesPerLine(), sstride = simg.bytesPerLine();
        for (int k = c.oy0; k < c.oy1; ++k) {
            const uint32_t* sp = reinterpret_cast<const uint32_t*>(sbase + sstride * (ys + k)) + xs + c.ox0;
            uint32_t* dp = reinterpret_cast<uint32_t*>(dbase + dstride * (y + k)) + x + c.ox0;
            switch (code) {
            case 0x88: for (int i = 0; i < n; ++i) dp[i] = (sp[i] & dp[i]) | 0xFF000000u; break;
            case 0xEE: for (int i = 0; i < n; ++i) dp[i] = sp[i] | dp[i] | 0xFF000000u; break;
            case 0x66: for (int i = 0; i < n; ++i) dp[i] = ((sp[i] ^ dp[i]) & 0xFFFFFFu) | 0xFF000000u; break;
            case 0x33: for (int i = 0; i < n; ++i) dp[i] = ~sp[i] | 0xFF000000u; break;
            default: for (int i = 0; i < n; ++i) dp[i] = ~sp[i] | dp[i] | 0xFF000000u; break;
            }
        }
        Changed(dst);
        return true;
    }

    std::vector<uint32_t> row(static_cast<size_t>(n));
    if (same) {
        // The whole source is read first.
        std::vector<uint32_t> block(static_cast<size_t>(n) * static_cast<size_t>(rows));
        for (int k = 0; k < rows; ++k)
            SourceRow(*src, dst, xs + c.ox0, ys + c.oy0 + k, n, block.data() + static_cast<size_t>(k) * n);
        for (int k = 0; k < rows; ++k)
            CombineRow(dst, x + c.ox0, y + c.oy0 + k, n, block.data() + static_cast<size_t>(k) * n,
                       code, work);
    } else {
        for (int k = 0; k < rows; ++k) {
            SourceRow(*src, dst, xs + c.ox0, ys + c.oy0 + k, n, row.data());
            CombineRow(dst, x + c.ox0, y + c.oy0 + k, n, row.data(), code, work);
        }
    }
    Changed(dst);
    return true;
}

bool BitBlt(Dc& dst, int x, int y, int w, int h, const Dc& src, int xs, int ys, uint32_t rop) {
    return BitBlt(dst, x, y, w, h, &src, xs, ys, rop);
}

bool KeyColorCopy(Dc& dst, const Dc& src, int w, int h, Color key, bool keyPixels) {
    if (!dst.HasBitmap() || !src.HasBitmap() || dst.bitmap == src.bitmap || w <= 0 || h <= 0) return false;
    QImage& dimg = *dst.bitmap;
    const QImage& simg = *src.bitmap;
    if (dimg.format() != QImage::Format_RGB32 || simg.format() != QImage::Format_RGB32 || dimg.width() < w ||
        dimg.height() < h || simg.width() < w || simg.height() < h)
        return false;
    const uint32_t k = Rgb24(key);
    uchar* const dbase = dimg.bits();
    const uchar* const sbase = simg.constBits();
    const qsizetype dstride = dimg.bytesPerLine(), sstride = simg.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        const uint32_t* sp = reinterpret_cast<const uint32_t*>(sbase + sstride * y);
        uint32_t* dp = reinterpret_cast<uint32_t*>(dbase + dstride * y);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = sp[x] & 0xFFFFFFu;
            dp[x] = ((v == k) == keyPixels ? v : dp[x]) | 0xFF000000u;
        }
    }
    Changed(dst);
    return true;
}

void BitBltMaskThenPaint(Dc& dst, int x, int y, int w, int h, const Dc& mask, const Dc& colours, int xs, int ys) {
    BitBltMaskThenPaint(dst, x, y, w, h, mask, xs, ys, colours, xs, ys);
}

void BitBltMaskThenPaint(Dc& dst, int x, int y, int w, int h, const Dc& mask, int mxs, int mys, const Dc& colours,
                         int cxs, int cys) {
    // One pass where the three are 32-bit colour pictures, the target apart
    // from both sources, and both sources cut the block alike (both copies
    // clip alike then).
    bool direct = dst.HasBitmap() && mask.HasBitmap() && colours.HasBitmap() && w > 0 && h > 0 &&
                  mask.bitmap != dst.bitmap && colours.bitmap != dst.bitmap && KindOf(*dst.bitmap) == Kind::Colour &&
                  KindOf(*mask.bitmap) == Kind::Colour && KindOf(*colours.bitmap) == Kind::Colour;
    Clip s{};
    if (direct) {
        s = ClipBlock(mxs, mys, w, h, mask.bitmap->width(), mask.bitmap->height());
        const Clip sc = ClipBlock(cxs, cys, w, h, colours.bitmap->width(), colours.bitmap->height());
        direct = s.ox0 == sc.ox0 && s.oy0 == sc.oy0 && s.ox1 == sc.ox1 && s.oy1 == sc.oy1;
    }
    if (!direct) {
        BitBlt(dst, x, y, w, h, &mask, mxs, mys, SRCAND);
        BitBlt(dst, x, y, w, h, &colours, cxs, cys, SRCPAINT);
        return;
    }
    QImage& dimg = *dst.bitmap;
    Clip c = ClipBlock(x, y, w, h, dimg.width(), dimg.height());
    c.ox0 = std::max(c.ox0, s.ox0);
    c.oy0 = std::max(c.oy0, s.oy0);
    c.ox1 = std::min(c.ox1, s.ox1);
    c.oy1 = std::min(c.oy1, s.oy1);
    if (c.Empty()) return;
    const int n = c.ox1 - c.ox0;
    uchar* const dbase = dimg.bits();
    const uchar* const mbase = mask.bitmap->constBits();
    const uchar* const cbase = colours.bitmap->constBits();
    const qsizetype dstride = dimg.bytesPerLine(), mstride = mask.bitmap->bytesPerLine(),
                    cstride = colours.bitmap->bytesPerLine();
    for (int k = c.oy0; k < c.oy1; ++k) {
        const uint32_t* mp = reinterpret_cast<const uint32_t*>(mbase + mstride * (mys + k)) + mxs + c.ox0;
        const uint32_t* cp = reinterpret_cast<const uint32_t*>(cbase + cstride * (cys + k)) + cxs + c.ox0;
        uint32_t* dp = reinterpret_cast<uint32_t*>(dbase + dstride * (y + k)) + x + c.ox0;
        for (int i = 0; i < n; ++i) dp[i] = (mp[i] & dp[i]) | cp[i] | 0xFF000000u;
    }
    Changed(dst);
}

void BlockPrefetch(const Dc& dc, int x, int y, int w, int h) {
    if (!dc.HasBitmap() || w <= 0 || h <= 0 || KindOf(*dc.bitmap) != Kind::Colour) return;
    const QImage& im = *dc.bitmap;
    const Clip c = ClipBlock(x, y, w, h, im.width(), im.height());
    if (c.Empty()) return;
    const uchar* const base = im.constBits();
    const qsizetype stride = im.bytesPerLine();
    for (int k = c.oy0; k < c.oy1; ++k) {
        const uchar* row = base + stride * (y + k);
        __builtin_prefetch(row + static_cast<size_t>(x + c.ox0) * 4, 1);
        __builtin_prefetch(row + static_cast<size_t>(x + c.ox1 - 1) * 4, 1);
    }
}

bool PatBlt(Dc& dst, int x, int y, int w, int h, uint32_t rop) {
    const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
    if (RopUsesSource(code)) return false;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return BitBlt(dst, x, y, w, h, nullptr, 0, 0, rop);
}

// ---------------------------------------------------------------------------
// StretchBlt

namespace {

struct Tap {
    int src;      // source index along the axis (relative to the source rectangle)
    int weight;
};

// Taps of each destination index along one axis: d destination pixels from s
// source pixels, by mode (nearest, AND/OR groups, area weights).
// The area weights of the halftone copy: tap(i, j, weight) for each
// source index j that destination index i covers, in order.
template <typename F>
void HalftoneTapsEach(int d, int s, F&& tap) {
    const int64_t D = d, S = s;
    for (int i = 0; i < d; ++i) {
        const int64_t a = i * S, b = (i + 1) * S;  // in units of 1/d source pixel
        const int j0 = static_cast<int>(a / D), j1 = static_cast<int>((b - 1) / D);
        for (int j = j0; j <= j1 && j < s; ++j) {
            const int64_t lo = std::max(a, j * D), hi = std::min(b, (j + 1) * D);
            if (hi > lo) tap(i, j, static_cast<int>(hi - lo));
        }
    }
}

std::vector<std::vector<Tap>> AxisTaps(int d, int s, int mode, bool mirror) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(d));
    const int64_t D = d, S = s;
    const bool group = (mode == BLACKONWHITE || mode == WHITEONBLACK) && s > d;
    if (mode == HALFTONE) {
        HalftoneTapsEach(d, s, [&](int i, int j, int weight) { taps[static_cast<size_t>(i)].push_back(Tap{j, weight}); });
    } else if (group) {
        for (int j = 0; j < s; ++j) {
            const int i = static_cast<int>(((2 * j + 1) * D) / (2 * S));
            taps[static_cast<size_t>(std::min(i, d - 1))].push_back(Tap{j, 1});
        }
    } else {
        for (int i = 0; i < d; ++i)
            taps[static_cast<size_t>(i)].push_back(Tap{static_cast<int>(((2 * i + 1) * S) / (2 * D)), 1});
    }
    if (mirror) std::reverse(taps.begin(), taps.end());
    return taps;
}

// A stretched value on its way: channel sums (area average) or a combined
// value, with the weight that went in (0: nothing).
struct Acc {
    uint64_t r = 0, g = 0, b = 0;
    uint32_t v = 0;
    uint64_t weight = 0;
};

// The area average of a colour picture copied onto a colour picture (the
// halftone copy of pictures brought down in size), when every tap of the
// visible targets lies in the source: the weighted sums of the general walk
// taken down the source columns first (the rows inside a target's run
// summed plainly and weighted once), then across. Integer sums in another
// order are the same sums, and the rounding is the general walk's, so every
// pixel is the same. With vals the averages go there instead, row by row
// of the visible targets, without the alpha byte (as the flat tables give
// them, for an operation to lay them). False (nothing written) when the copy
// is not of that kind.
bool HalftoneCopyRows(QImage& dimg, int x, int y, const Clip& c, const std::vector<std::vector<Tap>>& tx,
                      const std::vector<std::vector<Tap>>& ty, const QImage& simg, int xs, int ys,
                      uint32_t* vals = nullptr) {
    const int cols = c.ox1 - c.ox0, sw = simg.width(), sh = simg.height();
    if (cols <= 0 || sw > (1 << 20) || sh > (1 << 20)) return false;
    // A target's run of source pixels along one axis: its two end weights
    // and the weight of those between them.
    struct Span {
        int first = 0, last = 0;
        uint32_t wFirst = 0, wLast = 0, wMid = 0;
        uint64_t weight = 0;
    };
    const auto spanOf = [](const std::vector<Tap>& t, int origin, int size, Span& s) {
        if (t.empty()) return false;
        s.first = origin + t.front().src;
        s.last = origin + t.back().src;
        if (s.first < 0 || s.last >= size || s.last - s.first + 1 != static_cast<int>(t.size())) return false;
        s.wFirst = static_cast<uint32_t>(t.front().weight);
        s.wLast = t.size() > 1 ? static_cast<uint32_t>(t.back().weight) : 0;
        s.wMid = t.size() > 2 ? static_cast<uint32_t>(t[1].weight) : 0;
        s.weight = 0;
        for (size_t k = 0; k < t.size(); ++k) {
            if (k > 0 && k + 1 < t.size() && static_cast<uint32_t>(t[k].weight) != s.wMid) return false;
            s.weight += static_cast<uint64_t>(t[k].weight);
        }
        return true;
    };
    std::vector<Span> across(static_cast<size_t>(cols));
    for (int i = 0; i < cols; ++i)
        if (!spanOf(tx[static_cast<size_t>(c.ox0 + i)], xs, sw, across[static_cast<size_t>(i)])) return false;
    std::vector<Span> down(static_cast<size_t>(c.oy1 - c.oy0));
    for (int k = c.oy0; k < c.oy1; ++k)
        if (!spanOf(ty[static_cast<size_t>(k)], ys, sh, down[static_cast<size_t>(k - c.oy0)])) return false;
    // The source columns the targets read.
    const int x0 = across.front().first, x1 = across.back().last + 1, n = x1 - x0;
    if (n <= 0) return false;
    for (const Span& s : across)
        if (s.first < x0 || s.last >= x1) return false;
    // Down one target row: the weighted sums of each source column (at most
    // 255 x the source height, within 32 bits), the inner rows summed first.
    std::vector<uint32_t> r(static_cast<size_t>(n)), g(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    std::vector<uint32_t> mr(static_cast<size_t>(n)), mg(static_cast<size_t>(n)), mb(static_cast<size_t>(n));
    const auto addRow = [&](int sy, uint32_t w, uint32_t* __restrict R, uint32_t* __restrict G,
                            uint32_t* __restrict B) {
        const uint32_t* __restrict p = reinterpret_cast<const uint32_t*>(simg.constScanLine(sy)) + x0;
        if (w == 1) {
            int i = 0;
#if defined(__SSE2__)
            // Four pixels at a time.
            const __m128i low = _mm_set1_epi32(0xFF);
            for (; i + 4 <= n; i += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                __m128i* const r4 = reinterpret_cast<__m128i*>(R + i);
                __m128i* const g4 = reinterpret_cast<__m128i*>(G + i);
                __m128i* const b4 = reinterpret_cast<__m128i*>(B + i);
                _mm_storeu_si128(r4, _mm_add_epi32(_mm_loadu_si128(r4), _mm_and_si128(_mm_srli_epi32(v, 16), low)));
                _mm_storeu_si128(g4, _mm_add_epi32(_mm_loadu_si128(g4), _mm_and_si128(_mm_srli_epi32(v, 8), low)));
                _mm_storeu_si128(b4, _mm_add_epi32(_mm_loadu_si128(b4), _mm_and_si128(v, low)));
            }
#endif
            for (; i < n; ++i) {
                R[i] += (p[i] >> 16) & 0xFFu;
                G[i] += (p[i] >> 8) & 0xFFu;
                B[i] += p[i] & 0xFFu;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                R[i] += ((p[i] >> 16) & 0xFFu) * w;
                G[i] += ((p[i] >> 8) & 0xFFu) * w;
                B[i] += (p[i] & 0xFFu) * w;
            }
        }
    };
    for (int k = c.oy0; k < c.oy1; ++k) {
        const Span& d = down[static_cast<size_t>(k - c.oy0)];
        std::fill(r.begin(), r.end(), 0u);
        std::fill(g.begin(), g.end(), 0u);
        std::fill(b.begin(), b.end(), 0u);
        addRow(d.first, d.wFirst, r.data(), g.data(), b.data());
        if (d.last > d.first) {
            addRow(d.last, d.wLast, r.data(), g.data(), b.data());
            if (d.last > d.first + 1) {
                std::fill(mr.begin(), mr.end(), 0u);
                std::fill(mg.begin(), mg.end(), 0u);
                std::fill(mb.begin(), mb.end(), 0u);
                for (int sy = d.first + 1; sy < d.last; ++sy) addRow(sy, 1, mr.data(), mg.data(), mb.data());
                for (int i = 0; i < n; ++i) {
                    r[static_cast<size_t>(i)] += mr[static_cast<size_t>(i)] * d.wMid;
                    g[static_cast<size_t>(i)] += mg[static_cast<size_t>(i)] * d.wMid;
                    b[static_cast<size_t>(i)] += mb[static_cast<size_t>(i)] * d.wMid;
                }
            }
        }
        // Across: each target's run of column sums.
        uint32_t* out = vals != nullptr ? vals + static_cast<size_t>(k - c.oy0) * static_cast<size_t>(cols)
                                        : reinterpret_cast<uint32_t*>(dimg.scanLine(y + k)) + x + c.ox0;
        const uint32_t alpha = vals != nullptr ? 0u : 0xFF000000u;
        for (int i = 0; i < cols; ++i) {
            const Span& s = across[static_cast<size_t>(i)];
            const size_t f = static_cast<size_t>(s.first - x0), l = static_cast<size_t>(s.last - x0);
            uint64_t R = uint64_t(r[f]) * s.wFirst, G = uint64_t(g[f]) * s.wFirst, B = uint64_t(b[f]) * s.wFirst;
            if (l > f) {
                R += uint64_t(r[l]) * s.wLast;
                G += uint64_t(g[l]) * s.wLast;
                B += uint64_t(b[l]) * s.wLast;
                uint64_t sr = 0, sg = 0, sb = 0;
                for (size_t j = f + 1; j < l; ++j) {
                    sr += r[j];
                    sg += g[j];
                    sb += b[j];
                }
                R += sr * s.wMid;
                G += sg * s.wMid;
                B += sb * s.wMid;
            }
            const uint64_t weight = s.weight * d.weight, half = weight / 2;
            out[i] = static_cast<uint32_t>(((R + half) / weight) << 16) | static_cast<uint32_t>(((G + half) / weight) << 8) |
                     static_cast<uint32_t>((B + half) / weight) | alpha;
        }
    }
    return true;
}

// The averages of recent stretches (see StretchBlt), the most recent first,
// each with a copy of its source picture; a source above the size limit is
// known by its picture's cache key alone (the same picture, not drawn on
// since), and only the last of them is kept. A small source whose cache key
// is the kept one's (the picture last found to hold its pixels) is that
// picture too, and needs no comparison.
struct KeptAverages {
    std::array<int, 12> Of{};
    QImage Source;                // null for a large source
    qint64 Key = 0;               // the source's cache key
    uint64_t Print = 0;           // the small source's fingerprint (PixelsPrint)
    std::vector<uint32_t> Vals;   // cols x rows, 0xFFFFFFFF where nothing went in
};
constexpr size_t kKeptAveragesCount = 64;
constexpr qsizetype kKeptAveragesSourceBytes = qsizetype(1) << 20;
constexpr size_t kKeptAveragesBytes = size_t(24) << 20;   // the copies and averages together

size_t KeptAveragesBytes(const KeptAverages& k) {
    return static_cast<size_t>(k.Source.sizeInBytes()) + k.Vals.size() * sizeof(uint32_t);
}

std::vector<KeptAverages>& KeptAveragesList() {
    thread_local std::vector<KeptAverages> list;
    return list;
}

// Whether two pictures hold the same pixels, every byte of every row.
bool SamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format() || a.depth() != b.depth()) return false;
    const size_t bytes = (static_cast<size_t>(a.width()) * static_cast<size_t>(a.depth()) + 7) / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) != 0) return false;
    return true;
}

// A fingerprint of a picture's pixels: pictures whose prints differ differ;
// equal prints are compared pixel by pixel.
uint64_t PixelsPrint(const QImage& image) {
    const size_t bytes = (static_cast<size_t>(image.width()) * static_cast<size_t>(image.depth()) + 7) / 8;
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(image.width()) << 32) ^
                 static_cast<uint64_t>(image.height());
    // Four words at a time, in four independent lanes.
    uint64_t lane[4] = {h, h ^ 0x1, h ^ 0x2, h ^ 0x3};
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        size_t i = 0;
        for (; i + 32 <= bytes; i += 32)
            for (int k = 0; k < 4; ++k) {
                uint64_t v;
                std::memcpy(&v, row + i + 8 * static_cast<size_t>(k), 8);
                lane[k] = (lane[k] ^ v) * 0x100000001B3ull;
                lane[k] ^= lane[k] >> 29;
            }
        for (; i < bytes; ++i) lane[0] = (lane[0] ^ row[i]) * 0x100000001B3ull;
    }
    return lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
}

// The kept averages of the stretch of (source, of), or null; *print is the
// source's fingerprint when it was worked out (0 otherwise).
const std::vector<uint32_t>* KeptAveragesFind(const std::array<int, 12>& of, const QImage& source, size_t count,
                                              uint64_t* print) {
    std::vector<KeptAverages>& list = KeptAveragesList();
    const bool large = source.sizeInBytes() > kKeptAveragesSourceBytes;
    bool printed = false;
    *print = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const KeptAverages& k = list[i];
        if (k.Of != of || k.Vals.size() != count || k.Source.isNull() != large) continue;
        if (large) {
            if (k.Key != source.cacheKey()) continue;
        } else if (k.Key != source.cacheKey()) {
            if (!printed) {
                *print = PixelsPrint(source);
                printed = true;
            }
            if (k.Print != *print || !SamePixels(k.Source, source)) continue;
            // The picture of these pixels asked last is known by its key.
            list[i].Key = source.cacheKey();
        }
        // The most recent first.
        std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i),
                    list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return &list.front().Vals;
    }
    return nullptr;
}

// Keeps the averages of the stretch; print is the source's fingerprint or 0
// (worked out here).
void KeptAveragesKeep(const std::array<int, 12>& of, const QImage& source, std::vector<uint32_t> vals,
                      uint64_t print) {
    std::vector<KeptAverages>& list = KeptAveragesList();
    const bool large = source.sizeInBytes() > kKeptAveragesSourceBytes;
    if (!large && print == 0) print = PixelsPrint(source);
    if (large)
        list.erase(std::remove_if(list.begin(), list.end(), [](const KeptAverages& k) { return k.Source.isNull(); }),
                   list.end());
    list.insert(list.begin(),
                KeptAverages{of, large ? QImage() : source.copy(), source.cacheKey(), large ? 0 : print,
                             std::move(vals)});
    size_t bytes = 0, keep = 0;
    while (keep < list.size() && keep < kKeptAveragesCount && bytes + KeptAveragesBytes(list[keep]) <= kKeptAveragesBytes)
        bytes += KeptAveragesBytes(list[keep++]);
    list.resize(std::max<size_t>(keep, 1));
}

} // namespace

bool StretchBlt(Dc& dst, int x, int y, int w, int h, const Dc& src, int xs, int ys, int ws,
                int hs, uint32_t rop) {
    if (!dst.HasBitmap() || !src.HasBitmap()) return false;
    if (w == 0 || h == 0 || ws == 0 || hs == 0) return false;
    if (w == ws && h == hs && w > 0 && h > 0) return BitBlt(dst, x, y, w, h, &src, xs, ys, rop);
    const bool mirrorX = (w < 0) != (ws < 0);
    const bool mirrorY = (h < 0) != (hs < 0);
    if (w < 0) { x += w; w = -w; }
    if (h < 0) { y += h; h = -h; }
    if (ws < 0) { xs += ws; ws = -ws; }
    if (hs < 0) { ys += hs; hs = -hs; }

    const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
    QImage& dimg = *dst.bitmap;
    dimg.bits();
    if (!RopUsesSource(code)) return BitBlt(dst, x, y, w, h, nullptr, 0, 0, rop);

    const int mode = dst.stretchMode;
    const bool average = mode == HALFTONE;
    const bool andMode = mode == BLACKONWHITE;
    const bool orMode = mode == WHITEONBLACK;

    const Clip c = ClipBlock(x, y, w, h, dimg.width(), dimg.height());
    if (c.Empty()) return true;
    const int cols = c.ox1 - c.ox0;
    const auto rows = static_cast<size_t>(c.oy1 - c.oy0);

    // The averages of the last stretches by area weights of a colour picture
    // onto another are kept with what they were made of (a copy of the
    // source's pixels, both rectangles, the target's size): the same stretch
    // again, as a mask and its colours are, or of another picture with the
    // same pixels (the same glyphs or picture in the next charm), lays them
    // with its own operation.
    const std::array<int, 12> of{xs, ys, ws, hs, x, y, w, h, mirrorX ? 1 : 0, mirrorY ? 1 : 0, dimg.width(),
                                 dimg.height()};
    const bool direct = average && StretchBltDirect && src.bitmap != dst.bitmap && KindOf(dimg) == Kind::Colour &&
                        KindOf(*src.bitmap) == Kind::Colour;
    const auto lay = [&](const std::vector<uint32_t>& vals) {
        std::vector<uint32_t> scratch;
        for (size_t row = 0; row < rows; ++row) {
            const uint32_t* v = vals.data() + row * static_cast<size_t>(cols);
            int i = 0;
            while (i < cols) {
                if (v[i] == 0xFFFFFFFFu) {
                    ++i;
                    continue;
                }
                int j = i;
                while (j < cols && v[j] != 0xFFFFFFFFu) ++j;
                CombineRow(dst, x + c.ox0 + i, y + c.oy0 + static_cast<int>(row), j - i, v + i, code, scratch);
                i = j;
            }
        }
        Changed(dst);
    };
    uint64_t print = 0;
    if (direct) {
        if (const std::vector<uint32_t>* vals =
                KeptAveragesFind(of, *src.bitmap, rows * static_cast<size_t>(cols), &print)) {
            lay(*vals);
            return true;
        }
    }
    const auto tx = AxisTaps(w, ws, mode, mirrorX);
    const auto ty = AxisTaps(h, hs, mode, mirrorY);

    // A copy onto the same surface reads from a snapshot of the source.
    Dc snapshot;
    QImage copy;
    const Dc* from = &src;
    if (src.bitmap == dst.bitmap) {
        copy = dimg.copy();
        snapshot = src;
        snapshot.bitmap = &copy;
        from = &snapshot;
    }
    const QImage& simg = *from->bitmap;
    const int sw = simg.width(), sh = simg.height();
    if (HalftoneRowsOn && average && code == 0xCC && !mirrorX && !mirrorY && KindOf(simg) == Kind::Colour &&
        KindOf(dimg) == Kind::Colour && HalftoneCopyRows(dimg, x, y, c, tx, ty, simg, xs, ys)) {
        Changed(dst);
        return true;
    }
    // Another operation: the same sums from the rows, laid with it and kept
    // as the flat tables' averages are.
    if (HalftoneRowsOn && direct && code != 0xCC && !mirrorX && !mirrorY) {
        std::vector<uint32_t> all(rows * static_cast<size_t>(cols));
        if (HalftoneCopyRows(dimg, x, y, c, tx, ty, simg, xs, ys, all.data())) {
            lay(all);
            KeptAveragesKeep(of, simg, std::move(all), print);
            return true;
        }
    }

    // Source columns that the visible targets need.
    int colLo = ws, colHi = -1;
    for (int i = c.ox0; i < c.ox1; ++i)
        for (const Tap& t : tx[static_cast<size_t>(i)]) {
            colLo = std::min(colLo, t.src);
            colHi = std::max(colHi, t.src);
        }
    const int ax0 = std::max(xs + colLo, 0);
    const int ax1 = std::min(xs + colHi + 1, sw);
    if (ax1 <= ax0) return true;
    std::vector<uint32_t> srow(static_cast<size_t>(ax1 - ax0));
    std::vector<uint32_t> work;

    const bool singleX = std::all_of(tx.begin(), tx.end(), [](const auto& v) { return v.size() == 1; });
    const bool singleY = std::all_of(ty.begin(), ty.end(), [](const auto& v) { return v.size() == 1; });
    if (singleX && singleY) {
        // Nearest pixels: one source pixel per target pixel.
        std::vector<uint32_t> vals(static_cast<size_t>(cols));
        int lastRow = -1;
        for (int k = c.oy0; k < c.oy1; ++k) {
            const int sy = ys + ty[static_cast<size_t>(k)][0].src;
            if (sy < 0 || sy >= sh) continue;
            if (sy != lastRow) {
                SourceRow(*from, dst, ax0, sy, ax1 - ax0, srow.data());
                lastRow = sy;
            }
            int i = 0;
            while (i < cols) {
                int j = i;
                while (j < cols) {
                    const int sx = xs + tx[static_cast<size_t>(c.ox0 + j)][0].src;
                    if (sx < ax0 || sx >= ax1) break;
                    vals[static_cast<size_t>(j)] = srow[static_cast<size_t>(sx - ax0)];
                    ++j;
                }
                if (j > i) CombineRow(dst, x + c.ox0 + i, y + k, j - i, vals.data() + i, code, work);
                i = std::max(j, i + 1);
                while (i < cols) {
                    const int sx = xs + tx[static_cast<size_t>(c.ox0 + i)][0].src;
                    if (sx >= ax0 && sx < ax1) break;
                    ++i;
                }
            }
        }
        Changed(dst);
        return true;
    }

    const bool dstMono = KindOf(dimg) == Kind::Mono;
    if (direct && !dstMono) {
        // Colour onto colour by area weights: the same sums, from flat tables
        // of the visible columns' taps and straight from the source rows.
        std::vector<uint32_t> first(static_cast<size_t>(cols) + 1, 0);
        std::vector<int32_t> tapAt;
        std::vector<uint64_t> tapWeight;
        for (int i = 0; i < cols; ++i) {
            for (const Tap& t : tx[static_cast<size_t>(c.ox0 + i)]) {
                const int sx = xs + t.src;
                if (sx < ax0 || sx >= ax1) continue;
                tapAt.push_back(sx);
                tapWeight.push_back(static_cast<uint64_t>(t.weight));
            }
            first[static_cast<size_t>(i) + 1] = static_cast<uint32_t>(tapAt.size());
        }
        // Each column's weight, and whether a channel's sum across, and its
        // running sum along the source row, fit a field of 21 bits (255
        // times the largest weight and the row's length below 2^21).
        std::vector<uint64_t> columnWeight(static_cast<size_t>(cols), 0);
        uint64_t widest = 0;
        for (int i = 0; i < cols; ++i) {
            for (uint32_t j = first[static_cast<size_t>(i)]; j < first[static_cast<size_t>(i) + 1]; ++j)
                columnWeight[static_cast<size_t>(i)] += tapWeight[j];
            widest = std::max(widest, columnWeight[static_cast<size_t>(i)]);
        }
        const bool packed = std::max<uint64_t>(widest, static_cast<uint64_t>(ax1 - ax0)) * 255u < (uint64_t(1) << 21);
        std::vector<uint64_t> spread(packed ? static_cast<size_t>(ax1 - ax0) + 1 : 0);
        // A column whose taps are consecutive source pixels, all but the
        // first and the last whole (weight `whole`), sums its middle from
        // the running sums of the row: its first and last pixel, and the
        // middle times `whole`. The others go tap by tap.
        const auto whole = static_cast<uint64_t>(w);
        struct Ends {
            int32_t First = -1, Last = -1;   // source columns from ax0; First -1: tap by tap
            uint64_t WFirst = 0, WLast = 0;
        };
        std::vector<Ends> ends(packed ? static_cast<size_t>(cols) : 0);
        for (int i = 0; packed && i < cols; ++i) {
            const uint32_t j0 = first[static_cast<size_t>(i)], j1 = first[static_cast<size_t>(i) + 1];
            if (j0 == j1) continue;
            bool regular = true;
            for (uint32_t j = j0 + 1; j < j1 && regular; ++j) {
                regular = tapAt[j] == tapAt[j - 1] + 1;
                if (regular && j + 1 < j1) regular = tapWeight[j] == whole;
            }
            if (!regular) continue;
            Ends& e = ends[static_cast<size_t>(i)];
            e.First = tapAt[j0] - ax0;
            e.Last = tapAt[j1 - 1] - ax0;
            e.WFirst = tapWeight[j0];
            e.WLast = j1 - j0 > 1 ? tapWeight[j1 - 1] : 0;
        }
        // The sums across of a source row, per target column (the last two
        // rows kept, as two target rows may share one).
        struct AcrossRow {
            int row = -1;
            std::vector<uint64_t> r, g, b, w;
        };
        AcrossRow kept[2];
        int nextKept = 0;
        const auto acrossRow = [&](int sy) -> const AcrossRow& {
            for (const AcrossRow& a : kept)
                if (a.row == sy) return a;
            AcrossRow& a = kept[nextKept];
            nextKept ^= 1;
            a.row = sy;
            a.r.assign(static_cast<size_t>(cols), 0);
            a.g.assign(static_cast<size_t>(cols), 0);
            a.b.assign(static_cast<size_t>(cols), 0);
            a.w.assign(static_cast<size_t>(cols), 0);
            const uint32_t* line = reinterpret_cast<const uint32_t*>(simg.constScanLine(sy));
            if (packed) {
                // The three channels of each source pixel in fields of 21
                // bits of one word: one product a tap, no field overflowing.
                // spread[k] is the running sum of the pixels before ax0 + k.
                uint64_t running = 0;
                for (int sx = ax0; sx < ax1; ++sx) {
                    spread[static_cast<size_t>(sx - ax0)] = running;
                    const uint32_t v = line[sx];
                    running += (static_cast<uint64_t>((v >> 16) & 0xFF) << 42) |
                               (static_cast<uint64_t>((v >> 8) & 0xFF) << 21) | (v & 0xFF);
                }
                spread[static_cast<size_t>(ax1 - ax0)] = running;
                const auto pixel = [&](int32_t k) { return spread[static_cast<size_t>(k) + 1] - spread[static_cast<size_t>(k)]; };
                for (int i = 0; i < cols; ++i) {
                    const auto u = static_cast<size_t>(i);
                    uint64_t sum = 0;
                    const Ends& e = ends[u];
                    if (e.First >= 0) {
                        sum = pixel(e.First) * e.WFirst;
                        if (e.Last > e.First) sum += pixel(e.Last) * e.WLast;
                        if (e.Last > e.First + 1)
                            sum += (spread[static_cast<size_t>(e.Last)] - spread[static_cast<size_t>(e.First) + 1]) * whole;
                    } else {
                        for (uint32_t j = first[u]; j < first[u + 1]; ++j) sum += pixel(tapAt[j] - ax0) * tapWeight[j];
                    }
                    a.r[u] = sum >> 42;
                    a.g[u] = (sum >> 21) & 0x1FFFFFu;
                    a.b[u] = sum & 0x1FFFFFu;
                    a.w[u] = columnWeight[u];
                }
                return a;
            }
            for (int i = 0; i < cols; ++i) {
                uint64_t r = 0, g = 0, b = 0, w = 0;
                for (uint32_t j = first[static_cast<size_t>(i)]; j < first[static_cast<size_t>(i) + 1]; ++j) {
                    const uint32_t v = line[tapAt[j]];
                    const uint64_t tw = tapWeight[j];
                    r += static_cast<uint64_t>((v >> 16) & 0xFF) * tw;
                    g += static_cast<uint64_t>((v >> 8) & 0xFF) * tw;
                    b += static_cast<uint64_t>(v & 0xFF) * tw;
                    w += tw;
                }
                a.r[static_cast<size_t>(i)] = r;
                a.g[static_cast<size_t>(i)] = g;
                a.b[static_cast<size_t>(i)] = b;
                a.w[static_cast<size_t>(i)] = w;
            }
            return a;
        };
        std::vector<uint64_t> dr(static_cast<size_t>(cols)), dg(static_cast<size_t>(cols)), db(static_cast<size_t>(cols)),
            dw(static_cast<size_t>(cols));
        std::vector<uint32_t> all(rows * static_cast<size_t>(cols), 0xFFFFFFFFu);
        for (int k = c.oy0; k < c.oy1; ++k) {
            std::fill(dr.begin(), dr.end(), 0);
            std::fill(dg.begin(), dg.end(), 0);
            std::fill(db.begin(), db.end(), 0);
            std::fill(dw.begin(), dw.end(), 0);
            for (const Tap& t : ty[static_cast<size_t>(k)]) {
                const int sy = ys + t.src;
                if (sy < 0 || sy >= sh) continue;
                const AcrossRow& a = acrossRow(sy);
                const uint64_t wy = static_cast<uint64_t>(t.weight);
                for (int i = 0; i < cols; ++i) {
                    const auto u = static_cast<size_t>(i);
                    dr[u] += a.r[u] * wy;
                    dg[u] += a.g[u] * wy;
                    db[u] += a.b[u] * wy;
                    dw[u] += a.w[u] * wy;
                }
            }
            uint32_t* vals = all.data() + static_cast<size_t>(k - c.oy0) * static_cast<size_t>(cols);
            for (int j = 0; j < cols; ++j) {
                {
                    const auto u = static_cast<size_t>(j);
                    if (dw[u] == 0) continue;
                    const uint64_t weight = dw[u], half = weight / 2;
                    uint32_t v;
                    if (weight <= 0xFFFFFFFFu && dr[u] + half <= 0xFFFFFFFFu && dg[u] + half <= 0xFFFFFFFFu &&
                        db[u] + half <= 0xFFFFFFFFu) {
                        const auto w32 = static_cast<uint32_t>(weight), h32 = static_cast<uint32_t>(half);
                        v = ((static_cast<uint32_t>(dr[u]) + h32) / w32) << 16 |
                            ((static_cast<uint32_t>(dg[u]) + h32) / w32) << 8 | (static_cast<uint32_t>(db[u]) + h32) / w32;
                    } else {
                        v = static_cast<uint32_t>(((dr[u] + half) / weight) << 16) |
                            static_cast<uint32_t>(((dg[u] + half) / weight) << 8) |
                            static_cast<uint32_t>((db[u] + half) / weight);
                    }
                    vals[u] = v;
                }
            }
        }
        lay(all);
        KeptAveragesKeep(of, simg, std::move(all), print);
        return true;
    }

    // Row by row: the source rows of a target row are stretched across (the
    // last two kept, for rows that two target rows share) and combined down.
    struct Across {
        int row = -1;
        std::vector<Acc> acc;
    };
    Across cache[2];
    int next = 0;
    const auto across = [&](int sy) -> const std::vector<Acc>& {
        for (const Across& a : cache)
            if (a.row == sy) return a.acc;
        Across& slot = cache[next];
        next ^= 1;
        slot.row = sy;
        slot.acc.assign(static_cast<size_t>(cols), Acc{});
        SourceRow(*from, dst, ax0, sy, ax1 - ax0, srow.data());
        for (int i = 0; i < cols; ++i) {
            Acc& a = slot.acc[static_cast<size_t>(i)];
            a.v = andMode ? 0xFFFFFFu : 0u;
            for (const Tap& t : tx[static_cast<size_t>(c.ox0 + i)]) {
                const int sx = xs + t.src;
                if (sx < ax0 || sx >= ax1) continue;
                const uint32_t v = srow[static_cast<size_t>(sx - ax0)];
                if (average) {
                    a.r += static_cast<uint64_t>((v >> 16) & 0xFF) * static_cast<uint64_t>(t.weight);
                    a.g += static_cast<uint64_t>((v >> 8) & 0xFF) * static_cast<uint64_t>(t.weight);
                    a.b += static_cast<uint64_t>(v & 0xFF) * static_cast<uint64_t>(t.weight);
                } else if (andMode) {
                    a.v &= v;
                } else if (orMode) {
                    a.v |= v;
                } else {
                    a.v = v;
                }
                a.weight += static_cast<uint64_t>(t.weight);
            }
        }
        return slot.acc;
    };

    std::vector<Acc> down(static_cast<size_t>(cols));
    std::vector<uint32_t> vals(static_cast<size_t>(cols));
    std::vector<char> valid(static_cast<size_t>(cols));
    for (int k = c.oy0; k < c.oy1; ++k) {
        for (Acc& a : down) {
            a = Acc{};
            a.v = andMode ? 0xFFFFFFu : 0u;
        }
        for (const Tap& t : ty[static_cast<size_t>(k)]) {
            const int sy = ys + t.src;
            if (sy < 0 || sy >= sh) continue;
            const std::vector<Acc>& h1 = across(sy);
            const uint64_t wy = static_cast<uint64_t>(t.weight);
            for (int i = 0; i < cols; ++i) {
                const Acc& hx = h1[static_cast<size_t>(i)];
                if (hx.weight == 0) continue;
                Acc& a = down[static_cast<size_t>(i)];
                if (average) {
                    a.r += hx.r * wy;
                    a.g += hx.g * wy;
                    a.b += hx.b * wy;
                    a.weight += hx.weight * wy;
                } else {
                    if (andMode) a.v &= hx.v;
                    else if (orMode) a.v |= hx.v;
                    else a.v = hx.v;
                    a.weight += 1;
                }
            }
        }
        for (int i = 0; i < cols; ++i) {
            const Acc& a = down[static_cast<size_t>(i)];
            valid[static_cast<size_t>(i)] = a.weight != 0;
            if (a.weight == 0) continue;
            uint32_t v;
            if (average) {
                const uint64_t half = a.weight / 2;
                v = static_cast<uint32_t>(((a.r + half) / a.weight) << 16) |
                    static_cast<uint32_t>(((a.g + half) / a.weight) << 8) |
                    static_cast<uint32_t>((a.b + half) / a.weight);
                if (dstMono)
                    v = ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) >= 383 ? 0xFFFFFFu : 0u;
            } else {
                v = a.v;
            }
            vals[static_cast<size_t>(i)] = v;
        }
        int i = 0;
        while (i < cols) {
            if (!valid[static_cast<size_t>(i)]) {
                ++i;
                continue;
            }
            int j = i;
            while (j < cols && valid[static_cast<size_t>(j)]) ++j;
            CombineRow(dst, x + c.ox0 + i, y + k, j - i, vals.data() + i, code, work);
            i = j;
        }
    }
    Changed(dst);
    return true;
}

// ---------------------------------------------------------------------------
// Pictures given by their rows

bool RowPicture::Valid() const {
    if (Width <= 0 || Height <= 0 || RowOf.size() != static_cast<size_t>(Height)) return false;
    for (const std::vector<uint32_t>& r : Rows)
        if (r.size() != static_cast<size_t>(Width)) return false;
    for (const int32_t i : RowOf)
        if (i < 0 || static_cast<size_t>(i) >= Rows.size()) return false;
    return true;
}

QImage RowPicture::Image() const {
    if (!Valid()) return QImage();
    QImage out(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        std::memcpy(out.scanLine(y), Rows[static_cast<size_t>(RowOf[static_cast<size_t>(y)])].data(),
                    static_cast<size_t>(Width) * sizeof(uint32_t));
    return out;
}

bool StretchBltRows(Dc& dst, int x, int y, int w, int h, const RowPicture& src) {
    if (!dst.HasBitmap() || w <= 0 || h <= 0 || dst.stretchMode != HALFTONE || !src.Valid()) return false;
    QImage& dimg = *dst.bitmap;
    if (dimg.format() != QImage::Format_RGB32) return false;
    dimg.bits();
    const int sw = src.Width, sh = src.Height;
    const Clip c = ClipBlock(x, y, w, h, dimg.width(), dimg.height());
    if (c.Empty()) return true;
    const int cols = c.ox1 - c.ox0;
    if (w == sw && h == sh) {
        // A copy of the same size is a plain copy of the rows.
        for (int k = c.oy0; k < c.oy1; ++k)
            std::memcpy(reinterpret_cast<uint32_t*>(dimg.scanLine(y + k)) + x + c.ox0,
                        src.Rows[static_cast<size_t>(src.RowOf[static_cast<size_t>(k)])].data() + c.ox0,
                        static_cast<size_t>(cols) * sizeof(uint32_t));
        Changed(dst);
        return true;
    }
    // The taps and weights of the stretch itself (each target's run of
    // source pixels with their weights): the same sums, in another order
    // (each distinct row across once, then down), and its rounding.
    struct Run {
        int32_t First = 0, Count = 0;   // into the taps
        uint64_t Weight = 0;
    };
    std::vector<Run> across(static_cast<size_t>(w)), down(static_cast<size_t>(h));
    std::vector<Tap> tapsX, tapsY;
    tapsX.reserve(static_cast<size_t>(std::max(w, sw)) + 1);
    tapsY.reserve(static_cast<size_t>(std::max(h, sh)) + 1);
    const auto taps = [](int d, int s, std::vector<Run>& runs, std::vector<Tap>& list) {
        HalftoneTapsEach(d, s, [&](int i, int j, int weight) {
            Run& r = runs[static_cast<size_t>(i)];
            if (r.Count == 0) r.First = static_cast<int32_t>(list.size());
            ++r.Count;
            r.Weight += static_cast<uint64_t>(weight);
            list.push_back(Tap{j, weight});
        });
    };
    taps(w, sw, across, tapsX);
    taps(h, sh, down, tapsY);
    // A visible target whose taps are consecutive source pixels, all but
    // its first and last whole (the weight of a source pixel, w), and not
    // more than 256 of them between those two: its middle is summed plainly
    // and weighted once, red and blue in the two halves of one 32-bit word
    // and green in another (256 pixels of 255 fill neither), its ends tap by
    // tap. The same integer sums as every tap weighted alone.
    struct Middle {
        int32_t First = -1, Last = -1;   // source columns; First -1: tap by tap
        uint64_t WFirst = 0, WLast = 0;
    };
    std::vector<Middle> middles(static_cast<size_t>(cols));
    if (HalftoneRowsMiddleOn) {
        const auto whole = static_cast<int>(w);
        for (int i = 0; i < cols; ++i) {
            const Run& r = across[static_cast<size_t>(c.ox0 + i)];
            if (r.Count < 1 || r.Count > 258) continue;
            const Tap* t = tapsX.data() + r.First;
            bool regular = true;
            for (int32_t j = 1; j < r.Count && regular; ++j)
                regular = t[j].src == t[j - 1].src + 1 && (j + 1 == r.Count || t[j].weight == whole);
            if (!regular) continue;
            Middle& m = middles[static_cast<size_t>(i)];
            m.First = t[0].src;
            m.Last = t[r.Count - 1].src;
            m.WFirst = static_cast<uint64_t>(t[0].weight);
            m.WLast = r.Count > 1 ? static_cast<uint64_t>(t[r.Count - 1].weight) : 0;
        }
    }
    // Across sums of each distinct row, made when a target row first reads
    // it: red, green and blue of each visible target.
    std::vector<int32_t> sumsOf(src.Rows.size(), -1);
    std::vector<uint64_t> sums;
    const auto acrossOf = [&](size_t id) -> const uint64_t* {
        int32_t& at = sumsOf[id];
        if (at < 0) {
            at = static_cast<int32_t>(sums.size() / 3);
            sums.resize(sums.size() + 3 * static_cast<size_t>(cols));
            uint64_t* out = sums.data() + 3 * static_cast<size_t>(at);
            const uint32_t* p = src.Rows[id].data();
            const auto whole = static_cast<uint64_t>(w);
            for (int i = 0; i < cols; ++i) {
                uint64_t R = 0, G = 0, B = 0;
                const Middle& m = middles[static_cast<size_t>(i)];
                if (m.First >= 0) {
                    const uint32_t a = p[m.First];
                    R = ((a >> 16) & 0xFFu) * m.WFirst;
                    G = ((a >> 8) & 0xFFu) * m.WFirst;
                    B = (a & 0xFFu) * m.WFirst;
                    if (m.Last > m.First) {
                        const uint32_t b = p[m.Last];
                        R += ((b >> 16) & 0xFFu) * m.WLast;
                        G += ((b >> 8) & 0xFFu) * m.WLast;
                        B += (b & 0xFFu) * m.WLast;
                    }
                    uint32_t rb0 = 0, rb1 = 0, g0 = 0, g1 = 0;
                    int32_t j = m.First + 1;
                    for (; j + 1 < m.Last; j += 2) {
                        rb0 += p[j] & 0xFF00FFu;
                        g0 += p[j] & 0xFF00u;
                        rb1 += p[j + 1] & 0xFF00FFu;
                        g1 += p[j + 1] & 0xFF00u;
                    }
                    if (j < m.Last) {
                        rb0 += p[j] & 0xFF00FFu;
                        g0 += p[j] & 0xFF00u;
                    }
                    const uint32_t rb = rb0 + rb1, g = g0 + g1;
                    R += static_cast<uint64_t>(rb >> 16) * whole;
                    G += static_cast<uint64_t>(g >> 8) * whole;
                    B += static_cast<uint64_t>(rb & 0xFFFFu) * whole;
                } else {
                    const Run& r = across[static_cast<size_t>(c.ox0 + i)];
                    for (int32_t t = r.First; t < r.First + r.Count; ++t) {
                        const Tap& k = tapsX[static_cast<size_t>(t)];
                        const uint32_t v = p[k.src];
                        const uint64_t wt = static_cast<uint64_t>(k.weight);
                        R += ((v >> 16) & 0xFFu) * wt;
                        G += ((v >> 8) & 0xFFu) * wt;
                        B += (v & 0xFFu) * wt;
                    }
                }
                out[3 * i] = R;
                out[3 * i + 1] = G;
                out[3 * i + 2] = B;
            }
        }
        return sums.data() + 3 * static_cast<size_t>(at);
    };
    // The quotient rounded down as the stretch takes it, by a product with
    // the reciprocal of the divisor, put right by a step where it is off.
    const auto quotient = [](uint64_t a, uint64_t weight, double reciprocal) -> uint64_t {
        if (weight >= (uint64_t(1) << 40)) return a / weight;
        uint64_t q = static_cast<uint64_t>(static_cast<double>(a) * reciprocal);
        while (q > 0 && q * weight > a) --q;
        while ((q + 1) * weight <= a) ++q;
        return q;
    };
    std::vector<uint64_t> sum(3 * static_cast<size_t>(cols));
    std::vector<uint32_t> vals(static_cast<size_t>(cols));
    // The taps of a target row that read one distinct row, their weights added.
    std::vector<std::pair<size_t, uint64_t>> reads;
    for (int k = c.oy0; k < c.oy1; ++k) {
        const Run& rk = down[static_cast<size_t>(k)];
        reads.clear();
        for (int32_t t = rk.First; t < rk.First + rk.Count; ++t) {
            const Tap& tap = tapsY[static_cast<size_t>(t)];
            const size_t id = static_cast<size_t>(src.RowOf[static_cast<size_t>(tap.src)]);
            const uint64_t wt = static_cast<uint64_t>(tap.weight);
            auto at = std::find_if(reads.begin(), reads.end(), [&](const auto& e) { return e.first == id; });
            if (at == reads.end()) reads.emplace_back(id, wt);
            else at->second += wt;
        }
        std::fill(sum.begin(), sum.end(), uint64_t(0));
        for (const auto& [id, wt] : reads) {
            const uint64_t* a = acrossOf(id);
            for (size_t i = 0; i < sum.size(); ++i) sum[i] += a[i] * wt;
        }
        uint64_t lastWeight = 0;
        double reciprocal = 0.0;
        uint64_t magic = 0;
        for (int i = 0; i < cols; ++i) {
            const uint64_t weight = across[static_cast<size_t>(c.ox0 + i)].Weight * rk.Weight, half = weight / 2;
            if (weight == 0) {
                vals[static_cast<size_t>(i)] = 0;
                continue;
            }
            if (weight != lastWeight) {
                lastWeight = weight;
                reciprocal = 1.0 / static_cast<double>(weight);
                // A divisor of 2 .. 2^24: each dividend (a channel's sum, at
                // most 255 times the weight, and half the weight) is below
                // 2^32, and the quotient of such a dividend by such a
                // divisor is the high word of its product with
                // floor((2^64 - 1) / divisor) + 1, exactly.
                magic = HalftoneRowsQuotientOn && weight >= 2 && weight <= (uint64_t(1) << 24)
                            ? UINT64_C(0xFFFFFFFFFFFFFFFF) / weight + 1
                            : 0;
            }
            const uint64_t* s3 = sum.data() + 3 * static_cast<size_t>(i);
            if (magic != 0) {
                const auto high = [magic](uint64_t a) {
                    return static_cast<uint32_t>((static_cast<unsigned __int128>(magic) * a) >> 64);
                };
                vals[static_cast<size_t>(i)] = high(s3[0] + half) << 16 | high(s3[1] + half) << 8 | high(s3[2] + half);
                continue;
            }
            vals[static_cast<size_t>(i)] = static_cast<uint32_t>(quotient(s3[0] + half, weight, reciprocal) << 16) |
                                           static_cast<uint32_t>(quotient(s3[1] + half, weight, reciprocal) << 8) |
                                           static_cast<uint32_t>(quotient(s3[2] + half, weight, reciprocal));
        }
        WriteRow(dimg, x + c.ox0, y + k, cols, vals.data());
    }
    Changed(dst);
    return true;
}

} // namespace tme
