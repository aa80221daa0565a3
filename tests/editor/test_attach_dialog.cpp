// The attachments dialog: adding, removing and listing the files of a
// pattern, what the pattern keeps and saves, and a pattern file whose
// attachment names try to leave the attachment folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "EditorTestSupport.h"
#include "core/UI_AskMe.h"
#include "core/b_Dialogs.h"
#include "editor/UI_Attach.h"
#include "mainwindow/b_FileCommands.h"

using namespace tme;
using tmtest::WhenShown;

namespace {

class AttachDialogTest : public etest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        AttachFileChooser = nullptr;
        etest::LivePattern(12, 8, 2);
        slot_ = WindowOfLive();
    }
    void TearDown() override {
        AttachFileChooser = nullptr;
        EditorTest::TearDown();
    }
    std::string File(const std::string& folder, const std::string& name, const std::string& bytes) {
        QDir().mkpath(QString::fromStdString(dir_.file(folder)));
        const std::string path = dir_.file(folder + "/" + name);
        tmtest::WriteFile(path, bytes);
        return path;
    }
    static QStringList Lines(const UI_Attach& f) {
        QStringList out;
        for (int i = 0; i < f.Fil->count(); ++i) out << f.Fil->item(i)->text().trimmed();
        return out;
    }
    int16_t slot_ = 0;
};

struct ButtonsSeen {
    bool list, add, remove, open;
};
ButtonsSeen Buttons(const UI_Attach& f) {
    return {f.Fil->isEnabled(), f.cBtn[1]->isEnabled(), f.cBtn[2]->isEnabled(), f.cBtn[3]->isEnabled()};
}

} // namespace

TEST_F(AttachDialogTest, AddAndRemoveChangeThePatternAndTheButtonsFollowTheList) {
    const std::string notes = File("docs", "notes.txt", "stitch notes");
    const std::string chart = File("pics", "chart.pdf", "%PDF-1.3 chart");
    const std::string empty = File("docs", "empty.txt", "");
    auto doc = ObjectOfWindow(slot_);
    // The chooser answers the three files in turn and records where each
    // choice started.
    std::vector<std::pair<std::string, int16_t>> startedIn;
    std::vector<AttachChoice> answers = {{notes, dir_.file("docs"), 2}, {chart, dir_.file("pics"), 3},
                                         {empty, dir_.file("docs"), 1}};
    AttachFileChooser = [&](const std::string& folder, int16_t filter) {
        startedIn.emplace_back(folder, filter);
        AttachChoice c = answers.front();
        answers.erase(answers.begin());
        return c;
    };
    ButtonsSeen atStart{}, afterAdds{}, afterRemoves{};
    QStringList listed, afterFirstRemove;
    int32_t flagsAfterEmpty = 0;
    auto watch = WhenShown<UI_Attach>([&](UI_Attach& f) {
        atStart = Buttons(f);
        QTest::mouseClick(f.cBtn[1], Qt::LeftButton);
        QTest::mouseClick(f.cBtn[1], Qt::LeftButton);
        WindowFlagsClear(slot_, 0x80);
        QTest::mouseClick(f.cBtn[1], Qt::LeftButton);   // the empty file
        flagsAfterEmpty = WindowTable[slot_].UpdateFlags;
        listed = Lines(f);
        afterAdds = Buttons(f);
        Shot(f, "attachments-dialog.png");
        // Remove the second line (chart.pdf): refused once, then confirmed.
        for (bool confirm : {false, true}) {
            f.Fil->setCurrentRow(1);
            auto ask = WhenShown<UI_AskMe>([&](UI_AskMe& q) { q.Btn[confirm ? 1 : 0]->click(); });
            QTest::mouseClick(f.cBtn[2], Qt::LeftButton);
        }
        afterFirstRemove = Lines(f);
        f.Fil->setCurrentRow(0);
        auto ask = WhenShown<UI_AskMe>([&](UI_AskMe& q) { q.Btn[1]->click(); });
        QTest::mouseClick(f.cBtn[2], Qt::LeftButton);
        afterRemoves = Buttons(f);
        QTest::mouseClick(f.cBtn[0], Qt::LeftButton);
    });
    ASSERT_TRUE(AttachDialogShow());
    EXPECT_EQ(BusyCounter, 0);
    EXPECT_FALSE(atStart.list);
    EXPECT_TRUE(atStart.add);
    EXPECT_FALSE(atStart.remove);
    EXPECT_FALSE(atStart.open);
    // The second choice starts where the first one ended.
    ASSERT_EQ(startedIn.size(), 3u);
    EXPECT_EQ(startedIn[0], std::make_pair(CfgFolderIN, int16_t(1)));
    EXPECT_EQ(startedIn[1], std::make_pair(dir_.file("docs"), int16_t(2)));
    EXPECT_EQ(startedIn[2], std::make_pair(dir_.file("pics"), int16_t(3)));
    // The empty file is not attached, but the window is still marked changed.
    EXPECT_EQ(listed, (QStringList{"notes.txt", "chart.pdf"}));
    EXPECT_TRUE(flagsAfterEmpty & 0x80);
    EXPECT_TRUE(afterAdds.list && afterAdds.remove && afterAdds.open);
    EXPECT_EQ(afterFirstRemove, (QStringList{"notes.txt"}));
    EXPECT_FALSE(afterRemoves.list || afterRemoves.remove || afterRemoves.open);
    EXPECT_EQ(doc->AttachmentCount, 0);
}

