#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "TestSupport.h"
#include "core/b_Controls.h"
#include "core/c_Config.h"
#include "core/c_NetHosts.h"
#include "core/c_Recent.h"
#include "core/c_Shifts.h"
#include "core/b_ProgramState.h"

using namespace tme;

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        MainPlacementGet = nullptr;
        ConfigDefaults();
        ConfigFile = dir.file("ThreadmoorEdt.cfg");
    }
    void TearDown() override {
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        MainPlacementGet = nullptr;
        ConfigDefaults();
        ConfigFile.clear();
    }
    // Reads a settings file made of these lines (CR LF endings).
    void ReadLines(const std::vector<std::string>& lines) {
        std::string text = "[Threadmoor Editor]\r\n";
        for (const auto& l : lines) text += l + "\r\n";
        tmtest::WriteFile(ConfigFile, text);
        ConfigRead();
    }
    std::vector<std::string> WrittenLines() {
        std::vector<std::string> lines;
        const std::string text = tmtest::ReadFile(ConfigFile);
        size_t p = 0;
        while (p < text.size()) {
            const size_t e = text.find("\r\n", p);
            if (e == std::string::npos) {
                lines.push_back(text.substr(p) + "<no line break>");
                break;
            }
            lines.push_back(text.substr(p, e - p));
            p = e + 2;
        }
        return lines;
    }
    std::string WrittenValue(const std::string& key) {
        for (const auto& l : WrittenLines())
            if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
        return "<absent>";
    }
    tmtest::TempDir dir;
};

struct Rect {
    int32_t Left, Top, Right, Bottom;
};

Rect Area() {
    std::array<int32_t, 4> a{};
    WorkAreaGet(a);
    return {a[0], a[1], a[2], a[3]};
}

int32_t ScreenTwipsWide() {
    return static_cast<int32_t>(
        std::lrint(QGuiApplication::primaryScreen()->geometry().width() * TwipsPerPixelX));
}

} // namespace

TEST_F(ConfigTest, NoFileKeepsDefaultsAndFirstWriteIsComplete) {
    ConfigRead();
    EXPECT_EQ(CfgLanguage, "English");
    EXPECT_EQ(CfgFiltrOUT[4], 0);
    EXPECT_EQ(CfgDspUnits, -1);
    EXPECT_EQ(CfgPatDefCP[3], "");
    EXPECT_EQ(CfgBehavior, 303);
    EXPECT_EQ(CfgWindowWidth, 12000);
    const Rect a = Area();
    EXPECT_EQ(CfgWindowLeft, std::lrint(a.Left + (a.Right - 12000) / 2.0));
    EXPECT_EQ(CfgWindowTop, std::lrint(a.Top + (a.Bottom - 9000) / 2.0));

    ASSERT_TRUE(ConfigWrite());
    const std::vector<std::string> lines = WrittenLines();
    ASSERT_GT(lines.size(), 150u);
    EXPECT_EQ(lines.front(), "[Threadmoor Editor]");
    EXPECT_EQ(lines[1], "$Version=\"1.47.00\"");
    EXPECT_EQ(lines.back(), "'-=- End -=-");
    EXPECT_EQ(lines[lines.size() - 2], "");
    // Group lines in file order, each after an empty line.
    std::vector<std::string> groups;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty() && lines[i][0] == '\'') {
            groups.push_back(lines[i]);
            EXPECT_EQ(lines[i - 1], "") << lines[i];
        }
    }
    EXPECT_EQ(groups, (std::vector<std::string>{
                          "'-=- Interface -=-", "'-=- Options -=-", "'-=- Print -=-", "'-=- Sew -=-",
                          "'-=- Knitting -=-", "'-=- Latch Hook -=-", "'-=- Quilting -=-",
                          "'-=- Vorudedudazove -=-", "'-=- Browser -=-", "'-=- PDF -=-", "'-=- End -=-"}));
    EXPECT_EQ(WrittenValue("Language"), "\"English\"");
    EXPECT_EQ(WrittenValue("PlaySnds"), "YES");
    EXPECT_EQ(WrittenValue("AuSv2Rec"), "1");
    EXPECT_EQ(WrittenValue("RealThCo"), "10");
    EXPECT_EQ(WrittenValue("DefInfo1"), "");
    // Conditional lines of a fresh set of settings.
    EXPECT_EQ(WrittenValue("DfltGrdC"), "<absent>");
    EXPECT_EQ(WrittenValue("FillPat1"), "<absent>");
    EXPECT_EQ(WrittenValue("PicFltr1"), "<absent>");
    EXPECT_EQ(WrittenValue("RecFld#1"), "<absent>");
    EXPECT_EQ(WrittenValue("$CryptKey"), "<absent>");
    EXPECT_EQ(WrittenValue("$CryptOfs"), "<absent>");
    EXPECT_EQ(WrittenValue("$ArcPass"), "<absent>");
}

