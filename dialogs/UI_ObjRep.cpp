// The repeat dialog of the selected floating object.
#include "dialogs/UI_ObjRep.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Lang.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_Redraw.h"

namespace tme {

namespace {

constexpr int16_t kTxtTitleObjRep = TextId(0x2300);
constexpr int16_t kTxtLabelsObjRep[4] = {TextId(0x2301), TextId(0x2302), TextId(0x2303), TextId(0x2304)};
constexpr int16_t kTxtCancelObjRep = TextId(0x200E);
constexpr int16_t kTxtAllRightObjRep = TextId(0x3801);
constexpr int16_t kTxtTooLargeObjRep = TextId(0x2305);
constexpr float kOptionObjRep = 585.0f;

// The four colours of the motif: green, red, blue, yellow.
constexpr Color kMotif[4] = {Color(0x00A000), Color(0x0000D0), Color(0xD00000), Color(0x00D0E0)};

// One 2 x 2 motif of squares of side s at (x, y) twips, treated by mode (bit
// 1 mirrored left to right, bit 2 top to bottom).
void MotifDrawObjRep(DrawSurface& box, float x, float y, float s, int mode) {
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const int sc = (mode & 1) ? 1 - c : c, sr = (mode & 2) ? 1 - r : r;
            const Color col = kMotif[sr * 2 + sc];
            box.Box(x + c * s, y + r * s, x + (c + 1) * s - TwipsPerPixelX, y + (r + 1) * s - TwipsPerPixelY, col, true);
        }
}

} // namespace

std::string RepeatEntryText(int32_t n, bool plus) {
    if (n >= 1 && plus) return "+" + std::to_string(n);
    if (n >= 0) return " " + std::to_string(n);
    return std::to_string(n);
}

int16_t RepeatStyleClick(int16_t style, bool vertical, int32_t option) {
    const int16_t o = static_cast<int16_t>(std::clamp<int32_t>(option, 0, 3));
    if (!vertical) return static_cast<int16_t>((style & ~3) + o);
    return static_cast<int16_t>(4 * o + (style % 4));
}

