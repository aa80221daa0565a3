// Table-driven mixing of pictures: the blend modes, masked blends, edge
// shading towards an inscribed ellipse, whole-picture and tiled-area blends.
#include <algorithm>
#include <cmath>

#include "platform/PictureBox.h"
#include "render/b_Bitmaps.h"
#include "render/b_PictureEffects.h"
#include "render/b_PictureEffects_Internal.h"

namespace tme {

namespace {

// Share of the first index of BlendTable, by mode; the second index gets the rest up to 1. Entry 0
// only pads the array so that modes count from 1, because BlendModeWeight refuses mode 0.
constexpr float kFxBlendWeights[22] = {0.0f,  0.25f, 0.5f,  0.75f, 0.95f, 0.9f, 0.85f, 0.8f,
                                       0.75f, 0.7f,  0.65f, 0.6f,  0.55f, 0.5f, 0.75f, 0.66f,
                                       0.58f, 0.5f,  0.44f, 0.37f, 0.31f, 0.25f};

// The mask must cover the target.
void FxCheckCovers(int16_t outerW, int16_t outerH, int16_t w, int16_t h) {
    if (outerW < w || outerH < h) RaiseError(ErrSubscript, "subscript out of range");
}

// Calls f(tx, ty, sx, sy) for the pairs of target and source pixels the
// offset makes (one-based), where the mask is black; pairs outside either
// picture are skipped.
template <typename F>
void FxWalkMaskedPairs(int Wt, int Ht, int Ws, int Hs, int offsetX, int offsetY, const PixelArray& mask, F&& f) {
    // Both counters step together and the loop ends when either picture runs out. With offsetX =
    // -3, tx = 1 pairs with sx = -2 and is skipped; the first pair used is tx = 4 with sx = 1.
    for (int tx = 1, sx = 1 + offsetX; tx <= Wt && sx <= Ws; ++tx, ++sx) {
        if (sx < 1) continue;
        for (int ty = 1, sy = 1 + offsetY; ty <= Ht && sy <= Hs; ++ty, ++sy) {
            if (sy < 1) continue;
            // The mask is read at the target's position, not the source's, so the offset moves the
            // source under a fixed mask.
            if (mask(tx, ty) == 0) f(tx, ty, sx, sy);
        }
    }
}

} // namespace

float BlendModeWeight(int16_t mode) {
    if (mode < 1 || mode > 21) RaiseError(ErrSubscript, "subscript out of range");
    return kFxBlendWeights[mode];
}

// Fills BlendTable[i][j] with i * f + j * (1 - f). For mode 1, i = 200 and j = 100 give 50 + 75 =
// 125. The order of the indexes therefore decides which picture gets the weight f.
void BlendTableBuild(int16_t mode) {
    // The table is kept between calls with the same mode. Mode 0 must not take this exit, so that
    // it reaches BlendModeWeight and raises the error.
    if (mode == BlendTableMode && mode != 0) return;
    const float f = BlendModeWeight(mode);
    const float g = 1.0f - f;
    float A[256], B[256];
    A[0] = B[0] = 0.0f;
    for (int i = 1; i < 256; ++i) {
        A[i] = static_cast<float>(i) * f;
        B[i] = static_cast<float>(i) * g;
    }
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) BlendTable[i][j] = fx::ClampByte(static_cast<double>(A[i] + B[j]));
    // Recorded last, so a refused mode leaves the old table and its mode matching.
    BlendTableMode = mode;
}

void PictureBlendMasked(const DrawSurface& source, const DrawSurface& mask, DrawSurface& target,
                        int16_t offsetX, int16_t offsetY, int16_t mode) {
    // The source is the first index here and takes the weight f, while PictureBlend puts the
    // target first. With mode 1, source 200 over target 100 gives 125 here but 175 there.
    BlendTableBuild(mode);
    RgbQuadArray src, dst;
    PixelArray msk;
    int16_t ws = 0, hs = 0, wm = 0, hm = 0, wt = 0, ht = 0;
    PictureGetRgbQuads(source, src, ws, hs, true);
    PictureGetPixels(mask, msk, wm, hm, true);
    const DibHeader hd = PictureGetRgbQuads(target, dst, wt, ht, true);
    // Only the mask has to cover the target; a small or shifted source is handled by the walk,
    // which leaves unpaired target pixels as they were.
    FxCheckCovers(wm, hm, wt, ht);
    FxWalkMaskedPairs(wt, ht, ws, hs, offsetX, offsetY, msk, [&](int tx, int ty, int sx, int sy) {
        const RGBQUAD& s = src(sx, sy);
        RGBQUAD& t = dst(tx, ty);
        t.rgbRed = BlendTable[s.rgbRed][t.rgbRed];
        t.rgbGreen = BlendTable[s.rgbGreen][t.rgbGreen];
        t.rgbBlue = BlendTable[s.rgbBlue][t.rgbBlue];
    });
    PictureWriteBack(target, dst, hd);
}

