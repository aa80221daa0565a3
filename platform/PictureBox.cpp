// Picture boxes: the drawing surface and its widget.
#include "platform/PictureBox.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <QColorSpace>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Gdi_Internal.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Twips per pixel rounded to a whole number (at least 1).
int RoundedTpp(float tpp) {
    const double r = std::nearbyint(static_cast<double>(tpp));
    return r < 1.0 ? 1 : static_cast<int>(r);
}

// Pixels of a size in twips: round(twips) \ round(twips per pixel).
int PixelsOfTwips(float twips, float tpp) {
    if (!(twips > 0.0f)) return 0;
    const double t = std::nearbyint(static_cast<double>(twips));
    const double p = std::floor(t / RoundedTpp(tpp));
    return p > 1.0e6 ? 1000000 : static_cast<int>(p);
}

int ClampToInt(double v) {
    if (!std::isfinite(v)) return 0;
    const double r = std::nearbyint(v);
    if (r > 1.0e9) return 1000000000;
    if (r < -1.0e9) return -1000000000;
    return static_cast<int>(r);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

bool FontsUsable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// DrawSurface

DrawSurface::DrawSurface() {
    font_ = MakeFont("Arial", fontSize_);
    deferred_ = true;
    deferredSize_ = QSize(1, 1);
    deferredFill_ = ColorToQRgb(TranslateColor(backColor_));
    dc_.bitmap = &image_;
    SyncDc();
}

DrawSurface::~DrawSurface() = default;

float DrawSurface::Width() const {
    return static_cast<float>(PixelWidth() * RoundedTpp(TwipsPerPixelX));
}

float DrawSurface::Height() const {
    return static_cast<float>(PixelHeight() * RoundedTpp(TwipsPerPixelY));
}

void DrawSurface::SetWidth(float twips) { SetPixelSize(PixelsOfTwips(twips, TwipsPerPixelX), PixelHeight()); }
void DrawSurface::SetHeight(float twips) { SetPixelSize(PixelWidth(), PixelsOfTwips(twips, TwipsPerPixelY)); }
void DrawSurface::SetSize(float widthTwips, float heightTwips) {
    SetPixelSize(PixelsOfTwips(widthTwips, TwipsPerPixelX), PixelsOfTwips(heightTwips, TwipsPerPixelY));
}

namespace {

// Copies the overlap of an opaque picture (32-bit RGB) onto the image at its
// top-left corner, row by row (what a painter draws for it, with no painter
// set up); false for a picture of another format.
bool CopyOpaqueAtOrigin(QImage& image, const QImage& picture) {
    if (picture.format() != QImage::Format_RGB32 || image.format() != QImage::Format_RGB32) return false;
    const int w = std::min(image.width(), picture.width()), h = std::min(image.height(), picture.height());
    if (w <= 0 || h <= 0) return true;
    uchar* to = image.bits();
    const uchar* from = picture.constBits();
    const qsizetype toStride = image.bytesPerLine(), fromStride = picture.bytesPerLine();
    for (int y = 0; y < h; ++y) std::memcpy(to + toStride * y, from + fromStride * y, static_cast<size_t>(w) * 4);
    return true;
}

} // namespace

void DrawSurface::RealizeNow() const {
    deferred_ = false;
    image_ = QImage(deferredSize_, QImage::Format_RGB32);
    if (!image_.isNull()) image_.fill(deferredFill_);
}

void DrawSurface::SetPixelSize(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == PixelWidth() && h == PixelHeight()) return;
    // A surface of one colour that takes a size in that same colour stays
    // one colour all over: no pixels to make yet.
    if (deferred_ && w > 0 && h > 0 && picture_.isNull() &&
        ColorToQRgb(TranslateColor(backColor_)) == deferredFill_) {
        deferredSize_ = QSize(w, h);
        dc_.bitmap = &image_;
        SurfaceResized();
        Changed();
        return;
    }
    Realize();
    QImage next;
    if (w > 0 && h > 0) {
        next = QImage(w, h, QImage::Format_RGB32);
        if (!next.isNull()) {
            next.fill(ColorToQRgb(TranslateColor(backColor_)));
            // The kept picture, then what was drawn (copied as it is).
            const bool pictureCopied = picture_.isNull() || CopyOpaqueAtOrigin(next, picture_);
            const bool imageCopied = image_.isNull() || CopyOpaqueAtOrigin(next, image_);
            if (!pictureCopied || !imageCopied) {
                if (pictureCopied && !imageCopied && !picture_.isNull()) next.fill(ColorToQRgb(TranslateColor(backColor_)));
                QPainter p(&next);
                if (!picture_.isNull()) p.drawImage(0, 0, picture_);
                if (!image_.isNull()) {
                    p.setCompositionMode(QPainter::CompositionMode_Source);
                    p.drawImage(0, 0, image_);
                }
            }
        }
    }
    image_ = next;
    dc_.bitmap = &image_;
    SurfaceResized();
    Changed();
}

