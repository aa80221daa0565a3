/*
 * Turns the configured scheme number into the shared colour arrays, paints the border-only frame
 * control and hands out mouse cursors read from files. SkinColorsSet has to run before
 * SkinColorMap and SkinShadesMake for a new CfgSkinTyp to show in them, since both read the array
 * it fills. ShapeFrame keeps its place in twips and converts it to pixels on each setter call, and
 * CursorFrameMove drives two such frames as a pair. Cursor requests pass through a cache keyed by
 * file name, and LastCursor remembers the latest one given so that an immediate repeat ends early.
 */
#include "core/b_Skins.h"
#include "core/b_PictureLimit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include <QBitmap>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// The scheme table: colours 0..10 of each scheme (0xBBGGRR).
constexpr uint32_t kSchemes[kSkinSchemes][11] = {
    // Orange
    {0x64B4FF, 0x80C0FF, 0x000080, 0x40C0FF, 0x004080, 0x80FFFF, 0x00C0C0, 0x4040FF, 0x4040C0, 0x606060,
     0xFFFFFF},
    // Grey
    {0xA0A0A0, 0xC0C0C0, 0x000000, 0xFFFFFF, 0x404040, 0xFFFFFF, 0xB0B0B0, 0x000080, 0x0000C0, 0x606060,
     0xFFFFFF},
    // Yellow
    {0xB6E3EB, 0xCCF2FF, 0x720609, 0x80A9FF, 0x204030, 0xCCF2FF, 0x99C0CC, 0x000080, 0x0000FF, 0x606060,
     0xFFFFFF},
    // Black
    {0x303030, 0x404040, 0xD0FFFF, 0x404080, 0x000000, 0xFFFFFF, 0xA0A0A0, 0x0080FF, 0x0060FF, 0x0060FF,
     0x0080FF},
    // Blue
    {0xFFB0A4, 0xFFC0B4, 0x000000, 0xFFE0E0, 0x80605A, 0xFFFFFF, 0xB0B0B0, 0x000080, 0x0000C0, 0x606060,
     0xFFFFFF},
};

// Same order as the rows of kSchemes, because CfgSkinTyp indexes both; the names also serve as
// folder names in SkinFolder.
const char* const kSchemeNames[kSkinSchemes] = {"Orange", "Grey", "Yellow", "Black", "Blue"};

// The program's folders of skin pictures and of interface pictures.
std::string SkinsRoot() { return SkinsFolder(); }
std::string GuiRoot() { return GuiFolder(); }

// Searches one column through all five schemes, so a control still matches whichever scheme its
// colour came from.
bool IsSchemeColor(Color c, int index) {
    for (const auto& scheme : kSchemes)
        if (scheme[index] == c.value) return true;
    return false;
}

// Low byte first: the bytes 10 01 (hex) give 0x0110. The casts to uint8_t stop a byte above 0x7F
// from being sign-extended into the high half. The caller makes sure that at + 1 lies inside the
// array.
uint16_t Le16(const QByteArray& b, int at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

} // namespace

std::string SkinSchemeName(int16_t scheme) {
    return scheme >= 0 && scheme < kSkinSchemes ? kSchemeNames[scheme] : "";
}

void SkinColorsSet() {
    // Written before the range check, and needed when the scheme changes away from 3, which puts
    // its own values here.
    SkinColors[9] = Color(0x606060);
    SkinColors[10] = Color(0xFFFFFF);
    if (CfgSkinTyp < 0 || CfgSkinTyp >= kSkinSchemes) return;
    const auto& scheme = kSchemes[CfgSkinTyp];
    for (int i = 0; i <= 8; ++i) SkinColors[static_cast<size_t>(i)] = Color(scheme[i]);
    // Scheme 3 is the only row whose last two colours differ from the defaults set above.
    if (CfgSkinTyp == 3) {
        SkinColors[9] = Color(scheme[9]);
        SkinColors[10] = Color(scheme[10]);
    }
}

// No value occurs in more than one of the first three columns, so the match is unambiguous. With
// scheme 3 active, 0xC0C0C0 (light colour of Grey) becomes 0x404040. The result is again a scheme
// colour, so mapping it once more after a change of scheme still works.
Color SkinColorMap(Color c) {
    for (int index = 0; index <= 2; ++index)
        if (IsSchemeColor(c, index)) return SkinColors[static_cast<size_t>(index)];
    return c;
}

std::string SkinFolder() {
    const std::string root = AddBackslash(SkinsRoot());
    const std::string name = SkinSchemeName(CfgSkinTyp);
    return name.empty() ? root : AddBackslash(root + name);
}

