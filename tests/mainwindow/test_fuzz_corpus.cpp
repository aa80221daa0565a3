// Damaged files of every kind of outside input the program reads: pattern
// files of its own (plain and packed) and of other programs, machine and
// knitting files, pictures of every kind the picture loader reads (with
// copies that differ from their seed in one header field the decoders
// trust: sizes, depths, channels, modes, lengths, compression), palette
// lists and pattern libraries. A picture is read as it is from outside, by
// the road of outside pictures; its kind is the one that road read it as. The corpus
// lies in tests/data/fuzz (tests/tools/make_fuzz_corpus.py made it from the
// program's own writers and the python encoders; its MANIFEST names each
// file's reader and whether it is damaged). Each file is read by this test
// program again, in a process of its own with a time limit; a damaged file
// must be refused with a message or read by its own reader (the one that
// reads the undamaged file), never taken by another reader, and nothing may
// crash, hang or (in the sanitizer build) give a report. Every picture is
// also measured from its headers, as each kind, in work of its bytes and in
// well under 50 ms.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "TestSupport.h"
#include "WindowSupport.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_ReaderChoice.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_ListFiles.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/b_PaletteMatch.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_PatternLibrary.h"
#include "pattern/b_SaveExport.h"
#include "pattern/c_Object.h"
#include "formats/b_Archives.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "platform/PictureSize.h"
#include "render/FreeImageWrap.h"

using namespace tme;

namespace {

std::string FzEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool FzHasPlaceholder(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') return true;
    return false;
}

// The program's folders under dir, its English texts and its wiring, as a
// started program has them.
void FzProgram(const std::string& dir) {
    FolderTreeRoots roots;
    roots.Program = dir + "/program";
    roots.User = dir + "/user";
    roots.Temp = dir + "/temp";
    roots.Documents = dir + "/docs";
    roots.Pictures = roots.Documents;
    for (const auto& f : {roots.Program, roots.User, roots.Temp, roots.Documents})
        QDir().mkpath(QString::fromStdString(f));
    FolderTreeBuild(roots);
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    FolderPalettes = std::string(TM_SOURCE_DIR) + "/resources/Palettes";
    FolderTables = std::string(TM_SOURCE_DIR) + "/resources/Tables";
    CfgLanguage = "English";
    CfgLngCmpl = 0;
    LangLoad();
    ObjectTableReset();
    WindowTableReset();
    PatternReset(false);
    CfgTinyGUI = 0;
    CfgFromZip = 0;
    CfgStandPal = 0;
    CfgFilterIN = 1;
    SaveMinimumMs = 0;
    OpenNoRecent = -1;
}

struct FzEntry {
    std::string Role;   // open, picture, palette, library
    std::string File;   // below tests/data/fuzz
    bool Damaged = false;
    std::string Seed;   // the undamaged file it was made from
};

std::vector<FzEntry> FzManifest() {
    std::vector<FzEntry> out;
    std::ifstream in(std::string(TM_TEST_DATA) + "/fuzz/MANIFEST");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        FzEntry e;
        std::string damaged;
        is >> e.Role >> e.File >> damaged >> e.Seed;
        e.Damaged = damaged == "damaged";
        if (!e.File.empty()) out.push_back(e);
    }
    return out;
}

// What a child printed: "FUZZ <outcome> <kind> <told> <raw>".
struct FzResult {
    bool Finished = false;
    int ExitCode = -1;
    std::string Output;
    std::string Outcome;   // opened, refused
    std::string Kind;
    bool Told = false;     // a message was shown or given
    bool Raw = false;      // a message showed an unfilled place
    int64_t Ms = 0;        // how long the child took
};

FzResult FzParse(const std::string& out) {
    FzResult r;
    r.Output = out;
    const size_t at = out.rfind("\nFUZZ ");
    if (at == std::string::npos) return r;
    std::istringstream is(out.substr(at + 6));
    int told = 0, raw = 0;
    is >> r.Outcome >> r.Kind >> told >> raw;
    r.Told = told != 0;
    r.Raw = raw != 0;
    return r;
}

} // namespace

