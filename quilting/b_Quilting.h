#pragma once
// Longarm quilting machine files and the services of the quilting line.
//
// The quilting line is the live pattern's run list (EmbRuns 1..EmbRunCount,
// EmbRunMarked jumps): hundredths of a millimetre from the pattern's
// top-left corner, y downward. Machine files have y upward and inches (or
// their own unit); readers negate y on the way in, writers on the way out.
// Text numbers are always written and read with "." whatever the locale.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "pattern/b_PatternDefinition.h"

namespace tme {

// ---------------------------------------------------------------------------
// Writers

// Display names of the save formats 1..6.
std::string QltFormatName(int16_t format);
// The "Saved with ..." text every writer puts in its comments.
inline std::string QltHeaderText;
// Why the last QltSaveFile wrote nothing (empty after a write).
inline std::string QltWriteMessage;
// The reference the writers measure from: x subtracted, y subtracted from.
inline std::array<int32_t, 2> QltOrigin{};

// Writes the live quilting line to ExportFileName in the format 1..6. With
// ask, a .txt or .hqf target asks whether to add the courtesy jump. The file
// is built whole and replaces the target in one step; returns the format's
// display name between guillemets, or "" with QltWriteMessage set when
// nothing was written (no points, a coordinate the format cannot hold, a
// file that cannot be written, a format outside 1..6).
std::string QltSaveFile(int16_t format, bool ask, int16_t floatTextId);

// The text of each format, built from the live pattern (QltHeaderText
// must be set). Each throws RuntimeError on a value it cannot write.
std::string QltTextPCQuilter(bool courtesyJump);
std::string QltTextHqf(bool courtesyJump);
std::string QltTextCompuQuilter(const std::string& targetName);
std::string QltTextGcode();
std::string QltTextSsd(const std::string& targetName);

// Mode 1 the bounding-box corner (smallest x, largest y), 2 the first point.
void QltSetOrigin(int16_t mode);
// Appends the text as wrapped comment lines (marker + line + pad blanks).
void QltWriteComment(std::string& out, const std::string& text, const std::string& marker, int width,
                     int pad);

// ---------------------------------------------------------------------------
// Readers: each reads ImportFileName into the live pattern, which the caller
// has reset, and answers kReaderTrue or kReaderFalse; a refused or damaged
// file leaves the live pattern as it was, with the reason in EmbReadMessage.

int16_t QltReadHqf();
int16_t QltReadCompuQuilter(int16_t variant);   // 1 .cqp, 2 .cmd
int16_t QltReadPCQuilter();
int16_t QltReadIqp();
int16_t QltReadQli();
int16_t QltReadSsd();
int16_t QltReadGcode();
int16_t QltReadMqr();
// The version text of the machine file read last ("?" for an unknown .iqp).
inline std::string QltSourceVersionText;
// The reader of a lower-case extension, or nullptr.
std::function<int16_t()> QltReaderFor(const std::string& extension);

// The most points a reader makes of one file (circular repeats and arcs
// included); beyond it the file is refused.
constexpr int32_t kQltPointsMax = 4000000;

// Sizes the live pattern around the points read (bounds in QltBounds),
// centres the design and gives the pattern its one pen.
void QltNewImport();
inline std::array<int32_t, 4> QltBounds{};   // smallest x, largest x, smallest y, largest y

// Direction of (dx, dy) in radians, 0 .. 2 pi.
float QltAngle(float dx, float dy);
// The arc step in degrees for a radius in millimetres; 0 when the table
// has none.
float QltArcStep(double radiusMm);

// The machine-embroidery conversion of the quilting line.
void QltImportToGrid();

// ---------------------------------------------------------------------------
// Choice lists, double repeat, rescale and margins

using QltListValue = std::variant<std::monostate, int32_t, double, std::string>;
QltListValue QltFillCountList(int16_t mode, double argument);
QltListValue QltFillLengthList(int16_t mode, double argument, bool mark);

// Switches a row between one (0) and two (1) repeats; a row that cannot be
// doubled is refused with a report and nothing changes.
void QltPathDouble(CellGridArray& grid, int16_t& width, int16_t& height, std::vector<PathPoint>& runs,
                   int32_t& runCount, int32_t& jumpCount, int16_t& state, int16_t newState);
void QltGridRescale(CellGridArray& grid, int16_t& width, int16_t& height, std::vector<PathPoint>& runs,
                    int32_t& runCount, int16_t newWidth, int16_t newHeight);
std::array<int32_t, 2> QltPathBounds(CellGridArray& grid, int16_t& width, int16_t& height,
                                     std::vector<PathPoint>& runs, int32_t& runCount, int16_t mode);
// Shows the refusal of a double repeat (the message dialog); tests replace it.
inline std::function<void(const std::string& report)> QltReportShow;

// Links the quilting module into the pattern object and the window table.
void QltInstallLinks();

} // namespace tme
