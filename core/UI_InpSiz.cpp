/*
 * Shows two linked number fields and keeps them within their limits while the user types. The
 * constructor reads DialogInts[0..3] into fields_, which stays the reference for every later
 * check. Each text change runs TxtChange, which lets SizeFieldChange correct both texts, writes
 * them back and switches the Accept button. WriteResults puts the final numbers over
 * DialogInts[0..1]. ControlsLoading is a shared flag that stops the form's own setText calls from
 * being handled as typing.
 */
#include "core/UI_InpSiz.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/b_Controls.h"
#include "core/b_FormDressing.h"
#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

constexpr int16_t kSizTxtTitle = TextId(0x3400);
constexpr int16_t kSizTxtWidth = TextId(0x3401);
constexpr int16_t kSizTxtHeight = TextId(0x3402);
constexpr int16_t kSizTxtKeepRatio = TextId(0x3403);
constexpr int16_t kSizTxtCancel = TextId(0x360E);
constexpr int16_t kSizTxtAccept = TextId(0x360F);


// Design client size and places (twips).
constexpr int32_t kClientW = 4200;
constexpr int32_t kClientH = 2040;

std::string AnsiOf(const QLineEdit* box) { return QStringToAnsi(box->text()); }

} // namespace

UI_InpSiz::UI_InpSiz() : ModalForm(true) {
    // Design.
    setWindowTitle(QStringLiteral("Size"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(9.75);
    setFont(formFont);
    SetBackColor(this, kDesignBack);
    setFixedSize(PixelsX(kClientW), PixelsY(kClientH));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(BuiltInPicture(0));
    MoveTw(Image1, 60, 60, 960, 960);

    const char* const designLabels[2] = {"Width", "Height"};
    const int16_t labelTags[2] = {kSizTxtWidth, kSizTxtHeight};
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(QString::fromLatin1(designLabels[i]), this);
        l->setObjectName(QStringLiteral("Lbl%1").arg(i));
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        SetForeColor(l, kDesignText);
        SetTagId(l, labelTags[i]);
        MoveTw(l, 1200, 225 + 450 * i, 1200, 315);
        Lbl[static_cast<size_t>(i)] = l;

        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("Txt%1").arg(i));
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Six characters hold the leading blank of SizeNumberText and the five digits of the
        // largest 16-bit value, as in " 32767".
        t->setMaxLength(6);
        // The filter sees the keys before the box does, which lets eventFilter drop unwanted
        // characters.
        t->installEventFilter(this);
        MoveTw(t, 2460, 225 + 450 * i, 1140, 315);
        connect(t, &QLineEdit::textChanged, this, [this, i] { TxtChange(i); });
        Txt[static_cast<size_t>(i)] = t;
    }

    Kar = new QCheckBox(QStringLiteral("Keep aspect ratio"), this);
    Kar->setObjectName(QStringLiteral("Kar"));
    Kar->setChecked(true);
    SetForeColor(Kar, kDesignText);
    SetTagId(Kar, kSizTxtKeepRatio);
    MoveTw(Kar, 1200, 1110, 2800, 300);

    QFont buttonFont(QStringLiteral("MS Sans Serif"));
    buttonFont.setPointSizeF(8.25);
    const char* const designCaptions[2] = {"Cancel", "Accept"};
    const int16_t buttonTags[2] = {kSizTxtCancel, kSizTxtAccept};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(designCaptions[i]), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        b->setFont(buttonFont);
        SetTagId(b, buttonTags[i]);
        MoveTw(b, 750 + 1500 * i, kClientH - 450, 1200, 300);
        connect(b, &QPushButton::clicked, this, [this, i] { CloseWith(i); });
        Btn[static_cast<size_t>(i)] = b;
    }
    // Accept stays off until TxtChange finds a value that differs from the start size. Filling the
    // fields below doesn't count, because ControlsLoading is set then.
    Btn[1]->setEnabled(false);
    Btn[1]->setDefault(true);
    setTabOrder(Txt[0], Txt[1]);
    setTabOrder(Txt[1], Kar);
    setTabOrder(Kar, Btn[0]);
    setTabOrder(Btn[0], Btn[1]);

    // Load.
    setWindowTitle(AnsiToQString(LangText(kSizTxtTitle)));
    FormSkinApply(this);
    IgnoreErrors([&] { PictureLoad(Image1, SkinFolder() + "img-ask.png"); });
    // setText emits textChanged at once. Without the flag, filling the first field would run
    // TxtChange while the second is still empty, and the aspect ratio would be applied to
    // half-loaded fields.
    ControlsLoading = -1;
    fields_ = SizeFieldsFor(DialogInts[0], DialogInts[1], DialogInts[2], DialogInts[3]);
    Txt[0]->setText(AnsiToQString(SizeNumberText(fields_.Initial[0])));
    Txt[1]->setText(AnsiToQString(SizeNumberText(fields_.Initial[1])));
    ControlsLoading = 0;
    IgnoreErrors([&] {
        const int32_t cw = ClientWidth(this, true);
        const int32_t ch = ClientHeight(this, true);
        // The pair spans 1350 twips on either side of the middle, with a gap of 300 between the
        // buttons. For a client width of 4200 this gives the design places 750 and 2250; any other
        // width keeps them centred.
        MoveTw(Btn[0], cw / 2 - 1350, ch - 450, 1200, 300);
        MoveTw(Btn[1], cw / 2 + 150, ch - 450, 1200, 300);
    });
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