void DrawSurface::SetSizeUnfilled(float widthTwips, float heightTwips) {
    const int w = PixelsOfTwips(widthTwips, TwipsPerPixelX), h = PixelsOfTwips(heightTwips, TwipsPerPixelY);
    picture_ = QImage();
    deferred_ = false;
    if (w <= 0 || h <= 0) image_ = QImage();
    else if (image_.width() != w || image_.height() != h || image_.format() != QImage::Format_RGB32)
        image_ = QImage(w, h, QImage::Format_RGB32);
    else FreshIfShared();
    dc_.bitmap = &image_;
    SurfaceResized();
    Changed();
}

double DrawSurface::UnitTwipsX(int16_t mode) const {
    switch (mode) {
    case vbPoints: return 20.0;
    case vbPixels: return RoundedTpp(TwipsPerPixelX);
    case vbCharacters: return 120.0;
    case vbInches: return 1440.0;
    case vbMillimeters: return 1440.0 / 25.4;
    case vbCentimeters: return 1440.0 / 2.54;
    default: return 1.0;
    }
}

double DrawSurface::UnitTwipsY(int16_t mode) const {
    switch (mode) {
    case vbPixels: return RoundedTpp(TwipsPerPixelY);
    case vbCharacters: return 240.0;
    default: return UnitTwipsX(mode);
    }
}

int DrawSurface::PxX(float v) const {
    return ClampToInt(v * UnitTwipsX(scaleMode_) / RoundedTpp(TwipsPerPixelX));
}

int DrawSurface::PxY(float v) const {
    return ClampToInt(v * UnitTwipsY(scaleMode_) / RoundedTpp(TwipsPerPixelY));
}

void DrawSurface::SetScaleMode(int16_t mode) {
    if (mode < vbUser || mode > vbCentimeters) RaiseError(ErrInvalidArgument, "invalid scale mode");
    scaleMode_ = mode;
}

float DrawSurface::ScaleWidth() const {
    return static_cast<float>(PixelWidth() * RoundedTpp(TwipsPerPixelX) / UnitTwipsX(scaleMode_));
}

float DrawSurface::ScaleHeight() const {
    return static_cast<float>(PixelHeight() * RoundedTpp(TwipsPerPixelY) / UnitTwipsY(scaleMode_));
}

float DrawSurface::ScaleX(float value, int16_t from, int16_t to) const {
    return static_cast<float>(value * UnitTwipsX(from) / UnitTwipsX(to));
}

float DrawSurface::ScaleY(float value, int16_t from, int16_t to) const {
    return static_cast<float>(value * UnitTwipsY(from) / UnitTwipsY(to));
}

void DrawSurface::SetBackColor(Color c) {
    backColor_ = c;
    SyncDc();
    Cls();
}

void DrawSurface::SetForeColor(Color c) {
    foreColor_ = c;
    SyncDc();
}

void DrawSurface::SetFillColor(Color c) {
    fillColor_ = c;
    SyncDc();
}

void DrawSurface::SetFillStyle(int16_t style) {
    if (style < vbFSSolid || style > vbDiagonalCross) RaiseError(ErrInvalidArgument, "invalid fill style");
    fillStyle_ = style;
    SyncDc();
}

void DrawSurface::SetDrawWidth(int16_t width) {
    if (width < 1) RaiseError(ErrInvalidArgument, "invalid draw width");
    drawWidth_ = width;
    SyncDc();
}