// Prepares three tables, each rebuilt only when its own key changes: the products once, the two
// profiles by box size, and the dome by softness.
void EdgeTableBuild(int32_t w, int32_t h, int16_t softness) {
    if (w < 1 || h < 1 || softness < 0 || softness > 2) RaiseError(ErrSubscript, "subscript out of range");
    if (EdgeTableState.ProductBuilt == 0) {
        for (auto& row : EdgeProductTable) row.fill(0);
        for (int i = 1; i < 256; ++i) {
            // EdgeProductTable[i][j] is j * i / 255 rounded down, so row i never holds more than
            // i. PictureShadeEdges relies on this when it adds two entries.
            const float s = static_cast<float>(i / 255.0);
            for (int j = 1; j < 256; ++j)
                EdgeProductTable[i][j] = static_cast<uint8_t>(std::floor(static_cast<float>(j) * s));
        }
        EdgeTableState.ProductBuilt = -1;
    }
    if (w != EdgeTableState.W || h != EdgeTableState.H || EdgeColumnProfile.empty() || EdgeRowProfile.empty()) {
        // The box may be larger than 16 bits allow (a charm drawn at a high
        // zoom): the profiles are as long as the box.
        auto profile = [](int32_t n) {
            // Slot 0 is unused, as columns and rows count from 1 to n.
            std::vector<int16_t> p(static_cast<size_t>(n) + 1, 0);
            const float step = static_cast<float>(255.0 / n);
            for (int i = 1; i <= n; ++i) {
                // Stretches 1..n over 1..255. In a box 1000 wide, column 1 gives 0.255, which
                // rounds to 0; the lower limit of 1 keeps it off the empty row 0 of the dome.
                const double v = std::floor(static_cast<double>(static_cast<float>(i) * step) + 0.5);
                p[static_cast<size_t>(i)] = static_cast<int16_t>(std::max(v, 1.0));
            }
            return p;
        };
        EdgeColumnProfile = profile(w);
        EdgeRowProfile = profile(h);
        EdgeTableState.W = w;
        EdgeTableState.H = h;
    }
    // The key is softness + 1, so that softness 0 differs from a stored 0.
    if (softness + 1 != EdgeTableState.Softness1) {
        static constexpr double kFactor[3] = {1.4, 1.2, 1.0};
        int L[256];
        L[0] = 0;
        // A factor above 1 widens the full-strength middle: with 1.4, every value from 182 up
        // becomes 255. Factor 1.0 leaves the values unchanged.
        for (int i = 1; i < 256; ++i) L[i] = std::min(static_cast<int>(RoundHalfEven(i * kFactor[softness])), 255);
        for (auto& row : EdgeDomeTable) row.fill(0);
        for (int a = 0; a <= 254; ++a)
            for (int b = 0; b <= 254; ++b) {
                // Distance from the centre of a 255 x 255 square. The strength falls from 255 at
                // the centre to 3 at distance 126 and is 0 from 127 on; the profiles stretch this
                // circle into the box's ellipse.
                const int d = static_cast<int>(std::floor(std::sqrt(static_cast<double>((b - 127) * (b - 127) +
                                                                                       (a - 127) * (a - 127)))));
                const int v = d < 127 ? 255 - 2 * d : 0;
                EdgeDomeTable[a + 1][b + 1] = static_cast<uint8_t>(L[v]);
            }
        EdgeTableState.Softness1 = static_cast<int16_t>(softness + 1);
    }
}

void PictureShadeEdges(const DrawSurface& source, const DrawSurface& mask, DrawSurface& target,
                       int16_t offsetX, int16_t offsetY, int32_t w, int32_t h, int32_t x0, int32_t y0,
                       int16_t softness) {
    EdgeTableBuild(w, h, softness);
    RgbQuadArray src, dst;
    PixelArray msk;
    int16_t ws = 0, hs = 0, wm = 0, hm = 0, wt = 0, ht = 0;
    PictureGetRgbQuads(source, src, ws, hs, true);
    PictureGetPixels(mask, msk, wm, hm, true);
    const DibHeader hd = PictureGetRgbQuads(target, dst, wt, ht, true);
    FxCheckCovers(wm, hm, wt, ht);
    FxWalkMaskedPairs(wt, ht, ws, hs, offsetX, offsetY, msk, [&](int tx, int ty, int sx, int sy) {
        // x0 and y0 place the target inside the w x h box, so a target can be one piece of a
        // larger shaded shape. The sum is 64 bits wide so that it cannot overflow.
        const int64_t col = int64_t(x0) + tx, row = int64_t(y0) + ty;
        if (col < 1 || col > w || row < 1 || row > h) RaiseError(ErrSubscript, "subscript out of range");
        // m is the target's share: 255 at the centre keeps the target, 0 outside the ellipse shows
        // the source alone.
        const int m = EdgeDomeTable[static_cast<size_t>(EdgeColumnProfile[static_cast<size_t>(col)])]
                                   [static_cast<size_t>(EdgeRowProfile[static_cast<size_t>(row)])];
        const auto& keep = EdgeProductTable[static_cast<size_t>(m)];
        const auto& take = EdgeProductTable[static_cast<size_t>(255 - m)];
        const RGBQUAD& s = src(sx, sy);
        RGBQUAD& t = dst(tx, ty);
        // The two entries are at most m and 255 - m, so the sum fits a byte.
        t.rgbRed = static_cast<uint8_t>(keep[t.rgbRed] + take[s.rgbRed]);
        t.rgbGreen = static_cast<uint8_t>(keep[t.rgbGreen] + take[s.rgbGreen]);
        t.rgbBlue = static_cast<uint8_t>(keep[t.rgbBlue] + take[s.rgbBlue]);
    });
    PictureWriteBack(target, dst, hd);
}

