/*
 * Builds the panels docked in the main window and keeps them placed, coloured and scrolled.
 * MainPanelsCreate makes the controls, connects them and as its last step sets the global Panels;
 * functions that use it test it first, as it is null before that. A change of the client size runs
 * from MainClient to MainResizeUpkeep, which places the panels and then lays out their contents
 * with numbers from plain functions such as AvailLayout. Slider moves, by mouse or wheel, reach
 * SliderChanged, which shifts a tall list inside its frame. Widget geometry is in pixels, design
 * sizes and layouts are in twips.
 */
#include "mainwindow/b_Panels.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/b_TextPanel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QResizeEvent>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStatusBar>

#include "core/UI_Tooltip.h"
#include "core/b_Controls.h"
#include "core/b_FormDressing.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_ToolTip.h"
#include "core/b_ProgramState.h"
#include "editor/UI_Editor.h"
#include "mainwindow/b_AvailColours.h"
#include "mainwindow/b_ColourProps.h"
#include "mainwindow/b_LibraryPanel.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_Pages.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_Startup.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_FileKinds.h"
#include "pattern/b_PatternLibrary.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "wheelcontrol/ThreadmoorMW.h"

namespace tme {

namespace {

// Layout constants (twips).
constexpr double kPanelAvailMargin = 1215;
// Used twice: between the list and the shade strip in AvailLayout, and as room kept free from the
// rows in SpecialtyLayout.
constexpr double kPanelStripGap = 150;
constexpr double kPanelSearchOffset = 330;
// The list moves by whole rows of this height, so the layout and SliderChanged have to use the
// same figure.
constexpr double kPanelSpecialtyRow = 1800;
constexpr double kPanelLibraryRow = 1140;
constexpr double kPanelTextMargin = 1680;
constexpr double kPanelSymbolsMargin = 600;
constexpr double kPanelSymbolsTable = 17280;
// The table's 17280 twips plus 45. A viewport this tall makes the slider's range in SymbolsLayout
// 17280 - 17325 + 45 = 0, and the slider is disabled.
constexpr double kPanelSymbolsViewportMax = 17325;
constexpr double kPanelSliderWidth = 315;
// The full size is one of the 20 steps: PanelSlideOpen sets step 1 before the panel shows and
// loops from 2 to 20, PanelSlideClose loops from 19 down to 1.
constexpr int kPanelSlideSteps = 20;

// Design sizes of the panels (twips).
constexpr double kPanelUpHeight = 600;
constexpr double kPanelDownHeight = 630;
constexpr double kPanelAvailWidth = 3000;
constexpr double kPanelPropsWidth = 2400;
constexpr double kPanelSymbolsWidth = 4500;
constexpr double kPanelTextWidth = 3300;

// The colour is set twice: on the widget, where PanelsSkinColours later reads it with BackColorOf,
// and in the PictureBox itself. The parent owns the box.
PictureBox* PanelBox(QWidget* parent, const char* name, Color back) {
    auto* box = new PictureBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    SetBackColor(box, back);
    box->SetBackColor(back);
    return box;
}

QLabel* PanelCloseLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(QStringLiteral("X"), parent);
    l->setObjectName(QString::fromLatin1(name));
    SetTag(l, "-");
    // No Qt layout manages the label, so it has to take the size of its text here.
    l->adjustSize();
    return l;
}

// isHidden asks for the panel's own hide state. isVisible would also be false while the main
// window is not on the screen, and the panel would then be left out of the placement.
bool PanelShown(const QWidget* w) { return w && !w->isHidden(); }

// Gives 0 while the web-sites strip is hidden, so the layouts can subtract the share without a
// test of their own.
double PanelDownShare() {
    return Panels && PanelShown(Panels->DnPanel) ? HeightTw(Panels->DnPanel) : 0.0;
}

double PanelUpHeight() { return Panels && Panels->UpPanel ? HeightTw(Panels->UpPanel) : 0.0; }

void PanelSliderApply(QScrollBar* s, const SliderLayout& l, QWidget* frame) {
    if (!s) return;
    if (!l.Visible) {
        s->hide();
        return;
    }
    // The caller has already moved the list to the place that fits l.Value, so SliderChanged must
    // not run for these changes. The maximum is set before the value because a scroll bar limits a
    // value to its present range.
    const QSignalBlocker quiet(s);
    s->setMaximum(l.Maximum);
    MoveTw(s, LeftTw(frame) + WidthTw(frame), TopTw(frame), kPanelSliderWidth, HeightTw(frame));
    s->setValue(l.Value);
    s->show();
    s->raise();
}

// Handlers of other events can run inside this call, in the middle of a slide. Code that calls it
// must expect panels and windows to have changed afterwards.
void PanelEventsOnce() { QApplication::processEvents(); }

// Events of panel controls that have no handler of their own.
class PanelEventFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Apart from the wheel case at the end, the result is false, so the controls still handle the
    // events themselves after this filter has acted on them.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!Panels) return false;
        MainPanels& p = *Panels;
        if (event->type() == QEvent::MouseButtonRelease) {
            if (watched == p.DnInfo) SiteClick(-1);
            else if (watched == p.DnCl) SitesPanelClose();
            return false;
        }
        if (event->type() == QEvent::MouseMove && watched == p.DnCl) {
            p.DnCl->setToolTip(AnsiToQString(LangText(0x151F)));
            return false;
        }
        // The numbers are those MainWheelAction tests. Entering the tool palette or the colour
        // strip clears the target; entering a control that is not named here leaves the last one
        // in force.
        if (event->type() == QEvent::Enter) {
            // The list under the mouse takes the wheel.
            if (watched == p.CsFrm) WheelTarget = 1;
            else if (watched == p.LbFrm) WheelTarget = 2;
            else if (watched == p.AvLst) WheelTarget = 3;
            else if (watched == p.TxStf) WheelTarget = 4;
            else if (watched == p.SmChr[0]) WheelTarget = 5;
            else if (watched == p.pPal || watched == p.cPal) WheelTarget = 0;
            return false;
        }
        // The wheel over the lists is the wheel control's (one step a
        // notch); the lists do not scroll by it themselves.
        if (event->type() == QEvent::Wheel &&
            (watched == p.CsFrm || watched == p.LbFrm || watched == p.SmChr[0]))
            return true;
        return false;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The client area

MainClient::MainClient(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("MainClient")); }

void MainClient::SetStartLogo(const QImage& piece, QPoint at, QSize canvas, QColor canvasColor) {
    // Sizes that are empty in different ways, such as 0 x 5 and 0 x 0, become the same value, so
    // the comparison below does not see a change between them.
    if (canvas.isEmpty()) canvas = QSize();
    // cacheKey compares the identity of the image data and not the pixels. Copies of one image
    // count as equal and cause no repaint; the same picture loaded a second time has a new key and
    // is painted again.
    if (piece.cacheKey() == piece_.cacheKey() && at == at_ && canvas == canvas_ && canvasColor == canvasColor_) return;
    piece_ = piece;
    at_ = at;
    canvas_ = canvas;
    canvasColor_ = canvasColor;
    update();
}

void MainClient::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const std::optional<Color> back = BackColorOf(this);
    p.fillRect(rect(), back ? QColor(ColorToQRgb(*back)) : palette().color(QPalette::Window));
    // The layers go from back to front: background, canvas colour, logo piece. Without a canvas
    // the piece is not drawn either.
    if (canvas_.isEmpty()) return;
    p.fillRect(QRect(QPoint(0, 0), canvas_), canvasColor_);
    if (!piece_.isNull()) p.drawImage(at_, piece_);
}

void MainClient::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resized is empty until MainPanelsCreate fills it near its end, and a resize may come before
    // that.
    if (Resized) Resized();
}

// ---------------------------------------------------------------------------
// Creation and placement

