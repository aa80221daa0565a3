// What the program's own wiring installs, run as it is: for each family of
// links that other tests fill with stand-ins, one test calls the target
// that the start-up put there and looks at what it did: the pattern windows
// it opens and closes, the object table behind the pattern objects, the
// room a window gives the zoom, the menu states and strips the windows ask
// the main window for, the tool palette, the panels of the placing tools, a
// picture opened as a pattern, a window for a converted pattern, the
// printers, and the File menu's commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "../core/LangSupport.h"
#include "TestSupport.h"
#include "core/b_MenuItems.h"
#include "core/c_FileDialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "formats/b_OwnFileTest.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_MenuCommands.h"
#include "core/c_Files.h"
#include "mainwindow/b_ReaderChoice.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_PatternConversions.h"
#include "mainwindow/b_ToolPalette.h"
#include "core/b_Misc.h"
#include "output/UI_Print.h"
#include "pattern/b_SaveExport.h"
#include "pattern/b_SaveQueue.h"
#include "platform/Printer.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_Zoom.h"

using namespace tme;

namespace {

class WiredLinks : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {FolderTemp, FolderProgram, FolderAppData, CfgFolderIN, ConfigFile};
        for (const char* sub : {"temp", "program", "user", "work"})
            QDir().mkpath(QString::fromStdString(dir_.file(sub)));
        FolderTemp = dir_.file("temp");
        FolderProgram = dir_.file("program");
        FolderAppData = dir_.file("user");
        CfgFolderIN = dir_.file("work");
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        ConfigFile.clear();
        ConfigDefaults();
        CfgLanguage = "English";
        LangLoad();
        CfgStartDlg = 0;
        CfgAutoChk = 0;
        CfgWinFadit = 0;
        CfgTinyGUI = 0;
        WindowTableReset();
        ObjectTableReset();
        PatternReset(false);
        ShuttingDown = 0;
        main_ = std::make_unique<UI_Main>();
        main_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        for (int16_t s = 1; s <= kWindowSlotMax; ++s) {
            if (!WindowIfUsed(s)) continue;
            WindowFlagsClear(s, 0x80);
            if (UI_Editor* f = EditorOfSlot(s)) f->CloseFromProgram();
        }
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShuttingDown = -1;
        main_.reset();
        ShuttingDown = 0;
        WindowTableReset();
        ObjectTableReset();
        PatternReset(false);
        FolderTemp = saved_[0];
        FolderProgram = saved_[1];
        FolderAppData = saved_[2];
        CfgFolderIN = saved_[3];
        ConfigFile = saved_[4];
        ConfigDefaults();
    }
    // A live pattern of w x h cells in two pens.
    static void Live(int16_t w, int16_t h) {
        PatternReset(false);
        PatWidth = w;
        PatHeight = h;
        PatternReset(true);
        PenCount = 2;
        for (int16_t i = 1; i <= 2; ++i) {
            PalEnt& p = Pens[static_cast<size_t>(i)];
            p.MakerCode[1] = "DMC";
            p.FlossNo[1] = std::to_string(600 + i);
            p.Colors[0] = p.Colors[1] = Color(i == 1 ? 0x2040C0u : 0x30A050u);
            p.Strands[1] = 2;
            p.Wish = 47;
        }
        CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}};
        for (int32_t y = 1; y <= h; ++y)
            for (int32_t x = 1; x <= w; ++x) CellGrid(x, y) = static_cast<int16_t>(1 + (x < w / 2 ? 0 : 1));
    }
    // A window slot of the live pattern, shown through the installed link.
    int16_t Open() {
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        EXPECT_TRUE(PatternWindowShow(slot));
        return slot;
    }

    tmtest::TempDir dir_;
    tmtest::LangStateGuard lang_;
    std::unique_ptr<UI_Main> main_;
    std::vector<std::string> saved_;
};

// The pattern windows: shown inside the main window's area with the
// pattern's title, and closed again, the slot given back.
TEST_F(WiredLinks, PatternWindowsOpenInTheMainWindowAndClose) {
    Live(23, 17);
    PatTitle = "Bluebell";
    const int16_t slot = Open();
    UI_Editor* form = EditorOfSlot(slot);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->SubFrame(), nullptr);
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("Bluebell")));
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(PatternWindowCloseBy(slot));
    QApplication::processEvents();
    EXPECT_EQ(WindowIfUsed(slot), nullptr);
    EXPECT_EQ(WindowCount(), 0);
}

