// The charm Outline submenu and the charm colour dialog of the current
// window: they pick what the user wants and hand it to the pattern object's
// command dispatcher, which makes the change with its undo and redraw.
#include "pattern/b_PatternDefinition.h"

#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

void CharmCommandsNeed(bool linked, const char* what) {
    if (!linked) RaiseError(ErrInvalidArgument, std::string(what) + " is not available");
}

} // namespace

void CharmOutlineSet(int16_t index) {
    const std::shared_ptr<c_Object> holder = ObjectOfWindow(CurrentWindow);
    if (!holder) RaiseError(ErrSubscript, "no pattern object in the current window");
    c_Object& object = *holder;
    switch (index) {
    case 5:
    case 6:
        // The shape and the mask are picked in the chooser (CharmOutlineChoose).
        RaiseError(ErrInvalidArgument, "the outline shape and mask are chosen through the chooser");
    case 11:
    case 12: {
        CharmCommandsNeed(static_cast<bool>(CharmCommands.MenuClick), "the command dispatcher");
        const int32_t flags = object.ClassGetCharmValues(15, 0, true).Number;
        CharmCommands.MenuClick(object, 168, std::string(), flags ^ (index == 11 ? 4 : 8));
        return;
    }
    default:
        CharmCommandsNeed(static_cast<bool>(CharmCommands.MenuClick), "the command dispatcher");
        CharmCommands.MenuClick(object, static_cast<int16_t>(140 + index), std::string(), 0);
        return;
    }
}

void CharmGradientDialog() {
    const std::shared_ptr<c_Object> holder = ObjectOfWindow(CurrentWindow);
    if (!holder) RaiseError(ErrSubscript, "no pattern object in the current window");
    c_Object& object = *holder;
    CharmCommandsNeed(static_cast<bool>(CharmCommands.GradientDialog), "the charm colour dialog");
    const c_Object::CharmValue kind = object.ClassGetCharmValues(13, 0, true);
    if (!kind.HasValue) return;   // no charm is being edited
    for (int16_t k = 0; k <= 3; ++k) DialogValues[static_cast<size_t>(k)] = object.ClassGetCharmValues(12, k, true).Number;
    DialogValues[4] = kind.Number;
    DialogValues[5] = -1;
    CharmCommands.GradientDialog();
}

std::string CharmOutlineCaption(int16_t index) {
    switch (index) {
    case 0: return LangText(0x1414);
    case 1: return LangText(0x1415);
    case 2: return LangText(0x1416);
    case 3: return LangText(0x1417);
    case 4: return LangText(0x1418);
    case 5: return LangText(0x15A5);
    case 6: return LangText(0x15A7);
    case 10: return "-";
    case 11: return LangText(0x1407);
    case 12: return LangText(0x1408);
    default: return {};
    }
}

} // namespace tme
