// The whole view (see UI_WholeView.h).
#include "editor/UI_WholeView.h"

#include <chrono>
#include <cmath>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include "core/b_Controls.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_BitmapColors.h"
#include "render/b_GridCommands.h"
#include "render/b_Key.h"
#include "render/b_ViewContext.h"
#include "render/b_Zoom.h"
#include "wheelcontrol/ThreadmoorMW.h"

namespace tme {

namespace {

constexpr int32_t kWvFullViewOpen = 0x20;
constexpr int32_t kWvFullViewClose = 0x800000;
constexpr Color kWvMagenta{0xFF00FF};

// A cursor band: no border, white upward-diagonal hatching drawn inverting.
class WholeViewBand final : public QWidget {
public:
    explicit WholeViewBand(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setVisible(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(rect(), QBrush(Qt::white, Qt::BDiagPattern));
    }
};

// The visible part of a shape for the cursor frames.
void WvPlace(QWidget* w, float left, float top, float width, float height) {
    if (auto* s = qobject_cast<ShapeFrame*>(w)) {
        s->SetLeftTw(left);
        s->SetTopTw(top);
        s->SetWidthTw(width);
        s->SetHeightTw(height);
    } else {
        MoveTw(w, left, top, width, height);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Plain logic

WholeViewCell WholeViewCellAt(float x, float y, float canvasW, float canvasH, int16_t viewLeft, int16_t viewTop,
                              int16_t cols, int16_t rows) {
    WholeViewCell c;
    if (canvasW <= 0.0f || canvasH <= 0.0f || cols <= 0 || rows <= 0) return {viewLeft, viewTop};
    const double cw = double(canvasW) / cols, ch = double(canvasH) / rows;
    c.Col = viewLeft + static_cast<int32_t>(std::floor(x / cw));
    c.Row = viewTop + static_cast<int32_t>(std::floor(y / ch));
    return c;
}

bool WholeViewArrowKey(WindowSlot& slot, int32_t key, int16_t patternW, int16_t patternH) {
    switch (key) {
    case 37: slot.ViewScroll[0] = MaxOf(int16_t(slot.ViewScroll[0] - 1), int16_t(0)); return true;
    case 38: slot.ViewScroll[1] = MaxOf(int16_t(slot.ViewScroll[1] - 1), int16_t(0)); return true;
    case 39:
        if (int32_t(slot.ViewFirst[0]) < int32_t(patternW) - slot.ViewCount[0] && slot.ViewScroll[0] < 32767)
            ++slot.ViewScroll[0];
        return true;
    case 40:
        if (int32_t(slot.ViewFirst[1]) < int32_t(patternH) - slot.ViewCount[1] && slot.ViewScroll[1] < 32767)
            ++slot.ViewScroll[1];
        return true;
    default: return false;
    }
}

bool WholeViewKeyScroll(int32_t key, float& keyTop, float keyHeight, float clientHeight) {
    const bool taller = keyHeight > clientHeight;
    switch (key) {
    case 33:
        if (!taller) return true;
        keyTop = MinOf(0.0f, keyTop + 300.0f);
        return false;
    case 34:
        if (!taller) return true;
        keyTop = MaxOf(clientHeight - keyHeight, keyTop - 300.0f);
        return false;
    case 35:
        if (!taller) return true;
        keyTop = clientHeight - keyHeight;
        return false;
    case 36: keyTop = 0.0f; return false;
    default: return false;
    }
}

std::string WholeViewDistanceText(int32_t cursorCol, int32_t cursorRow, int32_t col, int32_t row) {
    if (cursorCol == -1) return {};
    return " " + std::to_string(std::abs(col - cursorCol)) + " , " + std::to_string(std::abs(row - cursorRow)) + " ";
}

int16_t WholeViewOptionsPack(bool showAxes, bool keyNames, bool keyLarge) {
    return static_cast<int16_t>(2 * (showAxes ? 1 : 0) + (keyNames ? 1 : 0) + 4 * (keyLarge ? 1 : 0));
}

bool WholeViewIsOpen() { return WholeViewActive != 0; }

namespace {
// The whole view being shown (one at a time).
UI_WholeView* WvShown = nullptr;
} // namespace

bool WholeViewFitArea(const c_Object& object, ZoomFitArea& area) {
    if (!WvShown || WholeViewActive == 0 || WvShown->Pattern.get() != &object) return false;
    area.WholeViewActive = true;
    area.ClientWidth = static_cast<float>(WvShown->width()) * TwipsPerPixelX;
    area.ClientHeight = static_cast<float>(WvShown->height()) * TwipsPerPixelY;
    area.KeyWidth = WvShown->Key ? static_cast<float>(WvShown->Key->width()) * TwipsPerPixelX : 0.0f;
    return true;
}

// ---------------------------------------------------------------------------
// The form

UI_WholeView::UI_WholeView() : ModalForm(false) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    Wheel = new tmw::ThreadmoorMW(this);
    Wheel->WheelAction = [this](int32_t action, int32_t lines, bool focusIn, bool& off) {
        if (!focusIn) {
            off = true;
            return;
        }
        if (action == tmw::wa_WheelMove) WheelAction(lines, mapFromGlobal(tmw::ThreadmoorMW::WheelGlobalPos()));
    };
    SetBackColor(this, Color(0));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    Slot = CurrentWindow;
    WindowSlot* slot = WindowIfUsed(Slot);
    if (!slot) RaiseError(ErrSubscript, "no pattern window");

    // 1. A full view of the window closes first; it answers within a tick
    // of its timer. The wait is bounded, so that a full view that is gone
    // without clearing its flag cannot hold the program.
    if (slot->UpdateFlags & kWvFullViewOpen) {
        WindowFlagsSet(Slot, kWvFullViewClose, false);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while ((slot->UpdateFlags & kWvFullViewOpen) && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // 2. The busy counter (lowered by the closing path).
    BusyCounterAdd(true);
    busyHeld_ = true;

    // The controls.
    Prv = new PictureBox(this);
    Prs = new PictureBox(this);
    Dsp = new PictureBox(this);
    Unl = new PictureBox(this);
    for (PictureBox* b : {Prs, Dsp, Unl}) b->setVisible(false);
    Key = new PictureBox(this);
    Key->SetBackColor(Color(0));   // the key's white texts stand on the window's black
    Hlp = new PictureBox(this);
    Ico = new PictureBox(this);
    Ico->setVisible(false);
    for (size_t i = 0; i < Shp.size(); ++i) {
        Shp[i] = new ShapeFrame(Prv);
        Shp[i]->setVisible(false);
    }
    Shp[4]->SetBorderColor(Color(0x0000FF));
    Shp[4]->SetBorderWidth(5);
    Shp[5]->SetBorderColor(Color(0xFFFFFF));
    Shp[5]->SetBorderStyle(ShapeFrame::kDot);
    Shp[5]->SetXorPen(true);
    for (auto& l : Shp2) {
        l = new QWidget(Prv);
        l->setVisible(false);
    }
    for (auto& l : Axis) {
        l = new QWidget(Prv);
        l->setVisible(false);
    }
    CsrX = new WholeViewBand(Prv);
    CsrY = new WholeViewBand(Prv);
    Prv->installEventFilter(this);
    Key->installEventFilter(this);
    Hlp->installEventFilter(this);
    Prv->setMouseTracking(true);
    Key->setMouseTracking(true);
    Hlp->setMouseTracking(true);
    connect(Prv, &PictureBox::MouseDown, this,
            [this](int16_t button, int16_t, float x, float y) { CanvasMouseDown(button, x, y); });
    connect(Prv, &PictureBox::MouseMove, this, [this](int16_t, int16_t, float x, float y) { CanvasMouseMove(x, y); });
    connect(Key, &PictureBox::MouseDown, this, [this](int16_t button, int16_t, float, float) { KeyMouseDown(button); });
    connect(Key, &PictureBox::MouseMove, this, [this](int16_t, int16_t, float, float) { KeyMouseMove(); });
    connect(Hlp, &PictureBox::MouseMove, this, [this](int16_t, int16_t, float, float) { HelpMouseMove(); });
    Tim = new QTimer(this);
    Tim->setInterval(250);
    connect(Tim, &QTimer::timeout, this, [this] { TimerTick(); });

    // 3. The whole screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1024, 768));

    // 4. The whole view takes the window's form place; the window's pattern.
    SavedForm = slot->Form.data();
    slot->Form = this;
    WvShown = this;
    Pattern = ObjectOfWindow(Slot);
    if (!Pattern) RaiseError(ErrSubscript, "the window has no pattern");

    // 5, 6. Settings.
    WholeViewActive = -1;
    KeyNames = (CfgFullVwOp & 1) != 0;
    KeyLarge = (CfgFullVwOp & 4) != 0;
    SavedCentreDisplay = {CfgDispCenC, CfgDspEmbCe};
    CfgDispCenC = -1;
    CfgDspEmbCe = -1;

    // 7. The object draws into this window's controls.
    Pattern->ClassPushControls();
    Pattern->ClassDefShapes(Shp[0], Shp[1], Shp[2], Shp2[0], Shp2[1], nullptr, nullptr, Shp[3], Shp[4], Shp[5],
                            Axis[0], Axis[1], Axis[2], Axis[3], nullptr, nullptr, nullptr, nullptr);
    // 8, 9. Key and view.
    IgnoreErrors([&] { DrawKey(*Pattern, *Key, KeyNames ? -1 : 0, 0.0f, KeyLarge ? -1 : 0); });
    ViewDraw();
    // 10 - 12. The help balloon, open for three seconds.
    StitchKindPattern = Pattern->ClassIsTyp(-1) == 1;
    IgnoreErrors([&] { HelpBalloonBuild(); });
    WholeViewHelpShow(true);
    HelpCountdown = 12;
    // 13, 14. No cursor yet; the canvas pointer.
    CursorCol = -1;
    ShowAxes = (CfgFullVwOp & 2) != 0;
    if (!StitchKindPattern) IgnoreErrors([&] { CtlCursorSet(Prv, 2002, 0); });
    // 15. The timer runs from here.
    Tim->start();
}

UI_WholeView::~UI_WholeView() {
    GiveBack();
    if (busyHeld_) BusyCounterAdd(false);
}

void UI_WholeView::GiveBack() {
    if (givenBack_) return;
    givenBack_ = true;
    if (WvShown == this) WvShown = nullptr;
    // The unload: the window slot and the object's controls are given back.
    WholeViewActive = 0;
    if (WindowSlot* slot = WindowIfUsed(Slot); slot && slot->Form == this) slot->Form = SavedForm;
    if (Pattern) {
        IgnoreErrors([&] { Pattern->ClassPopControls(); });
        IgnoreErrors([&] { ChangeGrid(*Pattern, -1); });
    }
    Pattern.reset();
}

bool WholeViewEndForClose(int16_t slot) {
    UI_WholeView* f = WvShown;
    if (!f || f->Slot != slot) return false;
    f->Tim->stop();
    f->CloseWith(0);
    f->GiveBack();
    return true;
}

void UI_WholeView::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Prv, -1.0f, -1.0f); });
}

float UI_WholeView::ClientH() const { return static_cast<float>(ClientHeight(this, true)); }

void UI_WholeView::ViewDraw() {
    if (!Pattern) return;   // given back to its pattern window
    IgnoreErrors([&] { DrawGrid(*Pattern, Prv, Prs, nullptr, nullptr, Dsp, Unl, 1); });
    Key->raise();
    Hlp->raise();
}

void UI_WholeView::HelpBalloonBuild() {
    auto lines = [](int16_t id) {
        std::string t = LangText(id);
        std::vector<std::string> out;
        size_t start = 0;
        while (start <= t.size()) {
            const size_t semi = t.find(';', start);
            out.push_back(TrimBlanks(t.substr(start, semi == std::string::npos ? std::string::npos : semi - start)));
            if (semi == std::string::npos) break;
            start = semi + 1;
        }
        return out;
    };
    const auto t1 = lines(TextId(0x1043));
    const auto t2 = lines(TextId(0x1044));
    auto joined = [](const std::vector<std::string>& v) {
        std::string s;
        for (size_t i = 0; i < v.size(); ++i) s += (i ? "\r\n" : "") + v[i];
        return s;
    };
    Hlp->SetFontName("Arial");
    const float w1 = Hlp->TextWidth(joined(t1)) + 840.0f;
    const float width = w1 + Hlp->TextWidth(joined(t2)) + 300.0f;
    const float height = Hlp->TextHeight(joined(t2)) + 900.0f;
    Hlp->Move(60, 60, width, height);
    Hlp->SetBackColor(Color(0xE1FFFF));   // a pale yellow balloon
    Hlp->SetForeColor(Color(0));
    const float lineH = Hlp->TextHeight("Ag");
    const size_t shown1 = StitchKindPattern ? std::min<size_t>(3, t1.size()) : t1.size();
    for (size_t i = 0; i < shown1; ++i) {
        Hlp->SetCurrentX(540);
        Hlp->SetCurrentY(600 + lineH * float(i));
        Hlp->Print(t1[i]);
    }
    for (size_t i = 0; i < t2.size(); ++i) {
        Hlp->SetCurrentX(w1);
        Hlp->SetCurrentY(600 + lineH * float(i));
        Hlp->Print(t2[i]);
    }
    // The two column heads, a keyboard and a mouse, centred over their columns.
    const std::string head1 = "\xE2\x8C\xA8", head2 = "\xE2\x86\x95";   // keyboard, up-down arrow (UTF-8)
    const QString g1 = QString::fromUtf8(head1.c_str()), g2 = QString::fromUtf8(head2.c_str());
    {
        QPainter p(&Hlp->ImageRef());
        QFont f = Hlp->Font();
        f.setPointSizeF(14);
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetrics m(f);
        const float tpp = TwipsPerPixelX;
        p.drawText(QPointF((w1 / 2 / tpp) - m.horizontalAdvance(g1) / 2.0, 360 / tpp + m.ascent()), g1);
        p.drawText(QPointF((w1 + (width - w1) / 2) / tpp - m.horizontalAdvance(g2) / 2.0, 360 / tpp + m.ascent()), g2);
    }
    // Five nested frames from 16 pixels in: black, grey, back, grey, black.
    const int pw = Hlp->PixelWidth(), ph = Hlp->PixelHeight();
    const Color frames[5] = {Color(0), Color(0x808080), Hlp->BackColor(), Color(0x808080), Color(0)};
    {
        QPainter p(&Hlp->ImageRef());
        for (int i = 0; i < 5; ++i) {
            p.setPen(QColor(ColorToQRgb(frames[i])));
            p.drawRect(QRect(QPoint(16 + i, 16 + i), QPoint(pw - 1 - i, ph - 1 - i)));
        }
    }
    // The icon in the corner, magenta transparent: its mask ANDed, then the
    // picture ORed.
    Ico->SetPixelSize(32, 32);
    {
        QPainter p(&Ico->ImageRef());
        p.fillRect(0, 0, 32, 32, QColor(255, 0, 255));
        p.setBrush(QColor(40, 110, 200));
        p.setPen(QColor(20, 60, 120));
        p.drawEllipse(1, 1, 29, 29);
        p.setPen(Qt::white);
        QFont f("Arial");
        f.setPixelSize(22);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 31, 31), Qt::AlignCenter, QStringLiteral("?"));
    }
    DrawSurface scratch;
    scratch.SetPixelSize(32, 32);
    PictureMaskByColor(*Ico, scratch, kWvMagenta.ToLong(), 1);
    BitBlt(Hlp->hDC(), 0, 0, 32, 32, scratch.hDC(), 0, 0, SRCAND);
    PictureMaskByColor(*Ico, scratch, kWvMagenta.ToLong(), 2);
    BitBlt(Hlp->hDC(), 0, 0, 32, 32, scratch.hDC(), 0, 0, SRCPAINT);
    Hlp->PictureFromImage();
    Hlp->Refresh();
}

