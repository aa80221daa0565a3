#include "mainwindow/b_TickRequests.h"

#include <QComboBox>
#include <QLabel>

#include "core/b_Controls.h"
#include "platform/PictureBox.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_AvailColours.h"
#include "mainwindow/b_ColourProps.h"
#include "mainwindow/b_PaletteCommands.h"
#include "mainwindow/b_Pages.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_StitchesPanel.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "core/c_Lang.h"

namespace tme {

namespace {

bool TickShown(const QWidget* w) { return w && !w->isHidden(); }

bool TickMenu(const std::string& menu, int16_t index) { return MenuCommandLink && MenuCommandLink(menu, index); }

int16_t TickViewKind() {
    return CurrentWindow > 0 ? WindowTable[CurrentWindow].Tool : int16_t{0};
}

bool TickFlag(int32_t bit) { return CurrentWindow > 0 && (WindowTable[CurrentWindow].UpdateFlags & bit) != 0; }

} // namespace

void ViewKindToolPress(int16_t viewKind) { ToolReselect(viewKind, false); }

void PanelsRefresh() {
    if (!Panels) return;
    MainPanels& p = *Panels;
    if (TickShown(p.AvPanel)) AvailPalMenuFill();
    if (TickShown(p.CpPanel)) PaletteOpClick(1);
    if (TickShown(p.SmPanel)) SymbolSwatchClick(0);
    const int16_t kind = TickViewKind();
    if (kind >= 9 && kind <= 12) {
        ViewKindToolPress(kind);
    } else {
        PanelSlideClose(p.TxPanel, true);
        PanelSlideClose(p.LbPanel, true);
        PanelSlideClose(p.CsPanel, true);
    }
}

void MainTickPanelRequests(bool hasWindow, int16_t tickPhase) {
    MainPanels* p = Panels;
    // Step 16: with no pattern window left the side panels close.
    if (!hasWindow && p) {
        const std::pair<QWidget*, int16_t> sides[] = {
            {p->AvPanel, 0}, {p->CpPanel, 1}, {p->CsPanel, 2}, {p->LbPanel, 3}, {p->TxPanel, 4}};
        for (const auto& [panel, index] : sides) {
            if (!TickShown(panel)) continue;
            // The lists' close labels; the tool panels are hidden.
            if (index == 0) AvailCloseClick();
            else if (index == 1) ColourPropsCloseClick();
            else {
                panel->hide();
                PanelsPlace();
            }
        }
    }
    // Step 17: the colour swatch strips beside the lists.
    ListStripsTick();
    // Step 18: the colour-properties panel follows the current window.
    if (p && TickShown(p->CpPanel) && ColourPropsWindow != CurrentWindow && hasWindow) PaletteOpClick(1);
    if (p && TickShown(p->CpPanel)) SymbolsPanelRefresh(false);

    // Step 19: the current window's requests, the word read afresh each time.
    if (CurrentWindow > 0) {
        const int16_t w = CurrentWindow;
        if (TickFlag(0x2000000)) {
            ViewKindToolPress(TickViewKind());
            WindowFlagsClear(w, 0x2000000);
        }
        if (TickFlag(0x1)) {
            ColourPaletteDraw(0);
            if (!TickFlag(0x10000)) PanelsRefresh();
            WindowFlagsClear(w, 0x10000);
            if (p && TickShown(p->SmPanel)) SymbolSwatchClick(0);
            WindowFlagsClear(w, 0x1);
        }
        if (TickFlag(0x2)) {
            ToolPaletteDraw();
            PanelsRefresh();
            WindowFlagsClear(w, 0x2);
        }
        if (TickFlag(0x4)) {
            AvailPalMenuFill();
            for (int16_t s = 1; s <= WindowSlotCount; ++s) {
                if (s == w || WindowTable[s].InUse == 0) continue;
                if (auto obj = ObjectOfWindowIfAny(s)) obj->ClassRequestHidePrev();
            }
            PanelsRefresh();
            if (p && TickShown(p->AvPanel)) AvailColMenuEnable();
            WindowFlagsClear(w, 0x4);
        }
        if (TickFlag(0x8)) {
            PalettePenClick(1);
            ToolPaletteDraw();
            WindowFlagsClear(w, 0x8);
        }
        // 0x400, the save reminder, is the tick's own.
        if (TickFlag(0x1000)) {
            if (p && !TickShown(p->AvPanel)) PaletteOpClick(0);
            if (p && !TickShown(p->CpPanel)) PaletteOpClick(1);
            if (p && !TickShown(p->SmPanel)) SymbolSwatchClick(0);
            QWidget* form = WindowFrame(w);
            if (form && !form->isMaximized()) TickMenu("m_WindowOp", 3);
            WindowFlagsClear(w, 0x1000);
        }
        if (TickFlag(0x2000)) {
            MouseTrack(WindowForm(w));
            if (MousePosTracked.X != -1) WindowFlagsSet(w, 0x4000, false);
        }
    }
    // Step 20: the program-wide requests.
    if (UpdateFlagsAll & 0x800) {
        for (int16_t s = 1; s <= WindowSlotCount; ++s)
            if (WindowTable[s].InUse != 0 && (WindowTable[s].UpdateFlags & 0x20) != 0) WindowFlagsSet(s, 0x800, false);
        GlobalFlagsClear(0x800);
    }
    if (UpdateFlagsAll & 0x8000) {
        if (!TickMenu("m_FileOp", 2)) MainStatusNotice(LangText(TextId(0x2C22)));
        GlobalFlagsClear(0x8000);
    }
    // The clock's hands move once a second while a pattern window is open.
    if (hasWindow && tickPhase == 19) ClockDraw();
    // The frames of the specialty panel's picked row pulse.
    if (p && tickPhase % 5 == 0) SpecialtyCursorPulse();
    // Step 21: the sample of a symbol font that is not the one in use.
    if (p && tickPhase % 5 == 0 && TickShown(p->SmPanel)) {
        const int i = p->SmFnt->currentIndex();
        if (i != -1 && FirstActivationDone && i != SymbolFontIndex) {
            const QString name = p->SmFnt->itemText(i);
            if (p->SmFntPrv->font().family() != name) {
                QFont f(name);
                f.setPointSize(14);
                p->SmFntPrv->setFont(f);
                p->SmFntPrv->setText(QStringLiteral("AaBbCc 123"));
                MoveTw(p->SmFntPrv, LeftTw(p->SmFnt), TopTw(p->SmFntPrv), 4200, -1);
            }
            if (p->SmFntPrv->isHidden()) p->SmFntPrv->show();
        } else if (!p->SmFntPrv->isHidden()) {
            p->SmFntPrv->hide();
        }
    }
}

} // namespace tme
