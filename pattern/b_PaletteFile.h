#pragma once
// Palette files (.kxpal): a 16-bit pen count and that many pens in the
// pattern content's pen form (pens 1..count; the fabric pen 0 is not
// written). The user's palettes live in the user data folder, named by the
// user with a suffix for the pattern kind: none for cross stitch, ".emb" for
// machine embroidery, ".knt" for knitting, ".lhk" for latch hook.
#include <cstdint>
#include <string>
#include <vector>

#include "pattern/b_PatternDefinition.h"

namespace tme {

// The bytes of a palette file of pens[first..last].
std::string PaletteFileBytes(const std::vector<PalEnt>& pens, int16_t first, int16_t last);
// Writes pens[1..count] as a palette file, replacing an existing file safely
// (a failed write leaves it as it was). 0 on success, else the error code.
int32_t PaletteFileWrite(const std::string& path, const std::vector<PalEnt>& pens, int16_t count);
// The suffix of a pattern kind (ClassIsTyp -1: 0 cross stitch, 1 embroidery,
// 2 knitting, 3 latch hook).
std::string PaletteKindSuffix(int16_t patternKind);
// The user palette file of a typed name for a pattern kind, or "" when the
// name cannot be a file name (empty, a folder, "." or "..", a path).
std::string PaletteUserFile(const std::string& name, int16_t patternKind);

} // namespace tme
