// What a user reads and where: the texts of the language file as the user
// meets them (spellings, the greyed tool's notice), Edit > Redo beside Undo,
// the file browser's list of drives with a long home folder, the colour
// properties' descriptions of long thread names, a read-only window told
// apart from another window of the same pattern, the dialog of Pattern
// properties and the information line after it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QFileSystemModel>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTest>

#include "TestSupport.h"
#include "ToolStripsSupport.h"
#include "WindowSupport.h"
#include "core/LangSupport.h"
#include "core/b_MenuItems.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_ToolTip.h"
#include "dialogs/UI_New.h"
#include "editor/UI_Editor.h"
#include "mainwindow/UI_Browser.h"
#include "mainwindow/b_ColourProps.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_PaletteCommands.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_SaveExport.h"
#include "render/b_Zoom.h"
#include "platform/Ansi.h"
#include "platform/Process.h"

using namespace tme;

namespace {

// ---------------------------------------------------------------------------
// The language file

// The texts whose spelling was mended, as the user reads them; and no text
// puts a blank before its "!" or "?".
TEST(UserTextsLanguage, TextsAreSpelledAsWordsAre) {
    tmtest::LangStateGuard guard;
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    CfgLanguage = "English";
    CfgShwHKeys = 0;
    LangLoad();
    const std::pair<int16_t, const char*> texts[] = {
        {TextId(0x1446), "Remove duplicates"},  {TextId(0x139A), "Quarters to petite"},
        {TextId(0x154F), "Delete window"},      {TextId(0x17C7), "Straight backstitches"},
        {TextId(0x17CD), "Straight backstitches - strict"}, {TextId(0x5B33), "White inside"},
        {TextId(0x5B34), "Greyscale inside"},   {TextId(0x1203), "Arrange windows"},
        {TextId(0x1307), "I want more!"},       {TextId(0x1382), "I want more!"},
        {TextId(0x1610), "My language?"},       {TextId(0x2C10), "Redo"},
        {TextId(0x2000), "New pattern"},        {TextId(0x2C00), "Pattern properties"},
        {TextId(0x2180), "Save the pattern as"}, {TextId(0x2C01), "Save the PDF sheet as"},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(LangText(id), text) << std::hex << id;
    EXPECT_EQ(LangText(TextId(0x5C25)).rfind("Middle points;Centre points;", 0), 0u) << LangText(TextId(0x5C25));
    for (int i = 1; i <= LangCount; ++i) {
        const std::string& t = LangTable[i].Name;
        EXPECT_EQ(t.find(" !"), std::string::npos) << std::hex << LangTable[i].Code << ": " << t;
        EXPECT_EQ(t.find(" ?"), std::string::npos) << std::hex << LangTable[i].Code << ": " << t;
    }
}

// ---------------------------------------------------------------------------
// The main window's strips and menus

class UserTextsStrips : public tmtest::ToolStripsTest {};

// A greyed tool pressed: the notice is the language file's text, with the
// two tools' names in it.
TEST_F(UserTextsStrips, TheGreyedToolsNoticeIsTheLanguageFilesText) {
    QWidget* savedMain = MainForm;
    MainForm = &form_;
    auto o = Open({tmtest::StripThread("310", 0x00FFFF), tmtest::StripBead("02014", 0xFF00FF)});
    for (int16_t id : {TextId(0x2C04), TextId(0x2C05), TextId(0x2C06)})
        LangTable[static_cast<size_t>(LangFind(id))].Name = "[" + std::to_string(id) + "|%1|%2]";
    const auto status = [this] { return QStringToAnsi(form_.statusBar()->currentMessage()); };
    // A thread as the pen, the bead tool pressed.
    Win().CurPen = 1;
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(8), 150);
    EXPECT_EQ(status(), "[" + std::to_string(TextId(0x2C04)) + "|Beads|Full cross stitch, lines and shapes]");
    // A bead as the pen, the half stitch pressed.
    form_.statusBar()->clearMessage();
    Win().CurPen = 2;
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(3), 150);
    EXPECT_EQ(status(), "[" + std::to_string(TextId(0x2C05)) + "|Half stitch|Beads]");
    MainForm = savedMain;
    (void)o;
}

