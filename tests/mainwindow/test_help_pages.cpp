// The help the program ships: every menu path that the help pages, the help
// file, the panels' messages and the README name is a path of the menus as
// they are built; the contents page and the help file have a real section
// for every topic, tool and menu; the history of changes is there.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>

#include "../core/LangSupport.h"
#include "TestSupport.h"
#include "core/UI_RichText.h"
#include "core/b_ProgramState.h"
#include "core/b_Rtf.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Shifts.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_Menus.h"
#include "core/b_MenuItems.h"
#include "mainwindow/b_Pages.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Process.h"

using namespace tme;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A caption as the user reads it: access-key marks gone.
std::string Shown(const QString& caption) {
    QString t = caption;
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return t.trimmed().toStdString();
}

// The menu tree: for each menu, its items' captions and submenus.
struct MenuNode {
    std::map<std::string, const MenuNode*> Children;
    std::vector<std::unique_ptr<MenuNode>> Own;
};

void Collect(const QMenu* menu, MenuNode& node, const std::string& path, std::vector<std::string>* dump) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const std::string caption = Shown(a->text());
        if (caption.empty()) continue;
        if (dump) dump->push_back(path + " > " + caption + (a->isVisible() ? "" : "  (hidden)"));
        auto child = std::make_unique<MenuNode>();
        if (a->menu()) Collect(a->menu(), *child, path + " > " + caption, dump);
        // Two items of the same caption (a title and an item): their
        // children are merged.
        auto it = node.Children.find(caption);
        if (it == node.Children.end()) {
            node.Children[caption] = child.get();
            node.Own.push_back(std::move(child));
        } else {
            auto* kept = const_cast<MenuNode*>(it->second);
            for (auto& [k, v] : child->Children) kept->Children.emplace(k, v);
            for (auto& o : child->Own) kept->Own.push_back(std::move(o));
        }
    }
}

// The plain text of a help file (rich text) or of a text file.
std::string PlainOf(const std::string& bytes) {
    if (!RtfIsRtf(bytes)) return bytes;
    const std::u32string text = RtfPlainText(RtfRead(bytes));
    QString q = QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
    return q.toStdString();
}

// The menu paths a text names: a top menu's title followed by " > ", then
// each step the longest caption of the menu reached that the text goes on
// with. Each path found is checked; the wrong ones are returned with where
// they stand.
std::vector<std::string> WrongPaths(const std::string& text, const MenuNode& bar, const std::string& where,
                                    int& found) {
    std::vector<std::string> wrong;
    for (const auto& [title, node] : bar.Children) {
        const std::string start = title + " > ";
        for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
            // The title must begin a word.
            if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) != 0)) continue;
            ++found;
            const MenuNode* menu = node;
            size_t pos = at + start.size();
            std::string path = title;
            for (;;) {
                std::string best;
                for (const auto& [caption, child] : menu->Children) {
                    if (text.compare(pos, caption.size(), caption) != 0) continue;
                    // A caption must end a word (or be the whole step).
                    const size_t end = pos + caption.size();
                    if (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])) != 0 &&
                        std::isalnum(static_cast<unsigned char>(caption.back())) != 0)
                        continue;
                    if (caption.size() > best.size()) best = caption;
                }
                if (best.empty()) {
                    wrong.push_back(where + ": \"" + path + " > " + text.substr(pos, 40) + "\"");
                    break;
                }
                path += " > " + best;
                menu = menu->Children.at(best);
                pos += best.size();
                if (text.compare(pos, 3, " > ") != 0) break;
                pos += 3;
            }
        }
    }
    return wrong;
}

class HelpPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        FolderAppData.clear();
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        LangLoad();
        ConfigDefaults();
        MenusBuild(&bar_, &owner_);
        std::vector<std::string> dump;
        const bool print = qEnvironmentVariableIsSet("TM_MENU_DUMP");
        for (QAction* a : bar_.actions())
            if (a->menu()) {
                auto node = std::make_unique<MenuNode>();
                const std::string title = Shown(a->text());
                Collect(a->menu(), *node, title, print ? &dump : nullptr);
                if (!tree_.Children.count(title)) {
                    tree_.Children[title] = node.get();
                    tree_.Own.push_back(std::move(node));
                } else {
                    auto* kept = const_cast<MenuNode*>(tree_.Children[title]);
                    for (auto& [k, v] : node->Children) kept->Children.emplace(k, v);
                    for (auto& o : node->Own) kept->Own.push_back(std::move(o));
                }
            }
        if (print)
            for (const std::string& d : dump) std::printf("%s\n", d.c_str());
    }
    void TearDown() override { MenusForget(); }
    tmtest::LangStateGuard lang_;
    QMenuBar bar_;
    QWidget owner_;
    MenuNode tree_;
};

