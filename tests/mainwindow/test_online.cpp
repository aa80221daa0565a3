// Downloads, the update list, the lesson lists and the online pattern
// library, served by a small HTTP server on the loopback address.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>

#include "FileRoadSupport.h"
#include "StandInReader.h"
#include "TestSupport.h"
#include "WindowSupport.h"

#include "core/UI_AskMe.h"
#include "core/UI_TellMe.h"
#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_NetHosts.h"
#include "core/c_Paths.h"
#include "pattern/c_Object.h"
#include "core/c_Registry.h"
#include "mainwindow/UI_DwnLoad.h"
#include "mainwindow/UI_Vorudedudazove.h"
#include "mainwindow/b_Download.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_HandlerLinks.h"
#include "mainwindow/b_MenuCommands.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "output/rw_PDF.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/NetModule.h"
#include "platform/RegistryStore.h"

using namespace tme;

namespace {

// The test's own server over a folder of fixtures, stopped with the test.
class FixtureServer {
public:
    explicit FixtureServer(const std::string& folder) {
        proc_.setProgram("python3");
        proc_.setArguments({QString(TM_TEST_TOOLS) + "/http_fixture.py", QString::fromStdString(folder)});
        proc_.start();
        if (!proc_.waitForStarted(5000)) return;
        QElapsedTimer t;
        t.start();
        while (port_ == 0 && t.elapsed() < 10000) {
            proc_.waitForReadyRead(200);
            const QString line = QString::fromUtf8(proc_.readLine()).trimmed();
            if (line.startsWith("PORT ")) port_ = line.mid(5).toInt();
        }
    }
    ~FixtureServer() {
        proc_.kill();
        proc_.waitForFinished(3000);
    }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    QProcess proc_;
    int port_ = 0;
};

class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {FolderTemp, FolderLinks, FolderCyber, FolderLessons, CfgSiteHost, CfgCyberHost};
        FolderTemp = dir_.file("temp");
        FolderLinks = dir_.file("links");
        FolderCyber = dir_.file("cyber");
        FolderLessons = dir_.file("lessons");
        for (const std::string& f : {FolderTemp, FolderLinks, FolderCyber, FolderLessons, dir_.file("site")})
            QDir().mkpath(QString::fromStdString(f));
        SetRegistryStorePath(dir_.file("Registry.ini"));
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        LangLoad();
        DownloadTimeoutMs = 30000;
        DownloadMaxBytes = 64LL * 1024 * 1024;
        LibRecords.clear();
        CfgCyberSrt = 0;
        CfgCyberCat.clear();
        CfgCyberAut.clear();
        CfgCyberRtn = 0;
    }
    void TearDown() override {
        FolderTemp = saved_[0];
        FolderLinks = saved_[1];
        FolderCyber = saved_[2];
        FolderLessons = saved_[3];
        CfgSiteHost = saved_[4];
        CfgCyberHost = saved_[5];
        DownloadTimeoutMs = 30000;
        DownloadMaxBytes = 64LL * 1024 * 1024;
        SetRegistryStorePath(std::string());
        LibRecords.clear();
        LessonTable.clear();
    }
    void Site(const std::string& name, const std::string& bytes) {
        const std::string path = dir_.file("site/" + name);
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
        tmtest::WriteFile(path, bytes);
    }
    tmtest::TempDir dir_;
    std::vector<std::string> saved_;
};

std::string UpdRecord(int product, int version, const std::string& extra, const std::string& en) {
    tmtest::Out o;
    o.i16(product).i32(version).i16(static_cast<int>(extra.size())).raw(extra).s16(en).s16("fr " + en).s16("x").s16("");
    return o.b;
}

TEST(UpdateList, NewerRecordsOfTheEditorCountAndTheLastWins) {
    const std::string digest(32, 'a');
    tmtest::Out size4;
    size4.i32(1234);
    tmtest::Out size40;
    size40.i32(777).raw(digest).raw("skip");
    struct Case {
        std::string records;
        int count;
        bool newer;
        std::string version;
        int32_t size;
        std::string digest;
    } cases[] = {
        {UpdRecord(11, 14700, "", "same"), 1, false, "", 0, ""},
        {UpdRecord(12, 14900, "", "other"), 1, false, "", 0, ""},
        {UpdRecord(11, 14800, "", "a") + UpdRecord(11, 14900, size4.b, " b "), 2, true, "1.49.00", 1234, ""},
        {UpdRecord(11, 14801, size40.b, "c"), 1, true, "1.48.01", 777, digest},
    };
    for (const Case& c : cases) {
        tmtest::Out list;
        list.i16(c.count).raw(c.records);
        EXPECT_EQ(UpdateListParse(list.b), c.newer);
        EXPECT_EQ(UpdateVersionText, c.newer ? c.version : UpdateVersionText);
        if (c.newer) {
            EXPECT_EQ(DownloadSize, c.size);
            EXPECT_EQ(UpdateDigest, c.digest);
        }
    }
    EXPECT_EQ(UpdateNotesEn, "c");
    // A truncated list is no list.
    tmtest::Out cut;
    cut.i16(2).raw(UpdRecord(11, 14900, "", "a"));
    EXPECT_FALSE(UpdateListParse(cut.b));
    EXPECT_FALSE(UpdateListParse(std::string("\x05", 1)));
}

TEST(UpdateList, AddressesAndNumbers) {
    EXPECT_EQ(UrlHttpPrefix("host/a", true), "http://host/a");
    EXPECT_EQ(UrlHttpPrefix("http://host", true), "http://host");
    EXPECT_EQ(UrlHttpPrefix("https://host", true), "https://host");
    EXPECT_EQ(UrlHttpPrefix("HTTP://host", true), "http://HTTP://host");
    EXPECT_EQ(UrlHttpPrefix("http://host", false), "host");
    EXPECT_EQ(NumberGroups(1234567), "1 234 567");
    EXPECT_EQ(NumberGroups(999), "999");
    EXPECT_EQ(NumberGroups(1000), "1 000");
}

