/*
 * Keeps the thread stock as shared state and moves it between memory, the stock file and the
 * companion's .stx files. Reader decodes both formats from bytes already in memory; the Put
 * functions build the matching bytes, and WriteOrThrow hands them over in one piece. Searching and
 * appending load the stock on demand, while append and delete change memory only, so StockSave
 * must follow them. Sorting goes through the shared SortList and the file: entries are saved in
 * list order, then read back. The exchange functions convert between StockEntry and StxRow and
 * match threads by brand and number.
 */
#include "pattern/b_ThreadStock.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFile>

#include "core/SortedList.h"
#include "core/b_Colors.h"
#include "core/b_PaletteKeys.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "pattern/b_ListFiles.h"
#include "pattern/b_PaletteLists.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

constexpr char kStockSignature[] = "Threadmoor stock";
constexpr int32_t kStockVersion = 10001;
constexpr size_t kStockHeader = 256;
constexpr int64_t kFileMax = 64 * 1024 * 1024;

// Reads a file whole; false when there is none. A file that cannot be read
// is a RuntimeError.
bool ReadWhole(const std::string& path, std::string& bytes) {
    QFile f(AnsiToQString(path));
    if (!f.exists()) return false;
    // The size is checked before readAll, so a file over 64 MiB is refused without being loaded.
    if (f.size() > kFileMax) RaiseError(ErrInvalidArgument, "file too large: " + path);
    if (!f.open(QIODevice::ReadOnly)) RaiseError(ErrPathFileAccess, "cannot read " + path);
    const QByteArray raw = f.readAll();
    bytes.assign(raw.constData(), static_cast<size_t>(raw.size()));
    return true;
}

// A cursor over little-endian bytes. Each read calls Need before it moves p_, so p_ never passes
// the end and the subtractions in Need and Left cannot wrap below zero. It holds only a reference
// to the bytes, which must outlive it.
class Reader {
public:
    Reader(const std::string& b, const std::string& what) : b_(b), what_(what) {}
    void Need(size_t n) const {
        if (b_.size() - p_ < n) RaiseError(ErrInputPastEnd, what_ + " ends early");
    }
    void Skip(size_t n) {
        Need(n);
        p_ += n;
    }
    uint8_t U8() {
        Need(1);
        return static_cast<uint8_t>(b_[p_++]);
    }
    int16_t I16() {
        Need(2);
        const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(b_[p_]) | (static_cast<uint8_t>(b_[p_ + 1]) << 8));
        p_ += 2;
        return v;
    }
    int32_t I32() {
        Need(4);
        uint32_t u = 0;
        // Built from the highest byte down: the bytes 11 27 00 00 (hex) give 0x2711, which is
        // 10001.
        for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<uint8_t>(b_[p_ + static_cast<size_t>(k)]);
        p_ += 4;
        return static_cast<int32_t>(u);
    }
    float F32() {
        const int32_t v = I32();
        float f = 0;
        std::memcpy(&f, &v, 4);
        return f;
    }
    std::string Text(size_t n) {
        Need(n);
        std::string s = b_.substr(p_, n);
        p_ += n;
        return s;
    }
    // Reads what PutPacked writes. The top two bits of the tag choose the form: 00 one byte, 01 a
    // 16-bit number, 10 a 32-bit number, 11 a text whose length is in the low six bits. Numbers
    // come back as decimal text, so callers see a string in each case.
    std::string Packed() {
        const uint8_t tag = U8();
        switch (tag & 0xC0) {
        case 0x00: return std::to_string(U8());
        case 0x40: return std::to_string(I16());
        case 0x80: return std::to_string(I32());
        default: return Text(tag & 0x3F);
        }
    }
    size_t Left() const { return b_.size() - p_; }

private:
    const std::string& b_;
    std::string what_;
    size_t p_ = 0;
};