void UI_WholeView::WholeViewHelpShow(bool show) {
    if (show == HelpShown) return;
    QRegion region(QRect(0, 0, 32, 32), QRegion::Ellipse);
    if (show) region = region.united(QRect(QPoint(16, 16), QPoint(Hlp->PixelWidth(), Hlp->PixelHeight())));
    Hlp->setMask(region);
    Hlp->update();
    HelpShown = show;
}

void UI_WholeView::WholeViewCursorShow() {
    if (!Pattern) return;   // given back to its pattern window
    if (CursorCol == -1) return;
    const WindowSlot& w = WindowTable[Slot];
    if (w.ViewCount[0] <= 0 || w.ViewCount[1] <= 0) return;
    const float cw = Prv->Width() / w.ViewCount[0], ch = Prv->Height() / w.ViewCount[1];
    const float x = float(CursorCol - w.ViewFirst[0]) * cw, y = float(CursorRow - w.ViewFirst[1]) * ch;
    for (int i : {4, 5}) {
        WvPlace(Shp[size_t(i)], x, y, cw, ch);
        Shp[size_t(i)]->setVisible(true);
        Shp[size_t(i)]->raise();
    }
    WvPlace(CsrX, 0, y, Prv->Width(), ch);
    WvPlace(CsrY, x, 0, cw, Prv->Height());
    CsrX->setVisible(ShowAxes);
    CsrY->setVisible(ShowAxes);
}

