// The designs of the compressed pattern file, measured on the content of a
// large pattern (1000 x 1000 and 2000 x 2000 cells, 400 pens) beside the
// pattern object's own save and load of the same content in the same run:
//  - packing: the outside archiver 7zz at its default level, at -mx1 and with
//    Deflate (the program's choice), against libarchive's 7z writer in the
//    program (LZMA2 at levels 1 and 5, Deflate);
//  - unpacking: 7zz into a working folder against libarchive in memory, of
//    7zz's default LZMA2 archive and of its Deflate archive;
//  - the save as the window waits for it (the content written and the rest
//    given to the save queue's worker) against the whole save to the disk;
//  - the object's own load from memory, whose time should grow with the cells.
// Every archive is checked to hold the content; 7zz and libarchive read each
// other's archives (BM_ArchiveCrossRead). Wall times: 7zz packs with several
// threads, so its figures include its own process and start-up.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <random>

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>

#include "BenchSupport.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "pattern/b_Compress.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/b_SaveQueue.h"
#include "pattern/c_Object.h"
#include "platform/Process.h"

namespace {

using namespace tme;

// The large pattern of the file benchmarks at n x n cells.
void ArLivePattern(int n) {
    std::mt19937 rng(11);
    PatternReset(false);
    PatWidth = static_cast<int16_t>(n);
    PatHeight = static_cast<int16_t>(n);
    PatternReset(true);
    PatTitle = "Large";
    PenCount = 400;
    for (int i = 0; i <= 400; ++i) {
        PalEnt& p = Pens[size_t(i)];
        p.MakerCode[1] = "DMC";
        p.MakerName[1] = "DMC";
        p.FlossNo[1] = std::to_string(100 + i);
        p.FlossName[1] = "Colour " + std::to_string(i);
        p.Colors[0] = p.Colors[1] = Color(rng() & 0xFFFFFF);
        p.Strands[1] = 2;
        p.Wish = 47;
    }
    std::vector<CellRecord> records{CellRecord{}};
    for (int i = 1; i <= 1200; ++i) {
        const int16_t a = int16_t(1 + rng() % 400), b = int16_t(1 + rng() % 400);
        records.push_back(i <= 400 ? CellRecord{int16_t(i), int16_t(i), int16_t(i), int16_t(i), 0}
                                   : CellRecord{a, b, a, b, uint8_t(rng() % 16)});
    }
    CellRecords = std::move(records);
    int16_t value = 0;
    int left = 0;
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            if (left == 0) {
                value = int16_t(rng() % 5 == 0 ? 0 : 1 + rng() % 1200);
                left = 1 + int(rng() % 12);
            }
            CellGrid(x, y) = value;
            --left;
        }
}

std::string ArPath(const std::string& name) { return (QDir::tempPath() + "/tm_bench_archive/").toStdString() + name; }

std::string ArRead(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

void ArWrite(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes.data(), qint64(bytes.size()));
}

struct ArSetUp {
    tmbench::BenchTempFolder temp{"tm_bench_archive"};
    int16_t slot = 0;
    std::string content;   // the pattern's whole uncompressed file
    explicit ArSetUp(int n) {
        tmbench::EnsureApplication();
        ObjectTableReset();
        WindowTableReset();
        CfgEncrypt = 0;
        CfgMkBackup = 0;
        SaveMinimumMs = 0;
        ConfigFile.clear();
        ArLivePattern(n);
        slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        const std::string file = ArPath("content.kxpat");
        ObjectOfWindow(slot)->ClassContentSave(file, 0, 0);
        content = ArRead(file);
    }
    ~ArSetUp() {
        SaveJobsWait(0);
        SaveOutcomesTake(0);
        SaveInBackground = false;
        SaveDialogLink = nullptr;
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
    }
};

la_ssize_t ArAppend(archive*, void* out, const void* buffer, size_t length) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

std::string ArPackLibarchive(const std::string& content, const char* options) {
    std::string out;
    archive* a = archive_write_new();
    archive_write_set_format_7zip(a);
    archive_write_set_options(a, options);
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open(a, &out, nullptr, ArAppend, nullptr);
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, "Content.tmp");
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0600);
    archive_entry_set_size(e, la_int64_t(content.size()));
    archive_write_header(a, e);
    archive_write_data(a, content.data(), content.size());
    archive_entry_free(e);
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

