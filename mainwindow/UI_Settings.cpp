// The display settings dialog (see UI_Settings.h).
#include "mainwindow/UI_Settings.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_SkinPictures.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_BitmapColors.h"
#include "render/b_StitchTextures.h"
#include "wheelcontrol/ThreadmoorMW.h"

namespace tme {

namespace {

QString SetText(int16_t id) { return AnsiToQString(LangText(id)); }

bool SetBit(int16_t value, int16_t bit) { return (value & bit) != 0; }

// The option groups: number, section (0 cross stitch, 1 embroidery, 2
// common), heading text and the texts of the options.
struct SetGroupRow {
    int Number;
    int Section;
    int16_t Heading;
    std::vector<int16_t> Options;
};
const std::vector<SetGroupRow>& SetGroups() {
    static const std::vector<SetGroupRow> rows = {
        {10, 0, TextId(0x5A10), {TextId(0x5D01), TextId(0x5B01), TextId(0x5B02), TextId(0x5B03), TextId(0x5B04)}},
        {30, 0, TextId(0x5A11), {TextId(0x5B11), TextId(0x5D04), TextId(0x5D05), TextId(0x5B12), TextId(0x5B13)}},
        {50, 0, TextId(0x5A12), {TextId(0x5D03), TextId(0x5D04), TextId(0x5D05)}},
        {70, 0, TextId(0x5A13), {TextId(0x5D11), TextId(0x5D12), TextId(0x5D13), TextId(0x5D14)}},
        {130, 0, TextId(0x5A14), {TextId(0x1423), TextId(0x5B33), TextId(0x5B34)}},
        {60, 0, TextId(0x5A15), {TextId(0x5B41), TextId(0x5B42), TextId(0x5B43)}},
        {20, 1, TextId(0x5A10), {TextId(0x5D01), TextId(0x5C01), TextId(0x5C02), TextId(0x5C03), TextId(0x5C04)}},
        {40, 1, TextId(0x5A11), {TextId(0x5D03), TextId(0x5D04), TextId(0x5D05), TextId(0x5C11)}},
        {80, 1, TextId(0x5A13), {TextId(0x5D11), TextId(0x5D12), TextId(0x5D13), TextId(0x5D14)}},
        {90, 2, TextId(0x5A16), {TextId(0x5D21), TextId(0x5D22), TextId(0x5D23), TextId(0x5D24)}},
        {100, 2, TextId(0x5A17), {TextId(0x5D31), TextId(0x5D32), TextId(0x5D33), TextId(0x5D34), TextId(0x5D35)}},
        {110, 2, TextId(0x5A18), {TextId(0x5D36), TextId(0x5D37)}},
        {120, 2, TextId(0x5A19), {TextId(0x5E01), TextId(0x5E02), TextId(0x5E03), TextId(0x5E04), TextId(0x5E05)}},
    };
    return rows;
}

// The check boxes: index, section and text (0: the design caption).
struct SetBoxRow {
    int Index;
    int Section;
    int16_t Text;
    const char* Caption;
};
constexpr SetBoxRow kSetBoxes[] = {
    {0, 0, TextId(0x5D02), "Center mark"},      {1, 1, TextId(0x5D02), "Center mark"},
    {2, 1, TextId(0x5C05), "Grid above"},       {3, 1, TextId(0x5C22), "Display commands"},
    {4, 1, TextId(0x5C21), "Display jumps"},    {5, 0, TextId(0x5D38), "Display fabric"},
    {6, 0, TextId(0x5B31), "For beads"},        {7, 0, TextId(0x5B32), "For charms"},
    {8, 1, TextId(0x5D39), "Display fabric"},   {9, 1, TextId(0x5C23), "Display stitch points"},
    {10, 2, TextId(0x5F01), "Enable"},          {11, 0, TextId(0x5B21), "Offset endpoints"},
    {12, 0, TextId(0x5F01), "Enable"},          {13, 0, 0, "1, 2, 3, 4, 5, ..."},
    {14, 0, TextId(0x5B35), "Smoothen"},
};

// The picker sizes in pixels.
constexpr int kSetEmbPickerW = 220, kSetEmbPickerH = 140;
constexpr int kSetGridPickerW = 288, kSetGridPickerH = 224;
constexpr int kSetStitchPickerW = 105, kSetStitchPickerH = 168;
constexpr int kSetKindPickerW = 44;

// The dialog is laid out in the pixels of a screen of 96 dots per inch (15
// twips a pixel); on a screen of another scale every place and size grows
// with it, as the fonts do. (The pickers' pictures keep their pixels.)
int Sp(int design) { return static_cast<int>(std::lround(design * 15.0 / TwipsPerPixelX)); }

QFrame* SetMarker(QWidget* parent, const char* name, int w, int h) {
    auto* m = new QFrame(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setFrameShape(QFrame::Box);
    m->setLineWidth(2);
    m->setAttribute(Qt::WA_TransparentForMouseEvents);
    m->resize(w, h);
    m->hide();
    return m;
}

} // namespace

std::array<int32_t, 2> SettingsMarkerPlace(int16_t picker, int32_t value) {
    switch (picker) {
    case 1: {
        const int32_t hue = value / 100, column = value % 100;
        return {column * 300, hue * 300};
    }
    case 2: return {((value - 1) % 6) * 720, ((value - 1) / 6) * 480};
    case 3: return {(value % 5) * 315, (value / 5) * 315};
    default: return {0, value * 360 + 15};
    }
}

UI_Settings::UI_Settings() : ModalForm(true) {
    setObjectName(QStringLiteral("UI_Settings"));
    setWindowFlags(FixedDialogFlags());
    SetBackColor(this, kDesignBack);
    SetForeColor(this, kDesignText);
    Build();
    // Load.
    setWindowTitle(SetText(TextId(0x5A00)));
    FormSkinApply(this);
    QWidget* main = MainForm;
    const int height = main ? std::max(300, main->height()) : 640;
    setFixedSize(PixelsX(5460), height);
    if (main) move(main->x() + main->width() - PixelsX(5460), main->y());
    IgnoreErrors([&] {
        const QImage img = PictureLoadAny(SkinFolder() + "/img-set.png");
        if (!img.isNull()) Image1->setPixmap(QPixmap::fromImage(img));
    });
    const QImage icons = PictureLoadAny(SkinFolder() + "/edr-cnv.png");
    const int rows[4] = {4, 3, 5, 4};
    for (int i = 0; i < 4; ++i)
        if (!icons.isNull()) Sti[size_t(i)]->setPixmap(QPixmap::fromImage(icons.copy(0, 20 * rows[i], 20, 20)));
    const Color border = SkinColors[3];
    for (QFrame* m : {Shcc, Txgc, Txsc, Txcc, Txbc})
        m->setStyleSheet(QStringLiteral("QFrame { border: 2px solid #%1%2%3; background: transparent; }")
                             .arg(border.Red(), 2, 16, QChar('0'))
                             .arg(border.Green(), 2, 16, QChar('0'))
                             .arg(border.Blue(), 2, 16, QChar('0')));
    // Layout.
    const int hdr = Hdr->height(), ftr = Ftr->height();
    int frames = 0;
    for (QGroupBox* f : Frm) frames += f->height();
    Ctr->setGeometry(Sp(10), hdr, PixelsX(4800), frames + Sp(21 + 20));
    Sld->setGeometry(PixelsX(4950), hdr, PixelsX(270), this->height() - hdr - ftr);
    const int maxScroll = std::max(0, Ctr->height() - Sld->height());
    Sld->setRange(0, maxScroll);
    Sld->setSingleStep(Sp(8));
    Sld->setPageStep(Sp(48));
    SettingsScrollPos = std::min<float>(SettingsScrollPos, float(maxScroll));
    Frm[0]->move(Sp(10), 0);
    Frm[1]->move(Sp(10), Frm[0]->y() + Frm[0]->height() + Sp(10));
    Frm[2]->move(Sp(10), Frm[1]->y() + Frm[1]->height() + Sp(10));
    Ftr->setGeometry(0, this->height() - ftr, width(), ftr);
    MoveTw(Btn[0], (5460 - 1500) / 2, 180, 1500, 345);
    DialogKind = 0;
    SettingsControlsFill();
    Sld->setValue(int(SettingsScrollPos));
    SldChange();
    RealisticSwatchesDraw(false);
    EmbBackSwatchesDraw();
    PickerCursorsSet();
    CursorSetPicturesDraw();
    Mou[size_t(std::clamp<int>(CfgCursrSet, 0, 1))]->setChecked(true);
    Hdr->raise();
    Ftr->raise();
    Sld->raise();
    IgnoreErrors([&] { FormBorderDraw(this); });
}

UI_Settings::~UI_Settings() = default;

void UI_Settings::Build() {
    Hdr = new QWidget(this);
    Hdr->setObjectName(QStringLiteral("Hdr"));
    Hdr->setAutoFillBackground(true);
    Hdr->setGeometry(0, 0, PixelsX(5460), Sp(80));
    Image1 = new QLabel(Hdr);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Sp(10), Sp(8), Sp(64), Sp(64));
    Image1->setScaledContents(true);
    auto* title = new QLabel(SetText(TextId(0x5A00)), Hdr);
    SetTagId(title, TextId(0x5A00));
    title->setGeometry(Sp(90), Sp(30), Sp(250), Sp(20));
    Ftr = new QWidget(this);
    Ftr->setObjectName(QStringLiteral("Ftr"));
    Ftr->setAutoFillBackground(true);
    Ftr->resize(PixelsX(5460), Sp(50));
    Btn[0] = new QPushButton(QStringLiteral("All right"), Ftr);
    Btn[0]->setObjectName(QStringLiteral("Btn0"));
    SetTagId(Btn[0], TextId(0x3801));
    connect(Btn[0], &QPushButton::clicked, this, [this] { CloseWith(0); });
    Ctr = new QWidget(this);
    Ctr->setObjectName(QStringLiteral("Ctr"));
    Sld = new QScrollBar(Qt::Vertical, this);
    Sld->setObjectName(QStringLiteral("Sld"));
    connect(Sld, &QScrollBar::valueChanged, this, [this] { SldChange(); });
    const int16_t frameTexts[3] = {TextId(0x5A01), TextId(0x5A02), TextId(0x5A03)};
    std::array<int, 3> y{Sp(24), Sp(24), Sp(24)};
    for (int i = 0; i < 3; ++i) {
        Frm[size_t(i)] = new QGroupBox(SetText(frameTexts[i]), Ctr);
        Frm[size_t(i)]->setObjectName(QStringLiteral("Frm%1").arg(i));
        SetTagId(Frm[size_t(i)], frameTexts[i]);
        Sti[size_t(i)] = nullptr;
    }
    for (int i = 0; i < 4; ++i) {
        QGroupBox* owner = Frm[size_t(i == 0 ? 0 : i == 3 ? 2 : 1)];
        Sti[size_t(i)] = new QLabel(owner);
        Sti[size_t(i)]->setObjectName(QStringLiteral("Sti%1").arg(i));
        // At the right end of the frame's title row, inside the frame.
        Sti[size_t(i)]->setGeometry(Sp(i == 2 ? 254 : 276), Sp(2), Sp(20), Sp(20));
        Sti[size_t(i)]->setScaledContents(true);
    }
    const int w = PixelsX(4800) - Sp(40);
    const auto heading = [&](int section, int16_t id) {
        auto* l = new QLabel(SetText(id), Frm[size_t(section)]);
        SetTagId(l, id);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setGeometry(Sp(8), y[size_t(section)], w, Sp(18));
        y[size_t(section)] += Sp(20);
    };
    // A control of the section's next row (design pixels).
    const auto place = [&](int section, QWidget* c, int h = 20, int x = 16, int cw = -1) {
        c->setGeometry(Sp(x), y[size_t(section)], cw < 0 ? w - Sp(x) : Sp(cw), Sp(h));
        y[size_t(section)] += Sp(h + 2);
    };
    const auto box = [&](int index, int section) {
        const SetBoxRow& r = kSetBoxes[index];
        Box[size_t(index)] = new QCheckBox(r.Text ? SetText(r.Text) : QString::fromLatin1(r.Caption), Frm[size_t(section)]);
        Box[size_t(index)]->setObjectName(QStringLiteral("Box%1").arg(index));
        if (r.Text) SetTagId(Box[size_t(index)], r.Text);
        else SetTag(Box[size_t(index)], "-");
        connect(Box[size_t(index)], &QCheckBox::clicked, this, [this, index] { BoxClick(index); });
        place(section, Box[size_t(index)]);
    };
    const auto group = [&](int number) {
        for (const SetGroupRow& g : SetGroups()) {
            if (g.Number != number) continue;
            heading(g.Section, g.Heading);
            std::vector<QRadioButton*>& opts = Grd[number];
            auto* holder = new QWidget(Frm[size_t(g.Section)]);
            holder->setObjectName(QStringLiteral("Grd%1").arg(number));
            int oy = 0;
            for (size_t i = 0; i < g.Options.size(); ++i) {
                auto* r = new QRadioButton(SetText(g.Options[i]), holder);
                r->setObjectName(QStringLiteral("Grd%1_%2").arg(number).arg(i));
                SetTagId(r, g.Options[i]);
                r->setGeometry(0, oy, w - Sp(90), Sp(20));
                oy += Sp(20);
                connect(r, &QRadioButton::clicked, this, [this, number, i] { GrdClick(number, int(i)); });
                opts.push_back(r);
            }
            holder->setGeometry(Sp(16), y[size_t(g.Section)], w - Sp(16), oy);
            y[size_t(g.Section)] += oy + Sp(2);
        }
    };
    const auto pickerButton = [&](int index, int section) {
        Btn[size_t(index)] = new QPushButton(QString::fromUtf8("\u25BC"), Frm[size_t(section)]);
        Btn[size_t(index)]->setObjectName(QStringLiteral("Btn%1").arg(index));
        SetTag(Btn[size_t(index)], "-");
        connect(Btn[size_t(index)], &QPushButton::clicked, this, [this, index] { PickerButtonClick(index); });
    };
    const auto picture = [&](QWidget* parent, const char* name, int pw, int ph) {
        auto* p = new PictureBox(parent);
        p->setObjectName(QString::fromLatin1(name));
        p->SetPixelSize(pw, ph);
        p->resize(pw, ph);
        return p;
    };
    // Cross-stitch view.
    box(5, 0);
    group(10);
    pickerButton(2, 0);
    Btn[2]->setGeometry(w - Sp(40), y[0] - Sp(22), Sp(24), Sp(20));
    Sld10 = new QScrollBar(Qt::Horizontal, Frm[0]);
    Sld10->setObjectName(QStringLiteral("Sld10"));
    Sld10->setRange(1, 5);
    connect(Sld10, &QScrollBar::valueChanged, this, [this] { Sld10Change(); });
    place(0, Sld10, 16, 30, 160);
    box(0, 0);
    group(30);
    pickerButton(3, 0);
    Btn[3]->setGeometry(w - Sp(40), y[0] - Sp(22), Sp(24), Sp(20));
    box(13, 0);
    group(50);
    group(70);
    box(11, 0);
    heading(0, TextId(0x5A1A));
    box(6, 0);
    box(7, 0);
    group(130);
    box(14, 0);
    group(60);
    box(12, 0);
    // Embroidery view.
    heading(1, TextId(0x5A1B));
    Lst10 = new QComboBox(Frm[1]);
    Lst10->setObjectName(QStringLiteral("Lst10"));
    connect(Lst10, &QComboBox::activated, this, [this] { Lst10Click(); });
    place(1, Lst10, 22, 16, 150);
    Scr10 = new QScrollBar(Qt::Horizontal, Frm[1]);
    Scr10->setObjectName(QStringLiteral("Scr10"));
    Scr10->setRange(-70, 30);
    Scr10->setSingleStep(10);
    Scr10->setPageStep(10);
    connect(Scr10, &QScrollBar::valueChanged, this, [this] { Scr10Change(); });
    place(1, Scr10, 16, 16, 150);
    Tex10[0] = picture(Frm[1], "Tex10_0", 40, 40);
    Tex10[0]->move(Sp(180), y[1] - Sp(42));
    for (int i = 0; i < 3; ++i) {
        Shp11[size_t(i)] = new QLabel(Frm[1]);
        Shp11[size_t(i)]->setObjectName(QStringLiteral("Shp11_%1").arg(i));
        Shp11[size_t(i)]->setAutoFillBackground(true);
    }
    Shp11[0]->setGeometry(Sp(230), y[1] - Sp(42), Sp(14), Sp(40));
    Shp11[2]->setGeometry(Sp(246), y[1] - Sp(42), Sp(14), Sp(40));
    Shp11[1]->setGeometry(Sp(262), y[1] - Sp(42), Sp(14), Sp(40));
    pickerButton(1, 1);
    Btn[1]->setGeometry(w - Sp(30), y[1] - Sp(42), Sp(24), Sp(20));
    box(8, 1);
    group(20);
    box(1, 1);
    box(2, 1);
    group(40);
    group(80);
    box(4, 1);
    box(3, 1);
    box(9, 1);
    heading(1, TextId(0x5A1C));
    Msl = new QComboBox(Frm[1]);
    Msl->setObjectName(QStringLiteral("Msl"));
    for (int k = 0; k < 23; ++k) {
        const int half = k + 2;
        Msl->addItem(half % 2 == 0 ? QStringLiteral(" %1 mm").arg(half / 2)
                                   : QStringLiteral(" %1.5 mm").arg(half / 2));
    }
    connect(Msl, &QComboBox::activated, this, [this] { MslClick(); });
    place(1, Msl, 22, 16, 130);
    // Common settings.
    group(90);
    group(100);
    group(110);
    group(120);
    heading(2, TextId(0x5A1D));
    box(10, 2);
    Tex20[0] = picture(Frm[2], "Tex20_0", 40, 20);
    Tex40[0] = picture(Frm[2], "Tex40_0", 40, 20);
    Tex20[0]->move(Sp(30), y[2]);
    Tex40[0]->move(Sp(120), y[2]);
    y[2] += Sp(24);
    Sld20 = new QScrollBar(Qt::Horizontal, Frm[2]);
    Sld20->setObjectName(QStringLiteral("Sld20"));
    Sld20->setRange(0, 10);
    connect(Sld20, &QScrollBar::valueChanged, this, [this] { Sld20Change(); });
    place(2, Sld20, 16, 30, 160);
    heading(2, TextId(0x5A1E));
    for (int i = 0; i < 2; ++i) {
        Mou[size_t(i)] = new QRadioButton(Frm[2]);
        Mou[size_t(i)]->setObjectName(QStringLiteral("Mou%1").arg(i));
        Mou[size_t(i)]->setGeometry(Sp(16 + 130 * i), y[2] + Sp(8), Sp(20), Sp(20));
        connect(Mou[size_t(i)], &QRadioButton::clicked, this, [this, i] { MouClick(i); });
    }
    Cur[0] = picture(this, "Cur0", 50, 64);
    Cur[0]->hide();
    for (int i = 1; i <= 2; ++i) {
        Cur[size_t(i)] = picture(Frm[2], i == 1 ? "Cur1" : "Cur2", 50, 32);
        Cur[size_t(i)]->move(Sp(40 + 130 * (i - 1)), y[2]);
        connect(Cur[size_t(i)], &PictureBox::Click, this, [this, i] { CurClick(i); });
    }
    y[2] += Sp(40);
    for (int i = 0; i < 3; ++i) Frm[size_t(i)]->resize(PixelsX(4800) - Sp(20), y[size_t(i)] + Sp(8));
    // The pickers, over everything in the container.
    Tex10[1] = picture(Ctr, "Tex10_1", kSetEmbPickerW, kSetEmbPickerH);
    Tex30[1] = picture(Ctr, "Tex30_1", kSetGridPickerW, kSetGridPickerH);
    Tex30[2] = picture(Ctr, "Tex30_2", kSetStitchPickerW, kSetStitchPickerH);
    Tex20[1] = picture(Ctr, "Tex20_1", kSetKindPickerW, 336);
    Tex40[1] = picture(Ctr, "Tex40_1", kSetKindPickerW, 72);
    Tex30[0] = nullptr;
    Shcc = SetMarker(Tex10[1], "Shcc", 20, 20);
    Txgc = SetMarker(Tex30[1], "Txgc", 48, 32);
    Txsc = SetMarker(Tex30[2], "Txsc", 21, 21);
    Txcc = SetMarker(Tex20[1], "Txcc", kSetKindPickerW, 22);
    Txbc = SetMarker(Tex40[1], "Txbc", kSetKindPickerW, 22);
    for (PictureBox* p : {Tex10[1], Tex30[1], Tex30[2], Tex20[1], Tex40[1]}) {
        p->hide();
        p->setFocusPolicy(Qt::StrongFocus);
        p->installEventFilter(this);
        connect(p, &PictureBox::MouseDown, this, [this, p](int16_t, int16_t, float x, float yy) {
            PickerMouseDown(p, x, yy);
        });
    }
    Tex30[2]->setMouseTracking(true);
    connect(Tex30[2], &PictureBox::MouseMove, this, [this](int16_t, int16_t, float x, float yy) { PickerHover(x, yy); });
    connect(Tex20[0], &PictureBox::Click, this, [this] { SwatchClick(20); });
    connect(Tex40[0], &PictureBox::Click, this, [this] { SwatchClick(40); });
    EmbPickerRender();
    StitchPickerRender();
    KindPickerRender(Tex20[1], 14);
    KindPickerRender(Tex40[1], 3);
    // The wheel scrolls the dialog.
    Wheel = new tmw::ThreadmoorMW(this);
    Wheel->WheelAction = [this](int32_t a, int32_t l, bool f, bool& off) { WheelAction(a, l, f, off); };
}

void UI_Settings::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[0]); });
    Wheel->SetHwnd(this);
}

