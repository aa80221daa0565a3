// The full view (see UI_ShowAll.h).
#include "editor/UI_ShowAll.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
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
#include "render/b_GridCommands.h"
#include "render/b_ViewContext.h"
#include "render/b_Zoom.h"

namespace tme {

namespace {

// Whole twips per pixel (the divisions of the layout are by whole numbers).
int32_t FvWhole(float tpp) { return std::max<int32_t>(1, static_cast<int32_t>(std::lround(tpp))); }

} // namespace

// ---------------------------------------------------------------------------
// Plain logic

FullViewPlace FullViewPlaceFor(int32_t aw, int32_t ah, int32_t pw, int32_t ph, float tppX, float tppY) {
    FullViewPlace p;
    // An empty rendering or area gives a place of all zeros, and the divisions below never meet a
    // zero.
    if (pw <= 0 || ph <= 0 || aw <= 0 || ah <= 0) return p;
    // The smaller ratio makes both sides fit. For an area of 200 x 100 and a rendering of 400 x
    // 400 it is 0.25, so the preview is 100 x 100. At 15 twips per pixel its left is 100 * 15 / 2
    // + 150 = 900 and its top 150. A ratio above 1 enlarges.
    const double r = std::min(double(ah) / ph, double(aw) / pw);
    p.W = static_cast<int32_t>(std::nearbyint(pw * r));
    p.H = static_cast<int32_t>(std::nearbyint(ph * r));
    p.LeftTw = static_cast<int32_t>((aw - p.W) * tppX) / 2 + 150;
    p.TopTw = static_cast<int32_t>((ah - p.H) * tppY) / 2 + 150;
    return p;
}

std::array<float, 4> FullViewFrame(float lstW, float lstH, int16_t patW, int16_t patH, int16_t viewLeft,
                                   int16_t viewTop, int16_t cols, int16_t rows) {
    if (patW <= 0 || patH <= 0) return {};
    // Twips per cell: a preview 3000 wide for 100 cells gives 30, so a view of 50 columns from
    // column 20 has its frame at 600, 1500 wide.
    const float sx = lstW / patW, sy = lstH / patH;
    return {sx * viewLeft, sy * viewTop, sx * cols, sy * rows};
}

std::array<int16_t, 2> FullViewCentre(float frameLeft, float frameTop, float frameW, float frameH, float lstW,
                                      float lstH, int16_t patW, int16_t patH, int16_t cols, int16_t rows) {
    auto axis = [](float left, float size, float lst, int16_t pat, int16_t visible) -> int16_t {
        if (lst <= 0.0f) return 0;
        // The reverse of FullViewFrame, but for the centre: a frame at 600, 1500 wide, on 3000
        // twips for 100 cells gives 45.5, cut to 45, which is column 20 plus half of 50.
        double c = std::floor((left + size / 2.0) / lst * pat + 0.5);
        // With 50 of 100 cells visible the centre stays within 25 to 75. When more cells are
        // visible than the pattern has, the inner max lifts the upper limit to the lower one, as
        // std::clamp needs.
        c = std::clamp(c, visible / 2.0, std::max(visible / 2.0, pat - visible / 2.0));
        return static_cast<int16_t>(std::nearbyint(c));   // halves to even
    };
    return {axis(frameLeft, frameW, lstW, patW, cols), axis(frameTop, frameH, lstH, patH, rows)};
}

// ---------------------------------------------------------------------------
// The form

UI_ShowAll::UI_ShowAll(int16_t slot) : QWidget(MainForm, Qt::Window) {
    setWindowTitle(AnsiToQString(LangText(TextId(0x2C82))));
    // Closing must not delete the window by itself, because CloseRoutine does that with
    // deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Lst = new PictureBox(this);
    Lst->setVisible(false);
    Lst->setMouseTracking(true);
    for (size_t i = 0; i < 2; ++i) {
        // The frames are children of Lst, so their positions and the mouse positions share the
        // same coordinates.
        Pan[i] = new ShapeFrame(Lst);
        Pan[i]->setVisible(false);
    }
    Pan[0]->SetBorderColor(Color(0x0000FF));
    Pan[0]->SetBorderWidth(3);
    Pan[1]->SetBorderColor(Color(0xFFFFFF));
    Pan[1]->SetBorderStyle(ShapeFrame::kDot);
    Pan[1]->SetXorPen(true);
    Prv = new PictureBox(this);
    Prv->setVisible(false);
    Dsp = new PictureBox(this);
    Dsp->setVisible(false);
    Btn = new QPushButton(QStringLiteral("Close"), this);
    SetTagId(Btn, TextId(0x4402));
    MoveTw(Btn, 0, 0, 1200, 345);
    Ont = new QCheckBox(QStringLiteral("Display on top"), this);
    SetTagId(Ont, TextId(0x4401));
    Tim = new QTimer(this);
    // The tick is also the unit of RedrawCountdown: a value of 2 draws on the second tick.
    Tim->setInterval(250);
    connect(Tim, &QTimer::timeout, this, [this] { TimerTick(); });
    connect(Btn, &QPushButton::clicked, this, [this] { CloseRoutine(); });
    connect(Ont, &QCheckBox::clicked, this, [this] { OntClick(); });
    connect(Lst, &PictureBox::MouseDown, this, [this](int16_t b, int16_t, float x, float y) { LstMouseDown(b, x, y); });
    connect(Lst, &PictureBox::MouseMove, this, [this](int16_t b, int16_t, float x, float y) { LstMouseMove(b, x, y); });
    connect(Lst, &PictureBox::MouseUp, this, [this](int16_t, int16_t, float x, float y) { LstMouseUp(x, y); });
    SetBackColor(this, kDesignBack);
    MoveTw(this, 0, 0, 4800, 4800);

    // The load.
    Activated = false;
    IgnoreErrors([&] { FormSkinApply(this); });
    FullViewSlot = slot;
    const WindowSlot* w = WindowIfUsed(slot);
    // Raised before the open flag is set and the timer started, so a failed load leaves neither
    // behind.
    if (!w) RaiseError(ErrSubscript, "the full view has no pattern window");
    FullViewObject = w->ObjIndex;
    WindowFlagsSet(slot, kFvFullViewOpen, false);
    // setChecked does not emit clicked, so OntClick does not run during the load.
    Ont->setChecked((CfgBehavior & 8) != 0);
    // The first drawing is left to the first tick, outside the constructor.
    RedrawCountdown = 1;
    Tim->start();
}

UI_ShowAll::~UI_ShowAll() {
    // Covers a deletion that did not go through CloseRoutine, such as by the parent window. After
    // CloseRoutine the flag must be left alone: the deletion comes later, and a new full view of
    // the same slot may have set it again by then.
    if (!closed_) {
        Tim->stop();
        if (WindowIfUsed(FullViewSlot)) WindowFlagsClear(FullViewSlot, kFvFullViewOpen);
    }
}

void UI_ShowAll::Topmost(bool on) {
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Qt hides a visible window when its flags change, so it has to be shown again.
    if (shown) show();
}

void UI_ShowAll::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The setup below is for the first showing only; Topmost can bring further show events.
    if (Activated) return;
    if ((CfgBehavior & 8) != 0) Topmost(true);
    IgnoreErrors([&] { CursorToControl(Btn, -1.0f, -1.0f); });
    Activated = true;
}