namespace {

// Keeps the pattern windows inside their area when it changes size: a window
// that filled the area goes on filling it, any other is pulled back inside
// (it keeps its size where the area allows).
class AreaFollower : public QObject {
public:
    AreaFollower(QMdiArea* area) : QObject(area), area_(area) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The pattern windows lie in the area's viewport, so its resize is the one that matters
        // and not that of the area's frame.
        if (event->type() != QEvent::Resize || watched != area_->viewport()) return false;
        const auto* e = static_cast<QResizeEvent*>(event);
        const QRect before(QPoint(0, 0), e->oldSize());
        const QRect now(QPoint(0, 0), e->size());
        // An area squeezed to nothing is passed over; otherwise the windows would shrink to their
        // minimum and keep that size when the room came back.
        if (now.isEmpty()) return false;
        for (QMdiSubWindow* sub : area_->subWindowList()) {
            // QMdiArea sizes a maximised window itself, and a minimised or hidden one is left
            // where it is.
            if (sub->isMaximized() || sub->isMinimized() || !sub->isVisible()) continue;
            QRect g = sub->geometry();
            if (g == before || (before.isValid() && g.size() == before.size() && g.topLeft() == QPoint(0, 0))) {
                sub->setGeometry(now);
                continue;
            }
            // The size is first cut to the area but not below the window's minimum, then the place
            // is pulled back. In an area 600 wide, a window 500 wide at 300 moves to 100. One
            // whose minimum is 700 stays 700 wide at 0: the outer max keeps its top left corner
            // inside.
            const QSize min = sub->minimumSizeHint().expandedTo(sub->minimumSize());
            g.setWidth(std::max(std::min(g.width(), now.width()), min.width()));
            g.setHeight(std::max(std::min(g.height(), now.height()), min.height()));
            g.moveLeft(std::max(0, std::min(g.left(), now.width() - g.width())));
            g.moveTop(std::max(0, std::min(g.top(), now.height() - g.height())));
            if (g != sub->geometry()) sub->setGeometry(g);
        }
        return false;
    }

private:
    QMdiArea* area_;
};

} // namespace

