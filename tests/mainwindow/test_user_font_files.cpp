// The menu of a user font of the text panel's stitched-font list: rename and
// delete keep to plain names in the user's Fonts folder, and the panel's
// current stitched font follows.
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include "ToolStripsSupport.h"

#include "core/UI_AskMe.h"
#include "core/UI_Input.h"
#include "core/UI_TellMe.h"
#include "core/b_Dialogs.h"
#include "core/b_MenuItems.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "mainwindow/b_TextPanel.h"
#include "mainwindow/b_ToolPalette.h"
#include "mainwindow/b_UserFiles.h"
#include "platform/Ansi.h"

using namespace tme;

namespace {

class UserFontFilesTest : public tmtest::ToolStripsTest {
protected:
    void SetUp() override {
        ToolStripsTest::SetUp();
        saved_ = {FolderFonts, FolderUserFonts};
        FolderFonts = dirs_.path() + "/program";
        FolderUserFonts = dirs_.path() + "/user";
        QDir().mkpath(QString::fromStdString(FolderFonts));
        QDir().mkpath(QString::fromStdString(FolderUserFonts));
        savedMode_ = CfgCurTxtMo;
        CfgCurTxtMo = 1;
        PanelRebuildFlag = true;
    }
    void TearDown() override {
        FolderFonts = saved_[0];
        FolderUserFonts = saved_[1];
        CfgCurTxtMo = savedMode_;
        PanelRebuildFlag = false;
        ToolStripsTest::TearDown();
    }
    static void File(const std::string& path) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("font");
    }
    static bool Exists(const std::string& p) { return QFile::exists(QString::fromStdString(p)); }
    void Pick(const std::string& name) {
        const auto found = panels_->TxStf->findItems(AnsiToQString(" " + name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        panels_->TxStf->setCurrentItem(found.first());
    }
    std::vector<std::string> Listed() const {
        std::vector<std::string> out;
        for (int i = 0; i < panels_->TxStf->count(); ++i) out.push_back(QStringToAnsi(panels_->TxStf->item(i)->text()));
        return out;
    }

    tmtest::TempDir dirs_;
    std::array<std::string, 2> saved_;
    int16_t savedMode_ = 0;
};

TEST_F(UserFontFilesTest, RenameAndDeleteAUserFontOnly) {
    File(FolderFonts + "/Block.kxpat");
    File(FolderUserFonts + "/Mine.kxpat");
    File(FolderUserFonts + "/Other.kxpat");
    Open(Threads(1));
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolText), 150);
    ASSERT_FALSE(panels_->TxPanel->isHidden());
    ASSERT_EQ(Listed(), (std::vector<std::string>{" Block", " Mine", " Other"}));
    std::string answer;
    InputTextShow = [&answer] {
        DialogTexts[0] = answer;
        DialogKind = answer.empty() ? 0 : -1;
    };
    const std::string user = FolderUserFonts + "/";
    // Refused: names that leave the folder or replace another font.
    Pick("Mine");
    for (const std::string bad : {"../Out", "a/b", "Other"}) {
        SCOPED_TRACE(bad);
        answer = bad;
        std::string told;
        {
            auto tell = tmtest::WhenShown<UI_TellMe>([&](UI_TellMe& f) {
                told = QStringToAnsi(f.Txt->text());
                f.Btn[0]->click();
            });
            MenuClick("m_StitchedFontOp", 0);
        }
        EXPECT_FALSE(told.empty());
        EXPECT_TRUE(Exists(user + "Mine.kxpat"));
        EXPECT_TRUE(Exists(user + "Other.kxpat"));
        EXPECT_FALSE(Exists(dirs_.path() + "/Out.kxpat"));
        if (bad == "Other") EXPECT_NE(told.find("stitched font"), std::string::npos) << told;
    }
    // Renamed: the file, the list, and the panel's current stitched font.
    answer = "Script";
    MenuClick("m_StitchedFontOp", 0);
    EXPECT_FALSE(Exists(user + "Mine.kxpat"));
    EXPECT_TRUE(Exists(user + "Script.kxpat"));
    EXPECT_EQ(TextFontNames[1], "Script");
    EXPECT_EQ(Listed(), (std::vector<std::string>{" Block", " Other", " Script"}));
    // A program font has no such menu: nothing happens to it.
    Pick("Block");
    MenuClick("m_StitchedFontOp", 0);
    MenuClick("m_StitchedFontOp", 1);
    EXPECT_TRUE(Exists(FolderFonts + "/Block.kxpat"));
    // Deleted after the question; the panel has no current stitched font.
    Pick("Script");
    {
        auto watch = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        MenuClick("m_StitchedFontOp", 1);
    }
    EXPECT_FALSE(Exists(user + "Script.kxpat"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{" Block", " Other"}));
    EXPECT_NE(TextFontNames[1], "Script");
}

