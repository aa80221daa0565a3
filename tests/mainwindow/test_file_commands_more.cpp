// More of the File menu: a plain Save or a Save as never replaces a file the
// user did not choose without asking, Print counts its pages and asks from
// ten on, a foreign file's embedded picture, logo and font go to their
// window, and a file with companions is replaced as a whole set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "FileRoadSupport.h"
#include "TestSupport.h"
#include "core/LangSupport.h"
#include "core/UI_AskMe.h"
#include "core/UI_TellMe.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "formats/b_Knitting.h"
#include "formats/b_OwnFileTest.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_FontCommands.h"
#include "pattern/b_StitchedFonts.h"
#include "mainwindow/b_MainClock.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_ReaderChoice.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_OpenFiles.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/c_Object.h"
#include "platform/FileLayer.h"
#include "output/UI_Pdf.h"
#include "platform/SafeFile.h"

using namespace tme;
using tmtest::ModalCloser;
using tmtest::ReadFile;
using tmtest::WhenShown;
using tmtest::WriteFile;

namespace {

using ftest::HaveArchiver;

std::string FcmPicture(const char* format, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 90));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes.toStdString();
}

// The Open command after a reader of another program's file accepted path:
// what the reader left in the live pattern (set by the caller) is taken over.
OpenOutcome OpenAsRead(const std::string& path) {
    ImportFileName = path;
    ReaderOutcome read;
    read.Result = kReaderTrue;
    return FileReadTakeOver(path, read, 0);
}

class FileCommandsMore : public ftest::FileRoadFixture {
protected:
    void SetUp() override {
        FileRoadFixture::SetUp();
        savedMore_ = {FolderDesigns, FolderUserFonts, SavedFolderIN};
        FolderDesigns = dir_.file("designs");
        QDir().mkpath(QString::fromStdString(FolderDesigns));
        FolderUserFonts.clear();
        LogoCounter = 0;
    }
    void TearDown() override {
        FileRoadFixture::TearDown();
        PrintLinks = PrintServices{};
        FolderDesigns = savedMore_[0];
        FolderUserFonts = savedMore_[1];
        SavedFolderIN = savedMore_[2];
        LogoCounter = 0;
    }

    // A live pattern of w x h cells and `pens` pens, all used.
    static void Live(int16_t w, int16_t h, int16_t pens) { ftest::FileRoadLive(w, h, pens); }
    // A window of the live pattern, marked changed.
    static int16_t Window() { return ftest::FileRoadWindow(true); }
    // Runs f, answering every question with Confirm (true) or Refuse;
    // returns how many questions were asked.
    static int Asked(bool confirm, const std::function<void()>& f) {
        int asked = 0;
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& form) {
            ++asked;
            form.Btn[confirm ? 1 : 0]->click();
        });
        f();
        watch->stop();
        return asked;
    }
    static bool IsOwnFormat(const std::string& path) { return ReadFile(path).substr(0, 17) == "Threadmoor editor"; }

    std::vector<std::string> savedMore_;
};

// ---------------------------------------------------------------------------
// Saving never replaces a file the user did not choose without asking.

TEST_F(FileCommandsMore, APatternOfTheDesignsFolderAsksBeforeItsSaveReplacesAnUnrelatedFile) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    Live(6, 5, 3);
    const int16_t maker = Window();
    const std::string design = FolderDesigns + "/Harebell.kxpat";
    Answer(design);
    ASSERT_TRUE(PatternSaveAs(maker, true, false));
    FileCloseAll();
    ObjectTableReset();
    WindowTableReset();

    // Opened from the designs folder, its Save lands in the save folder,
    // where another pattern of that name already lives.
    SavedFolderIN = dir_.file("work");
    const std::string unrelated = dir_.file("work/Harebell.kxpat");
    WriteFile(unrelated, "a pattern of someone else");
    PendingOpenPath = design;
    FileMenuClick(kFileOpen);
    ASSERT_EQ(LastOpenOutcome, OpenOutcome::Opened) << LastOpenReason;
    const int16_t slot = CurrentWindow;
    ASSERT_EQ(WindowTable[slot].FileName, unrelated);
    EXPECT_EQ(WindowTable[slot].OwnFile, design);

    EXPECT_EQ(Asked(false, [] { FileMenuClick(kFileSave); }), 1);
    EXPECT_EQ(ReadFile(unrelated), "a pattern of someone else");
    EXPECT_EQ(Asked(true, [] { FileMenuClick(kFileSave); }), 1);
    EXPECT_TRUE(IsOwnFormat(unrelated));
    EXPECT_EQ(WindowTable[slot].OwnFile, unrelated);
    // From now on the file is its own: saved again without a question.
    EXPECT_EQ(Asked(true, [] { FileMenuClick(kFileSave); }), 0);
    EXPECT_TRUE(IsOwnFormat(design));
}