TEST_F(ConfigTest, TheArchivePasswordIsKeptEnciphered) {
    CfgArchivePassword = "my own archive words";
    ASSERT_TRUE(ConfigWrite());
    const std::string written = WrittenValue("$ArcPass");
    EXPECT_EQ(written.find("archive"), std::string::npos) << written;
    ConfigDefaults();
    EXPECT_NE(CfgArchivePassword, "my own archive words");
    ConfigRead();
    EXPECT_EQ(CfgArchivePassword, "my own archive words");
}

TEST_F(ConfigTest, NumbersAreRoundedAndLimitedToTheKeyBounds) {
    struct Case {
        std::string line;
        std::function<double()> got;
        double want;
    };
    const std::vector<Case> cases = {
        {"DispGrdC=9", [] { return CfgDispGrdC; }, 4},
        {"DispGrdC=-3", [] { return CfgDispGrdC; }, 0},
        {"DispGrdC=abc", [] { return CfgDispGrdC; }, 0},
        {"DispGrdC=2.5", [] { return CfgDispGrdC; }, 2},
        {"DispGrdC=3.5", [] { return CfgDispGrdC; }, 4},
        {"DispGrdC=  2xyz", [] { return CfgDispGrdC; }, 2},
        {"DispGrdC=\"1\"", [] { return CfgDispGrdC; }, 1},
        {"Behavior=99999", [] { return CfgBehavior; }, 32767},
        {"Behavior=-1e5", [] { return CfgBehavior; }, -1},
        {"Behavior=&H1F", [] { return CfgBehavior; }, 31},
        {"$SkinTyp=yes", [] { return CfgSkinTyp; }, 0},
        {"FiltOUT5=0", [] { return CfgFiltrOUT[4]; }, 1},
        {"DspEmbBB=-75", [] { return CfgDspEmbBB; }, -70},
        {"DspEmbBB=47", [] { return CfgDspEmbBB; }, 30},
        {"DspEmbBB=15", [] { return CfgDspEmbBB; }, 10},
        {"AuSv2Rec=3", [] { return CfgAuSv2Rec; }, 300},
        {"AuSv2Rec=9", [] { return CfgAuSv2Rec; }, 600},
        {"AutoSave=-2", [] { return CfgAutoSave; }, 0},
        {"RealThCo=7", [] { return CfgRealThCo; }, 0.7f},
        {"RealThCo=12", [] { return CfgRealThCo; }, 1.0f},
        {"CurTxtSz=100", [] { return CfgCurTxtSz; }, 72},
        {"CurTxtSz=8.5", [] { return CfgCurTxtSz; }, 8},
        {"CurTxtSz=1e400", [] { return CfgCurTxtSz; }, 8},
        {"FabDefCo=255.5", [] { return CfgFabDefCo; }, 256},
        {"FabDefCo=99999999999", [] { return CfgFabDefCo; }, 2147483647},
        {"KntDefHc=2", [] { return CfgPatDefHc[1]; }, 3},
        {"QltDefWd=20000", [] { return CfgPatDefWd[3]; }, 16000},
        {"$CryptOfs=300", [] { return CfgCryptOffset; }, 255},
    };
    for (const Case& c : cases) {
        ConfigDefaults();
        ReadLines({c.line});
        EXPECT_EQ(c.got(), c.want) << c.line;
    }
}

TEST_F(ConfigTest, KeysThatDependOnEachOther) {
    ReadLines({"PatDefWd=16000", "PatDefHg=5000"});
    EXPECT_EQ(CfgPatDefHg[0], 1000);
    ConfigDefaults();
    ReadLines({"PatDefHg=5000", "PatDefWd=16000"});
    EXPECT_EQ(CfgPatDefHg[0], 5000);
    EXPECT_EQ(CfgPatDefWd[0], 16000);

    ConfigDefaults();
    ReadLines({"OriRuler=1", "StcRuler=YES"});
    EXPECT_EQ(CfgOriRuler, 0);
    ConfigDefaults();
    ReadLines({"OriRuler=2", "StcRuler=YES"});
    EXPECT_EQ(CfgOriRuler, 2);

    // A remembered grid style is read only while the grid is off.
    ConfigDefaults();
    ReadLines({"DispGrdC=2", "DfltGrdC=4", "DispGrdE=0", "DfltGrdE=1"});
    EXPECT_EQ(CfgDfltGrdC, 3);
    EXPECT_EQ(CfgDfltGrdE, 1);
    ConfigRepair();
    EXPECT_EQ(CfgDfltGrdC, 2);
    EXPECT_EQ(CfgDfltGrdE, 1);
}

