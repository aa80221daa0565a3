// Symbols and pen numbers centred in cells, quarters, swatches and key boxes.
#include "render/b_CellSymbols.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Ansi.h"
#include "platform/Gdi.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

const std::string kArial = "Arial";

bool FontsUsable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

uint32_t& FontChanges() {
    static uint32_t changes = 0;
    return changes;
}

// Whether a font family is installed; remembered until the font database
// changes (a font added or removed while the program runs).
std::map<std::string, bool>& KnownFonts() {
    static std::map<std::string, bool> known;
    static bool watched = false;
    if (!watched && FontsUsable()) {
        watched = true;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] {
            known.clear();
            ++FontChanges();
        });
    }
    return known;
}

bool FontInstalled(const std::string& name) {
    if (name == kArial) return true;   // always answered (by a metric-compatible font)
    auto& known = KnownFonts();
    auto it = known.find(name);
    if (it != known.end()) return it->second;
    const bool has = FontsUsable() && QFontDatabase::hasFamily(AnsiToQString(name));
    known.emplace(name, has);
    return has;
}

QChar SymbolChar(unsigned code) { return QChar(static_cast<char16_t>(0xF000u + (code & 0xFFu))); }

// A text rendered in a font: its glyph mask (the pixels to paint, relative
// to the top-left corner of its cell), advance and cell height. Symbols
// repeat from cell to cell and from drawing to drawing, so each is rendered
// once and kept (the cache survives the redraws' stale marks: its key holds
// everything the mask depends on).
struct Glyphs {
    int Advance = 0;
    int Height = 0;
    int Left = 0;                  // mask origin relative to the cell
    int Top = 0;
    int Width = 0;
    int Rows = 0;
    std::vector<uint8_t> Mask;     // Width x Rows, 1 = ink
};

// The cache key, all numbers: the font family's number (families are
// numbered as first met), pixel size, bold and italic, and the text's up to
// four UTF-16 units.
struct GlyphKey {
    uint32_t Family = 0;
    int32_t Pixels = 0;
    uint32_t Style = 0;
    uint64_t Text = 0;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const noexcept {
        uint64_t h = k.Text * 0x9E3779B97F4A7C15ull;
        h ^= (static_cast<uint64_t>(k.Family) << 40) ^ (static_cast<uint64_t>(static_cast<uint32_t>(k.Pixels)) << 8) ^ k.Style;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};

constexpr size_t kGlyphCacheMax = 4096;

std::unordered_map<GlyphKey, Glyphs, GlyphKeyHash>& GlyphCache() {
    static std::unordered_map<GlyphKey, Glyphs, GlyphKeyHash> cache;
    return cache;
}

uint64_t& GlyphRenders() {
    static uint64_t renders = 0;
    return renders;
}

uint32_t GlyphFamilyNumber(const QString& family) {
    static std::vector<QString> families;
    static uint32_t last = 0;
    if (last < families.size() && families[last] == family) return last;
    for (uint32_t i = 0; i < families.size(); ++i)
        if (families[i] == family) return last = i;
    families.push_back(family);
    return last = static_cast<uint32_t>(families.size() - 1);
}

Glyphs GlyphsRender(const QFont& surfaceFont, const QString& text) {
    QFont font = surfaceFont;
    font.setStyleStrategy(QFont::NoAntialias);
    Glyphs g;
    const QFontMetrics fm(font);
    const int ascent = fm.ascent();
    g.Advance = fm.horizontalAdvance(text);
    g.Height = fm.height();
    const QRect cell(0, 0, std::max(g.Advance, 1), std::max(g.Height, 1));
    // The ink box, at most the cell's width (one pixel more each side): a
    // character without ink (the soft hyphen) reports a box far off to the
    // right, which must not become a mask that wide.
    QRect ink = fm.boundingRect(text).translated(0, ascent);
    QRect area = cell;
    if (ink.width() > 0 && ink.height() > 0) area = area.united(ink);
    area = area.adjusted(-1, -1, 1, 1);
    area.setLeft(std::max(area.left(), -1));
    area.setRight(std::min(area.right(), cell.right() + 1));
    area.setTop(std::max(area.top(), -g.Height));
    area.setBottom(std::min(area.bottom(), 2 * g.Height));
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPointF(-area.left(), -area.top() + ascent), text);
    }
    g.Left = area.left();
    g.Top = area.top();
    g.Width = mask.width();
    g.Rows = mask.height();
    g.Mask.assign(static_cast<size_t>(g.Width) * static_cast<size_t>(g.Rows), 0);
    for (int y = 0; y < g.Rows; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        uint8_t* out = g.Mask.data() + static_cast<size_t>(y) * static_cast<size_t>(g.Width);
        for (int x = 0; x < g.Width; ++x) out[x] = qAlpha(line[x]) >= 128 ? 1 : 0;
    }
    return g;
}

