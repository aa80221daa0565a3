// The main window's menus: the tree with its items, captions and design
// states; the pop-up states set before a list opens and the menu-bar states
// kept by the main timer, driven by tables of pattern and window states;
// the commands run through the items' own clicks; settings written and read
// back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include <QAction>
#include <QFile>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include "../core/LangSupport.h"
#include "TestSupport.h"
#include "core/UI_AskMe.h"
#include "core/UI_RichText.h"
#include "core/UI_Tooltip.h"
#include "core/b_Dialogs.h"
#include "core/b_MenuItems.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_NetHosts.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "dialogs/UI_SelShp.h"
#include "mainwindow/UI_Browser.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/UI_Settings.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_Wiring.h"
#include "mainwindow/b_Startup.h"
#include "mainwindow/b_Download.h"
#include "pattern/b_OpenFiles.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "quilting/c_Qeditor.h"
#include "platform/PictureBox.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"

using namespace tme;
using tmtest::WhenShown;

namespace {

enum class Kind { Cross, Knitting, LatchHook, Embroidery };

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        FolderAppData.clear();
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        LangLoad();
        ConfigDefaults();
        CfgDspUnits = 0;
        WindowTableReset();
        ObjectTableReset();
        PatternReset(false);
        UpdateFlagsAll = 0;
        MenuLinks = {};
        MenuCommandLink = nullptr;
        notices_ = 0;
        MenuNotAvailableLink = [this] { ++notices_; };
        DialogOpen.fill(0);
        HelpWindowCount = 0;
        HistoryWindowOpen = false;
        PalStripOrder = LegendOptions = BackStitchMode = PickerUnderlayMode = SimpleViewMode = 0;
        IslandMode = 0;
        TickPhase = 0;
        RecentList.fill({});
        MenusBuild(&bar_, &owner_);
    }
    void TearDown() override {
        MenusForget();
        MenuLinks = {};
        MenuNotAvailableLink = nullptr;
        MenuCommandLink = nullptr;
        WebPageOpener = nullptr;
        WindowTableReset();
        ObjectTableReset();
        ObjectHost = {};
        PatternReset(false);
        ConfigDefaults();
        RecentList.fill({});
        IslandMode = 0;
        MarkerOptions = 1;
    }

    // Opens a pattern window of a kind and makes it current.
    int16_t OpenWindow(Kind kind) {
        const int16_t s = WindowSlotNew(1);
        CurrentWindow = s;
        PatternReset(false);
        if (kind == Kind::Embroidery) {
            EmbStitches.resize(2);
            EmbStitchCount = 1;
        }
        WindowTable[s].CraftKind = kind == Kind::Knitting ? 1 : kind == Kind::LatchHook ? 2 : 0;
        WindowTable[s].ObjIndex = ObjectCreate(s, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        return s;
    }
    // A click of the user on the item.
    static void Click(const std::string& name, int16_t index) {
        QAction* a = MenuItem(name, index);
        ASSERT_NE(a, nullptr) << name << " " << index;
        a->trigger();
    }
    static bool Checked(const std::string& n, int16_t i) { return MenuIsChecked(n, i); }
    static bool Enabled(const std::string& n, int16_t i) { return MenuIsEnabled(n, i); }
    static bool Visible(const std::string& n, int16_t i) { return MenuIsVisible(n, i); }

    tmtest::LangStateGuard lang_;
    QMenuBar bar_;
    QWidget owner_;
    int notices_ = 0;
};

std::vector<int16_t> Range(int16_t a, int16_t b) {
    std::vector<int16_t> v;
    for (int16_t i = a; i <= b; ++i) v.push_back(i);
    return v;
}

std::vector<int16_t> Join(std::initializer_list<std::vector<int16_t>> parts) {
    std::vector<int16_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// ---------------------------------------------------------------------------
// The tree

TEST_F(MenusTest, MenuBarHoldsBothInterfacesInOrder) {
    QStringList titles;
    for (QAction* a : bar_.actions()) titles << a->menu()->objectName();
    EXPECT_EQ(titles, QStringList({"m_File", "m_Edition", "m_Display", "m_Tools", "m_Window", "m_Help", "n_File",
                                   "n_View", "n_Help"}));
    EXPECT_FALSE(Visible("n_File", kMenuTitle));
    EXPECT_FALSE(Visible("m_Window", kMenuTitle));  // no window yet
    EXPECT_EQ(MenuCaptionOf("m_Display", kMenuTitle), "View");
    EXPECT_EQ(MenuCaptionOf("m_Help", kMenuTitle), "Help");
}

// Every item a user can see, in every list of the bar and every pop-up, reads
// as words under the English texts: no design placeholder in angle brackets
// is left. Each list is opened as the user opens it, so that lists filled on
// opening are walked too.
// The whole tree as the user meets it: every list of the bar and every
// pop-up with each item's name, caption, shortcut, states and submenu, and
// the registry's item of that name, against the tree as the program has
// always built it (tests/data/mainwindow/menu-tree.txt). With
// TM_WRITE_MENU_TREE set to a file the tree is written there instead.
TEST_F(MenusTest, TheTreeIsTheOneTheProgramBuilds) {
    QStringList lines;
    const std::function<void(QMenu*, int)> walk = [&](QMenu* menu, int depth) {
        const QString indent(depth * 2, QLatin1Char(' '));
        lines << indent + QStringLiteral("[%1] %2").arg(menu->objectName(), menu->title());
        for (QAction* a : menu->actions()) {
            const QString name = a->objectName();
            QString registered;
            if (const qsizetype cut = name.lastIndexOf(QLatin1Char('_')); cut > 0) {
                const QAction* item = MenuItem(name.left(cut).toStdString(), static_cast<int16_t>(name.mid(cut + 1).toInt()));
                registered = item == a ? QStringLiteral(" reg") : QStringLiteral(" REG-MISSING");
            }
            lines << indent + QStringLiteral("  %1|%2|%3|%4%5%6%7%8%9")
                                  .arg(a->isSeparator() ? QStringLiteral("----") : name, a->text(),
                                       a->shortcut().toString(QKeySequence::PortableText))
                                  .arg(a->isVisible() ? QStringLiteral("v") : QStringLiteral("h"))
                                  .arg(a->isEnabled() ? QStringLiteral("e") : QStringLiteral("d"))
                                  .arg(a->isCheckable() ? QStringLiteral("c") : QString())
                                  .arg(a->isChecked() ? QStringLiteral("x") : QString())
                                  .arg(a->toolTip() != a->text().remove(QLatin1Char('&')) ? " tip:" + a->toolTip() : QString())
                                  .arg(registered);
            if (a->menu()) walk(a->menu(), depth + 2);
        }
    };
    for (QAction* a : bar_.actions()) walk(a->menu(), 0);
    for (QMenu* popup : owner_.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) walk(popup, 0);
    const QString tree = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    EXPECT_TRUE(tmtest::MatchesSnapshot(tree, "mainwindow/menu-tree.txt", "TM_WRITE_MENU_TREE"));
}

TEST_F(MenusTest, EnglishCaptionsAreWordsInEveryList) {
    QStringList placeholders;
    std::set<QMenu*> seen;
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
        if (!seen.insert(menu).second) return;
        emit menu->aboutToShow();
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            const QString here = path + QStringLiteral(" > ") + a->text();
            // A design placeholder, or a language text's choice of words
            // that was never made ("this @1(floss,bead)").
            static const QRegularExpression unchosen(QStringLiteral("@\\d\\("));
            if (a->text().trimmed().startsWith(QLatin1Char('<')) || a->text().contains(unchosen))
                placeholders << here;
            if (a->menu()) walk(a->menu(), here);
        }
    };
    for (QAction* a : bar_.actions()) {
        if (a->text().trimmed().startsWith(QLatin1Char('<'))) placeholders << a->text();
        if (a->menu()) walk(a->menu(), a->text());
    }
    for (QMenu* popup : owner_.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) walk(popup, popup->objectName());
    EXPECT_GT(seen.size(), 80u);
    EXPECT_TRUE(placeholders.isEmpty()) << placeholders.join(QLatin1Char('\n')).toStdString();
    // Titles named in the user's report, now words.
    const std::pair<const char*, const char*> titles[] = {
        {"m_SelItems", "Selection mode"}, {"m_Zoom", "Zoom"}, {"m_GridCS", "Grid"}, {"m_DspBS", "Back stitches"},
        {"m_Picker", "Colour picker"}, {"m_AvailPal", "Available palette"}};
    for (const auto& [name, caption] : titles) EXPECT_EQ(MenuCaptionOf(name, kMenuTitle), caption) << name;
    // Items whose words the program chooses later start with the first form.
    EXPECT_EQ(MenuCaptionOf("m_AvailPalOp", 0), "From current floss");
    EXPECT_EQ(MenuCaptionOf("m_CutoutOp", 0).find('@'), std::string::npos) << MenuCaptionOf("m_CutoutOp", 0);
}

// With no pattern open the stitches' list is named by the first of its
// names, the embroidery lists stay out of the View menu, and a submenu with
// nothing in it is greyed when its list opens (and comes back once it has an
// item).
TEST_F(MenusTest, NoPatternShowsTheFirstStitchNameAndGreysEmptySubmenus) {
    EXPECT_EQ(MenuCaptionOf("m_DspCS", kMenuTitle), "Cross stitches");
    EXPECT_FALSE(Visible("m_GridES", kMenuTitle));
    EXPECT_FALSE(Visible("m_DspES", kMenuTitle));
    QMenu* edit = MenuList("m_Edition");
    ASSERT_NE(edit, nullptr);
    // The palette lists' menu with all its items hidden.
    std::vector<QAction*> hidden;
    for (QAction* a : MenuList("m_AvailPalOp")->actions())
        if (a->isVisible()) {
            a->setVisible(false);
            hidden.push_back(a);
        }
    MenuEnabled("m_AvailPal", kMenuTitle, true);
    emit edit->aboutToShow();
    EXPECT_FALSE(Enabled("m_AvailPal", kMenuTitle));
    // A list that has items keeps the state the menu state gave it.
    MenuEnabled("m_Selection", kMenuTitle, true);
    emit edit->aboutToShow();
    EXPECT_TRUE(Enabled("m_Selection", kMenuTitle));
    ASSERT_FALSE(hidden.empty());
    hidden.front()->setVisible(true);
    emit edit->aboutToShow();
    EXPECT_TRUE(Enabled("m_AvailPal", kMenuTitle));
}

