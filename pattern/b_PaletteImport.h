#pragma once
// Colours taken from other programs' palette files: the file is read, the
// user sees what it holds and, on confirming, PaletteList (b_PaletteLists.h)
// gets one entry per colour, its number being the colour's name in the file.
// The palette editor then rewrites its list's colours from it.
//
// Three formats, by the file-type index of the open dialog:
//   1: 30 bytes, the maker code (3), the version v (32-bit), the title (50,
//      trimmed), 12 bytes (24 when v is 100000), then records of 53 bytes to
//      the end: name (10, trimmed), 30 bytes, red, green, blue (16-bit each,
//      above 255 counts as 255), 7 bytes.
//   2: the signature 0x98765431, a 16-bit count, the version 4 or 5, then
//      records of 111 (version 4) or 123 bytes (version 5): 1 or 3 bytes, the
//      name (11, ending at a zero), 41 bytes, the colour (32-bit, low 24 bits),
//      54 or 64 bytes.
//   3: the title (29, ending at a zero), a 16-bit count, then records of 32
//      bytes: the name (28, ending at a zero, cut at its first blank), 1 byte,
//      red, green, blue.
// The files are untrusted: a count beyond the bytes, a wrong signature or
// version, a negative colour component or a file that ends inside a record
// fails the import before anything is asked or changed.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Color.h"

namespace tme {

struct ImportedPalette {
    std::string MakerCode;
    std::string Title;
    int32_t Version = 0;
    std::vector<std::pair<std::string, Color>> Colours;  // name and colour, in file order
};

// Reads a palette file of the format; false (with nothing read) for a file
// that cannot be read or does not follow the format.
bool PaletteFileRead(const std::string& path, int16_t fileType, ImportedPalette& out);

// The question shown before the colours are taken.
std::string PaletteImportQuestion(const ImportedPalette& palette, const std::string& path);

// Reads the file, asks, and on confirmation fills PaletteList in name order.
// Non-zero when the user accepted colours that were read.
int16_t PaletteFileImport(const std::string& path, int16_t fileType);

} // namespace tme
