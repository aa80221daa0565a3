/*
 * Puts up the program's questions, notices and floating message, and computes the layout of the
 * two modal ones. AskMe and TellMe write their arguments into the shared dialog variables, then
 * build a form for this one call and run it; AskMe afterwards reads the answer from the variable
 * that carried the code. A message form is prepared in two steps: MessageFormDesign creates its
 * parts, and once title and text are set, MessageFormFit measures them and sizes the window from
 * MessageLayoutFor.
 */
#include "core/b_Dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "core/UI_AskMe.h"
#include "core/UI_FloatMsg.h"
#include "core/UI_TellMe.h"
#include "core/b_Controls.h"
#include "core/b_FormDressing.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Also false when no application object exists at all, because the cast of a null instance gives
// null.
bool HaveScreen() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// A single bit, OR-ed into UpdateFlagsAll so that requests already waiting there are kept.
constexpr int32_t kFullViewOutOfDate = 0x800;

// Design colours of the message dialogs (the skin replaces them on load).

} // namespace

// DialogKind carries the code in and the answer out, so the code is gone from it once this
// returns.
int16_t AskMe(int16_t code, int16_t buttons, const std::string& text1, const std::string& text2) {
    DialogKind = code;
    DialogButtons = buttons;
    DialogTexts[0] = text1;
    DialogTexts[1] = text2;
    if (!HaveScreen()) {
        DialogKind = kAnswerRefuse;
        return DialogKind;
    }
    try {
        UI_AskMe form;
        form.Run();
    } catch (...) {
        // A question that cannot be shown has no answer: the caller neither
        // goes on nor takes the refusal's road (which may discard changes).
        DialogKind = kAnswerNone;
    }
    return DialogKind;
}

void TellMe(int16_t code, const std::string& text, int32_t leftAlign) {
    DialogKind = code;
    DialogTexts[0] = text;
    DialogValues[0] = leftAlign;
    if (!HaveScreen()) {
        DialogKind = 0;
        return;
    }
    // There is no catch here: unlike in AskMe, an error while the notice is built or run reaches
    // the caller.
    UI_TellMe form;
    form.Run();
}

void FloatMsgShow(int16_t mode, const std::string& text, int16_t cursor, int16_t events) {
    if (mode == 0) {
        FloatMsgUnload();
        // The full-view windows redraw what the message covered (the main
        // timer hands the request on to every pattern window).
        UpdateFlagsAll |= kFullViewOutOfDate;
        return;
    }
    if (mode < 0 || mode > 2 || !HaveScreen()) return;
    try {
        UI_FloatMsg* form = nullptr;
        if (mode == 1) {
            DialogValues[0] = cursor;
            // Must be asked before FloatMsgLoad, after which a form exists either way. A new form
            // is placed before show, so that it does not first appear elsewhere and then jump.
            const bool fresh = FloatMsgForm() == nullptr;
            form = FloatMsgLoad();
            if (fresh) form->PlaceOverMainForm();
            form->show();
            form->activateWindow();
        } else {
            form = FloatMsgLoad();
        }
        form->PlaceOverMainForm();
        form->MessageSet(AnsiToQString(text));
        // repaint draws at once, where update would wait for an event loop that the caller's long
        // work may not reach for a while.
        form->Msg->repaint();
        form->repaint();
        if (events) QCoreApplication::processEvents();
    } catch (...) {
    }
}

// Example at 15 twips per pixel, Question2, tw 2000, th 255, no caption: the client asked for is
// 3380 by 1620, which is 225 by 108 pixels and reads back as 3390 by 1635. That gives m = 1695 and
// b = 1185, the text top at 465 and the first two buttons at 345 and 1845.
MessageLayout MessageLayoutFor(MessageRow row, int32_t tw, int32_t th, int32_t captionTw) {
    MessageLayout l;
    int32_t minWidth = row == MessageRow::Question3 ? 4500 : 3000;
    if (captionTw > 0) minWidth = std::max(minWidth, CheckedAdd<int32_t>(captionTw, kMsgCaptionRoomTw));
    l.ClientW = std::max(CheckedAdd<int32_t>(tw, 1380), minWidth);
    l.ClientH = row == MessageRow::Notice ? CheckedAdd<int32_t>(th, 1050)
                                          : CheckedAdd<int32_t>(std::max(CheckedAdd<int32_t>(th, 150), 1020), 600);
    // The window gets whole pixels; ClientWidth/ClientHeight read one more.
    l.ReadW = TwipsX(PixelsX(l.ClientW) + 1);
    l.ReadH = TwipsY(PixelsY(l.ClientH) + 1);
    const double m = l.ReadW / 2.0;
    const int32_t b = l.ReadH - 450;
    l.TxtLeft = 1020;
    // Centres the text in the height above the buttons.
    l.TxtTop = CLng((b - th) / 2.0);
    l.TxtWidth = tw + 300;
    l.BtnTop = b;
    // Buttons are 1200 wide and 300 apart, so neighbours start 1500 apart and each row is
    // symmetric about m: two run from m - 1350 to m + 1350, three from m - 1950 to m + 1950.
    switch (row) {
    case MessageRow::Question2:
        l.BtnLeft = {CLng(m - 1350), CLng(m + 150), CLng(m + 1650)};
        break;
    case MessageRow::Question3:
        l.BtnLeft = {CLng(m - 1950), CLng(m - 600), CLng(m + 750)};
        break;
    case MessageRow::Notice:
        l.BtnLeft = {CLng(m - 600), 0, 0};
        break;
    }
    return l;
}