// Lists of every kind grey a submenu that has nothing in it when they
// open: a pop-up of the owner, and the bar's lists whether the bar stands
// apart or is the window's own.
TEST_F(MenusTest, PopupsAndTheWindowsOwnBarGreyEmptySubmenus) {
    const auto greysWhenEmpty = [](QMenu* list, QMenu* sub) {
        std::vector<QAction*> hidden;
        for (QAction* a : sub->actions())
            if (a->isVisible()) {
                a->setVisible(false);
                hidden.push_back(a);
            }
        sub->menuAction()->setEnabled(true);
        emit list->aboutToShow();
        const bool greyed = !sub->menuAction()->isEnabled();
        for (QAction* a : hidden) a->setVisible(true);
        emit list->aboutToShow();
        return greyed && sub->menuAction()->isEnabled();
    };
    QMenu* popup = MenuList("m_QedMoreOp");
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->parent(), &owner_);
    EXPECT_TRUE(greysWhenEmpty(popup, MenuList("m_QedMoreOpAr")));
    EXPECT_TRUE(greysWhenEmpty(MenuList("m_Edition"), MenuList("m_AvailPalOp")));

    MenusForget();
    QMainWindow window;
    MenusBuild(window.menuBar(), &window);
    ASSERT_EQ(MenuList("m_QedMoreOp")->parent(), &window);
    EXPECT_TRUE(greysWhenEmpty(MenuList("m_QedMoreOp"), MenuList("m_QedMoreOpAr")));
    EXPECT_TRUE(greysWhenEmpty(MenuList("m_Edition"), MenuList("m_AvailPalOp")));
    MenusForget();
    MenusBuild(&bar_, &owner_);
}

// The tree built in two steps, the bar's titles first: a shortcut the user
// presses before anything has looked the rest up builds it and runs its
// command, whether its item sits in a list of the bar or in a submenu.
TEST_F(MenusTest, ShortcutsWorkBeforeTheRestOfTheTreeIsBuilt) {
    const struct {
        QKeyCombination Keys;
        const char* Name;
        int16_t Index;
    } cases[] = {{Qt::ControlModifier | Qt::Key_N, "m_FileOp", 0},
                 {Qt::ControlModifier | Qt::Key_O, "m_FileOp", 2},
                 {QKeyCombination(Qt::Key_F5), "m_FileMoreOp", 0},
                 {Qt::ControlModifier | Qt::Key_B, "m_FileMoreOp", 21}};
    for (const auto& c : cases) {
        MenusForget();
        QMainWindow window;
        std::vector<std::string> ran;
        MenusBuildDeferred(window.menuBar(), &window, [&ran] {
            for (const char* list : {"m_FileOp", "m_FileMoreOp"})
                MenuHandlerSet(list, [&ran, list](int16_t i) { ran.push_back(std::string(list) + " " + std::to_string(i)); });
        });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(MenusPending()) << c.Name;
        QTest::keyClick(&window, c.Keys.key(), c.Keys.keyboardModifiers());
        EXPECT_FALSE(MenusPending()) << c.Name;
        EXPECT_EQ(ran, std::vector<std::string>{std::string(c.Name) + " " + std::to_string(c.Index)}) << c.Name;
    }
    MenusForget();
    MenusBuild(&bar_, &owner_);
}

// The first input of the user builds the waiting tree before it is
// delivered, once; the pointer only passing over leaves it waiting, and so
// does a tree that is forgotten before it was needed.
TEST_F(MenusTest, TheFirstInputOfTheUserBuildsTheRestOfTheTree) {
    const QPointF at(5, 5);
    const struct {
        const char* What;
        std::function<QEvent*()> Make;
        bool Builds;
    } cases[] = {
        {"key", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier); }, true},
        {"shortcut", [] { return new QKeyEvent(QEvent::ShortcutOverride, Qt::Key_N, Qt::ControlModifier); }, true},
        {"click", [at] { return new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier); }, true},
        {"double click", [at] { return new QMouseEvent(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier); }, true},
        {"wheel", [at] { return new QWheelEvent(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false); }, true},
        {"context menu", [at] { return new QContextMenuEvent(QContextMenuEvent::Mouse, at.toPoint(), at.toPoint()); }, true},
        {"pointer over", [at] { return new QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier); }, false},
    };
    for (const auto& c : cases) {
        MenusForget();
        QMainWindow window;
        int built = 0;
        MenusBuildDeferred(window.menuBar(), &window, [&built] { ++built; });
        ASSERT_TRUE(MenusPending()) << c.What;
        // The titles are there at once.
        EXPECT_EQ(window.menuBar()->actions().size(), 9) << c.What;
        for (int k = 0; k < 2; ++k) {
            std::unique_ptr<QEvent> e(c.Make());
            QCoreApplication::sendEvent(window.menuBar(), e.get());
        }
        EXPECT_EQ(MenusPending(), !c.Builds) << c.What;
        EXPECT_EQ(built, c.Builds ? 1 : 0) << c.What;
        // A look-up builds it in any case.
        EXPECT_NE(MenuItem("m_FileOp", 0), nullptr) << c.What;
        EXPECT_EQ(built, 1) << c.What;
    }
    MenusForget();
    {
        QMainWindow window;
        int built = 0;
        MenusBuildDeferred(window.menuBar(), &window, [&built] { ++built; });
        MenusForget();
        EXPECT_FALSE(MenusPending());
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(window.menuBar(), &key);
        EXPECT_EQ(MenuItem("m_FileOp", 0), nullptr);
        EXPECT_EQ(built, 0);
    }
    MenusBuild(&bar_, &owner_);
}

// A command run before the rest of the tree is built (by the program, not the
// user: no input came first) reaches the handler the rest installs.
TEST_F(MenusTest, ACommandRunBeforeTheRestOfTheTreeIsBuiltReachesItsHandler) {
    MenusForget();
    {
        QMainWindow window;
        int ran = -1;
        MenusBuildDeferred(window.menuBar(), &window,
                           [&ran] { MenuHandlerSet("tmWaitingOp", [&ran](int16_t i) { ran = i; }); });
        ASSERT_TRUE(MenusPending());
        EXPECT_TRUE(MenuCommandRun("tmWaitingOp", 7));
        EXPECT_EQ(ran, 7);
        EXPECT_FALSE(MenusPending());
        MenuHandlerSet("tmWaitingOp", {});
    }
    MenusForget();
    MenusBuild(&bar_, &owner_);
}

// A list follows its opening as often whether its bar is the window's own
// or stands apart (the window's own bar's lists are the window's too, and
// are followed once all the same).
TEST_F(MenusTest, TheWindowsOwnBarsListsFollowTheirOpeningAsABarApartDoes) {
    // The number of slots a list's opening reaches.
    struct Followers : QObject {
        static int Of(const QMenu* list) {
            return (list->*(&Followers::receivers))(SIGNAL(aboutToShow()));
        }
    };
    const char* const names[] = {"m_Edition", "m_AvailPalOp"};
    std::vector<int> apart;
    for (const char* name : names) {
        ASSERT_NE(MenuList(name), nullptr) << name;
        apart.push_back(Followers::Of(MenuList(name)));
    }
    MenusForget();
    QMainWindow window;
    MenusBuild(window.menuBar(), &window);
    for (size_t i = 0; i < apart.size(); ++i) {
        ASSERT_NE(MenuList(names[i]), nullptr) << names[i];
        EXPECT_EQ(Followers::Of(MenuList(names[i])), apart[i]) << names[i];
    }
    MenusForget();
    MenusBuild(&bar_, &owner_);
}

// An item filed again under a key takes the older one's place: the key
// finds the newer item and the newer item's click reaches the key's
// handler.
TEST_F(MenusTest, AnItemFiledAgainTakesTheKeysPlace) {
    QMenu list;
    QAction* older = list.addAction("older");
    QAction* newer = list.addAction("newer");
    std::vector<int16_t> clicks;
    MenuHandlerSet("m_TestRefile", [&clicks](int16_t index) { clicks.push_back(index); });
    MenuRegister("m_TestRefile", 3, older, 0);
    MenuRegister("m_TestRefile", 3, newer, 0);
    EXPECT_EQ(MenuItem("m_TestRefile", 3), newer);
    newer->trigger();
    EXPECT_EQ(clicks, std::vector<int16_t>{3});
    MenuRemove("m_TestRefile", 3);
    EXPECT_EQ(MenuItem("m_TestRefile", 3), nullptr);
    EXPECT_EQ(list.actions().size(), 1);  // the newer one went with its key
}

