// The passes of charm pictures: smoothing of the mask's corners, outlines
// and inside fills by region, and the depth shading of charm text.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <QFile>

#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/PictureBox.h"
#include "platform/SafeFile.h"
#include "render/b_BitmapColors.h"
#include "render/b_Bitmaps.h"
#include "render/b_PictureEffects.h"
#include "render/b_PictureEffects_Internal.h"

namespace tme {

// ---------------------------------------------------------------------------
// Smoothing pass

void PictureEdgeCodes(DrawSurface& mask, DrawSurface& picture) {
    PixelArray m, p;
    int16_t wm = 0, hm = 0, W = 0, H = 0;
    const DibHeader mhd = PictureGetPixels(mask, m, wm, hm, false);
    const DibHeader phd = PictureGetPixels(picture, p, W, H, false);
    if (W < 3 || H < 3 || wm < W || hm < H) RaiseError(ErrSubscript, "subscript out of range");
    // The mask is read live, so changes made earlier in the scan count when a pixel enters the
    // window later.
    auto dark = [&](int x, int y) { return m(x, y) == 0 ? 1 : 0; };
    int code = 0;
    // code describes the 3 x 3 window around (x, y): bit 3 * dy + dx is set where the mask is
    // black, so the centre is bit 4, worth 16. The first window is centred on (1, 1).
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) code += dark(dx, dy) << (3 * dy + dx);
    int dir = 1;
    // Rows are scanned alternately right and left, so the window always moves by one pixel and
    // just three new ones are read. The last row is H - 3 because moving down reads row y + 2.
    for (int y = 1; y <= H - 3; ++y) {
        const int xs = dir > 0 ? 1 : W - 2, xe = dir > 0 ? W - 2 : 1;
        for (int x = xs;; x += dir) {
            switch (code) {
            // Exactly a 2 x 2 black block in one corner of the window, with the centre as its
            // outer corner. For example 27 = 1 + 2 + 8 + 16 is the upper-left block.
            case 27:
            case 54:
            case 216:
            case 432:
                m(x, y) = 0xFFFFFFu;
                p(x, y) = 0u;
                // Takes the centre's bit out of code, so the following windows see the pixel as
                // white.
                code -= 16;
                break;
            // Top row and left column black, the other four white: 64 + 8 + 4 + 2 + 1. The inner
            // corner is filled with three pixels, each coloured from its black neighbour one step
            // diagonally up and left. The next three cases mirror this.
            case 79:
                m(x, y) = m(x, y + 1) = m(x + 1, y) = 0u;
                p(x, y) = p(x - 1, y - 1);
                p(x, y + 1) = p(x - 1, y);
                p(x + 1, y) = p(x, y - 1);
                break;
            case 295:
                m(x, y) = m(x, y + 1) = m(x - 1, y) = 0u;
                p(x, y) = p(x + 1, y - 1);
                p(x, y + 1) = p(x + 1, y);
                p(x - 1, y) = p(x, y - 1);
                break;
            case 457:
                m(x, y) = m(x, y - 1) = m(x + 1, y) = 0u;
                p(x, y) = p(x - 1, y + 1);
                p(x, y - 1) = p(x - 1, y);
                p(x + 1, y) = p(x, y + 1);
                break;
            case 484:
                m(x, y) = m(x, y - 1) = m(x - 1, y) = 0u;
                p(x, y) = p(x + 1, y + 1);
                p(x, y - 1) = p(x + 1, y);
                p(x - 1, y) = p(x, y + 1);
                break;
            default: break;
            }
            if (x == xe) {
                // Moves the window down: the shift drops the top row and row y + 2 enters as bits
                // 6 to 8. x stays, which is where the next row starts in the other direction.
                code = (code >> 3) + 64 * dark(x - 1, y + 2) + 128 * dark(x, y + 2) + 256 * dark(x + 1, y + 2);
                break;
            }
            // 219 selects the bits of the left two columns. Moving right, it clears what the shift
            // carried across rows; moving left, it drops the right column before the shift.
            if (dir > 0)
                code = ((code >> 1) & 219) + 4 * dark(x + 2, y - 1) + 32 * dark(x + 2, y) + 256 * dark(x + 2, y + 1);
            else
                code = ((code & 219) << 1) + dark(x - 2, y - 1) + 8 * dark(x - 2, y) + 64 * dark(x - 2, y + 1);
        }
        dir = -dir;
    }
    PictureWriteBack(mask, m, mhd);
    PictureWriteBack(picture, p, phd);
}

