/*
 * Shows tooltips for the controls of a form. c_ToolTip is the side the form calls; TipWindow holds
 * the tool list, colours, delays and margins, and filters the events of each registered control.
 * Entering a control starts the show timer, whose end leads to ShowFor; that places the tip and
 * starts the auto-pop and follow timers. Leaving, a click, the wheel or a timer ends it through
 * HideTip. Create must come first, since until then the other c_ToolTip methods do nothing or
 * return an empty result.
 */
#include "core/c_ToolTip.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>

#include "core/b_Text.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

constexpr int32_t kDefaultInitial = 500;
constexpr int32_t kDefaultAutoPop = 5000;
constexpr int32_t kDefaultReshow = 100;
// Room between the text and the tip's edge besides the margins (pixels).
constexpr int kPadding = 3;
// How far below the pointer the tip appears (pixels).
constexpr int kBelowPointer = 20;
// How often a shown tip looks whether the pointer is still on its control (ms).
constexpr int kFollowInterval = 150;


// The pointer over the control itself, where a user hovers it.
bool PointerOver(const QWidget* control) {
    // A null control counts as not hovered, so the timers may fire after the control in current_
    // was destroyed.
    return control && control->isVisible() && control->rect().contains(control->mapFromGlobal(QCursor::pos()));
}

// Turns a stored text into what the label displays: cut at the first NUL, with line breaks
// unified. Without a maximum width the breaks become blanks, so "a\r\nb" shows as "a b".
QString TipText(const std::string& text, bool multiLine) {
    std::string t = text;
    const size_t nul = t.find('\0');
    if (nul != std::string::npos) t.resize(nul);
    QString q = AnsiToQString(t);
    // CR LF must be replaced before the lone CR, or each pair would become two line breaks.
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!multiLine) q.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return q;
}

} // namespace

// ---------------------------------------------------------------------------
// TipWindow

TipWindow::TipWindow(QWidget* owner) : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TipWindow"));
    // Keeps the form's window active while the tip comes up.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Stops the label from reading markup into a text that contains tags.
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    const QPalette tipPalette = QToolTip::palette();
    Back = ColorFromQRgb(tipPalette.color(QPalette::ToolTipBase).rgb());
    Fore = ColorFromQRgb(tipPalette.color(QPalette::ToolTipText).rgb());
    // Indexed by delay kind. Element 0, the automatic kind, mirrors the initial delay in element
    // 3.
    Delays = {kDefaultInitial, kDefaultReshow, kDefaultAutoPop, kDefaultInitial};
    show_.setSingleShot(true);
    pop_.setSingleShot(true);
    // The wait ends with the tip only where the pointer still is over the
    // control: an entry the toolkit makes up after a menu closed, or one the
    // pointer has left since without a leave of its own (the program moved
    // it onto a panel), shows nothing.
    QObject::connect(&show_, &QTimer::timeout, this, [this] {
        if (PointerOver(current_) && !QApplication::activePopupWidget())
            ShowFor(current_, QCursor::pos() + QPoint(0, kBelowPointer));
    });
    QObject::connect(&pop_, &QTimer::timeout, this, [this] { HideTip(); });
    // A shown tip goes as soon as the pointer is off its control, whether
    // or not the control heard it leave.
    follow_.setInterval(kFollowInterval);
    QObject::connect(&follow_, &QTimer::timeout, this, [this] {
        if (!PointerOver(current_)) HideTip();
    });
    hide();
}

// The QPointer of a destroyed control turns null, and its entry is dropped on the next read. A
// pointer or iterator into the list may therefore be stale after another call of this method.
std::vector<TipWindow::Tool>& TipWindow::Tools() {
    tools_.erase(std::remove_if(tools_.begin(), tools_.end(), [](const Tool& t) { return t.Control.isNull(); }),
                 tools_.end());
    return tools_;
}