TEST_F(MenusTest, ListsHoldTheirIndexesWithCaptionsAndShortcuts) {
    struct Case {
        const char* menu;
        std::vector<int16_t> indexes;
    };
    const Case cases[] = {
        {"m_FileOp", Join({Range(0, 11), Range(89, 109)})},
        {"m_FileMoreOp", {0, 1, 10, 11, 20, 21}},
        {"m_FileFldOp", Range(0, 8)},
        {"m_ZoomOp", Join({Range(0, 28), {49, 50, 98, 99}})},
        {"m_RulersOp", Join({Range(0, 3), {9}, Range(10, 14), {19, 20, 21}})},
        {"m_FadeOp", Join({Range(0, 10), {98, 99}})},
        {"m_SelOp", Join({Range(0, 3), Range(9, 24), {98, 99}})},
        {"m_DspESOp", Join({Range(0, 3), {9}, Range(10, 13), {19}, Range(20, 27)})},
        {"m_HelpOp", {0, 1, 2, 3, 4, 10, 11, 12, 13, 49, 50, 51, 97, 98, 99}},
        {"n_ViewOp", {0, 1, 2, 3, 4, 49, 50, 51, 52, 53, 54, 55, 56, 96, 97, 98, 99}},
        {"m_RemindMe", Range(0, 6)},
        {"m_SecSave", Range(0, 4)},
        {"m_Units", Range(0, 4)},
        {"m_SkinOp", Range(0, 4)},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuIndexes(c.menu), c.indexes) << c.menu;

    EXPECT_EQ(MenuCaptionOf("m_FileOp", 6), "Save");
    EXPECT_EQ(MenuCaptionOf("m_RulersOp", 14), "Origin BR");
    EXPECT_EQ(MenuCaptionOf("m_SecSave", 1), "Every 1 minute 30");
    EXPECT_EQ(MenuCaptionOf("m_RemindMe", 1), MenuCaptionOf("m_SecSave", 3));  // shared text id
    EXPECT_EQ(MenuCaptionOf("m_FadeOp", 3), "Fading 30%");
    EXPECT_EQ(MenuCaptionOf("m_ZoomOp", 8), "100%");
    EXPECT_EQ(MenuCaptionOf("m_SelOpOpBd", 2), "Miyuki Delica");
    EXPECT_EQ(MenuItem("m_View", 2)->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(MenuItem("m_View5", 2)->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(MenuItem("m_View1")->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(MenuItem("m_FileOp", 0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));

    // Design states: the items that wait for a pattern start disabled, the
    // recent items hidden, and the pop-up endings hidden under the bar.
    for (int16_t i : {1, 6, 7, 9, 10, 11, 90, 94, 96}) EXPECT_FALSE(Enabled("m_FileOp", i)) << i;
    EXPECT_TRUE(Enabled("m_FileOp", 2));
    for (int16_t i : Range(100, 109)) EXPECT_FALSE(Visible("m_FileOp", i)) << i;
    for (const char* list : {"m_ZoomOp", "m_FadeOp", "m_MountOp", "m_3DViewOp", "m_SelOp", "m_PaletteOp"}) {
        EXPECT_FALSE(Visible(list, 98)) << list;
        EXPECT_EQ(MenuCaptionOf(list, 99), "Close this menu") << list;
    }
    // A submenu item's list and its key are the same menu.
    EXPECT_EQ(MenuItem("m_ObjectsOp", 1)->menu(), MenuList("m_ObjectsHigOp"));
    EXPECT_EQ(MenuItem("m_Zoom")->menu(), MenuList("m_ZoomOp"));
}

// The charm's shadow items read as sizes of the shadow (their texts are not
// the transparency steps), and an item that opens a chooser keeps its dots
// where its language text has none.
TEST_F(MenusTest, CharmShadowAndTextureItemsReadAsTheyDo) {
    const char* shadow[] = {"Disabled", "8 pixels", "16 pixels A", "16 pixels B"};
    for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(MenuCaptionOf("m_CharmOpSh", i), shadow[i]) << i;
    EXPECT_EQ(MenuCaptionOf("m_CharmOpCt", 51), "Texture...");
    EXPECT_EQ(MenuCaptionOf("m_CharmOpCt", 0), "Disabled");
    // The same text on a plain item stays without them.
    EXPECT_EQ(MenuCaptionOf("m_GridCSOp", 4), "Texture");
    EXPECT_EQ(MenuCaptionOf("m_CharmOpTr", 0), "None");
}

TEST_F(MenusTest, PopupShowsItsEndingAndTheBarHidesIt) {
    QTimer::singleShot(30, [] { MenuList("m_ZoomOp")->close(); });
    MenuPopup("m_ZoomOp", QPoint(10, 10));
    EXPECT_TRUE(Visible("m_ZoomOp", 98));
    EXPECT_TRUE(Visible("m_ZoomOp", 99));
    OpenWindow(Kind::Cross);
    MenusSecondState();
    DisplayTitleClick();  // opening the View title
    EXPECT_FALSE(Visible("m_ZoomOp", 98));
    EXPECT_FALSE(Visible("m_ZoomOp", 99));

    // The Edit and Tools titles set their lists' check marks as they open.
    MenuPopupItemsShow("m_PaletteOp", true);
    PalStripOrder = 4;
    emit MenuList("m_Edition")->aboutToShow();
    EXPECT_FALSE(Visible("m_PaletteOp", 99));
    EXPECT_TRUE(Checked("m_PalOrder", 4));
    BackStitchMode = 2;
    emit MenuList("m_Tools")->aboutToShow();
    EXPECT_TRUE(Checked("m_BSmode", 1));
}

TEST_F(MenusTest, TheBackStitchPopupOpensByItsOwnName) {
    // The menu of a picked back stitch is "m_Backstitch"; its items are
    // those of "m_BsEdOp".
    ASSERT_NE(MenuList("m_BsEdOp"), nullptr);
    EXPECT_EQ(MenuList("m_Backstitch"), MenuList("m_BsEdOp"));
    MenuPopupItemsShow("m_BsEdOp", false);
    std::vector<std::string> shown;
    ToolPopupShowLink = [&shown](const std::string& list) { shown.push_back(list); };
    ToolPopupShow("m_Backstitch");
    ToolPopupShowLink = nullptr;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "m_Backstitch");
    EXPECT_TRUE(Visible("m_BsEdOp", 98));
    EXPECT_TRUE(Visible("m_BsEdOp", 99));
    // An array without a list files nothing.
    MenuPopupFile("m_NoSuchPopup", "m_NoSuchOp");
    EXPECT_EQ(MenuList("m_NoSuchPopup"), nullptr);
}

// ---------------------------------------------------------------------------
// Pop-up state before a list opens

TEST_F(MenusTest, PopupGroupsFollowSettingsAndModes) {
    struct Case {
        const char* what;
        std::function<void()> set;
        int16_t code;
        const char* menu;
        std::vector<int16_t> checked;  // the items of `range` that carry a check mark
        std::vector<int16_t> range;
    };
    const Case cases[] = {
        {"origin BR", [] { CfgOriRuler = 4; }, -10, "m_RulersOp", {14}, Range(10, 14)},
        {"rulers 3D, stitches", [] { CfgDspRuler = 3; CfgStcRuler = -1; }, -10, "m_RulersOp", {3, 21},
         Join({Range(0, 3), {20, 21}})},
        {"sparkling 2 on", [] { CfgSparkles = 5; }, -11, "m_BeadsOp", {1, 11}, {0, 1, 10, 11, 12}},
        {"bead outline", [] { CfgDispBdOl = -1; CfgSparkles = 2; }, -11, "m_BeadsOp", {0, 12}, {0, 1, 10, 11, 12}},
        {"charm greyscale", [] { CfgDispChOl = 1 | 4 | 8; }, -14, "m_CharmsOp", {0, 12, 21}, {0, 10, 11, 12, 21, 31}},
        {"charm original", [] { CfgDispChOl = 0; }, -14, "m_CharmsOp", {10}, {0, 10, 11, 12, 21, 31}},
        {"objects off bits", [] { CfgDispObOl = 1 | 16; }, -15, "m_ObjectsOp", {0, 4, 5}, {0, 2, 3, 4, 5}},
        {"back stitches", [] { CfgDspBck3D = 2; CfgDspBckWd = 3; CfgDspBScap = -1; }, -7, "m_DspBSOp",
         {2, 13, 20}, Join({Range(0, 2), Range(10, 13), {20}})},
        {"black symbols 123", [] { CfgDispStyl = 3; CfgDspByCol = -1; }, -6, "m_DspCSOp", {4}, Range(0, 5)},
        {"grid every 5, contrast", [] { CfgDispGrdC = 2; CfgDispCenC = -1; }, -5, "m_GridCSOp", {2, 10},
         Join({Range(0, 4), {10}})},
        {"contrast 4", [] { CfgDispConC = 4; }, -5, "m_GridCSOpOp", {4}, Range(1, 5)},
        {"emb grid", [] { CfgDispGrdE = 4; CfgDspEmbGa = -1; CfgDspEmbCe = 0; }, -8, "m_GridESOp", {4, 10},
         Join({Range(0, 4), {10, 11}})},
        {"3D quality", [] { CfgQualty3D = 2; }, -3, "m_3DViewOpQu", {2}, Range(0, 2)},
        {"palette order", [] { PalStripOrder = 9; }, -1, "m_PalOrder", {9}, Range(0, 10)},
        {"legend small", [] { LegendOptions = 8 | 5; }, -1, "m_PaletteOpLgd", {5, 10}, Join({Range(0, 7), {9, 10}})},
        {"island all", [] { IslandMode = 3; }, 0, "m_IslMode", {1}, {0, 1}},
        {"bs mode 5", [] { BackStitchMode = 5; }, 1, "m_BSmode", {13}, Join({{0, 1}, Range(10, 15)})},
        {"bs mode 0", [] { BackStitchMode = 0; }, 1, "m_BSmode", {10}, Join({{0, 1}, Range(10, 15)})},
        {"picker rgb create", [] { PickerUnderlayMode = 128 | 1; }, 14, "m_PickerOpUnl", {1, 50}, {0, 1, 2, 50}},
    };
    OpenWindow(Kind::Cross);
    for (const Case& c : cases) {
        ConfigDefaults();
        c.set();
        MenusUpdateState(c.code);
        for (int16_t i : c.range) {
            const bool want = std::find(c.checked.begin(), c.checked.end(), i) != c.checked.end();
            EXPECT_EQ(Checked(c.menu, i), want) << c.what << ": item " << i;
        }
    }
}

TEST_F(MenusTest, PopupGroupsEnableByState) {
    const int16_t s = OpenWindow(Kind::Cross);
    CfgSparkles = 1;
    MenusUpdateState(-11);
    for (int16_t i : {10, 11, 12}) EXPECT_FALSE(Enabled("m_BeadsOp", i));
    CfgDispChOl = 0;
    MenusUpdateState(-14);
    EXPECT_FALSE(Enabled("m_CharmsOp", 11));
    CfgStcRuler = -1;
    MenusUpdateState(-10);
    EXPECT_FALSE(Enabled("m_RulersOp", 11));
    CfgDispGrdC = 4;
    MenusUpdateState(-5);
    EXPECT_TRUE(Enabled("m_GridCSOp", 5));
    EXPECT_EQ(MenuCaptionOf("m_GridCSOpOp", 3), "3");
    PickerUnderlayMode = 128;
    MenusUpdateState(14);
    EXPECT_FALSE(Enabled("m_PickerOpUnl", 50));
    MenusUpdateState(1);  // no back stitches in the pattern
    for (int16_t i : {90, 91, 92, 93}) EXPECT_FALSE(Enabled("m_BSmode", i));

    WindowTable[s].Symmetry = 16;
    MenusUpdateState(-12);
    EXPECT_TRUE(Checked("m_SymmetryOp", 0));
    EXPECT_FALSE(Enabled("m_SymmetryOp", 51));
    EXPECT_TRUE(Checked("m_SymmetryOp", 52));
    WindowTable[s].Symmetry = 3;
    MenusUpdateState(-12);
    EXPECT_TRUE(Checked("m_SymmetryOp", 3));
    EXPECT_TRUE(Enabled("m_SymmetryOp", 52));
    EXPECT_FALSE(Checked("m_SymmetryOp", 52));

    WindowTable[s].UnderlayFade = 7;
    MenusUpdateState(-4);
    for (int16_t i = 0; i <= 10; ++i) EXPECT_EQ(Checked("m_FadeOp", i), i == 7) << i;
    WindowTable[s].MountFlags = 8 | 1;
    MenusUpdateState(-13);
    EXPECT_FALSE(Checked("m_MountOp", 0));
    EXPECT_TRUE(Checked("m_MountOp", 1));

    WindowTable[s].SelExclude = 2 | 32;
    MenusUpdateState(0);
    EXPECT_TRUE(Checked("m_SelItemsOp", 0));
    EXPECT_FALSE(Checked("m_SelItemsOp", 1));
    EXPECT_TRUE(Checked("m_SelItemsOp", 5));
    EXPECT_TRUE(Enabled("m_SelItemsOp", 71));
    EXPECT_EQ(MenuCaptionOf("m_SelItemsOpVP", 0), "Window x1");
    EXPECT_EQ(MenuCaptionOf("m_SelItemsOpVP", 1), "Window x1.5");
    EXPECT_EQ(MenuCaptionOf("m_SelItemsOpVP", 2), "Window x2");
}

TEST_F(MenusTest, SelectionModeSubmenusHoldTheirShapesAndWindowDeletion) {
    EXPECT_EQ(MenuCaptionOf("m_SelItemsOpShp", 0), "Rectangle");
    EXPECT_EQ(MenuCaptionOf("m_SelItemsOpShp", 1), "Ellipse");
    EXPECT_EQ(MenuCaptionOf("m_SelItemsOpDrw", 0), "Rectangle");
    EXPECT_EQ(MenuCaptionOf("m_SelItemsOpDrw", 1), "Ellipse");
    EXPECT_EQ(MenuCaptionOf("m_SelItemsOpDrw", 2), "Diamond");
    EXPECT_EQ(MenuCaptionOf("m_SelItemsOpVP", 10), "Delete window");
    ASSERT_NE(MenuItem("m_SelItemsOpVP", 9), nullptr);
    EXPECT_TRUE(MenuItem("m_SelItemsOpVP", 9)->isSeparator());
}

TEST_F(MenusTest, OtherCodesChangeNothing) {
    OpenWindow(Kind::Cross);
    CfgOriRuler = 2;
    for (int16_t code : {2, 5, 12, -16, 15, 99}) MenusUpdateState(code);
    for (int16_t i = 10; i <= 14; ++i) EXPECT_FALSE(Checked("m_RulersOp", i));
}

TEST_F(MenusTest, PalettePopupByPatternKind) {
    struct Case {
        Kind kind;
        bool del, symbols, blends, legend, smallZoom;
    };
    const Case cases[] = {{Kind::Cross, true, true, true, true, false},
                          {Kind::Knitting, true, true, false, false, false},
                          {Kind::LatchHook, true, true, false, false, false},
                          {Kind::Embroidery, false, false, false, false, true}};
    for (const Case& c : cases) {
        WindowTableReset();
        ObjectTableReset();
        OpenWindow(c.kind);
        MenusUpdateState(-1);
        const int k = static_cast<int>(c.kind);
        for (int16_t i : {4, 5, 6, 54}) EXPECT_EQ(Enabled("m_PaletteOp", i), c.del) << k << " " << i;
        EXPECT_EQ(Enabled("m_PaletteOp", 51), c.symbols) << k;
        EXPECT_EQ(Enabled("m_PaletteOp", 52), c.symbols) << k;
        EXPECT_EQ(Enabled("m_PaletteOp", 53), c.blends) << k;
        EXPECT_EQ(Enabled("m_PaletteOp", 63), c.legend) << k;
        MenusUpdateState(-2);
        for (int16_t i : {0, 1, 24, 28}) EXPECT_EQ(Visible("m_ZoomOp", i), c.smallZoom) << k << " " << i;
        EXPECT_TRUE(Visible("m_ZoomOp", 8));
    }
    CfgDispStyl = 3;  // black symbols: no highlight, no colour symbols
    MenusUpdateState(-1);
    EXPECT_FALSE(Enabled("m_PaletteOp", 51));
}

TEST_F(MenusTest, QuiltingWindowShowsTheEditorsItems) {
    const int16_t s = OpenWindow(Kind::Embroidery);
    auto qe = std::make_shared<c_Qeditor>(s);
    WindowTable[s].Qeditor = qe;
    WindowTable[s].QuiltMode = -1;
    qe->Behaviour(23, -1);  // bit value 8: centre points
    MenusUpdateState(-9);
    for (int16_t i : {0, 1, 2, 3, 9, 21, 22}) EXPECT_FALSE(Visible("m_DspESOp", i)) << i;
    for (int16_t i = 23; i <= 27; ++i) EXPECT_TRUE(Visible("m_DspESOp", i)) << i;
    EXPECT_EQ(MenuCaptionOf("m_DspESOp", 26), "Numbers");
    EXPECT_TRUE(Checked("m_DspESOp", 24));
    EXPECT_FALSE(Checked("m_DspESOp", 23));

    // "Stitches" toggles the editor's option, not the setting.
    const int16_t before = CfgDspEmbSp;
    const int16_t b = qe->Behaviour(1);
    Click("m_DspESOp", 20);
    EXPECT_EQ(CfgDspEmbSp, before);
    EXPECT_EQ(qe->Behaviour(1), b ^ 2);
    Click("m_DspESOp", 25);
    EXPECT_EQ(qe->Behaviour(1), b ^ 2 ^ 16);
}

// ---------------------------------------------------------------------------
// Menu bar state kept by the main timer

TEST_F(MenusTest, NoWindowDisablesThePatternItems) {
    OpenWindow(Kind::Cross);
    MenusSecondState();
    EXPECT_TRUE(Enabled("m_FileOp", 7));
    WindowTableReset();
    CurrentWindow = 0;
    MenusTickState();
    EXPECT_FALSE(Enabled("m_Edit", 0));
    EXPECT_FALSE(Visible("m_Window", kMenuTitle));
    MenusSecondState();
    for (int16_t i : {6, 7, 9, 10, 11, 90, 91, 92, 93, 94, 96}) EXPECT_FALSE(Enabled("m_FileOp", i)) << i;
    for (const char* t : {"m_Zoom", "m_3DView", "m_GridCS", "m_Rulers", "m_Palette", "m_Selection"})
        EXPECT_FALSE(Enabled(t, kMenuTitle)) << t;
    EXPECT_FALSE(Enabled("m_View", 2));
    EXPECT_FALSE(Enabled("m_View1", kMenuTitle));
    EXPECT_FALSE(Enabled("m_ToolsOp", 1));
}

TEST_F(MenusTest, FileItemsByWindowState) {
    struct Case {
        const char* what;
        Kind kind;
        std::string file;
        int32_t flags;
        int16_t quilt;
        std::vector<int16_t> on;  // of 6, 7, 9, 11, 90..94
    };
    const Case cases[] = {
        {"cross saved", Kind::Cross, "/p/a.kxpat", 0, 0, {7, 9, 11, 92, 93, 91}},
        {"cross modified", Kind::Cross, "/p/a.kxpat", 128, 0, {6, 7, 9, 11, 92, 93, 91}},
        {"modified, no file", Kind::Cross, "", 128, 0, {7, 9, 11, 92, 93, 91}},
        {"knitting", Kind::Knitting, "", 0, 0, {7, 9, 11, 90, 93, 91}},
        {"latch hook", Kind::LatchHook, "", 0, 0, {7, 9, 11, 90, 92, 91}},
        {"embroidery", Kind::Embroidery, "", 0, 0, {7, 9, 11, 94}},
        {"quilting editor", Kind::Embroidery, "/p/a.kxpat", 128, -1, {94}},
    };
    for (const Case& c : cases) {
        WindowTableReset();
        ObjectTableReset();
        const int16_t s = OpenWindow(c.kind);
        WindowTable[s].FileName = c.file;
        WindowTable[s].UpdateFlags = c.flags;
        WindowTable[s].QuiltMode = c.quilt;
        MenuVisible("m_View4", 0, c.kind == Kind::Embroidery);  // shown by the palette drawing
        MenusSecondState();
        for (int16_t i : {6, 7, 9, 11, 90, 91, 92, 93, 94}) {
            const bool want = std::find(c.on.begin(), c.on.end(), i) != c.on.end();
            EXPECT_EQ(Enabled("m_FileOp", i), want) << c.what << ": item " << i;
        }
        EXPECT_EQ(Enabled("m_3DView", kMenuTitle), c.quilt == 0) << c.what;
        EXPECT_EQ(Enabled("m_GridESOp", 10), c.quilt == 0) << c.what;
        EXPECT_EQ(Enabled("m_View4", 0), c.kind == Kind::Embroidery) << c.what;
    }
}

TEST_F(MenusTest, TickStateUndoWindowMenuAndMenuBars) {
    const int16_t s = OpenWindow(Kind::Cross);
    MenusTickState();
    EXPECT_FALSE(Enabled("m_Edit", 0));
    WindowTable[s].UpdateFlags = 64;
    MenusTickState();
    EXPECT_TRUE(Enabled("m_Edit", 0));
    // One window: the Window menu shows, its arranging items do not work.
    EXPECT_TRUE(Visible("m_Window", kMenuTitle));
    for (int16_t i = 0; i <= 3; ++i) EXPECT_FALSE(Enabled("m_WindowOp", i));
    DialogOpen[3] = -1;  // the About page counts as a window
    MenusTickState();
    for (int16_t i = 0; i <= 3; ++i) EXPECT_TRUE(Enabled("m_WindowOp", i));

    // The quilting editor's own undo while it works.
    auto qe = std::make_shared<c_Qeditor>(s);
    WindowTable[s].Qeditor = qe;
    WindowTable[s].QuiltMode = -1;
    MenusTickState();
    EXPECT_FALSE(Enabled("m_Edit", 0));
    WindowTable[s].Qeditor.reset();
    WindowTable[s].QuiltMode = 0;

    CfgTinyGUI = -1;
    MenusTickState();
    for (const char* t : {"m_File", "m_Edition", "m_Display", "m_Tools", "m_Window", "m_Help"})
        EXPECT_FALSE(Visible(t, kMenuTitle)) << t;
    for (const char* t : {"n_File", "n_View", "n_Help"}) EXPECT_TRUE(Visible(t, kMenuTitle)) << t;
    // A cross-stitch pattern shows the five view modes, not the embroidery items.
    EXPECT_TRUE(Visible("n_ViewOp", 0));
    EXPECT_FALSE(Visible("n_ViewOp", 53));
    CfgTinyGUI = 0;
    MenusTickState();
    EXPECT_TRUE(Visible("m_File", kMenuTitle));
    EXPECT_FALSE(Visible("n_File", kMenuTitle));
}

TEST_F(MenusTest, OptionCheckMarksFollowTheSettings) {
    MenusSecondState();
    EXPECT_TRUE(Checked("m_SecSave", 1));  // 90 s by default
    EXPECT_TRUE(Checked("m_RemindMe", 0));
    CfgAuSv2Rec = 600;
    CfgAutoSave = 2700;
    CfgDspUnits = 4;
    CfgSkinTyp = 3;
    CfgBehavior = 4 | 2048;
    CfgFromZip = 1;
    CfgStartDlg = 8;
    CfgDownPanl = 0;
    CfgPopHelp = -1;
    MenusSecondState();
    for (int16_t i = 0; i <= 4; ++i) EXPECT_EQ(Checked("m_SecSave", i), i == 4) << i;
    for (int16_t i = 0; i <= 6; ++i) EXPECT_EQ(Checked("m_RemindMe", i), i == 5) << i;
    EXPECT_TRUE(Checked("m_Units", 4));
    EXPECT_TRUE(Checked("m_SkinOp", 3));
    EXPECT_FALSE(Checked("m_SkinOp", 4));
    EXPECT_TRUE(Checked("m_OptionsBehave", 2));
    EXPECT_FALSE(Checked("m_OptionsBehave", 0));
    EXPECT_FALSE(Checked("m_OptionsBehave", 11));  // the bit switches it off
    EXPECT_TRUE(Checked("m_InZip", 1));
    EXPECT_TRUE(Checked("m_OptionsStartDo", 8));
    EXPECT_FALSE(Checked("m_HelpOp", 3));
    EXPECT_TRUE(Checked("m_HelpOp", 2));
    HistoryWindowOpen = true;
    DialogOpen[7] = -1;
    MenusSecondState();
    EXPECT_FALSE(Enabled("m_HelpOp", 98));
    EXPECT_FALSE(Enabled("m_HelpOp", 4));
    EXPECT_TRUE(Enabled("m_HelpOp", 99));
}

TEST_F(MenusTest, TheTimerSetsTheMainMenusOncePerSecond) {
    OpenWindow(Kind::Cross);
    TickPhase = 0;
    for (int k = 0; k < 18; ++k) MenusTimerTick(), ++TickPhase;
    EXPECT_FALSE(Enabled("m_FileOp", 7));  // design state until the first second
    TickPhase = 19;
    MenusTimerTick();
    EXPECT_TRUE(Enabled("m_FileOp", 7));
}

TEST_F(MenusTest, RecentListsFillTheirMenus) {
    RecentList[0] = "03/home/u/My & Designs";
    RecentList[8] = "/p/A&B.kxpat";
    RecentList[9] = "/p/second.kxpat";
    RecentChanged = {true, true};
    MenusSecondState();
    EXPECT_FALSE(RecentChanged[0]);
    EXPECT_FALSE(RecentChanged[1]);
    EXPECT_TRUE(Visible("m_FileOp", 101));
    EXPECT_EQ(MenuItem("m_FileOp", 101)->text(), QStringLiteral("1  A&&B.kxpat"));
    EXPECT_EQ(MenuCaptionOf("m_FileOp", 102), "2  second.kxpat");
    EXPECT_FALSE(Visible("m_FileOp", 103));
    EXPECT_TRUE(Visible("m_FileOp", 100));
    EXPECT_TRUE(Visible("m_FileOp", 109));
    EXPECT_TRUE(Visible("m_FileFldOp", 0));
    EXPECT_NE(MenuCaptionOf("m_FileFldOp", 0).find("  =>  "), std::string::npos);
    EXPECT_FALSE(Visible("m_FileFldOp", 1));
    EXPECT_TRUE(Enabled("m_FileFldOp", 8));
    RecentList.fill({});
    RecentFilesMenuFill();
    RecentFoldersMenuFill();
    EXPECT_FALSE(Visible("m_FileOp", 101));
    EXPECT_FALSE(Visible("m_FileOp", 109));
    EXPECT_FALSE(Enabled("m_FileFldOp", 8));
}

// ---------------------------------------------------------------------------
// Commands through the items' clicks

TEST_F(MenusTest, DisplayOptionsSetTheirSettings) {
    CfgSparkles = 4;
    Click("m_BeadsOp", 11);
    EXPECT_EQ(CfgSparkles, 5);
    CfgSparkles = 2;
    Click("m_BeadsOp", 11);
    EXPECT_EQ(CfgSparkles, 1);
    Click("m_BeadsOp", 1);
    EXPECT_EQ(CfgSparkles, 5);

    CfgDispChOl = 1 | 8;
    Click("m_CharmsOp", 12);
    Click("m_CharmsOp", 11);
    EXPECT_EQ(CfgDispChOl, 1 | 8 | 2);
    Click("m_CharmsOp", 10);
    EXPECT_EQ(CfgDispChOl, 1 | 8);

    CfgDispObOl = 0;
    Click("m_ObjectsHigOp", 1);
    EXPECT_EQ(CfgDispObOl, 4);
    Click("m_ObjectsOp", 5);
    EXPECT_EQ(CfgDispObOl, 4 | 64);

    Click("m_DspCSOp", 4);
    EXPECT_EQ(CfgDispStyl, 3);
    EXPECT_EQ(CfgDspByCol, -1);
    Click("m_GridCSOp", 0);
    Click("m_GridCSOp", 2);
    EXPECT_EQ(CfgDispGrdC, 2);
    EXPECT_EQ(CfgDfltGrdC, 2);
    Click("m_GridCSOp", 0);
    EXPECT_EQ(CfgDispGrdC, 0);
    EXPECT_EQ(CfgDfltGrdC, 2);
    Click("m_DspESOp", 12);
    EXPECT_EQ(CfgDspEmbWd, 2);
    Click("m_GridESOp", 11);
    EXPECT_EQ(CfgDspEmbCe, -1);
    // A click leaves the check mark to the state.
    MenuChecked("m_GridESOp", 11, false);
    Click("m_GridESOp", 11);
    EXPECT_FALSE(Checked("m_GridESOp", 11));
}

TEST_F(MenusTest, RedrawsReachTheWindowsTheyConcern) {
    const int16_t cross = OpenWindow(Kind::Cross);
    const int16_t emb = OpenWindow(Kind::Embroidery);
    CurrentWindow = cross;
    auto reset = [&] { WindowTable[cross].UpdateFlags = WindowTable[emb].UpdateFlags = 0; };
    auto redrawn = [](int16_t s) { return (WindowTable[s].UpdateFlags & 0x1000000) != 0; };

    reset();
    Click("m_BeadsOp", 0);
    EXPECT_TRUE(redrawn(cross));
    EXPECT_FALSE(redrawn(emb));
    reset();
    Click("m_ObjectsOp", 3);  // blinking outline: no redraw
    Click("m_ObjectsOp", 4);
    EXPECT_FALSE(redrawn(cross));
    reset();
    Click("m_DspESOp", 21);
    EXPECT_FALSE(redrawn(cross));
    EXPECT_EQ(WindowTable[emb].UpdateFlags & 0x4000000, 0x4000000);
    reset();
    Click("m_RulersOp", 2);  // every window, the inactive one too
    EXPECT_TRUE(redrawn(cross));
    EXPECT_TRUE(redrawn(emb));
    reset();
    Click("m_Units", 3);
    EXPECT_EQ(CfgDspUnits, 3);
    EXPECT_TRUE(redrawn(cross));
    EXPECT_TRUE(redrawn(emb));
    MenusSecondState();  // the timer enables the View items
    reset();
    Click("m_View", 0);
    Click("m_View2", 1);
    View4Click(0);  // the histogram item, shown for embroidery patterns only
    EXPECT_EQ(WindowTable[cross].UpdateFlags, 0x20000 | 0x100000 | 0x200000);
}

TEST_F(MenusTest, RulerItems) {
    CfgOriRuler = 3;
    Click("m_RulersOp", 20);
    EXPECT_EQ(CfgStcRuler, 0);
    EXPECT_EQ(CfgOriRuler, 3);
    Click("m_RulersOp", 21);
    EXPECT_EQ(CfgStcRuler, -1);
    EXPECT_EQ(CfgOriRuler, 0);
    Click("m_RulersOp", 14);
    EXPECT_EQ(CfgOriRuler, 4);
    Click("m_RulersOp", 1);
    EXPECT_EQ(CfgDspRuler, 1);
}

TEST_F(MenusTest, FadeAndMountRecordTheirUndo) {
    const int16_t s = OpenWindow(Kind::Cross);
    auto obj = ObjectOfWindow(s);
    // The view's redraws, seen through the trace of its layers.
    int redraws = 0;
    ViewLayerTrace = [&](const char* layer) { redraws += std::string(layer) == "Redraw"; };
    Click("m_FadeOp", 10);
    EXPECT_EQ(WindowTable[s].UnderlayFade, 10);
    Click("m_MountOp", 1);
    EXPECT_EQ(WindowTable[s].MountFlags & 8, 8);
    EXPECT_EQ(redraws, 2);
    obj->UndoLoad();
    EXPECT_EQ(WindowTable[s].MountFlags & 8, 0);
    obj->UndoLoad();
    EXPECT_EQ(WindowTable[s].UnderlayFade, 0);
}

// The texture of the grid or of the stitches, closed with "All right" and no
// tile clicked: the item's choice is set and the views are drawn with it at
// once (the texture in use stays).
TEST_F(MenusTest, ATextureChooserClosedWithoutATileShowsWhatIsSet) {
    OpenWindow(Kind::Cross);
    int redraws = 0;
    ViewLayerTrace = [&](const char* layer) {
        const std::string l(layer);
        redraws += l == "Redraw" || l.rfind("DrawGrid", 0) == 0;
    };
    const struct Case {
        const char* menu;
        int16_t index;
        std::function<bool()> set;
    } cases[] = {
        {"m_GridCSOp", 4, [] { return CfgDispGrdC == 4; }},
        {"m_DspCSOp", 5, [] { return CfgDispStyl == 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        CfgDispGrdC = 1;
        CfgDispStyl = 0;
        CfgDispTexC = 23;
        CfgDispTsxC = 8;
        redraws = 0;
        {
            auto closed = tmtest::WhenShown<UI_SelShp>([](UI_SelShp& f) { f.Btn->click(); });
            Click(c.menu, c.index);
        }
        EXPECT_TRUE(c.set());
        EXPECT_GE(redraws, 1) << "the views were not drawn with the grid or look that is set";
        EXPECT_EQ(CfgDispTexC, 23);
        EXPECT_EQ(CfgDispTsxC, 8);
    }
    ViewLayerTrace = nullptr;
}

TEST_F(MenusTest, TextureChoosersAndSettingsDialog) {
    OpenWindow(Kind::Cross);
    // The texture items open the chooser in the mode of the pattern's kind;
    // the user's pick (a click on a tile, or none) is what is stored.
    int16_t askedMode = 0;
    int16_t pick = 0;
    const auto pickInChooser = [&] {
        return tmtest::WhenShown<UI_SelShp>([&](UI_SelShp& f) {
            askedMode = f.Mode;
            if (pick == 0) {
                f.BtnClick();
                return;
            }
            const int32_t k = pick - 1;
            f.PrvMouseUp(1, (float(k % f.Columns) + 0.5f) * f.CellWidth, (float(k / f.Columns) + 0.5f) * f.CellHeight);
        });
    };
    pick = 0;  // cancelled
    {
        auto a = pickInChooser();
        Click("m_GridCSOp", 4);
    }
    EXPECT_EQ(askedMode, 5);
    EXPECT_EQ(CfgDispTexC, 23);
    pick = 9;
    {
        auto a = pickInChooser();
        Click("m_GridCSOp", 4);
    }
    EXPECT_EQ(CfgDispTexC, 9);  // the grid texture is the pick itself
    {
        auto a = pickInChooser();
        Click("m_DspCSOp", 5);
    }
    EXPECT_EQ(askedMode, 6);
    EXPECT_EQ(CfgDispTsxC, 8);  // the stitch texture the pick less one
    // The embroidery background is made again from its texture: tinted and
    // darkened as picked.
    PictureBox& texture = WorkPicture(WorkPictureKind::AnyEmbBck, 0);
    PictureBox& background = WorkPicture(WorkPictureKind::AnyEmbBck, 1);
    const QImage keptTexture = texture.Picture();
    QImage grey(8, 8, QImage::Format_RGB32);
    grey.fill(qRgb(160, 150, 140));
    texture.SetPixelSize(8, 8);
    texture.SetPicture(grey);
    background.ClearPicture();
    pick = 23;
    {
        auto a = pickInChooser();
        Click("m_GridESOp", 20);
    }
    EXPECT_EQ(askedMode, 7);
    EXPECT_EQ(CfgDspEmbBH, 2);
    EXPECT_EQ(CfgDspEmbBB, -70);
    ASSERT_TRUE(background.HasPicture());
    EXPECT_LT(qGray(background.Picture().pixel(4, 4)), qGray(grey.pixel(4, 4)));

    // View > Settings...: the dialog itself. Closed without a change that it
    // leaves to the menu, nothing is redrawn; a change it leaves (the
    // sparkles) redraws the background and the cross-stitch views.
    tmtest::TempDir dir;
    const std::string savedConfig = ConfigFile;
    ConfigFile = dir.file("ThreadmoorEdt.cfg");
    CfgSparkles = 0;
    // (The background is cleared just before "All right": what is there
    // afterwards the menu made.)
    const auto settings = [&background](bool sparkles) {
        return tmtest::WhenShown<UI_Settings>([&background, sparkles](UI_Settings& d) {
            if (sparkles) d.Grd[60][1]->click();
            background.ClearPicture();
            QTest::mouseClick(d.Btn[0], Qt::LeftButton);
        });
    };
    WindowTable[CurrentWindow].UpdateFlags = 0;
    {
        auto a = settings(false);
        Click("m_View5", 2);
    }
    EXPECT_FALSE(background.HasPicture());  // nothing redrawn
    EXPECT_EQ(WindowTable[CurrentWindow].UpdateFlags & 0x1000000, 0);
    {
        auto a = settings(true);
        Click("m_View5", 2);
    }
    EXPECT_EQ(CfgSparkles & 3, 1);
    EXPECT_TRUE(background.HasPicture());
    EXPECT_NE(WindowTable[CurrentWindow].UpdateFlags & 0x1000000, 0);
    EXPECT_EQ(notices_, 0);
    ConfigFile = savedConfig;
    texture.SetPixelSize(keptTexture.width(), keptTexture.height());
    if (keptTexture.isNull()) texture.ClearPicture();
    else texture.SetPicture(keptTexture);
    BackgroundPictureRefresh();
}

TEST_F(MenusTest, MarkerItems) {
    const int16_t s = OpenWindow(Kind::Cross);
    MarkerOptions = 1;
    Click("m_MarkersOp", 6);
    EXPECT_EQ(MarkerOptions, 0);
    WindowTable[s].MarkerActive = 0;
    WindowTable[s].UpdateFlags = 0;
    // The default colour and size of new markers are settings of the window:
    // the pattern does not count as changed, and the markers are drawn anew.
    int drawn = 0;
    ViewLayerTrace = [&](const char* layer) { drawn += std::string(layer) == "DrawMarkers"; };
    Click("m_MarkersOpCo", 4);
    EXPECT_EQ(WindowTable[s].MarkerColor, 4);
    EXPECT_EQ(WindowTable[s].UpdateFlags & 0x80, 0);
    EXPECT_EQ(drawn, 1);
    Click("m_MarkersOpSi", 0);
    EXPECT_EQ(WindowTable[s].MarkerSize, 0);
    EXPECT_EQ(WindowTable[s].UpdateFlags & 0x80, 0);
    EXPECT_EQ(drawn, 2);
}

TEST_F(MenusTest, OptionSubmenusStoreTheirValues) {
    const struct {
        const char* menu;
        int16_t index;
        int16_t* setting;
        int16_t value;
    } cases[] = {{"m_RemindMe", 0, &CfgAutoSave, 0},     {"m_RemindMe", 1, &CfgAutoSave, 300},
                 {"m_RemindMe", 4, &CfgAutoSave, 1800},  {"m_RemindMe", 6, &CfgAutoSave, 3600},
                 {"m_SecSave", 0, &CfgAuSv2Rec, 0},      {"m_SecSave", 3, &CfgAuSv2Rec, 300},
                 {"m_SecSave", 4, &CfgAuSv2Rec, 600},    {"m_Units", 2, &CfgDspUnits, 2}};
    for (const auto& c : cases) {
        Click(c.menu, c.index);
        EXPECT_EQ(*c.setting, c.value) << c.menu << " " << c.index;
    }
}

TEST_F(MenusTest, OptionsChosenInMenusAreStoredAndReadBack) {
    tmtest::TempDir dir;
    const std::string saved = ConfigFile;
    ConfigFile = dir.file("ThreadmoorEdt.cfg");
    Click("m_RemindMe", 5);
    Click("m_SecSave", 2);
    Click("m_Units", 1);
    Click("m_RulersOp", 21);
    Click("m_RulersOp", 2);
    Click("m_BeadsOp", 12);
    Click("m_CharmsOp", 21);
    Click("m_DspBSOp", 11);
    Click("m_GridESOp", 3);
    Click("m_DspESOp", 22);
    ASSERT_TRUE(ConfigWrite());
    const auto want = std::make_tuple(CfgAutoSave, CfgAuSv2Rec, CfgDspUnits, CfgStcRuler, CfgOriRuler, CfgDspRuler,
                                      CfgSparkles, CfgDispChOl, CfgDspBckWd, CfgDispGrdE, CfgDspEmbCm);
    EXPECT_EQ(std::get<0>(want), 2700);
    ConfigDefaults();
    ConfigRead();
    EXPECT_EQ(std::make_tuple(CfgAutoSave, CfgAuSv2Rec, CfgDspUnits, CfgStcRuler, CfgOriRuler, CfgDspRuler,
                              CfgSparkles, CfgDispChOl, CfgDspBckWd, CfgDispGrdE, CfgDspEmbCm),
              want);
    // The menus show what was read.
    MenusSecondState();
    EXPECT_TRUE(Checked("m_RemindMe", 5));
    EXPECT_TRUE(Checked("m_SecSave", 2));
    EXPECT_TRUE(Checked("m_Units", 1));
    ConfigFile = saved;
}

// ---------------------------------------------------------------------------
// Forwarding

TEST_F(MenusTest, ForwardedCommandIds) {
    const struct {
        const char* menu;
        int16_t index;
        int16_t id;
    } cases[] = {{"m_SelOp", 0, 0},        {"m_SelOp", 23, 23},      {"m_SelOp", 24, -1},      {"m_SelOp", 99, 99},
                 {"m_SelOpOp", 0, 4},      {"m_SelOpOp", 4, 8},      {"m_SelOpOp", 5, -1},     {"m_SelOpOpBd", 3, 33},
                 {"m_SpecialtyOp", 5, 205}, {"m_SpecialtyOp", 98, 298}, {"m_TextOp", 2, 402},  {"m_TextOp", 99, -1},
                 {"m_ZoomOp", 28, 528},    {"m_ZoomOp", 50, 550},    {"m_ZoomOp", 99, 599},    {"m_SlowDly", 4, 604},
                 {"m_SlowDly", 99, 699},   {"m_View", 2, 498},       {"m_View", 3, 499},       {"m_View", 0, -1}};
    for (const auto& c : cases) EXPECT_EQ(ForwardCommandId(c.menu, c.index), c.id) << c.menu << " " << c.index;
    EXPECT_THROW(ForwardCommandId("m_ZoomOp", 32767), std::exception);
}

TEST_F(MenusTest, ForwardingSendsToTheCurrentObject) {
    const int16_t s = OpenWindow(Kind::Cross);
    std::vector<int16_t> sent;
    c_Object* target = nullptr;
    // The region commands reach the object: without a selected region
    // "Delete this cutout" does nothing and says nothing.
    LastMissingNotice.clear();
    Click("m_CutoutOp", 0);
    EXPECT_EQ(LastMissingNotice, "");
    MenuLinks.ObjectMenuClick = [&](c_Object& o, int16_t id, const std::string& text, int32_t a, int32_t b,
                                    int32_t c) {
        target = &o;
        sent.push_back(id);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(a | b | c, 0);
    };
    Click("m_ZoomOp", 8);
    Click("m_SelOp", 24);
    Click("m_TextOp", 99);
    Click("m_SpecialtyOp", 99);
    Click("m_SelOpOpBd", 0);
    MenuEnabled("m_View", 2, true);
    Click("m_View", 2);
    EXPECT_EQ(sent, (std::vector<int16_t>{508, 299, 30, 498}));
    EXPECT_EQ(target, ObjectOfWindow(s).get());
}

TEST_F(MenusTest, ResizeAsksForTheSizeFirst) {
    const int16_t s = OpenWindow(Kind::Cross);
    std::vector<int16_t> sent;
    MenuLinks.ObjectMenuClick = [&](c_Object&, int16_t id, const std::string&, int32_t, int32_t, int32_t) {
        sent.push_back(id);
    };
    // No floating selection: the size cannot be read, nothing is sent.
    EXPECT_ANY_THROW(ForwardClick("m_SelOpOp", 5));
    EXPECT_TRUE(sent.empty());
    (void)s;
}

// ---------------------------------------------------------------------------
// File menu, Help menu and the simple interface

TEST_F(MenusTest, CommandsOfLaterModulesSaySoOrRunTheirLink) {
    Click("m_FileOp", 6);  // disabled without a pattern: no click
    EXPECT_EQ(notices_, 0);
    Click("m_FileOp", 97);
    EXPECT_EQ(notices_, 1);
    Click("m_ToolsOp", 2);
    EXPECT_EQ(notices_, 2);
    std::vector<std::pair<std::string, int16_t>> ran;
    MenuCommandLink = [&](const std::string& m, int16_t i) {
        ran.emplace_back(m, i);
        return true;
    };
    Click("m_FileOp", 0);
    EXPECT_EQ(notices_, 2);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], std::make_pair(std::string("m_FileOp"), int16_t{0}));
    // Exit without a main window: nothing to close, nothing said, and no
    // File command runs (the main window's test closes it).
    Click("n_FileOp", 99);
    EXPECT_EQ(notices_, 2);
    EXPECT_EQ(ran.size(), 1u);
    // Opening a submenu never tells the user anything.
    MenuCommandLink = nullptr;
    emit MenuList("m_FileMoreOp")->aboutToShow();
    emit MenuList("m_ZoomOp")->aboutToShow();
    EXPECT_EQ(notices_, 2);
}

TEST_F(MenusTest, OpenMoreAndRecentFolderHandOverToOpen) {
    struct Seen {
        std::string pending, folder;
        int16_t filter;
    };
    std::vector<Seen> opened;
    MenuCommandLink = [&](const std::string& m, int16_t i) {
        if (m == "m_FileOp" && i == 2) opened.push_back({PendingOpenPath, CfgFolderIN, CfgFilterIN});
        return true;
    };
    CfgFolderIN = "/home/u/in";
    CfgFilterIN = 7;
    RecentList[0] = "03/home/u/designs";
    PendingOpenPath = "stale";
    Click("m_FileFldOp", 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].folder, "/home/u/designs");
    EXPECT_EQ(opened[0].filter, 3);
    EXPECT_TRUE(opened[0].pending.empty());
    EXPECT_EQ(CfgFolderIN, "/home/u/in");  // put back afterwards
    EXPECT_EQ(CfgFilterIN, 7);

    FolderDesigns = "/prog/Designs";
    Click("m_FileMoreOp", 0);
    EXPECT_EQ(opened.back().folder, "/prog/Designs");
    EXPECT_EQ(opened.back().filter, kOpenFilterEveryFile);
    Click("m_FileMoreOp", 11);
    EXPECT_EQ(opened.back().pending, "Clipboard.clipboard");
    PendingOpenPath.clear();

    // The file browser comes back while it is not set to close: the user
    // chooses the first file, then the second, then closes it.
    tmtest::TempDir dir;
    tmtest::WriteFile(dir.file("f1.kxpat"), "x");
    tmtest::WriteFile(dir.file("f2.kxpat"), "x");
    CfgBrowsrCl = 0;
    int shown = 0;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* b = qobject_cast<UI_Browser*>(QApplication::activeModalWidget());
        if (!b || !b->isVisible() || b->Busy()) return;
        if (++shown < 3) {
            b->FolderShow(dir.path());
            b->Choose(shown);
        } else {
            b->CancelClick();
        }
    });
    user.start();
    const size_t before = opened.size();
    Click("m_FileMoreOp", 21);
    user.stop();
    EXPECT_EQ(shown, 3);
    ASSERT_EQ(opened.size(), before + 2);
    EXPECT_EQ(opened[before].pending, dir.file("f1.kxpat"));
    EXPECT_EQ(opened.back().pending, dir.file("f2.kxpat"));
    EXPECT_FALSE(HintsHeld);
    PendingOpenPath.clear();
}

