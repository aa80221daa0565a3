#pragma once
// The menu registry: the main window's menus as indexed arrays of QAction keyed by (menu name,
// index), so that program code runs a command by the same index the user
// picks ("m_FileOp", 2) and the timers set Visible, Enabled, Checked and the
// caption of an item by its key.
//
// Names follow the form's menu tree: a title (a menu-bar heading or a
// submenu heading) is a single item ("m_Display", "m_Zoom") keyed with
// kMenuTitle; the items under it form an array ("m_ZoomOp", 0..28, 50, 98,
// 99). An array item may itself open a submenu (("m_ObjectsOp", 1) opens
// "m_ObjectsHigOp"). MenuList(array) is the QMenu that holds an array's items;
// pop-up lists are shown with MenuPopup.
//
// Clicks: a click on an item runs MenuClick(array, index): the handler that
// the array's module registered (MenuHandlerSet), else MenuCommandLink
// (commands of modules that link themselves in), else the
// plain notice that the command is not available here. Opening a title or a
// submenu runs the handler of its key too ("a title receives a click when it
// opens"), but never shows the notice.
//
// As on the form, a click does not change an item's check mark: the handler
// or the menu state sets it.
//
// Every layer may set and read items here; the menu tree itself is built by
// the main window (MenusBuild of mainwindow/b_Menus.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QPoint;
class QWidget;

namespace tme {

// The key of a single item or title (it has no index).
constexpr int16_t kMenuTitle = INT16_MIN;

// Forgets every menu (they stay owned by their widgets) and any part of the
// tree still waiting to be built.
void MenusForget();

// A part of the tree that is built on its first need: every look-up, change
// and command of the registry below builds it first (once), so that code
// never meets a half-built tree. Filing (MenuRegister and its kin) does not.
void MenusPendingSet(std::function<void()> build);
// True while such a part waits.
bool MenusPending();
// Builds the waiting part now, if there is one.
void MenusPendingRun();

// The item of a key; null when the menus have no such item.
QAction* MenuItem(const std::string& name, int16_t index = kMenuTitle);
// The QMenu that holds the items of an array (or of a title: its own menu).
QMenu* MenuList(const std::string& name);
// The indexes of an array, ascending.
std::vector<int16_t> MenuIndexes(const std::string& name);

// Item properties by key; an unknown key changes nothing. Checking makes the
// item checkable.
void MenuVisible(const std::string& name, int16_t index, bool on);
void MenuEnabled(const std::string& name, int16_t index, bool on);
void MenuChecked(const std::string& name, int16_t index, bool on);
// The caption from a Windows-1252 text ("&" marks the access key).
void MenuCaption(const std::string& name, int16_t index, const std::string& ansi);
bool MenuIsVisible(const std::string& name, int16_t index);
bool MenuIsEnabled(const std::string& name, int16_t index);
bool MenuIsChecked(const std::string& name, int16_t index);
// The caption as Windows-1252 text.
std::string MenuCaptionOf(const std::string& name, int16_t index);

// A text with every "&" doubled, so that a menu shows it literally: mode 1
// the text, mode 2 a blank and the text in guillemets; other modes "".
std::string MenuCaptionEscape(const std::string& text, int16_t mode);

// Pop-up use of a list: items 98 (separator) and 99 ("Close this menu") are
// shown; under the menu bar they are hidden again.
void MenuPopupItemsShow(const std::string& name, bool on);
// Shows the list as a floating pop-up at a screen point (items 98 and 99
// visible) and returns when it closes.
void MenuPopup(const std::string& name, const QPoint& global);
// Shows a pop-up list at the pointer; unset: the menu opens at the mouse
// pointer and ToolPopupShow returns when it closes.
inline std::function<void(const std::string& list)> ToolPopupShowLink;
// Shows a list as the tools' pop-ups do: items 98 and 99 visible, then
// ToolPopupShowLink or the list at the mouse pointer.
void ToolPopupShow(const std::string& list);
// True while ToolPopupShow shows a list: its title's opening (the list's
// aboutToShow) is then no click on the title under the menu bar.
inline bool ToolPopupShowing = false;

// ---------------------------------------------------------------------------
// Commands

using MenuHandler = std::function<void(int16_t index)>;
// Runs a command of a menu that a later module builds: (menu name, index),
// e.g. ("m_FileOp", 0) File > New, ("m_HelpOp", -1) the welcome page. False
// when the command is not linked: the caller tells the user.
inline std::function<bool(const std::string& menu, int16_t index)> MenuCommandLink;
// Registers the click handler of an array or title (kMenuTitle index).
void MenuHandlerSet(const std::string& name, MenuHandler handler);
// Runs the command: the registered handler, else MenuCommandLink; false when
// neither took it.
bool MenuCommandRun(const std::string& name, int16_t index);
// A command chosen by the user or run by program code: MenuCommandRun, else
// the notice that the command is not available here.
void MenuClick(const std::string& name, int16_t index);

// ---------------------------------------------------------------------------
// Filing (the menu builder and the code that fills menus at run time)

// Files an action under a key (replacing an older one) and wires its click;
// textId is the text its caption comes from (0: none), which the caller has
// given it already.
void MenuRegister(const std::string& name, int16_t index, QAction* action, int16_t textId);
// Files the list of an array and wires its opening to the handler of the key
// (name, index) that opens it.
void MenuListRegister(const std::string& array, QMenu* menu, const std::string& name, int16_t index);
// Files a list under a name without wiring its opening.
void MenuListFile(const std::string& name, QMenu* menu);
// Files the pop-up list of an array under the pop-up menu's own name
// ("m_Backstitch" holds the items of "m_BsEdOp"): MenuList, MenuPopup and
// ToolPopupShow take either name. Nothing for an array without a list.
void MenuPopupFile(const std::string& name, const std::string& array);
// Removes an item from the registry and its menu (run-time lists).
void MenuRemove(const std::string& name, int16_t index);

// Tells the user that a command is not available here. The main window sets
// it (a line in its status bar); unset, the notice dialog says it.
inline std::function<void()> MenuNotAvailableLink;
// Says that a command is not available here (through the link above).
void MenuNotAvailable();

} // namespace tme