// Only the low 16 bits are written, so the caller must keep v in range; the counts and lengths
// passed here are capped at 32767 beforehand.
void PutI16(std::string& b, int32_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutI32(std::string& b, int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF));
}
void PutF32(std::string& b, float f) {
    int32_t v = 0;
    std::memcpy(&v, &f, 4);
    PutI32(b, v);
}
// The length goes into a single byte, hence the cut at 255 bytes.
void PutText8(std::string& b, const std::string& s) {
    const std::string t = s.substr(0, 255);
    b.push_back(static_cast<char>(t.size()));
    b += t;
}
// "200" becomes 00 C8, "310" becomes 40 36 01 (hex). "0150" must stay a text, because as a number
// it would come back as "150". The empty text is the single byte C0.
void PutPacked(std::string& b, const std::string& text) {
    // Whole numbers without a leading zero as numbers, any other text as text.
    const bool digits = !text.empty() && text.size() <= 10 && text[0] != '0' &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // At most ten digits reach stoll, which a 64-bit integer holds; larger values than 2147483647
    // then fall through to the text form.
    const int64_t v = digits ? std::stoll(text) : -1;
    if (digits && v <= 255) {
        b.push_back(0);
        b.push_back(static_cast<char>(v));
    } else if (digits && v <= 32767) {
        b.push_back(0x40);
        PutI16(b, static_cast<int32_t>(v));
    } else if (digits && v <= 2147483647) {
        b.push_back(static_cast<char>(0x80));
        PutI32(b, static_cast<int32_t>(v));
    } else {
        // Six bits of the tag hold the length, so 63 bytes is the most a text can have here;
        // "ECRU" gets the tag C4.
        const std::string t = text.substr(0, 63);
        b.push_back(static_cast<char>(0xC0 + t.size()));
        b += t;
    }
}

// Field order and widths must stay in step with the loop in StockLoad, since records carry no
// length of their own. The brand is cut or padded with blanks to exactly three characters.
std::string EntryRecord(const StockEntry& e) {
    std::string b;
    b.push_back(static_cast<char>(e.Kind));
    PutI16(b, e.ListValue);
    std::string brand = e.Brand.substr(0, 3);
    brand.resize(3, ' ');
    b += brand;
    PutText8(b, e.Number);
    PutText8(b, e.Name);
    PutI32(b, e.Colour);
    b.push_back(static_cast<char>(e.State));
    PutF32(b, e.Quantity);
    b.push_back(static_cast<char>(e.Unit));
    // The cut keeps the length positive as a signed 16-bit value; StockLoad refuses a negative
    // one.
    const std::string remark = e.Remark.substr(0, 32767);
    PutI16(b, static_cast<int32_t>(remark.size()));
    b += remark;
    b.append(20, '\0');
    return b;
}

// Replaces the whole stock. The size test comes before the first assignment, so too many entries
// leave the old stock in place. Element 0 is a spare, which makes the indexes run from 1 to
// StockCount.
void StockSet(std::vector<StockEntry> entries) {
    if (entries.size() > 32767) RaiseError(ErrOverflow, "too many threads in the stock");
    StockCount = static_cast<int16_t>(entries.size());
    StockEntries.assign(1, StockEntry{});
    for (StockEntry& e : entries) StockEntries.push_back(std::move(e));
}

// One row of a .stx file. It has neither name nor colour, so an import takes those from the
// palette list.
struct StxRow {
    std::string Number;
    uint8_t State = 0;
    float Quantity = 0.0f;
    uint8_t Unit = 0;
    std::string Remark;
};

// A file that does not exist gives no rows, which lets an export start a new one; a damaged file
// raises an error.
std::vector<StxRow> StxRead(const std::string& path) {
    std::vector<StxRow> rows;
    std::string bytes;
    if (!ReadWhole(path, bytes)) return rows;
    Reader r(bytes, path);
    // Passes over "STX" and the 16-bit 100 without checking them.
    r.Skip(5);
    const int16_t m = r.I16();
    // The shortest row is 8 bytes: 1 for an empty packed number, 1 state, 4 quantity, 1 unit, 1
    // remark length. A count the bytes cannot hold is thus refused before the loop.
    if (m < 0 || static_cast<size_t>(m) * 8 > r.Left()) RaiseError(ErrInputPastEnd, path + " holds fewer rows than it says");
    for (int16_t i = 0; i < m; ++i) {
        StxRow row;
        row.Number = r.Packed();
        row.State = r.U8();
        row.Quantity = r.F32();
        row.Unit = r.U8();
        row.Remark = r.Text(r.U8());
        rows.push_back(std::move(row));
    }
    return rows;
}

