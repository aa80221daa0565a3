// The file browser: the files of a folder, the thumbnails that the Open
// command draws for it, the report lines, and choosing a file.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "FileRoadSupport.h"
#include "TestSupport.h"

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "mainwindow/UI_Browser.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_ReaderChoice.h"
#include "pattern/b_Compress.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Gdi.h"
#include "render/b_PatternPicture.h"

using namespace tme;

namespace {

class FileBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedTemp_ = FolderTemp;
        FolderTemp = dir_.file("temp");
        QDir().mkpath(QString::fromStdString(FolderTemp));
        QDir().mkpath(QString::fromStdString(dir_.file("patterns/sub")));
        WindowTableReset();
        ObjectTableReset();
        PatternReset(false);
        BrowserFlags = 0;
    }
    void TearDown() override {
        FolderTemp = savedTemp_;
        WindowTableReset();
        ObjectTableReset();
        PatternReset(false);
        BrowserFlags = 0;
        CfgFolderIN.clear();
    }
    // An own pattern file of w x h cells with an author, made by the program.
    void Pattern(const std::string& name, int16_t w, int16_t h, const std::string& author) {
        ftest::FileRoadLive(w, h, 3, name);
        PatAuthor = author;
        const int16_t slot = ftest::FileRoadWindow(false);
        ObjectOfWindow(slot)->ClassContentSave(dir_.file("patterns/" + name + ".kxpat"), 0, 0);
        WindowTableReset();
        ObjectTableReset();
        PatternReset(false);
    }
    tmtest::TempDir dir_;
    std::string savedTemp_;
};

TEST_F(FileBrowserTest, FolderFilesAndThePointerOnThePage) {
    for (const char* n : {"b.kxpat", "A.KXPAT", "c.uxs", "d.pat", ".hidden.kxpat"})
        tmtest::WriteFile(dir_.file(std::string("patterns/") + n), "x");
    EXPECT_EQ(BrowserFolderFiles(dir_.file("patterns")), (std::vector<std::string>{"A.KXPAT", "b.kxpat", "c.uxs"}));
    EXPECT_TRUE(BrowserFolderFiles(dir_.file("none")).empty());
    // 26 files: cell (0, 0) of the second row page is file 6.
    EXPECT_EQ(BrowserThumbAt(10, 10, 0, 26), 1);
    EXPECT_EQ(BrowserThumbAt(499, 499, 0, 26), 25);
    EXPECT_EQ(BrowserThumbAt(10, 10, 1, 26), 6);
    EXPECT_EQ(BrowserThumbAt(110, 410, 1, 26), 0);  // an empty cell of the last page
    EXPECT_EQ(BrowserThumbAt(-1, 10, 0, 26), 0);
}

TEST_F(FileBrowserTest, ThumbnailsAreDrawnAndAFileIsChosenFromItsPicture) {
    Pattern("Rose", 20, 10, "Ann");
    Pattern("Tulip", 8, 8, "");
    tmtest::WriteFile(dir_.file("patterns/Broken.kxpat"), "Threadmoor editor but nothing more");
    // An open window stays current while the thumbnails are drawn.
    ftest::FileRoadLive(5, 5, 2, "Open one");
    const int16_t open = ftest::FileRoadWindow(false);
    const int32_t openWidth = ObjectOfWindow(open)->Width;

    UI_Browser browser;
    browser.FolderShow(dir_.file("patterns"));
    ASSERT_EQ(browser.Files(), (std::vector<std::string>{"Broken.kxpat", "Rose.kxpat", "Tulip.kxpat"}));
    EXPECT_EQ(CurrentWindow, open);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(ObjectOfWindow(open)->Width, openWidth);
    EXPECT_FALSE(BrowserThumbPending);
    // The damaged file gets no picture; the others 75 x 75 pixels on white.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(BrowserThumbFile(1))));
    for (int n : {2, 3}) {
        const QImage thumb(QString::fromStdString(BrowserThumbFile(n)));
        ASSERT_FALSE(thumb.isNull()) << n;
        QDir().mkpath(tmtest::ShotsDir());
        thumb.save(QString(tmtest::ShotsDir()) + "/browser_thumb" + QString::number(n) + ".png");
        EXPECT_EQ(thumb.size(), QSize(75, 75));
        // Rose (20 x 10) lies on white above and below; Tulip fills it.
        if (n == 2) EXPECT_GT(QColor(thumb.pixel(37, 2)).lightness(), 240);
        EXPECT_LT(QColor(thumb.pixel(37, 37)).lightness(), 240);
    }
    EXPECT_TRUE(browser.Sld->isHidden());
    QDir().mkpath(tmtest::ShotsDir());
    browser.grab().save(QString(tmtest::ShotsDir()) + "/file_browser_offscreen.png");
    // A press on the second cell chooses Rose.
    QTest::mouseClick(browser.findChild<QWidget*>("Prv"), Qt::LeftButton, {}, QPoint(150, 50));
    EXPECT_EQ(DialogFile, dir_.file("patterns/Rose.kxpat"));
    // The report view: name, author and key words.
    browser.ViewSwitch();
    ASSERT_EQ(browser.Rpt->topLevelItemCount(), 3);
    EXPECT_EQ(browser.Rpt->topLevelItem(1)->text(1), "Ann");
    EXPECT_EQ(browser.Rpt->topLevelItem(0)->text(0), "Broken.kxpat");
    EXPECT_EQ(BrowserReportLine(dir_.file("patterns/Tulip.kxpat")), "Tulip.kxpat\t\t");
    EXPECT_EQ(CurrentWindow, open);
    // A folder of 26 files shows the scroll bar with maximum 1.
    BrowserFlags = 0;
    for (int i = 0; i < 26; ++i) tmtest::WriteFile(dir_.file("patterns/sub/f" + std::to_string(100 + i) + ".uxs"), "x");
    browser.FolderShow(dir_.file("patterns/sub"));
    EXPECT_FALSE(browser.Sld->isHidden());
    EXPECT_EQ(browser.Sld->maximum(), 1);
    // Its thumbnails replaced the first folder's.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(BrowserThumbFile(2))));
}

