// Registry and INI settings: roots, types, statuses, and the INI file reader
// and writer underneath.
#include <climits>

#include <sys/inotify.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>

#include "TestSupport.h"
#include "core/c_Registry.h"
#include "platform/Ansi.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/RegistryStore.h"

using namespace tme;

namespace {

// Each test gets its own registry store.
class Registry : public ::testing::Test {
protected:
    // Points the registry functions at a store file in the test's own temporary folder, so no test
    // sees the values of another. The folder is a member and therefore exists before SetUp and
    // outlives TearDown.
    void SetUp() override { SetRegistryStorePath(dir.file("store.ini")); }
    void TearDown() override { SetRegistryStorePath({}); }
    tmtest::TempDir dir;
};

const std::string kKey = "Software\\ThreadmoorEdt";

} // namespace

TEST_F(Registry, RootsAreNamedWithoutRegardToCaseOrAreExistingFiles) {
    const std::vector<std::pair<std::string, int32_t>> roots = {
        {"HKCU", kRootCurrentUser}, {"hkcu", kRootCurrentUser}, {"HkLm", kRootLocalMachine},
        {"HKU", kRootUsers},        {"HKDD", kRootDynData},     {"hkcc", kRootCurrentConfig},
        {"HKCR", kRootClassesRoot},
    };
    // Registry roots are known by their short names in any letter case; any other text counts as a
    // root only if it is the path of an existing file.
    for (const auto& [name, handle] : roots) EXPECT_EQ(SettingRoot(name), handle) << name;

    const std::string ini = dir.file("a.ini");
    tmtest::WriteFile(ini, "[S]\r\nx=1\r\n");
    EXPECT_EQ(SettingRoot(ini), kSettingRootIni);
    EXPECT_EQ(SettingRoot(dir.file("missing.ini")), 0);
    EXPECT_EQ(SettingRoot(dir.path()), 0);             // a folder
    // The star is taken literally. As a pattern it would match the a.ini made above.
    EXPECT_EQ(SettingRoot(dir.file("*.ini")), 0);      // no patterns
    EXPECT_EQ(SettingRoot(""), 0);
    EXPECT_EQ(SettingRoot("HKEY"), 0);
}

TEST_F(Registry, ValuesOfEachTypeReadBackUnchanged) {
    struct Case {
        std::string type;
        SettingValue value;
    };
    // The first text holds bytes beyond ASCII and the characters that have a meaning in INI files,
    // such as quotes, semicolons and line breaks. The store is an INI file itself, so they have to
    // be escaped on the way in and restored on the way out. The integers include both ends of the
    // 32-bit range.
    const std::vector<Case> cases = {
        {"S", std::string("/opt/Threadmoor \xE9\xFF=;[x]\"\r\n")},
        {"S", std::string()},
        {"B", true},
        {"B", false},
        {"D", int32_t{-123456}},
        {"D", int32_t{INT_MIN}},
        {"D", int32_t{INT_MAX}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "Value" + std::to_string(i);
        ASSERT_EQ(SettingSave("HKLM", kKey, name, cases[i].type, cases[i].value), kSettingOk) << i;
        // This text differs from the default passed below, so a failure shows whether the result
        // was left alone or filled with the default.
        SettingValue back("untouched");
        // Root, key, name and type letter in other cases.
        const std::string lower = cases[i].type == "S" ? "s" : cases[i].type == "B" ? "b" : "d";
        EXPECT_EQ(SettingGet("hklm", "SOFTWARE\\threadmooredt", "VALUE" + std::to_string(i), lower,
                             SettingValue("default"), back),
                  kSettingOk)
            << i;
        EXPECT_EQ(back, cases[i].value) << i;
    }
    // The roots are distinct stores.
    SettingValue back;
    // Value0 was saved under HKLM, so the same key and name under HKCU must not find it.
    EXPECT_EQ(SettingGet("HKCU", kKey, "Value0", "S", SettingValue("d"), back), kRegNotFound);
}

TEST_F(Registry, FailedReadsLeaveTheDefault) {
    const SettingValue def("fallback");
    SettingValue back;
    // Key missing, then value missing in an existing key.
    EXPECT_EQ(SettingGet("HKLM", kKey, "InstDir", "S", def, back), kRegNotFound);
    EXPECT_EQ(back, def);
    // This save creates the key, so the next read fails because of the value and no longer because
    // of the key.
    ASSERT_EQ(SettingSave("HKLM", kKey, "Counter", "D", int32_t{7}), kSettingOk);
    // The result is overwritten before each read; otherwise the default left by the read before
    // would pass the check even if nothing was written.
    back = SettingValue("x");
    EXPECT_EQ(SettingGet("HKLM", kKey, "InstDir", "S", def, back), kRegNotFound);
    EXPECT_EQ(back, def);
    // A value asked for with another type.
    back = SettingValue("x");
    // The value exists but was saved as a number. It is not converted to text: the read reports
    // invalid data and gives the default.
    EXPECT_EQ(SettingGet("HKLM", kKey, "Counter", "S", def, back), kRegInvalidData);
    EXPECT_EQ(back, def);
    // A root that is neither a registry root nor an existing file.
    back = SettingValue("x");
    EXPECT_EQ(SettingGet(dir.file("none.ini"), "S", "n", "S", def, back), kSettingUnusable);
    EXPECT_EQ(back, def);
    // Saving does not create a missing INI file, because its path only counts as a root once the
    // file exists.
    EXPECT_EQ(SettingSave(dir.file("none.ini"), "S", "n", "S", SettingValue("v")), kSettingUnusable);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("none.ini"))));
    EXPECT_EQ(SettingDelete("HKXY", "S", "n"), kSettingUnusable);
}

