// Colour tests, key-colour masks, colour replacement and cropping on picture boxes.
#include "render/b_BitmapColors.h"

#include <cstdlib>

#include "platform/Gdi.h"
#include "platform/PictureBox.h"
#include "render/b_Bitmaps.h"

namespace tme {

bool PictureHasColor(const DrawSurface& box, Color c) {
    const uint32_t want = ColorToPixel(c);
    PixelArray px;
    int16_t w = 0, h = 0;
    PictureGetPixels(box, px, w, h, true);
    const uint32_t* p = px.Data();
    const size_t n = px.Size();
    for (size_t i = 0; i < n; ++i)
        if (p[i] == want) return true;
    return false;
}

void PictureMaskByColor(const DrawSurface& source, DrawSurface& target, uint32_t key, int16_t mode) {
    PixelArray px;
    int16_t w = 0, h = 0;
    PictureGetPixels(source, px, w, h, true);
    uint32_t* p = px.Data();
    const size_t n = px.Size();
    switch (mode) {
    case 1:
        for (size_t i = 0; i < n; ++i) p[i] = p[i] == key ? 0xFFFFFFu : 0u;
        break;
    case 2:
        for (size_t i = 0; i < n; ++i)
            if (p[i] == key) p[i] = 0u;
        break;
    case 3:
        for (size_t i = 0; i < n; ++i) p[i] = p[i] == key ? 0u : 0xFFFFFFu;
        break;
    case 4:
        for (size_t i = 0; i < n; ++i)
            if (p[i] != key) p[i] = 0u;
        break;
    case 5:
        for (size_t i = 0; i < n; ++i) {
            if (p[i] == 0xFFFFFFu) p[i] = 0u;
            else if (p[i] == 0u) p[i] = key;
        }
        break;
    default:
        break;
    }
    target.SetPixelSize(w, h);
    int16_t tw = w, th = h;
    PictureSetPixels(target, px, tw, th);
}

void PictureCopy(const DrawSurface& source, DrawSurface& target, bool keep) {
    const QImage image = source.Image();   // taken before the target changes (it may be the source)
    target.SetPixelSize(source.PixelWidth(), source.PixelHeight());
    if (keep) target.SetPicture(image);
    else target.ClearPicture();
    target.Refresh();
}

void PictureReplaceColor(DrawSurface& box, Color oldColor, Color newColor) {
    const uint32_t from = ColorToPixel(oldColor), to = ColorToPixel(newColor);
    PixelArray px;
    int16_t w = 0, h = 0;
    const DibHeader hd = PictureGetPixels(box, px, w, h, true);
    uint32_t* p = px.Data();
    const size_t n = px.Size();
    for (size_t i = 0; i < n; ++i)
        if (p[i] == from) p[i] = to;
    PictureWriteBack(box, px, hd);
}

void PictureReplaceColorNear(DrawSurface& box, Color c, Color newColor, int16_t tolerance) {
    const int r = c.Red(), g = c.Green(), b = c.Blue();
    const int tol = tolerance;
    RgbQuadArray q;
    int16_t w = 0, h = 0;
    const DibHeader hd = PictureGetRgbQuads(box, q, w, h, true);
    RGBQUAD* p = q.Data();
    const size_t n = q.Size();
    for (size_t i = 0; i < n; ++i) {
        if (std::abs(p[i].rgbRed - r) <= tol && std::abs(p[i].rgbGreen - g) <= tol &&
            std::abs(p[i].rgbBlue - b) <= tol) {
            p[i].rgbBlue = newColor.Blue();
            p[i].rgbGreen = newColor.Green();
            p[i].rgbRed = newColor.Red();
            p[i].rgbReserved = 0;
        }
    }
    PictureWriteBack(box, q, hd);
}

void PictureCropToContent(DrawSurface& box, Color background, bool measureOnly) {
    const uint32_t back = ColorToPixel(background);
    PixelArray px;
    int16_t w = 0, h = 0;
    PictureGetPixels(box, px, w, h, true);
    const auto columnHas = [&](int x) {
        for (int y = 1; y <= h; ++y)
            if (px(x, y) != back) return true;
        return false;
    };
    const auto rowHas = [&](int y) {
        const uint32_t* row = px.Row(y);
        for (int x = 0; x < w; ++x)
            if (row[x] != back) return true;
        return false;
    };
    ContentRect = ContentRectValue{};
    for (int x = 1; x <= w; ++x)
        if (columnHas(x)) {
            ContentRect.Left = x - 1;
            break;
        }
    for (int x = w; x >= 1; --x)
        if (columnHas(x)) {
            ContentRect.Right = x - 1;
            break;
        }
    for (int y = 1; y <= h; ++y)
        if (rowHas(y)) {
            ContentRect.Top = y - 1;
            break;
        }
    for (int y = h; y >= 1; --y)
        if (rowHas(y)) {
            ContentRect.Bottom = y - 1;
            break;
        }
    if (measureOnly) return;
    if (ContentRect.Left == -1) {
        ContentRect.Left = 0;
        return;
    }
    const int cw = ContentRect.Right - ContentRect.Left + 1;
    const int ch = ContentRect.Bottom - ContentRect.Top + 1;
    Dc& dc = box.hDC();
    BitBlt(dc, 0, 0, cw, ch, dc, ContentRect.Left, ContentRect.Top, SRCCOPY);
    box.SetPixelSize(cw, ch);
    box.PictureFromImage();
    box.Refresh();
}

} // namespace tme
