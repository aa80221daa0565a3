/*
 * Reads the thread tables of FolderTables into shared vectors and builds the sorted orders used to
 * search them. ThreadTablesLoad keeps a fixed sequence: the DMC records, then their index, then
 * the second texts, because DmcTextsRead finds its records by floss number through FlossFind. The
 * DMC and colour-index readers fill local objects and hand them over only when complete, so a
 * damaged file leaves the earlier contents in place and adds its name to the returned list.
 * Loading does not empty anything beforehand; ThreadTablesReset does that.
 */
#include "core/b_TablesLoad.h"

#include <algorithm>
#include <numeric>

#include "core/SortedList.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"

namespace tme {

namespace {

// FileSeekPos counts from 1, hence the - 1: in a file of 100 bytes at position 41, 40 are consumed
// and 60 are left. Asking for 0 bytes at the end of the file passes.
void TlNeedBytes(int16_t fn, int64_t n) {
    const int64_t left = FileLOF(fn) - (FileSeekPos(fn) - 1);
    if (n < 0 || n > left) RaiseError(ErrInputPastEnd, "table file ends early");
}

int16_t TlGetInt16(int16_t fn) {
    TlNeedBytes(fn, 2);
    return FileGetInt16(fn);
}

// The file is open on return. Each caller puts a FileGuard on the number before its first read,
// because any read may raise an error.
int16_t TlOpenForReading(const std::string& path) {
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
    return fn;
}

// Counts are signed 16-bit values, so the bytes FF FF arrive as -1 and must not reach a resize or
// a loop.
void TlCheckCount(int32_t count) {
    if (count < 0) RaiseError(ErrInvalidArgument, "negative count in table file");
}

// The first DMC table with its match count, read whole or not at all.
struct DmcTable {
    // Entry 0 is a filler, so that record numbers run from 1 to count.
    std::vector<DmcRecord> records{DmcRecord{}};
    int16_t count = 0;
    int16_t matchCount = 0;
};

DmcTable DmcTableRead(const std::string& path) {
    DmcTable t;
    const int16_t fn = TlOpenForReading(path);
    FileGuard guard(fn);
    const int16_t n = TlGetInt16(fn);
    TlCheckCount(n);
    t.matchCount = TlGetInt16(fn);
    const int16_t a = TlGetInt16(fn);
    const int16_t b = TlGetInt16(fn);
    TlCheckCount(a);
    TlCheckCount(b);
    // The strings come first although their count is read second. Two bytes each, the length
    // prefix alone, is the least they can take.
    TlNeedBytes(fn, static_cast<int64_t>(b) * 2);
    for (int16_t i = 0; i < b; ++i) FileSkip(-1, fn);
    TlNeedBytes(fn, static_cast<int64_t>(a) * 2);
    FileSkip(static_cast<int32_t>(a) * 2, fn);
    // five values, an empty string and three characters: 25 bytes at least
    TlNeedBytes(fn, static_cast<int64_t>(n) * 25);
    // The check above comes first so that a false count cannot cause a large allocation: 1000
    // records need at least 25000 bytes in the file.
    t.records.resize(static_cast<size_t>(n) + 1);
    for (int16_t i = 1; i <= n; ++i) {
        DmcRecord& r = t.records[static_cast<size_t>(i)];
        // Checked again for each record, since the estimate above took every floss number as empty
        // and longer ones use up bytes it had counted for later records.
        TlNeedBytes(fn, 20);
        for (int32_t& v : r.Values) v = FileGetInt32(fn);
        r.Number = FileGetString(-1, fn);
        TlNeedBytes(fn, 3);
        for (std::string& c : r.Chars) c = FileGetString(1, fn);
    }
    t.count = n;
    return t;
}

// The second texts of DMC colours, by record number.
std::vector<std::string> DmcTextsRead(const std::string& path) {
    // Sized and indexed by DMC record number, so the DMC records and their index must already be
    // in place.
    std::vector<std::string> texts(static_cast<size_t>(FlossDmcCount) + 1);
    const int16_t fn = TlOpenForReading(path);
    FileGuard guard(fn);
    const int16_t m = TlGetInt16(fn);
    TlCheckCount(m);
    // The smallest record is a 16-bit code and a length byte of 0.
    TlNeedBytes(fn, static_cast<int64_t>(m) * 3);
    for (int16_t i = 0; i < m; ++i) {
        const int16_t code = TlGetInt16(fn);
        TlNeedBytes(fn, 1);
        const uint8_t len = FileGetByte(fn);
        TlNeedBytes(fn, len);
        const int16_t found = FlossFind(kFindDmcNumber, DmcCodeKey(code), 1, FlossDmcCount);
        // The bytes of an unknown code must still be passed over, or the next code would be read
        // from the middle of this text. If a code occurs twice, the later text stays.
        if (found > 0) texts[static_cast<size_t>(found)] = FileGetString(len, fn);
        else FileSkip(len, fn);
    }
    return texts;
}

// Builds lists of record numbers and leaves the records where they are. Keys 50, 20, 50 for
// records 1 to 3 give column 1 as 0, 2, 1, 3.
void DmcIndexBuild() {
    const int16_t n = FlossDmcCount;
    // Column 1: the colour key, in the same numeric order that FlossFind
    // compares (for keys of up to eight digits the order of their zero-padded
    // decimal texts); equal keys keep record order.
    std::vector<int16_t> col1(static_cast<size_t>(n));
    std::iota(col1.begin(), col1.end(), static_cast<int16_t>(1));
    std::stable_sort(col1.begin(), col1.end(), [](int16_t x, int16_t y) {
        return FlossDmc[static_cast<size_t>(x)].Key() < FlossDmc[static_cast<size_t>(y)].Key();
    });
    // The leading 0 makes positions count from 1, like the record numbers.
    col1.insert(col1.begin(), 0);
    // Column 2: the floss numbers as the shared sorter orders them (without
    // regard to case, equal numbers in record order), sorted in one pass;
    // the sorter is left empty as its use here always left it.
    std::vector<int16_t> col2(static_cast<size_t>(n));
    std::iota(col2.begin(), col2.end(), static_cast<int16_t>(1));
    std::stable_sort(col2.begin(), col2.end(), [](int16_t x, int16_t y) {
        return CompareNoCase(FlossDmc[static_cast<size_t>(x)].Number, FlossDmc[static_cast<size_t>(y)].Number) < 0;
    });
    col2.insert(col2.begin(), 0);
    SortList->Clear();
    // Column 0 stays empty; the two orders are in columns 1 and 2.
    FlossDmcIndex = {std::vector<int16_t>{}, std::move(col1), std::move(col2)};
}

struct MakerTableFile {
    const char* name;
    int16_t table;
    int16_t format;
};

// The table number is the index into FlossTables and FlossCounts, and the format is passed on to
// FlossTableLoad. Number 11 has no entry, so loading leaves that table alone.
constexpr MakerTableFile kMakerTables[] = {
    {"AncFls1.tbl", 4, 0}, {"JpcFls1.tbl", 5, 0}, {"MadFls1.tbl", 6, 0},
    {"AnwFls1.tbl", 7, 0}, {"DmlFls1.tbl", 8, 0}, {"AppFls1.tbl", 9, 0},
    {"RajFls1.tbl", 10, 0}, {"RosSmb1.tbl", 12, -2},
};

} // namespace

// The result has to equal the floss number text of a DMC record, as DmcTextsRead searches for it.
// 310 gives "310", 8192 still gives "8192", and 8195 gives "E3".
std::string DmcCodeKey(int16_t code) {
    if (code == 2) return "Blanc";
    if (code == 3) return "B5200";
    if (code == 4) return "Ecru";
    if (code > 8192) return "E" + std::to_string(code - 8192);
    return std::to_string(code);
}

// Each record vector keeps its filler entry 0, so code that counts from 1 finds the same layout as
// after a load.
void ThreadTablesReset() {
    FlossDmc = {DmcRecord{}};
    FlossDmcCount = 0;
    FlossDmcIndex = {};
    FlossDmcLoaded = 0;
    for (int16_t t = kFlossTableFirst; t <= kFlossTableLast; ++t) {
        FlossTables[static_cast<size_t>(t)] = {FlossEntry{}};
        FlossCounts[static_cast<size_t>(t)] = 0;
    }
    DmcMatchCount = 0;
    DmcTexts = std::vector<std::string>(1);
    AcadColors.fill(0);
    DmcTable3Count = 0;
}

std::vector<std::string> ThreadTablesLoad() {
    std::vector<std::string> damaged;
    const std::string folder = AddBackslash(FolderTables);

    if (!FileExists(folder + "DmcFls1.tbl")) return damaged;
    try {
        DmcTable t = DmcTableRead(folder + "DmcFls1.tbl");
        FlossDmc = std::move(t.records);
        FlossDmcCount = t.count;
        // Keeps the matching search inside the records: a match count of 500 with 450 records
        // becomes 450, and a negative one becomes 0.
        DmcMatchCount = std::clamp<int16_t>(t.matchCount, 0, t.count);
        // One empty text per record, so that DmcTexts can be indexed even when DmcFls2.tbl is
        // absent or damaged.
        DmcTexts = std::vector<std::string>(static_cast<size_t>(t.count) + 1);
        DmcIndexBuild();
        // Set only after the index exists, because the next step searches the table when this is
        // not 0.
        FlossDmcLoaded = 1;
    } catch (const RuntimeError&) {
        damaged.push_back("DmcFls1.tbl");
    }

    if (FlossDmcLoaded != 0 && FileExists(folder + "DmcFls2.tbl")) {
        FlossDmcLoaded = 3;
        try {
            DmcTexts = DmcTextsRead(folder + "DmcFls2.tbl");
        } catch (const RuntimeError&) {
            // DmcTexts still holds the empty texts made above, since the assignment did not take
            // place.
            FlossDmcLoaded = 1;
            damaged.push_back("DmcFls2.tbl");
        }
    }

    for (const MakerTableFile& m : kMakerTables) {
        const size_t t = static_cast<size_t>(m.table);
        // Only the Damaged status is reported; any other outcome passes without a message.
        if (FlossTableLoad(folder + m.name, FlossTables[t], FlossCounts[t], m.format, false) ==
            TableStatus::Damaged)
            damaged.push_back(m.name);
    }

    if (FileExists(folder + "AcadFls1.tbl")) {
        try {
            const int16_t fn = TlOpenForReading(folder + "AcadFls1.tbl");
            FileGuard guard(fn);
            // One check of 1020 bytes covers the whole loop, which starts at 1 and leaves entry 0
            // at 0.
            TlNeedBytes(fn, 255 * 4);
            std::array<int32_t, 256> colours{};
            for (size_t i = 1; i <= 255; ++i) colours[i] = FileGetInt32(fn);
            AcadColors = colours;
        } catch (const RuntimeError&) {
            damaged.push_back("AcadFls1.tbl");
        }
    }

    if (FileExists(folder + "DmcFls3.tbl")) {
        try {
            const int16_t fn = TlOpenForReading(folder + "DmcFls3.tbl");
            FileGuard guard(fn);
            DmcTable3Count = TlGetInt16(fn);
        } catch (const RuntimeError&) {
            damaged.push_back("DmcFls3.tbl");
        }
    }
    return damaged;
}

} // namespace tme