TEST_F(OnlineTest, DownloadsReplaceTheirTargetOnlyWhenWhole) {
    Site("file.bin", std::string(5000, 'z'));
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    const std::string target = dir_.file("temp/target.bin");
    ASSERT_TRUE(InternetDownloadFile(server.base() + "/file.bin", target, false));
    EXPECT_EQ(tmtest::ReadFile(target), std::string(5000, 'z'));
    tmtest::WriteFile(target, "kept");
    // Missing file, error status, oversized with and without a length, a
    // foreign scheme and, offline, a host beyond the loopback: each fails
    // and leaves the target as it was and nothing beside it.
    DownloadMaxBytes = 1000;
    for (const std::string& address :
         {server.base() + "/missing.bin", server.base() + "/status/500", server.base() + "/status/302", server.base() + "/status/204",
          server.base() + "/file.bin",
          server.base() + "/stream/file.bin", std::string("ftp://127.0.0.1/file.bin"),
          std::string("http://www.example.org/file.bin")}) {
        EXPECT_FALSE(InternetDownloadFile(address, target, false)) << address;
        EXPECT_FALSE(DownloadLastError.empty()) << address;
        EXPECT_EQ(tmtest::ReadFile(target), "kept") << address;
        EXPECT_EQ(QDir(QString::fromStdString(dir_.file("temp"))).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << address;
    }
    // A slow answer ends at the time limit.
    DownloadMaxBytes = 64LL * 1024 * 1024;
    DownloadTimeoutMs = 500;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(InternetDownloadFile(server.base() + "/slow/file.bin", target, false));
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(tmtest::ReadFile(target), "kept");
}

// The transfers' library tells what each answer said: its status, the
// length its header gives, and how it ended (whole, with an error, at the
// time limit, ended by the caller).
TEST_F(OnlineTest, TheTransfersLibraryTellsHowEachAnswerEnded) {
    Site("file.bin", std::string(5000, 'z'));
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    const NetCalls* net = NetModule();
    ASSERT_NE(net, nullptr);
    const struct {
        const char* Path;
        int TimeoutMs;
        bool Abort;
        int Status;
        qint64 Length;
        std::vector<NetError> Errors;
        qsizetype Bytes;
    } cases[] = {
        {"/file.bin", 5000, false, 200, 5000, {NetError::None}, 5000},
        {"/stream/file.bin", 5000, false, 200, -1, {NetError::None}, 5000},
        {"/status/500", 5000, false, 500, -2, {NetError::Other}, -1},
        {"/slow/file.bin", 300, false, 0, -2, {NetError::Timeout, NetError::Cancelled}, 0},
        {"/slow/file.bin", 5000, true, 0, -2, {NetError::Cancelled}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        QIODevice* reply = net->Get(QUrl(QString::fromStdString(server.base() + c.Path)), c.TimeoutMs,
                                    QStringLiteral("ThreadmoorEdt"));
        ASSERT_NE(reply, nullptr);
        QByteArray body;
        qint64 length = -3;
        QEventLoop loop;
        QObject::connect(reply, &QIODevice::readyRead, &loop, [&] { body += reply->readAll(); });
        net->On(reply, NetEvent::MetaDataChanged, &loop, [&] { length = net->ContentLength(reply); });
        net->On(reply, NetEvent::Finished, &loop, [&] { loop.quit(); });
        if (c.Abort) QTimer::singleShot(200, &loop, [&] { net->Abort(reply); });
        QElapsedTimer clock;
        clock.start();
        if (!net->IsFinished(reply)) loop.exec();
        EXPECT_LT(clock.elapsed(), 2500);
        EXPECT_TRUE(net->IsFinished(reply));
        body += reply->readAll();
        EXPECT_EQ(net->HttpStatus(reply), c.Status);
        // -2: any length (the error page's own).
        if (c.Length != -2) EXPECT_EQ(length, c.Length);
        const NetError error = net->Error(reply);
        EXPECT_NE(std::find(c.Errors.begin(), c.Errors.end(), error), c.Errors.end()) << static_cast<int>(error);
        if (c.Bytes >= 0) EXPECT_EQ(body.size(), c.Bytes);
        reply->deleteLater();
    }
}

TEST_F(OnlineTest, LessonListsFallBackAndMarkPendingItems) {
    const std::string en = LangText(TextId(0x0FFF));
    Site(LessonListName("editor", 1, en), "one.pdf|Start:First steps|L1|3\r\ntwo.pdf|More:Second|L2|1\r\nbad/name.pdf|X:Y|L3|1\r\n");
    Site("one.pdf", "%PDF-1.3 one");
    CfgSiteHost = "127.0.0.1:0";  // replaced below once the server runs
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    CfgSiteHost = server.base();
    ASSERT_TRUE(LessonsDownload("editor", 1));
    ASSERT_EQ(LessonTable.size(), 4u);
    EXPECT_EQ(LessonTable[1][1], "Start:First steps");
    // The list is kept and serves without the site.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(FolderLessons + "/" + LessonListName("editor", 1, en))));
    // Nothing fetched or recorded: not pending.
    EXPECT_FALSE(LessonItemPending(1, kLessonRegistryKey));
    EXPECT_EQ(LessonFileName(3), "");
    // The window downloads a lesson into the lessons folder and records its
    // version, so it is not marked afterwards.
    UI_DwnLoad window(1);
    ASSERT_EQ(window.Lst->topLevelItemCount(), 3);
    EXPECT_FALSE(window.BtnOpen->isEnabled());
    window.Lst->setCurrentItem(window.Lst->topLevelItem(0));
    EXPECT_TRUE(window.BtnDownload->isEnabled());
    window.DownloadClick();
    EXPECT_EQ(tmtest::ReadFile(FolderLessons + "/one.pdf"), "%PDF-1.3 one");
    EXPECT_TRUE(window.BtnOpen->isEnabled());
    EXPECT_FALSE(LessonItemPending(1, kLessonRegistryKey));
    SettingSave("HKLM", kLessonRegistryKey, "VersionL1", "S", SettingValue(std::string("2")));
    EXPECT_TRUE(LessonItemPending(1, kLessonRegistryKey));
    window.ListFill();
    EXPECT_TRUE(window.Pending());
    EXPECT_TRUE(window.Lst->topLevelItem(0)->text(1).endsWith(QChar(0xA4)));
    // Swapping twice keeps the order and the selection.
    const QString first = window.Lst->topLevelItem(0)->text(0);
    window.SwapClick();
    EXPECT_NE(window.Lst->topLevelItem(0)->text(0), first);
    window.SwapClick();
    EXPECT_EQ(window.Lst->topLevelItem(0)->text(0), first);
    EXPECT_EQ(window.SelectedLine(), 1);
    // A failed download copies nothing and says so.
    window.Lst->setCurrentItem(window.Lst->topLevelItem(1));
    tmtest::ModalCloser closer;
    window.DownloadClick();
    EXPECT_TRUE(closer.any());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderLessons + "/two.pdf")));
    // A list line of five fields spoils the list.
    EXPECT_FALSE(LessonListParse("a|b|c|d|e\r\n"));
}

