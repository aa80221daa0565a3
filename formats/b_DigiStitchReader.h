#pragma once
// The reader of DigiStitch pattern files (.ptn): a header with size, fabric
// and information texts, a table of threads, one coded record per cell, then
// back stitches and French knots. The read pattern is cropped to the area
// that holds stitches.
#include <cstdint>
#include <string>

namespace tme {

inline const std::string kDigiStitchSignature = "Copyright (C) Creative Craftware (TM), All Rights Reserved";
// Where the thread table starts.
constexpr int32_t kDigiStitchTableOffset = 3536;

// Reads ImportFileName into the live pattern under the reader contract
// (formats/b_OwnFileTest.h); a damaged file answers false with the live
// pattern as it was and the reason in EmbReadMessage.
int16_t DigiStitchRead();

// Completes pen k from the maker records: maker bytes and names (else the
// custom maker "Unknown"), proper-case floss number, strand count,
// tool-disable bits, and the DMC numbers 1 and 2 as "Blanc" and "Ecru".
void DigiStitchBrand(int16_t& k);

} // namespace tme
