#pragma once
// Palette lists (.plx): the colour range of one thread or bead maker, a title
// and entries of floss number, floss name and colour. The program ships one
// list per maker in FolderPalettes; the palette editor keeps user copies with
// edited colours in FolderUserPalettes, marked by an empty version marker
// ("DMC.plx.ver14700"). Pens of opened patterns are refreshed from the lists
// (PensKreinikNormalize), so that they follow the user's edited colours.
//
// File form (little-endian, texts Windows-1252):
//   3 header bytes (not interpreted); title (1-byte length); two texts with
//   2-byte lengths (not interpreted); 16-bit entry count; per entry the floss
//   number as a packed number, the floss name (1-byte length) and the colour
//   (32-bit, red in the low byte; -1 = no colour); then optionally a trailer:
//   one byte, the list kind (16-bit: 0 threads, 1 beads) and the pattern-kind
//   bits (16-bit).
//
// A list that ends early or whose count promises more entries than its bytes
// hold is damaged: its readers report it and change nothing on disk.
#include <cstdint>
#include <string>
#include <vector>

#include "core/c_Floss.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Color.h"

namespace tme {

// The version of the program that writes version markers.
constexpr int32_t kPaletteListVersion = 14700;

// A colour field holding this value marks an entry without a colour.
constexpr Color kNoColor = Color(0xFFFFFFFFu);

// The list last read (or imported) is PaletteList of core/c_Floss.h, which
// the thread finder searches.

// The trailer of a list, as the readers that need it take it.
struct PaletteListTrailer {
    bool Present = false;  // at least two bytes followed the entries
    int16_t KindRaw = 0;   // the list kind as stored (0 without a trailer)
    int16_t Kind = 0;      // 0 threads, 1 beads (any other stored value counts as 0)
    int16_t Bits = 1;      // pattern-kind bits (1 without a trailer)
};

// The text with every "+" removed: the maker code of a list code.
std::string PlusSignsRemove(const std::string& text);

// The user copy FolderUserPalettes/code.plx when it exists, else the program
// copy FolderPalettes/code.plx (whether it exists or not).
std::string PaletteFilePath(const std::string& code);

// The title of the program copy of a list; empty when it cannot be read.
std::string PaletteListTitle(const std::string& code);

// Fills PaletteList from a list: source 0 the list at PaletteFilePath(code),
// 1 the program copy, 2 the user copy; any other source names no file. An
// empty code empties PaletteList. A missing or damaged list leaves
// PaletteListCount 0.
TableStatus PaletteListRead(const std::string& code, int16_t source);

// Reads the trailer at the file's position (just after the last entry).
PaletteListTrailer PaletteListTrailerRead(int16_t fn);

// Rewrites the colours of the list file at path from PaletteList: every entry
// whose number PaletteList holds takes that colour; the others keep theirs.
// The file is replaced whole and safely; a damaged file is left as it was.
TableStatus PaletteListColorsUpdate(const std::string& path);

// The start-up update of user copies: each user copy whose marker names a
// version 1..14699 and which has a program copy becomes the program copy with
// the user's colours for every number both lists hold, and gets the marker of
// this version.
void PaletteListsUpdate();

// ---------------------------------------------------------------------------
// Pens from palette lists

// The one list PensKreinikNormalize keeps between calls: the code it was
// read for, the list's title and its entries 1..Count in file order (element
// 0 a spare). A code whose list is missing or damaged is kept with no
// entries. It is read again only when a thread asks for another code; the
// palette editor puts a code that no maker has (kRefreshListStale) into Code
// after it saves a list, so that the next refresh reads the lists again.
struct RefreshListRecord {
    std::string Code;
    std::string Title;
    int16_t Count = 0;
    std::vector<PaletteListEntry> Entries{PaletteListEntry{}};
};
inline RefreshListRecord RefreshList;

// A code no maker has: put into RefreshList.Code to make the next refresh
// read its list again.
inline const std::string kRefreshListStale = "False";

// Refreshes the threads of pens 1..count from the palette lists
// (PaletteFilePath: the user's copy before the program's). For each thread
// with a maker code the list of that code is looked up, except that a thread
// of a Kreinik sub-range (KRC, KRG, KRJ, KRL, KRM, KRO, KRV) whose maker
// name begins with "KREINIK" (any case) is looked up in the combined list
// KRE; its maker code stays as it is. The first entry with the thread's
// floss number (exact text) gives the thread its floss name, its colour and
// the list's title as maker name; an entry without a colour leaves the
// thread's colour as it is. A pen whose thread colours changed gets its
// display and contrast colours again. A missing or damaged list, a number
// the list lacks, or a maker code that is not a plain file name leaves the
// thread unchanged. A count beyond the array is ErrSubscript.
void PensKreinikNormalize(std::vector<PalEnt>& pens, int16_t count);

} // namespace tme
