// The menu state: the pop-up groups set before they open, the menu bar set by
// the main timer, the recent-file and language items.
#include "mainwindow/b_MenuState.h"
#include "pattern/b_ThreadStock.h"

#include <cmath>
#include <filesystem>

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include "core/SortedList.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_MenusBuild.h"
#include "mainwindow/b_PatternConversions.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_HandlerObjects.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_StitchesPanel.h"
#include "mainwindow/b_ToolPalette.h"
#include "platform/PictureBox.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "quilting/c_Qeditor.h"
#include "render/b_ShapeFiles.h"
#include "render/b_Zoom.h"

namespace tme {

namespace {

bool MstOn(int16_t v) { return v != 0; }

// The current window's record, null when none is open.
WindowSlot* MstWindow() { return WindowCount() > 0 ? WindowIfUsed(CurrentWindow) : nullptr; }

// Pattern kind of the current window (0 with none).
int16_t MstKind(const std::shared_ptr<c_Object>& obj) { return obj ? obj->ClassIsTyp(-1) : 0; }

void MstCheckRange(const char* name, int16_t first, int16_t last, int16_t value) {
    for (int16_t i = first; i <= last; ++i) MenuChecked(name, i, value == i);
}

void MstGroupObjects() {
    const int16_t v = CfgDispObOl;
    MenuChecked("m_ObjectsOp", 0, v & 1);
    MenuChecked("m_ObjectsHigOp", 0, v & 2);
    MenuChecked("m_ObjectsHigOp", 1, v & 4);
    MenuChecked("m_ObjectsOp", 2, v & 8);
    MenuChecked("m_ObjectsOp", 3, !(v & 16));
    MenuChecked("m_ObjectsOp", 4, !(v & 32));
    MenuChecked("m_ObjectsOp", 5, !(v & 64));
}

void MstGroupCharms() {
    const int16_t v = CfgDispChOl;
    MenuChecked("m_CharmsOp", 0, v & 1);
    for (int16_t i = 10; i <= 12; ++i) {
        MenuEnabled("m_CharmsOp", i, v & 1);
        MenuChecked("m_CharmsOp", i, (v & 6) == (i - 10) * 2);
    }
    MenuChecked("m_CharmsOp", 21, v & 8);
    const WindowSlot* w = MstWindow();
    MenuChecked("m_CharmsOp", 31, w && (w->CharmHide & 1));
}

void MstGroupMount() {
    const WindowSlot* w = MstWindow();
    const bool silhouette = w && (w->MountFlags & 8);
    MenuChecked("m_MountOp", 0, !silhouette);
    MenuChecked("m_MountOp", 1, silhouette);
}

void MstGroupSymmetry() {
    const WindowSlot* w = MstWindow();
    const int16_t bits = w ? w->Symmetry : 0;
    const int16_t s = bits & 15;
    MstCheckRange("m_SymmetryOp", 0, 3, s);
    MenuEnabled("m_SymmetryOp", 51, s > 0);
    MenuEnabled("m_SymmetryOp", 52, s > 0);
    MenuChecked("m_SymmetryOp", 52, bits & 16);
}

void MstGroupBeads() {
    MenuChecked("m_BeadsOp", 0, MstOn(CfgDispBdOl));
    MenuChecked("m_BeadsOp", 1, CfgSparkles & 4);
    for (int16_t i = 0; i <= 2; ++i) {
        MenuChecked("m_BeadsOp", static_cast<int16_t>(10 + i), (CfgSparkles & 3) == i);
        MenuEnabled("m_BeadsOp", static_cast<int16_t>(10 + i), CfgSparkles & 4);
    }
}

void MstGroupRulers() {
    MstCheckRange("m_RulersOp", 0, 3, CfgDspRuler);
    for (int16_t i = 10; i <= 14; ++i) MenuChecked("m_RulersOp", i, CfgOriRuler == i - 10);
    MenuEnabled("m_RulersOp", 11, !MstOn(CfgStcRuler));
    MenuChecked("m_RulersOp", 20, !MstOn(CfgStcRuler));
    MenuChecked("m_RulersOp", 21, MstOn(CfgStcRuler));
}

void MstGroupEmbStitches() {
    const WindowSlot* w = MstWindow();
    const bool q = w && w->QuiltMode != 0;
    int16_t b = 0;
    if (q)
        if (auto qe = WindowQeditor(CurrentWindow)) b = qe->Behaviour(1);
    for (int16_t i = 0; i <= 3; ++i) {
        MenuChecked("m_DspESOp", i, CfgDspEmb3D == i);
        MenuVisible("m_DspESOp", i, !q);
        MenuChecked("m_DspESOp", static_cast<int16_t>(10 + i), CfgDspEmbWd == i);
    }
    MenuVisible("m_DspESOp", 9, !q);
    MenuChecked("m_DspESOp", 20, q ? (b & 2) != 0 : MstOn(CfgDspEmbSp));
    MenuChecked("m_DspESOp", 21, MstOn(CfgDspEmbJs));
    MenuVisible("m_DspESOp", 21, !q);
    MenuChecked("m_DspESOp", 22, MstOn(CfgDspEmbCm));
    MenuVisible("m_DspESOp", 22, !q);
    const std::string parts = LangText(TextId(0x5C25));
    for (int16_t i = 23; i <= 27; ++i) {
        // Part i - 22 of the text, parts split at ";".
        std::string part;
        int16_t n = 1;
        for (char c : parts) {
            if (c == ';') ++n;
            else if (n == i - 22) part += c;
        }
        MenuCaption("m_DspESOp", i, part);
        MenuChecked("m_DspESOp", i, (b & (1 << (i - 21))) != 0);
        MenuVisible("m_DspESOp", i, q);
    }
}

void MstGroupEmbGrid() {
    MstCheckRange("m_GridESOp", 0, 4, CfgDispGrdE);
    MenuChecked("m_GridESOp", 10, MstOn(CfgDspEmbGa));
    MenuChecked("m_GridESOp", 11, MstOn(CfgDspEmbCe));
}

void MstGroupBackStitches() {
    MstCheckRange("m_DspBSOp", 0, 2, CfgDspBck3D);
    for (int16_t i = 10; i <= 13; ++i) MenuChecked("m_DspBSOp", i, CfgDspBckWd == i - 10);
    MenuChecked("m_DspBSOp", 20, MstOn(CfgDspBScap));
}

void MstGroupCrossStitches() {
    MstCheckRange("m_DspCSOp", 0, 2, CfgDispStyl);
    MenuChecked("m_DspCSOp", 3, CfgDispStyl == 3 && !MstOn(CfgDspByCol));
    MenuChecked("m_DspCSOp", 4, CfgDispStyl == 3 && MstOn(CfgDspByCol));
    MenuCaption("m_DspCSOp", 4, LangText(TextId(0x5B12)) + " (1,2,3)");
    MenuChecked("m_DspCSOp", 5, CfgDispStyl == 4);
}

void MstGroupCrossGrid() {
    MstCheckRange("m_GridCSOp", 0, 4, CfgDispGrdC);
    MenuEnabled("m_GridCSOp", 5, CfgDispGrdC == 4);
    for (int16_t i = 2; i <= 4; ++i) MenuCaption("m_GridCSOpOp", i, LangText(TextId(0x1063), std::to_string(i)));
    MstCheckRange("m_GridCSOpOp", 1, 5, CfgDispConC);
    MenuChecked("m_GridCSOp", 10, MstOn(CfgDispCenC));
}

void MstGroupFading() {
    const WindowSlot* w = MstWindow();
    const int16_t f = w ? w->UnderlayFade : 0;
    for (int16_t i = 0; i <= 10; ++i) {
        if (i >= 1 && i <= 9) MenuCaption("m_FadeOp", i, LangText(TextId(0x4042), std::to_string(i * 10)));
        MenuChecked("m_FadeOp", i, f == i);
    }
}

void Mst3DViews() {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    const bool bis = obj && obj->ClassIsBis(0) != 0;
    MenuEnabled("m_3DViewOp", 0, bis);
    MenuEnabled("m_3DViewOp", 1, bis);
    MstCheckRange("m_3DViewOpQu", 0, 2, CfgQualty3D);
}

void MstGroupZoom() {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    const bool e = obj && obj->ClassIsTyp(0) != 0;
    for (int16_t i : {0, 1, 24, 25, 26, 27, 28}) MenuVisible("m_ZoomOp", i, e);
    const int16_t z = obj ? ClassGetZoomID(*obj, 0.0f, -1) : -1;
    MstCheckRange("m_ZoomOp", 0, 28, z);
}

void MstGroupPalette() {
    const WindowSlot* w = MstWindow();
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    const int16_t k = MstKind(obj);
    const bool ne = k != 1;
    const bool ns = CfgDispStyl != 3;
    for (int16_t i : {4, 5, 6, 54}) MenuEnabled("m_PaletteOp", i, ne);
    MenuEnabled("m_PaletteOp", 51, ne && ns);
    MenuEnabled("m_PaletteOp", 52, ne && ns);
    const bool h = w && w->HighPen > 0;
    const int16_t c = obj ? obj->ClassHigh() : 0;
    MenuChecked("m_PalHigh", 0, !h);
    MenuChecked("m_PalHigh", 1, h && !(c & 1));
    MenuChecked("m_PalHigh", 2, h && (c & 1));
    MenuChecked("m_PaletteOp", 52, w && w->ShowSymbols != 0);
    MenuEnabled("m_PaletteOp", 53, k == 0 && ns);
    MenuChecked("m_PaletteOp", 53, w && w->ShowBlends != 0);
    MenuEnabled("m_PaletteOp", 63, k == 0);
    MstCheckRange("m_PalOrder", 0, 10, PalStripOrder);
    MstCheckRange("m_PaletteOpLgd", 0, 7, LegendOptions & 7);
    MenuChecked("m_PaletteOpLgd", 9, !(LegendOptions & 8));
    MenuChecked("m_PaletteOpLgd", 10, LegendOptions & 8);
}

void MstGroupSelection() {
    const WindowSlot* w = MstWindow();
    const int16_t f = w ? w->SelExclude : 0;
    const bool cs = w && w->CraftKind == 0;
    for (int16_t i = 0; i <= 3; ++i) MenuChecked("m_SelItemsOp", i, !(f & (1 << i)));
    MenuChecked("m_SelItemsOp", 5, f & 32);
    MstCheckRange("m_IslMode", 0, 1, IslandMode & 1);
    MenuEnabled("m_SelItemsOp", 51, true);
    for (int16_t i = 71; i <= 75; ++i) MenuEnabled("m_SelItemsOp", i, cs);
    for (int16_t i = 0; i <= 2; ++i) MenuCaption("m_SelItemsOpVP", i, LangText(TextId(0x154E), MenuSizeFactorText(i)));
}

void MstGroupBackStitchMode() {
    const int16_t m = BackStitchMode;
    MenuChecked("m_BSmode", 0, m == 1);
    MenuChecked("m_BSmode", 1, m == 2);
    MenuChecked("m_BSmode", 10, m == 0);
    for (int16_t i = 11; i <= 15; ++i) MenuChecked("m_BSmode", i, m == i - 8);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    const bool bs = obj && obj->ClassHasBS(-1) != 0;
    for (int16_t i = 90; i <= 93; ++i) MenuEnabled("m_BSmode", i, bs);
}

void MstGroupFill() {
    const WindowSlot* w = MstWindow();
    bool plain = false;
    if (w && w->CurPen >= 0 && static_cast<size_t>(w->CurPen) < Pens.size()) plain = Pens[w->CurPen].Kind[1] == 0;
    MenuEnabled("m_FillOp", 1, plain);
}

void MstGroupPicker() {
    const int16_t p = PickerUnderlayMode;
    MstCheckRange("m_PickerOpUnl", 0, 2, p & 127);
    MenuChecked("m_PickerOpUnl", 50, p & 128);
    MenuEnabled("m_PickerOpUnl", 50, (p & 127) > 0);
}

} // namespace

std::string MenuSizeFactorText(int16_t code) {
    const double f = std::nearbyint(SizeCodeFactor(code) * 10.0) / 10.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", f);
    std::string s = buf;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

MenuWindowFacts MenuWindowFactsOf(int16_t slot) {
    MenuWindowFacts f;
    const WindowSlot* w = WindowIfUsed(slot);
    if (!w) return f;
    f.PasteBits = w->ZpsState;
    if (slot == CurrentWindow) f.ViewKind = CurrentViewKind();
    return f;
}

void MenusUpdateState(int16_t code) {
    switch (code) {
    case -15: MstGroupObjects(); break;
    case -14: MstGroupCharms(); break;
    case -13: MstGroupMount(); break;
    case -12: MstGroupSymmetry(); break;
    case -11: MstGroupBeads(); break;
    case -10: MstGroupRulers(); break;
    case -9: MstGroupEmbStitches(); break;
    case -8: MstGroupEmbGrid(); break;
    case -7: MstGroupBackStitches(); break;
    case -6: MstGroupCrossStitches(); break;
    case -5: MstGroupCrossGrid(); break;
    case -4: MstGroupFading(); break;
    case -3: Mst3DViews(); break;
    case -2: MstGroupZoom(); break;
    case -1: MstGroupPalette(); break;
    case 0: MstGroupSelection(); break;
    case 1: MstGroupBackStitchMode(); break;
    case 13: MstGroupFill(); break;
    case 14: MstGroupPicker(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Kept by the main timer

namespace {

struct MstTick {
    int16_t N = 0;
    bool HasWindow = false;
    bool QuiltFree = false;
    int16_t Kind = 0;
    WindowSlot* Win = nullptr;
    std::shared_ptr<c_Object> Obj;
};

MstTick MstTickValues() {
    MstTick t;
    t.N = WindowCount();
    t.HasWindow = t.N > 0;
    if (!t.HasWindow) return t;
    t.Win = WindowIfUsed(CurrentWindow);
    t.QuiltFree = t.Win && t.Win->QuiltMode == 0;
    t.Obj = ObjectOfWindowIfAny(CurrentWindow);
    t.Kind = MstKind(t.Obj);
    return t;
}

MenuPanelFacts MstPanels() { return MenuPanelFactsRead(); }

bool MstClipboardPicture() {
    if (ClipboardHasPictureLink) return ClipboardHasPictureLink();
    const QClipboard* cb = QGuiApplication::clipboard();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    return data && data->hasImage();
}

} // namespace

MenuPanelFacts MenuPanelFactsRead() {
    MenuPanelFacts f;
    if (!Panels) return f;
    const auto shown = [](const QWidget* w) { return w && !w->isHidden(); };
    f.ToolPaletteShown = shown(Panels->pPal);
    f.AvailShown = shown(Panels->AvPanel);
    f.PropsShown = shown(Panels->CpPanel);
    f.SpecialtyShown = shown(Panels->CsPanel);
    if (SpecialtySel >= 1 && static_cast<size_t>(SpecialtySel) < SpecialtyFiles.size())
        f.SpecialtyOwnFile = SpecialtyIsUserFile(SpecialtyFiles[static_cast<size_t>(SpecialtySel)]);
    f.LibraryShown = shown(Panels->LbPanel);
    if (Panels->LbFil && Panels->LbFil->currentIndex() >= 0)
        f.LibraryOwnItem = Panels->LbFil->currentData().toInt() == 2;
    f.TextShown = shown(Panels->TxPanel);
    if (Panels->TxStf && Panels->TxStf->isEnabled() && Panels->TxStf->currentItem())
        f.OwnFontSelected = Panels->TxStf->currentItem()->data(Qt::UserRole).toInt() == 2;
    return f;
}

void MenuTickPanelsApply(const MenuTickPanels& p) {
    if (!Panels) return;
    bool moved = false;
    const auto show = [&moved](QWidget* w, bool on) {
        if (!w || w->isHidden() != on) return;
        w->setVisible(on);
        moved = true;
    };
    show(Panels->UpPanel, p.UpPanelVisible);
    if (Panels->UpPanel && Panels->UpPanel->isEnabled() != p.UpPanelEnabled) Panels->UpPanel->setEnabled(p.UpPanelEnabled);
    show(Panels->pPal, p.ToolPaletteVisible);
    show(Panels->cPal, p.ColourStripVisible);
    if (!moved) return;
    PanelsPlace();
    // Strips that come into sight show the current window's tools and
    // pens at once, not at the next layout of the window.
    if (p.ToolPaletteVisible || p.ColourStripVisible) {
        if (WindowCount() > 0 && CurrentWindow > 0) {
            ToolPaletteDraw();
            ColourPaletteDraw(0);
        }
    }
}

void MenusTickState() {
    const MstTick t = MstTickValues();
    // Undo
    bool undo = false;
    if (t.HasWindow && t.Win) {
        if (t.QuiltFree) undo = (t.Win->UpdateFlags & 64) != 0;
        else if (auto qe = WindowQeditor(CurrentWindow)) undo = qe->ClassHasUndo();
    }
    MenuEnabled("m_Edit", 0, undo);
    // Redo: while the pattern has a step that it gives back.
    MenuEnabled("m_Edit", 3, t.HasWindow && t.QuiltFree && t.Obj && t.Obj->UndoRedoAvailable());

    {
        MenuTickPanels p;
        p.UpPanelVisible = t.HasWindow;
        p.UpPanelEnabled = !HelpWindowActive;
        p.ToolPaletteVisible = t.HasWindow && !MstOn(CfgTinyGUI);
        p.ColourStripVisible = t.HasWindow;
        MenuTickPanelsApply(p);
    }
    const bool tiny = MstOn(CfgTinyGUI);
    for (const char* s : {"n_File", "n_View", "n_Help"}) MenuVisible(s, kMenuTitle, tiny);
    if (t.HasWindow) {
        const bool x = !(t.Obj && t.Obj->ClassIsTyp(0));
        // The group that becomes visible first, so the menu never empties.
        auto group = [](bool first, bool on) {
            for (int16_t i = first ? 0 : 50; i <= (first ? 4 : 56); ++i) MenuVisible("n_ViewOp", i, on);
        };
        if (x) {
            group(true, true);
            group(false, false);
        } else {
            group(false, true);
            group(true, false);
        }
    }
    for (const char* s : {"m_File", "m_Edition", "m_Display", "m_Tools"}) MenuVisible(s, kMenuTitle, !tiny);
    int16_t c = t.N + HelpWindowCount;
    for (int i : {1, 2, 3, 7}) c = static_cast<int16_t>(c + (DialogOpen[i] != 0 ? 1 : 0));
    MenuVisible("m_Window", kMenuTitle, c > 0 && !tiny);
    for (int16_t i = 0; i <= 3; ++i) MenuEnabled("m_WindowOp", i, c > 1);
    MenuVisible("m_Help", kMenuTitle, !tiny);
}

void MenusSecondState() {
    const MstTick t = MstTickValues();
    const bool hw = t.HasWindow;
    const bool qf = t.QuiltFree;
    if (MstOn(CfgTinyGUI)) {
        MenuEnabled("n_FileOp", 1, hw);
        MenuEnabled("n_View", kMenuTitle, hw);
        MstCheckRange("n_ViewOp", 0, 4, SimpleViewMode);
        MenuChecked("n_ViewOp", 51, CfgDispGrdE >= 1);
        MenuChecked("n_ViewOp", 53, CfgDspEmb3D == 0);
        MenuChecked("n_ViewOp", 54, CfgDspEmb3D == 1);
        MenuChecked("n_ViewOp", 56, MstOn(CfgDspEmbJs));
        MenuChecked("n_ViewOp", 97, MstOn(t.Kind == 1 ? CfgDspEmbCe : CfgDispCenC));
    }
    // Clipboard
    bool clipObject = false;
    if (ClipboardSlot > 0) {
        if (ObjectTable.Allocated() && ClipboardSlot <= ObjectTableCount) {
            const ObjectSlot& slot = ObjectTable[ClipboardSlot];
            clipObject = slot.InUse != 0 && slot.FloatKind == 0;
        }
    }
    MenuEnabled("m_FileOp", 1, clipObject);
    MenuEnabled("m_FileMoreOp", 11, MstClipboardPicture());

    // Capability flags
    std::array<bool, 12> flag{};
    if (hw && t.Win) {
        flag[2] = !t.Win->FileName.empty() && (t.Win->UpdateFlags & 128) != 0;
        flag[4] = t.Kind == 0 || t.Kind == 3;
        flag[5] = t.Kind == 0 || t.Kind == 2;
        flag[6] = t.Kind == 2 || t.Kind == 3;
        flag[11] = t.Obj && t.Obj->ClassIsTyp(1) != 0;
        if (t.Obj && t.Obj->ClassIsTyp(2) != 0) flag[10] = t.Win->QuiltMode == 0;
        else flag[10] = !flag[11];
    }
    MenuEnabled("m_FileOp", 6, hw && flag[2] && qf);
    MenuEnabled("m_FileOp", 7, hw && qf);
    MenuEnabled("m_FileOp", 9, hw && qf);
    MenuEnabled("n_FileOp", 2, hw);
    MenuEnabled("m_FileOp", 10, hw);
    MenuEnabled("m_FileOp", 11, hw && qf);
    // A pattern opened read-only is not converted: its conversions are grey.
    const bool convert = hw && !PatternConvertRefused(CurrentWindow);
    MenuEnabled("m_FileOp", 90, convert && flag[6]);
    MenuEnabled("m_FileOp", 91, convert && flag[10]);
    MenuEnabled("m_FileOp", 92, convert && flag[4]);
    MenuEnabled("m_FileOp", 93, convert && flag[5]);
    MenuEnabled("m_FileOp", 94, convert && flag[11]);
    MenuEnabled("m_FileOp", 96, hw);

    if (RecentChanged[0]) RecentFoldersMenuFill();
    if (RecentChanged[1]) RecentFilesMenuFill();

    // Edit and panel pop-ups
    bool src = false;
    int16_t sel = 0;
    if (hw && t.Obj) {
        src = t.Obj->ClassIsSrc(0) == 0;
        sel = t.Obj->ClassIsSel();
    }
    const MenuPanelFacts panels = MstPanels();
    const MenuWindowFacts facts = hw ? MenuWindowFactsOf(CurrentWindow) : MenuWindowFacts{};
    MenuEnabled("m_Edit", 2, hw && t.Kind != 1 && src);
    MenuEnabled("m_SelItems", kMenuTitle, hw && t.Kind != 1 && src);
    MenuEnabled("m_Selection", kMenuTitle, hw && sel == 1);
    MenuEnabled("m_Object", kMenuTitle, hw && sel == 2);
    MenuEnabled("m_SpecialtyPnl", kMenuTitle, panels.SpecialtyShown && panels.SpecialtyOwnFile);
    MenuEnabled("m_LibraryPnl", kMenuTitle,
                panels.LibraryShown && (!hw || (facts.ViewKind == 10 && panels.LibraryOwnItem)));
    MenuEnabled("m_Charm", kMenuTitle, hw && sel == 3);
    MenuEnabled("m_StitchedFont", kMenuTitle, panels.TextShown && panels.OwnFontSelected);
    MenuEnabled("m_Palette", kMenuTitle, hw);
    MenuEnabled("m_AvailCol", kMenuTitle, panels.AvailShown);
    MenuEnabled("m_EmbEdit", kMenuTitle, hw && t.Kind == 1 && qf);
    MenuEnabled("m_Edit2", 1, hw && src);
    MenuEnabled("m_Edit2", 2, hw && src);
    MenuEnabled("m_Edit2", 11, (facts.PasteBits & 1) && qf);
    MenuEnabled("m_Edit2", 12, (facts.PasteBits & 2) && qf);

    // View menu
    const bool whole = hw && t.Win ? (t.Win->UpdateFlags & 32) == 0 : true;
    MenuEnabled("m_View", 0, hw && whole);
    MenuEnabled("m_View", 2, hw);
    MenuEnabled("m_View", 3, hw);
    MenuEnabled("m_Zoom", kMenuTitle, hw);
    MenuEnabled("m_3DView", kMenuTitle, hw && qf);
    MenuEnabled("m_View1", kMenuTitle, hw && qf);
    MenuEnabled("n_ViewOp", 99, hw);
    MenuEnabled("m_View2", 1, hw && t.Win && t.Win->UnderlayMode == 0);
    MenuEnabled("m_Fade", kMenuTitle, hw && t.Win && !t.Win->PicNames[0].empty());
    MenuEnabled("m_Mount", kMenuTitle, hw && t.Win && !t.Win->MountShape.empty());
    for (const char* s : {"m_GridCS", "m_DspCS", "m_DspBS", "m_Beads", "m_Charms", "m_Objects", "m_GridES",
                          "m_DspES", "m_Rulers"})
        MenuEnabled(s, kMenuTitle, hw);
    MenuEnabled("m_GridESOp", 10, qf);
    MenuEnabled("m_GridESOp", 11, qf);
    for (int16_t i : {0, 1, 2, 3, 21, 22}) MenuEnabled("m_DspESOp", i, qf);
    MenuEnabled("m_View4", 0, hw && t.Kind == 1);

    // Options
    MenuChecked("m_OptionsStart", 0, MstOn(CfgWinFadit));
    MenuChecked("m_OptionsStart", 1, MstOn(CfgWelcomeW));
    MenuChecked("m_OptionsStart", 2, MstOn(CfgAutoChk));
    MstCheckRange("m_OptionsStartDo", 0, 9, CfgStartDlg);
    for (int16_t i = 0; i < LanguageItemCount; ++i)
        MenuChecked("m_OptionsLang", i, MenuCaptionOf("m_OptionsLang", i) == CfgLanguage);
    MenuChecked("m_OptionsLang", 99, MstOn(CfgLngCmpl));
    for (int16_t i = 0; i <= 10; ++i) MenuChecked("m_OptionsBehave", i, (CfgBehavior & (1 << i)) != 0);
    MenuChecked("m_OptionsBehave", 11, (CfgBehavior & 2048) == 0);
    MenuChecked("m_OptionsBehave", 40, MstOn(CfgStandPal));
    MenuChecked("m_OptionsBehave", 42, MstOn(CfgTxtEdit));
    MenuChecked("m_InZip", 0, CfgFromZip == 0);
    MenuChecked("m_InZip", 1, CfgFromZip == 1);
    const int16_t secs[] = {0, 90, 180, 300, 600};
    for (int16_t i = 0; i <= 4; ++i) MenuChecked("m_SecSave", i, CfgAuSv2Rec == secs[i]);
    MenuChecked("m_OptionsBehave", 60, MstOn(CfgMkBackup));
    const int16_t remind[] = {0, 300, 600, 900, 1800, 2700, 3600};
    for (int16_t i = 0; i <= 6; ++i) MenuChecked("m_RemindMe", i, CfgAutoSave == remind[i]);
    MenuChecked("m_OptionsBehave", 62, MstOn(CfgEmbdFnt));
    MenuChecked("m_OptionsBehave", 63, MstOn(CfgEncrypt));
    MenuChecked("m_OptionsBehave", 64, MstOn(CfgEmbSvPDF));
    MenuChecked("m_OptionsBehave", 80, MstOn(CfgDispReFp));
    MenuChecked("m_OptionsBehave", 89, CfgBufferiz & 1);
    MenuChecked("m_OptionsBehave", 91, MstOn(CfgShwHKeys));
    MenuChecked("m_OptionsBehave", 92, MstOn(CfgPlaySnds));
    MenuChecked("m_OptionsBehave", 93, MstOn(CfgDspClock));
    MstCheckRange("m_Units", 0, 4, CfgDspUnits);
    MstCheckRange("m_SkinOp", 0, 4, CfgSkinTyp);

    // Tools and Help
    MenuEnabled("m_ToolsOp", 1, hw);
    MenuEnabled("m_ToolsMoreOp", 0, true);
    MenuEnabled("m_ToolsMoreOp", 1, true);
    MenuEnabled("m_ToolsMoreOp", 2, !FolderCompanion.empty());
    MenuEnabled("m_ToolsMoreOp", 3, !FolderCompanion.empty());
    MenuEnabled("m_HelpOp", 0, DialogOpen[2] == 0);
    MenuChecked("m_HelpOp", 2, MstOn(CfgPopHelp));
    MenuChecked("m_HelpOp", 3, MstOn(CfgDownPanl));
    MenuChecked("n_HelpOp", 1, MstOn(CfgDownPanl));
    MenuEnabled("m_HelpOp", 4, DialogOpen[7] == 0);
    MenuEnabled("m_HelpOp", 98, !HistoryWindowOpen);
    MenuEnabled("m_HelpOp", 99, DialogOpen[3] == 0);
}

void PalettePopupState() {
    const MenuPanelFacts panels = MstPanels();
    MenuEnabled("m_PaletteOp", 0, !panels.AvailShown);
    MenuEnabled("m_PaletteOp", 1, !panels.PropsShown);
    const bool stock = StockFileExists();
    MenuEnabled("m_PaletteOp", 8, stock);
    MenuEnabled("m_PaletteOp", 64, stock);
}

void MenusTimerTick() {
    MenusTickState();
    if (TickPhase == 19) MenusSecondState();
    PalettePopupState();
}

// ---------------------------------------------------------------------------
// Recent lists and languages

void RecentFoldersMenuFill() {
    bool any = false;
    for (int16_t i = 0; i < kRecentEntries; ++i) {
        const std::string& e = RecentList[i];
        if (e.empty()) {
            MenuVisible("m_FileFldOp", i, false);
            continue;
        }
        int16_t filter = 0;
        try {
            filter = static_cast<int16_t>(std::stoi(e.substr(0, 2)));
        } catch (...) {
            filter = 0;
        }
        const std::string path = e.size() > 2 ? e.substr(2) : std::string();
        const std::string caption = std::string(MstOn(CfgShwHKeys) ? "&" : "") + std::to_string(i + 1) + "  " +
                                    MenuCaptionEscape(FolderDisplayName(path, false), 1) + "  =>  " +
                                    MenuCaptionEscape(FileFilter(-2, false, filter), 1);
        MenuCaption("m_FileFldOp", i, caption);
        MenuVisible("m_FileFldOp", i, true);
        any = true;
    }
    MenuEnabled("m_FileFldOp", 8, any);
    RecentChanged[0] = false;
}

void RecentFilesMenuFill() {
    bool any = false;
    for (int16_t i = 0; i < kRecentEntries; ++i) {
        const std::string& e = RecentList[kRecentEntries + i];
        const auto idx = static_cast<int16_t>(101 + i);
        if (e.empty()) {
            MenuVisible("m_FileOp", idx, false);
            continue;
        }
        const std::string shown = MstOn(CfgDispReFp) ? FolderDisplayName(e, true) : FilePart(1, e);
        MenuCaption("m_FileOp", idx,
                    std::string(MstOn(CfgShwHKeys) ? "&" : "") + std::to_string(i + 1) + "  " +
                        MenuCaptionEscape(shown, 1));
        MenuVisible("m_FileOp", idx, true);
        any = true;
    }
    MenuVisible("m_FileOp", 100, any);
    MenuVisible("m_FileOp", 109, any);
    RecentChanged[1] = false;
}

void LanguageMenuFill() {
    QMenu* menu = MenuList("m_OptionsLang");
    if (!menu) return;
    for (int16_t i = 0; i < LanguageItemCount; ++i) MenuRemove("m_OptionsLang", i);
    SortedList names;
    SortedListRef ref(names);
    LangListFiles(ref, std::string());
    QAction* before = MenuItem("m_OptionsLang", 98);
    int16_t n = 0;
    for (int32_t k = 0; k < names.ListCount() && n < 98; ++k, ++n) {
        auto* a = new QAction(menu);
        menu->insertAction(before, a);
        MenuRegister("m_OptionsLang", n, a, 0);
        MenuCaption("m_OptionsLang", n, names.List(k));
    }
    LanguageItemCount = n;
}

} // namespace tme