std::string ArPack7zz(const std::string& content, const std::vector<std::string>& level) {
    const std::string folder = ArPath("pack");
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    ArWrite(folder + "/Content.tmp", content);
    std::vector<std::string> args{"a", "-t7z", "-bd", "-y"};
    args.insert(args.end(), level.begin(), level.end());
    args.insert(args.end(), {"--", "Compress.tmp", "Content.tmp"});
    if (!ProcessRun("7zz", args, folder, 120000).ok()) return {};
    return ArRead(folder + "/Compress.tmp");
}

std::string ArUnpack7zz(const std::string& archiveBytes) {
    const std::string folder = ArPath("unpack");
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    ArWrite(folder + "/Compress.tmp", archiveBytes);
    if (!ProcessRun("7zz", {"x", "-t7z", "-bd", "-y", "-oout", "--", "Compress.tmp", "Content.tmp"}, folder, 120000).ok())
        return {};
    return ArRead(folder + "/out/Content.tmp");
}

std::string ArUnpackInProgram(const std::string& archiveBytes) {
    std::string content;
    ArchiverCall call;
    if (!ArchiveUnpack(archiveBytes, {}, call, content).ok()) return {};
    return content;
}

void ArReport(benchmark::State& state, const ArSetUp& s, const std::string& archiveBytes) {
    state.counters["content"] = double(s.content.size());
    state.counters["archive"] = double(archiveBytes.size());
}

// --- the object's own save and load ----------------------------------------

void BM_ArchiveObjectSave(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    const std::string file = ArPath("object.kxpat");
    std::shared_ptr<c_Object> obj = ObjectOfWindow(s.slot);
    for (auto _ : state) obj->ClassContentSave(file, 0, 0);
    state.counters["content"] = double(s.content.size());
}
BENCHMARK(BM_ArchiveObjectSave)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ArchiveObjectLoad(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    std::shared_ptr<c_Object> obj = ObjectOfWindow(s.slot);
    for (auto _ : state) {
        obj->ClassContentLoadData(s.content, 0, 0, 0, 0, 0);
        if (ContentLoadFailed) state.SkipWithError("load failed");
    }
    state.counters["cells"] = double(state.range(0) * state.range(0));
}
BENCHMARK(BM_ArchiveObjectLoad)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- packing ----------------------------------------------------------------

void BM_ArchivePack7zzDefault(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    std::string packed;
    for (auto _ : state) packed = ArPack7zz(s.content, {});
    if (ArUnpackInProgram(packed) != s.content) state.SkipWithError("7zz made no sound archive");
    ArReport(state, s, packed);
}
BENCHMARK(BM_ArchivePack7zzDefault)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ArchivePack7zzMx1(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    std::string packed;
    for (auto _ : state) packed = ArPack7zz(s.content, {"-mx1"});
    if (ArUnpackInProgram(packed) != s.content) state.SkipWithError("7zz made no sound archive");
    ArReport(state, s, packed);
}
BENCHMARK(BM_ArchivePack7zzMx1)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

const std::vector<std::string> kArDeflate{"-m0=Deflate", "-mx5"};

void BM_ArchivePack7zzDeflate(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    std::string packed;
    for (auto _ : state) packed = ArPack7zz(s.content, kArDeflate);
    if (ArUnpackInProgram(packed) != s.content) state.SkipWithError("7zz made no sound archive");
    ArReport(state, s, packed);
}
BENCHMARK(BM_ArchivePack7zzDeflate)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ArchivePackInProgramLevel1(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    std::string packed;
    for (auto _ : state) packed = ArPackLibarchive(s.content, "7zip:compression=lzma2,7zip:compression-level=1");
    if (ArUnpack7zz(packed) != s.content) state.SkipWithError("7zz cannot read it");
    ArReport(state, s, packed);
}
BENCHMARK(BM_ArchivePackInProgramLevel1)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ArchivePackInProgramLevel5(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    std::string packed;
    for (auto _ : state) packed = ArPackLibarchive(s.content, "7zip:compression=lzma2,7zip:compression-level=5");
    if (ArUnpack7zz(packed) != s.content) state.SkipWithError("7zz cannot read it");
    ArReport(state, s, packed);
}
BENCHMARK(BM_ArchivePackInProgramLevel5)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ArchivePackInProgramDeflate(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    std::string packed;
    for (auto _ : state) packed = ArPackLibarchive(s.content, "7zip:compression=deflate,7zip:compression-level=6");
    if (ArUnpack7zz(packed) != s.content) state.SkipWithError("7zz cannot read it");
    ArReport(state, s, packed);
}
BENCHMARK(BM_ArchivePackInProgramDeflate)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The program's packing as a save does it (ArchivePack: 7zz with Deflate, and the
// check that unpacks the new archive again in the program).
void BM_ArchivePackChecked(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    std::string packed;
    const ArchiverCall call = ArchiverCallNow();
    for (auto _ : state)
        if (!ArchivePack(s.content, {}, call, packed).ok()) state.SkipWithError("packing failed");
    if (ArUnpack7zz(packed) != s.content) state.SkipWithError("7zz cannot read it");
    ArReport(state, s, packed);
}
BENCHMARK(BM_ArchivePackChecked)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- unpacking ----------------------------------------------------------------