void UI_WholeView::TimerTick() {
    if (!Pattern) return;   // given back to its pattern window
    if (CursorCol != -1) {
        Shp[4]->SetBorderColor(RGB(PulseLevel, 0, 255 - PulseLevel));
        Shp[5]->SetBorderStyle(static_cast<int16_t>(7 - Shp[5]->BorderStyle()));
    }
    if (HelpCountdown != 0 && --HelpCountdown == 0) WholeViewHelpShow(false);
}

void UI_WholeView::KeyDown(int32_t key) {
    if (!Pattern) return;   // given back to its pattern window
    const int16_t w = Pattern->Width, h = Pattern->Height;
    bool redraw = false;
    if (key >= 37 && key <= 40) {
        redraw = WholeViewArrowKey(WindowTable[Slot], key, w, h);
    } else if (key >= 33 && key <= 36) {
        float top = Key->Top();
        redraw = WholeViewKeyScroll(key, top, Key->Height(), ClientH());
        Key->SetTop(top);
    }
    if (!redraw) return;
    // The view is laid out about the new centre.
    RequestedCentreX = WindowTable[Slot].ViewScroll[0];
    RequestedCentreY = WindowTable[Slot].ViewScroll[1];
    ViewDraw();
    WholeViewCursorShow();
}

void UI_WholeView::KeyPress(int32_t character) {
    if (!Pattern) return;   // given back to its pattern window
    switch (character) {
    case 27: CloseWith(0); return;
    case 32:
        if (StitchKindPattern) return;
        ShowAxes = !ShowAxes;
        WholeViewCursorShow();
        return;
    case 43:
    case 45:
        IgnoreErrors([&] { ZoomMenuCommand(*Pattern, character == 43 ? 498 : 499); });
        WholeViewCursorShow();
        return;
    default: return;
    }
}

