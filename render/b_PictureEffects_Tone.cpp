// Shading and brightening tables, greyscale and tint ramps, tone
// adjustments, colour counts and four-corner gradients.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include <QImage>

#include "core/b_Colors.h"
#include "platform/PictureBox.h"
#include "render/b_Bitmaps.h"
#include "render/b_CellStitches.h"
#include "render/b_LumaScale.h"
#include "render/b_PictureEffects.h"
#include "render/b_PictureEffects_Internal.h"

namespace tme {

// ---------------------------------------------------------------------------
// Shading and brightening

void ShadeTableBuild(bool build) {
    if (!build) {
        // Releasing the table leaves a single zeroed row, so it must be built again before a
        // lookup. PictureShadeGradient does this at its start.
        ShadeTable.assign(1, {});
        ShadeTable.shrink_to_fit();
        ShadeTableBuilt = false;
        return;
    }
    if (ShadeTableBuilt) return;
    std::vector<std::array<uint8_t, 96>> table(256);
    for (int s = 0; s < 96; ++s) {
        // The factor climbs from 0.5 at step 0 to just under 1 at step 95. Value 200 becomes 100
        // at step 0 and 150 at step 48.
        const double k = 0.5 + static_cast<double>(static_cast<float>(s) / 192.0f);
        for (int v = 0; v < 256; ++v) table[static_cast<size_t>(v)][static_cast<size_t>(s)] = fx::ClampByte(v * k);
    }
    ShadeTable = std::move(table);
    ShadeTableBuilt = true;
}

// Darkens the picture line by line, from half brightness at the starting edge to almost full
// brightness at the opposite one. The lines are rows if vertical is set, otherwise columns.
void PictureShadeGradient(DrawSurface& box, bool vertical, bool reverse) {
    ShadeTableBuild(true);
    RgbQuadArray q;
    int16_t w = 0, h = 0;
    const DibHeader hd = PictureGetRgbQuads(box, q, w, h, true);
    const int n = vertical ? h : w;
    // Dividing by n and not n - 1 means that the last line stays short of step 95. With 10 lines
    // the increment is 9.5 and the last line gets 85.5, rounded to step 86.
    const float inc = 95.0f / static_cast<float>(n);
    float acc = 0.0f;
    for (int k = 0; k < n; ++k) {
        const int line = reverse ? n - k : k + 1;   // one-based
        const size_t step = static_cast<size_t>(std::clamp(static_cast<int>(RoundHalfEven(acc)), 0, 95));
        auto shade = [&](RGBQUAD& p) {
            p.rgbRed = ShadeTable[p.rgbRed][step];
            p.rgbGreen = ShadeTable[p.rgbGreen][step];
            p.rgbBlue = ShadeTable[p.rgbBlue][step];
        };
        if (vertical) {
            RGBQUAD* row = q.Row(line);
            for (int x = 0; x < w; ++x) shade(row[x]);
        } else {
            for (int y = 1; y <= h; ++y) shade(q(line, y));
        }
        acc += inc;
    }
    PictureWriteBack(box, q, hd);
}

// Either brightens the rectangle where the mask is 0, or puts back pixels saved by an earlier
// call. Restoring needs a previous brightening with keep set whose backup covers the rectangle.
// The mask's size limits the rectangle in both cases, but its values matter only for brightening.
void PictureBrighten(DrawSurface& box, const PixelMaskGrid& mask, bool brighten, int16_t x1, int16_t y1,
                     int16_t x2, int16_t y2, bool keep) {
    try {
        if (!BrightenTableBuilt) {
            for (int v = 0; v < 256; ++v) BrightenTable[static_cast<size_t>(v)] = static_cast<uint8_t>(std::min(v + 32, 255));
            BrightenTableBuilt = true;
        }
        // The mask is addressed from 0 to W and 0 to H inclusive, hence the added ones in the size
        // test.
        if (mask.W < 0 || mask.H < 0 ||
            mask.Bytes.size() < static_cast<size_t>(mask.W + 1) * static_cast<size_t>(mask.H + 1))
            return;   // a mask without dimensions
        RgbQuadArray q;
        int16_t w = 0, h = 0;
        const DibHeader hd = PictureGetRgbQuads(box, q, w, h, true);
        int32_t X1 = x1, Y1 = y1, X2 = x2, Y2 = y2, colOff = 0, rowOff = 0;
        if (X1 < 1) {
            colOff = -X1;
            X1 = 1;
        }
        if (Y1 < 1) {
            rowOff = -Y1;
            Y1 = 1;
        }
        X2 = std::min<int32_t>(X2, w);
        Y2 = std::min<int32_t>(Y2, h);
        // Shortens the rectangle so that lookups stay inside the mask. With mask.W = 10, X1 = 5,
        // X2 = 20 and no offset, X2 becomes 15 and the last mask column read is 9.
        if (X2 - X1 + colOff > mask.W) X2 = mask.W + X1 - colOff;
        if (Y2 - Y1 + rowOff > mask.H) Y2 = mask.H + Y1 - rowOff;
        if (brighten) {
            if (keep) {
                BrightenBackupValue b;
                // Leaving here keeps the previous backup, since the new one is not yet stored.
                if (X2 < X1 || Y2 < Y1) return;   // an empty backup range
                b.X1 = X1;
                b.Y1 = Y1;
                b.X2 = X2;
                b.Y2 = Y2;
                b.Pixels.assign(static_cast<size_t>(X2 - X1 + 1) * static_cast<size_t>(Y2 - Y1 + 1), 0);
                BrightenBackup = std::move(b);
            }
            // The rectangle's first row and column are border and stay untouched; the pixel at X1
            // + 1, Y1 + 1 belongs to the first mask cell used.
            for (int32_t y = Y1 + 1; y <= Y2; ++y) {
                const int32_t my = rowOff + (y - Y1 - 1);
                RGBQUAD* row = q.Row(y);
                for (int32_t x = X1 + 1; x <= X2; ++x) {
                    RGBQUAD& p = row[x - 1];
                    // The pixel is saved before the mask is consulted, so the backup also holds
                    // the pixels that are not brightened and can later be written back as a whole.
                    if (keep) {
                        uint32_t v;
                        std::memcpy(&v, &p, 4);
                        BrightenBackup.At(x, y) = v;
                    }
                    if (mask.At(colOff + (x - X1 - 1), my) == 0) {
                        p.rgbRed = BrightenTable[p.rgbRed];
                        p.rgbGreen = BrightenTable[p.rgbGreen];
                        p.rgbBlue = BrightenTable[p.rgbBlue];
                    }
                }
            }
        } else {
            // The saved area is a rectangle, so testing two opposite corners is enough. An empty
            // target skips the test because its loops do not run.
            if (Y2 >= Y1 + 1 && X2 >= X1 + 1 &&
                (!BrightenBackup.Covers(X1 + 1, Y1 + 1) || !BrightenBackup.Covers(X2, Y2)))
                return;   // the saved pixels do not cover the rectangle
            for (int32_t y = Y1 + 1; y <= Y2; ++y) {
                RGBQUAD* row = q.Row(y);
                for (int32_t x = X1 + 1; x <= X2; ++x) {
                    const uint32_t v = BrightenBackup.At(x, y);
                    std::memcpy(static_cast<void*>(&row[x - 1]), &v, 4);
                }
            }
        }
        PictureWriteBack(box, q, hd);
    } catch (const RuntimeError&) {
        // ends quietly: nothing written
    }
}

// ---------------------------------------------------------------------------
// Tone adjustments and colour count

void PictureScaleLuma(DrawSurface& target, const DrawSurface& mask, int16_t bandSet) {
    // The mask's red channel supplies a level for each target pixel, and 255 means leave the pixel
    // alone. The mask may be larger than the target, in which case its top left part is used.
    RgbQuadArray m, t;
    int16_t wm = 0, hm = 0, w = 0, h = 0;
    PictureGetRgbQuads(mask, m, wm, hm, true);
    const DibHeader hd = PictureGetRgbQuads(target, t, w, h, true);
    if (wm < w || hm < h) RaiseError(ErrSubscript, "subscript out of range");
    LumaScaler scaler(bandSet);
    for (int y = 1; y <= h; ++y) {
        const RGBQUAD* mr = m.Row(y);
        RGBQUAD* tr = t.Row(y);
        for (int x = 0; x < w; ++x) {
            const int level = mr[x].rgbRed;
            if (level == 255) continue;
            const Color out = scaler.Scale(level, tr[x].rgbRed, tr[x].rgbGreen, tr[x].rgbBlue);
            tr[x].rgbRed = out.Red();
            tr[x].rgbGreen = out.Green();
            tr[x].rgbBlue = out.Blue();
        }
    }
    PictureWriteBack(target, t, hd);
}

// Does the same directly in an image, with the mask's corner placed at x0, y0 of the view. False
// means an unusable image or format; a mask that misses the view entirely still counts as success.
bool PictureScaleLumaOnto(QImage& view, int32_t x0, int32_t y0, const QImage& mask, int16_t bandSet) {
    if (view.isNull() || view.format() != QImage::Format_RGB32 || mask.isNull() ||
        mask.format() != QImage::Format_RGB32)
        return false;
    // The overlap is worked out in mask coordinates. With x0 = -10, a mask 50 wide and a view 100
    // wide, mask columns 10 to 49 fall on view columns 0 to 39. The 64-bit type keeps the negation
    // and the differences from overflowing.
    const int64_t ox0 = std::max<int64_t>(0, -static_cast<int64_t>(x0));
    const int64_t oy0 = std::max<int64_t>(0, -static_cast<int64_t>(y0));
    const int64_t ox1 = std::min<int64_t>(mask.width(), static_cast<int64_t>(view.width()) - x0);
    const int64_t oy1 = std::min<int64_t>(mask.height(), static_cast<int64_t>(view.height()) - y0);
    if (ox0 >= ox1 || oy0 >= oy1) return true;
    LumaScaler scaler(bandSet);
    // bits() detaches the view from shared copies, so it is called once before the loops; the mask
    // is read through constScanLine, which does not detach.
    uchar* const base = view.bits();
    const qsizetype stride = view.bytesPerLine();
    for (int64_t y = oy0; y < oy1; ++y) {
        const uint32_t* mr = reinterpret_cast<const uint32_t*>(mask.constScanLine(static_cast<int>(y)));
        uint32_t* const vr = reinterpret_cast<uint32_t*>(base + stride * (y0 + y));
        for (int64_t x = ox0; x < ox1; ++x) {
            uint32_t& p = vr[x0 + x];
            const uint32_t v = p;
            const int level = static_cast<int>((mr[x] >> 16) & 0xFFu);
            if (level == 255) {
                // The colour is kept, but the pixel is still made opaque like its neighbours.
                p = v | 0xFF000000u;
                continue;
            }
            const Color out = scaler.Scale(level, static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                                           static_cast<uint8_t>(v));
            p = 0xFF000000u | (static_cast<uint32_t>(out.Red()) << 16) |
                    (static_cast<uint32_t>(out.Green()) << 8) | out.Blue();
        }
    }
    return true;
}

// Condenses a mask to the stretches whose level is not 255, so that drawing it repeatedly need not
// scan untouched pixels. A row with levels 255, 40, 60, 255, 80 gives a run at X 1 of length 2 and
// one at X 4 of length 1, with 40, 60, 80 stored in Levels.
LumaLevelRuns LumaLevelRunsOf(const QImage& mask) {
    LumaLevelRuns out;
    if (mask.isNull() || mask.format() != QImage::Format_RGB32) return out;
    out.Valid = true;
    out.Width = mask.width();
    out.Height = mask.height();
    for (int y = 0; y < out.Height; ++y) {
        const uint32_t* mr = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
        int x = 0;
        while (x < out.Width) {
            if (((mr[x] >> 16) & 0xFFu) == 255u) {
                ++x;
                continue;
            }
            LumaLevelRuns::Run run;
            run.Y = y;
            run.X = x;
            // Offset is the run's start within the shared Levels array and has to be taken before
            // its levels are appended.
            run.Offset = static_cast<uint32_t>(out.Levels.size());
            while (x < out.Width && ((mr[x] >> 16) & 0xFFu) != 255u) {
                out.Levels.push_back(static_cast<uint8_t>(mr[x] >> 16));
                ++x;
            }
            run.Len = x - run.X;
            out.Runs.push_back(run);
        }
    }
    out.Runs.shrink_to_fit();
    out.Levels.shrink_to_fit();
    out.Id = NewRunsId();
    return out;
}

uint64_t NewRunsId() {
    static std::atomic<uint64_t> last{0};
    // fetch_add returns the old value, so the first id is 1. Relaxed order is enough because
    // callers need distinct numbers, not an ordering of other memory.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Draws a condensed mask into the view rows from rowFrom up to but not including rowTo, so a view
// can be done in bands. Like the variant with a full mask, it returns true when nothing overlaps.
bool PictureScaleLumaRunsOnto(QImage& view, int32_t x0, int32_t y0, const LumaLevelRuns& runs, int16_t bandSet,
                              int32_t rowFrom, int32_t rowTo) {
    if (view.isNull() || view.format() != QImage::Format_RGB32 || !runs.Valid) return false;
    const int64_t ox0 = std::max<int64_t>(0, -static_cast<int64_t>(x0));
    // The band is given in view rows and converted to mask rows. With y0 = 20, the band 30 to 40
    // covers mask rows 10 to 19.
    const int64_t oy0 = std::max<int64_t>({0, -static_cast<int64_t>(y0), int64_t(rowFrom) - y0});
    const int64_t ox1 = std::min<int64_t>(runs.Width, static_cast<int64_t>(view.width()) - x0);
    const int64_t oy1 =
        std::min<int64_t>({runs.Height, static_cast<int64_t>(view.height()) - y0, int64_t(rowTo) - y0});
    if (ox0 >= ox1 || oy0 >= oy1) return true;
    uchar* const base = view.bits();
    const qsizetype stride = view.bytesPerLine();
    // Every pixel under the mask is made opaque; the levels' pixels below.
    for (int64_t y = oy0; y < oy1; ++y) {
        uint32_t* const vr = reinterpret_cast<uint32_t*>(base + stride * (y0 + y));
        for (int64_t x = ox0; x < ox1; ++x) vr[x0 + x] |= 0xFF000000u;
    }
    LumaScaler scaler(bandSet);
    const uint8_t* const levels = runs.Levels.data();
    // The search and the early break below both depend on runs sorted by row, the order in which
    // LumaLevelRunsOf appends them.
    const auto from = std::lower_bound(runs.Runs.begin(), runs.Runs.end(), oy0,
                                       [](const LumaLevelRuns::Run& r, int64_t row) { return r.Y < row; });
    for (auto it = from; it != runs.Runs.end(); ++it) {
        const LumaLevelRuns::Run& run = *it;
        if (run.Y >= oy1) break;
        const int64_t a = std::max<int64_t>(run.X, ox0), b = std::min<int64_t>(int64_t(run.X) + run.Len, ox1);
        if (a >= b) continue;
        uint32_t* const vr = reinterpret_cast<uint32_t*>(base + stride * (y0 + run.Y));
        const uint8_t* const lv = levels + run.Offset;
        // A run cut at the left must skip the same number of levels. A run at X 8 of length 10
        // with ox0 = 10 starts two levels in and covers 8 pixels.
        scaler.Row(vr + x0 + a, lv + (a - run.X), static_cast<size_t>(b - a));
    }
    return true;
}

void PictureScaleSaturation(DrawSurface& picture, float factor) {
    RgbQuadArray q;
    int16_t w = 0, h = 0;
    const DibHeader hd = PictureGetRgbQuads(picture, q, w, h, true);
    RGBQUAD* p = q.Data();
    const size_t n = q.Size();
    for (size_t i = 0; i < n; ++i) {
        // The conversion leaves its result in the shared ColorH, ColorS and ColorL, which the next
        // line reads, so nothing may change them in between. If the scaled saturation is rejected,
        // the error comes before the write back and the picture stays as it was.
        PixelColorToHsl(p[i].rgbBlue, p[i].rgbGreen, p[i].rgbRed);
        const Color c = ColorFromHsl(ColorH, FiniteOrOverflow(ColorS * factor), ColorL);
        p[i].rgbRed = c.Red();
        p[i].rgbGreen = c.Green();
        p[i].rgbBlue = c.Blue();
    }
    PictureWriteBack(picture, q, hd);
}

// Stretches each channel on its own so that its used range spans 0 to 255, ignoring the given
// shares of darkest and brightest pixels.
void PictureAutoLevels(DrawSurface& picture, int16_t lowPercent, int16_t highPercent) {
    RgbQuadArray q;
    int16_t w = 0, h = 0;
    const DibHeader hd = PictureGetRgbQuads(picture, q, w, h, true);
    // Counts per channel (red, green, blue), then cumulative counts.
    int64_t cum[3][256] = {};
    const RGBQUAD* p = q.Data();
    const size_t n = q.Size();
    for (size_t i = 0; i < n; ++i) {
        ++cum[0][p[i].rgbRed];
        ++cum[1][p[i].rgbGreen];
        ++cum[2][p[i].rgbBlue];
    }
    for (auto& c : cum)
        for (int level = 1; level < 256; ++level) c[level] += c[level - 1];
    const int64_t pixels = int64_t(w) * int64_t(h);
    // Limits for the cumulative counts. With 100 pixels and both percentages at 5, lowCount is 5
    // and highCount is 95.
    const double lowCount = RoundHalfEven(static_cast<double>(pixels * lowPercent) / 100.0);
    const double highCount = RoundHalfEven((1.0 - highPercent / 100.0) * static_cast<double>(pixels));
    uint8_t map[3][256];
    for (int c = 0; c < 3; ++c) {
        // Stops one level below the first one whose cumulative count exceeds lowCount. With one
        // pixel on each level from 50 to 149 and lowCount 5, level 55 is the first with 6, so low
        // is 54. A lowCount that covers the whole picture ends in ErrSubscript.
        int low = 0;
        while (true) {
            if (low + 1 > 255) RaiseError(ErrSubscript, "subscript out of range");
            if (static_cast<double>(cum[c][low + 1]) > lowCount) break;
            ++low;
        }
        // Walks down while more than highCount pixels lie below high. In the same example it stops
        // at 145, and the step after the loop makes it 146. If level 0 alone exceeds highCount,
        // ErrSubscript is raised.
        int high = 254;
        while (true) {
            if (high - 1 < 0) RaiseError(ErrSubscript, "subscript out of range");
            if (!(static_cast<double>(cum[c][high - 1]) > highCount)) break;
            --high;
        }
        if (high < 254) ++high;
        // Equal limits would divide by zero, so high itself is the divisor then. In the example
        // the factor is 255 / 92, which sends level 77 to 64.
        const float factor = high == low ? static_cast<float>(255.0 / high) : static_cast<float>(255.0 / (high - low));
        for (int i = 0; i < 256; ++i) {
            // Levels outside the limits are pulled to the nearer one first, so they map to the
            // ends of the range.
            const int v = i < low ? low : (i > high ? high : i);
            const double m = std::floor(static_cast<double>(static_cast<float>(v - low) * factor) + 0.5);
            if (!(m >= 0.0 && m <= 255.0)) RaiseError(ErrOverflow, "overflow");
            map[c][i] = static_cast<uint8_t>(m);
        }
    }
    RGBQUAD* out = q.Data();
    for (size_t i = 0; i < n; ++i) {
        out[i].rgbRed = map[0][out[i].rgbRed];
        out[i].rgbGreen = map[1][out[i].rgbGreen];
        out[i].rgbBlue = map[2][out[i].rgbBlue];
    }
    PictureWriteBack(picture, q, hd);
}

int32_t PictureCountColors(const DrawSurface& picture) {
    PixelArray px;
    int16_t w = 0, h = 0;
    PictureGetPixels(picture, px, w, h, true);
    // One bit per colour: word [red][green][blue div 32], bit blue mod 32.
    std::vector<uint32_t> seen(size_t(256) * 256 * 8, 0u);
    int32_t count = 0;
    const uint32_t* p = px.Data();
    const size_t n = px.Size();
    for (size_t i = 0; i < n; ++i) {
        // The top byte is masked off, so pixels that differ only there count as one colour.
        const uint32_t v = p[i] & 0xFFFFFFu;
        const uint32_t r = v >> 16, g = (v >> 8) & 255u, b = v & 255u;
        uint32_t& word = seen[(size_t(r) * 256 + g) * 8 + (b >> 5)];
        const uint32_t bit = 1u << (b & 31u);
        if ((word & bit) == 0) {
            word |= bit;
            ++count;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------
// Four-corner gradients

uint32_t ColorToQuad(Color c) {
    // ColorSplit leaves the channels in the shared ColorR, ColorG and ColorB, which are packed
    // here with red in the high position, matching the shifts in GradientPixelsBuild.
    ColorSplit(c);
    return (static_cast<uint32_t>(ColorR & 255) << 16) | (static_cast<uint32_t>(ColorG & 255) << 8) |
           static_cast<uint32_t>(ColorB & 255);
}

// Blends the corner colours bilinearly: c1 and c2 are the left and right ends of the first row, c3
// and c4 those of the last. The result goes to the shared GradientPixels.
void GradientPixelsBuild(Color c1, Color c2, Color c3, Color c4, int16_t w, int16_t h) {
    if (w < 1 || h < 1) RaiseError(ErrSubscript, "subscript out of range");
    auto weights = [](int n, std::vector<float>& w0, std::vector<float>& w1) {
        w0.assign(static_cast<size_t>(n), 0.0f);
        w1.assign(static_cast<size_t>(n), 0.0f);
        // Five positions give the weights 0, 0.25, 0.5, 0.75 and 1. A single position has step 0
        // and takes its colour wholly from the first end.
        const float step = n > 1 ? static_cast<float>(1.0 / (n - 1)) : 0.0f;
        float t = 0.0f;
        for (int i = 0; i < n; ++i) {
            w1[static_cast<size_t>(i)] = t;
            w0[static_cast<size_t>(i)] = 1.0f - t;
            t += step;
        }
    };
    std::vector<float> wx0, wx1, wy0, wy1;
    weights(w, wx0, wx1);
    weights(h, wy0, wy1);
    const uint32_t q[4] = {ColorToQuad(c1), ColorToQuad(c2), ColorToQuad(c3), ColorToQuad(c4)};
    PixelArray px;
    // Built with false, the array is addressed from row 0, unlike the one-based arrays that the
    // other effects read with true.
    px.Redim(w, h, false);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = px.Row(y);
        const float a = wy0[static_cast<size_t>(y)], b = wy1[static_cast<size_t>(y)];
        for (int x = 0; x < w; ++x) {
            const float l = wx0[static_cast<size_t>(x)], r = wx1[static_cast<size_t>(x)];
            uint32_t v = 0;
            for (int shift : {16, 8, 0}) {
                const float q1 = static_cast<float>((q[0] >> shift) & 255u), q2 = static_cast<float>((q[1] >> shift) & 255u);
                const float q3 = static_cast<float>((q[2] >> shift) & 255u), q4 = static_cast<float>((q[3] >> shift) & 255u);
                const float left = q1 * a + q3 * b;
                const float right = q2 * a + q4 * b;
                const float value = l * left + r * right;
                // The weights are running float sums and can drift slightly past 1, so the blend
                // is limited to a byte before it is packed.
                v |= static_cast<uint32_t>(fx::ClampByte(static_cast<double>(value))) << shift;
            }
            row[x] = v;
        }
    }
    GradientPixels = std::move(px);
}

void PictureGradientApply(DrawSurface& picture, Color c1, Color c2, Color c3, Color c4, int16_t width,
                          int16_t height) {
    if (width < 0 || height < 0) RaiseError(ErrSubscript, "subscript out of range");
    // Zero stands for the picture's own size. If that is below 1 as well, GradientPixelsBuild
    // raises the error before the picture is touched.
    if (width == 0) width = PicturePixelWidth(picture);
    if (height == 0) height = PicturePixelHeight(picture);
    GradientPixelsBuild(c1, c2, c3, c4, width, height);
    if (picture.PixelWidth() != width || picture.PixelHeight() != height) picture.SetPixelSize(width, height);
    PictureWriteBack(picture, GradientPixels, DibHeader32(width, height));
    // The shared pixels serve only as a handover between building and writing, so their memory is
    // released here.
    GradientPixels.Clear();
}

} // namespace tme