TEST_F(ConfigTest, FlagsTextsAndLineForms) {
    ReadLines({"PlaySnds=yes", "DownPanl=1", "'DspClock=NO", "  MkBackup  =  NO  ", "ShwHKeys",
               "Language=\"Deutsch\"", "SymbFont=Times New Roman", "DefInfo1=  \"My\" pattern  ",
               "CyberCat=a\"b\"c", "Unknown=5", "language=Dutch", "DispTexC=40", "DispTexC=41"});
    EXPECT_EQ(CfgPlaySnds, -1);
    EXPECT_EQ(CfgDownPanl, 0);
    EXPECT_EQ(CfgDspClock, -1);
    EXPECT_EQ(CfgMkBackup, 0);
    EXPECT_EQ(CfgShwHKeys, 0);
    EXPECT_EQ(CfgLanguage, "Deutsch");
    EXPECT_EQ(CfgSymbFont, "Times New Roman");
    EXPECT_EQ(CfgDefInfo[0], "\"My\" pattern");
    EXPECT_EQ(CfgCyberCat, "abc");
    EXPECT_EQ(CfgDispTexC, 41);

    ConfigDefaults();
    ReadLines({"Language=Deutsch", "PlaySnds=NO"});
    EXPECT_EQ(CfgLanguage, "Deutsch");
    EXPECT_EQ(CfgPlaySnds, 0);

    // Line ends: LF alone, and a last line without a line break.
    ConfigDefaults();
    tmtest::WriteFile(ConfigFile, "[Threadmoor Editor]\nDispStyl=2\nDispChOl=5");
    ConfigRead();
    EXPECT_EQ(CfgDispStyl, 2);
    EXPECT_EQ(CfgDispChOl, 5);
}

TEST_F(ConfigTest, WindowPlacementIsKeptOnTheScreen) {
    const Rect a = Area();
    ASSERT_GT(a.Right, 0) << "no screen";
    ReadLines({"WindowSz=\"0;0;100;100\""});
    EXPECT_EQ(CfgWindowWidth, 12000);
    EXPECT_EQ(CfgWindowHeight, 9000);
    EXPECT_EQ(CfgWindowLeft, a.Left);
    EXPECT_EQ(CfgWindowTop, a.Top);

    // A larger screen (more twips per pixel) leaves room to move the window.
    TwipsPerPixelX = TwipsPerPixelY = 30.0f;
    ConfigDefaults();
    ReadLines({"WindowSz=\"1000;500;999999;12000\""});
    EXPECT_EQ(CfgWindowWidth, ScreenTwipsWide());
    EXPECT_EQ(CfgWindowLeft, Area().Left);
    EXPECT_EQ(CfgWindowHeight, 12000);
    EXPECT_EQ(CfgWindowTop, 500);

    ReadLines({"WindowSz=\"300;400;13000;10000\""});
    EXPECT_EQ(CfgWindowLeft, 300);
    EXPECT_EQ(CfgWindowTop, 400);
    EXPECT_EQ(CfgWindowWidth, 13000);
    EXPECT_EQ(CfgWindowHeight, 10000);

    // A missing field leaves its setting; the following ones move up.
    ReadLines({"WindowSz=\"700;11000\""});
    EXPECT_EQ(CfgWindowLeft, 700);
    EXPECT_EQ(CfgWindowTop, 400);
    EXPECT_EQ(CfgWindowWidth, 13000);
    EXPECT_EQ(CfgWindowHeight, 11000);
}