TEST_F(FileCommandsMore, PlainSaveAsksOnlyAboutAnExistingFileThatIsNotItsOwn) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    struct Case {
        const char* name;
        const char* fileName;   // the window's file, under work/
        const char* ownFile;    // its own file, "" none
        const char* existing;   // a file already there, "" none
        int asked;
    };
    const Case cases[] = {
        {"its own file", "A.kxpat", "A.kxpat", "A.kxpat", 0},
        {"its own file by another name", "B.kxpat", "./B.kxpat", "B.kxpat", 0},
        {"nothing there yet", "C.kxpat", "", "", 0},
        {"a file it was never read from", "D.kxpat", "", "D.kxpat", 1},
        {"read from a machine file", "E.dst", "E.dst", "E.kxpat", 1},
    };
    Live(4, 4, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t slot = Window();
        const std::string work = dir_.file("work/");
        WindowTable[slot].FileName = work + c.fileName;
        WindowTable[slot].OwnFile = *c.ownFile ? work + c.ownFile : std::string();
        if (*c.existing) WriteFile(work + c.existing, "old");
        if (*c.ownFile && std::string(c.ownFile) != c.existing) WriteFile(work + c.ownFile, "own");
        EXPECT_EQ(Asked(false, [] { FileMenuClick(kFileSave); }), c.asked);
        const std::string target = FilePart(4, work + c.fileName) + ".kxpat";
        // A refused question writes nothing and keeps the changes.
        if (c.asked) {
            EXPECT_EQ(ReadFile(target), "old");
            EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
        } else {
            EXPECT_TRUE(IsOwnFormat(target));
            EXPECT_EQ(WindowTable[slot].UpdateFlags & 0x80, 0);
        }
    }
}

TEST_F(FileCommandsMore, SaveAsAsksWhenTheFormatsExtensionLandsOnAnotherExistingFile) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    Live(4, 4, 2);
    const int16_t slot = Window();
    const std::string typed = dir_.file("work/Field.txt");
    const std::string swapped = dir_.file("work/Field.kxpat");
    WriteFile(swapped, "an older pattern");
    CfgFiltrOUT[0] = 11;
    Answer(typed, 1);
    bool saved = true;
    EXPECT_EQ(Asked(false, [&] { saved = PatternSaveAs(slot, true, false); }), 1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(swapped), "an older pattern");
    EXPECT_EQ(CfgFiltrOUT[0], 11);   // nothing of the save was kept
    EXPECT_TRUE(WindowTable[slot].FileName.empty());
    EXPECT_FALSE(FileExists(typed));

    EXPECT_EQ(Asked(true, [&] { saved = PatternSaveAs(slot, true, false); }), 1);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(IsOwnFormat(swapped));
    EXPECT_EQ(WindowTable[slot].OwnFile, swapped);
    // The name chosen in the dialog itself was asked about there.
    Answer(swapped, 1);
    EXPECT_EQ(Asked(true, [&] { saved = PatternSaveAs(slot, true, false); }), 0);
    EXPECT_TRUE(saved);
}

// ---------------------------------------------------------------------------
// Print

