#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>

#include "LangSupport.h"
#include "TestSupport.h"
#include "core/SortedList.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"

using namespace tme;

namespace {

// Sets a file's modification time (seconds since the epoch).
void SetFileTime(const std::string& path, time_t seconds) {
    struct timespec ts[2];
    ts[0].tv_sec = seconds;
    ts[0].tv_nsec = 0;
    ts[1] = ts[0];
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(QString::fromStdString(path)).constData(), ts, 0), 0);
}

// Lower-case hexadecimal digits of the bytes, without separators.
std::string PlainHex(const std::string& bytes) {
    std::string h;
    for (unsigned char c : bytes) {
        static const char* d = "0123456789abcdef";
        h.push_back(d[c >> 4]);
        h.push_back(d[c & 15]);
    }
    return h;
}

std::string Le16(int v) { return tmtest::Bytes({v & 0xFF, (v >> 8) & 0xFF}); }

// A cache file built by hand: stamp, count, then (id, text) records.
std::string CacheBytes(const std::string& stamp, int count,
                       const std::vector<std::pair<int, std::string>>& records) {
    std::string b = Le16(static_cast<int>(stamp.size())) + stamp + Le16(count);
    for (const auto& [id, text] : records) b += Le16(id) + Le16(static_cast<int>(text.size())) + text;
    return b;
}

// A private language folder and user tree, with the language settings and the
// loaded table put back afterwards.
class Lang : public ::testing::Test {
protected:
    tmtest::LangStateGuard saved_;  // made before SetUp, put back after TearDown
    void SetUp() override {
        QDir().mkpath(QString::fromStdString(langs_.path() + "/Languages"));
        QDir().mkpath(QString::fromStdString(user_.path() + "/data"));
        FolderLanguages = langs_.path() + "/Languages";
        FolderAppData = user_.path() + "/data";
        FolderHelp = langs_.path();
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        CfgShwHKeys = 0;
    }

    std::string Lng(const std::string& name) const { return FolderLanguages + "/" + name + ".lng"; }
    std::string Lnx(const std::string& name) const { return FolderAppData + "/" + name + ".lnx"; }
    void WriteLng(const std::string& name, const std::string& text) const { tmtest::WriteFile(Lng(name), text); }

    // Loads a language made of the given "id text" lines (the text on the line
    // after its id), closed by a final id line so that every text is stored.
    void LoadTexts(const std::vector<std::pair<std::string, std::string>>& texts) {
        std::string f;
        for (const auto& [id, text] : texts) f += id + "\n" + text + "\n";
        f += "7FFF\n";
        WriteLng("English", f);
        CfgLanguage = "English";
        LangLoad();
    }

    tmtest::TempDir langs_, user_;
};

} // namespace

TEST_F(Lang, LanguageFileLines) {
    WriteLng("English",
             "; a comment before the first id\n"
             "dropped text before the first id\n"
             "0010\r\n"
             "  Open  \r\n"
             "\\N\n"
             "file\n"
             "0011\n"
             "\\n\n"
             "; a comment inside a text\n"
             "\n"
             "   \n"
             "second\n"
             "0a1b\n"
             "lower-case id\n"
             "8001\n"
             "high id\n"
             "0012\n"
             "not stored: no id line follows\n");
    SortList->AddItem("left over");
    LangLoad();
    ASSERT_EQ(LangCount, 4);
    EXPECT_EQ(LangText(0x0010), "Open\n\nfile");
    EXPECT_EQ(LangText(0x0011), "\n\nsecond");  // a line after "\N" joins with a line feed
    EXPECT_EQ(LangText(0x0A1B), "lower-case id");
    // Ids from 8000 up are outside the range texts use, but are still found.
    EXPECT_EQ(LangText(static_cast<int16_t>(0x8001)), "high id");
    EXPECT_EQ(LangText(0x0012), "0012?");
    // The table is ordered by id and the sorter is left empty.
    for (int i = 2; i <= LangCount; ++i) EXPECT_LT(LangTable[i - 1].Code, LangTable[i].Code);
    EXPECT_EQ(SortList->ListCount(), 0);
}

TEST_F(Lang, TextsOfOneIdKeepTheSortersOrder) {
    // Ids out of order, and one id three times: the table is ordered by id,
    // the texts of one id by their text without regard to case, and texts
    // equal but for case in the file's order.
    LoadTexts({{"0020", "Beta"}, {"0010", "x"}, {"0020", "Alpha"}, {"0005", "first"}, {"0020", "alpha"}});
    const std::vector<std::pair<int16_t, std::string>> expected = {
        {0x0005, "first"}, {0x0010, "x"}, {0x0020, "Alpha"}, {0x0020, "alpha"}, {0x0020, "Beta"}};
    ASSERT_EQ(LangCount, 5);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(LangTable[i + 1].Code, expected[i].first) << i;
        EXPECT_EQ(LangTable[i + 1].Name, expected[i].second) << i;
    }
}

