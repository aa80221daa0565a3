// The quilting font, word shaping and the point buffer.
#include "quilting/b_QltFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/b_Geom2D.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {
// Turns text into a chain of path points from a glyph file, bends such a chain along a segment,
// and splices chains into a path. A word reads the file when nothing is loaded yet or the italic
// mode changes, because the slant is worked into the shared point table. Point vectors count from
// 1 and keep element 0 as origin or anchor, so a vector handed in needs at least that element.
// Copy and paste share one buffer of offsets.
constexpr float kQfPi = 3.1415927f;
// A word of more points than this is cut at the glyph that passes it.
constexpr int32_t kQfWordMax = 32767;

int16_t QfInt16(const std::string& b, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
float QfSingle(const std::string& b, size_t at) {
    float f;
    std::memcpy(&f, b.data() + at, 4);
    return f;
}

// Reads the font file into FontGlyphs/FontPts; on any fault the font is empty.
void QfRead(int16_t italic) {
    FontGlyphs = {};
    FontPts.assign(1, QltPathPoint{});
    const std::string file = QltFontFile.empty() ? FolderFonts + "/Default.kxqff" : QltFontFile;
    std::ifstream in(SysFsPath(file), std::ios::binary);
    if (!in) return;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 30) return;
    const int16_t g = QfInt16(bytes, 28);
    if (g < 0) return;
    size_t at = 30;
    std::vector<QltGlyph> records;
    int32_t p = 0;
    // A record cut off by the end of the file ends the list. The table size comes from the last
    // record read: First 101 and Count 12 give 112 points.
    for (int16_t i = 0; i < g && at + 5 <= bytes.size(); ++i, at += 5) {
        QltGlyph r{static_cast<uint8_t>(bytes[at]), QfInt16(bytes, at + 1), QfInt16(bytes, at + 3)};
        records.push_back(r);
        p = static_cast<int32_t>(r.First) + r.Count - 1;
    }
    if (p < 0) p = 0;
    const size_t available = (bytes.size() - std::min(bytes.size(), at)) / 9;
    p = std::min<int32_t>(p, static_cast<int32_t>(available));
    FontPts.resize(static_cast<size_t>(p) + 1);
    // The tangents of 15 and 30 degrees. Slanting the single offsets is enough, since the shear of
    // a sum is the sum of the shears.
    const float slant = italic == 1 ? -0.267949192431123f : italic == 2 ? -0.577350269189626f : 0.0f;
    for (int32_t i = 1; i <= p; ++i, at += 9) {
        QltPathPoint& q = FontPts[static_cast<size_t>(i)];
        q.X = QfSingle(bytes, at);
        q.Y = QfSingle(bytes, at + 4);
        q.Kind = static_cast<uint8_t>(bytes[at + 8]);
        // A damaged point becomes a zero offset instead of being removed, which would shift the
        // indices that the glyph records refer to.
        if (!std::isfinite(q.X) || !std::isfinite(q.Y) || q.Kind > 1) q = QltPathPoint{};
        q.X += slant * q.Y;
    }
    for (const QltGlyph& r : records) {
        // Records outside the table are dropped (the character has no points).
        if (r.First >= 1 && r.Count >= 0 && static_cast<int32_t>(r.First) + r.Count - 1 <= p)
            FontGlyphs[r.Code] = r;
    }
}
} // namespace

void QltFontLoadDefault(const std::string& text, std::vector<QltPathPoint>& pts, int32_t& count, int16_t italic) {
    if (!FontLoaded || FontItalic != italic) {
        QfRead(italic);
        // Set even when the read gave nothing, so a missing file is not opened again until the
        // italic mode changes.
        FontLoaded = true;
        FontItalic = italic;
    }
    count = 0;
    pts.assign(1, QltPathPoint{});
    // The last point of the glyph before, from which the next offsets count. A first glyph ending
    // at (10, 0) puts an offset (2, -3) of the second at (12, -3).
    int32_t prev = 0;
    for (unsigned char c : text) {
        const QltGlyph& g = FontGlyphs[c];
        if (g.Count <= 0) continue;
        if (count + g.Count > kQfWordMax) break;
        for (int16_t j = 0; j < g.Count; ++j) {
            QltPathPoint q = FontPts[static_cast<size_t>(g.First + j)];
            q.X += pts[static_cast<size_t>(prev)].X;
            q.Y += pts[static_cast<size_t>(prev)].Y;
            pts.push_back(q);
        }
        count += g.Count;
        prev = count;
    }
}