TEST_F(FileCommandsMore, PrintCountsItsPages) {
    struct Case {
        size_t listLength;
        int32_t options;
        bool card;
        int32_t infoPages;
        int32_t pages;
    };
    const Case cases[] = {
        {1, 0, false, 7, 0},     // an empty page list
        {0, 0, false, 0, 0},     // not even its first character
        {46, 0, false, 0, 9},
        {51, 0, false, 0, 10},
        {46, 1, false, 0, 10},   // the key page
        {1, 7, false, 0, 3},     // three extra pages
        {6, 64, false, 4, 5},    // the information text's pages
        {49, 0, false, 0, 10},   // 9.6 rounds up
        {48, 0, false, 0, 9},    // 9.4 rounds down
        {500, 7, true, 2, 2},    // the card counts only the text's pages
    };
    for (const Case& c : cases) {
        PrintChoice choice;
        choice.ChartPageList.assign(c.listLength, 'x');
        choice.Options = c.options;
        choice.InfoCard = c.card;
        EXPECT_EQ(PrintPageCount(choice, c.infoPages), c.pages) << c.listLength << " " << c.options;
    }
}

TEST_F(FileCommandsMore, PrintAsksFromTenPagesAndReportsEveryWayItEnds) {
    Live(4, 4, 2);
    const int16_t slot = Window();
    const std::string underlay = dir_.file("temp/under.png");
    WriteFile(underlay, FcmPicture("PNG", 3, 2));
    WindowTable[slot].PicNames[0] = underlay;

    int dialogs = 0, charts = 0, cards = 0;
    int16_t busyInDialog = 0, result = 0;
    size_t listLength = 46;
    bool choosePrint = true, card = false;
    QSize underlaySize;
    PrintLinks.PrintersFind = [] { return true; };
    PrintLinks.Dialog = [&](PrintChoice& c) {
        ++dialogs;
        busyInDialog = FileBusy;
        c.ChartPageList.assign(listLength, 'p');
        c.InfoCard = card;
        return choosePrint;
    };
    PrintLinks.PagesText = [](bool) { return 12; };
    PrintLinks.ChartPages = [&](const PrintChoice&, const QImage& u) {
        ++charts;
        underlaySize = u.size();
        return result;
    };
    PrintLinks.InfoCard = [&](bool) {
        ++cards;
        return result;
    };
    const auto print = [](bool confirm) { return Asked(confirm, [] { FileMenuClick(kFilePrint); }); };

    // Nine pages: printed without a question, with the underlay.
    EXPECT_EQ(print(true), 0);
    EXPECT_EQ(charts, 1);
    EXPECT_EQ(underlaySize, QSize(3, 2));
    EXPECT_EQ(busyInDialog, -1);
    EXPECT_EQ(FileBusy, 0);
    // Ten pages: asked; No prints nothing, Yes prints.
    listLength = 51;
    EXPECT_EQ(print(false), 1);
    EXPECT_EQ(charts, 1);
    EXPECT_EQ(print(true), 1);
    EXPECT_EQ(charts, 2);
    // The card of twelve text pages is asked about too, and printed as a card.
    card = true;
    EXPECT_EQ(print(true), 1);
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(charts, 2);
    card = false;
    listLength = 1;
    // Cancelled in the dialog: nothing printed, not busy.
    choosePrint = false;
    EXPECT_EQ(print(true), 0);
    EXPECT_EQ(charts, 2);
    EXPECT_EQ(FileBusy, 0);
    choosePrint = true;

    struct Way {
        const char* name;
        std::function<void()> arrange;
        const char* says;
    };
    const Way ways[] = {
        {"a failed print-out", [&] { result = 3; }, "Printing failed"},
        {"no printer", [&] { PrintLinks.PrintersFind = [] { return false; }; }, "No printer"},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        w.arrange();
        const int before = dialogs;
        ModalCloser closer;
        FileMenuClick(kFilePrint);
        EXPECT_TRUE(closer.text().contains(w.says)) << closer.text().toStdString();
        EXPECT_EQ(FileBusy, 0);
        if (std::string(w.name) == "no printer") EXPECT_EQ(dialogs, before);
    }

    // The menu item reaches the command (as the simple interface's Print does).
    const auto keptMenu = MenuCommandLink;
    MenuCommandLink = nullptr;
    FileCommandsInstall();
    PrintLinks.PrintersFind = [] { return false; };
    {
        ModalCloser closer;
        EXPECT_TRUE(MenuCommandLink("m_FileOp", kFilePrint));
        EXPECT_TRUE(closer.text().contains("No printer")) << closer.text().toStdString();
    }
    MenuCommandLink = keptMenu;
}

