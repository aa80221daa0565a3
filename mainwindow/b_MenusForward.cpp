// Pop-up commands that the pattern object carries out: the menu turns the
// item's index into a command id and hands it to the object's dispatcher.
// Also the wiring of every menu array to its handler.
#include "core/UI_Input.h"
#include "core/b_Dialogs.h"
#include "dialogs/UI_MyCharmSt.h"
#include "dialogs/UI_ObjRep.h"
#include "dialogs/b_ChooserCommands.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_CharmCommands.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_PaletteMenus.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_MenusBuild.h"
#include "mainwindow/b_OptionsMenus.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_ToolMenus.h"
#include "mainwindow/b_UserFiles.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "quilting/UI_QltPanel.h"

#include <QCoreApplication>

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
    // The context menus of the pattern view.
    else if (menu == "m_BsEdOp") base = index == 2 || index >= 98 ? -1 : 50;
    else if (menu == "m_BsStOp") base = 60;
    else if (menu == "m_CharmOp") base = index == 40 || index == 41 || index >= 97 ? -1 : 100;
    else if (menu == "m_CharmOpCo") base = 151;
    else if (menu == "m_CharmOpCt") base = index >= 0 && index <= 7 ? 190 : -1;
    else if (menu == "m_CharmOpEd") return index == 1 || index == 2 ? 167 : -1;
    else if (menu == "m_CharmOpSh") base = 185;
    else if (menu == "m_CharmOpTr") base = index < 4 ? 146 : 276;
    else if (menu == "m_CharmOpZf") base = index >= 0 && index <= 19 ? 250 : index == 51 ? 132 : -1;
    else if (menu == "m_CharmOpZo") base = index >= 0 && index <= 2 ? 170 : index >= 10 && index <= 13 ? 690 : -1;
    else if (menu == "m_CutoutOp") base = index >= 98 ? -1 : 160;
    else if (menu == "m_CutoutOpLgd") base = 225;
    else if (menu == "m_CutoutOpOut") base = 244;
    else if (menu == "m_CutoutOpShp") base = 240;
    else if (menu == "m_LibChaOp") base = index >= 50 ? -1 : 350;
    else if (menu == "m_LibraryOp") base = index >= 50 ? -1 : 300;
    else if (menu == "m_ObjectOp") base = index == 15 || index == 22 || index >= 98 ? -1 : index == 13 ? 137 : 100;
    else if (menu == "m_ObjectOpStack") base = 700;
    else if (menu == "m_ObjUnlckOp") return index >= 98 ? -1 : 124;
    if (base < 0) return -1;
    return Narrow16(static_cast<int64_t>(index) + base);
}

