#pragma once
// Picture boxes: drawing surfaces with a persistent image.
//
// DrawSurface is the drawing side, plain C++ that tests drive without a
// window: a persistent image (the Image, QImage::Format_RGB32) sized in twips,
// a kept picture (the Picture) that Cls paints back, and the drawing
// properties and methods of a picture box:
//   - size: Width/Height in twips; the image has (round(twips) \ round(twips
//     per pixel)) pixels each way (TwipsPerPixelX/Y of platform/Screen.h);
//     growing keeps what was drawn, the new part shows the back colour;
//   - ScaleMode: 1 twips (the default), 3 pixels, also 2 points, 4 characters,
//     5 inches, 6 millimetres, 7 centimetres; drawing coordinates and
//     CurrentX/Y are in this unit and round to the nearest pixel;
//   - BackColor (setting it clears, like Cls), ForeColor, FillColor and
//     FillStyle (0 solid, 1 transparent, 2..7 hatches), DrawWidth (pixels),
//     DrawStyle (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
//     5 transparent, 6 inside solid), DrawMode (1..16, the R2_* mix modes),
//     FontTransparent, the font;
//   - Line (last pixel left out), Box (the "B" and "BF" forms, both corners
//     included), Circle (with aspect and arcs), PSet, Point, Print (text top
//     at CurrentY), TextWidth/TextHeight, Cls;
//   - hDC: the device context of the image, for the GDI operations of
//     platform/Gdi.h. Its pen, brush, mix mode, colours and font follow the
//     properties (set again after each property change and each method).
// Everything is drawn into the image; a PictureBox's paint event only shows
// it. Colours are tme::Color.
//
// PictureBox is the widget: a DrawSurface whose image is what the widget
// shows, with the mouse events of a picture box as signals (coordinates in
// the scale unit). A box whose MouseMove is connected hears every move of the
// pointer over it, a button held or not (the hover that sets its tip, its
// pointer or the place a click takes). Hidden work pictures are PictureBoxes that are never shown.
// Size a box with SetWidth/SetHeight/SetSize/Move; a resize of the widget by
// the toolkit (a layout, QWidget::resize while shown) resizes the image too.
#include <cstdint>
#include <optional>
#include <string>

#include <QFont>
#include <QImage>
#include <QWidget>

#include "platform/Color.h"
#include "platform/Gdi.h"

namespace tme {

// Scale modes.
constexpr int16_t vbUser = 0;
constexpr int16_t vbTwips = 1;
constexpr int16_t vbPoints = 2;
constexpr int16_t vbPixels = 3;
constexpr int16_t vbCharacters = 4;
constexpr int16_t vbInches = 5;
constexpr int16_t vbMillimeters = 6;
constexpr int16_t vbCentimeters = 7;

// Fill styles.
constexpr int16_t vbFSSolid = 0;
constexpr int16_t vbFSTransparent = 1;
constexpr int16_t vbHorizontalLine = 2;
constexpr int16_t vbVerticalLine = 3;
constexpr int16_t vbUpwardDiagonal = 4;
constexpr int16_t vbDownwardDiagonal = 5;
constexpr int16_t vbCross = 6;
constexpr int16_t vbDiagonalCross = 7;

class DrawSurface {
public:
    DrawSurface();
    virtual ~DrawSurface();
    DrawSurface(const DrawSurface&) = delete;
    DrawSurface& operator=(const DrawSurface&) = delete;

    // Size in twips (read back as whole pixels times the rounded twips per
    // pixel) and in pixels.
    float Width() const;
    float Height() const;
    void SetWidth(float twips);
    void SetHeight(float twips);
    void SetSize(float widthTwips, float heightTwips);
    int PixelWidth() const { return deferred_ ? deferredSize_.width() : image_.isNull() ? 0 : image_.width(); }
    int PixelHeight() const { return deferred_ ? deferredSize_.height() : image_.isNull() ? 0 : image_.height(); }
    void SetPixelSize(int w, int h);
    // SetSize with no kept picture and the pixels left as they are made
    // (what was drawn and the background are not laid): for a caller that
    // writes every pixel of the image itself before anything reads it.
    void SetSizeUnfilled(float widthTwips, float heightTwips);

    int16_t ScaleMode() const { return scaleMode_; }
    void SetScaleMode(int16_t mode);
    float ScaleWidth() const;
    float ScaleHeight() const;
    // A length converted between scale modes (as a picture box's ScaleX/ScaleY).
    float ScaleX(float value, int16_t from, int16_t to) const;
    float ScaleY(float value, int16_t from, int16_t to) const;

