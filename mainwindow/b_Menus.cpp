// The menu registry: items and lists by key, their properties, the click
// dispatch and the builder that files new items.
#include "mainwindow/b_Menus.h"

#include "core/b_Text.h"

#include <map>
#include <utility>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_MenusBuild.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

using MenusKey = std::pair<std::string, int16_t>;

struct MenusRegistry {
    std::map<MenusKey, QPointer<QAction>> Items;
    std::map<MenusKey, int16_t> TextIds;
    std::map<std::string, QPointer<QMenu>> Lists;
    std::map<std::string, MenuHandler> Handlers;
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

void MenuRegister(const std::string& name, int16_t index, QAction* action, int16_t textId) {
    auto& reg = MenusReg();
    reg.Items[{name, index}] = action;
    reg.TextIds[{name, index}] = textId;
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

void MenuRemove(const std::string& name, int16_t index) {
    auto& reg = MenusReg();
    const auto it = reg.Items.find({name, index});
    if (it == reg.Items.end()) return;
    delete it->second.data();
    reg.Items.erase(it);
    reg.TextIds.erase({name, index});
}

void MenusForget() {
    auto& reg = MenusReg();
    reg.Items.clear();
    reg.TextIds.clear();
    reg.Lists.clear();
    reg.Handlers.clear();
}

QAction* MenuItem(const std::string& name, int16_t index) {
    const auto& items = MenusReg().Items;
    const auto it = items.find({name, index});
    return it == items.end() ? nullptr : it->second.data();
}

QMenu* MenuList(const std::string& name) {
    const auto& lists = MenusReg().Lists;
    const auto it = lists.find(name);
    return it == lists.end() ? nullptr : it->second.data();
}

std::vector<int16_t> MenuIndexes(const std::string& name) {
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
    MenuVisible(name, 98, on);
    MenuVisible(name, 99, on);
}

void MenuPopup(const std::string& name, const QPoint& global) {
    QMenu* menu = MenuList(name);
    if (!menu) return;
    MenuPopupItemsShow(name, true);
    menu->exec(global);
}

// ---------------------------------------------------------------------------
// Commands

void MenuHandlerSet(const std::string& name, MenuHandler handler) { MenusReg().Handlers[name] = std::move(handler); }

bool MenuCommandRun(const std::string& name, int16_t index) {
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
    else TellMe(-100, "This command is not available here.");
}

void MenuClick(const std::string& name, int16_t index) {
    if (!MenuCommandRun(name, index)) MenuNotAvailable();
}

// ---------------------------------------------------------------------------
// Builder

namespace {

QString MenusText(const char* caption, int16_t textId) {
    if (textId == 0) return AnsiToQString(caption ? caption : "");
    std::string text = LangText(textId);
    // A caption whose words depend on what only the running program knows
    // ("this @1(floss,bead)": a floss or a bead) shows its first form until
    // the program sets it; an argument that also stands as "%1" waits for
    // the program.
    std::string args[4];
    bool forms = false;
    for (int n = 1; n <= 4; ++n) {
        const char digit = static_cast<char>('0' + n);
        if (text.find(std::string{'@', digit, '('}) != std::string::npos &&
            text.find(std::string{'%', digit}) == std::string::npos) {
            args[n - 1] = "1";
            forms = true;
        }
    }
    if (forms) text = LangText(textId, args[0], args[1], args[2], args[3]);
    return AnsiToQString(text);
}

} // namespace

QMenu* MenuBuilder::Top(const std::string& name, const char* caption, int16_t textId, const std::string& array) {
    QMenu* menu = bar_->addMenu(MenusText(caption, textId));
    menu->setObjectName(QString::fromStdString(name));
    MenuRegister(name, kMenuTitle, menu->menuAction(), textId);
    MenuListRegister(array.empty() ? name : array, menu, name, kMenuTitle);
    MenusReg().Lists[name] = menu;
    return menu;
}

QMenu* MenuBuilder::Title(QMenu* parent, const std::string& title, const char* caption, int16_t textId,
                          const std::string& array) {
    QMenu* menu = parent->addMenu(MenusText(caption, textId));
    menu->setObjectName(QString::fromStdString(title));
    MenuRegister(title, kMenuTitle, menu->menuAction(), textId);
    MenuListRegister(array, menu, title, kMenuTitle);
    MenusReg().Lists[title] = menu;
    return menu;
}

QMenu* MenuBuilder::Sub(QMenu* parent, const std::string& name, int16_t index, const char* caption,
                        int16_t textId, const std::string& array) {
    QMenu* menu = parent->addMenu(MenusText(caption, textId));
    menu->setObjectName(QString::fromStdString(array));
    MenuRegister(name, index, menu->menuAction(), textId);
    MenuListRegister(array, menu, name, index);
    return menu;
}

QMenu* MenuBuilder::Popup(const std::string& array) {
    auto* menu = new QMenu(owner_);
    menu->setObjectName(QString::fromStdString(array));
    MenuListRegister(array, menu, array, kMenuTitle);
    return menu;
}

QAction* MenuBuilder::Item(QMenu* menu, const std::string& name, int16_t index, const char* caption,
                           int16_t textId, const char* keys) {
    QAction* a = menu->addAction(MenusText(caption, textId));
    a->setObjectName(QString::fromStdString(name + "_" + std::to_string(index)));
    if (keys) a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    MenuRegister(name, index, a, textId);
    return a;
}

QAction* MenuBuilder::Sep(QMenu* menu, const std::string& name, int16_t index) {
    QAction* a = menu->addSeparator();
    MenuRegister(name, index, a, 0);
    return a;
}

void MenuBuilder::CloseItems(QMenu* menu, const std::string& name) {
    Sep(menu, name, 98)->setVisible(false);
    Item(menu, name, 99, "Close this menu", TextId(0x140B))->setVisible(false);
}

void MenusBuild(QMenuBar* bar, QWidget* owner) {
    MenusForget();
    MenuBuilder b(bar, owner);
    MenusDefine(b);
    MenusHandlersInstall();
    // After its own opening command has filled it, every list greys the
    // submenus that have nothing to offer.
    QList<QMenu*> lists = bar->findChildren<QMenu*>();
    if (owner) lists += owner->findChildren<QMenu*>();
    for (QMenu* menu : lists)
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { MenuEmptySubmenusOff(menu); });
}

void MenuEmptySubmenusOff(QMenu* menu) {
    if (!menu) return;
    static const char kEmptyOff[] = "tmEmptyOff";
    for (QAction* a : menu->actions()) {
        QMenu* sub = a->menu();
        if (!sub) continue;
        bool items = false;
        for (const QAction* s : sub->actions()) items = items || (s->isVisible() && !s->isSeparator());
        if (!items && a->isEnabled()) {
            a->setEnabled(false);
            a->setProperty(kEmptyOff, true);
        } else if (items && a->property(kEmptyOff).toBool()) {
            // Greyed here for being empty, not by the menu state: it has
            // items again.
            a->setProperty(kEmptyOff, false);
            a->setEnabled(true);
        }
    }
}

} // namespace tme