// The thumbnails are the files that the pattern-picture routine writes for
// the same patterns the way every picture of a pattern is written (beside the
// target, renamed over it, by the general walk of the halftone copy): the
// same bytes.
TEST_F(FileBrowserTest, ThumbnailsAreTheFilesThePatternPictureRoutineWrites) {
    Pattern("Rose", 60, 40, "Ann");
    Pattern("Tulip", 8, 8, "");
    Pattern("Tall", 7, 30, "");
    UI_Browser browser;
    browser.FolderShow(dir_.file("patterns"));
    ASSERT_EQ(browser.Files(), (std::vector<std::string>{"Rose.kxpat", "Tall.kxpat", "Tulip.kxpat"}));
    const bool kept = HalftoneRowsOn;
    HalftoneRowsOn = false;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const std::string file = dir_.file("patterns/" + browser.Files()[size_t(n - 1)]);
        std::string content;
        ASSERT_TRUE(PatternContentRead(file, content));
        PatternReset(false);
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        ObjectTable[doc].Obj->ClassContentLoadData(content, 1, 0, 0, 0, 0, file);
        ObjectTable[doc].Obj->ClassSetData(0, 0);
        const std::string old = dir_.file("old" + std::to_string(n) + ".jpg");
        float height = 1125.0f;
        ASSERT_TRUE(PatternToPicture(old, 1125.0f, height, Color(0xFFFFFF), 0, 0, slot, 0, 0, 0, 0));
        const std::string thumb = tmtest::ReadFile(BrowserThumbFile(n)), written = tmtest::ReadFile(old);
        EXPECT_GT(thumb.size(), 100u);
        EXPECT_TRUE(thumb == written) << thumb.size() << " and " << written.size() << " bytes";
        WindowTableReset();
        ObjectTableReset();
    }
    HalftoneRowsOn = kept;
}