    Color BackColor() const { return backColor_; }
    void SetBackColor(Color c);
    Color ForeColor() const { return foreColor_; }
    void SetForeColor(Color c);
    Color FillColor() const { return fillColor_; }
    void SetFillColor(Color c);
    int16_t FillStyle() const { return fillStyle_; }
    void SetFillStyle(int16_t style);
    int16_t DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(int16_t width);
    int16_t DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(int16_t style);
    int16_t DrawMode() const { return drawMode_; }
    void SetDrawMode(int16_t mode);
    bool FontTransparent() const { return fontTransparent_; }
    void SetFontTransparent(bool on);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);

    float CurrentX() const { return currentX_; }
    float CurrentY() const { return currentY_; }
    void SetCurrentX(float x) { currentX_ = x; }
    void SetCurrentY(float y) { currentY_ = y; }

    // Font (names are Windows-1252 text; size in points).
    std::string FontName() const;
    void SetFontName(const std::string& name);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float points);
    bool FontBold() const { return font_.bold(); }
    void SetFontBold(bool on);
    bool FontItalic() const { return font_.italic(); }
    void SetFontItalic(bool on);
    bool FontUnderline() const { return font_.underline(); }
    void SetFontUnderline(bool on);
    bool FontStrikethru() const { return font_.strikeOut(); }
    void SetFontStrikethru(bool on);
    const QFont& Font() const { return font_; }
    void SetFont(const QFont& font);

    // Drawing. A colour left out means ForeColor. Coordinates in the scale unit.
    void Cls();
    void Line(float x1, float y1, float x2, float y2, std::optional<Color> color = std::nullopt);
    // A line from (CurrentX, CurrentY).
    void LineTo(float x2, float y2, std::optional<Color> color = std::nullopt);
    // The box with both corners included; filled with the colour ("BF") or
    // with FillColor/FillStyle ("B").
    void Box(float x1, float y1, float x2, float y2, std::optional<Color> color = std::nullopt,
             bool filled = false);
    // Circle or ellipse about (x, y); radius in the horizontal scale unit, along
    // the longer axis (aspect = vertical / horizontal). With start or end
    // (radians, -2 pi..2 pi, counter-clockwise from the right) an arc; a
    // negative angle draws the radius to that end, both negative a sector
    // filled with FillColor/FillStyle. An angle beyond 2 pi is an
    // invalid-argument error.
    void Circle(float x, float y, float radius, std::optional<Color> color = std::nullopt,
                std::optional<float> start = std::nullopt, std::optional<float> end = std::nullopt,
                std::optional<float> aspect = std::nullopt);
    void PSet(float x, float y, std::optional<Color> color = std::nullopt);
    // The colour of the pixel, CLR_INVALID outside the image.
    Color Point(float x, float y) const;
    // Prints the text (Windows-1252; line breaks CR LF, CR or LF start new
    // lines at the left edge) with its top at CurrentY from CurrentX. With
    // newline (Print "text") CurrentX goes back to 0 and CurrentY down a line;
    // without it (Print "text";) CurrentX moves past the text.
    void Print(const std::string& text, bool newline = true);
    float TextWidth(const std::string& text) const;
    float TextHeight(const std::string& text) const;

    // The device context of the image.
    Dc& hDC();
    // The image; after writing pixels into ImageRef call Refresh.
    const QImage& Image() const {
        Realize();
        return image_;
    }
    QImage& ImageRef() {
        Realize();
        return image_;
    }
    // The image's format, without making the pixels of a surface of one
    // colour (they are made in 32-bit RGB).
    QImage::Format ImageFormat() const { return deferred_ ? QImage::Format_RGB32 : image_.format(); }
    // The kept picture (null when none). Setting it repaints the image: the
    // back colour with the picture at the top left (AutoSize sizes the box to
    // it first). PictureFromImage keeps the image as the picture and has the
    // widget show it.
    const QImage& Picture() const { return picture_; }
    bool HasPicture() const { return !picture_.isNull(); }
    void SetPicture(const QImage& picture);
    void ClearPicture();
    // ClearPicture without the fill: for a caller that writes every pixel of
    // the image itself before anything reads it.
    void ClearPictureUnfilled();
    void PictureFromImage();
    // Forgets the kept picture and leaves the image as it is, unrepainted:
    // an image kept as the picture shares its pixels with it, and drawing on
    // it would first copy them all.
    void PictureForget() { picture_ = QImage(); }
    // Whether the surface is one screen pixel each way (the size
    // SetWidth(TwipsPerPixelX) and SetHeight(TwipsPerPixelY) give it) of the
    // back colour back, with an image of its own and no picture, its font
    // neither bold nor italic nor underlined as setting them so leaves it,
    // and not shown: as clearing it to that colour leaves it. Sizing it so
    // again, ClearPicture, Cls, SetBackColor(back) and those font sets then
    // change nothing of it but its pen position (Cls puts it at the origin)
    // and its drawing context, which any property set makes again from its
    // properties. Its scale mode is not looked at.
    bool IsOnePixelOf(Color back) const;

    // Shows the image now (widgets repaint; plain surfaces do nothing).
    virtual void Refresh() {}
    // Shows the image at the next turn of the event loop: many pieces laid
    // in one drawing give one repaint.
    void RefreshLater() { Changed(); }
    // While quiet, neither drawing nor Refresh shows the image: for an image
    // drawn out of sight that the caller shows itself.
    void SetQuiet(bool quiet);
    bool Quiet() const { return quiet_; }
    // A drawing pass of many pieces: while one holds the surface (passes
    // nest), its widget is not asked after each piece; when the outermost
    // ends it is asked once: repainted at once when a piece asked Refresh,
    // at the next turn of the event loop otherwise.
    void PassBegin();
    void PassEnd();
    bool InPass() const { return passDepth_ > 0; }