// With a start size of 200 x 100 and the ratio kept, typing 300 as the width sets the height to
// 150. Emptying the width field reads as 0, so the starting value " 200" comes back at once.
void UI_InpSiz::TxtChange(int i) {
    if (ControlsLoading) return;
    std::array<std::string, 2> texts{AnsiOf(Txt[0]), AnsiOf(Txt[1])};
    const bool changed = SizeFieldChange(fields_, i, Kar->isChecked(), texts);
    ControlsLoading = -1;
    for (size_t k = 0; k < 2; ++k) {
        const QString shown = AnsiToQString(texts[k]);
        // Only a text that differs is written, since setText moves the cursor to the end and would
        // disturb typing in the middle of a number.
        if (Txt[k]->text() != shown) Txt[k]->setText(shown);
    }
    ControlsLoading = 0;
    Btn[1]->setEnabled(changed);
}

void UI_InpSiz::WriteResults(int choice) {
    const std::array<std::string, 2> texts{AnsiOf(Txt[0]), AnsiOf(Txt[1])};
    // SizeTextValue returns 32 bits while DialogInts holds 16, so the value is clamped before the
    // cast to keep it from wrapping. The numbers are written on Cancel too; DialogKind tells the
    // caller whether to use them.
    for (size_t k = 0; k < 2; ++k)
        DialogInts[k] = static_cast<int16_t>(std::clamp<int32_t>(SizeTextValue(texts[k]), -32768, 32767));
    // Accepting an unchanged size gives 0, the same as Cancel.
    DialogKind = choice == kAccept && SizeChanged(fields_, texts) ? -1 : 0;
}

void UI_InpSiz::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Txt[0]); });
}

bool UI_InpSiz::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (box == Txt[0] || box == Txt[1])) {
        if (event->type() == QEvent::FocusIn) {
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            const int k = key->key();
            // Enter, Escape and Tab carry a control character as their text, so the digit test
            // below would swallow them. They're let through to keep the default button, closing
            // and field changes working.
            const bool passes = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape ||
                                k == Qt::Key_Tab || k == Qt::Key_Backtab;
            // Only digits and Backspace reach the field.
            if (!passes && !text.isEmpty()) {
                const QChar c = text.at(0);
                // Returning true ends the event here, so the box never receives the character.
                if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QChar(8)) return true;
            }
        }
    }
    return ModalForm::eventFilter(watched, event);
}

} // namespace tme