TEST_F(MenusTest, ClearingRecentFoldersAsksFirst) {
    RecentList[0] = "01/a";
    RecentList[1] = "02/b";
    RecentList[8] = "/p/file.kxpat";
    for (int answerButton : {0, 1}) {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) { f.Btn[static_cast<size_t>(answerButton)]->click(); });
        RecentChanged[0] = false;
        Click("m_FileFldOp", 8);
        if (answerButton == 0) {
            EXPECT_EQ(RecentList[1], "02/b");
            EXPECT_FALSE(RecentChanged[0]);
        } else {
            EXPECT_TRUE(RecentList[0].empty());
            EXPECT_TRUE(RecentList[1].empty());
            EXPECT_EQ(RecentList[8], "/p/file.kxpat");  // the files stay
            EXPECT_TRUE(RecentChanged[0]);
        }
    }
}

TEST_F(MenusTest, HelpItems) {
    tmtest::TempDir temp;
    const std::string keptTemp = FolderTemp;
    FolderTemp = temp.path();
    const auto pagesClose = [] {
        for (QPointer<UI_RichText>& v : ViewerSlots) {
            delete v.data();
            v = nullptr;
        }
    };
    // Welcome, Content, More and About each open their page in its own slot.
    const auto openedSlot = [] {
        int opened = -1;
        for (int i = 0; i < kViewerSlots; ++i)
            if (ViewerSlots[static_cast<size_t>(i)] && ViewerSlots[static_cast<size_t>(i)]->isVisible()) opened = i;
        return opened;
    };
    std::vector<int> pages;
    MenusSecondState();  // "Content" is enabled while its page is closed
    pagesClose();
    MenuClick("m_HelpOp", -1);
    pages.push_back(openedSlot());
    for (int16_t index : {0, 4, 99}) {
        pagesClose();
        Click("m_HelpOp", index);
        pages.push_back(openedSlot());
    }
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(ViewerSlots[2]->windowTitle().toStdString(), LangText(TextId(0x1381)));
    pagesClose();
    FolderTemp = keptTemp;

    // Instant help on and off: the hint closes, then shows; the Help title
    // closes it again.
    CfgTinyGUI = 0;
    CfgPopHelp = -1;
    DialogShow(1);
    ASSERT_FALSE(TooltipForm.isNull());
    Click("m_HelpOp", 2);
    EXPECT_EQ(CfgPopHelp, 0);
    QApplication::processEvents();
    EXPECT_TRUE(TooltipForm.isNull() || !TooltipForm->isVisible());
    Click("m_HelpOp", 2);
    EXPECT_EQ(CfgPopHelp, -1);
    ASSERT_FALSE(TooltipForm.isNull());
    EXPECT_TRUE(TooltipForm->isVisible());
    EXPECT_EQ(DialogKind, -1);
    emit MenuList("m_HelpOp")->aboutToShow();  // the Help title closes the hint
    QApplication::processEvents();
    EXPECT_TRUE(TooltipForm.isNull() || !TooltipForm->isVisible());

    // The web-sites panel setting flips from both menus (the main window's
    // test sees the panel itself slide).
    CfgDownPanl = -1;
    Click("m_HelpOp", 3);
    EXPECT_EQ(CfgDownPanl, 0);
    Click("n_HelpOp", 1);
    EXPECT_EQ(CfgDownPanl, -1);

    std::string opened;
    WebPageOpener = [&](const std::string& a) {
        opened = a;
        return true;
    };
    // The web site is the maker's host of the settings, with its scheme.
    Click("n_HelpOp", 12);
    EXPECT_EQ(opened, "https://www.threadmoor.example/");
    CfgSiteHost = "https://127.0.0.1:8443/";
    Click("n_HelpOp", 12);
    EXPECT_EQ(opened, "https://127.0.0.1:8443/");
    CfgSiteHost = "https://www.threadmoor.example";
}