void DrawSurface::SetDrawStyle(int16_t style) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) RaiseError(ErrInvalidArgument, "invalid draw style");
    drawStyle_ = style;
    SyncDc();
}

void DrawSurface::SetDrawMode(int16_t mode) {
    if (mode < R2_BLACK || mode > R2_WHITE) RaiseError(ErrInvalidArgument, "invalid draw mode");
    drawMode_ = mode;
    SyncDc();
}

void DrawSurface::SetFontTransparent(bool on) {
    fontTransparent_ = on;
    SyncDc();
}

void DrawSurface::SetAutoSize(bool on) {
    autoSize_ = on;
    if (on && !picture_.isNull()) SetPixelSize(picture_.width(), picture_.height());
}

std::string DrawSurface::FontName() const { return QStringToAnsi(font_.family()); }

void DrawSurface::SetFontName(const std::string& name) {
    font_.setFamily(AnsiToQString(name));
    SyncDc();
}

void DrawSurface::SetFontSize(float points) {
    if (!(points > 0.0f) || points > 2160.0f) RaiseError(ErrInvalidArgument, "invalid font size");
    fontSize_ = points;
    const QFont sized = MakeFont("", points);
    font_.setPixelSize(sized.pixelSize());
    SyncDc();
}

void DrawSurface::SetFontBold(bool on) {
    font_.setBold(on);
    SyncDc();
}

void DrawSurface::SetFontItalic(bool on) {
    font_.setItalic(on);
    SyncDc();
}

void DrawSurface::SetFontUnderline(bool on) {
    font_.setUnderline(on);
    SyncDc();
}

void DrawSurface::SetFontStrikethru(bool on) {
    font_.setStrikeOut(on);
    SyncDc();
}

void DrawSurface::SetFont(const QFont& font) {
    font_ = font;
    font_.setStyleStrategy(QFont::NoAntialias);
    if (font_.pixelSize() > 0)
        fontSize_ = static_cast<float>(font_.pixelSize() * RoundedTpp(TwipsPerPixelY) / 20.0);
    else if (font_.pointSizeF() > 0)
        fontSize_ = static_cast<float>(font_.pointSizeF());
    SyncDc();
}

void DrawSurface::SyncDc() {
    dc_.bitmap = &image_;
    // The fore colour is the pen's and the text's.
    const Color fore = TranslateColor(foreColor_);
    dc_.pen = CreatePen(drawStyle_, drawWidth_, fore);
    switch (fillStyle_) {
    case vbFSSolid: dc_.brush = CreateSolidBrush(TranslateColor(fillColor_)); break;
    case vbFSTransparent: dc_.brush = NullBrush(); break;
    case vbHorizontalLine: dc_.brush = CreateHatchBrush(HS_HORIZONTAL, TranslateColor(fillColor_)); break;
    case vbVerticalLine: dc_.brush = CreateHatchBrush(HS_VERTICAL, TranslateColor(fillColor_)); break;
    case vbUpwardDiagonal: dc_.brush = CreateHatchBrush(HS_BDIAGONAL, TranslateColor(fillColor_)); break;
    case vbDownwardDiagonal: dc_.brush = CreateHatchBrush(HS_FDIAGONAL, TranslateColor(fillColor_)); break;
    case vbCross: dc_.brush = CreateHatchBrush(HS_CROSS, TranslateColor(fillColor_)); break;
    default: dc_.brush = CreateHatchBrush(HS_DIAGCROSS, TranslateColor(fillColor_)); break;
    }
    dc_.rop2 = drawMode_;
    dc_.bkColor = TranslateColor(backColor_);
    dc_.textColor = fore;
    dc_.bkMode = fontTransparent_ ? TRANSPARENT : OPAQUE;
    // A copy of the same font is left alone (a font copy costs a reference
    // count each way).
    if (!dc_.font.isCopyOf(font_) || dc_.font.resolveMask() != font_.resolveMask()) dc_.font = font_;
}

void DrawSurface::Changed() {
    // A widget that is not shown takes no repaint request (QWidget::update
    // does nothing for it): not asked at all.
    if (dc_.widget && dc_.widget->isVisible()) dc_.widget->update();
}

void DrawSurface::SetQuiet(bool quiet) {
    quiet_ = quiet;
    WidgetSync();
}

