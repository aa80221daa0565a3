// Lines and figures: coverage masks, spans of ellipses, rounded rectangles and
// polygons, and the GDI figure operations built on them.
#include <array>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Gdi_Internal.h"

namespace tme {

using namespace gdi;

namespace gdi {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Floor of a / b for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}

inline double Reduce(double a) {
    double r = std::fmod(a, kTwoPi);
    if (r < 0) r += kTwoPi;
    return r;
}

} // namespace

void Coverage::Reset(int left, int top, int width, int height) {
    x0 = left;
    y0 = top;
    w = std::max(width, 0);
    h = std::max(height, 0);
    cells.assign(static_cast<size_t>(w) * static_cast<size_t>(h), kNone);
    written.assign(static_cast<size_t>(h), {w, 0});
}

RowWindow SurfaceRows(const Dc& dc, int reach) { return RowWindow{-reach, dc.Height() - 1 + reach}; }

namespace {

// The mask a figure is worked out in. Each thread keeps one whose storage
// lasts from figure to figure, so that the many small figures of a redraw
// allocate nothing; a figure drawn while it is taken gets a mask of its own,
// and storage grown past a bound is given back afterwards.
class FigureMask {
public:
    FigureMask() : cov_(taken_ ? own_ : kept_) {
        mine_ = !taken_;
        taken_ = true;
    }
    ~FigureMask() {
        if (!mine_) return;
        taken_ = false;
        constexpr size_t kKeepCells = size_t{4} << 20;
        if (kept_.cells.capacity() > kKeepCells) {
            std::vector<uint8_t>().swap(kept_.cells);
            std::vector<std::pair<int, int>>().swap(kept_.written);
        }
    }
    FigureMask(const FigureMask&) = delete;
    FigureMask& operator=(const FigureMask&) = delete;
    Coverage& operator*() { return cov_; }

private:
    static thread_local Coverage kept_;
    static thread_local bool taken_;
    Coverage own_;
    Coverage& cov_;
    bool mine_ = false;
};
thread_local Coverage FigureMask::kept_;
thread_local bool FigureMask::taken_ = false;

// The pen disc of a width as row runs of its width x width box: row j covers
// columns from..to-1. A pixel is in when its centre lies within half the
// width of the box's centre; the distance grows away from the middle column,
// so each row's pixels are one run.
struct DiscRow {
    int from = 0, to = 0;
};
using DiscRows = std::vector<DiscRow>;

DiscRows MakeDisc(int width) {
    DiscRows rows(static_cast<size_t>(width));
    const double off = (width - 1) / 2.0;
    const double r2 = (width / 2.0) * (width / 2.0) + 1e-9;
    for (int j = 0; j < width; ++j) {
        DiscRow& row = rows[static_cast<size_t>(j)];
        for (int i = 0; i < width; ++i) {
            const double dx = i - off, dy = j - off;
            if (dx * dx + dy * dy <= r2) {
                if (row.to == 0) row.from = i;
                row.to = i + 1;
            }
        }
    }
    return rows;
}

// The disc of a pen width: the usual widths worked out once per
// thread, wider ones into the scratch given.
const DiscRows& Disc(int width, DiscRows& scratch) {
    constexpr int kKeptWidths = 64;
    if (width > kKeptWidths) {
        scratch = MakeDisc(width);
        return scratch;
    }
    thread_local std::vector<DiscRows> kept(kKeptWidths + 1);
    DiscRows& d = kept[static_cast<size_t>(width)];
    if (d.empty()) d = MakeDisc(width);
    return d;
}

// Fills cells x0..x1-1 of row y of the mask (clipped to it).
inline void FillCells(Coverage& cov, int64_t y, int64_t x0, int64_t x1, uint8_t value) {
    if (y < cov.y0 || y >= static_cast<int64_t>(cov.y0) + cov.h) return;
    x0 = std::max<int64_t>(x0, cov.x0);
    x1 = std::min<int64_t>(x1, static_cast<int64_t>(cov.x0) + cov.w);
    if (x0 >= x1) return;
    const int k = static_cast<int>(y - cov.y0), from = static_cast<int>(x0 - cov.x0), to = static_cast<int>(x1 - cov.x0);
    uint8_t* row = cov.cells.data() + static_cast<size_t>(k) * static_cast<size_t>(cov.w);
    std::fill(row + from, row + to, value);
    cov.Wrote(k, from, to);
}

// The disc cut by the mask's edges, with its box's top left at (left, top).
void StampDiscClipped(Coverage& cov, int64_t left, int64_t top, const DiscRows& disc, uint8_t value) {
    const int64_t width = static_cast<int64_t>(disc.size());
    const int64_t j0 = std::max<int64_t>(0, cov.y0 - top);
    const int64_t j1 = std::min<int64_t>(width, static_cast<int64_t>(cov.y0) + cov.h - top);
    for (int64_t j = j0; j < j1; ++j) {
        const DiscRow& run = disc[static_cast<size_t>(j)];
        FillCells(cov, top + j, left + run.from, left + run.to, value);
    }
}

// The disc stamped with its box's middle pixel (the upper left of the middle
// four for an even width) on (x, y); a disc wholly inside the mask is written
// row by row without further checks.
inline void StampDisc(Coverage& cov, int x, int y, const DiscRows& disc, uint8_t value) {
    const int64_t width = static_cast<int64_t>(disc.size());
    const int64_t base = (width - 1) / 2;
    const int64_t left = x - base, top = y - base;
    if (left < cov.x0 || top < cov.y0 || left + width > static_cast<int64_t>(cov.x0) + cov.w ||
        top + width > static_cast<int64_t>(cov.y0) + cov.h) {
        StampDiscClipped(cov, left, top, disc, value);
        return;
    }
    int k = static_cast<int>(top - cov.y0);
    const int i = static_cast<int>(left - cov.x0);
    uint8_t* p = cov.cells.data() + static_cast<size_t>(k) * static_cast<size_t>(cov.w) + static_cast<size_t>(i);
    for (const DiscRow& run : disc) {
        std::fill(p + run.from, p + run.to, value);
        cov.Wrote(k++, i + run.from, i + run.to);
        p += cov.w;
    }
}

// Inclusive x offsets from the left edge of row k of the ellipse that fills
// a W x H box.
//
// A pixel centre at (dx, dy) from the centre is in when the ideal curve
// through the outermost pixel centres (half-axes a, bb) reaches it within its
// row band (|dy| less half a pixel) or within its column band (|dx| less half
// a pixel). The two rules mirror each other, so a circle stays symmetric about
// its diagonals, every row and column keeps its middle pixels, and the middle
// rows and columns touch the bounding box.
std::pair<int64_t, int64_t> EllipseRow(int64_t W, int64_t H, int64_t k) {
    const double a = (W - 1) / 2.0, bb = (H - 1) / 2.0;
    const auto q = [](double v, double r) { return r <= 0.0 ? (v <= 0.0 ? 0.0 : 2.0) : (v / r) * (v / r); };
    const double dy = std::fabs(static_cast<double>(k) - bb);
    double m = 0.0;
    const double tRow = q(std::max(dy - 0.5, 0.0), bb);
    if (tRow <= 1.0) m = std::max(m, a * std::sqrt(1.0 - tRow));
    const double tCol = q(dy, bb);
    if (tCol <= 1.0 + 1e-12) m = std::max(m, 0.5 + a * std::sqrt(std::max(0.0, 1.0 - tCol)));
    if (W % 2 == 1) {
        const int64_t cx = (W - 1) / 2;
        const int64_t cnt = std::min(static_cast<int64_t>(std::floor(m + 1e-9)), (W - 1) / 2);
        return {cx - cnt, cx + cnt};
    }
    const int64_t c = W / 2 - 1;
    const int64_t p = std::min(static_cast<int64_t>(std::floor(m + 0.5 + 1e-9)), W / 2);
    return {c + 1 - p, c + p};
}

// Every row of the ellipse of a W x H box, for the few box sizes drawn last
// (a drawing of many knots or beads has one or two); null for a box of more
// rows than are kept.
const std::vector<std::pair<int64_t, int64_t>>* EllipseRowsKept(int64_t W, int64_t H) {
    constexpr int64_t kKeptRows = 1024;
    if (H > kKeptRows) return nullptr;
    struct Kept {
        int64_t W = -1, H = -1;
        std::vector<std::pair<int64_t, int64_t>> rows;
    };
    thread_local std::array<Kept, 4> kept;
    thread_local size_t next = 0;
    for (const Kept& k : kept)
        if (k.W == W && k.H == H) return &k.rows;
    Kept& k = kept[next];
    next = (next + 1) % kept.size();
    k.W = W;
    k.H = H;
    k.rows.resize(static_cast<size_t>(H));
    for (int64_t j = 0; j < H; ++j) k.rows[static_cast<size_t>(j)] = EllipseRow(W, H, j);
    return &k.rows;
}

// The rows of a box from t (H rows) that fall in the window: [k0, k1].
bool RowRange(int t, int64_t H, RowWindow rows, int64_t& k0, int64_t& k1) {
    k0 = std::max<int64_t>(0, static_cast<int64_t>(rows.from) - t);
    k1 = std::min<int64_t>(H - 1, static_cast<int64_t>(rows.to) - t);
    return k0 <= k1;
}

} // namespace