// The inverse of StxRead. The caller limits rows to 32767 for the 16-bit count; remarks longer
// than 255 bytes are shortened in these files.
std::string StxBytes(const std::vector<StxRow>& rows) {
    std::string b = "STX";
    PutI16(b, 100);
    PutI16(b, static_cast<int32_t>(rows.size()));
    for (const StxRow& row : rows) {
        PutPacked(b, row.Number);
        b.push_back(static_cast<char>(row.State));
        PutF32(b, row.Quantity);
        b.push_back(static_cast<char>(row.Unit));
        PutText8(b, row.Remark);
    }
    return b;
}

void WriteOrThrow(const std::string& path, const std::string& bytes) {
    const int32_t err = ReplaceFileContents(path, bytes);
    if (err != 0) RaiseError(err, "cannot write " + path);
}

} // namespace

std::string StockFilePath() { return AddBackslash(FolderAppData) + "ThreadmoorEdt.kxstk"; }

bool StockFileExists() { return FileExists(StockFilePath(), false); }

// Drops entries in memory, saved or not, and leaves the file alone. With StockLoaded at 0 the next
// search or append reads the file again.
void StockClear() {
    StockCount = 0;
    StockEntries.assign(1, StockEntry{});
    StockLoaded = 0;
}

// Entries are collected in a local list and installed only after the last record has been read, so
// an error part way leaves the present stock untouched.
void StockLoad() {
    std::string bytes;
    if (!ReadWhole(StockFilePath(), bytes)) {
        StockSet({});
        StockLoaded = -1;
        return;
    }
    Reader r(bytes, "the thread stock");
    r.Skip(20);
    const int16_t n = r.I16();
    if (n < 0) RaiseError(ErrInvalidArgument, "the thread stock holds a negative count");
    // 22 bytes are consumed by now (16 + 4 + 2), so 234 are skipped and the records start at 256.
    r.Skip(kStockHeader - 22);
    // Each record takes at least 39 bytes.
    if (static_cast<size_t>(n) * 39 > r.Left()) RaiseError(ErrInputPastEnd, "the thread stock ends early");
    std::vector<StockEntry> entries;
    entries.reserve(static_cast<size_t>(n));
    for (int16_t i = 0; i < n; ++i) {
        StockEntry e;
        e.Kind = r.U8();
        e.ListValue = r.I16();
        e.Brand = TrimChar(r.Text(3), true);
        e.Number = r.Text(r.U8());
        e.Name = r.Text(r.U8());
        e.Colour = r.I32();
        e.State = r.U8();
        e.Quantity = r.F32();
        e.Unit = r.U8();
        const int16_t len = r.I16();
        if (len < 0) RaiseError(ErrInvalidArgument, "the thread stock holds a negative length");
        e.Remark = TrimChar(r.Text(static_cast<size_t>(len)), true);
        r.Skip(20);
        entries.push_back(std::move(e));
    }
    StockSet(std::move(entries));
    StockLoaded = -1;
}

void StockSave(bool clearAfter, bool listOrder) {
    // Nothing in memory and nothing read: the file stays as it is. A stock
    // that was read and then emptied is written as no file at all.
    if (StockCount <= 0 && StockLoaded == 0) return;
    // The records are built before the header because the header needs the number actually
    // written, which is known only after the loop.
    std::string body;
    int32_t written = 0;
    for (int32_t i = 1; i <= StockCount; ++i) {
        int32_t index = i;
        if (listOrder) {
            if (i - 1 >= SortList->ListCount()) RaiseError(ErrSubscript, "the sorted list does not hold the stock");
            // Item data holds the 1-based stock index of each list row; it is checked because the
            // shared list could hold something else.
            index = SortList->ItemData(i - 1);
            if (index < 1 || index > StockCount) RaiseError(ErrSubscript, "the sorted list names no thread");
        }
        const StockEntry& e = StockEntries[static_cast<size_t>(index)];
        if (e.State == 0) continue;
        body += EntryRecord(e);
        ++written;
    }
    const std::string path = StockFilePath();
    if (written == 0) {
        // Every thread was taken out of the stock.
        QFile::remove(AnsiToQString(path));
    } else {
        // Exactly the 16 characters, without the terminating zero. Version and count bring the
        // header to 22 bytes, and zeros fill it up to 256.
        std::string bytes(kStockSignature, 16);
        PutI32(bytes, kStockVersion);
        PutI16(bytes, written);
        bytes.append(kStockHeader - bytes.size(), '\0');
        WriteOrThrow(path, bytes + body);
    }
    // Entries with state 0 are still in memory but not in the file. Marking the stock as not
    // loaded makes the next search or append reread the file, which drops them.
    if (written != StockCount) StockLoaded = 0;
    if (clearAfter || written == 0) StockClear();
}

