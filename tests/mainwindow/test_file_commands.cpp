// The File menu's road from a file to a pattern window and back: the reader
// chosen by the extension (and the refusals of formats not built), opening own
// and foreign files, damaged files, saving and Save as (read back by the
// independent decoder), the failure paths, the recent list and Exit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QThread>
#include <QTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include "FileRoadSupport.h"
#include "TestSupport.h"
#include "core/LangSupport.h"
#include "core/UI_AskMe.h"
#include "core/UI_RichText.h"
#include "core/UI_TellMe.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "core/c_Files.h"
#include "core/c_Recent.h"
#include "formats/b_OwnFileTest.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "formats/b_Archives.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_Wiring.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_ReaderChoice.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/b_SaveQueue.h"
#include "pattern/c_Object.h"
#include "platform/PictureChild.h"
#include "platform/Ansi.h"
#include "platform/FileLayer.h"
#include "platform/PictureBox.h"
#include "platform/Process.h"

using namespace tme;
using tmtest::ModalCloser;
using tmtest::ReadFile;
using tmtest::WhenShown;
using tmtest::WriteFile;

namespace {

using ftest::HaveArchiver;

// A live pattern of w x h cells with `pens` pens, every pen used.
void LivePattern(int16_t w, int16_t h, int16_t pens) {
    PatternReset(false);
    PatWidth = w;
    PatHeight = h;
    PatternReset(true);
    PatTitle = "Rose garden";
    PenCount = pens;
    for (int16_t i = 1; i <= pens; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.MakerCode[1] = "DMC";
        p.FlossNo[1] = std::to_string(100 + i);
        p.FlossName[1] = "Colour " + std::to_string(i);
        p.Colors[0] = p.Colors[1] = Color(static_cast<uint32_t>((i * 40503u) & 0xFFFFFF));
        p.Strands[1] = 2;
        p.Wish = 47;
    }
    std::vector<CellRecord> records{CellRecord{}};
    for (int16_t i = 1; i <= pens; ++i) records.push_back(CellRecord{i, i, i, i, 0});
    CellRecords = std::move(records);
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x) CellGrid(x, y) = static_cast<int16_t>(1 + (x * 7 + y * 3) % pens);
}

class FileCommandsTest : public ftest::FileRoadFixture {
protected:
    void SetUp() override {
        FileRoadFixture::SetUp();
        ShuttingDown = 0;
        ConfigFile.clear();
    }
    void TearDown() override {
        FileRoadFixture::TearDown();
        ShuttingDown = 0;
    }

    // A window that holds the live pattern, as New makes it; marked changed.
    static int16_t WindowOfLive() { return ftest::FileRoadWindow(true); }
    int16_t SaveAsOwn(int16_t slot, const std::string& path) {
        Answer(path);
        return PatternSaveAs(slot, true, false) ? 1 : 0;
    }
    // The content of a saved own-format file, unpacked by 7zz and decoded by
    // the independent decoder.
    QJsonObject Decode(const std::string& path) {
        const std::string data = ReadFile(path);
        EXPECT_GE(data.size(), 31u);
        EXPECT_EQ(data.substr(0, 17), "Threadmoor editor");
        EXPECT_EQ(data.substr(21, 10), "COMPRESSED");
        const std::string archive = dir_.file("check.7z");
        WriteFile(archive, data.substr(31));
        const std::string out = dir_.file("unpacked");
        QDir(QString::fromStdString(out)).removeRecursively();
        std::string log;
        EXPECT_TRUE(ProcessRun("7zz", {"x", "-y", "-o" + out, archive}, {}, 60000, &log).ok()) << log;
        std::string json;
        EXPECT_TRUE(tmtest::RunPython("kxpat_decode.py", {"decode", out + "/Content.tmp"}, &json)) << json;
        return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    }
    int UsedObjects() const {
        int n = 0;
        if (!ObjectTable.Allocated()) return 0;
        for (int16_t i = 1; i <= ObjectTableCount; ++i) n += ObjectTable[i].InUse != 0;
        return n;
    }

};

// ---------------------------------------------------------------------------
// The reader table

TEST_F(FileCommandsTest, ExtensionsChooseTheirRowsInLowerCase) {
    struct Case {
        const char* ext;
        int16_t kind;
        const char* firstFormat;
    };
    const Case cases[] = {
        {"kxpat", 1, "ThreadmoorEdt"}, {"kxbpt", 1, "ThreadmoorEdt"}, {"pat", 1, "PCStitch"},
        {"dst", 5, "DST"},             {"jef+", 5, "JEF"},             {"jef", 5, "JEF"},
        {"pcd", 5, "PCD"},             {"pcm", 5, "PCM"},              {"krz", 1, "Kreuz"},
        {"txt", 4, "PC Quilter"},      {"bpt", 2, "knitting (bpt)"},   {"pt7", 1, "I.L.Soft"},
        {"jgg", 1, "I.L.Soft"},        {"scc", 1, "StitchCraft"},      {"cmd", 4, "CompuQuilter (cmd)"},
    };
    for (const Case& c : cases) {
        const ReaderRow* row = ReaderRowFor(c.ext);
        ASSERT_NE(row, nullptr) << c.ext;
        EXPECT_EQ(row->Steps[0].Kind, c.kind) << c.ext;
        EXPECT_EQ(row->Steps[0].Format, c.firstFormat) << c.ext;
    }
    // "jef+" and "jef" share one row; "pcd" is the machine reader, not a picture.
    EXPECT_EQ(ReaderRowFor("jef+"), ReaderRowFor("jef"));
    EXPECT_EQ(ReaderRowFor("pcd")->Mode, ReaderRowMode::Single);
    EXPECT_EQ(ReaderRowFor("png")->Mode, ReaderRowMode::Picture);
    EXPECT_EQ(ReaderRowFor("zip")->Type, 1);
    EXPECT_EQ(ReaderRowFor("bz2")->Type, 4);
    EXPECT_EQ(ReaderRowFor("DST"), nullptr);   // rows hold lower case; the caller lowers
    EXPECT_EQ(ReaderRowFor("doc"), nullptr);
    // The "pat" chain: PCStitch, Pattern Maker, G-code quilting, knitting.
    ASSERT_EQ(ReaderRowFor("pat")->Steps.size(), 4u);
    EXPECT_EQ(ReaderRowFor("pat")->Steps[2].Kind, kReaderKindQuilting);
    EXPECT_EQ(ReaderRowFor("pat")->Steps[3].Kind, kReaderKindKnitting);
}

TEST_F(FileCommandsTest, FormatsWithoutAReaderAreRefusedByName) {
    const std::vector<std::string> missing = ReadersMissing();
    EXPECT_FALSE(missing.empty());
    // Pictures are read (they become patterns).
    EXPECT_EQ(std::find(missing.begin(), missing.end(), "picture"), missing.end());
    // Every step that has no reader refuses a file of its extension, naming
    // the format, and reports nothing as read.
    for (const ReaderRow& row : ReaderTable()) {
        if (row.Mode != ReaderRowMode::Single || row.Steps[0].Read) continue;
        const std::string path = dir_.file("x." + row.Extensions[0]);
        WriteFile(path, "not really a pattern");
        ImportFileName = path;
        PatternReset(false);
        const ReaderOutcome r = ReaderChoose(path, false);
        EXPECT_EQ(r.Result, 0) << path;
        EXPECT_EQ(r.TextFlag, 0) << path;
        EXPECT_NE(r.Reason.find(row.Steps[0].Format), std::string::npos) << r.Reason;
        EXPECT_NE(r.Reason.find("cannot be read yet"), std::string::npos) << r.Reason;
    }
    // An extension no row names.
    const ReaderOutcome none = ReaderChoose(dir_.file("x.abc"), false);
    EXPECT_EQ(none.Result, 0);
    EXPECT_NE(none.Reason.find("abc"), std::string::npos);
}

