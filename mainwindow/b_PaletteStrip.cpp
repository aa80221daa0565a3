// The palette strip of the main window and its scroll arrows.
#include "mainwindow/b_PaletteStrip.h"

#include "mainwindow/b_AvailColours.h"
#include "mainwindow/b_ColourProps.h"

#include <cmath>
#include <set>

#include <QCursor>

#include "core/b_Controls.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_ToolTip.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_TickRequests.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

bool PsShown(const QWidget* w) { return w && !w->isHidden(); }

void PsTip(QWidget* control, const std::string& text) {
    if (!Panels || !Panels->MainToolTip || !control) return;
    // Mouse moves call this again and again, so a text that has not changed is left alone.
    if (Panels->MainToolTip->ToolText(control) != text) Panels->MainToolTip->SetToolText(control, text);
}

// Gives the keyboard focus to the child named Prv of the current window, or to the window itself
// when it has no such child, so that keys go to the pattern again after a press on the strip.
void PsCanvasFocus() {
    QWidget* form = WindowForm(CurrentWindow);
    if (!form) return;
    QWidget* prv = form->findChild<QWidget*>(QStringLiteral("Prv"));
    try {
        CtlSetFocus(prv ? prv : form);
    } catch (...) {
        // Focus errors are ignored.
    }
}

// Pen numbers run up to PenCount itself, but the vector may be shorter, so both limits are tested.
// The result points into o.Pens and is null for a number outside them; callers must test it.
const PalEnt* PsPen(const c_Object& o, int16_t pen) {
    if (pen < 0 || pen > o.PenCount || static_cast<size_t>(pen) >= o.Pens.size()) return nullptr;
    return &o.Pens[static_cast<size_t>(pen)];
}

// The threads 2..4 of a pen that are present.
int PsFurtherThreads(const PalEnt& p) {
    int k = 0;
    for (int i = 2; i <= 4; ++i)
        if (!TrimBlanks(p.MakerCode[i]).empty()) ++k;
    return k;
}

// The panels that follow the tool after a pen change.
void PsToolPanels(int16_t tool) {
    if (!Panels) return;
    if (tool == kToolSpecialty) ToolReselect(kToolSpecialty);
    else PanelSlideClose(Panels->CsPanel, true);
    // The library panel stays open for motifs and charms and closes for other tools. With motifs
    // the tool is selected again only when they are shown in the current pen, since otherwise a
    // new pen does not change them.
    if (tool != kToolMotif && tool != kToolCharm) PanelSlideClose(Panels->LbPanel, true);
    else if (tool == kToolMotif && LibSingleColour) ToolReselect(kToolMotif);
    if (tool == kToolText) ToolReselect(kToolText);
    else PanelSlideClose(Panels->TxPanel, true);
}

} // namespace

int16_t PaletteStripPenAt(const c_Object& object, float x) {
    // floor rounds downwards, so an x left of the strip gives cell -1 and not 0. With
    // PalStripFirst 2, x = 750 lies in cell 2 and gives position 2 + 2 + 1 = 5. The clamp keeps
    // the sum inside int16_t before the cast.
    const double cell = std::floor(static_cast<double>(x) / 300.0);
    const double position = std::clamp(cell + PalStripFirst + 1.0, -32768.0, 32767.0);
    return object.ColorPenFromPos(static_cast<int16_t>(position));
}

std::string PaletteStripPenText(const PalEnt& p) {
    std::string text = p.MakerName[1] + " " + p.FlossNo[1] + " " + p.FlossName[1];
    const int k = PsFurtherThreads(p);
    if (k > 0) text += " " + LangText(0x1511, std::to_string(p.Kind[1] + 1), std::to_string(k));
    return text;
}

std::string PaletteStripHint(const c_Object& object, int16_t pen) {
    // The set holds a thread once even when several pens use it. Three pens, one of them blending
    // in a fourth thread, give 4 against a PenCount of 3, and "  (4)" is added. Pen 0 is not
    // counted, as the loop starts at 1.
    std::set<std::string> threads;
    for (int16_t i = 1; i <= object.PenCount && static_cast<size_t>(i) < object.Pens.size(); ++i) {
        const PalEnt& p = object.Pens[static_cast<size_t>(i)];
        for (int t = 1; t <= 4; ++t)
            if (!TrimBlanks(p.MakerCode[t]).empty()) threads.insert(p.MakerCode[t] + p.FlossNo[t] + ";");
    }
    std::string hint = LangText(0x152D, std::to_string(object.PenCount));
    if (static_cast<int32_t>(threads.size()) != object.PenCount) hint += "  (" + std::to_string(threads.size()) + ")";
    if (const PalEnt* p = PsPen(object, pen)) hint += "\r\n" + PaletteStripPenText(*p);
    if (CfgTinyGUI == 0) hint += "\r\n" + LangText(0x1040);
    return hint;
}