void DrawSurface::PassBegin() {
    ++passDepth_;
    WidgetSync();
}

void DrawSurface::PassEnd() {
    if (passDepth_ <= 0) return;
    if (--passDepth_ > 0) return;
    WidgetSync();
    const bool refresh = passRefresh_;
    passRefresh_ = false;
    // What the pass drew is shown, whatever it was.
    try {
        if (refresh) Refresh();
        else Changed();
    } catch (...) {
    }
}

// A shared image is about to be written over whole: a fresh buffer spares
// copying pixels that are overwritten at once.
void DrawSurface::FreshIfShared() {
    if (image_.isDetached() || image_.colorCount() != 0) return;
    QImage fresh(image_.size(), image_.format());
    fresh.setDotsPerMeterX(image_.dotsPerMeterX());
    fresh.setDotsPerMeterY(image_.dotsPerMeterY());
    fresh.setDevicePixelRatio(image_.devicePixelRatio());
    fresh.setOffset(image_.offset());
    fresh.setColorSpace(image_.colorSpace());
    for (const QString& key : image_.textKeys()) fresh.setText(key, image_.text(key));
    image_ = std::move(fresh);
}

void DrawSurface::RepaintBackground() {
    if (deferred_ && picture_.isNull()) {
        deferredFill_ = ColorToQRgb(TranslateColor(backColor_));
        Changed();
        return;
    }
    if (deferred_ && picture_.format() == QImage::Format_RGB32 && picture_.width() >= deferredSize_.width() &&
        picture_.height() >= deferredSize_.height()) {
        // An opaque picture that covers the surface gives every pixel of it
        // below: no colour to lay first.
        deferred_ = false;
        image_ = QImage(deferredSize_, QImage::Format_RGB32);
    }
    Realize();
    if (image_.isNull()) return;
    // An opaque picture that covers the image leaves no background to show.
    const bool covered = picture_.format() == QImage::Format_RGB32 && picture_.width() >= image_.width() &&
                         picture_.height() >= image_.height();
    if (covered && picture_.size() == image_.size()) {
        image_ = picture_;   // shared until either is drawn on
        dc_.bitmap = &image_;
        Changed();
        return;
    }
    if (!covered) {
        FreshIfShared();
        image_.fill(ColorToQRgb(TranslateColor(backColor_)));
    }
    if (!picture_.isNull() && !CopyOpaqueAtOrigin(image_, picture_)) {
        QPainter p(&image_);
        p.drawImage(0, 0, picture_);
    }
    Changed();
}

void DrawSurface::Cls() {
    RepaintBackground();
    currentX_ = 0.0f;
    currentY_ = 0.0f;
}

Dc& DrawSurface::hDC() {
    Realize();
    dc_.bitmap = &image_;
    return dc_;
}

void DrawSurface::Line(float x1, float y1, float x2, float y2, std::optional<Color> color) {
    Realize();
    SyncDc();
    const Color pen = dc_.pen.color;
    if (color) dc_.pen.color = TranslateColor(*color);
    MoveToEx(dc_, PxX(x1), PxY(y1));
    tme::LineTo(dc_, PxX(x2), PxY(y2));
    currentX_ = x2;
    currentY_ = y2;
    // The line changed only the pen's colour of the context.
    dc_.pen.color = pen;
}

void DrawSurface::LineTo(float x2, float y2, std::optional<Color> color) {
    Line(currentX_, currentY_, x2, y2, color);
}

void DrawSurface::Box(float x1, float y1, float x2, float y2, std::optional<Color> color,
                      bool filled) {
    Realize();
    SyncDc();
    const Color c = color ? TranslateColor(*color) : TranslateColor(foreColor_);
    dc_.pen.color = c;
    if (filled) {
        dc_.brush = CreateSolidBrush(c);
        if (dc_.pen.style != PS_NULL && dc_.pen.style != PS_INSIDEFRAME) dc_.pen.style = PS_SOLID;
    }
    int l = PxX(x1), t = PxY(y1), r = PxX(x2), b = PxY(y2);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (dc_.pen.style == PS_NULL && filled) {
        // A transparent border still leaves the filled box whole.
        for (int y = t; y <= b; ++y) gdi::PaintBrushSpan(dc_, dc_.brush, y, l, r + 1, dc_.rop2);
        gdi::Changed(dc_);
    } else {
        Rectangle(dc_, l, t, r + 1, b + 1);
    }
    currentX_ = x2;
    currentY_ = y2;
    SyncDc();
}

