// The program's own wiring, checked as the program starts: the start-up's
// steps and the main window as main.cpp makes them, in a user tree of their
// own (this program runs alone, so the start-up may change what it likes).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerWindows.h"
#include "formats/UI_Batch.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>

#include "TestSupport.h"
#include "core/UI_RichText.h"
#include "core/b_Controls.h"
#include "core/b_MenuItems.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/b_TablesLoad.h"
#include "core/c_Files.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_Startup.h"
#include "mainwindow/b_Wiring.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Ansi.h"
#include "platform/RegistryStore.h"
#include "render/b_CellSymbols.h"

using namespace tme;
namespace fs = std::filesystem;

namespace {

// A program folder with the program's languages (the English texts with
// units 2, so that the units are seen to come from the language) and an
// empty user tree whose settings name a symbol font that is not installed.
class StartupTree : public ::testing::Test {
protected:
    tmtest::TempDir dir_;
    FolderTreeRoots roots_;
    std::string pattern_;

    void SetUp() override {
        roots_.Program = dir_.file("program");
        roots_.User = dir_.file("user");
        roots_.Temp = dir_.file("temp");
        roots_.Documents = dir_.file("documents");
        roots_.Pictures = dir_.file("pictures");
        for (const std::string& d : {roots_.Program, roots_.User, roots_.Temp, roots_.Documents, roots_.Pictures})
            fs::create_directories(d);
        fs::create_directories(roots_.Program + "/Languages");
        std::ifstream in(std::string(TM_SOURCE_DIR) + "/resources/Languages/English.lng", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string lng = text.str();
        const size_t at = lng.find("\n0FFD\n0\n");
        ASSERT_NE(at, std::string::npos);
        lng.replace(at, 8, "\n0FFD\n2\n");
        std::ofstream(roots_.Program + "/Languages/English.lng", std::ios::binary) << lng;
        std::ofstream(roots_.User + "/ThreadmoorEdt.cfg", std::ios::binary)
            << "[Threadmoor Editor]\r\nSymbFont=No Such Symbol Font 4711\r\n";
        pattern_ = dir_.file("documents/My pattern.kxpat");
        std::ofstream(pattern_, std::ios::binary) << "x";
    }
};

// The settings store in a file of the test's own while it lives.
struct ScopedStore {
    explicit ScopedStore(const std::string& path) : old(RegistryStorePath()) { SetRegistryStorePath(path); }
    ~ScopedStore() { SetRegistryStorePath(old); }
    std::string old;
};

std::set<std::string> DeclaredLinks() {
    std::string out;
    EXPECT_TRUE(tmtest::RunPython("link_list.py", {TM_SOURCE_DIR}, &out));
    std::set<std::string> names;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) names.insert(line);
    return names;
}

const char* KindName(LinkKind k) {
    switch (k) {
    case LinkKind::Wired: return "wired";
    case LinkKind::Missing: return "missing";
    case LinkKind::Seam: return "seam";
    case LinkKind::Scoped: return "scoped";
    }
    return "?";
}

} // namespace

// Every link declared in the sources is in a table, and every row of the
// tables names a link that exists: a new link cannot be left unwired unseen.
TEST(Wiring, EveryDeclaredLinkIsInATableAndNoRowIsStale) {
    const std::set<std::string> declared = DeclaredLinks();
    ASSERT_GT(declared.size(), 50u);
    std::set<std::string> listed;
    for (const LinkRow& row : ProgramLinks()) {
        EXPECT_TRUE(listed.insert(row.Name).second) << "listed twice: " << row.Name;
        EXPECT_TRUE(declared.count(row.Name)) << "no such link: " << row.Name;
    }
    for (const std::string& name : declared) EXPECT_TRUE(listed.count(name)) << "in no table: " << name;
}