TEST_F(MenusTest, UpdateCheckSaysWhyItFoundNothingAndTheOffersFollow) {
    // Offline the update list cannot be fetched: the user is told why and
    // nothing is downloaded or run.
    tmtest::TempDir temp;
    const std::string keptTemp = FolderTemp, keptLessons = FolderLessons;
    FolderTemp = temp.path();
    FolderLessons = temp.file("Lessons");
    {
        tmtest::ModalCloser closer;
        Click("m_HelpOp", 11);
        EXPECT_TRUE(closer.text().contains("offline")) << closer.text().toStdString();
        EXPECT_EQ(closer.seen().size(), 1u);  // no list to offer from
    }
    // The lists kept from before serve offline and the offers follow the
    // notice: the bonus list names an item the user holds a copy of with no
    // recorded version, which is offered; the lessons list only an item the
    // user does not have, which asks nothing.
    const std::string code = LangText(TextId(0x0FFF));
    tmtest::WriteFile(FolderLessons + "/" + LessonListName("editor", 2, code), "b1.pdf|Extra:Border|B1|2\r\n");
    const std::string lessons = FolderLessons + "/" + LessonListName("editor", 1, code);
    tmtest::WriteFile(lessons, "one.pdf|Start:First steps|L1|3\r\n");
    tmtest::WriteFile(FolderLessons + "/b1.pdf", "%PDF-1.3 b1");
    tmtest::ModalCloser closer;
    Click("n_HelpOp", 11);
    ASSERT_EQ(closer.seen().size(), 2u) << closer.text().toStdString();
    EXPECT_TRUE(closer.seen()[1].labels.join(' ').contains("\"Extra - Border\"")) << closer.text().toStdString();
    EXPECT_FALSE(closer.text().contains("First steps"));
    EXPECT_EQ(LessonListFile, lessons);  // bonus items, then lessons
    FolderTemp = keptTemp;
    FolderLessons = keptLessons;
}

