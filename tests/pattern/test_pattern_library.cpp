// Pattern libraries: the file, the index, adding, renaming and removing
// motifs, the list files, and damaged libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"

#include "core/b_ProgramState.h"
#include "core/c_Files.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "pattern/b_PatternLibrary.h"

using namespace tme;

namespace {

std::string PlibTestRead(const std::string& path) {
    std::string b;
    FileReadWhole(path, b);
    return b;
}

void PlibTestWrite(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

std::string PlibTestCheck(const std::string& path) {
    std::string out;
    EXPECT_TRUE(tmtest::RunPython("kxplb_check.py", {path}, &out)) << out;
    return out;
}

int32_t PlibTestGet32(const std::string& b, size_t at) {
    return static_cast<int32_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8) |
                                (static_cast<unsigned char>(b[at + 2]) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24));
}

TEST(PatternLibrary, FirstContentFollowsTheTableAndTheCheckerAgrees) {
    tmtest::TempDir dir;
    for (int n : {1, 3}) {
        std::vector<std::pair<std::string, std::string>> motifs;
        for (int i = 0; i < n; ++i) motifs.emplace_back("M" + std::to_string(i), std::string(10 + i, 'x'));
        const std::string path = dir.file("l" + std::to_string(n) + ".kxplb");
        PlibTestWrite(path, LibraryBytes(motifs));
        const std::string b = PlibTestRead(path);
        EXPECT_EQ(b.substr(0, 17), "Threadmoor editlb");
        EXPECT_EQ(PlibTestGet32(b, 17), 10000);
        EXPECT_EQ(PlibTestGet32(b, 23), n == 1 ? 152 : 408);
        PlibTestCheck(path);
        LibraryReadIndex(path, true, "m1");
        ASSERT_EQ(LibraryCount, n);
        EXPECT_EQ(LibraryEntries[1].Title, "M0");
        EXPECT_EQ(LibraryMotifContent(path, static_cast<int16_t>(n)), std::string(10 + n - 1, 'x'));
        EXPECT_EQ(LibraryFoundPos, n == 3 ? 23 + 128 + 8 + 1 : 0);
    }
}

TEST(PatternLibrary, AddRenameRemoveSurviveThreeCycles) {
    tmtest::TempDir dir;
    const std::string lib = dir.file("Motifs 1.kxplb");
    const std::string src = dir.file("rose bud.kxpat");
    // Three cycles of adding a motif and reading the library back.
    for (int cycle = 0; cycle < 3; ++cycle) {
        PlibTestWrite(src, "Threadmoor editor content " + std::to_string(cycle));
        ASSERT_TRUE(LibraryAddPattern(lib, src));
        PlibTestWrite(dir.file("a" + std::to_string(cycle) + ".kxpat"), "other " + std::to_string(cycle));
        ASSERT_TRUE(LibraryAddPattern(lib, dir.file("a" + std::to_string(cycle) + ".kxpat")));
        LibraryReadIndex(lib, true, std::string());
        ASSERT_EQ(LibraryCount, cycle + 2);
        // The same file name replaces its motif; titles in proper case and
        // in name order.
        EXPECT_EQ(LibraryEntries[static_cast<size_t>(LibraryCount)].Title, "Rose Bud");
        EXPECT_EQ(LibraryMotifContent(lib, LibraryCount), "Threadmoor editor content " + std::to_string(cycle));
        EXPECT_EQ(LibraryEntries[1].Title, "A0");
        PlibTestCheck(lib);
    }
    // Rename in place: the file keeps its length; a longer title is cut.
    const auto size = PlibTestRead(lib).size();
    ASSERT_TRUE(LibraryMotifRename(lib, "ROSE BUD", std::string(130, 'T')));
    EXPECT_EQ(PlibTestRead(lib).size(), size);
    LibraryReadIndex(lib, true, std::string());
    EXPECT_EQ(LibraryEntries[4].Title, std::string(120, 'T'));
    EXPECT_FALSE(LibraryMotifRename(lib, "no such", "x"));
    // A title that is no file name is removed all the same, and nothing is
    // written outside.
    ASSERT_TRUE(LibraryMotifRename(lib, "A1", "../../evil/one"));
    ASSERT_TRUE(LibraryMotifRemove(lib, "../../evil/one"));
    LibraryReadIndex(lib, true, std::string());
    EXPECT_EQ(LibraryCount, 3);
    EXPECT_FALSE(LibraryMotifRemove(lib, "not there"));
    PlibTestCheck(lib);
    for (const std::string& t : {std::string("A0"), std::string("A2"), std::string(120, 'T')}) ASSERT_TRUE(LibraryMotifRemove(lib, t));
    // Removing the last motif deletes the library.
    EXPECT_FALSE(FileExists(lib));
}