TEST_F(FileCommandsTest, TheErrorTrapTurnsAnyErrorIntoARefusalAndTextShowsAsText) {
    // An own file that cannot be opened: the file layer's error is the reason.
    const std::string gone = dir_.file("gone.kxpat");
    ImportFileName = gone;
    ReaderOutcome r = ReaderChoose(gone, false);
    EXPECT_EQ(r.Result, 0);
    EXPECT_EQ(r.TextFlag, 0);
    EXPECT_FALSE(r.Reason.empty());
    // A few bytes that announce a picture beyond the decoders' limit: refused
    // with the reason, not shown as text.
    const std::string png = dir_.file("a.PNG");
    ASSERT_TRUE(tmtest::RunPython("picture_bombs.py", {"bomb", "png", png}));
    ImportFileName = png;
    r = ReaderChoose(png, false);
    EXPECT_EQ(r.Result, 0);
    EXPECT_EQ(r.TextFlag, 0);
    // The loader's one sentence of a refusal: the picture's size and the
    // limit, as the underlay and the logo say it.
    EXPECT_NE(r.Reason.find("The picture \xAB" "a.PNG\xBB is too large: 65535 x 65535 pixels, where at most 100 "
                            "million pixels can be opened."),
              std::string::npos)
        << r.Reason;
    // A ".txt" file the quilting reader refuses is shown as text.
    const std::string txt = dir_.file("notes.txt");
    WriteFile(txt, "Shopping list\r\nthread, needles\r\n");
    ImportFileName = txt;
    r = ReaderChoose(txt, false);
    EXPECT_EQ(r.Result, 0);
    EXPECT_EQ(r.TextFlag, -1);
    EXPECT_EQ(r.Kind, kReaderKindQuilting);
    // Inside an extracted archive an archive is not opened.
    const std::string zip = dir_.file("inner.zip");
    WriteFile(zip, "PK\x03\x04 rest");
    ImportFileName = zip;
    r = ReaderChoose(zip, true);
    EXPECT_EQ(r.Result, 0);
    EXPECT_EQ(r.Reason, "\xAB" "inner.zip\xBB is an archive inside an archive and is not opened.");
}

// A pattern whose underlay is a PSD that makes the picture library write
// past its buffers (its bit depth 0x83), opened with File > Open: the window
// opens without the picture and says so, naming the picture as the pattern
// file names it (not by its working copy in the temporary folder); the
// program goes on. So does File > Open of the PSD itself as a picture.
TEST_F(FileCommandsTest, APatternWithADamagedPsdUnderlayOpensWithoutItAndSaysSo) {
    const std::string psd = dir_.file("work/under.psd");
    ASSERT_TRUE(tmtest::RunPython("picture_bombs.py", {"small", "psd", psd, "6", "4"}));
    std::string bytes = ReadFile(psd);
    bytes[23] = '\x83';
    WriteFile(psd, bytes);
    ftest::FileRoadLive(12, 8, 2);
    const int16_t made = ftest::FileRoadWindow(false);
    WindowTable[made].PicNames[0] = psd;
    WindowTable[made].UnderlayMode = 255;
    const std::string pattern = dir_.file("work/Underlay.kxpat");
    ObjectOfWindow(made)->ClassContentSave(pattern, 0, 0);
    ASSERT_LT(ReadFile(pattern).size(), 1000u);
    WindowSlotClear(made);
    {
        ModalCloser closer;
        ASSERT_EQ(Open(pattern), OpenOutcome::Opened) << closer.text().toStdString();
        const std::string told = QStringToAnsi(closer.text());
        EXPECT_EQ(told, "The picture \xAB" "under.psd\xBB cannot be read. The pattern was opened without it.");
        EXPECT_EQ(WindowTable[CurrentWindow].PicNames[0], "");
    }
    {
        ModalCloser closer;
        EXPECT_EQ(Open(psd), OpenOutcome::Failed);
        EXPECT_EQ(QStringToAnsi(closer.text()),
                  "Cannot read the file \xAB" + psd + "\xBB.\nThe picture \xAB" "under.psd\xBB cannot be read.");
    }
    // A sound Targa underlay while the program's reader of pictures is
    // gone: told by its name in the pattern file too.
    const std::string tga = dir_.file("work/sound.tga");
    ASSERT_TRUE(tmtest::RunPython("picture_bombs.py", {"small", "tga", tga, "6", "4"}));
    ftest::FileRoadLive(12, 8, 2);
    const int16_t second = ftest::FileRoadWindow(false);
    WindowTable[second].PicNames[0] = tga;
    const std::string kept = dir_.file("work/Kept.kxpat");
    ObjectOfWindow(second)->ClassContentSave(kept, 0, 0);
    WindowSlotClear(second);
    if (const int reader = PictureChildReaderId(); reader > 0) ::kill(reader, SIGKILL);
    const std::string readerName = PictureReaderName;
    PictureReaderName = "NoSuchPictureReader";
    ModalCloser closer;
    const OpenOutcome opened = Open(kept);
    PictureReaderName = readerName;
    ASSERT_EQ(opened, OpenOutcome::Opened);
    const std::string told = QStringToAnsi(closer.text());
    EXPECT_EQ(told.rfind("The picture \xAB" "sound.tga\xBB cannot be read: the program's reader of pictures", 0), 0u)
        << told;
    EXPECT_NE(WindowTable[CurrentWindow].PicNames[0], "");
}

// A file of an extracted archive that cannot be read is named in quotes,
// as the file outside an archive is.
TEST_F(FileCommandsTest, AFileInsideAnArchiveThatCannotBeReadIsNamedInQuotes) {
    const std::string path = dir_.file("work/inside.kxpat");
    WriteFile(path, "Threadmoor editor but nothing more");
    InsideArchive = -1;
    ModalCloser closer;
    EXPECT_EQ(Open(path), OpenOutcome::Failed);
    InsideArchive = 0;
    EXPECT_TRUE(closer.text().startsWith(QStringLiteral("Cannot read \u00ABinside.kxpat\u00BB inside the archive.")))
        << closer.text().toStdString();
}

TEST_F(FileCommandsTest, ATextFileOpensInTheTextViewerAndEntersTheRecentList) {
    const std::string txt = dir_.file("work/notes.txt");
    WriteFile(txt, "Shopping list\r\nthread, needles\r\n");
    CfgTxtEdit = 0;
    EXPECT_EQ(Open(txt), OpenOutcome::Text);
    EXPECT_EQ(RecentList[8], txt);
    EXPECT_EQ(WindowCount(), 0);
    int viewers = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<UI_RichText*>(w); v && v->Path() == txt) {
            ++viewers;
            v->close();
        }
    EXPECT_EQ(viewers, 1);
}

TEST_F(FileCommandsTest, APatFileNoReaderTakesFailsNamingEveryFormatTried) {
    const std::string pat = dir_.file("odd.pat");
    WriteFile(pat, std::string(64, '\x11'));
    ImportFileName = pat;
    const ReaderOutcome r = ReaderChoose(pat, false);
    EXPECT_EQ(r.Result, 0);
    EXPECT_NE(r.Reason.find("PCStitch"), std::string::npos) << r.Reason;
    EXPECT_NE(r.Reason.find("knitting (d4c)"), std::string::npos) << r.Reason;
}

// ---------------------------------------------------------------------------
// Saving and opening the own format