void UI_Settings::WriteResults(int) {}

void UI_Settings::reject() { EscapePressed(); }

void UI_Settings::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        EscapePressed();
        return;
    }
    ModalForm::keyPressEvent(event);
}

void UI_Settings::EscapePressed() {
    if (Tex10[1]->isVisible()) PickerButtonClick(1);
    else if (Tex20[1]->isVisible()) SwatchClick(20);
    else if (Tex30[1]->isVisible()) PickerButtonClick(2);
    else if (Tex30[2]->isVisible()) PickerButtonClick(3);
    else if (Tex40[1]->isVisible()) SwatchClick(40);
}

bool UI_Settings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* picker = qobject_cast<PictureBox*>(watched);
        if (picker && picker->isVisible()) {
            QWidget* to = QApplication::focusWidget();
            QWidget* opener = picker == Tex10[1]   ? Btn[1]
                              : picker == Tex30[1] ? Btn[2]
                              : picker == Tex30[2] ? Btn[3]
                              : picker == Tex20[1] ? static_cast<QWidget*>(Tex20[0])
                                                   : static_cast<QWidget*>(Tex40[0]);
            if (to != opener && to != picker) {
                if (picker == Tex20[1]) SwatchClick(20);
                else if (picker == Tex40[1]) SwatchClick(40);
                else PickerClose(qobject_cast<QPushButton*>(opener), picker);
            }
        }
    }
    return ModalForm::eventFilter(watched, event);
}

