#include "dialogs/UI_MyCharmGr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Lang.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/PictureBox.h"
#include "render/b_PictureEffects.h"

namespace tme {

namespace {

constexpr uint8_t kSamplesGr[24][12] = {
    {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0},
    {255, 0, 0, 255, 128, 0, 255, 128, 0, 255, 255, 0},
    {0, 0, 255, 0, 128, 255, 0, 128, 255, 255, 255, 255},
    {255, 255, 255, 255, 255, 255, 128, 0, 0, 128, 0, 0},
    {255, 255, 255, 255, 255, 255, 0, 0, 128, 0, 0, 128},
    {255, 255, 255, 255, 255, 255, 0, 128, 0, 0, 128, 0},
    {255, 255, 255, 255, 255, 255, 255, 192, 0, 255, 192, 0},
    {255, 255, 255, 255, 255, 0, 0, 128, 255, 0, 0, 0},
    {255, 128, 0, 0, 128, 0, 0, 128, 255, 255, 255, 0},
    {0, 128, 255, 255, 255, 0, 255, 0, 128, 255, 0, 128},
    {255, 192, 128, 255, 255, 128, 128, 96, 64, 128, 128, 64},
    {255, 192, 128, 255, 255, 128, 128, 0, 0, 128, 128, 64},
    {255, 192, 128, 255, 255, 255, 0, 0, 0, 128, 128, 64},
    {255, 255, 128, 255, 255, 255, 255, 255, 255, 0, 0, 0},
    {0, 255, 0, 255, 255, 0, 255, 255, 0, 255, 0, 0},
    {0, 128, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0},
    {0, 128, 255, 255, 255, 0, 255, 0, 0, 255, 0, 0},
    {0, 0, 255, 128, 0, 128, 128, 0, 128, 255, 0, 0},
    {96, 128, 255, 255, 255, 255, 96, 128, 255, 192, 0, 0},
    {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 128, 255},
    {255, 255, 255, 128, 128, 128, 128, 128, 128, 0, 0, 0},
    {255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0},
    {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}};

int32_t RgbGr(int r, int g, int b) { return r | (g << 8) | (b << 16); }

} // namespace

void GradientCornersButton(std::array<int32_t, 4>& c, int16_t button) {
    switch (button) {
    case 1: std::swap(c[0], c[1]); std::swap(c[2], c[3]); break;
    case 2: std::swap(c[0], c[2]); std::swap(c[1], c[3]); break;
    case 3: c = {c[1], c[3], c[0], c[2]}; break;   // 0,1,3,2 <- 1,3,2,0
    case 4: c = {c[2], c[0], c[3], c[1]}; break;   // 0,2,3,1 <- 2,3,1,0
    case 5: c[1] = c[0]; break;
    case 6: std::swap(c[0], c[1]); break;
    case 7: c[0] = c[1]; break;
    case 8: c[2] = c[0]; break;
    case 9: std::swap(c[0], c[2]); break;
    case 10: c[0] = c[2]; break;
    case 11: c[3] = c[1]; break;
    case 12: std::swap(c[1], c[3]); break;
    case 13: c[1] = c[3]; break;
    case 14: c[3] = c[2]; break;
    case 15: std::swap(c[2], c[3]); break;
    case 16: c[2] = c[3]; break;
    default: break;
    }
}

std::array<int32_t, 4> GradientSample(int16_t sample) {
    const auto& s = kSamplesGr[std::clamp<int16_t>(sample, 0, 23)];
    return {RgbGr(s[0], s[1], s[2]), RgbGr(s[3], s[4], s[5]), RgbGr(s[6], s[7], s[8]), RgbGr(s[9], s[10], s[11])};
}

UI_MyCharmGr::UI_MyCharmGr() : ModalForm(true) {
    setWindowFlags(FixedDialogFlags());
    SetBackColor(this, kDesignBack);
    // The preview with the four swatches at its corners.
    Prv[4] = new PictureBox(this);
    Prv[4]->setObjectName(QStringLiteral("Prv4"));
    Prv[4]->Move(480, 480, 1500, 1500);
    const float corner[4][2] = {{150, 150}, {2010, 150}, {150, 2010}, {2010, 2010}};
    for (int i = 0; i < 4; ++i) {
        auto* p = new PictureBox(this);
        p->setObjectName(QStringLiteral("Prv%1").arg(i));
        p->Move(corner[i][0], corner[i][1], 300, 300);
        connect(p, &PictureBox::MouseDown, this, [this, i](int16_t, int16_t, float, float) {
            if (i != CurCorner) FltClick(static_cast<int16_t>(i));
        });
        Prv[static_cast<size_t>(i)] = p;
        auto* f = new QRadioButton(QString::number(i + 1), this);
        f->setObjectName(QStringLiteral("Flt%1").arg(i));
        MoveTw(f, 2550 + 600 * i, 150, 560, 270);
        connect(f, &QRadioButton::clicked, this, [this, i] { FltClick(static_cast<int16_t>(i)); });
        Flt[static_cast<size_t>(i)] = f;
    }
    Flt[0]->setChecked(true);
    // The corner buttons around the preview.
    static const char* const kArrows[19] = {"Accept", "\u2194", "\u2195", "\u21BA", "\u21BB", "\u2192", "\u21C4",
                                            "\u2190", "\u2193", "\u21C5", "\u2191", "\u2193", "\u21C5", "\u2191",
                                            "\u2190", "\u21C4", "\u2192", "M",      "MR"};
    const float place[19][2] = {{0, 0},       {2550, 600},  {3030, 600},  {3510, 600}, {3990, 600},
                                {690, 180},   {1080, 180},  {1470, 180},  {180, 690},  {180, 1080},
                                {180, 1470},  {2040, 690},  {2040, 1080}, {2040, 1470}, {690, 2040},
                                {1080, 2040}, {1470, 2040}, {0, 0},       {0, 0}};
    for (int i = 0; i < 19; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(kArrows[i]), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        if (i >= 1 && i <= 16) MoveTw(b, place[i][0], place[i][1], i <= 4 ? 420 : 270, 270);
        connect(b, &QPushButton::clicked, this, [this, i] { BtnClick(static_cast<int16_t>(i)); });
        Btn[static_cast<size_t>(i)] = b;
    }
    SetTagId(Btn[0], TextId(0x200F));
    Btn[18]->setEnabled(false);
    // The colour controls.
    for (int k = 0; k < 4; ++k) {
        auto* s = new QScrollBar(Qt::Horizontal, this);
        s->setObjectName(QStringLiteral("cSld%1").arg(k));
        s->setRange(0, 255);
        s->setPageStep(8);
        MoveTw(s, 150, 2550 + 345 * k, 3420, 255);
        connect(s, &QScrollBar::valueChanged, this, [this, k] { SldChange(static_cast<int16_t>(k)); });
        cSld[static_cast<size_t>(k)] = s;
    }
    for (int k = 5; k <= 7; ++k) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("cTxt%1").arg(k));
        t->setMaxLength(3);
        MoveTw(t, 3600, 2550 + 345 * (k - 5), 450, 285);
        connect(t, &QLineEdit::textEdited, this, [this, k] { TxtChange(static_cast<int16_t>(k)); });
        t->installEventFilter(this);
        cTxt[static_cast<size_t>(k)] = t;
    }
    cClr1 = new PictureBox(this);
    cClr1->setObjectName(QStringLiteral("cClr1"));
    cClr1->Move(150, 2550 + 345 * 4, 3420, 285);
    HSL = new PictureBox(this);
    HSL->setObjectName(QStringLiteral("HSL"));
    HSL->Move(150, 4230, 1575, 930);
    connect(HSL, &PictureBox::MouseDown, this, [this](int16_t, int16_t, float x, float y) { HslMouse(x, y); });
    connect(HSL, &PictureBox::MouseMove, this, [this](int16_t b, int16_t, float x, float y) {
        if (b != 0) HslMouse(x, y);
    });
    Smp = new PictureBox(this);
    Smp->setObjectName(QStringLiteral("Smp"));
    Smp->Move(4650, 480, 660, 3960);
    connect(Smp, &PictureBox::MouseDown, this, [this](int16_t, int16_t, float x, float y) { SmpMouseDown(x, y); });
    Lvl = new QScrollBar(Qt::Vertical, this);
    Lvl->setObjectName(QStringLiteral("Lvl"));
    Lvl->setRange(0, 7);
    MoveTw(Lvl, 4380, 2550, 240, 1800);
    connect(Lvl, &QScrollBar::valueChanged, this, [this] { LvlChange(); });
    Lvp = new PictureBox(this);
    Lvp->setObjectName(QStringLiteral("Lvp"));
    Lvp->Move(4080, 2550, 270, 1800);
    connect(Lvp, &PictureBox::MouseDown, this, [this](int16_t, int16_t, float, float y) { LvpMouseDown(y); });
    Upd = new QCheckBox(this);
    Upd->setObjectName(QStringLiteral("Upd"));
    SetTagId(Upd, TextId(0x55C1));
    MoveTw(Upd, 1890, 4230, 2100, 285);   // clear of the level strip
    connect(Upd, &QCheckBox::clicked, this, [this] { UpdClick(); });

    // Load.
    setWindowTitle(AnsiToQString(LangText(0x55C0)));
    FormSkinApply(this);
    for (QWidget* w : {static_cast<QWidget*>(Prv[0]), static_cast<QWidget*>(Prv[1]), static_cast<QWidget*>(Prv[2]),
                       static_cast<QWidget*>(Prv[3]), static_cast<QWidget*>(Smp), static_cast<QWidget*>(Lvp)})
        IgnoreErrors([&] { CtlCursorSet(w, 2001, 0); });
    ControlEventsOff = true;
    for (size_t i = 0; i < 4; ++i) {
        CornerColors[i] = DialogValues[i] & 0xFFFFFF;
        Prv[i]->SetBackColor(Color(static_cast<uint32_t>(CornerColors[i])));
    }
    CurCorner = 0;
    ColorSplit(Color(static_cast<uint32_t>(CornerColors[0])));
    R = ColorR;
    G = ColorG;
    B = ColorB;
    // A stored level outside 0..7 is limited to the slider's range.
    Lvl->setValue(std::clamp<int32_t>(DialogValues[4], 0, 7));
    ControlEventsOff = false;
    GradientColorShow();
    HSL->SetScaleMode(vbTwips);
    int col = 0;
    for (float h = 0.0f; h <= 5.1f + 1e-4f; h += 0.1f, ++col) {
        int row = 0;
        for (float l = 0.9f; l >= -1e-4f; l -= 0.05f, ++row)
            HSL->Box(col * 30.0f, row * 60.0f, col * 30.0f + 29.0f, row * 60.0f + 59.0f, ColorFromHsl(h, 1, l), true);
    }
    HSL->PictureFromImage();
    // The samples, two columns of twelve.
    Smp->SetScaleMode(vbPixels);
    Smp->SetBackColor(Color(0x808080));
    for (int16_t p = 0; p < 24; ++p) {
        DrawSurface tile;
        const std::array<int32_t, 4> s = GradientSample(p);
        PictureGradientApply(tile, Color(static_cast<uint32_t>(s[0])), Color(static_cast<uint32_t>(s[1])),
                             Color(static_cast<uint32_t>(s[2])), Color(static_cast<uint32_t>(s[3])), 20, 20);
        QImage img = Smp->Image();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int tx = 1 + 22 * (p / 12) + x, ty = 1 + 22 * (p % 12) + y;
                if (tx < img.width() && ty < img.height()) img.setPixel(tx, ty, tile.Image().pixel(x, y));
            }
        Smp->ImageRef() = img;
    }
    Smp->PictureFromImage();
    Smp->SetScaleMode(vbTwips);   // its presses are read in twips
    // The level strip: a grey patch tinted ever more strongly.
    Lvp->SetScaleMode(vbPixels);
    for (int lv = 0; lv < 8; ++lv) {
        const int g = 255 - lv * 22;
        Lvp->Box(0, lv * 15.0f, 21, lv * 15.0f + 14, Color(static_cast<uint32_t>(RgbGr(g, g, 255))), true);
    }
    Lvp->PictureFromImage();
    Lvp->SetScaleMode(vbTwips);
    FirstApply = true;
    const float cw = 5460, ch = 5640;
    setFixedSize(PixelsX(cw), PixelsY(ch));
    MoveTw(Btn[0], cw / 2 - 600, ch - 450, 1200, 300);
    MoveTw(Btn[17], 150, ch - 450, 450, 300);
    MoveTw(Btn[18], 660, ch - 450, 450, 300);
    Btn[18]->setEnabled(GradientMemory[0] != 0);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