TEST_F(Registry, DamagedStoreValuesAreFailuresNotCrashes) {
    {
        // The inner block ends the life of this object, which writes the values to disk before the
        // functions under test read the file.
        QSettings s(QString::fromStdString(dir.file("store.ini")), QSettings::IniFormat);
        // A stored value is its type letter followed by the content, under a path in lower case.
        // The first has no number after the letter, the second is too large for 32 bits, and the
        // third starts with an unknown letter.
        s.setValue("hkcu/a/flag", QByteArray("Bnot-a-number"));
        s.setValue("hkcu/a/count", QByteArray("D99999999999"));
        s.setValue("hkcu/a/odd", QByteArray("Zsomething"));
    }
    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"Flag", "B"}, {"Count", "D"}, {"Odd", "S"}}) {
        SettingValue back;
        EXPECT_EQ(SettingGet("HKCU", "A", name, type, SettingValue(int32_t{5}), back), kRegInvalidData)
            << name;
        // The default comes back with its own type, even where a flag or a text was asked for.
        EXPECT_EQ(back, SettingValue(int32_t{5}));
    }
}

TEST_F(Registry, DeleteAndUnknownTypes) {
    // Deleting something that is not there counts as success, whether the value or the whole key
    // is missing.
    EXPECT_EQ(SettingDelete("HKLM", kKey, "Nothing"), kSettingOk);  // no key
    ASSERT_EQ(SettingSave("HKLM", kKey, "Version", "S", SettingValue("1.47")), kSettingOk);
    EXPECT_EQ(SettingDelete("HKLM", kKey, "Nothing"), kSettingOk);  // no value
    EXPECT_EQ(SettingDelete("HKLM", kKey, "version"), kSettingOk);
    SettingValue back;
    EXPECT_EQ(SettingGet("HKLM", kKey, "Version", "S", SettingValue("d"), back), kRegNotFound);
    // The key outlives its last value.
    EXPECT_EQ(SettingGet("HKLM", kKey, "Version", "?", SettingValue("d"), back), kSettingOk);
    // With a type letter that is not known no value is read, so the status only tells whether the
    // key exists, and the result is the default. The checks below use "Q" in the same way.
    EXPECT_EQ(back, SettingValue("d"));

    // An unknown type letter: the save makes the key and stores nothing.
    EXPECT_EQ(SettingGet("HKCU", "Other\\Key", "X", "Q", SettingValue("d"), back), kRegNotFound);
    EXPECT_EQ(SettingSave("HKCU", "Other\\Key", "X", "Q", SettingValue("v")), kSettingOk);
    EXPECT_EQ(SettingGet("HKCU", "Other\\Key", "X", "Q", SettingValue("d"), back), kSettingOk);
    EXPECT_EQ(back, SettingValue("d"));
    // With a known type the value is looked up, and its absence shows that the save above made the
    // key alone.
    EXPECT_EQ(SettingGet("HKCU", "Other\\Key", "X", "S", SettingValue("d"), back), kRegNotFound);
    // A parent of an existing key exists; a value name starting with "@" is an ordinary name.
    EXPECT_EQ(SettingGet("HKCU", "Other", "X", "Q", SettingValue("d"), back), kSettingOk);
    EXPECT_EQ(SettingSave("HKCU", "Other", "@key", "S", SettingValue("at")), kSettingOk);
    EXPECT_EQ(SettingGet("HKCU", "Other", "@KEY", "S", SettingValue("d"), back), kSettingOk);
    EXPECT_EQ(back, SettingValue("at"));
    EXPECT_EQ(SettingDelete("HKCU", "Other", "@key"), kSettingOk);
    // Deleting the value left the key in place, as with the key above.
    EXPECT_EQ(SettingGet("HKCU", "Other", "X", "Q", SettingValue("d"), back), kSettingOk);
}

