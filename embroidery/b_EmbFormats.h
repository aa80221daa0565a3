#pragma once
// Readers and writers of the machine formats.
//
// Readers take no arguments: the caller resets the live pattern and sets
// ImportFileName; each answers kReaderTrue when the live pattern holds the
// design, else kReaderFalse with the live pattern as it was and the reason in
// EmbReadMessage. Writers write ExportFileName from the live pattern (through
// MachineExport, which prepares ExportPenOrder) and answer whether the file
// was written; EmbWriteMessage says why not.
#include <array>
#include <cstdint>

namespace tme {

// DST: a 512-byte text header, then 3-byte records of balanced-ternary
// moves (at most 121 units each way), y up.
int16_t EmbReadDst();
bool EmbWriteDst();
// Codes of moves -121..121 along x ([n + 121][0]) and y ([n + 121][1]):
// byte 1 in bits 16..23, byte 2 in bits 8..15, byte 3 (with its two
// always-set bits 0x03) in bits 0..7.
inline std::array<std::array<int32_t, 2>, 243> DstCodeTable{};
void DstCodeTableBuild();

// EXP: headerless 2-byte moves; 80 c dx dy a jump (c even), 80 c x x a
// colour change (c odd).
int16_t EmbReadExp();
bool EmbWriteExp();

// PES: the stitch blocks of the design's object section (absolute
// positions), the thread list of versions 50, 56 and 60, else the colour
// indexes of the PEC thread chart.
int16_t EmbReadPes();

// JEF and SEW: one reader (mode 1 JEF, 2 SEW) of 2-byte moves with 80 01
// colour changes and 80 02 jump prefixes; colours index the Janome chart.
int16_t EmbReadJanome(int16_t mode);
inline int16_t EmbReadJef() { return EmbReadJanome(1); }
inline int16_t EmbReadSew() { return EmbReadJanome(2); }
bool EmbWriteJef();

} // namespace tme