TEST_F(FileCommandsTest, SaveAsWritesTheOwnFormatThatTheDecoderReadsBack) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(12, 9, 5);
    const int16_t slot = WindowOfLive();
    // An extension no offered format writes, typed with entry 1 as the
    // dialog opened: the user is asked first, and Confirm writes ".kxpat".
    const std::string typed = dir_.file("work/Garden.pat");
    std::string asked;
    {
        auto confirm = tmtest::WhenShown<UI_AskMe>([&asked](UI_AskMe& f) {
            asked = QStringToAnsi(f.Txt->text());
            f.Btn[1]->click();
        });
        ASSERT_TRUE(SaveAsOwn(slot, typed));
    }
    EXPECT_NE(asked.find("Garden.kxpat"), std::string::npos) << asked;
    const std::string path = dir_.file("work/Garden.kxpat");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(typed)));
    EXPECT_EQ(WindowTable[slot].FileName, path);
    EXPECT_EQ(WindowTable[slot].UpdateFlags & 0x80, 0);
    EXPECT_EQ(RecentList[8], path);
    EXPECT_EQ(CfgFolderIN, dir_.file("work"));
    const QJsonObject d = Decode(path);
    EXPECT_EQ(d["Title"].toString(), "Rose garden");
    const QJsonObject body = d["Body"].toObject();
    EXPECT_EQ(body["Width"].toInt(), 12);
    EXPECT_EQ(body["Height"].toInt(), 9);
    EXPECT_EQ(body["PenCount"].toInt(), 5);
    const QJsonArray grid = body["Grid"].toArray();
    ASSERT_EQ(grid.size(), 12 * 9);
    const QJsonArray records = body["CellRecords"].toArray();
    // Cell (3, 2): its record's top-left pen is the pen written there.
    const int rec = grid[(2 - 1) * 12 + (3 - 1)].toInt();
    EXPECT_EQ(records[rec - 1].toArray()[0].toInt(), 1 + (3 * 7 + 2 * 3) % 5);
    // Nothing but the file is left beside it.
    EXPECT_EQ(QDir(QString::fromStdString(dir_.file("work"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(FileCommandsTest, OpenedOwnFileComesBackAsItWasSaved) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(20, 15, 7);
    int16_t slot = WindowOfLive();
    const std::string path = dir_.file("work/Copy.kxpat");
    ASSERT_TRUE(SaveAsOwn(slot, path));
    const std::string original = ReadFile(path);
    PatternCloseRelease(slot);
    ASSERT_EQ(WindowCount(), 0);
    RecentList.fill({});

    EXPECT_EQ(Open(path), OpenOutcome::Opened);
    const std::vector<int16_t> shown = tmtest::ShownWindows();
    ASSERT_EQ(shown.size(), 1u);
    slot = shown[0];
    // The window that shows carries the pattern's title.
    EXPECT_TRUE(EditorOfSlot(slot)->windowTitle().startsWith("Rose garden"))
        << EditorOfSlot(slot)->windowTitle().toStdString();
    EXPECT_EQ(CurrentWindow, slot);
    EXPECT_EQ(WindowTable[slot].FileName, path);
    EXPECT_EQ(WindowTable[slot].Tool, 1);
    EXPECT_EQ(RecentList[8], path);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderTemp + "/Content.tmp")));
    std::shared_ptr<c_Object> obj = ObjectOfWindow(slot);
    EXPECT_EQ(obj->Width, 20);
    EXPECT_EQ(obj->PenCount, 7);
    EXPECT_EQ(PatTitle, "Rose garden");
    // Saved again unchanged under another name, the content is the same.
    const std::string again = dir_.file("work/Again.kxpat");
    ASSERT_TRUE(SaveAsOwn(slot, again));
    EXPECT_EQ(Decode(again)["Body"].toObject()["Grid"], Decode(path)["Body"].toObject()["Grid"]);
    EXPECT_EQ(ReadFile(path), original);

    // The file the window now shows, again: a notice, no second window.
    EXPECT_EQ(WindowTable[slot].FileName, again);
    {
        ModalCloser closer;
        EXPECT_EQ(Open(again), OpenOutcome::AlreadyOpen);
        EXPECT_TRUE(closer.text().contains("already open")) << closer.text().toStdString();
    }
    EXPECT_EQ(WindowCount(), 1);
}

TEST_F(FileCommandsTest, PlacedObjectsTravelAsBlocksAndComeBackInPlacementOrder) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    LivePattern(3, 2, 1);
    const int16_t first = ObjectCreate(slot, "Rose", -1, 4, 5, 3, 2, 1, 0);
    LivePattern(2, 4, 2);
    const int16_t second = ObjectCreate(slot, "Leaf", -1, 1, 7, 2, 4, 1, 0);
    LivePattern(12, 12, 3);
    CharmPlacements = {CharmPlace{}, CharmPlace{first, 4, 5, 3, 2, 0}, CharmPlace{second, 1, 7, 2, 4, 0}};
    CharmPlacementCount = 2;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[slot].ObjIndex = doc;
    ObjectTable[first].Parent = ObjectTable[second].Parent = doc;
    const std::string path = dir_.file("work/Placed.kxpat");
    ASSERT_TRUE(SaveAsOwn(slot, path)) << SaveFailReason;
    const QJsonObject d = Decode(path);
    ASSERT_EQ(d["Blocks"].toArray().size(), 2);
    EXPECT_EQ(d["Blocks"].toArray()[0].toObject()["PosX"].toInt(), 4);
    EXPECT_EQ(d["Blocks"].toArray()[1].toObject()["Height"].toInt(), 4);
    PatternCloseRelease(slot);
    ASSERT_EQ(UsedObjects(), 0);

    ASSERT_EQ(Open(path), OpenOutcome::Opened) << LastOpenReason;
    slot = CurrentWindow;
    EXPECT_EQ(UsedObjects(), 3);
    ASSERT_EQ(CharmPlacementCount, 2);
    const CharmPlace a = CharmPlacements[1];
    const CharmPlace b = CharmPlacements[2];
    EXPECT_EQ((std::vector<int16_t>{a.X, a.Y, a.Width, a.Height}), (std::vector<int16_t>{4, 5, 3, 2}));
    EXPECT_EQ((std::vector<int16_t>{b.X, b.Y, b.Width, b.Height}), (std::vector<int16_t>{1, 7, 2, 4}));
    EXPECT_EQ(ObjectTable[a.Slot].Owner, slot);
    EXPECT_EQ(ObjectTable[b.Slot].Obj->Height, 4);
    EXPECT_EQ(ObjectOfWindow(slot)->CharmPlaceCount, 2);
    // Closing frees the window's objects with it.
    tmtest::WindowClose(slot);
    EXPECT_TRUE(tmtest::ShownWindows().empty());
    EXPECT_EQ(UsedObjects(), 0);
}

