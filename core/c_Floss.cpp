/*
 * Loads the maker tables from binary files and finds entries by binary search. A loader checks the
 * record count against the bytes left, fills a local copy, and replaces the live table only after
 * the whole file was read, with SortOrder yielding the order of its places. FlossFind turns a
 * place into an entry through that order, so the order must be rebuilt whenever the texts change.
 * SortOrder borrows the shared SortList and empties it, so whatever a caller kept there is gone
 * after a successful load.
 */
#include "core/c_Floss.h"

#include <algorithm>

#include "core/SortedList.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Fails as a read past the end when fewer than n bytes are left.
void FlossNeedBytes(int16_t fn, int64_t n) {
    const int64_t left = FileLOF(fn) - (FileSeekPos(fn) - 1);
    if (n < 0 || n > left) RaiseError(ErrInputPastEnd, "table file ends early");
}

// A count read from a table: never negative, and the records it promises (at
// least minBytes each) must fit in the bytes left.
void CheckCount(int16_t fn, int32_t count, int64_t minBytes) {
    if (count < 0) RaiseError(ErrInvalidArgument, "negative count in table file");
    // Multiplied in 64 bits so a large count cannot wrap. With 9 bytes a key, 1000 keys need 9000
    // bytes, and a false count fails here before the caller allocates for it.
    FlossNeedBytes(fn, static_cast<int64_t>(count) * minBytes);
}

int16_t FlossGetInt16(int16_t fn) {
    FlossNeedBytes(fn, 2);
    return FileGetInt16(fn);
}

uint8_t GetByte(int16_t fn) {
    FlossNeedBytes(fn, 1);
    return FileGetByte(fn);
}

// Opens a table file for reading on a free number.
int16_t FlossOpenForReading(const std::string& path) {
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
    return fn;
}

// Sort order of texts 1..n through the shared sorter: order[p] is the number
// of the text at place p. The sorter is left empty.
template <typename TextOf>
std::vector<int16_t> SortOrder(int16_t n, TextOf textOf) {
    SortedList& sorter = *SortList;
    sorter.Clear();
    for (int16_t i = 1; i <= n; ++i) sorter.AddItem(textOf(i), i);
    std::vector<int16_t> order(static_cast<size_t>(n) + 1, 0);
    // ItemData carries each text's own number through the sort. The sorter counts places from 0
    // and order from 1: the texts c, a, b give order {0, 2, 3, 1}.
    for (int16_t p = 1; p <= n; ++p) order[p] = static_cast<int16_t>(sorter.ItemData(p - 1));
    sorter.Clear();
    return order;
}

void DefaultKeys() {
    FlossKey dmc;
    dmc.Code = "DMC";
    dmc.Name = "DMC";
    dmc.ExchangeName = "DMC";
    // Element 0 is the spare, and both order rows hold the single place 1, so searches by code and
    // by name work on the default key too.
    FlossKeys = {FlossKey{}, dmc};
    FlossKeyCount = 1;
    FlossKeyIndex = {std::vector<int16_t>{}, std::vector<int16_t>{0, 1}, std::vector<int16_t>{0, 1}};
}

// The key at place mid of a kind's order, with the entry number it belongs to.
// Returns false when the place lies outside the table.
struct TextKey {
    const std::string* text = nullptr;
    int16_t entry = 0;
};

bool TextKeyAt(int16_t kind, int16_t mid, TextKey& out) {
    // The place gives an entry number, and the entry gives the text. Both are bounded, since the
    // caller picks the range and an order row may be empty. If FlossKeyIndex[2][3] is 7, place 3
    // reads FlossKeys[7].Name.
    auto indexed = [&](const std::vector<int16_t>& index, auto&& textOfEntry, size_t entries) {
        if (mid < 1 || static_cast<size_t>(mid) >= index.size()) return false;
        const int16_t e = index[static_cast<size_t>(mid)];
        if (e < 1 || static_cast<size_t>(e) >= entries) return false;
        out.text = &textOfEntry(e);
        out.entry = e;
        return true;
    };
    switch (kind) {
    case kFindKeyName:
        return indexed(FlossKeyIndex[2], [](int16_t e) -> const std::string& { return FlossKeys[e].Name; },
                       FlossKeys.size());
    case kFindKeyCode:
        return indexed(FlossKeyIndex[1], [](int16_t e) -> const std::string& { return FlossKeys[e].Code; },
                       FlossKeys.size());
    case kFindDmcNumber:
        return indexed(FlossDmcIndex[2], [](int16_t e) -> const std::string& { return FlossDmc[e].Number; },
                       FlossDmc.size());
    case kFindPaletteList:
        if (mid < 1 || static_cast<size_t>(mid) >= PaletteList.size()) return false;
        out.text = &PaletteList[mid].Number;
        out.entry = mid;
        return true;
    case kFindSortList:
        if (mid < 0 || mid >= SortList->ListCount()) return false;
        out.text = &SortList->List(mid);
        out.entry = mid;
        return true;
    default: {
        const int16_t t = FlossTableOfKind(kind);
        if (t == 0) return false;
        const std::vector<FlossEntry>& table = FlossTables[static_cast<size_t>(t)];
        if (mid < 1 || static_cast<size_t>(mid) >= table.size()) return false;
        // The order lives inside the entries: SortIndex of entry mid says which entry stands at
        // place mid, not where entry mid itself stands.
        const int16_t e = table[static_cast<size_t>(mid)].SortIndex;
        if (e < 1 || static_cast<size_t>(e) >= table.size()) return false;
        out.text = &table[static_cast<size_t>(e)].Number;
        out.entry = e;
        return true;
    }
    }
}

