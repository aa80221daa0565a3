#pragma once
// The thread charts of the machine formats that name colours by an index:
// one shared table of 256 entries (ThreadTable) that each chart loader
// overwrites whole, so every user loads its chart right before use.
#include <array>
#include <cstdint>
#include <string>

#include "platform/Color.h"

namespace tme {

struct ThreadTableEntry {
    int16_t Number = 0;      // the maker's thread number; 0 when undefined
    std::string Name;        // the colour name
    Color Colour;            // red in the low byte
};

inline std::array<ThreadTableEntry, 256> ThreadTable{};

// Entries 0..255 "Not Defined", number 0, colour #DCDCDC; then entries 1..61
// of the chart of PES designs.
void PecColorsLoad();
// The same undefined entries; then entries 1..78 of the Janome chart.
void JanomeColorsLoad();
// The same undefined entries; then the Husqvarna chart at its own indexes
// (0..44, with gaps).
void HusqvarnaColorsLoad();

} // namespace tme