// Every message of the open road names the file, in guillemets, and has
// each of its places filled: damaged archives, an archive beyond what any
// pattern can be, one that holds no pattern, names without a reader or
// without an extension. A damaged archive offers no empty choice of files.
TEST_F(FileCommandsTest, OddAndDamagedFilesAreToldByNameWithEveryPlaceFilled) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    const std::string work = dir_.file("work");
    const std::string keepArchive = FolderArchive;
    FolderArchive = FolderTemp + "/Archive";
    QDir().mkpath(QString::fromStdString(FolderArchive));
    auto flip = [](const std::string& path, size_t at) {
        std::string b = ReadFile(path);
        b[at] = static_cast<char>(b[at] ^ 0x5A);
        WriteFile(path, b);
    };
    // A 7z whose stored data fails its checksum, one whose listing is damaged.
    WriteFile(work + "/design.pat", std::string(3000, 'p'));
    std::string log;
    ASSERT_TRUE(ProcessRun("7zz", {"a", "-mx0", work + "/crc.7z", work + "/design.pat"}, {}, 60000, &log).ok()) << log;
    ASSERT_TRUE(ProcessRun("7zz", {"a", "-mx0", work + "/head.7z", work + "/design.pat"}, {}, 60000, &log).ok()) << log;
    flip(work + "/crc.7z", 132);
    flip(work + "/head.7z", ReadFile(work + "/head.7z").size() - 20);
    // A damaged bz2, and one named without a pattern's extension.
    ASSERT_TRUE(tmtest::RunPython("make_archive.py", {"bz2", work + "/broken.pat.bz2", std::string(4000, 'q')}));
    flip(work + "/broken.pat.bz2", 40);
    ASSERT_TRUE(tmtest::RunPython("make_archive.py", {"bz2", work + "/noext.bz2", "packed"}));
    // Beyond the whole that an archive may unpack to.
    ASSERT_TRUE(tmtest::RunPython("make_archive.py", {"zip", work + "/many.zip", "a.pat=" + std::string(900, 'a'),
                                                       "b.xsp=" + std::string(900, 'b')}));
    const int64_t keepTotal = ArchiveTotalMaxBytes;
    ArchiveTotalMaxBytes = 1000;
    WriteFile(work + "/README", "no extension");
    WriteFile(work + "/notes.qqq", "no reader");
    int choices = 0;
    OpenDialogLink = [&](const OpenDialogRequest&) {
        ++choices;
        return std::string();
    };
    for (const char* name : {"crc.7z", "head.7z", "broken.pat.bz2", "noext.bz2", "many.zip", "README", "notes.qqq"}) {
        SCOPED_TRACE(name);
        ModalCloser closer;
        Open(work + "/" + name);
        const std::string told = closer.text().toStdString();
        EXPECT_NE(told.find(std::string(name) + "\u00BB"), std::string::npos) << told;
        EXPECT_NE(told.find("\u00AB"), std::string::npos) << told;
        for (size_t i = 0; i + 1 < told.size(); ++i)
            EXPECT_FALSE(told[i] == '%' && told[i + 1] >= '1' && told[i + 1] <= '9') << told;
        EXPECT_EQ(QDir(QString::fromStdString(FolderArchive)).entryList(QDir::Files).size(), 0);
    }
    // Damaged: never an empty choice of files.
    EXPECT_EQ(choices, 0);
    {
        ModalCloser closer;
        Open(work + "/noext.bz2");
        EXPECT_EQ(QStringToAnsi(closer.text()), "The archive \xABnoext.bz2\xBB holds no pattern to open.");
    }
    ArchiveTotalMaxBytes = keepTotal;
    FolderArchive = keepArchive;
}

TEST_F(FileCommandsTest, DamagedFilesOpenNothingSayWhichFileAndLeaveTheWindowsAlone) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(10, 10, 4);
    const int16_t slot = WindowOfLive();
    const std::string good = dir_.file("work/Good.kxpat");
    ASSERT_TRUE(SaveAsOwn(slot, good));
    // The unpacked content, as an uncompressed file the reader takes directly.
    std::string content;
    {
        const std::string archive = dir_.file("c.7z");
        WriteFile(archive, ReadFile(good).substr(31));
        ASSERT_TRUE(ProcessRun("7zz", {"x", "-y", "-o" + dir_.file("c"), archive}, {}, 60000).ok());
        content = ReadFile(dir_.file("c/Content.tmp"));
    }
    ASSERT_GT(content.size(), 100u);
    const int objectsBefore = UsedObjects();
    const std::string liveTitle = PatTitle;
    std::vector<std::string> damaged;
    for (size_t cut : {size_t(0), size_t(10), size_t(21), size_t(60), content.size() / 2, content.size() - 1})
        damaged.push_back(content.substr(0, cut));
    std::mt19937 rng(1234);
    for (int k = 0; k < 12; ++k) {
        std::string d = content;
        for (int j = 0; j < 6; ++j) d[21 + rng() % (d.size() - 21)] = static_cast<char>(rng());
        damaged.push_back(d);
    }
    std::string compressedCut = ReadFile(good);
    compressedCut.resize(compressedCut.size() - 20);
    damaged.push_back(compressedCut);
    int refused = 0;
    for (size_t i = 0; i < damaged.size(); ++i) {
        const std::string name = "Damaged" + std::to_string(i) + ".kxpat";
        const std::string path = dir_.file("work/" + name);
        WriteFile(path, damaged[i]);
        RecentList.fill({});
        ModalCloser closer;
        const OpenOutcome r = Open(path);
        if (r == OpenOutcome::Opened) {
            // A flip that hits only free text may still be a sound file.
            tmtest::WindowClose(CurrentWindow);
            CurrentWindow = slot;
            continue;
        }
        ++refused;
        EXPECT_EQ(r, OpenOutcome::Failed) << name;
        EXPECT_TRUE(closer.text().contains(QString::fromStdString(name))) << closer.text().toStdString();
        EXPECT_TRUE(RecentList[8].empty()) << name;
        EXPECT_EQ(WindowCount(), 1) << name;
        EXPECT_EQ(CurrentWindow, slot) << name;
        EXPECT_EQ(UsedObjects(), objectsBefore) << name;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderTemp + "/Content.tmp")));
        EXPECT_EQ(PatTitle, liveTitle) << name;
        EXPECT_EQ(PatWidth, 10) << name;
    }
    EXPECT_GE(refused, 5);
    EXPECT_EQ(WindowTable[slot].FileName, good);
}

TEST_F(FileCommandsTest, WithoutAPatternWindowTheOpenUndoesItselfAndSaysSo) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(6, 6, 2);
    const int16_t slot = WindowOfLive();
    const std::string path = dir_.file("work/W.kxpat");
    ASSERT_TRUE(SaveAsOwn(slot, path));
    PatternCloseRelease(slot);
    tmtest::WindowBuildFails fails;
    ModalCloser closer;
    EXPECT_EQ(Open(path), OpenOutcome::Failed);
    EXPECT_EQ(fails.tries(), 1);
    EXPECT_TRUE(closer.text().contains("window")) << closer.text().toStdString();
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(UsedObjects(), 0);
    EXPECT_TRUE(tmtest::ShownWindows().empty());
}

TEST_F(FileCommandsTest, AFileOfAProtectedFolderOpensReadOnlyAndSaveDoesNothing) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(5, 5, 2);
    int16_t slot = WindowOfLive();
    const std::string path = dir_.file("work/L.kxpat");
    ASSERT_TRUE(SaveAsOwn(slot, path));
    PatternCloseRelease(slot);
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner);
    const std::string bytes = ReadFile(path);
    {
        ModalCloser closer;
        EXPECT_EQ(Open(path), OpenOutcome::Opened);
        EXPECT_TRUE(closer.text().contains("read-only")) << closer.text().toStdString();
    }
    slot = CurrentWindow;
    EXPECT_EQ(WindowTable[slot].ReadOnly, -1);
    WindowFlagsSet(slot, 0x80, false);
    SaveDialogLink = [](const SaveDialogRequest&) -> std::string {
        ADD_FAILURE() << "no dialog for a read-only window";
        return {};
    };
    FileMenuClick(kFileSave);
    FileMenuClick(kFileSaveAs);
    EXPECT_EQ(ReadFile(path), bytes);
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner);
}

// ---------------------------------------------------------------------------
// Save failures and questions

