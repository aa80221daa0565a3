// The Options submenus of the Tools menu, clicked through the menus: each
// item changes its own setting and nothing else in the settings file, and the
// language items load the language, its units and its cache.
#include <gtest/gtest.h>

#include <map>

#include <QCoreApplication>
#include <QPointer>
#include <QDir>
#include <QTextBrowser>
#include <QFile>
#include <QPushButton>

#include "ToolStripsSupport.h"

#include "core/UI_TellMe.h"
#include "mainwindow/b_ToolPalette.h"
#include "mainwindow/b_LibraryPanel.h"
#include "mainwindow/b_Panels.h"
#include "core/UI_RichText.h"
#include "core/b_MenuItems.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_OptionsMenus.h"
#include "mainwindow/b_Pages.h"
#include "platform/Ansi.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"

using namespace tme;

namespace {

class OptionsMenusTest : public tmtest::ToolStripsTest {
protected:
    void SetUp() override {
        ToolStripsTest::SetUp();
        savedFile_ = ConfigFile;
        ConfigFile = dir_.file("settings.ini");
        FolderAppData = dir_.file("user");
        QDir().mkpath(QString::fromStdString(FolderAppData));
    }
    void TearDown() override {
        ConfigFile = savedFile_;
        FolderAppData.clear();
        ToolStripsTest::TearDown();
    }
    // The settings file as key -> value.
    std::map<std::string, std::string> Written() {
        EXPECT_TRUE(ConfigWrite());
        std::map<std::string, std::string> keys;
        std::string text = tmtest::ReadFile(ConfigFile);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            const size_t eq = line.find('=');
            if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
            at = end + 2;
        }
        return keys;
    }
    // The keys whose values differ.
    static std::vector<std::string> Changed(const std::map<std::string, std::string>& a,
                                            const std::map<std::string, std::string>& b) {
        std::vector<std::string> out;
        for (const auto& [k, v] : b) {
            auto it = a.find(k);
            if (it == a.end() || it->second != v) out.push_back(k);
        }
        return out;
    }
    tmtest::TempDir dir_;
    std::string savedFile_;
};

TEST_F(OptionsMenusTest, EachItemChangesItsOwnSettingAndASecondClickPutsItBack) {
    struct Case {
        const char* menu;
        int16_t index;
        const char* key;
        std::function<int32_t()> value;
        int32_t expected;   // the value after the first click, from the defaults
    };
    ConfigDefaults();
    const int16_t b0 = CfgBehavior;
    const std::vector<Case> cases = {
        {"m_OptionsBehave", 0, "Behavior", [] { return CfgBehavior; }, b0 ^ 1},
        {"m_OptionsBehave", 5, "Behavior", [] { return CfgBehavior; }, b0 ^ 32},
        {"m_OptionsBehave", 11, "Behavior", [] { return CfgBehavior; }, b0 ^ 2048},
        {"m_OptionsBehave", 40, "$StandPal", [] { return CfgStandPal; }, -1},
        {"m_OptionsBehave", 42, "$TxtEdit", [] { return CfgTxtEdit; }, -1},
        {"m_OptionsBehave", 60, "MkBackup", [] { return CfgMkBackup; }, 0},
        {"m_OptionsBehave", 62, "$EmbdFnt", [] { return CfgEmbdFnt; }, -1},
        {"m_OptionsBehave", 64, "EmbSvPDF", [] { return CfgEmbSvPDF; }, -1},
        {"m_OptionsBehave", 80, "DispReFp", [] { return CfgDispReFp; }, -1},
        {"m_OptionsBehave", 89, "Bufferiz", [] { return CfgBufferiz; }, 1},
        {"m_OptionsBehave", 91, "ShwHKeys", [] { return CfgShwHKeys; }, -1},
        {"m_OptionsBehave", 92, "PlaySnds", [] { return CfgPlaySnds; }, 0},
        {"m_OptionsBehave", 93, "DspClock", [] { return CfgDspClock; }, 0},
        {"m_InZip", 1, "$FromZip", [] { return CfgFromZip; }, 1},
        {"m_OptionsStart", 0, "WinFadit", [] { return CfgWinFadit; }, -1},
        {"m_OptionsStart", 1, "WelcomeW", [] { return CfgWelcomeW; }, 0},
        {"m_OptionsStart", 2, "$AutoChk", [] { return CfgAutoChk; }, 0},
        {"m_OptionsStartDo", 4, "$StartDlg", [] { return CfgStartDlg; }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " " + std::to_string(c.index));
        ConfigDefaults();
        const auto before = Written();
        const int32_t was = c.value();
        MenuClick(c.menu, c.index);
        EXPECT_EQ(c.value(), c.expected);
        const auto after = Written();
        EXPECT_EQ(Changed(before, after), std::vector<std::string>{c.key});
        // The file reads back as the setting.
        ConfigDefaults();
        ConfigRead();
        EXPECT_EQ(c.value(), c.expected);
        // The toggles and the zip choice go back with a second click of the
        // opposite item.
        MenuClick(c.menu, std::string(c.menu) == "m_InZip" ? int16_t(0) : c.index);
        if (std::string(c.menu) != "m_OptionsStartDo") EXPECT_EQ(c.value(), was);
    }
    // The start-up action is the item's index; an index without an item
    // changes nothing.
    MenuClick("m_OptionsStartDo", 9);
    EXPECT_EQ(CfgStartDlg, 9);
    OptionsStartDoClick(10);
    EXPECT_EQ(CfgStartDlg, 9);
}