UI_ObjRep::UI_ObjRep() : ModalForm(true) {
    setWindowTitle(QStringLiteral("Repeat object"));
    setWindowFlags(FixedDialogFlags());
    SetBackColor(this, kDesignBack);
    constexpr int32_t kClientW = 5040, kClientH = 3450;
    setFixedSize(PixelsX(kClientW), PixelsY(kClientH));
    const char* const labels[4] = {"Horizontal repeats", "Horizontal offset", "Vertical repeats", "Vertical offset"};
    for (int k = 0; k < 4; ++k) {
        auto* l = new QLabel(QString::fromLatin1(labels[k]), this);
        l->setObjectName(QStringLiteral("Lgd%1").arg(k));
        SetForeColor(l, kDesignText);
        SetTagId(l, kTxtLabelsObjRep[k]);
        MoveTw(l, 240, 240 + 420 * k, 2100, 315);
        Lgd[static_cast<size_t>(k)] = l;
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("Cnt%1").arg(k));
        MoveTw(c, 2400, 210 + 420 * k, 1200, 315);
        connect(c, &QComboBox::activated, this, [this, k] { CntClick(k); });
        Cnt[static_cast<size_t>(k)] = c;
    }
    for (int i = 0; i < 2; ++i) {
        auto* s = new PictureBox(this);
        s->setObjectName(QStringLiteral("Sty%1").arg(i));
        SetTag(s, "-");
        s->SetBackColor(Color(0xFFFFFF));
        if (i == 0) s->Move(240, 2040, 4 * kOptionObjRep + 30.0f, 360);
        else s->Move(4140, 210, 360, 4 * kOptionObjRep + 30.0f);
        connect(s, &PictureBox::MouseDown, this, [this, i](int16_t, int16_t, float x, float y) { StyMouseDown(i, x, y); });
        Sty[static_cast<size_t>(i)] = s;
    }
    for (int i = 0; i < 4; ++i) {
        auto* f = new ShapeFrame(Sty[i < 2 ? 0 : 1]);
        f->setObjectName(QStringLiteral("Csr%1").arg(i));
        SetTag(f, "-");
        f->SetWidthTw(i < 2 ? kOptionObjRep : 330.0f);
        f->SetHeightTw(i < 2 ? 330.0f : kOptionObjRep);
        f->SetBorderWidth(i % 2 == 0 ? 2 : 1);
        f->SetBorderColor(i % 2 == 0 ? Color(0x0000FF) : Color(0xFFFFFF));
        if (i % 2 == 1) {
            f->SetBorderStyle(ShapeFrame::kDot);
            f->SetXorPen(true);
        }
        Csr[static_cast<size_t>(i)] = f;
    }
    Tim = new QTimer(this);
    Tim->setInterval(250);
    connect(Tim, &QTimer::timeout, this, [this] { TimTick(); });
    const char* const captions[2] = {"Cancel", "All right"};
    const int16_t tags[2] = {kTxtCancelObjRep, kTxtAllRightObjRep};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        SetTagId(b, tags[i]);
        connect(b, &QPushButton::clicked, this, [this, i] { CloseWith(i); });
        Btn[static_cast<size_t>(i)] = b;
    }

    // Load.
    setWindowTitle(AnsiToQString(LangText(kTxtTitleObjRep)));
    FormSkinApply(this);
    DrawOptions();
    filling_ = true;
    const auto doc = ObjectOfWindowIfAny(CurrentWindow);
    const auto repeat = [&](int16_t item) { return doc ? doc->ClassGetRepeat(item) : 0; };
    for (int k : {0, 2})
        for (int32_t n = 0; n <= 15; ++n) Cnt[static_cast<size_t>(k)]->addItem(AnsiToQString(RepeatEntryText(n, false)), n);
    const int32_t lowX = std::min<int32_t>(repeat(101), 0), lowY = std::min<int32_t>(repeat(102), 0);
    for (int32_t n = std::max<int32_t>(lowX, -999); n <= 20; ++n) Cnt[1]->addItem(AnsiToQString(RepeatEntryText(n, true)), n);
    for (int32_t n = std::max<int32_t>(lowY, -999); n <= 20; ++n) Cnt[3]->addItem(AnsiToQString(RepeatEntryText(n, true)), n);
    for (int k = 0; k < 4; ++k) {
        QComboBox* c = Cnt[static_cast<size_t>(k)];
        c->setCurrentIndex(c->findData(static_cast<int>(repeat(static_cast<int16_t>(k + 1)))));
    }
    RepeatStyle = static_cast<int16_t>(std::clamp<int32_t>(repeat(10), 0, 15));
    filling_ = false;
    CursorFrameMove(*Csr[0], *Csr[1], 3, 15.0f + kOptionObjRep * float(RepeatStyle % 4), 15.0f, kOptionObjRep, 330.0f);
    CursorFrameMove(*Csr[2], *Csr[3], 3, 15.0f, 15.0f + kOptionObjRep * float(RepeatStyle / 4), 330.0f, kOptionObjRep);
    for (ShapeFrame* f : Csr) f->setVisible(true);
    for (PictureBox* s : Sty) IgnoreErrors([&] { CtlCursorSet(s, 2001, 0); });
    const int32_t cw = ClientWidth(this, true), ch = ClientHeight(this, true);
    MoveTw(Btn[0], cw / 2 - 1350, ch - 450, 1200, 300);
    MoveTw(Btn[1], cw / 2 + 150, ch - 450, 1200, 300);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
    Tim->start();
}

