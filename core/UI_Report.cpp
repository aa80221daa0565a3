/*
 * Shows a text report in a read-only box above a close button and keeps both fitted to the window.
 * The constructor and each handled resize go through Arrange, which takes the places from
 * ReportLayoutFor. Closing by the button only hides the window, so the text from the last
 * SetReport is still there when it is shown again.
 */
#include "core/UI_Report.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

#include "core/b_Controls.h"
#include "core/b_FormDressing.h"
#include "core/c_Lang.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

constexpr int16_t kTxtReport = TextId(0x3200);
constexpr int16_t kTxtClose = TextId(0x3230);


} // namespace

// An area of 7200 x 6000 gives a text box of 7200 x 5400 and a button at 3000, 5550. The box
// shrinks to 0 in a small area and never gets a negative size.
ReportLayout ReportLayoutFor(int32_t clientW, int32_t clientH) {
    ReportLayout l;
    l.TxtWidth = std::max<int32_t>(clientW, 0);
    l.TxtHeight = std::max<int32_t>(clientH - 600, 0);
    l.BtnLeft = (clientW - 1200) / 2;
    l.BtnTop = clientH - 450;
    return l;
}

std::string ReportCaption(const std::string& title) { return title + " - [" + LangText(kTxtReport) + "]"; }

UI_Report::UI_Report(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Design.
    setWindowTitle(AnsiToQString(LangText(kTxtReport)));
    SetBackColor(this, kDesignBack);
    resize(PixelsX(7200), PixelsY(6000));

    Txt = new QPlainTextEdit(this);
    Txt->setObjectName(QStringLiteral("Txt"));
    Txt->setReadOnly(true);
    Txt->setLineWrapMode(QPlainTextEdit::NoWrap);
    Txt->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSizeF(9.0);
    Txt->setFont(mono);
    SetForeColor(Txt, kDesignText);
    // Without tracking, Qt reports mouse moves only while a button is held, and eventFilter would
    // miss a pointer that merely passes over. The viewport is the widget that receives these
    // moves.
    Txt->viewport()->setMouseTracking(true);
    Txt->viewport()->installEventFilter(this);

    auto* b = new QPushButton(QStringLiteral("Close"), this);
    b->setObjectName(QStringLiteral("Btn0"));
    SetTagId(b, kTxtClose);
    b->setDefault(true);
    connect(b, &QPushButton::clicked, this, &QWidget::hide);
    Btn[0] = b;

    // Load.
    FormSkinApply(this);
    Arrange();
}

void UI_Report::SetReport(const std::string& text) { Txt->setPlainText(ScreenLines(AnsiToQString(text))); }

void UI_Report::Arrange() {
    const ReportLayout l = ReportLayoutFor(TwipsX(width()), TwipsY(height()));
    MoveTw(Txt, 0, 0, l.TxtWidth, l.TxtHeight);
    MoveTw(Btn[0], l.BtnLeft, l.BtnTop, 1200, 300);
}

void UI_Report::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // setMinimumSize and resize below can trigger this handler again. The nested call returns
    // here, and the outer one arranges the controls once the final size is set.
    if (arranging_) return;
    arranging_ = true;
    // The outer size is held to at least kReportMinSize each way.
    const int frameW = frameGeometry().width() - width();
    const int frameH = frameGeometry().height() - height();
    // The limit applies to the outer size, but Qt's minimum applies to the client area, so the
    // frame is taken off. At 15 twips per pixel, 5400 is 360 pixels; a frame 8 pixels wide leaves
    // 352.
    const int minW = PixelsX(kReportMinSize) - frameW;
    const int minH = PixelsY(kReportMinSize) - frameH;
    setMinimumSize(std::max(minW, 1), std::max(minH, 1));
    if (width() < minW || height() < minH) resize(std::max(width(), minW), std::max(height(), minH));
    Arrange();
    arranging_ = false;
}

void UI_Report::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example after a minimized window is
    // restored, and must not move the mouse pointer.
    if (event->spontaneous()) return;
    // The move waits for the event loop, and the window may have been hidden again by then.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) CursorToControl(Btn[0]);
    });
}

bool UI_Report::eventFilter(QObject* watched, QEvent* event) {
    // The pointer over the report gives it the focus, so the wheel scrolls it.
    if (watched == Txt->viewport() && event->type() == QEvent::MouseMove && isActiveWindow() && !Txt->hasFocus())
        Txt->setFocus(Qt::MouseFocusReason);
    // The event is passed on after the focus change, so selecting text with the mouse still works.
    return QWidget::eventFilter(watched, event);
}

} // namespace tme