// The seeds that the program's own writers make, into TM_FUZZ_SEEDS (asked
// for by tests/tools/make_fuzz_corpus.py): its pattern file packed and plain,
// the XSPro and StitchCraft files it writes, a JPEG picture and a library.
TEST(FuzzCorpus, DISABLED_WriteSeeds) {
    const std::string out = FzEnv("TM_FUZZ_SEEDS");
    ASSERT_FALSE(out.empty());
    tmtest::TempDir dir;
    FzProgram(dir.path());
    CfgMkBackup = 0;
    CfgEncrypt = 0;
    CfgFolderIN = out;
    PatternReset(false);
    PatWidth = 7;
    PatHeight = 5;
    PatternReset(true);
    PatTitle = "Seed";
    PenCount = 3;
    for (int16_t i = 1; i <= PenCount; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.MakerCode[1] = "DMC";
        p.MakerName[1] = "DMC";
        p.FlossNo[1] = std::to_string(300 + i);
        p.FlossName[1] = "Colour " + std::to_string(i);
        p.Colors[0] = p.Colors[1] = Color(static_cast<uint32_t>(0x402010 * i) & 0xFFFFFF);
        p.Strands[1] = 2;
    }
    std::vector<CellRecord> records{CellRecord{}};
    for (int16_t i = 1; i <= PenCount; ++i) records.push_back(CellRecord{i, i, i, i, 0});
    CellRecords = std::move(records);
    for (int32_t y = 1; y <= PatHeight; ++y)
        for (int32_t x = 1; x <= PatWidth; ++x)
            if ((x + y) % 3 != 0) CellGrid(x, y) = static_cast<int16_t>(1 + (x * 2 + y) % PenCount);
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[slot].ObjIndex = doc;
    ObjectTable[doc].SizeW = PatWidth;
    ObjectTable[doc].SizeH = PatHeight;
    // The save dialog offers the own format, XSPro and StitchCraft, in that
    // order; the notices of what the formats leave out are closed.
    tmtest::ModalCloser closer;
    for (const auto& [name, entry] : std::vector<std::pair<std::string, int>>{
             {"own-packed.kxpat", 1}, {"xspro.xsp", 2}, {"stitchcraft.scc", 3}}) {
        const std::string target = out + "/" + name;
        SaveDialogLink = [target, entry = entry](const SaveDialogRequest&) {
            FilterIndexChosen = entry;
            return target;
        };
        ASSERT_TRUE(PatternSaveAs(slot, true, false)) << name << ": " << SaveFailReason;
        CfgFiltrOUT = {1, 1, 1, 1, 1};
    }
    SaveDialogLink = nullptr;
    // The plain content, as the content writer makes it.
    const std::string plain = out + "/own-plain.kxpat";
    ObjectOfWindow(slot)->ClassContentSave(plain, 0, 0);
    std::string content;
    ASSERT_TRUE(FileReadWhole(plain, content));
    tmtest::WriteFile(out + "/library.kxplb", LibraryBytes({{"Seed one", content}, {"Seed two", content}}));
    QImage picture(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) picture.setPixel(x, y, qRgb(40 * x, 60 * y, 90));
    PictureSaveAny(picture, out + "/picture.jpg");
}

