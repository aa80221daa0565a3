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
#include "MainWindowRunSupport.h"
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
        // The program's folders, settings and texts are put back when the
        // run ends, so that what the panels meet afterwards is what the two
        // jobs themselves left.
        tmtest::MainWindowRun run(dir);
        const int16_t slot = run.OpenPattern(40, 30, "Cornflower");
        // The pens with symbols, as the program gives them: the
        // black-and-white sheet asks nothing.
        for (int16_t p = 1; p <= ObjectOfWindow(slot)->PenCount; ++p)
            ObjectOfWindow(slot)->Pens[size_t(p)].Symbol = int16_t(64 + p);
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
        PrintPdfTargetLink = nullptr;
    }
    const QString after = FreshPanelTree();
    EXPECT_EQ(FirstDifference(before, after), "");
    EXPECT_TRUE(tmtest::MatchesSnapshot(after, "mainwindow/panel-tree.txt", "TM_WRITE_PANEL_TREE"));
}

} // namespace
