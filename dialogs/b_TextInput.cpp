#include "dialogs/b_TextInput.h"

#include <cmath>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "core/b_Text.h"
#include "platform/Ansi.h"

namespace tme {

const std::array<int16_t, 19>& MyTextPointSizes() {
    static const std::array<int16_t, 19> sizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 36, 48, 60, 72, 96, 120, 144};
    return sizes;
}

const std::array<uint32_t, 8>& MyTextColours() {
    static const std::array<uint32_t, 8> colours{0x808080, 0xFF, 0x80FF, 0x80FF80, 0xFF8000, 0xFFFF80, 0x80FFFF, 0xFF80FF};
    return colours;
}

InputTextLayout InputTextLayoutFor(int16_t mode, int32_t params) {
    InputTextLayout l;
    l.PromptId = static_cast<int16_t>(0x3600 + mode);
    l.MultiLine = (params & 1) != 0;
    if (mode == 9) {
        l.MultiLine = false;
        l.MaxLength = 40;
        l.Width = 6450;
        l.Height = 3600;
        l.MyText = true;
        return l;
    }
    if (mode == 10) l.MaxLength = 50;
    if (mode == 7) {
        l.CodePanel = true;
        l.Width = 8130;  // the designed width: a client area of 8040
    }
    l.Height = l.MultiLine ? 3750 : 1980;
    return l;
}

bool InputTextKeyPasses(int16_t mode, int32_t code) {
    switch (mode) {
    case 1:
    case 4:
    case 5:
    case 6: {
        // Characters a file name cannot hold, and the full stop.
        static const std::string refused = "\\/:*?\"<>|.";
        return code < 0 || code > 255 || refused.find(static_cast<char>(code)) == std::string::npos;
    }
    case 10: return (code >= 'a' && code <= 'z') || code == 32 || code == 8;
    default: return true;
    }
}

std::string InputTextResult(const std::string& text) { return TrimBlanks(text); }

StripPick MyTextStripPick(int strip, double xTwips) {
    StripPick p;
    if (xTwips < 0) return p;
    const int cell = static_cast<int>(std::floor(xTwips / 300.0));
    if (strip == 1) {
        if (cell >= 0 && cell <= 7) p = {1, static_cast<int16_t>(cell)};
        else if (cell >= 9 && cell <= 11) p = {2, static_cast<int16_t>(cell - 9)};
        else if (cell >= 13 && cell <= 16) p = {3, static_cast<int16_t>(cell - 13)};
    } else if (strip == 3) {
        if (cell >= 0 && cell <= 6) p = {4, static_cast<int16_t>(cell)};
        else if (cell >= 8 && cell <= 11) p = {5, static_cast<int16_t>(cell - 8)};
    }
    return p;
}

std::array<int32_t, 2> MyTextPreviewOffset(int16_t shape, int16_t level) {
    return {-1005 * int32_t(level), -600 * int32_t(shape)};
}

std::string MyTextSizeEntry(int k, int32_t heightPx, double fabricX, bool metric, const std::string& inchMark) {
    const auto& sizes = MyTextPointSizes();
    if (k < 0 || k >= static_cast<int>(sizes.size())) return {};
    const double size = sizes[static_cast<size_t>(k)];
    const double inches = static_cast<double>(heightPx) * size / 13824.0;
    const double stitches = fabricX * inches;
    std::string entry = " " + std::to_string(sizes[static_cast<size_t>(k)]) + " - " + FormatDecimal(stitches, 1, true) +
                        "X" + " - ";
    if (metric) entry += FormatDecimal(inches * 25.4, 1, true) + "mm";
    else entry += FormatDecimal(inches, 2, true) + inchMark;
    return entry;
}

int32_t MyTextInkHeight(const std::string& fontName, const std::string& text) {
    QFont font(AnsiToQString(fontName));
    font.setPixelSize(192);  // 144 points at 96 pixels per inch
    font.setBold(true);
    const QString t = AnsiToQString(text);
    QImage img(600 + 300 * static_cast<int>(t.size()), 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPoint(40, 300), t);
    }
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

std::vector<std::string> MyTextSizeEntries(const std::string& fontName, double fabricX, bool metric,
                                           const std::string& inchMark) {
    const int32_t height = MyTextInkHeight(fontName, "X");
    std::vector<std::string> entries;
    for (int k = 0; k < 19; ++k) entries.push_back(MyTextSizeEntry(k, height, fabricX, metric, inchMark));
    return entries;
}

} // namespace tme
