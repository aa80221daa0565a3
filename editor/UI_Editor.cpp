#include "editor/UI_Editor.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>
#include <filesystem>
#include <set>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QGuiApplication>
#include <QWheelEvent>
#include <QWindow>

#include "core/UI_Report.h"
#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_FormDressing.h"
#include "core/b_LongJobs.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_ToolTip.h"
#include "editor/b_CanvasMouse.h"
#include "editor/b_EditorTools.h"
#include "editor/UI_Attach.h"
#include "editor/UI_EditorChrome.h"
#include "core/b_Dialogs.h"
#include "dialogs/UI_New.h"
#include "dialogs/UI_SelShp.h"
#include "editor/UI_Info.h"
#include "editor/UI_ShowAll.h"
#include "editor/UI_Underlay.h"
#include "render/FreeImageWrap.h"
#include "wheelcontrol/ThreadmoorMW.h"
#include "editor/UI_WholeView.h"
#include "editor/b_PatternWindow.h"
#include "embroidery/UI_EmbHisto.h"
#include "core/b_ProgramState.h"
#include "core/b_MenuItems.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_OpenFiles.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "platform/Regions.h"
#include "quilting/UI_QltPanel.h"
#include "quilting/c_Qeditor.h"
#include "render/b_FloatingObjects.h"
#include "render/b_GridCommands.h"
#include "render/b_CellSymbols.h"
#include "render/b_Markers.h"
#include "render/b_ObjectDrawing.h"
#include "render/b_Zoom.h"
#include "render/c_Sparkle.h"
#include "render/b_ViewLayout.h"

namespace tme {

namespace {

namespace edfs = std::filesystem;

// The pop-up groups the buttons prepare before their lists open (the codes
// of the main window's menu state).
constexpr int16_t kEdPopStateMount = -13;
constexpr int16_t kEdPopStateSymmetry = -12;
constexpr int16_t kEdPopStateFading = -4;
constexpr int16_t kEdPopState3D = -3;

void EditorMenuGroupState(int16_t code) {
    if (EditorHost.MenuGroupState) EditorHost.MenuGroupState(code);
}

// The shift keys of a wheel turn as the canvas's mouse events give them.
int16_t WheelShift(Qt::KeyboardModifiers m) {
    return static_cast<int16_t>(((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
                                ((m & Qt::AltModifier) ? 4 : 0));
}

// Icon numbers of the buttons (their Tag): one row of the icon strip each.
// The sequence button's row is followed by its switched-on look.
enum EdIcon : int16_t {
    kIcoZin = 1, kIcoZun, kIcoZfv, kIcoZpr, kIcoZup, kIcoZsy, kIcoZpc, kIcoZps0, kIcoZps1,
    kIcoAtt, kIcoBis, kIcoEed, kIcoHis, kIcoSeq, kIcoSeqOn, kIcoSlw, kIcoCut
};

// Runs a handler; what goes wrong in it is reported, never thrown into the
// event loop.
template <class F>
void EdGuard(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        qWarning("Pattern window, %s: %s", what, e.what());
    }
}

// A picture the pattern carried that was not read for a reason that says
// nothing of the file (no reader, a wait the user cancelled, another picture
// being read) stays with the pattern.
bool EdPictureKept(PictureRefusal why) {
    return why == PictureRefusal::NoReader || why == PictureRefusal::Cancelled || why == PictureRefusal::Busy;
}

// The canvas's calls into the editor: a tool or command whose part of the
// editor is missing says so in the status line instead of doing nothing.
template <typename F>
void EdTool(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        qWarning("Pattern window, tool: %s", e.what());
        EditorNotice(LangText(TextId(0x2C21)));
    }
}

int16_t EdShiftOf(Qt::KeyboardModifiers m) {
    int16_t s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

// The key code of a key event as the key handlers number keys.
int EdKeyCode(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    default: break;
    }
    if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) return e->key();
    return 0;
}

// An event for the window's quilting path editor.
void EdQuilt(int16_t slot, int16_t code, int16_t button, int16_t shift, float x, float y) {
    QltEditorInput(slot, code, button, shift, x, y);
}

// A button of the window: a 20 x 20 pixel picture box with its icon number.
PictureBox* EdButton(QWidget* parent, const char* name, int16_t icon) {
    auto* b = new PictureBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("Tag", int(icon));
    b->SetPixelSize(20, 20);
    b->setMouseTracking(true);
    return b;
}

// The main window's area that holds the pattern windows as framed child
// windows (null without a shown main window).
QMdiArea* EditorHostClient() { return EditorHost.Client ? EditorHost.Client() : nullptr; }

// The File menu's Save item.
constexpr int16_t kEdFileSave = 6;

} // namespace

UI_Editor* EditorOfSlot(int16_t slot) {
    if (slot < 1 || slot > kWindowSlotMax) return nullptr;
    return qobject_cast<UI_Editor*>(WindowForm(slot));
}

QImage PatternViewSnapshot(int16_t slot, int32_t frameW, int32_t frameH) {
    UI_Editor* f = EditorOfSlot(slot);
    if (!f || !f->Prv || f->Prv->width() <= 0 || f->Prv->height() <= 0) return QImage();
    const int fw = std::max(0, static_cast<int>(frameW / TwipsPerPixelX));
    const int fh = std::max(0, static_cast<int>(frameH / TwipsPerPixelY));
    const QRect canvas(f->Prv->mapTo(f, QPoint(0, 0)), f->Prv->size());
    const QRect area = canvas.adjusted(-fw, -fh, fw, fh).intersected(f->rect());
    if (area.isEmpty()) return QImage();
    // The item a placing tool waits to put down follows the pointer in the
    // floating box over the canvas; it is no part of the pattern, so the
    // picture is taken without it.
    QWidget* waiting = nullptr;
    if (f->Prs && f->Prs->isVisible()) {
        const WindowSlot* w = WindowIfUsed(slot);
        const std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(slot);
        if (w && obj && w->Tool >= 9 && w->Tool <= 12 && obj->EditObject == 0) waiting = f->Prs;
    }
    if (waiting) waiting->hide();
    const QImage shot = f->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    if (waiting) waiting->show();
    return shot;
}