TEST_F(HelpPagesTest, EveryMenuPathNamedIsAPathOfTheMenus) {
    const std::string langs = std::string(TM_SOURCE_DIR) + "/resources/Languages/";
    HelpPageFacts facts;
    std::map<std::string, std::string> texts = {
        {"the contents page", PlainOf(HelpPageText(2, langs, facts, SkinColors))},
        {"the welcome page", PlainOf(HelpPageText(1, langs, facts, SkinColors))},
        {"the More page", PlainOf(HelpPageText(4, langs, facts, SkinColors))},
        {"the help file", PlainOf(ReadAll(std::string(TM_SOURCE_DIR) + "/resources/Help/ThreadmoorEdt-en.rtf"))},
        {"the list of changes", ReadAll(std::string(TM_SOURCE_DIR) + "/resources/Changes.txt")},
        {"the README", ReadAll(std::string(TM_SOURCE_DIR) + "/README.md")},
    };
    for (int16_t id : {TextId(0x14C0), TextId(0x14C2), TextId(0x14C3)})
        texts["text " + std::to_string(id)] = LangText(id, "%1", "%2", "%3");
    int found = 0;
    std::vector<std::string> wrong;
    for (const auto& [where, text] : texts) {
        ASSERT_FALSE(text.empty()) << where;
        for (const std::string& w : WrongPaths(text, tree_, where, found)) wrong.push_back(w);
    }
    EXPECT_GT(found, 40);
    std::string all;
    for (const std::string& w : wrong) all += w + "\n";
    EXPECT_TRUE(wrong.empty()) << all;
}

// The checker itself: a path that leaves the menus is found wrong, one that
// follows them is not.
TEST_F(HelpPagesTest, AWrongPathIsFound) {
    int found = 0;
    EXPECT_TRUE(WrongPaths("Use File > Open more... > Open sample... now.", tree_, "t", found).empty());
    EXPECT_EQ(WrongPaths("Use File > Open more > Sample pattern now.", tree_, "t", found).size(), 1u);
    EXPECT_EQ(WrongPaths("File > Recent files lists them.", tree_, "t", found).size(), 1u);
    EXPECT_EQ(found, 3);
}