void UI_ShowAll::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!isMinimized() && !isMaximized() && (WidthTw(this) < 3600 || HeightTw(this) < 3600)) {
        // Each side is raised on its own: 3000 x 5000 becomes 3600 x 5000.
        MoveTw(this, LeftTw(this), TopTw(this), MaxOf(WidthTw(this), 3600), MaxOf(HeightTw(this), 3600));
        return;   // the resize to the minimum comes back here
    }
    IgnoreErrors([&] { FormBorderDraw(this); });
    const int32_t cw = ClientWidth(this, true), ch = ClientHeight(this, true);
    MoveTw(Btn, (cw - 1200) / 2, ch - 450);
    const int32_t textW = TextWidthTw(Ont->font(), Ont->text());
    MoveTw(Ont, (cw - 240 - textW) / 2, ch - 720, textW + 300, 255);
    update();
    // Each resize sets the countdown back to 2, so while the user drags the border the costly
    // drawing waits until the ticks can run it down. Before the first showing, the countdown set
    // by the constructor is enough.
    if (Activated) {
        Lst->setVisible(false);
        RedrawCountdown = 2;
    }
}

// Renders the whole pattern into Prv, copies it scaled into Lst and places the frame over it.
// TimerTick calls it when the countdown ends. If the slot or its pattern is gone, the old picture
// stays.
void UI_ShowAll::FullViewDraw() {
    const auto object = ObjectOfWindowIfAny(FullViewSlot);
    const WindowSlot* w = WindowIfUsed(FullViewSlot);
    if (!object || !w) return;
    c_Object& o = *object;
    // 1. The pattern becomes the live one; the drawing goes into a picture.
    o.ClassSetData(0, 0);
    Lst->setVisible(false);
    QWidget* underlay = o.UnderlayBox[0].data();   // the pattern window's underlay box
    {
        RenderScope scope;
        Render.Active = -1;
        Render.FullViewDrawing = -1;
        Render.FabricColor = FabricColor();
        Render.BackColor = Render.FabricColor;
        // 2. The cell size of the rendering.
        GridSetSizes(o, 150.0f, Render, Render.CellSize);
        // 4. The rendering, with the look settings off while it runs.
        o.ClassPushControls();
        // These settings are global, so they are saved here and put back below. The catch swallows
        // a RuntimeError so that the restoring lines and ClassPopControls still run.
        const std::array<int16_t, 3> saved{CfgDispStyl, CfgDspBck3D, CfgDspBScap};
        CfgDispStyl = CfgDspBck3D = CfgDspBScap = 0;
        try {
            DrawGrid(o, Prv, nullptr, nullptr, nullptr, Dsp, qobject_cast<PictureBox*>(underlay), 5);
        } catch (const RuntimeError&) {
            // A failed rendering leaves the preview empty.
        }
        CfgDispStyl = saved[0];
        CfgDspBck3D = saved[1];
        CfgDspBScap = saved[2];
        o.ClassPopControls();
    }
    // 3, 5, 6. The available area, the scale and the preview's place.
    const int32_t tx = FvWhole(TwipsPerPixelX), ty = FvWhole(TwipsPerPixelY);
    // The 300 are the side margins of 150 each. The 1050 are the top margin of 150 and 900 at the
    // bottom, where resizeEvent puts the check box (720 from the bottom) and the button (450). A
    // client width of 4800 at 15 twips per pixel leaves 300 pixels.
    const int32_t aw = (ClientWidth(this, true) - 300) / tx, ah = (ClientHeight(this, true) - 1050) / ty;
    const FullViewPlace p = FullViewPlaceFor(aw, ah, Prv->PixelWidth(), Prv->PixelHeight(), TwipsPerPixelX,
                                             TwipsPerPixelY);
    Lst->ClearPicture();
    Lst->Move(float(p.LeftTw), float(p.TopTw), float(p.W) * TwipsPerPixelX, float(p.H) * TwipsPerPixelY);
    // 7. The stretched copy becomes the preview's picture.
    Dc& dc = Lst->hDC();
    // HALFTONE averages the source pixels, which keeps fine detail readable when shrinking; the
    // simpler mode is used only if it is refused.
    if (SetStretchBltMode(dc, HALFTONE) == 0) SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, p.W, p.H, Prv->hDC(), 0, 0, Prv->PixelWidth(), Prv->PixelHeight(), SRCCOPY);
    Lst->PictureFromImage();
    // 8.
    Lst->setVisible(true);
    Lst->Refresh();
    // 9. The frame of the shown part, unless the whole pattern is shown.
    const ObjectSlot& rec = ObjectTable[FullViewObject];
    // With the whole pattern in view there is nothing to drag, so the frame is hidden, and the
    // disabled Lst makes the press and move handlers return at once.
    if (rec.SizeW == w->ViewCount[0] && rec.SizeH == w->ViewCount[1]) {
        Pan[0]->setVisible(false);
        Pan[1]->setVisible(false);
        Lst->setEnabled(false);
    } else {
        const auto f = FullViewFrame(Lst->Width(), Lst->Height(), rec.SizeW, rec.SizeH, w->ViewFirst[0],
                                     w->ViewFirst[1], w->ViewCount[0], w->ViewCount[1]);
        CursorFrameMove(*Pan[0], *Pan[1], 1, f[0], f[1], f[2], f[3]);
        Lst->setEnabled(true);
    }
}

