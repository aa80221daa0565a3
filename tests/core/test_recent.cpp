/*
 * Checks the lists of recently used folders and files, the names shown for well-known folders and
 * the stopwatch. Both lists live in one array, RecentList, with the folders (list 0) in the first
 * half and the files (list 1) in the second. RecentAdd puts an entry in front or removes it, while
 * RecentSet fills the next empty place. Both mark their list in RecentChanged, so the fixture
 * clears the array and the marks around each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "core/b_ProgramState.h"

using namespace tme;

namespace {

class RecentTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& e : RecentList) e.clear();
        RecentChanged = {false, false};
    }
    void TearDown() override { SetUp(); }
    static std::vector<std::string> Files() {
        return std::vector<std::string>(RecentList.begin() + kRecentEntries, RecentList.end());
    }
    // Unused places hold empty texts, so the short list is filled up to the full length before it
    // is compared.
    static std::vector<std::string> List(std::initializer_list<const char*> used) {
        std::vector<std::string> v(used.begin(), used.end());
        v.resize(kRecentEntries);
        return v;
    }
};

// Sets the program folders for one test and puts them back afterwards.
class FolderScope {
public:
    // The old values are copied in the initializers, which run before the body overwrites the
    // globals. The destructor puts them back even when a check ends the test early.
    FolderScope(std::string designs, std::string fonts, std::string cyber)
        : designs_(FolderDesigns), fonts_(FolderUserFonts), cyber_(FolderCyber) {
        FolderDesigns = std::move(designs);
        FolderUserFonts = std::move(fonts);
        FolderCyber = std::move(cyber);
    }
    ~FolderScope() {
        FolderDesigns = designs_;
        FolderUserFonts = fonts_;
        FolderCyber = cyber_;
    }
private:
    std::string designs_, fonts_, cyber_;
};

} // namespace

TEST_F(RecentTest, AddMovesToTheFrontAndDropsTheOldest) {
    for (const char* f : {"/p/a", "/p/b", "/p/c", "/p/d"}) RecentAdd(1, f, false);
    EXPECT_EQ(Files(), List({"/p/d", "/p/c", "/p/b", "/p/a"}));
    EXPECT_TRUE(RecentChanged[1]);
    EXPECT_FALSE(RecentChanged[0]);

    RecentAdd(1, "/p/b", false);  // third moves to the front
    EXPECT_EQ(Files(), List({"/p/b", "/p/d", "/p/c", "/p/a"}));

    // With these, nine different names have been added to eight places, so "/p/a", the last in the
    // list before, drops out.
    for (const char* f : {"/p/e", "/p/f", "/p/g", "/p/h", "/p/i"}) RecentAdd(1, f, false);
    EXPECT_EQ(Files(), List({"/p/i", "/p/h", "/p/g", "/p/f", "/p/e", "/p/b", "/p/d", "/p/c"}));
}

TEST_F(RecentTest, RemoveTakesEveryCopyIgnoringCase) {
    // RecentSet does not look for duplicates, so two spellings of one path can stand in the list
    // until a RecentAdd removes both.
    RecentSet(1, "/p/Pattern.kxpat");
    RecentSet(1, "/p/x");
    RecentSet(1, "/P/PATTERN.KXPAT");
    RecentSet(1, "/p/y");
    RecentSet(1, "/p/\xE9t\xE9.kxpat");  // Windows-1252 letters
    RecentChanged = {false, false};
    RecentAdd(1, "/p/pattern.kxpat", true);
    EXPECT_EQ(Files(), List({"/p/x", "/p/y", "/p/\xE9t\xE9.kxpat"}));
    EXPECT_TRUE(RecentChanged[1]);
    // The accented letters match in the other case too, so the old entry goes and the new spelling
    // stands in front.
    RecentAdd(1, "/P/\xC9T\xC9.KXPAT", false);
    EXPECT_EQ(Files(), List({"/P/\xC9T\xC9.KXPAT", "/p/x", "/p/y"}));
    // The lists are apart: the folder list is untouched.
    EXPECT_EQ(RecentList[0], "");
}

TEST_F(RecentTest, SetChecksTheFilterPrefixAndFillsEmptyPlaces) {
    // A folder entry needs two digits from 01 to 45 and then a slash. "46/a", "00/a" and "4/a" are
    // refused without leaving a gap.
    for (const char* e : {"46/a", "00/a", "x1/a", "4", "4/a", "1x/a", "12/a", "01/b", "45/c"}) RecentSet(0, e);
    EXPECT_EQ(std::vector<std::string>(RecentList.begin(), RecentList.begin() + kRecentEntries),
              List({"12/a", "01/b", "45/c"}));
    EXPECT_TRUE(RecentChanged[0]);
    // A full list ignores further entries here, whereas RecentAdd would push out the oldest.
    for (int i = 0; i < 10; ++i) RecentSet(1, "/f" + std::to_string(i));
    EXPECT_EQ(RecentList[15], "/f7");  // the ninth and tenth found no place
}

TEST_F(RecentTest, FolderDisplayNames) {
    tmtest::TempDir dir;
    FolderScope scope(dir.file("Designs"), dir.file("Fonts"), dir.file("Vorudedudazove"));
    const std::string designs = LangText(0x1090);
    // The second argument tells whether the path names a file, whose own name is then kept at the
    // end.
    EXPECT_EQ(FolderDisplayName(FolderDesigns, false), designs);
    EXPECT_EQ(FolderDisplayName(FolderDesigns + "/", false), designs);
    EXPECT_EQ(FolderDisplayName(FolderDesigns + "/Flowers", false), designs + "/Flowers");
    EXPECT_EQ(FolderDisplayName(FolderDesigns + "/Flowers/rose.kxpat", true), designs + "/Flowers/rose.kxpat");
    EXPECT_EQ(FolderDisplayName(FolderUserFonts + "/a.ttf", true), LangText(0x1093) + "/a.ttf");
    // Under FolderCyber the subfolder is left out: "/sub/p.kxpat" shows only the fixed name and
    // the file.
    EXPECT_EQ(FolderDisplayName(FolderCyber + "/sub/p.kxpat", true), "VorudEdudazove/p.kxpat");
    EXPECT_EQ(FolderDisplayName(FolderCyber + "/sub", false), "VorudEdudazove");
    // Only whole folder names match: a sibling with a longer name is shown as it is.
    EXPECT_EQ(FolderDisplayName(FolderDesigns + "2/a.kxpat", true), FolderDesigns + "2/a.kxpat");
    EXPECT_EQ(FolderDisplayName("/elsewhere/", false), "/elsewhere");
    const std::string pictures = SystemFolder(39);
    if (!pictures.empty())
        EXPECT_EQ(FolderDisplayName(pictures + "/p.png", true), LangText(0x1091) + "/p.png");
}

TEST_F(RecentTest, StopwatchGivesTheElapsedMilliseconds) {
    Stopwatch(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Stopwatch(false);
    // Only a lower limit is checked, because a sleep may last longer than asked on a busy machine.
    EXPECT_GE(StopwatchMs, 30);
}