Spans EllipseSpans(int l, int t, int r, int b, int* top, RowWindow rows) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    *top = t;
    const int64_t W = static_cast<int64_t>(r) - l, H = static_cast<int64_t>(b) - t;
    Spans spans;
    int64_t k0, k1;
    if (W <= 0 || H <= 0 || !RowRange(t, H, rows, k0, k1)) return spans;
    *top = static_cast<int>(t + k0);
    spans.reserve(static_cast<size_t>(k1 - k0 + 1));
    const std::vector<std::pair<int64_t, int64_t>>* kept = EllipseRowsKept(W, H);
    for (int64_t k = k0; k <= k1; ++k) {
        const auto e = kept ? (*kept)[static_cast<size_t>(k)] : EllipseRow(W, H, k);
        spans.emplace_back(static_cast<int>(l + e.first), static_cast<int>(l + e.second));
    }
    return spans;
}

Spans RoundRectSpans(int l, int t, int r, int b, int ew, int eh, int* top, RowWindow rows) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    *top = t;
    const int64_t W = static_cast<int64_t>(r) - l, H = static_cast<int64_t>(b) - t;
    Spans spans;
    int64_t k0, k1;
    if (W <= 0 || H <= 0 || !RowRange(t, H, rows, k0, k1)) return spans;
    *top = static_cast<int>(t + k0);
    const int64_t cw = std::min<int64_t>(std::abs(static_cast<int64_t>(ew)), W);
    const int64_t ch = std::min<int64_t>(std::abs(static_cast<int64_t>(eh)), H);
    const bool rounded = cw >= 2 && ch >= 2;
    spans.reserve(static_cast<size_t>(k1 - k0 + 1));
    for (int64_t k = k0; k <= k1; ++k) {
        int64_t inset = 0;
        const int64_t kk = std::min(k, H - 1 - k);
        if (rounded && kk < (ch + 1) / 2) inset = EllipseRow(cw, ch, kk).first;
        spans.emplace_back(static_cast<int>(l + inset), static_cast<int>(r - 1 - inset));
    }
    return spans;
}