// What the browser leaves of the live pattern of an open window, field by
// field, and what the thumbnails of one folder may not carry from one to the
// next: a pattern of many pens and back stitches is drawn before one of
// fewer pens without any.
TEST_F(FileBrowserTest, ThumbnailsBesideAnOpenPatternLeaveItAsItWasAndAreTheSameFiles) {
    ftest::FileRoadLive(40, 30, 9, "Aster");
    BackStitches = {BSRecord{}, BSRecord{2, 30, 2, 40, 4, 0}, BSRecord{10, 60, 50, 6, 8, 1}};
    BackStitchCount = 2;
    ObjectOfWindow(ftest::FileRoadWindow(false))->ClassContentSave(dir_.file("patterns/Aster.kxpat"), 0, 0);
    WindowTableReset();
    ObjectTableReset();
    PatternReset(false);
    Pattern("Bluebell", 20, 12, "Ann");
    Pattern("Cowslip", 6, 25, "");

    // The open window: its live pattern has the full pen table of a new
    // pattern and state that a foreign file's read leaves.
    ftest::FileRoadLive(15, 11, 4, "Open one");
    const int16_t open = ftest::FileRoadWindow(false);
    Pens[7].FlossNo[1] = "3865";
    PatFormatVersionText = "7.2";
    PatFormatVariant = 3;
    SourceData1 = "kept";
    PatRepeat.CopiesX = 2;
    PatCharm.CharmName = "Heart";
    EmbRunFlag = 1;
    NameTable.push_back(CodeName{});
    CellGrid(3, 4) = 0;
    BackStitches = {BSRecord{}, BSRecord{1, 5, 1, 5, 2, 0}};
    BackStitchCount = 1;
    const std::vector<PalEnt> pens = Pens;
    const std::vector<int16_t> order = PenOrder;
    const CellGridArray grid = CellGrid;
    const CellRecordTable records = CellRecords;
    const std::vector<BSRecord> back = BackStitches;
    const int16_t width = PatWidth, height = PatHeight, penCount = PenCount;
    const size_t names = NameTable.size();

    UI_Browser browser;
    browser.FolderShow(dir_.file("patterns"));
    ASSERT_EQ(browser.Files(), (std::vector<std::string>{"Aster.kxpat", "Bluebell.kxpat", "Cowslip.kxpat"}));
    EXPECT_EQ(CurrentWindow, open);
    EXPECT_EQ(Pens.size(), pens.size());
    EXPECT_TRUE(Pens == pens);
    EXPECT_EQ(PenCount, penCount);
    EXPECT_EQ(PenOrder, order);
    EXPECT_TRUE(CellGrid == grid);
    EXPECT_TRUE(CellRecords == records);
    EXPECT_EQ(BackStitches, back);
    EXPECT_EQ(BackStitchCount, 1);
    EXPECT_EQ(PatWidth, width);
    EXPECT_EQ(PatHeight, height);
    EXPECT_EQ(PatTitle, "Open one");
    EXPECT_EQ(PatFormatVersionText, "7.2");
    EXPECT_EQ(PatFormatVariant, 3);
    EXPECT_EQ(SourceData1, "kept");
    EXPECT_EQ(PatRepeat.CopiesX, 2);
    EXPECT_EQ(PatCharm.CharmName, "Heart");
    EXPECT_EQ(EmbRunFlag, 1);
    EXPECT_EQ(NameTable.size(), names);

    // Each thumbnail is the picture of its pattern alone.
    const bool kept = HalftoneRowsOn;
    HalftoneRowsOn = false;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const std::string file = dir_.file("patterns/" + browser.Files()[size_t(n - 1)]);
        std::string content;
        ASSERT_TRUE(PatternContentRead(file, content));
        PatternReset(false);
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        ObjectTable[doc].Obj->ClassContentLoadData(content, 1, 0, 0, 0, 0, file);
        ObjectTable[doc].Obj->ClassSetData(0, 0);
        const std::string old = dir_.file("old" + std::to_string(n) + ".jpg");
        float pictureHeight = 1125.0f;
        ASSERT_TRUE(PatternToPicture(old, 1125.0f, pictureHeight, Color(0xFFFFFF), 0, 0, slot, 0, 0, 0, 0));
        const std::string thumb = tmtest::ReadFile(BrowserThumbFile(n)), written = tmtest::ReadFile(old);
        EXPECT_GT(thumb.size(), 100u);
        EXPECT_TRUE(thumb == written) << thumb.size() << " and " << written.size() << " bytes";
        ObjectFree(doc, true);
        WindowSlotClear(slot);
    }
    HalftoneRowsOn = kept;
}