void DrawSurface::Circle(float x, float y, float radius, std::optional<Color> color,
                         std::optional<float> start, std::optional<float> end,
                         std::optional<float> aspect) {
    Realize();
    const auto badAngle = [](std::optional<float> a) {
        return a && (!std::isfinite(*a) || std::fabs(*a) > kTwoPi + 1e-6);
    };
    if (badAngle(start) || badAngle(end)) RaiseError(ErrInvalidArgument, "invalid arc angle");
    const float asp = aspect.value_or(1.0f);
    if (!std::isfinite(asp) || !std::isfinite(radius)) RaiseError(ErrInvalidArgument, "invalid circle");
    SyncDc();
    const Color pen = dc_.pen.color;
    if (color) dc_.pen.color = TranslateColor(*color);
    const int cx = PxX(x), cy = PxY(y);
    const double rpx = std::fabs(radius) * UnitTwipsX(scaleMode_) / RoundedTpp(TwipsPerPixelX);
    double rxd, ryd;
    if (std::fabs(asp) < 1.0f) {
        rxd = rpx;
        ryd = rpx * std::fabs(asp);
    } else {
        ryd = rpx;
        rxd = asp != 0.0f ? rpx / std::fabs(asp) : rpx;
    }
    const int rx = ClampToInt(rxd), ry = ClampToInt(ryd);
    const int l = cx - rx, t = cy - ry, r = cx + rx + 1, b = cy + ry + 1;
    if (!start && !end) {
        Ellipse(dc_, l, t, r, b);
    } else {
        const double s = start.value_or(0.0f), e = end.value_or(static_cast<float>(kTwoPi));
        const bool radiusS = s < 0.0 || (s == 0.0 && std::signbit(s));
        const bool radiusE = e < 0.0 || (e == 0.0 && std::signbit(e));
        const double as = std::fabs(s), ae = std::fabs(e);
        if (radiusS && radiusE) {
            gdi::ArcByAngles(dc_, l, t, r, b, as, ae, gdi::ArcKind::Pie, true);
        } else {
            gdi::ArcByAngles(dc_, l, t, r, b, as, ae, gdi::ArcKind::Arc, true);
            for (int k = 0; k < 2; ++k) {
                const bool draw = k == 0 ? radiusS : radiusE;
                if (!draw) continue;
                const double a = k == 0 ? as : ae;
                const int ex = ClampToInt(cx + rx * std::cos(a));
                const int ey = ClampToInt(cy - ry * std::sin(a));
                MoveToEx(dc_, cx, cy);
                tme::LineTo(dc_, ex, ey);
            }
        }
    }
    currentX_ = x;
    currentY_ = y;
    // The drawing changed only the pen's colour of the context.
    dc_.pen.color = pen;
}

void DrawSurface::PSet(float x, float y, std::optional<Color> color) {
    Realize();
    SyncDc();
    const Color c = color ? TranslateColor(*color) : TranslateColor(foreColor_);
    const int px = PxX(x), py = PxY(y);
    if (!image_.isNull()) {
        const uint32_t v = gdi::DeviceValue(image_, c);
        if (drawWidth_ <= 1) {
            gdi::PaintPixel(dc_, px, py, v, dc_.rop2);
        } else {
            gdi::Coverage cov;
            cov.Reset(px - drawWidth_, py - drawWidth_, 2 * drawWidth_ + 1, 2 * drawWidth_ + 1);
            gdi::CoverageDot(cov, px, py, drawWidth_, gdi::kPen);
            Pen pen = dc_.pen;
            pen.color = c;
            gdi::PaintCoverage(dc_, cov, pen, NullBrush());
        }
        gdi::Changed(dc_);
    }
    currentX_ = x;
    currentY_ = y;
}

Color DrawSurface::Point(float x, float y) const {
    Realize();
    return GetPixel(dc_, PxX(x), PxY(y));
}

