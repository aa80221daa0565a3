// The View menu and its display options, and the option submenus of units
// and save intervals: each item flips or sets a setting and asks the open
// pattern windows to redraw; a few change the current window only.
#include <QCoreApplication>

#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "dialogs/UI_SelShp.h"
#include "editor/UI_WholeView.h"
#include "mainwindow/UI_Settings.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "render/b_Redraw.h"
#include "pattern/c_Object.h"
#include "quilting/c_Qeditor.h"
#include "render/b_Markers.h"
#include "render/b_ViewContext.h"

namespace tme {

namespace {

int16_t VoNot(int16_t v) { return v != 0 ? 0 : -1; }

// The windows of cross-stitch kinds rebuild their grids and redraw.
void VoRedrawCross() { WindowsFlagIf(1, 0, 0); }
// The windows of embroidery and quilting patterns, with a flag word.
void VoRedrawEmb(int32_t flags) { WindowsFlagIf(2, flags, flags); }

void VoPaletteDraw() { ColourPaletteDraw(0); }

// Shows the shape and look chooser in mode kind; the pick (0 cancelled),
// also left in DialogKind.
int16_t VoChooseTexture(int16_t kind) { return ShapeChooserShow(kind); }

std::shared_ptr<c_Object> VoCurrentObject() { return ObjectOfWindowIfAny(CurrentWindow); }

// The quilting editor of the current window that edits a quilting path.
std::shared_ptr<c_Qeditor> VoQuiltEditor() {
    const WindowSlot* w = WindowIfUsed(CurrentWindow);
    if (!w || w->QuiltMode == 0) return nullptr;
    return WindowQeditor(CurrentWindow);
}

} // namespace

void BeadsOpClick(int16_t index) {
    if (index == 0) CfgDispBdOl = VoNot(CfgDispBdOl);
    else if (index == 1) CfgSparkles = static_cast<int16_t>(CfgSparkles ^ 4);
    else if (index >= 10 && index <= 12) CfgSparkles = static_cast<int16_t>((index - 10) + (CfgSparkles & 4));
    VoRedrawCross();
}

void CharmsOpClick(int16_t index) {
    int16_t v = CfgDispChOl;
    switch (index) {
    case 0: v ^= 1; break;
    case 10: v &= 0xF9; break;
    case 11: v = static_cast<int16_t>((v & 0xF9) | 2); break;
    case 12: v = static_cast<int16_t>((v & 0xF9) | 4); break;
    case 21: v ^= 8; break;
    case 31:
        if (WindowSlot* w = WindowIfUsed(CurrentWindow)) w->CharmHide ^= 1;
        break;
    default: break;
    }
    CfgDispChOl = v;
    QCoreApplication::processEvents();
    VoRedrawCross();
    const MenuPanelFacts panels = MenuPanelFactsRead();
    const MenuWindowFacts facts = MenuWindowFactsOf(CurrentWindow);
    // The open charm list is built again for the new look, as a program
    // re-selection: the panel stays open and no undo step is recorded.
    if (panels.LibraryShown && facts.ViewKind == kToolCharm) ToolReselect(kToolCharm, false);
}

void ObjectsOpClick(int16_t index) {
    static const int16_t bits[] = {1, 0, 8, 16, 32, 64};
    if (index < 0 || index > 5 || index == 1) return;
    CfgDispObOl = static_cast<int16_t>(CfgDispObOl ^ bits[index]);
    if (index == 0 || index == 2 || index == 5) VoRedrawCross();
}

void ObjectsHigOpClick(int16_t index) {
    if (index < 0 || index > 1) return;
    CfgDispObOl = static_cast<int16_t>(CfgDispObOl ^ (2 << index));
    VoRedrawCross();
}

void DspBSOpClick(int16_t index) {
    if (index >= 0 && index <= 2) CfgDspBck3D = index;
    else if (index >= 10 && index <= 13) CfgDspBckWd = static_cast<int16_t>(index - 10);
    else if (index == 20) CfgDspBScap = VoNot(CfgDspBScap);
    VoRedrawCross();
}

void DspCSOpClick(int16_t index) {
    if (index >= 0 && index <= 2) {
        CfgDispStyl = index;
    } else if (index == 3 || index == 4) {
        CfgDispStyl = 3;
        CfgDspByCol = index == 4 ? -1 : 0;
    } else if (index == 5) {
        CfgDispStyl = 4;
        auto obj = VoCurrentObject();
        const int16_t k = obj ? obj->ClassIsTyp(-1) : 0;
        const int16_t mode = k == 0 ? 6 : k == 2 ? 8 : k == 3 ? 9 : DialogKind;
        // Closed without a tile, the texture stays the one in use; the
        // look is set either way, and the views show it.
        const int16_t pick = VoChooseTexture(mode);
        if (pick != 0 && k == 0) CfgDispTsxC = static_cast<int16_t>(pick - 1);
        else if (pick != 0 && k == 2) CfgDispTsxK = static_cast<int16_t>(pick - 1);
        else if (pick != 0 && k == 3) CfgDispTsxL = static_cast<int16_t>(pick - 1);
    }
    VoPaletteDraw();
    VoRedrawCross();
}

void DspESOpClick(int16_t index) {
    if (index >= 0 && index <= 3) {
        CfgDspEmb3D = index;
    } else if (index >= 10 && index <= 13) {
        CfgDspEmbWd = static_cast<int16_t>(index - 10);
    } else if (index == 20) {
        if (auto qe = VoQuiltEditor()) {
            const int16_t b = qe->Behaviour(1);
            qe->Behaviour(21, (b & 2) ? 0 : -1);
            return;
        }
        CfgDspEmbSp = VoNot(CfgDspEmbSp);
    } else if (index == 21) {
        CfgDspEmbJs = VoNot(CfgDspEmbJs);
    } else if (index == 22) {
        CfgDspEmbCm = VoNot(CfgDspEmbCm);
    } else if (index >= 23 && index <= 27) {
        if (auto qe = WindowQeditor(CurrentWindow)) {
            const int16_t b = qe->Behaviour(1);
            qe->Behaviour(static_cast<int16_t>(index - 1), (b & (1 << (index - 21))) ? 0 : -1);
        }
        return;
    } else {
        return;
    }
    VoRedrawEmb(index == 21 ? 0x4000000 : 0);
}

void GridCSOpClick(int16_t index) {
    if (index >= 0 && index <= 4) {
        CfgDispGrdC = index;
        if (index != 0) CfgDfltGrdC = index;
        if (index == 4) {
            auto obj = VoCurrentObject();
            const int16_t k = obj ? obj->ClassIsTyp(-1) : 0;
            if (k != 1) {
                // Closed without a tile, the texture stays the one in use;
                // the grid is set either way, and the views show it.
                const int16_t pick = VoChooseTexture(k == 0 ? 5 : k == 2 ? 10 : 11);
                if (pick != 0 && k == 0) CfgDispTexC = pick;
                else if (pick != 0 && k == 2) CfgDispTexK = pick;
                else if (pick != 0) CfgDispTexL = pick;
            }
        }
    } else if (index == 10) {
        CfgDispCenC = VoNot(CfgDispCenC);
    }
    VoRedrawCross();
}

void GridCSOpOpClick(int16_t index) {
    CfgDispConC = index;
    VoRedrawCross();
}

void GridESOpClick(int16_t index) {
    bool texture = false;
    if (index >= 0 && index <= 4) {
        CfgDispGrdE = index;
        if (index != 0) CfgDfltGrdE = index;
    } else if (index == 10) {
        CfgDspEmbGa = VoNot(CfgDspEmbGa);
    } else if (index == 11) {
        CfgDspEmbCe = VoNot(CfgDspEmbCe);
    } else if (index == 20) {
        const int16_t pick = VoChooseTexture(7);
        if (pick == 0) return;
        const int16_t n = static_cast<int16_t>(pick - 1);
        CfgDspEmbBH = static_cast<int16_t>(n / 11);
        CfgDspEmbBB = static_cast<int16_t>(((n % 11) - 7) * 10);
        BackgroundPictureRefresh();
        texture = true;
    }
    VoRedrawEmb(texture ? 0x4000000 : 0);
}

void FadeOpClick(int16_t index) {
    if (index < 0 || index > 10) return;
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    auto obj = VoCurrentObject();
    if (!w || !obj) return;
    obj->UndoSave(12);
    w->UnderlayFade = static_cast<uint8_t>(index);
    Redraw(*obj, 0, 0);
}

void MountOpClick(int16_t index) {
    if (index < 0 || index > 1) return;
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    auto obj = VoCurrentObject();
    if (!w || !obj) return;
    obj->UndoSave(13);
    w->MountFlags = static_cast<uint8_t>((w->MountFlags & 0xF7) + (index == 1 ? 8 : 0));
    Redraw(*obj, 0, 0);
}

void MarkersOpClick(int16_t index) {
    if (index == 6) {
        MarkerOptions = static_cast<int16_t>(MarkerOptions ^ 1);
        return;
    }
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    auto obj = VoCurrentObject();
    if (!w || !obj) return;
    switch (index) {
    case 0: MarkerOp(*obj, 1, w->MarkerKind, 0, static_cast<float>(w->MarkerPos)); break;
    case 1: MarkerOp(*obj, 3, 0, w->MarkerIndex, 0.0f); break;
    case 2: MarkerOp(*obj, 4, w->MarkerKind, 0, 0.0f); break;
    default: break;
    }
}

namespace {

// Colour (op 5) or size (op 6) of the targeted marker, else the window's
// default for new markers.
void VoMarkerStyle(int16_t op, int16_t index) {
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    auto obj = VoCurrentObject();
    if (!w || !obj || index < 0 || index > 255) return;
    if (w->MarkerActive != 0) {
        MarkerOp(*obj, op, w->MarkerKind, w->MarkerIndex, static_cast<float>(index));
        return;
    }
    // The default of new markers is a setting of the window, not a change of
    // the pattern.
    (op == 5 ? w->MarkerColor : w->MarkerSize) = static_cast<uint8_t>(index);
    DrawMarkers(*obj, 1);
}

} // namespace

void MarkersOpCoClick(int16_t index) { VoMarkerStyle(5, index); }
void MarkersOpSiClick(int16_t index) { VoMarkerStyle(6, index); }

void DisplayTitleClick() {
    if (WindowCount() == 0) return;
    struct Sub {
        const char* Title;
        int16_t Code;
        const char* List;
    };
    static const Sub subs[] = {{"m_Zoom", -2, "m_ZoomOp"},    {"m_3DView", -3, "m_3DViewOp"},
                               {"m_Fade", -4, "m_FadeOp"},    {"m_Mount", -13, "m_MountOp"},
                               {"m_GridCS", -5, nullptr},     {"m_DspCS", -6, nullptr},
                               {"m_DspBS", -7, nullptr},      {"m_Beads", -11, nullptr},
                               {"m_Charms", -14, nullptr},    {"m_Objects", -15, nullptr},
                               {"m_GridES", -8, nullptr},     {"m_DspES", -9, nullptr},
                               {"m_Rulers", -10, nullptr}};
    for (const Sub& s : subs) {
        if (!MenuIsEnabled(s.Title, kMenuTitle)) continue;
        MenusUpdateState(s.Code);
        if (s.List) MenuPopupItemsShow(s.List, false);
    }
}

// ---------------------------------------------------------------------------
// View menu

void ViewClick(int16_t index) {
    if (index == 0) {
        if (CurrentWindow > 0) WindowFlagsSet(CurrentWindow, 0x20000, false);
    } else if (index == 2 || index == 3) {
        ForwardClick("m_View", index);
    }
}

void View1Click() { WholeViewShow(); }

void View2Click(int16_t index) {
    if (index == 1 && CurrentWindow > 0) WindowFlagsSet(CurrentWindow, 0x100000, false);
}

void View4Click(int16_t index) {
    if (index == 0 && CurrentWindow > 0) WindowFlagsSet(CurrentWindow, 0x200000, false);
}

void View5Click(int16_t index) {
    if (index != 2) return;
    SettingsDialogShow();
    const int16_t mode = DialogKind;
    if (mode == 0) return;
    BackgroundPictureRefresh();
    if (WindowCount() == 0) return;
    QCoreApplication::processEvents();
    WindowsFlagIf(mode, 0, 0);
    VoPaletteDraw();
    // The open specialty or library panel is built again with the new
    // settings: a program re-selection that keeps it open, records no undo
    // step and leaves the pointer where it is.
    const MenuPanelFacts panels = MenuPanelFactsRead();
    if (panels.SpecialtyShown) ToolReselect(kToolSpecialty);
    if (panels.LibraryShown) {
        const WindowSlot* w = WindowIfUsed(CurrentWindow);
        ToolReselect(w && w->Tool == kToolCharm ? kToolCharm : kToolMotif);
    }
}

void RulersOpClick(int16_t index) {
    if (index >= 0 && index <= 3) CfgDspRuler = index;
    else if (index >= 10 && index <= 14) CfgOriRuler = static_cast<int16_t>(index - 10);
    else if (index == 20) CfgStcRuler = 0;
    else if (index == 21) {
        CfgStcRuler = -1;
        CfgOriRuler = 0;
    }
    WindowsFlagIf(3, 0, 0);
}

void WindowTitleClick() {
    DialogShow(0);
}

// ---------------------------------------------------------------------------
// Option submenus

void UnitsClick(int16_t index) {
    if (index < 0 || index > 4) return;
    CfgDspUnits = index;
    WindowsFlagIf(3, 0, 0);
}

void RemindMeClick(int16_t index) {
    static const int16_t values[] = {0, 300, 600, 900, 1800, 2700, 3600};
    if (index >= 0 && index <= 6) CfgAutoSave = values[index];
}

void SecSaveClick(int16_t index) {
    static const int16_t values[] = {0, 90, 180, 300, 600};
    if (index >= 0 && index <= 4) CfgAuSv2Rec = values[index];
}

} // namespace tme