void UI_Settings::SldChange() {
    SettingsScrollPos = float(Sld->value());
    Ctr->move(Ctr->x(), Hdr->height() - Sld->value());
}

void UI_Settings::WheelAction(int32_t action, int32_t lines, bool focusIn, bool& wheelOff) {
    if (!focusIn) {
        wheelOff = true;
        return;
    }
    if (action != tmw::wa_WheelMove) return;
    const int sign = lines > 0 ? 1 : lines < 0 ? -1 : 0;
    Sld->setValue(std::clamp(Sld->value() + sign * 16, Sld->minimum(), Sld->maximum()));
}

void UI_Settings::SettingsApply() {
    if (WindowCount() == 0) return;
    update();
    if (DialogKind & 2) IgnoreErrors([] { BackgroundPictureRefresh(); });
    WindowsFlagIf(int16_t(DialogKind & 3), 0, 0x4000000);
    if ((DialogKind & 4) && CurrentWindow > 0) WindowFlagsSet(CurrentWindow, 1, false);
    DialogKind = 0;
}

void UI_Settings::GrdClick(int group, int i) {
    if (ControlsLoading) return;
    const auto apply = [&](int bits) {
        DialogKind = int16_t(DialogKind | bits);
        SettingsApply();
    };
    switch (group) {
    case 10:
        CfgDispGrdC = int16_t(i);
        if (i != 0) CfgDfltGrdC = int16_t(i);
        Btn[2]->setEnabled(i == 4);
        Sld10->setEnabled(i == 4);
        apply(1);
        break;
    case 30:
        CfgDispStyl = int16_t(i);
        Btn[3]->setEnabled(i == 4);
        Box[13]->setEnabled(i == 3);
        apply(1 | 4);
        break;
    case 50: CfgDspBck3D = int16_t(i); apply(1); break;
    case 70: CfgDspBckWd = int16_t(i); apply(1); break;
    case 60:
        CfgSparkles = int16_t((CfgSparkles & 4) + i);
        DialogKind = int16_t(DialogKind | 1);
        if (CfgSparkles & 4) SettingsApply();
        break;
    case 130: CfgDispChOl = int16_t((CfgDispChOl & 249) | (i * 2)); apply(1); break;
    case 20:
        CfgDispGrdE = int16_t(i);
        if (i != 0) CfgDfltGrdE = int16_t(i);
        apply(2);
        break;
    case 40: CfgDspEmb3D = int16_t(i); apply(2); break;
    case 80: CfgDspEmbWd = int16_t(i); apply(2); break;
    case 90: CfgDspRuler = int16_t(i); apply(1 | 2); break;
    case 100: CfgOriRuler = int16_t(i); apply(1 | 2); break;
    case 110:
        CfgStcRuler = int16_t(i == 1 ? -1 : 0);
        apply(1 | 2);
        Grd[100][1]->setEnabled(CfgStcRuler == 0);
        if (CfgStcRuler != 0 && Grd[100][1]->isChecked()) {
            Grd[100][0]->setChecked(true);
            GrdClick(100, 0);
        }
        break;
    case 120: CfgDspUnits = int16_t(i); apply(1 | 2); break;
    default: break;
    }
}

