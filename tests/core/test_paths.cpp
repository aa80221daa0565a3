/*
 * Checks the helpers for path parts, file and folder tests, directory listings, sounds, web pages
 * and child processes. Most tests walk a table of inputs and expected results, and those that need
 * real files build them in a temporary folder. Sounds and web pages go through the global hooks
 * SoundPlayer and WebPageOpener, which the tests fill with lambdas that record the calls. These
 * lambdas refer to local variables, so each hook has to be reset before its test returns. The
 * sound test also saves and restores the sound folder and setting.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include "TestSupport.h"
#include "core/SortedList.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

using namespace tme;

namespace {

// A list that records what ListFillDir does to it, in order.
class RecordingList final : public ListLike {
public:
    void Clear() override {
        items.clear();
        data.clear();
    }
    // Each new item gets data 0, so both vectors stay equally long and an item whose data was not
    // set can be told from one that got a value.
    void AddItem(const std::string& text) override {
        items.push_back(text);
        data.push_back(0);
    }
    // Items are only appended, so the newest is the last one; an empty list gives -1.
    int32_t NewIndex() const override { return static_cast<int32_t>(items.size()) - 1; }
    // at() throws for an index outside the list, so a wrong index fails the test instead of
    // writing past the end.
    void SetItemData(int32_t index, int32_t value) override { data.at(static_cast<size_t>(index)) = value; }
    std::vector<std::string> items;
    std::vector<int32_t> data;
};

// mkpath makes missing parent folders too, unlike FolderCreate, which is tested below for making
// one level only.
void MakeFolder(const std::string& path) { QDir().mkpath(QString::fromStdString(path)); }

} // namespace

TEST(Paths, AddBackslash) {
    const std::pair<std::string, std::string> cases[] = {
        {"/data", "/data/"}, {"/data/", "/data/"}, {"", "/"}, {"/", "/"}, {"rel", "rel/"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(AddBackslash(in), out) << in;
}

TEST(Paths, FilePartByFlags) {
    // The flags are bits that add up: 1 drops the folder, 2 gives the folder, 4 drops the
    // extension and 8 gives the extension. So 5 turns "/a/b.txt" into "b". With 37 = 32 + 4 + 1
    // the name is also put in lower case, and blanks and the accented letter become underscores
    // while brackets stay. A dot in a folder name starts no extension.
    struct Case {
        int16_t flags;
        std::string path;
        std::string result;
    } cases[] = {
        {1, "/a/b.txt", "b.txt"},
        {2, "/a/b.txt", "/a"},
        {4, "/a/b.txt", "/a/b"},
        {5, "/a/b.txt", "b"},
        {8, "/a/b.txt", "txt"},
        {9, "/a/b.tar.gz", "gz"},
        {8, "/a.d/b", ""},
        {4, "/a.d/b", "/a.d/b"},
        {8, "readme", ""},
        {1, "readme", "readme"},
        {1, "/a/", ""},
        {2, "/a", ""},
        {2, "/a/b/", "/a/b"},
        {37, "/a/My File(1).TXT", "my_file(1)"},
        {37, "/x/Caf\xE9 [v2]{n}-final.kxpat", "caf__[v2]{n}-final"},
        {32, "/a/B C.TXT", "/a/B C.TXT"},  // 32 alone does nothing
        {5, "/a/.hidden", ""},
        {0, "/a/B.TXT", "/a/B.TXT"},
    };
    for (const auto& c : cases) EXPECT_EQ(FilePart(c.flags, c.path), c.result) << c.flags << " " << c.path;
    // A name without any slash has no folder to return and raises an error, while "/a" in the
    // table gives an empty folder.
    try {
        FilePart(2, "name.txt");
        ADD_FAILURE() << "no error for a name without folder";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number, ErrInvalidArgument);
    }
}

TEST(Paths, ShortFormIsThePathItself) {
    tmtest::TempDir dir;
    const std::string file = dir.file("Mixed Case Name.Text");
    tmtest::WriteFile(file, "x");
    // Flag 16 returns an existing file or folder unchanged and an empty text for a missing one. It
    // combines with the others: 17 also drops the folder.
    EXPECT_EQ(FilePart(16, file), file);
    EXPECT_EQ(FilePart(16, dir.path()), dir.path());
    EXPECT_EQ(FilePart(17, file), "Mixed Case Name.Text");
    EXPECT_EQ(FilePart(16, dir.file("missing")), "");
    EXPECT_EQ(FilePart(16, ""), "");
}

TEST(Paths, FileExists) {
    tmtest::TempDir dir;
    const std::string file = dir.file("a.txt");
    tmtest::WriteFile(file, "x");
    ASSERT_EQ(::symlink(file.c_str(), dir.file("link").c_str()), 0);
    // Opening a pipe for reading waits for a writer, so the check has to go by the file type and
    // not by trying to open the file.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    const std::pair<std::string, bool> cases[] = {
        {file, true},
        {dir.file("link"), true},
        {dir.path(), false},
        {dir.file("missing"), false},
        {"", false},
        {dir.file("pipe"), false},  // and does not block
    };
    for (const auto& [name, result] : cases) EXPECT_EQ(FileExists(name), result) << name;

    // The name is noted only when the second argument is true, and then whether or not the file
    // exists. The text "before" shows that the first call leaves the global alone.
    FileCheckedName = "before";
    EXPECT_FALSE(FileExists(dir.file("missing"), false));
    EXPECT_EQ(FileCheckedName, "before");
    EXPECT_FALSE(FileExists(dir.file("missing"), true));
    EXPECT_EQ(FileCheckedName, dir.file("missing"));
    EXPECT_TRUE(FileExists(file, true));
    EXPECT_EQ(FileCheckedName, file);
}

TEST(Paths, FolderExistsAndCreate) {
    tmtest::TempDir dir;
    tmtest::WriteFile(dir.file("f"), "x");
    MakeFolder(dir.file("empty"));
    const std::pair<std::string, bool> cases[] = {
        {dir.path(), true},
        {dir.file("empty"), true},
        {dir.path() + "/", true},
        {"/", true},
        {dir.file("f"), false},
        {dir.file("missing"), false},
        {"//server/share", false},
        {"tmp", false},
        {".", false},
        {"", false},
    };
    // Only absolute paths count: "." is refused although that folder exists, and so is a path that
    // starts with two slashes. A slash at the end does no harm.
    for (const auto& [path, result] : cases) EXPECT_EQ(FolderExists(path), result) << path;

    FolderCreate(dir.file("new"));
    EXPECT_TRUE(FolderExists(dir.file("new")));
    FolderCreate(dir.file("new"));                 // existing: ignored
    FolderCreate(dir.file("no/parent/here"));      // one level only; ignored
    EXPECT_FALSE(FolderExists(dir.file("no")));
    // These calls have no result to compare; the test would fail if one of them threw.
    FolderCreate("");
    FolderCreate(dir.file("f"));                   // a file is in the way; ignored
}

TEST(Paths, SystemFolder) {
    const std::string temp = SystemFolder(-1);
    EXPECT_EQ(temp, PrivateTempFolder());
    ASSERT_FALSE(temp.empty());
    // The folder comes without a slash at the end, so callers add their own before a file name.
    EXPECT_NE(temp.back(), '/');
    EXPECT_EQ(SystemFolder(-1, true), temp);
    EXPECT_EQ(SystemFolder(26), SpecialFolderPath(SpecialFolder::AppData));
    // Several numbers lead to the same folder: 28 and 35 to that of 26, and 46 to that of 5.
    // Numbers outside the known set give an empty text, not an error.
    EXPECT_EQ(SystemFolder(28), SystemFolder(26));
    EXPECT_EQ(SystemFolder(35), SystemFolder(26));
    EXPECT_EQ(SystemFolder(5), SpecialFolderPath(SpecialFolder::Documents));
    EXPECT_EQ(SystemFolder(46), SystemFolder(5));
    EXPECT_EQ(SystemFolder(39), SpecialFolderPath(SpecialFolder::Pictures));
    const std::string fonts = SystemFolder(20);
    EXPECT_FALSE(fonts.empty());
    EXPECT_NE(fonts.back(), '/');
    for (int32_t unknown : {0, 1, 36, 999, -2}) EXPECT_EQ(SystemFolder(unknown), "") << unknown;
}

// A name that ListFillDir listed without its extension leads back to its
// file, whatever the letter case of the extension.
TEST(Paths, ListedFilePath) {
    tmtest::TempDir dir;
    tmtest::WriteFile(dir.file("Script.KXPAT"), "");
    tmtest::WriteFile(dir.file("both.kxpat"), "");
    // This needs a file system that tells letter case apart, otherwise both names would be one
    // file and the count of four below would be wrong.
    tmtest::WriteFile(dir.file("both.KXPAT"), "");
    tmtest::WriteFile(dir.file("script.txt"), "");
    tmtest::WriteFile(dir.file("Scripts.kxpat"), "");
    MakeFolder(dir.file("Folder.kxpat"));
    const std::string in = dir.path() + "/";
    const std::pair<std::string, std::string> cases[] = {
        {"Script", in + "Script.KXPAT"},   // the file as it is called
        {"both", in + "both.kxpat"},       // the extension as asked for first
        {"script", in + "script.kxpat"},   // the name's own case counts
        {"Folder", in + "Folder.kxpat"},   // a folder is no file
        {"Missing", in + "Missing.kxpat"},
    };
    for (const auto& [name, path] : cases) EXPECT_EQ(ListedFilePath(dir.path(), name, "kxpat"), path) << name;
    // Every name ListFillDir lists for "*.kxpat" leads to an existing file.
    RecordingList list;
    ListFillDir(list, dir.path(), "*.kxpat", 4, 0, "");
    // The four are Script, Scripts and "both" twice, since two files lose their different
    // extensions. Both of those entries lead to both.kxpat. The folder is not listed, and
    // script.txt does not match the pattern.
    EXPECT_EQ(list.items.size(), 4u);
    for (const std::string& name : list.items) EXPECT_TRUE(FileExists(ListedFilePath(dir.path(), name, "kxpat"))) << name;
}

TEST(Paths, ListFillDir) {
    tmtest::TempDir dir;
    MakeFolder(dir.file("b"));
    MakeFolder(dir.file("a"));
    tmtest::WriteFile(dir.file("c.txt"), "");
    tmtest::WriteFile(dir.file("D.TXT"), "");
    tmtest::WriteFile(dir.file("e.kxpat"), "");
    tmtest::WriteFile(dir.file("noext"), "");
    // Flag 2 lists folders instead of files and flag 4 leaves off the extension. Patterns and
    // sorting ignore letter case, which puts D.TXT between c.txt and e.kxpat, and "*.*" also finds
    // names without a dot.
    struct Case {
        std::string pattern;
        uint8_t flags;
        std::vector<std::string> items;
    } cases[] = {
        {"*.*", 2, {"a", "b"}},
        {"*", 2, {"a", "b"}},
        {"*.*", 0, {"c.txt", "D.TXT", "e.kxpat", "noext"}},
        {"*.txt", 0, {"c.txt", "D.TXT"}},
        {"*.TXT", 4, {"c", "D"}},
        {"?.kxpat", 0, {"e.kxpat"}},
        {"*.none", 0, {}},
    };
    for (const auto& c : cases) {
        RecordingList list;
        ListFillDir(list, dir.path(), c.pattern, c.flags, 0, "");
        EXPECT_EQ(list.items, c.items) << c.pattern << " " << int(c.flags);
    }

    RecordingList list;
    list.AddItem("old");
    ListFillDir(list, dir.path(), "*.txt", 8, 7, "> ");  // keeps what was there
    EXPECT_EQ(list.items, (std::vector<std::string>{"old", "> c.txt", "> D.TXT"}));
    EXPECT_EQ(list.data, (std::vector<int32_t>{0, 7, 7}));
    // Flag 1 empties the list first, so "old" and the earlier files are gone.
    ListFillDir(list, dir.path(), "*.kxpat", 1 | 4, 7, "");
    EXPECT_EQ(list.items, (std::vector<std::string>{"e"}));
    EXPECT_EQ(list.data, (std::vector<int32_t>{0}));     // no flag 8: no item data
    // Without a folder there is nothing to list, but flag 1 still empties the list.
    ListFillDir(list, "", "*.*", 1, 0, "");
    EXPECT_TRUE(list.items.empty());
    ListFillDir(list, dir.file("missing"), "*.*", 0, 0, "");
    EXPECT_TRUE(list.items.empty());

    // A sorted list through its adapter: sorted, with item data on the right items.
    SortedList sorted;
    SortedListRef ref(sorted);
    ListFillDir(ref, dir.path(), "*.*", 1 | 8, 3, "z-");
    // There is no flag 1 here, so the four files stay. The folders sort in front of the "z-"
    // names, so the last place is not that of the new item, and the 9 has to be set at the index
    // the list reports.
    ListFillDir(ref, dir.path(), "*", 2 | 8, 9, "");
    ASSERT_EQ(sorted.ListCount(), 6);
    EXPECT_EQ(sorted.List(0), "a");
    EXPECT_EQ(sorted.ItemData(0), 9);
    EXPECT_EQ(sorted.List(2), "z-c.txt");
    EXPECT_EQ(sorted.ItemData(2), 3);
}

TEST(Paths, SoundPlay) {
    const std::string oldSounds = FolderSounds;
    const int16_t oldPlay = CfgPlaySnds;
    FolderSounds = "/snd";
    std::vector<std::pair<std::string, int16_t>> played;
    // The lambda keeps a reference to the local vector, so the hook must be replaced before the
    // test returns.
    SoundPlayer = [&](const std::string& path, int16_t flags) { played.emplace_back(path, flags); };

    // The number is written in upper-case hex without leading zeros: 10 becomes A and 0x1F0
    // becomes 1F0.
    EXPECT_EQ(SoundFileName(10), "/snd/ThreadmoorEdtA.wav");
    EXPECT_EQ(SoundFileName(0), "/snd/ThreadmoorEdt0.wav");
    EXPECT_EQ(SoundFileName(0x1F0), "/snd/ThreadmoorEdt1F0.wav");

    // A sound plays if sounds are on or it is forced, but a set skip flag wins over both.
    struct Case {
        int16_t sounds;
        int16_t skip;
        bool force;
        bool plays;
    } cases[] = {
        {-1, 0, false, true}, {0, 0, false, false}, {0, 0, true, true},
        {-1, -1, false, false}, {-1, -1, true, false}, {0, -1, false, false},
    };
    for (const auto& c : cases) {
        played.clear();
        CfgPlaySnds = c.sounds;
        SoundSkipOnce = c.skip;
        SoundPlay(10, 8, c.force);
        EXPECT_EQ(played.size(), c.plays ? 1u : 0u) << c.sounds << c.skip << c.force;
        if (c.plays && !played.empty()) {
            EXPECT_EQ(played[0].first, "/snd/ThreadmoorEdtA.wav");
            // SoundPlay adds the bits 1 and 2 to the caller's flags, so 8 reaches the player as
            // 11.
            EXPECT_EQ(played[0].second, 8 | 1 | 2);
        }
        // Each call uses up the skip flag, even when sounds are off and nothing would have played,
        // so it cannot silence a later sound.
        EXPECT_EQ(SoundSkipOnce, 0);
    }

    // The built-in player with a missing file does nothing (and does not fail).
    SoundPlayer = nullptr;
    CfgPlaySnds = -1;
    FolderSounds = "/nonexistent-folder";
    SoundPlay(3, 0, true);

    FolderSounds = oldSounds;
    CfgPlaySnds = oldPlay;
}

TEST(Paths, WebAddresses) {
    const std::pair<std::string, bool> cases[] = {
        {"http://example.org", true},
        {"https://example.org/a/b?c=d&e=f#g", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"http://example.org:8080/x", true},
        {"ftp://example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"example.org", false},
        {"/local/page.html", false},
        {"http://", false},
        {"http:///path", false},
        {"http://exa mple.org/", false},
        {"", false},
    };
    // Only http and https addresses with a host pass. The scheme may be in any letter case and a
    // port is fine, but a blank in the host is not.
    for (const auto& [address, allowed] : cases) EXPECT_EQ(WebAddressAllowed(address), allowed) << address;
}

TEST(Paths, WebPageOpenUsesTheOpenerOrShowsTheAddress) {
    std::vector<std::string> opened;
    // The opener reads this variable by reference, so changing it later changes the answer of the
    // hook already installed.
    bool openerResult = true;
    WebPageOpener = [&](const std::string& a) {
        opened.push_back(a);
        return openerResult;
    };
    {
        tmtest::ModalCloser notice;
        WebPageOpen("https://example.org/page");
        EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/page"});
        // Pending events run first, so that a notice waiting in the queue would be seen by the
        // check that follows.
        QCoreApplication::processEvents();
        EXPECT_FALSE(notice.any());
    }
    {
        tmtest::ModalCloser notice;
        WebPageOpen("file:///etc/passwd");  // refused: never reaches the opener
        // The count is still 1 from the first page, which shows that the opener was not called for
        // this address.
        EXPECT_EQ(opened.size(), 1u);
        EXPECT_TRUE(notice.any());
    }
    {
        openerResult = false;               // the browser could not be started
        tmtest::ModalCloser notice;
        WebPageOpen("http://example.org/");
        // The opener was tried this time, so the count goes up, and its false answer brings up the
        // notice with the address.
        EXPECT_EQ(opened.size(), 2u);
        EXPECT_TRUE(notice.any());
    }
    WebPageOpener = nullptr;
}

TEST(Paths, ProcessWaitRunsArgumentListsWithoutAShell) {
    EXPECT_TRUE(ProcessWait("true", {}).ok());
    const ProcessResult r = ProcessWait("false", {});
    // A program that ran and failed counts as started and has an exit code. A program that was not
    // found has started false.
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(ProcessWait("no-such-program-here", {}).started);

    tmtest::TempDir dir;
    // A shell would split this name at the semicolon, run the parts in $( ) and backticks and
    // expand the star. As one argument it has to arrive unchanged.
    const std::string odd = "a;b $(echo x) `y` *";
    // The "--" ends the options of touch, and the third argument is the folder the program runs
    // in, which is why the file appears in dir.
    EXPECT_TRUE(ProcessWait("touch", {"--", odd}, dir.path()).ok());
    EXPECT_TRUE(FileExists(dir.file(odd)));
    // Exactly one file shows that the name was not broken up into several arguments.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files).size(), 1);
}
