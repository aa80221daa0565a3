// The 3-D view dialog.
#include "dialogs/UI_Biscornu.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_PictureEffects.h"
#include "render/b_View3D.h"

namespace tme {

namespace {

constexpr int16_t kTxtCancelBisc = TextId(0x3801);
constexpr int16_t kTxtCopyBisc = TextId(0x110A);
constexpr int16_t kTxtWaitBisc = TextId(0x3A0E);
constexpr int16_t kTxtNotDrawnBisc = TextId(0x2027);

// The button icons, 20 x 20 on magenta (the transparent key), as the
// buttons show them: the key colour made transparent.
QIcon BiscornuIcon(int index) {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    QPainter p(&img);
    // Without this, smoothed edge pixels would be blends of ink and magenta; they would miss the
    // exact key test below and stay visible as a pink fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(32, 32, 96);
    p.setPen(QPen(ink, 1));
    switch (index) {
    case 9:   // two diagonal arrows
        p.drawLine(3, 16, 16, 3);
        p.drawLine(16, 3, 11, 3);
        p.drawLine(16, 3, 16, 8);
        p.drawLine(3, 16, 8, 16);
        p.drawLine(3, 16, 3, 11);
        break;
    case 8:   // a dither from light to dark
        // Where y % 4 is 0 the row is solid from x = 3; where it is 3, only from x = 15, with
        // every second pixel before that. The ragged start makes the dither, and the colour
        // switches from light to dark at x = 10.
        for (int y = 2; y < 18; ++y)
            for (int x = 2; x < 18; ++x)
                if ((x + y) % 2 == 0 || x > 2 + (y % 4) * 4) img.setPixel(x, y, x < 10 ? qRgb(200, 200, 220) : qRgb(32, 32, 96));
        break;
    default: {  // 4 flat, 5 one wave, 6 two waves, 7 one arch
        QPolygon top, bottom;
        // Two copies of one curve, 7 pixels apart, closed by the lines at both ends. For the arch,
        // dy is 2 at the ends and about -3 in the middle, so the top edge runs from y = 8 up to 3
        // and back.
        for (int x = 2; x <= 17; ++x) {
            const double t = (x - 2) / 15.0;
            double dy = 0;
            if (index == 5) dy = 3 * std::sin(t * 2 * 3.14159);
            if (index == 6) dy = 3 * std::sin(t * 4 * 3.14159);
            if (index == 7) dy = -5 * std::sin(t * 3.14159) + 2;
            top << QPoint(x, int(std::lround(6 + dy)));
            bottom << QPoint(x, int(std::lround(13 + dy)));
        }
        p.drawPolyline(top);
        p.drawPolyline(bottom);
        p.drawLine(top.first(), bottom.first());
        p.drawLine(top.last(), bottom.last());
        break;
    }
    }
    p.end();
    QImage alpha = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (alpha.pixel(x, y) == qRgb(255, 0, 255)) alpha.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QIcon(QPixmap::fromImage(alpha));
}

int16_t BiscornuCaptionId(int16_t kind) {
    switch (kind) {
    case 1: return TextId(0x4101);
    case 2: return TextId(0x4102);
    case 6: return TextId(0x4104);
    default: return TextId(0x4103);
    }
}

} // namespace

// For kind 6 a margin is kept for the tool buttons: 660 on the left (150 + 360 + 150) or 465 on
// top (150 + 315). A vertical view of 4500 x 2910 gives a client of 5160 x 3360 with the preview
// at 660, 0; a narrower picture is centred in the width the margin leaves.
BiscornuLayout BiscornuLayoutFor(int16_t kind, bool vertical, float prvWidth, float prvHeight) {
    BiscornuLayout l;
    const float leftPad = kind == 6 && vertical ? 660.0f : 0.0f;
    const float topPad = kind == 6 && !vertical ? 465.0f : 0.0f;
    const float w = std::max(prvWidth + leftPad, 4500.0f);
    l.PrvLeft = leftPad + (w - leftPad - prvWidth) / 2;
    l.PrvTop = topPad;
    l.ClientW = static_cast<int32_t>(std::lround(w));
    l.ClientH = static_cast<int32_t>(std::lround(std::max(prvHeight + topPad, 2910.0f) + 450.0f));
    // 4200 is the button row: 2700 for Copy, a gap of 300 and 1200 for Cancel. In a client 5160
    // wide, Copy starts at 480 and Cancel at 3480.
    const float x = (l.ClientW - 4200) / 2.0f, y = static_cast<float>(l.ClientH - 450);
    l.BtnLeft[1] = x;
    l.BtnTop[1] = y;
    l.BtnLeft[0] = x + 3000.0f;
    l.BtnTop[0] = y;
    l.BtnLeft[2] = 150.0f;
    l.BtnTop[2] = 150.0f;
    // Buttons 3 to 9 follow button 2 at a step of 345 down or 390 across; the last one then starts
    // at 2565 or 2880.
    for (int i = 3; i <= 9; ++i) {
        if (vertical) {
            l.BtnLeft[static_cast<size_t>(i)] = 150.0f;
            l.BtnTop[static_cast<size_t>(i)] = 150.0f + 345.0f * float(i - 2);
        } else {
            l.BtnLeft[static_cast<size_t>(i)] = 150.0f + 390.0f * float(i - 2);
            l.BtnTop[static_cast<size_t>(i)] = 150.0f;
        }
    }
    return l;
}

UI_Biscornu::UI_Biscornu() : ModalForm(true) {
    setWindowTitle(QStringLiteral("Biscornu"));
    setWindowFlags(FixedDialogFlags());
    SetBackColor(this, kDesignBack);
    Prv = new PictureBox(this);
    Prv->setObjectName(QStringLiteral("Prv"));
    SetTag(Prv, "-");
    for (int i = 0; i < 10; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        // Buttons 2 and 3 get arrow characters from ArrangeDialog instead, since theirs change
        // with the orientation.
        if (i >= 4) {
            b->setIcon(BiscornuIcon(i));
            b->setIconSize(QSize(PixelsX(300) - 4, PixelsY(300) - 4));
        }
        MoveTw(b, 150, 150, i == 1 ? 2700 : i == 0 ? 1200 : 360, i <= 1 ? 300 : 315);
        connect(b, &QPushButton::clicked, this, [this, i] { BtnClick(i); });
        Btn[static_cast<size_t>(i)] = b;
    }
    Btn[0]->setText(QStringLiteral("Cancel"));
    SetTagId(Btn[0], kTxtCancelBisc);
    Btn[1]->setText(QStringLiteral("Copy to clipboard"));
    SetTagId(Btn[1], kTxtCopyBisc);

    // Load.
    ViewKind = DialogKind;
    ViewTitle = LangText(BiscornuCaptionId(ViewKind));
    setWindowTitle(AnsiToQString(ViewTitle));
    FormSkinApply(this);
    // The notice stays up during the first drawing. Draw turns a RuntimeError into a message, so
    // the call that takes the notice down is still reached.
    FloatMsgShow(1, LangText(kTxtWaitBisc));
    PerspVertical = true;
    PerspViewpoint = 5;
    PerspShape = 0;
    PerspShaded = false;
    Prv->SetBackColor(Color(0));
    Draw();
    FloatMsgShow(0, std::string());
    // Has to follow Draw, because the layout is computed from the preview's size at that moment.
    ArrangeDialog();
}

void UI_Biscornu::Draw() {
    DrawError.clear();
    try {
        View3DDraw(*Prv, ViewKind, PerspVertical, PerspViewpoint, PerspShape, PerspShaded);
    } catch (const RuntimeError& e) {
        // A view that cannot be drawn leaves a black preview and says why.
        DrawError = e.what();
        Prv->SetBackColor(Color(0));
        // The smallest preview area the layout reckons with, so a failed view still gets a dialog
        // of normal size.
        Prv->SetSize(4500, 2910);
        Prv->ClearPicture();
        TellMe(-100, LangText(kTxtNotDrawnBisc, DrawError));
    }
    Prv->Refresh();
}

void UI_Biscornu::ArrangeDialog() {
    for (int i = 2; i <= 9; ++i) Btn[static_cast<size_t>(i)]->setVisible(ViewKind == 6);
    const BiscornuLayout l = BiscornuLayoutFor(ViewKind, PerspVertical, Prv->Width(), Prv->Height());
    Prv->Move(l.PrvLeft, l.PrvTop);
    setFixedSize(PixelsX(l.ClientW), PixelsY(l.ClientH));
    PlaceOverMainForm();
    MoveTw(Btn[1], l.BtnLeft[1], l.BtnTop[1], 2700, 300);
    MoveTw(Btn[0], l.BtnLeft[0], l.BtnTop[0], 1200, 300);
    Btn[2]->setText(PerspVertical ? QStringLiteral("\u2191") : QStringLiteral("\u2190"));
    Btn[3]->setText(PerspVertical ? QStringLiteral("\u2193") : QStringLiteral("\u2192"));
    for (int i = 2; i <= 9; ++i)
        MoveTw(Btn[static_cast<size_t>(i)], l.BtnLeft[static_cast<size_t>(i)], l.BtnTop[static_cast<size_t>(i)], 360, 315);
    IgnoreErrors([&] { FormBorderDraw(this); });
}

void UI_Biscornu::BtnClick(int index) {
    switch (index) {
    case 0: CloseWith(0); return;
    case 1: {
        QClipboard* clip = QApplication::clipboard();
        // Cleared first, so that an image found on reading back is not a leftover from before; the
        // result of that test picks the success or the failure message.
        clip->clear();
        clip->setImage(Prv->Image());
        const QMimeData* data = clip->mimeData();
        if (data && data->hasImage()) {
            SoundPlay(2);
            SoundSkipOnce = -1;
            TellMe(35, ViewTitle);
        } else {
            TellMe(36, ViewTitle);
        }
        IgnoreErrors([&] { CursorToControl(Btn[1]); });
        return;
    }
    default: break;
    }
    bool changed = false;
    // Each branch marks a change only if the state really moves: the viewpoint stops at 1 and 10,
    // and the button of the shape already in force does nothing, which spares a redraw. Buttons 4
    // to 7 stand for shapes 0 to 3.
    if (index == 2 && PerspViewpoint > 1) --PerspViewpoint, changed = true;
    else if (index == 3 && PerspViewpoint < 10) ++PerspViewpoint, changed = true;
    else if (index >= 4 && index <= 7 && PerspShape != index - 4) PerspShape = static_cast<int16_t>(index - 4), changed = true;
    else if (index == 8) PerspShaded = !PerspShaded, changed = true;
    else if (index == 9) PerspVertical = !PerspVertical, changed = true;
    if (!changed) return;
    // Qt keeps override cursors on a stack, so each set needs its restore; Draw handles a
    // RuntimeError itself, which keeps the pair together.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Prv->ClearPicture();
    Draw();
    QApplication::restoreOverrideCursor();
    ArrangeDialog();
    // Done after arranging, since a switch of orientation moves the buttons: button 9 goes from
    // 150, 2565 to 2880, 150.
    IgnoreErrors([&] { CursorToControl(Btn[static_cast<size_t>(index)]); });
}

void UI_Biscornu::WriteResults(int /*choice*/) {
    // Every way out frees the shading table, as Cancel does.
    ShadeTableBuild(false);
}

void UI_Biscornu::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[0]); });
}

void View3DMenuClick(int16_t index) {
    if (index < 0 || index >= 9 || index > 5) return;
    const auto doc = ObjectOfWindowIfAny(CurrentWindow);
    if (!doc) return;
    if ((index == 0 || index == 1) && doc->ClassIsBis(1) == 0) {
        if (AskMe(22, 0) != kAnswerConfirm) return;
    }
    // Must be set before the form is built, because the constructor reads it and draws at once.
    // Item 5 gives kind 6, the perspective view.
    DialogKind = static_cast<int16_t>(index + 1);
    UI_Biscornu form;
    form.Run();
}

} // namespace tme