void UI_Settings::BoxClick(int i) {
    if (ControlsLoading) return;
    const bool v = Box[size_t(i)]->isChecked();
    const int16_t flag = v ? -1 : 0;
    int bits = 0;
    switch (i) {
    case 0: CfgDispCenC = flag; bits = 1; break;
    case 1: CfgDspEmbCe = flag; bits = 2; break;
    case 2: CfgDspEmbGa = flag; bits = 2; break;
    case 3: CfgDspEmbCm = flag; bits = 2; break;
    case 4: CfgDspEmbJs = flag; bits = 2; break;
    case 5: CfgDispBack = flag; bits = 1; break;
    case 6: CfgDispBdOl = flag; bits = 1; break;
    case 7:
        CfgDispChOl = int16_t(v ? (CfgDispChOl | 1) : (CfgDispChOl & ~1));
        bits = 1;
        break;
    case 8: CfgDspEmbTx = flag; bits = 2; break;
    case 9: CfgDspEmbSp = flag; bits = 2; break;
    case 10:
        CfgRealThrd = flag;
        Tex20[0]->setEnabled(v);
        Sld20->setEnabled(v);
        Tex40[0]->setEnabled(v);
        ThreadTextureReady = false;
        RealisticSwatchesDraw(true);
        return;
    case 11: CfgDspBScap = flag; bits = 1; break;
    case 12:
        CfgSparkles = int16_t(v ? (CfgSparkles | 4) : (CfgSparkles & ~4));
        bits = 1;
        break;
    case 13: CfgDspByCol = flag; bits = 1 | 4; break;
    case 14:
        CfgDispChOl = int16_t(v ? (CfgDispChOl | 8) : (CfgDispChOl & ~8));
        bits = 1;
        break;
    default: return;
    }
    DialogKind = int16_t(DialogKind | bits);
    SettingsApply();
    if (i == 7)
        for (QRadioButton* r : Grd[130]) r->setEnabled(v);
}

