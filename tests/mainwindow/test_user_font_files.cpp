// The menu of a user font of the text panel's stitched-font list: rename and
// delete keep to plain names in the user's Fonts folder, and the panel's
// current stitched font follows.
#include <gtest/gtest.h>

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
    EXPECT_EQ(CfgCurTxtFi[1], "Script");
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
    EXPECT_NE(CfgCurTxtFi[1], "Script");
}

} // namespace
