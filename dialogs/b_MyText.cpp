#include "dialogs/b_MyText.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "dialogs/b_TextInput.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_PictureEffects.h"

namespace tme {

namespace {

constexpr QRgb kKeyMt = 0xFFFF00FF;   // magenta: no charm here

QFont MyTextFontMt(const std::string& name) {
    QFont f(AnsiToQString(name.empty() ? std::string("Arial") : name));
    f.setPixelSize(192);   // 144 points at 96 pixels per inch
    f.setBold(true);
    return f;
}

// The part of a picture that differs from the background.
QImage CropMt(const QImage& img, QRgb back) {
    int minX = img.width(), maxX = -1, minY = img.height(), maxY = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] | 0xFF000000) != (back | 0xFF000000)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    }
    if (maxX < 0) return img;
    return img.copy(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

// Turned by 90, -90 or 180 degrees counter-clockwise, as the picture
// library turns pictures.
QImage TurnMt(const QImage& img, int16_t angle) {
    const int deg = angle == 1 ? 90 : angle == 2 ? -90 : angle == 3 ? 180 : 0;
    if (deg == 0) return img;
    return PictureRotateAngle(img, deg, Color(0xFFFFFF)).convertToFormat(QImage::Format_RGB32);
}

// Tapers a black-on-white picture: rowWise scales each row about the
// middle (the scale running along the height), else each column; the scale
// runs from factor to 1 (reverse: 1 to factor); mode -1 pinches the middle,
// 1 bulges it.
QImage TaperMt(const QImage& src, float factor, bool rowWise, int reverse, int mode) {
    const int w = src.width(), h = src.height();
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::white);
    const int along = rowWise ? h : w;
    for (int i = 0; i < along; ++i) {
        const double t = along > 1 ? static_cast<double>(i) / (along - 1) : 0.0;
        double s;
        if (mode == -1) s = factor + (1 - factor) * std::fabs(2 * t - 1);
        else if (mode == 1) s = 1 - (1 - factor) * std::fabs(2 * t - 1);
        else s = reverse ? 1 - (1 - factor) * t : factor + (1 - factor) * t;
        const int across = rowWise ? w : h;
        const double centre = (across - 1) / 2.0;
        for (int j = 0; j < across; ++j) {
            // The source pixel that lands on j.
            const double from = centre + (j - centre) / s;
            const int k = static_cast<int>(std::lround(from));
            if (k < 0 || k >= across) continue;
            const QRgb p = rowWise ? src.pixel(k, i) : src.pixel(i, k);
            if (rowWise) out.setPixel(j, i, p);
            else out.setPixel(i, j, p);
        }
    }
    return out;
}

QColor ColourMt(int16_t index) {
    const uint32_t c = MyTextColours()[static_cast<size_t>(std::clamp<int16_t>(index, 0, 7))];
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

std::string MyTextFitted(const std::string& text, const std::string& fontName) {
    const QFont f = MyTextFontMt(fontName);
    QImage probe(1, 1, QImage::Format_RGB32);
    const QFontMetricsF fm(f, &probe);
    std::string t = text;
    const auto width = [&](const std::string& s) {
        return fm.horizontalAdvance(QStringLiteral(" ")) * 2 + fm.horizontalAdvance(AnsiToQString(s));
    };
    while (!t.empty() && width(t) > 2000) {
        t.pop_back();
        while (!t.empty() && t.back() == ' ') t.pop_back();
    }
    return t;
}

QImage MyTextPicture(const std::string& text, const std::string& fontName, int16_t colourIndex, int16_t style,
                     int16_t angle, int16_t shape, int16_t level) {
    const QFont f = MyTextFontMt(fontName);
    const std::string t = MyTextFitted(text, fontName);
    QImage probe(1, 1, QImage::Format_RGB32);
    const QFontMetricsF fm(f, &probe);
    const double space = fm.horizontalAdvance(QStringLiteral(" "));
    const int w = std::max(1, static_cast<int>(std::ceil(2 * space + fm.horizontalAdvance(AnsiToQString(t)))));
    const int h = std::max(1, static_cast<int>(std::ceil(fm.height())));
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QPointF(space, fm.ascent()), AnsiToQString(t));
    }
    if (style != 2) img = TurnMt(img, angle);
    img = CropMt(img, 0xFFFFFFFF);
    if (shape >= 1 && shape <= 6) {
        bool a = shape < 3;
        int b = (shape == 2 || shape == 3 || shape == 5 || shape == 6) ? 1 : 0;
        const float factors[2][4] = {{0.7f, 0.6f, 0.5f, 0.4f}, {0.9f, 0.8f, 0.7f, 0.6f}};
        const float factor = factors[a ? 1 : 0][std::clamp<int>(level, 0, 3)];
        if (style != 2) {
            if (angle == 1) {
                a = !a;
                if (shape > 2) b = 1 - b;
            } else if (angle == 2) {
                a = !a;
                if (shape < 3) b = 1 - b;
            } else if (angle == 3) {
                b = 1 - b;
            }
        }
        const int mode = shape < 5 ? 0 : shape == 5 ? -1 : 1;
        img = TaperMt(img, factor, a, b, mode);
    }
    // Pure black and white at level 128.
    const int iw = img.width(), ih = img.height();
    std::vector<uint8_t> ink(static_cast<size_t>(iw) * static_cast<size_t>(ih), 0);
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) ink[static_cast<size_t>(y) * iw + x] = qGray(img.pixel(x, y)) < 128 ? 1 : 0;
    const QColor colour = ColourMt(colourIndex);
    QImage out(iw, ih, QImage::Format_RGB32);
    out.fill(kKeyMt);
    if (style == 2) {
        // Shaded: the depth effect on the black text with a margin of 40
        // pixels. Its slow pass is skipped when only the colour, size,
        // angle or strength changed: the text, font and shape are the key.
        DrawSurface work;
        work.SetPixelSize(iw + 80, ih + 80);
        {
            QImage bw(iw + 80, ih + 80, QImage::Format_RGB32);
            bw.fill(Qt::white);
            for (int y = 0; y < ih; ++y)
                for (int x = 0; x < iw; ++x)
                    if (ink[static_cast<size_t>(y) * iw + x]) bw.setPixel(x + 40, y + 40, qRgb(0, 0, 0));
            work.SetPicture(bw);
        }
        const bool sameAsLast = text == MyTextCacheText && fontName == MyTextCacheFont && shape == MyTextCacheShape;
        if (!sameAsLast) FloatMsgShow(1, LangText(0x3A1B), -1, -1);
        DrawSurface scratch;
        try {
            CharmTextEffect(work, scratch, colourIndex, Color(0xFF00FF), sameAsLast);
        } catch (...) {
            if (!sameAsLast) FloatMsgShow(0, "", -1, -1);
            throw;
        }
        if (!sameAsLast) FloatMsgShow(0, "", -1, -1);
        MyTextCacheText = text;
        MyTextCacheFont = fontName;
        MyTextCacheShape = shape;
        const QImage effect = CropMt(work.Image().convertToFormat(QImage::Format_RGB32), kKeyMt);
        QPainter painter(&out);
        painter.drawImage(QPoint((iw - effect.width()) / 2, (ih - effect.height()) / 2), effect);
        painter.end();
        out = TurnMt(out, angle);
    } else {
        for (int y = 0; y < ih; ++y) {
            const double t = ih > 1 ? static_cast<double>(y) / (ih - 1) : 1.0;
            QColor c = colour;
            if (style == 1)
                c = QColor(static_cast<int>(255 + (colour.red() - 255) * t), static_cast<int>(255 + (colour.green() - 255) * t),
                           static_cast<int>(255 + (colour.blue() - 255) * t));
            for (int x = 0; x < iw; ++x)
                if (ink[static_cast<size_t>(y) * iw + x]) out.setPixel(x, y, c.rgb());
        }
    }
    return out;
}

