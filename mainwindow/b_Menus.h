#pragma once
// The build of the main window's menus. The items are filed in the menu
// registry (core/b_MenuItems.h), through which every part of the program sets
// and runs them.
#include <functional>

#include "core/b_MenuItems.h"

class QMenuBar;
class QWidget;

namespace tme {

// Builds every menu of the main window: the full menu bar (File, Edit, View,
// Tools, Window, Help), the simple one (File, View, Help) in the same bar, and
// the pop-up lists owned by owner. Captions come from the language texts of
// the items' ids. Any earlier build is forgotten first. The command handlers
// of the menu modules are installed too.
void MenusBuild(QMenuBar* bar, QWidget* owner);
// The same menus in two steps: the bar's titles now, as the bar shows them,
// and the rest of the tree on its first need (core/b_MenuItems.h:
// MenusPendingSet), then `then`. The first input event of the application
// (a key, a shortcut, a click, the wheel) builds it before it is delivered,
// so every shortcut and every list is there when the user first acts.
void MenusBuildDeferred(QMenuBar* bar, QWidget* owner, std::function<void()> then = {});
// Greys every submenu of the list that has no visible item, and takes the
// grey off again once it has one. Every list of the build runs it when it
// opens.
void MenuEmptySubmenusOff(QMenu* menu);

} // namespace tme