float QltSineOffset(float x, float width, float halves) {
    if (width == 0.0f) return 0.0f;
    return width * std::sin(x * halves * kQfPi / width) / 10.0f;
}

void QltWaveSegment(const std::vector<QltPathPoint>& src, int32_t n, float x1, float y1, float x2, float y2,
                    std::vector<QltPathPoint>& dst, bool absolute, int16_t effect, bool keepUpright) {
    n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(src.size()) - 1);
    // dst must not be the vector passed as src, which would be emptied here before it is read.
    dst.assign(static_cast<size_t>(n) + 1, QltPathPoint{});
    if (n == 0) return;
    const GeoLineRecord line = GeoLine(x1, y1, x2, y2);
    float w = src[static_cast<size_t>(n)].X;
    // A word that ends where it starts cannot be scaled to the segment.
    const float sx = w != 0.0f ? GeoLength(line) / w : 1.0f;
    if (w == 0.0f) w = 1.0f;
    float sy = 1.0f, oy = 0.0f;
    const float bx = absolute ? x1 : 0.0f, by = absolute ? y1 : 0.0f;
    // Such a segment runs to the left, and the final rotation would put the word upside down. So
    // it is given half a turn first, with x counted back from w and y negated, and stored from n
    // down to 1 to keep the points running from the segment's start to its end.
    const bool reversed = keepUpright && x2 < x1;
    int32_t k = 1;
    if (reversed) {
        k = n;
        // Swapping 1 and 2 keeps the low end at the segment's start, and swapping 4 and 5 keeps
        // the bulge on the same side of the page once the word is turned.
        static constexpr int16_t kSwap[8] = {0, 2, 1, 3, 5, 4, 6, 7};
        if (effect >= 0 && effect <= 7) effect = kSwap[effect];
    }
    for (int32_t j = 1; j <= n; ++j) {
        const float x = src[static_cast<size_t>(j)].X, y = src[static_cast<size_t>(j)].Y;
        // Height factors: 1 grows from 0.2 to 1, 2 falls from 1 to 0.2, and 3 rises from 0.6 at
        // the ends to 1 in the middle. Effects 4 to 7 shift the points by a half or a full wave.
        switch (effect) {
        case 1: sy = x * 0.8f / w + 0.2f; break;
        case 2: sy = 1.0f - x * 0.8f / w; break;
        case 3: sy = 1.0f - std::fabs(x / w - 0.5f) * 0.8f; break;
        case 4: oy = -QltSineOffset(x, w, 1) * sx; break;
        case 5: oy = QltSineOffset(x, w, 1) * sx; break;
        case 6: oy = -QltSineOffset(x, w, 2) * sx; break;
        case 7: oy = QltSineOffset(x, w, 2) * sx; break;
        default: break;
        }
        QltPathPoint& d = dst[static_cast<size_t>(k)];
        if (!reversed) {
            d = {x * sx + bx, y * sx * sy + by + oy, src[static_cast<size_t>(j)].Kind};
            ++k;
        } else {
            d = {(w - x) * sx + bx, -y * sx * sy + by + oy, src[static_cast<size_t>(j)].Kind};
            --k;
        }
    }
    const float a = GeoAngle(line, 0);
    const GeoPointRecord centre = absolute ? GeoPoint(x1, y1) : GeoPoint(0, 0);
    for (int32_t j = 1; j <= n; ++j) {
        QltPathPoint& d = dst[static_cast<size_t>(j)];
        const GeoPointRecord r = GeoRotate(GeoPoint(d.X, d.Y), centre, a);
        d.X = r.x;
        d.Y = r.y;
    }
}