void DrawSurface::Print(const std::string& text, bool newline) {
    Realize();
    SyncDc();
    const std::vector<std::string> lines = SplitLines(text);
    const double unitX = UnitTwipsX(scaleMode_), unitY = UnitTwipsY(scaleMode_);
    const int tppX = RoundedTpp(TwipsPerPixelX), tppY = RoundedTpp(TwipsPerPixelY);
    for (size_t i = 0; i < lines.size(); ++i) {
        const QSize extent = GetTextExtentPoint32(dc_, lines[i]);
        TextOut(dc_, PxX(currentX_), PxY(currentY_), lines[i]);
        const bool last = i + 1 == lines.size();
        if (last && !newline) {
            currentX_ += static_cast<float>(extent.width() * tppX / unitX);
        } else {
            currentX_ = 0.0f;
            currentY_ += static_cast<float>(extent.height() * tppY / unitY);
        }
    }
}

float DrawSurface::TextWidth(const std::string& text) const {
    if (!FontsUsable()) return 0.0f;
    int widest = 0;
    for (const std::string& line : SplitLines(text))
        widest = std::max(widest, GetTextExtentPoint32(dc_, line).width());
    return static_cast<float>(widest * RoundedTpp(TwipsPerPixelX) / UnitTwipsX(scaleMode_));
}

float DrawSurface::TextHeight(const std::string& text) const {
    if (!FontsUsable()) return 0.0f;
    const int lines = static_cast<int>(SplitLines(text).size());
    const int h = GetTextExtentPoint32(dc_, std::string()).height();
    return static_cast<float>(lines * h * RoundedTpp(TwipsPerPixelY) / UnitTwipsY(scaleMode_));
}

void DrawSurface::SetPicture(const QImage& picture) {
    picture_ = picture;
    if (autoSize_ && !picture_.isNull()) {
        // An opaque picture the surface takes the size of is all it shows:
        // the image shares it at once (nothing drawn at the new size first
        // and then covered).
        const QSize size = deferred_ ? deferredSize_ : image_.size();
        if (picture_.format() == QImage::Format_RGB32 && picture_.size() != size) {
            deferred_ = false;
            image_ = picture_;
            dc_.bitmap = &image_;
            SurfaceResized();
            Changed();
            return;
        }
        SetPixelSize(picture_.width(), picture_.height());
    }
    RepaintBackground();
}

void DrawSurface::ClearPicture() {
    picture_ = QImage();
    RepaintBackground();
}

void DrawSurface::ClearPictureUnfilled() {
    // A surface of one colour gets its pixels unfilled: the caller writes
    // them all.
    if (deferred_) {
        deferred_ = false;
        image_ = QImage(deferredSize_, QImage::Format_RGB32);
    }
    picture_ = QImage();
    if (image_.isNull()) return;
    FreshIfShared();
    dc_.bitmap = &image_;
    Changed();
}

bool DrawSurface::IsOnePixelOf(Color back) const {
    if (deferred_ || !picture_.isNull() || image_.isNull() || !image_.isDetached() ||
        image_.format() != QImage::Format_RGB32 || backColor_.value != back.value)
        return false;
    if (dc_.widget != nullptr && dc_.widget->isVisible()) return false;
    if (image_.width() != PixelsOfTwips(TwipsPerPixelX, TwipsPerPixelX) ||
        image_.height() != PixelsOfTwips(TwipsPerPixelY, TwipsPerPixelY))
        return false;
    // The font as the three sets leave it (each of them then keeps it).
    constexpr uint resolved = QFont::WeightResolved | QFont::StyleResolved | QFont::UnderlineResolved;
    if (font_.weight() != QFont::Normal || font_.style() != QFont::StyleNormal || font_.underline() ||
        (font_.resolveMask() & resolved) != resolved)
        return false;
    // Every pixel of the back colour, as the fill lays it.
    const QRgb fill = ColorToQRgb(TranslateColor(backColor_));
    for (int y = 0; y < image_.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = 0; x < image_.width(); ++x)
            if (row[x] != fill) return false;
    }
    return true;
}

void DrawSurface::PictureFromImage() {
    Realize();
    picture_ = image_;
    // The widget shows the kept picture: it is drawn again, whatever wrote
    // the image (a refresh of its form alone may leave it as it was).
    Changed();
}

