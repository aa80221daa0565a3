// Closing while long work runs: the PDF sheet and a print job let the
// program's events run while they read a pattern window's document, so the
// user can reach the window's close box or the main window's close
// meanwhile. The close waits for the end of the work: the document the work
// reads stays whole, the file it writes is whole, and the window (or the
// program) closes once the work is over.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "../core/LangSupport.h"
#include "MainWindowRunSupport.h"
#include "TestSupport.h"
#include "core/UI_FloatMsg.h"
#include "core/b_Dialogs.h"
#include "core/b_LongJobs.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_MainTick.h"
#include "output/UI_Pdf.h"
#include "output/b_PrintText.h"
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

class LongWorkClose : public ::testing::Test {
protected:
    void SetUp() override { run_ = std::make_unique<tmtest::MainWindowRun>(dir_); }
    void TearDown() override {
        run_.reset();
        PrintLinks = PrintServices{};
    }
    // A pattern window of 90 x 130 cells in two pens (a sheet of nine chart
    // pages), shown as File > New shows it, with no change to save.
    // The pens with symbols, as the program gives them: the black-and-white
    // sheet asks nothing.
    int16_t OpenPattern() {
        const int16_t slot = run_->OpenPattern(90, 130, "Meadowsweet");
        c_Object& o = *ObjectOfWindow(slot);
        for (int16_t p = 1; p <= o.PenCount; ++p) o.Pens[size_t(p)].Symbol = int16_t(64 + p);
        return slot;
    }

    tmtest::TempDir dir_;
    std::unique_ptr<tmtest::MainWindowRun> run_;
};

bool WholePdf(const std::string& bytes) {
    return bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF", bytes.size() > 16 ? bytes.size() - 16 : 0) != std::string::npos;
}

// The sheet (File > Create PDF sheet, accepted) and a print job of two chart
// pages (File > Print to the PDF printer), each with the pattern window's
// close box or the main window's close pressed while its progress shows.
TEST_F(LongWorkClose, AClosePressedWhileTheSheetOrAPrintRunsWaitsForItsEnd) {
    enum class Job { Sheet, Print };
    enum class Close { PatternWindow, Program };
    struct Case {
        const char* name;
        Job job;
        Close close;
    };
    const Case cases[] = {
        {"sheet, pattern window", Job::Sheet, Close::PatternWindow},
        {"print, pattern window", Job::Print, Close::PatternWindow},
        {"sheet, program", Job::Sheet, Close::Program},
        {"print, program", Job::Print, Close::Program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!run_->Main()) {
            ShuttingDown = 0;
            run_->Main() = std::make_unique<UI_Main>();
            run_->Main()->show();
            QApplication::processEvents();
        }
        const int16_t slot = OpenPattern();
        UI_Editor* form = EditorOfSlot(slot);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->SubFrame(), nullptr);
        const std::string target = dir_.file(std::string("work/") + (c.job == Job::Sheet ? "sheet" : "chart") + ".pdf");
        QFile::remove(QString::fromStdString(target));

        // The user's close, once the work's progress is up.
        bool pressed = false;
        int runningAtPress = 0;
        size_t slotsAtPress = 0;
        QTimer press;
        press.setInterval(0);
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (pressed || !FloatMsgForm() || !FloatMsgForm()->isVisible()) return;
            pressed = true;
            runningAtPress = LongJobsRunning;
            if (c.close == Close::PatternWindow) form->SubFrame()->close();
            else run_->Main()->close();
            slotsAtPress = WindowIfUsed(slot) != nullptr;
        });
        press.start();
        if (c.job == Job::Sheet) {
            SaveDialogLink = [&](const SaveDialogRequest&) {
                FilterIndexChosen = 1;
                return target;
            };
            auto accept = WhenShown<UI_Pdf>([](UI_Pdf& f) { f.Btn[1]->click(); });
            FileMenuClick(kFilePdf);
        } else {
            Printer().Select(kPdfPrinterName);
            Printer().SetOutputFile(target);
            PrintLinks.PrintersFind = [] { return true; };
            PrintLinks.Dialog = [](PrintChoice& choice) {
                choice.PagesAcross = 2;
                choice.PagesDown = 1;
                choice.Options = 0;
                choice.ChartPageList = PrintPageList = PrintPageListOf(1, 2);
                return true;
            };
            FileMenuClick(kFilePrint);
        }
        press.stop();
        ASSERT_TRUE(pressed) << "the progress never showed";
        EXPECT_GT(runningAtPress, 0);
        // The work ran to its end with the window there: its file is whole.
        EXPECT_EQ(slotsAtPress, 1u);
        EXPECT_TRUE(WholePdf(ReadFile(target))) << ReadFile(target).size();
        EXPECT_EQ(LongJobsRunning, 0);
        // Then the close that was asked for is done.
        if (c.close == Close::PatternWindow) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return WindowIfUsed(slot) == nullptr; }, 10000));
            EXPECT_FALSE(run_->Main()->isHidden());
            EXPECT_EQ(ShuttingDown, 0);
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return run_->Main()->isHidden(); }, 10000));
            EXPECT_EQ(WindowCount(), 0);
            EXPECT_NE(ShuttingDown, 0);
            run_->Main().reset();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What waits for long work runs once the last of them ends, in its order,
// and at once when none runs.
TEST_F(LongWorkClose, WhatWaitsRunsAfterTheLastJobInItsOrder) {
    std::string ran;
    {
        const LongJob outer;
        {
            const LongJob inner;
            LongJobAfter([&] { ran += "a"; });
        }
        LongJobAfter([&] { ran += "b"; });
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, "");
    }
    EXPECT_EQ(ran, "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran == "ab"; }, 5000)) << ran;
    LongJobAfter([&] { ran += "c"; });
    EXPECT_EQ(ran, "abc");
}

} // namespace