UI_Editor::UI_Editor(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("UI_Editor"));
    setWindowTitle(QStringLiteral("Pattern"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    BuildControls();
    Tim.setInterval(125);
    QObject::connect(&Tim, &QTimer::timeout, this, [this] { EdGuard("timer", [this] { TimTick(); }); });
    // The wheel: one report a notch from the window's wheel control; over
    // the sequence strip it steps the strip, over the view it zooms.
    Wheel = new tmw::ThreadmoorMW(this);
    Wheel->WheelAction = [this](int32_t action, int32_t lines, bool focusIn, bool& off) {
        if (EditLock == -2) return;   // an animated picture is being recorded
        const QObject* over = tmw::ThreadmoorMW::WheelWidget();
        for (const QObject* o = over; o; o = o->parent())
            if (o == SeqFrm[0] || o == SeqFrm[1] || o == SeqSld) {
                WheelTarget = 2;
                break;
            }
        EdGuard("wheel", [&] { WheelAction(action, double(lines), focusIn, off, tmw::ThreadmoorMW::WheelGlobalPos()); });
    };
}

UI_Editor::~UI_Editor() { Tim.stop(); }

void UI_Editor::BuildControls() {
    Prv = new PictureBox(this);
    Prv->setObjectName(QStringLiteral("Prv"));
    Prv->setMouseTracking(true);
    Prv->setFocusPolicy(Qt::StrongFocus);
    // The floating area's box lies over the canvas, in its coordinates; the
    // canvas takes the pointer's events over it.
    Prs = new PictureBox(Prv);
    Prs->setObjectName(QStringLiteral("Prs"));
    Prs->setAttribute(Qt::WA_TransparentForMouseEvents);
    Prs->hide();
    Dsp = new PictureBox(this);
    Dsp->setObjectName(QStringLiteral("Dsp"));
    Dsp->hide();
    Unl = new PictureBox(this);
    Unl->setObjectName(QStringLiteral("Unl"));
    Unl->hide();
    Sldh = new QScrollBar(Qt::Horizontal, this);
    Sldh->setObjectName(QStringLiteral("Sldh"));
    Sldv = new QScrollBar(Qt::Vertical, this);
    Sldv->setObjectName(QStringLiteral("Sldv"));
    // The band the view leaves for the scroll bars is as thick as the
    // desktop's style draws them.
    ScrollBarTwips = std::max(240.0f, static_cast<float>(Sldv->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Sldv)) *
                                          TwipsPerPixelX);
    for (QScrollBar* bar : {Sldh, Sldv}) {
        bar->setSingleStep(1);
        bar->setPageStep(10);
        bar->setEnabled(false);
    }
    QObject::connect(Sldh, &QScrollBar::valueChanged, this, [this] { EdGuard("scroll", [this] { SldhChange(); }); });
    QObject::connect(Sldv, &QScrollBar::valueChanged, this, [this] { EdGuard("scroll", [this] { SldvChange(); }); });
    Cut = EdButton(this, "Cut", kIcoCut);
    // The window's close box: inside the main window it has no frame.
    CloseBox = new QToolButton(this);
    CloseBox->setObjectName(QStringLiteral("CloseBox"));
    CloseBox->setText(QStringLiteral("\u00D7"));
    CloseBox->setAutoRaise(true);
    CloseBox->setFocusPolicy(Qt::NoFocus);
    QObject::connect(CloseBox, &QToolButton::clicked, this, [this] { Frame()->close(); });
    for (int i = 0; i < 2; ++i) {
        Ruler[i] = new PictureBox(this);
        Ruler[i]->setObjectName(QStringLiteral("Ruler%1").arg(i));
        Ruler[i]->setMouseTracking(true);
        RulPos[i] = new QWidget(Ruler[i]);
        RulPos[i]->setObjectName(QStringLiteral("RulPos%1").arg(i));
        RulPos[i]->setAutoFillBackground(true);
        QPalette pal = RulPos[i]->palette();
        pal.setColor(QPalette::Window, Qt::red);
        RulPos[i]->setPalette(pal);
        RulPos[i]->hide();
    }
    RulerH = Ruler[0];
    RulerV = Ruler[1];
    for (int k = 0; k < 64; ++k) {
        MrkTri[k] = new PictureBox(this);
        MrkTri[k]->setObjectName(QStringLiteral("MrkTri%1").arg(k));
        MrkTri[k]->SetPixelSize(10, 10);
        MrkTri[k]->setMouseTracking(true);
        MrkTri[k]->hide();
        MrkLin[k] = new PictureBox(Prv);   // the marker lines lie over the canvas
        MrkLin[k]->setObjectName(QStringLiteral("MrkLin%1").arg(k));
        MrkLin[k]->setAttribute(Qt::WA_TransparentForMouseEvents);
        MrkLin[k]->hide();
    }
    ObjBar = new PictureBox(this);
    ObjBar->setObjectName(QStringLiteral("ObjBar"));
    ObjBar->hide();
    Zps[0] = EdButton(this, "Zps0", kIcoZps0);
    Zps[1] = EdButton(this, "Zps1", kIcoZps1);
    Zin = EdButton(this, "Zin", kIcoZin);
    Zun = EdButton(this, "Zun", kIcoZun);
    Zfv = EdButton(this, "Zfv", kIcoZfv);
    Zpr = EdButton(this, "Zpr", kIcoZpr);
    Zup = EdButton(this, "Zup", kIcoZup);
    Zsy = EdButton(this, "Zsy", kIcoZsy);
    Zpc = EdButton(this, "Zpc", kIcoZpc);
    Zpc->hide();
    Att = EdButton(this, "Att", kIcoAtt);
    Bis = EdButton(this, "Bis", kIcoBis);
    Eed = EdButton(this, "Eed", kIcoEed);
    His = EdButton(this, "His", kIcoHis);
    PCol = new PictureBox(this);
    PCol->setObjectName(QStringLiteral("PCol"));
    PCol->SetPixelSize(20, 20);
    PInf = new QLabel(this);
    PInf->setObjectName(QStringLiteral("PInf"));
    PInf->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Pan = new PictureBox(this);
    Pan->setObjectName(QStringLiteral("Pan"));
    Pan->hide();
    for (int i = 0; i < 2; ++i) {
        Icons[i] = new PictureBox(this);
        Icons[i]->setObjectName(QStringLiteral("Icons%1").arg(i));
        Icons[i]->hide();
        Src[i] = new PictureBox(this);
        Src[i]->setObjectName(QStringLiteral("Src%1").arg(i));
        Src[i]->hide();
    }
    Sbck = new PictureBox(this);
    Sbck->setObjectName(QStringLiteral("Sbck"));
    Sbck->hide();
    Smsk = new PictureBox(this);
    Smsk->setObjectName(QStringLiteral("Smsk"));
    Smsk->hide();
    Settings = new QWidget(this);
    Settings->setObjectName(QStringLiteral("Settings"));
    Settings->hide();
    PicOK = new QPushButton(QStringLiteral("Done"), Settings);
    PicOK->setObjectName(QStringLiteral("PicOK"));
    SetTagId(PicOK, TextId(0x401F));
    PicOK->setFocusPolicy(Qt::StrongFocus);
    Mat = new PictureBox(this);
    Mat->setObjectName(QStringLiteral("Mat"));
    Mat->hide();
    // The frames, markers and axis lines lie on the canvas and are placed in
    // its coordinates.
    for (int i = 0; i < 6; ++i) {
        Shp[i] = new ShapeFrame(Prv);
        Shp[i]->setObjectName(QStringLiteral("Shp%1").arg(i));
        Shp[i]->hide();
    }
    // The cursor marker: a small square centred on the point it marks.
    Shp[3]->SetWidthTw(120.0f);
    Shp[3]->SetHeightTw(120.0f);
    for (int i = 0; i < 2; ++i) {
        Shp2[i] = new ShapeFrame(Prv);
        Shp2[i]->setObjectName(QStringLiteral("Shp2%1").arg(i));
        Shp2[i]->hide();
    }
    for (int i = 0; i < 4; ++i) {
        Axis[i] = new QWidget(Prv);
        Axis[i]->setObjectName(QStringLiteral("Axis%1").arg(i));
        Axis[i]->setAutoFillBackground(true);
        Axis[i]->hide();
    }

    // The handlers of the controls.
    QObject::connect(Prv, &PictureBox::MouseDown, this, [this](int16_t b, int16_t s, float x, float y) {
        EdGuard("canvas", [&] { CanvasMouseDown(b, s, x, y); });
    });
    QObject::connect(Prv, &PictureBox::MouseMove, this, [this](int16_t b, int16_t s, float x, float y) {
        EdGuard("canvas", [&] { CanvasMouseMove(b, s, x, y); });
    });
    QObject::connect(Prv, &PictureBox::MouseUp, this, [this](int16_t b, int16_t s, float x, float y) {
        EdGuard("canvas", [&] { CanvasMouseUp(b, s, x, y); });
    });
    for (int i = 0; i < 2; ++i) {
        QObject::connect(Ruler[i], &PictureBox::MouseDown, this, [this, i](int16_t b, int16_t, float x, float y) {
            EdGuard("ruler", [&] { RulerMouseDown(i, b, x, y); });
        });
        QObject::connect(Ruler[i], &PictureBox::MouseMove, this,
                         [this, i](int16_t, int16_t, float, float) { EdGuard("ruler", [&] { RulerMouseMove(i); }); });
    }
    for (int k = 0; k < 64; ++k) {
        QObject::connect(MrkTri[k], &PictureBox::MouseDown, this, [this, k](int16_t b, int16_t, float, float) {
            EdGuard("marker", [&] { MrkTriMouseDown(k, b); });
        });
        QObject::connect(MrkTri[k], &PictureBox::MouseMove, this, [this, k](int16_t b, int16_t, float x, float y) {
            EdGuard("marker", [&] { MrkTriMouseMove(k, b, x, y); });
        });
    }
    const auto click = [this](PictureBox* b, auto fn) {
        QObject::connect(b, &PictureBox::MouseDown, this, [this, fn](int16_t button, int16_t, float, float) {
            if (button == 1) EdGuard("button", [&] { fn(); });
        });
    };
    click(Zun, [this] { ZunClick(); });
    click(Zps[0], [this] { ZpsClick(0); });
    click(Zps[1], [this] { ZpsClick(1); });
    click(His, [this] { HisClick(); });
    click(Zfv, [this] { ZfvClick(); });
    click(Zin, [this] { ZinClick(); });
    click(Att, [this] { AttClick(); });
    click(Bis, [this] { BisClick(); });
    click(Zsy, [this] { ZsyClick(); });
    click(Eed, [this] { EedClick(); });
    QObject::connect(Cut, &PictureBox::MouseDown, this,
                     [this](int16_t, int16_t, float, float) { EdGuard("button", [&] { CutMouseDown(); }); });
    QObject::connect(Zpc, &PictureBox::MouseDown, this, [this](int16_t b, int16_t s, float x, float y) {
        EdGuard("button", [&] { ZpcMouseDown(b, s, x, y); });
    });
    QObject::connect(Zpc, &PictureBox::MouseMove, this,
                     [this](int16_t, int16_t s, float x, float y) { EdGuard("button", [&] { ZpcMouseMove(s, x, y); }); });
    QObject::connect(Zpr, &PictureBox::MouseDown, this,
                     [this](int16_t b, int16_t, float, float) { EdGuard("button", [&] { ZprMouseDown(b); }); });
    QObject::connect(Zup, &PictureBox::MouseDown, this,
                     [this](int16_t b, int16_t, float, float) { EdGuard("button", [&] { ZupMouseDown(b); }); });
    for (PictureBox* b : {Att, Bis, Cut, Eed, His, Zfv, Zps[0], Zps[1], Zsy, Zun, Zin, Zpr, Zup}) {
        QObject::connect(b, &PictureBox::MouseMove, this, [this, b](int16_t, int16_t, float, float) {
            EdGuard("hover", [&] {
                const std::string text = ButtonHoverText(b);
                if (b == Zin || b == Zpr || b == Zup) {
                    if (WinTips) WinTips->SetToolText(b, text);
                    // The cursor tells whether the right button has a list.
                    if (b != Zin && WinObject) {
                        const WindowSlot& w = WindowTable[WinSlot];
                        const bool list = b == Zpr ? !w.MountShape.empty() : !w.PicNames[0].empty();
                        CtlCursorSet(b, list ? 2002 : 2001, 0);
                    }
                } else {
                    b->setToolTip(AnsiToQString(text));
                }
            });
        });
    }
    SidePanelsBuild();
    PictureToolsConnect();
    ObjBarConnect();
    Slw->setProperty("Tag", int(kIcoSlw));
    Seq->setProperty("Tag", int(kIcoSeq));
    // The wheel: the window, its canvas and the sequence strip report every turn.
    for (QWidget* w : std::initializer_list<QWidget*>{this, Prv, SeqFrm[0], SeqFrm[1], SeqSld})
        w->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Lifecycle

void UI_Editor::Load() {
    // 1.
    WinSlot = CurrentWindow;
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w) RaiseError(ErrSubscript, "the pattern window has no slot");
    WinObjIndex = w->ObjIndex;
    WinObject = ObjectOfWindow(WinSlot);
    if (!WinObject) RaiseError(ErrSubscript, "the pattern window has no pattern object");
    WinFamily = WinObject->ClassIsTyp(-1);
    Strip->WinSlot = WinSlot;
    // 2.
    {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        RecoverPath = RecoverFileName(FolderRecover, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                                      t.tm_sec, WinSlot);
        RecoverTime = EditorClock();
    }
    // 3. The window icon by the pattern's kind.
    {
        const int16_t k = WinObject->ClassIsTyp(2) != 0 ? int16_t(4) : WinObject->ClassIsTyp(-1);
        const std::string icon = AddBackslash(FolderGUI) + "Document" + std::to_string(k) + ".ico";
        if (!FolderGUI.empty() && FileExists(icon)) setWindowIcon(QIcon(AnsiToQString(icon)));
    }
    // 4. Tooltips.
    WinTips = std::make_shared<c_ToolTip>();
    w->ToolTip = WinTips;
    WinTips->Create(this);
    WinTips->SetDelayTime(3, 100);
    WinTips->SetDelayTime(2, 30000);
    WinTips->SetDelayTime(1, 100);
    WinTips->SetMaxTipWidth(240);
    WinTips->SetMargin(0, 4);
    WinTips->SetMargin(1, 2);
    WinTips->SetMargin(2, 4);
    WinTips->SetMargin(3, 2);
    for (QWidget* c : std::initializer_list<QWidget*>{Prv, Zpc, Zup, Zpr, Zin, SeqFrm[1], Ruler[0], Ruler[1], PCol})
        WinTips->AddTool(c, std::string());
    // 5. Sparkles.
    auto sparkle = std::make_shared<c_Sparkle>();
    w->Sparkle = sparkle;
    Sbck->SetPixelSize(1, 1);
    Smsk->SetPixelSize(1, 1);
    sparkle->ClassIni(*Sbck, *Smsk);
    // 6.
    TitleSet(TitleOfPattern());
    FormSkinApply(this);
    // 7. The window fills the main window's area for pattern windows.
    if (!WindowKeepSize) {
        EdGuard("size", [this] {
            QMdiSubWindow* sub = SubFrame();
            QMdiArea* area = sub ? sub->mdiArea() : nullptr;
            if (area) sub->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
            else resize(900, 640);
        });
    }
    // 8.
    if (EditorParts.PanelLayout) EditorParts.PanelLayout(*this, false);
    else EdGuard("panel pictures", [this] {
        EditorChromeControls c = ChromeControls();
        PanelLayout(c, Strip, WinObject.get(), false);
    });
    // 9. A pattern just made from a picture brings its source picture.
    PictureSourceTake();
    // 10. The marker handles are registered with the tooltips.
    for (int k = 0; k < 64; ++k) WinTips->AddTool(MrkTri[k], std::string());
    // 11.
    if (EditorParts.ButtonCursorsApply) EditorParts.ButtonCursorsApply(*this);
    else ButtonCursorsApply(ChromeControls(), Strip);
    CursorSetShown = CfgCursrSet;
    EllipsisWidth = static_cast<float>(PInf->fontMetrics().horizontalAdvance(QStringLiteral("...")) * TwipsPerPixelX);
    // 12.
    const bool e = WinObject->ClassIsTyp(0) != 0;
    IconSet(Slw, e);
    if (e) Strip->SlowRedrawButtonState(-1);
    // 13.
    PictureToolsFill();
    // 14.
    Zpc->show();
    Sequence->setVisible(WinFamily == 1);
    if (WinFamily == 1)
        SetWindowRgn(SeqSrs,
                     CreatePolygonRgn(std::vector<QPoint>{{0, 5}, {11, 0}, {11, 3}, {67, 3}, {67, 8}, {11, 8}, {11, 10}, {0, 5}},
                                      ALTERNATE),
                     true);
    // 15. The ring-shaped marker.
    {
        Pan->SetPixelSize(40, 40);
        QRegion ring;
        CombineRgn(ring, CreateRectRgn(0, 0, 40, 40), CreateRectRgn(10, 10, 30, 30), RGN_XOR);
        SetWindowRgn(Pan, ring, true);
    }
    // 16. The underlay picture.
    // It came with the pattern file: read as outside input, its size checked
    // before anything is allocated. A picture that is there but cannot be
    // read, or is too large, is told, and the window opens without it (as a
    // pattern file opens without a picture whose headers are too large); a
    // working copy that is gone leaves the window without it quietly.
    // The logo it carried (the pattern's information card and print-outs
    // show it) is read the same way, and left out the same way. A picture
    // that only wants the program's reader of outside pictures (missing or
    // unable to start), or whose reading the user cancelled, is told the
    // same, but stays with the pattern, so that saving it keeps the picture.
    {
        std::string told;
        if (!w->PicNames[0].empty()) {
            const QImage pic = PictureLoadChecked(w->PicNames[0], kUnderlayMaxPixels);
            if (!pic.isNull()) {
                Unl->SetPicture(pic);
            } else if (PictureLastRefusal() != PictureRefusal::Missing) {
                // Named as the pattern file names it, not by its working copy.
                told = PictureRefusalText(WorkingFileToldName(w->PicNames[0]));
                if (!EdPictureKept(PictureLastRefusal())) w->PicNames[0].clear();
            }
        }
        if (w->InfoOption > 0) {
            const std::string logo = InfoLogoFile(w->InfoOption);
            if (PictureLoadAny(logo).isNull() && PictureLastRefusal() != PictureRefusal::Missing) {
                // Named as the pattern file names it.
                told += (told.empty() ? std::string() : std::string("\n")) +
                        PictureRefusalText(AddBackslash(FolderTemp) + "MyLogo.bmp");
                if (!EdPictureKept(PictureLastRefusal())) w->InfoOption = 0;
            }
        }
        if (!told.empty()) TellMe(-100, told + " " + LangText(TextId(0x3856)));
    }
    // 17.
    WinObject->ClassDefShapes(Shp[0], Shp[1], Shp[2], Shp2[0], Shp2[1], Ruler[0], Ruler[1], Shp[3], Shp[4], Shp[5],
                              Axis[0], Axis[1], Axis[2], Axis[3], Mat, SeqFrm[1], SeqSrs, ObjBar);
    WinObject->BindCanvas(Prv, Prs, Sldh, Sldv, Dsp, Unl);
    // 18.
    WinObject->ColorNormalize();
    // 19. The first tick runs at once.
    LoadStage[2] = true;
    Tim.start();
    EdGuard("first tick", [this] { TimTick(); });
    LoadStage[0] = true;
    LoadStage[1] = true;
    LoadStage[2] = false;
    // 20.
    SoundPlay(6);
}