TEST_F(FileCommandsTest, CancelledOrFailedSavesKeepTheChangesAndTheOldFile) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(8, 8, 3);
    const int16_t slot = WindowOfLive();
    // Cancelled dialog: nothing happens.
    SaveDialogLink = [](const SaveDialogRequest&) { return std::string(); };
    EXPECT_FALSE(PatternSaveAs(slot, true, false));
    EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
    EXPECT_TRUE(WindowTable[slot].FileName.empty());

    // A folder that cannot be written (its name is a file: not even root
    // writes there): a message, nothing written, the changes kept.
    const std::string locked = dir_.file("ro");
    WriteFile(locked, "a file, not a folder");
    {
        ModalCloser closer;
        Answer(locked + "/X.kxpat");
        EXPECT_FALSE(PatternSaveAs(slot, true, false));
        EXPECT_TRUE(closer.text().contains("could not be saved")) << closer.text().toStdString();
        EXPECT_TRUE(closer.text().contains("X.kxpat"));
    }
    EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
    EXPECT_TRUE(WindowTable[slot].FileName.empty());
    EXPECT_TRUE(RecentList[8].empty());
    EXPECT_EQ(ReadFile(locked), "a file, not a folder");

    // A full disk in the middle of the write: the old file stays whole.
    const std::string path = dir_.file("work/Full.kxpat");
    ASSERT_TRUE(SaveAsOwn(slot, path));
    const std::string before = ReadFile(path);
    LivePattern(300, 300, 40);
    const int16_t big = WindowOfLive();
    WindowTable[big].FileName = path;
    {
        ModalCloser closer;
        tmtest::FileSizeLimit limit(2000);
        ASSERT_TRUE(limit.ok());
        Answer(path);
        EXPECT_FALSE(PatternSaveAs(big, true, false));
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_NE(WindowTable[big].UpdateFlags & 0x80, 0);
    EXPECT_EQ(QDir(QString::fromStdString(dir_.file("work"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(FileCommandsTest, PlainSaveOntoAnotherPatternsFileAsksFirst) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(6, 4, 2);
    const int16_t slot = WindowOfLive();
    const std::string other = dir_.file("work/Shared.kxpat");
    WriteFile(other, "someone else's pattern");
    WindowTable[slot].FileName = dir_.file("work/Shared.dst");   // opened from a machine file
    int asked = 0;
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            ++asked;
            f.Btn[0]->click();   // Refuse
        });
        FileMenuClick(kFileSave);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFile(other), "someone else's pattern");
    EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
    {
        QString notice;
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            ++asked;
            f.Btn[1]->click();   // Confirm
        });
        auto tell = WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            for (QLabel* l : f.findChildren<QLabel*>()) notice += l->text();
            f.close();
        });
        FileMenuClick(kFileSave);
        EXPECT_TRUE(notice.contains("extension")) << notice.toStdString();
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(WindowTable[slot].FileName, other);
    EXPECT_EQ(ReadFile(other).substr(0, 17), "Threadmoor editor");
    // Its own file is saved again without a question.
    WindowFlagsSet(slot, 0x80, false);
    FileMenuClick(kFileSave);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(WindowTable[slot].UpdateFlags & 0x80, 0);
}

// Save over the window's own file after another program changed it there:
// a question, whose every answer keeps both versions safe.
TEST_F(FileCommandsTest, SaveAfterAnotherProgramChangedTheFileAsksAndKeepsBothSafe) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(6, 4, 2);
    const int16_t slot = WindowOfLive();
    const std::string path = dir_.file("work/Shared.kxpat");
    ASSERT_TRUE(SaveAsOwn(slot, path));
    // Saved again by this program alone (also from the worker): no question.
    int asked = 0;
    std::string question;
    auto answer = [&](int button) {
        return WhenShown<UI_AskMe>([&, button](UI_AskMe& f) {
            ++asked;
            question = f.Txt->text().toStdString();
            if (button < 0) QTest::keyClick(&f, Qt::Key_Escape);
            else f.Btn[static_cast<size_t>(button)]->click();
        });
    };
    // The saves finish on the worker, as in the program.
    SaveInBackground = true;
    struct Back {
        ~Back() {
            SaveJobsWait(0);
            SaveOutcomesTake(0);
            SaveInBackground = false;
        }
    } back;
    for (int i = 0; i < 3; ++i) {
        WindowFlagsSet(slot, 0x80, false);
        FileMenuClick(kFileSave);
    }
    SaveJobsWait(0);
    SaveOutcomesServe(0);
    EXPECT_EQ(asked, 0);

    // Another program writes its own version.
    const std::string theirs = "another program's version of the pattern";
    WriteFile(path, theirs);
    for (int button : {2, -1}) {   // Ignore, and closing the question: nothing is written
        WindowFlagsSet(slot, 0x80, false);
        auto watch = answer(button);
        FileMenuClick(kFileSave);
        SaveJobsWait(0);
        EXPECT_EQ(ReadFile(path), theirs);
        EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
    }
    EXPECT_EQ(asked, 2);
    EXPECT_NE(question.find("Shared.kxpat"), std::string::npos) << question;
    EXPECT_NE(question.find("another program"), std::string::npos) << question;
    {
        // Refuse: saved under another name; theirs stays.
        Answer(dir_.file("work/Mine.kxpat"));
        auto watch = answer(0);
        FileMenuClick(kFileSave);
        SaveJobsWait(0);
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(ReadFile(path), theirs);
        EXPECT_EQ(ReadFile(dir_.file("work/Mine.kxpat")).substr(0, 17), "Threadmoor editor");
        EXPECT_EQ(WindowTable[slot].FileName, dir_.file("work/Mine.kxpat"));
    }
    const std::string elsewhere = dir_.file("work/Mine.kxpat");
    {
        // The other program changes that one too: Confirm replaces it.
        WriteFile(elsewhere, theirs);
        auto watch = answer(1);
        WindowFlagsSet(slot, 0x80, false);
        FileMenuClick(kFileSave);
        SaveJobsWait(0);
        EXPECT_EQ(asked, 4);
        EXPECT_EQ(ReadFile(elsewhere).substr(0, 17), "Threadmoor editor");
        EXPECT_EQ(WindowTable[slot].UpdateFlags & 0x80, 0);
    }
    // From now on the file is as this program left it: no question.
    FileMenuClick(kFileSave);
    FileMenuClick(kFileSave);
    SaveJobsWait(0);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(ReadFile(path), theirs);
}

// Another program's change that keeps the file, its size and the second of
// its time (it rewrote one byte in place at once): Save still sees it and
// asks; the answer Ignore writes nothing.
TEST_F(FileCommandsTest, SaveSeesAChangeOfTheSameSizeWithinTheSameSecond) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(6, 4, 2);
    const int16_t slot = WindowOfLive();
    const std::string path = dir_.file("work/Same.kxpat");
    ASSERT_TRUE(SaveAsOwn(slot, path));
    struct stat ours {};
    ASSERT_EQ(::stat(path.c_str(), &ours), 0);
    std::string theirs = ReadFile(path);
    ASSERT_GT(theirs.size(), 40u);
    theirs[theirs.size() / 2] = static_cast<char>(theirs[theirs.size() / 2] ^ 0x20);
    {
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(theirs.data(), 1, theirs.size(), f), theirs.size());
        ASSERT_EQ(std::fclose(f), 0);
    }
    // Its time in the same second as ours, another fraction of it.
    const struct timespec times[2] = {ours.st_atim,
                                      {ours.st_mtim.tv_sec, (ours.st_mtim.tv_nsec + 500'000'000) % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    ASSERT_EQ(now.st_ino, ours.st_ino);
    ASSERT_EQ(now.st_size, ours.st_size);
    ASSERT_EQ(now.st_mtim.tv_sec, ours.st_mtim.tv_sec);
    if (now.st_mtim.tv_nsec == ours.st_mtim.tv_nsec) GTEST_SKIP() << "the file system keeps no fractions of seconds";

    int asked = 0;
    std::string question;
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            ++asked;
            question = f.Txt->text().toStdString();
            f.Btn[2]->click();   // Ignore
        });
        WindowFlagsSet(slot, 0x80, false);
        FileMenuClick(kFileSave);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_NE(question.find("another program"), std::string::npos) << question;
    EXPECT_EQ(ReadFile(path), theirs);
    EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
}