// The child: reads TM_FUZZ_FILE with the reader of TM_FUZZ_ROLE and says how
// it went.
TEST(FuzzCorpus, DISABLED_Read) {
    const std::string role = FzEnv("TM_FUZZ_ROLE");
    const std::string file = FzEnv("TM_FUZZ_FILE");
    ASSERT_FALSE(file.empty());
    tmtest::TempDir dir;
    FzProgram(dir.path());
    // Work on a copy, so that nothing the readers do can touch the corpus.
    const std::string path = dir.file(file.substr(file.rfind('/') + 1));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(file), QString::fromStdString(path)));
    std::string outcome = "refused", kind = "-", told;
    if (role == "open") {
        PatternReset(false);
        ImportFileName = path;
        const ReaderOutcome r = ReaderChoose(path, false);
        kind = std::to_string(r.Kind);
        PatternReset(false);
        tmtest::ModalCloser closer;
        // An archive that unpacks offers its files in the open dialog.
        bool offered = false;
        OpenDialogLink = [&offered](const OpenDialogRequest&) {
            offered = !QDir(QString::fromStdString(FolderArchive)).isEmpty();
            return std::string();
        };
        PendingOpenPath = path;
        FileMenuClick(kFileOpen);
        told = closer.text().toStdString();
        if (LastOpenOutcome == OpenOutcome::Opened) outcome = "opened";
        if (LastOpenOutcome == OpenOutcome::Archive && offered) outcome = "opened";
        if (LastOpenOutcome != OpenOutcome::Opened && told.empty()) told = LastOpenReason;
        // What was read shows in a real pattern window, which closes again.
        if (LastOpenOutcome == OpenOutcome::Opened && tmtest::ShownWindows().empty()) outcome = "windowless";
        tmtest::ShownWindowsClose();
    } else if (role == "picture") {
        const QImage picture = PictureLoadAny(path);
        if (!picture.isNull()) {
            outcome = "opened";
            kind = std::to_string(static_cast<int>(PictureLastKind()));
        } else {
            told = PictureRefusalText(path);
        }
    } else if (role == "palette") {
        ListFile list;
        const ListFileStatus s = ListFileRead(path, list);
        PaletteMatchList match;
        const bool matched = PaletteMatchListRead(path, match, true);
        // As a user's list of the program: read through the lists' own road.
        FolderUserPalettes = dir.file("user/Palettes");
        QDir().mkpath(QString::fromStdString(FolderUserPalettes));
        QFile::copy(QString::fromStdString(path), QString::fromStdString(FolderUserPalettes + "/FZZ.plx"));
        const TableStatus t = PaletteListRead("FZZ", 2);
        const bool ok = s == ListFileStatus::Ok && matched && t == TableStatus::Loaded;
        EXPECT_EQ(s == ListFileStatus::Ok, ok) << "the readers disagree";
        outcome = ok ? "opened" : "refused";
        kind = "plx";
        if (!ok) told = "damaged";
    } else if (role == "library") {
        LibraryListRead(path);
        if (LibraryIndexValid) {
            outcome = "opened";
            kind = "kxplb";
            for (int16_t i = 1; i <= LibraryCount; ++i) {
                const std::string content = LibraryMotifContent(path, i);
                if (content.empty()) continue;
                c_Object motif;
                motif.ClassContentLoadData(content, 0, 0, 0, 0, 0);
            }
        } else {
            told = "not a library";
        }
    } else {
        FAIL() << "unknown role " << role;
    }
    std::printf("\nFUZZ %s %s %d %d\n", outcome.c_str(), kind.c_str(), told.empty() ? 0 : 1,
                FzHasPlaceholder(told) ? 1 : 0);
}

TEST(FuzzCorpus, EveryDamagedFileIsRefusedWithAMessageOrReadByItsOwnReader) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    const std::vector<FzEntry> entries = FzManifest();
    ASSERT_GT(entries.size(), 100u) << "tests/data/fuzz/MANIFEST";
#if defined(__SANITIZE_ADDRESS__)
    const int limitMs = 60000;
#else
    const int limitMs = 20000;
