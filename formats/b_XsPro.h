#pragma once
// XSPro pattern files (.xsp, .xsu, .xsm share one layout): the reader and the
// .xsp writer.
//
// The reader follows the reader contract of b_OwnFileTest.h. It reads the
// whole file into memory, checks every count and coordinate against the
// bytes left and the grid limits, and only then fills the live pattern; a
// refused file changes nothing and leaves the reason in EmbReadMessage.
//
// The writer builds the whole file in memory and replaces the target in one
// go. A pattern the format cannot hold (220 pens or more, wider or higher
// than 999 cells) is refused before anything is written. Stitches the format
// has no room for are named in XsProWriteMessage after a successful write.
#include <cstdint>
#include <string>
#include <vector>

#include "pattern/b_PatternDefinition.h"

namespace tme {

// The largest pattern the format holds.
constexpr int16_t kXsProPenSlots = 220;   // pens 0..219 (0 the fabric)
constexpr int16_t kXsProCellsMax = 999;

// After XSProWrite: why it failed, or what the file could not hold (empty
// when everything went in).
inline std::string XsProWriteMessage;

// The format's six-byte real: exponent byte, 39-bit mantissa, sign bit.
float XsProReal48(const unsigned char* b);

// Reads ImportFileName into the live pattern; kReaderTrue on success.
int16_t XSProRead();

// True when the live pattern fits the format (PenCount < 220, width and
// height at most 999 cells).
bool XsProCanHold();

// The thumbnail of the current window's pattern (PatternToPicture at 1500 x
// 1500 twips on white): width, height and the pixels (0x00BBGGRR) column by
// column, as the file stores them; none (0 x 0) without a window.
struct XsProThumb {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;
};
XsProThumb XsProThumbnail();

// Writes the live pattern to ExportFileName as .xsp; false (with the reason in
// XsProWriteMessage) when nothing was written.
bool XSProWrite();

} // namespace tme
