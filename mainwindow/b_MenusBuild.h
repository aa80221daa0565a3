#pragma once
// How the menu modules put items into the menu registry (core/b_MenuItems.h): a
// builder that makes titles, submenus, items and separators and files each
// under its key. Used by the menu tree (b_MenusDefine.cpp) and by the code
// that fills menus at run time (recent files, languages).
#include <cstdint>
#include <map>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tme {

class MenuBuilder {
public:
    MenuBuilder(QMenuBar* bar, QWidget* owner) : bar_(bar), owner_(owner) {}

    // A title of the menu bar whose items form `array` (the title's own name
    // when empty). A title this builder made before is given again as it is.
    QMenu* Top(const std::string& name, const char* caption, int16_t textId, const std::string& array = {});
    // A title (kMenuTitle key `title`) inside parent whose items form `array`.
    QMenu* Title(QMenu* parent, const std::string& title, const char* caption, int16_t textId,
                 const std::string& array);
    // An array item inside parent that opens the submenu of `array`.
    QMenu* Sub(QMenu* parent, const std::string& name, int16_t index, const char* caption, int16_t textId,
               const std::string& array);
    // A pop-up list that hangs under no title of the bar.
    QMenu* Popup(const std::string& array);
    // An item; keys: a shortcut such as "Ctrl+N" or "F3".
    QAction* Item(QMenu* menu, const std::string& name, int16_t index, const char* caption, int16_t textId,
                  const char* keys = nullptr);
    // A separator item (it has a key so that its visibility can be set).
    QAction* Sep(QMenu* menu, const std::string& name, int16_t index);
    // The pop-up ending: 98 separator and 99 "Close this menu", hidden.
    void CloseItems(QMenu* menu, const std::string& name);

private:
    QMenuBar* bar_;
    QWidget* owner_;
    std::map<std::string, QMenu*> tops_;
};

// Installs the click handlers of the menu modules (b_Menus*.cpp).
void MenusHandlersInstall();
// The titles of the menu bar, in their order and with the states the bar
// shows them in at start (b_MenusDefine.cpp).
void MenusDefTitles(MenuBuilder& b);
// Builds the menu tree (b_MenusDefine.cpp); the bar's titles are those
// MenusDefTitles made with the same builder, or made here.
void MenusDefine(MenuBuilder& b);
// The items of the pattern view's context menus and of the tools' option
// lists (b_MenusDefineEditor.cpp), after the tree.
void MenusDefEditor(MenuBuilder& b);

} // namespace tme
