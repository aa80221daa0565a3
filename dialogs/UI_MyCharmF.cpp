#include "dialogs/UI_MyCharmF.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QFileInfo>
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
#include "core/c_Paths.h"
#include "dialogs/UI_SelShp.h"
#include "dialogs/b_CharmBuild.h"
#include "dialogs/b_ShapeLibrary.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {
std::string WorkPathFh() { return AddBackslash(FolderTemp) + "TmpFH.dat"; }
constexpr int kViewFh = 600;   // the viewport, pixels
} // namespace

UI_MyCharmF::UI_MyCharmF() : ModalForm(true) {
    setWindowFlags(FixedDialogFlags());
    SetBackColor(this, kDesignBack);
    Prv0 = new QWidget(this);
    Prv0->setObjectName(QStringLiteral("Prv0"));
    Prv0->setGeometry(8, 8, kViewFh, kViewFh);
    Prv1 = new PictureBox(Prv0);
    Prv1->setObjectName(QStringLiteral("Prv1"));
    Prv1->SetPixelSize(kFreehandCanvas, kFreehandCanvas);
    Prv1->resize(kFreehandCanvas, kFreehandCanvas);
    Prv1->setCursor(Qt::CrossCursor);
    connect(Prv1, &PictureBox::MouseDown, this, [this](int16_t b, int16_t, float x, float y) { CanvasDown(b, x, y); });
    connect(Prv1, &PictureBox::MouseMove, this, [this](int16_t b, int16_t, float x, float y) { CanvasMove(b, x, y); });
    connect(Prv1, &PictureBox::MouseUp, this, [this](int16_t, int16_t, float, float) { CanvasUp(); });
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(8, 8 + kViewFh, kViewFh, 17);
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setGeometry(8 + kViewFh, 8, 17, kViewFh);
    for (QScrollBar* s : {HScroll1, VScroll1}) {
        s->setRange(0, kFreehandCanvas - kViewFh);
        s->setSingleStep(10);
        s->setPageStep(50);
    }
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { Prv1->move(-v, Prv1->y()); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { Prv1->move(Prv1->x(), -v); });
    const int col = 8 + kViewFh + 17 + 10;
    auto* frame1 = new QLabel(this);
    SetTagId(frame1, TextId(0x5511));
    frame1->setGeometry(col, 8, 220, 18);
    for (int k = 0; k < 5; ++k) {
        static const char* const kNames[5] = {"\u25CF", "\u25AE", "\u25C9", "\u2605", "\u25C6"};
        auto* a = new QRadioButton(QString::fromUtf8(kNames[k]), this);
        a->setObjectName(QStringLiteral("Sty%1").arg(k));
        a->setGeometry(col, 30 + 26 * k, 60, 24);
        connect(a, &QRadioButton::clicked, this, [this, k] { StyClick(k, false); });
        Sty[static_cast<size_t>(k)] = a;
    }
    Cntr1 = new QWidget(this);
    Cntr1->setGeometry(col + 70, 30, 70, 26 * 5);
    for (int k = 0; k < 5; ++k) {
        auto* a = new QRadioButton(Cntr1);
        a->setObjectName(QStringLiteral("Sty2_%1").arg(k));
        a->setGeometry(0, 26 * k, 60, 24);
        connect(a, &QRadioButton::clicked, this, [this, k] { StyClick(k, true); });
        Sty2[static_cast<size_t>(k)] = a;
    }
    Cntr1->setVisible(false);
    for (int k = 0; k < 8; ++k) {
        auto* c = new QRadioButton(QString::number(k), this);
        c->setObjectName(QStringLiteral("Clr%1").arg(k));
        c->setGeometry(col + 55 * (k % 4), 170 + 26 * (k / 4), 52, 24);
        connect(c, &QRadioButton::clicked, this, [this, k] { ColorClick(k); });
        Clr[static_cast<size_t>(k)] = c;
    }
    Rep = new QScrollBar(Qt::Horizontal, this);
    Rep->setObjectName(QStringLiteral("Rep"));
    Rep->setRange(1, 27);
    Rep->setGeometry(col, 250, 220, 17);
    RepLbl = new QLabel(this);
    RepLbl->setGeometry(col, 270, 220, 18);
    connect(Rep, &QScrollBar::valueChanged, this, [this](int v) { RepChange(v); });
    auto* frame2 = new QLabel(this);
    SetTagId(frame2, TextId(0x5512));
    frame2->setGeometry(col, 300, 220, 18);
    Res = new QScrollBar(Qt::Horizontal, this);
    Res->setObjectName(QStringLiteral("Res"));
    Res->setRange(0, 9);
    Res->setGeometry(col, 320, 220, 17);
    ResLbl = new QLabel(this);
    ResLbl->setGeometry(col, 340, 220, 18);
    connect(Res, &QScrollBar::valueChanged, this, [this](int v) { ResChange(v); });
    auto* frame3 = new QLabel(this);
    SetTagId(frame3, TextId(0x5513));
    frame3->setGeometry(col, 370, 220, 18);
    const int16_t grdIds[3] = {0x5D01, 0x550F, 0x5510};
    for (int k = 0; k < 3; ++k) {
        auto* g = new QRadioButton(this);
        g->setObjectName(QStringLiteral("Grd%1").arg(k));
        SetTagId(g, TextId(grdIds[k]));
        g->setGeometry(col, 390 + 24 * k, 200, 22);
        connect(g, &QRadioButton::clicked, this, [this, k] { GrdClick(k); });
        Grd[static_cast<size_t>(k)] = g;
    }
    static const char* const kBtn[6] = {"\u21B6", "\u2716", "\u2605", "All right", "\u271B", "Cancel"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(kBtn[i]), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { BtnClick(i); });
        Btn[static_cast<size_t>(i)] = b;
    }
    SetTagId(Btn[3], TextId(0x3801));
    SetTagId(Btn[5], TextId(0x200E));
    Btn[0]->setGeometry(col, 470, 40, 24);
    Btn[1]->setGeometry(col, 500, 40, 24);
    Btn[2]->setGeometry(col + 52, 470, 40, 24);
    Btn[4]->setGeometry(8 + kViewFh, 8 + kViewFh, 17, 17);
    Btn[3]->setGeometry(col, 540, 100, 24);
    Btn[5]->setGeometry(col, 570, 100, 24);
    setFixedSize(col + 240, 8 + kViewFh + 30);
    // Each set of options is a group of its own.
    for (auto* set : {static_cast<QRadioButton* const*>(Sty.data()), static_cast<QRadioButton* const*>(Clr.data()),
                      static_cast<QRadioButton* const*>(Grd.data())}) {
        auto* group = new QButtonGroup(this);
        const size_t n = set == Sty.data() ? Sty.size() : set == Clr.data() ? Clr.size() : Grd.size();
        for (size_t k = 0; k < n; ++k) group->addButton(set[k]);
    }

    // Load.
    setWindowTitle(AnsiToQString(LangText(0x549E)));
    FormSkinApply(this);
    Work.TppX = TwipsPerPixelX;
    Work.TppY = TwipsPerPixelY;
    HScroll1->setValue(HScroll1->maximum() / 2);
    VScroll1->setValue(VScroll1->maximum() / 2);
    // First activation: the defaults, then the work file.
    Work.Drawing = FreehandDrawing{};
    WorkFileLoad(WorkPathFh(), Work.Drawing, TwipsPerPixelX, TwipsPerPixelY);
    const FreehandDrawing& d = Work.Drawing;
    ControlEventsOff = true;
    Sty[static_cast<size_t>(d.Style1)]->setChecked(true);
    Sty2[static_cast<size_t>(d.Style2)]->setChecked(true);
    Clr[static_cast<size_t>(d.ColorIndex)]->setChecked(true);
    Grd[static_cast<size_t>(d.GridKind)]->setChecked(true);
    Rep->setValue(d.Spacing);
    Res->setValue(d.ScaleStep);
    Cntr1->setVisible(d.Spacing >= 2);
    RepLbl->setText(AnsiToQString(FreehandSpacingText(d.Spacing)));
    ResLbl->setText(AnsiToQString(FreehandScaleText(d.ScaleStep)));
    ControlEventsOff = false;
    StrokesReplay();
    ButtonsEnable();
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

