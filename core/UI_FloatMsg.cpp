/*
 * Shows a small floating message window, with at most one form loaded at a time. FloatMsgLoad
 * returns the loaded form, or takes the spare that FloatMsgPrepare built ahead, or builds a new
 * one. The spare is used only if the skin, scale and picture recorded in it still match the
 * present ones. FloatMsgUnload, which a click on the form also calls, lets go of the form and
 * leaves its deletion to the event loop.
 */
#include "core/UI_FloatMsg.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Screen.h"

namespace tme {

namespace {

// The message label's design place in twips. Its left edge is where the 960-wide picture ends, and
// the height is a minimum that MessageSet raises for longer texts.
constexpr int32_t kMsgLeft = 960, kMsgTop = 150, kMsgWidth = 3450, kMsgHeight = 195;

// Both pointers are QPointers, so they turn null if a form is destroyed elsewhere.
QPointer<UI_FloatMsg> loaded;
// A form built ahead and never shown (the idle main window's): the next
// load takes it while what it was built from is the same (a form is a
// millisecond or more to build, and the first open shows one).
QPointer<UI_FloatMsg> spare;

// The window's thin raised border, drawn over the edges of the client area.
class FloatBorder final : public QWidget {
public:
    explicit FloatBorder(QWidget* parent) : QWidget(parent) {
        // The border covers the whole form, so mouse events must pass through it to the widgets
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height;
        // without the adjustment the right and bottom edges would fall outside the widget.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawRect(r);
        p.setPen(QColor(0xFF, 0xFF, 0xFF));
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
        // Drawn after the white lines, so the grey wins at the two corners they share.
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }
};

const Qt::TextFlag kWrap = Qt::TextWordWrap;

} // namespace

bool UI_FloatMsg::Made::operator==(const Made&) const = default;

UI_FloatMsg::Made UI_FloatMsg::MadeNow() {
    Made m;
    m.Folder = SkinFolder();
    m.Colours = SkinColors;
    m.TppX = TwipsPerPixelX;
    m.TppY = TwipsPerPixelY;
    const QFileInfo picture(AnsiPath(m.Folder + "img-msg.png"));
    // A missing picture gets size -1, which keeps it apart from an empty file. The time catches a
    // picture replaced by one of equal size.
    m.PictureSize = picture.exists() ? picture.size() : -1;
    m.PictureTime = picture.exists() ? picture.lastModified().toMSecsSinceEpoch() : 0;
    return m;
}

// The record in made_ is taken before the skin and picture are read. If they change during the
// build, the record is the older one and the form is rejected as a spare instead of being shown
// outdated.
UI_FloatMsg::UI_FloatMsg()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), made_(MadeNow()) {
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(9.75);
    setFont(formFont);
    SetBackColor(this, kDesignBack);
    setCursor(Qt::WaitCursor);
    setFixedSize(PixelsX(4680), PixelsY(960));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(BuiltInPicture(1));
    MoveTw(Image1, 0, 0, 960, 960);

    Msg = new QLabel(QStringLiteral("*"), this);
    Msg->setObjectName(QStringLiteral("Msg"));
    Msg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Plain text keeps Qt from reading a message that looks like markup as rich text.
    Msg->setTextFormat(Qt::PlainText);
    Msg->setWordWrap(true);
    Msg->setCursor(Qt::WaitCursor);
    SetForeColor(Msg, kDesignText);
    MoveTw(Msg, kMsgLeft, kMsgTop, kMsgWidth, kMsgHeight);

    auto* border = new FloatBorder(this);
    border->setGeometry(rect());
    border->raise();

    // Load.
    FormSkinApply(this);
    try {
        PictureLoad(Image1, SkinFolder() + "img-msg.png");
    } catch (...) {
    }
}

UI_FloatMsg::~UI_FloatMsg() {
    // Compared first, because a form unloaded earlier may be destroyed after a new one has been
    // loaded, and that one must stay.
    if (loaded == this) loaded = nullptr;
}

void UI_FloatMsg::Reset() {
    Msg->setText(QStringLiteral("*"));
    MoveTw(Msg, kMsgLeft, kMsgTop, kMsgWidth, kMsgHeight);
}