void UI_ShowAll::TimerTick() {
    // A closed form lives on until its deferred deletion, so a late tick must do nothing.
    if (closed_) return;
    const WindowSlot* w = WindowIfUsed(FullViewSlot);
    if (!w) {
        CloseRoutine();
        return;
    }
    // At 0 nothing is pending. The redraw flag is cleared after the drawing, since a request
    // already waiting has just been met.
    if (RedrawCountdown != 0 && --RedrawCountdown == 0) {
        FullViewDraw();
        WindowFlagsClear(FullViewSlot, kFvFullViewRedraw);
    }
    QWidget* form = WindowFrame(FullViewSlot);
    if (form && form->isMinimized()) {
        CloseRoutine();
        return;
    }
    if (w->UpdateFlags & kFvFullViewClose) {
        // Cleared before closing; otherwise the next full view of this slot would find the flag
        // and close on its first tick.
        WindowFlagsClear(FullViewSlot, kFvFullViewClose);
        CloseRoutine();
        return;
    }
    if (w->UpdateFlags & kFvSkinChanged) {
        IgnoreErrors([&] { FormSkinApply(this); });
        if (const auto o = ObjectOfWindowIfAny(FullViewSlot))
            setWindowTitle(AnsiToQString(LangText(TextId(0x4400), o->ClassGetTitle(2))));
    }
    if (w->UpdateFlags & kFvFullViewRedraw) {
        // Only schedules the drawing for the next tick, so several requests in between cost one
        // drawing.
        RedrawCountdown = 1;
        WindowFlagsClear(FullViewSlot, kFvFullViewRedraw);
    }
    if (w->UpdateFlags & kFvOnTopChanged) {
        if (Ont->isChecked()) Topmost(true);
        WindowFlagsClear(FullViewSlot, kFvOnTopChanged);
    }
    if (Pan[0]->isVisible()) CursorFrameMove(*Pan[0], *Pan[1], 2, 0, 0, 0, 0);
}