void UI_MyCharmF::ButtonsEnable() {
    const bool any = Work.Drawing.StrokeCount >= 1 || Work.Drawing.PointCount() >= 1;
    for (int i : {0, 1, 3}) Btn[static_cast<size_t>(i)]->setEnabled(any);
}

void UI_MyCharmF::paintGrid() {
    const FreehandDrawing& d = Work.Drawing;
    QImage img = Work.Canvas;
    if (d.GridKind != 0) {
        const double dpi = FreehandScaleDpi(d.ScaleStep);
        const double unit = d.GridKind == 1 ? dpi / 25.4 : dpi / std::max<int16_t>(PatFabricX, 1);
        QPainter p(&img);
        for (int k = 0; k <= 20; ++k) {
            const int n = 5 * k - 50;
            const double at = (k - 10) * unit * 5 + 600;
            const QColor line = (n % 10 == 0) ? QColor(0, 0, 0x50) : QColor(0, 0, 0x30);
            p.setPen(line);
            p.drawLine(QPointF(0, at), QPointF(kFreehandCanvas, at));
            p.drawLine(QPointF(at, 0), QPointF(at, kFreehandCanvas));
            p.setPen((n % 10 == 0) ? QColor(0x50, 0x50, 0x50) : QColor(0x30, 0x30, 0x30));
            p.drawText(QPointF(602, at - 2), QString::number(std::abs(n)));
            p.drawText(QPointF(at + 2, 598), QString::number(std::abs(n)));
        }
    }
    Prv1->SetPicture(img);
}