// The object table behind the pattern objects: what an object reads of its
// own record and of the object it edits is the table's.
TEST_F(WiredLinks, ObjectsReadAndWriteTheirRecordsInTheTable) {
    Live(12, 9);
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[slot].ObjIndex = doc;
    const int16_t charm = ObjectCreate(slot, "Charm", doc, 4, 3, 2, 5, 1, 0);
    ObjectTable[charm].FloatKind = 1;
    c_Object& o = *ObjectTable[doc].Obj;
    ObjectTableRecord r;
    ASSERT_TRUE(o.SlotRecordRead(charm, r));
    EXPECT_EQ(r.Kind, 1);
    o.EditObject = charm;
    EXPECT_EQ(o.ClassIsSel(), 3);
    ObjectTable[charm].FloatKind = 0;
    EXPECT_EQ(o.ClassIsSel(), 2);
    // Written by the object, read back from the table.
    ASSERT_TRUE(o.SlotRecordRead(charm, r));
    r.PosX = 7;
    r.PosY = 2;
    o.SlotRecordWrite(charm, r);
    EXPECT_EQ(ObjectTable[charm].PosX, 7);
    EXPECT_EQ(ObjectTable[charm].PosY, 2);
}

// The zoom asks the window for its room: the client of the pattern window.
TEST_F(WiredLinks, TheZoomFitsIntoTheWindowsOwnClient) {
    Live(40, 30);
    const int16_t slot = Open();
    UI_Editor* form = EditorOfSlot(slot);
    ASSERT_NE(form, nullptr);
    form->resize(700, 500);
    QApplication::processEvents();
    ASSERT_TRUE(ZoomHost.FitArea);
    const ZoomFitArea a = ZoomHost.FitArea(*ObjectOfWindow(slot));
    EXPECT_FLOAT_EQ(a.ClientWidth, form->width() * TwipsPerPixelX);
    EXPECT_FLOAT_EQ(a.ClientHeight, form->height() * TwipsPerPixelY);
}

// What a pattern window asks of the main window: a pop-up group's state and
// its strips drawn (the tool palette's menus follow the pattern's kind).
TEST_F(WiredLinks, TheWindowsAskTheMainWindowForMenuStatesAndStrips) {
    Live(10, 8);
    Open();
    CfgOriRuler = 3;
    ASSERT_TRUE(EditorHost.MenuGroupState);
    EditorHost.MenuGroupState(-10);
    for (int16_t i = 10; i <= 14; ++i) EXPECT_EQ(MenuIsChecked("m_RulersOp", i), i == 13) << i;
    MenuVisible("m_DspBS", kMenuTitle, false);
    MenuEnabled("m_ChBt", kMenuTitle, false);
    ASSERT_TRUE(EditorHost.StripsDraw);
    EditorHost.StripsDraw();
    EXPECT_TRUE(MenuIsVisible("m_DspBS", kMenuTitle));  // a cross-stitch pattern
    EXPECT_TRUE(MenuIsEnabled("m_ChBt", kMenuTitle));
    ASSERT_TRUE(EditorHost.Client);
    EXPECT_EQ(EditorHost.Client(), Panels->Area);
}

// The tool palette of the main window chooses the current window's tool,
// and the placing tools open their panels.
TEST_F(WiredLinks, TheToolPaletteChoosesToolsAndTheirPanelsOpen) {
    Live(10, 8);
    const int16_t slot = Open();
    ToolPaletteMouseDown(1, 0, ToolButtonCentre(kToolBackStitch), 150.0f);
    EXPECT_EQ(WindowTable[slot].Tool, kToolBackStitch);
    ToolPaletteMouseDown(1, 0, ToolButtonCentre(kToolFill), 150.0f);
    EXPECT_EQ(WindowTable[slot].Tool, kToolFill);
    ToolPaletteMouseDown(1, 0, ToolButtonCentre(kToolMotif), 150.0f);
    EXPECT_FALSE(Panels->LbPanel->isHidden());
    ToolPaletteMouseDown(1, 0, ToolButtonCentre(kToolSpecialty), 150.0f);
    EXPECT_FALSE(Panels->CsPanel->isHidden());
    // The charms come from the library panel too.
    Panels->LbPanel->hide();
    ToolPaletteMouseDown(1, 0, ToolButtonCentre(kToolCharm), 150.0f);
    EXPECT_FALSE(Panels->LbPanel->isHidden());
    EXPECT_EQ(WindowTable[slot].Tool, kToolCharm);
    // A stitch tool opens no panel.
    Panels->LbPanel->hide();
    Panels->CsPanel->hide();
    ToolPaletteMouseDown(1, 0, ToolButtonCentre(kToolFill), 150.0f);
    EXPECT_EQ(WindowTable[slot].Tool, kToolFill);
    EXPECT_TRUE(Panels->LbPanel->isHidden());
    EXPECT_TRUE(Panels->CsPanel->isHidden());
}

