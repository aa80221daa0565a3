/*
 * Builds the four-button bar and turns a click into a number in DialogKind. The constructor takes
 * the kind from DialogKind and the place, width and starting button from DialogValues, so the
 * caller must fill these before creating the form. A click passes the button's index to CloseWith,
 * and WriteResults stores the choice in DialogKind, the variable that brought the kind in. Arrange
 * lays the buttons out again whenever the size changes.
 */
#include "core/UI_InpPtr.h"

#include <QPushButton>

#include "core/UI_Input.h"
#include "core/b_Controls.h"
#include "core/b_FormDressing.h"
#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "platform/Errors.h"

namespace tme {

namespace {

constexpr int16_t kPtrTxtCancel = TextId(0x200E);
constexpr int16_t kPtrTxtAccept = TextId(0x3801);


// Design size (twips): a bar of four buttons.
constexpr int32_t kBarW = 3960;
constexpr int32_t kBarH = 420;
constexpr int32_t kArrowW = 420;
constexpr int32_t kMargin = 60;

} // namespace

UI_InpPtr::UI_InpPtr() : ModalForm(true) {
    // Design: a bar without a title.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    QFont buttonFont(QStringLiteral("MS Sans Serif"));
    buttonFont.setPointSizeF(8.25);
    setFont(buttonFont);
    SetBackColor(this, kDesignBack);
    resize(PixelsX(kBarW), PixelsY(kBarH));

    // The arrows of the design font's characters 0xED and 0xEC.
    const QString captions[4] = {QStringLiteral("Cancel"), QStringLiteral("Accept"), QString(QChar(0x2199)),
                                 QString(QChar(0x2197))};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { CloseWith(i); });
        Btn[static_cast<size_t>(i)] = b;
    }
    SetTagId(Btn[0], kPtrTxtCancel);
    SetTagId(Btn[1], kPtrTxtAccept);
    QFont arrowFont = buttonFont;
    arrowFont.setPointSizeF(11);
    arrowFont.setBold(true);
    Btn[2]->setFont(arrowFont);
    Btn[3]->setFont(arrowFont);
    // The Tab key follows the order on screen, left arrow, Cancel, Accept, right arrow, which
    // differs from the index order.
    setTabOrder(Btn[2], Btn[0]);
    setTabOrder(Btn[0], Btn[1]);
    setTabOrder(Btn[1], Btn[3]);
    Arrange();

    // Load.
    FormSkinApply(this);
    // The kind must be read before DialogKind is set to -1 below. Kind 1 disables button 2, and
    // kind 3 disables both arrows.
    const auto arrows = PointerArrowsEnabled(DialogKind);
    Btn[2]->setEnabled(arrows[0]);
    Btn[3]->setEnabled(arrows[1]);
    DialogKind = -1;
    IgnoreErrors([&] {
        MoveTw(this, DialogValues[1], DialogValues[2], DialogValues[3] != 0 ? DialogValues[3] : -1);
    });
    IgnoreErrors([&] { FormBorderDraw(this); });
}

void UI_InpPtr::Arrange() {
    const int32_t w = TwipsX(width());
    const int32_t h = TwipsY(height());
    const int32_t bh = std::max<int32_t>(h - 2 * kMargin, 150);
    // Two edges and three gaps of one margin each, the arrows, then the rest.
    const int32_t inner = std::max<int32_t>(w - 5 * kMargin - 2 * kArrowW, 600);
    // At the design width 3960, inner is 3960 - 300 - 840 = 2820, so each text button gets 1410.
    // The left edges are then 60, 540, 2010 and 3480, and the last arrow ends one margin before
    // the right edge.
    const int32_t textW = inner / 2;
    int32_t x = kMargin;
    MoveTw(Btn[2], x, kMargin, kArrowW, bh);
    x += kArrowW + kMargin;
    MoveTw(Btn[0], x, kMargin, textW, bh);
    x += textW + kMargin;
    MoveTw(Btn[1], x, kMargin, textW, bh);
    x += textW + kMargin;
    MoveTw(Btn[3], x, kMargin, kArrowW, bh);
}

void UI_InpPtr::resizeEvent(QResizeEvent* event) {
    ModalForm::resizeEvent(event);
    Arrange();
    IgnoreErrors([&] { FormBorderDraw(this); });
}

// A choice outside 0..3 counts as 0, Cancel.
void UI_InpPtr::WriteResults(int choice) { DialogKind = static_cast<int16_t>(choice >= 0 && choice <= 3 ? choice : 0); }

void UI_InpPtr::FormActivate() {
    // A number outside 0..3 names no button and leaves the mouse pointer where it is.
    const int32_t b = DialogValues[0];
    if (b >= 0 && b <= 3) IgnoreErrors([&] { CursorToControl(Btn[static_cast<size_t>(b)]); });
}

} // namespace tme