// ---------------------------------------------------------------------------
// Outline pass

float PixelDistance(uint32_t p, uint32_t q) {
    // The table has full size only while PictureColorDistancePass runs with fill bit 8; otherwise
    // the call raises the error.
    if (SquareDiffTable.size() < 65536) RaiseError(ErrSubscript, "subscript out of range");
    int32_t sum = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t a = (q >> shift) & 255u, b = (p >> shift) & 255u;
        sum += SquareDiffTable[a * 256 + b];
    }
    // Straight-line distance over the three channels, from 0 to about 441.7 between black and
    // white.
    return std::sqrt(static_cast<float>(sum));
}

void PictureColorDistancePass(const DrawSurface& mask, DrawSurface& picture, Array2D<uint8_t>& regionGrid,
                              int16_t mode, int16_t cx0, int16_t cy0) {
    // The low two bits of mode choose the pass: 1 outlines from the mask alone, 2 only records the
    // mask in the grid, 3 records and outlines through the grid. Bits 4 and 8 choose the inside
    // fill.
    const int kind = mode & 3;
    if (kind == 0) return;
    PixelArray m, p;
    int16_t wm = 0, hm = 0, W = 0, H = 0;
    PictureGetPixels(mask, m, wm, hm, false);
    const DibHeader hd = PictureGetPixels(picture, p, W, H, false);
    if (wm < W || hm < H) RaiseError(ErrSubscript, "subscript out of range");
    // The grid must hold the picture at (cx0, cy0).
    const int64_t gx0 = regionGrid.Lower(), gy0 = regionGrid.Lower();
    // Kind 1 never touches the grid, so its size matters only from kind 2 on.
    if (kind >= 2 && (cx0 < gx0 || cy0 < gy0 || int64_t(cx0) + W > gx0 + regionGrid.Width() ||
                      int64_t(cy0) + H > gy0 + regionGrid.Height()))
        RaiseError(ErrSubscript, "subscript out of range");
    const int fill = mode & 12;
    // Shrinks the table again on every way out of the function, including an error raised midway.
    struct TableScope {
        bool on;
        ~TableScope() {
            if (on) SquareDiffTable.assign(1, 0);
        }
    } scope{(fill & 8) != 0};
    if (scope.on) {
        SquareDiffTable.assign(65536, 0);
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j) SquareDiffTable[static_cast<size_t>(i * 256 + j)] = (i - j) * (i - j);
    }
    auto insideFill = [&](int x, int y) {
        // Fill 4 paints plain white; with bit 8 the pixel is compared with its left neighbour,
        // which the pass may already have changed. Next to white, 0x7F7F7F is about 222 away and
        // turns grey, while 0x808080 is just under 220 and turns white.
        if (fill == 4) p(x, y) = 0xFFFFFFu;
        else p(x, y) = PixelDistance(p(x, y), p(x - 1, y)) > 220.0f ? 0xD0D0D0u : 0xFFFFFFu;
    };
    if (kind == 2) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) regionGrid(cx0 + x, cy0 + y) = static_cast<uint8_t>(m(x, y) & 255u);
    } else if (kind == 3) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int cx = cx0 + x, cy = cy0 + y;
                const uint8_t v = static_cast<uint8_t>(m(x, y) & 255u);
                regionGrid(cx, cy) = v;
                // Where a region meets 255, the outline goes on the other region's side: s steps
                // back to the previous pixel when the current one is 255.
                const int s = v == 255 ? 1 : 0;
                if (x > 0) {
                    if (v != regionGrid(cx - 1, cy)) p(x - s, y) = 0u;
                    else if (fill != 0 && v == 0) insideFill(x, y);
                }
                // Comes after the fill, so an outline pixel overrides a fill at the same place.
                if (y > 0 && v != regionGrid(cx, cy - 1)) p(x, y - s) = 0u;
            }
    } else {
        // Starts at 1 because each pixel is compared with its left and upper neighbours; row 0 and
        // column 0 can still receive outline pixels through s.
        for (int y = 1; y < H; ++y)
            for (int x = 1; x < W; ++x) {
                const uint32_t v = m(x, y);
                const int s = v == 0xFFFFFFu ? 1 : 0;
                if (v != m(x - 1, y)) p(x - s, y) = 0u;
                else if (fill != 0 && v == 0) insideFill(x, y);
                if (v != m(x, y - 1)) p(x, y - s) = 0u;
            }
    }
    // Plain mode 2 has changed only the grid, so the picture needs no writing.
    if (mode != 2) PictureWriteBack(picture, p, hd);
}

