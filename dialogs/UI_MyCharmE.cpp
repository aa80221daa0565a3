/*
 * Runs a modal dialog whose handlers write each choice into the shared EmptyCharmSettings at once,
 * so a choice outlives the dialog even when it is cancelled. Slots 0 and 1 hold the size, 2 the
 * select flag, 3 the colour, 4 the shape and 5 the mask number. The constructor creates and
 * connects the controls, then loads them from these slots, correcting some on the way. On closing,
 * WriteResults copies the slots to DialogValues in another order.
 */
#include "dialogs/UI_MyCharmE.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "dialogs/UI_SelShp.h"
#include "dialogs/b_CharmBuild.h"
#include "dialogs/b_ShapeLibrary.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {
// One row for each colour button, in the same order. The drawing loop packs a row with its first
// byte lowest.
constexpr uint8_t kIconsCe[8][3] = {{196, 194, 196}, {252, 2, 4},   {252, 130, 4},   {4, 254, 4},
                                    {4, 130, 252},   {132, 254, 252}, {252, 254, 132}, {252, 130, 252}};
} // namespace

// Integer division drops the remainder at each step: a count of 14 gives 28000 / 300 = 93, then
// 46, while the height limit stays 93. The floor of 1 keeps the range in SizeChange valid, as
// std::clamp needs a lower bound no greater than the upper one.
int16_t EmptyCharmWidthLimit(int16_t fabricX) { return static_cast<int16_t>(std::max(1, fabricX * 2000 / 300 / 2)); }
int16_t EmptyCharmHeightLimit(int16_t fabricY) { return static_cast<int16_t>(std::max(1, fabricY * 2000 / 300)); }

// Reads leading spaces, a sign, digits and a fraction, and ignores what follows: "12abc" gives 12,
// while "" or "-" gives 0. Halves round to the even number in the default rounding mode, so "2.5"
// gives 2 and "3.5" gives 4.
int32_t EmptyCharmBoxValue(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    const bool neg = text[i] == '-';
    if (neg || text[i] == '+') ++i;
    double v = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        any = true;
        // Stops long digit strings early; the final clamp then yields 1000000, which still fits
        // the 32-bit result.
        if (v > 1e6) break;
    }
    if (i < text.size() && text[i] == '.') {
        double f = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, f /= 10) {
            v += (text[i] - '0') * f;
            any = true;
        }
    }
    if (!any) return 0;
    v = std::nearbyint(neg ? -v : v);
    return static_cast<int32_t>(std::clamp(v, -1e6, 1e6));
}

