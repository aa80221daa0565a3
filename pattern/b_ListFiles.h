#pragma once
// Reading the colour list files (.plx) for the palette dialogs, and ordering
// their entries by number.
//
// A list file: 3 header bytes; the title (1-byte length); two texts with
// 2-byte lengths; a 16-bit entry count; per entry the floss number (packed
// number field), the name (1-byte length) and the colour (32-bit, red in the
// low byte; -1 none); then optionally a trailer: one byte, the list kind
// (16-bit; 0 thread lists) and the pattern-kind bits (16-bit; 1 cross
// stitch, 8 knitting, 128 latch hook). Without a trailer a list counts as
// list kind 0 with bits 1.
//
// List files come from the program, the user and other programs' folders:
// every length and count is checked against the bytes there are, and a file
// that does not hold what it promises is damaged and read as nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

struct ListFileEntry {
    std::string Number;
    std::string Name;
    int32_t Colour = 0;
    int64_t ColourPos = 0;  // byte offset of the colour field (0-based)
};

struct ListFile {
    std::string Title;
    std::string Url;           // the first of the two texts: the maker's address
    std::vector<ListFileEntry> Entries;
    bool HasTrailer = false;   // at least two bytes followed the entries
    int16_t ListKind = 0;      // as stored; 0 without a trailer
    int16_t Bits = 1;          // pattern-kind bits; 1 without a trailer
    uint8_t SwatchByte = 0;    // the second trailer byte (the list kind's low byte)
};

enum class ListFileStatus { Ok, Missing, Damaged };

// Reads a list file; with titleOnly only the title. Missing and damaged
// files leave `out` empty.
ListFileStatus ListFileRead(const std::string& path, ListFile& out, bool titleOnly = false);

// The entry indexes in number order: numbers compared in natural order
// (digits by value, then the rest without regard to case), equal numbers
// kept in file order.
std::vector<size_t> ListNumberOrder(const std::vector<ListFileEntry>& entries);

// The stem of a file name: the name without its last extension.
std::string FileStem(const std::string& fileName);

// The files of a folder whose names end with the extension (".plx"; letter
// case ignored) in the order the folder lists them (by name), names only.
std::vector<std::string> FolderFilesWithExtension(const std::string& folder, const std::string& extension);

} // namespace tme