TEST_F(Registry, IniRootReadsAndWritesTheFile) {
    const std::string ini = dir.file("Versions.ini");
    tmtest::WriteFile(ini, "[Files]\r\nLesson1.pdf=3\r\nName = \"  spaced \"\r\n");
    SettingValue back;
    // Section, name and type letter are found in any letter case here too.
    EXPECT_EQ(SettingGet(ini, "files", "lesson1.PDF", "s", SettingValue("0"), back), kSettingOk);
    EXPECT_EQ(back, SettingValue("3"));
    EXPECT_EQ(SettingGet(ini, "Files", "Name", "S", SettingValue(""), back), kSettingOk);
    // The quotes around the text are removed, and the blanks inside them are kept.
    EXPECT_EQ(back, SettingValue("  spaced "));
    // For an INI file a missing entry is a success that gives the default, unlike a registry root,
    // which reports it as not found.
    EXPECT_EQ(SettingGet(ini, "Files", "Missing", "S", SettingValue("dflt"), back), kSettingOk);
    EXPECT_EQ(back, SettingValue("dflt"));
    // Other types read an integer, 0 when missing.
    EXPECT_EQ(SettingGet(ini, "Files", "Lesson1.pdf", "D", SettingValue("x"), back), kSettingOk);
    EXPECT_EQ(back, SettingValue(int32_t{3}));
    EXPECT_EQ(SettingGet(ini, "Files", "Missing", "B", SettingValue(true), back), kSettingOk);
    // The result is the integer 0, neither the default nor a flag, because B and D are read from
    // an INI file in the same way.
    EXPECT_EQ(back, SettingValue(int32_t{0}));

    EXPECT_EQ(SettingSave(ini, "Files", "Lesson2.pdf", "S", SettingValue("5")), kSettingOk);
    // An INI file takes only texts through SettingSave, so a number is refused and nothing is
    // written.
    EXPECT_EQ(SettingSave(ini, "Files", "Lesson3.pdf", "D", SettingValue(int32_t{5})), kSettingUnusable);
    // Written as it is, this text would begin a new section in the file, so line breaks are
    // refused.
    EXPECT_EQ(SettingSave(ini, "Files", "Bad", "S", SettingValue("a\r\n[Evil]\r\nx=1")), kIniBadParameter);
    // In an INI file deleting only empties the text; the name and its equals sign stay in the
    // file.
    EXPECT_EQ(SettingDelete(ini, "Files", "Lesson1.pdf"), kSettingOk);
    EXPECT_EQ(tmtest::ReadFile(ini),
              "[Files]\r\nLesson1.pdf=\r\nName = \"  spaced \"\r\nLesson2.pdf=5\r\n");
    // The emptied entry still exists, so the read gives an empty text and not the default.
    EXPECT_EQ(SettingGet(ini, "Files", "Lesson1.pdf", "S", SettingValue("d"), back), kSettingOk);
    EXPECT_EQ(back, SettingValue(""));
}