// Splits the main colour into brightness and two colour components, scales the brightness alone
// and puts the three together again, so the hue stays. A brightness of 200 gives about 120 for
// shade 0, 130 for shade 1 and 190 for shade 7. Call it again after SkinColorsSet, or the shades
// still belong to the former main colour.
Color SkinShadesMake() {
    const Color main = SkinColors[0];
    const int16_t y = ColorComponent(0, main.Red(), main.Green(), main.Blue());
    const int16_t cb = ColorComponent(1, main.Red(), main.Green(), main.Blue());
    const int16_t cr = ColorComponent(2, main.Red(), main.Green(), main.Blue());
    for (int i = 0; i < 8; ++i) {
        const int16_t shadeY = CInt((0.6 + 0.05 * i) * y);
        SkinShades[static_cast<size_t>(i)] = ColorFromYCbCr(shadeY, cb, cr, 0);
    }
    return SkinShades[7];
}

// ---------------------------------------------------------------------------
// ShapeFrame

ShapeFrame::ShapeFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a background of its own the inside of the frame shows what lies beneath it.
    setAttribute(Qt::WA_NoSystemBackground);
    setProperty("BorderColor", static_cast<uint>(0));
}

Color ShapeFrame::BorderColor() const { return Color(property("BorderColor").toUInt()); }

// No update() is needed here: changing the dynamic property sends an event that event() answers
// with a repaint.
void ShapeFrame::SetBorderColor(Color c) { setProperty("BorderColor", static_cast<uint>(c.value)); }

void ShapeFrame::SetBorderStyle(int16_t style) {
    borderStyle_ = style;
    update();
}

void ShapeFrame::SetBorderWidth(int16_t pixels) {
    // At least 1, because a QPen of width 0 still draws one pixel while paintEvent would subtract
    // nothing for it, and the right and bottom edges would fall outside the control.
    borderWidth_ = pixels < 1 ? 1 : pixels;
    update();
}

void ShapeFrame::SetXorPen(bool on) {
    xorPen_ = on;
    update();
}

// Each setter stores the unrounded float and moves the widget at once. CursorFrameMove compares
// these floats exactly, so they must not be replaced by values rounded to pixels.
void ShapeFrame::SetLeftTw(float v) { left_ = v; Place(); }
void ShapeFrame::SetTopTw(float v) { top_ = v; Place(); }
void ShapeFrame::SetWidthTw(float v) { width_ = v; Place(); }
void ShapeFrame::SetHeightTw(float v) { height_ = v; Place(); }

void ShapeFrame::Place() {
    // Rounds to the nearest pixel, halves to the even one: at 15 twips per pixel, 100 twips become
    // 7 pixels and 37.5 twips become 2. Positions may be negative; sizes are held at 0 or more
    // below.
    const auto px = [](float twips, float perPixel) {
        return static_cast<int>(std::nearbyint(static_cast<double>(twips) / perPixel));
    };
    setGeometry(px(left_, TwipsPerPixelX), px(top_, TwipsPerPixelY), std::max(0, px(width_, TwipsPerPixelX)),
                std::max(0, px(height_, TwipsPerPixelY)));
}

bool ShapeFrame::event(QEvent* e) {
    // Catches changes of "BorderColor" and of "Shape" alike, both of which paintEvent reads
    // afresh.
    if (e->type() == QEvent::DynamicPropertyChange) update();
    return QWidget::event(e);
}

void ShapeFrame::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen;
    pen.setWidth(borderWidth_);
    pen.setColor(QColor::fromRgb(ColorToQRgb(BorderColor())));
    switch (borderStyle_) {
    case kDash: pen.setStyle(Qt::DashLine); break;
    case kDot: pen.setStyle(Qt::DotLine); break;
    case kDashDot: pen.setStyle(Qt::DashDotLine); break;
    case kDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    // White has all colour bits set, so the XOR turns a pixel 0x102030 into 0xEFDFCF. The border
    // colour plays no part in this mode.
    if (xorPen_) {
        pen.setColor(Qt::white);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    }
    p.setPen(pen);
    // The border lies inside the control, as a shape's inside-solid border.
    const int inset = borderWidth_ / 2;
    // The pen is centred on the rectangle's line, so the rectangle shrinks by one pen width. With
    // width 3 on a control 20 pixels wide, the lines run at 1 and 18 and cover pixels 0 to 19.
    QRect inner(inset, inset, width() - borderWidth_, height() - borderWidth_);
    // The shape code of a shape control ("Shape"): 0 rectangle, 1 square,
    // 2 oval, 3 circle, 4 rounded rectangle, 5 rounded square; the square
    // kinds take the shorter side, centred.
    const QVariant code = property("Shape");
    // A "Shape" property, even one holding 0, takes precedence over SetOval. Codes without a case
    // below are drawn as a plain rectangle.
    const int shape = code.isValid() ? code.toInt() : oval_ ? 2 : 0;
    if (shape == 1 || shape == 3 || shape == 5) {
        // An inner rectangle of 40 by 20 gives a side of 20, moved 10 to the right.
        const int side = std::min(inner.width(), inner.height());
        inner = QRect(inner.left() + (inner.width() - side) / 2, inner.top() + (inner.height() - side) / 2, side, side);
    }
    switch (shape) {
    case 2:
    case 3: p.drawEllipse(inner); break;
    case 4:
    case 5: {
        const qreal r = std::min(inner.width(), inner.height()) / 4.0;
        p.drawRoundedRect(inner, r, r);
        break;
    }
    default: p.drawRect(inner); break;
    }
}