TEST_F(OptionsMenusTest, EncryptingSaysSoAndTheClockHides) {
    ConfigDefaults();
    std::string told;
    {
        auto tell = tmtest::WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            told = QStringToAnsi(f.Txt->text());
            f.Btn[0]->click();
        });
        MenuClick("m_OptionsBehave", 63);
    }
    EXPECT_EQ(CfgEncrypt, -1);
    EXPECT_NE(told.find("encrypted"), std::string::npos) << told;
    // Switching it off says nothing.
    told.clear();
    MenuClick("m_OptionsBehave", 63);
    EXPECT_EQ(CfgEncrypt, 0);
    EXPECT_TRUE(told.empty());
    CfgDspClock = -1;
    panels_->Clock->show();
    MenuClick("m_OptionsBehave", 93);
    EXPECT_TRUE(panels_->Clock->isHidden());
}

TEST_F(OptionsMenusTest, NoCachedPicturesAreKeptWithoutTheCache) {
    ConfigDefaults();
    CfgBufferiz = 1;
    const int16_t a = ObjectCreate(0, "A", -1, 0, 0, 0, 0, 0, 0);
    const int16_t b = ObjectCreate(0, "B", -1, 0, 0, 0, 0, 0, 0);
    for (int16_t s : {a, b})
        for (QImage& p : ObjectTable[static_cast<size_t>(s)].Pics) p = QImage(4, 4, QImage::Format_RGB32);
    MenuClick("m_OptionsBehave", 89);
    EXPECT_EQ(CfgBufferiz, 0);
    for (int16_t s : {a, b})
        for (const QImage& p : ObjectTable[static_cast<size_t>(s)].Pics) EXPECT_TRUE(p.isNull());
    // Switching it on keeps what is there.
    ObjectTable[static_cast<size_t>(a)].Pics[1] = QImage(4, 4, QImage::Format_RGB32);
    MenuClick("m_OptionsBehave", 89);
    EXPECT_FALSE(ObjectTable[static_cast<size_t>(a)].Pics[1].isNull());
}

