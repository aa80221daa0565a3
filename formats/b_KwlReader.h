#pragma once
// The reader of KWLIB chart files (.sth): a block container whose stitches
// are a PNG picture (each cell a block of 2 x 2 pixels, one a quarter) and
// whose colour table names the thread of each stitch colour. One pen is made
// per pixel colour; the pens the table names are kept, every other colour
// becomes the fabric.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Color.h"

namespace tme {

inline const std::string kKwlSignature1 = "KWLIB/KDOCF_PACK/L  ";
inline const std::string kKwlSignature2 = "KWLIB/KWL5004   /APP";
// The format mark that selects the short colour-table entry.
constexpr int32_t kKwlShortEntries = 0x01000000;

// The pen colours of the picture being read, entry k for pen k.
inline std::vector<Color> KwlColorQuads{Color()};

// Reads ImportFileName into the live pattern under the reader contract
// (formats/b_OwnFileTest.h); a damaged file, or one without a usable
// picture, answers false with the live pattern as it was and the reason in
// EmbReadMessage.
int16_t IKSoftRead();

// Appends a custom-colour pen for a pixel colour no pen 1..PenCount has.
void KwlPixelPenAdd(Color pixel);
// The first pen 1..PenCount of the pixel's colour, 0 when none.
int16_t KwlPixelPen(Color pixel);
// Gives every pen the maker "DMC", else "DAN", when that maker's pen list
// holds the floss numbers of all pens; otherwise the pens stay as they are.
void KwlPensToMaker();

} // namespace tme