void UI_MyCharmGr::GradientColorShow() {
    ControlEventsOff = true;
    R = std::clamp<int16_t>(R, 0, 255);
    G = std::clamp<int16_t>(G, 0, 255);
    B = std::clamp<int16_t>(B, 0, 255);
    const int16_t ch[3] = {R, G, B};
    for (int k = 0; k < 3; ++k) {
        cTxt[static_cast<size_t>(5 + k)]->setText(QString::number(ch[k]));
        cSld[static_cast<size_t>(k)]->setValue(ch[k]);
    }
    CornerColors[static_cast<size_t>(CurCorner)] = RgbGr(R, G, B);
    Prv[static_cast<size_t>(CurCorner)]->SetBackColor(Color(static_cast<uint32_t>(RgbGr(R, G, B))));
    Y = ColorComponent(0, R, G, B);
    Cb = ColorComponent(1, R, G, B);
    Cr = ColorComponent(2, R, G, B);
    cSld[3]->setValue(Y);
    cClr1->SetScaleMode(vbTwips);
    for (int i = 0; i < 100; ++i) {
        const auto yi = static_cast<int16_t>(std::nearbyint(i * 2.5758));
        cClr1->Box(45.0f * i, 0, 45.0f * i + 44, 284, ColorFromYCbCr(yi, Cb, Cr, 0), true);
    }
    cClr1->PictureFromImage();
    const auto c = [&](size_t i) { return Color(static_cast<uint32_t>(CornerColors[i])); };
    PictureGradientApply(*Prv[4], c(0), c(1), c(2), c(3), 100, 100);
    Prv[4]->Refresh();
    GradientLiveApply();
    ControlEventsOff = false;
}