TEST(IniFile, ReadsEntriesAsPrivateProfilesDo) {
    tmtest::TempDir dir;
    const std::string ini = dir.file("t.ini");
    // The lines cover the odd cases of the format: entries before any section, blanks inside the
    // section brackets and words after them, the same name twice, quotes that are closed or left
    // open, and a section that begins a second time.
    tmtest::WriteFile(ini,
                      "\xEF\xBB\xBF"
                      "Loose=before any section\n"
                      "; comment=not an entry\n"
                      "[ Main ]  trailing words\n"
                      "  Key1 =  value one  \n"
                      "key1=second of the same name\n"
                      "Quoted='  kept  '\n"
                      "Half=\"open\n"
                      "Empty=\n"
                      "NoEquals\n"
                      "Num=  -42xyz\n"
                      "Hex=0x1F\n"
                      "Big=99999999999\n"
                      "Small=-99999999999\n"
                      "Word=abc\n"
                      "\xC9t\xE9=accented\n"
                      "[Other]\n"
                      "Key1=other section\n"
                      "[main]\n"
                      "Later=a second header of the same section\n");
    struct Case {
        std::string section, name, expected;
    };
    // The default "<def>" occurs nowhere in the file, so it tells a missing entry from one with an
    // empty text. Of two entries with the same name the first counts, and a quote without its
    // partner stays part of the text.
    const std::vector<Case> cases = {
        {"MAIN", "KEY1", "value one"},
        {"Main", "Quoted", "  kept  "},
        {"Main", "Half", "\"open"},
        {"Main", "Empty", ""},
        {"Main", "NoEquals", "<def>"},
        {"Main", "; comment", "<def>"},
        {"Main", "\xE9T\xC9", "accented"},  // letters beyond ASCII fold too
        {"Other", "key1", "other section"},
        {"Main", "Later", "<def>"},         // only the first header of a section counts
        {"Nowhere", "Key1", "<def>"},
        {"", "Loose", "<def>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniReadText(ini, c.section, c.name, "<def>"), c.expected) << c.section << "/" << c.name;

    // Reading stops at the first character that is not a digit, so "-42xyz" is -42, and 0x1F is
    // read as hex. Numbers that are too large stop at the ends of the 32-bit range. An entry
    // without a number gives 0; only a missing one gives the default 77.
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"Num", -42}, {"Hex", 31}, {"Big", INT_MAX}, {"Small", INT_MIN}, {"Word", 0}, {"Empty", 0}, {"Missing", 77},
    };
    for (const auto& [name, expected] : ints) EXPECT_EQ(IniReadInt(ini, "Main", name, 77), expected) << name;
    EXPECT_EQ(IniReadText(dir.file("none.ini"), "Main", "Key1", "d"), "d");
    // The path is a folder here, which is treated like a missing file.
    EXPECT_EQ(IniReadInt(dir.path(), "Main", "Key1", 3), 3);
}

TEST(IniFile, WritesChangeOnlyTheirEntry) {
    tmtest::TempDir dir;
    const std::string ini = dir.file("w.ini");
    // The file uses bare line feeds, and the lines added later must do the same.
    const std::string before = "; settings\n[A]\nx = 1 \n; note\n\n\n[B]\ny=2\n";
    tmtest::WriteFile(ini, before);
    // The entry is found as "X" but keeps its lower-case name, while the blanks around the equals
    // sign and after the value disappear.
    EXPECT_EQ(IniWriteText(ini, "a", "X", "10"), kIniOk);   // keeps the name's spelling
    // The new line goes behind the note, the last line with content in section A, and ahead of the
    // blank lines before [B].
    EXPECT_EQ(IniWriteText(ini, "A", "z", "3"), kIniOk);    // after the section's last line
    EXPECT_EQ(IniWriteText(ini, "C", "w", "4"), kIniOk);    // a new section at the end
    EXPECT_EQ(tmtest::ReadFile(ini),
              "; settings\n[A]\nx=10\n; note\nz=3\n\n\n[B]\ny=2\n\n[C]\nw=4\n");

    // Texts that read back changed unless quoted; texts and names the format cannot hold.
    for (const std::string& text : {std::string("  both  "), std::string("\"q\""), std::string("'s'"),
                                    std::string("a=b;c"), std::string("\"half"), std::string("\t")}) {
        // Each text replaces the one before in the same entry, and the read below must return it
        // with its blanks and quotes intact.
        ASSERT_EQ(IniWriteText(ini, "B", "t", text), kIniOk) << text;
        EXPECT_EQ(IniReadText(ini, "B", "t", "<def>"), text);
    }
    const std::string good = tmtest::ReadFile(ini);
    // The length 4 keeps the NUL in the text, which would otherwise end there. The other rows hold
    // line breaks, an equals sign or nothing but a blank in the name, names that would read as a
    // comment or a section, and section names that are empty or would end the header early.
    const std::vector<std::vector<std::string>> bad = {
        {"B", "t", "line\nbreak"}, {"B", "t", std::string("nul\0", 4)}, {"B", "a=b", "v"}, {"B", " ", "v"},
        {"", "t", "v"},            {"B]", "t", "v"},                   {"B\r", "t", "v"}, {"B", ";c", "v"},
        {"B", "[s]", "v"},
    };
    for (const auto& b : bad) EXPECT_EQ(IniWriteText(ini, b[0], b[1], b[2]), kIniBadParameter) << b[1];
    // The file is still the same byte for byte, so none of the refused calls wrote anything.
    EXPECT_EQ(tmtest::ReadFile(ini), good);

    // A file that cannot be written or read is left alone.
    tmtest::WriteFile(dir.file("plain"), "x");
    // The parent in this path is a plain file and not a folder, so nothing can be created below
    // it.
    EXPECT_EQ(IniWriteText(dir.file("plain") + "/sub.ini", "A", "x", "1"), kIniAccessDenied);
    EXPECT_EQ(IniWriteText(dir.path(), "A", "x", "1"), kIniAccessDenied);
    EXPECT_EQ(tmtest::ReadFile(dir.file("plain")), "x");
    // No temporary file is left beside the file.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files).size(), 2);
}