void UI_WholeView::CanvasMouseDown(int16_t button, float x, float y) {
    if (!Pattern) return;   // given back to its pattern window
    if (StitchKindPattern) return;
    if (button == 2) {
        for (QWidget* s : {static_cast<QWidget*>(Shp[4]), static_cast<QWidget*>(Shp[5]), CsrX, CsrY})
            s->setVisible(false);
        CursorCol = -1;
        return;
    }
    if (button != 1) return;
    const WindowSlot& w = WindowTable[Slot];
    const WholeViewCell c =
        WholeViewCellAt(x, y, Prv->Width(), Prv->Height(), w.ViewFirst[0], w.ViewFirst[1], w.ViewCount[0], w.ViewCount[1]);
    CursorCol = c.Col;
    CursorRow = c.Row;
    WholeViewCursorShow();
}

void UI_WholeView::CanvasMouseMove(float x, float y) {
    if (!Pattern) return;   // given back to its pattern window
    MouseArea = 1;
    if (Prv->Width() <= 0 || Prv->Height() <= 0) return;
    IgnoreErrors([&] {
        Pattern->ClassFindPenInfo(x / Prv->Width(), y / Prv->Height(), 0);
        int16_t pen = 0;
        if (InfoObject == Pattern->ObjectId) {
            pen = InfoPen;
        } else if (InfoPen != 0) {
            for (int16_t p = 1; p <= PenCount; ++p)
                if (PenSame(Pens[size_t(p)], InfoPenRecord)) {
                    pen = p;
                    break;
                }
        }
        if (KeyHighlightPos != 0) DrawKeyPos(*Pattern, *Key, KeyHighlightPos);
        KeyHighlightPos = 0;
        if (pen != 0)
            for (int16_t pos = 1; pos <= PenCount; ++pos)
                if (Pattern->ColorPenFromPos(pos) == pen) {
                    KeyHighlightPos = pos;
                    break;
                }
        if (KeyHighlightPos != 0) {
            DrawKeyPos(*Pattern, *Key, KeyHighlightPos);
            // The highlighted entry ends at least 60 twips inside the window.
            const float top = float(Pattern->ClassKeyPos(KeyHighlightPos));
            const float bottom = float(Pattern->ClassKeyPos(int16_t(KeyHighlightPos + 1)));
            float keyTop = Key->Top();
            while (top + keyTop - 60 < 0) keyTop += TwipsPerPixelY;
            while (bottom + keyTop + 60 > float(HeightTw(this)) && keyTop > ClientH() - Key->Height())
                keyTop -= TwipsPerPixelY;
            Key->SetTop(keyTop);
        }
    });
    const WindowSlot& w = WindowTable[Slot];
    const WholeViewCell c =
        WholeViewCellAt(x, y, Prv->Width(), Prv->Height(), w.ViewFirst[0], w.ViewFirst[1], w.ViewCount[0], w.ViewCount[1]);
    const QString tip = AnsiToQString(WholeViewDistanceText(CursorCol, CursorRow, c.Col, c.Row));
    if (Prv->toolTip() != tip) Prv->setToolTip(tip);
}