// The button, the window's close event and the timer all end here, and closed_ makes a second call
// do nothing. The slot may already be unused, in which case the on-top change is announced through
// UpdateFlagsAll instead.
void UI_ShowAll::CloseRoutine() {
    if (closed_) return;
    closed_ = true;
    Tim->stop();
    if (WindowIfUsed(FullViewSlot)) {
        WindowFlagsClear(FullViewSlot, kFvFullViewOpen);
        WindowFlagsSet(FullViewSlot, kFvOnTopChanged, true);
    } else {
        UpdateFlagsAll |= kFvOnTopChanged;
    }
    if ((CfgBehavior & 8) != 0) Topmost(false);
    hide();
    // Deferred because this can run inside a signal of the form's own button or timer, which a
    // direct delete would destroy in the middle of the call.
    deleteLater();   // the unload
}

void UI_ShowAll::closeEvent(QCloseEvent* event) {
    // The event is refused so that Qt does not close the window too; CloseRoutine hides it and
    // deletes it.
    event->ignore();
    CloseRoutine();
}

void UI_ShowAll::OntClick() {
    // Switching off takes effect here, while switching on waits for TimerTick to see the flag set
    // below.
    if (!Ont->isChecked()) Topmost(false);
    if (WindowIfUsed(FullViewSlot)) WindowFlagsSet(FullViewSlot, kFvOnTopChanged, true);
}