UI_MyCharmE::UI_MyCharmE() : ModalForm(true) {
    setWindowFlags(FixedDialogFlags());
    SetBackColor(this, kDesignBack);
    const int16_t shapeIds[6] = {0x1414, 0x1415, 0x1416, 0x1417, 0x1418, 0x15A7};
    for (int i = 0; i < 6; ++i) {
        auto* o = new QRadioButton(this);
        o->setObjectName(QStringLiteral("Shp%1").arg(i));
        SetTagId(o, TextId(shapeIds[i]));
        MoveTw(o, 150, 150 + 285 * i, 2400, 270);
        connect(o, &QRadioButton::clicked, this, [this, i] { ShpClick(i); });
        Shp[static_cast<size_t>(i)] = o;
    }
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        Btn[static_cast<size_t>(i)] = b;
    }
    Btn[0]->setText(QStringLiteral("Cancel"));
    SetTagId(Btn[0], TextId(0x200E));
    Btn[1]->setText(QStringLiteral("All right"));
    SetTagId(Btn[1], TextId(0x3801));
    Btn[2]->setText(QStringLiteral("\u2026"));
    MoveTw(Btn[2], 2610, 150 + 285 * 5, 360, 270);
    connect(Btn[0], &QPushButton::clicked, this, [this] { CloseWith(kCancel); });
    connect(Btn[1], &QPushButton::clicked, this, [this] { CloseWith(kAccept); });
    connect(Btn[2], &QPushButton::clicked, this, [this] { MaskChoose(); });
    const int16_t labelIds[2] = {0x2001, 0x2002};
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Lbl%1").arg(i));
        SetTagId(l, TextId(labelIds[i]));
        SetForeColor(l, kDesignText);
        MoveTw(l, 3150, 150 + 600 * i, 1800, 255);
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("TxtSiz%1").arg(i));
        MoveTw(t, 3150, 420 + 600 * i, 900, 285);
        connect(t, &QLineEdit::textChanged, this, [this, i] { SizeChange(i); });
        t->installEventFilter(this);
        TxtSiz[static_cast<size_t>(i)] = t;
    }
    Opt = new QCheckBox(this);
    Opt->setObjectName(QStringLiteral("Opt"));
    SetTagId(Opt, TextId(0x550E));
    MoveTw(Opt, 3150, 1380, 1800, 270);
    connect(Opt, &QCheckBox::clicked, this, [this] { OptClick(); });
    TxtIco1 = new PictureBox(this);
    TxtIco1->setObjectName(QStringLiteral("TxtIco1"));
    TxtIco1->Move(150, 1980, 2400, 225);
    TxtIco1->setCursor(Qt::PointingHandCursor);
    connect(TxtIco1, &PictureBox::MouseDown, this, [this](int16_t, int16_t, float x, float y) { IconMouseDown(x, y); });
    for (int i = 0; i < 8; ++i) {
        auto* c = new QRadioButton(this);
        c->setObjectName(QStringLiteral("TxtClr%1").arg(i));
        MoveTw(c, 150 + 300 * i, 2220, 285, 270);
        connect(c, &QRadioButton::clicked, this, [this, i] { ClrClick(i); });
        TxtClr[static_cast<size_t>(i)] = c;
    }

    // Radio buttons under one parent exclude each other by default, so without two groups picking
    // a colour would clear the shape.
    auto* shapes = new QButtonGroup(this);
    for (QRadioButton* b : Shp) shapes->addButton(b);
    auto* colours = new QButtonGroup(this);
    for (QRadioButton* b : TxtClr) colours->addButton(b);

    // Load.
    setWindowTitle(AnsiToQString(LangText(0x549F)));
    FormSkinApply(this);
    // A zero size counts as not yet set and starts at 10.
    for (size_t i = 0; i < 2; ++i)
        if (EmptyCharmSettings[i] == 0) EmptyCharmSettings[i] = 10;
    // textChanged is already connected, so filling the boxes runs SizeChange, which cuts a stored
    // size to the limit of the current fabric.
    TxtSiz[0]->setText(QString::number(EmptyCharmSettings[0]));
    TxtSiz[1]->setText(QString::number(EmptyCharmSettings[1]));
    ControlEventsOff = true;
    Opt->setChecked(EmptyCharmSettings[2] != 0);
    ControlEventsOff = false;
    // setChecked emits no clicked signal, so OptClick has not run and the boxes must be set here.
    for (QLineEdit* t : TxtSiz) t->setEnabled(EmptyCharmSettings[2] == 0);
    // The colour icons.
    TxtIco1->SetScaleMode(vbPixels);
    TxtIco1->SetBackColor(Color(0xE0E0E0));
    for (int k = 0; k < 8; ++k) {
        const Color c(static_cast<uint32_t>(kIconsCe[k][0] | (kIconsCe[k][1] << 8) | (kIconsCe[k][2] << 16)));
        TxtIco1->SetFillStyle(0);
        TxtIco1->SetFillColor(c);
        // Drawn in pixels at a pitch of 20, which at 15 twips per pixel equals the 300 twips
        // between the radio buttons below.
        TxtIco1->Circle(20.0f * k + 9.5f, 7.0f, 6.5f, c);
    }
    TxtIco1->PictureFromImage();
    TxtClr[static_cast<size_t>(std::clamp<int16_t>(EmptyCharmSettings[3], 0, 7))]->setChecked(true);
    // Tested before the clamp, so a stored shape of exactly 0 also resets the mask number to 1.
    if (EmptyCharmSettings[4] == 0) EmptyCharmSettings[5] = 1;
    EmptyCharmSettings[4] = std::clamp<int16_t>(EmptyCharmSettings[4], 0, 5);
    Shp[static_cast<size_t>(EmptyCharmSettings[4])]->setChecked(true);
    // Called directly because checking the button by code emits no clicked signal; this sets
    // whether the mask button is enabled.
    ShpClick(EmptyCharmSettings[4]);
    const float cw = 5100, ch = 3300;
    setFixedSize(PixelsX(cw), PixelsY(ch));
    // The two buttons lie evenly about the middle: 1200 to 2400 and 2700 to 3900 twips in a width
    // of 5100.
    MoveTw(Btn[0], cw * 0.5 - 1350, ch - 450, 1200, 300);
    MoveTw(Btn[1], cw * 0.5 + 150, ch - 450, 1200, 300);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