void UI_WholeView::KeyMouseDown(int16_t button) {
    if (!Pattern) return;   // given back to its pattern window
    if (button == 1) KeyNames = !KeyNames;
    else if (button == 2) KeyLarge = !KeyLarge;
    else return;
    KeyHighlightPos = 0;
    IgnoreErrors([&] { DrawKey(*Pattern, *Key, KeyNames ? -1 : 0, Key->Top(), KeyLarge ? -1 : 0); });
    ViewDraw();
    WholeViewCursorShow();
}

void UI_WholeView::KeyMouseMove() {
    if (!Pattern) return;   // given back to its pattern window
    if (KeyHighlightPos != 0) {
        IgnoreErrors([&] { DrawKeyPos(*Pattern, *Key, KeyHighlightPos); });
        KeyHighlightPos = 0;
    }
    IgnoreErrors([&] { CtlCursorSet(Key, Key->Height() > ClientH() ? 5000 : 2002, 0); });
    MouseArea = 2;
}

void UI_WholeView::HelpMouseMove() {
    HelpCountdown = 4;
    WholeViewHelpShow(true);
}

void UI_WholeView::WheelAction(int32_t lines, QPoint px) {
    if (!Pattern) return;   // given back to its pattern window
    if (Pattern->ClassIsWorking() != 0 || MouseButtonDown()) return;
    if (MouseArea == 2) {
        if (Key->Height() > ClientH()) {
            const float top = lines > 0 ? MaxOf(ClientH() - Key->Height(), Key->Top() - 300.0f)
                                        : MinOf(0.0f, Key->Top() + 300.0f);
            Key->SetTop(top);
        }
        return;
    }
    if (MouseArea != 1) return;
    WindowSlot& w = WindowTable[Slot];
    if (Prv->Width() <= 0 || Prv->Height() <= 0) return;
    const QPoint local = Prv->mapFrom(this, px);
    const double fx = local.x() * double(TwipsPerPixelX) / Prv->Width() * w.ViewCount[0] + w.ViewFirst[0];
    const double fy = local.y() * double(TwipsPerPixelY) / Prv->Height() * w.ViewCount[1] + w.ViewFirst[1];
    ZoomAnchorX = static_cast<int32_t>(std::floor(fx + 0.5));
    ZoomAnchorY = static_cast<int32_t>(std::floor(fy + 0.5));
    IgnoreErrors([&] { ZoomMenuCommand(*Pattern, WheelZoomCommand(lines, CfgBehavior)); });
    WholeViewCursorShow();
    if (ZoomAnchorY != 0 && w.ViewCount[0] > 0 && w.ViewCount[1] > 0) {
        // The pointer goes back over the same fractional cell.
        const double x = (fx - w.ViewFirst[0]) * Prv->Width() / w.ViewCount[0] / TwipsPerPixelX;
        const double y = (fy - w.ViewFirst[1]) * Prv->Height() / w.ViewCount[1] / TwipsPerPixelY;
        QCursor::setPos(Prv->mapToGlobal(QPoint(int(std::lround(x)), int(std::lround(y)))));
    }
}

