#pragma once
// The reader of krz pattern files ("KRZv2"): versions 2.0 and 2.1 with a
// plain header, a colour list and a run-length coded stream of cell records;
// version 2.2 with tagged chunks whose colours and stitches are
// zlib-compressed. The stitch data covers one more column and one more row
// than the pattern: the back stitches of the right and bottom edges.
#include <cstdint>
#include <string>

namespace tme {

inline const std::string kKrzSignature = "KRZv2";
// The inflate buffer of one compressed chunk.
constexpr int32_t kKrzChunkBytes = 65536;

// Reads ImportFileName into the live pattern under the reader contract
// (formats/b_OwnFileTest.h); a damaged file answers false with the live
// pattern as it was and the reason in EmbReadMessage.
int16_t KreuzRead();

// The inflated bytes of a zlib stream followed by blanks up to exactly
// kKrzChunkBytes, or the empty text when the stream does not inflate (or
// inflates to more than kKrzChunkBytes).
std::string KrzInflate(const std::string& compressed);

// The entry of the DMC table (FlossDmc 1..FlossDmcCount) nearest to the
// colour of pen index by luma, Cb and Cr (the first of equally near ones),
// or 0 when the table is empty.
int16_t KrzNearestFloss(int16_t index);

// Completes pen index from its colour: the nearest DMC thread, else a custom
// colour "CUS" numbered by the index; symbol font and code, strand count and
// tool-disable bits.
void KrzPenFinish(int16_t index);

} // namespace tme