void UI_Editor::Activate() {
    if (released_ || !WinObject) return;
    // 1.
    CurrentWindow = WinSlot;
    WinObject->ClassSetData(0, 0);
    // The window's wheel control takes the wheel.
    if (Wheel) Wheel->SetHwnd(this);
    // Inside the main window the current window is the area's active one.
    if (QMdiSubWindow* sub = SubFrame())
        if (QMdiArea* area = sub->mdiArea(); area && area->activeSubWindow() != sub) area->setActiveSubWindow(sub);
    // 2. The main window's tool palette and colour strip show this window's
    // tools and pens.
    if (EditorHost.StripsDraw) EditorHost.StripsDraw();
    // 3.
    WindowFlagsSet(CurrentWindow, 4, false);
    // 4.
    if (LoadStage[1] && !CursorJumpSuppressed && isVisible()) CursorToControl(Prv, -1, -1);
    // 5.
    if (Settings->isVisible()) PicOK->setFocus();
    // 6.
    LoadStage[1] = false;
    CursorJumpSuppressed = false;
    WheelTarget = 1;
    // The canvas takes the keys (arrows scroll) unless the picture tools do.
    if (!Settings->isVisible() && Frame()->isVisible() && !Frame()->isMinimized()) Prv->setFocus(Qt::ActiveWindowFocusReason);
}

void UI_Editor::ActivateIfNotCurrent() {
    if (CurrentWindow != WinSlot) Activate();
}

bool UI_Editor::QueryUnload(bool userClose) {
    if (released_) return true;
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w || !WinObject) return true;
    // 1. A slow redraw runs.
    if (WinObject->ClassIsSlow() != 0) return false;
    // 2. The quilting editor open in the window closes first; the user's
    // close only leaves it. Without a path editor to take the close the
    // window leaves the quilting mode and closes: a window can always close.
    if (w->QuiltMode != 0) {
        if (QltEditorOf(WinSlot)) {
            EdGuard("quilting", [&] { EdQuilt(WinSlot, -2, 0, 0, 0, 0); });
            if (userClose) return false;
        }
        w->QuiltMode = 0;
    }
    // A floating area or object is laid down first: its stitches are part
    // of what the question is about.
    // The drop changes nothing the lift did not: the window's changed flag
    // stays as it was.
    if (WinObject->SelRect[0] != 0 || WinObject->EditObject != 0) {
        const bool changed = (w->UpdateFlags & 128) != 0;
        EdGuard("floating area", [this] { WinObject->LeaveAnySelected(0); });
        if (!changed) WindowFlagsClear(WinSlot, 128);
    }
    // 3. and 4. The question (PatternCloseQuery): a cancelled, refused or
    // failed save keeps the window with its changes.
    Tim.stop();
    if ((w->UpdateFlags & 128) != 0 && Frame()->isMinimized()) Frame()->showNormal();
    bool mayClose = false;
    try {
        mayClose = PatternCloseQuery(WinSlot, userClose);
    } catch (const std::exception& e) {
        qWarning("Pattern window, closing: %s", e.what());
        mayClose = false;
    }
    if (!mayClose) {
        Tim.start();
        return false;
    }
    // 6. From here on nothing stops the close.
    std::error_code ec;
    if (!RecoverPath.empty()) edfs::remove(SysFsPath(RecoverPath), ec);
    {
        const edfs::path folder = SysFsPath(WinObject->AttachmentFolder());
        for (edfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) edfs::remove(it->path(), ec);
    }
    // 7.
    for (auto& f : CompanionForms) {
        if (f) f->close();
        if (f) f->deleteLater();
        f.clear();
    }
    // 8.
    released_ = true;
    WinObject.reset();
    EdGuard("release", [this] { PatternCloseRelease(WinSlot); });
    if (CurrentWindow != 0 && CurrentWindow != WinSlot) {
        if (UI_Editor* other = EditorOfSlot(CurrentWindow)) {
            other->Activate();
        }
    }
    return true;
}

bool UI_Editor::CloseFromProgram() {
    programClose_ = true;
    const bool closed = Frame()->close();
    programClose_ = false;
    return closed;
}

QWidget* UI_Editor::Frame() const {
    if (QMdiSubWindow* sub = SubFrame()) return sub;
    return const_cast<UI_Editor*>(this);
}

QMdiSubWindow* UI_Editor::SubFrame() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

QString UI_Editor::TitleOfPattern() const {
    if (!WinObject) return QStringLiteral("Pattern");
    // A window opened read-only says so, so that it is told apart from
    // another window of the same pattern (in its title and in the Window
    // menu, which lists the titles).
    const WindowSlot* w = WindowIfUsed(WinSlot);
    const std::string title =
        w && w->ReadOnly != 0 ? LangText(TextId(0x2C11), WinObject->ClassGetTitle(7)) : WinObject->ClassGetTitle(3);
    // "[*]" stands for the changed mark of the window's frame.
    return AnsiToQString(title) + QStringLiteral("[*]");
}

void UI_Editor::TitleSet(const QString& title) {
    setWindowTitle(title);
    // A pattern window inside the main window has a window of the window
    // system's own, named as its title, so that tools that look for windows
    // by name find it too.
    if (QWindow* native = SubFrame() && testAttribute(Qt::WA_NativeWindow) ? windowHandle() : nullptr) {
        QString shown = title;
        shown.replace(QStringLiteral("[*]"), isWindowModified() ? QStringLiteral("*") : QString());
        if (native->title() != shown) native->setTitle(shown);
    }
}

void UI_Editor::ChangedMarkSet(bool changed) {
    if (isWindowModified() == changed) return;
    setWindowModified(changed);
    TitleSet(windowTitle());
}

void UI_Editor::closeEvent(QCloseEvent* event) {
    // Inside the main window the frame closes, and asks this window on its
    // way: a close that comes to the window itself (the window system's
    // close of its own window) is handed to the frame once this one is over.
    if (QMdiSubWindow* sub = SubFrame(); sub && !viaFrame_) {
        event->ignore();
        QTimer::singleShot(0, sub, [sub] { sub->close(); });
        return;
    }
    viaFrame_ = false;
    // A PDF sheet or a print job reads the pattern to its end: the user's
    // close is done once it is over, the program's own is refused meanwhile.
    if (LongJobsRunning > 0) {
        event->ignore();
        // The windows whose close waits (one wait for each, however often
        // the user asks).
        static std::set<const UI_Editor*> waiting;
        if (!programClose_ && waiting.insert(this).second) {
            LongJobAfter([key = static_cast<const UI_Editor*>(this), form = QPointer<UI_Editor>(this)] {
                waiting.erase(key);
                if (form) form->Frame()->close();
            });
        }
        return;
    }
    if (closing_) {
        event->ignore();
        return;
    }
    closing_ = true;
    bool ok = false;
    EdGuard("close", [&] { ok = QueryUnload(!programClose_); });
    closing_ = false;
    if (!ok) {
        event->ignore();
        return;
    }
    Tim.stop();
    event->accept();
    deleteLater();
}

void UI_Editor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A window of its own activates with the window system's activation;
    // inside the main window the area says which window is active.
    if (event->type() == QEvent::ActivationChange && !SubFrame() && isActiveWindow() && LoadStage[0] && !released_)
        EdGuard("activate", [this] { ActivateIfNotCurrent(); });
}

// ---------------------------------------------------------------------------
// Layout

void UI_Editor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    EdGuard("layout", [this] { EditorResize(); });
}

