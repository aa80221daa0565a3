#pragma once
// The reader of the program's early pattern files (.uxs, versions 1.00 to
// 1.07): one header with the information texts, then the pens and either the
// cells and stitches of a cross-stitch design, the stitches of a machine
// design or the run points of a quilting design.
#include <cstdint>
#include <string>

#include "pattern/b_PatternDefinition.h"

namespace tme {

// Set by the .uxs reader for a quilting design (the size check then only asks
// for a positive width and height).
inline int16_t& ImportIsQuilt = PatIsQuilting;

inline const std::string kUxsSignature = "Threadmoor UXS";
constexpr int32_t kUxsVersionLast = 10700;

// Reads ImportFileName into the live pattern under the reader contract
// (formats/b_OwnFileTest.h). With infoOnly true only the header and the
// information texts are read and the answer is true as soon as they are. A
// damaged file answers false with the live pattern as it was and the reason
// in EmbReadMessage.
int16_t ReadUxsFile(int16_t infoOnly);

} // namespace tme