TEST_F(Lang, ManyTextsOfOneIdEqualButForCaseKeepTheFilesOrder) {
    // Enough texts of one id, equal but for case and mixed with texts that
    // sort before and after them, that a sort keeping equal texts in their
    // order cannot be told from one that does not by luck.
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::string> same;  // the texts equal but for case, in the file's order
    for (int i = 0; i < 48; ++i) {
        std::string word = "abcdef";
        for (int b = 0; b < 6; ++b)
            if ((i * 37 + 11) >> b & 1) word[b] = static_cast<char>(word[b] - 32);
        texts.push_back({"0040", word});
        same.push_back(word);
        texts.push_back({"0040", i % 2 ? "zz" + std::to_string(i) : "a" + std::to_string(i)});
    }
    LoadTexts(texts);
    ASSERT_EQ(LangCount, 96);
    std::vector<std::string> shown;
    for (int i = 1; i <= LangCount; ++i)
        if (CompareNoCase(LangTable[i].Name, "abcdef") == 0) shown.push_back(LangTable[i].Name);
    EXPECT_EQ(shown, same);
}

TEST_F(Lang, ArgumentsAndPlurals) {
    LoadTexts({{"0100", "Found %1 @1(file,files)"},
               {"0101", "%1 and %2: @2(one,many)"},
               {"0102", "@1(a,b) @1(a,b) @1(c,d)"},
               {"0103", "%1%1"},
               {"0104", "%4-%3-%2-%1 @4(x,y)@3(x,y)"},
               {"0105", "@1(no comma) here, there)"}});
    struct Case {
        int id;
        std::string a1, a2, a3, a4, want;
    };
    const std::vector<Case> cases = {
        {0x0100, "1", "", "", "", "Found 1 file"},
        {0x0100, "3", "", "", "", "Found 3 files"},
        {0x0100, "0", "", "", "", "Found 0 file"},
        {0x0100, "", "", "", "", "Found %1 @1(file,files)"},     // empty: markers stay
        {0x0100, "   ", "", "", "", "Found %1 @1(file,files)"},  // blanks only: empty
        {0x0100, "  2 ", "", "", "", "Found 2 files"},            // trimmed
        {0x0100, "1.5", "", "", "", "Found 1.5 files"},
        {0x0100, "-4", "", "", "", "Found -4 file"},
        {0x0100, "12 items", "", "", "", "Found 12 items files"},  // the number it starts with
        {0x0100, "none", "", "", "", "Found none file"},           // no number counts as 0
        // Text brought in by an earlier argument meets the later ones.
        {0x0101, "%2", "7", "", "", "7 and 7: many"},
        {0x0102, "5", "", "", "", "b b d"},
        {0x0103, "%1", "", "", "", "%1%1"},  // inserted text is not searched again
        {0x0104, "1", "2", "1", "9", "9-1-2-1 yx"},
        {0x0105, "2", "", "", "", "no comma here, there)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LangText(static_cast<int16_t>(c.id), c.a1, c.a2, c.a3, c.a4), c.want)
            << std::hex << c.id << " " << c.a1;
}

TEST_F(Lang, References) {
    LoadTexts({{"0FFF", "en"},
               {"0200", "Copy @0FFF"},
               {"0201", "See @0A1B"},
               {"0202", "me @0202"},
               {"0203", "a @0204"},
               {"0204", "b @0203"},
               {"0205", "%1 @0206"},
               {"0206", "[%1]"},
               {"0207", "%1"},
               {"0208", "@0fff stays, @@0FFF"},
               {"0400", "@0401@0401@0401@0401"},
               {"0401", "@0402@0402@0402@0402"},
               {"0402", "@0403@0403@0403@0403"},
               {"0403", "@0404@0404@0404@0404"},
               {"0404", "@0405@0405@0405@0405"},
               {"0405", "xxxxxxxx"}});
    EXPECT_EQ(LangText(0x0200), "Copy en");
    EXPECT_EQ(LangText(0x0201), "See 0A1B?");
    // A text that refers to itself, directly or through another, stops there.
    EXPECT_EQ(LangText(0x0202), "me 0202?");
    EXPECT_EQ(LangText(0x0203), "a b 0203?");
    EXPECT_EQ(LangText(0x0204), "b a 0204?");
    // A referenced text gets no arguments; an argument may carry a reference.
    EXPECT_EQ(LangText(0x0205, "x"), "x [%1]");
    EXPECT_EQ(LangText(0x0207, "@0FFF"), "en");
    EXPECT_EQ(LangText(0x0208), "@0fff stays, @en");
    // A text that multiplies references is cut off by the budget of one call.
    const std::string big = LangText(0x0400);
    EXPECT_NE(big.find("?"), std::string::npos);
    EXPECT_EQ(big.find("@"), std::string::npos);
    EXPECT_LT(big.size(), static_cast<size_t>(kLangRefBudget) * 8 + 1000);
}

TEST_F(Lang, ReferenceChainDepthBound) {
    std::vector<std::pair<std::string, std::string>> texts;
    char id[8];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(id, sizeof id, "%04X", 0x0300 + i);
        char next[8];
        std::snprintf(next, sizeof next, "%04X", 0x0300 + i + 1);
        texts.emplace_back(id, std::string("a@") + next);
    }
    LoadTexts(texts);
    // Chains up to the bound resolve; the reference beyond it shows its id.
    std::snprintf(id, sizeof id, "%04X", 0x0300 + kLangRefDepth + 1);
    EXPECT_EQ(LangText(0x0300), std::string(kLangRefDepth + 1, 'a') + id + "?");
    EXPECT_EQ(LangText(0x030D), "aaaaaaa0314?");  // a shorter chain ends at a missing id
}

TEST_F(Lang, Ampersands) {
    LoadTexts({{"0500", "Save && E&xit"},
               {"0501", "&&&"},
               {"0502", "Black && White"},
               {"0503", "Use @0502"},
               {"0504", "E&xit"},
               {"0505", "@0504 now"},
               {"0506", "%1"}});
    struct Case {
        int id;
        bool keys, literal;
        std::string want;
    };
    const std::vector<Case> cases = {
        {0x0500, false, false, "Save & Exit"},
        {0x0500, true, false, "Save & E&xit"},
        {0x0500, false, true, "Save &&&& E&&xit"},
        {0x0500, true, true, "Save &&&& E&&xit"},
        {0x0501, false, false, "&"},
        {0x0501, true, false, "&&"},
        {0x0501, false, true, "&&&&&&"},
        // A referenced text's ampersands are treated once, with the text it
        // stands in: its literal "&&" stays one "&".
        {0x0503, false, false, "Use Black & White"},
        {0x0503, true, false, "Use Black & White"},
        {0x0503, false, true, "Use Black &&&& White"},
        {0x0505, false, false, "Exit now"},
        {0x0505, true, false, "E&xit now"},
        {0x0505, true, true, "E&&xit now"},
    };
    for (const Case& c : cases) {
        CfgShwHKeys = c.keys ? -1 : 0;
        EXPECT_EQ(LangText(static_cast<int16_t>(c.id), "", "", "", "", c.literal), c.want)
            << std::hex << c.id << " keys " << c.keys << " literal " << c.literal;
    }
    // Arguments are treated with the text.
    CfgShwHKeys = 0;
    EXPECT_EQ(LangText(0x0506, "R&D && co"), "RD & co");
    EXPECT_EQ(LangText(0x0506, "R&D", "", "", "", true), "R&&D");
}

TEST_F(Lang, MissingIdsAndPadding) {
    LoadTexts({{"0010", "Open"}});
    EXPECT_EQ(LangText(0x0A1B), "0A1B?");
    EXPECT_EQ(LangText(0x000A), "000A?");
    EXPECT_EQ(LangText(static_cast<int16_t>(0xFFFF)), "FFFF?");
    EXPECT_EQ(LangText(0x0A1B, "", "", "", "", false, true), " 0A1B? ");
    EXPECT_EQ(LangText(0x0010, "", "", "", "", false, true), " Open ");
    EXPECT_EQ(LangFind(0x0010), 1);
    EXPECT_EQ(LangFind(0x0011), 0);

    // Before any language is loaded every id shows its not-found form.
    LangTable.assign(1, CodeName{});
    LangCount = 0;
    EXPECT_EQ(LangText(0x0010), "0010?");
    // A count beyond the table is never read past.
    LangCount = 5;
    EXPECT_EQ(LangText(0x0010), "0010?");
}

TEST_F(Lang, MissingLanguageFallsBackToEnglish) {
    WriteLng("English", "0010\nOpen\n0011\n");
    WriteLng("Empty", "; no stored text\n0010\nlast id, not stored\n");
    for (const std::string name : {"Deleted", "Empty", "", "..", "../Languages/English", "a/b"}) {
        CfgLanguage = name;
        LangLoad();
        EXPECT_EQ(CfgLanguage, "English") << name;
        EXPECT_EQ(LangText(0x0010), "Open") << name;
    }
    // No English either: one empty record, every other id not found.
    QFile::remove(QString::fromStdString(Lng("English")));
    CfgLanguage = "Deleted";
    LangLoad();
    EXPECT_EQ(CfgLanguage, "English");
    ASSERT_EQ(LangCount, 1);
    EXPECT_EQ(LangText(0x0000), "");
    EXPECT_EQ(LangText(0x0010), "0010?");
}

TEST_F(Lang, CacheWrittenWithStampAndReused) {
    WriteLng("Deutsch", "0FFF\nde\n0010\n\xD6" "ffnen\n\\N\n0011\nSpeichern && &Ende\n7FFF\n");
    SetFileTime(Lng("Deutsch"), 1700000000);
    CfgLanguage = "Deutsch";
    CfgLngCmpl = -1;
    LangLoad();
    const std::string stamp = LangFileStamp(Lng("Deutsch"));
    ASSERT_EQ(stamp.size(), 12u);
    const time_t when = 1700000000;
    struct tm local {};
    localtime_r(&when, &local);
    char want12[16];
    std::strftime(want12, sizeof want12, "%y%m%d%H%M%S", &local);
    EXPECT_EQ(stamp, want12);

    const std::string want =
        CacheBytes(stamp, 3, {{0x0010, "\xD6" "ffnen\n"}, {0x0011, "Speichern && &Ende"}, {0x0FFF, "de"}});
    EXPECT_EQ(tmtest::Hex(tmtest::ReadFile(Lnx("Deutsch"))), tmtest::Hex(want));

    // An independent decoder reads the same records.
    std::string out;
    ASSERT_TRUE(tmtest::RunPython("lnx_decode.py", {Lnx("Deutsch")}, &out));
    EXPECT_EQ(out, stamp + "\n3\n0010 " + PlainHex("\xD6" "ffnen\n") + "\n0011 " +
                       PlainHex("Speichern && &Ende") + "\n0FFF " + PlainHex("de") + "\n");

    // With the stamp matching, the cache is read instead of the file.
    tmtest::WriteFile(Lnx("Deutsch"), CacheBytes(stamp, 1, {{0x0010, "from the cache"}}));
    LangLoad();
    EXPECT_EQ(LangText(0x0010), "from the cache");
    EXPECT_EQ(LangCount, 1);
    EXPECT_EQ(tmtest::ReadFile(Lnx("Deutsch")), CacheBytes(stamp, 1, {{0x0010, "from the cache"}}));

    // With the cache off, the file is read and the cache left alone.
    CfgLngCmpl = 0;
    LangLoad();
    EXPECT_EQ(LangText(0x0010), "\xD6" "ffnen\n");
}

TEST_F(Lang, CacheRebuiltWhenLanguageFileIsNewer) {
    WriteLng("English", "0010\nOpen\n7FFF\n");
    SetFileTime(Lng("English"), 1700000000);
    CfgLngCmpl = -1;
    LangLoad();
    const std::string oldStamp = LangFileStamp(Lng("English"));
    tmtest::WriteFile(Lnx("English"), CacheBytes(oldStamp, 1, {{0x0010, "stale"}}));

    WriteLng("English", "0010\nOpen again\n7FFF\n");
    SetFileTime(Lng("English"), 1700000001);  // one second newer
    LangLoad();
    EXPECT_EQ(LangText(0x0010), "Open again");
    const std::string newStamp = LangFileStamp(Lng("English"));
    EXPECT_NE(newStamp, oldStamp);
    EXPECT_EQ(tmtest::ReadFile(Lnx("English")), CacheBytes(newStamp, 1, {{0x0010, "Open again"}}));
}

TEST_F(Lang, DamagedCacheIsIgnoredAndRebuilt) {
    WriteLng("English", "0010\nOpen\n0011\nSave\n7FFF\n");
    SetFileTime(Lng("English"), 1700000000);
    const std::string s = LangFileStamp(Lng("English"));
    const std::string good = CacheBytes(s, 2, {{0x0010, "Open"}, {0x0011, "Save"}});
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"empty file", ""},
        {"stamp only", Le16(12) + s},
        {"count 0", CacheBytes(s, 0, {})},
        {"negative count", CacheBytes(s, -3, {{0x0010, "X"}})},
        {"count beyond the bytes", CacheBytes(s, 30000, {{0x0010, "X"}})},
        {"one record short", CacheBytes(s, 2, {{0x0010, "X"}})},
        {"negative text length", CacheBytes(s, 1, {}) + Le16(0x0010) + Le16(-5) + "XXXXX"},
        {"text beyond the bytes", CacheBytes(s, 1, {}) + Le16(0x0010) + Le16(32000) + "XX"},
        {"negative stamp length", Le16(-12) + s + Le16(1)},
        {"stamp length beyond the bytes", Le16(32767) + s},
        {"records out of order", CacheBytes(s, 2, {{0x0011, "X"}, {0x0010, "Y"}})},
        {"bytes left over", good + "junk"},
        {"half a length", CacheBytes(s, 1, {}) + Le16(0x0010) + "\x01"},
        {"other stamp", CacheBytes("991231235959", 1, {{0x0010, "X"}})},
    };
    CfgLngCmpl = -1;
    for (const auto& [what, bytes] : damaged) {
        tmtest::WriteFile(Lnx("English"), bytes);
        LangLoad();
        EXPECT_EQ(LangText(0x0010), "Open") << what;
        EXPECT_EQ(LangCount, 2) << what;
        EXPECT_EQ(tmtest::ReadFile(Lnx("English")), good) << what;
    }
}