void UI_Settings::Sld10Change() {
    if (ControlsLoading) return;
    CfgDispConC = int16_t(Sld10->value());
    DialogKind = int16_t(DialogKind | 1);
    SettingsApply();
}

void UI_Settings::Sld20Change() {
    if (ControlsLoading) return;
    CfgRealThCo = float(Sld20->value()) * 0.1f;
    ThreadTextureReady = false;
    RealisticSwatchesDraw(true);
}

void UI_Settings::Scr10Change() {
    if (ControlsLoading) return;
    CfgDspEmbBB = int16_t(int(std::floor(double(Scr10->value()) / 10.0)) * 10);
    ControlsLoading = -1;
    Scr10->setValue(CfgDspEmbBB);
    ControlsLoading = 0;
    EmbBackSwatchesDraw();
    DialogKind = int16_t(DialogKind | 2);
    SettingsApply();
}

void UI_Settings::Lst10Click() {
    if (ControlsLoading) return;
    CfgDspEmbBH = int16_t(std::max(0, Lst10->currentIndex()));
    EmbBackSwatchesDraw();
    DialogKind = int16_t(DialogKind | 2);
    SettingsApply();
}

void UI_Settings::MslClick() { CfgEmbMaxLg = int16_t(std::max(0, Msl->currentIndex())); }