TEST_F(AttachDialogTest, AnAddedFileIsSavedWithThePatternAndComesBackUnderItsName) {
    const std::string notes = File("docs", "notes.txt", "stitch notes");
    AttachFileChooser = [&](const std::string&, int16_t) { return AttachChoice{notes, dir_.file("docs"), 1}; };
    auto watch = WhenShown<UI_Attach>([&](UI_Attach& f) {
        QTest::mouseClick(f.cBtn[1], Qt::LeftButton);
        QTest::mouseClick(f.cBtn[0], Qt::LeftButton);
    });
    ASSERT_TRUE(AttachDialogShow());
    auto doc = ObjectOfWindow(slot_);
    ASSERT_EQ(doc->AttachmentCount, 1);
    EXPECT_EQ(doc->Attachments[1], notes);   // kept by path, read when saved
    const std::string file = dir_.file("saved.kxpat");
    doc->ClassContentSave(file, 0, 0);
    c_Object back;
    back.ClassContentLoad(file, 0, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    ASSERT_EQ(back.AttachmentCount, 1);
    EXPECT_EQ(QFileInfo(QString::fromStdString(back.Attachments[1])).fileName(), "notes.txt");
    EXPECT_EQ(tmtest::ReadFile(back.Attachments[1]), "stitch notes");
}

TEST_F(AttachDialogTest, HostileAttachmentNamesStayInsideTheAttachmentFolder) {
    // A saved pattern whose attachment names are patched into names that
    // climb out of the folder or name an absolute path (same lengths).
    const std::string a = File("docs", "abcdefgh.txt", "first");
    const std::string b = File("docs", "zzzzzzzzzzzzzzzzzzz.txt", "second");
    auto doc = ObjectOfWindow(slot_);
    doc->ClassContentAttach(2, 0, a, 0, nullptr);
    doc->ClassContentAttach(2, 0, b, 0, nullptr);
    const std::string file = dir_.file("hostile.kxpat");
    doc->ClassContentSave(file, 0, 0);
    std::string bytes = tmtest::ReadFile(file);
    const std::string outside = dir_.file("evil");   // a folder the name points at
    QDir().mkpath(QString::fromStdString(outside));
    const struct {
        std::string from, to;
    } patches[] = {{"abcdefgh.txt", "../../ab.txt"}, {"zzzzzzzzzzzzzzzzzzz.txt", "/tmp/../../etc/evil.txt"}};
    for (const auto& p : patches) {
        const size_t at = bytes.find(p.from);
        ASSERT_NE(at, std::string::npos) << p.from;
        ASSERT_EQ(p.from.size(), p.to.size());
        bytes.replace(at, p.from.size(), p.to);
    }
    tmtest::WriteFile(file, bytes);
    doc->ClassContentLoad(file, 0, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    ASSERT_EQ(doc->AttachmentCount, 2);
    const QString folder = QString::fromStdString(doc->AttachmentFolder());
    for (int i = 1; i <= 2; ++i) {
        const QFileInfo info(QString::fromStdString(doc->Attachments[size_t(i)]));
        EXPECT_EQ(info.absolutePath(), QFileInfo(folder).absoluteFilePath()) << i;
    }
    // Nothing landed beside the temporary tree or under /etc.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderTemp + "/../ab.txt")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderTemp + "/../../ab.txt")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/etc/evil.txt")));
    // The dialog lists the plain names.
    QStringList listed;
    auto watch = WhenShown<UI_Attach>([&](UI_Attach& f) {
        listed = Lines(f);
        QTest::mouseClick(f.cBtn[0], Qt::LeftButton);
    });
    ASSERT_TRUE(AttachDialogShow());
    EXPECT_EQ(listed, (QStringList{"ab.txt", "evil.txt"}));
}

TEST_F(AttachDialogTest, TheFileMenusAttachCommandOpensTheDialogForTheCurrentWindow) {
    int shown = 0;
    auto watch = WhenShown<UI_Attach>([&](UI_Attach& f) {
        shown += f.Pattern == ObjectOfWindow(slot_) ? 1 : 0;
        QTest::mouseClick(f.cBtn[0], Qt::LeftButton);
    });
    FileMenuClick(kFileAttach);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(BusyCounter, 0);
    // Without a pattern window there is nothing to attach to.
    CurrentWindow = 0;
    EXPECT_FALSE(AttachDialogShow());
}