const Glyphs& GlyphsOf(const QFont& font, const QString& text) {
    if (text.size() > 4) {
        // Longer than any symbol or pen number: rendered each time.
        static Glyphs once;
        once = GlyphsRender(font, text);
        return once;
    }
    GlyphKey key;
    key.Family = GlyphFamilyNumber(font.family());
    key.Pixels = font.pixelSize() > 0 ? font.pixelSize() : -static_cast<int32_t>(std::lround(font.pointSizeF() * 64));
    key.Style = (font.bold() ? 1u : 0u) | (font.italic() ? 2u : 0u) | (static_cast<uint32_t>(text.size()) << 4);
    for (qsizetype i = 0; i < text.size(); ++i) key.Text |= static_cast<uint64_t>(text[i].unicode()) << (16 * i);
    auto& cache = GlyphCache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    if (cache.size() >= kGlyphCacheMax) cache.clear();
    ++GlyphRenders();
    return cache.emplace(key, GlyphsRender(font, text)).first->second;
}

// Paints the glyphs with the top of their cell at (px, py) pixels in the
// colour, inside the columns clipLeft..clipRight - 1 (the symbol's box): no
// antialiasing, exact pixels.
void PaintText(DrawSurface& surface, int px, int py, const Glyphs& g, Color color, int clipLeft, int clipRight) {
    QImage& image = surface.ImageRef();
    if (image.isNull() || g.Mask.empty()) return;
    const QRgb ink24 = ColorToQRgb(color);
    const int x0 = std::max({0, clipLeft, px + g.Left});
    const int x1 = std::min({image.width(), clipRight, px + g.Left + g.Width});
    if (x0 >= x1) return;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int my = 0; my < g.Rows; ++my) {
        const int y = py + g.Top + my;
        if (y < 0 || y >= image.height()) continue;
        const uint8_t* m = g.Mask.data() + static_cast<size_t>(my) * static_cast<size_t>(g.Width) - (px + g.Left);
        QRgb* out = reinterpret_cast<QRgb*>(bits + stride * y);
        for (int x = x0; x < x1; ++x)
            if (m[x]) out[x] = ink24;
    }
}

} // namespace

uint32_t SymbolFontGeneration() {
    KnownFonts();   // watches the font database from the first question on
    return FontChanges();
}

SymbolText CellSymbolText(const std::string& fontName, int16_t code) {
    SymbolText out;
    std::string font = fontName;
    if (code == 0) {
        if (CfgDispStyl != 3) return out;
        code = 65;
        font = kArial;
    }
    if (PenNumbersShown()) {
        if (code < 1 || code >= 10000) return out;
        const int digits = static_cast<int>(std::floor(std::log10(static_cast<double>(code)))) + 1;
        out.Text = QString::number(code);
        out.Factor = kPenNumberFactors[digits];
        out.Font = kArial;
        return out;
    }
    // The code's two bytes as they are stored (a first character from 128 up
    // makes the 16-bit value negative).
    const unsigned bits = static_cast<uint16_t>(code);
    if ((bits >> 8) != 0) {
        out.Text = QString(SymbolChar(bits >> 8)) + SymbolChar(bits & 0xFFu);
        out.Factor = kSymbolFactorTwo;
    } else {
        out.Text = QString(SymbolChar(bits));
        out.Factor = kSymbolFactorOne;
    }
    out.Font = font;
    if (font == kArial) {
        // Arial has no private-use symbols: the code's own characters.
        QString plain;
        for (QChar ch : out.Text) plain += QChar(AnsiToUnicode(static_cast<unsigned char>(ch.unicode() & 0xFF)));
        out.Text = plain;
    } else if (!FontInstalled(font)) {
        out.Text = QStringLiteral("?");
        out.Font = kArial;
    }
    return out;
}

