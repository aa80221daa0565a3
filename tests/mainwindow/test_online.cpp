// Downloads, the update list, the lesson lists and the online pattern
// library, served by a small HTTP server on the loopback address.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>

#include "FileRoadSupport.h"
#include "TestSupport.h"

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
#include "platform/Ansi.h"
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
    void Site(const std::string& name, const std::string& bytes) { tmtest::WriteFile(dir_.file("site/" + name), bytes); }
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
    // A missing pattern cannot be opened; a fetched file that is no pattern
    // of this program is refused with a notice, and the window stays.
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* item = w.Toc->topLevelItem(i);
        const int rec = item->data(0, Qt::UserRole).toInt();
        w.Toc->setCurrentItem(item);
        if (rec == 3) EXPECT_FALSE(w.BtnOpen->isEnabled());
        if (rec == 2) {
            tmtest::ModalCloser closer;
            w.OpenClick();
            EXPECT_TRUE(closer.any());
        }
    }
    // Through the File menu: the chosen pattern opens in a window.
    std::vector<int16_t> shown;
    PatternWindowOpen = [&](int16_t slot) {
        shown.push_back(slot);
        return true;
    };
    CfgCyberSrt = 1;  // by title: Fake, Gone, Rose
    auto watch = tmtest::WhenShown<UI_Vorudedudazove>([](UI_Vorudedudazove& f) {
        for (int i = 0; i < f.Toc->topLevelItemCount(); ++i)
            if (f.Toc->topLevelItem(i)->data(0, Qt::UserRole).toInt() == 1) f.Toc->setCurrentItem(f.Toc->topLevelItem(i));
        f.BtnOpen->click();
    });
    FileMoreClick(1);
    PatternWindowOpen = nullptr;
    ASSERT_EQ(shown.size(), 1u);
    // Opened from the cache; a save proposes another folder.
    EXPECT_EQ(WindowTable[shown[0]].OwnFile, FolderCyber + "/rose.kxpat");
    EXPECT_EQ(ObjectOfWindow(shown[0])->Width, 6);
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
    EXPECT_EQ(w.CheckReport, "Invalid ! - fake.kxpat\r\nNot found - gone.kxpat\r\nNo .kxpat - notes.txt\r\n");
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
