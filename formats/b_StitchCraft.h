#pragma once
// StitchCraft pattern files (.scc): the reader and the writer.
//
// The format holds full crosses only (one pen per cell), back stitches, a
// list of lines and a colour table whose threads are named by a brand byte
// and a range byte; a section table gives the offsets of the cells, pens and
// back stitches.
//
// The reader follows the reader contract of b_OwnFileTest.h: it reads the
// whole file into memory, checks every count, offset and coordinate against
// the bytes and the grid, and a refused file leaves the live pattern as it
// was with the reason in EmbReadMessage.
//
// The writer builds the whole file in memory and replaces the target in one
// go. A pattern the format cannot hold (wider or higher than 4000 cells,
// more than 255 pens, more back stitches or lines than its 16-bit counts) is
// refused before anything is written; stitches it has no room for (half,
// quarter and petite stitches, knots, beads) are named in
// StitchCraftWriteMessage after a successful write.
#include <cstdint>
#include <string>

namespace tme {

// Reads ImportFileName into the live pattern; kReaderTrue on success.
int16_t StitchCraftRead();

// The fabric kind text of the fabric type and maker bytes ("Generic Aida").
std::string StitchCraftFabricKind(uint8_t type, uint8_t maker);

// Completes pen i from its brand byte (MakerFlagB) and range byte
// (MakerFlagA): maker code, names and key, defaults, and the symbol code of
// the stored symbol value.
void StitchCraftBrand(int16_t i, int32_t symbolValue);

// Looks up the first thread's name by the brand and range bytes (the number
// may be rewritten: proper case, "White" as "1", "L0" as "LEcru").
void StitchCraftThreadName(int16_t i);

// True when the live pattern fits the format.
bool StitchCraftCanHold();

// After StitchCraftWrite: why it failed, or what the file could not hold.
inline std::string StitchCraftWriteMessage;

// Writes the live pattern to ExportFileName; false (with the reason in
// StitchCraftWriteMessage) when nothing was written.
bool StitchCraftWrite();

} // namespace tme