TEST_F(Lang, CacheOfADeletedLanguageIsNotUsed) {
    WriteLng("English", "0010\nOpen\n7FFF\n");
    tmtest::WriteFile(Lnx("Gone"), CacheBytes("", 1, {{0x0010, "gone"}}));
    CfgLngCmpl = -1;
    CfgLanguage = "Gone";
    LangLoad();
    EXPECT_EQ(CfgLanguage, "English");
    EXPECT_EQ(LangText(0x0010), "Open");
}

TEST_F(Lang, CacheWriteFailureLeavesTheTableComplete) {
    WriteLng("English", "0010\nOpen\n7FFF\n");
    tmtest::WriteFile(user_.file("plainfile"), "x");
    FolderAppData = user_.file("plainfile") + "/sub";  // cannot be a folder
    CfgLngCmpl = -1;
    EXPECT_THROW(LangLoad(), RuntimeError);
    EXPECT_EQ(LangText(0x0010), "Open");
    // Without a user tree there is no cache to write.
    FolderAppData.clear();
    EXPECT_NO_THROW(LangLoad());
}

TEST_F(Lang, FileNamesOfTheLanguage) {
    LoadTexts({{"0FFF", "de"}, {"0FFC", "en"}});
    tmtest::WriteFile(FolderHelp + "/ThreadmoorEdt-en.rtf", "help");
    // No German help: the fallback code is taken (its file is not checked).
    EXPECT_EQ(LangFileName(FolderHelp + "/ThreadmoorEdt-?.rtf"), FolderHelp + "/ThreadmoorEdt-en.rtf");
    EXPECT_EQ(LangFileName(FolderHelp + "/x?-?.txt"), FolderHelp + "/xen-en.txt");
    EXPECT_EQ(HelpFileName(), FolderHelp + "/ThreadmoorEdt-en.rtf");
    tmtest::WriteFile(FolderHelp + "/ThreadmoorEdt-de.rtf", "Hilfe");
    EXPECT_EQ(HelpFileName(), FolderHelp + "/ThreadmoorEdt-de.rtf");
    QFile::remove(QString::fromStdString(FolderHelp + "/ThreadmoorEdt-de.rtf"));
    QFile::remove(QString::fromStdString(FolderHelp + "/ThreadmoorEdt-en.rtf"));
    EXPECT_EQ(HelpFileName(), "");
}

TEST_F(Lang, ListFiles) {
    WriteLng("English", "");
    WriteLng("Deutsch", "");
    tmtest::WriteFile(FolderLanguages + "/notes.txt", "");
    QDir().mkpath(QString::fromStdString(FolderLanguages + "/Folder.lng"));
    SortedList list;
    list.AddItem("old item");
    SortedListRef ref(list);
    LangListFiles(ref, "> ");
    ASSERT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.List(0), "> Deutsch");
    EXPECT_EQ(list.List(1), "> English");

    FolderLanguages = langs_.path() + "/missing";
    LangListFiles(ref, "");
    EXPECT_EQ(list.ListCount(), 0);
}