// Makes the controls in their design places; the widgets belong to their Qt parents, the struct
// itself to no one but the caller. Places that depend on the client size are only first values,
// which MainResizeUpkeep replaces. Panels stays null during the work, so handlers that run
// meanwhile and test it do nothing.
MainPanels* MainPanelsCreate(QMainWindow* form) {
    auto* p = new MainPanels;
    p->Form = form;
    p->Client = new MainClient(form);
    form->setCentralWidget(p->Client);
    SetBackColor(p->Client, Color(0xFFB0A4));
    const Color light(0xFFC0B4);
    QWidget* c = p->Client;
    // The pattern windows' area lies under the panels and lets the client's
    // background picture show through.
    p->Area = new QMdiArea(c);
    p->Area->setObjectName(QStringLiteral("Area"));
    p->Area->setFrameShape(QFrame::NoFrame);
    p->Area->setBackground(QBrush(Qt::transparent));
    p->Area->setAutoFillBackground(false);
    p->Area->viewport()->setAutoFillBackground(false);
    p->Area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    p->Area->viewport()->installEventFilter(new AreaFollower(p->Area));
    // A pattern window that becomes active brings the top strip with it.
    QObject::connect(p->Area, &QMdiArea::subWindowActivated, p->Area, [](QMdiSubWindow* sub) {
        // Qt sends null when no pattern window is active any more; the top strip is then left as
        // it stands.
        if (sub) PanelsForPatternShow();
    });

    p->UpPanel = PanelBox(c, "UpPanel", light);
    p->pPal = PanelBox(p->UpPanel, "pPal", light);
    p->cPal = PanelBox(p->UpPanel, "cPal", light);
    p->cPmv = PanelBox(p->UpPanel, "cPmv", light);
    p->pPal->Move(75, 75, 4500, 300);
    // The width starts at 0 because it depends on the pens; ColourPaletteDraw sets it when a
    // palette is drawn.
    p->cPal->Move(4800, 75, 0, 300);
    p->cPmv->Move(4800, 75, 600, 300);
    p->cPmv->hide();
    p->CCol = PanelBox(p->UpPanel, "CCol", SkinColors[3]);
    // Lies over the lowest 60 twips of the colour strip: both end at 375 (315 + 60 and 75 + 300).
    // It is made after cPal and so stacks above it.
    p->CCol->Move(4800, 315, 240, 60);
    p->CCol->hide();
    for (int i = 0; i < 5; ++i) {
        p->pMsk[static_cast<size_t>(i)] = PanelBox(p->UpPanel, "pMsk", light);
        p->pMsk[static_cast<size_t>(i)]->hide();
        p->pMsk[static_cast<size_t>(i)]->SetPixelSize(300, 40);  // the buttons in their two looks
    }
    p->cMsk = PanelBox(p->UpPanel, "cMsk", light);
    p->cMsk->hide();
    p->cMsk->SetPixelSize(40, 40);  // the two arrows in their two looks
    p->Clock = PanelBox(c, "Clock", light);
    p->Clock->Move(0, 75, 450, 450);

    // Available colours.
    p->AvPanel = PanelBox(c, "AvPanel", light);
    p->AvCl = PanelCloseLabel(p->AvPanel, "AvCl");
    MoveTw(p->AvCl, kPanelAvailWidth - 180, 0);
    p->AvPal = new QComboBox(p->AvPanel);
    p->AvPal->setObjectName(QStringLiteral("AvPal"));
    MoveTw(p->AvPal, 150, 150, kPanelAvailWidth - 680, 330);
    p->AvPalSel = PanelBox(p->AvPanel, "AvPalSel", light);
    // The button follows the list of palettes with a gap of 60: 150 + 2320 + 60 = 2530, and its
    // 330 twips end at 2860 of the panel's 3000.
    p->AvPalSel->Move(150 + kPanelAvailWidth - 680 + 60, 150, 330, 330);
    p->AvInf[0] = PanelBox(p->AvPanel, "AvInf", light);
    p->AvInf[1] = PanelBox(p->AvPanel, "AvInf", light);
    p->AvInf[0]->Move(150, 510, 240, 240);
    p->AvInf[1]->Move(420, 510, 240, 240);
    p->AvInf[0]->hide();
    p->AvInf[1]->hide();
    p->AvPrv = PanelBox(p->AvPanel, "AvPrv", Color(0xFFFFFF));
    p->AvPrv->Move(150, 780, kPanelAvailWidth - 300, 3000);
    p->AvLst = new QListWidget(p->AvPanel);
    p->AvLst->setObjectName(QStringLiteral("AvLst"));
    // The list lies over the right part of AvPrv, from 600 on, and leaves the preview's strip from
    // 150 to 600 in view. Both have the same top and height, and AvailPanelArrange has to keep
    // them equal.
    MoveTw(p->AvLst, 600, 780, kPanelAvailWidth - 780, 3000);
    p->AvNote = new QLabel(p->AvPanel);
    p->AvNote->setObjectName(QStringLiteral("AvNote"));
    p->AvNote->setWordWrap(true);
    p->AvNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MoveTw(p->AvNote, 690, 870, kPanelAvailWidth - 960, 1500);
    p->AvNote->hide();
    p->sPal = PanelBox(p->AvPanel, "sPal", light);
    // Eight squares of 300 twips, as ShadeStripSquare divides it.
    p->sPal->Move(150, 3930, 2400, 300);
    p->sPic[0] = PanelBox(p->AvPanel, "sPic", light);
    p->sPic[0]->hide();
    p->sPic[1] = PanelBox(p->AvPanel, "sPic", light);
    p->sPic[1]->Move(150, 4290, 240, 240);
    p->sFnd = new QLineEdit(p->AvPanel);
    p->sFnd->setObjectName(QStringLiteral("sFnd"));
    MoveTw(p->sFnd, 450, 4260, 2100, 300);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(p->AvPanel);
        b->setObjectName(QStringLiteral("AvColCmd"));
        SetTagId(b, TextId(i == 0 ? 0x1479 : 0x1480));
        b->setText(AnsiToQString(LangText(TextId(i == 0 ? 0x1479 : 0x1480))));
        b->setEnabled(false);
        MoveTw(b, 150 + i * 1230, 4575, 1170, 330);
        p->AvColCmd[static_cast<size_t>(i)] = b;
    }
    p->AvPanel->Move(0, 0, kPanelAvailWidth, 6000);

    // Colour properties (design places, twips).
    p->CpPanel = PanelBox(c, "CpPanel", light);
    p->CpCl = PanelCloseLabel(p->CpPanel, "CpCl");
    MoveTw(p->CpCl, 2085, 0, 165, 195);
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<size_t>(k);
        auto* f = new QGroupBox(AnsiToQString(LangText(TextId(0x1530), std::to_string(k + 1))), p->CpPanel);
        f->setObjectName(QStringLiteral("CpFrm"));
        // The four frames stand 1290 apart with a height of 1245, which leaves 45 between them:
        // tops at 240, 1530, 2820 and 4110.
        MoveTw(f, 150, 240 + 1290 * k, 2100, 1245);
        p->CpFrm[i] = f;
        p->CpCol[i] = PanelBox(f, "CpCol", Color(0xFFFFFF));
        p->CpCol[i]->Move(150, k == 0 ? 270 : 285, 315, 315);
        p->CpStr[i] = new QComboBox(f);
        p->CpStr[i]->setObjectName(QStringLiteral("CpStr"));
        MoveTw(p->CpStr[i], 600, 270, 1350, 315);
        p->CpInf[i] = new QLabel(f);
        p->CpInf[i]->setObjectName(QStringLiteral("CpInf"));
        p->CpInf[i]->setWordWrap(true);
        p->CpInf[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        MoveTw(p->CpInf[i], 120, 630, 1855, 555);
    }
    // The label is a child of the first thread's frame, so it can be made only after the loop, and
    // its place counts from that frame.
    p->SmCl = new QLabel(p->CpFrm[0]);
    p->SmCl->setObjectName(QStringLiteral("SmCl"));
    SetTag(p->SmCl, "-");
    p->SmCl->setText(QString(QChar(0x21E6)));
    SetForeColor(p->SmCl, Color(0x008000));
    MoveTw(p->SmCl, 480, 300, 120, 255);
    const struct {
        int Index;
        const char* Caption;
        int16_t Id;
        int Top;
    } options[] = {{1, "Cross stitches", TextId(0x150F), 240}, {2, "Petite stitches", TextId(0x1505), 495},
                   {3, "Backstitches", TextId(0x1510), 735},   {4, "French knots", TextId(0x1507), 975},
                   {6, "Specialty stitches", TextId(0x1509), 1230}};
    // The frame of the stitch kinds keeps the caption of the panel's design.
    auto* frame4 = new QGroupBox(AnsiToQString(LangText(TextId(0x2C88))), p->CpPanel);
    frame4->setObjectName(QStringLiteral("CpFrm"));
    SetTagId(frame4, TextId(0x2C88));
    MoveTw(frame4, 150, 5520, 2100, 1515);
    p->CpFrm[4] = frame4;
    for (const auto& o : options) {
        auto* box = new QCheckBox(AnsiToQString(LangText(o.Id)), frame4);
        box->setObjectName(QStringLiteral("CpOpt"));
        SetTagId(box, o.Id);
        MoveTw(box, 120, o.Top, 1800, 195);
        // Places 0 and 5 of CpOpt stay null, so a loop over the whole array has to test its
        // entries.
        p->CpOpt[static_cast<size_t>(o.Index)] = box;
    }
    for (int k = 5; k <= 6; ++k) {
        auto* f = new QGroupBox(AnsiToQString(LangText(k == 5 ? TextId(0x1533) : TextId(0x153F))), p->CpPanel);
        f->setObjectName(QStringLiteral("CpFrm"));
        MoveTw(f, 150, k == 5 ? 7200 : 8040, 2100, 735);
        p->CpFrm[static_cast<size_t>(k)] = f;
        auto* list = new QComboBox(f);
        list->setObjectName(k == 5 ? QStringLiteral("BsTyp") : QStringLiteral("LhCut"));
        MoveTw(list, 180, 270, 1770, 315);
        (k == 5 ? p->BsTyp : p->LhCut) = list;
    }
    for (const char* cut : {" 2.5\"   (6.3 cm)", " 3\"      (7.6 cm)", " 3.5\"   (8.9 cm)", " 4\"     (10.1 cm)",
                            " 4.5\"  (11.4 cm)", " 5\"     (12.7 cm)"})
        p->LhCut->addItem(QString::fromLatin1(cut));
    p->CpPanel->Move(0, 0, kPanelPropsWidth, 8670);

    // Symbols.
    p->SmPanel = PanelBox(c, "SmPanel", light);
    p->SmFnt = new QComboBox(p->SmPanel);
    p->SmFnt->setObjectName(QStringLiteral("SmFnt"));
    MoveTw(p->SmFnt, 90, 60, 3300, 330);
    p->SmFunSel = new QPushButton(QStringLiteral("..."), p->SmPanel);
    p->SmFunSel->setObjectName(QStringLiteral("SmFunSel"));
    MoveTw(p->SmFunSel, 3450, 60, 420, 330);
    p->SmChr[0] = PanelBox(p->SmPanel, "SmChr", Color(0xFFFFFF));
    p->SmChr[0]->Move(90, 450, 3780, 6000);
    // The table is a child of the viewport, which cuts it off at its edges. Scrolling does not
    // redraw it but moves it upwards, to negative tops, in SliderChanged. CsLst in CsFrm and LbLst
    // in LbFrm work in the same way.
    p->SmChr[1] = PanelBox(p->SmChr[0], "SmChr", Color(0xFFFFFF));
    p->SmChr[1]->Move(0, 0, 3780, kPanelSymbolsTable);
    p->SmFntPrv = new QLabel(p->SmPanel);
    p->SmFntPrv->setObjectName(QStringLiteral("SmFntPrv"));
    SetTag(p->SmFntPrv, "-");
    p->SmFntPrv->hide();
    p->SmPanel->Move(0, 0, kPanelSymbolsWidth, 6000);

    // Specialty stitches.
    p->CsPanel = PanelBox(c, "CsPanel", light);
    p->CsCl = PanelCloseLabel(p->CsPanel, "CsCl");
    p->CsFrm = PanelBox(p->CsPanel, "CsFrm", Color(0xFFFFFF));
    p->CsFrm->Move(90, 360, 1800, 1800);
    p->CsLst = PanelBox(p->CsFrm, "CsLst", Color(0xFFFFFF));
    p->CsLst->Move(0, 0, 1800, 1800);
    p->CsPanel->Move(0, 0, 2070, 6000);

    // Library.
    p->LbPanel = PanelBox(c, "LbPanel", light);
    p->LbCl = PanelCloseLabel(p->LbPanel, "LbCl");
    p->LbFil = new QComboBox(p->LbPanel);
    p->LbFil->setObjectName(QStringLiteral("LbFil"));
    MoveTw(p->LbFil, 90, 60, 2100, 330);
    p->LbFunSel = new QPushButton(p->LbPanel);
    p->LbFunSel->setObjectName(QStringLiteral("LbFunSel"));
    MoveTw(p->LbFunSel, 2250, 60, 330, 330);
    p->LbWrn = new QLabel(p->LbPanel);
    p->LbWrn->setObjectName(QStringLiteral("LbWrn"));
    p->LbWrn->hide();
    p->LbInf = PanelBox(p->LbPanel, "LbInf", light);
    p->LbInf->Move(2150, 90, 240, 240);
    p->LbFrm = PanelBox(p->LbPanel, "LbFrm", Color(0xFFFFFF));
    p->LbFrm->Move(90, 450, 2250, 1140);
    p->LbLst = PanelBox(p->LbFrm, "LbLst", Color(0xFFFFFF));
    p->LbLst->Move(0, 0, 2250, 1140);
    p->LbPanel->Move(0, 0, 2655, 6000);

    // Text.
    p->TxPanel = PanelBox(c, "TxPanel", light);
    p->TxCl = PanelCloseLabel(p->TxPanel, "TxCl");
    MoveTw(p->TxCl, kPanelTextWidth - 180, 0);
    p->TxFnt = new QComboBox(p->TxPanel);
    p->TxFnt->setObjectName(QStringLiteral("TxFnt"));
    MoveTw(p->TxFnt, 150, 240, 3000, 315);
    p->TxLbl = new QLabel(QStringLiteral("Font size"), p->TxPanel);
    p->TxLbl->setObjectName(QStringLiteral("TxLbl"));
    p->TxLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetTag(p->TxLbl, "1570");
    MoveTw(p->TxLbl, 0, 690, 2085, 285);
    p->TxSiz = new QComboBox(p->TxPanel);
    p->TxSiz->setObjectName(QStringLiteral("TxSiz"));
    MoveTw(p->TxSiz, 2175, 630, 975, 315);
    for (int k = 0; k < 3; ++k) {
        auto* t = new QPlainTextEdit(p->TxPanel);
        t->setObjectName(QStringLiteral("TxInp%1").arg(k));
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        MoveTw(t, 150, 1020, 3000, 1725);
        // The three boxes share one place, so no more than one of them may be shown at a time.
        t->setVisible(k == 0);
        p->TxInp[static_cast<size_t>(k)] = t;
    }
    p->tPal = PanelBox(p->TxPanel, "tPal", light);
    p->tPal->Move(150, 2880, 3000, 300);
    p->TxFntTyp = new QCheckBox(QStringLiteral("Rather use stitched font"), p->TxPanel);
    p->TxFntTyp->setObjectName(QStringLiteral("TxFntTyp"));
    SetTag(p->TxFntTyp, "1579");
    MoveTw(p->TxFntTyp, 150, 3300, 2925, 390);
    p->TxStf = new QListWidget(p->TxPanel);
    p->TxStf->setObjectName(QStringLiteral("TxStf"));
    MoveTw(p->TxStf, 150, 3720, 3000, 2400);
    p->TxPrv = PanelBox(p->TxPanel, "TxPrv", Color(0xFFFFFF));
    p->TxPrv->Move(150, 6420, 465, 300);
    p->TxDsp = PanelBox(p->TxPanel, "TxDsp", Color(0xFFFFFF));
    p->TxDsp->Move(150, 6840, 465, 300);
    p->TxDsp->hide();
    p->TxPanel->Move(0, 0, kPanelTextWidth, 6000);

    // The shared sliders.
    for (int i = 0; i < 3; ++i) {
        QWidget* owner = i == 0 ? static_cast<QWidget*>(p->LbPanel)
                                : i == 1 ? static_cast<QWidget*>(p->CsPanel) : static_cast<QWidget*>(p->SmPanel);
        auto* s = new QScrollBar(Qt::Vertical, owner);
        s->setObjectName(QStringLiteral("VSldr%1").arg(i));
        s->hide();
        // The index is captured by value, as the loop variable is gone when the signal comes. It
        // must fit the owners chosen above, because SliderChanged picks the list to move by it.
        QObject::connect(s, &QScrollBar::valueChanged, s, [i](int) { SliderChanged(i); });
        p->VSldr[static_cast<size_t>(i)] = s;
    }
    // This slider counts twips and not rows; 270 is also the step MainWheelAction uses for it.
    p->VSldr[2]->setSingleStep(270);
    p->VSldr[2]->setPageStep(540);

    // Web sites.
    p->DnPanel = PanelBox(c, "DnPanel", light);
    p->DnCl = PanelCloseLabel(p->DnPanel, "DnCl");
    MoveTw(p->DnCl, 120, 90);
    p->DnSite[0] = PanelBox(p->DnPanel, "DnSite", light);
    p->DnSite[0]->Move(450, 90, 2100, 480);
    p->DnInfo = new QLabel(QStringLiteral("***"), p->DnPanel);
    p->DnInfo->setObjectName(QStringLiteral("DnInfo"));
    SetTagId(p->DnInfo, TextId(0x1080));
    p->DnInfo->setCursor(Qt::PointingHandCursor);
    p->DnPanel->Move(0, 0, 12000, kPanelDownHeight);

    // These start hidden because PanelSlideOpen acts only on a hidden panel. Their sizes are kept
    // while they are hidden and serve as the open size.
    for (QWidget* w : {static_cast<QWidget*>(p->AvPanel), static_cast<QWidget*>(p->CpPanel),
                       static_cast<QWidget*>(p->SmPanel), static_cast<QWidget*>(p->CsPanel),
                       static_cast<QWidget*>(p->LbPanel), static_cast<QWidget*>(p->TxPanel),
                       static_cast<QWidget*>(p->DnPanel)})
        w->hide();
    p->UpPanel->Move(0, 0, 12000, kPanelUpHeight);

    p->MainToolTip = new c_ToolTip;
    // The controls are registered with an empty text, which later calls fill in. When Create fails
    // nothing is registered here, and PanelTipSet gives a control that HasTool does not know Qt's
    // own tool tip.
    if (p->MainToolTip->Create(form)) {
        p->MainToolTip->SetDelayTime(kTipDelayInitial, 100);
        p->MainToolTip->SetDelayTime(kTipDelayAutoPop, 30000);
        p->MainToolTip->SetDelayTime(kTipDelayReshow, 100);
        p->MainToolTip->SetMaxTipWidth(240);
        p->MainToolTip->SetMargin(0, 4);
        p->MainToolTip->SetMargin(1, 2);
        p->MainToolTip->SetMargin(2, 4);
        p->MainToolTip->SetMargin(3, 2);
        for (QWidget* w : {static_cast<QWidget*>(p->pPal), static_cast<QWidget*>(p->cPal),
                           static_cast<QWidget*>(p->cPmv), static_cast<QWidget*>(p->AvPrv),
                           static_cast<QWidget*>(p->AvLst), static_cast<QWidget*>(p->sPal),
                           static_cast<QWidget*>(p->sPic[1]), static_cast<QWidget*>(p->AvPalSel),
                           static_cast<QWidget*>(p->LbFunSel)})
            p->MainToolTip->AddTool(w, "");
    }
    // The clickable labels of the web-sites strip, the font choice of the
    // text panel, and the wheel over the docked lists.
    auto* filter = new PanelEventFilter(p->Client);
    p->DnInfo->installEventFilter(filter);
    p->DnCl->installEventFilter(filter);
    // The filter sets the label's tip on a mouse move, which without tracking would come only with
    // a button held down.
    p->DnCl->setMouseTracking(true);
    for (QWidget* w : {static_cast<QWidget*>(p->CsFrm), static_cast<QWidget*>(p->LbFrm),
                       static_cast<QWidget*>(p->SmChr[0]), static_cast<QWidget*>(p->AvLst),
                       static_cast<QWidget*>(p->TxStf), static_cast<QWidget*>(p->pPal),
                       static_cast<QWidget*>(p->cPal)})
        w->installEventFilter(filter);
    TextPanelConnect(*p);
    // The main window's wheel control: one report a notch over the window.
    // The docked lists with a slider of their own move that slider; any
    // other list or scroll bar under the pointer scrolls by its lines.
    p->Wheel = new tmw::ThreadmoorMW(form);
    // Walks up twice from the widget under the pointer. The first walk looks for one of the three
    // frames and sets WheelTarget itself, so the target fits the pointer even if the last Enter
    // event named another list. The second serves the remaining controls and runs only when the
    // program has the focus.
    p->Wheel->WheelAction = [](int32_t action, int32_t lines, bool focusIn, bool& off) {
        if (!Panels) return;
        MainPanels& m = *Panels;
        QObject* over = tmw::ThreadmoorMW::WheelWidget();
        for (QObject* o = over; o; o = o->parent()) {
            const int16_t target = o == m.CsFrm ? 1 : o == m.LbFrm ? 2 : o == m.SmChr[0] ? 5 : 0;
            if (target != 0) {
                WheelTarget = target;
                MainWheelAction(action, lines, focusIn, off);
                return;
            }
        }
        if (!focusIn) {
            off = true;
            return;
        }
        for (QObject* o = over; o; o = o->parent()) {
            QAbstractSlider* bar = qobject_cast<QAbstractSlider*>(o);
            // A scroll area is not a slider itself, so its vertical bar stands in for it; a bare
            // slider is used directly. The nearest one found takes the turn: 3 lines with a single
            // step of 20 move it by 60, and setValue keeps the result in range.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(o)) bar = area->verticalScrollBar();
            if (!bar) continue;
            bar->setValue(bar->value() + lines * bar->singleStep());
            return;
        }
    };
    // Connected only now that the controls exist, since MainResizeUpkeep touches nearly all the
    // panels.
    p->Client->Resized = [] { MainResizeUpkeep(); };
    ToolStripsConnect(*p);
    AvailPanelConnect(*p);
    ColourPropsConnect(*p);
    Panels = p;
    return p;
}