TEST_F(MenusTest, LessonOfferListQuotesTitles) {
    const std::vector<std::string> titles = {"Basics: first steps", "Colours", "Fills: 2"};
    EXPECT_EQ(LessonOfferList(titles, [](int16_t k) { return k != 2; }),
              "\"Basics -  first steps\"\r\n\"Fills -  2\"");
    EXPECT_EQ(LessonOfferList(titles, [](int16_t) { return false; }), "");
}

TEST_F(MenusTest, SimpleViewItems) {
    // Without a window nothing changes, not even the mode.
    Click("n_ViewOp", 3);
    EXPECT_EQ(SimpleViewMode, 0);
    EXPECT_EQ(CfgDispStyl, 0);

    const int16_t s = OpenWindow(Kind::Cross);
    Click("n_ViewOp", 3);
    EXPECT_EQ(SimpleViewMode, 3);
    EXPECT_EQ(CfgDispStyl, 3);
    EXPECT_EQ(CfgDspByCol, -1);
    Click("n_ViewOp", 1);
    EXPECT_EQ(WindowTable[s].ShowSymbols, 1);
    EXPECT_EQ(CfgDispStyl, 0);
    Click("n_ViewOp", 4);
    EXPECT_EQ(CfgDispTexC, 23);
    EXPECT_EQ(CfgDispTsxC, 5);
    EXPECT_EQ(WindowTable[s].ShowSymbols, 0);

    // Grid: off when on, else every 10.
    CfgDispGrdE = 2;
    Click("n_ViewOp", 51);
    EXPECT_EQ(CfgDispGrdE, 0);
    Click("n_ViewOp", 51);
    EXPECT_EQ(CfgDispGrdE, 3);
    Click("n_ViewOp", 51);
    EXPECT_EQ(CfgDispGrdE, 0);
    CfgDispCenC = 0;
    CfgDspEmbCe = 0;
    Click("n_ViewOp", 97);
    EXPECT_EQ(CfgDispCenC, -1);
    EXPECT_EQ(CfgDspEmbCe, 0);
    WindowTableReset();
    ObjectTableReset();
    OpenWindow(Kind::Embroidery);
    Click("n_ViewOp", 97);
    EXPECT_EQ(CfgDspEmbCe, -1);
    EXPECT_EQ(CfgDispCenC, -1);

    SimpleViewTitleClick();  // embroidery: the captions stay
    EXPECT_EQ(MenuCaptionOf("n_ViewOp", 3), MenuCaptionOf("n_ViewOp", 2));
    WindowTableReset();
    ObjectTableReset();
    OpenWindow(Kind::Cross);
    emit MenuList("n_ViewOp")->aboutToShow();
    EXPECT_EQ(MenuCaptionOf("n_ViewOp", 3), LangText(TextId(0x5B12)) + " (1,2,3)");
    EXPECT_EQ(MenuCaptionOf("n_ViewOp", 1), LangText(TextId(0x5B11)) + " + " + LangText(TextId(0x5B14)));
}

