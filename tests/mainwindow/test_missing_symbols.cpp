// Black-and-white charts of pens without symbols: the PDF sheet without
// colours and a print in black symbols first tell the user how many pens
// would show "A" and which command gives them symbols; the command, found
// where the notice says, gives them symbols and the next sheet is written
// without a word. Dialogs are answered through the test's seams.
#include "ToolStripsSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/UI_AskMe.h"
#include "core/b_MenuItems.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "mainwindow/b_ColourProps.h"
#include "mainwindow/b_FileCommands.h"
#include "output/UI_Pdf.h"
#include "output/b_MissingSymbols.h"
#include "output/rw_PDF.h"
#include "pattern/b_SaveExport.h"
#include "platform/Ansi.h"
#include "platform/Process.h"

using namespace tme;

namespace {

class MissingSymbolsTest : public tmtest::ToolStripsTest {
protected:
    void SetUp() override {
        ToolStripsTest::SetUp();
        MainForm = &form_;
        form_.show();
        kept_ = CfgDispStyl;
        SaveDialogLink = [this](const SaveDialogRequest&) {
            ++fileDialogs_;
            return temp_.file("sheet.pdf");
        };
    }
    void TearDown() override {
        SaveDialogLink = nullptr;
        PrintLinks = {};
        CfgDispStyl = kept_;
        MainForm = nullptr;
        ToolStripsTest::TearDown();
    }
    // Pens 1 and 2 without symbols, 3 with one, 4 without but in no cell;
    // a row of cells of each of the first three.
    std::shared_ptr<c_Object> Pattern() {
        std::vector<PalEnt> pens = Threads(4);
        pens[0].Symbol = 0;
        pens[1].Symbol = 20;
        pens[2].Symbol = 40;
        pens[3].Symbol = 0;
        auto o = Open(pens);
        o->CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 0, 0, 2, 0}, CellRecord{3, 3, 3, 3, 0}};
        for (int x = 1; x <= 4; ++x)
            for (int y = 1; y <= 3; ++y) o->CellGrid(x, y) = int16_t(y);
        return o;
    }
    // File > Create PDF sheet... with the chosen colours and Accept; the
    // question answered by `answer` (0 Refuse, 1 Confirm) when it comes, its
    // text returned. A question that comes unasked fails the test.
    std::string Sheet(bool coloured, int answer) {
        auto form = tmtest::WhenShown<UI_Pdf>([coloured](UI_Pdf& f) {
            f.Smb[coloured ? 1 : 0]->click();
            QTest::mouseClick(f.Btn[1], Qt::LeftButton);
        });
        std::string told;
        std::unique_ptr<QTimer> ask;
        if (answer >= 0)
            ask = tmtest::WhenShown<UI_AskMe>([&told, answer](UI_AskMe& f) {
                told = QStringToAnsi(f.Txt->text());
                f.Btn[size_t(answer)]->click();
            });
        FileMenuClick(kFilePdf);
        return told;
    }
    static std::string Plain(std::string s) {
        s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
        s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
        return s;
    }
    int fileDialogs_ = 0;
    int16_t kept_ = 0;
};

TEST_F(MissingSymbolsTest, ThePensThatACellUsesWithoutASymbolAreFound) {
    auto o = Pattern();
    EXPECT_EQ(PensWithoutSymbols(*o), (std::vector<int16_t>{1, 2}));
    // Pen numbers stand for the symbols in black symbols: nothing is missing.
    const int16_t numbers = CfgDspByCol;
    CfgDspByCol = -1;
    EXPECT_TRUE(PensWithoutSymbols(*o).empty());
    CfgDspByCol = numbers;
    o->Pens[1].Symbol = 65;
    o->Pens[2].Symbol = 0x4142;
    EXPECT_TRUE(PensWithoutSymbols(*o).empty());
}

