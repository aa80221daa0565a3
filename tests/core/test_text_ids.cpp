// Every text id that the program looks up must have its English text: the
// source folders are scanned for the two forms in which code writes a text id
// (LangText(0xNNNN ...) and TextId(0xNNNN), see core/c_Lang.h), and each id
// found is looked up in resources/Languages/English.lng as the program loads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <QDirIterator>

#include "LangSupport.h"
#include "TestSupport.h"
#include "core/SortedList.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"

using namespace tme;

namespace {

const char* const kSourceFolders[] = {"platform", "core",      "pattern", "render",   "editor",
                                      "mainwindow", "dialogs", "output",  "formats",  "embroidery",
                                      "quilting", "library",   "wheelcontrol"};

struct IdUse {
    std::string digits;  // as written after "0x", upper case
    std::string where;   // file:line of its first use
};

// The text ids written in a source text, with the line of each.
std::vector<std::pair<std::string, int>> IdsInSource(const std::string& text) {
    static const std::regex form(R"(\b(?:LangText|TextId)\s*\(\s*0[xX]([0-9A-Fa-f]+))");
    std::vector<std::pair<std::string, int>> ids;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), form); it != std::sregex_iterator(); ++it) {
        std::string digits = (*it)[1].str();
        for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const auto pos = static_cast<size_t>(it->position(0));
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
        ids.emplace_back(digits, line);
    }
    return ids;
}

std::map<std::string, IdUse> ScanSourceTree() {
    std::map<std::string, IdUse> found;
    const std::string root = TM_SOURCE_DIR;
    for (const char* folder : kSourceFolders) {
        QDirIterator it(QString::fromStdString(root + "/" + folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const std::string path = it.next().toStdString();
            for (const auto& [digits, line] : IdsInSource(tmtest::ReadFile(path))) {
                if (!found.count(digits))
                    found[digits] = IdUse{digits, path.substr(root.size() + 1) + ":" + std::to_string(line)};
            }
        }
    }
    return found;
}

// Loads the program's English.lng into the language table; the settings and
// the table are put back afterwards.
class EnglishFile : public ::testing::Test {
protected:
    void SetUp() override {
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        FolderAppData.clear();
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        LangLoad();
    }

private:
    tmtest::LangStateGuard saved_;  // made before SetUp, put back after TearDown
};

} // namespace

TEST(TextIdScan, FindsBothFormsOnly) {
    const auto ids = IdsInSource("x = LangText(0x0a1B, a);\n"
                                 "constexpr int16_t kTxtSave = TextId( 0x2101 );\n"
                                 "LangText (\n  0x19F1);\n"
                                 "MyLangText(0x1111); LangText(id); TextId(kBase + 1); foo(0x2222);\n");
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], std::make_pair(std::string("0A1B"), 1));
    EXPECT_EQ(ids[1], std::make_pair(std::string("2101"), 2));
    EXPECT_EQ(ids[2], std::make_pair(std::string("19F1"), 3));
}

TEST_F(EnglishFile, HoldsEveryIdTheCodeLooksUp) {
    ASSERT_EQ(CfgLanguage, "English");
    ASSERT_GT(LangCount, 1);
    const std::map<std::string, IdUse> used = ScanSourceTree();
    ASSERT_FALSE(used.empty());
    std::string missing, badForm;
    for (const auto& [digits, use] : used) {
        if (digits.size() != 4 || digits > "7FFF") {
            badForm += "  0x" + digits + " at " + use.where + "\n";
            continue;
        }
        const int16_t id = static_cast<int16_t>(std::stoi(digits, nullptr, 16));
        if (LangFind(id) == 0) missing += "  " + digits + " (" + use.where + ")\n";
    }
    EXPECT_TRUE(badForm.empty()) << "text ids must be written with four digits, 0x0000 to 0x7FFF:\n"
                                 << badForm;
    EXPECT_TRUE(missing.empty()) << "resources/Languages/English.lng lacks these text ids:\n" << missing;
}

// No text a user reads is written into the code: the sources are read for
// literals passed to the notices, the message dialogs, tooltips and captions
// set after a form's load, and for what-went-wrong texts
// (tests/tools/user_text_scan.py, whose own samples are checked first).
TEST(UserTextScan, NoNoticeOrMessageIsWrittenIntoTheCode) {
    std::string out;
    ASSERT_TRUE(tmtest::RunPython("user_text_scan.py", {"--self-test"}, &out)) << out;
    out.clear();
    EXPECT_TRUE(tmtest::RunPython("user_text_scan.py", {TM_SOURCE_DIR}, &out))
        << "texts written into the code where a language text belongs:\n" << out;
}

TEST_F(EnglishFile, ReservedTextsAndReferences) {
    EXPECT_EQ(LangText(0x0FFF), "en");
    EXPECT_FALSE(LangText(0x0FFC).empty());
    EXPECT_EQ(LangText(0x0FFE), ",");
    const std::string units = LangText(0x0FFD);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_TRUE(units[0] >= '0' && units[0] <= '5') << units;

    // Every reference inside a text names a text of the file.
    std::string broken;
    static const std::regex ref("@([0-9A-F]{4})");
    for (int i = 1; i <= LangCount; ++i) {
        const std::string& text = LangTable[i].Name;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), ref); it != std::sregex_iterator(); ++it) {
            const int16_t id = static_cast<int16_t>(std::stoi((*it)[1].str(), nullptr, 16));
            if (LangFind(id) == 0) broken += " " + (*it)[1].str();
        }
    }
    EXPECT_TRUE(broken.empty()) << "references to missing texts:" << broken;

    // Each id stands once in the file.
    std::set<int16_t> seen;
    for (int i = 1; i <= LangCount; ++i)
        EXPECT_TRUE(seen.insert(LangTable[i].Code).second) << "id twice: " << std::hex << LangTable[i].Code;
}
