// The batch conversion: a folder of good and damaged StitchCraft files
// (made by tests/tools/scc_codec.py) converted into own pattern files, and
// its dialog driven offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>
#include <QTest>

#include <filesystem>

#include "formats/ForeignTestSupport.h"
#include "formats/UI_Batch.h"
#include "formats/b_BatchConvert.h"
#include "formats/b_OwnFileTest.h"

namespace tmtest {
namespace {

using namespace tme;

constexpr int16_t kSccType = 8;

class BatchTest : public ForeignTest {
protected:
    void SetUp() override {
        ForeignTest::SetUp();
        BatchAskOverwrite = nullptr;
        BatchCancelRequested = nullptr;
        BatchLineDone = nullptr;
        const std::string json = dir_.file("g.json");
        WriteFile(json, R"({"width": 3, "height": 2, "pens": [{"number": "310"}], "cells": {"1,1": 1, "3,2": 1}})");
        const std::string good = dir_.file("good.bin");
        std::string log;
        EXPECT_TRUE(RunPython("scc_codec.py", {"encode", json, good}, &log)) << log;
        good_ = ReadFile(good);
        std::filesystem::create_directories(Source() + "/sub/deeper");
        std::filesystem::create_directories(Target());
        WriteFile(Source() + "/a.scc", good_);
        WriteFile(Source() + "/B.SCC", good_);
        WriteFile(Source() + "/broken.scc", good_.substr(0, 200));
        WriteFile(Source() + "/other.ptn", good_);
        WriteFile(Source() + "/sub/a.scc", good_);
        WriteFile(Source() + "/sub/deeper/c.scc", good_);
    }
    void TearDown() override {
        BatchAskOverwrite = nullptr;
        BatchCancelRequested = nullptr;
        BatchLineDone = nullptr;
        ForeignTest::TearDown();
    }
    std::string Source() { return dir_.file("in"); }
    std::string Target() { return dir_.file("out"); }
    static bool IsOwnFile(const std::string& path) {
        ImportFileName = path;
        return OwnFileCheck() == -1;
    }
    std::string good_;
};

TEST_F(BatchTest, ListsTheTypeInTheFolderAndItsDirectSubFolders) {
    std::vector<BatchLine> lines = BatchList(Source(), kSccType, false);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Name, "B.SCC");
    EXPECT_EQ(lines[1].Name, "a.scc");
    EXPECT_EQ(lines[2].Name, "broken.scc");
    lines = BatchList(Source(), kSccType, true);
    ASSERT_EQ(lines.size(), 4u);   // deeper/c.scc is not listed
    EXPECT_EQ(lines[3].SubFolder, "sub");
    EXPECT_EQ(BatchList(dir_.file("missing"), kSccType, true).size(), 0u);
    EXPECT_EQ(BatchList(Source(), 99, false).size(), 0u);
    EXPECT_EQ(BatchSourceTypes().size(), 12u);
    EXPECT_EQ(BatchChangeText(100, 100), "0.0");
    EXPECT_EQ(BatchChangeText(100, 150), "+50.0");
    EXPECT_EQ(BatchChangeText(200, 150), "-25.0");
    EXPECT_EQ(BatchChangeText(0, 150), "0.0");
}

TEST_F(BatchTest, ConvertsTheGoodFilesReportsTheBadOnesAndKeepsWhatExists) {
    WriteFile(Target() + "/B.kxpat", "keep me");
    KeptPatternSet();
    ImportFileName = "before";
    std::vector<BatchLine> lines = BatchList(Source(), kSccType, true);
    std::vector<size_t> done;
    BatchLineDone = [&done](size_t i) { done.push_back(i); };
    const BatchSummary s = BatchConvert(Source(), Target(), kSccType, false, lines);
    EXPECT_EQ(done, (std::vector<size_t>{0, 1, 2, 3}));
    // The live pattern and the import name are as they were.
    ExpectKeptPattern("after the batch");
    EXPECT_EQ(ImportFileName, "before");
    // B.SCC: its target exists and nobody agreed to replace it.
    EXPECT_FALSE(lines[0].Converted);
    EXPECT_EQ(lines[0].Result, "not converted: B.kxpat exists and was kept");
    EXPECT_EQ(ReadFile(Target() + "/B.kxpat"), "keep me");
    EXPECT_TRUE(lines[1].Converted) << lines[1].Result;
    EXPECT_TRUE(IsOwnFile(Target() + "/a.kxpat"));
    EXPECT_EQ(lines[2].Result, "could not be read");
    EXPECT_FALSE(std::filesystem::exists(Target() + "/broken.kxpat"));
    // sub/a.scc lands on the same target: kept as well.
    EXPECT_FALSE(lines[3].Converted);
    EXPECT_EQ(s.Converted, 1);
    EXPECT_EQ(s.Lines, 4);
    EXPECT_NE(s.Text.find("1 of 4 files converted"), std::string::npos) << s.Text;
    EXPECT_NE(lines[1].Result.find(" bytes ("), std::string::npos) << lines[1].Result;
    // No temporary file is left behind.
    for (const auto& e : std::filesystem::directory_iterator(Target()))
        EXPECT_EQ(e.path().extension(), ".kxpat") << e.path();

    // With leave to replace, the later file of a name replaces the earlier.
    std::vector<std::string> asked;
    BatchAskOverwrite = [&asked](const std::string& target) {
        asked.push_back(target);
        return true;
    };
    lines = BatchList(Source(), kSccType, true);
    const BatchSummary again = BatchConvert(Source(), Target(), kSccType, false, lines);
    EXPECT_EQ(again.Converted, 3);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_TRUE(IsOwnFile(Target() + "/B.kxpat"));
}

TEST_F(BatchTest, SaveToOriginalStopAndTypesWithoutReader) {
    std::vector<BatchLine> lines = BatchList(Source(), kSccType, true);
    BatchCancelRequested = [] { return true; };
    const BatchSummary s = BatchConvert(Source(), "", kSccType, true, lines);
    EXPECT_TRUE(s.Stopped);
    EXPECT_EQ(s.Converted, 1);
    EXPECT_TRUE(IsOwnFile(Source() + "/B.kxpat"));
    EXPECT_TRUE(lines[1].Result.empty());   // never reached

    WriteFile(Source() + "/x.pat", good_);
    BatchCancelRequested = nullptr;
    lines = BatchList(Source(), 5, false);
    ASSERT_EQ(lines.size(), 1u);
    BatchConvert(Source(), Target(), 5, false, lines);
    EXPECT_EQ(lines[0].Result, "not converted: files of this type cannot be read yet");
}

TEST_F(BatchTest, DialogListsConvertsAndShowsTheResults) {
    UI_Batch form;
    EXPECT_EQ(form.Typ[0]->currentIndex(), kBatchDefaultType);
    EXPECT_EQ(form.Typ[0]->count(), 12);
    form.Typ[0]->setCurrentIndex(kSccType);
    form.Fld[0]->setText(QString::fromStdString(Source()));
    form.Tick();
    EXPECT_EQ(form.Content->count(), 3);
    EXPECT_EQ(form.Lgd[2]->text(), "Report (3)");
    EXPECT_FALSE(form.Btn[1]->isEnabled());   // no target folder yet
    QTest::mouseClick(form.Opt[0], Qt::LeftButton);
    form.Tick();
    EXPECT_EQ(form.Content->count(), 4);
    form.Fld[1]->setText(QString::fromStdString(Target()));
    form.Tick();
    ASSERT_TRUE(form.Btn[1]->isEnabled());
    QTest::mouseClick(form.Btn[1], Qt::LeftButton);
    EXPECT_FALSE(form.Converting());
    EXPECT_TRUE(form.Content->item(0)->text().contains('\t'));
    EXPECT_TRUE(form.Content->item(2)->text().endsWith("could not be read"));
    EXPECT_TRUE(form.Lgd[5]->text().startsWith("2 of 4 files converted")) << form.Lgd[5]->text().toStdString();
    form.Tick();
    EXPECT_FALSE(form.Btn[1]->isEnabled());   // until the target or the type changes
    form.Fld[1]->setText(QString::fromStdString(Target() + "/"));
    form.Tick();
    EXPECT_TRUE(form.Btn[1]->isEnabled());
    EXPECT_TRUE(form.Btn[0]->isEnabled());
    // Save to original folder: the target field is not needed.
    QTest::mouseClick(form.Opt[1], Qt::LeftButton);
    EXPECT_FALSE(form.Fld[1]->isEnabled());
}

// Escape pressed while the dialog converts, or its close box (the window
// system's close request), stops it after the file in hand: that file is
// done and shown, the summary counts it, the files after it are neither
// converted nor listed with a result, and no partial file is left. The
// dialog stays up with what was done; once the conversion is over the close
// box closes it.
TEST_F(BatchTest, EscapeOrTheCloseBoxWhileConvertingStopsAfterTheFileInHand) {
    enum class Stop { Escape, CloseBox };
    for (const Stop stop : {Stop::Escape, Stop::CloseBox}) {
        SCOPED_TRACE(stop == Stop::Escape ? "Escape" : "close box");
        std::filesystem::remove_all(Target());
        std::filesystem::create_directories(Target());
        UI_Batch form;
        form.Typ[0]->setCurrentIndex(kSccType);
        form.Fld[0]->setText(QString::fromStdString(Source()));
        QTest::mouseClick(form.Opt[0], Qt::LeftButton);
        form.Fld[1]->setText(QString::fromStdString(Target()));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.Tick();
        ASSERT_EQ(form.Content->count(), 4);
        ASSERT_TRUE(form.Btn[1]->isEnabled());
        // The request waits in the event queue; the dialog reads it when it
        // lets pending events run after the first file. The close box comes
        // as the window system sends it: to the dialog's window.
        if (stop == Stop::Escape)
            QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        else
            QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent);
        QTest::mouseClick(form.Btn[1], Qt::LeftButton);
        EXPECT_FALSE(form.Converting());
        EXPECT_TRUE(form.Content->item(0)->text().contains('\t'));
        for (int i = 1; i < 4; ++i) EXPECT_FALSE(form.Content->item(i)->text().contains('\t')) << i;
        EXPECT_TRUE(form.Lgd[5]->text().startsWith("1 of 4 files converted")) << form.Lgd[5]->text().toStdString();
        std::vector<std::string> written;
        for (const auto& e : std::filesystem::directory_iterator(Target()))
            written.push_back(e.path().filename().string());
        EXPECT_EQ(written, (std::vector<std::string>{"B.kxpat"}));
        EXPECT_TRUE(IsOwnFile(Target() + "/B.kxpat"));
        EXPECT_TRUE(form.Btn[0]->isEnabled());
        // The dialog is still there with the results.
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.Closed());
        // Idle, the close box closes it.
        QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.Closed() && !form.isVisible(); }, 10000));
    }
}

} // namespace
} // namespace tmtest