// Edit > Redo stands beside Undo with its key, greyed while nothing can be
// given back; a click gives back what the undo took back (here a pen
// choice), and it is greyed again.
TEST_F(UserTextsStrips, EditRedoStandsBesideUndoAndGivesBackWhatUndoTook) {
    auto o = Open(Threads(3));
    QAction* undo = MenuItem("m_Edit", 0);
    QAction* redo = MenuItem("m_Edit", 3);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    // Beside Undo, in the same menu, with the key Ctrl+Y in the same reach
    // as Undo's Ctrl+Z.
    const QList<QAction*> items = MenuList("m_Edition")->actions();
    ASSERT_GE(items.indexOf(undo), 0);
    EXPECT_EQ(items.indexOf(redo), items.indexOf(undo) + 1);
    EXPECT_EQ(redo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    EXPECT_EQ(redo->shortcutContext(), undo->shortcutContext());
    EXPECT_EQ(MenuCaptionOf("m_Edit", 3), "Redo");
    MenusTickState();
    EXPECT_FALSE(redo->isEnabled());
    // A pen chosen, and taken back.
    o->UndoSave(10);
    Win().CurPen = 3;
    o->UndoLoad(0);
    ASSERT_EQ(Win().CurPen, 1);
    MenusTickState();
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(Win().CurPen, 3);
    MenusTickState();
    EXPECT_FALSE(redo->isEnabled());
}

// The colour properties of a pen whose thread name wraps to three lines:
// every line shows inside its frame, and the frame below does not cover it.
TEST_F(UserTextsStrips, ALongThreadNameShowsAllItsLinesInTheColourProperties) {
    std::vector<PalEnt> pens = Threads(2);
    pens[0].FlossNo[1] = "150";
    pens[0].FlossName[1] = "Dusty Rose Ultra Very Dark";
    pens[0].MakerCode[2] = pens[0].MakerName[2] = "DMC";
    pens[0].FlossNo[2] = "3713";
    pens[0].FlossName[2] = "Salmon Very Light";
    pens[0].Strands[2] = 1;
    Open(pens);
    MenuClick("m_PaletteOp", 1);
    ASSERT_FALSE(panels_->CpPanel->isHidden());
    QLabel* info = panels_->CpInf[0];
    QGroupBox* frame = panels_->CpFrm[0];
    ASSERT_NE(info->text().indexOf(QStringLiteral("Ultra Very Dark")), -1);
    const QFontMetrics fm(info->font());
    const QRect need = fm.boundingRect(QRect(0, 0, info->width(), 100000),
                                       static_cast<int>(info->alignment()) | Qt::TextWordWrap, info->text());
    ASSERT_GE(need.height(), 3 * fm.lineSpacing() - fm.leading()) << "the name wraps to three lines";
    EXPECT_GE(info->height(), need.height());
    EXPECT_LE(info->geometry().bottom(), frame->contentsRect().bottom());
    // The second thread's frame starts below the first one.
    ASSERT_FALSE(panels_->CpFrm[1]->isHidden());
    EXPECT_GT(panels_->CpFrm[1]->geometry().top(), frame->geometry().bottom());
}

// ---------------------------------------------------------------------------
// The file browser

// A home folder of any length: each drive shows within its box, shortened
// where it must be, with the whole path as its tooltip and as the folder a
// choice of it opens.
TEST(UserTextsBrowser, ALongHomeFolderIsShortenedInItsBoxWithTheWholePathAsTooltip) {
    tmtest::TempDir dir;
    const QString home = QString::fromStdString(dir.file("a-home-folder-whose-name-is-far-longer-than-the-box-of-drives"));
    ASSERT_TRUE(QDir().mkpath(home));
    const QByteArray kept = qgetenv("HOME");
    qputenv("HOME", home.toLocal8Bit());
    auto browser = std::make_unique<UI_Browser>();
    qputenv("HOME", kept);
    browser->show();
    QComboBox* drives = browser->Drive1;
    QStyleOptionComboBox o;
    o.initFrom(drives);
    const int room = drives->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, drives).width();
    const QFontMetrics fm(drives->font());
    int homeRow = -1;
    for (int i = 0; i < drives->count(); ++i) {
        EXPECT_LE(fm.horizontalAdvance(drives->itemText(i)), room) << drives->itemText(i).toStdString();
        EXPECT_EQ(drives->itemData(i, Qt::ToolTipRole).toString(), browser->DrivePath(i));
        if (browser->DrivePath(i) == home) homeRow = i;
    }
    ASSERT_GE(homeRow, 0);
    EXPECT_NE(drives->itemText(homeRow), home);   // shortened
    // The user picks it: the tree shows the home folder, the box's tooltip
    // is its whole path.
    drives->setCurrentIndex(homeRow);
    emit drives->activated(homeRow);
    EXPECT_EQ(drives->toolTip(), home);
    EXPECT_EQ(browser->TreeModel->rootPath(), home);
    browser->hide();
}

