// Symbol fonts: the eleven shipped fonts (read with Qt's raw font reader and
// with fontTools), adding and removing them, fonts taken from pattern files,
// font file lookup, the choice of fonts to embed and the embedded-font record.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>

#include "TestSupport.h"
#include "core/b_HandlerFonts.h"
#include "core/c_Paths.h"
#include "core/c_Registry.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/FileLayer.h"
#include "platform/Process.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::WriteFile;

namespace {

const std::string kTables = std::string(TM_SOURCE_DIR) + "/resources/Tables";

// The family each shipped file carries.
const std::map<std::string, std::string> kFamilies = {
    {"PcsSmb1.tbl", "PCStitch Symbols"},   {"PcsSmb2.tbl", "PCStitch Symbols 2"},
    {"PcsSmb3.tbl", "PCStitch Symbols 3"}, {"PmkSmb1.tbl", "PatMak9c"},
    {"PmkSmb2.tbl", "CrossStitch2"},       {"XspSmb1.tbl", "Cross Stitch 2"},
    {"XssSmb1.tbl", "Ursa Software"},      {"PcsSmb4.tbl", "PCStitch Symbols 4"},
    {"SysSmb1.tbl", "Threadmoor Symbols"}, {"IlsSmb1.tbl", "X-Stitch Designer Gold Symbols"},
    {"SysSmb2.tbl", "CrossStitch3"},
};

bool HasFamily(const std::string& family) {
    return QFontDatabase::families().contains(QString::fromStdString(family), Qt::CaseSensitive);
}

bool Exists(const std::string& p) {
    const QFileInfo fi(QString::fromStdString(p));
    return fi.exists() || fi.isSymLink();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

class SymbolFonts : public ::testing::Test {
protected:
    void SetUp() override {
        savedTables_ = FolderTables;
        savedEmbeded_ = FolderEmbeded;
        savedPens_ = Pens;
        savedPenCount_ = PenCount;
        FolderTables = dir_.file("Tables");
        FolderEmbeded = dir_.file("Embeded");
        QDir().mkpath(QString::fromStdString(FolderTables));
        QDir().mkpath(QString::fromStdString(FolderEmbeded));
    }
    void TearDown() override {
        FontsSymbolInstall(0);
        for (const auto& [key, name] : registry_) SettingDelete("HKLM", key, name);
        FolderTables = savedTables_;
        FolderEmbeded = savedEmbeded_;
        Pens = savedPens_;
        PenCount = savedPenCount_;
        FontsToEmbed.assign(1, FontEmbedEntry{});
    }

    void ShipTable(const std::string& file) {
        ASSERT_TRUE(QFile::copy(QString::fromStdString(kTables + "/" + file),
                                QString::fromStdString(FolderTables + "/" + file)));
    }
    void RegistryFont(const std::string& name, const std::string& value, bool nt = false) {
        const std::string key = std::string("Software\\microsoft\\") + (nt ? "Windows NT" : "Windows") +
                                "\\CurrentVersion\\Fonts";
        ASSERT_EQ(SettingSave("HKLM", key, name + " (TrueType)", "S", SettingValue(value)), kSettingOk);
        registry_.emplace_back(key, name + " (TrueType)");
    }
    void SetPenFonts(const std::vector<std::string>& fonts) {
        PenCount = static_cast<int16_t>(fonts.size());
        for (size_t i = 0; i < fonts.size(); ++i) Pens[i + 1].SymbolFont = fonts[i];
    }
    static std::vector<std::string> EmbedNames() {
        std::vector<std::string> names;
        for (size_t i = 1; i < FontsToEmbed.size(); ++i) names.push_back(FontsToEmbed[i].Name);
        return names;
    }

    tmtest::TempDir dir_;
    std::string savedTables_, savedEmbeded_;
    std::vector<PalEnt> savedPens_;
    int16_t savedPenCount_ = 0;
    std::vector<std::pair<std::string, std::string>> registry_;
};

} // namespace

TEST(ShippedSymbolFonts, EveryCodeHasItsOwnVisibleSymbol) {
    ASSERT_EQ(SymbolFontFiles.size(), kFamilies.size());
    std::set<std::string> families;
    for (const std::string& file : SymbolFontFiles) {
        SCOPED_TRACE(file);
        const std::string data = ReadFile(kTables + "/" + file);
        ASSERT_FALSE(data.empty());
        QRawFont font(QByteArray(data.data(), static_cast<qsizetype>(data.size())), 64);
        ASSERT_TRUE(font.isValid());
        EXPECT_EQ(font.familyName().toStdString(), kFamilies.at(file));
        families.insert(font.familyName().toStdString());

        std::vector<QPainterPath> paths;
        for (int c = 33; c <= 255; ++c) {
            // The private-use character, the Latin-1 one and, for 0x80..0x9F,
            // the Windows-1252 one all reach the same glyph.
            std::vector<char32_t> chars{char32_t(0xF000 + c), char32_t(c)};
            if (c == 0x80) chars.push_back(0x20AC);
            if (c == 0x99) chars.push_back(0x2122);
            std::set<quint32> glyphs;
            for (char32_t ch : chars) {
                EXPECT_TRUE(font.supportsCharacter(ch)) << "code " << c << " char " << std::hex << static_cast<uint32_t>(ch);
                const QString s = QString::fromUcs4(&ch, 1);
                const QList<quint32> g = font.glyphIndexesForString(s);
                if (!g.isEmpty()) glyphs.insert(g.first());
            }
            ASSERT_EQ(glyphs.size(), 1u) << "code " << c;
            const QPainterPath path = font.pathForGlyph(*glyphs.begin());
            EXPECT_FALSE(path.isEmpty()) << "code " << c;
            // Inside the cell: the advance is one em and the symbol lies within it.
            const QRectF box = path.boundingRect();
            EXPECT_GE(box.left(), 0.0) << "code " << c;
            EXPECT_LE(box.right(), 64.0) << "code " << c;
            paths.push_back(path);
        }
        for (size_t i = 0; i < paths.size(); ++i)
            for (size_t j = i + 1; j < paths.size(); ++j)
                EXPECT_FALSE(paths[i] == paths[j]) << "codes " << i + 33 << " and " << j + 33 << " look the same";
    }
    EXPECT_EQ(families.size(), SymbolFontFiles.size());
    // Source and licence are recorded beside the fonts.
    const std::string licence = ReadFile(kTables + "/FONTS-LICENSE.txt");
    EXPECT_NE(licence.find("DejaVu Sans"), std::string::npos);
    EXPECT_NE(licence.find("Bitstream Vera"), std::string::npos);
}

TEST(ShippedSymbolFonts, FontToolsAgreesAndTheScriptMakesTheSameFiles) {
    // fontTools reads the fonts on its own; when the installed DejaVu Sans is
    // the version they were made from, the script must make the same bytes.
    const std::string python = "/usr/bin/python3";
    if (!QFileInfo::exists(QString::fromStdString(python)) ||
        !ProcessRun(python, {"-c", "import fontTools"}, {}, 60000).ok())
        GTEST_SKIP() << "python3-fonttools is not installed";
    std::string out;
    const ProcessResult r = ProcessRun(
        python, {std::string(TM_SOURCE_DIR) + "/tools/make_symbol_fonts.py", "--check", kTables}, {}, 300000, &out);
    EXPECT_TRUE(r.ok()) << out;
    EXPECT_NE(out.find("0 problems"), std::string::npos) << out;
}

TEST_F(SymbolFonts, InstallAddsExactlyTheFilesPresentAndRemovingTakesThemAway) {
    ShipTable("PcsSmb1.tbl");
    ShipTable("SysSmb2.tbl");
    WriteFile(FolderTables + "/PmkSmb1.tbl", "this is no font");   // damaged: ignored
    ASSERT_FALSE(HasFamily("PCStitch Symbols"));

    FontsSymbolInstall(-1);
    std::set<std::string> added;
    for (const auto& [path, id] : SymbolFontsAdded) added.insert(QFileInfo(QString::fromStdString(path)).fileName().toStdString());
    EXPECT_EQ(added, (std::set<std::string>{"PcsSmb1.tbl", "SysSmb2.tbl"}));
    EXPECT_TRUE(HasFamily("PCStitch Symbols"));
    EXPECT_TRUE(HasFamily("CrossStitch3"));
    EXPECT_FALSE(HasFamily("PatMak9c"));

    // Installing again adds nothing twice.
    FontsSymbolInstall(1);
    EXPECT_EQ(SymbolFontsAdded.size(), 2u);

    // Removing with no fonts-in-use list: the symbol fonts go, nothing else happens.
    WriteFile(FolderEmbeded + "/Someone.ttf", "kept");
    FontsSymbolInstall(0);
    EXPECT_TRUE(SymbolFontsAdded.empty());
    EXPECT_FALSE(HasFamily("PCStitch Symbols"));
    EXPECT_FALSE(HasFamily("CrossStitch3"));
    EXPECT_EQ(ReadFile(FolderEmbeded + "/Someone.ttf"), "kept");
    // Removing twice is harmless.
    FontsSymbolInstall(0);
}

TEST_F(SymbolFonts, FontsFromPatternFilesAreAddedOnceAndRemovedAtExit) {
    const std::string fontA = ReadFile(kTables + "/SysSmb1.tbl");   // family "Threadmoor Symbols"
    const std::string fontB = ReadFile(kTables + "/XssSmb1.tbl");   // family "Ursa Software"
    const std::string list = FolderEmbeded + "/FntInUse.txt";

    // Two patterns embed the same font: written and added once.
    FontAddTemporary("Threadmoor Symbols", fontA);
    FontAddTemporary("Threadmoor Symbols", fontA);
    FontAddTemporary("Ursa Software", fontB);
    EXPECT_TRUE(HasFamily("Threadmoor Symbols"));
    EXPECT_TRUE(HasFamily("Ursa Software"));
    EXPECT_EQ(ReadFile(FolderEmbeded + "/Threadmoor Symbols.ttf"), fontA);
    EXPECT_EQ(ReadFile(FolderEmbeded + "/Ursa Software.ttf"), fontB);
    EXPECT_EQ(Lines(ReadFile(list)), (std::vector<std::string>{"Threadmoor Symbols.ttf", "Ursa Software.ttf"}));
    // A later save finds the program's own copy.
    EXPECT_EQ(FontFilePath("Threadmoor Symbols"), FolderEmbeded + "/Threadmoor Symbols.ttf");

    // A font the system knows already is neither written nor added.
    if (HasFamily("DejaVu Sans")) {
        FontAddTemporary("DejaVu Sans", fontA);
        EXPECT_FALSE(Exists(FolderEmbeded + "/DejaVu Sans.ttf"));
    }
    // Data that are no font are ignored.
    FontAddTemporary("Broken Font", "not a font at all");
    EXPECT_FALSE(Exists(FolderEmbeded + "/Broken Font.ttf"));
    EXPECT_EQ(Lines(ReadFile(list)).size(), 2u);

    // Exit: the fonts go, their files and the list are deleted.
    FontsSymbolInstall(0);
    EXPECT_FALSE(HasFamily("Threadmoor Symbols"));
    EXPECT_FALSE(HasFamily("Ursa Software"));
    EXPECT_FALSE(Exists(FolderEmbeded + "/Threadmoor Symbols.ttf"));
    EXPECT_FALSE(Exists(FolderEmbeded + "/Ursa Software.ttf"));
    EXPECT_FALSE(Exists(list));
    EXPECT_TRUE(EmbeddedFontsAdded.empty());
}

TEST_F(SymbolFonts, NamesFromFilesNeverReachOutsideTheirFolder) {
    const std::string font = ReadFile(kTables + "/PcsSmb3.tbl");
    const std::string list = FolderEmbeded + "/FntInUse.txt";

    // Font names that are no plain file name: the font may serve this run,
    // but nothing is written for it anywhere.
    for (const std::string& name : std::vector<std::string>{"../escape", "sub/dir", "x\ny", std::string("nul\0byte", 8)}) {
        FontAddTemporary(name, font);
        FontsSymbolInstall(0);
    }
    EXPECT_FALSE(Exists(dir_.file("escape.ttf")));
    EXPECT_FALSE(Exists(FolderEmbeded + "/sub"));
    EXPECT_FALSE(Exists(list));

    // A link planted where the font file goes is replaced, its target kept.
    const std::string victim = dir_.file("victim.txt");
    WriteFile(victim, "keep me");
    ASSERT_TRUE(QFile::link(QString::fromStdString(victim),
                            QString::fromStdString(FolderEmbeded + "/PCStitch Symbols 3.ttf")));
    FontAddTemporary("PCStitch Symbols 3", font);
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_FALSE(QFileInfo(QString::fromStdString(FolderEmbeded + "/PCStitch Symbols 3.ttf")).isSymLink());
    EXPECT_EQ(ReadFile(FolderEmbeded + "/PCStitch Symbols 3.ttf"), font);
    FontsSymbolInstall(0);

    // A hostile fonts-in-use list deletes only plain names inside the folder.
    QDir().mkpath(QString::fromStdString(FolderEmbeded + "/sub"));
    WriteFile(FolderEmbeded + "/sub/inner.ttf", "inner");
    WriteFile(FolderEmbeded + "/ok.ttf", "ok");
    WriteFile(list, "../victim.txt\r\n" + victim + "\r\nsub/inner.ttf\r\n..\r\n\r\nok.ttf\r\n");
    FontsSymbolInstall(0);
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_EQ(ReadFile(FolderEmbeded + "/sub/inner.ttf"), "inner");
    EXPECT_FALSE(Exists(FolderEmbeded + "/ok.ttf"));
    EXPECT_FALSE(Exists(list));
}

TEST_F(SymbolFonts, FontFilePathLooksInTheSettingsStoreThenTheInstalledFontsThenItsOwnCopies) {
    // A bare file name lies in the user's font folder; a path is kept.
    RegistryFont("Bare Font", "barefont.ttf");
    EXPECT_EQ(FontFilePath("Bare Font"), AddBackslash(SystemFolder(20)) + "barefont.ttf");
    RegistryFont("Placed Font", "/opt/fonts/placed.ttf");
    EXPECT_EQ(FontFilePath("Placed Font"), "/opt/fonts/placed.ttf");
    // The second key serves when the first has nothing.
    RegistryFont("Nt Font", "/opt/nt.ttf", true);
    EXPECT_EQ(FontFilePath("Nt Font"), "/opt/nt.ttf");

    // Nothing anywhere.
    EXPECT_EQ(FontFilePath("No Such Font Anywhere"), "");
    // The program's own copy.
    WriteFile(FolderEmbeded + "/Copied Font.ttf", "data");
    EXPECT_EQ(FontFilePath("Copied Font"), FolderEmbeded + "/Copied Font.ttf");
    EXPECT_EQ(FontFilePath("../Copied Font"), "");

    // An installed font, the upright regular face of exactly that family.
    if (FindProgram("fc-list").empty() || !HasFamily("DejaVu Sans")) GTEST_SKIP() << "no fontconfig or DejaVu Sans";
    const std::string dejavu = FontFilePath("DejaVu Sans");
    EXPECT_EQ(QFileInfo(QString::fromStdString(dejavu)).fileName().toStdString(), "DejaVuSans.ttf") << dejavu;
    EXPECT_EQ(FontFilePath("dejavu sans"), "");   // letter case counts
    EXPECT_EQ(FontFilePath("DejaVu"), "");        // the whole name
}

TEST_F(SymbolFonts, FontsToEmbedFollowTheModeTheListsAndTheFiles) {
    for (const std::string name : {"Wingdings", "Wing", "Arial", "Georgia", "My Font", "Other Font", "CrossStitch3",
                                   "CrossStitch4", "PatMak9c", "PCStitch Symbols 2", "X-Stitch"})
        RegistryFont(name, dir_.file(name + ".ttf"));
    SetPenFonts({"My Font", "Wingdings", "Arial", "Missing Font", "My Font", "Wing", "CrossStitch3",
                 "PCStitch Symbols 2", "Other Font", "CrossStitch4", "PatMak9c", "Georgia", "", "Arial Black",
                 "X-Stitch"});

    // Mode 0 leaves out the other programs' fonts (also a part of a listed
    // name such as "Wing" or "X-Stitch"), the text fonts, fonts without a
    // file and duplicates.
    EXPECT_EQ(FontClassify(0, 0), 3);
    EXPECT_EQ(EmbedNames(), (std::vector<std::string>{"My Font", "Other Font", "CrossStitch4"}));
    EXPECT_EQ(FontsToEmbed[1].Path, dir_.file("My Font.ttf"));

    // Another mode leaves out only the PCStitch fonts of the other programs.
    EXPECT_EQ(FontClassify(1, 0), 8);
    EXPECT_EQ(EmbedNames(), (std::vector<std::string>{"My Font", "Wingdings", "Wing", "CrossStitch3", "Other Font",
                                                      "CrossStitch4", "PatMak9c", "X-Stitch"}));

    // First only: one is enough, and the list stays empty.
    EXPECT_EQ(FontClassify(1, -1), 1);
    EXPECT_EQ(FontsToEmbed.size(), 1u);
    SetPenFonts({"Arial", "Wingdings"});
    EXPECT_EQ(FontClassify(0, -1), 0);
    EXPECT_EQ(FontClassify(2, -1), 1);

    // No pens: nothing.
    PenCount = 0;
    EXPECT_EQ(FontClassify(1, 0), 0);
    EXPECT_EQ(FontsToEmbed.size(), 1u);
}

TEST_F(SymbolFonts, EmbeddedFontRecordsWithBothLengthForms) {
    WriteFile(dir_.file("a.ttf"), "AAAA");
    WriteFile(dir_.file("b.ttf"), std::string("B\0B", 3));
    FontsToEmbed = {FontEmbedEntry{}, {"Font A", dir_.file("a.ttf")}, {"Bee", dir_.file("b.ttf")},
                    {"Gone", dir_.file("gone.ttf")}};
    for (int16_t flag : {int16_t{0}, int16_t{1}}) {
        const std::string out = dir_.file("records" + std::to_string(flag) + ".bin");
        const int16_t fn = FreeFile();
        FileOpen(fn, out, FileMode::Output);
        FilePutBytes(fn, "#");   // records follow whatever the caller wrote
        FontsEmbedWrite(fn, flag);
        FileClose(fn);

        using tmtest::Bytes;
        const std::string expected =
            flag == 0 ? "#" + Bytes({6, 0}) + "Font A" + Bytes({4, 0, 0, 0}) + "AAAA" +
                            Bytes({3, 0}) + "Bee" + Bytes({3, 0, 0, 0}) + std::string("B\0B", 3) +
                            Bytes({4, 0}) + "Gone" + Bytes({0, 0, 0, 0})
                      : "#" + Bytes({6, 0, 0, 0}) + "Font A" + Bytes({4, 0, 0, 0}) + "AAAA" + Bytes({0}) +
                            Bytes({3, 0, 0, 0}) + "Bee" + Bytes({3, 0, 0, 0}) + std::string("B\0B", 3) + Bytes({0}) +
                            Bytes({4, 0, 0, 0}) + "Gone" + Bytes({0, 0, 0, 0}) + Bytes({0});
        EXPECT_EQ(tmtest::Hex(ReadFile(out)), tmtest::Hex(expected)) << "flag " << flag;
    }
}

namespace {

// The fonts a user chooses from are listed by their family names: a family
// that several foundries make is there once, without the foundry in
// brackets, and every installed family is offered.
TEST(ScreenFonts, FamiliesAreListedOnceWithoutTheirFoundry) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"C059 [UKWN]", "C059"}, {"Nimbus Sans [URW ]", "Nimbus Sans"}, {"Arial", "Arial"},
                          {"[Odd]", "[Odd]"}, {"Font [a] b", "Font [a] b"}};
    for (const Case& c : cases) EXPECT_EQ(tme::FontFamilyPlain(QString::fromLatin1(c.in)).toStdString(), c.out) << c.in;
    const QStringList listed = tme::ScreenFontFamilies();
    ASSERT_FALSE(listed.isEmpty());
    QStringList once = listed;
    EXPECT_EQ(once.removeDuplicates(), 0);
    for (const QString& f : QFontDatabase::families()) {
        EXPECT_TRUE(listed.contains(tme::FontFamilyPlain(f))) << f.toStdString();
        if (f.endsWith(u']')) EXPECT_FALSE(listed.contains(f)) << f.toStdString();
    }
}

} // namespace
