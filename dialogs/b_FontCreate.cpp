#include "dialogs/b_FontCreate.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "pattern/b_PatternDefinition.h"
#include "pattern/b_StitchedFonts.h"
#include "platform/Ansi.h"
#include "platform/Color.h"

namespace tme {

namespace {

// The threads of the pens of a new font (pens 1..3).
PalEnt FontThreadFc(const char* number, const char* name, Color c) {
    PalEnt p;
    p.MakerCode[1] = "DMC";
    p.MakerName[1] = "DMC";
    p.FlossNo[1] = number;
    p.FlossName[1] = name;
    p.Colors[0] = c;
    p.Colors[1] = c;
    p.Strands[1] = 2;
    p.Wish = 47;
    return p;
}

PalEnt WhiteClothFc() {
    PalEnt p;
    p.Colors[0] = RGB(255, 255, 255);
    p.Colors[1] = RGB(255, 255, 255);
    return p;
}

} // namespace

int32_t FontPatternSide(int32_t cell) { return (cell + 1) * 12 + 1; }

int32_t FontBelowMax(int32_t height) { return std::max(0, height / 2); }

int16_t FontStylePens(int16_t style) {
    static const int16_t pens[16] = {0, 1, 2, 2, 3, 3, 1, 2, 2, 3, 3, 2, 2, 2, 3, 3};
    return style >= 1 && style <= 15 ? pens[style] : 0;
}

int16_t FontStylePen(int16_t style, int32_t x, int32_t y, int32_t w, int32_t h, bool ink) {
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const float s = W > 0 ? H / W : 0.0f;
    const auto fl = [](float v) { return static_cast<int32_t>(std::floor(v)); };
    const float yp = static_cast<float>(y + 1), xp = static_cast<float>(x + 1);
    const bool frame = x < 0 || y < 0 || x >= w || y >= h;
    if (frame) ink = false;
    const bool upper = yp <= H / 2.0f, left = xp <= W / 2.0f;
    switch (style) {
    case 1: return ink ? 1 : 0;
    case 2: return ink ? (upper ? 1 : 2) : 0;
    case 3: return ink ? (left ? 1 : 2) : 0;
    case 4: return ink ? static_cast<int16_t>(1 + (yp > 0.333f * H) + (yp > 0.666f * H)) : 0;
    case 5: return ink ? static_cast<int16_t>(1 + (xp > 0.333f * W) + (xp > 0.666f * W)) : 0;
    case 6: return ink ? 0 : 1;
    case 7: return ink ? (fl(static_cast<float>(x) * s) < y ? 1 : 2) : 0;
    case 8: return ink ? (fl(static_cast<float>(x) * s) < h - y - 1 ? 1 : 2) : 0;
    case 9:
        return ink ? static_cast<int16_t>(1 + (fl(static_cast<float>(x) * s - H / 6.0f) >= y) +
                                          (fl(static_cast<float>(x) * s + H / 6.0f) >= y))
                   : 0;
    case 10: {
        if (!ink) return 0;
        const int32_t v = fl(static_cast<float>(x) * s);
        const float r = static_cast<float>(h - y - 1);
        return static_cast<int16_t>(1 + (static_cast<float>(v) >= r - H / 6.0f) + (static_cast<float>(v) >= r + H / 6.0f));
    }
    case 11: return ink ? 0 : (upper ? 1 : 2);
    case 12: return ink ? 0 : (left ? 1 : 2);
    case 13: return ink ? 2 : 1;
    case 14: return ink ? 2 : (upper ? 1 : 3);
    case 15: return ink ? 2 : (left ? 1 : 3);
    default: return 0;
    }
}

int16_t FontStyleAt(float xTwips, float yTwips) {
    const int col = std::clamp(static_cast<int>(std::floor(xTwips / 900.0f)), 0, 4);
    const int row = std::clamp(static_cast<int>(std::floor(yTwips / 525.0f)), 0, 2);
    return static_cast<int16_t>(row * 5 + col + 1);
}

FontCreationList FontCreationFonts(const QStringList& families) {
    FontCreationList list;
    list.Rows = families;
    const qsizetype arial = list.Rows.indexOf(QStringLiteral("Arial"));   // case-sensitive
    list.Selected = arial < 0 ? 0 : static_cast<int>(arial);
    return list;
}

QFont FontForCreation(const std::string& name, float size, int16_t bits) {
    QFont f(AnsiToQString(name));
    f.setPointSizeF(std::max(1.0f, size));
    f.setBold((bits & 1) != 0);
    f.setItalic((bits & 2) != 0);
    f.setUnderline((bits & 4) != 0);
    f.setStrikeOut(false);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

GlyphInk GlyphDraw(const QFont& font, int32_t code) {
    GlyphInk g;
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    const QFontMetricsF fm(font, &probe);
    const int px = static_cast<int>(std::ceil(fm.height()));
    const int margin = px + 20;
    const int side = 4 * px + 40;
    QImage img(side, side, QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font);
        p.setPen(Qt::black);
        const std::string ch(1, static_cast<char>(code));
        p.drawText(QPointF(margin, margin + std::round(fm.ascent())), AnsiToQString(ch));
    }
    int minX = side, maxX = -1, minY = side, maxY = -1;
    for (int y = 0; y < side; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < side; ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    }
    if (maxX < 0) return g;
    g.Width = maxX - minX + 1;
    g.Height = maxY - minY + 1;
    g.Top = minY;
    g.Ink.assign(static_cast<size_t>(g.Width) * static_cast<size_t>(g.Height), 0);
    for (int y = 0; y < g.Height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(minY + y));
        for (int x = 0; x < g.Width; ++x)
            if ((line[minX + x] & 0xFFFFFF) != 0xFFFFFF)
                g.Ink[static_cast<size_t>(y) * static_cast<size_t>(g.Width) + static_cast<size_t>(x)] = 1;
    }
    return g;
}