void ShapeFrame::SetOval(bool on) {
    if (oval_ == on) return;
    oval_ = on;
    update();
}

// Frame A stands for both frames in each comparison, so frame B should be placed only through this
// function; a B moved on its own is not brought back while A already has the wanted values.
void CursorFrameMove(ShapeFrame& frameA, ShapeFrame& frameB, int16_t mode, float left, float top, float width,
                     float height) {
    if (mode == 2) {
        // The clamp keeps both casts within a byte.
        const int level = std::clamp<int>(PulseLevel, 0, 255);
        frameA.SetBorderColor(RGB(static_cast<uint8_t>(level), 0, static_cast<uint8_t>(255 - level)));
        // 7 - 3 is 4 and 7 - 4 is 3, so frame B has to start with style 3 or 4. From kSolid it
        // would swing between 1 and 6, which paintEvent both draws solid.
        frameB.SetBorderStyle(static_cast<int16_t>(7 - frameB.BorderStyle()));
        return;
    }
    if (mode != 1 && mode != 3) return;
    if (frameA.LeftTw() != left) {
        frameA.SetLeftTw(left);
        frameB.SetLeftTw(left);
    }
    if (frameA.TopTw() != top) {
        frameA.SetTopTw(top);
        frameB.SetTopTw(top);
    }
    if (width != 0.0f && frameA.WidthTw() != width) {
        frameA.SetWidthTw(width);
        frameB.SetWidthTw(width);
    }
    if (height != 0.0f && frameA.HeightTw() != height) {
        frameA.SetHeightTw(height);
        frameB.SetHeightTw(height);
    }
    // isHidden looks at the frame's own state, whereas isVisible would also be false under a
    // hidden parent and cause show() on each call.
    if (mode == 1 && frameA.isHidden()) {
        frameA.show();
        frameB.show();
    }
}

// ---------------------------------------------------------------------------
// Cursors

std::string CursorFileName(int16_t number, int16_t cursorSet) {
    // Number 7 in set 0 gives "07A.cur", 601 in set 1 gives "0601B.cur", and 12345 is cut to
    // "2345".
    const std::string digits = "0" + std::to_string(number);
    const std::string last4 = digits.size() > 4 ? digits.substr(digits.size() - 4) : digits;
    const char letter = static_cast<char>(65 + cursorSet);
    return AddBackslash(GuiRoot()) + last4 + letter + ".cur";
}