// A file of another kind read by its own reader into the live pattern after
// an own file of many pens and back stitches: its thumbnail is the file the
// pattern-picture routine writes for it read alone.
TEST_F(FileBrowserTest, AForeignFilesThumbnailAfterAnOwnFileIsItsPictureAlone) {
    ftest::FileRoadLive(40, 30, 9, "Aster");
    BackStitches = {BSRecord{}, BSRecord{2, 30, 2, 40, 4, 0}, BSRecord{10, 60, 50, 6, 8, 1}};
    BackStitchCount = 2;
    ObjectOfWindow(ftest::FileRoadWindow(false))->ClassContentSave(dir_.file("patterns/Aster.kxpat"), 0, 0);
    WindowTableReset();
    ObjectTableReset();
    PatternReset(false);
    const std::string uxs = dir_.file("patterns/Buttercup.uxs");
    tmtest::WriteFile(dir_.file("buttercup.json"), R"({"version": 10700, "width": 4, "height": 3, "fabric": [16, 18],
  "pens": [{"codes": ["", ""], "colors": [16777215, 0], "numbers": ["", ""]},
    {"kind": 0, "codes": ["DMC", ""], "colors": [255, 0], "numbers": ["321", ""], "strands": [2, 1, 1, 1, 1, 1, 1]}],
  "info": ["", "", "Buttercup", "", "", "", "", "", ""],
  "runs": [[5, [1, 1, 1, 1, 0]], [7, [0, 0, 0, 0, 0]]], "texts": 0, "names": 0})");
    std::string out;
    ASSERT_TRUE(tmtest::RunPython("uxs_encode.py", {dir_.file("buttercup.json"), uxs}, &out)) << out;

    UI_Browser browser;
    browser.FolderShow(dir_.file("patterns"));
    ASSERT_EQ(browser.Files(), (std::vector<std::string>{"Aster.kxpat", "Buttercup.uxs"}));
    const bool kept = HalftoneRowsOn;
    HalftoneRowsOn = false;
    PatternReset(false);
    ImportFileName = uxs;
    const ReaderOutcome read = ReaderChoose(uxs, false);
    ASSERT_EQ(read.Result, -1);
    PenDefaultsFill(Pens[0], false);
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    ObjectTable[doc].SizeW = PatWidth;
    ObjectTable[doc].SizeH = PatHeight;
    WindowTable[slot].ObjIndex = doc;
    const std::string old = dir_.file("old.jpg");
    float height = 1125.0f;
    ASSERT_TRUE(PatternToPicture(old, 1125.0f, height, Color(0xFFFFFF), 0, 0, slot, 0, 0, 0, 0));
    HalftoneRowsOn = kept;
    ASSERT_TRUE(QFile::exists(QString::fromStdString(BrowserThumbFile(2))));
    const std::string thumb = tmtest::ReadFile(BrowserThumbFile(2)), written = tmtest::ReadFile(old);
    EXPECT_GT(thumb.size(), 100u);
    EXPECT_TRUE(thumb == written) << thumb.size() << " and " << written.size() << " bytes";
}

} // namespace

namespace {

TEST(FolderTree, DocumentsFirstThenByNameIgnoringCase) {
    struct Case {
        const char* a;
        const char* b;
        bool before;
    } cases[] = {
        {"/r/Docs", "/r/Alpha", true},   {"/r/Alpha", "/r/Docs/", false}, {"/r/alpha", "/r/Beta", true},
        {"/r/Beta", "/r/alpha", false},  {"/r/Zed", "/r/zed", true},      {"/r/zed", "/r/Zed", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderTreeBefore(c.a, c.b, "/r/Docs"), c.before) << c.a << " " << c.b;
    EXPECT_TRUE(FolderTreeBefore("/r/a", "/r/b", ""));
}

// The tree under a folder: visible subfolders only, the documents folder
// first, the others by name; a shared folder carries the overlay.
TEST_F(FileBrowserTest, FolderTreeShowsDocumentsFirstAndTheSharedOverlay) {
    tmtest::TempDir root;
    for (const char* n : {"beta", "Alpha", ".hidden", "Docs", "Open"})
        QDir().mkpath(QString::fromStdString(root.file(n)));
    tmtest::WriteFile(root.file("file.kxpat"), "x");
    QFile::setPermissions(QString::fromStdString(root.file("Open")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    EXPECT_TRUE(FolderIsShared(root.file("Open")));
    EXPECT_FALSE(FolderIsShared(root.file("beta")));
    EXPECT_FALSE(FolderIsShared(root.file("file.kxpat")));
    BrowserDocumentsFolder = root.file("Docs");
    UI_Browser w;
    BrowserDocumentsFolder.clear();
    const QString top = QString::fromStdString(root.path());
    w.TreeModel->setRootPath(top);
    QAbstractItemModel* m = w.TreeView1->model();
    w.TreeView1->setRootIndex(static_cast<QSortFilterProxyModel*>(m)->mapFromSource(w.TreeModel->index(top)));
    // The model reads the folder in the background: its rows come, sorted,
    // as it is read.
    QStringList names;
    std::vector<int> overlays;
    const auto read = [&] {
        const QModelIndex r = w.TreeView1->rootIndex();
        names.clear();
        overlays.clear();
        for (int i = 0; i < m->rowCount(r); ++i) {
            names << m->index(i, 0, r).data().toString();
            overlays.push_back(m->index(i, 0, r).data(kFolderOverlayRole).toInt());
        }
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            read();
            return names == QStringList{"Docs", "Alpha", "beta", "Open"} && overlays == std::vector<int>{0, 0, 0, 1};
        },
        10000));
    read();
    EXPECT_EQ(names, (QStringList{"Docs", "Alpha", "beta", "Open"}));
    EXPECT_EQ(overlays, (std::vector<int>{0, 0, 0, 1}));
    QFile::setPermissions(QString::fromStdString(root.file("Open")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