void UI_MyCharmF::CanvasDown(int button, float x, float y) {
    Work.MouseDown(button, x, y);
    paintGrid();
}

void UI_MyCharmF::CanvasMove(int button, float x, float y) {
    if (button != 1) return;
    Work.MouseMove(button, x, y);
    paintGrid();
}

void UI_MyCharmF::CanvasUp() {
    Work.MouseUp();
    for (int i : {0, 1, 3}) Btn[static_cast<size_t>(i)]->setEnabled(true);
}

void UI_MyCharmF::StrokesReplay() {
    Work.Replay();
    paintGrid();
}

void UI_MyCharmF::StyClick(int k, bool second) {
    if (ControlEventsOff) return;
    (second ? Work.Drawing.Style2 : Work.Drawing.Style1) = static_cast<int16_t>(k);
    (second ? Sty2 : Sty)[static_cast<size_t>(k)]->setChecked(true);
    StrokesReplay();
}

void UI_MyCharmF::RepChange(int value) {
    Cntr1->setVisible(value >= 2);
    if (ControlEventsOff) return;
    Work.Drawing.Spacing = static_cast<int16_t>(value);
    RepLbl->setText(AnsiToQString(FreehandSpacingText(Work.Drawing.Spacing)));
    StrokesReplay();
}

void UI_MyCharmF::ResChange(int value) {
    if (ControlEventsOff) return;
    Work.Drawing.ScaleStep = static_cast<int16_t>(value);
    ResLbl->setText(AnsiToQString(FreehandScaleText(Work.Drawing.ScaleStep)));
    paintGrid();
}

void UI_MyCharmF::GrdClick(int k) {
    Work.Drawing.GridKind = static_cast<int16_t>(k);
    Grd[static_cast<size_t>(k)]->setChecked(true);
    paintGrid();
}

void UI_MyCharmF::ColorClick(int k) {
    if (ControlEventsOff) return;
    Work.Drawing.ColorIndex = static_cast<int16_t>(k);
    Clr[static_cast<size_t>(k)]->setChecked(true);
}

void UI_MyCharmF::BtnClick(int i) {
    switch (i) {
    case 0:
        Work.RemoveLast();
        paintGrid();
        ButtonsEnable();
        return;
    case 1:
        Work.ClearAll();
        paintGrid();
        ButtonsEnable();
        return;
    case 2:
        for (;;) {
            ShapeListFill(3);
            const int16_t picked = ShapeChooserShow(12);
            if (picked < 1 || picked > ShapeListCount()) break;
            const std::string folder = ShapeLibraryFolder(3);
            std::string path = AddBackslash(folder) + ShapeList[static_cast<size_t>(picked)].Name + ".psh";
            if (QFileInfo(AnsiPath(path)).size() == 0) path = AddBackslash(folder) + ShapeList[static_cast<size_t>(picked)].Name + ".osh";
            if (ShapeFileImport(path, Work.Drawing, 600, 600, 445, 445, TwipsPerPixelX, TwipsPerPixelY)) StrokesReplay();
            if (CfgShpAutoC != 0) break;
        }
        ButtonsEnable();
        IgnoreErrors([&] { CursorToControl(Btn[2]); });
        return;
    case 3: CloseWith(kAccept); return;
    case 4:
        HScroll1->setValue(HScroll1->maximum() / 2);
        VScroll1->setValue(VScroll1->maximum() / 2);
        return;
    case 5: CloseWith(kCancel); return;
    default: return;
    }
}

void UI_MyCharmF::WriteResults(int choice) {
    WorkFileSave(WorkPathFh(), Work.Drawing, TwipsPerPixelX, TwipsPerPixelY);
    DialogKind = choice == kAccept ? -1 : 0;
    if (choice == kAccept) {
        Work.Replay();
        Built = FreehandCharmBuild(Work.Canvas, Work.Drawing.ColorIndex, Work.Drawing.ScaleStep);
        if (!Built) DialogKind = 0;
    }
}

void UI_MyCharmF::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[5]); });
}

bool FreehandCharmDialogShow() {
    DialogKind = 0;
    UI_MyCharmF form;
    form.Run();
    return DialogKind != 0;
}

} // namespace tme