// A font file that cannot be renamed or deleted is reported with the
// language's message; the list and the current stitched font stay.
TEST_F(UserFontFilesTest, AFailedRenameOrDeleteIsReported) {
    File(FolderUserFonts + "/Mine.kxpat");
    File(FolderUserFonts + "/Other.kxpat");
    Open(Threads(1));
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolText), 150);
    ASSERT_EQ(Listed(), (std::vector<std::string>{" Mine", " Other"}));
    std::string answer = "Script";
    InputTextShow = [&answer] {
        DialogTexts[0] = answer;
        DialogKind = -1;
    };
    const std::string user = FolderUserFonts + "/";
    const auto told = [](const std::function<void()>& run) {
        std::string text;
        auto tell = tmtest::WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            text = QStringToAnsi(f.Txt->text());
            f.Btn[0]->click();
        });
        run();
        return text;
    };
    // The language's text before its argument.
    const auto lead = [](int16_t id) {
        const std::string full = LangText(id, "@");
        return full.substr(0, full.find('@'));
    };
    // Gone since the list was filled: the rename fails.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(user + "Mine.kxpat")));
    Pick("Mine");
    const std::string current = TextFontNames[1];
    const std::string renamed = told([] { MenuClick("m_StitchedFontOp", 0); });
    EXPECT_EQ(renamed.rfind(lead(TextId(0x1457)), 0), 0u) << renamed;
    EXPECT_GT(renamed.size(), lead(TextId(0x1457)).size());
    EXPECT_FALSE(Exists(user + "Script.kxpat"));
    EXPECT_EQ(TextFontNames[1], current);
    // A folder full of files in the font's place: the delete fails.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(user + "Other.kxpat")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(user + "Other.kxpat")));
    File(user + "Other.kxpat/inside");
    Pick("Other");
    const std::string picked = TextFontNames[1];
    std::string deleted;
    {
        auto watch = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        deleted = told([] { MenuClick("m_StitchedFontOp", 1); });
    }
    EXPECT_EQ(deleted.rfind(lead(TextId(0x1458)), 0), 0u) << deleted;
    EXPECT_TRUE(Exists(user + "Other.kxpat/inside"));
    EXPECT_EQ(TextFontNames[1], picked);
    EXPECT_EQ(Listed(), (std::vector<std::string>{" Mine", " Other"}));
}

// A user font whose file has its extension in capitals: renamed and deleted
// as its file is called; a rename onto a name that such a file holds
// is refused.
TEST_F(UserFontFilesTest, AUserFontWithItsExtensionInCapitals) {
    File(FolderUserFonts + "/Loud.KXPAT");
    File(FolderUserFonts + "/Taken.Kxpat");
    Open(Threads(1));
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(kToolText), 150);
    ASSERT_EQ(Listed(), (std::vector<std::string>{" Loud", " Taken"}));
    std::string answer = "Taken";
    InputTextShow = [&answer] {
        DialogTexts[0] = answer;
        DialogKind = -1;
    };
    const std::string user = FolderUserFonts + "/";
    Pick("Loud");
    std::string told;
    {
        auto tell = tmtest::WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            told = QStringToAnsi(f.Txt->text());
            f.Btn[0]->click();
        });
        MenuClick("m_StitchedFontOp", 0);
    }
    EXPECT_NE(told.find("stitched font"), std::string::npos) << told;
    EXPECT_TRUE(Exists(user + "Loud.KXPAT"));
    EXPECT_FALSE(Exists(user + "Taken.kxpat"));
    answer = "Quiet";
    told.clear();
    {
        // No message: a failed rename would tell one.
        auto tell = tmtest::WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            told = QStringToAnsi(f.Txt->text());
            f.Btn[0]->click();
        });
        MenuClick("m_StitchedFontOp", 0);
    }
    EXPECT_EQ(told, "");
    EXPECT_FALSE(Exists(user + "Loud.KXPAT"));
    EXPECT_TRUE(Exists(user + "Quiet.kxpat"));
    EXPECT_EQ(TextFontNames[1], "Quiet");
    EXPECT_EQ(Listed(), (std::vector<std::string>{" Quiet", " Taken"}));
    Pick("Taken");
    {
        auto watch = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        MenuClick("m_StitchedFontOp", 1);
    }
    EXPECT_FALSE(Exists(user + "Taken.Kxpat"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{" Quiet"}));
}

} // namespace