std::vector<Spans> PolygonSpans(const QPoint* points, int count, int fillMode, int* top,
                                RowWindow window) {
    std::vector<Spans> rows;
    *top = 0;
    if (count < 2 || points == nullptr) return rows;
    int ymin = points[0].y(), ymax = points[0].y();
    for (int i = 1; i < count; ++i) {
        ymin = std::min(ymin, points[i].y());
        ymax = std::max(ymax, points[i].y());
    }
    // Rows ymin..ymax-1, within the window.
    ymin = std::max(ymin, window.from);
    ymax = std::min<int64_t>(ymax, static_cast<int64_t>(window.to) + 1);
    *top = ymin;
    if (ymax <= ymin) return rows;
    rows.resize(static_cast<size_t>(ymax - ymin));
    struct Crossing {
        double x;
        int64_t ceilX;
        int dir;
    };
    std::vector<Crossing> xs;
    for (int y = ymin; y < ymax; ++y) {
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const QPoint p = points[i];
            const QPoint q = points[(i + 1) % count];
            if (p.y() == q.y()) continue;
            const bool down = p.y() < q.y();
            const QPoint a = down ? p : q, b = down ? q : p;
            if (y < a.y() || y >= b.y()) continue;
            const int64_t den = b.y() - a.y();
            const int64_t num = static_cast<int64_t>(a.x()) * den +
                                static_cast<int64_t>(y - a.y()) * (b.x() - a.x());
            xs.push_back(Crossing{static_cast<double>(num) / static_cast<double>(den),
                                  -FloorDiv(-num, den), down ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& u, const Crossing& v) { return u.x < v.x; });
        Spans& row = rows[static_cast<size_t>(y - ymin)];
        if (fillMode == WINDING) {
            int wind = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                wind += xs[i].dir;
                if (wind != 0) {
                    const int x0 = static_cast<int>(xs[i].ceilX), x1 = static_cast<int>(xs[i + 1].ceilX) - 1;
                    if (x0 <= x1) row.push_back({x0, x1});
                }
            }
        } else {
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                const int x0 = static_cast<int>(xs[i].ceilX), x1 = static_cast<int>(xs[i + 1].ceilX) - 1;
                if (x0 <= x1) row.push_back({x0, x1});
            }
        }
        // Merge touching spans so each pixel appears once.
        if (row.size() > 1) {
            std::sort(row.begin(), row.end());
            Spans merged;
            for (const auto& s : row) {
                if (!merged.empty() && s.first <= merged.back().second + 1)
                    merged.back().second = std::max(merged.back().second, s.second);
                else
                    merged.push_back(s);
            }
            row.swap(merged);
        }
    }
    return rows;
}

void CoverageFromSpans(Coverage& cov, int top, const Spans& spans, int margin, const Dc* clipTo) {
    int xmin = 0, xmax = -1;
    bool any = false;
    for (const auto& s : spans) {
        if (s.first > s.second) continue;
        if (!any) {
            xmin = s.first;
            xmax = s.second;
            any = true;
        } else {
            xmin = std::min(xmin, s.first);
            xmax = std::max(xmax, s.second);
        }
    }
    if (!any) {
        cov.Reset(0, 0, 0, 0);
        return;
    }
    int x0 = xmin - margin, y0 = top - margin;
    int x1 = xmax + margin, y1 = top + static_cast<int>(spans.size()) - 1 + margin;
    if (clipTo != nullptr) {
        // Cells beyond this reach cannot touch the surface; the edge the cut
        // makes lies outside it.
        const int reach = 2 * margin + 1;
        x0 = std::max(x0, -reach);
        y0 = std::max(y0, -reach);
        x1 = std::min(x1, clipTo->Width() - 1 + reach);
        y1 = std::min(y1, clipTo->Height() - 1 + reach);
        if (x1 < x0 || y1 < y0) {
            cov.Reset(0, 0, 0, 0);
            return;
        }
    }
    cov.Reset(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    for (size_t k = 0; k < spans.size(); ++k) {
        const int y = top + static_cast<int>(k);
        if (y < y0 || y > y1) continue;
        FillCells(cov, y, spans[k].first, static_cast<int64_t>(spans[k].second) + 1, kFill);
    }
}

void CoverageDot(Coverage& cov, int x, int y, int width, uint8_t value) {
    if (width <= 1) {
        cov.Set(x, y, value);
        return;
    }
    DiscRows scratch;
    StampDisc(cov, x, y, Disc(width, scratch), value);
}

namespace {

// Cells holding the filled shape whose 4-neighbours are not all in it (cells
// beyond the mask are not), into out.
void BoundaryCells(const Coverage& cov, std::vector<std::pair<int, int>>& out) {
    out.clear();
    const auto in = [](uint8_t v) { return v == kFill || v == kPen; };
    const size_t w = static_cast<size_t>(cov.w);
    for (int k = 0; k < cov.h; ++k) {
        const uint8_t* row = cov.cells.data() + static_cast<size_t>(k) * w;
        const bool edgeRow = k == 0 || k + 1 == cov.h;
        const auto [from, to] = cov.written[static_cast<size_t>(k)];
        for (size_t i = static_cast<size_t>(from); i < static_cast<size_t>(to); ++i) {
            if (row[i] != kFill) continue;
            if (edgeRow || i == 0 || i + 1 == w || !in(row[i - 1]) || !in(row[i + 1]) || !in(row[i - w]) ||
                !in(row[i + w]))
                out.emplace_back(cov.x0 + static_cast<int>(i), cov.y0 + k);
        }
    }
}

// The boundary list of the figure being drawn, its storage kept.
std::vector<std::pair<int, int>>& RingScratch() {
    thread_local std::vector<std::pair<int, int>> ring;
    return ring;
}

// Gives a 1-pixel styled outline its dashes, walking it by angle about the
// centre (the figures styled this way are convex).
void StyleOutlineByAngle(Coverage& cov, const Pen& pen, double cx, double cy) {
    const std::vector<int>& pattern = DashPattern(pen.style);
    if (pattern.empty()) return;
    std::vector<std::pair<double, std::pair<int, int>>> cells;
    for (int y = cov.y0; y < cov.y0 + cov.h; ++y)
        for (int x = cov.x0; x < cov.x0 + cov.w; ++x)
            if (cov.Get(x, y) == kPen)
                cells.push_back({Reduce(std::atan2(-(y - cy), x - cx)), {x, y}});
    std::sort(cells.begin(), cells.end());
    const int total = std::accumulate(pattern.begin(), pattern.end(), 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        int pos = static_cast<int>(i % static_cast<size_t>(total));
        size_t k = 0;
        while (pos >= pattern[k]) {
            pos -= pattern[k];
            ++k;
        }
        if (k % 2 == 1) cov.Set(cells[i].second.first, cells[i].second.second, kGap);
    }
}

} // namespace

void CoverageOutline(Coverage& cov, const Pen& pen) {
    if (pen.style == PS_NULL) return;
    const int w = PenWidth(pen);
    std::vector<std::pair<int, int>>& ring = RingScratch();
    if (pen.style == PS_INSIDEFRAME && w > 1) {
        for (int layer = 0; layer < w; ++layer) {
            BoundaryCells(cov, ring);
            if (ring.empty()) break;
            for (const auto& c : ring) cov.Set(c.first, c.second, kPen);
        }
        return;
    }
    BoundaryCells(cov, ring);
    if (w <= 1) {
        for (const auto& c : ring) cov.Set(c.first, c.second, kPen);
        return;
    }
    DiscRows scratch;
    const DiscRows& disc = Disc(w, scratch);
    for (const auto& c : ring) StampDisc(cov, c.first, c.second, disc, kPen);
}

namespace {

// The discs laid along one line, row by row of a band of rows (top y00, h
// rows). The walk goes one way and its pixels are at most one apart; every
// row of a disc holds its middle column, so on each row the discs that reach
// it cover a single run: its outermost ends are gathered first, then each
// row's run is handed on once, row(k, from, to) for the row y00 + k and the
// columns from..to-1.
template <typename Row>
void WideLineRows(int x0, int y0, int x1, int y1, const DiscRows& disc, const ClipBox& box, int64_t y00, int64_t h,
                  Row&& row) {
    struct Ends {
        int64_t from = INT64_MAX, to = INT64_MIN;
    };
    // Per row of the band; every entry is empty between lines.
    thread_local std::vector<Ends> rows;
    if (rows.size() < static_cast<size_t>(h)) rows.resize(static_cast<size_t>(h));
    Ends* const ends = rows.data();
    const DiscRow* const runs = disc.data();
    const int64_t width = static_cast<int64_t>(disc.size());
    const int64_t base = (width - 1) / 2;
    int64_t kMin = h, kMax = -1;
    LinePixels(
        x0, y0, x1, y1, true,
        [&](int x, int y, int64_t) {
            const int64_t left = x - base, top = y - base - y00;
            const int64_t j0 = std::max<int64_t>(0, -top), j1 = std::min<int64_t>(width, h - top);
            for (int64_t j = j0; j < j1; ++j) {
                Ends& e = ends[top + j];
                e.from = std::min(e.from, left + runs[j].from);
                e.to = std::max(e.to, left + runs[j].to);
            }
            kMin = std::min(kMin, top + j0);
            kMax = std::max(kMax, top + j1 - 1);
        },
        &box);
    for (int64_t k = kMin; k <= kMax; ++k) {
        Ends& e = ends[k];
        if (e.from < e.to) row(k, e.from, e.to);
        e = Ends{};
    }
}

// The discs laid along one line, as pen cells of the mask.
void WideLine(Coverage& cov, int x0, int y0, int x1, int y1, const DiscRows& disc, const ClipBox& box) {
    WideLineRows(x0, y0, x1, y1, disc, box, cov.y0, cov.h,
                 [&](int64_t k, int64_t from, int64_t to) { FillCells(cov, cov.y0 + k, from, to, kPen); });
}

} // namespace

void CoverageLine(Coverage& cov, int x0, int y0, int x1, int y1, const Pen& pen,
                  bool includeLast, int* phase) {
    if (pen.style == PS_NULL) return;
    const int w = PenWidth(pen);
    const ClipBox box{static_cast<int64_t>(cov.x0) - w, static_cast<int64_t>(cov.y0) - w,
                      static_cast<int64_t>(cov.x0) + cov.w - 1 + w, static_cast<int64_t>(cov.y0) + cov.h - 1 + w};
    if (w > 1) {
        DiscRows scratch;
        WideLine(cov, x0, y0, x1, y1, Disc(w, scratch), box);
        return;
    }
    const std::vector<int>& pattern = DashPattern(pen.style);
    if (pattern.empty() || !PenIsStyled(pen)) {
        LinePixels(x0, y0, x1, y1, includeLast, [&](int x, int y, int64_t) { cov.Set(x, y, kPen); }, &box);
        return;
    }
    const int total = std::accumulate(pattern.begin(), pattern.end(), 0);
    const int64_t base = phase ? *phase : 0;
    LinePixels(
        x0, y0, x1, y1, includeLast,
        [&](int x, int y, int64_t i) {
            int pos = static_cast<int>((base + i) % total);
            size_t k = 0;
            while (pos >= pattern[k]) {
                pos -= pattern[k];
                ++k;
            }
            if (k % 2 == 0) cov.Set(x, y, kPen);
            else if (cov.Get(x, y) != kPen) cov.Set(x, y, kGap);
        },
        &box);
    if (phase) *phase = static_cast<int>((base + LineLength(x0, y0, x1, y1, includeLast)) % total);
}

namespace {

// The end of the run of cells equal to v from j on in a row of n cells,
// compared eight at a time.
inline int RunEnd(const uint8_t* row, int j, int n, uint8_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t all = v * 0x0101010101010101ull;
        for (; j + 8 <= n; j += 8) {
            uint64_t word;
            std::memcpy(&word, row + j, sizeof word);
            word ^= all;
            if (word != 0) return j + std::countr_zero(word) / 8;
        }
    }
    while (j < n && row[j] == v) ++j;
    return j;
}

} // namespace