void MainPanelsForget(MainPanels* panels) {
    if (!panels) return;
    // The global is cleared only if it still points to these panels, so forgetting an old set
    // leaves a newer one in place. The tool tip is deleted here and its pointer cleared, so a
    // second call deletes nothing.
    if (Panels == panels) Panels = nullptr;
    delete panels->MainToolTip;
    panels->MainToolTip = nullptr;
}

bool MainFilesDropped(const std::vector<std::string>& files) {
    // Only the first of the dropped files is looked at and opened; a kind of 0 refuses the drop
    // without a notice.
    if (files.empty() || FileKindByExt(files.front(), kFileKindOwnOrForeign) == 0) return false;
    // The path is stored before the command runs so that the command can find it. If the command
    // is not connected or refuses, the path is cleared again, so it cannot be left over for a
    // later open.
    PendingOpenPath = files.front();
    if (!MenuCommandLink || !MenuCommandLink("m_FileOp", 2)) {
        MainStatusNotice(LangText(TextId(0x2C22)));
        PendingOpenPath.clear();
        return false;
    }
    WindowFlagsSet(CurrentWindow, 7, false);
    return true;
}

namespace {

// Input within this time of a notice is the action that raised it (a key's
// shortcut or the release of a menu click arrives around the notice).
constexpr qint64 kStatusNoticeSettleMs = 400;

// Clears the status line's notice at the next key press or mouse press of
// the user anywhere in the program.
class StatusNoticeFollower : public QObject {
public:
    StatusNoticeFollower(QMainWindow* form) : QObject(form), form_(form) {
        QObject::connect(form->statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
            // The empty text, sent when a notice is cleared, does not restart the clock; a new
            // notice does, even when it replaces another.
            if (!text.isEmpty()) shown_.start();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        // A notice shown at 0 ms survives a key press at 50 ms, which may belong to the action
        // that raised it, and goes at a press after 400 ms. Shift, Ctrl and Alt alone do not clear
        // it, as they are often the start of a shortcut. The event itself is passed on unchanged.
        if (t == QEvent::KeyPress || t == QEvent::MouseButtonPress || t == QEvent::NonClientAreaMouseButtonPress) {
            const bool modifierOnly =
                t == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift ||
                                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control ||
                                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt);
            if (!modifierOnly && form_ && shown_.isValid() && shown_.elapsed() > kStatusNoticeSettleMs &&
                !form_->statusBar()->currentMessage().isEmpty())
                form_->statusBar()->clearMessage();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QMainWindow> form_;
    QElapsedTimer shown_;
};

} // namespace

void MainStatusFollowInput(QMainWindow* form) {
    if (!form || !qApp) return;
    // A filter on the application object sees the events of the whole program, whichever window
    // they go to. The follower is a child of the form and is deleted with it; Qt then drops the
    // filter by itself.
    qApp->installEventFilter(new StatusNoticeFollower(form));
}

int32_t MainClientHeightTw() {
    if (!Panels || !Panels->Client) return 0;
    return ClientHeight(Panels->Client, true);
}

int32_t MainClientWidthTw() {
    if (!Panels || !Panels->Client) return 0;
    return ClientWidth(Panels->Client, true);
}

void PanelsForPatternShow() {
    if (!Panels || !Panels->UpPanel) return;
    MainPanels& p = *Panels;
    bool moved = false;
    const auto show = [&moved](QWidget* w, bool on) {
        // isHidden equal to on means that the state must change. A hidden widget that should show
        // has true on both sides and goes on; one already in the wanted state returns here.
        if (!w || w->isHidden() != on) return;
        w->setVisible(on);
        moved = true;
    };
    show(p.UpPanel, true);
    show(p.pPal, CfgTinyGUI == 0);
    show(p.cPal, true);
    // This runs at each activation of a pattern window, so the panels are placed anew only when
    // something was shown or hidden.
    if (moved) PanelsPlace();
}

void WindowListFill(QMenu* menu) {
    if (!menu) return;
    static const char kListItem[] = "tmWindowList";
    // actions() returns a copy of the list, so entries may be taken out inside the loop. Only
    // those with the marker go and the menu's own entries stay. removeAction does not delete an
    // action, hence deleteLater.
    for (QAction* a : menu->actions())
        if (a->property(kListItem).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    if (!Panels || !Panels->Area) return;
    QMdiArea* area = Panels->Area;
    // Creation order keeps the numbers steady while the user changes between windows; the order of
    // activation would shuffle them.
    const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty()) return;
    QAction* sep = menu->addSeparator();
    sep->setProperty(kListItem, true);
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        ++n;
        QString title = sub->windowTitle();
        // "[*]" is Qt's place holder for the modified mark in a window title, and a menu would
        // show it as it stands.
        title.replace(QStringLiteral("[*]"), sub->isWindowModified() ? QStringLiteral("*") : QString());
        // A single & in a menu text marks a shortcut letter and is not shown; doubling keeps it
        // visible.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine get their digit as a shortcut: window 3 starts with "&3 ", window 12 with
        // a plain "12 ".
        QAction* a = menu->addAction((n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n)) + title);
        a->setProperty(kListItem, true);
        a->setObjectName(QStringLiteral("WindowList%1").arg(n));
        a->setCheckable(true);
        a->setChecked(sub == area->activeSubWindow());
        // A window may be closed while the menu still lists it; the guarded pointer is then null
        // and the entry does nothing.
        QPointer<QMdiSubWindow> target(sub);
        QObject::connect(a, &QAction::triggered, area, [area, target] {
            if (!target) return;
            if (target->isMinimized()) target->showNormal();
            area->setActiveSubWindow(target);
        });
    }
}

