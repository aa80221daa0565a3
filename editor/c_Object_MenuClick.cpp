// The command dispatcher of a pattern window: every menu, key, toolbar,
// wheel and handle command reaches the pattern object here by its id.
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "render/b_BackStitches.h"
#include "render/b_Zoom.h"

namespace tme {

namespace {

// The families of the command ids: inclusive ranges with their family;
// ids in none of them have no command.
struct MenuIdRange {
    int16_t First, Last, Family;
};
constexpr MenuIdRange kMenuIdRanges[] = {
    // 1 area object (3 and 8 open submenus)
    {0, 2, 1}, {4, 7, 1}, {9, 19, 1}, {21, 23, 1}, {30, 33, 1},
    // 2 picked back stitch
    {50, 51, 2}, {53, 54, 2}, {60, 67, 2}, {70, 74, 2},
    // 3 placed objects (113 and 115 are submenu titles)
    {100, 102, 3}, {104, 112, 3}, {114, 114, 3}, {121, 121, 3}, {123, 124, 3}, {150, 150, 3}, {170, 172, 3},
    {700, 703, 3},
    // 4 charm appearance (133..137 and 139 are submenu titles, 184 unused)
    {131, 132, 4}, {138, 138, 4}, {140, 149, 4}, {151, 159, 4}, {165, 168, 4}, {180, 183, 4}, {185, 197, 4},
    {250, 270, 4}, {280, 283, 4},
    // 5 regions (161 is a submenu title)
    {160, 160, 5}, {225, 231, 5}, {240, 247, 5},
    // 6 waiting items
    {200, 205, 6}, {300, 305, 6}, {350, 351, 6}, {400, 405, 6},
    // 7 zoom and slow redraw
    {496, 528, 7}, {550, 551, 7}, {600, 604, 7},
};

const char* const kMenuFamilyNames[] = {"",
                                        "the area commands",
                                        "the back-stitch commands",
                                        "the placed-object commands",
                                        "the charm commands",
                                        "the region commands",
                                        "the commands of the waiting items",
                                        "the zoom commands"};

// The view commands: zoom steps about the mouse (496, 497) or the view
// (498, 499), a chosen zoom (500..528), the whole pattern (550 with the
// focus, 551 without), the slow-redraw speed (600..604). They change how the
// window shows its pattern, never the pattern.
void MenuViewCommand(c_Object& o, int16_t cmdId) {
    if (cmdId >= 600 && cmdId <= 604) {
        CfgSewDelay = static_cast<int16_t>(cmdId - 600);
        // A slow redraw running in this window goes on at the new speed.
        if (o.SlowDraw[0] != 0) o.SlowDraw = {SlowDrawParam(CfgSewDelay, 0), SlowDrawParam(CfgSewDelay, 1)};
        return;
    }
    ZoomMenuCommand(o, cmdId);
    if (cmdId == 550 && ZoomHost.FocusView) ZoomHost.FocusView(o);
}

} // namespace

int16_t c_Object::MenuCommandFamily(int16_t cmdId) {
    for (const MenuIdRange& r : kMenuIdRanges)
        if (cmdId >= r.First && cmdId <= r.Last) return r.Family;
    return 0;
}

void c_Object::MenuClick(int16_t cmdId, const std::string& cmdText, int16_t cmdValue, float cmdX, float cmdY) {
    if (FileBusy != 0 || EditLock == -2) return;
    WindowSlot* w = WindowIfUsed(OwnerWindow);
    const bool adjusting = w && w->FromPicture != 0;
    if ((adjusting || ClassIsTyp(0) != 0) && (cmdId < 496 || cmdId > 604)) return;
    // A command ends the undo step of a gesture still open.
    GestureUndoClose();

    if (cmdId == -1) {
        const int16_t tool = w ? w->Tool : int16_t(0);
        if (tool == 0) {
            switch (SelItemMode) {
            case 2: SelItemMode = 3; break;
            case 3: SelItemMode = 2; break;
            case 4: SelItemMode = 5; break;
            case 5: SelItemMode = 6; break;
            case 6: SelItemMode = 4; break;
            default: break;
            }
        } else if (tool == 6) {
            // The rubber band of the chain goes first, then the creation
            // mode steps on.
            if (ChainPreview != -1.0f && ToolPoints[0] != 0) {
                const int16_t chain = ChainMode;
                LeaveChainMode(-1);
                ChainMode = chain;
            }
            switch (BackStitchMode) {
            case 0: BackStitchMode = 3; break;
            case 3: BackStitchMode = 4; break;
            case 4: BackStitchMode = 5; break;
            case 5: BackStitchMode = 6; break;
            case 6: BackStitchMode = 0; break;
            default: break;
            }
            const int16_t cursor = ToolKindCodeFor(BackStitchMode);
            CanvasCursor(cursor != 0 ? cursor : int16_t(602));
        }
        return;
    }

    const int16_t family = MenuCommandFamily(cmdId);
    if (family == 0) return;
    if (family == 7) {
        MenuViewCommand(*this, cmdId);
        return;
    }
    const auto& link = Editor.Commands[static_cast<size_t>(family)];
    if (!link) RaiseError(ErrInvalidArgument, std::string(kMenuFamilyNames[family]) + " are not available");
    link(*this, cmdId, cmdText, cmdValue, cmdX, cmdY);
}

} // namespace tme
