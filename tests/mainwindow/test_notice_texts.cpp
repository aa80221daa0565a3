// The words of the main window and the pattern window, and the notices of
// the program, come from the language file: with the language's texts given
// accents no menu, panel, button or tooltip holds a plain word, and a notice
// follows its text when the language file says it otherwise.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>

#include "MainWindowRunSupport.h"
#include "PlainWordsSupport.h"
#include "TestSupport.h"
#include "core/b_FormDressing.h"
#include "core/c_Lang.h"
#include "editor/UI_Editor.h"
#include "core/b_MenuItems.h"
#include "core/c_Config.h"
#include "core/c_ToolTip.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_Download.h"
#include "mainwindow/b_Panels.h"
#include "pattern/b_HandlerObjects.h"
#include "platform/Ansi.h"

using namespace tme;

namespace {

// The pointer over each control of a window, with Ctrl held and without, so
// that their hover texts are set.
void NoticeTextsHoverAll(QWidget* window) {
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (!c->isVisible() || c->width() <= 0 || c->height() <= 0) continue;
        for (const Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            const QPointF at(c->rect().center());
            QMouseEvent move(QEvent::MouseMove, at, c->mapToGlobal(at), Qt::NoButton, Qt::NoButton, keys);
            QApplication::sendEvent(c, &move);
        }
    }
}

// What the main window and a pattern window show, every panel and menu
// (hidden ones too) and the hover texts of their controls, with the texts
// given accents before they were made.
TEST(NoticeTextsWindows, EveryWordOfTheMainAndPatternWindowsComesFromTheLanguageFile) {
    tmtest::TempDir dir;
    tmtest::MainWindowRun run(dir, [] { tmtest::LanguageAccentsOn(); });
    const int16_t slot = run.OpenPattern(20, 12, "Ttl");
    UI_Editor* e = EditorOfSlot(slot);
    ASSERT_NE(e, nullptr);
    // The captions of the tags, as the start gives them.
    FormSkinApply(run.Main().get());
    QApplication::processEvents();
    // Menus whose captions are set from the language's lists each time
    // before they open, and the bead makers' names.
    const QStringList skip = {QStringLiteral("m_QedInsOp"),    QStringLiteral("m_QedMoreOp"),
                              QStringLiteral("m_QedMoreOpWd"), QStringLiteral("m_QedMoreOpWdIt"),
                              QStringLiteral("m_CutoutOpShp"), QStringLiteral("m_AvailCol"),
                              QStringLiteral("m_GlobChgBd"),   QStringLiteral("m_SelOpOpBd")};
    // The program's name and the language's.
    const QStringList names = {QStringLiteral("Threadmoor editor"), QStringLiteral("English")};
    NoticeTextsHoverAll(run.Main().get());
    const QStringList main = tmtest::PlainWordsOf(run.Main().get(), skip, names);
    EXPECT_TRUE(main.isEmpty()) << "the main window shows words that are not language texts:\n  "
                                << main.join(QStringLiteral("\n  ")).toStdString();
    NoticeTextsHoverAll(e);
    const QStringList pattern = tmtest::PlainWordsOf(e, skip, names);
    EXPECT_TRUE(pattern.isEmpty()) << "the pattern window shows words that are not language texts:\n  "
                                   << pattern.join(QStringLiteral("\n  ")).toStdString();
}

// ---------------------------------------------------------------------------
// Notices that follow their language text

// A language file "Tester" in the folder: the program's English file with the
// texts of the ids given replaced.
void NoticeTextsLanguage(const std::string& folder, const std::map<std::string, std::string>& texts) {
    const std::string english = tmtest::ReadFile(std::string(TM_SOURCE_DIR) + "/resources/Languages/English.lng");
    std::string out;
    bool skipping = false;
    size_t start = 0;
    while (start < english.size()) {
        size_t end = english.find('\n', start);
        if (end == std::string::npos) end = english.size();
        const std::string line = english.substr(start, end - start);
        start = end + 1;
        const auto it = texts.find(line);
        if (it != texts.end()) {
            out += line + "\n" + it->second + "\n";
            skipping = true;
            continue;
        }
        // A replaced text's own lines end at the next id, comment or blank.
        if (skipping && !line.empty() && line[0] != ';' && line.size() != 4) continue;
        skipping = false;
        out += line + "\n";
    }
    tmtest::WriteFile(folder + "/Tester.lng", out);
}

// With a language whose texts say otherwise, the notices of the status line,
// the zoom button's hover text, the view's statistics and a download's
// refusal say what the language says.
TEST(NoticeTextsFollow, TheNoticesSayWhatTheLanguageFileSays) {
    tmtest::TempDir dir;
    const std::string languages = dir.file("languages");
    QDir().mkpath(QString::fromStdString(languages));
    NoticeTextsLanguage(languages, {{"2C20", "[not here]"},
                                    {"2C22", "[no opening]"},
                                    {"2C66", "[canvas %1 by %2]"},
                                    {"2C8C", "[drawn %1]"},
                                    {"2C52", "[no address: %1]"}});
    tmtest::MainWindowRun run(dir, [&] {
        FolderLanguages = languages;
        CfgLanguage = "Tester";
        LangLoad();
    });
    ASSERT_EQ(CfgLanguage, "Tester");
    const int16_t slot = run.OpenPattern(20, 12, "Ttl");
    UI_Editor* e = EditorOfSlot(slot);
    ASSERT_NE(e, nullptr);
    const auto status = [&] { return QStringToAnsi(run.Main()->statusBar()->currentMessage()); };

    // A command that is not there.
    MenuNotAvailable();
    EXPECT_EQ(status(), "[not here]");
    // A file dropped while opening is not there.
    const auto open = MenuCommandLink;
    MenuCommandLink = [](const std::string&, int16_t) { return false; };
    EXPECT_FALSE(MainFilesDropped({dir.file("work/a.kxpat")}));
    MenuCommandLink = open;
    EXPECT_EQ(status(), "[no opening]");
    // The zoom button with Ctrl held names the canvas's size.
    e->ZpcMouseMove(2, 200, 100);
    const std::string tip = e->WinTips->ToolText(e->Zpc);
    const std::string canvas =
        "[canvas " + std::to_string(static_cast<int32_t>(e->Prv->Width()) / static_cast<int32_t>(TwipsPerPixelX)) +
        " by " + std::to_string(static_cast<int32_t>(e->Prv->Height()) / static_cast<int32_t>(TwipsPerPixelY)) + "]";
    EXPECT_NE(tip.find(canvas), std::string::npos) << tip;
    EXPECT_EQ(tip.find("pixels"), std::string::npos) << tip;
    // The view's statistics.
    const std::string info = ObjectOfWindow(slot)->ClassMiscInfo();
    EXPECT_NE(info.find("[drawn "), std::string::npos) << info;
    EXPECT_EQ(info.find("Drawn in"), std::string::npos) << info;
    // A download of something that is no web address.
    EXPECT_FALSE(InternetDownloadFile("nowhere", dir.file("work/x"), false, 0, {}));
    EXPECT_EQ(DownloadLastError, "[no address: nowhere]");
}

} // namespace