void PaletteStripMouseDown(int16_t button, int16_t shift, float x, float y) {
    (void)shift;
    (void)y;
    if (WindowCount() == 0 || CfgTinyGUI != 0) return;
    WindowSlot* win = WindowIfUsed(CurrentWindow);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!win || !obj) return;
    const int16_t p = PaletteStripPenAt(*obj, x);
    // The palette lists' menu is reached from the available-colours panel
    // only: its captions matter while the panel is shown.
    if (Panels && PsShown(Panels->AvPanel)) AvailPalMenuFill();
    if (p != win->CurPen) {
        // The undo step is saved while CurPen still holds the old pen. A press on the pen that is
        // already current skips this block and so adds no step.
        obj->UndoSave(10);
        win->CurPen = p;
        // A left press takes a running highlight along in two calls: the first with HighPen
        // already at p, the second with HighPen 0 and p passed as the argument.
        if (button == 1 && win->HighPen > 0) {
            win->HighPen = p;
            obj->ColorHighlight(0, 0, 0, 0);
            win->HighPen = 0;
            obj->ColorHighlight(p, -1, 0, 0);
        }
        ColourPaletteDraw(0);
        const int16_t t = win->Tool;
        // Every flag bit (0xFF), or only 2 (leave any selection) by bit 1024
        // of Behavior.
        const int16_t checked = obj->CheckFunction(t, (CfgBehavior & 1024) != 0 ? 2 : 0xFF);
        if (checked != t) win->Tool = checked;
        ToolPaletteDraw();
        if (Panels && PsShown(Panels->AvPanel)) {
            AvailPanelArrange();
            AvailListSelectPen();
        }
        if (Panels && PsShown(Panels->CpPanel)) MenuClick("m_PaletteOp", 1);
        if (Panels && PsShown(Panels->SmPanel)) SymbolSwatchClick(0);
        PsToolPanels(win->Tool);
        PsCanvasFocus();
    }
    // This stands outside the test for a new pen, so a left press on the current pen ends the
    // single pick too. For a charm the menu command is run and PickOnce is not cleared here.
    if (button != 2 && win->PickOnce != 0) {
        if (win->Tool == kToolCharm && MenuIsEnabled("m_PaletteOp", 63)) MenuClick("m_PaletteOpLgd", 12);
        else win->PickOnce = 0;
    }
    if (button == 2) {
        // A set flag swallows one right press: it is cleared and the pop-up does not open. The pen
        // under the pointer has been chosen by then, so the pop-up opens with that pen current.
        if (ToolPopupFlags[1] != 0) {
            ToolPopupFlags[1] = 0;
            return;
        }
        MenusUpdateState(-1);
        ToolPopupShow("m_PaletteOp");
    }
}

void PaletteStripMouseMove(int16_t button, int16_t shift, float x, float y) {
    (void)shift;
    (void)y;
    const WindowSlot* win = WindowIfUsed(CurrentWindow);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!win || win->InUse == 0 || !obj) return;
    if (PaletteDragActive) {
        PaletteStripDragOver(x, 0);
        return;
    }
    WheelTarget = 0;
    obj->ClassRequestHidePrev();
    if (Panels) PsTip(Panels->cPal, PaletteStripHint(*obj, PaletteStripPenAt(*obj, x)));
    // The press has already made the pen under the pointer current, so CurPen is the pen being
    // dragged. This move only starts the drag; a further one inside the strip reaches
    // PaletteStripDragOver.
    if (button == 1 && CfgTinyGUI == 0 && Panels && Panels->cPal) {
        CtlCursorSet(Panels->cPal, 3000, 1);
        PaletteDragActive = true;
        Panels->cPal->setCursor(QCursor(Qt::DragMoveCursor));
    }
}

void PaletteStripDragOver(float x, int16_t state) {
    if (state == 1) {
        PaletteDragActive = false;
        if (Panels && Panels->cPal) Panels->cPal->unsetCursor();
        return;
    }
    const WindowSlot* win = WindowIfUsed(CurrentWindow);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!win || !obj) return;
    const PalEnt* d = PsPen(*obj, win->CurPen);
    const int16_t pNo = PaletteStripPenAt(*obj, x);
    const PalEnt* p = PsPen(*obj, pNo);
    if (!d || !p) return;
    // The cursor tells beforehand whether the kinds allow a drop: 3000 over a pen of the same
    // kind, 3001 over one of another kind, which PaletteStripDragDrop refuses.
    if (Panels && Panels->cPal) CtlCursorSet(Panels->cPal, d->Kind[1] == p->Kind[1] ? 3000 : 3001, 1);
    std::string hint = PaletteStripPenText(*d);
    if (pNo != win->CurPen) hint += "\r\n" + PaletteStripPenText(*p);
    if (Panels) PsTip(Panels->cPal, hint);
}

