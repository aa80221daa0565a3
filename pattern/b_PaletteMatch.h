#pragma once
// Palette matching: replacing a colour by the nearest colour of a set of
// threads (a maker's palette list, a bead list, a palette file or the live
// pattern's pens).
//
// The distance of two colours is the sum of the squared differences of their
// full-range Y, Cb and Cr, rounded to a 32-bit integer. A search walks the
// candidates in their order and takes one only when it is strictly nearer
// than the best so far, so the first of equally near candidates wins; a
// candidate without a colour is never taken.
#include <cstdint>
#include <string>
#include <vector>

#include "pattern/b_PatternDefinition.h"
#include "platform/Color.h"

namespace tme {

// Y, Cb and Cr of a colour (its low 24 bits).
struct YCbCr {
    int32_t Y = 0;
    int32_t Cb = 0;
    int32_t Cr = 0;
};
YCbCr ColorYCbCr(Color c);
// The matching distance of two colours' components.
int32_t MatchDistance(const YCbCr& a, const YCbCr& b);

// An entry of a list loaded for matching.
struct PaletteMatchEntry {
    std::string FlossNo;
    std::string FlossName;
    Color Colour;
    int16_t Y = 0;
    int16_t Cb = 0;
    int16_t Cr = 0;
};

// A palette list (.plx) in file order: entries 1..Count, element 0 empty.
struct PaletteMatchList {
    std::string Code;    // the maker code it was loaded for; empty when none
    std::string Title;   // the maker's display name from the list's header
    int16_t Count = 0;
    std::vector<PaletteMatchEntry> Entries{PaletteMatchEntry{}};
    int16_t Kind = 0;    // 0 threads, 1 beads (from the trailer)
};

// Reads the palette list at path in file order with each entry's Y, Cb, Cr
// (and its trailer's kind when withTrailer). Returns false, changing
// nothing, when there is no such file or it cannot be read whole (a list that
// ends early or holds an impossible count).
bool PaletteMatchListRead(const std::string& path, PaletteMatchList& list, bool withTrailer);

// Index (1..Count) of the entry nearest to the colour, 0 when no entry has a
// colour.
int16_t PaletteMatchNearest(const PaletteMatchList& list, Color colour);

// The lists last used by BeadPenMatch and PaletteDefaultNearest; each is
// read again only when another code is asked for.
inline PaletteMatchList BeadMatchList;
inline PaletteMatchList DefaultMatchList;

// The match palette: pens 1..n (element 0 an empty pen) and their colour
// components; Y = kNoMatchLuma marks a pen never matched (bead pens).
constexpr int32_t kNoMatchLuma = 65535;
inline std::vector<PalEnt> MatchPens{PalEnt{}};
inline std::vector<YCbCr> MatchColours{YCbCr{}};
inline bool MatchPaletteReady = false;

// The bead pen that replaces a cross-stitch pen: the nearest bead of maker
// list 1 MHB, 2 PON, 3 DEL, 4 SJ1 with the old first thread as its second
// thread. An index outside 1..4, a missing list or a list without colours
// give the pen back unchanged; a damaged list is a RuntimeError.
PalEnt BeadPenMatch(const PalEnt& pen, int16_t index);

// Colour -1 builds the match palette (from the palette file at path, or from
// the live pens when path is empty) and returns an empty pen; any other
// colour returns a copy of the nearest pen of the match palette (an empty
// pen when none can be matched). A palette file that is missing or damaged
// is a RuntimeError and leaves the match palette as it was.
PalEnt PaletteNearestPen(int32_t colour, const std::string& path);

// The entry of the current maker list (setting PalDeflt) nearest to the
// colour, as a one-thread pen. A missing list or one without colours gives
// an empty pen; a damaged list is a RuntimeError.
PalEnt PaletteDefaultNearest(Color colour);

// The rounded square root of the matching distance.
int16_t ColorDistance(Color a, Color b);

// "Use colours in stock": a copy of the pen in which each thread that the
// thread stock does not hold takes the nearest stock thread of its kind that
// suits the current pattern's kind. Flags: bit 1 starts a run (loads the
// stock when needed, builds its colour index and the kind mask), bit 2 ends
// it (releases the index). StockReplaced gets bit k-1 for each thread k that
// was replaced. A damaged stock file is a RuntimeError.
inline int16_t StockKindMask = 1;
inline int16_t StockReplaced = 0;
PalEnt PaletteUseStock(const PalEnt& pen, uint8_t flags);

} // namespace tme