// ---------------------------------------------------------------------------
// Pattern windows

class UserTextsWindows : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {FolderTemp, FolderProgram, FolderRecover, CfgFolderIN, FolderAppData, FolderSkins, FolderGUI};
        FolderSkins = std::string(TM_SOURCE_DIR) + "/resources/Skins";
        FolderGUI = std::string(TM_SOURCE_DIR) + "/resources/GUI";
        FolderTemp = dir_.file("temp");
        FolderProgram = dir_.file("program");
        FolderRecover = dir_.file("recover");
        for (const auto& f : {FolderTemp, FolderProgram, FolderRecover, dir_.file("work"), dir_.file("kept")})
            QDir().mkpath(QString::fromStdString(f));
        CfgFolderIN = dir_.file("work");
        FolderAppData = dir_.path();
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        LangLoad();
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        PendingOpenPath.clear();
    }
    void TearDown() override {
        tmtest::ShownWindowsClose();
        tmtest::StrayWindowsTakeDown();
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        QFile::setPermissions(QString::fromStdString(kept_), QFile::ReadOwner | QFile::WriteOwner);
        FolderTemp = saved_[0];
        FolderProgram = saved_[1];
        FolderRecover = saved_[2];
        CfgFolderIN = saved_[3];
        FolderAppData = saved_[4];
        FolderSkins = saved_[5];
        FolderGUI = saved_[6];
    }
    static int16_t OpenFile(const std::string& path) {
        const int16_t before = CurrentWindow;
        PendingOpenPath = path;
        FileMenuClick(kFileOpen);
        return LastOpenOutcome == OpenOutcome::Opened && CurrentWindow != before ? CurrentWindow : int16_t(0);
    }
    std::string SampleCopy(const std::string& relative) {
        const std::string path = dir_.file(relative);
        QFile::remove(QString::fromStdString(path));
        EXPECT_TRUE(QFile::copy(QString(TM_SOURCE_DIR) + "/resources/Designs/Strawberry.kxpat",
                                QString::fromStdString(path)));
        return path;
    }
    static QString Title(int16_t slot) {
        UI_Editor* e = EditorOfSlot(slot);
        return e ? e->windowTitle().remove(QStringLiteral("[*]")) : QString();
    }

    tmtest::TempDir dir_;
    tmtest::LangStateGuard langGuard_;
    std::vector<std::string> saved_;
    std::string kept_;
};

// The sample and a read-only copy of it: the same pattern, two titles that
// tell them apart; the read-only one says so.
TEST_F(UserTextsWindows, AReadOnlyWindowSaysSoInItsTitle) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "no archiver";
    const int16_t plain = OpenFile(SampleCopy("work/Strawberry.kxpat"));
    ASSERT_GT(plain, 0);
    kept_ = SampleCopy("kept/Strawberry.kxpat");
    QFile::setPermissions(QString::fromStdString(kept_), QFile::ReadOwner);
    int16_t readOnly = 0;
    {
        tmtest::ModalCloser closer;   // the read-only notice never waits for a person
        readOnly = OpenFile(kept_);
    }
    ASSERT_GT(readOnly, 0);
    ASSERT_EQ(WindowTable[readOnly].ReadOnly, -1);
    const QString name = Title(plain);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(WindowTable[plain].ReadOnly, 0);
    EXPECT_EQ(Title(readOnly), AnsiToQString(LangText(TextId(0x2C11), QStringToAnsi(name))));
    EXPECT_NE(Title(readOnly), name);
}