bool CursorFileLoad(const std::string& path, QCursor& cursor) {
    QFile f(AnsiPath(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    // Header: reserved 0, type 2 (cursor), count; then the first entry with
    // its hot spot.
    if (bytes.size() < 22 || Le16(bytes, 0) != 0 || Le16(bytes, 2) != 2 || Le16(bytes, 4) < 1) return false;
    // The first entry starts at byte 6 and holds its hot spot 4 and 6 bytes further on. The 22
    // bytes required above are the 6 of the header and the 16 of one entry.
    const int hotX = Le16(bytes, 10);
    const int hotY = Le16(bytes, 12);
    QImage image;
    if (!PictureBytesDecodable(bytes.toStdString())) return false;
    if (!image.loadFromData(bytes, "cur") && !image.loadFromData(bytes, "ico")) return false;
    if (image.isNull()) return false;
    // A hot spot outside the picture is pulled to its last pixel, so 40 in a picture 32 wide
    // becomes 31. The caller's cursor is assigned only here and stays as it was on each false
    // return.
    cursor = QCursor(QPixmap::fromImage(image), std::min(hotX, image.width() - 1),
                     std::min(hotY, image.height() - 1));
    return true;
}

namespace {

// The cursor of a number for the current set (false when neither its file
// nor set A's is there). Each window asks for the same few cursors: a file
// is decoded once and its cursor kept while the file holds the same bytes.
bool CursorOfNumber(int16_t number, QCursor& cursor) {
    std::string file = CursorFileName(number, CfgCursrSet);
    if (!FileExists(file)) file = CursorFileName(number, 0);
    if (!FileExists(file)) return false;
    struct Kept {
        QByteArray Bytes;
        QCursor Cursor;
    };
    // (Never destroyed: its pixmaps may not outlive the application.)
    static auto& kept = *new std::map<std::string, Kept>;
    QByteArray bytes;
    {
        // The file is read on every request, so a file replaced on disk is noticed; only the
        // decoding is saved. The block closes it before CursorFileLoad opens it again.
        QFile f(AnsiPath(file));
        if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    }
    auto it = kept.find(file);
    // An empty read never counts as a match; it goes on to CursorFileLoad, whose failure raises
    // the error.
    if (it == kept.end() || bytes.isEmpty() || it->second.Bytes != bytes) {
        // emplace does not overwrite an existing key, so without this the outdated cursor would be
        // returned.
        if (it != kept.end()) kept.erase(it);
        QCursor loaded;
        if (!CursorFileLoad(file, loaded)) RaiseError(481, "invalid picture: " + file);
        it = kept.emplace(file, Kept{bytes, loaded}).first;
    }
    cursor = it->second.Cursor;
    return true;
}

void CursorGive(QWidget* control, const QCursor& cursor, int16_t number, int16_t mode) {
    if (mode == 1) control->setProperty("DragIcon", QVariant::fromValue(cursor));
    else control->setCursor(cursor);
    LastCursor.Control = control;
    LastCursor.Number = number;
    LastCursor.Mode = mode;
}

// Control is a QPointer that turns null when its widget is destroyed, so a new widget at the same
// address is not taken for a repeat.
bool CursorRepeated(QWidget* control, int16_t number, int16_t mode) {
    return LastCursor.Control == control && LastCursor.Number == number && LastCursor.Mode == mode;
}

} // namespace

// A file that exists but cannot be decoded raises error 481 out of this call, unlike a missing
// one.
void CtlCursorSet(QWidget* control, int16_t number, int16_t mode) {
    if (!control) return;
    if (CursorRepeated(control, number, mode)) return;
    if (number == 0) {
        // The mouse cursor goes back to the default whatever the mode; the
        // control is forgotten, so that asking again for its former cursor
        // loads it again instead of being taken for a repeat.
        control->unsetCursor();
        if (LastCursor.Control == control) LastCursor = CursorMemory{};
        return;
    }
    QCursor cursor;
    if (CursorOfNumber(number, cursor)) CursorGive(control, cursor, number, mode);
}

void CursorsPrepare(std::initializer_list<int16_t> numbers) {
    for (const int16_t number : numbers) {
        QCursor cursor;
        // The try stands inside the loop so that one bad file does not keep the following numbers
        // from being prepared.
        try {
            (void)CursorOfNumber(number, cursor);
        } catch (...) {
            // Left for its first use, which tells of it.
        }
    }
}

void CtlCursorSetEach(std::initializer_list<QWidget*> controls, int16_t number) {
    CtlCursorSetEach(std::vector<QWidget*>(controls), number);
}

void CtlCursorSetEach(const std::vector<QWidget*>& controls, int16_t number) {
    if (number == 0) {
        for (QWidget* w : controls) CtlCursorSet(w, 0, 0);
        return;
    }
    // The file is looked up once, for the first control that needs it.
    std::optional<QCursor> cursor;
    for (QWidget* w : controls) {
        // LastCursor holds one control only, so calling again with the same two controls gives the
        // cursor to both once more.
        if (!w || CursorRepeated(w, number, 0)) continue;
        if (!cursor) {
            QCursor found;
            // All controls share the number, so none of the later ones could find a file either.
            if (!CursorOfNumber(number, found)) return;
            cursor = found;
        }
        CursorGive(w, *cursor, number, 0);
    }
}

// Mode 5 gives 605, while modes 1 and 2 fall to 0, a number that CtlCursorSet takes as a request
// for the default cursor.
int16_t ToolKindCodeFor(int16_t backStitchMode) {
    switch (backStitchMode) {
    case 0: return 601;
    case 3: case 4: case 5: case 6: case 7: return static_cast<int16_t>(600 + backStitchMode);
    default: return 0;
    }
}

} // namespace tme
