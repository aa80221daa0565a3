// The menus of the shapes, 3-D views and buttons.
#include <string>

#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "dialogs/UI_Biscornu.h"
#include "dialogs/UI_MyButton.h"
#include "dialogs/b_ChooserCommands.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_CharmCommands.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_Panels.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"

namespace tme {

void View3DQualityClick(int16_t index) {
    if (index >= 0 && index <= 2) CfgQualty3D = index;
}

namespace {

void CharmOutlineClick(int16_t index) {
    try {
        CharmOutlineChoose(index);
    } catch (const RuntimeError& e) {
        MainStatusNotice(e.what());
    }
}

// The side panels slide closed before a designer of the charm and button
// menu opens.
void ChBtPanelsClose() {
    if (!Panels) return;
    for (QWidget* panel : {static_cast<QWidget*>(Panels->CsPanel), static_cast<QWidget*>(Panels->TxPanel),
                           static_cast<QWidget*>(Panels->LbPanel), static_cast<QWidget*>(Panels->AvPanel)})
        IgnoreErrors([&] { PanelSlideClose(panel, true); });
}

// The charm and button menu: item 0 designs a button, 1, 3 and 4 the
// picture, empty and freehand charms; "My text" (2) is the font commands'.
void ChBtOpClick(int16_t index) {
    if (index >= 98) return;   // "Close this menu"
    ChBtPanelsClose();
    if (index == 0) {
        ButtonDesignerRun();
        return;
    }
    if (CharmMenuClick(index)) return;
    if (!(MenuCommandLink && MenuCommandLink("m_ChBtOp", index))) MenuNotAvailable();
}

} // namespace

void ShapeMenusHandlersInstall() {
    MenuHandlerSet("m_3DViewOp", [](int16_t i) { View3DMenuClick(i); });
    MenuHandlerSet("m_3DViewOpQu", View3DQualityClick);
    MenuHandlerSet("m_CharmOpOl", CharmOutlineClick);
    MenuHandlerSet("m_ChBtOp", ChBtOpClick);
}

} // namespace tme
