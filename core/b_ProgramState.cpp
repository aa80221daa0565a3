// The program-wide state every layer reads: its folders, screen units and the shared sorter.
#include "core/b_ProgramState.h"

#include "core/c_Paths.h"

namespace tme {

namespace {

std::string ProgramFolderOr(const std::string& set, const char* name) {
    return set.empty() ? AddBackslash(FolderProgram) + name : set;
}

} // namespace

std::string GuiFolder() { return ProgramFolderOr(FolderGUI, "GUI"); }
std::string ShapesFolder() { return ProgramFolderOr(FolderShapes, "Shapes"); }
std::string SkinsFolder() { return ProgramFolderOr(FolderSkins, "Skins"); }

} // namespace tme
