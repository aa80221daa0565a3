#include "dialogs/UI_SrtPal.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ListTabs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/b_ListStrips.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_Redraw.h"

namespace tme {

namespace {

constexpr int16_t kTxtCaptionSrtPal = TextId(0x2F00);
constexpr int16_t kTxtHintSrtPal = TextId(0x2F01);
constexpr int16_t kTxtAllRightSrtPal = TextId(0x3801);
constexpr int16_t kUserOrder = 10;

} // namespace

UI_SrtPal::UI_SrtPal() : ModalForm(true) {
    Instance = this;
    setWindowTitle(QStringLiteral("Palette order"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(8.25);
    setFont(formFont);
    SetBackColor(this, kDesignBack);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    Lbl = new QLabel(QStringLiteral("Drag"), this);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    SetForeColor(Lbl, kDesignText);
    SetTagId(Lbl, kTxtHintSrtPal);
    Prv = new PictureBox(this);
    Prv->setObjectName(QStringLiteral("Prv"));
    Prv->SetBackColor(RGB(255, 255, 255));
    Pal = new QListWidget(Prv);
    Pal->setObjectName(QStringLiteral("Pal"));
    Pal->setFrameShape(QFrame::NoFrame);
    Pal->setMouseTracking(true);
    Pal->setSelectionMode(QAbstractItemView::NoSelection);
    Pal->viewport()->installEventFilter(this);
    Btn = new QPushButton(QStringLiteral("All right"), this);
    Btn->setObjectName(QStringLiteral("Btn0"));
    SetTagId(Btn, kTxtAllRightSrtPal);
    connect(Btn, &QPushButton::clicked, this, [this] { CloseWith(1); });

    // Load.
    setWindowTitle(AnsiToQString(LangText(kTxtCaptionSrtPal)));
    FormSkinApply(this);
    PalStripOrder = kUserOrder;
    OrderRowKind.clear();
    auto object = ObjectOfWindowIfAny(CurrentWindow);
    if (object) {
        object->ColorSort();
        const QFontMetrics fm(Pal->font());
        double w0 = 0, w1 = 0;
        for (int16_t i = 1; i <= PenCount; ++i) {
            const int16_t p = object->ColorPenFromPos(i);
            if (p < 1 || p > PenCount) continue;
            const PalEnt& pen = Pens[static_cast<size_t>(p)];
            const std::string c0 = " " + std::to_string(p);
            const std::string c1 = pen.MakerCode[1] + " " + pen.FlossNo[1];
            w0 = std::max(w0, fm.horizontalAdvance(AnsiToQString(c0)) * double(TwipsPerPixelX));
            w1 = std::max(w1, fm.horizontalAdvance(AnsiToQString(c1)) * double(TwipsPerPixelX));
            ListAddItem(Pal, c0 + "\t" + c1 + "\t" + pen.FlossName[1], pen.Colors[1].ToLong() & 0xFFFFFF);
            OrderRowKind.push_back(pen.Kind[1]);
        }
        const double blank = fm.horizontalAdvance(QLatin1Char(' ')) * double(TwipsPerPixelX);
        const int32_t s0 = ListTabStopFor(w0, blank);
        ListTabStopsSet(Pal, {});
        ListTabStopsSet(Pal, {s0, ListTabStopFor(w1, blank) + s0});
    }
    StripTop[5] = -1;
    DialogOpen[6] = -1;
    DragRow = -1;
    resize(PixelsX(5445), PixelsY(6000));
    IgnoreErrors([&] { PlaceOverMainForm(); });
    // The swatch strip beside the list, drawn by the main timer while the
    // dialog is open.
    ListStripRegister(5, {Pal, Prv, StripKindsOf(OrderRowKind), {}});
}

UI_SrtPal::~UI_SrtPal() {
    ListStripRegister(5, {});
    DialogOpen[6] = 0;
    if (Instance == this) Instance = nullptr;
}

void UI_SrtPal::resizeEvent(QResizeEvent* event) {
    ModalForm::resizeEvent(event);
    if (WidthTw(this) < 5445 || HeightTw(this) < 4650) {
        resize(std::max(width(), PixelsX(5445)), std::max(height(), PixelsY(4650)));
        return;
    }
    IgnoreErrors([&] { FormBorderDraw(this); });
    const int32_t cw = ClientWidth(this, true), ch = ClientHeight(this, true);
    MoveTw(Lbl, 150, 60, cw - 300, 225);
    MoveTw(Pal, 480, 0, cw - 780, ch - 900);
    Prv->Move(150, 300, static_cast<float>(cw - 300), static_cast<float>(ch - 900));
    StripTop[5] = -1;
    MoveTw(Btn, (cw - 1200) / 2, ch - 450, 1200, 300);
}

void UI_SrtPal::Press(double yTw) {
    Pal->setCursor(Qt::SizeVerCursor);
    const int32_t row = ListRowAt(Pal, yTw, 195.0);
    if (DragRow < 0) {
        if (row >= 0) DragRow = static_cast<int16_t>(row);
        return;
    }
    if (row < 0 || row == DragRow) return;
    // The two rows exchange texts, colours and kinds.
    const std::string t = ListText(Pal, row);
    const int32_t d = ListItemData(Pal, row);
    ListTextSet(Pal, row, ListText(Pal, DragRow));
    ListItemDataSet(Pal, row, ListItemData(Pal, DragRow));
    ListTextSet(Pal, DragRow, t);
    ListItemDataSet(Pal, DragRow, d);
    if (static_cast<size_t>(std::max<int32_t>(row, DragRow)) < OrderRowKind.size())
        std::swap(OrderRowKind[static_cast<size_t>(row)], OrderRowKind[static_cast<size_t>(DragRow)]);
    DragRow = static_cast<int16_t>(row);
    StripTop[5] = -1;
}

void UI_SrtPal::Release() {
    DragRow = -1;
    Pal->unsetCursor();
}

void UI_SrtPal::WriteResults(int choice) {
    ListStripRegister(5, {});
    DialogOpen[6] = 0;
    if (choice != 1) return;
    auto object = ObjectOfWindowIfAny(CurrentWindow);
    if (!object) return;
    object->ClassSetData(0, 0);
    std::vector<int16_t> order{0};
    for (int32_t r = 0; r < Pal->count() && r < PenCount; ++r) {
        const std::string t = ListText(Pal, r);
        order.push_back(static_cast<int16_t>(LeadingValue(t.substr(0, t.find('\t')))));
    }
    if (static_cast<int16_t>(order.size()) == PenCount + 1) PenOrder = order;
    object->ClassGetData();
    object->ColorSort();
    Redraw(*object, 0, 0);
    WindowFlagsSet(CurrentWindow, 1, false);
}

void UI_SrtPal::FormActivate() { IgnoreErrors([&] { CursorToControl(Btn); }); }

bool UI_SrtPal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Pal->viewport()) {
        auto* m = dynamic_cast<QMouseEvent*>(event);
        if (m && event->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            Press(m->position().y() * TwipsPerPixelY);
            return true;
        }
        if (m && event->type() == QEvent::MouseMove) {
            if ((m->buttons() & Qt::LeftButton) != 0) Press(m->position().y() * TwipsPerPixelY);
            else if (!Pal->hasFocus()) Pal->setFocus();
            return true;
        }
        if (m && event->type() == QEvent::MouseButtonRelease) {
            Release();
            return true;
        }
    }
    return ModalForm::eventFilter(watched, event);
}

void PaletteOrderDialogShow() {
    if (!ObjectOfWindowIfAny(CurrentWindow)) return;
    UI_SrtPal form;
    form.Run();
}

} // namespace tme