// The result points into the list and holds only until the list changes. A null control finds
// nothing, because Tools() has just dropped the null entries.
TipWindow::Tool* TipWindow::Find(QWidget* control) {
    for (Tool& t : Tools())
        if (t.Control == control) return &t;
    return nullptr;
}

void TipWindow::ShowFor(QWidget* control, const QPoint& at) {
    const Tool* tool = Find(control);
    // An unregistered control, or a text that is empty up to its first NUL, shows no tip.
    if (!tool || tool->Text.empty() || tool->Text[0] == '\0') return;
    const bool multiLine = MaxWidth > 0;
    const QString text = TipText(tool->Text, multiLine);
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(Back));
    p.setColor(QPalette::WindowText, ToQColor(Fore));
    setPalette(p);
    setAutoFillBackground(true);
    setFont(QToolTip::font());
    setContentsMargins(Margins[0] + kPadding, Margins[1] + kPadding, Margins[2] + kPadding, Margins[3] + kPadding);
    setWordWrap(multiLine);
    setText(text);
    // Measured after setFont, so that the size fits the font the label draws with.
    const QFontMetrics fm(font());
    QRect r = multiLine ? fm.boundingRect(QRect(0, 0, MaxWidth, 100000), Qt::TextWordWrap, text)
                        : fm.boundingRect(QRect(0, 0, 100000, 1000), Qt::TextSingleLine, text);
    // Adds margins, padding and frame on both sides: a text 100 wide with no margins and a frame
    // of 1 gives 100 + 6 + 2 + 1 = 109.
    const int w = r.width() + Margins[0] + Margins[2] + 2 * kPadding + 2 * lineWidth() + 1;
    const int h = r.height() + Margins[1] + Margins[3] + 2 * kPadding + 2 * lineWidth();
    QRect place(at, QSize(w, h));
    // screenAt gives null for a point outside the screens; the primary screen then sets the
    // limits.
    if (const QScreen* s = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at)
                                                         : QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        if (place.right() > area.right()) place.moveRight(area.right());
        // With no room below, the tip moves above the pointer. The callers pass a point
        // kBelowPointer under it, so for a pointer at y 1000 the bottom edge lands at 999.
        if (place.bottom() > area.bottom()) place.moveBottom(at.y() - kBelowPointer - 1);
        // The left and top limits come last, so a tip larger than the screen keeps its beginning
        // in view.
        if (place.left() < area.left()) place.moveLeft(area.left());
        if (place.top() < area.top()) place.moveTop(area.top());
    }
    setGeometry(place);
    current_ = control;
    show();
    raise();
    // Starting a running timer restarts it, so a tip shown again while visible gets its full time
    // anew.
    pop_.start(std::max(Delays[kTipDelayAutoPop], 0));
    follow_.start();
}

// Also cancels a tip that is still waiting. hiddenAt_ moves only when a tip was really on screen,
// so a cancelled wait does not shorten the next one. current_ is left as it is for the caller to
// clear.
void TipWindow::HideTip() {
    show_.stop();
    pop_.stop();
    follow_.stop();
    if (isVisible()) {
        hide();
        hiddenAt_ = std::chrono::steady_clock::now();
    }
}