void UI_Editor::EditorResize() {
    if (!WinObject || released_) return;
    // 1.
    if (Frame()->isMinimized() || (MainForm && MainForm->isMinimized()) || ControlsUpdating || PanelSliding != 0) return;
    // 2. The minimum size (a frame around the window keeps to it too).
    if (!Frame()->isMaximized()) {
        ControlsUpdating = true;
        const EditorMinimum m = EditorMinimumSize(WinObject->ClassIsSrc(0) != 0 || !Sequence->isHidden());
        const int minW = static_cast<int>(std::ceil(m.Width / TwipsPerPixelX));
        const int minH = static_cast<int>(std::ceil(m.Height / TwipsPerPixelY));
        if (minimumWidth() != minW || minimumHeight() != minH) setMinimumSize(minW, minH);
        if (QMdiSubWindow* sub = SubFrame()) {
            const QSize least = sub->minimumSizeHint();
            if (sub->width() < least.width() || sub->height() < least.height()) sub->resize(sub->size().expandedTo(least));
        } else if (width() < minW || height() < minH) {
            resize(std::max(width(), minW), std::max(height(), minH));
        }
        ControlsUpdating = false;
    }
    // 3. and 4.
    const float W = static_cast<float>(ClientWidth(this, true));
    const float H = static_cast<float>(ClientHeight(this, true));
    const float pinfWidth = static_cast<float>(std::max(0.0f, W - 3000.0f) / 2.0f);
    const EditorDock d = EditorDockLayout(W, H, pinfWidth);
    MoveTw(Sldv, d.SldvLeft, d.SldvTop, d.SldvWidth, d.SldvHeight);
    MoveTw(Sldh, d.SldhLeft, d.SldhTop, d.SldhWidth, d.SldhHeight);
    Cut->Move(d.CutLeft, d.CutTop);
    // 5. and 6.
    InfoRight = d.InfoRight;
    PCol->Move(d.PColLeft, 45.0f);
    MoveTw(PInf, d.PInfLeft, 45.0f, pinfWidth, 300.0f);
    // The buttons along the top left (the panel layout may place them anew).
    if (!EditorParts.PanelLayout) {
        MoveTw(CloseBox, 30.0f, 30.0f, 330.0f, 330.0f);
        float x = 420.0f;
        for (PictureBox* b : {Zpc, Zin, Zun, Zfv, Zpr, Zup, Zsy, Zps[0], Zps[1], Bis, Eed, His, Att, Slw}) {
            b->Move(x, 45.0f);
            x += 330.0f;
        }
    }
    SidePanelsPlace(W, H);
    // In a narrow window the hover text starts after the buttons of the top
    // row rather than over them, and is cut short to the room left.
    int buttonsRight = 0;
    for (QWidget* b : std::initializer_list<QWidget*>{CloseBox, Zpc, Zin, Zun, Zfv, Zpr, Zup, Zsy, Zps[0], Zps[1], Bis,
                                                       Eed, His, Att, Slw})
        if (b && !b->isHidden() && b->y() < PInf->y() + PInf->height()) buttonsRight = std::max(buttonsRight, b->x() + b->width());
    if (buttonsRight > 0 && PInf->x() < buttonsRight + 8) {
        const int right = PInf->x() + PInf->width();
        const int left = buttonsRight + 8;
        PInf->setGeometry(left, PInf->y(), std::max(0, right - left), PInf->height());
        InfoRight = std::min(InfoRight, static_cast<float>(PInf->width() * TwipsPerPixelX));
    }
    // 7. and 8.
    update();
    DrawView();
    laidOutAt_ = size();
    // 9. to 11. The sequence strip.
    if (Sequence->isHidden()) return;
    if (LoadStage[1]) {
        WinObject->ClassSetData(0, 0);
        Strip->SequenceStripFill();
    }
    if (SeqCount != 0) {
        const SequenceStripGeometry g =
            SequenceStripLayout(H, RulerH ? RulerH->Height() : 0.0f, static_cast<float>(Sldh->height() * TwipsPerPixelY),
                                SeqCount);
        SeqRows = g.Rows;
        SeqFrm[0]->SetHeight(g.FrameHeight);
        SeqFrm[1]->SetTop(0.0f);
        ControlsUpdating = true;
        MoveTw(SeqSld, static_cast<float>(SeqSld->x() * TwipsPerPixelX), static_cast<float>(SeqSld->y() * TwipsPerPixelY),
               static_cast<float>(SeqSld->width() * TwipsPerPixelX), g.FrameHeight);
        SeqSld->setMaximum(g.SliderMax);
        SeqSld->setValue(0);
        SeqSld->setEnabled(g.SliderEnabled);
        ControlsUpdating = false;
        WindowTable[WinSlot].SeqLayer = 0;
        if (SeqCsr[0] && SeqCsr[1])
            CursorFrameMove(*SeqCsr[0], *SeqCsr[1], 1, 15.0f, 15.0f, 0.0f, 0.0f);
    }
}

void UI_Editor::DrawView() {
    if (!WinObject || released_) return;
    EdGuard("view", [this] { DrawGrid(*WinObject, Prv, Prs, Sldh, Sldv, Dsp, Unl, 1); });
}

QPoint UI_Editor::CanvasScreenOrigin() const {
    if (!Prv || !WinObject) return {};
    // The first cell of the pattern, shown or scrolled away: the canvas's
    // corner less the columns and rows scrolled past.
    const auto past = [](const QScrollBar* bar, float cellTwips, float twipsPerPixel) {
        return bar && bar->isEnabled() ? static_cast<int>(std::lround(bar->value() * cellTwips / twipsPerPixel)) : 0;
    };
    return Prv->mapToGlobal(QPoint(0, 0)) - QPoint(past(Sldh, WinObject->ZoomX[0], TwipsPerPixelX),
                                                   past(Sldv, WinObject->ZoomY[0], TwipsPerPixelY));
}

void UI_Editor::CellsKeepOnScreen(const QPoint& before) {
    // Only a window whose load is over (a window coming up lays itself out).
    if (!WinObject || released_ || !LoadStage[0] || LoadStage[2] || !Prv || !Prv->isVisible()) return;
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w) return;
    // How far the first cell moved (the view may have kept its centre cell
    // in the middle of its new width on its own).
    const QPoint moved = CanvasScreenOrigin() - before;
    if (moved.isNull()) return;
    bool scrolled = false;
    const auto follow = [&](QScrollBar* bar, int pixels, float cellTwips, float twipsPerPixel, int axis) {
        const double cell = static_cast<double>(cellTwips) / twipsPerPixel;
        if (!bar || !bar->isEnabled() || pixels == 0 || !(cell > 0.0)) return;
        const int cells = static_cast<int>(std::lround(pixels / cell));
        const int value = std::clamp(bar->value() + cells, bar->minimum(), bar->maximum());
        if (value == bar->value()) return;
        {
            // No scroll event: that would make this window the active one.
            const QSignalBlocker quiet(bar);
            bar->setValue(value);
        }
        w->ViewScroll[static_cast<size_t>(axis)] = ScrollCentre(value, w->ViewCount[static_cast<size_t>(axis)]);
        scrolled = true;
    };
    follow(Sldh, moved.x(), WinObject->ZoomX[0], TwipsPerPixelX, 0);
    follow(Sldv, moved.y(), WinObject->ZoomY[0], TwipsPerPixelY, 1);
    // The window's timer draws the view at its new place: the panel that
    // moved the window may be opening in the middle of another command,
    // whose live pattern a drawing here would replace.
    if (scrolled) WindowFlagsSet(WinSlot, 0x100, false);
}

// ---------------------------------------------------------------------------
// Canvas input

void UI_Editor::CanvasMouseDown(int16_t button, int16_t shift, float x, float y) {
    if (CfgTinyGUI != 0 || !WinObject) return;
    ActivateIfNotCurrent();
    Prv->setFocus();
    const WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w || w->QuiltMode != 0 || WinObject->ClassIsTyp(2) != 0) return;
    if (button != 1 && button != 2) return;
    if (Prv->Width() <= 0 || Prv->Height() <= 0) return;
    const float fx = CanvasPixelFraction(x, Prv->Width(), Prv->width()),
                fy = CanvasPixelFraction(y, Prv->Height(), Prv->height());
    GestureButton = button;
    if (CanvasMouseDownLink) CanvasMouseDownLink(WinSlot, button, fx, fy, shift);
    else EdTool([&] { tme::CanvasMouseDown(WinSlot, button, shift, fx, fy); });
}

void UI_Editor::CanvasGestureLost() {
    if (GestureButton == 0) return;
    GestureButton = 0;
    if (CanvasMouseCancelLink) CanvasMouseCancelLink(WinSlot);
    else EdTool([&] { tme::CanvasMouseCancel(WinSlot); });
}

void UI_Editor::CanvasMouseMove(int16_t button, int16_t shift, float x, float y) {
    if (BusyMode != 0 || !WinObject) return;
    // 2. The active pattern window is the current one.
    if (CurrentWindow == WinSlot) {
        WheelTarget = 1;
        if (!Prv->hasFocus()) Prv->setFocus();
    }
    // 3. The rulers' position marks.
    if (CfgDspRuler > 0) {
        // Kept on the canvas: a drag may carry the pointer far beyond it.
        const int px = static_cast<int>(CanvasFraction(x, Prv->Width()) * static_cast<float>(Prv->width()));
        const int py = static_cast<int>(CanvasFraction(y, Prv->Height()) * static_cast<float>(Prv->height()));
        RulPos[0]->setGeometry(px, 0, 1, std::max(Ruler[0]->height(), 1));
        RulPos[1]->setGeometry(0, py, std::max(Ruler[1]->width(), 1), 1);
        RulPos[0]->show();
        RulPos[1]->show();
    }
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w) return;
    // 4. The quilting editor takes the move.
    if (w->QuiltMode != 0) {
        if (std::shared_ptr<c_Qeditor> q = WindowQeditor(WinSlot))
            EdGuard("quilting position", [&] { PInf->setText(AnsiToQString(q->ClassPos(x, y))); });
        EdQuilt(WinSlot, 1, button, shift, x, y);
        return;
    }
    // 5. A quilting pattern without its editor: only the plain cursor.
    if (WinObject->ClassIsTyp(2) != 0) {
        EdGuard("cursor", [this] { CtlCursorSet(Prv, 2001, 0); });
        return;
    }
    if (Prv->Width() <= 0 || Prv->Height() <= 0) return;
    const float fx = CanvasPixelFraction(x, Prv->Width(), Prv->width()),
                fy = CanvasPixelFraction(y, Prv->Height(), Prv->height());
    // 6. A drag repeats the press.
    if (button != 0) {
        if ((button == 1 || button == 2) && CfgTinyGUI == 0 && GestureButton != 0) {
            if (CanvasMouseDownLink) CanvasMouseDownLink(WinSlot, button, fx, fy, shift);
            else EdTool([&] { tme::CanvasMouseDown(WinSlot, button, shift, fx, fy); });
        }
        return;
    }
    // 7.
    if ((w->UpdateFlags & 0x4000) == 0 && WinObject->ClassIsWorking() == 0) HoverDisplay(fx, fy);
    if (CanvasMouseMoveLink) CanvasMouseMoveLink(WinSlot, fx, fy, shift);
    else EdTool([&] { tme::CanvasMouseMove(WinSlot, shift, fx, fy); });
}

void UI_Editor::HoverDisplay(float fx, float fy) {
    hoverX_ = fx;
    hoverY_ = fy;
    const std::string text = WinObject->ClassFindPenInfo(fx, fy, 0);
    const int16_t found = InfoPen;
    const WindowSlot& w = WindowTable[WinSlot];
    // The palette cursor of the main window follows the pen under the pointer.
    if (CurrentWindow == WinSlot) PaletteCursorPlace(found);
    const Color rulerBack = RulerH ? RulerH->BackColor() : SkinColors[0];
    // The colour picker shows the colour it would take.
    if (found == 0 && (PickerUnderlayMode & 127) > 0 && w.Tool == kToolPicker) {
        const int32_t picked = UnderlayColourAt(*WinObject, fx, fy);
        if (picked != -1) {
            PCol->ClearPicture();
            PCol->SetBackColor(Color(static_cast<uint32_t>(picked)));
            PCol->SetFillStyle(vbFSTransparent);
            PCol->Box(0.0f, 0.0f, 285.0f, 285.0f, SkinColors[3]);
            PCol->Refresh();
            PInf->setText(AnsiToQString(LangText(0x400D)));
            return;
        }
    }
    if (text.empty()) {
        PCol->SetBackColor(rulerBack);
        PInf->clear();
        return;
    }
    // Symbol field, colour, visible text.
    const HoverFields fields = HoverFieldsOf(text);
    PCol->SetBackColor(rulerBack);
    PCol->SetFillStyle(vbFSSolid);
    const Color penColour(fields.PenColour);
    PCol->SetFillColor(penColour);
    if (HoverShowsSquare(found, InfoPenRecord.Kind[1])) {
        PCol->Box(0.0f, 0.0f, 285.0f, 285.0f, SkinColors[3]);
    } else {
        PCol->SetForeColor(SkinColors[3]);
        PCol->Circle(150.0f, 150.0f, 135.0f, SkinColors[3]);
    }
    if (fields.SymbolCode != 0 && (CfgDispStyl == 3 || w.ShowSymbols != 0))
        CellSymbolDraw(*PCol, 15.0f, 15.0f, 255.0f, 255.0f, fields.SymbolFont, fields.SymbolCode,
                       ContrastColor(penColour), penColour.ToLong());
    PCol->Refresh();
    const QFontMetrics fm = PInf->fontMetrics();
    const auto widthOf = [&fm](const std::string& s) {
        return static_cast<float>(fm.horizontalAdvance(AnsiToQString(s)) * TwipsPerPixelX);
    };
    PInf->setText(AnsiToQString(HoverTextFit(fields.Shown, InfoRight, EllipsisWidth, widthOf)));
}

