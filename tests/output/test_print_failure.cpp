// A print job that cannot write its PDF file: the file is never put in
// place (not even cut short), and what the user is told names the file and
// the cause. The print dialog's option boxes: those that can be ticked are
// told apart from the greyed ones.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>

#include "TestSupport.h"
#include "core/b_Misc.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "output/UI_Print.h"
#include "output/b_PrintJob.h"
#include "output/b_PrintText.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Printer.h"
#include "platform/SafeFile.h"

using namespace tme;

namespace {

class PrintFailure : public ::testing::Test {
protected:
    void SetUp() override {
        savedLang_ = {FolderLanguages, CfgLanguage};
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        LangLoad();
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
    }
    void TearDown() override {
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        PrintJobFailure.clear();
        FolderLanguages = savedLang_[0];
        CfgLanguage = savedLang_[1];
        LangLoad();
    }
    // A window of a small pattern of two colours.
    static int16_t FailureWindow() {
        PatWidth = 40;
        PatHeight = 30;
        PatternReset(true);
        PenCount = 2;
        for (int16_t i = 1; i <= 2; ++i) {
            PalEnt& p = Pens[static_cast<size_t>(i)];
            p.MakerCode[1] = p.MakerName[1] = "DMC";
            p.FlossNo[1] = std::to_string(320 + i);
            for (int k = -1; k <= 4; ++k) p.Colors[k] = Color(i == 1 ? 0x3030C0u : 0xC08030u);
            p.Strands[1] = 2;
        }
        CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}};
        for (int y = 1; y <= PatHeight; ++y)
            for (int x = 1; x <= PatWidth; ++x) CellGrid(x, y) = static_cast<int16_t>(1 + (x + y) % 2);
        PatTitle = "Failing print";
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        return slot;
    }
    int16_t PrintTo(int16_t slot, const std::string& target) {
        printer_.Select(kPdfPrinterName);
        printer_.SetOutputFile(target);
        PrintPageList = PrintPageListOf(1, 1);
        return ChartPagesRenderOf(printer_, *ObjectOfWindow(slot), slot, 1, 1, 0, QImage());
    }

    PrinterObject printer_;
    tmtest::TempDir dir_;
    std::array<std::string, 2> savedLang_;
};

// A full disk (no file may grow past a few kilobytes): no file, whole or cut
// short, is put in place and no work file is left; the failure names the
// file, says the disk is full and names the folder on it. With room again
// the same job writes the file and says nothing.
TEST_F(PrintFailure, AFullDiskNamesTheFileAndTheDiskAndLeavesNoFile) {
    const int16_t slot = FailureWindow();
    const std::string folder = dir_.file("prints");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string target = folder + "/Failing print.pdf";
    int16_t result = 0;
    {
        tmtest::FileSizeLimit full(3000);
        ASSERT_TRUE(full.ok());
        result = PrintTo(slot, target);
    }
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 0);
    EXPECT_NE(PrintJobFailure.find(LangText(TextId(0x2C13), Quoted(target, true))), std::string::npos)
        << PrintJobFailure;
    EXPECT_NE(PrintJobFailure.find(LangText(0x384F)), std::string::npos) << PrintJobFailure;
    EXPECT_NE(PrintJobFailure.find(LangText(0x385A, Quoted(folder, true))), std::string::npos) << PrintJobFailure;

    EXPECT_EQ(PrintTo(slot, target), 0);
    EXPECT_TRUE(PrintJobFailure.empty()) << PrintJobFailure;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(target)));
}

// A folder that is gone: the failure names the file and says the folder no
// longer exists.
TEST_F(PrintFailure, AFolderThatIsGoneIsNamed) {
    const int16_t slot = FailureWindow();
    const std::string folder = dir_.file("gone");
    const std::string target = folder + "/Failing print.pdf";
    EXPECT_EQ(PrintTo(slot, target), -1);
    EXPECT_NE(PrintJobFailure.find(LangText(TextId(0x2C13), Quoted(target, true))), std::string::npos)
        << PrintJobFailure;
    EXPECT_NE(PrintJobFailure.find(LangText(0x385C, Quoted(folder, true))), std::string::npos) << PrintJobFailure;
    EXPECT_FALSE(QDir(QString::fromStdString(folder)).exists());
}

// The darkest pixel of a check box's indicator as it is drawn.
int PrintBoxDarkest(QCheckBox* box) {
    const QImage img = box->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < std::min(img.width(), 20); ++x) darkest = std::min(darkest, qGray(img.pixel(x, y)));
    return darkest;
}

// The option boxes on the dialog's light background: an unticked box that
// can be ticked has a clearly darker edge than a greyed one.
TEST_F(PrintFailure, TheDialogsBoxesThatCanBeTickedStandOutFromTheGreyedOnes) {
    const int16_t slot = FailureWindow();
    PrinterList.assign(1, PrinterEntry{});
    PrinterList.push_back(PrinterEntry{kPdfPrinterName, -1});
    PrintDev.clear();
    UI_Print form(slot);
    form.show();
    QCheckBox* open = nullptr;
    QCheckBox* greyed = nullptr;
    for (QCheckBox* b : form.Opt) {
        if (!b->isVisible() || b->isChecked()) continue;
        if (b->isEnabled() && !open) open = b;
        if (!b->isEnabled() && !greyed) greyed = b;
    }
    ASSERT_NE(open, nullptr);
    ASSERT_NE(greyed, nullptr);
    const int edge = PrintBoxDarkest(open), pale = PrintBoxDarkest(greyed);
    EXPECT_LT(edge, 130) << open->objectName().toStdString();
    EXPECT_GT(pale - edge, 50) << open->objectName().toStdString() << " " << greyed->objectName().toStdString();
}

} // namespace