void UI_ObjRep::DrawOptions() {
    for (int i = 0; i < 2; ++i) {
        PictureBox& s = *Sty[static_cast<size_t>(i)];
        s.Cls();
        for (int o = 0; o < 4; ++o) {
            // The motif and, beside it (or below it), its copy as the option
            // leaves it.
            const float sq = 75.0f;
            if (i == 0) {
                const float x = 15.0f + kOptionObjRep * o + 75.0f, y = 105.0f;
                MotifDrawObjRep(s, x, y, sq, 0);
                MotifDrawObjRep(s, x + 2 * sq + 60.0f, y, sq, o);
            } else {
                const float x = 105.0f, y = 15.0f + kOptionObjRep * o + 60.0f;
                MotifDrawObjRep(s, x, y, sq, 0);
                MotifDrawObjRep(s, x, y + 2 * sq + 45.0f, sq, o);
            }
        }
        s.PictureFromImage();
    }
}

int32_t UI_ObjRep::CntValue(int index) const {
    const QComboBox* c = Cnt[static_cast<size_t>(index)];
    if (c->currentIndex() < 0) return 0;
    return std::atoi(QStringToAnsi(c->currentText()).c_str());
}

void UI_ObjRep::CntClick(int index) {
    if (filling_ || (index != 0 && index != 2)) return;
    if (Cnt[static_cast<size_t>(index)]->currentIndex() != 0) return;
    QComboBox* offset = Cnt[static_cast<size_t>(index + 1)];
    offset->setCurrentIndex(offset->findData(0));
}

void UI_ObjRep::StyMouseDown(int index, float x, float y) {
    if (index == 0) {
        const int32_t h = static_cast<int32_t>(std::floor(x / kOptionObjRep));
        RepeatStyle = RepeatStyleClick(RepeatStyle, false, h);
        CursorFrameMove(*Csr[0], *Csr[1], 3, 15.0f + kOptionObjRep * float(RepeatStyle % 4), 15.0f, 0.0f, 0.0f);
    } else {
        const int32_t v = static_cast<int32_t>(std::floor(y / kOptionObjRep));
        RepeatStyle = RepeatStyleClick(RepeatStyle, true, v);
        CursorFrameMove(*Csr[2], *Csr[3], 3, 15.0f, 15.0f + kOptionObjRep * float(RepeatStyle / 4), 0.0f, 0.0f);
    }
}

void UI_ObjRep::TimTick() {
    CursorFrameMove(*Csr[0], *Csr[1], 2, 0, 0, 0, 0);
    CursorFrameMove(*Csr[2], *Csr[3], 2, 0, 0, 0, 0);
}

void UI_ObjRep::WriteResults(int choice) {
    Tim->stop();
    for (int k = 0; k < 4; ++k) DialogValues[static_cast<size_t>(k)] = CntValue(k);
    DialogValues[4] = RepeatStyle;
    DialogKind = choice == kAccept ? -1 : 0;
}

void UI_ObjRep::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[0]); });
}

bool ObjectRepeatApply(c_Object& document) {
    c_Object* motif = c_Object::ObjectAtSlot(document.EditObject);
    if (!motif) return false;
    const int16_t slot = document.EditObject;
    document.UndoSave(22);
    bool ok = false;
    try {
        ok = motif->ObjectRepeat(Narrow16(DialogValues[0]), Narrow16(DialogValues[2]), Narrow16(DialogValues[1]),
                                 Narrow16(DialogValues[3]), Narrow16(DialogValues[4]));
    } catch (const RuntimeError&) {
        ok = false;
    }
    if (!ok) {
        TellMe(-100, LangText(kTxtTooLargeObjRep));
        return false;
    }
    ObjectTable[slot].SizeW = motif->ClassSize(1);
    ObjectTable[slot].SizeH = motif->ClassSize(2);
    IgnoreErrors([&] { Redraw(document, 0, 0); });
    return true;
}

bool ObjectRepeatRun() {
    const auto doc = ObjectOfWindowIfAny(CurrentWindow);
    if (!doc || c_Object::ObjectAtSlot(doc->EditObject) == nullptr) return false;
    DialogKind = 0;
    {
        UI_ObjRep form;
        form.Run();
    }
    if (DialogKind == 0) return false;
    return ObjectRepeatApply(*doc);
}

} // namespace tme