// File > Create PDF sheet...: Accept in its dialog asks for the file's name
// and writes the sheet there; Cancel writes nothing.
TEST_F(FileCommandsMore, APdfSheetIsWrittenWhereTheUserChoseAfterAccept) {
    ftest::FileRoadLive(12, 10, 3);
    // The pens with symbols, as the program gives them: the black-and-white
    // sheet asks nothing.
    for (int16_t p = 1; p <= PenCount; ++p) Pens[size_t(p)].Symbol = int16_t(64 + p);
    ftest::FileRoadWindow(false);
    Answer(dir_.file("work/Harebell sheet"));
    for (const bool accept : {false, true}) {
        auto watch = WhenShown<UI_Pdf>([accept](UI_Pdf& f) { f.Btn[accept ? 1 : 0]->click(); });
        FileMenuClick(kFilePdf);
        const std::string pdf = ReadFile(dir_.file("work/Harebell sheet.pdf"));
        if (accept) EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
        else EXPECT_TRUE(pdf.empty());
    }
    EXPECT_EQ(lastSaveRequest_.FileName, "Harebell");
}

// ---------------------------------------------------------------------------
// A foreign file's picture, logo and font.

TEST_F(FileCommandsMore, AForeignFilesPictureBecomesTheUnderlayAndItsLogoTheNextLogoFile) {
    std::string picture, logo;
    std::array<int16_t, 4> box{2, 3, 40, 30};
    // A foreign file that carried a picture and a logo, as its reader left them.
    const auto open = [&](const std::string& name) {
        const std::string path = dir_.file("work/" + name);
        WriteFile(path, "a foreign file");
        Live(5, 5, 2);
        ImportPicture = picture;
        ImportLogo = logo;
        ImportPictureBox = box;
        EXPECT_EQ(OpenAsRead(path), OpenOutcome::Opened) << LastOpenReason;
        return CurrentWindow;
    };

    picture = FcmPicture("PNG", 8, 6);
    logo = FcmPicture("BMP", 4, 4);
    const int16_t first = open("one.xsd");
    const WindowSlot& w1 = WindowTable[first];
    ASSERT_FALSE(w1.PicNames[0].empty());
    EXPECT_EQ(FilePart(8, w1.PicNames[0]), "jpg");
    EXPECT_EQ(FilePart(2, w1.PicNames[0]), FolderTemp);
    EXPECT_EQ(QImage(QString::fromStdString(w1.PicNames[0])).size(), QSize(8, 6));
    EXPECT_EQ(w1.UnderlayMode, 255);
    EXPECT_EQ(w1.UnderlayPos, (std::array<int16_t, 2>{2, 3}));
    EXPECT_EQ(w1.UnderlaySize, (std::array<int16_t, 2>{40, 30}));
    EXPECT_EQ(w1.InfoOption, 1);
    EXPECT_TRUE(FileExists(FolderTemp + "/MyLogo1.bmp"));
    EXPECT_TRUE(ImportPicture.empty());
    EXPECT_TRUE(ImportLogo.empty());

    // A second file in the same second: its own underlay and the next logo.
    const int16_t second = open("two.xsd");
    const WindowSlot& w2 = WindowTable[second];
    EXPECT_NE(w2.PicNames[0], w1.PicNames[0]);
    EXPECT_TRUE(FileExists(w1.PicNames[0]));
    EXPECT_EQ(w2.InfoOption, 2);
    EXPECT_TRUE(FileExists(FolderTemp + "/MyLogo2.bmp"));

    // Pictures of no known type, or damaged, are dropped without a word.
    const struct {
        const char* name;
        std::string picture;
        std::string logo;
    } dropped[] = {
        {"unknown.xsd", "not a picture at all", "nor a logo"},
        {"damaged.xsd", FcmPicture("PNG", 8, 6).substr(0, 40), FcmPicture("BMP", 4, 4).substr(0, 30)},
    };
    for (const auto& d : dropped) {
        SCOPED_TRACE(d.name);
        picture = d.picture;
        logo = d.logo;
        ModalCloser closer;
        const int16_t slot = open(d.name);
        EXPECT_TRUE(WindowTable[slot].PicNames[0].empty());
        EXPECT_EQ(WindowTable[slot].UnderlayMode, 0);
        EXPECT_EQ(WindowTable[slot].InfoOption, 0);
        EXPECT_FALSE(closer.any()) << closer.text().toStdString();
        EXPECT_TRUE(ImportPicture.empty());
        EXPECT_TRUE(ImportLogo.empty());
    }
    EXPECT_EQ(LogoCounter, 2);
}

