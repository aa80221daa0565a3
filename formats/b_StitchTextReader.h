#pragma once
// The reader of line-oriented stitch text pattern files (.spf). Every colour
// in them is an index into the DMC table file "DmcFls3.tbl"; each index gets
// a pen in the order it first occurs, filled from that table once the whole
// file is read. Numbers are read in the C locale whatever the user's is.
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

inline const std::string kStitchTextSignature = "# This is a pattern file for the Stitch program";

// DMC table index -> pen (0 not used yet), 0..DmcTable3Count; set up by the
// "Size" line.
inline std::vector<int16_t> StitchPenMap;

// Reads ImportFileName into the live pattern under the reader contract
// (formats/b_OwnFileTest.h); a damaged file answers false with the live
// pattern as it was and the reason in EmbReadMessage.
int16_t StitchRead();

// Completes pen p: DMC maker bytes and names, proper-case floss number,
// symbol font and code (p + 31 within 33..255), strand count and
// tool-disable bits.
void StitchPenFinish(int16_t p);

// The number at the start of text (leading blanks allowed), read in the C
// locale; 0 when the text does not begin with one.
double StitchNumberPrefix(const std::string& text);

} // namespace tme