TEST_F(FileCommandsTest, BackupCopyAndTheProgramFolderRefusal) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(4, 4, 2);
    const int16_t slot = WindowOfLive();
    const std::string path = dir_.file("work/B.kxpat");
    ASSERT_TRUE(SaveAsOwn(slot, path));
    const std::string first = ReadFile(path);
    CfgMkBackup = -1;
    PatTitle = "Second";
    ObjectOfWindow(slot)->ClassSetTitle("Second");
    FileMenuClick(kFileSave);
    EXPECT_EQ(ReadFile(dir_.file("work/B.kxbpt")), first);
    EXPECT_NE(ReadFile(path), first);
    // Never into the program's folder, nothing else changes.
    RecentList.fill({});
    ModalCloser closer;
    Answer(FolderProgram + "/P.kxpat");
    EXPECT_FALSE(PatternSaveAs(slot, true, false));
    EXPECT_TRUE(closer.text().contains("cannot be saved in the folder")) << closer.text().toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderProgram + "/P.kxpat")));
    EXPECT_TRUE(RecentList[8].empty());
    EXPECT_EQ(WindowTable[slot].FileName, path);
}

// A backup copy that cannot be written (a folder stands at its place) stops
// the save before the file: the notice names the copy in the language's
// words, the file keeps the pattern saved before and the window stays
// changed.
TEST_F(FileCommandsTest, ABackupCopyThatCannotBeWrittenIsToldAndTheFileIsKept) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(4, 4, 2);
    const int16_t slot = WindowOfLive();
    const std::string path = dir_.file("work/C.kxpat");
    ASSERT_TRUE(SaveAsOwn(slot, path));
    const std::string first = ReadFile(path);
    const std::string backup = dir_.file("work/C.kxbpt");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(backup + "/inside")));
    CfgMkBackup = -1;
    PatTitle = "Second";
    ObjectOfWindow(slot)->ClassSetTitle("Second");
    WindowFlagsSet(slot, 0x80, false);
    {
        ModalCloser closer;
        FileMenuClick(kFileSave);
        const QString told = closer.text();
        // The language's text up to the system's words.
        std::string copy = LangText(TextId(0x3862), Quoted(backup, true), "\x01");
        ASSERT_NE(copy.find('\x01'), std::string::npos);
        copy.resize(copy.find('\x01'));
        EXPECT_TRUE(told.contains(AnsiToQString(copy))) << told.toStdString();
    }
    EXPECT_EQ(ReadFile(path), first);
    EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
    CfgMkBackup = 0;
}

// Save as opens in the folder of the last open or save while it is there and
// is not the program's own; else in the documents folder, else the home
// folder: never in the folder the program was started from.
TEST_F(FileCommandsTest, SaveAsOpensInTheLastFolderOrTheUsersNeverTheProgramsOrTheCurrentOne) {
    LivePattern(4, 4, 2);
    const int16_t slot = WindowOfLive();
    const QByteArray home = qgetenv("HOME");
    const std::string user = dir_.file("home");
    QDir().mkpath(QString::fromStdString(user));
    qputenv("HOME", QByteArray::fromStdString(user));
    QDir().mkpath(QString::fromStdString(FolderProgram + "/Designs"));
    const QString started = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(FolderProgram));
    struct Case {
        std::string folderIN;
        bool documents;   // the home tree has its documents folder
        std::string want;
    };
    const std::vector<Case> cases = {
        {dir_.file("work"), false, dir_.file("work")},
        {"", false, user},
        {FolderProgram + "/Designs", false, user},
        {FolderProgram, true, user + "/Documents"},
        {dir_.file("gone"), true, user + "/Documents"},
        {"", true, user + "/Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderIN);
        if (c.documents) QDir().mkpath(QString::fromStdString(user + "/Documents"));
        CfgFolderIN = c.folderIN;
        Answer("");
        EXPECT_FALSE(PatternSaveAs(slot, true, false));
        EXPECT_EQ(lastSaveRequest_.Folder, c.want);
    }
    // The system's dialog opens in the home folder when the folder it is
    // given is not there.
    {
        SaveDialogLink = nullptr;
        CfgFolderIN = dir_.file("gone");
        QString opened;
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < 200 && !qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); ++i) {
                QCoreApplication::processEvents();
                QThread::msleep(10);
            }
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                opened = d->directory().absolutePath();
                d->reject();
            }
        });
        int32_t factor = 4;
        EXPECT_EQ(FileSaveDialogList(nullptr, dir_.file("gone"), std::string("Patterns\0*.kxpat\0", 17), 1, factor,
                                     "P", "Save"),
                  dir_.file("gone"));
        EXPECT_EQ(opened.toStdString(), user);
    }
    QDir::setCurrent(started);
    qputenv("HOME", home);
}

TEST_F(FileCommandsTest, SaveAsOffersOnlyBuiltWritersAndARefusedExportStaysOutOfTheRecentList) {
    LivePattern(10, 10, 3);
    const int16_t slot = WindowOfLive();
    SaveDialogLink = [this](const SaveDialogRequest& r) {
        lastSaveRequest_ = r;
        return std::string();
    };
    PatternSaveAs(slot, true, false);
    // Cross stitch: the own format, XSPro and StitchCraft.
    std::vector<std::string> parts;
    for (size_t p = 0, q; (q = lastSaveRequest_.Filter.find('\0', p)) != std::string::npos; p = q + 1)
        parts.push_back(lastSaveRequest_.Filter.substr(p, q - p));
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[1], "*.kxpat");
    EXPECT_EQ(parts[3], "*.xsp");
    EXPECT_EQ(parts[5], "*.scc");

    // XSPro export: written, window path follows, notice names the format.
    const std::string xsp = dir_.file("work/X.xsp");
    {
        ModalCloser closer;
        Answer(dir_.file("work/X.kxpat"), 2);
        EXPECT_TRUE(PatternSaveAs(slot, true, false)) << SaveFailReason;
        EXPECT_TRUE(closer.text().contains("XSPro")) << closer.text().toStdString();
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(xsp)));
    EXPECT_EQ(WindowTable[slot].FileName, xsp);
    EXPECT_EQ(CfgFiltrOUT[0], 10);

    // Too many pens for XSPro: refused, nothing written, not in the recent list.
    LivePattern(10, 10, 220);
    const int16_t many = WindowOfLive();
    RecentList.fill({});
    {
        ModalCloser closer;
        Answer(dir_.file("work/Many.xsp"), 2);
        EXPECT_FALSE(PatternSaveAs(many, true, false));
        EXPECT_TRUE(closer.text().contains("cannot hold")) << closer.text().toStdString();
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir_.file("work/Many.xsp"))));
    EXPECT_TRUE(RecentList[8].empty());
}

