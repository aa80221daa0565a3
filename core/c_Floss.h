#pragma once
// Thread-maker tables: the table of makers (PalKeys.tbl), the colour tables of
// the makers (*.tbl), the DMC table with its two search orders, and FlossFind,
// the one binary search over all of them.
//
// Every table array holds its records at 1..count; element 0 is a spare. Each
// table gets its sort order once, when it is loaded, and every lookup is a
// binary search afterwards. Text keys are ordered and compared with the one
// case-insensitive comparison of the sorted lists (CompareNoCase), so a search
// never misses an entry that the sort placed elsewhere.
//
// Reading a table file that ends early, or whose counts promise more records
// than its bytes hold, fails cleanly: the load reports TableStatus::Damaged
// and leaves the table as it was.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Color.h"

namespace tme {

// The outcome of reading one table or list file.
enum class TableStatus {
    Loaded,   // the file was read whole
    Missing,  // there is no such file; nothing changed
    Damaged,  // the file ends early or holds impossible counts; nothing changed
};

// One thread maker or range of the maker table.
struct FlossKey {
    std::string Code;          // the maker code, three letters ("DMC")
    uint8_t ByteA = 0;         // copied into a pen's per-thread maker byte
    uint8_t ByteB = 0;         // copied into the pen's MakerFlagA
    uint8_t ByteC = 0;         // copied into the pen's MakerFlagB
    std::string Name;          // the maker name shown to the user and stored in pens
    std::string ExchangeName;  // the maker name written into other programs' files
};

// One colour of a maker's table.
struct FlossEntry {
    std::string Number;     // floss number
    std::string Name;       // floss name
    int16_t SortIndex = 0;  // of entry p: the entry at place p in floss-number order
};

// One record of the DMC table.
struct DmcRecord {
    int32_t Values[5] = {0, 0, 0, 0, 0};  // Values[1] is the colour (red in the low byte)
    std::string Number;                   // floss number ("310", "B5200", "Ecru")
    std::string Chars[3];                 // three one-character texts, kept unchanged

    // The 32-bit key of the colour order (FlossFind kind 1).
    int32_t Key() const { return Values[1]; }
};

// The maker table: keys 1..FlossKeyCount. FlossKeyIndex[1][p] is the number of
// the key at place p in code order, FlossKeyIndex[2][p] the same in
// display-name order (places 1..FlossKeyCount; row 0 and place 0 unused).
inline std::vector<FlossKey> FlossKeys{FlossKey{}};
inline int16_t FlossKeyCount = 0;
inline std::array<std::vector<int16_t>, 3> FlossKeyIndex;

// The maker tables by table number 4..12 (FlossTables[n][1..FlossCounts[n]]).
constexpr int16_t kFlossTableFirst = 4;
constexpr int16_t kFlossTableLast = 12;
inline std::array<std::vector<FlossEntry>, kFlossTableLast + 1> FlossTables = [] {
    std::array<std::vector<FlossEntry>, kFlossTableLast + 1> tables;
    for (auto& t : tables) t.resize(1);
    return tables;
}();
inline std::array<int16_t, kFlossTableLast + 1> FlossCounts{};

// The DMC table: records 1..FlossDmcCount. FlossDmcIndex[1][p] is the record
// at place p in the order of the colour key, FlossDmcIndex[2][p] the same in
// floss-number order. FlossDmcLoaded: bit value 1 once the first DMC file was
// read, 2 once the second was read too.
inline std::vector<DmcRecord> FlossDmc{DmcRecord{}};
inline int16_t FlossDmcCount = 0;
inline std::array<std::vector<int16_t>, 3> FlossDmcIndex;
inline int16_t FlossDmcLoaded = 0;

// An entry of a palette list (pattern/b_PaletteLists.h).
struct PaletteListEntry {
    std::string Number;
    std::string Name;
    Color Colour;
};

// The palette list last read (or imported): entries 1..PaletteListCount
// sorted by number (CompareNoCase); element 0 is a spare. FlossFind kind 50
// searches it.
inline std::vector<PaletteListEntry> PaletteList{PaletteListEntry{}};
inline int16_t PaletteListCount = 0;

// FlossFind kinds.
constexpr int16_t kFindKeyName = -5;    // FlossKeys by display name
constexpr int16_t kFindLang = 0;        // LangTable by text id
constexpr int16_t kFindDmcKey = 1;      // FlossDmc by colour key
constexpr int16_t kFindDmcNumber = 2;   // FlossDmc by floss number
constexpr int16_t kFindKeyCode = 5;     // FlossKeys by maker code
constexpr int16_t kFindPaletteList = 50;  // PaletteList by floss number
constexpr int16_t kFindSortList = 60;   // the items of SortList (places from 0)

// The maker table number that FlossFind kind searches (3 -> 4, 4 -> 5,
// 6..12 -> 6..12), or 0 when the kind searches no maker table.
int16_t FlossTableOfKind(int16_t kind);

// Empties every table of this module (count 0, no DMC bits).
void FlossTablesReset();

// Loads FolderTables/PalKeys.tbl into FlossKeys, FlossKeyCount and
// FlossKeyIndex. A missing or damaged file gives the single default key "DMC"
// (code, name and exchange name "DMC", bytes 0).
TableStatus FlossKeysLoad();

// Reads a maker table file into table[1..count] and gives it its sort order.
// format 0: number as a 16-bit integer (held as decimal text), name with a
// 1-byte length; -1: two texts with 2-byte lengths, number first, or name
// first when nameFirst is set; -2: number with a 1-byte length, name a fixed
// 2-byte text; any other format: count entries left empty. A missing or
// damaged file changes nothing.
TableStatus FlossTableLoad(const std::string& path, std::vector<FlossEntry>& table, int16_t& count,
                           int16_t format, bool nameFirst);

// Binary search of value among places low..high of the table of kind: the
// entry number found (the place itself for kinds 0, 50 and 60), or 0. Kinds 1
// and 2 find nothing unless FlossDmcLoaded has the bit of the kind; an empty
// range, a place outside the table and an unknown kind find nothing.
int16_t FlossFind(int16_t kind, const std::string& value, int16_t low, int16_t high);
// The same with a number: kinds 0 and 1 compare numbers; the text kinds
// search for the number's decimal text.
int16_t FlossFind(int16_t kind, int32_t value, int16_t low, int16_t high);

} // namespace tme
