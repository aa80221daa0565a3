// Charm commands that pick in the shape and look chooser.
#include "dialogs/b_ChooserCommands.h"

#include <cstdlib>

#include <QFileInfo>

#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "dialogs/UI_SelShp.h"
#include "dialogs/b_ShapeLibrary.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

c_Object& ChooserObject(std::shared_ptr<c_Object>& holder) {
    holder = ObjectOfWindow(CurrentWindow);
    if (!holder) RaiseError(ErrSubscript, "no pattern object in the current window");
    if (!CharmCommands.MenuClick) RaiseError(ErrInvalidArgument, "the command dispatcher is not available");
    return *holder;
}

} // namespace

void CharmOutlineChoose(int16_t index) {
    if (index != 5 && index != 6) {
        CharmOutlineSet(index);
        return;
    }
    std::shared_ptr<c_Object> holder;
    c_Object& object = ChooserObject(holder);
    const int16_t listKind = index == 5 ? 3 : 4;
    const int16_t mode = index == 5 ? 12 : 13;
    int32_t picks = 0;
    for (;;) {
        ShapeListFill(listKind);
        const int16_t picked = ShapeChooserShow(mode);
        if (picked < 1 || picked > ShapeListCount()) break;
        const std::string& name = ShapeList[static_cast<size_t>(picked)].Name;
        if (listKind == 3) {
            const std::string folder = ShapeLibraryFolder(3);
            std::string path = AddBackslash(folder) + name + ".psh";
            if (QFileInfo(AnsiPath(path)).size() == 0) path = AddBackslash(folder) + name + ".osh";
            CharmCommands.MenuClick(object, 145, path, 0);
        } else {
            // The command takes the mask's place in the list of masks just
            // shown; the dispatcher reads the mask's own number (its file
            // name, 801 for the first soft edge) from there.
            CharmCommands.MenuClick(object, 165, std::string(), picked);
        }
        if (CfgShpAutoC != 0) break;
        ++picks;
    }
    if (picks > 0) object.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, picks);
}

void CharmCanvasChoose() {
    std::shared_ptr<c_Object> holder;
    c_Object& object = ChooserObject(holder);
    ShapeListFill(6);
    const int16_t picked = ShapeChooserShow(16);
    if (picked < 1 || picked > ShapeListCount()) return;
    // The canvas's own number ("Canvas03" is 3), the list position - 1 while
    // the numbers have no gaps.
    const std::string& name = ShapeList[static_cast<size_t>(picked)].Name;
    CharmCommands.MenuClick(object, 270, std::string(), std::atoi(name.c_str() + 6));
}

} // namespace tme