std::string MyTextDefinition(int32_t widthPx, int32_t heightPx, int16_t pointSize, const std::string& fileName) {
    const double wIn = static_cast<double>(widthPx) * pointSize / 13824.0;
    const double hIn = static_cast<double>(heightPx) * pointSize / 13824.0;
    const std::string hw = FormatDecimal(wIn / 2 * 25.4, 8, false);
    const std::string hh = FormatDecimal(hIn / 2 * 25.4, 8, false);
    return "+MS\r\n+TX\r\nDS,1\r\nCO,000000\r\nUN,MM\r\nOR,HH\r\nSP,0,0," + hw + "," + hh + "," + Quoted(fileName, false);
}

bool CharmTextMake(const std::string& text, const std::string& fontName, int16_t sizeIndex, int16_t colourIndex,
                   int16_t style, int16_t angle, int16_t shape, int16_t level) {
    const int16_t window = CurrentWindow;
    auto doc = ObjectOfWindowIfAny(window);
    if (!doc || text.empty()) return false;
    const QImage picture = MyTextPicture(text, fontName, colourIndex, style, angle, shape, level);
    ++TmpTxtCounter;
    const std::string file = "TmpTxt" + std::to_string(TmpTxtCounter) + ".bmp";
    const std::string path = AddBackslash(FolderTemp) + file;
    if (FolderTemp.empty() || !picture.save(AnsiToQString(path), "BMP")) return false;
    const int16_t size = MyTextPointSizes()[static_cast<size_t>(std::clamp<int16_t>(sizeIndex, 0, 18))];
    const double wIn = picture.width() * static_cast<double>(size) / 13824.0;
    const double hIn = picture.height() * static_cast<double>(size) / 13824.0;
    const std::string title = LangText(0x5533, std::to_string(TmpTxtCounter)) + " - " +
                              LangText(0x5042, FormatDecimal(wIn * 25.4, 1, false), FormatDecimal(hIn * 25.4, 1, false),
                                       FormatDecimal(wIn, 2, false), FormatDecimal(hIn, 2, false)) +
                              " - " + fontName + " " + std::to_string(size);
    int16_t& slot = InsertObjectTables[2][static_cast<size_t>(window)];
    try {
        CharmFolderKind = 3;
        CharmFolderGiven = FolderTemp;
        PatternReset(true);
        PendingCharmText = MyTextDefinition(picture.width(), picture.height(), size, file);
        if (slot > 0 && slot <= ObjectTableCount && ObjectTable[slot].InUse != 0) ObjectFree(slot, true);
        slot = 0;
        const int16_t made = ObjectCreate(-1, title, -1, 0, 0, 0, 0, 0, 0);
        slot = made;
        ObjectSlot& rec = ObjectTable[made];
        rec.Obj->ClassSetData(0, 0);
        rec.SizeW = PatWidth;
        rec.SizeH = PatHeight;
        rec.FloatKind = 1;
        rec.Texts[1] = "$USR$";
    } catch (const std::exception&) {
        PendingCharmText.clear();
        doc->ClassSetData(0, 0);
        return false;
    }
    doc->ClassSetData(0, 0);
    return slot != 0;
}

} // namespace tme