void UI_Settings::SettingsControlsFill() {
    ControlsLoading = -1;
    const auto check = [&](int i, bool on) { Box[size_t(i)]->setChecked(on); };
    const auto select = [&](int group, int v) {
        std::vector<QRadioButton*>& opts = Grd[group];
        if (v >= 0 && v < int(opts.size())) opts[size_t(v)]->setChecked(true);
    };
    check(5, CfgDispBack != 0);
    select(10, CfgDispGrdC);
    Btn[2]->setEnabled(CfgDispGrdC == 4);
    Sld10->setValue(CfgDispConC);
    Sld10->setEnabled(CfgDispGrdC == 4);
    check(0, CfgDispCenC != 0);
    select(30, CfgDispStyl);
    Btn[3]->setEnabled(CfgDispStyl == 4);
    select(50, CfgDspBck3D);
    select(70, CfgDspBckWd);
    check(11, CfgDspBScap != 0);
    check(6, CfgDispBdOl != 0);
    check(7, SetBit(CfgDispChOl, 1));
    check(14, SetBit(CfgDispChOl, 8));
    select(130, (CfgDispChOl / 2) & 3);
    for (QRadioButton* r : Grd[130]) r->setEnabled(SetBit(CfgDispChOl, 1));
    check(12, SetBit(CfgSparkles, 4));
    check(13, CfgDspByCol != 0);
    Box[13]->setEnabled(CfgDispStyl == 3);
    select(60, CfgSparkles & 3);
    GridPickerRender();
    Tex30[1]->move(6, Btn[2]->mapTo(Ctr, QPoint(0, Btn[2]->height())).y());
    {
        const QPoint p = Btn[3]->mapTo(Ctr, QPoint(Btn[3]->width(), Btn[3]->height()));
        Tex30[2]->move(p.x() - Tex30[2]->width(), p.y());
    }
    Lst10->clear();
    Lst10->addItem(QStringLiteral(" ") + SetText(TextId(0x5D3A)));
    for (int i = 1; i <= 6; ++i) Lst10->addItem(QStringLiteral(" ") + SetText(int16_t(TextId(0x4021) + i)));
    Lst10->setCurrentIndex(std::clamp<int>(CfgDspEmbBH, 0, 6));
    Scr10->setValue(CfgDspEmbBB);
    check(8, CfgDspEmbTx != 0);
    select(20, CfgDispGrdE);
    check(1, CfgDspEmbCe != 0);
    check(2, CfgDspEmbGa != 0);
    select(40, CfgDspEmb3D);
    select(80, CfgDspEmbWd);
    check(4, CfgDspEmbJs != 0);
    check(3, CfgDspEmbCm != 0);
    check(9, CfgDspEmbSp != 0);
    Msl->setCurrentIndex(std::clamp<int>(CfgEmbMaxLg, 0, 22));
    {
        const QPoint p = Btn[1]->mapTo(Ctr, QPoint(Btn[1]->width(), Btn[1]->height()));
        Tex10[1]->move(p.x() - Tex10[1]->width(), p.y());
    }
    select(90, CfgDspRuler);
    select(100, CfgOriRuler);
    if (CfgStcRuler != 0) Grd[100][1]->setEnabled(false);
    select(110, std::abs(CfgStcRuler));
    select(120, CfgDspUnits);
    check(10, CfgRealThrd != 0);
    const QString tip = QStringLiteral(" ") + SetText(TextId(0x5F02)) + QStringLiteral(" ");
    Tex20[0]->setEnabled(CfgRealThrd != 0);
    Tex20[0]->setToolTip(tip);
    Tex40[0]->setEnabled(CfgRealThrd != 0);
    Tex40[0]->setToolTip(tip);
    Sld20->setEnabled(CfgRealThrd != 0);
    Sld20->setValue(int(std::nearbyint(CfgRealThCo * 10.0f)));
    for (std::array<PictureBox*, 2>* pair : {&Tex20, &Tex40}) {
        PictureBox* owner = (*pair)[0];
        PictureBox* picker = (*pair)[1];
        const QPoint p = owner->mapTo(Ctr, QPoint(0, 0));
        picker->move(p.x() + (owner->width() - picker->width()) / 2, p.y() - picker->height());
    }
    ControlsLoading = 0;
    DialogKind = 0;
}

void UI_Settings::GridPickerRender() {
    PictureBox* p = Tex30[1];
    p->SetPixelSize(kSetGridPickerW, kSetGridPickerH);
    p->resize(kSetGridPickerW, kSetGridPickerH);
    QImage img(kSetGridPickerW, kSetGridPickerH, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter g(&img);
        g.setRenderHint(QPainter::SmoothPixmapTransform, true);
        int c = 0, r = 0;
        for (int n = 1; n <= 42; ++n) {
            const std::string path = FolderGUI + "/Grid" + std::to_string(n) + ".bmp";
            const QImage tex = PictureLoadAny(path);
            if (!tex.isNull()) g.drawImage(QRect(48 * c, 32 * r, 48, 32), tex, QRect(0, 0, 72, 48));
            if (++c == 6) {
                c = 0;
                ++r;
            }
        }
        g.setRenderHint(QPainter::SmoothPixmapTransform, false);
        g.setPen(Qt::black);
        for (int i = 1; i <= 6; ++i) g.drawLine(48 * i - (i == 6 ? 1 : 0), 0, 48 * i - (i == 6 ? 1 : 0), kSetGridPickerH);
        for (int j = 1; j <= 7; ++j) g.drawLine(0, 32 * j - (j == 7 ? 1 : 0), kSetGridPickerW, 32 * j - (j == 7 ? 1 : 0));
    }
    p->SetPicture(img);
}

void UI_Settings::EmbPickerRender() {
    QImage img(kSetEmbPickerW, kSetEmbPickerH, QImage::Format_RGB32);
    for (int hue = 0; hue < 7; ++hue)
        for (int col = 0; col < 11; ++col) {
            const Color c = EmbBackColor(int16_t((col - 7) * 10), int16_t(hue));
            const QRgb q = qRgb(c.Red(), c.Green(), c.Blue());
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) img.setPixel(col * 20 + x, hue * 20 + y, q);
        }
    Tex10[1]->SetPicture(img);
}

void UI_Settings::StitchPickerRender() {
    QImage img(kSetStitchPickerW, kSetStitchPickerH, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter g(&img);
    for (int v = 0; v < 40; ++v) {
        const QRect cell((v % 5) * 21, (v / 5) * 21, 21, 21);
        g.fillRect(cell.adjusted(2, 2, -2, -2), QColor::fromHsv((v * 37) % 360, 90, 220));
        g.setPen(Qt::black);
        g.drawText(cell, Qt::AlignCenter, QString::number(v));
    }
    g.end();
    Tex30[2]->SetPicture(img);
}

void UI_Settings::KindPickerRender(PictureBox* picker, int rows) {
    // Each row shows its kind's texture shaded in the skin's colour, as its
    // swatch will; the loader is given back the chosen kind afterwards.
    const bool thread = picker == Tex20[1];
    int16_t& kind = thread ? CfgRealThID : CfgRealBdID;
    bool& ready = thread ? ThreadTextureReady : BeadTextureReady;
    const int16_t keptKind = kind, keptOn = CfgRealThrd;
    QImage img(kSetKindPickerW, rows * 24, QImage::Format_RGB32);
    img.fill(QColor(SkinColors[1].Red(), SkinColors[1].Green(), SkinColors[1].Blue()));
    QPainter g(&img);
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int k = 0; k < rows; ++k) {
        const QRect cell(2, k * 24 + 2, kSetKindPickerW - 4, 20);
        kind = int16_t(k);
        ready = false;
        QImage tex;
        IgnoreErrors([&] {
            if (thread) TextureLoadThread(SkinColors[1]);
            else TextureLoadBead(SkinColors[1]);
            tex = RealThrBox(thread ? 1 : 3).Image();
        });
        if (!tex.isNull())
            g.drawImage(cell, tex, thread ? QRect(0, 0, std::min(40, tex.width()), std::min(20, tex.height()))
                                          : QRect(0, 0, std::min(26, tex.width()), std::min(13, tex.height())));
        else
            g.fillRect(cell, QColor::fromHsv((k * 53) % 360, 120, 200));
    }
    g.end();
    kind = keptKind;
    CfgRealThrd = keptOn;
    ready = false;
    picker->SetPicture(img);
}