bool IsTextKind(int16_t kind) {
    // These must be the kinds TextKeyAt handles; one added only there would be turned away by
    // FlossFind before any search.
    return kind == kFindKeyName || kind == kFindKeyCode || kind == kFindDmcNumber ||
           kind == kFindPaletteList || kind == kFindSortList || FlossTableOfKind(kind) != 0;
}

// Halving search: cmpAt(mid, entry) compares the value sought with the key at
// place mid (<0 value before the key, 0 equal, >0 after) and names the entry.
template <typename CmpAt>
int16_t Bisect(int16_t low, int16_t high, CmpAt cmpAt) {
    if (high < low) return 0;
    for (;;) {
        // Whichever way CInt rounds 1.5, the place stays within 1..2. Searching 1..7 for the key
        // at place 6 tries 4 first, then the middle of 5..7, which is 6.
        const int16_t mid = CInt(static_cast<double>(CheckedAdd<int16_t>(low, high)) * 0.5);
        int16_t entry = 0;
        int c = 0;
        if (!cmpAt(mid, c, entry)) return 0;
        if (c < 0) {
            high = CheckedSub<int16_t>(mid, 1);
        } else if (c > 0) {
            low = CheckedAdd<int16_t>(mid, 1);
        } else {
            // Among equal keys this is the first one met, not necessarily the one at the lowest
            // place.
            return entry;
        }
        if (low > high) return 0;
    }
}

bool DmcLoadedFor(int16_t kind) {
    // The kind doubles as the bit: kinds 1 and 2 test bit values 1 and 2, so callers ask only for
    // those.
    return (FlossDmcLoaded & kind) != 0;
}

} // namespace

int16_t FlossTableOfKind(int16_t kind) {
    // Kind 5 already means the search by maker code, so kind 4 leads to table 5 and kind 3 to
    // table 4.
    if (kind == 3) return 4;
    if (kind == 4) return 5;
    if (kind >= 6 && kind <= 12) return kind;
    return 0;
}

void FlossTablesReset() {
    // Each table keeps its spare element 0. LangTable, PaletteList and SortList are not touched.
    FlossKeys = {FlossKey{}};
    FlossKeyCount = 0;
    FlossKeyIndex = {};
    for (auto& t : FlossTables) t = {FlossEntry{}};
    FlossCounts.fill(0);
    FlossDmc = {DmcRecord{}};
    FlossDmcCount = 0;
    FlossDmcIndex = {};
    FlossDmcLoaded = 0;
}

TableStatus FlossKeysLoad() {
    const std::string path = AddBackslash(FolderTables) + "PalKeys.tbl";
    if (!FileExists(path)) {
        DefaultKeys();
        return TableStatus::Missing;
    }
    std::vector<FlossKey> keys{FlossKey{}};
    int16_t n = 0;
    try {
        const int16_t fn = FlossOpenForReading(path);
        FileGuard guard(fn);
        n = FlossGetInt16(fn);
        // code, three bytes, name and exchange name: at least 9 bytes a key
        CheckCount(fn, n, 9);
        keys.resize(static_cast<size_t>(n) + 1);
        for (int16_t i = 1; i <= n; ++i) {
            FlossKey& k = keys[static_cast<size_t>(i)];
            k.Code = FileGetString(-1, fn);
            k.ByteA = GetByte(fn);
            k.ByteB = GetByte(fn);
            k.ByteC = GetByte(fn);
            k.Name = FileGetString(-1, fn);
            k.ExchangeName = FileGetString(-1, fn);
        }
    } catch (const RuntimeError&) {
        DefaultKeys();
        return TableStatus::Damaged;
    }
    // The keys must be in place before sorting, because the two functions given to SortOrder read
    // FlossKeys.
    FlossKeys = std::move(keys);
    FlossKeyCount = n;
    FlossKeyIndex[0].clear();
    FlossKeyIndex[1] = SortOrder(n, [](int16_t i) { return FlossKeys[i].Code; });
    FlossKeyIndex[2] = SortOrder(n, [](int16_t i) { return FlossKeys[i].Name; });
    return TableStatus::Loaded;
}

