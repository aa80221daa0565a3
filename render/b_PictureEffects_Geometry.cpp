// Quarter turns, turns by any angle, tint ramps, shape cuts, skews and
// brightness scaling of a picture box's image.
#include <algorithm>
#include <cmath>
#include <vector>

#include <QPoint>

#include "core/b_ProgramState.h"
#include "platform/Gdi.h"
#include "platform/PictureBox.h"
#include "render/b_BitmapColors.h"
#include "render/b_Bitmaps.h"
#include "render/b_PictureEffects.h"
#include "render/b_PictureEffects_Internal.h"

namespace tme {

// ---------------------------------------------------------------------------
// Rotation

void PictureRotate90(DrawSurface& box, bool clockwise) {
    // The old sides are read before the box is resized, because they later decide the shift and
    // which side is trimmed. The turn itself runs on a square, where swapping row and column
    // indexes stays inside the array.
    const float w = box.Width();
    const float h = box.Height();
    if (w > h) {
        box.SetHeight(w);   // square; the image grows at the bottom
        if (clockwise) {
            // A clockwise turn sends the bottom row of the square to its left column, so a wide
            // image is first moved down to the bottom edge. At 4 by 2 pixels the square is 4 by 4,
            // dy is 2, and the turned image fills the two left columns, which are the ones kept.
            // The other direction sends the top row to the left and needs no move.
            const int dy = static_cast<int>(RoundHalfEven((w - h) / TwipsPerPixelY));
            const int wp = static_cast<int>(RoundHalfEven(w / TwipsPerPixelX));
            const int hp = static_cast<int>(RoundHalfEven(h / TwipsPerPixelY));
            BitBlt(box.hDC(), 0, dy, wp, hp, box.hDC(), 0, 0, SRCCOPY);
        }
    } else {
        box.SetWidth(h);
        if (!clockwise) {
            // For an anticlockwise turn, row y of the result is read from column s - y + 1. A tall
            // image therefore has to sit at the right edge of the square to land in the top rows,
            // which survive the trim below.
            const int dx = static_cast<int>(RoundHalfEven((h - w) / TwipsPerPixelX));
            const int wp = static_cast<int>(RoundHalfEven(w / TwipsPerPixelX));
            const int hp = static_cast<int>(RoundHalfEven(h / TwipsPerPixelY));
            BitBlt(box.hDC(), dx, 0, wp, hp, box.hDC(), 0, 0, SRCCOPY);
        }
    }
    PixelArray old;
    int16_t sw = 0, sh = 0;
    const DibHeader hd = PictureGetPixels(box, old, sw, sh, true);
    const int s = sw;
    // The loops below use s for both indexes, so unequal sides would read outside the array.
    if (sh != sw) RaiseError(ErrSubscript, "subscript out of range");
    PixelArray turned;
    turned.Redim(s, s, true);
    for (int y = 1; y <= s; ++y) {
        uint32_t* row = turned.Row(y);
        for (int x = 1; x <= s; ++x)
            row[x - 1] = clockwise ? old(y, s - x + 1) : old(s - y + 1, x);
    }
    PictureWriteBack(box, turned, hd);
    // The square is cut back on the side that was not enlarged, which leaves the box with its two
    // old sides exchanged.
    if (w > h) box.SetWidth(h);
    else box.SetHeight(w);
}

// Works backwards: each target pixel is turned back into the source and takes the nearest pixel
// there, or the background if it falls outside. Walking the target instead of the source leaves no
// holes in the result.
void PictureRotatePixels(DrawSurface& box, float angle, uint32_t background) {
    PixelArray old;
    int16_t w16 = 0, h16 = 0;
    PictureGetPixels(box, old, w16, h16, true);
    const int W = w16, H = h16;
    const double rad = static_cast<double>(angle) * 0.01745329;
    const float c = static_cast<float>(std::cos(rad));
    const float s = static_cast<float>(std::sin(rad));
    const float hs = static_cast<float>(H) * s, wc = static_cast<float>(W) * c;
    const float ws = static_cast<float>(W) * s, hc = static_cast<float>(H) * c;
    // The new sides are those of the upright rectangle around the turned picture. A 4 by 2 picture
    // turned by 90 degrees gives 2 by 4. Both sides are checked here, while the box still holds
    // its old image.
    const int16_t nw = fx::CheckedSide(static_cast<double>(std::fabs(hs) + std::fabs(wc)));
    const int16_t nh = fx::CheckedSide(static_cast<double>(std::fabs(ws) + std::fabs(hc)));
    // The shift that brings the turned picture back into positive coordinates. For a positive
    // angle up to 90 degrees the right end rises by W * sin, so the rows move down by b; for a
    // negative one down to -90 the columns move right by a.
    float a = 0.0f, b = 0.0f;
    if (angle < 0.0f) a = static_cast<float>(RoundHalfEven(-hs));
    else b = static_cast<float>(RoundHalfEven(ws));

    PixelArray turned;
    turned.Redim(nw, nh, true);
    // The loops add up u = (x - a) * c - (y - b) * s + 0.5 and v = (x - a) * s + (y - b) * c + 0.5
    // step by step in single precision. Replacing the running sums with products could round some
    // pixels to a different neighbour.
    float ru = b * s - a * c + 0.5f;
    float rv = -a * s - b * c + 0.5f;
    for (int y = 1; y <= nh; ++y) {
        ru -= s;
        rv += c;
        float u = ru, v = rv;
        uint32_t* row = turned.Row(y);
        for (int x = 1; x <= nw; ++x) {
            u += c;
            v += s;
            // The rounded position stays a double until it has passed the range test; only then is
            // it converted to an index.
            const double sx = RoundHalfEven(u), sy = RoundHalfEven(v);
            row[x - 1] = (sx >= 1.0 && sx <= W && sy >= 1.0 && sy <= H)
                             ? old(static_cast<int>(sx), static_cast<int>(sy))
                             : background;
        }
    }
    box.ClearPicture();
    box.SetPixelSize(nw, nh);
    PictureWriteBack(box, turned, DibHeader32(nw, nh));
}

// ---------------------------------------------------------------------------
// Tint ramps

void PictureTintRamp(DrawSurface& box, int16_t mode) {
    RgbQuadArray q;
    int16_t w = 0, h = 0;
    const DibHeader hd = PictureGetRgbQuads(box, q, w, h, true);
    RGBQUAD* p = q.Data();
    const size_t n = q.Size();
    // A mode outside 1 to 6 changes no pixel, and the picture is written back as it was read.
    if (mode >= 1 && mode <= 6) {
        for (size_t i = 0; i < n; ++i) {
            const int R = p[i].rgbRed, G = p[i].rgbGreen, B = p[i].rgbBlue;
            int L;
            // Modes 1 and 2 use the plain channel sum, 0 to 765. The other modes use a weighted
            // brightness whose factors add up to 1, so it stays within 0 to 255.
            if (mode <= 2) L = R + G + B;
            else L = static_cast<int>(RoundHalfEven(0.222 * R + 0.707 * G + 0.071 * B));
            int r = 0, g = 0, bl = 0;
            switch (mode) {
            case 1:
                // The main channel fills first, and what exceeds 255 is split over the other two,
                // so the ramp runs from black through the pure colour to white. A sum of 455 gives
                // red 255 with green and blue at 100.
                if (L > 255) { r = 255; g = bl = (L - 255) / 2; }
                else r = L;
                break;
            case 2:
                if (L > 255) { bl = 255; r = g = (L - 255) / 2; }
                else bl = L;
                break;
            case 3:
                r = std::min(L + 32, 255);
                g = L;
                bl = std::max(L - 25, 0);
                break;
            case 4:
                r = L;
                g = static_cast<int>(RoundHalfEven(L * 0.94));
                bl = static_cast<int>(RoundHalfEven(L * 0.5));
                break;
            case 5:
                r = L;
                g = static_cast<int>(RoundHalfEven(L * 0.5));
                bl = static_cast<int>(RoundHalfEven(L * 0.75));
                break;
            default:
                r = L;
                g = bl = static_cast<int>(RoundHalfEven(L * 0.5));
                break;
            }
            p[i].rgbRed = static_cast<uint8_t>(std::clamp(r, 0, 255));
            p[i].rgbGreen = static_cast<uint8_t>(std::clamp(g, 0, 255));
            p[i].rgbBlue = static_cast<uint8_t>(std::clamp(bl, 0, 255));
        }
    }
    PictureWriteBack(box, q, hd);
}

// ---------------------------------------------------------------------------
// Shape cuts

namespace {

void FxDrawCutShape(Dc& dc, int16_t kind, int w, int h) {
    switch (kind) {
    case 1: Ellipse(dc, 0, 0, w, h); break;
    case 2: {
        // The corner size grows with the shorter side. For 100 by 60 it is 30 here and 60 in kind
        // 3, where the corners use up the whole short side.
        const int r = static_cast<int>(std::floor(std::min(w, h) * 0.5));
        RoundRect(dc, 0, 0, w, h, r, r);
        break;
    }
    case 3: {
        const int r = std::min(w, h);
        RoundRect(dc, 0, 0, w, h, r, r);
        break;
    }
    case 4: {
        // A diamond through the middles of the four edges, with the first point repeated to close
        // it. The far points use w - 1 and h - 1 because they are pixel positions, not outer
        // bounds.
        const std::vector<QPoint> pts{QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(w / 2, h - 1),
                                      QPoint(w - 1, h / 2), QPoint(w / 2, 0)};
        Polygon(dc, pts);
        break;
    }
    default: break;
    }
}

} // namespace

// Cuts with two raster passes over one work surface. Inside the shape, AND with white and OR with
// black both leave the picture alone, so its pixels come through unchanged. The second pass relies
// on the new back colour wiping out the first shape.
void PictureShapeCut(DrawSurface& box, int16_t kind) {
    const int16_t w = PicturePixelWidth(box);
    const int16_t h = PicturePixelHeight(box);
    if (w < 1 || h < 1) RaiseError(ErrSubscript, "subscript out of range");
    DrawSurface work;   // sized to the box and dropped afterwards
    work.SetPixelSize(w, h);
    work.SetFillStyle(vbFSSolid);
    // Outside black, inside white, ANDed: the outside becomes black.
    work.SetBackColor(Color(0));
    work.SetForeColor(Color(0xFFFFFF));
    work.SetFillColor(Color(0xFFFFFF));
    FxDrawCutShape(work.hDC(), kind, w, h);
    BitBlt(box.hDC(), 0, 0, w, h, work.hDC(), 0, 0, SRCAND);
    // Outside white, inside black, ORed: the outside becomes white.
    work.SetBackColor(Color(0xFFFFFF));
    work.SetForeColor(Color(0));
    work.SetFillColor(Color(0));
    FxDrawCutShape(work.hDC(), kind, w, h);
    BitBlt(box.hDC(), 0, 0, w, h, work.hDC(), 0, 0, SRCPAINT);
    box.PictureFromImage();
    box.Refresh();
}

// ---------------------------------------------------------------------------
// Skews and brightness

namespace {

// tan(|angle|) in single precision, with the program's degree factor.
float FxSkewFactor(float angle) {
    // The sign of the angle is dropped here; the callers use it to choose which edge moves. Close
    // to 90 degrees the factor reaches millions, and CheckedSide then raises ErrOverflow for the
    // new side.
    return static_cast<float>(std::tan(std::fabs(static_cast<double>(angle)) * 0.01745329));
}

} // namespace

void PictureSkewHorizontal(DrawSurface& box, float angle, Color background) {
    const int w0 = PicturePixelWidth(box);
    const int h0 = PicturePixelHeight(box);
    const float t = FxSkewFactor(angle);
    // The box grows by the largest possible shift: 100 by 50 pixels at 45 degrees become 150 by
    // 50.
    const int16_t nw = fx::CheckedSide(static_cast<double>(static_cast<float>(w0) + static_cast<float>(h0) * t));
    box.SetPixelSize(nw, h0);
    // The added strip needs the background colour before the pixels are read, because the shifting
    // loop fills only places that a pixel has left.
    if (nw > w0) FillRect(box.hDC(), RECT{w0, 0, nw, h0}, CreateSolidBrush(background));
    PixelArray px;
    int16_t W = 0, H = 0;
    const DibHeader hd = PictureGetPixels(box, px, W, H, true);
    const uint32_t bg = ColorToPixel(background);
    const int w0c = std::min<int>(w0, W);
    for (int y = 1; y <= H; ++y) {
        // A positive angle keeps the bottom row in place and moves the top row furthest; a
        // negative angle does the reverse. With H = 50 and t = 1, row 1 moves right by 49.
        const float run = angle > 0.0f ? static_cast<float>(H - y) : static_cast<float>(y - 1);
        const int s = CInt(static_cast<double>(t * run));
        if (s == 0) continue;
        uint32_t* row = px.Row(y);
        // Runs from right to left so that a pixel is moved before its place is overwritten. With
        // three columns and s = 2, the moves are 3 to 5, 2 to 4 and 1 to 3, which leaves columns 1
        // and 2 in the background colour.
        for (int x = w0c; x >= 1; --x) {
            const int to = x + s;
            if (to > W || to < 1) continue;
            row[to - 1] = row[x - 1];
            row[x - 1] = bg;
        }
    }
    PictureWriteBack(box, px, hd);
}

void PictureSkewVertical(DrawSurface& box, float angle, Color background) {
    const int w0 = PicturePixelWidth(box);
    const int h0 = PicturePixelHeight(box);
    const float t = FxSkewFactor(angle);
    const int16_t nh = fx::CheckedSide(static_cast<double>(static_cast<float>(h0) + static_cast<float>(w0) * t));
    box.SetPixelSize(w0, nh);
    if (nh > h0) FillRect(box.hDC(), RECT{0, h0, w0, nh}, CreateSolidBrush(background));
    PixelArray px;
    int16_t W = 0, H = 0;
    const DibHeader hd = PictureGetPixels(box, px, W, H, true);
    const uint32_t bg = ColorToPixel(background);
    const int h0c = std::min<int>(h0, H);
    for (int x = 1; x <= W; ++x) {
        // The same scheme turned to columns: a positive angle keeps the right column in place and
        // lowers the left one furthest.
        const float run = angle > 0.0f ? static_cast<float>(W - x) : static_cast<float>(x - 1);
        const int s = CInt(static_cast<double>(t * run));
        if (s == 0) continue;
        // Goes from the bottom up for the same reason: the downward shift must not overwrite
        // pixels still to be moved.
        for (int y = h0c; y >= 1; --y) {
            const int to = y + s;
            if (to > H || to < 1) continue;
            px(x, to) = px(x, y);
            px(x, y) = bg;
        }
    }
    PictureWriteBack(box, px, hd);
}

void PictureScaleBrightness(DrawSurface& box, float factor) {
    RgbQuadArray q;
    int16_t w = 0, h = 0;
    const DibHeader hd = PictureGetRgbQuads(box, q, w, h, true);
    uint8_t table[256];
    // Rounding and limiting are done once per possible byte value, not per pixel. A factor of 1.5
    // maps 100 to 150 and 200 to 255; a negative factor maps everything to 0.
    for (int v = 0; v < 256; ++v) table[v] = fx::ClampByte(static_cast<double>(static_cast<float>(v) * factor));
    RGBQUAD* p = q.Data();
    const size_t n = q.Size();
    for (size_t i = 0; i < n; ++i) {
        p[i].rgbRed = table[p[i].rgbRed];
        p[i].rgbGreen = table[p[i].rgbGreen];
        p[i].rgbBlue = table[p[i].rgbBlue];
    }
    PictureWriteBack(box, q, hd);
}

} // namespace tme