void UI_Editor::PaletteCursorPlace(int16_t found) {
    PictureBox* stripBox = EditorHost.ColourStrip ? EditorHost.ColourStrip() : nullptr;
    PictureBox* markBox = EditorHost.PenMark ? EditorHost.PenMark() : nullptr;
    if (!stripBox || !markBox) return;
    int16_t pen = 0;
    if (found != 0 && InfoObject == WinObject->ObjectId) {
        pen = found;
    } else if (found != 0) {
        for (int16_t p = 1; p <= PenCount && static_cast<size_t>(p) < Pens.size(); ++p)
            if (PenSame(Pens[static_cast<size_t>(p)], InfoPenRecord)) {
                pen = p;
                break;
            }
    }
    PictureBox& strip = *stripBox;
    PictureBox& mark = *markBox;
    const int16_t position = pen == 0 ? 0 : WinObject->ColorPosFromPen(pen);
    const float x = PaletteCursorOffset(position, PalStripFirst);
    if (position > 0 && x >= 0.0f && x < strip.Width()) {
        mark.Move(strip.Left() + x + 30.0f, strip.Top() + 240.0f);
        mark.SetBackColor(SkinColors[3]);
        mark.show();
        mark.raise();
    } else {
        mark.hide();
    }
}

void UI_Editor::CanvasMouseUp(int16_t button, int16_t shift, float x, float y) {
    if (!WinObject) return;
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w) return;
    if (w->QuiltMode != 0) {
        EdQuilt(WinSlot, 3, button, shift, x, y);
        return;
    }
    if (WinObject->ClassIsTyp(2) != 0) return;
    const bool gesture = GestureButton != 0;
    GestureButton = 0;
    if ((button == 1 || button == 2) && CfgTinyGUI == 0 && gesture && Prv->Width() > 0 && Prv->Height() > 0) {
        const float fx = CanvasPixelFraction(x, Prv->Width(), Prv->width()),
                fy = CanvasPixelFraction(y, Prv->Height(), Prv->height());
        if (CanvasMouseUpLink) CanvasMouseUpLink(WinSlot, button, fx, fy, shift);
        else EdTool([&] { tme::CanvasMouseUp(WinSlot, button, shift, fx, fy); });
    }
}

void UI_Editor::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    EdGuard("background", [this] { BackgroundMouseMove(); });
}

void UI_Editor::BackgroundMouseMove() {
    if (!LoadStage[0] || BusyMode != 0 || !WinObject) return;
    if (CurrentWindow == WinSlot) setFocus();
    RulPos[0]->hide();
    RulPos[1]->hide();
    WinObject->ClassRequestHidePrev();
    PInf->clear();
    PCol->SetBackColor(RulerH ? RulerH->BackColor() : SkinColors[0]);
    const QImage info(AnsiToQString(SkinFolder() + "edr-inf.png"));
    if (!info.isNull()) PCol->SetPicture(info);
    PCol->setToolTip(AnsiToQString(WinObject->ClassMiscInfo()));
}

// ---------------------------------------------------------------------------
// Keys

void UI_Editor::keyPressEvent(QKeyEvent* event) {
    // The window's own close keys.
    if ((event->key() == Qt::Key_F4 || event->key() == Qt::Key_W) && event->modifiers() == Qt::ControlModifier) {
        event->accept();
        Frame()->close();
        return;
    }
    EdGuard("key", [&] {
        EditorKeyDown(EdKeyCode(event), EdShiftOf(event->modifiers()));
        const QString t = event->text();
        if (t.size() == 1 && t[0].unicode() < 128 && (event->modifiers() & Qt::ControlModifier) == 0)
            EditorKeyPress(t[0].unicode());
    });
    event->accept();
}

void UI_Editor::EditorKeyDown(int keyCode, int16_t shift) {
    if (!WinObject) return;
    Prv->setFocus();
    const WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w) return;
    const bool ctrl = shift == 2 && w->QuiltMode == 0;
    const auto arrow = [&](QScrollBar* bar, bool toStart) {
        const int32_t step = ScrollKeyStep(shift, bar->singleStep(), bar->pageStep());
        const int32_t v = ScrollKeyValue(toStart, bar->value(), bar->maximum(), step, bar->isEnabled());
        if (v != bar->value()) bar->setValue(v);
    };
    const auto menuClick = [&](int16_t id) {
        if (CanvasMenuClickLink) {
            if (!CanvasMenuClickLink(WinSlot, id, std::string(), 0, 0, 0)) MenuNotAvailable();
            return;
        }
        EdTool([&] { tme::CanvasCommand(WinSlot, id); });
    };
    switch (keyCode) {
    case 37: arrow(Sldh, true); break;
    case 38: arrow(Sldv, true); break;
    case 39: arrow(Sldh, false); break;
    case 40: arrow(Sldv, false); break;
    case 65:
        if (w->QuiltMode == 0) {
            ObjectBoxStyle = static_cast<int16_t>((ObjectBoxStyle + 1) % 3);
            if (WinObject->ClassIsSel() > 0) ObjectDisplay(*WinObject, -1);
        }
        break;
    case 67:
        if (ctrl) {
            const int16_t r = WinObject->ClassIsCopyable();
            if (r == 1) menuClick(1);
            else if (r == 2) menuClick(101);
        }
        break;
    case 71:
        if (shift == 2) {
            if (WinObject->ClassIsTyp(0) != 0) {
                CfgDispGrdE = static_cast<int16_t>(~CfgDispGrdE & CfgDfltGrdE);
                WindowsFlagIf(2, 0, 0);
            } else {
                CfgDispGrdC = static_cast<int16_t>(~CfgDispGrdC & CfgDfltGrdC);
                WindowsFlagIf(1, 0, 0);
            }
        }
        break;
    case 81:
        if (ctrl) {
            const int16_t s = WinObject->ClassIsSel();
            if (s == 2 || s == 3) menuClick(123);
        }
        break;
    case 83:
        // Ctrl+S that File > Save did not take (its item is off): a changed
        // pattern without a file to save to yet goes to Save as; one with a
        // file is saved there, even when the menu state has not caught up
        // with the change yet.
        if (ctrl && (w->UpdateFlags & 128) != 0 && w->QuiltMode == 0 && !MenuIsEnabled("m_FileOp", kEdFileSave)) {
            if (w->FileName.empty()) {
                PatternSaveAs(WinSlot, true, false);
                WindowFlagsSet(WinSlot, 16, false);
            } else {
                MenuClick("m_FileOp", kEdFileSave);
            }
        }
        break;
    case 86:
        if (ctrl) {
            if (Zps[0]->isEnabled()) ZpsClick(0);
            else if (Zps[1]->isEnabled()) ZpsClick(1);
        }
        break;
    case 88:
        if (ctrl) {
            const int16_t r = WinObject->ClassIsCopyable();
            if (r == 1) menuClick(0);
            else if (r == 2) menuClick(100);
        }
        break;
    case 90:
        // Undo by key: Ctrl alone (the Edit menu carries its own shortcut).
        if (shift == 2) {
            if (w->QuiltMode != 0) {
                EdQuilt(WinSlot, -1, 0, 0, 0, 0);
            } else {
                WinObject->UndoLoad(0);
            }
        }
        break;
    case 89:
        // Ctrl+Y gives back what the last undo took back (the Edit menu
        // carries the same shortcut while it has a step to give back);
        // where it can give nothing, the status line says why.
        if (shift == 2 && w->QuiltMode == 0) PatternRedo(WinSlot);
        break;
    default: break;
    }
}

void UI_Editor::EditorKeyPress(int keyAscii) {
    if (!WinObject) return;
    Prv->setFocus();
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w) return;
    const bool quilt = w->QuiltMode != 0;
    switch (keyAscii) {
    case 8:
        if (quilt) {
            EdQuilt(WinSlot, -1, 0, 0, 0, 0);
        } else {
            WinObject->UndoLoad(0);
        }
        break;
    case 27:
        if (quilt) EdQuilt(WinSlot, 0, 27, 0, 0, 0);
        else EdTool([&] { tme::CanvasEscape(WinSlot); });
        break;
    case 32:
        if (quilt) {
            EdQuilt(WinSlot, 0, 32, 0, 0, 0);
        } else if (CanvasMenuClickLink) {
            CanvasMenuClickLink(WinSlot, -1, std::string(), 0, 0, 0);
        } else {
            EdTool([&] { tme::CanvasCommand(WinSlot, -1); });
        }
        break;
    case 43: ZpcMouseDown(1, 0, 30.0f, 15.0f); break;
    case 45: ZpcMouseDown(1, 0, 15.0f, 30.0f); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Scroll bars

void UI_Editor::SldhChange() {
    if (!WinObject) return;
    ActivateIfNotCurrent();
    if (ControlsUpdating) return;
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w) return;
    WinObject->UndoSave(3998);
    w->ViewScroll[0] = ScrollCentre(Sldh->value(), w->ViewCount[0]);
    DrawView();
}

void UI_Editor::SldvChange() {
    if (!WinObject) return;
    ActivateIfNotCurrent();
    if (ControlsUpdating) return;
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w) return;
    WinObject->UndoSave(3998);
    w->ViewScroll[1] = ScrollCentre(Sldv->value(), w->ViewCount[1]);
    DrawView();
}

// ---------------------------------------------------------------------------
// The wheel