void UI_Settings::EmbBackSwatchesDraw() {
    const auto fill = [](QWidget* w, Color c) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, QColor(c.Red(), c.Green(), c.Blue()));
        w->setPalette(pal);
    };
    fill(Shp11[0], EmbBackColor(-70, 1000));
    fill(Shp11[2], EmbBackColor(0, 1000));
    fill(Shp11[1], EmbBackColor(30, 1000));
    Tex10[0]->SetBackColor(EmbBackColor(1000, 1000));
    Tex10[0]->Cls();
    Tex10[0]->update();
}

void UI_Settings::RealisticSwatchesDraw(bool apply) {
    // A swatch gets the part of the texture box that it shows, stretched to
    // its own size; a texture that could not be prepared leaves what the
    // loader drew.
    const auto show = [](PictureBox* swatch, const DrawSurface& texture, int w, int h) {
        swatch->ClearPicture();
        swatch->SetBackColor(SkinColors[1]);
        swatch->Cls();
        QImage img = swatch->Image();
        const QImage& tex = texture.Image();
        if (!tex.isNull()) {
            QPainter g(&img);
            g.setRenderHint(QPainter::SmoothPixmapTransform, true);
            g.drawImage(QRect(0, 0, swatch->PixelWidth(), swatch->PixelHeight()), tex,
                        QRect(0, 0, std::min(w, tex.width()), std::min(h, tex.height())));
        }
        swatch->SetPicture(img);
    };
    if (CfgRealThrd != 0) {
        IgnoreErrors([&] { TextureLoadThread(SkinColors[1]); });
        show(Tex20[0], RealThrBox(1), 40, 20);
        IgnoreErrors([&] { TextureLoadBead(SkinColors[1]); });
        show(Tex40[0], RealThrBox(3), 26, 13);
    } else {
        for (PictureBox* s : {Tex20[0], Tex40[0]}) {
            s->ClearPicture();
            s->SetBackColor(SkinColors[1]);
            s->Cls();
            s->PictureFromImage();
        }
    }
    if (apply) {
        StripTop[0] = -1;
        if (WindowCount() > 0 && CurrentWindow > 0) WindowFlagsSet(CurrentWindow, 1, false);
    }
}

QImage CursorSetsPicture() {
    QImage img(50, 64, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing, false);
    // The same three pointers in each set: arrow, cross-hair and hand;
    // the second set draws them larger, white on a thick black edge.
    for (int set = 0; set < 2; ++set) {
        const int top = 32 * set;
        const double k = set == 0 ? 1.0 : 1.45;
        const QColor fill = set == 0 ? QColor(Qt::black) : QColor(Qt::white);
        const QColor edge = set == 0 ? QColor(Qt::white) : QColor(Qt::black);
        g.setPen(QPen(edge, set == 0 ? 1.0 : 1.6));
        g.setBrush(fill);
        const QPointF arrow[] = {{0, 0}, {0, 13}, {3, 10}, {5.5, 15}, {7.5, 14}, {5, 9}, {9, 9}};
        QPolygonF a;
        for (const QPointF& p : arrow) a << QPointF(2 + p.x() * k, top + 2 + p.y() * k);
        g.drawPolygon(a);
        const double cx = 23.0, cy = top + 12.0, r = 6.0 * k;
        g.setPen(QPen(edge, set == 0 ? 3.0 : 4.0));
        g.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
        g.drawLine(QPointF(cx, cy - r), QPointF(cx, cy + r));
        g.setPen(QPen(fill, set == 0 ? 1.0 : 2.0));
        g.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
        g.drawLine(QPointF(cx, cy - r), QPointF(cx, cy + r));
        g.setPen(QPen(edge, set == 0 ? 1.0 : 1.6));
        const QPointF hand[] = {{2, 0}, {4, 0}, {4, 6}, {9, 7}, {9, 14}, {2, 14}, {0, 8}, {2, 8}};
        QPolygonF h;
        for (const QPointF& p : hand) h << QPointF(36 + p.x() * k * 0.9, top + 2 + p.y() * k);
        g.drawPolygon(h);
    }
    g.end();
    return img;
}

void UI_Settings::CursorSetPicturesDraw() {
    const QColor back = palette().color(QPalette::Window);
    Cur[0]->SetPicture(CursorSetsPicture());
    PictureReplaceColor(*Cur[0], Color(0xFF00FF), RGB(uint8_t(back.red()), uint8_t(back.green()), uint8_t(back.blue())));
    for (int k = 1; k <= 2; ++k) {
        Cur[size_t(k)]->SetPicture(Cur[0]->Image().copy(0, 32 * (k - 1), 50, 32));
        Cur[size_t(k)]->update();
    }
}

void UI_Settings::PickerCursorsSet() {
    for (QWidget* w : {static_cast<QWidget*>(Tex10[1]), static_cast<QWidget*>(Tex20[0]),
                       static_cast<QWidget*>(Tex20[1]), static_cast<QWidget*>(Tex30[1]),
                       static_cast<QWidget*>(Tex30[2]), static_cast<QWidget*>(Tex40[0]),
                       static_cast<QWidget*>(Tex40[1])})
        IgnoreErrors([&] { CtlCursorSet(w, 2001, 0); });
}

void UI_Settings::PickerClose(QPushButton* opener, PictureBox* picker) {
    if (opener) {
        opener->setText(QString::fromUtf8("\u25BC"));
        IgnoreErrors([&] { CursorToControl(opener); });
    }
    picker->hide();
}