TEST(OnlineCatalogue, ItemsAreReadKeyByKey) {
    // One blank after "[ {": the first name is whole; values in double or
    // single quotes or bare; dates rewritten day/month/year.
    const std::string toc =
        "junk [ { Name:\"Rose\",DatePosted:\"03/25/2024\",FileName:\"rose.kxpat\",Width:\"10\",Height:'20',"
        "SampleImage:\"img/rose100x100.jpg\",Category:\"Flowers\",Designer:\"Ann\"},{Name:'Star',"
        "DatePosted:\"1/2/2023\",FileName:\"star.kxpat\",Width:\"30\",Height:\"5\",Category:\"Stars\","
        "Designer:Bob}]";
    ASSERT_TRUE(LibTocParse(toc));
    ASSERT_EQ(LibRecords.size(), 3u);
    const LibRecord& rose = LibRecords[1];
    EXPECT_EQ(rose.Name, "Rose");
    EXPECT_EQ(rose.DateValue, 20240325);
    EXPECT_EQ(rose.DatePosted, "25/03/2024");
    EXPECT_EQ(rose.SizeValue, 200);
    EXPECT_EQ(rose.Height, "20");
    EXPECT_EQ(rose.SampleImage, "img/rose100x100.jpg");
    const LibRecord& star = LibRecords[2];
    EXPECT_EQ(star.Designer, "Bob}]");
    EXPECT_EQ(star.DateValue, 20230000 + 100 + 0);
    EXPECT_EQ(star.DatePosted.substr(0, 1), "/");
    // "Name:" right after "[ {" loses its first letter with the blank that
    // is not there; an item without a width spoils the load.
    ASSERT_TRUE(LibTocParse("[ {Name:\"X\",Width:\"1\",Height:\"1\"}"));
    EXPECT_EQ(LibRecords[1].Name, "");
    EXPECT_FALSE(LibTocParse("[ { Name:\"X\",Height:\"1\"}"));
    // A table that fails on its way leaves the one read before whole.
    EXPECT_FALSE(LibTocParse("[ { Name:\"Y\",Width:\"1\",Height:\"1\"},{ Name:\"Z\",Height:\"1\"}"));
    ASSERT_EQ(LibRecords.size(), 2u);
    EXPECT_EQ(LibRecords[1].Name, "");
    EXPECT_FALSE(LibTocParse("[ {   "));
    // Addresses and cache names.
    EXPECT_EQ(LibPatternUrl("/a.kxpat").substr(LibSiteBase().size()), "/formdata/patternlibrary/patterns//a.kxpat");
    EXPECT_EQ(FilePart(1, LibCachePath("../../etc/x.kxpat")), "x.kxpat");
    EXPECT_EQ(LibCachePath("a/.."), "");
    EXPECT_EQ(LibCachePath(""), "");
}