void PaletteStripDragDrop(float x) {
    // Cleared before the checks, so a drop that is refused below still ends the drag.
    PaletteDragActive = false;
    if (Panels && Panels->cPal) Panels->cPal->unsetCursor();
    WindowSlot* win = WindowIfUsed(CurrentWindow);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!win || !obj || CfgTinyGUI != 0 || obj->ClassIsTyp(0) != 0) return;
    const int16_t dNo = win->CurPen;
    const int16_t pNo = PaletteStripPenAt(*obj, x);
    const PalEnt* d = PsPen(*obj, dNo);
    const PalEnt* p = PsPen(*obj, pNo);
    if (!d || !p || d->Kind[1] != p->Kind[1] || dNo == pNo) return;
    if (Panels) PsTip(Panels->cPal, "");
    const std::string a = Quoted(d->MakerName[1] + " " + d->FlossNo[1], true);
    const std::string b = Quoted(p->MakerName[1] + " " + p->FlossNo[1], true);
    // The pop-up works with two pens: the dragged one stays in CurPen and the target is left in
    // DropPen, which is set before the menu opens.
    win->DropPen = pNo;
    MenuCaption("m_PalDragOp", 1, LangText(0x1462, a, b));
    ToolPopupShow("m_PalDragOp");
}

void PaletteArrowsMouseDown(int16_t button, int16_t shift, float x, float y) {
    (void)shift;
    (void)y;
    if (button != 1) return;
    // Starting at 1 makes the first tick reach 2 and scroll at once; PaletteArrowTick then
    // restarts from 0 and needs two ticks for the next step.
    PaletteArrowTicks = 1;
    PaletteArrowDir = x < 300.0f ? int16_t(-1) : x > 300.0f ? int16_t(1) : int16_t(0);
}

void PaletteArrowsMouseUp(int16_t, int16_t, float, float) {
    PaletteArrowDir = 0;
    PaletteArrowTicks = 0;
}

void PaletteArrowsMouseMove(int16_t, int16_t, float x, float) {
    if (Panels) PsTip(Panels->cPmv, LangText(x <= 285.0f ? TextId(0x1512) : TextId(0x1513)));
}

void PaletteArrowTick() {
    if (PaletteArrowDir == 0) return;
    ++PaletteArrowTicks;
    if (PaletteArrowTicks >= 2) {
        ColourPaletteDraw(PaletteArrowDir);
        PaletteArrowTicks = 0;
    }
}

void PaletteStripConnect(MainPanels& p) {
    if (!p.cPal || !p.cPmv) return;
    // Without tracking, Qt reports moves only while a button is down, and the hints would not
    // follow the pointer.
    p.cPal->setMouseTracking(true);
    p.cPmv->setMouseTracking(true);
    PictureBox* strip = p.cPal;
    QObject::connect(strip, &PictureBox::MouseDown, strip,
                     [](int16_t b, int16_t s, float x, float y) { PaletteStripMouseDown(b, s, x, y); });
    QObject::connect(strip, &PictureBox::MouseMove, strip, [strip](int16_t b, int16_t s, float x, float y) {
        // Qt goes on sending moves to the widget where the button went down, even from outside it,
        // so the borders are tested here.
        const bool inside = x >= 0.0f && y >= 0.0f && x < strip->Width() && y < strip->Height();
        if (PaletteDragActive && !inside) PaletteStripDragOver(x, 1);
        else PaletteStripMouseMove(b, s, x, y);
    });
    QObject::connect(strip, &PictureBox::MouseUp, strip, [strip](int16_t, int16_t, float x, float y) {
        if (!PaletteDragActive) return;
        const bool inside = x >= 0.0f && y >= 0.0f && x < strip->Width() && y < strip->Height();
        if (inside) PaletteStripDragDrop(x);
        else PaletteStripDragOver(x, 1);
    });
    QObject::connect(p.cPmv, &PictureBox::MouseDown, p.cPmv,
                     [](int16_t b, int16_t s, float x, float y) { PaletteArrowsMouseDown(b, s, x, y); });
    QObject::connect(p.cPmv, &PictureBox::MouseUp, p.cPmv,
                     [](int16_t b, int16_t s, float x, float y) { PaletteArrowsMouseUp(b, s, x, y); });
    QObject::connect(p.cPmv, &PictureBox::MouseMove, p.cPmv,
                     [](int16_t b, int16_t s, float x, float y) { PaletteArrowsMouseMove(b, s, x, y); });
}

} // namespace tme
