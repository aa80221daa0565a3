/*
 * Runs a modal dialog in which choosing a pen redraws a stitch-length histogram with its text
 * summary, and moving the mouse over the bars reads out a single bar. The constructor builds the
 * controls, fills the pen list and makes the first choice itself; later choices arrive by signal,
 * and mouse and focus events through the event filter. The parts share the pattern object's static
 * histogram data: ClassGetEmbHisto is called before the summary is made, and the mouse readout
 * uses the same data afterwards.
 */
#include "embroidery/UI_EmbHisto.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/c_Lang.h"
#include "embroidery/b_EmbConvert.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_CellSymbols.h"

namespace tme {

namespace {

// The layout is in twips; at 15 twips to a pixel the client area is 480 by 360 pixels.
constexpr int32_t kEmbHistoClientW = 7200;
constexpr int32_t kEmbHistoClientH = 5400;

} // namespace

UI_EmbHisto::UI_EmbHisto(c_Object& object) : ModalForm(true), object_(object) {
    setWindowTitle(QStringLiteral("Histogram"));
    SetBackColor(this, kDesignBack);
    setFixedSize(PixelsX(kEmbHistoClientW), PixelsY(kEmbHistoClientH));
    Pen = new QComboBox(this);
    Pen->setObjectName(QStringLiteral("Pen"));
    MoveTw(Pen, 120, 120, 4200, 315);
    Col = new PictureBox(this);
    Col->setObjectName(QStringLiteral("Col"));
    MoveTw(Col, 4440, 120, 315, 315);
    Prv = new PictureBox(this);
    Prv->setObjectName(QStringLiteral("Prv"));
    // Without tracking, Qt reports mouse moves only while a button is held, and the readout would
    // not follow the pointer.
    Prv->setMouseTracking(true);
    Prv->installEventFilter(this);
    MoveTw(Prv, 120, 600, 6960, 2400);
    Sld = new QFrame(this);
    Sld->setObjectName(QStringLiteral("Sld"));
    Sld->setFrameShape(QFrame::VLine);
    Sld->hide();
    Lbl = new QLabel(this);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    SetForeColor(Lbl, kDesignText);
    MoveTw(Lbl, 4920, 120, 2160, 315);
    Res = new QPlainTextEdit(this);
    Res->setObjectName(QStringLiteral("Res"));
    Res->setReadOnly(true);
    Res->installEventFilter(this);
    MoveTw(Res, 120, 3120, 6960, 1620);
    Btn = new QPushButton(QStringLiteral("All right"), this);
    Btn->setObjectName(QStringLiteral("Btn"));
    SetTagId(Btn, TextId(0x3801));
    MoveTw(Btn, kEmbHistoClientW / 2 - 600, kEmbHistoClientH - 480, 1200, 330);
    connect(Btn, &QPushButton::clicked, this, [this] { CloseWith(0); });
    setMouseTracking(true);

    // Load.
    setWindowTitle(AnsiToQString(LangText(TextId(0x5600))));
    FormSkinApply(this);
    // The first item added becomes the current row by itself. The flag and the late connect below
    // keep that from starting a drawing, so PenChosen(0) is called explicitly once the list is
    // complete.
    loading_ = true;
    Pen->addItem(AnsiToQString(LangText(TextId(0x5602)) + " "), 0);
    for (int16_t i = 1; i <= object_.PenCount && static_cast<size_t>(i) < object_.Pens.size(); ++i) {
        // The label shows the position i while the row's data keeps the pen index p, and the two
        // can differ: if position 1 holds pen 7, the row reads "1 - ..." and stores 7. Positions
        // without a valid pen are skipped.
        const int16_t p = object_.ColorPenFromPos(i);
        if (p < 0 || static_cast<size_t>(p) >= object_.Pens.size()) continue;
        const PalEnt& pen = object_.Pens[static_cast<size_t>(p)];
        Pen->addItem(AnsiToQString(std::to_string(i) + " - " + pen.MakerCode[1] + " " + pen.FlossNo[1] + " " +
                                   pen.FlossName[1]),
                     p);
    }
    connect(Pen, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int row) { PenChosen(row); });
    loading_ = false;
    PenChosen(0);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

void UI_EmbHisto::PenChosen(int row) {
    if (loading_ || row < 0) return;
    const int16_t p = static_cast<int16_t>(Pen->itemData(row).toInt());
    if (p != 0 && static_cast<size_t>(p) < object_.Pens.size()) {
        // The pen's colour with its symbol (or its number) in the contrasting colour.
        const PalEnt& pen = object_.Pens[static_cast<size_t>(p)];
        Col->SetBackColor(pen.Colors[1]);
        Col->Cls();
        const int16_t code = PenNumbersShown() ? p : pen.Symbol;
        CellSymbolDraw(*Col, 0.0f, 0.0f, Col->ScaleWidth(), Col->ScaleHeight(), pen.SymbolFont, code,
                       ContrastColor(pen.Colors[1]), pen.Colors[1].ToLong());
        Col->Refresh();
    }
    // This call must come before the summary, which reads the static histogram and statistics.
    // Index 0, from the first row, stands for all pens.
    object_.ClassGetEmbHisto(*Prv, p);
    Prv->Refresh();
    Res->setPlainText(AnsiToQString(EmbHistoSummary(c_Object::EmbHistogram, c_Object::EmbHistoStats)));
}

void UI_EmbHisto::PreviewMouseAt(int x) {
    // The marker line is a sibling of the histogram and not its child, so the histogram's own
    // position is added to x.
    Sld->setGeometry(Prv->x() + x, Prv->y(), 1, Prv->height());
    Sld->show();
    // n is the last valid index. With 41 entries it is 40, and a k of -1 or 41 gives a count of 0;
    // an empty histogram makes n -1, so no k passes the test.
    const int32_t n = static_cast<int32_t>(c_Object::EmbHistogram.size()) - 1;
    const int32_t k = EmbHistoBarAt(x, Prv->width(), 1.0, n, object_.EmbStitchCount > 0);
    const int32_t count = k >= 0 && k <= n ? c_Object::EmbHistogram[static_cast<size_t>(k)] : 0;
    Lbl->setText(AnsiToQString(LangText(0x5601, std::to_string(count), EmbHistoLengthText(k))));
}

// The dialog only shows data, so closing it has no result to hand over.
void UI_EmbHisto::WriteResults(int) {}

void UI_EmbHisto::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn); });
}

// The events are observed and then passed on to the base class, so the controls still react to
// them normally.
bool UI_EmbHisto::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Prv && event->type() == QEvent::MouseMove) {
        PreviewMouseAt(static_cast<int>(static_cast<QMouseEvent*>(event)->position().x()));
    } else if (watched == Prv && event->type() == QEvent::Leave) {
        Sld->hide();
        Lbl->clear();
    } else if (watched == Res && event->type() == QEvent::FocusIn) {
        Res->selectAll();
    }
    return ModalForm::eventFilter(watched, event);
}

void EmbHistoShow(c_Object& object) {
    // The form keeps a reference to the object, which therefore has to live until Run returns.
    UI_EmbHisto form(object);
    form.Run();
}

} // namespace tme