void UI_WholeView::keyPressEvent(QKeyEvent* event) {
    static const std::pair<int, int32_t> keys[] = {{Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
                                                   {Qt::Key_Home, 36},   {Qt::Key_Left, 37},     {Qt::Key_Up, 38},
                                                   {Qt::Key_Right, 39},  {Qt::Key_Down, 40}};
    for (const auto& [qt, vk] : keys)
        if (event->key() == qt) {
            KeyDown(vk);
            return;
        }
    const QString text = event->text();
    if (text.size() == 1 && (text[0] == ' ' || text[0] == '+' || text[0] == '-')) {
        KeyPress(text[0].unicode());
        return;
    }
    ModalForm::keyPressEvent(event);   // Esc ends the display
}

void UI_WholeView::wheelEvent(QWheelEvent* event) {
    // The wheel is the wheel control's alone (one step a notch); what it
    // leaves to the window does nothing here.
    event->accept();
}

bool UI_WholeView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) return true;   // the wheel control's
    return ModalForm::eventFilter(watched, event);
}

void UI_WholeView::WriteResults(int) {
    CfgDispCenC = SavedCentreDisplay[0];
    CfgDspEmbCe = SavedCentreDisplay[1];
    Tim->stop();
    CfgFullVwOp = WholeViewOptionsPack(ShowAxes, KeyNames, KeyLarge);
    if (busyHeld_) {
        BusyCounterAdd(false);
        busyHeld_ = false;
    }
}

void WholeViewShow() {
    if (!ObjectOfWindowIfAny(CurrentWindow)) return;
    UI_WholeView form;
    form.Run();
}


} // namespace tme