TEST_F(ConfigTest, RecentListsKeepExistingEntriesInFileOrder) {
    std::vector<std::string> files;
    std::vector<std::string> lines;
    for (int i = 1; i <= 10; ++i) {
        files.push_back(dir.file("f" + std::to_string(i) + ".kxpat"));
        if (i != 2) tmtest::WriteFile(files.back(), "x");  // file 2 is gone
        lines.push_back("Recent#" + std::to_string(i) + "=\"" + files.back() + "\"");
    }
    QDir().mkpath(QString::fromStdString(dir.file("Designs")));
    const std::string folder = dir.file("Designs");
    lines.push_back("RecFld#1=\"00" + folder + "\"");
    lines.push_back("RecFld#2=\"46" + folder + "\"");
    lines.push_back("RecFld#3=\"Ab" + folder + "\"");
    lines.push_back("RecFld#4=\"03" + dir.file("Gone") + "\"");
    lines.push_back("RecFld#5=\"12" + folder + "\"");
    lines.push_back("RecFld#6=\"45" + folder + "/\"");
    RecentChanged = {false, false};
    ReadLines(lines);

    for (int e = 0; e < 8; ++e) {
        const int file = e == 0 ? 1 : e + 2;  // 2 dropped, 10 beyond the eighth
        EXPECT_EQ(RecentList[8 + e], files[file - 1]) << e;
    }
    EXPECT_EQ(RecentList[0], "12" + folder);
    EXPECT_EQ(RecentList[1], "45" + folder + "/");
    EXPECT_EQ(RecentList[2], "");
    EXPECT_TRUE(RecentChanged[0]);
    EXPECT_TRUE(RecentChanged[1]);

    // Written back as RecFld#n / Recent#n for n = 1.. of the used entries.
    ASSERT_TRUE(ConfigWrite());
    EXPECT_EQ(WrittenValue("RecFld#2"), "\"45" + folder + "/\"");
    EXPECT_EQ(WrittenValue("RecFld#3"), "<absent>");
    EXPECT_EQ(WrittenValue("Recent#8"), "\"" + files[8] + "\"");
}

TEST_F(ConfigTest, FillPatternsAndStyleSets) {
    ReadLines({"FillPat1=\"3;3;1F;FFFFFFFF\"", "FillPat2=\"7\"", "FillPat3=\"2;40;1;2;3\"",
               "FillPat4=\"2;2;1;123456789\"", "PicFltr2=\"V1;1;2;3;4;5;6;7;8;9;9\"",
               "PicFltr3=\"V1;1;2\""});
    EXPECT_EQ(CfgFillPatSize[0][0], 3);
    EXPECT_EQ(CfgFillPatSize[0][1], 3);
    EXPECT_EQ(CfgFillPatRows[0][0], 0x1F);
    EXPECT_EQ(CfgFillPatRows[0][1], 0x3FFFFFFF);   // the 30 cells a row has
    EXPECT_EQ(CfgFillPatRows[0][2], 0);
    EXPECT_EQ(CfgFillPatSize[1][0], 0);   // fewer than two items
    EXPECT_EQ(CfgFillPatSize[2], (std::array<uint8_t, 2>{0, 0}));   // 40 rows: never set
    EXPECT_EQ(CfgFillPatSize[3][0], 0);   // a row beyond 32 bits
    EXPECT_EQ(CfgPicFltrSet, 2);
    EXPECT_EQ(CfgPicFltr[1][0], 1);
    EXPECT_EQ(CfgPicFltr[1][9], 9);

    ASSERT_TRUE(ConfigWrite());
    EXPECT_EQ(WrittenValue("FillPat1"), "\"3;3;1F;3FFFFFFF;0\"");
    EXPECT_EQ(WrittenValue("FillPat2"), "<absent>");
    EXPECT_EQ(WrittenValue("PicFltr2"), "\"V1;1;2;3;4;5;6;7;8;9;9\"");
    EXPECT_EQ(WrittenValue("PicFltr3"), "<absent>");
}

// A damaged settings file: a width or height outside 2..30 leaves the
// pattern never set (its rows as they were), and a row keeps only the 30
// cells a pattern row has.
TEST_F(ConfigTest, DamagedFillPatternsAreUnsetOrCutToThirtyCells) {
    const struct Case {
        const char* value;
        std::array<uint8_t, 2> size;
        int32_t row0, row1;
    } cases[] = {
        {"31;5;1;2", {0, 0}, 77, 78},         {"1;5;1;2", {0, 0}, 77, 78},
        {"255;5;1;2", {0, 0}, 77, 78},        {"300;5;1;2", {0, 0}, 77, 78},
        {"-3;5;1;2", {0, 0}, 77, 78},         {"x;5;1;2", {0, 0}, 77, 78},
        {"5;31;1;2", {0, 0}, 77, 78},         {"5;0;1;2", {0, 0}, 77, 78},
        {"5;1;1;2", {0, 0}, 77, 78},          {"2;2;40000001;C0000002", {2, 2}, 1, 2},
        {"30;30;7FFFFFFF;FFFFFFFF", {30, 30}, 0x3FFFFFFF, 0x3FFFFFFF},
        {"30;2;20000000", {30, 2}, 0x20000000, 78},   // a missing row keeps its value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CfgFillPatSize[1] = {6, 5};
        CfgFillPatRows[1].fill(0);
        CfgFillPatRows[1][0] = 77;
        CfgFillPatRows[1][1] = 78;
        ReadLines({std::string("FillPat2=\"") + c.value + "\""});
        EXPECT_EQ(CfgFillPatSize[1], c.size);
        EXPECT_EQ(CfgFillPatRows[1][0], c.row0);
        EXPECT_EQ(CfgFillPatRows[1][1], c.row1);
    }
}