// ---------------------------------------------------------------------------
// PictureBox

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetShownBy(this);
    resizing_ = true;
    resize(PixelWidth(), PixelHeight());
    resizing_ = false;
}

PictureBox::~PictureBox() = default;

float PictureBox::Left() const { return static_cast<float>(x() * RoundedTpp(TwipsPerPixelX)); }
float PictureBox::Top() const { return static_cast<float>(y() * RoundedTpp(TwipsPerPixelY)); }

void PictureBox::SetLeft(float twips) {
    move(ClampToInt(twips / RoundedTpp(TwipsPerPixelX)), y());
}

void PictureBox::SetTop(float twips) {
    move(x(), ClampToInt(twips / RoundedTpp(TwipsPerPixelY)));
}

void PictureBox::Move(float left, float top, float width, float height) {
    move(ClampToInt(left / RoundedTpp(TwipsPerPixelX)), ClampToInt(top / RoundedTpp(TwipsPerPixelY)));
    if (width >= 0.0f && height >= 0.0f) SetSize(width, height);
    else if (width >= 0.0f) SetWidth(width);
    else if (height >= 0.0f) SetHeight(height);
}

void PictureBox::Refresh() {
    if (InPass()) {
        PassRefreshAsk();
        return;
    }
    if (isVisible() && !Quiet()) repaint();
}

QSize PictureBox::sizeHint() const { return QSize(PixelWidth(), PixelHeight()); }

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor back = QColor::fromRgb(ColorToQRgb(TranslateColor(BackColor())));
    const QImage& picture = Image();
    if (picture.isNull() || picture.hasAlphaChannel()) {
        p.fillRect(rect(), back);
    } else {
        // An opaque picture covers its own rectangle: only the rest of the
        // box shows the back colour.
        const QRegion rest = QRegion(rect()).subtracted(QRect(QPoint(0, 0), picture.size()));
        for (const QRect& r : rest) p.fillRect(r, back);
    }
    if (!picture.isNull()) p.drawImage(0, 0, picture);
}

void PictureBox::SurfaceResized() {
    if (resizing_) return;
    resizing_ = true;
    resize(PixelWidth(), PixelHeight());
    resizing_ = false;
    emit Resize();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (resizing_) return;
    if (width() != PixelWidth() || height() != PixelHeight()) {
        resizing_ = true;
        SetPixelSize(width(), height());
        resizing_ = false;
        emit Resize();
    }
}

void PictureBox::MouseArgs(QMouseEvent* event, int16_t& button, int16_t& shift, float& x,
                           float& y) const {
    const Qt::MouseButtons b = event->type() == QEvent::MouseMove ? event->buttons()
                                                                  : Qt::MouseButtons(event->button());
    button = static_cast<int16_t>(((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) |
                                  ((b & Qt::MiddleButton) ? 4 : 0));
    const Qt::KeyboardModifiers m = event->modifiers();
    shift = static_cast<int16_t>(((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
                                 ((m & Qt::AltModifier) ? 4 : 0));
    const QPointF p = event->position();
    x = ScaleX(static_cast<float>(p.x()), vbPixels, ScaleMode());
    y = ScaleY(static_cast<float>(p.y()), vbPixels, ScaleMode());
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    int16_t button, shift;
    float x, y;
    MouseArgs(event, button, shift, x, y);
    pressed_ = true;
    emit MouseDown(button, shift, x, y);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    int16_t button, shift;
    float x, y;
    MouseArgs(event, button, shift, x, y);
    emit MouseMove(button, shift, x, y);
}

void PictureBox::connectNotify(const QMetaMethod& signal) {
    QWidget::connectNotify(signal);
    // The toolkit hands a widget the moves without a button only while it
    // tracks the mouse.
    if (signal == QMetaMethod::fromSignal(&PictureBox::MouseMove)) setMouseTracking(true);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    int16_t button, shift;
    float x, y;
    MouseArgs(event, button, shift, x, y);
    emit MouseUp(button, shift, x, y);
    if (pressed_ && rect().contains(event->position().toPoint())) emit Click();
    pressed_ = false;
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent*) { emit DblClick(); }

} // namespace tme