TEST_F(MenusTest, SimpleInformationEndsWithoutTrailingBreak) {
    const int16_t s = OpenWindow(Kind::Cross);
    auto obj = ObjectOfWindow(s);
    const std::string text = SimpleInformationText(*obj);
    ASSERT_TRUE(obj->ClassInfoInfo(0).empty());
    const std::string tail = LangText(TextId(0x4009));
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.substr(0, LangText(TextId(0x400C)).size() + 2), LangText(TextId(0x400C)) + "\r\n");
}

TEST_F(MenusTest, SwitchingInterfacesAsksFirst) {
    CfgTinyGUI = -1;
    {
        auto watch = WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[0]->click(); });
        Click("n_HelpOp", 13);
    }
    EXPECT_EQ(CfgTinyGUI, -1);
    {
        auto watch = WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        Click("n_HelpOp", 13);
    }
    EXPECT_EQ(CfgTinyGUI, 0);

    const int16_t s = OpenWindow(Kind::Cross);
    WindowTable[s].ShowSymbols = 1;
    CfgDispGrdE = 4;
    CfgBehavior = 4;
    {
        auto watch = WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        Click("m_HelpOp", 13);
    }
    EXPECT_EQ(CfgTinyGUI, -1);
    EXPECT_EQ(CfgPopHelp, 0);
    EXPECT_EQ(WindowTable[s].ShowSymbols, 0);
    EXPECT_EQ(CfgDispGrdE, 0);  // the simple interface's display defaults
    EXPECT_EQ(SimpleViewMode, 1);
    EXPECT_NE(WindowTable[s].UpdateFlags & 0x100, 0);
}