TEST(OnlineCatalogue, FiltersAndSortOrders) {
    std::vector<LibRecord> r(4);
    r[1] = {"beta", "", 20200101, "b", "1", 50, "50", "", "Flowers", "Ann"};
    r[2] = {"Alpha", "", 20210101, "a", "1", 10, "10", "", "flowers", "Bob"};
    r[3] = {"gamma", "", 20190101, "c", "1", 30, "30", "", "Stars*", "Ann"};
    EXPECT_EQ(LibListOrder(r, 0, "*", "*"), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(LibListOrder(r, 1, "*", "*"), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(LibListOrder(r, 2, "*", "*"), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(LibListOrder(r, 4, "*", "Ann"), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(LibListOrder(r, 1, "Stars*", "*"), (std::vector<int32_t>{3}));
    EXPECT_EQ(LibDistinct(r, false), (std::vector<std::string>{"Flowers", "flowers", "Stars*"}));
    EXPECT_EQ(LibRowText(r[1], 1, false, true), " 0001 - beta\t\t1x50\tAnn");
}

// A pattern file of this program for the site, made by the program itself.
std::string OnlinePatternBytes(const std::string& dir) {
    ftest::FileRoadLive(6, 5, 3, "Site rose");
    const int16_t slot = ftest::FileRoadWindow(false);
    const std::string path = dir + "/made.kxpat";
    ObjectOfWindow(slot)->ClassContentSave(path, 0, 0);
    WindowTableReset();
    ObjectTableReset();
    PatternReset(false);
    return tmtest::ReadFile(path);
}

TEST_F(OnlineTest, WindowListsFiltersFetchesAndHandsOverAPattern) {
    const std::string pattern = OnlinePatternBytes(dir_.path());
    ASSERT_EQ(pattern.substr(0, 17), "Threadmoor editor");
    Site("rose.kxpat", pattern);
    Site("fake.kxpat", "not a pattern at all");
    const QImage picture = [] {
        QImage i(40, 40, QImage::Format_RGB32);
        i.fill(Qt::red);
        return i;
    }();
    picture.save(QString::fromStdString(dir_.file("site/rose100x100.png")));
    Site("toc.asp", "[ { Name:\"Rose\",DatePosted:\"03/25/2024\",FileName:\"rose.kxpat\",Width:\"6\",Height:\"5\","
                    "SampleImage:\"rose100x100.png\",Category:\"Flowers\",Designer:\"Ann\"},{ Name:\"Fake\","
                    "DatePosted:\"01/01/2020\",FileName:\"fake.kxpat\",Width:\"9\",Height:\"9\",Category:\"Stars\","
                    "Designer:\"Bob\"},{ Name:\"Gone\",DatePosted:\"01/01/2021\",FileName:\"gone.kxpat\",Width:\"1\","
                    "Height:\"1\",Category:\"Stars\",Designer:\"Ann\"}]");
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    // The site's script is served from the fixture folder under its name.
    QDir().mkpath(QString::fromStdString(dir_.file("site/scripts")));
    tmtest::WriteFile(dir_.file("site/scripts/QuilaPatterns.asp"), tmtest::ReadFile(dir_.file("site/toc.asp")));
    QDir().mkpath(QString::fromStdString(dir_.file("site/formdata/patternlibrary/patterns")));
    QDir().mkpath(QString::fromStdString(dir_.file("site/formdata/patternlibrary/img")));
    for (const char* f : {"rose.kxpat", "fake.kxpat"})
        QFile::copy(QString::fromStdString(dir_.file(std::string("site/") + f)),
                    QString::fromStdString(dir_.file(std::string("site/formdata/patternlibrary/patterns/") + f)));
    QFile::copy(QString::fromStdString(dir_.file("site/rose100x100.png")),
                QString::fromStdString(dir_.file("site/formdata/patternlibrary/img/rose100x100.png")));
    CfgCyberHost = server.base();
    ASSERT_TRUE(LibLoadToc(true));
    ASSERT_EQ(LibRecords.size(), 4u);

    UI_Vorudedudazove w;
    ASSERT_EQ(w.Toc->topLevelItemCount(), 3);
    // Newest first: the last record of the table heads the list.
    EXPECT_EQ(w.Toc->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 3);
    // The category filter drops the category column.
    w.Cat->setCurrentIndex(w.Cat->findText(" Stars"));
    w.ListFill();
    ASSERT_EQ(w.Toc->topLevelItemCount(), 2);
    EXPECT_EQ(w.Toc->columnCount(), 4);
    // Sorting by category resets the category filter.
    w.Srt->setCurrentIndex(3);
    emit w.Srt->activated(3);
    EXPECT_EQ(w.Cat->currentIndex(), 0);
    ASSERT_EQ(w.Toc->topLevelItemCount(), 3);
    EXPECT_EQ(w.Toc->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 1);
    // Picking Rose fetches the pattern and its picture into the cache.
    w.Toc->setCurrentItem(w.Toc->topLevelItem(0));
    EXPECT_TRUE(w.BtnOpen->isEnabled());
    EXPECT_EQ(DialogFile, FolderCyber + "/rose.kxpat");
    EXPECT_EQ(tmtest::ReadFile(DialogFile), pattern);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(FolderCyber + "/rose100x100.png")));
    EXPECT_FALSE(w.Prv->isHidden());
    QDir().mkpath(tmtest::ShotsDir());
    w.grab().save(QString(tmtest::ShotsDir()) + "/online_library_offscreen.png");
    // A missing pattern cannot be opened (the user is told why); a fetched
    // file that is no pattern of this program is refused with a notice, and
    // the window stays.
    {
        tmtest::ModalCloser told;
        for (int i = 0; i < 3; ++i) {
            QTreeWidgetItem* item = w.Toc->topLevelItem(i);
            const int rec = item->data(0, Qt::UserRole).toInt();
            w.Toc->setCurrentItem(item);
            if (rec != 1) EXPECT_FALSE(w.BtnOpen->isEnabled());
            if (rec == 2) w.OpenClick();
        }
        EXPECT_TRUE(told.text().contains("(gone.kxpat)")) << told.text().toStdString();
        EXPECT_TRUE(told.text().contains("not a pattern file of this program (fake.kxpat)")) << told.text().toStdString();
        EXPECT_TRUE(told.text().contains(AnsiToQString(LangText(TextId(0x3838)))));
    }
    // Through the File menu: the chosen pattern opens in a window.
    CfgCyberSrt = 1;  // by title: Fake, Gone, Rose
    auto watch = tmtest::WhenShown<UI_Vorudedudazove>([](UI_Vorudedudazove& f) {
        for (int i = 0; i < f.Toc->topLevelItemCount(); ++i)
            if (f.Toc->topLevelItem(i)->data(0, Qt::UserRole).toInt() == 1) f.Toc->setCurrentItem(f.Toc->topLevelItem(i));
        f.BtnOpen->click();
    });
    FileMoreClick(1);
    const std::vector<int16_t> shown = tmtest::ShownWindows();
    ASSERT_EQ(shown.size(), 1u);
    // Opened from the cache; a save proposes another folder.
    EXPECT_EQ(WindowTable[shown[0]].OwnFile, FolderCyber + "/rose.kxpat");
    EXPECT_EQ(ObjectOfWindow(shown[0])->Width, 6);
    tmtest::ShownWindowsClose();
    WindowTableReset();
    ObjectTableReset();
    PatternReset(false);
}

TEST_F(OnlineTest, ABrokenCatalogueLeavesTheOldOneInPlace) {
    Site("good.asp", "[ { Name:\"A\",Width:\"1\",Height:\"1\"}");
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    QDir().mkpath(QString::fromStdString(dir_.file("site/scripts")));
    tmtest::WriteFile(dir_.file("site/scripts/QuilaPatterns.asp"), tmtest::ReadFile(dir_.file("site/good.asp")));
    CfgCyberHost = server.base();
    ASSERT_TRUE(LibLoadToc(true));
    const std::string kept = tmtest::ReadFile(FolderLinks + "/" + kLibTocFile);
    // The site goes away: the fetch fails, the copy stays and still reads.
    QFile::remove(QString::fromStdString(dir_.file("site/scripts/QuilaPatterns.asp")));
    EXPECT_FALSE(LibLoadToc(true));
    EXPECT_EQ(tmtest::ReadFile(FolderLinks + "/" + kLibTocFile), kept);
    EXPECT_TRUE(LibLoadToc(false));
    // An oversized answer is refused the same way.
    tmtest::WriteFile(dir_.file("site/scripts/QuilaPatterns.asp"), std::string(2000, 'x'));
    DownloadMaxBytes = 1000;
    EXPECT_FALSE(InternetDownloadFile(LibTocUrl(), FolderLinks + "/" + kLibTocFile, false, 0));
    EXPECT_EQ(tmtest::ReadFile(FolderLinks + "/" + kLibTocFile), kept);
}

} // namespace

namespace {

// The hidden check of the library window: a Ctrl+click on the banner's spot
// reloads the table of contents, empties the cache, fetches every pattern in
// title order and reports the missing ones and those that are no pattern
// files on the clipboard.
TEST_F(OnlineTest, HiddenCheckReloadsClearsAndReportsBadPatterns) {
    const std::string pattern = OnlinePatternBytes(dir_.path());
    QDir().mkpath(QString::fromStdString(dir_.file("site/scripts")));
    QDir().mkpath(QString::fromStdString(dir_.file("site/formdata/patternlibrary/patterns")));
    Site("formdata/patternlibrary/patterns/rose.kxpat", pattern);
    Site("formdata/patternlibrary/patterns/fake.kxpat", "not a pattern at all");
    Site("formdata/patternlibrary/patterns/notes.txt", "text");
    const std::string rec = "{ Name:\"%N\",DatePosted:\"01/01/2020\",FileName:\"%F\",Width:\"1\",Height:\"1\","
                            "Category:\"C\",Designer:\"D\"}";
    const auto one = [&](const std::string& n, const std::string& f) {
        return StrReplace("%F", f, StrReplace("%N", n, rec));
    };
    Site("scripts/QuilaPatterns.asp", "[ " + one("Rose", "rose.kxpat") + "," + one("Fake", "fake.kxpat") + "," +
                                          one("Gone", "gone.kxpat") + "," + one("Notes", "notes.txt") + "]");
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    CfgCyberHost = server.base();
    ASSERT_TRUE(LibLoadToc(true));
    tmtest::WriteFile(FolderCyber + "/stale.png", "old");
    UI_Vorudedudazove w;
    ASSERT_EQ(w.Toc->topLevelItemCount(), 4);
    EXPECT_FALSE(UI_Vorudedudazove::CheckSpot(391, 500));
    EXPECT_FALSE(UI_Vorudedudazove::CheckSpot(100, 434));
    EXPECT_TRUE(UI_Vorudedudazove::CheckSpot(390, 660));
    // Both questions are confirmed; the notices are noted.
    std::vector<std::string> notices;
    int asked = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (auto* q = qobject_cast<UI_AskMe*>(m); q && q->isVisible()) {
            ++asked;
            q->Btn[1]->click();
        } else if (auto* t = qobject_cast<UI_TellMe*>(m); t && t->isVisible()) {
            QString all;
            for (QLabel* l : t->findChildren<QLabel*>()) all += l->text();
            notices.push_back(QStringToAnsi(all));
            t->Btn[0]->click();
        }
    });
    answer.start();
    // A plain click elsewhere does not start it.
    w.show();
    QTest::mouseClick(w.Image1, Qt::LeftButton, Qt::ControlModifier, QPoint(600 / 15, 500 / 15));
    EXPECT_EQ(asked, 0);
    QTest::mouseClick(w.Image1, Qt::LeftButton, Qt::ControlModifier, QPoint(100 / 15, 500 / 15));
    answer.stop();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(w.CheckRunning);
    EXPECT_EQ(w.CheckErrors, 3);
    EXPECT_EQ(w.CheckReport, "Invalid! - fake.kxpat\r\nNot found - gone.kxpat\r\nNo .kxpat - notes.txt\r\n");
    EXPECT_EQ(QStringToAnsi(QGuiApplication::clipboard()->text()), w.CheckReport);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("(3 errors)"), std::string::npos) << notices[0];
    // The cache was emptied and holds what the check fetched.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderCyber + "/stale.png")));
    EXPECT_EQ(tmtest::ReadFile(FolderCyber + "/rose.kxpat"), pattern);
    EXPECT_EQ(w.Srt->currentIndex(), 1);
    EXPECT_TRUE(w.BtnClear->isEnabled());
    EXPECT_TRUE(w.Srt->isEnabled());
    EXPECT_EQ(w.Toc->currentItem(), nullptr);
    w.hide();
}

} // namespace

