#pragma once
// The thread stock: the threads the user owns, each with an "I have" state, a
// quantity, a unit and a remark. In memory an array of StockEntry records
// (1..StockCount); on disk the file ThreadmoorEdt.kxstk in the user tree:
//
//   0   16  "Threadmoor stock" (read, not checked)
//   16   4  32-bit 10001 (skipped when reading)
//   20   2  16-bit N, the number of records
//   22 234  zero bytes
//   256     N records: kind (1), list value (2), brand (3 characters), number
//           (1-byte length), name (1-byte length), colour (4), state (1,
//           never 0 in a written file), quantity (32-bit float), unit (1),
//           remark (2-byte length), 20 zero bytes.
//
// The companion thread-list program keeps one stock file per palette code in
// its own folder (code.stx): "STX", 16-bit 100, 16-bit M, M rows of number
// (packed number), state (1), quantity (float), unit (1), remark (1-byte
// length). The stock exchanges its threads with those files.
//
// The stock file is replaced safely (written beside it and renamed); a save
// or an import that fails, or that has nothing to write, never deletes or
// empties it. Files are untrusted: a count or length that the bytes do not
// hold is a damaged file, reported (RuntimeError) without changing anything.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

struct StockEntry {
    uint8_t Kind = 0;        // swatch kind: 1 bead, 2 fabric, 0 and 3..5 thread
    int16_t ListValue = 1;   // the palette list's pattern-kind bits
    std::string Brand;       // maker code, 3 characters
    std::string Number;
    std::string Name;
    int32_t Colour = 0;      // -1 none
    uint8_t State = 0;       // 0 not in stock (dropped by the next save), 1..5 with quantity, 6 without
    float Quantity = 0.0f;
    uint8_t Unit = 0;        // 0 none, 1..8
    std::string Remark;

    bool operator==(const StockEntry&) const = default;
};

// Entries 1..StockCount (element 0 holds no entry).
inline std::vector<StockEntry> StockEntries{StockEntry{}};
inline int16_t StockCount = 0;
// -1 once StockLoad ran; 0 after StockClear and after a save that dropped
// entries.
inline int16_t StockLoaded = 0;
// Per entry 1..StockCount: luma, Cb and Cr of its colour (luma -1: none).
inline std::vector<std::array<int16_t, 3>> StockColorIndex{{0, 0, 0}};

// FolderAppData/ThreadmoorEdt.kxstk.
std::string StockFilePath();
// True when the stock file can be opened for reading.
bool StockFileExists();
void StockClear();
// Replaces the stock by the file's contents (an empty stock when there is no
// file). A damaged file is a RuntimeError; the stock is then unchanged.
void StockLoad();
// Writes the entries whose state is not 0 (in the order of the shared sorted
// list's item data when listOrder), safely. With no entry to keep the file is
// deleted (every thread was taken out); with no entries at all (a stock never
// loaded) nothing happens. A write that fails is a RuntimeError and leaves
// the file as it was.
void StockSave(bool clearAfter, bool listOrder);
// Sorts the stock file by maker and number.
void StockSort();
// Appends a copy (loads the stock first when it is not loaded).
void StockAppend(const StockEntry& entry);
// Removes the first entry with the record's brand and number.
void StockDelete(const StockEntry& entry);
// The index (1-based) of the first entry with the record's brand and
// number, 0 when none; loads the stock when it is not loaded.
int16_t StockIndexOf(const StockEntry& entry);
int16_t StockFind(const std::string& brand, const std::string& number);
void StockColorsIndex(bool build);

// The counts an exchange with the companion's files reports.
struct StockExchangeCounts {
    int32_t Added = 0;
    int32_t Updated = 0;
};
// Merges every .stx file of companionData whose palette list exists into the
// stock and saves it. A damaged .stx file is a RuntimeError before the stock
// file changes.
StockExchangeCounts StockImportStx(const std::string& companionData);
// Writes the threads with states 1..5 into the companion's .stx files of the
// makers whose list exists in companionPalettes, keeping a dated copy of
// each file it replaces (suffix "-yyyy_mm_dd-hh_nn_ss.bak").
StockExchangeCounts StockExportStx(const std::string& companionData, const std::string& companionPalettes,
                                   const std::string& suffix);
// The report text of an exchange (text 3891).
std::string StockExchangeReport(const StockExchangeCounts& counts);

} // namespace tme