void UI_MyCharmGr::GradientLiveApply() {
    if (!Upd->isChecked() || DialogValues[5] == 0) {
        ApplyPending = 1;
        return;
    }
    for (size_t i = 0; i < 4; ++i) DialogValues[i] = CornerColors[i];
    DialogValues[4] = Lvl->value();
    if (const std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(CurrentWindow)) {
        try {
            obj->MenuClick(159, std::string(), FirstApply ? 0 : 1, 0, 0);
        } catch (const RuntimeError& e) {
            TellMe(-100, e.what());
        }
    }
    ApplyPending = 0;
    FirstApply = false;
}

void UI_MyCharmGr::FltClick(int16_t i) {
    CurCorner = i;
    Flt[static_cast<size_t>(i)]->setChecked(true);
    ColorSplit(Color(static_cast<uint32_t>(CornerColors[static_cast<size_t>(i)])));
    R = ColorR;
    G = ColorG;
    B = ColorB;
    GradientColorShow();
}

void UI_MyCharmGr::SldChange(int16_t k) {
    if (ControlEventsOff) return;
    const int16_t v = static_cast<int16_t>(cSld[static_cast<size_t>(k)]->value());
    if (k == 0) R = v;
    else if (k == 1) G = v;
    else if (k == 2) B = v;
    else {
        Y = v;
        ColorFromYCbCr(Y, Cb, Cr, 1);
        R = ColorR;
        G = ColorG;
        B = ColorB;
    }
    GradientColorShow();
}