void PaintCoverage(Dc& dc, const Coverage& cov, const Pen& pen, const Brush& brush) {
    if (!dc.HasBitmap() || cov.w <= 0 || cov.h <= 0 || dc.rop2 == R2_NOP) return;
    QImage& im = *dc.bitmap;
    const int width = im.width(), height = im.height(), rop2 = dc.rop2;
    const bool opaque = dc.bkMode == OPAQUE;
    const uint32_t penValue = DeviceValue(im, pen.color);
    const uint32_t backValue = DeviceValue(im, dc.bkColor);
    // On a colour surface pen, gap and plain brush runs are mixed straight
    // into the rows; hatches and other surfaces go through the span painters.
    const bool colour = KindOf(im) == Kind::Colour;
    const bool plainBrush = brush.style != BS_NULL && brush.style != BS_HATCHED;
    const uint32_t brushValue = plainBrush ? DeviceValue(im, brush.color) : 0;
    uchar* bits = colour ? im.bits() : nullptr;
    const qsizetype stride = im.bytesPerLine();
    const int yFrom = std::max(cov.y0, 0), yTo = std::min(cov.y0 + cov.h, height);
    for (int y = yFrom; y < yTo; ++y) {
        const uint8_t* row = cov.cells.data() + static_cast<size_t>(y - cov.y0) * static_cast<size_t>(cov.w);
        uint32_t* line = colour ? reinterpret_cast<uint32_t*>(bits + stride * y) : nullptr;
        const auto [from, to] = cov.written[static_cast<size_t>(y - cov.y0)];
        int i = from;
        while (i < to) {
            const uint8_t v = row[i];
            const int j = RunEnd(row, i + 1, to, v);
            const int xa = cov.x0 + i, xb = cov.x0 + j;
            i = j;
            if (v == kNone || (v == kGap && !opaque)) continue;
            if (colour && (v != kFill || plainBrush)) {
                const int a = std::max(xa, 0), b = std::min(xb, width);
                if (a < b) MixColourRun(line, a, b, v == kPen ? penValue : v == kGap ? backValue : brushValue, rop2);
                continue;
            }
            switch (v) {
            case kFill: PaintBrushSpan(dc, brush, y, xa, xb, rop2); break;
            case kPen: PaintSpan(dc, y, xa, xb, penValue, rop2); break;
            case kGap: PaintSpan(dc, y, xa, xb, backValue, rop2); break;
            default: break;
            }
        }
    }
}

