#pragma once
// Saving the live pattern's machine stitch list in a machine format: the
// dispatcher MachineExport, the pen order that the colour lists and the
// companion files follow, the longest stitch of the settings, the splitting
// of moves too long for one record, and the walk over the stitch list that
// the writers of relative-move formats share.
//
// A writer builds the whole file in memory and then replaces the target in
// one go (a failed write leaves no half file behind); it answers whether the
// file was written, and when not, EmbWriteMessage says why. A design that a
// format cannot hold (more colour changes or records than its fields count)
// is refused before anything is written.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pattern/b_PatternDefinition.h"

namespace tme {

// The pens in the order they are sewn: ExportPenOrder[1..ExportPenCount].
inline int16_t ExportPenCount = 0;
inline std::vector<int16_t> ExportPenOrder{0};
// The conversion to embroidery adds trim pairs while this is set.
inline int16_t EmbTrimPairs = 0;
// The longest move of one record: [1] a jump, [0] a stitch.
inline std::array<float, 2> EmbMoveLimit{120.0f, 121.0f};
// The pieces of the last EmbMoveSplit: (x, y) each, EmbPieces[k - 1] the
// k-th piece.
inline std::vector<std::array<int32_t, 2>> EmbPieces;
inline int32_t EmbPieceCount = 0;
// Why the last export wrote nothing; empty after a written file.
inline std::string EmbWriteMessage;

// Export codes.
constexpr int16_t kEmbExportDst = 1;
constexpr int16_t kEmbExportExp = 2;
constexpr int16_t kEmbExportKsm = 4;
constexpr int16_t kEmbExportPcs = 5;
constexpr int16_t kEmbExport10o = 6;
constexpr int16_t kEmbExportJef = 7;
constexpr int16_t kEmbExportDxf = 50;

// Writes ExportFileName in the format of the code (second argument unused).
// Sets EmbTrimPairs (true for DST) and ExportPenOrder: the pen of each colour
// block in stitching order for the relative-move formats, the pens 1..PenCount
// for the others. Answers whether the file was written.
bool MachineExport(int16_t code, int16_t second);

// The longest stitch of the settings in stitch units: 5 x CfgEmbMaxLg + 10
// (the setting taken within 0..22).
int16_t EmbMaxStitchLen();

// True when record i is the second half of a trim pair whose first half is
// record i - 1 (same place and pen): the writers write the pair as one trim.
bool EmbTrimPartner(int32_t i);

// False, with EmbWriteMessage, when the design has more colour changes than
// its pens can come back as (one pen per colour run).
bool EmbColourChangesFit(const std::string& formatName);

// Fills ExportPenOrder with the pen of each colour block of the stitch list.
void EmbPenOrderByRuns();

// Appends to EmbPieces the pieces of the move (dx, dy), each at most
// EmbMoveLimit[isJump] long; the pieces add up to the move exactly.
void EmbMoveSplit(int32_t dx, int32_t dy, bool isJump);

// The walk of the relative-move writers over records 1..EmbStitchCount:
// for each record its move from the previous one (y turned upward; the first
// record moves (0, 0)), a colour change before it when its pen differs, and
// one call of move per piece no longer than EmbMoveLimit of its kind (each
// axis within the limit: one piece; else the pieces of EmbMoveSplit). With
// measure, EmbMoveBy keeps the extents of the running position.
template <typename ColourChange, typename Move>
void EmbFrameWalk(bool measure, ColourChange&& colourChange, Move&& move);

// Runs a writer body that appends the file's bytes to out; writes the file
// when it answers true, then the companion files when asked. Traps every
// error into false with its message. ExportStep ends at 0 only after a
// complete export.
bool EmbWriterRun(const std::string& formatName, bool companions, bool write00o,
                  const std::function<bool(std::string& out)>& body);

// The bytes of a little-endian 32-bit value appended.
inline void EmbPutLong(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>((u >> 8) & 0xFF));
    out.push_back(static_cast<char>((u >> 16) & 0xFF));
    out.push_back(static_cast<char>((u >> 24) & 0xFF));
}
inline void EmbSetLong(std::string& out, size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (size_t k = 0; k < 4; ++k) out[at + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
}

} // namespace tme

#include "embroidery/b_EmbExportWalk.h"