void UI_MyCharmGr::TxtChange(int16_t k) {
    if (ControlEventsOff) return;
    const QString t = cTxt[static_cast<size_t>(k)]->text().trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    const int16_t v = ok ? static_cast<int16_t>(std::clamp(std::nearbyint(d), -1000.0, 1000.0)) : int16_t(0);
    if (k == 5) R = v;
    else if (k == 6) G = v;
    else B = v;
    GradientColorShow();
}

void UI_MyCharmGr::HslMouse(float x, float y) {
    const Color c = HSL->Point(x, y);
    ColorSplit(c.value == CLR_INVALID.value ? Color(0xFFFFFF) : c);
    R = ColorR;
    G = ColorG;
    B = ColorB;
    GradientColorShow();
}

void UI_MyCharmGr::SmpMouseDown(float x, float y) {
    const int p = static_cast<int>(x) / 330 * 12 + static_cast<int>(y) / 330;
    if (x < 0 || y < 0 || p < 0 || p > 23) return;
    const std::array<int32_t, 4> s = GradientSample(static_cast<int16_t>(p));
    for (size_t i = 0; i < 4; ++i) {
        CornerColors[i] = s[i];
        Prv[i]->SetBackColor(Color(static_cast<uint32_t>(s[i])));
    }
    FltClick(0);
}

