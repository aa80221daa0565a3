// The dressed panels after a PDF sheet and a print job in the same program:
// the two go through their dialogs (which put the pointer onto their
// buttons) and draw with the renderer's and the printer's state, and the
// panels made afterwards are the ones the program always makes
// (tests/data/mainwindow/panel-tree.txt, as the panel tests read it).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>

#include "../core/LangSupport.h"
#include "PanelTreeSupport.h"
#include "TestSupport.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_Panels.h"
#include "output/UI_Pdf.h"
#include "output/UI_Print.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/c_Object.h"
#include "platform/Printer.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::WhenShown;

namespace {

// The program as a user runs it, for the span of one sheet and one print:
// its folders, settings and English texts, with a main window. All of it
// is put back when the run ends, so that what the panels meet afterwards is
// what the two jobs themselves left.
class OutputRun {
public:
    explicit OutputRun(tmtest::TempDir& dir) : dir_(dir) {
        saved_ = {FolderTemp, FolderProgram, FolderAppData, FolderLanguages, ConfigFile, CfgFolderIN};
        for (const char* sub : {"temp", "program", "user", "work"})
            QDir().mkpath(QString::fromStdString(dir_.file(sub)));
        FolderTemp = dir_.file("temp");
        FolderProgram = dir_.file("program");
        FolderAppData = dir_.file("user");
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        ConfigFile.clear();
        ConfigDefaults();
        CfgFolderIN = dir_.file("work");
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        LangLoad();
        CfgStartDlg = 0;
        CfgAutoChk = 0;
        CfgWinFadit = 0;
        CfgPopHelp = 0;
        WindowTableReset();
        ObjectTableReset();
        PatternReset(false);
        ShuttingDown = 0;
        main_ = std::make_unique<UI_Main>();
        main_->show();
        QApplication::processEvents();
    }
    ~OutputRun() {
        for (int16_t s = 1; s <= kWindowSlotMax; ++s) {
            if (!WindowIfUsed(s)) continue;
            WindowFlagsClear(s, 0x80);
            if (UI_Editor* f = EditorOfSlot(s)) f->CloseFromProgram();
        }
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShuttingDown = -1;   // the window's end writes no settings
        main_.reset();
        ShuttingDown = 0;
        SaveDialogLink = nullptr;
        PrintPdfTargetLink = nullptr;
        Printer().SetOutputFile(std::string());
        WindowTableReset();
        ObjectTableReset();
        PatternReset(false);
        CurrentWindow = 0;
        FolderTemp = saved_[0];
        FolderProgram = saved_[1];
        FolderAppData = saved_[2];
        FolderLanguages = saved_[3];
        ConfigFile = saved_[4];
        CfgFolderIN = saved_[5];
        ConfigDefaults();
    }
    // A pattern window of 40 x 30 cells in two pens, shown as File > New
    // shows it, with no change to save.
    int16_t OpenPattern() {
        PatternReset(false);
        PatWidth = 40;
        PatHeight = 30;
        PatternReset(true);
        PatTitle = "Cornflower";
        PenCount = 2;
        for (int16_t i = 1; i <= 2; ++i) {
            PalEnt& p = Pens[static_cast<size_t>(i)];
            p.MakerCode[1] = "DMC";
            p.FlossNo[1] = std::to_string(300 + i);
            for (int k = -1; k <= 4; ++k) p.Colors[k] = Color(i == 1 ? 0x305070u : 0x7080C0u);
            p.Strands[1] = 2;
            p.Wish = 47;
        }
        CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}};
        for (int y = 1; y <= 30; ++y)
            for (int x = 1; x <= 40; ++x) CellGrid(x, y) = int16_t(1 + (x / 5 + y / 3) % 2);
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        WindowTable[slot].CurPen = 1;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        EXPECT_TRUE(PatternWindowShow(slot));
        QApplication::processEvents();
        WindowFlagsClear(slot, 0x80);
        return slot;
    }

private:
    tmtest::TempDir& dir_;
    tmtest::LangStateGuard langGuard_;
    std::unique_ptr<UI_Main> main_;
    std::vector<std::string> saved_;
};

bool WholePdf(const std::string& bytes) {
    return bytes.rfind("%PDF-", 0) == 0 &&
           bytes.find("%%EOF", bytes.size() > 16 ? bytes.size() - 16 : 0) != std::string::npos;
}

// The dressed panels of a fresh window as PanelTreeSupport.h writes them.
QString FreshPanelTree() {
    QMainWindow form;
    MainPanels* p = MainPanelsCreate(&form);
    form.resize(900, 700);
    form.show();
    QApplication::processEvents();
    const QString tree = tmtest::DressedPanelTree(form, *p);
    MainPanelsForget(p);
    delete p;
    return tree;
}

// The first line where two trees differ ("" when they agree).
std::string FirstDifference(const QString& a, const QString& b) {
    const QStringList la = a.split(QLatin1Char('\n')), lb = b.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const QString x = i < la.size() ? la[i] : QString(), y = i < lb.size() ? lb[i] : QString();
        if (x != y) return "line " + std::to_string(i + 1) + ": \"" + x.toStdString() + "\" then \"" + y.toStdString() + "\"";
    }
    return {};
}

// File > Create PDF sheet (its dialog accepted) and File > Print to the PDF
// printer (its dialog's Print pressed), then the main window closed: the
// panels of a window made afterwards are the panels made before them, and
// the ones the program makes.
TEST(PanelsAfterOutput, TheDressedPanelsAfterASheetAndAPrintAreTheOnesTheProgramMakes) {
    const QString before = FreshPanelTree();
    tmtest::TempDir dir;
    {
        OutputRun run(dir);
        run.OpenPattern();
        const std::string sheet = dir.file("work/sheet.pdf");
        SaveDialogLink = [&](const SaveDialogRequest&) {
            FilterIndexChosen = 1;
            return sheet;
        };
        {
            auto accept = WhenShown<UI_Pdf>([](UI_Pdf& f) { f.Btn[1]->click(); });
            FileMenuClick(kFilePdf);
        }
        EXPECT_TRUE(WholePdf(ReadFile(sheet))) << ReadFile(sheet).size();
        const std::string chart = dir.file("work/chart.pdf");
        Printer().Select(kPdfPrinterName);
        PrintPdfTargetLink = [&](const std::string&) { return chart; };
        {
            auto print = WhenShown<UI_Print>([](UI_Print& f) { f.Btn[1]->click(); });
            FileMenuClick(kFilePrint);
        }
        EXPECT_TRUE(WholePdf(ReadFile(chart))) << ReadFile(chart).size();
    }
    const QString after = FreshPanelTree();
    EXPECT_EQ(FirstDifference(before, after), "");
    EXPECT_TRUE(tmtest::MatchesSnapshot(after, "mainwindow/panel-tree.txt", "TM_WRITE_PANEL_TREE"));
}

} // namespace
