// The Tools menu's picture creation tool and its More submenu.
#include "mainwindow/b_PictureMenus.h"

#include "core/b_MenuItems.h"
#include "dialogs/b_ExtraTools.h"
#include "editor/UI_MkPic.h"
#include "mainwindow/b_MenuCommands.h"

namespace tme {

void ToolsOpClick(int16_t index) {
    if (index == 1) {
        PictureExportCommand();
        return;
    }
    if (!(MenuCommandLink && MenuCommandLink("m_ToolsOp", index))) MenuNotAvailable();
}

void PictureMenusHandlersInstall() {
    MenuHandlerSet("m_ToolsOp", ToolsOpClick);
    MenuHandlerSet("m_ToolsMoreOp", [](int16_t index) { ExtendedToolRun(index); });
}

} // namespace tme