TEST_F(ConfigTest, TextsCannotAddSettingLines) {
    CfgLanguage = "English\r\nPlaySnds=NO";
    CfgDefInfo[0] = "Mine\nMkBackup=NO\r";
    CfgCyberCat = std::string(3000, 'c') + "\r\nDspClock=NO";
    ASSERT_TRUE(ConfigWrite());
    for (const std::string& l : WrittenLines()) {
        EXPECT_EQ(l.find('\r'), std::string::npos);
        EXPECT_EQ(l.find('\n'), std::string::npos);
        EXPECT_LE(l.size() + 2, 2048u);
        EXPECT_NE(l.rfind("PlaySnds=NO", 0), 0u);
        EXPECT_NE(l.rfind("MkBackup=NO", 0), 0u);
    }
    ConfigDefaults();
    ConfigRead();
    EXPECT_EQ(CfgLanguage, "EnglishPlaySnds=NO");
    EXPECT_EQ(CfgDefInfo[0], "MineMkBackup=NO");
    EXPECT_EQ(CfgCyberCat, std::string(2048 - 2 - 9 - 2, 'c'));
    EXPECT_EQ(CfgPlaySnds, -1);
    EXPECT_EQ(CfgMkBackup, -1);
    EXPECT_EQ(CfgDspClock, -1);

    // A line too long for the line reader: no piece of it becomes a setting.
    ConfigDefaults();
    ReadLines({"DefInfo2=" + std::string(2048 - 9, 'x') + "PlaySnds=NO", "DispStyl=3"});
    EXPECT_EQ(CfgPlaySnds, -1);
    EXPECT_EQ(CfgDefInfo[1], "");
    EXPECT_EQ(CfgDispStyl, 3);
}

TEST_F(ConfigTest, WriterTakesThePlacementOfTheMainWindow) {
    MainPlacement place;
    place.Left = 111;
    place.Top = 222;
    place.Width = 13333;
    place.Height = 9444;
    MainPlacementGet = [&] { return place; };
    CfgMaximize = -1;
    ASSERT_TRUE(ConfigWrite());
    EXPECT_EQ(WrittenValue("Maximize"), "NO");
    EXPECT_EQ(WrittenValue("WindowSz"), "\"111;222;13333;9444\"");

    place.Maximized = true;
    CfgMaximize = 0;
    ASSERT_TRUE(ConfigWrite());
    EXPECT_EQ(WrittenValue("Maximize"), "YES");
    EXPECT_EQ(WrittenValue("WindowSz"), "<absent>");
}