namespace {

// Answers the program's windows as a user would and notes what they said:
// questions get answer (a button index of the question), notices and the
// lessons window are closed, the wait window of a download is cancelled,
// the library window is handed to onLibrary (else cancelled).
class Responder {
public:
    explicit Responder(int answer = 1) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || !m->isVisible()) return;
            const auto texts = [m] {
                QString all;
                for (QLabel* l : m->findChildren<QLabel*>())
                    if (!l->text().isEmpty()) all += l->text() + "\n";
                return QStringToAnsi(all);
            };
            if (auto* q = qobject_cast<UI_AskMe*>(m)) {
                said.push_back("ask: " + texts());
                q->Btn[static_cast<size_t>(answer)]->click();
            } else if (auto* t = qobject_cast<UI_TellMe*>(m)) {
                said.push_back("tell: " + texts());
                t->Btn[0]->click();
            } else if (m->objectName() == kDownloadWaitName) {
                said.push_back("wait: " + texts());
                m->findChild<QPushButton*>("BtnCancel")->click();
            } else if (auto* v = qobject_cast<UI_Vorudedudazove*>(m)) {
                said.push_back("[library window]");
                QCoreApplication::processEvents();
                if (onLibrary) onLibrary(*v);
                else v->CancelClick();
            } else if (auto* d = qobject_cast<UI_DwnLoad*>(m)) {
                said.push_back("[lessons window " + std::to_string(d->Lst->topLevelItemCount()) + "]");
                d->BtnCancel->click();
            }
        });
        timer_.start();
    }
    // Everything said, one entry a window.
    std::string all() const {
        std::string s;
        for (const auto& x : said) s += x + "|";
        return s;
    }
    bool heard(const std::string& part) const { return all().find(part) != std::string::npos; }
    std::vector<std::string> said;
    std::function<void(UI_Vorudedudazove&)> onLibrary;

private:
    QTimer timer_;
};

const char* const kGoodToc = "[ { Name:\"Rose\",DatePosted:\"03/25/2024\",FileName:\"rose.kxpat\",Width:\"6\","
                             "Height:\"5\",SampleImage:\"rose100x100.png\",Category:\"Flowers\",Designer:\"Ann\"},"
                             "{ Name:\"Fake\",DatePosted:\"01/01/2020\",FileName:\"fake.kxpat\",Width:\"9\","
                             "Height:\"9\",SampleImage:\"fake100x100.png\",Category:\"Stars\",Designer:\"Bob\"}]";
const char* const kJunk = "<html><body>Service temporarily unavailable</body></html>";

// The site's answers by the host the settings name: the plain host answers
// well, "/junk" with an error page sent as 200, "/huge" without end, "/slow"
// after seconds, a byte a second.
struct Answer {
    const char* name;
    const char* path;     // put after the host
    const char* message;  // a part of what the user is told
};
const Answer kBadAnswers[] = {
    {"junk", "/junk", "is not"},
    {"huge", "/huge", "larger than"},
    {"slow", "/slow", "the download was cancelled"},
};