protected:
    // Called after the image changed size.
    virtual void SurfaceResized() {}
    // The widget that shows the image (repainted after each GDI operation).
    void SetShownBy(QWidget* widget) {
        shownBy_ = widget;
        WidgetSync();
    }
    // A Refresh asked during a pass, for its end.
    void PassRefreshAsk() { passRefresh_ = true; }

private:
    double UnitTwipsX(int16_t mode) const;
    double UnitTwipsY(int16_t mode) const;
    int PxX(float v) const;
    int PxY(float v) const;
    void SyncDc();
    void RepaintBackground();
    void FreshIfShared();
    void Changed();
    // The context tells the widget of its changes unless quiet or in a pass.
    void WidgetSync() { dc_.widget = quiet_ || passDepth_ > 0 ? nullptr : shownBy_; }
    // A surface that nothing has drawn on, read or been handed the pixels
    // of is one colour all over: its image is made (at its size, in that
    // colour) when its pixels are first wanted. A box that is never shown
    // or drawn on costs no image; one that is sized several times before
    // that costs one.
    void Realize() const {
        if (deferred_) RealizeNow();
    }
    void RealizeNow() const;

    mutable QImage image_;
    mutable bool deferred_ = false;
    QSize deferredSize_;
    QRgb deferredFill_ = 0;
    QImage picture_;
    Dc dc_;
    QWidget* shownBy_ = nullptr;
    bool quiet_ = false;
    int passDepth_ = 0;
    bool passRefresh_ = false;
    int16_t scaleMode_ = vbTwips;
    Color backColor_{0x8000000F};
    Color foreColor_{0x80000012};
    Color fillColor_{0};
    int16_t fillStyle_ = vbFSTransparent;
    int16_t drawWidth_ = 1;
    int16_t drawStyle_ = 0;
    int16_t drawMode_ = 13;
    bool fontTransparent_ = true;
    bool autoSize_ = false;
    float currentX_ = 0.0f;
    float currentY_ = 0.0f;
    QFont font_;
    float fontSize_ = 8.25f;
};

// Holds a surface in a drawing pass for its scope.
class DrawPass {
public:
    explicit DrawPass(DrawSurface& surface) : surface_(surface) { surface_.PassBegin(); }
    ~DrawPass() { surface_.PassEnd(); }
    DrawPass(const DrawPass&) = delete;
    DrawPass& operator=(const DrawPass&) = delete;

private:
    DrawSurface& surface_;
};

class PictureBox : public QWidget, public DrawSurface {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // Position in the parent, in twips.
    float Left() const;
    float Top() const;
    void SetLeft(float twips);
    void SetTop(float twips);
    // Moves and, with a width or height of 0 or more, sizes the box (twips).
    void Move(float left, float top, float width = -1.0f, float height = -1.0f);

    void Refresh() override;
    QSize sizeHint() const override;

signals:
    // Button: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt;
    // x and y in the scale unit.
    void MouseDown(int16_t button, int16_t shift, float x, float y);
    void MouseMove(int16_t button, int16_t shift, float x, float y);
    void MouseUp(int16_t button, int16_t shift, float x, float y);
    void Click();
    void DblClick();
    void Resize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    void SurfaceResized() override;

private:
    void MouseArgs(QMouseEvent* event, int16_t& button, int16_t& shift, float& x, float& y) const;
    bool resizing_ = false;
    bool pressed_ = false;
};

} // namespace tme