bool ArcByAngles(Dc& dc, int l, int t, int r, int b, double start, double end, ArcKind kind,
                 bool fullWhenEqual) {
    if (!dc.HasBitmap()) return false;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const bool nullPen = dc.pen.style == PS_NULL;
    if (nullPen && kind == ArcKind::Arc) return true;
    if (nullPen) {
        --r;
        --b;
    }
    const int margin = PenWidth(dc.pen) / 2 + 1;
    int top = t;
    const Spans spans = EllipseSpans(l, t, r, b, &top, SurfaceRows(dc, 2 * margin + 1));
    if (spans.empty()) return true;
    FigureMask mask;
    Coverage& cov = *mask;
    CoverageFromSpans(cov, top, spans, margin, &dc);
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    const double s = Reduce(start);
    double span = Reduce(end - start);
    const bool full = span < 1e-12 && fullWhenEqual;
    const auto inRange = [&](int x, int y) {
        if (full) return true;
        if (x == cx && y == cy) return true;
        const double th = Reduce(std::atan2(-(y - cy), x - cx));
        return Reduce(th - s) <= span + 1e-9;
    };

    if (kind == ArcKind::Arc) {
        std::vector<std::pair<int, int>>& ring = RingScratch();
        BoundaryCells(cov, ring);
        std::fill(cov.cells.begin(), cov.cells.end(), kNone);
        const int w = PenWidth(dc.pen);
        DiscRows scratch;
        const DiscRows& disc = Disc(w, scratch);
        for (const auto& c : ring)
            if (inRange(c.first, c.second)) StampDisc(cov, c.first, c.second, disc, kPen);
    } else {
        // The sector (pie) or segment (chord) as the filled shape.
        double ax = 0, ay = 0, bx = 0, by = 0;
        if (kind == ArcKind::Chord && !full) {
            const double ra = std::max((r - l - 1) / 2.0, 0.5), rb = std::max((b - t - 1) / 2.0, 0.5);
            const auto onEllipse = [&](double th, double& px, double& py) {
                const double c = std::cos(th), sn = std::sin(th);
                const double k = 1.0 / std::sqrt(c * c / (ra * ra) + sn * sn / (rb * rb));
                px = k * c;
                py = k * sn;  // y up
            };
            onEllipse(s, ax, ay);
            onEllipse(s + span, bx, by);
        }
        for (int y = cov.y0; y < cov.y0 + cov.h; ++y)
            for (int x = cov.x0; x < cov.x0 + cov.w; ++x) {
                if (cov.Get(x, y) != kFill) continue;
                bool keep;
                if (kind == ArcKind::Pie || full) {
                    keep = inRange(x, y);
                } else {
                    const double px = x - cx, py = -(y - cy);
                    const double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
                    keep = cross <= 1e-9;
                }
                if (!keep) cov.Set(x, y, kNone);
            }
        if (!nullPen) CoverageOutline(cov, dc.pen);
    }
    if (PenIsStyled(dc.pen)) StyleOutlineByAngle(cov, dc.pen, cx, cy);
    PaintCoverage(dc, cov, dc.pen, kind == ArcKind::Arc ? NullBrush() : dc.brush);
    Changed(dc);
    return true;
}

} // namespace gdi

// ---------------------------------------------------------------------------
// Lines

bool MoveToEx(Dc& dc, int x, int y, QPoint* previous) {
    if (previous) *previous = dc.position;
    dc.position = QPoint(x, y);
    return true;
}

namespace {

// Paints a polyline (closed or open) through the points in the pen.
bool PaintLines(Dc& dc, const QPoint* points, int count, bool closed) {
    if (!dc.HasBitmap() || count < 2) return false;
    if (dc.pen.style == PS_NULL) return true;
    const int w = PenWidth(dc.pen);
    int xmin = points[0].x(), xmax = xmin, ymin = points[0].y(), ymax = ymin;
    for (int i = 1; i < count; ++i) {
        xmin = std::min(xmin, points[i].x());
        xmax = std::max(xmax, points[i].x());
        ymin = std::min(ymin, points[i].y());
        ymax = std::max(ymax, points[i].y());
    }
    // Clip the work area to the surface (with room for the pen).
    const int m = w / 2 + 1;
    const int cx0 = std::max(xmin - m, -m), cy0 = std::max(ymin - m, -m);
    const int cx1 = std::min(xmax + m, dc.Width() + m), cy1 = std::min(ymax + m, dc.Height() + m);
    if (cx1 < cx0 || cy1 < cy0) return true;
    FigureMask mask;
    Coverage& cov = *mask;
    cov.Reset(cx0, cy0, cx1 - cx0 + 1, cy1 - cy0 + 1);
    int phase = 0;
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const QPoint a = points[i], b = points[(i + 1) % count];
        CoverageLine(cov, a.x(), a.y(), b.x(), b.y(), dc.pen, false, &phase);
    }
    PaintCoverage(dc, cov, dc.pen, NullBrush());
    Changed(dc);
    return true;
}

} // namespace

