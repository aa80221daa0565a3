// The menus of the simple interface: three small menus whose items mostly
// run a command of the full menus, a few display modes of their own and the
// switch back to the full interface.
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"

namespace tme {

namespace {

int16_t SimNot(int16_t v) { return v != 0 ? 0 : -1; }

void SimPaletteDraw() { ColourPaletteDraw(0); }

} // namespace

std::string SimpleInformationText(const c_Object& object) {
    std::string text = LangText(TextId(0x400C)) + LineBreak + object.ClassPropInfo() + LineBreak + LineBreak +
                       LangText(TextId(0x4009));
    const std::string info = object.ClassInfoInfo(0);
    if (!info.empty()) text += LineBreak + info;
    return text;
}

void SimpleFileClick(int16_t index) {
    switch (index) {
    case 0: MenuClick("m_FileOp", 2); break;
    case 1:
        if (auto obj = ObjectOfWindowIfAny(CurrentWindow)) TellMe(-100, SimpleInformationText(*obj));
        break;
    case 2: MenuClick("m_FileOp", 9); break;
    case 99: MenuClick("m_FileOp", 99); break;
    default: break;
    }
}

void SimpleViewTitleClick() {
    if (WindowCount() == 0) return;
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj || obj->ClassIsTyp(0) != 0) return;
    MenuCaption("n_ViewOp", 1, LangText(TextId(0x5B11)) + " + " + LangText(TextId(0x5B14)));
    MenuCaption("n_ViewOp", 3, LangText(TextId(0x5B12)) + " (1,2,3)");
}

void SimpleViewClick(int16_t index) {
    if (WindowCount() == 0) return;
    if (index >= 0 && index <= 4) SimpleViewMode = index;
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    const bool ne = !(obj && obj->ClassIsTyp(0) != 0);
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    int32_t extra = 0;
    switch (index) {
    case 0:
    case 1:
        CfgDispGrdC = 3;
        CfgDfltGrdC = 3;
        CfgDispStyl = 0;
        CfgDspByCol = 0;
        if (w) w->ShowSymbols = index == 1 ? 1 : 0;
        break;
    case 2:
    case 3:
        CfgDspByCol = index == 3 ? -1 : 0;
        CfgDispGrdC = 3;
        CfgDfltGrdC = 3;
        CfgDispStyl = 3;
        break;
    case 4:
        CfgDispGrdC = 4;
        CfgDfltGrdC = 4;
        CfgDispStyl = 4;
        if (w) w->ShowSymbols = 0;
        CfgDispTexC = 23;
        CfgDispTsxC = 5;
        break;
    case 50: MenuClick("m_GridESOp", 20); return;
    case 51: CfgDispGrdE = CfgDispGrdE > 0 ? 0 : 3; break;
    case 53:
        CfgDspEmb3D = 0;
        extra = 0x4000000;
        break;
    case 54:
        CfgDspEmb3D = 1;
        extra = 0x4000000;
        break;
    case 56:
        CfgDspEmbJs = SimNot(CfgDspEmbJs);
        extra = 0x4000000;
        break;
    case 97:
        if (ne) CfgDispCenC = SimNot(CfgDispCenC);
        else CfgDspEmbCe = SimNot(CfgDspEmbCe);
        break;
    case 99: MenuClick("m_View1", kMenuTitle); return;
    default: break;
    }
    WindowsFlagIf(ne ? 1 : 2, extra, extra);
    SimPaletteDraw();
}

void SimpleHelpClick(int16_t index) {
    switch (index) {
    case 0: MenuClick("m_HelpOp", 1); break;
    case 1: MenuClick("m_HelpOp", 3); break;
    case 11: MenuClick("m_HelpOp", 11); break;
    case 12: MenuClick("m_HelpOp", 12); break;
    case 13:
        if (AskMe(24, 0) != kAnswerConfirm) return;
        CfgTinyGUI = 0;
        PanelCursorsSet();
        if (WindowCount() > 0) {
            WindowFlagsSet(CurrentWindow, 0x100, false);
            SimPaletteDraw();
        }
        break;
    case 99: MenuClick("m_HelpOp", 99); break;
    default: break;
    }
}

void SimpleDisplayReset() {
    CfgDispGrdC = 3;
    CfgDispStyl = 0;
    CfgDspByCol = 0;
    SimpleViewMode = (CfgBehavior & 4) ? 1 : 0;
    CfgDispGrdE = 0;
    CfgDspEmbGa = -1;
    CfgDspEmb3D = 0;
    CfgDspEmbWd = 1;
    CfgDspEmbSp = 0;
    CfgDspEmbJs = 0;
    CfgDspEmbCm = 0;
}

} // namespace tme
