#pragma once
// The companion files that carry a machine design's threads beside it under
// the same name: the info text (".txt", one "CCn:" line per colour change
// naming its thread), the bare colour lists ".edr" / ".rgb" (4 bytes per
// colour), ".col" (a text list, read only) and ".00o" (the colours of a 10o
// design). The thread swap table SwpMap1.tbl translates the makers' names
// into the spellings of info files both ways.
#include <cstdint>
#include <string>

#include "platform/Color.h"

namespace tme {

// The built-in colours (0x00BBGGRR) of pens 1..32 (again for 33..64 and
// 65..96) when a design has no colour file.
extern const uint32_t kEmbBuiltinPalette[32];

// Finds the design's record in its info file (design.txt, else any .txt of
// its folder that names the design) and sets the threads of the pens its
// CC lines name, the author and copyright; answers true when the record was
// found and every CC line named a known maker. An unreadable file is an
// error for the calling reader.
bool EmbInfoFileRead();

// Gives pens colours from the first colour file found (.00o for 10o designs,
// .edr, .rgb, .col), else from the built-in palette. Traps its own errors:
// a damaged colour file gives the built-in palette. PenCount is unchanged.
void EmbColourFileRead();

// The colour of a maker's thread from the maker's pen-list file, or the
// default colour when there is no such file or thread.
Color ThreadColourLookup(Color defaultColour, const std::string& makerCode, const std::string& flossNumber);

// The text without leading "0" characters, keeping at least one character.
std::string NumberStripZeros(const std::string& text);

// Writes the .edr, .rgb and .txt files beside ExportFileName for the pens of
// ExportPenOrder, and the .00o file when write00o. A file that cannot be
// written is a RuntimeError.
void EmbCompanionWrite(bool write00o);

// Loads the thread swap table SwpMap1.tbl (a missing table leaves it as it
// was, so maker names stay untranslated).
void EmbSwapTableLoad();

} // namespace tme
