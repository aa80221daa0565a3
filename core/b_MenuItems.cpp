// The menu registry: items and lists by key, their properties and the click
// dispatch.
#include "core/b_MenuItems.h"

#include <map>
#include <utility>

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>

#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

using MenusKey = std::pair<std::string, int16_t>;

struct MenusRegistry {
    std::map<MenusKey, QPointer<QAction>> Items;
    std::map<std::string, QPointer<QMenu>> Lists;
    std::map<std::string, MenuHandler> Handlers;
    // Pop-up menus filed by their own name: the array of their items.
    std::map<std::string, std::string> PopupArrays;
    // The part of the tree still to be built.
    std::function<void()> Pending;
};

MenusRegistry& MenusReg() {
    static MenusRegistry reg;
    return reg;
}

// Runs a click of the user: errors of a command become a notice, never an
// escape through the event loop.
void MenusUserClick(const std::string& name, int16_t index) {
    try {
        MenuClick(name, index);
    } catch (const std::exception& e) {
        TellMe(-100, e.what());
    }
}

void MenusUserOpen(const std::string& name, int16_t index) {
    try {
        MenuCommandRun(name, index);
    } catch (const std::exception& e) {
        TellMe(-100, e.what());
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Registry

void MenuRegister(const std::string& name, int16_t index, QAction* action, int16_t /*textId*/) {
    auto& reg = MenusReg();
    reg.Items.insert_or_assign(MenusKey{name, index}, action);
    QObject::connect(action, &QAction::triggered, action, [action, name, index](bool) {
        // A click leaves the check mark alone: the handler or the state sets it.
        if (action->isCheckable()) {
            const QSignalBlocker block(action);
            action->setChecked(!action->isChecked());
        }
        MenusUserClick(name, index);
    });
}

void MenuListRegister(const std::string& array, QMenu* menu, const std::string& name, int16_t index) {
    MenusReg().Lists[array] = menu;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [name, index] { MenusUserOpen(name, index); });
}

void MenuListFile(const std::string& name, QMenu* menu) { MenusReg().Lists[name] = menu; }

void MenuPopupFile(const std::string& name, const std::string& array) {
    MenusPendingRun();
    auto& reg = MenusReg();
    const auto it = reg.Lists.find(array);
    if (it == reg.Lists.end() || !it->second) return;
    reg.Lists[name] = it->second;
    reg.PopupArrays[name] = array;
}

void MenuRemove(const std::string& name, int16_t index) {
    MenusPendingRun();
    auto& reg = MenusReg();
    const auto it = reg.Items.find({name, index});
    if (it == reg.Items.end()) return;
    delete it->second.data();
    reg.Items.erase(it);
}

void MenusPendingSet(std::function<void()> build) { MenusReg().Pending = std::move(build); }

bool MenusPending() { return static_cast<bool>(MenusReg().Pending); }

void MenusPendingRun() {
    auto& reg = MenusReg();
    if (!reg.Pending) return;
    // Taken out first: the build itself looks items up.
    const std::function<void()> build = std::move(reg.Pending);
    reg.Pending = nullptr;
    build();
}

void MenusForget() {
    auto& reg = MenusReg();
    reg.Pending = nullptr;
    reg.Items.clear();
    reg.Lists.clear();
    reg.PopupArrays.clear();
    reg.Handlers.clear();
}

QAction* MenuItem(const std::string& name, int16_t index) {
    MenusPendingRun();
    const auto& items = MenusReg().Items;
    const auto it = items.find({name, index});
    return it == items.end() ? nullptr : it->second.data();
}

QMenu* MenuList(const std::string& name) {
    MenusPendingRun();
    const auto& lists = MenusReg().Lists;
    const auto it = lists.find(name);
    return it == lists.end() ? nullptr : it->second.data();
}

std::vector<int16_t> MenuIndexes(const std::string& name) {
    MenusPendingRun();
    std::vector<int16_t> out;
    const auto& items = MenusReg().Items;
    for (auto it = items.lower_bound({name, INT16_MIN}); it != items.end() && it->first.first == name; ++it)
        if (it->first.second != kMenuTitle && it->second) out.push_back(it->first.second);
    return out;
}

void MenuVisible(const std::string& name, int16_t index, bool on) {
    if (QAction* a = MenuItem(name, index); a && a->isVisible() != on) a->setVisible(on);
}

void MenuEnabled(const std::string& name, int16_t index, bool on) {
    if (QAction* a = MenuItem(name, index); a && a->isEnabled() != on) a->setEnabled(on);
}

void MenuChecked(const std::string& name, int16_t index, bool on) {
    QAction* a = MenuItem(name, index);
    if (!a) return;
    if (!a->isCheckable()) {
        if (!on) return;
        a->setCheckable(true);
    }
    if (a->isChecked() != on) a->setChecked(on);
}

void MenuCaption(const std::string& name, int16_t index, const std::string& ansi) {
    QAction* a = MenuItem(name, index);
    if (!a) return;
    const QString text = AnsiToQString(ansi);
    if (a->text() != text) a->setText(text);
}

bool MenuIsVisible(const std::string& name, int16_t index) {
    const QAction* a = MenuItem(name, index);
    return a && a->isVisible();
}

bool MenuIsEnabled(const std::string& name, int16_t index) {
    const QAction* a = MenuItem(name, index);
    return a && a->isEnabled();
}

bool MenuIsChecked(const std::string& name, int16_t index) {
    const QAction* a = MenuItem(name, index);
    return a && a->isChecked();
}

std::string MenuCaptionOf(const std::string& name, int16_t index) {
    const QAction* a = MenuItem(name, index);
    return a ? QStringToAnsi(a->text()) : std::string();
}

std::string MenuCaptionEscape(const std::string& text, int16_t mode) {
    if (mode != 1 && mode != 2) return {};
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return mode == 2 ? " " + Quoted(out, true) : out;
}

void MenuPopupItemsShow(const std::string& name, bool on) {
    MenusPendingRun();
    const auto& arrays = MenusReg().PopupArrays;
    const auto it = arrays.find(name);
    const std::string& array = it == arrays.end() ? name : it->second;
    MenuVisible(array, 98, on);
    MenuVisible(array, 99, on);
}

void MenuPopup(const std::string& name, const QPoint& global) {
    QMenu* menu = MenuList(name);
    if (!menu) return;
    MenuPopupItemsShow(name, true);
    menu->exec(global);
}

void ToolPopupShow(const std::string& list) {
    MenuPopupItemsShow(list, true);
    const bool was = ToolPopupShowing;
    ToolPopupShowing = true;
    try {
        if (ToolPopupShowLink) ToolPopupShowLink(list);
        else MenuPopup(list, QCursor::pos());
    } catch (...) {
        ToolPopupShowing = was;
        throw;
    }
    ToolPopupShowing = was;
}

// ---------------------------------------------------------------------------
// Commands

void MenuHandlerSet(const std::string& name, MenuHandler handler) { MenusReg().Handlers[name] = std::move(handler); }

bool MenuCommandRun(const std::string& name, int16_t index) {
    MenusPendingRun();
    const auto& handlers = MenusReg().Handlers;
    if (const auto it = handlers.find(name); it != handlers.end() && it->second) {
        const MenuHandler handler = it->second;  // a handler may rebuild the table
        handler(index);
        return true;
    }
    return MenuCommandLink && MenuCommandLink(name, index);
}

void MenuNotAvailable() {
    if (MenuNotAvailableLink) MenuNotAvailableLink();
    else TellMe(-100, LangText(TextId(0x2C20)));
}

void MenuClick(const std::string& name, int16_t index) {
    if (!MenuCommandRun(name, index)) MenuNotAvailable();
}

} // namespace tme