TableStatus FlossTableLoad(const std::string& path, std::vector<FlossEntry>& table, int16_t& count,
                           int16_t format, bool nameFirst) {
    if (!FileExists(path)) return TableStatus::Missing;
    std::vector<FlossEntry> work;
    int16_t n = 0;
    try {
        const int16_t fn = FlossOpenForReading(path);
        FileGuard guard(fn);
        n = FlossGetInt16(fn);
        // the smallest entry of each format: 2 + 1, 2 + 2, 1 + 2 bytes
        const int64_t minBytes = format == 0 ? 3 : format == -1 ? 4 : format == -2 ? 3 : 0;
        CheckCount(fn, n, minBytes);
        work.resize(static_cast<size_t>(n) + 1);
        for (int16_t i = 1; i <= n; ++i) {
            FlossEntry& e = work[static_cast<size_t>(i)];
            if (format == 0) {
                e.Number = std::to_string(FlossGetInt16(fn));
                e.Name = FileGetString(-3, fn);
            } else if (format == -1) {
                // The file's order is fixed by the reads; nameFirst only decides which text
                // becomes the number.
                std::string first = FileGetString(-1, fn);
                std::string second = FileGetString(-1, fn);
                e.Number = nameFirst ? std::move(second) : std::move(first);
                e.Name = nameFirst ? std::move(first) : std::move(second);
            } else if (format == -2) {
                e.Number = FileGetString(-3, fn);
                // A fixed field would read past the end without an error, so the two bytes are
                // checked here.
                FlossNeedBytes(fn, 2);
                e.Name = FileGetString(2, fn);
            }
        }
    } catch (const RuntimeError&) {
        return TableStatus::Damaged;
    }
    const std::vector<int16_t> order = SortOrder(n, [&work](int16_t i) { return work[i].Number; });
    // Stored at the place, not at the entry: order[1] = 4 puts 4 into entry 1, and TextKeyAt reads
    // it back that way.
    for (int16_t p = 1; p <= n; ++p) work[static_cast<size_t>(p)].SortIndex = order[p];
    table = std::move(work);
    count = n;
    return TableStatus::Loaded;
}

int16_t FlossFind(int16_t kind, const std::string& value, int16_t low, int16_t high) {
    if ((kind == kFindDmcKey || kind == kFindDmcNumber) && !DmcLoadedFor(kind)) return 0;
    if (kind == kFindLang || kind == kFindDmcKey) {
        // numeric kinds: a text that is not a whole number matches nothing
        if (value.empty() || value.size() > 11) return 0;
        // Eleven characters is the length of -2147483648, the longest 32-bit number. used tells
        // how far stoll got: for 12ab it is 2 of 4, so nothing matches.
        size_t used = 0;
        long long v = 0;
        try {
            v = std::stoll(value, &used);
        } catch (...) {
            return 0;
        }
        if (used != value.size() || v < INT32_MIN || v > INT32_MAX) return 0;
        // The cast picks the numeric overload, which settles both of these kinds without coming
        // back here.
        return FlossFind(kind, static_cast<int32_t>(v), low, high);
    }
    if (!IsTextKind(kind)) return 0;
    return Bisect(low, high, [&](int16_t mid, int& c, int16_t& entry) {
        TextKey key;
        if (!TextKeyAt(kind, mid, key)) return false;
        c = CompareNoCase(value, *key.text);
        entry = key.entry;
        return true;
    });
}

int16_t FlossFind(int16_t kind, int32_t value, int16_t low, int16_t high) {
    if ((kind == kFindDmcKey || kind == kFindDmcNumber) && !DmcLoadedFor(kind)) return 0;
    if (kind == kFindDmcKey) {
        return Bisect(low, high, [&](int16_t mid, int& c, int16_t& entry) {
            const std::vector<int16_t>& index = FlossDmcIndex[1];
            if (mid < 1 || static_cast<size_t>(mid) >= index.size()) return false;
            const int16_t e = index[static_cast<size_t>(mid)];
            if (e < 1 || static_cast<size_t>(e) >= FlossDmc.size()) return false;
            // The colour keys compare as signed numbers, so the order row has to be sorted the
            // same way.
            const int32_t key = FlossDmc[static_cast<size_t>(e)].Key();
            c = value < key ? -1 : value > key ? 1 : 0;
            entry = e;
            return true;
        });
    }
    if (kind == kFindLang) {
        return Bisect(low, high, [&](int16_t mid, int& c, int16_t& entry) {
            if (mid < 1 || static_cast<size_t>(mid) >= LangTable.size()) return false;
            // LangTable has no order row: its entries must themselves lie in rising Code order.
            const int32_t key = LangTable[static_cast<size_t>(mid)].Code;
            c = value < key ? -1 : value > key ? 1 : 0;
            entry = mid;
            return true;
        });
    }
    // The remaining kinds hold texts, so 310 is sought as its decimal text; an unknown kind
    // returns 0 there.
    return FlossFind(kind, std::to_string(value), low, high);
}

} // namespace tme