namespace {

// A one-pixel solid line along a row or a column of a colour surface, the
// last pixel left out: the same pixels as the line walk, painted as a run
// (x0, y0 the first pixel, n pixels in the direction dx, dy).
void StraightRun(QImage& im, int x0, int y0, int x1, int y1, uint32_t value, int rop2) {
    const int w = im.width(), h = im.height();
    uchar* bits = im.bits();
    const qsizetype stride = im.bytesPerLine();
    const uint32_t v = value & 0xFFFFFFu;
    if (y0 == y1) {
        if (y0 < 0 || y0 >= h) return;
        // Pixels x0 .. x1 - 1 going right, x1 + 1 .. x0 going left.
        int64_t a = x0 < x1 ? x0 : static_cast<int64_t>(x1) + 1;
        int64_t b = x0 < x1 ? static_cast<int64_t>(x1) - 1 : x0;
        a = std::max<int64_t>(a, 0);
        b = std::min<int64_t>(b, w - 1);
        if (a > b) return;
        uint32_t* p = reinterpret_cast<uint32_t*>(bits + stride * y0);
        if (rop2 == R2_COPYPEN) {
            std::fill(p + a, p + b + 1, v | 0xFF000000u);
        } else {
            for (int64_t i = a; i <= b; ++i) p[i] = Rop2(rop2, v, p[i] & 0xFFFFFFu) | 0xFF000000u;
        }
        return;
    }
    if (x0 < 0 || x0 >= w) return;
    int64_t a = y0 < y1 ? y0 : static_cast<int64_t>(y1) + 1;
    int64_t b = y0 < y1 ? static_cast<int64_t>(y1) - 1 : y0;
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, h - 1);
    for (int64_t yy = a; yy <= b; ++yy) {
        uint32_t& px = reinterpret_cast<uint32_t*>(bits + stride * yy)[x0];
        px = rop2 == R2_COPYPEN ? (v | 0xFF000000u) : (Rop2(rop2, v, px & 0xFFFFFFu) | 0xFF000000u);
    }
}

} // namespace

namespace {

// A dashed or dotted one-pixel line along a row or a column of a colour
// surface, the last pixel left out: the pixels PaintLines gives it through
// its mask (the dashes from the line's first pixel on, the gaps in the
// background colour when the background is opaque), each mixed once
// straight into the surface.
bool StyledStraightLine(Dc& dc, QPoint a, QPoint b) {
    QImage& im = *dc.bitmap;
    const int width = im.width(), height = im.height();
    // The same work area as the mask's: nothing is drawn (and the surface
    // is not told of a change) when it lies wholly off the surface.
    const int xmin = std::min(a.x(), b.x()), xmax = std::max(a.x(), b.x());
    const int ymin = std::min(a.y(), b.y()), ymax = std::max(a.y(), b.y());
    const int cx0 = std::max(xmin - 1, -1), cy0 = std::max(ymin - 1, -1);
    const int cx1 = std::min(xmax + 1, width + 1), cy1 = std::min(ymax + 1, height + 1);
    if (cx1 < cx0 || cy1 < cy0) return true;
    const int rop2 = dc.rop2;
    if (rop2 != R2_NOP) {
        const std::vector<int>& pattern = DashPattern(dc.pen.style);
        const uint32_t penValue = DeviceValue(im, dc.pen.color);
        const uint32_t backValue = DeviceValue(im, dc.bkColor);
        const bool opaque = dc.bkMode == OPAQUE;
        const bool across = a.y() == b.y();
        const int64_t from = across ? a.x() : a.y(), to = across ? b.x() : b.y();
        const int64_t step = from < to ? 1 : -1, length = from < to ? to - from : from - to;
        const int64_t fixed = across ? a.y() : a.x(), fixedEnd = across ? height : width;
        const int64_t runEnd = across ? width : height;
        uchar* const bits = im.bits();
        const qsizetype stride = im.bytesPerLine();
        // Pixel i of the line lies at from + step * i; the steps on the
        // surface are i0 .. i1 - 1.
        const int64_t i0 = std::max<int64_t>(0, step > 0 ? -from : from - (runEnd - 1));
        const int64_t i1 = std::min<int64_t>(length, step > 0 ? runEnd - from : from + 1);
        if (fixed >= 0 && fixed < fixedEnd && i0 < i1) {
            // Where pixel i0 falls in the pattern: dash or gap k, left more.
            const int total = std::accumulate(pattern.begin(), pattern.end(), 0);
            int pos = static_cast<int>(i0 % total);
            size_t k = 0;
            while (pos >= pattern[k]) {
                pos -= pattern[k];
                ++k;
            }
            int left = pattern[k] - pos;
            for (int64_t i = i0; i < i1; ++i) {
                if (k % 2 == 0 || opaque) {
                    const int64_t at = from + step * i;
                    const int64_t px = across ? at : fixed, py = across ? fixed : at;
                    MixColourRun(reinterpret_cast<uint32_t*>(bits + stride * py), static_cast<int>(px),
                                 static_cast<int>(px) + 1, k % 2 == 0 ? penValue : backValue, rop2);
                }
                if (--left == 0) {
                    k = (k + 1) % pattern.size();
                    left = pattern[k];
                }
            }
        }
    }
    Changed(dc);
    return true;
}

// A line of a pen wider than a pixel on a colour surface, each row's run
// mixed straight into the surface: the pixels PaintLines gives the line
// through its mask, with the same work area cut to the surface and the same
// walk.
bool WideLineOnColour(Dc& dc, QPoint a, QPoint b) {
    QImage& im = *dc.bitmap;
    const int w = PenWidth(dc.pen);
    const int xmin = std::min(a.x(), b.x()), xmax = std::max(a.x(), b.x());
    const int ymin = std::min(a.y(), b.y()), ymax = std::max(a.y(), b.y());
    const int m = w / 2 + 1;
    const int cx0 = std::max(xmin - m, -m), cy0 = std::max(ymin - m, -m);
    const int cx1 = std::min(xmax + m, im.width() + m), cy1 = std::min(ymax + m, im.height() + m);
    if (cx1 < cx0 || cy1 < cy0) return true;
    const ClipBox box{static_cast<int64_t>(cx0) - w, static_cast<int64_t>(cy0) - w, static_cast<int64_t>(cx1) + w,
                      static_cast<int64_t>(cy1) + w};
    if (dc.rop2 != R2_NOP) {
        const uint32_t v = DeviceValue(im, dc.pen.color);
        const int rop2 = dc.rop2, width = im.width(), height = im.height();
        uchar* const bits = im.bits();
        const qsizetype stride = im.bytesPerLine();
        // The rows the line crosses are fetched into the cache (near where
        // it crosses them) while the walk works out their runs.
        const int64_t yFrom = std::max<int64_t>(static_cast<int64_t>(ymin) - m, 0);
        const int64_t yTo = std::min<int64_t>(static_cast<int64_t>(ymax) + m, static_cast<int64_t>(height) - 1);
        if (width <= 0) {
            // No column to fetch.
        } else if (yTo - yFrom <= 4096 && static_cast<int64_t>(xmax) - xmin <= 16) {
            // A short line: every row near its middle (one division less a row).
            const int64_t x = std::clamp<int64_t>(xmin + (static_cast<int64_t>(xmax) - xmin) / 2, 0, width - 1);
            for (int64_t y = yFrom; y <= yTo; ++y) __builtin_prefetch(bits + stride * y + x * 4, 1);
        } else if (yTo - yFrom <= 4096) {
            // Where the line crosses each row, near enough for the cache (a
            // slope in place of a division a row).
            const int64_t dy = static_cast<int64_t>(b.y()) - a.y(), dx = static_cast<int64_t>(b.x()) - a.x();
            const double slope = dy == 0 ? 0.0 : static_cast<double>(dx) / static_cast<double>(dy);
            const double last = static_cast<double>(width - 1);
            for (int64_t y = yFrom; y <= yTo; ++y) {
                const int64_t along = std::clamp<int64_t>(y, ymin, ymax) - a.y();
                const double x = std::clamp(a.x() + slope * static_cast<double>(along), 0.0, last);
                __builtin_prefetch(bits + stride * y + static_cast<int64_t>(x) * 4, 1);
            }
        }
        DiscRows scratch;
        WideLineRows(a.x(), a.y(), b.x(), b.y(), Disc(w, scratch), box, cy0, static_cast<int64_t>(cy1) - cy0 + 1,
                     [&](int64_t k, int64_t from, int64_t to) {
                         const int64_t y = cy0 + k;
                         if (y < 0 || y >= height) return;
                         const int64_t x0 = std::max<int64_t>({from, cx0, 0});
                         const int64_t x1 = std::min<int64_t>({to, static_cast<int64_t>(cx1) + 1, width});
                         if (x0 >= x1) return;
                         MixColourRun(reinterpret_cast<uint32_t*>(bits + stride * y), static_cast<int>(x0),
                                      static_cast<int>(x1), v, rop2);
                     });
    }
    Changed(dc);
    return true;
}

} // namespace