// The start-up as main.cpp runs it: every wired link and every missing part
// is installed, every seam is left to the program's own behaviour.
TEST_F(StartupTree, TheProgramStartsWithEveryLinkInstalledOrNamedMissing) {
    ProgramWire();
    StartupPrepare({pattern_}, roots_);
    UI_Main window;
    int missing = 0;
    for (const LinkRow& row : ProgramLinks()) {
        switch (row.Kind) {
        case LinkKind::Wired: EXPECT_TRUE(row.IsSet()) << "unset: " << row.Name; break;
        case LinkKind::Missing:
            ++missing;
            // Set to the stand-in that says what is missing, or left unset
            // where the code's own unset answer says it.
            EXPECT_EQ(row.IsSet(), !row.UnsetAnswers) << "missing part without its notice: " << row.Name;
            EXPECT_FALSE(row.Note.empty()) << row.Name;
            EXPECT_EQ(MissingPartText(row.Name), row.Note);
            break;
        case LinkKind::Seam:
        case LinkKind::Scoped:
            EXPECT_FALSE(row.IsSet()) << KindName(row.Kind) << " set by the program: " << row.Name;
            EXPECT_FALSE(row.Note.empty()) << row.Name;
            break;
        }
    }
    // The list of missing parts is written out (and short).
    EXPECT_GT(missing, 0);
    EXPECT_LT(missing, 60);
    ShuttingDown = -1;
}

// The start takes its count before the window shows and writes it once
// the window is up, at the latest when the single-instance lock goes (the
// next start reads it then), and writes it once.
TEST_F(StartupTree, TheStartWritesItsCountBeforeTheLockGoes) {
    const ScopedStore store(dir_.file("user/Registry.ini"));
    LaunchCountStore(41);
    ProgramWire();
    StartupPrepare({}, roots_);
    EXPECT_EQ(LaunchCount, 42);
    EXPECT_EQ(LaunchCountPeek(), 42);  // not written yet
    InstanceLockRelease();
    EXPECT_EQ(LaunchCountPeek(), 43);
    LaunchCountStore(7);
    InstanceLockRelease();
    LaunchCountStorePending();
    EXPECT_EQ(LaunchCountPeek(), 8);
    ShuttingDown = -1;
}

// The idle work that follows the window's first activation writes the
// count, so a start that never reaches its orderly end (killed, crashed)
// has counted itself all the same once its window was up; the lock going
// later writes nothing more.
TEST_F(StartupTree, TheIdleWorkAfterTheWindowIsUpWritesTheCount) {
    const ScopedStore store(dir_.file("user/Registry.ini"));
    LaunchCountStore(9);
    ProgramWire();
    StartupPrepare({}, roots_);
    EXPECT_EQ(LaunchCountPeek(), 10);  // not written yet
    StartupIdleWork();
    EXPECT_EQ(LaunchCountPeek(), 11);
    LaunchCountStore(3);
    InstanceLockRelease();
    EXPECT_EQ(LaunchCountPeek(), 4);
    ShuttingDown = -1;
}

// The idle main window opens the archive library, so that the first
// compressed pattern opened does not wait for it to load.
TEST_F(StartupTree, TheIdleWorkOpensTheArchiveLibraryOfTheCompressedPatterns) {
    ProgramWire();
    StartupPrepare({}, roots_);
    StartupIdleWork();
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(maps.readAll().contains("libarchive"));
    ShuttingDown = -1;
}

// The idle main window renders ahead the symbols of new pens: the work
// renders them (whole cells and quarters of the codes new pens take), and
// the same symbols asked for afterwards render none.
TEST_F(StartupTree, TheIdleWorkRendersAheadTheSymbolsOfNewPens) {
    ProgramWire();
    StartupPrepare({}, roots_);
    CellSymbolsForget();
    const uint64_t before = CellSymbolRenders();
    StartupIdleWork();
    const uint64_t after = CellSymbolRenders();
    EXPECT_GE(after - before, 2u * (255u - 33u + 1u));
    StartupSymbolsPrepare();
    EXPECT_EQ(CellSymbolRenders(), after);
    ShuttingDown = -1;
}