namespace {

void FwdSend(c_Object& object, int16_t id, const std::string& text = std::string(), int32_t value = 0) {
    if (MenuLinks.ObjectMenuClick) {
        MenuLinks.ObjectMenuClick(object, id, text, value, 0, 0);
        return;
    }
    // The pattern object's own dispatcher; a command whose part of the
    // editor is missing is not available.
    try {
        object.MenuClick(id, text, Narrow16(value), 0.0f, 0.0f);
    } catch (const std::exception& e) {
        qWarning("Menu command %d: %s", id, e.what());
        MenuNotAvailable();
    }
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

// The items that ask or show a dialog before their command; true when the
// item was one of them.
bool FwdSpecial(c_Object& object, const std::string& menu, int16_t index) {
    if (menu == "m_CharmOp" && index == 38) {
        const c_Object::CharmValue v = object.ClassGetCharmValues(8, 0, true);
        DialogTexts[0] = v.IsText ? v.Text : std::string();
        CharmStyleDialogShow();
        if (DialogKind != 0) FwdSend(object, 138, DialogTexts[0]);
        return true;
    }
    if (menu == "m_CharmOpCo" && index == 8) {
        DialogKind = 0;
        CharmGradientDialog();
        if (DialogKind != 0) FwdSend(object, 159);
        return true;
    }
    if (menu == "m_CharmOpEd") {
        if (index != 1 && index != 2) return true;
        const int32_t flip = object.ClassGetCharmValues(14, 0, true).Number;
        FwdSend(object, 167, std::string(), index ^ flip);
        return true;
    }
    if (menu == "m_CharmOpZf" && index == 51) {
        if (AskMe(26, 0) == kAnswerConfirm) FwdSend(object, 183);
        return true;
    }
    if (menu == "m_ObjectOp" && index == 13) {
        ObjectRepeatRun();
        return true;
    }
    if (menu == "m_CharmOpCt" && index == 51) {
        try {
            CharmCanvasChoose();
        } catch (const RuntimeError& e) {
            MainStatusNotice(e.what());
        }
        return true;
    }
    if (menu == "m_ObjUnlckOp") {
        if (index == 0 || index == 1) FwdSend(object, 124, std::string(), index + 1);
        return true;
    }
    return false;
}

// The menus whose items call one operation of the pattern object.
void FwdDirect(c_Object& object, const std::string& menu, int16_t index) {
    try {
        if (menu == "m_BSmodeCM") {
            static const int16_t kOrder[4] = {1, 2, 0, -1};
            if (index < 0 || index > 3) return;
            object.LeaveAnySelected(0);
            object.ClassChangeOrderBS(kOrder[index], 0);
        } else if (menu == "m_EmbEditOp") {
            if (index == 10 || index >= 98 || index < 0) return;
            object.ClassContentChange(static_cast<int16_t>(index + 5), true, true);
        } else if (menu == "m_EmbEditOpFab") {
            object.ClassContentChange(static_cast<int16_t>(index + 100), true, true);
        } else if (menu == "m_GlobChg") {
            if (index >= 0 && index <= 3) {
                object.ClassContentChange(static_cast<int16_t>(index + 1), true, true);
            } else if (index == 11) {
                if (AskMe(21, 0) != kAnswerConfirm) return;
                QCoreApplication::processEvents();
                object.ClassContentCutout();
            } else if (index == 21 || index == 22) {
                object.ClassContentChange(static_cast<int16_t>(index == 21 ? 16 : 17), true, true);
            }
        } else if (menu == "m_GlobChgBd") {
            object.ClassChangeCStoBD(static_cast<int16_t>(index + 1), -1, -1);
        }
    } catch (const RuntimeError& e) {
        MainStatusNotice(e.what());
    }
}

} // namespace

void ForwardClick(const std::string& menu, int16_t index) {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj) return;
    if (menu == "m_SelOpOp" && index == 5) {
        FwdResize(*obj);
        return;
    }
    if (FwdSpecial(*obj, menu, index)) return;
    const int16_t id = ForwardCommandId(menu, index);
    if (id < 0) return;
    FwdSend(*obj, id);
}

void ForwardDirectClick(const std::string& menu, int16_t index) {
    if (auto obj = ObjectOfWindowIfAny(CurrentWindow)) FwdDirect(*obj, menu, index);
}

void FileClick(int16_t index) {
    if (index == 99) {
        // Exit: the main window's closing path ends the program.
        if (UI_Main* w = MainWindowOf()) w->close();
        return;
    }
    if (index == 3 || index == 4 || index == 10) return;  // they open their submenus
    if (!(MenuCommandLink && MenuCommandLink("m_FileOp", index))) MenuNotAvailable();
}

void MenusHandlersInstall() {
    auto forward = [](const char* menu) { MenuHandlerSet(menu, [menu](int16_t i) { ForwardClick(menu, i); }); };
    for (const char* m : {"m_SelOp", "m_SelOpOp", "m_SelOpOpBd", "m_SpecialtyOp", "m_TextOp", "m_ZoomOp", "m_SlowDly",
                          "m_BsEdOp", "m_BsStOp", "m_CharmOp", "m_CharmOpCo", "m_CharmOpCt", "m_CharmOpEd",
                          "m_CharmOpSh", "m_CharmOpTr", "m_CharmOpZf", "m_CharmOpZo", "m_CutoutOp", "m_CutoutOpLgd",
                          "m_CutoutOpOut", "m_CutoutOpShp", "m_LibChaOp", "m_LibraryOp", "m_ObjectOp",
                          "m_ObjectOpStack", "m_ObjUnlckOp"})
        forward(m);
    for (const char* m : {"m_BSmodeCM", "m_EmbEditOp", "m_EmbEditOpFab", "m_GlobChg", "m_GlobChgBd"})
        MenuHandlerSet(m, [m](int16_t i) { ForwardDirectClick(m, i); });
    MenuHandlerSet("m_FileOp", FileClick);
    // "Make charm" of the floating object's and of the selection's menus.
    MenuHandlerSet("m_ObjectOpMc", ObjectMakeCharmClick);
    MenuHandlerSet("m_SelOpMc", SelectionMakeCharmClick);
    ShapeMenusHandlersInstall();
    OptionsMenusInstall();
    UserFileMenusInstall();
    MenuHandlerSet("m_WindowOp", WindowMenuClick);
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
    // The tool submenus, the Edit menu and the palette pop-up.
    ToolMenusHandlersInstall();
    // The palette sub-menus and the colour panels' pop-ups.
    PaletteMenusInstall();
    // The quilting editor's pop-ups.
    QltMenusHandlersInstall();
}

} // namespace tme