TEST_F(MissingSymbolsTest, ABlackAndWhiteSheetIsToldFirstAndTheNamedCommandGivesTheSymbols) {
    auto o = Pattern();
    const std::string path = temp_.file("sheet.pdf");
    // The question names the two pens and the command; refused, nothing is
    // asked further and nothing written.
    const std::string told = Sheet(false, 0);
    EXPECT_EQ(Plain(told), Plain(LangText(0x3A43, "2", LangText(0x1442), LangText(0x1562))));
    EXPECT_NE(told.find("\"A\""), std::string::npos) << told;
    EXPECT_EQ(fileDialogs_, 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    // Confirmed: the sheet is written.
    Sheet(false, 1);
    EXPECT_EQ(fileDialogs_, 1);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
    QFile::remove(QString::fromStdString(path));
    // In colour the cells tell the pens apart: nothing is asked.
    Sheet(true, -1);
    EXPECT_EQ(fileDialogs_, 2);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
    QFile::remove(QString::fromStdString(path));

    // The command where the question says: the palette's menu has the item,
    // the colour properties show the symbol, whose click opens the symbols
    // panel, whose "..." button opens the menu that holds the other item.
    QAction* properties = MenuItem("m_PaletteOp", 1);
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(QStringToAnsi(properties->text()).find(LangText(0x1442)), 0u);
    MenuClick("m_PaletteOp", 1);
    ASSERT_FALSE(panels_->CpPanel->isHidden());
    QTest::mouseClick(panels_->CpCol[0], Qt::LeftButton);
    ASSERT_FALSE(panels_->SmPanel->isHidden());
    QTest::mouseClick(panels_->SmFunSel, Qt::LeftButton);
    ASSERT_FALSE(popups_.empty());
    EXPECT_EQ(popups_.back(), "m_SymbolsOp");
    QAction* arbitrary = MenuItem("m_SymbolsOp", 51);
    ASSERT_NE(arbitrary, nullptr);
    EXPECT_EQ(QStringToAnsi(arbitrary->text()).find(LangText(0x1562)), 0u);
    MenuClick("m_SymbolsOp", 51);
    EXPECT_TRUE(PensWithoutSymbols(*o).empty());
    // Now the sheet is written without a word.
    Sheet(false, -1);
    EXPECT_EQ(fileDialogs_, 3);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
}

TEST_F(MissingSymbolsTest, APrintInBlackSymbolsIsToldFirst) {
    Pattern();
    int printed = 0;
    PrintLinks.PrintersFind = [] { return true; };
    PrintLinks.Dialog = [](PrintChoice& c) {
        c.PagesAcross = c.PagesDown = 1;
        c.Options = 0;
        c.InfoCard = false;
        return true;
    };
    PrintLinks.ChartPages = [&printed](const PrintChoice&, const QImage&) {
        ++printed;
        return int16_t(0);
    };
    // Black symbols: told, refused, not printed; confirmed, printed.
    CfgDispStyl = 3;
    for (const int answer : {0, 1}) {
        std::string told;
        auto ask = tmtest::WhenShown<UI_AskMe>([&told, answer](UI_AskMe& f) {
            told = QStringToAnsi(f.Txt->text());
            f.Btn[size_t(answer)]->click();
        });
        FileMenuClick(kFilePrint);
        EXPECT_EQ(Plain(told), Plain(LangText(0x3A43, "2", LangText(0x1442), LangText(0x1562))));
        EXPECT_EQ(printed, answer);
    }
    // In colours: printed without a word.
    CfgDispStyl = 0;
    FileMenuClick(kFilePrint);
    EXPECT_EQ(printed, 2);
}

// The same under a real X server, from the menu of the built editor: the
// question comes after Accept and before the save dialog, Return confirms
// it, and the sheet is written where the save dialog was told.
TEST(MissingSymbolsX, ABlackAndWhiteSheetUnderXAsksBeforeItIsWritten) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    tmtest::TempDir dir;
    ObjectTableReset();
    WindowTableReset();
    PatWidth = 30;
    PatHeight = 20;
    PatternReset(true);
    PatFabricX = PatFabricY = 14;
    PenCount = 2;
    for (int16_t p = 1; p <= 2; ++p) {
        PalEnt& pen = Pens[size_t(p)];
        pen.MakerCode[1] = pen.MakerName[1] = "DMC";
        pen.FlossNo[1] = p == 1 ? "321" : "820";
        pen.FlossName[1] = p == 1 ? "(R=200, G=30, B=40)" : "(R=20, G=40, B=160)";
        for (int k = -1; k <= 4; ++k) pen.Colors[k] = Color(p == 1 ? 0x281EC8 : 0xA02814);
        pen.Strands[1] = 2;
        pen.Symbol = 0;
    }
    CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 2, 2, 2, 0}};
    for (int y = 1; y <= 20; ++y)
        for (int x = 1; x <= 30; ++x) CellGrid(x, y) = int16_t(x <= 15 ? 1 : 2);
    PatTitle = "From a picture";
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[slot].ObjIndex = doc;
    ObjectTable[doc].SizeW = PatWidth;
    ObjectTable[doc].SizeH = PatHeight;
    QDir().mkpath(QString::fromStdString(dir.file("work")));
    QDir().mkpath(QString::fromStdString(dir.file("temp")));
    QDir().mkpath(QString::fromStdString(dir.file("out")));
    const std::string path = dir.file("work/From a picture.kxpat");
    const std::string keptTemp = FolderTemp;
    FolderTemp = dir.file("temp");
    SavePath = path;
    const bool saved = PatternSaveAs(slot, false, true);
    FolderTemp = keptTemp;
    ObjectTableReset();
    WindowTableReset();
    ASSERT_TRUE(saved) << SaveFailReason;
    const std::string pdf = dir.file("out/sheet.pdf");
    const std::string shots = (build + QStringLiteral("/shots")).toStdString();
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3", {std::string(TM_TEST_TOOLS) + "/xvfb_missing_symbols.py", program.toStdString(), path, pdf, shots}, {},
        300000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    ASSERT_EQ(r.exitCode, 0) << out;
    EXPECT_GT(QFileInfo(QString::fromStdString(pdf)).size(), 1000);
}

} // namespace
