// The builder that files the main window's menu items in the menu registry
// (core/b_MenuItems.h) and the build of the whole menu tree.
#include "mainwindow/b_Menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>
#include <QSet>

#include <string_view>

#include "core/c_Lang.h"
#include "mainwindow/b_MenusBuild.h"
#include "platform/Ansi.h"

namespace tme {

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
    // An item that opens a dialog ends in "..." whatever words its language
    // text has for it (one text may serve a plain item too: "Texture").
    const auto dotted = [](std::string_view s) { return s.size() >= 3 && s.substr(s.size() - 3) == "..."; };
    if (caption && dotted(caption) && !text.empty() && !dotted(text)) text += "...";
    return AnsiToQString(text);
}

} // namespace

QMenu* MenuBuilder::Top(const std::string& name, const char* caption, int16_t textId, const std::string& array) {
    if (const auto made = tops_.find(name); made != tops_.end()) return made->second;
    QMenu* menu = bar_->addMenu(MenusText(caption, textId));
    tops_[name] = menu;
    menu->setObjectName(QString::fromStdString(name));
    MenuRegister(name, kMenuTitle, menu->menuAction(), textId);
    MenuListRegister(array.empty() ? name : array, menu, name, kMenuTitle);
    MenuListFile(name, menu);
    return menu;
}

QMenu* MenuBuilder::Title(QMenu* parent, const std::string& title, const char* caption, int16_t textId,
                          const std::string& array) {
    QMenu* menu = parent->addMenu(MenusText(caption, textId));
    menu->setObjectName(QString::fromStdString(title));
    MenuRegister(title, kMenuTitle, menu->menuAction(), textId);
    MenuListRegister(array, menu, title, kMenuTitle);
    MenuListFile(title, menu);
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

namespace {

// The rest of the tree after the titles: every list, item and pop-up, the
// handlers, and the greying of empty submenus.
void MenusBuildRest(MenuBuilder& b, QMenuBar* bar, QWidget* owner) {
    MenusDefine(b);
    MenusHandlersInstall();
    // After its own opening command has filled it, every list greys the
    // submenus that have nothing to offer.
    // (The bar's lists are the owner's too when the bar is the owner's own:
    // each list is followed once. A list is a window of its own, so the
    // bar is never its ancestor as widgets count it: the lists already
    // taken are left out by themselves.)
    QList<QMenu*> lists = bar->findChildren<QMenu*>();
    if (owner) {
        const QSet<QMenu*> ofBar(lists.cbegin(), lists.cend());
        for (QMenu* menu : owner->findChildren<QMenu*>())
            if (!ofBar.contains(menu)) lists += menu;
    }
    for (QMenu* menu : lists)
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { MenuEmptySubmenusOff(menu); });
}

// Builds the waiting part of the tree before the first input event of the
// application is delivered; gone once the tree is whole.
class MenusInputWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            MenusPendingRun();
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void MenusBuild(QMenuBar* bar, QWidget* owner) {
    MenusBuildDeferred(bar, owner);
    MenusPendingRun();
}

void MenusBuildDeferred(QMenuBar* bar, QWidget* owner, std::function<void()> then) {
    MenusForget();
    MenuBuilder b(bar, owner);
    MenusDefTitles(b);
    QPointer<MenusInputWatch> watch;
    if (qApp) {
        watch = new MenusInputWatch(bar);
        qApp->installEventFilter(watch);
    }
    MenusPendingSet([b, bar = QPointer<QMenuBar>(bar), owner = QPointer<QWidget>(owner), hadOwner = owner != nullptr,
                     then = std::move(then), watch]() mutable {
        if (watch) watch->deleteLater();
        if (!bar || (hadOwner && !owner)) return;
        MenusBuildRest(b, bar, owner);
        if (then) then();
    });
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