// Every setting survives a write and a read: each key gets a value other than
// its default, the file is written, the defaults come back, the file is read.
TEST_F(ConfigTest, EverySettingSurvivesWriteAndRead) {
    TwipsPerPixelX = TwipsPerPixelY = 30.0f;  // room on the screen for the window
    ConfigDefaults();
    QDir().mkpath(QString::fromStdString(dir.file("F1")));
    QDir().mkpath(QString::fromStdString(dir.file("F2")));
    tmtest::WriteFile(dir.file("a.kxpat"), "a");
    tmtest::WriteFile(dir.file("b.kxpat"), "b");

    using Get = std::function<std::string()>;
    using Set = std::function<void()>;
    struct Row {
        std::string key;
        Get get;
        Set set;
    };
    auto I = [](const char* key, int16_t& v, int16_t value) {
        return Row{key, [&v] { return std::to_string(v); }, [&v, value] { v = value; }};
    };
    auto F = [](const char* key, int16_t& v) {
        return Row{key, [&v] { return std::to_string(v); }, [&v] { v = v ? 0 : -1; }};
    };
    auto L = [](const char* key, int32_t& v, int32_t value) {
        return Row{key, [&v] { return std::to_string(v); }, [&v, value] { v = value; }};
    };
    auto T = [](const char* key, std::string& v, std::string value) {
        return Row{key, [&v] { return v; }, [&v, value] { v = value; }};
    };
    std::vector<Row> rows = {
        F("$AutoChk", CfgAutoChk), F("$DebugON", CfgDebugON), F("$PopHelp", CfgPopHelp),
        I("$FromZip", CfgFromZip, 1), F("$Encrypt", CfgEncrypt), I("$SkinTyp", CfgSkinTyp, 2),
        F("$StandPal", CfgStandPal), I("$StartDlg", CfgStartDlg, 9), I("$CursrSet", CfgCursrSet, 1),
        F("$EmbdFnt", CfgEmbdFnt), F("$LngCmpl", CfgLngCmpl), F("$TinyGUI", CfgTinyGUI),
        F("$TxtEdit", CfgTxtEdit), T("$CryptKey", CfgCryptKey, "Zq7#Tm$wZ2p!X"),
        I("$CryptOfs", CfgCryptOffset, 5), T("$ArcPass", CfgArchivePassword, "another pass: word"),
        T("RecFld#1", RecentList[0], "07" + dir.file("F1")), T("RecFld#2", RecentList[1], "45" + dir.file("F2")),
        T("Recent#1", RecentList[8], dir.file("a.kxpat")), T("Recent#2", RecentList[9], dir.file("b.kxpat")),
        I("Bufferiz", CfgBufferiz, -7), T("Language", CfgLanguage, "Fran\xE7" "ais"),
        Row{"Maximize", [] { return std::to_string(CfgMaximize); }, [] {}},
        Row{"WindowSz",
            [] {
                return std::to_string(CfgWindowLeft) + ";" + std::to_string(CfgWindowTop) + ";" +
                       std::to_string(CfgWindowWidth) + ";" + std::to_string(CfgWindowHeight);
            },
            [] {
                CfgWindowLeft = 1000;
                CfgWindowTop = 2000;
                CfgWindowWidth = 15000;
                CfgWindowHeight = 10000;
            }},
        F("CtlFocus", CfgCtlFocus), F("ShwHKeys", CfgShwHKeys), F("PlaySnds", CfgPlaySnds),
        F("WinFadit", CfgWinFadit), F("WelcomeW", CfgWelcomeW), I("Behavior", CfgBehavior, -32768),
        F("MkBackup", CfgMkBackup), F("ShpAutoC", CfgShpAutoC), F("DownPanl", CfgDownPanl),
        F("DspClock", CfgDspClock), F("RealThrd", CfgRealThrd), I("RealThID", CfgRealThID, 13),
        Row{"RealThCo", [] { return std::to_string(CfgRealThCo); }, [] { CfgRealThCo = 0.7f; }},
        I("RealBdID", CfgRealBdID, 2), I("Sparkles", CfgSparkles, 7), I("DspUnits", CfgDspUnits, 4),
        F("DispReFp", CfgDispReFp), I("AuSv2Rec", CfgAuSv2Rec, 600), I("AutoSave", CfgAutoSave, 3600),
        I("PalOrder", CfgPalOrder, 7), F("DispBack", CfgDispBack), I("DispGrdC", CfgDispGrdC, 0),
        I("DfltGrdC", CfgDfltGrdC, 1), I("DispTexC", CfgDispTexC, 42), I("DispTexK", CfgDispTexK, 2),
        I("DispTexL", CfgDispTexL, 5), I("DispConC", CfgDispConC, 5), F("DispCenC", CfgDispCenC),
        F("DspEmbTx", CfgDspEmbTx), I("DispGrdE", CfgDispGrdE, 4), F("DspEmbCe", CfgDspEmbCe),
        F("DspEmbGa", CfgDspEmbGa), I("DispStyl", CfgDispStyl, 4), F("DspByCol", CfgDspByCol),
        I("DispTsxC", CfgDispTsxC, 39), I("DispTsxK", CfgDispTsxK, 4), I("DispTsxL", CfgDispTsxL, 5),
        I("DspBck3D", CfgDspBck3D, 2), I("DspBckWd", CfgDspBckWd, 3), F("DspBScap", CfgDspBScap),
        I("DispObOl", CfgDispObOl, 32767), I("DispChOl", CfgDispChOl, 15), F("DispBdOl", CfgDispBdOl),
        I("DspEmbBH", CfgDspEmbBH, 6), I("DspEmbBB", CfgDspEmbBB, -70), I("DspEmb3D", CfgDspEmb3D, 3),
        I("DspEmbWd", CfgDspEmbWd, 3), F("DspEmbJs", CfgDspEmbJs), F("DspEmbCm", CfgDspEmbCm),
        F("DspEmbSp", CfgDspEmbSp), I("DspRuler", CfgDspRuler, 0), I("OriRuler", CfgOriRuler, 4),
        F("StcRuler", CfgStcRuler), I("Qualty3D", CfgQualty3D, 2), I("FullVwOp", CfgFullVwOp, 1234),
        T("PalDeflt", CfgPalDeflt, "ANC"), I("PatDefWd", CfgPatDefWd[0], 16000),
        I("PatDefHg", CfgPatDefHg[0], 1000), I("PatDefHc", CfgPatDefHc[0], 40),
        I("PatDefVc", CfgPatDefVc[0], 3), T("PatDefCP", CfgPatDefCP[0], "MAD"),
        T("FabDeflt", CfgFabDeflt, "ZWE"), T("FabDefRf", CfgFabDefRf, "3609"),
        L("FabDefCo", CfgFabDefCo, -2147483647 - 1), T("FabDefDs", CfgFabDefDs, "Linen 32 ct"),
        T("ThreadDf", CfgThreadDf[0], "DMC 310"),
        Row{"FillPat",  // FillPat1..FillPat4
            [] {
                std::string s;
                for (int p = 0; p < 4; ++p) {
                    s += std::to_string(CfgFillPatSize[p][0]) + "x" + std::to_string(CfgFillPatSize[p][1]);
                    for (int32_t r : CfgFillPatRows[p]) s += "," + std::to_string(r);
                    s += "|";
                }
                return s;
            },
            [] {
                for (int p = 0; p < 4; ++p) {
                    CfgFillPatSize[p] = {static_cast<uint8_t>(p + 2), static_cast<uint8_t>(p == 3 ? 30 : p + 3)};
                    for (int r = 0; r < CfgFillPatSize[p][1]; ++r)
                        CfgFillPatRows[p][r] = (r % 3 == 0) ? kFillPatRowMask - r : r * 0x1111 + p;
                }
            }},
        Row{"PicFltr",  // PicFltr1..PicFltr4
            [] {
                std::string s = std::to_string(CfgPicFltrSet);
                for (const auto& set : CfgPicFltr)
                    for (int16_t v : set) s += "," + std::to_string(v);
                return s;
            },
            [] {
                CfgPicFltrSet = 0;
                for (int n = 0; n < 4; ++n) {
                    CfgPicFltrSet = static_cast<int16_t>(CfgPicFltrSet | (1 << n));
                    for (int v = 0; v < 10; ++v) CfgPicFltr[n][v] = static_cast<int16_t>((n + v) % 10);
                }
            }},
        T("DefInfo1", CfgDefInfo[0], "Title \"quoted\""), T("DefInfo2", CfgDefInfo[1], "Author"),
        T("DefInfo3", CfgDefInfo[2], "(c) 2026"), T("DefInfo4", CfgDefInfo[3], "Company"),
        T("DefInfo5", CfgDefInfo[4], "https://example.org/a=b"), T("DefInfo6", CfgDefInfo[5], "k1;k2"),
        T("DefInfo7", CfgDefInfo[6], "me@example.org"), T("SymbFont", CfgSymbFont, "Liberation Sans"),
        T("CurLibFi", CfgCurLibFi, "lib.kxplb"), T("CurChaFi", CfgCurChaFi, "charms.kxclb"),
        T("CurTxtFi", CfgCurTxtFi[0], "Liberation Serif"), I("CurTxtSz", CfgCurTxtSz, 72),
        T("CurTxtSt", CfgCurTxtFi[1], "Script"), I("CurTxtMo", CfgCurTxtMo, 1),
        T("FolderIN", CfgFolderIN, "/in"), I("FilterIN", CfgFilterIN, 38),
        I("FiltrOUT", CfgFiltrOUT[0], 11), I("FiltOUT2", CfgFiltrOUT[1], 8), I("FiltOUT3", CfgFiltrOUT[2], 3),
        I("FiltOUT4", CfgFiltrOUT[3], 1), I("FiltOUT5", CfgFiltrOUT[4], 7),
        T("FolderPI", CfgFolderPI, "/pi"), T("FolderPC", CfgFolderPC, "/pc"), T("FolderPT", CfgFolderPT, "/pt"),
        T("FolderXP", CfgFolderXP, "/xp"),
        T("PrintDev", CfgPrintDev, "Printer 1"), T("PrintPap", CfgPrintPap, "A4"), I("PrintMrg", CfgPrintMrg, 1),
        F("PrintRul", CfgPrintRul), I("PrintPal", CfgPrintPal, 2), I("PrintScl", CfgPrintScl, 15),
        I("SewDelay", CfgSewDelay, 4), I("EmbMaxLg", CfgEmbMaxLg, 0), F("EmbSvPDF", CfgEmbSvPDF),
        I("EmbCBSLg", CfgEmbCBSLg, 8),
        I("KntDefWd", CfgPatDefWd[1], 100), I("KntDefHg", CfgPatDefHg[1], 1600),
        I("KntDefHc", CfgPatDefHc[1], 7), I("KntDefVc", CfgPatDefVc[1], 9), T("KntDefCP", CfgPatDefCP[1], "KNT"),
        T("KntThrDf", CfgThreadDf[1], "RH2 1"),
        I("LhkDefWd", CfgPatDefWd[2], 10), I("LhkDefHg", CfgPatDefHg[2], 12), I("LhkDefHc", CfgPatDefHc[2], 4),
        I("LhkDefVc", CfgPatDefVc[2], 6), T("LhkDefCP", CfgPatDefCP[2], "LHK"), T("LhkThrDf", CfgThreadDf[2], "x"),
        I("QltDefWd", CfgPatDefWd[3], 300), I("QltDefHg", CfgPatDefHg[3], 400), T("QltDefCP", CfgPatDefCP[3], "Q"),
        T("QltThrDf", CfgThreadDf[3], "q"),
        I("CyberSrt", CfgCyberSrt, 3), T("CyberCat", CfgCyberCat, "Flowers"), T("CyberAut", CfgCyberAut, "Someone"),
        F("CyberRtn", CfgCyberRtn), T("CyberHst", CfgCyberHost, "http://127.0.0.1:8080"),
        T("SiteHost", CfgSiteHost, "localhost"), F("BrowsrCl", CfgBrowsrCl), I("MkPdfSiz", CfgMkPdfSiz, 3),
        I("MkPdfSty", CfgMkPdfSty, 8), I("MkPdfOpt", CfgMkPdfOpt, -2),
    };
    // Keys whose only value within the read bounds is the default, and the
    // main window's state (written from the window, its own test above).
    const std::set<std::string> sameAsDefault = {"FiltOUT4", "Maximize"};

    std::map<std::string, std::string> defaults;
    for (const Row& r : rows) defaults[r.key] = r.get();
    for (const Row& r : rows) r.set();
    std::map<std::string, std::string> wanted;
    for (const Row& r : rows) wanted[r.key] = r.get();
    for (const Row& r : rows)
        if (!sameAsDefault.count(r.key)) EXPECT_NE(wanted[r.key], defaults[r.key]) << r.key;

    ASSERT_TRUE(ConfigWrite());

    // The table covers every key the writer writes, and the writer writes
    // every key of the table.
    std::set<std::string> written;
    for (const std::string& l : WrittenLines()) {
        const size_t eq = l.find('=');
        if (eq == std::string::npos || l[0] == '\'') continue;
        std::string key = l.substr(0, eq);
        if (key.rfind("FillPat", 0) == 0 || key.rfind("PicFltr", 0) == 0) key.resize(7);
        written.insert(key);
    }
    written.erase("$Version");
    std::set<std::string> tableKeys;
    for (const Row& r : rows) tableKeys.insert(r.key);
    EXPECT_EQ(written, tableKeys);

    ConfigDefaults();
    for (const Row& r : rows) EXPECT_EQ(r.get(), defaults[r.key]) << "defaults of " << r.key;
    ConfigRead();
    for (const Row& r : rows) EXPECT_EQ(r.get(), wanted[r.key]) << r.key;
}

