// The program-wide state every layer reads: its folders, screen units and the shared sorter.
#include "core/b_ProgramState.h"

#include "core/c_Paths.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

std::string ProgramFolderOr(const std::string& set, const char* name) {
    return set.empty() ? AddBackslash(FolderProgram) + name : set;
}

} // namespace

void BusyCounterAdd(bool up) {
    BusyCounter = up ? CheckedAdd<int16_t>(BusyCounter, 1) : CheckedSub<int16_t>(BusyCounter, 1);
}

std::string GuiFolder() { return ProgramFolderOr(FolderGUI, "GUI"); }
std::string ShapesFolder() { return ProgramFolderOr(FolderShapes, "Shapes"); }
std::string SkinsFolder() { return ProgramFolderOr(FolderSkins, "Skins"); }

} // namespace tme