// A stock that was already loaded is saved with its unsaved changes and reloaded in the new order;
// one loaded only for the sort is cleared from memory again. Entries with state 0 are lost on the
// way.
void StockSort() {
    const bool wasLoaded = StockLoaded != 0;
    if (!wasLoaded) StockLoad();
    SortList->Clear();
    // The order setting is switched to 1 only while the keys are built, then the user's choice is
    // put back.
    const int16_t saved = CfgPalOrder;
    CfgPalOrder = 1;
    PalOrderCounter = 0;
    for (int16_t i = 1; i <= StockCount; ++i) {
        const StockEntry& e = StockEntries[static_cast<size_t>(i)];
        SortList->AddItem(e.Brand + PalOrderKey(e.Number, e.Name, Color::FromLong(e.Colour), 0.0f), i);
    }
    CfgPalOrder = saved;
    try {
        StockSave(!wasLoaded, true);
    } catch (...) {
        // The list is shared, so it is emptied on the failure path as well before the error goes
        // on to the caller.
        SortList->Clear();
        throw;
    }
    SortList->Clear();
    if (wasLoaded) StockLoad();
}

// Changes memory only. A stock of 32767 entries is refused, because StockCount could not count
// further.
void StockAppend(const StockEntry& entry) {
    if (StockLoaded == 0) StockLoad();
    if (StockCount >= 32767) RaiseError(ErrOverflow, "the thread stock is full");
    // Brings the vector to exactly StockCount + 1 elements, so that the new entry lands at index
    // StockCount + 1.
    StockEntries.resize(static_cast<size_t>(StockCount) + 1);
    StockEntries.push_back(entry);
    ++StockCount;
}

// An entry that is not found changes nothing. Later entries move down by one, so indexes kept by a
// caller, and StockColorIndex, no longer match.
void StockDelete(const StockEntry& entry) {
    const int16_t i = StockIndexOf(entry);
    if (i == 0) return;
    StockEntries.erase(StockEntries.begin() + i);
    --StockCount;
    StockEntries.resize(static_cast<size_t>(StockCount) + 1);
}

// A linear search that compares brand and number exactly, including case; name and colour play no
// part.
int16_t StockIndexOf(const StockEntry& entry) {
    if (StockLoaded == 0) StockLoad();
    for (int16_t i = 1; i <= StockCount; ++i) {
        const StockEntry& e = StockEntries[static_cast<size_t>(i)];
        if (e.Brand == entry.Brand && e.Number == entry.Number) return i;
    }
    return 0;
}

int16_t StockFind(const std::string& brand, const std::string& number) {
    StockEntry e;
    e.Brand = brand;
    e.Number = number;
    return StockIndexOf(e);
}

// Rows run parallel to StockEntries, so the table must be rebuilt after entries are added, removed
// or reordered. With build false it shrinks to the spare row.
void StockColorsIndex(bool build) {
    if (!build) {
        StockColorIndex.assign(1, {0, 0, 0});
        return;
    }
    StockColorIndex.assign(static_cast<size_t>(StockCount) + 1, {0, 0, 0});
    for (int16_t i = 1; i <= StockCount; ++i) {
        const int32_t c = StockEntries[static_cast<size_t>(i)].Colour;
        auto& slot = StockColorIndex[static_cast<size_t>(i)];
        if (c == -1) {
            slot = {-1, 0, 0};
            continue;
        }
        // ColorSplit leaves the parts in the shared ColorR, ColorG and ColorB, so it must run
        // before the three components are computed.
        ColorSplit(Color::FromLong(c));
        slot = {ColorComponent(0, ColorR, ColorG, ColorB), ColorComponent(1, ColorR, ColorG, ColorB),
                ColorComponent(2, ColorR, ColorG, ColorB)};
    }
}