FontBuildCell FontPatternBuild(const std::string& name, float size, int16_t bits, int16_t style) {
    FontBuildCell cell;
    if (style < 1 || style > 15) return cell;
    const QFont font = FontForCreation(name, size, bits);
    const std::string& set = FontCharSet();
    std::vector<GlyphInk> glyphs(kFontGlyphCount + 1);
    int32_t minTop = 1 << 20, widest = 0;
    for (int n = 1; n < kFontGlyphCount; ++n) {   // the space (144) is never drawn
        glyphs[static_cast<size_t>(n)] = GlyphDraw(font, static_cast<unsigned char>(set[static_cast<size_t>(n - 1)]));
        const GlyphInk& g = glyphs[static_cast<size_t>(n)];
        if (g.Width == 0) continue;
        minTop = std::min(minTop, g.Top);
        widest = std::max(widest, g.Width);
    }
    if (widest == 0) return cell;
    int32_t tallest = 0;
    for (int n = 1; n < kFontGlyphCount; ++n) {
        GlyphInk& g = glyphs[static_cast<size_t>(n)];
        if (g.Width == 0) continue;
        g.Top -= minTop;
        tallest = std::max(tallest, g.Top + g.Height);
    }
    const bool framed = style == 6 || style >= 11;
    int32_t W = widest, H = tallest;
    if (framed) {
        W += 2;
        H += 2;
    }
    const int32_t pw = FontPatternSide(W), ph = FontPatternSide(H);
    if (pw > 16000 || ph > 16000) return cell;
    PatternReset(false);
    PatternNewSetup(static_cast<int16_t>(pw), static_cast<int16_t>(ph), 14, 14, WhiteClothFc(), "", 0, false, 0);
    const int16_t k = FontStylePens(style);
    CellGrid.Redim(pw, ph);
    std::vector<CellRecord> records{CellRecord{}};
    for (int16_t i = 1; i <= k; ++i) records.push_back(CellRecord{i, i, i, i, 0});
    CellRecords = records;
    const PalEnt threads[3] = {FontThreadFc("310", "Black", RGB(0, 0, 0)),
                               FontThreadFc("321", "Red", RGB(199, 43, 59)),
                               FontThreadFc("797", "Royal Blue", RGB(19, 71, 125))};
    for (int16_t i = 1; i <= k; ++i) Pens[static_cast<size_t>(i)] = threads[i - 1];
    PenCount = k;
    for (int n = 1; n < kFontGlyphCount; ++n) {
        const GlyphInk& g = glyphs[static_cast<size_t>(n)];
        if (g.Width == 0) continue;
        const int32_t c = (n - 1) % 12, r = (n - 1) / 12;
        const int32_t from = framed ? -1 : 0;
        const int32_t shift = framed ? 3 : 2;
        for (int32_t y = from; y < g.Height - from; ++y)
            for (int32_t x = from; x < g.Width - from; ++x) {
                const int16_t pen = FontStylePen(style, x, y, g.Width, g.Height, g.At(x, y));
                if (pen == 0) continue;
                const int32_t col = (W + 1) * c + x + shift;
                const int32_t row = (H + 1) * r + y + shift + g.Top;
                if (CellGrid.InBounds(col, row)) CellGrid(col, row) = pen;
            }
    }
    cell.Width = W;
    cell.Height = H;
    return cell;
}

void FontPatternEmpty(int32_t w, int32_t h) {
    PatternReset(false);
    PatternNewSetup(static_cast<int16_t>(FontPatternSide(w)), static_cast<int16_t>(FontPatternSide(h)), 14, 14,
                    WhiteClothFc(), "", 0, false, 0);
}

std::vector<int> FontCreationSizes(const std::string& name) {
    std::vector<int> sizes;
    QFont f(AnsiToQString(name));
    for (int s = 8; s <= 48; ++s) {
        f.setPointSize(s);
        const int got = QFontInfo(f).pointSize();
        if (sizes.empty() || sizes.back() != got) sizes.push_back(got);
    }
    return sizes;
}

} // namespace tme