// A picture opened as a pattern: one cell a pixel, in the picture's
// colours.
TEST_F(WiredLinks, APictureOpensAsAPatternOfItsPixels) {
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) picture.setPixelColor(x, y, x < 3 ? QColor(200, 40, 30) : QColor(20, 60, 190));
    const std::string path = dir_.file("work/flag.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
    PatternReset(false);
    ImportFileName = path;
    ASSERT_EQ(ReaderChoose(path, false).Result, kReaderTrue);
    EXPECT_EQ(PatWidth, 7);
    EXPECT_EQ(PatHeight, 5);
    const auto colourAt = [](int32_t x, int32_t y) {
        const int16_t rec = CellGrid(x, y);
        const int16_t pen = CellRecords.at(static_cast<size_t>(rec)).PenTL;
        return Pens.at(static_cast<size_t>(pen)).Colors[1];
    };
    EXPECT_EQ(colourAt(1, 1), colourAt(3, 5));
    EXPECT_EQ(colourAt(4, 1), colourAt(7, 5));
    EXPECT_NE(colourAt(1, 1), colourAt(7, 5));
    const Color red = colourAt(2, 3);
    EXPECT_GT(red.Red(), 150);
    EXPECT_LT(red.Blue(), 80);
}

// A converted pattern gets a window of its own, of its craft, not saved yet.
TEST_F(WiredLinks, AConvertedPatternOpensInANewWindowOfItsCraft) {
    Live(9, 6);
    const int16_t first = Open();
    Live(9, 6);
    ASSERT_TRUE(PatternWindowForLive(1, kToolCross));
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_NE(CurrentWindow, first);
    const WindowSlot& w = WindowTable[CurrentWindow];
    EXPECT_EQ(w.CraftKind, 1);
    EXPECT_TRUE(w.FileName.empty());
    EXPECT_NE(w.UpdateFlags & 128, 0);
    EXPECT_NE(EditorOfSlot(CurrentWindow), nullptr);
}

// The printers: the list always ends with the PDF printer.
TEST_F(WiredLinks, ThePrinterListOffersThePdfPrinter) {
    EXPECT_TRUE(PrintPrintersFind());
    bool pdf = false;
    for (const PrinterEntry& e : PrinterList) pdf = pdf || e.Name == kPdfPrinterName;
    EXPECT_TRUE(pdf);
}

// A File menu command by name: Save as of the current window, through the
// menu command link and the save dialog (here answered with a path), also
// for a window that has a file already.
TEST_F(WiredLinks, MenuCommandsByNameReachTheFileMenu) {
    Live(8, 6);
    const int16_t slot = Open();
    std::string target = dir_.file("work/Thistle.kxpat");
    int asked = 0;
    SaveDialogLink = [&target, &asked](const SaveDialogRequest&) {
        ++asked;
        FilterIndexChosen = 1;  // the program's own pattern file
        return target;
    };
    ASSERT_TRUE(MenuCommandLink);
    for (const char* name : {"work/Thistle.kxpat", "work/Teasel.kxpat"}) {
        target = dir_.file(name);
        EXPECT_TRUE(MenuCommandLink("m_FileOp", kFileSaveAs));
        SaveJobsWait();
        QApplication::processEvents();
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(target))) << name << " " << SaveFailReason;
        EXPECT_EQ(WindowTable[slot].FileName, target);
    }
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(MenuCommandLink("m_PaletteOp", 4));  // not the File menu's
}

} // namespace