TEST_F(FileCommandsTest, FormatCapacityLimitsAreInclusiveAsWritten) {
    struct Case {
        int16_t kind, sub, w, h, pens;
        bool fits;
    };
    const Case cases[] = {
        {1, 0, 999, 999, 200, true}, {1, 0, 999, 999, 201, false}, {1, 0, 1000, 10, 5, false},
        {2, 0, 10, 10, 149, true},   {2, 0, 10, 10, 150, false},   {3, 0, 10, 10, 255, true},
        {5, 0, 10, 10, 219, true},   {5, 0, 10, 10, 220, false},   {6, 0, 4000, 4000, 999, true},
        {7, 0, 179, 200, 3, true},   {7, 0, 180, 100, 3, false},   {7, 0, 10, 10, 4, false},
        {8, 5, 10, 10, 16, true},    {8, 5, 10, 10, 17, false},    {8, 1, 10, 10, 300, true},
        {8, 6, 10, 10, 999, true},   {0, 0, 1, 1, 1, false},       {9, 0, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        PatWidth = c.w;
        PatHeight = c.h;
        PenCount = c.pens;
        EXPECT_EQ(FormatCanHold(c.kind, c.sub), c.fits) << c.kind << " " << c.w << "x" << c.h << " " << c.pens;
    }
    PatternReset(false);
}

// ---------------------------------------------------------------------------
// Foreign files

// A machine file whose header counts differ from its data opens with what
// it holds, and the user is told; one that holds no stitches is refused with
// that reason and opens no window.
TEST_F(FileCommandsTest, AMachineFileThatDisagreesWithItsHeaderOpensWithANotice) {
    const std::string layout = dir_.file("stx.json");
    WriteFile(layout, R"({"count": 5, "events": [["stitch", 10, 10], ["stitch", 20, 0]]})");
    const std::string stx = dir_.file("work/Counted.stx");
    std::string out;
    ASSERT_TRUE(tmtest::RunPython("emb_encode.py", {"stx", stx, layout}, &out)) << out;
    {
        ModalCloser closer;
        EXPECT_EQ(Open(stx), OpenOutcome::Opened) << LastOpenReason;
        EXPECT_TRUE(closer.text().contains("Counted.stx")) << closer.text().toStdString();
        EXPECT_TRUE(closer.text().contains("holds 2")) << closer.text().toStdString();
    }
    EXPECT_EQ(ObjectOfWindow(CurrentWindow)->EmbStitchCount, 2);
    EXPECT_FALSE(LastOpenNotice.empty());

    WriteFile(layout, R"({"events": []})");
    const std::string empty = dir_.file("work/Empty.stx");
    ASSERT_TRUE(tmtest::RunPython("emb_encode.py", {"stx", empty, layout}, &out)) << out;
    const std::vector<int16_t> windows = tmtest::ShownWindows();
    {
        ModalCloser closer;
        EXPECT_EQ(Open(empty), OpenOutcome::Failed);
        EXPECT_TRUE(closer.text().contains("holds no stitches")) << closer.text().toStdString();
    }
    EXPECT_EQ(tmtest::ShownWindows(), windows);
}

TEST_F(FileCommandsTest, AMachineFileOpensWithTheColourPickerAndAnUnbuiltFormatIsRefused) {
    const std::string layout = dir_.file("dst.json");
    WriteFile(layout, R"({"events": [["stitch", 10, 10], ["stitch", 20, 0], ["color"], ["stitch", 0, 15]]})");
    const std::string dst = dir_.file("work/Bird.DST");
    std::string out;
    ASSERT_TRUE(tmtest::RunPython("emb_encode.py", {"dst", dst, layout}, &out)) << out;
    {
        ModalCloser closer;
        EXPECT_EQ(Open(dst), OpenOutcome::Opened) << closer.text().toStdString() << LastOpenReason;
    }
    const int16_t slot = CurrentWindow;
    ASSERT_EQ(tmtest::ShownWindows(), std::vector<int16_t>{slot});
    EXPECT_EQ(WindowTable[slot].Tool, 14);
    EXPECT_EQ(WindowTable[slot].FileName, dst);
    EXPECT_FLOAT_EQ(PatZoom, KindFactor(kReaderKindMachine));
    EXPECT_GT(ObjectOfWindow(slot)->EmbStitchCount, 0);
    EXPECT_EQ(RecentList[8], dst);

    // A format whose reader is not built: refused by name, out of the recent list.
    const std::string xsd = dir_.file("work/Old.xsd");
    WriteFile(xsd, std::string(200, 'x'));
    RecentList[8] = xsd;
    {
        ModalCloser closer;
        EXPECT_EQ(Open(xsd), OpenOutcome::Failed);
        EXPECT_TRUE(closer.text().contains("Pattern Maker")) << closer.text().toStdString();
        EXPECT_TRUE(closer.text().contains("Old.xsd"));
    }
    EXPECT_NE(RecentList[8], xsd);
    EXPECT_EQ(WindowCount(), 1);
}

// ---------------------------------------------------------------------------
// Recent files, the dialog, Exit

TEST_F(FileCommandsTest, RecentFilesThatVanishedAreSaidAndDroppedAndClearingAsks) {
    const std::string gone = dir_.file("work/Gone.kxpat");
    RecentList[8] = gone;
    RecentList[9] = dir_.file("work/Other.kxpat");
    RecentList[0] = "01" + dir_.file("work");
    {
        ModalCloser closer;
        FileMenuClick(kFileRecentFirst);
        EXPECT_TRUE(closer.text().contains("no longer exists")) << closer.text().toStdString();
    }
    EXPECT_EQ(RecentList[8], dir_.file("work/Other.kxpat"));
    EXPECT_EQ(WindowCount(), 0);
    // Clearing: No keeps the list, Yes empties the files and not the folders.
    {
        auto watch = WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[0]->click(); });
        FileMenuClick(kFileRecentClear);
    }
    EXPECT_FALSE(RecentList[8].empty());
    {
        auto watch = WhenShown<UI_AskMe>([](UI_AskMe& f) { f.Btn[1]->click(); });
        FileMenuClick(kFileRecentClear);
    }
    EXPECT_TRUE(RecentList[8].empty());
    EXPECT_TRUE(RecentChanged[1]);
    EXPECT_EQ(RecentList[0], "01" + dir_.file("work"));
}

TEST_F(FileCommandsTest, TheOpenDialogSetsTheFolderAndItsCancelChangesNothing) {
    OpenDialogRequest seen;
    OpenDialogLink = [&](const OpenDialogRequest& r) {
        seen = r;
        return std::string();
    };
    FileMenuClick(kFileOpen);
    EXPECT_EQ(LastOpenOutcome, OpenOutcome::Cancelled);
    EXPECT_EQ(seen.Folder, dir_.file("work"));
    EXPECT_TRUE(RecentList[0].empty());
    // Recover lists backup patterns of the Recover folder and keeps FilterIN.
    CfgFilterIN = 3;
    FileMenuClick(kFileRecover);
    EXPECT_EQ(seen.Folder, FolderRecover);
    EXPECT_NE(seen.Filter.find("*.kxbpt"), std::string::npos);
    EXPECT_EQ(CfgFilterIN, 3);
    EXPECT_EQ(CfgFolderIN, dir_.file("work"));
    // A chosen file that no reader takes: the folder is remembered.
    const std::string odd = dir_.file("work/a.qqq");
    WriteFile(odd, "x");
    OpenDialogLink = [&](const OpenDialogRequest&) {
        FilterIndexChosen = 2;
        return odd;
    };
    ModalCloser closer;
    FileMenuClick(kFileOpen);
    EXPECT_EQ(LastOpenOutcome, OpenOutcome::Failed);
    EXPECT_EQ(CfgFilterIN, 2);
    EXPECT_EQ(RecentList[0], "02" + dir_.file("work"));
}

// Open more... > Open sample...: the dialog in the samples' folder lists the
// samples of every kind, the machine design too; the open dialog's own
// filter is put back afterwards.
TEST_F(FileCommandsTest, TheSampleDialogListsASampleOfEveryKind) {
    const std::string saved = FolderDesigns;
    FolderDesigns = std::string(TM_SOURCE_DIR) + "/resources/Designs";
    OpenDialogRequest seen;
    OpenDialogLink = [&](const OpenDialogRequest& r) {
        seen = r;
        return std::string();
    };
    CfgFilterIN = 3;
    FileMoreClick(0);
    FolderDesigns = saved;
    EXPECT_EQ(seen.Folder, std::string(TM_SOURCE_DIR) + "/resources/Designs");
    ASSERT_EQ(seen.FilterIndex, 1);
    // The first entry of the list: its description, a NUL, its patterns.
    const size_t nul = seen.Filter.find('\0');
    ASSERT_NE(nul, std::string::npos);
    const std::string patterns = seen.Filter.substr(nul + 1, seen.Filter.find('\0', nul + 1) - nul - 1);
    const QStringList listed = QDir(QString::fromStdString(seen.Folder))
                                   .entryList(QString::fromStdString(patterns).split(u';'), QDir::Files);
    for (const char* sample : {"Strawberry.kxpat", "Knitted heart.kxpat", "Machine star.dst"})
        EXPECT_TRUE(listed.contains(QString::fromLatin1(sample))) << sample << " is not listed by " << seen.Filter;
    EXPECT_EQ(CfgFilterIN, 3);
    EXPECT_EQ(CfgFolderIN, dir_.file("work"));
}