// Serves both the press and, through LstMouseMove, each move with a button held. The first call
// inside the frame starts the drag; later ones shift the frame by the distance from GrabPoint, the
// last mouse position.
void UI_ShowAll::LstMouseDown(int16_t, float x, float y) {
    if (!Lst->isEnabled() || !Pan[0]->isVisible()) return;
    const float l = Pan[0]->LeftTw(), t = Pan[0]->TopTw(), fw = Pan[0]->WidthTw(), fh = Pan[0]->HeightTw();
    if (!Dragging) {
        if (x < l || x > l + fw || y < t || y > t + fh) return;
        // The cursor jumps to the frame's centre. GrabPoint[0] and [1] already hold that centre in
        // twips, so the move event caused by the jump shifts the frame by next to nothing; [2] and
        // [3] hold it in screen pixels.
        GrabPoint[0] = static_cast<int32_t>(std::nearbyint(l + fw / 2));
        GrabPoint[1] = static_cast<int32_t>(std::nearbyint(t + fh / 2));
        const QPoint screen = Lst->mapToGlobal(
            QPoint(GrabPoint[0] / FvWhole(TwipsPerPixelX), GrabPoint[1] / FvWhole(TwipsPerPixelY)));
        GrabPoint[2] = screen.x();
        GrabPoint[3] = screen.y();
        QCursor::setPos(screen);
        Dragging = true;
        return;
    }
    // With the frame at 600 and the grab point at 1350, a mouse at 1500 gives 750. The limits keep
    // the frame inside the preview, and MaxOf keeps the upper limit from falling below 0.
    const float left = ClampValue(l + x - GrabPoint[0], 0.0f, MaxOf(Lst->Width() - fw, 0.0f));
    const float top = ClampValue(t + y - GrabPoint[1], 0.0f, MaxOf(Lst->Height() - fh, 0.0f));
    GrabPoint[0] = static_cast<int32_t>(std::nearbyint(x));
    GrabPoint[1] = static_cast<int32_t>(std::nearbyint(y));
    CursorFrameMove(*Pan[0], *Pan[1], 3, left, top, 0.0f, 0.0f);
}

void UI_ShowAll::LstMouseMove(int16_t button, float x, float y) {
    if (!Lst->isEnabled() || !Pan[0]->isVisible()) return;
    const float l = Pan[0]->LeftTw(), t = Pan[0]->TopTw();
    if (x >= l && x <= l + Pan[0]->WidthTw() && y >= t && y <= t + Pan[0]->HeightTw())
        IgnoreErrors([&] { CtlCursorSet(Lst, 2006, 0); });
    if (button != 0) LstMouseDown(button, x, y);
}

void UI_ShowAll::LstMouseUp(float, float) {
    if (!Dragging) return;
    // Reset before the checks, so the drag ends even if the pattern window has gone.
    Dragging = false;
    const auto object = ObjectOfWindowIfAny(FullViewSlot);
    WindowSlot* w = WindowIfUsed(FullViewSlot);
    if (!object || !w) return;
    const ObjectSlot& rec = ObjectTable[FullViewObject];
    const auto c = FullViewCentre(Pan[0]->LeftTw(), Pan[0]->TopTw(), Pan[0]->WidthTw(), Pan[0]->HeightTw(),
                                  Lst->Width(), Lst->Height(), rec.SizeW, rec.SizeH, w->ViewCount[0], w->ViewCount[1]);
    // A drag that ends on the same centre leaves no undo step.
    if (c[0] == w->ViewScroll[0] && c[1] == w->ViewScroll[1]) return;
    // Saved before the new centre is written, so that the undo step holds the old view.
    object->UndoSave(3998);
    w->ViewScroll[0] = c[0];
    w->ViewScroll[1] = c[1];
    // Only the slot's data and this flag are changed here; the pattern window is not moved
    // directly.
    WindowFlagsSet(FullViewSlot, kFvViewMoved, false);
}

UI_ShowAll* FullViewOpen(int16_t slot) {
    const auto object = ObjectOfWindowIfAny(slot);
    // Checked first because the constructor raises an error for a slot without a window.
    if (!object) return nullptr;
    DialogKind = slot;
    auto* form = new UI_ShowAll(slot);
    form->setWindowTitle(AnsiToQString(LangText(TextId(0x4400), object->ClassGetTitle(2))));
    form->show();
    // The form deletes itself after closing, so a caller that keeps the pointer needs a guarded
    // one, such as QPointer.
    return form;
}

} // namespace tme