TEST_F(FileCommandsMore, AStitchedFontFileOffersItsSamplePattern) {
    const FontSheetInfo savedSheet = FontSheet;
    // A sheet its reader described: the sample pattern is offered; declined,
    // no window of the font is opened and the file stays open.
    const auto sheetRead = [](const FontSheetInfo& sheet) {
        Live(5, 5, 2);
        FontImported = -1;
        FontSheet = sheet;
    };
    const std::string path = dir_.file("work/font.stf");
    WriteFile(path, "x");
    int asked = 0;
    int16_t opened = 0;
    {
        const auto no = tmtest::WhenShown<UI_AskMe>([&asked](UI_AskMe& d) {
            ++asked;
            d.Btn[0]->click();
        });
        sheetRead(FontSheetInfo{true, "Sheet font", "", "", 2, 3, 1, true, false, false, "", 26});
        EXPECT_EQ(OpenAsRead(path), OpenOutcome::Opened);
        opened = CurrentWindow;
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(LastOpenOutcome, OpenOutcome::Opened);
    EXPECT_EQ(FontImported, 0);
    EXPECT_EQ(WindowTable[opened].FontWidth, 0);   // no stitched-font window
    // A sheet it could not describe: the user is told that there is no
    // sample pattern; the font is open.
    const std::string other = dir_.file("work/font2.stf");
    WriteFile(other, "x");
    ModalCloser closer;
    sheetRead(FontSheetInfo{});
    EXPECT_EQ(OpenAsRead(other), OpenOutcome::Opened);
    EXPECT_EQ(LastOpenOutcome, OpenOutcome::Opened);
    EXPECT_EQ(FontImported, 0);
    EXPECT_TRUE(closer.text().contains("sample pattern")) << closer.text().toStdString();
    FontSheet = savedSheet;
}

// ---------------------------------------------------------------------------
// A file and its companions are replaced together, or not at all.

TEST_F(FileCommandsMore, AFileSetIsReplacedWholeOrNotAtAll) {
    const std::string a = dir_.file("work/set.cut");
    const std::string b = dir_.file("work/set.pal");
    WriteFile(a, "old cut");
    WriteFile(b, "old pal");
    ASSERT_EQ(ReplaceFileSet({{a, "new cut"}, {b, "new pal"}}), 0);
    EXPECT_EQ(ReadFile(a), "new cut");
    EXPECT_EQ(ReadFile(b), "new pal");

    // The companion cannot be written (a folder stands in its place): the
    // first file stays as it was and no working file is left behind.
    QFile::remove(QString::fromStdString(b));
    QDir().mkpath(QString::fromStdString(b));
    std::string why;
    EXPECT_NE(ReplaceFileSet({{a, "newer cut"}, {b, "newer pal"}}, &why), 0);
    EXPECT_EQ(ReadFile(a), "new cut");
    EXPECT_EQ(QDir(QString::fromStdString(dir_.file("work"))).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The knitting writer's cut file and colour file go as one set.
    Live(6, 4, 2);
    ExportFileName = a;
    EXPECT_FALSE(KnitSaveFile(1));
    EXPECT_FALSE(KnitWriteMessage.empty());
    EXPECT_EQ(ReadFile(a), "new cut");
    QDir(QString::fromStdString(b)).removeRecursively();
    EXPECT_TRUE(KnitSaveFile(1));
    EXPECT_NE(ReadFile(a), "new cut");
    EXPECT_TRUE(FileExists(b));
}

TEST_F(FileCommandsMore, AStitchedFontSavedElsewhereIsCopiedWholeIntoTheFontsFolderOrSaysWhy) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    Live(5, 7, 2);
    const int16_t slot = Window();
    WindowTable[slot].FontHeight = 7;
    FolderUserFonts = dir_.file("fonts");
    QDir().mkpath(QString::fromStdString(FolderUserFonts));
    const std::string path = dir_.file("work/Script.kxpat");
    Answer(path);
    EXPECT_EQ(Asked(true, [&] { EXPECT_TRUE(PatternSaveAs(slot, true, false)); }), 1);
    EXPECT_EQ(ReadFile(FolderUserFonts + "/Script.kxpat"), ReadFile(path));

    // A fonts folder that cannot take the copy: said, the save itself stands.
    FolderUserFonts = dir_.file("work/Script.kxpat");   // a file, not a folder
    WindowFlagsSet(slot, 0x80, false);
    QString told;
    auto tell = WhenShown<UI_TellMe>([&](UI_TellMe& f) {
        for (QLabel* l : f.findChildren<QLabel*>()) told += l->text();
        f.close();
    });
    EXPECT_EQ(Asked(true, [&] { EXPECT_TRUE(PatternSaveAs(slot, true, false)); }), 1);
    EXPECT_TRUE(told.contains("could not be copied")) << told.toStdString();
    EXPECT_EQ(WindowTable[slot].UpdateFlags & 0x80, 0);
}

} // namespace

