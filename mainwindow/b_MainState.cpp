// The program's folders that have a place in the program tree.
#include "mainwindow/b_MainState.h"

#include "core/c_Paths.h"

namespace tme {

namespace {

std::string MainStateFolderOr(const std::string& set, const char* name) {
    return set.empty() ? AddBackslash(FolderProgram) + name : set;
}

} // namespace

std::string GuiFolder() { return MainStateFolderOr(FolderGUI, "GUI"); }
std::string ShapesFolder() { return MainStateFolderOr(FolderShapes, "Shapes"); }
std::string SkinsFolder() { return MainStateFolderOr(FolderSkins, "Skins"); }

} // namespace tme