void PanelsPlace() {
    if (!Panels || !Panels->Client) return;
    MainPanels& p = *Panels;
    const int w = p.Client->width();
    const int h = p.Client->height();
    p.UpPanel->setGeometry(0, 0, w, p.UpPanel->height());
    // The tool palette and the colour strip in one row; the strip's width and
    // its arrows follow its drawing (ColourPaletteDraw).
    p.pPal->Move(75, 75, 4500, 300);
    p.cPal->Move(p.cPal->Left(), 75, -1.0f, 300);
    p.cPmv->Move(p.cPmv->Left(), 75, 600, 300);
    // A hidden strip keeps its height, so it has to be counted as 0 here.
    const int down = PanelShown(p.DnPanel) ? p.DnPanel->height() : 0;
    if (PanelShown(p.DnPanel)) p.DnPanel->setGeometry(0, h - down, w, down);
    int x = 0;
    const int top = p.UpPanel->height();
    for (QWidget* panel : {static_cast<QWidget*>(p.AvPanel), static_cast<QWidget*>(p.CpPanel),
                           static_cast<QWidget*>(p.SmPanel), static_cast<QWidget*>(p.CsPanel),
                           static_cast<QWidget*>(p.LbPanel), static_cast<QWidget*>(p.TxPanel)}) {
        if (!PanelShown(panel)) continue;
        // Each panel keeps its width and takes the height between the two strips; x collects the
        // widths. With panels of 200 and 160 pixels shown, the second starts at 200 and the
        // pattern area at 360. Hidden panels take no room, and max keeps a very low client from
        // giving a negative height.
        panel->setGeometry(x, top, panel->width(), std::max(0, h - top - down));
        x += panel->width();
    }
    // The pattern windows take the room that is left. A window that moves
    // with the area keeps its cells where they stood on the screen as far as
    // its view can scroll.
    if (p.Area) {
        const int areaTop = PanelShown(p.UpPanel) ? top : 0;
        const QRect area(x, areaTop, std::max(0, w - x), std::max(0, h - areaTop - down));
        std::vector<std::pair<QPointer<UI_Editor>, QPoint>> canvases;
        // The positions on the screen are noted before the area moves and put back after it. This
        // is needed only when the top left corner moves, not when just the size changes. The
        // editors are held by guarded pointers because the resize runs handlers in between.
        if (p.Area->geometry().topLeft() != area.topLeft())
            for (QMdiSubWindow* sub : p.Area->subWindowList())
                if (auto* editor = qobject_cast<UI_Editor*>(sub->widget()); editor && sub->isVisible())
                    canvases.emplace_back(editor, editor->CanvasScreenOrigin());
        p.Area->setGeometry(area);
        // Keeps the area under the panels, which may overlap it while they slide.
        p.Area->lower();
        for (auto& [editor, before] : canvases)
            if (editor) editor->CellsKeepOnScreen(before);
    }
    p.Clock->raise();
}