// Works on the stock in memory if it is loaded, so unsaved changes are written along with the
// import. Without any incoming row nothing is saved.
StockExchangeCounts StockImportStx(const std::string& companionData) {
    StockExchangeCounts counts;
    if (StockLoaded == 0) StockLoad();
    // Everything is read first, so that a damaged file changes nothing.
    std::vector<StockEntry> incoming;
    for (const std::string& name : FolderFilesWithExtension(companionData, ".stx")) {
        const std::string stem = FileStem(name);
        ListFile list;
        if (ListFileRead(PaletteFilePath(stem), list) != ListFileStatus::Ok) continue;
        // A palette list without a trailer counts as kind 0 with list value 1.
        const int16_t a = list.HasTrailer ? list.ListKind : int16_t(0);
        const int16_t b = list.HasTrailer ? list.Bits : int16_t(1);
        for (StxRow& row : StxRead(AddBackslash(companionData) + name)) {
            StockEntry e;
            e.Kind = static_cast<uint8_t>(std::clamp<int16_t>(a, 0, 255));
            e.ListValue = b;
            e.Brand = stem;
            e.Number = row.Number;
            // The first palette entry with the same number supplies name and colour; without a
            // match they stay empty and 0.
            for (const ListFileEntry& le : list.Entries) {
                if (le.Number == row.Number) {
                    e.Name = le.Name;
                    e.Colour = le.Colour;
                    break;
                }
            }
            e.State = row.State;
            e.Quantity = row.Quantity;
            e.Unit = row.Unit;
            e.Remark = std::move(row.Remark);
            incoming.push_back(std::move(e));
        }
    }
    if (incoming.empty()) return counts;
    // An existing thread is replaced as a whole, remark and state included. If a number occurs
    // twice in the incoming rows, the second one replaces the first and counts as updated.
    for (StockEntry& e : incoming) {
        const int16_t i = StockFind(e.Brand, e.Number);
        if (i != 0) {
            StockEntries[static_cast<size_t>(i)] = std::move(e);
            ++counts.Updated;
        } else {
            StockAppend(e);
            ++counts.Added;
        }
    }
    StockSave(true, false);
    return counts;
}

// Rows already in a .stx file that match no exported thread are kept. Files are written one maker
// at a time, so an error leaves those written earlier in their new state.
StockExchangeCounts StockExportStx(const std::string& companionData, const std::string& companionPalettes,
                                   const std::string& suffix) {
    StockExchangeCounts counts;
    // Always rereads the file: the export shows the saved stock, and unsaved changes in memory are
    // dropped.
    StockLoad();
    std::vector<std::string> codes;
    for (int16_t i = 1; i <= StockCount; ++i) {
        const std::string& b = StockEntries[static_cast<size_t>(i)].Brand;
        if (std::find(codes.begin(), codes.end(), b) == codes.end()) codes.push_back(b);
    }
    for (const std::string& c : codes) {
        if (!FileExists(AddBackslash(companionPalettes) + c + ".plx")) continue;
        const std::string path = AddBackslash(companionData) + c + ".stx";
        std::vector<StxRow> rows = StxRead(path);
        for (int16_t i = 1; i <= StockCount; ++i) {
            const StockEntry& e = StockEntries[static_cast<size_t>(i)];
            if (e.Brand != c || e.State < 1 || e.State > 5) continue;
            auto it = std::find_if(rows.begin(), rows.end(), [&](const StxRow& r) { return r.Number == e.Number; });
            if (it != rows.end()) {
                it->State = e.State;
                it->Quantity = e.Quantity;
                it->Unit = e.Unit;
                it->Remark = e.Remark;
                ++counts.Updated;
            } else {
                rows.push_back({e.Number, e.State, e.Quantity, e.Unit, e.Remark});
                ++counts.Added;
            }
        }
        if (rows.empty()) continue;
        if (rows.size() > 32767) RaiseError(ErrOverflow, "too many rows for " + path);
        // The copy is made before the file is replaced, and a failed copy stops the export with
        // that file still unchanged. A new file needs none.
        if (QFile::exists(AnsiToQString(path))) {
            const int32_t err = CopyFileSafely(path, path + suffix);
            if (err != 0) RaiseError(err, "cannot keep a copy of " + path);
        }
        WriteOrThrow(path, StxBytes(rows));
    }
    return counts;
}

std::string StockExchangeReport(const StockExchangeCounts& counts) {
    return LangText(0x3891, std::to_string(counts.Added), std::to_string(counts.Updated));
}

} // namespace tme