#endif
    std::map<size_t, FzResult> results;
    // Two children at a time.
    std::vector<std::pair<size_t, std::unique_ptr<QProcess>>> running;
    std::vector<QElapsedTimer> clocks;
    size_t next = 0;
    auto start = [&](size_t i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("TM_FUZZ_ROLE"), QString::fromStdString(entries[i].Role));
        e.insert(QStringLiteral("TM_FUZZ_FILE"),
                 QString::fromStdString(std::string(TM_TEST_DATA) + "/fuzz/" + entries[i].File));
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral("/proc/self/exe"),
                 {QStringLiteral("--gtest_filter=FuzzCorpus.DISABLED_Read"), QStringLiteral("--gtest_also_run_disabled_tests")});
        running.emplace_back(i, std::move(p));
        clocks.emplace_back();
        clocks.back().start();
    };
    while (next < entries.size() || !running.empty()) {
        while (running.size() < 2 && next < entries.size()) start(next++);
        for (size_t k = 0; k < running.size();) {
            QProcess& p = *running[k].second;
            const bool done = p.waitForFinished(5);
            if (!done && clocks[k].elapsed() < limitMs) {
                ++k;
                continue;
            }
            FzResult r;
            if (done) {
                r = FzParse(p.readAll().toStdString());
                r.Finished = p.exitStatus() == QProcess::NormalExit;
                r.ExitCode = p.exitCode();
            } else {
                p.kill();
                p.waitForFinished();
                r.Output = "no answer within the time limit";
            }
            r.Ms = clocks[k].elapsed();
            results[running[k].first] = r;
            running.erase(running.begin() + static_cast<long>(k));
            clocks.erase(clocks.begin() + static_cast<long>(k));
        }
    }
    // The kind each undamaged file is read as.
    std::map<std::string, std::string> seedKinds;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].Damaged) seedKinds[entries[i].File] = results[i].Kind;
    int refused = 0, opened = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const FzEntry& e = entries[i];
        const FzResult& r = results[i];
        SCOPED_TRACE(e.Role + " " + e.File);
        const std::string tail = r.Output.size() > 3000 ? r.Output.substr(r.Output.size() - 3000) : r.Output;
        ASSERT_TRUE(r.Finished) << tail;
        EXPECT_EQ(r.ExitCode, 0) << tail;
        EXPECT_EQ(r.Output.find("Sanitizer"), std::string::npos) << tail;
        EXPECT_EQ(r.Output.find("runtime error:"), std::string::npos) << tail;
        EXPECT_FALSE(r.Raw) << tail;
        if (!e.Damaged) {
            EXPECT_EQ(r.Outcome, "opened") << tail;
            continue;
        }
        if (r.Outcome == "refused") {
            ++refused;
            EXPECT_TRUE(r.Told) << tail;
        } else {
            ++opened;
            EXPECT_EQ(r.Outcome, "opened") << tail;
            ASSERT_TRUE(seedKinds.count(e.Seed)) << e.Seed;
            EXPECT_EQ(r.Kind, seedKinds[e.Seed]) << "read by another reader than its own\n" << tail;
        }
    }
    size_t slowest = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (results[i].Ms > results[slowest].Ms) slowest = i;
    std::printf("[  NOTE    ] %zu files: %d damaged refused, %d damaged read by their own reader; the slowest %s in "
                "%lld ms\n",
                entries.size(), refused, opened, entries[slowest].File.c_str(),
                static_cast<long long>(results[slowest].Ms));
}

// Every picture of the corpus, its hostile files among them (headers that
// name the same parts over and over, loop or come in their thousands), is
// measured from its headers as each kind a road may take it for in under
// 50 ms of this thread's processor time (the best of three tries, so that
// other work on the machine does not decide it; 150 ms in the sanitizer
// build), within the steps its bytes
// allow; one that measures took at most a step for each of its bytes.
TEST(FuzzCorpus, EveryPictureIsMeasuredAsEachKindInWorkOfItsBytesAndUnder50Ms) {
    const auto threadNs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    const PictureKind kKinds[] = {PictureKind::Unknown, PictureKind::Bmp,  PictureKind::Ico,   PictureKind::Gif,
                                  PictureKind::Jpeg,    PictureKind::Png,  PictureKind::Tiff,  PictureKind::Targa,
                                  PictureKind::Psd,     PictureKind::Pcx,  PictureKind::Pnm,   PictureKind::Pcd};
    // The sanitizers' checks make every read of a byte some times slower.
#if defined(__SANITIZE_ADDRESS__)
    const int64_t limitNs = 150'000'000;
#else
    const int64_t limitNs = 50'000'000;
#endif
    int pictures = 0;
    int64_t slowestNs = 0;
    std::string slowest;
    for (const FzEntry& e : FzManifest()) {
        if (e.Role != "picture") continue;
        ++pictures;
        const std::string path = std::string(TM_TEST_DATA) + "/fuzz/" + e.File;
        const int64_t size = QFileInfo(QString::fromStdString(path)).size();
        for (const PictureKind kind : kKinds) {
            SCOPED_TRACE(e.File + " as kind " + std::to_string(static_cast<int>(kind)));
            int64_t best = std::numeric_limits<int64_t>::max();
            for (int attempt = 0; attempt < 3; ++attempt) {
                const int64_t start = threadNs();
                const PictureExtent x = PictureMeasureFile(path, kind);
                best = std::min(best, threadNs() - start);
                EXPECT_LE(x.Work, PictureWorkAllowed(size));
                if (x.Measured) EXPECT_LE(x.Work, size + 64);
            }
            EXPECT_LT(best, limitNs);
            if (best > slowestNs) {
                slowestNs = best;
                slowest = e.File;
            }
        }
    }
    EXPECT_GT(pictures, 300);
    std::printf("[  NOTE    ] %d pictures measured; the slowest %s in %.2f ms\n", pictures, slowest.c_str(),
                static_cast<double>(slowestNs) / 1e6);
}