void BM_ArchiveUnpack7zz(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    const std::string packed = ArPack7zz(s.content, {});
    for (auto _ : state)
        if (ArUnpack7zz(packed) != s.content) state.SkipWithError("unpacking failed");
    ArReport(state, s, packed);
}
BENCHMARK(BM_ArchiveUnpack7zz)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Second argument 0: 7zz's default archive (LZMA2), 1: its Deflate archive.
void BM_ArchiveUnpackInProgram(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    const std::string packed = ArPack7zz(s.content, state.range(1) != 0 ? kArDeflate : std::vector<std::string>{});
    for (auto _ : state)
        if (ArUnpackInProgram(packed) != s.content) state.SkipWithError("unpacking failed");
    ArReport(state, s, packed);
}
BENCHMARK(BM_ArchiveUnpackInProgram)->ArgsProduct({{1000, 2000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(5);

// 7zz reads the program's archives and the program reads 7zz's, byte for byte.
void BM_ArchiveCrossRead(benchmark::State& state) {
    ArSetUp s(1000);
    bool same = true;
    for (auto _ : state) {
        for (const char* options : {"7zip:compression=deflate,7zip:compression-level=6",
                                    "7zip:compression=lzma2,7zip:compression-level=1"})
            same = same && ArUnpack7zz(ArPackLibarchive(s.content, options)) == s.content;
        same = same && ArUnpackInProgram(ArPack7zz(s.content, {})) == s.content &&
               ArUnpackInProgram(ArPack7zz(s.content, kArDeflate)) == s.content;
    }
    if (!same) state.SkipWithError("an archive was not read back byte for byte");
    state.counters["same"] = same ? 1 : 0;
}
BENCHMARK(BM_ArchiveCrossRead)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- the save road ------------------------------------------------------------

// Save as from the window: how long the window waits (the rest finishes on
// the save queue's worker, waited for outside the timing).
void BM_ArchiveSaveWindowWaits(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    const std::string target = ArPath("saved.kxpat");
    SaveDialogLink = [target](const SaveDialogRequest&) {
        FilterIndexChosen = 1;
        return target;
    };
    SaveInBackground = true;
    for (auto _ : state) {
        if (!PatternSaveAs(s.slot, true, false)) state.SkipWithError("save failed");
        state.PauseTiming();
        SaveJobsWait(0);
        for (const SaveOutcome& o : SaveOutcomesTake(0))
            if (!o.ok()) state.SkipWithError(o.Reason.c_str());
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(QFile(QString::fromStdString(target)).size());
}
BENCHMARK(BM_ArchiveSaveWindowWaits)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same save until the new file is on the disk.
void BM_ArchiveSaveToDisk(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    const std::string target = ArPath("saved.kxpat");
    SaveDialogLink = [target](const SaveDialogRequest&) {
        FilterIndexChosen = 1;
        return target;
    };
    for (auto _ : state)
        if (!PatternSaveAs(s.slot, true, false)) state.SkipWithError("save failed");
    state.counters["bytes"] = double(QFile(QString::fromStdString(target)).size());
}
BENCHMARK(BM_ArchiveSaveToDisk)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The file's content read back into memory (the open road's unpacking).
void BM_ArchiveContentRead(benchmark::State& state) {
    ArSetUp s(int(state.range(0)));
    const std::string target = ArPath("read.kxpat");
    SavePath = target;
    if (!PatternSaveAs(s.slot, false, true)) state.SkipWithError("save failed");
    std::string content;
    for (auto _ : state)
        if (!PatternContentRead(target, content)) state.SkipWithError("read failed");
    state.counters["content"] = double(content.size());
}
BENCHMARK(BM_ArchiveContentRead)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
