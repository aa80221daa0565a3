#pragma once
// The thread-maker tables the start-up loads from FolderTables: the DMC table
// with its two search orders (DmcFls1.tbl, completed by DmcFls2.tbl), the
// other makers' tables, the colour-index table (AcadFls1.tbl) and the count of
// the third DMC table (DmcFls3.tbl).
//
// File forms (little-endian; "string" = 16-bit length n, then n bytes):
//   DmcFls1.tbl  count N, match count, A, B (16-bit each); B strings and A
//                16-bit values (skipped); N records of five 32-bit values
//                (the second the colour), the floss number (string) and
//                three one-byte texts.
//   DmcFls2.tbl  count M (16-bit); M records of a 16-bit code, an 8-bit
//                length L and L bytes: the second text of the DMC colour the
//                code names (2 "Blanc", 3 "B5200", 4 "Ecru", above 8192
//                "E" + (code - 8192), any other its decimal text).
//   AcadFls1.tbl 255 colours (32-bit) of the colour indexes 1..255.
//   DmcFls3.tbl  begins with a 16-bit count; the rest belongs to its reader.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/c_Floss.h"

namespace tme {

// The DMC table and its search state, under the names the start-up uses; the
// same objects as FlossDmc, FlossDmcCount, FlossDmcIndex and FlossDmcLoaded.
inline std::vector<DmcRecord>& DmcColors = FlossDmc;
inline int16_t& DmcCount = FlossDmcCount;
inline std::array<std::vector<int16_t>, 3>& DmcIndex = FlossDmcIndex;
inline int16_t& DmcTablesLoaded = FlossDmcLoaded;
// The entry counts of the maker tables 4..12 (the same object as FlossCounts).
inline std::array<int16_t, kFlossTableLast + 1>& FlossTableCounts = FlossCounts;

// The number of leading DMC records that nearest-colour matching searches.
inline int16_t DmcMatchCount = 0;
// Texts 0..DmcCount: the second text of each DMC colour (empty when none).
inline std::vector<std::string> DmcTexts(1);
// The colours of colour indexes 1..255 (entry 0 stays 0).
inline std::array<int32_t, 256> AcadColors{};
// The first value of DmcFls3.tbl.
inline int16_t DmcTable3Count = 0;

// The key of a DmcFls2.tbl code.
std::string DmcCodeKey(int16_t code);

// Loads the tables in the start-up's order. Without DmcFls1.tbl nothing is
// loaded. A file that is present but damaged (ends early, impossible counts)
// is treated as absent, and its name is returned so that the caller can tell
// the user; the other tables load as usual.
std::vector<std::string> ThreadTablesLoad();

// Empties the tables of this module and of the thread-maker tables.
void ThreadTablesReset();

} // namespace tme