TEST_F(OnlineTest, EveryAnswerForTheLibraryTableEndsWithAMessageAndKeepsTheKeptTable) {
    Site("scripts/QuilaPatterns.asp", kGoodToc);
    Site("junk/scripts/QuilaPatterns.asp", kJunk);
    Site("QuilaPatterns.asp", kGoodToc);  // what the slow answer would send
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    const std::string kept = FolderLinks + "/" + kLibTocFile;
    // No table yet: File > Open more > Free pattern asks, fetches and shows.
    CfgCyberHost = server.base();
    {
        Responder user;
        FileMoreClick(1);
        EXPECT_EQ(user.all().substr(0, 5), "ask: ");
        EXPECT_TRUE(user.heard("[library window]")) << user.all();
    }
    const std::string good = tmtest::ReadFile(kept);
    ASSERT_EQ(good, kGoodToc);
    UI_Vorudedudazove w;
    ASSERT_EQ(w.Toc->topLevelItemCount(), 2);
    for (const Answer& a : kBadAnswers) {
        SCOPED_TRACE(a.name);
        CfgCyberHost = server.base() + a.path;
        // Check for addition: told why, the kept table and the rows stay.
        {
            Responder user;
            QElapsedTimer clock;
            clock.start();
            w.ReloadClick();
            EXPECT_LT(clock.elapsed(), 10000);
            // A download the user cancelled is told as his choice, not as a
            // site that cannot be reached.
            const bool cancelled = std::string(a.name) == "slow";
            EXPECT_EQ(!cancelled, user.heard("cannot be reached")) << user.all();
            if (cancelled) EXPECT_TRUE(user.heard("The download of the online library's list of patterns was cancelled."))
                << user.all();
            else EXPECT_TRUE(user.heard(a.message)) << user.all();
            EXPECT_EQ(std::string(a.name) == "slow", user.heard("wait: ")) << user.all();
        }
        EXPECT_EQ(tmtest::ReadFile(kept), good);
        EXPECT_EQ(LibRecords.size(), 3u);
        EXPECT_EQ(w.Toc->topLevelItemCount(), 2);
        EXPECT_EQ(QDir(QString::fromStdString(FolderLinks)).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Without a kept table the menu command says why after the question,
        // and shows no window.
        QFile::rename(QString::fromStdString(kept), QString::fromStdString(kept + ".away"));
        {
            Responder user;
            FileMoreClick(1);
            const bool cancelled = std::string(a.name) == "slow";
            EXPECT_EQ(!cancelled, user.heard("cannot be reached")) << user.all();
            EXPECT_TRUE(user.heard(cancelled ? "list of patterns was cancelled" : a.message)) << user.all();
            EXPECT_FALSE(user.heard("[library window]")) << user.all();
        }
        EXPECT_FALSE(QFile::exists(QString::fromStdString(kept)));
        QFile::rename(QString::fromStdString(kept + ".away"), QString::fromStdString(kept));
    }
    // No network at all: the same, with its reason.
    CfgCyberHost = "https://www.example.org";
    QFile::remove(QString::fromStdString(kept));
    Responder user;
    FileMoreClick(1);
    EXPECT_TRUE(user.heard("cannot be reached: no network")) << user.all();
}

// A sample picture is checked before it is kept or shown: of a kind the
// program reads, within a sample's size, decoded by the road of outside
// pictures. A PSD whose bit depth makes the picture library write past its
// buffers, served by the site, is never kept and never shown, and the
// program goes on; one left in the cache from before is not shown and goes.
TEST_F(OnlineTest, ASamplePictureIsCheckedBeforeItIsKeptOrShown) {
    const std::string pattern = OnlinePatternBytes(dir_.path());
    Site("formdata/patternlibrary/patterns/rose.kxpat", pattern);
    Site("formdata/patternlibrary/patterns/star.kxpat", pattern);
    ASSERT_TRUE(tmtest::RunPython("picture_bombs.py", {"small", "psd", dir_.file("good.psd"), "6", "4"}));
    const std::string good = tmtest::ReadFile(dir_.file("good.psd"));
    std::string damaged = good;
    damaged[23] = '\x83';   // the bit depth
    Site("formdata/patternlibrary/img/rose100x100.psd", damaged);
    Site("formdata/patternlibrary/img/star100x100.psd", good);
    // The checks, by themselves.
    EXPECT_EQ(LibSampleCheck("star100x100.psd", good), "");
    EXPECT_EQ(LibSampleCheck("rose100x100.psd", damaged), "the answer is not a picture the program reads");
    EXPECT_EQ(LibSampleCheck("rose100x100.png", kJunk), "the answer is not a picture the program reads");
    std::string bomb;
    ASSERT_TRUE(tmtest::RunPython("picture_bombs.py", {"bomb", "gif", dir_.file("bomb.gif")}));
    EXPECT_EQ(LibSampleCheck("bomb100x100.gif", tmtest::ReadFile(dir_.file("bomb.gif"))),
              "the sample picture is too large");
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    CfgCyberHost = server.base();
    ASSERT_TRUE(LibTocParse("[ { Name:\"Rose\",DatePosted:\"03/25/2024\",FileName:\"rose.kxpat\",Width:\"6\","
                            "Height:\"5\",SampleImage:\"rose100x100.psd\",Category:\"Flowers\",Designer:\"Ann\"},"
                            "{ Name:\"Star\",DatePosted:\"01/01/2020\",FileName:\"star.kxpat\",Width:\"9\","
                            "Height:\"9\",SampleImage:\"star100x100.psd\",Category:\"Stars\",Designer:\"Bob\"}]"));
    UI_Vorudedudazove w;
    const auto pick = [&](int record) {
        w.Toc->setCurrentItem(nullptr);
        for (int i = 0; i < w.Toc->topLevelItemCount(); ++i)
            if (w.Toc->topLevelItem(i)->data(0, Qt::UserRole).toInt() == record) w.Toc->setCurrentItem(w.Toc->topLevelItem(i));
    };
    {
        Responder user;
        pick(1);
        EXPECT_TRUE(user.said.empty()) << user.all();
    }
    EXPECT_TRUE(w.BtnOpen->isEnabled());   // the pattern itself is sound
    EXPECT_TRUE(w.Prv->isHidden());
    // The download was refused as it came, before anything was kept.
    EXPECT_TRUE(DownloadRefused);
    EXPECT_EQ(DownloadLastError, "the answer is not a picture the program reads");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderCyber + "/rose100x100.psd")));
    pick(2);
    EXPECT_FALSE(w.Prv->isHidden());
    EXPECT_EQ(w.Prv->size(), QSize(6, 4));
    EXPECT_EQ(tmtest::ReadFile(FolderCyber + "/star100x100.psd"), good);
    // A damaged picture kept in the cache before: not shown, not kept.
    tmtest::WriteFile(FolderCyber + "/star100x100.psd", damaged);
    pick(2);
    EXPECT_TRUE(w.Prv->isHidden());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderCyber + "/star100x100.psd")));
}

// A sample whose decoding works on (the tests' reader of outside pictures,
// render/PictureStandIn.h, given a picture of 138 bytes that claims 2000 x
// 2000 pixels) is ended within three seconds by the time its bytes allow,
// not kept and not shown, while the window's timer keeps firing; one that
// claims 9999 x 9999 is refused before any decoder. The server's RLE Targa
// of 138 bytes that claims either size (the body ends long before) is
// refused at once by the program's own reader.
TEST_F(OnlineTest, ASampleThatKeepsTheDecoderBusyEndsInTimeWhileTheTimerFires) {
    const std::string pattern = OnlinePatternBytes(dir_.path());
    Site("formdata/patternlibrary/patterns/rose.kxpat", pattern);
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    CfgCyberHost = server.base();
    struct Case {
        bool StandIn;
        int Side;
        const char* Why;
    };
    tmtest::ReaderChoice reader;
    for (const Case c : {Case{true, 2000, "the answer is not a picture the program reads"},
                         Case{true, 9999, "the sample picture is too large"},
                         Case{false, 2000, "the answer is not a picture the program reads"},
                         Case{false, 9999, "the answer is not a picture the program reads"}}) {
        SCOPED_TRACE(std::to_string(c.Side) + (c.StandIn ? " stand-in" : ""));
        reader.Use(c.StandIn);
        const std::string name = "slow" + std::to_string(c.Side) + "100x100" + (c.StandIn ? ".ppm" : ".tga");
        Site("formdata/patternlibrary/img/" + name,
             c.StandIn ? tmtest::StandInPicture(c.Side, c.Side, "spin", 138) : tmtest::SlowTarga(c.Side, c.Side, 138));
        ASSERT_TRUE(LibTocParse("[ { Name:\"Rose\",DatePosted:\"03/25/2024\",FileName:\"rose.kxpat\",Width:\"6\","
                                "Height:\"5\",SampleImage:\"" + name + "\",Category:\"Flowers\",Designer:\"Ann\"}]"));
        UI_Vorudedudazove w;
        Responder user;
        tmtest::TimerTicks ticks;
        w.Toc->setCurrentItem(w.Toc->topLevelItem(0));
        const qint64 took = ticks.Stop();
        EXPECT_TRUE(user.said.empty()) << user.all();
        EXPECT_TRUE(w.BtnOpen->isEnabled());
        EXPECT_TRUE(w.Prv->isHidden());
        EXPECT_EQ(DownloadLastError, c.Why);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderCyber + "/" + name)));
        EXPECT_LT(took, 3000);
        if (c.StandIn && c.Side == 2000) {
            // Ended by the limit of its bytes, the window's events running.
            EXPECT_GE(took, PictureChildWaitMs(138, 2000 * 2000));
            EXPECT_GE(ticks.At.size(), size_t(10)) << took << " ms";
            EXPECT_LT(ticks.LongestGap(took), 750) << took << " ms";
        }
    }
}