void MainDressAtStart() {
    if (!Panels) return;
    MainPanels& p = *Panels;
    p.Clock->setVisible(CfgDspClock != 0 && CfgTinyGUI == 0);
    SkinPicturesLoad(p);
    BackgroundTextureLoad();
    BackgroundPictureRefresh();
    PanelsSkinColours();
    PanelCursorsSet();
}

void PanelsSkinColours() {
    // The map is applied to the colour a box has now, so a second call starts from the result of
    // the first. Boxes without a stored colour are passed over, and both places of the colour are
    // set, as in PanelBox.
    if (!Panels || !Panels->Client) return;
    for (PictureBox* box : Panels->Client->findChildren<PictureBox*>()) {
        const std::optional<Color> back = BackColorOf(box);
        if (!back) continue;
        const Color mapped = SkinColorMap(*back);
        SetBackColor(box, mapped);
        box->SetBackColor(mapped);
        box->Refresh();
    }
    // The client is not a PictureBox, so the loop does not reach it. The shade strip is painted
    // with skin colours and has to be drawn again as well.
    SetBackColor(Panels->Client, SkinColors[0]);
    Panels->Client->update();
    ShadeStripDraw();
}

void MainResizeUpkeep() {
    // Runs at each change of the client size. It returns until MainPanelsCreate has finished. The
    // layouts below work from the client's height and the heights of the two strips, so the hidden
    // panels are brought up to date too and are right when they open.
    if (!Panels) return;
    PanelsPlace();
    if (WindowCount() > 0) ColourPaletteDraw(0);
    MainPanels& p = *Panels;
    // The clock is 450 wide, so 480 leaves 30 twips to the right edge.
    p.Clock->SetLeft(static_cast<float>(MainClientWidthTw() - 480));
    AvailPanelArrange();
    SpecialtyPanelLayout();
    LibraryPanelLayout();
    TextPanelLayout();
    SymbolsPanelLayout();
    StripTop[0] = -1;
    if (CfgDownPanl != 0 && PanelShown(p.DnPanel)) SitesListBuild();
    StartLogoShow();
}

void PanelTipSet(QWidget* control, const std::string& text) {
    if (!control) return;
    c_ToolTip* tips = Panels ? Panels->MainToolTip : nullptr;
    // Only controls registered with the tool tip object can show their text through it; others get
    // Qt's own tip. An unchanged text is not set again.
    if (tips && tips->HasTool(control)) {
        if (tips->ToolText(control) != text) tips->SetToolText(control, text);
        return;
    }
    control->setToolTip(AnsiToQString(text));
}

// ---------------------------------------------------------------------------
// Layouts

AvailLayoutResult AvailLayout(double clientHeight, double upHeight, double previewTop, double downShare) {
    AvailLayoutResult r{};
    // Shares out the height from the bottom up: what the strip, the search line and the buttons
    // need is the fixed margin of 1215. With a client of 9000, a top strip of 600 and previewTop
    // 780 the list gets 6405; the strip stands at 7335, the search at 7665 and the buttons at
    // 7980. In a low client the result may be negative.
    r.ListHeight = clientHeight - upHeight - previewTop - kPanelAvailMargin - downShare;
    r.StripTop = previewTop + r.ListHeight + kPanelStripGap;
    r.FindTop = std::nearbyint(r.StripTop + kPanelSearchOffset);
    r.CommandsTop = r.FindTop + 315;
    return r;
}

namespace {

// Shows whole rows only and keeps the scroll place where it can. With room 6000, rows of 1800 and
// 5 entries, 3 rows fit and the frame is 5400 high. The list may go up to (3 - 5) * 1800 = -3600,
// so a top of -5400 is pulled back to that and the slider stands at 2 of 2. row must not be 0.
ListLayoutResult PanelListLayout(double room, double row, int32_t count, double listTop) {
    ListLayoutResult r{};
    r.Rows = static_cast<int32_t>(std::floor(room / row));
    if (r.Rows < 0) r.Rows = 0;  // a client shorter than the panel's top: no row
    r.FrameHeight = r.Rows * row;
    if (r.Rows < count) {
        r.ListTop = std::clamp(listTop, (r.Rows - count) * row, 0.0);
        r.Slider.Visible = true;
        r.Slider.Maximum = count - r.Rows;
        r.Slider.Value = static_cast<int32_t>(-r.ListTop / row);
    } else {
        // Everything fits, so an old scroll place is dropped and the slider stays invisible, its
        // starting state.
        r.ListTop = 0;
    }
    return r;
}

} // namespace

ListLayoutResult SpecialtyLayout(double clientHeight, double upHeight, double downShare, int16_t count,
                                 double listTop) {
    ListLayoutResult r =
        PanelListLayout(clientHeight - upHeight - kPanelStripGap - downShare, kPanelSpecialtyRow, count, listTop);
    // The wider panel makes room for the slider: 2070 + 315 = 2385.
    r.PanelWidth = r.Slider.Visible ? 2385 : 2070;
    return r;
}

ListLayoutResult LibraryLayout(double clientHeight, double upHeight, double frameTop, double downShare,
                               int16_t viewKind, int32_t count, double listTop) {
    double width = 0;
    // 2655 is the right edge of the frame, 90 + 2250, plus the slider's 315. For other kinds the
    // count is set to 0, which leaves the slider hidden and the panel with no width.
    if (viewKind == 10) width = 2655;
    else if (viewKind == 11) width = 3255;
    else count = 0;
    ListLayoutResult r =
        PanelListLayout(clientHeight - upHeight - frameTop - downShare, kPanelLibraryRow, count, listTop);
    r.PanelWidth = width;
    return r;
}

SymbolsLayoutResult SymbolsLayout(double clientHeight, double upHeight, double viewportTop, double downShare) {
    SymbolsLayoutResult r{};
    // With a client of 9000, a top strip of 600 and the viewport at 450, the viewport is 7350
    // high, the preview stands at 7845 and the slider runs to 17280 - 7350 + 45 = 9975. The range
    // is in twips, so the slider's value is the distance the table moves up.
    const double h = clientHeight - upHeight - viewportTop - kPanelSymbolsMargin - downShare;
    r.ViewportHeight = std::min(kPanelSymbolsViewportMax, h);
    r.PreviewTop = viewportTop + r.ViewportHeight + 45;
    const double range = kPanelSymbolsTable - r.ViewportHeight + 45;
    r.SliderEnabled = range > 0;
    r.SliderMaximum = static_cast<int32_t>(std::nearbyint(range));
    return r;
}

TextLayoutResult TextLayout(double clientHeight, double upHeight, double listTop, double downShare) {
    TextLayoutResult r{};
    // With a client of 9000, a top strip of 600 and the list at 3720 the list gets 3000 and the
    // preview stands at 6810.
    r.ListHeight = clientHeight - upHeight - listTop - kPanelTextMargin - downShare;
    r.PreviewTop = listTop + r.ListHeight + 90;
    return r;
}

// ---------------------------------------------------------------------------
// The procedures

void AvailPanelArrange() {
    if (!Panels) return;
    MainPanels& p = *Panels;
    const AvailLayoutResult r = AvailLayout(MainClientHeightTw(), PanelUpHeight(), TopTw(p.AvPrv), PanelDownShare());
    // Cuts the negative height of a low client to 0. The list and the preview behind it get the
    // same value.
    const double list = std::max(0.0, r.ListHeight);
    MoveTw(p.AvLst, LeftTw(p.AvLst), TopTw(p.AvLst), WidthTw(p.AvLst), list);
    p.AvPrv->Move(p.AvPrv->Left(), p.AvPrv->Top(), p.AvPrv->Width(), static_cast<float>(list));
    p.sPal->SetTop(static_cast<float>(r.StripTop));
    // The picture is 240 high and the search field 300, so 30 centres it beside the field.
    p.sPic[1]->SetTop(static_cast<float>(r.FindTop + 30));
    MoveTw(p.sFnd, LeftTw(p.sFnd), r.FindTop);
    for (QPushButton* l : p.AvColCmd) MoveTw(l, LeftTw(l), r.CommandsTop);
}

