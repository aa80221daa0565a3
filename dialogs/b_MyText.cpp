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
#include "dialogs/b_CharmBuild.h"
#include "dialogs/b_TextInput.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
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
    return MyTextFinish(img, text, fontName, colourIndex, style, angle, shape, level);
}

QImage MyTextFinish(const QImage& rendered, const std::string& text, const std::string& fontName,
                    int16_t colourIndex, int16_t style, int16_t angle, int16_t shape, int16_t level) {
    QImage img = rendered.convertToFormat(QImage::Format_RGB32);
    if (style != 2) img = TurnMt(img, angle);
    img = CropMt(img, 0xFFFFFFFF);
    if (shape >= 1 && shape <= 6) {
        // Rows narrow for the triangles pointing up and down, columns for
        // the others; the flags follow the turn.
        bool a = shape < 3;
        int16_t b = (shape == 2 || shape == 3 || shape == 5 || shape == 6) ? 1 : 0;
        const float factors[2][4] = {{0.7f, 0.6f, 0.5f, 0.4f}, {0.9f, 0.8f, 0.7f, 0.6f}};
        const float factor = factors[a ? 1 : 0][std::clamp<int>(level, 0, 3)];
        if (style != 2) {
            if (angle == 1) {
                a = !a;
                if (shape > 2) b = static_cast<int16_t>(1 - b);
            } else if (angle == 2) {
                a = !a;
                if (shape < 3) b = static_cast<int16_t>(1 - b);
            } else if (angle == 3) {
                b = static_cast<int16_t>(1 - b);
            }
        }
        const int16_t mode = shape < 5 ? 0 : shape == 5 ? -1 : 1;
        DrawSurface source, tapered;
        source.SetPixelSize(img.width(), img.height());
        source.SetPicture(img);
        PictureTaper(source, tapered, factor, a, b, Color(0xFFFFFF), mode);
        img = tapered.Image().convertToFormat(QImage::Format_RGB32);
    }
    // Pure black and white at level 128, by the picture library.
    const QImage bw = PictureThreshold(img, 128);
    if (bw.isNull()) RaiseError(ErrOutOfMemory, "the text picture cannot be reduced to black and white");
    const int iw = bw.width(), ih = bw.height();
    const Color colour(MyTextColours()[static_cast<size_t>(std::clamp<int16_t>(colourIndex, 0, 7))]);
    if (style != 2) {
        // Black text on magenta; the colour (or the gradient from white at
        // the top to the colour at the bottom) where the text is, black
        // elsewhere; the two laid together.
        DrawSurface keyed, text, fill;
        keyed.SetPixelSize(iw, ih);
        keyed.SetBackColor(Color(0xFF00FF));
        text.SetPixelSize(iw, ih);
        text.SetPicture(bw);
        fill.SetPixelSize(iw, ih);
        BitBlt(keyed.hDC(), 0, 0, iw, ih, text.hDC(), 0, 0, SRCAND);
        BitBlt(text.hDC(), 0, 0, iw, ih, nullptr, 0, 0, DSTINVERT);
        if (style == 1) {
            PictureGradientApply(fill, Color(0xFFFFFF), Color(0xFFFFFF), colour, colour, 0, 0);
        } else {
            fill.ClearPicture();
            fill.SetBackColor(colour);
        }
        BitBlt(fill.hDC(), 0, 0, iw, ih, text.hDC(), 0, 0, SRCAND);
        BitBlt(keyed.hDC(), 0, 0, iw, ih, fill.hDC(), 0, 0, SRCPAINT);
        return keyed.Image().convertToFormat(QImage::Format_RGB32);
    }
    // Shaded: the depth effect on the black text with a margin of 40
    // pixels. Its slow pass is skipped when only the colour, size, angle or
    // strength changed: the text, font and shape are the key.
    QImage out(iw, ih, QImage::Format_RGB32);
    out.fill(kKeyMt);
    DrawSurface work;
    work.SetPixelSize(iw + 80, ih + 80);
    {
        QImage margin(iw + 80, ih + 80, QImage::Format_RGB32);
        margin.fill(Qt::white);
        QPainter p(&margin);
        p.drawImage(40, 40, bw);
        p.end();
        work.SetPicture(margin);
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
    return TurnMt(out, angle);
}

std::string MyTextDefinition(int32_t widthPx, int32_t heightPx, int16_t pointSize, const std::string& fileName) {
    const double wIn = static_cast<double>(widthPx) * pointSize / 13824.0;
    const double hIn = static_cast<double>(heightPx) * pointSize / 13824.0;
    const std::string hw = FormatDecimal(wIn / 2 * 25.4, 8, false);
    const std::string hh = FormatDecimal(hIn / 2 * 25.4, 8, false);
    return "+MS\r\n+TX\r\nDS,1\r\nCO,000000\r\nUN,MM\r\nOR,HH\r\nSP,0,0," + hw + "," + hh + "," + Quoted(fileName, false);
}

std::string MyTextTitle(int32_t number, double widthIn, double heightIn, const std::string& fontName,
                        int16_t pointSize) {
    return LangText(0x5533, std::to_string(number)) + " - " +
           LangText(0x5042, FormatDecimal(widthIn * 25.4, 1, true), FormatDecimal(heightIn * 25.4, 1, true),
                    FormatDecimal(widthIn, 2, true), FormatDecimal(heightIn, 2, true)) +
           " - " + fontName + " " + std::to_string(pointSize);
}

bool CharmTextMake(const std::string& text, const std::string& fontName, int16_t sizeIndex, int16_t colourIndex,
                   int16_t style, int16_t angle, int16_t shape, int16_t level) {
    const int16_t window = CurrentWindow;
    auto doc = ObjectOfWindowIfAny(window);
    if (!doc || text.empty()) return false;
    QImage picture;
    try {
        picture = MyTextPicture(text, fontName, colourIndex, style, angle, shape, level);
    } catch (const std::exception&) {
        return false;
    }
    ++TmpTxtCounter;
    const std::string file = "TmpTxt" + std::to_string(TmpTxtCounter) + ".bmp";
    const std::string path = AddBackslash(FolderTemp) + file;
    if (FolderTemp.empty() || !picture.save(AnsiToQString(path), "BMP")) return false;
    const int16_t size = MyTextPointSizes()[static_cast<size_t>(std::clamp<int16_t>(sizeIndex, 0, 18))];
    const double wIn = picture.width() * static_cast<double>(size) / 13824.0;
    const double hIn = picture.height() * static_cast<double>(size) / 13824.0;
    const std::string title = MyTextTitle(TmpTxtCounter, wIn, hIn, fontName, size);
    // The charm is made as every picture charm is: the off-screen drawing
    // state, the pattern's zoom 1.0, the window's charm slot.
    return CharmObjectCreate(MyTextDefinition(picture.width(), picture.height(), size, file), title, FolderTemp,
                             ObjectZPosition[1]) != 0;
}

} // namespace tme