// ---------------------------------------------------------------------------
// Whole-picture and tiled-area blends

void PictureBlend(DrawSurface& target, const DrawSurface& source, int16_t mode, DrawSurface*& output) {
    BlendTableBuild(mode);
    RgbQuadArray src, dst;
    int16_t ws = 0, hs = 0, w = 0, h = 0;
    PictureGetRgbQuads(source, src, ws, hs, true);
    const DibHeader hd = PictureGetRgbQuads(target, dst, w, h, true);
    // A larger source is accepted; just its first h rows and w columns are used.
    if (ws < w || hs < h) RaiseError(ErrSubscript, "subscript out of range");
    for (int y = 1; y <= h; ++y) {
        const RGBQUAD* sr = src.Row(y);
        RGBQUAD* tr = dst.Row(y);
        for (int x = 0; x < w; ++x) {
            tr[x].rgbRed = BlendTable[tr[x].rgbRed][sr[x].rgbRed];
            tr[x].rgbGreen = BlendTable[tr[x].rgbGreen][sr[x].rgbGreen];
            tr[x].rgbBlue = BlendTable[tr[x].rgbBlue][sr[x].rgbBlue];
        }
    }
    // The parameter is a reference, so a caller passing a null pointer gets it back pointing at
    // the target.
    if (output == nullptr) output = &target;
    PictureWriteBack(*output, dst, hd);
}

void PictureBlendArea(const DrawSurface& mask, DrawSurface& target, const DrawSurface& source, int16_t mode,
                      int16_t x0, int16_t y0, int16_t width, int16_t height, int16_t offsetX, int16_t offsetY) {
    BlendTableBuild(mode);
    RgbQuadArray src, dst;
    PixelArray msk;
    int16_t ws = 0, hs = 0, wm = 0, hm = 0, w = 0, h = 0;
    PictureGetRgbQuads(source, src, ws, hs, false);
    PictureGetPixels(mask, msk, wm, hm, false);
    const DibHeader hd = PictureGetRgbQuads(target, dst, w, h, false);
    // A width or height of 0 means up to the target's far edge. The ends are exclusive: x0 = 10
    // and width = 20 cover columns 10 to 29.
    const int32_t endX = width != 0 ? int32_t(x0) + width : w;
    const int32_t endY = height != 0 ? int32_t(y0) + height : h;
    // A negative width fails here too, since endX falls below x0. Negative source starts are
    // refused because % would keep the sign and give a negative index.
    if (x0 < 0 || y0 < 0 || x0 >= endX || y0 >= endY || endX > w || endY > h || endX > wm || endY > hm ||
        int32_t(x0) + offsetX < 0 || int32_t(y0) + offsetY < 0)
        RaiseError(ErrSubscript, "subscript out of range");
    // The source repeats as a tile: with hs = 64, a start of 70 begins at source row 6.
    int32_t sy = (int32_t(y0) + offsetY) % hs;
    for (int32_t y = y0; y < endY; ++y) {
        const uint32_t* mr = msk.Row(y);
        RGBQUAD* tr = dst.Row(y);
        const RGBQUAD* sr = src.Row(sy);
        int32_t sx = (int32_t(x0) + offsetX) % ws;
        for (int32_t x = x0; x < endX; ++x) {
            if (mr[x] == 0) {
                tr[x].rgbRed = BlendTable[tr[x].rgbRed][sr[sx].rgbRed];
                tr[x].rgbGreen = BlendTable[tr[x].rgbGreen][sr[sx].rgbGreen];
                tr[x].rgbBlue = BlendTable[tr[x].rgbBlue][sr[sx].rgbBlue];
            }
            // Advances for masked-out pixels as well, or the tile pattern would slip behind the
            // mask.
            sx = (sx + 1) % ws;
        }
        sy = (sy + 1) % hs;
    }
    PictureWriteBack(target, dst, hd);
}

} // namespace tme