void SpecialtyPanelLayout() {
    if (!Panels || WindowCount() == 0) return;
    MainPanels& p = *Panels;
    // The list's present top goes in and comes back limited, so the scroll place lasts through a
    // resize unless the new room no longer allows it.
    const ListLayoutResult r =
        SpecialtyLayout(MainClientHeightTw(), PanelUpHeight(), PanelDownShare(), SpecialtyCount, p.CsLst->Top());
    p.CsFrm->Move(p.CsFrm->Left(), p.CsFrm->Top(), 1800, static_cast<float>(r.FrameHeight));
    p.CsLst->SetTop(static_cast<float>(r.ListTop));
    PanelSliderApply(p.VSldr[1], r.Slider, p.CsFrm);
    p.CsPanel->SetWidth(static_cast<float>(r.PanelWidth));
}

void TextPanelLayout() {
    if (!Panels) return;
    MainPanels& p = *Panels;
    const TextLayoutResult r = TextLayout(MainClientHeightTw(), PanelUpHeight(), TopTw(p.TxStf), PanelDownShare());
    MoveTw(p.TxStf, LeftTw(p.TxStf), TopTw(p.TxStf), WidthTw(p.TxStf), std::max(0.0, r.ListHeight));
    p.TxPrv->SetTop(static_cast<float>(r.PreviewTop));
}

void SymbolsPanelLayout() {
    if (!Panels) return;
    MainPanels& p = *Panels;
    // The flag holds off a single layout: this call uses it up, and the next one lays the panel
    // out again.
    if (SymbolsLayoutSkip) {
        SymbolsLayoutSkip = false;
        return;
    }
    const SymbolsLayoutResult r =
        SymbolsLayout(MainClientHeightTw(), PanelUpHeight(), p.SmChr[0]->Top(), PanelDownShare());
    p.SmChr[0]->SetHeight(static_cast<float>(std::max(0.0, r.ViewportHeight)));
    MoveTw(p.SmFntPrv, LeftTw(p.SmFntPrv), r.PreviewTop);
    CtlSetFocus(p.SmFnt);
    QScrollBar* s = p.VSldr[2];
    MoveTw(s, p.SmChr[0]->Left() + p.SmChr[0]->Width(), p.SmChr[0]->Top(), kPanelSliderWidth,
           std::max(0.0, r.ViewportHeight));
    s->setEnabled(r.SliderEnabled);
    s->setMaximum(r.SliderMaximum);
    // Signals are not blocked here, unlike in PanelSliderApply: if the slider stood lower, the
    // change to 0 runs SliderChanged and the table goes back to its top.
    s->setValue(0);
    s->show();
    s->update();
    SymbolsLayoutSkip = false;
}

int16_t CurrentViewKind() {
    const WindowSlot* w = WindowIfUsed(CurrentWindow);
    return w ? w->Tool : int16_t(0);
}

void LibraryPanelLayout() {
    if (!Panels || WindowCount() == 0) return;
    MainPanels& p = *Panels;
    const int16_t kind = CurrentViewKind();
    // The count stays 0 for a tool without a library list, and LibraryLayout then gives no slider
    // and no width.
    int32_t count = 0;
    if (kind == 10) count = LibraryCount;
    if (kind == 11) count = LibraryCharmCount();
    const ListLayoutResult r =
        LibraryLayout(MainClientHeightTw(), PanelUpHeight(), p.LbFrm->Top(), PanelDownShare(), kind, count,
                      p.LbLst->Top());
    p.LbFrm->SetHeight(static_cast<float>(r.FrameHeight));
    p.LbLst->SetTop(static_cast<float>(r.ListTop));
    PanelSliderApply(p.VSldr[0], r.Slider, p.LbFrm);
    p.LbPanel->SetWidth(static_cast<float>(r.PanelWidth));
}

void SliderChanged(int n) {
    if (!Panels || n < 0 || n > 2) return;
    MainPanels& p = *Panels;
    // Sliders 0 and 1 count rows, slider 2 counts twips. Value 3 puts the library list at -3420
    // and the specialty list at -5400, while 270 on the symbols slider moves the table to -270.
    const int v = p.VSldr[static_cast<size_t>(n)]->value();
    if (n == 0) p.LbLst->SetTop(static_cast<float>(-v * kPanelLibraryRow));
    else if (n == 1) p.CsLst->SetTop(static_cast<float>(-v * kPanelSpecialtyRow));
    else p.SmChr[1]->SetTop(static_cast<float>(-v));
}

StripSquare ShadeStripSquare(int i, bool inner) {
    // The inner square is set in by 15 on each side of the 300 cell's start: for square 2 the
    // outer one runs from 600 to 884 and the inner one from 615 to 870.
    if (inner) return {300.0 * i + 15, 15, 255, 255};
    return {300.0 * i, 0, 284, 284};
}

void ShadeStripDraw() {
    if (!Panels || !Panels->sPal) return;
    PictureBox& s = *Panels->sPal;
    const auto box = [&](int i, bool inner, Color c) {
        const StripSquare q = ShadeStripSquare(i, inner);
        s.Box(static_cast<float>(q.Left), static_cast<float>(q.Top), static_cast<float>(q.Left + q.Width),
              static_cast<float>(q.Top + q.Height), c, true);
    };
    // The squares are first painted over in the plain colour, which wipes out the old mark; the
    // chosen one is then drawn on top. An order outside 0 to 7 leaves none marked.
    for (int i = 0; i < 8; ++i) {
        box(i, false, SkinColors[1]);
        box(i, true, SkinColors[1]);
    }
    if (CfgPalOrder >= 0 && CfgPalOrder < 8) {
        box(CfgPalOrder, false, SkinColors[9]);
        box(CfgPalOrder, true, SkinColors[10]);
    }
    s.Refresh();
}

// ---------------------------------------------------------------------------
// Slides

namespace {

void PanelSlideBegin() {
    // Stays -1 while a slide runs, and its events with it; both slide functions set it back to 0
    // before their last PanelsPlace. PanelMaximizedFlag is raised only over a maximised pattern
    // window and is cleared by the slide as well.
    PanelSliding = -1;
    if (WindowCount() > 0 && PatternWindowMaximized(CurrentWindow)) PanelMaximizedFlag = true;
    SoundPlay(5);
}

// A panel that closes with the keyboard focus in one of its controls (a
// list the user opened and left with Escape) hands the focus to the canvas
// of the current pattern window first: hidden with it, the focus would go
// to the next control in the chain, which may lie in another pattern window
// and make that window the current one.
void PanelFocusToCanvas(QWidget* panel) {
    QWidget* focus = QApplication::focusWidget();
    // A focus outside the panel is not touched, so closing a panel does not take it from a control
    // the user is working in.
    if (!focus || (focus != panel && !panel->isAncestorOf(focus))) return;
    QWidget* form = WindowForm(CurrentWindow);
    QWidget* canvas = form ? form->findChild<QWidget*>(QStringLiteral("Prv")) : nullptr;
    if (canvas) canvas->setFocus(Qt::OtherFocusReason);
    else focus->clearFocus();
}

void PanelSlideSize(QWidget* panel, bool horizontal, int px) {
    if (horizontal) panel->resize(std::max(0, px), panel->height());
    else panel->resize(panel->width(), std::max(0, px));
}

} // namespace

