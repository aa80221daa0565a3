#include "dialogs/b_CharmStyle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>

#include "core/b_Text.h"
#include "core/c_Config.h"
#include "platform/Color.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_PictureEffects.h"

namespace tme {

namespace {

// Brightness, contrast, gamma x 100, red, green, blue, saturation of the
// fixed styles 0..14.
constexpr int16_t kPresetsCs[15][7] = {
    {0, 0, 100, 0, 0, 0, 0},      {0, 0, 100, 0, 0, 0, 0},     {18, 6, 67, -1, 2, -3, 0},
    {-4, 18, 98, -3, 3, -2, 0},   {-3, 3, 65, 5, 3, -2, 0},    {11, 36, 165, 1, 1, -3, 0},
    {-18, 2, 52, -2, 1, -3, -60}, {-70, 70, 273, 3, 0, -5, 0}, {70, -70, 12, -10, -3, 6, 0},
    {12, -11, 88, -12, 0, 25, 0}, {-22, -12, 92, 13, 4, 0, 0}, {26, -44, 47, 11, 0, -4, 0},
    {10, 4, 144, 10, 0, -10, 0},  {-15, 4, 57, 15, 8, 15, 0},  {6, 33, 114, -1, -2, 8, 0}};

// A picture as a work surface of the picture effects.
void ToSurfaceCs(DrawSurface& s, const QImage& img) {
    s.SetPixelSize(img.width(), img.height());
    s.ImageRef() = img.convertToFormat(QImage::Format_RGB32);
    s.PictureFromImage();
}

} // namespace

CharmStyleRow CharmStyleNeutralRow() { return {0, 0, 100, 0, 0, 0, 0, 5, 0, 5}; }

CharmStyleRow CharmStylePreset(int16_t style) {
    CharmStyleRow r = CharmStyleNeutralRow();
    if (style >= 0 && style <= 14)
        for (int i = 0; i < 7; ++i) r[static_cast<size_t>(i)] = kPresetsCs[style][i];
    return r;
}

int16_t CharmStyleTextId(int16_t style) {
    return style >= 0 && style <= 14 ? static_cast<int16_t>(0x5591 + style) : int16_t(0);
}

bool CharmStyleNeutral(const CharmStyleRow& v) {
    return v[2] == 100 && v[0] == 0 && v[1] == 0 && v[3] == 0 && v[4] == 0 && v[5] == 0 && v[6] == 0 && v[8] == 0;
}

std::string StyleValueText(int16_t value, int16_t kind) {
    switch (kind) {
    case 1:
    case 3: {
        const int shown = kind == 3 ? value * 5 : value;
        return (value > 0 ? "+" : "") + std::to_string(shown) + (value != 0 ? "%" : "");
    }
    case 2: return FormatDecimal(value * 0.01, 2, false);
    default: return {};
    }
}

QImage CharmLightImage() {
    QImage light(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const double d = std::hypot(x - 49.5, y - 49.5);
            const int g = std::clamp(static_cast<int>(std::lround(255.0 * (1.0 - d / 50.5))), 0, 255);
            light.setPixel(x, y, qRgb(g, g, g));
        }
    return light;
}

QImage CharmStyleProcess(const QImage& source, const CharmStyleRow& v, bool preview, int previewSide, QRgb back,
                         QRectF* spot) {
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) return {};
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    const int W0 = src.width(), H0 = src.height();
    // The key pixels of the source.
    std::vector<uint8_t> key(static_cast<size_t>(W0) * H0);
    for (int y = 0; y < H0; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < W0; ++x) key[static_cast<size_t>(y) * W0 + x] = (line[x] & 0xFFFFFF) == 0xFF00FF;
    }
    // The work picture.
    QImage work = src;
    int W = W0, H = H0;
    if (preview) {
        const double s = static_cast<double>(previewSide) / std::max(W0, H0);
        W = std::max(1, static_cast<int>(std::ceil(W0 * s - 1e-9)));
        H = std::max(1, static_cast<int>(std::ceil(H0 * s - 1e-9)));
        work = src.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    }
    // Tone.
    if (v[0] != 0 || v[1] != 0 || v[2] != 100) {
        const QImage t = PictureAdjustTone(work, v[0], v[1], v[2] * 0.01, false);
        if (!t.isNull()) work = t;
    }
    // Channel curves: entry 0 stays 0.
    for (int c = 0; c < 3; ++c) {
        const int16_t value = v[static_cast<size_t>(3 + c)];
        if (value == 0) continue;
        const float factor = 1.0f + value * 0.1f;
        uint8_t curve[256] = {};
        for (int i = 1; i < 256; ++i)
            curve[i] = static_cast<uint8_t>(std::nearbyint(std::clamp(i * factor, 0.0f, 255.0f)));
        const QImage t = PictureAdjustCurve(work, curve, c + 1);
        if (!t.isNull()) work = t;
    }
    // Saturation.
    if (v[6] != 0) {
        DrawSurface s;
        ToSurfaceCs(s, work);
        PictureScaleSaturation(s, 1.0f + v[6] * 0.01f);
        work = s.Image().convertToFormat(QImage::Format_RGB32);
    }
    // The light spot.
    if (v[8] != 0) {
        const float f = (v[9] - 1) * 0.1f + 0.5f;
        const int Ws = static_cast<int>(std::nearbyint(f * W)), Hs = static_cast<int>(std::nearbyint(f * H));
        const int p = std::clamp<int>(v[7], 1, 9) - 1;
        const auto place = [](int col, int size, int part, float& frac) {
            if (col == 0) {
                frac = 0.333f;
                return static_cast<int>(std::nearbyint(size * 0.333 - part / 2.0));
            }
            if (col == 1) {
                frac = 0.5f;
                return static_cast<int>(std::nearbyint((size - part) / 2.0));
            }
            frac = 0.666f;
            return static_cast<int>(std::nearbyint(size * 0.666 - part / 2.0));
        };
        float fx = 0, fy = 0;
        const int x = place(p % 3, W, Ws, fx), y = place(p / 3, H, Hs, fy);
        QImage mask(W, H, QImage::Format_RGB32);
        mask.fill(Qt::black);
        if (Ws > 0 && Hs > 0) {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QRect(x, y, Ws, Hs), CharmLightImage());
        }
        if (v[8] < 0) mask.invertPixels(QImage::InvertRgb);
        const int16_t mode = static_cast<int16_t>(std::abs(v[8]) + 3);
        BlendTableBuild(mode);
        for (int yy = 0; yy < H; ++yy) {
            auto* out = reinterpret_cast<QRgb*>(work.scanLine(yy));
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(yy));
            for (int xx = 0; xx < W; ++xx) {
                const QRgb a = out[xx], b = m[xx];
                out[xx] = qRgb(BlendTable[qRed(a)][qRed(b)], BlendTable[qGreen(a)][qGreen(b)],
                               BlendTable[qBlue(a)][qBlue(b)]);
            }
        }
        if (spot) *spot = QRectF(W * fx - W * f / 2.0, H * fy - H * f / 2.0, W * f, H * f);
    } else if (spot) {
        *spot = QRectF();
    }
    // The transparent background.
    for (int y = 0; y < H; ++y) {
        auto* out = reinterpret_cast<QRgb*>(work.scanLine(y));
        const int sy = preview ? std::min(H0 - 1, static_cast<int>(static_cast<int64_t>(y) * H0 / H)) : y;
        for (int x = 0; x < W; ++x) {
            const int sx = preview ? std::min(W0 - 1, static_cast<int>(static_cast<int64_t>(x) * W0 / W)) : x;
            if (key[static_cast<size_t>(sy) * W0 + sx]) out[x] = preview ? (back | 0xFF000000) : QRgb(0xFFFF00FF);
        }
    }
    return work;
}

} // namespace tme