TEST(PatternLibrary, RenameFindsTheLastMatchIgnoringCase) {
    tmtest::TempDir dir;
    const std::string lib = dir.file("l.kxplb");
    PlibTestWrite(lib, LibraryBytes({{"Star", "1"}, {"STAR", "2"}}));
    ASSERT_TRUE(LibraryMotifRename(lib, "star", "Moon"));
    LibraryReadIndex(lib, true, std::string());
    EXPECT_EQ(LibraryEntries[1].Title, "Star");
    EXPECT_EQ(LibraryEntries[2].Title, "Moon");
}

TEST(PatternLibrary, FindFreeSkipsFullLibraries) {
    tmtest::TempDir dir;
    const std::string saved = FolderUserLibraries[0];
    FolderUserLibraries[0] = dir.path();
    const std::string stem = dir.path() + "/" + LangText(TextId(0x141F)) + " ";
    EXPECT_EQ(LibraryFindFree(0), stem + "1.kxplb");
    std::vector<std::pair<std::string, std::string>> motifs(50, {"m", "c"});
    PlibTestWrite(stem + "1.kxplb", LibraryBytes(motifs));
    EXPECT_EQ(LibraryFindFree(0), stem + "2.kxplb");
    motifs.resize(49);
    PlibTestWrite(stem + "2.kxplb", LibraryBytes(motifs));
    EXPECT_EQ(LibraryFindFree(0), stem + "2.kxplb");
    EXPECT_EQ(LibraryFindFree(1), "");
    EXPECT_THROW(LibraryFindFree(4), RuntimeError);
    FolderUserLibraries[0] = saved;
}

TEST(PatternLibrary, AtMostTwoHundredEntriesAreRead) {
    tmtest::TempDir dir;
    const std::string lib = dir.file("big.kxplb");
    std::vector<std::pair<std::string, std::string>> motifs(230, {"m", "c"});
    PlibTestWrite(lib, LibraryBytes(motifs));
    LibraryReadIndex(lib, false, std::string());
    EXPECT_EQ(LibraryCount, 230);
    LibraryReadIndex(lib, true, std::string());
    EXPECT_EQ(LibraryCount, 200);
}

TEST(PatternLibrary, DamagedLibrariesAreReadSafelyAndLeftAlone) {
    tmtest::TempDir dir;
    const std::string lib = dir.file("bad.kxplb");
    std::string b = LibraryBytes({{"One", "abc"}, {"Two", "defg"}});
    // The second entry points past the end; the table claims 9 entries.
    b[23 + 128 + 4] = 100;
    b[21] = 9;
    PlibTestWrite(lib, b);
    LibraryReadIndex(lib, true, std::string());
    ASSERT_EQ(LibraryCount, 2);  // only the entries the file holds whole
    EXPECT_EQ(LibraryEntries[1].Length, 3);
    EXPECT_EQ(LibraryEntries[2].Length, 0);
    EXPECT_EQ(LibraryMotifContent(lib, 2), "");
    // A change of a damaged library fails and leaves it as it was.
    PlibTestWrite(dir.file("x.kxpat"), "new");
    EXPECT_FALSE(LibraryAddPattern(lib, dir.file("x.kxpat")));
    EXPECT_FALSE(LibraryMotifRemove(lib, "One"));
    EXPECT_EQ(PlibTestRead(lib), b);
    // A truncated header and a negative count give an empty index.
    PlibTestWrite(lib, "Threadmoor");
    LibraryReadIndex(lib, true, std::string());
    EXPECT_EQ(LibraryCount, 0);
    b = LibraryBytes({});
    b[22] = static_cast<char>(0x80);
    PlibTestWrite(lib, b);
    LibraryReadIndex(lib, true, std::string());
    EXPECT_EQ(LibraryCount, 0);
}