void PanelSlideOpen(QWidget* panel, bool horizontal) {
    if (!panel || !panel->isHidden()) return;
    panel->raise();
    PanelEventsOnce();
    if ((CfgBehavior & 32) == 0) {
        panel->show();
        PanelsPlace();
        return;
    }
    PanelSlideBegin();
    // The hidden panel still has its full size, which is the goal of the slide. At 200 pixels it
    // appears 10 wide and grows by 10 a pass. The step is a double multiplied by k, so cut-off
    // fractions do not add up: at 165 pixels step 2 is 16 and step 20 is 165.
    const int size = horizontal ? panel->width() : panel->height();
    const double step = size / static_cast<double>(kPanelSlideSteps);
    PanelSlideSize(panel, horizontal, static_cast<int>(step));
    panel->show();
    for (int k = 2; k <= kPanelSlideSteps; ++k) {
        panel->update();
        PanelSlideSize(panel, horizontal, static_cast<int>(k * step));
        PanelEventsOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Cleared one pass early, so the step to the full size and the PanelsPlace after it run
        // without the flag.
        if (k == 19) PanelMaximizedFlag = false;
    }
    // Sets the exact size once more, in case the last product was cut down by a pixel or an event
    // changed it.
    PanelSlideSize(panel, horizontal, size);
    PanelSliding = 0;
    PanelsPlace();
}

void PanelSlideClose(QWidget* panel, bool horizontal) {
    if (!panel || panel->isHidden()) return;
    DialogShow(0);
    // Has to come before the hide, while the focus is still inside the panel.
    PanelFocusToCanvas(panel);
    PanelEventsOnce();
    if ((CfgBehavior & 32) == 0) {
        panel->hide();
        PanelsPlace();
        return;
    }
    PanelSlideBegin();
    const int size = horizontal ? panel->width() : panel->height();
    const double step = size / static_cast<double>(kPanelSlideSteps);
    for (int k = kPanelSlideSteps - 1; k >= 1; --k) {
        PanelSlideSize(panel, horizontal, static_cast<int>(k * step));
        panel->update();
        PanelEventsOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    PanelMaximizedFlag = false;
    panel->hide();
    // The size is restored after hiding, so the user does not see the panel jump back. The next
    // PanelSlideOpen reads its goal from this size; without it the panel would open at the width
    // of the last step.
    PanelSlideSize(panel, horizontal, size);
    PanelSliding = 0;
    PanelsPlace();
}

void SoundSkipIfListPanel() {
    if (!Panels) return;
    // The colour properties and the symbols panel do not count here, only the four named.
    if (PanelShown(Panels->AvPanel) || PanelShown(Panels->CsPanel) || PanelShown(Panels->LbPanel) ||
        PanelShown(Panels->TxPanel))
        SoundSkipOnce = -1;
}

// ---------------------------------------------------------------------------
// Mouse wheel

int32_t WheelSliderValue(int32_t value, int32_t d, int32_t step, int32_t maximum) {
    // The sum is made in 64 bits so that large steps cannot overflow before the clamp. From 100,
    // one step of -270 gives -170 and so 0. A negative maximum counts as 0, which keeps the
    // clamp's limits in order.
    const int64_t v = static_cast<int64_t>(value) + static_cast<int64_t>(d) * step;
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::max(0, maximum)));
}

void MainWheelAction(int32_t action, int32_t scrollLines, bool focusIn, bool& wheelOff) {
    if (Panels && Panels->Form && Panels->Form->isMinimized()) return;
    if (!focusIn) {
        wheelOff = true;
        return;
    }
    if (action != 4 || !Panels) return;
    // Only the direction of the turn is used: 3 lines or 1 line move a list by the same one step.
    const int32_t d = scrollLines > 0 ? 1 : scrollLines < 0 ? -1 : 0;
    MainPanels& p = *Panels;
    QScrollBar* s = nullptr;
    int32_t step = 1;
    // Targets 3 and 4 have no shared slider, so s stays null and nothing moves. Slider 2 counts
    // twips and needs a step of 270; the other two count rows and move by 1, but only while panel
    // and slider are shown.
    switch (WheelTarget) {
    case 5:
        s = p.VSldr[2];
        step = 270;
        break;
    case 2:
        if (PanelShown(p.LbPanel) && PanelShown(p.VSldr[0])) s = p.VSldr[0];
        break;
    case 1:
        if (PanelShown(p.CsPanel) && PanelShown(p.VSldr[1])) s = p.VSldr[1];
        break;
    default: break;
    }
    if (!s) return;
    // The slider's signal does the rest: it runs SliderChanged, which moves the list. At either
    // end the value does not change and no signal is sent.
    s->setValue(WheelSliderValue(s->value(), d, step, s->maximum()));
}

// ---------------------------------------------------------------------------
// Cursors and text sizes

std::vector<PanelCursorEntry> PanelCursorTable(const MainPanels& p, bool tinyGui) {
    // Pairs of control and pointer number. The colour strip gets 0 instead of 2002 in the simple
    // interface, where a press on it does nothing. Entries may hold a null control, which
    // PanelCursorsSet leaves out.
    return {{p.pPal, 2001},     {p.cPal, static_cast<int16_t>(tinyGui ? 0 : 2002)},
            {p.cPmv, 2001},     {p.AvCl, 2001},
            {p.AvPrv, 2002},    {p.AvLst, 2002},
            {p.AvPalSel, 2001}, {p.sPal, 2001},
            {p.AvInf[0], 2001}, {p.CpCl, 2001},
            {p.CpCol[0], 2001}, {p.SmCl, 2001},
            {p.SmChr[1], 2001}, {p.SmFunSel, 2001},
            {p.CsCl, 2001},     {p.CsLst, 2001},
            {p.LbCl, 2001},     {p.LbLst, 2001},
            {p.LbInf, 2001},    {p.LbFunSel, 2001},
            {p.TxCl, 2001},     {p.tPal, 2001},
            {p.DnCl, 2001},     {p.DnInfo, 2001},
            {p.Clock, 2001}};
}

void PanelCursorsSet() {
    if (!Panels) return;
    // The controls of one pointer get it together: its file is looked up
    // and read once for them all.
    const std::vector<PanelCursorEntry> table = PanelCursorTable(*Panels, CfgTinyGUI != 0);
    // The different numbers in the order of their first use; each then collects its own controls
    // in the loop below.
    std::vector<int16_t> numbers;
    for (const PanelCursorEntry& e : table)
        if (e.Control && std::find(numbers.begin(), numbers.end(), e.Number) == numbers.end())
            numbers.push_back(e.Number);
    for (const int16_t number : numbers) {
        std::vector<QWidget*> controls;
        for (const PanelCursorEntry& e : table)
            if (e.Control && e.Number == number) controls.push_back(e.Control);
        if (number == 0)
            for (QWidget* w : controls) w->unsetCursor();
        CtlCursorSetEach(controls, number);
    }
    // Notes which pointer set the panels now show.
    PanelCursorSet = CfgCursrSet;
}

TextSizeList TextSizesFor(const std::function<int(int)>& sizeTaken, int currentSize) {
    // Asks for the real size at each wish from 8 to 72, so the list has 65 entries and a size may
    // come up more than once. The last entry not above currentSize is selected: with a font that
    // takes each size exactly, 12 gives index 4. If even the smallest is too large, index 0 is
    // taken.
    TextSizeList r;
    int remembered = -1;
    for (int s = 8; s <= 72; ++s) {
        const int got = sizeTaken(s);
        r.Sizes.push_back(got);
        if (got <= currentSize) remembered = static_cast<int>(r.Sizes.size()) - 1;
    }
    r.Selected = remembered < 0 ? 0 : remembered;
    return r;
}

void TextSizeSet() {
    if (!Panels) return;
    QComboBox* sizes = Panels->TxSiz;
    QFont font(Panels->TxFnt->currentText());
    const TextSizeList list = TextSizesFor(
        [&](int s) {
            font.setPointSize(s);
            // QFontInfo tells the size of the font actually found, which for a font with fixed
            // sizes can differ from the one asked for.
            return QFontInfo(font).pointSize();
        },
        CfgCurTxtSz);
    // Clearing and filling the list would otherwise report changes of size that the user did not
    // make.
    const QSignalBlocker quiet(sizes);
    sizes->clear();
    for (int s : list.Sizes) sizes->addItem(QString::number(s));
    sizes->setCurrentIndex(list.Selected);
    // The size the font can give replaces the wished one. With 12 wished and a font that offers 10
    // and 14 but nothing between, this becomes 10. The list is not empty, so the index is valid.
    CfgCurTxtSz = static_cast<int16_t>(list.Sizes[static_cast<size_t>(list.Selected)]);
}

} // namespace tme
