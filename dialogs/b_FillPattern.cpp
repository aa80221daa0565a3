#include "dialogs/b_FillPattern.h"

#include <cmath>

#include <QPainter>

#include "core/b_Colors.h"
#include "core/c_Config.h"

namespace tme {

namespace {

// "mod" keeping the dividend's sign, as the rules are written.
int32_t ModFp(int32_t a, int32_t b) { return a % b; }
bool OddFp(int32_t v) { return v % 2 != 0; }

QColor QColorFp(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The faded variant of a colour: 10/16 of the way toward `to`.
uint32_t FadeFp(uint32_t c, uint32_t to) { return ColorBlend(Color(c), Color(to), 10, 1).value & 0xFFFFFFu; }

} // namespace

bool FillMotifOn(int16_t row, int16_t slot, int32_t u, int32_t v) {
    switch (row) {
    case 0: {
        if (slot < 0 || slot > 3) return false;
        const auto& size = FillSize[static_cast<size_t>(slot)];
        const int32_t w = size[0], h = size[1];
        if (w < 1 || h < 1 || w > kFillPatMaxSize || h > kFillPatMaxSize) return false;
        const int32_t a = ModFp(u - 1, w), b = ModFp(v - 1, h);
        if (a < 0 || b < 0) return false;
        return (static_cast<uint32_t>(FillRows[static_cast<size_t>(slot)][static_cast<size_t>(b)]) >> a) & 1u;
    }
    case 1: return OddFp(u) && OddFp(v);
    case 2: return OddFp(u);
    case 3: return OddFp(v);
    case 4: return ModFp(u + v, 3) == 0;
    case 5: return ModFp(u - v, 3) == 0;
    case 6: return OddFp(u) != OddFp(v);
    case 7: return ((ModFp(v, 3) == 0 || ModFp(u, 3) == 0) != (ModFp(v, 2) == 0)) != (ModFp(u, 2) == 0);
    case 8: return (ModFp(v, 3) == 0) != (ModFp(u, 3) > 0);
    case 9: return (ModFp(v, 3) == 0) != (ModFp(u, 2) == 0);
    case 10: return (ModFp(v, 2) == 0) != (ModFp(u, 3) == 0);
    case 11: {
        const double dx = u - 15 - 0.5, dy = v - 15 - 0.5;
        return static_cast<int64_t>(std::floor(std::sqrt(dx * dx + dy * dy))) % 2 == 1;
    }
    case 12: return 2 - ModFp(u + 2, 3) > ModFp(v + 2, 3);
    case 13: return ModFp(u, 3) > ModFp(v + 2, 3);
    case 14: return ModFp(v, 3) > ModFp(u + 2, 3);
    case 15: return ModFp(u, 3) > 2 - ModFp(v, 3);
    default: return false;
    }
}

FillModeParts FillModeDecode(int16_t mode) {
    FillModeParts p;
    int16_t m = mode;
    if (m < 17) p.Method = 0;
    else if (m < 33) {
        p.Method = 1;
        m = static_cast<int16_t>(m - 16);
    } else {
        p.Method = 2;
        m = static_cast<int16_t>(m - 32);
    }
    p.Row = static_cast<int16_t>(std::clamp<int>(m - 1, 0, 15));
    return p;
}

int16_t FillModeOf(int16_t row, int16_t method) {
    return static_cast<int16_t>(std::clamp<int>(row, 0, 15) + 1 + 16 * std::clamp<int>(method, 0, 2));
}

void FillSlotDefault(int16_t slot) {
    if (slot < 0 || slot > 3) return;
    auto& size = FillSize[static_cast<size_t>(slot)];
    if (size[0] != 0) return;
    size = {6, 5};
    auto& rows = FillRows[static_cast<size_t>(slot)];
    rows.fill(0);
    const int32_t diamond[5] = {4, 14, 31, 14, 0};
    for (int r = 0; r < 5; ++r) rows[static_cast<size_t>(r)] = diamond[r];
}

void FillRotateLeft(int16_t slot) {
    if (slot < 0 || slot > 3) return;
    const int32_t w = FillSize[static_cast<size_t>(slot)][0];
    if (w < 1 || w > 30) return;
    for (int r = 0; r < 30; ++r) {
        auto& row = FillRows[static_cast<size_t>(slot)][static_cast<size_t>(r)];
        const auto bits = static_cast<uint32_t>(row);
        row = static_cast<int32_t>((bits >> 1) + ((bits & 1u) ? (1u << (w - 1)) : 0u));
    }
}

void FillRotateUp(int16_t slot) {
    if (slot < 0 || slot > 3) return;
    const int32_t h = FillSize[static_cast<size_t>(slot)][1];
    if (h <= 1 || h > 30) return;
    auto& rows = FillRows[static_cast<size_t>(slot)];
    const int32_t first = rows[0];
    for (int r = 0; r + 1 < h; ++r) rows[static_cast<size_t>(r)] = rows[static_cast<size_t>(r + 1)];
    rows[static_cast<size_t>(h - 1)] = first;
}

bool FillMotifSet(int16_t slot, int32_t x, int32_t y, bool on) {
    if (slot < 0 || slot > 3) return false;
    const auto& size = FillSize[static_cast<size_t>(slot)];
    if (x < 0 || y < 0 || x >= size[0] || y >= size[1] || x > 29 || y > 29) return false;
    auto& row = FillRows[static_cast<size_t>(slot)][static_cast<size_t>(y)];
    auto bits = static_cast<uint32_t>(row) & ~(1u << x);
    if (on) bits |= 1u << x;
    row = static_cast<int32_t>(bits);
    return true;
}

QImage FillPatternPicture(int16_t row, int16_t slot, int mode, int cell, uint32_t first, uint32_t second,
                          bool firstIsFabric, bool secondIsFabric, uint32_t fadeTo) {
    const int s = std::max(2, cell);
    QImage img(30 * s, 30 * s, QImage::Format_RGB32);
    img.fill(QColorFp(fadeTo));
    QPainter p(&img);
    const int32_t w = slot >= 0 && slot <= 3 ? FillSize[static_cast<size_t>(slot)][0] : 0;
    const int32_t h = slot >= 0 && slot <= 3 ? FillSize[static_cast<size_t>(slot)][1] : 0;
    for (int32_t i = 1; i <= 30; ++i)
        for (int32_t j = 1; j <= 30; ++j) {
            const bool on = FillMotifOn(row, slot, i, j);
            // The first colour's cells are blank when it is the fabric; the
            // second colour's too, except in the editor.
            if (on && firstIsFabric) continue;
            if (!on && secondIsFabric && mode != 1) continue;
            const bool outside = mode == 1 && (i > w || j > h);
            uint32_t c = on ? first : second;
            if (outside) c = FadeFp(c, fadeTo);
            p.fillRect((i - 1) * s, (j - 1) * s, s - 1, s - 1, QColorFp(c));
        }
    return img;
}

} // namespace tme