namespace {

QPixmap BuiltInPictureDraw(int kind) {
    QPixmap pm(64, 64);
    // A new pixmap has undefined content, so it is cleared before anything is painted.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ring = kind == 0 ? QColor(0x2A, 0x5D, 0xB0) : QColor(0x1E, 0x6E, 0x9A);
    const QColor fill = kind == 0 ? QColor(0x4F, 0x8D, 0xE8) : QColor(0x3C, 0x9A, 0xD0);
    p.setPen(QPen(ring, 3));
    p.setBrush(fill);
    p.drawEllipse(QRectF(5.5, 5.5, 53, 53));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 2, 64, 62), Qt::AlignCenter, kind == 0 ? QStringLiteral("?") : QStringLiteral("i"));
    return pm;
}

} // namespace

QPixmap BuiltInPicture(int kind) {
    // Drawn once each (the drawing loads a font of its own).
    static QPixmap pictures[2];
    // A null pixmap marks a picture not drawn yet. Each kind other than 0 shares the notice's
    // slot.
    QPixmap& kept = pictures[kind == 0 ? 0 : 1];
    if (kept.isNull()) kept = BuiltInPictureDraw(kind == 0 ? 0 : 1);
    return kept;
}

// Sizes and places set here are provisional for form and txt; MessageFormFit replaces them. The
// colours go through SetBackColor and SetForeColor, which record them where FormSkinApply finds
// them.
void MessageFormDesign(QWidget* form, const char* title, int picture, QLabel*& image, QLabel*& txt) {
    form->setWindowTitle(QString::fromLatin1(title));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(9.75);
    form->setFont(formFont);
    SetBackColor(form, kDesignBack);
    form->resize(PixelsX(4680), PixelsY(3090));

    image = new QLabel(form);
    image->setObjectName(QStringLiteral("Image1"));
    image->setScaledContents(true);
    image->setPixmap(BuiltInPicture(picture));
    MoveTw(image, 60, 60, 960, 960);

    txt = new QLabel(QStringLiteral("message"), form);
    txt->setObjectName(QStringLiteral("Txt"));
    txt->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Keeps a message that contains angle brackets from being read as markup.
    txt->setTextFormat(Qt::PlainText);
    SetForeColor(txt, kDesignText);
    MoveTw(txt, 930, 390, 825, 240);
}

QFont MessageButtonFont() {
    QFont buttonFont(QStringLiteral("MS Sans Serif"));
    buttonFont.setPointSizeF(8.25);
    return buttonFont;
}

// Call it after the window title and the label's text are final, since both are measured here. The
// text is measured in the form's font, so a label given a different font would no longer fit.
MessageLayout MessageFormFit(QWidget* form, QLabel* txt, MessageRow row) {
    const int32_t tw = TextWidthTw(form->font(), txt->text());
    const int32_t th = TextHeightTw(form->font(), txt->text());
    // The caption as a title bar draws it (in bold, in the toolkit's font).
    QFont caption = QApplication::font();
    caption.setBold(true);
    const MessageLayout layout = MessageLayoutFor(row, tw, th, TextWidthTw(caption, form->windowTitle()));
    form->setFixedSize(PixelsX(layout.ClientW), PixelsY(layout.ClientH));
    // The label is as high as its lines, so that no line is cut.
    MoveTw(txt, layout.TxtLeft, layout.TxtTop, layout.TxtWidth, std::max(th, 240));
    return layout;
}

} // namespace tme