TEST_F(ConfigTest, FailedWriteLeavesTheOldFile) {
    CfgLanguage = "Old";
    ASSERT_TRUE(ConfigWrite());
    const std::string before = tmtest::ReadFile(ConfigFile);
    ASSERT_FALSE(before.empty());
    CfgLanguage = std::string(500, 'N');

    // A full disk: no file may grow beyond a few bytes.
    {
        tmtest::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(ConfigWrite());
    }
    EXPECT_EQ(tmtest::ReadFile(ConfigFile), before);

    // A read-only folder (root may write anyway, so only for other users).
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
        EXPECT_FALSE(ConfigWrite());
        chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(tmtest::ReadFile(ConfigFile), before);
    }
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).size(), 1);

    ConfigDefaults();
    ConfigRead();
    EXPECT_EQ(CfgLanguage, "Old");
}

TEST_F(ConfigTest, RepairGivesMissingFoldersTheirDefaults) {
    const std::string existing = dir.path();
    CfgFolderIN = existing;
    CfgFolderPI = dir.file("missing");
    CfgFolderPC = "";
    CfgFolderPT = existing;
    CfgFolderXP = dir.file("missing");
    ConfigRepair();
    EXPECT_EQ(CfgFolderIN, existing);
    EXPECT_NE(CfgFolderPI, dir.file("missing"));
    EXPECT_EQ(CfgFolderPC, CfgFolderPI);
    EXPECT_EQ(CfgFolderPT, existing);
    EXPECT_EQ(CfgFolderXP, existing);
}