void UI_MyCharmGr::LvpMouseDown(float y) {
    Lvl->setValue(std::clamp(static_cast<int>(std::floor(y * 8 / Lvp->Height())), 0, 7));
}

void UI_MyCharmGr::LvlChange() {
    if (ControlEventsOff) return;
    GradientLiveApply();
}

void UI_MyCharmGr::UpdClick() {
    if (ControlEventsOff) return;
    if (ApplyPending == 1 && Upd->isChecked()) GradientLiveApply();
}

void UI_MyCharmGr::BtnClick(int16_t i) {
    if (i == 0) {
        CloseWith(kAccept);
        return;
    }
    if (i == 17) {
        GradientMemory[0] = -1;
        for (size_t k = 0; k < 4; ++k) GradientMemory[k + 1] = CornerColors[k];
        GradientMemory[5] = Lvl->value();
        Btn[18]->setEnabled(true);
        return;
    }
    if (i == 18) {
        for (size_t k = 0; k < 4; ++k) CornerColors[k] = GradientMemory[k + 1];
        Lvl->setValue(std::clamp<int32_t>(GradientMemory[5], 0, 7));
    } else {
        GradientCornersButton(CornerColors, i);
    }
    for (size_t k = 0; k < 4; ++k) Prv[k]->SetBackColor(Color(static_cast<uint32_t>(CornerColors[k])));
    FltClick(CurCorner);
}

void UI_MyCharmGr::WriteResults(int) {
    for (size_t i = 0; i < 4; ++i) DialogValues[i] = CornerColors[i];
    DialogValues[4] = Lvl->value();
    DialogKind = ApplyPending;
}

bool UI_MyCharmGr::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn && std::find(cTxt.begin(), cTxt.end(), box) != cTxt.end())
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    return ModalForm::eventFilter(watched, event);
}

void UI_MyCharmGr::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[0]); });
}

void CharmGradientDialogShow() {
    UI_MyCharmGr form;
    form.Run();
}

} // namespace tme