// ---------------------------------------------------------------------------
// Depth shading of charm text

namespace {

struct FxDepthMap {
    // MinDepth starts above the largest radius, 40, so the first depth found replaces it. A map
    // without any depth keeps 0 and 41.
    int16_t W = 0, H = 0, MaxDepth = 0, MinDepth = 41;
    // One byte per pixel, row by row; 0 marks pixels that got no depth.
    std::vector<uint8_t> Depth;
};

std::string FxDepthFile() { return AddBackslash(FolderTemp) + "Greyscale.tmp"; }

int16_t FxLe16(const std::string& b, size_t at) {
    // Low byte first, as FxDepthWrite stores it. The unsigned casts stop a byte above 127 from
    // spreading its sign into the high half.
    return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

// The stored map, when the file is there and sound.
bool FxDepthRead(FxDepthMap& map) {
    QFile f(QString::fromStdString(FxDepthFile()));
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray all = f.readAll();
    const std::string b(all.constData(), static_cast<size_t>(all.size()));
    if (b.size() < 8) return false;
    FxDepthMap m;
    m.W = FxLe16(b, 0);
    m.H = FxLe16(b, 2);
    m.MaxDepth = FxLe16(b, 4);
    m.MinDepth = FxLe16(b, 6);
    if (m.W < 1 || m.H < 1) return false;
    const size_t n = static_cast<size_t>(m.W) * static_cast<size_t>(m.H);
    // The size is known to be at least 8 here, so the subtraction cannot wrap. Extra bytes at the
    // end are ignored.
    if (b.size() - 8 < n) return false;
    if (m.MaxDepth < 0 || m.MaxDepth > 40 || m.MinDepth < 1 || m.MinDepth > 41) return false;
    m.Depth.assign(b.begin() + 8, b.begin() + 8 + static_cast<std::ptrdiff_t>(n));
    // The depths later index a ramp of 41 entries, so a larger value makes the file unusable.
    for (uint8_t d : m.Depth)
        if (d > 40) return false;
    // The caller's map is replaced only after every check has passed.
    map = std::move(m);
    return true;
}

void FxDepthWrite(const FxDepthMap& map) {
    std::string b;
    // The order of these four values must match the offsets 0, 2, 4 and 6 in FxDepthRead.
    for (int16_t v : {map.W, map.H, map.MaxDepth, map.MinDepth}) {
        b.push_back(static_cast<char>(v & 255));
        b.push_back(static_cast<char>((v >> 8) & 255));
    }
    b.append(reinterpret_cast<const char*>(map.Depth.data()), map.Depth.size());
    const int32_t rc = ReplaceFileContents(FxDepthFile(), b);
    if (rc != 0) RaiseError(rc, "the work file could not be written: " + FxDepthFile());
}

FxDepthMap FxDepthCompute(const PixelArray& text, int16_t w, int16_t h) {
    FxDepthMap map;
    map.W = w;
    map.H = h;
    map.Depth.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    const uint32_t* t = text.Data();
    std::vector<std::pair<int, int>> disc;
    // A pixel's depth is the largest radius whose disc around it meets no white pixel and stays
    // inside the picture. Going from large to small, the first radius that fits is final, and
    // pixels with a depth are skipped.
    for (int r = 40; r >= 1; --r) {
        disc.clear();
        for (int i = -r; i <= r; ++i)
            for (int j = -r; j <= r; ++j)
                if (i * i + j * j <= r * r) disc.emplace_back(i, j);
        // At x = w - r the disc's rightmost point is column w, just outside, so the bounds test
        // below is needed.
        for (int x = r; x <= w - r; ++x)
            for (int y = r; y <= h - r; ++y) {
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
                // Only pure black pixels get a depth, whereas only pure white ones stop a disc;
                // colours in between do neither.
                if (t[at] != 0u || map.Depth[at] != 0) continue;
                bool clear = true;
                for (const auto& [i, j] : disc) {
                    const int px = x + i, py = y + j;
                    // Outside the picture counts as background.
                    if (px < 0 || py < 0 || px >= w || py >= h ||
                        t[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)] == 0xFFFFFFu) {
                        clear = false;
                        break;
                    }
                }
                if (!clear) continue;
                map.Depth[at] = static_cast<uint8_t>(r);
                map.MaxDepth = std::max<int16_t>(map.MaxDepth, static_cast<int16_t>(r));
                map.MinDepth = std::min<int16_t>(map.MinDepth, static_cast<int16_t>(r));
            }
        // Share of radii done: 2 after the first round (2.5 rounded down), 100 after the last.
        CharmTextProgress = static_cast<int16_t>(std::floor((40 - r + 1) / 40.0 * 100.0));
        FloatMsgShow(2, LangText(0x3A1B) + " " + std::to_string(CharmTextProgress) + "%");
    }
    return map;
}

} // namespace