// The sheet of another program's stitched font: the glyphs stand side by side
// (here 2 x 3 cells each, the capitals); agreed to, they are laid out in the
// glyph grid of a new stitched-font window.
TEST_F(FileCommandsMore, AFontSheetIsLaidOutAsAStitchedFont) {
    const FontSheetInfo savedSheet = FontSheet;
    FontCharsInit();
    // The sheet as its reader leaves it in the live pattern.
    PatternReset(false);
    PatWidth = 52;
    PatHeight = 3;
    PatternReset(true);
    Pens[1] = Pens[0];
    Pens[1].MakerCode[1] = "DMC";
    Pens[1].FlossNo[1] = "310";
    Pens[1].Colors[0] = Pens[1].Colors[1] = Color(0);
    PenCount = 1;
    CellRecords = CellRecordTable{CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    CellGrid.Redim(52, 3);
    CellGrid(1, 1) = 1;   // "A"
    CellGrid(3, 1) = 1;   // "B"
    CellGrid(4, 3) = 1;
    FontImported = -1;
    FontSheet = FontSheetInfo{true, "Sheet font", "Maker", "Free", 2, 3, 1, true, false, false, "", 26};
    const std::string path = dir_.file("work/sheet.stf");
    WriteFile(path, "x");
    const auto yes = tmtest::WhenShown<UI_AskMe>([](UI_AskMe& d) { d.Btn[1]->click(); });
    EXPECT_EQ(OpenAsRead(path), OpenOutcome::Opened);
    const int16_t slot = CurrentWindow;
    const WindowSlot& w = WindowTable[slot];
    EXPECT_EQ(w.FontWidth, 2);
    EXPECT_EQ(w.FontHeight, 3);
    EXPECT_EQ(w.FontBelow, 1);
    auto font = ObjectOfWindowIfAny(slot);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Width, 37);
    EXPECT_EQ(font->Height, 49);
    const auto on = [&](int x, int y) { return font->CellGrid(x, y) != 0; };
    EXPECT_TRUE(on(2, 2));    // "A", glyph 1
    EXPECT_TRUE(on(5, 2));    // "B", glyph 2, one empty column after the first cell
    EXPECT_TRUE(on(6, 4));
    EXPECT_FALSE(on(3, 2));
    std::string title;
    font->ClassGetInfo(1, title);
    EXPECT_EQ(title, "Sheet font");
    FontSheet = savedSheet;
}
