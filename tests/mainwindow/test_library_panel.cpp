// The library panel of the motif tool: its libraries, the strip of motif
// previews, picking a motif and the menu of a user library.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>

#include "FileRoadSupport.h"
#include "ToolStripsSupport.h"

#include "core/UI_AskMe.h"
#include "core/b_ProgramState.h"
#include "core/c_Paths.h"
#include "mainwindow/b_LibraryPanel.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_PatternLibrary.h"
#include "pattern/c_Object.h"

using namespace tme;

namespace {

class LibraryPanelTest : public tmtest::ToolStripsTest {
protected:
    void SetUp() override {
        ToolStripsTest::SetUp();
        saved_ = FolderUserLibraries;
        savedProgram_ = FolderLibraries;
        FolderUserLibraries[0] = libs_.path() + "/user";
        FolderLibraries[0] = libs_.path() + "/program";
        QDir().mkpath(QString::fromStdString(FolderLibraries[0]));
        LibMotifName.clear();
        LibMotifSel = 1;
        WindowLibItem.fill(0);
    }
    void TearDown() override {
        FolderUserLibraries = saved_;
        FolderLibraries = savedProgram_;
        LibMotifName.clear();
        WindowLibItem.fill(0);
        ToolStripsTest::TearDown();
    }
    tmtest::TempDir libs_;
    std::array<std::string, 4> saved_, savedProgram_;
};

TEST_F(LibraryPanelTest, SavedMotifsAppearInThePanelAndArePicked) {
    // "Save as motif" of an area of 6 x 4 cells.
    ftest::FileRoadLive(6, 4, 2, "Motif");
    const int16_t src = ObjectCreate(0, "Area", -1, 0, 0, 0, 0, 0, 0);
    c_Object& area = *ObjectTable[static_cast<size_t>(src)].Obj;
    const std::string lib = LibraryMotifSave(area, 0, "Rose");
    ASSERT_FALSE(lib.empty());
    EXPECT_EQ(LibraryMotifSave(area, 0, "Bud"), lib);
    EXPECT_EQ(LibraryMotifSave(area, 0, "../evil"), "");
    EXPECT_EQ(LibraryMotifSave(area, 1, "Rose"), "");
    ObjectFree(src, true);
    PatternReset(false);
    Open(Threads(2));
    EXPECT_TRUE(QDir(QString::fromStdString(FolderUserLibraries[0])).entryList({"*.kxpat"}, QDir::Files).isEmpty());
    // The motif tool opens the panel on the user's library.
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(10), 150);
    ASSERT_FALSE(panels_->LbPanel->isHidden());
    QComboBox* chooser = panels_->LbFil;
    ASSERT_EQ(chooser->count(), 1);
    EXPECT_EQ(chooser->itemData(0).toInt(), 2);
    EXPECT_EQ(LibMotifName, FilePart(5, lib));
    ASSERT_EQ(LibraryCount, 2);
    EXPECT_EQ(LibraryEntries[1].Title, "Bud");
    EXPECT_EQ(MotifCountLink(), 2);
    EXPECT_EQ(Win().Tool, 10);
    EXPECT_EQ(CurrentWindow, slot_);
    EXPECT_EQ(CurrentViewKindLink(), 10);
    // Two rows of previews; the second row picks Rose into the window's
    // motif object.
    const QImage strip = panels_->LbLst->Picture();
    EXPECT_EQ(strip.height(), 2 * static_cast<int>(kLibRowTwips / TwipsPerPixelY));
    EXPECT_NE(strip.pixel(strip.width() / 2, strip.height() / 4), QColor(Qt::white).rgb());
    LibraryMotifPick(2, false);
    EXPECT_EQ(LibMotifSel, 2);
    const int16_t item = WindowLibItem[static_cast<size_t>(CurrentWindow)];
    ASSERT_GT(item, 0);
    EXPECT_EQ(ObjectTable[static_cast<size_t>(item)].Name, "Rose");
    EXPECT_EQ(ObjectTable[static_cast<size_t>(item)].Obj->Width, 6);
    EXPECT_EQ(LibraryRowAt(1139, 2), 1);
    EXPECT_EQ(LibraryRowAt(1140, 2), 2);
    EXPECT_EQ(LibraryRowAt(-1, 2), 0);
    QDir().mkpath(tmtest::ShotsDir());
    panels_->LbLst->Picture().save(QString(tmtest::ShotsDir()) + "/library_panel_strip.png");
    // Deleting a motif from the user library's menu (asked first).
    auto watch = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
    LibPnlOpClick(1);
    ASSERT_EQ(LibraryCount, 1);
    EXPECT_EQ(LibraryEntries[1].Title, "Bud");
    EXPECT_EQ(LibMotifSel, 1);
    // A second press of the tool closes the panel.
    Press(panels_->pPal, Qt::LeftButton, ToolButtonCentre(10), 150);
    EXPECT_TRUE(panels_->LbPanel->isHidden());
}

} // namespace