void CharmTextEffect(DrawSurface& textPicture, DrawSurface& scratchPicture, int16_t scheme, Color keyColour,
                     bool reuse) {
    (void)scratchPicture;
    const uint32_t keyPixel = ColorToPixel(keyColour);
    FxDepthMap map;
    // A stored map is used only on request and if it reads well; otherwise the depths are computed
    // from the picture and stored for a later call.
    if (!(reuse && FxDepthRead(map))) {
        PixelArray text;
        int16_t w = 0, h = 0;
        PictureGetPixels(textPicture, text, w, h, false);
        map = FxDepthCompute(text, w, h);
        FxDepthWrite(map);
    } else {
        textPicture.ClearPicture();
        // The picture takes the stored map's size, and its former content plays no part.
        textPicture.SetPixelSize(map.W, map.H);
        textPicture.Cls();
    }
    uint32_t ramp[41] = {};
    for (int s = 1; s <= 40; ++s) {
        // Brightness rises with depth s. With depths 1 to 10, s = 1 gives 70.4 and s = 10 gives
        // 243.2. The + 1 in the divisor avoids a division by zero when a single depth occurs.
        const double vd = (map.MinDepth + s) * 192.0 / (map.MaxDepth - map.MinDepth + 1) + 32.0;
        const int64_t v = static_cast<int64_t>(RoundHalfEven(vd));
        const int64_t u = v / 2;
        // s runs to 40 even if MaxDepth is smaller, so v can pass 255 and must be limited to a
        // byte.
        auto c = [](int64_t x) { return static_cast<uint32_t>(std::clamp<int64_t>(x, 0, 255)); };
        uint32_t r = 0, g = 0, b = 0;
        switch (scheme) {
        case 0: r = c(v); g = c(v); b = c(v); break;
        case 1: r = c(v); break;
        case 2: r = c(v); g = c(u); break;
        case 3: r = c(u); g = c(v); b = c(u); break;
        case 4: g = c(u); b = c(v); break;
        case 5: r = c(u); g = c(v); b = c(v); break;
        case 6: r = c(v); g = c(v); b = c(u); break;
        case 7: r = c(v); g = c(u); b = c(v); break;
        // An unlisted scheme leaves all three channels at 0, so the text turns black.
        default: break;
        }
        ramp[s] = (r << 16) | (g << 8) | b;
    }
    PixelArray out;
    out.Redim(map.W, map.H, false);
    uint32_t* o = out.Data();
    // Depth 0 covers the background and also strokes too thin for a disc of radius 1; both get the
    // key colour.
    for (size_t i = 0; i < map.Depth.size(); ++i) o[i] = map.Depth[i] != 0 ? ramp[map.Depth[i]] : keyPixel;
    PictureWriteBack(textPicture, out, DibHeader32(map.W, map.H));
}

} // namespace tme