void UI_Settings::PickerOpen(PictureBox* picker, QFrame* marker, int16_t kind, int32_t value) {
    const std::array<int32_t, 2> at = SettingsMarkerPlace(kind, value);
    if (kind >= 4) marker->move(0, at[1] / 15);
    else marker->move(at[0] / 15, at[1] / 15);
    marker->show();
    picker->show();
    picker->raise();
    picker->setFocus();
}

void UI_Settings::PickerButtonClick(int index) {
    PictureBox* picker = index == 1 ? Tex10[1] : index == 2 ? Tex30[1] : Tex30[2];
    QPushButton* b = Btn[size_t(index)];
    if (picker->isVisible()) {
        PickerClose(b, picker);
        return;
    }
    if (index == 1) {
        PickerOpen(picker, Shcc, 1, std::clamp<int>(CfgDspEmbBH, 0, 6) * 100 + CfgDspEmbBB / 10 + 7);
        IgnoreErrors([&] { CursorToControl(picker, float((Shcc->x() + 10) * TwipsPerPixelX), float((Shcc->y() + 10) * TwipsPerPixelY)); });
    } else if (index == 2) {
        PickerOpen(picker, Txgc, 2, std::clamp<int>(CfgDispTexC, 1, 42));
        IgnoreErrors([&] { CursorToControl(picker, float((Txgc->x() + 24) * TwipsPerPixelX), float((Txgc->y() + 16) * TwipsPerPixelY)); });
    } else {
        PickerOpen(picker, Txsc, 3, std::clamp<int>(CfgDispTsxC, 0, 39));
        IgnoreErrors([&] { CursorToControl(picker, float((Txsc->x() + 10) * TwipsPerPixelX), float((Txsc->y() + 10) * TwipsPerPixelY)); });
    }
    b->setText(QString::fromUtf8("\u25B2"));
}

void UI_Settings::SwatchClick(int kind) {
    PictureBox* swatch = kind == 20 ? Tex20[0] : Tex40[0];
    PictureBox* picker = kind == 20 ? Tex20[1] : Tex40[1];
    if (picker->isVisible()) {
        picker->hide();
        IgnoreErrors([&] { CursorToControl(swatch); });
        return;
    }
    const int value = kind == 20 ? CfgRealThID : CfgRealBdID;
    PickerOpen(picker, kind == 20 ? Txcc : Txbc, kind == 20 ? 4 : 5, value);
    const int rows = kind == 20 ? 14 : 3;
    IgnoreErrors([&] { CursorToControl(picker, -1.0f, float((value + 0.5) * picker->height() / rows * TwipsPerPixelY)); });
}

void UI_Settings::PickerMouseDown(PictureBox* picker, float x, float y) {
    // The pointer's place in twips of the screen; the pickers' pictures keep
    // their pixels (the embroidery backgrounds in cells of 20).
    const float wTw = float(picker->width()) * TwipsPerPixelX, hTw = float(picker->height()) * TwipsPerPixelY;
    if (picker == Tex10[1]) {
        CfgDspEmbBH = int16_t(std::clamp(int(std::floor(y / (20.0f * TwipsPerPixelY))), 0, 6));
        CfgDspEmbBB = int16_t((std::clamp(int(std::floor(x / (20.0f * TwipsPerPixelX))), 0, 10) - 7) * 10);
        ControlsLoading = -1;
        Lst10->setCurrentIndex(CfgDspEmbBH);
        Scr10->setValue(CfgDspEmbBB);
        ControlsLoading = 0;
        EmbBackSwatchesDraw();
        PickerClose(Btn[1], picker);
        DialogKind = int16_t(DialogKind | 2);
        SettingsApply();
    } else if (picker == Tex30[1]) {
        const int column = std::clamp(int(std::floor(x * 6.0f / wTw)), 0, 5);
        const int row = std::clamp(int(std::floor(y * 7.0f / hTw)), 0, 6);
        CfgDispTexC = int16_t(row * 6 + column + 1);
        PickerClose(Btn[2], picker);
        DialogKind = int16_t(DialogKind | 1);
        SettingsApply();
    } else if (picker == Tex30[2]) {
        const int column = std::clamp(int(std::floor(x * 5.0f / wTw)), 0, 4);
        const int row = std::clamp(int(std::floor(y * 8.0f / hTw)), 0, 7);
        CfgDispTsxC = int16_t(row * 5 + column);
        PickerClose(Btn[3], picker);
        DialogKind = int16_t(DialogKind | 1);
        SettingsApply();
    } else if (picker == Tex20[1] || picker == Tex40[1]) {
        const bool thread = picker == Tex20[1];
        const int rows = thread ? 14 : 3;
        // Rows of 360 twips in the design; the picture here has rows of
        // its own height.
        const int v = std::clamp(int(std::floor(y * float(rows) / hTw)), 0, rows - 1);
        if (thread) CfgRealThID = int16_t(v);
        else CfgRealBdID = int16_t(v);
        IgnoreErrors([&] { CursorToControl(thread ? Tex20[0] : Tex40[0]); });
        picker->hide();
        if (thread) ThreadTextureReady = false;
        else BeadTextureReady = false;
        RealisticSwatchesDraw(true);
    }
}

void UI_Settings::PickerHover(float x, float y) {
    const float wTw = float(Tex30[2]->width()) * TwipsPerPixelX, hTw = float(Tex30[2]->height()) * TwipsPerPixelY;
    const int column = std::clamp(int(std::floor(x * 5.0f / wTw)), 0, 4);
    const int row = std::clamp(int(std::floor(y * 8.0f / hTw)), 0, 7);
    const int v = row * 5 + column;
    Tex30[2]->setToolTip(v == 12 || (v >= 15 && v <= 19) ? SetText(TextId(0x5B38)) : QString());
}

void UI_Settings::MouClick(int index) {
    CfgCursrSet = int16_t(index);
    PickerCursorsSet();
}

void UI_Settings::CurClick(int index) {
    if (index < 1 || index > 2) return;
    Mou[size_t(index - 1)]->setChecked(true);
    MouClick(index - 1);
}

void SettingsDialogShow() {
    {
        UI_Settings form;
        form.Run();
    }
    // What the dialog changed is kept at once, not only at the program's end.
    if (!ConfigFile.empty() && !ConfigWrite())
        TellMe(-100, LangText(TextId(0x2C32), ConfigFile));
}

} // namespace tme
