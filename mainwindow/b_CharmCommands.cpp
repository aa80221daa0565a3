#include "mainwindow/b_CharmCommands.h"

#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "core/b_MenuItems.h"
#include "dialogs/UI_MyCharm.h"
#include "dialogs/UI_MyCharmE.h"
#include "dialogs/UI_MyCharmF.h"
#include "dialogs/UI_MyCharmGr.h"
#include "dialogs/UI_MyCharmSt.h"
#include "dialogs/b_CharmBuild.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"

namespace tme {

namespace {

void ToolSetCc(WindowSlot& w, int16_t tool) {
    if (const std::shared_ptr<c_Object> doc = ObjectOfWindowIfAny(CurrentWindow))
        IgnoreErrors([&] { doc->UndoSave(10); });
    w.Tool = tool;
    IgnoreErrors([] { ToolPaletteDraw(); });
}

} // namespace

void CharmPlacingEnd(bool made) {
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    if (!w) return;
    const int16_t target = made ? kToolCharm : (w->Tool == kToolCharm ? int16_t(0) : w->Tool);
    if (target != w->Tool) ToolSetCc(*w, target);
}

bool CharmMenuClick(int16_t index) {
    if (!WindowIfUsed(CurrentWindow)) {
        MenuNotAvailable();
        return true;
    }
    switch (index) {
    case 1: {
        DialogKind = 0;
        {
            UI_MyCharm form;
            form.Run();
        }
        CharmPlacingEnd(DialogKind != 0);
        return true;
    }
    case 3: {
        DialogKind = 0;
        {
            UI_MyCharmE form;
            form.Run();
        }
        if (DialogKind == 0) return true;   // cancelled: the tool stays as it is
        // The area of a "Select" charm is dragged with the placing tools,
        // which are not there yet: the charm takes the remembered size.
        if (DialogValues[0] != 0) MainStatusNotice(LangText(0x55E3));
        const bool made = CharmButtonMake(static_cast<int16_t>(DialogValues[1]), static_cast<int16_t>(DialogValues[2]),
                                          PatFabricX, PatFabricY, DialogValues[3], false,
                                          static_cast<int16_t>(DialogValues[4]));
        CharmPlacingEnd(made);
        return true;
    }
    case 4: {
        const bool made = FreehandCharmDialogShow();
        if (made) CharmPlacingEnd(true);
        return true;
    }
    default: return false;
    }
}

void ObjectMakeCharmClick(int16_t index) {
    if (index < 0 || index > 3) return;
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    if (!w) return;
    if (!CharmFromSelection(0, static_cast<int16_t>(index % 2), 0xFFFFFF, index > 1)) return;
    if (w->Tool != kToolCharm) ToolSetCc(*w, kToolCharm);
}

void CharmCommandsInstall() {
    MenuHandlerSet("m_ObjectOpMc", [](int16_t i) { ObjectMakeCharmClick(i); });
    ForwardDialogs.CharmStyle = CharmStyleDialogShow;
    CharmCommands.GradientDialog = CharmGradientDialogShow;
}

} // namespace tme
