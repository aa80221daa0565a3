#pragma once
// The charm list of the library panel: the entries of one charm library
// file (".kxclb"), read by ShapeTextParse.
//
// A library file is a header, then "$SHAPE$" and a body, repeated. Header
// lines are "KEY,value" (";" starts a comment): "WS," the maker's site,
// "BY," the author, "AS," a text every entry gets, "NA," a new entry, "RF,"
// its reference, "SH," the number of its body, "D?," lines and the options
// "+ZP", "+MS", "+TX" that make its description, "CO," its colour line,
// after which its body follows in the description.
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

struct CharmLibEntry {
    std::string EntryName;
    std::string EntryRef;
    std::string EntryAs;
    std::string EntryBy;
    std::string EntryDesc;   // the shape description, lines ended by CR LF
    int16_t TileX = 0;       // set by the library panel when it draws the list
    int16_t TileY = 0;
};

// Entries 1..CharmLibCount; entry 0 is a spare that is never shown.
inline std::vector<CharmLibEntry> CharmLib{CharmLibEntry{}};
inline int16_t CharmLibCount = 0;
inline std::string CharmLibSite;   // without a leading "http://"

// Reads the library file into CharmLib. A missing file or one without
// "$SHAPE$" leaves an empty list. An entry whose body number names no body
// is ErrSubscript when its "CO," line is reached; the entries read until
// then stay in the list. More than 32767 entries is ErrOverflow.
void ShapeTextParse(const std::string& path);

} // namespace tme