// The plain lines of the help file.
std::vector<std::string> HelpFileLines() {
    const std::string plain = PlainOf(ReadAll(std::string(TM_SOURCE_DIR) + "/resources/Help/ThreadmoorEdt-en.rtf"));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= plain.size()) {
        const size_t end = plain.find('\n', start);
        lines.push_back(plain.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The text of the help file under a heading, up to the next heading of the
// same or a higher level (headings are the lines the set of headings
// holds).
std::string Section(const std::vector<std::string>& lines, const std::set<std::string>& headings,
                    const std::string& heading) {
    std::string out;
    bool in = false;
    for (const std::string& l : lines) {
        if (l == heading) {
            in = true;
            continue;
        }
        if (in && headings.count(l)) break;
        if (in) out += l + "\n";
    }
    return out;
}

// The help file has a section of its own, more than a line or two, for
// every tool of the tool palette and for every menu of the menu bar; the
// contents page a real paragraph for each of its topics.
TEST_F(HelpPagesTest, EveryToolAndEveryMenuHasASectionThatTeaches) {
    const std::vector<std::string> lines = HelpFileLines();
    std::set<std::string> headings;
    for (const std::string& l : lines)
        if (l.rfind("Tool", 0) == 0 || (l.rfind("The ", 0) == 0 && l.size() < 40 && l.find('.') == std::string::npos))
            headings.insert(l);
    std::vector<std::string> wanted = {"Tool 0: Selection", "Tool 1: Full cross stitch",
                                       "Tools 2 to 5: Three-quarter, half, quarter and petite stitches"};
    for (int k = 6; k <= 14; ++k) {
        const std::string prefix = "Tool " + std::to_string(k) + ": ";
        std::string found;
        for (const std::string& h : headings)
            if (h.rfind(prefix, 0) == 0) found = h;
        EXPECT_FALSE(found.empty()) << "no section for tool " << k;
        if (!found.empty()) wanted.push_back(found);
    }
    for (const auto& [title, node] : tree_.Children) wanted.push_back("The " + title + " menu");
    wanted.push_back("The simple interface");
    for (const std::string& w : wanted) {
        EXPECT_TRUE(headings.count(w)) << "no heading \"" << w << "\"";
        EXPECT_GT(Section(lines, headings, w).size(), 150u) << w;
    }
    // The contents page: fifteen topics and the first steps, each more than
    // a line.
    const std::string langs = std::string(TM_SOURCE_DIR) + "/resources/Languages/";
    static const char kHex[] = "123456789ABCDEF";
    for (int n = 0; n < 15; ++n) {
        const std::string piece = PlainOf("{\\rtf1 " + ReadAll(langs + "Help-p" + kHex[n] + ".rt$") + "}");
        EXPECT_GT(piece.size(), 300u) << "Help-p" << kHex[n] << ".rt$: " << piece;
    }
    EXPECT_GT(PlainOf("{\\rtf1 " + ReadAll(langs + "Help-fp.rt$") + "}").size(), 300u);
    // The history lists this version.
    const std::string history = ReadAll(std::string(TM_SOURCE_DIR) + "/resources/Changes.txt");
    EXPECT_NE(history.find("Version " + VersionText(kProgramVersion, -1)), std::string::npos);
    EXPECT_GT(history.size(), 1000u);
}

// Help > Full help shows the help file in a viewer of its own; without the
// file it says where the file belongs. Offline, the lessons say that their
// list could not be fetched.
TEST_F(HelpPagesTest, FullHelpShowsTheHelpFileAndTheLessonsSayWhyTheyAreNotThere) {
    FolderHelp = std::string(TM_SOURCE_DIR) + "/resources/Help";
    MenuNotAvailableLink = [] { ADD_FAILURE() << "a Help item said it is not available"; };
    HelpClick(1);
    UI_RichText* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<UI_RichText*>(w); v && v->isVisible()) viewer = v;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Full help"));
    EXPECT_TRUE(viewer->RTF->toPlainText().contains(QStringLiteral("Tool 6: Back stitch")));
    EXPECT_TRUE(viewer->RTF->isReadOnly());
    // A second time the same viewer comes to the front.
    HelpClick(1);
    int viewers = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<UI_RichText*>(w); v && v->isVisible()) ++viewers;
    EXPECT_EQ(viewers, 1);
    viewer->close();
    QApplication::processEvents();
    {
        tmtest::TempDir empty;
        FolderHelp = empty.path();
        tmtest::ModalCloser closer;
        HelpClick(1);
        ASSERT_EQ(closer.seen().size(), 1u);
        EXPECT_TRUE(closer.text().contains(QStringLiteral("is missing"))) << closer.text().toStdString();
    }
    for (int16_t index : {50, 51}) {
        tmtest::ModalCloser closer;
        HelpClick(index);
        ASSERT_EQ(closer.seen().size(), 1u) << index;
        EXPECT_TRUE(closer.text().contains(QStringLiteral("could not be fetched: no network (offline).")))
            << closer.text().toStdString();
    }
    MenuNotAvailableLink = nullptr;
}

} // namespace

namespace {

// The help files the program ships are what tools/make_help.py makes of
// tools/help/: a page edited by hand or a source changed without running
// the maker shows here.
TEST(ShippedHelp, TheHelpFilesAreWhatTheirMakerWritesFromItsSources) {
    tmtest::TempDir out;
    QDir().mkpath(QString::fromStdString(out.path() + "/Languages"));
    std::string log;
    ASSERT_TRUE(ProcessRun("python3", {std::string(TM_SOURCE_DIR) + "/tools/make_help.py", out.path()}, {}, 60000, &log)
                    .ok())
        << log;
    const std::string shipped = std::string(TM_SOURCE_DIR) + "/resources/";
    std::vector<std::string> files = {"Help/ThreadmoorEdt-en.rtf", "Languages/Help-fp.rt$", "Languages/Help-cp.rt$"};
    for (const char* n : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})
        files.push_back(std::string("Languages/Help-p") + n + ".rt$");
    for (const std::string& f : files) {
        const std::string made = ReadAll(out.path() + "/" + f);
        EXPECT_FALSE(made.empty()) << f;
        EXPECT_TRUE(made == ReadAll(shipped + f)) << f << " differs from what tools/make_help.py writes";
    }
}

} // namespace