bool LineTo(Dc& dc, int x, int y) {
    if (!dc.HasBitmap()) {
        dc.position = QPoint(x, y);
        return false;
    }
    const QPoint from = dc.position;
    dc.position = QPoint(x, y);
    if (dc.pen.style == PS_NULL) return true;
    if (PenWidth(dc.pen) == 1 && !PenIsStyled(dc.pen)) {
        const uint32_t v = DeviceValue(*dc.bitmap, dc.pen.color);
        // Grid lines and the like: a row or column run.
        if ((from.y() == y || from.x() == x) && KindOf(*dc.bitmap) == Kind::Colour) {
            if (dc.rop2 != R2_NOP && from != QPoint(x, y)) StraightRun(*dc.bitmap, from.x(), from.y(), x, y, v, dc.rop2);
            Changed(dc);
            return true;
        }
        const ClipBox box{0, 0, dc.Width() - 1, dc.Height() - 1};
        LinePixels(
            from.x(), from.y(), x, y, false, [&](int px, int py, int64_t) { PaintPixel(dc, px, py, v, dc.rop2); },
            &box);
        Changed(dc);
        return true;
    }
    if (PenWidth(dc.pen) > 1 && KindOf(*dc.bitmap) == Kind::Colour) return WideLineOnColour(dc, from, QPoint(x, y));
    if ((from.y() == y || from.x() == x) && PenIsStyled(dc.pen) && KindOf(*dc.bitmap) == Kind::Colour &&
        StyledStraightLinesOn)
        return StyledStraightLine(dc, from, QPoint(x, y));
    const QPoint pts[2] = {from, QPoint(x, y)};
    return PaintLines(dc, pts, 2, false);
}

bool Polyline(Dc& dc, const QPoint* points, int count) {
    if (count >= 1) dc.position = points[count - 1];
    return PaintLines(dc, points, count, false);
}

bool Polyline(Dc& dc, const std::vector<QPoint>& points) {
    return Polyline(dc, points.data(), static_cast<int>(points.size()));
}

// ---------------------------------------------------------------------------
// Figures

bool Rectangle(Dc& dc, int l, int t, int r, int b) {
    if (!dc.HasBitmap()) return false;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const Pen& pen = dc.pen;
    if (pen.style == PS_NULL) {
        for (int y = t; y < b - 1; ++y) PaintBrushSpan(dc, dc.brush, y, l, r - 1, dc.rop2);
        Changed(dc);
        return true;
    }
    if (r - l <= 0 || b - t <= 0) return true;
    const uint32_t penValue = DeviceValue(*dc.bitmap, pen.color);
    const int w = PenWidth(pen);

    if (PenIsStyled(pen)) {
        // Outline walked clockwise from the top-left corner, dashes running on.
        const std::vector<int>& pattern = DashPattern(pen.style);
        const int total = std::accumulate(pattern.begin(), pattern.end(), 0);
        const uint32_t backValue = DeviceValue(*dc.bitmap, dc.bkColor);
        int ph = 0;
        const auto dot = [&](int x, int y) {
            int pos = ph % total;
            size_t k = 0;
            while (pos >= pattern[k]) {
                pos -= pattern[k];
                ++k;
            }
            ++ph;
            if (k % 2 == 0) PaintPixel(dc, x, y, penValue, dc.rop2);
            else if (dc.bkMode == OPAQUE) PaintPixel(dc, x, y, backValue, dc.rop2);
        };
        if (r - l == 1 || b - t == 1) {
            for (int y = t; y < b; ++y)
                for (int x = l; x < r; ++x) dot(x, y);
        } else {
            for (int x = l; x < r; ++x) dot(x, t);
            for (int y = t + 1; y < b; ++y) dot(r - 1, y);
            for (int x = r - 2; x >= l; --x) dot(x, b - 1);
            for (int y = b - 2; y > t; --y) dot(l, y);
        }
        for (int y = t + 1; y < b - 1; ++y) PaintBrushSpan(dc, dc.brush, y, l + 1, r - 1, dc.rop2);
        Changed(dc);
        return true;
    }

    // Pen bands across each edge: centred on the edge, or inside the frame.
    int a, c;
    if (pen.style == PS_INSIDEFRAME) {
        a = 0;
        c = w - 1;
    } else {
        a = (w - 1) / 2;
        c = w - 1 - a;
    }
    const int ox0 = l - a, ox1 = (r - 1) + a;          // outer, inclusive
    const int oy0 = t - a, oy1 = (b - 1) + a;
    const int ix0 = l + c + 1, ix1 = (r - 1) - c - 1;  // inner, inclusive
    const int iy0 = t + c + 1, iy1 = (b - 1) - c - 1;
    for (int y = oy0; y <= oy1; ++y) {
        if (y < iy0 || y > iy1 || ix0 > ix1) {
            PaintSpan(dc, y, ox0, ox1 + 1, penValue, dc.rop2);
        } else {
            PaintSpan(dc, y, ox0, ix0, penValue, dc.rop2);
            PaintBrushSpan(dc, dc.brush, y, ix0, ix1 + 1, dc.rop2);
            PaintSpan(dc, y, ix1 + 1, ox1 + 1, penValue, dc.rop2);
        }
    }
    Changed(dc);
    return true;
}