void QltPointsInsert(std::vector<QltPathPoint>& path, int32_t& count, int32_t at, std::vector<QltPathPoint>& pts,
                     int32_t n, bool hang) {
    n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(pts.size()) - 1);
    if (n == 0 || at < 1 || at > count) return;
    pts[0] = path[static_cast<size_t>(at)];
    // Hung points take 2n places: n out, n - 1 back and the anchor again. With at 5 and n 3 these
    // are points 6 to 8, 9 and 10, and 11.
    const int32_t m = hang ? 2 * n : n;
    // Inline, the rest of the path moves by the last offset to go on from the new end; a hung
    // chain returns to the anchor, so the rest stays put.
    const float ex = hang ? 0.0f : pts[static_cast<size_t>(n)].X;
    const float ey = hang ? 0.0f : pts[static_cast<size_t>(n)].Y;
    path.resize(static_cast<size_t>(count + m) + 1);
    for (int32_t i = count; i >= at + 1; --i) {
        const QltPathPoint p = path[static_cast<size_t>(i)];
        path[static_cast<size_t>(i + m)] = {p.X + ex, p.Y + ey, p.Kind};
    }
    const QltPathPoint a = pts[0];
    for (int32_t j = 1; j <= n; ++j) {
        const QltPathPoint& q = pts[static_cast<size_t>(j)];
        path[static_cast<size_t>(at + j)] = {q.X + a.X, q.Y + a.Y, q.Kind};
    }
    if (hang) {
        for (int32_t j = n - 1; j >= 1; --j) {
            const QltPathPoint& q = pts[static_cast<size_t>(j)];
            path[static_cast<size_t>(at + 2 * n - j)] = {q.X + a.X, q.Y + a.Y, q.Kind};
        }
        path[static_cast<size_t>(at + 2 * n)] = a;
    }
    count += m;
}

void QltPointsCopy(const std::vector<QltPathPoint>& path, int32_t from, int32_t to) {
    if (from < 1 || to < from || to >= static_cast<int32_t>(path.size())) return;
    // Points 3 to 7 give four offsets from point 3. A single point gives an empty buffer, which a
    // paste ignores; a refused range leaves the old contents.
    PointBufCount = to - from;
    PointBuf.assign(static_cast<size_t>(PointBufCount) + 1, QltPathPoint{});
    const QltPathPoint o = path[static_cast<size_t>(from)];
    PointBuf[0] = o;
    for (int32_t i = from + 1, j = 1; i <= to; ++i, ++j) {
        const QltPathPoint& p = path[static_cast<size_t>(i)];
        PointBuf[static_cast<size_t>(j)] = {p.X - o.X, p.Y - o.Y, p.Kind};
    }
    if (PointBufCount >= 1) {
        PointBuf[1].Kind = 0;
        PointBuf[static_cast<size_t>(PointBufCount)].Kind = 0;
    }
}

void QltPointsPaste(std::vector<QltPathPoint>& path, int32_t& count, int32_t at) {
    const int32_t b = PointBufCount;
    if (b <= 0 || at < 1 || at > count) return;
    PointBuf[0] = path[static_cast<size_t>(at)];
    const QltPathPoint end = PointBuf[static_cast<size_t>(b)];
    path.resize(static_cast<size_t>(count + b) + 1);
    for (int32_t i = count; i >= at + 1; --i) {
        const QltPathPoint p = path[static_cast<size_t>(i)];
        path[static_cast<size_t>(i + b)] = {p.X + end.X, p.Y + end.Y, p.Kind};
    }
    for (int32_t j = 1; j <= b; ++j) {
        const QltPathPoint& q = PointBuf[static_cast<size_t>(j)];
        path[static_cast<size_t>(at + j)] = {PointBuf[0].X + q.X, PointBuf[0].Y + q.Y, q.Kind};
    }
    count += b;
}

} // namespace tme