TEST_F(OnlineTest, OnlyPatternsAndPicturesAreKeptInTheCacheAndPicturesAreNotEnlarged) {
    const std::string pattern = OnlinePatternBytes(dir_.path());
    Site("formdata/patternlibrary/patterns/rose.kxpat", pattern);
    Site("formdata/patternlibrary/patterns/fake.kxpat", kJunk);
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(QColor(200, 30, 60));
    QDir().mkpath(QString::fromStdString(dir_.file("site/formdata/patternlibrary/img")));
    ASSERT_TRUE(small.save(QString::fromStdString(dir_.file("site/formdata/patternlibrary/img/rose100x100.png"))));
    Site("formdata/patternlibrary/img/fake100x100.png", kJunk);
    // A picture beyond what a sample can be is refused before it is read.
    QImage vast(2100, 2100, QImage::Format_RGB32);
    vast.fill(Qt::blue);
    ASSERT_TRUE(vast.save(QString::fromStdString(dir_.file("site/formdata/patternlibrary/img/vast100x100.png"))));
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    CfgCyberHost = server.base();
    ASSERT_TRUE(LibTocParse(kGoodToc));
    UI_Vorudedudazove w;
    const auto pick = [&](int record) {
        for (int i = 0; i < w.Toc->topLevelItemCount(); ++i)
            if (w.Toc->topLevelItem(i)->data(0, Qt::UserRole).toInt() == record) w.Toc->setCurrentItem(w.Toc->topLevelItem(i));
    };
    // A pattern and its picture: kept, the picture at its own size.
    {
        Responder user;
        pick(1);
        EXPECT_TRUE(user.said.empty()) << user.all();
    }
    EXPECT_TRUE(w.BtnOpen->isEnabled());
    EXPECT_EQ(tmtest::ReadFile(FolderCyber + "/rose.kxpat"), pattern);
    EXPECT_FALSE(w.Prv->isHidden());
    EXPECT_EQ(w.Prv->size(), QSize(40, 30));
    // An error page for a pattern and a picture: neither is kept, the user
    // is told, nothing can be opened.
    {
        Responder user;
        pick(2);
        EXPECT_TRUE(user.heard("not a pattern file")) << user.all();
    }
    EXPECT_FALSE(w.BtnOpen->isEnabled());
    EXPECT_TRUE(w.Prv->isHidden());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderCyber + "/fake.kxpat")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderCyber + "/fake100x100.png")));
    EXPECT_TRUE(LibSamplePicture("vast100x100.png", LibImageUrl("vast100x100.png")).isNull());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderCyber + "/vast100x100.png")));
    // A pattern that is huge, or slow and cancelled: nothing kept; the
    // user is told (a cancelled fetch was his choice).
    for (const Answer& a : {kBadAnswers[1], kBadAnswers[2]}) {
        SCOPED_TRACE(a.name);
        QFile::remove(QString::fromStdString(FolderCyber + "/rose.kxpat"));
        Site("rose.kxpat", pattern);
        CfgCyberHost = server.base() + a.path;
        Responder user;
        pick(2);
        pick(1);
        EXPECT_EQ(std::string(a.name) == "slow", user.heard("wait: ")) << user.all();
        EXPECT_EQ(std::string(a.name) == "huge", user.heard("larger than")) << user.all();
        EXPECT_FALSE(w.BtnOpen->isEnabled());
        EXPECT_TRUE(
            QDir(QString::fromStdString(FolderCyber)).entryList({"rose.kxpat*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(OnlineTest, TheLibraryWindowStartsAfreshUnlessTheUserReturns) {
    const std::string pattern = OnlinePatternBytes(dir_.path());
    Site("formdata/patternlibrary/patterns/rose.kxpat", pattern);
    Site("formdata/patternlibrary/patterns/fake.kxpat", pattern);
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QDir().mkpath(QString::fromStdString(dir_.file("site/formdata/patternlibrary/img")));
    ASSERT_TRUE(picture.save(QString::fromStdString(dir_.file("site/formdata/patternlibrary/img/fake100x100.png"))));
    Site("scripts/QuilaPatterns.asp", kGoodToc);
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    CfgCyberHost = server.base();
    ASSERT_TRUE(LibLoadToc(true));
    // The pattern windows that opened (counted as they close).
    size_t opened = 0;
    // The banner and its label carry the shipped pointer 7000; Ctrl over
    // the hidden spot gives 2001.
    const std::string keptGui = FolderGUI;
    FolderGUI = std::string(TM_SOURCE_DIR) + "/resources/GUI";
    {
        UI_Vorudedudazove w;
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.Image1->cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(w.Label1->cursor().shape(), Qt::BitmapCursor);
        const auto move = [&](Qt::KeyboardModifiers keys) {
            const QPointF at(100 / 15, 500 / 15);
            QMouseEvent e(QEvent::MouseMove, at, w.Image1->mapToGlobal(at), Qt::NoButton, Qt::NoButton, keys);
            QApplication::sendEvent(w.Image1, &e);
            return LastCursor.Control == w.Image1 ? LastCursor.Number : 0;
        };
        EXPECT_EQ(move(Qt::ControlModifier), 2001);
        EXPECT_EQ(move(Qt::NoModifier), 7000);
        w.hide();
    }
    FolderGUI = keptGui;
    // Shown from the menu: the pointer on Cancel; the window that opened a
    // pattern without "And return" is not the one shown the next time.
    std::vector<int16_t> keptRows;
    std::vector<bool> onCancel;
    const auto note = [&](UI_Vorudedudazove& v) {
        keptRows.push_back(v.KeptRow);
        onCancel.push_back(v.BtnCancel->rect().contains(v.BtnCancel->mapFromGlobal(QCursor::pos())));
    };
    const auto closeAll = [&opened] {
        opened += tmtest::ShownWindows().size();
        tmtest::ShownWindowsClose();
        WindowTableReset();
        ObjectTableReset();
        PatternReset(false);
    };
    for (int round = 0; round < 2; ++round) {
        Responder user;
        user.onLibrary = [&](UI_Vorudedudazove& v) {
            note(v);
            v.Toc->setCurrentItem(v.Toc->topLevelItem(1));
            v.OpenClick();
        };
        FileMoreClick(1);
        closeAll();
    }
    EXPECT_EQ(keptRows, (std::vector<int16_t>{0, 0}));
    EXPECT_EQ(opened, 2u);
    // With "And return" the window comes back with the row chosen before
    // and its picture, until it is cancelled.
    keptRows.clear();
    CfgCyberRtn = -1;
    {
        Responder user;
        user.onLibrary = [&](UI_Vorudedudazove& v) {
            note(v);
            if (v.KeptRow == 0) {
                v.Toc->setCurrentItem(v.Toc->topLevelItem(0));
                v.OpenClick();
                return;
            }
            EXPECT_EQ(v.Toc->currentItem(), v.Toc->topLevelItem(0));
            EXPECT_FALSE(v.Prv->isHidden());
            v.CancelClick();
        };
        FileMoreClick(1);
    }
    EXPECT_EQ(keptRows, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(onCancel, std::vector<bool>(4, true));
    closeAll();
    EXPECT_EQ(opened, 3u);
}

TEST_F(OnlineTest, EveryAnswerForTheUpdateListEndsWithAMessageAndNothingIsRun) {
    tmtest::Out list;
    list.i16(1).raw(UpdRecord(11, 14900, "", "Better"));
    Site("_updates.dat", list.b);
    Site("junk/_updates.dat", kJunk);
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    std::vector<std::string> pages;
    WebPageOpener = [&](const std::string& a) {
        pages.push_back(a);
        return true;
    };
    // A newer version is announced; on yes its web page opens.
    CfgSiteHost = server.base();
    {
        Responder user;
        HelpClick(11);
        EXPECT_TRUE(user.heard("ask: A newer version (1.49.00)")) << user.all();
    }
    EXPECT_EQ(pages, (std::vector<std::string>{server.base() + "/"}));
    for (const Answer& a : kBadAnswers) {
        SCOPED_TRACE(a.name);
        CfgSiteHost = server.base() + a.path;
        Responder user;
        HelpClick(11);
        EXPECT_TRUE(user.heard("The download failed: ")) << user.all();
        EXPECT_TRUE(user.heard(a.message)) << user.all();
        EXPECT_FALSE(user.heard("ask: ")) << user.all();
    }
    EXPECT_EQ(pages.size(), 1u);
    WebPageOpener = nullptr;
}

TEST_F(OnlineTest, EveryAnswerForTheLessonListEndsWithAMessageAndKeepsTheKeptList) {
    const std::string name = LessonListName("editor", 1, LangText(TextId(0x0FFF)));
    const std::string good = "one.pdf|Start:First steps|L1|3\r\ntwo.pdf|More:Second|L2|1\r\n";
    Site(name, good);
    Site("junk/" + name, kJunk);
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    const std::string kept = FolderLessons + "/" + name;
    // Help > Lessons: the list of the site in the window, kept.
    CfgSiteHost = server.base();
    {
        Responder user;
        HelpClick(50);
        EXPECT_EQ(user.all(), "[lessons window 2]|");
    }
    EXPECT_EQ(tmtest::ReadFile(kept), good);
    for (const Answer& a : kBadAnswers) {
        SCOPED_TRACE(a.name);
        CfgSiteHost = server.base() + a.path;
        // With the kept list: said, and the kept list is shown.
        {
            Responder user;
            HelpClick(50);
            EXPECT_TRUE(user.heard("The list kept from before is shown.")) << user.all();
            EXPECT_TRUE(user.heard(a.message)) << user.all();
            EXPECT_TRUE(user.heard("[lessons window 2]")) << user.all();
        }
        EXPECT_EQ(tmtest::ReadFile(kept), good);
        EXPECT_EQ(QDir(QString::fromStdString(FolderLessons)).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Without it: said, and no window.
        QFile::rename(QString::fromStdString(kept), QString::fromStdString(kept + ".away"));
        {
            Responder user;
            HelpClick(50);
            EXPECT_TRUE(user.heard("The list of lessons could not be fetched")) << user.all();
            EXPECT_TRUE(user.heard(a.message)) << user.all();
            EXPECT_FALSE(user.heard("[lessons window")) << user.all();
        }
        EXPECT_FALSE(QFile::exists(QString::fromStdString(kept)));
        QFile::rename(QString::fromStdString(kept + ".away"), QString::fromStdString(kept));
    }
    // No network and no list: Bonus says the list could not be fetched.
    CfgSiteHost = "https://www.example.org";
    Responder user;
    HelpClick(51);
    EXPECT_TRUE(user.heard("The list of bonus items could not be fetched: no network")) << user.all();
}

TEST_F(OnlineTest, LessonsAreKeptAndOpenedOnlyAsPdfDocuments) {
    Site("one.pdf", "%PDF-1.3 one");
    Site("junk/two.pdf", kJunk);
    Site("two.pdf", "%PDF-1.3 two");  // what the slow answer would send
    Site("run.sh", "#!/bin/sh\n");
    tmtest::WriteFile(FolderLessons + "/two.pdf", "%PDF-1.3 kept");
    tmtest::WriteFile(FolderLessons + "/bad.pdf", kJunk);
    FixtureServer server(dir_.path() + "/site");
    ASSERT_NE(server.port(), 0);
    ASSERT_TRUE(LessonListParse("one.pdf|A:One|L1|1\r\ntwo.pdf|B:Two|L2|1\r\nrun.sh|C:Run me|L3|1\r\n"
                                "bad.pdf|D:Bad|L4|1\r\n"));
    std::vector<std::string> viewed;
    PdfOpenDocument = [&](const std::string& path) {
        viewed.push_back(path);
        return true;
    };
    UI_DwnLoad window(1);
    // Shown, the pointer goes onto Cancel.
    window.show();
    const auto onCancel = [&] { return window.BtnCancel->rect().contains(window.BtnCancel->mapFromGlobal(QCursor::pos())); };
    EXPECT_TRUE(QTest::qWaitFor(onCancel, 10000));
    EXPECT_TRUE(onCancel());
    window.hide();
    const auto pick = [&](int row) { window.Lst->setCurrentItem(window.Lst->topLevelItem(row)); };
    // A lesson that is no PDF document by its name is neither fetched nor
    // opened.
    pick(2);
    EXPECT_FALSE(window.BtnDownload->isEnabled());
    EXPECT_FALSE(window.BtnOpen->isEnabled());
    // A PDF document is kept and opened.
    CfgSiteHost = server.base();
    pick(0);
    window.DownloadClick();
    EXPECT_EQ(tmtest::ReadFile(FolderLessons + "/one.pdf"), "%PDF-1.3 one");
    window.OpenClick();
    EXPECT_EQ(viewed, (std::vector<std::string>{FolderLessons + "/one.pdf"}));
    // An error page, a huge answer or a slow one cancelled with the
    // window's Cancel: said, and the kept copy stays.
    pick(1);
    for (const Answer& a : kBadAnswers) {
        SCOPED_TRACE(a.name);
        CfgSiteHost = server.base() + a.path;
        DownloadMaxBytes = 2 * 1024 * 1024;
        QTimer cancel;
        cancel.setSingleShot(true);
        QObject::connect(&cancel, &QTimer::timeout, [&] { window.BtnCancel->click(); });
        if (std::string(a.name) == "slow") cancel.start(800);
        Responder user;
        QElapsedTimer clock;
        clock.start();
        window.DownloadClick();
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(user.heard(a.message)) << user.all();
        EXPECT_TRUE(user.heard("kept from before stays")) << user.all();
        EXPECT_EQ(tmtest::ReadFile(FolderLessons + "/two.pdf"), "%PDF-1.3 kept");
        EXPECT_EQ(window.result(), 0);  // Cancel ended the download, not the window
    }
    EXPECT_EQ(QDir(QString::fromStdString(FolderLessons)).entryList(QDir::Files | QDir::Hidden).size(), 3);
    // A kept file that is no PDF document is not handed to the viewer.
    pick(3);
    {
        Responder user;
        window.OpenClick();
        EXPECT_TRUE(user.heard("not a PDF document")) << user.all();
        // The file is named as every message names one, between guillemets.
        EXPECT_TRUE(user.heard("\xAB" + FolderLessons)) << user.all();
    }
    EXPECT_EQ(viewed.size(), 1u);
    PdfOpenDocument = nullptr;
}

} // namespace