bool UI_Editor::eventFilter(QObject* watched, QEvent* event) {
    // A press whose release goes elsewhere (another window or a dialog took
    // the pointer or the focus) ends its gesture here.
    if (event->type() == QEvent::Close && watched == SubFrame()) viaFrame_ = true;
    if (watched == Prv && GestureButton != 0 &&
        (event->type() == QEvent::FocusOut || event->type() == QEvent::UngrabMouse ||
         event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide)) {
        EdGuard("canvas", [this] { CanvasGestureLost(); });
    }
    // The pointer left the canvas: the tool's cursor marker no longer marks
    // a point under it.
    if (watched == Prv && event->type() == QEvent::Leave && WinObject)
        if (QWidget* marker = WinObject->HandleShapes[3].data()) marker->hide();
    if (event->type() == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(event);
        const int dy = we->angleDelta().y();
        const int dx = we->angleDelta().x();
        // Shift with the wheel, or a sideways wheel, scrolls the view across
        // (three columns a notch); the plain wheel zooms.
        const bool strip = watched == SeqFrm[0] || watched == SeqFrm[1] || watched == SeqSld;
        if (!strip && (dx != 0 || (dy != 0 && (we->modifiers() & Qt::ShiftModifier)))) {
            EdGuard("wheel", [&] {
                ActivateIfNotCurrent();
                const int delta = dx != 0 ? dx : dy;
                const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
                const int32_t step = std::abs(notches) * 3 * Sldh->singleStep();
                const int32_t v = ScrollKeyValue(notches > 0, Sldh->value(), Sldh->maximum(), step, Sldh->isEnabled());
                if (v != Sldh->value()) {
                    Sldh->setValue(v);
                    HoverAtPointer(we->globalPosition().toPoint(), WheelShift(we->modifiers()));
                }
            });
            return true;
        }
        if (dy != 0) {
            if (watched == SeqFrm[0] || watched == SeqFrm[1] || watched == SeqSld) WheelTarget = 2;
            // A turn toward the user counts positive lines.
            const double lines = dy < 0 ? 3.0 : -3.0;
            bool off = false;
            EdGuard("wheel", [&] { WheelAction(4, lines, true, off, we->globalPosition().toPoint()); });
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UI_Editor::WheelAction(int32_t action, double lines, bool focusIn, bool& wheelOff, const QPoint& global) {
    if (!WinObject || released_) return;
    // 1. to 5.
    if (Frame()->isMinimized() || BusyMode != 0) return;
    if (WinObject->ClassIsWorking() != 0) return;
    if (MouseButtonDown() || FramesToGrab > 0) return;
    if (!focusIn) {
        wheelOff = true;
        return;
    }
    if (action != 4) return;
    ActivateIfNotCurrent();
    // 6. The strip.
    if (WheelTarget == 2) {
        if (SeqFrm[1]->isVisible() && SeqSld->isEnabled()) {
            const int step = lines > 0 ? 1 : (lines < 0 ? -1 : 0);
            SeqSld->setValue(std::clamp(SeqSld->value() + step, 0, SeqSld->maximum()));
        }
        return;
    }
    if (WheelTarget != 1) return;
    // Zoom step, 1. The rate limit of embroidery windows.
    const double now = EditorClock();
    if (WheelRateLimited(WinFamily, now, WheelZoomTime)) return;
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w) return;
    // 2. The anchor under the pointer.
    const QPoint local = Prv->mapFromGlobal(global);
    const WheelPoint at = WheelAnchor(local.x(), local.y(), TwipsPerPixelX, TwipsPerPixelY, Prv->Width(), Prv->Height(),
                                      w->ViewFirst[0], w->ViewFirst[1], w->ViewCount[0], w->ViewCount[1]);
    ZoomAnchorX = at.AnchorX;
    ZoomAnchorY = at.AnchorY;
    // 3. to 5.
    if (Settings->isVisible()) PicOK->setFocus();
    const int16_t command = WheelZoomCommand(lines, CfgBehavior);
    const float before = WinObject->Zoom;
    ZoomMenuCommand(*WinObject, command);
    if (WinObject->Zoom == before) ZoomAnchorX = ZoomAnchorY = 0;
    if (Settings->isVisible()) PicOK->setFocus();
    // 6. The pointer follows its cell.
    QPoint pointer = global;
    const bool zoomed = WinObject->Zoom != before;
    if (ZoomAnchorY != 0) {
        int32_t px = 0, py = 0;
        if (WheelFollowPixel(at.Fx, at.Fy, TwipsPerPixelX, TwipsPerPixelY, Prv->Width(), Prv->Height(), w->ViewFirst[0],
                             w->ViewFirst[1], w->ViewCount[0], w->ViewCount[1], px, py)) {
            WinObject->LeaveChainMode(0);
            pointer = Prv->mapToGlobal(QPoint(px, py));
            QCursor::setPos(pointer);
        }
    }
    // The marker and the status line name the cell under the pointer now.
    if (zoomed) HoverAtPointer(pointer, WheelShift(QGuiApplication::keyboardModifiers()));
    // 7.
    WheelZoomTime = now;
}

void UI_Editor::HoverAtPointer(const QPoint& global, int16_t shift) {
    if (!WinObject || released_ || !Prv->isVisible()) return;
    const QPoint local = Prv->mapFromGlobal(global);
    if (!Prv->rect().contains(local)) return;
    CanvasMouseMove(0, shift, static_cast<float>(local.x()) * TwipsPerPixelX,
                    static_cast<float>(local.y()) * TwipsPerPixelY);
}

// ---------------------------------------------------------------------------
// Buttons

void UI_Editor::IconSet(PictureBox* button, bool state) {
    if (!button) return;
    int16_t icon = static_cast<int16_t>(button->property("Tag").toInt());
    if (icon == kIcoSeq && SeqToggle == 1) icon = static_cast<int16_t>(icon + 1);
    const QImage& strip = Icons[0]->Picture();
    const int col = (state ? 1 : 0) + 1;
    if (!strip.isNull() && strip.width() >= (col + 1) * 20 && strip.height() >= (icon + 1) * 20) {
        button->SetPicture(strip.copy(col * 20, icon * 20, 20, 20));
    } else {
        // No icon strip: a plain face with the button's name.
        button->SetBackColor(SkinColors[0]);
        button->SetForeColor(state ? Color(0) : Color(0x808080));
        button->Box(0.0f, 0.0f, 285.0f, 285.0f, SkinColors[3]);
        button->SetCurrentX(30.0f);
        button->SetCurrentY(30.0f);
        button->SetFontSize(6.0f);
        button->Print(QStringToAnsi(button->objectName().left(3)), false);
        button->PictureFromImage();
    }
    if (button->isEnabled() != state) button->setEnabled(state);
}

void UI_Editor::PointerReturn(QWidget* button) {
    if (!RelayedClick) {
        CursorToControl(button, -1, -1);
    } else {
        RelayedClick = false;
    }
}

void UI_Editor::DialogOrNotice(const std::string& button) {
    if (button == "Zpr") {
        PropertiesDialog();
        return;
    }
    if (EditorDialogLink) {
        if (!EditorDialogLink(*this, button)) MenuNotAvailable();
        return;
    }
    // The attachments, the pattern's information and the full view; the
    // properties and underlay dialogs are not part of the editor yet.
    if (button == "Att") {
        AttachDialogShow();
    } else if (button == "Zin") {
        InfoDialogForWindow(WinSlot);
    } else if (button == "Zup") {
        UnderlayDialogShow(WinSlot);
    } else if (button == "Zfv") {
        // The window keeps its full view, which goes when the window closes.
        if (UI_ShowAll* full = FullViewOpen(WinSlot)) CompanionForms[1] = full;
    } else {
        MenuNotAvailable();
    }
}

void UI_Editor::PropertiesDialog() {
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w) return;
    if (WinObject && WinObject->ClassIsTyp(0) != 0) {
        // A machine design or quilting pattern: its button chooses the
        // embroidery background, eleven brightness steps for each of seven
        // hue schemes.
        const int16_t v = ShapeChooserShow(7, LangText(0x2006));
        if (v <= 0) return;
        CfgDspEmbBH = static_cast<int16_t>((v - 1) / 11);
        CfgDspEmbBB = static_cast<int16_t>((((v - 1) % 11) - 7) * 10);
        if (EditorParts.EmbBackgroundRefresh) EditorParts.EmbBackgroundRefresh();
        WindowsFlagIf(2, 0, 0x4000000);
        return;
    }
    if (w->FontWidth != 0) {
        // A stitched font's window: the dialog of its base line.
        if (FontCellDialogLink) FontCellDialogLink(WinSlot);
        else TellMe(-100, LangText(0x2044));
        return;
    }
    try {
        // Accepted, the properties may hold a new fabric: the palette strip
        // and an open tool panel follow it on the window's next tick.
        if (PatternPropertiesShow(WinSlot) == -1) {
            WindowFlagsSet(WinSlot, 1, false);
            // The information line names what the changed pattern holds
            // where it last looked (the new fabric), not what it held.
            if (hoverX_ >= 0.0f && WinObject && WindowIfUsed(WinSlot))
                EdGuard("information line", [this] { HoverDisplay(hoverX_, hoverY_); });
        }
    } catch (const std::exception& e) {
        TellMe(-100, e.what());
    }
}

EditorChromeControls UI_Editor::ChromeControls() const {
    EditorChromeControls c;
    c.Icons = Icons;
    c.ObjBar = ObjBar;
    c.Att = Att;
    c.Zpc = Zpc;
    c.Zps = {Zps[0], Zps[1]};
    c.Zfv = Zfv;
    c.Zin = Zin;
    c.Zun = Zun;
    c.Zpr = Zpr;
    c.Zup = Zup;
    c.Zsy = Zsy;
    c.His = His;
    c.Eed = Eed;
    c.Cut = Cut;
    c.Bis = Bis;
    c.Ruler = {Ruler[0], Ruler[1]};
    return c;
}

void UI_Editor::PopupAt(const std::string& list, bool closeItems) {
    QMenu* menu = MenuList(list);
    if (!menu) {
        MenuNotAvailable();
        return;
    }
    MenuPopupItemsShow(list, closeItems);
    if (EditorPopupShowLink) {
        EditorPopupShowLink(list);
        return;
    }
    menu->exec(QCursor::pos());
}

void UI_Editor::ZpcMouseDown(int16_t button, int16_t, float x, float y) {
    if (!WinObject) return;
    ActivateIfNotCurrent();
    // Any press ends the selection first.
    WinObject->LeaveAnySelected(0);
    if (button == 1) {
        ZoomMenuCommand(*WinObject, ZoomButtonCommand(x, y));
    } else if (button == 2) {
        for (int16_t i = 0; i <= kZoomStepLast; ++i) {
            const bool emb = WinObject->ClassIsTyp(0) != 0;
            bool visible = true;
            if (i <= 1) visible = emb || WinObject->ClassIsTyp(5) != 0;
            else if (i >= 24) visible = emb;
            MenuVisible("m_ZoomOp", i, visible);
            MenuChecked("m_ZoomOp", i, i == ClassGetZoomID(*WinObject, 0.0f, 0));
        }
        PopupAt("m_ZoomOp");
    }
}

void UI_Editor::ZpcMouseMove(int16_t shift, float x, float y) {
    if (!WinTips) return;
    std::string text = LangText(y <= x ? 0x4003 : 0x4004);
    if (shift == 2)
        text += LineBreak + LangText(TextId(0x2C66),
                                     std::to_string(static_cast<int32_t>(Prv->Width()) / static_cast<int32_t>(TwipsPerPixelX)),
                                     std::to_string(static_cast<int32_t>(Prv->Height()) / static_cast<int32_t>(TwipsPerPixelY)));
    text += LineBreak + LangText(0x1040);
    WinTips->SetToolText(Zpc, text);
}

void UI_Editor::ZunClick() {
    if (!WinObject) return;
    ActivateIfNotCurrent();
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (w && w->QuiltMode != 0) {
        EdQuilt(WinSlot, -1, 0, 0, 0, 0);
    } else {
        WinObject->UndoLoad(0);
    }
    Prv->setFocus();
    PointerReturn(Zun);
}

void UI_Editor::ZpsClick(int16_t index) {
    if (!WinObject) return;
    ActivateIfNotCurrent();
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (w && w->QuiltMode != 0) {
        // The quilting editor pastes its own point buffer at a picked point.
        if (std::shared_ptr<c_Qeditor> q = WindowQeditor(WinSlot))
            EdGuard("quilting paste", [&] { q->PopupDo(50, 0); });
    } else {
        WinObject->AreaPasteClip(index);
        WindowFlagsSet(WinSlot, 1, false);
    }
    CtlSetFocus(Prv);
}

void UI_Editor::CutMouseDown() {
    if (!WinObject) return;
    ActivateIfNotCurrent();
    std::string report;
    WinObject->ClassRptUsage(report);
    if (CompanionForms[0]) {
        CompanionForms[0]->close();
        CompanionForms[0]->deleteLater();
        CompanionForms[0].clear();
    }
    auto* r = new UI_Report(MainForm);
    r->setAttribute(Qt::WA_DeleteOnClose);
    CompanionForms[0] = r;
    if (MainForm) r->move(MainForm->pos());
    r->setWindowTitle(AnsiToQString(LangText(0x3200) + " - [" + WinObject->ClassGetTitle(3) + "]"));
    r->SetReport(report);
    r->show();
}

void UI_Editor::HisClick() {
    if (!WinObject) return;
    ActivateIfNotCurrent();
    WinObject->ClassSetData(0, 0);
    if (WinObject->ClassIsTyp(2) != 0 && EmbRunCount == 0) {
        RelayedClick = false;
        return;
    }
    {
        UI_EmbHisto dlg(*WinObject);
        dlg.exec();
    }
    PointerReturn(His);
}

void UI_Editor::ZfvClick() {
    ActivateIfNotCurrent();
    DialogOrNotice("Zfv");
}

void UI_Editor::ZinClick() {
    ActivateIfNotCurrent();
    DialogOrNotice("Zin");
    PointerReturn(Zin);
}

void UI_Editor::ZprMouseDown(int16_t button) {
    ActivateIfNotCurrent();
    if (button == 1) {
        DialogOrNotice("Zpr");
        PointerReturn(Zpr);
    } else {
        RelayedClick = false;
        if (button == 2 && !WindowTable[WinSlot].MountShape.empty()) {
            // The mount list has no closing item of its own.
            EditorMenuGroupState(kEdPopStateMount);
            PopupAt("m_MountOp", false);
        }
    }
}

void UI_Editor::ZupMouseDown(int16_t button) {
    ActivateIfNotCurrent();
    if (button == 1) {
        DialogOrNotice("Zup");
        PointerReturn(Zup);
    } else {
        RelayedClick = false;
        if (button == 2 && !WindowTable[WinSlot].PicNames[0].empty()) {
            EditorMenuGroupState(kEdPopStateFading);
            PopupAt("m_FadeOp");
        }
    }
}

void UI_Editor::AttClick() {
    ActivateIfNotCurrent();
    DialogOrNotice("Att");
}

void UI_Editor::BisClick() {
    ActivateIfNotCurrent();
    EditorMenuGroupState(kEdPopState3D);
    PopupAt("m_3DViewOp");
    CursorToControl(Bis, -1, -1);
}

void UI_Editor::ZsyClick() {
    ActivateIfNotCurrent();
    EditorMenuGroupState(kEdPopStateSymmetry);
    PopupAt("m_SymmetryOp");
    CursorToControl(Zsy, -1, -1);
}

void UI_Editor::EedClick() {
    ActivateIfNotCurrent();
    // The path-edit items follow the pattern before the menu is shown.
    if (WinObject) WinObject->PopupIni(0, -1);
    PopupAt("m_EmbEditOp");
    CursorToControl(Eed, -1, -1);
}

std::string UI_Editor::ButtonHoverText(const PictureBox* b) const {
    if (!WinObject) return {};
    if (b == Att) return LangText(0x7101, std::to_string(WinObject->ClassHasATT(-1)));
    if (b == Bis) return LangText(0x4052);
    if (b == Cut) return LangText(0x4050);
    if (b == Eed) return LangText(0x4033);
    if (b == His) return LangText(0x402B);
    if (b == Zfv) return LangText(0x400A);
    if (b == Zps[0]) return LangText(0x4005);
    if (b == Zps[1]) return LangText(0x4006);
    if (b == Zsy) return LangText(0x4010);
    if (b == Zun) return LangText(0x4007);
    if (b == Zin) {
        std::string t = LangText(0x4009);
        const std::string info = WinObject->ClassInfoInfo(-1);
        if (!info.empty()) t += LineBreak + info;
        return t;
    }
    const WindowSlot& w = WindowTable[WinSlot];
    if (b == Zpr) {
        std::string t = LangText(0x400C) + LineBreak + WinObject->ClassPropInfo();
        if (!w.MountShape.empty()) t += LineBreak + LangText(0x1040);
        return t;
    }
    if (b == Zup) {
        std::string t = LangText(0x400D);
        if (!w.PicNames[0].empty()) t += LineBreak + LangText(0x1040);
        return t;
    }
    return {};
}

// ---------------------------------------------------------------------------
// Rulers and marker handles

void UI_Editor::RulerMouseDown(int index, int16_t button, float x, float y) {
    if (!WinObject) return;
    ActivateIfNotCurrent();
    const float p = index == 0 ? x : y;
    const uint8_t kind = static_cast<uint8_t>(2 - index);
    if (button == 1) {
        MarkerOp(*WinObject, 1, kind, 0, p);
    } else if (button == 2) {
        WindowSlot& w = WindowTable[WinSlot];
        w.MarkerKind = kind;
        w.MarkerPos = static_cast<int32_t>(p);
        w.MarkerActive = 0;
        const int16_t f = MarkerOp(*WinObject, 0, 0, 0, 0.0f);
        MenuVisible("m_MarkersOp", 0, f >= 0);
        MenuVisible("m_MarkersOp", 1, false);
        MenuVisible("m_MarkersOp", 2, true);
        MenuVisible("m_MarkersOpCo", 0, false);
        for (int16_t i = 1; i <= 7; ++i) MenuChecked("m_MarkersOpCo", i, i == w.MarkerColor);
        MenuVisible("m_MarkersOpSi", 0, false);
        for (int16_t i = 1; i <= 6; ++i) MenuChecked("m_MarkersOpSi", i, i == w.MarkerSize);
        MenuVisible("m_MarkersOp", 5, true);
        MenuVisible("m_MarkersOp", 6, true);
        MenuChecked("m_MarkersOp", 6, (MarkerOptions & 1) != 0);
        PopupAt("m_MarkersOp");
    }
}

void UI_Editor::RulerMouseMove(int index) {
    if (WinTips) WinTips->SetToolText(Ruler[index], LangText(0x102C) + LineBreak + LangText(0x1040));
}

void UI_Editor::MrkTriMouseDown(int index, int16_t button) {
    if (!WinObject) return;
    if (WinTips) WinTips->SetToolText(MrkTri[index], std::string());
    if (button != 2) return;
    ActivateIfNotCurrent();
    WindowSlot& w = WindowTable[WinSlot];
    w.MarkerIndex = static_cast<uint8_t>(index);
    w.MarkerKind = MrkTri[index]->parentWidget() == Ruler[0] ? 2 : 1;
    w.MarkerActive = 1;
    const int16_t c = MarkerOp(*WinObject, -2, 0, static_cast<uint8_t>(index), 0.0f);
    const int16_t z = MarkerOp(*WinObject, -3, 0, static_cast<uint8_t>(index), 0.0f);
    MenuVisible("m_MarkersOp", 0, false);
    MenuVisible("m_MarkersOp", 1, true);
    MenuVisible("m_MarkersOp", 2, false);
    MenuVisible("m_MarkersOpCo", 0, true);
    for (int16_t i = 0; i <= 7; ++i) MenuChecked("m_MarkersOpCo", i, i == c);
    MenuVisible("m_MarkersOpSi", 0, true);
    for (int16_t i = 0; i <= 6; ++i) MenuChecked("m_MarkersOpSi", i, i == z);
    MenuVisible("m_MarkersOp", 5, false);
    MenuVisible("m_MarkersOp", 6, false);
    PopupAt("m_MarkersOp");
}

void UI_Editor::MrkTriMouseMove(int index, int16_t button, float x, float y) {
    if (!WinObject) return;
    PictureBox* handle = MrkTri[index];
    const bool horizontal = handle->parentWidget() == Ruler[0];
    CtlCursorSet(handle, horizontal ? 2016 : 2017, 0);
    if (button == 1) {
        if (WinTips) WinTips->SetToolText(handle, std::string());
        ActivateIfNotCurrent();
        const float p = horizontal ? MarkerDragPosition(handle->Left(), x, Prv->Width())
                                   : MarkerDragPosition(handle->Top(), y, Prv->Height());
        MarkerOp(*WinObject, 2, 0, static_cast<uint8_t>(index), p);
        Ruler[0]->update();
        Ruler[1]->update();
        Prv->update();
    } else if (WinTips) {
        WinTips->SetToolText(handle, LangText(0x102D) + LineBreak + LangText(0x1040));
    }
}

// ---------------------------------------------------------------------------
// The timer

void UI_Editor::TimTick() {
    if (!WinObject || released_) return;
    WindowSlot* w = WindowIfUsed(WinSlot);
    if (!w) return;
    const bool loadPass = LoadStage[2];
    // 1.
    if (BusyMode == -1 && !loadPass) return;
    // 2. The sequence strip keeps step with its slider.
    if (WinObject->ClassIsSlow() == 0 && SeqSld->isEnabled() &&
        SeqFrm[1]->Top() != -900.0f * static_cast<float>(SeqSld->value()))
        Strip->SeqSldChange();
    // 3.
    TickParity = static_cast<int16_t>((TickParity + 1) % 2);
    // The frame's changed mark follows the pattern's.
    ChangedMarkSet((w->UpdateFlags & 128) != 0);
    // 4. The recovery copy.
    const double now = EditorClock();
    if (RecoveryDue(CfgAuSv2Rec, now, RecoverTime, WinObject->ClassIsSrc(0) != 0, w->UpdateFlags)) {
        const QString caption = windowTitle();
        const QString saving = AnsiToQString(LangText(TextId(0x2C12)));
        TitleSet(saving);
        Prv->setToolTip(saving);
        repaint();
        // Only into the recovery folder, which is made when it is missing.
        EdGuard("recovery copy", [this] {
            const edfs::path target = SysFsPath(RecoverPath);
            if (!target.is_absolute() || !target.has_parent_path()) return;
            std::error_code ec;
            edfs::create_directories(target.parent_path(), ec);
            SavePath = RecoverPath;
            if (!PatternSaveAs(WinSlot, false, true)) qWarning("Pattern window, recovery copy: %s", SaveFailReason.c_str());
        });
        if (auto cur = ObjectOfWindowIfAny(CurrentWindow)) EdGuard("live", [&] { cur->ClassSetData(0, 0); });
        RecoverTime = now;
        TitleSet(caption);
        Prv->setToolTip(QString());
        w = WindowIfUsed(WinSlot);
        if (!w) return;
    }
    // 5.
    if (CursorSetShown != CfgCursrSet) {
        if (EditorParts.ButtonCursorsApply) EditorParts.ButtonCursorsApply(*this);
    else ButtonCursorsApply(ChromeControls(), Strip);
        CursorSetShown = CfgCursrSet;
    }
    // 6. and 7.
    if ((w->UpdateFlags & 0x1000000) != 0) WindowFlagsClear(WinSlot, 0x1000000);
    if (Tim.interval() != 125) Tim.setInterval(125);
    // 8. Sparkles on every tick.
    if (auto sp = WindowSparkle(WinSlot)) EdGuard("sparkles", [&] { sp->ClassDrwAll(*Prv); });
    // 9. and 10.
    if (BusyMode == -2) return;
    if (TickParity == 1 && !loadPass) return;
    // 11.
    // (The vertical ruler shows only while the rulers are drawn at all.)
    RulerV->setVisible(CfgTinyGUI == 0 && CfgDspRuler > 0);
    // 12. and 16. The button states.
    EditorTickFacts f;
    f.Family = WinObject->ClassIsTyp(-1);
    f.QuiltMode = w->QuiltMode != 0;
    f.Working = WinObject->ClassIsWorking() != 0;
    f.PictureAdjust = w->FromPicture != 0 && WinObject->ClassIsSrc(0) != 0;
    if (ClipboardSlot > 0 && ObjectTable.Allocated() && ClipboardSlot <= ObjectTableCount && ObjectTable[ClipboardSlot].Obj) {
        f.ClipboardObject = true;
        f.ClipboardFamily = ObjectTable[ClipboardSlot].Obj->ClassIsTyp(-1);
        f.ClipboardType = ObjectTable[ClipboardSlot].FloatKind;
    }
    f.QuiltClipCount = QuiltClipCount;
    if (auto q = WindowQeditor(WinSlot)) f.QuiltHasUndo = q->ClassHasUndo();
    f.UpdateFlags = w->UpdateFlags;
    const EditorButtonStates s = EditorButtonStatesOf(f);
    // 13. The quilting editor's controls follow the editor.
    if (f.QuiltMode) {
        EdGuard("quilting controls", [this] { QltControlsRefresh(WinSlot); });
    }
    // 14. The selection frames follow the highlight pulse.
    if (Shp[4]->isVisible()) CursorFrameMove(*Shp[4], *Shp[5], 2, 0, 0, 0, 0);
    CursorMarkerPulse();
    if (SeqCsr[0]->isVisible()) CursorFrameMove(*SeqCsr[0], *SeqCsr[1], 2, 0, 0, 0, 0);
    // 15.
    if (Zpc->isHidden()) Zpc->show();
    IconSet(Zpc, true);
    IconSet(Zup, s.Zup);
    IconSet(Zpr, s.Zpr);
    IconSet(Zin, s.Zin);
    IconSet(Zfv, s.Zfv);
    w->ZpsState = s.PasteBits;
    IconSet(Zps[0], s.Zps0);
    IconSet(Zps[1], s.Zps1);
    IconSet(Zun, s.Zun);
    IconSet(Zsy, s.Zsy);
    IconSet(His, s.His);
    IconSet(Eed, s.Eed);
    IconSet(Seq, s.Seq);
    Seq->setEnabled(!f.Working);
    IconSet(Bis, s.Bis);
    IconSet(Cut, true);
    Att->setVisible(WinObject->ClassHasATT(0) != 0);
    // 17.
    if (loadPass) update();
    // 18.
    if (SlowButtonBusy && WinObject->ClassIsSlow() == 0) Strip->SlowRedrawButtonState(-1);
    // 19. The tracked mouse position replayed as a canvas move.
    if ((w->UpdateFlags & 0x4000) != 0) {
        WindowFlagsClear(WinSlot, 0x4000);
        EdGuard("tracked move", [this] {
            CanvasMouseMove(0, 0, static_cast<float>(MousePosTracked.X) * TwipsPerPixelX,
                            static_cast<float>(MousePosTracked.Y) * TwipsPerPixelY);
        });
    }
    // 20. The view was moved from outside.
    if ((w->UpdateFlags & 0x100) != 0) {
        WindowFlagsClear(WinSlot, 0x100);
        DrawView();
        EdGuard("near objects", [this] { DrawObjectNear(*WinObject, 0); });
    }
    // 21. The save reminder.
    if (ReminderDue(CfgAutoSave, WindowClock(), w->SaveTime, w->UpdateFlags)) WindowFlagsSet(WinSlot, 0x400, false);
    // 22. Caption and skin.
    if ((w->UpdateFlags & 0x10) != 0) {
        TitleSet(TitleOfPattern());
        EdGuard("caption and skin", [this] {
            FormSkinApply(this);
            PictureToolCaptions();
            if (EditorParts.PanelLayout) {
                EditorParts.PanelLayout(*this, true);
            } else {
                EditorChromeControls c = ChromeControls();
                PanelLayout(c, Strip, WinObject.get(), true);
            }
        });
        if ((w->UpdateFlags & 0x20) == 0) WindowFlagsClear(WinSlot, 0x10);
    }
    // 23. Buttons pressed on behalf of menu commands.
    const auto relay = [&](int32_t flag, bool relayed, auto fn) {
        if ((WindowTable[WinSlot].UpdateFlags & flag) == 0) return;
        WindowFlagsClear(WinSlot, flag);
        if (relayed) RelayedClick = true;
        // A command that fails is reported and the tick goes on.
        EdGuard("relayed command", fn);
        RelayedClick = false;
    };
    relay(0x20000, false, [this] { ZfvClick(); });
    relay(0x100000, true, [this] { ZupMouseDown(1); });
    relay(0x40000, true, [this] { ZprMouseDown(1); });
    relay(0x80000, true, [this] { ZinClick(); });
    relay(0x200000, true, [this] { HisClick(); });
    if (released_) return;
    // 24. The sequence strip anew.
    if ((WindowTable[WinSlot].UpdateFlags & 0x4000000) != 0) {
        WindowFlagsClear(WinSlot, 0x4000000);
        if (!Sequence->isHidden()) {
            Strip->SeqStripFilled = false;
            EdGuard("sequence strip", [this] { Strip->SequenceStripFill(); });
        }
        if (CurrentWindow != WinSlot)
            if (auto cur = ObjectOfWindowIfAny(CurrentWindow)) cur->ClassSetData(0, 0);
    }
    // 25. and 26.
    relay(0x8000000, false, [this] { ZpsClick(0); });
    relay(0x10000000, false, [this] { ZpsClick(1); });
    // 27. The quilting controls follow their own module.
    if ((WindowTable[WinSlot].UpdateFlags & 0x20000000) != 0) {
        WindowFlagsClear(WinSlot, 0x20000000);
        EdGuard("quilting controls", [this] { QltControlsSync(WinSlot, WindowTable[WinSlot].QuiltMode); });
    }
}

} // namespace tme

