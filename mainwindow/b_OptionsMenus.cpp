// The Options submenus of the Tools menu.
#include "mainwindow/b_OptionsMenus.h"

#include <cstdlib>
#include <filesystem>

#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_MenuItems.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Recent.h"
#include "mainwindow/UI_Browser.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_ColourProps.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Pages.h"
#include "mainwindow/b_PaletteCommands.h"
#include "mainwindow/b_AvailColours.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

int16_t OmNot(int16_t v) { return v != 0 ? int16_t(0) : int16_t(-1); }

bool OmShown(const QWidget* w) { return w && !w->isHidden(); }

void OmRecentDirty() { RecentChanged = {true, true}; }

} // namespace

void OptionsBehaveClick(int16_t index) {
    if (index >= 0 && index <= 11) {
        CfgBehavior = static_cast<int16_t>(CfgBehavior ^ (1 << index));
        if (index == 9) WindowsFlagIf(1, 0, 0);
        return;
    }
    switch (index) {
    case 40: CfgStandPal = OmNot(CfgStandPal); break;
    case 42: CfgTxtEdit = OmNot(CfgTxtEdit); break;
    case 60: CfgMkBackup = OmNot(CfgMkBackup); break;
    case 62: CfgEmbdFnt = OmNot(CfgEmbdFnt); break;
    case 64: CfgEmbSvPDF = OmNot(CfgEmbSvPDF); break;
    case 63:
        CfgEncrypt = OmNot(CfgEncrypt);
        if (CfgEncrypt != 0) TellMe(-40, std::string());
        break;
    case 80:
        CfgDispReFp = OmNot(CfgDispReFp);
        OmRecentDirty();
        break;
    case 89:
        CfgBufferiz = static_cast<int16_t>(CfgBufferiz ^ 1);
        // Without the cache the kept pictures of every object go.
        if ((CfgBufferiz & 1) == 0)
            for (int16_t i = 1; i <= ObjectTableCount; ++i)
                for (QImage& p : ObjectTable[static_cast<size_t>(i)].Pics) p = QImage();
        break;
    case 91:
        CfgShwHKeys = OmNot(CfgShwHKeys);
        OmRecentDirty();
        if (UI_Main* w = MainWindowOf()) FormSkinApply(w);
        if (WindowCount() > 0) {
            ToolPaletteDraw();
            ColourPaletteDraw(0);
        }
        break;
    case 92: CfgPlaySnds = OmNot(CfgPlaySnds); break;
    case 93:
        CfgDspClock = OmNot(CfgDspClock);
        if (Panels && Panels->Clock) Panels->Clock->setVisible(CfgDspClock != 0);
        if (WindowCount() > 0) ColourPaletteDraw(0);
        break;
    default: break;
    }
}

void InZipClick(int16_t index) {
    if (index == 0 || index == 1) CfgFromZip = index;
}

void OptionsLangClick(int16_t index) {
    if (index == 99) {
        CfgLngCmpl = OmNot(CfgLngCmpl);
        if (CfgLngCmpl != 0) {
            LangLoad();
        } else if (!FolderUser.empty()) {
            // The binary caches of the language files go; errors are ignored.
            std::error_code ec;
            for (std::filesystem::directory_iterator it(SysFsPath(FolderUser), ec), end; !ec && it != end;
                 it.increment(ec)) {
                const std::filesystem::path& p = it->path();
                std::error_code e2;
                if (p.extension() == ".lnx" && it->is_regular_file(e2)) std::filesystem::remove(p, e2);
            }
        }
        return;
    }
    if (index == 101) {
        TellMe(-30, std::string());
        return;
    }
    if (index < 0 || index >= LanguageItemCount) return;
    const std::string name = MenuCaptionOf("m_OptionsLang", index);
    if (name.empty()) return;
    CfgLanguage = name;
    LangLoad();
    CfgDspUnits = static_cast<int16_t>(std::atoi(LangText(0x0FFD).c_str()));
    if (UI_Main* w = MainWindowOf()) FormSkinApply(w);
    if (Panels) {
        if (OmShown(Panels->AvPanel)) {
            PaletteOpClick(0);
            AvailPalMenuFill();
        }
        if (OmShown(Panels->CpPanel)) PaletteOpClick(1);
    }
    OmRecentDirty();
    // The pages open in their own windows speak the new language.
    HelpPagesRebuild();
    if (Panels && OmShown(Panels->DnPanel)) SitesListBuild();
    BrowserFlags = static_cast<int16_t>(BrowserFlags | 128);
    if (WindowCount() == 0) return;
    WindowFlagsSet(CurrentWindow, 0x10, false);
    // The panel of the current placing tool is filled again in the new
    // language, as a press on its button would fill it.
    if (Panels) {
        const WindowSlot* w = WindowIfUsed(CurrentWindow);
        const int16_t tool = w ? w->Tool : int16_t(0);
        if (OmShown(Panels->LbPanel) && (tool == kToolMotif || tool == kToolCharm)) ToolReselect(tool);
        else if (OmShown(Panels->TxPanel) && tool == kToolText) ToolReselect(tool);
    }
    SymbolsPanelRefresh(true);
    for (int16_t s = 1; s <= WindowSlotCount; ++s)
        if (s != CurrentWindow && WindowIfUsed(s)) WindowFlagsSet(s, 0x10, false);
    ToolPaletteDraw();
    ColourPaletteDraw(0);
}

void OptionsStartClick(int16_t index) {
    switch (index) {
    case 0: CfgWinFadit = OmNot(CfgWinFadit); break;
    case 1: CfgWelcomeW = OmNot(CfgWelcomeW); break;
    case 2: CfgAutoChk = OmNot(CfgAutoChk); break;
    default: break;
    }
}

void OptionsStartDoClick(int16_t index) {
    if (index >= 0 && index <= 9) CfgStartDlg = index;
}

void OptionsMenusInstall() {
    MenuHandlerSet("m_OptionsBehave", OptionsBehaveClick);
    MenuHandlerSet("m_InZip", InZipClick);
    MenuHandlerSet("m_OptionsLang", OptionsLangClick);
    MenuHandlerSet("m_OptionsStart", OptionsStartClick);
    MenuHandlerSet("m_OptionsStartDo", OptionsStartDoClick);
}

} // namespace tme
