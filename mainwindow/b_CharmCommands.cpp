/*
 * Turns the charm menus' clicks into a new charm and leaves the current window on the tool that
 * fits the result. A designer dialog or the selection supplies the charm, and the tool then
 * changes through one shared helper that first records an undo step. An empty charm can also wait
 * for an area the user drags: its preset and outline sit in one pending record, which the drawn
 * area or a timer ends. The selection mode 128 and that record have to agree for the wait to count
 * as alive.
 */
#include "mainwindow/b_CharmCommands.h"

#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "core/b_MenuItems.h"
#include "dialogs/UI_MyCharm.h"
#include "dialogs/UI_MyCharmE.h"
#include "dialogs/UI_MyCharmF.h"
#include "dialogs/UI_MyCharmGr.h"
#include "dialogs/b_CharmBuild.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"

#include <QTimer>

namespace tme {

namespace {

void ToolSetCc(WindowSlot& w, int16_t tool) {
    // The undo record is taken before the tool changes. Errors here and in the palette's drawing
    // are swallowed, so neither can stop the change of tool.
    if (const std::shared_ptr<c_Object> doc = ObjectOfWindowIfAny(CurrentWindow))
        IgnoreErrors([&] { doc->UndoSave(10); });
    w.Tool = tool;
    IgnoreErrors([] { ToolPaletteDraw(); });
}

// The empty charm whose area the user is dragging: its colour preset and
// outline, and which start it is (a later start outdates an earlier wait).
struct PendingArea {
    bool Active = false;
    int32_t Preset = 0;
    int16_t Outline = 0;
    uint32_t Start = 0;
};
PendingArea Pending;

} // namespace

void EmptyCharmAreaStart(int32_t preset, int16_t outline) {
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    if (!w) return;
    ToolSetCc(*w, 0);
    SelItemMode = 128;
    Pending.Active = true;
    Pending.Preset = preset;
    Pending.Outline = outline;
    // Each start takes a new number. If start 2 follows start 1 within the wait, the timer of 1
    // finds 2 here and leaves the newer charm alone.
    const uint32_t start = ++Pending.Start;
    QTimer::singleShot(EmptyCharmAreaWaitMs, [start] {
        if (!Pending.Active || Pending.Start != start) return;
        // Not drawn in time: the charm is dropped without a message.
        Pending.Active = false;
        // The mode is reset only while it is still 128, so a mode set by another command in the
        // meantime survives.
        if (SelItemMode == 128) SelItemMode = 0;
    });
}

bool EmptyCharmAreaPending() { return Pending.Active && SelItemMode == 128; }

void EmptyCharmAreaDrawn(int16_t width, int16_t height, int16_t countX, int16_t countY) {
    SelItemMode = 0;
    if (!Pending.Active) return;
    // Cleared before the charm is made, so a timer that fires later finds nothing to drop.
    Pending.Active = false;
    const bool made = CharmButtonMake(width, height, countX, countY, Pending.Preset, true, Pending.Outline);
    CharmPlacingEnd(made);
}

void CharmPlacingEnd(bool made) {
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    if (!w) return;
    // Made gives kToolCharm; not made gives 0 from kToolCharm and otherwise the tool already set,
    // which means no change and no undo step.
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
        // Zeroed first because a value other than 0 after the form has run is read as "a charm was
        // made".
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
        if (DialogValues[0] != 0) {
            // "Select": the user drags the area with the selection tool.
            EmptyCharmAreaStart(DialogValues[3], static_cast<int16_t>(DialogValues[4]));
            return true;
        }
        const bool made = CharmButtonMake(static_cast<int16_t>(DialogValues[1]), static_cast<int16_t>(DialogValues[2]),
                                          PatFabricX, PatFabricY, DialogValues[3], false,
                                          static_cast<int16_t>(DialogValues[4]));
        CharmPlacingEnd(made);
        return true;
    }
    case 4: {
        const bool made = FreehandCharmDialogShow();
        CharmPlacingEnd(made);
        return true;
    }
    default: return false;
    }
}

void ObjectMakeCharmClick(int16_t index) {
    if (index < 0 || index > 3) return;
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    if (!w) return;
    // The index splits into two choices: 0 gives (0, false), 1 gives (1, false), 2 gives (0, true)
    // and 3 gives (1, true).
    if (!CharmFromSelection(0, static_cast<int16_t>(index % 2), 0xFFFFFF, index > 1)) return;
    if (w->Tool != kToolCharm) ToolSetCc(*w, kToolCharm);
}

void SelectionMakeCharmClick(int16_t index) {
    if (index < 0 || index > 3) return;
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    const std::shared_ptr<c_Object> doc = ObjectOfWindowIfAny(CurrentWindow);
    if (!w || !doc) return;
    // Making the charm lays the floating area down; with the change of tool
    // that is one undo step.
    const int32_t before = doc->UndoEntryCount;
    if (!CharmFromSelection(-1, static_cast<int16_t>(index % 2), 0xFFFFFF, index > 1)) return;
    if (w->Tool == kToolCharm) return;
    // If the count of undo entries did not move, there is no earlier step to join with the tool's
    // own, and the joining record is left out.
    const bool dropped = doc->UndoEntryCount != before;
    ToolSetCc(*w, kToolCharm);
    if (dropped) IgnoreErrors([&] { doc->UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2); });
}

void CharmCommandsInstall() {
    CharmCommands.GradientDialog = CharmGradientDialogShow;
}

} // namespace tme