// A missing part answers "nothing done" and says what is missing, in the
// status line of the main window.
TEST_F(StartupTree, MissingPartsTellTheUserWhatIsMissing) {
    ProgramWire();
    StartupPrepare({}, roots_);
    UI_Main window;
    LastMissingNotice.clear();
    MissingPartNotice("ObjectView.MainPointerLineHide");
    EXPECT_EQ(LastMissingNotice, MissingPartText("ObjectView.MainPointerLineHide"));
    EXPECT_NE(LastMissingNotice.find("pointer lines"), std::string::npos);
    EXPECT_EQ(QStringToAnsi(window.statusBar()->currentMessage()), LastMissingNotice);

    // The batch conversion's item of the Tools menu opens its dialog.
    bool batchShown = false;
    QTimer::singleShot(0, [&batchShown] {
        if (auto* form = qobject_cast<UI_Batch*>(QApplication::activeModalWidget())) {
            batchShown = true;
            form->CloseWith(0);
        }
    });
    MenuClick("m_ToolsOp", 0);
    EXPECT_TRUE(batchShown);
    ShuttingDown = -1;
}

// The shipped thread-maker tables beside the start's program, each of those
// named cut to its first bytes.
void StartTablesCopy(const std::string& program, const std::vector<std::pair<std::string, size_t>>& cuts) {
    fs::remove_all(program + "/Tables");
    fs::copy(fs::path(TM_SOURCE_DIR) / "resources" / "Tables", program + "/Tables", fs::copy_options::recursive);
    for (const auto& [name, bytes] : cuts) {
        const std::string path = program + "/Tables/" + name;
        tmtest::WriteFile(path, tmtest::ReadFile(path).substr(0, bytes));
    }
}

// A start with a damaged thread-maker table: the table is left out (its
// maker has no threads), the other tables load, and the user is told once,
// when the main window is first activated, which table is damaged and that
// its threads are missing.
TEST_F(StartupTree, ADamagedThreadTableIsToldOnceWhenTheWindowIsFirstActivated) {
    // The Anchor table cut to 100 bytes: its count promises 442 entries.
    StartTablesCopy(roots_.Program, {{"AncFls1.tbl", 100}});
    ProgramWire();
    StartupPrepare({}, roots_);
    EXPECT_EQ(FlossCounts[4], 0);
    EXPECT_GT(FlossDmcCount, 0);
    EXPECT_GT(FlossKeyCount, 1);
    CfgStartDlg = 8;   // the start opens the last pattern: there is none
    FirstActivationDone = false;
    {
        UI_Main window;
        tmtest::ModalCloser closer;
        window.FirstActivation();
        ASSERT_EQ(closer.seen().size(), 1u);
        EXPECT_EQ(QStringToAnsi(closer.text()),
                  "The thread table \xAB" "AncFls1.tbl\xBB is damaged, so the threads of its maker are missing.");
    }
    // Told once: a window after it does not tell it again.
    FirstActivationDone = false;
    {
        UI_Main window;
        tmtest::ModalCloser closer;
        window.FirstActivation();
        EXPECT_FALSE(closer.any()) << closer.text().toStdString();
    }
    ThreadTablesReset();
    ShuttingDown = -1;
}

// Several damaged tables, the makers' table among them, are named in one
// notice; the shipped tables whole give none.
TEST_F(StartupTree, SeveralDamagedThreadTablesAreNamedInOneNoticeAndSoundOnesInNone) {
    StartTablesCopy(roots_.Program, {{"DmcFls2.tbl", 7}, {"PalKeys.tbl", 30}});
    ProgramWire();
    StartupPrepare({}, roots_);
    EXPECT_EQ(ThreadTablesDamagedText(ThreadTablesDamaged),
              "The thread tables \xABPalKeys.tbl\xBB, \xAB" "DmcFls2.tbl\xBB are damaged, so the threads of their "
              "makers are missing.");
    StartTablesCopy(roots_.Program, {});
    ThreadTablesReset();
    StartupPrepare({}, roots_);
    EXPECT_TRUE(ThreadTablesDamaged.empty());
    CfgStartDlg = 8;
    FirstActivationDone = false;
    {
        UI_Main window;
        tmtest::ModalCloser closer;
        window.FirstActivation();
        EXPECT_FALSE(closer.any()) << closer.text().toStdString();
    }
    ThreadTablesReset();
    ShuttingDown = -1;
}