namespace tme {

void WindowMenuClick(int16_t index) {
    if (index == 4) {
        for (int16_t slot = 1; slot <= WindowSlotCount; ++slot) {
            if (!WindowIfUsed(slot)) continue;
            if (const auto o = ObjectOfWindowIfAny(slot)) EdTool([&] { o->MenuClick(551, std::string(), 0, 0.0f, 0.0f); });
        }
        return;
    }
    if (index < 0 || index > 3) return;
    // The framed windows of the area, in the order they were opened; the
    // active one is placed last, on top.
    QMdiArea* area = EditorHostClient();
    if (!area) return;
    std::vector<QMdiSubWindow*> frames;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
        if (qobject_cast<UI_Editor*>(sub->widget()) && !sub->isHidden()) frames.push_back(sub);
    if (frames.empty()) return;
    QMdiSubWindow* active = area->activeSubWindow();
    const auto it = std::find(frames.begin(), frames.end(), active);
    if (index == 0 && it != frames.end()) std::rotate(it, it + 1, frames.end());
    const QSize room = area->viewport()->size();
    const std::vector<WindowPlace> places = WindowArrangePlaces(
        index, {0, 0, std::max(room.width(), 1), std::max(room.height(), 1)}, static_cast<int>(frames.size()));
    for (size_t i = 0; i < places.size() && i < frames.size(); ++i) {
        if (frames[i]->isMaximized() || frames[i]->isMinimized()) frames[i]->showNormal();
        frames[i]->setGeometry(places[i].X, places[i].Y, places[i].W, places[i].H);
        frames[i]->raise();
        frames[i]->update();
    }
    if (active) area->setActiveSubWindow(active);
}

bool PatternWindowShow(int16_t slot) {
        UI_Editor* form = nullptr;
        try {
            CurrentWindow = slot;
            form = new UI_Editor(nullptr);
            WindowTable[slot].Form = form;
            // Inside the main window: a framed child window of its area.
            QMdiSubWindow* sub = nullptr;
            if (QMdiArea* area = EditorHostClient()) {
                // Under a window system the window has a window of its own
                // inside the frame (named as the pattern).
                if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
                    form->setAttribute(Qt::WA_NativeWindow);
                sub = area->addSubWindow(form);
                sub->setAttribute(Qt::WA_DeleteOnClose);
                sub->installEventFilter(form);
                if (!form->windowIcon().isNull()) sub->setWindowIcon(form->windowIcon());
                // The area's activation is the window's.
                QObject::connect(area, &QMdiArea::subWindowActivated, form, [form, sub](QMdiSubWindow* now) {
                    if (now == sub) EdGuard("activate", [form] { form->ActivateIfNotCurrent(); });
                });
            }
            form->Load();
            if (sub) {
                sub->setWindowIcon(form->windowIcon());
                // The frame has its own close box (hidden before the window
                // is laid out as it shows).
                form->CloseBox->hide();
                sub->show();
            } else {
                form->show();
            }
            // Showing lays the window out and draws its view at the size it
            // opens with; only a window that showing did not lay out at its
            // size is laid out here.
            if (!form->LaidOutAtSize()) form->EditorResize();
            form->Activate();
            form->TitleSet(form->windowTitle());
            if (!sub && QGuiApplication::platformName() != QStringLiteral("offscreen")) {
                form->raise();
                form->activateWindow();
            }
            return true;
        } catch (const std::exception& e) {
            qWarning("The pattern window could not be shown: %s", e.what());
            if (form) {
                form->Tim.stop();
                if (WindowSlot* w = WindowIfUsed(slot)) w->Form.clear();
                if (QMdiSubWindow* sub = form->SubFrame()) delete sub;
                else delete form;
            }
            return false;
        }
}

bool PatternWindowCloseBy(int16_t slot) {
    WholeViewEndForClose(slot);   // a whole view over the window ends first
    UI_Editor* form = EditorOfSlot(slot);
    if (!form) {
        if (!PatternCloseQuery(slot, false)) return false;
        PatternCloseRelease(slot);
        return true;
    }
    return form->CloseFromProgram();
}

bool PatternWindowMaximized(int16_t slot) {
    const UI_Editor* f = EditorOfSlot(slot);
    return f != nullptr && f->Frame()->isMaximized();
}

void PatternWindowStateSet(int16_t slot, int16_t state) {
    UI_Editor* f = EditorOfSlot(slot);
    if (!f) return;
    if (state == 1) f->Frame()->showMinimized();
    else if (state == 2) f->Frame()->showMaximized();
    else f->Frame()->showNormal();
}

void PatternWindowInstall() {
    ZoomHost.FocusView = [](c_Object& object) {
        if (UI_Editor* f = EditorOfSlot(object.OwnerWindow)) CtlSetFocus(f->Prv);
    };
    // Zoom to fit fits the pattern into the client of its window (or of the
    // whole view that shows it, beside its key).
    ZoomHost.FitArea = [](c_Object& object) {
        ZoomFitArea area;
        if (WholeViewFitArea(object, area)) return area;
        if (UI_Editor* f = EditorOfSlot(object.OwnerWindow)) {
            area.ClientWidth = static_cast<float>(f->width()) * TwipsPerPixelX;
            area.ClientHeight = static_cast<float>(f->height()) * TwipsPerPixelY;
        }
        return area;
    };
}

} // namespace tme