namespace {

bool FigureFromSpans(Dc& dc, int top, const Spans& spans, double cx, double cy) {
    if (spans.empty()) return true;
    // Copied onto a colour surface with a plain one-pixel outline of the
    // inside's own colour, the figure is its spans in that colour (the
    // outline lies on the inside's edge cells): laid straight, row by row.
    QImage& im = *dc.bitmap;
    if (dc.rop2 == R2_COPYPEN && dc.pen.style != PS_NULL && PenWidth(dc.pen) == 1 && !PenIsStyled(dc.pen) &&
        dc.brush.style == BS_SOLID && KindOf(im) == Kind::Colour &&
        DeviceValue(im, dc.pen.color) == DeviceValue(im, dc.brush.color)) {
        const uint32_t v = DeviceValue(im, dc.pen.color);
        const int64_t width = im.width(), height = im.height();
        uchar* const bits = im.bits();
        const qsizetype stride = im.bytesPerLine();
        for (size_t k = 0; k < spans.size(); ++k) {
            const int64_t y = static_cast<int64_t>(top) + static_cast<int64_t>(k);
            if (y < 0 || y >= height) continue;
            const int64_t a = std::max<int64_t>(spans[k].first, 0);
            const int64_t b = std::min<int64_t>(static_cast<int64_t>(spans[k].second) + 1, width);
            if (a < b)
                MixColourRun(reinterpret_cast<uint32_t*>(bits + stride * y), static_cast<int>(a), static_cast<int>(b), v,
                             R2_COPYPEN);
        }
        Changed(dc);
        return true;
    }
    FigureMask mask;
    Coverage& cov = *mask;
    CoverageFromSpans(cov, top, spans, PenWidth(dc.pen) / 2 + 1, &dc);
    CoverageOutline(cov, dc.pen);
    if (PenIsStyled(dc.pen)) StyleOutlineByAngle(cov, dc.pen, cx, cy);
    PaintCoverage(dc, cov, dc.pen, dc.brush);
    Changed(dc);
    return true;
}

} // namespace

bool Ellipse(Dc& dc, int l, int t, int r, int b) {
    if (!dc.HasBitmap()) return false;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (dc.pen.style == PS_NULL) {
        --r;
        --b;
    }
    int top = t;
    const Spans spans = EllipseSpans(l, t, r, b, &top, SurfaceRows(dc, PenWidth(dc.pen) + 3));
    return FigureFromSpans(dc, top, spans, (l + r - 1) / 2.0, (t + b - 1) / 2.0);
}

bool RoundRect(Dc& dc, int l, int t, int r, int b, int ellipseWidth, int ellipseHeight) {
    if (!dc.HasBitmap()) return false;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (dc.pen.style == PS_NULL) {
        --r;
        --b;
    }
    int top = t;
    const Spans spans = RoundRectSpans(l, t, r, b, ellipseWidth, ellipseHeight, &top,
                                       SurfaceRows(dc, PenWidth(dc.pen) + 3));
    return FigureFromSpans(dc, top, spans, (l + r - 1) / 2.0, (t + b - 1) / 2.0);
}

bool Polygon(Dc& dc, const QPoint* points, int count) {
    if (!dc.HasBitmap() || points == nullptr || count < 2) return false;
    int top = 0;
    const std::vector<Spans> rows =
        PolygonSpans(points, count, dc.polyFillMode, &top, SurfaceRows(dc, PenWidth(dc.pen) + 3));
    int xmin = points[0].x(), xmax = xmin, ymin = points[0].y(), ymax = ymin;
    for (int i = 1; i < count; ++i) {
        xmin = std::min(xmin, points[i].x());
        xmax = std::max(xmax, points[i].x());
        ymin = std::min(ymin, points[i].y());
        ymax = std::max(ymax, points[i].y());
    }
    const int m = PenWidth(dc.pen) / 2 + 1;
    const int cx0 = std::max(xmin - m, -m), cy0 = std::max(ymin - m, -m);
    const int cx1 = std::min(xmax + m, dc.Width() + m), cy1 = std::min(ymax + m, dc.Height() + m);
    if (cx1 < cx0 || cy1 < cy0) return true;
    FigureMask mask;
    Coverage& cov = *mask;
    cov.Reset(cx0, cy0, cx1 - cx0 + 1, cy1 - cy0 + 1);
    for (size_t k = 0; k < rows.size(); ++k) {
        const int y = top + static_cast<int>(k);
        if (y < cy0 || y > cy1) continue;
        for (const auto& s : rows[k]) FillCells(cov, y, s.first, static_cast<int64_t>(s.second) + 1, kFill);
    }
    int phase = 0;
    for (int i = 0; i < count; ++i) {
        const QPoint a = points[i], b = points[(i + 1) % count];
        CoverageLine(cov, a.x(), a.y(), b.x(), b.y(), dc.pen, false, &phase);
    }
    PaintCoverage(dc, cov, dc.pen, dc.brush);
    Changed(dc);
    return true;
}

bool Polygon(Dc& dc, const std::vector<QPoint>& points) {
    return Polygon(dc, points.data(), static_cast<int>(points.size()));
}

namespace {

double RayAngle(int l, int t, int r, int b, int x, int y) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    if (x == cx && y == cy) return 0.0;
    return std::atan2(-(y - cy), x - cx);
}

bool ArcFamily(Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
    return ArcByAngles(dc, l, t, r, b, RayAngle(l, t, r, b, xs, ys), RayAngle(l, t, r, b, xe, ye),
                       kind, true);
}

} // namespace

bool Arc(Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcFamily(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}
bool Pie(Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcFamily(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}
bool Chord(Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcFamily(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

} // namespace tme