TEST_F(OptionsMenusTest, LanguagesLoadWithTheirUnitsAndTheFastLoadingCache) {
    // A language folder with English and a second language of unit 2.
    const std::string langs = dir_.file("langs");
    QDir().mkpath(QString::fromStdString(langs));
    std::string english = tmtest::ReadFile(std::string(TM_SOURCE_DIR) + "/resources/Languages/English.lng");
    ASSERT_FALSE(english.empty());
    std::string other = english;
    const size_t units = other.find("\n0FFD\r\n") != std::string::npos ? other.find("\n0FFD\r\n") : other.find("\n0FFD\n");
    ASSERT_NE(units, std::string::npos);
    const size_t value = other.find('0', units + 5);
    other[value] = '2';
    const size_t id = other.find("\n400F");
    ASSERT_NE(id, std::string::npos);
    const size_t size = other.find("Size", id);
    ASSERT_NE(size, std::string::npos);
    other.replace(size, 4, "Gauge");
    for (const auto& [name, text] : {std::pair{"English", english}, std::pair{"Testish", other}}) {
        QFile f(QString::fromStdString(langs + "/" + name + ".lng"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    FolderLanguages = langs;
    ConfigDefaults();
    LangLoad();
    LanguageMenuFill();
    ASSERT_EQ(LanguageItemCount, 2);
    const int16_t testish = MenuCaptionOf("m_OptionsLang", 0) == "Testish" ? 0 : 1;
    ASSERT_EQ(MenuCaptionOf("m_OptionsLang", testish), "Testish");
    Open(Threads(2));
    const auto before = Written();
    WindowTable[slot_].UpdateFlags = 0;
    MenuClick("m_OptionsLang", testish);
    EXPECT_EQ(CfgLanguage, "Testish");
    EXPECT_EQ(CfgDspUnits, 2);
    EXPECT_EQ(LangText(0x400F), "Gauge");
    EXPECT_NE(WindowTable[slot_].UpdateFlags & 0x10, 0);
    const auto after = Written();
    EXPECT_EQ(Changed(before, after), (std::vector<std::string>{"DspUnits", "Language"}));
    EXPECT_EQ(after.at("Language").find("Testish") != std::string::npos, true);
    // Fast loading on writes the cache of the language at once; off deletes
    // every cache and nothing else.
    const std::string user = FolderAppData + "/";
    QFile other2(QString::fromStdString(user + "Old.lnx"));
    ASSERT_TRUE(other2.open(QIODevice::WriteOnly));
    other2.close();
    QFile keep(QString::fromStdString(user + "keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    MenuClick("m_OptionsLang", 99);
    EXPECT_EQ(CfgLngCmpl, -1);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(user + "Testish.lnx")));
    MenuClick("m_OptionsLang", 99);
    EXPECT_EQ(CfgLngCmpl, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(user + "Testish.lnx")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(user + "Old.lnx")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(user + "keep.txt")));
}

// A language change builds the open pages again in the new language and
// fills the panel of the current placing tool again as a press on its
// button does; "My language?" has its menu item and tells how to add one.
TEST_F(OptionsMenusTest, ALanguageChangeRebuildsTheOpenPagesAndThePlacingPanel) {
    ConfigDefaults();
    const std::string langs = dir_.file("langs");
    QDir().mkpath(QString::fromStdString(langs));
    const std::string source = std::string(TM_SOURCE_DIR) + "/resources/Languages/";
    std::string english = tmtest::ReadFile(source + "English.lng");
    ASSERT_FALSE(english.empty());
    // Testish: language code "ts" (text 0FFF) with a welcome page of its own.
    std::string other = english;
    size_t code = other.find("\n0FFF\r\n");
    const size_t eol = code != std::string::npos ? 2 : 1;
    if (code == std::string::npos) code = other.find("\n0FFF\n");
    ASSERT_NE(code, std::string::npos);
    const size_t valueAt = code + 5 + eol;
    const size_t valueEnd = other.find('\n', valueAt);
    other.replace(valueAt, valueEnd - valueAt - (eol - 1), "ts");
    const std::string welcome = tmtest::ReadFile(source + "Welcome-en.rtf");
    ASSERT_FALSE(welcome.empty());
    const std::string ownWelcome = "{\\rtf1\\ansi Willkommen in Testish\\par}";
    for (const auto& [name, text] : {std::pair{std::string("English.lng"), english}, std::pair{std::string("Testish.lng"), other},
                                     std::pair{std::string("Welcome-en.rtf"), welcome},
                                     std::pair{std::string("Welcome-ts.rtf"), ownWelcome}}) {
        QFile f(QString::fromStdString(langs + "/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    FolderLanguages = langs;
    FolderTemp = dir_.file("temp");
    QDir().mkpath(QString::fromStdString(FolderTemp));
    ConfigDefaults();
    LangLoad();
    LanguageMenuFill();
    ASSERT_EQ(LanguageItemCount, 2);
    const int16_t testish = MenuCaptionOf("m_OptionsLang", 0) == "Testish" ? 0 : 1;
    Open(Threads(2));

    // The welcome page, open in English.
    ASSERT_TRUE(HelpPageBuild(1));
    QPointer<UI_RichText> first = ViewerSlots[0];
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->RTF->toPlainText().indexOf("Willkommen"), -1);

    // The library panel shows the charms of the placing tool 11.
    panels_->LbPanel->show();
    panels_->LbCl->setToolTip(QStringLiteral("before"));
    WindowTable[slot_].Tool = kToolCharm;
    const int32_t entries = ObjectOfWindowIfAny(slot_)->UndoEntryCount;

    MenuClick("m_OptionsLang", testish);
    ASSERT_EQ(CfgLanguage, "Testish");
    QCoreApplication::processEvents();
    // The old viewer is gone, a new one shows the page of the new language.
    EXPECT_TRUE(first.isNull() || first->isHidden());
    ASSERT_FALSE(ViewerSlots[0].isNull());
    EXPECT_NE(ViewerSlots[0].data(), first.data());
    EXPECT_NE(ViewerSlots[0]->RTF->toPlainText().indexOf("Willkommen in Testish"), -1);
    // The panel was filled again for tool 11, which stays the tool, and the
    // replay recorded no undo entry.
    EXPECT_FALSE(panels_->LbPanel->isHidden());
    EXPECT_NE(panels_->LbCl->toolTip(), QStringLiteral("before"));
    EXPECT_EQ(LibPanelTool, kToolCharm);
    EXPECT_EQ(WindowTable[slot_].Tool, kToolCharm);
    EXPECT_EQ(ObjectOfWindowIfAny(slot_)->UndoEntryCount, entries);

    // The text panel is filled again only for the text tool.
    panels_->LbPanel->hide();
    panels_->LbCl->setToolTip(QStringLiteral("before"));
    MenuClick("m_OptionsLang", static_cast<int16_t>(1 - testish));
    EXPECT_TRUE(panels_->LbPanel->isHidden());
    EXPECT_EQ(panels_->LbCl->toolTip(), QStringLiteral("before"));
    for (QPointer<UI_RichText>& v : ViewerSlots)
        if (v) v->close();
    QCoreApplication::processEvents();

    // "My language?" is an item of the menu and tells how to add a language.
    ASSERT_NE(MenuItem("m_OptionsLang", 101), nullptr);
    EXPECT_EQ(MenuCaptionOf("m_OptionsLang", 101), LangText(0x1610));
    std::string told;
    {
        auto tell = tmtest::WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            told = QStringToAnsi(f.Txt->text());
            f.Btn[0]->click();
        });
        MenuClick("m_OptionsLang", 101);
    }
    EXPECT_NE(told.find("translate a copy of English.lng"), std::string::npos) << told;
}

} // namespace