// ---------------------------------------------------------------------------
// The main window

TEST(MainWindowMenus, TheWindowCarriesTheMenusAndSaysWhatIsNotBuilt) {
    tmtest::LangStateGuard lang;
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    CfgLanguage = "English";
    LangLoad();
    ConfigDefaults();
    WindowTableReset();
    const std::string savedConfig = ConfigFile;
    ConfigFile.clear();
    CfgStartDlg = 0;  // no start-up dialog when the window first activates
    CfgAutoChk = 0;
    {
        UI_Main w;
        QMenuBar* bar = w.menuBar();
        ASSERT_EQ(bar->actions().size(), 9);
        EXPECT_EQ(bar->actions()[0]->menu(), MenuList("m_FileOp"));
        EXPECT_GE(LanguageItemCount, 1);
        EXPECT_EQ(MenuCaptionOf("m_OptionsLang", 0), "English");
        // A command that no module takes (here: the File menu's own commands
        // taken away for this test) says so in the status line.
        MenuCommandLink = nullptr;
        MenuItem("m_FileOp", 97)->trigger();
        EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("This command is not available here."));
        // View > Skin switches the scheme.
        MenuItem("m_SkinOp", 3)->trigger();
        EXPECT_EQ(CfgSkinTyp, 3);
        MenuItem("m_SkinOp", 0)->trigger();
        EXPECT_EQ(CfgSkinTyp, 0);
        // The timer keeps the items: one second of ticks.
        w.show();
        ShuttingDown = 0;
        TickPhase = 18;
        MainTick(0.0);
        MenusSecondState();
        MenuChecked("m_OptionsLang", 0, false);
        MenusSecondState();
        EXPECT_TRUE(MenuIsChecked("m_OptionsLang", 0));
        // The Edit menu opened from the bar, as a user opens it: its empty
        // submenus are greyed (here the palette lists' menu with all its
        // items hidden).
        for (QAction* a : MenuList("m_AvailPalOp")->actions()) a->setVisible(false);
        MenuEnabled("m_AvailPal", kMenuTitle, true);
        QMenu* edit = MenuList("m_Edition");
        ASSERT_NE(edit, nullptr);
        bar->setActiveAction(edit->menuAction());
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }, 10000));
        EXPECT_TRUE(edit->isVisible());
        EXPECT_FALSE(MenuIsEnabled("m_AvailPal", kMenuTitle));
        edit->hide();
        bar->setActiveAction(nullptr);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10000));
        // File > Exit closes the window through its closing path.
        MenuItem("m_FileOp", 99)->trigger();
        EXPECT_FALSE(w.isVisible());
        ShuttingDown = 0;
        // The simple interface's Exit takes the same road.
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 10000));
        ASSERT_TRUE(w.isVisible());
        MenuItem("n_FileOp", 99)->trigger();
        EXPECT_FALSE(w.isVisible());
        ShuttingDown = 0;
    }
    EXPECT_EQ(MenuItem("m_FileOp", 0), nullptr);  // forgotten with the window
    ConfigFile = savedConfig;
    ConfigDefaults();
}

} // namespace