void TipWindow::Rearm(QWidget* control) {
    // Not while a button is held: a drag over a strip shows no tips.
    if (!control || isVisible() || !control->isVisible() || !Find(control) ||
        QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // A wait already running for this control goes on, so quick text changes do not keep pushing
    // the tip back.
    if (show_.isActive() && current_ == control) return;
    if (!control->rect().contains(control->mapFromGlobal(QCursor::pos()))) return;
    // A tip hidden a moment ago shortens the next wait: with the default delays, 60 ms after
    // hiding the wait is 100 ms, 400 ms after it is 500 ms.
    const bool recent = std::chrono::steady_clock::now() - hiddenAt_ < std::chrono::milliseconds(Delays[kTipDelayReshow]);
    current_ = control;
    show_.start(std::max(recent ? Delays[kTipDelayReshow] : Delays[kTipDelayInitial], 0));
}

// Receives the events of the controls on which AddTool installed this window as filter. Apart from
// the tooltip request, events go on to the base class, so the controls still get their mouse
// input.
bool TipWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (control && Find(control)) {
        switch (event->type()) {
        case QEvent::Enter: {
            // Settled before HideTip, after which isVisible() would be false. Moving straight from
            // a control with a shown tip to another one thus uses the short reshow delay.
            const bool recent = isVisible() || std::chrono::steady_clock::now() - hiddenAt_ <
                                                   std::chrono::milliseconds(Delays[kTipDelayReshow]);
            if (isVisible()) HideTip();
            current_ = control;
            show_.start(std::max(recent ? Delays[kTipDelayReshow] : Delays[kTipDelayInitial], 0));
            break;
        }
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Hide:
            // A leave that arrives after another control was entered must not cancel that
            // control's wait.
            if (current_ == control) {
                HideTip();
                current_ = nullptr;
            }
            break;
        case QEvent::ToolTip:
            // Returning true ends the event here, so Qt does not show a tooltip of its own as
            // well.
            return true;  // this window shows the control's tip
        default: break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// c_ToolTip

c_ToolTip::~c_ToolTip() { delete tip_.data(); }

// The form owns the window as its parent. If the form destroys it, tip_ turns null and a later
// Create makes a new one.
bool c_ToolTip::Create(QWidget* parentForm) {
    if (!tip_) tip_ = new TipWindow(parentForm);
    return !tip_.isNull();
}

// Goes through Tools(), so even this const lookup may drop entries of destroyed controls. The
// pointer is good only until the list changes.
const TipWindow::Tool* c_ToolTip::TipToolInfo(QWidget* control) const {
    if (!tip_ || !control) return nullptr;
    for (const TipWindow::Tool& t : tip_->Tools())
        if (t.Control == control) return &t;
    return nullptr;
}

bool c_ToolTip::AddTool(QWidget* control, const std::string& text) {
    if (!tip_ || !control || TipToolInfo(control)) return false;
    tip_->Tools().push_back({control, text});
    // Counts one more than the text for a closing NUL: "Save" gives 5. The value only grows;
    // removing a tool does not lower it.
    longest_ = MaxOf(longest_, static_cast<int32_t>(text.size()) + 1);
    control->installEventFilter(tip_);
    return true;
}

bool c_ToolTip::RemoveTool(QWidget* control) {
    if (!tip_ || !TipToolInfo(control)) return false;
    auto& tools = tip_->Tools();
    tools.erase(std::remove_if(tools.begin(), tools.end(), [&](const auto& t) { return t.Control == control; }),
                tools.end());
    control->removeEventFilter(tip_);
    // Ends a tip that is shown or still waiting for the control just removed.
    if (tip_->Current() == control) tip_->HideTip();
    return true;
}

Color c_ToolTip::BackColor() const { return tip_ ? tip_->Back : Color(0); }
// Only stored here; ShowFor builds the palette from it, so a tip already on screen keeps its
// colour. The text colour works the same way.
void c_ToolTip::SetBackColor(Color c) {
    if (tip_) tip_->Back = c;
}
Color c_ToolTip::ForeColor() const { return tip_ ? tip_->Fore : Color(0); }
void c_ToolTip::SetForeColor(Color c) {
    if (tip_) tip_->Fore = c;
}

int32_t c_ToolTip::DelayTime(int32_t kind) const {
    if (!tip_) return 0;
    // Only the two low bits count, so kind 5 reads the reshow delay.
    const int32_t k = kind & 3;
    return tip_->Delays[static_cast<size_t>(k == kTipDelayAutomatic ? kTipDelayInitial : k)];
}

void c_ToolTip::SetDelayTime(int32_t kind, int32_t milliseconds) {
    if (!tip_) return;
    auto& d = tip_->Delays;
    switch (kind & 3) {
    case kTipDelayAutomatic:
        if (milliseconds < 0) {
            d = {kDefaultInitial, kDefaultReshow, kDefaultAutoPop, kDefaultInitial};
        } else {
            // 1000 ms sets initial 1000, auto-pop 10000 and reshow 200.
            d[kTipDelayInitial] = d[0] = milliseconds;
            // 214748364 is the largest time whose tenfold still fits 32 bits; beyond it the
            // auto-pop delay stays at the maximum.
            d[kTipDelayAutoPop] = milliseconds > 214748364 ? 2147483647 : milliseconds * 10;
            d[kTipDelayReshow] = milliseconds / 5;
        }
        break;
    case kTipDelayReshow: d[kTipDelayReshow] = milliseconds < 0 ? kDefaultReshow : milliseconds; break;
    case kTipDelayAutoPop: d[kTipDelayAutoPop] = milliseconds < 0 ? kDefaultAutoPop : milliseconds; break;
    case kTipDelayInitial: d[kTipDelayInitial] = d[0] = milliseconds < 0 ? kDefaultInitial : milliseconds; break;
    }
}

QWidget* c_ToolTip::hWnd() const { return tip_.data(); }

int32_t c_ToolTip::Margin(int32_t side) const {
    if (!tip_ || side < 0 || side > 3) return 0;
    return tip_->Margins[static_cast<size_t>(side)];
}

void c_ToolTip::SetMargin(int32_t side, int32_t value) {
    if (!tip_) return;
    std::array<int32_t, 4> rect = tip_->Margins;
    if (side >= 0 && side <= 3) rect[static_cast<size_t>(side)] = value;
    tip_->Margins = rect;
}

// The stored -1 reads as 65535. Only the low 16 bits are given back, so 70000 reads as 4464 while
// ShowFor still wraps at 70000.
int32_t c_ToolTip::MaxTipWidth() const { return tip_ ? (tip_->MaxWidth & 0xFFFF) : 0; }

void c_ToolTip::SetMaxTipWidth(int32_t width) {
    // Every width below 1 is stored as -1, which ShowFor and TipText treat as the one-line form.
    if (tip_) tip_->MaxWidth = width < 1 ? -1 : width;
}

// Counts through Tools(), so destroyed controls are not included.
int32_t c_ToolTip::ToolCount() const { return tip_ ? static_cast<int32_t>(tip_->Tools().size()) : 0; }

std::string c_ToolTip::ToolText(QWidget* control) const {
    const TipWindow::Tool* t = TipToolInfo(control);
    if (!t) return {};
    // Read back through a buffer of LongestText characters, up to its first NUL.
    std::string text = t->Text.substr(0, static_cast<size_t>(std::max<int32_t>(longest_ - 1, 0)));
    // longest_ is at least one more than any registered text, so the copy above is complete and
    // only a NUL shortens it: "ab", NUL, "cd" reads back as "ab".
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

void c_ToolTip::SetToolText(QWidget* control, const std::string& text) {
    if (!tip_ || !control) return;
    for (TipWindow::Tool& t : tip_->Tools()) {
        if (t.Control != control) continue;
        // Compared before the assignment below overwrites the old text.
        const bool changed = t.Text != text;
        t.Text = text;
        longest_ = MaxOf(longest_, static_cast<int32_t>(text.size()) + 1);
        // A shown tip whose text changes (another cell of a strip under the
        // pointer) comes up again below the pointer, not where it stood.
        if (tip_->isVisible() && tip_->Current() == control) {
            // Compares what the label displays, not the raw bytes, so setting the same text again
            // neither moves the tip nor restarts its time.
            if (tip_->text() != TipText(text, tip_->MaxWidth > 0))
                tip_->ShowFor(control, QCursor::pos() + QPoint(0, kBelowPointer));
        } else if (changed) {
            // Another cell after a click on one: its own tip comes up.
            tip_->Rearm(control);
        }
        // The loop must end here: ShowFor and Rearm read Tools(), which may remove entries from
        // the list being walked.
        return;
    }
}

} // namespace tme