TEST_F(FileCommandsTest, ExitWithAModifiedPatternAsksAndStopsWhenTheSaveIsCancelled) {
    if (!HaveArchiver()) GTEST_SKIP() << "7zz is not installed";
    LivePattern(5, 5, 2);
    const int16_t slot = WindowOfLive();
    int asked = 0;
    int16_t code = -99;
    // Yes, then the save dialog is cancelled: the window stays, no exit.
    SaveDialogLink = [](const SaveDialogRequest&) { return std::string(); };
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            ++asked;
            code = DialogKind;
            f.Btn[1]->click();
        });
        EXPECT_FALSE(ExitRun());
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ShuttingDown, 0);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_NE(WindowTable[slot].UpdateFlags & 0x80, 0);
    // Yes and a save: written, then the program may end.
    const std::string path = dir_.file("work/Exit.kxpat");
    Answer(path);
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            ++asked;
            f.Btn[1]->click();
        });
        EXPECT_TRUE(ExitRun());
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ReadFile(path).substr(0, 17), "Threadmoor editor");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(ShuttingDown, -1);
    // The save on closing offers the own format alone.
    EXPECT_EQ(lastSaveRequest_.Filter.find("xsp"), std::string::npos);
}

TEST_F(FileCommandsTest, ExitWithoutChangesAsksNothingAndAnsweringNoDiscardsOnlyWhenSaid) {
    LivePattern(5, 5, 2);
    WindowOfLive();
    WindowFlagsClear(CurrentWindow, 0x80);
    LivePattern(3, 3, 1);
    WindowOfLive();   // modified
    int asked = 0;
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            ++asked;
            f.Btn[0]->click();   // No: close without saving
        });
        EXPECT_TRUE(ExitRun());
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(UsedObjects(), 0);
}

} // namespace

TEST_F(FileCommandsTest, AClosingQuestionLeftOrNeverShownKeepsTheChanges) {
    LivePattern(8, 8, 3);
    const int16_t slot = WindowOfLive();
    WindowFlagsSet(slot, 128, false);
    // The question cannot open (the busy counter is full): no answer, the
    // window and its changes stay.
    const int16_t busy = BusyCounter;
    BusyCounter = 32767;
    EXPECT_FALSE(PatternCloseQuery(slot, true));
    EXPECT_FALSE(PatternCloseQuery(slot, false));
    BusyCounter = busy;
    EXPECT_NE(WindowTable[slot].UpdateFlags & 128, 0);
    // Escape on the user's close question is its cancel, never "do not save";
    // so is Escape or the close box on the two-button question that Exit
    // asks.
    for (const bool userClose : {true, false})
        for (const bool closeBox : {false, true}) {
            SCOPED_TRACE(testing::Message() << (userClose ? "close" : "exit") << (closeBox ? " close box" : " Escape"));
            auto watch = WhenShown<UI_AskMe>([closeBox](UI_AskMe& f) {
                if (closeBox) f.close();
                else QTest::keyClick(&f, Qt::Key_Escape);
            });
            EXPECT_FALSE(PatternCloseQuery(slot, userClose));
            watch->stop();
            EXPECT_NE(WindowTable[slot].UpdateFlags & 128, 0);
            EXPECT_TRUE(WindowIfUsed(slot));
        }
    // Exit stops while the window stays.
    auto watch = WhenShown<UI_AskMe>([](UI_AskMe& f) { QTest::keyClick(&f, Qt::Key_Escape); });
    EXPECT_FALSE(ExitRun());
    watch->stop();
    EXPECT_TRUE(WindowIfUsed(slot));
    EXPECT_EQ(ShuttingDown, 0);
}

// The simple interface keeps one window: Open closes the current one first.
// When the user cancels that closing, nothing is opened and the window keeps
// its changes.
TEST_F(FileCommandsTest, TheSimpleInterfaceOpensNothingWhenTheClosingIsCancelled) {
    LivePattern(8, 8, 3);
    const int16_t slot = WindowOfLive();
    const std::string other = dir_.file("work/other.kxpat");
    ASSERT_EQ(SaveAsOwn(slot, other), 1);
    LivePattern(6, 6, 2);
    const int16_t mine = WindowOfLive();   // a second, changed window to be closed
    WindowTable[slot].FileName.clear();
    WindowTable[slot].OwnFile.clear();
    CfgTinyGUI = -1;
    CurrentWindow = mine;
    auto watch = WhenShown<UI_AskMe>([](UI_AskMe& f) { QTest::keyClick(&f, Qt::Key_Escape); });
    EXPECT_EQ(Open(other), OpenOutcome::Cancelled);
    watch->stop();
    CfgTinyGUI = 0;
    EXPECT_TRUE(tmtest::ShownWindows().empty());
    EXPECT_TRUE(WindowIfUsed(mine));
    EXPECT_NE(WindowTable[mine].UpdateFlags & 0x80, 0);
    EXPECT_EQ(WindowCount(), 2);
}

// File > Copy to clipboard: without a view to take (no pattern window shows
// the pattern) the user is told that it could not be copied and the
// clipboard keeps what the user had put there; with the window shown the
// clipboard gets the picture of its canvas and the frame around it, on the
// chosen background.
TEST_F(FileCommandsTest, CopyToClipboardCopiesTheViewOrLeavesTheClipboardAsItWas) {
    LivePattern(8, 8, 3);
    for (int32_t y = 1; y <= 8; ++y)
        for (int32_t x = 1; x <= 8; ++x) CellGrid(x, y) = 1;
    const int16_t slot = WindowOfLive();
    QClipboard* cb = QGuiApplication::clipboard();
    ASSERT_NE(cb, nullptr);
    cb->setText(QStringLiteral("the user's own text"));
    std::string told;
    auto tell = WhenShown<UI_TellMe>([&](UI_TellMe& f) {
        for (QLabel* l : f.findChildren<QLabel*>()) told += QStringToAnsi(l->text());
        f.close();
    });
    FileClipboardClick(0);
    tell->stop();
    EXPECT_EQ(cb->text(), QStringLiteral("the user's own text"));
    EXPECT_NE(told.find("Rose garden"), std::string::npos) << told;
    EXPECT_NE(told.find("could not be copied"), std::string::npos) << told;

    // The window shown: its canvas with the frame goes to the clipboard.
    ASSERT_TRUE(PatternWindowShow(slot));
    UI_Editor* f = EditorOfSlot(slot);
    ASSERT_NE(f, nullptr);
    f->resize(700, 500);
    QCoreApplication::processEvents();
    auto obj = ObjectOfWindowIfAny(slot);
    ASSERT_TRUE(obj);
    const int fw = static_cast<int>(obj->ClassGetFrameCorner(0) / TwipsPerPixelX);
    const int fh = static_cast<int>(obj->ClassGetFrameCorner(1) / TwipsPerPixelY);
    told.clear();
    auto tell2 = WhenShown<UI_TellMe>([&](UI_TellMe& m) {
        for (QLabel* l : m.findChildren<QLabel*>()) told += QStringToAnsi(l->text());
        m.close();
    });
    FileClipboardClick(0);
    tell2->stop();
    const QImage shot = cb->image();
    ASSERT_FALSE(shot.isNull()) << told;
    EXPECT_EQ(told.find("could not be copied"), std::string::npos) << told;
    const QRect canvas(f->Prv->mapTo(f, QPoint(0, 0)), f->Prv->size());
    EXPECT_EQ(shot.size(), canvas.adjusted(-fw, -fh, fw, fh).intersected(f->rect()).size());
    // The pattern's first pen fills the cells: its colour is in the picture.
    const QColor pen = ToQColor(Pens[1].Colors[0]);
    int found = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if (shot.pixelColor(x, y) == pen) ++found;
    EXPECT_GT(found, 10);
    WindowFlagsClear(slot, 0x80);
    f->CloseFromProgram();
    QCoreApplication::processEvents();
}