// The start-up's own steps: the settings' defaults, the units from the
// language, the symbol font that falls back to Arial, the command line.
TEST_F(StartupTree, PrepareSetsDefaultsUnitsFontFallbackAndCommandLine) {
    CfgDspUnits = -1;
    CfgSymbFont = "Arial";
    LegendOptions = 0;
    IslandMode = 0;
    StartupPrepare({"\"" + pattern_ + "\""}, roots_);
    EXPECT_EQ(FolderProgram, roots_.Program);
    EXPECT_EQ(FolderUser, roots_.User);
    EXPECT_EQ(ConfigFile, roots_.User + "/ThreadmoorEdt.cfg");
    // Units: the settings name none, the language says 2.
    EXPECT_EQ(CfgDspUnits, 2);
    // The symbol font of the settings is not installed: Arial.
    ASSERT_FALSE(QFontDatabase::families().contains(QStringLiteral("No Such Symbol Font 4711")));
    EXPECT_EQ(CfgSymbFont, "Arial");
    // First values of the state other parts keep.
    EXPECT_EQ(LegendOptions, 7);
    EXPECT_EQ(IslandMode, 1);
    // The first window place: most of the work area, never below 12000 x
    // 9000 twips.
    std::array<int32_t, 4> area{};
    WorkAreaGet(area);
    EXPECT_EQ(CfgWindowWidth, std::max(12000, static_cast<int32_t>((area[2] - area[0]) * 0.85)));
    EXPECT_EQ(CfgWindowHeight, std::max(9000, static_cast<int32_t>((area[3] - area[1]) * 0.85)));
    // The quoted command line names the file to open.
    EXPECT_EQ(PendingOpenPath, pattern_);
    // "/I" and a file the program does not open name nothing.
    StartupPrepare({"/I"}, roots_);
    EXPECT_TRUE(PendingOpenPath.empty());
    StartupPrepare({dir_.file("notes.xyz")}, roots_);
    EXPECT_TRUE(PendingOpenPath.empty());
}

// A symbol font that is installed stays.
TEST_F(StartupTree, AnInstalledSymbolFontIsKept) {
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const std::string installed = QStringToAnsi(families.front());
    std::ofstream(roots_.User + "/ThreadmoorEdt.cfg", std::ios::binary)
        << "[Threadmoor Editor]\r\nSymbFont=" << installed << "\r\nDspUnits=1\r\n";
    StartupPrepare({}, roots_);
    EXPECT_EQ(CfgSymbFont, installed);
    EXPECT_EQ(CfgDspUnits, 1);   // the settings' own units win over the language's
}

// A text viewer that File opens belongs to the main window: it closes with
// it, so that Exit ends the program while a viewer is open.
TEST_F(StartupTree, TheTextViewerBelongsToTheMainWindow) {
    ProgramWire();
    StartupPrepare({}, roots_);
    auto* window = new UI_Main;
    const std::string text = dir_.file("notes.txt");
    std::ofstream(text, std::ios::binary) << "Threads to buy\r\n";
    ImportFileName = text;
    FileMenuClick(kFileShowText);
    const QList<UI_RichText*> viewers = window->findChildren<UI_RichText*>();
    ASSERT_EQ(viewers.size(), 1);
    QPointer<UI_RichText> viewer = viewers.front();
    EXPECT_TRUE(viewer->isWindow());
    ShuttingDown = -1;
    delete window;
    EXPECT_TRUE(viewer.isNull());
    ShuttingDown = 0;
}

