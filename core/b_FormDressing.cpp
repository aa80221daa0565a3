/*
 * Dresses forms with skin colours, translated captions, a border and pictures, and runs the life
 * of modal dialogs. Tags and design colours are kept on the objects as dynamic properties: the
 * setters write them, and FormSkinApply walks a form's objects, reads them back, maps the colours
 * and fetches captions by text id. FormBorderDraw takes the form's current colour and size, so it
 * belongs after skinning and must be called again when either changes. In ModalForm the ways of
 * closing meet in CloseWith, which writes the results once and lowers the busy counter.
 */
#include "core/b_FormDressing.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/PictureSize.h"

namespace tme {

void MainStatusNotice(const std::string& text) {
    // Does nothing while MainForm is null or is not a QMainWindow. The message disappears by
    // itself after StatusNoticeMs milliseconds.
    if (auto* w = qobject_cast<QMainWindow*>(MainForm)) w->statusBar()->showMessage(AnsiToQString(text), StatusNoticeMs);
}

namespace {

const char* const kTag = "tag";
const char* const kBackColor = "BackColor";
const char* const kForeColor = "ForeColor";
const char* const kBorderColor = "BorderColor";


// The value of one of the program's own properties (tag and colours): they
// are set on objects one by one and no class declares them, so an object
// that was never given one is answered without looking its class's
// declared properties through by name (most objects of a form, its menu
// items among them, have none).
QVariant OwnProperty(const QObject* o, const char* name) {
    const QList<QByteArray> names = o->dynamicPropertyNames();
    if (names.isEmpty() || !names.contains(name)) return {};
    return o->property(name);
}

// An empty result means no colour was ever set, which keeps that case apart from black, whose
// value is 0.
std::optional<Color> ColorProperty(const QObject* o, const char* name) {
    const QVariant v = OwnProperty(o, name);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const uint value = v.toUInt(&ok);
    if (!ok) return std::nullopt;
    return Color(value);
}

// Lists, combo boxes and spin boxes count as text boxes because they too paint their content area
// with the palette's Base colour.
bool IsTextBox(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

void ShowBackColor(QWidget* w, Color c) {
    QPalette p = w->palette();
    const QColor q = ToQColor(c);
    if (IsTextBox(w)) {
        p.setColor(QPalette::Base, q);
    } else if (qobject_cast<QAbstractButton*>(w)) {
        p.setColor(QPalette::Button, q);
    } else {
        p.setColor(QPalette::Window, q);
        // A child widget leaves its background to its parent unless told to fill it; a window
        // fills its own.
        if (!w->isWindow()) w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

// Labels, text fields and buttons read their text colour from different palette roles, so all
// three are set.
void ShowForeColor(QWidget* w, Color c) {
    QPalette p = w->palette();
    const QColor q = ToQColor(c);
    p.setColor(QPalette::WindowText, q);
    p.setColor(QPalette::Text, q);
    p.setColor(QPalette::ButtonText, q);
    w->setPalette(p);
}

// Maps the design colours a control has through the skin.
void MapColors(QWidget* w) {
    // The mapped colour is stored back as the control's own colour, so a later pass starts from
    // the mapped colours and not from the design ones.
    if (const auto back = BackColorOf(w)) SetBackColor(w, SkinColorMap(*back));
    if (const auto fore = ForeColorOf(w)) SetForeColor(w, SkinColorMap(*fore));
    if (const auto border = ColorProperty(w, kBorderColor))
        w->setProperty(kBorderColor, static_cast<uint>(SkinColorMap(*border).value));
}

// Returns -1 for a character that is no hex digit, which is how TagParse finds the end of the
// number.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The frame lines, drawn over the form's background and under its controls.
class FormBorder final : public QWidget {
public:
    explicit FormBorder(QWidget* form) : QWidget(form) {
        setObjectName(QStringLiteral("FormBorder"));
        // The border covers the whole form, so without this it would catch clicks meant for the
        // form's bare areas.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    std::array<BorderRect, 4> Rects{};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const BorderRect& r : Rects) {
            p.setPen(QPen(ToQColor(r.LineColor), 0));
            // QRect's corners are inclusive pixels, so the lines run exactly through the two
            // corner points that FormBorderRects chose.
            const QPoint tl = r.Rect.topLeft(), br = r.Rect.bottomRight();
            const QPoint bl(tl.x(), br.y()), tr(br.x(), tl.y());
            p.drawLine(tl, bl);
            p.drawLine(bl, br);
            p.drawLine(br, tr);
            p.drawLine(tr, tl);
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Tags

void SetTag(QObject* control, const std::string& tag) {
    if (control) control->setProperty(kTag, AnsiToQString(tag));
}

// Unlike SetTag, this needs a non-null control. An object without a tag gives an empty string.
std::string TagOf(const QObject* control) {
    const QVariant v = OwnProperty(control, kTag);
    return v.isValid() ? QStringToAnsi(v.toString()) : std::string();
}

// Writes exactly four digits, the length that TagParse reads as a signed 16-bit number, so
// negative ids survive the round trip: 300 becomes "012C" and -1 becomes "FFFF".
void SetTagId(QObject* control, int16_t id) {
    static const char* d = "0123456789ABCDEF";
    const auto u = static_cast<uint16_t>(id);
    const std::string tag{d[(u >> 12) & 15], d[(u >> 8) & 15], d[(u >> 4) & 15], d[u & 15]};
    SetTag(control, tag);
}

// Asterisks are dropped wherever they stand, then a leading minus means Keep and an empty rest
// ColorsOnly. Otherwise the leading hex digits form the id, so "*12C" gives 300.
TagKind TagParse(const std::string& tag, int16_t& id) {
    std::string t;
    for (char c : tag)
        if (c != '*') t.push_back(c);
    id = 0;
    if (!t.empty() && t[0] == '-') return TagKind::Keep;
    if (t.empty()) return TagKind::ColorsOnly;
    uint64_t value = 0;
    size_t digits = 0;
    for (char c : t) {
        const int h = HexDigit(c);
        if (h < 0) break;
        value = value * 16 + static_cast<unsigned>(h);
        if (++digits > 8) return TagKind::ColorsOnly;
    }
    // Up to four digits are a 16-bit number ("FFFF" is -1); a longer number
    // must still fit a text id.
    if (digits <= 4) {
        id = static_cast<int16_t>(static_cast<uint16_t>(value));
    } else {
        // Length decides the reading: "8000" is -32768 by the branch above, while "08000" is
        // 32768, does not fit and leaves id at 0.
        if (value > 0x7FFF) return TagKind::ColorsOnly;
        id = static_cast<int16_t>(value);
    }
    return TagKind::Caption;
}

// ---------------------------------------------------------------------------
// Colours and captions

void SetBackColor(QWidget* w, Color c) {
    if (!w) return;
    // The property remembers the colour for BackColorOf and the skin, and the palette shows it. A
    // colour set in the palette alone would be missed by FormSkinApply.
    w->setProperty(kBackColor, static_cast<uint>(c.value));
    ShowBackColor(w, c);
}

void SetForeColor(QWidget* w, Color c) {
    if (!w) return;
    w->setProperty(kForeColor, static_cast<uint>(c.value));
    ShowForeColor(w, c);
}

std::optional<Color> BackColorOf(const QWidget* w) { return ColorProperty(w, kBackColor); }
std::optional<Color> ForeColorOf(const QWidget* w) { return ColorProperty(w, kForeColor); }

// Returns false when the object is of none of these kinds; a null control fails each cast and ends
// there too.
bool SetCaption(QObject* control, const std::string& ansiText) {
    const QString text = AnsiToQString(ansiText);
    if (auto* b = qobject_cast<QAbstractButton*>(control)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(control)) l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(control)) g->setTitle(text);
    else if (auto* m = qobject_cast<QMenu*>(control)) m->setTitle(text);
    else if (auto* a = qobject_cast<QAction*>(control)) a->setText(text);
    else return false;
    return true;
}

void FormSkinApply(QWidget* form) {
    if (!form) return;
    MapColors(form);
    // Searches for QObject rather than QWidget because menu actions are not widgets but have
    // captions. The search goes through all levels, and a Keep tag spares only the object that
    // carries it, not its children.
    for (QObject* o : form->findChildren<QObject*>()) {
        int16_t id = 0;
        const TagKind kind = TagParse(TagOf(o), id);
        if (kind == TagKind::Keep) continue;
        if (auto* w = qobject_cast<QWidget*>(o)) MapColors(w);
        if (kind == TagKind::Caption) SetCaption(o, LangText(id));
    }
}

// ---------------------------------------------------------------------------
// Border

std::array<BorderRect, 4> FormBorderRects(int32_t clientWidthTw, int32_t clientHeightTw, Color back) {
    // The client size passed in reads one pixel too large, so two pixels less is the last column
    // or row. At 15 twips per pixel, 3390 by 1635 gives an outer outline from (0,0) to (224,107);
    // each further one lies a pixel inside, the fourth from (3,3) to (221,104).
    const double w = clientWidthTw - 2.0 * TwipsPerPixelX;
    const double h = clientHeightTw - 2.0 * TwipsPerPixelY;
    std::array<BorderRect, 4> rects{};
    for (int i = 0; i < 4; ++i) {
        const double x = i * static_cast<double>(TwipsPerPixelX);
        const double y = i * static_cast<double>(TwipsPerPixelY);
        rects[static_cast<size_t>(i)] = {
            QRect(QPoint(PixelsX(x), PixelsY(y)), QPoint(PixelsX(w - x), PixelsY(h - y))),
            ColorBlend(Color(0), back, static_cast<int16_t>(12 + i), -1)};
    }
    return rects;
}

void FormBorderDraw(QWidget* form) {
    if (!form) return;
    // A form that was never given a colour lends the one its palette shows.
    const Color back = BackColorOf(form).value_or(ColorFromQRgb(form->palette().color(QPalette::Window).rgb()));
    // An existing border is reused, so repeated calls do not pile up widgets. Only direct children
    // are searched, otherwise the border of a form nested in this one could be taken.
    auto* border = form->findChild<FormBorder*>(QStringLiteral("FormBorder"), Qt::FindDirectChildrenOnly);
    if (!border) border = new FormBorder(form);
    border->Rects = FormBorderRects(ClientWidth(form, true), ClientHeight(form, true), back);
    border->setGeometry(form->rect());
    // Puts the border beneath its sibling controls. The show call after it is needed because a
    // child added to a form already on screen starts hidden.
    border->lower();
    border->show();
    border->update();
}

// ---------------------------------------------------------------------------
// Pictures

bool PictureLoad(QLabel* image, const std::string& path) {
    if (!image || path.empty()) return false;
    // The size is checked before the picture is decoded, so an oversized one is refused without
    // spending the memory. On every failure the label keeps the picture it had.
    if (!PictureWithin(PictureMeasureFile(path))) return false;
    QImageReader reader(AnsiPath(path));
    const QImage picture = reader.read();
    if (picture.isNull()) return false;
    image->setPixmap(QPixmap::fromImage(picture));
    return true;
}

// ---------------------------------------------------------------------------
// ModalForm

Qt::WindowFlags FixedDialogFlags() {
    // CustomizeWindowHint turns off the default title bar decorations, so only those named here
    // are requested.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
}

ModalForm::ModalForm(bool raisesBusy, QWidget* parent) : QDialog(parent, FixedDialogFlags()) {
    setModal(true);
    if (raisesBusy) {
        BusyCounterAdd(true);
        // Set only after the counter has gone up, so that LowerBusy undoes just what was really
        // done.
        busyRaised_ = true;
    }
}

// Covers a form that is destroyed without ever having been closed through CloseWith.
ModalForm::~ModalForm() { LowerBusy(); }

void ModalForm::Run() {
    // A form closed before Run is not shown at all. If exec ends without CloseWith, for instance
    // through a plain accept, the next line treats it as cancelled.
    if (!closed_) exec();
    if (!closed_) CloseWith(CancelChoice());
}

void ModalForm::CloseWith(int choice) {
    if (closed_) return;
    // Set before anything else, so that a close or reject arriving while WriteResults or done runs
    // returns at once and the results are written only once.
    closed_ = true;
    try {
        WriteResults(choice);
    } catch (...) {
    }
    // Reached even when WriteResults throws: the error is dropped, and the dialog still closes and
    // gives up its busy state.
    LowerBusy();
    done(choice);
}

void ModalForm::LowerBusy() {
    if (!busyRaised_) return;
    // Cleared before the call, so the counter is lowered at most once even if CloseWith and the
    // destructor both come here or the call fails.
    busyRaised_ = false;
    try {
        BusyCounterAdd(false);
    } catch (...) {
    }
}

// QDialog sends Escape here. CloseWith ends in done, not reject, so this does not call itself.
void ModalForm::reject() { CloseWith(CancelChoice()); }

void ModalForm::closeEvent(QCloseEvent* event) {
    CloseWith(CancelChoice());
    event->accept();
}

void ModalForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, as when a minimised window is
    // restored, and does not count as the first show.
    if (activated_ || event->spontaneous()) return;
    activated_ = true;
    // After the window system has placed the window.
    QTimer::singleShot(0, this, [this] {
        firstActivationDone_ = true;
        // The form may have been closed or hidden between the show and this timer. If it was
        // destroyed, the timer does not fire, since the form is its context object.
        if (isVisible() && !closed_) FormActivate();
    });
}

bool ModalForm::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // A later activation (the user comes back from another window); the first
    // one is the show's.
    if (event->type() == QEvent::WindowActivate && everyActivation_ && firstActivationDone_ && isVisible() &&
        !closed_)
        FormActivate();
    return handled;
}

// Falls back to the primary screen's work area only when there is no main form. For a main form of
// 1200 by 800 at (100,50), a form of 400 by 300 goes to (500,300).
void ModalForm::PlaceOverMainForm() {
    QRect over;
    if (MainForm) over = MainForm->frameGeometry();
    else if (const QScreen* s = QGuiApplication::primaryScreen()) over = s->availableGeometry();
    if (over.isEmpty()) return;
    const QRect me = frameGeometry();
    move(over.x() + (over.width() - me.width()) / 2, over.y() + (over.height() - me.height()) / 2);
}

// Changes only the horizontal place and keeps y. Without a main form the dialog stays where it is,
// with no fallback to the screen.
void ModalForm::CentreAcrossMainForm() {
    if (!MainForm) return;
    const QRect over = MainForm->frameGeometry();
    if (over.isEmpty()) return;
    move(over.x() + (over.width() - frameGeometry().width()) / 2, y());
}

} // namespace tme