// The pattern's properties: the dialog is titled as what it does, and the
// information line, which named the fabric under the pointer, names the
// fabric chosen there once the dialog is accepted (the pointer not moved).
TEST_F(UserTextsWindows, PatternPropertiesIsTitledSoAndTheInformationLineFollowsItsFabric) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "no archiver";
    const int16_t slot = OpenFile(SampleCopy("work/Strawberry.kxpat"));
    ASSERT_GT(slot, 0);
    UI_Editor* e = EditorOfSlot(slot);
    ASSERT_NE(e, nullptr);
    e->show();
    QApplication::processEvents();
    // The pointer over the fabric in a corner of the pattern.
    QTest::mouseMove(e->Prv, QPoint(2, 2));
    const QString before = e->PInf->text();
    ASSERT_FALSE(before.isEmpty());
    const auto fabricOf = [slot] {
        const PalEnt& f = ObjectOfWindow(slot)->Pens[0];
        return TrimBlanks(f.MakerName[1] + " " + f.FlossNo[1] + " " + f.FlossName[1]);
    };
    const std::string oldFabric = fabricOf();
    QString title;
    {
        auto watch = tmtest::WhenShown<UI_New>([&](UI_New& f) {
            title = f.windowTitle();
            // Another fabric: one of the user's own, by its name and colour.
            f.AvPal->setCurrentIndex(-1);
            f.cTxt[0]->setText(QStringLiteral("Winter linen"));
            f.AvLstClick();
            QTest::mouseClick(f.Btn[1], Qt::LeftButton);
        });
        // Edit > Pattern properties... raises the window's flag, which its
        // tick carries out.
        WindowFlagsSet(slot, 0x40000, false);
        e->TimTick();
    }
    EXPECT_EQ(title, AnsiToQString(LangText(TextId(0x2C00))));
    const std::string fabric = fabricOf();
    ASSERT_EQ(fabric, "Winter linen");
    ASSERT_NE(fabric, oldFabric);
    EXPECT_NE(e->PInf->text().indexOf(AnsiToQString(fabric)), -1) << e->PInf->text().toStdString();
    EXPECT_NE(e->PInf->text(), before);
}

// The zoom button is split along its diagonal: its upper-right half zooms
// in, its lower-left half out. Its picture shows a "+" in the upper-right
// half and a "-" in the lower-left one, and the hover text and a click
// there agree with the picture.
TEST_F(UserTextsWindows, TheZoomButtonsPictureHoverTextAndClickAgree) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "no archiver";
    const int16_t slot = OpenFile(SampleCopy("work/Strawberry.kxpat"));
    ASSERT_GT(slot, 0);
    UI_Editor* e = EditorOfSlot(slot);
    ASSERT_NE(e, nullptr);
    e->show();
    QApplication::processEvents();
    const QImage icon = e->Zpc->grab().toImage().convertToFormat(QImage::Format_RGB32);
    icon.scaled(icon.size() * 8).save(QString::fromLatin1(tmtest::ShotsDir()) + QStringLiteral("/texts-zoom-button.png"));
    ASSERT_GE(icon.width(), 20);
    ASSERT_GE(icon.height(), 20);
    const double k = icon.width() / 20.0;
    const QRgb face = icon.pixel(static_cast<int>(18 * k), static_cast<int>(10 * k));
    // Inked pixels up and down the middle of a lens (its sign's stroke
    // across, the vertical arm of a "+").
    const auto upright = [&](double cx, double cy) {
        int n = 0;
        for (double y = cy - 2.0; y <= cy + 2.0; y += 0.5) {
            if (std::abs(y - cy) < 1.0) continue;   // the bar across
            const QRgb c = icon.pixel(static_cast<int>(cx * k), static_cast<int>(y * k));
            n += std::abs(qGray(c) - qGray(face)) > 40;
        }
        return n;
    };
    EXPECT_GE(upright(13.6, 6.4), 2) << "a plus in the upper-right half";
    EXPECT_EQ(upright(6.4, 13.6), 0) << "a minus in the lower-left half";
    ASSERT_TRUE(e->WinTips);
    const QPoint in(static_cast<int>(13.6 * k), static_cast<int>(6.4 * k));
    const QPoint out(static_cast<int>(6.4 * k), static_cast<int>(13.6 * k));
    QTest::mouseMove(e->Zpc, in);
    EXPECT_EQ(e->WinTips->ToolText(e->Zpc).rfind(LangText(0x4003), 0), 0u) << e->WinTips->ToolText(e->Zpc);
    QTest::mouseMove(e->Zpc, out);
    EXPECT_EQ(e->WinTips->ToolText(e->Zpc).rfind(LangText(0x4004), 0), 0u) << e->WinTips->ToolText(e->Zpc);
    auto obj = ObjectOfWindow(slot);
    const float before = obj->Zoom;
    QTest::mouseClick(e->Zpc, Qt::LeftButton, Qt::NoModifier, in);
    EXPECT_GT(obj->Zoom, before);
    const float larger = obj->Zoom;
    QTest::mouseClick(e->Zpc, Qt::LeftButton, Qt::NoModifier, out);
    EXPECT_LT(obj->Zoom, larger);
}