void CellSymbolDraw(DrawSurface& surface, float x, float y, float w, float h, const std::string& fontName,
                    int16_t code, Color textColor, int32_t penColor) {
    try {
        std::string font = fontName;
        if (code == 0) {
            if (CfgDispStyl != 3) return;
            code = 65;
            font = kArial;
        }
        const int16_t mode = surface.ScaleMode();
        if (w < 75.0f || h < 75.0f) {
            if (CfgDispStyl != 3) return;
            int level;
            if (penColor == -1) {
                level = std::min<int>(std::max<int>(code, 0), 255);
            } else {
                ColorSplit(Color::FromLong(penColor));
                level = ColorComponent(3, ColorR, ColorG, ColorB);
            }
            const uint8_t l = static_cast<uint8_t>(level);
            const int left = static_cast<int>(std::nearbyint(surface.ScaleX(x, mode, vbPixels)));
            const int top = static_cast<int>(std::nearbyint(surface.ScaleY(y, mode, vbPixels)));
            const int right = static_cast<int>(std::nearbyint(surface.ScaleX(x + w, mode, vbPixels)));
            const int bottom = static_cast<int>(std::nearbyint(surface.ScaleY(y + h, mode, vbPixels)));
            RECT r{left, top, right, bottom};
            FillRect(surface.hDC(), r, CreateSolidBrush(RGB(l, l, l)));
            surface.Refresh();
            return;
        }
        const SymbolText text = CellSymbolText(font, code);
        if (text.Text.isEmpty()) return;
        const float size = std::min(w, h) * text.Factor;
        // The size last set is remembered program-wide, but each surface
        // keeps its own font: a fresh surface gets the font whatever was
        // drawn before.
        if (surface.FontName() != text.Font || size != SymbolFontSize || surface.FontSize() != size ||
            SymbolFontStale != 0) {
            surface.SetFontName(text.Font);
            surface.SetFontSize(size);
            surface.SetFontBold(false);
            surface.SetFontItalic(false);
            surface.SetFontUnderline(false);
            surface.SetFontStrikethru(false);
            SymbolFontStale = 0;
            SymbolFontSize = size;
        }
        if (surface.ForeColor() != textColor) surface.SetForeColor(textColor);
        if (!FontsUsable()) return;
        const Glyphs& glyphs = GlyphsOf(surface.Font(), text.Text);
        const float tw = surface.ScaleX(static_cast<float>(glyphs.Advance), vbPixels, mode);
        const float th = surface.ScaleY(static_cast<float>(glyphs.Height), vbPixels, mode);
        const float left = x + (w - tw) * 0.5f;
        const float top = y + (h - th) * 0.5f;
        surface.SetCurrentX(left);
        surface.SetCurrentY(top);
        PaintText(surface, static_cast<int>(std::nearbyint(surface.ScaleX(left, mode, vbPixels))),
                  static_cast<int>(std::nearbyint(surface.ScaleY(top, mode, vbPixels))), glyphs,
                  surface.ForeColor(), static_cast<int>(std::nearbyint(surface.ScaleX(x, mode, vbPixels))),
                  static_cast<int>(std::nearbyint(surface.ScaleX(x + w, mode, vbPixels))));
        surface.Refresh();
    } catch (const std::exception&) {
        // what was drawn stays
    }
}

void CellSymbolsPrepare(const std::string& fontName, float w, float h) {
    if (!FontsUsable() || !(w >= 75.0f) || !(h >= 75.0f)) return;
    // Drawn as the cell tiles draw them, into a surface of its own; the
    // font size remembered program-wide is put back.
    const int16_t stale = SymbolFontStale;
    const float size = SymbolFontSize;
    DrawSurface scratch;
    scratch.SetSize(w, h);
    const int16_t first = PenNumbersShown() ? 1 : 33;
    for (const float part : {1.0f, 0.5f})
        for (int16_t code = first; code <= 255; ++code)
            CellSymbolDraw(scratch, 0.0f, 0.0f, w * part, h * part, fontName, code, Color(0), 0);
    SymbolFontStale = stale;
    SymbolFontSize = size;
}

uint64_t CellSymbolRenders() { return GlyphRenders(); }

void CellSymbolsForget() { GlyphCache().clear(); }

} // namespace tme