// Runs at every edit, so the stored size stays between 1 and the limit even while typing. With a
// limit of 46, "99" is stored and shown as 46, and an emptied box becomes 1.
void UI_MyCharmE::SizeChange(int i) {
    QLineEdit* box = TxtSiz[static_cast<size_t>(i)];
    const int32_t v = EmptyCharmBoxValue(QStringToAnsi(box->text()));
    const int16_t limit = i == 0 ? EmptyCharmWidthLimit(PatFabricX) : EmptyCharmHeightLimit(PatFabricY);
    const int16_t c = static_cast<int16_t>(std::clamp<int32_t>(v, 1, limit));
    EmptyCharmSettings[static_cast<size_t>(i)] = c;
    const QString shown = QString::number(c);
    if (box->text() != shown) {
        // Without the block, setText would emit textChanged and enter this method again.
        const QSignalBlocker block(box);
        box->setText(shown);
    }
    // Only a changed value moves the cursor to the front; "007" is merely rewritten as "7".
    if (c != v) box->setCursorPosition(0);
}

void UI_MyCharmE::OptClick() {
    // The sizes stay stored while their boxes are disabled, so clearing the option brings them
    // back into use.
    EmptyCharmSettings[2] = Opt->isChecked() ? 1 : 0;
    for (QLineEdit* t : TxtSiz) t->setEnabled(EmptyCharmSettings[2] == 0);
}

void UI_MyCharmE::ShpClick(int i) {
    EmptyCharmSettings[4] = static_cast<int16_t>(i);
    Shp[static_cast<size_t>(i)]->setChecked(true);
    Btn[2]->setEnabled(i == 5);
}

void UI_MyCharmE::ClrClick(int i) {
    EmptyCharmSettings[3] = static_cast<int16_t>(i);
    // Needed for clicks on the icon strip, which do not touch the radio button themselves.
    TxtClr[static_cast<size_t>(i)]->setChecked(true);
}

void UI_MyCharmE::IconMouseDown(float x, float y) {
    if (y >= 300) return;
    // Equals x / 300, so x = 750 gives icon 2. Rounding down turns a slightly negative x into -1,
    // which is rejected; a plain cast would pick icon 0.
    const int k = static_cast<int>(std::floor(x * 12 / 3600));
    if (k >= 0 && k <= 7) ClrClick(k);
}

void UI_MyCharmE::MaskChoose() {
    Btn[2]->setCursor(Qt::WaitCursor);
    ShapeListFill(4);
    const int16_t picked = ShapeChooserShow(17, std::string(), std::to_string(EmptyCharmSettings[5]));
    // List positions count from 1; a result outside the list leaves the previous mask in place.
    if (picked >= 1 && picked <= ShapeListCount()) {
        // The mask's own number (its file name).
        const int n = std::atoi(ShapeList[static_cast<size_t>(picked)].Name.c_str());
        // A name starting with 27 at position 3 stores 27; a name without a leading positive
        // number stores the position, 3.
        EmptyCharmSettings[5] = static_cast<int16_t>(n > 0 ? n : picked);
    }
    Btn[2]->unsetCursor();
}

void UI_MyCharmE::WriteResults(int choice) {
    DialogKind = choice == kAccept ? -1 : 0;
    DialogValues[0] = EmptyCharmSettings[2];
    DialogValues[1] = EmptyCharmSettings[0];
    DialogValues[2] = EmptyCharmSettings[1];
    DialogValues[3] = EmptyCharmSettings[3];
    // The sign separates the two kinds: mask 3 is passed as -3, outline 3 as 3.
    DialogValues[4] = EmptyCharmSettings[4] == 5 ? -EmptyCharmSettings[5] : EmptyCharmSettings[4];
}

bool UI_MyCharmE::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn && std::find(TxtSiz.begin(), TxtSiz.end(), box) != TxtSiz.end())
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    return ModalForm::eventFilter(watched, event);
}

void UI_MyCharmE::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[0]); });
}

} // namespace tme