namespace {

// The ranks of the layers as docs/ARCHITECTURE.md orders them ("platform →
// core → ..."; the folders of one group share a rank).
std::map<std::string, int> PageLayerRanks() {
    std::ifstream in(std::string(TM_SOURCE_DIR) + "/docs/ARCHITECTURE.md", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, int> rank;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("platform →", 0) != 0) continue;
        int r = 0;
        std::string group;
        for (size_t i = 0; i <= line.size(); ++i) {
            const bool arrow = line.compare(i, 3, "→") == 0;
            if (i == line.size() || arrow || line[i] == ',') {
                std::istringstream word(group);
                std::string name;
                if (word >> name) rank[name] = r;
                group.clear();
                if (arrow) {
                    ++r;
                    i += 2;
                }
            } else {
                group += line[i];
            }
        }
    }
    return rank;
}

// Wired links whose target still lies in their own or a lower layer, with
// the reason each stays for now (none today: such a target is called).
const std::map<std::string, const char*>& SameLayerLinksLeft() {
    static const std::map<std::string, const char*> left = {};
    return left;
}

} // namespace

namespace {

// The lines of link_list.py run with option: each link's name and its cells.
std::map<std::string, std::vector<std::string>> LinkCells(const char* option) {
    std::string out;
    EXPECT_TRUE(tmtest::RunPython("link_list.py", {TM_SOURCE_DIR, option}, &out));
    std::map<std::string, std::vector<std::string>> cells;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> parts;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) parts.push_back(cell);
        if (parts.size() >= 2) cells[parts[0]].assign(parts.begin() + 1, parts.end());
    }
    return cells;
}

} // namespace

// A wired link is a call up: every source that fills it lies in a higher
// layer than the header that declares it (a link only its header fills, or
// one declared in the top layer, is a call within the layer and no link),
// and what it is filled with reaches a higher layer too (a link that a higher
// layer fills with a function of the link's own layer or a lower one is no
// link either).
TEST(Wiring, WiredLinksCallUpToAHigherLayer) {
    const std::map<std::string, int> rank = PageLayerRanks();
    ASSERT_TRUE(rank.count("platform") && rank.count("mainwindow"));
    const auto where = LinkCells("--where");
    const auto targets = LinkCells("--targets");
    const auto rankOf = [&rank](const std::string& path) {
        const auto it = rank.find(path.substr(0, path.find('/')));
        return it == rank.end() ? -1 : it->second;
    };
    const auto& left = SameLayerLinksLeft();
    std::set<std::string> stillLeft;
    for (const LinkRow& row : ProgramLinks()) {
        if (row.Kind != LinkKind::Wired) continue;
        ASSERT_TRUE(where.count(row.Name)) << row.Name;
        const std::vector<std::string>& w = where.at(row.Name);
        const int declared = rankOf(w[0]);
        bool up = w.size() > 1;
        for (size_t i = 1; i < w.size(); ++i) up = up && rankOf(w[i]) > declared;
        // The highest folder of what the assignments name (link_list.py
        // --targets).
        int reached = -1;
        if (targets.count(row.Name))
            for (size_t i = 1; i < targets.at(row.Name).size(); ++i)
                reached = std::max(reached, rankOf(targets.at(row.Name)[i] + "/"));
        up = up && reached > declared;
        if (up) continue;
        if (left.count(row.Name)) {
            stillLeft.insert(row.Name);
            continue;
        }
        ADD_FAILURE() << row.Name << " (" << w[0] << ") is filled in its own or a lower layer, or with a call of "
                      << "its own or a lower layer: call it";
    }
    for (const auto& [name, why] : left)
        EXPECT_TRUE(stillLeft.count(name)) << "calls up now or is gone, take it off the list: " << name << " (" << why
                                           << ")";
}
