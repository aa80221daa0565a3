// Pop-up commands that the pattern object carries out: the menu turns the
// item's index into a command id and hands it to the object's dispatcher.
// Also the wiring of every menu array to its handler.
#include "core/UI_Input.h"
#include "core/b_Dialogs.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_MenusBuild.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Numeric.h"

namespace tme {

int16_t ForwardCommandId(const std::string& menu, int16_t index) {
    int32_t base = -1;
    if (menu == "m_SelOp") base = index == 24 ? -1 : 0;
    else if (menu == "m_SelOpOp") base = index >= 0 && index <= 4 ? 4 : -1;
    else if (menu == "m_SelOpOpBd") base = 30;
    else if (menu == "m_SpecialtyOp") base = 200;
    else if (menu == "m_TextOp") base = index < 50 ? 400 : -1;
    else if (menu == "m_ZoomOp") base = 500;
    else if (menu == "m_SlowDly") base = 600;
    else if (menu == "m_View") return index == 2 ? 498 : index == 3 ? 499 : -1;
    if (base < 0) return -1;
    return Narrow16(static_cast<int64_t>(index) + base);
}

namespace {

void FwdSend(c_Object& object, int16_t id) {
    if (!MenuLinks.ObjectMenuClick) {
        MenuNotAvailable();
        return;
    }
    MenuLinks.ObjectMenuClick(object, id, std::string(), 0, 0, 0);
}

// Resize of the floating selection: the size dialog first; command 9 only
// when it was confirmed, the new size in DialogInts 0 and 1.
void FwdResize(c_Object& object) {
    const int16_t w = object.ClassSize(3);
    const int16_t h = object.ClassSize(4);
    const int16_t left = object.ClassSize(5);
    const int16_t top = object.ClassSize(6);
    const int16_t maxW = Narrow16(static_cast<int64_t>(PatWidth) - left + 1);
    const int16_t maxH = Narrow16(static_cast<int64_t>(PatHeight) - top + 1);
    InputSize(w, h, maxW, maxH);
    if (DialogKind != 0) FwdSend(object, 9);
}

} // namespace

void ForwardClick(const std::string& menu, int16_t index) {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj) return;
    if (menu == "m_SelOpOp" && index == 5) {
        FwdResize(*obj);
        return;
    }
    const int16_t id = ForwardCommandId(menu, index);
    if (id < 0) return;
    FwdSend(*obj, id);
}

void FileClick(int16_t index) {
    if (index == 99 && MenuLinks.Exit) {
        MenuLinks.Exit();
        return;
    }
    if (index == 3 || index == 4 || index == 10) return;  // they open their submenus
    if (!(MenuCommandLink && MenuCommandLink("m_FileOp", index))) MenuNotAvailable();
}

void MenusHandlersInstall() {
    auto forward = [](const char* menu) { MenuHandlerSet(menu, [menu](int16_t i) { ForwardClick(menu, i); }); };
    for (const char* m : {"m_SelOp", "m_SelOpOp", "m_SelOpOpBd", "m_SpecialtyOp", "m_TextOp", "m_ZoomOp", "m_SlowDly"})
        forward(m);
    MenuHandlerSet("m_FileOp", FileClick);
    MenuHandlerSet("m_FileMoreOp", FileMoreClick);
    MenuHandlerSet("m_FileFldOp", FileFolderClick);
    MenuHandlerSet("m_FileOpClp", FileClipboardClick);
    MenuHandlerSet("m_BeadsOp", BeadsOpClick);
    MenuHandlerSet("m_CharmsOp", CharmsOpClick);
    MenuHandlerSet("m_ObjectsOp", ObjectsOpClick);
    MenuHandlerSet("m_ObjectsHigOp", ObjectsHigOpClick);
    MenuHandlerSet("m_DspBSOp", DspBSOpClick);
    MenuHandlerSet("m_DspCSOp", DspCSOpClick);
    MenuHandlerSet("m_DspESOp", DspESOpClick);
    MenuHandlerSet("m_GridCSOp", GridCSOpClick);
    MenuHandlerSet("m_GridCSOpOp", GridCSOpOpClick);
    MenuHandlerSet("m_GridESOp", GridESOpClick);
    MenuHandlerSet("m_FadeOp", FadeOpClick);
    MenuHandlerSet("m_MountOp", MountOpClick);
    MenuHandlerSet("m_MarkersOp", MarkersOpClick);
    MenuHandlerSet("m_MarkersOpCo", MarkersOpCoClick);
    MenuHandlerSet("m_MarkersOpSi", MarkersOpSiClick);
    MenuHandlerSet("m_Display", [](int16_t) { DisplayTitleClick(); });
    MenuHandlerSet("m_Edition", [](int16_t) { EditionTitleClick(); });
    MenuHandlerSet("m_Tools", [](int16_t) { ToolsTitleClick(); });
    MenuHandlerSet("m_View", ViewClick);
    MenuHandlerSet("m_View1", [](int16_t) { View1Click(); });
    MenuHandlerSet("m_View2", View2Click);
    MenuHandlerSet("m_View4", View4Click);
    MenuHandlerSet("m_View5", View5Click);
    MenuHandlerSet("m_RulersOp", RulersOpClick);
    MenuHandlerSet("m_Window", [](int16_t) { WindowTitleClick(); });
    MenuHandlerSet("m_Units", UnitsClick);
    MenuHandlerSet("m_RemindMe", RemindMeClick);
    MenuHandlerSet("m_SecSave", SecSaveClick);
    MenuHandlerSet("n_FileOp", SimpleFileClick);
    MenuHandlerSet("n_View", [](int16_t) { SimpleViewTitleClick(); });
    MenuHandlerSet("n_ViewOp", SimpleViewClick);
    MenuHandlerSet("n_HelpOp", SimpleHelpClick);
    MenuHandlerSet("m_HelpOp", HelpClick);
    // The File and Help titles close the instant-hint window as they open.
    MenuHandlerSet("m_File", [](int16_t) { WindowTitleClick(); });
    MenuHandlerSet("m_Help", [](int16_t) { WindowTitleClick(); });
}

} // namespace tme