// Only a file that begins as a library does (header text, format number)
// is read as one: random files, other files of the program and a library of
// an unknown format give an empty index and are never changed.
TEST(PatternLibrary, AFileWithoutTheLibraryHeaderIsNoLibrary) {
    tmtest::TempDir dir;
    const std::string lib = dir.file("x.kxplb");
    std::vector<std::string> files;
    uint32_t seed = 7;
    for (int n = 0; n < 27; ++n) {
        std::string b(static_cast<size_t>(23 + n * 37), '\0');
        for (char& c : b) {
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>(seed >> 24);
        }
        files.push_back(b);
    }
    std::string otherFormat = LibraryBytes({{"One", "abc"}});
    otherFormat[17] = 0x11;   // format 10001
    files.push_back(otherFormat);
    std::string renamed = LibraryBytes({{"One", "abc"}});
    renamed.replace(0, 17, "Threadmoor editor");   // a pattern file's header
    files.push_back(renamed);
    PlibTestWrite(dir.file("p.kxpat"), "pattern");
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        PlibTestWrite(lib, files[i]);
        LibraryCount = 5;
        LibraryReadIndex(lib, true, "One");
        EXPECT_FALSE(LibraryIndexValid);
        EXPECT_EQ(LibraryCount, 0);
        EXPECT_EQ(LibraryFoundPos, 0);
        EXPECT_FALSE(LibraryAddPattern(lib, dir.file("p.kxpat")));
        EXPECT_FALSE(LibraryMotifRemove(lib, "One"));
        EXPECT_FALSE(LibraryMotifRename(lib, "One", "Two"));
        EXPECT_EQ(PlibTestRead(lib), files[i]);
    }
    LibraryReadIndex(lib, true, std::string());
    PlibTestWrite(lib, LibraryBytes({{"One", "abc"}}));
    LibraryReadIndex(lib, true, std::string());
    EXPECT_TRUE(LibraryIndexValid);
    EXPECT_EQ(LibraryCount, 1);
    // "Save as motif" passes over such a file to the next free library.
    const std::string saved = FolderUserLibraries[0];
    FolderUserLibraries[0] = dir.path();
    const std::string stem = dir.path() + "/" + LangText(TextId(0x141F)) + " ";
    PlibTestWrite(stem + "1.kxplb", files[0]);
    EXPECT_EQ(LibraryFindFree(0), stem + "2.kxplb");
    FolderUserLibraries[0] = saved;
}

TEST(PatternLibrary, ExtractWritesPlainNamesInsideTheFolder) {
    tmtest::TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    const std::string lib = dir.file("l.kxplb");
    PlibTestWrite(lib, LibraryBytes({{"../up", "1"}, {"Rose", "2"}, {"...", "3"}}));
    LibraryExtract(lib, dir.file("out"));
    EXPECT_EQ(PlibTestRead(dir.file("out/_up.kxpat")), "1");
    EXPECT_EQ(PlibTestRead(dir.file("out/Rose.kxpat")), "2");
    EXPECT_EQ(PlibTestRead(dir.file("out/Motif.kxpat")), "3");
    EXPECT_FALSE(std::filesystem::exists(dir.file("up.kxpat")));
    // Building the folder back: name order, proper case, Convert@ removed.
    PlibTestWrite(dir.file("out/Convert@big star.kxpat"), "4");
    ASSERT_TRUE(LibraryBuild(dir.file("out"), "*.kxpat"));
    LibraryReadIndex(dir.file("out/Library.kxplb"), true, std::string());
    ASSERT_EQ(LibraryCount, 4);
    EXPECT_EQ(LibraryEntries[1].Title, "Big Star");
    EXPECT_EQ(LibraryEntries[2].Title, "Motif");
    EXPECT_EQ(LibraryEntries[3].Title, "Rose");
    EXPECT_EQ(LibraryEntries[4].Title, "_up");
    PlibTestCheck(dir.file("out/Library.kxplb"));
    // No matching file: nothing written.
    std::filesystem::create_directory(dir.file("empty"));
    EXPECT_FALSE(LibraryBuild(dir.file("empty"), "*.kxpat"));
    EXPECT_FALSE(FileExists(dir.file("empty/Library.kxplb")));
}

TEST(PatternLibrary, ListFileGivesTheTitlesOfItsLabels) {
    tmtest::TempDir dir;
    const std::string savedLanguages = FolderLanguages;
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    CfgLanguage = "English";
    LangLoad();
    ASSERT_EQ(LangText(TextId(0x0FFF)).size(), 2u);
    const std::string lib = dir.file("set.kxplb");
    PlibTestWrite(lib, LibraryBytes({{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}));
    const std::string l1 = LangText(TextId(0x0FFF)) + ":";
    PlibTestWrite(dir.file("set.kxpll"), "xx:Autre|" + l1 + "Apple | fr:Pomme\r\n"
                                         "Banana|other\r\n"
                                         "\r\n"
                                         "  " + l1 + "  Date  \r\n"
                                         "Extra line\r\n");
    LibraryListRead(lib);
    ASSERT_EQ(LibraryCount, 4);
    EXPECT_EQ(LibraryEntries[1].Title, "Apple");
    EXPECT_EQ(LibraryEntries[2].Title, "Banana");
    EXPECT_EQ(LibraryEntries[3].Title, "C");
    EXPECT_EQ(LibraryEntries[4].Title, "Date");
    // The file itself keeps its titles.
    LibraryReadIndex(lib, true, std::string());
    EXPECT_EQ(LibraryEntries[1].Title, "A");
    FolderLanguages = savedLanguages;
}

} // namespace