// File > Create PDF sheet...: its save dialog is titled for the sheet, not
// for the pattern.
TEST(UserTextsPdf, ThePdfSheetsSaveDialogIsTitledForTheSheet) {
    tmtest::LangStateGuard guard;
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    CfgLanguage = "English";
    LangLoad();
    std::string title;
    SaveDialogLink = [&title](const SaveDialogRequest& r) {
        title = r.Title;
        return std::string();
    };
    EXPECT_FALSE(PdfSave(0, 0, 0, true));
    SaveDialogLink = nullptr;
    EXPECT_EQ(title, LangText(TextId(0x2C01)));
    EXPECT_NE(title, LangText(0x2180));
}

// The texts as a user meets them in the built editor under an X server with
// a window manager (tests/tools/xvfb_user_texts.py): a read-only copy of the
// sample beside the sample, told apart in the titles and the Window menu;
// Edit > Redo and Ctrl+Y after Ctrl+Z; Edit > Pattern properties... titled
// so; the colour properties of a thread with a long name; a print to a full
// disk told in a notice wide enough for its caption. The screenshots are in
// build/shots (texts-*.png).
TEST(UserTextsUnderX, TheTextsFromTheirMenusAndKeys) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "no archiver";
    tmtest::TempDir dir;
    tmtest::LangStateGuard guard;
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    CfgLanguage = "English";
    LangLoad();
    const std::array<std::string, 2> kept{FolderTemp, FolderAppData};
    FolderTemp = dir.file("temp");
    FolderAppData = dir.path();
    QDir().mkpath(QString::fromStdString(FolderTemp));
    // A pattern whose first pen is a thread with a long name.
    ObjectTableReset();
    WindowTableReset();
    PatWidth = 20;
    PatHeight = 14;
    PatternReset(true);
    PatTitle = "Dusty rose";
    PenCount = 1;
    PalEnt& p = Pens[1];
    p.MakerCode[1] = p.MakerName[1] = "DMC";
    p.FlossNo[1] = "150";
    p.FlossName[1] = "Dusty Rose Ultra Very Dark";
    for (int k = -1; k <= 4; ++k) p.Colors[k] = Color(0x4A10AB);
    p.Strands[1] = 2;
    p.Wish = 47;
    CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    for (int x = 3; x <= 17; ++x) CellGrid(x, 7) = 1;
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    WindowTable[slot].ObjIndex = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    const std::string rose = dir.file("Dusty rose.kxpat");
    SavePath = rose;
    const bool saved = PatternSaveAs(slot, false, true);
    ObjectTableReset();
    WindowTableReset();
    PatternReset(false);
    FolderTemp = kept[0];
    FolderAppData = kept[1];
    ASSERT_TRUE(saved) << SaveFailReason;
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_user_texts.py", program.toStdString(),
         std::string(TM_SOURCE_DIR) + "/resources/Designs/Strawberry.kxpat", rose, tmtest::ShotsDir()},
        {}, 300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    std::printf("%s", out.c_str());
}

} // namespace