TEST(IniFile, NewFilesGetCrLfAndReadInAnIndependentParser) {
    tmtest::TempDir dir;
    const std::string ini = dir.file("n.ini");
    // The file does not exist yet. The first write creates it and sets the line ends that the
    // later writes follow.
    ASSERT_EQ(IniWriteText(ini, "Threadmoor", "InstDir", "/opt/threadmoor"), kIniOk);
    ASSERT_EQ(IniWriteText(ini, "Threadmoor", "Version", "1.47"), kIniOk);
    ASSERT_EQ(IniWriteText(ini, "Fonts", "Symbols", "sym 1.ttf"), kIniOk);
    // A blank line separates a new section from the one before it, but the first section has none
    // in front.
    EXPECT_EQ(tmtest::ReadFile(ini),
              "[Threadmoor]\r\nInstDir=/opt/threadmoor\r\nVersion=1.47\r\n\r\n[Fonts]\r\nSymbols=sym 1.ttf\r\n");
    // The Python parser serves as a second opinion on the format. Interpolation is off so that a
    // percent sign would have no special meaning, and the names come out in lower case because
    // configparser folds them.
    const std::string script =
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.read(sys.argv[1], encoding='cp1252')\n"
        "print('|'.join(s + ':' + k + '=' + v for s in c.sections() for k, v in c[s].items()))\n";
    std::string out;
    const ProcessResult r = ProcessRun("python3", {"-c", script, ini}, {}, 60000, &out);
    ASSERT_TRUE(r.ok()) << out;
    EXPECT_EQ(out, "Threadmoor:instdir=/opt/threadmoor|Threadmoor:version=1.47|Fonts:symbols=sym 1.ttf\n");
}

// Saving a value puts its key and the value into the store in one
// replacement of the file (each replacement of the store waits for the disk).
TEST_F(Registry, AValueSaveReplacesTheStoreOnce) {
    const std::string store = dir.file("store.ini");
    // Without IN_NONBLOCK the counting loop below would wait forever once all events are read;
    // with it, read returns -1 and the loop ends.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A file written in place shows up as created and one renamed over the old store as moved in,
    // so both kinds are watched. A temporary file with another name also gives events, but these
    // are not counted.
    ASSERT_GE(::inotify_add_watch(fd, dir.path().c_str(), IN_CREATE | IN_MOVED_TO), 0) << dir.path();
    // The number of times a file named store.ini appeared since the last call.
    const auto replacements = [fd] {
        // Reading removes the events from the queue, so each call counts only what happened since
        // the call before.
        int n = 0;
        // The events are read in place through a cast pointer, so the buffer needs the alignment
        // of the event structure.
        alignas(inotify_event) char buf[8192];
        for (ssize_t got; (got = ::read(fd, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0 && std::string(e->name) == "store.ini") ++n;
                // Events differ in length: a fixed part is followed by len bytes for the name,
                // padding included.
                p += sizeof(inotify_event) + e->len;
            }
        return n;
    };
    struct Case { const char* key; const char* type; SettingValue value; int writes; };
    // In the last row the type letter is unknown, so only the key is stored, and even that takes
    // one replacement.
    const Case cases[] = {
        {"Software\\ThreadmoorEdt", "S", SettingValue("1"), 1},  // a new store and key
        {"Software\\ThreadmoorEdt", "S", SettingValue("2"), 1},  // an existing key
        {"Software\\Other\\Deeper", "D", SettingValue(int32_t{3}), 1},
        {"Software\\Other\\Deeper", "B", SettingValue(true), 1},
        {"Software\\Unknown", "Q", SettingValue("v"), 1},  // the key alone
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SettingSave("HKLM", c.key, "Counter", c.type, c.value), kSettingOk) << c.key << c.type;
        // The count has to be taken directly after the save, before another save adds its own
        // events.
        EXPECT_EQ(replacements(), c.writes) << c.key << " " << c.type;
        SettingValue back;
        EXPECT_EQ(SettingGet("HKLM", c.key, "Counter", c.type, SettingValue("d"), back), kSettingOk);
        // Nothing was stored for "Q", so the read gives the default and there is no saved value to
        // compare.
        if (std::string(c.type) != "Q") EXPECT_EQ(back, c.value) << c.key << c.type;
    }
    ::close(fd);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(store)));
}