int32_t FloatMsgTextHeight(const UI_FloatMsg& form, const QString& text) {
    const QFontMetrics fm(form.Msg->font());
    // The width is the label's own, so lines break as they do on the form; the height is
    // practically unlimited, so long texts are measured in full.
    const QRect r = fm.boundingRect(QRect(0, 0, PixelsX(kMsgWidth), 1 << 20),
                                    Qt::AlignHCenter | Qt::AlignTop | kWrap, text);
    // An empty text still takes one line.
    return TwipsY(std::max(r.height(), fm.lineSpacing()));
}

// Centres the text vertically by its measured height: with a client height of 960 and a text of
// 720 twips the label's top is 120. The text is measured after ScreenLines, in the form the label
// shows.
void UI_FloatMsg::MessageSet(const QString& text) {
    const QString lines = ScreenLines(text);
    Msg->setText(lines);
    const int32_t h = ClientHeight(this, true);
    const int32_t th = FloatMsgTextHeight(*this, lines);
    // The label is as high as its lines, so that no line is cut.
    MoveTw(Msg, LeftTw(Msg), (h - th) * 0.5, WidthTw(Msg), std::max(th, kMsgHeight));
}

void UI_FloatMsg::PlaceOverMainForm() {
    int32_t left = 0, top = 0, width = 0, height = 0;
    if (MainForm) {
        left = LeftTw(MainForm);
        top = TopTw(MainForm);
        width = WidthTw(MainForm);
        height = HeightTw(MainForm);
    } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        left = TwipsX(a.x());
        top = TwipsY(a.y());
        width = TwipsX(a.width());
        height = TwipsY(a.height());
    }
    // Centres the form over the chosen area: a main form at 1500 and 12000 wide puts this
    // 4680-wide form at 1500 + 3660 = 5160.
    MoveTw(this, left + (width - WidthTw(this)) * 0.5, top + (height - HeightTw(this)) * 0.5);
}

void UI_FloatMsg::FormActivate() {
    // The window is in the topmost band from its creation on.
    if (DialogValues[0] != 0) CursorToControl(Msg);
}

void UI_FloatMsg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Cleared so that the activation which comes with showing is not taken for a return, which
    // would run FormActivate a second time.
    deactivated_ = false;
    try {
        FormActivate();
    } catch (...) {
    }
}

// Runs FormActivate again only when the window regains activation after losing it while visible.
// Exceptions stop here, since they must not pass through Qt's event handling.
void UI_FloatMsg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isVisible()) return;
    if (!isActiveWindow()) {
        deactivated_ = true;
    } else if (deactivated_) {
        deactivated_ = false;
        try {
            FormActivate();
        } catch (...) {
        }
    }
}

void UI_FloatMsg::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // The form can be unloaded from its own handler because deleteLater keeps the object alive
    // until control is back in the event loop.
    FloatMsgUnload();
}

UI_FloatMsg* FloatMsgForm() { return loaded.data(); }

UI_FloatMsg* FloatMsgLoad() {
    if (loaded) return loaded.data();
    if (UI_FloatMsg* kept = spare.data()) {
        // The spare is given up whether it matches or not: it becomes the loaded form, or it is
        // deleted and a new one is built.
        spare = nullptr;
        if (kept->MadeFrom() == UI_FloatMsg::MadeNow()) {
            kept->Reset();
            loaded = kept;
            return kept;
        }
        kept->deleteLater();
    }
    loaded = new UI_FloatMsg();
    return loaded.data();
}

void FloatMsgUnload() {
    UI_FloatMsg* form = loaded.data();
    if (!form) return;
    // Cleared before the form goes, so a load that follows at once gets another form and not the
    // one awaiting deletion.
    loaded = nullptr;
    form->hide();
    form->deleteLater();
}

void FloatMsgPrepare(const std::string& text) {
    // Does nothing if a form is loaded or a spare is waiting, or without a QApplication, which
    // widgets need.
    if (loaded || spare || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    auto* form = new UI_FloatMsg();
    form->MessageSet(AnsiToQString(text));
    // The text was set only to have it laid out once ahead of time; the spare is kept with its
    // design text.
    form->Reset();
    spare = form;
}

} // namespace tme
